// The Avx path's real-FFT kernels, compiled with this instruction set's flags only.
//
// The medium orders run 8-wide: the first stage folds the bit reversal into a radix-4 butterfly and
// writes blocks of four values (four real parts, four imaginary parts); the second stage joins runs
// of 16 values and writes blocks of eight; every later pass reads and writes blocks of eight, eight
// butterflies a step, with the twiddles of VecFftBuildTwiddles_Avx (two aligned 32-byte loads per
// factor). The recombination is the shared 4-wide routine. The large orders run these passes on their
// rows (leaf twiddles in this path's layout) and the 4-wide column passes shared with the SSE paths,
// with the Sse41 splits; the permutations are the shared 4-wide kernels, compiled here with VEX
// encoding.

#include <immintrin.h>

#include <cstdint>

#include "vector/fft/VecFftJoinStages.inl"
#include "vector/fft/VecFftKernels.h"

namespace {

inline bool Aligned32(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 31u) == 0; }

// Eight complex values as eight real and eight imaginary parts.
struct V8 {
    __m256 re;
    __m256 im;
};

inline V8 Load8(const float* p) { return {_mm256_load_ps(p), _mm256_load_ps(p + 8)}; }
inline void Store8(float* p, V8 v) {
    _mm256_store_ps(p, v.re);
    _mm256_store_ps(p + 8, v.im);
}
inline V8 Add(V8 a, V8 b) { return {_mm256_add_ps(a.re, b.re), _mm256_add_ps(a.im, b.im)}; }
inline V8 Sub(V8 a, V8 b) { return {_mm256_sub_ps(a.re, b.re), _mm256_sub_ps(a.im, b.im)}; }
// a - i·b and a + i·b.
inline V8 SubI(V8 a, V8 b) { return {_mm256_add_ps(a.re, b.im), _mm256_sub_ps(a.im, b.re)}; }
inline V8 AddI(V8 a, V8 b) { return {_mm256_sub_ps(a.re, b.im), _mm256_add_ps(a.im, b.re)}; }

// x times (c, s), or times its conjugate for the inverse; products rounded before the sums.
template <bool Inverse>
inline V8 Twiddle(V8 x, __m256 c, __m256 s) {
    if (Inverse) {
        return {_mm256_add_ps(_mm256_mul_ps(x.re, c), _mm256_mul_ps(x.im, s)),
                _mm256_sub_ps(_mm256_mul_ps(x.im, c), _mm256_mul_ps(x.re, s))};
    }
    return {_mm256_sub_ps(_mm256_mul_ps(x.re, c), _mm256_mul_ps(x.im, s)),
            _mm256_add_ps(_mm256_mul_ps(x.im, c), _mm256_mul_ps(x.re, s))};
}
template <bool Inverse>
inline V8 Twiddle(V8 x, const float* w) {
    return Twiddle<Inverse>(x, _mm256_load_ps(w), _mm256_load_ps(w + 8));
}

template <bool Inverse>
inline void Radix4(V8 t0, V8 t1, V8 t2, V8 t3, V8* y) {
    const V8 p0 = Add(t0, t2), p1 = Sub(t0, t2), p2 = Add(t1, t3), p3 = Sub(t1, t3);
    y[0] = Add(p0, p2);
    y[2] = Sub(p0, p2);
    y[1] = Inverse ? AddI(p1, p3) : SubI(p1, p3);
    y[3] = Inverse ? SubI(p1, p3) : AddI(p1, p3);
}

// √2/2 of the radix-8 butterfly: the float one step above the nearest one, as the other paths use.
const float C8Wide = 0.70710683f;

