#pragma once
// The real FFT's kernel sets: one row of function pointers per code path, filled at compile time,
// through which the drivers reach every routine of their own path. The Generic row comes from
// VecFftKernelsGeneric.cpp; the rows of the SIMD paths from the files named after their instruction
// set. A path that has no kernel of its own for a role points at the member of the path below it
// that its processor also runs; the rows say which.
//
// Kernels check nothing, report nothing and allocate nothing: the drivers (VecFft.cpp) check the
// specification and pointers and provide the work area. Complex data are interleaved float pairs
// unless a kernel names the blocks-of-four layout (values 4b .. 4b+3 stored as their four real parts
// and then their four imaginary parts). Forward kernels use e^(-2πi jk/M), inverse ones e^(+2πi jk/M);
// none normalises.

#include <cstdint>

#include "vector/VecStatus.h"
#include "vector/fft/VecFftSpec.h"

// The small-order routine tables: 24 entries per path and direction, entry 6·form + k:
// form 0 real of 2^k points (src, dst), form 1 the same scaled, form 2 complex of 2^k points,
// form 3 the same scaled. src may equal dst.
typedef void (*VecFftSmallRoutine)(const float* src, float* dst);
typedef void (*VecFftSmallScaledRoutine)(const float* src, float* dst, float factor);
struct VecFftSmallEntry {
    VecFftSmallRoutine plain;         // forms 0 and 2
    VecFftSmallScaledRoutine scaled;  // forms 1 and 3
};
enum : int32_t { VecFftSmallEntryCount = 24 };
extern const VecFftSmallEntry VecFftSmallForwardTable[VecPathCount][VecFftSmallEntryCount];
extern const VecFftSmallEntry VecFftSmallInverseTable[VecPathCount][VecFftSmallEntryCount];

