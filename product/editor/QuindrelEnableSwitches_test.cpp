// The enable switches on the caption bars of the editor's panels, clicked as a user does: a press and release
// at the switch's place in the painted window, through the off-screen window system, under the product's
// built-in style with real caption-bar buttons. A panel that is switched off disables its contents only, so
// its own switch must still take the click that switches it on again.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/midi/NControllerEditor.h"
#include "controls/content/NStatic.h"
#include "dialogs/NMessageDialogWindow.h"
#include "editor/modulators/NLFOEditor.h"
#include "editor/modulators/NModulatorEditorSlots.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "shapes/NSignalGenerator.h"
#include "shapes/gui/NSignalGeneratorEditorAdvanced.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "effect/gui/NDynamicsProcessorAdvancedSettings.h"
#include "effect/gui/NRingModulatorEditor.h"
#include "effect/gui/NSyncPanel.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "streams/clipboard/NClipboard.h"
#include "product/editor/QuindrelEditorTestSupport.h"
#include "styles/textured/NTexturedStyle.h"

namespace {

class QuindrelEnableSwitches : public QuindrelEditorFixture {
protected:
    void SetUp() override { StartSession("qd-switches"); }

    // The caption-bar button the style made for item on control's bar, while it shows.
    static NControl* ButtonOf(NControl* control, NCaptionButton* item) {
        auto* style = dynamic_cast<NTexturedStyle*>(control->GetStyle());
        return style != nullptr ? style->GetItemControl(control, item, NBitmap()) : nullptr;
    }
    // A left press and release at the middle of item's button, as the window system delivers them.
    void ClickItem(NControl* window, NControl* control, NCaptionButton* item) {
        Settle();
        NControl* button = ButtonOf(control, item);
        ASSERT_NE(button, nullptr) << "the switch shows on the caption bar";
        NGuiTestSupport::Click(*system, window, button->windowX + button->width / 2,
                               button->windowY + button->height / 2);
        Settle();
    }
    // Switches the panel's feature on with one click and off with a second, twice over (a switch greyed by
    // its own switching-off would take no third click), the model flag and the panel's contents following.
    void ClickOnAndOff(NControl* window, NControl* panel, NCaptionButton* item, const std::function<bool()>& flag) {
        ASSERT_FALSE(flag()) << "starts off";
        EXPECT_FALSE(panel->GetFlag(NControlFlag::EnablesChildren)) << "its contents start disabled";
        for (int32_t round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ClickItem(window, panel, item);
            EXPECT_TRUE(flag()) << "a click switches it on";
            EXPECT_TRUE(panel->GetFlag(NControlFlag::EnablesChildren));
            ClickItem(window, panel, item);
            EXPECT_FALSE(flag()) << "the next click switches it off";
            EXPECT_FALSE(panel->GetFlag(NControlFlag::EnablesChildren));
        }
    }
};

// The parameters a host hears of as automation through the plug-in's VST2 interface.
std::vector<int32_t> quindrelSwitchesAutomated;

intptr_t QuindrelSwitchesVst2Host(Vst2Effect*, int32_t opcode, int32_t index, intptr_t, void*, float) {
    if (opcode == Vst2HostAutomate) quindrelSwitchesAutomated.push_back(index);
    return opcode == Vst2HostVersion ? 2400 : 0;
}

NCaptionButton* LastItem(NControl* panel) {
    return panel->captionButtons.Count() > 0 ? panel->captionButtons[panel->captionButtons.Count() - 1] : nullptr;
}

// The modulator editor's switched panels: host sync and MIDI reset on the normal page, the projection of each
// of the four other modes' pages, and the shape of the selected target.
TEST_F(QuindrelEnableSwitches, TheModulatorEditorsPanelsSwitchOnAndOffByTheirCaptionSwitch) {
    ASSERT_NE(OpenEditor(), nullptr);
    NLFO& m = plugin->modulators[0];
    {
        using Editor = NAudioEffectPluginToAudioPluginAdapter::LFOEditor;
        Editor lfo(0, m, *plugin);
        lfo.Show(nullptr);
        Settle();
        {
            SCOPED_TRACE("host sync");
            ASSERT_NE(lfo.syncPanel, nullptr);
            ClickOnAndOff(&lfo, lfo.syncPanel, lfo.syncPanel->enabledButton, [&] { return m.hostSync.Enabled != 0; });
        }
        {
            SCOPED_TRACE("MIDI reset");
            ASSERT_NE(lfo.midiResetPanel, nullptr);
            ClickOnAndOff(&lfo, lfo.midiResetPanel, LastItem(lfo.midiResetPanel), [&] { return m.midiResetEnabled; });
        }
        {
            SCOPED_TRACE("the target's shape");
            ASSERT_GT(m.TargetCount(), 0);
            ClickOnAndOff(&lfo, lfo.shapeGraph, lfo.shapeEnabledButton, [&] {
                NSynchronizerHolder hold(GetModulatorLock());
                return m.TargetAt(0).shapeEnabled;
            });
        }
    }
    const struct {
        int32_t mode;
        const char* name;
        std::function<bool()> flag;
    } projections[] = {
        {LFOEnvelope, "follower projection", [&] { return m.follower.project; }},
        {LFOMIDIEnvelope, "envelope projection", [&] { return m.envelope.project; }},
        {LFORandom, "random projection", [&] { return m.randomizer.project; }},
        {LFOPitch, "auto-tune", [&] { return m.pitch.autoTuneEnabled; }},
    };
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(projections[i].name);
        m.mode = projections[i].mode;
        NAudioEffectPluginToAudioPluginAdapter::LFOEditor lfo(0, m, *plugin);
        lfo.Show(nullptr);
        Settle();
        NControl* panel = lfo.projectionPanels[i];
        ASSERT_NE(panel, nullptr);
        ClickOnAndOff(&lfo, panel, LastItem(panel), projections[i].flag);
    }
    m.mode = LFONormal;
}

