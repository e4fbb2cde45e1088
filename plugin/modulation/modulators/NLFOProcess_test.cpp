#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/dynamics/NDynamicsProcessorFollower.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/NPlugin.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "vector/VecTesting.h"

using namespace ModulationTestSupport;

namespace {

struct RandomReferenceRow {
    double position, speed, smoothness, level;
};
#include "plugin/modulation/testdata/RandomReference.inc"

// A host that also keeps the phase-sync groups.
class SyncHost : public FakeHost {
public:
    using FakeHost::FakeHost;
    NProcessingState* PhaseSyncState() override { return &state; }
    NProcessingState state;
};

constexpr NHostTimeInfo Stopped = {-1.0, -1.0, 0.0, 4, 4};

// A prepared modulator, on, driving parameter 0 over the whole range (value = (f + 1) / 2).
std::unique_ptr<NLFO> Modulator(FakeHost& host, double rate = 44100.0) {
    auto lfo = std::make_unique<NLFO>();
    lfo->owner = &host;
    lfo->Prepare(rate, &host);
    SetSwitch(lfo->enabled, true);
    NLFOParameter& t = lfo->TargetAt(0);
    t.enabled = true;
    t.parameterIndex = 0;
    t.value.v.f.value = 0.5;
    t.range.v.f.value = 1.0;
    t.rangeMode = UpAndDown;
    return lfo;
}

// The modulator's output f recovered from parameter 0.
double Output(FakeHost& host) { return 2.0 * host.parameters[0].value - 1.0; }

double Shape(NLFO& lfo, double phase) { return ReadWaveTable(lfo.shape.Table(), phase); }

// count samples of each channel at a constant level.
struct Block {
    Block(int32_t channels, int32_t count, float level) : data(channels, std::vector<float>(count, level)) {
        for (auto& c : data) pointers.push_back(c.data());
    }
    const float* const* Inputs() const { return pointers.data(); }
    int32_t Channels() const { return static_cast<int32_t>(pointers.size()); }
    std::vector<std::vector<float>> data;
    std::vector<const float*> pointers;
};

TEST(NLFOProcess, PhaseGrowsByTheRateAndWraps) {
    for (bool hiSpeed : {false, true}) {
        SCOPED_TRACE(hiSpeed);
        FakeHost host({"A"});
        auto lfo = Modulator(host);
        lfo->hiSpeed = hiSpeed;
        const double step = 32 * 0.1 / 44100.0 * (hiSpeed ? 10.0 : 1.0);
        Block silence(2, 32, 0.0f);
        // One full cycle and a bit: the phase wraps once and stays below 1.
        const int32_t blocks = static_cast<int32_t>(1.2 / step);
        bool wrapped = false;
        for (int32_t b = 0; b < blocks; ++b) {
            const double before = lfo->phase;
            lfo->ProcessBlock(host, Stopped, silence.Inputs(), 32, 2);
            // The block's value is the shape at the phase the block started with.
            ASSERT_NEAR(Output(host), Shape(*lfo, before), 1e-12);
            ASSERT_GE(lfo->phase, 0.0);
            ASSERT_LT(lfo->phase, 1.0);
            if (lfo->phase < before) wrapped = true;
        }
        EXPECT_TRUE(wrapped);
        EXPECT_NEAR(lfo->phase, std::fmod(blocks * step, 1.0), 1e-9);
    }
}

TEST(NLFOProcess, TempoSyncTakesThePhaseFromTheSongPosition) {
    struct Case {
        double tempo, position;
        bool midiReset;
        double startPhase;  // the block's phase expected before it moves
    };
    // A quarter note per cycle (note factor 4), sync phase offset 0.25.
    const Case cases[] = {
        {120.0, 2.5, false, 0.75},  // 2.5 x 4 / 4 + 0.25
        {90.0, 0.125, false, 0.375},
        {120.0, -1.0, false, 0.6},  // no song position: the phase runs on at the tempo's rate
        {120.0, 2.5, true, 0.6},    // a MIDI reset owns the phase
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        FakeHost host({"A"});
        auto lfo = Modulator(host);
        lfo->syncLength.v.e.index = 9;  // 1 / 4
        lfo->syncPhase.v.f.value = 0.25;
        lfo->hostSync.Enabled = true;
        lfo->UpdateNoteLength();
        lfo->hostSync.Enabled = true;
        lfo->midiResetEnabled = c.midiReset;
        lfo->phase = 0.6;
        const NHostTimeInfo time = {c.tempo, c.position, 0.0, 4, 4};
        Block silence(1, 64, 0.0f);
        lfo->ProcessBlock(host, time, silence.Inputs(), 64, 1);
        EXPECT_NEAR(Output(host), Shape(*lfo, c.startPhase), 1e-12);
        EXPECT_NEAR(lfo->phase, c.startPhase + 64 * c.tempo / (240.0 * 44100.0) * 4.0, 1e-12);
    }
}

TEST(NLFOProcess, PhaseSyncGroupMembersShareLeaderPhaseAndRate) {
    SyncHost host({"A", "B"});
    auto a = Modulator(host);
    auto b = Modulator(host);
    b->TargetAt(0).parameterIndex = 1;
    a->phaseSyncGroup = b->phaseSyncGroup = 2;
    a->phase = 0.2;
    b->phase = 0.7;
    b->frequency.v.f.value = 0.9;  // the first member leads: b takes a's rate
    Block silence(1, 32, 0.0f);
    host.state.ResetCounters();
    a->ProcessBlock(host, Stopped, silence.Inputs(), 32, 1);
    b->ProcessBlock(host, Stopped, silence.Inputs(), 32, 1);
    EXPECT_DOUBLE_EQ(b->phase, 0.2 + 32 * 0.1 / 44100.0);
    EXPECT_DOUBLE_EQ(host.parameters[0].value, host.parameters[1].value);

    // With one rate the group stays together block after block.
    b->frequency.v.f.value = 0.1;
    for (int block = 1; block < 50; ++block) {
        host.state.ResetCounters();
        a->ProcessBlock(host, Stopped, silence.Inputs(), 32, 1);
        b->ProcessBlock(host, Stopped, silence.Inputs(), 32, 1);
        ASSERT_DOUBLE_EQ(a->phase, b->phase);
        ASSERT_DOUBLE_EQ(host.parameters[0].value, host.parameters[1].value);
    }
    EXPECT_NEAR(a->phase, 0.2 + 50 * 32 * 0.1 / 44100.0, 1e-12);

    // A modulator outside any group keeps its own phase.
    b->phaseSyncGroup = 0;
    b->phase = 0.9;
    host.state.ResetCounters();
    a->ProcessBlock(host, Stopped, silence.Inputs(), 32, 1);
    b->ProcessBlock(host, Stopped, silence.Inputs(), 32, 1);
    EXPECT_NE(a->phase, b->phase);
}

// The follower's level from the same detector run on its own over the mean square of the input.
double DetectorLevel(const NLFO& lfo, float sample, int32_t blocks, int32_t count) {
    NDynamicsProcessorFollower detector;
    NDynamicsSettings settings = lfo.follower.settings;
    detector.Setup(settings);
    NDynamicsFollowerState state;
    detector.PrepareState(state);
    std::vector<float> power(count);
    for (int32_t b = 0; b < blocks; ++b) {
        for (float& p : power) p = sample * sample;
        detector.ProcessBlock(state, power.data(), count);
    }
    return power[count - 1];
}

TEST(NLFOProcess, FollowerMapsItsLevelThroughTheLevelWindow) {
    struct Case {
        int32_t mode;
        double levelMin, levelMax;
    };
    const Case cases[] = {
        {FollowerLinear, -50.0, 0.0},    {FollowerSquared, -50.0, 0.0},       {FollowerLogarithmic, -50.0, 0.0},
        {FollowerLinear, -30.0, -6.0},   {FollowerLogarithmic, -40.0, -60.0},  // max below min + 1
        {FollowerSquared, -12.0, -12.5},
    };
    const float sample = 0.3f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.levelMin << " " << c.levelMax);
        FakeHost host({"A"});
        auto lfo = Modulator(host);
        lfo->mode = LFOEnvelope;
        lfo->follower.followerMode = c.mode;
        lfo->follower.levelMin.v.f.value = c.levelMin;
        lfo->follower.levelMax.v.f.value = c.levelMax;
        Block input(2, 32, sample);
        for (int b = 0; b < 40; ++b) lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 2);

        const double detected = DetectorLevel(*lfo, sample, 40, 32);
        const double top = std::max(c.levelMax, c.levelMin + 1.0);
        const double w = std::pow(10.0, c.levelMin / 20.0), a = std::pow(10.0, top / 20.0);
        const double linear = std::min(1.0, std::max(0.0, (detected - w) / (a - w)));
        double expected = linear;
        if (c.mode == FollowerSquared) expected = std::sqrt(linear);
        if (c.mode == FollowerLogarithmic) {
            const double db = 20.0 * std::log10(std::min(std::max(detected, w), a));
            expected = std::min(1.0, std::max(0.0, (db - c.levelMin) / (top - c.levelMin)));
        }
        EXPECT_NEAR(lfo->followerLevel, expected, 1e-6);
        // The block's output is the level left by the block before, projection off: 2 x level - 1.
        lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 2);
        EXPECT_NEAR(Output(host), 2.0 * expected - 1.0, 1e-6);
    }
}

