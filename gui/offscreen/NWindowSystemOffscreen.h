#pragma once
// NWindowSystemOffscreen: a window system without a display. Every top-level window keeps its picture in a
// back buffer in plain memory (no system bitmap, so the raster kernels draw everything) and its rectangle,
// visibility, maximized state, capture, focus and timers in memory. Input arrives as NSystemEvents that a
// test or a headless program injects; they go through the same dispatch rules as the desktop window system
// (NWindowDispatch). A test clock stands in for the multimedia clock and fires the control timers, and the
// monitors with their work areas are configurable.
//
// Messages are queued like a desktop message queue and handled by one window procedure on the GUI thread
// (the thread that called Initialize): posting (Wake, EndModal, deferred invalidation, showing from another
// thread, injection) may be done from any thread; everything else runs on the GUI thread.
//
// Hiding a window swallows the clicks that follow for 100 ms of the test clock, as on the desktop, but only
// clicks that were already queued when the window hid: the clock stands still unless a test moves it, so
// the queue's order is what tells a click meant for the hidden window from one given to what shows after.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "core/text/NStringList.h"
#include "core/threads/NLock.h"
#include "core/threads/NMessageLoopCounter.h"
#include "gui/windows/NWindowSystem.h"

class NWindowSystemOffscreen : public NWindowSystem {
public:
    // One monitor: its whole area and its work area (both inclusive).
    struct Monitor {
        NRect area;
        NRect workArea;
    };

    // One 1920 x 1080 monitor whose work area leaves 40 rows for a task bar; the capability bits of the
    // desktop system (mouse leave reported, live drags); the clock at 0.
    NWindowSystemOffscreen();
    ~NWindowSystemOffscreen() override;

    // ---- The window-system interface ----------------------------------------------------------------

    void GetCapabilities(int32_t& capabilities) override;
    void GetDescription(NWindowSystemDescription& description) override;
    void Initialize(NWindows* root) override;
    void GetWorkArea(NRect& area, const NVector2DT<int>* point) override;
    void SetOptions(bool mouse, bool keyboard) override;
    bool CreateNativeWindow(NControl* window, const NString& title, bool appWindow, NVector2DT<int> position,
                            NVector2DT<int> size, int32_t flag) override;
    void DestroyNativeWindow(NControl* window) override;
    void PrepareNativeWindow(NControl* window) override;
    void SetParentWindow(NControl* window, NControl* owner, bool apply) override;
    // Records the parent. A parent that is a host window record (gui/offscreen/NOffscreenHostWindow.h)
    // receives the window's picture after every paint and the means to run this system's messages until the
    // window leaves it; any other address is only recorded, never read beyond a check of its mark.
    void EmbedWindow(NControl* window, void* nativeParent) override;
    void GetNativeHandle(NControl* window, void*& handle) override;
    void ReservedQuery(NControl* window, bool& result) override;
    void IsVisible(NControl* window, bool& visible) override;
    void SetTitle(NControl* window) override;
    void SetPosition(NControl* window, NVector2DT<int> position) override;
    void SetSize(NControl* window, NVector2DT<int> size) override;
    void SetRect(NControl* window, const NRect& rect) override;
    void SetShape(NControl* window, const NAlphaMask* mask) override;
    void GetRect(NRect& rect, NControl* window) override;
    void Maximize(NControl* window) override;
    void Restore(NControl* window) override;
    void Minimize(NControl* window) override;
    void IsMaximized(NControl* window, bool& maximized) override;
    void IsMinimized(NControl* window, bool& minimized) override;
    void ShowNativeWindow(NControl* window) override;
    void HideNativeWindow(NControl* window) override;
    bool Activate(NControl* window) override;
    void IsForeground(NControl*& window) override;
    // Handles what is queued now (at most 1024 messages, and no more than 11 paint, timer or wake messages
    // in a row), then runs the GUI queue once.
    int32_t ProcessPendingMessages() override;
    // Handles messages and the GUI queue until the window's modal result is set, its end-modal message
    // arrives or Quit was called. When nothing is queued the idle handler runs; without one (or when it
    // queued nothing) the loop waits for another thread to post.
    void RunModal(NControl* window) override;
    bool EndModal(NControl* window, int32_t result) override;
    void RunMessageLoop() override;
    void Quit() override;
    void Wake() override;
    // Remembers the frame (there is no screen to draw it on).
    void DrawDragFrame(NControl* window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t flag) override;
    void Invalidate(NControl* control, const NRect* nativeRect, bool immediate) override;
    void Update(NControl* control) override;
    void GetBackBufferDrawer(NControl* window, NDrawer*& drawer) override;
    bool CaptureWindowBitmap(NControl* window, NBitmap& bitmap) override;
    void SetMouseCapture(NControl* window, bool capture) override;
    void SetCursorShape(NControl* control, NCursor* cursor, int32_t kind) override;
    void GetScreenCursorPos(NVector2DT<int>& position) override;
    void GetWindowCursorPos(NControl* window, NVector2DT<int>& position) override;
    bool SetWindowCursorPos(NControl* window, NVector2DT<int> position) override;
    // Records the request; asked for while the cursor is elsewhere, the report comes at once (posted).
    bool TrackMouseLeave(NControl* window, bool track) override;
    void GetInputState(uint8_t& state) override;
    void SetControlTimer(NControl* control, int32_t intervalMs) override;
    NMessageLoopCounter* MessageLoopCounter() noexcept override { return &loopCounter_; }

