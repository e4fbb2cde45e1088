#pragma once
// Kernel family of the IIR filters: one row of function pointers per code path, filled at compile
// time, and one table of the five rows indexed by the code path.
//
// The Generic row holds the reference recurrences (one sample at a time, no derived tables); the rows
// of the SIMD paths come from the files named after their instruction set, each compiled with that
// set's flags only, and hold the chunk drivers with the one-sample and block methods. Kernels check
// nothing, report nothing and allocate nothing: the entries (VecIir.cpp) have checked the arguments,
// the kind and the taps.

#include <cstdint>

#include "vector/VecStatus.h"
#include "vector/iir/VecIir.h"

// Kernel names and where each one lives: the per-path kernels are members of these rows and of
// the data kernels' rows (VecIirDataKernels.h) rather than functions of their own. With <P> one of
// Generic, Sse3, Ssse3, Sse41, Avx:
//   VecIirSetTapsDirectKernel_<P>           VecIirKernels::setTapsDirectF64
//   VecIirSetTapsBiquadKernel_<P>           VecIirKernels::setTapsBiquadF64
//   VecIirSetTapsBiquadF32Kernel_<P>        VecIirKernels::setTapsBiquadF32
//   VecIirSetTapsDirectF32Kernel_<P>        VecIirKernels::setTapsDirectF32
//   VecIirSetTapsBiquadDf1F32Kernel_<P>     SetTapsBiquadDf1F32 (VecIir.cpp), one for every path
//   VecIirCreateBiquadF32Kernel_<P>         CreateBiquadF32 (VecIir.cpp): CreateBiquad<P> with the
//                                           single-precision biquad tag
//   VecIirCreateBiquadKernel_<P>            CreateBiquad<P> (VecIir.cpp), behind the create entries
//   VecIirAllocBiquadF64_<P>, VecIirAllocBiquadF32_<P>
//                                           CreateBiquad<P, double>, CreateBiquad<P, float> (VecIir.cpp)
//   VecIirBiquadStateSize_<P>, VecIirBiquadStateSizeF64_<P>, VecIirBiquadStateSizeF32_<P>,
//   VecIirBiquadF32StateSize_<P>
//                                           LayoutF64, LayoutF32 (VecIir.cpp), one for every path with
//                                           the SIMD arrays on all but Generic; VecIirBiquadStateSizeF64
//                                           and VecIirBiquadStateSizeF32 (VecIir.h) take the path
//   VecIirBiquadStateInit_<P>, VecIirBiquadStateInitF64_<P>, VecIirBiquadStateInitF32_<P>,
//   VecIirBiquadF32StateInit_<P>            the layout step of CreateBiquad<P> (VecIir.cpp): the record
//                                           and array pointers from LayoutF64 or LayoutF32
//   VecIirF32DelayInit_<P>, VecIirLoadDelayLineF32_<P>
//                                           LoadDelayLineF32<P> (VecIir.cpp), the delay-line step of
//                                           CreateBiquad<P>: VecCopyF32_<P>, or VecZeroF32_<P>
//   VecIirSetBiquadTapsF64_<P>, VecIirSetBiquadTapsF32_<P>
//                                           SetTaps<P> (VecIir.cpp) for the biquad tags, behind the
//                                           set-taps entries; then setTapsBiquadF64 or setTapsBiquadF32
//   VecIirSetDirectTapsF32_<P>              VecIirKernels::setTapsDirectF32
//   VecIirSetDf1TapsF32_<P>                 SetTapsBiquadDf1F32 (VecIir.cpp), one for every path
//   VecIirBiquadDf1F32Kernel_<P>            VecIirKernels::filterBiquadDf1F32
//   VecIirSectionDf1F32Kernel_<P>           the loop over one section's samples in filterBiquadDf1F32
//   VecIirBiquadSampleF32_<P>               SampleBiquadF32 (VecIirSimdKernels.inl), inside
//                                           filterBiquadF32
// The next five rows, the double-state sample and block kernels, exist on the SIMD paths only:
//   VecIirSampleDirectF64Kernel_<P>, VecIirSampleDirectF32F64Kernel_<P>,
//   VecIirSampleDirectHistoryF32F64Kernel_<P>
//                                           SampleDirect<double> (VecIirSimdKernels.inl), inside
//                                           filterDirectF64 and filterDirectF32F64; for float data the
//                                           double output also goes to historyBuffer in the block
//                                           method's first samples
//   VecIirSampleBiquadF64Kernel_<P>, VecIirSampleBiquadF32F64Kernel_<P>
//                                           SampleBiquadF64 (VecIirSimdKernels.inl), inside
//                                           filterBiquadF64 and filterBiquadF32F64
//   VecIirBlockNumeratorF64Kernel_<P>, VecIirBlockNumeratorF32F64Kernel_<P>,
//   VecIirBlockNumeratorOrder2F64Kernel_<P>
//                                           NumeratorF64 (VecIirSimdKernels.inl) over double or float
//                                           input; the order-2 one is NumeratorF64 at order 2
//   VecIirBlockRecursiveF64Kernel_<P>, VecIirBlockRecursiveOrder2F64Kernel_<P>
//                                           RecursiveF64 with NoOutput (VecIirSimdKernels.inl); the
//                                           order-2 one is RecursiveF64 at order 2, and for a
//                                           one-section cascade RecursiveOrder2TableF64
//   VecIirBlockRecursiveF32F64Kernel_<P>    RecursiveF64 with FloatOutput: double values into
//                                           historyBuffer, floats into the caller's data (one
//                                           section: RecursiveOrder2TableF64 with FloatOutput)
//   VecIirDirectOrder2MatrixF32_Avx         BuildOrder2Matrix (VecIirSimdKernels.inl), called by the
//                                           float direct form's set-taps member at order 2
//   VecIirDirectForwardS16Kernel_<P>        VecIirDataKernels::blockNumeratorS16F32
//   VecIirDirectRecursiveS16Kernel_<P>      VecIirDataKernels::blockRecursiveS16F32
//   VecIirBiquadForwardS16Kernel_<P>        VecIirDataKernels::blockNumeratorOrder2S16F32
//   VecIirBiquadRecursiveS16Kernel_<P>      VecIirDataKernels::blockRecursiveOrder2S16F32
//   VecIirDirectForwardCF32Kernel_<P>       VecIirDataKernels::blockNumeratorCF32
//   VecIirDirectForwardCS16Kernel_<P>       VecIirDataKernels::blockNumeratorCS16CF32
//   VecIirDirectRecursiveCF32Kernel_<P>     VecIirDataKernels::blockRecursiveCF32
//   VecIirDirectRecursiveCS16Kernel_<P>     VecIirDataKernels::blockRecursiveCS16CF32
struct VecIirKernels {
    // Store taps that passed the entry's checks as normalised taps and, on the SIMD paths, rebuild
    // the derived tables. The direct forms take the order from delayLength, the biquad kinds the
    // section count from sectionCount.
    void (*setTapsBiquadF64)(const double* taps, VecIirState* state);
    void (*setTapsDirectF64)(const double* taps, VecIirState* state);
    void (*setTapsBiquadF32)(const float* taps, VecIirState* state);
    void (*setTapsDirectF32)(const float* taps, VecIirState* state);

