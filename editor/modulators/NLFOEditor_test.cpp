#include "editor/modulators/NLFOEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/lists/NListBoxItem.h"
#include "controls/lists/NListBoxT.h"
#include "controls/tabs/NSelector.h"
#include "controls/tabs/NTabSet.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NKnob.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "core/text/NStringTestSupport.h"
#include "core/NException.h"
#include "dialogs/NMessageDialogWindow.h"
#include "editor/settings/NSettingsTestSupport.h"
#include "shapes/gui/envelopes/NADSREditor.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/NModulationLocksTestSupport.h"
#include "presets/NAdapterPresets.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"
#include "effect/gui/NSyncPanel.h"
#include "values/NValueChoice.h"
#include "values/units/NValueUnits.h"

namespace {

using namespace NGuiTestSupport;
using LFOEditorTestEditor = NAudioEffectPluginToAudioPluginAdapter::LFOEditor;

// The parameter a test's selector hook answers (negative: cancelled), and the preselection it was given.
int32_t LFOEditorTestChoice = -1;
int32_t LFOEditorTestPreselected = -2;
int32_t LFOEditorTestSelect(NAudioEffectPluginToAudioPluginAdapter&, NControl*, int32_t preselected) {
    LFOEditorTestPreselected = preselected;
    return LFOEditorTestChoice;
}

// The randomizer hook: a recognisable change of the modulator it is given.
int32_t LFOEditorTestRandomCalls = 0;
void LFOEditorTestRandomize(NAudioEffectPluginToAudioPluginAdapter& adapter, int32_t index) {
    ++LFOEditorTestRandomCalls;
    NLFO& m = adapter.modulators[index];
    m.mode = (m.mode + 1) % LFOModeCount;
    m.frequency.v.f.value = m.frequency.v.f.value * 0.5;
}

int32_t LFOEditorTestMode = 0;
int32_t LFOEditorTestEditorMode(NAudioEffectPluginToAudioPluginAdapter&) { return LFOEditorTestMode; }

bool LFOEditorTestEnabled(const NControl* control) { return control->GetFlag(NControlFlag::Enabled); }
// A switched panel's contents are on; the panel itself, with its caption switch, is always enabled.
bool LFOEditorTestContentEnabled(const NControl* panel) {
    EXPECT_TRUE(panel->GetFlag(NControlFlag::Enabled)) << "the caption switch must stay clickable";
    return panel->GetFlag(NControlFlag::EnablesChildren);
}

class LFOEditorTest : public ::testing::Test {
protected:
    LFOEditorTest() : session(new NTestStyle), system(session.System()) {
        saved = GetModulatorEditorHooks();
        GetModulatorEditorHooks() = NModulatorEditorHooks();
        GetModulatorEditorHooks().selectParameter = &LFOEditorTestSelect;
        GetModulatorEditorHooks().randomize = &LFOEditorTestRandomize;
        LFOEditorTestChoice = -1;
        LFOEditorTestRandomCalls = 0;
        gain = adapter.FindParameterByID(NString("Gain"));
        shift = adapter.FindParameterByID(NString("Shift"));
    }
    ~LFOEditorTest() override {
        editors[0].reset();
        editors[1].reset();
        Settle();
        GetModulatorEditorHooks() = saved;
    }