// The modulator editor's caption bar falls into groups: "Random" | Copy Paste | Presets ‹ › | R W.
TEST_F(QuindrelEnableSwitches, TheModulatorEditorsCaptionButtonsFallIntoGroups) {
    ASSERT_NE(OpenEditor(), nullptr);
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor lfo(0, plugin->modulators[0], *plugin);
    lfo.Show(nullptr);
    Settle();
    const char* const ids[] = {"random",         "ModulatorCopy", "ModulatorPaste", "presetbutton",
                               "presetprevious", "presetnext",    "AutomationR",    "AutomationW"};
    std::vector<NControl*> buttons;
    for (const char* id : ids) {
        NCaptionButton* item = nullptr;
        for (NCaptionButton* b : lfo.captionButtons)
            if (b->id == NString(id)) item = b;
        ASSERT_NE(item, nullptr) << id;
        buttons.push_back(ButtonOf(&lfo, item));
        ASSERT_NE(buttons.back(), nullptr) << id;
    }
    std::vector<int32_t> gaps;
    for (size_t i = 0; i + 1 < buttons.size(); ++i)
        gaps.push_back(buttons[i + 1]->windowX - (buttons[i]->windowX + buttons[i]->width));
    const int32_t inside = gaps[1];  // Copy to Paste
    const bool groupEnds[] = {true, false, true, false, false, true, false};
    for (size_t i = 0; i < gaps.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        if (groupEnds[i])
            EXPECT_GE(gaps[i], inside + 8) << "a group ends here";
        else
            EXPECT_EQ(gaps[i], inside) << "inside a group";
    }
}

