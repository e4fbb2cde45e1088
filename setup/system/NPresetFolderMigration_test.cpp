#include "setup/system/NPresetFolderMigration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "gui/help/NHelpTestSupport.h"

namespace {

std::string MigrationShow(const NString& s) { return NStringTestSupport::Utf8(s); }

std::vector<std::string> migrationLog;
void MigrationSink(const NString& text) { migrationLog.push_back(MigrationShow(text)); }

// Files holding "held" in their names stay where they are, as files another program keeps open.
void MigrationHeldFiles(const NString& source, bool) {
    if (NFile::GetFileName(source).FindNoCase(NString("held")) >= 0) NThrowGeneral(NString("in use"));
}

// The application-data folder is root/AppData, the per-user data folder AppData/Orvendel.
class PresetMigrationTest : public NHelpTestSupport::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        NFile::CreatePath(Path("AppData/Orvendel"));
        migrationLog.clear();
        previousSink = SetDebugMessageSink(MigrationSink);
    }
    void TearDown() override {
        SetDebugMessageSink(previousSink);
        FolderTest::TearDown();
    }
    NString Path(const std::string& relative) const { return CombinePaths(root, NString::CopyText(relative.c_str())); }
    void Write(const std::string& relative, const std::string& bytes) const {
        std::FILE* f = NFileSystem::OpenCFile(Path(relative), "wb");
        ASSERT_NE(f, nullptr) << relative;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string Read(const std::string& relative) const {
        std::string bytes;
        if (std::FILE* f = NFileSystem::OpenCFile(Path(relative), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<char>(c));
            std::fclose(f);
        }
        return bytes;
    }
    // Every file below the folder, sorted, each with its content.
    std::string Tree(const std::string& relative) const {
        NStringList files;
        NFile::GetFileList(false, true, Path(relative), Path(relative), true, files, nullptr);
        files.Sort();
        std::string out;
        for (const NString& file : files)
            out += MigrationShow(file) + "=" + Read(relative + "/" + MigrationShow(file)) + "|";
        return out;
    }
    void Migrate() const { MovePresetFolders(Path("AppData/Orvendel")); }

    NDebugMessageSink previousSink = nullptr;
};

TEST_F(PresetMigrationTest, PresetFilesBeginningWithNMoveIntoTheDataFolder) {
    for (const char* name :
         {"nDemopresets.xml", "NDEMOPRESETS.ACTIVE", "Demopresets.xml", "nDemo.xml", "nDemopresets.xmlbackup",
          "npresets.xml", "presets.xml", "StepSequencepresets.xml", "Nothing.txt"})
        Write(std::string("AppData/") + name, std::string("user's ") + name);
    // Those already in the per-user folder stay as they are, and so do their old copies.
    Write("AppData/Orvendel/nDemopresets.xml", "per-user, newer");
    Write("AppData/Orvendel/NStepSequencepresets.xml", "per-user step sequences");
    Migrate();
    EXPECT_EQ(Tree("AppData"),
              "Demopresets.xml=user's Demopresets.xml|nDemo.xml=user's nDemo.xml|"
              "nDemopresets.xml=user's nDemopresets.xml|Nothing.txt=user's Nothing.txt|"
              "Orvendel/NDEMOPRESETS.ACTIVE=user's NDEMOPRESETS.ACTIVE|"
              "Orvendel/nDemopresets.xml=per-user, newer|"
              "Orvendel/nDemopresets.xmlbackup=user's nDemopresets.xmlbackup|"
              "Orvendel/npresets.xml=user's npresets.xml|"
              "Orvendel/NStepSequencepresets.xml=per-user step sequences|"
              "presets.xml=user's presets.xml|StepSequencepresets.xml=user's StepSequencepresets.xml|");
    EXPECT_TRUE(migrationLog.empty());
    // Nothing is left to move: a second walk entry changes nothing.
    const std::string before = Tree("AppData");
    Migrate();
    EXPECT_EQ(Tree("AppData"), before);
}

