#pragma once
// Window functions applied in place to float vectors: Bartlett (triangular), Hann and Blackman, all
// symmetric with the denominator N - 1 (first and last weights 0, the middle weight of an odd N exactly
// 1, which leaves that element as it is) and not normalised.
//
// Each operation jumps to the kernels of the current VecCodePath. The Generic path computes the
// weights in double precision; the four SIMD paths run one instruction sequence (single-precision
// lanes, with the cosines of Hann and Blackman by double-precision recurrences). Results of the
// Generic and the SIMD paths agree to float rounding, not bit for bit.

#include <cstdint>

#include "vector/VecStatus.h"

// v[n] *= 2n/(N-1), mirrored. A null vector gives VecErrNullPointer, N below 3 VecErrBadLength (nothing
// written); N = 3 sets elements 0 and 2 to 0 and leaves element 1.
VecStatus VecWindowBartlettF32(float* v, int32_t n);
// v[n] *= 0.5 (1 - cos(2 pi n/(N-1))). Checks and N = 3 as VecWindowBartlettF32.
VecStatus VecWindowHannF32(float* v, int32_t n);
// The classic Blackman window: VecWindowBlackmanAlphaF32 of the current path with x = -0.16.
VecStatus VecWindowBlackmanF32(float* v, int32_t n);

// v[n] *= (1 + x)/2 - 0.5 cos(n theta) - (x/2) cos(2 n theta), theta = 2 pi/(N-1), per code path.
// Checks and N = 3 as VecWindowBartlettF32.
#define VEC_WINDOW_PATH(P) VecStatus VecWindowBlackmanAlphaF32_##P(float* v, int32_t n, float x);
VEC_WINDOW_PATH(Generic)
VEC_WINDOW_PATH(Sse3)
VEC_WINDOW_PATH(Ssse3)
VEC_WINDOW_PATH(Sse41)
VEC_WINDOW_PATH(Avx)
#undef VEC_WINDOW_PATH

// The kernels of the SIMD paths; they check nothing. Pairs are elements n and N-1-n from both ends,
// n = 0 .. pairs-1; last points at element N-1.
//   Bartlett: pairs = N/2, *step = float(2/(N-1)).
//   Blackman: *x the parameter, *halfCos = 0.5 cos theta, *twoCos = 2 cos theta.
//   Hann: from src to dst (the same vector in place); for odd N the middle element is copied;
//         *twoCos2 = 2 cos 2theta, *halfCos = 0.5 cos theta, *twoCos = 2 cos theta.
#define VEC_WINDOW_KERNELS(P)                                                                                      \
    void VecWindowBartlettF32Kernel_##P(float* v, float* last, int32_t pairs, const float* step);                  \
    void VecWindowBlackmanAlphaF32Kernel_##P(float* v, float* last, const float* x, int32_t pairs,                 \
                                             const double* halfCos, const double* twoCos);                         \
    void VecWindowHannF32Kernel_##P(const float* src, const float* srcLast, float* dst, float* dstLast, int32_t n, \
                                    const double* twoCos2, const double* halfCos, const double* twoCos);
VEC_WINDOW_KERNELS(Sse3)
VEC_WINDOW_KERNELS(Ssse3)
VEC_WINDOW_KERNELS(Sse41)
VEC_WINDOW_KERNELS(Avx)
#undef VEC_WINDOW_KERNELS