// The modulator editor opened from its button: its Paste caption command, with no modulator on the clipboard,
// says so in an error box over the editor, and the modulator stays as it was.
TEST_F(QuindrelEnableSwitches, TheModulatorEditorsPasteReportsWhatItRefused) {
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    NControl* opener = QuindrelFindControl(editor, NString("lfo0"));
    ASSERT_NE(opener, nullptr);
    NGuiTestSupport::Click(*system, editor, opener->windowX + opener->width / 2, opener->windowY + opener->height / 2);
    Settle();
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor* lfo = plugin->EditorParts()->modulatorSlots.OpenEditor(0);
    ASSERT_NE(lfo, nullptr) << "the button opens the modulator editor";
    NCaptionButton* paste = nullptr;
    for (NCaptionButton* b : lfo->captionButtons)
        if (b->id == NString("ModulatorPaste")) paste = b;
    ASSERT_NE(paste, nullptr);
    NLFO& m = plugin->modulators[0];
    const int32_t targets = m.TargetCount();
    const double frequency = m.frequency.v.f.value;
    NClipboard::SetData(RegisterClipboardFormatName(NString("OrvendelModulator")),
                        NString::WidenToUTF16Data(NString("not a document"), false));
    NControl* owner = nullptr;
    NString shown;
    {
        NGuiTestSupport::Script script(*system, {[&] {
            NGuiTestSupport::WakeOnExit wake{*system};
            const NList<NControl*>& windows = NWindows::Root()->topLevelWindows;
            auto* box =
                windows.Count() > 0 ? dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]) : nullptr;
            ASSERT_NE(box, nullptr) << "the refusal is shown";
            owner = box->ownerWindow;
            shown = box->infoControl->GetContent()->GetText();
            NWindow::Close(box, 2);
        }});
        ClickItem(lfo, lfo, paste);
    }
    EXPECT_EQ(owner, lfo);
    EXPECT_FALSE(shown.IsEmpty());
    EXPECT_EQ(m.TargetCount(), targets);
    EXPECT_EQ(m.frequency.v.f.value, frequency);
}

// The modulator editor opened from its button shows the selected target's depth in percent, as it shows
// every other depth.
TEST_F(QuindrelEnableSwitches, TheModulatorEditorsTargetDepthReadsInPercent) {
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    NControl* opener = QuindrelFindControl(editor, NString("lfo0"));
    ASSERT_NE(opener, nullptr);
    NGuiTestSupport::Click(*system, editor, opener->windowX + opener->width / 2, opener->windowY + opener->height / 2);
    Settle();
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor* lfo = plugin->EditorParts()->modulatorSlots.OpenEditor(0);
    ASSERT_NE(lfo, nullptr) << "the button opens the modulator editor";
    NControl* depth = QuindrelFindControl(lfo, NString("Depth"));
    ASSERT_NE(depth, nullptr);
    ASSERT_EQ(depth, static_cast<NControl*>(lfo->depthControl));
    EXPECT_EQ(QuindrelShownText(depth), "100.0%");
}

// The multiparameter editor's shape graph: its "ShapeEnabled" switch turns the selected target's shape on and
// off.
TEST_F(QuindrelEnableSwitches, TheMultiParameterEditorsShapeSwitchesOnAndOff) {
    ASSERT_NE(OpenEditor(), nullptr);
    auto& multi = plugin->multiParameters[0];
    NAudioEffectPluginToAudioPluginAdapter::MultiParameterEditor editor(0, multi, *plugin);
    editor.Show(nullptr);
    Settle();
    ASSERT_GT(multi.TargetCount(), 0);
    ClickOnAndOff(&editor, editor.shapeEditor, editor.shapeEnabledButton, [&] {
        NSynchronizerHolder hold(GetMultiParameterLock());
        return multi.TargetAt(0).shapeEnabled;
    });
}

// The MIDI settings window's three switched panels.
TEST_F(QuindrelEnableSwitches, TheMIDISettingsPanelsSwitchOnAndOff) {
    ASSERT_NE(OpenEditor(), nullptr);
    NAudioEffectPluginToAudioPluginAdapter::ControllerEditor midi(plugin.get());
    midi.Show(nullptr);
    Settle();
    {
        SCOPED_TRACE("controllers");
        ClickOnAndOff(&midi, midi.controllersPanel, midi.controllersEnableButton,
                      [&] { return plugin->controllerSlots.controllersEnabled; });
    }
    {
        SCOPED_TRACE("note controllers");
        ClickOnAndOff(&midi, midi.notesPanel, midi.notesEnableButton,
                      [&] { return plugin->controllerSlots.noteControllersEnabled; });
    }
    {
        SCOPED_TRACE("preset switch trigger");
        ClickOnAndOff(&midi, midi.presetTriggerPanel, midi.presetTriggerEnableButton,
                      [&] { return plugin->previousNextPresetController.enabled; });
    }
}

