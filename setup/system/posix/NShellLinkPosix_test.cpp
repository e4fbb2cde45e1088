#include "setup/system/NShellLinkPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/files/NFileTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "setup/system/NLinks.h"

namespace {

using ShellLinkPosixTest = NHelpTestSupport::FolderTest;

// The stand-in records what a shell link would hold: the target in the system's form, the
// arguments, the description (the target when none is given) and the target's folder.
TEST_F(ShellLinkPosixTest, TheStandInRecordsTheLinksFields) {
    const NString target = CombinePaths(root, NString("Quindrel.exe"));
    CreateFileLink(target, CombinePaths(root, NString("a")), NString("-x"), NString(u"Läuft"));
    CreateFileLink(target, CombinePaths(root, NString("b")), NString(), NString());
    NString system = target;
    system.ReplaceChar(u'/', NString("\\"));
    const std::string t = NStringTestSupport::Utf8(system),
                      folder = NStringTestSupport::Utf8(NFile::GetDirectory(system));
    EXPECT_EQ(NFileTestSupport::ReadFileBytes(CombinePaths(root, NString("a.lnk"))),
              "[ShellLink]\nTarget=" + t + "\nArguments=-x\nDescription=Läuft\nWorkingDirectory=" + folder + "\n");
    EXPECT_EQ(NFileTestSupport::ReadFileBytes(CombinePaths(root, NString("b.lnk"))),
              "[ShellLink]\nTarget=" + t + "\nArguments=\nDescription=" + t + "\nWorkingDirectory=" + folder + "\n");
}

}  // namespace
