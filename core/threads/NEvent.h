#pragma once
// Events connect objects without the sender knowing the receivers' types.
// An event keeps handler records {target, handler data, call thunk}; every
// receiver is an NEventTarget that lists the events it is connected to, so
// that destroying it disconnects it. A call can be posted: a copy of its
// parameter record is queued in the event and the event is queued on an
// NEventProcessor, whose owner runs the call later on its own thread
// (ExecuteQueuedEvents). Every list here is guarded by the process-wide
// library lock (AcquireGlobalLock); handlers always run with it released.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/containers/NList.h"
#include "core/threads/NLock.h"
#include "core/NObject.h"

class NEventBase;
class NEventProcessor;

// Every parameter record begins with these two words. Posting writes the
// processor into the first; the second is the object that raised the event.
struct NEventParams {
    NEventProcessor* queue = nullptr;
    NObject* sender = nullptr;
};

// The notification of a thread (NThread's end event); the sender is the thread.
struct NOnThreadNotifyParams : NEventParams {};

// A handler's data: a member-function record {function address; adjustment}
// or a plain function address.
struct NHandlerData {
    void* words[2] = {nullptr, nullptr};
};

class NEventTarget;
using NEventThunk = void (*)(NEventTarget* target, const NHandlerData& data, NEventParams* params);

// The handler record of ordinary events.
struct NHandlerNoAdditionals {
    NEventTarget* target = nullptr;
    NHandlerData data;
    NEventThunk thunk = nullptr;
};

// A receiver: keeps the events it is connected to (once per event however
// many of its handlers it holds).
class NEventTarget : public NObject {
public:
    NEventTarget() = default;
    // Disconnects the target from every event it is connected to.
    ~NEventTarget() override;
    NEventTarget(const NEventTarget&) = delete;
    NEventTarget& operator=(const NEventTarget&) = delete;

    // Appends the event to the target's list unless it is there already.
    static void AttachEvent(NEventTarget* target, NEventBase* event);
    // Appends the event to a list without looking for a duplicate.
    static void AppendEvent(NEventTarget* owner, NEventBase* event);
    static void AppendEvent(NEventProcessor* owner, NEventBase* event);
    // Removes the first occurrence, or every occurrence, of the event.
    void DetachEvent(NEventBase* event);
    void DetachEventAll(NEventBase* event);

    // The connected events (read under the library lock).
    const NList<NEventBase*>& ConnectedEvents() const noexcept { return events_; }

private:
    friend class NEventBase;
    NList<NEventBase*> events_;
};

// A first-in first-out queue of events that hold a pending call; an event
// is queued once per pending call.
class NEventProcessor : public NObject {
public:
    NEventProcessor() = default;
    // Runs nothing: events still queued keep their pending calls and forget
    // this processor.
    ~NEventProcessor() override;
    NEventProcessor(const NEventProcessor&) = delete;
    NEventProcessor& operator=(const NEventProcessor&) = delete;

    // Called by posters after they have queued a call.
    virtual void OnEventsPosted() {}

    // The queued events (read under the library lock).
    const NList<NEventBase*>& QueuedEvents() const noexcept { return events_; }

private:
    friend class NEventTarget;
    friend class NEventBase;
    friend void ExecuteQueuedEvents(NEventProcessor* processor);
    NList<NEventBase*> events_;
};

// The common part of every NEvent<Params, Handler>.
class NEventBase : public NEventTarget {
public:
    NEventBase() = default;
    ~NEventBase() override = default;

    // Appends a copy of the record to the handlers, then AttachEvent(target).
    static void ConnectRecord(NEventBase* event, const NHandlerNoAdditionals& record);
    // Connects a member function of the target: it is called with the
    // pointer to the parameter record. T must derive from NEventTarget.
    template <class Event, class T, class P>
    static void ConnectMember(Event* event, T* target, void (T::*method)(P*));
    // Connects a plain function, called as function(target, parameters).
    template <class Event, class T, class P>
    static void ConnectNamedMember(Event* event, T* target, void (*function)(T*, P*));

    // Posts a call: with no handler nothing happens and the result is false;
    // otherwise the processor is stored in the event and in the first word
    // of the caller's record, a copy of the record is queued in the event,
    // the event is queued on the processor once more, and the result is
    // true. The caller then calls the processor's OnEventsPosted.
    static bool Post(NEventBase* event, NEventProcessor* processor, NEventParams* params);

    // Runs the oldest pending call: every handler, in connection order,
    // with the lock released. No pending call: "Index out of range.".
    virtual void RunPending() = 0;
    // Drops every pending call and the event's entries in its processor.
    virtual void CancelPending() = 0;
    // Drops every handler of the target; when one was dropped, the event's
    // first entry in the target's list goes too.
    virtual void RemoveTarget(NEventTarget* target);

