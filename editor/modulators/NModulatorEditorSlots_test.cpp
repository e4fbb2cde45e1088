#include "editor/modulators/NModulatorEditorSlots.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/lists/NListBoxItem.h"
#include "controls/lists/NListBoxT.h"
#include "controls/tabs/NTabSet.h"
#include "controls/values/NControlValue.h"
#include "core/text/NStringTestSupport.h"
#include "core/threads/NLock.h"
#include "editor/frame/NAdapterEditorFrame.h"
#include "plugin/modulation/NModulationLocks.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/content/NContentData.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NStyleTypes.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

int32_t ModulatorSlotsTestLearnIndex = -1;
void ModulatorSlotsTestLearn(NAudioEffectPluginToAudioPluginAdapter&, int32_t index, NControl*) {
    ModulatorSlotsTestLearnIndex = index;
}

class ModulatorEditorSlotsTest : public ::testing::Test {
protected:
    ModulatorEditorSlotsTest() : session(new NTestStyle), system(session.System()) {
        saved = GetModulatorButtonHooks();
        GetModulatorButtonHooks().showLearnMenu = &ModulatorSlotsTestLearn;
        ModulatorSlotsTestLearnIndex = -1;
        root = std::make_unique<NWindow>(nullptr, NString(u"editor"));
        NWindow::InitializeWindow(root.get(), nullptr, NString(u"editor"), false, 0, 0, 600, 100, 0);
        slots = std::make_unique<NModulatorEditorSlots>(adapter);
        slots->CreateModulatorButtons(root.get());
        Settle();
    }
    ~ModulatorEditorSlotsTest() override {
        slots->ForgetModulatorButtons();
        root.reset();
        slots.reset();
        Settle();
        GetModulatorButtonHooks() = saved;
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void ClickButton(int32_t m) {
        NOnClickParams params;
        params.sender = slots->modulatorButtons[m];
        slots->OnModulatorButtonClicked(&params);
        Settle();
    }
    NString Title(int32_t m) const { return slots->modulatorButtons[m]->GetContent()->GetText(); }

    NModulatorButtonHooks saved;
    Session session;
    NWindowSystemOffscreen& system;
    NAdapterTestSupport::TestAdapter adapter;
    std::unique_ptr<NWindow> root;
    std::unique_ptr<NModulatorEditorSlots> slots;
};

TEST_F(ModulatorEditorSlotsTest, RowNamesTitlesAndControls) {
    for (int32_t m = 0; m < NModulatorEditorSlots::Count; ++m) {
        SCOPED_TRACE(m);
        NString number;
        NString::FromInteger(number, m, 10);
        ASSERT_NE(slots->modulatorButtons[m], nullptr);
        EXPECT_EQ(slots->modulatorButtons[m]->id, NString(u"lfo") + number);
        EXPECT_EQ(slots->enableBoxes[m]->id, NString(u"enable") + number);
        EXPECT_EQ(slots->menuButtons[m]->id, NString(u"Menu"));
        // Every control of the modulator carries its number.
        for (NControl* control :
             {static_cast<NControl*>(slots->modulatorButtons[m]), static_cast<NControl*>(slots->menuButtons[m]),
              static_cast<NControl*>(slots->enableBoxes[m])})
            EXPECT_EQ(NEditorControlIndex::Of(control), m) << NStringTestSupport::Utf8(control->id);
        NString title;
        NString::FromInteger(title, m + 1, 10);
        EXPECT_EQ(Title(m), NString(u"Modulator ") + title);
        // The pencil opens the learn menu of its own modulator.
        NOnClickParams params;
        params.sender = slots->menuButtons[m];
        slots->OnModulatorMenuRequested(&params);
        EXPECT_EQ(ModulatorSlotsTestLearnIndex, m);
    }
    EXPECT_EQ(slots->modulatorsMenuButton->id, NString(u"LFOMenu"));
}

TEST_F(ModulatorEditorSlotsTest, ReopeningReplacesOnlyThatModulatorsWindowAndClosingHidesIt) {
    ClickButton(1);
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor* other = slots->OpenEditor(1);
    ASSERT_NE(other, nullptr);
    ClickButton(2);
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor* first = slots->OpenEditor(2);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetFlag(NControlFlag::WindowShown));
    EXPECT_EQ(adapter.modulators[2].shapeEditor, &first->shapeView);
    EXPECT_EQ(adapter.modulators[2].envelope.editor, &first->envelopeView);

