#include "plugin/gui/NPluginParameters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/edit/NEdit.h"
#include "controls/scrolling/NScrollBar.h"
#include "controls/tabs/NSelector.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NKnob.h"
#include "controls/values/NValueButton.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "controls/views/NScroller.h"
#include "core/AllocationTestSupport.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "styles/textured/NTexturedStyleTestSupport.h"
#include "values/NValueNumber.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

const char* const pluginParametersTestModes[] = {"Soft", "Hard", "Fold"};

// The kind of control the panel made for a description ("none" for none).
std::string ControlKind(NControl* control) {
    return control == nullptr                                ? "none"
           : dynamic_cast<NKnob*>(control) != nullptr        ? "knob"
           : dynamic_cast<NTracker*>(control) != nullptr     ? "tracker"
           : dynamic_cast<NValueButton*>(control) != nullptr ? "value button"
           : dynamic_cast<NSwitcher*>(control) != nullptr    ? "switcher"
           : dynamic_cast<NSelector*>(control) != nullptr    ? "selector"
           : dynamic_cast<NCheckBox*>(control) != nullptr    ? "checkbox"
           : dynamic_cast<NEdit*>(control) != nullptr        ? "edit"
           : dynamic_cast<NButton*>(control) != nullptr      ? "button"
           : dynamic_cast<NPanel*>(control) != nullptr       ? "group"
                                                             : "other";
}

// An effect with one parameter of each kind the panel shows; it records what its owner tells it.
class PluginParametersTestEffect : public NAudioEffectPlugin {
public:
    enum : int32_t { Gain, Steps, Mode, Invert, Hidden, Filter, Sync, Cutoff, Reset, Note, Count };

    PluginParametersTestEffect() {
        p[Gain].SetNumber(NString("Gain"), NString("Gain"), NString("The gain."), 0.0, 2.0, 1.0, NString(), nullptr);
        p[Steps].type = NParameterInfo::TypeInteger;
        p[Steps].name = p[Steps].id = NString("Steps");
        p[Steps].v.i = {0, 10, 3, 3, 3, 0};
        p[Mode].SetupEnum(NString("Mode"), NString("Mode"), NString(), pluginParametersTestModes, 3, 1, nullptr);
        // Marked for a caption button, but no framed group holds one yet.
        SetSwitch(Invert, "Invert", 1, 1);
        p[Hidden].SetNumber(NString("Hidden"), NString("Hidden"), NString(), 0.0, 1.0, 0.5, NString(), nullptr);
        p[Hidden].flags |= NParameterInfo::FlagHidden;
        p[Filter].InitSwitch(NString("Filter"), NString(), false, NString("Filter"), &filterOn);
        SetSwitch(Sync, "Sync", 0, 1);
        p[Cutoff].SetNumber(NString("Cutoff"), NString("Cutoff"), NString(), 0.0, 1.0, 0.5, NString(), nullptr);
        p[Reset].type = NParameterInfo::TypeButton;
        p[Reset].name = NString("Reset");
        p[Note].type = NParameterInfo::TypeText;
        p[Note].name = p[Note].id = NString("Note");
        p[Note].textValue = NString("hello");
        SetParameters(p, Count);
    }
    void SetSwitch(int32_t i, const char* name, uint8_t value, uint8_t captionButton) {
        p[i].type = NParameterInfo::TypeSwitch;
        p[i].name = p[i].id = NString(name);
        p[i].v.s = {0, value, captionButton};
    }
    void Process(NProcessingContext*, float* const*, float* const*, int32_t) override {}
    void OnParameterChange(int32_t index) override { changes.push_back(index); }
    void CreateEditorControls(void* field) override {
        editorFields.push_back(field);
        ++opened;
        // The effect reaches the editor's window through the container it is handed.
        NControl* user = *static_cast<NControl**>(field);
        shownWhileOpened.push_back(user != nullptr && user->topWindow->GetFlag(NControlFlag::WindowShown));
    }
    void ReleaseEditorControls(void* field) override {
        editorFields.push_back(field);
        ++closed;
    }
    // The effect reports a change of its own through its owner's callback (opcode 2: all, 3: one).
    void Report(int32_t opcode, int32_t index) {
        NHostCallArgs args;
        args.SetValue(0, index);
        HostCallback()(HostHandle(), opcode, args);
    }

    NParameterInfo p[Count];
    uint8_t filterOn = 1;
    std::vector<int32_t> changes;
    std::vector<void*> editorFields;
    std::vector<bool> shownWhileOpened;
    int32_t opened = 0;  // opcode 5: the panel attached as the effect's listener
    int32_t closed = 0;  // opcode 6: detached
};

int64_t PluginParametersTestInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<PluginParametersTestEffect>(instance, opcode, args);
}

// A panel that records the changes it passes on.
class PluginParametersTestPanel : public NPluginParameters {
public:
    using NPluginParameters::CreateParameterControl;
    using NPluginParameters::NPluginParameters;
    std::vector<int32_t> hooked;
    // Whether the window's lock was held when each change was passed on.
    std::vector<bool> locked;

protected:
    void OnParameterControlChanged(int32_t index) override {
        hooked.push_back(index);
        NERWLock* lock = GetWindowLock();
        locked.push_back(lock != nullptr && lock->OwnReadHolds() + lock->OwnWriteHolds() > 0);
    }
};

class PluginParametersTestEvents : public NEventTarget {
public:
    void OnChange(NOnPluginParameterChangeParams* params) { changes.push_back(params->index); }
    std::vector<int32_t> changes;
};

class PluginParametersTest : public ::testing::Test {
protected:
    using Effect = PluginParametersTestEffect;

