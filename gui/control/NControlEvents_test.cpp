// Events of controls: handlers that delete the window the event belongs to, and a window's keyboard
// shortcuts on their way through the event routing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/NStringList.h"
#include "core/threads/NEvent.h"
#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"

namespace {

// Closes the dialog by deleting it, as the owner of a dialog does from the
// dialog's own button or from its closed notification.
class DialogOwner : public NEventTarget {
public:
    NControl* dialog = nullptr;
    std::vector<const char*> calls;
    void OnClick(NOnClickParams*) { Delete("click"); }
    void OnClosed(NOnNotifyParams*) { Delete("closed"); }
    void Delete(const char* what) {
        calls.push_back(what);
        delete dialog;
        dialog = nullptr;
    }
};

// Would run after the deleting handler; it must not.
class Later : public NEventTarget {
public:
    int calls = 0;
    void OnClick(NOnClickParams*) { ++calls; }
    void OnClosed(NOnNotifyParams*) { ++calls; }
};

TEST(NControlEvents, AHandlerDeletesTheWindowOfItsOwnEvent) {
    for (bool posted : {true, false}) {
        SCOPED_TRACE(posted ? "click from the queue" : "closed, called at once");
        DialogOwner owner;
        Later later;
        auto* dialog = new NWindow(nullptr, "dialog");
        dialog->windowLock.Set(new NERWLock, true);
        auto* button = new NControl(dialog, "ok");
        owner.dialog = dialog;
        if (posted) {
            NEventBase::ConnectMember(&button->leftClick, &owner, &DialogOwner::OnClick);
            NEventBase::ConnectMember(&button->leftClick, &later, &Later::OnClick);
            NOnClickParams params;
            params.sender = button;
            ASSERT_TRUE(button->leftClick.Post(GetGlobalEventProcessor(), params));
            ASSERT_TRUE(button->leftClick.Post(GetGlobalEventProcessor(), params));  // a second click, queued
            ExecuteQueuedEvents(GetGlobalEventProcessor());
        } else {
            NEventBase::ConnectMember(&dialog->closed, &owner, &DialogOwner::OnClosed);
            NEventBase::ConnectMember(&dialog->closed, &later, &Later::OnClosed);
            dialog->FireClosed();
        }
        EXPECT_EQ(owner.dialog, nullptr);
        EXPECT_EQ(owner.calls.size(), 1u);
        EXPECT_EQ(later.calls, 0);
        EXPECT_TRUE(owner.ConnectedEvents().IsEmpty());
        EXPECT_TRUE(later.ConnectedEvents().IsEmpty());
        EXPECT_TRUE(GetGlobalEventProcessor()->QueuedEvents().IsEmpty());
    }
}

// Records the shortcut calls it gets.
class ShortcutReceiver : public NEventTarget {
public:
    struct Call {
        int32_t number;
        intptr_t data;
        int32_t key;
        uint8_t modifiers;
        NObject* sender;
    };
    std::vector<Call> calls;
    void OnShortcut(NOnKeyboardShortcutParams* p) {
        calls.push_back(Call{p->number, p->shortcutData, p->key, p->modifiers, p->sender});
    }
};

// A focused control that records the key events that reach it.
class KeyRecorder : public NControl {
public:
    using NControl::NControl;
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::KeyDown || event->type == NSystemEvent::KeyUp) events.push_back(event->type);
        return answer;
    }
    std::vector<uint32_t> events;
    int32_t answer = 1;
};

// A window's shortcut gets a key only when the focused control leaves it; the press drops the mouse
// buttons from the modifiers, the release compares the whole byte.
TEST(NControlEvents, AWindowsShortcutsTakeTheKeysTheFocusedControlLeaves) {
    constexpr uint32_t keyS = 0x53;
    constexpr uint8_t ctrl = NSystemEvent::Ctrl;
    constexpr uint8_t shift = NSystemEvent::Shift;
    constexpr uint8_t button = NSystemEvent::LeftButton;
    struct Case {
        const char* name;
        uint8_t held;     // on the press and the release
        int32_t answer;   // the focused control's
        bool called;      // the shortcut's handler ran
        int32_t release;  // what the release's routing reports
    };
    const Case cases[] = {
        {"Ctrl+S, the focused control leaves it", ctrl, 0, true, 1},
        {"Ctrl+S, the focused control uses it", ctrl, 1, false, 1},
        {"Ctrl+S with a button held", ctrl | button, 0, true, 0},
        {"S alone", 0, 0, false, 0},
        {"Ctrl+Shift+S, exact record", ctrl | shift, 0, false, 0},
    };
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 100, 80);
    auto* field = NGuiTestSupport::AddChild<KeyRecorder>(window.get(), "field", 10, 10, 50, 20);
    ShortcutReceiver receiver;
    NKeyboardShortcut save;
    save.key = keyS;
    save.modifiers = ctrl;
    save.number = 7;
    save.shortcutData = 70;
    NEventBase::ConnectMember(&window->keyboardShortcuts, &receiver, &ShortcutReceiver::OnShortcut, save);
    window->Show(nullptr);
    NGuiTestSupport::Drain(session.System());
    window->focusedControl = field;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver.calls.clear();
        field->events.clear();
        field->answer = c.answer;
        NSystemEvent event;
        event.key = keyS;
        event.modifiers = c.held;
        event.type = NSystemEvent::KeyDown;
        EXPECT_EQ(window->ProcessEvent(&event), c.answer != 0 || c.called ? 1 : 0);
        event.type = NSystemEvent::KeyUp;
        EXPECT_EQ(window->ProcessEvent(&event), c.release);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        EXPECT_EQ(field->events, (std::vector<uint32_t>{NSystemEvent::KeyDown, NSystemEvent::KeyUp}));
        ASSERT_EQ(receiver.calls.size(), c.called ? 1u : 0u);
        if (c.called) {
            const ShortcutReceiver::Call& call = receiver.calls[0];
            EXPECT_EQ(call.number, 7);
            EXPECT_EQ(call.data, 70);
            EXPECT_EQ(call.key, int32_t(keyS));
            EXPECT_EQ(call.modifiers, c.held & ~button);
            EXPECT_EQ(call.sender, window.get());
        }
    }
}

// A level on the way to the focused control: records when it is offered a key, and answers its own
// handler with answer.
class NControlEventsLevel : public NControl {
public:
    using NControl::NControl;
    int32_t PreprocessWindowEvent(NControl* child, NSystemEvent* event) override {
        if (event->type == NSystemEvent::KeyDown) {
            const auto* next = dynamic_cast<NControlEventsLevel*>(child);
            offered->push_back(next != nullptr ? name + ">" + next->name : name);
        }
        return NControl::PreprocessWindowEvent(child, event);
    }
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::KeyDown || event->type == NSystemEvent::KeyUp) handled.push_back(event->type);
        return answer;
    }
    std::string name;
    std::vector<std::string>* offered = nullptr;
    std::vector<uint32_t> handled;
    int32_t answer = 0;
};

