#pragma once
// The elementwise single-precision math operations: sine and cosine, common logarithm, square root and
// power, each in a high- and a low-accuracy form.
//
// Every operation X is a stub that jumps to X_<Path> for the current VecCodePath. Every variant runs
// the same frame: a null pointer gives VecErrNullPointer (-8) before a length below 1 gives
// VecErrBadLength (-6), and nothing is written then; otherwise the SSE control register is put into
// round-to-nearest with denormals honoured (flush-to-zero and denormals-are-zero cleared) and all
// floating-point exceptions masked for the call, whole blocks take a branch-free formula, and blocks
// holding a special argument are recomputed element by element by an exact kernel. Special arguments
// never fail a call: every element is written, and the status is the warning of the last special
// element (VecWarnSingularity 18, VecWarnDomain 19), or VecOk.
//
// Floating-point conditions: the conditions raised during a call (those the sine and cosine and the
// power report on purpose, and overflow or underflow of a power) are left set in the caller's sticky
// flags when the caller's mode needed no change, and dropped with the caller's register restored
// otherwise. They are never trapped, even when the caller has unmasked them.
//
// A destination may be its source (in place); no other overlap. No operation allocates, locks or throws.

#include <cstdint>

#include "vector/VecEntry.h"
#include "vector/VecStatus.h"

// dstSin[i] = sin src[i], dstCos[i] = cos src[i]. The high form is within one unit in the last place
// (0.6 on the block formula); the low form, on the SIMD paths, within about 1.4e-5 for arguments up to
// 10000 and is the high form on the Generic path. An infinity gives the NaN 0xFFC00000 in both results
// and VecWarnDomain (the invalid-operation condition is raised); a NaN comes back quieted; ±0 gives ±0
// and 1.
VEC_PATH_ENTRIES(VecSinCosHighF32, (const float* src, float* dstSin, float* dstCos, int32_t len))
VEC_PATH_ENTRIES(VecSinCosLowF32, (const float* src, float* dstSin, float* dstCos, int32_t len))

// dst[i] = log10 src[i]. High: below one unit in the last place; low: about 14 correct bits on the
// SIMD paths and the high form on the Generic path. ±0 gives -infinity and VecWarnSingularity, an
// argument below zero the NaN 0xFFC00000 and VecWarnDomain; no condition is raised for them.
VEC_PATH_ENTRIES(VecLog10HighF32, (const float* src, float* dst, int32_t len))
VEC_PATH_ENTRIES(VecLog10LowF32, (const float* src, float* dst, int32_t len))

// dst[i] = sqrt src[i], within one unit in the last place (correctly rounded on Sse41 and Avx).
// ±0 and +infinity come back unchanged, a NaN quieted; an argument below -0 gives the NaN 0xFFC00000
// and VecWarnDomain, without a condition.
VEC_PATH_ENTRIES(VecSqrtF32, (const float* src, float* dst, int32_t len))
// The same on the Generic path; on the SIMD paths the root is x times the processor's reciprocal
// square-root estimate (relative error about 1.5·2^-12), special arguments as VecSqrtF32.
VEC_PATH_ENTRIES(VecSqrtLowF32, (const float* src, float* dst, int32_t len))

// dst[i] = src1[i] raised to src2[i], about half a unit in the last place. Both forms give identical
// results. Zero bases with negative exponents and negative bases with non-integer exponents give
// VecWarnDomain (the invalid-operation condition is raised); overflow and underflow give ±infinity or
// tiny results without a status.
VEC_PATH_ENTRIES(VecPowHighF32, (const float* src1, const float* src2, float* dst, int32_t len))
VEC_PATH_ENTRIES(VecPowLowF32, (const float* src1, const float* src2, float* dst, int32_t len))

// Raises the floating-point condition that a warning stands for: VecWarnDomain invalid operation,
// VecWarnSingularity division by zero, VecWarnOverflow overflow and inexact, VecWarnUnderflow underflow
// and inexact; any other status raises nothing. The condition is set in the calling thread's sticky
// flags without executing a trapping operation. The other arguments name the element concerned and
// are not read. One copy per code path; each path's variants call their own.
#define VEC_MATH_REPORT(P)                                                                                          \
    void VecMathReportError_##P(VecStatus status, int32_t index, const float* src1, const float* src2, float* dst1, \
                                float* dst2, const char* opName);
VEC_MATH_REPORT(Generic)
VEC_MATH_REPORT(Sse3)
VEC_MATH_REPORT(Ssse3)
VEC_MATH_REPORT(Sse41)
VEC_MATH_REPORT(Avx)
#undef VEC_MATH_REPORT
