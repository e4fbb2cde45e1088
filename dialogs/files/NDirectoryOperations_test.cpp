// The directory operations with a temporary folder: on a stand-in directory tree (the tree's side of the
// access interface records what it is asked), the button rows, the clicks they forward and creating
// directories with their prompts, error boxes and tree updates; on a directory tree control through the
// product's access, renaming directories.

#include "dialogs/files/NDirectoryOperations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/trees/NDirectoryTreeControl.h"
#include "dialogs/files/NDirectoryTreeControlAccess.h"
#include "dialogs/files/NFileDialogsTestSupport.h"
#include "gui/layout/NLayout.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/style/NStyleTypes.h"

namespace {

using namespace NGuiTestSupport;
using NFileDialogsTestSupport::Utf8;

// The access of a stand-in tree control, kept beside it as an adapter would be: it answers from a root and
// a selected path and logs the rest.
class DirectoryOperationsTree : public NDirectoryTreeAccess {
public:
    explicit DirectoryOperationsTree(NControl* treeControl) : control(treeControl) {}

    NControl& TreeControl() override { return *control; }
    NString GetRootPath() override { return root; }
    NString GetSelectedPath() override { return hasSelection ? selected : root; }
    bool HasSelectedItem() override { return hasSelection; }
    bool IsRootSelected() override { return hasSelection && selected == root; }
    NString GetSelectedName() override { return hasSelection ? NFile::GetFileName(selected) : NString(); }
    NString GetSelectedFullPath() override { return hasSelection ? selected : NString(); }
    void SetSelectedName(const NString& name) override {
        selected = NFile::ReplaceFileName(selected, name);
        log.push_back("name " + Utf8(name));
    }
    void ForgetSelectedChildren() override { log.push_back("forget"); }
    void SelectPath(const NString& relativePath, bool notify) override {
        log.push_back("select " + Utf8(relativePath) + (notify ? " notify" : ""));
    }
    void Update() override { log.push_back("update"); }
    void AskDeleteDirectory() override { log.push_back("delete"); }
    void ShowSystemFolder(int32_t folderKind) override { log.push_back("system " + std::to_string(folderKind)); }
    void ShowDrivesMenu() override { log.push_back("drives"); }

    NControl* control;
    NString root;
    NString selected;
    bool hasSelection = false;
    std::vector<std::string> log;
};

std::string DirectoryOperationsJoined(const std::vector<std::string>& log) {
    std::string out;
    for (const std::string& s : log) out += (out.empty() ? "" : "|") + s;
    return out;
}

class DirectoryOperationsTest : public NFileDialogsTestSupport::FolderSession {
protected:
    DirectoryOperationsTest() { window = MakeWindow(u"window", 0, 0, 400, 300); }
    ~DirectoryOperationsTest() override { window.reset(); }

    DirectoryOperationsTree* MakeTree(const NString& rootPath) {
        treeControl = AddChild<NControl>(window.get(), u"tree", 0, 0, 300, 200);
        access = std::make_unique<DirectoryOperationsTree>(treeControl);
        access->root = rootPath;
        return access.get();
    }
    void DeleteTree() {
        delete treeControl;
        access.reset();
    }
    std::vector<std::string> Row(int32_t layout) const {
        std::vector<std::string> ids;
        for (NControl* c : treeControl->layouts[layout]->Controls()) ids.push_back(Utf8(c->GetId()));
        return ids;
    }

