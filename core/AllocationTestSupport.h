#pragma once
// Counts the operator new calls of a test executable while a Counter lives, for tests that a path
// (the audio thread's road, the pixel kernels) allocates nothing, and fails one of them while a
// Failure lives (AllocationTestState.h). The replacement operators below are defined here, not
// inline: include this header in exactly one test file of an executable, AllocationTestState.h in
// any others that need the switches.

// The replacement operators are the malloc and free pair by design; the compiler, seeing both inlined,
// would take free as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/AllocationTestState.h"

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
void operator delete(void* p) noexcept { AllocationTestSupport::Free(p); }
void operator delete[](void* p) noexcept { AllocationTestSupport::Free(p); }
void operator delete(void* p, std::size_t) noexcept { AllocationTestSupport::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { AllocationTestSupport::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { AllocationTestSupport::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { AllocationTestSupport::Free(p); }
