// The IIR kernels of the SIMD code paths, written once with 128-bit SSE intrinsics and compiled into
// each path by a file named after its instruction set:
//
//   #define VEC_PATH Sse3
//   #define VEC_PATH_IS_AVX 0
//   #include "vector/iir/VecIirSimdKernels.inl"
//
// Everything but the row lives in an anonymous namespace, so that no function compiled for one
// instruction set can be shared by the linker with another path's copy. No fused multiply-add: every
// product is rounded before it is added.
//
// The chunk drivers cut a call into chunks of at most VecIirChunk samples. A chunk longer than four
// times the order (four times the section count) goes through the block method: the numerator sums
// of the whole chunk first (a plain FIR into workBuffer), then the recursion four outputs per step
// from the table that set-taps built, then the delay line is rebuilt from the chunk's last inputs and
// outputs. Shorter chunks go sample by sample. Float data with double state keeps every intermediate
// output in double (historyBuffer) and rounds only what it stores into the caller's floats.

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vector/basic/VecBasic.h"
#include "vector/basic/VecBasicKernels.h"
#include "vector/iir/VecIirKernels.h"

#define VEC_IIR_CAT2(a, b) a##b
#define VEC_IIR_CAT(a, b) VEC_IIR_CAT2(a, b)
#define VEC_IIR_NAME(base) VEC_IIR_CAT(base, VEC_IIR_CAT(_, VEC_PATH))

