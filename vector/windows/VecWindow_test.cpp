#include "vector/windows/VecWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/NException.h"
#include "vector/VecTestSupport.h"
#include "vector/sse/VecSseRoutines.h"
#include "vector/fft/NFftState.h"
#include "vector/windows/NSignalWindow.h"

namespace {

#include "vector/windows/VecWindowReference.inc"

using vectest::Bits;
using vectest::PathTest;

using WindowOp = VecStatus (*)(float*, int32_t);

struct WindowCase {
    const char* name;
    WindowOp op;
    const std::vector<std::vector<double>>* reference;
};
const WindowCase WindowCases[] = {
    {"Bartlett", &VecWindowBartlettF32, &Bartlett},
    {"Hann", &VecWindowHannF32, &Hann},
    {"Blackman", &VecWindowBlackmanF32, &Blackman},
};

class Windows : public PathTest {};

TEST_P(Windows, MatchNumpyOnEveryPath) {
    for (const WindowCase& w : WindowCases) {
        for (size_t s = 0; s < std::size(WindowSizes); ++s) {
            const int32_t n = WindowSizes[s];
            std::vector<float> v(static_cast<size_t>(n), 1.0f);
            ASSERT_EQ(VecOk, w.op(v.data(), n)) << w.name;
            for (int32_t i = 0; i < n; ++i) {
                EXPECT_NEAR((*w.reference)[s][static_cast<size_t>(i)], v[static_cast<size_t>(i)], 2e-7)
                    << w.name << " N=" << n << " i=" << i;
            }
        }
    }
}

TEST_P(Windows, SmallSizesAndErrors) {
    for (const WindowCase& w : WindowCases) {
        float three[3] = {5.0f, 6.0f, 7.0f};
        EXPECT_EQ(VecOk, w.op(three, 3));
        EXPECT_EQ(0.0f, three[0]);
        EXPECT_EQ(6.0f, three[1]);
        EXPECT_EQ(0.0f, three[2]);
        float two[2] = {5.0f, 6.0f};
        for (int32_t n : {2, 0, -4}) {
            EXPECT_EQ(VecErrBadLength, w.op(two, n)) << w.name;
        }
        EXPECT_EQ(5.0f, two[0]);
        EXPECT_EQ(6.0f, two[1]);
        EXPECT_EQ(VecErrNullPointer, w.op(nullptr, 0));
    }
    // Blackman of 5 points: 0, 0.34, 1, 0.34, 0.
    float b[5] = {1, 1, 1, 1, 1};
    ASSERT_EQ(VecOk, VecWindowBlackmanF32(b, 5));
    EXPECT_NEAR(0.34f, b[1], 1e-7f);
    EXPECT_EQ(1.0f, b[2]);
    EXPECT_NEAR(0.0f, b[0], 1e-7f);
    // The middle element of an odd window keeps its value exactly; the input scales the weights.
    for (const WindowCase& w : WindowCases) {
        std::vector<float> v(101);
        for (size_t i = 0; i < v.size(); ++i) v[i] = -1.5f - static_cast<float>(i);
        ASSERT_EQ(VecOk, w.op(v.data(), 101));
        EXPECT_EQ(-51.5f, v[50]) << w.name;
        EXPECT_NEAR(0.0f, v[0], 1e-6f);
        EXPECT_NEAR(0.0f, v[100], 1e-6f);
    }
}

TEST_P(Windows, BartlettGivesTheSameBitsAtEveryAlignmentOfItsEnds) {
    // Lengths 37 and 40 put the last element at each offset from a 16-byte boundary in turn.
    alignas(16) float base[64 + 4];
    for (int32_t n : {37, 38, 39, 40}) {
        std::vector<float> ref(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) ref[static_cast<size_t>(i)] = 1.0f + 0.25f * static_cast<float>(i);
        std::vector<float> aligned = ref;
        ASSERT_EQ(VecOk, VecWindowBartlettF32(aligned.data(), n));
        for (int offset = 0; offset < 4; ++offset) {
            float* v = base + offset;
            std::copy(ref.begin(), ref.end(), v);
            ASSERT_EQ(VecOk, VecWindowBartlettF32(v, n));
            for (int32_t i = 0; i < n; ++i)
                EXPECT_EQ(Bits(aligned[static_cast<size_t>(i)]), Bits(v[i])) << n << " " << offset;
        }
    }
}

TEST_P(Windows, LongWindowsKeepTheirAccuracy) {
    // The SIMD recurrences run over thousands of steps: compare with cosines computed directly.
    for (int32_t n : {1000, 4097}) {
        std::vector<float> hann(static_cast<size_t>(n), 1.0f), black(static_cast<size_t>(n), 1.0f);
        ASSERT_EQ(VecOk, VecWindowHannF32(hann.data(), n));
        ASSERT_EQ(VecOk, VecWindowBlackmanF32(black.data(), n));
        const double x = -0.16f;
        for (int32_t i = 0; i < n; ++i) {
            const double t = 2 * 3.141592653589793 * i / (n - 1);
            EXPECT_NEAR(0.5 * (1 - std::cos(t)), hann[static_cast<size_t>(i)], 3e-7) << i;
            EXPECT_NEAR((1 + x) / 2 - 0.5 * std::cos(t) - x / 2 * std::cos(2 * t), black[static_cast<size_t>(i)], 3e-7)
                << i;
        }
    }
}
VEC_INSTANTIATE_PATHS(Windows);

// ---------------------------------------------------------------------------------------------------
// The window builder, the smoothing kernel and the scaled copy

// Runs the body with the SSE flag set and cleared.
template <class F>
void WithAndWithoutSse(F body) {
    const uint8_t saved = CpuHasSse;
    for (uint8_t flag : {uint8_t{1}, uint8_t{0}}) {
        CpuHasSse = flag;
        body(flag);
    }
    CpuHasSse = saved;
}

TEST(SignalWindow, EveryTypeAgainstNumpyAndScipy) {
    struct TypeCase {
        int32_t type;
        const std::vector<std::vector<double>>* reference;
        double parameter;
    };
    const TypeCase cases[] = {{1, &Hamming, 0}, {2, &Hann, 0},     {3, &Blackman, 0}, {4, &Cosine, 0},
                              {5, &Lanczos, 0}, {6, &Bartlett, 0}, {7, &Gauss, 0},    {8, &Kaiser60, 60}};
    WithAndWithoutSse([&](uint8_t) {
        for (const TypeCase& c : cases) {
            for (size_t s = 0; s < std::size(WindowSizes); ++s) {
                NSignalWindow w;
                w.parameter = c.parameter;
                const int32_t n = WindowSizes[s];
                ComputeSignalWindow(w, n, c.type, false);
                ASSERT_EQ(n, w.values.Count());
                EXPECT_EQ(c.type, w.type);
                EXPECT_EQ(n, w.size);
                double sum = 0, squares = 0;
                for (int32_t i = 0; i < n; ++i) {
                    const double ref = (*c.reference)[s][static_cast<size_t>(i)];
                    EXPECT_NEAR(ref, w.values[i], 3e-7) << NSignalWindowTypeNames[c.type] << " N=" << n << " i=" << i;
                    sum += w.values[i];
                    squares += static_cast<double>(w.values[i]) * w.values[i];
                }
                EXPECT_NEAR(sum, w.sum, 1e-5 * n);
                EXPECT_NEAR(squares, w.sumOfSquares, 1e-5 * n);
            }
        }
    });
}

TEST(SignalWindow, DocumentedValuesComplementAndUnknownType) {
    NSignalWindow w;
    ComputeSignalWindow(w, 5, 1, false);
    const float hamming[5] = {0.07672f, 0.53836f, 1.0f, 0.53836f, 0.07672f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(hamming[i], w.values[i], 1e-7f);
    EXPECT_NEAR(2.23016f, w.sum, 1e-6f);
    ComputeSignalWindow(w, 3, 5, false);
    EXPECT_NEAR(std::sin(1.0), w.values[0], 1e-7);
    EXPECT_EQ(1.0f, w.values[1]);
    ComputeSignalWindow(w, 4, 0, true);
    EXPECT_EQ((std::vector<float>{0, 0, 1, 1}), std::vector<float>(w.values.begin(), w.values.end()));
    EXPECT_EQ(2.0f, w.sum);
    w.parameter = 10;  // below 20 dB: beta 0, rectangular
    ComputeSignalWindow(w, 7, 8, false);
    for (float v : w.values) EXPECT_EQ(1.0f, v);
    // One Kaiser point: I0(0) / I0(beta) (the formula runs over n, not n - 1).
    w.parameter = 60;
    ComputeSignalWindow(w, 1, 8, false);
    const double beta = 0.1102 * (60 - 8.7);
    EXPECT_NEAR(1.0 / BesselI0(&beta), w.values[0], 1e-9);
    // Counts shrink and grow with the list's capacity rule.
    ComputeSignalWindow(w, 100, 2, false);
    EXPECT_EQ(128, w.values.Capacity());
    ComputeSignalWindow(w, 5, 2, false);
    EXPECT_EQ(5, w.values.Count());
    try {
        ComputeSignalWindow(w, 6, 9, false);
        ADD_FAILURE() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(NString("Unknown signal window type."), e.Message());
        EXPECT_EQ(0, e.Code());
    }
    EXPECT_EQ(9, w.type);
    EXPECT_EQ(6, w.size);
    EXPECT_EQ(6, w.values.Count());
}

TEST(SignalWindow, BesselI0AgainstItsSeries) {
    for (double x : {0.0, 0.5, 1.0, 3.0, 5.6, 10.0}) {
        // The series in long double to convergence.
        long double sum = 1, term = 1;
        for (int k = 1; k < 60; ++k) {
            term *= x / 2 / k;
            sum += term * term;
        }
        EXPECT_NEAR(1.0, BesselI0(&x) / static_cast<double>(sum), 2e-8) << x;
    }
}

TEST(GaussianKernel, TapsForRadiusOneAndRebuildOnlyOnChange) {
    WithAndWithoutSse([](uint8_t) {
        NGaussianKernel k;
        k.SetRadius(1.0);
        ASSERT_EQ(3, k.Taps().Count());
        const double side = std::exp(-4.0), weight = 1 + 2 * side;
        EXPECT_DOUBLE_EQ(1 + 2 * static_cast<double>(static_cast<float>(side)), k.Weight());
        EXPECT_NEAR(side / weight, k.Taps()[0], 1e-7);
        EXPECT_NEAR(1 / weight, k.Taps()[1], 1e-7);
        EXPECT_EQ(k.Taps()[0], k.Taps()[2]);
        EXPECT_NEAR(0.017668, k.Taps()[0], 1e-6);
        EXPECT_NEAR(0.964663, k.Taps()[1], 1e-6);
        k.SetRadius(3.0);
        ASSERT_EQ(7, k.Taps().Count());
        k.State() = 77;
        k.SetRadius(3.0);  // the same radius: nothing rebuilt
        EXPECT_EQ(77u, k.State());
        k.SetRadius(2.5);  // ceil 3, a new step: rebuilt, the list keeps its 7 taps
        EXPECT_EQ(0u, k.State());
        EXPECT_EQ(3, k.Radius());
        double sum = 0;
        for (float t : k.Taps()) sum += t;
        EXPECT_NEAR(1.0, sum, 1e-6);
        EXPECT_NEAR(std::exp(-std::pow(2 / 2.5 * 3, 2)) / k.Weight(), k.Taps()[0], 1e-8);
    });
}

// The circular convolution of a cycle with the kernel's taps, in double precision.
std::vector<double> CircularReference(const NGaussianKernel& k, const std::vector<float>& src) {
    const int32_t n = k.Radius(), count = static_cast<int32_t>(src.size());
    std::vector<double> out(src.size(), 0.0);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t d = -n; d <= n; ++d)
            out[static_cast<size_t>(i)] +=
                static_cast<double>(k.Taps()[n + d]) * src[static_cast<size_t>(((i + d) % count + count) % count)];
    return out;
}

TEST(GaussianKernel, ConvolutionWrapsAroundTheCycleOnBothPaths) {
    std::vector<float> src(1000);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<float>(std::sin(0.37 * i) + (i % 7 == 0 ? 1.0 : 0.0));
    // Radius 10 and 30 take the direct sum, 31 and 256 the FFT (when allowed); a list longer than the
    // taps (radius 256, then 12) uses the taps only.
    struct Case {
        double radius;
        bool allowFft;
        double tolerance;
    };
    const Case cases[] = {{10.0, true, 1e-6},  {30.0, true, 1e-6},   {31.0, true, 2e-6},
                          {256.0, true, 2e-6}, {256.0, false, 1e-6}, {11.5, true, 1e-6}};
    NGaussianKernel k;
    for (const Case& c : cases) {
        k.SetRadius(c.radius);
        const std::vector<double> expected = CircularReference(k, src);
        std::vector<float> dst(src.size());
        k.Convolve(dst.data(), src.data(), static_cast<int32_t>(src.size()), c.allowFft);
        for (size_t i = 0; i < src.size(); ++i) ASSERT_NEAR(dst[i], expected[i], c.tolerance) << c.radius << " " << i;
        // In place gives the same values; a second run reuses the kernel's spectrum.
        std::vector<float> inPlace = src;
        k.Convolve(inPlace.data(), inPlace.data(), static_cast<int32_t>(src.size()), c.allowFft);
        EXPECT_EQ(inPlace, dst) << c.radius;
    }
    // A cycle shorter than the kernel wraps more than once.
    k.SetRadius(40.0);
    std::vector<float> shortCycle = {1.0f, 0.0f, 0.0f, 0.5f, -2.0f};
    const std::vector<double> expected = CircularReference(k, shortCycle);
    k.Convolve(shortCycle.data(), shortCycle.data(), 5, true);
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(shortCycle[i], expected[i], 1e-6) << i;
    // A kernel without taps copies.
    NGaussianKernel empty;
    float one[3] = {1.0f, 2.0f, 3.0f}, out[3] = {};
    empty.Convolve(out, one, 3, true);
    EXPECT_EQ(out[2], 3.0f);
}

TEST(FftState, SetUpOnlyForPowersOfTwoAndFilterWithGain) {
    NFftState fft;
    for (int32_t size : {0, -8, 3, 1000, 1 << 28}) EXPECT_FALSE(fft.Setup(size)) << size;
    EXPECT_EQ(fft.Size(), 0);
    ASSERT_TRUE(fft.Setup(64));
    EXPECT_EQ(fft.Order(), 6);
    EXPECT_EQ(fft.scale, 1.0f / 64);
    std::vector<float> data(64), original(64);
    for (int32_t i = 0; i < 64; ++i) original[i] = data[i] = static_cast<float>(std::cos(0.3 * i * i));
    fft.Forward(data.data());
    fft.gain = 2.0f;
    fft.FilterBlockWithGain(data.data());  // back, scaled by 1/64, times the gain
    for (int32_t i = 0; i < 64; ++i) EXPECT_NEAR(data[i], 2.0f * original[i], 1e-5) << i;
    fft.scaling = false;
    fft.gain = 1.0f;
    fft.Forward(data.data());
    fft.FilterBlockWithGain(data.data());  // neither scale nor gain
    for (int32_t i = 0; i < 64; ++i) EXPECT_NEAR(data[i], 128.0f * original[i], 1e-3) << i;
    NFftState moved = std::move(fft);
    EXPECT_EQ(moved.Size(), 64);
    EXPECT_EQ(fft.Size(), 0);
}

TEST(ScaledCopy, BothBranchesGiveTheProducts) {
    WithAndWithoutSse([](uint8_t flag) {
        std::vector<float> src(23), dst(25, 7.0f);
        for (size_t i = 0; i < src.size(); ++i) src[i] = 0.1f * static_cast<float>(i) - 1.0f;
        DispatchScaleFloatsCopy(dst.data(), src.data(), 23, -2.5f);
        for (size_t i = 0; i < 23; ++i) EXPECT_EQ(Bits(src[i] * -2.5f), Bits(dst[i])) << int(flag);
        EXPECT_EQ(7.0f, dst[23]);
    });
}

}  // namespace
