// The real FFT's kernels for the SIMD code paths, written once with 128-bit SSE intrinsics and
// compiled into each path by a file named after its instruction set:
//
//   #define VEC_PATH Sse3
//   #define VEC_FFT_PLAN VecFftPlanSse3
//   #include "vector/fft/VecFftVectorKernels.inl"
//
// Everything but the kernel set lives in an anonymous namespace, and only intrinsics, our own helpers
// and memcpy are used, so that no function compiled for one instruction set can be shared by the
// linker with another path's copy.
//
// The stages work in the blocks-of-four layout (values 4b .. 4b+3 as four real parts, then four
// imaginary parts), so that a complex product of four values by four twiddles needs no shuffle. The
// twiddle records are read in the order the path's table builder wrote them (VecFftTables.h).

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vector/basic/VecBasic.h"
#include "vector/basic/VecBasicKernels.h"
#include "vector/fft/VecFftKernels.h"
#include "vector/fft/VecFftSmallRoutines.inl"
#include "vector/fft/VecFftTables.h"

#define VEC_FFT_CAT2(a, b) a##b
#define VEC_FFT_CAT(a, b) VEC_FFT_CAT2(a, b)
#define VEC_FFT_NAME(base) VEC_FFT_CAT(base, VEC_FFT_CAT(_, VEC_PATH))

namespace {

constexpr int32_t PathIndex = VEC_FFT_CAT(VecPath, VEC_PATH);

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }
inline bool Aligned8(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 7u) == 0; }

struct V {
    __m128 re;
    __m128 im;
};

[[gnu::always_inline]] inline V LoadBlock(const float* p) { return {_mm_loadu_ps(p), _mm_loadu_ps(p + 4)}; }
[[gnu::always_inline]] inline void StoreBlock(float* p, V v) {
    _mm_storeu_ps(p, v.re);
    _mm_storeu_ps(p + 4, v.im);
}
// Four results as consecutive interleaved complex values.
[[gnu::always_inline]] inline void StoreInterleaved(float* p, V v) {
    _mm_storeu_ps(p, _mm_unpacklo_ps(v.re, v.im));
    _mm_storeu_ps(p + 4, _mm_unpackhi_ps(v.re, v.im));
}
[[gnu::always_inline]] inline V Add(V a, V b) { return {_mm_add_ps(a.re, b.re), _mm_add_ps(a.im, b.im)}; }
[[gnu::always_inline]] inline V Sub(V a, V b) { return {_mm_sub_ps(a.re, b.re), _mm_sub_ps(a.im, b.im)}; }
// a - i·b and a + i·b.
[[gnu::always_inline]] inline V SubI(V a, V b) { return {_mm_add_ps(a.re, b.im), _mm_sub_ps(a.im, b.re)}; }
[[gnu::always_inline]] inline V AddI(V a, V b) { return {_mm_sub_ps(a.re, b.im), _mm_add_ps(a.im, b.re)}; }

// v times the twiddle (c, s) = (cos, -sin) held in registers, or times its conjugate for the inverse;
// or times the record's twiddle at `twiddle`.
template <bool Inverse>
[[gnu::always_inline]] inline V Mul(V v, __m128 c, __m128 s) {
    if (Inverse) {
        return {_mm_add_ps(_mm_mul_ps(v.re, c), _mm_mul_ps(v.im, s)),
                _mm_sub_ps(_mm_mul_ps(v.im, c), _mm_mul_ps(v.re, s))};
    }
    return {_mm_sub_ps(_mm_mul_ps(v.re, c), _mm_mul_ps(v.im, s)), _mm_add_ps(_mm_mul_ps(v.re, s), _mm_mul_ps(v.im, c))};
}
template <bool Inverse>
[[gnu::always_inline]] inline V Mul(V v, const float* twiddle) {
    return Mul<Inverse>(v, _mm_load_ps(twiddle), _mm_load_ps(twiddle + 4));
}

template <bool Inverse>
[[gnu::always_inline]] inline void Butterfly4(V a, V b, V c, V d, V* x) {
    const V t0 = Add(a, b), t1 = Sub(a, b), t2 = Add(c, d), t3 = Sub(c, d);
    x[0] = Add(t0, t2);
    x[2] = Sub(t0, t2);
    x[1] = Inverse ? AddI(t1, t3) : SubI(t1, t3);
    x[3] = Inverse ? SubI(t1, t3) : AddI(t1, t3);
}

// √2/2 of the radix-8 butterflies: the float one step above the nearest one.
constexpr float C8 = 0.70710683f;

// AlignedBlocks: blocks to a 16-byte boundary; Split: to split arrays, each stored aligned when it lies on
// one.
enum Output { Blocks, Interleaved, Split, AlignedBlocks };

// The radix-8 butterfly of y[q] = T_(rev_3(q)) (inputs twiddled already): x[q] = Σ_l W_8^(±lq)·T_l.
template <bool Inverse>
[[gnu::always_inline]] inline void Butterfly8(const V* y, V* x) {
    const __m128 c8 = _mm_set1_ps(C8);
    const __m128 minusC8 = _mm_set1_ps(0.0f - C8);
    V E[4], O[4];
    Butterfly4<Inverse>(y[0], y[1], y[2], y[3], E);
    Butterfly4<Inverse>(y[4], y[5], y[6], y[7], O);
    V o[4];
    o[0] = O[0];
    const __m128 x1c = _mm_mul_ps(O[1].re, c8), y1c = _mm_mul_ps(O[1].im, c8);
    const __m128 x3c = _mm_mul_ps(O[3].re, minusC8), y3c = _mm_mul_ps(O[3].im, minusC8);
    if (Inverse) {
        o[1] = {_mm_sub_ps(x1c, y1c), _mm_add_ps(x1c, y1c)};
        o[3] = {_mm_add_ps(x3c, y3c), _mm_sub_ps(_mm_mul_ps(O[3].re, c8), _mm_mul_ps(O[3].im, c8))};
    } else {
        o[1] = {_mm_add_ps(x1c, y1c), _mm_sub_ps(y1c, x1c)};
        o[3] = {_mm_sub_ps(x3c, y3c), _mm_add_ps(y3c, x3c)};
    }
    for (int p = 0; p < 4; ++p) {
        if (p == 2) {
            // ∓i·O2 without a negation.
            x[2] = Inverse ? AddI(E[2], O[2]) : SubI(E[2], O[2]);
            x[6] = Inverse ? SubI(E[2], O[2]) : AddI(E[2], O[2]);
        } else {
            x[p] = Add(E[p], o[p]);
            x[p + 4] = Sub(E[p], o[p]);
        }
    }
}

// The radix-8 butterfly of the block passes (the columns of the large orders): as Butterfly8, but the
// odd terms round their sums first, c·(Re G + Im G), where the medium passes round the products first;
// the large orders' results depend on it to the bit.
template <bool Inverse>
inline void Butterfly8Block(const V* y, V* x) {
    const __m128 c8 = _mm_set1_ps(C8);
    const __m128 minusC8 = _mm_set1_ps(0.0f - C8);
    V E[4], O[4];
    Butterfly4<Inverse>(y[0], y[1], y[2], y[3], E);
    Butterfly4<Inverse>(y[4], y[5], y[6], y[7], O);
    const V G = O[1], H = O[3];
    V o[4];
    o[0] = O[0];
    if (Inverse) {
        o[1] = {_mm_mul_ps(c8, _mm_sub_ps(G.re, G.im)), _mm_mul_ps(c8, _mm_add_ps(G.im, G.re))};
        o[3] = {_mm_mul_ps(minusC8, _mm_add_ps(H.re, H.im)), _mm_mul_ps(minusC8, _mm_sub_ps(H.im, H.re))};
    } else {
        o[1] = {_mm_mul_ps(c8, _mm_add_ps(G.re, G.im)), _mm_mul_ps(c8, _mm_sub_ps(G.im, G.re))};
        o[3] = {_mm_mul_ps(minusC8, _mm_sub_ps(H.re, H.im)), _mm_mul_ps(minusC8, _mm_add_ps(H.im, H.re))};
    }
    for (int p = 0; p < 4; ++p) {
        if (p == 2) {
            x[2] = Inverse ? AddI(E[2], O[2]) : SubI(E[2], O[2]);
            x[6] = Inverse ? SubI(E[2], O[2]) : AddI(E[2], O[2]);
        } else {
            x[p] = Add(E[p], o[p]);
            x[p + 4] = Sub(E[p], o[p]);
        }
    }
}

// 16-byte block loads and stores, with the aligned instructions where the address allows them.
template <bool Aligned>
[[gnu::always_inline]] inline V LoadBlockOf(const float* p) {
    if (Aligned) return {_mm_load_ps(p), _mm_load_ps(p + 4)};
    return LoadBlock(p);
}
template <bool Aligned>
[[gnu::always_inline]] inline void Store4Of(float* p, __m128 v) {
    if (Aligned)
        _mm_store_ps(p, v);
    else
        _mm_storeu_ps(p, v);
}

// Four results at point `at` of out: as a block, interleaved, or as split arrays out (real parts) and
// imOut; with aligned moves when Aligned (the output arrays lie on 16-byte boundaries).
template <bool Aligned = false>
[[gnu::always_inline]] inline void StoreResult(float* out, float* imOut, int64_t at, V v, Output output) {
    if (output == Interleaved) {
        Store4Of<Aligned>(out + 2 * at, _mm_unpacklo_ps(v.re, v.im));
        Store4Of<Aligned>(out + 2 * at + 4, _mm_unpackhi_ps(v.re, v.im));
    } else if (output == Split) {
        if (Aligned16(out))
            Store4Of<true>(out + at, v.re);
        else
            Store4Of<false>(out + at, v.re);
        if (Aligned16(imOut))
            Store4Of<true>(imOut + at, v.im);
        else
            Store4Of<false>(imOut + at, v.im);
    } else if (output == AlignedBlocks) {
        Store4Of<true>(out + 2 * at, v.re);
        Store4Of<true>(out + 2 * at + 4, v.im);
    } else {
        Store4Of<Aligned>(out + 2 * at, v.re);
        Store4Of<Aligned>(out + 2 * at + 4, v.im);
    }
}

// The R - 1 twiddles of one record (a vector of real parts, then one of imaginary parts, each).
template <int R>
struct Record {
    __m128 v[2 * (R - 1)];
};
template <int R>
[[gnu::always_inline]] inline Record<R> LoadRecord(const float* record) {
    Record<R> r;
    for (int i = 0; i < 2 * (R - 1); ++i) r.v[i] = _mm_load_ps(record + 4 * i);
    return r;
}

