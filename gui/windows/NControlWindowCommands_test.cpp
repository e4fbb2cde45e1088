// Window commands of the control base: the closing a window confirms first, the linked control that shows
// and hides with its control, the ring of controls that collapse together, the monitor a window opens on
// and the drags that maximizing, restoring and minimizing end.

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

// Two monitors side by side: the primary one, with a task bar at its bottom, and a second one to its right
// whose task bar is on its left.
void UseTwoMonitors(NWindowSystemOffscreen& system) {
    system.SetMonitors(
        {{NRect{0, 0, 1919, 1079}, NRect{0, 0, 1919, 1039}}, {NRect{1920, 0, 3839, 1079}, NRect{1980, 0, 3839, 1079}}});
}

}  // namespace

TEST(NControlWindowCommands, AWindowOpensInTheMiddleOfItsOwnersMonitor) {
    struct Case {
        const char* name;
        bool owned;
        NVector2DT<int> ownerAt;  // the owner's place on the screen
        NVector2DT<int> at;       // where the window was made
        NVector2DT<int> centred;  // where it opens, 200 x 100
    };
    const Case cases[] = {
        // (1980 + 3839) / 2 - 100, (0 + 1079) / 2 - 50.
        {"owner on the second monitor", true, {2500, 300}, {0, 0}, {2809, 489}},
        // (0 + 1919) / 2 - 100, (0 + 1039) / 2 - 50.
        {"owner on the first monitor", true, {100, 100}, {3000, 500}, {859, 469}},
        {"no owner: the primary work area, wherever it was made", false, {2500, 300}, {3000, 500}, {859, 469}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NTestStyle);
        NWindowSystemOffscreen& system = session.System();
        UseTwoMonitors(system);
        auto owner = NGuiTestSupport::MakeWindow("owner", c.ownerAt.x, c.ownerAt.y, 600, 400);
        owner->Show(nullptr);
        auto dialog = NGuiTestSupport::MakeWindow("dialog", c.at.x, c.at.y, 200, 100, c.owned ? owner.get() : nullptr);
        dialog->SetFlag(NControlFlag::MoveToScreenCentre);
        dialog->Show(c.owned ? owner.get() : nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        NRect rect;
        system.GetRect(rect, dialog.get());
        EXPECT_EQ(rect.left, c.centred.x);
        EXPECT_EQ(rect.top, c.centred.y);
        EXPECT_EQ(dialog->x, c.centred.x);
        EXPECT_EQ(dialog->y, c.centred.y);
        dialog.reset();
        owner.reset();
    }
}

// Maximizing, restoring or minimizing a window while its frame is dragged ends the drag: the mouse moves
// the window no more, the capture is given back, and the window follows the mouse over its controls again.
TEST(NControlWindowCommands, MaximizingRestoringOrMinimizingEndsAFrameDrag) {
    enum Command { Maximize, Restore, Minimize };
    struct Case {
        const char* name;
        NVector2DT<int> press;  // window coordinates of a 400 x 300 window
        Command command;
    };
    const Case cases[] = {
        {"move, maximized", {250, 200}, Maximize}, {"resize, maximized", {398, 150}, Maximize},
        {"move, restored", {250, 200}, Restore},   {"resize, restored", {398, 150}, Restore},
        {"move, minimized", {250, 200}, Minimize}, {"resize, minimized", {398, 150}, Minimize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NTestStyle);
        NWindowSystemOffscreen& system = session.System();
        UseTwoMonitors(system);
        auto window = NGuiTestSupport::MakeWindow("window", 2100, 100, 400, 300);
        window->SetFlag(NControlFlag::MoveOnlyOnStyleAreas, false);
        auto* child =
            NGuiTestSupport::AddChild<NGuiTestSupport::Recorder<NControl>>(window.get(), "child", 100, 100, 100, 50);
        child->answer = 0;
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftDown, c.press.x, c.press.y,
                               NSystemEvent::LeftButton);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        ASSERT_TRUE(window->GetFlag(NControlFlag::BeingMoved) || window->resizeDrag != 0) << "no drag began";

        switch (c.command) {
        case Maximize: window->MaximizeWindow(); break;
        case Restore: window->RestoreWindow(); break;
        case Minimize: window->Minimize(); break;
        }
        EXPECT_FALSE(window->GetFlag(NControlFlag::BeingMoved));
        EXPECT_EQ(window->resizeDrag, 0);
        EXPECT_EQ(system.GetCaptureWindow(), nullptr);
        NRect before;
        system.GetRect(before, window.get());
        if (c.command == Maximize) {
            EXPECT_EQ(before, (NRect{1980, 0, 3839, 1079})) << "the window's own monitor";
        }

        // The mouse goes on with the button held, over the child: the window stays, the child is hovered.
        const int32_t overX = child->windowX + 5;
        const int32_t overY = child->windowY + 5;
        NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, overX, overY, NSystemEvent::LeftButton);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        NRect after;
        system.GetRect(after, window.get());
        EXPECT_EQ(after, before);
        EXPECT_TRUE(child->GetFlag(NControlFlag::MouseOver));
        NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftUp, overX, overY);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        system.GetRect(after, window.get());
        EXPECT_EQ(after, before);
        // Off the child again: the window follows the mouse, so the child hears that it left.
        NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, overX + child->width, overY);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_FALSE(child->GetFlag(NControlFlag::MouseOver));
        window.reset();
    }
}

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
        // In a modal loop, which the system's close ends: the second step runs only when the window stays.
        bool stayed = false;
        NGuiTestSupport::Script script(system, {[&] {
                                                    if (c.how == CloseBox)
                                                        system.InjectClose(window.get());
                                                    else
                                                        NGuiTestSupport::Key(system, window.get(), NKeyCode::Escape);
                                                },
                                                [&] {
                                                    stayed = true;
                                                    system.Wake();
                                                }});
        window->ShowModal(nullptr);
        EXPECT_EQ(asked.count, c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(asked.text, u"Are you sure you want to close the application?");
            EXPECT_EQ(asked.window, window.get());
        }
        EXPECT_EQ(stayed, !c.closes);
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
