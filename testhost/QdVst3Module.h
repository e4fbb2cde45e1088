#pragma once
// The system-specific steps around a VST3 module's factory: after loading, Linux modules expect
// `ModuleEntry`(library handle) and Windows modules `InitDll`(); before unloading `ModuleExit`() or
// `ExitDll`(). One implementation per system (posix/, win32/).

// Calls the module's entry when it exports one; false when the entry reports a failure.
bool QdEnterVst3Module(void* library);
// Calls the module's exit when it exports one.
void QdExitVst3Module(void* library);

#include "core/text/NString.h"

// The module file inside a VST3 bundle folder ("Name.vst3"): Contents/x86_64-linux/Name.so, or
// Contents/x86_64-win/Name.vst3 on Windows. A path that is no folder is returned as it is.
NString QdVst3BundleBinary(const NString& path);
