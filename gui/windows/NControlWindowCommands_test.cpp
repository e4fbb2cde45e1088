// Window commands of the control base: the closing a window confirms first, the linked control that shows
// and hides with its control, and the ring of controls that collapse together.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/control/NControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"

namespace {

// What the question handler of the root was asked, and what it answers.
struct AskedQuestion {
    int32_t count = 0;
    std::u16string text;
    NControl* window = nullptr;
    bool answer = false;
};
AskedQuestion asked;

bool AnswerQuestion(const NSharedContent& question, NControl* window) {
    ++asked.count;
    asked.text.clear();
    const NString text = question->GetText();
    for (int32_t i = 0; i < text.Length(); ++i) asked.text += text[i];
    asked.window = window;
    return asked.answer;
}

// Counts the collapsed-state events it processes.
class CollapseCounter : public NControl {
public:
    CollapseCounter(NControl* parent, const NString& id) : NControl(parent, id) {}
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::CollapsedChanged) ++events;
        return NControl::OnEvent(event);
    }
    int32_t events = 0;
};

}  // namespace

TEST(NControlWindowCommands, AWindowThatConfirmsItsClosingAsksFirst) {
    enum How { CloseBox, Escape };
    struct Case {
        const char* name;
        How how;
        bool confirms;
        bool handler;
        bool answer;
        bool asks;
        bool closes;
    };
    const Case cases[] = {
        {"no flag: closes without a question", CloseBox, false, true, false, false, true},
        {"the flag, yes", CloseBox, true, true, true, true, true},
        {"the flag, no", CloseBox, true, true, false, true, false},
        {"Escape, no", Escape, true, true, false, true, false},
        {"Escape, yes", Escape, true, true, true, true, true},
        {"the flag without message boxes: closes", CloseBox, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NTestStyle);
        NWindowSystemOffscreen& system = session.System();
        if (c.handler) session.Root().askQuestion = &AnswerQuestion;
        asked = AskedQuestion();
        asked.answer = c.answer;
        auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 300, 200);
        window->SetFlag(NControlFlag::ConfirmClose, c.confirms);
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        if (c.how == CloseBox)
            system.InjectClose(window.get());
        else
            NGuiTestSupport::Key(system, window.get(), NKeyCode::Escape);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_EQ(asked.count, c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(asked.text, u"Are you sure you want to close the application?");
            EXPECT_EQ(asked.window, window.get());
        }
        EXPECT_EQ(window->GetFlag(NControlFlag::WindowShown), !c.closes);
        window.reset();
    }
}

TEST(NControlWindowCommands, TheLinkedControlShowsAndHidesWithItsControl) {
    NGuiTestSupport::Session session(new NTestStyle);
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 300, 200);
    auto* edit = NGuiTestSupport::AddChild(window.get(), "edit", 80, 10, 100, 20);
    auto* label = NGuiTestSupport::AddChild(window.get(), "label", 10, 10, 60, 20);
    edit->chainedControl = label;
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    edit->SetVisible(false);
    EXPECT_FALSE(label->GetFlag(NControlFlag::Visible));
    edit->SetVisible(true);
    EXPECT_TRUE(label->GetFlag(NControlFlag::Visible));
    label->SetVisible(false);
    EXPECT_TRUE(edit->GetFlag(NControlFlag::Visible)) << "the link runs one way";
    // Two controls linked to each other: the second change finds the first done and stops.
    label->SetVisible(true);
    label->chainedControl = edit;
    edit->SetVisible(false);
    EXPECT_FALSE(label->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(edit->GetFlag(NControlFlag::Visible));
    window.reset();
}

TEST(NControlWindowCommands, ARingCollapsesTogetherAndOnlyTheAskedControlHearsOfIt) {
    NGuiTestSupport::Session session(new NTestStyle);
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 300, 200);
    CollapseCounter* ring[3];
    for (int32_t i = 0; i < 3; ++i)
        ring[i] = NGuiTestSupport::AddChild<CollapseCounter>(window.get(), NString::FormatInteger(i, 10), 10,
                                                             10 + 40 * i, 100, 30);
    for (int32_t i = 0; i < 3; ++i) ring[i]->nextInCollapseGroup = ring[(i + 1) % 3];
    auto* alone = NGuiTestSupport::AddChild<CollapseCounter>(window.get(), "alone", 150, 10, 100, 30);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));

    ring[1]->SetCollapsed(true);
    for (CollapseCounter* member : ring) EXPECT_TRUE(member->GetFlag(NControlFlag::Collapsed));
    EXPECT_FALSE(alone->GetFlag(NControlFlag::Collapsed));
    EXPECT_EQ(ring[0]->events + ring[1]->events + ring[2]->events, 1);
    EXPECT_EQ(ring[1]->events, 1);
    ring[1]->SetCollapsed(true);
    ring[2]->SetCollapsed(true);
    EXPECT_EQ(ring[1]->events + ring[2]->events, 1) << "no change, no event";
    ring[2]->SetCollapsed(false);
    for (CollapseCounter* member : ring) EXPECT_FALSE(member->GetFlag(NControlFlag::Collapsed));
    EXPECT_EQ(ring[2]->events, 1);
    window.reset();
}
