// Events of controls whose handlers delete the window the event belongs to.

#include <gtest/gtest.h>

#include <vector>

#include "core/threads/NEvent.h"
#include "gui/NControl.h"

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

}  // namespace
