#include "plugin/modulation/modulators/NLFO.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/threads/NLock.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationHostParameters.h"

using namespace ModulationTestSupport;

namespace {

// Modulators are large; the tests keep them on the heap.
std::unique_ptr<NLFO> MakeModulator(FakeHost* host = nullptr) {
    auto lfo = std::make_unique<NLFO>();
    lfo->owner = host;
    return lfo;
}

TEST(NLFO, ANewModulatorHoldsItsDefaults) {
    auto lfo = MakeModulator();
    ASSERT_EQ(lfo->TargetCount(), 1);
    EXPECT_FALSE(lfo->TargetAt(0).enabled);
    EXPECT_DOUBLE_EQ(lfo->TargetAt(0).restoreValue, -1.0);
    EXPECT_FALSE(lfo->IsOn());
    EXPECT_EQ(lfo->mode, 0);
    EXPECT_DOUBLE_EQ(lfo->frequency.v.f.value, 0.1);
    EXPECT_FALSE(lfo->hiSpeed);
    EXPECT_FALSE(lfo->midiResetEnabled);
    EXPECT_DOUBLE_EQ(lfo->maxVelocity, 1.0);
    EXPECT_EQ(lfo->follower.followerMode, 2);
    EXPECT_EQ(lfo->envelope.envelopeMode, 1);
    EXPECT_DOUBLE_EQ(lfo->envelope.noteTimes[0], 1e50);
    EXPECT_NEAR(lfo->envelope.smoothing[0] + lfo->envelope.smoothing[1], 1.0, 1e-15);
    EXPECT_EQ(lfo->syncLength.v.e.index, 9);
    // The synchronisation record holds the four descriptions it points at.
    EXPECT_EQ(lfo->hostSync.SwitchInfo, &lfo->hostSync.SwitchDescription);
    EXPECT_EQ(lfo->hostSync.LengthInfo, &lfo->syncLength);
    EXPECT_EQ(lfo->hostSync.TypeInfo, &lfo->hostSync.TypeDescription);
    EXPECT_EQ(lfo->hostSync.PhaseInfo, &lfo->syncPhase);
    EXPECT_DOUBLE_EQ(lfo->hostSync.NoteFactor, 4.0);  // a quarter note: four cycles per whole note
    EXPECT_EQ(ToStd(lfo->follower.attack.name), "Follower attack");
    EXPECT_EQ(lfo->follower.attack.v.f.curve, NParameterInfo::CurveSquare);
    // Every description's default lies inside its range.
    for (const NParameterInfo* d :
         {&lfo->frequency, &lfo->follower.levelMin, &lfo->follower.bandPassQ, &lfo->envelope.thresholdOn,
          &lfo->randomizer.speed, &lfo->pitch.maxRecognized, &lfo->pitch.shiftCents}) {
        EXPECT_LE(d->v.f.minimum, d->v.f.defaultValue) << ToStd(d->name);
        EXPECT_LE(d->v.f.defaultValue, d->v.f.maximum) << ToStd(d->name);
    }
}

TEST(NLFO, ResetKeepsTheShapeAndSyncButDropsExtraTargets) {
    auto lfo = MakeModulator();
    lfo->AppendTarget(std::make_unique<NLFOParameter>());
    lfo->TargetAt(0).enabled = true;
    lfo->mode = 3;
    lfo->shape.Mode = 1;
    lfo->syncLength.v.e.index = 3;
    lfo->ResetToDefaults();
    EXPECT_EQ(lfo->TargetCount(), 1);
    EXPECT_FALSE(lfo->TargetAt(0).enabled);
    EXPECT_EQ(lfo->mode, 0);
    EXPECT_EQ(lfo->shape.Mode, 1);
    EXPECT_EQ(lfo->syncLength.v.e.index, 3);
}

TEST(NLFO, NoteLengthFollowsLengthAndType) {
    struct Case {
        int32_t length, type;
        double whole;
    } cases[] = {{7, 0, 1.0}, {0, 1, 0.01171875}, {14, 2, 170.66666666666666}, {9, 0, 4.0}};
    auto lfo = MakeModulator();
    for (const Case& c : cases) {
        lfo->syncLength.v.e.index = c.length;
        lfo->syncType.v.e.index = c.type;
        EXPECT_DOUBLE_EQ(lfo->UpdateNoteLength(), c.whole);
        EXPECT_DOUBLE_EQ(lfo->hostSync.NoteFactor, c.whole);
    }
    // Indexes out of their tables (a host or a document) stay inside them.
    lfo->syncLength.v.e.index = 99;
    lfo->syncType.v.e.index = -4;
    EXPECT_DOUBLE_EQ(lfo->UpdateNoteLength(), 128.0);
}

// The editor's sync edit lands whole under the processing lock: indexes clamped into their tables, the
// phase into 0..1, a phase that is not a number leaves the phase alone.
TEST(NLFO, SyncSettingsFromTheEditorLandUnderTheLock) {
    struct Case {
        bool on;
        int32_t length, type;
        double phase;
        int32_t length2, type2;
        double phase2, factor;
    } cases[] = {{true, 9, 1, 0.5, 9, 1, 0.5, 6.0},
                 {false, 20, -1, 3.0, 14, 0, 1.0, 128.0},
                 {true, -5, 9, -1.0, 0, 2, 0.0, 1.0 / 96.0},
                 {true, 7, 0, std::nan(""), 7, 0, 0.0, 1.0}};
    FakeHost host({"A"});
    NLFO lfo;
    lfo.owner = &host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const int32_t taken = host.lock.acquisitions;
        lfo.SetSyncSettings(c.on, c.length, c.type, c.phase);
        EXPECT_GT(host.lock.acquisitions, taken);
        EXPECT_EQ(host.lock.depth, 0);
        EXPECT_EQ(lfo.hostSync.Enabled, c.on ? 1 : 0);
        EXPECT_EQ(lfo.syncLength.v.e.index, c.length2);
        EXPECT_EQ(lfo.syncType.v.e.index, c.type2);
        EXPECT_EQ(lfo.hostSync.LengthIndex, c.length2);
        EXPECT_EQ(lfo.hostSync.TypeIndex, c.type2);
        EXPECT_DOUBLE_EQ(lfo.syncPhase.v.f.value, c.phase2);
        EXPECT_DOUBLE_EQ(lfo.hostSync.Phase, c.phase2);
        EXPECT_DOUBLE_EQ(lfo.hostSync.NoteFactor, c.factor);
    }
}

