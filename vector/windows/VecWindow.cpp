#include "vector/windows/VecWindow.h"

#include <cmath>

#include "vector/VecDispatch.h"

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double FourPi = 12.566370614359172;

struct WindowKernels {
    void (*bartlett)(float* v, float* last, int32_t pairs, const float* step);
    VecStatus (*blackman)(float* v, int32_t n, float x);
    void (*hann)(const float* src, const float* srcLast, float* dst, float* dstLast, int32_t n, const double* twoCos2,
                 const double* halfCos, const double* twoCos);
};

// One row per code path; the Generic row computes Bartlett and Hann in the entries.
#define VEC_WINDOW_ROW(P) \
    { &VecWindowBartlettF32Kernel_##P, &VecWindowBlackmanAlphaF32_##P, &VecWindowHannF32Kernel_##P }
const WindowKernels WindowTable[VecPathCount] = {
    {nullptr, &VecWindowBlackmanAlphaF32_Generic, nullptr},
    VEC_WINDOW_ROW(Sse3),
    VEC_WINDOW_ROW(Ssse3),
    VEC_WINDOW_ROW(Sse41),
    VEC_WINDOW_ROW(Avx),
};
#undef VEC_WINDOW_ROW

// The checks and the three-point window shared by the entries: returns true when the entry is done.
bool CheckedOrTiny(float* v, int32_t n, VecStatus* status) {
    if (v == nullptr) {
        *status = VecErrNullPointer;
        return true;
    }
    if (n < 3) {
        *status = VecErrBadLength;
        return true;
    }
    *status = VecOk;
    if (n == 3) {
        v[0] = 0.0f;
        v[2] = 0.0f;
        return true;
    }
    return false;
}

inline void Scale(float* v, double w) { *v = static_cast<float>(static_cast<double>(*v) * w); }

// Pairs from the outside in with the weights that weight(pair) gives, the two middle elements of an
// even N with the next weight; weight is called once per pair, in order.
template <class Weight>
void ApplyPairs(float* v, int32_t n, Weight weight) {
    const int32_t outer = (n - 1) / 2;
    for (int32_t k = 0; k < outer; ++k) {
        const double w = weight(k);
        Scale(v + k, w);
        Scale(v + n - 1 - k, w);
    }
    if (n % 2 == 0) {
        const double w = weight(outer);
        Scale(v + outer, w);
        Scale(v + outer + 1, w);
    }
}

// The rotation recurrence of the Generic cosines: c = cos(k theta) for k = 0, 1, ...
struct Rotation {
    double c = 1.0, s = 0.0, cosT, sinT;
    explicit Rotation(int32_t n) : cosT(std::cos(TwoPi / (n - 1))), sinT(std::sqrt(1.0 - cosT * cosT)) {}
    void Step() {
        const double c2 = c * cosT - s * sinT;
        s = s * cosT + c * sinT;
        c = c2;
    }
};

}  // namespace

VecStatus VecWindowBartlettF32(float* v, int32_t n) {
    VecStatus status;
    if (CheckedOrTiny(v, n, &status)) return status;
    const int32_t path = VecCurrentCodePath();
    if (path == VecPathGeneric) {
        v[0] = 0.0f;
        v[n - 1] = 0.0f;
        const double step = 2.0 / (n - 1);
        double sum = 0.0;
        ApplyPairs(v + 1, n - 2, [&](int32_t) { return sum += step; });
    } else {
        const float step = static_cast<float>(2.0 / (n - 1));
        WindowTable[path].bartlett(v, v + n - 1, n / 2, &step);
    }
    return VecOk;
}

VecStatus VecWindowHannF32(float* v, int32_t n) {
    VecStatus status;
    if (CheckedOrTiny(v, n, &status)) return status;
    const int32_t path = VecCurrentCodePath();
    if (path == VecPathGeneric) {
        Rotation rot(n);
        ApplyPairs(v, n, [&](int32_t) {
            const double w = (1.0 - rot.c) * 0.5;
            rot.Step();
            return w;
        });
    } else {
        const double cosT = std::cos(TwoPi / (n - 1));
        const double twoCos2 = 2.0 * std::cos(FourPi / (n - 1)), halfCos = 0.5 * cosT, twoCos = 2.0 * cosT;
        WindowTable[path].hann(v, v + n - 1, v, v + n - 1, n, &twoCos2, &halfCos, &twoCos);
    }
    return VecOk;
}

VecStatus VecWindowBlackmanF32(float* v, int32_t n) { return WindowTable[VecCurrentCodePath()].blackman(v, n, -0.16f); }

VecStatus VecWindowBlackmanAlphaF32_Generic(float* v, int32_t n, float x) {
    VecStatus status;
    if (CheckedOrTiny(v, n, &status)) return status;
    Rotation rot(n);
    const double a = x;
    ApplyPairs(v, n, [&](int32_t) {
        const double c = rot.c;
        const double w = ((a + 1.0) * 0.5 - c * 0.5) - a * 0.5 * (2.0 * c * c - 1.0);
        rot.Step();
        return w;
    });
    return VecOk;
}

// The SIMD paths share the entry part of the Blackman computation: the checks and the cosines.
#define VEC_BLACKMAN_ENTRY(P)                                                            \
    VecStatus VecWindowBlackmanAlphaF32_##P(float* v, int32_t n, float x) {              \
        VecStatus status;                                                                \
        if (CheckedOrTiny(v, n, &status)) return status;                                 \
        const double cosT = std::cos(TwoPi / (n - 1));                                   \
        const double halfCos = 0.5 * cosT, twoCos = 2.0 * cosT;                          \
        VecWindowBlackmanAlphaF32Kernel_##P(v, v + n - 1, &x, n / 2, &halfCos, &twoCos); \
        return VecOk;                                                                    \
    }
VEC_BLACKMAN_ENTRY(Sse3)
VEC_BLACKMAN_ENTRY(Ssse3)
VEC_BLACKMAN_ENTRY(Sse41)
VEC_BLACKMAN_ENTRY(Avx)
#undef VEC_BLACKMAN_ENTRY
