#pragma once
// NWindows: the process-wide GUI root. It owns the window system and the default style (the style of every
// window without one of its own), lists the top-level windows that have a native window, and runs the
// force-execute thread, which turns wake requests made on other threads into a wake-up of the GUI thread
// within about 10 ms. One root exists per process, reached through NWindows::Root().

#include <atomic>
#include <cstdint>

#include "core/containers/NList.h"
#include "core/NObject.h"
#include "core/threads/NThread.h"

class NControl;
class NModule;
class NStyle;
class NWindowSystem;

class NWindows : public NObject {
public:
    // The root's thread: while the wake request is set it wakes the window system, then sleeps 10 ms.
    class NForceExecuteEventsThread : public NThread {
    public:
        NWindows* owner = nullptr;

    protected:
        int32_t Thread() override;
    };

    // Takes the module, the style and the window system (each may be null: the root then makes its own),
    // initialises the window system, has the style load its definition and starts the threads.
    NWindows(NModule* module, NStyle* style, NWindowSystem* windowSystem);
    NWindows(const NWindows&) = delete;
    NWindows& operator=(const NWindows&) = delete;
    // Stops both threads, then deletes the default style and the window system.
    ~NWindows() override;

    // Builds the root unless one exists.
    static void Create(NModule* module, NStyle* style, NWindowSystem* windowSystem);
    // The process's root, or null.
    static NWindows* Root() noexcept;
    // Makes root the process's root (a host hands its own root to a plug-in this way); null clears it.
    static void SetRoot(NWindows* root) noexcept;

    void StartThreads();

    NStyle* DefaultStyle() const noexcept { return defaultStyle_; }
    NWindowSystem* WindowSystem() const noexcept { return windowSystem_; }
    // Any thread: asks the force-execute thread to wake the GUI thread.
    void RequestWake() noexcept { wakeRequest_.store(1, std::memory_order_release); }

    NModule* module = nullptr;
    // Every top-level window that has a native window (filled and emptied by the control base).
    NList<NControl*> topLevelWindows;
    // A cursor kind that overrides every control's cursor, -1 for none.
    int32_t applicationCursor = -1;
    // Until this time (milliseconds of the multimedia clock) mouse clicks are swallowed.
    int64_t hideTime = 0;

private:
    NStyle* defaultStyle_ = nullptr;         // owned
    NWindowSystem* windowSystem_ = nullptr;  // owned
    NForceExecuteEventsThread forceExecuteThread_;
    std::atomic<uint8_t> wakeRequest_{0};
};
