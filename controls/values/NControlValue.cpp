#include "controls/values/NControlValue.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "controls/menus/NMenuValuePopups.h"
#include "gui/control/NKeyCodes.h"
#include "core/NException.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

// ---- Construction --------------------------------------------------------------------------------------

NControlValue::NControlValue(NControl* parent, const NString& id, NValue* boundValue, bool ownsValue,
                             NValue* boundMaxValue, bool ownsMaxValue)
    : NControlValue(parent, id, NOwnerPointer<NValue>(boundValue, ownsValue),
                    NOwnerPointer<NValue>(boundMaxValue, ownsMaxValue)) {}

NControlValue::NControlValue(NControl* parent, const NString& id, NOwnerPointer<NValue> boundValue,
                             NOwnerPointer<NValue> boundMaxValue)
    : NControlContent(parent, id), value(std::move(boundValue)), maxValue(std::move(boundMaxValue)) {
    Actualise();
}

NControlValue::~NControlValue() {
    value.Reset();
    maxValue.Reset();
    entryDialog.Reset();
    valueMenu.Reset();
}

// ---- Face ----------------------------------------------------------------------------------------------

void NControlValue::Actualise() {
    {
        auto hold = LockExclusive();
        NValue* bottom = value.Get();
        NValue* top = maxValue.Get();
        NSharedContent face;
        if (bottom != nullptr && top != nullptr) {
            const double low = bottom->GetNormalized();
            const double high = top->GetNormalized();
            if (low > high) {
                bottom->SetNormalized(high);
                top->SetNormalized(low);
            }
            face = NSharedContent::Create();
            face.Edit().SetText(bottom->GetDisplayText() + NString(" .. ") + top->GetDisplayText());
        } else if (bottom != nullptr) {
            face = NSharedContent::Adopt(bottom->GetDisplayContent());
            // Without the GUI's content factory the value makes no content: the face would be null, and
            // writing its text flags below would crash. It shows the value's text all the same.
            if (!face) {
                face = NSharedContent::Create();
                face.Edit().SetText(bottom->GetDisplayText());
            }
        } else {
            face = NSharedContent::Create();
        }
        face.Edit().textFlags = bottom != nullptr ? FaceTextFlags : LabelTextFlags;
        SetSharedContentLocked(face);
    }
    Invalidate();
}

void NControlValue::UpdateLayout() {
    NControlContent::UpdateLayout();
    Actualise();
}

// ---- Editing operations --------------------------------------------------------------------------------

void NControlValue::ShowChange(bool changed) {
    if (!changed) return;
    Actualise();
    PostChanged();
}

void NControlValue::SetMaxValueObject(NValue* newMaxValue, bool owns) {
    {
        auto hold = LockExclusive();
        maxValue.Set(newMaxValue, owns);
    }
    Actualise();
}

void NControlValue::Step(int32_t count, bool onMax) {
    if (value.Get() == nullptr || count == 0) return;
    auto hold = LockExclusive();
    NValue* target = onMax && maxValue.Get() != nullptr ? maxValue.Get() : value.Get();
    ShowChange(target->IncrementLinear(count));
}

void NControlValue::ResetToDefault() {
    if (value.Get() == nullptr) return;
    auto hold = LockExclusive();
    bool changed = value->SetDefault();
    if (maxValue.Get() != nullptr) changed = maxValue->SetDefault() || changed;
    ShowChange(changed);
}

void NControlValue::SetPosition(double position, bool onMax) {
    if (value.Get() == nullptr) return;
    auto hold = LockExclusive();
    // Also a NaN from a degenerate style computation lands inside the range.
    position = position > 1.0 ? 1.0 : position >= 0.0 ? position : 0.0;
    NValue* target = onMax && maxValue.Get() != nullptr ? maxValue.Get() : value.Get();
    ShowChange(target->SetNormalized(position));
}

bool NControlValue::HasDiscreteValues() {
    auto hold = LockShared();
    return value.Get() != nullptr && maxValue.Get() == nullptr && value->GetStepCount() > 0;
}

void NControlValue::SetValueFlags(uint8_t bits, bool on) {
    auto hold = LockExclusive();
    valueFlags = on ? uint8_t(valueFlags | bits) : uint8_t(valueFlags & ~bits);
}

uint8_t NControlValue::GetValueFlags() {
    auto hold = LockShared();
    return valueFlags;
}

