#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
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

NString QdVst3BundleBinary(const NString& path) {
    if (!NFile::IsDirectory(path)) return path;
    return CombinePaths(CombinePaths(path, "Contents/x86_64-linux"), NFile::GetFileNameWithoutExtension(path) + ".so");
}
