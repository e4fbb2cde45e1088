// The load and unload hooks of a shared object built on the class library: what the DLL entry does on
// Windows (win32/NDllMainWin32.cpp). Every host, VST2 or VST3, maps the object before it calls any
// entry, so the hooks run before any of the library's code: the processor's features are recorded and
// the vector library's code path is chosen before the first vector operation. The same object
// answers a VST3 host's module entry and exit, which a Linux host calls after loading and before
// unloading; the module needs nothing more from them. Alone in its object, pulled into the link by
// those two exports: a program that links the library never runs the hooks.

#include "core/files/NFileSystem.h"
#include "hosts/module/NLibraryEntry.h"

namespace {

// Before every load-time global of default priority, some of which may already run vector code.
[[gnu::constructor(101)]] void LibraryLoaded() {
    NLibraryProcessAttach(NFileSystem::ModuleOfAddress(reinterpret_cast<const void*>(&LibraryLoaded)));
}

// Before the load-time globals are destroyed, as the Windows entry's process detach comes first.
[[gnu::destructor]] void LibraryUnloading() { NLibraryProcessDetach(); }

}  // namespace

extern "C" {

bool ModuleEntry(void*) { return true; }
bool ModuleExit() { return true; }

}  // extern "C"
