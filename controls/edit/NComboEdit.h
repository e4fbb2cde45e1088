#pragma once
// NComboEdit: an edit field with a "Menu" button at its right that drops down a pop-up menu of predefined
// texts; choosing one replaces the field's text (through SetText, so also in a read-only field). Up and Down
// open the menu too, even in a multi-line field. The choices are fixed by the owner or the definition
// ("items" with one "item" per choice carrying "text"); they do not follow what is typed.
//
// GUI thread only; every operation takes the window lock as the edit does.

#include <cstdint>
#include <memory>

#include "controls/edit/NEdit.h"
#include "controls/menus/NMenu.h"
#include "controls/menus/NMenuItem.h"
#include "core/text/NStringList.h"

class NButton;

class NComboEdit : public NEdit {
public:
    // A menu row that keeps its choice's text.
    class MenuItem : public NMenuItem {
    public:
        // Value 0 and a content holding the text.
        explicit MenuItem(const NString& choice);
        // A row of the given look and value with no text of its own (the menu's separators).
        MenuItem(NSharedContent itemContent, uint64_t itemValue);
        NString GetText() const { return text; }
        NString text;
    };
    // The drop-down: the pop-up menu over the combo's own rows, so they are found and reported as choices.
    // Also known as NMenuT<NList<NComboEdit::MenuItem,2>>.
    using Menu = NMenuT<MenuItem>;

    // The edit, its hidden drop-down menu and the "Menu" button (standard icon "down") next to the text;
    // withKeyboardButton puts the edit's keyboard button between the vertical bar and the menu button.
    NComboEdit(NControl* parent, const NString& id, const NString& text = NString(), bool withKeyboardButton = false);
    // The menu goes first, with its items.
    ~NComboEdit() override;

    // Deletes every row, then appends one per text, in order.
    void SetItems(const NStringList& texts);
    // The choices in order.
    NStringList GetItems() const;
    // Drops the menu down at the mouse pointer, nothing chosen: a free pop-up, which hides itself when it
    // ends and tells the choice by its closed event. Only a menu a bar drops down (with an owner control)
    // reports its end as a menu-closed input event instead.
    void ShowMenu();
    // The menu's end: a chosen row's text becomes the field's text.
    void OnMenuItemChosen(NOnNotifyParams* params);

    // The edit's keys, then the "item" elements of the first "items" element (one is added when missing);
    // an "item" without "text" throws and leaves the choices as they were.
    void LoadFromXML(NXMLItem* element) override;
    void GetHelpInfo(NXMLItem& info) override;
    // Up and Down open the menu (their release is swallowed); the rest is the edit's.
    int32_t OnEvent(NSystemEvent* event) override;

    Menu* GetMenu() const noexcept { return menu_.get(); }

    NButton* menuButton = nullptr;  // a child

private:
    // The "Menu" button with the "down" icon, wired to the menu, in a new right-side layout of the edit.
    void CreateMenuButton();
    void OnMenuButton(NOnClickParams* params);

    std::unique_ptr<Menu> menu_;
};

extern template class NMenuT<NComboEdit::MenuItem>;
