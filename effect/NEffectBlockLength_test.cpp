#include "effect/NEffectBlockLength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(EffectBlockLength, WholeStepsTimesTheFactorRoundHalvesUpward) {
    struct Case {
        int32_t a, n;
        double f, d;
        int32_t expected;
    } const cases[] = {
        {4, 10, 0.5, 0.5, 3},     // step 2, 5 steps: 2.5 rounds up
        {4, 10, 0.5, 0.49, 2},    // 2.45
        {4, 10, 0.5, 0.5999, 3},  // 2.9995
        {4, 11, 0.5, 1.0, 5},     // the steps are whole: 11 / 2 is 5
        {10, 17, 0.25, 1.0, 2},   // trunc(2.5) = 2: step 8
        {4, 10, 0.5, -0.5, -2},   // -2.5: floor -3, plus 1
        {4, 10, 0.5, -0.7, -3},   // -3.5
        {4, 10, 0.5, -0.62, -3},  // -3.1
        {4, 10, 1.5, 0.5, -2},    // step -2: -5 steps, -2.5
        {4, 10, 1.0, 1.0, 0},     // a step of 0 samples
        {-1, std::numeric_limits<int32_t>::min(), 0.0, 1.0, std::numeric_limits<int32_t>::max()},
        {4, 10, std::nan(""), 1.0, 2},  // a × f without a value counts as 0: step 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.n << " " << c.f << " " << c.d);
        EXPECT_EQ(RoundedBlockLength(c.a, c.n, c.f, c.d), c.expected);
    }
}
