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
    int32_t counter = 0;       // running window-system operations
    uint32_t ownerThread = 0;  // the thread that last started one
    NLock lock;                // guards both
};

class NMessageLoopCounterHolder {
public:
    // Counting (checkOnly false): counter + 1, the caller becomes the owner
    // thread. Checking: throws NException "MessageLoopCounter not
    // available." (code 0) when another thread owns a running operation.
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
};