// A follower in "Direct" mode.
std::unique_ptr<NLFO> DirectFollower(FakeHost& host) {
    auto lfo = Modulator(host);
    lfo->mode = LFOEnvelope;
    lfo->follower.followerMode = FollowerDirect;
    return lfo;
}

// The "Direct" mapping of a block's middle value with the default window of -50 .. 0 dB.
double DirectLevel(double middle) {
    const double w = std::pow(10.0, -50.0 / 20.0);
    return (middle + w) / (1.0 + w);
}

TEST(NLFOProcess, DirectFollowerTakesTheMiddleOfTheBlock) {
    FakeHost host({"A"});
    auto lfo = DirectFollower(host);
    lfo->follower.levelMin.v.f.value = -6.0;
    lfo->follower.levelMax.v.f.value = 0.0;
    Block input(2, 16, 0.0f);
    input.data[0][3] = 0.8f;
    input.data[1][9] = -0.2f;
    lfo->ProcessBlock(host, Stopped, input.Inputs(), 16, 2);
    const double w = std::pow(10.0, -6.0 / 20.0);
    EXPECT_NEAR(lfo->followerLevel, (0.3 + w) / (1.0 + w), 1e-7);  // (min + max) / 2 = 0.3

    // An empty block reads as level 0; a missing channel is left out.
    lfo->ProcessBlock(host, Stopped, input.Inputs(), 0, 2);
    EXPECT_NEAR(lfo->followerLevel, w / (1.0 + w), 1e-12);
    const float* gap[2] = {nullptr, input.data[0].data()};
    lfo->ProcessBlock(host, Stopped, gap, 16, 2);
    EXPECT_NEAR(lfo->followerLevel, (0.4 + w) / (1.0 + w), 1e-7);
}