NXMLItem* Sub(NXMLItem& item, const char* name) { return item.FindSubItem(NString(name)); }

TEST(NLFO, AResetModulatorWritesWhereResetAndStorageDefaultsDiffer) {
    auto lfo = MakeModulator();
    NXMLItem item(NString("LFO0"));
    lfo->Store(NStorage{true, &item}, true);
    EXPECT_EQ(Attr(item, "Mode"), "Normal");
    EXPECT_EQ(Attr(item, "CurrentPresetIndex"), "-1");
    EXPECT_EQ(Attr(item, "Enabled"), "<missing>");
    EXPECT_EQ(Attr(item, "Frequency"), "<missing>");
    NXMLItem& follower = *Sub(item, "Envelope");
    EXPECT_EQ(Attr(follower, "RMSLength"), "0");
    EXPECT_EQ(Attr(follower, "Project"), "0");
    EXPECT_EQ(Attr(follower, "FollowerMode"), "Logarithmic");
    EXPECT_EQ(Attr(follower, "Attack"), "<missing>");
    EXPECT_NE(Sub(follower, "Advanced"), nullptr);
    EXPECT_EQ(Attr(*Sub(item, "AudioEnvelope"), "Project"), "0");
    EXPECT_EQ(Attr(*Sub(item, "AudioEnvelope"), "Threshold"), "Audio");
    EXPECT_EQ(Attr(*Sub(item, "Random"), "Project"), "0");
    NXMLItem& pitch = *Sub(item, "Pitch");
    for (const char* key : {"Speed", "Threshold", "Stabilization", "MaxFrequencyRec"})
        EXPECT_NE(Attr(pitch, key), "<missing>") << key;
    EXPECT_EQ(Attr(pitch, "Accuracy"), "<missing>");
    for (const char* name : {"MIDIReset", "MIDIEnvelope", "Signal", "Sync"}) EXPECT_NE(Sub(item, name), nullptr);
    ASSERT_NE(Sub(item, "Parameter"), nullptr);

    // Reading the element back gives exactly the reset values.
    auto other = MakeModulator();
    other->follower.rmsLength.v.f.value = 0.005;
    other->pitch.speed.v.f.value = 0.2;
    other->follower.project = true;
    other->Store(NStorage{false, &item}, true);
    EXPECT_DOUBLE_EQ(other->follower.rmsLength.v.f.value, 0.0);
    EXPECT_DOUBLE_EQ(other->pitch.speed.v.f.value, 0.75);
    EXPECT_DOUBLE_EQ(other->pitch.threshold.v.f.value, 0.1);
    EXPECT_NEAR(other->pitch.maxRecognized.v.f.value, std::log10(2000.0), 1e-11);  // 12 digits
    EXPECT_FALSE(other->follower.project);
    EXPECT_EQ(other->follower.followerMode, 2);
}

TEST(NLFO, AnEmptyElementReadsTheStorageDefaults) {
    auto lfo = MakeModulator();
    lfo->frequency.v.f.value = 0.5;
    auto item = ParseXML("<LFO/>");
    lfo->Store(NStorage{false, item.get()}, false);
    EXPECT_DOUBLE_EQ(lfo->frequency.v.f.value, 0.1);
    EXPECT_DOUBLE_EQ(lfo->follower.rmsLength.v.f.value, 0.01);
    EXPECT_EQ(lfo->follower.followerMode, 0);
    EXPECT_EQ(lfo->envelope.envelopeMode, 1);
    EXPECT_TRUE(lfo->follower.project && lfo->envelope.project && lfo->randomizer.project);
    EXPECT_DOUBLE_EQ(lfo->pitch.speed.v.f.value, 1.0);
    EXPECT_DOUBLE_EQ(lfo->pitch.threshold.v.f.value, 0.0);
    EXPECT_DOUBLE_EQ(lfo->pitch.maxRecognized.v.f.value, std::log10(20000.0));
    EXPECT_EQ(lfo->currentPresetIndex, -1);  // missing: unchanged
    // Keys older documents lack leave what they hold unchanged.
    lfo->automatedValue.v.f.value = 0.25;
    lfo->centres[1].v.f.value = 0.75;
    lfo->envelope.midiEnvelopeReserved = 0.125;
    lfo->Store(NStorage{false, item.get()}, true);
    EXPECT_DOUBLE_EQ(lfo->automatedValue.v.f.value, 0.25);
    EXPECT_DOUBLE_EQ(lfo->centres[1].v.f.value, 0.75);
    EXPECT_DOUBLE_EQ(lfo->envelope.midiEnvelopeReserved, 0.125);
    // Reading adds the sub-items it looked for, but not "Advanced".
    EXPECT_NE(item->FindSubItem(NString("Random")), nullptr);
    EXPECT_EQ(item->FindSubItem(NString("Envelope"))->FindSubItem(NString("Advanced")), nullptr);
}

TEST(NLFO, OlderDocumentsAndTargetLists) {
    FakeHost host({"Gain", "Freq", "Mix", "Pan", "Drive"});
    auto lfo = MakeModulator(&host);
    // The follower's own switch wins over the mode.
    auto legacy = ParseXML(
        "<LFO Mode=\"Random\" ParameterName=\"Mix\" Value=\"0.3\" ValueBackup=\"0.7\">"
        "<Envelope Enabled=\"1\"/></LFO>");
    lfo->Store(NStorage{false, legacy.get()}, true);
    EXPECT_EQ(lfo->mode, 1);
    // Without "Parameter" items the one target reads the element's own attributes.
    ASSERT_EQ(lfo->TargetCount(), 1);
    EXPECT_EQ(lfo->TargetAt(0).parameterIndex, 2);
    EXPECT_DOUBLE_EQ(lfo->TargetAt(0).value.v.f.value, 0.3);
    EXPECT_DOUBLE_EQ(lfo->TargetAt(0).restoreValue, 0.7);

    // Three stored targets replace five, in stored order, in the first entry object.
    for (int i = 0; i < 4; ++i) lfo->AppendTarget(std::make_unique<NLFOParameter>());
    NLFOParameter* firstObject = &lfo->TargetAt(0);
    auto three = ParseXML(
        "<LFO><Parameter ParameterName=\"Pan\"/><Parameter ParameterName=\"Gain\"/>"
        "<Parameter ParameterName=\"Drive\" ParameterEnabled=\"0\"/></LFO>");
    lfo->Store(NStorage{false, three.get()}, true);
    ASSERT_EQ(lfo->TargetCount(), 3);
    EXPECT_EQ(&lfo->TargetAt(0), firstObject);
    EXPECT_EQ(lfo->TargetAt(0).parameterIndex, 3);
    EXPECT_EQ(lfo->TargetAt(1).parameterIndex, 0);
    EXPECT_EQ(lfo->TargetAt(2).parameterIndex, 4);
    EXPECT_FALSE(lfo->TargetAt(2).enabled);
    EXPECT_EQ(lfo->TargetAt(2).value.formatterContext, static_cast<NParameterToEditListBase*>(lfo.get()));
    EXPECT_GT(host.interpolationResets, 0);
}

