#include "editor/multiparameters/NMultiParameterEditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/edit/NEdit.h"
#include "controls/lists/NListBoxItem.h"
#include "controls/lists/NListBoxT.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "core/containers/NDataBlock.h"
#include "core/threads/NLock.h"
#include "dialogs/NMessageDialogWindow.h"
#include "editor/multiparameters/NMultiParameterControls.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/NModulationLocksTestSupport.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueUnits.h"

namespace {

using namespace NGuiTestSupport;
using NMultiParameterEditorTestAdapter = NAdapterTestSupport::TestAdapter;

// An adapter, the editor-side controls and an open editor window of one multiparameter; the parameter
// chooser answers with `choice` and counts its calls.
class NMultiParameterEditorTest : public ::testing::Test {
protected:
    NMultiParameterEditorTest() : session(new NTestStyle), system(session.System()), controls(adapter) {
        savedChooser = NMultiParameterEditor::parameterChooser;
        NMultiParameterEditor::parameterChooser = [this](NControl*, NModulationHost&, int32_t current) {
            ++chooserCalls;
            chooserCurrent = current;
            return choice;
        };
    }
    ~NMultiParameterEditorTest() override {
        for (auto& owned : controls.ownedEditors) owned.Reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        NMultiParameterEditor::parameterChooser = savedChooser;
    }

    NMultiParameterEditor* Open(int32_t index) {
        controls.OpenMultiParameterEditor(index);
        Settle();
        return controls.openEditors[index];
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    // Targets of multiparameter m pointing at the parameters given, each ID filled.
    void SetTargets(NMultiParameter& m, std::initializer_list<int32_t> parameters) {
        NSynchronizerHolder hold(GetMultiParameterLock());
        m.RemoveAllButFirst();
        bool first = true;
        for (int32_t p : parameters) {
            if (first) {
                m.TargetAt(0).parameterIndex = p;
                m.TargetAt(0).parameterID = adapter.GetParameterID(p);
                m.TargetAt(0).enabled = true;
                first = false;
                continue;
            }
            auto entry = std::make_unique<NParameterToEdit>();
            entry->parameterIndex = p;
            entry->parameterID = adapter.GetParameterID(p);
            m.AppendTarget(std::move(entry));
        }
    }
    std::vector<int32_t> TargetParameters(NMultiParameter& m) {
        NSynchronizerHolder hold(GetMultiParameterLock());
        std::vector<int32_t> out;
        for (int32_t i = 0; i < m.TargetCount(); ++i) out.push_back(m.TargetAt(i).parameterIndex);
        return out;
    }

    NMultiParameterEditorTestAdapter adapter;
    Session session;
    NWindowSystemOffscreen& system;
    NMultiParameterControls controls;
    NMultiParameterEditor::ParameterChooser savedChooser;
    int32_t choice = -1;
    int32_t chooserCalls = 0;
    int32_t chooserCurrent = -1;
};

TEST_F(NMultiParameterEditorTest, OpeningCaptionsTheWindowAndReplacesAnOlderOne) {
    NMultiParameterEditor* first = Open(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->caption, NString("Multiparameter 3"));
    EXPECT_EQ(first->id, NString("MultiParameterEditor"));
    EXPECT_EQ(NMultiParameterControls::IndexOf(first), 2);
    EXPECT_EQ(controls.ownedEditors[2].Get(), first);

    NMultiParameterEditor* second = Open(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(controls.ownedEditors[2].Get(), second);
    EXPECT_EQ(controls.openEditors[2], second);
    EXPECT_EQ(controls.openEditors[1], nullptr);

    // Closing forgets the open editor; the window stays owned.
    NWindow::Close(second, 2);
    Settle();
    EXPECT_EQ(controls.openEditors[2], nullptr);
    EXPECT_EQ(controls.ownedEditors[2].Get(), second);
}

TEST_F(NMultiParameterEditorTest, ARecordingMultiparameterStopsRecordingInsteadOfOpening) {
    NMultiParameter& m = adapter.multiParameters[1];
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        m.StartRecording(false);
    }
    ASSERT_TRUE(m.recording);
    EXPECT_EQ(Open(1), nullptr);
    EXPECT_FALSE(m.recording);
    EXPECT_EQ(controls.ownedEditors[1].Get(), nullptr);
}

TEST_F(NMultiParameterEditorTest, AddChangeAndDeleteTargets) {
    ASSERT_GE(adapter.GetParameterCount(), 2);
    NMultiParameter& m = adapter.multiParameters[0];
    SetTargets(m, {0});
    NMultiParameterEditor* editor = Open(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->list->GetCount(), 1);

    // A cancelled choice changes nothing.
    choice = -1;
    editor->OnAddTarget(nullptr);
    EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{0}));

