// The DLL entry. Alone in its file so that only a DLL, whose start-up code asks for DllMain, links it.

#include <windows.h>

#include "hosts/module/NLibraryEntry.h"
#include "hosts/module/NModuleSystem.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    try {
        switch (reason) {
        case DLL_PROCESS_DETACH: NLibraryProcessDetach(); return TRUE;
        case DLL_PROCESS_ATTACH: NLibraryProcessAttach(instance); return TRUE;
        default: return TRUE;
        }
    } catch (...) {
        NModuleSystem::ShowFatalMessage("Fatal exception occured. Please contact the developer.");
        return FALSE;
    }
}
