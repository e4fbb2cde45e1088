#pragma once
// NWindowSystemMSWindows: the window system of the Windows desktop. Every top-level window gets one native
// window of a class registered per window-system object ("NWindow" and the object's address in 16
// hexadecimal digits); its record (back buffer, handles, the rectangle before Maximize) lives in the
// control's table under "W3WD". One window procedure turns the native messages into NSystemEvents and paint
// requests and hands them to the shared rules (NWindowDispatch); painting copies the updated part of the
// back buffer to the screen. The window has no native frame: the hit test answers client area everywhere,
// so the buttons pressed over the resize zones come to the control tree, which moves and sizes its windows
// itself and chooses the cursor there.
//
// Operations that move, size, show or destroy windows are counted: while one runs on another thread, the
// window procedure on the GUI thread drops its messages. A size or focus change dropped that way is caught up
// when the operation ends, so that the control tree agrees with the native window again.
//
// Native handles are opaque (void*) here; only the implementation sees the system's headers.

#include <cstdint>
#include <vector>

#include "core/threads/NLock.h"
#include "core/threads/NMessageLoopCounter.h"
#include "gui/windows/NWindowSystem.h"

class NWindowSystemMSWindows : public NWindowSystem {
public:
    // Private messages, numbered from WM_USER.
    static constexpr uint32_t EndModalMessage = 1024;    // lParam: the window whose modal loop ends
    static constexpr uint32_t WakeMessage = 1025;        // nothing but a wake-up: the GUI queue runs after it
    static constexpr uint32_t InvalidateMessage = 1026;  // lParam: the control to invalidate, checked first
    static constexpr uint32_t ShowMessage = 1027;
    static constexpr uint32_t HideMessage = 1028;
    static constexpr uint32_t ResyncMessage = 1029;  // size and focus read again after dropped messages
    // The capture went elsewhere: handled after the input already queued, and only when the window did not
    // take the capture again meanwhile (a release and a new press in one gesture are no lost capture).
    static constexpr uint32_t CaptureLostMessage = 1030;

    NWindowSystemMSWindows();
    // Unregisters the window class. Windows are destroyed before their window system.
    ~NWindowSystemMSWindows() override;

    void GetCapabilities(int32_t& capabilities) override;
    void GetDescription(NWindowSystemDescription& description) override;
    // Registers the window class; the calling thread becomes the GUI thread.
    void Initialize(NWindows* root) override;
    void GetWorkArea(NRect& area, const NVector2DT<int>* point) override;
    void SetOptions(bool mouse, bool keyboard) override;
    // A full table answers false; a native window the system refuses throws NException, and neither leaves
    // a record behind.
    bool CreateNativeWindow(NControl* window, const NString& title, bool appWindow, NVector2DT<int> position,
                            NVector2DT<int> size, int32_t flag) override;
    void DestroyNativeWindow(NControl* window) override;
    void PrepareNativeWindow(NControl* window) override;
    void SetParentWindow(NControl* window, NControl* owner, bool apply) override;
    void EmbedWindow(NControl* window, void* nativeParent) override;
    // Null for a control without a native window.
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
    // At most 1024 messages, and no more than 11 paint, timer or wake messages in a row; then the GUI queue
    // runs once.
    int32_t ProcessPendingMessages() override;
    // The loop of the window until its modal result is set or its end message arrives. A quit message ends
    // it too and is posted again for the loop around it. A broken message queue throws NException.
    void RunModal(NControl* window) override;
    bool EndModal(NControl* window, int32_t result) override;
    // Until the quit message; a broken message queue throws NException.
    void RunMessageLoop() override;
    void Quit() override;
    void Wake() override;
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
    bool TrackMouseLeave(NControl* window, bool track) override;
    void GetInputState(uint8_t& state) override;
    void SetControlTimer(NControl* control, int32_t intervalMs) override;
    NMessageLoopCounter* MessageLoopCounter() noexcept override { return &loopCounter_; }

    // The registered class name.
    const NString& ClassName() const noexcept { return className_; }
    // The window's back buffer (null without a native window). GUI thread.
    NBitmap* GetBackBuffer(NControl* window);
    // The window procedure's work for one message of one of this system's windows.
    intptr_t HandleMessage(void* nativeWindow, uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    struct Record;
    class Counted;

    Record* Find(NControl* window) const;
    bool IsGuiThread() const;
    intptr_t Handle(NControl* window, Record& record, void* nativeWindow, uint32_t message, uintptr_t wParam,
                    intptr_t lParam, bool& done);
    // Also known as NWindowSystemMSWindows::DispatchMouseEvent.
    int32_t DispatchMouse(NControl* window, uintptr_t wParam, intptr_t lParam, uint32_t type, int32_t value,
                          bool fromCursor, bool activating);
    void KeyboardEvent(NControl* window, uint32_t type, uintptr_t wParam, intptr_t& result, bool& handled);
    void Paint(NControl* window, Record& record);
    bool DroppedFiles(NControl* window, uintptr_t drop);
    void Resync(NControl* window, Record& record);
    void FocusChanged(NControl* window, Record& record, bool gained, NControl* other);
    // A message dropped while another thread was inside a counted operation: the window's size and focus
    // are read again once no counted operation runs.
    void NoteDropped(void* nativeWindow);
    void PostResyncs();
    // Moves the window the way the system does; the control learns its size from WM_SIZE.
    void MoveNative(Record& record, const NRect& rect);

    NWindows* root_ = nullptr;
    uint32_t guiThread_ = 0;
    uint8_t options_ = 0;
    NString className_;
    void* instance_ = nullptr;
    bool registered_ = false;
    NMessageLoopCounter loopCounter_;
    NLock paintLock_;
    NLock windowsLock_;
    // Windows whose modal loop EndModal asked to end (guarded by endLock_): the loop ends on the record even
    // when a nested loop dispatched its message, as a loop ended with result 0 has nothing else to go by.
    NLock endLock_;
    std::vector<NControl*> endRequests_;
    bool TakeEndRequest(NControl* window);
    std::vector<void*> dropped_;   // windows that dropped a message; guarded by windowsLock_
    uint32_t droppingThread_ = 0;  // the thread whose window procedure dropped them; guarded by windowsLock_
    // Every native window in creation order, the order of the root's list, for Wake on any thread (which
    // must not read the root's list while the GUI thread changes it); guarded by windowsLock_.
    std::vector<void*> windows_;
};