TEST_F(PresetMigrationTest, TheStepSequencerFileKeepsItsOwnCaseBehindTheN) {
    Write("AppData/stepsequencepresets.xml", "lower");
    Migrate();
    EXPECT_EQ(Tree("AppData"), "Orvendel/Nstepsequencepresets.xml=lower|");
}

TEST_F(PresetMigrationTest, StandardFoldersAreMergedAndThenDeleted) {
    Write("AppData/NTexturedStyles.txt", "a file, not the folder");
    NFile::CreatePath(Path("AppData/NTexturedStyles/Dark"));
    Write("AppData/NTexturedStyles/Dark/style.xml", "user's dark");
    Write("AppData/NTexturedStyles/a.png", "user's a");
    NFile::CreatePath(Path("AppData/Orvendel/NTexturedStyles"));
    Write("AppData/Orvendel/NTexturedStyles/a.png", "shipped a, longer");
    Write("AppData/Orvendel/NTexturedStyles/b.png", "shipped b");
    NFile::CreatePath(Path("AppData/Orvendel IR"));
    Write("AppData/Orvendel IR/hall.wav", "hall");
    Migrate();
    EXPECT_EQ(Tree("AppData"),
              "NTexturedStyles.txt=a file, not the folder|"
              "Orvendel/NTexturedStyles/a.png=user's a|Orvendel/NTexturedStyles/b.png=shipped b|"
              "Orvendel/NTexturedStyles/Dark/style.xml=user's dark|Orvendel/Orvendel IR/hall.wav=hall|");
    EXPECT_FALSE(NFile::Exists(Path("AppData/NTexturedStyles")));
    EXPECT_FALSE(NFile::Exists(Path("AppData/Orvendel IR")));
}

TEST_F(PresetMigrationTest, FailuresLeaveTheirItemAndTheRestGoesOn) {
    Write("AppData/nHeldpresets.xml", "held");
    Write("AppData/nOtherpresets.xml", "other");
    NFile::CreatePath(Path("AppData/NTexturedStyles"));
    Write("AppData/NTexturedStyles/a.png", "a");
    Write("AppData/Orvendel/NTexturedStyles", "a file where the folder would go");
    NFile::CreatePath(Path("AppData/Orvendel IR"));
    Write("AppData/Orvendel IR/hall.wav", "hall");

    const NFile::MoveStepHook previous = NFile::SetMoveStepHook(MigrationHeldFiles);
    Migrate();
    NFile::SetMoveStepHook(previous);
    EXPECT_EQ(Tree("AppData"),
              "nHeldpresets.xml=held|NTexturedStyles/a.png=a|Orvendel/nHeldpresets.xml=held|"
              "Orvendel/nOtherpresets.xml=other|Orvendel/NTexturedStyles=a file where the folder would go|"
              "Orvendel/Orvendel IR/hall.wav=hall|");
    EXPECT_TRUE(migrationLog.empty());  // the library's failures are dropped silently
}

// An old preset file held open is copied once and stays behind; the presets merged into the per-user file
// afterwards survive the next walk's migration.
TEST_F(PresetMigrationTest, AHeldOldFileNeverOverwritesThePerUserOne) {
    Write("AppData/nHeldpresets.xml", "old");
    const NFile::MoveStepHook previous = NFile::SetMoveStepHook(MigrationHeldFiles);
    Migrate();
    EXPECT_EQ(Read("AppData/Orvendel/nHeldpresets.xml"), "old");
    Write("AppData/Orvendel/nHeldpresets.xml", "old and merged");
    Migrate();
    NFile::SetMoveStepHook(previous);
    EXPECT_EQ(Tree("AppData"), "nHeldpresets.xml=old|Orvendel/nHeldpresets.xml=old and merged|");
}

TEST_F(PresetMigrationTest, NothingAboveMeansNothingToMove) {
    MovePresetFolders(Path("missing/Orvendel"));
    EXPECT_FALSE(NFile::Exists(Path("missing")));
    EXPECT_EQ(Tree("AppData"), "");
}

}  // namespace
