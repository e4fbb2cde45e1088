#include "plugin/processing/NGainCompensator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

constexpr double CompensatorPi = 3.14159265358979323846;

double ResponseDb(const double* b, const double* a, double f, double fs) {
    const std::complex<double> z = std::polar(1.0, -2.0 * CompensatorPi * f / fs);
    return 20.0 * std::log10(std::abs((b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)));
}

// The pre-filter designed for 48 kHz against the coefficients ITU-R BS.1770 publishes for that rate,
// over 20 Hz to 20 kHz, both evaluated in double precision.
TEST(GainCompensator, PreFilterMatchesTheLoudnessStandardAt48k) {
    const double shelfB[] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
    const double shelfA[] = {1.0, -1.69065929318241, 0.73248077421585};
    const double highPassB[] = {1.0, -2.0, 1.0};
    const double highPassA[] = {1.0, -1.99004745483398, 0.99007225036621};
    NLoudnessPreFilter filter;
    filter.Setup(48000.0);
    double worst = 0.0;
    for (int32_t i = 0; i <= 300; ++i) {
        const double f = 20.0 * std::pow(1000.0, i / 300.0);
        double ours = 0.0;
        for (const auto& s : filter.sections) {
            const double b[] = {s.b0, s.b1, s.b2};
            const double a[] = {1.0, -s.negA1, -s.negA2};
            ours += ResponseDb(b, a, f, 48000.0);
        }
        const double reference = ResponseDb(shelfB, shelfA, f, 48000.0) + ResponseDb(highPassB, highPassA, f, 48000.0);
        worst = std::max(worst, std::fabs(ours - reference));
    }
    EXPECT_LT(worst, 0.05) << worst;
    // The high-pass section carries the filter's small lift, 20 × 0.00216 = 0.0432 dB, which the
    // whole response's bound above is too wide to see: far above its corner, that is its level.
    const auto& highPass = filter.sections[1];
    const double b[] = {highPass.b0, highPass.b1, highPass.b2};
    const double a[] = {1.0, -highPass.negA1, -highPass.negA2};
    EXPECT_NEAR(ResponseDb(b, a, 10000.0, 48000.0), 0.0432, 0.001);
}

// Runs the compensator around an effect over seconds of a stereo input in blocks of 512 and records
// the gain after every block.
struct AgcRun {
    double fs = 48000.0;
    int32_t latency = 0;
    std::function<void(int64_t, float*, const float*, int32_t, int32_t)> effect;  // (start, out, in, n, channel)
    std::function<float(int64_t)> source = [](int64_t i) {
        return static_cast<float>(0.25 * std::sin(2.0 * CompensatorPi * 997.0 * i / 48000.0));
    };
    double windowSeconds = 0.4;
    std::vector<double> gains;
    std::vector<float> firstBlockOut, firstBlockDry;

    void Go(double seconds) {
        NGainCompensator agc;
        agc.SetLatency(latency);
        agc.windowSeconds = windowSeconds;
        ASSERT_TRUE(agc.Setup(fs, 2));
        EXPECT_EQ(agc.Gain(), 0.0);
        const int32_t n = 512;
        std::vector<float> in[2] = {std::vector<float>(n), std::vector<float>(n)};
        std::vector<float> out[2] = {std::vector<float>(n), std::vector<float>(n)};
        const auto blocks = static_cast<int64_t>(seconds * fs / n);
        for (int64_t b = 0; b < blocks; ++b) {
            for (int32_t c = 0; c < 2; ++c) {
                for (int32_t i = 0; i < n; ++i) in[c][i] = source(b * n + i) * (c == 0 ? 1.0f : 0.5f);
            }
            const float* inputs[2] = {in[0].data(), in[1].data()};
            float* outputs[2] = {out[0].data(), out[1].data()};
            agc.MeasureInput(inputs, n, 2);
            for (int32_t c = 0; c < 2; ++c) effect(b * n, out[c].data(), in[c].data(), n, c);
            if (b == 0) firstBlockDry = out[0];
            agc.ApplyToOutput(outputs, n, 2);
            if (b == 0) firstBlockOut = out[0];
            gains.push_back(agc.Gain());
        }
    }
    // The gain after t seconds.
    double At(double t) const { return gains.at(static_cast<size_t>(t * fs / 512.0) - 1); }
    double MaxBetween(double t0, double t1) const {
        double m = 0.0;
        for (size_t i = static_cast<size_t>(t0 * fs / 512.0); i < static_cast<size_t>(t1 * fs / 512.0); ++i)
            m = std::max(m, gains[i]);
        return m;
    }
};

