// The file selector on the off-screen window system with a temporary folder: its parts and options, the
// tree driving the list, folders that vanish, double clicks on files and folders, the saved state, its
// help, the definition name, and the operation buttons of the tree and the list.

#include "dialogs/files/NFileSelector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/menus/NMenu.h"
#include "controls/trees/NDirectoryTreeControl.h"
#include "controls/views/NSplitter.h"
#include "dialogs/files/NDirectoryTreeControlAccess.h"
#include "dialogs/files/NFileDialogsTestSupport.h"
#include "dialogs/files/NFileListBox.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using NFileDialogsTestSupport::Utf8;

// Counts the calls of the events it is connected to.
struct FileSelectorCounter : NEventTarget {
    int32_t calls = 0;
    void On(NOnNotifyParams*) { ++calls; }
};

NFileFilterList FileSelectorFilters(std::initializer_list<std::initializer_list<const char*>> groups) {
    NFileFilterList filters;
    for (const auto& g : groups) {
        NFileFilter filter;
        filter.name = NString("group");
        for (const char* e : g) filter.extensions.Add(NString(e));
        filter.extensions.Sort();
        filters.Add(filter);
    }
    return filters;
}

class FileSelectorTest : public NFileDialogsTestSupport::FolderSession {
protected:
    void TearDown() override {
        window.reset();
        FolderSession::TearDown();
    }

    NFileSelector* MakeSelector(uint16_t options = NFileSelector::StandardOptions,
                                const NFileFilterList* filters = nullptr, const NString& rootPath = NString()) {
        window.reset();
        window = MakeWindow(u"FileSelectorWindow", 0, 0, 640, 400);
        selector = new NFileSelector(window.get(), NString("fileselector"), rootPath.IsEmpty() ? root : rootPath,
                                     filters, options);
        window->SetClientControl(selector);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        return selector;
    }
    std::string Listed() const {
        std::string out;
        NFileListBox* list = selector->FileList;
        for (int32_t i = 0; i < list->GetCount(); ++i) out += (i ? "|" : "") + Utf8(list->GetItemAt(i)->name);
        return out;
    }
    void ClickAt(NControl* control, const NRect& r, bool twice = false) {
        const int32_t x = control->windowX + (r.left + r.right) / 2;
        const int32_t y = control->windowY + (r.top + r.bottom) / 2;
        system.AdvanceClock(1000);
        if (twice)
            DoubleClick(system, window.get(), x, y);
        else
            Click(system, window.get(), x, y);
        ASSERT_TRUE(Drain(system));
    }
    void ClickEntry(const char* name, bool twice = false) {
        const int32_t index = selector->FileList->FindItemByName(NString(name));
        ASSERT_GE(index, 0) << name;
        ClickAt(selector->FileList, selector->FileList->GetItemRect(index), twice);
    }
    NControl* Child(NControl* parent, const char* id) const {
        for (NControl* child : parent->children)
            if (child->id == NString(id)) return child;
        return nullptr;
    }

    std::unique_ptr<NWindow> window;
    NFileSelector* selector = nullptr;
};

