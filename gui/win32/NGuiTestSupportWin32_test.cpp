// The window systems the shared GUI tables run on here: the off-screen one and the desktop one. The desktop
// driver hands input to the native windows as posted messages (the path of real input from the message queue
// on), moves the real cursor, and lets real time pass; a modal loop's idle moments are the ticks of a thread
// timer, which the system delivers only when nothing else is queued.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "gui/windows/NGuiTestSupport.h"
#include "gui/win32/NWindowSystemMSWindows.h"

namespace NGuiTestSupport {
namespace {

class DesktopDriver;
DesktopDriver* idleDriver = nullptr;  // the driver whose idle handler the timer runs

class DesktopDriver : public Driver {
public:
    ~DesktopDriver() override { SetIdleHandler(nullptr); }

    // The cursor starts in the screen's bottom-right corner, away from the tests' windows: a window shown
    // under it would see the mouse enter before the test begins.
    NWindowSystem* Create() override {
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        return system_ = new NWindowSystemMSWindows;
    }
    NWindowSystem& System() override { return *system_; }

    bool Drain() override {
        draining_ = true;
        bool dry = false;
        for (int32_t round = 0; round < 100 && !dry; ++round) {
            if (system_->ProcessPendingMessages() != 0) continue;
            // What the X server reports (focus, activation) arrives a moment later.
            dry = MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT) == WAIT_TIMEOUT &&
                  system_->ProcessPendingMessages() == 0;
        }
        draining_ = false;
        return dry;
    }

    // Keys are posted as key messages, which the loops translate as they do real ones: a key that makes a
    // character adds a Character event (the off-screen system gives only what is injected).
    void Input(NControl* window, const NSystemEvent& event) override {
        HWND handle = Handle(window);
        if (handle == nullptr) return;
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y));
        switch (event.type) {
        case NSystemEvent::KeyDown: PostMessageW(handle, WM_KEYDOWN, event.key, 1); return;
        case NSystemEvent::KeyUp: PostMessageW(handle, WM_KEYUP, event.key, static_cast<LPARAM>(0xC0000001u)); return;
        case NSystemEvent::Character: PostMessageW(handle, WM_CHAR, event.character, 1); return;
        case NSystemEvent::MouseMove: message = WM_MOUSEMOVE; break;
        case NSystemEvent::LeftDown: message = WM_LBUTTONDOWN; break;
        case NSystemEvent::RightDown: message = WM_RBUTTONDOWN; break;
        case NSystemEvent::MiddleDown: message = WM_MBUTTONDOWN; break;
        case NSystemEvent::LeftUp: message = WM_LBUTTONUP; break;
        case NSystemEvent::RightUp: message = WM_RBUTTONUP; break;
        case NSystemEvent::MiddleUp: message = WM_MBUTTONUP; break;
        case NSystemEvent::LeftDoubleClick: message = WM_LBUTTONDBLCLK; break;
        case NSystemEvent::RightDoubleClick: message = WM_RBUTTONDBLCLK; break;
        case NSystemEvent::MiddleDoubleClick: message = WM_MBUTTONDBLCLK; break;
        case NSystemEvent::Wheel: message = WM_MOUSEWHEEL; break;
        default: return;
        }
        POINT screen{event.x, event.y};
        ClientToScreen(handle, &screen);
        MoveCursor(screen);
        wParam = ((event.modifiers & NSystemEvent::LeftButton) ? MK_LBUTTON : 0) |
                 ((event.modifiers & NSystemEvent::MiddleButton) ? MK_MBUTTON : 0) |
                 ((event.modifiers & NSystemEvent::RightButton) ? MK_RBUTTON : 0) |
                 ((event.modifiers & NSystemEvent::Ctrl) ? MK_CONTROL : 0) |
                 ((event.modifiers & NSystemEvent::Shift) ? MK_SHIFT : 0);
        if (message == WM_MOUSEWHEEL) {
            wParam |= static_cast<WPARAM>(static_cast<WORD>(static_cast<int16_t>(event.wheel))) << 16;
            lParam = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
        }
        PostMessageW(handle, message, wParam, lParam);
    }

    void Close(NControl* window) override {
        if (HWND handle = Handle(window)) PostMessageW(handle, WM_CLOSE, 0, 0);
    }

    void Focus(NControl* window) override {
        HWND handle = Handle(window);
        if (handle != nullptr) SetForegroundWindow(handle);
        SetFocus(handle);
    }

    void DropFiles(NControl* window, const NStringList& files) override {
        HWND handle = Handle(window);
        if (handle == nullptr) return;
        size_t chars = 1;
        for (int32_t i = 0; i < files.Count(); ++i) chars += static_cast<size_t>(files[i].Length()) + 1;
        // As the shell hands it over: a DROPFILES header and the names, each ended by a zero, then one more.
        HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
        if (memory == nullptr) return;
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        auto* text = reinterpret_cast<wchar_t*>(drop + 1);
        for (int32_t i = 0; i < files.Count(); ++i) {
            for (int32_t c = 0; c < files[i].Length(); ++c) *text++ = static_cast<wchar_t>(files[i].CharAt(c));
            *text++ = L'\0';
        }
        GlobalUnlock(memory);
        PostMessageW(handle, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    }

    NRect Sizing(NControl* window, const NRect& nativeRect) override {
        RECT drag{nativeRect.left, nativeRect.top, nativeRect.right, nativeRect.bottom};
        if (HWND handle = Handle(window))
            SendMessageW(handle, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&drag));
        return NRect{drag.left, drag.top, drag.right, drag.bottom};
    }

    void Pass(int64_t ms) override { Sleep(static_cast<DWORD>(ms) + 2); }

    NControl* FocusWindow() override { return WindowOf(GetFocus()); }
    NControl* CaptureWindow() override { return WindowOf(GetCapture()); }

    NBitmap* BackBuffer(NControl* window) override { return system_->GetBackBuffer(window); }

    void SetIdleHandler(std::function<void()> handler) override {
        if (timer_ != 0) {
            KillTimer(nullptr, timer_);
            timer_ = 0;
            idleDriver = nullptr;
            // A script that ran out of steps asked the loops to quit; nothing later must see that request.
            MSG message;
            while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            }
        }
        idle_ = std::move(handler);
        if (!idle_) return;
        idleDriver = this;
        timer_ = SetTimer(nullptr, 0, 10, Tick);
    }

