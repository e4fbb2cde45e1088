#include "controls/edit/NComboEdit.h"

#include <utility>

#include "controls/buttons/NButton.h"
#include "controls/menus/NMenu.h"
#include "core/NException.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/xml/NXMLItem.h"

NComboEdit::MenuItem::MenuItem(const NString& choice)
    : NMenuItem(NContentData::CreateSharedFromString(choice, 24), 0), text(choice) {}

NComboEdit::MenuItem::MenuItem(NSharedContent itemContent, uint64_t itemValue)
    : NMenuItem(std::move(itemContent), itemValue) {}

NComboEdit::NComboEdit(NControl* parent, const NString& id, const NString& initialText, bool withKeyboardButton)
    : NEdit(parent, id, initialText, withKeyboardButton), menu_(std::make_unique<Menu>(nullptr, NString())) {
    menu_->EnsureItemList();
    CreateMenuButton();
}

void NComboEdit::CreateMenuButton() {
    menuButton = new NButton(this, NString("Menu"),
                             NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(NStdIcon::Down), 0));
    NEventBase::ConnectMember(&menuButton->clickEvent, this, &NComboEdit::OnMenuButton);
    menuButton->SetFlag(NControlFlag::UseParentHelp);
    NEventBase::ConnectMember(&menu_->closed, this, &NComboEdit::OnMenuItemChosen);
    // Inside the vertical bar's layout: the button sits next to the text.
    (new NLayoutRight(this))->AddControl(menuButton);  // owned by the combo edit from here on
}

NComboEdit::~NComboEdit() {
    menu_->closed.RemoveTarget(this);
    menu_.reset();
}

void NComboEdit::SetItems(const NStringList& texts) {
    menu_->DeleteAllItems();
    for (const NString& choice : texts) menu_->AddItem(std::make_unique<MenuItem>(choice));
}

NStringList NComboEdit::GetItems() const {
    NStringList texts;
    const int32_t n = menu_->GetCount();
    for (int32_t i = 0; i < n; ++i)
        if (const MenuItem* item = menu_->GetItemAt(i)) texts.Add(item->text);
    return texts;
}

void NComboEdit::ShowMenu() { menu_->Show(this); }

void NComboEdit::OnMenuButton(NOnClickParams*) { ShowMenu(); }

void NComboEdit::OnMenuItemChosen(NOnNotifyParams*) {
    if (menu_->resultValue < 0) return;
    if (const MenuItem* item = menu_->chosenItem) SetText(item->text);
}

void NComboEdit::LoadFromXML(NXMLItem* element) {
    NEdit::LoadFromXML(element);
    if (element == nullptr) return;
    NXMLItem* items = element->GetOrAddSubItem(NString("items"));
    NStringList texts;
    for (int32_t k = 0; k < items->SubItemCount(); ++k) {
        NXMLItem* sub = items->SubItem(k);
        if (sub->GetName().CompareNoCase(NString("item")) == 0) texts.Add(sub->GetRequiredAttribute(NString("text")));
    }
    SetItems(texts);
}

void NComboEdit::GetHelpInfo(NXMLItem& info) {
    NEdit::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Combo-edit"), NString()));
    info.SetAttribute(NString("control"),
                      TranslateText(NString("Combo-edit control is editable like normal editor, however you can use "
                                            "button located on the right side to show a menu containing predefined "
                                            "values "),
                                    NString()));
    info.AddSubItem(NString("controlitem"))->text = TranslateText(
        NString("<control>Up, Down or Space key</control> or a click on the button shows the menu."), NString());
}

int32_t NComboEdit::OnEvent(NSystemEvent* event) {
    const bool upOrDown = event->key == NKeyCode::Up || event->key == NKeyCode::Down;
    if (event->type == NSystemEvent::KeyDown && upOrDown) {
        ShowMenu();
        return 1;
    }
    if (event->type == NSystemEvent::KeyUp && upOrDown) return 1;
    return NEdit::OnEvent(event);
}