TEST_F(FileSelectorTest, PartsFollowTheOptions) {
    MakeSelector();
    auto* splitter = dynamic_cast<NSplitter*>(Child(selector, "splitter"));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(selector->clientControl, splitter);
    EXPECT_EQ(selector->DirectoryTree->parent, splitter);
    EXPECT_EQ(selector->FileList->parent, splitter);
    EXPECT_NE(Child(selector->DirectoryTree, "create"), nullptr);
    EXPECT_NE(Child(selector->FileList, "rename"), nullptr);
    EXPECT_NE(Child(selector->FileList, "delete"), nullptr);
    EXPECT_TRUE(selector->FileList->showIcons);
    EXPECT_EQ(selector->GetOverlayState(), 3);

    // Without the tree: no splitter, the hidden tree still drives the list.
    MakeSelector(NFileSelector::NoDirectoryTree | NFileSelector::Captions);
    EXPECT_EQ(Child(selector, "splitter"), nullptr);
    EXPECT_EQ(selector->clientControl, selector->FileList);
    EXPECT_FALSE(selector->DirectoryTree->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(selector->FileList->GetCaption(), NString("Available files"));
    EXPECT_EQ(Child(selector->FileList, "rename"), nullptr);

    // File icons unless the filters hold exactly one extension in all.
    const struct {
        std::initializer_list<std::initializer_list<const char*>> groups;
        bool icons;
    } cases[] = {{{{"htm"}}, false}, {{{"htm", "html"}}, true}, {{{"htm"}, {"txt"}}, true}};
    for (const auto& c : cases) {
        const NFileFilterList filters = FileSelectorFilters(c.groups);
        MakeSelector(NFileSelector::StandardOptions, &filters);
        EXPECT_EQ(selector->FileList->showIcons, c.icons);
        window.reset();
    }
}

TEST_F(FileSelectorTest, TheTreeDrivesTheListAndAMissingFolderDisablesIt) {
    Make({"a.txt", "b.htm", "sub/", "sub/c.txt", "gone/"});
    const NFileFilterList filters = FileSelectorFilters({{"txt"}});
    MakeSelector(NFileSelector::StandardOptions, &filters);
    FileSelectorCounter changes;
    NEventBase::ConnectMember(&selector->OnDirectoryChanged, &changes, &FileSelectorCounter::On);
    selector->RefreshFileList(NString("A.TXT"));
    EXPECT_EQ(Listed(), "a.txt");
    EXPECT_EQ(Utf8(selector->FileList->GetCurrentItemText()), "a.txt");

    // Selecting a folder in the tree relists.
    NDirectoryTreeDynamic* sub = selector->DirectoryTree->FindPath(NString("sub"), false);
    ASSERT_NE(sub, nullptr);
    selector->DirectoryTree->SetSelectedItem(sub, true);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(Listed(), "c.txt");
    EXPECT_EQ(changes.calls, 1);

    // A folder removed behind the selector's back.
    selector->SetPath(NString("gone"), NString());
    NFile::DeleteDirectory(Path("gone"));
    selector->RefreshFileList(NString());
    EXPECT_FALSE(selector->FileList->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(selector->FileList->GetCount(), 0);
    selector->SetPath(NString(), NString("a.txt"));
    EXPECT_TRUE(selector->FileList->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(Listed(), "a.txt");

    // New filters relist and keep the current file while it passes.
    const NFileFilterList both = FileSelectorFilters({{"txt", "htm"}});
    selector->SetFilters(&both);
    EXPECT_EQ(Listed(), "a.txt|b.htm");
    EXPECT_EQ(Utf8(selector->FileList->GetCurrentItemText()), "a.txt");
    EXPECT_EQ(Utf8(selector->GetFilterText()), "group (htm;txt)");
    selector->SelectFile(NString("missing.txt"));  // not listed: nothing changes
    EXPECT_EQ(Utf8(selector->FileList->GetCurrentItemText()), "a.txt");

    // A listed folder stays current as well, wherever the new filters put it.
    selector->FileList->showDirectories = true;
    selector->SetFilters(&filters);
    selector->SelectFile(NString("sub"));
    EXPECT_EQ(Listed(), "a.txt|sub");
    selector->SetFilters(&both);
    EXPECT_EQ(Listed(), "a.txt|b.htm|sub");
    EXPECT_EQ(Utf8(selector->FileList->GetCurrentItemData()), "sub");
}

TEST_F(FileSelectorTest, DoubleClicksPostFilesAndEnterFolders) {
    Make({"a.txt", "sub/", "sub/inner.txt"});
    MakeSelector();
    FileSelectorCounter activated;
    FileSelectorCounter clicked;
    NEventBase::ConnectMember(&selector->OnFileActivated, &activated, &FileSelectorCounter::On);
    NEventBase::ConnectMember(&selector->OnFileClicked, &clicked, &FileSelectorCounter::On);
    selector->FileList->showDirectories = true;
    selector->RefreshFileList(NString());
    EXPECT_EQ(Listed(), "a.txt|sub");
    ClickEntry("a.txt");
    EXPECT_EQ(clicked.calls, 1);
    EXPECT_EQ(activated.calls, 0);
    ClickEntry("a.txt", true);
    EXPECT_EQ(activated.calls, 1);
    ClickEntry("sub", true);
    EXPECT_EQ(activated.calls, 1);
    EXPECT_EQ(selector->GetCurrentPath(), Path("sub"));
    EXPECT_EQ(Listed(), "inner.txt");
}

TEST_F(FileSelectorTest, TheStateRestoresTheFolderBeforeTheFile) {
    Make({"sub/", "sub/one.txt", "sub/two.txt", "sub/three.txt"});
    MakeSelector();
    selector->SetPath(NString("sub"), NString("two.txt"));
    NXMLItem state;
    selector->SaveState(&state);
    ASSERT_NE(state.FindSubItem(NString("splitter")), nullptr);
    EXPECT_NE(state.FindSubItem(NString("splitter"))->FindSubItem(NString("FileList")), nullptr);

    MakeSelector();
    EXPECT_EQ(selector->GetCurrentPath(), root);
    selector->LoadState(&state);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(selector->GetCurrentPath(), Path("sub"));
    EXPECT_EQ(Utf8(selector->FileList->GetCurrentItemText()), "two.txt");
    EXPECT_TRUE(selector->FileList->GetFlag(NControlFlag::StateSavingEnabled));
    EXPECT_TRUE(selector->DirectoryTree->GetFlag(NControlFlag::StateSavingEnabled));
}

TEST_F(FileSelectorTest, HelpDefinitionAndRootFolder) {
    const NString fresh = Path("made/below");
    MakeSelector(NFileSelector::StandardOptions, nullptr, fresh);
    EXPECT_TRUE(NFile::IsDirectory(fresh));
    selector->SetHelp(NString("own help"));
    NXMLItem help;
    selector->GetHelpInfo(help);
    EXPECT_TRUE(selector->HasBuiltInHelp());
    EXPECT_EQ(help.GetAttributeOrDefault(NString("info"), NString()), NString("own help"));
    EXPECT_EQ(help.GetAttributeOrDefault(NString("controlname"), NString()), NString("File selector"));
    EXPECT_EQ(Utf8(help.GetAttributeOrDefault(NString("control"), NString())).rfind("File selector contains", 0), 0u);

    RegisterFileSelectorCreators();
    NXMLItem definition;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(definition, "<window><fileselector/></window>"));
    NControl::NXmlLoader::LoadChildren(window.get(), &definition, 0);
    auto* made = dynamic_cast<NFileSelector*>(window->children[window->children.Count() - 1]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->DirectoryTree->GetRootPath(), NString());
    EXPECT_EQ(made->Filters, nullptr);
}

TEST_F(FileSelectorTest, RenameLeavesTheRootRowAlone) {
    Make({"sub/"});
    MakeSelector();
    NDirectoryTreeControl* tree = selector->DirectoryTree;
    selector->SetPath(NString("sub"), NString());
    ASSERT_TRUE(Drain(system));
    ASSERT_NE(tree->selectedItem, tree->root);
    NRect row;
    ASSERT_GE(tree->GetItemRect(tree->root, row), 0);
    ClickAt(tree, row);
    ASSERT_EQ(tree->selectedItem, tree->root);
    NControl* rename = Child(tree, "rename");
    ASSERT_NE(rename, nullptr);
    // A prompt, were one to open, would be answered with a name beside the folder.
    const std::string moved = Utf8(NFile::GetFileName(root)) + "-renamed";
    const NFileDialogsTestSupport::ModalLog log = RunAnswering(moved.c_str(), [&] {
        ClickOn(rename);
        ASSERT_TRUE(Drain(system));
    });
    EXPECT_TRUE(log.prompt.empty()) << log.prompt;
    EXPECT_TRUE(log.error.empty()) << log.error;
    EXPECT_TRUE(NFile::IsDirectory(Path("sub")));
    EXPECT_FALSE(NFile::Exists(CombinePaths(NFile::GetDirectory(root), NString(moved.c_str()))));
    EXPECT_EQ(tree->GetRootPath(), root);
    EXPECT_EQ(tree->GetItemPath(tree->FindPath(NString("sub"), false)), Path("sub"));
}

TEST_F(FileSelectorTest, TheButtonsDeleteAFileAndADirectory) {
    Make({"a.txt", "b.txt", "sub/", "sub/x.txt"});
    MakeSelector();
    selector->RefreshFileList(NString("b.txt"));
    std::vector<std::string> seen;
    // Every delete question has "No" as its default button (the one Enter presses).
    std::vector<NModalValue> defaults;
    auto answer = [&](NModalValue value) {
        return [&, value] {
            for (NControl* w : session.Root().topLevelWindows)
                if (w->GetFlag(NControlFlag::WindowShown) && w->modalResult == 0)
                    if (auto* box = dynamic_cast<NMessageDialogWindow*>(w)) {
                        seen.push_back(Utf8(box->infoControl->GetContent()->GetText()));
                        for (NControl* d : box->defaultControls)
                            if (auto* button = dynamic_cast<NButton*>(d)) defaults.push_back(button->modalValue);
                        NWindow::Close(box, int32_t(value));
                        return;
                    }
        };
    };
    {
        Script script(system, {answer(NModalValue::No), answer(NModalValue::Yes)});
        selector->FileList->AskDeleteCurrentItem();
        EXPECT_TRUE(NFile::Exists(Path("b.txt")));
        selector->FileList->AskDeleteCurrentItem();
    }
    EXPECT_FALSE(NFile::Exists(Path("b.txt")));
    EXPECT_EQ(Listed(), "a.txt");
    // The questions name the entry as the list shows it, and the directory by its name in the tree.
    const std::string fileQuestion = "Are you sure you want to delete file \"b.txt\"?";
    EXPECT_EQ(seen, (std::vector<std::string>{fileQuestion, fileQuestion}));

    // The tree's "Delete" removes the selected directory with its contents and its item.
    selector->SetPath(NString("sub"), NString());
    NDirectoryTreeControlAccess access(*selector->DirectoryTree);
    seen.clear();
    {
        Script script(system, {answer(NModalValue::Yes)});
        access.AskDeleteDirectory();
    }
    EXPECT_FALSE(NFile::Exists(Path("sub")));
    EXPECT_EQ(selector->DirectoryTree->FindPath(NString("sub"), false), nullptr);
    EXPECT_EQ(seen,
              std::vector<std::string>{"Are you sure you want to delete directory \"sub\" and all subdirectories?"});
    EXPECT_EQ(defaults, std::vector<NModalValue>(3, NModalValue::No));
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(selector->GetCurrentPath(), root);  // the selection moved up

    // "Drives" offers the drives and moves the root to the chosen one.
    {
        access.ShowDrivesMenu();
        ASSERT_TRUE(Drain(system));
        NMenu* menu = selector->DirectoryTree->driveMenu.Get();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->IsVisibleOnScreen()) << "shown without a loop of its own";
        EXPECT_EQ(menu->GetCount(), selector->DirectoryTree->driveList.Count());
        menu->SetSelectedIndex(0, false);
        menu->ActivateCurrentItem();
        ASSERT_TRUE(Drain(system));
        EXPECT_FALSE(menu->IsVisibleOnScreen());
    }
    ASSERT_GT(selector->DirectoryTree->driveList.Count(), 0);
    EXPECT_EQ(selector->DirectoryTree->GetRootPath(), selector->DirectoryTree->driveList[0]);
}

}  // namespace
