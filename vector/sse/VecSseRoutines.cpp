// The routines with SSE2 intrinsics (the baseline of every build of this library, so they run on every
// processor; the SSE3 form of the complex product is in its own file). Every product and sum is rounded
// on its own in the stated order, so the vector steps give the bits of the one-element steps.

#include "vector/sse/VecSseRoutines.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "vector/cpu/VecCpu.h"

uint8_t CpuHasSse = 0;
uint8_t CpuHasSse2 = 0;
uint8_t CpuHasSse3 = 0;
uint8_t CpuHasSsse3 = 0;
uint8_t CpuHasSse41 = 0;
uint8_t CpuHasSse42 = 0;

uint32_t GetCpuidLeaf1Ecx() {
    VecCpuidRecord r;
    VecCpuid(&r, 1, 0);
    return r.ecx;
}

uint32_t GetCpuidLeaf1Edx() {
    VecCpuidRecord r;
    VecCpuid(&r, 1, 0);
    return r.edx;
}

void SetCpuFeatureFlags(uint32_t ecx, uint32_t edx) {
    CpuHasSse = static_cast<uint8_t>((edx >> 25) & 1u);
    CpuHasSse2 = static_cast<uint8_t>((edx >> 26) & 1u);
    CpuHasSse3 = static_cast<uint8_t>(ecx & 1u);
    CpuHasSsse3 = static_cast<uint8_t>((ecx >> 9) & 1u);
    CpuHasSse41 = static_cast<uint8_t>((ecx >> 19) & 1u);
    CpuHasSse42 = static_cast<uint8_t>((ecx >> 20) & 1u);
}

namespace {

// The flags are set when this library is loaded, before any caller can read them.
const bool gFlagsSet = [] {
    const uint32_t ecx = GetCpuidLeaf1Ecx();
    SetCpuFeatureFlags(ecx, GetCpuidLeaf1Edx());
    return true;
}();

}  // namespace

namespace {

// The processor's maximum and minimum (maxss, minss): the first operand unless it is strictly beyond
// the second.
inline float Max(float running, float v) { return running > v ? running : v; }
inline float Min(float running, float v) { return running < v ? running : v; }
inline float Abs(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    b &= 0x7FFFFFFFu;
    std::memcpy(&v, &b, 4);
    return v;
}

// The sign masks of the absolute value and of the complex product (made where they are used, so that
// no static initialisation order can leave them unset).
inline __m128 SseAbsMask() { return _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)); }
inline __m128 SseNegateEven() {
    return _mm_castsi128_ps(_mm_setr_epi32(static_cast<int32_t>(0x80000000u), 0, static_cast<int32_t>(0x80000000u), 0));
}

inline bool SseAligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// Elements before p reaches a 16-byte boundary (at most count); elements of size bytes.
inline int32_t HeadCount(const void* p, int32_t count, int32_t size = 4) {
    const int32_t head = static_cast<int32_t>(((16 - reinterpret_cast<uintptr_t>(p) % 16) % 16) / size);
    return head < count ? head : count;
}

// Loads and stores of four floats, aligned when A is set.
template <bool A>
inline __m128 SseLoad(const float* p) {
    if constexpr (A) {
        return _mm_load_ps(p);
    } else {
        return _mm_loadu_ps(p);
    }
}
template <bool A>
inline void SseStore(float* p, __m128 v) {
    if constexpr (A) {
        _mm_store_ps(p, v);
    } else {
        _mm_storeu_ps(p, v);
    }
}

// Alignment of up to three further arrays as template flags.
template <unsigned Mask>
using SseAlign = std::integral_constant<unsigned, Mask>;
template <unsigned Mask, int K>
constexpr bool SseIsAligned(SseAlign<Mask>) {
    return ((Mask >> K) & 1u) != 0;
}

// Blocks of Block elements (16, 8 or 4) as that many 4-wide steps written out, then (when fours) blocks
// of four, then the rest one at a time.
template <int Block, unsigned Mask, class Scalar, class Four>
inline void SseBlocksFrom(int32_t i, int32_t count, bool fours, Scalar& scalar, Four& four) {
    static_assert(Block == 4 || Block == 8 || Block == 16);
    for (; i + Block <= count; i += Block) {
        four(SseAlign<Mask>{}, i);
        if constexpr (Block >= 8) four(SseAlign<Mask>{}, i + 4);
        if constexpr (Block == 16) {
            four(SseAlign<Mask>{}, i + 8);
            four(SseAlign<Mask>{}, i + 12);
        }
    }
    if (fours) {
        for (; i + 4 <= count; i += 4) four(SseAlign<Mask>{}, i);
    }
    for (; i < count; ++i) scalar(i);
}

