// The Avx path's IIR kernels, compiled with this instruction set's flags only. They are the 128-bit
// kernels of the other SIMD paths, and in addition the eight-output method of the float direct form
// of order 2, which works on eight-lane rows.
#define VEC_PATH Avx
#define VEC_PATH_IS_AVX 1
#include "vector/iir/VecIirSimdKernels.inl"
#include "vector/iir/VecIirDataKernels.h"

namespace {

// Every bit of the lanes from first on, the sign bit alone of the lanes below it.
inline __m256 SignBelow(int first) {
    alignas(32) int32_t bits[8];
    for (int lane = 0; lane < 8; ++lane) bits[lane] = lane < first ? INT32_MIN : -1;
    return _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(bits)));
}

// count outputs of a float direct form of order 2 from the inputs x (from the chunk's first sample on)
// into y (from the chunk's third output on, the two outputs before it already in place at y[-2] and
// y[-1]): eight outputs per step from the 12 x 8 matrix in the state's blockRecursionTable (rows 0..9
// weigh x[j..j+9], rows 10 and 11 weigh y[j-2] and y[j-1] for outputs y[j..j+7]), the count mod 8
// remaining ones one at a time in direct form I from the state's taps. Writes no state.
// Also known as VecIirBlockDirectOrder2F32Kernel_Avx (VecIirDirectOrder2BlockF32Kernel_Avx).
void DirectOrder2BlockF32(const float* x, float* y, int64_t count, const VecIirState* state) {
    const float* matrix = static_cast<const float*>(state->blockRecursionTable);
    const float* taps = static_cast<const float*>(state->taps);
    __m256 m[12];
    for (int r = 0; r < 12; ++r) m[r] = _mm256_loadu_ps(matrix + 8 * r);
    // Row t is zero in its lanes below t - 2 (x[j+t] enters no output before y[j+t-2]). Those products
    // are formed from the input's sign on a zero, which gives the product of every finite input bit for
    // bit: the input itself would make an infinity turn the outputs before it into NaN.
    __m256 keep[10];
    for (int t = 0; t < 10; ++t) keep[t] = SignBelow(t - 2);
    __m256 yPrev2 = _mm256_set1_ps(y[-2]), yPrev1 = _mm256_set1_ps(y[-1]);
    int64_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const float* xv = x + j;
        auto term = [&](int t) { return _mm256_mul_ps(_mm256_and_ps(_mm256_broadcast_ss(xv + t), keep[t]), m[t]); };
        const __m256 inputs =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(term(0), term(1)), _mm256_add_ps(term(2), term(3))),
                          _mm256_add_ps(_mm256_add_ps(term(4), term(5)), _mm256_add_ps(term(6), term(7))));
        const __m256 r = _mm256_add_ps(
            inputs, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(yPrev2, m[10]), _mm256_mul_ps(yPrev1, m[11])),
                                  _mm256_add_ps(term(8), term(9))));
        _mm256_storeu_ps(y + j, r);
        const __m128 high = _mm256_extractf128_ps(r, 1);
        yPrev2 = _mm256_set1_ps(_mm_cvtss_f32(_mm_shuffle_ps(high, high, 0xAA)));
        yPrev1 = _mm256_set1_ps(_mm_cvtss_f32(_mm_shuffle_ps(high, high, 0xFF)));
    }
    const float b0 = taps[0], b1 = taps[1], b2 = taps[2], a1 = taps[3], a2 = taps[4];
    for (; j < count; ++j) y[j] = (((b2 * x[j] + b1 * x[j + 1]) + b0 * x[j + 2]) - a1 * y[j - 1]) - a2 * y[j - 2];
}

}  // namespace

#include "vector/iir/VecIirDataKernels.inl"

