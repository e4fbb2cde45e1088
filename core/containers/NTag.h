#pragma once
// NTag: a holder that is empty, refers to something it does not own, or
// owns an NObject that it deletes when reset.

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
    NTag(const NTag&) = delete;
    NTag& operator=(const NTag&) = delete;

    // Holds a pointer that stays the caller's.
    void SetNotOwned(NObject* pointer) noexcept { held_.Set(pointer, false); }
    // Takes ownership of the object.
    void SetOwned(NObject* object) noexcept { held_.Set(object, true); }
    // An owned object is deleted through its virtual destructor; the kind
    // becomes Empty.
    void Reset() noexcept { held_.Set(nullptr, false); }

    int32_t Kind() const noexcept { return held_.Get() == nullptr ? Empty : held_.Owns() ? Owned : NotOwned; }
    // The held pointer; null while the kind is Empty.
    void* Payload() const noexcept { return held_.Get(); }
    // The owned object (null unless the kind is Owned).
    NObject* Object() const noexcept { return held_.Owns() ? held_.Get() : nullptr; }

private:
    NOwnerPointer<NObject> held_;
};

// A text with a tag: destroying it deletes the tag's object when the tag owns
// one, then releases the text.
struct NTaggedString {
    NString text;
    NTag tag;
};
