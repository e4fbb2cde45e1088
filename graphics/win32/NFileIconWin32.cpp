#include "graphics/NFileIcon.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "graphics/bitmaps/NBitmap.h"

namespace {

// The shell wants the system's own separators; a bare drive (C:) needs its root separator.
std::wstring FileIconShellPath(const NString& path) {
    std::wstring out;
    const int32_t n = path.Length();
    out.reserve(size_t(n) + 1);
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = path.CharAt(i);
        out.push_back(c == u'/' ? L'\\' : static_cast<wchar_t>(c));
    }
    if (n == 2 && path.CharAt(1) == u':') out.push_back(L'\\');
    return out;
}

}  // namespace

bool GetFileIcon(const NString& path, int32_t size, NBitmap& icon) noexcept {
    icon.Free();
    if (path.IsEmpty()) return false;
    try {
        const std::wstring shellPath = FileIconShellPath(path);
        SHFILEINFOW info{};
        const UINT flags = SHGFI_ICON | (size <= 16 ? SHGFI_SMALLICON : SHGFI_LARGEICON);
        if (SHGetFileInfoW(shellPath.c_str(), 0, &info, sizeof info, flags) == 0 || info.hIcon == nullptr) return false;
        bool loaded = false;
        try {
            loaded = icon.LoadFromIcon(info.hIcon);
        } catch (...) {
            loaded = false;
        }
        DestroyIcon(info.hIcon);
        if (!loaded) icon.Free();
        return loaded;
    } catch (...) {
        icon.Free();
        return false;
    }
}
