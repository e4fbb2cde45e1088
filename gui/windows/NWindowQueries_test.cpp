#include <gtest/gtest.h>

#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"

namespace {

// A top-level window with its lock, shown on screen at 100 x 100.
struct ShownWindow : NWindow {
    explicit ShownWindow(const char* name) : NWindow(nullptr, name) {
        windowLock.Set(new NERWLock, true);
        width = height = 100;
        SetFlag(NControlFlag::Visible);
    }
    // Shown for the owner, as Show and ShowModal leave it.
    void ShowFor(NControl* owner) {
        SetOwnerWindow(owner);
        SetFlag(NControlFlag::ShownModally);
    }
};

TEST(NWindowQueries, TheOwnerChainIsBlockedOnlyByAModalWindowFromOutsideIt) {
    NControlTestSupport::Root root;
    ShownWindow main("main"), dialog("dialog"), inner("inner");
    NControl* inDialog = new NControl(&dialog, "button");
    NControl* inMain = new NControl(&main, "button");

    EXPECT_TRUE(NWindow::IsOwnerChainUnblocked(inMain)) << "a window shown for nobody, nothing open over it";
    dialog.ShowFor(&main);
    EXPECT_FALSE(NWindow::IsOwnerChainUnblocked(inMain)) << "the dialog blocks the main window";
    EXPECT_TRUE(NWindow::IsOwnerChainUnblocked(inDialog)) << "the dialog's own block of its owner";
    inner.ShowFor(&dialog);
    EXPECT_FALSE(NWindow::IsOwnerChainUnblocked(inDialog)) << "a window shown for the dialog blocks it";
    EXPECT_TRUE(NWindow::IsOwnerChainUnblocked(&inner)) << "the whole chain: inner, dialog, main";
    inner.SetFlag(NControlFlag::Visible, false);
    EXPECT_TRUE(NWindow::IsOwnerChainUnblocked(inDialog)) << "a hidden window blocks nothing";
}

TEST(NWindowQueries, MaximizedIsAskedOfTheTopLevelWindow) {
    NControlTestSupport::Root root;
    ShownWindow window("window");
    NControl* child = new NControl(&window, "child");
    EXPECT_FALSE(child->IsWindowMaximized());
    root.windowSystem->maximized = true;
    EXPECT_TRUE(child->IsWindowMaximized());
}

}  // namespace
