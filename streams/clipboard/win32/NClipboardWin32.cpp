// The system clipboard, through movable shared global memory.

#include <windows.h>

#include <cstring>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "streams/clipboard/NClipboard.h"

namespace {

// The message, then the system's wording of the last error (read first).
[[noreturn]] void ThrowClipboardError(const char* message) {
    NString system = SystemErrorText();
    NThrowGeneral(TranslateText(message) + system);
}

// The same for an error met while the clipboard is open or memory is held:
// the clean-up runs before anything that could fail, and the error code is
// put back for the message.
[[noreturn]] void ThrowClipboardErrorAfter(const char* message, DWORD error) {
    SetLastError(error);
    ThrowClipboardError(message);
}

}  // namespace

void NClipboard::SetData(uint32_t format, NDataBlockHolder block) {
    if (block.Get() == nullptr || block->size <= 0) return;

    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(block->size));
    if (memory == nullptr) ThrowClipboardError("System memory error occured. ");
    void* bytes = GlobalLock(memory);
    if (bytes == nullptr) {
        DWORD error = GetLastError();
        GlobalFree(memory);
        ThrowClipboardErrorAfter("System memory error occured. ", error);
    }
    std::memcpy(bytes, block->data, static_cast<size_t>(block->size));
    GlobalUnlock(memory);

    if (!OpenClipboard(nullptr)) {
        DWORD error = GetLastError();
        GlobalFree(memory);
        ThrowClipboardErrorAfter("Error opening system clipboard. ", error);
    }
    if (SetClipboardData(format, memory) == nullptr) {
        DWORD error = GetLastError();
        CloseClipboard();
        GlobalFree(memory);
        ThrowClipboardErrorAfter("Error accessing clipboard. ", error);
    }
    // The clipboard owns the memory now.
    CloseClipboard();
}

void NClipboard::Clear() {
    if (!OpenClipboard(nullptr)) ThrowClipboardError("Error opening system clipboard. ");
    if (!EmptyClipboard()) {
        DWORD error = GetLastError();
        CloseClipboard();
        ThrowClipboardErrorAfter("Error accessing clipboard. ", error);
    }
    CloseClipboard();
}

void NClipboard::GetData(uint32_t format, NDataBlockHolder& block) {
    if (!OpenClipboard(nullptr)) ThrowClipboardError("Error accessing clipboard. ");
    HANDLE memory = GetClipboardData(format);
    if (memory == nullptr) {
        DWORD error = GetLastError();
        CloseClipboard();
        ThrowClipboardErrorAfter("No data present in clipboard. ", error);
    }
    const void* bytes = GlobalLock(memory);
    if (bytes == nullptr) {
        DWORD error = GetLastError();
        CloseClipboard();
        ThrowClipboardErrorAfter("System memory error occured. ", error);
    }
    SIZE_T size = GlobalSize(memory);
    try {
        StoreInBlock(block, bytes, size);
    } catch (...) {
        GlobalUnlock(memory);
        CloseClipboard();
        throw;
    }
    GlobalUnlock(memory);
    CloseClipboard();
}

uint32_t RegisterClipboardFormatName(const NString& name) {
    NDataBlockHolder wide(NString::WidenToUTF16Data(name, true));
    return RegisterClipboardFormatW(reinterpret_cast<const wchar_t*>(wide->data));
}
