#include "audio/dynamics/ScaleValueAroundPivot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ScaleValueAroundPivot, LinearAndLogarithmic) {
    struct Case {
        double value, pivot, factor;
        double linear, logarithmic;  // computed by hand
    } cases[] = {
        {8.0, 2.0, 0.0, 2.0, 2.0},                   // factor 0: the pivot
        {8.0, 2.0, 1.0, 8.0, 8.0},                   // factor 1: unchanged
        {8.0, 2.0, 0.5, 5.0, 4.0},                   // halfway: the arithmetic and the geometric mean
        {1.0, 4.0, 0.25, 3.25, 2.8284271247461903},  // from below
        {3.0, 1.0, 2.0, 5.0, 9.0},                   // a factor above 1 moves away
    };
    for (const Case& c : cases) {
        double v = c.value;
        ScaleValueAroundPivot(v, c.pivot, c.factor);
        EXPECT_DOUBLE_EQ(v, c.linear) << c.value << " " << c.pivot << " " << c.factor;
        v = c.value;
        ScaleValueAroundPivotLogarithmic(v, c.pivot, c.factor);
        EXPECT_NEAR(v, c.logarithmic, 1e-12 * c.logarithmic) << c.value << " " << c.pivot << " " << c.factor;
    }
}

}  // namespace
