#include "hosts/vst2/NVst2HostWindows.h"

#include <windows.h>

namespace {

bool NVst2HostWindowsIsMdiClient(HWND window) {
    wchar_t name[64] = {};
    if (GetClassNameW(window, name, 64) == 0) return false;
    return lstrcmpiW(name, L"MDIClient") == 0;
}

// The new outer size without moving the window, changing its z-order or activating it.
void NVst2HostWindowsResize(HWND window, int32_t width, int32_t height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool ResizeHostWindows(void* editorWindow, int32_t width, int32_t height) {
    HWND window = static_cast<HWND>(editorWindow);
    if (window == nullptr) return false;
    HWND p = GetParent(window);
    const int32_t border = 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
    int32_t dx = 0;
    int32_t dy = 0;
    if (border != 0) {
        for (;;) {
            if (p == nullptr) return true;
            HWND g = GetParent(p);
            if (g == nullptr || NVst2HostWindowsIsMdiClient(g)) break;
            RECT pr{};
            RECT gr{};
            GetWindowRect(p, &pr);
            GetWindowRect(g, &gr);
            NVst2HostWindowsResize(p, width + dx + 1, height + dy + 1);
            dx += (gr.right - gr.left) - (pr.right - pr.left);
            dy += (gr.bottom - gr.top) - (pr.bottom - pr.top);
            // Far more than decorations: the parent is no frame of ours to fit.
            if (dx > 80 || dy > 80) return true;
            if (dx < 0) dx = 0;
            if (dy < 0) dy = 0;
            p = g;
            if (dx == border) break;
        }
    }
    if (p != nullptr) NVst2HostWindowsResize(p, width + dx + 1, height + dy + 1);
    return true;
}
