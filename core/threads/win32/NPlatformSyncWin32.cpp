// Win32 implementation of core/threads/NPlatformSync.h.

#include <windows.h>
#include <mmsystem.h>

#include <new>

#include "core/threads/NPlatformSync.h"

namespace NPlatform {

namespace {

DWORD ToTimeout(int32_t ms) { return ms < 0 ? INFINITE : DWORD(ms); }

WaitResult ToWaitResult(DWORD result) {
    switch (result) {
    case WAIT_OBJECT_0: return WaitResult::Signalled;
    case WAIT_ABANDONED: return WaitResult::Abandoned;
    case WAIT_TIMEOUT: return WaitResult::TimedOut;
    default: return WaitResult::Failed;
    }
}

}  // namespace

struct CriticalSection {
    CRITICAL_SECTION section;
};

CriticalSection* SectionCreate() {
    auto* section = new CriticalSection;
    InitializeCriticalSection(&section->section);
    return section;
}

void SectionDestroy(CriticalSection* section) {
    if (!section) return;
    DeleteCriticalSection(&section->section);
    delete section;
}

void SectionEnter(CriticalSection* section) { EnterCriticalSection(&section->section); }

bool SectionTryEnter(CriticalSection* section) { return TryEnterCriticalSection(&section->section) != FALSE; }

void SectionLeave(CriticalSection* section) { LeaveCriticalSection(&section->section); }

// Mutex and Semaphore records are the system handles themselves.
Mutex* MutexCreate() { return reinterpret_cast<Mutex*>(CreateMutexW(nullptr, FALSE, nullptr)); }

void MutexClose(Mutex* mutex) {
    if (mutex) CloseHandle(reinterpret_cast<HANDLE>(mutex));
}

WaitResult MutexWait(Mutex* mutex, int32_t ms) {
    return ToWaitResult(WaitForSingleObject(reinterpret_cast<HANDLE>(mutex), ToTimeout(ms)));
}

bool MutexRelease(Mutex* mutex) { return ReleaseMutex(reinterpret_cast<HANDLE>(mutex)) != FALSE; }

Semaphore* SemaphoreCreate(int32_t initialCount, int32_t maximumCount) {
    return reinterpret_cast<Semaphore*>(CreateSemaphoreW(nullptr, initialCount, maximumCount, nullptr));
}

void SemaphoreClose(Semaphore* semaphore) {
    if (semaphore) CloseHandle(reinterpret_cast<HANDLE>(semaphore));
}

WaitResult SemaphoreWait(Semaphore* semaphore, int32_t ms) {
    return ToWaitResult(WaitForSingleObject(reinterpret_cast<HANDLE>(semaphore), ToTimeout(ms)));
}

bool SemaphoreRelease(Semaphore* semaphore, int32_t count) {
    return ReleaseSemaphore(reinterpret_cast<HANDLE>(semaphore), count, nullptr) != FALSE;
}

void YieldThread() { SwitchToThread(); }

uint32_t MillisecondTimer() { return timeGetTime(); }

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

}  // namespace NPlatform
