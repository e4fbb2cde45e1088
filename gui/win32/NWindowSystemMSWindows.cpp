#include "gui/win32/NWindowSystemMSWindows.h"

#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/NException.h"
#include "core/containers/NSystemDataTable.h"
#include "core/files/NFile.h"
#include "core/threads/NEvent.h"
#include "core/threads/NPlatformSync.h"
#include "core/text/NStringList.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/drawing/NSystemDrawing.h"
#include "graphics/win32/NGDIObjects.h"
#include "graphics/win32/NSystemDrawingWin32.h"
#include "gui/control/NControl.h"
#include "gui/control/NCursor.h"
#include "gui/windows/NWindowDispatch.h"
#include "gui/windows/NWindows.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 code units here");

namespace {

constexpr int32_t win32RecordKey = NSystemDataKey('W', '3', 'W', 'D');
constexpr int32_t cursorKey = NSystemDataKey('W', '3', 'C', 'D');

constexpr DWORD popupStyle = 0x840B0000;  // WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
constexpr DWORD childStyle = 0x440B0000;  // the same as a child window
constexpr int32_t win32MaxDispatchedPerCall = 1024;
constexpr int32_t win32MaxQuietRun = 10;
constexpr int64_t win32ClickGuardMs = 100;
constexpr uint8_t shapeThreshold = 100;

std::wstring Wide(const NString& text) {
    std::wstring out(static_cast<size_t>(text.Length()), L'\0');
    for (int32_t i = 0; i < text.Length(); ++i) out[static_cast<size_t>(i)] = static_cast<wchar_t>(text.CharAt(i));
    return out;
}

NRect Inclusive(const RECT& r) { return NRect{r.left, r.top, r.right - 1, r.bottom - 1}; }

void RunWin32GuiQueue() {
    NCatchAll("ExecuteQueuedEvents", [] { ExecuteQueuedEvents(GetGlobalEventProcessor()); });
}

// Whether candidate is control or one of its descendants; candidate is compared, never read.
bool InTree(const NControl* control, const NControl* candidate) {
    if (control == candidate) return true;
    for (const NControl* child : control->children)
        if (InTree(child, candidate)) return true;
    return false;
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* system = reinterpret_cast<NWindowSystemMSWindows*>(GetWindowLongPtrW(hwnd, 0));
    if (system == nullptr || GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 0)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return system->HandleMessage(hwnd, message, wParam, lParam);
}

bool AltDown() { return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0; }

// The system's cursor for a cursor kind (NStdCursor) that the style gives no picture for; the arrow for the
// kinds the system has none of. A corner ("size") leans the way of the corner of the window the pointer is at.
LPCWSTR SystemCursorOf(NControl* control, int32_t kind) {
    switch (static_cast<NStdCursor>(kind)) {
    case NStdCursor::Wait: return IDC_WAIT;
    case NStdCursor::Cross: return IDC_CROSS;
    case NStdCursor::IBeam: return IDC_IBEAM;
    case NStdCursor::Link: return IDC_HAND;
    case NStdCursor::No: return IDC_NO;
    case NStdCursor::Move: return IDC_SIZEALL;
    case NStdCursor::ArrowUD: return IDC_SIZENS;
    case NStdCursor::ArrowLR: return IDC_SIZEWE;
    case NStdCursor::Size: {
        if (control == nullptr) return IDC_SIZENWSE;
        NControl* window = control->topWindow;
        int32_t x = 0;
        int32_t y = 0;
        window->GetCursorPosInWindow(x, y);
        const uint8_t zones = window->GetFrameHitArea(x, y);
        const bool rising =
            (zones & (NControl::ZoneRight | NControl::ZoneTop)) == (NControl::ZoneRight | NControl::ZoneTop) ||
            (zones & (NControl::ZoneLeft | NControl::ZoneBottom)) == (NControl::ZoneLeft | NControl::ZoneBottom);
        return rising ? IDC_SIZENESW : IDC_SIZENWSE;
    }
    default: return IDC_ARROW;
    }
}

}  // namespace

// The per-window record: the back buffer, the drawer into it, and the native window's handles.
// Also known as NMSWindowsWindowDescriptor.
struct NWindowSystemMSWindows::Record : NObject {
    NBitmap backBuffer;
    NDrawerToNBitmap drawer{backBuffer, true};
    NWin32DC* currentPaintDC = nullptr;  // the memory DC holding the back buffer during the copy to the screen
    HWND handle = nullptr;
    HWND nativeParent = nullptr;
    NRect remembered;  // the window rectangle before Maximize, inclusive
    bool maximized = false;
    bool focusReported = false;  // what the control tree was last told about the keyboard focus
};