namespace {

// ---------------------------------------------------------------------------------------------------
// The complex float block kernels on eight-float rows (four complex lanes), see VecIirDataKernels.h.

inline __m256 Swap8(__m256 v) { return _mm256_permute_ps(v, 0xB1); }
inline __m256 LoadComplex4(const float* p) { return _mm256_loadu_ps(p); }
inline __m256 LoadComplex4(const int16_t* p) {
    const __m128i lo = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    const __m128i hi = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4)));
    return _mm256_cvtepi32_ps(_mm256_insertf128_si256(_mm256_castsi128_si256(lo), hi, 1));
}
inline __m128 LoadOne(const float* p) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))); }
inline __m128 LoadOne(const int16_t* p) { return _mm_setr_ps(p[0], p[1], 0.0f, 0.0f); }

// dst[i] = sum over k of bk src[i+N-k]. Four outputs per 256-bit row, each tap's two products added
// first and the taps summed in pairs from the oldest, over a run the order fixes (a multiple of 16, 8
// or 4 outputs), for float input only when src is 32-byte aligned. Otherwise, and for order 0,
// 128-bit rows of two outputs with the four-float rows' brackets. Outputs per step: order 0: 8
// (128-bit); order 1: 8; order 2: 8 (256-bit) or 4 (128-bit); order 3: 4; above: 4 (256-bit) or 2
// (128-bit). The outputs after the run one at a time. The rows of orders 1 to 3 stay in registers.
template <class X>
void NumeratorComplexF32x8(const X* src, float* dst, int64_t len, const float* table, int32_t order) {
    __m256 heldRe[4], heldIm[4];
    const int64_t held = order >= 1 && order <= 3 ? order + 1 : 0;
    for (int64_t k = 0; k < held; ++k) {
        heldRe[k] = _mm256_load_ps(table + 16 * k);
        heldIm[k] = _mm256_load_ps(table + 16 * k + 8);
    }
    auto t = [&](int64_t k, __m256 x) {
        const __m256 re = k < held ? heldRe[k] : _mm256_load_ps(table + 16 * k);
        const __m256 im = k < held ? heldIm[k] : _mm256_load_ps(table + 16 * k + 8);
        return _mm256_add_ps(_mm256_mul_ps(re, x), _mm256_mul_ps(im, Swap8(x)));
    };
    const auto add = [](__m256 a, __m256 b) { return _mm256_add_ps(a, b); };
    auto wide = [&](const X* s) {
        auto x = [s](int64_t u) { return LoadComplex4(s + 2 * u); };
        switch (order) {
        case 1: return add(t(1, x(0)), t(0, x(1)));
        case 2: return add(add(t(2, x(0)), t(1, x(1))), t(0, x(2)));
        case 3: return add(add(t(3, x(0)), t(2, x(1))), add(t(1, x(2)), t(0, x(3))));
        default: break;
        }
        __m256 acc = _mm256_setzero_ps();
        int64_t p = order, u = 0;
        for (; p >= 3; p -= 4, u += 4)
            acc = add(add(add(t(p, x(u)), t(p - 1, x(u + 1))), add(t(p - 2, x(u + 2)), t(p - 3, x(u + 3)))), acc);
        if (p == 2)
            acc = add(add(add(t(p, x(u)), t(p - 1, x(u + 1))), t(p - 2, x(u + 2))), acc);
        else if (p == 1)
            acc = add(add(t(p, x(u)), t(p - 1, x(u + 1))), acc);
        else if (p == 0)
            acc = add(t(p, x(u)), acc);
        return acc;
    };
    NumeratorRowsF32<16> rows{table};
    rows.alignedSource = reinterpret_cast<uintptr_t>(src) % 16 == 0;
    rows.Hold(order);
    const int64_t run = order == 0   ? len & ~int64_t{7}
                        : order == 1 ? len & ~int64_t{15}
                        : order == 2 ? len & ~int64_t{7}
                                     : len & ~int64_t{3};
    const bool full = order > 0 && (std::is_same_v<X, int16_t> || (reinterpret_cast<uintptr_t>(src) & 31) == 0);
    int64_t i = 0;
    if (full) {
        const int64_t step = order <= 2 ? 8 : 4;
        for (; i < run; i += step) {
            for (int64_t r = i; r < i + step; r += 4) _mm256_store_ps(dst + 2 * r, wide(src + 2 * r));
        }
    } else {
        const int64_t step = order <= 1 ? 8 : order <= 3 ? 4 : 2;
        for (; i < run; i += step) {
            for (int64_t r = i; r < i + step; r += 2)
                _mm_store_ps(dst + 2 * r, rows.template Row<false>(src + 2 * r, order));
        }
    }
    for (; i < len; ++i) _mm_storel_pi(reinterpret_cast<__m64*>(dst + 2 * i), rows.Single(src + 2 * i, order));
}

