#pragma once
// NTreeControlT<Item>: the tree control over one item type. It shows a hierarchy of items as rows, one row
// per item in display order (the pre-order walk over the items whose ancestors are open), indented by level,
// with connector lines, expand boxes, optional check boxes, one selected item and a vertical scroll bar.
//
// The tree keeps no list of rows: every row or index lookup walks display order (from the top item for
// rows, from the first visible item for indexes); only the top item and the counts are stored. When the
// root is hidden its children are the top-level rows whatever its open flag, and the root is never a row.
//
// Item types provide parent, nextSibling, previousSibling, level, children (an NList of owned pointers),
// flags (NTreeItemFlags bits), HasChildren(), GetContent() (a new reference to a shared content) and
// GetText() (the item's id among its siblings in saved state).
//
// Item types that read their children on demand (the directory tree's) add ListChildrenIfNeeded(),
// IsLoaded(), IsLeaf() and SetOpen(bool): the tree then lists an item's children wherever it reads them,
// decides expand boxes by IsLeaf (which never lists) and opens and closes through SetOpen, which discards the
// children of a closed item.
//
// Every operation takes the window lock itself: shared to read, exclusive to change (re-entrant). Events are
// posted to the GUI queue, so their handlers run after the operation, outside the lock.

#include <algorithm>
#include <climits>
#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/scrolling/NScrollBar.h"
#include "controls/trees/NTreeControlBase.h"
#include "controls/trees/NTreeControlItem.h"
#include "core/files/NPath.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/control/NKeyCodes.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"

template <class Item>
concept NTreeItemListsLazily = requires(Item& item) {
    item.ListChildrenIfNeeded();
    { item.IsLoaded() } -> std::convertible_to<bool>;
    { item.IsLeaf() } -> std::convertible_to<bool>;
    item.SetOpen(true);
};

template <class Item>
class NTreeControlT : public NTreeControlBase {
public:
    NTreeControlT(NControl* parent, const NString& id) : NTreeControlBase(parent, id) {}
    // Deletes an owned root with its descendants; the events go before the control base.
    ~NTreeControlT() override {
        if (Has(OwnsRoot) && root != nullptr) delete root;
        root = selectedItem = topItem = nullptr;
    }

    // ---- Items and display order ----------------------------------------------------------------------

    // Replaces the root (an owned old root is deleted with its descendants). The selected and the top item
    // are cleared, so neither is left on a deleted item; a shown window recounts and redraws. Given a new empty
    // item, also known as NStringListBoxWithTree::CreateRootItem. Also known as NTreeControlT::SetRootItem.
    void SetRoot(Item* item) {
        if (item == root) return;
        if (Has(OwnsRoot) && root != nullptr) delete root;
        root = item;
        selectedItem = topItem = nullptr;
        if (topWindow->GetFlag(NControlFlag::WindowShown)) {
            Actualise();
            Invalidate();
        }
    }
    // Item types with a path (the plain tree's): the item's path, the empty text for null.
    NString GetItemPath(const Item* item) const requires requires(const Item& i) { i.GetPath(); }
    {
        auto hold = LockShared();
        return item == nullptr ? NString() : item->GetPath();
    }
    // The walks below hold the read lock over the whole walk rather than taking it anew for each step: a
    // change between two steps could delete the item the walk stands on, and the next step would follow
    // freed memory.
    // The root when shown, else its first child; null without either.
    Item* GetFirstVisibleItem() const {
        auto hold = LockShared();
        if (root == nullptr) return nullptr;
        if (Has(ShowRoot)) return root;
        ListChildren(root);
        return root->children.IsEmpty() ? nullptr : root->children[0];
    }
    // The item in the first row; when none is stored, the first visible item, which is then stored.
    Item* GetTopItem() {
        auto hold = LockShared();
        if (topItem == nullptr) topItem = GetFirstVisibleItem();
        return topItem;
    }
    Item* GetNextVisibleItem(const Item* item) const {
        auto hold = LockShared();
        if (item == nullptr) return nullptr;
        if (ShowsChildren(item)) return item->children[0];
        for (const Item* a = item; a != nullptr; a = a->parent) {
            if (a == root) return nullptr;
            if (a->nextSibling != nullptr) return a->nextSibling;
        }
        return nullptr;
    }
    // The previous sibling's last visible descendant, else the parent (a hidden root included).
    Item* GetPreviousVisibleItem(const Item* item) const {
        auto hold = LockShared();
        if (item == nullptr || item == root) return nullptr;
        Item* previous = item->previousSibling;
        if (previous == nullptr) return item->parent;
        while (!IsEmptyItem(previous) && ShowsChildren(previous))
            previous = previous->children[previous->children.Count() - 1];
        return previous;
    }
    Item* GetLastVisibleItem() const {
        auto hold = LockShared();
        Item* last = GetFirstVisibleItem();
        if (last == nullptr) return nullptr;
        last = root;
        while (ShowsChildren(last)) last = last->children[last->children.Count() - 1];
        return last;
    }
    // The item index steps after the first visible item; null past the end or without a root.
    // Also known as NTreeControlT::GetVisibleItemAt.
    Item* GetItemAtIndex(int32_t index) const {
        auto hold = LockShared();
        if (index < 0) return nullptr;
        Item* item = GetFirstVisibleItem();
        for (int32_t i = 0; item != nullptr && i < index; ++i) item = GetNextVisibleItem(item);
        return item;
    }
    // The display index; -1 when the item is not in display order. Also known as GetItemIndex.
    int32_t GetVisibleIndex(const Item* item) const {
        auto hold = LockShared();
        if (item == nullptr) return -1;
        int32_t i = 0;
        for (Item* walk = GetFirstVisibleItem(); walk != nullptr; walk = GetNextVisibleItem(walk), ++i)
            if (walk == item) return i;
        return -1;
    }
    // The row among the top item and the visible-rows items after it (so a partly shown last row counts);
    // -1 otherwise.
    int32_t GetVisibleRow(const Item* item) {
        auto hold = LockShared();
        if (item == nullptr) return -1;
        Item* walk = GetTopItem();
        for (int32_t r = 0; walk != nullptr && r <= visibleRows; ++r, walk = GetNextVisibleItem(walk))
            if (walk == item) return r;
        return -1;
    }
    // The top item advanced by the rows between the client top and y; null past the last item.
    Item* GetItemAtY(int32_t y) {
        auto hold = LockShared();
        const int32_t n = (y - clientRect.top) / GetRowHeight();
        if (n < 0) return nullptr;
        Item* item = GetTopItem();
        for (int32_t i = 0; item != nullptr && i < n; ++i) item = GetNextVisibleItem(item);
        return item;
    }
    // The item's row and its row rectangle; -1 and rect untouched when the item is not visible.
    int32_t GetItemRect(const Item* item, NRect& rect) {
        auto hold = LockShared();
        const int32_t row = GetVisibleRow(item);
        if (row >= 0) rect = RowRect(row);
        return row;
    }
    void InvalidateItem(const Item* item) {
        auto hold = LockExclusive();
        NRect rect;
        if (GetItemRect(item, rect) >= 0) InvalidateRect(rect);
    }