// One step of a radix-R stage: the four values k .. k+3 of each sub-block of the group at point `at`
// (sub-blocks S apart), twiddled by the record, butterflied and stored at the same offsets of out. The
// whole step is read before any of it is written, so out may be data.
template <bool Inverse, int R, bool BlockPass, bool AlignedIn, bool AlignedOut>
[[gnu::always_inline]] inline void StageStep(const float* data, float* out, float* imOut, int64_t at, int64_t S,
                                             int64_t k, const Record<R>& record, Output output) {
    // Sub-block q of a radix-8 stage takes twiddle e = rev_3(q); of a radix-4 stage e = rev_2(q) mapped
    // to 1 .. 3 as the records store them (e = 2 for Y1, 1 for Y2, 3 for Y3).
    constexpr int Twiddle8[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    constexpr int Twiddle4[4] = {0, 2, 1, 3};
    constexpr int Twiddle2[2] = {0, 1};
    V y[8];
    for (int q = 0; q < R; ++q) {
        y[q] = LoadBlockOf<AlignedIn>(data + 2 * (at + q * S + k));
        const int e = R == 8 ? Twiddle8[q] : R == 4 ? Twiddle4[q] : Twiddle2[q];
        if (e != 0) y[q] = Mul<Inverse>(y[q], record.v[2 * (e - 1)], record.v[2 * (e - 1) + 1]);
    }
    V x[8];
    if (R == 2) {
        x[0] = Add(y[0], y[1]);
        x[1] = Sub(y[0], y[1]);
    } else if (R == 4) {
        Butterfly4<Inverse>(y[0], y[1], y[2], y[3], x);
    } else if (BlockPass) {
        Butterfly8Block<Inverse>(y, x);
    } else {
        Butterfly8<Inverse>(y, x);
    }
    for (int q = 0; q < R; ++q) StoreResult<AlignedOut>(out, imOut, at + q * S + k, x[q], output);
}

// One radix-R stage (R = 2, 4 or 8) over `groups` groups of R sub-blocks of S values each, in the
// blocks-of-four layout, reading S/4 twiddle records from tw (the same ones for every group); the
// results go to out at the same offsets (out may be data), as blocks, interleaved, or split into out
// and imOut. Returns the record behind the last one read. BlockPass: a pass of the large orders'
// columns over the work buffer, which is 16-byte aligned: aligned loads and stores of blocks, and the
// radix-8 butterfly of those passes.
template <bool Inverse, int R, bool BlockPass = false>
const float* Stage(const float* data, float* out, int64_t S, int64_t groups, const float* tw, Output output,
                   float* imOut) {
    const int64_t recordFloats = 8 * (R - 1);
    for (int64_t g = 0; g < groups; ++g) {
        const float* record = tw;
        for (int64_t k = 0; k < S; k += 4, record += recordFloats)
            StageStep<Inverse, R, BlockPass, BlockPass, BlockPass>(data, out, imOut, g * R * S, S, k,
                                                                   LoadRecord<R>(record), output);
    }
    return tw + (S / 4) * recordFloats;
}

// A pass of the medium kernels, from their work area (16-byte aligned, read with aligned loads) into it
// again or, for the last pass, into the destination (out; aligned stores where it allows them). A pass
// whose sub-blocks have four values has one record, held in registers for the whole pass; the span-16
// radix-4 pass takes two groups of 16 a step, and when it is the only group (16 points) it is the one
// step. The Ssse3 and Sse41 radix-4 passes of larger span take two records (eight k) a step, the Sse3
// ones and every radix-8 pass one.
template <bool Inverse, int R, bool AlignedOut>
[[gnu::always_inline]] inline const float* MediumStage(const float* target, float* out, int64_t S, int64_t groups,
                                                       const float* tw, Output output, float* imOut) {
    constexpr int64_t recordFloats = 8 * (R - 1);
    if (S == 4) {
        const Record<R> record = LoadRecord<R>(tw);
        if (groups == 1) {
            StageStep<Inverse, R, false, true, AlignedOut>(target, out, imOut, 0, S, 0, record, output);
        } else if (R == 4) {
            // groups is a power of two, so even here.
            for (int64_t g = 0; g < groups; g += 2) {
                StageStep<Inverse, R, false, true, AlignedOut>(target, out, imOut, g * R * S, S, 0, record, output);
                StageStep<Inverse, R, false, true, AlignedOut>(target, out, imOut, (g + 1) * R * S, S, 0, record,
                                                               output);
            }
        } else {
            for (int64_t g = 0; g < groups; ++g)
                StageStep<Inverse, R, false, true, AlignedOut>(target, out, imOut, g * R * S, S, 0, record, output);
        }
        return tw + recordFloats;
    }
    for (int64_t g = 0; g < groups; ++g) {
        const float* record = tw;
        // The processor-specific kernels' own description holds over the middle-order one here: two
        // records a step even into an unaligned destination. The values are the same either way.
        if (PathIndex != VecPathSse3 && R == 4) {
            for (int64_t k = 0; k < S; k += 8, record += 2 * recordFloats) {
                StageStep<Inverse, R, false, true, AlignedOut>(target, out, imOut, g * R * S, S, k,
                                                               LoadRecord<R>(record), output);
                StageStep<Inverse, R, false, true, AlignedOut>(target, out, imOut, g * R * S, S, k + 4,
                                                               LoadRecord<R>(record + recordFloats), output);
            }
        } else {
            for (int64_t k = 0; k < S; k += 4, record += recordFloats)
                StageStep<Inverse, R, false, true, AlignedOut>(target, out, imOut, g * R * S, S, k,
                                                               LoadRecord<R>(record), output);
        }
    }
    return tw + (S / 4) * recordFloats;
}

// One pass of the medium kernels: target is their work area; out is it again, or the destination of
// the last pass, stored aligned where it and imOut allow.
template <bool Inverse>
[[gnu::always_inline]] inline const float* RunStage(int32_t R, const float* target, float* out, int64_t S,
                                                    int64_t groups, const float* tw, Output output,
                                                    float* imOut = nullptr) {
    const bool aligned = output == Split ? Aligned16(out) && Aligned16(imOut) : Aligned16(out);
    if (R == 8) {
        return aligned ? MediumStage<Inverse, 8, true>(target, out, S, groups, tw, output, imOut)
                       : MediumStage<Inverse, 8, false>(target, out, S, groups, tw, output, imOut);
    }
    return aligned ? MediumStage<Inverse, 4, true>(target, out, S, groups, tw, output, imOut)
                   : MediumStage<Inverse, 4, false>(target, out, S, groups, tw, output, imOut);
}

// The 4-point butterfly of one group of four bit-reversed values v (interleaved), written as the block b.
template <bool Inverse>
[[gnu::always_inline]] inline void GroupButterfly(const float* v, float* b) {
    const float ar = v[0], ai = v[1], br = v[2], bi = v[3], cr = v[4], ci = v[5], dr = v[6], di = v[7];
    const float t0r = ar + br, t0i = ai + bi, t1r = ar - br, t1i = ai - bi;
    const float t2r = cr + dr, t2i = ci + di, t3r = cr - dr, t3i = ci - di;
    b[0] = t0r + t2r;
    b[4] = t0i + t2i;
    b[2] = t0r - t2r;
    b[6] = t0i - t2i;
    if (Inverse) {
        b[1] = t1r - t3i;
        b[5] = t1i + t3r;
        b[3] = t1r + t3i;
        b[7] = t1i - t3r;
    } else {
        b[1] = t1r + t3i;
        b[5] = t1i - t3r;
        b[3] = t1r - t3i;
        b[7] = t1i + t3r;
    }
}

// The first pass: the 4-point butterfly of each group of four bit-reversed values, written as one
// block. in(u, i) gives the i-th value of group u.
template <bool Inverse, class In>
[[gnu::always_inline]] inline void FirstPass(float* target, int64_t M, In in) {
    for (int64_t u = 0; u < M / 4; ++u) {
        float v[8];
        in(u, v);
        GroupButterfly<Inverse>(v, target + 8 * u);
    }
}

// The fused first pass of split arrays: iteration s reads r = 2·t[4s] = rev(s) and one 16-byte load of
// each array at r + e (e = 0, M/2, M/4, 3M/4) gives the values r .. r + 3, whose butterflies (the same
// operations as GroupButterfly's) become the blocks s, s + M/8, s + M/16 and s + 3M/16.
template <bool Inverse, bool Aligned>
[[gnu::always_inline]] inline void GatherSplit(const float* re, const float* im, float* target, int64_t M,
                                               const int32_t* t) {
    const int64_t h = M / 2, q = M / 4;
    auto load = [](const float* p) { return Aligned ? _mm_load_ps(p) : _mm_loadu_ps(p); };
    for (int64_t s = 0;; ++s) {
        const int64_t r = 2 * int64_t{t[4 * s]};
        const __m128 ar = load(re + r), br = load(re + r + h);
        const __m128 cr = load(re + r + q), dr = load(re + r + 3 * q);
        const __m128 ai = load(im + r), bi = load(im + r + h);
        const __m128 ci = load(im + r + q), di = load(im + r + 3 * q);
        const __m128 t0r = _mm_add_ps(ar, br), t0i = _mm_add_ps(ai, bi), t1r = _mm_sub_ps(ar, br),
                     t1i = _mm_sub_ps(ai, bi);
        const __m128 t2r = _mm_add_ps(cr, dr), t2i = _mm_add_ps(ci, di), t3r = _mm_sub_ps(cr, dr),
                     t3i = _mm_sub_ps(ci, di);
        __m128 xr[4] = {_mm_add_ps(t0r, t2r), Inverse ? _mm_sub_ps(t1r, t3i) : _mm_add_ps(t1r, t3i),
                        _mm_sub_ps(t0r, t2r), Inverse ? _mm_add_ps(t1r, t3i) : _mm_sub_ps(t1r, t3i)};
        __m128 xi[4] = {_mm_add_ps(t0i, t2i), Inverse ? _mm_add_ps(t1i, t3r) : _mm_sub_ps(t1i, t3r),
                        _mm_sub_ps(t0i, t2i), Inverse ? _mm_sub_ps(t1i, t3r) : _mm_add_ps(t1i, t3r)};
        _MM_TRANSPOSE4_PS(xr[0], xr[1], xr[2], xr[3]);
        _MM_TRANSPOSE4_PS(xi[0], xi[1], xi[2], xi[3]);
        const int64_t block[4] = {s, s + M / 8, s + M / 16, s + 3 * M / 16};
        for (int j = 0; j < 4; ++j) {
            _mm_store_ps(target + 8 * block[j], xr[j]);
            _mm_store_ps(target + 8 * block[j] + 4, xi[j]);
        }
        if (t[4 * s + 4] == 0) break;
    }
}

// The first pass's DFT4 on two points a register, (re, im) of one block's input in the low half and of
// another block's in the high half, u_j the j-th input of each: the same operations as FirstPass, lane
// by lane. The two results are stored as the 4-point split blocks at a and b (16-byte aligned).
template <bool Inverse>
[[gnu::always_inline]] inline void FirstPassPairs(__m128 u0, __m128 u1, __m128 u2, __m128 u3, float* a, float* b) {
    const __m128 t0 = _mm_add_ps(u0, u1), t1 = _mm_sub_ps(u0, u1);
    const __m128 t2 = _mm_add_ps(u2, u3), t3 = _mm_sub_ps(u2, u3);
    const __m128 y0 = _mm_add_ps(t0, t2), y2 = _mm_sub_ps(t0, t2);
    // t1 + i·t3 = (t1.re - t3.im, t1.im + t3.re) and t1 - i·t3 = (t1.re + t3.im, t1.im - t3.re), each
    // part one rounded sum or difference.
    const __m128 swapped1 = _mm_shuffle_ps(t1, t1, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 plusI = _mm_addsub_ps(t1, _mm_shuffle_ps(t3, t3, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128 minusIswapped = _mm_addsub_ps(swapped1, t3);
    const __m128 minusI = _mm_shuffle_ps(minusIswapped, minusIswapped, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 y1 = Inverse ? plusI : minusI, y3 = Inverse ? minusI : plusI;
    const __m128 lo01 = _mm_unpacklo_ps(y0, y1), lo23 = _mm_unpacklo_ps(y2, y3);
    const __m128 hi01 = _mm_unpackhi_ps(y0, y1), hi23 = _mm_unpackhi_ps(y2, y3);
    _mm_store_ps(a, _mm_movelh_ps(lo01, lo23));
    _mm_store_ps(a + 4, _mm_movehl_ps(lo23, lo01));
    _mm_store_ps(b, _mm_movelh_ps(hi01, hi23));
    _mm_store_ps(b + 4, _mm_movehl_ps(hi23, hi01));
}

// Two adjacent points at point p of src in one vector.
template <bool Aligned>
[[gnu::always_inline]] inline __m128 LoadPointPair(const float* src, int64_t p) {
    return Aligned ? _mm_load_ps(src + 2 * p) : _mm_loadu_ps(src + 2 * p);
}

// The first pass of the one-call kernels with the gather into bit-reversed order: block q of target
// takes the DFT4 of x[r], x[r + n/2], x[r + n/4], x[r + 3n/4], r = rev(q). As rev(q + n/8) = rev(q) + 1,
// one load of two adjacent points from each of the four streams serves blocks q and q + n/8; as
// rev(q + 1) = rev(q) + n/8 for even q, iteration t fills blocks 2t and 2t + 1 (and their partners
// n/8 on) with r = rev(2t), table entry 4t. The loop reads entry 4(t + 1) and ends on the table's
// closing 0. The Sse3 path reads the second block's r from the table as well (entry 4t + 2).
template <bool Inverse, bool Aligned>
[[gnu::always_inline]] inline void GatherPairs(const float* src, float* target, int64_t M, const int32_t* bitReverse) {
    const int64_t quarter = M / 4, eighth = M / 8;
    int32_t entry = bitReverse[0];
    for (int64_t t = 0;; ++t) {
        const int64_t r[2] = {entry, PathIndex == VecPathSse3 ? bitReverse[4 * t + 2] : entry + eighth};
        for (int h = 0; h < 2; ++h) {
            const int64_t q = 2 * t + h;
            FirstPassPairs<Inverse>(LoadPointPair<Aligned>(src, r[h]), LoadPointPair<Aligned>(src, r[h] + 2 * quarter),
                                    LoadPointPair<Aligned>(src, r[h] + quarter),
                                    LoadPointPair<Aligned>(src, r[h] + 3 * quarter), target + 8 * q,
                                    target + 8 * (q + eighth));
        }
        entry = bitReverse[4 * (t + 1)];
        if (entry == 0) break;
    }
}

// The second order of work of the Ssse3 and Sse41 gathers (n >= 1024, src 16-byte aligned): iteration t
// takes r = rev(2t) as twice entry 8t and reads the 32 contiguous bytes of points r .. r + 3 of each
// stream: points r + 2 and r + 3 fill the blocks n/16 further on (rev(q + n/16) = rev(q) + 2).
template <bool Inverse>
[[gnu::always_inline]] inline void GatherQuads(const float* src, float* target, int64_t M, const int32_t* bitReverse) {
    const int64_t quarter = M / 4, eighth = M / 8, sixteenth = M / 16;
    int64_t r = 2 * int64_t{bitReverse[0]};
    for (int64_t t = 0;; ++t) {
        for (int h = 0; h < 2; ++h) {
            const int64_t q = 2 * t + h, at = r + h * eighth;
            for (int half = 0; half < 2; ++half) {
                const int64_t p = at + 2 * half, block = q + half * sixteenth;
                FirstPassPairs<Inverse>(LoadPointPair<true>(src, p), LoadPointPair<true>(src, p + 2 * quarter),
                                        LoadPointPair<true>(src, p + quarter),
                                        LoadPointPair<true>(src, p + 3 * quarter), target + 8 * block,
                                        target + 8 * (block + eighth));
            }
        }
        const int32_t next = bitReverse[8 * (t + 1)];
        if (next == 0) break;
        r = 2 * int64_t{next};
    }
}

// The 16-point gather of the Sse3 path, from the four stride-4 sequences directly (rev_2 = 0, 2, 1, 3):
// blocks 0 and 2 from points 0 and 1 of each, blocks 1 and 3 from points 2 and 3; no table is read.
template <bool Inverse>
[[gnu::always_inline]] inline void Gather16(const float* src, float* target) {
    for (int h = 0; h < 2; ++h) {
        const int64_t r = 2 * h;
        FirstPassPairs<Inverse>(LoadPointPair<false>(src, r), LoadPointPair<false>(src, r + 8),
                                LoadPointPair<false>(src, r + 4), LoadPointPair<false>(src, r + 12), target + 8 * h,
                                target + 8 * (h + 2));
    }
}

// The first pass of the passes kernels: blocks q and q + 1 from points 4q .. 4q + 7 of data, read eight
// bytes (one point) at a time so that any alignment works, written to target (16-byte aligned). data
// may be target: each pair of blocks is read before it is written.
template <bool Inverse>
[[gnu::always_inline]] inline void FirstPassInPlace(const float* data, float* target, int64_t M) {
    auto point = [data](int64_t p) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + 2 * p)));
    };
    auto pair = [&](int64_t p) { return _mm_movelh_ps(point(p), point(p + 4)); };
    for (int64_t q = 0; q < M / 4; q += 2) {
        const int64_t p = 4 * q;
        FirstPassPairs<Inverse>(pair(p), pair(p + 1), pair(p + 2), pair(p + 3), target + 8 * q, target + 8 * (q + 1));
    }
}

// The radix of each stage after the first pass for every length 2^L (L <= 17) of the path's plan, made
// at compile time, so that the transforms call nothing.
struct StagePlan {
    int8_t radix[18][8];
};
consteval StagePlan MakeStagePlan() {
    StagePlan plan{};
    for (int32_t L = 3; L < 18; ++L) {
        int32_t n = 0;
        for (int32_t done = 2; done < L; ++n) {
            const int32_t R = VecFftStageRadix(VEC_FFT_PLAN, L, done);
            plan.radix[L][n] = static_cast<int8_t>(R);
            done += R == 4 ? 2 : 3;
        }
    }
    return plan;
}
constexpr StagePlan Plan = MakeStagePlan();

// The stages after the first pass, in target; the last writes out (as blocks or interleaved).
template <bool Inverse>
[[gnu::always_inline]] inline void Stages(float* target, float* out, int64_t M, const float* tw, Output output,
                                          float* imOut = nullptr) {
    int32_t L = 0;
    while ((int64_t{1} << L) < M) ++L;
    int32_t done = 2;
    int64_t S = 4;
    for (int32_t n = 0; done < L; ++n) {
        const int32_t R = Plan.radix[L][n];
        done += R == 4 ? 2 : 3;
        const bool last = done >= L;
        tw = RunStage<Inverse>(R, target, last ? out : target, S, M / (R * S), tw, last ? output : Blocks, imOut);
        S *= R;
    }
}

// The direct 8-point transform of the points in(0) .. in(7) to out(0) .. out(7), each a pointer to a
// real part and the offset of its imaginary part: E = DFT4(x0, x4, x2, x6), O = DFT4(x1, x5, x3, x7)
// with the first pass's formula, then y_k = E_k ± O_k·W_8^k.
template <bool Inverse, class In, class Out>
[[gnu::always_inline]] inline void Direct8(In in, Out out) {
    float E[8], O[8];
    for (int h = 0; h < 2; ++h) {
        float v[8];
        const int order[4] = {0, 4, 2, 6};
        for (int j = 0; j < 4; ++j) in(order[j] + h, v + 2 * j);
        const float t0r = v[0] + v[2], t0i = v[1] + v[3], t1r = v[0] - v[2], t1i = v[1] - v[3];
        const float t2r = v[4] + v[6], t2i = v[5] + v[7], t3r = v[4] - v[6], t3i = v[5] - v[7];
        float* d = h == 0 ? E : O;
        d[0] = t0r + t2r;
        d[1] = t0i + t2i;
        d[4] = t0r - t2r;
        d[5] = t0i - t2i;
        d[2] = Inverse ? t1r - t3i : t1r + t3i;
        d[3] = Inverse ? t1i + t3r : t1i - t3r;
        d[6] = Inverse ? t1r + t3i : t1r - t3i;
        d[7] = Inverse ? t1i - t3r : t1i + t3r;
    }
    // O_k times W_8^k from the constant twiddles (1, 0), (c, -c), (0, -1), (-c, -c), conjugated for the
    // inverse; every k takes the full product, products rounded first, so that a zero or an infinity
    // goes through the trivial twiddles as through the others.
    constexpr float Wre[4] = {1.0f, C8, 0.0f, 0.0f - C8};
    constexpr float Wim[4] = {0.0f, 0.0f - C8, -1.0f, 0.0f - C8};
    float t[8];
    for (int k = 0; k < 4; ++k) {
        const float a = O[2 * k], b = O[2 * k + 1], c = Wre[k], s = Wim[k];
        t[2 * k] = Inverse ? a * c + b * s : a * c - b * s;
        t[2 * k + 1] = Inverse ? b * c - a * s : a * s + b * c;
    }
    for (int k = 0; k < 4; ++k) {
        const float y[4] = {E[2 * k] + t[2 * k], E[2 * k + 1] + t[2 * k + 1], E[2 * k] - t[2 * k],
                            E[2 * k + 1] - t[2 * k + 1]};
        out(k, y);
        out(k + 4, y + 2);
    }
}

// The transform of natural-order src into dst, gathering through the block bit-reversal table.
// The stages run in dst when it is aligned and distinct from src, else in work. M = 8 is the direct
// transform (no table, no work area); M = 16 and 32 end with the stage right after the gather, and on
// the Sse3 path M = 16 gathers from the four stride-4 sequences without the table into a block area of
// its own (no work area), whose radix-4 stage with the first record writes dst.
template <bool Inverse>
void Fused(const float* src, float* dst, int64_t M, const float* tw, const int32_t* bitReverse, void* work) {
    if (M == 8) {
        // Point by point, eight bytes a load and a store; every point is read before the first is
        // written, so dst may be src.
        Direct8<Inverse>([&](int i, float* v) { std::memcpy(v, src + 2 * i, 8); },
                         [&](int i, const float* v) { std::memcpy(dst + 2 * i, v, 8); });
        return;
    }
    if (PathIndex == VecPathSse3 && M == 16) {
        alignas(16) float blocks[32];
        Gather16<Inverse>(src, blocks);
        RunStage<Inverse>(4, blocks, dst, 4, 1, tw, Interleaved);
        return;
    }
    float* target = (src != dst && Aligned16(dst)) ? dst : static_cast<float*>(work);
    if (PathIndex != VecPathSse3 && M >= 1024 && Aligned16(src)) {
        GatherQuads<Inverse>(src, target, M, bitReverse);
    } else if (Aligned16(src)) {
        GatherPairs<Inverse, true>(src, target, M, bitReverse);
    } else {
        GatherPairs<Inverse, false>(src, target, M, bitReverse);
    }
    Stages<Inverse>(target, dst, M, tw, Interleaved);
}

// The transform of bit-reversed data in place: interleaved output for layout 1, else blocks.
template <bool Inverse>
void BitRev(float* data, int64_t M, const float* tw, void* work, int32_t layout) {
    float* target = Aligned16(data) ? data : static_cast<float*>(work);
    FirstPassInPlace<Inverse>(data, target, M);
    Stages<Inverse>(target, data, M, tw, layout == 1 ? Interleaved : Blocks);
}

// A path with medium kernels of its own names them in VEC_FFT_MEDIUM_MEMBERS.
#ifndef VEC_FFT_MEDIUM_MEMBERS
#define VEC_FFT_MEDIUM_MEMBERS &ForwardFused, &InverseFused, &ForwardBitRev, &InverseBitRev
void ForwardFused(const float* src, float* dst, int64_t M, const float* tw, const int32_t* br, void* work) {
    Fused<false>(src, dst, M, tw, br, work);
}
void InverseFused(const float* src, float* dst, int64_t M, const float* tw, const int32_t* br, void* work) {
    Fused<true>(src, dst, M, tw, br, work);
}
void ForwardBitRev(float* data, int64_t M, const float* tw, void* work, int32_t layout) {
    BitRev<false>(data, M, tw, work, layout);
}
void InverseBitRev(float* data, int64_t M, const float* tw, void* work, int32_t layout) {
    BitRev<true>(data, M, tw, work, layout);
}
#endif

// ---------------------------------------------------------------------------------------------------
// Split-format kernels: complex data as an array of real parts and one of imaginary parts, and the
// residue and radix-8 combining kernels that build a transform of 8n points from four-point blocks.
// Nothing in the library calls them; the paths that carry them define VEC_FFT_SPLIT_KERNELS.

#ifdef VEC_FFT_SPLIT_KERNELS

template <bool Inverse>
void SplitMedium(const float* reIn, const float* imIn, float* reOut, float* imOut, int64_t n, const float* tw,
                 const int32_t* bitReverse, void* work) {
    if (n == 8) {
        float yr[8], yi[8];
        Direct8<Inverse>(
            [&](int i, float* v) {
                v[0] = reIn[i];
                v[1] = imIn[i];
            },
            [&](int i, const float* v) {
                yr[i] = v[0];
                yi[i] = v[1];
            });
        std::memcpy(reOut, yr, sizeof(yr));
        std::memcpy(imOut, yi, sizeof(yi));
        return;
    }
    // The gather with the first pass: step t reads table entry e = 4t and one vector of four points
    // 2e .. 2e + 3 from each quarter of each array; lane u (point r = 2e + u) gives block
    // t + rev_2(u)·n/16, the DFT4 of x[r], x[r + n/2], x[r + n/4], x[r + 3n/4]. It stops when the entry
    // of the next step is the table's closing 0.
    float* w = static_cast<float*>(work);
    if (Aligned16(reIn) && Aligned16(imIn))
        GatherSplit<Inverse, true>(reIn, imIn, w, n, bitReverse);
    else
        GatherSplit<Inverse, false>(reIn, imIn, w, n, bitReverse);
    Stages<Inverse>(w, reOut, n, tw, Split, imOut);
}

// The last pass stores the real parts to re and the imaginary parts to im, each aligned where its
// array lies on a 16-byte boundary.
template <bool Inverse>
void SplitPasses(float* re, float* im, int64_t n, const float* tw, void* work) {
    // The first pass reads points 4q .. 4q + 3 with 8-byte loads (two points of each array), two
    // blocks a step.
    float* w = static_cast<float*>(work);
    for (int64_t q = 0; q < n / 4; q += 2) {
        for (int64_t b = q; b < q + 2; ++b) {
            float r[4], i[4];
            std::memcpy(r, re + 4 * b, 8);
            std::memcpy(r + 2, re + 4 * b + 2, 8);
            std::memcpy(i, im + 4 * b, 8);
            std::memcpy(i + 2, im + 4 * b + 2, 8);
            const float v[8] = {r[0], i[0], r[1], i[1], r[2], i[2], r[3], i[3]};
            GroupButterfly<Inverse>(v, w + 8 * b);
        }
    }
    Stages<Inverse>(w, re, n, tw, Split, im);
}

// The four residues l = 0 .. 3 of 8n points, gathered into the regions of w in one sweep: step t reads
// table entry e = t and points 4e .. 4e + 3 of each quarter of the source (points 0, 2n, 4n, 6n on;
// quads(q, e, v) reads them into v, interleaved); lane l gives block t of region l, the DFT4 of y_l[r],
// y_l[r + n/2], y_l[r + n/4], y_l[r + 3n/4] with r = rev(t). The sweep stops when the next step's entry
// is the table's closing 0 (splitInput: when it is not above 0). Then region by region the passes,
// the last into out (blocks, aligned when out is; out may be w).
template <bool Inverse, class Quads>
void Residues(Quads quads, float* w, float* out, int64_t n, const float* tw, const int32_t* bitReverse,
              bool splitInput) {
    for (int64_t t = 0;; ++t) {
        const int64_t e = bitReverse[t];
        float v[4][8];  // [quarter][point l, interleaved]
        for (int q = 0; q < 4; ++q) quads(q, e, v[q]);
        for (int l = 0; l < 4; ++l) {
            const float g[8] = {v[0][2 * l], v[0][2 * l + 1], v[2][2 * l], v[2][2 * l + 1],
                                v[1][2 * l], v[1][2 * l + 1], v[3][2 * l], v[3][2 * l + 1]};
            GroupButterfly<Inverse>(g, w + 2 * l * n + 8 * t);
        }
        const int32_t next = bitReverse[t + 1];
        if (splitInput ? next <= 0 : next == 0) break;
    }
    const Output output = Aligned16(out) ? AlignedBlocks : Blocks;
    for (int l = 0; l < 4; ++l) Stages<Inverse>(w + 2 * l * n, out + 2 * l * n, n, tw, output);
}

template <bool Inverse>
void ResiduesInterleaved(const float* src, float* dst, int64_t n, const float* tw, const int32_t* bitReverse,
                         void* work) {
    float* w = (src != dst && Aligned16(dst)) ? dst : static_cast<float*>(work);
    const bool aligned = Aligned16(src);
    Residues<Inverse>(
        [&](int q, int64_t e, float* v) {
            const float* p = src + 2 * (2 * n * q + 4 * e);
            _mm_storeu_ps(v, aligned ? _mm_load_ps(p) : _mm_loadu_ps(p));
            _mm_storeu_ps(v + 4, aligned ? _mm_load_ps(p + 4) : _mm_loadu_ps(p + 4));
        },
        w, dst, n, tw, bitReverse, false);
}

template <bool Inverse>
void ResiduesSplit(const float* re, const float* im, float* out, int64_t n, const float* tw,
                   const int32_t* bitReverse) {
    const bool aligned = Aligned16(re) && Aligned16(im);
    Residues<Inverse>(
        [&](int q, int64_t e, float* v) {
            const float* r = re + 2 * n * q + 4 * e;
            const float* i = im + 2 * n * q + 4 * e;
            const __m128 vr = aligned ? _mm_load_ps(r) : _mm_loadu_ps(r);
            const __m128 vi = aligned ? _mm_load_ps(i) : _mm_loadu_ps(i);
            _mm_storeu_ps(v, _mm_unpacklo_ps(vr, vi));
            _mm_storeu_ps(v + 4, _mm_unpackhi_ps(vr, vi));
        },
        out, out, n, tw, bitReverse, true);
}

// Eight sub-transforms of m points in blocks (S_l at point l·m) combined: output point k + q·m of
// y_q = Σ_l W_8^(±lq)·(S_l[k]·w_l), k < count, four k a step with one record of seven twiddles.
// src (on a 16-byte boundary) is read with aligned loads; the outputs are stored aligned where they
// lie on the boundary.
template <bool Inverse>
void Radix8Combine(const float* src, float* out, float* imOut, int64_t m, int64_t count, const float* tw,
                   Output output) {
    static const int Rev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int64_t k = 0; k < count; k += 4) {
        const float* record = tw + 56 * (k / 4);
        V y[8], x[8];
        for (int q = 0; q < 8; ++q) {
            const int l = Rev3[q];
            y[q] = LoadBlockOf<true>(src + 2 * (l * m + k));
            if (l != 0) y[q] = Mul<Inverse>(y[q], record + 8 * (l - 1));
        }
        Butterfly8<Inverse>(y, x);
        for (int q = 0; q < 8; ++q) {
            if (output == Interleaved && Aligned16(out)) {
                float* p = out + 2 * (k + q * m);
                _mm_store_ps(p, _mm_unpacklo_ps(x[q].re, x[q].im));
                _mm_store_ps(p + 4, _mm_unpackhi_ps(x[q].re, x[q].im));
            } else {
                StoreResult(out, imOut, k + q * m, x[q], output);
            }
        }
    }
}

