// What the file services do on POSIX systems in particular.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>
#include <random>
#include <string>

#include "core/text/NStringTestSupport.h"
#include "core/containers/NDataBlock.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/posix/NEnvironmentTestSupport.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"

namespace {

std::string PosixFileShow(const NString& s) { return NStringTestSupport::Utf8(s); }

using NEnvironmentTestSupport::Environment;

class NFilePosixTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = std::string(P_tmpdir) + "/qd-posix-test-" + std::to_string(random()) + std::to_string(random());
        ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
    }
    void TearDown() override {
        NString r = NString::CopyText(root.c_str());
        if (NFile::Exists(r)) NFile::ForEachInTree(r, NFile::DeleteTreeEntry, 0, false);
    }
    void Touch(const std::string& path) {
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << path;
        close(fd);
    }
    std::string root;
};

TEST_F(NFilePosixTest, SystemFoldersFollowTheXdgDirectories) {
    Environment env;
    const std::string home = root + "/home";
    env.Set("HOME", home);
    env.Set("XDG_DATA_HOME", root + "/data");
    env.Set("XDG_CONFIG_HOME", root + "/config");
    env.Set("XDG_DATA_DIRS", "relative/ignored:" + root + "/shared/:" + root + "/more");
    env.Set("TMPDIR", root + "/tmp");
    mkdir((root + "/config").c_str(), 0700);
    mkdir((root + "/more").c_str(), 0700);
    mkdir((root + "/more/fonts").c_str(), 0700);
    std::FILE* f = std::fopen((root + "/config/user-dirs.dirs").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "XDG_DOCUMENTS_DIR=\"/elsewhere/Dokumente \\\"x\\\"/\"\n",
        f);
    std::fclose(f);

    const std::string expected[16] = {
        root + "/shared/Orvendel",
        root + "/data/Orvendel",
        home,
        "/elsewhere/Dokumente \"x\"",  // no shared documents: the user's
        "/elsewhere/Dokumente \"x\"",
        root + "/data/Orvendel/programfiles",
        root + "/data/Orvendel/components",
        root + "/shared/applications",
        root + "/data/applications",
        root + "/shared/applications",
        root + "/data/applications",
        root + "/data/Orvendel/desktop",
        home + "/Schreibtisch",
        root + "/data/Orvendel/system",
        root + "/more/fonts",  // the first data folder that has fonts
        root + "/tmp",
    };
    for (int32_t kind = 0; kind < 16; ++kind)
        EXPECT_EQ(PosixFileShow(NFile::GetSystemPath(kind)), expected[kind]) << NFile::SystemPathNames[kind];
}

TEST_F(NFilePosixTest, SystemFolderDefaults) {
    Environment env;
    const std::string home = root + "/home";
    env.Set("HOME", home);
    env.Set("XDG_DATA_HOME", "not/absolute");
    env.Unset("XDG_CONFIG_HOME");
    env.Unset("XDG_DATA_DIRS");
    env.Unset("TMPDIR");
    EXPECT_EQ(PosixFileShow(NFile::GetSystemPath(0)), "/usr/local/share/Orvendel");
    EXPECT_EQ(PosixFileShow(NFile::GetSystemPath(1)), home + "/.local/share/Orvendel");
    EXPECT_EQ(PosixFileShow(NFile::GetSystemPath(4)), home);  // no user-dirs.dirs: the home folder
    EXPECT_EQ(PosixFileShow(NFile::GetSystemPath(12)), home + "/Desktop");
    EXPECT_EQ(PosixFileShow(NFile::GetSystemPath(15)), "/tmp");
}

TEST_F(NFilePosixTest, PathsStartAtTheRoot) {
    EXPECT_EQ(PosixFileShow(NFile::MakeAbsolutePath(NString("/"))), "/");
    EXPECT_EQ(PosixFileShow(NFile::MakeAbsolutePath(NString("\\usr\\lib\\"))), "/usr/lib");
    // A drive means nothing here: Q: is a relative name.
    EXPECT_FALSE(NFile::IsDirectory(NString("Q:")));
    EXPECT_EQ(PosixFileShow(NFile::MakeAbsolutePath(NString("C:/x"))),
              PosixFileShow(NFile::GetCurrentDirectory()) + "/C:/x");
    // In the root a relative name gets one '/' in front.
    const NString before = NFile::GetCurrentDirectory();
    ASSERT_EQ(chdir("/"), 0);
    const NString inRoot = NFile::MakeAbsolutePath(NString("x"));
    ASSERT_EQ(chdir(PosixFileShow(before).c_str()), 0);
    EXPECT_EQ(PosixFileShow(inRoot), "/x");
    NStringList drives;
    NFile::GetLogicalDrives(drives);
    ASSERT_EQ(drives.Count(), 1);
    EXPECT_EQ(PosixFileShow(drives[0]), "/");
    NStringList top;
    NFile::GetFileList(true, false, NString(), NString("/"), false, top, nullptr);
    bool hasTmp = false;
    for (const NString& t : top) hasTmp |= PosixFileShow(t) == "/tmp";
    EXPECT_TRUE(hasTmp);
}