    // A new row height (unscaled, as itemHeight): in a shown window the selection and the top item are dropped,
    // since every row moves, and the tree is laid out (which selects the first visible item again) and redrawn;
    // OnSelectionChange is posted when the selection changed that way. Nothing for the current height.
    // A full relayout, not only a repaint: a repaint alone would keep the visible-row count and the scroll
    // bar's range and page of the old height, and leave no item selected, until something else laid it out.
    // Exclusive lock.
    void SetRowHeight(int32_t height) {
        bool changed = false;
        {
            auto hold = LockExclusive();
            if (height == itemHeight) return;
            itemHeight = height;
            if (!topWindow->GetFlag(NControlFlag::WindowShown)) return;
            Item* before = selectedItem;
            selectedItem = nullptr;
            topItem = nullptr;
            UpdateLayout();
            Invalidate();
            changed = selectedItem != before;
        }
        if (changed) Post(OnSelectionChange);
    }

    // ---- Selection, view, opening and checks ------------------------------------------------------------

    // The item's text joined below the texts of its ancestors up to, not including, the root of its tree
    // (CombinePaths); the root itself and a null item give the empty text.
    // Also known as NTreeControlItem::GetRelativePath.
    static NString GetRelativePath(const Item* item) {
        NString path;
        for (const Item* a = item; a != nullptr && a->parent != nullptr; a = a->parent)
            path = path.IsEmpty() ? a->GetText() : CombinePaths(a->GetText(), path);
        return path;
    }
    // The relative path of the current (selected) item, or the empty text when there is none.
    NString GetCurrentRelativePath() const {
        auto hold = LockShared();
        return GetRelativePath(selectedItem);
    }

