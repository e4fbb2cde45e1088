#include "vector/basic/VecBasic.h"

#include <cstring>

#include "vector/VecDispatch.h"
#include "vector/VecEntry.h"
#include "vector/basic/VecBasicKernels.h"

// One table per kernel family, filled at compile time.
const VecMoveKernels* const VecMoveKernelTable[VecPathCount] = {
    &VecMoveKernels_Generic, &VecMoveKernels_Sse3, &VecMoveKernels_Ssse3, &VecMoveKernels_Sse41, &VecMoveKernels_Avx};
const VecFillKernels* const VecFillKernelTable[VecPathCount] = {
    &VecFillKernels_Generic, &VecFillKernels_Sse3, &VecFillKernels_Ssse3, &VecFillKernels_Sse41, &VecFillKernels_Avx};
const VecArithKernels* const VecArithKernelTable[VecPathCount] = {&VecArithKernels_Generic, &VecArithKernels_Sse3,
                                                                  &VecArithKernels_Ssse3, &VecArithKernels_Sse41,
                                                                  &VecArithKernels_Avx};
const VecReduceKernels* const VecReduceKernelTable[VecPathCount] = {&VecReduceKernels_Generic, &VecReduceKernels_Sse3,
                                                                    &VecReduceKernels_Ssse3, &VecReduceKernels_Sse41,
                                                                    &VecReduceKernels_Avx};
const VecMagnitudeKernels* const VecMagnitudeKernelTable[VecPathCount] = {
    &VecMagnitudeKernels_Generic, &VecMagnitudeKernels_Sse3, &VecMagnitudeKernels_Ssse3, &VecMagnitudeKernels_Sse41,
    &VecMagnitudeKernels_Avx};
const VecPhaseKernels* const VecPhaseKernelTable[VecPathCount] = {&VecPhaseKernels_Generic, &VecPhaseKernels_Sse3,
                                                                  &VecPhaseKernels_Ssse3, &VecPhaseKernels_Sse41,
                                                                  &VecPhaseKernels_Avx};
const VecReverseKernels* const VecReverseKernelTable[VecPathCount] = {&VecReverseKernels_Generic,
                                                                      &VecReverseKernels_Sse3, &VecReverseKernels_Ssse3,
                                                                      &VecReverseKernels_Sse41, &VecReverseKernels_Avx};

namespace {

// One template per operation; the entry of path P checks and then calls the kernel of path P.

template <int P>
VecStatus CopyF32(const float* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    QD_ASSERT(VecSameOrApart<float>(src, dst, len), "destination and source are one vector or apart");
    VecMoveKernelTable[P]->copy(src, dst, int64_t{len} * 4);
    return VecOk;
}
template <int P>
VecStatus CopyF64(const double* src, double* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    QD_ASSERT(VecSameOrApart<double>(src, dst, len), "destination and source are one vector or apart");
    VecMoveKernelTable[P]->copy(src, dst, int64_t{len} * 8);
    return VecOk;
}
template <int P>
VecStatus MoveF32(const float* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecMoveKernelTable[P]->moveF32(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus ZeroF32(float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, dst)) return s;
    VecMoveKernelTable[P]->zero(dst, int64_t{len} * 4);
    return VecOk;
}
template <int P>
VecStatus ZeroF64(double* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, dst)) return s;
    VecMoveKernelTable[P]->zero(dst, int64_t{len} * 8);
    return VecOk;
}
template <int P>
VecStatus SetF32(float value, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, dst)) return s;
    uint32_t pattern;
    std::memcpy(&pattern, &value, 4);
    VecFillKernelTable[P]->setF32(pattern, dst, len);
    return VecOk;
}
template <int P>
VecStatus SetF64(double value, double* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, dst)) return s;
    uint64_t pattern;
    std::memcpy(&pattern, &value, 8);
    VecFillKernelTable[P]->setF64(pattern, dst, len);
    return VecOk;
}

