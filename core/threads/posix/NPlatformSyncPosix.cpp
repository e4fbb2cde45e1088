// POSIX implementation of core/threads/NPlatformSync.h.

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <new>

#include "core/threads/NPlatformSync.h"

namespace NPlatform {

namespace {

void InitialiseMutex(pthread_mutex_t* mutex, bool robust) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (robust) pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    int result = pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (result != 0) throw std::bad_alloc();
}

timespec DeadlineAfter(int32_t ms) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t nanoseconds = now.tv_nsec + int64_t(ms % 1000) * 1000000;
    now.tv_sec += ms / 1000 + nanoseconds / 1000000000;
    now.tv_nsec = long(nanoseconds % 1000000000);
    return now;
}

}  // namespace

struct CriticalSection {
    pthread_mutex_t mutex;
};

CriticalSection* SectionCreate() {
    auto section = std::make_unique<CriticalSection>();
    InitialiseMutex(&section->mutex, false);
    return section.release();
}

void SectionDestroy(CriticalSection* section) {
    if (!section) return;
    pthread_mutex_destroy(&section->mutex);
    delete section;
}

void SectionEnter(CriticalSection* section) { pthread_mutex_lock(&section->mutex); }

bool SectionTryEnter(CriticalSection* section) { return pthread_mutex_trylock(&section->mutex) == 0; }

void SectionLeave(CriticalSection* section) { pthread_mutex_unlock(&section->mutex); }

// A robust mutex reports an owner that died holding it, as a system mutex
// reports an abandoned one.
struct Mutex {
    pthread_mutex_t mutex;
};

Mutex* MutexCreate() {
    std::unique_ptr<Mutex> mutex(new (std::nothrow) Mutex);
    if (!mutex) return nullptr;
    try {
        InitialiseMutex(&mutex->mutex, true);
    } catch (...) {
        return nullptr;
    }
    return mutex.release();
}

void MutexClose(Mutex* mutex) {
    if (!mutex) return;
    pthread_mutex_destroy(&mutex->mutex);
    delete mutex;
}

WaitResult MutexWait(Mutex* mutex, int32_t ms) {
    int result;
    if (ms < 0) {
        result = pthread_mutex_lock(&mutex->mutex);
    } else if (ms == 0) {
        result = pthread_mutex_trylock(&mutex->mutex);
    } else {
        timespec deadline = DeadlineAfter(ms);
        result = pthread_mutex_timedlock(&mutex->mutex, &deadline);
    }
    switch (result) {
    case 0: return WaitResult::Signalled;
    case EOWNERDEAD: pthread_mutex_consistent(&mutex->mutex); return WaitResult::Abandoned;
    case EBUSY:
    case ETIMEDOUT: return WaitResult::TimedOut;
    default: return WaitResult::Failed;
    }
}

bool MutexRelease(Mutex* mutex) { return pthread_mutex_unlock(&mutex->mutex) == 0; }

struct Semaphore {
    std::mutex mutex;
    std::condition_variable available;
    int32_t count;
    int32_t maximum;
};

Semaphore* SemaphoreCreate(int32_t initialCount, int32_t maximumCount) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) return nullptr;
    auto* semaphore = new (std::nothrow) Semaphore;
    if (!semaphore) return nullptr;
    semaphore->count = initialCount;
    semaphore->maximum = maximumCount;
    return semaphore;
}

void SemaphoreClose(Semaphore* semaphore) { delete semaphore; }

WaitResult SemaphoreWait(Semaphore* semaphore, int32_t ms) {
    std::unique_lock<std::mutex> hold(semaphore->mutex);
    auto ready = [semaphore] { return semaphore->count > 0; };
    if (ms < 0) {
        semaphore->available.wait(hold, ready);
    } else if (!semaphore->available.wait_for(hold, std::chrono::milliseconds(ms), ready)) {
        return WaitResult::TimedOut;
    }
    --semaphore->count;
    return WaitResult::Signalled;
}

bool SemaphoreRelease(Semaphore* semaphore, int32_t count) {
    // Notified under the mutex: a woken waiter may destroy the semaphore as
    // soon as it gets the mutex, so nothing may touch it after the unlock.
    std::lock_guard<std::mutex> hold(semaphore->mutex);
    if (count <= 0 || count > semaphore->maximum - semaphore->count) return false;
    semaphore->count += count;
    semaphore->available.notify_all();
    return true;
}

void YieldThread() { sched_yield(); }

uint32_t MillisecondTimer() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

uint32_t CurrentThreadId() { return uint32_t(gettid()); }

}  // namespace NPlatform
