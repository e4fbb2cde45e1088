// The presets of the effect plug-in's stored objects, saved from modified settings and loaded back
// through their managers.
#include "presets/NPluginPresetHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/menus/NMenu.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/NObservedLock.h"
#include "plugin/modulation/NModulationLocks.h"
#include "presets/NModulatorPresetHooks.h"
#include "presets/NPresetManagerT.h"
#include "presets/PresetsTestSupport.h"
#include "presets/gui/NPresetWindow.h"
#include "presets/gui/PresetsGuiTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NPluginPresetHooksTestFiles = PresetsTestSupport::PresetFolder;

// Writes one document of kind holding the given presets, each filled by its hook quietly.
template <class X>
void NPluginPresetHooksTestWrite(NPresetManagerT<X>& manager, NXMLItem& document) {
    NPresetManagerBase::WritePresetDocument(document, manager.GetPresetFilePath());
}

template <class X>
NXMLItem* NPluginPresetHooksTestAdd(NXMLItem& document, X& target, const char* name) {
    NXMLItem* preset = document.AddSubItem(NString("preset"));
    preset->SetAttribute(NString("name"), NString(name));
    EXPECT_TRUE(NPresetHooks<X>::Save(target, *preset, 0, nullptr, true));
    return preset;
}

TEST_F(NPluginPresetHooksTestFiles, WholePluginPresetsRestoreTheSettingsTheyWereSavedFrom) {
    NAdapterTestSupport::TestAdapter adapter;
    NPresetManagerT<NAudioEffectPluginToAudioPluginAdapter> plugin;
    plugin.Kind = "QdTestPlugin";
    plugin.Target = &adapter;
    // The first preset is added the way the editor does: its name is asked.
    NGuiTestSupport::Session session(new NTestStyle);
    using PresetsGuiTestSupport::Answer;
    PresetsGuiTestSupport::Answers answers(session, {Answer::Ok("Quiet"), Answer::Cancel()});
    adapter.Gain().parameters_[0].v.f.value = 0.25;
    adapter.modulatorsEnabled = false;
    plugin.AddPreset();
    // The plug-in's preset file is written without indentation.
    EXPECT_EQ(PresetsTestSupport::ReadBytes(plugin.GetPresetFilePath()).find('\t'), std::string::npos);
    adapter.Gain().parameters_[0].v.f.value = 0.5;
    plugin.AddPreset();  // cancelled: nothing written
    ASSERT_EQ(plugin.CountPresets(), 1);
    EXPECT_EQ(answers.Used(), 2u);

    adapter.Gain().parameters_[0].v.f.value = 0.9;
    adapter.modulatorsEnabled = true;
    ASSERT_TRUE(plugin.LoadPresetAt(nullptr, 0));
    EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, 0.25);
    EXPECT_FALSE(adapter.modulatorsEnabled);

    // Replacing stores the present settings under the kept name.
    adapter.Gain().parameters_[0].v.f.value = 0.6;
    ASSERT_TRUE(plugin.ReplaceCurrentPreset(nullptr));
    adapter.Gain().parameters_[0].v.f.value = 0.0;
    ASSERT_TRUE(plugin.StepPreset(nullptr, 1));
    EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, 0.6);
    NXMLItem document;
    ASSERT_TRUE(NPresetManagerBase::ReadPresetDocument(plugin.GetPresetFilePath(), document));
    EXPECT_EQ(document.SubItem(0)->GetAttributeOrDefault(NString("name"), NString()), NString("Quiet"));
}

TEST_F(NPluginPresetHooksTestFiles, ADamagedPresetIsRefusedWithoutChange) {
    NAdapterTestSupport::TestAdapter adapter;
    NPresetManagerT<NAudioEffectPluginToAudioPluginAdapter> plugin;
    plugin.Kind = "QdTestPlugin";
    plugin.Target = &adapter;
    PresetsTestSupport::WriteBytes(plugin.GetPresetFilePath(),
                                   "<QdTestPluginpresets><preset name=\"a\"/><preset name=\"b\" compressed=\"1\">"
                                   "789C0BZZ</preset></QdTestPluginpresets>");
    plugin.CurrentPresetIndex = 0;
    adapter.Gain().parameters_[0].v.f.value = 0.3;
    EXPECT_THROW(plugin.StepPreset(nullptr, 1), NException);
    EXPECT_THROW(plugin.LoadPresetAt(nullptr, 1), NException);
    EXPECT_DOUBLE_EQ(adapter.Gain().parameters_[0].v.f.value, 0.3);
    EXPECT_EQ(plugin.CurrentPresetIndex, 0);
}

