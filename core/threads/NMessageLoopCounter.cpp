#include "core/threads/NMessageLoopCounter.h"

#include "core/NException.h"
#include "core/threads/NPlatformSync.h"

NMessageLoopCounterHolder::NMessageLoopCounterHolder(NMessageLoopCounter* windowSystem, bool checkOnly)
    : windowSystem_(windowSystem), checkOnly_(checkOnly), thread_(NPlatform::CurrentThreadId()) {
    NLock& lock = windowSystem_->lock;
    if (lock.Lock(-1) != NSynchronizer::Acquired) NThrowCouldNotAcquireMutex();
    if (!checkOnly_) {
        ++windowSystem_->counter;
        windowSystem_->ownerThread = thread_;
        lock.Unlock();
        return;
    }
    bool refused = thread_ != windowSystem_->ownerThread && windowSystem_->counter > 0;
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
    lock.Unlock();
}