namespace {

constexpr bool AvxPath = VEC_PATH_IS_AVX != 0;

inline int64_t ChunkLength(int64_t remaining) { return remaining < VecIirChunk ? remaining : int64_t{VecIirChunk}; }

// ---------------------------------------------------------------------------------------------------
// Derived tables, shared by the double and the float kinds (T is the state's element type).

// The order-2 table of one biquad section (20 values) from its negated feedback taps.
template <class T>
void BuildBiquadTable(T c1, T c2, T* table) {
    const T g = c1 * c1 + c2;
    // The Avx path's float set-taps forms h as c1·g + c2·c1 (the same value up to the last bit).
    const T h = (AvxPath && sizeof(T) == 4) ? c1 * g + c2 * c1 : (g + c2) * c1;
    const T p = c1 * c2;
    const T l = c2 * c2 + c1 * p;
    const T values[20] = {
        c1, g, h, g * c2 + c1 * h, c2, p, l, c2 * p + l * c1, T(1), c1, g, h, T(0), T(1), c1, g, T(0), T(0), T(1), c1};
    std::memcpy(table, values, sizeof(values));
}

template <class T, int Repeat>
void SetTapsBiquad(const T* in, VecIirState* state) {
    T* taps = static_cast<T*>(state->taps);
    T* numerator = static_cast<T*>(state->blockNumeratorTaps);
    T* table = static_cast<T*>(state->blockRecursionTable);
    T* expanded = static_cast<T*>(state->expandedTaps);
    for (int64_t s = 0; s < state->sectionCount; ++s) {
        const T* t = in + 6 * s;
        const T r = T(1) / t[3];
        const T b0 = t[0] * r, b1 = t[1] * r, b2 = t[2] * r;
        const T c1 = t[4] * -r, c2 = t[5] * -r;
        T* compact = taps + 5 * s;
        compact[0] = b0;
        compact[1] = b1;
        compact[2] = b2;
        compact[3] = t[4] * r;
        compact[4] = t[5] * r;
        T* rows = numerator + 3 * Repeat * s;
        for (int i = 0; i < Repeat; ++i) {
            rows[i] = b0;
            rows[Repeat + i] = b1;
            rows[2 * Repeat + i] = b2;
        }
        if constexpr (sizeof(T) == 8) {
            const T e[6] = {b0, b0, b1, b2, c1, c2};
            std::memcpy(expanded + 6 * s, e, sizeof(e));
        } else {
            const T e[8] = {b0, b1, b2, T(0), c1, c2, T(0), T(0)};
            std::memcpy(expanded + 8 * s, e, sizeof(e));
        }
        BuildBiquadTable(c1, c2, table + 20 * s);
    }
}

// The order-2 matrix of the Avx path's eight-output method (float direct form of order 2): row m
// (eight lanes, lane j for output y[i+2+j] of a group starting at input x[i]) weighs x[i+m] for
// m = 0..9, y[i] for m = 10 and y[i+1] for m = 11.
// Builds it and answers 1 for order 2; answers 0 and writes nothing for any other order.
// (VecIirDirectOrder2MatrixF32_Avx.)
int BuildOrder2Matrix(int64_t order, const float* taps, float* m) {
    if (order != 2) return 0;
    const float b0 = taps[0], b1 = taps[1], b2 = taps[2], a1 = taps[3], a2 = taps[4];
    const float c1 = -a1;
    std::memset(m, 0, 120 * sizeof(float));
    auto at = [m](int row, int lane) -> float& { return m[8 * row + lane]; };
    for (int j = 0; j < 8; ++j) {
        at(j, j) = b2;
        at(j + 1, j) = b1;
        at(j + 2, j) = b0;
    }
    at(10, 0) = 0.0f - a2;
    at(11, 0) = 0.0f - a1;
    at(11, 1) = 0.0f - a2;
    for (int r = 0; r < 12; ++r) at(r, 1) = r < 8 ? at(r, 1) + c1 * at(r, 0) : c1 * at(r, 0) + at(r, 1);
    for (int j = 2; j < 8; ++j) {
        for (int r = 0; r < 12; ++r) {
            at(r, j) = r < 8 ? at(r, j) + (c1 * at(r, j - 1) - a2 * at(r, j - 2))
                             : (c1 * at(r, j - 1) + at(r, j)) - a2 * at(r, j - 2);
        }
    }
    return 1;
}

template <class T, int Repeat>
void SetTapsDirect(const T* in, VecIirState* state) {
    const int64_t order = state->delayLength;
    T* taps = static_cast<T*>(state->taps);
    const T r = T(1) / in[order + 1];
    bool normalised = false;
#if VEC_PATH_IS_AVX
    if constexpr (sizeof(T) == 8) {
        // Four taps per product, b0·r .. bN·r and then a1·r .. aN·r; the same products one by one.
        const __m256d rv = _mm256_set1_pd(r);
        int64_t i = 0;
        for (; i + 4 <= order + 1; i += 4) _mm256_storeu_pd(taps + i, _mm256_mul_pd(_mm256_loadu_pd(in + i), rv));
        for (; i <= order; ++i) taps[i] = in[i] * r;
        for (i = 1; i + 4 <= order + 1; i += 4)
            _mm256_storeu_pd(taps + order + i, _mm256_mul_pd(_mm256_loadu_pd(in + order + 1 + i), rv));
        for (; i <= order; ++i) taps[order + i] = in[order + 1 + i] * r;
        normalised = true;
    }
#endif
    if (!normalised) {
        taps[0] = in[0] * r;
        for (int64_t i = 1; i <= order; ++i) {
            taps[i] = in[i] * r;
            taps[order + i] = in[order + 1 + i] * r;
        }
    }
    if (AvxPath && sizeof(T) == 4 &&
        BuildOrder2Matrix(order, reinterpret_cast<const float*>(taps), static_cast<float*>(state->blockRecursionTable)))
        return;
    T* numerator = static_cast<T*>(state->blockNumeratorTaps);
    for (int64_t i = 0; i <= order; ++i) {
        for (int k = 0; k < Repeat; ++k) numerator[Repeat * i + k] = taps[i];
    }
    if (order < 1) return;
    // The recursion unrolled four outputs ahead: row j weighs y[t-1-j] in y[t..t+3], from the negated
    // normalised feedback taps c(k) = ak·(-r); a term c(k) with k > N is not added (the set-up of the
    // vector paths forms the rows so: a zero weight keeps its sign). The tail 1 h1 h2 h3, 0 1 h1 h2,
    // 0 0 1 h1 weighs the numerator sums w[t], w[t+1], w[t+2]; w[t+3] enters y[t+3] alone.
    T* table = static_cast<T*>(state->blockRecursionTable);
    auto c = [&](int64_t k) { return in[order + 1 + k] * -r; };
    const T c1 = c(1), c2 = order >= 2 ? c(2) : T(0), c3 = order >= 3 ? c(3) : T(0);
    for (int64_t j = 0; j < order; ++j) {
        T* row = table + 4 * j;
        row[0] = c(j + 1);
        row[1] = c1 * row[0];
        if (j + 2 <= order) row[1] = row[1] + c(j + 2);
        row[2] = row[1] * c1 + c2 * row[0];
        if (j + 3 <= order) row[2] = row[2] + c(j + 3);
        row[3] = (row[2] * c1 + c2 * row[1]) + c3 * row[0];
        if (j + 4 <= order) row[3] = row[3] + c(j + 4);
    }
    const T h1 = c1, h2 = table[1], h3 = table[2];
    const T tail[12] = {T(1), h1, h2, h3, T(0), T(1), h1, h2, T(0), T(0), T(1), h1};
    std::memcpy(table + 4 * order, tail, sizeof(tail));
}

// ---------------------------------------------------------------------------------------------------
// Double state

// Two consecutive elements (two samples, or the parts of one complex sample) as doubles, converted
// exactly; any alignment.
inline __m128d Load2(const double* p) { return _mm_loadu_pd(p); }
inline __m128d Load2(const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline __m128d Load2(const int32_t* p) { return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }
inline __m128d Load2(const int16_t* p) {
    int32_t raw;
    std::memcpy(&raw, p, 4);
    const __m128i v = _mm_cvtsi32_si128(raw);
    return _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));  // sign-extended
}
// Four doubles as four floats at any float-aligned address.
inline void StoreFloats(float* p, __m128d lo, __m128d hi) {
    _mm_storeu_ps(p, _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
}

// Where the recursive parts put their outputs besides the double history: nowhere, or rounded to
// float. Put4 takes outputs t..t+3, Put2 two consecutive values at element t, Put1 one.
struct NoOutput {
    void Put4(int64_t, __m128d, __m128d) const {}
    void Put2(int64_t, __m128d) const {}
    void Put1(int64_t, double) const {}
};
struct FloatOutput {
    float* f;
    void Put4(int64_t t, __m128d lo, __m128d hi) const { StoreFloats(f + t, lo, hi); }
    void Put2(int64_t t, __m128d v) const { _mm_storel_pi(reinterpret_cast<__m64*>(f + t), _mm_cvtpd_ps(v)); }
    void Put1(int64_t t, double v) const { f[t] = static_cast<float>(v); }
};

// Two consecutive inputs as doubles; for double input on a 16-byte boundary an aligned load.
template <bool Aligned, class X>
inline __m128d Load2At(const X* p) {
    if constexpr (Aligned && std::is_same_v<X, double>) {
        return _mm_load_pd(p);
    } else {
        return Load2(p);
    }
}

// w[k] = sum of Bj·x[k+N-j] for k in [0, count), summed from BN·x[k] up to B0·x[k+N] one term after the
// other; pairs holds each Bj twice. X is double, float or integer input, each element converted
// exactly when it is loaded. Fixed is the order of the unrolled forms (0 to 3), -1 for the general one.
// Orders 0 to 2 form eight outputs per step, then at most one step each of four, two and one; order 3
// and the general form four per step (the general one with the taps four at a time and then the one
// to three left over), then at most one step of two and one of one.
// Aligned: x lies on a 16-byte boundary, so the inputs x[k+m] of even m are loaded aligned (k is even).
template <int Fixed, bool Aligned, class X>
void NumeratorStepsF64(const X* x, double* w, int64_t count, const double* pairs, int64_t runOrder) {
    const int64_t order = Fixed >= 0 ? Fixed : runOrder;
    auto tap = [pairs](int64_t j) { return _mm_load_pd(pairs + 2 * j); };
    // Outputs k and k + 1; m = order - j is the input's offset from x + k.
    auto two = [&](int64_t k) {
        const X* xk = x + k;
        __m128d acc = _mm_mul_pd(tap(order), Load2At<Aligned>(xk));
        int64_t m = 1;
        if constexpr (Fixed < 0) {
            for (; m + 3 <= order; m += 4) {  // m is 1 more than a multiple of 4: odd, even, odd, even
                acc = _mm_add_pd(acc, _mm_mul_pd(tap(order - m), Load2(xk + m)));
                acc = _mm_add_pd(acc, _mm_mul_pd(tap(order - m - 1), Load2At<Aligned>(xk + m + 1)));
                acc = _mm_add_pd(acc, _mm_mul_pd(tap(order - m - 2), Load2(xk + m + 2)));
                acc = _mm_add_pd(acc, _mm_mul_pd(tap(order - m - 3), Load2At<Aligned>(xk + m + 3)));
            }
            for (; m <= order; ++m) acc = _mm_add_pd(acc, _mm_mul_pd(tap(order - m), Load2(xk + m)));
        } else {
            for (; m <= order; ++m) {  // a constant count: unrolled
                const __m128d v = (m & 1) == 0 ? Load2At<Aligned>(xk + m) : Load2(xk + m);
                acc = _mm_add_pd(acc, _mm_mul_pd(tap(order - m), v));
            }
        }
        _mm_store_pd(w + k, acc);
    };
    auto one = [&](int64_t k) {
        double acc = pairs[2 * order] * static_cast<double>(x[k]);
        for (int64_t j = order - 1; j >= 0; --j) acc = acc + pairs[2 * j] * static_cast<double>(x[k + order - j]);
        w[k] = acc;
    };
    int64_t k = 0;
    if (Fixed >= 0 && Fixed <= 2) {
        for (; k + 8 <= count; k += 8) {
            two(k);
            two(k + 2);
            two(k + 4);
            two(k + 6);
        }
        if (k + 4 <= count) {
            two(k);
            two(k + 2);
            k += 4;
        }
        if (k + 2 <= count) {
            two(k);
            k += 2;
        }
    } else {
        for (; k + 4 <= count; k += 4) {
            two(k);
            two(k + 2);
        }
        if (k + 2 <= count) {
            two(k);
            k += 2;
        }
    }
    for (; k < count; ++k) one(k);
}

template <int Fixed, class X>
void NumeratorAligned(const X* x, double* w, int64_t count, const double* pairs, int64_t order) {
    if ((reinterpret_cast<uintptr_t>(x) & 15) == 0) {
        NumeratorStepsF64<Fixed, true>(x, w, count, pairs, order);
    } else {
        NumeratorStepsF64<Fixed, false>(x, w, count, pairs, order);
    }
}

// The unrolled forms for the orders 0 to 3, the general one above, each with a loop for inputs on a
// 16-byte boundary and one for any other.
// Also known as VecIirBlockNumeratorF64Kernel_<Path> and VecIirBlockNumeratorF32F64Kernel_<Path> (at order
// 2 also VecIirBlockNumeratorOrder2F64Kernel_<Path>), and the real numerator parts of integer data.
template <class X>
void NumeratorF64(const X* x, double* w, int64_t count, const double* pairs, int64_t order) {
    switch (order) {
    case 0: NumeratorAligned<0>(x, w, count, pairs, order); break;
    case 1: NumeratorAligned<1>(x, w, count, pairs, order); break;
    case 2: NumeratorAligned<2>(x, w, count, pairs, order); break;
    case 3: NumeratorAligned<3>(x, w, count, pairs, order); break;
    default: NumeratorAligned<-1>(x, w, count, pairs, order); break;
    }
}

// y[t] = w[t-N] + sum of ck·y[t-k] for t in [N, N + count), from y[0..N-1]; four outputs per step
// from the table, the remaining ones one at a time. Every output also goes to out (see NoOutput).
// Also known as VecIirBlockRecursiveF64Kernel_<Path> (NoOutput), VecIirBlockRecursiveF32F64Kernel_<Path>
// (FloatOutput) and, at order 2, VecIirBlockRecursiveOrder2F64Kernel_<Path>; with integer outputs the
// recursive parts of integer data. Order 2 keeps the two previous outputs in registers; without
// StoreAll it then stores only the last two outputs of the four-output steps into y, behind them the
// ones formed one at a time. Fixed is the order of a form unrolled for it (1 to 4), else 0 for the
// general form.
template <int Fixed, class Out, bool StoreAll>
void RecursiveOrderF64(const double* w, double* y, int64_t count, const double* table, int64_t runOrder,
                       const Out& out) {
    const int64_t order = Fixed > 0 ? Fixed : runOrder;
    const double* tail = table + 4 * order;
    const __m128d t0l = _mm_load_pd(tail), t0h = _mm_load_pd(tail + 2);
    int64_t t = order;
    const int64_t end = order + count;
    // Entries 4, 8 and 9 of the tail are its zeros: w1 does not weigh y[t], w2 neither y[t] nor y[t+1].
    // Their products are formed from the work value's sign on a zero, which gives the product of every
    // finite value bit for bit: the work value itself would make an infinity turn the outputs before it
    // into NaN.
    const __m128d signLow = _mm_castsi128_pd(_mm_set_epi64x(-1, INT64_MIN)), sign = _mm_set1_pd(-0.0);
    auto numeratorPart = [&](const double* wv, __m128d& lo, __m128d& hi) {
        const __m128d t1l = _mm_load_pd(tail + 4), t1h = _mm_load_pd(tail + 6), t2l = _mm_load_pd(tail + 8),
                      t2h = _mm_load_pd(tail + 10);
        const __m128d w0 = _mm_set1_pd(wv[0]), w1 = _mm_set1_pd(wv[1]), w2 = _mm_set1_pd(wv[2]);
        lo = _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, t0l), _mm_mul_pd(_mm_and_pd(w1, signLow), t1l)),
                        _mm_mul_pd(_mm_and_pd(w2, sign), t2l));
        hi = _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, t0h), _mm_mul_pd(w1, t1h)),
                        _mm_add_pd(_mm_mul_pd(w2, t2h), _mm_set_pd(wv[3], 0.0)));
    };
    if constexpr (Fixed == 2) {
        // The two previous outputs stay in registers from step to step. The work values' responses come
        // from the tail's first column alone (1, c1, c1²+c2, c1³+2c1c2), and the terms that would be
        // zero are not formed: an infinite work value must not turn its outputs before it into NaN.
        const __m128d r0l = _mm_load_pd(table), r0h = _mm_load_pd(table + 2), r1l = _mm_load_pd(table + 4),
                      r1h = _mm_load_pd(table + 6);
        const __m128d column12 = _mm_loadu_pd(tail + 1);
        __m128d yPrev2 = _mm_set1_pd(y[0]), yPrev1 = _mm_set1_pd(y[1]);
        for (; t + 4 <= end; t += 4) {
            const double* wv = w + t - 2;
            const __m128d w0 = _mm_set1_pd(wv[0]), w1 = _mm_set1_pd(wv[1]), w2 = _mm_set1_pd(wv[2]);
            // Adding -0 leaves every value as it is, a zero's sign included.
            __m128d lo = _mm_add_pd(_mm_mul_pd(w0, t0l), _mm_set_pd(wv[1], -0.0));
            __m128d hi = _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, t0h), _mm_mul_pd(w1, column12)),
                                    _mm_add_pd(_mm_mul_pd(w2, t0l), _mm_set_pd(wv[3], -0.0)));
            lo = _mm_add_pd(lo, _mm_add_pd(_mm_mul_pd(yPrev2, r1l), _mm_mul_pd(yPrev1, r0l)));
            hi = _mm_add_pd(hi, _mm_add_pd(_mm_mul_pd(yPrev2, r1h), _mm_mul_pd(yPrev1, r0h)));
            if (StoreAll) {
                _mm_storeu_pd(y + t, lo);
                _mm_storeu_pd(y + t + 2, hi);
            }
            out.Put4(t, lo, hi);
            yPrev2 = _mm_unpacklo_pd(hi, hi);
            yPrev1 = _mm_unpackhi_pd(hi, hi);
        }
        if (!StoreAll && t > order) _mm_storeu_pd(y + t - 2, _mm_unpacklo_pd(yPrev2, yPrev1));
    } else {
        // Orders 1, 3 and 4 keep the last outputs in registers from step to step; higher orders read
        // them back from y. The same sums either way.
        double recent[4] = {};  // y[t-1], y[t-2], y[t-3], y[t-4]
        if constexpr (Fixed > 0) {
            for (int64_t j = 0; j < order; ++j) recent[j] = y[t - 1 - j];
        }
        for (; t + 4 <= end; t += 4) {
            __m128d lo, hi;
            numeratorPart(w + t - order, lo, hi);
#pragma GCC unroll 4
            for (int64_t j = 0; j < order; ++j) {
                const __m128d yv = _mm_set1_pd(Fixed > 0 ? recent[j] : y[t - 1 - j]);
                lo = _mm_add_pd(lo, _mm_mul_pd(yv, _mm_load_pd(table + 4 * j)));
                hi = _mm_add_pd(hi, _mm_mul_pd(yv, _mm_load_pd(table + 4 * j + 2)));
            }
            _mm_storeu_pd(y + t, lo);
            _mm_storeu_pd(y + t + 2, hi);
            out.Put4(t, lo, hi);
            if constexpr (Fixed > 0) {
                _mm_storeh_pd(&recent[0], hi);
                _mm_storel_pd(&recent[1], hi);
                _mm_storeh_pd(&recent[2], lo);
                _mm_storel_pd(&recent[3], lo);
            }
        }
    }
    for (; t < end; ++t) {
        double acc = w[t - order];
        if constexpr (Fixed == 2) {
            // The older output first: (w + c2·y[t-2]) + c1·y[t-1].
            acc = (acc + table[4] * y[t - 2]) + table[0] * y[t - 1];
        } else {
            for (int64_t k = 1; k <= order; ++k) acc = acc + table[4 * (k - 1)] * y[t - k];
        }
        y[t] = acc;
        out.Put1(t, acc);
    }
}

