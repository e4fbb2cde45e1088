// The caption bar's buttons as real buttons: a click of an item's toggle reaches the item's bool and its
// handlers, the window's state file reaches the button, the bar goes once with its control, and a panel's
// enable button stays live while the panel's contents are disabled.

#include "controls/buttons/NCaptionBarButtonMaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/buttons/NButton.h"
#include "core/text/NStringTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "controls/values/NKnob.h"
#include "controls/values/NValueControlTestSupport.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValueNumber.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

using NTexturedStyleTestSupport::PaintStyle;

namespace {

void CaptionBands(NTexturedStyle::Tables& t) {
    NTexturedStyleTestSupport::FillEveryKind(t);
    for (NTexturedStyle::CaptionElement& c : t.window.captions) c.captionImageHeight = 16;
}

NButton* ButtonNamed(NControl& control, const char* name) {
    auto* instance = static_cast<NTexturedStyle::ControlCaptionInstance*>(
        control.systemData.Get(NTexturedStyle::CaptionInstanceKey));
    if (instance == nullptr) return nullptr;
    for (NControl* button : instance->panel->children)
        if (button->GetId() == NString(name)) return dynamic_cast<NButton*>(button);
    return nullptr;
}

struct Seen : NEventTarget {
    static void OnClick(Seen* seen, NOnItemParams<NCaptionButton*>* params) {
        seen->states.push_back(params->item->IsSwitched());
        seen->sender = params->sender;
        seen->queue = params->queue;
    }
    std::vector<bool> states;
    NObject* sender = nullptr;
    NEventProcessor* queue = nullptr;
};

class CaptionBarButtons : public ::testing::Test {
protected:
    void SetUp() override { NCaptionBarButtonMaker::Install(); }
    void TearDown() override { NTexturedStyle::SetCaptionBarButtons(nullptr); }

    // With the size a style definition gives its caption buttons.
    struct SizedStyle : PaintStyle {
        SizedStyle() : PaintStyle(CaptionBands) {
            defaultSizes_[int32_t(NControlType::CaptionButton)] = {20, 18};
            minimalSizes_[int32_t(NControlType::CaptionButton)] = {8, 8};
        }
    };
    PaintStyle* style = new SizedStyle;
    NGuiTestSupport::Session session{style};
};

TEST_F(CaptionBarButtons, ClicksAndStateReachTheItem) {
    auto window = NGuiTestSupport::MakeWindow(NString("Editor"), 0, 0, 160, 80);
    window->captionType = NCaptionType::Normal;
    window->SetFlag(NControlFlag::SaveSubControlState);
    bool pinned = false;
    auto* pin = new NCaptionButton(NString("pin"), NContentData::CreateSharedWithStdIcon(3, 0), true,
                                   NValueLink<bool>(&pinned));
    pin->flags |= NCaptionButton::HasSwitchedFace;
    window->InsertCaptionButton(0, pin);
    auto* lock = new NCaptionButton(NString("lock"), NSharedContent(), true);
    lock->flags &= uint16_t(~NCaptionButton::Deselect);
    window->InsertCaptionButton(1, lock);
    style->PrepareControl(window.get());

    NButton* button = ButtonNamed(*window, "Button0");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->controlType, NControlType::CaptionButton);
    EXPECT_EQ(button->layoutRatioX, 0);
    EXPECT_NE(button->GetButtonFlags() & NButton::Switchable, 0);
    EXPECT_NE(button->GetButtonFlags() & NButton::Unswitchable, 0);
    EXPECT_NE(button->GetButtonFlags() & NButton::ShowSwitchedContent, 0);
    EXPECT_EQ(ButtonNamed(*window, "Button1")->GetButtonFlags() & NButton::Unswitchable, 0);
    ASSERT_NE(ButtonNamed(*window, "Close"), nullptr);

    Seen seen;
    NEventBase::ConnectNamedMember(&pin->OnCaptionButtonClick, &seen, &Seen::OnClick);
    button->Click(0, 0);
    EXPECT_TRUE(pinned) << "the button writes the item's bool";
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    ASSERT_EQ(seen.states, std::vector<bool>{true});
    EXPECT_EQ(seen.sender, window.get());
    button->Click(0, 0);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_FALSE(pinned);
    EXPECT_EQ(seen.states, (std::vector<bool>{true, false}));

