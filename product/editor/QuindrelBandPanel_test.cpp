// The band panels of the product's editor as a user meets them, painted by the built-in style on the
// off-screen window system and read back through their controls: the ring modulator's parameters as its
// descriptions format them, both oscillators' groups and shape editors, the band chosen by a click in the
// band graph, every kind of parameter the effect describes, and the editor mode of the configuration.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "controls/buttons/NCheckBox.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/menus/NMenu.h"
#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "core/NRandom.h"
#include "core/text/NStringTestSupport.h"
#include "editor/header/NEditorHeader.h"
#include "editor/modulators/NModulatorEditorSlots.h"
#include "editor/multiparameters/NModulatorsMenu.h"
#include "effect/gui/NRingModulatorEditor.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "plugin/modulation/ModulationValues.h"
#include "presets/PresetsTestSupport.h"
#include "product/editor/QuindrelEditorTestSupport.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;
using QuindrelBandPanel = NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB;

// What the shapes' preset reader met: the lock the blocks take, the product's reader, whether the file was read,
// and whether it was read while a block could not have taken that lock.
struct QuindrelShapeReads {
    NSynchronizer* processing = nullptr;
    NShapeRandomizer reader = nullptr;
    bool read = false;
    bool readWhileHeld = false;
};
QuindrelShapeReads quindrelShapeReads;

// The product's reader of the shapes' presets, after a thread standing for the host's audio thread has tried
// the processing lock.
void QuindrelObservedShapeRead(void* model) {
    bool free = false;
    std::thread([&] {
        free = quindrelShapeReads.processing->Lock(0) == NSynchronizer::Acquired;
        if (free) quindrelShapeReads.processing->Unlock();
    }).join();
    quindrelShapeReads.read = true;
    if (!free) quindrelShapeReads.readWhileHeld = true;
    quindrelShapeReads.reader(model);
}

class QuindrelBandPanels : public QuindrelEditorFixture {
protected:
    void SetUp() override { StartSession("qd-band-panels"); }

    // Two shape presets of harmonics; two band presets of the default shapes at a depth of 35 % in the band
    // presets' "Randomizer" folder.
    static void WriteRandomizerPresets(BandPanel& panel, VelmoraAudioEffectPlugin& effect) {
        QuindrelWriteHarmonicShapePresets();
        effect.Parameter(VelmoraAudioEffectPlugin::DepthIndex(0)).v.f.value = 0.35;
        NXMLItem bandDocument(panel.presets.Manager.NewDocumentName());
        NXMLItem* randomizer = bandDocument.AddSubItem(NString("Directory"));
        randomizer->SetAttribute(NString("Name"), NString("Randomizer"));
        for (const char* name : {"first", "second"}) {
            NXMLItem* preset = randomizer->AddSubItem(NString("preset"));
            preset->SetAttribute(NString("name"), NString(name));
            ASSERT_TRUE(effect.SaveParameters(preset));
        }
        NPresetManagerBase::WritePresetDocument(bandDocument, panel.presets.Manager.GetPresetFilePath());
    }
    // Clicks the Random button over a dozen seeds, from a depth of 90 % and plain shapes each time; where a
    // draw keeps the band presets' mix (their depth), the shapes come from their own presets (harmonics).
    void ExpectRandomClicksMixThePresets(NControl* editor, NControl* button, VelmoraAudioEffectPlugin& effect) {
        NParameterInfo& depth = effect.Parameter(VelmoraAudioEffectPlugin::DepthIndex(0));
        bool mixKept = false;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(seed);
            depth.v.f.value = 0.9;
            for (int32_t k = 0; k < VelmoraAudioEffectPlugin::OscillatorCount; ++k) effect.Oscillator(k).Mode = 0;
            SetRandomState(seed * 7919u);
            Click(*system, editor, button->windowX + button->width / 2, button->windowY + button->height / 2);
            Settle();
            if (depth.v.f.value != 0.35) continue;  // the draw chose the full randomisation
            mixKept = true;
            for (int32_t k = 0; k < VelmoraAudioEffectPlugin::OscillatorCount; ++k)
                EXPECT_EQ(effect.Oscillator(k).Mode, 1) << "shape " << k << " from its presets";
        }
        EXPECT_TRUE(mixKept) << "some of the draws keep the mix";
    }
};

