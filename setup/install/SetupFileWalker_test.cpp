#include "setup/install/SetupFileWalker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NException.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/SetupFileWalkerTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

using SetupFileWalkerTest = SetupFileWalkerTestSupport::WalkerTest;

// Spans more than two copy blocks, so the progress moves block by block.
const std::string& SetupFileWalkerTestLarge() {
    static const std::string text = [] {
        const auto bytes = NLargeResourceLibraryTestSupport::Pattern(2 * 1048576 + 1000, 3);
        return std::string(bytes.begin(), bytes.end());
    }();
    return text;
}

// A group with created, updated, kept, deleted and nested entries, its copies (one with extension
// pairs, one hidden from this system, one not chosen) and a group that is not chosen but whose copy is.
const char* const SetupFileWalkerTestInstallDefinition =
    "<install name='Q'>"
    "<files name='Main' enabled='1' currentpath='$/app' path='src/main.bin'>"
    "<file name='' op='create' @main@/>"
    "<file name='a.txt' op='update' @large@/>"
    "<file name='keep.txt' op='leave' @main@/>"
    "<file name='old.txt' op='delete'/>"
    "<dir name='sub' op='create'><file name='b.dll' op='create' @b@/></dir>"
    "<dir name='gone' op='delete'><file name='x.txt' op='delete'/></dir>"
    "<unknown op='create'/>"
    "<copy enabled='1' currentpath='$/copy'><extension src='vst' dst='vst3'/><extension src='DLL' dst='vst3'/></copy>"
    "<copy enabled='1' windows='0' currentpath='$/never'/>"
    "<copy enabled='0' currentpath='$/off'/>"
    "</files>"
    "<files enabled='0' currentpath='$/disabled'><file name='d.txt' op='create' @large@/>"
    "<copy Enabled='1' CurrentPath='$/fromdisabled'/></files>"
    "</install>";

}  // namespace

TEST_F(SetupFileWalkerTest, InstallsGroupsAndCopies) {
    Open(SetupFileWalkerTestInstallDefinition, {{"main", "MAIN"}, {"large", SetupFileWalkerTestLarge()}, {"b", "BBB"}});
    Write("app/old.txt", "old");
    Write("copy/old.txt", "old");
    Write("app/gone/x.txt", "x");
    Install();

    EXPECT_EQ(Read("app/main.bin"), "MAIN");  // an empty name takes its group's path
    EXPECT_EQ(Read("app/a.txt"), SetupFileWalkerTestLarge());
    EXPECT_EQ(Read("app/sub/b.dll"), "BBB");
    EXPECT_EQ(Read("copy/main.bin"), "MAIN");
    EXPECT_EQ(Read("copy/a.txt"), SetupFileWalkerTestLarge());
    EXPECT_EQ(Read("copy/sub/b.vst3"), "BBB");  // the first matching pair, case ignored
    EXPECT_EQ(Read("fromdisabled/d.txt"), SetupFileWalkerTestLarge());
    for (const char* absent : {"app/keep.txt", "app/old.txt", "app/gone", "copy/old.txt", "copy/sub/b.dll",
                               "copy/keep.txt", "off", "disabled"})
        EXPECT_FALSE(Exists(absent)) << absent;
    // A copy hidden from this system still gets its folder, and nothing in it.
    EXPECT_TRUE(NFile::IsDirectory(Path("never")));
    NStringList inNever;
    NFile::GetFileList(true, true, NString(), Path("never"), false, inNever, nullptr);
    EXPECT_EQ(inNever.Count(), 0);

    // Counted: main, a, old, b and x per target (kept entries are not), three targets in all.
    const uint64_t large = SetupFileWalkerTestLarge().size();
    EXPECT_EQ(walker.totalFiles, 11);
    EXPECT_EQ(walker.filesDone, 11);
    EXPECT_EQ(walker.totalBytes, 2 * (4 + large + 3) + large);
    EXPECT_EQ(walker.bytesDone, walker.totalBytes);
    EXPECT_EQ(walker.errorCount, 0);
    EXPECT_EQ(totalBar->GetMaximum(), static_cast<double>(walker.totalBytes));
    EXPECT_EQ(totalBar->GetValue(), static_cast<double>(walker.totalBytes));
    EXPECT_EQ(fileBar->GetMaximum(), static_cast<double>(large));
    EXPECT_EQ(fileBar->GetValue(), static_cast<double>(large));
    EXPECT_EQ(Shown(phase), "Copying files...");
    EXPECT_EQ(Shown(operation), "creating file " + folder + "/fromdisabled/d.txt (10 of 11)");
}

