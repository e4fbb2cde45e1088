// Events of controls: handlers that delete the window the event belongs to, and a window's keyboard
// shortcuts on their way through the event routing.

#include <gtest/gtest.h>

#include <vector>

#include "core/threads/NEvent.h"
#include "gui/NControl.h"
#include "gui/NControlTestSupport.h"
#include "gui/NGuiTestSupport.h"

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
        return 1;
    }
    std::vector<uint32_t> events;
};

TEST(NControlEvents, AWindowsShortcutsTakeTheirKeysBeforeTheFocusedControl) {
    constexpr uint32_t keyS = 0x53;
    constexpr uint8_t ctrl = NSystemEvent::Ctrl;
    constexpr uint8_t shift = NSystemEvent::Shift;
    constexpr uint8_t button = NSystemEvent::LeftButton;
    struct Case {
        const char* name;
        uint8_t held;  // on the press and the release
        bool called;   // the shortcut's handler ran (the press was used)
        std::vector<uint32_t> focused;
    };
    const Case cases[] = {
        {"Ctrl+S", ctrl, true, {}},
        // The press drops the mouse buttons; the release compares the whole byte, so it goes on.
        {"Ctrl+S with a button held", ctrl | button, true, {NSystemEvent::KeyUp}},
        {"S alone", 0, false, {NSystemEvent::KeyDown, NSystemEvent::KeyUp}},
        {"Ctrl+Shift+S, exact record", ctrl | shift, false, {NSystemEvent::KeyDown, NSystemEvent::KeyUp}},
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
        session.System().SetInputState(c.held);  // key events carry the held buttons and keys
        NSystemEvent event;
        event.key = keyS;
        event.type = NSystemEvent::KeyDown;
        session.System().InjectEvent(window.get(), event);
        event.type = NSystemEvent::KeyUp;
        session.System().InjectEvent(window.get(), event);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        EXPECT_EQ(field->events, c.focused);
        ASSERT_EQ(receiver.calls.size(), c.called ? 1u : 0u);
        if (c.called) {
            const ShortcutReceiver::Call& call = receiver.calls[0];
            EXPECT_EQ(call.number, 7);
            EXPECT_EQ(call.data, 70);
            EXPECT_EQ(call.key, int32_t(keyS));
            EXPECT_EQ(call.modifiers, ctrl);
            EXPECT_EQ(call.sender, window.get());
        }
    }
}

}  // namespace