    // The item's own value: the state file gives it, the button shows it, a click goes back to the file.
    NXMLItem state(NString("ControlState"));
    state.SetIntegerAttribute(NString("lock"), 1);
    window->LoadState(&state);
    NButton* lockButton = ButtonNamed(*window, "Button1");
    EXPECT_TRUE(lockButton->IsSwitched());
    lockButton->Click(0, 0);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    NXMLItem saved(NString("ControlState"));
    window->SaveState(&saved);
    EXPECT_EQ(saved.GetAttributeOrDefault(NString("lock"), NString("none")), NString("0"));
}

// The bar and its buttons go once whichever way the control goes.
TEST_F(CaptionBarButtons, ReleasedOnceOnEveryPath) {
    enum Path { Release, DeleteChildren, Destroy };
    for (const Path path : {Release, DeleteChildren, Destroy}) {
        auto window = NGuiTestSupport::MakeWindow(NString("w"), 0, 0, 160, 80);
        window->captionType = NCaptionType::None;
        auto* panel = new NPanel(window.get(), NString("panel"));
        panel->captionType = NCaptionType::Normal;
        panel->controlType = NControlType::Window;
        panel->width = 100;
        panel->SetFlag(NControlFlag::Collapsable);
        panel->InsertCaptionButton(0, new NCaptionButton(NString("item")));
        style->PrepareControl(panel);
        ASSERT_NE(ButtonNamed(*panel, "Button0"), nullptr);
        ASSERT_NE(ButtonNamed(*panel, "Collapse"), nullptr);
        switch (path) {
        case Release:
            style->ReleaseControl(panel);
            EXPECT_EQ(panel->children.Count(), 0);
            break;
        case DeleteChildren: window->DeleteChildren(0); break;
        case Destroy: window.reset(); break;
        }
    }
}

// The bar is prepared after its window was shown, past the pass that sizes a new window's controls: each
// button takes the style's caption-button size itself, and an item's size replaces the style's and stays
// when the window's controls are sized by the style again. (That a word face widens its button needs the
// real fonts: the product's built-in style test shows it.)
TEST_F(CaptionBarButtons, ButtonsTakeTheStyleSizeOrTheItemsSize) {
    auto window = NGuiTestSupport::MakeWindow(NString("Editor"), 0, 0, 400, 80);
    window->captionType = NCaptionType::Normal;
    window->InsertCaptionButton(0, new NCaptionButton(NString("icon"), NContentData::CreateSharedWithStdIcon(3, 0)));
    auto* sized = new NCaptionButton(NString("sized"), NContentData::CreateSharedWithStdIcon(3, 0));
    sized->fixedWidth = 50;
    window->InsertCaptionButton(1, sized);
    style->PrepareControl(window.get());

    NButton* icon = ButtonNamed(*window, "Button0");
    NButton* fixed = ButtonNamed(*window, "Button1");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(fixed, nullptr);
    for (const char* when : {"made", "sized by the style again"}) {
        SCOPED_TRACE(when);
        EXPECT_GE(icon->width, 20);
        EXPECT_LT(icon->width, 50);
        EXPECT_EQ(icon->height, 18);
        EXPECT_EQ(fixed->width, 50);
        EXPECT_EQ(fixed->height, 18);
        window->ApplyStyleDefaultSizes();
    }
}