// The loop scheme of the elementwise routines and conversions: one element at a time until the chosen
// array (its elements of size bytes) is 16-byte aligned, then blocks of Block elements of 4-wide steps
// with aligned accesses to the chosen array and to each of the others (others[k] at that element,
// flag k of the mask) that is aligned too, then (when fours) blocks of four, then the rest one at a
// time. scalar(i) does element i; four(align, i) elements i .. i + 3.
template <int Block, class Scalar, class Four>
inline void SseLoop(const void* chosen, int32_t size, int32_t count, bool fours,
                    std::initializer_list<const void*> others, Scalar scalar, Four four) {
    const int32_t head = HeadCount(chosen, count, size);
    for (int32_t i = 0; i < head; ++i) scalar(i);
    unsigned mask = 0;
    int k = 0;
    for (const void* p : others) {
        if (SseAligned(static_cast<const uint8_t*>(p) + static_cast<intptr_t>(head) * size)) mask |= 1u << k;
        ++k;
    }
    switch (mask) {
    case 0: SseBlocksFrom<Block, 0>(head, count, fours, scalar, four); break;
    case 1: SseBlocksFrom<Block, 1>(head, count, fours, scalar, four); break;
    case 2: SseBlocksFrom<Block, 2>(head, count, fours, scalar, four); break;
    case 3: SseBlocksFrom<Block, 3>(head, count, fours, scalar, four); break;
    case 4: SseBlocksFrom<Block, 4>(head, count, fours, scalar, four); break;
    case 5: SseBlocksFrom<Block, 5>(head, count, fours, scalar, four); break;
    case 6: SseBlocksFrom<Block, 6>(head, count, fours, scalar, four); break;
    default: SseBlocksFrom<Block, 7>(head, count, fours, scalar, four); break;
    }
}

// The four-partial-sum order of the sums: term(i) summed over i < count, the alignment that of the
// array at; the lanes of one register hold s0..s3. Blocks of sixteen, then (when fours) of four.
template <class Term, class Four>
float PartialSums(const float* at, int32_t count, bool fours, Term term, Four four) {
    __m128 s = _mm_setzero_ps();
    float s0 = 0.0f;
    int32_t i = 0;
    const int32_t head = HeadCount(at, count);
    for (; i < head; ++i) s0 += term(i);
    s = _mm_move_ss(s, _mm_set_ss(s0));
    for (; i + 16 <= count; i += 16) {
        s = _mm_add_ps(s, four(i));
        s = _mm_add_ps(s, four(i + 4));
        s = _mm_add_ps(s, four(i + 8));
        s = _mm_add_ps(s, four(i + 12));
    }
    if (fours) {
        for (; i + 4 <= count; i += 4) s = _mm_add_ps(s, four(i));
    }
    alignas(16) float p[4];
    _mm_store_ps(p, s);
    for (; i < count; ++i) p[0] += term(i);
    return (p[0] + p[2]) + (p[1] + p[3]);
}

// The minimum/maximum order: four seeds, then the head (up to the 16-byte boundary after the seeds)
// and the tail into m0, aligned groups of four into m0..m3; pick and pickFour are the processor's
// comparison (running value first).
template <class Pick, class PickFour, class Value, class ValueFour>
float Extreme(const float* src, int32_t count, Pick pick, PickFour pickFour, Value value, ValueFour valueFour) {
    __m128 m = valueFour(_mm_loadu_ps(src));
    int32_t i = 4;
    const int32_t head = 4 + HeadCount(src + 4, count - 4);
    float m0 = _mm_cvtss_f32(m);
    for (; i < head; ++i) m0 = pick(m0, value(src[i]));
    m = _mm_move_ss(m, _mm_set_ss(m0));
    for (; i + 16 <= count; i += 16) {
        m = pickFour(m, valueFour(_mm_load_ps(src + i)));
        m = pickFour(m, valueFour(_mm_load_ps(src + i + 4)));
        m = pickFour(m, valueFour(_mm_load_ps(src + i + 8)));
        m = pickFour(m, valueFour(_mm_load_ps(src + i + 12)));
    }
    for (; i + 4 <= count; i += 4) m = pickFour(m, valueFour(_mm_load_ps(src + i)));
    alignas(16) float r[4];
    _mm_store_ps(r, m);
    for (; i < count; ++i) r[0] = pick(r[0], value(src[i]));
    return pick(pick(r[0], r[2]), pick(r[1], r[3]));
}