    explicit PluginParametersTest(NStyle* style = new NTestStyle) : session(style), system(session.System()) {
        EXPECT_EQ(NAudioEffectPluginHost::Create(nullptr, NString("Effect"), &PluginParametersTestInterface, host), 0);
        effect = static_cast<Effect*>(static_cast<NPlugin*>(host->Instance()));
        MakePanel(false, 600, 500);
    }
    // A new window of width x height whose client is a new, unattached panel.
    void MakePanel(bool scrollable, int32_t width, int32_t height) {
        window.reset();
        window = MakeWindow(u"editor", 0, 0, width, height);
        panel = new PluginParametersTestPanel(window.get(), NString("MainPluginParameters"), false, scrollable);
        window->SetClientControl(panel);
        NEventBase::ConnectMember(&panel->parameterChange, &events, &PluginParametersTestEvents::OnChange);
    }
    // Builds the panel again from the effect's descriptions as they are now.
    void Rebuild() {
        panel->UpdateParameterControls(nullptr);
        panel->UpdateParameterControls(host.Get());
        ASSERT_TRUE(Drain(system));
    }
    ~PluginParametersTest() override {
        window.reset();
        host.Reset();
    }
    void Attach() {
        panel->UpdateParameterControls(host.Get());
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    double Shown(int32_t index) {
        auto* control = dynamic_cast<NControlValue*>(panel->ParameterControl(index));
        return control != nullptr ? static_cast<NValueNumber<double, double, 0, 0>*>(control->GetValue())->Get() : -1.0;
    }

    Session session;
    NWindowSystemOffscreen& system;
    NOwnerPointer<NAudioEffectPluginHost> host;
    Effect* effect = nullptr;
    std::unique_ptr<NWindow> window;
    PluginParametersTestPanel* panel = nullptr;  // owned by the window
    PluginParametersTestEvents events;
};

// One control per shown description, chosen by its type; a hidden one keeps its index but gets none.
TEST_F(PluginParametersTest, ControlsPerRecordType) {
    NBitmap icon(NVector2DT<int>(4, 4), false);
    effect->p[Effect::Filter].v.g.icon = &icon;
    Attach();
    struct Case {
        int32_t index;
        const char* kind;
        const char* id;
        bool inGroup;
    };
    const Case cases[] = {
        {Effect::Gain, "tracker", "Gain", false},   {Effect::Steps, "tracker", "Steps", false},
        {Effect::Mode, "switcher", "Mode", false},  {Effect::Invert, "checkbox", "Invert", false},
        {Effect::Hidden, "none", "", false},        {Effect::Filter, "group", "Group5", false},
        {Effect::Sync, "none", "", false},          {Effect::Cutoff, "tracker", "Cutoff", true},
        {Effect::Reset, "button", "Button8", true}, {Effect::Note, "edit", "Note", true},
    };
    NControl* group = panel->ParameterControl(Effect::Filter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        NControl* control = panel->ParameterControl(c.index);
        EXPECT_EQ(ControlKind(control), c.kind);
        if (control == nullptr) continue;
        EXPECT_EQ(Utf8(control->id), c.id);
        EXPECT_EQ(control->parent == group, c.inGroup);
    }
    EXPECT_DOUBLE_EQ(Shown(Effect::Gain), 1.0);
    auto* note = static_cast<NEdit*>(panel->ParameterControl(Effect::Note));
    EXPECT_EQ(Utf8(note->GetText()), "hello");
    // A text parameter's edit offers the on-screen keyboard.
    ASSERT_NE(note->keyboardButton, nullptr);
    EXPECT_EQ(Utf8(note->keyboardButton->id), "Key");
    // The group's switch became its caption button, beside the group's enable button.
    NCaptionButton* sync = panel->ParameterCaptionButton(Effect::Sync);
    ASSERT_NE(sync, nullptr);
    ASSERT_EQ(group->captionButtons.Count(), 2);
    EXPECT_EQ(Utf8(group->captionButtons[0]->id), "enable");
    EXPECT_EQ(group->captionButtons[1], sync);
    EXPECT_TRUE(group->captionButtons[0]->IsSwitched());
    EXPECT_EQ(panel->ParameterCaptionButton(Effect::Invert), nullptr);
    // The group's icon sits at its right, at its natural width.
    ASSERT_FALSE(group->children.IsEmpty());
    NControl* shown = group->children[0];
    EXPECT_EQ(Utf8(shown->id), "icon");
    EXPECT_NE(dynamic_cast<NLayoutRight*>(shown->owningLayout), nullptr);
    EXPECT_EQ(shown->layoutRatioX, 0);
    // The effect was handed the panel's user container.
    ASSERT_EQ(effect->editorFields.size(), 1u);
    EXPECT_EQ(effect->editorFields[0], &panel->userContainer);
    EXPECT_NE(panel->userContainer, nullptr);
    panel->UpdateParameterControls(nullptr);  // before the icon goes
    effect->p[Effect::Filter].v.g.icon = nullptr;
}

// The description's flags split the content into areas: the parameters go to "standard", the effect gets
// "user"; without the split both are the content itself.
TEST_F(PluginParametersTest, DescriptionFlagsChooseTheAreas) {
    struct Case {
        uint32_t flags;
        const char* rootChildren;  // ids of the content's children, up to the first generated control
        const char* standardParent;
        bool rightIsClient;
    };
    const Case cases[] = {
        {0x22, "Gain", "MainPluginParameters", false},
        {0x2A, "left right", "left", false},
        {0x0A, "standard user right", "fillcontainer", true},
        {0x1A, "standard user right", "fillcontainer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        panel->UpdateParameterControls(nullptr);
        effect->Description().flags = c.flags;
        panel->UpdateParameterControls(host.Get());
        NControl* standard = panel->ParameterControl(Effect::Gain)->parent;
        NControl* root = panel->ContentRoot();
        std::string ids;
        for (NControl* child : root->children) {
            if (child->id == NString("GainLabel")) break;
            ids += (ids.empty() ? "" : " ") + Utf8(child->id);
        }
        EXPECT_EQ(ids, c.rootChildren);
        EXPECT_EQ(Utf8(standard->parent->id), c.standardParent);
        EXPECT_EQ(effect->editorFields.back(), &panel->userContainer);
        if (standard == root) {
            EXPECT_EQ(panel->userContainer, root);
            EXPECT_EQ(panel->sideContainer, nullptr);
            continue;
        }
        EXPECT_EQ(Utf8(standard->id), "standard");
        EXPECT_EQ(standard->layoutRatioY, 0);
        EXPECT_EQ(Utf8(panel->userContainer->id), "user");
        ASSERT_NE(panel->sideContainer, nullptr);
        EXPECT_EQ(Utf8(panel->sideContainer->id), "right");
        EXPECT_EQ(root->clientControl == panel->sideContainer, c.rightIsClient);
        const bool split = (c.flags & NPluginParameters::LeftRightSplit) != 0;
        const bool natural = (c.flags & NPluginParameters::NaturalSideWidth) != 0;
        if (split && !natural) {
            // Left and right share the width as their minimal widths do.
            NControl* left = standard->parent;
            EXPECT_GT(left->minimalWidth, 0);
            EXPECT_EQ(left->layoutRatioX, left->minimalWidth);
            EXPECT_EQ(panel->sideContainer->layoutRatioX, panel->sideContainer->minimalWidth);
        } else {
            EXPECT_EQ(panel->sideContainer->layoutRatioX, split && natural ? 0 : 100);
        }
        EXPECT_EQ(dynamic_cast<NLayoutRight*>(panel->sideContainer->owningLayout) != nullptr, !split && natural);
    }
}

// A first group that continues the one before it puts the parameters before it into "MainContainer" and
// shares its top layout; an unframed continuing group keeps a gap; a group that does not continue starts a
// top layout of its own.
TEST_F(PluginParametersTest, ContinuingGroupsChainToTheirPredecessor) {
    NParameterInfo& second = effect->p[Effect::Hidden];
    second = NParameterInfo();
    second.InitSwitch(NString("Second"), NString(), true, NString("Second"), nullptr);
    second.flags &= ~NParameterInfo::FlagFramed;
    Attach();
    NControl* gain = panel->ParameterControl(Effect::Gain);
    ASSERT_EQ(Utf8(gain->parent->id), "MainContainer");
    NControl* main = gain->parent;
    NControl* chained = panel->ParameterControl(Effect::Hidden);
    NControl* own = panel->ParameterControl(Effect::Filter);
    ASSERT_NE(chained, nullptr);
    EXPECT_EQ(Utf8(chained->id), "Group4");
    EXPECT_EQ(chained->owningLayout, main->owningLayout);
    EXPECT_NE(own->owningLayout, main->owningLayout);
    EXPECT_EQ(panel->ParameterControl(Effect::Invert)->parent, main);
    ASSERT_FALSE(chained->layouts.IsEmpty());
    auto* gap = dynamic_cast<NLayoutOccupyBorder*>(chained->layouts[0]);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->left, 8);
    for (NLayout* layout : own->layouts) EXPECT_EQ(dynamic_cast<NLayoutOccupyBorder*>(layout), nullptr);
}

// Move counts reorder the display (clamped to the list's ends) but not the indices.
TEST_F(PluginParametersTest, MoveCountsClampToTheEnds) {
    struct Case {
        int32_t move;
        bool first;
    };
    for (const Case c : {Case{-100, true}, Case{100, false}}) {
        SCOPED_TRACE(c.move);
        panel->UpdateParameterControls(nullptr);
        effect->p[Effect::Steps].moveCounts[0] = c.move;
        panel->UpdateParameterControls(host.Get());
        NControl* steps = panel->ParameterControl(Effect::Steps);
        ASSERT_NE(steps, nullptr);
        if (c.first) {
            EXPECT_EQ(steps->parent->children[0], steps);
        } else {
            // Last in the display order: after the group, inside it.
            EXPECT_EQ(steps->parent, panel->ParameterControl(Effect::Filter));
        }
        EXPECT_EQ(Utf8(panel->ParameterControl(Effect::Gain)->id), "Gain");
    }
}

// A control the user moves writes the effect's description, tells the effect and the subclass, and posts
// the parameter-change event; a caption button and a group's enable button do the same for their bytes.
TEST_F(PluginParametersTest, UserEditsReachTheEffect) {
    Attach();
    effect->Description().flags &= ~NPluginDescription::FlagParametersChanged;
    static_cast<NControlValue*>(panel->ParameterControl(Effect::Gain))->SetPosition(0.25, false);
    ASSERT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(effect->p[Effect::Gain].v.f.value, 0.5);
    EXPECT_NE(effect->Description().flags & NPluginDescription::FlagParametersChanged, 0u);
    EXPECT_EQ(effect->changes, std::vector<int32_t>{Effect::Gain});
    EXPECT_EQ(panel->hooked, std::vector<int32_t>{Effect::Gain});
    EXPECT_EQ(events.changes, std::vector<int32_t>{Effect::Gain});

    NControl* group = panel->ParameterControl(Effect::Filter);
    for (NCaptionButton* button : {panel->ParameterCaptionButton(Effect::Sync), group->captionButtons[0]}) {
        button->SetSwitched(!button->IsSwitched());
        NOnItemParams<NCaptionButton*> click;
        click.sender = group;
        click.item = button;
        button->OnCaptionButtonClick.CallNow(click);
    }
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(effect->p[Effect::Sync].v.s.value, 1);
    EXPECT_EQ(effect->filterOn, 0);
    EXPECT_EQ(events.changes, (std::vector<int32_t>{Effect::Gain, Effect::Sync, Effect::Filter}));
    // A caption button's value is written and passed on under the window's lock.
    ASSERT_EQ(panel->locked.size(), 3u);
    EXPECT_TRUE(panel->locked[1]);
    EXPECT_TRUE(panel->locked[2]);
    // The group's contents follow its enable flag; their own enabled flags stay the parameters'.
    EXPECT_FALSE(group->GetFlag(NControlFlag::EnablesChildren));
    EXPECT_FALSE(panel->ParameterControl(Effect::Cutoff)->IsEnabledInTree());
    EXPECT_TRUE(panel->ParameterControl(Effect::Cutoff)->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(panel->ParameterControl(Effect::Gain)->IsEnabledInTree());
}

// The panel under a textured style whose caption bars hold real buttons, as the product's windows have them.
class PluginParametersCaptionBarTest : public PluginParametersTest {
protected:
    struct CaptionBarStyle : NTexturedStyleTestSupport::PaintStyle {
        CaptionBarStyle()
            : PaintStyle([](Tables& t) {
                  NTexturedStyleTestSupport::FillEveryKind(t);
                  for (NTexturedStyle::CaptionElement& c : t.window.captions) c.captionImageHeight = 16;
              }) {
            defaultSizes_[int32_t(NControlType::CaptionButton)] = {20, 18};
            minimalSizes_[int32_t(NControlType::CaptionButton)] = {8, 8};
        }
    };
    PluginParametersCaptionBarTest() : PluginParametersTest(new CaptionBarStyle) {}
    void SetUp() override { NCaptionBarButtonMaker::Install(); }
    void TearDown() override { NTexturedStyle::SetCaptionBarButtons(nullptr); }
};

// A click on a parameter's caption switch, at its button's place through the window system, switches the
// parameter and marks the GUI root as worked by the user.
TEST_F(PluginParametersCaptionBarTest, ACaptionSwitchClickMarksUserInput) {
    Attach();
    NControl* group = panel->ParameterControl(Effect::Filter);
    NCaptionButton* sync = panel->ParameterCaptionButton(Effect::Sync);
    auto* style = dynamic_cast<NTexturedStyle*>(group->GetStyle());
    ASSERT_NE(style, nullptr);
    NControl* button = style->GetItemControl(group, sync, NBitmap());
    ASSERT_NE(button, nullptr) << "the switch shows on the group's caption bar";
    EXPECT_FALSE(NWindows::Root()->HasUserInput());
    Click(system, window.get(), button->windowX + button->width / 2, button->windowY + button->height / 2);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(effect->p[Effect::Sync].v.s.value, 1);
    EXPECT_TRUE(NWindows::Root()->HasUserInput());
}

// A button parameter's click, through the window system, is the effect's action only: no parameter changed.
TEST_F(PluginParametersTest, AButtonClickRunsTheEffectsActionOnly) {
    Attach();
    NControl* button = panel->ParameterControl(Effect::Reset);
    ASSERT_NE(button, nullptr);
    Click(system, window.get(), button->windowX + button->width / 2, button->windowY + button->height / 2);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(effect->changes, std::vector<int32_t>{Effect::Reset});
    EXPECT_TRUE(panel->hooked.empty());
    EXPECT_TRUE(events.changes.empty());
}

// The effect's own changes reach the controls only once the posted notification runs on the GUI thread;
// a single change is passed on to the subclass, an index without a control changes nothing.
TEST_F(PluginParametersTest, EffectChangesArePostedToTheControls) {
    Attach();
    effect->p[Effect::Gain].v.f.value = 1.5;
    effect->p[Effect::Cutoff].v.f.value = 0.75;
    effect->Report(3, Effect::Gain);
    EXPECT_DOUBLE_EQ(Shown(Effect::Gain), 1.0);
    ASSERT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(Shown(Effect::Gain), 1.5);
    EXPECT_DOUBLE_EQ(Shown(Effect::Cutoff), 0.5);
    EXPECT_EQ(panel->hooked, std::vector<int32_t>{Effect::Gain});

    // A parameter shown only as a caption button: the button follows, the panel repaints.
    effect->p[Effect::Sync].v.s.value = 1;
    effect->Report(3, Effect::Sync);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(panel->ParameterCaptionButton(Effect::Sync)->IsSwitched());
    EXPECT_EQ(panel->hooked, (std::vector<int32_t>{Effect::Gain, Effect::Sync}));

    effect->p[Effect::Sync].v.s.value = 0;
    effect->filterOn = 0;
    effect->Report(2, 0);
    effect->Report(3, 77);
    ASSERT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(Shown(Effect::Cutoff), 0.75);
    EXPECT_FALSE(panel->ParameterCaptionButton(Effect::Sync)->IsSwitched());
    EXPECT_FALSE(panel->ParameterControl(Effect::Filter)->captionButtons[0]->IsSwitched());
    EXPECT_FALSE(panel->ParameterControl(Effect::Filter)->GetFlag(NControlFlag::EnablesChildren));
    EXPECT_FALSE(panel->ParameterControl(Effect::Cutoff)->IsEnabledInTree());
    EXPECT_TRUE(panel->ParameterControl(Effect::Cutoff)->GetFlag(NControlFlag::Enabled));
    // A switch shown as a caption button takes the effect's enabled flag as the button's mark.
    NCaptionButton* sync = panel->ParameterCaptionButton(Effect::Sync);
    ASSERT_NE(sync->flags & NCaptionButton::Enabled, 0);
    effect->p[Effect::Sync].flags &= ~NParameterInfo::FlagEnabled;
    effect->Report(2, 0);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(sync->flags & NCaptionButton::Enabled, 0);
    effect->p[Effect::Sync].flags |= NParameterInfo::FlagEnabled;
    effect->Report(2, 0);
    ASSERT_TRUE(Drain(system));
    EXPECT_NE(sync->flags & NCaptionButton::Enabled, 0);
    EXPECT_TRUE(events.changes.empty());  // the effect's own changes are no user edits
}

// A layout update shows a group's contents as its enable flag says, also when nothing reported the change.
TEST_F(PluginParametersTest, ALayoutUpdateFollowsTheGroupsEnableFlag) {
    Attach();
    for (const uint8_t on : {0, 1}) {
        effect->filterOn = on;
        panel->UpdateLayout();
        EXPECT_EQ(panel->ParameterControl(Effect::Cutoff)->IsEnabledInTree(), on != 0);
    }
}

NString PluginParametersTestPercent(NParameterInfo& record, const NString& text) {
    if (text.IsEmpty()) return NString::FormatDouble(record.v.f.value * 100.0, 1) + NString(" %");
    record.v.f.value = text.ToDouble() / 100.0;
    return NString();
}

// A float's curve scales the control's positions; its texts come from the effect's formatter (typed texts
// are parsed by it too), and its help tells its range in those texts.
TEST_F(PluginParametersTest, CurvesAndTextsFollowTheDescription) {
    effect->p[Effect::Gain].formatter = &PluginParametersTestPercent;
    struct Case {
        int32_t curve;
        double value;
    };
    for (const Case c : {Case{NParameterInfo::CurveLinear, 0.5}, Case{NParameterInfo::CurveSquare, 0.25},
                         Case{NParameterInfo::CurveFourth, 0.0625}}) {
        SCOPED_TRACE(c.curve);
        panel->UpdateParameterControls(nullptr);
        effect->p[Effect::Cutoff].v.f.curve = c.curve;
        panel->UpdateParameterControls(host.Get());
        static_cast<NControlValue*>(panel->ParameterControl(Effect::Cutoff))->SetPosition(0.5, false);
        ASSERT_TRUE(Drain(system));
        EXPECT_DOUBLE_EQ(effect->p[Effect::Cutoff].v.f.value, c.value);
    }
    auto* gain = static_cast<NControlValue*>(panel->ParameterControl(Effect::Gain));
    EXPECT_EQ(Utf8(gain->GetValue()->GetDisplayText()), "100.0 %");
    EXPECT_TRUE(gain->GetValue()->SetFromDisplayText(NString("150")));
    EXPECT_DOUBLE_EQ(Shown(Effect::Gain), 1.5);
    EXPECT_DOUBLE_EQ(effect->p[Effect::Gain].v.f.value, 1.0);  // the formatter parsed into a copy
    EXPECT_EQ(Utf8(gain->help), "The gain.<p><range>Range: 0.0 % to 200.0 %, default 100.0 %</range>");
}

// A float value is held from its making until its control has it: an allocation failing in between (the
// formatter's context, the curve's scale) or anywhere else in a build leaks nothing (the leak check at exit
// sees it), and the panel builds again afterwards.
TEST_F(PluginParametersTest, ABuildWithAFailingAllocationLeaksNoValue) {
    effect->p[Effect::Gain].formatter = &PluginParametersTestPercent;
    effect->p[Effect::Cutoff].v.f.curve = NParameterInfo::CurveFourth;
    int failures = 0;
    for (int passing = 0; passing < 100000; ++passing) {
        bool happened = false;
        {
            AllocationTestSupport::Failure failure(passing);
            try {
                panel->UpdateParameterControls(host.Get());
            } catch (const std::bad_alloc&) {
            } catch (const NException& e) {
                // Text measured while the labels are made reports the library's own out-of-memory failure.
                EXPECT_EQ(Utf8(e.Message()), "Out of memory.");
            }
            happened = failure.Happened();
        }
        panel->UpdateParameterControls(nullptr);
        if (!happened) break;
        ++failures;
    }
    EXPECT_GE(failures, 10);
    Attach();
    EXPECT_NE(panel->ParameterControl(Effect::Cutoff), nullptr);
}

// A scrollable panel shows its content in the scroller: a content taller than the view gives the vertical
// bar a range and moves up as the wheel scrolls; the description's no-scrolling bit, or a panel made
// without scrolling, shows the fill container, which takes the content's whole height.
TEST_F(PluginParametersTest, TallContentScrollsUnlessTheDescriptionForbidsIt) {
    struct Case {
        bool scrollable;
        uint32_t flags;
        bool scrolls;
    };
    const Case cases[] = {{true, 0x22, true}, {true, 0x26, false}, {false, 0x22, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scrollable) + " " + std::to_string(c.flags));
        MakePanel(c.scrollable, 300, 120);
        effect->Description().flags = c.flags;
        Attach();
        NControl* fill = nullptr;
        for (NControl* child : panel->children)
            if (child->id == NString("fillcontainer")) fill = child;
        ASSERT_NE(fill, nullptr);
        NScroller* scroller = panel->Scroller();
        ASSERT_EQ(scroller != nullptr, c.scrollable);
        EXPECT_EQ(fill->GetFlag(NControlFlag::Visible), !c.scrolls);
        NControl* root = panel->ContentRoot();
        EXPECT_EQ(root, c.scrolls ? scroller->container : fill);
        NControl* gain = panel->ParameterControl(Effect::Gain);
        ASSERT_NE(gain, nullptr);
        EXPECT_EQ(gain->parent, root);
        const int32_t content = root->minimalHeight;
        EXPECT_GT(content, panel->clientRect.Height());
        if (!c.scrolls) {
            EXPECT_GE(panel->minimalHeight, content);
            if (scroller != nullptr) {
                EXPECT_FALSE(scroller->GetFlag(NControlFlag::Visible));
            }
            continue;
        }
        EXPECT_TRUE(scroller->GetFlag(NControlFlag::Visible));
        EXPECT_EQ(Utf8(scroller->id), "container");
        EXPECT_FALSE(scroller->horizontalBar->GetFlag(NControlFlag::Visible));
        NScrollBar* bar = scroller->verticalBar;
        EXPECT_LT(panel->minimalHeight, content);
        EXPECT_TRUE(bar->GetFlag(NControlFlag::Enabled));
        EXPECT_EQ(bar->GetMaximum(), content);
        EXPECT_EQ(bar->GetPageSize(), scroller->clientRect.Height());
        const int32_t top = gain->windowY;
        Mouse(system, window.get(), NSystemEvent::MouseMove, 50, 60);
        Mouse(system, window.get(), NSystemEvent::Wheel, 50, 60, 0, -120);
        ASSERT_TRUE(Drain(system));
        EXPECT_GT(bar->GetPosition(), 0);
        EXPECT_EQ(gain->windowY, top - bar->GetPosition());
    }
    // One panel follows each description it shows: the scroller's content goes with the next build.
    MakePanel(true, 300, 120);
    effect->Description().flags = 0x22;
    Attach();
    effect->Description().flags = 0x26;
    Rebuild();
    EXPECT_TRUE(panel->Scroller()->container->children.IsEmpty());
    EXPECT_FALSE(panel->Scroller()->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(panel->ParameterControl(Effect::Gain)->parent, panel->ContentRoot());
    EXPECT_NE(panel->ContentRoot(), panel->Scroller()->container);
}

// A panel that takes another effect while one of its controls has the focus gives the focus to the first control
// of the new content that may take it, also when every value control there sits inside a group.
TEST_F(PluginParametersTest, ANewEffectTakesTheFocusIntoItsContent) {
    NOwnerPointer<NAudioEffectPluginHost> other;
    ASSERT_EQ(NAudioEffectPluginHost::Create(nullptr, NString("Other"), &PluginParametersTestInterface, other), 0);
    auto* grouped = static_cast<Effect*>(static_cast<NPlugin*>(other->Instance()));
    for (int32_t i : {Effect::Gain, Effect::Steps, Effect::Mode, Effect::Invert})
        grouped->p[i].flags |= NParameterInfo::FlagHidden;
    Attach();
    NControl* gain = panel->ParameterControl(Effect::Gain);
    ASSERT_NE(gain, nullptr);
    gain->SetFocus();
    ASSERT_TRUE(Drain(system));
    ASSERT_EQ(window->focusedControl, gain);

    panel->UpdateParameterControls(other.Get());
    ASSERT_TRUE(Drain(system));
    NControl* cutoff = panel->ParameterControl(Effect::Cutoff);
    ASSERT_NE(cutoff, nullptr);
    EXPECT_EQ(window->focusedControl, cutoff);
    panel->UpdateParameterControls(nullptr);
}

// Group collapsing: a group is collapsable by its description or the panel's option until a group follows it,
// starting afresh or continuing it: the last group collapses, a chain of continuing groups as one. Collapsing
// gives the room to the groups below, expanding takes it back.
TEST_F(PluginParametersTest, GroupsCollapseAloneOrAsAChain) {
    NParameterInfo& first = effect->p[Effect::Hidden];
    first = NParameterInfo();
    first.InitSwitch(NString("First"), NString(), false, NString("First"), nullptr);
    struct Case {
        bool option;
        uint32_t firstFlags, secondFlags;
        bool firstCollapsable, secondCollapsable, chained;
    };
    const uint32_t collapsable = NParameterInfo::FlagCollapsable;
    const uint32_t chain = NParameterInfo::FlagContinueGroup0 | NParameterInfo::FlagCollapsable;
    const Case cases[] = {
        {false, 0, 0, false, false, false},
        {false, collapsable, collapsable, false, true, false},
        {false, collapsable, 0, false, false, false},
        {true, 0, 0, false, true, false},
        {false, collapsable, chain, false, true, true},
    };
    Attach();
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        panel->collapsableGroups = c.option;
        first.flags = (first.flags & ~collapsable) | c.firstFlags;
        effect->p[Effect::Filter].flags = (effect->p[Effect::Filter].flags & ~chain) | c.secondFlags;
        Rebuild();
        NControl* one = panel->ParameterControl(Effect::Hidden);
        NControl* two = panel->ParameterControl(Effect::Filter);
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(one->GetFlag(NControlFlag::Collapsable), c.firstCollapsable);
        EXPECT_EQ(two->GetFlag(NControlFlag::Collapsable), c.secondCollapsable);
        const int32_t oneY = one->y;
        const int32_t twoY = two->y;
        const int32_t height = one->ShownHeight();
        // A chain shares one row; a group starting afresh starts a row of its own.
        if (c.chained) {
            EXPECT_EQ(twoY, oneY);
            EXPECT_GT(two->x, one->x);
        } else {
            EXPECT_GT(twoY, oneY);
        }
        NControl* collapsing = c.firstCollapsable ? one : c.secondCollapsable ? two : nullptr;
        if (collapsing == nullptr) continue;
        collapsing->SetCollapsed(true);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(one->GetFlag(NControlFlag::Collapsed), collapsing == one || c.chained);
        EXPECT_EQ(two->GetFlag(NControlFlag::Collapsed), collapsing == two);
        EXPECT_LT(collapsing->ShownHeight(), height);
        if (c.chained) {
            EXPECT_LT(one->ShownHeight(), height);
        }
        if (collapsing == one) {
            EXPECT_LT(two->y, twoY);
        }
        EXPECT_EQ(one->y, oneY);
        collapsing->SetCollapsed(false);
        ASSERT_TRUE(Drain(system));
        EXPECT_FALSE(one->GetFlag(NControlFlag::Collapsed));
        EXPECT_FALSE(two->GetFlag(NControlFlag::Collapsed));
        EXPECT_EQ(two->y, twoY);
    }
}

// The description's editor mode chooses the value controls and places the labels: sliders and value
// buttons have labels at the left of their column, a knob shows its name itself and the labels of the
// other controls are centred in their column. A mode the panel does not know builds sliders.
TEST_F(PluginParametersTest, EditorModesPlaceTheLabels) {
    struct Case {
        int32_t mode;
        const char* gain;  // the kind of Gain's control
        bool centred;
    };
    const Case cases[] = {{0, "tracker", false}, {1, "knob", true}, {2, "value button", false}, {7, "tracker", false}};
    effect->p[Effect::Steps].v.i.switcher = 1;
    Attach();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        int32_t mode = c.mode;
        effect->Description().processing.editorMode = &mode;
        Rebuild();
        effect->Description().processing.editorMode = nullptr;
        NControl* gain = panel->ParameterControl(Effect::Gain);
        EXPECT_EQ(ControlKind(gain), c.gain);
        EXPECT_EQ(gain->chainedControl == nullptr, c.mode == 1);
        if (auto* knob = dynamic_cast<NKnob*>(gain)) {
            EXPECT_EQ(Utf8(knob->GetLabel()->GetText()), "Gain");
        }
        // The labels of the first column: "Mode" and "Steps" (a switcher in every mode).
        auto* mode0 = panel->ParameterControl(Effect::Mode)->chainedControl;
        auto* invert = panel->ParameterControl(Effect::Steps)->chainedControl;
        ASSERT_NE(mode0, nullptr);
        ASSERT_NE(invert, nullptr);
        // Narrower than the column, the label shows where it is placed in its cell.
        invert->width = mode0->width / 2;
        panel->ContentRoot()->ArrangeLayouts();
        EXPECT_LT(mode0->x + mode0->width, panel->ParameterControl(Effect::Mode)->x);
        if (c.centred) {
            EXPECT_LE(std::abs((2 * mode0->x + mode0->width) - (2 * invert->x + invert->width)), 1);
        } else {
            const int32_t left = panel->ContentRoot()->clientRect.left + 2;
            EXPECT_EQ(mode0->x, left);
            EXPECT_EQ(invert->x, left);
        }
    }
}

