#include "plugin/NObservedLock.h"

#include <atomic>

namespace {
std::atomic<NLockObserver> LockObserver{nullptr};
}  // namespace

void SetLockObserver(NLockObserver observer) noexcept { LockObserver.store(observer, std::memory_order_release); }

int32_t NObservedLock::Lock(int32_t ms) {
    const int32_t result = lock_.Lock(ms);
    if (result == Acquired)
        if (NLockObserver observer = LockObserver.load(std::memory_order_acquire)) observer(this, true);
    return result;
}

void NObservedLock::Unlock() {
    if (NLockObserver observer = LockObserver.load(std::memory_order_acquire)) observer(this, false);
    lock_.Unlock();
}