// Kernel names and where each one lives. Most per-path kernels are reached only through the row of
// their path, so they are members of these rows rather than functions of their own; the name a
// kernel goes by, with <P> one of Generic, Sse3, Ssse3, Sse41, Avx:
//   VecFftBitReverseInPlace_<P>          VecFftKernelSet::bitReverseInPlace
//   VecFftBitReverse_<P>                 VecFftKernelSet::bitReverseCopy
//   VecFftComplexForwardMedium_<P>       VecFftKernelSet::forwardFused (inverse: inverseFused)
//   VecFftComplexForwardPasses_<P>       VecFftKernelSet::forwardBitRev (inverse: inverseBitRev)
//                                        The complex point count of these four is 64-bit, as for
//                                        the bit reversals; the Generic row's passes adapt the
//                                        generic kernel, whose count is 32-bit
//   VecFftComplexForwardLarge_<P>        VecFftKernelSet::forwardLarge (inverse: inverseLarge)
//   VecFftComplexForwardLargeStage_<P>   the rows' recursion of the large kernels, Level<1> of
//                                        VectorLarge (VecFftVectorKernels.inl); Generic: Level<depth>
//                                        of GenericLarge, depth 0 and up (VecFftKernelsGeneric.cpp)
//   VecFftComplexForwardCombine_Generic  VecFftJoinStagesCF32_Generic
//   VecFftRealForwardSplit_<P>           VecFftKernelSet::recombineForward; the vector paths' members
//                                        are functions of that name (declared below); Generic:
//                                        VecFftRealRecombineForward_Generic, which takes no direction
//   VecFftRealInverseMerge_<P>           VecFftKernelSet::recombineInverse, the same way (Generic:
//                                        VecFftRealRecombineInverse_Generic)
//   VecFftRealForward_<P>,               VecFftRealForwardKernel_<P>, VecFftRealInverseKernel_<P>
//   VecFftRealInverse_<P>                (declared below); the entries of that name (VecFft.h) take
//     (src, dst, spec, work)             one buffer and call these with it as src and dst
//   VecFftRealForwardRoutines,           VecFftSmallForwardTable, VecFftSmallInverseTable (above)
//   VecFftRealInverseRoutines
//   VecFftReal<D>Order<k>_Generic, VecFftReal<D>Order<k>Scaled_Generic,
//   VecFftComplex<D>Order<k>_Generic, VecFftComplex<D>Order<k>Scaled_Generic
//                                        the Generic rows of those tables, k = 2 .. 5 for 2^k points
//                                        and <D> Forward or Inverse: RealForward<2^k>,
//                                        RealForwardScaled<2^k>, RealInverse<2^k>,
//                                        RealInverseScaled<2^k>, Complex<inverse, 2^k> and
//                                        ComplexScaled<inverse, 2^k> (VecFftKernelsGeneric.cpp)
//   VecFftInitBitReversePairs_<P>        VecBitReverseBuildPairList (VecFftTables.h), one for every
//                                        path: the Generic row's VecFftTableBuilders::bitReverse
//   VecFftInitBitReverseBlocks_<P>       VecBitReverseBuildTiledTable with 6 (VecFftTables.h), one for
//                                        every vector path; below the tiled orders these paths build
//                                        the chunk table (VecBitReverseBuildBlockTable)
//   VecZeroU8_<P>                        VecFftTableBuilders::zero: ZeroBytes<P> (VecFft.cpp) over the
//                                        path's VecZeroU8Kernel_<P>
//   VecFftLargeSplitOrders_<P>           VecFftSplitOf (path, order): the rows Split<P> of VecFft.cpp
//   VecFftLargeBlockOrders_<P>           VecFftTileOf (path, order): the rows Tile<P> of VecFft.cpp
//                                        (the Avx path reads the Sse41 rows of both)
// The drivers' own names for the members they call, with <P> as above (<V> a vector path):
//   VecFftForwardCF32Kernel_<V>,         VecFftKernelSet::forwardFused, inverseFused
//   VecFftInverseCF32Kernel_<V>
//   VecFftForwardBitRevCF32Kernel_<V>,   VecFftKernelSet::forwardBitRev, inverseBitRev (Generic: the
//   VecFftInverseBitRevCF32Kernel_<V>    functions of those names, declared below)
//   VecBitReverseBlockInPlaceCF32_<V>,   VecFftKernelSet::bitReverseInPlace, bitReverseCopy (Generic:
//   VecBitReverseBlockCF32_<V>           VecBitReverseInPlaceCF32_Generic, VecBitReverseCF32_Generic)
//   VecFftRealRecombineForward_<V>,      VecFftKernelSet::recombineForward, recombineInverse
//   VecFftRealRecombineInverse_<V>
//   VecFftForwardLarge_<P>,              VecFftKernelSet::forwardLarge, inverseLarge
//   VecFftInverseLarge_<P>
//   VecMulConstInPlaceF32_<P>            VecFftKernelSet::mulConstInPlace
// The small-order routines, the block bit reversal, the block transfers and passes, and the split-format
// kernels carry their names as functions (declared below).
//
// The permutations and the recombination of the Sse3 and Ssse3 paths also go by a second family of
// names. The two families name the same routines, not copies; with <Q> Sse3 or Ssse3 (every Sse3
// permutation name has its Ssse3 twin, the number in a name is the element width in bits):
//   VecBitReverseInPlaceCF32_<Q>         VecFftBitReverseBlock_<Q> (pair table, the 4096-point tiles)
//   VecBitReverseBlockInPlaceCF32_<Q>    VecFftKernels_<Q>.bitReverseInPlace (VecFftBitReverseInPlace_<Q>)
//   VecBitReverseBlockCF32_<Q>           VecFftKernels_<Q>.bitReverseCopy (VecFftBitReverse_<Q>)
//   VecFftRealRecombineForward_Sse3      VecFftRealForwardSplit_Sse3, whose direction argument it leaves out
//   VecFftRealRecombineInverse_Sse3      VecFftRealInverseMerge_Sse3, the same way
//   VecBitReverseInPlace32_<Q>           VecFftBitReversePairsInPlaceF32_<Q>
//   VecBitReverseInPlace64_<Q>           VecFftBitReversePairsInPlace_<Q>
//   VecBitReverseInPlaceVector64_<Q>     VecFftBitReversePairsInPlaceWide_<Q>
//   VecBitReverseInPlace128_<Q>          VecFftBitReversePairsInPlaceC64_<Q>
//   VecBitReverse32_<Q>                  VecFftBitReversePairsF32_<Q>
//   VecBitReverse64_<Q>                  VecFftBitReversePairs_<Q>
//   VecBitReverseBlockInPlace32_<Q>      VecFftBitReverseInPlaceF32_<Q>
//   VecBitReverseBlockInPlace64_<Q>      VecFftBitReverseInPlaceF64_<Q>
//   VecBitReverseBlockInPlace128_<Q>     VecFftBitReverseInPlaceC64_<Q>
//   VecBitReverseBlock32_<Q>             VecFftBitReverseF32_<Q>
//   VecBitReverseBlock64_<Q>             VecFftBitReverseF64_<Q>
//   VecBitReverseBlock128_<Q>            VecFftBitReverseC64_<Q>
struct VecFftKernelSet {
    // Bit reversal of M complex values with the path's bitReverseTable (generic: pair list; vector
    // paths: block table), in place and from src into a distinct dst. M is a 64-bit count on every
    // path; the Generic row adapts the generic pair-list members, whose count is 32-bit.
    void (*bitReverseInPlace)(float* data, int64_t M, const int32_t* table);
    void (*bitReverseCopy)(const float* src, float* dst, int64_t M, const int32_t* table);
    // The M-point transforms with the bit reversal fused into the first pass (null on the generic
    // path): src natural order, dst natural order interleaved; src may equal dst. work: 8M bytes,
    // 16-byte aligned.
    void (*forwardFused)(const float* src, float* dst, int64_t M, const float* twiddles, const int32_t* bitReverse,
                         void* work);
    void (*inverseFused)(const float* src, float* dst, int64_t M, const float* twiddles, const int32_t* bitReverse,
                         void* work);
    // The M-point transforms of bit-reversed data in place: interleaved output for layout 1,
    // blocks-of-four for any other value (vector paths). The generic members ignore work and layout.
    void (*forwardBitRev)(float* data, int64_t M, const float* twiddles, void* work, int32_t layout);
    void (*inverseBitRev)(float* data, int64_t M, const float* twiddles, void* work, int32_t layout);
    // The large-order M = 2^m transforms from src into dst (src may equal dst), scaled by the
    // specification's factor when its switch for the direction is set. work: workBufferSize bytes.
    void (*forwardLarge)(const VecFftRealSpec* spec, const float* src, float* dst, int32_t m, void* work);
    void (*inverseLarge)(const VecFftRealSpec* spec, const float* src, float* dst, int32_t m, void* work);
    // Forward: the M-point spectrum Z in data becomes the packed real spectrum (slot 0 is the
    // driver's). Inverse: the packed spectrum src becomes 2·Z in dst slots 1 .. M-1 (src may be dst).
    // M is a 32-bit count here, on the vector paths too: the split and merge kernels of every path
    // share that form. direction is +1 for the split and -1 for the merge in every call; not read.
    void (*recombineForward)(float* data, int32_t M, int32_t direction, const float* table);
    void (*recombineInverse)(const float* src, float* dst, int32_t M, int32_t direction, const float* table);
    // The path's in-place scaling of len floats.
    VecStatus (*mulConstInPlace)(float factor, float* srcDst, int32_t len);
};

