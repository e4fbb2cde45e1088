// POSIX implementation of core/threads/NPlatformThread.h. POSIX threads cannot be
// created suspended, so a new thread waits at a gate until it is resumed.
// Priorities are recorded only: the POSIX build is the test platform, and
// raising a thread's priority there needs privileges.

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "core/threads/NPlatformThread.h"

namespace NPlatform {

struct Thread {
    std::atomic<int> references{2};  // the owner's handle and the running thread
    pthread_t handle{};
    ThreadProcedure procedure = nullptr;
    void* argument = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    bool resumed = false;
    bool finished = false;
    bool joined = false;  // the system thread was joined: nothing of it remains
    uint32_t exitCode = 0;
    std::atomic<int32_t> priority{0};
};

namespace {

// The record of the thread running here. A finished detached thread's
// pthread_t is handed to the next new thread, so only the record, alive as
// long as someone holds it, tells a thread apart from an ended one.
thread_local Thread* currentThread = nullptr;

void DropReference(Thread* thread) {
    if (thread->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete thread;
}

// Marks the procedure as returned also when the thread is unwound by a
// forced exit inside the procedure.
struct FinishGuard {
    Thread* thread;
    uint32_t code = uint32_t(-1);
    ~FinishGuard() {
        currentThread = nullptr;
        {
            std::lock_guard<std::mutex> hold(thread->mutex);
            thread->exitCode = code;
            thread->finished = true;
        }
        thread->changed.notify_all();
        DropReference(thread);
    }
};

void* Trampoline(void* argument) {
    auto* thread = static_cast<Thread*>(argument);
    FinishGuard guard{thread};
    currentThread = thread;
    {
        std::unique_lock<std::mutex> hold(thread->mutex);
        thread->changed.wait(hold, [thread] { return thread->resumed; });
    }
    guard.code = thread->procedure(thread->argument);
    return nullptr;
}

}  // namespace

Thread* ThreadCreateSuspended(ThreadProcedure procedure, void* argument) {
    auto* thread = new (std::nothrow) Thread;
    if (!thread) return nullptr;
    thread->procedure = procedure;
    thread->argument = argument;
    // Joinable: the owner joins it once it has ended, or detaches it when it lets go of it earlier.
    int result = pthread_create(&thread->handle, nullptr, Trampoline, thread);
    if (result != 0) {
        delete thread;
        return nullptr;
    }
    return thread;
}

void ThreadResume(Thread* thread) {
    {
        std::lock_guard<std::mutex> hold(thread->mutex);
        thread->resumed = true;
    }
    thread->changed.notify_all();
}

bool ThreadWasResumed(Thread* thread) {
    std::lock_guard<std::mutex> hold(thread->mutex);
    return thread->resumed;
}

WaitResult ThreadWait(Thread* thread, int32_t ms) {
    std::unique_lock<std::mutex> hold(thread->mutex);
    auto done = [thread] { return thread->finished; };
    if (ms < 0) {
        thread->changed.wait(hold, done);
        return WaitResult::Signalled;
    }
    return thread->changed.wait_for(hold, std::chrono::milliseconds(ms), done) ? WaitResult::Signalled
                                                                               : WaitResult::TimedOut;
}

void ThreadJoin(Thread* thread) {
    {
        std::lock_guard<std::mutex> hold(thread->mutex);
        if (thread->joined) return;
        thread->joined = true;
    }
    pthread_join(thread->handle, nullptr);
}

bool ThreadExitCode(Thread* thread, uint32_t* code) {
    std::lock_guard<std::mutex> hold(thread->mutex);
    if (!thread->finished) return false;
    *code = thread->exitCode;
    return true;
}

bool ThreadSetPriority(Thread* thread, int32_t priority) {
    if (priority < -15 || priority > 15) return false;
    thread->priority.store(priority, std::memory_order_relaxed);
    return true;
}

int32_t ThreadGetPriority(Thread* thread) { return thread->priority.load(std::memory_order_relaxed); }

bool ThreadIsCurrent(Thread* thread) { return thread != nullptr && currentThread == thread; }

void ThreadClose(Thread* thread) {
    if (!thread) return;
    bool detach;
    {
        std::lock_guard<std::mutex> hold(thread->mutex);
        detach = !thread->joined;
        thread->joined = true;
    }
    // Nobody will join it: the system frees the thread when it ends.
    if (detach) pthread_detach(thread->handle);
    DropReference(thread);
}

}  // namespace NPlatform
