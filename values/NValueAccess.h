#pragma once
// NValueAccess<T>: a variable reached through a reader and a writer rather than through its address, for a
// control bound to a value that must be read and written in its own way (a flag shared by threads, kept
// atomic; a variable of another type than the control's). Both functions are plain functions, handed the
// record's context, so that the record can be copied freely; an empty record (either function null) binds
// nothing.

template <class T>
struct NValueAccess {
    T (*read)(void* context) noexcept = nullptr;
    void (*write)(void* context, T value) noexcept = nullptr;
    void* context = nullptr;

    bool IsBound() const noexcept { return read != nullptr && write != nullptr; }
    T Read() const noexcept { return read(context); }
    void Write(T value) const noexcept { write(context, value); }
};