inline float Same(float v) { return v; }
inline __m128 SameFour(__m128 v) { return v; }
inline __m128 AbsFour(__m128 v) { return _mm_and_ps(v, SseAbsMask()); }
inline __m128 MaxFour(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
inline __m128 MinFour(__m128 a, __m128 b) { return _mm_min_ps(a, b); }

inline int32_t Round(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
inline int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// Four int32 values to their low 16 bits, stored as 8 bytes (no saturation).
inline void StoreLow16(int16_t* p, __m128i v) {
    const __m128i low = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(low, low));
}
inline __m128 LoadS16(const int16_t* p) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
}
template <bool A>
inline __m128i LoadS32(const int32_t* p) {
    if constexpr (A) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
}

// The complex product of two complex values per register (re, im, re, im): re = a.re·b.re - a.im·b.im,
// im = a.re·b.im + a.im·b.re, the first product of re negated by the sign mask.
inline __m128 ComplexTwo(__m128 a, __m128 b) {
    const __m128 re = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 im = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 1, 1));
    const __m128 swapped = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_add_ps(_mm_mul_ps(re, b), _mm_xor_ps(_mm_mul_ps(im, swapped), SseNegateEven()));
}

// The complex routines' order: the first count mod 4 values one at a time, then four per step.
template <class One, class Four>
inline void ComplexLoop(int32_t count, One one, Four four) {
    int32_t i = 0;
    for (const int32_t head = count % 4; i < head; ++i) one(i);
    for (; i < count; i += 4) four(i);
}

}  // namespace

void SseMaxF32(const float* src, int32_t count, float* result) {
    *result = Extreme(src, count, Max, MaxFour, Same, SameFour);
}
void SseMinF32(const float* src, int32_t count, float* result) {
    *result = Extreme(src, count, Min, MinFour, Same, SameFour);
}
void SseMinMaxF32(const float* src, int32_t count, float* min, float* max) {
    // One pass: each element goes to both running sets.
    __m128 lo = _mm_loadu_ps(src), hi = lo;
    int32_t i = 4;
    const int32_t head = 4 + HeadCount(src + 4, count - 4);
    float lo0 = _mm_cvtss_f32(lo), hi0 = lo0;
    for (; i < head; ++i) lo0 = Min(lo0, src[i]), hi0 = Max(hi0, src[i]);
    lo = _mm_move_ss(lo, _mm_set_ss(lo0));
    hi = _mm_move_ss(hi, _mm_set_ss(hi0));
    for (; i + 4 <= count; i += 4) {
        const __m128 x = _mm_load_ps(src + i);
        lo = _mm_min_ps(lo, x);
        hi = _mm_max_ps(hi, x);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, lo);
    _mm_store_ps(h, hi);
    for (; i < count; ++i) l[0] = Min(l[0], src[i]), h[0] = Max(h[0], src[i]);
    *min = Min(Min(l[0], l[2]), Min(l[1], l[3]));
    *max = Max(Max(h[0], h[2]), Max(h[1], h[3]));
}
void SseAbsMaxF32(const float* src, int32_t count, float* result) {
    *result = Extreme(src, count, Max, MaxFour, Abs, AbsFour);
}

void SseSumF32(const float* src, int32_t count, float* result) {
    *result = PartialSums(
        src, count, true, [src](int32_t i) { return src[i]; }, [src](int32_t i) { return _mm_load_ps(src + i); });
}
void SseAbsSumF32(const float* src, int32_t count, float* result) {
    *result = PartialSums(
        src, count, true, [src](int32_t i) { return Abs(src[i]); },
        [src](int32_t i) { return AbsFour(_mm_load_ps(src + i)); });
}
void SseSumSquaresF32(const float* src, int32_t count, float* result) {
    *result = PartialSums(
        src, count, true, [src](int32_t i) { return src[i] * src[i]; },
        [src](int32_t i) {
            const __m128 x = _mm_load_ps(src + i);
            return _mm_mul_ps(x, x);
        });
}
void SseDotProductF32(const float* src1, const float* src2, int32_t count, float* result) {
    *result = PartialSums(
        src2, count, false, [src1, src2](int32_t i) { return src1[i] * src2[i]; },
        [src1, src2](int32_t i) { return _mm_mul_ps(_mm_loadu_ps(src1 + i), _mm_load_ps(src2 + i)); });
}

// The elementwise routines: the destination (the first one of the dual forms) is the chosen array.
#define SSE_ALIGNED(k) SseIsAligned<M, k>(a)

