// The SIMD paths of the elementwise math operations, written once with 128-bit SSE intrinsics and
// compiled into each path by a file named after its instruction set:
//
//   #define VEC_PATH Sse41
//   #define VEC_MATH_SQRT_INSTRUCTION 1   // the square root by instruction (else refined estimate)
//   #include "vector/math/VecMathSimd.inl"
//
// Blocks of 8 elements (two groups of 4); the square root of the Sse41 and Avx paths takes blocks of 4.
// A block holding an element the block formula does not cover is recomputed element by element by the
// exact kernel of VecMathScalar.inl, which gives the block formula's bits for ordinary elements where
// the operation says so.

#include <immintrin.h>

#include "vector/math/VecMath.h"
#include "vector/math/VecMathScalar.inl"

#define VEC_CAT2(a, b) a##b
#define VEC_CAT(a, b) VEC_CAT2(a, b)
#define VEC_NAME(base) VEC_CAT(base, VEC_CAT(_, VEC_PATH))

void VEC_NAME(VecMathReportError)(VecStatus status, int32_t, const float*, const float*, float*, float*, const char*) {
    RaiseWarningCondition(status);
}

namespace {

const char SinCosHighName[] = "sSinCos_HA";
const char SinCosLowName[] = "sSinCos_A11";
const char PowName[] = "";

inline __m128 Set1(float v) { return _mm_set1_ps(v); }
inline __m128i Set1I(uint32_t v) { return _mm_set1_epi32(static_cast<int32_t>(v)); }
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline __m128 AsPs(__m128i v) { return _mm_castsi128_ps(v); }
inline __m128i AsI(__m128 v) { return _mm_castps_si128(v); }
inline __m128 HighHalf(__m128 v) { return _mm_movehl_ps(v, v); }
inline __m128 Join(__m128 lo, __m128 hi) { return _mm_movelh_ps(lo, hi); }

// Lanes whose bit pattern lies in [lo, hi] as signed integers.
inline __m128 InRange(__m128 x, int32_t lo, int32_t hi) {
    const __m128i b = AsI(x);
    return AsPs(_mm_andnot_si128(_mm_cmplt_epi32(b, _mm_set1_epi32(lo)),
                                 _mm_andnot_si128(_mm_cmpgt_epi32(b, _mm_set1_epi32(hi)), _mm_set1_epi32(-1))));
}
inline bool AllSet(__m128 mask) { return _mm_movemask_ps(mask) == 0xF; }

// ---------------------------------------------------------------------------------------------------
// Sine and cosine

inline void Quadrant(__m128i m, __m128 s, __m128 c, __m128* sinOut, __m128* cosOut) {
    const __m128i odd = _mm_and_si128(m, Set1I(1));
    const __m128 oddMask = AsPs(_mm_cmpeq_epi32(odd, Set1I(1)));
    const __m128i two = Set1I(2);
    const __m128i flipS = _mm_slli_epi32(_mm_and_si128(_mm_sub_epi32(m, odd), two), 30);
    const __m128i flipC = _mm_slli_epi32(_mm_and_si128(_mm_add_epi32(m, odd), two), 30);
    *sinOut = _mm_xor_ps(Select(oddMask, c, s), AsPs(flipS));
    *cosOut = _mm_xor_ps(Select(oddMask, s, c), AsPs(flipC));
}

inline __m128d PolyS(__m128d r, __m128d r2) {
    __m128d p = _mm_add_pd(_mm_set1_pd(SinP2), _mm_mul_pd(r2, _mm_set1_pd(SinP3)));
    p = _mm_add_pd(_mm_set1_pd(SinP1), _mm_mul_pd(r2, p));
    p = _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(r2, p));
    return _mm_mul_pd(r, p);
}
inline __m128d PolyC(__m128d r2) {
    __m128d p = _mm_add_pd(_mm_set1_pd(CosP3), _mm_mul_pd(r2, _mm_set1_pd(CosP4)));
    p = _mm_add_pd(_mm_set1_pd(CosP2), _mm_mul_pd(r2, p));
    p = _mm_add_pd(_mm_set1_pd(-0.5), _mm_mul_pd(r2, p));
    return _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(r2, p));
}

