// The kernels of the SIMD code paths, written once with 128-bit SSE intrinsics and compiled into each
// path by a file named after its instruction set:
//
//   #define VEC_PATH Sse3
//   #include "vector/basic/VecSimdKernels.inl"
//
// Everything here except the named kernels and the rows lives in an anonymous namespace, so that no
// function compiled for one instruction set can be shared by the linker with another path's copy.
// Only intrinsics, our own helpers and memcpy are used: an inline function of a library header would
// be such a shared copy.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "vector/basic/VecBasicKernels.h"

#define VEC_CAT2(a, b) a##b
#define VEC_CAT(a, b) VEC_CAT2(a, b)
#define VEC_NAME(base) VEC_CAT(base, VEC_CAT(_, VEC_PATH))

namespace {

// ---------------------------------------------------------------------------------------------------
// Small helpers

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

inline __m128i LoadU(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void StoreU(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline void StoreA(void* p, __m128i v) { _mm_store_si128(static_cast<__m128i*>(p), v); }
inline void StoreNT(void* p, __m128i v) { _mm_stream_si128(static_cast<__m128i*>(p), v); }
inline void Store8(void* p, __m128i v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
inline __m128i Load8(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void Store4(void* p, __m128i v) {
    const int32_t w = _mm_cvtsi128_si32(v);
    std::memcpy(p, &w, 4);
}
inline void Store2(void* p, __m128i v) {
    const uint16_t w = static_cast<uint16_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &w, 2);
}

// Single floats and doubles at any address: the scalar forms of the intrinsics dereference a typed
// pointer, which needs the element's alignment.
inline __m128 LoadF32(const void* p) {
    float f;
    std::memcpy(&f, p, 4);
    return _mm_set_ss(f);
}
inline void StoreF32(void* p, __m128 v) {
    const float f = _mm_cvtss_f32(v);
    std::memcpy(p, &f, 4);
}
inline __m128d LoadF64(const void* p) { return _mm_castsi128_pd(Load8(p)); }
inline void StoreF64(void* p, __m128d v) { Store8(p, _mm_castpd_si128(v)); }

inline __m128 Bits(uint32_t b) { return _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(b))); }
inline __m128 Select(__m128 mask, __m128 a, __m128 b) {  // mask ? a : b
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
inline __m128i SelectI(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline bool Any(__m128 mask) { return _mm_movemask_ps(mask) != 0; }

inline uint32_t FloatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
inline float BitsFloat(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

constexpr int64_t MiB = int64_t{1} << 20;

// ---------------------------------------------------------------------------------------------------
// Copy, zero, move

// Copies n < 16 bytes: two overlapping stores of the widest size that fits, both loaded first.
inline void SmallCopy(const uint8_t* s, uint8_t* d, int64_t n) {
    if (n >= 8) {
        const __m128i a = Load8(s), b = Load8(s + n - 8);
        Store8(d, a);
        Store8(d + n - 8, b);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a, b;
        std::memcpy(&a, s, 2);
        std::memcpy(&b, s + n - 2, 2);
        std::memcpy(d, &a, 2);
        std::memcpy(d + n - 2, &b, 2);
    } else if (n == 1) {
        *d = *s;
    }
}

void CopyBytes(const void* src, void* dst, int64_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    if (n < 16) {
        SmallCopy(s, d, n);
        return;
    }
    // Head: one unaligned block, then on from the next 16-byte boundary of the destination.
    const __m128i last = LoadU(s + n - 16);
    StoreU(d, LoadU(s));
    const int64_t head = 16 - static_cast<int64_t>(Addr(d) & 15);
    s += head;
    d += head;
    n -= head;
    const int64_t threshold = n > MiB ? VecCopyStreamingThreshold() : -1;
    if (threshold >= 0 && n > threshold) {
        for (; n >= 64; n -= 64, s += 64, d += 64) {
            const __m128i a = LoadU(s), b = LoadU(s + 16), c = LoadU(s + 32), e = LoadU(s + 48);
            StoreNT(d, a);
            StoreNT(d + 16, b);
            StoreNT(d + 32, c);
            StoreNT(d + 48, e);
        }
        _mm_sfence();
    } else {
        for (; n >= 64; n -= 64, s += 64, d += 64) {
            const __m128i a = LoadU(s), b = LoadU(s + 16), c = LoadU(s + 32), e = LoadU(s + 48);
            StoreA(d, a);
            StoreA(d + 16, b);
            StoreA(d + 32, c);
            StoreA(d + 48, e);
        }
    }
    for (; n >= 16; n -= 16, s += 16, d += 16) StoreA(d, LoadU(s));
    // Tail: the last 16 bytes again; they overlap bytes already written with the same values.
    if (n > 0) StoreU(d + n - 16, last);
}

void* ZeroBytes(void* dst, int64_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const __m128i z = _mm_setzero_si128();
    if (n < 16) {
        if (n >= 8) {
            Store8(d, z);
            Store8(d + n - 8, z);
        } else if (n >= 4) {
            Store4(d, z);
            Store4(d + n - 4, z);
        } else if (n >= 2) {
            Store2(d, z);
            Store2(d + n - 2, z);
        } else if (n == 1) {
            *d = 0;
        }
        return dst;
    }
    StoreU(d, z);
    StoreU(d + n - 16, z);
    const int64_t head = 16 - static_cast<int64_t>(Addr(d) & 15);
    d += head;
    n -= head;
    for (; n >= 64; n -= 64, d += 64) {
        StoreA(d, z);
        StoreA(d + 16, z);
        StoreA(d + 32, z);
        StoreA(d + 48, z);
    }
    for (; n >= 16; n -= 16, d += 16) StoreA(d, z);
    return dst;
}

// Overlapping ranges: blocks of four are loaded before they are stored, in the direction that never
// overwrites a source element not yet read.
void MoveF32(const float* s, float* d, int32_t n) {
    if (s == d) return;
    const bool disjoint = d + n <= s || s + n <= d;
    if (disjoint) {
        CopyBytes(s, d, int64_t{n} * 4);
        return;
    }
    if (d < s) {
        int64_t i = 0;
        for (; i + 4 <= n; i += 4) _mm_storeu_ps(d + i, _mm_loadu_ps(s + i));
        for (; i < n; ++i) d[i] = s[i];
    } else {
        int32_t i = n;
        for (; i >= 4; i -= 4) _mm_storeu_ps(d + i - 4, _mm_loadu_ps(s + i - 4));
        for (; i > 0; --i) d[i - 1] = s[i - 1];
    }
}

// ---------------------------------------------------------------------------------------------------
// Fills of 16-, 32-, 64- and 128-bit patterns

// Stores of t bytes (0 < t < 16, a multiple of the element size) from an element-aligned address;
// the pattern repeats with the element size, so overlapping stores write the same bytes.
inline void FillTail(uint8_t* d, int64_t t, __m128i pattern) {
    if (t >= 8) {
        Store8(d, pattern);
        if (t > 8) Store8(d + t - 8, pattern);
    } else if (t >= 4) {
        Store4(d, pattern);
        if (t > 4) Store4(d + t - 4, pattern);
    } else if (t > 0) {
        Store2(d, pattern);
    }
}

// Bytes from a 16-byte boundary: 64-byte steps, up to three single blocks, then the tail.
inline void FillAligned(uint8_t* d, int64_t t, __m128i pattern) {
    for (; t >= 64; t -= 64, d += 64) {
        StoreA(d, pattern);
        StoreA(d + 16, pattern);
        StoreA(d + 32, pattern);
        StoreA(d + 48, pattern);
    }
    for (; t >= 16; t -= 16, d += 16) StoreA(d, pattern);
    FillTail(d, t, pattern);
}

template <int B>
__m128i Replicate(const void* value) {
    if constexpr (B == 2) {
        uint16_t v;
        std::memcpy(&v, value, 2);
        return _mm_set1_epi16(static_cast<int16_t>(v));
    } else if constexpr (B == 4) {
        int32_t v;
        std::memcpy(&v, value, 4);
        return _mm_set1_epi32(v);
    } else if constexpr (B == 8) {
        const __m128i v = Load8(value);
        return _mm_unpacklo_epi64(v, v);
    } else {
        return LoadU(value);
    }
}

// The pattern as seen from an address B/2 bytes further on.
template <int B>
__m128i SwapHalves(__m128i p) {
    if constexpr (B == 4) {
        return _mm_or_si128(_mm_slli_epi32(p, 16), _mm_srli_epi32(p, 16));
    } else if constexpr (B == 8) {
        return _mm_shuffle_epi32(p, 0xB1);
    } else {
        return _mm_shuffle_epi32(p, 0x4E);
    }
}

template <int B>
inline void StoreElement(uint8_t* d, __m128i p) {
    if constexpr (B == 2) {
        Store2(d, p);
    } else if constexpr (B == 4) {
        Store4(d, p);
    } else if constexpr (B == 8) {
        Store8(d, p);
    } else {
        StoreU(d, p);
    }
}

template <int B>
void* Fill(const void* value, void* dst, int32_t count) {
    const __m128i original = Replicate<B>(value);  // read once: the value may lie inside the destination
    __m128i pattern = original;
    uint8_t* d = static_cast<uint8_t*>(dst);
    int64_t n = count;

    // 1. Destinations not aligned to their element.
    const uintptr_t a = Addr(d);
    if (a % B != 0) {
        if (B >= 4 && a % (B / 2) == 0) {
            // Half an element off: the first and the last element whole, everything between them as
            // whole elements of the pattern with its halves exchanged.
            if constexpr (B == 16) {
                Store8(d, original);
                Store8(d + 16 * n - 8, _mm_unpackhi_epi64(original, original));
            } else {
                StoreElement<B>(d, original);
                StoreElement<B>(d + B * (n - 1), original);
            }
            if (n == 1) return dst;
            pattern = SwapHalves<B>(original);
            d += B / 2;
            n -= 1;
        } else {
            // Never reaches 16-byte alignment: element by element, never streaming.
            for (int64_t i = 0; i < n; ++i) StoreElement<B>(d + B * i, original);
            return dst;
        }
    }

    if constexpr (B == 16) {
        if (VecFillIsBig(n, B) && VecFillStreams(n, B, VecFillCacheSizeForKernels())) {
            for (int64_t i = 0; i < n; ++i) StoreNT(d + 16 * i, pattern);
            _mm_sfence();
        } else {
            FillAligned(d, 16 * n, pattern);
        }
        return dst;
    } else {
        if (!VecFillIsBig(n, B)) {
            // 3. Ordinary fill: one unaligned block, then from the next 16-byte boundary strictly above.
            int64_t t = n * B;
            if (t < 16) {
                FillTail(d, t, pattern);
                return dst;
            }
            StoreU(d, pattern);
            const int64_t head = 16 - static_cast<int64_t>(Addr(d) & 15);
            d += head;
            t -= head;
            if (t > 0) FillAligned(d, t, pattern);
            return dst;
        }
        // 4. Big fill: single elements up to a 16-byte boundary, then streaming stores when the vector
        // is larger than the cache.
        while ((Addr(d) & 15) != 0) {
            StoreElement<B>(d, pattern);
            d += B;
            n -= 1;
        }
        int64_t t = n * B;
        if (VecFillStreams(n, B, VecFillCacheSizeForKernels())) {
            for (; t >= 16; t -= 16, d += 16) StoreNT(d, pattern);
            _mm_sfence();
            FillTail(d, t, pattern);
        } else {
            FillAligned(d, t, pattern);
        }
        return dst;
    }
}

// ---------------------------------------------------------------------------------------------------
// Elementwise arithmetic. Blocks of sixteen and four floats, then single elements through the same
// vector operation in its scalar form, so that every element gets the same instructions.

template <class Op>
inline void Map1(const float* s, float* d, int32_t n, Op op) {
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128 a = _mm_loadu_ps(s + i), b = _mm_loadu_ps(s + i + 4), c = _mm_loadu_ps(s + i + 8),
                     e = _mm_loadu_ps(s + i + 12);
        _mm_storeu_ps(d + i, op(a));
        _mm_storeu_ps(d + i + 4, op(b));
        _mm_storeu_ps(d + i + 8, op(c));
        _mm_storeu_ps(d + i + 12, op(e));
    }
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(d + i, op(_mm_loadu_ps(s + i)));
    for (; i < n; ++i) _mm_store_ss(d + i, op(_mm_load_ss(s + i)));
}

template <class Op>
inline void Map2(const float* s1, const float* s2, float* d, int32_t n, Op op) {
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128 a0 = _mm_loadu_ps(s1 + i), a1 = _mm_loadu_ps(s1 + i + 4);
        const __m128 b0 = _mm_loadu_ps(s2 + i), b1 = _mm_loadu_ps(s2 + i + 4);
        _mm_storeu_ps(d + i, op(a0, b0));
        _mm_storeu_ps(d + i + 4, op(a1, b1));
    }
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(d + i, op(_mm_loadu_ps(s1 + i), _mm_loadu_ps(s2 + i)));
    for (; i < n; ++i) _mm_store_ss(d + i, op(_mm_load_ss(s1 + i), _mm_load_ss(s2 + i)));
}

template <class Op>
inline void Map1D(const double* s, double* d, int32_t n, Op op) {
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128d a = _mm_loadu_pd(s + i), b = _mm_loadu_pd(s + i + 2), c = _mm_loadu_pd(s + i + 4),
                      e = _mm_loadu_pd(s + i + 6);
        _mm_storeu_pd(d + i, op(a));
        _mm_storeu_pd(d + i + 2, op(b));
        _mm_storeu_pd(d + i + 4, op(c));
        _mm_storeu_pd(d + i + 6, op(e));
    }
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(d + i, op(_mm_loadu_pd(s + i)));
    for (; i < n; ++i) _mm_store_sd(d + i, op(_mm_load_sd(s + i)));
}

void AddF32(const float* a, const float* b, float* d, int32_t n) {
    Map2(a, b, d, n, [](__m128 x, __m128 y) { return _mm_add_ps(x, y); });
}
void SubF32(const float* a, const float* b, float* d, int32_t n) {
    Map2(a, b, d, n, [](__m128 x, __m128 y) { return _mm_sub_ps(y, x); });
}
void AddConstF32(const float* s, float v, float* d, int32_t n) {
    const __m128 c = _mm_set1_ps(v);
    Map1(s, d, n, [c](__m128 x) { return _mm_add_ps(x, c); });
}
void AddConstF64(const double* s, double v, double* d, int32_t n) {
    const __m128d c = _mm_set1_pd(v);
    Map1D(s, d, n, [c](__m128d x) { return _mm_add_pd(x, c); });
}
#ifndef VEC_SCALE_KERNELS_OF
// The scale kernels: one rounding per element whatever the route. Floats: below 11 elements one at a
// time; else single elements up to a 16-byte boundary of the destination, then blocks of eight, aligned
// loads when the source allows them; above 16384 blocks (512 KB of output), or whenever the source is
// off its 16-byte boundary, the blocks bypass the cache with streaming stores, followed by a store
// fence so that the ordinary stores of whoever reads the output next cannot pass them. Doubles: below
// 5 elements one at a time; else at most one element up to a 16-byte boundary, then blocks of four
// with aligned stores, loads aligned as the source allows, no streaming.
// A destination off its element boundary never reaches a 16-byte boundary, so the head would run past
// the end of the array: such a destination goes element by element.
void MulConstF32(const float* s, float v, float* d, int32_t n) {
    const __m128 c = _mm_set1_ps(v);
    auto mul = [c](__m128 x) { return _mm_mul_ps(x, c); };
    int64_t i = 0;
    if (n >= 11 && Addr(d) % 4 == 0) {
        for (; Addr(d + i) % 16 != 0; ++i) _mm_store_ss(d + i, _mm_mul_ss(_mm_load_ss(s + i), c));
        const int64_t blocks = (n - i) / 8;
        const int64_t end = i + 8 * blocks;
        if (Addr(s + i) % 16 == 0 && blocks <= 16384) {
            for (; i < end; i += 8) {
                _mm_store_ps(d + i, mul(_mm_load_ps(s + i)));
                _mm_store_ps(d + i + 4, mul(_mm_load_ps(s + i + 4)));
            }
        } else if (Addr(s + i) % 16 == 0) {
            for (; i < end; i += 8) {
                _mm_stream_ps(d + i, mul(_mm_load_ps(s + i)));
                _mm_stream_ps(d + i + 4, mul(_mm_load_ps(s + i + 4)));
            }
            _mm_sfence();
        } else {
            for (; i < end; i += 8) {
                _mm_stream_ps(d + i, mul(_mm_loadu_ps(s + i)));
                _mm_stream_ps(d + i + 4, mul(_mm_loadu_ps(s + i + 4)));
            }
            _mm_sfence();
        }
    }
    for (; i < n; ++i) _mm_store_ss(d + i, _mm_mul_ss(_mm_load_ss(s + i), c));
}
void MulConstF64(const double* s, double v, double* d, int32_t n) {
    const __m128d c = _mm_set1_pd(v);
    auto mul = [c](__m128d x) { return _mm_mul_pd(x, c); };
    int64_t i = 0;
    if (n >= 5 && Addr(d) % 8 == 0) {
        if (Addr(d) % 16 != 0) {
            _mm_store_sd(d, _mm_mul_sd(_mm_load_sd(s), c));
            i = 1;
        }
        const int64_t end = i + (n - i) / 4 * 4;
        if (Addr(s + i) % 16 == 0) {
            for (; i < end; i += 4) {
                _mm_store_pd(d + i, mul(_mm_load_pd(s + i)));
                _mm_store_pd(d + i + 2, mul(_mm_load_pd(s + i + 2)));
            }
        } else {
            for (; i < end; i += 4) {
                _mm_store_pd(d + i, mul(_mm_loadu_pd(s + i)));
                _mm_store_pd(d + i + 2, mul(_mm_loadu_pd(s + i + 2)));
            }
        }
    }
    for (; i < n; ++i) _mm_store_sd(d + i, _mm_mul_sd(_mm_load_sd(s + i), c));
}
#endif
void AddProductF32(const float* a, const float* b, float* acc, int32_t n) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 p = _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i));
        _mm_storeu_ps(acc + i, _mm_add_ps(_mm_loadu_ps(acc + i), p));
    }
    for (; i < n; ++i) {
        const __m128 p = _mm_mul_ss(_mm_load_ss(a + i), _mm_load_ss(b + i));
        _mm_store_ss(acc + i, _mm_add_ss(_mm_load_ss(acc + i), p));
    }
}
void SqrF32(const float* s, float* d, int32_t n) {
    Map1(s, d, n, [](__m128 x) { return _mm_mul_ps(x, x); });
}
void AbsF32(const float* s, float* d, int32_t n) {
    const __m128 m = Bits(0x7FFFFFFFu);
    Map1(s, d, n, [m](__m128 x) { return _mm_and_ps(x, m); });
}