std::function<void(int64_t, float*, const float*, int32_t, int32_t)> Scale(float k) {
    return [k](int64_t, float* out, const float* in, int32_t n, int32_t) {
        for (int32_t i = 0; i < n; ++i) out[i] = in[i] * k;
    };
}

TEST(GainCompensator, BringsTheOutputBackToTheInputLevel) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    // +20 dB: gain 0.1 once both windows hold the same signal, the level back within 0.05 dB.
    AgcRun up;
    up.effect = Scale(10.0f);
    up.Go(3.0);
    EXPECT_NEAR(up.At(0.5), 0.1, 1e-4);
    EXPECT_NEAR(20.0 * std::log10(up.At(3.0) * 10.0), 0.0, 0.05);

    // -6 dB: no raise during the two seconds of settling, then about 2.
    AgcRun down;
    down.effect = Scale(0.5f);
    down.Go(3.0);
    EXPECT_LE(down.MaxBetween(0.0, 1.99), 1.0);
    EXPECT_EQ(down.At(1.5), 1.0);
    EXPECT_NEAR(down.At(3.0), 2.0, 2e-3);

    // -60 dB is compensated by at most 40 dB; a silent output leaves the gain at 1.
    AgcRun drop;
    drop.effect = Scale(0.001f);
    drop.Go(2.5);
    EXPECT_EQ(drop.At(2.5), 100.0);
    AgcRun silent;
    silent.effect = Scale(0.0f);
    silent.Go(0.5);
    EXPECT_EQ(silent.At(0.5), 1.0);
}

// Every vector code path compensates alike, and the hand-written SSE scaling and window sum give what the
// plain loops give (a window shorter than a measured piece is summed afresh at every piece).
TEST(GainCompensator, EveryCodePathWithAndWithoutSse) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    const uint8_t saved = CpuHasSse;
    for (int32_t path = VecPathGeneric; path < VecPathCount; ++path) {
        VecScopedCodePath scoped(path);
        if (!scoped.Selected()) continue;
        for (const double window : {0.4, 0.003}) {
            std::vector<double> gains[2];
            for (uint8_t sse : {0, 1}) {
                CpuHasSse = sse;
                AgcRun up;
                up.effect = Scale(10.0f);
                up.windowSeconds = window;
                up.Go(1.0);
                EXPECT_NEAR(up.At(1.0), 0.1, 1e-4) << path << " " << window;
                gains[sse] = up.gains;
            }
            EXPECT_EQ(gains[0], gains[1]) << path << " " << window;
        }
    }
    CpuHasSse = saved;
}

// The first block after Setup ramps from silence to the first gain.
TEST(GainCompensator, FadesInFromSilence) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    AgcRun up;
    up.effect = Scale(10.0f);
    up.Go(0.02);
    const double first = up.gains[0];
    EXPECT_GT(first, 0.0);
    EXPECT_LE(first, 1.0);
    EXPECT_EQ(up.firstBlockOut[0], 0.0f);
    for (int32_t i = 1; i < 512; i += 37) {
        EXPECT_NEAR(up.firstBlockOut[i], up.firstBlockDry[i] * first * i / 512.0, 1e-6) << i;
    }
}

