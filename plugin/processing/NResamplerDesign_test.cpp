#include "plugin/processing/NResamplerDesign.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "vector/windows/NSignalWindow.h"

namespace {

TEST(NResamplerDesign, ZeroStuffingEveryFactor) {
    // Odd lengths check the ends of the unrolled loops; 0 and -3 are damaged
    // settings that must neither divide nor write outside n samples.
    const float in[7] = {1, -2, 0.5f, 0, 3, -1, 2};
    for (int32_t k : {-3, 0, 1, 2, 3, 4, 5, 8, 16}) {
        const int32_t kk = k < 1 ? 1 : k;
        std::vector<float> out(7 * kk + 1, 99.0f);
        UpsampleZeroStuffed(in, out.data(), 7, k);
        for (int32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(out[i * kk], (in[i] + 1e-15f) * kk) << k;
            for (int32_t j = 1; j < kk; ++j) EXPECT_EQ(out[i * kk + j], 1e-15f) << k;
        }
        EXPECT_EQ(out[7 * kk], 99.0f) << k;
    }
}

TEST(NResamplerDesign, LowPassAgainstDoubleReference) {
    NSignalWindow window;
    window.parameter = 170.0;
    std::vector<float> taps(513);
    const double cutoff = 0.49f * 44100.0, rate = 88200.0;
    ASSERT_EQ(DesignLowPassFir(taps.data(), 512, 513, cutoff, rate, window), 513);
    // Independent computation: sinc times the Kaiser window with beta
    // 0.1102 (170 - 8.7) and w(i) = I0(beta sqrt(1 - 4 (i - N/2)^2 / N^2)) / I0(beta).
    const double beta = 0.1102 * (170.0 - 8.7);
    auto i0 = [](double x) {
        double sum = 1, term = 1;
        for (int k = 1; k < 60; ++k) {
            term *= (x / 2) / k;
            sum += term * term;
        }
        return sum;
    };
    const double pi = 3.14159265358979323846;
    double dc = 0;
    for (int32_t i = 0; i < 513; ++i) {
        const int32_t j = i - 256;
        const double sinc = j == 0 ? 2 * cutoff / rate : std::sin(j * 2 * pi * cutoff / rate) / (j * pi);
        const double r = 1 - 4.0 * (i - 256.5) * (i - 256.5) / (513.0 * 513.0);
        const double w = i0(beta * std::sqrt(r > 0 ? r : 0)) / i0(beta);
        EXPECT_NEAR(taps[i], sinc * w, 1e-6) << i;
        dc += taps[i];
    }
    EXPECT_NEAR(dc, 1.0, 1e-3);  // unity gain at DC
    // Capacity limits the length, and the window follows it.
    EXPECT_EQ(DesignLowPassFir(taps.data(), 2049, 100, cutoff, rate, window), 99);
    EXPECT_EQ(window.size, 99);
}

TEST(NResamplerDesign, Latency) {
    struct Case {
        int32_t factor;
        bool longFilter;
        int32_t latency;
    } cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 768}, {4, false, 384}, {8, true, 768}, {16, true, 384}};
    for (const Case& c : cases) EXPECT_EQ(ResamplerLatency(c.factor, c.longFilter), c.latency) << c.factor;
}

}  // namespace
