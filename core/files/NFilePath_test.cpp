#include <gtest/gtest.h>

#include "core/text/NStringTestSupport.h"
#include "core/containers/NDataBlock.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"

namespace {

std::string Show(const NString& s) { return NStringTestSupport::Utf8(s); }

#define EXPECT_TEXT(actual, expected) EXPECT_EQ(Show(actual), Show(NString(expected)))

struct SplitCase {
    const char* path;
    const char* directory;
    const char* fileName;
    const char* withoutExtension;
    const char* extension;
    const char* removedExtension;
};

TEST(NFilePath, SplitsAtTheLastSeparator) {
    const SplitCase cases[] = {
        {"file.txt", "", "file.txt", "file", "txt", "file"},
        {"C:/x/", "C:/x", "", "", "", "C:/x/"},
        {"C:\\Data\\", "C:\\Data", "", "", "", "C:\\Data\\"},
        {"a/b\\c/d", "a/b", "c/d", "c/d", "", "a/b\\c/d"},  // '\' wins over a later '/'
        {"a\\b/c.d", "a", "b/c.d", "b/c", "d", "a\\b/c"},
        {"C:/d/.dirsettings", "C:/d", ".dirsettings", "", "dirsettings", "C:/d/"},
        {"C:/d/a.tar.gz", "C:/d", "a.tar.gz", "a.tar", "gz", "C:/d/a.tar"},
        {"C:/d/name.", "C:/d", "name.", "name", "", "C:/d/name."},
        {"a.b/c", "a.b", "c", "c", "", "a.b/c"},  // a '.' in a directory never counts
        {"", "", "", "", "", ""},
        {"C:", "", "C:", "C:", "", "C:"},
        {"/", "", "", "", "", "/"},
        {"/usr/lib", "/usr", "lib", "lib", "", "/usr/lib"},
        {"a//b", "a/", "b", "b", "", "a//b"},
        {"../x.y", "..", "x.y", "x", "y", "../x"},
        {"..", "", "..", ".", "", ".."},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        NString path(c.path);
        EXPECT_TEXT(NFile::GetDirectory(path), c.directory);
        EXPECT_TEXT(NFile::GetFileName(path), c.fileName);
        EXPECT_TEXT(NFile::GetFileNameWithoutExtension(path), c.withoutExtension);
        EXPECT_TEXT(NFile::GetExtension(path), c.extension);
        EXPECT_TEXT(NFile::RemoveExtension(path), c.removedExtension);
        EXPECT_TEXT(path, c.path);
    }
}

TEST(NFilePath, SetsExtensions) {
    const char* cases[][3] = {
        {"a/b.txt", "xml", "a/b.xml"},
        {"a.d/b", "xml", "a.d/b.xml"},
        {"name", "x", "name.x"},
        {"name.", "x", "name.x"},
        {"a/.b", "x", "a/.x"},
        {".hidden", "x", ".x"},
        {"", "x", ".x"},
        {"a.b\\c", "x", "a.b\\c.x"},
        {"a\\b.c/d", "e", "a\\b.e"},  // the file name after '\' is b.c/d
        {"C:/a.tar.gz", "", "C:/a.tar."},
    };
    for (const auto& c : cases) EXPECT_TEXT(NFile::SetExtension(NString(c[0]), NString(c[1])), c[2]) << c[0];
}

TEST(NFilePath, ReplacesFileNames) {
    EXPECT_TEXT(NFile::ReplaceFileName(NString("name.txt"), NString("other.txt")), "other.txt");
    EXPECT_TEXT(NFile::ReplaceFileName(NString("C:/a/b.txt"), NString("c.txt")), "C:/a/c.txt");
    EXPECT_TEXT(NFile::ReplaceFileName(NString("C:\\a\\b.txt"), NString("c.txt")), "C:\\a/c.txt");
    EXPECT_TEXT(NFile::ReplaceFileName(NString("C:/a/b/"), NString("../c")), "C:/a/c");
}

TEST(NFilePath, MakesAbsolutePaths) {
    // The system's root form: "C:" on Windows, nothing before the first '/' on POSIX.
    const NString root = NFileSystem::IsRooted(NString("C:")) ? NString("C:") : NString();
    const NString cwd = NFile::GetCurrentDirectory();
    const char* rooted[][2] = {
        {"\\Data\\", "/Data"},
        {"/a/./b/../c//", "/a/./b/../c/"},  // one trailing '/' only; nothing else normalised
        {"/a\\b/c", "/a/b/c"},
        {"/a/", "/a"},
    };
    for (const auto& c : rooted)
        EXPECT_TEXT(NFile::MakeAbsolutePath(root + NString(c[0])), root + NString(c[1])) << c[0];

    const char* relative[][2] = {
        {"x", "/x"},
        {"a\\b\\", "/a/b"},
        {"./a", "/./a"},
        {"../a", "/../a"},
    };
    for (const auto& c : relative) EXPECT_TEXT(NFile::MakeAbsolutePath(NString(c[0])), cwd + NString(c[1])) << c[0];

    EXPECT_TEXT(NFile::MakeAbsolutePath(NString()), "");
}

TEST(NFilePath, CurrentDirectoryIsInTheLibrarysForm) {
    NString cwd = NFile::GetCurrentDirectory();
    ASSERT_FALSE(cwd.IsEmpty());
    EXPECT_TRUE(NFileSystem::IsRooted(cwd));
    for (int32_t i = 0; i < cwd.Length(); ++i) EXPECT_NE(cwd.CharAt(i), u'\\');
    if (cwd.Length() > 1) {
        EXPECT_NE(cwd.CharAt(cwd.Length() - 1), u'/');
    }
    EXPECT_TEXT(NFile::MakeAbsolutePath(cwd), cwd);
}

TEST(NFilePath, RelativePaths) {
    const char* cases[][3] = {
        {"C:/a/b/c", "C:/a/x", "../b/c"},
        {"C:/a/b", "C:/a", "b"},
        {"C:/a", "C:/a", ""},
        {"C:/Ab/c", "c:/aB", "c"},  // components compared without regard to case
        {"C:/a", "c:/A", ""},
        {"D:/a", "C:/a", "D:/a"},  // nothing in common: unchanged
        {"C:/a", "C:/a/b/c", "../.."},
        {"C:/a/b/c", "C:/a/b/d/e", "../../c"},
        {"C:/a//b", "C:/a", "b"},  // empty components drop out when joined
        {"/home/u/x", "/home/u", "x"},
        {"/x", "/y", "/x"},
    };
    for (const auto& c : cases)
        EXPECT_TEXT(NFile::GetRelativePath(NString(c[0]), NString(c[1])), c[2]) << c[0] << " against " << c[1];
    // Accents are folded as well.
    EXPECT_TEXT(NFile::GetRelativePath(NString(u"C:/Ärger/b"), NString(u"C:/ärger")), "b");
}

}  // namespace