TEST(NLFOProcess, BandLimitsFilterTheFollowerInput) {
    FakeHost host({"A"});
    auto lfo = DirectFollower(host);
    Block dc(1, 32, 0.5f);
    lfo->ProcessBlock(host, Stopped, dc.Inputs(), 32, 1);
    EXPECT_NEAR(lfo->followerLevel, DirectLevel(0.5), 1e-7);  // 20 Hz .. 20 kHz: no filter

    // A high-pass at 1 kHz takes the constant away within a few milliseconds.
    lfo->follower.bandPassMin.v.f.value = 3.0;
    for (int b = 0; b < 100; ++b) lfo->ProcessBlock(host, Stopped, dc.Inputs(), 32, 1);
    EXPECT_TRUE(lfo->follower.bandPass.highPassOn);
    EXPECT_FALSE(lfo->follower.bandPass.lowPassOn);
    EXPECT_NEAR(lfo->followerLevel, DirectLevel(0.0), 1e-4);

    // A low-pass at 100 Hz keeps it.
    lfo->follower.bandPassMin.v.f.value = std::log10(20.0);
    lfo->follower.bandPassMax.v.f.value = 2.0;
    for (int b = 0; b < 400; ++b) lfo->ProcessBlock(host, Stopped, dc.Inputs(), 32, 1);
    EXPECT_FALSE(lfo->follower.bandPass.highPassOn);
    EXPECT_TRUE(lfo->follower.bandPass.lowPassOn);
    EXPECT_NEAR(lfo->followerLevel, DirectLevel(0.5), 1e-3);
}

// The heap behind the vector library, counting its calls and refusing the one a test picks.
int gVecAllocations = 0;
int gVecFailAt = -1;
void* FollowerAllocate(uint64_t bytes) {
    const int index = gVecAllocations++;
    return index == gVecFailAt ? nullptr : std::malloc(bytes);
}
void FollowerRelease(void* p) { std::free(p); }

