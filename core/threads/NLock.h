#pragma once
// The system-backed synchronizers (critical-section lock, mutex, semaphore)
// behind the small NSynchronizer interface, their scoped holder, and the
// process-wide library lock.

#include <cstdint>

namespace NPlatform {
struct CriticalSection;
struct Mutex;
struct Semaphore;
}  // namespace NPlatform

// A lock taken with a time-out in milliseconds. The first two virtual
// operations are Lock and Unlock, in that order, with no destructor before
// them: a host built on this library hands its lock across the module
// boundary by that layout. Each class destroys itself; there is no virtual
// destructor.
class NSynchronizer {
public:
    static constexpr int32_t Acquired = 0;
    static constexpr int32_t NotAcquired = 1;

    // Returns Acquired (0) or NotAcquired (1). -1 waits without limit.
    virtual int32_t Lock(int32_t ms) = 0;
    virtual void Unlock() = 0;

protected:
    NSynchronizer() = default;
    ~NSynchronizer() = default;
};

// A critical section: re-entrant for the thread that holds it.
class NLock final : public NSynchronizer {
public:
    NLock();
    ~NLock();
    NLock(const NLock&) = delete;
    NLock& operator=(const NLock&) = delete;

    // ms = 0 tries once and gives NotAcquired when another thread holds the
    // section; any other value, -1 included, waits without limit.
    int32_t Lock(int32_t ms) override;
    void Unlock() override;

private:
    NPlatform::CriticalSection* section_;
};

// An unnamed system mutex, re-entrant for its owner. A mutex whose owner
// thread ended without releasing it is acquired as usual.
class NMutex final : public NSynchronizer {
public:
    NMutex();
    ~NMutex();
    NMutex(const NMutex&) = delete;
    NMutex& operator=(const NMutex&) = delete;

    // Waits up to ms (negative: no limit). Without a system mutex (the
    // system had none to give) the result is Acquired at once.
    int32_t Lock(int32_t ms) override;
    void Unlock() override;
    bool HasHandle() const noexcept { return mutex_ != nullptr; }

private:
    NPlatform::Mutex* mutex_;
};

// An unnamed system semaphore.
class NSemaphore final : public NSynchronizer {
public:
    NSemaphore(int32_t initialCount, int32_t maximumCount);
    ~NSemaphore();
    NSemaphore(const NSemaphore&) = delete;
    NSemaphore& operator=(const NSemaphore&) = delete;

    // Acquired only when a count was taken within ms (negative: no limit).
    int32_t Lock(int32_t ms) override;
    // Gives back one count (ignored past the maximum).
    void Unlock() override;
    bool HasHandle() const noexcept { return semaphore_ != nullptr; }

private:
    NPlatform::Semaphore* semaphore_;
};

// Holds a synchronizer for the holder's scope.
class NSynchronizerHolder {
public:
    // Locks with the time-out; a failed lock throws NException "Could not
    // acquire mutex." (code 0) and nothing is held. A null synchronizer
    // gives an empty holder.
    explicit NSynchronizerHolder(NSynchronizer* synchronizer, int32_t ms = -1);
    // The same, for a lock that may be absent.
    static NSynchronizerHolder AcquireIfAny(NSynchronizer* synchronizer, int32_t ms = -1) {
        return NSynchronizerHolder(synchronizer, ms);
    }
    ~NSynchronizerHolder() {
        if (synchronizer_) synchronizer_->Unlock();
    }
    NSynchronizerHolder(const NSynchronizerHolder&) = delete;
    NSynchronizerHolder& operator=(const NSynchronizerHolder&) = delete;

private:
    NSynchronizer* synchronizer_;
};

// [[noreturn]] helper: NException "Could not acquire mutex." (constant, code 0).
[[noreturn]] void NThrowCouldNotAcquireMutex();

// The process-wide library lock: guards event handler lists, posted-call
// queues and the other lists shared between threads. It starts as a
// re-entrant lock of this library; a host built on the library replaces it
// with its own so that host and plug-ins share one.
NSynchronizer* GetLibraryLock() noexcept;
// Null restores the library's own lock.
void SetLibraryLock(NSynchronizer* lock) noexcept;
// Lock(-1) on the library lock; its result is not checked.
void AcquireGlobalLock() noexcept;
void ReleaseGlobalLock() noexcept;

// Gives back, when it goes out of scope however the scope ends, one hold of
// the library lock that was taken earlier (the lock as it was then: a host may
// hand in its own lock meanwhile).
class NGlobalLockRelease {
public:
    explicit NGlobalLockRelease(NSynchronizer* taken) noexcept : lock_(taken) {}
    ~NGlobalLockRelease() { lock_->Unlock(); }
    NGlobalLockRelease(const NGlobalLockRelease&) = delete;
    NGlobalLockRelease& operator=(const NGlobalLockRelease&) = delete;

private:
    NSynchronizer* lock_;
};

// Holds the library lock for a scope. It gives back the lock it took, even
// when a host has handed in its own lock meanwhile.
class NGlobalLockHolder {
public:
    NGlobalLockHolder() noexcept : lock_(GetLibraryLock()) { lock_->Lock(-1); }
    ~NGlobalLockHolder() { lock_->Unlock(); }
    NGlobalLockHolder(const NGlobalLockHolder&) = delete;
    NGlobalLockHolder& operator=(const NGlobalLockHolder&) = delete;

private:
    NSynchronizer* lock_;
};