template <bool High>
inline void SinCos4(__m128 x, __m128* sinOut, __m128* cosOut) {
    const __m128 t = _mm_add_ps(_mm_mul_ps(x, Set1(TwoOverPiF)), Set1(Round23));
    const __m128i m = _mm_and_si128(AsI(t), Set1I(0x7FFFFFu));
    const __m128 n = _mm_sub_ps(t, Set1(Round23));
    __m128 s, c;
    if (High) {
        __m128 sh[2], ch[2];
        for (int h = 0; h < 2; ++h) {
            const __m128d nd = _mm_cvtps_pd(h ? HighHalf(n) : n);
            const __m128d xd = _mm_cvtps_pd(h ? HighHalf(x) : x);
            const __m128d r = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(nd, _mm_set1_pd(-PiOver2Hi)), xd),
                                         _mm_mul_pd(nd, _mm_set1_pd(PiOver2Lo)));
            const __m128d r2 = _mm_mul_pd(r, r);
            sh[h] = _mm_cvtpd_ps(PolyS(r, r2));
            ch[h] = _mm_cvtpd_ps(PolyC(r2));
        }
        s = Join(sh[0], sh[1]);
        c = Join(ch[0], ch[1]);
    } else {
        const __m128 r =
            _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(n, Set1(PiOver2F1))), _mm_mul_ps(n, Set1(PiOver2F2))),
                       _mm_mul_ps(n, Set1(PiOver2F3)));
        const __m128 r2 = _mm_mul_ps(r, r);
        s = _mm_mul_ps(r, _mm_add_ps(Set1(1.0f), _mm_mul_ps(r2, _mm_add_ps(Set1(T1), _mm_mul_ps(r2, Set1(T2))))));
        c = _mm_add_ps(Set1(1.0f), _mm_mul_ps(r2, _mm_add_ps(Set1(U1), _mm_mul_ps(r2, Set1(U2)))));
    }
    Quadrant(m, s, c, sinOut, cosOut);
}

inline bool SinCosBlockNeedsKernel(__m128 x) {
    const __m128i ab = _mm_and_si128(AsI(x), Set1I(0x7FFFFFFFu));
    return _mm_movemask_ps(AsPs(_mm_cmpgt_epi32(ab, Set1I(SinCosFastLimitBits)))) != 0;
}

template <bool High>
VecStatus SinCosSimd(const float* src, float* dstSin, float* dstCos, int32_t len) {
    if (src == nullptr || dstSin == nullptr || dstCos == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    const char* name = High ? SinCosHighName : SinCosLowName;
    VecStatus status = VecOk;
    const auto kernel = [&](int32_t i) {
        const VecStatus s = SinCosExact(src[i], &dstSin[i], &dstCos[i]);
        if (s != VecOk) {
            VEC_NAME(VecMathReportError)(s, i, src, src, dstSin, dstCos, name);
            status = s;
        }
    };
    int32_t i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m128 x0 = _mm_loadu_ps(src + i), x1 = _mm_loadu_ps(src + i + 4);
        if (SinCosBlockNeedsKernel(x0) || SinCosBlockNeedsKernel(x1)) {
            for (int32_t k = i; k < i + 8; ++k) kernel(k);
            continue;
        }
        __m128 s0, c0, s1, c1;
        SinCos4<High>(x0, &s0, &c0);
        SinCos4<High>(x1, &s1, &c1);
        _mm_storeu_ps(dstSin + i, s0);
        _mm_storeu_ps(dstSin + i + 4, s1);
        _mm_storeu_ps(dstCos + i, c0);
        _mm_storeu_ps(dstCos + i + 4, c1);
    }
    for (; i < len; ++i) {
        if (SinCosNeedsKernel(src[i])) {
            kernel(i);
        } else {
            float s, c;
            if (High) {
                SinCosFastHigh(src[i], &s, &c);
            } else {
                SinCosFastLow(src[i], &s, &c);
            }
            dstSin[i] = s;
            dstCos[i] = c;
        }
    }
    guard.Restore();
    return status;
}

// ---------------------------------------------------------------------------------------------------
// Square root

#if VEC_MATH_SQRT_INSTRUCTION
constexpr int SqrtKind = 1;
#else
constexpr int SqrtKind = 0;
#endif

