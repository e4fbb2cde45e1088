#include <windows.h>

#include <chrono>

#include "testhost/QdEditorWindow.h"

namespace {

const wchar_t* const QdEditorWindowClass = L"QdHostEditorWindow";

LRESULT CALLBACK QdEditorWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The host ends the session itself: the close box does nothing.
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring QdEditorWindowWide(const std::string& text) {
    std::wstring wide;
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 1) return wide;
    wide.resize(static_cast<size_t>(n - 1));
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    return wide;
}

class QdEditorWindowWin32 final : public QdEditorWindow {
public:
    explicit QdEditorWindowWin32(HWND window) : window_(window) {}
    ~QdEditorWindowWin32() override { DestroyWindow(window_); }

    void* NativeParent() override { return window_; }

    void Resize(int32_t width, int32_t height) override {
        RECT outer{0, 0, width, height};
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE)));
        SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Run(int32_t ms, const std::function<void()>& idle) override {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        auto nextIdle = std::chrono::steady_clock::now();
        for (;;) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= end) break;
            if (now >= nextIdle) {
                if (idle) idle();
                nextIdle = now + std::chrono::milliseconds(20);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    }

    bool Capture(QdPicture& picture, std::string& error) override {
        RECT client{};
        GetClientRect(window_, &client);
        POINT origin{0, 0};
        ClientToScreen(window_, &origin);
        const int32_t width = client.right - client.left;
        const int32_t height = client.bottom - client.top;
        if (width <= 0 || height <= 0) {
            error = "the host's window has no client area";
            return false;
        }
        // What the screen shows over the client area: the editor as the window system put it there.
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // rows top down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bool copied = false;
        if (bitmap != nullptr && bits != nullptr) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            copied = BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY | CAPTUREBLT) != 0;
            GdiFlush();
            if (copied) {
                const auto* words = static_cast<const uint32_t*>(bits);
                picture.width = width;
                picture.height = height;
                picture.pixels.assign(words, words + static_cast<size_t>(width) * static_cast<size_t>(height));
                for (uint32_t& word : picture.pixels) word |= 0xFF000000u;  // the screen has no alpha
            }
            SelectObject(memory, old);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        if (!copied) error = "the screen could not be read";
        return copied;
    }

private:
    HWND window_;
};

}  // namespace

std::unique_ptr<QdEditorWindow> QdEditorWindow::Create(const std::string& title, int32_t width, int32_t height,
                                                       std::string& error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "no window of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return nullptr;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    if (!GetClassInfoExW(instance, QdEditorWindowClass, &windowClass)) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &QdEditorWindowProcedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = QdEditorWindowClass;
        if (RegisterClassExW(&windowClass) == 0) {
            error = "the host's window class could not be registered";
            return nullptr;
        }
    }
    // At the screen's top-left corner, so that the whole editor lies on the screen.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    HWND window =
        CreateWindowExW(0, QdEditorWindowClass, QdEditorWindowWide(title).c_str(), style, 0, 0,
                        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        error = "the host's window could not be made";
        return nullptr;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return std::make_unique<QdEditorWindowWin32>(window);
}