// The table builders of one path. Each writes its table at dst and returns the next 32-byte
// boundary behind the room it reserves. sine is a quarter-wave table of order p >= the table's order.
struct VecFftTableBuilders {
    VecStatus (*zero)(void* dst, int32_t len);
    float* (*sineTable)(int32_t order, float* dst);
    float* (*recombineForward)(int32_t order, const float* sine, int32_t p, float* dst);
    float* (*recombineInverse)(int32_t order, const float* sine, int32_t p, float* dst);
    int32_t* (*bitReverse)(int32_t m, int32_t* dst);
    float* (*twiddles)(int32_t e, const float* sine, int32_t p, float* dst);
    // All tables of a large order but the recombination ones; fills the pointer fields and
    // workBufferSize. area: the first 32-byte boundary at or behind bitReverseTable + align32(M + 4).
    float* (*largeTables)(VecFftRealSpec* spec, int32_t m, const float* sine, int32_t p, float* area, void* scratch);
};

extern const VecFftKernelSet* const VecFftKernelSetTable[VecPathCount];
extern const VecFftTableBuilders* const VecFftTableBuilderTable[VecPathCount];

extern const VecFftKernelSet VecFftKernels_Generic;
extern const VecFftKernelSet VecFftKernels_Sse3;
extern const VecFftKernelSet VecFftKernels_Ssse3;
extern const VecFftKernelSet VecFftKernels_Sse41;
extern const VecFftKernelSet VecFftKernels_Avx;

