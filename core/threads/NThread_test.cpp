// Tests of NThread: life cycle, stop and wake, exit codes, the end event,
// priorities, and stopping at a safe point while the library unloads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/threads/NEvent.h"
#include "core/NException.h"
#include "core/threads/NThread.h"

namespace {

struct ThreadHandshake {
    NSemaphore semaphore{0, 1000};
    void Raise() { semaphore.Unlock(); }
    bool Wait() { return semaphore.Lock(30000) == NSynchronizer::Acquired; }
};

// A processor that tells the test when a thread's end was posted, and what
// the exit code was at that moment.
class SignallingProcessor : public NEventProcessor {
public:
    void OnEventsPosted() override {
        ++posts;
        posted.Raise();
    }
    std::atomic<int> posts{0};
    ThreadHandshake posted;
};

// Records the end notifications it receives.
class EndReceiver : public NEventTarget {
public:
    void OnEnd(NOnThreadNotifyParams* params) {
        sender = params->sender;
        queue = params->queue;
        ++calls;
    }
    NObject* sender = nullptr;
    NEventProcessor* queue = nullptr;
    int calls = 0;
};

enum class Body { Return, WaitForStop, ThrowNException, ThrowOther };

// Raised by the thread's own exit, after everything it runs of ours (a thread-local object's
// destructor): a thread that nobody joins can be waited for with it, so that it has let go of the
// library's lock before the process takes that lock down at exit.
struct ThreadExitSignal {
    ThreadHandshake* exited = nullptr;
    ~ThreadExitSignal() {
        if (exited) exited->Raise();
    }
};

// Lets a thread that nobody joins leave before the test ends. Not a check of the thread: the signal comes
// from a thread-local destructor, which the Windows runtime under Wine was seen to run late or not at all.
void WaitForThreadExit(ThreadHandshake& exited) { static_cast<void>(exited.Wait()); }

class TestThread : public NThread {
public:
    explicit TestThread(Body body, int32_t result = 0) : body_(body), result_(result) {}
    ~TestThread() override {
        RequestStop();
        WaitFor(-1);
        if (destroyed) destroyed->Raise();
    }
    std::atomic<int> bodyRuns{0};
    std::atomic<int> endCalls{0};
    std::atomic<int32_t> exitCodeAtEnd{0};
    ThreadHandshake running;
    ThreadHandshake* destroyed = nullptr;
    // When set, OnThreadEnd raises `ending` and waits at this gate.
    ThreadHandshake* endGate = nullptr;
    ThreadHandshake ending;
    // When set, raised when the system thread exits.
    ThreadHandshake* exited = nullptr;

protected:
    int32_t Thread() override {
        if (exited) {
            static thread_local ThreadExitSignal signal;
            signal.exited = exited;
        }
        ++bodyRuns;
        running.Raise();
        switch (body_) {
        case Body::WaitForStop:
            while (!IsStopRequested()) Sleep(-1);
            break;
        case Body::ThrowNException: throw NException(NString(), NString("failed"), 0);
        case Body::ThrowOther: throw std::runtime_error("fault");
        case Body::Return: break;
        }
        return result_;
    }
    void OnThreadEnd() override {
        exitCodeAtEnd = GetExitCode();
        ++endCalls;
        if (endGate) {
            ending.Raise();
            endGate->Wait();
        }
    }

private:
    Body body_;
    int32_t result_;
};

class NThreadTest : public ::testing::Test {
protected:
    void TearDown() override { SetLibraryDetaching(false); }
};

TEST_F(NThreadTest, NeverCreatedThreadIsWaitedForAtOnce) {
    TestThread thread(Body::Return);
    EXPECT_FALSE(thread.HasSystemThread());
    EXPECT_TRUE(thread.WaitFor(-1));
    EXPECT_TRUE(thread.WaitFor(0));
    EXPECT_EQ(thread.GetExitCode(), -2);
}

TEST_F(NThreadTest, RunsItsBodyPostsItsEndAndCanBeStartedAgain) {
    SignallingProcessor processor;
    EndReceiver receiver;
    TestThread thread(Body::Return, 42);
    NEventBase::ConnectMember(&thread.EndEvent(), &receiver, &EndReceiver::OnEnd);
    thread.SetEndProcessor(&processor);
    for (int round = 1; round <= 2; ++round) {
        thread.Start();
        ASSERT_TRUE(processor.posted.Wait());
        EXPECT_EQ(thread.exitCodeAtEnd, 42);
        EXPECT_EQ(thread.GetExitCode(), 42);  // known until the thread is waited for
        EXPECT_TRUE(thread.WaitFor(-1));
        EXPECT_EQ(thread.GetExitCode(), -2);
        EXPECT_FALSE(thread.HasSystemThread());
        EXPECT_EQ(thread.bodyRuns, round);
        EXPECT_EQ(thread.endCalls, round);
    }
    // The end notification runs when the processor's owner runs its queue.
    EXPECT_EQ(receiver.calls, 0);
    ExecuteQueuedEvents(&processor);
    EXPECT_EQ(receiver.calls, 2);
    EXPECT_EQ(receiver.sender, &thread);
    EXPECT_EQ(receiver.queue, &processor);
}

// Steps a thread takes after its body, on its way out (here a thread-local object's destructor),
// still run the code of the module that started it: waiting must cover them, or a host could unload
// the module under them.
std::atomic<int> threadExitSteps{0};
struct SlowThreadExit {
    ~SlowThreadExit() {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ++threadExitSteps;
    }
};

class ThreadWithExitSteps : public NThread {
protected:
    int32_t Thread() override {
        static thread_local SlowThreadExit onExit;
        (void)&onExit;
        return 0;
    }
};

TEST_F(NThreadTest, WaitingCoversTheStepsAfterTheBody) {
    for (int32_t round = 0; round < 3; ++round) {
        ThreadWithExitSteps thread;
        const int before = threadExitSteps.load();
        thread.Start();
        ASSERT_TRUE(thread.WaitFor(-1));
        EXPECT_EQ(threadExitSteps.load(), before + 1) << "round " << round;
    }
}

TEST_F(NThreadTest, StopWakesASleepingBody) {
    TestThread thread(Body::WaitForStop, 5);
    thread.Start();
    ASSERT_TRUE(thread.running.Wait());
    EXPECT_FALSE(thread.WaitFor(0));  // still running: kept, can be waited for again
    EXPECT_TRUE(thread.HasSystemThread());
    thread.RequestStop();
    EXPECT_TRUE(thread.WaitFor(-1));
    EXPECT_EQ(thread.endCalls, 1);
    EXPECT_EQ(thread.exitCodeAtEnd, 5);
    EXPECT_FALSE(thread.IsStopRequested());  // cleared by the wait
}

TEST_F(NThreadTest, ProcedureResultsForEachWayABodyEnds) {
    static std::string report;
    report.clear();
    NDebugMessageSink previous = SetDebugMessageSink([](const NString& text) {
        for (int32_t i = 0; i < text.Length(); ++i) report += char(text[i]);
    });
    struct Case {
        Body body;
        bool stopFirst;
        uint32_t result;
        int bodyRuns, endCalls, posts;
        int32_t exitCode;
    };
    const Case cases[] = {
        {Body::Return, false, 42, 1, 1, 1, 42},
        {Body::Return, true, 0, 0, 0, 0, -2},                      // stopped before it ran
        {Body::ThrowNException, false, 0xFFFFFFFFu, 1, 1, 1, -2},  // end steps still run
        {Body::ThrowOther, false, 0xFFFFFFFFu, 1, 0, 0, -2},       // reported, end steps skipped
    };
    for (const Case& c : cases) {
        SignallingProcessor processor;
        TestThread thread(c.body, 42);
        thread.SetEndProcessor(&processor);
        if (c.stopFirst) thread.RequestStop();
        report.clear();
        EXPECT_EQ(NThread::ThreadProc(&thread), c.result);
        EXPECT_EQ(thread.bodyRuns, c.bodyRuns);
        EXPECT_EQ(thread.endCalls, c.endCalls);
        EXPECT_EQ(processor.posts, c.posts);
        EXPECT_EQ(thread.GetExitCode(), c.exitCode);
        EXPECT_EQ(report, c.body == Body::ThrowOther ? "SYSTEM EXCEPTION! NThreadProc" : "");
    }
    SetDebugMessageSink(previous);
}

TEST_F(NThreadTest, WakeUpsArePutBackUnlessConsumed) {
    NThread thread;
    thread.RequestStop();
    EXPECT_TRUE(thread.Sleep(30000));
    EXPECT_FALSE(thread.Sleep(0));  // consumed
    thread.SetConsumeWakeUps(false);
    thread.RequestStop();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(thread.Sleep(30000));
}

TEST_F(NThreadTest, PriorityCreatesTheThreadSuspendedAndMapsToTheSystemScale) {
    const int32_t expected[] = {-15, -2, -1, 0, 1, 2, 15};
    for (int32_t p = 0; p < NThread::PriorityCount; ++p)
        EXPECT_EQ(NThread::SystemPriority(NThread::Priority(p)), expected[p]);
    EXPECT_STREQ(NThread::PriorityNames[NThread::Critical], "Critical");

    auto* thread = new TestThread(Body::Return);
    thread->SetPriority(NThread::Critical);
    EXPECT_TRUE(thread->HasSystemThread());
    EXPECT_EQ(thread->GetSystemPriority(), 15);
    thread->SetPriority(NThread::Lowest);
    EXPECT_EQ(thread->GetSystemPriority(), -2);
    // Destroying a thread that was created but never started neither hangs
    // nor runs the body.
    delete thread;
}

TEST_F(NThreadTest, ThreadThatDeletesItselfWhenFinished) {
    ThreadHandshake destroyed, exited;
    auto* thread = new TestThread(Body::Return);
    thread->destroyed = &destroyed;
    thread->exited = &exited;
    thread->SetDeleteWhenFinished(true);
    thread->Start();
    EXPECT_TRUE(destroyed.Wait());
    WaitForThreadExit(exited);
}

TEST_F(NThreadTest, UnloadingStopsARunningThreadAtASafePointWithoutItsEndSteps) {
    SignallingProcessor processor;
    TestThread thread(Body::WaitForStop, 7);
    thread.SetEndProcessor(&processor);
    thread.Start();
    ASSERT_TRUE(thread.running.Wait());
    SetLibraryDetaching(true);
    EXPECT_TRUE(thread.WaitFor(-1));
    EXPECT_FALSE(thread.HasSystemThread());
    EXPECT_EQ(thread.GetExitCode(), -2);
    EXPECT_FALSE(thread.IsStopRequested());
    EXPECT_EQ(thread.endCalls, 0);  // cut off as if terminated
    EXPECT_EQ(processor.posts, 0);
}

TEST_F(NThreadTest, UnloadingDeletesAThreadThatDeletesItselfAndDestroysRunningOnes) {
    ThreadHandshake destroyed;
    auto* selfDeleting = new TestThread(Body::WaitForStop);
    selfDeleting->destroyed = &destroyed;
    selfDeleting->SetDeleteWhenFinished(true);
    selfDeleting->Start();
    ASSERT_TRUE(selfDeleting->running.Wait());

    auto* owned = new TestThread(Body::WaitForStop);
    owned->Start();
    ASSERT_TRUE(owned->running.Wait());

    SetLibraryDetaching(true);
    EXPECT_TRUE(selfDeleting->WaitFor(-1));  // deletes it
    EXPECT_TRUE(destroyed.Wait());
    delete owned;  // stops and waits without running the end steps
}

TEST_F(NThreadTest, UnloadingLeavesASelfDeletingThreadThatIsAlreadyEndingToFinishAlone) {
    // Past its body the thread can no longer be cut off; it deletes itself,
    // which takes the creation mutex: waiting for it while holding that
    // mutex would never end.
    ThreadHandshake destroyed, letEnd, exited;
    auto* thread = new TestThread(Body::Return);
    thread->destroyed = &destroyed;
    thread->exited = &exited;
    thread->endGate = &letEnd;
    thread->SetDeleteWhenFinished(true);
    thread->Start();
    ASSERT_TRUE(thread->ending.Wait());
    SetLibraryDetaching(true);
    EXPECT_TRUE(thread->WaitFor(3000));  // not waited for: the object is the thread's to delete
    letEnd.Raise();
    EXPECT_TRUE(destroyed.Wait());
    WaitForThreadExit(exited);
}

}  // namespace
