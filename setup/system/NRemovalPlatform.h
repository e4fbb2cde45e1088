#pragma once
// The system's side of removing what a running program holds: setup/system/win32/NRemovalPlatformWin32.cpp
// and setup/system/posix/NRemovalPlatformPosix.cpp. The uninstaller runs from the installation's own
// program file, which Windows lets nobody delete while it runs.

#include "core/text/NString.h"

namespace NRemovalPlatform {

// Removes the file, or the folder when it is empty, at once when the system lets it go. Where a running
// program still holds it (on Windows the running program's own file, and the folder around it), the
// removal is left to the system's next start instead. False when neither is possible (a folder that holds
// other files, no rights). Never throws but out of memory.
bool RemoveWhenUnused(const NString& path);

}  // namespace NRemovalPlatform
