#include "controls/trees/NDirectoryTreeShell.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "graphics/NBitmap.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 code units here");

bool NDirectoryTreeShell::LoadSmallIcon(const NString& path, NBitmap& icon) {
    // The shell takes backslashes only.
    std::wstring wide(static_cast<size_t>(path.Length()), L'\0');
    for (int32_t i = 0; i < path.Length(); ++i) {
        const char16_t c = path.CharAt(i);
        wide[static_cast<size_t>(i)] = static_cast<wchar_t>(c == u'/' ? u'\\' : c);
    }
    // A bare drive (C:) names the drive's current folder to the shell; its root is meant.
    if (wide.size() == 2 && wide[1] == L':') wide += L'\\';
    SHFILEINFOW info{};
    if (SHGetFileInfoW(wide.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON) == 0 ||
        info.hIcon == nullptr)
        return false;
    NBitmap loaded;
    const bool ok = loaded.LoadFromIcon(info.hIcon);
    DestroyIcon(info.hIcon);
    if (!ok) return false;
    icon.CopyFrom(loaded);
    return true;
}
