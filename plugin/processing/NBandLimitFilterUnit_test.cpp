#include "plugin/processing/NBandLimitFilterUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "vector/VecDispatch.h"

namespace {

constexpr double BandLimitPi = 3.14159265358979323846;

std::vector<float> Sine(double f, double fs, int32_t n, double amplitude = 1.0) {
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i) x[i] = static_cast<float>(amplitude * std::sin(2.0 * BandLimitPi * f * i / fs));
    return x;
}

// The lowest and highest value of x from `from` on.
std::pair<double, double> Range(const std::vector<float>& x, size_t from) {
    const auto [lo, hi] = std::minmax_element(x.begin() + static_cast<std::ptrdiff_t>(from), x.end());
    return {*lo, *hi};
}

// The detector's combination of I and Q in exact quadrature (I = r cos t, Q = r sin t): the closed form
// of its four projections, and within 0.854 .. 0.924 of r at every angle, both ends reached.
TEST(BandLimitFilterUnit, DetectorStaysInItsBandOfTheMagnitude) {
    const int32_t n = 7200;
    for (double r : {1.0, 0.001, 300.0}) {
        std::vector<float> i(n), q(n), out(n);
        for (int32_t k = 0; k < n; ++k) {
            const double t = 2.0 * BandLimitPi * k / n;
            i[k] = static_cast<float>(r * std::cos(t));
            q[k] = static_cast<float>(r * std::sin(t));
        }
        NDynamicsSideChain::QuadratureMagnitude(i.data(), q.data(), out.data(), n);
        double lo = 1e9, hi = 0.0;
        for (int32_t k = 0; k < n; ++k) {
            const double t = 2.0 * BandLimitPi * k / n;
            const double closed =
                0.35355338 * (std::fabs(std::sin(t + BandLimitPi / 4)) + std::fabs(std::sin(t + 3 * BandLimitPi / 4)) +
                              std::fabs(std::cos(t)) + std::fabs(std::sin(t)));
            ASSERT_NEAR(out[k] / r, closed, 2e-6) << k;
            lo = std::min(lo, out[k] / r);
            hi = std::max(hi, out[k] / r);
        }
        EXPECT_NEAR(lo, 0.8536, 1e-4) << r;
        EXPECT_NEAR(hi, 0.9239, 1e-4) << r;
    }
    // In place on either input.
    float a[2] = {1.0f, 0.0f}, b[2] = {0.0f, -1.0f};
    NDynamicsSideChain::QuadratureMagnitude(a, b, a, 2);
    EXPECT_NEAR(a[0], 0.35355338 * (2 * std::sqrt(0.5) + 1), 1e-6);
    EXPECT_NEAR(a[1], 0.35355338 * (2 * std::sqrt(0.5) + 1), 1e-6);
}

// The whole detector, all-pass network included, on steady tones: at 44.1 kHz its output stays
// within 0.84 .. 0.935 of the amplitude from 50 Hz to 20 kHz; the network's sections are fixed in Hz,
// so at 48 kHz the band widens (0.75 .. 1.0 from 60 Hz up). At rates whose half lies below some
// sections, those sections pass through: the output stays finite and bounded.
TEST(BandLimitFilterUnit, DetectorOnTonesAcrossTheBand) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    const struct {
        double fs, fromHz, lo, hi;
    } rates[] = {{44100.0, 50.0, 0.84, 0.935},
                 {48000.0, 60.0, 0.75, 1.0},
                 {22050.0, 50.0, 0.0, 1.25},
                 {32000.0, 50.0, 0.0, 1.25}};
    for (const auto& c : rates) {
        NBandLimitFilterUnit unit;
        unit.chain.ThreePhaseFiltering = true;
        ASSERT_TRUE(unit.SetSampleRate(c.fs));
        for (double f = c.fromHz; f < std::min(20000.0, 0.45 * c.fs); f *= 1.25) {
            for (double amplitude : {0.5, 1e-3}) {
                std::vector<float> x = Sine(f, c.fs, 16384, amplitude);
                unit.Process(1, x.data(), x.data(), static_cast<int32_t>(x.size()));
                const auto [lo, hi] = Range(x, 8192);
                ASSERT_TRUE(std::isfinite(lo) && std::isfinite(hi)) << c.fs << " " << f;
                EXPECT_GE(lo / amplitude, c.lo) << c.fs << " " << f;
                EXPECT_LE(hi / amplitude, c.hi) << c.fs << " " << f;
            }
        }
    }
}

