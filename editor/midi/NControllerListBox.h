#pragma once
// The rows of the two lists of the "MIDI settings" window: one row per MIDI controller slot
// (NControllerListBoxItem) or note controller slot (NNoteControllerListBoxItem). A row keeps only its slot's
// number; its check box is the slot's Enabled switch and its text the slot's target parameter ID, both read
// from the slot every time the row is drawn or asked, so the list always shows the adapter's slots.
//
// NControllerListBox<Item> is the list over such rows: it maps the rows' check bits onto the slots' Enabled
// switches (reading and writing), and keeps no check marks in its saved state (the switches are plug-in
// settings, saved with the plug-in, not with the window).
//
// GUI thread only; the audio thread reads the slots without a lock, so a switch is changed through
// EditController / EditNote.

#include <cstdint>
#include <memory>

#include "controls/lists/NListBoxItem.h"
#include "controls/lists/NListBoxT.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

struct NAudioEffectPluginToAudioPluginAdapter::NControllerListBoxItem : NListBoxItemBaseWithFeatures {
    using Slot = NController;

    // Row of slot index (0..31) of the adapter; enabled, with a check box.
    NControllerListBoxItem(NAudioEffectPluginToAudioPluginAdapter* owner, int32_t slotIndex) noexcept
        : adapter(owner), index(slotIndex) {}
    NControllerListBoxItem(const NControllerListBoxItem&) = delete;
    NControllerListBoxItem& operator=(const NControllerListBoxItem&) = delete;

    Slot& GetSlot() const noexcept { return adapter->controllerSlots.controllers[index]; }
    void SetEnabled(bool on) const {
        adapter->controllerSlots.EditController(index, [&](Slot& slot) { slot.enabled.v.s.value = on ? 1 : 0; });
    }
    // A new single-line content of the slot's parameter ID (text flags 24), aligned left and top.
    NSharedContent GetContent() const;
    NString GetText() const { return GetSlot().parameterID; }

    NAudioEffectPluginToAudioPluginAdapter* adapter;
    int32_t index;
};

struct NAudioEffectPluginToAudioPluginAdapter::NNoteControllerListBoxItem : NListBoxItemBaseWithFeatures {
    using Slot = NNoteController;

    NNoteControllerListBoxItem(NAudioEffectPluginToAudioPluginAdapter* owner, int32_t slotIndex) noexcept
        : adapter(owner), index(slotIndex) {}
    NNoteControllerListBoxItem(const NNoteControllerListBoxItem&) = delete;
    NNoteControllerListBoxItem& operator=(const NNoteControllerListBoxItem&) = delete;

    Slot& GetSlot() const noexcept { return adapter->controllerSlots.notes[index]; }
    void SetEnabled(bool on) const {
        adapter->controllerSlots.EditNote(index, [&](Slot& slot) { slot.enabled.v.s.value = on ? 1 : 0; });
    }
    NSharedContent GetContent() const;
    NString GetText() const { return GetSlot().parameterID; }

    NAudioEffectPluginToAudioPluginAdapter* adapter;
    int32_t index;
};

template <class Item>
class NControllerListBox : public NListBoxT<Item> {
public:
    // An owning list with item check boxes on and one row per slot of the adapter (row k: slot k).
    NControllerListBox(NControl* parent, const NString& id, NAudioEffectPluginToAudioPluginAdapter* adapter)
        : NListBoxT<Item>(parent, id) {
        this->options = static_cast<uint8_t>(this->options | NListBoxBase::ItemChecks);
        auto hold = this->LockExclusive();
        this->EnsureItemList();
        for (int32_t k = 0; k < NControllerSlots::Count; ++k) {
            auto item = std::make_unique<Item>(adapter, k);
            this->items->AddPointer(item.get());
            item.release();
        }
        this->Actualise();
    }

    // The control's own state only: no check marks are written or restored. Restoring does not clear them
    // either: a row's check is its slot's Enabled switch, so clearing it would switch off every MIDI
    // controller the user enabled each time the window's state is restored (lost settings).
    bool SaveState(NXMLItem* element) override { return this->SaveBaseState(element); }
    void LoadState(NXMLItem* element) override { NControl::LoadState(element); }

protected:
    // The check bits are the slot's Enabled switch.
    uint8_t GetItemFlags(int32_t index) const override {
        const Item* item = (*this->items)[index];
        const uint8_t check = item->GetSlot().enabled.v.s.value != 0 ? 1 : 0;
        return static_cast<uint8_t>((item->flags & ~NListBoxItemBaseWithFeatures::CheckMask) | check);
    }
    void SetItemFlags(int32_t index, uint8_t flags) override {
        Item* item = (*this->items)[index];
        const bool on = (flags & NListBoxItemBaseWithFeatures::CheckMask) != 0;
        if ((item->GetSlot().enabled.v.s.value != 0) != on) item->SetEnabled(on);
        item->flags = static_cast<uint8_t>(flags & ~NListBoxItemBaseWithFeatures::CheckMask);
    }
};

using NControllerList = NControllerListBox<NAudioEffectPluginToAudioPluginAdapter::NControllerListBoxItem>;
using NNoteControllerList = NControllerListBox<NAudioEffectPluginToAudioPluginAdapter::NNoteControllerListBoxItem>;
