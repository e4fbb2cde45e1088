// The small-order routines of the SIMD paths' rows of the routine tables: the packed complex
// routines of 4 to 32 points and the real routines of 4 to 32 points (the shared scalar scheme). The
// Avx file includes this with VecFftVectorKernels.inl; the rows of the Sse3, Ssse3 and Sse41 paths
// come from VecFftPackedSmall_sse2.cpp, which includes it once per path: those rows hold SSE and SSE2
// code only, whatever their path's kernels are compiled for, the path name only selecting the row.
// Included once per path name (VEC_PATH); the templates once per file.

#ifndef VEC_FFT_PACKED_SMALL_TEMPLATES
#define VEC_FFT_PACKED_SMALL_TEMPLATES

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "vector/fft/VecFftKernels.h"
#include "vector/fft/VecFftSmallRoutines.inl"
#include "vector/fft/VecFftTables.h"

#ifndef VEC_FFT_NAME
#define VEC_FFT_CAT2(a, b) a##b
#define VEC_FFT_CAT(a, b) VEC_FFT_CAT2(a, b)
#define VEC_FFT_NAME(base) VEC_FFT_CAT(base, VEC_FFT_CAT(_, VEC_PATH))
#endif

namespace {
// The packed complex routines of 16 and 32 points (the half-length transforms of real orders 5 and
// 6): two points a register, radix-4 steps in natural order on both sides. Every twiddle product is
// a full complex product, each component two rounded products and one rounded sum; a product by ±i
// is a swap and a sign flip, exact. The products taken: at 16 points V_(n,k) for n = 1 .. 3 and every
// k, V_(1,0), V_(2,0), V_(3,0) by 1 and 0 and V_(2,2) by ∓i as 0 and 1 (an infinity there gives NaN
// beside it); at 32 points V_(1,k) for every k (k = 0 by 1 and 0) and V_(n,k) for n = 2 .. 7 and k = 1 .. 3,
// and in the last stage the odd DFTs alone. A value that takes no product keeps its lane. With
// both arrays 16-byte aligned the loads and stores are the aligned ones; the values are the same.

constexpr VecFftCircle32 Circle = VecFftMakeCircle32();

// The rows of the Sse3, Ssse3 and Sse41 paths (compiled without AVX): their inverse routines store an
// unaligned vector as two 8-byte halves.
#ifdef __AVX__
constexpr bool SseRow = false;
#else
constexpr bool SseRow = true;
#endif

// Sign masks on the imaginary parts, on the real parts, and on the second point.
VEC_FFT_STRAIGHT __m128 SignsOdd() { return _mm_castsi128_ps(_mm_setr_epi32(0, INT32_MIN, 0, INT32_MIN)); }
VEC_FFT_STRAIGHT __m128 SignsEven() { return _mm_castsi128_ps(_mm_setr_epi32(INT32_MIN, 0, INT32_MIN, 0)); }
VEC_FFT_STRAIGHT __m128 SignsHigh() { return _mm_castsi128_ps(_mm_setr_epi32(0, 0, INT32_MIN, INT32_MIN)); }

VEC_FFT_STRAIGHT __m128 SwapParts(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }
// -i·v (forward) or +i·v (inverse) for both points.
template <bool Inverse>
VEC_FFT_STRAIGHT __m128 RotateQuarter(__m128 v) {
    return _mm_xor_ps(SwapParts(v), Inverse ? SignsEven() : SignsOdd());
}
// The first point of keep, the second of changed.
VEC_FFT_STRAIGHT __m128 KeepFirst(__m128 keep, __m128 changed) {
    return _mm_shuffle_ps(keep, changed, _MM_SHUFFLE(3, 2, 1, 0));
}

// The first point times W_32^t0, the second times W_32^t1 (conjugated for the inverse).
template <bool Inverse>
VEC_FFT_STRAIGHT __m128 Twiddle32(__m128 v, int t0, int t1) {
    const float c0 = Circle.cos[t0 % 32], s0 = Circle.sin[t0 % 32];
    const float c1 = Circle.cos[t1 % 32], s1 = Circle.sin[t1 % 32];
    const __m128 c = _mm_setr_ps(c0, c0, c1, c1);
    const __m128 s = Inverse ? _mm_setr_ps(0.0f - s0, s0, 0.0f - s1, s1) : _mm_setr_ps(s0, 0.0f - s0, s1, 0.0f - s1);
    return _mm_add_ps(_mm_mul_ps(v, c), _mm_mul_ps(SwapParts(v), s));
}

// Two 4-point DFTs side by side: y[k] = Σ x[j]·W_4^(±jk).
template <bool Inverse>
VEC_FFT_STRAIGHT void Dft4Pairs(__m128 x0, __m128 x1, __m128 x2, __m128 x3, __m128* y) {
    const __m128 a = _mm_add_ps(x0, x2), b = _mm_add_ps(x1, x3);
    const __m128 p = _mm_sub_ps(x0, x2), q = RotateQuarter<Inverse>(_mm_sub_ps(x1, x3));
    y[0] = _mm_add_ps(a, b);
    y[2] = _mm_sub_ps(a, b);
    y[1] = _mm_add_ps(p, q);
    y[3] = _mm_sub_ps(p, q);
}

// 16-byte loads and stores, aligned or not; both give the same bits.
template <bool Aligned>
VEC_FFT_STRAIGHT __m128 Load4(const float* p) {
    return Aligned ? _mm_load_ps(p) : _mm_loadu_ps(p);
}
// Halves: an unaligned vector goes to memory as two 8-byte stores.
template <bool Aligned, bool Halves = false>
VEC_FFT_STRAIGHT void Store4(float* p, __m128 v) {
    if (Aligned) {
        _mm_store_ps(p, v);
    } else if (Halves) {
        _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
        _mm_storeh_pi(reinterpret_cast<__m64*>(p + 2), v);
    } else {
        _mm_storeu_ps(p, v);
    }
}

template <bool Inverse, bool Scaled, bool Aligned>
VEC_FFT_STRAIGHT void Complex16(const float* src, float* dst, float factor) {
    __m128 r[8];
    VEC_FFT_UNROLL for (int t = 0; t < 8; ++t) r[t] = Load4<Aligned>(src + 4 * t);
    // A[k] holds the DFTs of n = 0, 1 (z_n, z_n+4, z_n+8, z_n+12), B[k] those of n = 2, 3.
    __m128 A[4], B[4];
    Dft4Pairs<Inverse>(r[0], r[2], r[4], r[6], A);
    Dft4Pairs<Inverse>(r[1], r[3], r[5], r[7], B);
    __m128 out[8];
    VEC_FFT_UNROLL for (int k = 0; k < 4; ++k) {
        // V_(0,k) enters unchanged; V_(n,k) for n = 1 .. 3 is multiplied at every k, k = 0 by 1 and 0.
        const __m128 a = KeepFirst(A[k], Twiddle32<Inverse>(A[k], 0, 2 * k));
        const __m128 b = Twiddle32<Inverse>(B[k], 4 * k, 6 * k);
        // Across n, pairs n, n+2 first: (a, b) and (p, q) of the 4-point DFT.
        const __m128 sum = _mm_add_ps(a, b), diff = _mm_sub_ps(a, b);
        const __m128 ap = _mm_movelh_ps(sum, diff), bq = _mm_movehl_ps(diff, sum);
        const __m128 bq2 = KeepFirst(bq, RotateQuarter<Inverse>(bq));
        out[k] = _mm_add_ps(ap, bq2);      // Z_k, Z_k+4
        out[4 + k] = _mm_sub_ps(ap, bq2);  // Z_k+8, Z_k+12
    }
    const __m128 f = _mm_set1_ps(factor);
    VEC_FFT_UNROLL for (int h = 0; h < 2; ++h) {
        VEC_FFT_UNROLL for (int k = 0; k < 4; k += 2) {
            const __m128 x = out[4 * h + k], y = out[4 * h + k + 1];
            __m128 lo = _mm_movelh_ps(x, y), hi = _mm_movehl_ps(y, x);
            if (Scaled) {
                lo = _mm_mul_ps(lo, f);
                hi = _mm_mul_ps(hi, f);
            }
            Store4<Aligned, Inverse && SseRow>(dst + 2 * (8 * h + k), lo);
            Store4<Aligned, Inverse && SseRow>(dst + 2 * (8 * h + k + 4), hi);
        }
    }
}

template <bool Inverse, bool Scaled, bool Aligned>
VEC_FFT_STRAIGHT void Complex32(const float* src, float* dst, float factor) {
    __m128 r[16];
    VEC_FFT_UNROLL for (int t = 0; t < 16; ++t) r[t] = Load4<Aligned>(src + 4 * t);
    // A[u][k] holds the DFTs of n = 2u, 2u+1 (z_n, z_n+8, z_n+16, z_n+24), times W_32^(nk).
    __m128 A[4][4];
    VEC_FFT_UNROLL for (int u = 0; u < 4; ++u) Dft4Pairs<Inverse>(r[u], r[u + 4], r[u + 8], r[u + 12], A[u]);
    // V_(0,k) enters unchanged, V_(1,k) is multiplied at every k (k = 0 by 1 and 0), V_(n,0) for n >= 2
    // enters unchanged.
    VEC_FFT_UNROLL for (int k = 0; k < 4; ++k) A[0][k] = KeepFirst(A[0][k], Twiddle32<Inverse>(A[0][k], 0, k));
    VEC_FFT_UNROLL for (int u = 1; u < 4; ++u) {
        VEC_FFT_UNROLL for (int k = 1; k < 4; ++k) A[u][k] = Twiddle32<Inverse>(A[u][k], 2 * u * k, (2 * u + 1) * k);
    }
    // Across n: the 4-point DFTs of the even n in the first point, of the odd n in the second; then
    // the odd ones times W_8^q and the radix-2 step.
    __m128 out[4][4];
    VEC_FFT_UNROLL for (int k = 0; k < 4; ++k) {
        __m128 R[4];
        Dft4Pairs<Inverse>(A[0][k], A[1][k], A[2][k], A[3][k], R);
        // Only the odd DFTs are multiplied: the even ones enter the sum and difference unchanged.
        R[1] = KeepFirst(R[1], Twiddle32<Inverse>(R[1], 0, 4));
        R[2] = KeepFirst(R[2], RotateQuarter<Inverse>(R[2]));
        R[3] = KeepFirst(R[3], Twiddle32<Inverse>(R[3], 0, 12));
        VEC_FFT_UNROLL for (int q = 0; q < 4; ++q) {
            const __m128 e = _mm_movelh_ps(R[q], R[q]), o = _mm_xor_ps(_mm_movehl_ps(R[q], R[q]), SignsHigh());
            out[k][q] = _mm_add_ps(e, o);  // Z_k+4q, Z_k+4q+16
        }
    }
    const __m128 f = _mm_set1_ps(factor);
    VEC_FFT_UNROLL for (int q = 0; q < 4; ++q) {
        VEC_FFT_UNROLL for (int k = 0; k < 4; k += 2) {
            const __m128 x = out[k][q], y = out[k + 1][q];
            __m128 lo = _mm_movelh_ps(x, y), hi = _mm_movehl_ps(y, x);
            if (Scaled) {
                lo = _mm_mul_ps(lo, f);
                hi = _mm_mul_ps(hi, f);
            }
            Store4<Aligned, Inverse && SseRow>(dst + 2 * (k + 4 * q), lo);
            Store4<Aligned, Inverse && SseRow>(dst + 2 * (k + 4 * q + 16), hi);
        }
    }
}

// The 4-point transform, one point a register: the first pass's butterfly (Z1 = p ∓ i·q).
template <bool Inverse, bool Scaled>
VEC_FFT_STRAIGHT void Complex4(const float* src, float* dst, float factor) {
    __m128 z[4];
    VEC_FFT_UNROLL for (int n = 0; n < 4; ++n) z[n] =
        _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(src + 2 * n));
    __m128 y[4];
    Dft4Pairs<Inverse>(z[0], z[1], z[2], z[3], y);
    const __m128 f = _mm_set1_ps(factor);
    VEC_FFT_UNROLL for (int k = 0; k < 4; ++k)
        _mm_storel_pi(reinterpret_cast<__m64*>(dst + 2 * k), Scaled ? _mm_mul_ps(y[k], f) : y[k]);
}

