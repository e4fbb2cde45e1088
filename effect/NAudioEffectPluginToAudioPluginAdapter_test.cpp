#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "effect/NAdapterTestSupport.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"

using namespace NAdapterTestSupport;

namespace {

int64_t RingModulatorInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return VelmoraAudioEffectPluginInterface(instance, opcode, args);
}

TEST(EffectAdapter, WrapsTheRingModulator) {
    auto aOwner = std::make_unique<TestAdapter>(&RingModulatorInterface);
    TestAdapter& a = *aOwner;
    ASSERT_NE(a.Effect(), nullptr);
    // The effect's parameters and its two shapes' sub-values are host parameters.
    EXPECT_GT(a.GetParameterCount(), a.Parameters().Count());
    EXPECT_EQ(a.version, 0x070600);
    EXPECT_EQ(a.MaxLFOBlockSize, 32);
    EXPECT_EQ(a.GetOutputClipLevel(), -1.0);
    EXPECT_EQ(a.Effect()->Channels(), 2);
    EXPECT_EQ(a.Effect()->SampleRate(), 48000);

    Buffers b(1000, 0.5f, 0.5f);
    a.ProcessAudio(b.In(), b.Out(), 1000, true);
    bool moved = false;
    for (int32_t i = 0; i < 1000; ++i) {
        ASSERT_TRUE(std::isfinite(b.outL[i]) && std::isfinite(b.outR[i]));
        moved = moved || std::fabs(b.outL[i] - 0.5f) > 1e-3f;
    }
    EXPECT_TRUE(moved) << "the ring modulator changed nothing";
}

TEST(EffectAdapter, ProcessRunsTheEffectWithItsParameters) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    ASSERT_EQ(a.GetParameterCount(), 2);
    a.SetParameter(0, 0.5, true);
    Buffers b(64, 0.5f, -0.25f);
    a.ProcessAudio(b.In(), b.Out(), 64, true);
    EXPECT_FLOAT_EQ(b.outL[63], 0.25f);
    EXPECT_FLOAT_EQ(b.outR[63], -0.125f);
}

// ---- Sub-block limit ------------------------------------------------------------------------------------

// An effect that declares fewer input groups than the channel names make limits what the host sees.
TEST(EffectAdapter, InputGroupsAreLimitedByTheEffectsDescription) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.inputChannelNames.Add(NString("side L"));
    a.inputChannelNames.Add(NString("side R"));
    ASSERT_NE(a.EffectHost(), nullptr);
    for (const auto& [declared, expected] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{8, 2}}) {
        SCOPED_TRACE(declared);
        a.EffectHost()->Description()->fields1[0] = declared;
        EXPECT_EQ(a.GetInputGroupCount(), expected);
    }
}

struct LimitCase {
    const char* name;
    bool modulatorOn;
    bool modulatorLearning;
    bool modulatorsEnabled;
    int32_t multiMode;
    double multiKnob;
    bool multiLearning;
    int32_t effectLimit;
    int32_t expectedLimit;
    bool expectedSmall;
};