    LFOEditorTestEditor& Open(int32_t index) {
        editors[index % 2] = std::make_unique<LFOEditorTestEditor>(index, adapter.modulators[index], adapter);
        Settle();
        return *editors[index % 2];
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    // Gives modulator index targets on these parameters, the first one replacing the default target.
    void SetTargets(int32_t index, std::initializer_list<int32_t> parameters) {
        NLFO& m = adapter.modulators[index];
        bool first = true;
        for (int32_t p : parameters) {
            if (first) {
                m.ChangeTarget(0, p);
                first = false;
            } else {
                m.AddTarget(m.TargetCount(), p);
            }
        }
    }
    // What a control does after the user changed its value: its change event, with it as sender.
    static void Edited(NControl* control) {
        NOnNotifyParams params;
        params.sender = control;
        control->changed.CallNow(params);
    }
    void Select(LFOEditorTestEditor& editor, int32_t row) {
        editor.targetList->SetSelectedIndex(row, true);
        Settle();
    }

    NModulatorEditorHooks saved;
    Session session;
    NWindowSystemOffscreen& system;
    NAdapterTestSupport::TestAdapter adapter;
    int32_t gain = -1, shift = -1;
    std::unique_ptr<LFOEditorTestEditor> editors[2];
};

TEST_F(LFOEditorTest, OpensForAModulatorWithItsCaptionPagesAndTargets) {
    ASSERT_GE(gain, 0);
    ASSERT_GE(shift, 0);
    SetTargets(3, {gain, shift});
    LFOEditorTestEditor& editor = Open(3);
    EXPECT_EQ(editor.id, NString("ModulatorEditor"));
    EXPECT_EQ(editor.GetCaption(), NString("Modulator 4"));
    EXPECT_EQ(&editor.modulator, &adapter.modulators[3]);
    ASSERT_EQ(editor.modeTabs->GetTabCount(), LFOEditorTestEditor::PageCount);
    const char* const pageIds[] = {"Normal", "Follower", "Envelope", "Random", "Pitch"};
    for (int32_t i = 0; i < LFOEditorTestEditor::PageCount; ++i) EXPECT_EQ(editor.pages[i]->id, NString(pageIds[i]));
    ASSERT_EQ(editor.targetList->GetCount(), 2);
    EXPECT_EQ(editor.targetList->GetItemAt(0)->text, adapter.GetParameterID(gain));
    EXPECT_EQ(editor.targetList->GetItemAt(1)->text, adapter.GetParameterID(shift));
    EXPECT_EQ(editor.SelectedTarget(), 0);
    // The caption bar carries the commands in their order.
    ASSERT_GE(editor.captionButtons.Count(), 5);
    EXPECT_EQ(editor.captionButtons[0]->id, NString("random"));
    EXPECT_EQ(editor.captionButtons[1]->id, NString("ModulatorCopy"));
    EXPECT_EQ(editor.captionButtons[2]->id, NString("ModulatorPaste"));
    EXPECT_EQ(editor.captionButtons[3]->id, NString("AutomationR"));
    EXPECT_EQ(editor.captionButtons[4]->id, NString("AutomationW"));
}

// The controls below control that no layout places, by id.
void LFOEditorTestUnplaced(NControl* control, std::vector<std::string>& unplaced) {
    for (NControl* child : control->children) {
        if (child->owningLayout == nullptr && !child->GetFlag(NControlFlag::PlacedByLayout))
            unplaced.push_back(NStringTestSupport::Utf8(child->id));
        LFOEditorTestUnplaced(child, unplaced);
    }
}

TEST_F(LFOEditorTest, EveryControlIsPlacedByALayoutInEveryEditorMode) {
    GetModulatorEditorHooks().editorMode = &LFOEditorTestEditorMode;
    adapter.channelsPerGroup = 1;  // with the side-chain boxes
    for (int32_t mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        LFOEditorTestMode = mode;
        LFOEditorTestEditor& editor = Open(0);
        std::vector<std::string> unplaced;
        LFOEditorTestUnplaced(&editor, unplaced);
        EXPECT_TRUE(unplaced.empty()) << ::testing::PrintToString(unplaced);
        editor.Show(nullptr);
        Settle();
        EXPECT_TRUE(system.IsAppWindow(&editor)) << "a task-bar button, as dialogs have";
        EXPECT_GT(editor.targetList->height, 0);
        EXPECT_GT(editor.shapeGraph->height, 0);
        EXPECT_GT(editor.modeTabs->width, 0);
    }
}

TEST_F(LFOEditorTest, ModePagesFollowTheModulatorsModeAndTheTabSetsIt) {
    LFOEditorTestEditor& editor = Open(0);
    NLFO& m = adapter.modulators[0];
    for (int32_t mode = 0; mode < LFOModeCount; ++mode) {
        SCOPED_TRACE(mode);
        m.mode = mode;
        editor.OnModulatorPresetLoaded();
        Settle();
        EXPECT_EQ(editor.modeTabs->GetSelected(), mode);
        for (int32_t page = 0; page < LFOEditorTestEditor::PageCount; ++page)
            EXPECT_EQ(editor.pages[page]->GetFlag(NControlFlag::Visible), page == mode);
    }
    // The user's choice of a tab becomes the mode.
    editor.modeTabs->SetValue(NValueLink<int32_t>(int32_t(LFORandom)), true);
    Settle();
    EXPECT_EQ(m.mode, LFORandom);
}

TEST_F(LFOEditorTest, TheModeTabsShareTheirRowWithoutScrollButtonsOrTabMenu) {
    LFOEditorTestEditor& editor = Open(0);
    editor.Show(nullptr);
    Settle();
    NTabSet* tabs = editor.modeTabs;
    // Every mode is in view at once: the tabs fill the row between its ends, with nothing to scroll to.
    EXPECT_FALSE(tabs->downButton->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(tabs->upButton->GetFlag(NControlFlag::Visible));
    const NRect first = tabs->GetTabRect(0);
    const NRect last = tabs->GetTabRect(LFOEditorTestEditor::PageCount - 1);
    EXPECT_EQ(first.left, tabs->clientRect.left);
    EXPECT_EQ(last.right, tabs->clientRect.right);
    // A right click on a tab offers no menu of the tabs; a left click still chooses the mode.
    const int32_t x = tabs->windowX + (last.left + last.right) / 2;
    const int32_t y = tabs->windowY + (last.top + last.bottom) / 2;
    Mouse(system, &editor, NSystemEvent::RightDown, x, y, NSystemEvent::RightButton);
    Mouse(system, &editor, NSystemEvent::RightUp, x, y);
    Settle();
    EXPECT_EQ(tabs->tabMenu, nullptr);
    system.AdvanceClock(1000);
    Click(system, &editor, x, y);
    Settle();
    EXPECT_EQ(adapter.modulators[0].mode, LFOPitch);
}

TEST_F(LFOEditorTest, SelectionBindsTheTargetControlsWithTheirEnabledRules) {
    SetTargets(0, {gain, shift, gain});
    NLFO& m = adapter.modulators[0];
    m.TargetAt(2).useFirstRange = true;
    m.TargetAt(1).rangeMode = Interval;
    m.TargetAt(1).range.v.f.value = 0.25;
    LFOEditorTestEditor& editor = Open(0);

    struct Case {
        int32_t row;
        bool useFirstRange, value, maxValue, depth, rangeMode;
        const char* depthText;  // the depth reads in percent
    };
    const Case cases[] = {
        {2, true, false, false, false, false, "100.0%"},  // borrows the first target's range
        {1, true, true, true, false, true, "25.0%"},      // Interval: maximal value instead of depth
        {0, false, true, false, true, true, "100.0%"},    // the first target cannot borrow its own range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Select(editor, c.row);
        EXPECT_EQ(editor.SelectedTarget(), c.row);
        EXPECT_EQ(LFOEditorTestEnabled(editor.useFirstRangeCheck), c.useFirstRange);
        EXPECT_EQ(LFOEditorTestEnabled(editor.valueControl), c.value);
        EXPECT_EQ(LFOEditorTestEnabled(editor.maxValueControl), c.maxValue);
        EXPECT_EQ(LFOEditorTestEnabled(editor.depthControl), c.depth);
        EXPECT_EQ(LFOEditorTestEnabled(editor.rangeModeSwitcher), c.rangeMode);
        EXPECT_EQ(editor.useFirstRangeCheck->GetState(), m.TargetAt(c.row).useFirstRange ? 1 : 0);
        EXPECT_EQ(editor.parameterButton->GetContent()->GetText(), m.TargetAt(c.row).parameterID);
        EXPECT_EQ(NStringTestSupport::Utf8(editor.depthControl->GetValue()->GetDisplayText()), c.depthText);
    }
}

TEST_F(LFOEditorTest, EditsGoIntoTheSelectedTargetAndControlsFollowModelChanges) {
    SetTargets(0, {gain, shift});
    NLFO& m = adapter.modulators[0];
    LFOEditorTestEditor& editor = Open(0);
    Select(editor, 1);
    // An edit of a working value is written into the selected target.
    editor.targetValue.Set(0.25);
    Edited(editor.valueControl);
    editor.targetDepth.Set(0.75);
    Edited(editor.depthControl);
    editor.targetRangeMode.Set(Interval);
    Edited(editor.rangeModeSwitcher);
    EXPECT_DOUBLE_EQ(m.TargetAt(1).value.v.f.value, 0.25);
    EXPECT_DOUBLE_EQ(m.TargetAt(1).range.v.f.value, 0.75);
    EXPECT_EQ(m.TargetAt(1).rangeMode, Interval);
    EXPECT_DOUBLE_EQ(m.TargetAt(0).value.v.f.value, 0.5);
    // The flag boxes write the target under the modulator lock.
    editor.invertCheck->Toggle();
    Settle();
    EXPECT_TRUE(m.TargetAt(1).invert);
    EXPECT_FALSE(m.TargetAt(0).invert);

    // The model changes behind the editor (a host, the modulation layer): the refresh re-reads it.
    m.hostSync.Enabled = 1;
    m.envelope.envelopeMode = EnvelopeAudio;
    m.frequency.v.f.value = 0.5;
    editor.UpdateControls();
    EXPECT_FALSE(LFOEditorTestEnabled(editor.frequencyControl));
    EXPECT_FALSE(LFOEditorTestEnabled(editor.phaseSyncGroupSelector));
    EXPECT_FALSE(LFOEditorTestEnabled(editor.highSpeedCheck));
    EXPECT_TRUE(LFOEditorTestEnabled(editor.thresholdOnControl));
    using LFOEditorTestLogNumber = NValueNumber<double, double, 0, 1>;
    EXPECT_DOUBLE_EQ(static_cast<LFOEditorTestLogNumber*>(editor.frequencyControl->GetValue())->Get(), 0.5);
    m.hostSync.Enabled = 0;
    m.envelope.envelopeMode = EnvelopeMIDI;
    editor.Actualise();
    EXPECT_TRUE(LFOEditorTestEnabled(editor.frequencyControl));
    EXPECT_FALSE(LFOEditorTestEnabled(editor.thresholdOnControl));
    EXPECT_FALSE(LFOEditorTestEnabled(editor.envelopeRMSControl));

    // A target list changed by the model is rebuilt; the selection is clamped into it.
    {
        NSynchronizerHolder hold(GetModulatorLock());
        m.RemoveTarget(1);
    }
    editor.UpdateParameterList(true);
    EXPECT_EQ(editor.targetList->GetCount(), 1);
    EXPECT_EQ(editor.SelectedTarget(), 0);
    EXPECT_EQ(editor.targetValue.Get(), m.TargetAt(0).value.v.f.value);
}

TEST_F(LFOEditorTest, AddInsertsAfterTheSelectedTargetAndCancelChangesNothing) {
    SetTargets(0, {gain, gain, gain, gain, gain});
    NLFO& m = adapter.modulators[0];
    LFOEditorTestEditor& editor = Open(0);
    Select(editor, 2);

    LFOEditorTestChoice = -1;
    editor.OnAddTarget(nullptr);
    EXPECT_EQ(m.TargetCount(), 5);
    EXPECT_EQ(LFOEditorTestPreselected, 0);

    LFOEditorTestChoice = shift;
    editor.OnAddTarget(nullptr);
    Settle();
    ASSERT_EQ(m.TargetCount(), 6);
    EXPECT_EQ(m.TargetAt(3).parameterIndex, shift);
    EXPECT_EQ(editor.SelectedTarget(), 3);
    EXPECT_EQ(editor.targetList->current, 3);
    EXPECT_EQ(editor.targetList->GetItemAt(3)->text, adapter.GetParameterID(shift));

    // Choosing another parameter gives the old one back its value before modulation.
    adapter.SetParameter(shift, 0.9, true);
    m.TargetAt(3).restoreValue = 0.2;
    LFOEditorTestChoice = gain;
    editor.OnChooseTargetParameter(nullptr);
    EXPECT_EQ(LFOEditorTestPreselected, shift);
    EXPECT_EQ(m.TargetAt(3).parameterIndex, gain);
    EXPECT_NEAR(adapter.GetParameter(shift), 0.2, 1e-6);
    EXPECT_EQ(editor.targetList->GetItemAt(3)->text, adapter.GetParameterID(gain));
}

// The buttons answer the keyboard as they answer the mouse: Enter on the button that Tab gave the focus to.
TEST_F(LFOEditorTest, EnterPressesTheFocusedButton) {
    SetTargets(0, {gain, gain});
    NLFO& m = adapter.modulators[0];
    m.mode = LFOEnvelope;  // the follower's page, with the detector's button
    LFOEditorTestEditor& editor = Open(0);
    editor.Show(nullptr);
    Settle();
    Select(editor, 1);
    const auto enter = [&](NControl* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(KeyOnTabbedTo(system, button, NKeyCode::Enter));
        Settle();
    };
    LFOEditorTestChoice = shift;
    enter(editor.addButton);
    ASSERT_EQ(m.TargetCount(), 3);
    EXPECT_EQ(m.TargetAt(2).parameterIndex, shift);
    LFOEditorTestChoice = gain;
    enter(editor.parameterButton);
    EXPECT_EQ(m.TargetAt(2).parameterIndex, gain);
    enter(editor.deleteButton);
    EXPECT_EQ(m.TargetCount(), 2);
    enter(NSettingsTestSupport::FindById(NSettingsTestSupport::FindById(&editor, "Follower"), "Advanced"));
    int32_t advancedWindows = 0;
    for (NControl* window : session.Root().topLevelWindows)
        if (window->id == NString("AdvancedDetectorSettings")) ++advancedWindows;
    EXPECT_EQ(advancedWindows, 1);
}

TEST_F(LFOEditorTest, DeletingTheOnlyTargetIsRefusedWithAnInformationBox) {
    SetTargets(0, {shift});
    NLFO& m = adapter.modulators[0];
    LFOEditorTestEditor& editor = Open(0);
    editor.Show(nullptr);
    Settle();
    NControl* box = nullptr;
    system.AdvanceClock(1000);
    Script script(system, {[&] {
                      const NList<NControl*>& windows = session.Root().topLevelWindows;
                      box = windows[windows.Count() - 1];
                      ASSERT_NE(dynamic_cast<NMessageDialogWindow*>(box), nullptr);
                      Key(system, box, NKeyCode::Enter);
                  }});
    editor.OnDeleteTarget(nullptr);
    EXPECT_NE(box, nullptr);
    ASSERT_EQ(m.TargetCount(), 1);
    EXPECT_EQ(m.TargetAt(0).parameterIndex, shift);
    EXPECT_EQ(editor.targetList->GetCount(), 1);
}

TEST_F(LFOEditorTest, DeletingTargetsClosesUpTheListAndRestoresTheParameter) {
    SetTargets(0, {gain, shift, gain});
    NLFO& m = adapter.modulators[0];
    m.TargetAt(1).value.v.f.value = 0.125;
    LFOEditorTestEditor& editor = Open(0);
    NLFOParameter* first = &m.TargetAt(0);

    // The first of three: the former second and third move up; the first entry object stays.
    adapter.SetParameter(gain, 0.9, true);
    m.TargetAt(0).restoreValue = 0.3;
    editor.DeleteSelectedTarget();
    ASSERT_EQ(m.TargetCount(), 2);
    EXPECT_EQ(&m.TargetAt(0), first);
    EXPECT_EQ(m.TargetAt(0).parameterIndex, shift);
    EXPECT_DOUBLE_EQ(m.TargetAt(0).value.v.f.value, 0.125);
    EXPECT_EQ(m.TargetAt(1).parameterIndex, gain);
    EXPECT_NEAR(adapter.GetParameter(gain), 0.3, 1e-6);
    EXPECT_EQ(editor.targetList->GetItemAt(0)->text, adapter.GetParameterID(shift));

    // The last row while selected: the selection moves to the new last row.
    Select(editor, 1);
    editor.DeleteSelectedTarget();
    Settle();
    ASSERT_EQ(m.TargetCount(), 1);
    EXPECT_EQ(editor.SelectedTarget(), 0);
    EXPECT_EQ(editor.targetList->current, 0);
    EXPECT_EQ(editor.targetList->GetCount(), 1);
}

// The copy and paste caption buttons carry the preset index of the copied modulator's preset manager to the
// manager of the modulator pasted into.
TEST_F(LFOEditorTest, CopyAndPasteButtonsCarryThePresetIndex) {
    NAdapterPresets presets(adapter, NString("QdTestPlugin"));
    presets.Modulator[0].CurrentPresetIndex = 5;
    presets.Modulator[1].CurrentPresetIndex = 2;
    LFOEditorTestEditor& from = Open(0);
    LFOEditorTestEditor& to = Open(1);
    for (NCaptionButton* button : {from.captionButtons[1], to.captionButtons[2]}) {
        NOnItemParams<NCaptionButton*> record;
        record.sender = button;
        record.item = button;
        button->OnCaptionButtonClick.CallNow(record);
        Settle();
    }
    EXPECT_EQ(from.captionButtons[1]->id, NString("ModulatorCopy"));
    EXPECT_EQ(to.captionButtons[2]->id, NString("ModulatorPaste"));
    EXPECT_EQ(presets.Modulator[1].CurrentPresetIndex, 5);
    EXPECT_EQ(presets.Modulator[0].CurrentPresetIndex, 5);
}

TEST_F(LFOEditorTest, CopyAndPasteTransferTheModulatorAndRefuseDamagedContent) {
    SetTargets(0, {gain, shift});
    NLFO& source = adapter.modulators[0];
    source.mode = LFORandom;
    source.frequency.v.f.value = 0.25;
    source.TargetAt(1).invert = true;
    LFOEditorTestEditor& from = Open(0);
    LFOEditorTestEditor& to = Open(1);
    NLFO& target = adapter.modulators[1];

    from.Copy();
    to.Paste();
    Settle();
    ASSERT_EQ(target.TargetCount(), 2);
    EXPECT_EQ(target.TargetAt(0).parameterIndex, gain);
    EXPECT_EQ(target.TargetAt(1).parameterIndex, shift);
    EXPECT_TRUE(target.TargetAt(1).invert);
    EXPECT_EQ(target.mode, LFORandom);
    EXPECT_DOUBLE_EQ(target.frequency.v.f.value, 0.25);
    EXPECT_EQ(to.targetList->GetCount(), 2);
    EXPECT_EQ(to.modeTabs->GetSelected(), LFORandom);

    // Paste follows the synchronisation settings into the sync panel.
    source.SetSyncSettings(true, 3, 1, 0.25);
    from.Copy();
    to.Paste();
    EXPECT_EQ(target.syncLength.v.e.index, 3);
    EXPECT_EQ(static_cast<NValueChoice*>(to.syncPanel->lengthSwitcher->GetValue())->Get(), 3);
    EXPECT_EQ(static_cast<NValueChoice*>(to.syncPanel->typeSwitcher->GetValue())->Get(), 1);
    EXPECT_TRUE(to.syncPanel->enabledButton->IsSwitched());
    EXPECT_FALSE(LFOEditorTestEnabled(to.frequencyControl));

    // Content that is no modulator document is refused and the modulator stays as it was.
    const uint32_t format = RegisterClipboardFormatName(NString(LFOEditorTestEditor::ClipboardFormatName));
    for (const char* damaged : {"not a document", "<Modulator Frequency=\"0.5\""}) {
        SCOPED_TRACE(damaged);
        NClipboard::SetData(format, NString::WidenToUTF16Data(NString(damaged), false));
        EXPECT_THROW(to.Paste(), NException);
        EXPECT_EQ(target.TargetCount(), 2);
        EXPECT_EQ(target.mode, LFORandom);
        EXPECT_DOUBLE_EQ(target.frequency.v.f.value, 0.25);
    }
}

TEST_F(LFOEditorTest, ShiftRandomUndoesTheLastRandomStepOnce) {
    NLFO& m = adapter.modulators[0];
    m.frequency.v.f.value = 0.8;
    LFOEditorTestEditor& editor = Open(0);
    editor.Randomize(true);  // nothing to undo yet
    EXPECT_EQ(LFOEditorTestRandomCalls, 0);
    EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.8);

    editor.Randomize(false);
    editor.Randomize(false);
    EXPECT_EQ(LFOEditorTestRandomCalls, 2);
    EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.2);
    editor.Randomize(true);
    Settle();
    EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.4);  // the state before the second step
    EXPECT_EQ(m.mode, 1);
    EXPECT_EQ(editor.modeTabs->GetSelected(), 1);
    EXPECT_FALSE(editor.UndoAvailable());
    editor.Randomize(true);
    EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.4);
}

