#pragma once
// Counts every operator new of a test executable while a counter is alive: the check that the audio
// thread's road allocates nothing. It replaces the global operator new and delete, so exactly one
// test file of an executable includes it.

// The replacement operators below are the malloc and free pair by design;
// the compiler, seeing both inlined, would take free as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

namespace NAllocationCounterTestSupport {
inline std::atomic<bool> counting{false};
inline std::atomic<int> allocations{0};

// Counts from its construction to its destruction.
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
}  // namespace NAllocationCounterTestSupport

void* operator new(std::size_t size) {
    if (NAllocationCounterTestSupport::counting.load(std::memory_order_relaxed))
        NAllocationCounterTestSupport::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
