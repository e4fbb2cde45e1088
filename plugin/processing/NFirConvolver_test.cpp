#include "plugin/processing/NFirConvolver.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Against a direct double-precision convolution delayed by one block, fed in
// uneven call lengths.
TEST(NFirConvolver, MatchesDirectConvolutionDelayedByOneBlock) {
    const int32_t order = 6, block = 32;
    std::vector<float> taps(33);
    for (int32_t i = 0; i < 33; ++i) taps[i] = static_cast<float>(std::sin(i * 0.7) / (i + 1));
    NFirConvolver c;
    ASSERT_TRUE(c.SetFilter(taps.data(), 33, order));
    EXPECT_EQ(c.BlockLength(), block);

    std::vector<float> x(500);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(std::cos(i * 0.3) + (i % 7) * 0.1);
    std::vector<float> y = x;
    const int32_t calls[] = {1, 31, 5, 64, 100, 0, 299};
    int32_t at = 0;
    for (int32_t n : calls) {
        c.Process(y.data() + at, n);
        at += n;
    }
    ASSERT_EQ(at, 500);
    for (int32_t i = 0; i < 500; ++i) {
        double ref = 0;
        for (int32_t k = 0; k < 33; ++k) {
            const int32_t j = i - block - k;
            if (j >= 0) ref += static_cast<double>(taps[k]) * x[j];
        }
        EXPECT_NEAR(y[i], ref, 1e-5) << i;
    }

    // Reset primes the zeros again.
    c.Reset();
    std::vector<float> ones(block, 1.0f);
    c.Process(ones.data(), block);
    for (float v : ones) EXPECT_EQ(v, 0.0f);
}

TEST(NFirConvolver, BadOrderPassesSilence) {
    NFirConvolver c;
    const float tap = 1.0f;
    EXPECT_FALSE(c.SetFilter(&tap, 1, 0));
    float x[3] = {1, 2, 3};
    c.Process(x, 3);
    EXPECT_EQ(x[2], 0.0f);
}

}  // namespace