// A preset stepper that "mixes" by halving the modulator's frequency, and counts its calls by modulator.
struct LFOEditorTestStepper : NAdapterPresetStepper {
    explicit LFOEditorTestStepper(NAudioEffectPluginToAudioPluginAdapter& owner) : adapter(owner) {}
    void StepPreset(int32_t) override {}
    int32_t CurrentPresetIndex() override { return 0; }
    void SetCurrentPresetIndex(int32_t) override {}
    int32_t GenerateRandomSettingsFromPresets(int32_t modulator) override {
        mixed.push_back(modulator);
        if (modulator < 0) return 0;
        adapter.modulators[modulator].frequency.v.f.value *= 0.5;
        return 4;
    }
    NAudioEffectPluginToAudioPluginAdapter& adapter;
    std::vector<int32_t> mixed;
};

TEST_F(LFOEditorTest, TheRandomButtonMixesPresetsIntoTheSettingsAndShiftClickUndoesIt) {
    GetModulatorEditorHooks().randomize = nullptr;
    LFOEditorTestStepper stepper(adapter);
    adapter.SetPresetStepper(&stepper);
    SetTargets(2, {gain, shift});
    NLFO& m = adapter.modulators[2];
    m.frequency.v.f.value = 0.8;
    LFOEditorTestEditor& editor = Open(2);
    auto click = [&](uint8_t keys) {
        system.SetInputState(keys);
        NOnItemParams<NCaptionButton*> params;
        params.sender = &editor;
        params.item = editor.randomButton;
        editor.randomButton->OnCaptionButtonClick.CallNow(params);
        system.SetInputState(0);
        Settle();
    };
    click(0);
    EXPECT_EQ(stepper.mixed, std::vector<int32_t>{2});
    EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.4);
    EXPECT_EQ(m.TargetCount(), 2);  // the targets stay
    EXPECT_TRUE(editor.UndoAvailable());
    click(NSystemEvent::Shift);
    EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.8);
    EXPECT_EQ(m.TargetCount(), 2);
    EXPECT_FALSE(editor.UndoAvailable());
    click(NSystemEvent::Shift);  // nothing left to undo
    EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.8);
    EXPECT_EQ(stepper.mixed.size(), 1u);
    adapter.SetPresetStepper(nullptr);
}

