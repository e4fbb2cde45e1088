#pragma once
// Counts the operator new calls of a test executable while a Counter lives, for tests that a path
// (the audio thread's road, the pixel kernels) allocates nothing. The replacement operators below
// are defined here, not inline: include this header in exactly one test file of an executable.

// The replacement operators are the malloc and free pair by design; the compiler, seeing both inlined,
// would take free as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

namespace AllocationTestSupport {
inline std::atomic<bool> counting{false};
inline std::atomic<int> allocations{0};

class Counter {
public:
    Counter() {
        allocations = 0;
        counting = true;
    }
    ~Counter() { counting = false; }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;
    int Count() const { return allocations.load(); }
};

// Two allocations a counter must see: direct calls of the replaceable operators, which the compiler
// may not leave out (a new-expression whose result goes unused it may drop altogether).
inline void AllocateTwiceObservably() {
    ::operator delete(::operator new(16));
    ::operator delete[](::operator new[](16));
}
}  // namespace AllocationTestSupport

namespace AllocationTestSupport {
inline void* Allocate(std::size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
}  // namespace AllocationTestSupport

// Every plain form is replaced, so that each delete meets the allocation of its own new.
void* operator new(std::size_t size) {
    if (void* p = AllocationTestSupport::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = AllocationTestSupport::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocationTestSupport::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocationTestSupport::Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
