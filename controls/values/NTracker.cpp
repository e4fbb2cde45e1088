#include "controls/values/NTracker.h"

#include "core/NException.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"

NTracker::NTracker(NControl* parent, const NString& id, NValue* boundValue, bool ownsValue, NValue* boundMaxValue,
                   bool ownsMaxValue)
    : NTracker(parent, id, NOwnerPointer<NValue>(boundValue, ownsValue),
               NOwnerPointer<NValue>(boundMaxValue, ownsMaxValue)) {}

NTracker::NTracker(NControl* parent, const NString& id, NOwnerPointer<NValue> boundValue,
                   NOwnerPointer<NValue> boundMaxValue)
    : NControlValue(parent, id, std::move(boundValue), std::move(boundMaxValue)) {
    controlType = NControlType::Tracker;
    valueFlags = uint8_t((valueFlags & ~(Dragging | Tracking)) | ValueTextArea);
    SetFlag(NControlFlag::TrackerValueBox);
    SetFlag(NControlFlag::ShowsHoverLook);
    layoutRatioX = 100;
    layoutRatioY = 0;
    ApplyStyleDefaultSize();
}

int32_t NTracker::GetGrowDirections() { return 1; }

bool NTracker::HasBuiltInHelp() { return true; }

void NTracker::SetValueTextArea(bool on) {
    auto hold = LockExclusive();
    valueFlags = on ? uint8_t(valueFlags | ValueTextArea) : uint8_t(valueFlags & ~ValueTextArea);
    SetFlag(NControlFlag::TrackerValueBox, on);
    Invalidate();
}