    // A different item (or null) becomes the selected one; both rows are redrawn; with notify
    // OnSelectionChange is posted.
    void SetSelectedItem(Item* item, bool notify) {
        {
            auto hold = LockExclusive();
            if (item == selectedItem) return;
            if (selectedItem != nullptr) InvalidateItem(selectedItem);
            if (item != nullptr) InvalidateItem(item);
            selectedItem = item;
        }
        if (notify) Post(OnSelectionChange);
    }
    // Makes the item the top item, opening its ancestors so that it is in display order; recounts,
    // redraws and posts OnTopItemChange. Nothing for null, the current top item or a hidden root. The item
    // is compared with the top row, not with the selection: a selected item below the view would never be
    // scrolled to.
    // Also known as NTreeControlT::ScrollToItem.
    void SetTopItem(Item* item) {
        {
            auto hold = LockExclusive();
            if (clientRect.bottom < clientRect.top || item == nullptr || item == GetTopItem()) return;
            if (item == root && !Has(ShowRoot)) return;
            topItem = item;
            for (Item* a = item->parent; a != nullptr; a = a->parent) a->flags |= NTreeItemFlags::Open;
            Invalidate();
            Actualise();
        }
        Post(OnTopItemChange);
    }
    // Scrolls so that the item is in view: an item above the view (or not in display order, whose
    // ancestors are then opened) comes to the first row, one below it to the last whole row.
    void EnsureItemVisible(Item* item) {
        auto hold = LockExclusive();
        if (item == nullptr) return;
        const int32_t n = GetVisibleIndex(item) - topIndex;
        if (n < 0) {
            SetTopItem(item);
        } else if (n >= visibleRows) {
            Item* top = GetTopItem();
            for (int32_t i = 0; i < n - visibleRows + 1; ++i) {
                Item* next = GetNextVisibleItem(top);
                if (next == nullptr) break;
                top = next;
            }
            SetTopItem(top);
        }
    }
    // Opens a closed item (scrolling its new rows into view as far as the item stays visible) or closes an
    // open one (a selected descendant gives the selection to the item, silently); posts OnItemOpenClose and
    // answers whether it was posted. Items without children are left alone: false.
    bool ToggleItem(Item* item) {
        {
            auto hold = LockExclusive();
            if (item == nullptr || IsEmptyItem(item)) return false;
            if (item->flags & NTreeItemFlags::Open) {
                if (IsDescendant(selectedItem, item)) selectedItem = item;
                SetItemOpen(item, false);
            } else {
                SetItemOpen(item, true);
                ListChildren(item);
                if (!item->children.IsEmpty()) EnsureItemVisible(item->children[item->children.Count() - 1]);
                EnsureItemVisible(item);
            }
            Actualise();
        }
        return PostItem(OnItemOpenClose, item);
    }
    // Opens or closes the item; items that list on demand discard their children on closing, and then
    // neither the selection nor the first row may stay on a discarded item: both move to the item, silently.
    void SetItemOpen(Item* item, bool open) {
        auto hold = LockExclusive();
        if constexpr (NTreeItemListsLazily<Item>) {
            if (!open) {
                if (IsDescendant(selectedItem, item)) selectedItem = item;
                if (IsDescendant(topItem, item)) topItem = item;
            }
            item->SetOpen(open);
        } else if (open) {
            item->flags |= NTreeItemFlags::Open;
        } else {
            item->flags &= ~NTreeItemFlags::Open;
        }
    }
    // An enabled item's check goes on when it was off, else off (grayed becomes off); its row is redrawn and
    // OnItemCheck posted. A disabled item is left alone.
    void ToggleCheck(Item* item) {
        {
            auto hold = LockExclusive();
            if (item == nullptr || !(item->flags & NTreeItemFlags::Enabled)) return;
            const uint8_t state = (item->flags & NTreeItemFlags::CheckMask) == 0 ? 1 : 0;
            item->flags = static_cast<uint8_t>((item->flags & ~NTreeItemFlags::CheckMask) | state);
            InvalidateItem(item);
        }
        PostItem(OnItemCheck, item);
    }
    // Recounts the rows for the client area, fills the view from the top after the end moved up, defaults
    // the selection to the first visible item and sets the scroll bar's range. A client area less than a
    // row high leaves the counts and the bar as they were. Until the first layout is done (firstLayout) the
    // selection is brought into view as well.
    void UpdateRows() {
        auto hold = LockExclusive();
        UpdateRows(!GetFlag(NControlFlag::LayoutDirty));
    }
    void UpdateRows(bool firstLayout) {
        auto hold = LockExclusive();
        if (clientRect.bottom < clientRect.top) return;
        bool defaulted = false;
        if (selectedItem == nullptr) {
            selectedItem = GetFirstVisibleItem();
            defaulted = selectedItem != nullptr;
        }
        const int32_t h = GetRowHeight();
        do {
            visibleRows = (clientRect.bottom - clientRect.top + 1) / h;
            if (visibleRows == 0) return;
            CountRows();
        } while (ScrollUpToFill());
        // Scrolling to the selection recounts through SetTopItem; that nested count finds the selection in
        // view already (the top item is stored before it), so it need not scroll again.
        if ((defaulted || firstLayout) && !updatingRows_) {
            updatingRows_ = true;
            EnsureItemVisible(selectedItem);
            updatingRows_ = false;
        }
        scrollBar->SetRange(0, totalRows - 1, topIndex, visibleRows, false);
    }