// One description and an editor mode give one control: numbers by the mode (none for a mode the panel does
// not know) unless an integer asks for a switcher, lists a switcher or a selector row, a switch a check box
// captioned with the name, a text an edit. Knobs and check boxes show the name themselves; a number with
// help gets its range line in its own texts, and its value is the same after that line was made.
TEST_F(PluginParametersTest, TheKindAndItsFlagsChooseTheControl) {
    Attach();
    NParameterInfo& cutoff = effect->p[Effect::Cutoff];
    cutoff.v.f = {-24.0, 24.0, 0.0, 6.0, 6.0, 6.0, NParameterInfo::CurveLinear};
    cutoff.format = NString("{0;.1} dB");
    cutoff.help = NString("Cut.");
    effect->p[Effect::Steps].help = NString("Steps.");
    effect->p[Effect::Mode].help = NString("Mode.");
    const std::string cutoffHelp = "Cut.<p><range>Range: -24.0 dB to 24.0 dB, default 0.0 dB</range>";
    const std::string stepsHelp = "Steps.<p><range>Range: 0 to 10, default 3</range>";
    struct Case {
        int32_t index;
        int32_t mode;
        uint8_t flag;  // the integer's switcher flag, the list's selector flag
        const char* kind;
        bool label;
        std::string help;
    };
    const Case cases[] = {
        {Effect::Cutoff, 0, 0, "tracker", true, cutoffHelp},
        {Effect::Cutoff, 1, 0, "knob", false, cutoffHelp},
        {Effect::Cutoff, 2, 0, "value button", true, cutoffHelp},
        {Effect::Cutoff, 3, 0, "none", true, ""},
        {Effect::Cutoff, -1, 0, "none", true, ""},
        {Effect::Gain, 2, 0, "value button", true,
         "The gain.<p><range>Range: 0.000000 to 2.000000, default 1.000000</range>"},
        {Effect::Hidden, 0, 0, "tracker", true, ""},  // no help: no range line either
        {Effect::Steps, 1, 0, "knob", false, stepsHelp},
        {Effect::Steps, 1, 1, "switcher", true, stepsHelp},
        {Effect::Steps, 3, 1, "switcher", true, stepsHelp},
        {Effect::Mode, 1, 0, "switcher", true, "Mode."},
        {Effect::Mode, 0, 1, "selector", true, "Mode."},
        {Effect::Invert, 0, 0, "checkbox", false, ""},
        {Effect::Note, 1, 0, "edit", true, ""},
        {Effect::Filter, 0, 0, "none", true, ""},
        {Effect::Reset, 0, 0, "none", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " mode " << c.mode << " flag " << int(c.flag));
        NParameterInfo& info = effect->p[c.index];
        if (info.type == NParameterInfo::TypeInteger) info.v.i.switcher = c.flag;
        if (info.type == NParameterInfo::TypeEnum) info.v.e.selector = c.flag;
        const double cutoffBefore = cutoff.v.f.value;
        auto* container = new NPanel(window.get(), NString("cases"), false);  // owned by the window
        bool label = !c.label;
        NValue* held = reinterpret_cast<NValue*>(&label);  // overwritten in every case
        NControl* control = panel->CreateParameterControl(info, container, &held, label, c.mode);
        EXPECT_EQ(ControlKind(control), c.kind);
        // The holder gets the control's value object; check boxes, edits and missing controls have none.
        auto* valueControl = dynamic_cast<NControlValue*>(control);
        auto* selectorControl = dynamic_cast<NSelector*>(control);
        EXPECT_EQ(held, valueControl != nullptr      ? valueControl->GetValue()
                        : selectorControl != nullptr ? selectorControl->GetValueObject()
                                                     : nullptr);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(cutoff.v.f.value, cutoffBefore);
        if (control != nullptr) {
            EXPECT_EQ(control->parent, container);
            EXPECT_EQ(control->id, info.id);
            EXPECT_EQ(Utf8(control->help), c.help);
        }
        if (auto* knob = dynamic_cast<NKnob*>(control)) {
            EXPECT_EQ(Utf8(knob->GetLabel()->GetText()), Utf8(info.name));
        }
        // A float's steps: a two-thousandth and a two-hundredth of its range (0 to 2 for the gain).
        if (c.index == Effect::Gain) {
            auto* value = control != nullptr ? dynamic_cast<NControlValue*>(control) : nullptr;
            auto* number =
                value != nullptr ? dynamic_cast<NValueNumber<double, double, 0, 0>*>(value->GetValue()) : nullptr;
            ASSERT_NE(number, nullptr);
            EXPECT_DOUBLE_EQ(number->increment, 0.001);
            EXPECT_DOUBLE_EQ(number->maximalIncrement, 0.01);
        }
        if (auto* box = dynamic_cast<NCheckBox*>(control)) {
            EXPECT_EQ(Utf8(box->GetContent()->GetText()), "Invert");
        }
        if (auto* selector = dynamic_cast<NSelector*>(control)) {
            EXPECT_EQ(selector->minimalClientHeight, 24);
            EXPECT_EQ(selector->GetCount(), 3);
            EXPECT_EQ(selector->GetSelected(), 1);
        }
        delete container;
    }
}

