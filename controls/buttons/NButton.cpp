#include "controls/buttons/NButton.h"

#include "gui/control/NKeyCodes.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "gui/layout/NLayout.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"

namespace {}  // namespace

// ---- Construction ------------------------------------------------------------------------------------------

NButton::~NButton() {
    // A member deleted before the rest of its group leaves the ring, so that the others never walk into it.
    if (nextInGroup == nullptr) return;
    auto hold = LockExclusive();
    NButton* before = nextInGroup;
    while (before->nextInGroup != this && before->nextInGroup != nullptr) before = before->nextInGroup;
    if (before->nextInGroup == this) before->nextInGroup = nextInGroup == before ? nullptr : nextInGroup;
}

void NButton::InitButton() {
    buttonFlags = 0;
    switched = NValueLink<bool>(false);
    groupValue = nullptr;
    switchedValue = 0;
    deselectValue = -1;
    nextInGroup = nullptr;
    overlayColorIndex = static_cast<int32_t>(NStdColor::Shape);
    modalValue = NModalValue::None;
    SetFlag(NControlFlag::ShowsHoverLook);
    controlType = NControlType::Button;
}

void NButton::LinkGroup(NButton* const* members, int32_t count, int32_t* groupValue) {
    for (int32_t i = 0; i < count; ++i) {
        members[i]->groupValue = groupValue;
        members[i]->nextInGroup = count > 1 ? members[(i + 1) % count] : nullptr;
    }
}

// ---- State ------------------------------------------------------------------------------------------------

bool NButton::IsSwitched() {
    auto hold = LockShared();
    return groupValue != nullptr ? *groupValue == switchedValue : *switched.pointer;
}

bool NButton::IsPressed() {
    auto hold = LockShared();
    return IsSwitched() || (buttonFlags & (PressedByMouse | PressedByKey)) != 0;
}

void NButton::SetSwitched(bool v) {
    auto hold = LockShared();
    if (groupValue == nullptr) {
        if (*switched.pointer == v) return;
        *switched.pointer = v;
        switched.assigned = true;
        Invalidate();
        return;
    }
    if (*groupValue != switchedValue) {
        // Setting any member selects it; the member selected so far is redrawn unselected.
        for (NButton* member = nextInGroup; member != nullptr && member != this; member = member->nextInGroup)
            if (member->switchedValue == *groupValue) member->Invalidate();
        *groupValue = switchedValue;
        Invalidate();
    } else if ((buttonFlags & Unswitchable) != 0) {
        *groupValue = deselectValue;
        Invalidate();
    }
}

void NButton::SetSwitchedLink(const NValueLink<bool>& link) {
    auto hold = LockExclusive();
    if (switched.Apply(link)) Invalidate();
}

void NButton::SetDeselectValue(int32_t value) {
    auto hold = LockExclusive();
    deselectValue = value;
    Invalidate();
}

void NButton::SetSwitchedValue(int32_t value) {
    auto hold = LockExclusive();
    switchedValue = value;
    Invalidate();
}

void NButton::SetButtonFlags(uint8_t bits, bool on) {
    auto hold = LockExclusive();
    const uint8_t next = on ? uint8_t(buttonFlags | bits) : uint8_t(buttonFlags & ~bits);
    if (next == buttonFlags) return;
    buttonFlags = next;
    Invalidate();
}

// ---- Clicks and input ------------------------------------------------------------------------------------

void NButton::Click(int32_t x, int32_t y) {
    if ((buttonFlags & Switchable) != 0) {
        SetSwitched(!IsSwitched());
        PostChanged();
    }
    NOnClickParams params;
    params.sender = this;
    params.x = x;
    params.y = y;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (clickEvent.Post(queue, params)) queue->OnEventsPosted();
    if (modalValue != NModalValue::None) NWindow::Close(topWindow, static_cast<int32_t>(modalValue));
}

void NButton::OnMousePress(int32_t, int32_t) {}

void NButton::OnMouseRelease(int32_t x, int32_t y) {
    if (HitTest(x, y)) Click(x, y);
}

void NButton::OnKeyPress(int32_t, int32_t) {}

void NButton::OnKeyRelease(int32_t x, int32_t y) { Click(x, y); }

int32_t NButton::OnEvent(NSystemEvent* event) {
    switch (event->type) {
    case NSystemEvent::LeftDown: {
        auto hold = LockExclusive();
        // The routing has captured the mouse for the button: the release comes back here even off the
        // button, so that it ends the press without a click.
        buttonFlags |= PressedByMouse;
        Invalidate();
        OnMousePress(event->x, event->y);
        return 1;
    }
    case NSystemEvent::LeftUp: {
        auto hold = LockExclusive();
        // A release that ends a press begun elsewhere is not a click of this button: taken as one, it would
        // click a button the user never pressed.
        if ((buttonFlags & PressedByMouse) == 0) return 0;
        buttonFlags &= uint8_t(~PressedByMouse);
        Invalidate();
        OnMouseRelease(event->x, event->y);
        return 1;
    }
    case NSystemEvent::KeyDown:
        if (event->key != NKeyCode::Enter) break;
        {
            auto hold = LockExclusive();
            buttonFlags |= PressedByKey;
            Invalidate();
            OnKeyPress(event->x, event->y);
        }
        return 1;
    case NSystemEvent::KeyUp:
        if (event->key != NKeyCode::Enter) break;
        {
            auto hold = LockExclusive();
            if ((buttonFlags & PressedByKey) != 0) {
                buttonFlags &= uint8_t(~PressedByKey);
                Invalidate();
            }
            OnKeyRelease(event->x, event->y);
        }
        return 1;
    default: break;
    }
    return NControlContent::OnEvent(event);
}

