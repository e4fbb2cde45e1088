#pragma once
// The system-specific steps around a VST3 module's factory: after loading, Linux modules expect
// `ModuleEntry`(library handle) and Windows modules `InitDll`(); before unloading `ModuleExit`() or
// `ExitDll`(). One implementation per system (posix/, win32/).

// Calls the module's entry when it exports one; false when the entry reports a failure.
bool QdEnterVst3Module(void* library);
// Calls the module's exit when it exports one.
void QdExitVst3Module(void* library);
