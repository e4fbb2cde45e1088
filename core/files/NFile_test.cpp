#include "core/text/NStringTestSupport.h"
#include "core/files/NFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/containers/NDataBlock.h"
#include "core/NException.h"
#include "core/files/NFileExecute.h"
#include "core/files/NFileSystem.h"
#include "core/files/NFileTestSupport.h"
#include "core/files/NPath.h"

namespace {

std::string FileShow(const NString& s) { return NStringTestSupport::Utf8(s); }

// The test executable doubles as the program that Execute starts: given
// "--qd-echo-arguments <file>", it writes its working directory and its further
// arguments to <file> (UTF-8, each followed by a 0 byte) and exits with code 7,
// before any test runs.
const bool echoChild = [] {
    NStringList arguments;
    NFileTestSupport::ProcessArguments(arguments);
    if (arguments.Count() < 3 || !(arguments[1] == NString("--qd-echo-arguments"))) return false;
    std::FILE* f = NFileSystem::OpenCFile(arguments[2], "wb");
    if (f == nullptr) std::_Exit(3);
    auto put = [f](const NString& s) {
        std::string bytes = FileShow(s);
        std::fwrite(bytes.data(), 1, bytes.size() + 1, f);  // with its 0 byte
    };
    put(NFile::GetCurrentDirectory());
    for (int32_t i = 3; i < arguments.Count(); ++i) put(arguments[i]);
    std::fclose(f);
    std::_Exit(7);
}();

std::string ReadAll(const NString& path) {
    std::string bytes;
    std::FILE* f = NFileSystem::OpenCFile(path, "rb");
    if (f == nullptr) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

void WriteAll(const NString& path, const std::string& bytes) {
    std::FILE* f = NFileSystem::OpenCFile(path, "wb");
    ASSERT_NE(f, nullptr) << FileShow(path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string Message(const NException& e) { return FileShow(e.Message()); }

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// A fresh folder in the temporary folder for each test, removed afterwards.
class NFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        NString name = NString::Printf("qd-file-test-%08x%08x", random(), random());
        root = CombinePaths(NFile::GetSystemPath(15), name);
        NFile::CreatePath(root);
    }
    void TearDown() override {
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    NString Path(const char16_t* relative) const { return CombinePaths(root, NString(relative)); }
    NString Path(const char* relative) const { return CombinePaths(root, NString(relative)); }

    NString root;
};

NStringList Listing(bool directories, bool files, const NString& base, const NString& path, bool recursive,
                    const NFileFilterList* filter) {
    NStringList list;
    NFile::GetFileList(directories, files, base, path, recursive, list, filter);
    return list;
}

std::string Joined(const NStringList& list) {
    std::string out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (i > 0) out += '|';
        out += FileShow(list[i]);
    }
    return out;
}

NFileFilter Group(std::initializer_list<const char*> extensions) {
    NFileFilter group;
    for (const char* e : extensions) group.extensions.Add(NString(e));
    group.extensions.Sort();
    return group;
}

// ---- Existence and system folders ----------------------------------------------------------

TEST_F(NFileTest, ExistenceTests) {
    EXPECT_TRUE(NFile::Exists(NString()));
    EXPECT_TRUE(NFile::IsDirectory(NString()));
    EXPECT_TRUE(NFile::IsAvailableDirectory(NString()));
    WriteAll(Path("f.txt"), "x");
    EXPECT_TRUE(NFile::Exists(Path("f.txt")));
    EXPECT_FALSE(NFile::IsDirectory(Path("f.txt")));
    EXPECT_FALSE(NFile::IsAvailableDirectory(Path("f.txt")));
    EXPECT_TRUE(NFile::IsDirectory(root));
    EXPECT_TRUE(NFile::IsAvailableDirectory(root));
    EXPECT_FALSE(NFile::Exists(Path("missing")));
    EXPECT_FALSE(NFile::IsDirectory(Path("missing")));
}

TEST(NFileSystemPaths, EveryKindGivesAFolderInTheLibrarysForm) {
    EXPECT_STREQ(NFile::SystemPathNames[0], "data");
    EXPECT_STREQ(NFile::SystemPathNames[1], "userdata");
    EXPECT_STREQ(NFile::SystemPathNames[10], "userstartmenuprograms");
    EXPECT_STREQ(NFile::SystemPathNames[15], "temp");
    for (int32_t kind = 0; kind < NFile::SystemPathKindCount; ++kind) {
        SCOPED_TRACE(NFile::SystemPathNames[kind]);
        NString folder = NFile::GetSystemPath(kind);
        ASSERT_GT(folder.Length(), 1);
        EXPECT_TRUE(NFileSystem::IsRooted(folder)) << FileShow(folder);
        EXPECT_NE(folder.CharAt(folder.Length() - 1), u'/') << FileShow(folder);
        for (int32_t i = 0; i < folder.Length(); ++i) ASSERT_NE(folder.CharAt(i), u'\\') << FileShow(folder);
        if (kind <= 1) {
            EXPECT_EQ(FileShow(NFile::GetFileName(folder)), "Orvendel");
        }
    }
    EXPECT_TRUE(NFile::IsDirectory(NFile::GetSystemPath(15)));
    for (int32_t kind : {-1, 16}) {
        try {
            NFile::GetSystemPath(kind);
            ADD_FAILURE() << "kind " << kind << " was accepted";
        } catch (const NException& e) {
            EXPECT_EQ(Message(e), "Could not retrieve system path.");
        }
    }
}

TEST(NFileSystemPaths, DrivesAreDirectories) {
    NStringList drives;
    drives.Add(NString("kept"));
    NFile::GetLogicalDrives(drives);
    ASSERT_GE(drives.Count(), 2);
    EXPECT_EQ(FileShow(drives[0]), "kept");
    for (int32_t i = 1; i < drives.Count(); ++i) {
        EXPECT_TRUE(NFileSystem::IsRooted(drives[i])) << FileShow(drives[i]);
        EXPECT_TRUE(NFile::IsDirectory(drives[i])) << FileShow(drives[i]);
    }
    // The empty path lists the drives as directories.
    NFile::NFileFinder finder(NString(), true, false, nullptr);
    NFile::NFileEntry entry;
    ASSERT_TRUE(finder.Next(entry));
    EXPECT_TRUE(entry.isDirectory);
    EXPECT_TRUE(entry.name == drives[1]);
    EXPECT_EQ(Joined(Listing(true, false, NString(), NString(), false, nullptr)), Joined(drives).substr(5));
    NFile::NFileFinder filesOnly(NString(), false, true, nullptr);
    EXPECT_FALSE(filesOnly.Next(entry));
}

// ---- Creating, renaming, deleting -------------------------------------------------------------

TEST_F(NFileTest, SetsTheCurrentDirectoryAndIgnoresAMissingOne) {
    const NString before = NFile::GetCurrentDirectory();
    NFile::SetCurrentDirectory(root);
    EXPECT_EQ(FileShow(NFile::GetCurrentDirectory()), FileShow(NFile::MakeAbsolutePath(root)));
    // A folder that does not exist leaves the directory as it was, without a failure.
    NFile::SetCurrentDirectory(Path("missing"));
    EXPECT_EQ(FileShow(NFile::GetCurrentDirectory()), FileShow(NFile::MakeAbsolutePath(root)));
    NFile::SetCurrentDirectory(before);
    EXPECT_EQ(FileShow(NFile::GetCurrentDirectory()), FileShow(before));
}

TEST_F(NFileTest, CreatesAWholePath) {
    NString deep = Path("a/b/c");
    NFile::CreatePath(Path("a"));
    NFile::CreatePath(deep);
    EXPECT_TRUE(NFile::IsDirectory(Path("a/b")));
    EXPECT_TRUE(NFile::IsDirectory(deep));
    NFile::CreatePath(deep);  // a second call does nothing
    NFile::CreateDirectoryLevel(deep);
    EXPECT_TRUE(NFile::IsDirectory(deep));
}

TEST_F(NFileTest, CreatingUnderAFileFailsAtThatLevel) {
    WriteAll(Path("file"), "x");
    try {
        NFile::CreatePath(Path("file/x/y"));
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), 0);
        EXPECT_TRUE(e.Context().IsEmpty());
        // The sentence names the failing level, then the system's own words follow.
        std::string sentence = "Could not create path \"" + FileShow(Path("file")) + "\". ";
        EXPECT_TRUE(StartsWith(Message(e), sentence)) << Message(e);
        EXPECT_GT(Message(e).size(), sentence.size());
    }
}

