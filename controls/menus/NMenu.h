#pragma once
// NMenuT<Item>: the pop-up menu, a list control in a top-level window of its own. It opens at the mouse
// pointer (or below a menu-bar entry), follows the mouse with its current row, opens an item's sub-menu to
// its right while that row is current, and ends when the user chooses an item (result 1), presses Escape or
// activates a window outside the menu chain (result 2). The caller reads the chosen item and its value from
// the root menu afterwards; a menu dropped down by a control (ShowAsDropDown) instead reports its end to that
// control as a menu-closed event (NSystemEvent::MenuClosed) and stays on screen until the control closes it.
//
// Rows form a grid of one fixed height; a menu that does not fit the work area's height grows columns, never
// more than fit its width. Sub-menus belong to their items; an open chain only links shown windows (each
// menu's openSubMenu and parentMenu), and closing a chain only hides them.
//
// GUI thread only. Every operation takes the window lock itself; events (OnSelectionChange, the items'
// OnItemChosen) are posted to the GUI queue and run after the current message.
//
// NMenu is the menu over NMenuItem that also reads its items from a definition; the combo edit's drop-down
// is the menu over its own rows (NComboEdit::Menu).

#include <cstdint>
#include <type_traits>

#include "controls/lists/NListBoxT.h"
#include "controls/menus/NMenuItem.h"

template <class Item>
class NMenuT : public NListBoxT<Item> {
public:
    using Base = NListBoxT<Item>;

    // A hidden pop-up window for owner (may be null): selects on mouse move, skips disabled rows under the
    // mouse, no scroll bar, no caption, not resizable, not centred, no state file, activated by the mouse
    // and ended when it loses activation; control type "menu".
    NMenuT(NControl* owner, const NString& id);
    // Leaves any chain it is part of; the items (and their owned sub-menus) go with the list.
    ~NMenuT() override;

    // ---- Showing and ending -----------------------------------------------------------------------------

    // Takes owner's style (KeepOwner: keeps the current one), fits its size, moves to the mouse pointer
    // inside the work area and runs the modal loop: 1 when an item was chosen, 2 otherwise (also for a
    // chosen item of value -1). Also known as NMenuT::PopupModal.
    int32_t ShowModal(NControl* owner) override;
    // The same preparation, shown without a loop; the closed event tells the end, resultValue the choice.
    // Also known as NMenuT::Popup. The menu's closed event is also known as its item event: its handlers
    // find resultValue -1 when the menu ended without a choice.
    void Show(NControl* owner) override;
    // Shown at screen point x, y (kept inside the work area) for owner, which hears the menu-closed event.
    void ShowAsDropDown(int32_t x, int32_t y, NControl* styleOwner, NControl* owner);
    // Appends a disabled horizontal-line row of value 0.
    // Also known as NMenuT::BuildSTMLMenu.
    static void AddSeparator(NMenuT* menu);

    // The item's sub-menu (only for an enabled item; otherwise none) becomes the open one.
    void OpenItemSubMenu(int32_t index);
    // Closes the open chain and shows subMenu (null: none) to the right of the row index.
    void OpenSubMenu(NMenuT* subMenu, int32_t index);
    // The open chain is closed; an owner control hears of result, otherwise the window closes with it.
    // Also known as NMenuT::CloseSubMenus (of the root menu, with a code).
    void EndMenu(int32_t result);
    // An enabled current item without sub-menu is chosen (the root keeps it and its value) and the root
    // ends with 1; an item with sub-menu opens it instead.
    // Also known as NMenuT::ChooseCurrentItem and NMenuT::ChooseHighlightedItem.
    void ActivateCurrentItem();
    // Nothing chosen: the root ends with 2.
    void Cancel();
    // Hides menu and every menu of its open chain.
    static void CloseChain(NMenuT* menu);
    // Another window (null: not one of ours) became active: a free-standing chain is cancelled unless that
    // window belongs to the chain.
    // Also known as NMenuT::OnDeactivated.
    void CloseUnlessInChain(NControl* other);
    // Follows the parent menus to the first.
    NMenuT* GetRootMenu();

    // ---- Overrides ----------------------------------------------------------------------------------------

    // The size from the items: rows of the tallest item, columns of the widest, grown into columns to fit
    // the work area.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    int32_t OnEvent(NSystemEvent* event) override;
    // "link" over a row, "no" in an empty menu.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;
    // Only the control state: menu rows keep no state.
    bool SaveState(NXMLItem* element) override;
    void LoadState(NXMLItem* element) override;
    // The sub-menu marker in a column at the right, then the content as the list draws it.
    void DrawItemContent(NDrawer& drawer, const NSharedContent& content, NRect rect, uint8_t state,
                         int32_t index) override;
    // The list's handling, and a release over the current row chooses it.
    void OnItemEvent(NSystemEvent* event, int32_t a) override;

    // ---- Fields ---------------------------------------------------------------------------------------

    Item* chosenItem = nullptr;  // the root's choice; null while open and after a cancel
    int64_t resultValue = -1;    // the chosen item's value; -1 while open and after a cancel
    bool hasSubMenus = false;    // reserves the marker column
    NMenuT* openSubMenu = nullptr;
    NMenuT* parentMenu = nullptr;
    NControl* ownerControl = nullptr;  // receives the menu-closed event; not owned
    int32_t markerSpacing = 12;
    // Single-line mode (off unless set): with an item height above 0 each row is measured unwrapped at
    // that height.
    bool singleLine = false;

private:
    void OnCurrentItemChanged(NOnNotifyParams* params);
    // Takes styleOwner's style, fits the size and resets the chain and the result.
    void PrepareToOpen(NControl* styleOwner);
    // The window's size from the content size and the style's frame.
    void FitSize();
    // Shows the window without a loop and without blocking anything.
    void ShowPopup();
    int32_t MarkerWidth() const;
    // The row's sub-menu when it is a menu of this kind; a row whose sub-menu is another kind of menu
    // (a combo choice's inherited field) opens none: the chain's links hold menus of one kind, and linking
    // the other kind would run this kind's code on it (memory misuse). Combo edits make plain rows only.
    static NMenuT* SubMenuOf(const Item* item) {
        if constexpr (std::is_convertible_v<decltype(item->GetSubMenu()), NMenuT*>)
            return item->GetSubMenu();
        else
            return nullptr;
    }
};

// Also known as NMenuT<NList<NMenuItem>>.
class NMenu : public NMenuT<NMenuItem> {
public:
    NMenu(NControl* owner, const NString& id) : NMenuT<NMenuItem>(owner, id) {}

    // The list's keys, then one item per "item" sub-element (any case): "text", "icon" (a standard icon's
    // name; none when missing) and "id" (the value, a signed decimal number). An "item" holding "item"
    // elements gets an owned sub-menu read from it, to any depth.
    void LoadFromXML(NXMLItem* element) override;
};

extern template class NMenuT<NMenuItem>;
