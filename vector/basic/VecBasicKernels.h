#pragma once
// Kernel families of the vector library's basic operations.
//
// Each family has one row of function pointers per code path, filled at compile time, and one table of
// the five rows indexed by the code path. The Generic row holds plain loops; the rows of the SIMD paths
// come from the files named after their instruction set, each compiled with that set's flags only.
// Kernels check nothing, report nothing and allocate nothing; the entries (VecBasic.h) check first.
// Unless a kernel says otherwise, a destination may equal a source but must not overlap it otherwise.

#include <cstdint>

#include "vector/VecStatus.h"

// Copy, zero and move.
struct VecMoveKernels {
    // Copies bytes from src to dst, which do not overlap; large copies bypass the cache.
    void (*copy)(const void* src, void* dst, int64_t bytes);
    // Sets bytes from dst on to 0, any alignment; returns dst.
    void* (*zero)(void* dst, int64_t bytes);
    // Copies len floats; the ranges may overlap.
    void (*moveF32)(const float* src, float* dst, int32_t len);
};

// Fills. setF32 and setF64 take the value's bit pattern. The fill<W> kernels (null in the Generic row)
// copy a W-bit pattern from value into count elements and return dst; above 1 MiB of data and above
// the largest cache they write with streaming stores.
struct VecFillKernels {
    float* (*setF32)(uint32_t pattern, float* dst, int32_t len);
    double* (*setF64)(uint64_t pattern, double* dst, int32_t len);
    void* (*fill16)(const void* value, void* dst, int32_t count);
    void* (*fill32)(const void* value, void* dst, int32_t count);
    void* (*fill64)(const void* value, void* dst, int32_t count);
    void* (*fill128)(const void* value, void* dst, int32_t count);
};

// Elementwise arithmetic and conversions, bit-identical on every path.
struct VecArithKernels {
    void (*addF32)(const float* src1, const float* src2, float* dst, int32_t len);  // src1 + src2
    void (*subF32)(const float* src1, const float* src2, float* dst, int32_t len);  // src2 - src1
    void (*addConstF32)(const float* src, float value, float* dst, int32_t len);
    void (*addConstF64)(const double* src, double value, double* dst, int32_t len);
    void (*mulConstF32)(const float* src, float value, float* dst, int32_t len);
    void (*mulConstF64)(const double* src, double value, double* dst, int32_t len);
    void (*addProductF32)(const float* src1, const float* src2, float* srcDst, int32_t len);  // += src1·src2
    void (*mulComplexCF32)(const float* src1, const float* src2, float* dst, int32_t len);    // len pairs
    void (*sqrF32)(const float* src, float* dst, int32_t len);
    void (*absF32)(const float* src, float* dst, int32_t len);
    void (*convertS16ToF32)(const int16_t* src, float* dst, int32_t len);
    void (*convertS32ToF32)(const int32_t* src, float* dst, int32_t len);
    void (*convertF32ToF64)(const float* src, double* dst, int32_t len);
    void (*convertF64ToF32)(const double* src, float* dst, int32_t len);
};

// Reductions over len >= 1 elements. A minimum or maximum is the value that a scan from element 0,
// taking an element when it is strictly below (above) the one held, arrives at: a NaN counts only as
// element 0. Which zero is returned when +0 and -0 are both extreme is left open. The dot product's
// sums may be associated differently on each path.
struct VecReduceKernels {
    float (*maxF32)(const float* src, int32_t len);
    float (*maxIndexF32)(const float* src, int32_t len, int32_t* index);  // the first index of the maximum
    void (*minMaxF32)(const float* src, int32_t len, float* min, float* max);
    float (*dotProductF32)(const float* src1, const float* src2, int32_t len);
};

// Complex magnitudes. Pairs are stored real part first; split forms take the parts from two arrays.
// The integer forms give the magnitude times 2^-scaleFactor, rounded to nearest (ties to even) and
// saturated to the output type.
struct VecMagnitudeKernels {
    void (*cf32)(const float* src, float* dst, int32_t len);
    void (*splitF32)(const float* srcRe, const float* srcIm, float* dst, int32_t len);
    void (*cf64)(const double* src, double* dst, int32_t len);
    void (*splitF64)(const double* srcRe, const double* srcIm, double* dst, int32_t len);
    void (*cs16ToF32)(const int16_t* src, float* dst, int32_t len);
    void (*scaledCS16)(const int16_t* src, int16_t* dst, int32_t len, int32_t scaleFactor);
    void (*splitScaledS16)(const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int32_t len, int32_t scaleFactor);
    void (*scaledCS32)(const int32_t* src, int32_t* dst, int32_t len, int32_t scaleFactor);
};

// Complex phases, atan2(im, re) in radians.
struct VecPhaseKernels {
    void (*cf32)(const float* src, float* dst, int32_t len);
    void (*splitF32)(const float* srcRe, const float* srcIm, float* dst, int64_t len);
};

// Reversal of element order, bit patterns unchanged; copy forms need non-overlapping vectors.
struct VecReverseKernels {
    void (*f32)(const float* src, float* dst, int32_t len);
    void (*inPlaceF32)(float* srcDst, int32_t len);
    void (*s16)(const int16_t* src, int16_t* dst, int32_t len);
    void (*inPlaceS16)(int16_t* srcDst, int32_t len);
    void (*u8)(const uint8_t* src, uint8_t* dst, int32_t len);
    void (*inPlaceU8)(uint8_t* srcDst, int32_t len);
};