// A key goes down the focus path: each level below the window is offered it, top first, the focused control
// last; none of them takes it there, and only the focused control's handler gets it. What that handler
// leaves goes to the shortcuts of the focused control, then of each level above it, then of the window.
TEST(NControlEvents, AKeyTheFocusedControlLeavesGoesToTheNearestShortcut) {
    constexpr uint32_t keyS = 0x53;
    constexpr uint8_t ctrl = NSystemEvent::Ctrl;
    constexpr uint8_t alt = NSystemEvent::Alt;
    constexpr uint8_t shift = NSystemEvent::Shift;
    struct Case {
        const char* name;
        uint8_t held;
        int32_t answer;     // the focused control's
        const char* taker;  // whose shortcut took the press, or null
    };
    // Shortcuts: Ctrl+S on the outer panel and the window, Alt+S on the focused control, Shift+S on the
    // window.
    const Case cases[] = {
        {"Ctrl+S: the outer panel's before the window's", ctrl, 0, "outer"},
        {"Alt+S: the focused control's own", alt, 0, "field"},
        {"Shift+S: the window's", shift, 0, "window"},
        {"Ctrl+S used by the focused control", ctrl, 1, nullptr},
        {"S: nobody's", 0, 0, nullptr},
    };
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 120);
    auto* outer = NGuiTestSupport::AddChild<NControlEventsLevel>(window.get(), "outer", 0, 0, 200, 120);
    auto* inner = NGuiTestSupport::AddChild<NControlEventsLevel>(outer, "inner", 10, 10, 150, 80);
    auto* field = NGuiTestSupport::AddChild<NControlEventsLevel>(inner, "field", 10, 10, 50, 20);
    std::vector<std::string> offered;
    outer->name = "outer";
    inner->name = "inner";
    field->name = "field";
    for (NControlEventsLevel* level : {outer, inner, field}) level->offered = &offered;
    ShortcutReceiver receiver;
    auto connect = [&](NControl* control, uint8_t modifiers) {
        NKeyboardShortcut shortcut;
        shortcut.key = keyS;
        shortcut.modifiers = modifiers;
        NEventBase::ConnectMember(&control->keyboardShortcuts, &receiver, &ShortcutReceiver::OnShortcut, shortcut);
    };
    connect(outer, ctrl);
    connect(window.get(), ctrl);
    connect(field, alt);
    connect(window.get(), shift);
    window->Show(nullptr);
    NGuiTestSupport::Drain(session.System());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->focusedControl = field;
        field->answer = c.answer;
        receiver.calls.clear();
        field->handled.clear();
        offered.clear();
        NSystemEvent event;
        event.key = keyS;
        event.modifiers = c.held;
        event.type = NSystemEvent::KeyDown;
        const int32_t used = c.answer != 0 || c.taker != nullptr ? 1 : 0;
        EXPECT_EQ(window->ProcessEvent(&event), used);
        event.type = NSystemEvent::KeyUp;
        EXPECT_EQ(window->ProcessEvent(&event), used) << "the release of a shortcut's key goes nowhere else";
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        // Each level with the child the focus path leads on to (none at the focused control).
        EXPECT_EQ(offered, (std::vector<std::string>{"outer>inner", "inner>field", "field"}));
        ASSERT_EQ(receiver.calls.size(), c.taker != nullptr ? 1u : 0u);
        if (c.taker != nullptr) {
            NObject* sender = receiver.calls[0].sender;
            EXPECT_EQ(sender == window.get() ? std::string("window") : static_cast<NControlEventsLevel*>(sender)->name,
                      std::string(c.taker));
        }
        EXPECT_EQ(field->handled, (std::vector<uint32_t>{NSystemEvent::KeyDown, NSystemEvent::KeyUp}));
        EXPECT_TRUE(outer->handled.empty());
        EXPECT_TRUE(inner->handled.empty());
    }

    // A key handed to a control itself (a host's key sent to it) reaches only that control's shortcuts.
    field->answer = 0;
    receiver.calls.clear();
    for (uint8_t held : {alt, ctrl}) {
        NSystemEvent event;
        event.type = NSystemEvent::KeyDown;
        event.key = keyS;
        event.modifiers = held;
        EXPECT_EQ(field->SendEvent(&event), held == alt ? 1 : 0);
    }
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    ASSERT_EQ(receiver.calls.size(), 1u);
    EXPECT_EQ(receiver.calls[0].sender, field);
}

// Records which click events of two controls were posted, with the sender and the point.
class NControlEventsClickLog : public NEventTarget {
public:
    NControl* a = nullptr;
    std::vector<std::string> fired;
    std::vector<NVector2DT<int>> points;
    void Watch(NControl* control) {
        NEventBase::ConnectMember(&control->leftClick, this, &NControlEventsClickLog::Left);
        NEventBase::ConnectMember(&control->rightClick, this, &NControlEventsClickLog::Right);
        NEventBase::ConnectMember(&control->middleClick, this, &NControlEventsClickLog::Middle);
        NEventBase::ConnectMember(&control->leftDoubleClick, this, &NControlEventsClickLog::LeftDouble);
        NEventBase::ConnectMember(&control->rightDoubleClick, this, &NControlEventsClickLog::RightDouble);
        NEventBase::ConnectMember(&control->leftPress, this, &NControlEventsClickLog::Press);
    }
    void Left(NOnClickParams* p) { Add("left", p); }
    void Right(NOnClickParams* p) { Add("right", p); }
    void Middle(NOnClickParams* p) { Add("middle", p); }
    void LeftDouble(NOnClickParams* p) { Add("left double", p); }
    void RightDouble(NOnClickParams* p) { Add("right double", p); }
    void Press(NOnClickParams* p) { Add("press", p); }
    void Add(const char* what, NOnClickParams* p) {
        fired.push_back(std::string(what) + (p->sender == a ? " A" : " B"));
        points.push_back(NVector2DT<int>{p->x, p->y});
    }
};

