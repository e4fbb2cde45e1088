#include "core/NRounding.h"
#include "controls/scrolling/NZoomer.h"

#include <algorithm>
#include <cmath>

#include "controls/buttons/NButton.h"
#include "controls/scrolling/NScrollBar.h"
#include "core/NException.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayout.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/xml/NXMLItem.h"

namespace {

// Values at or below this count as equal when the buttons are enabled.
constexpr double zoomerTolerance = 2.3e-308;
// The first bar position past the scale: the bar's last page ends there.
constexpr double zoomerScaleEnd = 1073741824.0;

constexpr int32_t zoomerSideRight = 2;
constexpr int32_t zoomerSideBottom = 3;

// A bar unit count from a double: the value is brought into [0, zoomerScaleEnd] first (NaN gives 0), so
// that the conversion is defined whatever the range held.
int32_t ZoomerBarUnits(double value) noexcept {
    if (!(value > 0)) return 0;
    return static_cast<int32_t>(std::min(value, zoomerScaleEnd));
}

// A double attribute when it is present and finite; false, value untouched, otherwise: an infinite or NaN
// range, page or position would leave the window, the bar's mapping and the owner's outputs undefined.
bool ZoomerReadDouble(NXMLItem* element, const char* name, double& value) {
    if (!element->HasAttribute(NString(name))) return false;
    const double read = element->GetAttribute().ToDouble();
    if (!std::isfinite(read)) return false;
    value = read;
    return true;
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------------

NZoomer::NZoomer(NControl* parentControl, const NString& zoomerId) : NControl(parentControl, zoomerId) {
    SetFlag(NControlFlag::TabStop, false);
    controlType = NControlType::Empty;
    ApplyStyleDefaultSize();
}

NZoomer::NZoomer(NControl* parentControl, const NString& zoomerId, int32_t orientation, double rangeMinimum,
                 double rangeMaximum, uint8_t buttons, double smallestPage)
    : NControl(parentControl, zoomerId) {
    minimum = rangeMinimum;
    maximum = rangeMaximum;
    minimumPageSize = smallestPage;
    position = rangeMinimum;
    pageSize = rangeMaximum - rangeMinimum;
    SetFlag(NControlFlag::TabStop, false);
    controlType = NControlType::Empty;
    BuildChildren(orientation, buttons);
    Apply(false);
}

void NZoomer::BuildChildren(int32_t orientation, uint8_t buttons) {
    auto hold = LockExclusive();
    scrollBar = new NScrollBar(this, NString("ScrollBar"), orientation, 0, 100, 0, 10, 1);  // owned by the zoomer
    SetClientControl(scrollBar);
    NEventBase::ConnectMember(&scrollBar->changed, this, &NZoomer::OnScrollBarChanged);
    // Side layouts fill from the outer edge inwards: "ZoomIn" ends next to the bar.
    if ((buttons & ZoomDefaultButton) != 0)
        zoomDefaultButton = AddButton(NString("ZoomDefault"), ZoomDefaultIcon, &NZoomer::OnZoomDefaultClicked);
    if ((buttons & ZoomOutButton) != 0)
        zoomOutButton = AddButton(NString("ZoomOut"), ZoomOutIcon, &NZoomer::OnZoomOutClicked);
    if ((buttons & ZoomInButton) != 0)
        zoomInButton = AddButton(NString("ZoomIn"), ZoomInIcon, &NZoomer::OnZoomInClicked);
}

NButton* NZoomer::AddButton(const NString& name, int32_t icon, void (NZoomer::*handler)(NOnClickParams*)) {
    auto hold = LockExclusive();
    auto* button = new NButton(this, name, NContentData::CreateSharedWithStdIcon(icon, 0));  // owned by the zoomer
    NEventBase::ConnectMember(&button->clickEvent, this, handler);
    button->SetFlag(NControlFlag::UseParentHelp);
    button->SetFlag(NControlFlag::TabStop, false);
    button->controlType = NControlType::NoBackground;
    button->placement = 0;
    const bool horizontal = scrollBar != nullptr && !scrollBar->IsVertical();
    NLayout* side = new NLayoutSide(this, horizontal ? zoomerSideRight : zoomerSideBottom);  // owned by the zoomer
    side->AddControl(button);
    return button;
}

// ---- The window ------------------------------------------------------------------------------------------

void NZoomer::Apply(bool notify) {
    {
        auto hold = LockExclusive();
        const double range = maximum - minimum;
        pageSize = std::min(pageSize, range);
        if (minimumPageSize > pageSize) pageSize = minimumPageSize;
        position = std::min(position, maximum - pageSize);
        if (minimum > position) position = minimum;
        const double g = std::fabs(range) < 1e-50 ? 1.0 : 1.0 / range;
        if (scrollBar != nullptr) {
            const int32_t barPage = ZoomerBarUnits(RoundHalfUp(std::max(1.0, pageSize * g * Scale)));
            const int32_t barPosition = ZoomerBarUnits(std::trunc((position - minimum) * g * Scale));
            // Set directly: the bar must not report this back as a user's move.
            scrollBar->minimum = 0;
            scrollBar->maximum = Scale;
            scrollBar->pageSize = barPage;
            scrollBar->position = std::max(0, std::min(int32_t(zoomerScaleEnd) - barPage, barPosition));
            scrollBar->SetEnabled(barPage <= Scale);
            scrollBar->Invalidate();
            scrollBar->step = ZoomerBarUnits(std::trunc(stepFraction * pageSize * g * Scale));
        }
        if (zoomInButton != nullptr) zoomInButton->SetEnabled(pageSize > minimumPageSize + zoomerTolerance);
        if (zoomOutButton != nullptr) zoomOutButton->SetEnabled(pageSize < range - zoomerTolerance);
        if (zoomDefaultButton != nullptr) zoomDefaultButton->SetEnabled(pageSize < range - zoomerTolerance);
        if (positionOutput != nullptr) *positionOutput = position;
        if (endOutput != nullptr) *endOutput = position + pageSize;
    }
    if (notify) PostChanged();
}

void NZoomer::SetRange(double newMinimum, double newMaximum, double newPosition, double newPageSize, bool notify) {
    auto hold = LockExclusive();
    minimum = newMinimum;
    maximum = newMaximum;
    position = newPosition;
    pageSize = newPageSize;
    Apply(notify);
}

void NZoomer::SetPosition(double newPosition, bool notify) {
    auto hold = LockExclusive();
    if (newPosition == position) return;
    position = newPosition;
    Apply(notify);
}

void NZoomer::SetPageSize(double newPageSize, bool notify) {
    auto hold = LockExclusive();
    if (newPageSize == pageSize) return;
    pageSize = newPageSize;
    Apply(notify);
}

void NZoomer::ZoomIn(bool notify) {
    auto hold = LockExclusive();
    position += (1 - zoomFactor) * pageSize * 0.5;
    pageSize *= zoomFactor;
    Apply(notify);
}

void NZoomer::ZoomOut(bool notify) {
    auto hold = LockExclusive();
    const double wider = pageSize / zoomFactor;
    position -= (1 - zoomFactor) * wider * 0.5;
    pageSize = wider;
    Apply(notify);
}

void NZoomer::ZoomInAt(double x, bool notify) {
    auto hold = LockExclusive();
    position = x - (x - position) * zoomFactor;
    pageSize *= zoomFactor;
    Apply(notify);
}

void NZoomer::ZoomOutAt(double x, bool notify) {
    auto hold = LockExclusive();
    pageSize /= zoomFactor;
    position = x - (x - position) / zoomFactor;
    Apply(notify);
}

void NZoomer::SetZoom(double fraction, bool notify) {
    auto hold = LockExclusive();
    const double page = (maximum - minimum) * fraction;
    position += pageSize * 0.5 - page * 0.5;
    pageSize = page;
    Apply(notify);
}

void NZoomer::StepBackward(bool notify) {
    auto hold = LockExclusive();
    if (scrollBar != nullptr) scrollBar->StepBackward(notify);
}

void NZoomer::StepForward(bool notify) {
    auto hold = LockExclusive();
    if (scrollBar != nullptr) scrollBar->StepForward(notify);
}

double NZoomer::GetPosition() const {
    auto hold = LockShared();
    return position;
}

double NZoomer::GetPageSize() const {
    auto hold = LockShared();
    return pageSize;
}

double NZoomer::GetMinimum() const {
    auto hold = LockShared();
    return minimum;
}

double NZoomer::GetMaximum() const {
    auto hold = LockShared();
    return maximum;
}

// ---- Handlers ----------------------------------------------------------------------------------------------

void NZoomer::OnZoomInClicked(NOnClickParams*) { ZoomIn(true); }

void NZoomer::OnZoomOutClicked(NOnClickParams*) { ZoomOut(true); }

void NZoomer::OnZoomDefaultClicked(NOnClickParams*) {
    auto hold = LockExclusive();
    pageSize = maximum - minimum;
    position = minimum;
    Apply(true);
}

void NZoomer::OnScrollBarChanged(NOnNotifyParams*) {
    auto hold = LockExclusive();
    if (scrollBar == nullptr) return;
    position = minimum + (maximum - minimum) * (scrollBar->position / double(Scale));
    Apply(true);
}

// ---- Definition, help and state ----------------------------------------------------------------------------

void NZoomer::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    int32_t vertical = 1;
    NLayoutReadInteger(element, "vertical", vertical);
    ZoomerReadDouble(element, "mmin", minimum);
    ZoomerReadDouble(element, "mmax", maximum);
    ZoomerReadDouble(element, "minpagesize", minimumPageSize);
    ZoomerReadDouble(element, "pagesize", pageSize);
    ZoomerReadDouble(element, "position", position);
    // A second definition keeps the children of the first: building them again would put a second bar and
    // three more buttons beside the first ones.
    if (scrollBar == nullptr)
        BuildChildren(vertical != 0 ? NScrollBar::Vertical : NScrollBar::Horizontal,
                      ZoomInButton | ZoomOutButton | ZoomDefaultButton);
    Apply(false);
}

void NZoomer::GetHelpInfo(NXMLItem& info) {
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Zoomer")));
    info.SetAttribute(NString("control"),
                      TranslateText(NString("Zoomer provides a simple way to zoom and move in an enlargeable view. ")));
    static const char* const hints[] = {
        "<control>Plus (+) button</control> zooms-in.",
        "<control>Minus (-) button</control> zooms-out.",
        "<control>Slash (/) button</control> zooms to default ratio, which typically means full zoom-out.",
    };
    for (const char* hint : hints) info.AddSubItem(NString("controlitem"))->text = TranslateText(NString(hint));
}

bool NZoomer::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    NControl::SaveState(element);
    element->SetAttribute(NString("mmin"), NString::FormatDouble(minimum, 12));
    element->SetAttribute(NString("mmax"), NString::FormatDouble(maximum, 12));
    element->SetAttribute(NString("pos"), NString::FormatDouble(position, 12));
    element->SetAttribute(NString("pagesize"), NString::FormatDouble(pageSize, 12));
    return true;
}

void NZoomer::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControl::LoadState(element);
    // A missing attribute keeps the current value as it is: passed through six-decimal text it would move a
    // window finer than a millionth (a range of 0..1e-8 would collapse to 0..0). A value that is not finite
    // ("nan", "inf" in a hand-edited file) keeps the current one: stored, a NaN passes every clamp (each
    // comparison with it is false) and an infinity leaves no finite page, so the zoomer would hold a range
    // outside every bound and hand its inner bar and its linked view a meaningless, unusable window.
    auto read = [element](const char* name, double current) {
        if (!element->HasAttribute(NString(name))) return current;
        const double value = element->GetAttributeOrDefault(NString(name), NString()).ToDouble();
        return std::isfinite(value) ? value : current;
    };
    const double newPageSize = read("pagesize", pageSize);
    const double newPosition = read("pos", position);
    const double newMaximum = read("mmax", maximum);
    const double newMinimum = read("mmin", minimum);
    SetRange(newMinimum, newMaximum, newPosition, newPageSize, false);
}
