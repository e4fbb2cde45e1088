#pragma once
// The window system's count of running window-system operations and the
// scoped guard that keeps it. The window system holds one NMessageLoopCounter;
// each of its operations (message loop, showing, moving, sizing, titling ...)
// holds a counting guard, and the processing of a typed character holds a
// checking guard, which is refused while such an operation runs on another
// thread.

#include <cstdint>

#include "core/threads/NLock.h"

struct NMessageLoopCounter {
    // Threads whose own running operations are told apart; an operation of a
    // further thread counts as another thread's for every thread.
    static constexpr int32_t TrackedThreads = 8;
    struct Running {
        uint32_t thread = 0;
        int32_t count = 0;  // 0: a free entry
    };

    int32_t counter = 0;       // running window-system operations
    uint32_t ownerThread = 0;  // the thread that last started one
    NLock lock;                // guards all of it
    // The running operations of each thread, so that a thread is refused
    // only while another thread is inside an operation, not after one ended
    // while this thread's own loop still counts.
    Running running[TrackedThreads];

    // The operations running on threads other than thread; the caller holds the lock.
    int32_t RunningOnOtherThreads(uint32_t thread) const noexcept {
        for (const Running& entry : running)
            if (entry.count > 0 && entry.thread == thread) return counter - entry.count;
        return counter;
    }
};

class NMessageLoopCounterHolder {
public:
    // Counting (checkOnly false): counter + 1, the caller becomes the owner
    // thread. Checking: throws NException "MessageLoopCounter not
    // available." (code 0) while another thread is inside a running
    // operation.
    // Failing to take the counter's lock throws "Could not acquire mutex.".
    NMessageLoopCounterHolder(NMessageLoopCounter* windowSystem, bool checkOnly);
    // Counting guards give their count back; checking guards do nothing.
    ~NMessageLoopCounterHolder();
    NMessageLoopCounterHolder(const NMessageLoopCounterHolder&) = delete;
    NMessageLoopCounterHolder& operator=(const NMessageLoopCounterHolder&) = delete;

private:
    NMessageLoopCounter* windowSystem_;
    bool checkOnly_;
    uint32_t thread_;
    int32_t entry_ = -1;  // counting: the caller's entry in the running table, -1 when it had none
};
