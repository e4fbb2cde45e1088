#include "controls/values/NValueButton.h"

#include <cmath>

#include "core/NException.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"

NValueButton::NValueButton(NControl* parent, const NString& id, NValue* boundValue, bool ownsValue)
    : NValueButton(parent, id, NOwnerPointer<NValue>(boundValue, ownsValue)) {}

NValueButton::NValueButton(NControl* parent, const NString& id, NOwnerPointer<NValue> boundValue)
    : NControlValue(parent, id, std::move(boundValue)) {
    controlType = NControlType::Edit;
    valueFlags &= uint8_t(~Dragging);
    const int32_t steps = value.Get() != nullptr ? value->GetStepCount() : 0;
    if (steps >= 10 && steps <= 99) valueFlags |= MenuButton;
    if (steps >= 1 && steps <= 9) valueFlags |= StepButton;
    SetFlag(NControlFlag::ShowsHoverLook);
    layoutRatioX = 100;
    layoutRatioY = 0;
    ApplyStyleDefaultSize();
}

int32_t NValueButton::GetGrowDirections() { return 1; }

bool NValueButton::HasBuiltInHelp() { return true; }

void NValueButton::StepCyclic(int32_t direction) {
    {
        auto hold = LockShared();
        if (GetValue() == nullptr || GetMaxValue() != nullptr || GetValue()->GetStepCount() <= 0) return;
    }
    {
        auto hold = LockExclusive();
        NValue* stepped = GetValue();
        const int32_t n = stepped->GetStepCount();
        int32_t current = 0;
        if (n > 1) {
            // Rounded half up.
            const double exact = stepped->GetNormalized() * double(n - 1);
            current = int32_t(std::floor(exact));
            if (exact - std::floor(exact) >= 0.5) ++current;
        }
        stepped->SetNormalizedStep(int32_t((int64_t(current) + 100 * int64_t(n) + direction) % n));
        Actualise();
        PostChanged();
    }
    Refresh();
}

int32_t NValueButton::OnEvent(NSystemEvent* event) {
    return RouteValueEvent(event, [this](NSystemEvent* e) { return HandleEvent(e); });
}

int32_t NValueButton::HandleEvent(NSystemEvent* event) {
    const int32_t x = event->x - windowX;
    const int32_t y = event->y - windowY;
    const bool ctrl = (event->modifiers & NSystemEvent::Ctrl) != 0;
    const bool shift = (event->modifiers & NSystemEvent::Shift) != 0;
    const uint8_t flags = GetValueFlags();
    const bool textEntry = (flags & TextEntryEnabled) != 0;
    switch (event->type) {
    case NSystemEvent::LeftDown:
        // Steps, menus and typing act on the release.
        if ((flags & (MenuButton | StepButton)) == 0 && !(textEntry && shift)) StartDrag(x, y);
        return 1;
    case NSystemEvent::MiddleDown: StartDrag(x, y); return 1;
    case NSystemEvent::RightDown:
        if ((flags & StepButton) != 0 && !ctrl)
            StepCyclic(-1);
        else
            ResetToDefault();
        return 1;
    case NSystemEvent::LeftUp:
        if ((flags & Dragging) != 0)
            SetValueFlags(Dragging, false);
        else if ((flags & StepButton) != 0 && !ctrl)
            StepCyclic(1);
        else if ((flags & MenuButton) != 0) {
            if (HasDiscreteValues()) OpenValueMenu();
        } else if (textEntry && shift)
            PromptValue(false);
        return 1;
    case NSystemEvent::MiddleUp: SetValueFlags(Dragging, false); return 1;
    case NSystemEvent::LeftDoubleClick:
        if (!textEntry) return -1;
        PromptValue(false);
        return 1;
    case NSystemEvent::MouseMove: {
        if ((flags & Dragging) == 0) return -1;
        const bool fine = ctrl || GetFlag(NControlFlag::MiddleButtonHeld);
        DragTo(x, y, fine ? 1 : 4, false);
        return 1;
    }
    case NSystemEvent::Wheel: Step(NSystemEvent::WheelDeltaToSteps(event->wheel), false); return 1;
    case NSystemEvent::KeyDown:
    case NSystemEvent::KeyUp: return OnValueKey(event, false, false, 0.0);
    default: return -1;
    }
}

int32_t NValueButton::GetCursorAt(int32_t, int32_t, NCursor**) {
    const uint8_t flags = GetValueFlags();
    if ((flags & (MenuButton | StepButton)) != 0) return int32_t(NStdCursor::Link);
    if ((flags & TextEntryEnabled) != 0 && ShiftHeldNow()) return int32_t(NStdCursor::Link);
    if ((flags & Dragging) != 0) return int32_t(NStdCursor::Hollow);
    return int32_t(NStdCursor::ArrowUD);
}

void NValueButton::GetHelpInfo(NXMLItem& info) {
    // The shared hints without Esc/Backspace; its own text-entry hint names the double click.
    const char* const* shared = SingleValueHelpItems;
    const char* const items[] = {shared[0], shared[1], shared[2], shared[3],
                                 "<control>Shift + left mouse button</control> or <control>double-click using left "
                                 "mouse button</control> lets you edit the value as text."};
    auto hold = LockShared();
    FillValueHelp(info, "Value button",
                  "Value button is an alternative to the tracker and its main advantage is that it is very small. In "
                  "some cases the button simply serves as a clickable item and a menu is shown when clicked. However "
                  "mouse wheel and other controls still do work.",
                  items, (valueFlags & TextEntryEnabled) != 0 ? 5 : 4);
}