TEST(BandLimitFilterUnit, StagesSwitchingAndOrder) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    const double fs = 48000.0;
    NBandLimitFilterUnit unit;
    ASSERT_TRUE(unit.SetSampleRate(fs));
    // Every stage off: the output is the input, in place or not.
    std::vector<float> x = Sine(1000.0, fs, 1000), y(1000);
    unit.Process(0, x.data(), y.data(), 1000);
    EXPECT_EQ(x, y);

    // The high-pass is off within 1 Hz of 20 Hz; a disabled unit has neither section, whatever its
    // frequencies; a low-pass at or above half the rate stays off.
    const struct {
        bool enabled;
        double minF, maxF;
        bool highPass, lowPass;
    } switches[] = {
        {true, 19.5, 20000.0, false, false}, {true, 20.5, 20000.0, false, false}, {true, 21.0, 20000.0, true, false},
        {true, 20.0, 19999.5, false, false}, {true, 20.0, 19998.0, false, true},  {false, 300.0, 3000.0, false, false},
    };
    for (const auto& s : switches) {
        unit.chain.EnabledSideChain = s.enabled;
        unit.chain.SideChainMinF = s.minF;
        unit.chain.SideChainMaxF = s.maxF;
        unit.UpdateBandLimitFilters();
        EXPECT_EQ(unit.chain.highPassOn, s.highPass) << s.minF << " " << s.maxF;
        EXPECT_EQ(unit.chain.lowPassOn, s.lowPass) << s.minF << " " << s.maxF;
    }
    unit.chain.EnabledSideChain = true;
    unit.chain.SideChainMinF = 20.0;
    unit.chain.SideChainMaxF = 18000.0;
    unit.UpdateBandLimitFilters(32000.0);
    EXPECT_FALSE(unit.chain.lowPassOn);
    unit.chain.SideChainMinF = 20000.0;
    unit.UpdateBandLimitFilters(32000.0);
    EXPECT_TRUE(unit.chain.highPassOn);
    EXPECT_LE(unit.chain.highPass.frequency, 0.45 * 32000.0);

    // The low-pass runs before the detector: a 10 kHz tone through a 1 kHz low-pass comes out near
    // the section's small gain there, where the other order would keep the tone's envelope near 0.9.
    NBandLimitFilterUnit ordered;
    ASSERT_TRUE(ordered.SetSampleRate(fs));
    ordered.chain.EnabledSideChain = true;
    ordered.chain.SideChainMaxF = 1000.0;
    ordered.chain.ThreePhaseFiltering = true;
    ordered.UpdateBandLimitFilters();
    x = Sine(10000.0, fs, 8192);
    ordered.Process(0, x.data(), x.data(), 8192);
    EXPECT_LT(Range(x, 4096).second, 0.05);

    // A rate that cannot be used changes nothing; before any rate the unit copies.
    NBandLimitFilterUnit fresh;
    fresh.chain.ThreePhaseFiltering = true;
    for (double rate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e9})
        EXPECT_FALSE(fresh.SetSampleRate(rate));
    x = Sine(1000.0, fs, 64);
    fresh.Process(0, x.data(), y.data(), 64);
    EXPECT_TRUE(std::equal(x.begin(), x.end(), y.begin()));
    fresh.Process(9, x.data(), y.data(), 64);
}

}  // namespace
