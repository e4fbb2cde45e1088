// Loadable modules: the calls a module and a host make to find themselves and load plug-ins.

#include <gtest/gtest.h>

#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"

namespace {

int32_t AFunctionOfThisProgram() { return 7; }

TEST(NFileSystemModules, TheModuleOfOwnCodeIsTheProgramItself) {
    void* own = NFileSystem::ModuleOfAddress(reinterpret_cast<const void*>(&AFunctionOfThisProgram));
    ASSERT_NE(own, nullptr);
    const NString byAddress = NFileSystem::ModuleFileName(own);
    const NString program = NFileSystem::ModuleFileName(nullptr);
    ASSERT_FALSE(program.IsEmpty());
    EXPECT_EQ(NFile::MakeAbsolutePath(byAddress), NFile::MakeAbsolutePath(program));
    EXPECT_TRUE(NFile::Exists(NFile::MakeAbsolutePath(program)));
    EXPECT_EQ(NFileSystem::ModuleOfAddress(nullptr), nullptr);
}

TEST(NFileSystemModules, FailuresGiveNullAndAReason) {
    EXPECT_EQ(NFileSystem::OpenLibrary("/no/such/folder/library.bin"), nullptr);
    EXPECT_FALSE(NFileSystem::LibraryErrorText().IsEmpty());
    EXPECT_EQ(NFileSystem::LibrarySymbol(nullptr, "anything"), nullptr);
    NFileSystem::CloseLibrary(nullptr);
}

}  // namespace
