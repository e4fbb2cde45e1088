// The Avx path's IIR kernels, compiled with this instruction set's flags only. They are the 128-bit
// kernels of the other SIMD paths, and in addition the eight-output method of the float direct form
// of order 2, which works on eight-lane rows.
#define VEC_PATH Avx
#define VEC_PATH_IS_AVX 1
#include "vector/iir/VecIirSimdKernels.inl"

namespace {

// y[2..n-1] of a float direct form of order 2, from x[0..n-1] and y[0], y[1]: eight outputs per step
// from the 12 x 8 matrix (rows 0..9 weigh x[k-2..k+7], rows 10 and 11 weigh y[k-2] and y[k-1]), the
// outputs past the last full group one at a time in direct form I.
void DirectOrder2BlockF32(const float* x, float* y, int64_t n, const float* matrix, const float* taps) {
    __m256 m[12];
    for (int r = 0; r < 12; ++r) m[r] = _mm256_loadu_ps(matrix + 8 * r);
    __m256 yPrev2 = _mm256_set1_ps(y[0]), yPrev1 = _mm256_set1_ps(y[1]);
    int64_t k = 2;
    for (; k + 8 <= n; k += 8) {
        const float* xv = x + k - 2;
        auto term = [&](int t) { return _mm256_mul_ps(_mm256_broadcast_ss(xv + t), m[t]); };
        const __m256 inputs =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(term(0), term(1)), _mm256_add_ps(term(2), term(3))),
                          _mm256_add_ps(_mm256_add_ps(term(4), term(5)), _mm256_add_ps(term(6), term(7))));
        const __m256 r = _mm256_add_ps(
            inputs, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(yPrev2, m[10]), _mm256_mul_ps(yPrev1, m[11])),
                                  _mm256_add_ps(term(8), term(9))));
        _mm256_storeu_ps(y + k, r);
        const __m128 high = _mm256_extractf128_ps(r, 1);
        yPrev2 = _mm256_set1_ps(_mm_cvtss_f32(_mm_shuffle_ps(high, high, 0xAA)));
        yPrev1 = _mm256_set1_ps(_mm_cvtss_f32(_mm_shuffle_ps(high, high, 0xFF)));
    }
    const float b0 = taps[0], b1 = taps[1], b2 = taps[2], a1 = taps[3], a2 = taps[4];
    for (; k < n; ++k) y[k] = (((b2 * x[k - 2] + b1 * x[k - 1]) + b0 * x[k]) - a1 * y[k - 1]) - a2 * y[k - 2];
}

}  // namespace
