#include "plugin/processing/NResampler.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs a signal through Upsample, a copy at the internal rate and Downsample,
// in blocks that do not match the filters' blocks.
std::vector<float> RoundTrip(NResampler& r, const std::vector<float>& in) {
    const int32_t total = static_cast<int32_t>(in.size()), block = 300;
    std::vector<float> out(in.size());
    for (int32_t at = 0; at < total; at += block) {
        const int32_t n = std::min(block, total - at);
        r.Upsample(in.data() + at, n);
        std::copy(r.UpsampledInput(), r.UpsampledInput() + n * r.Factor(), r.UpsampledOutput());
        r.Downsample(out.data() + at, n, false);
    }
    return out;
}

// A 1 kHz sine comes back at unity gain delayed by exactly the reported
// latency; the lag itself is pinned by the peak of the cross-correlation of
// an in-band noise (a sine alone matches at every whole period).
TEST(NResampler, SineReturnsExactlyLatencyLate) {
    struct Case {
        int32_t factor, rate, latency;
        bool longFilter;
    } cases[] = {{2, 48000, 768, false},
                 {4, 48000, 384, false},
                 {8, 48000, 768, true},
                 {16, 48000, 384, true},
                 {2, 44100, 768, false}};
    for (const Case& c : cases) {
        NResampler r;
        r.SetHostRate(c.rate);
        r.SetFactor(c.factor);
        r.Redesign();
        EXPECT_EQ(r.UsesLongFilter(), c.longFilter) << c.factor;
        EXPECT_EQ(r.Latency(), c.latency) << c.factor;

        const int32_t total = 8192;
        std::vector<float> noise(total);
        uint32_t state = 12345;
        float smooth = 0;
        for (float& x : noise) {
            state = state * 1664525u + 1013904223u;
            smooth = 0.7f * smooth + 0.3f * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
            x = smooth;
        }
        const std::vector<float> noiseOut = RoundTrip(r, noise);
        int32_t bestLag = -1;
        double best = -1e300;
        for (int32_t lag = 0; lag < 2000; ++lag) {
            double sum = 0;
            for (int32_t i = 4000; i < total; ++i) sum += static_cast<double>(noiseOut[i]) * noise[i - lag];
            if (sum > best) {
                best = sum;
                bestLag = lag;
            }
        }
        EXPECT_EQ(bestLag, c.latency) << c.factor;

        r.Redesign();  // fresh states
        std::vector<float> in(total);
        const double pi = 3.14159265358979323846;
        for (int32_t i = 0; i < total; ++i) in[i] = static_cast<float>(0.5 * std::sin(2 * pi * 1000.0 * i / c.rate));
        const std::vector<float> out = RoundTrip(r, in);
        for (int32_t i = 4000; i < total; ++i) ASSERT_NEAR(out[i], in[i - c.latency], 2e-3) << c.factor << " " << i;
    }
}

TEST(NResampler, DamagedFactorPassesThrough) {
    NResampler r;
    r.SetFactor(0);
    r.Redesign();
    EXPECT_EQ(r.Factor(), 1);
    EXPECT_EQ(r.Latency(), 0);
    const float in[4] = {1, 2, 3, 4};
    float out[4] = {10, 10, 10, 10};
    r.Upsample(in, 4);
    std::copy(r.UpsampledInput(), r.UpsampledInput() + 4, r.UpsampledOutput());
    r.Downsample(out, 4, true);
    EXPECT_FLOAT_EQ(out[3], 14.0f);
}

TEST(NResampler, IirPathKeepsTheBandAndRemovesImages) {
    // Without high quality: no reported latency, a DC level and an in-band
    // tone keep their level, and a tone the effect makes above the host's
    // band (30 kHz at 96 kHz internal) is removed before decimation.
    NResampler r;
    r.SetHostRate(48000);
    r.SetFactor(2);
    r.SetHighQuality(false);
    r.Redesign();
    EXPECT_EQ(r.Latency(), 0);

    const int32_t total = 8192;
    const std::vector<float> dc(total, 1.0f);
    const std::vector<float> settled = RoundTrip(r, dc);
    for (int32_t i = 4000; i < total; ++i) ASSERT_NEAR(settled[i], 1.0f, 1e-3) << i;

    r.Redesign();
    const double pi = 3.14159265358979323846;
    std::vector<float> out(512);
    double peak = 0;
    for (int32_t block = 0; block < 16; ++block) {
        r.Upsample(dc.data(), 512);
        for (int32_t i = 0; i < 1024; ++i)
            r.UpsampledOutput()[i] =
                static_cast<float>(0.5 * std::sin(2 * pi * 30000.0 * (block * 1024 + i) / 96000.0));
        r.Downsample(out.data(), 512, false);
        if (block >= 8)
            for (float y : out) peak = std::max(peak, std::fabs(static_cast<double>(y)));
    }
    EXPECT_LT(peak, 0.005);
}

}  // namespace
