#include "vector/basic/VecBlockPeak.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A block's magnitude peak, against a plain loop in double precision.
TEST(VecBlockPeak, LargestMagnitude) {
    struct Case {
        std::vector<float> samples;
        double peak;
    };
    const Case cases[] = {
        {{}, 0.0},
        {{0.25f, -0.5f, 0.125f}, 0.5},
        {{0.1f, 0.2f, -0.9f, 0.3f, 0.4f, 0.5f, 0.6f}, double(0.9f)},
        {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.5f}, 1.5},
    };
    for (const Case& c : cases) EXPECT_EQ(VecBlockPeakF32(c.samples.data(), int32_t(c.samples.size())), c.peak);
    EXPECT_EQ(VecBlockPeakF32(nullptr, 5), 0.0);
}

}  // namespace