// The refined estimate on 4 lanes (zeros give themselves); *test receives xh·y, which is infinite or
// NaN for every argument the kernel must take.
inline __m128 SqrtRefined4(__m128 x, __m128* test) {
    const __m128 mask = AsPs(Set1I(SplitMask));
    const __m128 y = _mm_andnot_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()), _mm_and_ps(_mm_rsqrt_ps(x), mask));
    const __m128 xh = _mm_and_ps(x, mask);
    const __m128 xl = _mm_sub_ps(x, xh);
    const __m128 y2 = _mm_mul_ps(y, y);
    const __m128 e = _mm_add_ps(_mm_mul_ps(xl, y2), _mm_sub_ps(_mm_mul_ps(xh, y2), Set1(1.0f)));
    const __m128 p =
        _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(Set1(-0.3125f), e), Set1(0.375f)), e), Set1(0.5f)), e);
    const __m128 xhy = _mm_mul_ps(xh, y);
    *test = xhy;
    const __m128 root = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(p, y), x), _mm_mul_ps(xl, y)), xhy);
    return _mm_or_ps(root, _mm_and_ps(x, AsPs(Set1I(0x80000000u))));
}

inline bool NotFinite(__m128 v) {
    const __m128i ab = _mm_and_si128(AsI(v), Set1I(0x7FFFFFFFu));
    return _mm_movemask_ps(AsPs(_mm_cmpgt_epi32(ab, Set1I(0x7F7FFFFFu)))) != 0;
}

VecStatus SqrtSimd(const float* src, float* dst, int32_t len) {
    if (src == nullptr || dst == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    VecStatus status = VecOk;
    const auto kernel = [&](int32_t i) {
        const VecStatus s = SqrtExact<SqrtKind>(src[i], &dst[i]);
        if (s != VecOk) status = s;
    };
    int32_t i = 0;
    if (SqrtKind == 1) {
        for (; i + 4 <= len; i += 4) {
            const __m128 x = _mm_loadu_ps(src + i);
            // Tested before the roots are taken: the instruction on a negative lane would raise the
            // invalid-operation condition, which the square root never raises for its special arguments.
            if (!AllSet(InRange(x, 0x00800000, 0x7F7FFFFF))) {
                for (int32_t k = i; k < i + 4; ++k) kernel(k);
                continue;
            }
            _mm_storeu_ps(dst + i, _mm_sqrt_ps(x));
        }
    } else {
        for (; i + 8 <= len; i += 8) {
            __m128 t0, t1;
            const __m128 r0 = SqrtRefined4(_mm_loadu_ps(src + i), &t0);
            const __m128 r1 = SqrtRefined4(_mm_loadu_ps(src + i + 4), &t1);
            if (NotFinite(t0) || NotFinite(t1)) {
                for (int32_t k = i; k < i + 8; ++k) kernel(k);
                continue;
            }
            _mm_storeu_ps(dst + i, r0);
            _mm_storeu_ps(dst + i + 4, r1);
        }
    }
    for (; i < len; ++i) kernel(i);
    guard.Restore();
    return status;
}

inline __m128 SqrtLow4(__m128 x) {
    const __m128 y = _mm_andnot_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()), _mm_rsqrt_ps(x));
    return _mm_mul_ps(y, x);
}

VecStatus SqrtLowSimd(const float* src, float* dst, int32_t len) {
    if (src == nullptr || dst == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    VecStatus status = VecOk;
    const auto kernel = [&](int32_t i) {
        const VecStatus s = SqrtExact<2>(src[i], &dst[i]);
        if (s != VecOk) status = s;
    };
    int32_t i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m128 r0 = SqrtLow4(_mm_loadu_ps(src + i));
        const __m128 r1 = SqrtLow4(_mm_loadu_ps(src + i + 4));
        if (NotFinite(r0) || NotFinite(r1)) {
            for (int32_t k = i; k < i + 8; ++k) kernel(k);
            continue;
        }
        _mm_storeu_ps(dst + i, r0);
        _mm_storeu_ps(dst + i + 4, r1);
    }
    for (; i < len; ++i) kernel(i);
    guard.Restore();
    return status;
}

// ---------------------------------------------------------------------------------------------------
// Common logarithm

inline __m128 LogOrdinary4(__m128 x) { return InRange(x, 0x00800000, 0x7F7FFFFF); }