void SseAddConstInPlaceF32(float* srcDst, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<16>(
        srcDst, 4, count, true, {}, [&](int32_t i) { srcDst[i] = srcDst[i] + k; },
        [&](auto, int32_t i) { _mm_store_ps(srcDst + i, _mm_add_ps(_mm_load_ps(srcDst + i), kk)); });
}
void SseAddInPlaceF32(float* dst, const float* src, int32_t count) {
    SseLoop<16>(
        dst, 4, count, true, {src}, [&](int32_t i) { dst[i] = src[i] + dst[i]; },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            _mm_store_ps(dst + i, _mm_add_ps(SseLoad<SSE_ALIGNED(0)>(src + i), _mm_load_ps(dst + i)));
        });
}
void SseSubInPlaceF32(float* dst, const float* src, int32_t count) {
    SseLoop<16>(
        dst, 4, count, true, {src}, [&](int32_t i) { dst[i] = dst[i] - src[i]; },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            _mm_store_ps(dst + i, _mm_sub_ps(_mm_load_ps(dst + i), SseLoad<SSE_ALIGNED(0)>(src + i)));
        });
}
void SseClipInPlaceF32(float* srcDst, int32_t count, float lo, float hi) {
    const __m128 l = _mm_set1_ps(lo), h = _mm_set1_ps(hi);
    SseLoop<16>(
        srcDst, 4, count, true, {}, [&](int32_t i) { srcDst[i] = Min(Max(srcDst[i], lo), hi); },
        [&](auto, int32_t i) { _mm_store_ps(srcDst + i, _mm_min_ps(_mm_max_ps(_mm_load_ps(srcDst + i), l), h)); });
}
void SseMulConstInPlaceF32(float* srcDst, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<16>(
        srcDst, 4, count, true, {}, [&](int32_t i) { srcDst[i] = srcDst[i] * k; },
        [&](auto, int32_t i) { _mm_store_ps(srcDst + i, _mm_mul_ps(_mm_load_ps(srcDst + i), kk)); });
}
void SseMulConstF32(float* dst, const float* src, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<16>(
        dst, 4, count, true, {src}, [&](int32_t i) { dst[i] = src[i] * k; },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            _mm_store_ps(dst + i, _mm_mul_ps(SseLoad<SSE_ALIGNED(0)>(src + i), kk));
        });
}
void SseMulConstDualF32(float* dst1, float* dst2, const float* src, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<16>(
        dst1, 4, count, true, {dst2, src},
        [&](int32_t i) {
            const float p = src[i] * k;
            dst1[i] = p;
            dst2[i] = p;
        },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            const __m128 p = _mm_mul_ps(SseLoad<SSE_ALIGNED(1)>(src + i), kk);
            _mm_store_ps(dst1 + i, p);
            SseStore<SSE_ALIGNED(0)>(dst2 + i, p);
        });
}
void SseAddScaledF32(float* dst, const float* src, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<16>(
        dst, 4, count, true, {src}, [&](int32_t i) { dst[i] = src[i] * k + dst[i]; },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            _mm_store_ps(dst + i, _mm_add_ps(_mm_mul_ps(SseLoad<SSE_ALIGNED(0)>(src + i), kk), _mm_load_ps(dst + i)));
        });
}
void SseAddScaledDualF32(float* dst1, float* dst2, const float* src, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<8>(
        dst1, 4, count, true, {dst2, src},
        [&](int32_t i) {
            const float p = src[i] * k;
            dst1[i] = p + dst1[i];
            dst2[i] = p + dst2[i];
        },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            const __m128 p = _mm_mul_ps(SseLoad<SSE_ALIGNED(1)>(src + i), kk);
            _mm_store_ps(dst1 + i, _mm_add_ps(p, _mm_load_ps(dst1 + i)));
            SseStore<SSE_ALIGNED(0)>(dst2 + i, _mm_add_ps(p, SseLoad<SSE_ALIGNED(0)>(dst2 + i)));
        });
}
void SseMulF32(float* dst, const float* src1, const float* src2, int32_t count) {
    SseLoop<16>(
        dst, 4, count, true, {src1, src2}, [&](int32_t i) { dst[i] = src1[i] * src2[i]; },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            _mm_store_ps(dst + i, _mm_mul_ps(SseLoad<SSE_ALIGNED(0)>(src1 + i), SseLoad<SSE_ALIGNED(1)>(src2 + i)));
        });
}
void SseMulScaledF32(float* dst, const float* src1, const float* src2, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<16>(
        dst, 4, count, true, {src1, src2}, [&](int32_t i) { dst[i] = (src1[i] * src2[i]) * k; },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            const __m128 p = _mm_mul_ps(SseLoad<SSE_ALIGNED(0)>(src1 + i), SseLoad<SSE_ALIGNED(1)>(src2 + i));
            _mm_store_ps(dst + i, _mm_mul_ps(p, kk));
        });
}
void SseMulScaledDualF32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<16>(
        dst1, 4, count, true, {dst2, src1, src2},
        [&](int32_t i) {
            const float p = (src1[i] * src2[i]) * k;
            dst1[i] = p;
            dst2[i] = p;
        },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            const __m128 p =
                _mm_mul_ps(_mm_mul_ps(SseLoad<SSE_ALIGNED(1)>(src1 + i), SseLoad<SSE_ALIGNED(2)>(src2 + i)), kk);
            _mm_store_ps(dst1 + i, p);
            SseStore<SSE_ALIGNED(0)>(dst2 + i, p);
        });
}
void SseWeightedSumF32(float* dst, const float* src1, float a, const float* src2, float b, int32_t count) {
    const __m128 aa = _mm_set1_ps(a), bb = _mm_set1_ps(b);
    SseLoop<16>(
        dst, 4, count, true, {src1, src2}, [&](int32_t i) { dst[i] = src1[i] * a + src2[i] * b; },
        [&]<unsigned M>(SseAlign<M> al, int32_t i) {
            const __m128 p = _mm_mul_ps(SseLoad<SseIsAligned<M, 0>(al)>(src1 + i), aa);
            const __m128 q = _mm_mul_ps(SseLoad<SseIsAligned<M, 1>(al)>(src2 + i), bb);
            _mm_store_ps(dst + i, _mm_add_ps(p, q));
        });
}
void SseAddProductF32(float* dst, const float* src1, const float* src2, int32_t count) {
    SseLoop<16>(
        dst, 4, count, true, {src1, src2}, [&](int32_t i) { dst[i] = src1[i] * src2[i] + dst[i]; },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            const __m128 p = _mm_mul_ps(SseLoad<SSE_ALIGNED(0)>(src1 + i), SseLoad<SSE_ALIGNED(1)>(src2 + i));
            _mm_store_ps(dst + i, _mm_add_ps(p, _mm_load_ps(dst + i)));
        });
}
void SseAddScaledProductF32(float* dst, const float* src1, const float* src2, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<16>(
        dst, 4, count, true, {src1, src2}, [&](int32_t i) { dst[i] = (src1[i] * src2[i]) * k + dst[i]; },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            const __m128 p =
                _mm_mul_ps(_mm_mul_ps(SseLoad<SSE_ALIGNED(0)>(src1 + i), SseLoad<SSE_ALIGNED(1)>(src2 + i)), kk);
            _mm_store_ps(dst + i, _mm_add_ps(p, _mm_load_ps(dst + i)));
        });
}
void SseAddScaledProductDualF32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count,
                                float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<16>(
        dst1, 4, count, true, {dst2, src1, src2},
        [&](int32_t i) {
            const float p = (src1[i] * src2[i]) * k;
            dst1[i] = p + dst1[i];
            dst2[i] = p + dst2[i];
        },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            const __m128 p =
                _mm_mul_ps(_mm_mul_ps(SseLoad<SSE_ALIGNED(1)>(src1 + i), SseLoad<SSE_ALIGNED(2)>(src2 + i)), kk);
            _mm_store_ps(dst1 + i, _mm_add_ps(p, _mm_load_ps(dst1 + i)));
            SseStore<SSE_ALIGNED(0)>(dst2 + i, _mm_add_ps(p, SseLoad<SSE_ALIGNED(0)>(dst2 + i)));
        });
}
void SseDecayMaxF32(float* dst, const float* src, int32_t count, float a, float b) {
    const __m128 aa = _mm_set1_ps(a), bb = _mm_set1_ps(b);
    SseLoop<4>(
        dst, 4, count, true, {src}, [&](int32_t i) { dst[i] = Max(dst[i] * a + b, src[i]); },
        [&]<unsigned M>(SseAlign<M> al, int32_t i) {
            const __m128 d = _mm_add_ps(_mm_mul_ps(_mm_load_ps(dst + i), aa), bb);
            _mm_store_ps(dst + i, _mm_max_ps(d, SseLoad<SseIsAligned<M, 0>(al)>(src + i)));
        });
}