TEST_F(NPluginPresetHooksTestFiles, AllModulatorsPresetsReplaceSwitchesAndTargetsAndResetMissingModulators) {
    NAdapterTestSupport::TestAdapter adapter;
    NLFOsPresetBase all{&adapter};
    NPresetManagerT<NLFOsPresetBase> modulators;
    modulators.Kind = "NModulators";
    modulators.Target = &all;
    for (int32_t i = 0; i < 4; ++i) {
        adapter.modulators[i].frequency.v.f.value = 0.2 + 0.1 * i;
        adapter.modulators[i].mode = 1;
    }
    adapter.modulators[2].enabled.v.s.value = 1;
    NXMLItem document(modulators.NewDocumentName());
    NXMLItem* full = NPluginPresetHooksTestAdd(document, all, "Full");
    // The second preset lacks modulator 2's item.
    NXMLItem* partial = document.AddSubItem(NString("preset"));
    partial->CopyFrom(*full);
    partial->SetAttribute(NString("name"), NString("Partial"));
    for (int32_t k = 0; k < partial->SubItemCount(); ++k)
        if (partial->SubItem(k)->name == NString("LFO2")) partial->RemoveSubItem(k, false);
    NPluginPresetHooksTestWrite(modulators, document);

    for (int32_t i = 0; i < 4; ++i) {
        adapter.modulators[i].frequency.v.f.value = 0.05;
        adapter.modulators[i].mode = 3;
    }
    adapter.modulators[2].enabled.v.s.value = 0;
    ASSERT_TRUE(modulators.LoadPresetAt(nullptr, 0));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(adapter.modulators[i].frequency.v.f.value, 0.2 + 0.1 * i) << i;
        EXPECT_EQ(adapter.modulators[i].mode, 1) << i;
    }
    EXPECT_TRUE(adapter.modulators[2].IsOn());

    ASSERT_TRUE(modulators.LoadPresetAt(nullptr, 1));
    EXPECT_EQ(adapter.modulators[2].mode, 0);  // reset to its defaults
    EXPECT_FALSE(adapter.modulators[2].IsOn());
    EXPECT_EQ(adapter.modulators[3].mode, 1);
}

TEST_F(NPluginPresetHooksTestFiles, MidiSettingsPresetsCarryTheControllerAssignments) {
    NAdapterTestSupport::TestAdapter adapter;
    NControllersPresetBase controllers{&adapter};
    NPresetManagerT<NControllersPresetBase> midi;
    midi.Kind = "QdTestPluginControllers";
    midi.Target = &controllers;
    PresetsTestSupport::CountingView window;
    midi.View = &window;
    NControllerSlots& slots = adapter.controllerSlots;
    slots.controllers[3].enabled.v.s.value = 1;
    slots.controllers[3].controller = 74;
    slots.controllers[3].channel = 2;
    slots.notes[5].enabled.v.s.value = 1;
    slots.notes[5].note = 60;
    NXMLItem document(midi.NewDocumentName());
    NPluginPresetHooksTestAdd(document, controllers, "Knobs");
    NPluginPresetHooksTestWrite(midi, document);

    slots.controllers[3].enabled.v.s.value = 0;
    slots.controllers[3].controller = 1;
    slots.notes[5].note = 48;
    slots.controllers[7].enabled.v.s.value = 1;  // not in the preset: switched off by it
    ASSERT_TRUE(midi.ApplyRandomPreset(nullptr));
    EXPECT_EQ(slots.controllers[3].enabled.v.s.value, 1);
    EXPECT_EQ(slots.controllers[3].controller, 74);
    EXPECT_EQ(slots.controllers[3].channel, 2);
    EXPECT_EQ(slots.notes[5].note, 60);
    EXPECT_EQ(slots.controllers[7].enabled.v.s.value, 0);
    EXPECT_EQ(window.refreshes, 1);
}

