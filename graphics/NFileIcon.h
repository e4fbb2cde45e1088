#pragma once
// The picture of a file or folder, for the lists that show files. A folder may carry its own picture: the PNG
// file ".directoryicon" in it, which also serves every folder below it that has none. Otherwise the system's
// icon: graphics/win32/NFileIconWin32.cpp asks the shell; graphics/posix/NFileIconPosix.cpp has none to give
// (desktop icon themes are no service a plug-in can count on), so lists there show names alone.

#include <cstdint>

#include "core/text/NString.h"

class NBitmap;

// NFile::GetFileIcon, kept here beside the bitmaps it fills rather than in the file layer.
// Fills icon with the picture of the path (a file, a folder or a drive in the library's own form): for a
// folder on an answering volume, the first readable ".directoryicon" of the folder or of a folder above it,
// up to the drive (a damaged one is passed over); otherwise the system's icon, small (16 pixels) for a size
// up to 24, else large. False, with icon left as it was, when there is none. Nothing is cached: every call
// asks the file system and the system again. GUI thread; never throws.
bool GetFileIcon(const NString& path, int32_t size, NBitmap& icon) noexcept;

// The system's own icon of the path, as GetFileIcon takes it when no folder picture applies; one
// implementation per system. False, with icon left as it was, when the system gives none.
bool GetSystemFileIcon(const NString& path, int32_t size, NBitmap& icon) noexcept;
