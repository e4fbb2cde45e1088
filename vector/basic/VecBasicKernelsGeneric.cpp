// The Generic path: plain loops, the reference behaviour of every kernel family.

#include <cmath>
#include <cstring>

#include "vector/basic/VecBasicKernels.h"

namespace {

void MoveF32(const float* src, float* dst, int32_t len) {
    std::memmove(dst, src, static_cast<size_t>(len) * sizeof(float));
}

void AddF32(const float* a, const float* b, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = a[i] + b[i];
}
void SubF32(const float* a, const float* b, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = b[i] - a[i];
}
void AddConstF32(const float* s, float v, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = s[i] + v;
}
void AddConstF64(const double* s, double v, double* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = s[i] + v;
}
void AddProductF32(const float* a, const float* b, float* acc, int32_t n) {
    for (int64_t i = 0; i < n; ++i) acc[i] = acc[i] + a[i] * b[i];
}
void MulComplexCF32(const float* a, const float* b, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const float ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
        d[2 * i] = ar * br - ai * bi;
        d[2 * i + 1] = ar * bi + ai * br;
    }
}
void SqrF32(const float* s, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = s[i] * s[i];
}
void AbsF32(const float* s, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = std::fabs(s[i]);
}
void ConvertS16ToF32(const int16_t* s, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = static_cast<float>(s[i]);
}
void ConvertS32ToF32(const int32_t* s, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = static_cast<float>(s[i]);
}
void ConvertF32ToF64(const float* s, double* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = static_cast<double>(s[i]);
}
void ConvertF64ToF32(const double* s, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = static_cast<float>(s[i]);
}

float MaxF32(const float* s, int32_t n) {
    float m = s[0];
    for (int64_t i = 1; i < n; ++i) m = (s[i] > m) ? s[i] : m;
    return m;
}
float MaxIndexF32(const float* s, int32_t n, int32_t* index) {
    int32_t at = 0;
    for (int64_t i = 1; i < n; ++i) {
        if (s[i] > s[at]) at = i;
    }
    *index = at;
    return s[at];
}
void MinMaxF32(const float* s, int32_t n, float* mn, float* mx) {
    float lo = s[0], hi = s[0];
    for (int64_t i = 1; i < n; ++i) {
        lo = (s[i] < lo) ? s[i] : lo;
        hi = (s[i] > hi) ? s[i] : hi;
    }
    *mn = lo;
    *mx = hi;
}
float DotProductF32(const float* a, const float* b, int32_t n) {
    float sum = 0.0f;
    for (int64_t i = 0; i < n; ++i) sum = sum + a[i] * b[i];
    return sum;
}

float Magnitude(double re, double im) { return static_cast<float>(std::sqrt(re * re + im * im)); }

void MagnitudeCF32(const float* s, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = Magnitude(s[2 * i], s[2 * i + 1]);
}
void MagnitudeSplitF32(const float* re, const float* im, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = Magnitude(re[i], im[i]);
}
void MagnitudeCF64(const double* s, double* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = std::sqrt(s[2 * i] * s[2 * i] + s[2 * i + 1] * s[2 * i + 1]);
}
void MagnitudeSplitF64(const double* re, const double* im, double* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = std::sqrt(re[i] * re[i] + im[i] * im[i]);
}
void MagnitudeCS16ToF32(const int16_t* s, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = Magnitude(s[2 * i], s[2 * i + 1]);
}

// floor(sqrt(q)) for q < 2^63, exact.
uint64_t IntegerSqrt(uint64_t q) {
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(q)));
    while (r * r > q) --r;
    while ((r + 1) * (r + 1) <= q) ++r;
    return r;
}

