// Keyboard focus, activation and minimizing, driven by input injected into the off-screen window system: the
// focus path a press or Tab leaves, the window a blocked owner hands its activation to, and the owners a
// minimized modal window takes along.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/control/NControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"

namespace {

// Writes "id:gained" and "id:lost" into a log shared by the controls of a test.
class FocusLogger : public NControl {
public:
    FocusLogger(NControl* parent, const NString& id) : NControl(parent, id) {}
    int32_t OnEvent(NSystemEvent* event) override {
        std::string name;
        for (int32_t i = 0; i < id.Length(); ++i) name += static_cast<char>(id[i]);
        if (event->type == NSystemEvent::FocusGained) log->push_back(name + ":gained");
        if (event->type == NSystemEvent::FocusLost) log->push_back(name + ":lost");
        return NControl::OnEvent(event);
    }
    std::vector<std::string>* log = nullptr;
};

// Minimizes its window when clicked, as the caption's minimize button does.
class MinimizeButton : public NControl {
public:
    MinimizeButton(NControl* parent, const NString& id) : NControl(parent, id) {}
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::LeftUp) topWindow->Minimize();
        return 1;
    }
};

// Records the activation events its window is handed.
class ActivationWindow : public NWindow {
public:
    ActivationWindow(NControl* parent, const NString& id) : NWindow(parent, id) {}
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::Activation) activations.push_back(event->flag);
        return NWindow::OnEvent(event);
    }
    std::vector<uint8_t> activations;
};

bool FocusTestMinimized(NWindowSystemOffscreen& system, NControl* window) {
    bool minimized = false;
    system.IsMinimized(window, minimized);
    return minimized;
}

}  // namespace

TEST(NControlFocus, PressesAndTabLeadTheFocusPathWithLostBeforeGained) {
    NGuiTestSupport::Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    std::vector<std::string> log;
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 300, 200);
    // A panel (no tab stop of its own) holding A1; B beside it.
    auto* a = NGuiTestSupport::AddChild<FocusLogger>(window.get(), "A", 10, 10, 120, 80);
    a->SetFlag(NControlFlag::TabStop, false);
    auto* a1 = NGuiTestSupport::AddChild<FocusLogger>(a, "A1", 10, 10, 40, 20);
    auto* b = NGuiTestSupport::AddChild<FocusLogger>(window.get(), "B", 150, 10, 40, 20);
    for (FocusLogger* c : {a, a1, b}) c->log = &log;
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    ASSERT_EQ(window->focusedControl, a1) << "showing gives the first control of the ring the focus";

    struct Step {
        const char* name;
        bool press;    // a press on the control, else the Tab key
        NControl* on;  // where the press lands
        NControl* focused;
        std::vector<std::string> log;
    };
    const Step steps[] = {
        {"Tab from A1", false, nullptr, b, {"A1:lost", "B:gained"}},
        {"a press on A1", true, a1, a1, {"B:lost", "A1:gained"}},
        {"a press on the focused control", true, a1, a1, {}},
        {"a press on the panel, which takes no focus", true, a, a1, {}},
        {"Tab round to B", false, nullptr, b, {"A1:lost", "B:gained"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        log.clear();
        if (s.press) {
            const int32_t x = s.on == a ? a->windowX + 100 : s.on->windowX + 5;
            NGuiTestSupport::Click(system, window.get(), x, s.on->windowY + 5);
        } else {
            NGuiTestSupport::Key(system, window.get(), NKeyCode::Tab);
        }
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_EQ(window->focusedControl, s.focused);
        EXPECT_EQ(log, s.log) << "the ancestors of the controls hear nothing";
        // The focus path: the focused control and its ancestors, nothing else.
        const bool inA = s.focused == a1;
        EXPECT_TRUE(window->HasFocus());
        EXPECT_EQ(a->HasFocus(), inA);
        EXPECT_EQ(a1->HasFocus(), inA);
        EXPECT_EQ(b->HasFocus(), !inA);
        EXPECT_FALSE(a->IsFocused());
        EXPECT_EQ(a1->IsFocused(), inA);
    }

    // Hiding the panel that holds the focus moves it on to B.
    a1->SetFocus();
    a->SetVisible(false);
    EXPECT_EQ(window->focusedControl, b);
    EXPECT_FALSE(a->HasFocus());
    window.reset();
}

TEST(NControlFocus, BeforeTheWindowShowsAHiddenControlMayTakeTheFocus) {
    NGuiTestSupport::Session session(new NTestStyle);
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 300, 200);
    auto* hidden = NGuiTestSupport::AddChild(window.get(), "hidden", 10, 10, 40, 20);
    hidden->SetFlag(NControlFlag::Visible, false);
    EXPECT_TRUE(hidden->CanTakeFocus());
    hidden->SetFocus();
    EXPECT_TRUE(hidden->IsFocused());
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    EXPECT_FALSE(hidden->CanTakeFocus()) << "once the window shows, a hidden control may not";
    window.reset();
}

