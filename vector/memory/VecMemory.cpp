#include "vector/memory/VecMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void* StandardAllocate(uint64_t bytes) {
    const size_t n = static_cast<size_t>(bytes);
    if (n != bytes) {
        return nullptr;  // beyond a 32-bit address space
    }
    return std::malloc(n);
}

void StandardRelease(void* raw) { std::free(raw); }

// Set to the C heap at load time; only tests replace them (VecTesting.h).
std::atomic<VecAllocateHook> gAllocate{&StandardAllocate};
std::atomic<VecReleaseHook> gRelease{&StandardRelease};

}  // namespace

void VecTestSetAllocatorHooks(VecAllocateHook allocate, VecReleaseHook release, VecAllocateHook* oldAllocate,
                              VecReleaseHook* oldRelease) {
    VecAllocateHook a = gAllocate.exchange(allocate ? allocate : &StandardAllocate);
    VecReleaseHook r = gRelease.exchange(release ? release : &StandardRelease);
    if (oldAllocate) {
        *oldAllocate = a;
    }
    if (oldRelease) {
        *oldRelease = r;
    }
}

void* VecMalloc(int32_t size) {
    if (size <= 0) {
        return nullptr;
    }
    void* raw = gAllocate.load(std::memory_order_relaxed)(static_cast<uint64_t>(size) + 40);
    if (raw == nullptr) {
        return nullptr;
    }
    const uintptr_t block = (reinterpret_cast<uintptr_t>(raw) + 39) & ~static_cast<uintptr_t>(31);
    // The word below the block is 64 bits wide on every target, so 32-bit builds keep the same layout.
    const uint64_t rawAddress = reinterpret_cast<uintptr_t>(raw);
    std::memcpy(reinterpret_cast<void*>(block - 8), &rawAddress, 8);
    return reinterpret_cast<void*>(block);
}

void VecFree(void* block) {
    if (block == nullptr) {
        return;
    }
    uint64_t rawAddress = 0;
    std::memcpy(&rawAddress, static_cast<unsigned char*>(block) - 8, 8);
    gRelease.load(std::memory_order_relaxed)(reinterpret_cast<void*>(static_cast<uintptr_t>(rawAddress)));
}

void* VecInternalAlloc(int32_t bytes) { return bytes <= 0 ? nullptr : VecMalloc(bytes); }
void* VecInternalAlloc_Avx(int32_t bytes) { return bytes <= 0 ? nullptr : VecMalloc(bytes); }

void VecInternalFree(void* block) {
    if (block != nullptr) {
        VecFree(block);
    }
}
void VecInternalFree_Avx(void* block) {
    if (block != nullptr) {
        VecFree(block);
    }
}