    // Added after the selection, which moves to it; the target starts enabled, its restore value captured.
    adapter.SetParameter(1, 0.25, true);
    choice = 1;
    editor->OnAddTarget(nullptr);
    EXPECT_EQ(chooserCurrent, 0);
    EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(editor->selectedTarget, 1);
    EXPECT_EQ(editor->list->GetCount(), 2);
    EXPECT_EQ(editor->list->current, 1);
    EXPECT_TRUE(m.TargetAt(1).enabled);
    EXPECT_EQ(m.TargetAt(1).parameterID, adapter.GetParameterID(1));
    EXPECT_DOUBLE_EQ(m.TargetAt(1).restoreValue, 0.25);
    EXPECT_EQ(editor->parameterButton->GetContent()->text, adapter.GetParameterID(1));

    // The selected target takes another parameter; the chooser starts at its current one.
    choice = 0;
    editor->OnChangeTarget(nullptr);
    EXPECT_EQ(chooserCurrent, 1);
    EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(editor->list->GetItemAt(1)->text, adapter.GetParameterID(0));

    // Deleting the first of three leaves the others, in order; the selection stays inside the list.
    choice = 1;
    editor->OnAddTarget(nullptr);
    EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{0, 0, 1}));
    editor->selectedTarget = 0;
    editor->OnDeleteTarget(nullptr);
    EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{0, 1}));
    editor->selectedTarget = 1;
    editor->OnDeleteTarget(nullptr);
    EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{0}));
    EXPECT_EQ(editor->selectedTarget, 0);
    EXPECT_EQ(editor->list->GetCount(), 1);
}

// The blocks wait on the multiparameters' lock: what the editor does while it holds it allocates nothing,
// whatever it has to make room for (a target added to a full list, a new parameter's ID, new texts).
TEST_F(NMultiParameterEditorTest, EditsAllocateNothingWhileTheMultiparametersLockIsHeld) {
    ASSERT_GE(adapter.GetParameterCount(), 2);
    NMultiParameter& m = adapter.multiParameters[0];
    SetTargets(m, {0, 1});
    NMultiParameterEditor* editor = Open(0);
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"add",
         [&] {
             choice = 1;
             editor->OnAddTarget(nullptr);
         },
         [&] {
             EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{0, 1, 1}));
         }},
        {"add to a full list",
         [&] {
             for (int32_t k = 0; k < 8; ++k) editor->OnAddTarget(nullptr);
         },
         [&] { EXPECT_EQ(m.TargetCount(), 11); }},
        {"change",
         [&] {
             choice = 0;
             editor->OnChangeTarget(nullptr);
         },
         [&] { EXPECT_EQ(m.TargetAt(editor->selectedTarget).parameterID, adapter.GetParameterID(0)); }},
        {"delete",
         [&] {
             editor->selectedTarget = 2;
             editor->OnDeleteTarget(nullptr);
         },
         [&] { EXPECT_EQ(m.TargetCount(), 10); }},
        {"delete the first",
         [&] {
             editor->selectedTarget = 0;
             editor->OnDeleteTarget(nullptr);
         },
         [&] { EXPECT_EQ(m.TargetCount(), 9); }},
        {"value",
         [&] {
             editor->targetValue->Set(0.625);
             NOnNotifyParams edited;
             edited.sender = editor->valueControl;
             editor->valueControl->changed.CallNow(edited);
         },
         [&] { EXPECT_EQ(m.TargetAt(editor->selectedTarget).value.v.f.value, 0.625); }},
        {"texts",
         [&] {
             editor->nameEdit->SetText(NString("Drive"));
             editor->groupEdit->SetText(NString("Tone"));
             editor->infoEdit->SetText(NString("More drive"));
             editor->OnTextsChanged(nullptr);
         },
         [&] { EXPECT_EQ(m.info, NString("More drive")); }},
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

