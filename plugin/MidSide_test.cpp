#include "plugin/MidSide.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(MidSide, SeparateAndInPlaceAgree) {
    const int32_t n = 11;  // not a multiple of four
    std::vector<float> left(n), right(n), mid(n), side(n);
    for (int32_t i = 0; i < n; ++i) {
        left[i] = 0.1f * i - 0.3f;
        right[i] = 0.5f - 0.07f * i * i;
    }
    left[0] = 1.0f;
    right[0] = 0.5f;
    EncodeMidSide(mid.data(), side.data(), left.data(), right.data(), n);
    EXPECT_EQ(mid[0], 0.75f);
    EXPECT_EQ(side[0], 0.25f);

    std::vector<float> l = left, r = right;
    EncodeMidSide(l.data(), r.data(), l.data(), r.data(), n);
    EXPECT_EQ(l, mid);
    EXPECT_EQ(r, side);

    DecodeMidSide(l.data(), r.data(), l.data(), r.data(), n);
    EXPECT_EQ(l[0], 1.0f);
    EXPECT_EQ(r[0], 0.5f);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(l[i], left[i], 1e-6) << i;
        EXPECT_NEAR(r[i], right[i], 1e-6) << i;
    }
}

TEST(MidSide, NoCountChangesNothing) {
    float a[2] = {1, 2}, b[2] = {3, 4};
    EncodeMidSide(a, b, a, b, 0);
    DecodeMidSide(a, b, a, b, -5);
    EXPECT_EQ(a[1], 2.0f);
    EXPECT_EQ(b[1], 4.0f);
}

}  // namespace
