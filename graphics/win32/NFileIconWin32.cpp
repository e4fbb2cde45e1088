#include "graphics/NFileIcon.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "core/files/NFile.h"
#include "graphics/bitmaps/NBitmap.h"

namespace {

// The shell wants the system's own separators; a bare drive (C:) and a folder are asked for with a trailing
// one.
std::wstring FileIconShellPath(const NString& path) {
    std::wstring out;
    const int32_t n = path.Length();
    out.reserve(size_t(n) + 1);
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = path.CharAt(i);
        out.push_back(c == u'/' ? L'\\' : static_cast<wchar_t>(c));
    }
    const bool drive = n == 2 && path.CharAt(1) == u':';
    if (drive || NFile::IsDirectory(path)) out.push_back(L'\\');
    return out;
}

}  // namespace

bool GetSystemFileIcon(const NString& path, int32_t size, NBitmap& icon) noexcept {
    // An empty path names no file: the shell is not asked to guess one (it would answer for the current
    // drive's root).
    if (path.IsEmpty()) return false;
    try {
        const std::wstring shellPath = FileIconShellPath(path);
        SHFILEINFOW info{};
        const UINT flags = SHGFI_ICON | (size <= 24 ? SHGFI_SMALLICON : SHGFI_LARGEICON);
        if (SHGetFileInfoW(shellPath.c_str(), 0, &info, sizeof info, flags) == 0 || info.hIcon == nullptr) return false;
        // Read into a bitmap of its own, so that an icon that cannot be read leaves the caller's as it was.
        NBitmap loaded;
        bool done = false;
        try {
            done = loaded.LoadFromIcon(info.hIcon);
        } catch (...) {
            done = false;
        }
        DestroyIcon(info.hIcon);
        if (done) icon.CopyFrom(loaded);
        return done;
    } catch (...) {
        return false;
    }
}