TEST_F(NFileTest, RenamesAcrossFolders) {
    NFile::CreatePath(Path("from"));
    NFile::CreatePath(Path("to"));
    WriteAll(Path("from/x.txt"), "content");
    NFile::Rename(Path("from/x.txt"), Path("to/y.txt"));
    EXPECT_FALSE(NFile::Exists(Path("from/x.txt")));
    EXPECT_EQ(ReadAll(Path("to/y.txt")), "content");

    NFile::Rename(Path("to"), Path("from/moved"));  // directories too
    EXPECT_EQ(ReadAll(Path("from/moved/y.txt")), "content");

    // The same text is no rename at all, even for a missing file.
    NFile::Rename(Path("nothing"), Path("nothing"));

    // Names that differ only in an accent are different names.
    WriteAll(Path(u"café.txt"), "accent");
    NFile::Rename(Path(u"café.txt"), Path("cafe.txt"));
    EXPECT_FALSE(NFile::Exists(Path(u"café.txt")));
    EXPECT_EQ(ReadAll(Path("cafe.txt")), "accent");
}

TEST_F(NFileTest, RenameNeverReplacesAnExistingFile) {
    WriteAll(Path("a"), "A");
    WriteAll(Path("b"), "B");
    try {
        NFile::Rename(Path("a"), Path("b"));
        FAIL() << "no failure";
    } catch (const NException& e) {
        std::string sentence =
            "Could not rename file \"" + FileShow(Path("a")) + "\" to \"" + FileShow(Path("b")) + "\".";
        EXPECT_TRUE(StartsWith(Message(e), sentence)) << Message(e);
    }
    EXPECT_EQ(ReadAll(Path("a")), "A");
    EXPECT_EQ(ReadAll(Path("b")), "B");
}