TEST_F(NFilePosixTest, NamesThatAreNotUtf8SurviveAListing) {
    const std::string odd = root + "/bad\xff\xfe name\xc3";
    Touch(odd);
    NFile::NFileFinder finder(NString::CopyText(root.c_str()), true, true, nullptr);
    NFile::NFileEntry entry;
    ASSERT_TRUE(finder.Next(entry));
    EXPECT_EQ(entry.name.Length(), 11);
    EXPECT_EQ(entry.name.CharAt(3), 0xDCFF);
    const NString full = CombinePaths(NString::CopyText(root.c_str()), entry.name);
    EXPECT_TRUE(NFile::Exists(full));
    NFile::Delete(full);
    EXPECT_NE(access(odd.c_str(), F_OK), 0);
}

TEST_F(NFilePosixTest, DeletingATreeNeverFollowsLinks) {
    const std::string outside = root + "/outside";
    mkdir(outside.c_str(), 0700);
    Touch(outside + "/precious");
    const std::string tree = root + "/tree";
    mkdir(tree.c_str(), 0700);
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/link-to-dir").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/precious").c_str(), (tree + "/link-to-file").c_str()), 0);
    ASSERT_EQ(symlink((root + "/nowhere").c_str(), (tree + "/dangling").c_str()), 0);

    NFile::ForEachInTree(NString::CopyText(tree.c_str()), NFile::DeleteTreeEntry, 0, false);
    EXPECT_NE(access(tree.c_str(), F_OK), 0);
    EXPECT_EQ(access((outside + "/precious").c_str(), F_OK), 0);
}

TEST_F(NFilePosixTest, RenameKeepsAnExistingTarget) {
    Touch(root + "/a");
    mkdir((root + "/d").c_str(), 0700);
    mkdir((root + "/e").c_str(), 0700);
    NString r = NString::CopyText(root.c_str());
    // rename(2) would replace an empty directory silently.
    EXPECT_THROW(NFile::Rename(CombinePaths(r, NString("d")), CombinePaths(r, NString("e"))), NException);
    EXPECT_THROW(NFile::Rename(CombinePaths(r, NString("a")), CombinePaths(r, NString("d"))), NException);
    EXPECT_TRUE(NFile::IsDirectory(CombinePaths(r, NString("d"))));
}

// rename(2) replaces in one step: a reader that opened the target before
// keeps reading the old file to its end.
TEST_F(NFilePosixTest, ReplaceLeavesOpenReadersOnTheOldFile) {
    const NString r = NString::CopyText(root.c_str());
    auto write = [](const std::string& path, const char* text) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    write(root + "/target", "OLD");
    write(root + "/new", "NEW");
    std::FILE* reader = std::fopen((root + "/target").c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    NFile::Replace(CombinePaths(r, NString("new")), CombinePaths(r, NString("target")));
    char old[4] = {};
    EXPECT_EQ(std::fread(old, 1, 3, reader), 3u);
    std::fclose(reader);
    EXPECT_STREQ(old, "OLD");
}

// What cannot be started goes to the desktop's opener as one document, never
// as an option of the opener's own.
TEST_F(NFilePosixTest, DocumentsReachTheOpenerAsDocuments) {
    const std::string bin = root + "/bin";
    mkdir(bin.c_str(), 0700);
    {
        std::FILE* f = std::fopen((bin + "/xdg-open").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("#!/bin/sh\nprintf '%s|' \"$@\" >> \"$QD_OPENED\"\n", f);
        std::fclose(f);
        chmod((bin + "/xdg-open").c_str(), 0700);
    }
    Environment environment;
    const char* path = std::getenv("PATH");
    environment.Set("PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    environment.Set("QD_OPENED", root + "/opened.txt");
    Touch(root + "/-notes.txt");
    Touch(root + "/--help");
    const NString r = NString::CopyText(root.c_str());
    EXPECT_EQ(NFile::Execute(NString("-notes.txt"), nullptr, r, true), 0);
    EXPECT_EQ(NFile::Execute(NString("--help"), nullptr, r, true), 0);
    EXPECT_EQ(NFile::Execute(CombinePaths(r, NString("-notes.txt")), nullptr, NString(), true), 0);
    std::FILE* f = std::fopen((root + "/opened.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char text[4096] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(text), "./-notes.txt|./--help|" + root + "/-notes.txt|");
}

}  // namespace
