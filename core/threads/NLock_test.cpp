// Tests of the system-backed synchronizers, their holder, the library lock
// and the message-loop counter guard.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/NException.h"
#include "core/threads/NLock.h"
#include "core/threads/NMessageLoopCounter.h"
#include "core/threads/NPlatformSync.h"

namespace {

// A handshake between threads; the long time-out is only a safety net.
struct Handshake {
    NSemaphore semaphore{0, 1000};
    void Raise() { semaphore.Unlock(); }
    bool Wait() { return semaphore.Lock(30000) == NSynchronizer::Acquired; }
};

std::string Utf8(const NString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) out += char(text[i]);
    return out;
}

TEST(NLockTest, TryOnSectionHeldElsewhereFailsAtOnceAndOtherTimeOutsWait) {
    NLock lock;
    Handshake held, release, done;
    std::thread owner([&] {
        EXPECT_EQ(lock.Lock(-1), NSynchronizer::Acquired);
        held.Raise();
        release.Wait();
        lock.Unlock();
        done.Raise();
    });
    ASSERT_TRUE(held.Wait());
    EXPECT_EQ(lock.Lock(0), NSynchronizer::NotAcquired);
    // Lock(5) is no time-out: it waits until the owner lets go, however long.
    std::atomic<bool> gotIt{false};
    std::thread waiter([&] {
        EXPECT_EQ(lock.Lock(5), NSynchronizer::Acquired);
        gotIt = true;
        lock.Unlock();
    });
    for (uint32_t start = NPlatform::MillisecondTimer(); NPlatform::MillisecondTimer() - start < 30;)
        NPlatform::YieldThread();  // well past the 5 ms
    EXPECT_FALSE(gotIt);
    release.Raise();
    waiter.join();
    owner.join();
    EXPECT_TRUE(gotIt);
}

TEST(NLockTest, IsReentrantForItsOwner) {
    NLock lock;
    ASSERT_EQ(lock.Lock(0), NSynchronizer::Acquired);
    ASSERT_EQ(lock.Lock(0), NSynchronizer::Acquired);
    lock.Unlock();
    int32_t other = -1;
    std::thread([&] { other = lock.Lock(0); }).join();
    EXPECT_EQ(other, NSynchronizer::NotAcquired);  // still held once
    lock.Unlock();
    std::thread([&] {
        other = lock.Lock(0);
        lock.Unlock();
    }).join();
    EXPECT_EQ(other, NSynchronizer::Acquired);
}

TEST(NMutexTest, AbandonedMutexIsAcquiredAndHeldMutexTimesOut) {
    NMutex mutex;
    ASSERT_TRUE(mutex.HasHandle());
    // The owner thread ends without releasing.
    std::thread([&] { EXPECT_EQ(mutex.Lock(-1), NSynchronizer::Acquired); }).join();
    EXPECT_EQ(mutex.Lock(-1), NSynchronizer::Acquired);
    int32_t other = -1;
    std::thread([&] { other = mutex.Lock(10); }).join();
    EXPECT_EQ(other, NSynchronizer::NotAcquired);
    mutex.Unlock();
    std::thread([&] {
        other = mutex.Lock(0);
        mutex.Unlock();
    }).join();
    EXPECT_EQ(other, NSynchronizer::Acquired);
}

TEST(NSemaphoreTest, LocksOnlyWhenSignalled) {
    NSemaphore semaphore(0, 2);
    EXPECT_EQ(semaphore.Lock(0), NSynchronizer::NotAcquired);
    EXPECT_EQ(semaphore.Lock(10), NSynchronizer::NotAcquired);
    semaphore.Unlock();
    EXPECT_EQ(semaphore.Lock(0), NSynchronizer::Acquired);
    EXPECT_EQ(semaphore.Lock(0), NSynchronizer::NotAcquired);
    // A release from another thread ends an unlimited wait.
    std::thread releaser([&] { semaphore.Unlock(); });
    EXPECT_EQ(semaphore.Lock(-1), NSynchronizer::Acquired);
    releaser.join();
}