TEST_F(LFOEditorTest, TargetValuesReadInTheParametersUnitsAndRowChecksEnableTargets) {
    SetTargets(0, {gain, shift});
    NLFO& m = adapter.modulators[0];
    LFOEditorTestEditor& editor = Open(0);
    Select(editor, 1);
    editor.targetValue.Set(0.75);
    EXPECT_EQ(editor.targetValue.FormatValue(), adapter.GetParameterValueNameFrom01(shift, 0.75));
    // The parameter's own text reads back into the target, and one beyond its range stores the limit.
    const NString text = editor.targetValue.FormatValue();
    editor.targetValue.Set(0.1);
    EXPECT_TRUE(editor.targetValue.ParseText(text));
    Edited(editor.valueControl);
    EXPECT_NEAR(m.TargetAt(1).value.v.f.value, 0.75, 1e-3);
    EXPECT_TRUE(editor.targetValue.ParseText(NString("1000")));
    Edited(editor.valueControl);
    EXPECT_DOUBLE_EQ(m.TargetAt(1).value.v.f.value, 1.0);

    // A row's check box enables or disables the target at that row.
    const bool before = m.TargetAt(1).enabled;
    editor.targetList->SetItemCheck(1, before ? 0 : 1, true);
    Settle();
    EXPECT_EQ(m.TargetAt(1).enabled, !before);
}