// The 8-point transform, two points a register: the 4-point DFTs E of the even points (first point)
// and O of the odd ones (second point) side by side, then Z_k = E_k + W_8^k·O_k and Z_k+4 = E_k -
// W_8^k·O_k. W_8^2 is the exact quarter turn; W_8 and W_8^3 take the sum and the difference of the
// components first (O ± Q with Q the quarter turn of O), each then multiplied by √½ or -√½.
template <bool Inverse, bool Scaled>
VEC_FFT_STRAIGHT void Complex8(const float* src, float* dst, float factor) {
    __m128 r[4];
    VEC_FFT_UNROLL for (int t = 0; t < 4; ++t) r[t] = _mm_loadu_ps(src + 4 * t);
    __m128 y[4];
    Dft4Pairs<Inverse>(r[0], r[1], r[2], r[3], y);
    const float c = Circle.cos[4];
    const __m128 q1 = RotateQuarter<Inverse>(y[1]), q3 = RotateQuarter<Inverse>(y[3]);
    y[1] = KeepFirst(y[1], _mm_mul_ps(_mm_add_ps(y[1], q1), _mm_set1_ps(c)));
    y[2] = KeepFirst(y[2], RotateQuarter<Inverse>(y[2]));
    y[3] = KeepFirst(y[3], _mm_mul_ps(_mm_sub_ps(y[3], q3), _mm_set1_ps(0.0f - c)));
    __m128 out[4];
    VEC_FFT_UNROLL for (int k = 0; k < 4; ++k) {
        const __m128 e = _mm_movelh_ps(y[k], y[k]), o = _mm_xor_ps(_mm_movehl_ps(y[k], y[k]), SignsHigh());
        out[k] = _mm_add_ps(e, o);  // Z_k, Z_k+4
    }
    const __m128 f = _mm_set1_ps(factor);
    VEC_FFT_UNROLL for (int k = 0; k < 4; k += 2) {
        __m128 lo = _mm_movelh_ps(out[k], out[k + 1]), hi = _mm_movehl_ps(out[k + 1], out[k]);
        if (Scaled) {
            lo = _mm_mul_ps(lo, f);
            hi = _mm_mul_ps(hi, f);
        }
        // The inverse routines of the SSE rows store the 8-point results 8 bytes at a time.
        Store4<false, Inverse && SseRow>(dst + 2 * k, lo);
        Store4<false, Inverse && SseRow>(dst + 2 * (k + 4), hi);
    }
}