// The radix-8 butterfly of inputs t[u], outputs y[q] = Σ t[u]·W8^(±uq).
template <bool Inverse>
inline void Radix8(const V8* t, V8* y) {
    const V8 A = Add(t[0], t[4]), B = Sub(t[0], t[4]), P = Add(t[2], t[6]), Q = Sub(t[2], t[6]);
    const V8 R = Add(t[1], t[5]), S = Sub(t[1], t[5]), U = Add(t[3], t[7]), W = Sub(t[3], t[7]);
    const V8 ap = Add(A, P), ru = Add(R, U), am = Sub(A, P), rm = Sub(R, U);
    y[0] = Add(ap, ru);
    y[4] = Sub(ap, ru);
    const __m256 c = _mm256_set1_ps(C8Wide), mc = _mm256_set1_ps(0.0f - C8Wide);
    if (!Inverse) {
        y[2] = SubI(am, rm);
        y[6] = AddI(am, rm);
        const V8 E = SubI(B, Q), G = AddI(B, Q);
        const __m256 a = _mm256_mul_ps(c, _mm256_add_ps(S.re, W.im)), b = _mm256_mul_ps(c, _mm256_sub_ps(S.im, W.re));
        const V8 f1 = {_mm256_add_ps(a, b), _mm256_sub_ps(b, a)};
        const __m256 a3 = _mm256_mul_ps(mc, _mm256_sub_ps(S.re, W.im)),
                     b3 = _mm256_mul_ps(mc, _mm256_add_ps(S.im, W.re));
        const V8 f3 = {_mm256_sub_ps(a3, b3), _mm256_add_ps(b3, a3)};
        y[1] = Add(E, f1);
        y[5] = Sub(E, f1);
        y[3] = Add(G, f3);
        y[7] = Sub(G, f3);
    } else {
        y[2] = AddI(am, rm);
        y[6] = SubI(am, rm);
        const V8 E = AddI(B, Q), G = SubI(B, Q);
        const __m256 a = _mm256_mul_ps(c, _mm256_sub_ps(S.re, W.im)), b = _mm256_mul_ps(c, _mm256_add_ps(S.im, W.re));
        const V8 f1 = {_mm256_sub_ps(a, b), _mm256_add_ps(a, b)};
        const __m256 a3 = _mm256_mul_ps(mc, _mm256_add_ps(S.re, W.im)),
                     b3 = _mm256_mul_ps(mc, _mm256_sub_ps(S.im, W.re));
        const V8 f3 = {_mm256_add_ps(a3, b3), _mm256_sub_ps(b3, a3)};
        y[1] = Add(E, f1);
        y[5] = Sub(E, f1);
        y[3] = Add(G, f3);
        y[7] = Sub(G, f3);
    }
}