TEST(NLFO, SettingsRoundTrip) {
    FakeHost host({"Gain", "Freq"});
    auto lfo = MakeModulator(&host);
    SetSwitch(lfo->enabled, true);
    lfo->frequency.v.f.value = 0.37;
    lfo->hiSpeed = true;
    lfo->phaseSyncGroup = 2;
    lfo->mode = 4;
    lfo->midiResetEnabled = true;
    lfo->resetChannel = 5;
    lfo->follower.attack.v.f.value = 0.2;
    lfo->follower.followerMode = 3;
    lfo->envelope.envelopeMode = 0;
    lfo->envelope.midiEnvelope.attack = 0.3;
    lfo->randomizer.smoothness.v.f.value = 0.25;
    lfo->pitch.shiftSemitones.v.i.value = -7;
    lfo->pitch.autoTuneEnabled = true;
    lfo->syncLength.v.e.index = 4;
    lfo->syncType.v.e.index = 2;
    lfo->syncPhase.v.f.value = 0.5;
    lfo->automationWrite = true;
    lfo->TargetAt(0).parameterID = NString("Freq");
    lfo->TargetAt(0).restoreValue = 0.4;
    // Values only host parameters hold: target 2's (which exists, edited since the host set it), those
    // of targets 3 and 4 (which do not), the automated value and the note envelope's reserved value.
    lfo->AppendTarget(std::make_unique<NLFOParameter>()).value.v.f.value = 0.7;
    lfo->centres[0].v.f.value = 0.3;
    lfo->intervalEnds[1].v.f.value = 0.2;
    lfo->depths[2].v.f.value = 0.6;
    lfo->automatedValue.v.f.value = 0.15;
    lfo->envelope.midiEnvelopeReserved = 0.85;
    NXMLItem item(NString("LFO1"));
    lfo->Store(NStorage{true, &item}, true);

    auto back = MakeModulator(&host);
    back->Store(NStorage{false, &item}, true);
    EXPECT_TRUE(back->IsOn());
    EXPECT_TRUE(back->requestedOn);
    EXPECT_DOUBLE_EQ(back->frequency.v.f.value, 0.37);
    EXPECT_TRUE(back->hiSpeed);
    EXPECT_EQ(back->phaseSyncGroup, 2);
    EXPECT_EQ(back->mode, 4);
    EXPECT_TRUE(back->midiResetEnabled);
    EXPECT_EQ(back->resetChannel, 5);
    EXPECT_DOUBLE_EQ(back->follower.attack.v.f.value, 0.2);
    EXPECT_EQ(back->follower.followerMode, 3);
    EXPECT_EQ(back->envelope.envelopeMode, 0);
    EXPECT_DOUBLE_EQ(back->envelope.midiEnvelope.attack, 0.3);
    EXPECT_DOUBLE_EQ(back->randomizer.smoothness.v.f.value, 0.25);
    EXPECT_EQ(back->pitch.shiftSemitones.v.i.value, -7);
    EXPECT_TRUE(back->pitch.autoTuneEnabled);
    EXPECT_EQ(back->syncLength.v.e.index, 4);
    EXPECT_EQ(back->syncType.v.e.index, 2);
    EXPECT_DOUBLE_EQ(back->syncPhase.v.f.value, 0.5);
    EXPECT_DOUBLE_EQ(back->hostSync.NoteFactor, 0.125 * 4.0 / 3.0);
    EXPECT_TRUE(back->automationWrite);
    EXPECT_EQ(back->TargetAt(0).parameterIndex, 1);
    EXPECT_DOUBLE_EQ(back->TargetAt(0).restoreValue, 0.4);
    EXPECT_DOUBLE_EQ(back->centres[0].v.f.value, 0.3);
    EXPECT_DOUBLE_EQ(back->intervalEnds[1].v.f.value, 0.2);
    EXPECT_DOUBLE_EQ(back->depths[2].v.f.value, 0.6);
    EXPECT_DOUBLE_EQ(back->automatedValue.v.f.value, 0.15);
    EXPECT_DOUBLE_EQ(back->envelope.midiEnvelopeReserved, 0.85);
    back->SyncTargetRanges();
    ASSERT_EQ(back->TargetCount(), 2);
    EXPECT_DOUBLE_EQ(back->TargetAt(1).value.v.f.value, 0.7) << "a loaded host value is not copied over the target";

    // Without targets neither "Enabled" nor the list is read.
    auto single = MakeModulator(&host);
    single->Store(NStorage{false, &item}, false);
    EXPECT_FALSE(single->IsOn());
    EXPECT_EQ(ToStd(single->TargetAt(0).parameterID), "");
}

// The saved document as one text, items and attributes in order, for comparing two modulators.
std::string LFOTestDump(const NXMLItem& item) {
    std::string text = "<" + ToStd(item.name);
    for (int32_t i = 0; i < item.AttributeCount(); ++i)
        text += " " + ToStd(item.AttributeAt(i).name) + "=" + ToStd(item.AttributeAt(i).value);
    text += ">";
    for (int32_t i = 0; i < item.SubItemCount(); ++i) text += LFOTestDump(*item.SubItem(i));
    return text + "</>";
}