// The address a 32-point routine tests for alignment; a path may read it through a routine of its own.
#ifndef VEC_FFT_ADDRESS
#define VEC_FFT_ADDRESS(p) reinterpret_cast<uintptr_t>(p)
#endif

// Aligned accesses when src and dst both allow them. The 32-point routines look at dst only when src
// is aligned.
template <bool Inverse, bool Scaled>
VEC_FFT_STRAIGHT void Complex16Entry(const float* src, float* dst, float factor) {
    if ((reinterpret_cast<uintptr_t>(src) & 15u) == 0 && (reinterpret_cast<uintptr_t>(dst) & 15u) == 0)
        Complex16<Inverse, Scaled, true>(src, dst, factor);
    else
        Complex16<Inverse, Scaled, false>(src, dst, factor);
}
template <bool Inverse, bool Scaled>
VEC_FFT_STRAIGHT void Complex32Entry(const float* src, float* dst, float factor) {
    if ((VEC_FFT_ADDRESS(src) & 15u) == 0 && (VEC_FFT_ADDRESS(dst) & 15u) == 0)
        Complex32<Inverse, Scaled, true>(src, dst, factor);
    else
        Complex32<Inverse, Scaled, false>(src, dst, factor);
}

}  // namespace

#endif  // VEC_FFT_PACKED_SMALL_TEMPLATES