#endif

// ---------------------------------------------------------------------------------------------------
}  // namespace

// The small-order routines of the Avx rows; the other paths' rows come from VecFftPackedSmall_sse2.cpp.
// They are 128-bit code: the compiler must not widen their copies to 256-bit registers.
#ifdef __AVX__
#pragma GCC push_options
#pragma GCC target("prefer-vector-width=128")
#include "vector/fft/VecFftPackedSmall.inl"
#pragma GCC pop_options
#endif

#ifdef VEC_FFT_SPLIT_KERNELS
// The one-call split members take their point count as a signed 32-bit value; the Sse3 path's, which
// are also the split members of its middle-order family, as a 64-bit count like that family's other
// vector members (its file sets the type).
#ifndef VEC_FFT_SPLIT_MEDIUM_COUNT
#define VEC_FFT_SPLIT_MEDIUM_COUNT int32_t
#endif
#define VEC_FFT_SPLIT_DIRECTION(Dir, Inv)                                                                             \
    void VEC_FFT_NAME(VecFftSplit##Dir##Medium)(const float* reIn, const float* imIn, float* reOut, float* imOut,     \
                                                VEC_FFT_SPLIT_MEDIUM_COUNT n, const float* twiddles,                  \
                                                const int32_t* bitReverse, void* work) {                              \
        SplitMedium<Inv>(reIn, imIn, reOut, imOut, n, twiddles, bitReverse, work);                                    \
    }                                                                                                                 \
    void VEC_FFT_NAME(VecFftSplit##Dir##Passes)(float* re, float* im, int64_t n, const float* twiddles, void* work) { \
        SplitPasses<Inv>(re, im, n, twiddles, work);                                                                  \
    }                                                                                                                 \
    void VEC_FFT_NAME(VecFftSplit##Dir##ResiduesInterleaved)(                                                         \
        const float* src, float* dst, int64_t n, const float* twiddles, const int32_t* bitReverse, void* work) {      \
        ResiduesInterleaved<Inv>(src, dst, n, twiddles, bitReverse, work);                                            \
    }                                                                                                                 \
    void VEC_FFT_NAME(VecFftSplit##Dir##Residues)(const float* re, const float* im, float* out, int64_t n,            \
                                                  const float* twiddles, const int32_t* bitReverse) {                 \
        ResiduesSplit<Inv>(re, im, out, n, twiddles, bitReverse);                                                     \
    }                                                                                                                 \
    void VEC_FFT_NAME(VecFftSplit##Dir##Radix8Interleaved)(const float* src, float* dst, int64_t m, int64_t count,    \
                                                           const float* twiddles) {                                   \
        Radix8Combine<Inv>(src, dst, nullptr, m, count, twiddles, Interleaved);                                       \
    }                                                                                                                 \
    void VEC_FFT_NAME(VecFftSplit##Dir##Radix8)(const float* src, float* reOut, float* imOut, int64_t m,              \
                                                int32_t count, const float* twiddles) {                               \
        Radix8Combine<Inv>(src, reOut, imOut, m, count, twiddles, Split);                                             \
    }
