#pragma once
// A growable stack of trivially copyable records for the XML code's
// non-recursive tree walks. It grows by doubling and never shrinks until it
// is destroyed, so push/pop sequences cost no reallocation churn.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/NException.h"

template <class T>
class NXMLStack {
    static_assert(std::is_trivially_copyable_v<T>, "plain records only");
    static_assert(alignof(T) <= alignof(std::max_align_t), "the array comes from the C heap");

public:
    NXMLStack() = default;
    NXMLStack(const NXMLStack&) = delete;
    NXMLStack& operator=(const NXMLStack&) = delete;
    ~NXMLStack() { std::free(items_); }

    bool IsEmpty() const noexcept { return count_ == 0; }
    int32_t Count() const noexcept { return count_; }
    // The top record; valid until the next Push.
    T& Top() noexcept { return items_[count_ - 1]; }
    T& operator[](int32_t i) noexcept { return items_[i]; }

    void Push(const T& record) {
        if (count_ == capacity_) Grow();
        items_[count_++] = record;
    }
    void Pop() noexcept { --count_; }
    void Clear() noexcept { count_ = 0; }

private:
    void Grow() {
        int32_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
        if (capacity_ > 0x3FFFFFFF / static_cast<int32_t>(sizeof(T))) NThrowOutOfMemory();
        void* fresh = std::realloc(items_, static_cast<size_t>(capacity) * sizeof(T));
        if (fresh == nullptr) NThrowOutOfMemory();
        items_ = static_cast<T*>(fresh);
        capacity_ = capacity;
    }

    T* items_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};