// Existing files: a rewritable one is replaced, a kept one stays (a "0" covers its sub-tree), a kept
// preset file gets the shipped presets it lacks with the old file kept as a backup.
TEST_F(SetupFileWalkerTest, UpdatesExistingFiles) {
    const std::string shipped = "<presets><preset name=\"A\" v=\"new\"/><preset name=\"B\"/></presets>";
    Open(
        "<install name='Q'><files enabled='1' currentpath='$/u'>"
        "<file name='replace.txt' op='update' @new@/>"
        "<dir name='user' op='create' rewritable='0'>"
        "<file name='own.txt' op='create' @new@/>"
        "<dir name='deeper' op='create' rewritable='1'><file name='still.txt' op='update' @new@/></dir>"
        "<file name='Mypresets.xml' op='update' @presets@/>"
        "<file name='Fullpresets.xml' op='update' @presets@/>"
        "<file name='fresh.txt' op='create' @new@/>"
        "</dir></files></install>",
        {{"new", "NEW"}, {"presets", shipped}});
    Write("u/replace.txt", "old");
    Write("u/user/own.txt", "mine");
    Write("u/user/deeper/still.txt", "mine");
    const std::string mine =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<presets><preset name=\"a\" v=\"mine\"/></presets>\n";
    Write("u/user/Mypresets.xml", mine);
    Write("u/user/Mypresets.xmlbackup/older.xml", "an older backup");
    const std::string full = "<presets><preset name=\"A\"/><preset name=\"b\"/></presets>";
    Write("u/user/Fullpresets.xml", full);
    Install();

    EXPECT_EQ(Read("u/replace.txt"), "NEW");
    EXPECT_EQ(Read("u/user/own.txt"), "mine");
    EXPECT_EQ(Read("u/user/deeper/still.txt"), "mine");
    EXPECT_EQ(Read("u/user/fresh.txt"), "NEW");
    EXPECT_EQ(Read("u/user/Fullpresets.xml"), full);
    EXPECT_FALSE(Exists("u/user/Fullpresets.xmlbackup"));
    EXPECT_EQ(Read("u/user/Mypresets.xmlbackup"), mine);
    NXMLItem merged;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(merged, Read("u/user/Mypresets.xml")));
    EXPECT_EQ(NXMLTestSupport::Dump(merged),
              "<presets>\n  <preset> [name=a] [v=mine]\n  <preset> [ExchangeIndex=0] [name=B]\n");
    // Kept files do not advance the count.
    EXPECT_EQ(walker.totalFiles, 6);
    EXPECT_EQ(walker.filesDone, 2);
}

// Flattening puts nested files into the target folder; a folder whose name has a '.' keeps its
// structure, and a target folder with a '.' is never flattened.
TEST_F(SetupFileWalkerTest, FlattensFolders) {
    Open(
        "<install name='Q'><files enabled='1' currentpath='$/flat' ignoresubdirs='257'>"
        "<dir name='a' op='create'><file name='1.txt' op='create' @x@/>"
        "<dir name='b' op='create'><file name='2.txt' op='create' @x@/></dir></dir>"
        "<dir name='res.pack' op='create'><dir name='inner' op='create'><file name='3.txt' op='create' "
        "@x@/></dir></dir>"
        "<file name='4.txt' op='create' @x@/>"
        "<copy enabled='1' currentpath='$/v1.0' ignoresubdirs='1'/>"
        "</files></install>",
        {{"x", "X"}});
    Install();
    for (const char* present : {"flat/1.txt", "flat/2.txt", "flat/res.pack/inner/3.txt", "flat/4.txt", "v1.0/a/1.txt",
                                "v1.0/a/b/2.txt", "v1.0/res.pack/inner/3.txt", "v1.0/4.txt"})
        EXPECT_EQ(Read(present), "X") << present;
    EXPECT_FALSE(Exists("flat/a"));
    EXPECT_FALSE(Exists("flat/b"));
}

