#include "controls/values/NSwitcher.h"

#include "gui/control/NKeyCodes.h"
#include "controls/buttons/NButton.h"
#include "core/NException.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/xml/NXMLItem.h"

namespace {

// An arrow button of the switcher in a right side layout of its own.
NRepeaterButton* AddSwitcherArrow(NSwitcher* switcher, const char* id, NStdIcon icon,
                                  void (NSwitcher::*handler)(NOnClickParams*)) {
    auto* button = new NRepeaterButton(switcher, NString(id), NContentData::CreateSharedWithStdIcon(int32_t(icon), 0));
    button->controlType = NControlType::NoBackground;
    NEventBase::ConnectMember(&button->clickEvent, switcher, handler);
    button->SetFlag(NControlFlag::UseParentHelp);
    NLayout* side = new NLayoutRight(switcher);  // owned by the switcher
    side->AddControl(button);
    return button;
}

}  // namespace

NSwitcher::NSwitcher(NControl* parent, const NString& id, NValue* boundValue, bool ownsValue)
    : NSwitcher(parent, id, NOwnerPointer<NValue>(boundValue, ownsValue)) {}

NSwitcher::NSwitcher(NControl* parent, const NString& id, NOwnerPointer<NValue> boundValue)
    : NControlValue(parent, id, std::move(boundValue)) {
    controlType = NControlType::Switcher;
    upButton = AddSwitcherArrow(this, "Up", NStdIcon::Right, &NSwitcher::StepUp);
    downButton = AddSwitcherArrow(this, "Down", NStdIcon::Left, &NSwitcher::StepDown);
    layoutRatioY = 0;
    ApplyStyleDefaultSize();
}

int32_t NSwitcher::GetGrowDirections() { return 1; }

bool NSwitcher::HasBuiltInHelp() { return true; }

void NSwitcher::StepBy(int32_t count) {
    auto hold = LockExclusive();
    // The arrows and keys of a switcher without a value do nothing.
    if (GetValue() == nullptr) return;
    if (GetValue()->Increment(count, 0)) {
        Actualise();
        PostChanged();
    }
}

void NSwitcher::StepUp(NOnClickParams*) { StepBy(1); }

void NSwitcher::StepDown(NOnClickParams*) { StepBy(-1); }

void NSwitcher::SetArrowsVisible(bool visible) {
    upButton->SetVisible(visible);
    downButton->SetVisible(visible);
}

int32_t NSwitcher::OnEvent(NSystemEvent* event) {
    return RouteValueEvent(event, [this](NSystemEvent* e) { return HandleEvent(e); });
}

int32_t NSwitcher::HandleEvent(NSystemEvent* event) {
    switch (event->type) {
    case NSystemEvent::LeftUp: {
        bool inside = false;
        {
            auto hold = LockShared();
            const int32_t x = event->x - windowX;
            const int32_t y = event->y - windowY;
            inside = x >= clientRect.left && x <= clientRect.right && y >= clientRect.top && y <= clientRect.bottom;
        }
        if (!inside || !HasDiscreteValues()) return -1;
        OpenValueMenu();
        return 1;
    }
    case NSystemEvent::Wheel: {
        auto hold = LockExclusive();
        if (GetValue() != nullptr && GetValue()->IncrementLinear(NSystemEvent::WheelDeltaToSteps(event->wheel))) {
            Actualise();
            PostChanged();
        }
        return 1;
    }
    case NSystemEvent::KeyDown:
        if (event->key == NKeyCode::Up || event->key == NKeyCode::Down) {
            StepBy(event->key == NKeyCode::Up ? 1 : -1);
            return 1;
        }
        if (event->key == NKeyCode::Enter && OffersMenu()) {
            OpenValueMenu();
            return 1;
        }
        return -1;
    case NSystemEvent::KeyUp:
        if (event->key == NKeyCode::Up || event->key == NKeyCode::Down) return 1;
        return event->key == NKeyCode::Enter && OffersMenu() ? 1 : -1;
    default: return -1;
    }
}

bool NSwitcher::OffersMenu() { return HasDiscreteValues() && (GetValueFlags() & ValueMenuEnabled) != 0; }

int32_t NSwitcher::GetCursorAt(int32_t x, int32_t y, NCursor** custom) {
    if (HasDiscreteValues()) return int32_t(NStdCursor::Link);
    return NControlValue::GetCursorAt(x, y, custom);
}

void NSwitcher::GetHelpInfo(NXMLItem& info) {
    static const char* const items[] = {
        "<control>Left mouse button</control> shows a menu with list of all possible values. This function might "
        "be unavailable in certain cases when the number of possible values is too high.",
        "<control>Up</control> and <control>down</control> arrow keys, <control>buttons</control> in the control "
        "and <control>mouse-wheel</control> increase or decrease the value."};
    auto hold = LockShared();
    FillValueHelp(info, "Switcher",
                  "Switcher is an alternative to tracker or knob controls, but it has only a limited set of values.",
                  items, 2);
}
