#include "effect/NBandMixing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vector/sse/VecSseRoutines.h"

namespace {

// Both the SSE routine and the plain loop, against the law computed here in double precision.
TEST(ApplyStereoPan, PanLawOnEveryPath) {
    struct Case {
        float gain, pan;
        double ll, lr, rl, rr;  // left from left, left from right, right from left, right from right
    } cases[] = {
        {1.0f, 0.0f, 1, 0, 0, 1},  {1.0f, -1.0f, 1, 1, 0, 0},           {1.0f, 1.0f, 0, 0, 1, 1},
        {2.0f, -0.5f, 2, 1, 0, 1}, {0.5f, 0.25f, 0.375, 0, 0.125, 0.5},
    };
    const uint8_t hadSse = CpuHasSse;
    for (uint8_t sse : {uint8_t{0}, hadSse}) {
        CpuHasSse = sse;
        for (const Case& c : cases) {
            for (int32_t count : {0, 1, 5, 37}) {
                float l[40], r[40], ol[40], orr[40];
                for (int32_t i = 0; i < 40; ++i) {
                    l[i] = 0.1f * i - 1.0f;
                    r[i] = 0.5f - 0.03f * i;
                    ol[i] = orr[i] = 99.0f;
                }
                ApplyStereoPan(ol, orr, l, r, count, c.gain, c.pan);
                for (int32_t i = 0; i < 40; ++i) {
                    const bool written = i < count;
                    EXPECT_NEAR(ol[i], written ? c.ll * l[i] + c.lr * r[i] : 99.0, 1e-6) << c.pan << " " << i;
                    EXPECT_NEAR(orr[i], written ? c.rl * l[i] + c.rr * r[i] : 99.0, 1e-6) << c.pan << " " << i;
                }
            }
        }
    }
    CpuHasSse = hadSse;
    float l = 1, r = 1;
    ApplyStereoPan(&l, &r, &l, &r, 1, 1.0f, std::nanf(""));
    EXPECT_TRUE(std::isnan(l) && std::isnan(r));
}

TEST(BandMixing, GainRampsAndScaledSums) {
    float src[5] = {1, 2, 3, 4, 5}, dst[5];
    const double src64[5] = {1, 2, 3, 4, 5};
    struct Case {
        float g0, step;
    } cases[] = {{1.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, -0.1f}, {2.0f, 1e-21f}};
    for (const Case& c : cases) {
        const bool ramp = std::fabs(c.step) >= 1e-20f;
        CopyWithGainRamp(dst, src, 5, c.g0, c.step);
        for (int32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(dst[i], src[i] * (c.g0 + (ramp ? i * c.step : 0.0f)));
        CopyWithGainRamp(dst, src64, 5, c.g0, c.step);
        for (int32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(dst[i], src[i] * (c.g0 + (ramp ? i * c.step : 0.0f)));
    }
    CopyWithGainRamp(src, src, 5, 2.0f, 0.0f);  // in place
    EXPECT_EQ(src[4], 10.0f);
    AddScaledBlock(dst, src, 5, 0.5f);
    EXPECT_FLOAT_EQ(dst[0], 1.0f * 2.0f + 1.0f);
}

// Short lists (the selection sort) and long ones (the quicksort), duplicates and values closer than
// 1e-50, against the standard sort.
TEST(SortDoubles, Ascending) {
    const std::vector<std::vector<double>> cases = {
        {},
        {2.5},
        {3, 1, 2},
        {4.3, 1.3, 3.0, 2.0, 3.6},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1},
        {1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 3, 3, 3},
        {0.5, -1e-300, 2.0, 1e-300, 0.25, -3.0, 7.0, 0.0, 1.5, -0.75, 4.0},
    };
    for (const std::vector<double>& c : cases) {
        std::vector<double> sorted = c;
        SortDoubles(sorted.data(), static_cast<int32_t>(sorted.size()));
        std::vector<double> expected = c;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(sorted.size(), expected.size());
        // Values within 1e-50 may come in either order: compare with that tolerance.
        for (size_t i = 0; i < sorted.size(); ++i) EXPECT_NEAR(sorted[i], expected[i], 1e-50) << i;
    }
}

}  // namespace