    // ---- Configuration --------------------------------------------------------------------------------

    void SetCapabilities(int32_t capabilities);
    // The first monitor is the primary one; an empty list keeps the current monitors.
    void SetMonitors(const std::vector<Monitor>& monitors);
    // Runs on the GUI thread whenever a modal loop finds nothing queued; tests script modal sessions with it.
    void SetIdleHandler(std::function<void()> handler);

    // ---- Input, any thread -----------------------------------------------------------------------------

    // Queues a mouse or keyboard event for the window. Mouse events move the cursor to the event's position
    // (window coordinates); a move outside the window reports the mouse leaving when that was asked for.
    void InjectEvent(NControl* window, const NSystemEvent& event);
    // The system close command (the close box, Alt+F4).
    void InjectClose(NControl* window);
    // Files dropped onto the window at the cursor.
    void InjectDroppedFiles(NControl* window, const NStringList& files);
    // The keyboard focus moving to window (null: to a window of another program).
    void InjectFocus(NControl* window);
    // A sizing drag of the window's frame: the rectangle (exclusive right and bottom) as the window's size
    // limits leave it.
    NRect InjectSizing(NControl* window, const NRect& nativeRect);
    // Buttons and modifier keys reported as held by GetInputState.
    void SetInputState(uint8_t state);

    // ---- Clock ------------------------------------------------------------------------------------------

    int64_t Now() const;
    // Moves the clock on, queueing one timer message for every control timer that fell due (a timer that
    // fell due several times still has one message queued, as on the desktop).
    void AdvanceClock(int64_t ms);
    // Queues one timer message for the control's timer as if it fell due now, leaving the clock and every other
    // timer as they are (a tick already queued stays the one); nothing when the control has no timer.
    void FireTimer(NControl* control);

    // ---- Inspection, GUI thread -------------------------------------------------------------------------

