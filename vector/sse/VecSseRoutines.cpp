// The routines are written as plain loops in the stated operation order: the compiler may vectorise
// them, and SSE2 is the baseline of every build of this library, so they run on every processor.

#include "vector/sse/VecSseRoutines.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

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

// The processor's maximum and minimum: the first operand unless it is strictly beyond the second.
inline float Max(float running, float v) { return running > v ? running : v; }
inline float Min(float running, float v) { return running < v ? running : v; }
inline float Abs(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    b &= 0x7FFFFFFFu;
    std::memcpy(&v, &b, 4);
    return v;
}

// Elements before p reaches a 16-byte boundary (at most count).
inline int32_t HeadCount(const void* p, int32_t count) {
    const int32_t head = static_cast<int32_t>(((16 - reinterpret_cast<uintptr_t>(p) % 16) % 16) / 4);
    return head < count ? head : count;
}

// The four-partial-sum order of the sums: term(i) summed over i < count, alignment of the array at.
template <class Term>
float PartialSums(const void* at, int32_t count, int32_t groupOf, Term term) {
    float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t i = 0;
    const int32_t head = HeadCount(at, count);
    for (; i < head; ++i) s[0] += term(i);
    const int32_t groups = (count - i) / groupOf * groupOf;
    for (const int32_t end = i + groups; i < end; i += 4) {
        for (int j = 0; j < 4; ++j) s[j] += term(i + j);
    }
    for (; i < count; ++i) s[0] += term(i);
    return (s[0] + s[2]) + (s[1] + s[3]);
}

// The minimum/maximum order: four seeds, then head and tail into m0, aligned groups by lane.
template <class Pick, class Value>
float Extreme(const float* src, int32_t count, Pick pick, Value value) {
    float m[4] = {value(src[0]), value(src[1]), value(src[2]), value(src[3])};
    int32_t i = 4;
    const int32_t head = 4 + HeadCount(src + 4, count - 4);
    for (; i < head; ++i) m[0] = pick(m[0], value(src[i]));
    for (; i + 4 <= count; i += 4) {
        for (int j = 0; j < 4; ++j) m[j] = pick(m[j], value(src[i + j]));
    }
    for (; i < count; ++i) m[0] = pick(m[0], value(src[i]));
    return pick(pick(m[0], m[2]), pick(m[1], m[3]));
}

inline int32_t Round(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
inline int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

}  // namespace

void SseMaxF32(const float* src, int32_t count, float* result) {
    *result = Extreme(src, count, Max, [](float v) { return v; });
}
void SseMinF32(const float* src, int32_t count, float* result) {
    *result = Extreme(src, count, Min, [](float v) { return v; });
}
void SseMinMaxF32(const float* src, int32_t count, float* min, float* max) {
    *min = Extreme(src, count, Min, [](float v) { return v; });
    *max = Extreme(src, count, Max, [](float v) { return v; });
}
void SseAbsMaxF32(const float* src, int32_t count, float* result) { *result = Extreme(src, count, Max, Abs); }

void SseSumF32(const float* src, int32_t count, float* result) {
    *result = PartialSums(src, count, 4, [src](int32_t i) { return src[i]; });
}
void SseAbsSumF32(const float* src, int32_t count, float* result) {
    *result = PartialSums(src, count, 4, [src](int32_t i) { return Abs(src[i]); });
}
void SseSumSquaresF32(const float* src, int32_t count, float* result) {
    *result = PartialSums(src, count, 4, [src](int32_t i) { return src[i] * src[i]; });
}
void SseDotProductF32(const float* src1, const float* src2, int32_t count, float* result) {
    *result = PartialSums(src2, count, 16, [src1, src2](int32_t i) { return src1[i] * src2[i]; });
}