TEST(EffectAdapter, SubBlockLimitFollowsModulation) {
    const LimitCase cases[] = {
        {"nothing modulates", false, false, true, 0, 0.0, false, 2147483647, 2147483647, false},
        {"nothing modulates, effect limit", false, false, true, 0, 0.0, false, 100, 100, false},
        {"effect limit 0 counts as 1", false, false, true, 0, 0.0, false, 0, 1, false},
        {"modulator on", true, false, true, 0, 0.0, false, 2147483647, 32, true},
        {"modulator on, effect limit below", true, false, true, 0, 0.0, false, 20, 20, true},
        {"modulator learning", true, true, true, 0, 0.0, false, 2147483647, 2147483647, false},
        {"modulators switched off", true, false, false, 0, 0.0, false, 2147483647, 2147483647, false},
        {"switch pressed", false, false, true, 1, 1.0, false, 2147483647, 32, true},
        {"trigger fired", false, false, true, 2, 1.0, false, 2147483647, 32, true},
        {"switch at rest", false, false, true, 1, 0.0, false, 2147483647, 2147483647, false},
        {"switch learning", false, false, true, 1, 1.0, true, 2147483647, 2147483647, false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto aOwner = std::make_unique<TestAdapter>();
        TestAdapter& a = *aOwner;
        a.Gain().Description().fields2[2] = c.effectLimit;
        a.TakeEffectBlockLimit();
        SetSwitch(a.modulators[1].enabled, c.modulatorOn);
        a.modulators[1].recording = c.modulatorLearning;
        a.modulatorsEnabled = c.modulatorsEnabled;
        NMultiParameter& m = a.multiParameters[2];
        m.mode = c.multiMode;
        m.value.v.f.value = c.multiKnob;
        m.recording = c.multiLearning;
        a.UpdateSubBlockLimit();
        EXPECT_EQ(a.maximumSubBlock, c.expectedLimit);
        EXPECT_EQ(a.SmallBlocks(), c.expectedSmall);
        EXPECT_EQ(a.smoothingBlockSize, 32);

        // The host block is cut accordingly.
        a.Gain().blocks.clear();
        Buffers b(300);
        a.ProcessAudio(b.In(), b.Out(), 300, true);
        int32_t total = 0;
        for (int32_t n : a.Gain().blocks) {
            EXPECT_LE(n, c.expectedLimit);
            total += n;
        }
        EXPECT_EQ(total, 300);
    }
}

TEST(EffectAdapter, LearningMultiParameterIsNotAdvanced) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    NMultiParameter& m = a.multiParameters[0];
    m.mode = 1;
    m.value.v.f.value = 1.0;
    m.recording = true;
    Buffers b(256);
    a.ProcessAudio(b.In(), b.Out(), 256, true);
    EXPECT_TRUE(m.moving);            // the press is taken...
    EXPECT_DOUBLE_EQ(m.output, 0.0);  // ...but the glide waits for the end of learning
    m.recording = false;
    a.ProcessAudio(b.In(), b.Out(), 256, true);
    EXPECT_GT(m.output, 0.0);
}

TEST(EffectAdapter, SwitchingMultiParameterDrivesItsTarget) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    NMultiParameter& m = a.multiParameters[0];
    m.mode = 1;
    m.switchTime.v.f.value = 0.01;  // 480 samples at 48 kHz
    NParameterToEdit& t = m.TargetAt(0);
    t.enabled = true;
    t.parameterIndex = 1;
    t.rangeMode = 4;
    t.value.v.f.value = 0.0;
    t.maxValue.v.f.value = 1.0;
    m.value.v.f.value = 1.0;  // the host switches it on
    Buffers b(240);
    a.ProcessAudio(b.In(), b.Out(), 240, true);
    EXPECT_NEAR(m.output, 0.5, 1e-9);
    EXPECT_NEAR(a.GetParameter(1), 0.5, 1e-9);
    // Cut into sub-blocks of MaxLFOBlockSize while it glides.
    for (int32_t n : a.Gain().blocks) EXPECT_LE(n, 32);
    a.ProcessAudio(b.In(), b.Out(), 240, true);
    a.ProcessAudio(b.In(), b.Out(), 240, true);
    EXPECT_DOUBLE_EQ(m.output, 1.0);
    EXPECT_FALSE(m.moving);
    EXPECT_NEAR(a.GetParameter(1), 1.0, 1e-9);
}

// ---- Meters ---------------------------------------------------------------------------------------------