// y[t] = w[t-N] + sum of ck·y[t-k] for t in [N, N + count), from y[0..N-1]: the form of the order.
template <class Out, bool StoreAll = true>
void RecursiveF64(const double* w, double* y, int64_t count, const double* table, int64_t order, const Out& out) {
    switch (order) {
    case 1: RecursiveOrderF64<1, Out, StoreAll>(w, y, count, table, order, out); break;
    case 2: RecursiveOrderF64<2, Out, StoreAll>(w, y, count, table, order, out); break;
    case 3: RecursiveOrderF64<3, Out, StoreAll>(w, y, count, table, order, out); break;
    case 4: RecursiveOrderF64<4, Out, StoreAll>(w, y, count, table, order, out); break;
    default: RecursiveOrderF64<0, Out, StoreAll>(w, y, count, table, order, out); break;
    }
}

// One sample through a direct form: y = B0 x + s0, then sj = (B(j+1) x - A(j+1) y) + s(j+1); the last
// delay element is read as 0 and never written. Scalar, one delay value after the other (on the Avx
// path the float direct form's one-sample kernel of order 2, also known as
// VecIirSampleDirectScalarF32Kernel_Avx and VecIirDirectSampleF32Kernel_Avx).
template <class T>
inline T SampleDirectScalar(T x, const T* taps, T* s, int64_t order) {
    if (order <= 0) return x * taps[0];
    const T y = taps[0] * x + s[0];
    const T* a = taps + order;
    for (int64_t j = 0; j < order; ++j) s[j] = (taps[j + 1] * x - a[j + 1] * y) + s[j + 1];
    return y;
}

// The same values with the delay values updated as vectors, in ascending order (a step reads the
// values behind the ones it writes before any later step overwrites them): doubles two per step with
// aligned stores into the 16-byte aligned delay line, then one; floats four per step, then two, then
// one. Also known as VecIirSampleDirectF64Kernel_<Path> and VecIirSampleDirectF32Kernel_<Path>; for float
// data also VecIirDirectSampleF32_<Path>.
inline double SampleDirect(double x, const double* taps, double* s, int64_t order) {
    if (order <= 0) return x * taps[0];
    const double y = taps[0] * x + s[0];
    const double* a = taps + order;
    const __m128d xv = _mm_set1_pd(x), yv = _mm_set1_pd(y);
    int64_t j = 0;
    for (; j + 2 <= order; j += 2) {
        const __m128d v =
            _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(taps + j + 1), xv), _mm_mul_pd(_mm_loadu_pd(a + j + 1), yv));
        _mm_store_pd(s + j, _mm_add_pd(v, _mm_loadu_pd(s + j + 1)));
    }
    if (j < order) s[j] = (taps[j + 1] * x - a[j + 1] * y) + s[j + 1];
    return y;
}
inline float SampleDirect(float x, const float* taps, float* s, int64_t order) {
    if (order <= 0) return x * taps[0];
    const float y = taps[0] * x + s[0];
    const float* a = taps + order;
    const __m128 xv = _mm_set1_ps(x), yv = _mm_set1_ps(y);
    int64_t j = 0;
    for (; j + 4 <= order; j += 4) {
        const __m128 v =
            _mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(taps + j + 1), xv), _mm_mul_ps(_mm_loadu_ps(a + j + 1), yv));
        _mm_storeu_ps(s + j, _mm_add_ps(v, _mm_loadu_ps(s + j + 1)));
    }
    if (j + 2 <= order) {
        auto load2 = [](const float* p) {
            return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        };
        const __m128 v = _mm_sub_ps(_mm_mul_ps(load2(taps + j + 1), xv), _mm_mul_ps(load2(a + j + 1), yv));
        _mm_storel_pi(reinterpret_cast<__m64*>(s + j), _mm_add_ps(v, load2(s + j + 1)));
        j += 2;
    }
    if (j < order) s[j] = (taps[j + 1] * x - a[j + 1] * y) + s[j + 1];
    return y;
}

// One sample through every section, from the rows B0 B0 B1 B2 c1 c2; a section's new delay pair goes
// to the 16-byte aligned delay line with one aligned store. Also known as VecIirSampleBiquadF64Kernel_<Path>.
inline double SampleBiquadF64(double x, const double* rows, double* delay, int64_t sections) {
    for (int64_t s = 0; s < sections; ++s) {
        const double* e = rows + 6 * s;
        double* d = delay + 2 * s;
        const double y = e[0] * x + d[0];
        const double d0 = e[2] * x + (e[4] * y + d[1]);
        const double d1 = e[3] * x + e[5] * y;
        _mm_store_pd(d, _mm_set_pd(d1, d0));
        x = y;
    }
    return x;
}

// One biquad section over a chunk of n > 2 samples by the block method. u is the section's input
// (the caller's data or double outputs of the previous section), y receives the double outputs (it may
// be u), f (ToFloat) the outputs rounded to float.
template <class U, bool ToFloat>
void BiquadSectionF64(const U* u, double* y, float* f, int64_t n, const double* numerator, const double* table,
                      const double* taps, double* d, double* work) {
    const double b0 = taps[0], b1 = taps[1], b2 = taps[2], a1 = taps[3];
    NumeratorF64(u, work, n - 2, numerator, 2);
    const double u0 = u[0], u1 = u[1], last2 = u[n - 2], last1 = u[n - 1];
    const double y0 = b0 * u0 + d[0];
    const double y1 = ((b0 * u1 + b1 * u0) - a1 * y0) + d[1];
    // The numerator half of the new delay values, read before the outputs overwrite the inputs.
    const double s0 = b2 * last2 + b1 * last1, s1 = b2 * last1;
    y[0] = y0;
    y[1] = y1;
    if (ToFloat) {
        f[0] = static_cast<float>(y0);
        f[1] = static_cast<float>(y1);
    }
    if constexpr (ToFloat) {
        RecursiveF64(work, y, n - 2, table, 2, FloatOutput{f});
    } else {
        RecursiveF64(work, y, n - 2, table, 2, NoOutput{});
    }
    const double c1 = table[0], c2 = table[4];
    d[0] = (c2 * y[n - 2] + c1 * y[n - 1]) + s0;
    d[1] = c2 * y[n - 1] + s1;
}

// The recursion of a one-section cascade (its VecIirBlockRecursiveOrder2F64Kernel_<Path>, and
// VecIirBlockRecursiveF32F64Kernel_<Path> at order 2 with FloatOutput): y[t] = w[t-2] + c1·y[t-1] +
// c2·y[t-2] for t in [2, 2 + count), from y[0] and y[1], four outputs per step from the section's
// 20-value table with every one of its terms formed, the last count mod 4 outputs one at a time as
// (w + c1·y[t-1]) + c2·y[t-2]. Every output goes to y and to out. The products by the tail's zeros are
// formed as the work value's sign on a zero, which is the product for every finite value: the product
// itself would make an infinite work value turn the outputs before it into NaN. The crossover's lane
// banks form exactly these sums, so that a bank gives each lane the samples of a one-section state bit
// for bit.
template <class Out>
void RecursiveOrder2TableF64(const double* w, double* y, int64_t count, const double* table, const Out& out) {
    const __m128d zero = _mm_setzero_pd(), sign = _mm_set1_pd(-0.0);
    __m128d yPrev2 = _mm_set1_pd(y[0]), yPrev1 = _mm_set1_pd(y[1]);
    int64_t t = 2;
    const int64_t end = 2 + count;
    for (; t + 4 <= end; t += 4) {
        const __m128d w01 = _mm_load_pd(w + t - 2), w23 = _mm_load_pd(w + t);
        const __m128d w0 = _mm_unpacklo_pd(w01, w01), w1 = _mm_unpackhi_pd(w01, w01), w2 = _mm_unpacklo_pd(w23, w23);
        // Entries 12, 16 and 17 are the tail's zeros: w1 weighs y[t+1] alone, w2 neither y[t] nor y[t+1].
        const __m128d w1Terms = _mm_move_sd(_mm_mul_pd(w1, _mm_load_pd(table + 12)), _mm_and_pd(w1, sign));
        __m128d lo = _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, _mm_load_pd(table + 8)), w1Terms), _mm_and_pd(w2, sign));
        __m128d hi =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, _mm_load_pd(table + 10)), _mm_mul_pd(w1, _mm_load_pd(table + 14))),
                       _mm_add_pd(_mm_mul_pd(w2, _mm_load_pd(table + 18)), _mm_unpackhi_pd(zero, w23)));
        lo = _mm_add_pd(lo,
                        _mm_add_pd(_mm_mul_pd(yPrev2, _mm_load_pd(table + 4)), _mm_mul_pd(yPrev1, _mm_load_pd(table))));
        hi = _mm_add_pd(
            hi, _mm_add_pd(_mm_mul_pd(yPrev2, _mm_load_pd(table + 6)), _mm_mul_pd(yPrev1, _mm_load_pd(table + 2))));
        _mm_storeu_pd(y + t, lo);
        _mm_storeu_pd(y + t + 2, hi);
        out.Put4(t, lo, hi);
        yPrev2 = _mm_unpacklo_pd(hi, hi);
        yPrev1 = _mm_unpackhi_pd(hi, hi);
    }
    const double c1 = table[0], c2 = table[4];
    for (; t < end; ++t) {
        y[t] = (w[t - 2] + c1 * y[t - 1]) + c2 * y[t - 2];
        out.Put1(t, y[t]);
    }
}