// The nearest integer to sqrt(x)·2^-s (ties to even), saturated to 32767; x = re² + im² <= 2^31.
int16_t ScaledMagnitude16(int32_t re, int32_t im, int32_t s) {
    const uint64_t x = static_cast<uint64_t>(re * re) + static_cast<uint64_t>(im * im);
    if (s < -15) return x == 0 ? 0 : 32767;  // any non-zero magnitude is at least 2^15
    if (s > 16) return 0;                    // below 2^15.5 / 2^17
    uint64_t m, fourX, twoMPlus1Sq;
    if (s <= 0) {
        const uint64_t q = x << (-2 * s);  // v² = x·4^-s < 2^62
        m = IntegerSqrt(q);
        fourX = 4 * q;
        twoMPlus1Sq = (2 * m + 1) * (2 * m + 1);
    } else {
        // m = floor(sqrt(x) / 2^s) = floor(sqrt(x / 4^s)) = floor(sqrt(floor(x / 4^s)))
        m = IntegerSqrt(x >> (2 * s));
        fourX = 4 * x;
        twoMPlus1Sq = ((2 * m + 1) * (2 * m + 1)) << (2 * s);
    }
    // v > m + 1/2 exactly when 4v² > (2m + 1)²; equality is a tie, which goes to the even neighbour.
    if (fourX > twoMPlus1Sq || (fourX == twoMPlus1Sq && (m & 1))) ++m;
    return static_cast<int16_t>(m > 32767 ? 32767 : m);
}

void MagnitudeScaledCS16(const int16_t* s, int16_t* d, int32_t n, int32_t sf) {
    for (int64_t i = 0; i < n; ++i) d[i] = ScaledMagnitude16(s[2 * i], s[2 * i + 1], sf);
}
void MagnitudeSplitScaledS16(const int16_t* re, const int16_t* im, int16_t* d, int32_t n, int32_t sf) {
    for (int64_t i = 0; i < n; ++i) d[i] = ScaledMagnitude16(re[i], im[i], sf);
}

// 2^-s, exact; scale factors beyond the double range are clamped where the result no longer changes.
double PowerOfTwo(int32_t s) {
    s = s < -64 ? -64 : (s > 1100 ? 1100 : s);
    double p = 1.0;
    for (int32_t k = 0; k < s; ++k) p *= 0.5;
    for (int32_t k = 0; k > s; --k) p *= 2.0;
    return p;
}

int32_t RoundHalfEven(double v) {
    const double f = std::floor(v);
    const double frac = v - f;
    double r = f;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0.0)) r += 1.0;
    return static_cast<int32_t>(r);
}

void MagnitudeScaledCS32(const int32_t* s, int32_t* d, int32_t n, int32_t sf) {
    const double p = PowerOfTwo(sf);
    for (int64_t i = 0; i < n; ++i) {
        const double re = s[2 * i], im = s[2 * i + 1];
        double v = std::sqrt(re * re + im * im) * p;
        if (v > 2147483647.0) v = 2147483647.0;
        d[i] = RoundHalfEven(v);
    }
}

void PhaseCF32(const float* s, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) {
        d[i] = static_cast<float>(std::atan2(static_cast<double>(s[2 * i + 1]), static_cast<double>(s[2 * i])));
    }
}
void PhaseSplitF32(const float* re, const float* im, float* d, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        d[i] = static_cast<float>(std::atan2(static_cast<double>(im[i]), static_cast<double>(re[i])));
    }
}

template <class T>
void Reverse(const T* s, T* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) std::memcpy(&d[n - 1 - i], &s[i], sizeof(T));
}
template <class T>
void ReverseInPlace(T* v, int32_t n) {
    for (int64_t i = 0; i < n / 2; ++i) {
        T a, b;
        std::memcpy(&a, &v[i], sizeof(T));
        std::memcpy(&b, &v[n - 1 - i], sizeof(T));
        std::memcpy(&v[i], &b, sizeof(T));
        std::memcpy(&v[n - 1 - i], &a, sizeof(T));
    }
}

}  // namespace

void VecCopyF32Kernel_Generic(const void* src, void* dst, int64_t bytes) {
    std::memcpy(dst, src, static_cast<size_t>(bytes));
}