// The contribution of the complex value at v through a real-part row and the imaginary-part row
// behind it.
inline __m256 Through8(const float* v, __m256 realRow, __m256 imaginaryRow) {
    return _mm256_add_ps(_mm256_mul_ps(_mm256_broadcast_ss(v), realRow),
                         _mm256_mul_ps(_mm256_broadcast_ss(v + 1), imaginaryRow));
}
inline __m256 Through8(const float* v, const float* rows) {
    return Through8(v, _mm256_load_ps(rows), _mm256_load_ps(rows + 8));
}
// The same with both parts of v masked by keep before their products (see RecursiveComplexF32x8).
inline __m256 Through8(const float* v, __m256 realRow, __m256 imaginaryRow, __m256 keep) {
    return _mm256_add_ps(_mm256_mul_ps(_mm256_and_ps(_mm256_broadcast_ss(v), keep), realRow),
                         _mm256_mul_ps(_mm256_and_ps(_mm256_broadcast_ss(v + 1), keep), imaginaryRow));
}

// y[N+i] = w[i] + sum over j of Aj y[N+i-j], four outputs per step. Without StoreAll (orders 1 and 2
// of the 16-bit form) the previous outputs stay in a small buffer of the kernel's and only the last
// step's outputs, and the single ones, reach y. The input rows, and the history rows of orders 1 and 2,
// stay in registers for the whole loop; every store to y is unaligned.
template <bool StoreAll, class Put4, class Put1>
void RecursiveComplexF32x8(const float* w, float* y, int64_t len, const float* table, int32_t order, Put4 put4,
                           Put1 put1) {
    const float* inputs = table + 16 * order;  // rows for w[n], w[n+1], w[n+2]
    const int64_t end = order + len;
    int64_t n = order;
    alignas(32) float recent[8];  // y[n-4..n-1] when they are not stored
    for (int64_t j = 0; j < order && !StoreAll; ++j) {
        recent[6 - 2 * j] = y[2 * (n - 1 - j)];
        recent[7 - 2 * j] = y[2 * (n - 1 - j) + 1];
    }
    __m256 inputRows[6], historyRows[4];
    for (int r = 0; r < 6; ++r) inputRows[r] = _mm256_load_ps(inputs + 8 * r);
    // The rows of w[n+r] are zero in their first r + 1 complex lanes (w[n+r] enters no output before
    // y[n+r], and y[n+r] through W). Those products are formed from the parts' signs on a zero, which
    // gives the product of every finite value bit for bit: the parts themselves would make an infinite
    // work value turn the outputs before its own into NaN.
    const __m256 keep[3] = {SignBelow(2), SignBelow(4), SignBelow(6)};
    const int64_t heldHistory = order <= 2 ? order : 0;
    for (int64_t j = 0; j < heldHistory; ++j) {
        historyRows[2 * j] = _mm256_load_ps(table + 16 * j);
        historyRows[2 * j + 1] = _mm256_load_ps(table + 16 * j + 8);
    }
    for (; n + 4 <= end; n += 4) {
        const float* wv = w + 2 * (n - order);
        auto g = [&](int64_t j) {  // y[n-1-j] through group j
            const float* v = StoreAll ? y + 2 * (n - 1 - j) : recent + 6 - 2 * j;
            return j < heldHistory ? Through8(v, historyRows[2 * j], historyRows[2 * j + 1])
                                   : Through8(v, table + 16 * j);
        };
        const __m256 W = _mm256_loadu_ps(wv);
        const __m256 in0 = Through8(wv, inputRows[0], inputRows[1], keep[0]),
                     in1 = Through8(wv + 2, inputRows[2], inputRows[3], keep[1]),
                     in2 = Through8(wv + 4, inputRows[4], inputRows[5], keep[2]);
        const auto add = [](__m256 a, __m256 b) { return _mm256_add_ps(a, b); };
        __m256 r;
        if (order == 1) {
            r = add(add(g(0), W), add(add(in1, in0), in2));
        } else if (order == 2) {
            r = add(add(add(add(add(g(1), g(0)), in0), W), in1), in2);
        } else {
            // The history in pairs from the oldest, the newer of a pair first; the newest alone at the end
            // of an odd order.
            __m256 acc = _mm256_setzero_ps();
            int64_t j = order - 1;
            for (; j >= 1; j -= 2) {
                acc = add(g(j - 1), acc);
                acc = add(g(j), acc);
            }
            if (j == 0)
                r = add(add(add(add(add(g(0), acc), in0), W), in1), in2);
            else
                r = add(add(acc, W), add(add(in1, in0), in2));
        }
        if (StoreAll || n + 8 > end) _mm256_storeu_ps(y + 2 * n, r);
        if (!StoreAll) _mm256_store_ps(recent, r);
        put4(n, r);
    }
    for (; n < end; ++n) {
        __m128 acc;
        if (order == 2) {
            // ((y[n-1]·G0 + w) + y[n-2]·G1) on the first complex lanes.
            auto through = [&](int64_t j) {
                const float* v = y + 2 * (n - 1 - j);
                const float* rows = table + 16 * j;
                return _mm_add_ps(_mm_mul_ps(_mm_set1_ps(v[0]), _mm_load_ps(rows)),
                                  _mm_mul_ps(_mm_set1_ps(v[1]), _mm_load_ps(rows + 8)));
            };
            acc = _mm_add_ps(_mm_add_ps(through(0), LoadOne(w + 2 * (n - order))), through(1));
        } else {
            acc = RecursiveComplexSingleF32<8>(w + 2 * (n - order), y + 2 * n, table, order);
        }
        _mm_storel_pi(reinterpret_cast<__m64*>(y + 2 * n), acc);
        put1(n, acc);
    }
}

}  // namespace

