#include "shapes/NADSR.h"

#include <gtest/gtest.h>

#include <cmath>

#include <utility>
#include <vector>

#include "core/AllocationTestState.h"
#include "shapes/EditorsTestSupport.h"

using editorstest::Attr;
using editorstest::ParseXML;

namespace {

std::vector<std::pair<double, double>> PointsOf(const NEnvelope& e) {
    std::vector<std::pair<double, double>> v;
    for (int32_t i = 0; i < e.points.Count(); ++i) v.emplace_back(e.points[i].x, e.points[i].y);
    return v;
}

}  // namespace

TEST(NADSR, DefaultAndStageRules) {
    NADSR adsr;
    adsr.RebuildEnvelope();
    using P = std::vector<std::pair<double, double>>;
    const P expected = {{0, 0}, {441, 1}, {882, 0.5}, {3087, 0.5}, {5292, 0}};
    const P got = PointsOf(adsr.envelope);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9);
        EXPECT_EQ(got[i].second, expected[i].second);
    }
    EXPECT_NEAR(adsr.envelope.MaxX, 5292, 1e-9);
    EXPECT_NEAR(adsr.computer.ComputeAt(441), 1.0, 1e-12);
    EXPECT_NEAR(adsr.computer.ComputeAt(2000), 0.5, 1e-12);

    adsr.delay = 0.01;
    adsr.hold = 0.02;
    adsr.sustain = 1.0;
    adsr.attackShape = 0.5;
    adsr.decayShape = 0.5;
    adsr.RebuildEnvelope();
    // Delay and hold points appear; sustain 1 drops the decay end.
    ASSERT_EQ(adsr.envelope.points.Count(), 6);
    EXPECT_EQ(adsr.envelope.points[0].c, -0.5);
    EXPECT_EQ(adsr.envelope.points[2].c, 0.5);
    EXPECT_NEAR(adsr.envelope.points[4].x - adsr.envelope.points[3].x, 0.01 * 44100 + 0.05 * 44100, 1e-9);
}

TEST(NADSR, CustomShapeJoinsTheDrawnStages) {
    NADSR adsr;
    adsr.customShape = true;
    adsr.RebuildEnvelope();
    using P = std::vector<std::pair<double, double>>;
    const P expected = {{0, 0}, {220.5, 1}, {441, 0.5}, {2646, 0.5}, {4851, 0}};
    const P got = PointsOf(adsr.envelope);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9);
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-12);
    }
    EXPECT_NEAR(adsr.envelope.MaxX, 4851, 1e-9);
}

TEST(NADSR, StoreByMode) {
    NADSR adsr;
    adsr.customShape = true;
    NXMLItem item("ADSR");
    item.SetAttribute("Delay", "5");
    adsr.Store(NStorage{true, &item});
    adsr.Store(NStorage{true, &item});  // saving twice keeps one set of points
    EXPECT_EQ(Attr(item, "CustomShape"), "1");
    ASSERT_NE(item.FindSubItem("EnvelopeAttack"), nullptr);
    EXPECT_EQ(item.FindSubItem("EnvelopeAttack")->SubItemCount(), 3);
    EXPECT_EQ(Attr(item, "Sustain"), "<missing>");

    NADSR normal;
    normal.sustain = 0.25;
    normal.Store(NStorage{true, &item});
    EXPECT_EQ(Attr(item, "CustomShape"), "<missing>");
    NADSR back;
    back.customShape = true;
    back.Store(NStorage{false, &item});
    EXPECT_FALSE(back.customShape);
    EXPECT_EQ(back.sustain, 0.25);
    EXPECT_EQ(back.envelope.points.Count(), 5);

    // Custom shape without an attack item: the attack stage has no points.
    auto custom = ParseXML(
        "<ADSR CustomShape=\"1\" Attack=\"nan\"><EnvelopeRelease><Point y=\"1\" Flags=\"13\"/>"
        "<Point x=\"1\" Flags=\"13\"/></EnvelopeRelease></ADSR>");
    NADSR loaded;
    loaded.Store(NStorage{false, custom.get()});
    EXPECT_TRUE(loaded.customShape);
    EXPECT_EQ(loaded.attack, 0.0);
    EXPECT_EQ(loaded.attackEnvelope.points.Count(), 0);
    EXPECT_EQ(loaded.envelope.points.Count(), 2);

    // Times below zero load as zero: the stages stay in order.
    auto negative = ParseXML("<R Delay=\"-1\" Attack=\"-0.5\" Hold=\"-2\" Decay=\"-1\" Release=\"-3\"/>");
    NADSR clamped;
    clamped.Store(NStorage{false, negative.get()});
    EXPECT_EQ(clamped.delay + clamped.attack + clamped.hold + clamped.decay + clamped.release, 0.0);
    for (int32_t i = 1; i < clamped.envelope.points.Count(); ++i)
        EXPECT_LE(clamped.envelope.points[i - 1].x, clamped.envelope.points[i].x) << i;

    // Shapes, sustain and smoothing load inside their ranges, so the curve stays finite everywhere.
    auto huge = ParseXML(
        "<R AttackShape=\"-7\" DecayShape=\"1e300\" ReleaseShape=\"3\" Sustain=\"9\" "
        "Smoothing=\"6.6e68\"/>");
    NADSR bent;
    bent.Store(NStorage{false, huge.get()});
    EXPECT_EQ(bent.attackShape, -1.0);
    EXPECT_EQ(bent.decayShape, 1.0);
    EXPECT_EQ(bent.releaseShape, 1.0);
    EXPECT_EQ(bent.sustain, 1.0);
    EXPECT_EQ(bent.smoothing, 1.0);
    for (int k = 0; k <= 64; ++k) {
        const double x = bent.envelope.MinX + (bent.envelope.MaxX - bent.envelope.MinX) * k / 64.0;
        EXPECT_TRUE(std::isfinite(bent.LevelAt(x))) << x;
    }
}

