// Tests of the platform layer's primitives, on both systems.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/threads/NPlatformSync.h"
#include "core/threads/NPlatformThread.h"

namespace {

using NPlatform::WaitResult;

// A one-shot handshake between two threads built on a semaphore.
struct Signal {
    NPlatform::Semaphore* semaphore = NPlatform::SemaphoreCreate(0, 1);
    ~Signal() { NPlatform::SemaphoreClose(semaphore); }
    void Raise() { NPlatform::SemaphoreRelease(semaphore, 1); }
    bool Wait() { return NPlatform::SemaphoreWait(semaphore, 30000) == WaitResult::Signalled; }
};

TEST(PlatformLockTest, SectionIsReentrantAndRefusesOtherThreads) {
    NPlatform::CriticalSection* section = NPlatform::SectionCreate();
    NPlatform::SectionEnter(section);
    EXPECT_TRUE(NPlatform::SectionTryEnter(section));  // re-entrant
    bool otherGot = true;
    std::thread([&] { otherGot = NPlatform::SectionTryEnter(section); }).join();
    EXPECT_FALSE(otherGot);
    NPlatform::SectionLeave(section);
    NPlatform::SectionLeave(section);
    std::thread([&] {
        otherGot = NPlatform::SectionTryEnter(section);
        if (otherGot) NPlatform::SectionLeave(section);
    }).join();
    EXPECT_TRUE(otherGot);
    NPlatform::SectionDestroy(section);
}

TEST(PlatformMutexTest, TimesOutWhileHeldAndReportsAbandonment) {
    NPlatform::Mutex* mutex = NPlatform::MutexCreate();
    ASSERT_NE(mutex, nullptr);
    std::thread([&] { EXPECT_EQ(NPlatform::MutexWait(mutex, -1), WaitResult::Signalled); }).join();
    // The owner ended without releasing: the next wait gets it, abandoned.
    EXPECT_EQ(NPlatform::MutexWait(mutex, 0), WaitResult::Abandoned);
    EXPECT_EQ(NPlatform::MutexWait(mutex, 0), WaitResult::Signalled);  // re-entrant
    WaitResult other = WaitResult::Signalled;
    std::thread([&] { other = NPlatform::MutexWait(mutex, 20); }).join();
    EXPECT_EQ(other, WaitResult::TimedOut);
    EXPECT_TRUE(NPlatform::MutexRelease(mutex));
    EXPECT_TRUE(NPlatform::MutexRelease(mutex));
    std::thread([&] {
        other = NPlatform::MutexWait(mutex, 0);
        NPlatform::MutexRelease(mutex);
    }).join();
    EXPECT_EQ(other, WaitResult::Signalled);
    NPlatform::MutexClose(mutex);
}

TEST(PlatformSemaphoreTest, CountsAndRespectsMaximum) {
    NPlatform::Semaphore* semaphore = NPlatform::SemaphoreCreate(1, 2);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(NPlatform::SemaphoreWait(semaphore, 0), WaitResult::Signalled);
    EXPECT_EQ(NPlatform::SemaphoreWait(semaphore, 0), WaitResult::TimedOut);
    EXPECT_EQ(NPlatform::SemaphoreWait(semaphore, 10), WaitResult::TimedOut);
    EXPECT_TRUE(NPlatform::SemaphoreRelease(semaphore, 2));
    EXPECT_FALSE(NPlatform::SemaphoreRelease(semaphore, 1));  // would pass the maximum
    EXPECT_EQ(NPlatform::SemaphoreWait(semaphore, 0), WaitResult::Signalled);
    EXPECT_EQ(NPlatform::SemaphoreWait(semaphore, 0), WaitResult::Signalled);
    EXPECT_EQ(NPlatform::SemaphoreWait(semaphore, 0), WaitResult::TimedOut);
    NPlatform::SemaphoreClose(semaphore);
}

struct ProcedureState {
    Signal started;
    Signal proceed;
    std::atomic<bool> ran{false};
    bool isCurrent = false;
    NPlatform::Thread* self = nullptr;
};

uint32_t Procedure(void* argument) {
    auto* state = static_cast<ProcedureState*>(argument);
    state->ran = true;
    state->isCurrent = NPlatform::ThreadIsCurrent(state->self);
    state->started.Raise();
    state->proceed.Wait();
    return 0xFFFFFFFFu;
}

TEST(PlatformThreadTest, RunsOnlyWhenResumedAndReportsItsResult) {
    ProcedureState state;
    NPlatform::Thread* thread = NPlatform::ThreadCreateSuspended(Procedure, &state);
    ASSERT_NE(thread, nullptr);
    state.self = thread;
    EXPECT_FALSE(NPlatform::ThreadWasResumed(thread));
    EXPECT_EQ(NPlatform::ThreadWait(thread, 20), WaitResult::TimedOut);
    EXPECT_FALSE(state.ran);
    EXPECT_TRUE(NPlatform::ThreadSetPriority(thread, 15));
    EXPECT_EQ(NPlatform::ThreadGetPriority(thread), 15);
    EXPECT_TRUE(NPlatform::ThreadSetPriority(thread, 0));
    NPlatform::ThreadResume(thread);
    EXPECT_TRUE(NPlatform::ThreadWasResumed(thread));
    ASSERT_TRUE(state.started.Wait());
    EXPECT_TRUE(state.isCurrent);
    EXPECT_FALSE(NPlatform::ThreadIsCurrent(thread));
    uint32_t code = 0;
    EXPECT_FALSE(NPlatform::ThreadExitCode(thread, &code));
    state.proceed.Raise();
    EXPECT_EQ(NPlatform::ThreadWait(thread, -1), WaitResult::Signalled);
    ASSERT_TRUE(NPlatform::ThreadExitCode(thread, &code));
    EXPECT_EQ(code, 0xFFFFFFFFu);
    NPlatform::ThreadClose(thread);
}

uint32_t ReturnAtOnce(void*) { return 0; }

TEST(PlatformThreadTest, OnlyItsOwnThreadIsCurrentAlsoAfterItEnded) {
    // A later thread may get the system identity of one that ended (POSIX
    // reuses the descriptors of finished threads); it must still not be
    // taken for the ended one.
    for (int round = 0; round < 20; ++round) {
        NPlatform::Thread* thread = NPlatform::ThreadCreateSuspended(ReturnAtOnce, nullptr);
        ASSERT_NE(thread, nullptr);
        NPlatform::ThreadResume(thread);
        ASSERT_EQ(NPlatform::ThreadWait(thread, -1), WaitResult::Signalled);
        for (int later = 0; later < 20; ++later) {
            bool current = true;
            std::thread([&] { current = NPlatform::ThreadIsCurrent(thread); }).join();
            ASSERT_FALSE(current) << "round " << round << ", later thread " << later;
        }
        NPlatform::ThreadClose(thread);
    }
}

TEST(PlatformThreadTest, ClockAdvancesAndThreadIdsDiffer) {
    uint32_t start = NPlatform::MillisecondTimer();
    uint32_t elapsed = 0;
    while (elapsed < 2) {  // safety net: the clock must move within a generous bound
        NPlatform::YieldThread();
        elapsed = NPlatform::MillisecondTimer() - start;
        ASSERT_LT(elapsed, 60000u);
    }
    uint32_t mine = NPlatform::CurrentThreadId();
    uint32_t other = mine;
    std::thread([&] { other = NPlatform::CurrentThreadId(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, NPlatform::CurrentThreadId());
}

}  // namespace
