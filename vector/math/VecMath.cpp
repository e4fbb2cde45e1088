#include "vector/math/VecMath.h"

#include "vector/VecDispatch.h"

namespace {

// One row per operation, one entry per code path; fixed at build time.
template <class F>
struct MathRow {
    F entries[VecPathCount];
};

using SinCosFn = VecStatus (*)(const float*, float*, float*, int32_t);
using UnaryFn = VecStatus (*)(const float*, float*, int32_t);
using BinaryFn = VecStatus (*)(const float*, const float*, float*, int32_t);

#define VEC_MATH_ROW(type, name) \
    const MathRow<type> name##Row = {{&name##_Generic, &name##_Sse3, &name##_Ssse3, &name##_Sse41, &name##_Avx}};

VEC_MATH_ROW(SinCosFn, VecSinCosHighF32)
VEC_MATH_ROW(SinCosFn, VecSinCosLowF32)
VEC_MATH_ROW(UnaryFn, VecLog10HighF32)
VEC_MATH_ROW(UnaryFn, VecLog10LowF32)
VEC_MATH_ROW(UnaryFn, VecSqrtF32)
VEC_MATH_ROW(UnaryFn, VecSqrtLowF32)
VEC_MATH_ROW(BinaryFn, VecPowHighF32)
VEC_MATH_ROW(BinaryFn, VecPowLowF32)

#undef VEC_MATH_ROW

}  // namespace

VecStatus VecSinCosHighF32(const float* src, float* dstSin, float* dstCos, int32_t len) {
    return VecSinCosHighF32Row.entries[VecCurrentCodePath()](src, dstSin, dstCos, len);
}
VecStatus VecSinCosLowF32(const float* src, float* dstSin, float* dstCos, int32_t len) {
    return VecSinCosLowF32Row.entries[VecCurrentCodePath()](src, dstSin, dstCos, len);
}
VecStatus VecLog10HighF32(const float* src, float* dst, int32_t len) {
    return VecLog10HighF32Row.entries[VecCurrentCodePath()](src, dst, len);
}
VecStatus VecLog10LowF32(const float* src, float* dst, int32_t len) {
    return VecLog10LowF32Row.entries[VecCurrentCodePath()](src, dst, len);
}
VecStatus VecSqrtF32(const float* src, float* dst, int32_t len) {
    return VecSqrtF32Row.entries[VecCurrentCodePath()](src, dst, len);
}
VecStatus VecSqrtLowF32(const float* src, float* dst, int32_t len) {
    return VecSqrtLowF32Row.entries[VecCurrentCodePath()](src, dst, len);
}
VecStatus VecPowHighF32(const float* src1, const float* src2, float* dst, int32_t len) {
    return VecPowHighF32Row.entries[VecCurrentCodePath()](src1, src2, dst, len);
}
VecStatus VecPowLowF32(const float* src1, const float* src2, float* dst, int32_t len) {
    return VecPowLowF32Row.entries[VecCurrentCodePath()](src1, src2, dst, len);
}