TEST(EffectAdapter, MetersSeeOnlyTheirWindowAndOnlyWhenShown) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    TestMeter input, output, reduction;
    a.SetMeter(NAudioEffectPluginToAudioPluginAdapter::InputMeter, &input);
    a.SetMeter(NAudioEffectPluginToAudioPluginAdapter::OutputMeter, &output);
    a.SetMeter(NAudioEffectPluginToAudioPluginAdapter::GainReductionMeter, &reduction);
    a.gainReductionMeterEnabled = true;
    Buffers b(64, 0.5f, -0.75f);

    // Without the GUI's dispatcher the meters count as hidden.
    a.ProcessAudio(b.In(), b.Out(), 64, true);
    EXPECT_TRUE(input.calls.empty());
    EXPECT_EQ(input.taken, 0);

    TestGUILink gui;
    a.SetGUILink(&gui);
    a.SetMeteredChannels(1, 1);
    a.processingState.factors[1] = 0.5;
    a.ProcessAudio(b.In(), b.Out(), 64, true);
    ASSERT_EQ(input.calls.size(), 1u);
    EXPECT_EQ(input.calls[0].channel, 0);  // host channel 1 is meter channel 0
    EXPECT_FLOAT_EQ(static_cast<float>(input.calls[0].level), 0.75f);
    EXPECT_EQ(input.calls[0].n, 64);
    ASSERT_EQ(output.calls.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(output.calls[0].level), -0.75f);
    ASSERT_EQ(reduction.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(reduction.calls[0].level, 0.5);
    // After the block every meter takes its values, the area repaints and the factors are 1 again.
    EXPECT_EQ(input.taken, 1);
    EXPECT_EQ(reduction.taken, 1);
    EXPECT_EQ(gui.invalidated, 1);
    EXPECT_DOUBLE_EQ(a.processingState.factors[1], 1.0);

    // A short block goes through the plain loop, an empty one reports 0.
    input.calls.clear();
    a.SetMeteredChannels(0, 8);
    a.PrepareForProcessing(b.In(), 3);
    ASSERT_EQ(input.calls.size(), 2u);
    EXPECT_DOUBLE_EQ(input.calls[0].level, 0.5);
    EXPECT_DOUBLE_EQ(input.calls[1].level, 0.75);
    input.calls.clear();
    a.PrepareForProcessing(b.In(), 0);
    ASSERT_EQ(input.calls.size(), 2u);
    EXPECT_DOUBLE_EQ(input.calls[0].level, 0.0);

    // Hidden meters are not touched.
    input.calls.clear();
    a.SetMetersVisible(false);
    a.ProcessAudio(b.In(), b.Out(), 64, true);
    EXPECT_TRUE(input.calls.empty());
    EXPECT_EQ(input.taken, 1);
}

// The active-presets panel's meters are set up with processing: a window of at most 8 channels from the
// first one kept, narrowed to the channels processed now, at the plug-in's rate, cleared.
TEST(EffectAdapter, ActivePresetsMetersTakeAWindowOfAtMostEightChannels) {
    class WindowAdapter : public TestAdapter {
    public:
        int32_t GetModeProcessedChannels() override { return processed; }
        int32_t processed = 2;
    };
    struct RecordingSet : NAdapterMeterSet {
        void SetChannelCount(int32_t n) override { channels = n; }
        void SetSampleRate(double r) override { rate = r; }
        void ResetMeters() override { ++resets; }
        void ShowChannels() override {}
        void UpdateDisplay() override {}
        int32_t channels = -1, resets = 0;
        double rate = 0.0;
    };
    struct Case {
        int32_t total, first, firstAfter, count;
    };
    for (const Case& c : {Case{6, 0, 0, 6}, Case{12, 7, 4, 8}, Case{12, 3, 3, 8}, Case{1, 5, 0, 1}}) {
        SCOPED_TRACE(c.total * 100 + c.first);
        auto aOwner = std::make_unique<WindowAdapter>();
        WindowAdapter& a = *aOwner;
        RecordingSet set;
        a.SetActivePresetsMeters(&set, nullptr, nullptr, nullptr);
        a.processed = c.total;
        a.SetMeteredChannels(c.first, 8);
        a.InitProcessing();
        EXPECT_EQ(a.MeteredFirst(), c.firstAfter);
        EXPECT_EQ(a.MeteredCount(), c.count);
        EXPECT_EQ(set.channels, c.count);
        EXPECT_DOUBLE_EQ(set.rate, 48000.0);
        EXPECT_EQ(set.resets, 1);
        a.SetActivePresetsMeters(nullptr, nullptr, nullptr, nullptr);
    }
}

// ---- Once per host block ----------------------------------------------------------------------------------

