// The pixel copy and fill kernels of the SIMD paths, compiled into each path by a file named after its
// instruction set (#define VEC_PATH Sse3, then #include this file). Only intrinsics and memcpy are used.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "vector/image/VecImage.h"

#define VEC_CAT2(a, b) a##b
#define VEC_CAT(a, b) VEC_CAT2(a, b)
#define VEC_NAME(base) VEC_CAT(base, VEC_CAT(_, VEC_PATH))

namespace {

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline __m128i LoadU(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i LoadA(const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreU(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StoreA(uint8_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StoreNT(uint8_t* p, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }

// The pieces below 16 bytes: 8, 4, 2 and 1 by the bits of n.
inline void CopySmall(const uint8_t* s, uint8_t* d, int64_t n) {
    if (n & 8) {
        std::memcpy(d, s, 8);
        s += 8, d += 8;
    }
    if (n & 4) {
        std::memcpy(d, s, 4);
        s += 4, d += 4;
    }
    if (n & 2) {
        std::memcpy(d, s, 2);
        s += 2, d += 2;
    }
    if (n & 1) *d = *s;
}

// One run (the Sse3 copy): an unaligned destination start of a long run gets one unaligned 16-byte copy
// and the run continues from the destination's next 16-byte boundary; 64-byte blocks with aligned (or
// streaming) stores, loading aligned from a 16-byte-aligned source, as two joined 8-byte halves from an
// 8-byte-aligned one and unaligned otherwise; then 8-byte moves and the 4, 2 and 1-byte pieces.
inline void CopyRun(const uint8_t* s, uint8_t* d, int64_t n, bool stream) {
    if (n >= 64 && (Addr(d) & 15) != 0) {
        StoreU(d, LoadU(s));
        const int64_t skip = 16 - static_cast<int64_t>(Addr(d) & 15);
        s += skip, d += skip, n -= skip;
    }
    if (stream) {
        for (; n >= 64; s += 64, d += 64, n -= 64) {
            StoreNT(d, LoadU(s));
            StoreNT(d + 16, LoadU(s + 16));
            StoreNT(d + 32, LoadU(s + 32));
            StoreNT(d + 48, LoadU(s + 48));
        }
    } else if ((Addr(s) & 15) == 0) {
        for (; n >= 64; s += 64, d += 64, n -= 64) {
            StoreA(d, LoadA(s));
            StoreA(d + 16, LoadA(s + 16));
            StoreA(d + 32, LoadA(s + 32));
            StoreA(d + 48, LoadA(s + 48));
        }
    } else if ((Addr(s) & 7) == 0) {
        const auto joined = [](const uint8_t* p) {
            const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(p + 8)));
        };
        for (; n >= 64; s += 64, d += 64, n -= 64) {
            StoreA(d, joined(s));
            StoreA(d + 16, joined(s + 16));
            StoreA(d + 32, joined(s + 32));
            StoreA(d + 48, joined(s + 48));
        }
    } else {
        for (; n >= 64; s += 64, d += 64, n -= 64) {
            StoreA(d, LoadU(s));
            StoreA(d + 16, LoadU(s + 16));
            StoreA(d + 32, LoadU(s + 32));
            StoreA(d + 48, LoadU(s + 48));
        }
    }
    for (; n >= 8; s += 8, d += 8, n -= 8) std::memcpy(d, s, 8);
    CopySmall(s, d, n);
}

// Reads one byte of every 64 of a source chunk, so that the chunk is in the cache before the streaming
// stores copy it.
inline void Touch(const uint8_t* s, int64_t n) {
    uint32_t sum = 0;
    for (int64_t i = 0; i < n; i += 64) sum += s[i];
    volatile uint32_t sink = sum;
    (void)sink;
}

// The same for the last partial chunk, going backwards from its end.
inline void TouchBackward(const uint8_t* s, int64_t n) {
    uint32_t sum = 0;
    for (int64_t i = n - 1; i >= 0; i -= 64) sum += s[i];
    volatile uint32_t sink = sum;
    (void)sink;
}

}  // namespace

void VEC_NAME(VecImageSet32Kernel)(const uint8_t* pattern, uint8_t* dst, int64_t bytes, bool stream) {
    const uint8_t* const start = dst;
    // The pattern's byte phase at p: the distance from the run's start modulo 4.
    const auto patternAt = [&](const uint8_t* p) { return LoadU(pattern + ((p - start) & 3)); };
    uint8_t* p = dst;
    int64_t n = bytes;
    if (n >= 64 && (Addr(p) & 15) != 0) {
        StoreU(p, patternAt(p));
        const int64_t skip = 16 - static_cast<int64_t>(Addr(p) & 15);
        p += skip, n -= skip;
    }
    if (n >= 64) {
        const __m128i v = patternAt(p);
        if (stream) {
            for (; n >= 64; p += 64, n -= 64) {
                StoreNT(p, v);
                StoreNT(p + 16, v);
                StoreNT(p + 32, v);
                StoreNT(p + 48, v);
            }
            _mm_sfence();
        } else {
            for (; n >= 64; p += 64, n -= 64) {
                StoreA(p, v);
                StoreA(p + 16, v);
                StoreA(p + 32, v);
                StoreA(p + 48, v);
            }
        }
    }
    int64_t stored = 0;
    if (n >= 16) {
        StoreU(p, patternAt(p));
        stored = 16;
        if (n > 32) {
            StoreU(p + 16, patternAt(p + 16));
            stored = 32;
        }
        if (n > 48) {
            StoreU(p + 32, patternAt(p + 32));
            stored = 48;
        }
    }
    // The last 1 to 16 bytes as whole values from the run's end backwards (a store may rewrite bytes
    // just written, with the same values).
    uint8_t* end = p + n;
    for (int64_t left = n - stored; left > 0; left -= 4) {
        end -= 4;
        std::memcpy(end, pattern, 4);
    }
}

#ifndef VEC_IMAGE_RUN_COPY
namespace {

// The pieces of the rest after the 64-byte blocks: 32, 16, 8, 4, 2 and 1 bytes by the bits of n.
inline void CopyRest(const uint8_t* s, uint8_t* d, int64_t n) {
    if (n & 32) {
        StoreU(d, LoadU(s));
        StoreU(d + 16, LoadU(s + 16));
        s += 32, d += 32;
    }
    if (n & 16) {
        StoreU(d, LoadU(s));
        s += 16, d += 16;
    }
    CopySmall(s, d, n & 15);
}

// A row shorter than 64 bytes: 32, 16, 8 and 4-byte moves by the bits of the length, then the last 1 to
// 3 bytes one by one from the end.
inline void CopyShortRow(const uint8_t* s, uint8_t* d, int64_t n) {
    int64_t at = 0;
    for (int64_t piece = 32; piece >= 4; piece /= 2) {
        if (n & piece) {
            std::memcpy(d + at, s + at, static_cast<size_t>(piece));
            at += piece;
        }
    }
    for (int64_t i = n - 1; i >= at; --i) d[i] = s[i];
}

// A 16-byte-aligned source and destination copied from the end down: the trailing 1, 2, 4 and 8-byte
// pieces, then 16 and 32 bytes, then 64-byte blocks of aligned moves.
inline void CopyBackwardAligned(const uint8_t* s, uint8_t* d, int64_t n) {
    int64_t end = n;
    for (int64_t piece = 1; piece <= 8; piece *= 2) {
        if (n & piece) {
            end -= piece;
            std::memcpy(d + end, s + end, static_cast<size_t>(piece));
        }
    }
    if (n & 16) {
        end -= 16;
        StoreA(d + end, LoadA(s + end));
    }
    if (n & 32) {
        end -= 32;
        StoreA(d + end + 16, LoadA(s + end + 16));
        StoreA(d + end, LoadA(s + end));
    }
    for (; end >= 64; end -= 64) {
        StoreA(d + end - 16, LoadA(s + end - 16));
        StoreA(d + end - 32, LoadA(s + end - 32));
        StoreA(d + end - 48, LoadA(s + end - 48));
        StoreA(d + end - 64, LoadA(s + end - 64));
    }
}

// A source Shift bytes past a 16-byte boundary (4, 8 or 12): 64-byte steps from aligned loads joined by
// the byte-align instruction, stored aligned, while every load stays inside the row; *s, *d and *n
// advance past what was copied.
template <int Shift>
inline void CopyRealigned(const uint8_t** s, uint8_t** d, int64_t* n) {
    const uint8_t* base = *s - Shift;  // aligned, inside the row once the first 16 bytes are copied
    __m128i prev = LoadA(base);
    for (; *n >= 80; base += 64, *d += 64, *n -= 64) {
        const __m128i a = LoadA(base + 16), b = LoadA(base + 32), c = LoadA(base + 48), e = LoadA(base + 64);
        StoreA(*d, _mm_alignr_epi8(a, prev, Shift));
        StoreA(*d + 16, _mm_alignr_epi8(b, a, Shift));
        StoreA(*d + 32, _mm_alignr_epi8(c, b, Shift));
        StoreA(*d + 48, _mm_alignr_epi8(e, c, Shift));
        prev = e;
    }
    *s = base + Shift;
}

// One row of the cached copy: an unaligned destination gets one unaligned 16-byte copy and both
// pointers move to the destination's next 16-byte boundary; then by the source's alignment.
inline void CopyRowCached(const uint8_t* s, uint8_t* d, int64_t n) {
    if (n < 64) {
        CopyShortRow(s, d, n);
        return;
    }
    if ((Addr(d) & 15) != 0) {
        StoreU(d, LoadU(s));
        const int64_t skip = 16 - static_cast<int64_t>(Addr(d) & 15);
        s += skip, d += skip, n -= skip;
    }
    const uintptr_t offset = Addr(s) & 15;
    if (offset == 0) {
        // Source and destination at nearly the same page offset, the source just behind: a forward
        // copy's loads would wait on the stores just made to the same offsets, so the row goes backwards.
        const int64_t pages = static_cast<int64_t>(Addr(s) & 4095) - static_cast<int64_t>(Addr(d) & 4095);
        if (pages >= 3936 || (pages >= -160 && pages < 0)) {
            CopyBackwardAligned(s, d, n);
            return;
        }
        for (; n >= 64; s += 64, d += 64, n -= 64) {
            StoreA(d, LoadA(s));
            StoreA(d + 16, LoadA(s + 16));
            StoreA(d + 32, LoadA(s + 32));
            StoreA(d + 48, LoadA(s + 48));
        }
        CopyRest(s, d, n);
        return;
    }
    if ((offset & 3) == 0 && n >= 80) {
        StoreA(d, LoadU(s));
        s += 16, d += 16, n -= 16;
        if (offset == 4) {
            CopyRealigned<4>(&s, &d, &n);
        } else if (offset == 8) {
            CopyRealigned<8>(&s, &d, &n);
        } else {
            CopyRealigned<12>(&s, &d, &n);
        }
        for (; n >= 16; s += 16, d += 16, n -= 16) StoreA(d, LoadU(s));
        CopySmall(s, d, n);
        return;
    }
    for (; n >= 64; s += 64, d += 64, n -= 64) {
        StoreA(d, LoadU(s));
        StoreA(d + 16, LoadU(s + 16));
        StoreA(d + 32, LoadU(s + 32));
        StoreA(d + 48, LoadU(s + 48));
    }
    CopyRest(s, d, n);
}

}  // namespace

// The whole-rectangle copy of the higher paths (the Sse3 path copies run by run instead).
void VEC_NAME(VecImageCopy32Kernel)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                    int64_t rowBytes, int32_t rows, bool stream) {
    for (int32_t r = 0; r < rows; ++r, src += srcStep, dst += dstStep) {
        if (!stream) {
            CopyRowCached(src, dst, rowBytes);
            continue;
        }
        const uint8_t* s = src;
        uint8_t* d = dst;
        int64_t n = rowBytes;
        for (; n > 0 && (Addr(d) & 15) != 0; --n) *d++ = *s++;
        constexpr int64_t Chunk = 0x40000;
        for (; n >= Chunk; s += Chunk, d += Chunk, n -= Chunk) {
            Touch(s, Chunk);
            for (int64_t i = 0; i < Chunk; i += 16) StoreNT(d + i, LoadU(s + i));
        }
        TouchBackward(s, n);
        int64_t i = 0;
        for (; i + 16 <= n; i += 16) StoreNT(d + i, LoadU(s + i));
        for (; i < n; ++i) d[i] = s[i];
    }
    if (stream) _mm_sfence();
}
#endif

#undef VEC_NAME
#undef VEC_CAT
#undef VEC_CAT2