// Copy and paste carry the whole multiparameter: the document is built or parsed and every entry made before
// the locks, so the blocks never wait on an allocation.
TEST_F(NMultiParameterEditorTest, CopyAndPasteAllocateNothingWhileTheLocksAreHeld) {
    NMultiParameter& m = adapter.multiParameters[0];
    SetTargets(m, {1, 0});
    m.name = NString("Sweep");
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        m.TargetAt(1).shape.points.Insert(1, NEnvelopePoint(0.5, 0.25));
    }
    NMultiParameterEditor* editor = Open(0);
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* name;
        bool processing;  // whether the command holds the processing lock too
        std::function<void()> prepare;
        std::function<void()> command;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"copy", true, [] {}, [&] { editor->OnCopy(nullptr); }, [] {}},
        {"paste", true,
         [&] {
             SetTargets(m, {0});
             m.name = NString("Other");
         },
         [&] { editor->OnPaste(nullptr); },
         [&] {
             EXPECT_EQ(m.name, NString("Sweep"));
             EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{1, 0}));
             EXPECT_EQ(m.TargetAt(1).shape.points.Count(), 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        NModulationLocksTestSupport::HeldLockAllocations held;
        c.command();
        EXPECT_GT(held.TakesOf(GetMultiParameterLock()), 0);
        EXPECT_EQ(held.TakesOf(adapter.ProcessingLock()) > 0, c.processing);
        EXPECT_EQ(held.Count(), 0);
        c.check();
    }
}

TEST_F(NMultiParameterEditorTest, TheLastTargetIsNotDeleted) {
    NMultiParameter& m = adapter.multiParameters[3];
    SetTargets(m, {1});
    NMultiParameterEditor* editor = Open(3);
    ASSERT_NE(editor, nullptr);
    bool boxShown = false;
    {
        Script script(system, {[&] {
                          const NList<NControl*>& windows = session.Root().topLevelWindows;
                          auto* box = dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
                          boxShown = box != nullptr;
                          if (box != nullptr) NWindow::Close(box, 2);
                      }});
        editor->OnDeleteTarget(nullptr);
    }
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{1}));
}

TEST_F(NMultiParameterEditorTest, EnabledRulesFollowTheSelectedTarget) {
    NMultiParameter& m = adapter.multiParameters[0];
    SetTargets(m, {0, 1, 0});
    m.TargetAt(0).rangeMode = Interval;
    m.TargetAt(1).rangeMode = UpAndDown;
    m.TargetAt(2).useFirstRange = true;
    NMultiParameterEditor* editor = Open(0);
    ASSERT_NE(editor, nullptr);
    struct Case {
        int32_t target;
        bool useFirst, value, maxValue, depth, rangeMode;
    };
    const Case cases[] = {
        {0, false, true, true, false, true},    // Interval: the maximal value instead of the depth
        {1, true, true, false, true, true},     // another mode: the depth
        {2, true, false, false, false, false},  // the first target's range: nothing of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        editor->list->SetSelectedIndex(c.target, false);
        editor->OnTargetSelected(nullptr);
        EXPECT_EQ(editor->selectedTarget, c.target);
        EXPECT_EQ(editor->useFirstRangeCheck->IsEnabledInTree(), c.useFirst);
        EXPECT_EQ(editor->valueControl->IsEnabledInTree(), c.value);
        EXPECT_EQ(editor->maxValueControl->IsEnabledInTree(), c.maxValue);
        EXPECT_EQ(editor->depthControl->IsEnabledInTree(), c.depth);
        EXPECT_EQ(editor->rangeModeSwitcher->IsEnabledInTree(), c.rangeMode);
    }
}

