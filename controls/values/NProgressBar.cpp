#include "controls/values/NProgressBar.h"

#include <algorithm>
#include <cmath>

#include "core/NException.h"
#include "gui/content/NContentData.h"
#include "gui/style/NStyle.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The fill edge's column on a bar width pixels wide. Fractions outside 0..1 (and NaN) stop at the bar's
// ends, so that a far-off value cannot overflow the column.
int32_t ProgressBarEdge(int32_t width, double fraction) {
    const double span = double(std::max(width - 1, 0));
    const double edge = span * fraction;
    if (!(edge > 0.0)) return 0;
    return edge >= span ? int32_t(span) : int32_t(edge);
}

void ProgressBarRead(NXMLItem* element, const char* name, double& target) {
    if (element->HasAttribute(NString(name))) target = element->GetAttribute().ToDouble();
}

}  // namespace

NProgressBar::NProgressBar(NControl* parentControl, const NString& barId, double minimumValue, double maximumValue)
    : NControl(parentControl, barId), minimum(minimumValue), maximum(maximumValue), value(minimumValue) {
    controlType = NControlType::ProgressBar;
    SetFlag(NControlFlag::TabStop, false);
    layoutRatioY = 0;
    ApplyStyleDefaultSize();
}

void NProgressBar::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    ProgressBarRead(element, "mmin", minimum);
    ProgressBarRead(element, "mmax", maximum);
    ProgressBarRead(element, "value", value);
}

double NProgressBar::GetNormalizedOf(double x) const {
    auto hold = LockShared();
    if (maximum == minimum) return 1.0;
    return (x - minimum) / (maximum - minimum);
}

double NProgressBar::PercentOf(double fraction) noexcept {
    const double scaled = fraction * 100.0;
    const double whole = std::floor(scaled);
    return scaled - whole >= 0.5 ? whole + 1.0 : whole;
}

double NProgressBar::GetValue() const {
    auto hold = LockShared();
    return value;
}

double NProgressBar::GetMinimum() const {
    auto hold = LockShared();
    return minimum;
}

double NProgressBar::GetMaximum() const {
    auto hold = LockShared();
    return maximum;
}

void NProgressBar::SetRange(double newMinimum, double newMaximum, double x) {
    auto hold = LockExclusive();
    if (newMinimum == minimum && newMaximum == maximum) {
        SetValue(x);
        return;
    }
    minimum = newMinimum;
    maximum = newMaximum;
    value = x;
    Invalidate();
}

void NProgressBar::SetValue(double x) {
    auto hold = LockExclusive();
    if (x == value) return;
    const double before = GetNormalizedOf(value);
    const double after = GetNormalizedOf(x);
    value = x;
    const double percentBefore = PercentOf(before);
    const double percentAfter = PercentOf(after);
    // Equal infinities show the same text; NaN never equals itself, so it repaints everything.
    if (percentBefore != percentAfter) {
        Invalidate();
        return;
    }
    const int32_t w = ShownWidth();
    const int32_t h = ShownHeight();
    const int32_t e0 = ProgressBarEdge(w, before);
    const int32_t e1 = ProgressBarEdge(w, after);
    NRect band{std::min(e0, e1), 0, std::max(e0, e1), h - 1};
    InvalidateRect(band);
}

void NProgressBar::Advance(double step) {
    auto hold = LockExclusive();
    SetValue(value + step);
}

void NProgressBar::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    const double percent = PercentOf(GetNormalized());
    NString text;
    // A NaN or far-off percentage has no 64-bit digits (converting it would be undefined): no text then.
    if (std::isfinite(percent) && std::fabs(percent) < 1e15) {
        NString::FromInteger(text, int64_t(percent), 10);
        text.Append(u'%');
    }
    const NSharedContent shown = NContentData::CreateSharedFromString(text, 25);
    shown->Draw(drawer, clientRect);
}

void NProgressBar::GetHelpInfo(NXMLItem& info) {
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Progress-bar")));
    info.SetAttribute(NString("control"),
                      TranslateText(NString("Progressbar shows state during a time consuming operation. The "
                                            "operation shall finish when the percentage reaches 100%.")));
}
