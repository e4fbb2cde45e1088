#pragma once
// NWindowSystem: the one interface through which the toolkit reaches native windows. Controls never call
// the system's window functions themselves: creating, moving, showing and destroying windows, message and
// modal loops, painting, capture, cursors and timers all go through these operations, whose order is
// fixed. A window here is a top-level NControl that has a native window; the implementation keeps its
// per-window record in the control's per-system data table.
//
// Rectangles are inclusive (right and bottom belong to the rectangle) except where an operation says
// otherwise; points and sizes are two int32.

#include <cstdint>

#include "core/NObject.h"
#include "core/text/NString.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"

class NAlphaMask;
class NBitmap;
class NControl;
class NCursor;
class NDrawer;
struct NMessageLoopCounter;
class NWindows;

// An input event as the window system hands it to a window's control tree (NControl::ProcessEvent),
// passed by pointer. Positions are in the top-level window's client coordinates.
struct NSystemEvent {
    // Event types: the window system produces 0 to 15 and 18, the controls 11, 12, 16, 17, 19, 20, 21.
    enum Type : uint32_t {
        LeftDown = 0,  // also the second press of a double click nobody used
        RightDown = 1,
        MiddleDown = 2,
        LeftUp = 3,
        RightUp = 4,
        MiddleUp = 5,
        LeftDoubleClick = 6,
        RightDoubleClick = 7,
        MiddleDoubleClick = 8,
        MouseMove = 9,
        Wheel = 10,  // wheel holds the signed delta (120 a notch)
        MouseEnter = 11,
        MouseLeave = 12,
        KeyDown = 13,  // key holds the virtual key code
        KeyUp = 14,
        Character = 15,  // character holds the typed UTF-16 unit
        FocusGained = 16,
        FocusLost = 17,
        Activation = 18,  // flag: 1 gained, 0 lost; other window: the control that gained it, if ours
        CollapsedChanged = 19,
        Hidden = 20,
        MenuClosed = 21,
    };
    // Modifier bits: buttons and keys held at the time of the event.
    static constexpr uint8_t LeftButton = 0x01;
    static constexpr uint8_t MiddleButton = 0x02;
    static constexpr uint8_t RightButton = 0x04;
    static constexpr uint8_t Ctrl = 0x10;
    static constexpr uint8_t Alt = 0x20;
    static constexpr uint8_t Shift = 0x40;

    // Whole steps of a wheel delta: delta / 120 truncated toward zero for a notch or more, else the delta's
    // sign (a fine-grained wheel's small deltas still step by one).
    static constexpr int32_t WheelDeltaToSteps(int32_t delta) noexcept {
        return delta >= 120 || delta <= -120 ? delta / 120 : (delta > 0) - (delta < 0);
    }

    uint32_t type = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t modifiers = 0;
    uint32_t key = 0;
    char16_t character = 0;
    int32_t wheel = 0;
    uint8_t flag = 0;
    NControl* otherWindow = nullptr;
    // Type 21: the menu and its result (1 chosen, 2 cancelled).
    NObject* menu = nullptr;
    int32_t value = 0;
};

// What GetDescription reports: a number and two texts (the system's name and an attribution line).
struct NWindowSystemDescription {
    int32_t number = 0;
    NString name;
    NString attribution;
};

class NWindowSystem : public NObject {
public:
    // Capability bits of GetCapabilities.
    static constexpr int32_t ReportsMouseLeave = 1;  // controls take mouse-enter without their own hit test
    static constexpr int32_t LiveDrag = 2;           // windows follow the mouse while moved: no drag frame

    NWindowSystem() = default;
    NWindowSystem(const NWindowSystem&) = delete;
    NWindowSystem& operator=(const NWindowSystem&) = delete;
    ~NWindowSystem() override = default;

