// The routine of the set that needs SSE3, compiled with this instruction set's flags only; its callers
// test CpuHasSse3.

#include <pmmintrin.h>

#include "vector/sse/VecSseRoutines.h"

void SseAddProductComplexCF32_Sse3(float* dst, const float* src1, const float* src2, int32_t count) {
    int32_t i = 0;
    // The first count mod 4 values one at a time, then two per step.
    for (const int32_t head = count % 4; i < head; ++i) {
        const float ar = src1[2 * i], ai = src1[2 * i + 1], br = src2[2 * i], bi = src2[2 * i + 1];
        const float re = ar * br - ai * bi, im = ar * bi + ai * br;
        dst[2 * i] = re + dst[2 * i];
        dst[2 * i + 1] = im + dst[2 * i + 1];
    }
    for (; i < count; i += 2) {
        const __m128 a = _mm_loadu_ps(src1 + 2 * i), b = _mm_loadu_ps(src2 + 2 * i);
        const __m128 swapped = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1));
        const __m128 p = _mm_addsub_ps(_mm_mul_ps(_mm_moveldup_ps(a), b), _mm_mul_ps(_mm_movehdup_ps(a), swapped));
        _mm_storeu_ps(dst + 2 * i, _mm_add_ps(p, _mm_loadu_ps(dst + 2 * i)));
    }
}
