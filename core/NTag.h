#pragma once
// NTag: a holder that is empty, refers to something it does not own, or
// owns an NObject that it deletes when reset.

#include <cstdint>

#include "core/NObject.h"
#include "core/NString.h"

class NTag {
public:
    static constexpr int32_t Empty = 0;     // nothing held
    static constexpr int32_t NotOwned = 1;  // a pointer that is not owned
    static constexpr int32_t Owned = 2;     // an owned object, deleted on reset

    NTag() noexcept = default;
    NTag(const NTag&) = delete;
    NTag& operator=(const NTag&) = delete;
    ~NTag() { Reset(); }

    // Holds a pointer that stays the caller's.
    void SetNotOwned(void* pointer) noexcept {
        Reset();
        kind_ = NotOwned;
        payload_ = pointer;
    }
    // Takes ownership of the object.
    void SetOwned(NObject* object) noexcept {
        Reset();
        kind_ = Owned;
        payload_ = object;
    }
    // An owned object is deleted through its virtual destructor; the kind
    // becomes Empty (the payload word is left as it is).
    void Reset() noexcept {
        if (kind_ == Owned && payload_ != nullptr) delete static_cast<NObject*>(payload_);
        kind_ = Empty;
    }

    int32_t Kind() const noexcept { return kind_; }
    // The held pointer; meaningful only while the kind is not Empty.
    void* Payload() const noexcept { return payload_; }
    // The owned object (null unless the kind is Owned).
    NObject* Object() const noexcept { return kind_ == Owned ? static_cast<NObject*>(payload_) : nullptr; }

private:
    int32_t kind_ = Empty;
    void* payload_ = nullptr;
};

// A text with a tag: destroying it deletes the tag's object when the tag owns
// one, then releases the text.
struct NTaggedString {
    NString text;
    NTag tag;
};