// ---- Text entry ----------------------------------------------------------------------------------------

void NControlValue::PromptValue(bool onMax) {
    NString prompt;
    NString initial;
    NValueTypeInfo::Filter filter = NValueTypeInfo::All;
    {
        auto hold = LockShared();
        NValue* target = onMax ? maxValue.Get() : value.Get();
        if (target == nullptr) return;
        prompt = TranslateText(NString(onMax ? "Enter new maximum value" : "Enter new value"), NString());
        initial = target->GetDisplayText();
        filter = target->GetTypeInfo().filter;
    }
    NValuePopupMaker* maker = GetValuePopupMaker();
    if (maker == nullptr) return;
    const NSharedContent promptContent = NContentData::CreateSharedFromString(prompt, LabelTextFlags);

    // The application's cursor override would hide the text cursor over the dialog.
    NWindows* root = NWindows::Root();
    const int32_t savedCursor = root != nullptr ? root->applicationCursor : -1;
    SetApplicationCursor(-1);
    topWindow->UpdateMouseCursor();
    std::unique_ptr<NValueEntryDialog> dialog = maker->CreateEntryDialog(this, promptContent, initial, filter);
    if (dialog) {
        if (onMax)
            NEventBase::ConnectMember(&dialog->accepted, this, &NControlValue::OnMaxValueTextEntered);
        else
            NEventBase::ConnectMember(&dialog->accepted, this, &NControlValue::OnValueTextEntered);
        dialog->Show(this);
    }
    SetApplicationCursor(savedCursor);
    topWindow->UpdateMouseCursor();
    if (dialog) entryDialog.Set(dialog.release(), true);
}

void NControlValue::OnValueTextEntered(NOnNotifyParams* params) { OnTextEntered(params, false); }

void NControlValue::OnMaxValueTextEntered(NOnNotifyParams* params) { OnTextEntered(params, true); }

void NControlValue::OnTextEntered(NOnNotifyParams* params, bool onMax) {
    auto* dialog = dynamic_cast<NValueEntryDialog*>(params != nullptr ? params->sender : nullptr);
    if (dialog == nullptr) dialog = entryDialog.Get();
    if (dialog == nullptr) return;
    const NString text = dialog->GetText();
    auto hold = LockExclusive();
    NValue* target = onMax ? maxValue.Get() : value.Get();
    if (target == nullptr) return;
    target->SetFromDisplayText(text);
    Actualise();
    PostChanged();
}

// ---- Menu of discrete values ---------------------------------------------------------------------------

void NControlValue::OpenValueMenu() {
    if (!HasDiscreteValues() || (GetValueFlags() & ValueMenuEnabled) == 0) return;
    // An installed maker (a test's, say) replaces the pop-up menu.
    NValuePopupMaker* maker = GetValuePopupMaker();
    std::unique_ptr<NValueMenu> menu = maker != nullptr ? maker->CreateMenu() : NCreateMenuValueMenu();
    if (!menu) return;
    NValueMenu* shown = menu.get();
    valueMenu.Set(menu.release(), true);
    {
        auto hold = LockShared();
        const int32_t steps = value->GetStepCount();
        for (int32_t i = 0; i < steps; ++i) shown->AddItem(NSharedContent::Adopt(value->GetStepContent(i)), i);
        const int32_t columns = value->GetMenuColumnCount();
        if (columns > 0) shown->SetColumnCount(columns);
    }
    NEventBase::ConnectMember(&shown->itemChosen, this, &NControlValue::OnValueMenuChosen);
    shown->Show(this);
}

void NControlValue::OnValueMenuChosen(NOnNotifyParams* params) {
    auto* menu = dynamic_cast<NValueMenu*>(params != nullptr ? params->sender : nullptr);
    if (menu == nullptr) menu = valueMenu.Get();
    if (menu == nullptr) return;
    const int32_t index = menu->GetChosenIndex();
    if (index < 0) return;
    {
        auto hold = LockExclusive();
        if (value.Get() == nullptr) return;
        value->SetNormalizedStep(index);
        Actualise();
        PostChanged();
    }
    Refresh();
}

// ---- Definition and state ------------------------------------------------------------------------------