void SseMulComplexCF32(float* dst, const float* src1, const float* src2, int32_t count) {
    ComplexLoop(
        count,
        [&](int32_t i) {
            const float ar = src1[2 * i], ai = src1[2 * i + 1], br = src2[2 * i], bi = src2[2 * i + 1];
            dst[2 * i] = ar * br - ai * bi;
            dst[2 * i + 1] = ar * bi + ai * br;
        },
        [&](int32_t i) {
            for (int32_t h = 0; h < 8; h += 4) {
                _mm_storeu_ps(dst + 2 * i + h,
                              ComplexTwo(_mm_loadu_ps(src1 + 2 * i + h), _mm_loadu_ps(src2 + 2 * i + h)));
            }
        });
}
void SseAddProductComplexCF32(float* dst, const float* src1, const float* src2, int32_t count) {
    ComplexLoop(
        count,
        [&](int32_t i) {
            const float ar = src1[2 * i], ai = src1[2 * i + 1], br = src2[2 * i], bi = src2[2 * i + 1];
            const float re = ar * br - ai * bi, im = ar * bi + ai * br;
            dst[2 * i] = re + dst[2 * i];
            dst[2 * i + 1] = im + dst[2 * i + 1];
        },
        [&](int32_t i) {
            for (int32_t h = 0; h < 8; h += 4) {
                const __m128 p = ComplexTwo(_mm_loadu_ps(src1 + 2 * i + h), _mm_loadu_ps(src2 + 2 * i + h));
                _mm_storeu_ps(dst + 2 * i + h, _mm_add_ps(p, _mm_loadu_ps(dst + 2 * i + h)));
            }
        });
}
void SseMagnitudeCF32(float* dst, const float* src, int32_t count) {
    for (int32_t i = 0; i + 4 <= count; i += 4) {
        const __m128 x0 = _mm_loadu_ps(src + 2 * i), x1 = _mm_loadu_ps(src + 2 * i + 4);
        const __m128 re = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(dst + i, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(im, im), _mm_mul_ps(re, re))));
    }
}