template <int P>
VecStatus AddF32(const float* src1, const float* src2, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src1, src2, dst)) return s;
    QD_ASSERT(VecSameOrApart<float>(src1, dst, len) && VecSameOrApart<float>(src2, dst, len),
              "destination and source are one vector or apart");
    VecArithKernelTable[P]->addF32(src1, src2, dst, len);
    return VecOk;
}
template <int P>
VecStatus SubF32(const float* src1, const float* src2, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src1, src2, dst)) return s;
    QD_ASSERT(VecSameOrApart<float>(src1, dst, len) && VecSameOrApart<float>(src2, dst, len),
              "destination and source are one vector or apart");
    VecArithKernelTable[P]->subF32(src1, src2, dst, len);
    return VecOk;
}
template <int P>
VecStatus AddInPlaceF32(const float* src, float* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, srcDst)) return s;
    QD_ASSERT(VecSameOrApart<float>(src, srcDst, len), "destination and source are one vector or apart");
    VecArithKernelTable[P]->addF32(src, srcDst, srcDst, len);
    return VecOk;
}
template <int P>
VecStatus AddConstF32(const float* src, float value, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecArithKernelTable[P]->addConstF32(src, value, dst, len);
    return VecOk;
}
template <int P>
VecStatus AddConstInPlaceF32(float value, float* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcDst)) return s;
    if (value != 0.0f) VecArithKernelTable[P]->addConstF32(srcDst, value, srcDst, len);
    return VecOk;
}
template <int P>
VecStatus AddConstInPlaceF64(double value, double* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcDst)) return s;
    if (value != 0.0) VecArithKernelTable[P]->addConstF64(srcDst, value, srcDst, len);
    return VecOk;
}
// The gain of an order-0 filter: 1 copies and 0 writes +0 whatever the input (an infinite or NaN
// sample included), on every path alike.
template <int P>
VecStatus MulConstF32(const float* src, float value, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    if (value == 1.0f) return src == dst ? VecOk : CopyF32<P>(src, dst, len);
    if (value == 0.0f) return ZeroF32<P>(dst, len);
    VecArithKernelTable[P]->mulConstF32(src, value, dst, len);
    return VecOk;
}
template <int P>
VecStatus MulConstF64(const double* src, double value, double* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    if (value == 1.0) return src == dst ? VecOk : CopyF64<P>(src, dst, len);
    if (value == 0.0) return ZeroF64<P>(dst, len);
    VecArithKernelTable[P]->mulConstF64(src, value, dst, len);
    return VecOk;
}
template <int P>
VecStatus MulConstInPlaceF32(float value, float* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcDst)) return s;
    if (value == 1.0f) return VecOk;
    if (value == 0.0f) {
        VecMoveKernelTable[P]->zero(srcDst, int64_t{len} * 4);
    } else {
        VecArithKernelTable[P]->mulConstF32(srcDst, value, srcDst, len);
    }
    return VecOk;
}
template <int P>
VecStatus AddProductF32(const float* src1, const float* src2, float* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src1, src2, srcDst)) return s;
    VecArithKernelTable[P]->addProductF32(src1, src2, srcDst, len);
    return VecOk;
}
template <int P>
VecStatus MulComplexCF32(const float* src1, const float* src2, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src1, src2, dst)) return s;
    VecArithKernelTable[P]->mulComplexCF32(src1, src2, dst, len);
    return VecOk;
}
template <int P>
VecStatus SqrF32(const float* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecArithKernelTable[P]->sqrF32(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus SqrInPlaceF32(float* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcDst)) return s;
    VecArithKernelTable[P]->sqrF32(srcDst, srcDst, len);
    return VecOk;
}
template <int P>
VecStatus AbsF32(const float* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecArithKernelTable[P]->absF32(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus AbsInPlaceF32(float* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcDst)) return s;
    VecArithKernelTable[P]->absF32(srcDst, srcDst, len);
    return VecOk;
}
template <int P>
VecStatus ConvertS16ToF32(const int16_t* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecArithKernelTable[P]->convertS16ToF32(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus ConvertS32ToF32(const int32_t* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecArithKernelTable[P]->convertS32ToF32(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus ConvertF32ToF64(const float* src, double* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecArithKernelTable[P]->convertF32ToF64(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus ConvertF64ToF32(const double* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecArithKernelTable[P]->convertF64ToF32(src, dst, len);
    return VecOk;
}

template <int P>
VecStatus MaxF32(const float* src, int32_t len, float* max) {
    if (VecStatus s = VecCheckArgs(len, src, max)) return s;
    *max = VecReduceKernelTable[P]->maxF32(src, len);
    return VecOk;
}
template <int P>
VecStatus MaxIndexF32(const float* src, int32_t len, float* max, int32_t* index) {
    if (VecStatus s = VecCheckArgs(len, src, max)) return s;
    int32_t at = 0;
    *max = VecReduceKernelTable[P]->maxIndexF32(src, len, &at);
    if (index) *index = at;
    return VecOk;
}
template <int P>
VecStatus MinMaxF32(const float* src, int32_t len, float* min, float* max) {
    if (VecStatus s = VecCheckArgs(len, src, min, max)) return s;
    VecReduceKernelTable[P]->minMaxF32(src, len, min, max);
    return VecOk;
}
template <int P>
VecStatus DotProductF32(const float* src1, const float* src2, int32_t len, float* result) {
    if (VecStatus s = VecCheckArgs(len, src1, src2, result)) return s;
    *result = VecReduceKernelTable[P]->dotProductF32(src1, src2, len);
    return VecOk;
}

template <int P>
VecStatus MagnitudeCF32(const float* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecMagnitudeKernelTable[P]->cf32(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus MagnitudeSplitF32(const float* srcRe, const float* srcIm, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcRe, srcIm, dst)) return s;
    VecMagnitudeKernelTable[P]->splitF32(srcRe, srcIm, dst, len);
    return VecOk;
}
template <int P>
VecStatus MagnitudeCF64(const double* src, double* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecMagnitudeKernelTable[P]->cf64(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus MagnitudeSplitF64(const double* srcRe, const double* srcIm, double* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcRe, srcIm, dst)) return s;
    VecMagnitudeKernelTable[P]->splitF64(srcRe, srcIm, dst, len);
    return VecOk;
}
template <int P>
VecStatus MagnitudeCS16ToF32(const int16_t* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecMagnitudeKernelTable[P]->cs16ToF32(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus MagnitudeScaledCS16(const int16_t* src, int16_t* dst, int32_t len, int32_t scaleFactor) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecMagnitudeKernelTable[P]->scaledCS16(src, dst, len, scaleFactor);
    return VecOk;
}
template <int P>
VecStatus MagnitudeSplitScaledS16(const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int32_t len,
                                  int32_t scaleFactor) {
    if (VecStatus s = VecCheckArgs(len, srcRe, srcIm, dst)) return s;
    VecMagnitudeKernelTable[P]->splitScaledS16(srcRe, srcIm, dst, len, scaleFactor);
    return VecOk;
}
template <int P>
VecStatus MagnitudeScaledCS32(const int32_t* src, int32_t* dst, int32_t len, int32_t scaleFactor) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecMagnitudeKernelTable[P]->scaledCS32(src, dst, len, scaleFactor);
    return VecOk;
}
template <int P>
VecStatus PhaseCF32(const float* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecPhaseKernelTable[P]->cf32(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus PhaseSplitF32(const float* srcRe, const float* srcIm, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcRe, srcIm, dst)) return s;
    VecPhaseKernelTable[P]->splitF32(srcRe, srcIm, dst, len);
    return VecOk;
}
template <int P>
VecStatus ReverseF32(const float* src, float* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecReverseKernelTable[P]->f32(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus ReverseInPlaceF32(float* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcDst)) return s;
    VecReverseKernelTable[P]->inPlaceF32(srcDst, len);
    return VecOk;
}

template <int P>
VecStatus ReverseS16(const int16_t* src, int16_t* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecReverseKernelTable[P]->s16(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus ReverseInPlaceS16(int16_t* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcDst)) return s;
    VecReverseKernelTable[P]->inPlaceS16(srcDst, len);
    return VecOk;
}
template <int P>
VecStatus ReverseU8(const uint8_t* src, uint8_t* dst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, src, dst)) return s;
    VecReverseKernelTable[P]->u8(src, dst, len);
    return VecOk;
}
template <int P>
VecStatus ReverseInPlaceU8(uint8_t* srcDst, int32_t len) {
    if (VecStatus s = VecCheckArgs(len, srcDst)) return s;
    VecReverseKernelTable[P]->inPlaceU8(srcDst, len);
    return VecOk;
}

}  // namespace

VEC_DEFINE_PATH_ENTRIES(VecCopyF32, CopyF32, (const float* src, float* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecCopyF64, CopyF64, (const double* src, double* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecMoveF32, MoveF32, (const float* src, float* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecZeroF32, ZeroF32, (float* dst, int32_t len), (dst, len))
VEC_DEFINE_PATH_ENTRIES(VecZeroF64, ZeroF64, (double* dst, int32_t len), (dst, len))
VEC_DEFINE_PATH_ENTRIES(VecSetF32, SetF32, (float value, float* dst, int32_t len), (value, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecSetF64, SetF64, (double value, double* dst, int32_t len), (value, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecAddF32, AddF32, (const float* src1, const float* src2, float* dst, int32_t len),
                        (src1, src2, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecSubF32, SubF32, (const float* src1, const float* src2, float* dst, int32_t len),
                        (src1, src2, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecAddInPlaceF32, AddInPlaceF32, (const float* src, float* srcDst, int32_t len),
                        (src, srcDst, len))
VEC_DEFINE_PATH_ENTRIES(VecAddConstF32, AddConstF32, (const float* src, float value, float* dst, int32_t len),
                        (src, value, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecAddConstInPlaceF32, AddConstInPlaceF32, (float value, float* srcDst, int32_t len),
                        (value, srcDst, len))
VEC_DEFINE_PATH_ENTRIES(VecAddConstInPlaceF64, AddConstInPlaceF64, (double value, double* srcDst, int32_t len),
                        (value, srcDst, len))
VEC_DEFINE_PATH_ENTRIES(VecMulConstF32, MulConstF32, (const float* src, float value, float* dst, int32_t len),
                        (src, value, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecMulConstF64, MulConstF64, (const double* src, double value, double* dst, int32_t len),
                        (src, value, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecMulConstInPlaceF32, MulConstInPlaceF32, (float value, float* srcDst, int32_t len),
                        (value, srcDst, len))
VEC_DEFINE_PATH_ENTRIES(VecAddProductF32, AddProductF32,
                        (const float* src1, const float* src2, float* srcDst, int32_t len), (src1, src2, srcDst, len))
VEC_DEFINE_PATH_ENTRIES(VecMulComplexCF32, MulComplexCF32,
                        (const float* src1, const float* src2, float* dst, int32_t len), (src1, src2, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecSqrF32, SqrF32, (const float* src, float* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecSqrInPlaceF32, SqrInPlaceF32, (float* srcDst, int32_t len), (srcDst, len))
VEC_DEFINE_PATH_ENTRIES(VecAbsF32, AbsF32, (const float* src, float* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecAbsInPlaceF32, AbsInPlaceF32, (float* srcDst, int32_t len), (srcDst, len))
VEC_DEFINE_PATH_ENTRIES(VecConvertS16ToF32, ConvertS16ToF32, (const int16_t* src, float* dst, int32_t len),
                        (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecConvertS32ToF32, ConvertS32ToF32, (const int32_t* src, float* dst, int32_t len),
                        (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecConvertF32ToF64, ConvertF32ToF64, (const float* src, double* dst, int32_t len),
                        (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecConvertF64ToF32, ConvertF64ToF32, (const double* src, float* dst, int32_t len),
                        (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecMaxF32, MaxF32, (const float* src, int32_t len, float* max), (src, len, max))
VEC_DEFINE_PATH_ENTRIES(VecMaxIndexF32, MaxIndexF32, (const float* src, int32_t len, float* max, int32_t* index),
                        (src, len, max, index))
VEC_DEFINE_PATH_ENTRIES(VecMinMaxF32, MinMaxF32, (const float* src, int32_t len, float* min, float* max),
                        (src, len, min, max))
VEC_DEFINE_PATH_ENTRIES(VecDotProductF32, DotProductF32,
                        (const float* src1, const float* src2, int32_t len, float* result), (src1, src2, len, result))
VEC_DEFINE_PATH_ENTRIES(VecMagnitudeCF32, MagnitudeCF32, (const float* src, float* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecPhaseCF32, PhaseCF32, (const float* src, float* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecReverseF32, ReverseF32, (const float* src, float* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecReverseInPlaceF32, ReverseInPlaceF32, (float* srcDst, int32_t len), (srcDst, len))
VEC_DEFINE_PATH_ENTRIES(VecMagnitudeSplitF32, MagnitudeSplitF32,
                        (const float* srcRe, const float* srcIm, float* dst, int32_t len), (srcRe, srcIm, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecMagnitudeCF64, MagnitudeCF64, (const double* src, double* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecMagnitudeSplitF64, MagnitudeSplitF64,
                        (const double* srcRe, const double* srcIm, double* dst, int32_t len), (srcRe, srcIm, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecMagnitudeCS16ToF32, MagnitudeCS16ToF32, (const int16_t* src, float* dst, int32_t len),
                        (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecMagnitudeScaledCS16, MagnitudeScaledCS16,
                        (const int16_t* src, int16_t* dst, int32_t len, int32_t scaleFactor),
                        (src, dst, len, scaleFactor))
VEC_DEFINE_PATH_ENTRIES(VecMagnitudeSplitScaledS16, MagnitudeSplitScaledS16,
                        (const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int32_t len, int32_t scaleFactor),
                        (srcRe, srcIm, dst, len, scaleFactor))
VEC_DEFINE_PATH_ENTRIES(VecMagnitudeScaledCS32, MagnitudeScaledCS32,
                        (const int32_t* src, int32_t* dst, int32_t len, int32_t scaleFactor),
                        (src, dst, len, scaleFactor))
VEC_DEFINE_PATH_ENTRIES(VecPhaseSplitF32, PhaseSplitF32,
                        (const float* srcRe, const float* srcIm, float* dst, int32_t len), (srcRe, srcIm, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecReverseS16, ReverseS16, (const int16_t* src, int16_t* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecReverseInPlaceS16, ReverseInPlaceS16, (int16_t * srcDst, int32_t len), (srcDst, len))
VEC_DEFINE_PATH_ENTRIES(VecReverseU8, ReverseU8, (const uint8_t* src, uint8_t* dst, int32_t len), (src, dst, len))
VEC_DEFINE_PATH_ENTRIES(VecReverseInPlaceU8, ReverseInPlaceU8, (uint8_t * srcDst, int32_t len), (srcDst, len))

void ScaleIntegersToFloats(const int32_t* source, float* destination, int32_t count, float factor) noexcept {
    if (count < 1) return;
    VecAssertDone(VecConvertS32ToF32(source, destination, count));
    VecAssertDone(VecMulConstInPlaceF32(factor, destination, count));
}
