#pragma once
// Hooks for tests and benchmarks only. Production code never calls them: the code path is chosen once
// by VecInitDispatch, the heap is the C heap and the fill kernels read the processor itself.

#include <cstdint>

#include "vector/memory/VecMemory.h"

struct VecCpuProbe;

// Sets VecCodePath to path when this processor supports it and returns the previous path; returns -1
// and changes nothing otherwise. Not for use while other threads run vector operations.
int32_t VecTestSetCodePath(int32_t path);

// Selects a code path for a scope and restores the previous one on leaving it.
class VecScopedCodePath {
public:
    explicit VecScopedCodePath(int32_t path) : previous_(VecTestSetCodePath(path)) {}
    ~VecScopedCodePath() {
        if (previous_ >= 0) {
            VecTestSetCodePath(previous_);
        }
    }
    VecScopedCodePath(const VecScopedCodePath&) = delete;
    VecScopedCodePath& operator=(const VecScopedCodePath&) = delete;

    // False when the processor cannot run the path; the path was then left unchanged.
    bool Selected() const { return previous_ >= 0; }

private:
    int32_t previous_;
};

// Replaces the heap behind VecMalloc and VecFree (null restores the C heap) and reports the old hooks.
void VecTestSetAllocatorHooks(VecAllocateHook allocate, VecReleaseHook release, VecAllocateHook* oldAllocate,
                              VecReleaseHook* oldRelease);

// Replaces the probe the fill kernels read their cache size from (null restores the hardware probe);
// returns the previous one.
const VecCpuProbe* VecTestSetKernelCpuProbe(const VecCpuProbe* probe);
