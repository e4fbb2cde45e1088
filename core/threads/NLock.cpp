#include "core/threads/NLock.h"

#include <atomic>

#include "core/NException.h"
#include "core/threads/NPlatformSync.h"

void NThrowCouldNotAcquireMutex() { NThrowGeneral("Could not acquire mutex."); }

// ---- NLock ------------------------------------------------------------

NLock::NLock() : section_(NPlatform::SectionCreate()) {}

NLock::~NLock() { NPlatform::SectionDestroy(section_); }

int32_t NLock::Lock(int32_t ms) {
    if (ms == 0) return NPlatform::SectionTryEnter(section_) ? Acquired : NotAcquired;
    NPlatform::SectionEnter(section_);
    return Acquired;
}

void NLock::Unlock() { NPlatform::SectionLeave(section_); }

// ---- NMutex -----------------------------------------------------------

NMutex::NMutex() : mutex_(NPlatform::MutexCreate()) {}

NMutex::~NMutex() {
    NPlatform::MutexClose(mutex_);
    mutex_ = nullptr;
}

int32_t NMutex::Lock(int32_t ms) {
    if (!mutex_) return Acquired;
    switch (NPlatform::MutexWait(mutex_, ms)) {
    case NPlatform::WaitResult::Signalled:
    case NPlatform::WaitResult::Abandoned: return Acquired;
    default: return NotAcquired;
    }
}

void NMutex::Unlock() {
    if (mutex_) NPlatform::MutexRelease(mutex_);
}

// ---- NSemaphore -------------------------------------------------------

NSemaphore::NSemaphore(int32_t initialCount, int32_t maximumCount)
    : semaphore_(NPlatform::SemaphoreCreate(initialCount, maximumCount)) {}

NSemaphore::~NSemaphore() {
    NPlatform::SemaphoreClose(semaphore_);
    semaphore_ = nullptr;
}

int32_t NSemaphore::Lock(int32_t ms) {
    if (!semaphore_) return NotAcquired;
    return NPlatform::SemaphoreWait(semaphore_, ms) == NPlatform::WaitResult::Signalled ? Acquired : NotAcquired;
}

void NSemaphore::Unlock() {
    if (semaphore_) NPlatform::SemaphoreRelease(semaphore_, 1);
}

// ---- NSynchronizerHolder ----------------------------------------------

NSynchronizerHolder::NSynchronizerHolder(NSynchronizer* synchronizer, int32_t ms) : synchronizer_(nullptr) {
    if (!synchronizer) return;
    if (synchronizer->Lock(ms) != NSynchronizer::Acquired) NThrowCouldNotAcquireMutex();
    synchronizer_ = synchronizer;
}

// ---- The library lock -------------------------------------------------

namespace {

// Built before every other load-time global of the module (the earliest
// initialisation priority), while the module loads and before any thread
// exists, and so destroyed after all of them: their destructors can still
// take it while the module unloads, and nothing of it is left behind.
NLock defaultLibraryLock __attribute__((init_priority(101)));

NSynchronizer* DefaultLibraryLock() noexcept { return &defaultLibraryLock; }

std::atomic<NSynchronizer*> replacedLibraryLock{nullptr};

}  // namespace

NSynchronizer* GetLibraryLock() noexcept {
    NSynchronizer* lock = replacedLibraryLock.load(std::memory_order_acquire);
    return lock ? lock : DefaultLibraryLock();
}

void SetLibraryLock(NSynchronizer* lock) noexcept { replacedLibraryLock.store(lock, std::memory_order_release); }

void AcquireGlobalLock() noexcept { GetLibraryLock()->Lock(-1); }

void ReleaseGlobalLock() noexcept { GetLibraryLock()->Unlock(); }