bool NTracker::IsInTextArea(int32_t x, int32_t y) {
    auto hold = LockShared();
    NStyle* style = GetStyle();
    if ((valueFlags & ValueTextArea) == 0 || style == nullptr) return false;
    NRect area;
    style->GetTrackerValueRect(area, this);
    if (area.right < area.left || area.bottom < area.top) return false;
    // A tracker too narrow for its text shows none.
    if (double(ShownWidth()) < 1.3 * double(area.right - area.left + 1)) return false;
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

double NTracker::TrackPosition(int32_t x) {
    auto hold = LockShared();
    NStyle* style = GetStyle();
    return style != nullptr ? style->GetTrackerPosition(this, x) : 0.0;
}

int32_t NTracker::OnEvent(NSystemEvent* event) {
    return RouteValueEvent(event, [this](NSystemEvent* e) { return HandleEvent(e); });
}

int32_t NTracker::HandleEvent(NSystemEvent* event) {
    const int32_t x = event->x - windowX;
    const int32_t y = event->y - windowY;
    const bool ctrl = (event->modifiers & NSystemEvent::Ctrl) != 0;
    const bool shift = (event->modifiers & NSystemEvent::Shift) != 0;
    const bool interval = GetMaxValue() != nullptr;
    const bool onTop = interval && (event->modifiers & NSystemEvent::Alt) != 0;
    const uint8_t flags = GetValueFlags();
    const bool textEntry = (flags & TextEntryEnabled) != 0;
    switch (event->type) {
    case NSystemEvent::LeftDown:
    case NSystemEvent::LeftDoubleClick:
        if (GetValue() != nullptr) savedPosition = NormalizedOf(onTop ? GetMaxValue() : GetValue());
        if (ctrl) {
            StartDrag(x, y);
        } else if (!(textEntry && (shift || IsInTextArea(x, y)))) {
            SetValueFlags(Tracking, true);
            SetPosition(TrackPosition(x), false);
        }
        return 1;
    case NSystemEvent::RightDown:
        if (ctrl) {
            StartDrag(x, y);
        } else if (textEntry && (shift || IsInTextArea(x, y))) {
            // The release opens the text entry.
        } else if (!interval) {
            ResetToDefault();
        } else {
            SetValueFlags(Tracking, true);
            SetPosition(TrackPosition(x), true);
        }
        return 1;
    case NSystemEvent::MiddleDown: StartDrag(x, y); return 1;
    case NSystemEvent::MouseMove:
        if ((flags & Dragging) != 0) {
            DragTo(x, y, 1, onTop);
            return 1;
        }
        if ((flags & Tracking) != 0) {
            if (GetFlag(NControlFlag::LeftButtonHeld)) {
                SetPosition(TrackPosition(x), false);
                return 1;
            }
            if (GetFlag(NControlFlag::RightButtonHeld) && interval) {
                SetPosition(TrackPosition(x), true);
                return 1;
            }
        }
        return -1;
    case NSystemEvent::LeftUp:
        if ((flags & Tracking) != 0)
            SetValueFlags(Tracking | Dragging, false);
        else if ((flags & Dragging) == 0 && textEntry && (shift || IsInTextArea(x, y)))
            PromptValue(false);
        SetValueFlags(Dragging, false);
        return 1;
    case NSystemEvent::RightUp:
        if (!interval) return -1;
        SetValueFlags(Dragging, false);
        if ((flags & Tracking) != 0)
            SetValueFlags(Tracking, false);
        else if (textEntry && (shift || IsInTextArea(x, y)))
            PromptValue(true);
        return 1;
    case NSystemEvent::MiddleUp: SetValueFlags(Dragging, false); return 1;
    case NSystemEvent::Wheel: Step(4 * NSystemEvent::WheelDeltaToSteps(event->wheel), onTop); return 1;
    case NSystemEvent::KeyDown:
    case NSystemEvent::KeyUp: return OnValueKey(event, onTop, (flags & (Dragging | Tracking)) != 0, savedPosition);
    default: return -1;
    }
}

int32_t NTracker::GetCursorAt(int32_t x, int32_t y, NCursor** custom) {
    const uint8_t flags = GetValueFlags();
    if ((flags & TextEntryEnabled) != 0 && (ShiftHeldNow() || IsInTextArea(x, y))) return int32_t(NStdCursor::Link);
    if ((flags & Dragging) != 0) return int32_t(NStdCursor::Hollow);
    if ((flags & Tracking) != 0) return int32_t(NStdCursor::Arrow);
    return NControlValue::GetCursorAt(x, y, custom);
}

void NTracker::GetHelpInfo(NXMLItem& info) {
    static const char* const interval[] = {
        "<control>Click/drag using left mouse button</control> to change the bottom limit.",
        "<control>Shift + left mouse button</control> lets you edit the bottom value as text.",
        "<control>Click/drag using right mouse button</control> to change the top limit.",
        "<control>Shift + right mouse button</control> lets you edit the top value as text.",
        "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle "
        "mouse button</control> or using <control>left mouse button while holding Ctrl</control> modifies the "
        "bottom limit more accurately.",
        "<control>Esc or Backspace keys</control> restore the original value when hit during dragging.",
        "<control>Home key</control> configures minimal possible value, conversely <control>End key</control> "
        "setups maximal one to the bottom limit. Hold <control>Alt key</control> to apply remarked tasks to the "
        "top limit."};
    static const char* const description =
        "Tracker (also known an slider) is an alternative to common knob control. However the tracker is "
        "typically quite small, easy to use and capable of quite high precision and in most cases provides "
        "immediate text or similar representation of value you are editing.";
    auto hold = LockShared();
    const bool textEntry = (valueFlags & TextEntryEnabled) != 0;
    if (GetMaxValue() == nullptr) {
        FillValueHelp(info, "Tracker", description, SingleValueHelpItems, textEntry ? 6 : 5);
        return;
    }
    // The text-entry hints (items 2 and 4) only while text entry is enabled.
    const char* chosen[7];
    int32_t count = 0;
    for (int32_t i = 0; i < 7; ++i)
        if (textEntry || (i != 1 && i != 3)) chosen[count++] = interval[i];
    FillValueHelp(info, "Interval tracker", description, chosen, count);
}
