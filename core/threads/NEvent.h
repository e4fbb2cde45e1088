#pragma once
// Events connect objects without the sender knowing the receivers' types.
// An event keeps handler records {target, handler data, call thunk}; every
// receiver is an NEventTarget that lists the events it is connected to, so
// that destroying it disconnects it. A call can be posted: a copy of its
// parameter record is queued in the event and the event is queued on an
// NEventProcessor, whose owner runs the call later on its own thread
// (ExecuteQueuedEvents). A callback list (NCallback) keeps the same records
// for an owner that calls them itself. Every list here is guarded by the
// process-wide library lock (AcquireGlobalLock); handlers always run with it
// released.
//
// Other names of these operations: Fire is Post, RunPendingCall is
// RunPending, CancelPendingCalls is CancelPending, and GlobalEventQueue is
// GetGlobalEventProcessor().

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/NObject.h"
#include "core/containers/NList.h"
#include "core/threads/NLock.h"

class NEventBase;
class NEventProcessor;
template <class Params, class Handler>
class NEvent;

// Every parameter record begins with these two words. Posting writes the
// processor into the first; the second is the object that raised the event.
// Also known as: `queue` is the record's sender word, which a post replaces
// by the processor; `sender` is the record's first value (the thread of
// NOnThreadNotifyParams {sender; thread}).
struct NEventParams {
    NEventProcessor* queue = nullptr;
    NObject* sender = nullptr;
};

// The notification of a thread (NThread's end event); the sender is the thread.
struct NOnThreadNotifyParams : NEventParams {};

// A plain change notification: a code and the object concerned (host
// parameters send (0, themselves); controls send their changes and closings).
// The two fields beyond queue and sender stay because the host parameters'
// notifications and the effect host's value-changed notification are defined to
// carry (code, object), the parameter or the index of the changed parameter,
// and their receivers (the parameter panels, the band editors, the modulation
// links) read them; without them those notifications would lose what changed.
struct NOnNotifyParams : NEventParams {
    int32_t code = 0;
    NObject* object = nullptr;
};

// The record of an event about one item of a control or object: the sender
// is the control, item the item (a pointer, or an index or point).
template <class Item>
struct NOnItemParams : NEventParams {
    Item item{};
};

// A key pressed or released over a control. Posting drops the low three
// modifier bits (the mouse buttons); running copies the matching record's
// shortcut number and data in before each handler.
struct NOnKeyboardShortcutParams : NEventParams {
    int32_t key = 0;
    uint8_t modifiers = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t phase = 0;  // 1 for a key press
    int32_t number = 0;
    intptr_t shortcutData = 0;
};

// A handler's data: a member-function record {function address; adjustment}
// or a plain function address. The adjustment word is kept with the address:
// without it a member of a base that does not start the target's object would
// be called on the wrong object.
struct NHandlerData {
    void* words[2] = {nullptr, nullptr};
};

class NEventTarget;
using NEventThunk = void (*)(NEventTarget* target, const NHandlerData& data, NEventParams* params);

// The handler record of ordinary events and callback lists.
struct NHandlerNoAdditionals {
    NEventTarget* target = nullptr;
    NHandlerData data;
    NEventThunk thunk = nullptr;
};

// The handler record of keyboard-shortcut events: the key it reacts to and
// what its handler is told, then the call itself.
struct NKeyboardShortcut {
    // The modifier bits a posted key keeps (the low three are mouse buttons).
    static constexpr uint8_t KeyModifierMask = 0xF8;

    int32_t key = 0;
    uint8_t modifiers = 0;
    // Nonzero: the record's modifiers must all be held and others may be
    // too; zero: the held modifiers must equal the record's exactly.
    uint8_t matchSubset = 0;
    // 1: the record is for a key press, 0: for a release. Also known as the key-up flag, counted the other
    // way round (key-up flag 0 is phase 1).
    uint8_t phase = 1;
    int32_t number = 0;
    intptr_t shortcutData = 0;
    NEventTarget* target = nullptr;
    NHandlerData data;
    NEventThunk thunk = nullptr;