    std::unique_ptr<NWindow> window;
    NControl* treeControl = nullptr;
    std::unique_ptr<DirectoryOperationsTree> access;
};

TEST_F(DirectoryOperationsTest, ButtonRowsDependOnTheRootPath) {
    struct Case {
        const char* name;
        bool rooted;
        bool flat;
        size_t rows;
    } const cases[] = {
        {"a tree on a root path: three buttons", true, false, 1},
        {"the whole computer: the system folders and drives too", false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTree(c.rooted ? root : NString());
        NDirectoryOperations::AddDirectoryButtons(*access, nullptr, c.flat);
        ASSERT_EQ(size_t(treeControl->layouts.Count()), c.rows);
        EXPECT_EQ(Row(0), (std::vector<std::string>{"create", "rename", "delete"}));
        if (c.rows == 2) {
            EXPECT_EQ(Row(1), (std::vector<std::string>{"0", "1", "2", "3", "Drives"}));
        }
        const char* captions[] = {"Create", "Rename", "Delete", "Root", "Documents", "Home", "Desktop", "Drives"};
        int32_t k = 0;
        for (int32_t l = 0; l < treeControl->layouts.Count(); ++l) {
            for (NControl* control : treeControl->layouts[l]->Controls()) {
                auto* button = dynamic_cast<NButton*>(control);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->parent, treeControl);
                EXPECT_EQ(Utf8(button->GetContent()->GetText()), captions[k++]);
                EXPECT_FALSE(button->GetFlag(NControlFlag::TabStop));
                EXPECT_EQ(button->controlType, c.flat ? NControlType::NoBackground : NControlType::Button);
            }
        }
        DeleteTree();
    }
}

TEST_F(DirectoryOperationsTest, ButtonsForwardToTheTree) {
    MakeTree(NString());
    // A caller's own layout takes the first row.
    NLayout* own = new NLayoutBottom(treeControl);
    NDirectoryOperations::AddDirectoryButtons(*access, own, false);
    ASSERT_EQ(treeControl->layouts.Count(), 2);
    EXPECT_EQ(treeControl->layouts[0], own);
    const int32_t kinds[] = {-1, 4, 2, 12};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(NDirectoryOperations::GetButtonFolderKind(*treeControl->layouts[1]->Controls()[i]), kinds[i]);
    EXPECT_EQ(NDirectoryOperations::GetButtonFolderKind(*treeControl), -2);

    dynamic_cast<NButton*>(treeControl->layouts[0]->Controls()[2])->Click(0, 0);
    for (NControl* c : treeControl->layouts[1]->Controls()) dynamic_cast<NButton*>(c)->Click(0, 0);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(DirectoryOperationsJoined(access->log), "delete|system -1|system 4|system 2|system 12|drives");

    // "Create" and "Rename" run their prompts from the click.
    access->log.clear();
    access->selected = root;
    access->hasSelection = true;
    auto* create = dynamic_cast<NButton*>(treeControl->layouts[0]->Controls()[0]);
    RunAnswering("made", [&] {
        create->Click(0, 0);
        ASSERT_TRUE(Drain(system));
    });
    EXPECT_TRUE(NFile::IsDirectory(Path("made")));
    access->selected = Path("made");
    auto* rename = dynamic_cast<NButton*>(treeControl->layouts[0]->Controls()[1]);
    RunAnswering("renamed", [&] {
        rename->Click(0, 0);
        ASSERT_TRUE(Drain(system));
    });
    EXPECT_TRUE(NFile::IsDirectory(Path("renamed")));
    // On the whole computer the path relative to the root is the whole path.
    EXPECT_EQ(DirectoryOperationsJoined(access->log),
              "forget|select " + Utf8(Path("made")) + " notify|update|name renamed");
}

TEST_F(DirectoryOperationsTest, CreatesDirectoriesBelowTheSelectedOne) {
    Make({"base/", "base/file"});
    struct Case {
        const char* name;
        const char* answer;  // null: Cancel
        const char* made;    // relative to the root; empty: nothing new
        const char* log;
        bool error;
    } const cases[] = {
        {"two levels", " one/two ", "base/one/two", "forget|select base/one/two notify|update", false},
        {"climbing out", "../beside", "beside", "forget|select beside notify|update", false},
        {"a blank name: the selected directory again", "  ", "", "forget|select base notify|update", false},
        {"below a file: the error box, then the tree all the same", "file/x", "",
         "forget|select base/file/x notify|update", true},
        {"cancelled", nullptr, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTree(root);
        access->selected = Path("base");
        access->hasSelection = true;
        const NFileDialogsTestSupport::ModalLog log =
            RunAnswering(c.answer, [&] { NDirectoryOperations::AskCreateDirectory(*access); });
        EXPECT_EQ(log.prompt, "Enter new directory name");
        EXPECT_EQ(log.initial, "");
        if (c.made[0] != 0) {
            EXPECT_TRUE(NFile::IsDirectory(Path(c.made)));
        }
        EXPECT_EQ(DirectoryOperationsJoined(access->log), c.log);
        if (c.error) {
            EXPECT_EQ(log.error.rfind("Could not create path \"" + Utf8(Path("base/file")), 0), 0u) << log.error;
        } else {
            EXPECT_TRUE(log.error.empty()) << log.error;
        }
        DeleteTree();
    }
    EXPECT_FALSE(NFile::Exists(Path("base/file/x")));
}

TEST_F(DirectoryOperationsTest, CreateAtTheWholeComputerAsksNothing) {
    MakeTree(NString());
    const NFileDialogsTestSupport::ModalLog log =
        RunAnswering("x", [&] { NDirectoryOperations::AskCreateDirectory(*access); });
    EXPECT_TRUE(log.prompt.empty());
    EXPECT_TRUE(access->log.empty());
}

TEST_F(DirectoryOperationsTest, RenamesTheSelectedDirectory) {
    struct Case {
        const char* name;
        const char* selection;  // relative to the root ("": the root row); null: nothing selected
        const char* answer;
        const char* after;  // what exists afterwards, relative to the root
        const char* item;   // the selected item's name afterwards
        const char* error;  // the start of the error box's text; empty: none
    } const cases[] = {
        {"a new name", "old", " new\n", "new", "new", ""},
        {"the same name: nothing on disk", "old", "old", "old", "old", ""},
        {"a sibling's name", "old", "other", "old", "old", "Could not rename file \""},
        {"a blank name names the parent", "old", " ", "old", "old", "Could not rename file \""},
        {"cancelled", "old", nullptr, "old", "old", ""},
        {"no selected directory", nullptr, "new", "old", "", ""},
        {"the root row", "", "new", "old", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Make({"old/", "old/inner/", "other/"});
        auto* tree = new NDirectoryTreeControl(window.get(), NString("tree"), root, false, false);
        NDirectoryTreeControlAccess treeAccess(*tree);
        if (c.selection != nullptr) tree->SelectPath(NString(c.selection), false);
        const NString rootName = tree->root->name;
        const NFileDialogsTestSupport::ModalLog log =
            RunAnswering(c.answer, [&] { NDirectoryOperations::AskRenameDirectory(treeAccess); });
        if (c.selection != nullptr && c.selection[0] != 0) {
            EXPECT_EQ(log.prompt, "Rename directory \"old\" to");
            EXPECT_EQ(log.initial, "old");
            ASSERT_NE(tree->selectedItem, nullptr);
            EXPECT_EQ(Utf8(tree->selectedItem->name), c.item);
            // The items below keep working: their paths are built from the names above them.
            EXPECT_EQ(tree->GetItemPath(tree->FindPath(CombinePaths(NString(c.item), NString("inner")), false)),
                      CombinePaths(Path(c.after), NString("inner")));
        } else {
            EXPECT_TRUE(log.prompt.empty());
            EXPECT_EQ(tree->root->name, rootName);
            EXPECT_TRUE(NFile::IsDirectory(root));
        }
        EXPECT_TRUE(NFile::IsDirectory(Path(c.after)));
        EXPECT_TRUE(NFile::IsDirectory(CombinePaths(Path(c.after), NString("inner"))));
        if (c.error[0] == 0) {
            EXPECT_TRUE(log.error.empty()) << log.error;
        } else {
            EXPECT_EQ(log.error.rfind(std::string(c.error) + Utf8(Path("old")) + "\" to \"", 0), 0u) << log.error;
        }
        delete tree;
    }
}

}  // namespace
