#pragma once
// Repainting controls from threads other than the GUI thread. A control that
// shows data produced elsewhere (a level meter, a graph that follows the
// audio) owns an NControlInvalidator; the producing thread only marks it, under
// the invalidator's own small lock. One process-wide thread visits every
// registered invalidator every 50 ms and, for each marked one, posts a
// processing call to the GUI queue and asks the GUI to wake; on the GUI thread
// the invalidator takes the mark over and invalidates its control. However
// often a producer marks between two passes, the control repaints once.
//
// Lock order: the registry lock, then an invalidator's lock; the library lock
// (posting) may be taken inside both. A destroyed control detaches the
// invalidators that point at it, so an invalidator may outlive its control.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/threads/NEvent.h"
#include "core/threads/NLock.h"
#include "core/threads/NThread.h"

class NControl;

class NControlInvalidator : public NEventTarget {
public:
    // Registers the invalidator with the invalidator thread. A null control
    // makes an invalidator that does nothing.
    explicit NControlInvalidator(NControl* control);
    // Leaves the registry; a processing call still queued goes with it, and
    // one running on the GUI thread is waited for when the invalidator is
    // destroyed on another thread (which must then not hold the window lock
    // of the control).
    ~NControlInvalidator() override;
    NControlInvalidator(const NControlInvalidator&) = delete;
    NControlInvalidator& operator=(const NControlInvalidator&) = delete;

    // Any thread: marks the whole control for repainting. Does nothing while
    // no GUI root exists or when the invalidator has no control. Takes only
    // the invalidator's lock and never reads the control: its size is read
    // on the GUI thread when the mark is processed. Read here, on a producing
    // thread, the size would race with the GUI thread's layout, which writes
    // it under the window lock that a producer may not wait for (a data
    // race, and a wrong area repainted); a control 0 wide or high is
    // therefore found empty when processed, and nothing is repainted.
    void InvalidateAll();
    // Any thread: whether a GUI root exists and the invalidator still has a
    // control.
    bool IsAttached();

    // One visit of the invalidator thread: when marked, posts the processing
    // call to the global GUI queue and sets the GUI root's wake request.
    // Also known as NControlInvalidator::Request.
    void PostIfPending();
    // GUI thread, from the queue: takes the mark over and, when there was
    // one, invalidates the control's whole shown area (collapsed size when
    // collapsed and set). Nothing when the area is empty.
    void Process(NOnNotifyParams* params);

    // Called by the control's destructor: every invalidator pointing at the
    // control forgets it and its mark.
    static void ControlDestroyed(NControl* control);

private:
    NControl* control_;  // not owned; guarded by lock_
    NEvent<NOnNotifyParams> processRequest_;
    bool wholePending_ = false;  // guarded by lock_
    NLock lock_;
};

// The one thread that turns marks into processing calls. It runs at idle
// priority from NWindows::StartThreads until the GUI root goes.
class NControlInvalidatorThread : public NThread {
public:
    NControlInvalidatorThread() = default;
    // Stops the thread and waits for it.
    ~NControlInvalidatorThread() override;

    // The process's instance.
    static NControlInvalidatorThread& Global();

    // Clears the stop request and starts the thread at idle priority.
    void StartAtIdle();
    // Requests a stop, wakes the thread and waits until it has ended.
    void Stop();

    // Under the registry lock.
    void Register(NControlInvalidator* invalidator);
    void Unregister(NControlInvalidator* invalidator);
    int32_t RegisteredCount();

    // One pass: under the registry lock, PostIfPending on every registered
    // invalidator in registration order. Throws "Could not acquire mutex."
    // when the registry lock fails.
    virtual void RunPass();

protected:
    // Passes every 50 ms (a stop wakes it at once) until stopped. A pass that
    // throws is dropped and the next one runs as usual: the thread never
    // ends on an error, and the error never leaves it.
    int32_t Thread() override;

private:
    friend class NControlInvalidator;
    NLock registryLock_;
    NList<NControlInvalidator*> registry_;
};
