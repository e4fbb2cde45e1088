#include "testhost/QdModulePath.h"

#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"

NString QdHeldModuleBesideProgram(const NString& fileName) {
    const NString program = NFileSystem::ModuleFileName(nullptr);
    const NString path = CombinePaths(NFile::GetDirectory(NFile::MakeAbsolutePath(program)), fileName);
    // One more load of a loaded library only counts up: it is never unloaded after this.
    NFileSystem::OpenLibrary(path);
    return path;
}
