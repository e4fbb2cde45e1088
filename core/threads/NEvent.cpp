#include "core/threads/NEvent.h"

#include "core/threads/NLock.h"
#include "core/threads/NPlatformSync.h"

namespace {

int32_t IndexOf(const NList<NEventBase*>& list, const NEventBase* event) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == event) return i;
    return -1;
}

void RemoveEvery(NList<NEventBase*>& list, const NEventBase* event) {
    for (int32_t i = list.Count() - 1; i >= 0; --i)
        if (list[i] == event) list.RemoveAt(i);
}

}  // namespace

// ---- NEventTarget -----------------------------------------------------

NEventTarget::~NEventTarget() {
    NGlobalLockHolder hold;
    while (events_.Count() > 0) {
        NEventBase* event = events_[0];
        int32_t before = events_.Count();
        event->RemoveTarget(this);
        // An entry without a handler of this target (placed by AppendEvent)
        // is dropped here, so the loop always advances.
        if (events_.Count() == before) events_.RemoveAt(0);
    }
    events_.Clear();
}

void NEventTarget::AttachEvent(NEventTarget* target, NEventBase* event) {
    NGlobalLockHolder hold;
    if (IndexOf(target->events_, event) < 0) target->events_.Add(event);
}

void NEventTarget::AppendEvent(NEventTarget* owner, NEventBase* event) {
    NGlobalLockHolder hold;
    owner->events_.Add(event);
}

void NEventTarget::AppendEvent(NEventProcessor* owner, NEventBase* event) {
    NGlobalLockHolder hold;
    owner->events_.Add(event);
}

void NEventTarget::DetachEvent(NEventBase* event) {
    NGlobalLockHolder hold;
    int32_t index = IndexOf(events_, event);
    if (index >= 0) events_.RemoveAt(index);
}

void NEventTarget::DetachEventAll(NEventBase* event) {
    NGlobalLockHolder hold;
    RemoveEvery(events_, event);
}

// ---- NEventProcessor --------------------------------------------------

NEventProcessor::~NEventProcessor() {
    NGlobalLockHolder hold;
    // The events outlive this queue: they must not reach back into it.
    for (int32_t i = 0; i < events_.Count(); ++i)
        if (events_[i]->processor_ == this) events_[i]->processor_ = nullptr;
    events_.Clear();
}

// ---- NHandlerWalk -----------------------------------------------------

NHandlerWalk::~NHandlerWalk() {
    if (!running_) return;  // never entered: no lock needed
    NGlobalLockHolder hold;
    if (ownerGone_) return;
    for (NHandlerWalk** link = running_; *link; link = &(*link)->next_) {
        if (*link != this) continue;
        *link = next_;
        break;
    }
}

void NHandlerWalk::Enter(NHandlerWalk** running) noexcept {
    running_ = running;
    next_ = *running;
    thread_ = NPlatform::CurrentThreadId();
    *running = this;
}

bool NHandlerWalk::RunsElsewhere(NHandlerWalk* running) noexcept {
    const uint32_t self = NPlatform::CurrentThreadId();
    for (NHandlerWalk* walk = running; walk; walk = walk->next_)
        if (walk->thread_ != self) return true;
    return false;
}

void NHandlerWalk::RecordRemoved(NHandlerWalk* running, int32_t index) noexcept {
    for (NHandlerWalk* walk = running; walk; walk = walk->next_)
        if (index < walk->nextRecord) --walk->nextRecord;
}

void NHandlerWalk::OwnerDied(NHandlerWalk** running) noexcept {
    for (NHandlerWalk* walk = *running; walk; walk = walk->next_) walk->ownerGone_ = true;
    *running = nullptr;
}

// ---- NEventBase -------------------------------------------------------

bool NEventBase::Post(NEventBase* event, NEventProcessor* processor, NEventParams* params) {
    NGlobalLockHolder hold;
    if (!event->AcceptsCall(params)) return false;
    event->processor_ = processor;
    params->queue = processor;
    event->AppendPending(params);
    NEventTarget::AppendEvent(processor, event);
    return true;
}

void NEventBase::RemoveFromQueue(NEventProcessor* processor, NEventBase* event) {
    if (!processor) return;
    NGlobalLockHolder hold;
    RemoveEvery(processor->events_, event);
}

void NEventBase::LeaveQueue() {
    NHandlerWalk::OwnerDied(&runningWalks_);
    // Only an event with pending calls stands in its processor's queue; the
    // processor of one without may be gone already.
    if (PendingCount() > 0) RemoveFromQueue(processor_, this);
    processor_ = nullptr;
}

void NEventBase::CancelAndWaitForCalls() {
    CancelPending();
    for (;;) {
        {
            NGlobalLockHolder hold;
            if (!NHandlerWalk::RunsElsewhere(runningWalks_)) return;
        }
        NPlatform::YieldThread();
    }
}

// ---- Running the queue ------------------------------------------------

void ExecuteQueuedEvents(NEventProcessor* processor) {
    for (;;) {
        NSynchronizer* lock = GetLibraryLock();
        lock->Lock(-1);
        if (processor->events_.Count() == 0) {
            lock->Unlock();
            return;
        }
        NEventBase* event = processor->events_[0];
        processor->events_.RemoveAt(0);
        // The event is read while the lock is still held: one destroyed by
        // another thread leaves the queue under this lock first.
        event->RunOldestAndUnlock(lock);
    }
}

NEventProcessor* GetGlobalEventProcessor() noexcept {
    // Never destroyed: events of other load-time globals may post to it
    // while the module unloads. It lives in static storage, so that making
    // it on first use allocates nothing and cannot fail.
    union Storage {
        Storage() noexcept : processor() {}
        ~Storage() {}
        NEventProcessor processor;
    };
    static Storage storage;
    return &storage.processor;
}