std::string LFOTestState(NLFO& lfo) {
    NXMLItem item(NString("LFO"));
    lfo.Store(NStorage{true, &item}, true);
    std::string text = LFOTestDump(item);
    // What the document does not show: the built envelope, the published table, the smoothing taps.
    const NADSR& adsr = lfo.envelope.midiEnvelope;
    for (int32_t i = 0; i < adsr.envelope.points.Count(); ++i)
        text += " p" + std::to_string(adsr.envelope.points[i].x) + "," + std::to_string(adsr.envelope.points[i].y);
    for (double d : adsr.stagePositions) text += " s" + std::to_string(d);
    text += " segments" + std::to_string(adsr.computer.SegmentCount());
    text += " taps" + std::to_string(lfo.shape.SmoothingKernel.Taps().Count());
    const float* table = lfo.shape.Table();
    for (int32_t i = 0; i <= NSignalGenerator::TableSize; i += 97) text += " t" + std::to_string(table[i]);
    return text;
}

// A modulator whose settings differ from the defaults everywhere a load may keep them.
void LFOTestCustomise(NLFO& lfo, double k) {
    lfo.frequency.v.f.value = 0.3 * k;
    lfo.mode = 2;
    NADSR& adsr = lfo.envelope.midiEnvelope;
    adsr.attack = 0.2 * k;
    adsr.sustain = 0.3 * k;
    adsr.attackEnvelope.points.Insert(1, NEnvelopePoint(0.25, 0.75 * k));
    adsr.releaseEnvelope.points.Insert(1, NEnvelopePoint(0.5, 0.5 * k));
    adsr.RebuildEnvelope();
    lfo.shape.value = 3.0 * k;
    lfo.shape.Smoothness = 0.2 * k;
    lfo.shape.Envelope.points.Insert(1, NEnvelopePoint(0.1, 0.5 * k));
    lfo.shape.ComputeWaveTable();
    lfo.shape.CurrentPresetIndex = 2;
    lfo.follower.settings.Attack = 0.02 * k;
    lfo.follower.curves.attack.points.Insert(1, NEnvelopePoint(0.5, 0.25 * k));
    NDynamicsSideChain& bandPass = lfo.follower.bandPass;
    bandPass.SideChainMinF = 100.0 * k;
    bandPass.ThreePhaseFiltering = true;
    bandPass.SideChainEq.bands[2].y = 3.0 * k;
    bandPass.SideChainEq.bands[2].harmonics[1] = false;
    NEqualizerBase::AreaItem area;
    area.name = NString("Voice");
    area.start = 2.0 * k;
    bandPass.SideChainEq.areas.items.Add(area);
    bandPass.SideChainEq.areas.rowHeight = 30;
    lfo.hostSync.LengthIndex = 4;
    lfo.syncLength.v.e.index = 4;
}

