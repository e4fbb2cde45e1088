// The tree control driven through the off-screen window system: display order and rows, opening, closing
// and selection, keys, mouse hits, painting, definitions and saved state (also state that does not fit).

#include "controls/trees/NTreeControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/scrolling/NScrollBar.h"
#include "controls/trees/NDirectoryTreeControl.h"
#include "core/files/NPath.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using TreeBits = NTreeItemFlags;

constexpr int32_t treeRow = 18;  // the test style's tree item height

std::string TreeText(const NString& text) { return NXMLTestSupport::Utf8(text); }

NTreeControlItem* TreeAdd(NTreeControlItem& parent, const std::string& text) {
    auto* item = new NTreeControlItem;
    item->content.Edit().SetText(NString::CopyText(text.c_str()));
    NTreeAppendChild(parent, item);
    return item;
}

// root ( a ( a1 a2 ) b ( b1 ( b11 ) ) c ), every item open.
NTreeControlItem* TreeStandard() {
    auto* root = new NTreeControlItem;
    root->content.Edit().SetText(NString("root"));
    NTreeControlItem* a = TreeAdd(*root, "a");
    TreeAdd(*a, "a1");
    TreeAdd(*a, "a2");
    NTreeControlItem* b = TreeAdd(*root, "b");
    TreeAdd(*TreeAdd(*b, "b1"), "b11");
    TreeAdd(*root, "c");
    return root;
}

// A root with count children "n0" ... (shown with the root hidden).
NTreeControlItem* TreeFlat(int32_t count) {
    auto* root = new NTreeControlItem;
    root->content.Edit().SetText(NString("root"));
    for (int32_t i = 0; i < count; ++i) TreeAdd(*root, "n" + std::to_string(i));
    return root;
}

NTreeControlItem* TreeFind(NTreeControlItem* item, const std::string& text) {
    if (item == nullptr) return nullptr;
    if (TreeText(item->GetText()) == text) return item;
    for (NTreeControlItem* child : item->children)
        if (NTreeControlItem* found = TreeFind(child, text)) return found;
    return nullptr;
}

std::string TreeName(const NTreeControlItem* item) { return item == nullptr ? "-" : TreeText(item->GetText()); }

// The posted events of a tree, in the order their handlers ran.
class TreeEventLog : public NEventTarget {
public:
    void Watch(NTreeControl* tree) {
        NEventBase::ConnectMember(&tree->OnSelectionChange, this, &TreeEventLog::OnSelection);
        NEventBase::ConnectMember(&tree->OnTopItemChange, this, &TreeEventLog::OnTop);
        NEventBase::ConnectMember(&tree->OnItemCheck, this, &TreeEventLog::OnCheck);
        NEventBase::ConnectMember(&tree->OnItemOpenClose, this, &TreeEventLog::OnOpenClose);
    }
    void OnSelection(NOnNotifyParams*) { log.push_back("selection"); }
    void OnTop(NOnNotifyParams*) { log.push_back("top"); }
    void OnCheck(NOnItemParams<NTreeControlItem*>* params) { log.push_back("check " + TreeName(params->item)); }
    void OnOpenClose(NOnItemParams<NTreeControlItem*>* params) { log.push_back("open " + TreeName(params->item)); }
    // Whether an entry is in the log.
    bool Has(const std::string& entry) const {
        for (const std::string& e : log)
            if (e == entry) return true;
        return false;
    }
    std::vector<std::string> log;
};

class TreeControls : public ::testing::Test {
protected:
    TreeControls() : session(new NTestStyle), system(session.System()) {
        RegisterTreeCreators();
        window = MakeWindow(u"window", 0, 0, 300, 260);
    }
    ~TreeControls() override { window.reset(); }

    // A tree showing root at the window's top left, rows whole rows high, its client area 100 wide.
    NTreeControl* Make(NTreeControlItem* root, int32_t rows = 4, uint8_t options = NTreeControlBase::ShowRoot) {
        tree = AddChild<NTreeControl>(window.get(), u"tree", 10, 10, 100, rows * treeRow);
        tree->options = static_cast<uint8_t>(options | NTreeControlBase::OwnsRoot);
        tree->SetRoot(root);
        const int32_t height = rows * treeRow + (tree->height - (tree->clientRect.bottom - tree->clientRect.top + 1));
        tree->SetSize(100 + tree->scrollBar->width, height);
        events.Watch(tree);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        // The docked bar, the border and the spacing take what they take: make the client area 100 wide
        // and rows whole rows high.
        const int32_t clientWidth = tree->clientRect.right - tree->clientRect.left + 1;
        const int32_t clientHeight = tree->clientRect.bottom - tree->clientRect.top + 1;
        if (clientWidth != 100 || clientHeight != rows * treeRow) {
            tree->SetSize(tree->width + 100 - clientWidth, tree->height + rows * treeRow - clientHeight);
            EXPECT_TRUE(Drain(system));
        }
        events.log.clear();
        return tree;
    }
    void Settle() { ASSERT_TRUE(Drain(system)); }
    NTreeControlItem* Item(const std::string& text) const { return TreeFind(tree->root, text); }
    // Texts in display order from the first visible item.
    std::string Order() const {
        std::string result;
        for (NTreeControlItem* i = tree->GetFirstVisibleItem(); i != nullptr; i = tree->GetNextVisibleItem(i))
            result += (result.empty() ? "" : " ") + TreeName(i);
        return result;
    }
    int32_t X(int32_t localX) const { return tree->windowX + localX; }
    int32_t Y(int32_t localY) const { return tree->windowY + localY; }
    // The control-relative y of the middle of a row.
    int32_t RowY(int32_t row) const { return tree->clientRect.top + row * treeRow + treeRow / 2; }
    int32_t LevelStart(const NTreeControlItem* item) const {
        const int32_t column = item->level - 1 + (tree->Has(NTreeControlBase::ShowRoot) ? 1 : 0);
        return tree->clientRect.left + tree->margin + (column + 1) * tree->indent;
    }
    int32_t BoxStart(const NTreeControlItem* item) const { return LevelStart(item) - tree->indent; }
    void Press(uint32_t key) {
        tree->SetFocus();
        Key(system, window.get(), key);
        Settle();
    }
    // The wheel turns where the cursor is: it moves there first.
    void Mouse(uint32_t type, int32_t localX, int32_t localY, int32_t wheel = 0) {
        if (type == NSystemEvent::Wheel)
            NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, X(localX), Y(localY));
        NGuiTestSupport::Mouse(system, window.get(), type, X(localX), Y(localY),
                               type == NSystemEvent::Wheel ? 0 : NSystemEvent::LeftButton, wheel);
        NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::LeftUp, X(localX), Y(localY));
        Settle();
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NTreeControl* tree = nullptr;
    TreeEventLog events;
};