// A filter state that could not be made while the follower was prepared is never made by a block: with
// each allocation of the preparation failing in turn, processing blocks with band limits on allocates
// nothing.
TEST(NLFOProcess, AFollowerStateThatFailedToPrepareIsNotMadeByTheAudioPath) {
    VecAllocateHook oldAllocate = nullptr;
    VecReleaseHook oldRelease = nullptr;
    VecTestSetAllocatorHooks(&FollowerAllocate, &FollowerRelease, &oldAllocate, &oldRelease);
    int failures = 0;
    for (int failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        FakeHost host({"A"});
        auto lfo = DirectFollower(host);
        lfo->follower.bandPassMin.v.f.value = 3.0;
        gVecAllocations = 0;
        gVecFailAt = failAt;
        lfo->Prepare(44100.0, &host);
        gVecFailAt = -1;
        if (gVecAllocations <= failAt) break;  // the preparation no longer reaches the failing call
        ++failures;
        Block dc(2, 32, 0.5f);
        const int before = gVecAllocations;
        for (int b = 0; b < 4; ++b) lfo->ProcessBlock(host, Stopped, dc.Inputs(), 32, 2);
        EXPECT_EQ(gVecAllocations, before);
        EXPECT_TRUE(std::isfinite(lfo->followerLevel));
    }
    VecTestSetAllocatorHooks(oldAllocate, oldRelease, nullptr, nullptr);
    EXPECT_GT(failures, 0);
}

// A host whose blocks carry a second group of eight input pointers, the side chain.
class SideChainHost : public FakeHost {
public:
    using FakeHost::FakeHost;
    bool HasSideChainInputs() override { return sideChain; }
    bool sideChain = true;
};