// The editor loads in two steps (prepared before the locks, exchanged under them): every document,
// whatever it omits, gives the modulator the same state as loading in one step.
TEST(NLFO, APreparedLoadEndsWhereALoadInOneStepEnds) {
    FakeHost host({"Gain", "Freq"});
    auto source = MakeModulator(&host);
    LFOTestCustomise(*source, 0.5);
    source->envelope.midiEnvelope.customShape = true;
    source->shape.CurrentPresetIndex = 5;
    source->TargetAt(0).parameterID = NString("Freq");
    NXMLItem full(NString("LFO"));
    source->Store(NStorage{true, &full}, true);
    const std::string fullText = LFOTestDump(full);

    struct Case {
        const char* name;
        const char* document;  // parsed, or null for the full document
        const char* dropped;   // a sub-item of the full document left out, or null
        bool withTargets;
    };
    const Case cases[] = {
        {"everything omitted", "<LFO/>", nullptr, true},
        {"the full document", nullptr, nullptr, true},
        {"without targets", nullptr, nullptr, false},
        {"no MIDI envelope", nullptr, "MIDIEnvelope", true},
        {"no signal", nullptr, "Signal", true},
        {"no follower", nullptr, "Envelope", true},
        {"no sync", nullptr, "Sync", true},
        {"one envelope time", "<LFO><MIDIEnvelope Attack=\"0.5\"/></LFO>", nullptr, true},
        {"drawn envelope without its points", "<LFO><MIDIEnvelope CustomShape=\"1\" Release=\"0.2\"/></LFO>", nullptr,
         true},
        {"part of the detector", "<LFO><Envelope><Advanced Attack=\"0.3\"/></Envelope></LFO>", nullptr, true},
        {"part of the band pass",
         "<LFO><Envelope><Advanced SideChainMaxF=\"5000\" ThreePhaseFiltering=\"0\"><SideChainEq><Areas "
         "Alpha=\"0.25\"/>"
         "</SideChainEq></Advanced></Envelope></LFO>",
         nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = [&] {
            std::unique_ptr<NXMLItem> item = c.document != nullptr ? ParseXML(c.document) : ParseXML("<LFO/>");
            if (c.document == nullptr) {
                item = std::make_unique<NXMLItem>(NString("LFO"));
                source->Store(NStorage{true, item.get()}, true);
                if (c.dropped != nullptr)
                    for (int32_t i = 0; i < item->SubItemCount(); ++i)
                        if (ToStd(item->SubItem(i)->name) == c.dropped) item->RemoveSubItem(i--, false);
            }
            return item;
        };
        auto once = MakeModulator(&host);
        auto twice = MakeModulator(&host);
        LFOTestCustomise(*once, 1.0);
        LFOTestCustomise(*twice, 1.0);
        ASSERT_EQ(LFOTestState(*once), LFOTestState(*twice));

        auto first = document();
        once->Store(NStorage{false, first.get()}, c.withTargets);
        auto second = document();
        NLFO::PreparedLoad prepared = twice->PrepareLoad(NStorage{false, second.get()}, c.withTargets);
        twice->Store(NStorage{false, second.get()}, c.withTargets, &prepared);
        EXPECT_EQ(LFOTestState(*once), LFOTestState(*twice));
        // The document gained the same sub-items either way.
        EXPECT_EQ(LFOTestDump(*first), LFOTestDump(*second));
    }
    EXPECT_EQ(LFOTestDump(full), fullText);
}

// Three targets apart from the defaults in every value automation writes, one with a drawn shape.
void AddTestTargets(NLFO& m) {
    NLFOParameter& first = m.TargetAt(0);
    first.parameterID = NString("Freq");
    first.value.v.f.value = 0.3;
    first.maxValue.v.f.value = 0.8;
    first.range.v.f.value = 0.6;
    first.rangeMode = 4;
    NLFOParameter& second = m.AppendTarget(std::make_unique<NLFOParameter>());
    second.parameterIndex = 0;
    second.value.v.f.value = 0.2;
    second.range.v.f.value = 0.4;
    second.shapeEnabled = true;
    second.shape.points.Insert(1, NEnvelopePoint(0.5, 0.25));
    second.restoreValue = 0.7;
    NLFOParameter& third = m.AppendTarget(std::make_unique<NLFOParameter>());
    third.parameterIndex = 1;
    third.maxValue.v.f.value = 0.9;
    third.useFirstRange = true;
    third.invert = true;
    third.enabled = false;
}

// The editors save with the values host automation writes copied under the processing lock and the document
// written after it: the document, and what saving brings up to date, are those of a save in one step.
TEST(NLFO, ASaveAsideWritesTheDocumentOfASaveInOneStep) {
    FakeHost host({"Gain", "Freq"});
    struct Case {
        const char* name;
        std::function<void(NLFO&)> set;
        bool withTargets;
    };
    const Case cases[] = {
        {"defaults", [](NLFO&) {}, true},
        {"every block changed",
         [](NLFO& m) {
             LFOTestCustomise(m, 0.5);
             SetSwitch(m.enabled, true);
             SetSwitch(m.sideChain, true);
             m.follower.attack.v.f.value = 0.2;
             m.follower.bandPassQ.v.f.value = 2.5;
             m.envelope.thresholdOn.v.f.value = 0.4;
             m.randomizer.speed.v.f.value = -3.0;
             m.pitch.shiftOctaves.v.i.value = -2;
             m.pitch.autoTuneDepth.v.f.value = 0.9;
             m.syncType.v.e.index = 2;
             m.syncPhase.v.f.value = 0.6;
             m.TargetAt(0).parameterID = NString("Freq");
         },
         true},
        {"without targets",
         [](NLFO& m) {
             LFOTestCustomise(m, 1.0);
             SetSwitch(m.enabled, true);
         },
         false},
        {"sync record behind its descriptions",
         [](NLFO& m) {
             m.hostSync.LengthIndex = 4;
             m.syncLength.v.e.index = 6;
             m.hostSync.Enabled = 1;
         },
         true},
        {"switch requested but not committed", [](NLFO& m) { m.requestedOn = true; }, true},
        {"a drawn shape with automated values",
         [](NLFO& m) {
             NSignalGenerator& g = m.shape;
             g.value = 11.25;
             g.EnvelopeDepth = 0.4;
             g.StepDepth = 0.7;
             g.Smoothness = 0.3;
             g.StepItemCount = 5;
             g.Envelope.points.Insert(1, NEnvelopePoint(0.4, 0.9));
         },
         true},
        {"a note envelope of stages",
         [](NLFO& m) {
             NADSR& e = m.envelope.midiEnvelope;
             e.delay = 0.1;
             e.attack = 0.25;
             e.hold = 0.05;
             e.decay = 0.3;
             e.release = 1.5;
             e.sustain = 0.35;
             e.smoothing = 0.6;
             e.attackShape = -0.5;
             e.decayShape = 0.25;
             e.releaseShape = 0.75;
         },
         true},
        {"a drawn note envelope",
         [](NLFO& m) {
             NADSR& e = m.envelope.midiEnvelope;
             e.customShape = true;
             e.attack = 0.4;
             e.release = 0.8;
             e.attackEnvelope.points.Insert(1, NEnvelopePoint(0.3, 0.6));
             e.releaseEnvelope.points.Insert(1, NEnvelopePoint(0.7, 0.2));
         },
         true},
        {"host values of targets 2 to 4, automated and reserved values",
         [](NLFO& m) {
             m.centres[1].v.f.value = 0.2;
             m.intervalEnds[2].v.f.value = 0.9;
             m.depths[0].v.f.value = 0.4;
             m.automatedValue.v.f.value = 0.35;
             m.envelope.midiEnvelopeReserved = 0.1;
         },
         true},
        {"several targets", [](NLFO& m) { AddTestTargets(m); }, true},
        {"several targets, saved without them", [](NLFO& m) { AddTestTargets(m); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto once = MakeModulator(&host);
        auto aside = MakeModulator(&host);
        c.set(*once);
        c.set(*aside);
        NXMLItem expected(NString("LFO"));
        once->Store(NStorage{true, &expected}, c.withTargets);
        NXMLItem saved(NString("LFO"));
        const int32_t taken = host.lock.acquisitions;
        aside->SaveAside(NStorage{true, &saved}, c.withTargets);
        EXPECT_EQ(host.lock.acquisitions, taken + 1);
        EXPECT_EQ(host.lock.depth, 0);
        EXPECT_EQ(LFOTestDump(saved), LFOTestDump(expected));
        EXPECT_EQ(aside->requestedOn, once->requestedOn);
        EXPECT_EQ(aside->hostSync.LengthIndex, once->hostSync.LengthIndex);
        EXPECT_EQ(LFOTestState(*aside), LFOTestState(*once));
    }
}

// A host whose processing lock runs a step as it is released: automation that lands right after a copy.
class AutomationAfterLockHost : public FakeHost {
public:
    using FakeHost::FakeHost;
    NSynchronizer* ProcessingLock() override { return &hooked; }

    class HookedLock final : public NSynchronizer {
    public:
        int32_t Lock(int32_t ms) override { return lock_.Lock(ms); }
        void Unlock() override {
            lock_.Unlock();
            std::function<void()> step = std::move(afterUnlock);
            afterUnlock = nullptr;
            if (step) step();
        }
        std::function<void()> afterUnlock;

    private:
        NLock lock_;
    } hooked;
};

// Every value the document holds that host automation or the blocks write, moved to another value.
void MoveAutomatedValues(NLFO& m) {
    NLFO::FollowerBlock& f = m.follower;
    NLFO::EnvelopeBlock& e = m.envelope;
    NLFO::RandomizerBlock& r = m.randomizer;
    NLFO::PitchBlock& p = m.pitch;
    for (NParameterInfo* d :
         {&m.enabled,       &m.frequency,     &m.sideChain,      &m.syncLength,   &m.syncType,     &m.syncPhase,
          &f.lfoModulation, &f.attack,        &f.release,        &f.hold,         &f.rmsLength,    &f.phase,
          &f.intervalSize,  &f.levelMin,      &f.levelMax,       &f.threshold,    &f.bandPassMin,  &f.bandPassMax,
          &f.bandPassQ,     &e.lfoModulation, &e.thresholdOn,    &e.thresholdOff, &e.rmsLength,    &e.phase,
          &e.intervalSize,  &r.lfoModulation, &r.speed,          &r.smoothness,   &r.phase,        &r.intervalSize,
          &p.lfoModulation, &p.shiftOctaves,  &p.shiftSemitones, &p.shiftCents,   &p.minFrequency, &p.maxFrequency,
          &p.minRecognized, &p.maxRecognized, &p.stabilization,  &p.speed,        &p.threshold,    &p.accuracy,
          &p.autoTuneSpeed, &p.autoTuneDepth}) {
        switch (d->type) {
        case NParameterInfo::TypeFloat:
            d->v.f.value = d->v.f.value == d->v.f.maximum ? d->v.f.minimum : d->v.f.maximum;
            break;
        case NParameterInfo::TypeInteger:
            d->v.i.value = d->v.i.value == d->v.i.maximum ? d->v.i.minimum : d->v.i.maximum;
            break;
        case NParameterInfo::TypeEnum: d->v.e.index = d->v.e.index == 0 ? d->v.e.itemCount - 1 : 0; break;
        case NParameterInfo::TypeSwitch: d->v.s.value = d->v.s.value != 0 ? 0 : 1; break;
        default: ADD_FAILURE() << "an unexpected record type"; break;
        }
    }
    auto move = [](double& v) { v = v < 0.5 ? v + 0.25 : v - 0.25; };
    NSignalGenerator& g = m.shape;
    for (double* v : {&g.value, &g.EnvelopeDepth, &g.StepDepth, &g.Smoothness}) move(*v);
    NADSR& a = m.envelope.midiEnvelope;
    for (double* v : {&a.delay, &a.attack, &a.hold, &a.decay, &a.release, &a.sustain, &a.smoothing, &a.attackShape,
                      &a.decayShape, &a.releaseShape})
        move(*v);
    for (int32_t i = 0; i < m.TargetCount(); ++i) {
        NLFOParameter& t = m.TargetAt(i);
        for (NParameterInfo* d : {&t.value, &t.maxValue, &t.range}) move(d->v.f.value);
    }
    // What the blocks and preparing design from the follower's records.
    NDynamicsSideChain& b = f.bandPass;
    b.EnabledSideChain = !b.EnabledSideChain;
    for (double* v : {&b.SideChainMinF, &b.SideChainMaxF, &b.SideChainResonance, &b.SideChainMaxQ, &f.settings.Attack,
                      &f.settings.Release, &f.settings.RMSLength, &f.settings.PeakHold})
        move(*v);
}

// Automation that lands once the values are copied, while the document is written, is not in the document:
// it holds the values as they were under the lock, every one of them.
TEST(NLFO, ASaveAsideWritesTheValuesAsTheyWereUnderTheLock) {
    AutomationAfterLockHost host({"Gain", "Freq"});
    auto m = MakeModulator(&host);
    LFOTestCustomise(*m, 0.5);
    AddTestTargets(*m);
    NXMLItem expected(NString("LFO"));
    m->Store(NStorage{true, &expected}, true);

    host.hooked.afterUnlock = [&] { MoveAutomatedValues(*m); };
    NXMLItem saved(NString("LFO"));
    m->SaveAside(NStorage{true, &saved}, true);
    EXPECT_FALSE(host.hooked.afterUnlock);  // the automation landed
    EXPECT_EQ(LFOTestDump(saved), LFOTestDump(expected));
}

// A host whose processing lock is the plug-in's, the lock its host parameters take.
class PluginLockHost : public FakeHost {
public:
    explicit PluginLockHost(NAudioPlugin& plugin) : FakeHost({"Gain", "Freq"}), plugin_(plugin) {}
    NSynchronizer* ProcessingLock() override { return plugin_.ProcessingLock(); }

private:
    NAudioPlugin& plugin_;
};

// The host automates every parameter of a modulator on a thread of its own, and the blocks run on another,
// while the editor saves the modulator aside: the save reads what they write only under the lock they take
// (a thread-sanitizer build reports any other read), and ends with the document of a save in one step.
TEST(NLFO, HostAutomationOnItsOwnThreadMeetsASaveAsideOnlyUnderTheLock) {
    auto m = MakeModulator();  // outlives the plug-in's list, which is bound to its records
    NAudioPlugin plugin;
    CreateModulatorParameters(plugin, m.get(), 1, nullptr);
    plugin.UpdateParameterIndices();
    PluginLockHost host(plugin);
    m->owner = &host;
    AddTestTargets(*m);
    m->mode = 1;  // the follower, whose band pass the blocks redesign as automation moves it
    m->Prepare(44100.0, &host);

    std::atomic<bool> done{false};
    std::thread blocks([&] {
        const float silence[32] = {};
        const float* inputs[2] = {silence, silence};
        const NHostTimeInfo stopped = {-1.0, -1.0, 0.0, 4, 4};
        while (!done.load()) {
            NSynchronizerHolder hold(plugin.ProcessingLock());
            m->ProcessBlock(host, stopped, inputs, 32, 2);
        }
    });
    std::thread automation([&] {
        const int32_t count = plugin.GetParameterCount();
        for (int32_t round = 0; round < 20; ++round)
            for (int32_t index = 0; index < count; ++index)
                plugin.SetParameter(index, ((round + index) % 8) / 8.0, true);
        done.store(true);
    });
    int32_t saves = 0;
    while (!done.load() || saves == 0) {
        NXMLItem item(NString("LFO"));
        m->SaveAside(NStorage{true, &item}, true);
        ++saves;
    }
    automation.join();
    blocks.join();

    NXMLItem aside(NString("LFO")), once(NString("LFO"));
    m->SaveAside(NStorage{true, &aside}, true);
    m->Store(NStorage{true, &once}, true);
    EXPECT_EQ(LFOTestDump(aside), LFOTestDump(once));
    m->owner = nullptr;
}

TEST(NLFO, HostileSettingsLoadClamped) {
    auto lfo = MakeModulator();
    auto item = ParseXML(
        "<LFO Enabled=\"99999999999999999999\" Frequency=\"1e308\" PhaseSyncGroup=\"77\" Mode=\"Wobble\""
        " CurrentPresetIndex=\"-9\" HiSpeed=\"-1\">"
        "<MIDIReset Channel=\"4000000000\" MinVelocity=\"-5\" MaxVelocity=\"nan\" Phase=\"inf\"/>"
        "<Envelope Attack=\"-1\" RMSLength=\"12\" FollowerMode=\"\" LevelMin=\"-1e400\"><Advanced Attack=\"-3\""
        " RMSLength=\"1e30\" AttackMode=\"99\"/></Envelope>"
        "<AudioEnvelope Threshold=\"Sideways\" ThresholdOn=\"1e9\"/>"
        "<Pitch ShiftOctaves=\"-2147483649\" ShiftSemitones=\"100\" MinFrequencyRec=\"-4\"/>"
        "<Sync Length=\"2000\" Type=\"-3\" Phase=\"9\"/>"
        "<Parameter ParameterName=\"x\" FullRange=\"-8\"/></LFO>");
    lfo->Store(NStorage{false, item.get()}, true);
    EXPECT_FALSE(lfo->IsOn());  // a number beyond 32 bits reads as 0
    EXPECT_DOUBLE_EQ(lfo->frequency.v.f.value, 1.0);
    EXPECT_EQ(lfo->phaseSyncGroup, 77);  // as read: the block takes it as no group
    EXPECT_EQ(lfo->mode, 0);
    EXPECT_EQ(lfo->currentPresetIndex, -1);
    EXPECT_EQ(lfo->resetChannel, 0);  // beyond 32 bits: read as 0
    EXPECT_DOUBLE_EQ(lfo->minVelocity, 0.0);
    EXPECT_DOUBLE_EQ(lfo->maxVelocity, 1.0);
    EXPECT_DOUBLE_EQ(lfo->resetPhase, 0.0);
    EXPECT_DOUBLE_EQ(lfo->follower.attack.v.f.value, 0.0);
    EXPECT_DOUBLE_EQ(lfo->follower.rmsLength.v.f.value, 0.01);
    EXPECT_DOUBLE_EQ(lfo->follower.levelMin.v.f.value, -50.0);
    EXPECT_EQ(lfo->envelope.envelopeMode, 0);
    EXPECT_DOUBLE_EQ(lfo->envelope.thresholdOn.v.f.value, 1.0);
    EXPECT_EQ(lfo->pitch.shiftOctaves.v.i.value, 0);
    EXPECT_EQ(lfo->pitch.shiftSemitones.v.i.value, 24);
    EXPECT_DOUBLE_EQ(lfo->pitch.minRecognized.v.f.value, std::log10(20.0));
    EXPECT_EQ(lfo->syncLength.v.e.index, 14);
    EXPECT_EQ(lfo->syncType.v.e.index, 0);
    EXPECT_DOUBLE_EQ(lfo->syncPhase.v.f.value, 1.0);
    EXPECT_EQ(lfo->TargetAt(0).rangeMode, -8);  // as read: maps every position to Value
    EXPECT_TRUE(std::isfinite(lfo->UpdateNoteLength()));

    auto more = ParseXML("<LFO PhaseSyncGroup=\"-3\"><MIDIReset Channel=\"17\" Phase=\"1.25\"/></LFO>");
    lfo->Store(NStorage{false, more.get()}, false);
    EXPECT_EQ(lfo->phaseSyncGroup, -3);
    EXPECT_EQ(lfo->resetChannel, 17);
    EXPECT_DOUBLE_EQ(lfo->resetPhase, 1.25);
    // The detectors prepare from what was read without a fault.
    FakeHost host({"A"});
    lfo->Prepare(48000.0, &host);
    EXPECT_TRUE(std::isfinite(lfo->follower.detector.attackCoef));
}

TEST(NLFO, SwitchingCapturesAndRestoresTargetValues) {
    FakeHost host({"A", "B", "C"});
    host.parameters[0].value = 0.2;
    host.parameters[1].value = 0.4;
    auto lfo = MakeModulator(&host);
    lfo->TargetAt(0).parameterIndex = 0;
    lfo->TargetAt(0).enabled = false;  // disabled targets are captured too
    lfo->AppendTarget(std::make_unique<NLFOParameter>()).parameterIndex = 1;

    lfo->requestedOn = true;
    lfo->CommitSwitch();
    EXPECT_TRUE(lfo->IsOn());
    EXPECT_DOUBLE_EQ(lfo->TargetAt(0).restoreValue, 0.2);
    EXPECT_DOUBLE_EQ(lfo->TargetAt(1).restoreValue, 0.4);
    EXPECT_EQ(host.lock.depth, 0);
    EXPECT_GT(host.lock.acquisitions, 0);

    host.parameters[0].value = 0.9;
    host.parameters[1].value = 0.9;
    lfo->requestedOn = false;
    lfo->CommitSwitch();
    EXPECT_FALSE(lfo->IsOn());
    EXPECT_DOUBLE_EQ(host.parameters[0].value, 0.2);
    EXPECT_DOUBLE_EQ(host.parameters[1].value, 0.4);

    // Disable restores the enabled targets only.
    lfo->requestedOn = true;
    lfo->CommitSwitch();
    host.parameters[0].value = 0.9;
    host.parameters[1].value = 0.9;
    lfo->Disable();
    EXPECT_FALSE(lfo->IsOn() || lfo->requestedOn);
    EXPECT_DOUBLE_EQ(host.parameters[0].value, 0.9);
    EXPECT_DOUBLE_EQ(host.parameters[1].value, 0.2 + 0.2);  // captured 0.4 again
}

TEST(NLFO, TargetCommandsKeepTheSwitchAndRestoreTheOldParameter) {
    FakeHost host({"A", "B", "C"});
    host.parameters[1].value = 0.6;
    host.parameters[2].value = 0.8;
    auto lfo = MakeModulator(&host);
    SetSwitch(lfo->enabled, true);
    lfo->ChangeTarget(0, 1);  // restore value -1: the old parameter is not written
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(ToStd(lfo->TargetAt(0).parameterID), "B");
    EXPECT_DOUBLE_EQ(lfo->TargetAt(0).restoreValue, 0.6);
    host.parameters[1].value = 0.1;
    lfo->ChangeTarget(0, 2);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0].index, 1);
    EXPECT_DOUBLE_EQ(host.writes[0].value, 0.6);
    EXPECT_TRUE(lfo->IsOn());

    lfo->AddTarget(99, 0);  // beyond the end: appended
    ASSERT_EQ(lfo->TargetCount(), 2);
    EXPECT_EQ(lfo->TargetAt(1).parameterIndex, 0);
    EXPECT_TRUE(lfo->TargetAt(1).enabled);
    lfo->ChangeTarget(0, -1);  // a cancelled choice changes nothing
    EXPECT_EQ(lfo->TargetAt(0).parameterIndex, 2);

    // Typed values in the target's units, clamped.
    lfo->SetTargetValueFromText(0, false, NString("5000"));
    EXPECT_DOUBLE_EQ(lfo->TargetAt(0).value.v.f.value, 1.0);
    lfo->SetTargetValueFromText(0, true, NString("-20"));
    EXPECT_DOUBLE_EQ(lfo->TargetAt(0).maxValue.v.f.value, 0.0);
    EXPECT_EQ(ToStd(lfo->SetTargetValueFromText(0, false, NString())), "1000");
}

class CountingDetector : public NModulatorPitchDetector {
public:
    explicit CountingDetector(NSynchronizer* watched) : watched_(watched) {}
    void Prepare(double sampleRate, double lowestHz, double highestHz) override {
        rate = sampleRate;
        low = lowestHz;
        high = highestHz;
        heldDepth = static_cast<ModulationTestSupport::CountingLock*>(watched_)->depth;
    }
    double rate = 0, low = 0, high = 0;
    int32_t heldDepth = -1;

private:
    NSynchronizer* watched_;
};

TEST(NLFO, ModulatorsPrepareUnderTheProcessingLock) {
    FakeHost host({"A"});
    host.sampleRate = 96000.0;
    std::unique_ptr<NLFO[]> four(new NLFO[4]);
    auto* detector = new CountingDetector(&host.lock);
    four[2].pitch.detector.Set(detector, true);
    NModulators::PrepareModulators(host, four.get(), 4);
    EXPECT_EQ(host.editorRefreshes, 1);
    EXPECT_EQ(detector->heldDepth, 1);  // prepared while the lock was held
    EXPECT_DOUBLE_EQ(detector->rate, 96000.0);
    EXPECT_NEAR(detector->low, 50.0, 1e-9);
    EXPECT_NEAR(detector->high, 2000.0, 1e-9);
    EXPECT_EQ(host.lock.depth, 0);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(four[i].sampleRate, 96000.0);
    EXPECT_EQ(four[0].envelope.midiEnvelope.lock, &host.lock);

    // No sample rate: the detectors are designed for a usable one, nothing divides by 0.
    host.sampleRate = 0.0;
    four[1].follower.bandPass.SideChainMaxF = 5000.0;
    NModulators::PrepareModulators(host, four.get(), 4);
    EXPECT_DOUBLE_EQ(four[1].sampleRate, NLFO::FallbackSampleRate);
    EXPECT_TRUE(four[1].follower.bandPass.lowPassOn);
    EXPECT_TRUE(std::isfinite(four[1].follower.bandPass.lowPass.b0));
    EXPECT_TRUE(std::isfinite(four[1].follower.detector.attackCoef));
}

TEST(NLFO, ModulatorPresets) {
    FakeHost host({"A", "B"});
    std::unique_ptr<NLFO[]> four(new NLFO[4]);
    for (int i = 0; i < 4; ++i) four[i].owner = &host;
    four[0].frequency.v.f.value = 0.5;
    four[2].mode = 3;
    SetSwitch(four[2].enabled, true);
    NXMLItem block(NString("preset"));
    NModulators::SaveModulatorsPreset(four.get(), 4, block);
    ASSERT_NE(block.FindSubItem(NString("LFO3")), nullptr);

    // One modulator's preset keeps its switch and targets.
    four[1].TargetAt(0).parameterIndex = 1;
    SetSwitch(four[1].enabled, true);
    NModulators::ApplyModulatorPreset(four[1], *block.FindSubItem(NString("LFO0")));
    EXPECT_DOUBLE_EQ(four[1].frequency.v.f.value, 0.5);
    EXPECT_TRUE(four[1].IsOn());
    EXPECT_EQ(four[1].TargetAt(0).parameterIndex, 1);

    // A block preset without the item of modulator 3 resets it.
    NXMLItem* third = block.FindSubItem(NString("LFO2"));
    for (int32_t k = 0; k < block.SubItemCount(); ++k)
        if (block.SubItem(k) == third) block.RemoveSubItem(k, false);
    four[2].mode = 4;
    four[0].frequency.v.f.value = 0.9;
    NModulators::LoadModulatorsPreset(host, four.get(), 4, block);
    EXPECT_EQ(four[2].mode, 0);
    EXPECT_FALSE(four[2].IsOn());
    EXPECT_DOUBLE_EQ(four[0].frequency.v.f.value, 0.5);
    EXPECT_GT(host.titleUpdates, 0);
    EXPECT_GT(host.lock.acquisitions, 0);
}

TEST(NLFO, RestoreModulatedParametersWritesEnabledTargetsOfModulatorsThatAreOn) {
    FakeHost host({"A", "B", "C"});
    std::unique_ptr<NLFO[]> two(new NLFO[2]);
    two[0].TargetAt(0).enabled = true;
    two[0].TargetAt(0).parameterIndex = 1;
    two[0].TargetAt(0).restoreValue = 0.3;
    SetSwitch(two[0].enabled, true);
    two[1].TargetAt(0).enabled = true;
    two[1].TargetAt(0).parameterIndex = 2;
    two[1].TargetAt(0).restoreValue = 0.7;  // modulator off: left alone
    NModulators::RestoreModulatedParameters(host, two.get(), 2);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0].index, 1);
    EXPECT_TRUE(two[0].IsOn());
}

}  // namespace