TEST_F(NFileTest, ReplaceSwapsTheTargetInOneStep) {
    WriteAll(Path("new"), "NEW");
    WriteAll(Path("target"), "OLD");
    NFile::Replace(Path("new"), Path("target"));
    EXPECT_EQ(ReadAll(Path("target")), "NEW");
    EXPECT_FALSE(NFile::Exists(Path("new")));

    // A missing target is simply made; a missing source fails and changes nothing.
    WriteAll(Path("other"), "O");
    NFile::Replace(Path("other"), Path("fresh"));
    EXPECT_EQ(ReadAll(Path("fresh")), "O");
    try {
        NFile::Replace(Path("missing"), Path("target"));
        FAIL() << "no failure";
    } catch (const NException& e) {
        std::string sentence =
            "Could not rename file \"" + FileShow(Path("missing")) + "\" to \"" + FileShow(Path("target")) + "\".";
        EXPECT_TRUE(StartsWith(Message(e), sentence)) << Message(e);
    }
    EXPECT_EQ(ReadAll(Path("target")), "NEW");
}

TEST_F(NFileTest, CreateNewCFileNeverOpensAnExistingFile) {
    std::FILE* made = NFileSystem::CreateNewCFile(Path("n"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::fwrite("abc", 1, 3, made), 3u);
    EXPECT_TRUE(NFileSystem::SyncCFile(made));
    std::fclose(made);
    EXPECT_EQ(NFileSystem::CreateNewCFile(Path("n")), nullptr);
    EXPECT_EQ(ReadAll(Path("n")), "abc");
}

TEST_F(NFileTest, DeletesFilesAndEmptyDirectories) {
    WriteAll(Path("read-only.txt"), "x");
    NFileTestSupport::MakeReadOnly(Path("read-only.txt"));
    NFile::Delete(Path("read-only.txt"));
    EXPECT_FALSE(NFile::Exists(Path("read-only.txt")));

    try {
        NFile::Delete(Path("missing.txt"));
        FAIL() << "no failure";
    } catch (const NException& e) {
        std::string sentence = "Could not delete file \"" + FileShow(Path("missing.txt")) + "\". ";
        EXPECT_TRUE(StartsWith(Message(e), sentence)) << Message(e);
    }

    NFile::CreatePath(Path("d"));
    WriteAll(Path("d/f"), "x");
    try {
        NFile::DeleteDirectory(Path("d"));
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_TRUE(StartsWith(Message(e), "Could not remove directory \"" + FileShow(Path("d")) + "\"."))
            << Message(e);
    }
    NFile::Delete(Path("d/f"));
    NFile::DeleteDirectory(Path("d"));
    EXPECT_FALSE(NFile::Exists(Path("d")));
}

NStringList* visited = nullptr;

void Visit(const NString& path, int64_t context, bool isDirectory) {
    ASSERT_EQ(context, 0x123456789LL);
    visited->Add(path + NString(isDirectory ? "/" : ""));
}

int32_t IndexOf(const NStringList& list, const NString& text) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == text) return i;
    return -1;
}

TEST_F(NFileTest, WalksATreeChildrenFirstAndDeletesIt) {
    NString tree = Path("tree");
    NFile::CreatePath(Path("tree/sub/deeper"));
    NFile::CreatePath(Path("tree/empty"));
    WriteAll(Path("tree/a.txt"), "a");
    WriteAll(Path("tree/.hidden"), "h");
    WriteAll(Path("tree/sub/b.txt"), "b");
    WriteAll(Path("tree/sub/deeper/c.txt"), "c");
    NFileTestSupport::MakeReadOnly(Path("tree/sub/deeper/c.txt"));

    NStringList seen;
    visited = &seen;
    NFile::ForEachInTree(tree, Visit, 0x123456789LL, false);
    visited = nullptr;
    ASSERT_EQ(seen.Count(), 8) << Joined(seen);
    EXPECT_EQ(IndexOf(seen, tree + NString("/")), 7);  // the root comes last
    const int32_t sub = IndexOf(seen, Path("tree/sub/"));
    const int32_t deeper = IndexOf(seen, Path("tree/sub/deeper/"));
    ASSERT_GE(sub, 0);
    ASSERT_GE(deeper, 0);
    EXPECT_LT(IndexOf(seen, Path("tree/sub/deeper/c.txt")), deeper);
    EXPECT_LT(deeper, sub);
    EXPECT_LT(IndexOf(seen, Path("tree/sub/b.txt")), sub);
    EXPECT_GE(IndexOf(seen, Path("tree/.hidden")), 0);

    // Contents only: the root stays.
    NStringList contents;
    visited = &contents;
    NFile::ForEachInTree(tree, Visit, 0x123456789LL, true);
    visited = nullptr;
    EXPECT_EQ(contents.Count(), 7);
    EXPECT_EQ(IndexOf(contents, tree + NString("/")), -1);

    NFile::ForEachInTree(tree, NFile::DeleteTreeEntry, 0, false);
    EXPECT_FALSE(NFile::Exists(tree));
    EXPECT_TRUE(NFile::IsDirectory(root));

    // A path that is no directory is handed to the action alone.
    WriteAll(Path("single"), "s");
    NFile::ForEachInTree(Path("single"), NFile::DeleteTreeEntry, 0, false);
    EXPECT_FALSE(NFile::Exists(Path("single")));
}

// ---- Listings ------------------------------------------------------------------------------------