TEST(EffectAdapter, PresetTriggersStepOnceWhenTheyRiseThroughTwoThirds) {
    struct Case {
        double from, to;
        int32_t steps;
    };
    const Case cases[] = {{0.0, 1.0, 1}, {0.5, 0.7, 1}, {0.7, 0.9, 0}, {0.9, 0.1, 0}};
    for (int32_t which = 0; which < 2; ++which) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << which << ": " << c.from << " -> " << c.to);
            auto aOwner = std::make_unique<TestAdapter>();
            TestAdapter& a = *aOwner;
            TestStepper stepper;
            a.SetPresetStepper(&stepper);
            NParameterInfo& trigger = which == 0 ? a.presetTriggerPrevious : a.presetTriggerNext;
            Buffers b(32);
            trigger.v.f.value = c.from;
            a.ProcessAudio(b.In(), b.Out(), 32, true);
            stepper.steps.clear();
            trigger.v.f.value = c.to;
            for (int32_t k = 0; k < 3; ++k) a.ProcessAudio(b.In(), b.Out(), 32, true);
            ASSERT_EQ(static_cast<int32_t>(stepper.steps.size()), c.steps);
            if (c.steps == 1) {
                EXPECT_EQ(stepper.steps[0], which == 0 ? -1 : 1);
            }
        }
    }
}

TEST(EffectAdapter, PresetStepsWaitForTheNextBlockWithoutAGUI) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    TestStepper stepper;
    a.SetPresetStepper(&stepper);
    a.RequestPresetStep(1);
    a.RequestPresetStep(-1);  // replaces the first
    EXPECT_EQ(a.PendingPresetStep(), -1);
    Buffers b(32);
    a.ProcessAudio(b.In(), b.Out(), 32, true);
    ASSERT_EQ(stepper.steps.size(), 1u);
    EXPECT_EQ(stepper.steps[0], -1);
    EXPECT_EQ(a.PendingPresetStep(), 0);

    // Without a preset manager the step is consumed all the same.
    a.SetPresetStepper(nullptr);
    a.RequestPresetStep(1);
    a.ProcessAudio(b.In(), b.Out(), 32, true);
    EXPECT_EQ(a.PendingPresetStep(), 0);

    // With the GUI's dispatcher the step goes there at once.
    TestGUILink gui;
    a.SetGUILink(&gui);
    a.SetPresetStepper(&stepper);
    a.RequestPresetStep(1);
    EXPECT_EQ(a.PendingPresetStep(), 0);
    ASSERT_EQ(gui.steps.size(), 1u);
    EXPECT_EQ(gui.steps[0], 1);
    a.ProcessAudio(b.In(), b.Out(), 32, true);
    EXPECT_EQ(stepper.steps.size(), 1u);
}

TEST(EffectAdapter, ModulatorSwitchedOffRestoresItsTargetsOnlyWhenAsked) {
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        auto aOwner = std::make_unique<TestAdapter>();
        TestAdapter& a = *aOwner;
        NLFO& m = a.modulators[0];
        m.restoreWhenDisabled = restore;
        NLFOParameter& t = m.TargetAt(0);
        t.enabled = true;
        t.parameterIndex = 1;
        t.restoreValue = 0.25;
        SetSwitch(m.enabled, true);
        Buffers b(32);
        a.ProcessAudio(b.In(), b.Out(), 32, true);
        a.SetParameter(1, 0.9, true);  // where the modulation left it
        SetSwitch(m.enabled, false);
        a.ProcessAudio(b.In(), b.Out(), 32, true);
        EXPECT_DOUBLE_EQ(a.GetParameter(1), restore ? 0.25 : 0.9);
        // Only once: the remembered state follows.
        a.SetParameter(1, 0.6, true);
        a.ProcessAudio(b.In(), b.Out(), 32, true);
        EXPECT_DOUBLE_EQ(a.GetParameter(1), 0.6);
    }
}