// A counted operation: while it runs on another thread, the window procedure on the GUI thread drops the
// messages of this system's windows. At its end the windows that dropped a message read their size and
// focus again.
class NWindowSystemMSWindows::Counted {
public:
    explicit Counted(NWindowSystemMSWindows& system) : system_(system) { holder_.emplace(&system.loopCounter_, false); }
    ~Counted() {
        holder_.reset();
        system_.PostResyncs();
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    NWindowSystemMSWindows& system_;
    std::optional<NMessageLoopCounterHolder> holder_;
};

NWindowSystemMSWindows::NWindowSystemMSWindows() : instance_(GetModuleHandleW(nullptr)) {}

NWindowSystemMSWindows::~NWindowSystemMSWindows() {
    if (registered_) UnregisterClassW(Wide(className_).c_str(), static_cast<HINSTANCE>(instance_));
}

NWindowSystemMSWindows::Record* NWindowSystemMSWindows::Find(NControl* window) const {
    if (window == nullptr) return nullptr;
    void* payload = window->systemData.Get(win32RecordKey);
    return payload == nullptr ? nullptr : static_cast<Record*>(static_cast<NObject*>(payload));
}

bool NWindowSystemMSWindows::IsGuiThread() const { return GetCurrentThreadId() == guiThread_; }

NBitmap* NWindowSystemMSWindows::GetBackBuffer(NControl* window) {
    Record* record = Find(window);
    return record == nullptr ? nullptr : &record->backBuffer;
}

// ---- The window-system interface -----------------------------------------------------------------------

void NWindowSystemMSWindows::GetCapabilities(int32_t& capabilities) { capabilities = ReportsMouseLeave | LiveDrag; }

void NWindowSystemMSWindows::GetDescription(NWindowSystemDescription& description) {
    description.number = 0;
    description.name = NString(u"Win32 native window-system");
    description.attribution = NString(u"Native windows of the Windows desktop, painted from back buffers");
}

void NWindowSystemMSWindows::Initialize(NWindows* root) {
    options_ = 3;
    root_ = root;
    guiThread_ = GetCurrentThreadId();
    // Bitmaps of the back buffers are DIB sections, so the drawer may hand opaque shapes to GDI.
    SetSystemDrawing(&Win32SystemDrawing());
    className_ = NString(u"NWindow") + NString::FromPointerHex(reinterpret_cast<uintptr_t>(this));
    const std::wstring name = Wide(className_);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.cbWndExtra = sizeof(void*);  // the window system of the window
    windowClass.hInstance = static_cast<HINSTANCE>(instance_);
    windowClass.hIcon = LoadIconW(static_cast<HINSTANCE>(instance_), MAKEINTRESOURCEW(1));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.lpszClassName = name.c_str();
    // A failed registration shows when the first window cannot be created.
    registered_ = RegisterClassExW(&windowClass) != 0;
}

void NWindowSystemMSWindows::GetWorkArea(NRect& area, const NVector2DT<int>* point) {
    RECT work = {};
    if (point != nullptr) {
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(MonitorFromPoint(POINT{point->x, point->y}, MONITOR_DEFAULTTONEAREST), &info))
            work = info.rcWork;
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    }
    area = Inclusive(work);
}

void NWindowSystemMSWindows::SetOptions(bool mouse, bool keyboard) {
    options_ = static_cast<uint8_t>((mouse ? 1 : 0) | (keyboard ? 2 : 0));
}

