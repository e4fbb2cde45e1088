#pragma once
// Where the tests find the plug-in modules the build lays beside them.

#include "core/text/NString.h"

// The absolute path of the module file `fileName` in the running program's folder, with the module
// loaded and kept loaded for the rest of the process: the library's load-time globals that are built
// once and never destroyed (the default library lock, the event processor) would be lost at every
// unload.
NString QdHeldModuleBesideProgram(const NString& fileName);