TEST_F(NPluginPresetHooksTestFiles, BandEffectPresetsNeedAShownBand) {
    NAudioEffectPluginToAudioPluginMultiBandAdapter multiBand;
    ASSERT_TRUE(multiBand.CreateBandEffects(&NAdapterTestSupport::GainEffectInterface));
    NBandEffectPresetBase panel{nullptr, &multiBand, 1};
    NPresetManagerT<NBandEffectPresetBase> band;
    band.Kind = "Velmora";
    band.Target = &panel;
    auto gain = [&](int32_t b) -> double& {
        return static_cast<NAdapterTestSupport::GainEffect*>(multiBand.BandEffect(b))->parameters_[0].v.f.value;
    };
    gain(1) = 0.4;
    NXMLItem document(band.NewDocumentName());
    NPluginPresetHooksTestAdd(document, panel, "Soft");
    gain(1) = 0.8;
    NPluginPresetHooksTestAdd(document, panel, "Loud");
    NPluginPresetHooksTestWrite(band, document);
    const std::string written = PresetsTestSupport::ReadBytes(band.GetPresetFilePath());

    // No band shown: nothing is applied or replaced, the file stays as it was.
    panel.band = -1;
    gain(1) = 0.1;
    band.LoadPresetAt(nullptr, 0);  // refused by the hook, but the slot is the current one
    EXPECT_FALSE(band.ApplyPreset(*document.SubItem(0), nullptr));
    EXPECT_FALSE(band.ReplaceCurrentPreset(nullptr));
    EXPECT_EQ(PresetsTestSupport::ReadBytes(band.GetPresetFilePath()), written);
    EXPECT_DOUBLE_EQ(gain(1), 0.1);

    // Shown again: the band's effect takes the preset; another band's effect is untouched.
    panel.band = 1;
    gain(0) = 0.2;
    ASSERT_TRUE(band.StepPreset(nullptr, -1));
    EXPECT_EQ(band.CurrentPresetIndex, 1);
    EXPECT_DOUBLE_EQ(gain(1), 0.8);
    EXPECT_DOUBLE_EQ(gain(0), 0.2);
}

// The outermost holds of the modulation lock on this thread, whether the processing lock was held at each
// one's take, and what probe read at the first one's take.
struct NPluginPresetHooksTestModulationHolds {
    static inline NSynchronizer* processing = nullptr;
    static inline std::function<double()> probe;
    static inline thread_local int processingDepth = 0;
    static inline thread_local int modulationDepth = 0;
    static inline thread_local int holds = 0;
    static inline thread_local int holdsInsideProcessing = 0;
    static inline thread_local double atFirstTake = 0;
    static void Observe(NSynchronizer* lock, bool taken) {
        if (lock == processing) processingDepth += taken ? 1 : -1;
        if (lock != GetModulatorLock()) return;
        if (taken && modulationDepth++ == 0) {
            if (holds++ == 0) atFirstTake = probe();
            if (processingDepth > 0) ++holdsInsideProcessing;
        }
        if (!taken) --modulationDepth;
    }
};