namespace {

void BlockNumeratorCF32(const float* src, float* dst, int64_t len, const float* table, int32_t order) {
    NumeratorComplexF32x8(src, dst, len, table, order);
}
void BlockNumeratorCS16CF32(const int16_t* src, float* dst, int64_t len, const float* table, int32_t order) {
    NumeratorComplexF32x8(src, dst, len, table, order);
}
void BlockRecursiveCF32(const float* w, float* y, int64_t len, const float* table, int32_t order) {
    RecursiveComplexF32x8<true>(
        w, y, len, table, order, [](int64_t, __m256) {}, [](int64_t, __m128) {});
}
void BlockRecursiveCS16CF32(const float* w, float* y, int64_t len, const float* table, int32_t order, int16_t* out,
                            int32_t scaleFactor) {
    const S16OutputF32 convert(out, scaleFactor);
    auto put4 = [&convert](int64_t n, __m256 r) {
        convert.Put4(2 * n, _mm256_castps256_ps128(r));
        convert.Put4(2 * n + 4, _mm256_extractf128_ps(r, 1));
    };
    auto put1 = [&convert](int64_t n, __m128 v) { convert.Put2(2 * n, v); };
    if (order <= 2) {
        RecursiveComplexF32x8<false>(w, y, len, table, order, put4, put1);
    } else {
        RecursiveComplexF32x8<true>(w, y, len, table, order, put4, put1);
    }
}

}  // namespace