// Eight values from blocks of eight to interleaved pairs or to two blocks of four, written 16 bytes at
// a time with no alignment needed (the final pass's stores).
inline void Store16Bytes(float* p, __m256 v) {
    _mm_storeu_ps(p, _mm256_castps256_ps128(v));
    _mm_storeu_ps(p + 4, _mm256_extractf128_ps(v, 1));
}
inline void StoreInterleaved(float* p, V8 v) {
    const __m256 lo = _mm256_unpacklo_ps(v.re, v.im);  // values 0, 1 | 4, 5
    const __m256 hi = _mm256_unpackhi_ps(v.re, v.im);  // values 2, 3 | 6, 7
    Store16Bytes(p, _mm256_permute2f128_ps(lo, hi, 0x20));
    Store16Bytes(p + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
}
inline void StoreFours(float* p, V8 v) {
    _mm_storeu_ps(p, _mm256_castps256_ps128(v.re));
    _mm_storeu_ps(p + 4, _mm256_castps256_ps128(v.im));
    _mm_storeu_ps(p + 8, _mm256_extractf128_ps(v.re, 1));
    _mm_storeu_ps(p + 12, _mm256_extractf128_ps(v.im, 1));
}

// One radix-R pass of span L over the n values of w (blocks of eight), in place, or into out when
// it is the last (interleaved or blocks of four). Returns the twiddles behind the pass's own.
template <bool Inverse, int R>
const float* Pass(float* w, int64_t n, int64_t L, const float* tw, float* out, int interleaved) {
    static const int Rev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int64_t m = L / R;
    const int64_t laneFloats = 16 * (R - 1);
    for (int64_t g = 0; g < n; g += L) {
        const float* lanes = tw;
        for (int64_t j = 0; j < m; j += 8, lanes += laneFloats) {
            V8 t[8];
            for (int k = 0; k < R; ++k) {
                const int u = R == 8 ? Rev3[k] : (k == 1 ? 2 : k == 2 ? 1 : k);
                const V8 x = Load8(w + 2 * (g + k * m + j));
                t[u] = u == 0 ? x : Twiddle<Inverse>(x, lanes + 16 * (u - 1));
            }
            V8 y[8];
            if (R == 8) {
                Radix8<Inverse>(t, y);
            } else {
                Radix4<Inverse>(t[0], t[1], t[2], t[3], y);
            }
            for (int q = 0; q < R; ++q) {
                const int64_t at = 2 * (g + q * m + j);
                if (out == nullptr) {
                    Store8(w + at, y[q]);
                } else if (interleaved == 1) {
                    StoreInterleaved(out + at, y[q]);
                } else {
                    StoreFours(out + at, y[q]);
                }
            }
        }
    }
    return tw + (m / 8) * laneFloats;
}

// One group's two blocks of eight from the halves the selector picks (0x20 the low, 0x31 the high
// halves): y0 and y1 the first block, y2 and y3 the second. The selector is an instruction operand,
// so it is a template argument.
template <int Selector>
inline void StoreGroupHalves(float* b, const V8* y) {
    _mm256_store_ps(b, _mm256_permute2f128_ps(y[0].re, y[1].re, Selector));
    _mm256_store_ps(b + 8, _mm256_permute2f128_ps(y[0].im, y[1].im, Selector));
    _mm256_store_ps(b + 16, _mm256_permute2f128_ps(y[2].re, y[3].re, Selector));
    _mm256_store_ps(b + 24, _mm256_permute2f128_ps(y[2].im, y[3].im, Selector));
}

// The second stage: runs of 16 values in blocks of four become blocks of eight, two runs a step.
template <bool Inverse>
void SecondStage(float* w, int64_t n, const float* tw) {
    __m256 c[3], s[3];
    for (int u = 0; u < 3; ++u) {
        c[u] = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(tw + 8 * u));
        s[u] = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(tw + 8 * u + 4));
    }
    for (float* g = w; g < w + 2 * n; g += 64) {
        // Run q of the first group in the low half, of the second in the high half.
        V8 r[4];
        for (int q = 0; q < 4; ++q) {
            r[q].re =
                _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(g + 8 * q)), _mm_load_ps(g + 32 + 8 * q), 1);
            r[q].im = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(g + 8 * q + 4)),
                                           _mm_load_ps(g + 36 + 8 * q), 1);
        }
        V8 y[4];
        Radix4<Inverse>(r[0], Twiddle<Inverse>(r[2], c[0], s[0]), Twiddle<Inverse>(r[1], c[1], s[1]),
                        Twiddle<Inverse>(r[3], c[2], s[2]), y);
        // Outputs y0, y1 fill the first block of eight of each group, y2, y3 the second.
        StoreGroupHalves<0x20>(g, y);
        StoreGroupHalves<0x31>(g + 32, y);
    }
}

// The passes from the second stage on, with w holding the first stage's blocks of four.
template <bool Inverse>
void LaterPasses(float* w, int64_t n, const float* tw, float* out, int interleaved) {
    SecondStage<Inverse>(w, n, tw);
    tw += 24;
    int32_t e = 0;
    while ((int64_t{1} << (e + 4)) < n) ++e;
    int64_t L = 16;
    while (e >= 5) {
        L *= 8;
        tw = Pass<Inverse, 8>(w, n, L, tw, nullptr, 0);
        e -= 3;
    }
    if (e == 4) {
        L *= 4;
        tw = Pass<Inverse, 4>(w, n, L, tw, nullptr, 0);
        e = 2;
    }
    if (e == 3) {
        Pass<Inverse, 8>(w, n, L * 8, tw, out, interleaved);
    } else {
        Pass<Inverse, 4>(w, n, L * 4, tw, out, interleaved);
    }
}

