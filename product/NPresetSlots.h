#pragma once
// NPresetSlots: the eight preset slots A to H the user switches between. Each slot holds a settings
// element as the plug-in's settings store writes it; the slot that is current holds stale content
// while it is current (the live settings are the plug-in's own state).
//
// Threads: the requested slot is written by the audio thread (a MIDI program change) and read by the
// thread that switches slots, as one atomic word; the slot indexes are atomic words too. The slots'
// contents and the changes of the indexes belong to one thread at a time, under the plug-in's own
// serialisation.

#include <atomic>
#include <cstdint>

#include "core/text/NString.h"
#include "streams/xml/NXMLItem.h"

struct NStorage;

class NPresetSlots {
public:
    static constexpr int32_t Count = 8;

    NPresetSlots() = default;
    NPresetSlots(const NPresetSlots&) = delete;
    NPresetSlots& operator=(const NPresetSlots&) = delete;

    // Slot i (0..Count-1, unchecked).
    NXMLItem& Slot(int32_t i) noexcept { return slots_[i]; }

    // The index of the slot whose settings are live; saved as "PresetIndex".
    int32_t Current() const noexcept { return current_.load(std::memory_order_acquire); }
    // The slot a program change or the user asked for; a switch is due while it differs from Current.
    int32_t Requested() const noexcept { return requested_.load(std::memory_order_acquire); }
    // The slot current before the last switch; -1 = none.
    int32_t Previous() const noexcept { return previous_.load(std::memory_order_acquire); }

    // Current and requested 0, previous -1 (a fresh plug-in).
    void Reset() noexcept;
    // Any thread, the audio thread included: asks for slot i modulo Count. Never allocates or waits.
    void Request(int32_t i) noexcept;
    // Makes slot i (0..Count-1) current, remembering the one before, once its settings are live.
    void MakeCurrent(int32_t i) noexcept;
    // Makes slot i (0..Count-1) current and requested without touching the slot before: the live
    // settings are to be kept in slot i from now on (the Morph command's move away from A to D).
    void MoveCurrent(int32_t i) noexcept;
    // Makes the requested slot current. False when none was due.
    bool TakeRequest() noexcept;
    // Makes slots 1 to 7 copies of slot 0.
    void CopyFirstToOthers();

    // The slot selected by a MIDI program number: program modulo 8, so the slots repeat every eight
    // programs.
    static int32_t SlotOfProgram(int32_t program) noexcept { return ((program % Count) + Count) % Count; }
    // "Preset" followed by the slot index in decimal.
    static NString ElementName(int32_t i);

    // Saving writes "PresetIndex" and, for every slot but the current one, a copy of the slot as the
    // sub-element "Preset<i>". Loading reads "PresetIndex" when its decimal number is a slot index
    // (0..7; other text leaves the current slot as it was), then every slot but the new current one from its
    // sub-element where there is one (a missing one leaves the slot as it was). Either way the
    // requested slot becomes the current one afterwards.
    void Store(const NStorage& storage);

private:
    NXMLItem slots_[Count];
    // Atomic: the preset-switch thread and the GUI read them while another thread switches.
    std::atomic<int32_t> current_{0};
    std::atomic<int32_t> requested_{0};
    std::atomic<int32_t> previous_{-1};
};