    // Whether a key with the held modifier bits reaches this record (by the
    // subset or the exact rule; the caller masks the bits as it needs).
    bool Matches(int32_t heldKey, uint8_t held) const noexcept {
        if (heldKey != key) return false;
        return matchSubset ? (held & modifiers) == modifiers : held == modifiers;
    }
};

// A running call of a handler list (NEvent::RunPending, NEvent::CallNow,
// NCallback::Call). A handler may destroy the object that owns the list, as
// a window closed from its own button's click destroys the button: the list
// marks its running walks when it dies, and a marked walk ends before it
// reads the list again. Its owner keeps the head of the running walks.
class NHandlerWalk {
public:
    NHandlerWalk() = default;
    // Leaves the owner's list (under the library lock) unless the owner died.
    ~NHandlerWalk();
    NHandlerWalk(const NHandlerWalk&) = delete;
    NHandlerWalk& operator=(const NHandlerWalk&) = delete;

    // Joins the owner's running walks; the library lock is held.
    void Enter(NHandlerWalk** running) noexcept;
    // Marks every running walk of a dying owner; the library lock is held.
    static void OwnerDied(NHandlerWalk** running) noexcept;
    // Read under the library lock.
    bool OwnerGone() const noexcept { return ownerGone_; }
    // Whether a walk of the list runs on another thread than the caller's;
    // the library lock is held.
    static bool RunsElsewhere(NHandlerWalk* running) noexcept;
    // The record at index left the owner's list: every running walk that has
    // already read it steps back one, so that it neither skips the record
    // that moves into its place nor calls the removed one. The library lock
    // is held.
    static void RecordRemoved(NHandlerWalk* running, int32_t index) noexcept;
    // The index of the next record to read (under the library lock).
    int32_t& NextRecord() noexcept { return nextRecord_; }

private:
    NHandlerWalk** running_ = nullptr;  // null while not entered or once the owner died
    NHandlerWalk* next_ = nullptr;
    int32_t nextRecord_ = 0;
    uint32_t thread_ = 0;
    bool ownerGone_ = false;
};