// The default band 1, then a state whose band 2 differs, shown after a click on band 2 in the band graph:
// values as the ring modulator formats them (a frequency in Hz, not its logarithm), the switch, both
// oscillators' groups and both shape editors.
TEST_F(QuindrelBandPanels, ShowTheBandsParametersAsTheyAreFormatted) {
    NControl* editor = OpenEditor([](NOrvendelAudioEffectPlugin& plugin) {
        NXMLItem state(NString("settings"));
        plugin.Store(NStorage{true, &state});
        NXMLItem* band2 = state.FindSubItem(NString("band1"));
        ASSERT_NE(band2, nullptr);
        band2->SetAttribute(NString("parametermodulate"), NString("1"));
        band2->SetAttribute(NString("parameterdepth0"), NString("0.5"));
        band2->SetAttribute(NString("parameterfrequency0"), NString::FormatDouble(std::log10(440.0), 15));
        band2->SetAttribute(NString("parameterphase1"), NString("0.25"));
        NXMLItem* shape = band2->FindSubItem(NString("Shape0"));
        ASSERT_NE(shape, nullptr);
        shape->SetAttribute(NString("value"), NString("1"));
        plugin.Store(NStorage{false, &state});
    });
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(ShownPanel(), nullptr);
    ASSERT_EQ(ShownPanel(), Panel(0));

    struct Expected {
        const char* modulate;
        const char* depth0;
        const char* frequency0;
        const char* phase1;
        const char* shape0;
    };
    auto check = [&](QuindrelBandPanel& panel, const Expected& e) {
        const QuindrelBandPanelView view = QuindrelReadBandPanel(panel);
        EXPECT_EQ(view.values.at("modulate"), e.modulate);
        EXPECT_EQ(view.values.at("depth0"), e.depth0);
        EXPECT_EQ(view.values.at("frequency0"), e.frequency0);
        EXPECT_EQ(view.values.at("phase0"), "36.0\u00b0 (10.0%)");
        EXPECT_EQ(view.values.at("depth1"), "100.0%");
        EXPECT_EQ(view.values.at("frequency1"), "50.0 Hz");
        EXPECT_EQ(view.values.at("phase1"), e.phase1);
        EXPECT_EQ(view.values.count("enable0"), 0u) << "shown as the group's caption button";
        EXPECT_EQ(view.groups, (std::vector<std::string>{"Oscillator 1", "Oscillator 2"}));
        EXPECT_EQ(view.shapeEditors, (std::vector<std::string>{"", ""})) << "caption bars without a title";
        ASSERT_EQ(view.shapes.size(), 2u);
        EXPECT_EQ(view.shapes[0], e.shape0);
        EXPECT_EQ(view.shapes[1], "100% Sine, 0% Harmonics");
    };
    {
        SCOPED_TRACE("band 1, default settings");
        check(*Panel(0), {"off", "100.0%", "50.0 Hz", "36.0\u00b0 (10.0%)", "100% Sine, 0% Harmonics"});
    }

    // A click in band 2 of the band graph, below its gain line and its buttons.
    NMultiBandEditor& contents = *MultiBandContents();
    NGraphEditor& bands = *contents.bandEditor;
    const int32_t x =
        static_cast<int32_t>((contents.bandGraph.IntervalLeft(1) + contents.bandGraph.IntervalRight(1)) / 2);
    const int32_t y = bands.plotRect.bottom - 4;
    Click(*system, editor, bands.windowX + x, bands.windowY + y);
    Settle();
    EXPECT_EQ(plugin->MultiBand().SelectedBand, 1);
    ASSERT_EQ(ShownPanel(), Panel(1));
    {
        SCOPED_TRACE("band 2 of the loaded state");
        check(*Panel(1), {"on", "50.0%", "440 Hz", "90.0\u00b0 (25.0%)", "100% Triangle, 0% Sine power 8"});
    }
}