// The window's painting is held back while the panel is rebuilt (the effect opens its controls meanwhile)
// and comes back as it was.
TEST_F(PluginParametersTest, RebuildHoldsThePaintingBack) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        panel->UpdateParameterControls(nullptr);
        window->SetFlag(NControlFlag::WindowShown, shown);
        panel->UpdateParameterControls(host.Get());
        ASSERT_FALSE(effect->shownWhileOpened.empty());
        EXPECT_FALSE(effect->shownWhileOpened.back());
        EXPECT_EQ(window->GetFlag(NControlFlag::WindowShown), shown);
    }
    window->SetFlag(NControlFlag::WindowShown, false);
}

// The same host again rebuilds nothing; detaching empties the panel and gives the host back its callbacks
// and slot, so that a later panel of the same host is the one the effect's reports reach.
TEST_F(PluginParametersTest, AttachAndDetach) {
    Attach();
    NControl* gain = panel->ParameterControl(Effect::Gain);
    panel->UpdateParameterControls(host.Get());
    EXPECT_EQ(panel->ParameterControl(Effect::Gain), gain);

    panel->UpdateParameterControls(nullptr);
    EXPECT_EQ(panel->ParameterControl(Effect::Gain), nullptr);
    EXPECT_EQ(host->UserValue(NPluginParameters::PanelUserKey), nullptr);
    ASSERT_EQ(effect->editorFields.size(), 2u);  // opened, then closed
    effect->Report(3, Effect::Gain);
    EXPECT_TRUE(Drain(system));
    EXPECT_TRUE(panel->hooked.empty());

    delete panel;
    auto* second = new PluginParametersTestPanel(window.get(), NString("second"), true, false);
    second->UpdateParameterControls(host.Get());
    EXPECT_EQ(host->UserValue(NPluginParameters::PanelUserKey), second);
    effect->Report(3, Effect::Gain);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(second->hooked, std::vector<int32_t>{Effect::Gain});
    delete second;
    EXPECT_EQ(host->UserValue(NPluginParameters::PanelUserKey), nullptr);
    effect->Report(2, 0);  // no panel: nothing to post to
    EXPECT_TRUE(Drain(system));
}

// The panel registers as the effect's listener while it shows the effect: the host's mark follows, and the
// effect hears of each step once.
TEST_F(PluginParametersTest, TheListenerMarkFollowsThePanel) {
    EXPECT_FALSE(host->IsListenerAttached());
    Attach();
    EXPECT_TRUE(host->IsListenerAttached());
    EXPECT_EQ(effect->opened, 1);
    EXPECT_EQ(effect->closed, 0);
    panel->UpdateParameterControls(nullptr);
    EXPECT_FALSE(host->IsListenerAttached());
    EXPECT_EQ(effect->opened, 1);
    EXPECT_EQ(effect->closed, 1);
}

}  // namespace
