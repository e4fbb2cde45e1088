#include "gui/control/NControlInvalidator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NWindows.h"

namespace {

// Records the areas the control base asks to repaint (native, right and
// bottom exclusive) and the wake-ups; the invalidator thread's tests read
// them from the test thread while the root's threads run.
class RepaintLog : public NControlTestSupport::MemoryWindowSystem {
public:
    void Invalidate(NControl*, const NRect* rect, bool) override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            repaints.push_back(rect != nullptr ? *rect : NRect{});
        }
        if (onInvalidate) onInvalidate();
    }
    void Wake() override { ++wakes; }
    std::vector<NRect> Repaints() {
        std::lock_guard<std::mutex> hold(mutex);
        return repaints;
    }

    std::mutex mutex;
    std::vector<NRect> repaints;
    std::atomic<int32_t> wakes{0};
    std::function<void()> onInvalidate;  // GUI thread
};

// A GUI root with the repaint log, and a shown window with one control at
// (10, 20). The global invalidator thread is stopped unless a test starts
// it: the tests drive its passes themselves.
class InvalidatorTest : public testing::Test {
protected:
    InvalidatorTest() : log(new RepaintLog) {
        root = new NWindows(nullptr, new NControlTestSupport::RectStyle, log);
        NWindows::SetRoot(root);
        NControlInvalidatorThread::Global().Stop();
        window = std::make_unique<NWindow>(nullptr, "window");
        window->windowLock.Set(new NERWLock, true);
        window->SetFlag(NControlFlag::WindowShown);
        NControlTestSupport::Place(window.get(), 0, 0, 300, 200);
        window->clipRect = NRect{0, 0, 299, 199};
        control = new NControl(window.get(), "meter");
        NControlTestSupport::Place(control, 10, 20, 100, 20);
        control->clipRect = NRect{10, 20, 109, 39};
    }
    ~InvalidatorTest() override {
        window.reset();
        NWindows::SetRoot(nullptr);
        delete root;
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }

    // One pass of the invalidator thread, then the GUI thread runs its queue.
    void PassAndDrain() {
        NControlInvalidatorThread::Global().RunPass();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }

    RepaintLog* log;  // owned by the root
    NWindows* root;
    std::unique_ptr<NWindow> window;
    NControl* control;  // owned by the window
};