// The forward and inverse drivers of each path behind VecFftRealForward and VecFftRealInverse, with
// their checks; src and dst may be one block or two (then src is not written).
#define VEC_FFT_DECLARE_DRIVERS(P)                                                                               \
    VecStatus VecFftRealForwardKernel_##P(const float* src, float* dst, const VecFftRealSpec* spec, void* work); \
    VecStatus VecFftRealInverseKernel_##P(const float* src, float* dst, const VecFftRealSpec* spec, void* work);
VEC_FFT_DECLARE_DRIVERS(Generic)
VEC_FFT_DECLARE_DRIVERS(Sse3)
VEC_FFT_DECLARE_DRIVERS(Ssse3)
VEC_FFT_DECLARE_DRIVERS(Sse41)
VEC_FFT_DECLARE_DRIVERS(Avx)

// The small-order routines of each SIMD path's rows of the routine tables. Real routines of 4 to 32
// points (entries 2 .. 5 and 8 .. 11): the generic row's scalar scheme compiled for the path, the
// same bits (the Avx 8-point forward routines form one difference as a subtraction from zero, so a
// zero there may carry the other sign). Packed complex routines of 4 to 32 points (entries 14 .. 17
// and 20 .. 23): the SIMD paths agree to the bit; the scaled ones multiply the unscaled results by
// the factor. src may equal dst; no alignment beyond a float's.
#define VEC_FFT_DECLARE_PACKED_SMALL(P)                                                    \
    void VecFftRealForwardOrder2_##P(const float* src, float* dst);                        \
    void VecFftRealForwardOrder3_##P(const float* src, float* dst);                        \
    void VecFftRealForwardOrder4_##P(const float* src, float* dst);                        \
    void VecFftRealForwardOrder5_##P(const float* src, float* dst);                        \
    void VecFftRealInverseOrder2_##P(const float* src, float* dst);                        \
    void VecFftRealInverseOrder3_##P(const float* src, float* dst);                        \
    void VecFftRealInverseOrder4_##P(const float* src, float* dst);                        \
    void VecFftRealInverseOrder5_##P(const float* src, float* dst);                        \
    void VecFftRealForwardOrder2Scaled_##P(const float* src, float* dst, float factor);    \
    void VecFftRealForwardOrder3Scaled_##P(const float* src, float* dst, float factor);    \
    void VecFftRealForwardOrder4Scaled_##P(const float* src, float* dst, float factor);    \
    void VecFftRealForwardOrder5Scaled_##P(const float* src, float* dst, float factor);    \
    void VecFftRealInverseOrder2Scaled_##P(const float* src, float* dst, float factor);    \
    void VecFftRealInverseOrder3Scaled_##P(const float* src, float* dst, float factor);    \
    void VecFftRealInverseOrder4Scaled_##P(const float* src, float* dst, float factor);    \
    void VecFftRealInverseOrder5Scaled_##P(const float* src, float* dst, float factor);    \
    void VecFftComplexForwardOrder2_##P(const float* src, float* dst);                     \
    void VecFftComplexInverseOrder2_##P(const float* src, float* dst);                     \
    void VecFftComplexForwardOrder3_##P(const float* src, float* dst);                     \
    void VecFftComplexInverseOrder3_##P(const float* src, float* dst);                     \
    void VecFftComplexForwardOrder2Scaled_##P(const float* src, float* dst, float factor); \
    void VecFftComplexInverseOrder2Scaled_##P(const float* src, float* dst, float factor); \
    void VecFftComplexForwardOrder3Scaled_##P(const float* src, float* dst, float factor); \
    void VecFftComplexInverseOrder3Scaled_##P(const float* src, float* dst, float factor); \
    void VecFftComplexForwardOrder4_##P(const float* src, float* dst);                     \
    void VecFftComplexInverseOrder4_##P(const float* src, float* dst);                     \
    void VecFftComplexForwardOrder5_##P(const float* src, float* dst);                     \
    void VecFftComplexInverseOrder5_##P(const float* src, float* dst);                     \
    void VecFftComplexForwardOrder4Scaled_##P(const float* src, float* dst, float factor); \
    void VecFftComplexInverseOrder4Scaled_##P(const float* src, float* dst, float factor); \
    void VecFftComplexForwardOrder5Scaled_##P(const float* src, float* dst, float factor); \
    void VecFftComplexInverseOrder5Scaled_##P(const float* src, float* dst, float factor);