TEST_F(NMultiParameterEditorTest, TargetValuesSyncBothWays) {
    NMultiParameter& m = adapter.multiParameters[0];
    SetTargets(m, {0, 1});
    m.TargetAt(1).value.v.f.value = 0.2;
    m.TargetAt(1).range.v.f.value = 0.6;
    NMultiParameterEditor* editor = Open(0);
    ASSERT_NE(editor, nullptr);
    editor->list->SetSelectedIndex(1, false);
    editor->OnTargetSelected(nullptr);
    EXPECT_DOUBLE_EQ(editor->targetValue->Get(), 0.2);
    EXPECT_DOUBLE_EQ(editor->targetDepth->Get(), 0.6);
    // Value and MaxValue step by the standard thousandth of their range and ten times that.
    for (const NValueNumber<double, double, 0, 0>* v : {editor->targetValue, editor->targetMaxValue}) {
        EXPECT_DOUBLE_EQ(v->increment, 0.001);
        EXPECT_DOUBLE_EQ(v->maximalIncrement, 0.01);
    }

    // A control's edit reaches the selected target only.
    editor->valueControl->SetPosition(0.75, false);
    editor->depthControl->SetPosition(0.1, false);
    Settle();
    EXPECT_DOUBLE_EQ(m.TargetAt(1).value.v.f.value, 0.75);
    EXPECT_DOUBLE_EQ(m.TargetAt(1).range.v.f.value, 0.1);
    EXPECT_DOUBLE_EQ(m.TargetAt(0).value.v.f.value, 0.5);

    // The range mode and the check boxes write the target's flags.
    editor->rangeModeValue->Set(Interval);
    editor->rangeModeSwitcher->PostChanged();
    Settle();
    editor->useFirstRangeCheck->Toggle();
    Settle();
    editor->invertCheck->Toggle();
    Settle();
    EXPECT_EQ(m.TargetAt(1).rangeMode, Interval);
    EXPECT_TRUE(m.TargetAt(1).useFirstRange);
    EXPECT_TRUE(m.TargetAt(1).invert);

    // A change of the model (a host's) shows when the open editors are told.
    m.TargetAt(1).value.v.f.value = 0.4;
    m.switchTime.v.f.value = 2.5;
    controls.ActualiseMultiParameterEditors();
    EXPECT_DOUBLE_EQ(editor->targetValue->Get(), 0.4);
    EXPECT_DOUBLE_EQ(editor->switchTimeValue->Get(), 2.5);
    // So does a host's change of the second target's own host parameters, before any block applies it.
    m.depths[0].v.f.value = 0.35;
    controls.ActualiseMultiParameterEditors();
    EXPECT_DOUBLE_EQ(m.TargetAt(1).range.v.f.value, 0.35);
    EXPECT_DOUBLE_EQ(editor->targetDepth->Get(), 0.35);

    // The switch time goes the other way too.
    editor->switchTimeTracker->SetPosition(0.0, false);
    Settle();
    EXPECT_DOUBLE_EQ(m.switchTime.v.f.value, 0.0);
}

TEST_F(NMultiParameterEditorTest, RowChecksEnableTheirTargets) {
    NMultiParameter& m = adapter.multiParameters[2];
    SetTargets(m, {0, 1});
    NMultiParameterEditor* editor = Open(2);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->list->GetItemAt(1)->GetCheckState(), 1);
    editor->list->SetItemCheck(1, 0, true);
    Settle();
    EXPECT_FALSE(m.TargetAt(1).enabled);
    EXPECT_TRUE(m.TargetAt(0).enabled);
}

TEST_F(NMultiParameterEditorTest, TextsModesAndDefaultGoIntoTheMultiparameter) {
    NMultiParameter& m = adapter.multiParameters[1];
    NMultiParameterEditor* editor = Open(1);
    ASSERT_NE(editor, nullptr);
    editor->nameEdit->SetText(NString("Drive"));
    editor->groupEdit->SetText(NString("Tone"));
    editor->infoEdit->SetText(NString("More drive"));
    editor->modeValue->Set(MultiSwitch);
    editor->valueModeValue->Set(ValueByFirstParameter);
    editor->OnTextsChanged(nullptr);
    EXPECT_EQ(m.name, NString("Drive"));
    EXPECT_EQ(m.group, NString("Tone"));
    EXPECT_EQ(m.info, NString("More drive"));
    EXPECT_EQ(m.mode, MultiSwitch);
    EXPECT_EQ(m.valueMode, ValueByFirstParameter);

    m.value.v.f.value = 0.3;
    editor->OnSetDefault(nullptr);
    EXPECT_DOUBLE_EQ(m.value.v.f.defaultValue, 0.3);
}

