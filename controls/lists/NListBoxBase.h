#pragma once
// NListBoxBase: the body of the list control that is the same for every item type (NListBoxT, the
// template over the item type, supplies the item list). A list shows its items in one or more columns,
// keeps a current item, optionally lets the user select several items (Ctrl and Shift), shows check boxes
// in the items that have one, lets the user reorder items by dragging, keeps a vertical scroll bar docked
// on its right edge and posts its changes through events.
//
// Two layouts: with an item height other than 0 the list is a grid of rows of column-count items of the
// (scaled) item height, filled left to right; with item height 0 every item is measured for the client
// width and items flow down columns, the last column ending with a partly visible item.
//
// Every operation takes the window lock itself: shared to read, exclusive to change (re-entrant). Owners
// that edit the item list directly hold it exclusively and then call Actualise. Events are posted to the
// GUI queue, so their handlers run after the operation, outside the lock.
//
// Other names for the same members, as the file list's users know them: SetAllSelected is also SelectAll,
// SetCheckOfSelected SetSelectedItemsCheck, EnsureVisible EnsureItemVisible, ItemIndexAt GetItemIndexAt,
// GetFirstSelectedIndex GetFirstSelected, UpdateScrollRange UpdateScrollBar, Actualise Update, OnItemCheck
// OnItemCheckChange and OnEnterKey OnEnter. One member each, under the first name.

#include <cstdint>

#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "graphics/NRect.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

class NScrollBar;
class NXMLItem;

class NListBoxBase : public NControl {
public:
    // Option bits (options).
    static constexpr uint8_t OwnsItems = 0x01;           // the destructor deletes the item list and its items
    static constexpr uint8_t MultiSelect = 0x02;         // "multiselect"
    static constexpr uint8_t SelectOnMove = 0x04;        // a move acts as a press, the wheel is ignored
    static constexpr uint8_t ItemChecks = 0x08;          // items with a check box show and toggle it
    static constexpr uint8_t ItemsMovable = 0x10;        // items are reordered by dragging
    static constexpr uint8_t ComputeColumnCount = 0x20;  // the column count follows from the column width
    static constexpr uint8_t SkipDisabled = 0x40;        // disabled items cannot become current
    static constexpr uint8_t UnscaledItemHeight = 0x80;  // the item height is used in pixels unchanged

    // Control type "listbox", the style's default item height and size, and the child "VScrollBar"
    // docked on the right.
    NListBoxBase(NControl* parent, const NString& id);
    // Destroys the events first (their handlers are disconnected).
    ~NListBoxBase() override;

    // ---- Items ----------------------------------------------------------------------------------------

    // Items in the list; 0 without an item list.
    virtual int32_t GetCount() const = 0;
    virtual bool HasItemList() const = 0;
    // Creates an empty item list when there is none.
    virtual void EnsureItemList() = 0;
    bool IsValidIndex(int32_t index) const;
    // -1 when no item is selected (or there is no item list).
    int32_t GetFirstSelectedIndex() const;
    // The first item whose text equals text without regard to case; -1 for an empty text or none.
    int32_t FindItemByText(const NString& text) const;

    // ---- Selection, checks, scrolling -----------------------------------------------------------------

