#pragma once
// NListBoxT<Item>: the list control over one item type (NListBoxItem, NStringListBoxItem and the item types
// of menus, combo and file lists). The body is NListBoxBase; the template holds the item list, reaches the
// items' flags, contents and texts, and posts OnItemCheck with the item.
//
// The item list is a list of item pointers, null until created (EnsureItemList, AddItem). While the list
// owns its items (option OwnsItems, set by the constructor) it deletes them and the list when destroyed;
// an owner that keeps the items itself hands them over with SetItemList(list, false).

#include <cstdint>
#include <memory>
#include <type_traits>

#include "controls/lists/NItemText.h"
#include "controls/lists/NListBoxBase.h"
#include "core/containers/NList.h"

// Also known as NListBoxT<NList<Item,2>> (the template named after its item list).
template <class Item>
class NListBoxT : public NListBoxBase {
public:
    using ItemList = NList<Item*>;

    NListBoxT(NControl* parent, const NString& id) : NListBoxBase(parent, id) {}
    ~NListBoxT() override {
        if (Has(OwnsItems) && items != nullptr) DeleteItems(*items);
    }

    int32_t GetCount() const override {
        auto hold = LockShared();
        return items != nullptr ? items->Count() : 0;
    }
    bool HasItemList() const override { return items != nullptr; }
    void EnsureItemList() override {
        auto hold = LockShared();
        if (items != nullptr) return;
        ownList_ = std::make_unique<ItemList>();
        items = ownList_.get();
    }
    // Shows the owner's list; owned: the list deletes it and its items when destroyed.
    void SetItemList(ItemList* list, bool owned) {
        auto hold = LockExclusive();
        if (Has(OwnsItems) && items != nullptr) DeleteItems(*items);
        ownList_.reset(owned ? list : nullptr);
        items = list;
        options = static_cast<uint8_t>(owned ? options | OwnsItems : options & ~OwnsItems);
        Actualise();
    }
    // Appends an item (taken over while the list owns its items), then actualises. An item the list owns is
    // the list's from the call on: when it cannot be appended it is deleted, as the caller has given it up
    // and it would otherwise leak.
    void AddItem(Item* item) {
        std::unique_ptr<Item> held(Has(OwnsItems) ? item : nullptr);
        auto hold = LockExclusive();
        EnsureItemList();
        items->AddPointer(item);
        held.release();
        Actualise();
    }
    // Appends an item that the list takes over; for lists that own their items.
    template <class Made, class = std::enable_if_t<std::is_convertible_v<Made*, Item*>>>
    void AddItem(std::unique_ptr<Made> item) {
        AddItem(static_cast<Item*>(item.release()));
    }
    // Deletes every item; the list stays, empty.
    void DeleteAllItems() {
        auto hold = LockExclusive();
        if (items != nullptr) DeleteItems(*items);
        Actualise();
    }
    // No range test: the caller passes a valid index.
    Item* GetItemAt(int32_t index) const {
        auto hold = LockShared();
        return (*items)[index];
    }
    // Null without items.
    Item* GetCurrentItem() const {
        auto hold = LockShared();
        return IsValidIndex(current) ? (*items)[current] : nullptr;
    }

    // An item's check state changed; carries the item.
    NEvent<NOnItemParams<Item*>> OnItemCheck;
    ItemList* items = nullptr;

protected:
    uint8_t GetItemFlags(int32_t index) const override { return (*items)[index]->flags; }
    void SetItemFlags(int32_t index, uint8_t flags) override { (*items)[index]->flags = flags; }
    NSharedContent GetItemContent(int32_t index) const override { return (*items)[index]->GetContent(); }
    // An item type with a measure of its own (Measure(list, drawer, width, is current)) measures itself.
    int32_t MeasureItem(int32_t index, NDrawer& drawer, int32_t width, bool isCurrent) const override {
        if constexpr (requires(const Item& item) { item.Measure(*this, drawer, width, isCurrent); })
            return (*items)[index]->Measure(*this, drawer, width, isCurrent);
        else
            return NListBoxBase::MeasureItem(index, drawer, width, isCurrent);
    }
    NString GetItemText(int32_t index) const override {
        NString text;
        return ::GetItemText(*(*items)[index], text);
    }
    void MoveItem(int32_t from, int32_t to) override {
        if (from == to) return;
        Item* item = (*items)[from];
        items->RemoveAt(from, true);
        items->Insert(to, item);
    }
    void PostItemCheck(int32_t index) override {
        NOnItemParams<Item*> params;
        params.sender = this;
        params.item = (*items)[index];
        NEventProcessor* queue = GetGlobalEventProcessor();
        if (OnItemCheck.Post(queue, params)) queue->OnEventsPosted();
    }

    // Deletes every item of a list and empties it, without actualising (for owners that refill it at once).
    static void DeleteItems(ItemList& list) {
        for (Item* item : list) delete item;
        list.Clear();
    }

private:
    std::unique_ptr<ItemList> ownList_;
};