    // ---- Keyboard paging ------------------------------------------------------------------------------

    // Moves the selection a page of visible rows up or down (as far as there are items), scrolls to it and
    // posts OnSelectionChange, also when it did not move. Nothing without a selection.
    void PageUp() { Page(false); }
    void PageDown() { Page(true); }

    // ---- Hit tests (control coordinates) ----------------------------------------------------------------

    // The item at y when it has children and x lies in its expand-box column (both ends inclusive).
    // Also known as NTreeControlT::GetItemAtExpander.
    Item* GetExpandBoxAt(int32_t x, int32_t y) {
        auto hold = LockShared();
        if (root == nullptr) return nullptr;
        Item* item = GetItemAtY(y);
        if (item == nullptr || IsEmptyItem(item)) return nullptr;
        const int32_t start = BoxColumnStart(item);
        return x >= start && x <= start + indent ? item : nullptr;
    }
    // The item at y when item checks are on, it has a check box and x lies from its level start to the level
    // start plus the check box size (inclusive).
    Item* GetCheckBoxAt(int32_t x, int32_t y) {
        auto hold = LockShared();
        if (root == nullptr || !Has(ItemChecks)) return nullptr;
        Item* item = GetItemAtY(y);
        if (item == nullptr || !(item->flags & NTreeItemFlags::HasCheckBox)) return nullptr;
        const int32_t start = LevelStart(item);
        return x >= start && x <= start + checkBoxSize ? item : nullptr;
    }
    // Toggles the item whose expand box is under the point; whether there was one.
    // Also known as NTreeControl::ToggleItemAtExpander.
    bool ClickExpandBox(int32_t x, int32_t y) {
        // Shared for the look-up; the toggle takes the lock exclusively itself, so no reader sees the open
        // flag and the rows half changed.
        auto hold = LockShared();
        Item* item = GetExpandBoxAt(x, y);
        if (item == nullptr) return false;
        ToggleItem(item);
        return true;
    }
    // The check box of an item whose row starts rowOffset below the client top.
    NRect GetCheckBoxRect(const Item* item, int32_t rowOffset) const {
        const int32_t left = LevelStart(item);
        const int32_t top = clientRect.top + rowOffset + GetRowHeight() / 2 - checkBoxSize / 2;
        return NRect{left, top, left + checkBoxSize - 1, top + checkBoxSize - 1};
    }

    // ---- Overrides ------------------------------------------------------------------------------------