// The caption bar's buttons (Close, Help and the items') are no tab stops: the Tab key walks the window's own
// controls, and a click on the bar leaves the focus where it was.
TEST_F(CaptionBarButtons, TheCaptionBarTakesNoFocus) {
    auto window = NGuiTestSupport::MakeWindow(NString("Editor"), 0, 0, 240, 120);
    window->captionType = NCaptionType::Normal;
    window->InsertCaptionButton(0,
                                new NCaptionButton(NString("pin"), NContentData::CreateSharedWithStdIcon(3, 0), true));
    window->InsertCaptionButton(1, new NCaptionButton(NString("lock"), NSharedContent(), true));
    auto* first = NGuiTestSupport::AddChild<NButton>(window.get(), NString("first"), 10, 40, 60, 20);
    auto* second = NGuiTestSupport::AddChild<NButton>(window.get(), NString("second"), 80, 40, 60, 20);
    for (NControl* c : {static_cast<NControl*>(first), static_cast<NControl*>(second)})
        c->SetFlag(NControlFlag::AbsolutePosition);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    ASSERT_NE(ButtonNamed(*window, "Button0"), nullptr);
    ASSERT_NE(ButtonNamed(*window, "Close"), nullptr);
    first->SetFocus();
    bool reachedSecond = false;
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        NGuiTestSupport::Key(session.System(), window.get(), NKeyCode::Tab);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        NControl* focused = window->focusedControl;
        EXPECT_TRUE(focused == first || focused == second)
            << (focused != nullptr ? NStringTestSupport::Utf8(focused->GetId()) : std::string("none"));
        reachedSecond = reachedSecond || focused == second;
    }
    EXPECT_TRUE(reachedSecond) << "Tab moves the focus";
    // A click on a caption button leaves the focus where it was; the item's handlers are called at once with
    // the switched state already stored, their record carrying no queue.
    second->SetFocus();
    NButton* pin = ButtonNamed(*window, "Button0");
    Seen seen;
    seen.queue = GetGlobalEventProcessor();
    NEventBase::ConnectNamedMember(&window->captionButtons[0]->OnCaptionButtonClick, &seen, &Seen::OnClick);
    NGuiTestSupport::Click(session.System(), window.get(), pin->windowX + pin->width / 2,
                           pin->windowY + pin->height / 2);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    EXPECT_EQ(window->focusedControl, second);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    ASSERT_EQ(seen.states, std::vector<bool>{true});
    EXPECT_EQ(seen.sender, window.get());
    EXPECT_EQ(seen.queue, nullptr) << "called at once, not queued";
}

