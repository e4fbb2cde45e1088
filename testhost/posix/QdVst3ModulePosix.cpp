#include "core/files/NFileSystem.h"
#include "hosts/vst3/Vst3Abi.h"
#include "testhost/QdVst3Module.h"

bool QdEnterVst3Module(void* library) {
    auto entry = reinterpret_cast<Vst3ModuleEntryFunction>(NFileSystem::LibrarySymbol(library, "ModuleEntry"));
    return entry == nullptr || entry(library);
}

void QdExitVst3Module(void* library) {
    auto exit = reinterpret_cast<Vst3ModuleExitFunction>(NFileSystem::LibrarySymbol(library, "ModuleExit"));
    if (exit != nullptr) exit();
}