// Calls every record of a handler list in order, each looked up under the
// library lock and called without it, so that a handler may connect,
// disconnect, post or destroy: a removal moves the walk's position with the
// records (NHandlerWalk::RecordRemoved). `call` is called with the copied
// record and decides itself whether to run it. The walk has been entered by
// the caller (with the lookup of whatever it had to take under the same lock).
template <class Handler, class Call>
void NCallEachHandler(NHandlerWalk& walk, const NList<Handler>& handlers, Call&& call) {
    for (;;) {
        Handler handler;
        {
            NGlobalLockHolder hold;
            int32_t& next = walk.NextRecord();
            if (walk.OwnerGone() || next >= handlers.Count()) return;
            handler = handlers[next++];
        }
        call(handler);
    }
}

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

    // Appends a copy of the record to the event's handlers, then
    // AttachEvent(record's target).
    template <class Event>
    static void ConnectRecord(Event* event, const typename Event::HandlerType& record);
    // Connects a member function of the target: it is called with the
    // pointer to the parameter record. T must derive from NEventTarget. For
    // keyboard-shortcut events `record` gives the key, modifiers, phase and
    // shortcut number and data; its call fields are filled here.
    // Also known as NEventBase::ConnectMethod.
    template <class Event, class T, class P>
    static void ConnectMember(Event* event, T* target, void (T::*method)(P*), typename Event::HandlerType record = {});
    // Connects a plain function, called as function(target, parameters).
    // Also known as NEventBase::Connect.
    template <class Event, class T, class P>
    static void ConnectNamedMember(Event* event, T* target, void (*function)(T*, P*),
                                   typename Event::HandlerType record = {});

    // Fills a record's call fields for a member function or a plain function
    // of the target (the records of callback lists are made this way too).
    template <class Handler, class T, class P>
    static Handler MemberRecord(T* target, void (T::*method)(P*), Handler record = {});
    template <class Handler, class T, class P>
    static Handler FunctionRecord(T* target, void (*function)(T*, P*), Handler record = {});

    // Posts a call: when no handler takes it nothing happens and the result
    // is false; otherwise the processor is stored in the event and in the
    // first word of the caller's record, a copy of the record is queued in
    // the event, the event is queued on the processor once more, and the
    // result is true. The caller then calls the processor's OnEventsPosted.
    // Keyboard-shortcut events first mask the record's modifiers and post
    // only when a record matches (NEvent::AcceptsCall).
    // Also known as LinkEventTargets.
    static bool Post(NEventBase* event, NEventProcessor* processor, NEventParams* params);

    // The forwarder: connected to an event A with an event B as its target
    // (ConnectNamedMember(&a, &b, &NEventBase::Forward<Params>)), it passes
    // each call of A on to B. A call that names a processor (a posted one)
    // is posted to B on that processor, so B's handlers run later; a direct
    // call (CallNow) calls B's handlers at once with the same record.
    template <class Params>
    static void Forward(NEvent<Params, NHandlerNoAdditionals>* target, Params* params);

    // Runs the oldest pending call: every handler, in connection order,
    // with the lock released. No pending call: "Index out of range.". A
    // handler may destroy the event; the remaining handlers are then not
    // called.
    virtual void RunPending() = 0;
    // Drops every pending call and the event's entries in its processor.
    virtual void CancelPending() = 0;
    // Drops every handler of the target; when one was dropped, the event's
    // first entry in the target's list goes too.
    virtual void RemoveTarget(NEventTarget* target) = 0;

    // Under the library lock.
    virtual int32_t HandlerCount() const noexcept = 0;
    NEventProcessor* Processor() const noexcept { return processor_; }

    // Drops the pending calls, then waits until no call of the event runs on
    // another thread. An object that owns an event and the handler it runs,
    // and that may be destroyed on another thread than the one running the
    // queue, calls it first thing in its destructor, after it has made sure
    // that nothing posts to the event any more. The caller must hold no lock
    // a handler of the event takes.
    void CancelAndWaitForCalls();

protected:
    // The library lock (taken) is held once by the caller: takes the oldest
    // pending call out, releases that hold and runs the call. Taking the queue entry
    // and the pending call in one hold of the lock means that an event
    // destroyed meanwhile on another thread is either never run or stops
    // before its next handler.
    virtual void RunOldestAndUnlock(NSynchronizer* taken) = 0;
    // Library lock held. Whether the call reaches a handler; may adjust the
    // caller's record first (the shortcut mask).
    virtual bool AcceptsCall(NEventParams* params) = 0;
    // Copies the caller's record into the pending list (library lock held).
    virtual void AppendPending(const NEventParams* params) = 0;
    virtual int32_t PendingCount() const noexcept = 0;
    // The destructor's part, library lock held: marks the running walks,
    // leaves the processor's queue (only an event with pending calls stands
    // in it) and forgets the processor.
    void LeaveQueue();
    // Removes every entry of the event from the processor's queue.
    static void RemoveFromQueue(NEventProcessor* processor, NEventBase* event);

    NHandlerWalk* runningWalks_ = nullptr;

private:
    friend class NEventProcessor;
    friend void ExecuteQueuedEvents(NEventProcessor* processor);
    template <class Handler, class T, class P>
    static void CallMemberHandler(NEventTarget* target, const NHandlerData& data, NEventParams* params);
    template <class T, class P>
    static void FunctionThunk(NEventTarget* target, const NHandlerData& data, NEventParams* params);
    template <class Handler, class T, class P>
    static Handler FillCall(T* target, NEventThunk thunk, const void* function, size_t size, Handler record);

    NEventProcessor* processor_ = nullptr;
};

