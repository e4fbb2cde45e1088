#pragma once
// The switches the replacement allocation operators of AllocationTestSupport.h consult: a counter of
// allocations and a failure of one operator new call. Any number of test files may include this header;
// the switches act only in an executable one of whose test files includes AllocationTestSupport.h.
// The counter also sees malloc, calloc and realloc where the test executable is linked with them
// wrapped (cmake/AllocationCounting.cpp): the text, list and data blocks allocate through those.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/NException.h"

namespace AllocationTestSupport {
inline std::atomic<bool> counting{false};
inline std::atomic<int> allocations{0};
// The most bytes one counted allocation asked for.
inline std::atomic<std::size_t> largest{0};
// Every allocation of the thread so far, counted or not: what a thread did over a stretch is the
// difference of two readings, whatever other threads allocate meanwhile.
inline thread_local int threadAllocations = 0;
// Set while operator new calls malloc, so that the wrapped malloc does not count that allocation again.
inline thread_local bool insideOperatorNew = false;
// Per thread, so that a failure meant for the tested code never lands on a window or worker thread.
inline thread_local int allocationsBeforeFailure = -1;  // -1: none fails
inline thread_local bool failureHappened = false;

class Counter {
public:
    Counter() {
        allocations = 0;
        largest = 0;
        counting = true;
    }
    ~Counter() { counting = false; }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;
    int Count() const { return allocations.load(); }
    // The largest single allocation counted, in bytes: for tests that a reader sets aside no memory by
    // a size its input merely announces.
    std::size_t Largest() const { return largest.load(); }
};

// While it lives, one operator new call of the constructing thread fails (the throwing forms throw
// std::bad_alloc, the others return null): the one after `passing` successful calls.
class Failure {
public:
    explicit Failure(int passing) {
        failureHappened = false;
        allocationsBeforeFailure = passing;
    }
    ~Failure() { allocationsBeforeFailure = -1; }
    Failure(const Failure&) = delete;
    Failure& operator=(const Failure&) = delete;
    // Whether the failing call came.
    bool Happened() const { return failureHappened; }
};

// Runs body while the allocation after `passing` successful ones of the calling thread fails; true when
// that failure came. Only the out-of-memory errors leave body quietly (std::bad_alloc, or the library's own
// "Out of memory."); any other exception passes on to the test.
template <class Body>
bool RunWithFailure(int passing, Body&& body) {
    Failure failure(passing);
    try {
        body();
    } catch (const std::bad_alloc&) {
    } catch (const NException& e) {
        if (!(e.Message() == NString("Out of memory."))) throw;
    }
    return failure.Happened();
}

// Two allocations a counter must see: direct calls of the replaceable operators, which the compiler
// may not leave out (a new-expression whose result goes unused it may drop altogether).
inline void AllocateTwiceObservably() {
    ::operator delete(::operator new(16));
    ::operator delete[](::operator new[](16));
}

// While a MisalignedBlocks lives, the plain operator new of the constructing thread hands out blocks at
// 8 mod 16, as the heap of a 32-bit Windows program may: for tests that code needs of a plain heap block
// no more than eight-byte alignment. The blocks come from an arena of their own, so that operator delete
// tells them from the C heap's by their address; freeing one gives nothing back.
inline thread_local bool misaligning = false;
inline constexpr std::size_t MisalignedArenaBytes = std::size_t{8} << 20;
alignas(16) inline unsigned char misalignedArena[MisalignedArenaBytes];
// The bytes of the arena handed out so far: it grows with every block.
inline std::atomic<std::size_t> misalignedArenaUsed{0};

class MisalignedBlocks {
public:
    MisalignedBlocks() : before_(misaligning) { misaligning = true; }
    ~MisalignedBlocks() { misaligning = before_; }
    MisalignedBlocks(const MisalignedBlocks&) = delete;
    MisalignedBlocks& operator=(const MisalignedBlocks&) = delete;

private:
    const bool before_;
};

// A block of size bytes at 8 mod 16, or null when the arena has no room for it.
inline void* AllocateMisaligned(std::size_t size) noexcept {
    if (size > MisalignedArenaBytes - 24) return nullptr;
    const std::size_t room = (size + 8 + 15) & ~std::size_t{15};
    std::size_t at = misalignedArenaUsed.load(std::memory_order_relaxed);
    do {
        if (room > MisalignedArenaBytes - at) return nullptr;
    } while (!misalignedArenaUsed.compare_exchange_weak(at, at + room, std::memory_order_relaxed));
    return misalignedArena + at + 8;
}

inline bool IsMisalignedBlock(const void* p) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const auto arena = reinterpret_cast<std::uintptr_t>(misalignedArena);
    return address >= arena && address < arena + MisalignedArenaBytes;
}

inline void Note(std::size_t bytes) noexcept {
    ++threadAllocations;
    if (!counting.load(std::memory_order_relaxed)) return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (bytes > seen && !largest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
}

inline void* Allocate(std::size_t size) noexcept {
    Note(size);
    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0) {
        failureHappened = true;
        return nullptr;
    }
    insideOperatorNew = true;
    void* p = misaligning ? AllocateMisaligned(size) : nullptr;
    if (p == nullptr) p = std::malloc(size != 0 ? size : 1);
    insideOperatorNew = false;
    return p;
}

inline void Free(void* p) noexcept {
    if (!IsMisalignedBlock(p)) std::free(p);
}
}  // namespace AllocationTestSupport
