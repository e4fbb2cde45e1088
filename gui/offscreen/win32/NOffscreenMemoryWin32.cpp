#include "gui/offscreen/NOffscreenMemory.h"

#include <windows.h>

// The system copies from our own process and refuses an address it cannot read.
bool NOffscreenCopyIfReadable(const void* address, void* out, size_t size) noexcept {
    if (address == nullptr || out == nullptr || size == 0 || size > 4096) return false;
    SIZE_T read = 0;
    return ReadProcessMemory(GetCurrentProcess(), address, out, size, &read) != 0 && read == size;
}
