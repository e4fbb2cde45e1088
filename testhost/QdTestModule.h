#pragma once
// Plug-in modules that tests build beside their test program.

#include "core/text/NString.h"

// The absolute path of the module file built in the running program's folder. The module is loaded
// here and kept loaded for the rest of the process: the class library's load-time globals that are
// built once and never destroyed would be lost at every unload.
NString QdTestModulePath(const char* fileName);
