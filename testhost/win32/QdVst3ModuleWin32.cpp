#include "core/files/NFileSystem.h"
#include "hosts/vst3/Vst3Abi.h"
#include "testhost/QdVst3Module.h"

bool QdEnterVst3Module(void* library) {
    auto entry = reinterpret_cast<Vst3InitDllFunction>(NFileSystem::LibrarySymbol(library, "InitDll"));
    return entry == nullptr || entry();
}

void QdExitVst3Module(void* library) {
    auto exit = reinterpret_cast<Vst3InitDllFunction>(NFileSystem::LibrarySymbol(library, "ExitDll"));
    if (exit != nullptr) exit();
}