TEST(NSynchronizerHolderTest, FailedLockThrowsAndHoldsNothing) {
    NSemaphore semaphore(0, 1);
    try {
        NSynchronizerHolder hold(&semaphore, 0);
        FAIL() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(Utf8(e.Message()), "Could not acquire mutex.");
        EXPECT_EQ(e.Context().Length(), 0);
        EXPECT_EQ(e.Code(), 0);
    }
    // Nothing was given back by the failed holder.
    EXPECT_EQ(semaphore.Lock(0), NSynchronizer::NotAcquired);

    semaphore.Unlock();
    {
        NSynchronizerHolder hold(&semaphore, -1);
        EXPECT_EQ(semaphore.Lock(0), NSynchronizer::NotAcquired);
    }
    EXPECT_EQ(semaphore.Lock(0), NSynchronizer::Acquired);  // the holder gave it back

    auto empty = NSynchronizerHolder::AcquireIfAny(nullptr, -1);
    (void)empty;
}

// Counts the calls a host's lock would see.
class CountingLock final : public NSynchronizer {
public:
    int32_t Lock(int32_t ms) override {
        ++locks;
        return lock.Lock(ms);
    }
    void Unlock() override {
        ++unlocks;
        lock.Unlock();
    }
    NLock lock;
    int locks = 0;
    int unlocks = 0;
};

TEST(LibraryLockTest, IsReentrantAndReplaceableByAHost) {
    NSynchronizer* own = GetLibraryLock();
    ASSERT_NE(own, nullptr);
    AcquireGlobalLock();
    AcquireGlobalLock();
    int32_t other = -1;
    std::thread([&] { other = GetLibraryLock()->Lock(0); }).join();
    EXPECT_EQ(other, NSynchronizer::NotAcquired);
    ReleaseGlobalLock();
    ReleaseGlobalLock();

    CountingLock host;
    SetLibraryLock(&host);
    {
        NGlobalLockHolder hold;
        AcquireGlobalLock();
        ReleaseGlobalLock();
    }
    SetLibraryLock(nullptr);
    EXPECT_EQ(host.locks, 2);
    EXPECT_EQ(host.unlocks, 2);
    EXPECT_EQ(GetLibraryLock(), own);
}

TEST(LibraryLockTest, HolderGivesBackTheLockItTookWhenTheLockIsReplacedMeanwhile) {
    // The host hands in its lock while another thread holds the library's
    // own: that thread must release what it took, not the host's lock.
    NSynchronizer* own = GetLibraryLock();
    CountingLock host;
    {
        NGlobalLockHolder hold;
        SetLibraryLock(&host);
    }
    SetLibraryLock(nullptr);
    EXPECT_EQ(host.locks, 0);
    EXPECT_EQ(host.unlocks, 0);
    int32_t other = -1;
    std::thread([&] {
        other = own->Lock(0);
        if (other == NSynchronizer::Acquired) own->Unlock();
    }).join();
    EXPECT_EQ(other, NSynchronizer::Acquired);  // the library's own lock is free again
}

TEST(MessageLoopCounterLockTest, CheckingGuardRefusedOnlyWhileAnotherThreadRunsAnOperation) {
    NMessageLoopCounter windowSystem;
    auto check = [&] {
        try {
            NMessageLoopCounterHolder guard(&windowSystem, true);
            return std::string("passed");
        } catch (const NException& e) {
            return Utf8(e.Message());
        }
    };
    // Nothing running: passes on any thread.
    EXPECT_EQ(check(), "passed");
    std::string other;
    std::thread([&] { other = check(); }).join();
    EXPECT_EQ(other, "passed");
    {
        NMessageLoopCounterHolder loop(&windowSystem, false);
        EXPECT_EQ(windowSystem.counter, 1);
        EXPECT_EQ(check(), "passed");  // the thread that runs the loop
        std::thread([&] { other = check(); }).join();
        EXPECT_EQ(other, "MessageLoopCounter not available.");
        {
            NMessageLoopCounterHolder nested(&windowSystem, false);
            EXPECT_EQ(windowSystem.counter, 2);
        }
        EXPECT_EQ(windowSystem.counter, 1);
        // An operation another thread ran to its end while the loop still runs: the loop's thread is not
        // refused afterwards, another thread still is (the loop is inside an operation).
        std::thread([&] { NMessageLoopCounterHolder operation(&windowSystem, false); }).join();
        EXPECT_EQ(windowSystem.counter, 1);
        EXPECT_EQ(check(), "passed");
        std::thread([&] { other = check(); }).join();
        EXPECT_EQ(other, "MessageLoopCounter not available.");
    }
    EXPECT_EQ(windowSystem.counter, 0);
    std::thread([&] { other = check(); }).join();
    EXPECT_EQ(other, "passed");
}

}  // namespace