// (a + bi)(c + di) = (ac - bd) + (ad + bc)i, two pairs per register.
inline __m128 ComplexProduct(__m128 x, __m128 y) {
    const __m128 re = _mm_shuffle_ps(x, x, 0xA0);        // a a a' a'
    const __m128 im = _mm_shuffle_ps(x, x, 0xF5);        // b b b' b'
    const __m128 ySwapped = _mm_shuffle_ps(y, y, 0xB1);  // d c d' c'
    return _mm_addsub_ps(_mm_mul_ps(re, y), _mm_mul_ps(im, ySwapped));
}
void MulComplexCF32(const float* a, const float* b, float* d, int32_t n) {
    int64_t i = 0;
    for (; i + 2 <= n; i += 2) {
        _mm_storeu_ps(d + 2 * i, ComplexProduct(_mm_loadu_ps(a + 2 * i), _mm_loadu_ps(b + 2 * i)));
    }
    if (i < n) {
        const __m128 x = _mm_castsi128_ps(Load8(a + 2 * i)), y = _mm_castsi128_ps(Load8(b + 2 * i));
        Store8(d + 2 * i, _mm_castps_si128(ComplexProduct(x, y)));
    }
}

inline __m128i WidenS16Low(__m128i v) {
#if defined(__SSE4_1__)
    return _mm_cvtepi16_epi32(v);
#else
    return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
#endif
}

void ConvertS16ToF32(const int16_t* s, float* d, int32_t n) {
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = LoadU(s + i);
        _mm_storeu_ps(d + i, _mm_cvtepi32_ps(WidenS16Low(v)));
        _mm_storeu_ps(d + i + 4, _mm_cvtepi32_ps(WidenS16Low(_mm_unpackhi_epi64(v, v))));
    }
    for (; i < n; ++i) _mm_store_ss(d + i, _mm_cvtsi32_ss(_mm_setzero_ps(), s[i]));
}
void ConvertS32ToF32(const int32_t* s, float* d, int32_t n) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_ps(d + i, _mm_cvtepi32_ps(LoadU(s + i)));
    for (; i < n; ++i) _mm_store_ss(d + i, _mm_cvtsi32_ss(_mm_setzero_ps(), s[i]));
}
void ConvertF32ToF64(const float* s, double* d, int32_t n) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(s + i);
        _mm_storeu_pd(d + i, _mm_cvtps_pd(v));
        _mm_storeu_pd(d + i + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
    }
    for (; i < n; ++i) _mm_store_sd(d + i, _mm_cvtss_sd(_mm_setzero_pd(), _mm_load_ss(s + i)));
}
void ConvertF64ToF32(const double* s, float* d, int32_t n) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 lo = _mm_cvtpd_ps(_mm_loadu_pd(s + i)), hi = _mm_cvtpd_ps(_mm_loadu_pd(s + i + 2));
        _mm_storeu_ps(d + i, _mm_movelh_ps(lo, hi));
    }
    for (; i < n; ++i) _mm_store_ss(d + i, _mm_cvtsd_ss(_mm_setzero_ps(), _mm_load_sd(s + i)));
}

