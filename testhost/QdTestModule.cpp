#include "testhost/QdTestModule.h"

#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"

NString QdTestModulePath(const char* fileName) {
    const NString program = NFileSystem::ModuleFileName(nullptr);
    const NString path =
        CombinePaths(NFile::GetDirectory(NFile::MakeAbsolutePath(program)), NString::CopyText(fileName));
    // Each call adds one more hold on the module; none is ever given back.
    (void)NFileSystem::OpenLibrary(path);
    return path;
}