// Press and release sequences on two sibling controls A and B of a window: what reaches each control's
// handler, which click events are posted, and what is left of the press afterwards.
TEST(NControlEvents, PressesAndReleasesFireClicksOnlyOnTheControlPressedWhenReleasedInside) {
    using E = NSystemEvent;
    enum At { OnA, OnB, OnBackground, OffWindow };
    struct Step {
        uint32_t type;
        At at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<uint32_t> reachedA;  // event types A's handler got (moves left out)
        std::vector<uint32_t> reachedB;
        std::vector<std::string> fired;
        bool link = false;       // A fires the link-press event
        bool noCapture = false;  // A does not capture on a left press
    };
    const Case cases[] = {
        {"left click", {{E::LeftDown, OnA}, {E::LeftUp, OnA}}, {E::LeftDown, E::LeftUp}, {}, {"left A"}},
        {"right click", {{E::RightDown, OnA}, {E::RightUp, OnA}}, {E::RightDown, E::RightUp}, {}, {"right A"}},
        {"middle click", {{E::MiddleDown, OnA}, {E::MiddleUp, OnA}}, {E::MiddleDown, E::MiddleUp}, {}, {"middle A"}},
        // The capture brings the release back to A, which ends the press without a click.
        {"released over B", {{E::LeftDown, OnA}, {E::LeftUp, OnB}}, {E::LeftDown, E::LeftUp}, {}, {}},
        {"released over the window",
         {{E::RightDown, OnA}, {E::RightUp, OnBackground}},
         {E::RightDown, E::RightUp},
         {},
         {}},
        {"released off the window", {{E::LeftDown, OnA}, {E::LeftUp, OffWindow}}, {E::LeftDown, E::LeftUp}, {}, {}},
        {"dragged out and back",
         {{E::LeftDown, OnA}, {E::MouseMove, OnB}, {E::MouseMove, OffWindow}, {E::MouseMove, OnA}, {E::LeftUp, OnA}},
         {E::LeftDown, E::LeftUp},
         {},
         {"left A"}},
        // A release that ends a press begun elsewhere reaches nobody's handler.
        {"pressed on B, released on A", {{E::LeftDown, OnB}, {E::LeftUp, OnA}}, {}, {E::LeftDown, E::LeftUp}, {}},
        {"a release alone", {{E::LeftUp, OnA}, {E::RightUp, OnB}}, {}, {}, {}},
        {"double click",
         {{E::LeftDown, OnA}, {E::LeftUp, OnA}, {E::LeftDoubleClick, OnA}, {E::LeftUp, OnA}},
         {E::LeftDown, E::LeftUp, E::LeftDoubleClick, E::LeftUp},
         {},
         {"left A", "left double A", "left A"}},
        {"right double click released off the window",
         {{E::RightDoubleClick, OnA}, {E::RightUp, OffWindow}},
         {E::RightDoubleClick, E::RightUp},
         {},
         {"right double A"}},
        // The first release keeps the capture for the button still held.
        {"left and right held together",
         {{E::LeftDown, OnA}, {E::RightDown, OnB}, {E::RightUp, OnB}, {E::LeftUp, OnB}},
         {E::LeftDown, E::RightDown, E::RightUp, E::LeftUp},
         {},
         {}},
        {"left and right, both released inside",
         {{E::LeftDown, OnA}, {E::RightDown, OnA}, {E::LeftUp, OnA}, {E::RightUp, OnA}},
         {E::LeftDown, E::RightDown, E::LeftUp, E::RightUp},
         {},
         {"left A", "right A"}},
        {"link press",
         {{E::LeftDown, OnA}, {E::LeftUp, OnA}},
         {E::LeftDown, E::LeftUp},
         {},
         {"press A", "left A"},
         true},
        // Without the capture the release goes where the pointer is, and the press on A ends when the
        // pointer leaves it.
        {"no capture on left", {{E::LeftDown, OnA}, {E::LeftUp, OnB}}, {E::LeftDown}, {}, {}, false, true},
    };
    const NVector2DT<int> points[] = {{20, 20}, {120, 25}, {80, 70}, {300, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
        auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
        auto* a = NGuiTestSupport::AddChild<NGuiTestSupport::Recorder<NControl>>(window.get(), "a", 10, 10, 50, 30);
        auto* b = NGuiTestSupport::AddChild<NGuiTestSupport::Recorder<NControl>>(window.get(), "b", 100, 10, 50, 30);
        a->SetFlag(NControlFlag::FirePressEvent, c.link);
        a->SetFlag(NControlFlag::NoCaptureOnLeft, c.noCapture);
        NControlEventsClickLog log;
        log.a = a;
        log.Watch(a);
        log.Watch(b);
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        for (const Step& step : c.steps) {
            const uint8_t held =
                step.type <= E::MiddleDown || (step.type >= E::LeftDoubleClick && step.type <= E::MouseMove)
                    ? NSystemEvent::LeftButton
                    : 0;
            NGuiTestSupport::Mouse(session.System(), window.get(), step.type, points[step.at].x, points[step.at].y,
                                   held);
            ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        }
        auto reached = [](const NGuiTestSupport::Recorder<NControl>* control) {
            std::vector<uint32_t> types;
            for (uint32_t type : control->events)
                if (type <= E::MiddleDoubleClick) types.push_back(type);
            return types;
        };
        EXPECT_EQ(reached(a), c.reachedA);
        EXPECT_EQ(reached(b), c.reachedB);
        EXPECT_EQ(log.fired, c.fired);
        // Clicks carry the release point in window coordinates.
        for (size_t i = 0; i < log.fired.size(); ++i) {
            if (log.fired[i] == "left A") {
                EXPECT_EQ(log.points[i], (NVector2DT<int>{20, 20}));
            }
        }
        // Nothing of the press is left: no held button, no capture anywhere.
        for (NControl* control : {static_cast<NControl*>(a), static_cast<NControl*>(b)}) {
            EXPECT_FALSE(control->GetFlag(NControlFlag::LeftButtonHeld));
            EXPECT_FALSE(control->GetFlag(NControlFlag::RightButtonHeld));
            EXPECT_FALSE(control->GetFlag(NControlFlag::MiddleButtonHeld));
        }
        EXPECT_EQ(window->capturedChild, nullptr);
        EXPECT_EQ(session.System().GetCaptureWindow(), nullptr);
        window.reset();
    }
}

// A press deep in the tree: the pressed control takes the focus, the capture chain leads down to it from
// the window, and the release ends all of it.
TEST(NControlEvents, APressCapturesAndFocusesThePressedControlUntilItsRelease) {
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
    auto* panel = NGuiTestSupport::AddChild(window.get(), "panel", 10, 10, 150, 80);
    auto* button = NGuiTestSupport::AddChild<NGuiTestSupport::Recorder<NControl>>(panel, "button", 20, 20, 40, 20);
    auto* other =
        NGuiTestSupport::AddChild<NGuiTestSupport::Recorder<NControl>>(window.get(), "other", 170, 10, 20, 20);
    NControlEventsClickLog log;
    log.Watch(button);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    NWindowSystemOffscreen& system = session.System();
    const int32_t bx = button->windowX + 5;
    const int32_t by = button->windowY + 5;

    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftDown, bx, by, NSystemEvent::LeftButton);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(window->focusedControl, button);
    EXPECT_EQ(window->capturedChild, panel);
    EXPECT_EQ(panel->capturedChild, button);
    EXPECT_TRUE(button->HoldsCapture());
    EXPECT_TRUE(button->GetFlag(NControlFlag::LeftButtonHeld));
    EXPECT_EQ(system.GetCaptureWindow(), window.get());
    // A move over another control still goes to the pressed one.
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, other->windowX + 5, other->windowY + 5,
                           NSystemEvent::LeftButton);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(button->Count(NSystemEvent::MouseMove), 1);
    EXPECT_EQ(other->Count(NSystemEvent::MouseMove), 0);
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftUp, other->windowX + 5, other->windowY + 5);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(button->Count(NSystemEvent::LeftUp), 1);
    EXPECT_TRUE(log.fired.empty());
    EXPECT_EQ(window->capturedChild, nullptr);
    EXPECT_EQ(panel->capturedChild, nullptr);
    EXPECT_FALSE(button->GetFlag(NControlFlag::LeftButtonHeld));
    EXPECT_EQ(system.GetCaptureWindow(), nullptr);

    // A disabled control takes no mouse: its parent handles the press, which gives it the focus.
    button->SetEnabled(false);
    button->events.clear();
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftDown, bx, by, NSystemEvent::LeftButton);
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftUp, bx, by);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(button->Count(NSystemEvent::LeftDown), 0);
    EXPECT_EQ(button->Count(NSystemEvent::LeftUp), 0);
    EXPECT_EQ(window->focusedControl, panel);
    EXPECT_TRUE(log.fired.empty());
    EXPECT_EQ(system.GetCaptureWindow(), nullptr);
}

