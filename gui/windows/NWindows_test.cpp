#include "gui/windows/NWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "core/threads/NEvent.h"
#include "gui/control/NControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

// An off-screen window system that counts its wake-ups and notes whether it was destroyed.
class CountingSystem : public NWindowSystemOffscreen {
public:
    explicit CountingSystem(std::atomic<int32_t>& wakes, std::atomic<bool>& destroyed)
        : wakes_(wakes), destroyed_(destroyed) {}
    ~CountingSystem() override { destroyed_ = true; }
    void Wake() override {
        // A wake-up after the window system is gone would be a use after free; record it instead.
        if (destroyed_) wakesAfterDestruction.fetch_add(1);
        wakes_.fetch_add(1);
        NWindowSystemOffscreen::Wake();
    }
    static inline std::atomic<int32_t> wakesAfterDestruction{0};

private:
    std::atomic<int32_t>& wakes_;
    std::atomic<bool>& destroyed_;
};

// Stands in for the control-invalidator thread: it runs until asked to stop and counts its passes.
class PassingThread : public NThread {
public:
    ~PassingThread() override {
        RequestStop();
        WaitFor(-1);
    }
    std::atomic<int32_t> passes{0};

protected:
    int32_t Thread() override {
        while (!IsStopRequested()) {
            passes.fetch_add(1);
            Sleep(50);
        }
        return 0;
    }
};

TEST(NWindows, BuildingTheRootStartsBothThreadsAndDestroyingItStopsThem) {
    PassingThread invalidator;
    NWindows::SetInvalidatorThread(&invalidator);
    std::atomic<int32_t> wakes{0};
    std::atomic<bool> destroyed{false};
    auto* root = new NWindows(nullptr, nullptr, new CountingSystem(wakes, destroyed));
    EXPECT_TRUE(root->ForceExecuteThread().HasSystemThread());
    EXPECT_EQ(root->ForceExecuteThread().GetSystemPriority(), NThread::SystemPriority(NThread::Low));
    EXPECT_TRUE(invalidator.HasSystemThread());
    EXPECT_EQ(invalidator.GetSystemPriority(), NThread::SystemPriority(NThread::Idle));
    while (invalidator.passes.load() == 0) std::this_thread::yield();
    root->RequestWake();
    while (wakes.load() == 0) std::this_thread::yield();
    EXPECT_FALSE(root->IsWakeRequested());
    root->RequestWake();
    delete root;
    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(CountingSystem::wakesAfterDestruction.load(), 0);
    // Stopped and released: the thread can be started again by the next root.
    EXPECT_FALSE(invalidator.HasSystemThread());
    const int32_t passes = invalidator.passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(invalidator.passes.load(), passes);
    NWindows::SetInvalidatorThread(nullptr);
}

// A root given no style takes one from the default-style maker, when one is set; a given style wins.
// A style that counts how many were made.
struct MadeStyle : NTestStyle {
    MadeStyle() { ++made; }
    static inline int32_t made = 0;
};

TEST(NWindows, ARootGivenNoStyleTakesTheMakersOne) {
    struct Case {
        const char* name;
        bool maker, given;
        int32_t made;  // styles the maker made
    } cases[] = {{"no maker, no style", false, false, 0},
                 {"a maker, no style", true, false, 1},
                 {"a maker and a style", true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MadeStyle::made = 0;
        const NWindows::StyleMaker maker = []() -> NStyle* { return new MadeStyle(); };
        NWindows::SetDefaultStyleMaker(c.maker ? maker : nullptr);
        NStyle* given = c.given ? new NTestStyle() : nullptr;
        auto root = std::make_unique<NWindows>(nullptr, given, new NWindowSystemOffscreen());
        EXPECT_EQ(MadeStyle::made, c.made);
        if (c.given) {
            EXPECT_EQ(root->DefaultStyle(), given);
        } else {
            EXPECT_EQ(root->DefaultStyle() != nullptr, c.maker);
        }
    }
    NWindows::SetDefaultStyleMaker(nullptr);
}

TEST(NWindows, CreateMakesOneRoot) {
    ASSERT_EQ(NWindows::Root(), nullptr);
    NWindows::Create(nullptr, nullptr, nullptr);
    NWindows* first = NWindows::Root();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->WindowSystem(), nullptr);  // the platform's default window system
    NWindows::Create(nullptr, nullptr, nullptr);
    EXPECT_EQ(NWindows::Root(), first);
    delete first;
    EXPECT_EQ(NWindows::Root(), nullptr);
}

// The handler target of a call posted from a worker thread: it closes the modal window.
struct Closer : NEventTarget {
    NControl* window = nullptr;
    void OnNotify(NOnNotifyParams*) { NWindow::Close(window, 5); }
};

TEST(NWindows, AWakeRequestFromAWorkerThreadReachesTheOffscreenLoop) {
    Session session(nullptr);
    auto window = MakeWindow(u"modal", 10, 10, 50, 40);
    Closer closer;
    closer.window = window.get();
    NEvent<NOnNotifyParams> event;
    NEventBase::ConnectMember(&event, &closer, &Closer::OnNotify);

    std::atomic<bool> finished{false};
    std::thread worker([&] {
        NOnNotifyParams params;
        event.Post(GetGlobalEventProcessor(), params);
        session.Root().RequestWake();
    });
    // Should the wake-up never come, the loop is ended after a while so that the test fails instead of
    // waiting for ever.
    std::thread watchdog([&] {
        for (int32_t i = 0; i < 500 && !finished.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!finished.load()) session.System().Quit();
    });
    const int32_t result = window->ShowModal(nullptr);
    finished = true;
    worker.join();
    watchdog.join();
    EXPECT_EQ(result, 5);
}

}  // namespace
