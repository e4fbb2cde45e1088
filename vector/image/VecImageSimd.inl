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

// One run: an unaligned destination start of a long run gets one unaligned 16-byte copy and the run
// continues from the destination's next 16-byte boundary; 64-byte blocks with aligned (or streaming)
// stores; then 16-byte units and the small pieces.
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
    } else {
        for (; n >= 64; s += 64, d += 64, n -= 64) {
            StoreA(d, LoadU(s));
            StoreA(d + 16, LoadU(s + 16));
            StoreA(d + 32, LoadU(s + 32));
            StoreA(d + 48, LoadU(s + 48));
        }
    }
    for (; n >= 16; s += 16, d += 16, n -= 16) StoreU(d, LoadU(s));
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
// The whole-rectangle copy of the higher paths (the Sse3 path copies run by run instead).
void VEC_NAME(VecImageCopy32Kernel)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                    int64_t rowBytes, int32_t rows, bool stream) {
    for (int32_t r = 0; r < rows; ++r, src += srcStep, dst += dstStep) {
        if (!stream) {
            CopyRun(src, dst, rowBytes, false);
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
        Touch(s, n);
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
