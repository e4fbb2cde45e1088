#pragma once
// The basic operations of the vector library: copy, zero, fill, elementwise arithmetic, conversions,
// minimum and maximum, dot product, complex magnitude and phase, reversal.
//
// Every operation X is a stub that jumps to X_<Path> for the current VecCodePath; the five per-path
// entries X_Generic, X_Sse3, X_Ssse3, X_Sse41, X_Avx check the arguments before anything is written,
// in this order: a null pointer gives VecErrNullPointer (-8), a count below 1 VecErrBadLength (-6);
// then they run the kernel of their path and return VecOk. Code of one path calls the entries of its
// own path. Lengths count elements (complex pairs for the complex forms). Unless said otherwise, a
// destination may be the same vector as a source but must not overlap it otherwise. No operation
// allocates, takes a lock or throws; all may run on any thread at once on distinct data.

#include <cstdint>

#include "vector/VecEntry.h"
#include "vector/VecStatus.h"

// dst[i] = src[i] for len floats (doubles); the vectors must not overlap.
VEC_PATH_ENTRIES(VecCopyF32, (const float* src, float* dst, int32_t len))
VEC_PATH_ENTRIES(VecCopyF64, (const double* src, double* dst, int32_t len))
// The copy for vectors that may overlap.
VEC_PATH_ENTRIES(VecMoveF32, (const float* src, float* dst, int32_t len))

// Sets len floats (doubles) to +0.
VEC_PATH_ENTRIES(VecZeroF32, (float* dst, int32_t len))
VEC_PATH_ENTRIES(VecZeroF64, (double* dst, int32_t len))

// Writes value into len elements, bit for bit (negative zero and NaN payloads included).
VEC_PATH_ENTRIES(VecSetF32, (float value, float* dst, int32_t len))
VEC_PATH_ENTRIES(VecSetF64, (double value, double* dst, int32_t len))

// dst[i] = src1[i] + src2[i].
VEC_PATH_ENTRIES(VecAddF32, (const float* src1, const float* src2, float* dst, int32_t len))
// dst[i] = src2[i] - src1[i]: the first operand is subtracted from the second.
VEC_PATH_ENTRIES(VecSubF32, (const float* src1, const float* src2, float* dst, int32_t len))
// srcDst[i] += src[i].
VEC_PATH_ENTRIES(VecAddInPlaceF32, (const float* src, float* srcDst, int32_t len))
// dst[i] = src[i] + value.
VEC_PATH_ENTRIES(VecAddConstF32, (const float* src, float value, float* dst, int32_t len))
// srcDst[i] += value; a value of 0 changes nothing and returns at once (after the checks).
VEC_PATH_ENTRIES(VecAddConstInPlaceF32, (float value, float* srcDst, int32_t len))
VEC_PATH_ENTRIES(VecAddConstInPlaceF64, (double value, double* srcDst, int32_t len))
// dst[i] = src[i]·value, rounded once in the data's precision; a value of 1 copies src, a value of 0
// (either sign) writes +0 and does not read src. The order-0 gain of the IIR filters.
VEC_PATH_ENTRIES(VecMulConstF32, (const float* src, float value, float* dst, int32_t len))
VEC_PATH_ENTRIES(VecMulConstF64, (const double* src, double value, double* dst, int32_t len))
// srcDst[i] *= value; a value of 1 changes nothing, a value of 0 (either sign) sets the floats to +0.
VEC_PATH_ENTRIES(VecMulConstInPlaceF32, (float value, float* srcDst, int32_t len))
// srcDst[i] += src1[i]·src2[i].
VEC_PATH_ENTRIES(VecAddProductF32, (const float* src1, const float* src2, float* srcDst, int32_t len))
// The complex products of len pairs: (a + bi)(c + di) = (ac - bd) + (ad + bc)i.
VEC_PATH_ENTRIES(VecMulComplexCF32, (const float* src1, const float* src2, float* dst, int32_t len))
// dst[i] = src[i]² and in place.
VEC_PATH_ENTRIES(VecSqrF32, (const float* src, float* dst, int32_t len))
VEC_PATH_ENTRIES(VecSqrInPlaceF32, (float* srcDst, int32_t len))
// dst[i] = |src[i]| (the sign bit cleared) and in place.
VEC_PATH_ENTRIES(VecAbsF32, (const float* src, float* dst, int32_t len))
VEC_PATH_ENTRIES(VecAbsInPlaceF32, (float* srcDst, int32_t len))

// Conversions, rounded by the current rounding mode where the value is not exact.
VEC_PATH_ENTRIES(VecConvertS16ToF32, (const int16_t* src, float* dst, int32_t len))
VEC_PATH_ENTRIES(VecConvertS32ToF32, (const int32_t* src, float* dst, int32_t len))
VEC_PATH_ENTRIES(VecConvertF32ToF64, (const float* src, double* dst, int32_t len))
// destination[i] = float(source[i]) · factor in single precision, converted first and then multiplied in
// place (VecConvertS32ToF32, VecMulConstInPlaceF32); nothing for a count below 1. The one scaled integer
// conversion of both programs: the audio files' ConvertS32ToF32Scaled and the setup's
// ConvertS32ToFloatsScaled are this routine under their own argument orders.
void ScaleIntegersToFloats(const int32_t* source, float* destination, int32_t count, float factor) noexcept;
VEC_PATH_ENTRIES(VecConvertF64ToF32, (const double* src, float* dst, int32_t len))

