#pragma once
// The shell's icon of a file or folder, for the lists that show files. One implementation per system:
// graphics/win32/NFileIconWin32.cpp asks the shell; graphics/posix/NFileIconPosix.cpp has none to give
// (desktop icon themes are no service a plug-in can count on), so lists there show names alone.

#include <cstdint>

#include "core/text/NString.h"

class NBitmap;

// Fills icon with the icon the system shows for the path (a file, a folder or a drive in the library's
// own form), small (16 pixels) for a size up to 16, else large. False, with icon empty, when the system
// gives none. GUI thread; never throws.
bool GetFileIcon(const NString& path, int32_t size, NBitmap& icon) noexcept;