    void UpdateLayout() override {
        auto hold = LockExclusive();
        // The base layout marks the control laid out; its first layout is still the one that began unmarked,
        // or a saved or given selection outside the first rows would never be brought into view.
        const bool firstLayout = !GetFlag(NControlFlag::LayoutDirty);
        NControl::UpdateLayout();
        UpdateRows(firstLayout);
    }
    // Recounts the rows and redraws the whole control.
    // Also known as NTreeControl::RefreshItems.
    virtual void Actualise() {
        auto hold = LockExclusive();
        UpdateRows();
        Invalidate();
    }
    // Draws the rows that meet the drawer's clip rectangle, each clipped to its own visible part.
    void Paint(NDrawer& drawer) override {
        auto hold = LockShared();
        if (root == nullptr) return;
        NSavedClipRect saved(drawer);
        const NRect area = Intersect(clientRect, saved.rect);
        const int32_t h = GetRowHeight();
        const int32_t firstRow = (area.top - clientRect.top) / h;
        const int32_t lastRow = (area.bottom - clientRect.top) / h;
        if (lastRow < 0) return;
        Item* item = GetTopItem();
        // Counting from the top item, the count is the row (GetVisibleRow) up to one past the whole rows.
        for (int32_t row = 0; item != nullptr && row <= lastRow && row <= visibleRows;
             ++row, item = GetNextVisibleItem(item)) {
            if (row < firstRow) continue;
            const NRect r = RowRect(row);
            const NRect clip = Intersect(r, area);
            if (clip.IsEmpty()) continue;
            drawer.SetClipRect(clip);
            DrawItem(drawer, NRect{r.left + 2, r.top, r.right - 2, r.bottom}, clientRect, item);
        }
        RestoreSavedClipRect(saved);
    }
    // One row: background, connector lines, expand box, content and check box, through the style.
    virtual void DrawItem(NDrawer& drawer, const NRect& rect, const NRect& client, Item* item) {
        NStyle* style = GetStyle();
        if (style == nullptr) return;
        uint8_t state = GetVisualState();
        const bool enabled = (item->flags & NTreeItemFlags::Enabled) != 0;
        if (!enabled) state &= ~NVisualState::Enabled;
        const uint8_t savedFlags = drawer.GetFlags();
        drawer.SetFlags(state);
        const bool selected = item == selectedItem;
        uint8_t flags = item->flags;
        if (selected && enabled) flags |= NTreeItemFlags::Selected;
        style->DrawItemBackground(this, drawer, rect, flags, selected);

        const int32_t start = BoxColumnStart(item);
        const int32_t connectorX = start + connectorOffset;
        const int32_t middle = (rect.top + rect.bottom) / 2;
        const int32_t levelStart = client.left + margin + (Column(item) + 1) * indent;
        const bool checkBox = Has(ItemChecks) && (item->flags & NTreeItemFlags::HasCheckBox) != 0;
        const NRect box = GetCheckBoxRect(item, rect.top - client.top);
        NRect contentRect = rect;
        contentRect.left = checkBox ? box.right + checkBoxGap : levelStart;

        style->DrawTreeLine(this, drawer, connectorX, rect.top, connectorX,
                            item->nextSibling != nullptr ? rect.bottom : middle);
        style->DrawTreeLine(this, drawer, connectorX, middle, levelStart - connectorGap, middle);
        if (!IsEmptyItem(item)) {
            const int32_t left = connectorX - expandBoxSize / 2;
            const int32_t top = middle - expandBoxSize / 2;
            style->DrawTreeExpander(this, drawer, NRect{left, top, left + expandBoxSize, top + expandBoxSize},
                                    connectorX, middle, (item->flags & NTreeItemFlags::Open) != 0);
        }
        int32_t x = connectorX;
        for (const Item* a = item->parent; a != nullptr; a = a->parent) {
            if (a == root && !Has(ShowRoot)) break;
            x -= indent;
            if (a->nextSibling != nullptr) style->DrawTreeLine(this, drawer, x, rect.top, x, rect.bottom);
        }
        const NSharedContent content = GetItemContent(item);
        if (content) {
            drawer.SetFlags(state);
            content->Draw(drawer, contentRect);
        }
        if (checkBox)
            style->DrawItemCheckBox(this, drawer, static_cast<NCheckBoxState>(item->flags & NTreeItemFlags::CheckMask),
                                    box);
        drawer.SetFlags(savedFlags);
    }
    int32_t OnEvent(NSystemEvent* event) override {
        if (root == nullptr) return NControl::OnEvent(event);
        switch (event->type) {
        case NSystemEvent::LeftDown:
        case NSystemEvent::LeftDoubleClick: return OnPress(event);
        case NSystemEvent::Wheel: return OnWheel(event);
        case NSystemEvent::KeyDown: return OnKeyDown(event);
        case NSystemEvent::KeyUp:
            switch (event->key) {
            case NKeyCode::Enter:
            case NKeyCode::Space:
            case NKeyCode::PageUp:
            case NKeyCode::PageDown:
            case NKeyCode::End:
            case NKeyCode::Home:
            case NKeyCode::Up:
            case NKeyCode::Down: return 1;
            default: return NControl::OnEvent(event);
            }
        default: return NControl::OnEvent(event);
        }
    }
    // "link" over a check box or an expand box, else the control's.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override {
        {
            auto hold = LockShared();
            if (GetCheckBoxAt(x, y) != nullptr || GetExpandBoxAt(x, y) != nullptr)
                return static_cast<int32_t>(NStdCursor::Link);
        }
        return NControl::GetCursorAt(x, y, custom);
    }

    // ---- Saved state ----------------------------------------------------------------------------------

    // Empties the element, then the control's state, the paths "selected" and "firstvisible" and the
    // items' open and check states nested under the element; true when the control's state or a path held
    // something.
    bool SaveState(NXMLItem* element) override {
        auto hold = LockShared();
        // No element to write into: emptying it would dereference null.
        if (element == nullptr) return false;
        while (element->AttributeCount() > 0) element->RemoveAttribute(NString(element->AttributeAt(0).name));
        element->text = NString();
        element->DeleteSubItems();
        bool result = NControl::SaveState(element);
        result |= SaveItemPath(selectedItem, element, "selected");
        result |= SaveItemPath(GetTopItem(), element, "firstvisible");
        if (root != nullptr) {
            // A hidden root always shows its children: it is saved open.
            if (!Has(ShowRoot)) root->flags |= NTreeItemFlags::Open;
            SaveItemState(root, element);
        }
        return result;
    }
    // The control's state; then every item is closed and unchecked before the saved open and check states
    // apply; the saved selection is selected (posting OnSelectionChange) and the saved top item stored. Ids
    // that match no child are skipped; a path that stops matching leaves its deepest match.
    void LoadState(NXMLItem* element) override {
        NControl::LoadState(element);
        Item* selected = nullptr;
        {
            auto hold = LockExclusive();
            if (root == nullptr || element == nullptr) return;
            selectedItem = topItem = nullptr;
            ResetItemStates(root);
            LoadItemState(root, element);
            selected = FindItemByPath(element, "selected");
        }
        SetSelectedItem(selected, true);
        auto hold = LockExclusive();
        Item* top = FindItemByPath(element, "firstvisible");
        if (top != root || Has(ShowRoot)) topItem = top;
    }
    // One item's check and open state and, for an open item or with item checks, its children's that have
    // something to save; whether anything was written.
    virtual bool SaveItemState(Item* item, NXMLItem* element) {
        bool written = SaveItemCheck(item, element);
        if (item->flags & NTreeItemFlags::Open) {
            element->SetAttribute(NString("open"), NString("1"));
            written = true;
        } else if (!Has(ItemChecks)) {
            return written;
        }
        ListChildren(item);
        for (Item* child : item->children) {
            const NString id = child->GetText();
            if (id.IsEmpty()) continue;
            NXMLItem* sub = element->AddSubItem(NString("item"));
            // Children never listed are not listed for saving: only their check is saved.
            if (!(IsListed(child) ? SaveItemState(child, sub) : SaveItemCheck(child, sub))) {
                element->RemoveSubItem(element->SubItemCount() - 1, false);
                continue;
            }
            sub->SetAttribute(NString("id"), id);
            written = true;
        }
        return written;
    }
    // Applies one item's saved check and open state, then its children's, found by id.
    virtual void LoadItemState(Item* item, NXMLItem* element) {
        int32_t value = 0;
        if (Has(ItemChecks)) {
            NLayoutReadInteger(element, "check", value);
            item->flags =
                static_cast<uint8_t>((item->flags & ~NTreeItemFlags::CheckMask) | (value & NTreeItemFlags::CheckMask));
        }
        value = 0;
        NLayoutReadInteger(element, "open", value);
        SetItemOpen(item, (value & 0xFF) != 0);
        for (int32_t k = 0; k < element->SubItemCount(); ++k) {
            NXMLItem* sub = element->SubItem(k);
            if (sub->GetName().CompareNoCase(NString("item")) != 0) continue;
            const NString id = sub->GetAttributeOrDefault(NString("id"), NString());
            if (id.IsEmpty()) continue;
            if (Item* child = FindChildByName(item, id)) LoadItemState(child, sub);
        }
    }
    // Appends a sub-element name holding one "item" element per non-empty id from the top-most ancestor
    // below the root down to the item; whether it holds any. A null item writes nothing.
    bool SaveItemPath(const Item* item, NXMLItem* element, const char* name) {
        if (item == nullptr) return false;
        std::vector<NString> ids;
        for (const Item* a = item; a != nullptr && a != root; a = a->parent) {
            NString id = a->GetText();
            if (!id.IsEmpty()) ids.push_back(std::move(id));
        }
        NXMLItem* path = element->AddSubItem(NString(name));
        for (auto id = ids.rbegin(); id != ids.rend(); ++id)
            path->AddSubItem(NString("item"))->SetAttribute(NString("id"), *id);
        return !ids.empty();
    }
    // Follows the path element name (added empty when missing) from the root; null without a root.
    Item* FindItemByPath(NXMLItem* element, const char* name) {
        if (root == nullptr) return nullptr;
        Item* item = root;
        NXMLItem* path = element->GetOrAddSubItem(NString(name));
        for (int32_t k = 0; k < path->SubItemCount(); ++k) {
            NXMLItem* sub = path->SubItem(k);
            if (sub->GetName().CompareNoCase(NString("item")) != 0) continue;
            const NString id = sub->GetAttributeOrDefault(NString("id"), NString());
            if (id.IsEmpty()) break;
            Item* child = FindChildByName(item, id);
            if (child == nullptr) break;
            item = child;
        }
        return item;
    }
    // Closes the item and its descendants and turns their checks off; other bits stay. Items that list on
    // demand lose their children on closing and list them afresh; children never listed are left alone.
    void ResetItemStates(Item* item) {
        item->flags &= ~NTreeItemFlags::CheckMask;
        SetItemOpen(item, false);
        ListChildren(item);
        for (Item* child : item->children)
            if (IsListed(child)) ResetItemStates(child);
    }
    // "check" = "1" when item checks are on and the item's check is not off; whether it was written.
    bool SaveItemCheck(const Item* item, NXMLItem* element) {
        if (!Has(ItemChecks) || (item->flags & NTreeItemFlags::CheckMask) == 0) return false;
        element->SetAttribute(NString("check"), NString("1"));
        return true;
    }
    // The first child whose id equals the text without regard to case; none for an empty text.
    Item* FindChildByName(const Item* item, const NString& id) const {
        if (id.IsEmpty()) return nullptr;
        ListChildren(item);
        for (Item* child : item->children)
            if (child->GetText().CompareNoCase(id) == 0) return child;
        return nullptr;
    }

    // ---- Fields ---------------------------------------------------------------------------------------

    Item* root = nullptr;          // owned while OwnsRoot
    Item* selectedItem = nullptr;  // may be null
    Item* topItem = nullptr;       // null until first asked for

    NEvent<NOnNotifyParams> OnSelectionChange;
    NEvent<NOnItemParams<Item*>> OnItemCheck;
    NEvent<NOnItemParams<Item*>> OnItemOpenClose;
    NEvent<NOnNotifyParams> OnTopItemChange;

