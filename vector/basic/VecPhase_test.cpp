// Complex phases: the Generic path is the C library's double arc tangent rounded to float; the SIMD
// paths are within 5e-7 of it and follow their own table for zero, infinite and NaN parts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/basic/VecBasic.h"

namespace {

using vectest::Bits;
using vectest::FromBits;

const float PhaseInf = std::numeric_limits<float>::infinity();
const double Tolerance = 5e-7;

class VecPhaseTest : public vectest::PathTest {
protected:
    bool Generic() const { return Path() == VecPathGeneric; }

    // The phase of one element, computed alone (a tail of one) and inside a group of ordinary ones.
    std::vector<float> PhasesOf(float x, float y) {
        std::vector<float> out;
        float single = -9;
        const float pair[2] = {x, y};
        EXPECT_EQ(VecPhaseCF32(pair, &single, 1), VecOk);
        out.push_back(single);
        std::vector<float> src = {0.5f, 0.25f, -2.0f, 3.0f, x, y, 1e-3f, -7.0f, 4.0f, 4.0f};
        std::vector<float> dst(5);
        EXPECT_EQ(VecPhaseCF32(src.data(), dst.data(), 5), VecOk);
        out.push_back(dst[2]);
        return out;
    }

    ::testing::AssertionResult CloseToAtan2(float x, float y, float got) {
        const double expected = std::atan2(static_cast<double>(y), static_cast<double>(x));
        const double tolerance = Generic() ? 0.0 : Tolerance;
        if (Generic() ? Bits(got) == Bits(static_cast<float>(expected)) : std::fabs(got - expected) <= tolerance) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "atan2(" << y << ", " << x << ") = " << expected << ", got " << got;
    }
};

TEST_P(VecPhaseTest, RandomElementsOfEveryMagnitude) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> m(-1.0f, 1.0f);
    std::uniform_int_distribution<int> e(-100, 100), wide(-140, 120);
    for (int32_t n : {1, 2, 3, 4, 5, 8, 13, 1000}) {
        for (int round = 0; round < 4; ++round) {
            std::vector<float> src(2 * static_cast<size_t>(n));
            for (auto& v : src) v = std::ldexp(m(rng), round < 2 ? e(rng) % 10 : (round == 2 ? e(rng) : wide(rng)));
            std::vector<float> dst(n + 1, -9.0f);
            ASSERT_EQ(VecPhaseCF32(src.data(), dst.data(), n), VecOk);
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_TRUE(CloseToAtan2(src[2 * i], src[2 * i + 1], dst[i])) << "n " << n << " element " << i;
            }
            ASSERT_EQ(dst[n], -9.0f);
        }
    }
}

TEST_P(VecPhaseTest, SpecialValuesOfTheSimdPaths) {
    if (Generic()) GTEST_SKIP() << "the Generic path follows the C library";
    const float pi = 3.14159274f, halfPi = 1.57079637f, quarterPi = 0.785398185f, threeQuarterPi = 2.3561945f;
    const struct {
        float x, y, expected;
    } Cases[] = {
        {1, 0, 0},
        {-1, 0.0f, pi},
        {-1, -0.0f, -pi},
        {1, -0.0f, -0.0f},
        {0, 0, 0},
        {-0.0f, -0.0f, 0},
        {0, -0.0f, 0},
        {0, 5, halfPi},
        {0, -5, -halfPi},
        {-0.0f, 5, halfPi},
        {PhaseInf, -3, 0},
        {PhaseInf, -0.0f, 0},
        {-PhaseInf, 2, pi},
        {-PhaseInf, -2, -pi},
        {PhaseInf, PhaseInf, quarterPi},
        {PhaseInf, -PhaseInf, -quarterPi},
        {-PhaseInf, PhaseInf, threeQuarterPi},
        {-PhaseInf, -PhaseInf, -threeQuarterPi},
        {3, PhaseInf, halfPi},
        {-3, -PhaseInf, -halfPi},
    };
    for (const auto& c : Cases) {
        for (float got : PhasesOf(c.x, c.y)) {
            EXPECT_EQ(Bits(got), Bits(c.expected)) << "(" << c.x << ", " << c.y << ")";
        }
    }
}

TEST_P(VecPhaseTest, NaNPartsPassThroughWithoutTheirSign) {
    if (Generic()) GTEST_SKIP() << "the Generic path follows the C library";
    const uint32_t quiet = 0xFFC12345u, signalling = 0x7F801234u;
    const struct {
        float x, y;
        uint32_t expected;
    } Cases[] = {
        {FromBits(quiet), 1.0f, quiet & 0x7FFFFFFFu}, {FromBits(quiet), FromBits(signalling), quiet & 0x7FFFFFFFu},
        {2.0f, FromBits(quiet), quiet & 0x7FFFFFFFu}, {2.0f, FromBits(signalling), signalling},
        {0.0f, FromBits(quiet), quiet & 0x7FFFFFFFu}, {-PhaseInf, FromBits(signalling), signalling},
        {FromBits(signalling), PhaseInf, signalling},
    };
    for (const auto& c : Cases) {
        for (float got : PhasesOf(c.x, c.y))
            EXPECT_EQ(Bits(got), c.expected) << std::hex << Bits(c.x) << " " << Bits(c.y);
    }
}

