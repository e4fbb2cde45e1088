#pragma once
// NSystemDataTable<N>: the small keyed table in which window systems, styles and renderers attach their
// own records to a control (16 slots), a cursor, a bitmap or a caption-button item (8 slots).
//
// Keys are four-character tags read as little-endian 32-bit numbers ("W3WD" is 0x44573357); -1 marks a
// free slot. A key's home slot is the exclusive or of its four bytes modulo N; insertion and lookup probe
// forward from there one slot at a time with wrap-around and visit every slot at most once, so a full
// table refuses an insertion instead of searching for ever. No operation allocates but SetUserValue, which
// makes the record it attaches.

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NOwnerPointer.h"
#include "core/containers/NTag.h"

// One slot: key -1 while free; the tag holds the attached object (owned or not).
struct NSystemDataSlot {
    int32_t key = -1;
    NTag tag;
};

// The key of a four-character tag: a | b << 8 | c << 16 | d << 24.
constexpr int32_t NSystemDataKey(char a, char b, char c, char d) noexcept {
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
        static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// The record of a user value: the integer an owner keeps under key 0 of its table (an index, a mode number,
// a folder kind).
struct NSystemDataUserValue : NObject {
    explicit NSystemDataUserValue(int32_t v) noexcept : value(v) {}
    int32_t value;
};

template <int32_t N>
class NSystemDataTable {
    static_assert(N > 0 && N <= 256, "a small table");

public:
    static constexpr int32_t Size = N;
    static constexpr int32_t FreeKey = -1;
    static constexpr int32_t UserValueKey = 0;

    NSystemDataTable() noexcept = default;
    NSystemDataTable(const NSystemDataTable&) = delete;
    NSystemDataTable& operator=(const NSystemDataTable&) = delete;
    // Frees every used slot (owned objects deleted).
    ~NSystemDataTable() { Clear(); }

    // The exclusive or of the key's four bytes, modulo the table size.
    static constexpr int32_t HomeSlot(int32_t key) noexcept {
        uint32_t k = static_cast<uint32_t>(key);
        return static_cast<int32_t>(((k ^ (k >> 8) ^ (k >> 16) ^ (k >> 24)) & 0xFFu) % static_cast<uint32_t>(N));
    }

    // The slot index holding key, or -1 (also for the free key -1).
    int32_t IndexOf(int32_t key) const noexcept {
        if (key == FreeKey) return -1;
        int32_t i = HomeSlot(key);
        for (int32_t visited = 0; visited < N; ++visited) {
            if (slots_[i].key == key) return i;
            i = i + 1 == N ? 0 : i + 1;
        }
        return -1;
    }

    // The tag under key, or null.
    NTag* Find(int32_t key) noexcept {
        int32_t i = IndexOf(key);
        return i < 0 ? nullptr : &slots_[i].tag;
    }
    // The object held under key (owned or not), or null.
    void* Get(int32_t key) const noexcept {
        int32_t i = IndexOf(key);
        return i < 0 ? nullptr : slots_[i].tag.Payload();
    }

    // Attaches object under key: into the slot that holds the key already (its previous object released
    // first), else the first free slot from the home slot on. An owned object belongs to the table from
    // the call on: when the key is -1 or every slot is in use it is deleted at once and the result is
    // false, leaving the table as it was.
    bool Attach(int32_t key, NObject* object, bool owned) {
        NOwnerPointer<NObject> held(object, owned);
        if (key == FreeKey) return false;
        int32_t index = IndexOf(key);
        if (index < 0) {
            int32_t i = HomeSlot(key);
            for (int32_t visited = 0; visited < N && index < 0; ++visited) {
                if (slots_[i].key == FreeKey) index = i;
                i = i + 1 == N ? 0 : i + 1;
            }
            if (index < 0) return false;
        }
        NSystemDataSlot& slot = slots_[index];
        slot.key = key;
        if (owned) {
            slot.tag.SetOwned(held.Disown());
        } else {
            slot.tag.SetNotOwned(held.Disown());
        }
        return true;
    }

    // Frees the slot holding key (an owned object deleted); false when no slot holds it.
    bool Release(int32_t key) noexcept {
        int32_t i = IndexOf(key);
        if (i < 0) return false;
        slots_[i].key = FreeKey;
        slots_[i].tag.Reset();
        return true;
    }

    // Frees every used slot in index order (owned objects deleted, keys back to -1).
    void Clear() noexcept {
        for (NSystemDataSlot& slot : slots_) {
            if (slot.key == FreeKey && slot.tag.Kind() == NTag::Empty) continue;
            slot.key = FreeKey;
            slot.tag.Reset();
        }
    }

    // The user value: the integer held under key 0, replacing what the key held.
    void SetUserValue(int32_t value) { Attach(UserValueKey, new NSystemDataUserValue(value), true); }
    // The user value, or fallback when key 0 holds none.
    int32_t GetUserValue(int32_t fallback = -1) const noexcept {
        const auto* held = dynamic_cast<const NSystemDataUserValue*>(static_cast<NObject*>(Get(UserValueKey)));
        return held != nullptr ? held->value : fallback;
    }

    // Slot i (0 to N - 1), for inspection.
    const NSystemDataSlot& Slot(int32_t i) const noexcept { return slots_[i]; }
    int32_t UsedCount() const noexcept {
        int32_t n = 0;
        for (const NSystemDataSlot& slot : slots_) n += slot.key != FreeKey;
        return n;
    }

private:
    NSystemDataSlot slots_[N];
};