// Loading a preset into one modulator, into all four or into the shown band's effect holds the modulation
// lock for the whole read, inside the processing lock the blocks take (a lock order of processing, then
// modulation).
TEST_F(NPluginPresetHooksTestFiles, ModulatorAndBandEffectLoadsHoldTheModulationLockForTheWholeRead) {
    using Holds = NPluginPresetHooksTestModulationHolds;
    NAdapterTestSupport::TestAdapter adapter;
    NLFOsPresetBase all{&adapter};
    NPresetManagerT<NLFOsPresetBase> modulators;
    modulators.Kind = "NModulators";
    modulators.Target = &all;
    NPresetManagerT<NLFO> one;
    one.Kind = "NModulator";
    one.Target = &adapter.modulators[1];
    NAudioEffectPluginToAudioPluginMultiBandAdapter multiBand;
    ASSERT_TRUE(multiBand.CreateBandEffects(&NAdapterTestSupport::GainEffectInterface));
    NBandEffectPresetBase panel{nullptr, &multiBand, 1};
    NPresetManagerT<NBandEffectPresetBase> band;
    band.Kind = "Velmora";
    band.Target = &panel;
    adapter.modulators[1].frequency.v.f.value = 0.5;
    adapter.modulators[3].frequency.v.f.value = 0.5;
    auto gain = [&]() -> double& {
        return static_cast<NAdapterTestSupport::GainEffect*>(multiBand.BandEffect(1))->parameters_[0].v.f.value;
    };
    gain() = 0.5;
    {
        NXMLItem document(modulators.NewDocumentName());
        NPluginPresetHooksTestAdd(document, all, "All");
        NPluginPresetHooksTestWrite(modulators, document);
    }
    {
        NXMLItem document(one.NewDocumentName());
        NPluginPresetHooksTestAdd(document, adapter.modulators[1], "One");
        NPluginPresetHooksTestWrite(one, document);
    }
    {
        NXMLItem document(band.NewDocumentName());
        NPluginPresetHooksTestAdd(document, panel, "Band");
        NPluginPresetHooksTestWrite(band, document);
    }
    struct Case {
        const char* what;
        std::function<bool()> load;
        double& value;          // a setting the preset holds 0.5 of
        bool insideProcessing;  // the band's effect has a state lock of its own here
    };
    const Case cases[] = {
        {"one modulator", [&] { return one.LoadPresetAt(nullptr, 0); }, adapter.modulators[1].frequency.v.f.value,
         true},
        {"all modulators", [&] { return modulators.LoadPresetAt(nullptr, 0); },
         adapter.modulators[3].frequency.v.f.value, true},
        {"band effect", [&] { return band.LoadPresetAt(nullptr, 0); }, gain(), false},
    };
    Holds::processing = adapter.ProcessingLock();
    for (const Case& c : cases) {
        c.value = 0.25;
        Holds::holds = Holds::holdsInsideProcessing = 0;
        Holds::probe = [&c] { return c.value; };
        SetLockObserver(&Holds::Observe);
        const bool loaded = c.load();
        SetLockObserver(nullptr);
        EXPECT_TRUE(loaded) << c.what;
        EXPECT_DOUBLE_EQ(c.value, 0.5) << c.what;
        EXPECT_EQ(Holds::holds, 1) << c.what;
        EXPECT_DOUBLE_EQ(Holds::atFirstTake, 0.25) << c.what << ": the lock was taken only after the read began";
        if (c.insideProcessing) {
            EXPECT_EQ(Holds::holdsInsideProcessing, 1) << c.what;
        }
    }
}

// A whole-plug-in preset without "name" is listed as "Unnamed preset" by the preset window and the preset
// menu, beside the named one after it.
TEST_F(NPluginPresetHooksTestFiles, PresetsWithoutANameAreListedAsUnnamed) {
    using NStringTestSupport::Utf8;
    NAdapterTestSupport::TestAdapter adapter;
    NPresetManagerT<NAudioEffectPluginToAudioPluginAdapter> plugin;
    plugin.Kind = "QdTestPlugin";
    plugin.Target = &adapter;
    NXMLItem document(plugin.NewDocumentName());
    NPluginPresetHooksTestAdd<NAudioEffectPluginToAudioPluginAdapter>(document, adapter, "")
        ->RemoveAttribute(NString("name"));
    NPluginPresetHooksTestAdd<NAudioEffectPluginToAudioPluginAdapter>(document, adapter, "Named");
    NPluginPresetHooksTestWrite(plugin, document);

    NGuiTestSupport::Session session(new NTestStyle);
    {
        NPresetManagerT<NAudioEffectPluginToAudioPluginAdapter>::PresetWindow window(plugin, nullptr);
        std::vector<std::string> rows;
        for (int32_t i = 0; i < window.PresetList->GetCount(); ++i)
            rows.push_back(Utf8(window.PresetList->GetItemAt(i)->GetText()));
        EXPECT_EQ(rows, (std::vector<std::string>{"Unnamed preset", "Named"}));
    }
    std::vector<std::string> menuRows;
    session.System().SetIdleHandler([&] {
        for (NControl* window : session.Root().topLevelWindows) {
            auto* menu = dynamic_cast<NMenu*>(window);
            if (menu == nullptr || !menu->GetFlag(NControlFlag::WindowShown) || menu->modalResult != 0) continue;
            for (int32_t i = 0; i < menu->GetCount(); ++i) {
                NMenuItem* item = menu->GetItemAt(i);
                menuRows.push_back(Utf8(item->GetContent() ? item->GetContent()->GetText() : NString()) + "=" +
                                   std::to_string(int64_t(item->value)));
            }
            menu->Cancel();
            return;
        }
    });
    EXPECT_FALSE(plugin.RunPresetMenu(nullptr, NString("e"), NString("c")));
    session.System().SetIdleHandler(nullptr);
    ASSERT_GE(menuRows.size(), 3u);
    EXPECT_EQ(menuRows[0], "Unnamed preset=0");
    EXPECT_EQ(menuRows[1], "Named=1");
    EXPECT_EQ(menuRows[2].substr(menuRows[2].size() - 7), "=100001") << "then Add";
}

}  // namespace
