#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/NException.h"
#include "core/text/NStringList.h"
#include "core/threads/NEvent.h"
#include "core/threads/NPlatformSync.h"
#include "core/threads/NSynchronizationObject.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindowPreparation.h"
#include "gui/layout/NLayoutSide.h"

namespace {

using namespace NGuiTestSupport;

// A window that records the events it gets, the files offered to it and how often it was closed.
class RecordingWindow : public NWindow {
public:
    RecordingWindow(NControl* parent, const NString& id) : NWindow(parent, id) {
        SetFlag(NControlFlag::AcceptsDroppedFiles);
    }
    int32_t OnEvent(NSystemEvent* event) override {
        events.push_back(event->type);
        if (event->type == NSystemEvent::Activation && event->flag == 1) ++focusGained;
        if (event->type == NSystemEvent::Hidden) {
            bool natively = false;
            if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->IsVisible(this, natively);
            shownWhenHidden.push_back(natively || GetFlag(NControlFlag::Visible));
        }
        return NWindow::OnEvent(event);
    }
    bool OnFilesDropped(const NStringList&) override {
        ++drops;
        return true;
    }
    void FireClosed() override {
        ++closedCount;
        NWindow::FireClosed();
    }
    uint8_t GetOverlayState() override {
        ++overlayQueries;
        return 2;
    }
    int32_t Count(uint32_t type) const { return int32_t(std::count(events.begin(), events.end(), type)); }

    std::vector<uint32_t> events;
    int32_t focusGained = 0;
    int32_t drops = 0;
    int32_t closedCount = 0;
    int32_t overlayQueries = 0;
    std::vector<bool> shownWhenHidden;  // per hidden event: still visible, natively or by its flag
};

class OffscreenWindows : public ::testing::Test {
protected:
    OffscreenWindows() : style(new NControlTestSupport::RectStyle), session(style), system(session.System()) {}
    ~OffscreenWindows() override { NSetStateFileLoader(nullptr); }

    std::unique_ptr<RecordingWindow> Window(const NString& id, int32_t x = 100, int32_t y = 100) {
        return MakeWindow<RecordingWindow>(id, x, y, 200, 150);
    }
    bool NativelyVisible(NControl* window) {
        bool visible = false;
        system.IsVisible(window, visible);
        return visible;
    }

    NControlTestSupport::RectStyle* style;  // owned by the root
    Session session;
    NWindowSystemOffscreen& system;
};

// The same on every window system of the platform: input, closing and time go through the driver.
class Showing : public ::testing::TestWithParam<WindowSystemMaker> {
protected:
    Showing()
        : driver(GetParam().make()), session(new NControlTestSupport::RectStyle, *driver), system(driver->System()) {}

    std::unique_ptr<RecordingWindow> Window(const NString& id, int32_t x = 100, int32_t y = 100) {
        return MakeWindow<RecordingWindow>(id, x, y, 200, 150);
    }
    bool NativelyVisible(NControl* window) {
        bool visible = false;
        system.IsVisible(window, visible);
        return visible;
    }

