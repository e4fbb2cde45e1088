// The raster spans of the SSE4.1 path, compiled with this instruction set's flags only. Only intrinsics,
// memcpy and the plain types of NRasterSpans.h are used here: an inline function of a shared header
// compiled into this file could be chosen by the linker for the generic code too.
//
// Pixels are worked on two to a register, one channel per 16-bit lane, with the same integer steps as
// the per-pixel loops: every product of two bytes, or of a byte and a value up to 256, fits 16 bits, so
// each lane holds the exact sum before its shift by 8. Operations whose steps divide per channel (Color,
// Lighten, Darken, the contrast operations) keep the generic loops.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "graphics/raster/NRasterSpans.h"

namespace {
using Op = NColorOp;

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline __m128i Load4(const NColor* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(NColor* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Load1(const NColor* p) {
    int32_t w;
    std::memcpy(&w, p, 4);
    return _mm_cvtsi32_si128(w);
}
inline void Store1(NColor* p, __m128i v) {
    const int32_t w = _mm_cvtsi128_si32(v);
    std::memcpy(static_cast<void*>(p), &w, 4);
}

inline __m128i Lo16(__m128i v) { return _mm_cvtepu8_epi16(v); }
inline __m128i Hi16(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
inline __m128i Pack(__m128i lo, __m128i hi) { return _mm_packus_epi16(lo, hi); }
inline __m128i Splat16(uint32_t v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
// Each pixel's alpha lane in all four of its lanes.
inline __m128i AlphaOf(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
// The colour lanes of v with the alpha lanes of keep.
inline __m128i WithAlpha(__m128i v, __m128i keep) { return _mm_blend_epi16(v, keep, 0x88); }
// (t × a + x × (255 - a)) >> 8 per lane.
inline __m128i Blend(__m128i t, __m128i x, __m128i a) {
    const __m128i na = _mm_sub_epi16(Splat16(255), a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, a), _mm_mullo_epi16(x, na)), 8);
}

// The step of operation O on two target pixels x with two operand pixels c at effective alphas a (each
// pixel's alpha in its four lanes).
template <Op O>
inline __m128i Step(__m128i x, __m128i c, __m128i a) {
    if constexpr (O == Op::Alphablend) {
        return WithAlpha(Blend(c, x, a), x);
    } else if constexpr (O == Op::Modulate) {
        const __m128i m = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(x, Splat16(1)), c), 8);
        return WithAlpha(Blend(m, x, a), x);
    } else if constexpr (O == Op::Copy) {
        return WithAlpha(c, a);
    } else if constexpr (O == Op::Overlay) {
        const __m128i sum = _mm_min_epu16(_mm_add_epi16(x, a), Splat16(255));
        const __m128i over = WithAlpha(Blend(c, x, a), sum);
        const __m128i empty = _mm_cmpeq_epi16(AlphaOf(x), _mm_setzero_si128());
        return _mm_blendv_epi8(over, WithAlpha(c, a), empty);
    } else if constexpr (O == Op::Invert) {
        return WithAlpha(Blend(_mm_sub_epi16(Splat16(255), x), x, a), x);
    } else if constexpr (O == Op::Add || O == Op::Subtract) {
        const __m128i k = _mm_srli_epi16(_mm_mullo_epi16(a, _mm_add_epi16(c, Splat16(1))), 8);
        if constexpr (O == Op::Add) return WithAlpha(_mm_min_epu16(_mm_add_epi16(x, k), Splat16(255)), x);
        return WithAlpha(_mm_subs_epu16(x, k), x);
    } else if constexpr (O == Op::Difference) {
        return WithAlpha(Blend(_mm_subs_epu16(c, x), x, a), x);
    } else if constexpr (O == Op::AddAndOverflow) {
        return WithAlpha(_mm_and_si128(_mm_add_epi16(x, c), Splat16(255)), x);
    }
}

// The blit form on four pixels: a = ((sA + 1) × g) >> 8 per pixel.
template <Op O>
inline __m128i BlitBlock(__m128i x, __m128i s, __m128i g) {
    const __m128i one = Splat16(1);
    const __m128i sl = Lo16(s), sh = Hi16(s);
    const __m128i al = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(AlphaOf(sl), one), g), 8);
    const __m128i ah = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(AlphaOf(sh), one), g), 8);
    return Pack(Step<O>(Lo16(x), sl, al), Step<O>(Hi16(x), sh, ah));
}

template <Op O>
void BlitSpan(NColor* d, const NColor* s, int64_t n, uint32_t g) {
    const __m128i gv = Splat16(g);
    int64_t i = 0;
    // A target less than a block ahead of its source would read pixels the block is about to write: one
    // pixel at a time then, as the per-pixel loop goes.
    if (!(Addr(d) > Addr(s) && Addr(d) - Addr(s) < 4 * sizeof(NColor)))
        for (; i + 4 <= n; i += 4) Store4(d + i, BlitBlock<O>(Load4(d + i), Load4(s + i), gv));
    for (; i < n; ++i) Store1(d + i, BlitBlock<O>(Load1(d + i), Load1(s + i), gv));
}