TEST(NLFOProcess, SideChainInputsStartAtTheNinthChannel) {
    // Two main channels, silent; the side chain's pair, at the ninth and tenth pointers, at 0.5.
    Block input(16, 8, 0.0f);
    for (int32_t c : {8, 9})
        for (float& s : input.data[c]) s = 0.5f;
    struct Row {
        const char* what;
        bool hostHasGroup;
        bool sideChainOn;
        double middle;
    } rows[] = {
        {"side chain heard with the main count", true, true, 0.5},
        {"switch off: the main inputs", true, false, 0.0},
        {"no second group: silence", false, true, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SideChainHost host({"A"});
        host.sideChain = row.hostHasGroup;
        auto lfo = DirectFollower(host);
        SetSwitch(lfo->sideChain, row.sideChainOn);
        lfo->ProcessBlock(host, Stopped, input.Inputs(), 8, 2);
        EXPECT_NEAR(lfo->followerLevel, DirectLevel(row.middle), 1e-7);
    }
}

TEST(NLFOProcess, AudioGateStartsAndReleasesTheEnvelopeAtTheSample) {
    FakeHost host({"A"});
    auto lfo = Modulator(host, 1000.0);
    NLFO::EnvelopeBlock& e = lfo->envelope;
    lfo->mode = LFOMIDIEnvelope;
    e.envelopeMode = EnvelopeAudio;
    e.rmsLength.v.f.value = 0.0;  // the energy is the block's power itself
    e.thresholdOn.v.f.value = 0.1;
    e.thresholdOff.v.f.value = 0.01;
    // Stages end at 10, 10, 20 (decay), 70 (sustain section), 120 samples.
    e.midiEnvelope.attack = 0.01;
    e.midiEnvelope.decay = 0.01;
    e.midiEnvelope.release = 0.05;
    e.midiEnvelope.RebuildEnvelope();

    Block block(2, 32, 0.0f);
    for (int32_t j = 10; j < 32; ++j) block.data[1][j] = 0.5f;  // energy 0.25 from sample 10
    lfo->ProcessBlock(host, Stopped, block.Inputs(), 32, 2);
    EXPECT_EQ(e.gate, 1);
    EXPECT_DOUBLE_EQ(e.noteTimes[0], 22.0);  // started at sample 10
    EXPECT_EQ(e.level, 0.0);                 // the level where the block began

    lfo->ProcessBlock(host, Stopped, block.Inputs(), 32, 2);  // still loud: held in the sustain
    EXPECT_DOUBLE_EQ(e.noteTimes[0], 22.0);
    EXPECT_NEAR(e.level, 0.5, 1e-12);

    // Quiet from sample 20: the release starts there.
    Block fall(2, 32, 0.0f);
    for (int32_t j = 0; j < 20; ++j) fall.data[0][j] = 0.5f;
    lfo->ProcessBlock(host, Stopped, fall.Inputs(), 32, 2);
    EXPECT_EQ(e.gate, 0);
    EXPECT_DOUBLE_EQ(e.noteTimes[0], 70.0 + 12.0);
    Block silence(2, 32, 0.0f);
    lfo->ProcessBlock(host, Stopped, silence.Inputs(), 32, 2);
    EXPECT_EQ(e.gate, 0);
    EXPECT_NEAR(e.level, 0.5 * (1.0 - 12.0 / 50.0), 1e-12);
    EXPECT_NEAR(Output(host), 2.0 * e.level - 1.0, 1e-12);

    // Silence never lets the energy decay into denormals.
    e.rmsLength.v.f.value = 0.05;
    for (int b = 0; b < 200; ++b) lfo->ProcessBlock(host, Stopped, silence.Inputs(), 32, 2);
    EXPECT_GE(e.energy, 1e-15);
}

TEST(NLFOProcess, MidiNotesDriveTheEnvelope) {
    FakeHost host({"A"});
    auto lfo = Modulator(host, 1000.0);
    NLFO::EnvelopeBlock& e = lfo->envelope;
    lfo->mode = LFOMIDIEnvelope;
    e.envelopeMode = EnvelopeMIDI;
    e.midiEnvelope.attack = 0.01;
    e.midiEnvelope.decay = 0.01;
    e.midiEnvelope.release = 0.05;
    e.midiEnvelope.RebuildEnvelope();
    Block loud(1, 10, 1.0f);  // audio does not trigger in this mode

    lfo->ProcessBlock(host, Stopped, loud.Inputs(), 10, 1);
    EXPECT_EQ(e.level, 0.0);
    lfo->TriggerNote(true);
    lfo->TriggerNote(true);
    EXPECT_EQ(e.heldNotes, 2);
    for (int b = 0; b < 4; ++b) lfo->ProcessBlock(host, Stopped, loud.Inputs(), 10, 1);
    EXPECT_NEAR(e.level, 0.5, 1e-12);  // at 30: sustain
    lfo->TriggerNote(false);
    lfo->ProcessBlock(host, Stopped, loud.Inputs(), 10, 1);
    EXPECT_NEAR(e.level, 0.5, 1e-12);  // one note still held
    lfo->TriggerNote(false);
    lfo->TriggerNote(false);  // more note-offs than notes change nothing
    EXPECT_EQ(e.heldNotes, 0);
    lfo->ProcessBlock(host, Stopped, loud.Inputs(), 10, 1);
    lfo->ProcessBlock(host, Stopped, loud.Inputs(), 10, 1);
    EXPECT_NEAR(e.level, 0.5 * (1.0 - 10.0 / 50.0), 1e-12);
}

TEST(NLFOProcess, RandomFollowsTheHashedPointsOfTheSongPosition) {
    FakeHost host({"A"});
    auto lfo = Modulator(host);
    lfo->mode = LFORandom;
    Block silence(1, 32, 0.0f);
    for (const RandomReferenceRow& row : RandomReference) {
        SCOPED_TRACE(testing::Message() << row.position << " " << row.speed << " " << row.smoothness);
        lfo->randomizer.speed.v.f.value = row.speed;
        lfo->randomizer.smoothness.v.f.value = row.smoothness;
        const NHostTimeInfo time = {120.0, row.position, 0.0, 4, 4};
        lfo->randomizer.project = false;
        lfo->ProcessBlock(host, time, silence.Inputs(), 32, 1);
        EXPECT_NEAR(Output(host), std::min(2.0 * row.level - 1.0, 1.0), 1e-12);
        lfo->randomizer.project = true;
        lfo->ProcessBlock(host, time, silence.Inputs(), 32, 1);
        EXPECT_NEAR(Output(host), Shape(*lfo, row.level * 0.5 + 0.75), 1e-9);
    }

    // Without a song position the counter runs at two units per second from 0.
    lfo->Prepare(44100.0, &host);
    lfo->randomizer.project = false;
    lfo->randomizer.speed.v.f.value = 0.0;
    lfo->randomizer.smoothness.v.f.value = 1.0;
    lfo->ProcessBlock(host, Stopped, silence.Inputs(), 22050, 1);
    EXPECT_NEAR(Output(host), 2.0 * RandomReference[0].level - 1.0, 1e-12);  // t = 0
    EXPECT_DOUBLE_EQ(lfo->randomizer.state, 1.0);
    lfo->ProcessBlock(host, Stopped, silence.Inputs(), 32, 1);
    EXPECT_NEAR(Output(host), 2.0 * RandomReference[4].level - 1.0, 1e-12);  // t = 1
}

// A detector that reports a scripted frequency per block.
class ScriptedDetector : public NModulatorPitchDetector {
public:
    void Prepare(double, double, double) override {}
    void Configure(double threshold, double lowest, double highest, double, double) noexcept override {
        lastThreshold = threshold;
        lastLowest = lowest;
        lastHighest = highest;
    }
    void SetAccuracy(double figure) noexcept override { figures.push_back(figure); }
    double Analyse(const float*, int32_t) noexcept override { return next; }
    double next = 0.0;
    double lastThreshold = 0.0, lastLowest = 0.0, lastHighest = 0.0;
    std::vector<double> figures;
};

// A pitch modulator listening through a scripted detector.
std::unique_ptr<NLFO> PitchModulator(FakeHost& host, ScriptedDetector*& detector) {
    auto lfo = Modulator(host);
    detector = new ScriptedDetector;
    detector->figures.reserve(8);
    lfo->pitch.detector.Set(detector, true);
    lfo->mode = LFOPitch;
    return lfo;
}

// The pitch output for a frequency in the default window of 20 Hz .. 20 kHz.
double PitchValue(double hz) {
    const double lo = std::log10(20.0), hi = std::log10(20000.0);
    return 2.0 * (std::log10(hz) - lo) / (hi - lo) - 1.0;
}

TEST(NLFOProcess, PitchMapsTheDetectedFrequencyAndHoldsItThroughSilence) {
    FakeHost host({"A"});
    ScriptedDetector* detector = nullptr;
    auto lfo = PitchModulator(host, detector);
    lfo->pitch.threshold.v.f.value = 0.2;
    lfo->pitch.accuracy.v.f.value = 0.5;
    Block input(1, 32, 0.1f);

    detector->next = 440.0;
    lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 1);
    const double at440 = PitchValue(440.0);
    EXPECT_NEAR(Output(host), at440, 1e-12);
    EXPECT_NEAR(detector->lastThreshold, 0.04, 1e-15);
    EXPECT_NEAR(detector->lastLowest, 50.0, 1e-9);
    EXPECT_NEAR(detector->lastHighest, 2000.0, 1e-9);

    for (double silent : {0.0, 19.9}) {
        detector->next = silent;
        lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 1);
        EXPECT_NEAR(Output(host), at440, 1e-12);
    }
    // The accuracy figure reaches the detector once, then only when it changes.
    ASSERT_EQ(detector->figures.size(), 1u);
    EXPECT_NEAR(detector->figures[0], 0.995 - 0.25 * 0.295, 1e-15);

    // Shifted up an octave and a fifth: 440 x 2^(19/12) Hz.
    lfo->pitch.shiftOctaves.v.i.value = 1;
    lfo->pitch.shiftSemitones.v.i.value = 7;
    detector->next = 440.0;
    lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 1);
    EXPECT_NEAR(Output(host), PitchValue(440.0 * std::pow(2.0, 19.0 / 12.0)), 1e-12);

    // An empty output window falls back to 20 Hz .. 20 kHz; a narrow one clamps.
    lfo->pitch.shiftOctaves.v.i.value = 0;
    lfo->pitch.shiftSemitones.v.i.value = 0;
    lfo->pitch.minFrequency.v.f.value = 3.0;
    lfo->pitch.maxFrequency.v.f.value = 3.0;
    lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 1);
    EXPECT_NEAR(Output(host), at440, 1e-12);
    lfo->pitch.minFrequency.v.f.value = 2.7;
    lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 1);
    EXPECT_NEAR(Output(host), -1.0, 1e-12);
}