TEST_F(LFOEditorTest, ValueControlsFollowTheEditorMode) {
    GetModulatorEditorHooks().editorMode = &LFOEditorTestEditorMode;
    for (int32_t mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        LFOEditorTestMode = mode;
        LFOEditorTestEditor& editor = Open(0);
        EXPECT_EQ(editor.editorMode, mode);
        ASSERT_FALSE(editor.valueControls.empty());
        for (NControlValue* control : editor.valueControls) {
            if (control->id == NString("Threshold")) continue;  // the follower's threshold is always a slider
            EXPECT_EQ(dynamic_cast<NKnob*>(control) != nullptr, mode == 1) << NStringTestSupport::Utf8(control->id);
            EXPECT_EQ(dynamic_cast<NValueButton*>(control) != nullptr, mode == 2);
            EXPECT_EQ(dynamic_cast<NTracker*>(control) != nullptr, mode == 0);
        }
    }
}

// The pitch detector's threshold is a level 0 to 1 without the square-law scale, stepping as the levels do.
TEST_F(LFOEditorTest, ThePitchThresholdStepsAsALevel) {
    LFOEditorTestEditor& editor = Open(0);
    int32_t found = 0;
    for (NControlValue* control : editor.valueControls) {
        auto* volume = dynamic_cast<NValueVolume*>(control->GetValue());
        if (control->id != NString("Threshold") || volume == nullptr) continue;
        ++found;
        EXPECT_DOUBLE_EQ(volume->minimum, 0.0);
        EXPECT_DOUBLE_EQ(volume->maximum, 1.0);
        EXPECT_DOUBLE_EQ(volume->increment, static_cast<double>(0.0004f));
        EXPECT_DOUBLE_EQ(volume->maximalIncrement, static_cast<double>(0.1f));
    }
    EXPECT_EQ(found, 1);
}

// The envelope page's shape takes the height the values above it leave: a taller window, a taller shape.
TEST_F(LFOEditorTest, TheEnvelopeShapeFillsThePage) {
    LFOEditorTestEditor& editor = Open(0);
    NControl* page = editor.adsrEditor->parent;
    editor.modeTabs->SetValue(NValueLink<int32_t>(int32_t(LFOMIDIEnvelope)), true);
    editor.Show(nullptr);
    Settle();
    editor.SetSize(900, 1400);
    Settle();
    ASSERT_TRUE(page->GetFlag(NControlFlag::Visible));
    const NRect area = page->GetRectInWindow();
    const NRect shape = editor.adsrEditor->GetRectInWindow();
    EXPECT_GT(shape.top, editor.thresholdOffControl->GetRectInWindow().bottom);
    EXPECT_GE(shape.bottom, area.bottom - 12);
}

TEST_F(LFOEditorTest, PanelSwitchesEnableTheirContentAndTheAdvancedWindowIsReplaced) {
    NLFO& m = adapter.modulators[0];
    m.follower.project = true;
    m.randomizer.project = false;
    m.midiResetEnabled = false;
    LFOEditorTestEditor& editor = Open(0);
    EXPECT_TRUE(LFOEditorTestContentEnabled(editor.projectionPanels[0]));
    EXPECT_FALSE(LFOEditorTestContentEnabled(editor.projectionPanels[2]));
    EXPECT_FALSE(LFOEditorTestContentEnabled(editor.midiResetPanel));
    m.follower.project = false;
    m.randomizer.project = true;
    editor.OnProjectionSwitch(nullptr);
    EXPECT_FALSE(LFOEditorTestContentEnabled(editor.projectionPanels[0]));
    EXPECT_TRUE(LFOEditorTestContentEnabled(editor.projectionPanels[2]));
    m.midiResetEnabled = true;
    editor.OnMIDIResetSwitch(nullptr);
    EXPECT_TRUE(LFOEditorTestContentEnabled(editor.midiResetPanel));

    // Two presses leave one advanced window.
    auto advancedWindows = [&] {
        int32_t n = 0;
        for (NControl* window : session.Root().topLevelWindows)
            if (window->id == NString("AdvancedDetectorSettings")) ++n;
        return n;
    };
    editor.OnAdvancedDetectorSettings(nullptr);
    Settle();
    editor.OnAdvancedDetectorSettings(nullptr);
    Settle();
    EXPECT_EQ(advancedWindows(), 1);
}