// Keys nobody else uses move the focus along the tab ring; their releases are used too.
TEST(NControlEvents, TabShiftTabAndArrowsMoveTheFocus) {
    struct Case {
        const char* name;
        uint32_t key;
        uint8_t held;
        int32_t focused;  // index into the three controls
    };
    const Case cases[] = {
        {"Tab", NKeyCode::Tab, 0, 2},     {"Shift+Tab", NKeyCode::Tab, NSystemEvent::Shift, 0},
        {"Left", NKeyCode::Left, 0, 0},   {"Up", NKeyCode::Up, 0, 0},
        {"Right", NKeyCode::Right, 0, 2}, {"Down", NKeyCode::Down, 0, 2},
    };
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
    NControl* controls[3];
    for (int32_t i = 0; i < 3; ++i)
        controls[i] = NGuiTestSupport::AddChild(window.get(), NString(), 10 + 60 * i, 10, 50, 20);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    window->RebuildTabOrder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controls[1]->SetFocus();
        NSystemEvent event;
        event.key = c.key;
        event.modifiers = c.held;
        event.type = NSystemEvent::KeyDown;
        EXPECT_NE(window->ProcessEvent(&event), 0);
        EXPECT_EQ(window->focusedControl, controls[c.focused]);
        event.type = NSystemEvent::KeyUp;
        EXPECT_NE(window->ProcessEvent(&event), 0);
        EXPECT_EQ(window->focusedControl, controls[c.focused]);
    }
    window.reset();
}

// The system's capture taken away in the middle of a press (another program took it): the press ends
// without a click, and the mouse goes where the pointer is again.
TEST(NControlEvents, ALostCaptureEndsThePress) {
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
    auto* a = NGuiTestSupport::AddChild<NGuiTestSupport::Recorder<NControl>>(window.get(), "a", 10, 10, 50, 30);
    auto* b = NGuiTestSupport::AddChild<NGuiTestSupport::Recorder<NControl>>(window.get(), "b", 100, 10, 50, 30);
    NControlEventsClickLog log;
    log.a = a;
    log.Watch(a);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftDown, 20, 20, NSystemEvent::LeftButton);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    ASSERT_EQ(window->capturedChild, a);
    system.SetMouseCapture(window.get(), false);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(window->capturedChild, nullptr);
    EXPECT_FALSE(a->GetFlag(NControlFlag::LeftButtonHeld));
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, 120, 20, NSystemEvent::LeftButton);
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftUp, 20, 20);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(b->Count(NSystemEvent::MouseMove), 1);
    EXPECT_EQ(a->Count(NSystemEvent::MouseMove), 0);
    EXPECT_EQ(a->Count(NSystemEvent::LeftUp), 0);
    EXPECT_TRUE(log.fired.empty());
    window.reset();
}

std::vector<NControl*> NControlEventsHelpRequests;

// F1 asks with mode 0, which stays silent about a control without help.
void NControlEventsRecordHelp(NControl* control, int32_t mode) {
    if (mode == NHelpRequest::F1) NControlEventsHelpRequests.push_back(control);
}