TEST_F(NMultiParameterEditorTest, CopyAndPasteThroughTheClipboard) {
    NMultiParameter& m = adapter.multiParameters[0];
    SetTargets(m, {1, 0});
    m.name = NString("Sweep");
    m.group = NString("G");
    m.mode = MultiTrigger;
    m.switchTime.v.f.value = 3.0;
    NMultiParameterEditor* editor = Open(0);
    ASSERT_NE(editor, nullptr);
    editor->OnCopy(nullptr);

    SetTargets(m, {0});
    m.name = NString("Other");
    m.mode = MultiNormal;
    m.switchTime.v.f.value = 1.0;
    editor->OnPaste(nullptr);
    EXPECT_EQ(m.name, NString("Sweep"));
    EXPECT_EQ(m.group, NString("G"));
    EXPECT_EQ(m.mode, MultiTrigger);
    EXPECT_DOUBLE_EQ(m.switchTime.v.f.value, 3.0);
    EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(editor->nameEdit->GetText(), NString("Sweep"));
    EXPECT_EQ(editor->modeValue->Get(), MultiTrigger);
    EXPECT_EQ(editor->list->GetCount(), 2);
    EXPECT_DOUBLE_EQ(editor->switchTimeValue->Get(), 3.0);

    // Text without markup on the clipboard is no multiparameter: nothing is cleared.
    const char* damaged = "no markup";
    NDataBlockHolder block(NDataBlock::Create());
    block->Allocate(static_cast<int32_t>(std::strlen(damaged)));
    std::memcpy(block->data, damaged, std::strlen(damaged));
    NClipboard::SetData(RegisterClipboardFormatName(NString("OrvendelMultiParameter")), std::move(block));
    editor->OnPaste(nullptr);
    EXPECT_EQ(m.name, NString("Sweep"));
    EXPECT_EQ(m.mode, MultiTrigger);
    EXPECT_EQ(TargetParameters(m), (std::vector<int32_t>{1, 0}));
}

// A host loads a state on its own thread while the window shows a target that the load replaces. Until the
// editor's tick, painting and editing the window reads and writes nothing of the freed entry, and an edit meant
// for the old target does not land on the entry now standing at its position.
TEST_F(NMultiParameterEditorTest, AStateLoadOnAHostThreadLeavesTheOpenWindowNothingToDangle) {
    const int32_t gain = adapter.FindParameterByID(NString("Gain"));
    const int32_t shift = adapter.FindParameterByID(NString("Shift"));
    NMultiParameter& m = adapter.multiParameters[0];
    SetTargets(m, {shift, gain});
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        m.TargetAt(1).value.v.f.value = 0.25;
        m.TargetAt(1).shapeEnabled = true;
    }
    NXMLItem state;
    adapter.Store(NStorage{true, &state});
    SetTargets(m, {gain, shift});
    NMultiParameterEditor* editor = Open(0);
    ASSERT_NE(editor, nullptr);
    editor->list->SetSelectedIndex(1, true);
    Settle();
    ASSERT_EQ(editor->selectedTarget, 1);
    NWindow::PrepareToShow(editor);
    adapter.SetEditorOpen(true);  // this thread is the editor's

    std::thread host([&] { adapter.Store(NStorage{false, &state}); });
    host.join();
    ASSERT_EQ(TargetParameters(m), (std::vector<int32_t>{shift, gain}));

    NBitmap picture;
    system.CaptureWindowBitmap(editor, picture);
    SendToControl(editor->shapeEditor, NSystemEvent::LeftDown, 3, 3, NSystemEvent::LeftButton);
    SendToControl(editor->shapeEditor, NSystemEvent::LeftUp, 3, 3);
    editor->targetValue->Set(0.875);
    NOnNotifyParams edited;
    edited.sender = editor->valueControl;
    editor->valueControl->changed.CallNow(edited);
    Settle();
    system.CaptureWindowBitmap(editor, picture);
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        EXPECT_EQ(m.TargetAt(1).value.v.f.value, 0.25);
    }

    // The tick's notice shows the loaded target.
    editor->UpdateParameterList();
    EXPECT_EQ(editor->list->GetItemAt(1)->text, adapter.GetParameterID(gain));
    EXPECT_TRUE(editor->shapeEnabledState);
    adapter.SetEditorOpen(false);
}

}  // namespace