    // Filter len >= 1 samples through a state of the named kind; src may equal dst.
    void (*filterBiquadF64)(const double* src, double* dst, int32_t len, VecIirState* state);
    void (*filterDirectF64)(const double* src, double* dst, int32_t len, VecIirState* state);
    void (*filterBiquadF32F64)(const float* src, float* dst, int32_t len, VecIirState* state);
    void (*filterDirectF32F64)(const float* src, float* dst, int32_t len, VecIirState* state);
    void (*filterBiquadF32)(const float* src, float* dst, int32_t len, VecIirState* state);
    void (*filterDirectF32)(const float* src, float* dst, int32_t len, VecIirState* state);
    void (*filterBiquadDf1F32)(const float* src, float* dst, int32_t len, VecIirState* state);
    // Lane banks (VecIirPackLanesF64, VecIirFilterLanesF64): the packed record of the path, and the
    // lanes filtered with exactly the arithmetic of filterBiquadF64 on one-section states.
    void (*packLanesF64)(const double* const* taps, int32_t lanes, int32_t sections, double* packed);
    void (*filterLanesF64)(const double* const* src, double* const* dst, const double* packed, double* const* delay,
                           int32_t lanes, int32_t sections, int32_t len, double addend);
};

extern const VecIirKernels* const VecIirKernelTable[VecPathCount];

extern const VecIirKernels VecIirKernels_Generic;
extern const VecIirKernels VecIirKernels_Sse3;
extern const VecIirKernels VecIirKernels_Ssse3;
extern const VecIirKernels VecIirKernels_Sse41;
extern const VecIirKernels VecIirKernels_Avx;