inline __m128 Log10High4(__m128 x) {
    const __m128i b = AsI(x);
    const __m128i M = _mm_and_si128(b, Set1I(0x7FFFFFu));
    const __m128 k = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_sub_epi32(b, Set1I(0x3F3F8000u)), 23));
    const __m128i j = _mm_srli_epi32(_mm_add_epi32(_mm_and_si128(M, Set1I(0x7F8000u)), Set1I(0x8000u)), 16);
    alignas(16) int32_t idx[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), j);
    const float* r0 = VecLog10Table[idx[0]];
    const float* r1 = VecLog10Table[idx[1]];
    const float* r2 = VecLog10Table[idx[2]];
    const float* r3 = VecLog10Table[idx[3]];
    const __m128 R = _mm_setr_ps(r0[0], r1[0], r2[0], r3[0]);
    const __m128 Thi = _mm_setr_ps(r0[1], r1[1], r2[1], r3[1]);
    const __m128 Tlo = _mm_setr_ps(r0[2], r1[2], r2[2], r3[2]);
    const __m128 y = AsPs(_mm_or_si128(M, Set1I(0x3F800000u)));
    const __m128 yhi = _mm_and_ps(y, AsPs(Set1I(SplitMask)));
    const __m128 ylo = _mm_sub_ps(y, yhi);
    const __m128 a = _mm_sub_ps(_mm_mul_ps(yhi, R), Set1(LogCHi));
    const __m128 d = _mm_mul_ps(ylo, R);
    const __m128 u = _mm_add_ps(d, a);
    __m128 H = _mm_add_ps(a, _mm_add_ps(_mm_mul_ps(k, Set1(L2Hi)), Thi));
    const __m128 L = _mm_add_ps(_mm_mul_ps(k, Set1(L2Lo)), Tlo);
    const __m128 lZero = _mm_cmpeq_ps(L, _mm_setzero_ps());
    H = Select(lZero, _mm_add_ps(H, d), H);
    const __m128 D = _mm_andnot_ps(lZero, d);
    __m128 p = _mm_add_ps(_mm_mul_ps(Set1(LogP4), u), Set1(LogP3));
    p = _mm_add_ps(_mm_mul_ps(p, u), Set1(LogP2));
    p = _mm_add_ps(_mm_mul_ps(p, u), Set1(LogP1));
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(u, p), L), D), H);
}

inline __m128 Log10Low4(__m128 x) {
    const __m128i b = AsI(x);
    const __m128i M = _mm_and_si128(b, Set1I(0x7FFFFFu));
    const __m128i E = _mm_and_si128(_mm_srli_epi32(b, 23), Set1I(0xFFu));
    const __m128i s = _mm_srli_epi32(_mm_and_si128(_mm_add_epi32(M, Set1I(0x004AFB0Du)), Set1I(0x00800000u)), 23);
    const __m128 k = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_add_epi32(E, s), Set1I(127)));
    const __m128 m = AsPs(_mm_or_si128(M, _mm_slli_epi32(_mm_sub_epi32(Set1I(127), s), 23)));
    const __m128 f = _mm_sub_ps(m, Set1(1.0f));
    __m128 p = _mm_add_ps(_mm_mul_ps(Set1(Q5), f), Set1(Q4));
    p = _mm_add_ps(_mm_mul_ps(p, f), Set1(Q3));
    p = _mm_add_ps(_mm_mul_ps(p, f), Set1(Q2));
    p = _mm_add_ps(_mm_mul_ps(p, f), Set1(Q1));
    p = _mm_mul_ps(p, f);
    return _mm_add_ps(p, _mm_mul_ps(k, Set1(LowL2)));
}

VecStatus Log10HighSimd(const float* src, float* dst, int32_t len) {
    if (src == nullptr || dst == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    VecStatus status = VecOk;
    const auto kernel = [&](int32_t i) {
        const VecStatus s = Log10Exact<true>(src[i], &dst[i]);
        if (s != VecOk) status = s;
    };
    int32_t i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m128 x0 = _mm_loadu_ps(src + i), x1 = _mm_loadu_ps(src + i + 4);
        if (!AllSet(_mm_and_ps(LogOrdinary4(x0), LogOrdinary4(x1)))) {
            for (int32_t k = i; k < i + 8; ++k) kernel(k);
            continue;
        }
        const __m128 r0 = Log10High4(x0), r1 = Log10High4(x1);
        _mm_storeu_ps(dst + i, r0);
        _mm_storeu_ps(dst + i + 4, r1);
    }
    for (; i < len; ++i) kernel(i);
    guard.Restore();
    return status;
}

