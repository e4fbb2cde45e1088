// The effect library's audio paths allocate nothing once prepared, while settings move between
// blocks: every design happens where the settings change, never inside Process.
// Counts every operator new of this test executable while a flag is up.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "effect/NAdapterTestSupport.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/NBandEffectTestSupport.h"
#include "core/AllocationTestSupport.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/modulation/ModulationValues.h"

namespace {

using NBandEffectTestSupport::PassEffectInterface;

TEST(MultiBandAllocation, ProcessAllocatesNothingWhileSettingsMove) {
    {
        AllocationTestSupport::Counter sees;
        AllocationTestSupport::AllocateTwiceObservably();
        ASSERT_GE(sees.Count(), 2);
    }

    NAudioEffectPluginToAudioPluginMultiBandAdapter a;
    ASSERT_TRUE(a.CreateBandEffects(&PassEffectInterface));
    a.CreateDefaultBands(6, true);
    a.CrossoverMode = 5;
    ASSERT_TRUE(a.Prepare(2, 48000.0, 256));
    std::vector<float> l(1000, 0.25f), r(1000, -0.5f), ol(1000), orr(1000);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    int counted = 0;
    for (int32_t round = 0; round < 12; ++round) {
        // Between blocks, as the GUI or the host would: limits, gains, pans, mix, slope, kind.
        a.MoveBandLimit(round % 5, 2.0 + 0.1 * round);
        a.BandGain(round % 6).v.f.value = -3.0 + round;
        a.BandPanorama(round % 6).v.f.value = 0.1 * round - 0.5;
        a.DryWet().v.f.value = 0.05 * round;
        a.CrossoverMode = round % 6;
        a.LinearPhaseCrossover = (round / 4) % 2 == 1;
        a.OnGlobalChange(true);
        AllocationTestSupport::Counter c;
        a.Process(in, out, 1000);
        a.ProcessBypassed(ol.data(), 1000, 0);
        counted += c.Count();
    }
    EXPECT_EQ(counted, 0);
    for (float v : ol) EXPECT_TRUE(std::isfinite(v));
}

// The adapter's block with everything that runs on the audio thread busy: modulators on, a
// multiparameter gliding, meters shown, MIDI mapped between blocks, preset triggers and steps.
TEST(EffectAdapterAllocation, HostBlocksAndMIDIAllocateNothing) {
    using namespace NAdapterTestSupport;
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    TestMeter input, output, reduction;
    TestGUILink gui;
    TestStepper stepper;
    TestEditor editor;
    a.SetMeter(NAudioEffectPluginToAudioPluginAdapter::InputMeter, &input);
    a.SetMeter(NAudioEffectPluginToAudioPluginAdapter::OutputMeter, &output);
    a.SetMeter(NAudioEffectPluginToAudioPluginAdapter::GainReductionMeter, &reduction);
    a.gainReductionMeterEnabled = true;
    a.SetPresetStepper(&stepper);
    a.SetEditorView(&editor);
    for (NLFO& m : a.modulators) {
        SetSwitch(m.enabled, true);
        m.restoreWhenDisabled = true;
        m.TargetAt(0).enabled = true;
        m.TargetAt(0).parameterIndex = 1;
        m.TargetAt(0).restoreValue = 0.5;
    }
    NMultiParameter& multi = a.multiParameters[0];
    multi.mode = MultiTrigger;
    multi.switchTime.v.f.value = 0.05;
    multi.TargetAt(0).enabled = true;
    multi.TargetAt(0).parameterIndex = 1;
    a.controllerSlots.controllersEnabled = true;
    a.controllerSlots.noteControllersEnabled = true;
    for (int32_t k = 0; k < NControllerSlots::Count; ++k) {
        SetSwitch(a.controllerSlots.controllers[k].enabled, true);
        a.controllerSlots.controllers[k].controller = k % 2 == 0 ? 7 : NController::Velocity;
        SetSwitch(a.controllerSlots.notes[k].enabled, true);
        a.controllerSlots.notes[k].mode = k % NoteControllerModeCount;
    }
    a.previousNextPresetController = {true, 7, 0, 0.5};

    Buffers b(512);
    auto round = [&](int32_t r) {
        multi.value.v.f.value = r % 8 == 0 ? 1.0 : 0.0;
        a.presetTriggerNext.v.f.value = r % 2 == 0 ? 1.0 : 0.0;
        SetSwitch(a.modulators[r % 4].enabled, r % 3 != 0);
        a.SetGUILink(r % 3 == 0 ? &gui : nullptr);
        a.ProcessMIDIController(0, 0.0, static_cast<uint8_t>(r % 16), 7, (r % 10) / 9.0);
        a.ProcessNote(0, 0.0, 0, static_cast<uint8_t>(40 + r % 30), 0.5, true);
        a.ProcessPitchBend(0, 0.0, 0, (r % 5) / 4.0 - 0.5);
        a.ProcessAftertouch(0, 0.0, 0, 60, 0.3);
        a.ProcessNote(0, 0.0, 0, static_cast<uint8_t>(40 + r % 30), 0.0, false);
        a.ProcessAudio(b.In(), b.Out(), 100 + 37 * (r % 12), true);
    };
    for (int32_t r = 0; r < 24; ++r) round(r);  // every buffer grows to its size once
    int counted = 0;
    for (int32_t r = 0; r < 48; ++r) {
        AllocationTestSupport::Counter c;
        round(r);
        counted += c.Count();
    }
    EXPECT_EQ(counted, 0);
    EXPECT_FALSE(input.calls.empty());
    EXPECT_FALSE(stepper.steps.empty());
    for (float v : b.outL) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