TEST(NLFOProcess, AutoTunePullsThePitchToTheNearestSemitone) {
    FakeHost host({"A"});
    ScriptedDetector* detector = nullptr;
    auto lfo = PitchModulator(host, detector);
    lfo->pitch.autoTuneEnabled = true;
    lfo->pitch.autoTuneSpeed.v.f.value = 1.0;
    lfo->pitch.autoTuneDepth.v.f.value = 1.0;
    Block input(1, 32, 0.1f);
    auto mapped = PitchValue;

    detector->next = 450.0;  // a little above A (440 Hz)
    lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 1);
    EXPECT_NEAR(Output(host), mapped(440.0), 1e-9);
    // Half depth: half-way to the semitone in note numbers.
    lfo->pitch.autoTuneDepth.v.f.value = 0.5;
    lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 1);
    EXPECT_NEAR(Output(host), mapped(std::sqrt(440.0 * 450.0)), 1e-9);
    // A slow tuner approaches its target over the blocks.
    lfo->pitch.autoTuneSpeed.v.f.value = 0.2;
    lfo->pitch.autoTuneDepth.v.f.value = 1.0;
    lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 1);
    const double early = Output(host);
    EXPECT_GT(early, mapped(440.0));
    EXPECT_LT(early, mapped(std::sqrt(440.0 * 450.0)));
    for (int b = 0; b < 2000; ++b) lfo->ProcessBlock(host, Stopped, input.Inputs(), 32, 1);
    EXPECT_NEAR(Output(host), mapped(440.0), 1e-9);
}

