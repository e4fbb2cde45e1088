// The directory tree over temporary folder trees, driven through the off-screen window system: lazy listing,
// opening and closing, paths, refresh after the disk changed, keys, painting, definition and saved state.

#include "controls/trees/NDirectoryTreeControl.h"
#include "graphics/NFileIcon.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/threads/NSynchronizationObject.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using DirTreeBits = NTreeItemFlags;
using DirItem = NDirectoryTreeDynamic;

constexpr int32_t dirTreeRow = 18;
// The colour of the test's ".directoryicon", told apart from the shell's icons.
const NColor dirTreeIconColour =
    NColor::FromRGBA(12, 34, 56);  // the test style's tree item height, also the details minimum

std::string DirTreeUtf8(const NString& text) { return NXMLTestSupport::Utf8(text); }
NString DirTreeText(const std::string& text) { return NString::CopyText(text.c_str()); }

std::string DirTreeName(const DirItem* item) { return item == nullptr ? "-" : DirTreeUtf8(item->name); }

// The names of an item's children, space-separated.
std::string DirTreeChildren(const DirItem* item) {
    std::string result;
    for (const DirItem* child : item->children) result += (result.empty() ? "" : " ") + DirTreeName(child);
    return result;
}

// The child of that name, found without listing anything.
DirItem* DirTreeChild(const DirItem* item, const std::string& name) {
    for (DirItem* child : item->children)
        if (DirTreeName(child) == name) return child;
    return nullptr;
}

