#include "core/NRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(NRounding, HalvesGoUpAndTheLargestDoubleBelowOneHalfGoesDown) {
    struct Case {
        double x;
        int32_t expected;
    };
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -2},
        {-0.5, 0},
        {1.4999999999999998, 1},
        // floor(x + 0.5) rounds this up, because x + 0.5 is rounded to 1.0 before the floor.
        {0.49999999999999994, 0},
        {4503599627370497.0, std::numeric_limits<int32_t>::max()},
        {-1e300, std::numeric_limits<int32_t>::min()},
        {2147483646.5, std::numeric_limits<int32_t>::max()},
        {-2147483648.4, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.expected, RoundHalfUpToInt32(c.x));
    }
    EXPECT_EQ(0.0, RoundHalfUp(0.49999999999999994));
    EXPECT_EQ(-2.0, RoundHalfUp(-2.5));
    EXPECT_EQ(0, RoundHalfUpToInt32(std::nan("")));
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), RoundHalfUpToInt32(INFINITY));
}
