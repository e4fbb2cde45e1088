// What the file services do on Windows in particular.

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "core/text/NStringTestSupport.h"
#include "core/containers/NDataBlock.h"
#include "core/files/NFileExecute.h"
#include "core/files/NFileSystem.h"
#include "core/text/NStringList.h"

// After <windows.h>: its macro would rename NFile::GetCurrentDirectory here.
#undef GetCurrentDirectory
#include "core/files/NFile.h"
#include "core/NException.h"
#include "core/files/NPath.h"

namespace {

std::string Win32FileShow(const NString& s) { return NStringTestSupport::Utf8(s); }

TEST(NFileWin32, DriveForms) {
    EXPECT_TRUE(NFile::IsDirectory(NString("Q:")));  // never asked of the system
    EXPECT_FALSE(NFile::IsAvailableDirectory(NString("Q:/x")));
    EXPECT_TRUE(NFile::IsAvailableDirectory(NString("C:/")));
    EXPECT_EQ(Win32FileShow(NFile::MakeAbsolutePath(NString("C:\\"))), "C:");
    EXPECT_EQ(Win32FileShow(NFile::MakeAbsolutePath(NString("C:\\Data\\"))), "C:/Data");
    EXPECT_EQ(Win32FileShow(NFile::MakeAbsolutePath(NString("C:name"))), "C:name");  // a drive makes it absolute
    EXPECT_EQ(Win32FileShow(NFile::MakeAbsolutePath(NString("\\\\server\\share"))),
              Win32FileShow(NFile::GetCurrentDirectory()) + "///server/share");
    NStringList drives;
    NFile::GetLogicalDrives(drives);
    bool hasC = false;
    for (const NString& d : drives) hasC |= Win32FileShow(d) == "C:";
    EXPECT_TRUE(hasC);
}

TEST(NFileWin32, UserFolderIsAboveTheDocuments) {
    EXPECT_EQ(Win32FileShow(NFile::GetSystemPath(2)), Win32FileShow(NFile::GetDirectory(NFile::GetSystemPath(4))));
}

// The system's own parser is the reference for the quoting.
TEST(NFileWin32, QuotingRoundTripsThroughTheSystemsParser) {
    const char16_t* tricky[] = {
        u"plain",        u"",         u"two words",           u"quote\"inside", u"\"",    u"\"\"",   u"trailing\\",
        u"trailing\\\\", u"a\\\\\"b", u"\\\\server\\share\\", u"tab\there",     u" lead", u"ünï €𝄞", u"a\\\" b",
    };
    NStringList arguments;
    for (const char16_t* t : tricky) arguments.Add(NString(t));
    NString line =
        NFileExecute::WindowsCommandLine(NString("C:/Program Files/x.exe"), arguments.Items(), arguments.Count());
    std::wstring wide;
    for (int32_t i = 0; i < line.Length(); ++i) wide += static_cast<wchar_t>(line.CharAt(i));
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(count, 1 + arguments.Count());
    EXPECT_EQ(std::wstring(argv[0]), L"C:/Program Files/x.exe");
    for (int i = 1; i < count; ++i) {
        EXPECT_TRUE(NString(reinterpret_cast<const char16_t*>(argv[i])) == arguments[i - 1])
            << Win32FileShow(arguments[i - 1]);
    }
    LocalFree(argv);
}

// A batch file gets its arguments as given, whatever the command interpreter
// would make of them; one it cannot be given safely is refused.
TEST(NFileWin32, BatchFilesRunWithoutInjection) {
    const NString root = CombinePaths(NFile::GetSystemPath(15), NString("qd-batch-test"));
    if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    NFile::CreatePath(CombinePaths(root, NString("a&b")));
    const NString batch = CombinePaths(root, NString("a&b/run.bat"));
    std::FILE* f = NFileSystem::OpenCFile(batch, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("@echo off\r\necho [%1][%2][%3]> args.txt\r\nexit /b 5\r\n", f);
    std::fclose(f);

    NStringList arguments;
    arguments.Add(NString("x&md,injected1"));
    arguments.Add(NString("a b"));
    arguments.Add(NString("plain"));
    EXPECT_EQ(NFile::Execute(batch, &arguments, root, true), 5);
    std::FILE* out = NFileSystem::OpenCFile(CombinePaths(root, NString("args.txt")), "rb");
    ASSERT_NE(out, nullptr);
    char text[128] = {};
    std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    EXPECT_STREQ(text, "[\"x&md,injected1\"][\"a b\"][plain]\r\n");

    NStringList hostile;
    hostile.Add(NString("a\" & md injected2 & \""));
    EXPECT_THROW(NFile::Execute(batch, &hostile, root, true), NException);
    EXPECT_THROW(NFile::Execute(CombinePaths(root, NString("missing.bat")), nullptr, root, true), NException);
    EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("injected1"))));
    EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("injected2"))));
    NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
}

}  // namespace
