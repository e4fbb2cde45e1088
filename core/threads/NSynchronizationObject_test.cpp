// Tests of the emulated synchronization objects: NERWLock and its holder.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/NException.h"
#include "core/threads/NPlatformSync.h"
#include "core/threads/NSynchronizationObject.h"

namespace {

constexpr int32_t Shared = 0;
constexpr int32_t Exclusive = 1;

struct SyncHandshake {
    NSemaphore semaphore{0, 1000};
    void Raise() { semaphore.Unlock(); }
    bool Wait() { return semaphore.Lock(30000) == NSynchronizer::Acquired; }
};

// Spins until the condition holds; the bound is only a safety net.
template <class F>
bool WaitUntil(F condition) {
    for (uint32_t start = NPlatform::MillisecondTimer(); !condition();) {
        if (NPlatform::MillisecondTimer() - start > 30000) return false;
        NPlatform::YieldThread();
    }
    return true;
}

// Records what the lock's hooks return.
class RecordingLock : public NERWLock {
public:
    std::vector<bool> releases;
    std::atomic<int> tries{0};

protected:
    bool TryAcquire(int32_t mode) override {
        ++tries;
        return NERWLock::TryAcquire(mode);
    }
    bool Release(int32_t mode) override {
        bool free = NERWLock::Release(mode);
        releases.push_back(free);
        return free;
    }
};

bool SameCounters(const NERWLock::Counters& a, const NERWLock::Counters& b) {
    return a.readHolds == b.readHolds && a.writeHolds == b.writeHolds && a.waitingWriters == b.waitingWriters &&
           a.waitingWriterReadHolds == b.waitingWriterReadHolds;
}

TEST(NERWLockTest, WriteThenReadThenWriteIsReentrantAndTheLastReleaseFreesIt) {
    RecordingLock lock;
    {
        NSynchronizationObjectHolder write(&lock, Exclusive);
        {
            NSynchronizationObjectHolder read(&lock, Shared, 0);  // no waiting
            NSynchronizationObjectHolder writeAgain(&lock, Exclusive, 0);
            EXPECT_EQ(lock.OwnWriteHolds(), 2);
            EXPECT_EQ(lock.OwnReadHolds(), 1);
            NERWLock::Counters c = lock.GetCounters();
            EXPECT_EQ(c.writeHolds, 2);
            EXPECT_EQ(c.readHolds, 1);
            // Another thread gets neither kind.
            std::string other;
            std::thread([&] {
                for (int32_t mode : {Shared, Exclusive}) {
                    try {
                        NSynchronizationObjectHolder h(&lock, mode, 0);
                        other += "got ";
                    } catch (const NException&) {
                        other += "refused ";
                    }
                }
            }).join();
            EXPECT_EQ(other, "refused refused ");
        }
    }
    EXPECT_EQ(lock.releases, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(SameCounters(lock.GetCounters(), {0, 0, 0, 0}));
    EXPECT_EQ(lock.OwnWriteHolds(), 0);
    EXPECT_EQ(lock.OwnReadHolds(), 0);
}

TEST(NERWLockTest, SoleReaderBecomesWriterWithoutWaiting) {
    NERWLock lock;
    NSynchronizationObjectHolder read(&lock, Shared);
    NSynchronizationObjectHolder write(&lock, Exclusive, 0);
    NERWLock::Counters c = lock.GetCounters();
    EXPECT_TRUE(SameCounters(c, {1, 1, 0, 0}));
}

// Keeps one thread's write attempts failing until opened, so that it stays
// a waiting writer without racing the test thread for the lock.
class GatedLock : public NERWLock {
public:
    std::thread::id gated;
    std::atomic<bool> open{false};

protected:
    bool TryAcquire(int32_t mode) override {
        if (mode != 0 && !open && std::this_thread::get_id() == gated) return false;
        return NERWLock::TryAcquire(mode);
    }
};

TEST(NERWLockTest, ReaderBecomesWriterWhenTheOtherReadersWaitToWriteThemselves) {
    GatedLock lock;
    SyncHandshake otherReads, ownReads;
    std::atomic<bool> otherWrote{false};
    std::thread other([&] {
        lock.gated = std::this_thread::get_id();
        NSynchronizationObjectHolder read(&lock, Shared);
        otherReads.Raise();
        ownReads.Wait();  // a waiting writer would keep the test thread's new read out
        NSynchronizationObjectHolder write(&lock, Exclusive);
        otherWrote = true;
    });
    ASSERT_TRUE(otherReads.Wait());
    auto ownRead = std::make_unique<NSynchronizationObjectHolder>(&lock, Shared);
    ownReads.Raise();
    ASSERT_TRUE(WaitUntil([&] { return lock.GetCounters().waitingWriters == 1; }));
    {
        // Every other read hold belongs to a waiting writer: no waiting here.
        NSynchronizationObjectHolder write(&lock, Exclusive, 0);
        EXPECT_TRUE(SameCounters(lock.GetCounters(), {2, 1, 1, 1}));
    }
    lock.open = true;
    // The other thread writes once this thread's read, not its own, is gone.
    ownRead.reset();
    other.join();
    EXPECT_TRUE(otherWrote);
    EXPECT_TRUE(SameCounters(lock.GetCounters(), {0, 0, 0, 0}));
}

TEST(NERWLockTest, NewReaderWaitsBehindAWaitingWriter) {
    NERWLock lock;
    auto firstRead = std::make_unique<NSynchronizationObjectHolder>(&lock, Shared);
    std::atomic<int> step{0};
    std::atomic<int> writerAt{-1}, readerAt{-1};
    SyncHandshake writerHolds, letWriterGo;
    std::thread writer([&] {
        NSynchronizationObjectHolder write(&lock, Exclusive);
        writerAt = step++;
        writerHolds.Raise();
        letWriterGo.Wait();
    });
    ASSERT_TRUE(WaitUntil([&] { return lock.GetCounters().waitingWriters == 1; }));

    // Writers first: a new reader is refused while the writer waits...
    std::string refused;
    std::thread([&] {
        try {
            NSynchronizationObjectHolder read(&lock, Shared, 0);
        } catch (const NException&) {
            refused = "refused";
        }
    }).join();
    EXPECT_EQ(refused, "refused");
    // ...and a reader that waits gets in only after the writer has been and gone.
    std::thread reader([&] {
        NSynchronizationObjectHolder read(&lock, Shared);
        readerAt = step++;
    });
    firstRead.reset();
    ASSERT_TRUE(writerHolds.Wait());
    EXPECT_EQ(readerAt, -1);  // the writer holds it
    letWriterGo.Raise();
    writer.join();
    reader.join();
    EXPECT_EQ(writerAt, 0);
    EXPECT_EQ(readerAt, 1);
    EXPECT_TRUE(SameCounters(lock.GetCounters(), {0, 0, 0, 0}));
}

TEST(NSynchronizationObjectHolderTest, TimedOutWriteThrowsAndRestoresTheCounters) {
    NERWLock lock;
    SyncHandshake held, release;
    std::thread other([&] {
        NSynchronizationObjectHolder read(&lock, Shared);
        held.Raise();
        release.Wait();
    });
    ASSERT_TRUE(held.Wait());
    // This thread reads too, so its attempt adds to both waiting counters.
    NSynchronizationObjectHolder ownRead(&lock, Shared);
    NERWLock::Counters before = lock.GetCounters();
    EXPECT_TRUE(SameCounters(before, {2, 0, 0, 0}));

    uint32_t start = NPlatform::MillisecondTimer();
    std::string message;
    try {
        NSynchronizationObjectHolder write(&lock, Exclusive, 100);
    } catch (const NException& e) {
        for (int32_t i = 0; i < e.Message().Length(); ++i) message += char(e.Message()[i]);
        EXPECT_EQ(e.Code(), 0);
    }
    uint32_t elapsed = NPlatform::MillisecondTimer() - start;
    EXPECT_EQ(message, "Could not acquire emulated synchronization object.");
    EXPECT_GE(elapsed, 100u);  // it gives up only once the time has passed
    EXPECT_TRUE(SameCounters(lock.GetCounters(), before));
    EXPECT_EQ(lock.OwnWriteHolds(), 0);
    EXPECT_EQ(lock.OwnReadHolds(), 1);
    release.Raise();
    other.join();
}

TEST(NSynchronizationObjectHolderTest, TimeOutZeroTriesExactlyOnceAndNullHoldsNothing) {
    RecordingLock lock;
    SyncHandshake held, release;
    std::thread other([&] {
        NSynchronizationObjectHolder write(&lock, Exclusive);
        held.Raise();
        release.Wait();
    });
    ASSERT_TRUE(held.Wait());
    int before = lock.tries;
    EXPECT_THROW(NSynchronizationObjectHolder(&lock, Shared, 0), NException);
    EXPECT_EQ(lock.tries - before, 1);
    release.Raise();
    other.join();

    NSynchronizationObjectHolder empty(nullptr, Exclusive, 0);
    empty.Release();
}

// Fails to record its hold once, as a full per-thread table would.
class FailingOnceLock : public NERWLock {
public:
    bool fail = true;

protected:
    void OnAcquired(int32_t mode) override {
        if (fail) {
            fail = false;
            throw std::bad_alloc();
        }
        NERWLock::OnAcquired(mode);
    }
};

TEST(NSynchronizationObjectHolderTest, FailedHoldLeavesNoWaitingWriterBehind) {
    for (int32_t ms : {-1, 0, 100}) {
        FailingOnceLock lock;
        EXPECT_THROW(NSynchronizationObjectHolder(&lock, Exclusive, ms), std::bad_alloc) << ms;
        EXPECT_TRUE(SameCounters(lock.GetCounters(), {0, 0, 0, 0})) << ms;
        // Readers of other threads are not kept out by a writer that is gone.
        bool got = false;
        std::thread([&] {
            try {
                NSynchronizationObjectHolder read(&lock, Shared, 0);
                got = true;
            } catch (const NException&) {
            }
        }).join();
        EXPECT_TRUE(got) << ms;
    }
}

TEST(NSynchronizationObjectHolderTest, ModeWordFlagsDoNotChangeTheMode) {
    NERWLock lock;
    {
        NSynchronizationObjectHolder read(&lock, Shared | NSynchronizationObject::NoYieldOnRelease);
        EXPECT_EQ(lock.OwnReadHolds(), 1);
        EXPECT_EQ(lock.OwnWriteHolds(), 0);
    }
    EXPECT_TRUE(SameCounters(lock.GetCounters(), {0, 0, 0, 0}));
}

TEST(NERWLockTest, OneThreadHoldsManyLocksAndThousandsOfLocksCoexist) {
    // Every window and control owns a lock: creating many must not exhaust
    // anything per lock, and one thread may hold many at once.
    std::vector<std::unique_ptr<NERWLock>> locks;
    for (int i = 0; i < 5000; ++i) locks.push_back(std::make_unique<NERWLock>());
    std::vector<std::unique_ptr<NSynchronizationObjectHolder>> holds;
    for (int i = 0; i < 40; ++i) {
        holds.push_back(std::make_unique<NSynchronizationObjectHolder>(locks[i].get(), i % 2 ? Shared : Exclusive, 0));
        if (i % 3 == 0) holds.push_back(std::make_unique<NSynchronizationObjectHolder>(locks[i].get(), Shared, 0));
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(locks[i]->OwnWriteHolds(), i % 2 ? 0 : 1) << i;
        EXPECT_EQ(locks[i]->OwnReadHolds(), (i % 2 ? 1 : 0) + (i % 3 == 0 ? 1 : 0)) << i;
    }
    EXPECT_EQ(locks[40]->OwnReadHolds(), 0);
    // Release in a different order than taken.
    for (size_t i = 0; i < holds.size(); i += 2) holds[i].reset();
    holds.clear();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(locks[i]->OwnWriteHolds() + locks[i]->OwnReadHolds(), 0);
        EXPECT_TRUE(SameCounters(locks[i]->GetCounters(), {0, 0, 0, 0}));
    }
}

TEST(NERWLockTest, WritersExcludeEveryoneUnderContention) {
    // Plain fields changed only under the write hold and read under the
    // read hold: any overlap shows as a torn pair (and as a race under
    // ThreadSanitizer).
    NERWLock lock;
    int64_t first = 0, second = 0;
    std::atomic<bool> torn{false};
    constexpr int Rounds = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < Rounds; ++i) {
                if ((i + t) % 3 == 0) {
                    NSynchronizationObjectHolder write(&lock, Exclusive);
                    NSynchronizationObjectHolder nestedRead(&lock, Shared);
                    ++first;
                    NPlatform::YieldThread();
                    ++second;
                } else {
                    NSynchronizationObjectHolder read(&lock, Shared);
                    if (first != second) torn = true;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(SameCounters(lock.GetCounters(), {0, 0, 0, 0}));
}

}  // namespace