// Stored values out of range are shown clamped and stay as they are in the modulator until the user chooses
// another; a refresh from the modulator shows them clamped again.
TEST_F(LFOEditorTest, OutOfRangeSyncGroupAndResetChannelAreShownClampedAndKept) {
    NLFO& m = adapter.modulators[0];
    m.phaseSyncGroup = 9;
    m.resetChannel = 40;
    LFOEditorTestEditor& editor = Open(0);
    auto shownChannel = [&] { return static_cast<NValueChoice*>(editor.resetChannelSwitcher->GetValue())->Get(); };
    for (int32_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "built" : "refreshed");
        if (pass == 1) {
            m.phaseSyncGroup = -3;
            m.resetChannel = -1;
            editor.UpdateControls();
        }
        EXPECT_EQ(editor.phaseSyncGroupSelector->GetSelected(), pass == 0 ? NLFO::MaxPhaseSyncGroup : 0);
        EXPECT_EQ(shownChannel(), pass == 0 ? 16 : 0);
        EXPECT_EQ(m.phaseSyncGroup, pass == 0 ? 9 : -3);
        EXPECT_EQ(m.resetChannel, pass == 0 ? 40 : -1);
    }
    // The user's choice goes into the modulator.
    editor.Show(nullptr);
    Settle();
    NSelector* selector = editor.phaseSyncGroupSelector;
    const NRect cell = selector->GetItemRect(2);
    ASSERT_FALSE(cell.IsEmpty());
    system.AdvanceClock(1000);
    Click(system, &editor, selector->windowX + (cell.left + cell.right) / 2,
          selector->windowY + (cell.top + cell.bottom) / 2);
    Settle();
    EXPECT_EQ(m.phaseSyncGroup, 2);
    static_cast<NValueChoice*>(editor.resetChannelSwitcher->GetValue())->Set(5);
    Edited(editor.resetChannelSwitcher);
    EXPECT_EQ(m.resetChannel, 5);
}

// Counts the automation a host adapter receives.
class LFOEditorTestHost : public NAudioPluginAdapter {
public:
    int64_t SendAutomation(int32_t, double) override {
        ++sent;
        return 0;
    }
    void SendBypassAutomation() override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t, int32_t) override { return true; }
    int32_t sent = 0;
};

TEST_F(LFOEditorTest, ControlsOfAutomatedSettingsSendTheirHostParameter) {
    NLFO& m = adapter.modulators[0];
    NAudioPlugin::AutomationAdapter hostParameter;
    hostParameter.plugin = &adapter;
    hostParameter.firstIndex = gain;
    hostParameter.subValueCount = 1;
    void* const savedFrequency = m.frequency.hostParameter;
    void* const savedLength = m.syncLength.hostParameter;
    m.frequency.hostParameter = &hostParameter;
    m.syncLength.hostParameter = &hostParameter;
    LFOEditorTestEditor& editor = Open(0);
    LFOEditorTestHost host;
    adapter.SetAdapter(&host);
    struct Case {
        NControl* control;
        int32_t sent;
    };
    const Case cases[] = {
        {editor.frequencyControl, 1}, {editor.syncPanel->lengthSwitcher, 1}, {editor.valueControl, 0}};
    // The link is kept in the control's data table under "Apch", whose search starts at slot 10.
    const int32_t linkKey = NSystemDataKey('A', 'p', 'c', 'h');
    EXPECT_EQ(NSystemDataTable<16>::HomeSlot(linkKey), 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(NStringTestSupport::Utf8(c.control->id));
        EXPECT_EQ(c.control->systemData.IndexOf(linkKey) >= 0, c.sent != 0);
        host.sent = 0;
        NOnNotifyParams params;
        params.sender = c.control;
        editor.OnSendParameterAutomation(&params);
        EXPECT_EQ(host.sent, c.sent);
    }
    adapter.SetAdapter(nullptr);
    m.frequency.hostParameter = savedFrequency;
    m.syncLength.hostParameter = savedLength;
}

TEST_F(LFOEditorTest, SideChainBoxesOnlyWithASideChainInput) {
    struct Case {
        int32_t channelsPerGroup;
        bool boxes;
    };
    // The effect takes a main and a side-chain input.
    ASSERT_NE(adapter.EffectHost(), nullptr);
    adapter.EffectHost()->Description()->fields1[0] = 2;
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.channelsPerGroup);
        adapter.channelsPerGroup = c.channelsPerGroup;
        LFOEditorTestEditor& editor = Open(0);
        for (NCheckBox* box : editor.sideChainChecks) EXPECT_EQ(box != nullptr, c.boxes);
        if (!c.boxes) continue;
        // One field serves the three pages.
        editor.sideChainChecks[0]->Toggle();
        Settle();
        EXPECT_NE(adapter.modulators[0].sideChain.v.s.value, 0);
        EXPECT_EQ(editor.sideChainChecks[2]->GetState(), 1);
    }
}

}  // namespace

// Blocks modulate on their own thread while the editor rebuilds its target list again and again: the two
// share only the modulators' lock, and the list shows both targets when the blocks stop.
TEST_F(LFOEditorTest, TargetListRebuildsWhileBlocksModulate) {
    SetTargets(0, {gain, shift});
    NLFO& m = adapter.modulators[0];
    SetSwitch(m.enabled, true);
    LFOEditorTestEditor& editor = Open(0);
    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&] {
        NAdapterTestSupport::Buffers b(64);
        while (!done.load() || blocks.load() == 0) {
            adapter.ProcessAudio(b.In(), b.Out(), 64, true);
            blocks.fetch_add(1);
        }
    });
    for (int32_t k = 0; k < 200; ++k) editor.UpdateParameterList(true);
    done.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(editor.targetList->GetCount(), 2);
    // The editor shows the target's value from its own storage, never from inside the entry.
    EXPECT_EQ(editor.targetValue.Get(), m.TargetAt(editor.SelectedTarget()).value.v.f.value);
    EXPECT_NE(editor.targetValue.Variable(), &m.TargetAt(editor.SelectedTarget()).value.v.f.value);
}

