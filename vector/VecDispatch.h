#pragma once
// Choice of the vector library's code path.
//
// VecInitDispatch chooses the path once, at module start, before any vector operation runs; every
// public operation then jumps through its own table of five per-path entries at VecCodePath.

#include <atomic>
#include <cstdint>

#include "vector/VecStatus.h"

struct VecCpuProbe;

// Bits of the processor feature mask.
enum : uint64_t {
    VecCpuFeatureMmx = 1u << 0,         // leaf 1 EDX 23
    VecCpuFeatureSse = 1u << 1,         // EDX 25
    VecCpuFeatureSse2 = 1u << 2,        // EDX 26
    VecCpuFeatureSse3 = 1u << 3,        // ECX 0
    VecCpuFeatureSsse3 = 1u << 4,       // ECX 9
    VecCpuFeatureMovbe = 1u << 5,       // ECX 22
    VecCpuFeatureSse41 = 1u << 6,       // ECX 19
    VecCpuFeatureSse42 = 1u << 7,       // ECX 20
    VecCpuFeatureAvx = 1u << 8,         // ECX 28
    VecCpuFeatureOsAvx = 1u << 9,       // the operating system saves the AVX state
    VecCpuFeatureAes = 1u << 10,        // ECX 25
    VecCpuFeaturePclmulqdq = 1u << 11,  // ECX 1
};

// The code path, 0 Generic to 4 Avx. Written by VecInitDispatch (and by the test hook); read by every
// public operation.
extern std::atomic<int32_t> VecCodePath;

inline int32_t VecCurrentCodePath() { return VecCodePath.load(std::memory_order_relaxed); }

// The feature bits each path's kernels need, indexed by path: the instruction sets its files are
// compiled for, those of the lower paths included (the Avx files' POPCNT comes with every processor
// that has AVX). Choosing a path and checking one both follow this table.
extern const uint64_t VecCodePathNeeds[VecPathCount];

// Chooses VecCodePath from the feature mask: the highest path whose needs the processor meets. Returns
// VecOk on a GenuineIntel processor and VecWarnNotGenuineIntel otherwise; the path is chosen either way.
VecStatus VecInitDispatch();

// Stores the processor's feature mask through mask and returns 1; the mask is read from the processor
// at the first call and remembered. Returns 0 for a null mask.
int32_t VecQueryCpuFeatureMask(uint64_t* mask);

// The feature mask of the processor that probe describes (leaf 1; XGETBV only with OSXSAVE and AVX).
// Returns 1.
int32_t VecBuildCpuFeatureMask(const VecCpuProbe& probe, uint64_t* mask);

// The code path VecInitDispatch takes for a feature mask: the highest path whose VecCodePathNeeds the
// mask holds.
int32_t VecCodePathFromMask(uint64_t mask);

// The path and status VecInitDispatch arrives at on the processor that probe describes.
VecStatus VecChooseCodePath(const VecCpuProbe& probe, int32_t* path);

// 1 when this processor can run the kernels of path: its VecCodePathNeeds are in the feature mask.
int32_t VecCodePathSupported(int32_t path);
