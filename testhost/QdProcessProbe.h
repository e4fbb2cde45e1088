#pragma once
// What a test can see of its own process from outside the code under test: its threads, the memory
// it holds, and whether a module file is mapped. One implementation per system (posix/, win32/).

#include <cstdint>

#include "core/text/NString.h"

// The threads the process has right now; -1 when the system does not tell.
int32_t QdProcessThreadCount();
// Bytes of memory the process holds for its own data: the allocator's bytes in use under a
// sanitizer, else the heap's bytes in use (POSIX) or the private bytes (Windows); -1 when unknown.
int64_t QdProcessMemoryInUse();
// Whether the module file at the path is still mapped into the process.
bool QdModuleIsLoaded(const NString& path);