// Four radix-4 butterflies on interleaved pairs (lane j of each of q0 .. q3), written as the four
// blocks of four at to[0] .. to[3].
template <bool Inverse>
inline void FirstButterflies(__m256 q0, __m256 q1, __m256 q2, __m256 q3, float* const* to) {
    const __m256 p0 = _mm256_add_ps(q0, q2), p1 = _mm256_sub_ps(q0, q2);
    const __m256 p2 = _mm256_add_ps(q1, q3), p3 = _mm256_sub_ps(q1, q3);
    const __m256 y0 = _mm256_add_ps(p0, p2), y2 = _mm256_sub_ps(p0, p2);
    // (im, -re) of p3: p1 + that is p1 - i·p3; addsub gives p1 + i·p3.
    const __m256 swapped = _mm256_permute_ps(p3, 0xB1);
    const __m256 minusI = _mm256_xor_ps(swapped, _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f));
    const __m256 sub = _mm256_add_ps(p1, minusI);
    const __m256 add = _mm256_addsub_ps(p1, swapped);
    const __m256 y1 = Inverse ? add : sub;
    const __m256 y3 = Inverse ? sub : add;
    // Transpose: lane j's outputs y0 .. y3 become one block of four.
    const __m256 lo01 = _mm256_unpacklo_ps(y0, y1), hi01 = _mm256_unpackhi_ps(y0, y1);
    const __m256 lo23 = _mm256_unpacklo_ps(y2, y3), hi23 = _mm256_unpackhi_ps(y2, y3);
    const __m256 re02 = _mm256_shuffle_ps(lo01, lo23, 0x44), im02 = _mm256_shuffle_ps(lo01, lo23, 0xEE);
    const __m256 re13 = _mm256_shuffle_ps(hi01, hi23, 0x44), im13 = _mm256_shuffle_ps(hi01, hi23, 0xEE);
    _mm256_store_ps(to[0], _mm256_permute2f128_ps(re02, im02, 0x20));
    _mm256_store_ps(to[2], _mm256_permute2f128_ps(re02, im02, 0x31));
    _mm256_store_ps(to[1], _mm256_permute2f128_ps(re13, im13, 0x20));
    _mm256_store_ps(to[3], _mm256_permute2f128_ps(re13, im13, 0x31));
}

// The transform of natural-order src: values r .. r+3 of each quarter (r = 4·rev(i)) give the runs
// that start at 4i, 4i + n/2, 4i + n/4 and 4i + 3n/4 of the bit-reversed vector.
template <bool Inverse>
void Medium(const float* src, float* dst, int64_t n, const float* tw, const int32_t* bitReverse, void* work) {
    float* w = (src != dst && Aligned32(dst)) ? dst : static_cast<float*>(work);
    const int64_t quarter = n / 4;
    // r = 4·rev(i) is twice entry 4i (0 for i = 0, read from no entry); the loop ends on the table's
    // closing 0, entry n/4.
    int64_t r = 0;
    for (int64_t i = 0;; ++i) {
        const float* s = src + 2 * r;
        float* const to[4] = {w + 8 * i, w + 8 * i + n, w + 8 * i + n / 2, w + 8 * i + 3 * (n / 2)};
        FirstButterflies<Inverse>(_mm256_loadu_ps(s), _mm256_loadu_ps(s + 2 * quarter),
                                  _mm256_loadu_ps(s + 4 * quarter), _mm256_loadu_ps(s + 6 * quarter), to);
        const int32_t next = bitReverse[4 * (i + 1)];
        if (next == 0) break;
        r = 2 * int64_t{next};
    }
    LaterPasses<Inverse>(w, n, tw, dst, 1);
}

// The transform of bit-reversed data in place: positions 4k, 4k+2, 4k+1, 4k+3 are the butterfly's
// inputs of run k.
template <bool Inverse>
void Passes(float* data, int64_t n, const float* tw, void* work, int32_t interleaved) {
    float* w = Aligned32(data) ? data : static_cast<float*>(work);
    // Runs k and k + 1 (points 4k .. 4k + 7) a step, read as two 32-byte loads of interleaved pairs;
    // both are read before their blocks of four are written, so w may be data.
    for (int64_t k = 0; k < n / 4; k += 2) {
        const float* p = data + 8 * k;
        const __m256d a = _mm256_castps_pd(_mm256_loadu_ps(p)), b = _mm256_castps_pd(_mm256_loadu_ps(p + 8));
        // Low halves hold run k's point, high halves run k + 1's: t0 | t1 and t2 | t3.
        const __m256 t01 = _mm256_castpd_ps(_mm256_unpacklo_pd(a, b));
        const __m256 t23 = _mm256_castpd_ps(_mm256_unpackhi_pd(a, b));
        const __m256 sum = _mm256_add_ps(t01, t23), difference = _mm256_sub_ps(t01, t23);  // P0 | P2, P1 | P3
        const __m128 p0 = _mm256_castps256_ps128(sum), p2 = _mm256_extractf128_ps(sum, 1);
        const __m128 p1 = _mm256_castps256_ps128(difference), p3 = _mm256_extractf128_ps(difference, 1);
        const __m128 y0 = _mm_add_ps(p0, p2), y2 = _mm_sub_ps(p0, p2);
        // P1 + i·P3 = (P1.re - P3.im, P1.im + P3.re); P1 - i·P3 = (P1.re + P3.im, P1.im - P3.re).
        const __m128 plusI = _mm_addsub_ps(p1, _mm_permute_ps(p3, 0xB1));
        const __m128 minusI = _mm_permute_ps(_mm_addsub_ps(_mm_permute_ps(p1, 0xB1), p3), 0xB1);
        const __m128 y1 = Inverse ? plusI : minusI, y3 = Inverse ? minusI : plusI;
        const __m128 lo01 = _mm_unpacklo_ps(y0, y1), lo23 = _mm_unpacklo_ps(y2, y3);
        const __m128 hi01 = _mm_unpackhi_ps(y0, y1), hi23 = _mm_unpackhi_ps(y2, y3);
        float* block = w + 8 * k;
        _mm256_store_ps(block, _mm256_setr_m128(_mm_movelh_ps(lo01, lo23), _mm_movehl_ps(lo23, lo01)));
        _mm256_store_ps(block + 8, _mm256_setr_m128(_mm_movelh_ps(hi01, hi23), _mm_movehl_ps(hi23, hi01)));
    }
    LaterPasses<Inverse>(w, n, tw, data, interleaved);
}