    std::unique_ptr<Driver> driver;
    Session session;
    NWindowSystem& system;
};

INSTANTIATE_TEST_SUITE_P(On, Showing, ::testing::ValuesIn(WindowSystems()),
                         [](const ::testing::TestParamInfo<WindowSystemMaker>& info) { return info.param.name; });

// What a window looks like after an operation.
struct WindowState {
    bool visible;
    bool shownModally;
    bool cancelByClosing;
    int32_t result;
    int32_t closed;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

TEST_P(Showing, TheStatesOfShowingAndClosing) {
    auto owner = Window(u"owner");
    owner->Show(nullptr);
    Drain(*driver);
    struct Case {
        const char* name;
        bool modal;                             // ShowModal, with the action as the loop's first idle step
        std::function<void(NControl*)> action;  // null: nothing after showing
        WindowState expected;
    } cases[] = {
        {"Show", false, nullptr, {true, true, true, 0, 0}},
        {"Show, Close 3", false, [](NControl* w) { NWindow::Close(w, 3); }, {false, false, false, 3, 1}},
        {"Show, DoClose", false, [](NControl* w) { NWindow::DoClose(w); }, {false, false, false, 0, 1}},
        {"Show, Cancel", false, [](NControl* w) { NWindow::Cancel(w); }, {false, false, false, 2, 1}},
        // The system's close ends only a modal loop: a window shown without one stays open.
        {"Show, system close", false, [this](NControl* w) { driver->Close(w); }, {true, true, true, 0, 0}},
        {"ShowModal, Close 4", true, [](NControl* w) { NWindow::Close(w, 4); }, {false, false, false, 4, 0}},
        {"ShowModal, Close 1 then 2",
         true,
         [](NControl* w) {
             NWindow::Close(w, 1);
             NWindow::Close(w, 2);
         },
         {false, false, false, 1, 0}},
        {"ShowModal, Cancel", true, [](NControl* w) { NWindow::Cancel(w); }, {false, false, false, 2, 0}},
        {"ShowModal, system close", true, [this](NControl* w) { driver->Close(w); }, {false, false, false, 0, 0}},
        {"ShowModal, Close 5 then system close",
         true,
         [this](NControl* w) {
             NWindow::Close(w, 5);
             driver->Close(w);
         },
         {false, false, false, 5, 0}},
        {"ShowModal, EndModal 0",
         true,
         [this](NControl* w) { EXPECT_TRUE(system.EndModal(w, 0)); },
         {false, false, false, 0, 0}},
    };
    for (const Case& c : cases) {
        auto window = Window(u"dialog", 150, 120);
        if (c.modal) {
            Script script(*driver, {[&] { c.action(window.get()); }});
            const int32_t returned = window->ShowModal(owner.get());
            EXPECT_EQ(returned, c.expected.result) << c.name;
            EXPECT_EQ(script.Done(), 1u) << c.name;
        } else {
            window->Show(owner.get());
            Drain(*driver);
            EXPECT_EQ(driver->FocusWindow(), window.get()) << c.name;
            if (c.action) c.action(window.get());
            Drain(*driver);
        }
        const WindowState state{NativelyVisible(window.get()), window->GetFlag(NControlFlag::ShownModally),
                                window->GetFlag(NControlFlag::CancelByClosing), window->modalResult,
                                window->closedCount};
        EXPECT_EQ(state, c.expected) << c.name;
        EXPECT_EQ(window->ownerWindow, owner.get()) << c.name;
        if (!c.expected.visible) {
            EXPECT_EQ(driver->FocusWindow(), owner.get()) << c.name;
        }
    }
}

// A close of a window whose child holds the capture, or that holds it itself after a press on its own
// background (shown modally or not, closed by close): the capture ends, and the window is off the screen by
// the time it and its controls hear that they are hidden.
struct CaptureCloseCase {
    const char* name;
    bool modal;
    std::function<void(Driver&, NControl*)> close;
    bool pressOnWindow = false;
};

void CheckCloseEndsTheCapture(Driver& driver, const std::string& systemName, NControl* owner,
                              std::unique_ptr<RecordingWindow> window, const CaptureCloseCase& c) {
    SCOPED_TRACE(c.name);
    auto* child = new NControl(window.get(), u"child");
    child->x = 10;
    child->y = 10;
    child->width = 50;
    child->height = 30;
    child->UpdateWindowPosition();
    NControl* capturedBeforeClose = nullptr;
    NControl* systemCaptureBeforeClose = nullptr;
    const int32_t at = c.pressOnWindow ? 100 : 20;
    auto press = [&] { Mouse(driver, window.get(), NSystemEvent::LeftDown, at, at, NSystemEvent::LeftButton); };
    auto close = [&] {
        capturedBeforeClose = window->capturedChild;
        systemCaptureBeforeClose = driver.CaptureWindow();
        c.close(driver, window.get());
    };
    if (c.modal) {
        // A desktop system shows the window and delivers the press only after the loop's first idle
        // moment: there both are drained inside the loop before the close.
        std::vector<std::function<void()>> steps{press, close};
        if (systemName == "Desktop")
            steps = {[&] { Drain(driver); },
                     [&] {
                         press();
                         Drain(driver);
                         close();
                     }};
        Script script(driver, std::move(steps));
        window->ShowModal(owner);
    } else {
        window->Show(owner);
        Drain(driver);
        press();
        Drain(driver);
        close();
        Drain(driver);
    }
    EXPECT_EQ(capturedBeforeClose, c.pressOnWindow ? nullptr : child);
    EXPECT_EQ(systemCaptureBeforeClose, window.get());
    EXPECT_EQ(window->capturedChild, nullptr);
    EXPECT_NE(driver.CaptureWindow(), window.get());
    EXPECT_EQ(window->shownWhenHidden, std::vector<bool>{false});
}

TEST_P(Showing, ClosingAWindowEndsTheCaptureAChildHoldsAndHidesItBeforeTellingIt) {
    auto owner = Window(u"owner");
    owner->Show(nullptr);
    Drain(*driver);
    const CaptureCloseCase cases[] = {
        {"Close", false, [](Driver&, NControl* w) { NWindow::Close(w, 1); }},
        // A window shown without a loop stays open on a system close, so that case is a modal one.
        {"modal system close", true, [](Driver& d, NControl* w) { d.Close(w); }},
        {"modal Close", true, [](Driver&, NControl* w) { NWindow::Close(w, 1); }},
    };
    for (const CaptureCloseCase& c : cases)
        CheckCloseEndsTheCapture(*driver, GetParam().name, owner.get(), Window(u"dialog", 150, 120), c);
}

// A capture the window took itself (a press on its own background). Without an owner no activation follows
// the close to end the capture on its way. A test of its own, the modeless case first: on a desktop system a
// window shown without a loop after another such window has closed does not take the press's capture under
// Wine.
TEST_P(Showing, ClosingAWindowEndsTheCaptureItHoldsItself) {
    auto owner = Window(u"owner");
    owner->Show(nullptr);
    Drain(*driver);
    const CaptureCloseCase close{"Close", false, [](Driver&, NControl* w) { NWindow::Close(w, 1); }, true};
    const CaptureCloseCase modalClose{"modal Close", true, [](Driver&, NControl* w) { NWindow::Close(w, 1); }, true};
    CheckCloseEndsTheCapture(*driver, GetParam().name, nullptr, Window(u"dialog", 150, 120), close);
    CheckCloseEndsTheCapture(*driver, GetParam().name, nullptr, Window(u"dialog", 150, 120), modalClose);
    CheckCloseEndsTheCapture(*driver, GetParam().name, owner.get(), Window(u"dialog", 150, 120), modalClose);
}

// The same by the close without a result. A test of its own: on a desktop system a window shown without
// a loop after another such window has closed does not take the press's capture under Wine.
TEST_P(Showing, DoCloseEndsTheCaptureAChildHoldsAndHidesTheWindowBeforeTellingIt) {
    auto owner = Window(u"owner");
    owner->Show(nullptr);
    Drain(*driver);
    CheckCloseEndsTheCapture(*driver, GetParam().name, owner.get(), Window(u"dialog", 150, 120),
                             {"DoClose", false, [](Driver&, NControl* w) { NWindow::DoClose(w); }});
}

TEST_P(Showing, ShowModalKeepsOrDropsTheOwner) {
    auto first = Window(u"first");
    auto dialog = Window(u"dialog");
    dialog->SetOwnerWindow(first.get());
    {
        Script script(*driver, {[&] { NWindow::Close(dialog.get(), 1); }});
        dialog->ShowModal(NWindow::KeepOwner);
    }
    EXPECT_EQ(dialog->ownerWindow, first.get());
    {
        Script script(*driver, {[&] { NWindow::Close(dialog.get(), 1); }});
        dialog->ShowModal(nullptr);
    }
    EXPECT_EQ(dialog->ownerWindow, nullptr);
}

TEST_P(Showing, ANestedModalWindowGivesTheOwnerBackItsResultAndTheFocus) {
    auto outer = Window(u"outer");
    auto inner = Window(u"inner", 150, 150);
    int32_t innerResult = -1;
    int32_t ownerResultAfter = -1;
    NControl* focusAfter = nullptr;
    Script script(*driver, {
                               [&] {
                                   innerResult = inner->ShowModal(outer.get());
                                   ownerResultAfter = outer->modalResult;
                                   focusAfter = driver->FocusWindow();
                               },
                               [&] {
                                   // Inside the inner loop: the outer window is blocked.
                                   EXPECT_EQ(NWindow::GetBlockingModalWindow(outer.get()), inner.get());
                                   NWindow::Close(inner.get(), 7);
                               },
                               [&] { NWindow::Close(outer.get(), 9); },
                           });
    EXPECT_EQ(outer->ShowModal(nullptr), 9);
    EXPECT_EQ(script.Done(), 3u);
    EXPECT_EQ(innerResult, 7);
    EXPECT_EQ(ownerResultAfter, 0);
    EXPECT_EQ(focusAfter, outer.get());
}

TEST_P(Showing, AnOpenModalWindowBlocksMouseFocusAndDroppedFilesToItsOwner) {
    auto owner = Window(u"owner");
    owner->Show(nullptr);
    auto blocking = Window(u"blocking", 400, 100);
    blocking->Show(owner.get());
    Drain(*driver);
    const NStringList files = [] {
        NStringList list;
        list.Add(NString(u"/tmp/a.wav"));
        return list;
    }();
    auto offer = [&] {
        owner->events.clear();
        Click(*driver, owner.get(), 60, 60);
        driver->DropFiles(owner.get(), files);
        Drain(*driver);
        owner->focusGained = 0;
        driver->Focus(nullptr);
        driver->Focus(owner.get());
        Drain(*driver);
    };
    offer();
    EXPECT_EQ(owner->Count(NSystemEvent::LeftDown), 0);
    EXPECT_EQ(owner->focusGained, 0);
    EXPECT_EQ(owner->drops, 0);

    NWindow::Close(blocking.get(), 1);
    Drain(*driver);
    driver->Pass(100);  // past the click guard of the hidden window
    offer();
    EXPECT_EQ(owner->Count(NSystemEvent::LeftDown), 1);
    EXPECT_EQ(owner->focusGained, 1);
    EXPECT_EQ(owner->drops, 1);
}

TEST_P(Showing, ClosingAnOwnerClosesItsOwnedWindowsFirst) {
    auto owner = Window(u"owner");
    auto owned = Window(u"owned", 300, 100);
    owner->Show(nullptr);
    owned->Show(owner.get());
    Drain(*driver);
    NWindow::DoClose(owner.get());
    EXPECT_FALSE(NativelyVisible(owned.get()));
    EXPECT_FALSE(NativelyVisible(owner.get()));
    EXPECT_EQ(owned->closedCount, 1);
    EXPECT_EQ(owner->closedCount, 1);
    NWindow::DoClose(owner.get());  // not visible any more: nothing
    EXPECT_EQ(owner->closedCount, 1);
}

// A dialog ended by an OK button closes what the dialog showed without a loop of its own: that window no
// longer blocks the dialog's owner, which takes clicks again. (The window shown from the dialog blocks the
// dialog, so the OK is on it, as an on-screen keyboard's Enter would be.)
TEST_P(Showing, EndingAModalDialogClosesTheWindowsItShowed) {
    struct OkButton : NControl {
        using NControl::NControl;
        int32_t OnEvent(NSystemEvent* event) override {
            if (event->type == NSystemEvent::LeftUp) NWindow::Close(dialog, 1);
            return 1;
        }
        NControl* dialog = nullptr;
    };
    auto owner = Window(u"owner");
    owner->Show(nullptr);
    Drain(*driver);
    auto dialog = Window(u"dialog", 150, 120);
    auto shown = Window(u"shown", 400, 120);
    auto* ok = AddChild<OkButton>(shown.get(), u"ok", 10, 10, 40, 20);
    ok->SetFlag(NControlFlag::AbsolutePosition);
    ok->dialog = dialog.get();
    Script script(*driver, {[&] { shown->Show(dialog.get()); },
                            [&] {
                                ASSERT_TRUE(NativelyVisible(shown.get()));
                                Click(*driver, shown.get(), ok->windowX + 5, ok->windowY + 5);
                            }});
    EXPECT_EQ(dialog->ShowModal(owner.get()), 1);
    EXPECT_EQ(script.Done(), 2u);
    Drain(*driver);
    EXPECT_FALSE(NativelyVisible(dialog.get()));
    EXPECT_EQ(dialog->Count(NSystemEvent::Hidden), 1);
    EXPECT_FALSE(NativelyVisible(shown.get()));
    EXPECT_EQ(shown->closedCount, 1);
    EXPECT_EQ(shown->Count(NSystemEvent::Hidden), 1);
    EXPECT_EQ(NWindow::GetBlockingModalWindow(owner.get()), nullptr);
    driver->Pass(100);  // past the click guard of the hidden windows
    owner->events.clear();
    Click(*driver, owner.get(), 60, 60);
    Drain(*driver);
    EXPECT_EQ(owner->Count(NSystemEvent::LeftDown), 1);
}

// An owner closed while a dialog it showed runs its modal loop: the dialog's loop ends, and the dialog closes
// once, hidden and told so, as at the end of any modal loop.
TEST_P(Showing, ClosingAnOwnerEndsTheModalLoopOfTheDialogItShowed) {
    auto owner = Window(u"owner");
    owner->Show(nullptr);
    Drain(*driver);
    auto dialog = Window(u"dialog", 150, 120);
    Script script(*driver, {[&] {
        ASSERT_TRUE(NativelyVisible(dialog.get()));
        NWindow::Close(owner.get(), 1);
    }});
    EXPECT_EQ(dialog->ShowModal(owner.get()), 0);
    EXPECT_EQ(script.Done(), 1u);
    Drain(*driver);
    EXPECT_FALSE(NativelyVisible(owner.get()));
    EXPECT_FALSE(NativelyVisible(dialog.get()));
    EXPECT_FALSE(dialog->GetFlag(NControlFlag::ShownModally));
    EXPECT_EQ(dialog->Count(NSystemEvent::Hidden), 1);
}

// The same with a dialog the dialog showed in turn: both loops end, the inner first, and neither window stays
// on the screen above the closed owner.
TEST_P(Showing, ClosingAnOwnerEndsTheModalLoopsOfNestedDialogs) {
    auto owner = Window(u"owner");
    owner->Show(nullptr);
    Drain(*driver);
    auto dialog = Window(u"dialog", 150, 120);
    auto inner = Window(u"inner", 100, 80);
    int32_t innerResult = -1;
    bool innerStillRunning = false;
    Script script(*driver, {[&] { innerResult = inner->ShowModal(dialog.get()); },
                            [&] {
                                ASSERT_TRUE(NativelyVisible(inner.get()));
                                NWindow::Close(owner.get(), 1);
                            },
                            // Reached only by a loop still running after the owner closed: it is ended
                            // here, so that the test reports it instead of waiting.
                            [&] {
                                innerStillRunning = true;
                                NWindow::Close(inner.get(), 0);
                            }});
    EXPECT_EQ(dialog->ShowModal(owner.get()), 0);
    EXPECT_EQ(innerResult, 0);
    EXPECT_FALSE(innerStillRunning);
    EXPECT_EQ(script.Done(), 2u);
    Drain(*driver);
    for (NControl* w : {owner.get(), dialog.get(), inner.get()}) EXPECT_FALSE(NativelyVisible(w));
    EXPECT_EQ(dialog->Count(NSystemEvent::Hidden), 1);
    EXPECT_EQ(inner->Count(NSystemEvent::Hidden), 1);
}

TEST_P(Showing, CaptionDoubleClickCollapsesAPanelOrMaximizesAWindow) {
    auto window = Window(u"w");
    auto* panel = AddChild<NPanel>(window.get(), u"panel", 10, 10, 100, 60);
    auto* panelCaption = AddChild<NControl>(panel, u"caption", 0, 0, 100, 10);
    auto* windowCaption = AddChild<NControl>(window.get(), u"caption", 0, 0, 200, 10);
    window->Show(nullptr);
    Drain(*driver);
    auto doubleClick = [](NControl* caption) {
        NOnClickParams params;
        params.sender = caption;
        NWindow::OnCaptionDoubleClick(caption, &params);
    };

    panel->SetFlag(NControlFlag::Collapsable);
    doubleClick(panelCaption);
    EXPECT_TRUE(panel->GetFlag(NControlFlag::Collapsed));
    doubleClick(panelCaption);
    EXPECT_FALSE(panel->GetFlag(NControlFlag::Collapsed));

    NRect before;
    system.GetRect(before, window.get());
    doubleClick(windowCaption);
    bool maximized = false;
    system.IsMaximized(window.get(), maximized);
    EXPECT_TRUE(maximized);
    doubleClick(windowCaption);
    system.IsMaximized(window.get(), maximized);
    EXPECT_FALSE(maximized);
    NRect after;
    system.GetRect(after, window.get());
    EXPECT_EQ(after, before);

    window->captionFlags = 0;  // not maximizable
    doubleClick(windowCaption);
    system.IsMaximized(window.get(), maximized);
    EXPECT_FALSE(maximized);
}

// ---- Preparation -----------------------------------------------------------------------------------------

// What the state loader of a test does, and what it saw.
struct LoaderLog {
    int32_t calls = 0;
    bool restorePlacement = false;
    bool throwOnLoad = false;
    bool shownDuringLoad = true;
    bool paintedDuringLoad = false;
    NWindowSystemOffscreen* system = nullptr;
};
LoaderLog* loaderLog = nullptr;

void TestLoader(NControl* window) {
    LoaderLog& log = *loaderLog;
    ++log.calls;
    log.shownDuringLoad = window->GetFlag(NControlFlag::WindowShown);
    // A step that repaints must not reach the screen while the window is being prepared.
    window->Redraw();
    log.paintedDuringLoad = !log.system->GetUpdateRect(window).IsEmpty();
    if (log.restorePlacement) window->SetFlag(NControlFlag::PlacementRestored);
    if (log.throwOnLoad) NThrowGeneral(NString(u"damaged state"));
}

// A control that records the order in which the tree's content sizes are fitted.
class Sized : public NControl {
public:
    Sized(NControl* parent, const NString& id, std::vector<NControl*>& order) : NControl(parent, id), order_(order) {}
    void UpdateContentSize() override { order_.push_back(this); }

private:
    std::vector<NControl*>& order_;
};

// Counts the shape requests; with fill set it answers with a mask that covers the window.
class ShapeCountingStyle : public NControlTestSupport::RectStyle {
public:
    void GetWindowShape(NControl* window, NAlphaMask& mask) override {
        ++requests;
        if (fill) mask.SetSize(window->width, window->height);
    }
    int32_t requests = 0;
    bool fill = false;
};

// A Close from another thread that waits for the window's lock while the modal loop ends either comes first
// (a second end of the loop, ignored) or finds the window closed: it never closes the window a second time on
// its own thread. A helper holds the lock shared until the GUI thread (at the end of the loop) and the closer
// both wait to write; which of them the lock lets in first is its own choice, hence the rounds.
TEST_F(OffscreenWindows, ACloseFromAnotherThreadAsTheModalLoopEndsDoesNotCloseTheWindowAgain) {
    for (int32_t round = 0; round < 32; ++round) {
        auto window = Window(u"dialog");
        NERWLock* lock = window->GetWindowLock();
        const auto waitForWriters = [lock](int32_t count) {
            while (lock->GetCounters().waitingWriters != count) NPlatform::YieldThread();
        };
        std::atomic<bool> holding{false};
        std::thread helper;
        Script script(system, {[&] {
                          NWindow::Close(window.get(), 1);
                          helper = std::thread([&] {
                              auto hold = window->LockShared();
                              holding = true;
                              waitForWriters(1);  // the GUI thread, its loop ended
                              std::thread closer([&] { NWindow::Close(window.get(), 2); });
                              waitForWriters(2);
                              hold.Release();
                              closer.join();
                          });
                          while (!holding) NPlatform::YieldThread();
                      }});
        EXPECT_EQ(window->ShowModal(nullptr), 1);
        helper.join();
        EXPECT_FALSE(NativelyVisible(window.get()));
        EXPECT_EQ(window->closedCount, 0) << "round " << round;
    }
}

TEST_F(OffscreenWindows, PreparationRunsItsOneShotStepsOnce) {
    LoaderLog log;
    log.system = &system;
    loaderLog = &log;
    NSetStateFileLoader(TestLoader);
    std::vector<NControl*> order;
    auto window = Window(u"w", 0, 0);
    auto* parent = new Sized(window.get(), u"parent", order);
    auto* leaf = new Sized(parent, u"leaf", order);
    window->SetFlag(NControlFlag::AdaptSizesOnShow);
    window->SetFlag(NControlFlag::MoveToScreenCentre);
    window->SetFlag(NControlFlag::WindowShown);  // as when a shown window is prepared again
    // The window's minimal size comes from its client control's.
    window->SetClientControl(parent);
    parent->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    parent->minimalWidth = 40;
    parent->minimalHeight = 30;
    parent->SetFlag(NControlFlag::KeepGivenMinimum);

    NWindow::PrepareToShow(window.get());
    EXPECT_EQ(log.calls, 1);
    EXPECT_FALSE(log.shownDuringLoad);
    EXPECT_FALSE(log.paintedDuringLoad);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], leaf);  // bottom-up
    EXPECT_EQ(order[1], parent);
    EXPECT_TRUE(window->GetFlag(NControlFlag::WindowShown));
    NRect rect;
    system.GetRect(rect, window.get());
    // Centred: no state restored the placement.
    EXPECT_EQ(rect.left, 1919 / 2 - window->ShownWidth() / 2);
    EXPECT_FALSE(window->GetFlag(NControlFlag::MoveToScreenCentre));
    EXPECT_TRUE(window->GetFlag(NControlFlag::MinimalSizeDetected));
    EXPECT_EQ(window->minimalWidth, 40);
    EXPECT_EQ(window->minimalHeight, 30);
    EXPECT_EQ(window->overlayQueries, 1);
    EXPECT_FALSE(window->GetFlag(NControlFlag::OverlayState0));
    EXPECT_TRUE(window->GetFlag(NControlFlag::OverlayState1));