void DirTreeWriteFile(const NString& path, const std::string& bytes) {
    NStdFileStream stream(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

class DirTreeEvents : public NEventTarget {
public:
    void Watch(NDirectoryTreeControl* tree) {
        NEventBase::ConnectMember(&tree->OnSelectionChange, this, &DirTreeEvents::OnSelection);
        NEventBase::ConnectMember(&tree->OnItemOpenClose, this, &DirTreeEvents::OnOpenClose);
    }
    void OnSelection(NOnNotifyParams*) { log.push_back("selection"); }
    void OnOpenClose(NOnItemParams<DirItem*>* params) { log.push_back("open " + DirTreeName(params->item)); }
    std::vector<std::string> log;
};

class DirectoryTrees : public ::testing::Test {
protected:
    DirectoryTrees() : session(new NTestStyle), system(session.System()) {
        RegisterDirectoryTreeCreators();
        window = MakeWindow(u"window", 0, 0, 300, 300);
        std::random_device random;
        folder =
            CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-dirtree-test-%08x%08x", random(), random()));
        NFile::CreatePath(folder);
    }
    ~DirectoryTrees() override {
        window.reset();
        if (NFile::Exists(folder)) NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    }

    NString At(const std::string& relative) const { return CombinePaths(folder, DirTreeText(relative)); }
    void Folders(std::initializer_list<const char*> relatives) {
        for (const char* r : relatives) NFile::CreatePath(At(r));
    }
    // A tree of the test folder in the window, rows whole rows high, shown and laid out.
    NDirectoryTreeControl* Make(int32_t rows = 8, bool details = false, const NString* rootPath = nullptr) {
        tree = new NDirectoryTreeControl(window.get(), NString("dirtree"), rootPath ? *rootPath : folder, false,
                                         details);  // owned by the window
        tree->x = 10;
        tree->y = 10;
        tree->width = 120;
        tree->height = rows * dirTreeRow;
        tree->UpdateWindowPosition();
        events.Watch(tree);
        window->Show(nullptr);
        Settle();
        const int32_t clientHeight = tree->clientRect.bottom - tree->clientRect.top + 1;
        if (clientHeight != rows * dirTreeRow) {
            tree->SetSize(tree->width, tree->height + rows * dirTreeRow - clientHeight);
            Settle();
        }
        events.log.clear();
        return tree;
    }
    void Settle() { ASSERT_TRUE(Drain(system)); }
    DirItem* Find(const std::string& path) { return tree->FindPath(DirTreeText(path), false); }
    // Names in display order.
    std::string Order() const {
        std::string result;
        for (DirItem* i = tree->GetFirstVisibleItem(); i != nullptr; i = tree->GetNextVisibleItem(i))
            result += (result.empty() ? "" : " ") + (i == tree->root ? std::string("<root>") : DirTreeName(i));
        return result;
    }
    void Press(uint32_t key) {
        tree->SetFocus();
        Key(system, window.get(), key);
        Settle();
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NString folder;
    NDirectoryTreeControl* tree = nullptr;
    DirTreeEvents events;
};

// ---- Building and lazy listing -------------------------------------------------------------------------------

TEST_F(DirectoryTrees, ListsFoldersSortedAndOnlyWhenNeeded) {
    Folders({"b", "A/x", "c/y/z", ".hidden"});
    DirTreeWriteFile(At("file.txt"), "not listed");
    // Made but not laid out: the root is open and nothing is listed yet.
    auto* early = new NDirectoryTreeControl(window.get(), NString("early"), folder, false, false);
    EXPECT_TRUE(early->root->IsOpen());
    EXPECT_FALSE(early->root->IsLoaded());
    EXPECT_TRUE(early->root->children.IsEmpty());

    Make();
    // Folders only, case ignored in the order, hidden ones included; no folder below the root is listed.
    EXPECT_EQ(DirTreeChildren(tree->root), ".hidden A b c");
    EXPECT_EQ(Order(), "<root> .hidden A b c");
    for (const DirItem* child : tree->root->children) {
        EXPECT_FALSE(child->IsLoaded()) << DirTreeName(child);
        EXPECT_EQ(child->flags, DirTreeBits::Enabled | DirTreeBits::HasCheckBox);
        EXPECT_EQ(child->level, 1);
        EXPECT_EQ(child->parent, tree->root);
    }
    // Expand boxes were decided by one probe each, without listing.
    DirItem* b = tree->root->children[2];
    DirItem* c = tree->root->children[3];
    EXPECT_EQ(b->loadState, DirItem::LeafKnown | DirItem::Leaf);
    EXPECT_EQ(c->loadState, DirItem::LeafKnown);
    EXPECT_TRUE(c->children.IsEmpty());
    // Paths: the root's is its own; below it the names joined with '/'.
    EXPECT_EQ(tree->GetRootPath(), folder);
    EXPECT_EQ(tree->root->GetFullPath(), folder);
    EXPECT_EQ(Find("c/y/z")->GetFullPath(), At("c/y/z"));
    EXPECT_EQ(tree->GetItemPath(nullptr), folder);  // no item: the root's path
    EXPECT_EQ(tree->GetItemPath(Find("c/y/z")), At("c/y/z"));
}

TEST_F(DirectoryTrees, ShowRootOffListsTheRootsChildrenAsTheFirstRows) {
    Folders({"m", "n/o"});
    tree = new NDirectoryTreeControl(window.get(), NString("hidden"), folder, false, false);
    tree->options &= ~NTreeControlBase::ShowRoot;
    EXPECT_FALSE(tree->root->IsLoaded());
    EXPECT_EQ(DirTreeName(tree->GetFirstVisibleItem()), "m");
    EXPECT_EQ(Order(), "m n");
}

TEST_F(DirectoryTrees, OpeningListsAndClosingForgets) {
    Folders({"A/x", "B"});
    Make();
    DirItem* a = Find("A");
    // Find lists along the way: close A again to start from a closed, unlisted folder.
    tree->SetItemOpen(a, false);
    EXPECT_FALSE(a->IsLoaded());
    // The answer is whether OnItemOpenClose was posted (the test watches it).
    EXPECT_TRUE(tree->ToggleItem(a));
    Settle();
    EXPECT_TRUE(a->IsOpen());
    EXPECT_EQ(DirTreeChildren(a), "x");
    EXPECT_EQ(Order(), "<root> A x B");
    EXPECT_EQ(events.log, std::vector<std::string>{"open A"});

    // The disk changes: a closed and reopened folder shows it, an open one does not yet.
    Folders({"A/new"});
    NFile::DeleteDirectory(At("A/x"));
    EXPECT_EQ(DirTreeChildren(a), "x");
    tree->SetSelectedItem(a->children[0], false);
    tree->topItem = a->children[0];
    tree->ToggleItem(a);
    EXPECT_FALSE(a->IsOpen());
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_TRUE(a->children.IsEmpty());
    // Neither the selection nor the first row stays on a deleted item.
    EXPECT_EQ(tree->selectedItem, a);
    EXPECT_TRUE(tree->topItem == a || tree->topItem == tree->root);
    EXPECT_GE(tree->GetVisibleIndex(tree->GetTopItem()), 0);
    tree->ToggleItem(a);
    EXPECT_EQ(DirTreeChildren(a), "new");

    // Closed directly, not through a toggle: the selection still leaves the discarded items.
    tree->SetSelectedItem(a->children[0], false);
    tree->SetItemOpen(a, false);
    EXPECT_EQ(tree->selectedItem, a);
    EXPECT_TRUE(a->children.IsEmpty());
    window->Redraw();
    Settle();
}

TEST_F(DirectoryTrees, LeafAnswersAreCachedUntilTheFolderIsListedAgain) {
    Folders({"empty", "gone/s"});
    Make();
    DirItem* empty = Find("empty");
    ASSERT_TRUE(empty->IsLeaf());
    // A sub-folder made later is not seen: no expand box, opening refused.
    Folders({"empty/later"});
    EXPECT_TRUE(empty->IsLeaf());
    EXPECT_FALSE(tree->ToggleItem(empty));
    EXPECT_FALSE(empty->IsOpen());
    EXPECT_TRUE(empty->children.IsEmpty());
    // Closing and reopening the parent makes new items, which probe again.
    tree->ToggleItem(tree->root);
    tree->ToggleItem(tree->root);
    EXPECT_FALSE(Find("empty")->IsLeaf());

    // A folder probed as having sub-folders that are gone when it is opened: opened, nothing listed, the box
    // goes, the event is still posted.
    DirItem* gone = tree->FindPath(NString("gone"), false);
    tree->SetItemOpen(gone, false);
    ASSERT_FALSE(gone->IsLeaf());
    NFile::ForEachInTree(At("gone"), NFile::DeleteTreeEntry, 0, false);
    Settle();
    events.log.clear();
    tree->ToggleItem(gone);
    Settle();
    EXPECT_TRUE(gone->IsOpen());
    EXPECT_TRUE(gone->children.IsEmpty());
    EXPECT_TRUE(gone->IsLeaf());
    EXPECT_EQ(events.log, std::vector<std::string>{"open gone"});
}

TEST_F(DirectoryTrees, AFolderThatCannotBeReadShowsNothing) {
    Make();
    // A root path that is no folder: the root lists nothing and nothing is raised.
    tree->SetRootPath(At("missing"), false);
    Settle();
    EXPECT_TRUE(tree->root->IsLoaded());
    EXPECT_TRUE(tree->root->children.IsEmpty());
    EXPECT_EQ(Order(), "<root>");

    // A folder that cannot be probed keeps its expand box (cached); opening it lists nothing.
    Folders({"vanishing"});
    tree->SetRootPath(folder, false);
    tree->root->ListChildrenIfNeeded();
    DirItem* vanishing = DirTreeChild(tree->root, "vanishing");
    ASSERT_NE(vanishing, nullptr);
    NFile::DeleteDirectory(At("vanishing"));
    EXPECT_FALSE(vanishing->IsLeaf());
    EXPECT_EQ(vanishing->loadState, DirItem::LeafKnown);
    tree->ToggleItem(vanishing);
    EXPECT_TRUE(vanishing->IsOpen());
    EXPECT_TRUE(vanishing->children.IsEmpty());
    EXPECT_TRUE(vanishing->IsLeaf());
}

// ---- Paths ---------------------------------------------------------------------------------------------------

TEST_F(DirectoryTrees, FindPathMatchesPiecesWithoutRegardToCase) {
    Folders({"Alpha/Beta/Gamma", "other"});
    Make();
    const struct {
        const char* path;
        const char* nearest;
        const char* exact;
    } cases[] = {
        {"Alpha/Beta", "Beta", "Beta"},    {"alpha/BETA/gamma", "Gamma", "Gamma"},
        {"/Alpha//Beta/", "Beta", "Beta"},  // empty pieces are skipped
        {"Alpha/missing", "Alpha", "-"},   {"Alpha/Beta/Gamma/deeper", "Gamma", "-"},
        {"", "<root>", "<root>"},          {"Alpha\\Beta", "<root>", "-"},  // a backslash is part of the name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto name = [&](DirItem* item) { return item == tree->root ? std::string("<root>") : DirTreeName(item); };
        EXPECT_EQ(name(tree->FindPath(DirTreeText(c.path), true)), c.nearest);
        EXPECT_EQ(name(tree->FindPath(DirTreeText(c.path), false)), c.exact);
    }
    // Only the folders on the way were listed.
    EXPECT_FALSE(DirTreeChild(tree->root, "other")->IsLoaded());
}

TEST_F(DirectoryTrees, SelectPathOpensTheWayAndScrollsTheItemIntoView) {
    Folders({"a", "b", "c", "d/e/f/g/h"});
    Make(3);
    tree->SelectPath(NString("D/E/F/G/H"), true);
    Settle();
    DirItem* h = Find("d/e/f/g/h");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(tree->selectedItem, h);
    for (DirItem* a = h->parent; a != nullptr; a = a->parent) EXPECT_TRUE(a->IsOpen()) << DirTreeName(a);
    const int32_t row = tree->GetVisibleRow(h);
    EXPECT_GE(row, 0);
    EXPECT_LT(row, 3);
    EXPECT_EQ(tree->GetSelectedPath(), At("d/e/f/g/h"));
    EXPECT_EQ(events.log, std::vector<std::string>{"selection"});
    // A path that does not go on selects the nearest folder; nothing is selected outside the root.
    tree->SelectPath(NString("a/nothing"), false);
    EXPECT_EQ(DirTreeName(tree->selectedItem), "a");
    events.log.clear();
    tree->SelectPath(NString("../elsewhere"), true);
    Settle();
    EXPECT_EQ(DirTreeName(tree->selectedItem), "a") << "outside the root: nothing changes";
    EXPECT_TRUE(events.log.empty());
    tree->SelectPath(NFileSystem::IsRooted(NString("Z:/elsewhere")) ? NString("Z:/elsewhere") : NString("/elsewhere"),
                     true);
    Settle();
    EXPECT_EQ(DirTreeName(tree->selectedItem), "a") << "a rooted path is outside a folder root";
    EXPECT_TRUE(events.log.empty());
    tree->SetSelectedItem(nullptr, false);
    EXPECT_EQ(tree->GetSelectedPath(), folder);
}

TEST_F(DirectoryTrees, SetRootPathStartsANewTree) {
    Folders({"one/two", "three"});
    Make();
    tree->SelectPath(NString("one/two"), false);
    events.log.clear();
    // The change callbacks run while the new root is still under the window's exclusive lock.
    struct LockProbe : NEventTarget {
        NControl* watched = nullptr;
        std::vector<bool> locked;
        void On(NOnNotifyParams*) {
            NERWLock* lock = watched->GetWindowLock();
            locked.push_back(lock != nullptr && lock->OwnWriteHolds() > 0);
        }
    } probe;
    probe.watched = tree;
    NEventBase::ConnectMember(&tree->changed, &probe, &LockProbe::On);
    tree->SetRootPath(At("one"), true);
    EXPECT_EQ(probe.locked, std::vector<bool>{true});
    tree->changed.RemoveTarget(&probe);
    Settle();
    EXPECT_EQ(tree->GetRootPath(), At("one"));
    EXPECT_EQ(DirTreeUtf8(tree->root->name), DirTreeUtf8(At("one")));
    EXPECT_TRUE(tree->root->IsOpen());
    EXPECT_EQ(Order(), "<root> two");
    // The selection went with the old tree; the layout defaults it to the first row.
    EXPECT_EQ(tree->selectedItem, tree->root);
    EXPECT_EQ(events.log, std::vector<std::string>{"selection"});
    EXPECT_EQ(DirTreeUtf8(tree->GetRootCaption()->GetText()), "Root");
}

TEST_F(DirectoryTrees, TheEmptyRootPathShowsTheDrives) {
    Make();
    tree->SetRootPath(NString(), false);
    Settle();
    NStringList drives;
    NFile::GetLogicalDrives(drives);
    drives.Sort();
    ASSERT_GT(drives.Count(), 0);
    ASSERT_EQ(tree->root->children.Count(), drives.Count());
    for (int32_t i = 0; i < drives.Count(); ++i) {
        DirItem* drive = tree->root->children[i];
        EXPECT_EQ(DirTreeUtf8(drive->name), DirTreeUtf8(drives[i]));
        EXPECT_EQ(drive->GetFullPath(), drives[i]);
    }
    // Below a drive: the drive, '/' and the folder's name, naming a real folder.
    DirItem* drive = tree->root->children[0];
    tree->ToggleItem(drive);
    ASSERT_FALSE(drive->children.IsEmpty());
    const NString inner = drive->children[0]->GetFullPath();
    EXPECT_EQ(inner, CombinePaths(drives[0], drive->children[0]->name));
    EXPECT_EQ(DirTreeUtf8(inner).find("//"), std::string::npos);
    EXPECT_TRUE(NFile::IsDirectory(inner));
    EXPECT_EQ(DirTreeUtf8(tree->GetRootCaption()->GetText()), "Root");
}

// Under the whole computer an absolute path starts at its drive ("/" here, "C:/" on Windows) and is found
// down to the folder itself, not only to the tree's top.
TEST_F(DirectoryTrees, AbsolutePathsAreFoundBelowTheirDrive) {
    Folders({"inner/deeper"});
    Make();
    tree->SetRootPath(NString(), false);
    Settle();
    const NString target = At("inner/deeper");
    DirItem* found = tree->FindPath(target, false);
    ASSERT_NE(found, nullptr) << DirTreeUtf8(target);
    EXPECT_EQ(found->GetFullPath(), target);
    SelectPathInTree(*tree, target, false);
    ASSERT_NE(tree->selectedItem, nullptr);
    EXPECT_EQ(tree->selectedItem->GetFullPath(), target);
}

TEST_F(DirectoryTrees, DriveChoicesAndSystemFolderButtonsChangeTheRoot) {
    Folders({"d0", "d1"});
    Make();
    tree->driveList.Add(At("d0"));
    tree->driveList.Add(At("d1"));
    const struct {
        const char* name;
        std::function<void()> action;
        NString root;
        bool notified;
    } cases[] = {
        {"second drive", [&] { tree->ChooseDrive(1); }, At("d1"), true},
        {"index past the list", [&] { tree->ChooseDrive(2); }, At("d1"), false},
        {"negative index", [&] { tree->ChooseDrive(-1); }, At("d1"), false},
        {"drives button", [&] { tree->ShowSystemFolder(-1); }, NString(), true},
        {"temporary folder button", [&] { tree->ShowSystemFolder(15); }, NFile::GetSystemPath(15), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.log.clear();
        c.action();
        Settle();
        EXPECT_EQ(tree->GetRootPath(), c.root);
        EXPECT_EQ(events.log, c.notified ? std::vector<std::string>{"selection"} : std::vector<std::string>{});
    }
}

TEST_F(DirectoryTrees, RemoveItemHandsTheItemOverAndMovesTheSelectionUp) {
    Folders({"p/q", "r/s", "t"});
    Make();
    tree->SelectPath(NString("r/s"), false);
    DirItem* r = Find("r");
    events.log.clear();
    std::unique_ptr<DirItem> removed = tree->RemoveItem(r, true);
    Settle();
    ASSERT_EQ(removed.get(), r);
    EXPECT_EQ(r->parent, nullptr);
    // The row above r: p's last visible descendant (p is closed, so p itself).
    EXPECT_EQ(DirTreeName(tree->selectedItem), "p");
    EXPECT_EQ(events.log, std::vector<std::string>{"selection"});
    EXPECT_EQ(DirTreeChildren(tree->root), "p t");
    EXPECT_EQ(Find("t")->previousSibling, Find("p"));
    EXPECT_EQ(Find("p")->nextSibling, Find("t"));
    // The root: handed over as well; the tree is left empty.
    std::unique_ptr<DirItem> root = tree->RemoveItem(tree->root, false);
    EXPECT_NE(root, nullptr);
    EXPECT_EQ(tree->root, nullptr);
    EXPECT_EQ(tree->selectedItem, nullptr);
    window->Redraw();
    Settle();
}

// ---- Keys and painting ---------------------------------------------------------------------------------------

TEST_F(DirectoryTrees, KeysWalkAndOpenListedRows) {
    Folders({"a/a1", "b"});
    Make();
    tree->SetSelectedItem(tree->root, false);
    Press(NKeyCode::Down);
    EXPECT_EQ(DirTreeName(tree->selectedItem), "a");
    Press(NKeyCode::Enter);
    EXPECT_TRUE(Find("a")->IsOpen());
    Press(NKeyCode::Down);
    EXPECT_EQ(DirTreeName(tree->selectedItem), "a1");
    Press(NKeyCode::Down);
    EXPECT_EQ(DirTreeName(tree->selectedItem), "b");
    Press(NKeyCode::Up);
    EXPECT_EQ(DirTreeName(tree->selectedItem), "a1");
    // A leaf refuses to open.
    Press(NKeyCode::Enter);
    EXPECT_FALSE(Find("a/a1")->IsOpen());
}

TEST_F(DirectoryTrees, ExpandBoxClicksOpenOnlyFoldersWithSubFolders) {
    Folders({"full/sub", "leaf"});
    Make();
    auto clickBox = [&](int32_t row) {
        const DirItem* item = tree->GetItemAtIndex(row);
        const int32_t boxX = tree->clientRect.left + tree->margin + item->level * tree->indent + tree->connectorOffset;
        const int32_t y = tree->clientRect.top + row * dirTreeRow + dirTreeRow / 2;
        Click(system, window.get(), tree->windowX + boxX, tree->windowY + y);
        Settle();
    };
    DirItem* leaf = DirTreeChild(tree->root, "leaf");
    EXPECT_EQ(tree->GetExpandBoxAt(tree->clientRect.left + tree->margin + tree->indent + 2,
                                   tree->clientRect.top + 2 * dirTreeRow + 2),
              nullptr);
    clickBox(2);
    EXPECT_FALSE(leaf->IsOpen());
    clickBox(1);
    DirItem* full = DirTreeChild(tree->root, "full");
    EXPECT_TRUE(full->IsOpen());
    EXPECT_EQ(Order(), "<root> full sub leaf");
    clickBox(1);
    EXPECT_FALSE(full->IsOpen());
    EXPECT_TRUE(full->children.IsEmpty());
}

TEST_F(DirectoryTrees, PaintsExpandBoxesOnlyForFoldersWithSubFolders) {
    Folders({"full/sub", "leaf"});
    Make();
    window->Redraw();
    Settle();
    const NColor dark = NColor::FromRGBA(64, 64, 64);
    auto boxCorner = [&](int32_t row) {
        const DirItem* item = tree->GetItemAtIndex(row);
        const int32_t column = item->level;  // the root is shown
        const int32_t connectorX = tree->clientRect.left + tree->margin + column * tree->indent + tree->connectorOffset;
        const int32_t middle = tree->clientRect.top + row * dirTreeRow + dirTreeRow / 2;
        return Pixel(system, window.get(), tree->windowX + connectorX - 4, tree->windowY + middle - 4);
    };
    const NColor full = boxCorner(1);
    const NColor leaf = boxCorner(2);
    EXPECT_EQ(full.red, dark.red);
    EXPECT_NE(leaf.red, dark.red);
}

TEST_F(DirectoryTrees, RowContentsShowNamesIconsAndFolderFonts) {
    Folders({"plain", "bold", "odd", "icons/inner"});
    DirTreeWriteFile(At("bold/.dirsettings"), "<dirsettings font=\"bold\"/>");
    DirTreeWriteFile(At("odd/.dirsettings"), "<dirsettings font=\"nonsense\"/>");
    {
        NBitmap picture(NVector2DT<int>{16, 16}, false);
        for (int32_t i = 0; i < 16 * 16; ++i) picture.Pixels()[i] = dirTreeIconColour;
        NStdFileStream png(At("icons/.directoryicon"), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        picture.SavePNG(png);
    }
    // Without details: names alone in the control's font.
    Make();
    for (DirItem* child : tree->root->children) {
        NSharedContent content = DirItem::GetContent(*child, *tree);
        EXPECT_EQ(content->GetText(), child->name);
        EXPECT_EQ(content->font, -1);
        EXPECT_FALSE(content->flags & NContentData::HasPicture);
        EXPECT_EQ(content->textFlags, NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag);
    }
    NSharedContent caption = DirItem::GetContent(*tree->root, *tree);
    EXPECT_EQ(DirTreeUtf8(caption->GetText()), "Root");
    EXPECT_EQ(caption->font, static_cast<int32_t>(NStdFont::Italic));
    delete tree;

    // With details: rows at least 18 high, folder fonts, icons from ".directoryicon" (also below).
    tree = new NDirectoryTreeControl(window.get(), NString("details"), folder, false, true);
    EXPECT_GE(tree->itemHeight, dirTreeRow);
    tree->root->ListChildrenIfNeeded();
    const struct {
        const char* path;
        int32_t font;
        bool picture;
    } cases[] = {
        {"plain", -1, false}, {"bold", 1, false}, {"odd", 0, false}, {"icons", -1, true}, {"icons/inner", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DirItem* item = tree->FindPath(DirTreeText(c.path), false);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->font, c.font);
        NSharedContent content = DirItem::GetContent(*item, *tree);
        EXPECT_EQ(content->font, c.font);
        // Folders without their own image show the shell's icon, where the system has one.
        NBitmap shell;
        const bool picture = c.picture || GetFileIcon(item->GetFullPath(), 16, shell);
        EXPECT_EQ((content->flags & NContentData::HasPicture) != 0, picture);
        if (picture) {
            EXPECT_EQ(content->picture, &item->icon);
        }
        if (c.picture) {
            ASSERT_NE(item->icon.Pixels(), nullptr);
            EXPECT_EQ(item->icon.Pixels()[0].green, dirTreeIconColour.green);
        }
    }
}

// ---- Definition and saved state ------------------------------------------------------------------------------

TEST_F(DirectoryTrees, DefinitionMakesADriveTreeWithDetails) {
    auto definition = std::make_unique<NXMLItem>();
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(*definition, "<window><DirectoryTree itemchecks=\"1\"/></window>"));
    NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
    auto* made = dynamic_cast<NDirectoryTreeControl*>(window->children[window->children.Count() - 1]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRootPath(), NString());
    EXPECT_TRUE(made->root->options & DirItem::Details);
    EXPECT_TRUE(made->Has(NTreeControlBase::ItemChecks));
    EXPECT_GE(made->itemHeight, dirTreeRow);
}

TEST_F(DirectoryTrees, SavedStateKeepsOpenFoldersAndTheSelection) {
    Folders({"A/x/deep", "B/y", "C"});
    Make();
    tree->options |= NTreeControlBase::ItemChecks;
    tree->SelectPath(NString("A/x"), false);
    Find("C")->flags |= 1;  // checked
    NXMLItem saved;
    ASSERT_TRUE(tree->SaveState(&saved));
    // A is open; B was never listed and has nothing to save; C saves its check only.
    NXMLItem* a = nullptr;
    std::vector<std::string> ids;
    for (int32_t k = 0; k < saved.SubItemCount(); ++k) {
        NXMLItem* sub = saved.SubItem(k);
        if (DirTreeUtf8(sub->GetName()) != "item") continue;
        const std::string id = DirTreeUtf8(sub->GetAttributeOrDefault(NString("id"), NString()));
        ids.push_back(id);
        if (id == "A") a = sub;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "C"}));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(DirTreeUtf8(a->GetAttributeOrDefault(NString("open"), NString())), "1");
    EXPECT_FALSE(DirTreeChild(tree->root, "B")->IsLoaded());

    // A fresh tree of the same folder finds the state again, listing only along the saved paths.
    delete tree;
    Make();
    tree->options |= NTreeControlBase::ItemChecks;
    tree->LoadState(&saved);
    Settle();
    EXPECT_EQ(DirTreeName(tree->selectedItem), "x");
    EXPECT_TRUE(tree->FindPath(NString("A"), false)->IsOpen());
    EXPECT_EQ(tree->FindPath(NString("C"), false)->flags & DirTreeBits::CheckMask, 1);
    EXPECT_FALSE(DirTreeChild(tree->root, "B")->IsLoaded());

    // "open" 0 for an open folder closes it and discards its subtree.
    a->SetAttribute(NString("open"), NString("0"));
    NXMLItem* selected = saved.GetOrAddSubItem(NString("selected"));
    selected->DeleteSubItems();
    tree->LoadState(&saved);
    DirItem* reloaded = tree->root->children[0];
    EXPECT_FALSE(reloaded->IsOpen());
    EXPECT_TRUE(reloaded->children.IsEmpty());
}

TEST_F(DirectoryTrees, SelectPathInTreeTakesAFullPath) {
    Folders({"a/b", "c"});
    Make();
    SelectPathInTree(*tree, At("A/B"), true);
    Settle();
    EXPECT_EQ(tree->selectedItem, Find("a/b"));
    EXPECT_EQ(events.log, std::vector<std::string>{"selection"});
    // The root itself, and a path that goes on below an existing folder: the nearest folder.
    SelectPathInTree(*tree, folder, false);
    EXPECT_EQ(tree->selectedItem, tree->root);
    SelectPathInTree(*tree, At("c/missing/deeper"), false);
    EXPECT_EQ(tree->selectedItem, Find("c"));
    // A folder beside the root's is outside it: the selection stays.
    events.log.clear();
    SelectPathInTree(*tree, CombinePaths(NFile::GetDirectory(folder), NString("beside")), true);
    Settle();
    EXPECT_EQ(tree->selectedItem, Find("c"));
    EXPECT_TRUE(events.log.empty());
    // A folder on another drive shares no leading part with the root: outside it too. (A system of one tree
    // has no other drive: there the text is a missing folder under the root.)
    if (NFileSystem::IsRooted(NString("Z:/elsewhere"))) {
        SelectPathInTree(*tree, NString("Z:/elsewhere"), true);
        Settle();
        EXPECT_EQ(tree->selectedItem, Find("c"));
        EXPECT_TRUE(events.log.empty());
    }
}

}  // namespace
