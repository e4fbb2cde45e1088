// The raster spans of the SIMD paths, compiled into each path by a file named after its instruction set,
// which first defines, in an unnamed namespace, the vector type V of `lanes` pixels and its primitives:
// LoadV, StoreV, Load1, Store1 (pixel 0 only), Splat16, Lo16 and Hi16 (the low or high two pixels of each
// 128-bit half in 16-bit lanes), Pack (their inverse), AlphaOf (each pixel's alpha lane in all four of its
// lanes), WithAlpha (colour lanes of one vector, alpha lanes of another), Colour16 (a colour in the lanes
// of every pixel), the 16-bit lane arithmetic Add, Sub, Mul (low half of the product), Shr8, MinU, SubSat,
// And and Select (by a lane mask from IsZero), LoadCoverage (a span's coverage bytes) with CoverageLo and
// CoverageHi (each pixel's byte in its four lanes, matching Lo16 and Hi16), and Coverage1 (one byte for
// pixel 0). Only intrinsics, memcpy and the plain types of NRasterSpans.h are used.
//
// Pixels are worked on two to each 128 bits, one channel per 16-bit lane, with the same integer steps as
// the per-pixel loops: every product of two bytes, or of a byte and a value up to 256, fits 16 bits, so
// each lane holds the exact sum before its shift by 8. Operations whose steps divide per channel (Color,
// Lighten, Darken, the contrast operations) keep the generic loops.

namespace {
using Op = NColorOp;

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// (t × a + x × (255 - a)) >> 8 per lane.
inline V Blend(V t, V x, V a) { return Shr8(Add(Mul(t, a), Mul(x, Sub(Splat16(255), a)))); }

// The step of operation O on target pixels x with operand pixels c at effective alphas a (each pixel's
// alpha in its four lanes), all in 16-bit lanes.
template <Op O>
inline V Step(V x, V c, V a) {
    if constexpr (O == Op::Alphablend) {
        return WithAlpha(Blend(c, x, a), x);
    } else if constexpr (O == Op::Modulate) {
        return WithAlpha(Blend(Shr8(Mul(Add(x, Splat16(1)), c)), x, a), x);
    } else if constexpr (O == Op::Copy) {
        return WithAlpha(c, a);
    } else if constexpr (O == Op::Overlay) {
        const V over = WithAlpha(Blend(c, x, a), MinU(Add(x, a), Splat16(255)));
        return Select(IsZero(AlphaOf(x)), WithAlpha(c, a), over);
    } else if constexpr (O == Op::Invert) {
        return WithAlpha(Blend(Sub(Splat16(255), x), x, a), x);
    } else if constexpr (O == Op::Add) {
        return WithAlpha(MinU(Add(x, Shr8(Mul(a, Add(c, Splat16(1))))), Splat16(255)), x);
    } else if constexpr (O == Op::Subtract) {
        return WithAlpha(SubSat(x, Shr8(Mul(a, Add(c, Splat16(1))))), x);
    } else if constexpr (O == Op::Difference) {
        return WithAlpha(Blend(SubSat(c, x), x, a), x);
    } else if constexpr (O == Op::AddAndOverflow) {
        return WithAlpha(And(Add(x, c), Splat16(255)), x);
    }
}

// The blit form on a vector of pixels: a = ((sA + 1) × g) >> 8 per pixel.
template <Op O>
inline V BlitBlock(V x, V s, V g) {
    const V sl = Lo16(s), sh = Hi16(s);
    const V al = Shr8(Mul(Add(AlphaOf(sl), Splat16(1)), g));
    const V ah = Shr8(Mul(Add(AlphaOf(sh), Splat16(1)), g));
    return Pack(Step<O>(Lo16(x), sl, al), Step<O>(Hi16(x), sh, ah));
}

template <Op O>
void BlitSpan(NColor* d, const NColor* s, int64_t n, uint32_t g) {
    const V gv = Splat16(g);
    int64_t i = 0;
    // A target less than a vector ahead of its source would read pixels the vector is about to write: one
    // pixel at a time then, as the per-pixel loop goes.
    if (!(Addr(d) > Addr(s) && Addr(d) - Addr(s) < lanes * sizeof(NColor)))
        for (; i + lanes <= n; i += lanes) StoreV(d + i, BlitBlock<O>(LoadV(d + i), LoadV(s + i), gv));
    for (; i < n; ++i) Store1(d + i, BlitBlock<O>(Load1(d + i), Load1(s + i), gv));
}

// The plot form with one colour and one coverage for the whole span.
template <Op O>
void PlotSpan(NColor* d, int64_t n, NColor colour, uint32_t k) {
    const V c = Colour16(colour);
    const V a = Splat16(((colour.alpha + 1u) * k) >> 8);
    int64_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        const V x = LoadV(d + i);
        StoreV(d + i, Pack(Step<O>(Lo16(x), c, a), Step<O>(Hi16(x), c, a)));
    }
    for (; i < n; ++i) {
        const V x = Load1(d + i);
        Store1(d + i, Pack(Step<O>(Lo16(x), c, a), Lo16(x)));
    }
}