namespace {

// Attack 10, decay 10 (to 0.5), sustain section 50, release 50 samples: stages end at 10, 10, 20, 70, 120.
NADSR SteppingEnvelope(double attackShape = 0.0) {
    NADSR adsr;
    adsr.timeScale = 1000.0;
    adsr.attack = 0.01;
    adsr.decay = 0.01;
    adsr.sustain = 0.5;
    adsr.release = 0.05;
    adsr.attackShape = attackShape;
    adsr.RebuildEnvelope();
    return adsr;
}

}  // namespace

TEST(NADSR, AdvanceHoldsTheSustainUntilReleased) {
    NADSR adsr = SteppingEnvelope();
    double position = 1e50, hold = 1e50;
    EXPECT_EQ(adsr.Advance(position, hold, 5.0), 0.0);  // ended: stays silent
    adsr.Retrigger(position, hold, 0.0);
    EXPECT_EQ(position, 0.0);
    EXPECT_EQ(hold, 1e50);

    // Levels at 0, 5, 10, 15, 20: the step is taken after the level is read.
    const double rising[] = {0.0, 0.5, 1.0, 0.75, 0.5};
    for (double expected : rising) EXPECT_NEAR(adsr.Advance(position, hold, 5.0), expected, 1e-12);
    EXPECT_EQ(position, 20.0);  // entered the sustain section: held there
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(adsr.Advance(position, hold, 5.0), 0.5, 1e-12);
    EXPECT_EQ(position, 20.0);

    // A count below 1 leaves the sustain without stepping; the release runs down to 0.
    hold = 0.5;
    EXPECT_NEAR(adsr.Advance(position, hold, 5.0), 0.5, 1e-12);
    EXPECT_EQ(position, 70.0);
    EXPECT_NEAR(adsr.Advance(position, hold, 25.0), 0.5, 1e-12);
    EXPECT_NEAR(adsr.Advance(position, hold, 25.0), 0.25, 1e-12);
    EXPECT_NEAR(adsr.Advance(position, hold, 25.0), 0.0, 1e-12);

    // Release moves a held envelope to the release start at once; outside the sustain it only ends the hold.
    position = 30.0;
    hold = 1e50;
    adsr.Release(position, hold);
    EXPECT_EQ(position, 70.0);
    EXPECT_EQ(hold, 0.0);
    position = 5.0;
    adsr.Release(position, hold);
    EXPECT_EQ(position, 5.0);
}

TEST(NADSR, RetriggerContinuesFromTheSameLevel) {
    struct Case {
        double attackShape;
        double position;  // where the new note finds the envelope
    };
    const Case cases[] = {{0.0, 15.0}, {0.0, 95.0}, {0.7, 15.0}, {-0.5, 95.0}, {0.7, 40.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.attackShape << " at " << c.position);
        NADSR adsr = SteppingEnvelope(c.attackShape);
        const double level = adsr.LevelAt(c.position);
        double position = c.position, hold = 0.0;
        adsr.Retrigger(position, hold, 0.0);
        EXPECT_EQ(hold, 1e50);
        EXPECT_GE(position, 0.0);
        EXPECT_LE(position, 10.0);  // inside the attack
        EXPECT_NEAR(adsr.LevelAt(position), level, 1e-5);
    }

    // Before the end of the hold section only the hold count changes.
    NADSR adsr = SteppingEnvelope();
    double position = 4.0, hold = 0.0;
    adsr.Retrigger(position, hold, 0.0);
    EXPECT_EQ(position, 4.0);
    EXPECT_EQ(hold, 1e50);
    // After the release: the restart position.
    position = 200.0;
    adsr.Retrigger(position, hold, -7.0);
    EXPECT_EQ(position, -7.0);
}

// An ADSR loaded aside is taken over by exchange: with the same time scale nothing is allocated and the
// result is the loaded one; built for an older time scale, it is built again for the one in force.
TEST(NADSR, TakesOverAnADSRLoadedAside) {
    for (const double loadedScale : {44100.0, 22050.0}) {
        SCOPED_TRACE(loadedScale);
        NADSR live;
        live.RebuildEnvelope();
        NADSR loaded;
        loaded.timeScale = loadedScale;
        loaded.customShape = true;
        loaded.attack = 0.25;
        loaded.releaseEnvelope.points.Insert(1, NEnvelopePoint(0.5, 0.75));
        loaded.RebuildEnvelope();
        NADSR expected;
        expected.CopySettingsFrom(loaded);
        expected.timeScale = live.timeScale;
        expected.customShape = true;
        expected.releaseEnvelope = loaded.releaseEnvelope;
        expected.RebuildEnvelope();
        {
            AllocationTestSupport::Counter counter;
            live.TakeLoaded(loaded);
            if (loadedScale == live.timeScale) {
                EXPECT_EQ(counter.Count(), 0);
            }
        }
        EXPECT_EQ(live.timeScale, 44100.0);
        EXPECT_TRUE(live.customShape);
        EXPECT_EQ(live.attack, 0.25);
        EXPECT_EQ(PointsOf(live.envelope), PointsOf(expected.envelope));
        EXPECT_EQ(PointsOf(live.releaseEnvelope), PointsOf(expected.releaseEnvelope));
        for (int i = 0; i < 6; ++i) EXPECT_EQ(live.stagePositions[i], expected.stagePositions[i]) << i;
        EXPECT_EQ(live.computer.SegmentCount(), expected.computer.SegmentCount());
    }
}