// The Random button clicked without a key mixes the band presets of the "Randomizer" folder into the band; a draw
// that keeps the mix then randomises the shapes from their own presets and draws the frequencies. The shapes'
// preset file is read while the processing lock is free: a host's block goes on meanwhile instead of waiting for
// the disk.
TEST_F(QuindrelBandPanels, RandomReadsTheShapePresetsWhileTheBlocksGoOn) {
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    BandPanel& panel = *Panel(0);
    ASSERT_EQ(ShownPanel(), &panel);
    auto* effect = dynamic_cast<VelmoraAudioEffectPlugin*>(panel.effect);
    ASSERT_NE(effect, nullptr);
    WriteRandomizerPresets(panel, *effect);
    if (HasFatalFailure()) return;

    InstallSignalShapeRandomizer();
    quindrelShapeReads =
        QuindrelShapeReads{plugin->NAudioPlugin::ProcessingLock(), SetShapeRandomizer(&QuindrelObservedShapeRead)};
    struct Restore {
        ~Restore() { SetShapeRandomizer(nullptr); }
    } restore;

    auto* style = dynamic_cast<NTexturedStyle*>(panel.GetStyle());
    ASSERT_NE(style, nullptr);
    NControl* button = style->GetItemControl(&panel, panel.randomButton, NBitmap());
    ASSERT_NE(button, nullptr) << "the Random button shows on the band panel's caption bar";
    ExpectRandomClicksMixThePresets(editor, button, *effect);
    EXPECT_TRUE(quindrelShapeReads.read);
    EXPECT_FALSE(quindrelShapeReads.readWhileHeld);
}

// The preset files the editor's Random mixes from, as they were read: the lock the blocks take, and the files
// read while a block could take it and while it could not.
struct QuindrelPresetReads {
    NSynchronizer* processing = nullptr;
    std::vector<std::string> free;
    std::vector<std::string> held;
};
QuindrelPresetReads quindrelPresetReads;

void QuindrelObservedPresetRead(const NString& path) {
    bool free = false;
    std::thread([&] {
        free = quindrelPresetReads.processing->Lock(0) == NSynchronizer::Acquired;
        if (free) quindrelPresetReads.processing->Unlock();
    }).join();
    (free ? quindrelPresetReads.free : quindrelPresetReads.held).push_back(Utf8(NFile::GetFileName(path)));
}

// The editor's own Random (no key held) mixes every band from the band presets of the "Randomizer" folder and
// their shapes from the shapes' presets. Every preset file it mixes from is read while the processing lock is
// free: a host's block that takes the lock meanwhile (a parameter change) never waits for the disk.
TEST_F(QuindrelBandPanels, PluginRandomReadsThePresetFilesBeforeTheLocks) {
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    BandPanel& panel = *Panel(0);
    auto* effect = dynamic_cast<VelmoraAudioEffectPlugin*>(panel.effect);
    ASSERT_NE(effect, nullptr);
    WriteRandomizerPresets(panel, *effect);
    if (HasFatalFailure()) return;

    InstallSignalShapeRandomizer();
    quindrelPresetReads = QuindrelPresetReads{plugin->NAudioPlugin::ProcessingLock(), {}, {}};
    NPresetManagerBase::readObserver = &QuindrelObservedPresetRead;
    struct Restore {
        ~Restore() {
            NPresetManagerBase::readObserver = nullptr;
            SetShapeRandomizer(nullptr);
        }
    } restore;

    NEditorHeader* header = plugin->EditorHeader();
    ASSERT_NE(header, nullptr);
    auto* style = dynamic_cast<NTexturedStyle*>(header->window->GetStyle());
    ASSERT_NE(style, nullptr);
    NControl* button = style->GetItemControl(header->window, header->randomButton, NBitmap());
    ASSERT_NE(button, nullptr) << "the Random button shows on the editor's caption bar";
    ExpectRandomClicksMixThePresets(editor, button, *effect);
    const std::vector<std::string>& free = quindrelPresetReads.free;
    for (const char* file : {"Velmorapresets.xml", "NSignalGeneratorpresets.xml"})
        EXPECT_NE(std::find(free.begin(), free.end(), file), free.end()) << file;
    EXPECT_TRUE(quindrelPresetReads.held.empty()) << quindrelPresetReads.held.front();

    // Alt+Random randomises every parameter, and its random modulation mixes the modulators' presets: their
    // file too is read before the locks.
    quindrelPresetReads.free.clear();
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SetRandomState(seed * 104729u);
        system->SetInputState(NSystemEvent::Alt);
        Click(*system, editor, button->windowX + button->width / 2, button->windowY + button->height / 2);
        Settle();
        system->SetInputState(0);
    }
    EXPECT_NE(std::find(free.begin(), free.end(), "NModulatorpresets.xml"), free.end());
    EXPECT_TRUE(quindrelPresetReads.held.empty()) << quindrelPresetReads.held.front();
}