// A follower switched to the side chain listens to the host's second input group, through the block entry.
TEST(EffectAdapter, ModulatorsListenToTheSideChainGroup) {
    for (bool group : {true, false}) {
        SCOPED_TRACE(group);
        auto aOwner = std::make_unique<TestAdapter>();
        TestAdapter& a = *aOwner;
        if (group) {
            a.inputChannelNames.Add(NString("side L"));
            a.inputChannelNames.Add(NString("side R"));
            a.EffectHost()->Description()->fields1[0] = 2;
            a.InitProcessing();
        }
        NLFO& m = a.modulators[0];
        m.mode = LFOEnvelope;
        m.follower.followerMode = FollowerDirect;
        SetSwitch(m.sideChain, true);
        NLFOParameter& t = m.TargetAt(0);
        t.enabled = true;
        t.parameterIndex = 1;
        t.value.v.f.value = 0.5;
        t.range.v.f.value = 1.0;
        t.rangeMode = UpAndDown;
        SetSwitch(m.enabled, true);
        // Silent main inputs; the side chain at 0.5 on both channels.
        Buffers b(32, 0.0f, 0.0f);
        std::vector<float> side(32, 0.5f);
        float** in = b.In();
        in[8] = in[9] = side.data();
        // The follower's level reaches its output one block later.
        for (int32_t k = 0; k < 3; ++k) a.ProcessAudio(in, b.Out(), 32, true);
        // Direct follower: level (0.5 + w) / (1 + w) over the default -50 .. 0 dB, output 2 level - 1.
        const double w = std::pow(10.0, -50.0 / 20.0);
        const double heard = (0.5 + w) / (1.0 + w), silent = w / (1.0 + w);
        EXPECT_NEAR(a.GetParameter(1), group ? heard : silent, 1e-4);
    }
}

TEST(EffectAdapter, DisableModulatorsSwitchesEveryModulatorOffAndRestores) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    for (int32_t k = 0; k < 4; ++k) {
        NLFO& m = a.modulators[k];
        SetSwitch(m.enabled, true);
        m.TargetAt(0).enabled = true;
        m.TargetAt(0).parameterIndex = k % 2;
        m.TargetAt(0).restoreValue = 0.125 * (k + 1);
    }
    a.SetParameter(0, 0.9, true);
    a.SetParameter(1, 0.9, true);
    a.DisableModulators();
    for (const NLFO& m : a.modulators) EXPECT_FALSE(m.IsOn());
    // The later modulator of each parameter wrote last.
    EXPECT_DOUBLE_EQ(a.GetParameter(0), 0.375);
    EXPECT_DOUBLE_EQ(a.GetParameter(1), 0.5);
}

// ---- Initialisation ---------------------------------------------------------------------------------------

TEST(EffectAdapter, InitialisationPreparesEffectAndModulation) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    TestEditor editor;
    TestGUILink gui;
    a.SetGUILink(&gui);
    a.controllerSlots.heldNotes = 3;
    a.SetChannelMode(4);  // "Stereo" re-initialises
    EXPECT_EQ(a.processingState.flag0, 1);
    EXPECT_EQ(a.controllerSlots.heldNotes, 0);
    EXPECT_EQ(gui.initialised, 0);  // no editor, no notice
    a.SetEditorView(&editor);
    a.SetSampleRate(96000);
    a.SetChannelMode(6);  // "Left + Right (neg)"
    EXPECT_EQ(a.processingState.flag0, 0);
    EXPECT_EQ(gui.initialised, 1);
    EXPECT_EQ(a.Effect()->SampleRate(), 96000);
    for (const NMultiParameter& m : a.multiParameters) EXPECT_DOUBLE_EQ(m.sampleRate, 96000.0);
    auto* effect = static_cast<GainEffect*>(a.Effect());
    const int32_t before = effect->guiInitialisations;
    EXPECT_EQ(a.InitProcessingGUI(), 1);
    EXPECT_EQ(effect->guiInitialisations, before + 1);  // the effect's GUI-side initialisation ran once
}

TEST(EffectAdapter, BlocksAreSilentWhileInitialisationWaitsForTheEditorLock) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    Buffers b(64, 0.5f, 0.5f);
    std::atomic<bool> done{false};
    a.InitialisationLock()->Lock(-1);
    std::thread init([&] {
        a.InitProcessing();
        done = true;
    });
    // The initialising thread raises the suspend counter before it waits: blocks come out silent.
    bool silent = false;
    for (int32_t tries = 0; tries < 20000 && !silent; ++tries) {
        b.outL.assign(64, 1.0f);
        a.ProcessAudio(b.In(), b.Out(), 64, true);
        silent = b.outL[0] == 0.0f;
        if (!silent) std::this_thread::yield();
    }
    EXPECT_TRUE(silent);
    EXPECT_FALSE(done.load());
    a.InitialisationLock()->Unlock();
    init.join();
    EXPECT_TRUE(done.load());
    a.ProcessAudio(b.In(), b.Out(), 64, true);
    EXPECT_FLOAT_EQ(b.outL[0], 0.5f);
}

