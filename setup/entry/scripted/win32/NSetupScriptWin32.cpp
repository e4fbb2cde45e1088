// The driver on the desktop window system: input is posted to the native windows as the system posts real
// input (the path from the message queue on), the ticks come from a thread timer, which every message loop
// of the thread delivers, and a picture is taken by whoever reads the display (NSetupScript.h).

#include <windows.h>

#include <fstream>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "gui/control/NControl.h"
#include "gui/windows/NWindowSystem.h"
#include "setup/entry/scripted/NSetupScript.h"

namespace {

void (*setupScriptTick)() = nullptr;

void CALLBACK SetupScriptTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (setupScriptTick != nullptr) setupScriptTick();
}

HWND SetupScriptHandle(NWindowSystem& system, NControl* window) {
    void* handle = nullptr;
    system.GetNativeHandle(window, handle);
    return static_cast<HWND>(handle);
}

std::string SetupScriptNarrow(const NString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text.CharAt(i) < 128 ? text.CharAt(i) : '_');
    return out;
}

}  // namespace

void NSetupScriptPlatform::StartTicks(NWindowSystem&, void (*tick)()) {
    setupScriptTick = tick;
    SetTimer(nullptr, 0, 50, &SetupScriptTimer);
}

void NSetupScriptPlatform::Click(NWindowSystem& system, NControl* window, int32_t x, int32_t y) {
    HWND handle = SetupScriptHandle(system, window);
    if (handle == nullptr) return;
    POINT screen{x, y};
    ClientToScreen(handle, &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    PostMessageW(handle, WM_MOUSEMOVE, 0, at);
    PostMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(handle, WM_LBUTTONUP, 0, at);
}

void NSetupScriptPlatform::Key(NWindowSystem& system, NControl* window, uint32_t key) {
    HWND handle = SetupScriptHandle(system, window);
    if (handle == nullptr) return;
    PostMessageW(handle, WM_KEYDOWN, key, 1);
    PostMessageW(handle, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void NSetupScriptPlatform::Character(NWindowSystem& system, NControl* window, char16_t character) {
    HWND handle = SetupScriptHandle(system, window);
    if (handle != nullptr) PostMessageW(handle, WM_CHAR, character, 1);
}

bool NSetupScriptPlatform::Shot(NWindowSystem& system, NControl* window, const NString& folder, const NString& name) {
    if (folder.IsEmpty()) return true;
    const std::string base = SetupScriptNarrow(CombinePaths(folder, name));
    if (NFile::Exists(CombinePaths(folder, name + NString(".done")))) return true;
    const std::string ready = base + ".ready";
    if (NFile::Exists(CombinePaths(folder, name + NString(".ready")))) return false;
    HWND handle = SetupScriptHandle(system, window);
    RECT rect{};
    if (handle == nullptr || !GetWindowRect(handle, &rect)) return false;
    {
        std::ofstream file(ready + ".part", std::ios::binary);
        file << "window " << rect.left << ' ' << rect.top << ' ' << (rect.right - rect.left) << ' '
             << (rect.bottom - rect.top) << '\n';
    }
    MoveFileExA((ready + ".part").c_str(), ready.c_str(), MOVEFILE_REPLACE_EXISTING);
    return false;
}