VEC_FFT_DECLARE_PACKED_SMALL(Sse3)
VEC_FFT_DECLARE_PACKED_SMALL(Ssse3)
VEC_FFT_DECLARE_PACKED_SMALL(Sse41)
VEC_FFT_DECLARE_PACKED_SMALL(Avx)

// The Avx rows' own one- and two-point routines (the other rows share the generic row's).
void VecFftRealOrder0_Avx(const float* src, float* dst);
void VecFftRealOrder1_Avx(const float* src, float* dst);
void VecFftRealOrder0Scaled_Avx(const float* src, float* dst, float factor);
void VecFftRealOrder1Scaled_Avx(const float* src, float* dst, float factor);
void VecFftComplexOrder0_Avx(const float* src, float* dst);
void VecFftComplexOrder1_Avx(const float* src, float* dst);
void VecFftComplexOrder0Scaled_Avx(const float* src, float* dst, float factor);
void VecFftComplexOrder1Scaled_Avx(const float* src, float* dst, float factor);
// The address of p as an integer: the Avx path's 32-point complex routines read their buffers'
// addresses through it for their alignment test.
uintptr_t VecPointerAddress_Avx(const void* p);

// Split-format kernels of the Ssse3 and Sse41 paths (no caller in the library). Split data: an array
// of real parts and one of imaginary parts. twiddles: the path's twiddle table for n points;
// bitReverse: the block bit-reversal table for n points; work: 16-byte aligned.
//   Medium: natural-order split input to natural-order split output, 8 <= n <= 2^17; reOut = reIn with
//     imOut = imIn allowed; work 8n bytes (untouched for n = 8).
//   Passes: split arrays holding the input in bit-reversed order, transformed in place; n >= 64; work
//     8n bytes.
//   Residues: region l (points l·n .. l·n + n - 1, blocks of four) of the output receives the
//     transform of the points 8j + l of the 8n source points, l = 0 .. 3; n >= 64. Interleaved form:
//     src may equal dst; work 32n bytes, unused when dst is 16-byte aligned and not src. Split form:
//     out (16-byte aligned) is its own work area.
//   Radix8: eight m-point transforms in blocks (S_l at point l·m, 16-byte aligned) combined into output
//     points k + q·m, k < count (count a multiple of 4, <= m), with the records of the radix-8 stage
//     of span 8m (m/4 records: for l = 1 .. 7 four cosines of 2π·l·k/8m, then four negated sines).
#define VEC_FFT_DECLARE_SPLIT_DIRECTION(P, Dir, MediumCount)                                                           \
    void VecFftSplit##Dir##Medium_##P(const float* reIn, const float* imIn, float* reOut, float* imOut, MediumCount n, \
                                      const float* twiddles, const int32_t* bitReverse, void* work);                   \
    void VecFftSplit##Dir##Passes_##P(float* re, float* im, int64_t n, const float* twiddles, void* work);             \
    void VecFftSplit##Dir##ResiduesInterleaved_##P(const float* src, float* dst, int64_t n, const float* twiddles,     \
                                                   const int32_t* bitReverse, void* work);                             \
    void VecFftSplit##Dir##Residues_##P(const float* re, const float* im, float* out, int64_t n,                       \
                                        const float* twiddles, const int32_t* bitReverse);                             \
    void VecFftSplit##Dir##Radix8Interleaved_##P(const float* src, float* dst, int64_t m, int64_t count,               \
                                                 const float* twiddles);                                               \
    void VecFftSplit##Dir##Radix8_##P(const float* src, float* reOut, float* imOut, int64_t m, int32_t count,          \
                                      const float* twiddles);