// The block method for a one-section cascade over a chunk of n > 4 samples: the numerator sums of the
// whole chunk into workBuffer, the first two outputs from the compact taps and the delay values, the
// numerator half of the new delay values from the last two inputs (read before the outputs overwrite
// them in place), the recursion, then the feedback half from the last two outputs. The double outputs
// go to the caller's array for double data and to historyBuffer for float data, which receives them
// rounded to float.
template <class D>
void BiquadOneSectionF64(const D* x, D* out, int64_t n, VecIirState* state) {
    constexpr bool floatData = std::is_same_v<D, float>;
    const double* taps = static_cast<const double*>(state->taps);
    const double* numerator = static_cast<const double*>(state->blockNumeratorTaps);
    const double* table = static_cast<const double*>(state->blockRecursionTable);
    double* d = static_cast<double*>(state->delayLine);
    double* work = static_cast<double*>(state->workBuffer);
    const double b0 = taps[0], b1 = taps[1], b2 = taps[2], a1 = taps[3];
    NumeratorF64(x, work, n - 2, numerator, 2);
    const double u0 = static_cast<double>(x[0]), u1 = static_cast<double>(x[1]);
    const double last2 = static_cast<double>(x[n - 2]), last1 = static_cast<double>(x[n - 1]);
    const double y0 = b0 * u0 + d[0];
    const double y1 = ((b0 * u1 + b1 * u0) - a1 * y0) + d[1];
    const double s0 = b2 * last2 + b1 * last1, s1 = b2 * last1;
    double* y;
    if constexpr (floatData) {
        y = static_cast<double*>(state->historyBuffer);
        out[0] = static_cast<float>(y0);
        out[1] = static_cast<float>(y1);
    } else {
        y = out;
    }
    y[0] = y0;
    y[1] = y1;
    if constexpr (floatData) {
        RecursiveOrder2TableF64(work, y, n - 2, table, FloatOutput{out});
    } else {
        RecursiveOrder2TableF64(work, y, n - 2, table, NoOutput{});
    }
    const double c1 = table[0], c2 = table[4];
    d[0] = (c2 * y[n - 2] + c1 * y[n - 1]) + s0;
    d[1] = c2 * y[n - 1] + s1;
}

// Order 0 on the SIMD paths: the path's multiply-by-constant operation (a gain of 1 copies, a gain of 0
// writes +0 whatever the input, any other gain multiplies in the data's precision); its status is
// dropped, the chunk being non-empty and the pointers the caller's checked ones.
void GainF64(const double* src, double gain, double* dst, int32_t n) {
    (void)VEC_IIR_NAME(VecMulConstF64)(src, gain, dst, n);
}
void GainF32(const float* src, float gain, float* dst, int32_t n) {
    (void)VEC_IIR_NAME(VecMulConstF32)(src, gain, dst, n);
}

// D is the data type: double, or float with double state.
template <class D>
void FilterBiquadF64(const D* src, D* dst, int32_t len, VecIirState* state) {
    constexpr bool floatData = std::is_same_v<D, float>;
    const int64_t sections = state->sectionCount;
    const double* taps = static_cast<const double*>(state->taps);
    double* delay = static_cast<double*>(state->delayLine);
    const double* numerator = static_cast<const double*>(state->blockNumeratorTaps);
    const double* table = static_cast<const double*>(state->blockRecursionTable);
    const double* expanded = static_cast<const double*>(state->expandedTaps);
    double* work = static_cast<double*>(state->workBuffer);
    double* history = static_cast<double*>(state->historyBuffer);
    for (int64_t done = 0; done < len;) {
        const int64_t n = ChunkLength(len - done);
        const D* x = src + done;
        D* out = dst + done;
        if (n <= 4 * sections) {
            for (int64_t i = 0; i < n; ++i) {
                out[i] = static_cast<D>(SampleBiquadF64(static_cast<double>(x[i]), expanded, delay, sections));
            }
        } else if (sections == 1) {
            BiquadOneSectionF64(x, out, n, state);
        } else {
            // The whole chunk through the first section, then through the second, and so on.
            for (int64_t s = 0; s < sections; ++s) {
                const double* nt = numerator + 6 * s;
                const double* rt = table + 20 * s;
                const double* ct = taps + 5 * s;
                double* d = delay + 2 * s;
                if constexpr (!floatData) {
                    BiquadSectionF64<double, false>(s == 0 ? x : out, out, nullptr, n, nt, rt, ct, d, work);
                } else {
                    // Between sections the signal stays in double, in historyBuffer.
                    const bool last = s == sections - 1;
                    if (s == 0 && last) {
                        BiquadSectionF64<float, true>(x, history, out, n, nt, rt, ct, d, work);
                    } else if (s == 0) {
                        BiquadSectionF64<float, false>(x, history, nullptr, n, nt, rt, ct, d, work);
                    } else if (last) {
                        BiquadSectionF64<double, true>(history, history, out, n, nt, rt, ct, d, work);
                    } else {
                        BiquadSectionF64<double, false>(history, history, nullptr, n, nt, rt, ct, d, work);
                    }
                }
            }
        }
        done += n;
    }
}

// ---------------------------------------------------------------------------------------------------
// Lane banks (VecIirFilterLanesF64): up to four signals side by side, one lane of a register each,
// every section computed with exactly the products and sums of BiquadOneSectionF64<double> (and
// of SampleBiquadF64 for chunks of up to four samples), the addend added to each section's outputs.
// The block method's products by the exact 1 of its table are left out (x * 1 is x for every x); its
// products by 0 stay as the sign of the value on a zero and its sum with 0 stays, for the signs of
// zeros.

// Rows of a packed section, each four lanes wide: the compact taps b0 b1 b2 a1, then the distinct
// values of BuildBiquadTable's first eight entries (its entries 0, 4, 1, 2, 3, 5, 6, 7).
constexpr int32_t LaneB0 = 0, LaneB1 = 1, LaneB2 = 2, LaneA1 = 3, LaneC1 = 4, LaneC2 = 5, LaneG = 6, LaneH = 7,
                  LaneR3 = 8, LaneP = 9, LaneL = 10, LaneR7 = 11, LaneRows = 12;
static_assert(LaneRows * VecIirMaxLanes <= VecIirLaneCoefficients, "a packed section holds every row");

// The lane of the bank that a register lane l takes: its own, or past the bank's lanes the first lane
// of its pair (lane 0 without one), so that a padded lane repeats a real lane's work exactly.
inline int32_t PaddedLane(int32_t l, int32_t lanes) { return l < lanes ? l : (l & ~1) < lanes ? (l & ~1) : 0; }

void PackLanesF64(const double* const* taps, int32_t lanes, int32_t sections, double* packed) {
    for (int64_t s = 0; s < sections; ++s) {
        double* rows = packed + s * VecIirLaneCoefficients;
        for (int32_t l = 0; l < VecIirMaxLanes; ++l) {
            const double* t = taps[s * lanes + PaddedLane(l, lanes)];
            const double r = 1.0 / t[3];
            double table[20];
            BuildBiquadTable(t[4] * -r, t[5] * -r, table);
            const double row[LaneRows] = {t[0] * r, t[1] * r, t[2] * r, t[4] * r, table[0], table[4],
                                          table[1], table[2], table[3], table[5], table[6], table[7]};
            for (int32_t k = 0; k < LaneRows; ++k) rows[k * VecIirMaxLanes + l] = row[k];
        }
    }
}

// Registers of W lanes: one 128-bit register for two lanes, one 256-bit register for four (the Avx
// path only). Every operation works lane by lane.
template <int W>
struct LaneVector;

