#include "controls/meters/NMeterBallistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(MeterBallistics, TimesFollowTheRate) {
    NMeterBallistics b;
    EXPECT_DOUBLE_EQ(b.Decay(0), std::exp(-1.0 / 256.0));
    EXPECT_EQ(b.HoldLength(0), 256);
    b.SetSampleRate(48000.0, 2);
    EXPECT_DOUBLE_EQ(b.Decay(1), std::exp(-1.0 / 14400.0));
    EXPECT_EQ(b.HoldLength(1), 96000);
    EXPECT_EQ(b.HoldLength(2), 256);  // beyond the channels asked for
    b.SetSampleRate(44100.0, 1);
    EXPECT_EQ(b.HoldLength(0), 88200);
    for (double rate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        b.SetSampleRate(rate, 1);
        EXPECT_EQ(b.HoldLength(0), 0) << rate;
        if (!std::isnan(rate)) {
            EXPECT_EQ(b.Decay(0), rate == 0.0 ? 0.0 : std::exp(-1.0 / (0.3 * rate)));
        }
    }
}

// Blocks of named levels through the state, against the same ballistics computed independently with the
// sample count as the clock: the energy decays as e^(-t / 0.3 s) from its last peak, the held peak stays
// for two seconds unless topped (an equal block does not restart the hold) and then takes the level of
// the block that ends the hold.
TEST(MeterBallistics, LevelDecayAndPeakHold) {
    const double rate = 1000.0;  // a hold of 2000 samples
    const int32_t n = 100;
    NMeterBallistics b;
    b.SetSampleRate(rate, 1);
    const double floor = NMeterBallistics::EnergyFloor;
    struct Step {
        double level;
        int32_t blocks;
    };
    const Step steps[] = {{0.0, 3}, {0.5, 1}, {0.1, 5}, {0.5, 1}, {0.2, 19}, {0.05, 2}, {1.0, 1}};
    double energy = 0.0, peak = 0.0;
    int64_t clock = 0, heldSince = 0;
    for (const Step& s : steps) {
        for (int32_t k = 0; k < s.blocks; ++k) {
            b.UpdateChannel(0, s.level, n, true);
            clock += n;
            energy = std::max(s.level * s.level, std::exp(-double(n) / (0.3 * rate)) * energy) + floor;
            if (s.level > peak || clock - heldSince >= 2000) {
                peak = s.level;
                heldSince = clock;
            }
            ASSERT_NEAR(b.Energy(0), energy, 1e-12 * std::max(energy, 1e-3)) << clock;
            ASSERT_EQ(b.HeldPeak(0), peak) << clock;
        }
    }
    EXPECT_EQ(b.Maximum(), 1.0);
    // The peak of 0.5 first came at 400 and was matched at 1000 without a restart: it fell at 2400.
    EXPECT_EQ(b.HeldPeak(0), 1.0);

    b.ResetMaximum();
    EXPECT_EQ(b.Maximum(), 0.0);
    b.ResetChannels(1, false);
    EXPECT_EQ(b.Energy(0), 0.0);
    EXPECT_EQ(b.HeldPeak(0), 0.0);
}

// A rate of 0 makes the level and the peak follow every block; silence keeps the energy at its floor.
TEST(MeterBallistics, ZeroRateFollowsEachBlock) {
    NMeterBallistics b;
    b.SetSampleRate(0.0, 1);
    b.UpdateChannel(0, 0.8, 64, false);
    b.UpdateChannel(0, 0.0, 64, false);
    EXPECT_EQ(b.Energy(0), NMeterBallistics::EnergyFloor);
    EXPECT_EQ(b.HeldPeak(0), 0.0);
    EXPECT_EQ(b.Maximum(), 0.0);  // not kept when not asked
}

// Values that are no levels change nothing, nor do channels outside the state.
TEST(MeterBallistics, NonFiniteLevelsAndOutsideChannelsAreRefused) {
    NMeterBallistics b;
    b.UpdateChannel(0, 0.25, 10, true);
    const double energy = b.Energy(0);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        b.UpdateChannel(0, bad, 10, true);
        EXPECT_EQ(b.Energy(0), energy);
        EXPECT_EQ(b.HeldPeak(0), 0.25);
        EXPECT_EQ(b.Maximum(), 0.25);
    }
    b.UpdateChannel(-1, 0.5, 10, true);
    b.UpdateChannel(NMeterBallistics::MaxChannels, 0.5, 10, true);
    EXPECT_EQ(b.Maximum(), 0.25);
    EXPECT_EQ(b.Energy(NMeterBallistics::MaxChannels), 0.0);
}

}  // namespace