    system.SetPosition(window.get(), NVector2DT<int>{5, 5});
    window->minimalWidth = 0;
    NWindow::PrepareToShow(window.get());
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(window->minimalWidth, 0);  // detected once only
    EXPECT_EQ(window->overlayQueries, 1);
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect.left, 5);  // centred once only
}

// Preparing a window grows every control to its minimal size: a control that lays nothing out to its
// content's (or the minimum it was given, when it keeps that), a container to what its layouts need, and
// the window, natively too, to what its controls need.
TEST_F(OffscreenWindows, PreparationGrowsControlsAndTheWindowToTheirMinimalSizes) {
    struct Content : NControl {
        using NControl::NControl;
        void GetMinimalContentSize(int32_t& w, int32_t& h) override {
            w = 120;
            h = 30;
        }
    };
    auto window = Window(u"w", 0, 0);  // 200 x 150
    auto* column = new NControl(window.get(), u"column");
    auto* first = new Content(column, u"first");
    auto* second = new Content(column, u"second");
    second->minimalWidth = 250;
    second->minimalHeight = 30;
    second->SetFlag(NControlFlag::KeepGivenMinimum);
    auto* strip = new NLayoutLeft(column);
    strip->AddControl(first);
    strip->AddControl(second);
    (new NLayoutTop(window.get()))->AddControl(column);
    for (NControl* c : {column, static_cast<NControl*>(first), static_cast<NControl*>(second)})
        c->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    NWindow::PrepareToShow(window.get());
    EXPECT_EQ(first->minimalWidth, 120);
    EXPECT_EQ(first->height, 30);
    EXPECT_EQ(second->width, 250);
    EXPECT_EQ(column->minimalWidth, 250);
    EXPECT_GE(column->height, 60);
    EXPECT_GE(window->width, 250);
    NRect native;
    system.GetRect(native, window.get());
    EXPECT_EQ(native.right - native.left + 1, window->width);
    EXPECT_EQ(native.bottom - native.top + 1, window->height);
}