    // A valid index other than the current one becomes current and the anchor; the view scrolls to it;
    // with notify OnSelectionChange is posted. Also known as NListBoxT::SelectIndex.
    void SetSelectedIndex(int32_t index, bool notify);
    // Multi-selection lists: sets or clears an item's selected bit; a change redraws it and, with notify,
    // posts OnSelectionChange.
    // Also known as SetItemMarked (a selected item is a marked row).
    void SetItemSelected(int32_t index, bool selected, bool notify);
    // Multi-selection lists: every item's selected bit; with notify posts OnSelectionChange.
    // Also known as SelectAll and MarkAllItems.
    void SetAllSelected(bool select, bool notify);
    // A changed check state (0 to 3) is stored and redrawn; with notify OnItemCheck is posted.
    void SetItemCheck(int32_t index, int32_t state, bool notify);
    // New state: on when the item is off, else off (a grayed item becomes off). A selected item of a
    // multi-selection list sets every selected enabled item; otherwise only an enabled item changes.
    void ToggleItemCheck(int32_t index, bool notify);
    // Multi-selection lists: SetItemCheck on every selected enabled item.
    // Also known as SetCheckOfMarkedItems.
    void SetCheckOfSelected(int32_t state, bool notify);
    // Scrolls so that index is the first visible item (the grid keeps whole rows; the end of the list
    // leaves at most one empty row); a change redraws, updates the scroll bar and posts OnScroll. Nothing
    // for an empty list.
    void SetFirstVisible(int32_t index);
    // Scrolls as little as needed for the item to be wholly visible; only a scroll redraws (SetFirstVisible).
    void EnsureVisible(int32_t index);
    void InvalidateItem(int32_t index);
    // The item height before scaling; 0 selects measured heights. A change actualises a shown list.
    void SetItemHeight(int32_t height);
    // Switches ComputeColumnCount (the column count then follows from the column width); a change
    // actualises a shown list. Whether the option changed.
    bool SetComputeColumnCount(bool compute);

    // ---- Geometry (control coordinates) -----------------------------------------------------------------

    // Empty for an item that is not at least partly visible.
    NRect GetItemRect(int32_t index) const;
    // The item's check box (whether or not it shows one); empty when the item is not visible.
    // Also known as GetItemCheckRect.
    NRect GetCheckBoxRect(int32_t index) const;
    // The item under a point, clamped to the items; -1 without items. Also known as HitTest (under its
    // own name, as NControl::HitTest already answers whether a point is on the control), and as GetIndexAtPoint.
    int32_t ItemIndexAt(int32_t x, int32_t y) const;
    // The item's height measured for the client width (less the check box when it shows one).
    int32_t GetItemHeight(int32_t index) const;
    // Recomputes the visible counts and the scroll bar.
    // Also known as UpdateScrollBar.
    void UpdateScrollRange();
    // The item height as drawn: scaled by the style unless UnscaledItemHeight; at least 1.
    int32_t GetScaledItemHeight() const;

    // ---- Overrides ------------------------------------------------------------------------------------

    // The control keys, then "multiselect", "selectonmove", "itemchecks", "itemmovable", "itemheight",
    // "columncount", "columnwidth", "computecolumncount", "minvisiblerows" and "selected".
    void LoadFromXML(NXMLItem* element) override;
    // Room for the check box and margins in each column, and the minimum visible rows. The scaled item height
    // is not returned here but by GetScaledItemHeight: the control's size query it overrides returns nothing,
    // and every control's override and the layout passes that call it keep that form.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    int32_t GetGrowDirections() override;
    void UpdateLayout() override;
    // Draws every visible item; the background is the control's.
    void Paint(NDrawer& drawer) override;
    int32_t OnEvent(NSystemEvent* event) override;
    // "link" over the check box of an enabled item, "no" over a disabled one's; else the control's.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;
    // The control state; "selected" = the current item's text; with item checks or multi-selection an
    // "item" element (with "id", "check", "selected") per checked or selected item that has a text.
    bool SaveState(NXMLItem* element) override;
    // Clears every check and selection, then restores what SaveState wrote (items found by text without
    // regard to case), posting the changes.
    void LoadState(NXMLItem* element) override;
    // HasBuiltInHelp stays the control's (false), as the list control's own description gives its slots, which
    // holds over the file list's account of the same template (true there): every list and menu shares the one
    // slot, and a captioned list without a help text of its own drops its help button.
    // The control's help, "controlname" ("Listbox" or "Multi-selection listbox") and one "controlitem" per
    // way of working the list (dragging only where items move, Ctrl and Shift clicks only with
    // multi-selection), each translated. Menus describe themselves the same way.
    void GetHelpInfo(NXMLItem& info) override;
    // The state of lists whose items have no text of their own: the control's alone.
    bool SaveBaseState(NXMLItem* element);
    // The control state back, and every item without check and selection (SaveBaseState keeps none).
    void LoadBaseState(NXMLItem* element);