// ---------------------------------------------------------------------------------------------------
// Reductions. Every lane starts from element 0 and takes an element only when it is strictly
// beyond the one held (min and max of SSE return their second operand otherwise), as the scalar scan.

inline float LaneMin(__m128 v) {
    float l[4];
    _mm_storeu_ps(l, v);
    float m = l[0];
    for (int k = 1; k < 4; ++k) m = (l[k] < m) ? l[k] : m;
    return m;
}
inline float LaneMax(__m128 v) {
    float l[4];
    _mm_storeu_ps(l, v);
    float m = l[0];
    for (int k = 1; k < 4; ++k) m = (l[k] > m) ? l[k] : m;
    return m;
}

float MaxF32(const float* s, int32_t n) {
    __m128 m0 = _mm_set1_ps(s[0]), m1 = m0;
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        m0 = _mm_max_ps(_mm_loadu_ps(s + i), m0);
        m1 = _mm_max_ps(_mm_loadu_ps(s + i + 4), m1);
    }
    for (; i + 4 <= n; i += 4) m0 = _mm_max_ps(_mm_loadu_ps(s + i), m0);
    float m = LaneMax(_mm_max_ps(m1, m0));
    for (; i < n; ++i) m = (s[i] > m) ? s[i] : m;
    return m;
}

void MinMaxF32(const float* s, int32_t n, float* mn, float* mx) {
    __m128 lo = _mm_set1_ps(s[0]), hi = lo;
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(s + i);
        lo = _mm_min_ps(v, lo);
        hi = _mm_max_ps(v, hi);
    }
    float l = LaneMin(lo), h = LaneMax(hi);
    for (; i < n; ++i) {
        l = (s[i] < l) ? s[i] : l;
        h = (s[i] > h) ? s[i] : h;
    }
    *mn = l;
    *mx = h;
}

float MaxIndexF32(const float* s, int32_t n, int32_t* index) {
    __m128 best = _mm_set1_ps(s[0]);
    __m128i bestAt = _mm_setzero_si128();
    __m128i at = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i four = _mm_set1_epi32(4);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4, at = _mm_add_epi32(at, four)) {
        const __m128 v = _mm_loadu_ps(s + i);
        const __m128 above = _mm_cmpgt_ps(v, best);
        best = Select(above, v, best);
        bestAt = SelectI(_mm_castps_si128(above), at, bestAt);
    }
    // Lanes hold the first index of their own maximum; the earliest of the lanes that hold the overall
    // maximum is the first index of it.
    float v[4];
    int32_t k[4];
    _mm_storeu_ps(v, best);
    StoreU(k, bestAt);
    int32_t idx = k[0];
    for (int lane = 1; lane < 4; ++lane) {
        if (v[lane] > s[idx] || (v[lane] == s[idx] && k[lane] < idx)) idx = k[lane];
    }
    for (; i < n; ++i) {
        if (s[i] > s[idx]) idx = i;
    }
    *index = idx;
    return s[idx];
}

float DotProductF32(const float* a, const float* b, int32_t n) {
    __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_loadu_ps(a + i + 8), _mm_loadu_ps(b + i + 8)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_loadu_ps(a + i + 12), _mm_loadu_ps(b + i + 12)));
    }
    for (; i + 4 <= n; i += 4) s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    __m128 s = _mm_add_ps(_mm_add_ps(s0, s1), _mm_add_ps(s2, s3));
    s = _mm_hadd_ps(s, s);
    s = _mm_hadd_ps(s, s);
    for (; i < n; ++i) s = _mm_add_ss(s, _mm_mul_ss(_mm_load_ss(a + i), _mm_load_ss(b + i)));
    return _mm_cvtss_f32(s);
}

// ---------------------------------------------------------------------------------------------------
// Magnitudes

const float Tiny = 1.17549435e-38f;  // 2^-126, the smallest normal float

// sqrt(x) from the reciprocal-square-root estimate and one Newton step: (t·(-0.5))·(r·t - 3), t = x·r.
inline __m128 EstimateSqrtCF32(__m128 x) {
    const __m128 r = _mm_rsqrt_ps(x);
    const __m128 t = _mm_mul_ps(x, r);
    return _mm_mul_ps(_mm_mul_ps(t, _mm_set1_ps(-0.5f)), _mm_sub_ps(_mm_mul_ps(r, t), _mm_set1_ps(3.0f)));
}
inline __m128 EstimateSqrtCF32Scalar(__m128 x) {
    const __m128 r = _mm_rsqrt_ss(x);
    const __m128 t = _mm_mul_ss(x, r);
    return _mm_mul_ss(_mm_mul_ss(t, _mm_set_ss(-0.5f)), _mm_sub_ss(_mm_mul_ss(r, t), _mm_set_ss(3.0f)));
}

// The same quantity as t·((3 - r·t)·half), with lanes of x = 0 kept away from the estimate by a
// replacement value, so that they give exactly 0.
inline __m128 EstimateSqrtGuarded(__m128 x, float replacement, __m128 half) {
    const __m128 zero = _mm_cmpeq_ps(x, _mm_setzero_ps());
    const __m128 r = _mm_rsqrt_ps(Select(zero, _mm_set1_ps(replacement), x));
    const __m128 t = _mm_mul_ps(x, r);
    return _mm_mul_ps(t, _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(r, t)), half));
}

// sqrt(re² + im²) with the parts widened to double and the result rounded to float: the magnitude of
// lanes whose float sum of squares overflowed, where the estimate would give NaN.
inline __m128 MagnitudeInDouble(__m128 re, __m128 im) {
    const __m128d rl = _mm_cvtps_pd(re), rh = _mm_cvtps_pd(_mm_movehl_ps(re, re));
    const __m128d il = _mm_cvtps_pd(im), ih = _mm_cvtps_pd(_mm_movehl_ps(im, im));
    const __m128d ml = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(rl, rl), _mm_mul_pd(il, il)));
    const __m128d mh = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(rh, rh), _mm_mul_pd(ih, ih)));
    return _mm_movelh_ps(_mm_cvtpd_ps(ml), _mm_cvtpd_ps(mh));
}

inline __m128 IsInfinite(__m128 x) { return _mm_cmpeq_ps(_mm_and_ps(x, Bits(0x7FFFFFFFu)), Bits(0x7F800000u)); }

// The kinds of load a loop variant uses: 16-byte aligned, two 8-byte moves (an address on an 8-byte
// boundary), or unaligned.
enum MoveKind { Aligned16, Aligned8, Unaligned };
inline MoveKind KindOf(const void* p) {
    return (Addr(p) & 15) == 0 ? Aligned16 : (Addr(p) & 7) == 0 ? Aligned8 : Unaligned;
}

template <int Kind>
inline __m128i LoadI(const void* p) {
    if (Kind == Aligned16) return _mm_load_si128(static_cast<const __m128i*>(p));
    if (Kind == Aligned8) return _mm_unpacklo_epi64(Load8(p), Load8(static_cast<const uint8_t*>(p) + 8));
    return LoadU(p);
}
// Stores are aligned or unaligned only.
template <int Kind>
inline void StoreI(void* p, __m128i v) {
    if (Kind == Aligned16) {
        StoreA(p, v);
    } else {
        StoreU(p, v);
    }
}
template <int Kind>
inline __m128 LoadPs(const void* p) {
    return _mm_castsi128_ps(LoadI<Kind>(p));
}
template <int Kind>
inline void StorePs(void* p, __m128 v) {
    StoreI<Kind>(p, _mm_castps_si128(v));
}
template <int Kind>
inline __m128d LoadPd(const void* p) {
    return _mm_castsi128_pd(LoadI<Kind>(p));
}
template <int Kind>
inline void StorePd(void* p, __m128d v) {
    StoreI<Kind>(p, _mm_castpd_si128(v));
}

// Runs f.template operator()<A, B, ...>() with run-time flags as template arguments: the loop
// variants are chosen once, outside the loop.
template <bool... Chosen, class F>
inline void WithFlags(F&& f) {
    f.template operator()<Chosen...>();
}
template <bool... Chosen, class F, class... Rest>
inline void WithFlags(F&& f, bool flag, Rest... rest) {
    if (flag) {
        WithFlags<Chosen..., true>(f, rest...);
    } else {
        WithFlags<Chosen..., false>(f, rest...);
    }
}

template <class T>
inline void Exchange(T& a, T& b) {
    const T t = a;
    a = b;
    b = t;
}

inline __m128 BroadcastPs(__m128 v) { return _mm_shuffle_ps(v, v, 0); }
// The element pairs 0, 1, 0, 1 of a register whose low 8 bytes hold two elements.
inline __m128 RepeatPairPs(__m128 v) { return _mm_movelh_ps(v, v); }
inline __m128i RepeatPair(__m128i v) { return _mm_unpacklo_epi64(v, v); }
// One 4-byte unit at any address, in lane 0, or in every lane.
inline __m128i Load4(const void* p) {
    int32_t w;
    std::memcpy(&w, p, 4);
    return _mm_cvtsi32_si128(w);
}
inline __m128i Broadcast4(const void* p) { return _mm_shuffle_epi32(Load4(p), 0); }