// The modulators menu's "Randomize" and "Randomize (only enabled)", clicked open on the editor and chosen:
// the modulators' preset file, which each modulator they switch on or keep on is mixed from, is read while
// the processing lock is free, never under it.
TEST_F(QuindrelBandPanels, ModulatorsMenuRandomizeReadsThePresetFileBeforeTheLock) {
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    NControl* menuButton = parts->modulatorSlots.modulatorsMenuButton;
    ASSERT_NE(menuButton, nullptr);
    quindrelPresetReads = QuindrelPresetReads{plugin->NAudioPlugin::ProcessingLock(), {}, {}};
    NPresetManagerBase::readObserver = &QuindrelObservedPresetRead;
    struct Restore {
        ~Restore() { NPresetManagerBase::readObserver = nullptr; }
    } restore;
    for (const int64_t entry : {NModulatorsMenu::RandomizeCommand, NModulatorsMenu::RandomizeEnabledCommand}) {
        SCOPED_TRACE(entry);
        bool mixed = false;
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SetRandomState(seed * 7919u);
            for (NLFO& m : plugin->modulators) {
                const bool first = &m == &plugin->modulators[0];
                SetSwitch(m.enabled, first);
                m.requestedOn = first;
            }
            quindrelPresetReads.free.clear();
            Click(*system, editor, menuButton->windowX + menuButton->width / 2,
                  menuButton->windowY + menuButton->height / 2);
            Settle();
            NMenu* menu = plugin->EditorLinks().modulatorsMenu.menu.Get();
            ASSERT_NE(menu, nullptr) << "the button opens the modulators menu";
            menu->resultValue = entry;
            NWindow::Close(menu, 1);
            Settle();
            for (const NLFO& m : plugin->modulators) mixed = mixed || m.IsOn();
            const std::vector<std::string>& free = quindrelPresetReads.free;
            EXPECT_NE(std::find(free.begin(), free.end(), "NModulatorpresets.xml"), free.end()) << seed;
            ASSERT_TRUE(quindrelPresetReads.held.empty()) << seed << " " << quindrelPresetReads.held.front();
        }
        // "Randomize" draws how many it switches on; some draw must leave one on to be mixed.
        EXPECT_TRUE(mixed) << "some draw left a modulator on to mix";
    }
}

