#pragma once
// Test helpers that differ per system (core/files/posix/NFileTestSupportPosix_test.cpp,
// core/files/win32/NFileTestSupportWin32_test.cpp). Test code only.

#include "core/text/NString.h"
#include "core/text/NStringList.h"

namespace NFileTestSupport {

// The running test executable.
NString ExecutablePath();
// The arguments this process was started with, the program first, as the
// system's own parser splits them.
void ProcessArguments(NStringList& arguments);
// Makes a file read-only (Windows attribute, POSIX permission bits).
void MakeReadOnly(const NString& path);

}  // namespace NFileTestSupport
