// The window kernels of the SIMD paths, one instruction sequence compiled into each path by a file
// named after its instruction set (#define VEC_PATH Sse3, then #include this file). Pairs run from both
// ends at once: four front elements take four weights, the four back elements the same weights in
// reverse order.

#include <immintrin.h>

#include <cstdint>

#include "vector/windows/VecWindow.h"

#define VEC_CAT2(a, b) a##b
#define VEC_CAT(a, b) VEC_CAT2(a, b)
#define VEC_NAME(base) VEC_CAT(base, VEC_CAT(_, VEC_PATH))

namespace {

inline __m128 Reverse(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// Four pairs: v[0..3] *= w, last[-3..0] *= w reversed.
inline void ApplyFour(float* front, float* back, __m128 w) {
    _mm_storeu_ps(front, _mm_mul_ps(_mm_loadu_ps(front), w));
    float* b = back - 3;
    _mm_storeu_ps(b, _mm_mul_ps(_mm_loadu_ps(b), Reverse(w)));
}

inline float Lane(__m128 v, int i) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return f[i];
}

// Four consecutive values h(k) .. h(k+3) of the recurrence h(k+1) = twoCos·h(k) - h(k-1), as floats;
// (*prev, *cur) = (h(k-1), h(k)) advance by four.
inline __m128 NextFour(double* prev, double* cur, double twoCos) {
    double h[4];
    double p = *prev, c = *cur;
    for (int i = 0; i < 4; ++i) {
        h[i] = c;
        const double next = twoCos * c - p;
        p = c;
        c = next;
    }
    *prev = p;
    *cur = c;
    return _mm_movelh_ps(_mm_cvtpd_ps(_mm_setr_pd(h[0], h[1])), _mm_cvtpd_ps(_mm_setr_pd(h[2], h[3])));
}

}  // namespace

// Blocks of four Bartlett pairs from k on, with aligned accesses at the ends that are 16-byte aligned
// (the ends move by 16 bytes a block, so their alignment holds for every block); returns the lanes
// after the last block.
template <bool FrontAligned, bool BackAligned>
inline __m128 BartlettBlocks(float* v, float* last, int32_t pairs, int32_t* k, __m128 w, __m128 advance) {
    for (; *k + 4 <= pairs; *k += 4) {
        float* front = v + *k;
        float* back = last - *k - 3;
        const __m128 f = FrontAligned ? _mm_load_ps(front) : _mm_loadu_ps(front);
        const __m128 b = BackAligned ? _mm_load_ps(back) : _mm_loadu_ps(back);
        if (FrontAligned) {
            _mm_store_ps(front, _mm_mul_ps(f, w));
        } else {
            _mm_storeu_ps(front, _mm_mul_ps(f, w));
        }
        if (BackAligned) {
            _mm_store_ps(back, _mm_mul_ps(b, Reverse(w)));
        } else {
            _mm_storeu_ps(back, _mm_mul_ps(b, Reverse(w)));
        }
        w = _mm_add_ps(w, advance);
    }
    return w;
}

void VEC_NAME(VecWindowBartlettF32Kernel)(float* v, float* last, int32_t pairs, const float* step) {
    const __m128 s = _mm_set1_ps(*step);
    __m128 w = _mm_mul_ps(_mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f), s);
    const __m128 advance = _mm_mul_ps(_mm_set1_ps(4.0f), s);
    int32_t k = 0;
    const bool frontAligned = (reinterpret_cast<uintptr_t>(v) & 15) == 0;
    const bool backAligned = (reinterpret_cast<uintptr_t>(last - 3) & 15) == 0;
    if (frontAligned && backAligned) {
        w = BartlettBlocks<true, true>(v, last, pairs, &k, w, advance);
    } else if (frontAligned) {
        w = BartlettBlocks<true, false>(v, last, pairs, &k, w, advance);
    } else if (backAligned) {
        w = BartlettBlocks<false, true>(v, last, pairs, &k, w, advance);
    } else {
        w = BartlettBlocks<false, false>(v, last, pairs, &k, w, advance);
    }
    float one = _mm_cvtss_f32(w);
    for (; k < pairs; ++k) {
        v[k] *= one;
        last[-k] *= one;
        one += *step;
    }
}

void VEC_NAME(VecWindowBlackmanAlphaF32Kernel)(float* v, float* last, const float* x, int32_t pairs,
                                               const double* halfCos, const double* twoCos) {
    const __m128 a = _mm_set1_ps(-4.0f * *x);
    const __m128 b = _mm_set1_ps(0.5f + *x);
    double prev = *halfCos, cur = 0.5;  // h(-1), h(0)
    int32_t k = 0;
    for (; k < pairs; k += 4) {
        const __m128 u = NextFour(&prev, &cur, *twoCos);
        const __m128 w = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(u, u), a), _mm_sub_ps(b, u));
        if (k + 4 <= pairs) {
            ApplyFour(v + k, last - k, w);
        } else {
            for (int32_t i = 0; k + i < pairs; ++i) {
                const float wi = Lane(w, i);
                v[k + i] *= wi;
                last[-(k + i)] *= wi;
            }
        }
    }
}

void VEC_NAME(VecWindowHannF32Kernel)(const float* src, const float* srcLast, float* dst, float* dstLast, int32_t n,
                                      const double* twoCos2, const double* halfCos, const double* twoCos) {
    const int32_t pairs = n / 2;
    // (h(k), h(k+1)) and the pair before it, h(k) = 0.5 cos(k theta); cos is even, so h(-2), h(-1)
    // equal h(2), h(1).
    const double h1 = *halfCos, h2 = *twoCos * h1 - 0.5, h3 = *twoCos * h2 - h1;
    __m128d cur = _mm_setr_pd(0.5, h1), next = _mm_setr_pd(h2, h3);
    const __m128d step = _mm_set1_pd(*twoCos2), half = _mm_set1_pd(0.5);
    int32_t k = 0;
    for (; k + 2 <= pairs; k += 2) {
        const __m128 w = _mm_cvtpd_ps(_mm_sub_pd(half, cur));
        const float w0 = _mm_cvtss_f32(w), w1 = Lane(w, 1);
        dst[k] = src[k] * w0;
        dst[k + 1] = src[k + 1] * w1;
        dstLast[-k] = srcLast[-k] * w0;
        dstLast[-(k + 1)] = srcLast[-(k + 1)] * w1;
        const __m128d after = _mm_sub_pd(_mm_mul_pd(step, next), cur);
        cur = next;
        next = after;
    }
    if (k < pairs) {
        const float w0 = _mm_cvtss_f32(_mm_cvtpd_ps(_mm_sub_pd(half, cur)));
        dst[k] = src[k] * w0;
        dstLast[-k] = srcLast[-k] * w0;
    }
    if (n & 1) dst[pairs] = src[pairs];
}

#undef VEC_NAME
#undef VEC_CAT
#undef VEC_CAT2
