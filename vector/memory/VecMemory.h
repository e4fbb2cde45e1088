#pragma once
// The vector library's 32-byte-aligned memory blocks, taken from the C run-time heap.
//
// A block of size bytes is carved from a raw heap block of size + 40 bytes: the caller's area starts
// at the first multiple of 32 that lies at least 8 bytes above the raw block, and the raw block's
// address is kept in the 64-bit word directly below the caller's area.

#include <cstdint>

// A 32-byte-aligned block of size bytes, or null for a size of 0 or less (the heap is not asked) and
// when the heap is exhausted. Any thread; exactly as thread-safe as the heap.
void* VecMalloc(int32_t size);

// Releases a block from VecMalloc; null is ignored. Any other address is not allowed.
void VecFree(void* block);

// The library's own allocations (filter states, FFT specifications, work buffers) go through these;
// the _Avx forms are the Avx path's copies of the same routines.
void* VecInternalAlloc(int32_t bytes);
void* VecInternalAlloc_Avx(int32_t bytes);
void VecInternalFree(void* block);
void VecInternalFree_Avx(void* block);

// The heap behind VecMalloc: allocate takes a 64-bit byte count.
typedef void* (*VecAllocateHook)(uint64_t bytes);
typedef void (*VecReleaseHook)(void* raw);
