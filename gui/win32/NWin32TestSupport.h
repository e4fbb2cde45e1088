#pragma once
// For the Win32 tests: handling what the thread's message queue holds, as a program's own loop would
// (not a counted window-system operation), then the GUI queue after it.

#include <windows.h>

#include <cstdint>

#include "core/threads/NEvent.h"

namespace NWin32TestSupport {

inline void Pump(int32_t rounds = 3) {
    for (int32_t i = 0; i < rounds; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        Sleep(5);
    }
}

}  // namespace NWin32TestSupport