VEC_FFT_SPLIT_DIRECTION(Forward, false)
VEC_FFT_SPLIT_DIRECTION(Inverse, true)
#endif

namespace {

// ---------------------------------------------------------------------------------------------------
// Block bit reversal. Block j (M >= 16) is the 4 x 4 matrix of the elements q·M/4 + 4j + u; it goes to
// block p = rev_(L-4)(j) with element (q, u) at row rev_2(u), column rev_2(q). t[j] = 8p for j < M/16.

// Element i of an array of T, moved as bytes (any alignment).
template <class T>
inline T Get(const void* d, int64_t i) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(d) + i * int64_t{sizeof(T)}, sizeof(T));
    return v;
}
template <class T>
inline void Put(void* d, int64_t i, T v) {
    std::memcpy(static_cast<uint8_t*>(d) + i * int64_t{sizeof(T)}, &v, sizeof(T));
}

// The 16-byte element of the wide permutations.
struct Pair64 {
    uint64_t lo;
    uint64_t hi;
};

const int Rev2[4] = {0, 2, 1, 3};

// The column passes: radix 4 when 2 or 4 index bits remain to be joined, else 8.
inline int32_t ColumnRadix(int32_t bitsLeft) { return (bitsLeft == 2 || bitsLeft == 4) ? 4 : 8; }

