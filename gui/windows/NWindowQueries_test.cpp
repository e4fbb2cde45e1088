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

// The modal searches: depth first through the owned windows, in list order; the innermost follows the found
// windows down; the blocking one starts at the first modal window up the owner chain.
TEST(NWindowQueries, ModalWindowsAreFoundDepthFirstAndInnermostLast) {
    NControlTestSupport::Root root;
    ShownWindow main("main"), tool("tool"), first("first"), second("second"), inner("inner");
    tool.SetOwnerWindow(&main);  // owned, not modal: searched through
    first.ShowFor(&tool);
    second.ShowFor(&main);
    inner.ShowFor(&first);
    struct Case {
        const char* name;
        void (*change)(ShownWindow& first, ShownWindow& inner);
        NControl *shown, *innermost;  // found from main
    } cases[] = {
        {"the tool's dialog comes before main's second one", [](ShownWindow&, ShownWindow&) {}, &first, &inner},
        {"a hidden window is passed over, its own owned ones not",
         [](ShownWindow& f, ShownWindow&) { f.SetFlag(NControlFlag::Visible, false); }, &inner, &inner},
        {"nothing under the first one any more",
         [](ShownWindow& f, ShownWindow& i) {
             f.SetFlag(NControlFlag::Visible, true);
             i.SetFlag(NControlFlag::Visible, false);
         },
         &first, &first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(first, inner);
        EXPECT_EQ(NWindow::FindShownModalWindow(&main), c.shown);
        EXPECT_EQ(NWindow::FindInnermostModalWindow(&main), c.innermost);
        EXPECT_EQ(NWindow::GetBlockingModalWindow(&main), c.innermost);
    }
    EXPECT_EQ(NWindow::FindShownModalWindow(&inner), nullptr);
    EXPECT_EQ(NWindow::FindInnermostModalWindow(&inner), nullptr);
    // From the second dialog, shown modally itself: nothing is open over it.
    EXPECT_EQ(NWindow::GetBlockingModalWindow(&second), nullptr);
}

// Activation answers what the window system answered; a window without a native window is not asked.
TEST(NWindowQueries, ActivationAnswersTheWindowSystemsAnswer) {
    NControlTestSupport::Root root;
    ShownWindow window("window");
    EXPECT_FALSE(window.Activate());
    window.SetFlag(NControlFlag::HasNativeWindow);
    EXPECT_TRUE(window.Activate());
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