VecStatus Log10LowSimd(const float* src, float* dst, int32_t len) {
    if (src == nullptr || dst == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    VecStatus status = VecOk;
    int32_t i = 0;
    int32_t remaining = len;
    const auto kernel = [&]() {
        const VecStatus s = Log10Exact<false>(src[i], &dst[i]);
        if (s != VecOk) status = s;
        ++i;
        --remaining;
    };
    while (remaining >= 8) {
        const __m128 x0 = _mm_loadu_ps(src + i), x1 = _mm_loadu_ps(src + i + 4);
        if (AllSet(_mm_and_ps(LogOrdinary4(x0), LogOrdinary4(x1)))) {
            const __m128 r0 = Log10Low4(x0), r1 = Log10Low4(x1);
            _mm_storeu_ps(dst + i, r0);
            _mm_storeu_ps(dst + i + 4, r1);
            i += 8;
            remaining -= 8;
            continue;
        }
        // Single elements up to the next multiple of 8 remaining (at least one, at most 8).
        do {
            kernel();
        } while (remaining % 8 != 0);
    }
    while (remaining > 0) kernel();
    guard.Restore();
    return status;
}

// ---------------------------------------------------------------------------------------------------
// Power

// y·ln x on two lanes (a pair of bases and exponents widened to double).
inline __m128d PowT2(__m128 x2, __m128 y2) {
    const __m128d a = _mm_cvtps_pd(x2);
    const __m128i bits = _mm_castpd_si128(a);
    const __m128i expo = _mm_srli_epi64(bits, 52);
    const __m128d k = _mm_cvtepi32_pd(_mm_sub_epi32(_mm_shuffle_epi32(expo, _MM_SHUFFLE(3, 3, 2, 0)), Set1I(1023)));
    const __m128d m = _mm_castsi128_pd(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi64x(0x000FFFFFFFFFFFFFll)),
                                                    _mm_set1_epi64x(0x3FF0000000000000ll)));
    const __m128i b9 = _mm_and_si128(_mm_srli_epi64(bits, 43), _mm_set1_epi64x(0x1FF));
    const __m128i j = _mm_srli_epi64(_mm_add_epi64(b9, _mm_set1_epi64x(1)), 1);
    const int32_t j0 = _mm_cvtsi128_si32(j), j1 = _mm_cvtsi128_si32(_mm_unpackhi_epi64(j, j));
    const __m128d cj = _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(_mm_setr_pd(j0, j1), _mm_set1_pd(1.0 / 256.0)));
    const __m128d inv = _mm_setr_pd(VecPowLogTable[j0][1], VecPowLogTable[j1][1]);
    const __m128d lnc = _mm_setr_pd(VecPowLogTable[j0][0], VecPowLogTable[j1][0]);
    const __m128d r = _mm_mul_pd(_mm_sub_pd(m, cj), inv);
    const __m128d p = _mm_mul_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(PowC3), r), _mm_set1_pd(PowC2)), r), r);
    const __m128d ln = _mm_add_pd(_mm_add_pd(r, p), _mm_add_pd(_mm_mul_pd(k, _mm_set1_pd(Ln2)), lnc));
    return _mm_mul_pd(_mm_cvtps_pd(y2), ln);
}

