// Push, toggle, radio and repeater buttons driven through the off-screen window system: clicks and keys as
// the system delivers them, the test clock for the repeater, the test style for painting.

#include "controls/buttons/NButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButtonCreators.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "controls/tabs/NSelector.h"
#include "core/threads/NEvent.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;

constexpr uint32_t keyEnter = 13;

// Counts the clicks of the buttons it listens to, with their senders and positions.
class ClickRecorder : public NEventTarget {
public:
    struct Click {
        NObject* sender;
        int32_t x;
        int32_t y;
    };
    std::vector<Click> clicks;
    int32_t changes = 0;
    void OnClick(NOnClickParams* params) { clicks.push_back(Click{params->sender, params->x, params->y}); }
    void OnChanged(NOnNotifyParams*) { ++changes; }
    void Listen(NButton* button) {
        NEventBase::ConnectMember(&button->clickEvent, this, &ClickRecorder::OnClick);
        NEventBase::ConnectMember(&button->changed, this, &ClickRecorder::OnChanged);
    }
    int32_t Count() const { return int32_t(clicks.size()); }
};

std::unique_ptr<NXMLItem> Parse(const std::string& xml) {
    auto item = std::make_unique<NXMLItem>();
    EXPECT_TRUE(NXMLTestSupport::LoadBytes(*item, xml)) << xml;
    return item;
}

// A shown window of 200 x 150 with buttons added by the tests.
class Buttons : public ::testing::Test {
protected:
    Buttons() : session(new NTestStyle), system(session.System()) { window = MakeWindow(u"window", 0, 0, 200, 150); }
    ~Buttons() override { window.reset(); }

    template <class T = NButton>
    T* Add(const char16_t* id, int32_t x, int32_t y) {
        T* button = AddChild<T>(window.get(), id, x, y, 40, 20);
        recorder.Listen(button);
        return button;
    }
    void Show() {
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    void Press(NControl* at, int32_t dx = 5, int32_t dy = 5) {
        Mouse(system, window.get(), NSystemEvent::LeftDown, at->windowX + dx, at->windowY + dy,
              NSystemEvent::LeftButton);
        ASSERT_TRUE(Drain(system));
    }
    void Release(NControl* at, int32_t dx = 5, int32_t dy = 5) {
        Mouse(system, window.get(), NSystemEvent::LeftUp, at->windowX + dx, at->windowY + dy);
        ASSERT_TRUE(Drain(system));
    }
    void KeyEvent(uint32_t type, uint32_t key) {
        NSystemEvent event;
        event.type = type;
        event.key = key;
        Inject(system, window.get(), event);
        ASSERT_TRUE(Drain(system));
    }
    void ClickOn(NControl* at) {
        Press(at);
        Release(at);
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    ClickRecorder recorder;
};

TEST_F(Buttons, ClickHappensOnReleaseOverTheButtonOrOnEnter) {
    NButton* button = Add(u"button", 20, 20);
    NControl* other = AddChild(window.get(), u"other", 120, 20, 40, 20);
    Show();

    Press(button);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(recorder.Count(), 0);
    Release(button, 7, 9);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.clicks[0].sender, button);
    EXPECT_EQ(recorder.clicks[0].x, button->windowX + 7);  // window coordinates
    EXPECT_EQ(recorder.clicks[0].y, button->windowY + 9);
    EXPECT_FALSE(button->IsPressed());

    // Released over another control: the press ends without a click, and the capture is given back.
    Press(button);
    Release(other);
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->HoldsCapture());
    EXPECT_EQ(system.GetCaptureWindow(), nullptr);

    // A press begun elsewhere and released over the button is no click either.
    Press(other);
    Release(button);
    EXPECT_EQ(recorder.Count(), 1);

    // Enter on the focused button: pressed while held, the click comes with the release.
    button->SetFocus();
    KeyEvent(NSystemEvent::KeyDown, keyEnter);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(recorder.Count(), 1);
    KeyEvent(NSystemEvent::KeyUp, keyEnter);
    EXPECT_EQ(recorder.Count(), 2);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(recorder.changes, 0);  // a push button changes nothing
}