// Eight elements of VecMagnitudeCF32: all exact square roots when any squared magnitude is at most
// 2^-126 or NaN, else all estimates; lanes whose squared magnitude overflowed take the double route.
template <int SrcKind, int DstKind>
inline void MagnitudeBlock8(const float* src, float* out) {
    const __m128 v0 = LoadPs<SrcKind>(src), v1 = LoadPs<SrcKind>(src + 4), v2 = LoadPs<SrcKind>(src + 8),
                 v3 = LoadPs<SrcKind>(src + 12);
    const __m128 re0 = _mm_shuffle_ps(v0, v1, 0x88), im0 = _mm_shuffle_ps(v0, v1, 0xDD);
    const __m128 re1 = _mm_shuffle_ps(v2, v3, 0x88), im1 = _mm_shuffle_ps(v2, v3, 0xDD);
    const __m128 x0 = _mm_add_ps(_mm_mul_ps(re0, re0), _mm_mul_ps(im0, im0));
    const __m128 x1 = _mm_add_ps(_mm_mul_ps(re1, re1), _mm_mul_ps(im1, im1));
    const __m128 tiny = _mm_set1_ps(Tiny);
    const __m128 fine = _mm_and_ps(_mm_cmpgt_ps(x0, tiny), _mm_cmpgt_ps(x1, tiny));
    __m128 m0, m1;
    if (_mm_movemask_ps(fine) == 0xF) {
        m0 = EstimateSqrtCF32(x0);
        m1 = EstimateSqrtCF32(x1);
    } else {
        m0 = _mm_sqrt_ps(x0);
        m1 = _mm_sqrt_ps(x1);
    }
    const __m128 inf0 = IsInfinite(x0), inf1 = IsInfinite(x1);
    if (Any(_mm_or_ps(inf0, inf1))) {
        m0 = Select(inf0, MagnitudeInDouble(re0, im0), m0);
        m1 = Select(inf1, MagnitudeInDouble(re1, im1), m1);
    }
    StorePs<DstKind>(out, m0);
    StorePs<DstKind>(out + 4, m1);
}

template <int SrcKind, int DstKind>
void MagnitudeBlocksCF32(const float* src, float* dst, int64_t blocks) {
    for (; blocks > 0; --blocks, src += 16, dst += 8) MagnitudeBlock8<SrcKind, DstKind>(src, dst);
}

void MagnitudeCF32(const float* src, float* dst, int32_t len) {
    // Head: single elements until the destination is 16-byte aligned (judged by address bits 2 and 3).
    while (len > 0 && (Addr(dst) & 0xC) != 0) {
        const __m128 re = LoadF32(src), im = LoadF32(src + 1);
        const __m128 x = _mm_add_ss(_mm_mul_ss(re, re), _mm_mul_ss(im, im));
        const float xs = _mm_cvtss_f32(x);
        __m128 m;
        if (!(xs >= Tiny)) {
            m = _mm_sqrt_ss(x);  // below 2^-126 or NaN
        } else if (_mm_movemask_ps(IsInfinite(x)) & 1) {
            m = MagnitudeInDouble(re, im);
        } else {
            m = EstimateSqrtCF32Scalar(x);
        }
        StoreF32(dst, m);
        src += 2;
        dst += 1;
        len -= 1;
    }
    // Three loop variants: both aligned; the destination aligned and the source not; the destination
    // still unaligned, which happens only when it is not on a 4-byte boundary.
    const int64_t blocks = len / 8;
    if ((Addr(dst) & 15) != 0) {
        MagnitudeBlocksCF32<Unaligned, Unaligned>(src, dst, blocks);
    } else if ((Addr(src) & 15) == 0) {
        MagnitudeBlocksCF32<Aligned16, Aligned16>(src, dst, blocks);
    } else {
        MagnitudeBlocksCF32<Unaligned, Aligned16>(src, dst, blocks);
    }
    src += 16 * blocks;
    dst += 8 * blocks;
    len -= static_cast<int32_t>(8 * blocks);
    if (len > 0) {
        // Tail as one more block: lanes past the end repeat the remaining elements, so they cannot change
        // the exact-or-estimate decision; nothing is read or written past the ends.
        float in[16], out[8];
        for (int32_t k = 0; k < 8; ++k) std::memcpy(in + 2 * k, src + 2 * (k % len), 8);
        MagnitudeBlock8<Unaligned, Unaligned>(in, out);
        // The results go out in moves of fixed size: a copy of len floats would call out of the kernel.
        const float* o = out;
        if (len >= 4) {
            _mm_storeu_ps(dst, _mm_loadu_ps(o));
            o += 4, dst += 4, len -= 4;
        }
        if (len >= 2) {
            Store8(dst, Load8(o));
            o += 2, dst += 2, len -= 2;
        }
        if (len == 1) StoreF32(dst, _mm_load_ss(o));
    }
}

// Four elements of VecMagnitudeSplitF32: estimates with the zero guard; lanes whose squared magnitude
// is subnormal take the exact square root and lanes that overflowed the double route, where the
// estimate would not be finite.
inline __m128 MagnitudeSplit4(__m128 re, __m128 im) {
    const __m128 x = _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
    __m128 m = EstimateSqrtGuarded(x, 3.0f, _mm_set1_ps(0.5f));
    const __m128 subnormal = _mm_and_ps(_mm_cmplt_ps(x, _mm_set1_ps(Tiny)), _mm_cmpneq_ps(x, _mm_setzero_ps()));
    const __m128 inf = IsInfinite(x);
    if (Any(_mm_or_ps(subnormal, inf))) {
        m = Select(subnormal, _mm_sqrt_ps(x), m);
        m = Select(inf, MagnitudeInDouble(re, im), m);
    }
    return m;
}

// The array read first (a) holds the real parts, or with Exchanged the imaginary ones; the sum is
// formed as re² + im² either way (see MagnitudeSplitF32).
template <int FirstKind, int SecondKind, int DstKind, bool Exchanged>
void MagnitudeSplitBlocksF32(const float* a, const float* b, float* dst, int64_t blocks) {
    for (; blocks > 0; --blocks, a += 8, b += 8, dst += 8) {
        const __m128 a0 = LoadPs<FirstKind>(a), a1 = LoadPs<FirstKind>(a + 4);
        const __m128 b0 = LoadPs<SecondKind>(b), b1 = LoadPs<SecondKind>(b + 4);
        StorePs<DstKind>(dst, Exchanged ? MagnitudeSplit4(b0, a0) : MagnitudeSplit4(a0, b0));
        StorePs<DstKind>(dst + 4, Exchanged ? MagnitudeSplit4(b1, a1) : MagnitudeSplit4(a1, b1));
    }
}

// The loop variant for the kinds of the two arrays, the destination's alignment and the order of the
// arrays. Plain calls rather than a closure: the Avx path's copy then holds no 32-byte values.
template <int FirstKind, int SecondKind>
void MagnitudeSplitVariantF32(const float* a, const float* b, float* dst, int64_t blocks, bool dstAligned,
                              bool exchanged) {
    if (dstAligned) {
        if (exchanged) {
            MagnitudeSplitBlocksF32<FirstKind, SecondKind, Aligned16, true>(a, b, dst, blocks);
        } else {
            MagnitudeSplitBlocksF32<FirstKind, SecondKind, Aligned16, false>(a, b, dst, blocks);
        }
    } else if (exchanged) {
        MagnitudeSplitBlocksF32<FirstKind, SecondKind, Unaligned, true>(a, b, dst, blocks);
    } else {
        MagnitudeSplitBlocksF32<FirstKind, SecondKind, Unaligned, false>(a, b, dst, blocks);
    }
}

void MagnitudeSplitF32(const float* re, const float* im, float* dst, int32_t len) {
    // Head: single elements, repeated in every lane, until the destination is 16-byte aligned.
    while (len > 0 && (Addr(dst) & 0xC) != 0) {
        StoreF32(dst, MagnitudeSplit4(BroadcastPs(LoadF32(re)), BroadcastPs(LoadF32(im))));
        ++re, ++im, ++dst, --len;
    }
    // re² + im² is symmetric: the better-aligned array is read first, and the variant follows the
    // alignment of each array. The sum is still written re² + im², as in the head and the tail; with two
    // NaN parts which payload comes out stays the compiler's choice, which may commute the addition.
    const bool exchanged = KindOf(im) < KindOf(re);
    const float* a = exchanged ? im : re;
    const float* b = exchanged ? re : im;
    const int64_t blocks = len / 8;
    const bool dstAligned = (Addr(dst) & 15) == 0;
    switch (3 * KindOf(a) + KindOf(b)) {
    case 3 * Aligned16 + Aligned16:
        MagnitudeSplitVariantF32<Aligned16, Aligned16>(a, b, dst, blocks, dstAligned, exchanged);
        break;
    case 3 * Aligned16 + Aligned8:
        MagnitudeSplitVariantF32<Aligned16, Aligned8>(a, b, dst, blocks, dstAligned, exchanged);
        break;
    case 3 * Aligned16 + Unaligned:
        MagnitudeSplitVariantF32<Aligned16, Unaligned>(a, b, dst, blocks, dstAligned, exchanged);
        break;
    case 3 * Aligned8 + Aligned8:
        MagnitudeSplitVariantF32<Aligned8, Aligned8>(a, b, dst, blocks, dstAligned, exchanged);
        break;
    case 3 * Aligned8 + Unaligned:
        MagnitudeSplitVariantF32<Aligned8, Unaligned>(a, b, dst, blocks, dstAligned, exchanged);
        break;
    default: MagnitudeSplitVariantF32<Unaligned, Unaligned>(a, b, dst, blocks, dstAligned, exchanged); break;
    }
    re += 8 * blocks, im += 8 * blocks, dst += 8 * blocks;
    int32_t rest = len - static_cast<int32_t>(8 * blocks);
    // Tail in groups of four, two and one; the smaller groups repeat their elements in every lane.
    if (rest >= 4) {
        _mm_storeu_ps(dst, MagnitudeSplit4(_mm_loadu_ps(re), _mm_loadu_ps(im)));
        re += 4, im += 4, dst += 4, rest -= 4;
    }
    if (rest >= 2) {
        const __m128 m =
            MagnitudeSplit4(RepeatPairPs(_mm_castsi128_ps(Load8(re))), RepeatPairPs(_mm_castsi128_ps(Load8(im))));
        Store8(dst, _mm_castps_si128(m));
        re += 2, im += 2, dst += 2, rest -= 2;
    }
    if (rest == 1) StoreF32(dst, MagnitudeSplit4(BroadcastPs(LoadF32(re)), BroadcastPs(LoadF32(im))));
}

inline __m128d MagnitudeF64(__m128d re, __m128d im) {
    return _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im)));
}
// One complex double at any address, in lane 0.
inline __m128d MagnitudeOneCF64(const double* src) {
    const __m128d a = _mm_loadu_pd(src);
    return MagnitudeF64(a, _mm_unpackhi_pd(a, a));
}

void MagnitudeCF64(const double* src, double* dst, int32_t len) {
    // One head element when the destination is 8 bytes past a 16-byte boundary.
    if ((Addr(dst) & 15) == 8) {
        StoreF64(dst, MagnitudeOneCF64(src));
        src += 2, dst += 1, len -= 1;
    }
    const int64_t blocks = len / 2;
    WithFlags(
        [&]<bool SrcAligned, bool DstAligned>() {
            constexpr int S = SrcAligned ? Aligned16 : Unaligned, D = DstAligned ? Aligned16 : Unaligned;
            const double* s = src;
            double* d = dst;
            for (int64_t k = 0; k < blocks; ++k, s += 4, d += 2) {
                const __m128d a = LoadPd<S>(s), b = LoadPd<S>(s + 2);
                StorePd<D>(d, MagnitudeF64(_mm_unpacklo_pd(a, b), _mm_unpackhi_pd(a, b)));
            }
        },
        (Addr(src) & 15) == 0, (Addr(dst) & 15) == 0);
    if (len & 1) StoreF64(dst + 2 * blocks, MagnitudeOneCF64(src + 4 * blocks));
}