// The fast test and, where every lane passes, the fast formula; false when a lane fails.
inline bool Pow4(__m128 x, __m128 y, __m128* out) {
    const __m128 xOk = InRange(x, 0x00800000, 0x7F7FFFFF);
    const __m128 yOk = _mm_cmpord_ps(y, y);
    if (!AllSet(_mm_and_ps(xOk, yOk))) return false;
    const __m128d t0 = PowT2(x, y), t1 = PowT2(HighHalf(x), HighHalf(y));
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m128d limit = _mm_set1_pd(87.33380126953125);
    const __m128d ok =
        _mm_and_pd(_mm_cmplt_pd(_mm_and_pd(t0, absMask), limit), _mm_cmplt_pd(_mm_and_pd(t1, absMask), limit));
    if (_mm_movemask_pd(ok) != 3) return false;
    const __m128d round = _mm_set1_pd(Round52);
    const __m128d s0 = _mm_add_pd(_mm_mul_pd(t0, _mm_set1_pd(k128OverLn2)), round);
    const __m128d s1 = _mm_add_pd(_mm_mul_pd(t1, _mm_set1_pd(k128OverLn2)), round);
    const __m128 r = Join(_mm_cvtpd_ps(_mm_sub_pd(t0, _mm_mul_pd(_mm_sub_pd(s0, round), _mm_set1_pd(Ln2Over128)))),
                          _mm_cvtpd_ps(_mm_sub_pd(t1, _mm_mul_pd(_mm_sub_pd(s1, round), _mm_set1_pd(Ln2Over128)))));
    const __m128i n = _mm_unpacklo_epi64(_mm_shuffle_epi32(_mm_castpd_si128(s0), _MM_SHUFFLE(3, 3, 2, 0)),
                                         _mm_shuffle_epi32(_mm_castpd_si128(s1), _MM_SHUFFLE(3, 3, 2, 0)));
    alignas(16) int32_t idx[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_and_si128(n, Set1I(127)));
    const float* e0 = VecPowExpTableF32[idx[0]];
    const float* e1 = VecPowExpTableF32[idx[1]];
    const float* e2 = VecPowExpTableF32[idx[2]];
    const float* e3 = VecPowExpTableF32[idx[3]];
    const __m128 T = _mm_setr_ps(e0[0], e1[0], e2[0], e3[0]);
    const __m128 L = _mm_setr_ps(e0[1], e1[1], e2[1], e3[1]);
    const __m128 scale =
        AsPs(_mm_and_si128(_mm_add_epi32(_mm_slli_epi32(n, 16), Set1I(0x3F800000u)), Set1I(0x7F800000u)));
    const __m128 u = _mm_add_ps(L, r);
    __m128 v = _mm_mul_ps(r, r);
    v = _mm_mul_ps(v, Set1(0.5f));
    v = _mm_add_ps(v, u);
    v = _mm_mul_ps(v, T);
    v = _mm_add_ps(v, T);
    *out = _mm_mul_ps(v, scale);
    return true;
}

VecStatus PowSimd(const float* src1, const float* src2, float* dst, int32_t len) {
    if (dst == nullptr || src2 == nullptr || src1 == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VecMathModeGuard guard;
    VecStatus status = VecOk;
    const auto kernel = [&](int32_t i) {
        const VecStatus s = PowExact(src1[i], src2[i], &dst[i]);
        if (s != VecOk) {
            status = s;
            VEC_NAME(VecMathReportError)(s, i, src1, src2, dst, dst, PowName);
        }
    };
    int32_t i = 0;
    for (; i + 8 <= len; i += 8) {
        __m128 r0, r1;
        if (!Pow4(_mm_loadu_ps(src1 + i), _mm_loadu_ps(src2 + i), &r0) ||
            !Pow4(_mm_loadu_ps(src1 + i + 4), _mm_loadu_ps(src2 + i + 4), &r1)) {
            for (int32_t k = i; k < i + 8; ++k) kernel(k);
            continue;
        }
        _mm_storeu_ps(dst + i, r0);
        _mm_storeu_ps(dst + i + 4, r1);
    }
    for (; i < len; ++i) {
        double t = 0.0;
        if (PowFastOk(src1[i], src2[i], &t)) {
            dst[i] = PowFastExp(t);
        } else {
            kernel(i);
        }
    }
    guard.Restore();
    return status;
}

}  // namespace

VecStatus VEC_NAME(VecSinCosHighF32)(const float* src, float* dstSin, float* dstCos, int32_t len) {
    return SinCosSimd<true>(src, dstSin, dstCos, len);
}
VecStatus VEC_NAME(VecSinCosLowF32)(const float* src, float* dstSin, float* dstCos, int32_t len) {
    return SinCosSimd<false>(src, dstSin, dstCos, len);
}
VecStatus VEC_NAME(VecLog10HighF32)(const float* src, float* dst, int32_t len) { return Log10HighSimd(src, dst, len); }
VecStatus VEC_NAME(VecLog10LowF32)(const float* src, float* dst, int32_t len) { return Log10LowSimd(src, dst, len); }
VecStatus VEC_NAME(VecSqrtF32)(const float* src, float* dst, int32_t len) { return SqrtSimd(src, dst, len); }
VecStatus VEC_NAME(VecSqrtLowF32)(const float* src, float* dst, int32_t len) { return SqrtLowSimd(src, dst, len); }
VecStatus VEC_NAME(VecPowHighF32)(const float* src1, const float* src2, float* dst, int32_t len) {
    return PowSimd(src1, src2, dst, len);
}
VecStatus VEC_NAME(VecPowLowF32)(const float* src1, const float* src2, float* dst, int32_t len) {
    return PowSimd(src1, src2, dst, len);
}

#undef VEC_NAME
#undef VEC_CAT
#undef VEC_CAT2