private:
    // The top-level window of ours with that native window (null: none).
    NControl* WindowOf(HWND native) const {
        NWindows* root = NWindows::Root();
        if (native == nullptr || root == nullptr) return nullptr;
        for (NControl* window : root->topLevelWindows)
            if (Handle(window) == native) return window;
        return nullptr;
    }
    HWND Handle(NControl* window) const {
        void* handle = nullptr;
        if (window != nullptr) system_->GetNativeHandle(window, handle);
        return static_cast<HWND>(handle);
    }

    // Puts the real cursor there; the move the system reports for it is dropped, so that the window gets
    // the events of the test and no others.
    static void MoveCursor(POINT screen) {
        POINT now;
        if (GetCursorPos(&now) && now.x == screen.x && now.y == screen.y) return;
        SetCursorPos(screen.x, screen.y);
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE | PM_QS_INPUT)) {
        }
    }

    // A thread timer's tick: the queue held nothing else. Drain does not count as a modal loop's idle time.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (idleDriver == nullptr || idleDriver->draining_ || !idleDriver->idle_) return;
        std::function<void()> handler = idleDriver->idle_;
        handler();
    }

    NWindowSystemMSWindows* system_ = nullptr;  // owned by the root
    std::function<void()> idle_;
    UINT_PTR timer_ = 0;
    bool draining_ = false;
};

}  // namespace

std::vector<WindowSystemMaker> WindowSystems() {
    return {{"Offscreen", [] { return std::unique_ptr<Driver>(new OffscreenDriver); }},
            {"Desktop", [] { return std::unique_ptr<Driver>(new DesktopDriver); }}};
}

}  // namespace NGuiTestSupport