void ForwardMediumAvx(const float* src, float* dst, int64_t n, const float* tw, const int32_t* br, void* work) {
    Medium<false>(src, dst, n, tw, br, work);
}
void InverseMediumAvx(const float* src, float* dst, int64_t n, const float* tw, const int32_t* br, void* work) {
    Medium<true>(src, dst, n, tw, br, work);
}
void ForwardPassesAvx(float* data, int64_t n, const float* tw, void* work, int32_t interleaved) {
    Passes<false>(data, n, tw, work, interleaved);
}
void InversePassesAvx(float* data, int64_t n, const float* tw, void* work, int32_t interleaved) {
    Passes<true>(data, n, tw, work, interleaved);
}

}  // namespace

uintptr_t VecPointerAddress_Avx(const void* p) { return reinterpret_cast<uintptr_t>(p); }

#define VEC_PATH Avx
#define VEC_FFT_PLAN VecFftPlanSsse3
#define VEC_FFT_MEDIUM_MEMBERS &ForwardMediumAvx, &InverseMediumAvx, &ForwardPassesAvx, &InversePassesAvx
#define VEC_FFT_LARGE_LEAF &ForwardPassesAvx, &InversePassesAvx
// The 8- and 32-point real forward routines form their negated differences as subtractions from zero
// where the other paths swap the operands: 0 - ((x1 + x5) - (x3 + x7)) for Im X[2] at 8 points; at 32
// points the even half's last second difference, Im c0 of the 16-point half's odd bins and -i·d1 of
// both odd parts' 4-point steps. Only the sign of a zero result can differ from the other paths.
#define VEC_FFT_REAL_ZERO_FORM
#define VEC_FFT_ADDRESS VecPointerAddress_Avx
#include "vector/fft/VecFftVectorKernels.inl"

// The one- and two-point routines of this path's rows (the other paths share the generic ones).
VEC_FFT_UNIT_ROUTINES(VecFftRealOrder0_Avx, VecFftRealOrder1_Avx, VecFftRealOrder0Scaled_Avx,
                      VecFftRealOrder1Scaled_Avx, VecFftComplexOrder0_Avx, VecFftComplexOrder1_Avx,
                      VecFftComplexOrder0Scaled_Avx, VecFftComplexOrder1Scaled_Avx)

// The join stages as the Generic members, compiled with this path's flags; no order of this path
// reaches them (its large orders join their tiles with the block passes).
void VecFftComplexForwardCombine_Avx(float* data, int32_t total, int32_t blockLen, const float* twiddles, int32_t,
                                     int32_t tile) {
    VecFftSmall::JoinStages<false>(data, total, blockLen, twiddles, tile);
}
void VecFftComplexInverseCombine_Avx(float* data, int32_t total, int32_t blockLen, const float* twiddles, int32_t,
                                     int32_t tile) {
    VecFftSmall::JoinStages<true>(data, total, blockLen, twiddles, tile);
}