// The installation state walked in removal mode deletes what was installed: kept files stay but are
// counted, folders that are not empty stay and count as errors, a group marked to stay is not touched.
TEST_F(SetupFileWalkerTest, RemovesWhatWasInstalled) {
    Open(
        "<install name='Q'>"
        "<files enabled='1' currentpath='$/r'>"
        "<file name='a.txt' op='create' @x@/>"
        "<dir name='sub' op='create'><file name='b.txt' op='create' @x@/></dir>"
        "<dir name='keep' op='create' rewritable='0'><file name='k.txt' op='create' @x@/></dir>"
        "<copy enabled='1' currentpath='$/rc'/>"
        "</files>"
        "<files enabled='1' uninstall='0' currentpath='$/stay'><file name='s.txt' op='create' @x@/></files>"
        "<files enabled='0' currentpath='$/r2'><file name='n.txt' op='create' @x@/></files>"
        "<files enabled='1' currentpath='$/clean'><file name='c.txt' op='create' @x@/></files>"
        "</install>",
        {{"x", "X"}});
    Install();
    Write("r/sub/user.txt", "the user's");
    NSetupDefinition::SaveState(*library, root);

    NXMLItem state;
    NSetupDefinition::LoadState(state, root);
    SetupFileWalker remover;
    remover.ProcessSetupFiles(state, nullptr, nullptr, nullptr, nullptr, totalBar, true);

    for (const char* absent : {"r/a.txt", "r/sub/b.txt", "rc/a.txt", "rc/sub", "clean"})
        EXPECT_FALSE(Exists(absent)) << absent;
    for (const char* present : {"r/sub/user.txt", "r/keep/k.txt", "rc/keep/k.txt", "stay/s.txt"})
        EXPECT_TRUE(Exists(present)) << present;
    // Not empty: r/sub, r/keep, r, rc/keep, rc.
    EXPECT_EQ(remover.errorCount, 5);
    // Every file of the chosen groups is counted, the staying group's too; only those walked are done.
    EXPECT_EQ(remover.totalFiles, 8);
    EXPECT_EQ(remover.filesDone, 7);
    EXPECT_EQ(totalBar->GetMaximum(), 8.0);
    // The bar shows the count before each file, so it stops one short.
    EXPECT_EQ(totalBar->GetValue(), 6.0);
}

// A missing required attribute ends the walk with the library's message.
TEST_F(SetupFileWalkerTest, MissingRequiredAttributes) {
    struct Case {
        const char* files;
        bool removal;
        const char* missing;
        // A folder of a later group that the counting pass must not have come to.
        const char* notMade = nullptr;
    };
    const Case cases[] = {
        {"<files enabled='1' currentpath='$/m'><file name='a'/></files>", false, "op"},
        {"<files enabled='1' currentpath='$/m'><file name='a' op='create'/></files>", false, "filesize"},
        {"<files enabled='1'><file name='a' op='delete'/></files>", false, "currentpath"},
        {"<files enabled='1'><file name='a' op='delete'/></files>", true, "currentpath"},
        {"<files enabled='1' currentpath='$/m'><file op='delete'/></files>", false, "name"},
        {"<files enabled='1' currentpath='$/m'><dir name='d' op='x'><file name='' op='delete'/></dir></files>", false,
         "path"},
        {"<files currentpath='$/m'><file name='a' op='delete'/><copy enabled='1' currentpath='$/c'>"
         "<extension src='txt'/></copy></files>",
         false, "dst"},
        {"<files currentpath='$/m'><copy enabled='1'/></files>", true, "currentpath"},
        {"<files enabled='1' createpath='0'><file name='a' op='delete'/></files>"
         "<files enabled='1' currentpath='$/later'/>",
         false, "currentpath", "later"},
    };
    for (const Case& c : cases) {
        Open(std::string("<install name='Q'>") + c.files + "</install>", {});
        SetupFileWalker w;
        try {
            w.ProcessSetupFiles(*library, library.get(), nullptr, nullptr, nullptr, nullptr, c.removal);
            ADD_FAILURE() << c.files;
        } catch (const NException& e) {
            EXPECT_EQ(NXMLTestSupport::Utf8(e.Message()),
                      std::string("Could not find required attribute (") + c.missing + ").")
                << c.files;
        }
        if (c.notMade != nullptr) {
            EXPECT_FALSE(Exists(c.notMade)) << c.files;
        }
    }
}

// A failure to write a target ends the walk; files written before stay.
TEST_F(SetupFileWalkerTest, WriteFailureEndsTheWalk) {
    Open(
        "<install name='Q'><files enabled='1' currentpath='$/w'>"
        "<file name='first.txt' op='create' @x@/><file name='blocked' op='create' @x@/>"
        "<file name='last.txt' op='create' @x@/></files></install>",
        {{"x", "X"}});
    // A folder where a file is to go cannot be deleted as a file nor replaced.
    Write("w/blocked/inside.txt", "in the way");
    EXPECT_THROW(Install(), NException);
    EXPECT_EQ(Read("w/first.txt"), "X");
    EXPECT_FALSE(Exists("w/last.txt"));
    EXPECT_EQ(walker.filesDone, 1);
}

namespace {

std::vector<std::string> SetupFileWalkerTestLog;

void SetupFileWalkerTestSink(const NString& text) { SetupFileWalkerTestLog.push_back(NXMLTestSupport::Utf8(text)); }

}  // namespace