// Medium takes n as a signed 32-bit value; on Sse3, whose members are also the split members of the
// middle-order family (below), as a 64-bit count like that family's other vector members.
VEC_FFT_DECLARE_SPLIT_DIRECTION(Sse3, Forward, int64_t)
VEC_FFT_DECLARE_SPLIT_DIRECTION(Sse3, Inverse, int64_t)
VEC_FFT_DECLARE_SPLIT_DIRECTION(Ssse3, Forward, int32_t)
VEC_FFT_DECLARE_SPLIT_DIRECTION(Ssse3, Inverse, int32_t)
VEC_FFT_DECLARE_SPLIT_DIRECTION(Sse41, Forward, int32_t)
VEC_FFT_DECLARE_SPLIT_DIRECTION(Sse41, Inverse, int32_t)
// The Sse3 split members also go by the names of the middle-order kernel family (natural-order input,
// and input in bit-reversed order); these are the same routines, not copies.
inline constexpr auto& VecFftForwardSplitF32Kernel_Sse3 = VecFftSplitForwardMedium_Sse3;
inline constexpr auto& VecFftForwardBitRevSplitF32Kernel_Sse3 = VecFftSplitForwardPasses_Sse3;
inline constexpr auto& VecFftInverseSplitF32Kernel_Sse3 = VecFftSplitInverseMedium_Sse3;
inline constexpr auto& VecFftInverseBitRevSplitF32Kernel_Sse3 = VecFftSplitInversePasses_Sse3;

// The permutations of every SIMD path (no caller in the library): element j of n moves to position
// rev(j) (the reversal of log2 n bits), for elements of 4 (F32), 8 (none, Wide, F64) or 16 bytes
// (C64), any alignment. Pair members: the pair table for n elements, any power of two (in place:
// nothing to do below 4). Block members: the block table for n elements, n >= 8. Out of place: src
// and dst do not overlap. No table lists them (VecFftKernelSet holds none): a path's list of these
// routines would count thirteen, the in-place pair member of 4-byte elements twice, and both entries
// would be this one function.
#define VEC_FFT_DECLARE_PERMUTATIONS(P)                                                             \
    void VecFftBitReversePairsInPlaceF32_##P(void* buf, int64_t n, const int32_t* table);           \
    void VecFftBitReversePairsInPlace_##P(void* buf, int64_t n, const int32_t* table);              \
    void VecFftBitReversePairsInPlaceWide_##P(void* buf, int64_t n, const int32_t* table);          \
    void VecFftBitReversePairsInPlaceC64_##P(void* buf, int64_t n, const int32_t* table);           \
    void VecFftBitReversePairsF32_##P(const void* src, void* dst, int64_t n, const int32_t* table); \
    void VecFftBitReversePairs_##P(const void* src, void* dst, int64_t n, const int32_t* table);    \
    void VecFftBitReverseInPlaceF32_##P(void* buf, int64_t n, const int32_t* table);                \
    void VecFftBitReverseInPlaceF64_##P(void* buf, int64_t n, const int32_t* table);                \
    void VecFftBitReverseInPlaceC64_##P(void* buf, int64_t n, const int32_t* table);                \
    void VecFftBitReverseF32_##P(const void* src, void* dst, int64_t n, const int32_t* table);      \
    void VecFftBitReverseF64_##P(const void* src, void* dst, int64_t n, const int32_t* table);      \
    void VecFftBitReverseC64_##P(const void* src, void* dst, int64_t n, const int32_t* table);