// A band's oscillators: each shape editor has a small caption bar without a title, and the Enable switch on
// the caption bar of each oscillator's group switches that oscillator, which a host that drives the plug-in
// through its VST2 interface hears as that band's Enable parameter of that oscillator.
TEST_F(QuindrelEnableSwitches, TheOscillatorsEnableSwitchesReachTheHost) {
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    NOrvendelAudioEffectPlugin* p = plugin.get();
    auto* effect = dynamic_cast<VelmoraAudioEffectPlugin*>(Panel(0, p)->effect);
    ASSERT_NE(effect, nullptr);
    NInstanceCount::Acquire();  // given back by the adapter
    Vst2Effect* host = (new Vst2::NAudioPluginVSTAdapter(&QuindrelSwitchesVst2Host, std::move(plugin)))->GetEffect();
    for (int32_t k : {1, 0}) {
        SCOPED_TRACE(k);
        auto* shape = static_cast<NRingModulatorShapeEditor*>(static_cast<NParameterEditorView*>(effect->Editor(k)));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->captionType, NCaptionType::Small);
        EXPECT_TRUE(shape->GetCaption().IsEmpty());
        const int32_t enable = VelmoraAudioEffectPlugin::EnableIndex(k);
        const bool was = effect->Parameter(enable).v.s.value != 0;
        auto* group = static_cast<NControl*>(effect->Parameter(VelmoraAudioEffectPlugin::GroupIndex(k)).groupControl);
        ASSERT_NE(group, nullptr);
        quindrelSwitchesAutomated.clear();
        ClickItem(editor, group, shape->enableButton);
        EXPECT_NE(effect->Parameter(enable).v.s.value != 0, was);
        const int32_t reported = p->FindParameterByID(NString::Printf("Band 1 Enable (Oscillator %d)", k + 1));
        ASSERT_GE(reported, 0);
        EXPECT_EQ(quindrelSwitchesAutomated, std::vector<int32_t>{reported});
    }
    host->dispatcher(host, Vst2Close, 0, 0, nullptr, 0.0f);
    Settle();
}

// The advanced shape settings window: "Shape transformation" and "Amplitude transformation" switch on and off.
TEST_F(QuindrelEnableSwitches, TheAdvancedShapeWindowsTransformationsSwitchOnAndOff) {
    NSignalGenerator generator;
    NSignalGeneratorEditorAdvanced window(&generator);
    window.Show(nullptr);
    Settle();
    {
        SCOPED_TRACE("shape transformation");
        ClickOnAndOff(&window, window.transformEditor, window.transformButton,
                      [&] { return generator.Operations.TransformEnable; });
    }
    {
        SCOPED_TRACE("amplitude transformation");
        ClickOnAndOff(&window, window.amplitudeTransformEditor, window.amplitudeTransformButton,
                      [&] { return generator.Operations.AmplitudeTransformEnable; });
    }
}

// The advanced detector window of a follower modulator: the side-chain equalizer's "Enabled" switch.
TEST_F(QuindrelEnableSwitches, TheSideChainEqualizerSwitchesOnAndOff) {
    ASSERT_NE(OpenEditor(), nullptr);
    NLFO& m = plugin->modulators[0];
    m.mode = LFOEnvelope;
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor lfo(0, m, *plugin);
    lfo.Show(nullptr);
    Settle();
    NAdvancedDetectorSettingsSlot slot(m);
    NDynamicsProcessorAdvancedSettings* window = slot.Open(&lfo);
    ASSERT_NE(window, nullptr);
    Settle();
    ClickOnAndOff(window, window->sideChainEqPanel, window->sideChainEqButton,
                  [&] { return m.follower.bandPass.SideChainEqEnabled != 0; });
    slot.Close();
    m.mode = LFONormal;
}

}  // namespace
