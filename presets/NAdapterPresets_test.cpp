// The plug-in's own preset managers and the preset steps of its triggers and MIDI controller.
#include "presets/NAdapterPresets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/threads/NLock.h"
#include "effect/NAdapterTestSupport.h"
#include "presets/PresetsTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NAdapterPresetsTestFiles = PresetsTestSupport::PresetFolder;

// The block entry as the host's block runs it: under the processing lock.
void NAdapterPresetsTestBlockEntry(NAdapterTestSupport::TestAdapter& adapter) {
    NSynchronizerHolder processing(adapter.ProcessingLock());
    adapter.PrepareForProcessingOnce(nullptr, nullptr, 0);
}

// Waits until the stepping thread has finished count steps (it has no other way to report).
bool NAdapterPresetsTestWaitForSteps(const NAdapterPresets& presets, int32_t count) {
    for (int32_t i = 0; i < 20000 && presets.FinishedSteps() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return presets.FinishedSteps() >= count;
}

// The whole plug-in's presets with the given gains, written as the editor would.
void NAdapterPresetsTestWrite(NAdapterTestSupport::TestAdapter& adapter, NAdapterPresets& presets,
                              std::initializer_list<double> gains) {
    NXMLItem document(presets.Plugin.NewDocumentName());
    for (double gain : gains) {
        adapter.Gain().parameters_[0].v.f.value = gain;
        NXMLItem* preset = document.AddSubItem(NString("preset"));
        preset->SetAttribute(NString("name"), NString::FormatDouble(gain, 2));
        ASSERT_TRUE(adapter.CreatePresetFromSettings(*preset));
    }
    NPresetManagerBase::WritePresetDocument(document, presets.Plugin.GetPresetFilePath());
}

TEST_F(NAdapterPresetsTestFiles, ManagersOfTheStoredObjects) {
    NAdapterTestSupport::TestAdapter adapter;
    NAdapterPresets presets(adapter, NString("Quindrel"));
    EXPECT_EQ(presets.Plugin.Kind, NString("Quindrel"));
    EXPECT_EQ(presets.Plugin.Target, &adapter);
    EXPECT_EQ(presets.ControllersKind(), NString("QuindrelControllers"));
    EXPECT_EQ(NAdapterPresets::BandEffectKind(), NString("Velmora"));
    EXPECT_EQ(presets.Modulators.Kind, NString("NModulators"));
    EXPECT_EQ(presets.Modulators.Target->adapter, &adapter);
    for (int32_t i = 0; i < NAudioEffectPluginToAudioPluginAdapter::ModulatorCount; ++i) {
        EXPECT_EQ(presets.Modulator[i].Kind, NString("NModulator"));
        EXPECT_EQ(presets.Modulator[i].Target, &adapter.modulators[i]);
    }
    // The saved state carries the manager's index.
    presets.Plugin.CurrentPresetIndex = 3;
    NXMLItem state("state");
    adapter.Store(NStorage{true, &state});
    presets.Plugin.CurrentPresetIndex = 0;
    adapter.Store(NStorage{false, &state});
    EXPECT_EQ(presets.CurrentPresetIndex(), 3);
}

// A modulators preset carries each modulator's preset index and gives it back to that modulator's preset
// manager: a modulator whose entry holds no index, or that the preset lacks, keeps its manager's.
TEST_F(NAdapterPresetsTestFiles, ModulatorsPresetsCarryTheModulatorsPresetIndexes) {
    NAdapterTestSupport::TestAdapter adapter;
    NAdapterPresets presets(adapter, NString("QdTestPlugin"));
    const int32_t saved[] = {4, 3, 2, 1};
    for (int32_t m = 0; m < NAudioEffectPluginToAudioPluginAdapter::ModulatorCount; ++m)
        presets.Modulator[m].CurrentPresetIndex = saved[m];
    NXMLItem document(presets.Modulators.NewDocumentName());
    NXMLItem* preset = document.AddSubItem(NString("preset"));
    preset->SetAttribute(NString("name"), NString("All four"));
    ASSERT_TRUE(NPresetHooks<NLFOsPresetBase>::Save(presets.AllModulators, *preset, 0, nullptr, true));
    for (int32_t m = 0; m < NAudioEffectPluginToAudioPluginAdapter::ModulatorCount; ++m) {
        NXMLItem* lfo = preset->FindSubItem(NString("LFO") + NString::FormatInteger(m, 10));
        ASSERT_NE(lfo, nullptr);
        EXPECT_EQ(lfo->GetAttributeOrDefault(NString("CurrentPresetIndex"), NString("none")).ToInteger(10), saved[m]);
    }
    preset->FindSubItem(NString("LFO2"))->RemoveAttribute(NString("CurrentPresetIndex"));
    for (int32_t i = 0; i < preset->SubItemCount(); ++i)
        if (preset->SubItem(i)->name == NString("LFO3")) preset->RemoveSubItem(i, false);
    NPresetManagerBase::WritePresetDocument(document, presets.Modulators.GetPresetFilePath());

    for (NPresetManagerT<NLFO>& manager : presets.Modulator) manager.CurrentPresetIndex = 7;
    ASSERT_TRUE(presets.Modulators.LoadPresetAt(nullptr, 0));
    const int32_t loaded[] = {4, 3, 7, 7};
    for (int32_t m = 0; m < NAudioEffectPluginToAudioPluginAdapter::ModulatorCount; ++m)
        EXPECT_EQ(presets.Modulator[m].CurrentPresetIndex, loaded[m]) << m;
}

// Without a GUI link the adapter steps in its block entry: the stepping thread loads the preset.
TEST_F(NAdapterPresetsTestFiles, BlockEntryStepsThroughTheSteppingThread) {
    NAdapterTestSupport::TestAdapter adapter;
    NAdapterPresets presets(adapter, NString("QdTestPlugin"));
    NAdapterPresetsTestWrite(adapter, presets, {0.2, 0.7});
    adapter.Gain().parameters_[0].v.f.value = 1.0;

    struct Step {
        int32_t step;
        int32_t index;
        double gain;
    };
    const Step steps[] = {{1, 1, 0.7}, {1, 0, 0.2}, {-1, 1, 0.7}};
    int32_t done = 0;
    for (const Step& s : steps) {
        adapter.RequestPresetStep(s.step);
        NAdapterPresetsTestBlockEntry(adapter);
        ASSERT_TRUE(NAdapterPresetsTestWaitForSteps(presets, ++done));
        EXPECT_EQ(presets.CurrentPresetIndex(), s.index) << done;
        EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, s.gain) << done;
    }
    // The GUI thread steps at once.
    EXPECT_TRUE(presets.StepNow(1));
    EXPECT_EQ(presets.CurrentPresetIndex(), 0);
    EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, 0.2);
}