void* VecZeroU8Kernel_Generic(void* dst, int64_t bytes) { return std::memset(dst, 0, static_cast<size_t>(bytes)); }

float* VecSetF32Kernel_Generic(uint32_t pattern, float* dst, int32_t len) {
    int64_t i = 0;
    for (; i + 4 <= len; i += 4) {
        std::memcpy(dst + i, &pattern, 4);
        std::memcpy(dst + i + 1, &pattern, 4);
        std::memcpy(dst + i + 2, &pattern, 4);
        std::memcpy(dst + i + 3, &pattern, 4);
    }
    for (; i < len; ++i) std::memcpy(dst + i, &pattern, 4);
    return dst;
}

double* VecSetF64Kernel_Generic(uint64_t pattern, double* dst, int32_t len) {
    int64_t i = 0;
    for (; i + 4 <= len; i += 4) {
        std::memcpy(dst + i, &pattern, 8);
        std::memcpy(dst + i + 1, &pattern, 8);
        std::memcpy(dst + i + 2, &pattern, 8);
        std::memcpy(dst + i + 3, &pattern, 8);
    }
    for (; i < len; ++i) std::memcpy(dst + i, &pattern, 8);
    return dst;
}

void VecMulConstF32Kernel_Generic(const float* s, float v, float* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = s[i] * v;
}
void VecMulConstF64Kernel_Generic(const double* s, double v, double* d, int32_t n) {
    for (int64_t i = 0; i < n; ++i) d[i] = s[i] * v;
}

void VecMagnitudeCF32Kernel_Generic(const float* src, float* dst, int32_t len) { MagnitudeCF32(src, dst, len); }
void VecPhaseCF32Kernel_Generic(const float* src, float* dst, int32_t len) { PhaseCF32(src, dst, len); }
void VecReverseF32Kernel_Generic(const float* src, float* dst, int32_t len) { Reverse(src, dst, len); }
void VecReverseInPlaceF32Kernel_Generic(float* srcDst, int32_t len) { ReverseInPlace(srcDst, len); }

const VecMoveKernels VecMoveKernels_Generic = {&VecCopyF32Kernel_Generic, &VecZeroU8Kernel_Generic, &MoveF32};

const VecFillKernels VecFillKernels_Generic = {
    &VecSetF32Kernel_Generic, &VecSetF64Kernel_Generic, nullptr, nullptr, nullptr, nullptr};

const VecArithKernels VecArithKernels_Generic = {
    &AddF32,
    &SubF32,
    &AddConstF32,
    &AddConstF64,
    &VecMulConstF32Kernel_Generic,
    &VecMulConstF64Kernel_Generic,
    &AddProductF32,
    &MulComplexCF32,
    &SqrF32,
    &AbsF32,
    &ConvertS16ToF32,
    &ConvertS32ToF32,
    &ConvertF32ToF64,
    &ConvertF64ToF32,
};

const VecReduceKernels VecReduceKernels_Generic = {&MaxF32, &MaxIndexF32, &MinMaxF32, &DotProductF32};

const VecMagnitudeKernels VecMagnitudeKernels_Generic = {
    &VecMagnitudeCF32Kernel_Generic,
    &MagnitudeSplitF32,
    &MagnitudeCF64,
    &MagnitudeSplitF64,
    &MagnitudeCS16ToF32,
    &MagnitudeScaledCS16,
    &MagnitudeSplitScaledS16,
    &MagnitudeScaledCS32,
};

const VecPhaseKernels VecPhaseKernels_Generic = {&VecPhaseCF32Kernel_Generic, &PhaseSplitF32};

const VecReverseKernels VecReverseKernels_Generic = {
    &VecReverseF32Kernel_Generic,
    &VecReverseInPlaceF32Kernel_Generic,
    &Reverse<int16_t>,
    &ReverseInPlace<int16_t>,
    &Reverse<uint8_t>,
    &ReverseInPlace<uint8_t>,
};