VEC_FFT_DECLARE_PERMUTATIONS(Sse3)
VEC_FFT_DECLARE_PERMUTATIONS(Ssse3)
VEC_FFT_DECLARE_PERMUTATIONS(Sse41)
VEC_FFT_DECLARE_PERMUTATIONS(Avx)

// The block transfers and block radix passes of the SIMD paths' large orders. Copy: len bytes from
// src to dst (no overlap); VecErrNullPointer, then VecErrBadLength for len < 1. Gather: rows of cols
// points (a multiple of 8), stride points apart in src, packed into buf; scatter: back, turning blocks
// of four into interleaved points when toInterleaved is 1. Radix passes: count groups of R legs of m
// points (a multiple of 4) in blocks of four, leg l of group g at point g·R·m + l·m; the twiddle table
// holds, per run of four points of a leg, R - 1 slots of four real parts then four imaginary parts,
// slot s for leg rev(s + 1); output k to leg k. Radix 2 and 4 from src to dst (may be equal), radix 8
// in place in buf (the second pointer is ignored). Planar gather and scatter: as gather and scatter,
// the rows' points in a plane of real parts and one of imaginary parts (stride in floats), blocks of
// four in buf. The radix-2 passes and the planar members have no caller in the library.
#define VEC_FFT_DECLARE_BLOCK_PASSES(P)                                                                            \
    VecStatus VecFftBlockCopy_##P(const float* src, float* dst, int32_t len);                                      \
    void VecFftBlockGather_##P(const float* src, float* buf, uint32_t stride, uint32_t rows, int32_t cols);        \
    void VecFftBlockScatter_##P(float* dst, const float* buf, uint32_t stride, uint32_t rows, int32_t cols,        \
                                int32_t toInterleaved);                                                            \
    void VecFftBlockRadix4Forward_##P(const float* src, float* dst, uint32_t m, uint32_t count, const float* tw);  \
    void VecFftBlockRadix4Inverse_##P(const float* src, float* dst, uint32_t m, uint32_t count, const float* tw);  \
    void VecFftBlockRadix8Forward_##P(float* buf, float* other, uint32_t m, uint32_t count, const float* tw);      \
    void VecFftBlockRadix8Inverse_##P(float* buf, float* other, uint32_t m, uint32_t count, const float* tw);      \
    void VecFftBlockRadix2Forward_##P(const float* src, float* dst, uint32_t m, uint32_t count, const float* tw);  \
    void VecFftBlockRadix2Inverse_##P(const float* src, float* dst, uint32_t m, uint32_t count, const float* tw);  \
    void VecFftBlockGatherPlanar_##P(const float* re, const float* im, float* buf, uint32_t stride, uint32_t rows, \
                                     int32_t cols);                                                                \
    void VecFftBlockScatterPlanar_##P(float* re, float* im, const float* buf, uint32_t stride, uint32_t rows,      \
                                      int32_t cols);
// The real split and merge steps of the vector paths (the kernel sets' recombineForward and
// recombineInverse): 128-bit code of four bin pairs a step over the grouped tables; n >= 8 complex points.
#define VEC_FFT_DECLARE_SPLIT_MERGE(P)                                                                  \
    void VecFftRealForwardSplit_##P(float* buf, int32_t n, int32_t direction, const float* splitTable); \
    void VecFftRealInverseMerge_##P(const float* src, float* dst, int32_t n, int32_t direction,         \
                                    const float* mergeTable);