// F1 asks for help on the control under the pointer, even when the window's shortcut takes the key; not when
// the focused control uses it, by its handler or its own shortcut, nor in a window without F1 help.
TEST(NControlEvents, F1AsksForHelpOnTheControlUnderThePointer) {
    enum Focus { NoFocus, FocusUses, FocusLeaves };
    enum Shortcut { NoShortcut, OfWindow, OfField };
    struct Case {
        const char* name;
        int32_t x, y;
        bool f1Help;
        Shortcut shortcut;
        Focus focus;
        int32_t asked;  // -1 none, 0 the window, 1 the child
    };
    const Case cases[] = {
        {"over the child", 20, 20, true, NoShortcut, NoFocus, 1},
        {"over the window", 150, 80, true, NoShortcut, NoFocus, 0},
        {"a shortcut on F1", 20, 20, true, OfWindow, NoFocus, 1},
        {"a shortcut on F1 the focused control leaves", 20, 20, true, OfWindow, FocusLeaves, 1},
        {"the focused control's own shortcut on F1", 20, 20, true, OfField, FocusLeaves, -1},
        {"the focused control uses it", 20, 20, true, OfWindow, FocusUses, -1},
        {"no F1 help", 20, 20, false, NoShortcut, NoFocus, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NControlEventsHelpRequests.clear();
        NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
        session.Root().contextHelp = NControlEventsRecordHelp;
        auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
        auto* child = NGuiTestSupport::AddChild(window.get(), "child", 10, 10, 50, 30);
        auto* field = NGuiTestSupport::AddChild<KeyRecorder>(window.get(), "field", 100, 10, 50, 30);
        window->SetFlag(NControlFlag::F1Help, c.f1Help);
        ShortcutReceiver receiver;
        if (c.shortcut != NoShortcut) {
            NKeyboardShortcut help;
            help.key = NKeyCode::F1;
            NControl* owner = c.shortcut == OfWindow ? static_cast<NControl*>(window.get()) : field;
            NEventBase::ConnectMember(&owner->keyboardShortcuts, &receiver, &ShortcutReceiver::OnShortcut, help);
        }
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        if (c.focus != NoFocus) window->focusedControl = field;
        field->answer = c.focus == FocusUses ? 1 : 0;
        NGuiTestSupport::Mouse(session.System(), window.get(), NSystemEvent::MouseMove, c.x, c.y);
        NGuiTestSupport::Key(session.System(), window.get(), NKeyCode::F1);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        const std::vector<NControl*> expected =
            c.asked < 0 ? std::vector<NControl*>{} : std::vector<NControl*>{c.asked == 0 ? window.get() : child};
        EXPECT_EQ(NControlEventsHelpRequests, expected);
        EXPECT_EQ(receiver.calls.size(), c.shortcut != NoShortcut && c.focus != FocusUses ? 1u : 0u);
        window.reset();
    }
}

// Hiding a control tells it and every visible control below it, once each; closing a window hides its tree.
// A control hidden under a parent that is already hidden is not on screen: it is told nothing.
TEST(NControlEvents, HidingSendsTheHiddenEventToEveryVisibleControlBelow) {
    using Rec = NGuiTestSupport::Recorder<NControl>;
    enum How { HidePanel, HideUnderHiddenParent, CloseWindow };
    struct Case {
        const char* name;
        How how;
        std::vector<const char*> told;  // controls that got the hidden event, once each
    };
    const Case cases[] = {
        {"hiding the panel", HidePanel, {"panel", "shown"}},
        {"hiding under a hidden parent", HideUnderHiddenParent, {}},
        {"closing the window", CloseWindow, {"window", "panel", "shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
        auto window = NGuiTestSupport::MakeWindow<Rec>("window", 0, 0, 200, 100);
        auto* panel = NGuiTestSupport::AddChild<Rec>(window.get(), "panel", 10, 10, 150, 80);
        auto* shown = NGuiTestSupport::AddChild<Rec>(panel, "shown", 10, 10, 40, 20);
        auto* hidden = NGuiTestSupport::AddChild<Rec>(panel, "hidden", 60, 10, 40, 20);
        hidden->SetVisible(false);
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        for (Rec* control : {window.get(), panel, shown, hidden}) control->events.clear();
        if (c.how == HideUnderHiddenParent) {
            panel->SetVisible(false);
            for (Rec* control : {window.get(), panel, shown, hidden}) control->events.clear();
            shown->SetVisible(false);
        } else if (c.how == HidePanel) {
            panel->SetVisible(false);
        } else {
            NWindow::Close(window.get(), 0);
        }
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        std::vector<const char*> told;
        const std::pair<const char*, Rec*> all[] = {
            {"window", window.get()}, {"panel", panel}, {"shown", shown}, {"hidden", hidden}};
        for (const auto& [name, control] : all) {
            const int32_t count = control->Count(NSystemEvent::Hidden);
            EXPECT_LE(count, 1) << name;
            if (count > 0) told.push_back(name);
        }
        EXPECT_EQ(std::vector<std::string>(told.begin(), told.end()),
                  std::vector<std::string>(c.told.begin(), c.told.end()));
        window.reset();
    }
}

// A mouse event handed to a control of another window arrives at the same screen point in that window's
// coordinates; a key event is handed on as it is.
TEST(NControlEvents, ForwardEventMovesMousePointsIntoTheTargetsWindow) {
    using Rec = NGuiTestSupport::Recorder<NControl>;
    struct Case {
        const char* name;
        uint32_t type;
        NVector2DT<int> sent;
        NVector2DT<int> arrived;
    };
    const Case cases[] = {
        // Screen point (315, 35): (215, -15) in the first window, (15, 15) in the second.
        {"mouse move", NSystemEvent::MouseMove, {215, -15}, {15, 15}},
        {"key down", NSystemEvent::KeyDown, {215, -15}, {215, -15}},
    };
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    auto from = NGuiTestSupport::MakeWindow("from", 100, 50, 200, 100);
    auto to = NGuiTestSupport::MakeWindow("to", 300, 20, 200, 100);
    auto* target = NGuiTestSupport::AddChild<Rec>(to.get(), "target", 10, 10, 50, 30);
    ASSERT_EQ(from->x, 100);
    ASSERT_EQ(to->y, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->events.clear();
        target->positions.clear();
        NSystemEvent event;
        event.type = c.type;
        event.x = c.sent.x;
        event.y = c.sent.y;
        EXPECT_EQ(from->ForwardEvent(target, &event), 1);
        // A mouse event also tells the target the mouse entered it.
        ASSERT_EQ(target->Count(c.type), 1);
        EXPECT_EQ(target->positions.back(), c.arrived);
    }
    to.reset();
    from.reset();
}

// The focus moving repaints the controls it leaves and reaches, unless they are passive; the window's
// active mark follows the system's focus.
TEST(NControlEvents, FocusChangesRepaintControlsThatAreNotPassiveAndActivationMarksTheWindow) {
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
    auto* a = NGuiTestSupport::AddChild(window.get(), "a", 10, 10, 40, 20);
    auto* b = NGuiTestSupport::AddChild(window.get(), "b", 100, 10, 40, 20);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    for (bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "not passive");
        a->SetFlag(NControlFlag::Passive, passive);
        b->SetFlag(NControlFlag::Passive, passive);
        for (int32_t change = 0; change < 2; ++change) {
            NControl* next = window->focusedControl == a ? b : a;
            ASSERT_TRUE(NGuiTestSupport::Drain(system));
            ASSERT_TRUE(system.GetUpdateRect(window.get()).IsEmpty());
            next->SetFocus();
            ASSERT_EQ(window->focusedControl, next);
            EXPECT_EQ(system.GetUpdateRect(window.get()).IsEmpty(), passive);
        }
    }
    system.InjectFocus(window.get());
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_TRUE(window->GetFlag(NControlFlag::Active));
    system.InjectFocus(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_FALSE(window->GetFlag(NControlFlag::Active));
    window.reset();
}

// A window that answers the close request as told.
class NControlEventsClosable : public NWindow {
public:
    using NWindow::NWindow;
    bool OnCloseRequest(NOnClickParams*) override {
        ++asked;
        return agrees;
    }
    bool agrees = true;
    int32_t asked = 0;
};

// Escape closes a window with the close-on-Escape flag as the user's close command does (its owned window
// first), when the window agrees; with the flag it is used either way, without it not at all.
TEST(NControlEvents, EscapeAsksAWindowThatClosesOnEscapeToClose) {
    struct Case {
        const char* name;
        bool closeOnEscape;
        bool agrees;
        int32_t used;  // the press's and the release's answer
        bool closed;
    };
    const Case cases[] = {
        {"without the flag", false, true, 0, false},
        {"the window refuses", true, false, 1, false},
        {"the window agrees", true, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
        auto window = NGuiTestSupport::MakeWindow<NControlEventsClosable>("window", 0, 0, 200, 100);
        auto owned = NGuiTestSupport::MakeWindow("owned", 250, 0, 100, 50, window.get());
        window->SetFlag(NControlFlag::CloseOnEscape, c.closeOnEscape);
        window->agrees = c.agrees;
        window->Show(nullptr);
        owned->Show(window.get());
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        NSystemEvent event;
        event.key = NKeyCode::Escape;
        event.type = NSystemEvent::KeyDown;
        EXPECT_EQ(window->ProcessEvent(&event), c.used);
        event.type = NSystemEvent::KeyUp;
        EXPECT_EQ(window->ProcessEvent(&event), c.used);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        EXPECT_EQ(window->asked, c.closeOnEscape ? 1 : 0);
        EXPECT_EQ(window->GetFlag(NControlFlag::WindowShown), !c.closed);
        EXPECT_EQ(owned->GetFlag(NControlFlag::WindowShown), !c.closed);
        owned.reset();
        window.reset();
    }
}

// A lost capture drops the whole hover chain below the window and finds the control under the pointer again.
TEST(NControlEvents, ALostCaptureRebuildsTheHoverChainAtThePointer) {
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
    auto* panel = NGuiTestSupport::AddChild(window.get(), "panel", 10, 10, 100, 80);
    auto* inner = NGuiTestSupport::AddChild(panel, "inner", 10, 10, 40, 20);
    auto* other = NGuiTestSupport::AddChild(window.get(), "other", 150, 10, 40, 40);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    const int32_t ix = inner->windowX + 5;
    const int32_t iy = inner->windowY + 5;
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, ix, iy);
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftDown, ix, iy, NSystemEvent::LeftButton);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    ASSERT_EQ(window->hoveredChild, panel);
    ASSERT_EQ(panel->hoveredChild, inner);
    ASSERT_TRUE(inner->GetFlag(NControlFlag::MouseOver));
    // Dragged over the other control: the capture keeps the hover chain where the press was.
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, 160, 20, NSystemEvent::LeftButton);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    ASSERT_EQ(window->hoveredChild, panel);
    system.SetMouseCapture(window.get(), false);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(window->capturedChild, nullptr);
    EXPECT_EQ(panel->hoveredChild, nullptr);
    EXPECT_FALSE(panel->GetFlag(NControlFlag::MouseOver));
    EXPECT_FALSE(inner->GetFlag(NControlFlag::MouseOver));
    EXPECT_FALSE(inner->GetFlag(NControlFlag::LeftButtonHeld));
    EXPECT_EQ(window->hoveredChild, other);
    EXPECT_TRUE(window->GetFlag(NControlFlag::MouseOver));
    window.reset();
}

// A window's control that records which events nobody else used it was offered.
class NControlEventsDefault : public NControl {
public:
    using NControl::NControl;
    int32_t OnUnhandledEvent(NSystemEvent* event) override {
        offered.push_back(event->type);
        return 0;
    }
    std::vector<uint32_t> offered;
};

// A left press over a child: whether the child may have it, what the press answers, whether the window's
// default controls are offered it and whether the window starts moving.
TEST(NControlEvents, APressIsUsedByTheControlUnderItUnlessItPassesPressesOn) {
    struct Case {
        const char* name;
        bool input;         // the child accepts input
        bool passThrough;   // the child passes presses on (a caption panel)
        bool consumes;      // the window consumes presses
        bool movable;       // the window moves when dragged anywhere
        bool childPressed;  // the child's handler got the press
        int32_t answer;
        bool offered;  // the window's default control was offered the press
        bool moving;
    };
    const Case cases[] = {
        {"a plain child", true, false, true, false, true, 1, false, false},
        {"a plain child of a movable window", true, false, true, true, true, 1, false, false},
        {"a child passing presses on", true, true, true, false, true, 1, true, false},
        {"a caption of a movable window", true, true, true, true, true, 1, false, true},
        {"a window that does not consume presses", true, false, false, false, true, 0, true, false},
        {"a child without input", false, false, true, false, false, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
        auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
        auto* child =
            NGuiTestSupport::AddChild<NGuiTestSupport::Recorder<NControl>>(window.get(), "child", 20, 20, 60, 30);
        auto* fallback = NGuiTestSupport::AddChild<NControlEventsDefault>(window.get(), "default", 120, 20, 40, 20);
        fallback->RegisterDefaultControl();
        child->answer = 0;
        child->SetFlag(NControlFlag::AcceptsInput, c.input);
        child->SetFlag(NControlFlag::PassThrough, c.passThrough);
        window->SetFlag(NControlFlag::ConsumesPresses, c.consumes);
        window->SetFlag(NControlFlag::Movable, c.movable);
        window->SetFlag(NControlFlag::MoveOnlyOnStyleAreas, false);
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        fallback->offered.clear();
        NSystemEvent press;
        press.type = NSystemEvent::LeftDown;
        press.x = child->windowX + 5;
        press.y = child->windowY + 5;
        press.modifiers = NSystemEvent::LeftButton;
        EXPECT_EQ(window->ProcessEvent(&press), c.answer);
        EXPECT_EQ(child->Count(NSystemEvent::LeftDown), c.childPressed ? 1 : 0);
        EXPECT_EQ(window->focusedControl == child, c.childPressed);
        EXPECT_EQ(fallback->offered,
                  c.offered ? std::vector<uint32_t>{NSystemEvent::LeftDown} : std::vector<uint32_t>{});
        EXPECT_EQ(window->GetFlag(NControlFlag::BeingMoved), c.moving);
        window->ReleaseCapture();
        window.reset();
    }
}

// Answers a fixed cursor kind everywhere.
template <class Base>
class NControlEventsCursor : public Base {
public:
    using Base::Base;
    int32_t GetCursorAt(int32_t, int32_t, NCursor** = nullptr) override { return static_cast<int32_t>(kind); }
    NStdCursor kind = NStdCursor::Arrow;
};

// A mouse move over a child: a child that may have the mouse gets it and sets its cursor; a disabled one or
// one without input leaves both to its parent.
TEST(NControlEvents, AChildThatMayNotHaveTheMouseLeavesTheEventAndTheCursorToItsParent) {
    using Child = NControlEventsCursor<NGuiTestSupport::Recorder<NControl>>;
    struct Case {
        const char* name;
        bool passive;
        bool enabled;
        bool input;
        bool childGotIt;
    };
    const Case cases[] = {
        {"an enabled child", false, true, true, true},
        {"a disabled passive child", true, false, true, false},
        {"a child without input", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NTestStyle);
        auto window = NGuiTestSupport::MakeWindow<NControlEventsCursor<NGuiTestSupport::Recorder<NWindow>>>(
            "window", 0, 0, 200, 100);
        window->kind = NStdCursor::Cross;
        auto* child = NGuiTestSupport::AddChild<Child>(window.get(), "child", 20, 20, 60, 30);
        child->kind = NStdCursor::IBeam;
        child->SetFlag(NControlFlag::Passive, c.passive);
        child->SetFlag(NControlFlag::Enabled, c.enabled);
        child->SetFlag(NControlFlag::AcceptsInput, c.input);
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        window->events.clear();
        NGuiTestSupport::Mouse(session.System(), window.get(), NSystemEvent::MouseMove, child->windowX + 5,
                               child->windowY + 5);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        EXPECT_EQ(child->Count(NSystemEvent::MouseMove), c.childGotIt ? 1 : 0);
        EXPECT_EQ(window->Count(NSystemEvent::MouseMove), c.childGotIt ? 0 : 1);
        EXPECT_EQ(session.System().GetCurrentCursor(),
                  window->GetStyle()->GetCursor(c.childGotIt ? NStdCursor::IBeam : NStdCursor::Cross));
        window.reset();
    }
}

// A key nobody used: the window's own handler has it only while no control of the window has the focus;
// either way the window's default controls are offered it.
TEST(NControlEvents, AWindowHandlesKeysItselfOnlyWithoutAFocusedControl) {
    struct Case {
        const char* name;
        bool focused;
        bool windowGotIt;
    };
    const Case cases[] = {
        {"a focused child that leaves the key", true, false},
        {"no focused control", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
        auto window = NGuiTestSupport::MakeWindow<NGuiTestSupport::Recorder<NWindow>>("window", 0, 0, 200, 100);
        window->answer = 0;
        auto* field = NGuiTestSupport::AddChild<KeyRecorder>(window.get(), "field", 10, 10, 50, 20);
        field->answer = 0;
        auto* fallback = NGuiTestSupport::AddChild<NControlEventsDefault>(window.get(), "default", 120, 20, 40, 20);
        fallback->RegisterDefaultControl();
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        window->focusedControl = c.focused ? field : nullptr;
        window->events.clear();
        field->events.clear();
        fallback->offered.clear();
        NSystemEvent event;
        event.type = NSystemEvent::KeyDown;
        event.key = 0x53;
        EXPECT_EQ(window->ProcessEvent(&event), 0);
        EXPECT_EQ(field->events.size(), c.focused ? 1u : 0u);
        EXPECT_EQ(window->Count(NSystemEvent::KeyDown), c.windowGotIt ? 1 : 0);
        EXPECT_EQ(fallback->offered, std::vector<uint32_t>{NSystemEvent::KeyDown});
        window.reset();
    }
}

// The base operations of the mouse entering and leaving, called on a control of each level: what they
// answer, and the hover, capture and leave-report state they leave behind.
TEST(NControlEvents, EnteringAndLeavingKeepTheHoverLinksAndAnswer) {
    using Probe = NGuiTestSupport::Recorder<NControl>;
    enum Level { Window, Panel, Inner };
    struct Case {
        const char* name;
        Level level;
        bool enter;
        bool reports;    // the system reports the mouse leaving a window
        int32_t answer;  // of the operation
        bool tracking;   // afterwards, the window's leave report is asked for
    };
    const Case cases[] = {
        {"a control enters: its handler's answer", Inner, true, true, 7, true},
        {"a window enters: the system took the leave request", Window, true, true, 1, true},
        {"a window enters where leaving is not reported", Window, true, false, 0, false},
        {"a control leaves: its handler's answer", Inner, false, true, 7, true},
        {"a panel leaves, the control below first", Panel, false, true, 5, true},
        // Asking not to track does nothing: the pending report is not cancelled.
        {"a window leaves: its leave report stays asked for", Window, false, true, 9, true},
    };
    const NVector2DT<int> background{150, 80};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
        NWindowSystemOffscreen& system = session.System();
        system.SetCapabilities(c.reports ? 3 : 2);
        auto window = NGuiTestSupport::MakeWindow<NGuiTestSupport::Recorder<NWindow>>("window", 0, 0, 200, 100);
        auto* panel = NGuiTestSupport::AddChild<Probe>(window.get(), "panel", 10, 10, 100, 60);
        auto* inner = NGuiTestSupport::AddChild<Probe>(panel, "inner", 10, 10, 40, 20);
        window->answer = 9;
        panel->answer = 5;
        inner->answer = 7;
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        NControl* levels[] = {window.get(), panel, inner};
        NControl* control = levels[c.level];
        const NVector2DT<int> at = c.enter ? background : NVector2DT<int>{inner->windowX + 5, inner->windowY + 5};
        NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, at.x, at.y);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        if (!c.enter) {
            inner->CaptureMouse();
            ASSERT_EQ(panel->hoveredChild, inner);
            ASSERT_EQ(panel->capturedChild, inner);
        }
        for (auto* probe : {static_cast<Probe*>(panel), static_cast<Probe*>(inner)}) {
            probe->events.clear();
            probe->positions.clear();
        }
        window->events.clear();
        window->positions.clear();

        const int32_t answer = c.enter ? control->OnMouseEnter() : control->OnMouseLeave();

        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(system.IsTrackingMouseLeave(window.get()), c.tracking);
        auto* probe = dynamic_cast<Probe*>(control);
        const std::vector<uint32_t>& events = probe != nullptr ? probe->events : window->events;
        const std::vector<NVector2DT<int>>& points = probe != nullptr ? probe->positions : window->positions;
        ASSERT_EQ(events, std::vector<uint32_t>{c.enter ? NSystemEvent::MouseEnter : NSystemEvent::MouseLeave});
        EXPECT_EQ(points[0], at) << "at the pointer";
        EXPECT_EQ(control->GetFlag(NControlFlag::MouseOver), c.enter);
        if (c.enter) {
            if (control->parent != nullptr) {
                EXPECT_EQ(control->parent->hoveredChild, control);
            }
            continue;
        }
        // Everything from the control down has left; the levels above are still under the mouse.
        for (int32_t level = c.level; level <= Inner; ++level) {
            SCOPED_TRACE(level);
            EXPECT_FALSE(levels[level]->GetFlag(NControlFlag::MouseOver));
            EXPECT_EQ(levels[level]->hoveredChild, nullptr);
        }
        for (int32_t level = Window; level < c.level; ++level)
            EXPECT_TRUE(levels[level]->GetFlag(NControlFlag::MouseOver));
        EXPECT_EQ(control->capturedChild, nullptr);
        if (control->parent != nullptr) {
            EXPECT_EQ(control->parent->hoveredChild, nullptr);
        }
        EXPECT_EQ(inner->Count(NSystemEvent::MouseLeave), 1);
        window->ReleaseCapture();
        window.reset();
    }
}

// Records the dropped files offered to it and answers with answer.
template <class Base>
class NControlEventsFileTaker : public Base {
public:
    NControlEventsFileTaker(NControl* parent, const NString& id) : Base(parent, id) {}
    bool OnFilesDropped(const NStringList& files) override {
        taken = files;
        return answer;
    }
    NStringList taken;
    bool answer = true;
};

// Files dropped at the pointer reach the nearest control on the way up from the deepest visible control under
// it that accepts files; its answer is the drop's.
TEST(NControlEvents, DroppedFilesReachTheNearestAcceptingControlUnderThePointer) {
    using Taker = NControlEventsFileTaker<NControl>;
    enum At { OnInner, OnPlain, OnBackground };
    enum Who { Nobody, TheWindow, ThePanel, TheInner };
    struct Case {
        const char* name;
        std::vector<Who> accepting;
        bool plainAccepts;  // a control without a handler of its own
        At at;
        bool innerVisible;
        bool innerRefuses;
        bool blocked;  // an open modal window blocks the window
        bool answer;
        Who taker;
    };
    const Case cases[] = {
        {"the control under the pointer",
         {TheWindow, ThePanel, TheInner},
         false,
         OnInner,
         true,
         false,
         false,
         true,
         TheInner},
        {"the nearest accepting control above it",
         {TheWindow, ThePanel},
         false,
         OnInner,
         true,
         false,
         false,
         true,
         ThePanel},
        {"an accepting control passes them to its parent", {}, true, OnPlain, true, false, false, true, ThePanel},
        {"a hidden control is passed over", {ThePanel, TheInner}, false, OnInner, false, false, false, true, ThePanel},
        {"the window over its background",
         {TheWindow, ThePanel, TheInner},
         false,
         OnBackground,
         true,
         false,
         false,
         true,
         TheWindow},
        {"a taker that refuses them", {ThePanel, TheInner}, false, OnInner, true, true, false, false, TheInner},
        {"nobody accepts them", {}, false, OnInner, true, false, false, false, Nobody},
        {"an open modal window blocks the window",
         {TheWindow, ThePanel, TheInner},
         false,
         OnInner,
         true,
         false,
         true,
         false,
         Nobody},
    };
    NStringList files;
    files.Add(NString(u"/tmp/a.wav"));
    files.Add(NString(u"/tmp/b.flac"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
        NWindowSystemOffscreen& system = session.System();
        auto window = NGuiTestSupport::MakeWindow<NControlEventsFileTaker<NWindow>>("window", 0, 0, 200, 100);
        auto* panel = NGuiTestSupport::AddChild<Taker>(window.get(), "panel", 10, 10, 120, 60);
        auto* inner = NGuiTestSupport::AddChild<Taker>(panel, "inner", 10, 10, 40, 20);
        auto* plain = NGuiTestSupport::AddChild(panel, "plain", 60, 10, 40, 20);
        NControl* controls[] = {nullptr, window.get(), panel, inner};
        for (Who who : c.accepting) controls[who]->SetFlag(NControlFlag::AcceptsDroppedFiles);
        plain->SetFlag(NControlFlag::AcceptsDroppedFiles, c.plainAccepts);
        inner->SetFlag(NControlFlag::Visible, c.innerVisible);
        inner->answer = !c.innerRefuses;
        window->Show(nullptr);
        auto blocking = NGuiTestSupport::MakeWindow("blocking", 400, 0, 100, 80);
        if (c.blocked) blocking->Show(window.get());
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        const NControl* over[] = {inner, plain, nullptr};
        const NControl* point = over[c.at];
        system.SetWindowCursorPos(window.get(), point != nullptr
                                                    ? NVector2DT<int>{point->windowX + 5, point->windowY + 5}
                                                    : NVector2DT<int>{150, 80});

        EXPECT_EQ(window->DropFiles(files), c.answer);

        const NStringList* taken[] = {nullptr, &window->taken, &panel->taken, &inner->taken};
        for (int32_t who = TheWindow; who <= TheInner; ++who) {
            SCOPED_TRACE(who);
            EXPECT_EQ(taken[who]->Count(), who == c.taker ? 2 : 0);
        }
        blocking.reset();
        window.reset();
    }
}

// Takes the mouse when a key reaches it (a drag begun from the keyboard); records the mouse events a level
// is offered before routing, and whether the pointer left it.
class NControlEventsHoverLevel : public NControl {
public:
    using NControl::NControl;
    int32_t PreprocessWindowEvent(NControl* child, NSystemEvent* event) override {
        if (event->type == NSystemEvent::LeftDown) offeredPress = true;
        return NControl::PreprocessWindowEvent(child, event);
    }
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::MouseLeave) left = true;
        if (event->type != NSystemEvent::KeyDown) return NControl::OnEvent(event);
        CaptureMouse();
        return 1;
    }
    bool offeredPress = false;
    bool left = false;
};