// The largest element (a NaN only as element 0; see VecReduceKernels).
VEC_PATH_ENTRIES(VecMaxF32, (const float* src, int32_t len, float* max))
// The largest element and the first index of it; index may be null.
VEC_PATH_ENTRIES(VecMaxIndexF32, (const float* src, int32_t len, float* max, int32_t* index))
// The smallest and the largest element in one pass.
VEC_PATH_ENTRIES(VecMinMaxF32, (const float* src, int32_t len, float* min, float* max))
// The sum of src1[i]·src2[i] in single precision; the paths associate the sum differently.
VEC_PATH_ENTRIES(VecDotProductF32, (const float* src1, const float* src2, int32_t len, float* result))

// |z| = sqrt(re² + im²) of len complex floats (pairs, real part first). Generic: in double, rounded to
// float. SIMD paths: the reciprocal-square-root estimate with one Newton step (relative error below
// 2^-21); blocks holding a squared magnitude of at most 2^-126 or NaN take exact float square roots,
// and elements whose float squared magnitude overflows are computed in double as on the Generic path.
VEC_PATH_ENTRIES(VecMagnitudeCF32, (const float* src, float* dst, int32_t len))

// The magnitudes of further element types and layouts. Split forms take the real and the imaginary
// parts from two arrays of len elements (the two may be exchanged: the result does not change). The
// destination must not overlap a source.
// Floats from two arrays: Generic as VecMagnitudeCF32's; SIMD paths the refined estimate, with exact
// square roots for zero and subnormal squared magnitudes and the double route where they overflow.
VEC_PATH_ENTRIES(VecMagnitudeSplitF32, (const float* srcRe, const float* srcIm, float* dst, int32_t len))
// Doubles, exact on every path: sqrt(re² + im²) with each step rounded once.
VEC_PATH_ENTRIES(VecMagnitudeCF64, (const double* src, double* dst, int32_t len))
VEC_PATH_ENTRIES(VecMagnitudeSplitF64, (const double* srcRe, const double* srcIm, double* dst, int32_t len))
// 16-bit pairs to floats: re² + im² exact as an integer, then as VecMagnitudeCF32 on its path (the
// sum rounded to float first on the SIMD paths).
VEC_PATH_ENTRIES(VecMagnitudeCS16ToF32, (const int16_t* src, float* dst, int32_t len))
// The nearest integer to |z|·2^-scaleFactor (ties to even), saturated to 32767, the same on every path
// and for every scale factor, whatever the rounding mode.
VEC_PATH_ENTRIES(VecMagnitudeScaledCS16, (const int16_t* src, int16_t* dst, int32_t len, int32_t scaleFactor))
VEC_PATH_ENTRIES(VecMagnitudeSplitScaledS16,
                 (const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int32_t len, int32_t scaleFactor))
// 32-bit pairs in double: |z|·2^-scaleFactor clamped to 2147483647 and rounded to nearest (ties to
// even), whatever the caller's rounding mode.
VEC_PATH_ENTRIES(VecMagnitudeScaledCS32, (const int32_t* src, int32_t* dst, int32_t len, int32_t scaleFactor))

// atan2(im, re) of len complex floats, in radians. Generic: the C library's double arc tangent,
// rounded to float. SIMD paths: a rational approximation (absolute error below 5e-7) with their own
// table for zero, infinite and NaN parts; they leave the invalid-operation and underflow flags clear.
VEC_PATH_ENTRIES(VecPhaseCF32, (const float* src, float* dst, int32_t len))
// The same from two arrays of real and imaginary parts, with the same results.
VEC_PATH_ENTRIES(VecPhaseSplitF32, (const float* srcRe, const float* srcIm, float* dst, int32_t len))

// dst[i] = src[len - 1 - i], bit patterns unchanged; the vectors must not overlap.
VEC_PATH_ENTRIES(VecReverseF32, (const float* src, float* dst, int32_t len))
// Reverses srcDst where it lies.
VEC_PATH_ENTRIES(VecReverseInPlaceF32, (float* srcDst, int32_t len))
// The same for 16-bit and 8-bit elements.
VEC_PATH_ENTRIES(VecReverseS16, (const int16_t* src, int16_t* dst, int32_t len))
VEC_PATH_ENTRIES(VecReverseInPlaceS16, (int16_t * srcDst, int32_t len))
VEC_PATH_ENTRIES(VecReverseU8, (const uint8_t* src, uint8_t* dst, int32_t len))
VEC_PATH_ENTRIES(VecReverseInPlaceU8, (uint8_t * srcDst, int32_t len))