// The plot form with one colour and one coverage for the whole span.
template <Op O>
void PlotSpan(NColor* d, int64_t n, NColor colour, uint32_t k) {
    const __m128i c = _mm_setr_epi16(colour.blue, colour.green, colour.red, colour.alpha, colour.blue, colour.green,
                                     colour.red, colour.alpha);
    const __m128i a = Splat16(((colour.alpha + 1u) * k) >> 8);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i x = Load4(d + i);
        Store4(d + i, Pack(Step<O>(Lo16(x), c, a), Step<O>(Hi16(x), c, a)));
    }
    for (; i < n; ++i) {
        const __m128i x = Load1(d + i);
        Store1(d + i, Pack(Step<O>(Lo16(x), c, a), _mm_setzero_si128()));
    }
}

// The plot form with a coverage byte per pixel: a = ((cA + 1) × k) >> 8.
template <Op O>
void CoverageSpan(NColor* d, const uint8_t* k, int64_t n, NColor colour) {
    const __m128i c = _mm_setr_epi16(colour.blue, colour.green, colour.red, colour.alpha, colour.blue, colour.green,
                                     colour.red, colour.alpha);
    const __m128i ca = Splat16(colour.alpha + 1u);
    // Coverage bytes 0 and 1 (or 2 and 3) each in the four lanes of its pixel.
    const __m128i spreadLo = _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1);
    const __m128i spreadHi = _mm_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1);
    auto block = [&](__m128i x, int32_t bytes) {
        const __m128i kv = _mm_cvtsi32_si128(bytes);
        const __m128i al = _mm_srli_epi16(_mm_mullo_epi16(_mm_shuffle_epi8(kv, spreadLo), ca), 8);
        const __m128i ah = _mm_srli_epi16(_mm_mullo_epi16(_mm_shuffle_epi8(kv, spreadHi), ca), 8);
        return Pack(Step<O>(Lo16(x), c, al), Step<O>(Hi16(x), c, ah));
    };
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        int32_t bytes;
        std::memcpy(&bytes, k + i, 4);
        Store4(d + i, block(Load4(d + i), bytes));
    }
    for (; i < n; ++i) Store1(d + i, block(Load1(d + i), k[i]));
}

// Pixels i and i + 1 of a sample row (j = i + 1, or j = i for a single pixel), in 16-bit lanes.
inline __m128i SamplePair(const NColor* upper, const NColor* lower, int32_t xi, int32_t xj, __m128i w, __m128i wy) {
    const __m128i full = Splat16(255);
    const __m128i nw = _mm_sub_epi16(full, w);
    auto across = [&](const NColor* row) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + xi));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + xj));
        const __m128i nearFar = _mm_unpacklo_epi32(a, b);  // near i, near j, far i, far j
        const __m128i near = Lo16(nearFar), far = Hi16(nearFar);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(near, nw), _mm_mullo_epi16(far, w)), 8);
    };
    const __m128i u = across(upper), l = across(lower);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(u, _mm_sub_epi16(full, wy)), _mm_mullo_epi16(l, wy)), 8);
}

void SampleRow(NColor* out, const NColor* upper, const NColor* lower, const int32_t* ix, const uint16_t* wx, int64_t n,
               uint32_t wy) {
    const __m128i wyv = Splat16(wy);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i w4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wx + i));
        const __m128i w01 = _mm_unpacklo_epi16(w4, w4);  // w0 w0 w1 w1 w2 w2 w3 w3
        const __m128i lo = SamplePair(upper, lower, ix[i], ix[i + 1], _mm_unpacklo_epi32(w01, w01), wyv);
        const __m128i hi = SamplePair(upper, lower, ix[i + 2], ix[i + 3], _mm_unpackhi_epi32(w01, w01), wyv);
        Store4(out + i, Pack(lo, hi));
    }
    for (; i < n; ++i)
        Store1(out + i, Pack(SamplePair(upper, lower, ix[i], ix[i], Splat16(wx[i]), wyv), _mm_setzero_si128()));
}
}  // namespace

// clang-format off
#define QD_SIMD_OPS(X) X(Alphablend) X(Modulate) X(Copy) X(Overlay) X(Invert) X(Add) X(Subtract) X(Difference) \
    X(AddAndOverflow)
// clang-format on

constinit const NRasterSpanTable rasterSpansSse41 = []() constexpr {
    NRasterSpanTable t{};
#define QD_ENTRY(op)                                          \
    t.blit[static_cast<int32_t>(Op::op)] = &BlitSpan<Op::op>; \
    t.plot[static_cast<int32_t>(Op::op)] = &PlotSpan<Op::op>; \
    t.coverage[static_cast<int32_t>(Op::op)] = &CoverageSpan<Op::op>;
    QD_SIMD_OPS(QD_ENTRY)
#undef QD_ENTRY
    t.sampleRow = &SampleRow;
    return t;
}
();