void NControlValue::LoadFromXML(NXMLItem* element) {
    auto hold = LockExclusive();
    NControlContent::LoadFromXML(element);
    // A value bound by code is not the control's to delete: it stays bound unless a definition replaces it.
    value.Reset();
    maxValue.Reset();
    // A value child without a "type" builds nothing, like one of a type nobody registered (the registry
    // itself refuses such a definition, which here would fail the whole window's definition).
    const auto made = [](NXMLItem* definition) -> std::unique_ptr<NValue> {
        if (definition == nullptr || definition->GetAttributeOrDefault(NString("type"), NString()).IsEmpty())
            return nullptr;
        return NControl::NXmlLoader::CreateValue(definition);
    };
    if (std::unique_ptr<NValue> built = made(element->FindSubItem(NString("value")))) value.Set(built.release(), true);
    if (std::unique_ptr<NValue> built = made(element->FindSubItem(NString("maxvalue"))))
        maxValue.Set(built.release(), true);
    Actualise();
}

// A range control keeps its top value under "MaxValue": writing the bottom value there twice would lose the
// top value at every save and load.
bool NControlValue::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    bool wrote = NControlContent::SaveState(element);
    if (value.Get() != nullptr) wrote = value->SaveValue(*element) || wrote;
    if (maxValue.Get() != nullptr) wrote = maxValue->SaveValue(*element->GetOrAddSubItem(NString("MaxValue"))) || wrote;
    return wrote;
}

void NControlValue::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControlContent::LoadState(element);
    if (value.Get() != nullptr) value->LoadValue(*element);
    if (maxValue.Get() != nullptr) maxValue->LoadValue(*element->GetOrAddSubItem(NString("MaxValue")));
    Actualise();
    NOnNotifyParams params;
    params.sender = this;
    changedCallbacks.Call(params);
}

// ---- What the style reads ------------------------------------------------------------------------------

int32_t NControlValue::GetBoundValueCount() {
    auto hold = LockShared();
    return value.Get() == nullptr ? 0 : maxValue.Get() == nullptr ? 1 : 2;
}

double NControlValue::GetNormalizedValue(int32_t index) {
    auto hold = LockShared();
    return NormalizedOf(index == 1 ? maxValue.Get() : value.Get());
}

double NControlValue::NormalizedOf(const NValue* which) {
    auto hold = LockShared();
    return which != nullptr ? which->GetNormalized() : 0.0;
}

// ---- Input helpers of the concrete controls --------------------------------------------------------------

bool NControlValue::TrackMouseButtons(NSystemEvent* event) {
    NControlFlag button = NControlFlag::LeftButtonHeld;
    bool press = false;
    switch (event->type) {
    case NSystemEvent::LeftDown:
    case NSystemEvent::LeftDoubleClick: press = true; break;
    case NSystemEvent::RightDown:
    case NSystemEvent::RightDoubleClick:
        press = true;
        button = NControlFlag::RightButtonHeld;
        break;
    case NSystemEvent::MiddleDown:
    case NSystemEvent::MiddleDoubleClick:
        press = true;
        button = NControlFlag::MiddleButtonHeld;
        break;
    case NSystemEvent::LeftUp: break;
    case NSystemEvent::RightUp: button = NControlFlag::RightButtonHeld; break;
    case NSystemEvent::MiddleUp: button = NControlFlag::MiddleButtonHeld; break;
    default: return true;
    }
    auto hold = LockExclusive();
    if (press) {
        SetFlag(button);
        return true;
    }
    // The release is handled by the caller before the flag goes (EndMouseButton).
    return GetFlag(button);
}

void NControlValue::EndMouseButton(NSystemEvent* event) {
    NControlFlag button;
    switch (event->type) {
    case NSystemEvent::LeftUp: button = NControlFlag::LeftButtonHeld; break;
    case NSystemEvent::RightUp: button = NControlFlag::RightButtonHeld; break;
    case NSystemEvent::MiddleUp: button = NControlFlag::MiddleButtonHeld; break;
    default: return;
    }
    auto hold = LockExclusive();
    SetFlag(button, false);
}

void NControlValue::StartDrag(int32_t x, int32_t y) {
    auto hold = LockExclusive();
    valueFlags |= Dragging;
    dragAnchorX = x;
    dragAnchorY = y;
}

