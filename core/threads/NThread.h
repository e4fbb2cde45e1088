#pragma once
// NThread: the base of every system thread the library starts. A derived
// class supplies the body (Thread) and usually loops: return when
// IsStopRequested, do one pass of work, Sleep(period). The object owns the
// system thread, a stop request with a wake-up semaphore that makes Sleep
// interruptible, a mutex that serialises creation, waiting and destruction,
// and an end event posted to an event processor when the thread ends.
//
// A derived class whose body uses members of its own stops and waits for
// the thread in its own destructor (RequestStop, WaitFor(-1)): by the time
// ~NThread runs, those members are gone.

#include <atomic>
#include <cstdint>

#include "core/threads/NEvent.h"
#include "core/threads/NLock.h"
#include "core/NObject.h"

namespace NPlatform {
struct Thread;
}

class NThread : public NObject {
public:
    enum Priority : int32_t { Idle = 0, Lowest = 1, Low = 2, Normal = 3, High = 4, Highest = 5, Critical = 6 };
    static constexpr int32_t PriorityCount = 7;
    // The names shown for the priorities 0 to 6.
    static constexpr const char* PriorityNames[PriorityCount] = {"Idle", "Lowest",  "Low",     "Normal",
                                                                 "High", "Highest", "Critical"};
    // The system priority of each value: -15, -2, -1, 0, 1, 2, 15.
    static int32_t SystemPriority(Priority priority) noexcept;

    // No system thread exists yet; the exit code is -2.
    NThread();
    // Requests a stop and waits for the thread when there is one. While the
    // library unloads the thread is stopped at its next safe point instead
    // (see WaitFor).
    ~NThread() override;
    NThread(const NThread&) = delete;
    NThread& operator=(const NThread&) = delete;

    // Creates the system thread suspended (nothing when it exists already).
    // Throws "Could not create system thread." when the system refuses.
    void Create();
    // Clears the stop request, creates the thread when needed and lets it run.
    void Start();
    // Creates the thread suspended when needed, then sets its priority.
    // Throws "Could not set thread priority." when the system refuses.
    void SetPriority(Priority priority);
    // Sets the stop request and wakes one Sleep.
    void RequestStop();
    bool IsStopRequested();
    // Waits on the wake-up semaphore up to ms (-1: no limit); true when
    // woken. Unless wake-ups are consumed, a wake-up is put back so that
    // every later Sleep returns at once.
    bool Sleep(int32_t ms);
    // Waits up to ms (-1: no limit) for the body to end and releases the
    // system thread: exit code back to -2, stop request cleared, the object
    // can be started again. True when there was no thread or it ended in
    // time; false when the time passed (the thread is kept and can be waited
    // for again: a handle closed while the thread still runs could never be
    // waited for, and the destructor would then free the object under the
    // running body) or when called on the thread itself (it would wait for
    // itself forever).
    //
    // While the library unloads (IsLibraryDetaching), the thread is made to
    // end at its next safe point (its next IsStopRequested or Sleep) without
    // running OnThreadEnd or posting its end; its system exit code is then
    // 0xFFFFFFFF, and an object that deletes itself when finished is
    // deleted here. A thread whose body has already returned runs its end
    // steps; one that deletes itself is then not waited for (true at once):
    // it deletes itself.
    bool WaitFor(int32_t ms);

    // The body's result; -2 while none is known.
    int32_t GetExitCode() const noexcept { return exitCode_.load(std::memory_order_acquire); }
    bool HasSystemThread();
    // The system priority of the thread (0 without one).
    int32_t GetSystemPriority();

    // The object deletes itself on its thread once the thread has ended.
    void SetDeleteWhenFinished(bool deleteWhenFinished) noexcept { deleteWhenFinished_.store(deleteWhenFinished); }
    // false: a wake-up stays pending after Sleep returned (default true).
    void SetConsumeWakeUps(bool consume) noexcept { consumeWakeUps_.store(consume ? 1 : 0); }
    // Where the end of the thread is posted (null: nowhere).
    void SetEndProcessor(NEventProcessor* processor) noexcept { endProcessor_.store(processor); }
    NEvent<NOnThreadNotifyParams, NHandlerNoAdditionals>& EndEvent() noexcept { return endEvent_; }

    // The procedure every system thread of an NThread runs, argument the
    // object: returns 0 at once when a stop was requested before it ran;
    // otherwise runs the body (an NException from it gives -1 and the end
    // steps still run), OnThreadEnd, posts the end event and calls the
    // processor's OnEventsPosted, deletes the object when asked, and
    // returns the result. Any other escaping exception is reported as
    // "SYSTEM EXCEPTION! NThreadProc" and gives -1.
    static uint32_t ThreadProc(void* argument);

protected:
    // The thread body; the result becomes the exit code.
    virtual int32_t Thread();
    // Called on the thread after the body.
    virtual void OnThreadEnd();

private:
    void ClearStopRequest();
    void ReleaseSystemThread();

    NPlatform::Thread* handle_ = nullptr;  // guarded by creationMutex_
    std::atomic<int32_t> exitCode_{-2};
    std::atomic<bool> deleteWhenFinished_{false};
    bool stopRequested_ = false;  // guarded by stopLock_
    NLock stopLock_;
    NSemaphore wake_;
    std::atomic<int32_t> consumeWakeUps_{1};
    NMutex creationMutex_;
    std::atomic<NEventProcessor*> endProcessor_{nullptr};
    NEvent<NOnThreadNotifyParams, NHandlerNoAdditionals> endEvent_;
    std::atomic<int32_t> endState_{0};  // end steps undecided, cut off for unloading, or begun
    bool destroying_ = false;           // the destructor is waiting: WaitFor must not delete
};

// Set by the DLL entry on process detach: from then on threads are stopped
// at a safe point instead of being waited for normally.
void SetLibraryDetaching(bool detaching) noexcept;
bool IsLibraryDetaching() noexcept;
