// The raster spans of the AVX2 path, compiled with this instruction set's flags only: eight pixels to a
// vector, worked on as two 128-bit halves of four (the unpack, pack and shuffle steps stay in their half).

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "graphics/raster/NRasterSpans.h"

namespace {
using V = __m256i;
constexpr int64_t lanes = 8;

inline V LoadV(const NColor* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
inline void StoreV(NColor* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
inline V Load1(const NColor* p) {
    int32_t w;
    std::memcpy(&w, p, 4);
    return _mm256_zextsi128_si256(_mm_cvtsi32_si128(w));
}
inline void Store1(NColor* p, V v) {
    const int32_t w = _mm_cvtsi128_si32(_mm256_castsi256_si128(v));
    std::memcpy(static_cast<void*>(p), &w, 4);
}
inline V Splat16(uint32_t v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
inline V Lo16(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
inline V Hi16(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
inline V Pack(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
inline V AlphaOf(V v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
inline V WithAlpha(V v, V keep) { return _mm256_blend_epi16(v, keep, 0x88); }
inline V Colour16(NColor c) {
    return _mm256_setr_epi16(c.blue, c.green, c.red, c.alpha, c.blue, c.green, c.red, c.alpha, c.blue, c.green, c.red,
                             c.alpha, c.blue, c.green, c.red, c.alpha);
}
inline V Add(V a, V b) { return _mm256_add_epi16(a, b); }
inline V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
inline V Mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
inline V Shr8(V a) { return _mm256_srli_epi16(a, 8); }
inline V MinU(V a, V b) { return _mm256_min_epu16(a, b); }
inline V SubSat(V a, V b) { return _mm256_subs_epu16(a, b); }
inline V And(V a, V b) { return _mm256_and_si256(a, b); }
inline V IsZero(V a) { return _mm256_cmpeq_epi16(a, _mm256_setzero_si256()); }
inline V Select(V mask, V yes, V no) { return _mm256_blendv_epi8(no, yes, mask); }
// Coverage bytes 0-7 in both halves: the low half spreads bytes 0-3, the high half bytes 4-7.
inline V LoadCoverage(const uint8_t* k) {
    int64_t w;
    std::memcpy(&w, k, 8);
    return _mm256_set1_epi64x(w);
}
inline V Coverage1(uint8_t k) { return _mm256_set1_epi64x(k); }
inline V CoverageLo(V k) {
    return _mm256_shuffle_epi8(k, _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 4, -1, 4, -1,
                                                   4, -1, 4, -1, 5, -1, 5, -1, 5, -1, 5, -1));
}
inline V CoverageHi(V k) {
    return _mm256_shuffle_epi8(k, _mm256_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1, 6, -1, 6, -1,
                                                   6, -1, 6, -1, 7, -1, 7, -1, 7, -1, 7, -1));
}
}  // namespace

#define QD_SPAN_TABLE rasterSpansAvx2
#include "graphics/raster/NRasterSpansSimd.inl"
