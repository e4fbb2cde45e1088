#pragma once
// Portable access to the system's synchronisation primitives, yielding, the
// millisecond timer and thread identifiers. One implementation per system
// lives in core/posix/ and core/win32/; callers hold opaque record pointers.

#include <cstdint>

namespace NPlatform {

// Outcome of a wait on a system object.
enum class WaitResult {
    Signalled,  // the object was acquired
    Abandoned,  // a mutex whose owner thread ended while holding it; now acquired
    TimedOut,   // the time-out passed first
    Failed      // the system refused the wait
};

// A critical section: re-entrant for the owning thread, never abandoned.
struct CriticalSection;
CriticalSection* SectionCreate();               // never null (allocation failure throws)
void SectionDestroy(CriticalSection* section);  // null is ignored
void SectionEnter(CriticalSection* section);
bool SectionTryEnter(CriticalSection* section);  // true when now held
void SectionLeave(CriticalSection* section);

// An unnamed system mutex: re-entrant for its owner; reported abandoned when
// its owner thread ended while holding it.
struct Mutex;
Mutex* MutexCreate();  // null when the system has none left
void MutexClose(Mutex* mutex);
// ms < 0 waits without limit; 0 tries once.
WaitResult MutexWait(Mutex* mutex, int32_t ms);
bool MutexRelease(Mutex* mutex);  // false when the caller does not own it

// An unnamed counting semaphore.
struct Semaphore;
Semaphore* SemaphoreCreate(int32_t initialCount, int32_t maximumCount);  // null on failure
void SemaphoreClose(Semaphore* semaphore);
WaitResult SemaphoreWait(Semaphore* semaphore, int32_t ms);  // ms < 0: no limit
bool SemaphoreRelease(Semaphore* semaphore, int32_t count);  // false when the maximum would be passed

// Gives the rest of the time slice to another ready thread.
void YieldThread();

// A free-running millisecond counter that wraps at 2^32; only differences
// between two readings are meaningful.
uint32_t MillisecondTimer();

// The calling thread's system identifier.
uint32_t CurrentThreadId();

}  // namespace NPlatform