int32_t NButton::OnUnhandledEvent(NSystemEvent* event) {
    if ((event->type != NSystemEvent::KeyDown && event->type != NSystemEvent::KeyUp) || event->key != NKeyCode::Enter)
        return NControlContent::OnUnhandledEvent(event);
    auto hold = LockExclusive();
    // A default button that cannot be seen or used does not answer for the window: Enter would otherwise carry
    // out a hidden or disabled button's action.
    if (!IsVisibleOnScreen() || !IsEnabledInTree()) return 0;
    if (event->type == NSystemEvent::KeyDown) {
        buttonFlags |= PressedByKey;
        Invalidate();
        OnKeyPress(event->x, event->y);
    } else {
        buttonFlags &= uint8_t(~PressedByKey);
        Invalidate();
        OnKeyRelease(event->x, event->y);
    }
    return 1;
}

// ---- Painting -----------------------------------------------------------------------------------------

uint8_t NButton::GetVisualState() {
    const uint8_t state = NControlContent::GetVisualState() & uint8_t(~NVisualState::Clicked);
    return IsPressed() ? uint8_t(state | NVisualState::Clicked) : state;
}

void NButton::PaintBackground(NDrawer& drawer) {
    if (controlType != NControlType::NoBackground) {
        NControlContent::PaintBackground(drawer);
        return;
    }
    if ((buttonFlags & NoOverlay) != 0) return;
    const uint8_t state = GetVisualState();
    const bool pressed = (state & NVisualState::Clicked) != 0;
    SetFlag(NControlFlag::ShowsPressedLook, pressed);
    NColor colour = drawer.GetColor(overlayColorIndex);
    uint32_t factor = 0;
    if (pressed) {
        colour =
            NColor{uint8_t(255 - colour.blue), uint8_t(255 - colour.green), uint8_t(255 - colour.red), colour.alpha};
        factor = 230;
    } else if ((state & NVisualState::Highlighted) != 0) {
        factor = 30;
    } else if ((buttonFlags & FaintOverlay) != 0) {
        factor = 10;
    } else {
        return;
    }
    const uint32_t alpha = ((colour.alpha + 1u) * factor) >> 8;
    colour.alpha = uint8_t(((alpha + 1u) * (drawer.GetStateAlpha() & 0xFFu)) >> 8);
    drawer.FillRectangle(NRect{0, 0, ShownWidth() - 1, ShownHeight() - 1}, colour, NColorOp::Alphablend);
}

// ---- Definition and state -----------------------------------------------------------------------------

bool NButton::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    bool stored = NControlContent::SaveState(element);
    if ((buttonFlags & Switchable) != 0 || groupValue != nullptr) {
        element->SetIntegerAttribute(NString("switched"), IsSwitched() ? 1 : 0);
        stored = true;
    }
    return stored;
}

void NButton::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControlContent::LoadState(element);
    if (groupValue != nullptr) {
        int32_t value = 0;
        NLayoutReadInteger(element, "switched", value);
        // The saved selection is selected, never pressed: SetSwitched on the member an unswitchable group
        // already holds would deselect it, and the window would come up with nothing selected.
        if (value != 0 && *groupValue != switchedValue) SetSwitched(true);
    } else if ((buttonFlags & Switchable) != 0) {
        int32_t value = IsSwitched() ? 1 : 0;
        NLayoutReadInteger(element, "switched", value);
        SetSwitched(value != 0);
    }
}

// ---- Repeater button ------------------------------------------------------------------------------------

NRepeaterButton::NRepeaterButton(NControl* parent, const NString& id, const NSharedContent& face)
    : NButton(parent, id, face) {}

NRepeaterButton::~NRepeaterButton() = default;

void NRepeaterButton::StartRepeating(int32_t x, int32_t y) {
    // The second input joining a press already held does not click again.
    if ((buttonFlags & (PressedByMouse | PressedByKey)) == (PressedByMouse | PressedByKey)) return;
    Click(x, y);
    auto hold = LockExclusive();
    currentInterval = firstDelay;
    repeating = true;
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetControlTimer(this, currentInterval);
}

void NRepeaterButton::StopRepeating() {
    if ((buttonFlags & (PressedByMouse | PressedByKey)) == (PressedByMouse | PressedByKey)) return;
    auto hold = LockExclusive();
    if (!repeating) return;
    repeating = false;
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetControlTimer(this, 0);
}

void NRepeaterButton::OnMousePress(int32_t x, int32_t y) { StartRepeating(x, y); }
void NRepeaterButton::OnKeyPress(int32_t x, int32_t y) { StartRepeating(x, y); }
void NRepeaterButton::OnMouseRelease(int32_t, int32_t) { StopRepeating(); }
void NRepeaterButton::OnKeyRelease(int32_t, int32_t) { StopRepeating(); }

void NRepeaterButton::Redraw() {
    // The control timer calls Redraw: while repeating its ticks are the repeats, otherwise a repaint.
    if (repeating) {
        OnRepeatTimer();
    } else {
        NButton::Redraw();
    }
}

void NRepeaterButton::OnRepeatTimer() {
    auto hold = LockExclusive();
    // A tick already queued when the press ended.
    if (!repeating) return;
    int32_t x = 0;
    int32_t y = 0;
    GetCursorPosInWindow(x, y);
    Click(x, y);
    currentInterval = std::max(int32_t(currentInterval * 0.9), minimalInterval);
    repeating = true;
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetControlTimer(this, currentInterval);
}