    // Reconciles the current index, the columns and the scroll bar with the item list, and redraws.
    // Also known as the list's RefreshItems.
    virtual void Actualise();
    // Draws a content into the rectangle narrowed by 2 pixels on each side, with the drawer's state set
    // to state.
    virtual void DrawItemContent(NDrawer& drawer, const NSharedContent& content, NRect rect, uint8_t state,
                                 int32_t index);
    // The background, the check box and the content of one item.
    // Also known as DrawRow.
    virtual void DrawItem(NDrawer& drawer, const NRect& rect, int32_t index);
    // The one entry through which mouse and keys move the current item (and the selection) to a.
    // Also known as PickRow.
    virtual void OnItemEvent(NSystemEvent* event, int32_t a);

    // ---- Fields ---------------------------------------------------------------------------------------

    // Also known as the check margin (itemMargin), the fixed item height (itemHeight) and the rows (fullRows).
    int32_t itemMargin = 4;
    int32_t itemHeight = 0;
    int32_t columnCount = 1;
    int32_t columnWidth = 10;
    int32_t minimumVisibleRows = 2;
    int32_t current = 0;
    int32_t anchor = 0;
    int32_t firstVisible = 0;
    int32_t visibleCount = 1;
    int32_t fullyVisibleCount = 1;
    int32_t fullRows = 1;
    bool pressed = false;
    bool moved = false;
    // Also known as the control's byte of control-specific flags.
    uint8_t options = OwnsItems;
    NScrollBar* scrollBar = nullptr;  // a child

    NEvent<NOnNotifyParams> OnSelectionChange;  // also known as OnSelect
    NEvent<NOnNotifyParams> OnScroll;
    NEvent<NOnNotifyParams> OnItemMove;
    NEvent<NOnNotifyParams> OnItemMoveEnd;
    NEvent<NOnNotifyParams> OnEnterKey;

protected:
    // What the item type supplies.
    virtual uint8_t GetItemFlags(int32_t index) const = 0;
    virtual void SetItemFlags(int32_t index, uint8_t flags) = 0;
    virtual NSharedContent GetItemContent(int32_t index) const = 0;
    virtual NString GetItemText(int32_t index) const = 0;
    // The item's height for a width (the client width, less its check box), told whether it is the current
    // item; the base measures the item's content with the drawer, the same for every item.
    virtual int32_t MeasureItem(int32_t index, NDrawer& drawer, int32_t width, bool isCurrent) const;
    // Moves one item; those between shift by one place.
    virtual void MoveItem(int32_t from, int32_t to) = 0;
    virtual void PostItemCheck(int32_t index) = 0;

    bool Has(uint8_t option) const noexcept { return (options & option) != 0; }
    bool IsGrid() const noexcept { return itemHeight != 0; }
    void Post(NEvent<NOnNotifyParams>& event);

private:
    void OnScrollBarChange(NOnNotifyParams* params);
    // Presses, and moves of a select-on-move list.
    int32_t OnPress(NSystemEvent* event, int32_t px, int32_t py);
    int32_t OnKeyDown(NSystemEvent* event);
    // One drag step to the item t.
    void MoveItemsTo(int32_t t);
    // The measured-height layout from first: the counts, and whether it reached the end of the list.
    void FillColumns(int32_t first, int32_t& visible, int32_t& fully, bool& reachedEnd) const;
    bool ItemHasShownCheckBox(int32_t index) const;
    int32_t SafeColumnCount() const noexcept { return columnCount > 0 ? columnCount : 1; }
    int32_t SafeColumnWidth() const noexcept { return columnWidth > 0 ? columnWidth : 1; }
};