TEST(NLFOProcess, PitchDetectorFindsASineAndHoldsThroughSilence) {
    FakeHost host({"A"});
    auto lfo = Modulator(host);
    lfo->mode = LFOPitch;
    lfo->pitch.threshold.v.f.value = 0.0;
    lfo->pitch.stabilization.v.f.value = 0.0;
    lfo->pitch.speed.v.f.value = 1.0;
    std::vector<float> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * 330.0 * i / 44100.0));
    for (size_t i = 0; i + 32 <= tone.size(); i += 32) {
        const float* channel = tone.data() + i;
        lfo->ProcessBlock(host, Stopped, &channel, 32, 1);
    }
    // Back from the output to Hz: within 0.5 % (9 cents) of the tone.
    const double hz = std::pow(10.0, (Output(host) + 1.0) / 2.0 * 3.0 + std::log10(20.0));
    EXPECT_NEAR(hz, 330.0, 1.65);
    // Once the tone has left the analysis frames, silence holds the last pitch (the frames the tone
    // leaves may still move it).
    std::vector<float> silence(32, 0.0f);
    const float* channel = silence.data();
    for (int b = 0; b < 300; ++b) lfo->ProcessBlock(host, Stopped, &channel, 32, 1);
    const double held = Output(host);
    for (int b = 0; b < 300; ++b) lfo->ProcessBlock(host, Stopped, &channel, 32, 1);
    EXPECT_EQ(Output(host), held);
}