protected:
    // Unlinks an item that is not the root from its parent and siblings, keeping the other children in
    // their order; the item keeps its own children and is not deleted. A selection on it or below moves
    // to the row above it (posting OnSelectionChange with notify); a top item on it or below is cleared.
    // False, and nothing changes, for an item without a parent. The caller holds the exclusive lock and
    // actualises the tree afterwards.
    bool UnlinkItem(Item* item, bool notify) {
        Item* parentItem = item->parent;
        if (parentItem == nullptr) return false;
        if (item == selectedItem || IsDescendant(selectedItem, item)) {
            ListChildren(item);
            SetSelectedItem(GetPreviousVisibleItem(item), notify);
        }
        if (item == topItem || IsDescendant(topItem, item)) topItem = nullptr;
        if (item->previousSibling != nullptr) item->previousSibling->nextSibling = item->nextSibling;
        if (item->nextSibling != nullptr) item->nextSibling->previousSibling = item->previousSibling;
        for (int32_t i = 0; i < parentItem->children.Count(); ++i)
            if (parentItem->children[i] == item) {
                parentItem->children.RemoveAt(i);
                break;
            }
        item->parent = item->nextSibling = item->previousSibling = nullptr;
        return true;
    }
    void ScrollToIndex(int32_t index) override {
        if (Item* item = GetItemAtIndex(index)) SetTopItem(item);
    }
    // Open (a hidden root always is) with children to step into; an open item's children are listed first.
    bool ShowsChildren(const Item* item) const {
        const bool open = (item->flags & NTreeItemFlags::Open) != 0 || (item == root && !Has(ShowRoot));
        if (!open) return false;
        ListChildren(item);
        return !item->children.IsEmpty();
    }
    // Lists the children of an item that reads them on demand, unless listed; nothing for other items.
    // Listing fills a cache of the item: the tree's const walks list too (items are never const objects).
    static void ListChildren(const Item* item) {
        if constexpr (NTreeItemListsLazily<Item>) const_cast<Item*>(item)->ListChildrenIfNeeded();
    }
    // Whether the item's children are listed (always for items that hold theirs).
    static bool IsListed(const Item* item) {
        if constexpr (NTreeItemListsLazily<Item>)
            return item->IsLoaded();
        else
            return true;
    }
    // No expand box and nothing to open: no children, or for items that list on demand, no sub-items
    // (answered without listing).
    static bool IsEmptyItem(const Item* item) {
        if constexpr (NTreeItemListsLazily<Item>)
            return const_cast<Item*>(item)->IsLeaf();
        else
            return !item->HasChildren();
    }
    // The content drawn for an item's row.
    virtual NSharedContent GetItemContent(Item* item) {
        if constexpr (requires { item->GetContent(); })
            return item->GetContent();
        else
            return NSharedContent();
    }
    // The item's level column: 0 for the top-most rows.
    int32_t Column(const Item* item) const { return item->level - 1 + (Has(ShowRoot) ? 1 : 0); }
    int32_t BoxColumnStart(const Item* item) const { return clientRect.left + margin + Column(item) * indent; }
    int32_t LevelStart(const Item* item) const { return clientRect.left + margin + (Column(item) + 1) * indent; }
    NRect RowRect(int32_t row) const {
        const int32_t h = GetRowHeight();
        const int32_t top = clientRect.top + row * h;
        return NRect{clientRect.left, top, clientRect.right, top + h - 1};
    }
    static NRect Intersect(const NRect& a, const NRect& b) {
        return NRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    }
    static bool IsDescendant(const Item* item, const Item* ancestor) {
        if (item == nullptr) return false;
        for (const Item* a = item->parent; a != nullptr; a = a->parent)
            if (a == ancestor) return true;
        return false;
    }
    // Whether the call was queued (the event has handlers).
    bool PostItem(NEvent<NOnItemParams<Item*>>& event, Item* item) {
        NOnItemParams<Item*> params;
        params.sender = this;
        params.item = item;
        NEventProcessor* queue = GetGlobalEventProcessor();
        if (!event.Post(queue, params)) return false;
        queue->OnEventsPosted();
        return true;
    }