class NFileListingTest : public NFileTest {
protected:
    void SetUp() override {
        NFileTest::SetUp();
        dir = Path("list");
        NFile::CreatePath(Path("list/sub"));
        for (const char* name : {"b.wav", "a.Wav", "c.txt", ".x", "..x", ".hidden", "sub/f.txt"})
            WriteAll(CombinePaths(dir, NString(name)), name);
    }
    NString dir;
};

TEST_F(NFileListingTest, FinderListsEveryNameButTheDots) {
    NFile::NFileFinder finder(dir, true, true, nullptr);
    NStringList names;
    NFile::NFileEntry entry;
    while (finder.Next(entry)) names.Add(entry.name + NString(entry.isDirectory ? "/" : ""));
    EXPECT_FALSE(finder.Next(entry));
    names.Sort();
    EXPECT_EQ(Joined(names), "..x|.hidden|.x|a.Wav|b.wav|c.txt|sub/");

    NFile::NFileFinder directoriesOnly(dir, true, false, nullptr);
    ASSERT_TRUE(directoriesOnly.Next(entry));
    EXPECT_EQ(FileShow(entry.name), "sub");
    EXPECT_FALSE(directoriesOnly.Next(entry));
}

TEST_F(NFileListingTest, FiltersByExtensionWithoutRegardToCase) {
    NFileFilterList wav;
    wav.Add(Group({"WAV"}));
    EXPECT_EQ(Joined(Listing(false, true, dir, dir, false, &wav)), "a.Wav|b.wav");

    NFileFilterList two;
    two.Add(Group({"wav", "TXT"}));
    EXPECT_EQ(Joined(Listing(false, true, dir, dir, false, &two)), "a.Wav|b.wav|c.txt");

    // A group without extensions accepts every file.
    NFileFilterList any;
    any.Add(Group({"WAV"}));
    any.Add(Group({}));
    EXPECT_EQ(Joined(Listing(false, true, dir, dir, false, &any)), "..x|.hidden|.x|a.Wav|b.wav|c.txt");

    NFileFilterList none;
    none.Add(Group({"mp3"}));
    EXPECT_EQ(Joined(Listing(true, true, dir, dir, false, &none)), "sub");  // directories are not filtered
}

TEST(NFileFilters, CountAndFirstExtensionOverEveryGroup) {
    struct Case {
        std::vector<std::vector<const char*>> groups;
        int32_t count;
        const char* first;
    };
    const Case cases[] = {
        {{}, 0, ""},
        {{{}}, 0, ""},
        {{{"wav"}}, 1, "wav"},
        {{{}, {"wav"}}, 1, "wav"},  // the first group that has one
        {{{"wav", "aif"}}, 2, "aif"},
        {{{"txt"}, {"wav"}}, 2, "txt"},
    };
    for (const Case& c : cases) {
        NFileFilterList filter;
        for (const auto& g : c.groups) {
            NFileFilter group;
            for (const char* e : g) group.extensions.Add(NString(e));
            group.extensions.Sort();
            filter.Add(group);
        }
        EXPECT_EQ(CountFilterExtensions(&filter), c.count);
        EXPECT_EQ(GetFirstFilterExtension(&filter), NString(c.first));
    }
    EXPECT_EQ(CountFilterExtensions(nullptr), 0);
    EXPECT_TRUE(GetFirstFilterExtension(nullptr).IsEmpty());
}

TEST_F(NFileListingTest, ListsRelativeToABaseOrAbsolute) {
    NFileFilterList wav;
    wav.Add(Group({"wav"}));
    // Names relative to the base, which lies above the path.
    EXPECT_EQ(Joined(Listing(false, true, root, dir, false, &wav)), "list/a.Wav|list/b.wav");
    // No base: absolute names.
    NStringList absolute = Listing(false, true, NString(), dir, false, &wav);
    ASSERT_EQ(absolute.Count(), 2);
    EXPECT_TRUE(absolute[0] == CombinePaths(NFile::MakeAbsolutePath(dir), NString("a.Wav")));

    // A non-recursive listing sorts what the list held before as well.
    NStringList list;
    list.Add(NString("zzz"));
    list.Add(NString("A"));
    NFile::GetFileList(false, true, dir, dir, false, list, &wav);
    EXPECT_EQ(Joined(list), "A|a.Wav|b.wav|zzz");
}

TEST_F(NFileListingTest, RecursiveListingGoesDepthFirstWithoutSorting) {
    NFileFilterList txt;
    txt.Add(Group({"txt"}));
    NStringList list = Listing(true, true, dir, dir, true, &txt);
    ASSERT_EQ(list.Count(), 3) << Joined(list);
    const int32_t sub = IndexOf(list, NString("sub"));
    ASSERT_GE(sub, 0);
    EXPECT_EQ(IndexOf(list, NString("sub/f.txt")), sub + 1);
    EXPECT_GE(IndexOf(list, NString("c.txt")), 0);

    // Files only, still walking into sub-directories.
    EXPECT_EQ(Listing(false, true, dir, dir, true, &txt).Count(), 2);
}