// The conversions: the destination is the chosen array of the integer-to-float forms, the float source
// that of the float-to-integer forms; blocks of four.
void SseConvertScaleS16ToF32(float* dst, const int16_t* src, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<4>(
        dst, 4, count, true, {}, [&](int32_t i) { dst[i] = static_cast<float>(src[i]) * k; },
        [&](auto, int32_t i) { _mm_store_ps(dst + i, _mm_mul_ps(LoadS16(src + i), kk)); });
}
void SseConvertScaleS32ToF32(float* dst, const int32_t* src, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<4>(
        dst, 4, count, true, {src}, [&](int32_t i) { dst[i] = static_cast<float>(src[i]) * k; },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            _mm_store_ps(dst + i, _mm_mul_ps(_mm_cvtepi32_ps(LoadS32<SSE_ALIGNED(0)>(src + i)), kk));
        });
}
void SseConvertScaleF32ToS16(int16_t* dst, const float* src, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<4>(
        src, 4, count, true, {}, [&](int32_t i) { dst[i] = Low16(Round(src[i] * k)); },
        [&](auto, int32_t i) { StoreLow16(dst + i, _mm_cvtps_epi32(_mm_mul_ps(_mm_load_ps(src + i), kk))); });
}
void SseConvertScaleF32ToS32(int32_t* dst, const float* src, int32_t count, float k) {
    const __m128 kk = _mm_set1_ps(k);
    SseLoop<4>(
        src, 4, count, true, {dst}, [&](int32_t i) { dst[i] = Round(src[i] * k); },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            const __m128i v = _mm_cvtps_epi32(_mm_mul_ps(_mm_load_ps(src + i), kk));
            if constexpr (SSE_ALIGNED(0)) {
                _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), v);
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
            }
        });
}
void SseClipConvertScaleF32ToS16(int16_t* dst, const float* src, int32_t count, float k, float lo, float hi) {
    const __m128 kk = _mm_set1_ps(k), l = _mm_set1_ps(lo), h = _mm_set1_ps(hi);
    SseLoop<4>(
        src, 4, count, true, {}, [&](int32_t i) { dst[i] = Low16(Round(Min(Max(src[i], lo), hi) * k)); },
        [&](auto, int32_t i) {
            const __m128 c = _mm_min_ps(_mm_max_ps(_mm_load_ps(src + i), l), h);
            StoreLow16(dst + i, _mm_cvtps_epi32(_mm_mul_ps(c, kk)));
        });
}
void SseClipConvertScaleF32ToS32(int32_t* dst, const float* src, int32_t count, float k, float lo, float hi) {
    const __m128 kk = _mm_set1_ps(k), l = _mm_set1_ps(lo), h = _mm_set1_ps(hi);
    SseLoop<4>(
        src, 4, count, true, {dst}, [&](int32_t i) { dst[i] = Round(Min(Max(src[i], lo), hi) * k); },
        [&]<unsigned M>(SseAlign<M> a, int32_t i) {
            const __m128 c = _mm_min_ps(_mm_max_ps(_mm_load_ps(src + i), l), h);
            const __m128i v = _mm_cvtps_epi32(_mm_mul_ps(c, kk));
            if constexpr (SSE_ALIGNED(0)) {
                _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), v);
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
            }
        });
}

#undef SSE_ALIGNED

// ---------------------------------------------------------------------------------------------------
// Polynomial segments