void MagnitudeSplitF64(const double* re, const double* im, double* dst, int32_t len) {
    // re² + im² is symmetric: the first array, whose alignment decides the head, is an 8-byte-aligned
    // one whenever one is. The sum is still written re² + im² (see MagnitudeSplitF32).
    const double* first = (Addr(re) & 7) != 0 ? im : re;
    // One head element when the first array is 8 bytes past a 16-byte boundary.
    if ((Addr(first) & 15) == 8) {
        StoreF64(dst, MagnitudeF64(LoadF64(re), LoadF64(im)));
        ++re, ++im, ++dst, --len;
    }
    const int64_t blocks = len / 2;
    WithFlags(
        [&]<bool ReAligned, bool ImAligned, bool DstAligned>() {
            constexpr int A = ReAligned ? Aligned16 : Unaligned, B = ImAligned ? Aligned16 : Unaligned,
                          D = DstAligned ? Aligned16 : Unaligned;
            for (int64_t k = 0; k < 2 * blocks; k += 2)
                StorePd<D>(dst + k, MagnitudeF64(LoadPd<A>(re + k), LoadPd<B>(im + k)));
        },
        (Addr(re) & 15) == 0, (Addr(im) & 15) == 0, (Addr(dst) & 15) == 0);
    if (len & 1) StoreF64(dst + 2 * blocks, MagnitudeF64(LoadF64(re + 2 * blocks), LoadF64(im + 2 * blocks)));
}

// re² + im² of four interleaved 16-bit pairs as exact 32-bit integers; (-32768, -32768) wraps to the
// most negative integer, which the float conversion's absolute value turns back into 2^31.
inline __m128i SquaredMagnitudeS16(__m128i pairs) { return _mm_madd_epi16(pairs, pairs); }
inline __m128 AbsFloat(__m128i x) { return _mm_and_ps(_mm_cvtepi32_ps(x), Bits(0x7FFFFFFFu)); }

inline __m128 MagnitudeCS16Group(__m128i pairs) {
    return EstimateSqrtGuarded(AbsFloat(SquaredMagnitudeS16(pairs)), 0.5f, _mm_set1_ps(0.5f));
}

template <int DstKind>
void MagnitudeBlocksCS16ToF32(const int16_t* src, float* dst, int64_t blocks) {
    for (; blocks > 0; --blocks, src += 16, dst += 8) {
        const __m128i p0 = LoadU(src), p1 = LoadU(src + 8);
        StorePs<DstKind>(dst, MagnitudeCS16Group(p0));
        StorePs<DstKind>(dst + 4, MagnitudeCS16Group(p1));
    }
}

void MagnitudeCS16ToF32(const int16_t* src, float* dst, int32_t len) {
    // Head: single elements, repeated in every lane, until the destination is 16-byte aligned.
    while (len > 0 && (Addr(dst) & 0xC) != 0) {
        StoreF32(dst, MagnitudeCS16Group(Broadcast4(src)));
        src += 2, ++dst, --len;
    }
    const int64_t blocks = len / 8;
    if ((Addr(dst) & 15) == 0) {
        MagnitudeBlocksCS16ToF32<Aligned16>(src, dst, blocks);
    } else {
        MagnitudeBlocksCS16ToF32<Unaligned>(src, dst, blocks);
    }
    src += 16 * blocks, dst += 8 * blocks;
    int32_t rest = len - static_cast<int32_t>(8 * blocks);
    // Tail in groups of four, two and one; the smaller groups repeat their elements in every lane.
    if (rest >= 4) {
        _mm_storeu_ps(dst, MagnitudeCS16Group(LoadU(src)));
        src += 8, dst += 4, rest -= 4;
    }
    if (rest >= 2) {
        Store8(dst, _mm_castps_si128(MagnitudeCS16Group(RepeatPair(Load8(src)))));
        src += 4, dst += 2, rest -= 2;
    }
    if (rest == 1) StoreF32(dst, MagnitudeCS16Group(Broadcast4(src)));
}
// The nearest integer to sqrt(x)·2^-s, s in -15..15, for four lanes of x = re² + im² (32-bit, the one
// overflow wrapped): a float estimate truncated to m, then an exact integer test whether the true
// value lies above m + 1/2.
struct ScaledS16Method {
    int32_t s;
    __m128 half;  // 0.5·2^-s
    __m128i shift2s, shift2k, quarter;

    explicit ScaledS16Method(int32_t scale) : s(scale) {
        float h = 0.5f;
        for (int32_t k = 0; k < s; ++k) h *= 0.5f;
        for (int32_t k = 0; k > s; --k) h *= 2.0f;
        half = _mm_set1_ps(h);
        shift2s = _mm_cvtsi32_si128(s > 0 ? 2 * s : 0);
        shift2k = _mm_cvtsi32_si128(s < 0 ? -2 * s : 0);
        quarter = _mm_set1_epi32(s > 0 ? (1 << (2 * s - 2)) : 0);  // 4^s / 4
    }

    __m128i Apply(__m128i x) const {
        const __m128 e = EstimateSqrtGuarded(AbsFloat(x), 3.0f, half);
        __m128i m = _mm_cvttps_epi32(e);
        const __m128i limit = _mm_set1_epi32(32767);
        if (s <= 0) m = SelectI(_mm_cmpgt_epi32(m, limit), limit, m);
        const __m128i mm = _mm_madd_epi16(m, m);  // m², m is below 2^15
        __m128i up;
        if (s == 0) {
            up = _mm_cmpgt_epi32(_mm_sub_epi32(x, m), mm);
        } else if (s < 0) {
            // x·4^k - m² is small whenever m is not saturated; it is formed modulo 2^32 and saturated to
            // 16 bits, which changes no decision that matters.
            const __m128i diff = _mm_sub_epi32(_mm_sll_epi32(x, shift2k), mm);
            const __m128i d16 = _mm_packs_epi32(diff, diff), m16 = _mm_packs_epi32(m, m);
            const __m128i up16 = _mm_cmpgt_epi16(d16, m16);
            up = _mm_unpacklo_epi16(up16, up16);
        } else {
            // x - 4^s/4 - m·4^s + (m and 1) > m²·4^s; the odd-m term sends exact ties to the even integer.
            const __m128i lhs = _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(x, quarter), _mm_sll_epi32(m, shift2s)),
                                              _mm_and_si128(m, _mm_set1_epi32(1)));
            up = _mm_cmpgt_epi32(lhs, _mm_sll_epi32(mm, shift2s));
        }
        return _mm_sub_epi32(m, up);
    }
};

// Scale factors outside -15..15, where the method's shifts leave 32 bits: the results are then known
// without it. Below -15 every non-zero magnitude saturates; above 15 only 2^-16 can round up to 1.
inline int16_t ScaledS16Outside(int32_t x, int32_t s) {
    const uint32_t ux = static_cast<uint32_t>(x);  // the wrapped 2^31 counts as itself
    if (s < 0) return ux == 0 ? 0 : 32767;
    return (s == 16 && ux > (1u << 30)) ? 1 : 0;
}