// 16-byte vectors at byte offset i of p, aligned or not.
template <bool Aligned>
inline __m128i LoadV(const void* p, int64_t i) {
    const __m128i* a = reinterpret_cast<const __m128i*>(static_cast<const uint8_t*>(p) + i);
    return Aligned ? _mm_load_si128(a) : _mm_loadu_si128(a);
}
template <bool Aligned>
inline void StoreV(void* p, int64_t i, __m128i v) {
    __m128i* a = reinterpret_cast<__m128i*>(static_cast<uint8_t*>(p) + i);
    if (Aligned) {
        _mm_store_si128(a, v);
    } else {
        _mm_storeu_si128(a, v);
    }
}
// The two 8-byte halves of v stored apart, at byte offsets i and i + 8.
inline void StoreHalves(void* p, int64_t i, __m128i v) {
    uint8_t* d = static_cast<uint8_t*>(p) + i;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi64(v, v));
}

// The block forms by element size. Each reads a block as whole 16-byte vectors, rearranges it in
// registers into its destination order, and writes it as whole vectors; Q (a multiple of 4) keeps every
// row on a 16-byte boundary when the buffer is. The in-place walk writes with Write, the out-of-place
// ones with WriteCopy. Out of place, the source is walked in falling block order up to SourceOrderLimit
// elements, and above it the destination, in falling or rising order.

// 4-byte elements: one vector per row; pairs of rows interleaved, then 8-byte halves exchanged.
struct BlockRows4 {
    struct Block {
        __m128i row[4];
    };
    static constexpr int64_t SourceOrderLimit = 131072;
    static constexpr bool DescendingDestination = false;
    template <bool Aligned>
    static Block Read(const void* src, int64_t Q, int64_t j) {
        __m128i r[4];
        for (int q = 0; q < 4; ++q) r[q] = LoadV<Aligned>(src, 4 * (q * Q + 4 * j));
        const __m128i lo02 = _mm_unpacklo_epi32(r[0], r[2]), lo13 = _mm_unpacklo_epi32(r[1], r[3]);
        const __m128i hi02 = _mm_unpackhi_epi32(r[0], r[2]), hi13 = _mm_unpackhi_epi32(r[1], r[3]);
        return {{_mm_unpacklo_epi64(lo02, lo13), _mm_unpacklo_epi64(hi02, hi13), _mm_unpackhi_epi64(lo02, lo13),
                 _mm_unpackhi_epi64(hi02, hi13)}};
    }
    template <bool Aligned>
    static void Write(void* dst, int64_t Q, int64_t p, const Block& k) {
        for (int r = 0; r < 4; ++r) StoreV<Aligned>(dst, 4 * (r * Q + 4 * p), k.row[r]);
    }
    template <bool Aligned>
    static void WriteCopy(void* dst, int64_t Q, int64_t p, const Block& k) {
        Write<Aligned>(dst, Q, p, k);
    }
};

// 8-byte elements: two vectors per row; row r of the moved block is element u = rev_2(r) of the source
// rows 0, 2, 1, 3, by exchanging 8-byte halves of vector pairs. Out of place and not both aligned,
// each element is stored as one 8-byte unit.
struct BlockRows8 {
    struct Block {
        __m128i row[4][2];
    };
    static constexpr int64_t SourceOrderLimit = 65536;
    static constexpr bool DescendingDestination = false;
    template <bool Aligned>
    static Block Read(const void* src, int64_t Q, int64_t j) {
        __m128i a[4], b[4];
        for (int q = 0; q < 4; ++q) {
            a[q] = LoadV<Aligned>(src, 8 * (q * Q + 4 * j));
            b[q] = LoadV<Aligned>(src, 8 * (q * Q + 4 * j + 2));
        }
        Block k;
        k.row[0][0] = _mm_unpacklo_epi64(a[0], a[2]);
        k.row[0][1] = _mm_unpacklo_epi64(a[1], a[3]);
        k.row[2][0] = _mm_unpackhi_epi64(a[0], a[2]);
        k.row[2][1] = _mm_unpackhi_epi64(a[1], a[3]);
        k.row[1][0] = _mm_unpacklo_epi64(b[0], b[2]);
        k.row[1][1] = _mm_unpacklo_epi64(b[1], b[3]);
        k.row[3][0] = _mm_unpackhi_epi64(b[0], b[2]);
        k.row[3][1] = _mm_unpackhi_epi64(b[1], b[3]);
        return k;
    }
    template <bool Aligned>
    static void Write(void* dst, int64_t Q, int64_t p, const Block& k) {
        for (int r = 0; r < 4; ++r) {
            StoreV<Aligned>(dst, 8 * (r * Q + 4 * p), k.row[r][0]);
            StoreV<Aligned>(dst, 8 * (r * Q + 4 * p + 2), k.row[r][1]);
        }
    }
    template <bool Aligned>
    static void WriteCopy(void* dst, int64_t Q, int64_t p, const Block& k) {
        if (Aligned) {
            Write<true>(dst, Q, p, k);
            return;
        }
        for (int r = 0; r < 4; ++r) {
            StoreHalves(dst, 8 * (r * Q + 4 * p), k.row[r][0]);
            StoreHalves(dst, 8 * (r * Q + 4 * p + 2), k.row[r][1]);
        }
    }
};

// 16-byte elements: four vectors per row, placed whole.
struct BlockRows16 {
    struct Block {
        __m128i e[4][4];
    };
    static constexpr int64_t SourceOrderLimit = 65536;
    static constexpr bool DescendingDestination = true;
    template <bool Aligned>
    static Block Read(const void* src, int64_t Q, int64_t j) {
        Block k;
        for (int q = 0; q < 4; ++q) {
            for (int u = 0; u < 4; ++u) k.e[Rev2[u]][Rev2[q]] = LoadV<Aligned>(src, 16 * (q * Q + 4 * j + u));
        }
        return k;
    }
    template <bool Aligned>
    static void Write(void* dst, int64_t Q, int64_t p, const Block& k) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) StoreV<Aligned>(dst, 16 * (r * Q + 4 * p + c), k.e[r][c]);
        }
    }
    template <bool Aligned>
    static void WriteCopy(void* dst, int64_t Q, int64_t p, const Block& k) {
        Write<Aligned>(dst, Q, p, k);
    }
};

template <size_t Bytes>
using BlockRowsOf = std::conditional_t<Bytes == 4, BlockRows4, std::conditional_t<Bytes == 8, BlockRows8, BlockRows16>>;

// The in-place block permutation: the blocks of the first quarter from the last to the first; a
// partner block above is exchanged with it, both read before either is written.
template <class Rows, bool Aligned>
void BlockBitReverseInPlaceRows(void* data, int64_t M, const int32_t* t) {
    const int64_t Q = M / 4;
    for (int64_t j = M / 16 - 1; j >= 0; --j) {
        const int64_t p = t[j] / 8;
        if (p < j) continue;
        const typename Rows::Block a = Rows::template Read<Aligned>(data, Q, j);
        if (p != j) Rows::template Write<Aligned>(data, Q, j, Rows::template Read<Aligned>(data, Q, p));
        Rows::template Write<Aligned>(data, Q, p, a);
    }
}

// The out-of-place block permutation. Up to the form's limit it reads the source blocks in falling
// order; above, it writes the destination blocks in the form's order (the block map is its own
// inverse), which keeps the writes of a large array sequential. The result is the same. The rising
// walk loads each table entry one block ahead, so its last step reads entry M/16 and leaves it unused:
// the table holds M/4 + 1 entries, so that read stays inside it.
template <class Rows, bool Aligned>
void BlockBitReverseCopyRows(const void* src, void* dst, int64_t M, const int32_t* t) {
    const int64_t Q = M / 4;
    if (M <= Rows::SourceOrderLimit) {
        for (int64_t j = M / 16 - 1; j >= 0; --j)
            Rows::template WriteCopy<Aligned>(dst, Q, t[j] / 8, Rows::template Read<Aligned>(src, Q, j));
        return;
    }
    if (Rows::DescendingDestination) {
        for (int64_t p = M / 16 - 1; p >= 0; --p)
            Rows::template WriteCopy<Aligned>(dst, Q, p, Rows::template Read<Aligned>(src, Q, t[p] / 8));
        return;
    }
    int32_t next = t[0];
    for (int64_t p = 0; p < M / 16; ++p) {
        const int32_t current = next;
        next = t[p + 1];
        Rows::template WriteCopy<Aligned>(dst, Q, p, Rows::template Read<Aligned>(src, Q, current / 8));
    }
}