    // The window's back buffer (null without a native window).
    NBitmap* GetBackBuffer(NControl* window);
    // The part of the window waiting to be painted, in client coordinates (inclusive; empty when none).
    NRect GetUpdateRect(NControl* window);
    NControl* GetFocusWindow() const noexcept { return focus_; }
    // Whether the window's modal loop was asked to end and has not yet ended.
    bool IsModalEndRequested(NControl* window) const;
    NControl* GetCaptureWindow() const noexcept { return capture_; }
    NCursor* GetCurrentCursor() const noexcept { return cursor_; }
    // The kind (NStdCursor) the cursor was last set with; -1 before any.
    int32_t GetCurrentCursorKind() const noexcept { return cursorKind_; }
    // Whether a report of the mouse leaving the window is asked for and not yet given.
    bool IsTrackingMouseLeave(NControl* window) const;
    NString GetTitle(NControl* window);
    // Whether the window was made as an application window (a task-bar button), as the desktop shows it.
    bool IsAppWindow(NControl* window);
    // Whether the window was given a shape (SetShape with a mask) rather than its rectangle.
    bool IsShaped(NControl* window) const;
    // The last drag frame drawn (screen coordinates, inclusive).
    NRect GetDragFrame() const noexcept { return dragFrame_; }
    int32_t QueuedMessageCount();
    int32_t GetTimerInterval(NControl* control) const;
    // The host window the window was embedded into (EmbedWindow), or null.
    void* GetNativeParent(NControl* window) const;

private:
    struct Record;
    struct Timer {
        NControl* control;
        NControl* window;
        int32_t interval;
        int64_t due;
    };
    struct Message {
        enum Kind : int32_t {
            Input,
            Close,
            FocusGained,
            FocusLost,
            Paint,
            TimerTick,
            DroppedFiles,
            MouseLeave,
            CaptureChanged,
            EndModal = 1024,
            WakeUp = 1025,
            InvalidateControl = 1026,
            Show = 1027,
            Hide = 1028,
            QuitLoop,
        };
        Kind kind = Input;
        NControl* window = nullptr;  // null: a message to the thread itself
        NControl* control = nullptr;
        NSystemEvent event;
        NStringList files;
        uint64_t serial = 0;  // the order of posting, from 1
    };

    Record* Find(NControl* window) const;
    // The host window record the window was embedded in lets go of this system.
    void LeaveHostWindow(Record& record);
    // Copies the back buffer into the host window record's pixels.
    void CopyToHostWindow(Record& record);
    static int32_t ProcessMessagesForHost(void* system);
    // Whether window has a record, by address only (a posted message may name a window deleted since).
    bool IsKnown(const NControl* window) const;
    bool IsGuiThread() const;
    // Queues the message with the next serial number.
    void Post(Message message);
    void PostTo(Message::Kind kind, NControl* window, NControl* control = nullptr);
    // Takes the next message: posted ones first, then a paint of a window with an update region, then a
    // timer tick. False when nothing is there (and wait is false) or the loop must end.
    bool Take(Message& message, bool wait);
    void HandleMessage(const Message& message);
    void HandleInput(const Message& message);
    void Paint(NControl* window);
    void AddToUpdate(Record& record, const NRect& inclusive);
    void SetFocusWindow(NControl* window);
    void MoveWindowTo(NControl* window, const NRect& rect);
    void MoveCursorIntoWindow(NControl* window, int32_t x, int32_t y);
    void DropMessagesFor(NControl* window);

    NWindows* root_ = nullptr;
    uint32_t guiThread_ = 0;
    uint8_t options_ = 0;
    int32_t capabilities_ = 3;
    std::vector<Monitor> monitors_;
    std::vector<NControl*> windows_;  // every window with a record, in creation order
    NMessageLoopCounter loopCounter_;
    NLock paintLock_;

    // Guarded by queueLock_ (any thread may post), as are the records' update regions.
    mutable NLock queueLock_;
    std::deque<Message> queue_;
    uint64_t lastSerial_ = 0;
    uint64_t hideSerial_ = 0;  // the last message posted when a window was last hidden
    NSemaphore posted_;
    int64_t now_ = 0;
    uint8_t inputState_ = 0;

    std::vector<Timer> timers_;
    std::vector<NControl*> dueTimers_;
    NControl* focus_ = nullptr;
    NControl* capture_ = nullptr;
    NControl* foreground_ = nullptr;
    NCursor* cursor_ = nullptr;
    int32_t cursorKind_ = -1;
    NVector2DT<int> cursorPosition_{0, 0};  // screen coordinates
    NControl* cursorWindow_ = nullptr;      // the window the cursor was last reported in
    NRect dragFrame_;
    std::function<void()> idleHandler_;
    // Windows whose modal loop EndModal asked to end (guarded by queueLock_): the loop ends on the record even
    // when a nested message pump took its message, as a loop ended with result 0 has nothing else to go by.
    std::vector<NControl*> endRequests_;
    bool TakeEndRequest(NControl* window);
};
