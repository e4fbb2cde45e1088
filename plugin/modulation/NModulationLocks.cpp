#include "plugin/modulation/NModulationLocks.h"

#include <atomic>

#include "core/threads/NLock.h"

namespace {

std::atomic<NModulationLockObserver> LockObserver{nullptr};

// A re-entrant lock that tells the observer, if any, of each take and release.
class NObservedLock final : public NSynchronizer {
public:
    int32_t Lock(int32_t ms) override {
        const int32_t result = lock_.Lock(ms);
        if (result == Acquired)
            if (NModulationLockObserver observer = LockObserver.load(std::memory_order_acquire)) observer(this, true);
        return result;
    }
    void Unlock() override {
        if (NModulationLockObserver observer = LockObserver.load(std::memory_order_acquire)) observer(this, false);
        lock_.Unlock();
    }

private:
    NLock lock_;
};

// Built on first use (thread-safe static initialisation) and kept to the end of the process.
NObservedLock& ModulatorLockObject() {
    static NObservedLock lock;
    return lock;
}

NObservedLock& MultiParameterLockObject() {
    static NObservedLock lock;
    return lock;
}

// Both exist before any second thread can ask for them.
const bool LocksBuiltAtLoad = (ModulatorLockObject(), MultiParameterLockObject(), true);

}  // namespace

NSynchronizer* GetModulatorLock() noexcept { return &ModulatorLockObject(); }
NSynchronizer* GetMultiParameterLock() noexcept { return &MultiParameterLockObject(); }

void SetModulationLockObserver(NModulationLockObserver observer) noexcept {
    LockObserver.store(observer, std::memory_order_release);
}
