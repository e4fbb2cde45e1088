#pragma once
// Helpers of the real FFT's tests: the per-path members by path number, and an independent
// double-precision reference transform.

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "vector/fft/VecFft.h"
#include "vector/fft/VecFftKernels.h"

namespace ffttest {

struct PathMembers {
    VecStatus (*create)(VecFftRealSpec**, int32_t, int32_t, int32_t);
    VecStatus (*free)(VecFftRealSpec*);
    VecStatus (*bufferSize)(VecFftRealSpec*, int32_t*);
    VecStatus (*forward)(float*, const VecFftRealSpec*, void*);
    VecStatus (*inverse)(float*, const VecFftRealSpec*, void*);
    VecStatus (*forwardKernel)(const float*, float*, const VecFftRealSpec*, void*);
    VecStatus (*inverseKernel)(const float*, float*, const VecFftRealSpec*, void*);
    VecStatus (*sizes)(int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*);
    VecStatus (*init)(VecFftRealSpec**, int32_t, int32_t, int32_t, void*, void*);
};

#define FFTTEST_MEMBERS(P)                                                                                \
    PathMembers {                                                                                         \
        &VecFftRealCreate_##P, &VecFftRealFree_##P, &VecFftRealGetBufferSize_##P, &VecFftRealForward_##P, \
            &VecFftRealInverse_##P, &VecFftRealForwardKernel_##P, &VecFftRealInverseKernel_##P,           \
            &VecFftRealGetSizes_##P, &VecFftRealInit_##P                                                  \
    }

inline const PathMembers& Members(int32_t path) {
    static const PathMembers MembersTable[VecPathCount] = {FFTTEST_MEMBERS(Generic), FFTTEST_MEMBERS(Sse3),
                                                           FFTTEST_MEMBERS(Ssse3), FFTTEST_MEMBERS(Sse41),
                                                           FFTTEST_MEMBERS(Avx)};
    return MembersTable[path];
}

// A specification created on one path and freed with it.
class Spec {
public:
    Spec(int32_t path, int32_t order, int32_t flag) : path_(path) {
        status_ = Members(path).create(&spec_, order, flag, 0);
    }
    ~Spec() {
        if (spec_ != nullptr) {
            EXPECT_EQ(Members(path_).free(spec_), VecOk);
        }
    }
    Spec(const Spec&) = delete;
    Spec& operator=(const Spec&) = delete;
    VecFftRealSpec* get() const { return spec_; }
    VecStatus status() const { return status_; }

private:
    int32_t path_;
    VecFftRealSpec* spec_ = nullptr;
    VecStatus status_;
};

// n floats from a 32-byte boundary, with room for an offset of up to 16 floats.
class Floats {
public:
    explicit Floats(size_t n) : room_(n + 16) {}
    float* at(size_t offsetFloats = 0) {
        const uintptr_t p = reinterpret_cast<uintptr_t>(room_.data());
        return reinterpret_cast<float*>((p + 31) & ~uintptr_t{31}) + offsetFloats;
    }

private:
    std::vector<float> room_;
};

// One complex value in single precision, for the tests that follow a kernel's steps one by one.
struct ScalarCx {
    float re, im;
};
inline ScalarCx CxAdd(ScalarCx a, ScalarCx b) { return {a.re + b.re, a.im + b.im}; }
inline ScalarCx CxSub(ScalarCx a, ScalarCx b) { return {a.re - b.re, a.im - b.im}; }
inline ScalarCx CxMinusI(ScalarCx a, ScalarCx b) { return {a.re + b.im, a.im - b.re}; }  // a - i·b
inline ScalarCx CxPlusI(ScalarCx a, ScalarCx b) { return {a.re - b.im, a.im + b.re}; }   // a + i·b

inline std::vector<float> RandomSignal(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

// The complex DFT of x in double precision (sign -1 forward, +1 inverse), radix 2, recursive.
inline void ReferenceFft(std::vector<std::complex<double>>& x, int sign) {
    const size_t n = x.size();
    if (n <= 1) return;
    std::vector<std::complex<double>> even(n / 2), odd(n / 2);
    for (size_t i = 0; i < n / 2; ++i) {
        even[i] = x[2 * i];
        odd[i] = x[2 * i + 1];
    }
    ReferenceFft(even, sign);
    ReferenceFft(odd, sign);
    const double pi = 3.14159265358979323846;
    for (size_t k = 0; k < n / 2; ++k) {
        const std::complex<double> w =
            std::polar(1.0, sign * 2.0 * pi * static_cast<double>(k) / static_cast<double>(n));
        x[k] = even[k] + w * odd[k];
        x[k + n / 2] = even[k] - w * odd[k];
    }
}

// The packed real spectrum of x, unscaled, in double precision.
inline std::vector<double> ReferencePacked(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> z(n);
    for (size_t i = 0; i < n; ++i) z[i] = x[i];
    ReferenceFft(z, -1);
    std::vector<double> out(n);
    out[0] = z[0].real();
    if (n == 1) return out;
    out[1] = z[n / 2].real();
    for (size_t k = 1; k < n / 2; ++k) {
        out[2 * k] = z[k].real();
        out[2 * k + 1] = z[k].imag();
    }
    return out;
}

// The largest absolute difference, relative to the largest reference magnitude.
inline double RelativeError(const std::vector<float>& got, const std::vector<double>& want) {
    double peak = 0, err = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        peak = std::max(peak, std::fabs(want[i]));
        err = std::max(err, std::fabs(static_cast<double>(got[i]) - want[i]));
    }
    return peak > 0 ? err / peak : err;
}

}  // namespace ffttest
