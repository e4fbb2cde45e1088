#pragma once
// The library's life as the system loader sees it: attached (processor features recorded, the
// vector library's code path chosen, the instance handle kept) and detached (threads are then
// terminated instead of waited for, and the module is destroyed). The Windows DLL entry calls these
// (win32/NDllMainWin32.cpp); a shared object's entry file does the same from its load and unload
// hooks.

// Records the processor flags, has the vector library choose its code path and keeps the handle
// (null: the main program).
void NLibraryProcessAttach(void* instance);
// Sets the detaching flag and destroys the module.
void NLibraryProcessDetach() noexcept;
// The handle recorded by NLibraryProcessAttach (null before it, or for the main program).
void* NLibraryInstance() noexcept;
