#include "core/NRounding.h"
#include "gui/control/NKeyCodes.h"
#include "controls/scrolling/NScrollBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/layout/NLayout.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"

namespace {

int32_t ScrollBarToInt32(int64_t value) noexcept {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A double brought into the 64-bit range first, so that the conversion is defined (NaN gives 0).
int64_t ScrollBarToInt64(double value) noexcept {
    if (!(value == value)) return 0;
    return static_cast<int64_t>(std::clamp(value, -9.0e18, 9.0e18));
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------------

NScrollBar::NScrollBar(NControl* parentControl, const NString& barId, int32_t orientation, int32_t rangeMinimum,
                       int32_t rangeMaximum, int32_t startPosition, int32_t startPageSize, int32_t startStep)
    : NControl(parentControl, barId) {
    minimum = rangeMinimum;
    maximum = rangeMaximum;
    pageSize = startPageSize;
    step = startStep;
    grabOffset = -1;
    dragging = false;
    SetFlag(NControlFlag::TabStop, false);
    SetOrientation(orientation);
    SetFlag(NControlFlag::UseParentHelp);
    SetFlag(NControlFlag::ShowsHoverLook);
    // Scrollers offset their content; their own bars stay where the layout put them.
    SetFlag(NControlFlag::AbsolutePosition);
    placement = 0;
    auto hold = LockExclusive();
    const int32_t clamped = ClampPosition(startPosition);
    if (clamped == position) return;
    position = clamped;
    Invalidate();
}

void NScrollBar::SetOrientation(int32_t orientation) {
    {
        auto hold = LockExclusive();
        const bool horizontal = orientation == Horizontal;
        controlType = horizontal ? NControlType::HScrollBar : NControlType::VScrollBar;
        layoutRatioX = horizontal ? 100 : 0;
        layoutRatioY = horizontal ? 0 : 100;
        Invalidate();
    }
    ApplyStyleDefaultSize();
}

bool NScrollBar::IsVertical() const {
    auto hold = LockShared();
    return controlType != NControlType::HScrollBar;
}

// ---- Range and position ---------------------------------------------------------------------------------

int32_t NScrollBar::ClampPosition(int64_t wanted) const noexcept {
    // Below the minimum gives the minimum, otherwise the last whole page: the 64-bit sums keep extreme
    // ranges from overflowing.
    if (wanted < minimum) return minimum;
    if (wanted + pageSize - 1 > maximum) return ScrollBarToInt32(int64_t(maximum) - pageSize + 1);
    return static_cast<int32_t>(wanted);
}

void NScrollBar::SetRange(int32_t newMinimum, int32_t newMaximum, int32_t newPosition, int32_t newPageSize,
                          bool notify) {
    {
        auto hold = LockExclusive();
        minimum = newMinimum;
        maximum = newMaximum;
        const int64_t units = int64_t(newMaximum) - newMinimum + 1;
        pageSize = ScrollBarToInt32(std::max<int64_t>(std::min<int64_t>(newPageSize, units), 0));
        const int64_t last = int64_t(newMaximum) - pageSize + 1;
        position = ScrollBarToInt32(std::max<int64_t>(std::min<int64_t>(newPosition, last), newMinimum));
        SetEnabled(int64_t(maximum) >= int64_t(minimum) + pageSize);
        Invalidate();
    }
    if (notify) PostChanged();
}

void NScrollBar::SetPosition(int32_t newPosition, bool notify) {
    {
        auto hold = LockExclusive();
        const int32_t clamped = ClampPosition(newPosition);
        if (clamped == position) return;
        position = clamped;
        Invalidate();
    }
    if (notify) PostChanged();
}

// The step operations reach past the int32 range on purpose: the clamp brings them back.
void NScrollBar::StepBackward(bool notify) {
    auto hold = LockExclusive();
    SetPosition(ScrollBarToInt32(int64_t(position) - step), notify);
}

void NScrollBar::StepForward(bool notify) {
    auto hold = LockExclusive();
    SetPosition(ScrollBarToInt32(int64_t(position) + step), notify);
}

void NScrollBar::PageBackward(bool notify) {
    auto hold = LockExclusive();
    SetPosition(ScrollBarToInt32(int64_t(position) - pageSize), notify);
}

void NScrollBar::PageForward(bool notify) {
    auto hold = LockExclusive();
    SetPosition(ScrollBarToInt32(int64_t(position) + pageSize), notify);
}

void NScrollBar::MoveToStart(bool notify) {
    auto hold = LockExclusive();
    SetPosition(minimum, notify);
}

void NScrollBar::MoveToEnd(bool notify) {
    auto hold = LockExclusive();
    SetPosition(maximum, notify);
}

void NScrollBar::ResetAndDisable(bool notify) {
    auto hold = LockExclusive();
    SetRange(0, 100, 0, 100, notify);
    SetEnabled(false);
}

int32_t NScrollBar::GetPosition() const {
    auto hold = LockShared();
    return position;
}

int32_t NScrollBar::GetPageSize() const {
    auto hold = LockShared();
    return pageSize;
}

int32_t NScrollBar::GetMinimum() const {
    auto hold = LockShared();
    return minimum;
}

int32_t NScrollBar::GetMaximum() const {
    auto hold = LockShared();
    return maximum;
}

int32_t NScrollBar::GetStep() const {
    auto hold = LockShared();
    return step;
}

// ---- Geometry and mouse ---------------------------------------------------------------------------------

int32_t NScrollBar::Length() const noexcept {
    return controlType == NControlType::HScrollBar ? ShownWidth() : ShownHeight();
}

void NScrollBar::ComputeThumb(int32_t arrowLength, int32_t minimumThumbLength) {
    const double units = double(int64_t(maximum) - minimum + 1);
    double s = 0;
    double e = 1;
    if (units > 0) {
        s = std::clamp((double(position) - minimum) / units, 0.0, 1.0);
        e = std::clamp((double(position) + pageSize - minimum) / units, 0.0, 1.0);
    }
    const double track = double(Length()) - 2.0 * arrowLength;
    s *= track;
    e *= track;
    const double b = minimumThumbLength;
    if (b > e - s + 1) {
        // Widened around its natural extent, then pushed back inside the track.
        const double l = (b - (e - s + 1)) / 2;
        s -= l;
        e += l;
        if (s < 0) {
            e -= s;
            s = 0;
        }
        if (e > track) {
            s -= e - track;
            e = track;
        }
        if (s < 0) s = 0;
    }
    thumbStart = ScrollBarToInt32(ScrollBarToInt64(RoundHalfUp(arrowLength + s)));
    thumbEnd = ScrollBarToInt32(ScrollBarToInt64(RoundHalfUp(arrowLength + e)));
}

int32_t NScrollBar::HandleMouse(int32_t arrowLength, NSystemEvent* event) {
    const bool vertical = controlType != NControlType::HScrollBar;
    const int32_t length = Length();
    const int64_t along = vertical ? int64_t(event->y) - windowY : int64_t(event->x) - windowX;
    const int32_t c = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(along, int64_t(length) - 1)));
    const int32_t a = arrowLength;
    auto page = [&] {
        grabOffset = -1;
        if (c >= thumbStart)
            PageForward(true);
        else
            PageBackward(true);
    };
    // A release only ends what the press began: stepping or paging again on it would move twice per click.
    if (event->type == NSystemEvent::LeftUp) {
        grabOffset = -1;
        dragging = false;
        return 1;
    }
    if (!dragging) {
        if (c < a) {
            StepBackward(true);
            return 1;
        }
        if (int64_t(c) > int64_t(length) - a) {
            StepForward(true);
            return 1;
        }
        if (c < thumbStart || c > thumbEnd) {
            page();
            return 1;
        }
    }
    switch (event->type) {
    case NSystemEvent::LeftDown:
        grabOffset = c - thumbStart;
        dragging = true;
        break;
    case NSystemEvent::MouseMove:
        if (grabOffset >= 0) {
            const double track = double(length) - 2.0 * a;
            double offset = 0;
            // A track without room leaves the position at the minimum.
            if (track > 0) {
                const double units = double(int64_t(maximum) - minimum + 1);
                offset = std::trunc(units * (double(c) - grabOffset - a) / track);
            }
            SetPosition(ScrollBarToInt32(int64_t(minimum) + ScrollBarToInt64(offset)), true);
        } else {
            page();
        }
        break;
    default: break;
    }
    return 1;
}

void NScrollBar::UpdateLocator(int32_t arrowSize, int32_t minimalLength) { ComputeThumb(arrowSize, minimalLength); }

int32_t NScrollBar::GetLocatorFirst() { return thumbStart; }

int32_t NScrollBar::GetLocatorLast() { return thumbEnd; }

bool NScrollBar::IsDraggingLocator() { return dragging; }

// ---- Events -----------------------------------------------------------------------------------------------

int32_t NScrollBar::OnEvent(NSystemEvent* event) {
    switch (event->type) {
    case NSystemEvent::LeftDown: {
        auto hold = LockExclusive();
        // Held moves and the release come back here even off the bar, so a drag follows the pointer.
        SetFlag(NControlFlag::LeftButtonHeld);
        CaptureMouse();
        Invalidate();
        if (NStyle* s = GetStyle()) s->HandleScrollBarMouse(this, event, 0);
        return 1;
    }
    case NSystemEvent::LeftUp: {
        auto hold = LockExclusive();
        if (GetFlag(NControlFlag::LeftButtonHeld)) {
            SetFlag(NControlFlag::LeftButtonHeld, false);
            Invalidate();
        }
        if (HoldsCapture()) ReleaseCapture();
        if (NStyle* s = GetStyle()) s->HandleScrollBarMouse(this, event, 0);
        return 1;
    }
    case NSystemEvent::MouseMove: {
        auto hold = LockExclusive();
        if (!GetFlag(NControlFlag::LeftButtonHeld)) break;
        if (NStyle* s = GetStyle()) s->HandleScrollBarMouse(this, event, 0);
        return 1;
    }
    case NSystemEvent::Wheel: {
        // Not NSystemEvent::WheelDeltaToSteps: the bar moves by the fraction of a notch a larger delta carries
        // (a delta of 180 with step 3 moves 4.5, rounded half up to 5 units), so a fine-grained wheel scrolls
        // smoothly; lists and value controls step by whole items.
        const int32_t delta = event->wheel;
        const double notches = delta >= 120 || delta <= -120 ? delta / 120.0 : double((delta > 0) - (delta < 0));
        auto hold = LockExclusive();
        const int64_t amount = ScrollBarToInt64(RoundHalfUp(step * notches));
        // A forward turn scrolls a vertical bar up.
        const int64_t wanted = controlType == NControlType::HScrollBar ? position + amount : position - amount;
        SetPosition(ScrollBarToInt32(wanted), true);
        return 1;
    }
    case NSystemEvent::KeyDown:
        switch (event->key) {
        case NKeyCode::PageUp: PageBackward(true); return 1;
        case NKeyCode::PageDown: PageForward(true); return 1;
        case NKeyCode::End: MoveToEnd(true); return 1;
        case NKeyCode::Home: MoveToStart(true); return 1;
        case NKeyCode::Left:
        case NKeyCode::Up: StepBackward(true); return 1;
        case NKeyCode::Right:
        case NKeyCode::Down: StepForward(true); return 1;
        default: break;
        }
        break;
    case NSystemEvent::KeyUp:
        if (event->key >= NKeyCode::PageUp && event->key <= NKeyCode::Down) return 1;
        break;
    default: break;
    }
    return NControl::OnEvent(event);
}

int32_t NScrollBar::GetCursorAt(int32_t pointX, int32_t pointY, NCursor**) {
    auto hold = LockShared();
    NStyle* s = GetStyle();
    return s != nullptr ? static_cast<int32_t>(s->GetScrollBarCursor(this, pointX, pointY, 0)) : -1;
}

// ---- Definition and state -----------------------------------------------------------------------------

void NScrollBar::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    int32_t vertical = 1;
    NLayoutReadInteger(element, "vertical", vertical);
    SetOrientation(vertical != 0 ? Vertical : Horizontal);
    // Stored as read: the next SetRange or state restore brings them into line.
    NLayoutReadInteger(element, "mmin", minimum);
    NLayoutReadInteger(element, "mmax", maximum);
    NLayoutReadInteger(element, "pagesize", pageSize);
    NLayoutReadInteger(element, "increase", step);
    NLayoutReadInteger(element, "position", position);
}

bool NScrollBar::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    NControl::SaveState(element);
    element->SetIntegerAttribute(NString("mmin"), minimum);
    element->SetIntegerAttribute(NString("mmax"), maximum);
    element->SetIntegerAttribute(NString("pos"), position);
    element->SetIntegerAttribute(NString("pagesize"), pageSize);
    return true;
}

void NScrollBar::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControl::LoadState(element);
    int32_t newPageSize = pageSize;
    int32_t newPosition = position;
    int32_t newMaximum = maximum;
    int32_t newMinimum = minimum;
    NLayoutReadInteger(element, "pagesize", newPageSize);
    NLayoutReadInteger(element, "pos", newPosition);
    NLayoutReadInteger(element, "mmax", newMaximum);
    NLayoutReadInteger(element, "mmin", newMinimum);
    SetRange(newMinimum, newMaximum, newPosition, newPageSize, false);
}