private:
    // Walks display order from the first visible item: the total, the top item's index and the rows from it
    // on (at most the visible rows).
    void CountRows() {
        Item* top = GetTopItem();
        topIndex = 0;
        topCounted_ = false;
        int64_t shown = INT32_MIN;
        int32_t count = 0;
        for (Item* item = GetFirstVisibleItem(); item != nullptr; item = GetNextVisibleItem(item), ++count) {
            if (item == top) {
                topIndex = count;
                topCounted_ = true;
                shown = 0;
            }
            ++shown;
        }
        totalRows = count;
        shownRows = static_cast<int32_t>(std::min<int64_t>(shown, visibleRows));
    }
    // Moves the top item up while rows at the end of the view stay empty; whether it moved.
    bool ScrollUpToFill() {
        if (!topCounted_ || visibleRows <= shownRows) return false;
        bool moved = false;
        for (int32_t i = 0; i < visibleRows - shownRows; ++i) {
            Item* previous = GetPreviousVisibleItem(topItem);
            if (previous == nullptr || (previous == root && !Has(ShowRoot))) break;
            topItem = previous;
            moved = true;
        }
        return moved;
    }
    void Page(bool down) {
        {
            auto hold = LockExclusive();
            if (selectedItem == nullptr) return;
            InvalidateItem(selectedItem);
            for (int32_t i = 0; i < visibleRows; ++i) {
                Item* next = down ? GetNextVisibleItem(selectedItem) : GetPreviousVisibleItem(selectedItem);
                if (next == nullptr) break;
                selectedItem = next;
            }
            InvalidateItem(selectedItem);
            EnsureItemVisible(selectedItem);
        }
        Post(OnSelectionChange);
    }
    // Selects with notification and scrolls to the item; nothing for null.
    void SelectAndShow(Item* item) {
        if (item == nullptr) return;
        SetSelectedItem(item, true);
        EnsureItemVisible(item);
    }
    // The input handlers read under a shared hold; each change they make (selection, check, open state,
    // first row) takes the lock exclusively itself, so that painting elsewhere waits only for the change.
    // Not the selection alone: the tree control's own input rules (shared while deciding, exclusive while
    // changing anything) hold over the file selector's account of the directory tree, which names only the
    // selection change.
    int32_t OnPress(NSystemEvent* event) {
        const int32_t px = event->x - windowX;
        const int32_t py = event->y - windowY;
        if (px < clientRect.left || px > clientRect.right || py < clientRect.top || py > clientRect.bottom)
            return NControl::OnEvent(event);
        auto hold = LockShared();
        if (Item* item = GetCheckBoxAt(px, py)) {
            ToggleCheck(item);
            return 1;
        }
        if (ClickExpandBox(px, py)) return 1;
        if (Item* item = GetItemAtY(py)) {
            SetSelectedItem(item, true);
            if (event->type == NSystemEvent::LeftDoubleClick) ToggleItem(item);
        }
        return 1;
    }
    int32_t OnWheel(NSystemEvent* event) {
        auto hold = LockShared();
        if (scrollBar != nullptr && scrollBar->IsVisibleOnScreen()) {
            scrollBar->OnEvent(event);
            return 1;
        }
        // One item per event, whatever the number of notches.
        if (event->wheel != 0 && selectedItem != nullptr)
            SelectAndShow(event->wheel < 0 ? GetNextVisibleItem(selectedItem) : GetPreviousVisibleItem(selectedItem));
        return 1;
    }
    int32_t OnKeyDown(NSystemEvent* event) {
        auto hold = LockShared();
        switch (event->key) {
        case NKeyCode::Space:
            if (selectedItem == nullptr) return 1;
            if (Has(ItemChecks) && (selectedItem->flags & NTreeItemFlags::HasCheckBox)) {
                ToggleCheck(selectedItem);
                return 1;
            }
            [[fallthrough]];
        case NKeyCode::Enter:
            if (selectedItem != nullptr) ToggleItem(selectedItem);
            return 1;
        case NKeyCode::PageUp: PageUp(); return 1;
        case NKeyCode::PageDown: PageDown(); return 1;
        case NKeyCode::End:
        case NKeyCode::Home: {
            Item* item = event->key == NKeyCode::End ? GetLastVisibleItem() : GetFirstVisibleItem();
            if (item != nullptr) {
                SetSelectedItem(item, true);
                SetTopItem(item);
            }
            return 1;
        }
        case NKeyCode::Up:
        case NKeyCode::Down:
            if (selectedItem != nullptr)
                SelectAndShow(event->key == NKeyCode::Up ? GetPreviousVisibleItem(selectedItem)
                                                         : GetNextVisibleItem(selectedItem));
            return 1;
        default: return NControl::OnEvent(event);
        }
    }

    bool topCounted_ = false;    // the last count met the top item
    bool updatingRows_ = false;  // UpdateRows is scrolling to the selection
};