// Every parameter the band effect describes has the control its kind asks for, in the panel of every band:
// a group a titled panel with the oscillator's Enable caption button, a switch a check box captioned with its
// name, a number a value control showing the description's own text and the parameter's name; a hidden switch
// none.
// Each shape the effect describes has its shape editor, titled with the shape's name.
TEST_F(QuindrelBandPanels, EveryKindTheEffectDescribesHasItsControl) {
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    for (int32_t b = 0; b < NMultiBandEditor::BandCount; ++b) {
        SCOPED_TRACE(b);
        QuindrelBandPanel* panel = Panel(b);
        ASSERT_NE(panel, nullptr);
        auto* effect = dynamic_cast<VelmoraAudioEffectPlugin*>(panel->effect);
        ASSERT_NE(effect, nullptr);
        NPluginDescription& description = effect->Description();
        ASSERT_EQ(description.parameterCount, VelmoraAudioEffectPlugin::ParameterCount);
        for (int32_t i = 0; i < description.parameterCount; ++i) {
            NParameterInfo& info = description.parameters[i];
            SCOPED_TRACE(Utf8(info.name) + " " + Utf8(info.id));
            NControl* control = panel->ParameterControl(i);
            if ((info.flags & NParameterInfo::FlagHidden) != 0) {
                EXPECT_EQ(control, nullptr);
                continue;
            }
            ASSERT_NE(control, nullptr);
            switch (info.type) {
            case NParameterInfo::TypeGroup: {
                EXPECT_EQ(control->GetCaption(), info.name);
                EXPECT_EQ(info.groupControl, control);
                bool enable = false;
                for (NCaptionButton* button : control->captionButtons)
                    enable = enable || button->id == NString("Enable");
                EXPECT_TRUE(enable);
                break;
            }
            case NParameterInfo::TypeSwitch: {
                auto* box = dynamic_cast<NCheckBox*>(control);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(Utf8(box->content->GetText()), Utf8(info.name));
                EXPECT_EQ(QuindrelFindControl(panel, info.id + NString("Label")), nullptr);
                break;
            }
            case NParameterInfo::TypeFloat: {
                // Band panels are built with sliders, each labelled by a static control in front of it.
                ASSERT_NE(dynamic_cast<NTracker*>(control), nullptr);
                auto* label = dynamic_cast<NControlContent*>(QuindrelFindControl(panel, info.id + NString("Label")));
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(Utf8(label->content->GetText()), Utf8(info.name));
                NParameterInfo copy = info;
                EXPECT_EQ(QuindrelShownText(control), Utf8(info.formatter(copy, NString())));
                break;
            }
            default: ADD_FAILURE() << "a kind the band panel was not checked for: " << info.type;
            }
        }
        for (int32_t k = 0; k < description.specialCount; ++k) {
            // The effect keeps its editors as its shape parameters' views.
            auto* view = static_cast<NParameterEditorView*>(effect->Editor(k));
            ASSERT_NE(view, nullptr) << k;
            auto* shape = static_cast<NRingModulatorShapeEditor*>(view);
            EXPECT_TRUE(shape->GetCaption().IsEmpty()) << "a caption bar without a title";
            EXPECT_EQ(&shape->Generator(), &effect->Oscillator(k));
            NControl* up = shape;
            while (up != nullptr && up != panel) up = up->parent;
            EXPECT_EQ(up, panel) << "inside its band's panel";
        }
    }
}

// The editor mode of the configuration chooses the master controls (sliders, knobs or value buttons); the band
// panels and their shape editors are built with sliders and trackers in every mode.
TEST_F(QuindrelBandPanels, TheEditorModeChoosesTheMasterControlsAndTheBandPanelsKeepSliders) {
    struct Case {
        const char* name;
        int32_t mode;
    };
    for (const Case& c : {Case{"Sliders", 0}, Case{"Knobs", 1}, Case{"Buttons", 2}}) {
        SCOPED_TRACE(c.name);
        configuration.SetEditorMode(c.mode);
        NControl* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(plugin->editorMode, c.mode);
        const QuindrelBandPanelView view = QuindrelReadBandPanel(*Panel(0));
        NControl* dryWet = MultiBandContents()->dryWetEditor;
        EXPECT_EQ(dynamic_cast<NTracker*>(dryWet) != nullptr, c.mode == 0);
        EXPECT_EQ(dynamic_cast<NKnob*>(dryWet) != nullptr, c.mode == 1);
        EXPECT_EQ(dynamic_cast<NValueButton*>(dryWet) != nullptr, c.mode == 2);
        for (int32_t b = 0; b < NOrvendelAudioEffectPlugin::BandCount; ++b) {
            SCOPED_TRACE(b);
            EXPECT_NE(dynamic_cast<NTracker*>(Panel(b)->ParameterControl(VelmoraAudioEffectPlugin::DepthIndex(0))),
                      nullptr);
            EXPECT_EQ(Panel(b)->EditorMode(), 0);
        }
        auto* shape = dynamic_cast<NSignalGeneratorEditor*>(QuindrelFindControl(Panel(0), NString("signaleditor0")));
        ASSERT_NE(shape, nullptr);
        EXPECT_NE(dynamic_cast<NTracker*>(shape->valueControls[0]), nullptr);
        EXPECT_EQ(view.values.at("frequency0"), "50.0 Hz");
        plugin.reset();
        Settle();
    }
}

}  // namespace
