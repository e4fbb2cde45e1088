// What cannot go now goes when the system next starts (MOVEFILE_DELAY_UNTIL_REBOOT): the system keeps
// the removals in the order they were asked for, so a folder asked for after the files in it goes after
// them. Asking needs the right to write the machine's registry, which an uninstaller has.

#include <windows.h>

#include <vector>

#include "setup/system/NRemovalPlatform.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 code units here");

namespace {

std::vector<wchar_t> RemovalPlatformWide(const NString& text) {
    std::vector<wchar_t> units(static_cast<size_t>(text.Length()) + 1, L'\0');
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        units[static_cast<size_t>(i)] = static_cast<wchar_t>(c == u'/' ? u'\\' : c);
    }
    return units;
}

}  // namespace

bool NRemovalPlatform::RemoveWhenUnused(const NString& path) {
    const std::vector<wchar_t> wide = RemovalPlatformWide(path);
    const DWORD attributes = GetFileAttributesW(wide.data());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder ? RemoveDirectoryW(wide.data()) : DeleteFileW(wide.data())) return true;
    return MoveFileExW(wide.data(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}