bool NWindowSystemMSWindows::CreateNativeWindow(NControl* window, const NString& title, bool appWindow,
                                                NVector2DT<int> position, NVector2DT<int> size, int32_t) {
    auto* record = new Record;
    // The table takes the record even when it refuses it (it is then deleted).
    if (!window->systemData.Attach(win32RecordKey, record, true)) return false;
    // Top-most either way; only an application window gets a task-bar button.
    const DWORD extended = appWindow ? WS_EX_TOPMOST : WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    HWND handle =
        CreateWindowExW(extended, Wide(className_).c_str(), Wide(title).c_str(), popupStyle, position.x, position.y,
                        size.x, size.y, nullptr, nullptr, static_cast<HINSTANCE>(instance_), nullptr);
    if (handle == nullptr) {
        // Nothing may be left that later calls would take for a window: handed a null handle, InvalidateRect
        // repaints every window of the desktop and PostMessageW posts to the thread instead.
        window->systemData.Release(win32RecordKey);
        NThrowGeneral(NString(u"Could not create native window."));
    }
    record->handle = handle;
    SetWindowLongPtrW(handle, 0, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    NSynchronizerHolder hold(&windowsLock_);
    windows_.push_back(handle);
    return true;
}

void NWindowSystemMSWindows::DestroyNativeWindow(NControl* window) {
    Record* record = Find(window);
    if (record == nullptr) return;
    if (record->handle != nullptr) {
        Counted counted(*this);
        // Messages sent while the window goes no longer reach the control.
        SetWindowLongPtrW(record->handle, GWLP_USERDATA, 0);
        DestroyWindow(record->handle);
        NSynchronizerHolder hold(&windowsLock_);
        std::erase(dropped_, static_cast<void*>(record->handle));
        std::erase(windows_, static_cast<void*>(record->handle));
    }
    window->systemData.Release(win32RecordKey);
}

void NWindowSystemMSWindows::PrepareNativeWindow(NControl*) {}

void NWindowSystemMSWindows::SetParentWindow(NControl* window, NControl* owner, bool apply) {
    if (!apply) return;
    Record* record = Find(window);
    if (record == nullptr) return;
    Record* ownerRecord = Find(owner);
    SetParent(record->handle, ownerRecord != nullptr ? ownerRecord->handle : nullptr);
}

void NWindowSystemMSWindows::EmbedWindow(NControl* window, void* nativeParent) {
    Counted counted(*this);
    Record* record = Find(window);
    if (record == nullptr) return;
    HWND parent = static_cast<HWND>(nativeParent);
    SetParent(record->handle, parent);
    SetWindowLongW(record->handle, GWL_STYLE, static_cast<LONG>(parent != nullptr ? childStyle : popupStyle));
    record->nativeParent = parent;
}

void NWindowSystemMSWindows::GetNativeHandle(NControl* window, void*& handle) {
    Record* record = Find(window);
    handle = record != nullptr ? record->handle : nullptr;
}

void NWindowSystemMSWindows::ReservedQuery(NControl*, bool& result) { result = false; }

void NWindowSystemMSWindows::IsVisible(NControl* window, bool& visible) {
    Counted counted(*this);
    Record* record = Find(window);
    visible = record != nullptr && IsWindowVisible(record->handle);
}

void NWindowSystemMSWindows::SetTitle(NControl* window) {
    Counted counted(*this);
    if (Record* record = Find(window)) SetWindowTextW(record->handle, Wide(window->GetCaption()).c_str());
}

void NWindowSystemMSWindows::SetPosition(NControl* window, NVector2DT<int> position) {
    Counted counted(*this);
    Record* record = Find(window);
    if (record == nullptr) return;
    SetWindowPos(record->handle, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->x = position.x;
    window->y = position.y;
}

void NWindowSystemMSWindows::SetSize(NControl* window, NVector2DT<int> size) {
    Counted counted(*this);
    Record* record = Find(window);
    if (record == nullptr) return;
    window->OnSystemResize(size.x, size.y);
    SetWindowPos(record->handle, nullptr, 0, 0, size.x, size.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void NWindowSystemMSWindows::SetRect(NControl* window, const NRect& rect) {
    Counted counted(*this);
    Record* record = Find(window);
    if (record == nullptr) return;
    window->x = rect.left;
    window->y = rect.top;
    window->OnSystemResize(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    SetWindowPos(record->handle, nullptr, rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void NWindowSystemMSWindows::SetShape(NControl* window, const NAlphaMask* mask) {
    Counted counted(*this);
    Record* record = Find(window);
    if (record == nullptr) return;
    if (mask == nullptr) {
        SetWindowRgn(record->handle, nullptr, FALSE);
        return;
    }
    NWin32Region region;
    NWin32Region::FromAlphaMask(*mask, region, shapeThreshold);
    if (SetWindowRgn(record->handle, static_cast<HRGN>(region.Handle()), FALSE) != 0 && region.Record() != nullptr)
        region.Record()->owned = 0;  // the system owns the region from now on
}

void NWindowSystemMSWindows::GetRect(NRect& rect, NControl* window) {
    Counted counted(*this);
    rect = NRect{};
    RECT r;
    if (Record* record = Find(window); record != nullptr && GetWindowRect(record->handle, &r)) rect = Inclusive(r);
}

void NWindowSystemMSWindows::MoveNative(Record& record, const NRect& rect) {
    MoveWindow(record.handle, rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1, TRUE);
}

void NWindowSystemMSWindows::Maximize(NControl* window) {
    Counted counted(*this);
    Record* record = Find(window);
    if (record == nullptr || record->maximized) return;
    record->maximized = true;
    RECT r;
    record->remembered = GetWindowRect(record->handle, &r) ? Inclusive(r) : NRect{};
    MoveNative(*record, NControl::GetMonitorWorkArea(window));
}

void NWindowSystemMSWindows::Restore(NControl* window) {
    Counted counted(*this);
    Record* record = Find(window);
    if (record == nullptr) return;
    if (IsIconic(record->handle)) {
        ShowWindow(record->handle, SW_RESTORE);
        record->maximized = false;
        return;
    }
    if (!record->maximized) return;
    record->maximized = false;
    if (!record->remembered.IsEmpty()) MoveNative(*record, record->remembered);
}

void NWindowSystemMSWindows::Minimize(NControl* window) {
    Counted counted(*this);
    if (Record* record = Find(window)) ShowWindow(record->handle, SW_MINIMIZE);
}

void NWindowSystemMSWindows::IsMaximized(NControl* window, bool& maximized) {
    Counted counted(*this);
    Record* record = Find(window);
    maximized = record != nullptr && record->maximized;
}

void NWindowSystemMSWindows::IsMinimized(NControl* window, bool& minimized) {
    Record* record = Find(window);
    minimized = record != nullptr && IsIconic(record->handle);
}

void NWindowSystemMSWindows::ShowNativeWindow(NControl* window) {
    Counted counted(*this);
    Record* record = Find(window);
    if (record == nullptr) return;
    if (!IsGuiThread()) {
        PostMessageW(record->handle, ShowMessage, 0, 0);
        return;
    }
    ShowWindow(record->handle, SW_SHOWNORMAL);
}

void NWindowSystemMSWindows::HideNativeWindow(NControl* window) {
    Counted counted(*this);
    if (Record* record = Find(window)) ShowWindow(record->handle, SW_HIDE);
    if (root_ != nullptr) root_->hideTime = int64_t(timeGetTime()) + win32ClickGuardMs;
}

bool NWindowSystemMSWindows::Activate(NControl* window) {
    Counted counted(*this);
    ReleaseCapture();
    Record* record = Find(window);
    if (record == nullptr) return false;
    const bool foreground =
        SetForegroundWindow(record->nativeParent != nullptr ? record->nativeParent : record->handle) != FALSE;
    SetFocus(record->handle);
    return foreground;
}

void NWindowSystemMSWindows::IsForeground(NControl*& window) {
    window = nullptr;
    HWND foreground = GetForegroundWindow();
    if (foreground == nullptr ||
        GetWindowLongPtrW(foreground, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(WindowProcedure))
        return;
    if (GetWindowLongPtrW(foreground, 0) != reinterpret_cast<LONG_PTR>(this)) return;
    window = reinterpret_cast<NControl*>(GetWindowLongPtrW(foreground, GWLP_USERDATA));
}

int32_t NWindowSystemMSWindows::ProcessPendingMessages() {
    int32_t dispatched = 0;
    {
        Counted counted(*this);
        int32_t quietRun = 0;
        MSG message;
        while (dispatched < win32MaxDispatchedPerCall && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The quit request belongs to the loop around this call; dispatched here, it would be lost and
                // that loop would never end.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
            ++dispatched;
            const bool quiet =
                message.message == WM_PAINT || message.message == WM_TIMER || message.message == WakeMessage;
            quietRun = quiet ? quietRun + 1 : 0;
            if (quietRun > win32MaxQuietRun) break;
        }
    }
    RunWin32GuiQueue();
    return dispatched;
}

bool NWindowSystemMSWindows::TakeEndRequest(NControl* window) {
    NSynchronizerHolder hold(&endLock_);
    const auto found = std::find(endRequests_.begin(), endRequests_.end(), window);
    if (found == endRequests_.end()) return false;
    endRequests_.erase(found);
    return true;
}

void NWindowSystemMSWindows::RunModal(NControl* window) {
    struct Done {
        NWindowSystemMSWindows& system;
        NControl* window;
        ~Done() { system.TakeEndRequest(window); }
    } done{*this, window};
    MSG message;
    while (window->modalResult == 0 && !TakeEndRequest(window)) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // -1 is a failure, not a message: dispatching it would hand on a message that was never read, and the
        // loop would spin on the failing queue for ever.
        if (got == -1) NThrowGeneral(NString(u"Could not read the message queue."));
        if (got == 0) {
            // The program's own loop must see the quit request as well: consumed here, it would be lost, and the
            // program would keep running after it was told to quit.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (message.message == EndModalMessage && message.lParam == reinterpret_cast<LPARAM>(window)) return;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        RunWin32GuiQueue();
    }
}

bool NWindowSystemMSWindows::EndModal(NControl* window, int32_t result) {
    if (window->modalResult != 0) return true;
    window->modalResult = result;
    {
        NSynchronizerHolder hold(&endLock_);
        endRequests_.push_back(window);
    }
    Record* record = Find(window);
    if (record != nullptr)
        PostMessageW(record->handle, EndModalMessage, 0, reinterpret_cast<LPARAM>(window));
    else
        PostThreadMessageW(guiThread_, EndModalMessage, 0, reinterpret_cast<LPARAM>(window));
    return true;
}

void NWindowSystemMSWindows::RunMessageLoop() {
    Counted counted(*this);
    MSG message;
    while (true) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // -1 is a failure, not a message: dispatching it would hand on a message that was never read, and the
        // loop would spin on the failing queue for ever.
        if (got == -1) NThrowGeneral(NString(u"Could not read the message queue."));
        if (got == 0) return;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        RunWin32GuiQueue();
    }
}

void NWindowSystemMSWindows::Quit() { PostQuitMessage(0); }

void NWindowSystemMSWindows::Wake() {
    HWND first = nullptr;
    {
        NSynchronizerHolder hold(&windowsLock_);
        if (!windows_.empty()) first = static_cast<HWND>(windows_.front());
    }
    if (first != nullptr)
        PostMessageW(first, WakeMessage, 0, 0);
    else
        PostThreadMessageW(guiThread_, WakeMessage, 0, 0);
}

void NWindowSystemMSWindows::DrawDragFrame(NControl*, int32_t x, int32_t y, int32_t width, int32_t height,
                                           int32_t flag) {
    ::DrawDragFrame(nullptr, x, y, width, height, flag);
}

void NWindowSystemMSWindows::Invalidate(NControl* control, const NRect* nativeRect, bool immediate) {
    Record* record = Find(control->topWindow);
    if (record == nullptr) return;
    if (!immediate) {
        // The control may be gone by the time the GUI thread reads this: it checks that the control still
        // belongs to the window before touching it.
        PostMessageW(record->handle, InvalidateMessage, 0, reinterpret_cast<LPARAM>(control));
        return;
    }
    if (nativeRect == nullptr) {
        InvalidateRect(record->handle, nullptr, FALSE);
        return;
    }
    const RECT r{nativeRect->left, nativeRect->top, nativeRect->right, nativeRect->bottom};
    InvalidateRect(record->handle, &r, FALSE);
}

void NWindowSystemMSWindows::Update(NControl* control) {
    Counted counted(*this);
    if (Record* record = Find(control->topWindow)) UpdateWindow(record->handle);
}

void NWindowSystemMSWindows::GetBackBufferDrawer(NControl* window, NDrawer*& drawer) {
    Record* record = Find(window);
    drawer = record != nullptr ? NWindowDispatch::WholeBufferDrawer(record->drawer) : nullptr;
}

bool NWindowSystemMSWindows::CaptureWindowBitmap(NControl* window, NBitmap& bitmap) {
    Record* record = Find(window);
    NWindowDispatch::CaptureWindow(window, record != nullptr ? &record->backBuffer : nullptr, bitmap);
    return true;
}

void NWindowSystemMSWindows::SetMouseCapture(NControl* window, bool capture) {
    Counted counted(*this);
    if (!capture) {
        ReleaseCapture();
        return;
    }
    if (Record* record = Find(window)) SetCapture(record->handle);
}

void NWindowSystemMSWindows::SetCursorShape(NControl* control, NCursor* cursor, int32_t kind) {
    Counted counted(*this);
    HCURSOR handle = nullptr;
    if (cursor != nullptr && cursor->Picture() != nullptr) {
        auto* native = static_cast<NWin32Cursor*>(static_cast<NObject*>(cursor->systemData.Get(cursorKey)));
        if (native == nullptr) {
            native = new NWin32Cursor(*cursor->Picture(), cursor->hotSpotX, cursor->hotSpotY, cursor->alphaThreshold);
            if (!cursor->systemData.Attach(cursorKey, native, true)) native = nullptr;
        }
        if (native != nullptr) handle = static_cast<HCURSOR>(native->Handle());
    }
    SetCursor(handle != nullptr ? handle : LoadCursorW(nullptr, SystemCursorOf(control, kind)));
}

void NWindowSystemMSWindows::GetScreenCursorPos(NVector2DT<int>& position) {
    Counted counted(*this);
    POINT p = {};
    GetCursorPos(&p);
    position = NVector2DT<int>{p.x, p.y};
}

void NWindowSystemMSWindows::GetWindowCursorPos(NControl* window, NVector2DT<int>& position) {
    Counted counted(*this);
    POINT p = {};
    GetCursorPos(&p);
    if (Record* record = Find(window)) ScreenToClient(record->handle, &p);
    position = NVector2DT<int>{p.x, p.y};
}

bool NWindowSystemMSWindows::SetWindowCursorPos(NControl* window, NVector2DT<int> position) {
    Counted counted(*this);
    POINT p{position.x, position.y};
    if (Record* record = Find(window)) ClientToScreen(record->handle, &p);
    SetCursorPos(p.x, p.y);
    return true;
}

bool NWindowSystemMSWindows::TrackMouseLeave(NControl* window, bool track) {
    // Without track nothing is asked and nothing cancelled: a pending report still comes.
    if (!track) return false;
    Record* record = Find(window);
    if (record == nullptr) return false;
    TRACKMOUSEEVENT request = {};
    request.cbSize = sizeof(request);
    request.dwFlags = TME_LEAVE;
    request.hwndTrack = record->handle;
    request.dwHoverTime = 0;
    return _TrackMouseEvent(&request) != FALSE;
}

void NWindowSystemMSWindows::GetInputState(uint8_t& state) {
    auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    state = static_cast<uint8_t>(
        (down(VK_LBUTTON) ? NSystemEvent::LeftButton : 0) | (down(VK_MBUTTON) ? NSystemEvent::MiddleButton : 0) |
        (down(VK_RBUTTON) ? NSystemEvent::RightButton : 0) | (down(VK_CONTROL) ? NSystemEvent::Ctrl : 0) |
        (down(VK_MENU) ? NSystemEvent::Alt : 0) | (down(VK_SHIFT) ? NSystemEvent::Shift : 0));
}

void NWindowSystemMSWindows::SetControlTimer(NControl* control, int32_t intervalMs) {
    Record* record = Find(control->topWindow);
    if (record == nullptr) return;
    const UINT_PTR id = reinterpret_cast<UINT_PTR>(control);
    if (intervalMs < 1)
        KillTimer(record->handle, id);
    else
        SetTimer(record->handle, id, static_cast<UINT>(intervalMs), nullptr);
}

// ---- Dropped messages ------------------------------------------------------------------------------------

void NWindowSystemMSWindows::NoteDropped(void* nativeWindow) {
    NSynchronizerHolder hold(&windowsLock_);
    if (std::find(dropped_.begin(), dropped_.end(), nativeWindow) == dropped_.end()) dropped_.push_back(nativeWindow);
    droppingThread_ = NPlatform::CurrentThreadId();
}

void NWindowSystemMSWindows::PostResyncs() {
    std::vector<void*> windows;
    {
        NSynchronizerHolder hold(&windowsLock_);
        if (dropped_.empty()) return;
        NSynchronizerHolder counter(&loopCounter_.lock);
        // The last operation of another thread to end posts them: the dropping thread's own loops may
        // still be counted, and they would never see the resync otherwise.
        if (loopCounter_.RunningOnOtherThreads(droppingThread_) > 0) return;
        windows.swap(dropped_);
    }
    for (void* window : windows) PostMessageW(static_cast<HWND>(window), ResyncMessage, 0, 0);
}

void NWindowSystemMSWindows::Resync(NControl* window, Record& record) {
    RECT client;
    if (!IsIconic(record.handle) && GetClientRect(record.handle, &client)) {
        const int32_t w = client.right - client.left;
        const int32_t h = client.bottom - client.top;
        if (w != window->ShownWidth() || h != window->ShownHeight()) window->OnSystemResize(w, h);
    }
    const bool focused = GetFocus() == record.handle;
    if (focused != record.focusReported) FocusChanged(window, record, focused, nullptr);
}

void NWindowSystemMSWindows::FocusChanged(NControl* window, Record& record, bool gained, NControl* other) {
    record.focusReported = gained;
    if (gained)
        NWindowDispatch::FocusGained(window);
    else
        NWindowDispatch::FocusLost(window, other);
}

// ---- The window procedure --------------------------------------------------------------------------------

intptr_t NWindowSystemMSWindows::HandleMessage(void* nativeWindow, uint32_t message, uintptr_t wParam,
                                               intptr_t lParam) {
    HWND hwnd = static_cast<HWND>(nativeWindow);
    auto* window = reinterpret_cast<NControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    Record* record = Find(window);
    if (record == nullptr || record->handle != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        NMessageLoopCounterHolder check(&loopCounter_, true);
    } catch (const NException&) {
        // Another thread is inside a window-system operation: the message is dropped; a paint comes again,
        // and size and focus are read again when the operation ends.
        if (message == WM_PAINT) InvalidateRect(hwnd, nullptr, FALSE);
        NoteDropped(hwnd);
        return 1;
    }
    intptr_t result = 0;
    bool done = false;
    NCatchAll("NWindowProc (messages)",
              [&] { result = Handle(window, *record, nativeWindow, message, wParam, lParam, done); });
    if (done) return result;
    bool looping = false;
    {
        NSynchronizerHolder counter(&loopCounter_.lock);
        looping = loopCounter_.counter > 0;
    }
    if (!looping) RunWin32GuiQueue();
    return result;
}

intptr_t NWindowSystemMSWindows::Handle(NControl* window, Record& record, void* nativeWindow, uint32_t message,
                                        uintptr_t wParam, intptr_t lParam, bool& done) {
    HWND hwnd = static_cast<HWND>(nativeWindow);
    switch (message) {
    case WM_CREATE:
    case WM_HELP:
    case WakeMessage: return 0;
    case WM_DESTROY:
    case WM_ERASEBKGND: done = true; return 1;
    // The whole window is client area: the toolkit moves and resizes it, and its controls choose the cursor
    // over the frame zones on every move.
    case WM_NCHITTEST: done = true; return HTCLIENT;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED) {
            window->OnSystemResize(LOWORD(lParam), HIWORD(lParam));
        } else if (wParam == SIZE_MAXIMIZED) {
            ShowWindow(hwnd, SW_SHOWNORMAL);
            MoveNative(record, NControl::GetMonitorWorkArea(window));
        }
        return 0;
    case WM_SETFOCUS: FocusChanged(window, record, true, nullptr); return 0;
    case WM_KILLFOCUS: {
        NControl* other = nullptr;
        if (wParam != 0 && root_ != nullptr) {
            auto* candidate =
                reinterpret_cast<NControl*>(GetWindowLongPtrW(reinterpret_cast<HWND>(wParam), GWLP_USERDATA));
            for (NControl* listed : root_->topLevelWindows)
                if (listed == candidate) other = candidate;
        }
        if (window->GetFlag(NControlFlag::ShownModally) && window->GetFlag(NControlFlag::ClosesOnFocusLoss)) {
            // A click into the sound mixer must not close a pop-up of ours.
            NVector2DT<int> cursor;
            GetScreenCursorPos(cursor);
            HWND under = WindowFromPoint(POINT{cursor.x, cursor.y});
            wchar_t title[257] = {};
            const int length = under != nullptr ? GetWindowTextW(under, title, 256) : 0;
            if (length > 0 &&
                NString(reinterpret_cast<const char16_t*>(title), length).FindNoCase(NString(u"mixer")) >= 0) {
                window->Activate();
                return 0;
            }
        }
        FocusChanged(window, record, false, other);
        return 0;
    }
    case WM_PAINT: Paint(window, record); return 0;
    case WM_CLOSE: NWindowDispatch::CloseRequest(window); return 0;
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_SYSCOMMAND: return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR: {
        const uint32_t type = message == WM_CHAR                                  ? NSystemEvent::Character
                              : message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? NSystemEvent::KeyDown
                                                                                  : NSystemEvent::KeyUp;
        intptr_t result = 0;
        bool handled = true;
        KeyboardEvent(window, type, wParam, result, handled);
        return handled ? result : DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_TIMER: {
        auto* control = reinterpret_cast<NControl*>(wParam);
        // A tick already queued when its control was destroyed would be handed to freed memory: only a
        // control still in the window's tree gets it, and a stray timer is stopped.
        bool present = false;
        {
            auto hold = window->LockShared();
            present = InTree(window, control);
        }
        if (present)
            NWindowDispatch::TimerTick(control);
        else
            KillTimer(hwnd, wParam);
        return 0;
    }
    case WM_MOUSEMOVE: return DispatchMouse(window, wParam, lParam, NSystemEvent::MouseMove, 0, false, false);
    case WM_LBUTTONDOWN: return DispatchMouse(window, wParam, lParam, NSystemEvent::LeftDown, 0, false, true);
    case WM_RBUTTONDOWN: return DispatchMouse(window, wParam, lParam, NSystemEvent::RightDown, 0, false, true);
    case WM_MBUTTONDOWN: return DispatchMouse(window, wParam, lParam, NSystemEvent::MiddleDown, 0, false, true);
    case WM_LBUTTONUP: return DispatchMouse(window, wParam, lParam, NSystemEvent::LeftUp, 0, false, false);
    case WM_RBUTTONUP: return DispatchMouse(window, wParam, lParam, NSystemEvent::RightUp, 0, false, false);
    case WM_MBUTTONUP: return DispatchMouse(window, wParam, lParam, NSystemEvent::MiddleUp, 0, false, false);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        const uint32_t button = message == WM_LBUTTONDBLCLK ? 0 : message == WM_RBUTTONDBLCLK ? 1 : 2;
        const int32_t answer =
            DispatchMouse(window, wParam, lParam, NSystemEvent::LeftDoubleClick + button, 0, false, true);
        if (answer != 0) return answer;
        // A double click nobody took is a second press, where the cursor is now.
        return DispatchMouse(window, wParam, lParam, NSystemEvent::LeftDown + button, 0, true, true);
    }
    case WM_MOUSEWHEEL:
        return DispatchMouse(window, wParam, lParam, NSystemEvent::Wheel, static_cast<int16_t>(HIWORD(wParam)), true,
                             false);
    case WM_SIZING: {
        auto* sizing = reinterpret_cast<RECT*>(lParam);
        NRect native{sizing->left, sizing->top, sizing->right, sizing->bottom};
        NWindowDispatch::LimitSizingRect(window, native);
        sizing->right = native.right;
        sizing->bottom = native.bottom;
        return 0;
    }
    case WM_CAPTURECHANGED: PostMessageW(hwnd, CaptureLostMessage, 0, 0); return 0;
    case CaptureLostMessage:
        if (GetCapture() != hwnd) window->OnCaptureLost();
        return 0;
    case WM_DROPFILES:
        if (DroppedFiles(window, wParam)) {
            done = true;
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_MOUSELEAVE:
        if ((options_ & 1) != 0) window->OnMouseLeave();
        return 0;
    case InvalidateMessage: NWindowDispatch::InvalidateLater(window, reinterpret_cast<NControl*>(lParam)); return 0;
    case ShowMessage: ShowWindow(hwnd, SW_SHOWNORMAL); return 0;
    case HideMessage: ShowWindow(hwnd, SW_HIDE); return 0;
    case ResyncMessage: Resync(window, record); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

int32_t NWindowSystemMSWindows::DispatchMouse(NControl* window, uintptr_t wParam, intptr_t lParam, uint32_t type,
                                              int32_t value, bool fromCursor, bool activating) {
    NSystemEvent event;
    event.type = type;
    event.wheel = value;
    // The position is settled before the focus rule's hit test, which uses it: a wheel message carries screen
    // coordinates, and tested as a client point they would find a control far from the pointer.
    if (fromCursor) {
        window->GetCursorPosInWindow(event.x, event.y);
        GetInputState(event.modifiers);
    } else {
        event.x = static_cast<int16_t>(LOWORD(lParam));
        event.y = static_cast<int16_t>(HIWORD(lParam));
        event.modifiers = static_cast<uint8_t>(
            ((wParam & MK_LBUTTON) ? NSystemEvent::LeftButton : 0) |
            ((wParam & MK_MBUTTON) ? NSystemEvent::MiddleButton : 0) |
            ((wParam & MK_RBUTTON) ? NSystemEvent::RightButton : 0) | ((wParam & MK_CONTROL) ? NSystemEvent::Ctrl : 0) |
            ((wParam & MK_SHIFT) ? NSystemEvent::Shift : 0) | (AltDown() ? NSystemEvent::Alt : 0));
    }
    // What the control tree was told of the focus (the activation events set the window's Active flag).
    const bool focused = window->GetFlag(NControlFlag::Active);
    return NWindowDispatch::DispatchMouseEvent(window, event, activating, focused, (options_ & 1) != 0,
                                               int64_t(timeGetTime()));
}

void NWindowSystemMSWindows::KeyboardEvent(NControl* window, uint32_t type, uintptr_t wParam, intptr_t& result,
                                           bool& handled) {
    if ((options_ & 2) == 0) return;
    NSystemEvent event;
    event.type = type;
    if (type == NSystemEvent::Character)
        event.character = static_cast<char16_t>(wParam & 0xFFFF);
    else
        event.key = static_cast<uint32_t>(wParam);
    window->GetCursorPosInWindow(event.x, event.y);
    GetInputState(event.modifiers);
    const char* name = type == NSystemEvent::KeyDown ? "Processing keyboard event NSystemEvent::KeyDown"
                       : type == NSystemEvent::KeyUp ? "Processing keyboard event NSystemEvent::KeyUp"
                                                     : "Processing keyboard event NSystemEvent::Character";
    // A handler that failed is done with the key: the system's own handling of it (Alt+F4 closes the window)
    // would act on a key the control tree meant to take.
    const bool ran = NCatchAll(name, [&] { result = window->ProcessEvent(&event); });
    handled = !ran || result != 0;
}

// Also known as NWindowSystemMSWindows::PaintWindow (the copy to the screen; NWindowDispatch brings the back buffer
// up to date), with the WM_PAINT steps around it.
void NWindowSystemMSWindows::Paint(NControl* window, Record& record) {
    RECT update;
    if (!GetUpdateRect(record.handle, &update, FALSE)) return;
    NSynchronizerHolder painting(&paintLock_);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(record.handle, &paint);
    struct EndPainting {
        HWND handle;
        PAINTSTRUCT* paint;
        ~EndPainting() { EndPaint(handle, paint); }
    } endPainting{record.handle, &paint};
    const NRect native{update.left, update.top, update.right, update.bottom};
    NWindowDispatch::PaintWindow(window, record.backBuffer, record.drawer, native, true);
    NSysBitmap* bitmap = record.backBuffer.SystemBitmap();
    if (dc == nullptr || bitmap == nullptr) return;
    // Only the update rectangle goes to the screen, cut to the back buffer: a copy past the buffer's edge
    // would put pixels that are no part of the window's picture on the screen.
    const int32_t right = std::min<int32_t>(update.right, record.backBuffer.Size().x);
    const int32_t bottom = std::min<int32_t>(update.bottom, record.backBuffer.Size().y);
    if (right > update.left && bottom > update.top) {
        NWin32DC screen(dc, false);
        NWin32DC memory;
        memory.CreateCompatibleMemoryDC(screen);
        memory.SelectObject(*bitmap);
        record.currentPaintDC = &memory;
        struct Deselect {
            Record& record;
            NWin32DC& memory;
            NSysBitmap& bitmap;
            ~Deselect() {
                NCatchAll("NWindowProc (messages)", [&] { memory.RestoreObject(bitmap); });
                record.currentPaintDC = nullptr;
            }
        } deselect{record, memory, *bitmap};
        screen.BitBlt(update.left, update.top, right - update.left, bottom - update.top, memory, update.left,
                      update.top, SRCCOPY);
    }
    DragAcceptFiles(record.handle, window->GetFlag(NControlFlag::AcceptsDroppedFiles) ? TRUE : FALSE);
}

bool NWindowSystemMSWindows::DroppedFiles(NControl* window, uintptr_t drop) {
    HDROP handle = reinterpret_cast<HDROP>(drop);
    NStringList files;
    const UINT count = DragQueryFileW(handle, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Each name's length first, so that no name is cut.
        const UINT length = DragQueryFileW(handle, i, nullptr, 0);
        if (length == 0) break;
        std::wstring name(length + 1, L'\0');
        if (DragQueryFileW(handle, i, name.data(), length + 1) == 0) break;
        files.Add(NFile::MakeAbsolutePath(
            NString(reinterpret_cast<const char16_t*>(name.c_str()), static_cast<int32_t>(length))));
    }
    DragFinish(handle);
    return window->DropFiles(files);
}