// The plot form with a coverage byte per pixel: a = ((cA + 1) × k) >> 8.
template <Op O>
void CoverageSpan(NColor* d, const uint8_t* k, int64_t n, NColor colour) {
    const V c = Colour16(colour);
    const V ca = Splat16(colour.alpha + 1u);
    auto block = [&](V x, V kv) {
        const V al = Shr8(Mul(CoverageLo(kv), ca));
        const V ah = Shr8(Mul(CoverageHi(kv), ca));
        return Pack(Step<O>(Lo16(x), c, al), Step<O>(Hi16(x), c, ah));
    };
    int64_t i = 0;
    for (; i + lanes <= n; i += lanes) StoreV(d + i, block(LoadV(d + i), LoadCoverage(k + i)));
    for (; i < n; ++i) Store1(d + i, block(Load1(d + i), Coverage1(k[i])));
}

// The bilinear sampler works on 128 bits in every path: its loads are per pixel, and two pixels fill
// the 16-bit lanes of 128 bits.
inline __m128i Splat128(uint32_t v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
inline __m128i Lerp128(__m128i near, __m128i far, __m128i w) {
    const __m128i nw = _mm_sub_epi16(Splat128(255), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(near, nw), _mm_mullo_epi16(far, w)), 8);
}

// Samples of pixels i and j of a row (j = i for a single pixel) in 16-bit lanes: across by w (each
// pixel's weight in its four lanes), then down by wy.
inline __m128i SamplePair(const NColor* upper, const NColor* lower, int32_t xi, int32_t xj, __m128i w, __m128i wy) {
    auto across = [&](const NColor* row) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + xi));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + xj));
        const __m128i nearFar = _mm_unpacklo_epi32(a, b);  // near i, near j, far i, far j
        const __m128i zero = _mm_setzero_si128();
        return Lerp128(_mm_unpacklo_epi8(nearFar, zero), _mm_unpackhi_epi8(nearFar, zero), w);
    };
    return Lerp128(across(upper), across(lower), wy);
}

void SampleRow(NColor* out, const NColor* upper, const NColor* lower, const int32_t* ix, const uint16_t* wx, int64_t n,
               uint32_t wy) {
    const __m128i wyv = Splat128(wy);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i w4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wx + i));
        const __m128i w01 = _mm_unpacklo_epi16(w4, w4);  // w0 w0 w1 w1 w2 w2 w3 w3
        const __m128i lo = SamplePair(upper, lower, ix[i], ix[i + 1], _mm_unpacklo_epi32(w01, w01), wyv);
        const __m128i hi = SamplePair(upper, lower, ix[i + 2], ix[i + 3], _mm_unpackhi_epi32(w01, w01), wyv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) {
        const __m128i one = SamplePair(upper, lower, ix[i], ix[i], Splat128(wx[i]), wyv);
        const int32_t w = _mm_cvtsi128_si32(_mm_packus_epi16(one, one));
        std::memcpy(static_cast<void*>(out + i), &w, 4);
    }
}
}  // namespace

// clang-format off
#define QD_SIMD_OPS(X) X(Alphablend) X(Modulate) X(Copy) X(Overlay) X(Invert) X(Add) X(Subtract) X(Difference) \
    X(AddAndOverflow)
// clang-format on

constinit const NRasterSpanTable QD_SPAN_TABLE = []() constexpr {
    NRasterSpanTable t{};
#define QD_ENTRY(op)                                          \
    t.blit[static_cast<int32_t>(Op::op)] = &BlitSpan<Op::op>; \
    t.plot[static_cast<int32_t>(Op::op)] = &PlotSpan<Op::op>; \
    t.coverage[static_cast<int32_t>(Op::op)] = &CoverageSpan<Op::op>;
    QD_SIMD_OPS(QD_ENTRY)
#undef QD_ENTRY
#undef QD_SIMD_OPS
    t.sampleRow = &SampleRow;
    return t;
}
();
