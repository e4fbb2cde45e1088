// The raster spans of the SSE4.1 path, compiled with this instruction set's flags only: four pixels to a
// vector.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "graphics/raster/NRasterSpans.h"

namespace {
using V = __m128i;
constexpr int64_t lanes = 4;

inline V LoadV(const NColor* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void StoreV(NColor* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Load1(const NColor* p) {
    int32_t w;
    std::memcpy(&w, p, 4);
    return _mm_cvtsi32_si128(w);
}
inline void Store1(NColor* p, V v) {
    const int32_t w = _mm_cvtsi128_si32(v);
    std::memcpy(static_cast<void*>(p), &w, 4);
}
inline V Splat16(uint32_t v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
inline V Lo16(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline V Hi16(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
inline V Pack(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
inline V AlphaOf(V v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
inline V WithAlpha(V v, V keep) { return _mm_blend_epi16(v, keep, 0x88); }
inline V Colour16(NColor c) { return _mm_setr_epi16(c.blue, c.green, c.red, c.alpha, c.blue, c.green, c.red, c.alpha); }
inline V Add(V a, V b) { return _mm_add_epi16(a, b); }
inline V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
inline V Mul(V a, V b) { return _mm_mullo_epi16(a, b); }
inline V Shr8(V a) { return _mm_srli_epi16(a, 8); }
inline V MinU(V a, V b) { return _mm_min_epu16(a, b); }
inline V SubSat(V a, V b) { return _mm_subs_epu16(a, b); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V IsZero(V a) { return _mm_cmpeq_epi16(a, _mm_setzero_si128()); }
inline V Select(V mask, V yes, V no) { return _mm_blendv_epi8(no, yes, mask); }
inline V LoadCoverage(const uint8_t* k) {
    int32_t w;
    std::memcpy(&w, k, 4);
    return _mm_cvtsi32_si128(w);
}
inline V Coverage1(uint8_t k) { return _mm_cvtsi32_si128(k); }
// Bytes 0 and 1 (or 2 and 3) each in the four 16-bit lanes of its pixel.
inline V CoverageLo(V k) {
    return _mm_shuffle_epi8(k, _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1));
}
inline V CoverageHi(V k) {
    return _mm_shuffle_epi8(k, _mm_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1));
}
}  // namespace

#define QD_SPAN_TABLE rasterSpansSse41
#include "graphics/raster/NRasterSpansSimd.inl"
