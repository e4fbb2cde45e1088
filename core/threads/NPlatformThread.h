#pragma once
// Portable system threads for NThread. A thread is created suspended and
// runs its procedure once resumed. Waiting ends when the procedure has
// returned, which never needs the system loader's lock, so a module being
// unloaded can still stop its threads. After the procedure the thread still
// runs a few steps of the module's code on its way out: ThreadJoin waits for
// those too, so that the module can be unloaded right after it.

#include <cstdint>

#include "core/threads/NPlatformSync.h"

namespace NPlatform {

struct Thread;
using ThreadProcedure = uint32_t (*)(void* argument);

// Creates a suspended thread with the system's default stack size; null when
// the system refuses.
Thread* ThreadCreateSuspended(ThreadProcedure procedure, void* argument);
// Lets a suspended thread run; no effect on a running or ended one.
void ThreadResume(Thread* thread);
// True once ThreadResume was called.
bool ThreadWasResumed(Thread* thread);
// Waits until the procedure has returned (ms < 0: no limit).
WaitResult ThreadWait(Thread* thread, int32_t ms);
// Waits until the system thread has ended entirely (its procedure has
// returned, or will shortly). No code of the thread runs after it. Never
// while the system loader's lock is held (a Windows DLL detaching), where
// the ending thread would wait for that lock. Later calls return at once.
void ThreadJoin(Thread* thread);
// The procedure's result; false while it is still running.
bool ThreadExitCode(Thread* thread, uint32_t* code);
// Sets the scheduling priority, given in the system-neutral scale -15 (idle)
// .. 15 (time-critical), 0 normal. False when the system refuses.
bool ThreadSetPriority(Thread* thread, int32_t priority);
int32_t ThreadGetPriority(Thread* thread);
// True when called on the thread itself.
bool ThreadIsCurrent(Thread* thread);
// Releases the caller's hold on the record. A running thread that was not
// joined goes on and frees its part of the record when its procedure returns.
void ThreadClose(Thread* thread);

}  // namespace NPlatform