// A panel's caption button switches the panel's contents off and on again: the knob inside paints as disabled
// and gives up the focus, while the button itself, on the caption bar, keeps taking clicks.
TEST_F(CaptionBarButtons, AnEnableButtonDisablesThePanelsContentsAndStaysLive) {
    auto window = NGuiTestSupport::MakeWindow(NString("w"), 0, 0, 200, 120);
    window->captionType = NCaptionType::None;
    auto* panel = NGuiTestSupport::AddChild<NPanel>(window.get(), NString("panel"), 10, 10, 160, 90);
    panel->SetFlag(NControlFlag::AbsolutePosition);
    panel->captionType = NCaptionType::Normal;
    panel->controlType = NControlType::Window;
    bool enabled = true;
    auto* enable = new NCaptionButton(NString("enable"), NContentData::CreateSharedWithStdIcon(3, 0), true,
                                      NValueLink<bool>(&enabled));
    enable->flags &= uint16_t(~NCaptionButton::Deselect);
    panel->InsertCaptionButton(0, enable);
    struct Switch : NEventTarget {
        static void OnClick(Switch* self, NOnItemParams<NCaptionButton*>* params) {
            self->panel->SetContentEnabled(params->item->IsSwitched());
        }
        NControl* panel = nullptr;
    } onEnable;
    onEnable.panel = panel;
    NEventBase::ConnectNamedMember(&enable->OnCaptionButtonClick, &onEnable, &Switch::OnClick);
    int knobValue = 5;
    auto* knob =
        new NKnob(panel, NString("knob"), new NValueNumber<int, int, 1, 0>(NValueLink<int>(&knobValue), 0, 10), true);
    knob->x = 20;
    knob->y = 30;
    knob->width = 60;
    knob->height = 40;
    knob->SetFlag(NControlFlag::AbsolutePosition);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    NButton* button = ButtonNamed(*panel, "Button0");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsSwitched());

    // Every pixel of the knob's place, as the window last painted it.
    auto knobPicture = [&] {
        EXPECT_TRUE(NGuiTestSupport::Drain(session.System()));
        std::vector<uint32_t> pixels;
        for (int32_t y = knob->windowY; y < knob->windowY + knob->height; ++y)
            for (int32_t x = knob->windowX; x < knob->windowX + knob->width; ++x) {
                const NColor c = NGuiTestSupport::Pixel(session.System(), window.get(), x, y);
                pixels.push_back(uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16 |
                                 uint32_t(c.alpha) << 24);
            }
        return pixels;
    };
    auto clickButton = [&] {
        NGuiTestSupport::Click(session.System(), window.get(), button->windowX + button->width / 2,
                               button->windowY + button->height / 2);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    };
    // Showing the window gave the knob the focus.
    ASSERT_TRUE(knob->IsFocused());
    const std::vector<uint32_t> live = knobPicture();
    NGuiTestSupport::Key(session.System(), window.get(), NValueControlTestSupport::ValueKeyUp);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    ASSERT_EQ(knobValue, 6);
    NGuiTestSupport::Key(session.System(), window.get(), NValueControlTestSupport::ValueKeyDown);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    ASSERT_EQ(knobValue, 5);

    clickButton();
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(panel->GetFlag(NControlFlag::EnablesChildren));
    EXPECT_FALSE(knob->IsEnabledInTree());
    EXPECT_TRUE(panel->IsEnabledInTree());
    EXPECT_FALSE(knob->IsFocused());
    NGuiTestSupport::Key(session.System(), window.get(), NValueControlTestSupport::ValueKeyUp);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    EXPECT_EQ(knobValue, 5) << "keys must not go on reaching a disabled knob";
    const std::vector<uint32_t> disabled = knobPicture();
    EXPECT_NE(disabled, live) << "the knob repaints with its disabled look";

    // The same knob disabled by its own flag looks the same.
    panel->SetContentEnabled(true);
    knob->SetEnabled(false);
    EXPECT_EQ(knobPicture(), disabled);
    knob->SetEnabled(true);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    panel->SetContentEnabled(false);
    EXPECT_EQ(knobPicture(), disabled) << "the panel repaints its contents";

    clickButton();
    EXPECT_TRUE(enabled) << "the caption button takes clicks while the contents are off";
    EXPECT_TRUE(knob->IsEnabledInTree());
    knob->SetFocus();
    EXPECT_EQ(knobPicture(), live);
}

// Windows E and D are both shown for M, E first: E blocks M, so minimizing D would hide it while M waits.
// D's caption then offers no minimize button, or one that minimizes D.
TEST_F(CaptionBarButtons, AMinimizeButtonIsOfferedOnlyWhereItWorks) {
    auto m = NGuiTestSupport::MakeWindow(NString("M"), 0, 0, 200, 100);
    auto e = NGuiTestSupport::MakeWindow(NString("E"), 220, 0, 200, 100);
    auto d = NGuiTestSupport::MakeWindow(NString("D"), 440, 0, 200, 100);
    for (NControl* w : {m.get(), e.get(), d.get()}) {
        w->captionType = NCaptionType::Normal;
        w->captionFlags = 15;
    }
    m->Show(nullptr);
    e->Show(m.get());
    d->Show(m.get());
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    style->PrepareControl(d.get());
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    NButton* minimize = ButtonNamed(*d, "Minimize");
    if (minimize != nullptr && minimize->IsVisibleOnScreen()) {
        NGuiTestSupport::Click(session.System(), d.get(), minimize->windowX + minimize->width / 2,
                               minimize->windowY + minimize->height / 2);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        bool minimized = false;
        session.System().IsMinimized(d.get(), minimized);
        EXPECT_TRUE(minimized) << "the caption offers a minimize button that does nothing";
    }
    // Where nothing blocks the chain, the button is there.
    NWindow::Close(e.get(), 1);
    style->PrepareControl(d.get());
    minimize = ButtonNamed(*d, "Minimize");
    ASSERT_NE(minimize, nullptr);
    EXPECT_TRUE(minimize->GetFlag(NControlFlag::Visible));
}

}  // namespace