TEST(NControlFocus, AWindowBlockedByModalWindowsHandsItsActivationToTheInnermost) {
    NGuiTestSupport::Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    auto w = NGuiTestSupport::MakeWindow<ActivationWindow>("W", 0, 0, 300, 200);
    auto* control = NGuiTestSupport::AddChild(w.get(), "control", 10, 10, 40, 20);
    auto m1 = NGuiTestSupport::MakeWindow("M1", 400, 0, 200, 150);
    auto m2 = NGuiTestSupport::MakeWindow("M2", 700, 0, 150, 100);
    w->Show(nullptr);
    m1->Show(w.get());
    m2->Show(m1.get());
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    ASSERT_EQ(system.GetFocusWindow(), m2.get());
    EXPECT_EQ(NWindow::GetBlockingModalWindow(m1.get()), m2.get());
    EXPECT_EQ(NWindow::GetBlockingModalWindow(w.get()), m2.get());
    EXPECT_FALSE(w->IsNotBlockedByModal());

    struct Case {
        const char* name;
        void (*act)(NWindowSystemOffscreen& system, NControl* w, NControl* control);
    };
    const Case cases[] = {
        {"the system gives W the focus",
         [](NWindowSystemOffscreen& s, NControl* window, NControl*) { s.InjectFocus(window); }},
        {"a press on W's control",
         [](NWindowSystemOffscreen& s, NControl* window, NControl* c) {
             NGuiTestSupport::Click(s, window, c->windowX + 5, c->windowY + 5);
         }},
        {"a control of W activated", [](NWindowSystemOffscreen&, NControl*, NControl* c) { c->Activate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system.InjectFocus(nullptr);  // another program has the focus
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        w->activations.clear();
        c.act(system, w.get(), control);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_EQ(system.GetFocusWindow(), m2.get());
        for (uint8_t flag : w->activations) EXPECT_EQ(flag, 0) << "the blocked window is never activated";
        EXPECT_FALSE(w->GetFlag(NControlFlag::Active));
        EXPECT_TRUE(m2->GetFlag(NControlFlag::Active));
    }

    // Once the modal windows close, W takes its activation itself.
    NWindow::Close(m2.get(), 2);
    NWindow::Close(m1.get(), 2);
    system.InjectFocus(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    w->activations.clear();
    system.InjectFocus(w.get());
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(system.GetFocusWindow(), w.get());
    EXPECT_EQ(w->activations, std::vector<uint8_t>{1});
    m2.reset();
    m1.reset();
    w.reset();
}

TEST(NControlFocus, MinimizingAModalWindowMinimizesTheOwnersItWasShownFor) {
    struct Case {
        const char* name;
        bool clickOnM2;  // else on W's own button, which M1 and M2 block
        bool embedded;   // W lives in a host's window
        bool w, m1, m2;  // minimized afterwards
    };
    const Case cases[] = {
        {"from the innermost window: the whole chain", true, false, true, true, true},
        {"a blocked window does not minimize", false, false, false, false, false},
        {"an embedded owner stays with its host", true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NTestStyle);
        NWindowSystemOffscreen& system = session.System();
        auto w = NGuiTestSupport::MakeWindow("W", 0, 0, 300, 200);
        auto* wButton = NGuiTestSupport::AddChild<MinimizeButton>(w.get(), "minimize", 10, 10, 20, 20);
        auto m1 = NGuiTestSupport::MakeWindow("M1", 400, 0, 200, 150);
        auto m2 = NGuiTestSupport::MakeWindow("M2", 700, 0, 150, 100);
        auto* m2Button = NGuiTestSupport::AddChild<MinimizeButton>(m2.get(), "minimize", 10, 10, 20, 20);
        if (c.embedded) w->EmbedInParentWindow(reinterpret_cast<void*>(0x1234));
        w->Show(nullptr);
        m1->Show(w.get());
        m2->Show(m1.get());
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        NControl* window = c.clickOnM2 ? m2.get() : w.get();
        NControl* button = c.clickOnM2 ? m2Button : wButton;
        NGuiTestSupport::Click(system, window, button->windowX + 5, button->windowY + 5);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        if (!c.clickOnM2) w->Minimize();  // asked for in code too: still nothing
        EXPECT_EQ(FocusTestMinimized(system, w.get()), c.w);
        EXPECT_EQ(FocusTestMinimized(system, m1.get()), c.m1);
        EXPECT_EQ(FocusTestMinimized(system, m2.get()), c.m2);
        m2.reset();
        m1.reset();
        w.reset();
    }
}