template <>
struct LaneVector<2> {
    __m128d v;
    static LaneVector Load(const double* p) { return {_mm_loadu_pd(p)}; }
    static LaneVector Splat(double x) { return {_mm_set1_pd(x)}; }
    void Store(double* p) const { _mm_storeu_pd(p, v); }
    friend LaneVector operator+(LaneVector a, LaneVector b) { return {_mm_add_pd(a.v, b.v)}; }
    friend LaneVector operator-(LaneVector a, LaneVector b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend LaneVector operator*(LaneVector a, LaneVector b) { return {_mm_mul_pd(a.v, b.v)}; }
    // Every lane's value times +0 for a finite value, and a zero of its sign for any other.
    static LaneVector SignedZero(LaneVector a) { return {_mm_and_pd(a.v, _mm_set1_pd(-0.0))}; }
    // x[k] = every lane's sample t + k.
    static void Gather(const double* const* src, int64_t t, LaneVector* x) {
        const __m128d a0 = _mm_loadu_pd(src[0] + t), a1 = _mm_loadu_pd(src[0] + t + 2);
        const __m128d b0 = _mm_loadu_pd(src[1] + t), b1 = _mm_loadu_pd(src[1] + t + 2);
        x[0].v = _mm_unpacklo_pd(a0, b0);
        x[1].v = _mm_unpackhi_pd(a0, b0);
        x[2].v = _mm_unpacklo_pd(a1, b1);
        x[3].v = _mm_unpackhi_pd(a1, b1);
    }
    // Samples t .. t + 3 of the first `lanes` lanes into their rows.
    static void Scatter(double* const* dst, int64_t t, const LaneVector* x, int32_t lanes) {
        _mm_storeu_pd(dst[0] + t, _mm_unpacklo_pd(x[0].v, x[1].v));
        _mm_storeu_pd(dst[0] + t + 2, _mm_unpacklo_pd(x[2].v, x[3].v));
        if (lanes < 2) return;
        _mm_storeu_pd(dst[1] + t, _mm_unpackhi_pd(x[0].v, x[1].v));
        _mm_storeu_pd(dst[1] + t + 2, _mm_unpackhi_pd(x[2].v, x[3].v));
    }
};

#if VEC_PATH_IS_AVX
template <>
struct LaneVector<4> {
    __m256d v;
    static LaneVector Load(const double* p) { return {_mm256_loadu_pd(p)}; }
    static LaneVector Splat(double x) { return {_mm256_set1_pd(x)}; }
    void Store(double* p) const { _mm256_storeu_pd(p, v); }
    friend LaneVector operator+(LaneVector a, LaneVector b) { return {_mm256_add_pd(a.v, b.v)}; }
    friend LaneVector operator-(LaneVector a, LaneVector b) { return {_mm256_sub_pd(a.v, b.v)}; }
    friend LaneVector operator*(LaneVector a, LaneVector b) { return {_mm256_mul_pd(a.v, b.v)}; }
    static LaneVector SignedZero(LaneVector a) { return {_mm256_and_pd(a.v, _mm256_set1_pd(-0.0))}; }
    // A 4 x 4 transpose of the lanes' rows t .. t + 3.
    static void Gather(const double* const* src, int64_t t, LaneVector* x) {
        const __m256d r0 = _mm256_loadu_pd(src[0] + t), r1 = _mm256_loadu_pd(src[1] + t);
        const __m256d r2 = _mm256_loadu_pd(src[2] + t), r3 = _mm256_loadu_pd(src[3] + t);
        const __m256d a = _mm256_unpacklo_pd(r0, r1), b = _mm256_unpackhi_pd(r0, r1);
        const __m256d c = _mm256_unpacklo_pd(r2, r3), d = _mm256_unpackhi_pd(r2, r3);
        x[0].v = _mm256_permute2f128_pd(a, c, 0x20);
        x[1].v = _mm256_permute2f128_pd(b, d, 0x20);
        x[2].v = _mm256_permute2f128_pd(a, c, 0x31);
        x[3].v = _mm256_permute2f128_pd(b, d, 0x31);
    }
    static void Scatter(double* const* dst, int64_t t, const LaneVector* x, int32_t lanes) {
        const __m256d a = _mm256_unpacklo_pd(x[0].v, x[1].v), b = _mm256_unpackhi_pd(x[0].v, x[1].v);
        const __m256d c = _mm256_unpacklo_pd(x[2].v, x[3].v), d = _mm256_unpackhi_pd(x[2].v, x[3].v);
        _mm256_storeu_pd(dst[0] + t, _mm256_permute2f128_pd(a, c, 0x20));
        _mm256_storeu_pd(dst[1] + t, _mm256_permute2f128_pd(b, d, 0x20));
        if (lanes > 2) _mm256_storeu_pd(dst[2] + t, _mm256_permute2f128_pd(a, c, 0x31));
        if (lanes > 3) _mm256_storeu_pd(dst[3] + t, _mm256_permute2f128_pd(b, d, 0x31));
    }
};
#endif

// The most sections whose running values the kernel keeps at once; longer banks go through in groups.
constexpr int64_t LaneGroup = 64;

// The running values of a group of sections, W lanes each.
template <int W>
struct LaneGroupState {
    alignas(32) double d0[LaneGroup][W];  // the delay values
    alignas(32) double d1[LaneGroup][W];
    alignas(32) double u2[LaneGroup][W];  // a section's inputs two and one samples back
    alignas(32) double u1[LaneGroup][W];
    alignas(32) double y2[LaneGroup][W];  // its outputs two and one samples back
    alignas(32) double y1[LaneGroup][W];
};

// One chunk of n samples through `count` sections (packed rows from `rows`), from the W lane rows x to
// the first `lanes` lane rows y (the caller gives a lane past them a real lane's row, taps and delay
// values: it repeats that lane's work and stores nothing). Every input of a sample is read before its
// output is written, so that a lane may run in place.
template <int W>
void LaneChunk(const double* const* x, double* const* y, int32_t lanes, const double* rows, int64_t count, int64_t n,
               double addend, LaneGroupState<W>& g) {
    using V = LaneVector<W>;
    const V add = V::Splat(addend), zero = V::Splat(0.0);
    // Sample i of every lane, and back.
    auto in = [&](int64_t i) {
        alignas(32) double v[W];
        for (int32_t l = 0; l < W; ++l) v[l] = x[l][i];
        return V::Load(v);
    };
    auto out = [&](int64_t i, V value) {
        alignas(32) double v[W];
        value.Store(v);
        for (int32_t l = 0; l < lanes; ++l) y[l][i] = v[l];
    };
    auto row = [rows](int64_t s, int32_t k) { return V::Load(rows + s * VecIirLaneCoefficients + k * VecIirMaxLanes); };

    if (n <= 4) {
        // Sample by sample, as SampleBiquadF64 (rows B0 B0 B1 B2 c1 c2).
        for (int64_t i = 0; i < n; ++i) {
            V u = in(i);
            for (int64_t s = 0; s < count; ++s) {
                const V d0 = V::Load(g.d0[s]), d1 = V::Load(g.d1[s]);
                const V v = row(s, LaneB0) * u + d0;
                (row(s, LaneB1) * u + (row(s, LaneC1) * v + d1)).Store(g.d0[s]);
                (row(s, LaneB2) * u + row(s, LaneC2) * v).Store(g.d1[s]);
                u = v + add;
            }
            out(i, u);
        }
        return;
    }

    // The first two outputs of every section, from the compact taps and the delay values.
    V u0 = in(0), u1 = in(1);
    for (int64_t s = 0; s < count; ++s) {
        const V b0 = row(s, LaneB0);
        const V v0 = b0 * u0 + V::Load(g.d0[s]);
        const V v1 = ((b0 * u1 + row(s, LaneB1) * u0) - row(s, LaneA1) * v0) + V::Load(g.d1[s]);
        u0.Store(g.u2[s]);
        u1.Store(g.u1[s]);
        v0.Store(g.y2[s]);
        v1.Store(g.y1[s]);
        u0 = v0 + add;
        u1 = v1 + add;
    }
    out(0, u0);
    out(1, u1);

    // Four outputs per step through every section, the signal between sections in registers. One
    // section's step depends on the previous section's outputs of the same step, a chain longer than a
    // step's work: two steps go through each section together, so that the second's chain overlaps the
    // first's (it waits only for the first's last outputs of that section).
    auto step = [&](const double* r, V* v, V& p2, V& p1, V& q2, V& q1) {
        auto at = [r](int32_t k) { return V::Load(r + k * VecIirMaxLanes); };
        const V b0 = at(LaneB0), b1 = at(LaneB1), b2 = at(LaneB2), c1 = at(LaneC1);
        const V w0 = (b2 * p2 + b1 * p1) + b0 * v[0];
        const V w1 = (b2 * p1 + b1 * v[0]) + b0 * v[1];
        const V w2 = (b2 * v[0] + b1 * v[1]) + b0 * v[2];
        const V w3 = (b2 * v[1] + b1 * v[2]) + b0 * v[3];
        const V z1 = V::SignedZero(w1), z2 = V::SignedZero(w2);
        const V o0 = ((w0 + z1) + z2) + (q2 * at(LaneC2) + q1 * c1);
        const V o1 = ((w0 * c1 + w1) + z2) + (q2 * at(LaneP) + q1 * at(LaneG));
        const V o2 = ((w0 * at(LaneG) + w1 * c1) + (w2 + zero)) + (q2 * at(LaneL) + q1 * at(LaneH));
        const V o3 = ((w0 * at(LaneH) + w1 * at(LaneG)) + (w2 * c1 + w3)) + (q2 * at(LaneR7) + q1 * at(LaneR3));
        p2 = v[2];
        p1 = v[3];
        q2 = o2;
        q1 = o3;
        v[0] = o0 + add;
        v[1] = o1 + add;
        v[2] = o2 + add;
        v[3] = o3 + add;
    };
    int64_t t = 2;
    for (; t + 8 <= n; t += 8) {
        V v[4], next[4];
        V::Gather(x, t, v);
        V::Gather(x, t + 4, next);
        for (int64_t s = 0; s < count; ++s) {
            const double* r = rows + s * VecIirLaneCoefficients;
            V p2 = V::Load(g.u2[s]), p1 = V::Load(g.u1[s]), q2 = V::Load(g.y2[s]), q1 = V::Load(g.y1[s]);
            step(r, v, p2, p1, q2, q1);
            step(r, next, p2, p1, q2, q1);
            p2.Store(g.u2[s]);
            p1.Store(g.u1[s]);
            q2.Store(g.y2[s]);
            q1.Store(g.y1[s]);
        }
        V::Scatter(y, t, v, lanes);
        V::Scatter(y, t + 4, next, lanes);
    }
    for (; t + 4 <= n; t += 4) {
        V v[4];
        V::Gather(x, t, v);
        for (int64_t s = 0; s < count; ++s) {
            V p2 = V::Load(g.u2[s]), p1 = V::Load(g.u1[s]), q2 = V::Load(g.y2[s]), q1 = V::Load(g.y1[s]);
            step(rows + s * VecIirLaneCoefficients, v, p2, p1, q2, q1);
            p2.Store(g.u2[s]);
            p1.Store(g.u1[s]);
            q2.Store(g.y2[s]);
            q1.Store(g.y1[s]);
        }
        V::Scatter(y, t, v, lanes);
    }

    // The last (n - 2) mod 4 outputs one at a time, section after section, and the new delay values.
    // u[j] and o[j] are a section's input and output at t - 2 + j.
    const int64_t rest = n - t;
    V u[6], o[6];
    for (int64_t j = 0; j < rest; ++j) u[2 + j] = in(t + j);
    for (int64_t s = 0; s < count; ++s) {
        const V b0 = row(s, LaneB0), b1 = row(s, LaneB1), b2 = row(s, LaneB2), c1 = row(s, LaneC1), c2 = row(s, LaneC2);
        u[0] = V::Load(g.u2[s]);
        u[1] = V::Load(g.u1[s]);
        o[0] = V::Load(g.y2[s]);
        o[1] = V::Load(g.y1[s]);
        for (int64_t j = 0; j < rest; ++j) {
            const V w = (b2 * u[j] + b1 * u[j + 1]) + b0 * u[j + 2];
            o[j + 2] = (w + c1 * o[j + 1]) + c2 * o[j];
        }
        const V s0 = b2 * u[rest] + b1 * u[rest + 1], s1 = b2 * u[rest + 1];
        ((c2 * o[rest] + c1 * o[rest + 1]) + s0).Store(g.d0[s]);
        (c2 * o[rest + 1] + s1).Store(g.d1[s]);
        for (int64_t j = 0; j < rest; ++j) u[2 + j] = o[2 + j] + add;
    }
    for (int64_t j = 0; j < rest; ++j) out(t + j, u[2 + j]);
}

// Lanes firstLane .. firstLane + W - 1 of the bank (those past its lanes padded), in groups of
// LaneGroup sections (the first from src to dst, the others in place in dst), each over the call in
// chunks of VecIirChunk samples.
template <int W>
void FilterLanesW(const double* const* src, double* const* dst, const double* packed, double* const* delay,
                  int32_t lanes, int32_t firstLane, int32_t sections, int32_t len, double addend) {
    const int32_t real = lanes - firstLane < W ? lanes - firstLane : W;
    int32_t lane[W];
    for (int32_t l = 0; l < W; ++l) lane[l] = PaddedLane(firstLane + l, lanes);
    LaneGroupState<W> g;
    for (int64_t first = 0; first < sections; first += LaneGroup) {
        const int64_t count = sections - first < LaneGroup ? sections - first : LaneGroup;
        for (int64_t s = 0; s < count; ++s)
            for (int32_t l = 0; l < W; ++l) {
                const double* d = delay[(first + s) * lanes + lane[l]];
                g.d0[s][l] = d[0];
                g.d1[s][l] = d[1];
            }
        for (int64_t done = 0; done < len;) {
            const int64_t n = ChunkLength(len - done);
            const double* x[W];
            double* y[W];
            for (int32_t l = 0; l < W; ++l) {
                x[l] = (first == 0 ? src[lane[l]] : dst[lane[l]]) + done;
                y[l] = dst[lane[l]] + done;
            }
            LaneChunk<W>(x, y, real, packed + first * VecIirLaneCoefficients + firstLane, count, n, addend, g);
            done += n;
        }
        for (int64_t s = 0; s < count; ++s)
            for (int32_t l = 0; l < real; ++l) {
                double* d = delay[(first + s) * lanes + firstLane + l];
                d[0] = g.d0[s][l];
                d[1] = g.d1[s][l];
            }
    }
}

// Four lanes in one 256-bit register on the Avx path; elsewhere two lanes at a time in 128-bit ones.
void FilterLanesF64(const double* const* src, double* const* dst, const double* packed, double* const* delay,
                    int32_t lanes, int32_t sections, int32_t len, double addend) {
#if VEC_PATH_IS_AVX
    if (lanes > 2) {
        FilterLanesW<4>(src, dst, packed, delay, lanes, 0, sections, len, addend);
        return;
    }
#endif
    for (int32_t firstLane = 0; firstLane < lanes; firstLane += 2)
        FilterLanesW<2>(src, dst, packed, delay, lanes, firstLane, sections, len, addend);
}

template <class D>
void FilterDirectF64(const D* src, D* dst, int32_t len, VecIirState* state) {
    constexpr bool floatData = std::is_same_v<D, float>;
    const int64_t order = state->delayLength;
    const double* taps = static_cast<const double*>(state->taps);
    const double* a = taps + order;
    double* s = static_cast<double*>(state->delayLine);
    const double* numerator = static_cast<const double*>(state->blockNumeratorTaps);
    const double* table = static_cast<const double*>(state->blockRecursionTable);
    double* work = static_cast<double*>(state->workBuffer);
    for (int64_t done = 0; done < len;) {
        const int64_t n = ChunkLength(len - done);
        const D* x = src + done;
        D* out = dst + done;
        done += n;
        if (order <= 0) {
            if constexpr (floatData) {
                GainF32(x, static_cast<float>(numerator[0]), out, static_cast<int32_t>(n));
            } else {
                GainF64(x, numerator[0], out, static_cast<int32_t>(n));
            }
            continue;
        }
        if (n <= 4 * order) {
            for (int64_t i = 0; i < n; ++i)
                out[i] = static_cast<D>(SampleDirect(static_cast<double>(x[i]), taps, s, order));
            continue;
        }
        // Double outputs: the caller's array for double data, historyBuffer for float data.
        double* y;
        if constexpr (floatData) {
            y = static_cast<double*>(state->historyBuffer);
        } else {
            y = out;
        }
        NumeratorF64(x, work, n - order, numerator, order);
        for (int64_t i = 0; i < order; ++i) {
            const double v = SampleDirect(static_cast<double>(x[i]), taps, s, order);
            y[i] = v;
            if constexpr (floatData) out[i] = static_cast<float>(v);
        }
        // The numerator half of the new delay line from the last N inputs, before step four overwrites
        // them in place (n > 4N keeps them clear of the first N outputs).
        for (int64_t i = 0; i < order; ++i) {
            double acc = 0.0;
            for (int64_t j = 0; j <= order - 1 - i; ++j)
                acc = acc + taps[order - j] * static_cast<double>(x[n - order + i + j]);
            s[i] = acc;
        }
        if constexpr (floatData) {
            RecursiveF64(work, y, n - order, table, order, FloatOutput{out});
        } else {
            RecursiveF64(work, y, n - order, table, order, NoOutput{});
        }
        for (int64_t i = 0; i < order; ++i) {
            for (int64_t j = 0; j <= order - 1 - i; ++j) s[i] = s[i] - a[order - j] * y[n - order + i + j];
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Float state: four-lane rows.

const __m128 Lane3Mask = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
// Every bit of lanes 1 to 3 (2 and 3) and the sign bit alone of lane 0 (of lanes 0 and 1).
const __m128 SignLane0 = _mm_castsi128_ps(_mm_set_epi32(-1, -1, -1, INT32_MIN));
const __m128 SignLanes01 = _mm_castsi128_ps(_mm_set_epi32(-1, -1, INT32_MIN, INT32_MIN));

// Four consecutive samples as floats, converted exactly; any alignment.
inline __m128 Load4(const float* p) { return _mm_loadu_ps(p); }
inline __m128 Load4(const int16_t* p) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));  // sign-extended
}

// The float feed-forward kernels' load schemes, one for each float offset O (0 to 3) of the input
// within 16 bytes at the first vector step, O = -1 for an input off its float boundary: the four
// samples from element i + t on (i a multiple of 4 from that step) come with an aligned load where
// O + t makes them 16-byte aligned, else with an unaligned one. 16-bit input has a single scheme.
template <int O>
inline __m128 LoadAt(const float* x, int64_t i, int64_t t) {
    return (O >= 0 && ((O + t) & 3) == 0) ? _mm_load_ps(x + i + t) : _mm_loadu_ps(x + i + t);
}
template <int O>
inline __m128 LoadAt(const int16_t* x, int64_t i, int64_t t) {
    return Load4(x + i + t);
}
// Calls f with the scheme of the float input x (as std::integral_constant), or -1's for 16-bit input.
template <class F>
inline void WithLoadScheme(const float* x, F&& f) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(x);
    if (a % 4 != 0) return f(std::integral_constant<int, -1>{});
    switch ((a >> 2) & 3) {
    case 0: return f(std::integral_constant<int, 0>{});
    case 1: return f(std::integral_constant<int, 1>{});
    case 2: return f(std::integral_constant<int, 2>{});
    default: return f(std::integral_constant<int, 3>{});
    }
}
template <class F>
inline void WithLoadScheme(const int16_t*, F&& f) {
    f(std::integral_constant<int, -1>{});
}

