// The follower's "Advanced" element of a modulator's settings: the detector settings, the drawn
// curves and the side chain, read aside and put in place together under the processing lock.

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "core/NException.h"
#include "core/text/format/NCommaLocaleTestSupport.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "streams/xml/NXMLTestSupport.h"

using namespace ModulationTestSupport;

namespace {

std::unique_ptr<NLFO> LFOAdvancedModulator(FakeHost* host) {
    auto lfo = std::make_unique<NLFO>();
    lfo->owner = host;
    return lfo;
}

// A modulator whose detector settings, curves and side chain all differ from the defaults.
void LFOAdvancedChangeEverything(NLFO& lfo) {
    NLFO::FollowerBlock& f = lfo.follower;
    f.settings.AutoReleaseSpeed = 0.25;
    f.settings.Threshold = 0.4;
    f.settings.TrueRMS = false;
    f.settings.ReleaseTimeMode = 5;
    f.settings.AttackMode = 7;
    f.settings.ReleaseMode = 6;
    f.curves.attack.points.Insert(1, NEnvelopePoint(1.5, 0.25));
    f.curves.release.points.At(1).y = 0.5;
    f.curves.release.SnapToGridX = true;
    f.bandPass.DynamicsPsychoAcousticPrefiltering = true;
    f.bandPass.ThreePhaseFiltering = true;
    f.bandPass.SideChainEqEnabled = true;
    f.bandPass.SideChainMinF = 55.0;
}

NXMLItem* LFOAdvancedElement(NXMLItem& lfoItem) {
    NXMLItem* envelope = lfoItem.FindSubItem(NString("Envelope"));
    return envelope != nullptr ? envelope->FindSubItem(NString("Advanced")) : nullptr;
}

int32_t LFOAdvancedCount(NXMLItem& item, const char* name) {
    int32_t n = 0;
    for (int32_t i = 0; i < item.SubItemCount(); ++i)
        if (item.SubItem(i)->GetName().CompareNoCase(NString(name)) == 0) ++n;
    return n;
}

// The points and ranges; with switches also the drawing switches (a reset leaves those alone).
void LFOAdvancedExpectSameCurve(const NEnvelope& a, const NEnvelope& b, const char* what, bool switches = true) {
    ASSERT_EQ(a.points.Count(), b.points.Count()) << what;
    for (int32_t i = 0; i < a.points.Count(); ++i) {
        EXPECT_DOUBLE_EQ(a.points[i].x, b.points[i].x) << what << " " << i;
        EXPECT_DOUBLE_EQ(a.points[i].y, b.points[i].y) << what << " " << i;
        EXPECT_EQ(a.points[i].Flags, b.points[i].Flags) << what << " " << i;
    }
    if (switches) {
        EXPECT_EQ(a.SnapToGridX, b.SnapToGridX) << what;
    }
    EXPECT_EQ(a.MinX, b.MinX) << what;
    EXPECT_EQ(a.MaxX, b.MaxX) << what;
}

// A processing lock that is never granted.
class LFOAdvancedRefusingLock final : public NSynchronizer {
public:
    int32_t Lock(int32_t) override { return NotAcquired; }
    void Unlock() override {}
};

class LFOAdvancedRefusingHost final : public FakeHost {
public:
    LFOAdvancedRefusingHost() : FakeHost({"A"}) {}
    NSynchronizer* ProcessingLock() override { return &refusing; }
    LFOAdvancedRefusingLock refusing;
};

TEST(NLFOAdvanced, RoundTripOfSettingsCurvesAndSideChain) {
    FakeHost host({"A"});
    auto lfo = LFOAdvancedModulator(&host);
    lfo->Prepare(48000.0, &host);
    LFOAdvancedChangeEverything(*lfo);
    NXMLItem item(NString("LFO"));
    lfo->Store(NStorage{true, &item}, false);

    NXMLItem* advanced = LFOAdvancedElement(item);
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(Attr(*advanced, "AttackMode"), "Custom (logarithmic)");
    EXPECT_EQ(Attr(*advanced, "ReleaseMode"), "Custom");
    EXPECT_EQ(Attr(*advanced, "ReleaseTimeMode"), "Opto");
    EXPECT_EQ(Attr(*advanced, "TrueRMS"), "0");
    EXPECT_EQ(Attr(*advanced, "ThreePhaseFiltering"), "1");
    NXMLItem* attackItem = advanced->FindSubItem(NString("CustomAttackShape"));
    NXMLItem* releaseItem = advanced->FindSubItem(NString("CustomReleaseShape"));
    ASSERT_NE(attackItem, nullptr);
    ASSERT_NE(releaseItem, nullptr);
    EXPECT_EQ(LFOAdvancedCount(*attackItem, "Point"), 3);
    EXPECT_EQ(Attr(*releaseItem, "SnapToGridX"), "1");
    EXPECT_NE(advanced->FindSubItem(NString("SideChainEq")), nullptr);

    // Read by a prepared modulator (so that the detector is set up again) and written back the same.
    auto back = LFOAdvancedModulator(&host);
    back->Prepare(48000.0, &host);
    back->Store(NStorage{false, &item}, false);
    const NLFO::FollowerBlock& f = back->follower;
    EXPECT_EQ(f.settings.AttackMode, 7);
    EXPECT_EQ(f.settings.ReleaseMode, 6);
    EXPECT_EQ(f.settings.ReleaseTimeMode, 5);
    EXPECT_FALSE(f.settings.TrueRMS);
    EXPECT_DOUBLE_EQ(f.settings.Threshold, 0.4);
    EXPECT_DOUBLE_EQ(f.settings.AutoReleaseSpeed, 0.25);
    EXPECT_EQ(f.settings.SampleRate, 48000.0);
    EXPECT_TRUE(f.bandPass.DynamicsPsychoAcousticPrefiltering);
    EXPECT_TRUE(f.bandPass.SideChainEqEnabled);
    LFOAdvancedExpectSameCurve(f.curves.attack, lfo->follower.curves.attack, "attack");
    LFOAdvancedExpectSameCurve(f.curves.release, lfo->follower.curves.release, "release");
    EXPECT_EQ(f.detector.attackMode, 7);
    EXPECT_EQ(f.detector.releaseTimeMode, 5);

    NXMLItem again(NString("LFO"));
    back->Store(NStorage{true, &again}, false);
    EXPECT_EQ(NXMLTestSupport::Dump(*LFOAdvancedElement(again)), NXMLTestSupport::Dump(*advanced));
}

TEST(NLFOAdvanced, MissingElementGivesTheDefaults) {
    FakeHost host({"A"});
    auto lfo = LFOAdvancedModulator(&host);
    LFOAdvancedChangeEverything(*lfo);
    auto item = ParseXML("<LFO><Envelope Attack=\"0.02\"/></LFO>");
    lfo->Store(NStorage{false, item.get()}, false);

    const NLFO::FollowerBlock& f = lfo->follower;
    const NDynamicsSettings defaults;
    EXPECT_EQ(f.settings.AttackMode, defaults.AttackMode);
    EXPECT_EQ(f.settings.ReleaseMode, defaults.ReleaseMode);
    EXPECT_EQ(f.settings.ReleaseTimeMode, defaults.ReleaseTimeMode);
    EXPECT_EQ(f.settings.TrueRMS, defaults.TrueRMS);
    EXPECT_EQ(f.settings.Threshold, defaults.Threshold);
    EXPECT_FALSE(f.bandPass.DynamicsPsychoAcousticPrefiltering);
    EXPECT_FALSE(f.bandPass.ThreePhaseFiltering);
    EXPECT_FALSE(f.bandPass.SideChainEqEnabled);
    EXPECT_EQ(f.bandPass.SideChainMinF, 20.0);
    const NDetectorCurves reset;
    LFOAdvancedExpectSameCurve(f.curves.attack, reset.attack, "attack", false);
    LFOAdvancedExpectSameCurve(f.curves.release, reset.release, "release", false);
    // Reading adds nothing to the document.
    EXPECT_EQ(LFOAdvancedElement(*item), nullptr);
}

TEST(NLFOAdvanced, HostileCurvesAreLimited) {
    std::string many;
    for (int32_t i = 0; i < NDetectorCurves::MaxPoints + 500; ++i)
        many += "<Point x=\"" + std::to_string(i * 0.001) + "\" y=\"0.5\"/>";
    const struct {
        std::string points;
        int32_t count;
    } cases[] = {
        // Outside the ranges, not numbers, unknown types: every point lands inside 0..4 by 0..1.
        {"<Point x=\"-5\" y=\"7\"/><Point x=\"nan\" y=\"-inf\" Type=\"Wobble\"/><Point x=\"1e400\" y=\"0.5\""
         " c=\"9\" Flags=\"99999999999\"/>",
         -1},
        {many, NDetectorCurves::MaxPoints},
        {"", 0},
    };
    for (const auto& c : cases) {
        auto lfo = LFOAdvancedModulator(nullptr);
        auto item = ParseXML("<LFO><Envelope><Advanced AttackMode=\"Custom\"><CustomAttackShape>" + c.points +
                             "</CustomAttackShape></Advanced></Envelope></LFO>");
        lfo->Store(NStorage{false, item.get()}, false);
        const NEnvelope& curve = lfo->follower.curves.attack;
        if (c.count >= 0) {
            EXPECT_EQ(curve.points.Count(), c.count);
        }
        EXPECT_LE(curve.points.Count(), NDetectorCurves::MaxPoints);
        EXPECT_EQ(curve.MinX, 0.0);
        EXPECT_EQ(curve.MaxX, 4.0);
        for (int32_t i = 0; i < curve.points.Count(); ++i) {
            const NEnvelopePoint& p = curve.points[i];
            EXPECT_TRUE(p.x >= 0.0 && p.x <= 4.0) << i;
            EXPECT_TRUE(p.y >= 0.0 && p.y <= 1.0) << i;
            EXPECT_TRUE(p.c >= -1.0 && p.c <= 1.0) << i;
            if (i > 0) {
                EXPECT_LE(curve.points[i - 1].x, p.x) << i;
            }
        }
        // The detector builds and runs on what was read, with a finite envelope.
        lfo->Prepare(44100.0, nullptr);
        float block[64];
        for (float& v : block) v = 0.5f;
        lfo->follower.detector.ProcessBlock(lfo->follower.state, block, 64);
        for (float v : block) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(NLFOAdvanced, ARefusedLockKeepsThePreviousState) {
    LFOAdvancedRefusingHost host;
    auto lfo = LFOAdvancedModulator(&host);
    const NDetectorCurves before = lfo->follower.curves;
    auto item = ParseXML(
        "<LFO><Envelope><Advanced AttackMode=\"Custom\" TrueRMS=\"0\" ThreePhaseFiltering=\"1\">"
        "<CustomAttackShape><Point x=\"2\" y=\"0.1\"/></CustomAttackShape></Advanced></Envelope></LFO>");
    try {
        lfo->Store(NStorage{false, item.get()}, false);
        ADD_FAILURE() << "the refused lock was not reported";
    } catch (const NException& e) {
        EXPECT_EQ(e.Message(), NString("Could not acquire mutex."));
    }
    const NLFO::FollowerBlock& f = lfo->follower;
    EXPECT_EQ(f.settings.AttackMode, 3);
    EXPECT_TRUE(f.settings.TrueRMS);
    EXPECT_FALSE(f.bandPass.ThreePhaseFiltering);
    LFOAdvancedExpectSameCurve(f.curves.attack, before.attack, "attack");
}

TEST(NLFOAdvanced, LoadedCurvesDriveTheCustomModes) {
    FakeHost host({"A"});
    auto lfo = LFOAdvancedModulator(&host);
    lfo->Prepare(48000.0, &host);
    // A flat attack curve at half speed, and a release curve that does not matter here.
    auto item = ParseXML(
        "<LFO><Envelope Attack=\"0.001\" RMSLength=\"0\" Hold=\"0\"><Advanced AttackMode=\"custom\">"
        "<CustomAttackShape>"
        "<Point x=\"0\" y=\"0.5\" Flags=\"1\"/><Point x=\"4\" y=\"0.5\" Flags=\"1\"/>"
        "</CustomAttackShape></Advanced></Envelope></LFO>");
    lfo->Store(NStorage{false, item.get()}, false);
    NLFO::FollowerBlock& f = lfo->follower;
    ASSERT_EQ(f.detector.attackMode, 6);
    ASSERT_TRUE(f.detector.peakMode);
    f.state.Clear();
    float x = 0.25f;
    f.detector.ProcessBlock(f.state, &x, 1);
    const double q = std::exp(-1.0 / (0.001 * 48000.0));
    EXPECT_NEAR(f.detector.attackCoef, q, 1e-12);
    const double start = 1.0000000036274937e-15;
    EXPECT_NEAR(x, start + (0.5 - start) * (0.25 + 1e-10) * (1.0 - q), 1e-7);

    // A changed mode reaches the detector through the change announcement, under the processing lock.
    f.settings.AttackMode = 3;
    const int32_t taken = host.lock.acquisitions;
    lfo->FollowerSettingsChanged();
    EXPECT_EQ(f.detector.attackMode, 3);
    EXPECT_GT(host.lock.acquisitions, taken);
}

// The audio thread runs the follower under the processing lock, as the modulators' block processing
// does, while documents with other curves and modes are read: the curves change only under that lock.
TEST(NLFOAdvanced, ReadingWhileTheFollowerRuns) {
    FakeHost host({"A"});
    auto lfo = LFOAdvancedModulator(&host);
    lfo->Prepare(48000.0, &host);
    const char* const documents[2] = {
        "<LFO><Envelope RMSLength=\"0\"><Advanced AttackMode=\"Custom\" ReleaseMode=\"Custom (logarithmic)\">"
        "<CustomAttackShape><Point x=\"0\" y=\"0.2\"/><Point x=\"1\" y=\"0.9\"/><Point x=\"3\" y=\"0.4\"/>"
        "</CustomAttackShape><CustomReleaseShape><Point x=\"0.5\" y=\"0.7\"/></CustomReleaseShape>"
        "</Advanced></Envelope></LFO>",
        "<LFO><Envelope RMSLength=\"0\"><Advanced AttackMode=\"Custom (logarithmic)\" ReleaseMode=\"Custom\">"
        "<CustomAttackShape><Point x=\"2\" y=\"1\"/></CustomAttackShape></Advanced></Envelope></LFO>"};
    std::unique_ptr<NXMLItem> items[2] = {ParseXML(documents[0]), ParseXML(documents[1])};

    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        float block[32];
        int32_t n = 0;
        while (!stop.load() || n < 4) {
            NSynchronizerHolder processing(host.ProcessingLock());
            for (int32_t i = 0; i < 32; ++i) block[i] = (n + i) % 7 == 0 ? 0.8f : 0.01f;
            lfo->follower.detector.ProcessBlock(lfo->follower.state, block, 32);
            for (float v : block)
                if (!std::isfinite(v)) finite.store(false);
            blocks.store(++n);
        }
    });
    for (int32_t i = 0; i < 40; ++i) lfo->Store(NStorage{false, items[i % 2].get()}, false);
    stop.store(true);
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_GE(blocks.load(), 4);
    EXPECT_EQ(lfo->follower.detector.attackMode, 7);
    EXPECT_EQ(lfo->follower.curves.attack.points.Count(), 1);
}

TEST(NLFOAdvanced, SameDocumentUnderACommaLocale) {
    FakeHost host({"A"});
    auto lfo = LFOAdvancedModulator(&host);
    LFOAdvancedChangeEverything(*lfo);
    lfo->follower.settings.Threshold = 0.125;
    NXMLItem before(NString("LFO"));
    lfo->Store(NStorage{true, &before}, false);

    NCommaLocaleScope commaLocale;
    if (!commaLocale.Active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    NXMLItem after(NString("LFO"));
    lfo->Store(NStorage{true, &after}, false);
    EXPECT_EQ(NXMLTestSupport::Dump(*LFOAdvancedElement(after)), NXMLTestSupport::Dump(*LFOAdvancedElement(before)));
    auto back = LFOAdvancedModulator(&host);
    back->Store(NStorage{false, &before}, false);
    EXPECT_EQ(back->follower.settings.Threshold, 0.125);
    EXPECT_EQ(back->follower.bandPass.SideChainMinF, 55.0);
    LFOAdvancedExpectSameCurve(back->follower.curves.attack, lfo->follower.curves.attack, "attack");
}

}  // namespace
