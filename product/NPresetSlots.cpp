#include "product/NPresetSlots.h"

#include "streams/NStorage.h"

void NPresetSlots::Reset() noexcept {
    current_.store(0, std::memory_order_release);
    requested_.store(0, std::memory_order_release);
    previous_.store(-1, std::memory_order_release);
}

void NPresetSlots::Request(int32_t i) noexcept { requested_.store(SlotOfProgram(i), std::memory_order_release); }

void NPresetSlots::MakeCurrent(int32_t i) noexcept {
    previous_.store(Current(), std::memory_order_release);
    current_.store(i, std::memory_order_release);
}

void NPresetSlots::MoveCurrent(int32_t i) noexcept {
    current_.store(i, std::memory_order_release);
    requested_.store(i, std::memory_order_release);
}

bool NPresetSlots::TakeRequest() noexcept {
    const int32_t requested = Requested();
    if (requested == Current()) return false;
    MakeCurrent(requested);
    return true;
}

void NPresetSlots::CopyFirstToOthers() {
    for (int32_t i = 1; i < Count; ++i) slots_[i].CopyFrom(slots_[0]);
}

NString NPresetSlots::ElementName(int32_t i) { return "Preset" + NString::FormatInteger(i, 10); }

void NPresetSlots::Store(const NStorage& storage) {
    if (storage.item == nullptr) return;
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        item.SetIntegerAttribute("PresetIndex", Current());
    } else if (item.HasAttribute("PresetIndex")) {
        // A state from elsewhere may hold anything; only a slot index can become current.
        int32_t used = 0;
        const int64_t index = item.GetAttribute().ToInteger(10, &used);
        if (used > 0 && index >= 0 && index < Count)
            current_.store(static_cast<int32_t>(index), std::memory_order_release);
    }
    const int32_t current = Current();
    requested_.store(current, std::memory_order_release);

    for (int32_t i = 0; i < Count; ++i) {
        if (i == current) continue;
        const NString name = ElementName(i);
        if (storage.saving) {
            NXMLItem* element = item.GetOrAddSubItem(name);
            element->CopyFrom(slots_[i]);
            element->name = name;
        } else if (const NXMLItem* element = item.FindSubItem(name)) {
            slots_[i].CopyFrom(*element);
        }
    }
}