inline int16_t Load2(const int16_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void StoreS16(int16_t* p, int16_t v) { std::memcpy(p, &v, 2); }
inline int16_t ScaledS16Outside(int16_t re, int16_t im, int32_t s) {
    const int32_t r = re, i = im;
    return ScaledS16Outside(static_cast<int32_t>(static_cast<uint32_t>(r * r) + static_cast<uint32_t>(i * i)), s);
}

// Eight pairs (two registers of four) to eight saturated 16-bit results.
inline __m128i ScaledS16Block(const ScaledS16Method& method, __m128i pairs0, __m128i pairs1) {
    return _mm_packs_epi32(method.Apply(SquaredMagnitudeS16(pairs0)), method.Apply(SquaredMagnitudeS16(pairs1)));
}
// The four-lane group step: four pairs to four results, in the low 8 bytes.
inline __m128i ScaledS16Group(const ScaledS16Method& method, __m128i pairs) {
    const __m128i r = method.Apply(SquaredMagnitudeS16(pairs));
    return _mm_packs_epi32(r, r);
}

template <int SrcKind>
void ScaledS16PairBlocks(const ScaledS16Method& method, const int16_t* pairs, int16_t* dst, int64_t blocks) {
    for (; blocks > 0; --blocks, pairs += 16, dst += 8)
        StoreU(dst, ScaledS16Block(method, LoadI<SrcKind>(pairs), LoadI<SrcKind>(pairs + 8)));
}

void MagnitudeScaledCS16(const int16_t* src, int16_t* dst, int32_t len, int32_t s) {
    if (s < -15 || s > 15) {
        for (int64_t i = 0; i < len; ++i)
            StoreS16(dst + i, ScaledS16Outside(Load2(src + 2 * i), Load2(src + 2 * i + 1), s));
        return;
    }
    const ScaledS16Method method(s);
    // Head: single elements through the group step, repeated in every lane, until the source is
    // 16-byte aligned (judged by address bits 2 and 3).
    while (len > 0 && (Addr(src) & 0xC) != 0) {
        Store2(dst, ScaledS16Group(method, Broadcast4(src)));
        src += 2, ++dst, --len;
    }
    const int64_t blocks = len / 8;
    if ((Addr(src) & 15) == 0) {
        ScaledS16PairBlocks<Aligned16>(method, src, dst, blocks);
    } else {
        ScaledS16PairBlocks<Unaligned>(method, src, dst, blocks);
    }
    src += 16 * blocks, dst += 8 * blocks;
    int32_t rest = len - static_cast<int32_t>(8 * blocks);
    // Tail in groups of four, two and one; the smaller groups repeat their elements in every lane.
    if (rest >= 4) {
        Store8(dst, ScaledS16Group(method, LoadU(src)));
        src += 8, dst += 4, rest -= 4;
    }
    if (rest >= 2) {
        Store4(dst, ScaledS16Group(method, RepeatPair(Load8(src))));
        src += 4, dst += 2, rest -= 2;
    }
    if (rest == 1) Store2(dst, ScaledS16Group(method, Broadcast4(src)));
}

void MagnitudeSplitScaledS16(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len, int32_t s) {
    if (s < -15 || s > 15) {
        for (int64_t i = 0; i < len; ++i) StoreS16(dst + i, ScaledS16Outside(Load2(re + i), Load2(im + i), s));
        return;
    }
    // re² + im² is symmetric: the first array read is a 4-byte-aligned one whenever one is.
    if ((Addr(re) & 3) != 0) Exchange(re, im);
    const ScaledS16Method method(s);
    // Head: single elements, interleaved into a pair and repeated in every lane, until the first array
    // is 16-byte aligned (judged by address bits 1 to 3).
    while (len > 0 && (Addr(re) & 0xE) != 0) {
        const __m128i pair = _mm_unpacklo_epi16(_mm_cvtsi32_si128(Load2(re)), _mm_cvtsi32_si128(Load2(im)));
        Store2(dst, ScaledS16Group(method, _mm_shuffle_epi32(pair, 0)));
        ++re, ++im, ++dst, --len;
    }
    const int64_t blocks = len / 8;
    WithFlags(
        [&]<bool FirstAligned, bool SecondAligned, bool DstAligned>() {
            constexpr int A = FirstAligned ? Aligned16 : Unaligned, B = SecondAligned ? Aligned16 : Unaligned,
                          D = DstAligned ? Aligned16 : Unaligned;
            for (int64_t k = 0; k < 8 * blocks; k += 8) {
                const __m128i r = LoadI<A>(re + k), m = LoadI<B>(im + k);
                StoreI<D>(dst + k, ScaledS16Block(method, _mm_unpacklo_epi16(r, m), _mm_unpackhi_epi16(r, m)));
            }
        },
        (Addr(re) & 15) == 0, (Addr(im) & 15) == 0, (Addr(dst) & 15) == 0);
    re += 8 * blocks, im += 8 * blocks, dst += 8 * blocks;
    int32_t rest = len - static_cast<int32_t>(8 * blocks);
    // Tail in groups of four, two and one; the smaller groups repeat their elements in every lane.
    if (rest >= 4) {
        Store8(dst, ScaledS16Group(method, _mm_unpacklo_epi16(Load8(re), Load8(im))));
        re += 4, im += 4, dst += 4, rest -= 4;
    }
    if (rest >= 2) {
        Store4(dst, ScaledS16Group(method, RepeatPair(_mm_unpacklo_epi16(Load4(re), Load4(im)))));
        re += 2, im += 2, dst += 2, rest -= 2;
    }
    if (rest == 1) {
        const __m128i pair = _mm_unpacklo_epi16(_mm_cvtsi32_si128(Load2(re)), _mm_cvtsi32_si128(Load2(im)));
        Store2(dst, ScaledS16Group(method, _mm_shuffle_epi32(pair, 0)));
    }
}

void MagnitudeScaledCS32(const int32_t* src, int32_t* dst, int32_t len, int32_t s) {
    // 2^-s, exact; beyond the double range the scale is clamped where the results no longer change.
    const int32_t sc = s < -64 ? -64 : (s > 1100 ? 1100 : s);
    double p = 1.0;
    for (int32_t k = 0; k < sc; ++k) p *= 0.5;
    for (int32_t k = 0; k > sc; --k) p *= 2.0;
    const __m128d scale = _mm_set1_pd(p), limit = _mm_set1_pd(2147483647.0);
    // Round to nearest for the conversion; the caller's rounding field comes back afterwards.
    const unsigned int csr = _mm_getcsr();
    if ((csr & 0x6000u) != 0) _mm_setcsr(csr & ~0x6000u);
    int64_t i = 0;
    for (; i + 2 <= len; i += 2) {
        const __m128i v = LoadU(src + 2 * i);  // re0 im0 re1 im1
        const __m128d a = _mm_cvtepi32_pd(v), b = _mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v));
        const __m128d m = _mm_mul_pd(MagnitudeF64(_mm_unpacklo_pd(a, b), _mm_unpackhi_pd(a, b)), scale);
        Store8(dst + i, _mm_cvtpd_epi32(_mm_min_pd(m, limit)));
    }
    if (i < len) {
        const __m128d a = _mm_cvtepi32_pd(Load8(src + 2 * i));
        const __m128d m = _mm_mul_pd(MagnitudeF64(a, _mm_unpackhi_pd(a, a)), scale);
        Store4(dst + i, _mm_cvtpd_epi32(_mm_min_pd(m, limit)));
    }
    if ((csr & 0x6000u) != 0) _mm_setcsr((_mm_getcsr() & ~0x6000u) | (csr & 0x6000u));
}

// ---------------------------------------------------------------------------------------------------
// Phases

const float Pi = 3.14159274f, HalfPi = 1.57079637f, QuarterPi = 0.785398185f, ThreeQuarterPi = 2.3561945f;

// (2 - v·r)·r from the reciprocal estimate r of v.
inline __m128 Reciprocal(__m128 v) {
    const __m128 r = _mm_rcp_ps(v);
    return _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(v, r)), r);
}

// The phase of an element with a zero, infinite or NaN part, from the bit patterns alone. A NaN
// result is the named input with its sign cleared; ± takes the sign of y.
inline uint32_t SpecialPhase(uint32_t x, uint32_t y) {
    const uint32_t ax = x & 0x7FFFFFFFu, ay = y & 0x7FFFFFFFu, ys = y & 0x80000000u;
    const uint32_t inf = 0x7F800000u;
    if (ax == 0) {
        if (ay == 0) return 0;
        if (ay > inf) return ay;
        return ys | FloatBits(HalfPi);
    }
    if (ax > inf) return ax;
    if (ax == inf) {
        if (ay > inf) return ay;
        const bool negative = (x & 0x80000000u) != 0;
        if (ay == inf) return ys | FloatBits(negative ? ThreeQuarterPi : QuarterPi);
        return negative ? (ys | FloatBits(Pi)) : 0;
    }
    if (ay > inf) return ay;
    return ys | FloatBits(HalfPi);  // y infinite
}

// Four phases from four real and four imaginary parts.
inline __m128 PhaseGroup(__m128 x, __m128 y) {
    const __m128 absMask = Bits(0x7FFFFFFFu), one = _mm_set1_ps(1.0f), inf = Bits(0x7F800000u);
    // 1. Classify.
    const __m128 xNegative = _mm_cmplt_ps(x, _mm_setzero_ps());
    const __m128 ax = _mm_and_ps(x, absMask), ay = _mm_and_ps(y, absMask);
    const __m128 ySign = _mm_andnot_ps(absMask, y);
    const __m128 xZero = _mm_cmpeq_ps(ax, _mm_setzero_ps());
    const __m128 axq = Select(xZero, one, ax);
    const bool divide = Any(_mm_cmpnlt_ps(ax, _mm_set1_ps(1.0e36f)));
    const __m128 special = _mm_or_ps(_mm_or_ps(xZero, _mm_cmpnlt_ps(ax, inf)), _mm_cmpnlt_ps(ay, inf));

    // 2. Quotient t = |y| / |x|.
    __m128 t = divide ? _mm_div_ps(ay, axq) : _mm_mul_ps(Reciprocal(axq), ay);
    // The reciprocal estimate of a subnormal |x| is infinite, and that of an infinite quotient is
    // zero: those lanes alone divide, and reduce by the inverse division. Their neighbours keep the
    // estimate, so an element's phase does not depend on what shares its group.
    const __m128 subnormal = _mm_andnot_ps(xZero, _mm_cmplt_ps(ax, _mm_set1_ps(Tiny)));
    const __m128 hard = _mm_andnot_ps(special, _mm_or_ps(subnormal, _mm_cmpeq_ps(t, inf)));
    const bool exact = Any(hard);
    if (exact) t = Select(hard, _mm_div_ps(ay, axq), t);

    // 3. Reduction to [0, 1].
    const __m128 above = _mm_cmpgt_ps(t, one);
    __m128 u = t;
    if (Any(above)) {
        __m128 inverse = Reciprocal(t);
        if (exact) inverse = Select(hard, _mm_div_ps(axq, Select(above, ay, one)), inverse);
        u = Select(above, inverse, t);
    }

    // 4. Rational arc tangent on [0, 1].
    const __m128 z = _mm_mul_ps(u, u);
    __m128 num = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.00856118929f), z), _mm_set1_ps(0.280504555f));
    num = _mm_add_ps(_mm_mul_ps(num, z), _mm_set1_ps(1.12023401f));
    num = _mm_mul_ps(u, _mm_add_ps(_mm_mul_ps(num, z), one));
    __m128 den = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.0490175895f), z), _mm_set1_ps(0.565030992f));
    den = _mm_add_ps(_mm_mul_ps(den, z), _mm_set1_ps(1.45356715f));
    den = _mm_add_ps(_mm_mul_ps(den, z), one);
    __m128 a = _mm_mul_ps(Reciprocal(den), num);

    // 5. Unfold the quadrant.
    a = Select(above, _mm_sub_ps(_mm_set1_ps(HalfPi), a), a);
    a = Select(xNegative, _mm_sub_ps(_mm_set1_ps(Pi), a), a);
    a = _mm_or_ps(a, ySign);

    // 6. Special elements from the table.
    if (Any(special)) {
        float xs[4], ys[4], as[4];
        _mm_storeu_ps(xs, x);
        _mm_storeu_ps(ys, y);
        _mm_storeu_ps(as, a);
        const int mask = _mm_movemask_ps(special);
        for (int k = 0; k < 4; ++k) {
            if (mask & (1 << k)) as[k] = BitsFloat(SpecialPhase(FloatBits(xs[k]), FloatBits(ys[k])));
        }
        a = _mm_loadu_ps(as);
    }
    return a;
}

// The invalid-operation and underflow flags that special and tiny elements raise are cleared.
inline void ClearPhaseFlags() {
    const unsigned int csr = _mm_getcsr();
    if (csr & 0x11u) _mm_setcsr(csr & ~0x11u);
}

// Sixteen bytes read, and four results written, in pieces of 8 bytes: no alignment is needed.
inline __m128 LoadIn8s(const float* p) { return LoadPs<Aligned8>(p); }
inline void StoreIn8s(float* p, __m128 v) {
    Store8(p, _mm_castps_si128(v));
    Store8(p + 2, _mm_castps_si128(_mm_movehl_ps(v, v)));
}