namespace {

template <class T, class Value>
void Sample(T* dst, const double* x0, const double* dx, int32_t count, Value value) {
    double x = *x0;
    const double step = *dx;
    for (int32_t i = 0; i < count; ++i) {
        dst[i] = static_cast<T>(value(x));
        x = x + step;
    }
}

inline double Cubic(const double* c, double x) {
    const double x2 = x * x, x3 = x2 * x;
    return ((x * c[2] + c[3]) + x3 * c[0]) + x2 * c[1];
}
inline double Quadratic(const double* c, double x) { return (x * c[1] + c[2]) + (x * x) * c[0]; }
inline double Quartic(const double* c, double x) {
    const double x2 = x * x, x3 = x2 * x, x4 = x3 * x;
    return (((x * c[3] + c[4]) + x2 * c[2]) + x4 * c[0]) + x3 * c[1];
}
inline double Bezier(const double* c, const double* m, double x) {
    double u = x * m[2] + m[1];
    if (!(u > 0.0)) u = 0.0;  // a negative or NaN radicand
    // The square-root instruction itself: no library call, as the radicand is never negative here.
    const double t = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(u))) * m[3] + m[0];
    return (t * c[1] + c[2]) + (t * t) * c[0];
}

}  // namespace

void SseEvalCubicF64(const double* c, double* dst, const double* x0, const double* dx, int32_t count) {
    Sample(dst, x0, dx, count, [c](double x) { return Cubic(c, x); });
}
void SseEvalCubicF32(const double* c, float* dst, const double* x0, const double* dx, int32_t count) {
    Sample(dst, x0, dx, count, [c](double x) { return Cubic(c, x); });
}
void SseEvalQuadraticF64(const double* c, double* dst, const double* x0, const double* dx, int32_t count) {
    Sample(dst, x0, dx, count, [c](double x) { return Quadratic(c, x); });
}
void SseEvalQuadraticF32(const double* c, float* dst, const double* x0, const double* dx, int32_t count) {
    Sample(dst, x0, dx, count, [c](double x) { return Quadratic(c, x); });
}
void SseEvalQuarticF64(const double* c, double* dst, const double* x0, const double* dx, int32_t count) {
    Sample(dst, x0, dx, count, [c](double x) { return Quartic(c, x); });
}
void SseEvalQuarticF32(const double* c, float* dst, const double* x0, const double* dx, int32_t count) {
    Sample(dst, x0, dx, count, [c](double x) { return Quartic(c, x); });
}
void SseEvalBezierF64(const double* c, const double* m, double* dst, const double* x0, const double* dx,
                      int32_t count) {
    Sample(dst, x0, dx, count, [c, m](double x) { return Bezier(c, m, x); });
}
void SseEvalBezierF32(const double* c, const double* m, float* dst, const double* x0, const double* dx, int32_t count) {
    Sample(dst, x0, dx, count, [c, m](double x) { return Bezier(c, m, x); });
}

// ---------------------------------------------------------------------------------------------------
// Interpolation, mixing and second-order sections