// Four outputs as two 8-byte stores, so that the destination needs only float alignment.
inline void Store4As2x8(float* p, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(p + 2), v);
}

// Where the float recursive parts put their outputs besides the float history (see NoOutput).
struct NoOutputF32 {
    void Put4(int64_t, __m128) const {}
    void Put1(int64_t, float) const {}
};

// One name for four-lane and one-lane float arithmetic, so that a bracketed sum is written once for the
// vector steps and the single outputs. The brackets of the float block method are part of its
// contract: every code path, and the 16-bit kernels on the same rows, must give the same bits.
inline __m128 Add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128 Mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline float Add(float a, float b) { return a + b; }
inline float Mul(float a, float b) { return a * b; }

// The numerator sum of orders 0 to 3 with their fixed brackets, for four consecutive outputs as lanes
// or for one: x(t) is the input t samples after the oldest one the output reads, b(j) the tap Bj.
template <int Order, class In, class Tap>
inline auto NumeratorSumLow(In x, Tap b) {
    if constexpr (Order == 0) {
        return Mul(x(0), b(0));
    } else if constexpr (Order == 1) {
        return Add(Mul(x(0), b(1)), Mul(x(1), b(0)));
    } else if constexpr (Order == 2) {
        return Add(Add(Mul(x(0), b(2)), Mul(x(1), b(1))), Mul(x(2), b(0)));
    } else {
        return Add(Add(Mul(x(0), b(3)), Mul(x(1), b(2))), Add(Mul(x(3), b(0)), Mul(x(2), b(1))));
    }
}

