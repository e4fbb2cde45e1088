// The caption bar's buttons as real buttons: a click of an item's toggle reaches the item's bool and its
// handlers, the window's state file reaches the button, and the bar goes once with its control.

#include "controls/buttons/NCaptionBarButtonMaker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/buttons/NButton.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "streams/xml/NXMLItem.h"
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
    }
    std::vector<bool> states;
    NObject* sender = nullptr;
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

}  // namespace