TEST(NLFOProcess, TargetsMapThroughTheirRangeCurveAndTheFirstTargetsRange) {
    FakeHost host({"A", "B", "C", "D"});
    auto lfo = Modulator(host);
    lfo->automationRead = true;  // drive f directly
    NLFOParameter& first = lfo->TargetAt(0);
    first.value.v.f.value = 0.3;
    first.range.v.f.value = 0.4;
    auto add = [&](int32_t index) -> NLFOParameter& {
        auto t = std::make_unique<NLFOParameter>();
        t->parameterIndex = index;
        t->value.v.f.value = 0.9;
        t->range.v.f.value = 0.1;
        return lfo->AppendTarget(std::move(t));
    };
    NLFOParameter& mirror = add(1);
    mirror.useFirstRange = true;
    mirror.invert = true;
    add(2);  // keeps its own range
    NLFOParameter& off = add(3);
    off.enabled = false;

    Block silence(1, 8, 0.0f);
    for (double f : {-1.0, -0.5, 0.0, 0.25, 1.0}) {
        SCOPED_TRACE(f);
        lfo->automatedValue.v.f.value = (f + 1.0) / 2.0;
        host.parameters[3].value = 0.77;
        lfo->ProcessBlock(host, Stopped, silence.Inputs(), 8, 1);
        EXPECT_NEAR(host.parameters[0].value, 0.3 + 0.2 * f, 1e-12);
        EXPECT_NEAR(host.parameters[1].value, 0.3 - 0.2 * f, 1e-12);  // mirrored about the first's centre
        EXPECT_NEAR(host.parameters[2].value, 0.9 + 0.05 * f, 1e-12);
        EXPECT_EQ(host.parameters[3].value, 0.77);  // disabled: untouched
    }

    // A curve reshapes the position before the range: the step curve at 0..1.
    first.shapeEnabled = true;
    first.shape.points.Clear();
    first.shape.AddRampPoints(1.0, 0.0);  // the curve inverts
    first.RebuildShape();
    lfo->automatedValue.v.f.value = 0.75;  // f = 0.5
    lfo->ProcessBlock(host, Stopped, silence.Inputs(), 8, 1);
    EXPECT_NEAR(host.parameters[0].value, 0.3 - 0.2 * 0.5, 1e-12);

    // Settings of target 2 changed from the host reach it with the next block.
    lfo->centres[0].v.f.value = 0.6;
    lfo->ProcessBlock(host, Stopped, silence.Inputs(), 8, 1);
    EXPECT_DOUBLE_EQ(mirror.value.v.f.value, 0.6);

    // Set from the host while the modulator has no second target, the setting reaches the second
    // target added later, with its next block.
    auto single = Modulator(host);
    single->centres[0].v.f.value = 0.45;
    single->ProcessBlock(host, Stopped, silence.Inputs(), 8, 1);
    auto second = std::make_unique<NLFOParameter>();
    second->parameterIndex = 1;
    second->value.v.f.value = 0.9;
    NLFOParameter& added = single->AppendTarget(std::move(second));
    single->ProcessBlock(host, Stopped, silence.Inputs(), 8, 1);
    EXPECT_DOUBLE_EQ(added.value.v.f.value, 0.45);
}

TEST(NLFOProcess, AutomationReadsAndWritesTheAutomatedValue) {
    FakeHost host({"A"});
    auto lfo = Modulator(host);
    int sender = 0;
    lfo->automatedValueParameter = &sender;
    Block silence(1, 32, 0.0f);

    // Reading only: the targets follow the automated value and the phase stays.
    lfo->automationRead = true;
    lfo->phase = 0.4;
    lfo->automatedValue.v.f.value = 0.8;
    lfo->ProcessBlock(host, Stopped, silence.Inputs(), 32, 1);
    EXPECT_NEAR(Output(host), 0.6, 1e-12);
    EXPECT_EQ(lfo->phase, 0.4);
    EXPECT_TRUE(host.automationSent.empty());

    // Writing (with or without reading): the output is computed and sent.
    for (bool read : {false, true}) {
        lfo->automationRead = read;
        lfo->automationWrite = true;
        host.automationSent.clear();
        const double before = lfo->phase;
        lfo->ProcessBlock(host, Stopped, silence.Inputs(), 32, 1);
        EXPECT_NEAR(Output(host), Shape(*lfo, before), 1e-12);
        EXPECT_NEAR(lfo->automatedValue.v.f.value, (Shape(*lfo, before) + 1.0) / 2.0, 1e-12);
        ASSERT_EQ(host.automationSent.size(), 1u);
        EXPECT_EQ(host.automationSent[0], &sender);
        EXPECT_GT(lfo->phase, before);
    }
}

TEST(NLFOProcess, HostileInputStaysFinite) {
    FakeHost host({"A"});
    for (int32_t mode = 0; mode < LFOModeCount; ++mode) {
        SCOPED_TRACE(mode);
        auto lfo = Modulator(host);
        lfo->mode = mode;
        lfo->hostSync.Enabled = true;
        Block bad(2, 32, std::nanf(""));
        bad.data[1][5] = INFINITY;
        const NHostTimeInfo times[] = {{NAN, NAN, 0, 4, 4}, {INFINITY, 1e300, 0, 4, 4}, {120.0, -INFINITY, 0, 4, 4}};
        for (const NHostTimeInfo& time : times) {
            lfo->ProcessBlock(host, time, bad.Inputs(), 32, 2);
            lfo->ProcessBlock(host, time, nullptr, 32, 2);
            lfo->ProcessBlock(host, time, bad.Inputs(), -5, 2);
            EXPECT_TRUE(std::isfinite(host.parameters[0].value));
            EXPECT_GE(lfo->phase, 0.0);
            EXPECT_LT(lfo->phase, 1.0);
        }
    }
}

}  // namespace