// ---- Display order and rows ------------------------------------------------------------------------------

// An item's path below the root, and the current item's.
TEST_F(TreeControls, RelativePathsLeaveTheRootOut) {
    Make(TreeStandard());
    const struct {
        const char* item;
        NString path;
    } cases[] = {{"root", NString()}, {"a", NString("a")}, {"b11", CombinePaths(NString("b"), NString("b1/b11"))}};
    for (const auto& c : cases) EXPECT_EQ(NTreeControl::GetRelativePath(Item(c.item)), c.path) << c.item;
    EXPECT_EQ(NTreeControl::GetRelativePath(nullptr), NString());
    tree->SetSelectedItem(nullptr, false);
    EXPECT_EQ(tree->GetCurrentRelativePath(), NString());
    tree->SetSelectedItem(Item("b1"), false);
    EXPECT_EQ(tree->GetCurrentRelativePath(), CombinePaths(NString("b"), NString("b1")));
}

TEST_F(TreeControls, DisplayOrderFollowsOpenItemsAndTheRoot) {
    struct Case {
        bool showRoot;
        std::vector<std::string> closed;
        std::string order;
    } const cases[] = {
        {true, {}, "root a a1 a2 b b1 b11 c"},
        {true, {"b"}, "root a a1 a2 b c"},
        {true, {"b1"}, "root a a1 a2 b b1 c"},
        {true, {"root"}, "root"},
        // A hidden root shows its children whatever its open flag.
        {false, {"root"}, "a a1 a2 b b1 b11 c"},
        {false, {"a", "b1"}, "a b b1 c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Make(TreeStandard(), 4, c.showRoot ? NTreeControlBase::ShowRoot : 0);
        for (const std::string& name : c.closed) Item(name)->flags &= ~TreeBits::Open;
        tree->Actualise();
        EXPECT_EQ(Order(), c.order);
        // Index, item at index and the backward walk agree with the forward walk.
        std::vector<NTreeControlItem*> forward;
        for (NTreeControlItem* i = tree->GetFirstVisibleItem(); i != nullptr; i = tree->GetNextVisibleItem(i))
            forward.push_back(i);
        EXPECT_EQ(tree->totalRows, int32_t(forward.size()));
        EXPECT_EQ(tree->GetLastVisibleItem(), forward.back());
        EXPECT_EQ(tree->GetItemAtIndex(int32_t(forward.size())), nullptr);
        EXPECT_EQ(tree->GetItemAtIndex(-1), nullptr);
        for (size_t k = 0; k < forward.size(); ++k) {
            EXPECT_EQ(tree->GetVisibleIndex(forward[k]), int32_t(k));
            EXPECT_EQ(tree->GetItemAtIndex(int32_t(k)), forward[k]);
            NTreeControlItem* previous = tree->GetPreviousVisibleItem(forward[k]);
            // Before the first row: nothing, or the hidden root.
            EXPECT_EQ(previous, k > 0 ? forward[k - 1] : c.showRoot ? nullptr : tree->root);
        }
        if (!c.showRoot) {
            EXPECT_EQ(tree->GetVisibleIndex(tree->root), -1);
        }
        delete tree;
    }
}

TEST_F(TreeControls, ItemPathsJoinTheTextsBelowTheRoot) {
    Make(TreeStandard());
    const struct {
        const char* item;
        const char* path;
    } cases[] = {{"root", ""}, {"a", "a"}, {"a2", "a/a2"}, {"b11", "b/b1/b11"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(TreeText(Item(c.item)->GetPath()), c.path);
        EXPECT_EQ(TreeText(tree->GetItemPath(Item(c.item))), c.path);
    }
    EXPECT_EQ(tree->GetItemPath(nullptr), NString());
}

TEST_F(TreeControls, RowsAndTheScrollBarFollowTheClientArea) {
    Make(TreeStandard(), 4);
    EXPECT_EQ(tree->visibleRows, 4);
    EXPECT_EQ(tree->totalRows, 8);
    EXPECT_EQ(tree->topIndex, 0);
    EXPECT_EQ(tree->shownRows, 4);
    EXPECT_EQ(tree->scrollBar->GetMaximum(), 7);
    EXPECT_EQ(tree->scrollBar->GetPageSize(), 4);
    EXPECT_TRUE(tree->scrollBar->GetFlag(NControlFlag::Enabled));
    // The first visible item was selected silently.
    EXPECT_EQ(tree->selectedItem, tree->root);
    Settle();
    EXPECT_TRUE(events.log.empty());

    // Rows map to items from the top item; the row below the last whole one still counts.
    tree->SetTopItem(Item("a2"));
    Settle();
    EXPECT_EQ(tree->topIndex, 3);
    EXPECT_EQ(tree->scrollBar->GetPosition(), 3);
    EXPECT_EQ(TreeName(tree->GetItemAtY(RowY(0))), "a2");
    EXPECT_EQ(TreeName(tree->GetItemAtY(RowY(3))), "b11");
    EXPECT_EQ(tree->GetVisibleRow(Item("c")), 4);
    EXPECT_EQ(tree->GetVisibleRow(Item("a1")), -1);
    NRect rect{1, 2, 3, 4};
    EXPECT_EQ(tree->GetItemRect(Item("a1"), rect), -1);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(tree->GetItemRect(Item("b"), rect), 1);
    EXPECT_EQ(rect.top, tree->clientRect.top + treeRow);
    EXPECT_EQ(rect.bottom, tree->clientRect.top + 2 * treeRow - 1);
    EXPECT_EQ(rect.right, tree->clientRect.right);

    // A hidden root never becomes the top item.
    tree->options &= ~NTreeControlBase::ShowRoot;
    tree->SetTopItem(tree->root);
    EXPECT_EQ(TreeName(tree->GetTopItem()), "a2");
    tree->options |= NTreeControlBase::ShowRoot;

    // Dragging the bar to p makes the item with index p the top item.
    tree->scrollBar->SetPosition(1, true);
    Settle();
    EXPECT_EQ(TreeName(tree->GetTopItem()), "a");
    EXPECT_EQ(tree->scrollBar->GetPosition(), 1);
    EXPECT_TRUE(events.Has("top"));
}

TEST_F(TreeControls, ANewRowHeightStartsTheViewAndTheSelectionOver) {
    Make(TreeStandard(), 4);
    tree->SetSelectedItem(Item("b"), false);
    tree->SetTopItem(Item("a2"));
    Settle();
    events.log.clear();
    const int32_t height = tree->itemHeight;
    tree->SetRowHeight(height);
    Settle();
    EXPECT_TRUE(events.log.empty()) << "the same height changes nothing";
    EXPECT_EQ(tree->topIndex, 3);

    tree->SetRowHeight(2 * height);
    Settle();
    EXPECT_EQ(tree->itemHeight, 2 * height);
    EXPECT_EQ(tree->GetRowHeight(), 2 * treeRow);
    EXPECT_EQ(tree->visibleRows, 2) << "the same client area holds half the rows";
    EXPECT_EQ(tree->topIndex, 0);
    EXPECT_EQ(tree->selectedItem, tree->root) << "the first visible item, as in a new tree";
    EXPECT_TRUE(events.Has("selection"));
    EXPECT_EQ(tree->GetItemAtY(tree->clientRect.top + 2 * treeRow + 1), Item("a"));

    // Before the window shows, only the height is kept.
    window->SetFlag(NControlFlag::WindowShown, false);
    tree->SetSelectedItem(Item("c"), false);
    tree->SetRowHeight(height);
    EXPECT_EQ(tree->itemHeight, height);
    EXPECT_EQ(tree->selectedItem, Item("c"));
    window->SetFlag(NControlFlag::WindowShown);
}

// A tree that no layout places and that is shown only after its window is laid out alone: its first layout
// still brings its selection into view, and after that a recount keeps the view the user scrolled to.
TEST_F(TreeControls, OnlyTheFirstLayoutOfATreeShownLaterScrollsToItsSelection) {
    tree = AddChild<NTreeControl>(window.get(), u"tree", 10, 10, 120, 10 * treeRow);
    tree->options = NTreeControlBase::OwnsRoot;
    tree->SetRoot(TreeFlat(30));
    tree->SetVisible(false);
    tree->SetSelectedItem(Item("n20"), false);
    window->Show(nullptr);
    Settle();
    tree->SetVisible(true);
    Settle();
    ASSERT_GT(tree->visibleRows, 0);
    EXPECT_EQ(TreeName(tree->selectedItem), "n20");
    EXPECT_GT(tree->topIndex, 0) << "the first layout shows the selection";
    EXPECT_GT(tree->topIndex + tree->visibleRows, 20);

    for (int32_t turn = 0; turn < 20; ++turn) Mouse(NSystemEvent::Wheel, 20, RowY(1), 120);
    ASSERT_EQ(tree->topIndex, 0) << "the wheel scrolled the selection out of view";
    tree->Actualise();
    Settle();
    EXPECT_EQ(tree->topIndex, 0) << "a recount keeps the view";
    EXPECT_EQ(TreeName(tree->selectedItem), "n20");
}

TEST_F(TreeControls, AClientAreaBelowOneRowLeavesTheCountsAlone) {
    Make(TreeStandard(), 4);
    tree->clientRect.bottom = tree->clientRect.top + 9;  // 10 pixels: no whole row of 18
    tree->UpdateRows();
    EXPECT_EQ(tree->visibleRows, 0);
    EXPECT_EQ(tree->totalRows, 8);
    EXPECT_EQ(tree->scrollBar->GetMaximum(), 7);
    EXPECT_EQ(tree->scrollBar->GetPageSize(), 4);
    // Inverted: nothing at all.
    tree->clientRect.bottom = tree->clientRect.top - 1;
    tree->UpdateRows();
    tree->SetTopItem(Item("c"));
    EXPECT_EQ(tree->visibleRows, 0);
    EXPECT_EQ(TreeName(tree->GetTopItem()), "root");
}

TEST_F(TreeControls, ATreeWithoutRootHasNoRows) {
    Make(nullptr, 4);
    EXPECT_EQ(tree->totalRows, 0);
    EXPECT_EQ(tree->scrollBar->GetMaximum(), -1);
    EXPECT_EQ(tree->scrollBar->GetPosition(), 0);
    EXPECT_FALSE(tree->scrollBar->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(tree->GetTopItem(), nullptr);
    EXPECT_EQ(tree->GetLastVisibleItem(), nullptr);
    // Input passes on to the control base; painting draws nothing.
    Press(NKeyCode::Down);
    Mouse(NSystemEvent::LeftDown, 20, RowY(0));
    window->Redraw();
    Settle();
    EXPECT_TRUE(events.log.empty());
}

TEST_F(TreeControls, SetRootReplacesTheHierarchy) {
    Make(TreeStandard(), 4);
    tree->SetSelectedItem(Item("b1"), false);
    tree->SetTopItem(Item("a2"));
    tree->SetRoot(TreeFlat(3));  // the old root is deleted
    EXPECT_EQ(Order(), "root n0 n1 n2");
    // The first count selected the first visible item again, silently.
    EXPECT_EQ(TreeName(tree->selectedItem), "root");
    EXPECT_EQ(TreeName(tree->GetTopItem()), "root");
    events.log.clear();
    Settle();
    EXPECT_FALSE(events.Has("selection"));
}

// ---- Opening, closing, the view and checks ------------------------------------------------------------------

TEST_F(TreeControls, ClosingNearTheEndFillsTheViewFromTheTop) {
    Make(TreeStandard(), 4);
    tree->SetTopItem(Item("b"));  // b b1 b11 c
    EXPECT_EQ(tree->topIndex, 4);
    tree->ToggleItem(Item("b"));  // b c: two rows would stay empty
    EXPECT_EQ(Order(), "root a a1 a2 b c");
    EXPECT_EQ(TreeName(tree->GetTopItem()), "a1");
    EXPECT_EQ(tree->topIndex, 2);
    EXPECT_EQ(tree->shownRows, 4);
    // Opening it again keeps the top item: its last child b1 is in view.
    tree->ToggleItem(Item("b"));
    EXPECT_EQ(TreeName(tree->GetTopItem()), "a1");
    EXPECT_EQ(tree->GetVisibleRow(Item("b1")), 3);
    Settle();
    EXPECT_EQ(events.log, (std::vector<std::string>{"top", "open b", "open b"}));
}

TEST_F(TreeControls, ClosingAnItemTakesTheSelectionFromItsDescendants) {
    Make(TreeStandard(), 4);
    tree->SetSelectedItem(Item("b11"), false);
    tree->ToggleItem(Item("b"));
    EXPECT_EQ(TreeName(tree->selectedItem), "b");
    // Items without children do not toggle.
    tree->ToggleItem(Item("c"));
    EXPECT_TRUE(Item("c")->flags & TreeBits::Open);
    Settle();
    EXPECT_EQ(events.log, (std::vector<std::string>{"open b"}));
}

// A removed item goes with its rows; a selection in it moves to the row above. An item of no tree, or
// of another tree, leaves the tree as it was.
TEST_F(TreeControls, RemovingAnItemTakesItsRowsAndMovesTheSelection) {
    Make(TreeStandard(), 4);
    tree->SetSelectedItem(Item("b11"), false);
    tree->RemoveItem(Item("b"));
    EXPECT_EQ(Order(), "root a a1 a2 c");
    EXPECT_EQ(TreeName(tree->selectedItem), "a2");
    EXPECT_EQ(TreeName(Item("c")->previousSibling), "a");
    Settle();
    EXPECT_TRUE(events.Has("selection"));

    std::unique_ptr<NTreeControlItem> other(TreeFlat(2));
    NTreeControlItem stray;
    events.log.clear();
    tree->RemoveItem(other->children[0]);
    tree->RemoveItem(&stray);
    EXPECT_EQ(Order(), "root a a1 a2 c");
    EXPECT_EQ(other->children.Count(), 2);
    EXPECT_EQ(TreeName(tree->selectedItem), "a2");
    Settle();
    EXPECT_TRUE(events.log.empty());
}

TEST_F(TreeControls, EnsureItemVisibleOpensAClosedBranch) {
    Make(TreeStandard(), 4);
    Item("b")->flags &= ~TreeBits::Open;
    Item("b1")->flags &= ~TreeBits::Open;
    tree->Actualise();
    tree->EnsureItemVisible(Item("b11"));
    EXPECT_TRUE(Item("b")->flags & TreeBits::Open);
    EXPECT_TRUE(Item("b1")->flags & TreeBits::Open);
    // In the first row, then moved up to fill the view: b11 is the last item.
    EXPECT_EQ(tree->GetVisibleRow(Item("b11")), 2);
    // An item below the view comes to the last whole row.
    tree->SetTopItem(tree->root);
    tree->EnsureItemVisible(Item("b1"));
    EXPECT_EQ(TreeName(tree->GetTopItem()), "a1");
    EXPECT_EQ(tree->GetVisibleRow(Item("b1")), 3);
    tree->EnsureItemVisible(nullptr);
}

TEST_F(TreeControls, OpeningTheLastItemShowsItsChildrenWhileItStaysVisible) {
    struct Case {
        int32_t children;
        std::string top;
    } const cases[] = {
        {2, "n8"},  // both children fit under it
        {6, "n9"},  // they do not: the item itself goes to the first row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        NTreeControlItem* root = TreeFlat(10);
        NTreeControlItem* last = root->children[9];
        for (int32_t i = 0; i < c.children; ++i) TreeAdd(*last, "k" + std::to_string(i));
        last->flags &= ~TreeBits::Open;
        Make(root, 4, 0);
        tree->EnsureItemVisible(last);
        EXPECT_EQ(TreeName(tree->GetTopItem()), "n6");
        tree->ToggleItem(last);
        EXPECT_EQ(TreeName(tree->GetTopItem()), c.top);
        delete tree;
    }
}

TEST_F(TreeControls, ChecksToggleOnlyOnEnabledItems) {
    Make(TreeStandard(), 4, NTreeControlBase::ShowRoot | NTreeControlBase::ItemChecks);
    struct Case {
        const char* item;
        uint8_t before;
        bool enabled;
        uint8_t after;
    } const cases[] = {
        {"a", 0, true, 1}, {"b", 1, true, 0}, {"c", 2, true, 0}, {"a1", 3, true, 0}, {"a2", 0, false, 0}};
    for (const Case& c : cases) {
        NTreeControlItem* item = Item(c.item);
        item->flags = static_cast<uint8_t>((item->flags & ~(TreeBits::CheckMask | TreeBits::Enabled)) | c.before |
                                           (c.enabled ? TreeBits::Enabled : 0));
        tree->ToggleCheck(item);
        EXPECT_EQ(item->GetCheckState(), c.after) << c.item;
    }
    Settle();
    EXPECT_EQ(events.log, (std::vector<std::string>{"check a", "check b", "check c", "check a1"}));
}

// ---- Keys, wheel and mouse ---------------------------------------------------------------------------------

TEST_F(TreeControls, KeysMoveTheSelectionAndTheView) {
    struct Case {
        const char* name;
        int32_t selected;  // index among the root's children; -1: the hidden root
        int32_t top;
        uint32_t key;
        int32_t selectedAfter, topAfter;
        bool posted;
    } const cases[] = {
        {"down", 5, 3, NKeyCode::Down, 6, 3, true},
        {"down below the view", 12, 3, NKeyCode::Down, 13, 4, true},
        {"down at the end", 99, 90, NKeyCode::Down, 99, 90, false},
        {"up above the view", 3, 3, NKeyCode::Up, 2, 2, true},
        {"up to the hidden root", 0, 0, NKeyCode::Up, -1, 0, true},
        {"down from the hidden root", -1, 0, NKeyCode::Down, 0, 0, true},
        {"end", 5, 0, NKeyCode::End, 99, 90, true},
        {"home", 50, 45, NKeyCode::Home, 0, 0, true},
        {"page down", 5, 0, NKeyCode::PageDown, 15, 6, true},
        {"page down at the end", 95, 90, NKeyCode::PageDown, 99, 90, true},
        {"page up", 3, 0, NKeyCode::PageUp, -1, 0, true},
        {"page up in the middle", 40, 35, NKeyCode::PageUp, 30, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(TreeFlat(100), 10, 0);
        NTreeControlItem* root = tree->root;
        auto at = [&](int32_t i) { return i < 0 ? root : root->children[i]; };
        tree->SetTopItem(at(c.top));
        tree->SetSelectedItem(at(c.selected), false);
        Settle();
        events.log.clear();
        Press(c.key);
        EXPECT_EQ(tree->selectedItem, at(c.selectedAfter)) << TreeName(tree->selectedItem);
        EXPECT_EQ(tree->GetTopItem(), at(c.topAfter)) << TreeName(tree->GetTopItem());
        EXPECT_EQ(events.Has("selection"), c.posted);
        delete tree;
    }
}

TEST_F(TreeControls, EnterAndSpaceOpenCloseAndCheck) {
    Make(TreeStandard(), 4, NTreeControlBase::ShowRoot | NTreeControlBase::ItemChecks);
    tree->SetSelectedItem(Item("a"), false);
    Press(NKeyCode::Space);  // a has a check box: checked
    EXPECT_EQ(Item("a")->GetCheckState(), 1);
    Press(NKeyCode::Enter);
    EXPECT_FALSE(Item("a")->flags & TreeBits::Open);
    Item("a")->flags &= ~TreeBits::HasCheckBox;
    Press(NKeyCode::Space);  // no check box: opens as Enter does
    EXPECT_TRUE(Item("a")->flags & TreeBits::Open);
    EXPECT_EQ(events.log, (std::vector<std::string>{"check a", "open a", "open a"}));
    // Other keys are left to the control base; key releases of the tree's keys are used.
    NSystemEvent event;
    event.type = NSystemEvent::KeyDown;
    event.key = NKeyCode::A;
    EXPECT_EQ(tree->OnEvent(&event), 0);
    event.type = NSystemEvent::KeyUp;
    event.key = NKeyCode::Home;
    EXPECT_EQ(tree->OnEvent(&event), 1);
    // Without a selection the keys touch nothing.
    tree->SetSelectedItem(nullptr, false);
    for (uint32_t key : {NKeyCode::Space, NKeyCode::Enter, NKeyCode::Up, NKeyCode::Down, NKeyCode::PageUp}) {
        event.type = NSystemEvent::KeyDown;
        event.key = key;
        EXPECT_EQ(tree->OnEvent(&event), 1);
    }
    EXPECT_EQ(tree->selectedItem, nullptr);
}

TEST_F(TreeControls, TheWheelScrollsThroughTheBarOrStepsTheSelection) {
    Make(TreeFlat(30), 10, 0);
    Mouse(NSystemEvent::Wheel, 20, RowY(1), -120);
    EXPECT_GT(tree->topIndex, 0);  // the bar moved the view
    EXPECT_EQ(TreeName(tree->selectedItem), "n0");

    tree->scrollBar->SetVisible(false);
    for (int32_t delta : {-360, -1, 120, 0}) Mouse(NSystemEvent::Wheel, 20, RowY(1), delta);
    // One item per event: down, down, up; a zero delta does nothing.
    EXPECT_EQ(TreeName(tree->selectedItem), "n1");
}

TEST_F(TreeControls, MouseHitsBoxesAndRows) {
    Make(TreeStandard(), 4, NTreeControlBase::ShowRoot | NTreeControlBase::ItemChecks);
    const NTreeControlItem* a = Item("a");  // row 1, has children
    const int32_t y = RowY(1);
    // The hit ranges, both ends inclusive: the check box one pixel wider than drawn, the expand box the
    // whole indent column plus one pixel.
    struct Case {
        int32_t x;
        bool check, box;
    } const cases[] = {
        {BoxStart(a) - 1, false, false},
        {BoxStart(a), false, true},
        {BoxStart(a) + tree->indent, true, true},  // the level start: both
        {LevelStart(a) + tree->checkBoxSize, true, false},
        {LevelStart(a) + tree->checkBoxSize + 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(tree->GetCheckBoxAt(c.x, y) != nullptr, c.check);
        EXPECT_EQ(tree->GetExpandBoxAt(c.x, y) != nullptr, c.box);
        EXPECT_EQ(tree->GetCursorAt(c.x, y),
                  c.check || c.box ? int32_t(NStdCursor::Link) : tree->NControl::GetCursorAt(c.x, y));
    }
    EXPECT_EQ(tree->GetExpandBoxAt(BoxStart(Item("c")), RowY(7 - 4)), nullptr);  // c is not at row 3

    // A press on the check box toggles the check, on the box opens or closes, on the text selects.
    Mouse(NSystemEvent::LeftDown, LevelStart(a) + 1, y);
    EXPECT_EQ(Item("a")->GetCheckState(), 1);
    Mouse(NSystemEvent::LeftDown, BoxStart(a) + 2, y);
    EXPECT_FALSE(Item("a")->flags & TreeBits::Open);
    Mouse(NSystemEvent::LeftDown, 90, y);
    EXPECT_EQ(tree->selectedItem, Item("a"));
    EXPECT_EQ(events.log, (std::vector<std::string>{"check a", "open a", "selection"}));

    // The client rectangle's right and bottom edges are the tree's; the empty part below the rows is used
    // and changes nothing.
    tree->ToggleItem(tree->root);  // one row left
    tree->SetSelectedItem(nullptr, false);
    Settle();
    events.log.clear();
    const NRect& client = tree->clientRect;
    Mouse(NSystemEvent::LeftDown, client.right, client.top + 2);
    EXPECT_EQ(tree->selectedItem, tree->root);
    Mouse(NSystemEvent::LeftDown, 90, client.bottom);
    EXPECT_EQ(tree->selectedItem, tree->root);
    EXPECT_EQ(events.log, (std::vector<std::string>{"selection"}));
    NSystemEvent outside;
    outside.type = NSystemEvent::LeftDown;
    outside.x = X(client.right + 1);
    outside.y = Y(client.top + 2);
    EXPECT_EQ(tree->OnEvent(&outside), tree->NControl::OnEvent(&outside));
}

TEST_F(TreeControls, DoubleClicksToggleOnceMoreThanClicks) {
    // Everything fits: closing b moves no row.
    Make(TreeStandard(), 8, NTreeControlBase::ShowRoot | NTreeControlBase::ItemChecks);
    const NTreeControlItem* b = Item("b");
    const int32_t y = RowY(4);
    ASSERT_EQ(tree->GetItemAtY(y), b);
    events.log.clear();
    // On the expand box: the press and the double click each toggle, so it ends open again.
    DoubleClick(system, window.get(), X(BoxStart(b) + 2), Y(y));
    Settle();
    EXPECT_TRUE(b->flags & TreeBits::Open);
    EXPECT_EQ(events.log, (std::vector<std::string>{"open b", "open b"}));
    // On the check box: checked and unchecked.
    events.log.clear();
    DoubleClick(system, window.get(), X(LevelStart(b) + 2), Y(y));
    Settle();
    EXPECT_EQ(b->GetCheckState(), 0);
    EXPECT_EQ(events.log, (std::vector<std::string>{"check b", "check b"}));
    // On the text: selected (once) and toggled once.
    events.log.clear();
    DoubleClick(system, window.get(), X(90), Y(y));
    Settle();
    EXPECT_EQ(tree->selectedItem, b);
    EXPECT_FALSE(b->flags & TreeBits::Open);
    EXPECT_EQ(events.log, (std::vector<std::string>{"selection", "open b"}));
}

// ---- Painting ----------------------------------------------------------------------------------------------

TEST_F(TreeControls, PaintsRowsThroughTheStyle) {
    Make(TreeStandard(), 4, NTreeControlBase::ShowRoot | NTreeControlBase::ItemChecks);
    tree->SetSelectedItem(Item("a"), false);
    Item("a1")->flags |= 1;  // checked
    window->Redraw();
    Settle();
    const NColor highlight = NColor::FromRGBA(255, 255, 0);
    const NColor dark = NColor::FromRGBA(64, 64, 64);
    const NColor back = Pixel(system, window.get(), X(95), Y(RowY(0)));
    ASSERT_NE(back.blue, highlight.blue);
    const NRect box1 = tree->GetCheckBoxRect(Item("a1"), 2 * treeRow);
    const NTreeControlItem* a = Item("a");
    const int32_t connectorX = BoxStart(a) + tree->connectorOffset;
    const int32_t rootConnector = BoxStart(tree->root) + tree->connectorOffset;
    struct Point {
        const char* name;
        int32_t x, y;
        NColor colour;
    } const points[] = {
        {"selected row, right end", 95, RowY(1), highlight},
        {"selected row, narrowed edge", tree->clientRect.right - 1, RowY(1), back},
        {"next row", 95, RowY(2), back},
        {"expand box frame of a", connectorX - 4, RowY(1) - 4, dark},
        {"check box frame", box1.left, box1.top, dark},
        {"checked box inside", box1.left + 3, box1.top + 3, NColor::FromRGBA(0, 0, 0)},
        {"unchecked box inside", tree->GetCheckBoxRect(Item("a"), treeRow).left + 3, RowY(1),
         NColor::FromRGBA(255, 255, 255)},
        {"connector of a1", connectorX + tree->indent, tree->clientRect.top + 2 * treeRow, dark},
        {"a's line beside a2 (b follows a)", rootConnector + tree->indent, tree->clientRect.top + 3 * treeRow + 1,
         dark},
        {"no line of the root beside a2", rootConnector, tree->clientRect.top + 3 * treeRow + 1, back},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.name);
        const NColor pixel = Pixel(system, window.get(), X(p.x), Y(p.y));
        EXPECT_EQ(pixel.red, p.colour.red);
        EXPECT_EQ(pixel.green, p.colour.green);
        EXPECT_EQ(pixel.blue, p.colour.blue);
    }
    // A disabled selected item is drawn without the selected look; it can still be selected and opened.
    Item("a")->flags &= ~TreeBits::Enabled;
    window->Redraw();
    Settle();
    const NColor disabled = Pixel(system, window.get(), X(95), Y(RowY(1)));
    EXPECT_NE(disabled.blue, highlight.blue);
    tree->ToggleItem(Item("a"));
    EXPECT_FALSE(Item("a")->flags & TreeBits::Open);
}

// ---- Definitions and saved state ---------------------------------------------------------------------------

std::unique_ptr<NXMLItem> TreeParse(const std::string& xml) {
    auto item = std::make_unique<NXMLItem>();
    EXPECT_TRUE(NXMLTestSupport::LoadBytes(*item, xml)) << xml;
    return item;
}

TEST_F(TreeControls, DefinitionReadsKeysAndItems) {
    auto definition = TreeParse(
        "<window><treecontrol showroot=\"0\" itemchecks=\"1\" itemheight=\"20\" minvisiblerows=\"5\">"
        "<item text=\"top\"><item text=\"x\" selected=\"1\"/><ITEM text=\"y\" check=\"3\" enabled=\"0\">"
        "<item text=\"y1\" check=\"6\" open=\"0\" hascheckbox=\"0\"/></ITEM><item text=\"z\" selected=\"1\"/></item>"
        "<item text=\"ignored\"/></treecontrol></window>");
    NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
    tree = dynamic_cast<NTreeControl*>(window->children[window->children.Count() - 1]);
    ASSERT_NE(tree, nullptr);
    events.Watch(tree);
    EXPECT_EQ(tree->options, NTreeControlBase::ItemChecks | NTreeControlBase::OwnsRoot);
    EXPECT_EQ(tree->itemHeight, 20);
    EXPECT_EQ(tree->minimumVisibleRows, 5);
    int32_t w = -1, h = -1;
    tree->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(Order(), "x y y1 z");
    EXPECT_EQ(TreeName(tree->selectedItem), "z");  // the later mark wins
    const struct {
        const char* item;
        uint8_t flags;
    } expected[] = {{"top", 0x34}, {"x", 0x34}, {"y", 0x33}, {"y1", 0x06}, {"z", 0x34}};
    for (const auto& e : expected) EXPECT_EQ(Item(e.item)->flags, e.flags) << e.item;
    EXPECT_EQ(Item("x")->level, 1);
    EXPECT_EQ(Item("y1")->level, 2);
    EXPECT_EQ(Item("y1")->parent, Item("y"));
    EXPECT_EQ(Item("z")->previousSibling, Item("y"));
    EXPECT_EQ(Item("y")->nextSibling, Item("z"));
    EXPECT_EQ(Item("ignored"), nullptr);
    // New items: a single-line text, left and centred vertically.
    EXPECT_EQ(Item("x")->content->textFlags, NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag);
    EXPECT_EQ(Item("x")->content->alignment, 1);
    window->Show(nullptr);
    Settle();
    EXPECT_FALSE(events.Has("selection"));

    // No item element: an empty root.
    auto bare = TreeParse("<window><treecontrol/></window>");
    NControl::NXmlLoader::LoadChildren(window.get(), bare.get(), 0);
    tree = dynamic_cast<NTreeControl*>(window->children[window->children.Count() - 1]);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->root, nullptr);
    EXPECT_TRUE(tree->root->children.IsEmpty());
    EXPECT_EQ(tree->options, NTreeControlBase::ShowRoot | NTreeControlBase::OwnsRoot);
}

TEST_F(TreeControls, SavedStateRoundTrips) {
    struct Case {
        const char* name;
        uint8_t options;
        std::vector<std::string> closed, checked;
        const char* selected;
        const char* top;
        std::string saved;                   // the state after the control's own (the docked bar's) element
        std::vector<std::string> openAfter;  // a closed item's children are saved only with item checks
    } const cases[] = {
        {"open items",
         NTreeControlBase::ShowRoot,
         {"b", "a2"},
         {"c"},
         "a1",
         "a",
         "  <selected>\n    <item> [id=a]\n    <item> [id=a1]\n  <firstvisible>\n    <item> [id=a]\n"
         "  <item> [id=a] [open=1]\n    <item> [id=a1] [open=1]\n  <item> [id=c] [open=1]\n",
         {"root", "a", "a1", "c"}},
        {"checks under closed items",
         NTreeControlBase::ShowRoot | NTreeControlBase::ItemChecks,
         {"root", "b", "b11", "a1", "a2", "c"},
         {"b11", "root", "a"},
         "root",
         "root",
         "  <selected>\n  <firstvisible>\n  <item> [check=1] [id=a] [open=1]\n"
         "  <item> [id=b]\n    <item> [id=b1] [open=1]\n      <item> [check=1] [id=b11]\n",
         {"a", "b1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(TreeStandard(), 4, c.options);
        tree->SetSelectedItem(Item(c.selected), false);
        tree->SetTopItem(Item(c.top));
        for (const std::string& name : c.closed) Item(name)->flags &= ~TreeBits::Open;
        for (const std::string& name : c.checked) Item(name)->flags |= 1;
        const char* const names[] = {"root", "a", "a1", "a2", "b", "b1", "b11", "c"};
        NXMLItem state(NString("s"));
        state.SetAttribute(NString("stale"), NString("1"));
        state.AddSubItem(NString("old"));
        EXPECT_TRUE(tree->SaveState(&state));
        const std::string dump = NXMLTestSupport::Dump(state);
        EXPECT_EQ(dump.find("stale"), std::string::npos);
        EXPECT_EQ(dump.find("old"), std::string::npos);
        const size_t paths = dump.find("  <selected>");
        ASSERT_NE(paths, std::string::npos) << dump;
        EXPECT_EQ(dump.substr(paths), c.saved);
        EXPECT_EQ(dump.substr(0, 4) == "<s> ", true) << dump;

        // Other states meanwhile, an id in other case: the saved ones come back, every other item is
        // closed and unchecked.
        for (const char* name : names) Item(name)->flags |= TreeBits::Open | 2;
        Item("b")->content.Edit().SetText(NString("B"));
        tree->SetSelectedItem(Item("a2"), false);
        events.log.clear();
        tree->LoadState(&state);
        EXPECT_EQ(TreeName(tree->selectedItem), c.selected);
        EXPECT_EQ(TreeName(tree->topItem), c.top);
        for (const char* plain : names) {
            const char* name = std::string(plain) == "b" ? "B" : plain;
            bool open = false, checked = false;
            for (const std::string& o : c.openAfter) open = open || o == plain;
            for (const std::string& on : c.checked) checked = checked || on == plain;
            checked = checked && (c.options & NTreeControlBase::ItemChecks) != 0;
            EXPECT_EQ(Item(name)->flags,
                      TreeBits::Enabled | TreeBits::HasCheckBox | (open ? TreeBits::Open : 0) | (checked ? 1 : 0))
                << name;
        }
        Settle();
        EXPECT_TRUE(events.Has("selection"));
        delete tree;
    }
}

TEST_F(TreeControls, StateEdgeCases) {
    Make(TreeStandard(), 4, NTreeControlBase::ShowRoot | NTreeControlBase::ItemChecks);
    // Grayed saves as "1" and comes back on.
    Item("a1")->flags = static_cast<uint8_t>((Item("a1")->flags & ~TreeBits::CheckMask) | 2);
    // The root selected: an empty "selected" path that adds nothing to the answer.
    tree->SetSelectedItem(tree->root, false);
    NXMLItem state(NString("s"));
    tree->SaveState(&state);
    NXMLItem* selected = state.FindSubItem(NString("selected"));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->SubItemCount(), 0);
    NXMLItem path(NString("p"));
    EXPECT_FALSE(tree->SaveItemPath(tree->root, &path, "selected"));
    EXPECT_EQ(path.SubItemCount(), 1);
    tree->LoadState(&state);
    EXPECT_EQ(Item("a1")->GetCheckState(), 1);

    // Without item checks a closed item's children are not saved, with them they are.
    Item("b")->flags &= ~TreeBits::Open;
    Item("b11")->flags |= 1;
    NXMLItem withChecks(NString("s"));
    tree->SaveState(&withChecks);
    EXPECT_NE(NXMLTestSupport::Dump(withChecks).find("<item> [id=b]\n"), std::string::npos);
    tree->options &= ~NTreeControlBase::ItemChecks;
    NXMLItem without(NString("s"));
    tree->SaveState(&without);
    EXPECT_EQ(NXMLTestSupport::Dump(without).find("[id=b]"), std::string::npos);

    // An item with an empty id is left out of paths and of the nested state, with its descendants.
    Item("b")->flags |= TreeBits::Open;
    Item("b1")->content.Edit().SetText(NString());
    NTreeControlItem* unnamed = Item("b")->children[0];
    NTreeControlItem* b11 = unnamed->children[0];
    NXMLItem idless(NString("s"));
    tree->SaveState(&idless);
    EXPECT_EQ(NXMLTestSupport::Dump(idless).find("b11"), std::string::npos);
    NXMLItem idlessPath(NString("p"));
    EXPECT_TRUE(tree->SaveItemPath(b11, &idlessPath, "selected"));
    EXPECT_EQ(NXMLTestSupport::Dump(idlessPath), "<p>\n  <selected>\n    <item> [id=b]\n    <item> [id=b11]\n");
}

TEST_F(TreeControls, StatesThatDoNotFitTheTreeAreHandled) {
    Make(TreeStandard(), 4);
    // Two siblings with the same id: state and paths reach the first.
    NTreeControlItem* twin = TreeAdd(*tree->root, "A");
    TreeAdd(*twin, "a1");
    tree->Actualise();
    struct Case {
        const char* name;
        std::string xml;
        std::string selected, top;
        std::vector<std::string> open;  // items left open (all others closed)
    } const cases[] = {
        {"nothing saved: the root selected, nothing open", "<s/>", "root", "root", {}},
        {"open 256 is closed, open 1 open; unknown and empty ids skipped",
         "<s open=\"1\"><item id=\"a\" open=\"256\"/><item id=\"b\" open=\"1\"><item id=\"nothere\" open=\"1\"/>"
         "<item open=\"1\"/></item><item id=\"\" open=\"1\"/></s>",
         "root",
         "root",
         {"root", "b"}},
        {"non-numbers and negative numbers",
         "<s open=\"x\"><item id=\"b\" open=\"-1\" check=\"-7\"/></s>",
         "root",
         "root",
         {"b"}},
        {"a path that stops matching keeps its deepest match",
         "<s open=\"1\"><selected><item id=\"B\"/><item id=\"b1\"/><item id=\"gone\"/><item id=\"b11\"/></selected>"
         "<firstvisible><item id=\"zz\"/></firstvisible></s>",
         "b1",
         "root",
         {"root"}},
        {"a path with an empty id ends there",
         "<s><selected><item id=\"b\"/><item/><item id=\"b1\"/></selected></s>",
         "b",
         "root",
         {}},
        {"the first twin",
         "<s open=\"1\"><item id=\"a\" open=\"1\"/><selected><item id=\"a\"/><item id=\"a1\"/></selected></s>",
         "a1",
         "root",
         {"root", "a"}},
        {"a top item inside a closed branch",
         "<s open=\"1\"><firstvisible><item id=\"b\"/><item id=\"b1\"/><item id=\"b11\"/></firstvisible>"
         "<VScrollBar mmin=\"50\" mmax=\"-9\" pos=\"1000\" pagesize=\"-3\"/></s>",
         "root",
         "b11",
         {"root"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = TreeParse(c.xml);
        tree->LoadState(state.get());
        EXPECT_EQ(TreeName(tree->selectedItem), c.selected);
        EXPECT_EQ(TreeName(tree->GetTopItem()), c.top);
        if (TreeName(tree->selectedItem) == "a1") {
            EXPECT_EQ(tree->selectedItem->parent, Item("a"));  // not the twin's child
        }
        for (const char* name : {"root", "a", "b", "b1"}) {
            bool open = false;
            for (const std::string& o : c.open)
                if (o == name) open = true;
            EXPECT_EQ((Item(name)->flags & TreeBits::Open) != 0, open) << name;
        }
        EXPECT_FALSE(twin->flags & TreeBits::Open);
        // A missing "selected" element is added empty.
        EXPECT_NE(state->FindSubItem(NString("selected")), nullptr);
        // Whatever came in, the tree still lays out, paints and takes keys.
        tree->Actualise();
        window->Redraw();
        Press(NKeyCode::Down);
        Press(NKeyCode::End);
        Press(NKeyCode::PageUp);
        EXPECT_GE(tree->scrollBar->GetMaximum(), 0);
        EXPECT_GE(tree->topIndex, 0);
        EXPECT_LT(tree->topIndex, tree->totalRows);
    }
    // With the root hidden, a path that resolves to the root does not make it the top item.
    tree->options &= ~NTreeControlBase::ShowRoot;
    auto state = TreeParse("<s><firstvisible/></s>");
    tree->LoadState(state.get());
    EXPECT_EQ(TreeName(tree->GetTopItem()), "a");
}

}  // namespace

namespace {

// Every tree describes itself the same way: its own help, "Tree-control" and the five usage lines, after
// what the description held already.
TEST(TreeControlHelp, EveryTreeNamesItsKindAndUsage) {
    NGuiTestSupport::Session session(new NTestStyle);
    auto window = NGuiTestSupport::MakeWindow(u"window", 0, 0, 300, 260);
    NTreeControlBase* trees[] = {new NTreeControl(window.get(), NString("tree")),
                                 new NDirectoryTreeControl(window.get(), NString("folders"))};
    const std::vector<std::string> firstWords = {"<control>Left mouse button</control> selects an item.",
                                                 "<control>Mouse-wheel</control>, <control>up",
                                                 "<control>Enter</control> opens/closes selected item.",
                                                 "<control>Space</control> checks or unchecks selected item.",
                                                 "<control>Home</control> key selects the topmost item"};
    for (NTreeControlBase* tree : trees) {
        SCOPED_TRACE(NXMLTestSupport::Utf8(tree->id));
        tree->SetHelp(NString("own words"));
        NXMLItem info;
        info.AddSubItem(NString("earlier"));
        tree->GetHelpInfo(info);
        EXPECT_EQ(NXMLTestSupport::Utf8(info.GetAttributeOrDefault(NString("info"), NString())), "own words");
        EXPECT_EQ(NXMLTestSupport::Utf8(info.GetAttributeOrDefault(NString("controlname"), NString())), "Tree-control");
        ASSERT_EQ(info.SubItemCount(), int32_t(firstWords.size()) + 1);
        EXPECT_EQ(NXMLTestSupport::Utf8(info.SubItem(0)->GetName()), "earlier");
        for (size_t i = 0; i < firstWords.size(); ++i) {
            NXMLItem* line = info.SubItem(int32_t(i) + 1);
            EXPECT_EQ(NXMLTestSupport::Utf8(line->GetName()), "controlitem");
            EXPECT_EQ(NXMLTestSupport::Utf8(line->text).rfind(firstWords[i], 0), 0u)
                << NXMLTestSupport::Utf8(line->text);
        }
    }
}

}  // namespace
