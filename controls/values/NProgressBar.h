#pragma once
// NProgressBar: how far a long operation has come, as a bar filled from the left (the style's
// "progressbar" background, drawn up to the fraction) with the percentage written over it. It holds a
// minimum, a maximum and a current value; none of them is clamped or ordered, so a value outside the range
// gives a fraction below 0 or above 1 (the drawing clips it), and a reversed range fills backwards.
//
// Updates are cheap while a job reports often: SetValue repaints only the strip between the old and the
// new fill edge unless the shown percentage changes.

#include <cstdint>

#include "gui/control/NControl.h"
#include "styles/textured/NStyledControls.h"

class NXMLItem;

class NProgressBar : public NControl, public NProgressBarView {
public:
    // Control type progressbar, not a tab stop, the style's default size, vertical layout ratio 0; the
    // value starts at the minimum.
    NProgressBar(NControl* parent, const NString& id, double minimum = 0.0, double maximum = 100.0);

    // The common control keys, then "mmin", "mmax" and "value" when present, each read as the decimal
    // number the text starts with (0 when it starts with none); stored as read, nothing redrawn.
    void LoadFromXML(NXMLItem* element) override;
    // The style's background (the bar), then the percentage centred over it.
    void Paint(NDrawer& drawer) override;
    // The own help text, then "controlname" and "control" describing a progress bar (translated).
    void GetHelpInfo(NXMLItem& info) override;

    // (x - minimum) / (maximum - minimum), 1 when the two are equal; not clamped. Shared window lock.
    double GetNormalizedOf(double x) const;
    double GetNormalized() const { return GetNormalizedOf(GetValue()); }
    // What the style draws the bar with: the current value's fraction.
    double GetFraction() override { return GetNormalized(); }
    // A fraction times 100 rounded half up; NaN stays NaN, infinities stay infinite.
    static double PercentOf(double fraction) noexcept;

    // Under the exclusive window lock. The same value changes nothing; a changed percentage repaints the
    // whole bar, else only the columns between the old and the new fill edge.
    void SetValue(double x);
    // Range and value in one step under the exclusive window lock, for a job that reports from another
    // thread; repaints the whole bar when anything changed.
    void SetRange(double newMinimum, double newMaximum, double x);
    // Adds step to the value, read and written under one exclusive window lock, so that a job reporting
    // from another thread cannot lose a step between the two; repaints as SetValue does.
    void Advance(double step);
    double GetValue() const;
    double GetMinimum() const;
    double GetMaximum() const;

    double minimum = 0.0;
    double maximum = 100.0;
    double value = 0.0;
};
