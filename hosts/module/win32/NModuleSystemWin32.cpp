#include <windows.h>
#include <objbase.h>

#include <string>

#include "hosts/module/NModuleSystem.h"

namespace NModuleSystem {

void StartComponentServices() noexcept { CoInitialize(nullptr); }

void StopComponentServices() noexcept { CoUninitialize(); }

void ShowFatalMessage(const NString& text) noexcept {
    try {
        std::wstring wide;
        for (int32_t i = 0; i < text.Length(); ++i) wide.push_back(static_cast<wchar_t>(text.CharAt(i)));
        MessageBoxW(nullptr, wide.c_str(), nullptr, MB_OK | MB_ICONWARNING);
    } catch (...) {
    }
}

}  // namespace NModuleSystem