// A control that takes the capture while the pointer is over its sibling takes the hover too: the sibling
// hears the pointer leave and loses its hover look, on every level up to the window.
TEST(NControlEvents, TakingTheCaptureMovesTheHoverToTheCapturingControl) {
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 300, 100);
    auto* panel = NGuiTestSupport::AddChild<NControlEventsHoverLevel>(window.get(), "panel", 10, 10, 180, 80);
    auto* x = NGuiTestSupport::AddChild<NControlEventsHoverLevel>(panel, "x", 10, 10, 40, 20);
    x->SetFlag(NControlFlag::TabStop);
    auto* y = NGuiTestSupport::AddChild<NControlEventsHoverLevel>(panel, "y", 100, 10, 40, 20);
    auto* other = NGuiTestSupport::AddChild<NControlEventsHoverLevel>(window.get(), "other", 220, 10, 40, 40);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    x->SetFocus();
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, y->windowX + 5, y->windowY + 5);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    ASSERT_EQ(panel->hoveredChild, y);
    ASSERT_TRUE(y->GetFlag(NControlFlag::MouseOver));

    NGuiTestSupport::Key(system, window.get(), NKeyCode::Space);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    ASSERT_TRUE(x->HoldsCapture());
    EXPECT_TRUE(y->left);
    EXPECT_FALSE(y->GetFlag(NControlFlag::MouseOver));
    EXPECT_EQ(panel->hoveredChild, x);
    EXPECT_EQ(window->hoveredChild, panel);
    EXPECT_FALSE(other->left);

    // A press goes to the capturing control, and every level on its way is offered it first.
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftDown, y->windowX + 5, y->windowY + 5,
                           NSystemEvent::LeftButton);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_TRUE(panel->offeredPress);
    EXPECT_TRUE(x->offeredPress);
    EXPECT_FALSE(y->offeredPress);
    x->ReleaseCapture();
    window.reset();
}