TEST_F(NFileListingTest, AFileOrAMissingPath) {
    NString file = CombinePaths(dir, NString("c.txt"));
    NStringList alone = Listing(false, true, NString(), file, false, nullptr);
    ASSERT_EQ(alone.Count(), 1);
    EXPECT_TRUE(alone[0] == NFile::MakeAbsolutePath(file));
    NFileFilterList wav;
    wav.Add(Group({"wav"}));
    EXPECT_EQ(Listing(false, true, NString(), file, false, &wav).Count(), 0);
    EXPECT_EQ(Listing(true, true, NString(), CombinePaths(dir, NString("missing")), false, nullptr).Count(), 0);

    try {
        NFile::NFileFinder finder(CombinePaths(dir, NString("missing")), true, true, nullptr);
        FAIL() << "no failure";
    } catch (const NException& e) {
        std::string sentence =
            "Could not access path \"" + FileShow(CombinePaths(dir, NString("missing"))) + "\" to get file list.";
        EXPECT_TRUE(StartsWith(Message(e), sentence)) << Message(e);
    }
}

// ---- Names beyond ASCII --------------------------------------------------------------------------

TEST_F(NFileTest, NonAsciiNamesRoundTrip) {
    const NString folderName(u"Ünïcødé ☃ 日本 \U0001D11E");
    const NString fileName(u"€uro – ß.txt");
    const NString folder = CombinePaths(root, folderName);
    NFile::CreatePath(CombinePaths(folder, NString(u"ñ")));
    WriteAll(CombinePaths(folder, fileName), "data");

    NFile::NFileFinder finder(root, true, true, nullptr);
    NFile::NFileEntry entry;
    ASSERT_TRUE(finder.Next(entry));
    EXPECT_TRUE(entry.name == folderName) << FileShow(entry.name);
    EXPECT_TRUE(entry.isDirectory);

    NStringList names = Listing(true, true, root, root, true, nullptr);
    EXPECT_GE(IndexOf(names, CombinePaths(folderName, fileName)), 0) << Joined(names);
    EXPECT_GE(IndexOf(names, CombinePaths(folderName, NString(u"ñ"))), 0) << Joined(names);

    const NString renamed = CombinePaths(folder, NString(u"Ωmega.txt"));
    NFile::Rename(CombinePaths(folder, fileName), renamed);
    EXPECT_EQ(ReadAll(renamed), "data");
    NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    EXPECT_FALSE(NFile::Exists(folder));
}

// ---- Starting programs ---------------------------------------------------------------------------

