#include "plugin/processing/NFirConvolver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "audio/filters/NFIRSpectrum.h"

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

// A filter handed over as its FIR spectrum (unscaled, with the spectra's 1e-15 floor) filters as its taps
// do: against the direct convolution delayed by one block, in both spectrum sizes.
TEST(NFirConvolver, ASpectrumMadeBeforehandFiltersLikeItsTaps) {
    auto small = std::make_unique<NFIRSpectrum1024>();
    auto large = std::make_unique<NFIRSpectrum>();
    for (size_t i = 0; i < small->taps.size(); ++i) small->taps[i] = static_cast<float>(std::sin(i * 0.37) / (i + 2));
    for (size_t i = 0; i < large->taps.size(); ++i) large->taps[i] = static_cast<float>(std::cos(i * 0.11) / (i + 3));
    ASSERT_TRUE(ComputeZeroPaddedSpectrum1024(*small));
    ASSERT_TRUE(ComputeZeroPaddedSpectrum(*large));
    const struct {
        const float* spectrum;
        const float* taps;
        int32_t tapCount, order;
    } cases[] = {{small->spectrum.data(), small->taps.data(), 513, 10},
                 {large->spectrum.data(), large->taps.data(), 2049, 12}};
    for (const auto& c : cases) {
        NFirConvolver convolver;
        ASSERT_TRUE(convolver.SetSpectrum(c.spectrum, c.order));
        const int32_t block = convolver.BlockLength();
        EXPECT_EQ(block, 1 << (c.order - 1));
        const int32_t total = 3 * block + 700;
        std::vector<float> x(total);
        for (int32_t i = 0; i < total; ++i) x[i] = static_cast<float>(std::sin(i * 0.05) + ((i * 7) % 11) * 0.02);
        std::vector<float> y = x;
        for (int32_t at = 0; at < total;) {
            const int32_t n = std::min(total - at, 1 + (at % 613));
            convolver.Process(y.data() + at, n);
            at += n;
        }
        for (int32_t i = 0; i < total; ++i) {
            double ref = 0;
            for (int32_t k = 0; k < c.tapCount; ++k) {
                const int32_t j = i - block - k;
                if (j >= 0) ref += static_cast<double>(c.taps[k]) * x[j];
            }
            ASSERT_NEAR(y[i], ref, 1e-4) << c.order << " at " << i;
        }
    }
    NFirConvolver none;
    EXPECT_FALSE(none.SetSpectrum(nullptr, 10));
    float z[2] = {1, 2};
    none.Process(z, 2);
    EXPECT_EQ(z[1], 0.0f);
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