// A window that records the event types its pre-handler is offered.
class NControlEventsPreWindow : public NWindow {
public:
    using NWindow::NWindow;
    int32_t PreprocessWindowEvent(NControl* child, NSystemEvent* event) override {
        offered.push_back(event->type);
        return NWindow::PreprocessWindowEvent(child, event);
    }
    std::vector<uint32_t> offered;
};

// The window's pre-handler is offered mouse and key events only: focus and activation events go from the
// style's pre-filter straight to the window's own handler.
TEST(NControlEvents, OnlyMouseAndKeyEventsReachTheWindowsPreHandler) {
    NGuiTestSupport::Session session(new NControlTestSupport::RectStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = NGuiTestSupport::MakeWindow<NControlEventsPreWindow>("window", 0, 0, 200, 100);
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    for (uint32_t type :
         {uint32_t(NSystemEvent::FocusGained), uint32_t(NSystemEvent::FocusLost), uint32_t(NSystemEvent::Activation)}) {
        NSystemEvent event;
        event.type = type;
        NGuiTestSupport::Inject(system, window.get(), event);
    }
    NGuiTestSupport::Key(system, window.get(), NKeyCode::Space);
    NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, 20, 20);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    for (uint32_t type : window->offered) EXPECT_LT(type, uint32_t(NSystemEvent::FocusGained)) << type;
    const auto offered = [&](uint32_t type) {
        return std::find(window->offered.begin(), window->offered.end(), type) != window->offered.end();
    };
    EXPECT_TRUE(offered(NSystemEvent::KeyDown));
    EXPECT_TRUE(offered(NSystemEvent::MouseMove));
    window.reset();
}

// Whole wheel steps: a notch or more truncated toward zero, less than a notch its sign.
TEST(NSystemEvent, WheelDeltasGiveWholeStepsTowardZero) {
    const struct {
        int32_t delta, steps;
    } cases[] = {{240, 2}, {119, 1},   {-1, -1}, {0, 0},   {-360, -3},
                 {180, 1}, {-180, -1}, {239, 1}, {120, 1}, {-120, -1}};
    for (const auto& c : cases) EXPECT_EQ(NSystemEvent::WheelDeltaToSteps(c.delta), c.steps) << c.delta;
}

}  // namespace
