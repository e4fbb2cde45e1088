#include "editor/multiparameters/NMultiParameterControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/buttons/NButton.h"
#include "controls/content/NColorBox.h"
#include "controls/content/NStatic.h"
#include "controls/values/NControlValue.h"
#include "core/threads/NLock.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/modulation/NModulationLocks.h"
#include "values/units/NValueUnits.h"

namespace {

using namespace NGuiTestSupport;

// The tree below a control as text: "id(child,child)", unnamed controls (which get numbers) as "-".
std::string NMultiParameterControlsTree(const NControl* control) {
    std::string out;
    for (int32_t i = 0; i < control->id.Length(); ++i) out += static_cast<char>(control->id[i]);
    if (out.empty() || out.find_first_not_of("0123456789") == std::string::npos) out = "-";
    if (dynamic_cast<const NControlValue*>(control) != nullptr || dynamic_cast<const NButton*>(control) != nullptr)
        return out;
    if (control->children.IsEmpty()) return out;
    out += "(";
    for (int32_t i = 0; i < control->children.Count(); ++i) {
        if (i > 0) out += ",";
        out += NMultiParameterControlsTree(control->children[i]);
    }
    return out + ")";
}

double NMultiParameterControlsShown(NControl* control) {
    return static_cast<NValuePercents*>(static_cast<NControlValue*>(control)->GetValue())->Get();
}

// An adapter whose multiparameter 0 drives the effect's "Gain", and a shown window holding the active-presets
// page's "Editors" container and the four multiparameter buttons.
class NMultiParameterControlsTest : public ::testing::Test {
protected:
    NMultiParameterControlsTest() : session(new NTestStyle), system(session.System()), controls(adapter) {
        window = MakeWindow(u"Editor", 0, 0, 800, 600);
        page = new NContainer(window.get(), u"ActivePresets");
        editors = new NContainer(page, u"Editors");
        buttonsParent = new NContainer(window.get(), u"MultiParameters");
        controls.panelWindow = window.get();
        controls.panelPage = page;
        controls.panelEditors = editors;
        NMultiParameter& m = adapter.multiParameters[0];
        NSynchronizerHolder hold(GetMultiParameterLock());
        m.TargetAt(0).parameterIndex = 0;
        m.TargetAt(0).enabled = true;
    }
    ~NMultiParameterControlsTest() override {
        controls.ForgetControls();
        window.reset();
        for (auto& owned : controls.ownedEditors) owned.Reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void Name(int32_t i, const char* name, const char* group, int32_t mode = MultiNormal) {
        adapter.multiParameters[i].name = NString(name);
        adapter.multiParameters[i].group = NString(group);
        adapter.multiParameters[i].mode = mode;
    }

    NAdapterTestSupport::TestAdapter adapter;
    Session session;
    NWindowSystemOffscreen& system;
    NMultiParameterControls controls;
    std::unique_ptr<NWindow> window;
    NContainer* page = nullptr;
    NContainer* editors = nullptr;
    NContainer* buttonsParent = nullptr;
};

TEST_F(NMultiParameterControlsTest, PanelGroupsAndRows) {
    struct Case {
        const char* names[4];
        const char* groups[4];
        const char* tree;
    };
    const Case cases[] = {
        // No named multiparameter (empty, or hidden by "*").
        {{"", "*hidden", "", ""}, {"", "", "", ""}, "Editors(NoEditor)"},
        // Box A with 1, a spacer, box B with 0 and 2 in one row.
        {{"m0", "m1", "m2", ""},
         {"B", "A", "B", ""},
         "Editors(A(-(m1(m1(Label,m1)))),spacer,B(-(m0(m0(Label,m0)),m2(m2(Label,m2)))))"},
        // Four ungrouped: two rows of two, no box.
        {{"a", "b", "c", "d"},
         {"", "", "", ""},
         "Editors(-(a(a(Label,a)),b(b(Label,b))),-(c(c(Label,c)),d(d(Label,d))))"},
        // Ungrouped first, then the groups; groups differing in case share the box named first.
        {{"a", "b", "c", ""}, {"X", "", "x", ""}, "Editors(-(b(b(Label,b))),spacer,X(-(a(a(Label,a)),c(c(Label,c)))))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        for (int32_t i = 0; i < 4; ++i) Name(i, c.names[i], c.groups[i]);
        controls.UpdateMultiParameterPanel();
        EXPECT_EQ(NMultiParameterControlsTree(editors), c.tree);
    }
}

TEST_F(NMultiParameterControlsTest, PanelSwitchShowsTheSwitchState) {
    Name(0, "Go", "", MultiSwitch);
    NMultiParameter& m = adapter.multiParameters[0];
    struct Case {
        bool moving;
        double direction, output;
        bool shown;
    };
    const Case cases[] = {
        {true, -1.0, 0.8, false},  // switching off: unswitched although still above one half
        {true, 1.0, 0.2, true},
        {false, 0.0, 0.6, true},
        {false, 0.0, 0.4, false},
    };
    for (const Case& c : cases) {
        m.moving = c.moving;
        m.direction = c.direction;
        m.output = c.output;
        controls.UpdateMultiParameterPanel();
        auto* button = dynamic_cast<NButton*>(controls.panelControls[4]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsSwitched(), c.shown);
        EXPECT_EQ(controls.panelControls[0], nullptr);
    }
}

TEST_F(NMultiParameterControlsTest, PanelKnobReachesTheModelAndFollowsIt) {
    Name(0, "Level", "");
    window->Show(nullptr);
    controls.UpdateMultiParameterPanel();
    Settle();
    NControl* knob = controls.panelControls[0];
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(NMultiParameterControls::IndexOf(knob), 0);

    static_cast<NControlValue*>(knob)->SetPosition(0.25, false);
    Settle();
    EXPECT_DOUBLE_EQ(adapter.multiParameters[0].value.v.f.value, 0.25);
    // The target (up and down around 0.5 with depth 1) took the mapped value.
    EXPECT_NEAR(adapter.GetParameter(0), adapter.multiParameters[0].MapTarget(0, 0.25), 1e-9);

    adapter.multiParameters[0].value.v.f.value = 0.75;
    adapter.multiParameters[0].value.v.f.defaultValue = 0.3;
    controls.SyncMultiParameterControls(0);
    EXPECT_DOUBLE_EQ(NMultiParameterControlsShown(knob), 0.75);
    // The knob's reset goes to the multiparameter's default.
    static_cast<NControlValue*>(knob)->GetValue()->SetDefault();
    EXPECT_DOUBLE_EQ(NMultiParameterControlsShown(knob), 0.3);
}

TEST_F(NMultiParameterControlsTest, PanelKnobTextIsTheFirstTargetsText) {
    Name(0, "Level", "");
    NMultiParameter& m = adapter.multiParameters[0];
    m.valueMode = 1;
    window->Show(nullptr);
    controls.UpdateMultiParameterPanel();
    Settle();
    auto* knob = dynamic_cast<NControlValue*>(controls.panelControls[0]);
    ASSERT_NE(knob, nullptr);
    // The target moved by other means than the knob: the knob names the value it holds now.
    adapter.SetParameter(0, 0.9, false);
    EXPECT_EQ(knob->GetValue()->GetDisplayText(), adapter.GetParameterValueNameFrom01(0, adapter.GetParameter(0)));
    m.valueMode = 0;
    EXPECT_EQ(knob->GetValue()->GetDisplayText(), m.FormatKnobValue());
}

TEST_F(NMultiParameterControlsTest, PanelPictureShownOnlyWithAPicture) {
    auto* box = new NColorBox(page, u"ImageBg");
    controls.panelImageBox = box;
    controls.panelImage = new NStatic(box, u"Image");
    controls.UpdateMultiParameterPanel();
    EXPECT_FALSE(box->GetFlag(NControlFlag::Visible));
    NBitmap picture;
    picture.Resize(NVector2DT<int>(4, 3), false);
    controls.activePresetsPicture = &picture;
    controls.UpdateMultiParameterPanel();
    EXPECT_TRUE(box->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(box->colorAlpha, 0);
    controls.ForgetControls();
}

TEST_F(NMultiParameterControlsTest, ButtonsCaptionsAndModes) {
    Name(0, "Cut", "");
    controls.CreateMultiParameterButtons(buttonsParent);
    ASSERT_TRUE(controls.buttonsExist);
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_NE(controls.buttons[i], nullptr);
        EXPECT_EQ(controls.buttons[i]->id, NString("multiparam") + NString::FormatInteger(i, 10));
        EXPECT_EQ(NMultiParameterControls::IndexOf(controls.buttons[i]), i);
        EXPECT_EQ(controls.buttons[i]->GetFlag(NControlFlag::IncludedInHelp), i == 0);
    }
    EXPECT_EQ(controls.buttons[0]->GetContent()->text, NString("Cut"));
    EXPECT_EQ(controls.buttons[1]->GetContent()->text, NString("Multiparameter 2"));
    EXPECT_TRUE(controls.valueControls[1]->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(controls.switchButtons[1]->GetFlag(NControlFlag::Visible));

    // Switch mode replaces the slider by the switch once the captions are refreshed.
    adapter.multiParameters[1].mode = MultiSwitch;
    adapter.multiParameters[1].output = 1.0;
    controls.UpdateMultiParameterTitles();
    EXPECT_FALSE(controls.valueControls[1]->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(controls.switchButtons[1]->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(controls.switchButtons[1]->IsSwitched());

    // Recording reads "REC" in bold.
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        adapter.multiParameters[2].StartRecording(false);
    }
    controls.UpdateMultiParameterTitles();
    EXPECT_EQ(controls.buttons[2]->GetContent()->text, NString("REC"));
    EXPECT_EQ(controls.buttons[2]->GetContent()->font, 1);
}

TEST_F(NMultiParameterControlsTest, ButtonHandlers) {
    controls.CreateMultiParameterButtons(buttonsParent);
    window->Show(nullptr);
    Settle();

    // The slider's change reaches the model.
    controls.valueControls[0]->SetPosition(0.9, false);
    Settle();
    EXPECT_DOUBLE_EQ(adapter.multiParameters[0].value.v.f.value, 0.9);

    // The switch presses the multiparameter: a resting switch starts upward.
    NMultiParameter& m = adapter.multiParameters[3];
    m.mode = MultiSwitch;
    controls.UpdateMultiParameterTitles();
    NOnClickParams click;
    click.sender = controls.switchButtons[3];
    controls.OnMultiParameterSwitch(&click);
    EXPECT_TRUE(m.moving);
    EXPECT_GT(m.direction, 0.0);
    EXPECT_TRUE(controls.switchButtons[3]->IsSwitched());

    // The learn button reaches the installed learn menu with its index.
    int32_t learned = -1;
    controls.showLearnMenu = [&](int32_t index, NControl*) { learned = index; };
    click.sender = controls.buttons[2];
    controls.OnMultiParameterLearnButton(&click);
    EXPECT_EQ(learned, 2);
    // The pencil "Menu" button on a multiparameter button stands for the same multiparameter; only the first
    // one appears in the control documentation.
    NControl* pencil = controls.buttons[1]->children[0];
    EXPECT_EQ(pencil->id, NString("Menu"));
    EXPECT_FALSE(pencil->GetFlag(NControlFlag::IncludedInHelp));
    EXPECT_TRUE(controls.buttons[0]->children[0]->GetFlag(NControlFlag::IncludedInHelp));
    click.sender = pencil;
    controls.OnMultiParameterLearnButton(&click);
    EXPECT_EQ(learned, 1);

    // A click of the button opens the editor window; while recording it ends the recording instead.
    click.sender = controls.buttons[1];
    controls.OnMultiParameterButton(&click);
    Settle();
    EXPECT_NE(controls.openEditors[1], nullptr);
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        adapter.multiParameters[2].StartRecording(false);
    }
    click.sender = controls.buttons[2];
    controls.OnMultiParameterButton(&click);
    EXPECT_FALSE(adapter.multiParameters[2].recording);
    EXPECT_EQ(controls.openEditors[2], nullptr);
    EXPECT_EQ(controls.buttons[2]->GetContent()->text, NString("Multiparameter 3"));
}

}  // namespace