// The family tables, indexed by code path.
extern const VecMoveKernels* const VecMoveKernelTable[VecPathCount];
extern const VecFillKernels* const VecFillKernelTable[VecPathCount];
extern const VecArithKernels* const VecArithKernelTable[VecPathCount];
extern const VecReduceKernels* const VecReduceKernelTable[VecPathCount];
extern const VecMagnitudeKernels* const VecMagnitudeKernelTable[VecPathCount];
extern const VecPhaseKernels* const VecPhaseKernelTable[VecPathCount];
extern const VecReverseKernels* const VecReverseKernelTable[VecPathCount];

// The rows of one path, and the kernels that other parts of the library call by name.
#define VEC_DECLARE_PATH_KERNELS(P)                                             \
    extern const VecMoveKernels VecMoveKernels_##P;                             \
    extern const VecFillKernels VecFillKernels_##P;                             \
    extern const VecArithKernels VecArithKernels_##P;                           \
    extern const VecReduceKernels VecReduceKernels_##P;                         \
    extern const VecMagnitudeKernels VecMagnitudeKernels_##P;                   \
    extern const VecPhaseKernels VecPhaseKernels_##P;                           \
    extern const VecReverseKernels VecReverseKernels_##P;                       \
    void VecCopyF32Kernel_##P(const void* src, void* dst, int64_t bytes);       \
    void* VecZeroU8Kernel_##P(void* dst, int64_t bytes);                        \
    float* VecSetF32Kernel_##P(uint32_t pattern, float* dst, int32_t len);      \
    double* VecSetF64Kernel_##P(uint64_t pattern, double* dst, int32_t len);    \
    void VecMagnitudeCF32Kernel_##P(const float* src, float* dst, int32_t len); \
    void VecPhaseCF32Kernel_##P(const float* src, float* dst, int32_t len);     \
    void VecReverseF32Kernel_##P(const float* src, float* dst, int32_t len);    \
    void VecReverseInPlaceF32Kernel_##P(float* srcDst, int32_t len);

#define VEC_DECLARE_FILL_KERNELS(P)                                         \
    void* VecFill16Kernel_##P(const void* value, void* dst, int32_t count); \
    void* VecFill32Kernel_##P(const void* value, void* dst, int32_t count); \
    void* VecFill64Kernel_##P(const void* value, void* dst, int32_t count); \
    void* VecFill128Kernel_##P(const void* value, void* dst, int32_t count);

VEC_DECLARE_PATH_KERNELS(Generic)
VEC_DECLARE_PATH_KERNELS(Sse3)
VEC_DECLARE_PATH_KERNELS(Ssse3)
VEC_DECLARE_PATH_KERNELS(Sse41)
VEC_DECLARE_PATH_KERNELS(Avx)

// The scale kernels of the order-0 IIR gain and VecMulConstF32/F64. The Sse41 path has none of its own:
// its rows use the Ssse3 members.
#define VEC_DECLARE_SCALE_KERNELS(P)                                                       \
    void VecMulConstF32Kernel_##P(const float* src, float value, float* dst, int32_t len); \
    void VecMulConstF64Kernel_##P(const double* src, double value, double* dst, int32_t len);
VEC_DECLARE_SCALE_KERNELS(Generic)
VEC_DECLARE_SCALE_KERNELS(Sse3)
VEC_DECLARE_SCALE_KERNELS(Ssse3)
VEC_DECLARE_SCALE_KERNELS(Avx)
VEC_DECLARE_FILL_KERNELS(Sse3)
VEC_DECLARE_FILL_KERNELS(Ssse3)
VEC_DECLARE_FILL_KERNELS(Sse41)
VEC_DECLARE_FILL_KERNELS(Avx)

// The SSE3 path's 16-bit fill for whole blocks: count (1 to 2^31 - 1) copies of *value from dst on,
// the value read once; returns dst.
uint16_t* VecSetS16Kernel_Sse3(const uint16_t* value, uint16_t* dst, uint32_t count);

// The fill kernels' cache size, -1 when unknown: VecFillCacheSizeOn of this processor (or of a test's
// VecKernelCpuProbe), asked afresh on every big fill; nothing is kept between calls.
int64_t VecFillCacheSizeForKernels();

// The size above which the copy kernels write with streaming stores: the largest cache that
// VecGetCacheSize knows (or that a test's VecKernelCpuProbe names), at least 1 MiB; -1 when the cache
// size is unknown (never stream).
int64_t VecCopyStreamingThreshold();

// These two are static so that each instruction-set file keeps its own copy.
// When a fill of count elements of widthBytes each, from an element-aligned address, is a big fill:
// more than 1 MiB of data.
static inline bool VecFillIsBig(int64_t count, int32_t widthBytes) { return count > (int64_t{1} << 20) / widthBytes; }

// When a big fill writes its remaining count elements with streaming stores: the cache size is known
// (cacheBytes >= 0) and the fill is larger than the cache.
static inline bool VecFillStreams(int64_t remaining, int32_t widthBytes, int64_t cacheBytes) {
    return cacheBytes >= 0 && remaining > cacheBytes / widthBytes;
}