// What the host hears from the adapter.
struct EffectAdapterAutomationHost : NAudioPluginAdapter {
    int64_t SendAutomation(int32_t index, double value) override {
        sent.emplace_back(index, value);
        return 1;
    }
    void SendBypassAutomation() override {}
    void GenerateMIDIEvent(int32_t, const uint8_t[4]) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t, int32_t) override { return false; }
    std::vector<std::pair<int32_t, double>> sent;
};

TEST(EffectAdapter, ParameterPanelChangesReachTheHostThroughTheirHostParameter) {
    TestAdapter a;
    EffectAdapterAutomationHost host;
    a.SetAdapter(&host);
    a.Gain().parameters_[0].v.f.value = 0.25;
    a.Gain().parameters_[1].v.f.value = 0.75;
    // Effect parameter index, the name of the host parameter that speaks (null: none) and its value.
    const struct {
        int32_t index;
        const char* name;
        double value;
    } cases[] = {{1, "Shift", 0.75}, {0, "Gain", 0.25}, {2, nullptr, 0.0}, {8, nullptr, 0.0}, {-1, nullptr, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        host.sent.clear();
        a.OnParameterControlChanged(c.index);
        if (c.name == nullptr) {
            EXPECT_TRUE(host.sent.empty());
            continue;
        }
        ASSERT_EQ(host.sent.size(), 1u);
        EXPECT_EQ(a.GetParameterNameWithoutSection(host.sent[0].first), NString(c.name));
        EXPECT_DOUBLE_EQ(host.sent[0].second, c.value);
    }
    a.SetAdapter(nullptr);
}

}  // namespace

namespace {

// A gain effect that counts its editor-update calls.
class UpdatedEffect : public GainEffect {
public:
    void Notify106() override { ++updates; }
    int32_t updates = 0;
};

int64_t UpdatedEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<UpdatedEffect>(instance, opcode, args);
}

}  // namespace

// The framework's editor refresh reaches the effect's own update operation while an editor shows it.
TEST(EffectAdapter, TheEditorRefreshReachesTheEffectWhileAnEditorExists) {
    auto aOwner = std::make_unique<TestAdapter>(&UpdatedEffectInterface);
    TestAdapter& a = *aOwner;
    UpdatedEffect& effect = *static_cast<UpdatedEffect*>(a.Effect());
    a.ProcessUpdate();
    EXPECT_EQ(effect.updates, 0) << "no editor";
    TestEditor editor;
    a.SetEditorView(&editor);
    a.ProcessUpdate();
    a.ProcessUpdate();
    EXPECT_EQ(effect.updates, 2);
    a.SetEditorView(nullptr);
}

// Block scaling multiplies every sample, below and from the vector routine's four samples on.
TEST(EffectAdapter, ScaleBlockInPlaceMultipliesEverySample) {
    for (const float factor : {-1.0f, 0.5f}) {
        for (int32_t n = 0; n <= 9; ++n) {
            std::vector<float> samples(static_cast<size_t>(n) + 1, 7.0f);
            for (int32_t i = 0; i < n; ++i) samples[i] = 0.25f * static_cast<float>(i + 1);
            NAudioEffectPluginToAudioPluginAdapter::ScaleBlockInPlace(samples.data(), n, factor);
            for (int32_t i = 0; i < n; ++i) EXPECT_EQ(samples[i], 0.25f * static_cast<float>(i + 1) * factor) << n;
            EXPECT_EQ(samples[n], 7.0f) << "nothing past the block: " << n;
        }
    }
}

// The editor is repainted, and refreshed after the modulators were randomised, only while one exists.
TEST(EffectAdapter, RepaintAndModulatorRandomisationReachAnExistingEditor) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.RepaintEditor();
    a.RandomizeModulators();
    TestEditor editor;
    a.SetEditorView(&editor);
    a.IgnoreText(NString("anything"));
    a.RepaintEditor();
    EXPECT_EQ(editor.invalidations, 1);
    EXPECT_EQ(editor.refreshes, 0);
    a.RandomizeModulators();
    EXPECT_EQ(editor.refreshes, 1);
    a.SetEditorView(nullptr);
}