template <class T>
void BlockBitReverseInPlaceOf(void* data, int64_t M, const int32_t* t) {
    if (M == 8) {
        const T e1 = Get<T>(data, 1), e3 = Get<T>(data, 3);
        Put<T>(data, 1, Get<T>(data, 4));
        Put<T>(data, 4, e1);
        Put<T>(data, 3, Get<T>(data, 6));
        Put<T>(data, 6, e3);
        return;
    }
    if (Aligned16(data)) {
        BlockBitReverseInPlaceRows<BlockRowsOf<sizeof(T)>, true>(data, M, t);
    } else {
        BlockBitReverseInPlaceRows<BlockRowsOf<sizeof(T)>, false>(data, M, t);
    }
}

template <class T>
void BlockBitReverseCopyOf(const void* src, void* dst, int64_t M, const int32_t* t) {
    if (M == 8) {
        static const int Order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (int i = 0; i < 8; ++i) Put<T>(dst, i, Get<T>(src, Order[i]));
        return;
    }
    if (Aligned16(src) && Aligned16(dst)) {
        BlockBitReverseCopyRows<BlockRowsOf<sizeof(T)>, true>(src, dst, M, t);
    } else {
        BlockBitReverseCopyRows<BlockRowsOf<sizeof(T)>, false>(src, dst, M, t);
    }
}

void BlockBitReverseInPlace(float* data, int64_t M, const int32_t* t) {
    BlockBitReverseInPlaceOf<uint64_t>(data, M, t);
}
void BlockBitReverseCopy(const float* src, float* dst, int64_t M, const int32_t* t) {
    BlockBitReverseCopyOf<uint64_t>(src, dst, M, t);
}

// The walk of the pair-list permutation of M elements (M >= 4): pair(a, b) for each pair of entries,
// then self(a) for each entry of the self list, the separator standing for a = 0 first.
template <class PairStep, class SelfStep>
void PairListWalk(const int32_t* table, PairStep pair, SelfStep self) {
    const int32_t* t = table;
    while (t[0] != 0) {
        pair(int64_t{t[0] / 2}, int64_t{t[1] / 2});
        t += 2;
    }
    do {
        self(int64_t{t[0] / 2});
        ++t;
    } while (t[0] != 0);
}

// The walk in place with each step made of single swaps: a pair exchanges a <-> b, a+1 <-> M/2+b,
// M/2+a <-> b+1 and M/2+a+1 <-> M/2+b+1; a self entry exchanges a+1 <-> M/2+a.
template <class Swap>
void PairListBySwaps(int64_t M, const int32_t* table, Swap swap) {
    const int64_t h = M / 2;
    auto pair = [&](int64_t a, int64_t b) {
        swap(a, b);
        swap(a + 1, h + b);
        swap(h + a, b + 1);
        swap(h + a + 1, h + b + 1);
    };
    PairListWalk(table, pair, [&](int64_t a) { swap(a + 1, h + a); });
}

template <class T>
void PairListInPlaceOf(void* data, int64_t M, const int32_t* table) {
    PairListBySwaps(M, table, [data](int64_t i, int64_t j) {
        const T a = Get<T>(data, i);
        Put<T>(data, i, Get<T>(data, j));
        Put<T>(data, j, a);
    });
}

// The pair-list permutation of M 8-byte elements in 16-byte vectors: the elements at a and M/2 + a
// and those at b and M/2 + b are two-element vectors, and each exchange of four is a transpose of their
// 8-byte halves. Aligned, the vectors are loaded and stored whole; otherwise they are loaded unaligned
// and stored as 8-byte units. The self walk moves single 8-byte elements.
template <bool Aligned>
void PairListInPlaceVectors(void* data, int64_t M, const int32_t* table) {
    const int64_t h = M / 2;
    auto store = [data](int64_t element, __m128i v) {
        if (Aligned) {
            StoreV<true>(data, 8 * element, v);
        } else {
            StoreHalves(data, 8 * element, v);
        }
    };
    auto pair = [&](int64_t a, int64_t b) {
        const __m128i A = LoadV<Aligned>(data, 8 * a), B = LoadV<Aligned>(data, 8 * (h + a));
        const __m128i C = LoadV<Aligned>(data, 8 * b), D = LoadV<Aligned>(data, 8 * (h + b));
        store(a, _mm_unpacklo_epi64(C, D));
        store(h + a, _mm_unpackhi_epi64(C, D));
        store(b, _mm_unpacklo_epi64(A, B));
        store(h + b, _mm_unpackhi_epi64(A, B));
    };
    auto self = [&](int64_t a) {
        const uint64_t v = Get<uint64_t>(data, a + 1);
        Put<uint64_t>(data, a + 1, Get<uint64_t>(data, h + a));
        Put<uint64_t>(data, h + a, v);
    };
    PairListWalk(table, pair, self);
}

// The pair-list permutation of M 4-byte elements on an 8-byte boundary, two elements to an 8-byte unit:
// the units at a, b, M/2 + a and M/2 + b exchange their 4-byte halves as a 2 x 2 transpose, and so do
// the units at a and M/2 + a of a self entry.
void PairListInPlaceUnits32(void* data, int64_t M, const int32_t* table) {
    const int64_t h = M / 2;
    auto load = [data](int64_t element) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(static_cast<const uint8_t*>(data) + 4 * element));
    };
    auto store = [data](int64_t element, __m128i v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(static_cast<uint8_t*>(data) + 4 * element), v);
    };
    auto pair = [&](int64_t a, int64_t b) {
        const __m128i A = load(a), B = load(b), C = load(h + a), D = load(h + b);
        const __m128i toA = _mm_unpacklo_epi32(B, D), toB = _mm_unpacklo_epi32(A, C);
        store(a, toA);
        store(h + a, _mm_unpackhi_epi64(toA, toA));
        store(b, toB);
        store(h + b, _mm_unpackhi_epi64(toB, toB));
    };
    auto self = [&](int64_t a) {
        const __m128i v = _mm_unpacklo_epi32(load(a), load(h + a));
        store(a, v);
        store(h + a, _mm_unpackhi_epi64(v, v));
    };
    PairListWalk(table, pair, self);
}

// The pair-list permutation of M 8-byte elements moved as 4-byte units.
void PairListInPlaceFloats(void* data, int64_t M, const int32_t* table) {
    PairListBySwaps(M, table, [data](int64_t i, int64_t j) {
        for (int64_t f = 0; f < 2; ++f) {
            const uint32_t a = Get<uint32_t>(data, 2 * i + f);
            Put<uint32_t>(data, 2 * i + f, Get<uint32_t>(data, 2 * j + f));
            Put<uint32_t>(data, 2 * j + f, a);
        }
    });
}

// The pair-list permutation of M 16-byte elements, each one vector, aligned or not.
template <bool Aligned>
void PairListInPlace128(void* data, int64_t M, const int32_t* table) {
    PairListBySwaps(M, table, [data](int64_t i, int64_t j) {
        const __m128i a = LoadV<Aligned>(data, 16 * i), b = LoadV<Aligned>(data, 16 * j);
        StoreV<Aligned>(data, 16 * i, b);
        StoreV<Aligned>(data, 16 * j, a);
    });
}

// The out-of-place pair-list permutation of M elements of Units 4-byte units, moved unit by unit:
// every element of dst is written once, and src is left unchanged. Below eight elements no table is
// read.
template <int Units>
void PairListCopyUnits(const void* src, void* dst, int64_t M, const int32_t* table) {
    auto move = [src, dst](int64_t from, int64_t to) {
        for (int64_t u = 0; u < Units; ++u) Put<uint32_t>(dst, Units * to + u, Get<uint32_t>(src, Units * from + u));
    };
    if (M < 8) {
        move(0, 0);
        if (M == 4) {
            move(2, 1);
            move(1, 2);
        }
        if (M > 1) move(M - 1, M - 1);
        return;
    }
    const int64_t h = M / 2;
    auto pair = [&](int64_t a, int64_t b) {
        move(a, b);
        move(h + a, b + 1);
        move(b, a);
        move(h + b, a + 1);
        move(a + 1, h + b);
        move(h + a + 1, h + b + 1);
        move(b + 1, h + a);
        move(h + b + 1, h + a + 1);
    };
    auto self = [&](int64_t a) {
        move(a, a);
        move(h + a, a + 1);
        move(a + 1, h + a);
        move(h + a + 1, h + a + 1);
    };
    PairListWalk(table, pair, self);
}

}  // namespace

// The pair-table permutation of n interleaved points in place, in three forms by the alignment of buf:
// two-point vectors on a 16-byte boundary, point by point on an 8-byte one, float by float otherwise.
// All give the same permutation.
void VEC_FFT_NAME(VecFftBitReverseBlock)(float* buf, int64_t n, const int32_t* pairTable) {
    if (n < 4) return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(buf);
    if (address % 16 == 0) {
        PairListInPlaceVectors<true>(buf, n, pairTable);
    } else if (address % 8 == 0) {
        PairListInPlaceOf<uint64_t>(buf, n, pairTable);
    } else {
        PairListInPlaceFloats(buf, n, pairTable);
    }
}

namespace {

void PairListInPlace(float* data, int32_t M, const int32_t* table) {
    VEC_FFT_NAME(VecFftBitReverseBlock)(data, M, table);
}

// ---------------------------------------------------------------------------------------------------
// Recombination with the grouped tables (record g: the first coefficients of k = 4g+1 .. 4g+4, then
// the second ones), four bin pairs a step: lane j pairs the low point k = 4g+1+j with the high point
// M-k, and a step loads all eight points before it stores any, so that the routines work in place.
// In the last step lane 3 is the middle point on both sides; its results are dropped: slot M/2 changes
// only by the sign of its imaginary part (forward) or is written first (inverse).

// The data move as single points, one 8-byte unit each, so that they need only float alignment.
// Two consecutive points from p in one vector.
inline __m128 LoadTwoPoints(const float* p) {
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i second = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2));
    return _mm_castsi128_ps(_mm_unpacklo_epi64(first, second));
}
inline void StorePoint(float* p, __m128 v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v)); }
inline void StorePointHigh(float* p, __m128 v) { StorePoint(p, _mm_movehl_ps(v, v)); }

