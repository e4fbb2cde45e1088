#pragma once
// NAxisRenderer: the scale of a meter, a graph or an editor: an ordered list of labelled positions along
// one axis, each a fraction 0..1 of the axis (0 at the left or bottom, 1 at the right or top). A renderer
// does not paint: Layout places the labels along a pixel rectangle, drops those that would collide and
// reports unlabelled tick positions; NStaticAxis and NGraphEditor draw the result.
//
// The list renderers: NAxisRendererList (filled by its owner), the meter decibel scale
// NAxisRendererVolumedB, the linear decibel scale NAxisRendererVolumedBValues, the logarithmic frequency
// scale NAxisRendererFrequencyLog and the percent scale NAxisRendererPercents. They have no lock of their
// own: their owners build and rebuild them under the window lock of the controls that show them.

#include <cstdint>
#include <memory>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "graphics/NRect.h"
#include "gui/content/NContentData.h"

class NDrawer;
struct NAxisLayout;

// How a scale is shown: pixels between two labels, tick marks beside the labels, tick marks on the other
// side (top or left), their length in pixels.
struct NAxisSettings {
    int32_t labelGap = 10;
    bool tickMarks = true;
    bool mirrored = false;
    int32_t tickLength = 2;
};

class NAxisRenderer {
public:
    static constexpr int32_t Horizontal = 1;
    static constexpr int32_t Vertical = 2;  // and any other value

    virtual ~NAxisRenderer() = default;

    // Places the labels inside rect (the drawer's coordinates, inclusive) along the orientation, keeping
    // labelGap free pixels between neighbours; windowMinimum .. windowMaximum is the part of the 0..1 scale
    // that fills the rectangle. The drawer only measures the labels. Writes the items' geometry and fills
    // result, which the caller passes empty; an empty scale leaves result untouched.
    virtual void Layout(NDrawer& drawer, const NRect& rect, int32_t orientation, NAxisLayout& result, int32_t labelGap,
                        double windowMinimum, double windowMaximum) = 0;
    // The width of the widest and the height of the tallest label as the drawer measures them, whether
    // Layout would show them or not. Base: 0 and 0. Virtual beside Layout so that an axis can ask its
    // renderer for the room its labels need: an axis at its minimal size cut them off otherwise.
    virtual void MeasureLabels(NDrawer& drawer, int32_t& width, int32_t& height);
};

class NAxisRendererList : public NAxisRenderer {
public:
    struct Item {
        NSharedContent label;
        double pixelPosition = 0.0;  // written by Layout
        double value = 0.0;          // fraction of the axis
        double mappedValue = 0.0;    // value after the window mapping, written by Layout
        int32_t labelExtent = 0;     // label size along the axis, written by Layout
        NRect labelRect;             // written by Layout for shown labels
        NList<double> minorTicks;    // subdivisions that belong after this label (0..1 scale)
    };

    // ticks: Layout reports unlabelled ticks (owners that fill the list themselves pass false).
    explicit NAxisRendererList(bool ticks = false) noexcept : ticksFlag(ticks) {}

    // Appends an item with a label content (text flags 24) at a fraction of the axis; items are kept in
    // the order added, which must be ascending.
    Item& AddItem(const NString& text, double value);
    // Destroys every item.
    void RemoveAll() noexcept { items.Clear(); }
    int32_t Count() const noexcept { return items.Count(); }
    Item& operator[](int32_t i) { return *items[i]; }
    const Item& operator[](int32_t i) const { return *items[i]; }

    void Layout(NDrawer& drawer, const NRect& rect, int32_t orientation, NAxisLayout& result, int32_t labelGap,
                double windowMinimum, double windowMaximum) override;
    void MeasureLabels(NDrawer& drawer, int32_t& width, int32_t& height) override;

    // Released by the list's destructor (also known as DestroyPeakMeterAxisList, for a meter's axis).
    NList<std::unique_ptr<Item>> items;
    bool ticksFlag;
};

// One unlabelled tick of a layout.
struct NAxisTick {
    double pixelPosition = 0.0;
    double value = 0.0;
};

// What Layout found, for one painting pass.
struct NAxisLayout {
    NList<NAxisRendererList::Item*> labels;  // shown, ascending position; not owned
    NList<NAxisTick> ticks;
    bool ticksFlag = false;
};

// The meter decibel scale: "silence" at 0, then every 6 dB from -120 dB up to the maximum, each at the
// square root of its amplitude ratio to the maximum, 10^((n - maximum) / 40).
class NAxisRendererVolumedB : public NAxisRendererList {
public:
    explicit NAxisRendererVolumedB(int32_t maximumdB);
};

// The linear decibel scale of a range: labels every step, 0 dB on a label when the range holds it.
class NAxisRendererVolumedBValues : public NAxisRendererList {
public:
    NAxisRendererVolumedBValues() noexcept : NAxisRendererList(false) {}
    // Rebuilds the labels: from the nearest whole dB of the minimum to that of the maximum every step
    // (a step below 1 counts as 1); the last label sits at 1 exactly. With unit the texts read "{0} dB".
    void SetRange(double minimumdB, double maximumdB, int32_t step, bool unit);
};

// The logarithmic frequency scale over a decimal-logarithm range of Hz: 20, 50, 100, ... 20k inside the
// range, with minor ticks at the round frequencies between them. An empty or reversed range is empty.
class NAxisRendererFrequencyLog : public NAxisRendererList {
public:
    NAxisRendererFrequencyLog(double log10Minimum, double log10Maximum);
};

// The percent scale: "min%" at 0 up to the maximum every step. A step below 1 counts as 1; a range without
// extent has its one label at 0.
class NAxisRendererPercents : public NAxisRendererList {
public:
    NAxisRendererPercents() noexcept : NAxisRendererList(false) {}
    void SetRange(int32_t minimum, int32_t maximum, int32_t step);
};