TEST_F(InvalidatorTest, MarksRepaintTheWholeShownControlOnce) {
    struct Case {
        const char* name;
        int32_t width, height;
        bool collapsed;
        int32_t collapsedWidth, collapsedHeight;
        std::vector<NRect> repaints;  // in window coordinates, exclusive
    };
    const Case cases[] = {
        {"normal size", 100, 20, false, 0, 0, {NRect{10, 20, 110, 40}}},
        {"collapsed size", 100, 20, true, 100, 8, {NRect{10, 20, 110, 28}}},
        {"collapsed without a collapsed size", 100, 20, true, 0, 0, {NRect{10, 20, 110, 40}}},
        {"width 0", 0, 20, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->repaints.clear();
        control->width = c.width;
        control->height = c.height;
        control->SetFlag(NControlFlag::Collapsed, c.collapsed);
        control->collapsedWidth = c.collapsedWidth;
        control->collapsedHeight = c.collapsedHeight;
        // A paint pass took the area the last case asked for.
        window->DistributePaintArea(nullptr);
        NControlInvalidator invalidator(control);
        PassAndDrain();
        EXPECT_TRUE(log->Repaints().empty()) << "nothing marked yet";
        invalidator.InvalidateAll();
        PassAndDrain();
        EXPECT_EQ(log->Repaints(), c.repaints);
        PassAndDrain();
        EXPECT_EQ(log->Repaints(), c.repaints) << "the mark was taken over";
    }
}

// The window system hears of an area once between two paint passes, and of nothing while the window's
// painting is suspended.
TEST_F(InvalidatorTest, AControlAsksTheWindowSystemOnlyWhenItsPendingAreaGrows) {
    struct Step {
        const char* name;
        std::function<void()> run;
        size_t asked;  // the window system's requests so far
    };
    const Step steps[] = {
        {"a first request", [&] { control->Invalidate(); }, 1},
        {"the same again", [&] { control->Invalidate(); }, 1},
        {"a part of it",
         [&] {
             NRect part{5, 5, 20, 10};
             control->InvalidateRect(part);
         },
         1},
        {"after a paint pass took the area",
         [&] {
             window->DistributePaintArea(nullptr);
             control->Invalidate();
         },
         2},
        {"painting suspended",
         [&] {
             window->DistributePaintArea(nullptr);
             window->SetFlag(NControlFlag::PaintingSuspended);
             control->Invalidate();
             NRect corner{0, 0, 9, 9};
             control->InvalidateRect(corner);
             window->Invalidate();
         },
         2},
        {"painting again",
         [&] {
             window->SetFlag(NControlFlag::PaintingSuspended, false);
             control->Invalidate();
         },
         3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(log->Repaints().size(), step.asked);
    }
    EXPECT_EQ(log->Repaints().back(), (NRect{10, 20, 110, 40}));
}

// The caller's rectangle comes back cut to the control's clip rectangle (control coordinates), and the window
// system hears of the cut part; a window whose painting is suspended leaves the rectangle as it was.
TEST_F(InvalidatorTest, InvalidateRectClipsTheCallersRectangleInPlace) {
    struct Case {
        const char* name;
        NRect given;
        bool suspended;
        NRect after;
        NRect asked;  // native, in the window; empty when nothing was asked
    };
    const Case cases[] = {
        {"inside", {5, 5, 20, 10}, false, {5, 5, 20, 10}, {15, 25, 31, 31}},
        {"across the left and bottom edges", {-5, 5, 20, 30}, false, {0, 5, 20, 19}, {10, 25, 31, 40}},
        {"across the top and right edges", {50, -10, 200, 10}, false, {50, 0, 99, 10}, {60, 20, 110, 31}},
        {"wholly outside", {120, 0, 130, 5}, false, {120, 0, 99, 5}, {}},
        {"painting suspended", {-5, -5, 200, 200}, true, {-5, -5, 200, 200}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->DistributePaintArea(nullptr);
        window->SetFlag(NControlFlag::PaintingSuspended, c.suspended);
        const size_t before = log->Repaints().size();
        NRect rect = c.given;
        control->InvalidateRect(rect);
        EXPECT_EQ(rect, c.after);
        const std::vector<NRect> repaints = log->Repaints();
        if (c.asked.IsEmpty()) {
            EXPECT_EQ(repaints.size(), before);
        } else {
            ASSERT_EQ(repaints.size(), before + 1);
            EXPECT_EQ(repaints.back(), c.asked);
        }
    }
    window->SetFlag(NControlFlag::PaintingSuspended, false);
}

// The appearance setters store their value and have the control painted again.
TEST_F(InvalidatorTest, FontAndControlTypeSettersStoreAndRepaint) {
    control->SetFont(static_cast<int32_t>(NStdFont::Bold));
    EXPECT_EQ(control->font, static_cast<int32_t>(NStdFont::Bold));
    EXPECT_EQ(log->Repaints().size(), 1u);
    window->DistributePaintArea(nullptr);
    control->SetControlType(NControlType::Button);
    EXPECT_EQ(control->controlType, NControlType::Button);
    EXPECT_EQ(log->Repaints().size(), 2u);
}

// A shown window made visible again asks for its whole area; while hidden it asks for nothing.
TEST_F(InvalidatorTest, AWindowMadeVisibleAgainRepaintsItsWholeArea) {
    window->SetVisible(false);
    EXPECT_TRUE(log->Repaints().empty());
    window->SetVisible(true);
    const std::vector<NRect> repaints = log->Repaints();
    ASSERT_FALSE(repaints.empty());
    EXPECT_EQ(repaints.back(), (NRect{0, 0, 300, 200}));
}

TEST_F(InvalidatorTest, ManyMarksBetweenTwoPassesGiveOneRepaint) {
    NControlInvalidator invalidator(control);
    PassAndDrain();
    std::thread producer([&invalidator] {
        for (int i = 0; i < 10000; ++i) invalidator.InvalidateAll();
    });
    producer.join();
    NControlInvalidatorThread::Global().RunPass();
    EXPECT_EQ(GetGlobalEventProcessor()->QueuedEvents().Count(), 1);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    PassAndDrain();
    EXPECT_EQ(log->Repaints().size(), 1u);
    // The pass asked the GUI to wake: the root's thread passes it on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (log->wakes == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(log->wakes, 0);
}

TEST_F(InvalidatorTest, WithoutARootOrAControlNothingIsMarked) {
    NControlInvalidator detached(nullptr);
    detached.InvalidateAll();
    EXPECT_FALSE(detached.IsAttached());
    NControlInvalidator invalidator(control);
    EXPECT_TRUE(invalidator.IsAttached());
    NWindows::SetRoot(nullptr);
    invalidator.InvalidateAll();
    EXPECT_FALSE(invalidator.IsAttached());
    NWindows::SetRoot(root);
    PassAndDrain();
    EXPECT_TRUE(GetGlobalEventProcessor()->QueuedEvents().IsEmpty());
    EXPECT_TRUE(log->Repaints().empty());
}

TEST_F(InvalidatorTest, AnInvalidatorOutlivesItsControl) {
    // Marked, and its processing call already queued, when the control goes.
    auto invalidator = std::make_unique<NControlInvalidator>(control);
    auto second = std::make_unique<NControlInvalidator>(control);
    invalidator->InvalidateAll();
    NControlInvalidatorThread::Global().RunPass();
    second->InvalidateAll();
    delete control;
    EXPECT_FALSE(invalidator->IsAttached());
    EXPECT_FALSE(second->IsAttached());
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    invalidator->InvalidateAll();  // a producer that has not heard of it yet
    PassAndDrain();
    EXPECT_TRUE(log->Repaints().empty());
    EXPECT_TRUE(GetGlobalEventProcessor()->QueuedEvents().IsEmpty());
    invalidator.reset();
    second.reset();
}

TEST_F(InvalidatorTest, AProducerKeepsMarkingWhileTheControlIsDestroyed) {
    NControlInvalidator invalidator(control);
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        while (!stop) invalidator.InvalidateAll();
    });
    for (int i = 0; i < 20; ++i) PassAndDrain();
    delete control;
    for (int i = 0; i < 20; ++i) PassAndDrain();
    stop = true;
    producer.join();
    EXPECT_FALSE(invalidator.IsAttached());
}

TEST_F(InvalidatorTest, DestroyingAnInvalidatorRemovesItFromTheNextPass) {
    NControlInvalidatorThread& thread = NControlInvalidatorThread::Global();
    const int32_t before = thread.RegisteredCount();
    auto invalidator = std::make_unique<NControlInvalidator>(control);
    EXPECT_EQ(thread.RegisteredCount(), before + 1);
    invalidator->InvalidateAll();
    thread.RunPass();
    EXPECT_EQ(GetGlobalEventProcessor()->QueuedEvents().Count(), 1);
    invalidator.reset();
    EXPECT_EQ(thread.RegisteredCount(), before);
    EXPECT_TRUE(GetGlobalEventProcessor()->QueuedEvents().IsEmpty()) << "its queued call left with it";
    PassAndDrain();
    EXPECT_TRUE(log->Repaints().empty());
}

// The real thread: a mark from a producing thread reaches the window system
// through the GUI queue and a wake-up, while invalidators come and go.
TEST_F(InvalidatorTest, AnInvalidatorDestroyedOnAnotherThreadWaitsForItsRunningProcessing) {
    const int32_t before = NControlInvalidatorThread::Global().RegisteredCount();
    auto* invalidator = new NControlInvalidator(control);
    invalidator->InvalidateAll();
    NControlInvalidatorThread::Global().RunPass();
    std::atomic<bool> processing{false};
    std::atomic<bool> destroyed{false};
    bool destroyedDuringProcessing = true;
    log->onInvalidate = [&] {
        processing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        destroyedDuringProcessing = destroyed;
    };
    std::thread owner([&] {
        while (!processing) std::this_thread::yield();
        delete invalidator;
        destroyed = true;
    });
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    owner.join();
    log->onInvalidate = nullptr;
    EXPECT_FALSE(destroyedDuringProcessing);
    EXPECT_EQ(log->Repaints().size(), 1u);
    EXPECT_EQ(NControlInvalidatorThread::Global().RegisteredCount(), before);
}

TEST_F(InvalidatorTest, TheThreadPostsMarksAndWakesTheGui) {
    NControlInvalidatorThread::Global().StartAtIdle();
    NControlInvalidator invalidator(control);
    std::thread producer([&invalidator] { invalidator.InvalidateAll(); });
    producer.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (log->Repaints().empty() && std::chrono::steady_clock::now() < deadline) {
        NControlInvalidator passing(control);  // registering while the thread runs
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(log->Repaints().size(), 1u);
    NControlInvalidatorThread::Global().Stop();
    EXPECT_EQ(NControlInvalidatorThread::Global().GetExitCode(), -2) << "waited for and released";
}

// Throws from its first passes; the thread must carry on.
class FailingPasses : public NControlInvalidatorThread {
public:
    ~FailingPasses() override { Stop(); }
    void RunPass() override {
        if (++passes <= 2) NThrowCouldNotAcquireMutex();
    }
    std::atomic<int32_t> passes{0};
};

TEST(NControlInvalidatorThreadTest, AFailingPassDoesNotEndTheThread) {
    FailingPasses thread;
    thread.StartAtIdle();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (thread.passes < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(thread.passes, 3);
    EXPECT_TRUE(thread.HasSystemThread());
    thread.Stop();
}

}  // namespace

namespace {

TEST(NControlRepaintArea, RectanglesMergeIntoTheSmallestCover) {
    struct Step {
        NRect add;
        bool grew;
        NRect area;
    };
    const Step steps[] = {
        {NRect{0, 0, 9, 9}, true, NRect{0, 0, 9, 9}},        // into the empty area
        {NRect{5, 5, 20, 20}, true, NRect{0, 0, 20, 20}},    // the cover of both
        {NRect{2, 2, 3, 3}, false, NRect{0, 0, 20, 20}},     // already inside
        {NRect{0, 0, 20, 20}, false, NRect{0, 0, 20, 20}},   // equal
        {NRect{30, 40, 29, 50}, true, NRect{0, 0, 20, 20}},  // empty: unchanged, yet reported
        {NRect{-5, 10, 2, 30}, true, NRect{-5, 0, 20, 30}},
    };
    NControl control(nullptr, "control");
    EXPECT_TRUE(control.repaintRect.IsEmpty());
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.add.left << "," << s.add.top << "," << s.add.right << "," << s.add.bottom);
        control.repaintPending = 0;
        EXPECT_EQ(control.AddRepaintRect(s.add), s.grew);
        EXPECT_EQ(control.repaintRect, s.area);
        EXPECT_EQ(control.repaintPending, s.grew ? 1 : 0);
    }
}

// The paint pass's hand-out: each control's pending area and the part of its parent's paint area it covers
// become its paint area; hidden controls lose theirs; every pending area is empty afterwards.
TEST(NControlPaintArea, ThePassHandsEachControlItsPart) {
    NControlTestSupport::Root root;
    NWindow window(nullptr, "window");
    window.windowLock.Set(new NERWLock, true);
    window.SetFlag(NControlFlag::WindowShown);
    NControlTestSupport::Place(&window, 0, 0, 300, 200);
    struct Child {
        const char* name;
        NRect rect;  // window coordinates
        bool visible;
        NRect pending;  // control coordinates; empty: none
        NRect painted;  // the paint area handed out; empty: not painted
    };
    const NRect none;
    const Child table[] = {
        {"inside the given area", NRect{10, 20, 109, 39}, true, none, NRect{0, 0, 99, 19}},
        {"across its edge", NRect{140, 90, 239, 109}, true, none, NRect{0, 0, 10, 10}},
        {"outside it: its own area only", NRect{200, 150, 249, 179}, true, NRect{0, 0, 4, 4}, NRect{0, 0, 4, 4}},
        {"outside it, nothing pending", NRect{200, 120, 249, 139}, true, none, none},
        {"hidden, with an area pending", NRect{10, 60, 59, 79}, false, NRect{0, 0, 9, 9}, none},
    };
    std::vector<NControl*> children;
    for (const Child& c : table) {
        auto* child = new NControl(&window, c.name);
        NControlTestSupport::Place(child, c.rect.left, c.rect.top, c.rect.right - c.rect.left + 1,
                                   c.rect.bottom - c.rect.top + 1);
        if (!c.pending.IsEmpty()) {
            EXPECT_TRUE(child->AddToInvalidArea(c.pending));
        }
        child->SetFlag(NControlFlag::Visible, c.visible);
        children.push_back(child);
    }
    const NRect given{0, 0, 150, 100};

    window.SetFlag(NControlFlag::PaintingSuspended);
    window.DistributePaintArea(&given);
    EXPECT_EQ(window.paintPending, 0) << "suspended: nothing handed out";
    EXPECT_EQ(children[2]->repaintRect, table[2].pending);

    window.SetFlag(NControlFlag::PaintingSuspended, false);
    window.DistributePaintArea(&given);
    EXPECT_EQ(window.paintPending, 1);
    EXPECT_EQ(window.paintRect, given);
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(children[i]->paintPending, table[i].painted.IsEmpty() ? 0 : 1);
        if (!table[i].painted.IsEmpty()) {
            EXPECT_EQ(children[i]->paintRect, table[i].painted);
        }
        EXPECT_TRUE(children[i]->repaintRect.IsEmpty());
        EXPECT_EQ(children[i]->repaintPending, 0);
    }
}

}  // namespace