// Orders 0 and 1 take 16 outputs per step while at least 16 remain, then at most one step of 8 and one
// of 4; orders 2 and 3 take 8 per step, then at most one step of 4; the rest one at a time. The width
// changes no sum.
template <int Order, class X>
void NumeratorLowF32(const X* x, float* w, int64_t count, const float* rows) {
    __m128 b[Order + 1];
    for (int j = 0; j <= Order; ++j) b[j] = _mm_load_ps(rows + 4 * j);
    int64_t k = 0;
    WithLoadScheme(x, [&](auto scheme) {
        constexpr int O = decltype(scheme)::value;
        auto four = [&](int64_t at) {
            _mm_store_ps(w + at, NumeratorSumLow<Order>([&](int t) { return LoadAt<O>(x, at, t); },
                                                        [&](int j) { return b[j]; }));
        };
        if constexpr (Order <= 1) {
            for (; k + 16 <= count; k += 16) {
                four(k);
                four(k + 4);
                four(k + 8);
                four(k + 12);
            }
            if (k + 8 <= count) {
                four(k);
                four(k + 4);
                k += 8;
            }
        } else {
            for (; k + 8 <= count; k += 8) {
                four(k);
                four(k + 4);
            }
        }
        if (k + 4 <= count) {
            four(k);
            k += 4;
        }
    });
    for (; k < count; ++k) {
        w[k] = NumeratorSumLow<Order>([&](int t) { return static_cast<float>(x[k + t]); },
                                      [rows](int j) { return rows[4 * j]; });
    }
}

// w[k] = sum of Bj·x[k+N-j] for k in [0, count); rows holds each Bj four times. X is float or 16-bit
// input. Orders 0 to 3 have sums of their own; higher orders take the taps from BN down in groups of
// four (each the order-3 sum of its inputs and taps) onto an accumulator that starts at zero, and their
// single outputs add term by term from zero.
// Also known as VecIirBlockNumeratorF32Kernel_<Path> (VecIirDirectForwardF32Kernel_<Path>).
template <class X>
void NumeratorF32(const X* x, float* w, int64_t count, const float* rows, int64_t order) {
    switch (order) {
    case 0: return NumeratorLowF32<0>(x, w, count, rows);
    case 1: return NumeratorLowF32<1>(x, w, count, rows);
    case 2: return NumeratorLowF32<2>(x, w, count, rows);
    case 3: return NumeratorLowF32<3>(x, w, count, rows);
    default: break;
    }
    auto b = [rows](int64_t j) { return _mm_load_ps(rows + 4 * j); };
    int64_t k = 0;
    WithLoadScheme(x, [&](auto scheme) {
        constexpr int O = decltype(scheme)::value;
        for (; k + 4 <= count; k += 4) {
            __m128 acc = _mm_setzero_ps();
            int64_t t = 0;
            // The inputs from the group's first one on.
            auto in = [x, k, &t](int64_t u) { return LoadAt<O>(x, k, t + u); };
            for (; order + 1 - t >= 4; t += 4) {
                const int64_t lowest = order - t - 3;  // the group's taps B(lowest + 3) down to B(lowest)
                acc = Add(acc, NumeratorSumLow<3>(in, [&](int64_t j) { return b(lowest + j); }));
            }
            switch (order + 1 - t) {
            case 1: acc = Add(acc, NumeratorSumLow<0>(in, b)); break;
            case 2: acc = Add(acc, NumeratorSumLow<1>(in, b)); break;
            case 3: acc = Add(Add(acc, Mul(in(2), b(0))), Add(Mul(in(0), b(2)), Mul(in(1), b(1)))); break;
            default: break;
            }
            _mm_store_ps(w + k, acc);
        }
    });
    for (; k < count; ++k) {
        float acc = 0.0f;
        for (int64_t j = 0; j <= order; ++j) acc = acc + static_cast<float>(x[k + j]) * rows[4 * (order - j)];
        w[k] = acc;
    }
}

// The feed-forward pass of one float biquad section: single outputs until w is 16-byte aligned, then
// the order-2 kernel from there. Also known as VecIirBlockNumeratorOrder2F32Kernel_<Path>
// (VecIirBiquadForwardF32Kernel_<Path>).
void BiquadForwardF32(const float* u, float* w, int64_t count, const float* rows) {
    int64_t k = 0;
    for (; k < count && reinterpret_cast<uintptr_t>(w + k) % 16 != 0; ++k) {
        w[k] = NumeratorSumLow<2>([&](int t) { return u[k + t]; }, [rows](int j) { return rows[4 * j]; });
    }
    NumeratorLowF32<2>(u + k, w + k, count - k, rows);
}

// Four outputs y[k..k+3] of the recursion with the brackets fixed for each order (Order 0 stands for
// every order above 4): yp(j) is y[k-1-j] in all lanes times the row Pj, vt0..vt2 the inputs
// w[k-N..k-N+2] in all lanes times the rows T0..T2, mask the input w[k-N+3] alone in lane 3.
template <int Order, class History>
inline __m128 RecursiveStepF32(History yp, __m128 vt0, __m128 vt1, __m128 vt2, __m128 mask, int64_t order) {
    if constexpr (Order == 1) {
        return Add(Add(yp(0), vt0), Add(Add(vt1, vt2), mask));
    } else if constexpr (Order == 2) {
        return Add(Add(yp(1), yp(0)), Add(Add(vt0, vt1), Add(vt2, mask)));
    } else if constexpr (Order == 3) {
        return Add(Add(Add(yp(2), yp(1)), mask), Add(Add(yp(0), vt0), Add(vt1, vt2)));
    } else if constexpr (Order == 4) {
        return Add(Add(Add(yp(3), yp(2)), Add(yp(1), yp(0))), Add(Add(vt0, vt1), Add(vt2, mask)));
    } else {
        // The history from the oldest value in groups of four while more than four values remain after
        // the group; the last one to four values join the inputs.
        __m128 acc = _mm_setzero_ps();
        int64_t j = order - 1;
        for (; j >= 4; j -= 4) acc = Add(acc, Add(Add(yp(j), yp(j - 1)), Add(yp(j - 2), yp(j - 3))));
        switch (j + 1) {
        case 4: return Add(acc, RecursiveStepF32<4>(yp, vt0, vt1, vt2, mask, 4));
        case 3: return Add(Add(acc, mask), Add(Add(vt1, vt2), Add(Add(yp(2), yp(1)), Add(yp(0), vt0))));
        case 2: return Add(acc, RecursiveStepF32<2>(yp, vt0, vt1, vt2, mask, 2));
        default: return Add(acc, Add(Add(Add(yp(0), vt0), mask), Add(vt1, vt2)));
        }
    }
}

// One output y[t] from lane 0 of the rows (Ai = table[4 (i - 1)]) with the brackets of its order.
inline float RecursiveSingleF32(const float* w, const float* y, int64_t t, const float* table, int64_t order) {
    auto term = [&](int64_t i) { return y[t - i] * table[4 * (i - 1)]; };
    const float v = w[t - order];
    switch (order) {
    case 1: return term(1) + v;
    case 2: return (v + term(2)) + term(1);
    case 3: return (term(1) + term(2)) + (v + term(3));
    case 4: return (term(1) + term(2)) + ((term(3) + term(4)) + v);
    default: {
        float acc = 0.0f;
        for (int64_t i = order; i >= 1; --i) acc = acc + term(i);
        return acc + v;
    }
    }
}

template <int Order, class Out, bool StoreAll>
void RecursiveOrderF32(const float* w, float* y, int64_t count, const float* table, int64_t order, const Out& out) {
    const float* tail = table + 4 * order;
    const __m128 t0 = _mm_load_ps(tail), t1 = _mm_load_ps(tail + 4), t2 = _mm_load_ps(tail + 8);
    int64_t t = order;
    const int64_t end = order + count;
    // The four outputs from t on, with the weighted history yp. Lane 0 of T1 and lanes 0 and 1 of T2
    // are zeros; their products are formed from the work value's sign on a zero, which gives the product
    // of every finite value bit for bit: the work value itself would make an infinity turn the outputs
    // before it into NaN.
    auto step = [&](auto yp) {
        const __m128 v = _mm_load_ps(w + t - order);
        const __m128 v1 = _mm_and_ps(_mm_shuffle_ps(v, v, 0x55), SignLane0);
        const __m128 v2 = _mm_and_ps(_mm_shuffle_ps(v, v, 0xAA), SignLanes01);
        return RecursiveStepF32<Order>(yp, Mul(_mm_shuffle_ps(v, v, 0x00), t0), Mul(v1, t1), Mul(v2, t2),
                                       _mm_and_ps(v, Lane3Mask), order);
    };
    if constexpr (Order == 2) {
        // The two previous outputs stay in registers from step to step; without StoreAll only the last
        // step's outputs reach y.
        const __m128 p0 = _mm_load_ps(table), p1 = _mm_load_ps(table + 4);
        __m128 yPrev2 = _mm_set1_ps(y[0]), yPrev1 = _mm_set1_ps(y[1]);
        for (; t + 4 <= end; t += 4) {
            const __m128 r = step([&](int j) { return j == 0 ? Mul(yPrev1, p0) : Mul(yPrev2, p1); });
            if (StoreAll || t + 8 > end) Store4As2x8(y + t, r);
            out.Put4(t, r);
            yPrev2 = _mm_shuffle_ps(r, r, 0xAA);
            yPrev1 = _mm_shuffle_ps(r, r, 0xFF);
        }
    } else {
        static_assert(StoreAll, "only order 2 keeps its history in registers");
        __m128 p[Order == 0 ? 1 : Order];
        for (int j = 0; j < Order; ++j) p[j] = _mm_load_ps(table + 4 * j);
        for (; t + 4 <= end; t += 4) {
            const __m128 r = step([&](int64_t j) {
                return Mul(_mm_set1_ps(y[t - 1 - j]), Order == 0 ? _mm_load_ps(table + 4 * j) : p[j]);
            });
            Store4As2x8(y + t, r);
            out.Put4(t, r);
        }
    }
    for (; t < end; ++t) {
        y[t] = RecursiveSingleF32(w, y, t, table, order);
        out.Put1(t, y[t]);
    }
}

