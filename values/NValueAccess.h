#pragma once
// NValueAccess<T>: a variable reached through a reader and a writer rather than through its address, for a
// control bound to a value that must be read and written in its own way (a flag shared by threads, kept
// atomic). Both functions are plain functions so that the record can be copied freely; an empty record
// (either function null) binds nothing.

template <class T>
struct NValueAccess {
    T (*read)() noexcept = nullptr;
    void (*write)(T value) noexcept = nullptr;

    bool IsBound() const noexcept { return read != nullptr && write != nullptr; }
};
