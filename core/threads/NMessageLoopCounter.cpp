#include "core/threads/NMessageLoopCounter.h"

#include "core/NException.h"
#include "core/threads/NPlatformSync.h"

NMessageLoopCounterHolder::NMessageLoopCounterHolder(NMessageLoopCounter* windowSystem, bool checkOnly)
    : windowSystem_(windowSystem), checkOnly_(checkOnly), thread_(NPlatform::CurrentThreadId()) {
    NLock& lock = windowSystem_->lock;
    if (lock.Lock(-1) != NSynchronizer::Acquired) NThrowCouldNotAcquireMutex();
    NMessageLoopCounter::Running* running = windowSystem_->running;
    int32_t own = -1;
    int32_t free = -1;
    for (int32_t i = 0; i < NMessageLoopCounter::TrackedThreads; ++i) {
        if (running[i].count > 0 && running[i].thread == thread_) own = i;
        if (running[i].count == 0 && free < 0) free = i;
    }
    if (!checkOnly_) {
        ++windowSystem_->counter;
        windowSystem_->ownerThread = thread_;
        entry_ = own >= 0 ? own : free;
        if (entry_ >= 0) {
            running[entry_].thread = thread_;
            ++running[entry_].count;
        }
        lock.Unlock();
        return;
    }
    const bool refused = windowSystem_->RunningOnOtherThreads(thread_) > 0;
    lock.Unlock();
    if (refused) NThrowGeneral("MessageLoopCounter not available.");
}

NMessageLoopCounterHolder::~NMessageLoopCounterHolder() {
    if (checkOnly_) return;
    // A critical section waited for without limit is always acquired, so
    // nothing can be thrown from here during an unwind.
    NLock& lock = windowSystem_->lock;
    lock.Lock(-1);
    --windowSystem_->counter;
    if (entry_ >= 0) --windowSystem_->running[entry_].count;
    lock.Unlock();
}