// A target's shape as three points at levels a, b and c.
void LFOEditorTestSetShape(NEnvelope& shape, double a, double b, double c) {
    shape.points.Clear();
    shape.points.Add(NEnvelopePoint(0.0, a));
    shape.points.Add(NEnvelopePoint(0.5, b));
    shape.points.Add(NEnvelopePoint(1.0, c));
}

TEST_F(LFOEditorTest, TheShapeGraphEditsACopyThatGoesBackIntoTheTarget) {
    SetTargets(0, {gain, shift});
    NLFO& m = adapter.modulators[0];
    {
        NSynchronizerHolder hold(GetModulatorLock());
        LFOEditorTestSetShape(m.TargetAt(1).shape, 0.2, 1.0, 0.4);
        m.TargetAt(1).RebuildShape();
    }
    LFOEditorTestEditor& editor = Open(0);
    Select(editor, 1);
    NEnvelope* shown = editor.shapeGraph->graph.GetEnvelope();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, &m.TargetAt(1).shape);
    ASSERT_EQ(shown->points.Count(), 3);
    EXPECT_EQ(shown->points[1].y, 1.0);

    // An edit of the graph's copy goes into the target with its evaluator; the other target keeps its own.
    shown->points[1].y = 0.0;
    shown->points.Add(NEnvelopePoint(1.0, 0.4));
    shown->points[2].x = 0.75;
    Edited(editor.shapeGraph);
    const NLFOParameter& t = m.TargetAt(1);
    ASSERT_EQ(t.shape.points.Count(), 4);
    EXPECT_EQ(t.shape.points[1].y, 0.0);
    EXPECT_EQ(t.shape.points[2].x, 0.75);
    NEnvelopeComputer reference;
    reference.BuildSegments(t.shape);
    EXPECT_EQ(m.TargetAt(1).shapeComputer.ComputeAt(0.5), reference.ComputeAt(0.5));
    EXPECT_EQ(m.TargetAt(0).shape.points.Count(), 2);

    // Shown again, each target shows its own shape.
    Select(editor, 0);
    EXPECT_EQ(editor.shapeGraph->graph.GetEnvelope()->points.Count(), 2);
    Select(editor, 1);
    ASSERT_EQ(editor.shapeGraph->graph.GetEnvelope()->points.Count(), 4);
    EXPECT_EQ(editor.shapeGraph->graph.GetEnvelope()->points[2].x, 0.75);
}

// Blocks evaluate the shape of an enabled target while the editor reads and writes shapes of changing sizes.
TEST_F(LFOEditorTest, ShapesGoBothWaysWhileBlocksModulate) {
    SetTargets(0, {gain, shift});
    NLFO& m = adapter.modulators[0];
    {
        NSynchronizerHolder hold(GetModulatorLock());
        for (int32_t i = 0; i < 2; ++i) m.TargetAt(i).shapeEnabled = true;
    }
    SetSwitch(m.enabled, true);
    LFOEditorTestEditor& editor = Open(0);
    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&] {
        NAdapterTestSupport::Buffers b(64);
        while (!done.load() || blocks.load() == 0) {
            adapter.ProcessAudio(b.In(), b.Out(), 64, true);
            blocks.fetch_add(1);
        }
    });
    for (int32_t k = 0; k < 100; ++k) {
        Select(editor, k % 2);
        NEnvelope& shown = *editor.shapeGraph->graph.GetEnvelope();
        LFOEditorTestSetShape(shown, 0.0, 0.1 * (k % 10), 1.0);
        for (int32_t extra = 0; extra < k % 4; ++extra) shown.points.Insert(1, NEnvelopePoint(0.25, 0.5));
        Edited(editor.shapeGraph);
    }
    done.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    // The last edit (k = 99: target 1, three points and three more) stands in the target.
    Select(editor, 1);
    EXPECT_EQ(m.TargetAt(1).shape.points.Count(), 6);
    EXPECT_EQ(editor.shapeGraph->graph.GetEnvelope()->points.Count(), 6);
}

