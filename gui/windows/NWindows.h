#pragma once
// NWindows: the process-wide GUI root. It owns the window system and the default style (the style of every
// window without one of its own), lists the top-level windows that have a native window, and runs the
// force-execute thread, which turns wake requests made on other threads into a wake-up of the GUI thread
// within about 10 ms. One root exists per process, reached through NWindows::Root().

#include <atomic>
#include <cstdint>

#include "core/containers/NList.h"
#include "core/NObject.h"
#include "core/text/NString.h"
#include "core/threads/NThread.h"
#include "gui/content/NContentData.h"

class NControl;
class NModule;
class NStyle;
class NWindowSystem;

class NWindows : public NObject {
public:
    // The root's thread: whenever the wake request is set it clears it and wakes the window system, then
    // sleeps 10 ms (a stop request cuts the sleep short). It never touches controls.
    class NForceExecuteEventsThread : public NThread {
    public:
        NWindows* owner = nullptr;

    protected:
        int32_t Thread() override;
    };

    // Takes the module, the style and the window system (owned; a null window system is replaced by the
    // platform's default one, a null style by one from the default-style maker, or none while no maker is
    // set), initialises the window system on the calling thread, which becomes the GUI thread, has the style
    // load its definition and starts the threads. A thread that cannot be started throws, and nothing is
    // left behind.
    NWindows(NModule* module, NStyle* style, NWindowSystem* windowSystem);
    NWindows(const NWindows&) = delete;
    NWindows& operator=(const NWindows&) = delete;
    // Stops both threads (each is woken at once, not left to finish its wait), then deletes the default
    // style and the window system. Clears the process's root when it is this one.
    ~NWindows() override;

    // The maker of the style a root gets when it is given none: the styles live above the GUI core, so the
    // product sets it before it builds the root (null, the default: no style).
    using StyleMaker = NStyle* (*)();
    static void SetDefaultStyleMaker(StyleMaker maker) noexcept;
    // Sets a module's windows-initialised flag, by which the module deletes the root with itself. The flag
    // belongs to the hosts' GUI module class (NWindowsModule), whose library links this one: that class
    // installs the setter when a module of it is made; a module of any other class has no such flag.
    using ModuleFlagSetter = void (*)(NModule* module);
    static void SetModuleFlagSetter(ModuleFlagSetter setter) noexcept;
    // Builds the root, makes it the process's root and sets the module's windows-initialised flag, unless a
    // root exists (then nothing happens).
    static void Create(NModule* module, NStyle* style, NWindowSystem* windowSystem);
    // The process's root, or null.
    static NWindows* Root() noexcept;
    // Makes root the process's root (a host hands its own root to a plug-in this way); null clears it.
    static void SetRoot(NWindows* root) noexcept;

    // Starts the control-invalidator thread (idle priority) and the force-execute thread (below normal) and
    // clears the hide time. Part of construction.
    void StartThreads();
    // A thread that takes the place of the process's control-invalidator thread, which every root starts
    // and stops (null, the default: the process's own).
    static void SetInvalidatorThread(NThread* thread) noexcept;
    static NThread* InvalidatorThread() noexcept;

    NStyle* DefaultStyle() const noexcept { return defaultStyle_; }
    NWindowSystem* WindowSystem() const noexcept { return windowSystem_; }
    // Any thread: asks the force-execute thread to wake the GUI thread. The request is an atomic flag, so a
    // request made while the thread takes the previous one is never lost.
    void RequestWake() noexcept { wakeRequest_.store(1, std::memory_order_release); }
    bool IsWakeRequested() const noexcept { return wakeRequest_.load(std::memory_order_acquire) != 0; }
    NForceExecuteEventsThread& ForceExecuteThread() noexcept { return forceExecuteThread_; }
    // The user-input mark: set on the GUI thread once the user has worked the GUI (the control base after it
    // handled mouse input, a parameter panel's caption switch after it switched); never cleared. Any thread
    // may read it.
    void MarkUserInput() noexcept { userInput_.store(1, std::memory_order_release); }
    bool HasUserInput() const noexcept { return userInput_.load(std::memory_order_acquire) != 0; }

    // Opens the context help for a control: the top-level windows pass every help request here. The help
    // window lives above the GUI core, which installs its handler in contextHelp; nothing happens for a
    // null control or while no handler is installed. GUI thread.
    // Also known as NWindows::ShowControlHelp (with the handler NControlHelp::ShowControlHelp).
    void ShowContextHelp(NControl* control, int32_t mode);

    // Shows again the cursor of the control under the pointer in the foreground window, when that window is
    // one of this GUI's (after the application cursor or a control's cursor kind changed). GUI thread.
    void RefreshCursor();

    NModule* module = nullptr;
    // That module's name, which heads a plug-in editor's help page. Whoever makes the root for a module copies
    // it here: the GUI core does not link the module's library, so it never reads the module itself.
    NString moduleName;
    // Every top-level window made by NWindow::InitializeWindow (filled and emptied by the control base).
    NList<NControl*> topLevelWindows;
    // A cursor kind that overrides every control's cursor, -1 for none (SetApplicationCursor).
    int32_t applicationCursor = -1;
    // Until this time (milliseconds of the window system's clock) mouse clicks are swallowed; 0: none.
    // GUI thread only.
    int64_t hideTime = 0;
    // The context help's handler (see ShowContextHelp), or null.
    void (*contextHelp)(NControl* control, int32_t mode) = nullptr;
    // Asks the user a yes-or-no question in a box owned by window; true for yes. The message boxes live above
    // the GUI core, which installs them here (NMessageDialogWindow::InstallQuestion); without a handler no
    // question can be asked. GUI thread.
    bool (*askQuestion)(const NSharedContent& question, NControl* window) = nullptr;
    // Shows a failure's message in the standard error box owned by window, with the box's own caption. The
    // message boxes install it (NMessageDialogWindow::InstallErrorBox); without a handler the message is not
    // shown. GUI thread.
    void (*showError)(const NSharedContent& message, NControl* window) = nullptr;

private:
    void StopThreads() noexcept;

    NStyle* defaultStyle_ = nullptr;         // owned
    NWindowSystem* windowSystem_ = nullptr;  // owned
    NForceExecuteEventsThread forceExecuteThread_;
    std::atomic<uint8_t> wakeRequest_{0};
    std::atomic<uint8_t> userInput_{0};
};

// Makes kind (NStdCursor) the cursor every control of the process's GUI shows, -1 for none, and shows the cursor
// anew in the foreground window when it is one of the GUI's. Message boxes clear it while they run and put the
// previous kind back with it. Nothing without a GUI root. GUI thread.
// With -1, also known as NWindows::ClearCursorOverride.
void SetApplicationCursor(int32_t kind);
