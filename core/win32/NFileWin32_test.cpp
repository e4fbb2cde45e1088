// What the file services do on Windows in particular.

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "core/NDataBlock.h"
#include "core/NFileExecute.h"
#include "core/NFileSystem.h"
#include "core/NStringList.h"

// After <windows.h>: its macro would rename NFile::GetCurrentDirectory here.
#undef GetCurrentDirectory
#include "core/NFile.h"

namespace {

std::string Show(const NString& s) {
    NDataBlockHolder utf8(s.ToUTF8(false));
    return std::string(reinterpret_cast<const char*>(utf8->data), static_cast<size_t>(utf8->size));
}

TEST(NFileWin32, DriveForms) {
    EXPECT_TRUE(NFile::IsDirectory(NString("Q:")));  // never asked of the system
    EXPECT_FALSE(NFile::IsAvailableDirectory(NString("Q:/x")));
    EXPECT_TRUE(NFile::IsAvailableDirectory(NString("C:/")));
    EXPECT_EQ(Show(NFile::MakeAbsolutePath(NString("C:\\"))), "C:");
    EXPECT_EQ(Show(NFile::MakeAbsolutePath(NString("C:\\Data\\"))), "C:/Data");
    EXPECT_EQ(Show(NFile::MakeAbsolutePath(NString("C:name"))), "C:name");  // a drive makes it absolute
    EXPECT_EQ(Show(NFile::MakeAbsolutePath(NString("\\\\server\\share"))),
              Show(NFile::GetCurrentDirectory()) + "///server/share");
    NStringList drives;
    NFile::GetLogicalDrives(drives);
    bool hasC = false;
    for (const NString& d : drives) hasC |= Show(d) == "C:";
    EXPECT_TRUE(hasC);
}

TEST(NFileWin32, UserFolderIsAboveTheDocuments) {
    EXPECT_EQ(Show(NFile::GetSystemPath(2)), Show(NFile::GetDirectory(NFile::GetSystemPath(4))));
}

// The system's own parser is the reference for the quoting.
TEST(NFileWin32, QuotingRoundTripsThroughTheSystemsParser) {
    const char16_t* tricky[] = {
        u"plain", u"", u"two words", u"quote\"inside", u"\"", u"\"\"", u"trailing\\", u"trailing\\\\",
        u"a\\\\\"b", u"\\\\server\\share\\", u"tab\there", u" lead", u"ünï €𝄞", u"a\\\" b",
    };
    NStringList arguments;
    for (const char16_t* t : tricky) arguments.Add(NString(t));
    NString line = NFileExecute::WindowsCommandLine(NString("C:/Program Files/x.exe"), arguments.Items(),
                                                    arguments.Count());
    std::wstring wide;
    for (int32_t i = 0; i < line.Length(); ++i) wide += static_cast<wchar_t>(line.CharAt(i));
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(count, 1 + arguments.Count());
    EXPECT_EQ(std::wstring(argv[0]), L"C:/Program Files/x.exe");
    for (int i = 1; i < count; ++i) {
        EXPECT_TRUE(NString(reinterpret_cast<const char16_t*>(argv[i])) == arguments[i - 1])
            << Show(arguments[i - 1]);
    }
    LocalFree(argv);
}

}  // namespace