TEST_F(Buttons, DefaultButtonTakesTheEnterNobodyUsed) {
    NButton* ok = Add(u"ok", 20, 20);
    NButton* focused = Add(u"focused", 80, 20);
    NControl* plain = AddChild(window.get(), u"plain", 20, 60, 40, 20);
    ok->MakeDefault();
    ok->MakeDefault();  // once more, as windows do after building the rest: still one click per Enter
    Show();
    EXPECT_EQ(ok->font, int32_t(NStdFont::Bold));
    EXPECT_TRUE(ok->GetFlag(NControlFlag::DefaultControl));
    EXPECT_FALSE(focused->GetFlag(NControlFlag::DefaultControl));

    plain->SetFocus();
    Key(system, window.get(), keyEnter);
    ASSERT_TRUE(Drain(system));
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.clicks[0].sender, ok);

    // A focused button uses the key itself.
    focused->SetFocus();
    Key(system, window.get(), keyEnter);
    ASSERT_TRUE(Drain(system));
    ASSERT_EQ(recorder.Count(), 2);
    EXPECT_EQ(recorder.clicks[1].sender, focused);

    // A disabled default button does not answer for the window.
    ok->SetEnabled(false);
    plain->SetFocus();
    Key(system, window.get(), keyEnter);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(recorder.Count(), 2);
}