void SseAddConstInPlaceF32(float* srcDst, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) srcDst[i] = srcDst[i] + k;
}
void SseAddInPlaceF32(float* dst, const float* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i] + dst[i];
}
void SseSubInPlaceF32(float* dst, const float* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = dst[i] - src[i];
}
void SseClipInPlaceF32(float* srcDst, int32_t count, float lo, float hi) {
    for (int32_t i = 0; i < count; ++i) srcDst[i] = Min(Max(srcDst[i], lo), hi);
}
void SseMulConstInPlaceF32(float* srcDst, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) srcDst[i] = srcDst[i] * k;
}
void SseMulConstF32(float* dst, const float* src, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i] * k;
}
void SseMulConstDualF32(float* dst1, float* dst2, const float* src, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) {
        const float p = src[i] * k;
        dst1[i] = p;
        dst2[i] = p;
    }
}
void SseAddScaledF32(float* dst, const float* src, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i] * k + dst[i];
}
void SseAddScaledDualF32(float* dst1, float* dst2, const float* src, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) {
        const float p = src[i] * k;
        dst1[i] = p + dst1[i];
        dst2[i] = p + dst2[i];
    }
}
void SseMulF32(float* dst, const float* src1, const float* src2, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src1[i] * src2[i];
}
void SseMulScaledF32(float* dst, const float* src1, const float* src2, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) dst[i] = (src1[i] * src2[i]) * k;
}
void SseMulScaledDualF32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) {
        const float p = (src1[i] * src2[i]) * k;
        dst1[i] = p;
        dst2[i] = p;
    }
}
void SseWeightedSumF32(float* dst, const float* src1, float a, const float* src2, float b, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src1[i] * a + src2[i] * b;
}
void SseAddProductF32(float* dst, const float* src1, const float* src2, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src1[i] * src2[i] + dst[i];
}
void SseAddScaledProductF32(float* dst, const float* src1, const float* src2, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) dst[i] = (src1[i] * src2[i]) * k + dst[i];
}
void SseAddScaledProductDualF32(float* dst1, float* dst2, const float* src1, const float* src2, int32_t count,
                                float k) {
    for (int32_t i = 0; i < count; ++i) {
        const float p = (src1[i] * src2[i]) * k;
        dst1[i] = p + dst1[i];
        dst2[i] = p + dst2[i];
    }
}
void SseDecayMaxF32(float* dst, const float* src, int32_t count, float a, float b) {
    for (int32_t i = 0; i < count; ++i) dst[i] = Max(dst[i] * a + b, src[i]);
}

void SseMulComplexCF32(float* dst, const float* src1, const float* src2, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float ar = src1[2 * i], ai = src1[2 * i + 1], br = src2[2 * i], bi = src2[2 * i + 1];
        dst[2 * i] = ar * br - ai * bi;
        dst[2 * i + 1] = ar * bi + ai * br;
    }
}
void SseAddProductComplexCF32(float* dst, const float* src1, const float* src2, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float ar = src1[2 * i], ai = src1[2 * i + 1], br = src2[2 * i], bi = src2[2 * i + 1];
        const float re = ar * br - ai * bi, im = ar * bi + ai * br;
        dst[2 * i] = re + dst[2 * i];
        dst[2 * i + 1] = im + dst[2 * i + 1];
    }
}
void SseAddProductComplexCF32_Sse3(float* dst, const float* src1, const float* src2, int32_t count) {
    SseAddProductComplexCF32(dst, src1, src2, count);
}
void SseMagnitudeCF32(float* dst, const float* src, int32_t count) {
    const int32_t n = count / 4 * 4;
    for (int32_t i = 0; i < n; ++i) {
        const float re = src[2 * i], im = src[2 * i + 1];
        dst[i] = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(im * im + re * re)));
    }
}

void SseConvertScaleS16ToF32(float* dst, const int16_t* src, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) dst[i] = static_cast<float>(src[i]) * k;
}
void SseConvertScaleS32ToF32(float* dst, const int32_t* src, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) dst[i] = static_cast<float>(src[i]) * k;
}
void SseConvertScaleF32ToS16(int16_t* dst, const float* src, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) dst[i] = Low16(Round(src[i] * k));
}
void SseConvertScaleF32ToS32(int32_t* dst, const float* src, int32_t count, float k) {
    for (int32_t i = 0; i < count; ++i) dst[i] = Round(src[i] * k);
}
void SseClipConvertScaleF32ToS16(int16_t* dst, const float* src, int32_t count, float k, float lo, float hi) {
    for (int32_t i = 0; i < count; ++i) dst[i] = Low16(Round(Min(Max(src[i], lo), hi) * k));
}
void SseClipConvertScaleF32ToS32(int32_t* dst, const float* src, int32_t count, float k, float lo, float hi) {
    for (int32_t i = 0; i < count; ++i) dst[i] = Round(Min(Max(src[i], lo), hi) * k);
}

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
