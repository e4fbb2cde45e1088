#include <cstdio>

#include "hosts/module/NModuleSystem.h"

namespace NModuleSystem {

void StartComponentServices() noexcept {}

void StopComponentServices() noexcept {}

void ShowFatalMessage(const NString& text) noexcept {
    try {
        NDataBlockHolder bytes = text.ToUTF8(true);
        std::fprintf(stderr, "%s\n", reinterpret_cast<const char*>(bytes->data));
    } catch (...) {
    }
}

}  // namespace NModuleSystem
