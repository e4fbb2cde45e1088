#pragma once
// NValueLink<T>: how a value or a control is told where its variable lives.
//
// The link carries a value of its own, a pointer to the variable in use and
// an "assigned" flag. A link whose pointer refers to its own value stands for
// "use your own storage" (taking the link's value when it is assigned); a link
// to an outside variable binds the receiver to that variable. Copies keep
// this meaning: a copy of a self-referring link refers to the copy's value.

template <class T>
struct NValueLink {
    T value{};
    T* pointer;
    bool assigned;

    // Own storage, nothing assigned.
    NValueLink() noexcept : pointer(&value), assigned(false) {}
    // Own storage holding v.
    NValueLink(const T& v) : value(v), pointer(&value), assigned(true) {}
    // Bound to an outside variable; null means own storage.
    explicit NValueLink(T* variable) noexcept : pointer(variable != nullptr ? variable : &value), assigned(false) {}

    NValueLink(const NValueLink& other)
        : value(other.value), pointer(other.RefersToSelf() ? &value : other.pointer), assigned(other.assigned) {}
    NValueLink& operator=(const NValueLink& other) {
        if (this != &other) {
            value = other.value;
            pointer = other.RefersToSelf() ? &value : other.pointer;
            assigned = other.assigned;
        }
        return *this;
    }

    bool RefersToSelf() const noexcept { return pointer == &value; }

    // The binding rule of the controls' setters, with this record as the receiver's own binding: a link to
    // an outside variable binds the receiver to it; an assigned own value is written into the variable in
    // use; an empty link binds the receiver back to its own value. The first two mark the record assigned.
    // True when the binding or the value changed.
    bool Apply(const NValueLink& link) {
        if (!link.RefersToSelf()) {
            assigned = true;
            if (pointer == link.pointer) return false;
            pointer = link.pointer;
            return true;
        }
        if (link.assigned) {
            assigned = true;
            if (*pointer == link.value) return false;
            *pointer = link.value;
            return true;
        }
        if (RefersToSelf()) return false;
        pointer = &value;
        return true;
    }
};