    // Under the library lock.
    int32_t HandlerCount() const noexcept { return handlers_.Count(); }
    NEventProcessor* Processor() const noexcept { return processor_; }

protected:
    // Copies the caller's record into the pending list (library lock held).
    virtual void AppendPending(const NEventParams* params) = 0;
    virtual int32_t PendingCount() const noexcept = 0;
    // Calls every handler in connection order with the record; each handler
    // is looked up under the lock and called without it, so a handler may
    // connect, disconnect, post or destroy.
    void CallHandlers(NEventParams* params);
    // The destructor's part: leaves the processor's queue and the targets'
    // lists. Called by NEvent's destructor while its pending list exists.
    void DisconnectAll();
    // Removes every entry of the event from the processor's queue.
    static void RemoveFromQueue(NEventProcessor* processor, NEventBase* event);

private:
    friend class NEventProcessor;
    template <class T, class P>
    static void MemberThunk(NEventTarget* target, const NHandlerData& data, NEventParams* params);
    template <class T, class P>
    static void FunctionThunk(NEventTarget* target, const NHandlerData& data, NEventParams* params);

    NEventProcessor* processor_ = nullptr;
    NList<NHandlerNoAdditionals> handlers_;
};

// An event with its parameter record type. Handler types other than
// NHandlerNoAdditionals arrive with the window system.
template <class Params, class Handler = NHandlerNoAdditionals>
class NEvent : public NEventBase {
    static_assert(std::is_base_of_v<NEventParams, Params>, "parameter records begin with queue and sender");
    static_assert(std::is_same_v<Handler, NHandlerNoAdditionals>, "only plain handler records so far");

public:
    using ParamsType = Params;

    NEvent() = default;
    ~NEvent() override;

    // Posts with a typed record (see NEventBase::Post).
    bool Post(NEventProcessor* processor, Params& params) { return NEventBase::Post(this, processor, &params); }

    void RunPending() override;
    void CancelPending() override;

protected:
    void AppendPending(const NEventParams* params) override { pending_.Add(*static_cast<const Params*>(params)); }
    int32_t PendingCount() const noexcept override { return pending_.Count(); }

private:
    NList<Params> pending_;
};

// Runs every pending call queued on the processor, oldest first. Calls
// posted by a running handler run in the same pass. An exception thrown by
// a call propagates after its entry was removed; the rest stay queued.
void ExecuteQueuedEvents(NEventProcessor* processor);

// The library's global event processor, run by the window system after
// every dispatched message.
NEventProcessor* GetGlobalEventProcessor() noexcept;

// ---- Template members ---------------------------------------------------

template <class T, class P>
void NEventBase::MemberThunk(NEventTarget* target, const NHandlerData& data, NEventParams* params) {
    void (T::*method)(P*);
    std::memcpy(&method, data.words, sizeof(method));
    (static_cast<T*>(target)->*method)(static_cast<P*>(params));
}

template <class T, class P>
void NEventBase::FunctionThunk(NEventTarget* target, const NHandlerData& data, NEventParams* params) {
    void (*function)(T*, P*);
    std::memcpy(&function, data.words, sizeof(function));
    function(static_cast<T*>(target), static_cast<P*>(params));
}

template <class Event, class T, class P>
void NEventBase::ConnectMember(Event* event, T* target, void (T::*method)(P*)) {
    static_assert(std::is_base_of_v<NEventTarget, T>, "handlers belong to event targets");
    static_assert(std::is_same_v<typename Event::ParamsType, P>, "the handler takes the event's record");
    static_assert(sizeof(method) <= sizeof(NHandlerData), "member-function record fits the handler data");
    NHandlerNoAdditionals record;
    record.target = target;
    std::memcpy(record.data.words, &method, sizeof(method));
    record.thunk = &MemberThunk<T, P>;
    ConnectRecord(event, record);
}

template <class Event, class T, class P>
void NEventBase::ConnectNamedMember(Event* event, T* target, void (*function)(T*, P*)) {
    static_assert(std::is_base_of_v<NEventTarget, T>, "handlers belong to event targets");
    static_assert(std::is_same_v<typename Event::ParamsType, P>, "the handler takes the event's record");
    NHandlerNoAdditionals record;
    record.target = target;
    std::memcpy(record.data.words, &function, sizeof(function));
    record.thunk = &FunctionThunk<T, P>;
    ConnectRecord(event, record);
}

template <class Params, class Handler>
NEvent<Params, Handler>::~NEvent() {
    NGlobalLockHolder hold;
    DisconnectAll();
    pending_.Clear();
}

template <class Params, class Handler>
void NEvent<Params, Handler>::RunPending() {
    Params params = [this] {
        NGlobalLockHolder hold;
        Params oldest(std::move(pending_.At(0)));  // "Index out of range." when nothing is pending
        pending_.RemoveAt(0);
        return oldest;
    }();
    CallHandlers(&params);
}

template <class Params, class Handler>
void NEvent<Params, Handler>::CancelPending() {
    NGlobalLockHolder hold;
    if (pending_.Count() == 0) return;
    RemoveFromQueue(Processor(), this);
    pending_.Clear();
}