// The previous/next preset controller steps the presets whether or not a GUI link is installed: without
// one through the block entry and the stepping thread, with one on the GUI thread the link hands it to.
TEST_F(NAdapterPresetsTestFiles, MidiPresetControllerStepsWithAndWithoutAGuiLink) {
    NAdapterTestSupport::TestAdapter adapter;
    NAdapterPresets presets(adapter, NString("QdTestPlugin"));
    NAdapterPresetsTestWrite(adapter, presets, {0.2, 0.7, 0.9});
    adapter.previousNextPresetController = {true, 20, 0, 0.5};

    adapter.ProcessMIDIController(0, 0.0, 3, 20, 1.0);  // up through two thirds: next
    NAdapterPresetsTestBlockEntry(adapter);
    ASSERT_TRUE(NAdapterPresetsTestWaitForSteps(presets, 1));
    EXPECT_EQ(presets.CurrentPresetIndex(), 1);
    EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, 0.7);

    NAdapterTestSupport::TestGUILink gui;
    adapter.SetGUILink(&gui);
    adapter.ProcessMIDIController(0, 0.0, 3, 20, 0.0);  // down through one third: previous
    NAdapterPresetsTestBlockEntry(adapter);
    ASSERT_EQ(gui.steps, std::vector<int32_t>{-1});
    EXPECT_EQ(presets.FinishedSteps(), 1) << "nothing went to the stepping thread";
    EXPECT_TRUE(presets.StepNow(gui.steps[0]));
    EXPECT_EQ(presets.CurrentPresetIndex(), 0);
    EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, 0.2);
    adapter.SetGUILink(nullptr);
}

TEST_F(NAdapterPresetsTestFiles, AFailedStepChangesNothingAndLaterStepsStillRun) {
    NAdapterTestSupport::TestAdapter adapter;
    NAdapterPresets presets(adapter, NString("QdTestPlugin"));
    PresetsTestSupport::WriteBytes(presets.Plugin.GetPresetFilePath(),
                                   "<QdTestPluginpresets><preset name=\"x\" compressed=\"1\">00FF</preset>"
                                   "<preset name=\"y\" compressed=\"1\">ZZ</preset></QdTestPluginpresets>");
    adapter.Gain().parameters_[0].v.f.value = 0.4;
    presets.StepPreset(1);
    ASSERT_TRUE(NAdapterPresetsTestWaitForSteps(presets, 1));
    EXPECT_EQ(presets.CurrentPresetIndex(), 0);
    EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, 0.4);

    NAdapterPresetsTestWrite(adapter, presets, {0.3, 0.6});
    adapter.Gain().parameters_[0].v.f.value = 0.4;
    presets.StepPreset(1);
    ASSERT_TRUE(NAdapterPresetsTestWaitForSteps(presets, 2));
    EXPECT_EQ(presets.CurrentPresetIndex(), 1);
    EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, 0.6);
}

TEST_F(NAdapterPresetsTestFiles, GoneManagersAreNoLongerStepped) {
    NAdapterTestSupport::TestAdapter adapter;
    {
        NAdapterPresets presets(adapter, NString("QdTestPlugin"));
        NAdapterPresetsTestWrite(adapter, presets, {0.3, 0.6});
    }
    adapter.Gain().parameters_[0].v.f.value = 0.4;
    adapter.RequestPresetStep(1);
    NAdapterPresetsTestBlockEntry(adapter);
    EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, 0.4);
    EXPECT_EQ(adapter.PendingPresetStep(), 0);
}

}  // namespace
