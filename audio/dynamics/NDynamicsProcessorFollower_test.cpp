#include "audio/dynamics/NDynamicsProcessorFollower.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "core/text/format/NCommaLocaleTestSupport.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"
#include "vector/VecDispatch.h"

namespace {

using NXMLTestSupport::Utf8;

constexpr double Fs = 48000.0;

struct Follower {
    NDynamicsSettings settings;
    NDynamicsProcessorFollower f;
    NDynamicsFollowerState state;
    Follower() {
        EXPECT_GE(VecInitDispatch(), VecOk);
        settings.SampleRate = Fs;
    }
    void Prepare() {
        state.Clear();
        f.Setup(settings);
        f.PrepareState(state);
    }
    // Runs n samples of constant power p; returns the envelope after each.
    std::vector<double> Run(double p, int n) {
        std::vector<float> x(n, static_cast<float>(p));
        f.ProcessBlock(state, x.data(), n);
        return std::vector<double>(x.begin(), x.end());
    }
};

double Coef(double seconds) { return std::exp(-1.0 / (seconds * Fs)); }

// A step from amplitude a to amplitude b: every curve with a closed form over n samples.
double ClosedForm(bool attack, int32_t mode, double a, double b, double q, int n) {
    const double k = std::pow(q, n);
    const int32_t curve = attack ? mode : 100 + mode;
    switch (curve) {
    case 0:    // logarithmic attack
    case 103:  // logarithmic release
        return b * std::pow(a / b, k);
    case 1:  // square-root attack
    case 102: {
        const double r = std::sqrt(b) + (std::sqrt(a) - std::sqrt(b)) * k;
        return r * r;
    }
    case 3:  // linear
    case 101: return b + (a - b) * k;
    case 4:  // power
    case 100: return std::sqrt(b * b + (a * a - b * b) * k);
    }
    return -1.0;
}

TEST(DynamicsFollower, StepsFollowTheClosedFormOfEveryCurve) {
    const struct {
        bool attack;
        int32_t mode;
    } cases[] = {{true, 0}, {true, 1}, {true, 3}, {true, 4}, {false, 0}, {false, 1}, {false, 2}, {false, 3}};
    for (const auto& c : cases) {
        Follower fl;
        fl.settings.Attack = 0.002;
        fl.settings.Release = 0.005;
        (c.attack ? fl.settings.AttackMode : fl.settings.ReleaseMode) = c.mode;
        fl.Prepare();
        const double a = c.attack ? 0.1 : 0.8, b = c.attack ? 0.8 : 0.1;
        // Settle at a first through an immediate follower sharing the state.
        NDynamicsProcessorFollower settle;
        settle.Setup([&] {
            NDynamicsSettings s = fl.settings;
            s.Attack = s.Release = 0.0;
            return s;
        }());
        std::vector<float> x(4, static_cast<float>(a * a));
        settle.ProcessBlock(fl.state, x.data(), 4);
        const double start = fl.state.envelope;
        const std::vector<double> env = fl.Run(b * b, 400);
        const double q = c.attack ? Coef(0.002) : Coef(0.005);
        const double target = std::sqrt(static_cast<float>(b * b)) + 1e-15;
        for (int n = 1; n <= 400; n += 37) {
            EXPECT_NEAR(env[n - 1], ClosedForm(c.attack, c.mode, start, target, q, n), 2e-6)
                << (c.attack ? "attack " : "release ") << c.mode << " n " << n;
        }
    }
}

TEST(DynamicsFollower, AdaptiveAndCustomCurves) {
    // An immediate attack or release (coefficient 0) reaches the target in one sample on every curve.
    for (int32_t mode = 0; mode < 8; ++mode) {
        Follower fl;
        fl.settings.Attack = 0.0;
        fl.settings.AttackMode = mode;
        fl.Prepare();
        EXPECT_NEAR(fl.Run(0.25, 1)[0], 0.5, 1e-6) << mode;
        fl.settings.ReleaseMode = mode;
        fl.settings.Release = 0.0;
        fl.Prepare();
        fl.state.envelope = 0.9;
        EXPECT_NEAR(fl.Run(0.01, 1)[0], 0.1, 1e-6) << mode;
    }
    // The custom modes with the flat shape step by (1 + 1e-10) x (1 - q) of the distance.
    Follower fl;
    fl.settings.AttackMode = 6;
    fl.settings.Attack = 0.001;
    fl.Prepare();
    const double q = Coef(0.001);
    const double e = fl.Run(0.25, 1)[0];
    EXPECT_NEAR(e, 1e-15 + (0.5 - 1e-15) * (1.0 + 1e-10) * (1.0 - q), 1e-7);
    // A burst into the fourfold adaptive attack catches up faster than the plain adaptive one.
    Follower two, five;
    two.settings.AttackMode = 2;
    five.settings.AttackMode = 5;
    two.settings.Attack = five.settings.Attack = 0.01;
    two.Prepare();
    five.Prepare();
    EXPECT_LT(two.Run(0.5, 8)[7], five.Run(0.5, 8)[7]);
}

// Custom shapes given as functions of the difference, recording what the follower asks of them.
class FollowerTestShapes final : public NDynamicsCustomShapes {
public:
    void BuildShape(int32_t stage) override { ++builds[stage]; }
    double ShapeAt(int32_t stage, double d) noexcept override {
        lastStage = stage;
        return stage == AttackShape ? 0.5 + d : 0.25;
    }
    void ResetShapes() override { ++resets; }
    int32_t builds[2] = {0, 0};
    int32_t resets = 0;
    int32_t lastStage = -1;
};

TEST(DynamicsFollower, CustomModesReadTheOwnersShapes) {
    // One step of each custom curve against its formula with the shape's value at the difference.
    const struct {
        bool attack;
        int32_t mode;
    } cases[] = {{true, 6}, {true, 7}, {false, 6}, {false, 7}};
    for (const auto& c : cases) {
        FollowerTestShapes shapes;
        Follower fl;
        fl.f.shapes = &shapes;
        fl.settings.Attack = 0.001;
        fl.settings.Release = 0.002;
        (c.attack ? fl.settings.AttackMode : fl.settings.ReleaseMode) = c.mode;
        fl.Prepare();
        // Only the stage whose mode is custom is rebuilt.
        EXPECT_EQ(shapes.builds[0], c.attack ? 1 : 0) << c.mode;
        EXPECT_EQ(shapes.builds[1], c.attack ? 0 : 1) << c.mode;
        const double start = c.attack ? 0.1 : 0.9;
        fl.state.envelope = start - 1.0000000036274937e-15;  // the block adds this offset first
        const double target = std::sqrt(static_cast<double>(static_cast<float>(0.25))) + 1e-15;
        const double envelope = fl.Run(0.25, 1)[0];
        const double d = c.attack ? target - start : start - target;
        const double m = c.attack ? 0.5 + d : 0.25;
        const double q = c.attack ? Coef(0.001) : Coef(0.002);
        const double w = std::fmin((m * m + 1e-10) * (1.0 - q), 1.0);
        const double expected = c.mode == 6 ? (c.attack ? start + d * w : start - d * w)
                                            : std::exp(std::log(start) * (1.0 - w) + std::log(target) * w);
        EXPECT_NEAR(envelope, expected, 1e-6) << (c.attack ? "attack " : "release ") << c.mode;
        EXPECT_EQ(shapes.lastStage, c.attack ? 0 : 1);
        fl.f.ResetShapes();
        EXPECT_EQ(shapes.resets, 1);
    }
}

TEST(DynamicsFollower, OnlyTheCustomModesUseAShape) {
    const struct {
        int32_t mode;
        bool custom;
    } cases[] = {{-1, false}, {0, false}, {3, false}, {5, false}, {6, true}, {7, true}, {8, false}};
    for (const auto& c : cases)
        EXPECT_EQ(NDynamicsProcessorFollower::NAttackReleaseProcessor::Mode::UsesCustomShape(c.mode), c.custom)
            << c.mode;
}

TEST(DynamicsFollower, SmoothingRoutinesStoreTheirResultInTheState) {
    using F = NDynamicsProcessorFollower;
    using Routine = double (*)(NDynamicsFollowerState&, const double*, const double*) noexcept;
    const struct {
        Routine routine;
        double y, x, k, expected;
    } cases[] = {
        {F::SmoothPower, 0.2, 0.6, 0.0, 0.6},
        {F::SmoothPower, 0.2, 0.6, 1.0, 0.2},
        {F::SmoothRoot, 0.25, 0.81, 0.5, 0.7 * 0.7},
        {F::SmoothLogRise, 0.2, 0.3, 0.0, 0.3},  // a rise of 0.1 jumps to the level
        {F::SmoothLogFall, 0.5, 0.25, 0.5, std::pow(0.5, 1.0 - 0.575) * std::pow(0.25, 0.575)},
        {F::SmoothLogRiseSteep, 0.1, 0.2, 0.5, std::pow(0.1, 1.0 - 0.65) * std::pow(0.2, 0.65)},
        {F::SmoothLogFallSteep, 0.3, 0.2, 0.5,
         std::pow(0.3, 1.0 - 0.91 * 0.91 * 0.5) * std::pow(0.2, 0.91 * 0.91 * 0.5)},
        // The flat shape at 1: a weight of 1 with coefficient 0, the level in one sample.
        {F::SmoothCustomRise, 0.1, 0.7, 0.0, 0.7},
        {F::SmoothCustomFall, 0.7, 0.1, 0.5, 0.7 - 0.6 * (1.0 + 1e-10) * 0.5},
        {F::SmoothCustomLogRise, 0.1, 0.4, 0.0, 0.4},
        {F::SmoothCustomLogFall, 0.4, 0.1, 0.5, std::pow(0.4, 0.5 - 0.5e-10) * std::pow(0.1, 0.5 + 0.5e-10)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        NDynamicsFollowerState state;
        state.envelope = c.y;
        const double y = c.routine(state, &c.x, &c.k);
        EXPECT_NEAR(y, c.expected, 1e-12) << i;
        EXPECT_EQ(state.envelope, y) << i;
    }
}

TEST(DynamicsFollower, DetectorKinds) {
    Follower rms;
    rms.settings.RMSLength = 0.001;  // 48 samples
    rms.settings.Attack = 0.0;
    rms.Prepare();
    std::vector<double> env = rms.Run(0.36, 48);
    EXPECT_NEAR(rms.state.level, 0.36, 1e-7);
    EXPECT_NEAR(env[47], 0.6, 1e-6);
    EXPECT_NEAR(env[23], std::sqrt(0.36 * 24 / 48), 1e-6);

    Follower approx;
    approx.settings.RMSLength = 0.001;
    approx.settings.TrueRMS = false;
    approx.settings.Attack = 0.0;
    approx.Prepare();
    approx.Run(0.36, 48);
    const double early = approx.state.level;  // tends to p from below
    EXPECT_LT(early, 0.36);
    EXPECT_NEAR(early, 0.36 * (1.0 - std::pow(Coef(0.001), 48)), 1e-6);
    approx.Run(0.36, 2000);
    EXPECT_NEAR(approx.state.level, 0.36, 1e-5);

    Follower hold;
    hold.settings.PeakHold = 0.01;
    hold.settings.Attack = hold.settings.Release = 0.0;
    hold.Prepare();
    std::vector<float> burst(100, 0.0f);
    burst[0] = 1.0f;
    burst[50] = 0.001f;
    hold.f.ProcessBlock(hold.state, burst.data(), 100);
    const double h = Coef(0.01);
    EXPECT_NEAR(burst[10], std::sqrt(std::pow(h, 10)), 1e-6);
    EXPECT_NEAR(burst[99], std::sqrt(std::pow(h, 99)), 1e-6);
    EXPECT_NEAR(hold.state.blockMax, 1.0, 1e-6);

    // Hostile input: NaN and negative power read as silence.
    Follower bad;
    bad.Prepare();
    std::vector<float> x = {NAN, -1.0f, 0.25f, INFINITY};
    bad.f.ProcessBlock(bad.state, x.data(), 4);
    for (float v : x) EXPECT_TRUE(std::isfinite(v));

    Follower empty;
    empty.Prepare();
    empty.f.ProcessBlock(empty.state, nullptr, 0);
    EXPECT_EQ(empty.state.envelope, 1.0000000036274937e-15);
    EXPECT_EQ(empty.state.blockMax, 0.0);
}

// The adaptive release-time routines on their parameter block: the first 15 calls after an update change
// nothing, the 16th sets the coefficient for the release time of the level.
TEST(DynamicsFollower, AdaptiveReleaseTimeRoutinesWorkOnTheirParameterBlock) {
    using F = NDynamicsProcessorFollower;
    const struct {
        F::ReleaseTimeRoutine routine;
        F::ReleaseTimeParameters parameters;  // slope, step, minimum, maximum, threshold, sample rate
        double level, releaseTime;
        double expectedSamples, expectedReleaseTime;
    } cases[] = {
        // "Linear 2" with threshold 0.5, 0.1 s to 0.5 s: 0.5 s at full scale, 0.1 s at or below the threshold.
        {F::UpdateReleaseTimeLinear, {0.8, 0.0, 0.1, 0.5, 0.5, Fs}, 1.0, 7.0, 0.5 * Fs, 7.0},
        {F::UpdateReleaseTimeLinear, {0.8, 0.0, 0.1, 0.5, 0.5, Fs}, 0.4, 7.0, 0.1 * Fs, 7.0},
        {F::UpdateReleaseTimeLinearFromZero, {0.8, 0.0, 0.1, 0.5, 0.0, Fs}, 0.5, 7.0, 0.5 * Fs, 7.0},
        // "Automatic": up in proportion to the distance above the threshold, down below it, within the limits.
        {F::UpdateReleaseTimeAutomatic, {-10.0, 10.0, 50.0, 1000.0, 0.5, Fs}, 0.7, 100.0, 102.0, 102.0},
        {F::UpdateReleaseTimeAutomatic, {-10.0, 10.0, 99.0, 1000.0, 0.5, Fs}, 0.1, 100.0, 99.0, 99.0},
        // "Automatic fast": up by the step, down by the slope.
        {F::UpdateReleaseTimeAutomaticFast, {-10.0, 10.0, 50.0, 1000.0, 0.5, Fs}, 0.7, 100.0, 110.0, 110.0},
        {F::UpdateReleaseTimeAutomaticFast, {-10.0, 10.0, 50.0, 1000.0, 0.5, Fs}, 0.2, 100.0, 90.0, 90.0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        NDynamicsFollowerState state;
        state.envelope = c.level;
        state.releaseTime = c.releaseTime;
        state.releaseCoef = -1.0;
        for (int32_t call = 0; call < 15; ++call) c.routine(c.parameters, state);
        EXPECT_EQ(state.releaseCoef, -1.0) << i;
        EXPECT_EQ(state.releaseTime, c.releaseTime) << i;
        c.routine(c.parameters, state);
        EXPECT_EQ(state.updateCounter, 0) << i;
        EXPECT_NEAR(state.releaseCoef, std::exp(-1.0 / c.expectedSamples), 1e-12) << i;
        EXPECT_NEAR(state.releaseTime, c.expectedReleaseTime, 1e-9) << i;
    }
}

TEST(DynamicsFollower, ReleaseTimeModes) {
    // Linear 1 below the threshold: the minimum release time.
    Follower lin;
    lin.settings.ReleaseTimeMode = 3;
    lin.settings.Attack = 0.0005;
    lin.Prepare();
    lin.Run(0.01, 16);
    EXPECT_NEAR(lin.state.releaseCoef, Coef(0.001), 1e-12);

    // Automatic after Clear: a coefficient of 0 for 15 samples, then clamped between the limits.
    Follower aut;
    aut.settings.ReleaseTimeMode = 1;
    aut.Prepare();
    aut.Run(0.01, 15);
    EXPECT_EQ(aut.state.releaseCoef, 0.0);
    aut.Run(0.01, 1);
    EXPECT_NEAR(aut.state.releaseTime, 0.001 * Fs, 1e-9);

    // A threshold of full scale divided by zero in the modes that spread the share above it.
    for (int32_t mode : {3, 4, 5}) {
        Follower full;
        full.settings.ReleaseTimeMode = mode;
        full.settings.Threshold = 1.0;
        full.settings.Attack = 0.0;
        full.Prepare();
        const std::vector<double> env = full.Run(4.0, 64);
        EXPECT_TRUE(std::isfinite(full.state.releaseCoef)) << mode;
        EXPECT_TRUE(std::isfinite(env[63])) << mode;
        const std::vector<double> down = full.Run(0.0, 64);
        EXPECT_TRUE(std::isfinite(down[63])) << mode;
        EXPECT_LT(down[63], 2.0) << mode;
    }
}

TEST(DynamicsSettings, StorageDefaultsNamesAndHostileValues) {
    NDynamicsSettings s;
    NXMLItem item(NString("Advanced"));
    NDynamicsProcessorFollower::StoreSettings(s, {true, &item});
    auto attr = [&](const char* k) { return Utf8(item.GetAttributeOrDefault(NString(k), NString("(none)"))); };
    EXPECT_EQ(attr("TrueRMS"), "1");
    EXPECT_EQ(attr("ReleaseTimeMode"), "Manual");
    EXPECT_EQ(attr("AttackMode"), "Fast");
    EXPECT_EQ(attr("Threshold"), "0.3");
    EXPECT_EQ(attr("Attack"), "0.001");

    const struct {
        const char* xml;
        int32_t attackMode, releaseTimeMode;
        bool trueRms;
        double threshold, attack;
    } cases[] = {
        {"<A attackmode=\"CUSTOM (LOGARITHMIC)\" TrueRMS=\"-1\"/>", 7, 0, true, 0.3, 0.001},
        {"<A AttackMode=\"Normal\" TrueRMS=\"x1\" ReleaseTimeMode=\"opto\"/>", 3, 5, false, 0.3, 0.001},
        {"<A Threshold=\"5\" Attack=\"nan\" ReleaseTimeMode=\"\"/>", 3, 0, true, 1.0, 0.0},
        {"<A Threshold=\"-2\" Attack=\"0.25xyz\"/>", 3, 0, true, 0.0, 0.25},
        {"<A TrueRMS=\"4294967296\"/>", 3, 0, true, 0.3, 0.001},
    };
    for (const auto& c : cases) {
        NXMLItem in;
        ASSERT_TRUE(NXMLTestSupport::LoadBytes(in, c.xml));
        NDynamicsSettings r;
        NDynamicsProcessorFollower::StoreSettings(r, {false, &in});
        EXPECT_EQ(r.AttackMode, c.attackMode) << c.xml;
        EXPECT_EQ(r.ReleaseTimeMode, c.releaseTimeMode) << c.xml;
        EXPECT_EQ(r.TrueRMS, c.trueRms) << c.xml;
        EXPECT_EQ(r.Threshold, c.threshold) << c.xml;
        EXPECT_EQ(r.Attack, c.attack) << c.xml;
    }

    // The same texts, both ways, under a decimal-comma locale.
    s.Release = 0.125;
    s.Threshold = 0.5;
    NXMLItem before(NString("A"));
    NDynamicsProcessorFollower::StoreSettings(s, {true, &before});
    NCommaLocaleScope commaLocale;
    if (!commaLocale.Active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    NXMLItem after(NString("A"));
    NDynamicsProcessorFollower::StoreSettings(s, {true, &after});
    EXPECT_EQ(NXMLTestSupport::Dump(after), NXMLTestSupport::Dump(before));
    NDynamicsSettings r;
    NDynamicsProcessorFollower::StoreSettings(r, {false, &before});
    EXPECT_EQ(r.Release, 0.125);
    EXPECT_EQ(r.Threshold, 0.5);
}

}  // namespace
