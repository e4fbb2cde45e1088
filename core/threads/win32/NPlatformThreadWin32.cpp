// Win32 implementation of core/threads/NPlatformThread.h. The procedure's return is
// signalled through an event of our own: waiting for the thread handle
// itself would need the loader lock that a detaching module holds. Outside
// of that, ThreadJoin waits for the handle.

#include <windows.h>
#include <process.h>

#include <atomic>
#include <new>

#include "core/threads/NPlatformThread.h"

namespace NPlatform {

struct Thread {
    std::atomic<int> references{2};  // the owner's handle and the running thread
    HANDLE handle = nullptr;
    HANDLE finishedEvent = nullptr;
    // The running thread's own handle of the finished event, so that it can signal after it has let go
    // of this record.
    HANDLE signalEvent = nullptr;
    ThreadProcedure procedure = nullptr;
    void* argument = nullptr;
    std::atomic<bool> resumed{false};
    std::atomic<bool> finished{false};
    uint32_t exitCode = 0;
};

namespace {

void DropReference(Thread* thread) {
    if (thread->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        CloseHandle(thread->finishedEvent);
        delete thread;
    }
}

unsigned __stdcall Trampoline(void* argument) {
    auto* thread = static_cast<Thread*>(argument);
    uint32_t code = thread->procedure(thread->argument);
    thread->exitCode = code;
    thread->finished.store(true, std::memory_order_release);
    // Every step of the record is done before the signal: a module that is unloading goes on towards
    // its unmapping once the waiting side sees it, and the record is then the waiting side's. What
    // follows the signal is the close of the thread's own handle and the return (into the runtime's
    // thread start, which ends the thread): a window of a few instructions that no wait here can close.
    const HANDLE signal = thread->signalEvent;
    DropReference(thread);
    SetEvent(signal);
    CloseHandle(signal);
    return code;
}

}  // namespace

Thread* ThreadCreateSuspended(ThreadProcedure procedure, void* argument) {
    auto* thread = new (std::nothrow) Thread;
    if (!thread) return nullptr;
    thread->procedure = procedure;
    thread->argument = argument;
    thread->finishedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!thread->finishedEvent) {
        delete thread;
        return nullptr;
    }
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, thread->finishedEvent, process, &thread->signalEvent, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        CloseHandle(thread->finishedEvent);
        delete thread;
        return nullptr;
    }
    uintptr_t handle = _beginthreadex(nullptr, 0, Trampoline, thread, CREATE_SUSPENDED, nullptr);
    if (handle == 0) {
        CloseHandle(thread->signalEvent);
        CloseHandle(thread->finishedEvent);
        delete thread;
        return nullptr;
    }
    thread->handle = reinterpret_cast<HANDLE>(handle);
    return thread;
}

void ThreadResume(Thread* thread) {
    if (!thread->resumed.exchange(true)) ResumeThread(thread->handle);
}

bool ThreadWasResumed(Thread* thread) { return thread->resumed.load(); }

void ThreadJoin(Thread* thread) {
    // The way out is a handful of steps, but the system's part of it may send a message to a window of
    // the waiting thread (a GUI thread waiting for its worker): those are delivered while waiting. A way
    // out that still does not end is not waited for forever, so that a host never hangs on it.
    constexpr DWORD longestWayOutMs = 5000;
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= longestWayOutMs) return;
        const DWORD result =
            MsgWaitForMultipleObjects(1, &thread->handle, FALSE, longestWayOutMs - waited, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1) return;  // ended, timed out or failed
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // delivers the sent ones
    }
}

WaitResult ThreadWait(Thread* thread, int32_t ms) {
    // The handle also ends the wait for a thread that was ended from outside.
    HANDLE objects[2] = {thread->finishedEvent, thread->handle};
    DWORD result = WaitForMultipleObjects(2, objects, FALSE, ms < 0 ? INFINITE : DWORD(ms));
    if (result == WAIT_OBJECT_0 || result == WAIT_OBJECT_0 + 1) return WaitResult::Signalled;
    return result == WAIT_TIMEOUT ? WaitResult::TimedOut : WaitResult::Failed;
}

bool ThreadExitCode(Thread* thread, uint32_t* code) {
    if (thread->finished.load(std::memory_order_acquire)) {
        *code = thread->exitCode;
        return true;
    }
    DWORD systemCode = 0;
    if (WaitForSingleObject(thread->handle, 0) == WAIT_OBJECT_0 && GetExitCodeThread(thread->handle, &systemCode)) {
        *code = systemCode;
        return true;
    }
    return false;
}

bool ThreadSetPriority(Thread* thread, int32_t priority) {
    return SetThreadPriority(thread->handle, priority) != FALSE;
}

int32_t ThreadGetPriority(Thread* thread) { return GetThreadPriority(thread->handle); }

bool ThreadIsCurrent(Thread* thread) { return GetThreadId(thread->handle) == GetCurrentThreadId(); }

void ThreadClose(Thread* thread) {
    if (!thread) return;
    CloseHandle(thread->handle);
    DropReference(thread);
}

}  // namespace NPlatform