    ClickButton(2);
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor* second = slots->OpenEditor(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(slots->KeptEditor(2), second);
    // Exactly one window per modulator remains among the top-level windows.
    int32_t editors = 0;
    for (NControl* window : session.Root().topLevelWindows)
        if (window->id == NString(u"ModulatorEditor")) ++editors;
    EXPECT_EQ(editors, 2);
    EXPECT_EQ(slots->OpenEditor(1), other);

    // Closing hides the window and forgets it as open; it stays kept until replaced.
    NWindow::DoClose(second);
    Settle();
    EXPECT_FALSE(second->GetFlag(NControlFlag::WindowShown));
    EXPECT_EQ(slots->OpenEditor(2), nullptr);
    EXPECT_EQ(slots->KeptEditor(2), second);
    EXPECT_EQ(adapter.modulators[2].shapeEditor, nullptr);
    EXPECT_EQ(adapter.modulators[2].envelope.editor, nullptr);
    EXPECT_EQ(slots->OpenEditor(1), other);
}

TEST_F(ModulatorEditorSlotsTest, ARecordingModulatorReadsRECAndItsButtonEndsTheRecording) {
    NLFO& m = adapter.modulators[2];
    m.StartRecording(false);
    slots->UpdateModulatorTitles();
    EXPECT_EQ(Title(2), NString(u"REC"));
    EXPECT_EQ(slots->modulatorButtons[2]->GetContent()->font, static_cast<int32_t>(NStdFont::Bold));
    EXPECT_EQ(Title(1), NString(u"Modulator 2"));

    ClickButton(2);
    EXPECT_FALSE(m.recording);
    EXPECT_EQ(Title(2), NString(u"Modulator 3"));
    EXPECT_EQ(slots->OpenEditor(2), nullptr);
    EXPECT_EQ(slots->KeptEditor(2), nullptr);
}

TEST_F(ModulatorEditorSlotsTest, EnableBoxSwitchesTheModulatorAndEditorsFollowTheirModels) {
    NLFO& m = adapter.modulators[0];
    ASSERT_FALSE(m.IsOn());
    slots->enableBoxes[0]->Toggle();
    Settle();
    EXPECT_TRUE(m.IsOn());
    slots->enableBoxes[0]->Toggle();
    Settle();
    EXPECT_FALSE(m.IsOn());

    ClickButton(0);
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor* editor = slots->OpenEditor(0);
    ASSERT_NE(editor, nullptr);
    m.hostSync.Enabled = 1;
    slots->ActualiseModulatorEditors();
    EXPECT_FALSE(editor->frequencyControl->GetFlag(NControlFlag::Enabled));

    // A read that replaces the targets: the editor shows the new entries (from copies of its own).
    NXMLItem document;
    m.AddTarget(1, 0);
    m.AddTarget(2, 0);
    m.Store({true, &document}, true);
    {
        NSynchronizerHolder hold(GetModulatorLock());
        m.RemoveAllButFirst();
    }
    m.Store({false, &document}, true);
    m.mode = LFOPitch;
    slots->RefreshModulatorEditors();
    ASSERT_EQ(m.TargetCount(), 3);
    EXPECT_EQ(editor->targetList->GetCount(), 3);
    EXPECT_EQ(editor->modeTabs->GetSelected(), LFOPitch);
    EXPECT_EQ(editor->targetValue.Get(), m.TargetAt(editor->SelectedTarget()).value.v.f.value);
}

}  // namespace