// Also known as VecFftSmallComplexForwardCF32_<path> and VecFftSmallComplexForwardScaledCF32_<path> (orders 2 .. 5).
void VEC_FFT_NAME(VecFftComplexForwardOrder4)(const float* src, float* dst) {
    Complex16Entry<false, false>(src, dst, 1.0f);
}
void VEC_FFT_NAME(VecFftComplexInverseOrder4)(const float* src, float* dst) {
    Complex16Entry<true, false>(src, dst, 1.0f);
}
void VEC_FFT_NAME(VecFftComplexForwardOrder5)(const float* src, float* dst) {
    Complex32Entry<false, false>(src, dst, 1.0f);
}
void VEC_FFT_NAME(VecFftComplexInverseOrder5)(const float* src, float* dst) {
    Complex32Entry<true, false>(src, dst, 1.0f);
}
void VEC_FFT_NAME(VecFftComplexForwardOrder4Scaled)(const float* src, float* dst, float factor) {
    Complex16Entry<false, true>(src, dst, factor);
}
void VEC_FFT_NAME(VecFftComplexInverseOrder4Scaled)(const float* src, float* dst, float factor) {
    Complex16Entry<true, true>(src, dst, factor);
}
void VEC_FFT_NAME(VecFftComplexForwardOrder5Scaled)(const float* src, float* dst, float factor) {
    Complex32Entry<false, true>(src, dst, factor);
}
void VEC_FFT_NAME(VecFftComplexInverseOrder5Scaled)(const float* src, float* dst, float factor) {
    Complex32Entry<true, true>(src, dst, factor);
}