// Four consecutive points from p as real and imaginary parts, in order or reversed.
inline V LoadPoints(const float* p) {
    const __m128 a = LoadTwoPoints(p), b = LoadTwoPoints(p + 4);
    return {_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
}
inline V LoadPointsReversed(const float* p) {
    const __m128 a = LoadTwoPoints(p), b = LoadTwoPoints(p + 4);
    return {_mm_shuffle_ps(b, a, _MM_SHUFFLE(0, 2, 0, 2)), _mm_shuffle_ps(b, a, _MM_SHUFFLE(1, 3, 1, 3))};
}

// Stores a step's results point by point: all four lanes, or in the last step lanes 0 .. 2 only.
inline void StorePairs(float* data, int32_t M, int32_t g, V low, V high, bool last) {
    float* lowAt = data + 2 * (4 * g + 1);
    float* highAt = data + 2 * (M - 4 * g - 1);  // lane j at highAt - 2j
    const __m128 low01 = _mm_unpacklo_ps(low.re, low.im), low23 = _mm_unpackhi_ps(low.re, low.im);
    const __m128 high01 = _mm_unpacklo_ps(high.re, high.im), high23 = _mm_unpackhi_ps(high.re, high.im);
    StorePoint(lowAt, low01);
    StorePointHigh(lowAt + 2, low01);
    StorePoint(lowAt + 4, low23);
    StorePoint(highAt, high01);
    StorePointHigh(highAt - 2, high01);
    StorePoint(highAt - 4, high23);
    if (!last) {
        StorePointHigh(lowAt + 6, low23);
        StorePointHigh(highAt - 6, high23);
    }
}

// Step g of the forward split, in place.
inline void ForwardSplitStep(float* data, int32_t M, int32_t g, const float* table) {
    const V z = LoadPoints(data + 2 * (4 * g + 1));              // b, d
    const V w = LoadPointsReversed(data + 2 * (M - 4 * g - 4));  // c, e
    const __m128 G = _mm_load_ps(table + 8 * g), F = _mm_load_ps(table + 8 * g + 4);
    const __m128 diff = _mm_sub_ps(z.re, w.re), sum = _mm_add_ps(z.im, w.im);
    const __m128 h = _mm_add_ps(_mm_mul_ps(F, diff), _mm_mul_ps(G, sum));
    const __m128 f = _mm_sub_ps(_mm_mul_ps(F, sum), _mm_mul_ps(G, diff));
    const V low = {_mm_add_ps(w.re, h), _mm_sub_ps(f, w.im)};
    const V high = {_mm_sub_ps(z.re, h), _mm_sub_ps(f, z.im)};
    StorePairs(data, M, g, low, high, g == M / 8 - 1);
}

// Step g of the inverse merge from src into dst.
inline void InverseMergeStep(const float* src, float* dst, int32_t M, int32_t g, const float* table) {
    const V z = LoadPoints(src + 2 * (4 * g + 1));              // b, d
    const V w = LoadPointsReversed(src + 2 * (M - 4 * g - 4));  // c, e
    const __m128 C = _mm_load_ps(table + 8 * g), S = _mm_load_ps(table + 8 * g + 4);
    const __m128 diff = _mm_sub_ps(z.re, w.re), sum = _mm_add_ps(z.im, w.im);
    const __m128 p = _mm_add_ps(_mm_mul_ps(S, sum), _mm_mul_ps(C, diff));
    const __m128 q = _mm_sub_ps(_mm_mul_ps(S, diff), _mm_mul_ps(C, sum));
    const __m128 both = _mm_add_ps(z.re, w.re), gap = _mm_sub_ps(z.im, w.im);
    const V low = {_mm_add_ps(both, q), _mm_add_ps(gap, p)};
    const V high = {_mm_sub_ps(both, q), _mm_sub_ps(p, gap)};
    StorePairs(dst, M, g, low, high, g == M / 8 - 1);
}

// The split, then the middle point's sign. Every path's member is this 128-bit routine: a wider one
// would need steps of eight pairs, which at M = 8 reach before the data and the table.
void RecombineForward(float* data, int32_t M, const float* table) {
    for (int32_t g = 0; g < M / 8; ++g) ForwardSplitStep(data, M, g, table);
    uint32_t bits;
    std::memcpy(&bits, data + M + 1, 4);
    bits ^= 0x80000000u;
    std::memcpy(data + M + 1, &bits, 4);
}

// The middle point, then the merge.
void RecombineInverse(const float* src, float* dst, int32_t M, const float* table) {
    const float nyquistRe = 2.0f * src[M], nyquistIm = -2.0f * src[M + 1];
    dst[M] = nyquistRe;
    dst[M + 1] = nyquistIm;
    for (int32_t g = 0; g < M / 8; ++g) InverseMergeStep(src, dst, M, g, table);
}

// ---------------------------------------------------------------------------------------------------
// Large orders: the whole array bit-reversed (from the tiled threshold on in 64 x 64 tiles through
// the work buffer), rows transformed by the leaf kernel into blocks of four, then the columns in
// tiles of 2^U values through radix-4 and radix-8 passes, scattered back interleaved at the top level.

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Block transfer and block radix passes of the large orders: rows of cols points, stride points
// apart, moved between the vector and the dense work buffer; radix passes over count groups of R legs
// of m points in blocks of four (leg l of group g at point g·R·m + l·m), twiddles from one table for
// every group. Moves are byte copies, so every alignment gives the same result.

// Also known as VecCopyBytes_<path>.
VecStatus VEC_FFT_NAME(VecFftBlockCopy)(const float* src, float* dst, int32_t len) {
    if (src == nullptr || dst == nullptr) return VecErrNullPointer;
    if (len < 1) return VecErrBadLength;
    VEC_FFT_NAME(VecCopyF32Kernel)(src, dst, len);
    return VecOk;
}

namespace {

// A vector to memory unaligned as two 8-byte stores.
inline void StoreHalves(float* p, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(p + 2), v);
}

}  // namespace

// Also known as VecGatherTileCF32_<path>.
// Eight points (64 bytes, four vectors) a step; the work buffer is written with aligned stores, the
// source read aligned when it lies on a 16-byte boundary (tested once: the rows keep its alignment).
void VEC_FFT_NAME(VecFftBlockGather)(const float* src, float* buf, uint32_t stride, uint32_t rows, int32_t cols) {
    const bool aligned = Aligned16(src);
    for (int64_t r = 0; r < int64_t{rows}; ++r) {
        const float* from = src + 2 * r * int64_t{stride};
        float* to = buf + 2 * r * cols;
        for (int64_t b = 0; b < cols; b += 8) {
            for (int64_t v = 0; v < 4; ++v) {
                const float* at = from + 2 * b + 4 * v;
                _mm_store_ps(to + 2 * b + 4 * v, aligned ? _mm_load_ps(at) : _mm_loadu_ps(at));
            }
        }
    }
}

// Also known as VecScatterTileCF32_<path>.
// Eight points a step from the work buffer (aligned loads); toInterleaved = 1 turns the step's two
// blocks of four into eight interleaved points. The destination takes aligned stores on a 16-byte
// boundary (tested once), 8-byte stores otherwise.
void VEC_FFT_NAME(VecFftBlockScatter)(float* dst, const float* buf, uint32_t stride, uint32_t rows, int32_t cols,
                                      int32_t toInterleaved) {
    const bool aligned = Aligned16(dst);
    for (int64_t r = 0; r < int64_t{rows}; ++r) {
        float* to = dst + 2 * r * int64_t{stride};
        const float* from = buf + 2 * r * cols;
        for (int64_t b = 0; b < cols; b += 8) {
            __m128 v[4];
            for (int64_t u = 0; u < 4; ++u) v[u] = _mm_load_ps(from + 2 * b + 4 * u);
            if (toInterleaved == 1) {
                const __m128 re0 = v[0], im0 = v[1], re1 = v[2], im1 = v[3];
                v[0] = _mm_unpacklo_ps(re0, im0);
                v[1] = _mm_unpackhi_ps(re0, im0);
                v[2] = _mm_unpacklo_ps(re1, im1);
                v[3] = _mm_unpackhi_ps(re1, im1);
            }
            for (int64_t u = 0; u < 4; ++u) {
                if (aligned)
                    _mm_store_ps(to + 2 * b + 4 * u, v[u]);
                else
                    StoreHalves(to + 2 * b + 4 * u, v[u]);
            }
        }
    }
}

// Also known as VecFftRadix4PassCF32_<path>.
void VEC_FFT_NAME(VecFftBlockRadix4Forward)(const float* src, float* dst, uint32_t m, uint32_t count,
                                            const float* twiddles) {
    Stage<false, 4, true>(src, dst, m, count, twiddles, Blocks, nullptr);
}
void VEC_FFT_NAME(VecFftBlockRadix4Inverse)(const float* src, float* dst, uint32_t m, uint32_t count,
                                            const float* twiddles) {
    Stage<true, 4, true>(src, dst, m, count, twiddles, Blocks, nullptr);
}
// Also known as VecFftRadix8PassCF32_<path>.
void VEC_FFT_NAME(VecFftBlockRadix8Forward)(float* buf, float*, uint32_t m, uint32_t count, const float* twiddles) {
    Stage<false, 8, true>(buf, buf, m, count, twiddles, Blocks, nullptr);
}
void VEC_FFT_NAME(VecFftBlockRadix8Inverse)(float* buf, float*, uint32_t m, uint32_t count, const float* twiddles) {
    Stage<true, 8, true>(buf, buf, m, count, twiddles, Blocks, nullptr);
}

// The radix-2 passes and the planar transfers: members without a caller in the library. The planar
// gather reads each row's points from a plane of real parts and one of imaginary parts (stride in
// floats) into blocks of four; the planar scatter writes them back.
void VEC_FFT_NAME(VecFftBlockRadix2Forward)(const float* src, float* dst, uint32_t m, uint32_t count,
                                            const float* twiddles) {
    Stage<false, 2, true>(src, dst, m, count, twiddles, Blocks, nullptr);
}
void VEC_FFT_NAME(VecFftBlockRadix2Inverse)(const float* src, float* dst, uint32_t m, uint32_t count,
                                            const float* twiddles) {
    Stage<true, 2, true>(src, dst, m, count, twiddles, Blocks, nullptr);
}

// Eight reals and eight imaginary parts a step, stored as two blocks of four with aligned stores. The
// planes are read aligned when both lie on a 16-byte boundary. The stride counts floats and need not
// keep that alignment from row to row, so each row's starts are tested: an aligned load from a row
// that is off the boundary would fault.
void VEC_FFT_NAME(VecFftBlockGatherPlanar)(const float* re, const float* im, float* buf, uint32_t stride, uint32_t rows,
                                           int32_t cols) {
    for (int64_t r = 0; r < int64_t{rows}; ++r) {
        const float* fromRe = re + r * int64_t{stride};
        const float* fromIm = im + r * int64_t{stride};
        const bool aligned = Aligned16(fromRe) && Aligned16(fromIm);
        float* to = buf + 2 * r * cols;
        for (int64_t b = 0; b < cols; b += 8) {
            for (int64_t h = 0; h < 8; h += 4) {
                _mm_store_ps(to + 2 * (b + h), aligned ? _mm_load_ps(fromRe + b + h) : _mm_loadu_ps(fromRe + b + h));
                _mm_store_ps(to + 2 * (b + h) + 4,
                             aligned ? _mm_load_ps(fromIm + b + h) : _mm_loadu_ps(fromIm + b + h));
            }
        }
    }
}

// The reverse, eight points a step: the two blocks of four are loaded from the work buffer (aligned
// loads), then their eight reals and eight imaginary parts stored, aligned when both planes lie on a
// 16-byte boundary, 8-byte stores otherwise (each row's starts tested, as in the gather).
void VEC_FFT_NAME(VecFftBlockScatterPlanar)(float* re, float* im, const float* buf, uint32_t stride, uint32_t rows,
                                            int32_t cols) {
    for (int64_t r = 0; r < int64_t{rows}; ++r) {
        float* toRe = re + r * int64_t{stride};
        float* toIm = im + r * int64_t{stride};
        const bool aligned = Aligned16(toRe) && Aligned16(toIm);
        const float* from = buf + 2 * r * cols;
        for (int64_t b = 0; b < cols; b += 8) {
            const __m128 v[4] = {_mm_load_ps(from + 2 * b), _mm_load_ps(from + 2 * b + 4),
                                 _mm_load_ps(from + 2 * b + 8), _mm_load_ps(from + 2 * b + 12)};
            for (int64_t h = 0; h < 2; ++h) {
                if (aligned) {
                    _mm_store_ps(toRe + b + 4 * h, v[2 * h]);
                    _mm_store_ps(toIm + b + 4 * h, v[2 * h + 1]);
                } else {
                    StoreHalves(toRe + b + 4 * h, v[2 * h]);
                    StoreHalves(toIm + b + 4 * h, v[2 * h + 1]);
                }
            }
        }
    }
}

