#pragma once
// What the harnesses of readers that build windows share: the process's GUI root on the off-screen window
// system with the tests' flat style, where every modal loop ends as soon as it has nothing to do (no one
// answers a box in a fuzzing run), and the global event queue run dry after each input.

#include "core/threads/NEvent.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"

namespace FuzzGuiSupport {

inline NWindowSystemOffscreen& System() {
    static NWindowSystemOffscreen* system = [] {
        auto* made = new NWindowSystemOffscreen;
        NWindows::SetRoot(new NWindows(nullptr, new NTestStyle, made));
        made->SetIdleHandler([made] { made->Quit(); });
        return made;
    }();
    return *system;
}

// Handles what the windows queued, within bounds (something may keep posting).
inline void Settle() {
    NWindowSystemOffscreen& system = System();
    for (int32_t round = 0; round < 20 && system.ProcessPendingMessages() > 0; ++round) {
    }
    ExecuteQueuedEvents(GetGlobalEventProcessor());
}

}  // namespace FuzzGuiSupport
