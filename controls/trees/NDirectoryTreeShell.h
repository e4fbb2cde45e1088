#pragma once
// The system shell's side of the directory tree: the small icon the shell shows for a file or folder. One
// implementation per system (controls/trees/win32/, controls/trees/posix/).

#include "core/text/NString.h"

class NBitmap;

namespace NDirectoryTreeShell {

// Fills icon with the shell's small (16-pixel) icon of the path; false, with icon left as it was, when the
// shell has none (always on POSIX, which has no shell icons to ask for).
bool LoadSmallIcon(const NString& path, NBitmap& icon);

}  // namespace NDirectoryTreeShell
