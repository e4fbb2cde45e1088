// The entry file of the plug-in module Quindrel (Quindrel.dll on Windows; on Linux one shared object
// that serves as the VST2 plug-in and, inside its bundle, as the VST3 module). The host entries
// themselves (VSTPluginMain, GetPluginFactory, InitDll, ExitDll, and on Linux ModuleEntry and
// ModuleExit with the load hooks) live with the host adapters and the module object, the plug-in
// object with the product library; this file ties them together.

#include "hosts/NPluginObjectFactory.h"

// Both host entries create the plug-in through this routine of the product library. Naming it here
// makes the linker take the product's object before it reaches the entries that call it.
[[gnu::used]] static NAudioPlugin* (*const pluginObjectFactory)() = &CreatePluginObject;