// The blocks wait on the modulators' lock: what the editor does while it holds it allocates nothing, whatever
// it has to make room for (a target added to a full list, a shape of another size, a new parameter's ID).
TEST_F(LFOEditorTest, TargetEditsAllocateNothingWhileTheModulatorsLockIsHeld) {
    SetTargets(0, {gain, shift});
    NLFO& m = adapter.modulators[0];
    LFOEditorTestEditor& editor = Open(0);
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"select", [&] { Select(editor, 1); }, [&] { EXPECT_EQ(editor.SelectedTarget(), 1); }},
        {"row check",
         [&] {
             editor.targetList->SetItemCheck(1, 0, true);
             Settle();
         },
         [&] { EXPECT_FALSE(m.TargetAt(1).enabled); }},
        {"shape",
         [&] {
             editor.shapeGraph->graph.GetEnvelope()->points.Insert(1, NEnvelopePoint(0.5, 0.25));
             Edited(editor.shapeGraph);
         },
         [&] { EXPECT_EQ(m.TargetAt(1).shape.points.Count(), 3); }},
        {"reselect", [&] { Select(editor, 0); }, [&] { EXPECT_EQ(editor.SelectedTarget(), 0); }},
        {"value",
         [&] {
             editor.targetValue.Set(0.375);
             Edited(editor.valueControl);
         },
         [&] { EXPECT_EQ(m.TargetAt(0).value.v.f.value, 0.375); }},
        // The first entry object stays and takes over the second with its shape.
        {"delete the first", [&] { editor.DeleteSelectedTarget(); },
         [&] {
             ASSERT_EQ(m.TargetCount(), 1);
             EXPECT_EQ(m.TargetAt(0).parameterIndex, shift);
             EXPECT_EQ(m.TargetAt(0).shape.points.Count(), 3);
         }},
        {"add",
         [&] {
             LFOEditorTestChoice = gain;
             editor.OnAddTarget(nullptr);
         },
         [&] { ASSERT_EQ(m.TargetCount(), 2); }},
        {"add to a full list",
         [&] {
             for (int32_t k = 0; k < 8; ++k) editor.OnAddTarget(nullptr);
         },
         [&] { EXPECT_EQ(m.TargetCount(), 10); }},
        {"change",
         [&] {
             LFOEditorTestChoice = shift;
             editor.OnChooseTargetParameter(nullptr);
         },
         [&] { EXPECT_EQ(m.TargetAt(editor.SelectedTarget()).parameterIndex, shift); }},
        {"delete",
         [&] {
             Select(editor, 2);
             editor.DeleteSelectedTarget();
         },
         [&] { EXPECT_EQ(m.TargetCount(), 9); }},
        {"stop a recording",
         [&] {
             m.StartRecording(false);
             m.TargetAt(3).recordedMinimum = m.TargetAt(3).recordedMaximum = 0.5;
             m.TargetAt(3).maxValue.v.f.value = m.TargetAt(3).value.v.f.value;
             m.StopRecording();
         },
         [&] { EXPECT_EQ(m.TargetCount(), 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NModulationLocksTestSupport::HeldLockAllocations held;
        c.edit();
        EXPECT_GT(held.Takes(), 0);
        EXPECT_EQ(held.Count(), 0);
        c.check();
    }
}

// The caption commands read or write the whole modulator, its targets included: the target entries are copied
// or read before the modulators' lock, which is held only to exchange them.
TEST_F(LFOEditorTest, CaptionCommandsAllocateNothingWhileTheModulatorsLockIsHeld) {
    SetTargets(0, {gain, shift});
    NLFO& m = adapter.modulators[0];
    {
        NSynchronizerHolder hold(GetModulatorLock());
        m.TargetAt(1).shapeEnabled = true;
        m.TargetAt(1).shape.points.Insert(1, NEnvelopePoint(0.5, 0.25));
    }
    m.frequency.v.f.value = 0.25;
    LFOEditorTestEditor& editor = Open(0);
    LFOEditorTestEditor& other = Open(1);
    NLFO& pasted = adapter.modulators[1];
    struct Case {
        const char* name;
        bool processing;       // whether the command holds the processing lock too
        bool processingClean;  // whether it allocates nothing while holding it
        std::function<void()> command;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"copy", true, true, [&] { editor.Copy(); }, [] {}},
        {"paste", true, true,
         [&] {
             other.Paste();
             Settle();
         },
         [&] {
             ASSERT_EQ(pasted.TargetCount(), 2);
             EXPECT_EQ(pasted.TargetAt(1).parameterIndex, shift);
             EXPECT_EQ(pasted.TargetAt(1).shape.points.Count(), 3);
             EXPECT_DOUBLE_EQ(pasted.frequency.v.f.value, 0.25);
         }},
        {"random", true, true, [&] { editor.Randomize(false); },
         [&] {
             EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.125);
             EXPECT_TRUE(editor.UndoAvailable());
         }},
        {"undo the random step", true, true,
         [&] {
             editor.Randomize(true);
             Settle();
         },
         [&] {
             EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.25);
             ASSERT_EQ(m.TargetCount(), 2);
             EXPECT_EQ(m.TargetAt(1).shape.points.Count(), 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NModulationLocksTestSupport::HeldLockAllocations held;
        c.command();
        EXPECT_GT(held.TakesOf(GetModulatorLock()), 0);
        EXPECT_EQ(held.TakesOf(adapter.ProcessingLock()) > 0, c.processing);
        EXPECT_EQ(held.CountWhileHolding(GetModulatorLock()), 0);
        if (c.processingClean) {
            EXPECT_EQ(held.CountWhileHolding(adapter.ProcessingLock()), 0);
        }
        if (!c.processing) {
            EXPECT_EQ(held.Count(), 0);
        }
        c.check();
    }
}

// A host loads a state on its own thread while the editor shows a target that the load replaces. Until the
// editor's tick delivers the notice, painting and clicking the editor reads and writes nothing of the freed
// entry, and an edit meant for the old target does not land on the entry that now stands at its position.
TEST_F(LFOEditorTest, AStateLoadOnAHostThreadLeavesTheOpenEditorNothingToDangle) {
    NLFO& m = adapter.modulators[0];
    SetTargets(0, {shift, gain});
    {
        NSynchronizerHolder hold(GetModulatorLock());
        m.TargetAt(1).value.v.f.value = 0.25;
        m.TargetAt(1).shapeEnabled = true;
    }
    NXMLItem state;
    adapter.Store(NStorage{true, &state});
    {
        NSynchronizerHolder hold(GetModulatorLock());
        m.RemoveAllButFirst();
    }
    SetTargets(0, {gain, shift});
    LFOEditorTestEditor& editor = Open(0);
    Select(editor, 1);
    ASSERT_EQ(editor.SelectedTarget(), 1);
    NWindow::PrepareToShow(&editor);
    adapter.SetEditorOpen(true);  // this thread is the editor's

    std::thread host([&] { adapter.Store(NStorage{false, &state}); });
    host.join();
    ASSERT_EQ(m.TargetCount(), 2);
    ASSERT_EQ(m.TargetAt(1).parameterIndex, gain);

    // Before the tick: a repaint, a drag on the value control and a click on each target control.
    NBitmap picture;
    system.CaptureWindowBitmap(&editor, picture);
    SendToControl(editor.valueControl, NSystemEvent::LeftDown, 2, 2, NSystemEvent::LeftButton);
    SendToControl(editor.valueControl, NSystemEvent::MouseMove, 1, 1, NSystemEvent::LeftButton);
    SendToControl(editor.valueControl, NSystemEvent::LeftUp, 1, 1);
    for (NControl* control : {static_cast<NControl*>(editor.invertCheck), static_cast<NControl*>(editor.shapeGraph)}) {
        SendToControl(control, NSystemEvent::LeftDown, 3, 3, NSystemEvent::LeftButton);
        SendToControl(control, NSystemEvent::LeftUp, 3, 3);
    }
    editor.targetValue.Set(0.875);
    Edited(editor.valueControl);
    Settle();
    system.CaptureWindowBitmap(&editor, picture);
    EXPECT_EQ(m.TargetAt(1).value.v.f.value, 0.25);
    EXPECT_FALSE(m.TargetAt(1).invert);

    // The tick's notice shows the loaded target.
    editor.UpdateParameterList(true);
    EXPECT_EQ(editor.targetList->GetItemAt(1)->text, adapter.GetParameterID(gain));
    EXPECT_EQ(editor.targetValue.Get(), 0.25);
    EXPECT_TRUE(editor.shapeEnabledButton->IsSwitched());
    adapter.SetEditorOpen(false);
}