TEST_F(Buttons, ToggleFlipsBeforeTheClickAndPostsItsChange) {
    NButton* button = Add(u"toggle", 20, 20);
    button->SetButtonFlags(NButton::Switchable, true);
    Show();
    // The handler sees the state after the flip.
    std::vector<bool> seen;
    struct Seer : NEventTarget {
        NButton* button;
        std::vector<bool>* seen;
        void OnClick(NOnClickParams*) { seen->push_back(button->IsSwitched()); }
    } seer;
    seer.button = button;
    seer.seen = &seen;
    NEventBase::ConnectMember(&button->clickEvent, &seer, &Seer::OnClick);
    for (bool expected : {true, false, true}) {
        ClickOn(button);
        EXPECT_EQ(button->IsSwitched(), expected);
        EXPECT_EQ(button->IsPressed(), expected);
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(recorder.changes, 3);
}

TEST_F(Buttons, RadioGroupSelectsTheClickedMember) {
    struct Case {
        const char* name;
        bool unswitchable;
        std::vector<int32_t> clicked;  // member indexes
        std::vector<int32_t> values;   // the group value after each click
    };
    const Case cases[] = {
        {"select and select again", false, {1, 1, 2, 0}, {1, 1, 2, 0}},
        {"unswitchable deselects on the second press", true, {1, 1, 1, 2}, {1, -1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t groupValue = 0;
        NButton* members[3];
        for (int32_t i = 0; i < 3; ++i) {
            members[i] = Add(i == 0 ? u"r0" : i == 1 ? u"r1" : u"r2", 10 + 60 * i, 20);
            members[i]->switchedValue = i;
            // Members toggle: a click on any member selects it.
            members[i]->SetButtonFlags(NButton::Switchable, true);
            members[i]->SetButtonFlags(NButton::Unswitchable, c.unswitchable);
        }
        NButton::LinkGroup(members, 3, &groupValue);
        Show();
        for (size_t k = 0; k < c.clicked.size(); ++k) {
            ClickOn(members[c.clicked[k]]);
            EXPECT_EQ(groupValue, c.values[k]) << "after click " << k;
            for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(members[i]->IsSwitched(), groupValue == i) << i;
        }
        for (NButton* member : members) delete member;
    }
}

TEST_F(Buttons, SelectingAMemberRepaintsTheOldAndTheNewOne) {
    int32_t groupValue = 0;
    NButton* members[3] = {Add(u"r0", 10, 20), Add(u"r1", 70, 20), Add(u"r2", 130, 20)};
    for (int32_t i = 0; i < 3; ++i) members[i]->switchedValue = i;
    NButton::LinkGroup(members, 3, &groupValue);
    Show();
    // The argument does not matter: setting any member selects it.
    members[1]->SetSwitched(false);
    EXPECT_EQ(groupValue, 1);
    const NRect update = system.GetUpdateRect(window.get());
    EXPECT_LE(update.left, members[0]->windowX);
    EXPECT_GE(update.right, members[1]->windowX + 39);
    EXPECT_LT(update.right, members[2]->windowX);  // the third one is left alone
}

TEST_F(Buttons, DeletedMemberLeavesTheRing) {
    int32_t groupValue = 0;
    NButton* members[3] = {Add(u"r0", 10, 20), Add(u"r1", 70, 20), Add(u"r2", 130, 20)};
    for (int32_t i = 0; i < 3; ++i) members[i]->switchedValue = i;
    NButton::LinkGroup(members, 3, &groupValue);
    delete members[1];
    EXPECT_EQ(members[0]->nextInGroup, members[2]);
    members[2]->SetSwitched(true);  // walks the ring without the deleted member
    EXPECT_EQ(groupValue, 2);
    delete members[2];
    EXPECT_EQ(members[0]->nextInGroup, nullptr);
}

TEST_F(Buttons, SwitchedLinkBindsWritesAndUnbinds) {
    NButton* button = Add(u"toggle", 20, 20);
    bool outside = true;
    button->SetSwitchedLink(NValueLink<bool>(&outside));
    EXPECT_TRUE(button->IsSwitched());
    button->SetSwitched(false);
    EXPECT_FALSE(outside);  // the bound bool is the state
    button->SetSwitchedLink(NValueLink<bool>(true));
    EXPECT_TRUE(outside);  // an assigned value goes into the bool in use
    button->SetSwitchedLink(NValueLink<bool>());
    EXPECT_FALSE(button->IsSwitched());  // back on its own storage, which stayed false
    button->SetSwitched(true);
    EXPECT_TRUE(outside);
    outside = false;
    EXPECT_TRUE(button->IsSwitched());
}

TEST_F(Buttons, ModalValueEndsTheModalLoopAfterTheClick) {
    NButton* ok = Add(u"ok", 20, 20);
    ok->SetButtonFlags(NButton::Switchable, true);
    ok->modalValue = NModalValue::Ok;
    Script script(system, {[&] { ClickOn(ok); }});
    EXPECT_EQ(window->ShowModal(nullptr), 1);
    EXPECT_TRUE(ok->IsSwitched());
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(recorder.Count(), 1);
}

TEST_F(Buttons, StandardButtons) {
    struct Case {
        NStandardButton kind;
        const char* caption;
        NStdIcon icon;
        int32_t modalResult;  // of a modal window the button is clicked in; 0: the loop goes on
    };
    const Case cases[] = {
        {NStandardButton::Ok, "Ok", NStdIcon::Ok, 1},
        {NStandardButton::Cancel, "Cancel", NStdIcon::Cancel, 2},
        {NStandardButton::Close, "Close", NStdIcon::Cancel, 2},
        {NStandardButton::Yes, "Yes", NStdIcon::Ok, 3},
        {NStandardButton::No, "No", NStdIcon::Cancel, 4},
        {NStandardButton::Process, "Process", NStdIcon::Process, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto dialog = MakeWindow(u"dialog", 0, 0, 200, 150);
        NButton* button = NButton::CreateStandard(dialog.get(), u"standard", c.kind);
        button->x = button->y = 20;
        button->width = 40;
        button->height = 20;
        button->UpdateWindowPosition();
        const NSharedContent face = button->GetContent();
        EXPECT_EQ(face->GetText(), NString(c.caption));
        EXPECT_EQ(face->pictureKind, NContentData::PictureStdIcon);
        EXPECT_EQ(face->pictureNumber, int32_t(c.icon));
        EXPECT_EQ(face->alignment, 0);  // centred
        EXPECT_EQ(int32_t(button->modalValue), c.modalResult);
        system.AdvanceClock(1000);  // clicks just after the last dialog was hidden would be taken as its own
        Script script(system, {[&] {
                          Mouse(system, dialog.get(), NSystemEvent::LeftDown, button->windowX + 5, button->windowY + 5,
                                NSystemEvent::LeftButton);
                          Mouse(system, dialog.get(), NSystemEvent::LeftUp, button->windowX + 5, button->windowY + 5);
                          ASSERT_TRUE(Drain(system));
                          // A button without a modal value leaves the loop running.
                          if (dialog->GetFlag(NControlFlag::ShownModally)) NWindow::Close(dialog.get(), 0);
                      }});
        EXPECT_EQ(dialog->ShowModal(nullptr), c.modalResult);
    }
    NButton* none = NButton::CreateStandard(window.get(), u"none", static_cast<NStandardButton>(6));
    EXPECT_FALSE(none->GetContent()->flags & NContentData::HasText);
    EXPECT_EQ(none->modalValue, NModalValue::None);
}

// The repeater's clicks as (time of the click, count): at once, after 200 ms, then at intervals shrinking by
// a tenth down to 40 ms.
TEST_F(Buttons, RepeaterClicksAtShrinkingIntervalsUntilReleased) {
    const int32_t intervals[] = {200, 180, 162, 145, 130, 117, 105, 94, 84, 75, 67, 60, 54, 48, 43, 40, 40, 40};
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Enter" : "mouse");
        auto* repeater = Add<NRepeaterButton>(u"repeat", 20, 20);
        Show();
        recorder.clicks.clear();
        // Redrawing an idle repeater repaints it (here in a type changed behind its back) and clicks nothing.
        const NColor before = Pixel(system, window.get(), repeater->windowX + 1, repeater->windowY + 1);
        repeater->controlType = NControlType::Static;
        repeater->Redraw();
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(recorder.Count(), 0);
        EXPECT_NE(Pixel(system, window.get(), repeater->windowX + 1, repeater->windowY + 1), before);
        repeater->controlType = NControlType::Button;
        if (byKey) {
            repeater->SetFocus();
            KeyEvent(NSystemEvent::KeyDown, keyEnter);
        } else {
            Press(repeater);
        }
        EXPECT_EQ(recorder.Count(), 1);
        int32_t expected = 1;
        for (int32_t interval : intervals) {
            system.AdvanceClock(interval - 1);
            ASSERT_TRUE(Drain(system));
            ASSERT_EQ(recorder.Count(), expected) << "one millisecond before the next click";
            system.AdvanceClock(1);
            ASSERT_TRUE(Drain(system));
            ASSERT_EQ(recorder.Count(), ++expected) << "after " << interval << " ms";
        }
        if (byKey) {
            KeyEvent(NSystemEvent::KeyUp, keyEnter);
        } else {
            Release(repeater, 100, 100);  // off the button: a release never clicks
        }
        system.AdvanceClock(1000);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(recorder.Count(), expected);
        EXPECT_FALSE(repeater->repeating);
        delete repeater;
    }
}

TEST_F(Buttons, NoBackgroundButtonPaintsItsOverlay) {
    NButton* button = Add(u"flat", 20, 20);
    button->controlType = NControlType::NoBackground;
    button->SetFlag(NControlFlag::TabStop, false);  // no focus look in the colours
    Show();
    const int32_t px = button->windowX + 10;
    const int32_t py = button->windowY + 10;
    const NColor under = Pixel(system, window.get(), button->windowX - 5, py);  // the window beside it
    // Alpha blending of the overlay colour at an alpha over the window's colour, to within the blender's rounding.
    auto expectBlend = [&](NColor overlay, int32_t alpha, const char* what) {
        SCOPED_TRACE(what);
        const NColor got = Pixel(system, window.get(), px, py);
        const uint8_t over[3] = {overlay.red, overlay.green, overlay.blue};
        const uint8_t below[3] = {under.red, under.green, under.blue};
        const uint8_t seen[3] = {got.red, got.green, got.blue};
        for (int32_t i = 0; i < 3; ++i) {
            const double want = (over[i] * alpha + below[i] * (255.0 - alpha)) / 255.0;
            EXPECT_NEAR(seen[i], want, 2.0) << "channel " << i;
        }
    };
    auto shape = [&] { return NTestStyle::FlatColor(NControlType::NoBackground, button->GetVisualState()); };
    expectBlend(under, 0, "idle: nothing drawn");
    // Hovered: the shape colour at ((255 + 1) x 30) >> 8 = 30, then ((30 + 1) x 255) >> 8 = 30.
    Mouse(system, window.get(), NSystemEvent::MouseMove, px, py);
    ASSERT_TRUE(Drain(system));
    ASSERT_TRUE(button->GetVisualState() & NVisualState::Highlighted);
    expectBlend(shape(), 30, "hovered");
    // Pressed: the inverted colour at ((255 + 1) x 230) >> 8 = 230, then ((230 + 1) x 255) >> 8 = 230.
    Mouse(system, window.get(), NSystemEvent::LeftDown, px, py, NSystemEvent::LeftButton);
    ASSERT_TRUE(Drain(system));
    const NColor pressed = shape();
    expectBlend(NColor::FromRGBA(255 - pressed.red, 255 - pressed.green, 255 - pressed.blue), 230, "pressed");
    Mouse(system, window.get(), NSystemEvent::LeftUp, px, py);
    Mouse(system, window.get(), NSystemEvent::MouseMove, 190, 140);
    ASSERT_TRUE(Drain(system));
    // Faint: ((255 + 1) x 10) >> 8 = 10, then ((10 + 1) x 255) >> 8 = 10; no overlay: nothing.
    button->SetButtonFlags(NButton::FaintOverlay, true);
    ASSERT_TRUE(Drain(system));
    expectBlend(shape(), 10, "faint");
    button->SetButtonFlags(NButton::NoOverlay, true);
    ASSERT_TRUE(Drain(system));
    expectBlend(under, 0, "no overlay");
}

TEST_F(Buttons, SwitchedButtonPaintsPressedAndShowsItsSwitchedContent) {
    NButton* button = Add(u"toggle", 20, 20);
    button->SetButtonFlags(NButton::Switchable, true);
    NSharedContent normal = button->GetContent();
    NSharedContent other = NContentData::CreateSharedFromString(NString("on"), 24);
    button->SetSwitchedContent(other);
    Show();
    const int32_t px = button->windowX + 1;
    const int32_t py = button->windowY + 1;
    const uint8_t idle = button->GetVisualState();
    EXPECT_FALSE(idle & NVisualState::Clicked);
    EXPECT_EQ(Pixel(system, window.get(), px, py), NTestStyle::FlatColor(NControlType::Button, idle));
    EXPECT_EQ(button->GetContent().Get(), normal.Get());
    button->SetSwitched(true);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(Pixel(system, window.get(), px, py),
              NTestStyle::FlatColor(NControlType::Button, idle | NVisualState::Clicked));
    EXPECT_EQ(button->GetContent()->GetText(), NString("on"));
    button->SetSwitched(false);
    EXPECT_EQ(button->GetContent().Get(), normal.Get());
    // The installed content was made the button's own: changing the caller's leaves the button's face alone.
    EXPECT_NE(button->switchedContent.Get(), other.Get());
}

// ---- Definitions and saved state ----------------------------------------------------------------------------

TEST_F(Buttons, DefinitionKeys) {
    RegisterButtonCreators();
    struct Case {
        const char* xml;
        bool switchable;
        bool switched;
        int32_t switchedValue;
        int32_t deselectValue;
        NModalValue modal;
        NControlType type;
    };
    const Case cases[] = {
        {"<Button/>", false, false, 0, -1, NModalValue::None, NControlType::Button},
        {"<BUTTON switchable=\"1\" switched=\"7x\"/>", true, true, 0, -1, NModalValue::None, NControlType::Button},
        {"<button switched=\"1\"/>", false, true, 0, -1, NModalValue::None, NControlType::Button},
        {"<button switchable=\"true\"/>", false, false, 0, -1, NModalValue::None, NControlType::Button},
        {"<button switchedvalue=\"-3\" unswitchedvalue=\"9\"/>", false, false, -3, 9, NModalValue::None,
         NControlType::Button},
        {"<button modalvalue=\"Cancel\"/>", false, false, 0, -1, NModalValue::Cancel, NControlType::Button},
        {"<button modalvalue=\"later\"/>", false, false, 0, -1, NModalValue::None, NControlType::Button},
        {"<button showbackground=\"0\"/>", false, false, 0, -1, NModalValue::None, NControlType::NoBackground},
        {"<button showbackground=\"2\"/>", false, false, 0, -1, NModalValue::None, NControlType::Button},
        {"<repeaterbutton text=\"Up\" alignment=\"left,top\"/>", false, false, 0, -1, NModalValue::None,
         NControlType::Button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto definition = Parse(std::string("<window>") + c.xml + "</window>");
        NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
        ASSERT_EQ(window->children.Count(), 1);
        auto* button = dynamic_cast<NButton*>(window->children[0]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ((button->GetButtonFlags() & NButton::Switchable) != 0, c.switchable);
        EXPECT_EQ(button->IsSwitched(), c.switched);
        EXPECT_EQ(button->switchedValue, c.switchedValue);
        EXPECT_EQ(button->deselectValue, c.deselectValue);
        EXPECT_EQ(button->modalValue, c.modal);
        EXPECT_EQ(button->controlType, c.type);
        // A face read from the definition is the button's own, centred unless the definition says otherwise.
        EXPECT_EQ(button->GetContent()->SharedCount(), 2);  // the button's and ours
        delete button;
    }
    auto definition = Parse("<window><repeaterbutton text=\"Up\" alignment=\"left,top\"/></window>");
    NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
    auto* repeater = dynamic_cast<NRepeaterButton*>(window->children[0]);
    ASSERT_NE(repeater, nullptr);
    EXPECT_EQ(repeater->GetContent()->GetText(), NString("Up"));
    EXPECT_EQ(repeater->GetContent()->alignment, NContentData::DefaultAlignment);
}

// Texts of definitions' statics, buttons and check boxes stay on one line; a multi-line static's wraps.
TEST_F(Buttons, DefinitionFacesTextFlags) {
    RegisterButtonCreators();
    RegisterContentControlCreators();
    const struct {
        const char* xml;
        uint8_t textFlags;
    } cases[] = {
        {"<static text=\"a\"/>", 24},    {"<button/>", 24},         {"<repeaterbutton text=\"Up\"/>", 24},
        {"<checkbox text=\"On\"/>", 24}, {"<multilinestatic/>", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto definition = Parse(std::string("<window>") + c.xml + "</window>");
        NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
        ASSERT_EQ(window->children.Count(), 1);
        auto* control = dynamic_cast<NControlContent*>(window->children[0]);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetContent()->textFlags, c.textFlags);
        delete control;
    }
}

TEST_F(Buttons, SwitchedOnlyButtonDoesNotToggleAndSavesNothing) {
    RegisterButtonCreators();
    auto definition = Parse("<window><button switched=\"1\"/></window>");
    NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
    auto* button = static_cast<NButton*>(window->children[0]);
    recorder.Listen(button);
    button->x = button->y = 20;
    button->width = 40;
    button->height = 20;
    button->UpdateWindowPosition();
    Show();
    ClickOn(button);
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(button->IsSwitched());
    NXMLItem state;
    EXPECT_FALSE(button->SaveState(&state));
    EXPECT_FALSE(state.HasAttribute(NString("switched")));
}

TEST_F(Buttons, SavedStateRoundTrips) {
    NButton* toggle = Add(u"toggle", 20, 20);
    toggle->SetButtonFlags(NButton::Switchable, true);
    toggle->SetSwitched(true);
    NXMLItem state;
    EXPECT_TRUE(toggle->SaveState(&state));
    ASSERT_TRUE(state.HasAttribute(NString("switched")));
    EXPECT_EQ(state.GetAttribute(), NString("1"));
    toggle->SetSwitched(false);
    toggle->LoadState(&state);
    EXPECT_TRUE(toggle->IsSwitched());
    NXMLItem empty;
    toggle->LoadState(&empty);  // the current state is the default
    EXPECT_TRUE(toggle->IsSwitched());

    int32_t groupValue = 5;
    NButton* members[2] = {Add(u"r0", 80, 20), Add(u"r1", 140, 20)};
    members[0]->switchedValue = 0;
    members[1]->switchedValue = 1;
    NButton::LinkGroup(members, 2, &groupValue);
    NXMLItem memberState;
    EXPECT_TRUE(members[1]->SaveState(&memberState));
    ASSERT_TRUE(memberState.HasAttribute(NString("switched")));
    EXPECT_EQ(memberState.GetAttribute(), NString("0"));
    NXMLItem on;
    on.SetIntegerAttribute(NString("switched"), 1);
    members[1]->LoadState(&on);
    EXPECT_EQ(groupValue, 1);
    members[1]->LoadState(&memberState);  // "0" leaves the group as it is
    EXPECT_EQ(groupValue, 1);
    // Restoring "1" for the selected member of an unswitchable group keeps it selected: a restore is no
    // second press.
    members[1]->SetButtonFlags(NButton::Unswitchable, true);
    members[1]->LoadState(&on);
    EXPECT_EQ(groupValue, 1);
    groupValue = 0;
    members[1]->LoadState(&on);
    EXPECT_EQ(groupValue, 1) << "and selects it when another member was selected";
}

TEST_F(Buttons, InfoButtonFace) {
    struct Case {
        int32_t icon;
        const char* cell;
    };
    for (const Case& c : {Case{-1, ""}, Case{int32_t(NStdIcon::Ok), "<img icon=ok align=center valign=center>"}}) {
        SCOPED_TRACE(c.icon);
        NButtonWithInfo button(window.get(), u"info", NString("Title"), NString("More"), c.icon);
        const NSharedContent face = button.GetContent();
        EXPECT_NE(face->GetSTML(), nullptr);
        EXPECT_EQ(face->alignment, 1);  // left, centred vertically
        EXPECT_EQ(NButtonWithInfo::FaceText(NString("Title"), NString("More"), c.icon),
                  NString("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                          "width=MaxStdIconSizeX padding=3>") +
                      NString(c.cell) + NString("</td><td valign=center autosize=1><p><b>Title</b><p>More</td></tr>"));
    }
}

// The pointer moved over each control through the window: buttons, check boxes and selectors show the link
// cursor, a plain control the arrow.
TEST_F(Buttons, ButtonsCheckBoxesAndSelectorsShowTheLinkCursor) {
    struct Case {
        NControl* control;
        NStdCursor expected;
    };
    const Case cases[] = {{Add(u"button", 10, 10), NStdCursor::Link},
                          {AddChild<NCheckBox>(window.get(), u"box", 10, 50, 40, 20), NStdCursor::Link},
                          {AddChild<NSelector>(window.get(), u"selector", 100, 10, 60, 20), NStdCursor::Link},
                          {AddChild(window.get(), u"plain", 100, 50, 40, 20), NStdCursor::Arrow}};
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->windowX * 1000 + c.control->windowY);
        Mouse(system, window.get(), NSystemEvent::MouseMove, c.control->windowX + 5, c.control->windowY + 5);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(system.GetCurrentCursorKind(), int32_t(c.expected));
    }
}

}  // namespace
