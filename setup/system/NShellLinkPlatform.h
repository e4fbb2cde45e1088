#pragma once
// The system's side of the shell links: setup/system/win32/NShellLinkWin32.cpp (the shell's
// link object) and setup/system/posix/NShellLinkPosix.cpp (a text file of our own that
// records the same fields, where no shell reads links).

#include "core/text/NString.h"

namespace NShellLinkPlatform {

// Saves a shell link to linkFile (with its extension). target uses '\' separators. False
// when the link object cannot be made or saved (the system's last error tells why);
// throws "Could not resolve path {0}." when the shell cannot name the target.
bool SaveShellLink(const NString& target, const NString& linkFile, const NString& arguments, const NString& description,
                   const NString& workingDirectory);

}  // namespace NShellLinkPlatform