    virtual void GetCapabilities(int32_t& capabilities) = 0;
    virtual void GetDescription(NWindowSystemDescription& description) = 0;
    // Records the root and the calling thread as the GUI thread; sets both option bits.
    virtual void Initialize(NWindows* root) = 0;
    // The work area of the monitor nearest point, or of the primary monitor when point is null.
    virtual void GetWorkArea(NRect& area, const NVector2DT<int>* point) = 0;
    // Whether mouse and keyboard input are delivered.
    virtual void SetOptions(bool mouse, bool keyboard) = 0;
    // Makes the window's record and native window. A record that finds no free slot in the control's
    // table fails the creation: false, and nothing is left behind.
    virtual bool CreateNativeWindow(NControl* window, const NString& title, bool appWindow, NVector2DT<int> position,
                                    NVector2DT<int> size, int32_t flag) = 0;
    virtual void DestroyNativeWindow(NControl* window) = 0;
    // Called by window preparation once the window shape is set: a system's last step on a native
    // window before it is first shown. Both systems need none today and leave it empty.
    virtual void PrepareNativeWindow(NControl* window) = 0;
    // Tells the system the window's new owner; only with apply does the owner's native window become the
    // native parent.
    virtual void SetParentWindow(NControl* window, NControl* owner, bool apply) = 0;
    // Puts the window inside a native parent (null frees it again).
    virtual void EmbedWindow(NControl* window, void* nativeParent) = 0;
    virtual void GetNativeHandle(NControl* window, void*& handle) = 0;
    // Answers false; nothing calls it.
    virtual void ReservedQuery(NControl* window, bool& result) = 0;
    virtual void IsVisible(NControl* window, bool& visible) = 0;
    // Sets the native title to the control's caption.
    virtual void SetTitle(NControl* window) = 0;
    virtual void SetPosition(NControl* window, NVector2DT<int> position) = 0;
    // Tells the control its new size (NControl::OnSystemResize), then resizes the native window.
    virtual void SetSize(NControl* window, NVector2DT<int> size) = 0;
    virtual void SetRect(NControl* window, const NRect& rect) = 0;
    virtual void SetShape(NControl* window, const NAlphaMask* mask) = 0;
    // The window's rectangle on the screen; 0, 0, -1, -1 when there is none.
    virtual void GetRect(NRect& rect, NControl* window) = 0;
    virtual void Maximize(NControl* window) = 0;
    virtual void Restore(NControl* window) = 0;
    virtual void Minimize(NControl* window) = 0;
    virtual void IsMaximized(NControl* window, bool& maximized) = 0;
    virtual void IsMinimized(NControl* window, bool& minimized) = 0;
    // On another thread than the GUI thread the request is posted to the GUI thread.
    virtual void ShowNativeWindow(NControl* window) = 0;
    // Hides the window and swallows mouse clicks for the next 100 ms (the root's hide time).
    virtual void HideNativeWindow(NControl* window) = 0;
    // Brings the window forward and gives it the keyboard focus: true when the system did.
    virtual bool Activate(NControl* window) = 0;
    // The control of the foreground window when it is one of this system's windows, else null.
    virtual void IsForeground(NControl*& window) = 0;
    // Handles the messages waiting now; returns how many.
    virtual int32_t ProcessPendingMessages() = 0;
    // Runs the window's modal loop until EndModal; the result is the window's modal result.
    virtual void RunModal(NControl* window) = 0;
    // Ends the loop with result (a window that has a result keeps its first one); answers true.
    virtual bool EndModal(NControl* window, int32_t result) = 0;
    virtual void RunMessageLoop() = 0;
    virtual void Quit() = 0;
    // Makes the GUI thread's loop run the queued events soon; any thread may call it.
    virtual void Wake() = 0;
    virtual void DrawDragFrame(NControl* window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t flag) = 0;
    // Marks a part of the control's top window for painting. The rectangle is in the native form (right and
    // bottom exclusive), relative to the window's client area; null means the whole window. Without
    // immediate the request is posted and the GUI thread computes the control's visible area itself. Any
    // thread may call it.
    virtual void Invalidate(NControl* control, const NRect* nativeRect, bool immediate) = 0;
    // Paints what is invalid in the control's top window now.
    virtual void Update(NControl* control) = 0;
    // The drawer into the window's back buffer, clipped to the whole buffer.
    virtual void GetBackBufferDrawer(NControl* window, NDrawer*& drawer) = 0;
    // Paints the whole window and copies its back buffer, made opaque, into bitmap.
    virtual bool CaptureWindowBitmap(NControl* window, NBitmap& bitmap) = 0;
    virtual void SetMouseCapture(NControl* window, bool capture) = 0;
    // Shows cursor (a picture with its hot spot) for the control; without one (or without its picture) the
    // system's own cursor of the kind (NStdCursor), the arrow where the system has none: no system cursor could
    // be made from nothing, and the pointer would keep the shape of wherever it was before.
    virtual void SetCursorShape(NControl* control, NCursor* cursor, int32_t kind) = 0;
    virtual void GetScreenCursorPos(NVector2DT<int>& position) = 0;
    // The mouse position in the window's client coordinates.
    virtual void GetWindowCursorPos(NControl* window, NVector2DT<int>& position) = 0;
    virtual bool SetWindowCursorPos(NControl* window, NVector2DT<int> position) = 0;
    // With track, asks once for a report of the mouse leaving the window (the window's OnMouseLeave) and
    // answers true when the system took the request; without it, does nothing (a report asked for is not
    // cancelled) and answers false.
    virtual bool TrackMouseLeave(NControl* window, bool track) = 0;
    // Buttons and modifier keys held now: the modifier bits of NSystemEvent.
    virtual void GetInputState(uint8_t& state) = 0;
    // Starts or restarts the control's timer; an interval below 1 stops it.
    virtual void SetControlTimer(NControl* control, int32_t intervalMs) = 0;
    // The counter the system's counted operations hold (see NMessageLoopCounter), for a caller's own work on
    // native windows during which other threads must not process typed characters; null where the system
    // keeps none.
    virtual NMessageLoopCounter* MessageLoopCounter() noexcept { return nullptr; }
};