// y[t] = w[t-N] + sum of A(k)·y[t-k] for t in [N, N + count); four outputs per step, the last count mod 4
// one at a time. w (16-byte aligned) and the rows come with aligned loads, the outputs go to y as two
// 8-byte stores each. Every output also goes to out. Without StoreAll (order 2 only) y receives only the
// outputs of the last four-output step and those formed one at a time.
// Also known as VecIirBlockRecursiveF32Kernel_<Path> (VecIirDirectRecursiveF32Kernel_<Path>); per section
// at order 2 VecIirBlockRecursiveOrder2F32Kernel_<Path> (VecIirBiquadRecursiveF32Kernel_<Path>).
template <class Out = NoOutputF32, bool StoreAll = true>
void RecursiveF32(const float* w, float* y, int64_t count, const float* table, int64_t order, const Out& out = Out{}) {
    if constexpr (StoreAll) {
        switch (order) {
        case 1: return RecursiveOrderF32<1, Out, true>(w, y, count, table, order, out);
        case 2: return RecursiveOrderF32<2, Out, true>(w, y, count, table, order, out);
        case 3: return RecursiveOrderF32<3, Out, true>(w, y, count, table, order, out);
        case 4: return RecursiveOrderF32<4, Out, true>(w, y, count, table, order, out);
        default: return RecursiveOrderF32<0, Out, true>(w, y, count, table, order, out);
        }
    } else {
        RecursiveOrderF32<2, Out, false>(w, y, count, table, 2, out);
    }
}

// One sample through every section, from the rows B0 B1 B2 0 c1 c2 0 0: two sections per loop turn,
// then the odd last one. Also known as VecIirSampleBiquadF32Kernel_<Path>.
inline float SampleBiquadF32(float x, const float* rows, float* delay, int64_t sections) {
    auto section = [](float u, const float* e, float* d) {
        const float y = e[0] * u + d[0];
        d[0] = (e[1] * u + d[1]) + e[4] * y;
        d[1] = e[2] * u + e[5] * y;
        return y;
    };
    int64_t s = 0;
    for (; s + 2 <= sections; s += 2) {
        x = section(x, rows + 8 * s, delay + 2 * s);
        x = section(x, rows + 8 * s + 8, delay + 2 * s + 2);
    }
    if (s < sections) x = section(x, rows + 8 * s, delay + 2 * s);
    return x;
}

void FilterBiquadF32(const float* src, float* dst, int32_t len, VecIirState* state) {
    const int64_t sections = state->sectionCount;
    const float* taps = static_cast<const float*>(state->taps);
    float* delay = static_cast<float*>(state->delayLine);
    const float* numerator = static_cast<const float*>(state->blockNumeratorTaps);
    const float* table = static_cast<const float*>(state->blockRecursionTable);
    const float* expanded = static_cast<const float*>(state->expandedTaps);
    float* work = static_cast<float*>(state->workBuffer);
    for (int64_t done = 0; done < len;) {
        const int64_t n = ChunkLength(len - done);
        const float* x = src + done;
        float* y = dst + done;
        done += n;
        if (n <= 4 * sections) {
            for (int64_t i = 0; i < n; ++i) y[i] = SampleBiquadF32(x[i], expanded, delay, sections);
            continue;
        }
        for (int64_t s = 0; s < sections; ++s) {
            const float* u = s == 0 ? x : y;
            const float* ct = taps + 5 * s;
            const float* rt = table + 20 * s;
            float* d = delay + 2 * s;
            const float b0 = ct[0], b1 = ct[1], b2 = ct[2], a1 = ct[3];
            BiquadForwardF32(u, work, n - 2, numerator + 12 * s);
            const float u0 = u[0], u1 = u[1], last2 = u[n - 2], last1 = u[n - 1];
            const float y0 = b0 * u0 + d[0];
            const float y1 = AvxPath ? ((d[1] - a1 * y0) + b1 * u0) + b0 * u1 : ((d[1] - a1 * y0) + b0 * u1) + b1 * u0;
            const float s0 = b2 * last2 + b1 * last1, s1 = b2 * last1;
            y[0] = y0;
            y[1] = y1;
            RecursiveF32(work, y, n - 2, rt, 2);
            const float c1 = rt[0], c2 = rt[4];
            d[0] = s0 + (c2 * y[n - 2] + c1 * y[n - 1]);
            d[1] = s1 + c2 * y[n - 1];
        }
    }
}

#if VEC_PATH_IS_AVX
void DirectOrder2BlockF32(const float* x, float* y, int64_t count, const VecIirState* state);
#endif

// The Avx path's route for a float direct form of order 2: eight outputs per step from the order-2
// matrix. In place the outputs go to workBuffer first, because a step reads inputs ahead of the
// outputs it writes.
void DirectOrder2F32(const float* x, float* dst, int64_t n, VecIirState* state) {
    const float* taps = static_cast<const float*>(state->taps);
    float* d = static_cast<float*>(state->delayLine);
    float* y = x == dst ? static_cast<float*>(state->workBuffer) : dst;
    if (n <= 2) {
        for (int64_t i = 0; i < n; ++i) y[i] = SampleDirectScalar(x[i], taps, d, 2);
    } else {
        y[0] = SampleDirectScalar(x[0], taps, d, 2);
        y[1] = SampleDirectScalar(x[1], taps, d, 2);
        // The numerator half of the new delay values, each sum starting from 0 (a negative zero
        // product leaves +0), as the block method of the other orders forms them.
        d[0] = (0.0f + taps[2] * x[n - 2]) + taps[1] * x[n - 1];
        d[1] = 0.0f + taps[2] * x[n - 1];
#if VEC_PATH_IS_AVX
        DirectOrder2BlockF32(x, y + 2, n - 2, state);
#endif
    }
    if (y != dst) VecAssertDone(VEC_IIR_NAME(VecCopyF32)(y, dst, static_cast<int32_t>(n)));
    if (n > 2) {
        d[0] = (d[0] - taps[4] * y[n - 2]) - taps[3] * y[n - 1];
        d[1] = d[1] - taps[4] * y[n - 1];
    }
}

void FilterDirectF32(const float* src, float* dst, int32_t len, VecIirState* state) {
    const int64_t order = state->delayLength;
    const float* taps = static_cast<const float*>(state->taps);
    const float* a = taps + order;
    float* s = static_cast<float*>(state->delayLine);
    const float* numerator = static_cast<const float*>(state->blockNumeratorTaps);
    const float* table = static_cast<const float*>(state->blockRecursionTable);
    float* work = static_cast<float*>(state->workBuffer);
    for (int64_t done = 0; done < len;) {
        const int64_t n = ChunkLength(len - done);
        const float* x = src + done;
        float* y = dst + done;
        done += n;
        if (order <= 0) {
            GainF32(x, numerator[0], y, static_cast<int32_t>(n));
            continue;
        }
        if (AvxPath && order == 2) {
            DirectOrder2F32(x, y, n, state);
            continue;
        }
        if (n <= 4 * order) {
            for (int64_t i = 0; i < n; ++i) y[i] = SampleDirect(x[i], taps, s, order);
            continue;
        }
        NumeratorF32(x, work, n - order, numerator, order);
        for (int64_t i = 0; i < order; ++i) y[i] = SampleDirect(x[i], taps, s, order);
        // The numerator half of the new delay values from the last N inputs: each sum starts from 0
        // and adds bm x[n+i-m] from the oldest product (m = N) on. The SSE4.1 and AVX block method
        // starts its sums from 0, and the SSE3 and SSSE3 entries run that same method, so a negative
        // zero product leaves +0 on all four paths alike.
        for (int64_t i = 0; i < order; ++i) {
            float acc = 0.0f;
            for (int64_t m = order; m >= i + 1; --m) acc = acc + taps[m] * x[n + i - m];
            s[i] = acc;
        }
        RecursiveF32(work, y, n - order, table, order);
        for (int64_t i = 0; i < order; ++i) {
            for (int64_t m = order; m >= i + 1; --m) s[i] = s[i] - a[m] * y[n + i - m];
        }
    }
}

// Direct form I, one section at a time over the whole call (VecIirBiquadDf1F32Kernel_<Path>, also known as
// VecIirDf1CascadeF32_<Path>; the loop over one section's samples is VecIirSectionDf1F32Kernel_<Path>, also
// known as VecIirDf1SectionF32Kernel_<Path>).
void FilterBiquadDf1F32(const float* src, float* dst, int32_t len, VecIirState* state) {
    const float* taps = static_cast<const float*>(state->taps);
    float* delay = static_cast<float*>(state->delayLine);
    for (int64_t s = 0; s < state->sectionCount; ++s) {
        const float* t = taps + 5 * s;
        float* d = delay + 4 * s;
        const float b0 = t[0], b1 = t[1], b2 = t[2], a1 = t[3], a2 = t[4];
        float x2 = d[0], x1 = d[1], y2 = d[2], y1 = d[3];
        const float* in = s == 0 ? src : dst;
        for (int64_t i = 0; i < len; ++i) {
            const float x = in[i];
            const float y = AvxPath ? (((b0 * x + b1 * x1) + b2 * x2) - a1 * y1) - a2 * y2
                                    : (((b1 * x1 + b2 * x2) - a1 * y1) - a2 * y2) + b0 * x;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            dst[i] = y;
        }
        d[0] = x2;
        d[1] = x1;
        d[2] = y2;
        d[3] = y1;
    }
}

}  // namespace

const VecIirKernels VEC_IIR_NAME(VecIirKernels) = {
    &SetTapsBiquad<double, 2>, &SetTapsDirect<double, 2>, &SetTapsBiquad<float, 4>, &SetTapsDirect<float, 4>,
    &FilterBiquadF64<double>,  &FilterDirectF64<double>,  &FilterBiquadF64<float>,  &FilterDirectF64<float>,
    &FilterBiquadF32,          &FilterDirectF32,          &FilterBiquadDf1F32,      &PackLanesF64,
    &FilterLanesF64,
};