void VEC_FFT_NAME(VecFftComplexForwardOrder2)(const float* src, float* dst) { Complex4<false, false>(src, dst, 1.0f); }
void VEC_FFT_NAME(VecFftComplexInverseOrder2)(const float* src, float* dst) { Complex4<true, false>(src, dst, 1.0f); }
void VEC_FFT_NAME(VecFftComplexForwardOrder3)(const float* src, float* dst) { Complex8<false, false>(src, dst, 1.0f); }
void VEC_FFT_NAME(VecFftComplexInverseOrder3)(const float* src, float* dst) { Complex8<true, false>(src, dst, 1.0f); }
void VEC_FFT_NAME(VecFftComplexForwardOrder2Scaled)(const float* src, float* dst, float factor) {
    Complex4<false, true>(src, dst, factor);
}
void VEC_FFT_NAME(VecFftComplexInverseOrder2Scaled)(const float* src, float* dst, float factor) {
    Complex4<true, true>(src, dst, factor);
}
void VEC_FFT_NAME(VecFftComplexForwardOrder3Scaled)(const float* src, float* dst, float factor) {
    Complex8<false, true>(src, dst, factor);
}
void VEC_FFT_NAME(VecFftComplexInverseOrder3Scaled)(const float* src, float* dst, float factor) {
    Complex8<true, true>(src, dst, factor);
}

// The real routines of 4 to 32 points: the shared scalar scheme, compiled for this path. A path that
// forms the negated differences of its 8- and 32-point forward routines as subtractions from zero
// (not with swapped operands) defines VEC_FFT_REAL_ZERO_FORM.
#ifdef VEC_FFT_REAL_ZERO_FORM
#define VEC_FFT_ZERO_FORM true
#else
#define VEC_FFT_ZERO_FORM false
#endif
// Also known as VecFftSmallRealForwardF32_<path> and VecFftSmallRealForwardScaledF32_<path> (orders 2 .. 5).
#define VEC_FFT_REAL_ORDER(k, N, zeroForm)                                                             \
    void VEC_FFT_NAME(VecFftRealForwardOrder##k)(const float* src, float* dst) {                       \
        VecFftSmall::RealForwardSmall<N, false, false, zeroForm>(src, dst, 1.0f);                      \
    }                                                                                                  \
    void VEC_FFT_NAME(VecFftRealForwardOrder##k##Scaled)(const float* src, float* dst, float factor) { \
        VecFftSmall::RealForwardSmall<N, true, false, zeroForm>(src, dst, factor);                     \
    }                                                                                                  \
    void VEC_FFT_NAME(VecFftRealInverseOrder##k)(const float* src, float* dst) {                       \
        VecFftSmall::RealInverseSmall<N>(src, dst, nullptr);                                           \
    }                                                                                                  \
    void VEC_FFT_NAME(VecFftRealInverseOrder##k##Scaled)(const float* src, float* dst, float factor) { \
        VecFftSmall::RealInverseSmall<N>(src, dst, &factor);                                           \
    }
VEC_FFT_REAL_ORDER(2, 4, false)
VEC_FFT_REAL_ORDER(3, 8, VEC_FFT_ZERO_FORM)
VEC_FFT_REAL_ORDER(4, 16, false)
VEC_FFT_REAL_ORDER(5, 32, VEC_FFT_ZERO_FORM)
#undef VEC_FFT_REAL_ORDER
#undef VEC_FFT_ZERO_FORM
