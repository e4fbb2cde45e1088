// The pages that read the system's folders, on a private set of them (HOME, XDG_DATA_HOME and TMPDIR
// pointed into a fresh folder): the directory page's defaults, marks and remembered folders, its Browse
// button, and the configuration page's 64-bit test.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/menus/NMenu.h"  // completes the tree's drive menu holder
#include "controls/trees/NDirectoryTreeControl.h"
#include "core/files/posix/NEnvironmentTestSupport.h"
#include "dialogs/NMessageDialogWindow.h"
#include "setup/pages/NConfigurationSetupPage.h"
#include "setup/pages/NDirectoryDialog.h"
#include "setup/pages/NDirectorySetupPage.h"
#include "setup/pages/NSetupPagesTestSupport.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NSetupPagesTestSupport;
using namespace NGuiTestSupport;

// The system's folders inside a fresh folder; with x86 the program-files folder names "x86", as a 32-bit
// program sees it on a 64-bit Windows.
struct SetupPagesPosixSystem {
    explicit SetupPagesPosixSystem(bool x86 = false) {
        environment.Set("HOME", Utf8(folder.At("home")));
        environment.Set("XDG_DATA_HOME", Utf8(folder.At(x86 ? "data-x86" : "data")));
        environment.Set("TMPDIR", Utf8(folder.At("tmp")));
        NFile::CreatePath(folder.At("tmp"));
    }
    // Where the remembered folders live (the maker folder twice).
    NString RememberedFolder() const { return CombinePaths(NFile::GetSystemPath(1), NString("Orvendel")); }
    NString RememberedFile() const { return NDirectorySetupPage::GetDefaultPathsFile(); }
    void WriteRemembered(const std::string& bytes) const {
        NFile::CreatePath(RememberedFolder());
        NStdFileStream file(RememberedFile(), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        file.Write(bytes.data(), int32_t(bytes.size()));
    }
    std::string Tmp(const std::string& relative) const {
        return Utf8(folder.At(relative.empty() ? std::string("tmp") : "tmp/" + relative));
    }

    TempFolder folder;
    NEnvironmentTestSupport::Environment environment;
};

// Components first (so that the directory page is entered by Next), then the directories: "app" remembered
// and with two further defaults, "data" not remembered and used only by a copy for another system, "mac"
// for another system.
const char* const setupPagesPosixDefinition =
    "<install name=\"P\">"
    "<files name=\"Main\" destination=\"{App}/bin\"><copy name=\"Data\" windows=\"0\" destination=\"{data}/x\"/>"
    "</files>"
    "<directory id=\"app\" name=\"Application\" default=\"{temp}/Prog/App\" StoreSystemDefaults=\"1\">Program "
    "<b>files</b><default>{temp}/alt1/App</default><default>{temp}/alt2/App</default></directory>"
    "<directory id=\"data\" name=\"Data\" default=\"{temp}/Data\"/>"
    "<directory id=\"mac\" name=\"Mac\" windows=\"0\" default=\"/nowhere\"/>"
    "</install>";

NEdit* SetupPagesPosixEdit(Wizard& wizard, const char* id) {
    return dynamic_cast<NEdit*>(FindById(wizard.window.get(), id));
}

// Opens the wizard and goes on to the directory page (64-bit when x64).
NDirectorySetupPage* SetupPagesPosixEnter(Wizard& wizard, int32_t x64 = 0) {
    NSetupWindow& window = wizard.Open();
    EXPECT_EQ(wizard.Current(), "components");
    window.x64 = x64;
    window.currentPage->GoNext();
    return wizard.PageById<NDirectorySetupPage>("directories");
}

TEST(DirectorySetupPage, BuildsOneRowPerWindowsDirectory) {
    SetupPagesPosixSystem system;
    Wizard wizard(setupPagesPosixDefinition);
    NDirectorySetupPage* page = SetupPagesPosixEnter(wizard);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(wizard.Current(), "directories");
    ASSERT_EQ(page->edits.Count(), 2);
    ASSERT_EQ(page->browseButtons.Count(), 2);
    for (const char* id :
         {"header", "applabel", "app", "appbrowse", "appinfo", "datalabel", "data", "databrowse", "datainfo"})
        EXPECT_NE(FindById(page, id), nullptr) << id;
    EXPECT_EQ(FindById(page, "mac"), nullptr);
    EXPECT_EQ(NDirectorySetupPage::GetRowElement(*page->edits[0]), wizard.Element("directory", "app"));
    EXPECT_EQ(page->edits[0]->minimalClientWidth, 300);
    EXPECT_EQ(page->browseButtons[0]->layoutRatioX, 0);
    // "app" is used by the enabled <files>; "data" only by a copy that is not installed.
    EXPECT_TRUE(page->edits[0]->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(page->browseButtons[0]->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(page->edits[1]->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(page->browseButtons[1]->GetFlag(NControlFlag::Enabled));
}

TEST(DirectorySetupPage, DefaultsComeFromTheRememberedFoldersElseTheDefinition) {
    struct Case {
        const char* name;
        std::vector<const char*> folders;  // made below the temporary folder
        const char* remembered;            // DefaultPaths.xml; null: none; "$" stands for the temporary folder
        int32_t x64;
        const char* app;   // the "app" row, "$" for the temporary folder
        const char* data;  // the "data" row
    };
    const Case cases[] = {
        {"nothing exists", {}, nullptr, 0, "$/Prog/App", "$/Data"},
        {"the default exists", {"Prog/App", "alt1/App"}, nullptr, 0, "$/Prog/App", "$/Data"},
        {"a further default exists", {"alt2/App", "Prog"}, nullptr, 0, "$/alt2/App", "$/Data"},
        {"the default's folder exists", {"Prog", "alt1"}, nullptr, 0, "$/Prog/App", "$/Data"},
        {"a further default's folder exists", {"alt2"}, nullptr, 0, "$/alt2/App", "$/Data"},
        {"remembered",
         {"mine"},
         "<DefaultPaths><Path id=\"APP\">$/mine</Path><Path id=\"data\">$/mine</Path></DefaultPaths>",
         0,
         "$/mine",
         "$/Data"},
        {"remembered but gone",
         {"Prog/App"},
         "<DefaultPaths><Path id=\"app\">$/gone</Path></DefaultPaths>",
         0,
         "$/Prog/App",
         "$/Data"},
        {"remembered empty", {}, "<DefaultPaths><Path id=\"app\"></Path></DefaultPaths>", 0, "", "$/Data"},
        {"remembered for 64-bit only",
         {"mine"},
         "<DefaultPaths><Path id=\"app64\">$/mine</Path></DefaultPaths>",
         0,
         "$/Prog/App",
         "$/Data"},
        {"64-bit remembers its own",
         {"mine", "mine64"},
         "<DefaultPaths><Path id=\"app\">$/mine</Path><Path id=\"App64\">$/mine64</Path></DefaultPaths>",
         1,
         "$/mine64",
         "$/Data"},
        {"not XML", {"mine"}, "<DefaultPaths><Path id=\"app\">$/mine</Pa", 0, "$/Prog/App", "$/Data"},
        {"another root", {"mine"}, "<Other><Path id=\"app\">$/mine</Path></Other>", 0, "$/mine", "$/Data"},
        {"not text", {"mine"}, "\x01\xff\xfe", 0, "$/Prog/App", "$/Data"},
    };
    auto fill = [](const SetupPagesPosixSystem& system, const char* pattern) {
        std::string text = pattern;
        for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$'))
            text.replace(at, 1, system.Tmp(""));
        for (size_t at = text.find("//"); at != std::string::npos; at = text.find("//")) text.erase(at, 1);
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupPagesPosixSystem system;
        for (const char* folder : c.folders) NFile::CreatePath(Text(system.Tmp(folder)));
        if (c.remembered != nullptr) system.WriteRemembered(fill(system, c.remembered));
        Wizard wizard(setupPagesPosixDefinition);
        NDirectorySetupPage* page = SetupPagesPosixEnter(wizard, c.x64);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(wizard.Current(), "directories");
        EXPECT_EQ(Utf8(SetupPagesPosixEdit(wizard, "app")->GetText()), fill(system, c.app));
        EXPECT_EQ(Utf8(SetupPagesPosixEdit(wizard, "data")->GetText()), fill(system, c.data));
    }
}

TEST(DirectorySetupPage, NextWritesThePathsAndRemembersTheStoredOnes) {
    SetupPagesPosixSystem system;
    system.WriteRemembered(
        "<DefaultPaths><Other keep=\"1\"/><Path id=\"app64\">elsewhere</Path><Path id=\"APP\">/old</Path>"
        "</DefaultPaths>");
    Wizard wizard(setupPagesPosixDefinition);
    NDirectorySetupPage* page = SetupPagesPosixEnter(wizard);
    ASSERT_NE(page, nullptr);
    SetupPagesPosixEdit(wizard, "app")->SetText(Text(system.Tmp("typed\\Folder/")));
    page->GoNext();
    EXPECT_EQ(wizard.Current(), "onsuccess");
    EXPECT_EQ(Wizard::Attribute(wizard.Element("directory", "app"), "path"), system.Tmp("typed/Folder"));
    EXPECT_EQ(Wizard::Attribute(wizard.Element("directory", "data"), "path"), system.Tmp("Data"));
    EXPECT_EQ(Wizard::Attribute(wizard.Element("directory", "mac"), "path"), "(none)");

    std::string bytes;
    {
        NStdFileStream file(system.RememberedFile(), NStdFileStream::OpenRead);
        bytes.resize(size_t(file.GetSize()));
        file.Read(bytes.data(), int32_t(bytes.size()));
    }
    EXPECT_EQ(bytes.rfind("<?xml", 0), 0u) << bytes;  // the header line, then tab indentation
    EXPECT_NE(bytes.find("\n\t<Path"), std::string::npos) << bytes;
    NXMLItem saved;
    NXMLItem::LoadFromFile(saved, system.RememberedFile());
    EXPECT_EQ(Utf8(saved.name), "DefaultPaths");
    ASSERT_EQ(saved.SubItemCount(), 3);
    EXPECT_EQ(Utf8(saved.SubItem(0)->name), "Other");  // what the page does not know stays
    EXPECT_EQ(Wizard::Attribute(saved.SubItem(0), "keep"), "1");
    EXPECT_EQ(Utf8(saved.SubItem(1)->text), "elsewhere");
    EXPECT_EQ(Utf8(saved.SubItem(2)->text), system.Tmp("typed/Folder"));  // found without regard to case
    EXPECT_EQ(saved.FindSubItemByAttribute(NString("Path"), NString("id"), NString("data")), nullptr);
}

// A file whose root the page does not know keeps it, and its content, beside the Path written.
TEST(DirectorySetupPage, NextKeepsAFileOfAnotherRoot) {
    SetupPagesPosixSystem system;
    system.WriteRemembered("<Other><Foreign keep=\"1\"/></Other>");
    Wizard wizard(setupPagesPosixDefinition);
    NDirectorySetupPage* page = SetupPagesPosixEnter(wizard);
    ASSERT_NE(page, nullptr);
    SetupPagesPosixEdit(wizard, "app")->SetText(Text(system.Tmp("typed")));
    page->GoNext();
    NXMLItem saved;
    NXMLItem::LoadFromFile(saved, system.RememberedFile());
    EXPECT_EQ(Utf8(saved.name), "Other");
    ASSERT_EQ(saved.SubItemCount(), 2);
    EXPECT_EQ(Utf8(saved.SubItem(0)->name), "Foreign");
    EXPECT_EQ(Wizard::Attribute(saved.SubItem(0), "keep"), "1");
    EXPECT_EQ(Utf8(saved.SubItem(1)->name), "Path");
    EXPECT_EQ(Utf8(saved.SubItem(1)->text), system.Tmp("typed"));
}

TEST(DirectorySetupPage, ASkippedPageStillWritesItsMarks) {
    // No component uses a directory: the page is passed over, and filled and stored all the same. The
    // remembered folders' folder is missing: nothing is written and the wizard goes on.
    SetupPagesPosixSystem system;
    Wizard wizard(
        "<install name=\"P\"><files name=\"Main\" destination=\"/fixed\"/>"
        "<directory id=\"app\" name=\"Application\" default=\"{temp}/Prog/App\" StoreSystemDefaults=\"1\"/>"
        "</install>");
    NDirectorySetupPage* page = SetupPagesPosixEnter(wizard);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(wizard.Current(), "onsuccess");
    EXPECT_FALSE(page->edits[0]->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(Wizard::Attribute(wizard.Element("directory", "app"), "path"), system.Tmp("Prog/App"));
    EXPECT_FALSE(NFile::Exists(system.RememberedFolder()));

    // With the folder there, the skipped page remembers the 64-bit folder under its own id.
    NFile::CreatePath(system.RememberedFolder());
    Wizard again(
        "<install name=\"P\"><files name=\"Main\" destination=\"/fixed\"/>"
        "<directory id=\"app\" name=\"Application\" default=\"{temp}/Prog/App\" StoreSystemDefaults=\"1\"/>"
        "</install>");
    SetupPagesPosixEnter(again, 1);
    NXMLItem saved;
    NXMLItem::LoadFromFile(saved, system.RememberedFile());
    NXMLItem* path = saved.FindSubItemByAttribute(NString("Path"), NString("id"), NString("app64"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(Utf8(path->text), system.Tmp("Prog/App"));
}

TEST(DirectorySetupPage, AnEnabledElementWithoutDestinationLeadsToTheErrorPage) {
    SetupPagesPosixSystem system;
    Wizard wizard(
        "<install name=\"P\"><files name=\"Main\"/>"
        "<directory id=\"app\" name=\"Application\" default=\"{temp}/App\"/></install>");
    std::string shown;
    Script<NWindowSystemOffscreen> script(wizard.system, {[&] {
                                              for (NControl* w : NWindows::Root()->topLevelWindows)
                                                  if (auto* box = dynamic_cast<NMessageDialogWindow*>(w);
                                                      box != nullptr && box->modalResult == 0) {
                                                      shown = Utf8(box->infoControl->content->GetText());
                                                      NWindow::Close(box, 2);
                                                  }
                                          }});
    SetupPagesPosixEnter(wizard);
    EXPECT_EQ(wizard.Current(), "onerror");
    EXPECT_EQ(shown, "Could not find required attribute (destination).");
}

TEST(DirectorySetupPage, BrowseKeepsTheRowsLastFolderName) {
    enum class Leave { Ok, Cancel };
    struct Case {
        const char* name;
        const char* row;     // the row's text before, below the temporary folder ("" an empty row)
        const char* picked;  // the folder chosen in the dialog, below the temporary folder
        Leave leave;
        const char* after;  // the row's text after ("" the temporary folder itself)
    };
    const Case cases[] = {
        {"another parent", "Prog/App", "other", Leave::Ok, "other/App"},
        {"the same last name in another case", "Prog/App", "x/APP", Leave::Ok, "x/APP"},
        {"an empty row", "", "other", Leave::Ok, "other"},
        {"cancel", "Prog/App", "other", Leave::Cancel, "Prog/App"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupPagesPosixSystem system;
        NFile::CreatePath(Text(system.Tmp("other")));
        NFile::CreatePath(Text(system.Tmp("x/APP")));
        Wizard wizard(setupPagesPosixDefinition);
        NDirectorySetupPage* page = SetupPagesPosixEnter(wizard);
        ASSERT_NE(page, nullptr);
        NEdit* edit = page->edits[0];
        const NString before = *c.row == 0 ? NString() : Text(system.Tmp(c.row));
        edit->SetText(before);
        NDirectoryDialog* dialog = nullptr;
        Script<NWindowSystemOffscreen> script(wizard.system, {[&] {
                                                  for (NControl* w : NWindows::Root()->topLevelWindows)
                                                      if (auto* d = dynamic_cast<NDirectoryDialog*>(w)) dialog = d;
                                                  ASSERT_NE(dialog, nullptr);
                                                  EXPECT_EQ(Utf8(dialog->caption), "Select directory");
                                                  EXPECT_TRUE(wizard.system.IsAppWindow(dialog))
                                                      << "a task-bar button, as dialogs have";
                                                  EXPECT_TRUE(dialog->tree->GetRootPath().IsEmpty());
                                                  // The whole machine's tree, narrowed to the test's folder to pick in it.
                                                  dialog->tree->SetRootPath(Text(system.Tmp("")), false);
                                                  SelectPathInTree(*dialog->tree, Text(system.Tmp(c.picked)), false);
                                                  NWindow::Close(dialog, c.leave == Leave::Ok ? 1 : 2);
                                              }});
        page->browseButtons[0]->Click(0, 0);
        ASSERT_TRUE(Drain(wizard.system));
        EXPECT_EQ(script.Done(), 1u);
        EXPECT_EQ(Utf8(edit->GetText()), *c.after == 0 ? system.Tmp("") : system.Tmp(c.after));
    }
}

// While the chooser is open the wizard takes no click: Next pressed then leaves the page alone, and the
// folder chosen is the one Next writes afterwards.
TEST(DirectorySetupPage, TheChooserHoldsTheWizardWhileItIsOpen) {
    SetupPagesPosixSystem system;
    NFile::CreatePath(Text(system.Tmp("other")));
    Wizard wizard(setupPagesPosixDefinition);
    NDirectorySetupPage* page = SetupPagesPosixEnter(wizard);
    ASSERT_NE(page, nullptr);
    wizard.window->Show(nullptr);
    ASSERT_TRUE(Drain(wizard.system));
    NDirectoryDialog* dialog = nullptr;
    std::string pageWhileOpen;
    Script<NWindowSystemOffscreen> script(wizard.system, {[&] { ClickOn(wizard.system, wizard.window->nextButton); },
                                                          [&] {
                                                              pageWhileOpen = wizard.Current();
                                                              for (NControl* w : NWindows::Root()->topLevelWindows)
                                                                  if (auto* d = dynamic_cast<NDirectoryDialog*>(w))
                                                                      dialog = d;
                                                              ASSERT_NE(dialog, nullptr);
                                                              dialog->tree->SetRootPath(Text(system.Tmp("")), false);
                                                              SelectPathInTree(*dialog->tree, Text(system.Tmp("other")),
                                                                               false);
                                                              NWindow::Close(dialog, 1);
                                                          }});
    ClickOn(wizard.system, page->browseButtons[0]);
    ASSERT_TRUE(Drain(wizard.system));
    EXPECT_EQ(script.Done(), 2u);
    EXPECT_EQ(pageWhileOpen, "directories");
    EXPECT_EQ(wizard.Current(), "directories");
    page->GoNext();
    EXPECT_EQ(Wizard::Attribute(wizard.Element("directory", "app"), "path"), system.Tmp("other/App"));
}

// The folder names "x86" for a 32-bit program on a 64-bit system; a 64-bit program knows its system.
TEST(ConfigurationSetupPage, A64BitChoiceNeedsA64BitSystem) {
    for (bool programFilesX86 : {false, true}) {
        const bool x86 = programFilesX86 || sizeof(void*) == 8;
        SCOPED_TRACE(x86 ? "64-bit system" : "32-bit system");
        SetupPagesPosixSystem system(programFilesX86);
        EXPECT_EQ(NConfigurationSetupPage::IsWindows64(), x86);
        Wizard wizard(
            "<install name=\"P\"><configuration id=\"x32\" name=\"32\"/>"
            "<configuration id=\"x64\" name=\"64\" x64=\"1\" setup=\"0\"/></install>");
        NSetupWindow& window = wizard.Open();
        auto* page = wizard.PageById<NConfigurationSetupPage>("configuration");
        ASSERT_NE(page, nullptr);
        dynamic_cast<NCheckBox*>(FindById(page, "x64"))->SetCheck(NValueLink<int8_t>(int8_t(1)));
        std::vector<std::string> boxes;
        Script<NWindowSystemOffscreen> script(wizard.system, {[&] {
                                                  for (NControl* w : NWindows::Root()->topLevelWindows)
                                                      if (auto* box = dynamic_cast<NMessageDialogWindow*>(w);
                                                          box != nullptr && box->modalResult == 0) {
                                                          boxes.push_back(Utf8(box->infoControl->content->GetText()));
                                                          NWindow::Close(box, 2);
                                                      }
                                              }});
        if (x86) {
            page->GoNext();
            EXPECT_EQ(wizard.Current(), "onsuccess");
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_THROW(page->GoNext(), NException);
            EXPECT_EQ(wizard.Current(), "configuration");
            EXPECT_EQ(boxes, std::vector<std::string>{"This configuration does not support 32-bit operating system."});
        }
        // The window keeps the choice either way.
        EXPECT_EQ(Utf8(window.configurationId), "x64");
        EXPECT_EQ(window.x64, 1);
        EXPECT_EQ(window.componentSelection, 0);
    }
}

}  // namespace