VEC_FFT_DECLARE_SPLIT_MERGE(Sse3)
VEC_FFT_DECLARE_SPLIT_MERGE(Ssse3)
VEC_FFT_DECLARE_SPLIT_MERGE(Sse41)
VEC_FFT_DECLARE_SPLIT_MERGE(Avx)

// The pair-table permutation of n interleaved points of buf in place (nothing below four points);
// pairTable is VecBitReverseBuildPairList's table for n. The large kernels run it on 4096-point tiles.
#define VEC_FFT_DECLARE_BIT_REVERSE_BLOCK(P) \
    void VecFftBitReverseBlock_##P(float* buf, int64_t n, const int32_t* pairTable);
VEC_FFT_DECLARE_BIT_REVERSE_BLOCK(Sse3)
VEC_FFT_DECLARE_BIT_REVERSE_BLOCK(Ssse3)
VEC_FFT_DECLARE_BIT_REVERSE_BLOCK(Sse41)
VEC_FFT_DECLARE_BIT_REVERSE_BLOCK(Avx)

VEC_FFT_DECLARE_BLOCK_PASSES(Sse3)
VEC_FFT_DECLARE_BLOCK_PASSES(Ssse3)
VEC_FFT_DECLARE_BLOCK_PASSES(Sse41)
VEC_FFT_DECLARE_BLOCK_PASSES(Avx)

// The generic path's kernels that other paths and the table builders share.
void VecBitReverseInPlaceCF32_Generic(float* data, int32_t M, const int32_t* table);
void VecBitReverseCF32_Generic(const float* src, float* dst, int32_t M, const int32_t* table);
void VecFftForwardBitRevCF32Kernel_Generic(float* data, int32_t M, const float* twiddles);
void VecFftInverseBitRevCF32Kernel_Generic(float* data, int32_t M, const float* twiddles);
void VecFftRealRecombineForward_Generic(float* data, int32_t M, const float* table);
void VecFftRealRecombineInverse_Generic(const float* src, float* dst, int32_t M, const float* table);
// Radix-2 join stages, forward and inverse: total/blockLen consecutive transformed blocks of blockLen
// values (natural order) become one transform of total values, in place. twiddles: W_total^j for
// j < total/4 as (cos, -sin) pairs; tile: the values of one block pair worked on together (tile/2
// from each half, at least 1 and at most the half); the order of work gives no other bits. The
// direction argument is not read.
void VecFftJoinStagesCF32_Generic(float* data, int32_t total, int32_t blockLen, const float* twiddles, int32_t flag,
                                  int32_t tile);
void VecFftComplexInverseCombine_Generic(float* data, int32_t total, int32_t blockLen, const float* twiddles,
                                         int32_t direction, int32_t tile);
// The Avx path's copies of the two, the same operations in the same order.
void VecFftComplexForwardCombine_Avx(float* data, int32_t total, int32_t blockLen, const float* twiddles,
                                     int32_t direction, int32_t tile);
void VecFftComplexInverseCombine_Avx(float* data, int32_t total, int32_t blockLen, const float* twiddles,
                                     int32_t direction, int32_t tile);

// The small-order routines shared by the tables (the generic row's members).
void VecFftSmallRealOrder0F32(const float* src, float* dst);
void VecFftSmallRealOrder1F32(const float* src, float* dst);
void VecFftSmallRealOrder0ScaledF32(const float* src, float* dst, float factor);
void VecFftSmallRealOrder1ScaledF32(const float* src, float* dst, float factor);
void VecFftSmallComplexOrder0CF32(const float* src, float* dst);
void VecFftSmallComplexOrder1CF32(const float* src, float* dst);
void VecFftSmallComplexOrder0ScaledCF32(const float* src, float* dst, float factor);
void VecFftSmallComplexOrder1ScaledCF32(const float* src, float* dst, float factor);