TEST_F(NFileTest, ArgumentsReachAStartedProgramIntact) {
    const NString output = Path("echo.bin");
    const NString workDirectory = Path(u"work dir ä");
    NFile::CreatePath(workDirectory);
    const char16_t* tricky[] = {
        u"two words",
        u"quote\"inside",
        u"trailing\\",
        u"back\\\\\"mixed",
        u"",
        u"\\\\server\\share\\",
        u"ünï €𝄞",
        u"tab\there",
        u"%PATH%",
        u"$HOME",
        u"a;b|c&d>e`f'g",
        u"\"",
        u" ",
    };
    NStringList arguments;
    arguments.Add(NString("--qd-echo-arguments"));
    arguments.Add(output);
    for (const char16_t* t : tricky) arguments.Add(NString(t));

    const NString before = NFile::GetCurrentDirectory();
    EXPECT_EQ(NFile::Execute(NFileTestSupport::ExecutablePath(), &arguments, workDirectory, true), 7);
    // The working directory was the started program's only.
    EXPECT_TRUE(NFile::GetCurrentDirectory() == before);

    // The working directory first, then the arguments after the output file.
    std::string echoed = ReadAll(output);
    std::vector<std::string> received;
    for (size_t start = 0; start < echoed.size();) {
        size_t end = echoed.find('\0', start);
        ASSERT_NE(end, std::string::npos);
        received.push_back(echoed.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(received.size(), 1 + std::size(tricky)) << echoed;
    EXPECT_EQ(received[0], FileShow(NFile::MakeAbsolutePath(workDirectory)));
    for (size_t i = 0; i < std::size(tricky); ++i) EXPECT_EQ(received[i + 1], FileShow(NString(tricky[i])));
}

TEST_F(NFileTest, ARelativeProgramIsFoundInTheWorkingDirectory) {
    const NString program = NFileTestSupport::ExecutablePath();
    const NString output = Path("relative.bin");
    NStringList arguments;
    arguments.Add(NString("--qd-echo-arguments"));
    arguments.Add(output);
    arguments.Add(NString("x"));
    const NString relative = NString("./") + NFile::GetFileName(program);
    EXPECT_EQ(NFile::Execute(relative, &arguments, NFile::GetDirectory(program), true), 7);
    std::string echoed = ReadAll(output);
    EXPECT_EQ(echoed, FileShow(NFile::MakeAbsolutePath(NFile::GetDirectory(program))) + std::string("\0x\0", 3));
}

TEST_F(NFileTest, ExecutingAMissingFileFails) {
    const NString missing = Path("missing-program.qdx");
    try {
        NFile::Execute(missing, nullptr, NString(), true);
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_TRUE(StartsWith(Message(e), "Could not execute file \"" + FileShow(missing) + "\".")) << Message(e);
    }
}

NStringList* opened = nullptr;
bool Capture(const NString& address) {
    opened->Add(address);
    return true;
}

// Restores the system's opener when a test ends.
struct CapturedOpener {
    explicit CapturedOpener(NStringList& list) {
        opened = &list;
        NFileExecute::SetOpener(Capture);
    }
    ~CapturedOpener() {
        NFileExecute::SetOpener(nullptr);
        opened = nullptr;
    }
};

TEST(NFileExecute, WebAddressesAreLimitedToHttp) {
    const char* cases[][2] = {
        {"", nullptr},
        {"example.com/a b", "http://example.com/a%20b"},
        {"https://example.org:8080/p?q=1&r=%41#top", "https://example.org:8080/p?q=1&r=%41#top"},
        {"HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM"},
        {"http://x/\"&calc.exe", "http://x/%22&calc.exe"},
        {"http://x/<a>{b}|c^d`e\\f", "http://x/%3Ca%3E%7Bb%7D%7Cc%5Ed%60e%5Cf"},
        {"http://x/\t\r\n", "http://x/%09%0D%0A"},
        {"file:///etc/passwd", nullptr},
        {"calc.exe:x", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:a@b.c", nullptr},
        {"example.com:8080", nullptr},  // reads as the scheme "example.com"
        {"http:x", nullptr},
        {"httpx://x", nullptr},
        {"\\\\server\\share", "http://%5C%5Cserver%5Cshare"},
        {"C:\\Windows\\notepad.exe", nullptr},
    };
    NStringList list;
    CapturedOpener capture(list);
    for (const auto& c : cases) {
        list.Clear();
        NFile::ExecuteWWW(NString(c[0]));
        if (c[1] == nullptr) {
            EXPECT_EQ(list.Count(), 0) << c[0] << " was opened as " << Joined(list);
        } else {
            ASSERT_EQ(list.Count(), 1) << c[0];
            EXPECT_EQ(FileShow(list[0]), c[1]);
        }
    }
    list.Clear();
    NFile::ExecuteWWW(NString(u"bücher.de/ü"));
    EXPECT_EQ(Joined(list), "http://b%C3%BCcher.de/%C3%BC");
}

TEST(NFileExecute, MailFieldsAreEncoded) {
    NStringList list;
    CapturedOpener capture(list);
    NFile::ExecuteMail(NString("info@example.com"), NString());
    NFile::ExecuteMail(NString("a@b.c"), NString("Hi & bye? 100%"));
    NFile::ExecuteMail(NString("a@b.c?attach=/etc/passwd"), NString("x&attach=/etc/passwd"));
    NFile::ExecuteMail(NString("a@b.c"), NString(u"Grüße\r\nBcc: x@y"));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(FileShow(list[0]), "mailto: info@example.com");
    EXPECT_EQ(FileShow(list[1]), "mailto: a@b.c?subject=Hi%20%26%20bye%3F%20100%25");
    EXPECT_EQ(FileShow(list[2]), "mailto: a@b.c%3Fattach=%2Fetc%2Fpasswd?subject=x%26attach%3D%2Fetc%2Fpasswd");
    EXPECT_EQ(FileShow(list[3]), "mailto: a@b.c?subject=Gr%C3%BC%C3%9Fe%0D%0ABcc%3A%20x%40y");
}

NStringList* logged = nullptr;
void Log(const NString& text) { logged->Add(text); }
bool ThrowLibraryFailure(const NString&) { throw NException(NString(), NString("no opener"), 0); }
bool ThrowOtherFailure(const NString&) { throw 42; }

TEST(NFileExecute, OpenersNeverFailToTheCaller) {
    NStringList log;
    logged = &log;
    NDebugMessageSink previous = SetDebugMessageSink(Log);
    NFileExecute::SetOpener(ThrowLibraryFailure);
    NFile::ExecuteWWW(NString("example.com"));
    NFile::ExecuteMail(NString("a@b.c"), NString("s"));
    EXPECT_EQ(log.Count(), 0);  // a library failure is dropped silently
    NFileExecute::SetOpener(ThrowOtherFailure);
    NFile::ExecuteWWW(NString("example.com"));
    NFile::ExecuteMail(NString("a@b.c"), NString("s"));
    NFileExecute::SetOpener(nullptr);
    SetDebugMessageSink(previous);
    logged = nullptr;
    EXPECT_EQ(Joined(log), "SYSTEM EXCEPTION! NFile::ExecuteWWW|SYSTEM EXCEPTION! NFile::ExecuteMail");
}

TEST(NFileExecute, WindowsQuoting) {
    const char* cases[][2] = {
        {"abc", "abc"},           {"", "\"\""},
        {"a b", "\"a b\""},       {"a\"b", "\"a\\\"b\""},
        {"a\\b", "a\\b"},         {"a\\\\b c", "\"a\\\\b c\""},
        {"a b\\", "\"a b\\\\\""}, {"a\\\"b", "\"a\\\\\\\"b\""},
        {"\t", "\"\t\""},         {"%PATH%&x", "%PATH%&x"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileShow(NFileExecute::QuoteWindowsArgument(NString(c[0]))), c[1]) << c[0];
    NString arguments[] = {NString("a"), NString("b c"), NString()};
    EXPECT_EQ(FileShow(NFileExecute::WindowsCommandLine(NString("C:/p q/x.exe"), arguments, 3)),
              "\"C:/p q/x.exe\" a \"b c\" \"\"");
    EXPECT_EQ(FileShow(NFileExecute::WindowsCommandLine(NString("x"), nullptr, 0)), "\"x\"");
}

// Batch files run through the command interpreter on Windows: what it would
// act on is quoted, or the start refused when no quoting protects it.
TEST(NFileExecute, BatchFilesKeepTheirArgumentsAsGiven) {
    const std::pair<const char*, bool> names[] = {
        {"run.bat", true},  {"C:/x/RUN.CMD", true}, {"a.bat. . ", true}, {".bat", true},
        {"run.exe", false}, {"bat", false},         {"run.batx", false}, {"run_bat", false},
    };
    for (const auto& [name, batch] : names) EXPECT_EQ(NFileExecute::IsBatchFile(NString(name)), batch) << name;

    NString arguments[] = {NString("plain-1.0/x:y@z"), NString("a b"), NString("x&calc"), NString(),
                           NString("^(|<>)!"),         NString(u"ü")};
    NString line;
    ASSERT_TRUE(NFileExecute::WindowsBatchCommandLine(NString("C:/p q/run.bat"), arguments, 6, line));
    EXPECT_EQ(FileShow(line),
              "cmd.exe /e:ON /v:OFF /d /c \"\"C:\\p q\\run.bat\" plain-1.0/x:y@z \"a b\" \"x&calc\" "
              "\"\" \"^(|<>)!\" \"ü\"\"");
    for (const char16_t* bad : {u"a\" & calc & \"", u"%PATH%", u"a\nb", u"a\rb"}) {
        NString one[] = {NString(bad)};
        EXPECT_FALSE(NFileExecute::WindowsBatchCommandLine(NString("run.bat"), one, 1, line)) << FileShow(one[0]);
    }
    EXPECT_FALSE(NFileExecute::WindowsBatchCommandLine(NString("C:/100%/run.bat"), nullptr, 0, line));
}

TEST(NFileErrors, SystemErrorTextIsNeverEmpty) {
    NFileSystem::GetNodeKind(NString("/definitely/not/here/qd"));
    EXPECT_FALSE(SystemErrorText().IsEmpty());
}

// ---- Moving and copying trees ---------------------------------------------------------------

// The hook of the move tests: refuses the rename or the delete of sources whose names hold a marker.
std::vector<std::string> g_moveSteps;
void RefusingMoveHook(const NString& source, bool deleting) {
    const std::string name = FileShow(NFile::GetFileName(source));
    g_moveSteps.push_back((deleting ? "delete " : "rename ") + name);
    if (!deleting && name.find("norename") != std::string::npos) NThrowGeneral(NString("refused rename"));
    if (deleting && name.find("nodelete") != std::string::npos) NThrowGeneral(NString("refused delete"));
    if (deleting && name.find("oddfailure") != std::string::npos) throw 1;
}

std::vector<std::string> g_moveLog;
void MoveLogSink(const NString& text) { g_moveLog.push_back(FileShow(text)); }

class NFileMoveTest : public NFileTest {
protected:
    void SetUp() override {
        NFileTest::SetUp();
        g_moveSteps.clear();
        previous = NFile::SetMoveStepHook(RefusingMoveHook);
    }
    void TearDown() override {
        NFile::SetMoveStepHook(previous);
        NFileTest::TearDown();
    }
    NFile::MoveStepHook previous = nullptr;
};

TEST_F(NFileMoveTest, MovingAFileRenamesItOrCopiesAndDeletesWhenTheRenameIsRefused) {
    struct Case {
        const char* source;
        bool destinationExists;
        bool sourceStays;
    } cases[] = {
        {"plain.xml", false, false},            // the system rename
        {"plain2.xml", true, false},            // the rename refuses an existing destination: replaced by the copy
        {"norename.xml", false, false},         // another volume: copy and delete
        {"norename-nodelete.xml", true, true},  // in use: copied, and the source stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const NString source = Path(c.source), destination = Path((std::string("to-") + c.source).c_str());
        WriteAll(source, std::string("new ") + c.source);
        if (c.destinationExists) WriteAll(destination, "an old and longer content");
        NFile::Move(source, destination);
        EXPECT_EQ(ReadAll(destination), std::string("new ") + c.source);
        EXPECT_EQ(NFile::Exists(source), c.sourceStays);
    }
}

TEST_F(NFileMoveTest, AnUnexpectedFailureToDeleteTheSourceIsReported) {
    WriteAll(Path("norename-oddfailure.xml"), "x");
    g_moveLog.clear();
    const NDebugMessageSink previousSink = SetDebugMessageSink(MoveLogSink);
    NFile::Move(Path("norename-oddfailure.xml"), Path("to.xml"));
    SetDebugMessageSink(previousSink);
    EXPECT_EQ(g_moveLog, std::vector<std::string>{"SYSTEM EXCEPTION! NFile::Move"});
    EXPECT_EQ(ReadAll(Path("to.xml")), "x");
    EXPECT_TRUE(NFile::Exists(Path("norename-oddfailure.xml")));
}

TEST_F(NFileMoveTest, MovingAFolderMergesItEntryByEntryAndRemovesIt) {
    NFile::CreatePath(Path("A/B"));
    WriteAll(Path("A/x.xml"), "A's x");
    WriteAll(Path("A/B/y.xml"), "A's y");
    NFile::CreatePath(Path("C"));
    WriteAll(Path("C/x.xml"), "C's x, longer");
    WriteAll(Path("C/z.xml"), "C's z");
    NFile::Move(Path("A"), Path("C"));
    EXPECT_FALSE(NFile::Exists(Path("A")));
    EXPECT_EQ(ReadAll(Path("C/x.xml")), "A's x");
    EXPECT_EQ(ReadAll(Path("C/B/y.xml")), "A's y");
    EXPECT_EQ(ReadAll(Path("C/z.xml")), "C's z");

    NFile::CreatePath(Path("empty"));
    NFile::Move(Path("empty"), Path("moved/empty"));
    EXPECT_FALSE(NFile::Exists(Path("empty")));
    EXPECT_TRUE(NFile::IsDirectory(Path("moved/empty")));
}

TEST_F(NFileMoveTest, AHeldFileIsCopiedAndKeepsItsFolder) {
    NFile::CreatePath(Path("A"));
    for (const char* name : {"a.xml", "b-norename-nodelete.xml", "c.xml"})
        WriteAll(Path("A") + NString("/") + NString(name), name);
    NFile::Move(Path("A"), Path("D"));
    EXPECT_EQ(ReadAll(Path("D/b-norename-nodelete.xml")), "b-norename-nodelete.xml");
    EXPECT_TRUE(NFile::Exists(Path("A/b-norename-nodelete.xml")));
    EXPECT_FALSE(NFile::Exists(Path("A/a.xml")));
    EXPECT_FALSE(NFile::Exists(Path("A/c.xml")));
    EXPECT_EQ(ReadAll(Path("D/c.xml")), "c.xml");
    EXPECT_EQ(Joined(Listing(true, true, Path("A"), Path("A"), false, nullptr)), "b-norename-nodelete.xml");
}

TEST_F(NFileMoveTest, AFailingEntryStopsTheMoveThere) {
    NFile::CreatePath(Path("A/b-norename"));  // a folder: its rename is not tried, it moves entry by entry
    WriteAll(Path("A/a.xml"), "a");
    WriteAll(Path("A/c.xml"), "c");
    // A destination that cannot be created as a folder: a file of that name is in the way.
    NFile::CreatePath(Path("D"));
    WriteAll(Path("D/b-norename"), "in the way");
    try {
        NFile::Move(Path("A"), Path("D"));
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_TRUE(StartsWith(Message(e), "Could not create path \"" + FileShow(Path("D/b-norename")) + "\"."))
            << Message(e);
    }
    EXPECT_EQ(ReadAll(Path("D/a.xml")), "a");
    EXPECT_TRUE(NFile::Exists(Path("A/c.xml")));
    EXPECT_FALSE(NFile::Exists(Path("D/c.xml")));
}

TEST_F(NFileMoveTest, CopyFailuresReachTheCallerAndLeaveTheSource) {
    WriteAll(Path("norename.xml"), "source");
    NFile::CreatePath(Path("folder-in-the-way"));
    try {
        NFile::Move(Path("norename.xml"), Path("folder-in-the-way"));
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), NException::OpenFailure);
        EXPECT_EQ(Message(e),
                  "File \"" + FileShow(Path("folder-in-the-way")) +
                      "\" could not be created. Make sure there is no write-protected file already existing.");
    }
    EXPECT_EQ(ReadAll(Path("norename.xml")), "source");
    try {
        NFile::CopyFile(Path("missing.xml"), Path("copy.xml"));
        FAIL() << "no failure";
    } catch (const NException& e) {
        EXPECT_EQ(Message(e), "File \"" + FileShow(Path("missing.xml")) + "\" could not be open. Make sure it exists.");
    }
    EXPECT_FALSE(NFile::Exists(Path("copy.xml")));
}

TEST_F(NFileMoveTest, CopyMergesATreeAndLeavesTheSourceIntact) {
    std::string big(10000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    NFile::CreatePath(Path("S/sub"));
    WriteAll(Path("S/big.bin"), big);
    WriteAll(Path("S/sub/y.xml"), "y");
    NFile::CreatePath(Path("S/empty"));
    NFile::CreatePath(Path("T"));
    WriteAll(Path("T/big.bin"), "old");
    WriteAll(Path("T/kept.xml"), "kept");
    NFile::Copy(Path("S"), Path("T"));
    EXPECT_EQ(ReadAll(Path("T/big.bin")), big);
    EXPECT_EQ(ReadAll(Path("T/sub/y.xml")), "y");
    EXPECT_TRUE(NFile::IsDirectory(Path("T/empty")));
    EXPECT_EQ(ReadAll(Path("T/kept.xml")), "kept");
    EXPECT_EQ(ReadAll(Path("S/big.bin")), big);
    NStringList left = Listing(true, true, Path("S"), Path("S"), true, nullptr);
    left.Sort();
    EXPECT_EQ(Joined(left), "big.bin|empty|sub|sub/y.xml");
    // A copy onto itself keeps the file.
    NFile::CopyFile(Path("S/big.bin"), Path("S/big.bin"));
    EXPECT_EQ(ReadAll(Path("S/big.bin")), big);
    EXPECT_TRUE(g_moveSteps.empty());
}

}  // namespace