void PhaseCF32(const float* src, float* dst, int32_t len) {
    int64_t i = 0;
    for (; i + 4 <= len; i += 4) {
        const __m128 v0 = LoadIn8s(src + 2 * i), v1 = LoadIn8s(src + 2 * i + 4);
        StoreIn8s(dst + i, PhaseGroup(_mm_shuffle_ps(v0, v1, 0x88), _mm_shuffle_ps(v0, v1, 0xDD)));
    }
    if (i < len) {
        // Tail: a local group filled up with 1 + 1i, which never divides and is never special.
        // Moves of fixed size: a copy of rest elements would call out of the kernel.
        float in[8] = {1, 1, 1, 1, 1, 1, 1, 1}, out[4];
        const int64_t rest = len - i, last = rest - 1;
        if (rest & 2) std::memcpy(in, src + 2 * i, 16);
        if (rest & 1) std::memcpy(in + 2 * last, src + 2 * (i + last), 8);
        const __m128 v0 = _mm_loadu_ps(in), v1 = _mm_loadu_ps(in + 4);
        _mm_storeu_ps(out, PhaseGroup(_mm_shuffle_ps(v0, v1, 0x88), _mm_shuffle_ps(v0, v1, 0xDD)));
        if (rest & 2) std::memcpy(dst + i, out, 8);
        if (rest & 1) std::memcpy(dst + i + last, out + last, 4);
    }
    ClearPhaseFlags();
}

void PhaseSplitF32(const float* re, const float* im, float* dst, int64_t len) {
    int64_t i = 0;
    for (; i + 4 <= len; i += 4) StoreIn8s(dst + i, PhaseGroup(LoadIn8s(re + i), LoadIn8s(im + i)));
    if (i < len) {
        float r[4] = {1, 1, 1, 1}, m[4] = {1, 1, 1, 1}, out[4];
        const int64_t rest = len - i, last = rest - 1;
        if (rest & 2) {
            std::memcpy(r, re + i, 8);
            std::memcpy(m, im + i, 8);
        }
        if (rest & 1) {
            std::memcpy(r + last, re + i + last, 4);
            std::memcpy(m + last, im + i + last, 4);
        }
        _mm_storeu_ps(out, PhaseGroup(_mm_loadu_ps(r), _mm_loadu_ps(m)));
        if (rest & 2) std::memcpy(dst + i, out, 8);
        if (rest & 1) std::memcpy(dst + i + last, out + last, 4);
    }
    ClearPhaseFlags();
}

// ---------------------------------------------------------------------------------------------------
// Reversal. The copies read the source from its end backwards and write the destination from its start
// forwards; in place, elements are exchanged from both ends towards the middle. Every step reverses
// the elements it moves, across a 16-byte block, within an 8-byte block or by swapping the bytes of a
// 4-byte word, so each gives the bits of the plain loop; length and alignment choose only how many
// elements a step moves.

inline __m128i Reverse32(__m128i v) { return _mm_shuffle_epi32(v, 0x1B); }
inline __m128i Reverse16(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(Reverse32(v), 0xB1), 0xB1); }
inline __m128i Reverse8(__m128i v) {
    const __m128i w = Reverse16(v);
    return _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));
}
// Within the low 8 bytes: the two 4-byte elements exchanged, or the four 2-byte elements reversed.
inline __m128i Reverse32x2(__m128i v) { return _mm_shuffle_epi32(v, 0xE1); }
inline __m128i Reverse16x4(__m128i v) { return _mm_shufflelo_epi16(v, 0x1B); }

inline uint32_t LoadWord(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
inline void StoreWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }
inline uint32_t SwapBytes(uint32_t w) { return __builtin_bswap32(w); }

// One exchange of elements of T at a and b.
template <class T>
inline void ExchangeAt(uint8_t* a, uint8_t* b) {
    T x, y;
    std::memcpy(&x, a, sizeof(T));
    std::memcpy(&y, b, sizeof(T));
    std::memcpy(a, &y, sizeof(T));
    std::memcpy(b, &x, sizeof(T));
}

// The h exchanges left between lo and hi with plain moves of T: four per step, then two, then one.
template <class T>
void ExchangeElements(uint8_t* lo, uint8_t* hi, int64_t h) {
    constexpr int64_t E = sizeof(T);
    for (; h >= 4; h -= 4, lo += 4 * E, hi -= 4 * E) {
        for (int64_t k = 0; k < 4; ++k) ExchangeAt<T>(lo + k * E, hi - (k + 1) * E);
    }
    for (; h >= 2; h -= 2, lo += 2 * E, hi -= 2 * E) {
        ExchangeAt<T>(lo, hi - E);
        ExchangeAt<T>(lo + E, hi - 2 * E);
    }
    if (h == 1) ExchangeAt<T>(lo, hi - E);
}

// The 8-byte blocks at lo and hi - 8 exchanged, the two 4-byte elements of each reversed.
inline void ExchangeBlocks32x2(uint8_t* lo, uint8_t* hi) {
    const __m128i a = Load8(lo), b = Load8(hi - 8);
    Store8(lo, Reverse32x2(b));
    Store8(hi - 8, Reverse32x2(a));
}

void ReverseCopyF32(const float* src, float* dst, int32_t len) {
    const uint8_t* end = reinterpret_cast<const uint8_t*>(src) + 4 * int64_t{len};
    uint8_t* d = reinterpret_cast<uint8_t*>(dst);
    int64_t n = len;
    if (n >= 16 && (Addr(d) & 15) == 0) {
        // 16 elements a step as four 16-byte blocks, read aligned when the end of the source is.
        WithFlags(
            [&]<bool SrcAligned>() {
                constexpr int S = SrcAligned ? Aligned16 : Unaligned;
                for (; n >= 16; n -= 16, end -= 64, d += 64) {
                    const __m128i a = LoadI<S>(end - 16), b = LoadI<S>(end - 32), c = LoadI<S>(end - 48),
                                  e = LoadI<S>(end - 64);
                    StoreA(d, Reverse32(a));
                    StoreA(d + 16, Reverse32(b));
                    StoreA(d + 32, Reverse32(c));
                    StoreA(d + 48, Reverse32(e));
                }
            },
            (Addr(end) & 15) == 0);
    } else if ((Addr(d) & 7) == 4) {
        // One element first, so that the 8-byte moves go to 8-byte boundaries.
        std::memcpy(d, end - 4, 4);
        d += 4, end -= 4, --n;
    }
    // Eight elements a step as four 8-byte moves, then two as one, then the last one.
    for (; n >= 8; n -= 8, end -= 32, d += 32) {
        const __m128i a = Load8(end - 8), b = Load8(end - 16), c = Load8(end - 24), e = Load8(end - 32);
        Store8(d, Reverse32x2(a));
        Store8(d + 8, Reverse32x2(b));
        Store8(d + 16, Reverse32x2(c));
        Store8(d + 24, Reverse32x2(e));
    }
    for (; n >= 2; n -= 2, end -= 8, d += 8) Store8(d, Reverse32x2(Load8(end - 8)));
    if (n == 1) std::memcpy(d, end - 4, 4);
}

void ReverseInPlaceF32(float* v, int32_t len) {
    uint8_t* lo = reinterpret_cast<uint8_t*>(v);
    uint8_t* hi = lo + 4 * int64_t{len};
    int64_t h = len / 2;
    if ((len & 1) != 0 || (Addr(lo) & 3) != 0 || h < 8) {
        ExchangeElements<uint32_t>(lo, hi, h);
        return;
    }
    if ((16 - (Addr(lo) & 15)) % 16 == (Addr(hi) & 15)) {
        // Both ends reach 16-byte alignment together: peel a single exchange and an 8-byte one as
        // needed, then eight exchanges a step as two aligned 16-byte blocks from each end.
        if ((Addr(lo) & 7) == 4) {
            ExchangeAt<uint32_t>(lo, hi - 4);
            lo += 4, hi -= 4, --h;
        }
        if ((Addr(lo) & 15) == 8) {
            ExchangeBlocks32x2(lo, hi);
            lo += 8, hi -= 8, h -= 2;
        }
        for (; h >= 8; h -= 8, lo += 32, hi -= 32) {
            const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(lo)),
                          b = _mm_load_si128(reinterpret_cast<const __m128i*>(lo + 16)),
                          c = _mm_load_si128(reinterpret_cast<const __m128i*>(hi - 32)),
                          e = _mm_load_si128(reinterpret_cast<const __m128i*>(hi - 16));
            StoreA(lo, Reverse32(e));
            StoreA(lo + 16, Reverse32(c));
            StoreA(hi - 16, Reverse32(a));
            StoreA(hi - 32, Reverse32(b));
        }
    } else if ((Addr(lo) & 7) == 4) {
        // One exchange first, so that the 8-byte blocks lie on 8-byte boundaries.
        ExchangeAt<uint32_t>(lo, hi - 4);
        lo += 4, hi -= 4, --h;
    }
    // Four exchanges a step as two 8-byte blocks from each end, then two as one.
    for (; h >= 4; h -= 4, lo += 16, hi -= 16) {
        ExchangeBlocks32x2(lo, hi);
        ExchangeBlocks32x2(lo + 8, hi - 8);
    }
    for (; h >= 2; h -= 2, lo += 8, hi -= 8) ExchangeBlocks32x2(lo, hi);
    // A last exchange concerns the two middle elements, which are adjacent: one 8-byte block.
    if (h == 1) Store8(lo, Reverse32x2(Load8(lo)));
}

void ReverseCopyS16(const int16_t* src, int16_t* dst, int32_t len) {
    const uint8_t* end = reinterpret_cast<const uint8_t*>(src) + 2 * int64_t{len};
    uint8_t* d = reinterpret_cast<uint8_t*>(dst);
    int64_t n = len;
    if (n >= 136 && (Addr(d) & 15) == 0) {
        // 32 elements a step as four 16-byte blocks, read aligned when the end of the source is.
        WithFlags(
            [&]<bool SrcAligned>() {
                constexpr int S = SrcAligned ? Aligned16 : Unaligned;
                for (; n >= 32; n -= 32, end -= 64, d += 64) {
                    const __m128i a = LoadI<S>(end - 16), b = LoadI<S>(end - 32), c = LoadI<S>(end - 48),
                                  e = LoadI<S>(end - 64);
                    StoreA(d, Reverse16(a));
                    StoreA(d + 16, Reverse16(b));
                    StoreA(d + 32, Reverse16(c));
                    StoreA(d + 48, Reverse16(e));
                }
            },
            (Addr(end) & 15) == 0);
    }
    if (n >= 4) {
        if ((Addr(d) & 1) == 0 && (Addr(d) & 7) != 0) {
            // One reversed block of four at the destination, which then moves on only to its next
            // 8-byte boundary; the elements overlapped later are written again with the same values.
            Store8(d, Reverse16x4(Load8(end - 8)));
            const int64_t k = (8 - static_cast<int64_t>(Addr(d) & 7)) / 2;
            d += 2 * k, end -= 2 * k, n -= k;
        }
        for (; n >= 16; n -= 16, end -= 32, d += 32) {
            const __m128i a = Load8(end - 8), b = Load8(end - 16), c = Load8(end - 24), e = Load8(end - 32);
            Store8(d, Reverse16x4(a));
            Store8(d + 8, Reverse16x4(b));
            Store8(d + 16, Reverse16x4(c));
            Store8(d + 24, Reverse16x4(e));
        }
        for (; n >= 4; n -= 4, end -= 8, d += 8) Store8(d, Reverse16x4(Load8(end - 8)));
    }
    for (; n > 0; --n, end -= 2, d += 2) std::memcpy(d, end - 2, 2);
}

