// The ring modulator's editor as the effect builds it into its panel: the two shape editors on the
// oscillators' generators in the panel's mode, each oscillator's Enable switch as a caption button of its
// group, and the effect told of every edit through its host callback.

#include "effect/gui/NRingModulatorEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/values/NControlValue.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

// The host callbacks the effect made: opcode and first value.
std::vector<std::pair<int32_t, int64_t>> ringModulatorEditorCalls;

int64_t RingModulatorEditorCallback(void*, int32_t opcode, NHostCallArgs& args) {
    ringModulatorEditorCalls.emplace_back(opcode, args.Value(0));
    return 0;
}

// The effect with a group control per oscillator, as the parameter panel makes them, and the panel's
// container for the effect's own controls.
class RingModulatorEditorTest : public ::testing::Test {
protected:
    RingModulatorEditorTest() : session(new NTestStyle), system(session.System()) {
        InstallRingModulatorEditor();
        effect.AttachHost(&effect, &RingModulatorEditorCallback);
        ringModulatorEditorCalls.clear();
        MakePanel();
    }
    // A new window with the groups and the container (the effect forgets the editors of the old one).
    void MakePanel() {
        effect.ForgetEditors();
        window = MakeWindow(u"panel", 0, 0, 900, 600);
        for (int32_t k = 0; k < VelmoraAudioEffectPlugin::OscillatorCount; ++k) {
            groups[k] = new NPanel(window.get(), NString("Group") + NString::FormatInteger(k, 10), true);
            effect.Parameter(VelmoraAudioEffectPlugin::GroupIndex(k)).groupControl = groups[k];
        }
        container = new NContainer(window.get(), u"user");
    }
    ~RingModulatorEditorTest() override {
        effect.ForgetEditors();
        window.reset();
        effect.AttachHost(nullptr, nullptr);
        VelmoraAudioEffectPlugin::SetEditorBuilder(nullptr);
    }
    NRingModulatorShapeEditor* Editor(int32_t k) {
        return static_cast<NRingModulatorShapeEditor*>(static_cast<NParameterEditorView*>(effect.Editor(k)));
    }

    Session session;
    NWindowSystemOffscreen& system;
    VelmoraAudioEffectPlugin effect;
    std::unique_ptr<NWindow> window;
    NPanel* groups[2] = {};
    NControl* container = nullptr;
};

// Both editors in the container's top row, on the generators, with small caption bars that carry no title,
// with their groups' Enable buttons in the switches' states, each keeping its switch's index as its user
// value; the value controls of the editor mode the effect's processing state names.
TEST_F(RingModulatorEditorTest, BuildsBothShapeEditorsInTheModeOfTheProcessingState) {
    struct Case {
        int32_t mode;
        bool valueButtons;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.mode);
        MakePanel();
        effect.Description().processingState->editorMode = &c.mode;
        effect.BuildEditor(&container);
        for (int32_t k = 0; k < VelmoraAudioEffectPlugin::OscillatorCount; ++k) {
            NRingModulatorShapeEditor* editor = Editor(k);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->parent, container);
            EXPECT_EQ(editor->id, NString("signaleditor") + NString::FormatInteger(k, 10));
            EXPECT_EQ(editor->captionType, NCaptionType::Small);
            EXPECT_TRUE(editor->GetCaption().IsEmpty());
            EXPECT_EQ(&editor->Generator(), &effect.Oscillator(k));
            EXPECT_EQ(dynamic_cast<NValueButton*>(editor->valueControls[0]) != nullptr, c.valueButtons);
            EXPECT_EQ(dynamic_cast<NTracker*>(editor->valueControls[0]) != nullptr, !c.valueButtons);
            ASSERT_NE(editor->enableButton, nullptr);
            EXPECT_EQ(groups[k]->captionButtons[groups[k]->captionButtons.Count() - 1], editor->enableButton);
            EXPECT_EQ(editor->enableButton->IsSwitched(), k == 0);
            EXPECT_EQ(editor->enableButton->GetUserValue(), VelmoraAudioEffectPlugin::EnableIndex(k));
        }
        ASSERT_FALSE(container->layouts.IsEmpty());
        EXPECT_EQ(container->layouts[container->layouts.Count() - 1]->Controls().Count(), 2) << "one row";
    }
    effect.Description().processingState->editorMode = nullptr;
}

// The Enable button writes the switch and reports the edit (callback 3 with the parameter index, then 1);
// a shape edit reports callback 1; a switch changed behind the editor shows at its next layout.
TEST_F(RingModulatorEditorTest, EditsReachTheEffectAndItsHost) {
    effect.BuildEditor(&container);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NRingModulatorShapeEditor* second = Editor(1);
    ASSERT_NE(second, nullptr);
    ringModulatorEditorCalls.clear();

    second->enableButton->SetSwitched(true);
    NOnItemParams<NCaptionButton*> click;
    click.item = second->enableButton;
    second->enableButton->OnCaptionButtonClick.CallNow(click);
    EXPECT_EQ(effect.Parameter(VelmoraAudioEffectPlugin::EnableIndex(1)).v.s.value, 1);
    ASSERT_GE(ringModulatorEditorCalls.size(), 2u);
    EXPECT_EQ(ringModulatorEditorCalls[0], (std::pair<int32_t, int64_t>{3, VelmoraAudioEffectPlugin::EnableIndex(1)}));
    EXPECT_EQ(ringModulatorEditorCalls[1].first, 1);

    ringModulatorEditorCalls.clear();
    second->valueControls[1]->SetPosition(0.5, false);
    ASSERT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(effect.Oscillator(1).EnvelopeDepth, 0.5);
    ASSERT_FALSE(ringModulatorEditorCalls.empty());
    EXPECT_EQ(ringModulatorEditorCalls[0].first, 1);

    effect.Parameter(VelmoraAudioEffectPlugin::EnableIndex(1)).v.s.value = 0;
    second->Refresh();
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(second->enableButton->IsSwitched());
}

}  // namespace