namespace {

template <class Read>
void Interpolate(const double* pos, const double* step, int32_t count, float* dst, int32_t maxIndex, Read value) {
    double p = *pos;
    const double s = *step;
    for (int32_t n = 0; n < count; ++n) {
        int32_t i = static_cast<int32_t>(p);
        if (i > maxIndex) i = maxIndex;
        const double f = p - static_cast<double>(i);
        dst[n] = static_cast<float>(value(i, f));
        p = p + s;
    }
}

inline double Hermite(double q0, double q1, double q2, double q3, double f) {
    const double c1 = (q2 - q0) * 0.5;
    const double d = q1 - q2;
    const double w = c1 + d;
    const double c3 = ((q3 - q1) * 0.5 + w) + d;
    const double e = c3 + w;
    return ((c3 * f - e) * f + c1) * f + q1;
}

constexpr double S16Scale = 3.0517578125e-05;  // 2^-15

inline bool Aligned16(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }
inline __m128 Load4(const float* p, bool aligned) { return aligned ? _mm_load_ps(p) : _mm_loadu_ps(p); }

template <bool Gain, bool Add>
void Matrix(float* dst1, float* dst2, const float* src1, const float* src2, const float* gain, int32_t count, float a,
            float b, float c, float d) {
    const auto one = [&](int32_t i) {
        float u = src1[i], v = src2[i];
        if (Gain) {
            u = u * gain[i];
            v = v * gain[i];
        }
        const float r1 = u * a + v * b, r2 = u * c + v * d;
        dst1[i] = Add ? r1 + dst1[i] : r1;
        dst2[i] = Add ? r2 + dst2[i] : r2;
    };
    // One at a time until dst1 is 16-byte aligned, then groups of four (the other arrays read and
    // written aligned where they share dst1's alignment, the gain always unaligned), then the rest.
    int32_t i = 0;
    for (const int32_t head = HeadCount(dst1, count); i < head; ++i) one(i);
    const int32_t end = i + (count - i) / 4 * 4;
    if (i < end) {
        const bool a2 = Aligned16(dst2 + i), as1 = Aligned16(src1 + i), as2 = Aligned16(src2 + i);
        const __m128 va = _mm_set1_ps(a), vb = _mm_set1_ps(b), vc = _mm_set1_ps(c), vd = _mm_set1_ps(d);
        for (; i < end; i += 4) {
            __m128 u = Load4(src1 + i, as1), v = Load4(src2 + i, as2);
            if (Gain) {
                const __m128 g = _mm_loadu_ps(gain + i);
                u = _mm_mul_ps(u, g);
                v = _mm_mul_ps(v, g);
            }
            __m128 r1 = _mm_add_ps(_mm_mul_ps(u, va), _mm_mul_ps(v, vb));
            __m128 r2 = _mm_add_ps(_mm_mul_ps(u, vc), _mm_mul_ps(v, vd));
            if (Add) {
                r1 = _mm_add_ps(r1, _mm_load_ps(dst1 + i));
                r2 = _mm_add_ps(r2, Load4(dst2 + i, a2));
            }
            _mm_store_ps(dst1 + i, r1);
            if (a2)
                _mm_store_ps(dst2 + i, r2);
            else
                _mm_storeu_ps(dst2 + i, r2);
        }
    }
    for (; i < count; ++i) one(i);
}

template <class K, class In, class Out>
void Biquad(const K* k, K* state, const In* src, Out* dst, int32_t count, K offset) {
    K x2 = state[0], y2 = state[1], x1 = state[2], y1 = state[3];
    for (int32_t n = 0; n < count; ++n) {
        const K x = static_cast<K>(src[n]);
        K y = ((k[1] * x2 + k[3] * x1) + (k[2] * y2 + k[4] * y1)) + k[0] * x;
        y = y + offset;
        dst[n] = static_cast<Out>(y);
        x2 = x1;
        y2 = y1;
        x1 = x;
        y1 = y;
    }
    state[0] = x2;
    state[1] = y2;
    state[2] = x1;
    state[3] = y1;
}

}  // namespace

void SseInterpolateHermiteF32(const double* pos, const double* step, int32_t count, const float* table, float* dst,
                              int32_t maxIndex) {
    Interpolate(pos, step, count, dst, maxIndex, [table](int32_t i, double f) {
        return Hermite(table[i - 1], table[i], table[i + 1], table[i + 2], f);
    });
}
void SseInterpolateHermiteS16(const double* pos, const double* step, int32_t count, const int16_t* table, float* dst,
                              int32_t maxIndex) {
    Interpolate(pos, step, count, dst, maxIndex, [table](int32_t i, double f) {
        return Hermite(table[i - 1], table[i], table[i + 1], table[i + 2], f) * S16Scale;
    });
}
void SseInterpolateLinearS16(const double* pos, const double* step, int32_t count, const int16_t* table, float* dst,
                             int32_t maxIndex) {
    Interpolate(pos, step, count, dst, maxIndex,
                [table](int32_t i, double f) { return ((1.0 - f) * table[i] + f * table[i + 1]) * S16Scale; });
}

void SseMatrix2x2F32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count, float a, float b,
                     float c, float d) {
    Matrix<false, false>(dst1, dst2, src1, src2, nullptr, count, a, b, c, d);
}
void SseMatrix2x2GainF32(float* dst1, float* dst2, const float* src1, const float* src2, const float* gain,
                         int32_t count, float a, float b, float c, float d) {
    Matrix<true, false>(dst1, dst2, src1, src2, gain, count, a, b, c, d);
}
void SseAddMatrix2x2F32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count, float a, float b,
                        float c, float d) {
    Matrix<false, true>(dst1, dst2, src1, src2, nullptr, count, a, b, c, d);
}
void SseAddMatrix2x2GainF32(float* dst1, float* dst2, const float* src1, const float* src2, const float* gain,
                            int32_t count, float a, float b, float c, float d) {
    Matrix<true, true>(dst1, dst2, src1, src2, gain, count, a, b, c, d);
}

void SseBiquadF32(const float* k, float* state, const float* src, float* dst, int32_t count) {
    Biquad<float, float, float>(k, state, src, dst, count, 1e-15f);
}
void SseBiquadF32F64(const double* k, double* state, const float* src, float* dst, int32_t count) {
    Biquad<double, float, float>(k, state, src, dst, count, 1e-15);
}
void SseBiquadF64(const double* k, double* state, const double* src, double* dst, int32_t count) {
    Biquad<double, double, double>(k, state, src, dst, count, 1e-15);
}
