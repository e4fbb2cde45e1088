// The processing page on the off-screen window system where the installation does not reach the system's
// folders: its controls and buttons while the thread runs, the folders and macros it makes when entered,
// and the two roads to the error page (a definition that cannot be entered, an installation that fails).

#include "setup/pages/NProcessingSetupPage.h"

#include <gtest/gtest.h>

#include "core/files/NFile.h"
#include "setup/pages/NProcessingSetupPageTestSupport.h"

namespace {

using namespace NProcessingSetupPageTestSupport;
using NSetupPagesTestSupport::FindById;

class ProcessingSetupPageTest : public ProcessingTest {};

const char* const processingSetupPageTestEnds =
    "<onsuccess><info title=\"Done\"/></onsuccess><onerror><info title=\"Failed\"/></onerror>";

// Two folders, the group's destination in a place that cannot become a folder: the walk fails before the
// first file, so nothing reaches the registry, the links or the program stub.
TEST_F(ProcessingSetupPageTest, AFailingInstallationShowsItsMessageAndEndsOnTheErrorPage) {
    NLargeResourceLibraryTestSupport::WriteBytesToFile(At("blocked"), NLargeResourceLibraryTestSupport::ToBytes("x"));
    Program("<install name=\"Prod\"><directory id=\"app\" name=\"App\" path=\"" + Folder("one/app") +
                "\"/><directory id=\"more\" name=\"More\" path=\"" + Folder("two/more") +
                "\"/><files enabled=\"1\" destination=\"" + Folder("blocked/sub") +
                "\"><file name=\"a.txt\" "
                "op=\"create\" @a@/></files>" +
                processingSetupPageTestEnds + "</install>",
            {{"a", "AAA"}});
    Build();
    NProcessingSetupPage* page = Processing();
    ASSERT_NE(page, nullptr);
    // Entered while the window was built: the thread runs, the page stays.
    EXPECT_EQ(CurrentId(), "processing");
    EXPECT_EQ(Buttons(), "10 10 0-");
    for (const char* id : {"header", "Info", "InfoLabel", "FileInfo", "FileInfoLabel", "space", "TotalProgess",
                           "TotalProgessLabel", "OpProgress", "OpProgressLabel"})
        EXPECT_NE(FindById(page, id), nullptr) << id;
    EXPECT_EQ(Shown(FindById(page, "InfoLabel")), "Actually performing");
    EXPECT_EQ(Shown(FindById(page, "TotalProgessLabel")), "Total progress");
    EXPECT_EQ(Shown(FindById(page, "OpProgressLabel")), "File progress");
    EXPECT_EQ(page->phaseText->font, int32_t(NStdFont::Bold));
    EXPECT_EQ(page->mainPath, At("one/app"));  // the first <directory> only
    EXPECT_EQ(window->ExpandPathMacros(NString("{more}")), At("two/more"));

    const int32_t result = RunBuilt({AwaitInstallation(), Answer(0), [&] { Current()->Exit(); }});
    EXPECT_EQ(result, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Could not create path"), std::string::npos) << boxes[0];
    EXPECT_EQ(Utf8(page->installThread.errorText), boxes[0]);
    // The thread made the chosen folders once the payload had been checked.
    EXPECT_TRUE(NFile::IsDirectory(At("one/app")));
    EXPECT_TRUE(NFile::IsDirectory(At("two/more")));
    EXPECT_EQ(CurrentId(), "onerror");
    EXPECT_FALSE(page->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(NFile::Exists(At("one/app/setup.exe")));
    EXPECT_FALSE(NFile::Exists(At("one/app/setup.state")));
}

// A <directory> the directory page gave no "path" (or one without "id"): the failure leaves the entry, the
// thread never starts and the error page shows the reader's message.
TEST_F(ProcessingSetupPageTest, ADirectoryWithoutItsMarksLeadsToTheErrorPage) {
    struct Case {
        const char* directory;
        const char* message;
    };
    const Case cases[] = {
        {"<directory id=\"app\" name=\"App\" windows=\"0\"/>", "Could not find required attribute (path)."},
        {"<directory name=\"App\" path=\"@folder@\"/>", "Could not find required attribute (id)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        std::string directory = c.directory;
        const size_t at = directory.find("@folder@");
        if (at != std::string::npos) directory.replace(at, 8, Folder("made"));
        Program("<install name=\"Prod\">" + directory + processingSetupPageTestEnds + "</install>", {});
        boxes.clear();
        // The page is the first one: it fails while the window is built, with the script already running.
        const int32_t result = Run({Answer(0), [&] { Current()->Exit(); }});
        EXPECT_EQ(result, 2);
        EXPECT_EQ(boxes, std::vector<std::string>{c.message});
        EXPECT_EQ(CurrentId(), "onerror");
        EXPECT_FALSE(Processing()->installThread.HasSystemThread());
        EXPECT_FALSE(NFile::Exists(At("made")));  // the "id" is read before the folder is made
        window.reset();
    }
}

// Leaving the wizard from the page detaches it from the thread before waiting: the end, even one already
// queued, never reaches the page, which stays where it is.
TEST_F(ProcessingSetupPageTest, OnExitWaitsForTheThreadAndTakesNoCompletion) {
    NLargeResourceLibraryTestSupport::WriteBytesToFile(At("blocked"), NLargeResourceLibraryTestSupport::ToBytes("x"));
    Program("<install name=\"Prod\"><directory id=\"app\" name=\"App\" path=\"" + Folder("app") +
                "\"/><files enabled=\"1\" destination=\"" + Folder("blocked/sub") + "\"/>" +
                processingSetupPageTestEnds + "</install>",
            {});
    Build();
    NProcessingSetupPage* page = Processing();
    page->OnExit();
    EXPECT_FALSE(page->installThread.HasSystemThread());
    RunBuilt({[&] { EXPECT_EQ(CurrentId(), "processing"); }});
    EXPECT_EQ(CurrentId(), "processing");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
