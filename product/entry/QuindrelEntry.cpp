// The entry file of the plug-in module Quindrel (Quindrel.dll on Windows; on Linux one shared object
// that serves as the VST2 plug-in and, inside its bundle, as the VST3 module). The host entries
// themselves (VSTPluginMain, GetPluginFactory, InitDll, ExitDll) live with the host adapters and the
// plug-in object with the product library; this file ties them together and adds what only a VST3
// bundle on Linux asks for.

#include "hosts/NPluginObjectFactory.h"

// Both host entries create the plug-in through this routine of the product library. Naming it here
// makes the linker take the product's object before it reaches the entries that call it.
[[gnu::used]] static NAudioPlugin* (*const pluginObjectFactory)() = &CreatePluginObject;

extern "C" {

// The hooks a Linux host calls right after loading the module and right before unloading it. Nothing
// to do: the module object is created by the first instance that needs it and destroyed with the last.
bool ModuleEntry(void*) { return true; }
bool ModuleExit() { return true; }

}  // extern "C"
