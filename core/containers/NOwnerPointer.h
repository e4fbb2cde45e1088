#pragma once
// NOwnerPointer: an object pointer with an owns flag; an owned object is
// deleted through its virtual destructor when the holder is reset. The one
// holder for objects that are owned or only referred to (tags, attachments,
// wrapped values).

#include <type_traits>
#include <utility>

#include "core/NObject.h"

template <class T = NObject>
class NOwnerPointer {
    static_assert(std::has_virtual_destructor_v<T>, "owned objects are deleted through their virtual destructor");

public:
    NOwnerPointer() noexcept = default;
    NOwnerPointer(T* object, bool owns) noexcept : object_(object), owns_(owns) {}
    NOwnerPointer(NOwnerPointer&& other) noexcept : object_(other.object_), owns_(other.owns_) {
        other.object_ = nullptr;
        other.owns_ = false;
    }
    NOwnerPointer& operator=(NOwnerPointer&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = other.object_;
            owns_ = other.owns_;
            other.object_ = nullptr;
            other.owns_ = false;
        }
        return *this;
    }
    // Takes over a holder of a derived class (an owned value handed to a base-class holder).
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    NOwnerPointer(NOwnerPointer<U>&& other) noexcept : object_(other.object_), owns_(other.owns_) {
        other.object_ = nullptr;
        other.owns_ = false;
    }
    NOwnerPointer(const NOwnerPointer&) = delete;
    NOwnerPointer& operator=(const NOwnerPointer&) = delete;
    ~NOwnerPointer() { Reset(); }

    // With the owns flag set, deletes the object and clears the pointer;
    // without it, nothing happens (the pointer stays).
    void Reset() noexcept {
        if (owns_ && object_ != nullptr) {
            delete object_;
            object_ = nullptr;
        }
    }
    // Resets, then holds the new object.
    void Set(T* object, bool owns) noexcept {
        Reset();
        object_ = object;
        owns_ = owns;
    }

    // Gives the object back to the caller: the holder keeps the pointer but
    // no longer owns it.
    T* Disown() noexcept {
        owns_ = false;
        return object_;
    }

    T* Get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    bool Owns() const noexcept { return owns_; }

private:
    template <class>
    friend class NOwnerPointer;

    T* object_ = nullptr;
    bool owns_ = false;
};

// A new object of type T, owned by the returned holder from the moment it exists: handed on (to a
// constructor that keeps it), it is deleted by whichever holder has it when something throws.
template <class T, class... Args>
NOwnerPointer<T> NMakeOwned(Args&&... args) {
    return NOwnerPointer<T>(new T(std::forward<Args>(args)...), true);
}