// With the effect's latency set, the input is measured as late as the output arrives: a delaying
// effect on bursts keeps the gain at 1, which the unaligned measurement cannot.
TEST(GainCompensator, LatencyLinesTheInputUpWithTheOutput) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    const int32_t delay = 1024;
    auto burst = [](int64_t i) {
        return (i / 7200) % 3 == 0 ? static_cast<float>(0.3 * std::sin(2.0 * CompensatorPi * 440.0 * i / 48000.0))
                                   : 0.0f;
    };
    auto delayed = [delay](int64_t start, float* out, const float* in, int32_t n, int32_t channel) {
        static std::vector<float> line[2];
        if (start == 0) line[channel].assign(delay, 0.0f);
        for (int32_t i = 0; i < n; ++i) {
            line[channel].push_back(in[i]);
            out[i] = line[channel][i];
        }
        line[channel].erase(line[channel].begin(), line[channel].begin() + n);
    };
    double spread[2] = {};
    for (int32_t aligned = 0; aligned < 2; ++aligned) {
        AgcRun r;
        r.source = burst;
        r.effect = delayed;
        r.latency = aligned ? delay : 0;
        r.Go(4.0);
        double lo = 1e9, hi = 0.0;
        for (size_t b = static_cast<size_t>(2.5 * 48000 / 512); b < r.gains.size(); ++b) {
            lo = std::min(lo, r.gains[b]);
            hi = std::max(hi, r.gains[b]);
        }
        spread[aligned] = hi - lo;
        if (aligned) {
            EXPECT_NEAR(lo, 1.0, 1e-4);
            EXPECT_NEAR(hi, 1.0, 1e-4);
        }
    }
    EXPECT_GT(spread[0], 0.01);
}

// A NaN from the effect restarts the measurement instead of scaling every later block by NaN; a rate
// that cannot be used leaves the compensator inactive.
TEST(GainCompensator, HostileSamplesAndRates) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    AgcRun r;
    r.effect = [](int64_t start, float* out, const float* in, int32_t n, int32_t) {
        for (int32_t i = 0; i < n; ++i) out[i] = in[i] * 10.0f;
        if (start == 512 * 100) out[7] = std::numeric_limits<float>::quiet_NaN();
    };
    r.Go(3.0);
    for (double g : r.gains) ASSERT_TRUE(std::isfinite(g));
    EXPECT_NEAR(r.At(3.0), 0.1, 1e-3);

    for (double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), 1e12}) {
        NGainCompensator agc;
        EXPECT_FALSE(agc.Setup(rate, 2));
        EXPECT_FALSE(agc.IsActive());
        float x[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float* outputs[1] = {x};
        agc.MeasureInput(outputs, 4, 1);
        agc.ApplyToOutput(outputs, 4, 1);
        EXPECT_EQ(x[3], 1.0f);
    }
}

// A block at least as long as the window replaces the window's sum instead of sliding it along: after a
// loud block, a window-long block of quiet input and twice as loud output gives exactly half the gain,
// with no rounding left from the loud samples.
TEST(GainCompensator, LongBlockTakesTheWindowSumAfresh) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    NGainCompensator agc;
    agc.weighting = false;
    ASSERT_TRUE(agc.Setup(44100.0, 1));
    const int32_t window = 17640;  // 0.4 s
    for (auto [count, in, out] : {std::tuple{window, 1000.0f, 0.0f}, std::tuple{window + 2360, 0.1f, 0.2f}}) {
        std::vector<float> x(static_cast<size_t>(count), in), y(static_cast<size_t>(count), out);
        const float* inputs[1] = {x.data()};
        float* outputs[1] = {y.data()};
        agc.MeasureInput(inputs, count, 1);
        agc.ApplyToOutput(outputs, count, 1);
    }
    EXPECT_EQ(agc.Gain(), 0.5);

    // A window-long block of uneven values: each window's sum is the hand-written SSE sum of its squares,
    // taken over the whole window at once (a sum slid in value by value in double differs in its last bits).
    NGainCompensator fresh;
    fresh.weighting = false;
    ASSERT_TRUE(fresh.Setup(44100.0, 1));
    std::vector<float> x(window), y(window), xx(window), yy(window);
    for (int32_t i = 0; i < window; ++i) {
        x[i] = static_cast<float>(0.3 + 0.1 * std::sin(0.37 * i));
        y[i] = static_cast<float>(0.5 + 0.2 * std::cos(0.11 * i));
        xx[i] = x[i] * x[i];
        yy[i] = y[i] * y[i];
    }
    const float* inputs[1] = {x.data()};
    float* outputs[1] = {y.data()};
    fresh.MeasureInput(inputs, window, 1);
    fresh.ApplyToOutput(outputs, window, 1);
    float in = 0.0f, out = 0.0f;
    SseSumF32(xx.data(), window, &in);
    SseSumF32(yy.data(), window, &out);
    const double scale = 1.0 / window;
    EXPECT_EQ(fresh.Gain(), std::sqrt(static_cast<double>(in) * scale / (static_cast<double>(out) * scale)));
}

}  // namespace