TEST_F(OffscreenWindows, PreparationDoesNotCentreAWindowWhoseStateRestoredItsPlace) {
    LoaderLog log;
    log.system = &system;
    log.restorePlacement = true;
    loaderLog = &log;
    NSetStateFileLoader(TestLoader);
    auto window = Window(u"w", 7, 9);
    window->SetFlag(NControlFlag::MoveToScreenCentre);
    NWindow::PrepareToShow(window.get());
    NRect rect;
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect.left, 7);
    EXPECT_EQ(rect.top, 9);
    EXPECT_FALSE(window->GetFlag(NControlFlag::MoveToScreenCentre));
}

TEST_F(OffscreenWindows, OnlyTopLevelWindowsWithoutABackgroundAskForAShape) {
    auto* counting = new ShapeCountingStyle;
    auto window = Window(u"w");
    window->SetStyle(counting);
    auto* child = AddChild<NControl>(window.get(), u"child", 0, 0, 10, 10);
    NBitmap background;
    // The window system takes a shape only when the style's mask holds one (the last case).
    struct Case {
        const char* name;
        NControl* prepared;
        NBitmap* shape;
        bool fill;
        int32_t requests;
        bool shaped;
    } cases[] = {
        {"top-level window", window.get(), nullptr, false, 1, false},
        {"sub-control", child, nullptr, true, 0, false},
        {"window with a background", window.get(), &background, true, 0, false},
        {"style that shapes the window", window.get(), nullptr, true, 1, true},
    };
    for (const Case& c : cases) {
        counting->requests = 0;
        counting->fill = c.fill;
        window->windowShape = c.shape;
        NWindow::PrepareToShow(c.prepared);
        EXPECT_EQ(counting->requests, c.requests) << c.name;
        EXPECT_EQ(system.IsShaped(window.get()), c.shaped) << c.name;
    }
    window->windowShape = nullptr;
    window->SetStyle(nullptr);
    delete counting;
}