// An event with its parameter record type and handler record type
// (NHandlerNoAdditionals, or NKeyboardShortcut for NOnKeyboardShortcut).
template <class Params, class Handler = NHandlerNoAdditionals>
class NEvent : public NEventBase {
    static_assert(std::is_base_of_v<NEventParams, Params>, "parameter records begin with queue and sender");
    static constexpr bool Shortcuts = std::is_same_v<Handler, NKeyboardShortcut>;
    static_assert(std::is_same_v<Handler, NHandlerNoAdditionals> ||
                      (Shortcuts && std::is_same_v<Params, NOnKeyboardShortcutParams>),
                  "plain handler records, or shortcut records with shortcut parameters");

public:
    using ParamsType = Params;
    using HandlerType = Handler;

    NEvent() = default;
    // Leaves the queue and every target's list; a running call of this
    // event stops before its next handler.
    ~NEvent() override;

    // Posts with a typed record (see NEventBase::Post).
    bool Post(NEventProcessor* processor, Params& params) { return NEventBase::Post(this, processor, &params); }

    // Calls every handler at once on the calling thread, in connection
    // order, with the caller's record; nothing is queued. Walks the list as
    // RunPending does, so any thread may connect meanwhile and a handler may
    // destroy the event.
    void CallNow(Params& params) requires(!Shortcuts) {
        NHandlerWalk walk;
        const NList<Handler>* handlers;
        {
            NGlobalLockHolder hold;
            walk.Enter(&runningWalks_);
            handlers = &handlers_;
        }
        Walk(walk, *handlers, params);
    }

    // Whether a released key is some shortcut's (a record with a set phase,
    // the key, and the whole modifier byte by the record's rule), so that
    // the release goes nowhere else.
    bool MatchesRelease(int32_t key, uint8_t modifiers) const requires Shortcuts {
        NGlobalLockHolder hold;
        for (const Handler& handler : handlers_)
            if (handler.phase != 0 && handler.Matches(key, modifiers)) return true;
        return false;
    }

    void RunPending() override;
    void CancelPending() override;
    void RemoveTarget(NEventTarget* target) override;
    int32_t HandlerCount() const noexcept override { return handlers_.Count(); }

protected:
    void RunOldestAndUnlock(NSynchronizer* taken) override;
    bool AcceptsCall(NEventParams* params) override;
    void AppendPending(const NEventParams* params) override { pending_.Add(*static_cast<const Params*>(params)); }
    int32_t PendingCount() const noexcept override { return pending_.Count(); }

private:
    friend class NEventBase;
    // Whether a record takes a (masked) call.
    static bool Takes(const Handler& handler, const Params& params) noexcept;
    // Calls the records of the list that take the call. Static: the event may
    // be gone by the time the walk starts, and then only the walk is read.
    static void Walk(NHandlerWalk& walk, const NList<Handler>& handlers, Params& params);

    NList<Handler> handlers_;
    NList<Params> pending_;
};

// The keyboard shortcuts of a control.
using NOnKeyboardShortcut = NEvent<NOnKeyboardShortcutParams, NKeyboardShortcut>;

// Handler records called in order by their owner, at once and on the
// owner's thread. The targets do not list the callback list: whoever puts a
// handler in removes it (RemoveTarget) before its target goes.
template <class Params, class Handler = NHandlerNoAdditionals>
class NCallback : public NObject {
    static_assert(std::is_base_of_v<NEventParams, Params>, "parameter records begin with queue and sender");
    static_assert(std::is_same_v<Handler, NHandlerNoAdditionals>, "callback lists keep plain records");

public:
    using ParamsType = Params;
    using HandlerType = Handler;

    NCallback() = default;
    // A running Call stops before its next record.
    ~NCallback() override;
    NCallback(const NCallback&) = delete;
    NCallback& operator=(const NCallback&) = delete;

