#pragma once
// NTag: a holder that is empty, refers to something it does not own, or
// owns an NObject that it deletes when reset.
//
// Layout {32-bit kind; 64-bit payload}: the four tags of a named service's
// argument block cross the boundary between a host and a library built on
// this class library by address, so the kind is a field of its own, read as
// the caller wrote it (a not-owned null is kind 1, not empty).

#include <cstddef>
#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NOwnerPointer.h"
#include "core/text/NString.h"

class NTag {
public:
    static constexpr int32_t Empty = 0;     // nothing held
    static constexpr int32_t NotOwned = 1;  // a pointer that is not owned
    static constexpr int32_t Owned = 2;     // an owned object, deleted on reset

    NTag() noexcept = default;
    ~NTag() { Reset(); }
    NTag(const NTag&) = delete;
    NTag& operator=(const NTag&) = delete;

    // Holds a pointer (or null) that stays the caller's.
    void SetNotOwned(NObject* pointer) noexcept {
        Reset();
        payload_ = pointer;
        kind_ = NotOwned;
    }
    // Takes ownership of the object.
    void SetOwned(NObject* object) noexcept {
        Reset();
        payload_ = object;
        kind_ = Owned;
    }
    // An owned object is deleted through its virtual destructor; the kind
    // becomes Empty. The payload is cleared as well: kept, it would point at
    // the deleted object, and a reader of an empty tag would reach freed memory.
    void Reset() noexcept {
        if (kind_ == Owned && payload_ != nullptr) delete static_cast<NObject*>(payload_);
        kind_ = Empty;
        payload_ = nullptr;
    }

    int32_t Kind() const noexcept { return kind_; }
    // The held pointer; null while the kind is Empty.
    void* Payload() const noexcept { return payload_; }
    // The owned object (null unless the kind is Owned).
    NObject* Object() const noexcept { return kind_ == Owned ? static_cast<NObject*>(payload_) : nullptr; }

private:
    friend struct NTagLayout;

    int32_t kind_ = Empty;
    alignas(8) void* payload_ = nullptr;
};

// The tag's binary layout, for the checks below and their tests.
struct NTagLayout {
    static constexpr size_t KindOffset = offsetof(NTag, kind_);
    static constexpr size_t PayloadOffset = offsetof(NTag, payload_);
};
static_assert(NTagLayout::KindOffset == 0 && NTagLayout::PayloadOffset == 8, "kind, then the payload word");
static_assert(sizeof(void*) != 8 || sizeof(NTag) == 16, "two 8-byte words");

// A text with a tag: destroying it deletes the tag's object when the tag owns
// one, then releases the text.
struct NTaggedString {
    NString text;
    NTag tag;
};
