#include "core/threads/NEvent.h"

#include "core/threads/NLock.h"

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

// ---- NEventBase -------------------------------------------------------

void NEventBase::ConnectRecord(NEventBase* event, const NHandlerNoAdditionals& record) {
    NGlobalLockHolder hold;
    event->handlers_.Add(record);
    NEventTarget::AttachEvent(record.target, event);
}

bool NEventBase::Post(NEventBase* event, NEventProcessor* processor, NEventParams* params) {
    NGlobalLockHolder hold;
    if (event->handlers_.Count() == 0) return false;
    event->processor_ = processor;
    params->queue = processor;
    event->AppendPending(params);
    NEventTarget::AppendEvent(processor, event);
    return true;
}

void NEventBase::RemoveTarget(NEventTarget* target) {
    NGlobalLockHolder hold;
    bool removed = false;
    for (int32_t i = handlers_.Count() - 1; i >= 0; --i) {
        if (handlers_[i].target != target) continue;
        handlers_.RemoveAt(i);
        removed = true;
    }
    if (removed) target->DetachEvent(this);
}

void NEventBase::CallHandlers(NEventParams* params) {
    for (int32_t i = 0;; ++i) {
        NHandlerNoAdditionals handler;
        {
            NGlobalLockHolder hold;
            if (i >= handlers_.Count()) return;
            handler = handlers_[i];
        }
        handler.thunk(handler.target, handler.data, params);
    }
}

void NEventBase::RemoveFromQueue(NEventProcessor* processor, NEventBase* event) {
    if (!processor) return;
    NGlobalLockHolder hold;
    RemoveEvery(processor->events_, event);
}

void NEventBase::DisconnectAll() {
    NGlobalLockHolder hold;
    // Only an event with pending calls stands in its processor's queue; the
    // processor of one without may be gone already.
    if (PendingCount() > 0) RemoveFromQueue(processor_, this);
    processor_ = nullptr;
    for (int32_t i = 0; i < handlers_.Count(); ++i) handlers_[i].target->DetachEvent(this);
    handlers_.Clear();
}

// ---- Running the queue ------------------------------------------------

void ExecuteQueuedEvents(NEventProcessor* processor) {
    for (;;) {
        NEventBase* event;
        {
            NGlobalLockHolder hold;
            if (processor->events_.Count() == 0) return;
            event = processor->events_[0];
            processor->events_.RemoveAt(0);
        }
        event->RunPending();
    }
}

NEventProcessor* GetGlobalEventProcessor() noexcept {
    // Never destroyed: events of other load-time globals may post to it
    // while the module unloads.
    static NEventProcessor* const processor = new NEventProcessor;
    return processor;
}