    // Appends a record (NEventBase::MemberRecord, FunctionRecord).
    void Add(const Handler& record);
    // Drops every record of the target.
    // Also known as NCallback::DetachTarget.
    virtual void RemoveTarget(NEventTarget* target);
    // Calls every record in order with the caller's record; a record may
    // add or remove records or destroy the list.
    void Call(Params& params);
    int32_t Count() const noexcept;

private:
    NList<Handler> handlers_;
    NHandlerWalk* runningWalks_ = nullptr;
};

// Runs every pending call queued on the processor, oldest first. Calls
// posted by a running handler run in the same pass. An exception thrown by
// a call propagates after its entry was removed; the rest stay queued.
void ExecuteQueuedEvents(NEventProcessor* processor);

// The library's global event processor, run by the window system after
// every dispatched message.
NEventProcessor* GetGlobalEventProcessor() noexcept;

// ---- Template members ---------------------------------------------------

template <class Handler, class T, class P>
void NEventBase::CallMemberHandler(NEventTarget* target, const NHandlerData& data, NEventParams* params) {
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

template <class Handler, class T, class P>
Handler NEventBase::FillCall(T* target, NEventThunk thunk, const void* function, size_t size, Handler record) {
    static_assert(std::is_base_of_v<NEventTarget, T>, "handlers belong to event targets");
    record.target = target;
    record.data = NHandlerData{};
    std::memcpy(record.data.words, function, size);
    record.thunk = thunk;
    return record;
}

template <class Handler, class T, class P>
Handler NEventBase::MemberRecord(T* target, void (T::*method)(P*), Handler record) {
    static_assert(sizeof(method) <= sizeof(NHandlerData), "member-function record fits the handler data");
    return FillCall<Handler, T, P>(target, &CallMemberHandler<Handler, T, P>, &method, sizeof(method), record);
}

template <class Handler, class T, class P>
Handler NEventBase::FunctionRecord(T* target, void (*function)(T*, P*), Handler record) {
    return FillCall<Handler, T, P>(target, &FunctionThunk<T, P>, &function, sizeof(function), record);
}

template <class Event>
void NEventBase::ConnectRecord(Event* event, const typename Event::HandlerType& record) {
    NGlobalLockHolder hold;
    event->handlers_.Add(record);
    NEventTarget::AttachEvent(record.target, event);
}

template <class Event, class T, class P>
void NEventBase::ConnectMember(Event* event, T* target, void (T::*method)(P*), typename Event::HandlerType record) {
    static_assert(std::is_same_v<typename Event::ParamsType, P>, "the handler takes the event's record");
    ConnectRecord(event, MemberRecord(target, method, record));
}

template <class Event, class T, class P>
void NEventBase::ConnectNamedMember(Event* event, T* target, void (*function)(T*, P*),
                                    typename Event::HandlerType record) {
    static_assert(std::is_same_v<typename Event::ParamsType, P>, "the handler takes the event's record");
    ConnectRecord(event, FunctionRecord(target, function, record));
}

template <class Params, class Handler>
NEvent<Params, Handler>::~NEvent() {
    NGlobalLockHolder hold;
    LeaveQueue();
    for (const Handler& handler : handlers_) handler.target->DetachEvent(this);
    handlers_.Clear();
    pending_.Clear();
}

template <class Params, class Handler>
bool NEvent<Params, Handler>::Takes(const Handler& handler, const Params& params) noexcept {
    if constexpr (Shortcuts)
        return handler.phase == params.phase && handler.Matches(params.key, params.modifiers);
    else
        return true;
}

template <class Params, class Handler>
bool NEvent<Params, Handler>::AcceptsCall(NEventParams* params) {
    Params& call = *static_cast<Params*>(params);
    if constexpr (Shortcuts) call.modifiers &= NKeyboardShortcut::KeyModifierMask;
    for (const Handler& handler : handlers_)
        if (Takes(handler, call)) return true;
    return false;
}

template <class Params, class Handler>
void NEvent<Params, Handler>::Walk(NHandlerWalk& walk, const NList<Handler>& handlers, Params& params) {
    NCallEachHandler(walk, handlers, [&params](const Handler& handler) {
        if (!Takes(handler, params)) return;
        if constexpr (Shortcuts) {
            params.number = handler.number;
            params.shortcutData = handler.shortcutData;
        }
        handler.thunk(handler.target, handler.data, &params);
    });
}

template <class Params, class Handler>
void NEvent<Params, Handler>::RunPending() {
    NSynchronizer* lock = GetLibraryLock();
    lock->Lock(-1);
    RunOldestAndUnlock(lock);
}

template <class Params, class Handler>
void NEvent<Params, Handler>::RunOldestAndUnlock(NSynchronizer* taken) {
    NHandlerWalk walk;
    const NList<Handler>* handlers = &handlers_;
    Params params = [this, &walk, taken] {
        NGlobalLockRelease release(taken);
        Params oldest(std::move(pending_.At(0)));  // "Index out of range." when nothing is pending
        pending_.RemoveAt(0);
        walk.Enter(&runningWalks_);
        return oldest;
    }();
    // Nothing of the event itself is touched from here on: another thread may destroy it.
    Walk(walk, *handlers, params);
}

template <class Params, class Handler>
void NEvent<Params, Handler>::CancelPending() {
    NGlobalLockHolder hold;
    if (pending_.Count() == 0) return;
    RemoveFromQueue(Processor(), this);
    pending_.Clear();
}

template <class Params, class Handler>
void NEvent<Params, Handler>::RemoveTarget(NEventTarget* target) {
    NGlobalLockHolder hold;
    bool removed = false;
    for (int32_t i = handlers_.Count() - 1; i >= 0; --i) {
        if (handlers_[i].target != target) continue;
        handlers_.RemoveAt(i);
        NHandlerWalk::RecordRemoved(runningWalks_, i);
        removed = true;
    }
    if (removed) target->DetachEvent(this);
}

template <class Params, class Handler>
NCallback<Params, Handler>::~NCallback() {
    NGlobalLockHolder hold;
    NHandlerWalk::OwnerDied(&runningWalks_);
    handlers_.Clear();
}

template <class Params, class Handler>
void NCallback<Params, Handler>::Add(const Handler& record) {
    NGlobalLockHolder hold;
    handlers_.Add(record);
}

template <class Params, class Handler>
void NCallback<Params, Handler>::RemoveTarget(NEventTarget* target) {
    NGlobalLockHolder hold;
    for (int32_t i = handlers_.Count() - 1; i >= 0; --i) {
        if (handlers_[i].target != target) continue;
        handlers_.RemoveAt(i);
        NHandlerWalk::RecordRemoved(runningWalks_, i);
    }
}

template <class Params, class Handler>
void NCallback<Params, Handler>::Call(Params& params) {
    NHandlerWalk walk;
    const NList<Handler>* handlers;
    {
        NGlobalLockHolder hold;
        walk.Enter(&runningWalks_);
        handlers = &handlers_;
    }
    NCallEachHandler(walk, *handlers,
                     [&params](const Handler& handler) { handler.thunk(handler.target, handler.data, &params); });
}

template <class Params, class Handler>
int32_t NCallback<Params, Handler>::Count() const noexcept {
    NGlobalLockHolder hold;
    return handlers_.Count();
}

template <class Params>
void NEventBase::Forward(NEvent<Params, NHandlerNoAdditionals>* target, Params* params) {
    NEventProcessor* queue = params->queue;
    if (queue == nullptr) {
        target->CallNow(*params);
        return;
    }
    Params copy = *params;
    if (target->Post(queue, copy)) queue->OnEventsPosted();
}
