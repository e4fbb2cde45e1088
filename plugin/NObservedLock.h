#pragma once
// The plug-in's locks that the audio thread waits on (the processing lock and the modulation layer's two),
// each able to tell a test what a thread does while it holds one. Without an observer a take costs one
// atomic load more than a plain lock.

#include "core/threads/NLock.h"

// Told on the taking thread right after every take (taken true) and right before every release (false) of
// an observed lock; null (the default) tells no one.
using NLockObserver = void (*)(NSynchronizer* lock, bool taken);
void SetLockObserver(NLockObserver observer) noexcept;

// A re-entrant lock (an NLock) that tells the observer, if any, of each take and release.
class NObservedLock final : public NSynchronizer {
public:
    NObservedLock() = default;
    ~NObservedLock() = default;
    NObservedLock(const NObservedLock&) = delete;
    NObservedLock& operator=(const NObservedLock&) = delete;

    int32_t Lock(int32_t ms) override;
    void Unlock() override;

private:
    NLock lock_;
};