void ReverseInPlaceS16(int16_t* v, int32_t len) {
    uint8_t* lo = reinterpret_cast<uint8_t*>(v);
    uint8_t* hi = lo + 2 * int64_t{len};
    int64_t h = len / 2;
    if ((len & 1) == 0 && (Addr(lo) & 1) == 0 && h >= 16 && (8 - (Addr(lo) & 7)) % 8 == (Addr(hi) & 7)) {
        // Both ends reach 8-byte alignment together: single exchanges up to it, then eight a step as
        // two reversed 8-byte blocks from each end.
        for (; (Addr(lo) & 7) != 0; lo += 2, hi -= 2, --h) ExchangeAt<uint16_t>(lo, hi - 2);
        for (; h >= 8; h -= 8, lo += 16, hi -= 16) {
            const __m128i a = Load8(lo), b = Load8(lo + 8), c = Load8(hi - 16), e = Load8(hi - 8);
            Store8(lo, Reverse16x4(e));
            Store8(lo + 8, Reverse16x4(c));
            Store8(hi - 8, Reverse16x4(a));
            Store8(hi - 16, Reverse16x4(b));
        }
    }
    ExchangeElements<uint16_t>(lo, hi, h);
}

void ReverseCopyU8(const uint8_t* src, uint8_t* dst, int32_t len) {
    const uint8_t* end = src + len;
    uint8_t* d = dst;
    int64_t n = len;
    if (n >= 32 && (Addr(d) & 15) == 0 && (Addr(end) & 3) != 0) {
        // 32 bytes a step as two byte-reversed 16-byte blocks.
        for (; n >= 32; n -= 32, end -= 32, d += 32) {
            const __m128i a = LoadU(end - 16), b = LoadU(end - 32);
            StoreA(d, Reverse8(a));
            StoreA(d + 16, Reverse8(b));
        }
    }
    if (n >= 4) {
        if ((Addr(d) & 3) != 0) {
            // One byte-swapped word at the destination, which then moves on only to its next 4-byte
            // boundary; the bytes overlapped later are written again with the same values.
            StoreWord(d, SwapBytes(LoadWord(end - 4)));
            const int64_t k = 4 - static_cast<int64_t>(Addr(d) & 3);
            d += k, end -= k, n -= k;
        }
        for (; n >= 16; n -= 16, end -= 16, d += 16) {
            const uint32_t a = LoadWord(end - 4), b = LoadWord(end - 8), c = LoadWord(end - 12), e = LoadWord(end - 16);
            StoreWord(d, SwapBytes(a));
            StoreWord(d + 4, SwapBytes(b));
            StoreWord(d + 8, SwapBytes(c));
            StoreWord(d + 12, SwapBytes(e));
        }
        for (; n >= 8; n -= 8, end -= 8, d += 8) {
            const uint32_t a = LoadWord(end - 4), b = LoadWord(end - 8);
            StoreWord(d, SwapBytes(a));
            StoreWord(d + 4, SwapBytes(b));
        }
        if (n >= 4) {
            // 4 to 7 bytes: one word, or two of which the second ends at the last byte.
            const uint32_t a = LoadWord(end - 4), b = LoadWord(end - n);
            StoreWord(d, SwapBytes(a));
            if (n > 4) StoreWord(d + n - 4, SwapBytes(b));
            return;
        }
    }
    for (; n > 0; --n) *d++ = *--end;
}

// The words at lo and hi - 4 exchanged, each byte-swapped.
inline void ExchangeWords(uint8_t* lo, uint8_t* hi) {
    const uint32_t a = LoadWord(lo), b = LoadWord(hi - 4);
    StoreWord(lo, SwapBytes(b));
    StoreWord(hi - 4, SwapBytes(a));
}

void ReverseInPlaceU8(uint8_t* v, int32_t len) {
    uint8_t* lo = v;
    uint8_t* hi = v + len;
    int64_t h = len / 2;
    if ((len & 1) == 0 && h >= 24 && (4 - (Addr(lo) & 3)) % 4 == (Addr(hi) & 3)) {
        // Both ends reach 4-byte alignment together: single exchanges up to it; when they also reach
        // 16-byte alignment together, word exchanges up to that and sixteen a step as aligned 16-byte
        // blocks from each end.
        for (; (Addr(lo) & 3) != 0; --h) ExchangeAt<uint8_t>(lo++, --hi);
        if ((16 - (Addr(lo) & 15)) % 16 == (Addr(hi) & 15)) {
            for (; (Addr(lo) & 15) != 0; h -= 4, lo += 4, hi -= 4) ExchangeWords(lo, hi);
            for (; h >= 16; h -= 16, lo += 16, hi -= 16) {
                const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(lo)),
                              b = _mm_load_si128(reinterpret_cast<const __m128i*>(hi - 16));
                StoreA(lo, Reverse8(b));
                StoreA(hi - 16, Reverse8(a));
            }
        }
    }
    // Eight exchanges a step as two byte-swapped words from each end, then four as one; then two
    // single exchanges, then one.
    for (; h >= 8; h -= 8, lo += 8, hi -= 8) {
        ExchangeWords(lo, hi);
        ExchangeWords(lo + 4, hi - 4);
    }
    if (h >= 4) {
        ExchangeWords(lo, hi);
        h -= 4, lo += 4, hi -= 4;
    }
    if (h >= 2) {
        ExchangeAt<uint8_t>(lo, hi - 1);
        ExchangeAt<uint8_t>(lo + 1, hi - 2);
        h -= 2, lo += 2, hi -= 2;
    }
    if (h == 1) ExchangeAt<uint8_t>(lo, hi - 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The named kernels and the rows of this path

void VEC_NAME(VecCopyF32Kernel)(const void* src, void* dst, int64_t bytes) { CopyBytes(src, dst, bytes); }
void* VEC_NAME(VecZeroU8Kernel)(void* dst, int64_t bytes) { return ZeroBytes(dst, bytes); }

void* VEC_NAME(VecFill16Kernel)(const void* value, void* dst, int32_t count) { return Fill<2>(value, dst, count); }
void* VEC_NAME(VecFill32Kernel)(const void* value, void* dst, int32_t count) { return Fill<4>(value, dst, count); }
void* VEC_NAME(VecFill64Kernel)(const void* value, void* dst, int32_t count) { return Fill<8>(value, dst, count); }
void* VEC_NAME(VecFill128Kernel)(const void* value, void* dst, int32_t count) { return Fill<16>(value, dst, count); }

float* VEC_NAME(VecSetF32Kernel)(uint32_t pattern, float* dst, int32_t len) {
    VEC_NAME(VecFill32Kernel)(&pattern, dst, len);
    return dst;
}
double* VEC_NAME(VecSetF64Kernel)(uint64_t pattern, double* dst, int32_t len) {
    VEC_NAME(VecFill64Kernel)(&pattern, dst, len);
    return dst;
}

#ifdef VEC_SCALE_KERNELS_OF
// This path's rows use the scale kernels of the path named by VEC_SCALE_KERNELS_OF.
#define VEC_SCALE_NAME(base) VEC_CAT(base, VEC_CAT(_, VEC_SCALE_KERNELS_OF))
#else
#define VEC_SCALE_NAME(base) VEC_NAME(base)
void VEC_NAME(VecMulConstF32Kernel)(const float* src, float value, float* dst, int32_t len) {
    MulConstF32(src, value, dst, len);
}
void VEC_NAME(VecMulConstF64Kernel)(const double* src, double value, double* dst, int32_t len) {
    MulConstF64(src, value, dst, len);
}
#endif

void VEC_NAME(VecMagnitudeCF32Kernel)(const float* src, float* dst, int32_t len) { MagnitudeCF32(src, dst, len); }
void VEC_NAME(VecPhaseCF32Kernel)(const float* src, float* dst, int32_t len) { PhaseCF32(src, dst, len); }
void VEC_NAME(VecReverseF32Kernel)(const float* src, float* dst, int32_t len) { ReverseCopyF32(src, dst, len); }
void VEC_NAME(VecReverseInPlaceF32Kernel)(float* srcDst, int32_t len) { ReverseInPlaceF32(srcDst, len); }

const VecMoveKernels VEC_NAME(VecMoveKernels) = {&VEC_NAME(VecCopyF32Kernel), &VEC_NAME(VecZeroU8Kernel), &MoveF32};

const VecFillKernels VEC_NAME(VecFillKernels) = {
    &VEC_NAME(VecSetF32Kernel), &VEC_NAME(VecSetF64Kernel), &VEC_NAME(VecFill16Kernel),
    &VEC_NAME(VecFill32Kernel), &VEC_NAME(VecFill64Kernel), &VEC_NAME(VecFill128Kernel),
};

const VecArithKernels VEC_NAME(VecArithKernels) = {
    &AddF32,
    &SubF32,
    &AddConstF32,
    &AddConstF64,
    &VEC_SCALE_NAME(VecMulConstF32Kernel),
    &VEC_SCALE_NAME(VecMulConstF64Kernel),
    &AddProductF32,
    &MulComplexCF32,
    &SqrF32,
    &AbsF32,
    &ConvertS16ToF32,
    &ConvertS32ToF32,
    &ConvertF32ToF64,
    &ConvertF64ToF32,
};

const VecReduceKernels VEC_NAME(VecReduceKernels) = {&MaxF32, &MaxIndexF32, &MinMaxF32, &DotProductF32};

const VecMagnitudeKernels VEC_NAME(VecMagnitudeKernels) = {
    &VEC_NAME(VecMagnitudeCF32Kernel),
    &MagnitudeSplitF32,
    &MagnitudeCF64,
    &MagnitudeSplitF64,
    &MagnitudeCS16ToF32,
    &MagnitudeScaledCS16,
    &MagnitudeSplitScaledS16,
    &MagnitudeScaledCS32,
};

const VecPhaseKernels VEC_NAME(VecPhaseKernels) = {&VEC_NAME(VecPhaseCF32Kernel), &PhaseSplitF32};

const VecReverseKernels VEC_NAME(VecReverseKernels) = {
    &VEC_NAME(VecReverseF32Kernel),
    &VEC_NAME(VecReverseInPlaceF32Kernel),
    &ReverseCopyS16,
    &ReverseInPlaceS16,
    &ReverseCopyU8,
    &ReverseInPlaceU8,
};