TEST_F(OffscreenWindows, AFailedPreparationLeavesTheShownFlagAsItWas) {
    LoaderLog log;
    log.system = &system;
    loaderLog = &log;
    NSetStateFileLoader(TestLoader);
    for (bool shownBefore : {true, false}) {
        auto window = Window(u"w");
        window->SetFlag(NControlFlag::WindowShown, shownBefore);
        log.throwOnLoad = true;
        EXPECT_THROW(NWindow::PrepareToShow(window.get()), NException);
        EXPECT_EQ(window->GetFlag(NControlFlag::WindowShown), shownBefore);
    }
}

}  // namespace

namespace {

// ShowWindow shows a window as it is, without taking the user's input from the window in front: a control that
// may take the focus gets the window's keyboard focus, and a window where none may is not activated either.
TEST_F(OffscreenWindows, ShowWindowGivesTheFocusInsideWithoutActivatingTheWindow) {
    for (const bool focusable : {true, false}) {
        SCOPED_TRACE(focusable ? "a control that takes the focus" : "no control that takes the focus");
        auto front = Window(u"front");
        front->Show(nullptr);
        ASSERT_TRUE(Drain(system));
        ASSERT_EQ(system.GetFocusWindow(), front.get());
        auto window = Window(u"shown", 320, 100);
        auto* inner = AddChild(window.get(), u"inner", 10, 10, 30, 20);
        inner->SetFlag(NControlFlag::TabStop, focusable);
        window->ShowWindow();
        ASSERT_TRUE(Drain(system));
        EXPECT_TRUE(NativelyVisible(window.get()));
        EXPECT_EQ(window->focusedControl, focusable ? inner : nullptr);
        EXPECT_EQ(system.GetFocusWindow(), front.get());
        NWindow::DoClose(window.get());
        ASSERT_TRUE(Drain(system));
    }
}

// ShowNow, from any control of the window: shown without a loop for the owner the window already has,
// holding the keyboard focus, and painted before the GUI thread handles another message.
TEST_F(OffscreenWindows, ShowNowShowsActivatesAndPaintsAtOnceForTheCurrentOwner) {
    auto owner = Window(u"owner");
    owner->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    for (const bool owned : {true, false}) {
        SCOPED_TRACE(owned ? "owned" : "without an owner");
        auto window = MakeWindow<Recorder<NWindow>>(u"progress", 150, 120, 100, 60, owned ? owner.get() : nullptr);
        auto* inner = AddChild<Recorder<NControl>>(window.get(), u"inner", 10, 10, 30, 20);
        inner->colour = NColor::FromRGBA(200, 0, 0);
        NWindow::ShowNow(inner);
        EXPECT_TRUE(NativelyVisible(window.get()));
        EXPECT_TRUE(window->GetFlag(NControlFlag::WindowShown));
        EXPECT_EQ(window->ownerWindow, owned ? owner.get() : nullptr);
        EXPECT_EQ(system.GetFocusWindow(), window.get());
        EXPECT_TRUE(system.GetUpdateRect(window.get()).IsEmpty()) << "nothing left to paint";
        EXPECT_EQ(Pixel(system, window.get(), 5, 5), window->colour);
        EXPECT_EQ(Pixel(system, window.get(), 15, 15), inner->colour);
        NWindow::DoClose(window.get());
        ASSERT_TRUE(Drain(system));
    }
}

}  // namespace