TEST_P(VecPhaseTest, MixedGroupsAndLargeRealParts) {
    if (Generic()) GTEST_SKIP() << "the Generic path follows the C library";
    // A zero real part next to an infinite one: each from the table.
    const float group[8] = {0, 5, PhaseInf, 1, 3, 4, -1, 1};
    float dst[4];
    ASSERT_EQ(VecPhaseCF32(group, dst, 4), VecOk);
    EXPECT_EQ(dst[0], 1.57079637f);
    EXPECT_EQ(Bits(dst[1]), 0u);
    EXPECT_NEAR(dst[2], 0.927295218, Tolerance);
    EXPECT_NEAR(dst[3], 2.35619449, Tolerance);
    // Real parts of 1e36 and more divide truly.
    const float big[4] = {1e37f, 1, -3e37f, 2e38f};
    ASSERT_EQ(VecPhaseCF32(big, dst, 2), VecOk);
    EXPECT_NEAR(dst[0], 1e-37, 1e-43);
    EXPECT_TRUE(CloseToAtan2(-3e37f, 2e38f, dst[1]));
}

TEST_P(VecPhaseTest, SubnormalRealPartsAndQuotientsBeyondTheFloatRange) {
    // The reciprocal estimate fails for both; the kernels divide truly instead.
    const float sub = 1e-40f, tiny = 3e-41f;
    const struct {
        float x, y;
    } Cases[] = {
        {sub, 1.0f},   {sub, sub},      {-sub, 10 * sub},  {sub, 0.0f},     {sub, -tiny},     {-sub, -0.0f},
        {-tiny, 5.0f}, {1e-30f, 1e30f}, {-1e-30f, -1e30f}, {1e-20f, 3e38f}, {-2e-38f, 1e-3f},
    };
    for (const auto& c : Cases) {
        for (float got : PhasesOf(c.x, c.y)) EXPECT_TRUE(CloseToAtan2(c.x, c.y, got));
    }
}

TEST_P(VecPhaseTest, NeighboursThatDivideLeaveAnElementsBitsAlone) {
    // A subnormal real part and a quotient beyond the float range divide truly; the other elements of
    // their group of four keep the bits they have among ordinary neighbours.
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    const float Hard[][2] = {{1e-40f, 1.0f}, {-3e-41f, -2.0f}, {1e-30f, 1e30f}, {-1e-20f, 3e38f}};
    for (const auto& h : Hard) {
        for (int lane = 0; lane < 4; ++lane) {
            for (int round = 0; round < 16; ++round) {
                float plain[8], mixed[8];
                for (int k = 0; k < 8; ++k) plain[k] = mixed[k] = u(rng);
                const int other = (lane + 1 + round % 3) % 4;
                mixed[2 * other] = h[0];
                mixed[2 * other + 1] = h[1];
                float a[4], b[4];
                ASSERT_EQ(VecPhaseCF32(plain, a, 4), VecOk);
                ASSERT_EQ(VecPhaseCF32(mixed, b, 4), VecOk);
                EXPECT_EQ(Bits(a[lane]), Bits(b[lane])) << plain[2 * lane] << ", " << plain[2 * lane + 1];
                EXPECT_TRUE(CloseToAtan2(h[0], h[1], b[other]));
            }
        }
    }
}

TEST_P(VecPhaseTest, ShortCountsWriteOnlyTheirElements) {
    const std::vector<float> values = {3, 4, -1, 2, 0.5f, -0.5f, 7, 1, -2, -3};
    for (int32_t n = 1; n <= 5; ++n) {
        std::vector<float> src(values.begin(), values.begin() + 2 * n);  // exactly n pairs
        std::vector<float> dst(n + 1, -9.0f);
        ASSERT_EQ(VecPhaseCF32(src.data(), dst.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(CloseToAtan2(src[2 * i], src[2 * i + 1], dst[i]));
        EXPECT_EQ(dst[n], -9.0f);
    }
}

TEST_P(VecPhaseTest, InvalidAndUnderflowFlagsAreLeftClearOthersKept) {
    if (Generic()) GTEST_SKIP() << "the Generic path follows the C library";
    const uint32_t saved = VecGetMxcsr();
    const uint32_t invalid = 0x01, divideByZero = 0x04, underflow = 0x10;
    const float src[10] = {std::numeric_limits<float>::quiet_NaN(), 1, 0, 0, PhaseInf, PhaseInf, 1e-40f, 1e-38f, 1, 1};
    VecSetMxcsr((saved & ~0x3Fu) | invalid | divideByZero | underflow);
    float dst[5];
    ASSERT_EQ(VecPhaseCF32(src, dst, 5), VecOk);
    const uint32_t after = VecGetMxcsr();
    VecSetMxcsr(saved);
    EXPECT_EQ(after & (invalid | underflow), 0u);
    EXPECT_EQ(after & divideByZero, divideByZero) << "other flags are left alone";
    EXPECT_EQ(after & ~0x3Fu, saved & ~0x3Fu) << "control bits are left alone";
}

TEST_P(VecPhaseTest, SplitFormMatchesThePairForm) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    for (int32_t n : {1, 2, 3, 4, 6, 9, 100}) {
        std::vector<float> pairs(2 * n), re(n), im(n), a(n), b(n + 1, -9.0f);
        for (int32_t i = 0; i < n; ++i) {
            re[i] = pairs[2 * i] = u(rng);
            im[i] = pairs[2 * i + 1] = u(rng);
        }
        if (n > 2) re[1] = pairs[2] = 0.0f;
        ASSERT_EQ(VecPhaseCF32(pairs.data(), a.data(), n), VecOk);
        ASSERT_EQ(VecPhaseSplitF32(re.data(), im.data(), b.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(Bits(a[i]), Bits(b[i])) << i;
        EXPECT_EQ(b[n], -9.0f);
    }
}

VEC_INSTANTIATE_PATHS(VecPhaseTest);

}  // namespace