void NControlValue::DragTo(int32_t x, int32_t y, int32_t factor, bool onMax) {
    Step(factor * (dragAnchorY - y), onMax);
    if (x == dragAnchorX && y == dragAnchorY) return;
    if (!SetCursorPosition(dragAnchorX, dragAnchorY)) {
        // The pointer stays where it is (tablet mode, or the system refused): measure from here on.
        auto hold = LockExclusive();
        dragAnchorX = x;
        dragAnchorY = y;
    }
}

int32_t NControlValue::OnValueKey(NSystemEvent* event, bool onMax, bool canRestore, double restorePosition) {
    const uint32_t key = event->key;
    const bool restoreKey = key == NKeyCode::Escape || key == NKeyCode::Backspace;
    if (event->type == NSystemEvent::KeyUp) {
        if (key == NKeyCode::Home || key == NKeyCode::End || key == NKeyCode::Left || key == NKeyCode::Right ||
            key == NKeyCode::Up || key == NKeyCode::Down)
            return 1;
        return restoreKey && canRestore ? 1 : -1;
    }
    if (event->type != NSystemEvent::KeyDown) return -1;
    switch (key) {
    case NKeyCode::Home: SetPosition(0.0, onMax); return 1;
    case NKeyCode::End: SetPosition(1.0, onMax); return 1;
    case NKeyCode::Left:
    case NKeyCode::Down: Step(-1, onMax); return 1;
    case NKeyCode::Up:
    case NKeyCode::Right: Step(1, onMax); return 1;
    default: break;
    }
    if (!restoreKey || !canRestore) return -1;
    auto hold = LockExclusive();
    NValue* target = onMax && maxValue.Get() != nullptr ? maxValue.Get() : value.Get();
    if (target != nullptr) {
        target->SetNormalized(restorePosition);
        Actualise();
        PostChanged();
    }
    return 1;
}

int32_t NControlValue::OnDialEvent(NSystemEvent* event, double& savedPosition, bool onValueText) {
    const int32_t x = event->x - windowX;
    const int32_t y = event->y - windowY;
    const bool shift = (event->modifiers & NSystemEvent::Shift) != 0;
    const uint8_t flags = GetValueFlags();
    const bool typing = (flags & TextEntryEnabled) != 0 && (shift || onValueText);
    switch (event->type) {
    case NSystemEvent::LeftDown:
    case NSystemEvent::LeftDoubleClick:
        if (typing) return 1;  // the release opens the text entry
        StartDrag(x, y);
        if (GetValue() != nullptr) savedPosition = NormalizedOf(GetValue());
        return 1;
    case NSystemEvent::RightDown: ResetToDefault(); return 1;
    case NSystemEvent::LeftUp:
        if ((flags & Dragging) == 0 && typing) PromptValue(false);
        SetValueFlags(Dragging, false);
        return 1;
    case NSystemEvent::MouseMove: {
        if ((flags & Dragging) == 0) return -1;
        const bool fine = (event->modifiers & NSystemEvent::Ctrl) != 0 || GetFlag(NControlFlag::MiddleButtonHeld);
        DragTo(x, y, fine ? 1 : 4, false);
        return 1;
    }
    case NSystemEvent::Wheel: Step(NSystemEvent::WheelDeltaToSteps(event->wheel), false); return 1;
    case NSystemEvent::KeyDown:
    case NSystemEvent::KeyUp: return OnValueKey(event, false, (flags & Dragging) != 0, savedPosition);
    default: return -1;
    }
}

bool NControlValue::ShiftHeldNow() {
    uint8_t state = 0;
    GetMouseAndModifierState(state);
    return (state & NSystemEvent::Shift) != 0;
}

const char* const NControlValue::SingleValueHelpItems[6] = {
    "<control>Click/drag using left mouse button</control> to change the value.",
    "<control>Right mouse button</control> selects default value.",
    ("<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
     "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the value more "
     "accurately."),
    ("<control>Home key</control> configures minimal possible value, conversely <control>end key</control> setups a "
     "maximal one."),
    "<control>Esc or Backspace keys</control> restore the original value when hit during dragging.",
    "<control>Shift + left mouse button</control> lets you edit the value as text."};

void NControlValue::FillValueHelp(NXMLItem& info, const char* name, const char* description, const char* const* items,
                                  int32_t count) {
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString(name), NString()));
    info.SetAttribute(NString("control"), TranslateText(NString(description), NString()));
    for (int32_t i = 0; i < count; ++i)
        info.AddSubItem(NString("controlitem"))->text = TranslateText(NString(items[i]), NString());
}