namespace {

void TiledBitReverse(float* data, int32_t m, const int32_t* table, float* work) {
    const int64_t M = int64_t{1} << m;
    const int64_t stride = M / 64;
    const int64_t tiles = M / 4096;
    const int32_t* pairs = table + tiles;
    float* first = work;
    float* second = work + 8192;
    auto gather = [&](int64_t tile, float* to) {
        VEC_FFT_NAME(VecFftBlockGather)(data + 128 * tile, to, static_cast<uint32_t>(stride), 64, 64);
    };
    auto scatter = [&](int64_t tile, const float* from) {
        VEC_FFT_NAME(VecFftBlockScatter)(data + 128 * tile, from, static_cast<uint32_t>(stride), 64, 64, 0);
    };
    for (int64_t t = 0; t < tiles; ++t) {
        const int64_t o = 64 * t, p = table[t];
        if (o > p) continue;
        gather(t, first);
        PairListInPlace(first, 4096, pairs);
        if (o == p) {
            scatter(t, first);
        } else {
            gather(p / 64, second);
            PairListInPlace(second, 4096, pairs);
            scatter(p / 64, first);
            scatter(t, second);
        }
    }
}

// The out-of-place blocked form: block O[t] of src, reversed through the work buffer (8192 floats),
// becomes block t of dst; src is left alone.
void TiledBitReverseCopy(const float* src, float* dst, int32_t m, const int32_t* table, float* work) {
    const int64_t M = int64_t{1} << m;
    const uint32_t stride = static_cast<uint32_t>(M / 64);
    const int64_t tiles = M / 4096;
    const int32_t* pairs = table + tiles;
    for (int64_t t = 0; t < tiles; ++t) {
        VEC_FFT_NAME(VecFftBlockGather)(src + 2 * int64_t{table[t]}, work, stride, 64, 64);
        PairListInPlace(work, 4096, pairs);
        VEC_FFT_NAME(VecFftBlockScatter)(dst + 128 * t, work, stride, 64, 64, 0);
    }
}

// The rows' transform of bit-reversed data into blocks of four: the path's own passes where it names
// them in VEC_FFT_LARGE_LEAF (forward and inverse member), else the 4-wide ones.
template <bool Inverse>
void LargeLeaf(float* row, int32_t B, const float* tw, float* work) {
#ifdef VEC_FFT_LARGE_LEAF
    static void (*const leaf[2])(float*, int64_t, const float*, void*, int32_t) = {VEC_FFT_LARGE_LEAF};
    leaf[Inverse ? 1 : 0](row, B, tw, work, 0);
#else
    BitRev<Inverse>(row, B, tw, work, 0);
#endif
}

// Level, the recursion of the large transform, also goes by VecFftForwardLargeLevel_<path>.
template <bool Inverse>
struct VectorLarge {
    const VecFftRealSpec* spec;
    bool scale;

    // Split levels are few (VecFftLevelCount): the level is a template argument, so that the recursion
    // ends at compile time.
    template <int32_t level>
    void Level(float* data, int32_t k, float* work) const {
        const int32_t a = VecFftSplitOf(PathIndex, k);
        const int32_t r = k - a;
        const int64_t A = int64_t{1} << a, B = int64_t{1} << r;
        const int64_t D = int64_t{1} << (VecFftTileOf(PathIndex, k) - a);
        for (int64_t j = 0; j < A; ++j) {
            float* row = data + 2 * j * B;
            if (r > VecFftClassesOf(PathIndex).leafLimit) {
                if constexpr (level + 1 < VecFftLevelCount) Level<level + 1>(row, r, work);
            } else {
                LargeLeaf<Inverse>(row, static_cast<int32_t>(B), spec->twiddleTable, work);
                if (scale)
                    VecAssertDone(
                        VEC_FFT_NAME(VecMulConstInPlaceF32)(spec->scaleFactor, row, static_cast<int32_t>(2 * B)));
            }
        }
        const float* tw = spec->levelCrossTables[level];
        for (int64_t c = 0; c < B; c += D) {
            const uint32_t rows = static_cast<uint32_t>(A), stride = static_cast<uint32_t>(B);
            VEC_FFT_NAME(VecFftBlockGather)(data + 2 * c, work, stride, rows, static_cast<int32_t>(D));
            int32_t done = 0;
            int64_t f = D, groups = A;
            while (done < a) {
                const int32_t R = ColumnRadix(a - done);
                groups /= R;
                const uint32_t m = static_cast<uint32_t>(f), count = static_cast<uint32_t>(groups);
                if (R == 8) {
                    (Inverse ? VEC_FFT_NAME(VecFftBlockRadix8Inverse) : VEC_FFT_NAME(VecFftBlockRadix8Forward))(
                        work, work, m, count, tw);
                } else {
                    (Inverse ? VEC_FFT_NAME(VecFftBlockRadix4Inverse) : VEC_FFT_NAME(VecFftBlockRadix4Forward))(
                        work, work, m, count, tw);
                }
                tw += (f / 4) * 8 * (R - 1);
                done += R == 4 ? 2 : 3;
                f *= R;
            }
            VEC_FFT_NAME(VecFftBlockScatter)
            (data + 2 * c, work, stride, rows, static_cast<int32_t>(D), level == 0 ? 1 : 0);
        }
    }

    void Run(const float* src, float* dst, int32_t m, void* work) const {
        const int32_t M = 1 << m;
        float* w = static_cast<float*>(work);
        // A separate source is copied first and then reversed in place from order 18 on, but for the
        // orders 19 and 20 on the paths that tile from 19, which reverse it block by block straight
        // into dst. Every form gives the same permutation.
        const int32_t tiledFrom = VecFftClassesOf(PathIndex).tiledFromM;
        if (m < tiledFrom) {
            if (src == dst) {
                BlockBitReverseInPlace(dst, M, spec->bitReverseTable);
            } else if (m >= 18) {
                VecAssertDone(VEC_FFT_NAME(VecFftBlockCopy)(src, dst, 8 * M));
                BlockBitReverseInPlace(dst, M, spec->bitReverseTable);
            } else {
                BlockBitReverseCopy(src, dst, M, spec->bitReverseTable);
            }
        } else if (src != dst && PathIndex != VecPathSse3 && m <= 20) {
            TiledBitReverseCopy(src, dst, m, spec->bitReverseTable, w);
        } else {
            if (src != dst) VecAssertDone(VEC_FFT_NAME(VecFftBlockCopy)(src, dst, 8 * M));
            TiledBitReverse(dst, m, spec->bitReverseTable, w);
        }
        Level<0>(dst, m, w);
    }
};

void ForwardLarge(const VecFftRealSpec* spec, const float* src, float* dst, int32_t m, void* work) {
    VectorLarge<false>{spec, spec->scaleForward == 1}.Run(src, dst, m, work);
}
void InverseLarge(const VecFftRealSpec* spec, const float* src, float* dst, int32_t m, void* work) {
    VectorLarge<true>{spec, spec->scaleInverse == 1}.Run(src, dst, m, work);
}

}  // namespace

// The permutations of elements of 4, 8 and 16 bytes by the pair table (in place: nothing to do below
// four elements) and by the block table (eight elements or more). In place, the pair-list forms choose
// their moves by the alignment of the buffer; out of place they move 4-byte units.
void VEC_FFT_NAME(VecFftBitReversePairsInPlaceF32)(void* buf, int64_t n, const int32_t* table) {
    if (n < 4) return;
    if (Aligned8(buf)) {
        PairListInPlaceUnits32(buf, n, table);
    } else {
        PairListInPlaceOf<uint32_t>(buf, n, table);
    }
}
void VEC_FFT_NAME(VecFftBitReversePairsInPlace)(void* buf, int64_t n, const int32_t* table) {
    if (n < 4) return;
    if (Aligned8(buf)) {
        PairListInPlaceOf<uint64_t>(buf, n, table);
    } else {
        PairListInPlaceFloats(buf, n, table);
    }
}
void VEC_FFT_NAME(VecFftBitReversePairsInPlaceWide)(void* buf, int64_t n, const int32_t* table) {
    if (n < 4) return;
    if (Aligned16(buf)) {
        PairListInPlaceVectors<true>(buf, n, table);
    } else {
        PairListInPlaceVectors<false>(buf, n, table);
    }
}
void VEC_FFT_NAME(VecFftBitReversePairsInPlaceC64)(void* buf, int64_t n, const int32_t* table) {
    if (n < 4) return;
    if (Aligned16(buf)) {
        PairListInPlace128<true>(buf, n, table);
    } else {
        PairListInPlace128<false>(buf, n, table);
    }
}
void VEC_FFT_NAME(VecFftBitReversePairsF32)(const void* src, void* dst, int64_t n, const int32_t* table) {
    PairListCopyUnits<1>(src, dst, n, table);
}
void VEC_FFT_NAME(VecFftBitReversePairs)(const void* src, void* dst, int64_t n, const int32_t* table) {
    PairListCopyUnits<2>(src, dst, n, table);
}

#define VEC_FFT_BLOCK_MEMBERS(Suffix, T)                                                                       \
    void VEC_FFT_NAME(VecFftBitReverseInPlace##Suffix)(void* buf, int64_t n, const int32_t* table) {           \
        BlockBitReverseInPlaceOf<T>(buf, n, table);                                                            \
    }                                                                                                          \
    void VEC_FFT_NAME(VecFftBitReverse##Suffix)(const void* src, void* dst, int64_t n, const int32_t* table) { \
        BlockBitReverseCopyOf<T>(src, dst, n, table);                                                          \
    }
VEC_FFT_BLOCK_MEMBERS(F32, uint32_t)
VEC_FFT_BLOCK_MEMBERS(F64, uint64_t)
VEC_FFT_BLOCK_MEMBERS(C64, Pair64)

void VEC_FFT_NAME(VecFftRealForwardSplit)(float* buf, int32_t n, int32_t, const float* splitTable) {
    RecombineForward(buf, n, splitTable);
}
void VEC_FFT_NAME(VecFftRealInverseMerge)(const float* src, float* dst, int32_t n, int32_t, const float* mergeTable) {
    RecombineInverse(src, dst, n, mergeTable);
}

const VecFftKernelSet VEC_FFT_NAME(VecFftKernels) = {
    &BlockBitReverseInPlace,
    &BlockBitReverseCopy,
    VEC_FFT_MEDIUM_MEMBERS,
    &ForwardLarge,
    &InverseLarge,
    &VEC_FFT_NAME(VecFftRealForwardSplit),
    &VEC_FFT_NAME(VecFftRealInverseMerge),
    &VEC_FFT_NAME(VecMulConstInPlaceF32),
};