// A preset file that cannot be merged stays as it is; the failure only goes to the debug log.
TEST_F(SetupFileWalkerTest, FailedPresetMergeIsLoggedAndTheWalkGoesOn) {
    Open(
        "<install name='Q'><files enabled='1' currentpath='$/p' rewritable='0'>"
        "<file name='Brokenpresets.xml' op='update' @presets@/><file name='next.txt' op='create' @x@/>"
        "</files></install>",
        {{"presets", "<presets><preset name=\"A\"/></presets>"}, {"x", "X"}});
    Write("p/Brokenpresets.xml", "<presets><preset name=");
    SetupFileWalkerTestLog.clear();
    const NDebugMessageSink previous = SetDebugMessageSink(&SetupFileWalkerTestSink);
    Install();
    SetDebugMessageSink(previous);
    EXPECT_EQ(SetupFileWalkerTestLog, std::vector<std::string>{"SYSTEM EXCEPTION! Merge presets"});
    EXPECT_EQ(Read("p/Brokenpresets.xml"), "<presets><preset name=");
    EXPECT_FALSE(Exists("p/Brokenpresets.xmlbackup"));
    EXPECT_EQ(Read("p/next.txt"), "X");
}

// An existing rewritable file is replaced whole whatever it held: longer, shorter or equal.
TEST_F(SetupFileWalkerTest, ReplacedFilesHoldExactlyTheStoredContent) {
    for (const char* existing : {"a much longer older content", "", "NEW"}) {
        Open(
            "<install name='Q'><files enabled='1' currentpath='$/e'><file name='f.txt' op='update' @new@/>"
            "</files></install>",
            {{"new", "NEW"}});
        Write("e/f.txt", existing);
        Install();
        EXPECT_EQ(Read("e/f.txt"), "NEW") << existing;
        EXPECT_EQ(walker.filesDone, 1);
    }
}

namespace {

std::vector<std::string> SetupFileWalkerTestListing(const NString& folder) {
    NStringList names;
    NFile::GetFileList(true, true, folder, folder, false, names, nullptr);
    std::vector<std::string> out;
    for (int32_t i = 0; i < names.Count(); ++i) out.push_back(NXMLTestSupport::Utf8(names[i]));
    return out;
}

}  // namespace

// Update mode: the new files wait under temporary names until every one is written; the commit moves
// them into place, and a move that fails (here the last one, whose new file has gone meanwhile) puts back
// the files already moved and leaves no temporary file.
TEST_F(SetupFileWalkerTest, StagedWalkReplacesAllOrNothing) {
    const char* const definition =
        "<install name='Q'><files enabled='1' currentpath='$/u'>"
        "<file name='a.txt' op='update' @a@/><file name='b.txt' op='update' @b@/>"
        "<file name='gone.txt' op='delete'/><file name='c.txt' op='create' @c@/></files></install>";
    struct Case {
        const char* refused;  // the file whose move into place fails; empty: the commit succeeds
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"", {"a.txt", "b.txt", "c.txt"}},
        {"u/c.txt", {"a.txt", "b.txt", "gone.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        if (Exists("u")) NFile::ForEachInTree(Path("u"), NFile::DeleteTreeEntry, 0, true);
        Open(definition, {{"a", "A2"}, {"b", "B2"}, {"c", "C2"}});
        Write("u/a.txt", "A1");
        Write("u/b.txt", "B1");
        Write("u/gone.txt", "G");
        walker.staged = true;
        Install();
        // Nothing has changed yet.
        EXPECT_EQ(Read("u/a.txt"), "A1");
        EXPECT_EQ(Read("u/gone.txt"), "G");
        EXPECT_FALSE(Exists("u/c.txt"));
        if (*c.refused != 0) NFile::Delete(Path(std::string(c.refused) + ".new~"));
        bool failed = false;
        try {
            walker.CommitStaged();
        } catch (const NException&) {
            failed = true;
        }
        EXPECT_EQ(failed, *c.refused != 0);
        if (!failed) walker.FinishStaged();
        walker.staged = false;
        EXPECT_EQ(SetupFileWalkerTestListing(Path("u")), c.after);
        EXPECT_EQ(Read("u/a.txt"), failed ? "A1" : "A2");
        EXPECT_EQ(Read("u/b.txt"), failed ? "B1" : "B2");
        if (failed) {
            EXPECT_EQ(Read("u/gone.txt"), "G");
        }
    }
}

// The stored-file check counts the bytes it has read on the bar it is given: the install thread shows it
// on the page's total bar before the walk.
TEST_F(SetupFileWalkerTest, TheStoredFileCheckCountsItsBytes) {
    Open(SetupFileWalkerTestInstallDefinition, {{"main", "MAIN"}, {"large", SetupFileWalkerTestLarge()}, {"b", "BBB"}});
    SetupFileWalker::CheckStoredFiles(*library, *library, totalBar);
    // main, a and b of the chosen group, and d of the other (kept and deleted entries are not read).
    const double stored =
        static_cast<double>(4 + SetupFileWalkerTestLarge().size() + 3 + SetupFileWalkerTestLarge().size());
    EXPECT_EQ(totalBar->GetMaximum(), stored);
    EXPECT_EQ(totalBar->GetValue(), stored);
}
