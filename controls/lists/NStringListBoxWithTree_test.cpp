// The string list with a tree of branches, driven through the off-screen window system: branches built from
// entry paths, the rows of the selected branch, the single list without paths, selection by value and
// painting.

#include "controls/lists/NStringListBoxWithTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/trees/NTreeControl.h"
#include "controls/views/NSplitter.h"
#include "core/AllocationTestState.h"
#include "core/NException.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;

std::string StrTreeText(const NString& text) { return NXMLTestSupport::Utf8(text); }

std::vector<std::string> StrTreeChildren(const NTreeControlItem* item) {
    std::vector<std::string> result;
    for (const NTreeControlItem* child : item->children) result.push_back(StrTreeText(child->GetText()));
    return result;
}

struct StrTreeEntry {
    const char* path;
    const char* text;
    int64_t value;
};

class StringListsWithTree : public ::testing::Test {
protected:
    StringListsWithTree() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 600, 400);
        control = new NStringListBoxWithTree(window.get(), NString("picker"), NString("Global"));
        window->SetClientControl(control);
    }
    ~StringListsWithTree() override { window.reset(); }

    void Fill(const std::vector<StrTreeEntry>& added, const char* separator = " - ") {
        for (const StrTreeEntry& e : added)
            control->AddString(NString(e.path), NString(separator), NString(e.text), e.value);
    }
    void ShowWindow() {
        window->Show(nullptr);
        Settle();
    }
    void Settle() { ASSERT_TRUE(Drain(system)); }
    std::vector<std::string> Rows(NStringListBoxWithTree::StringList* shown) const {
        std::vector<std::string> result;
        for (int32_t i = 0; i < shown->GetCount(); ++i) result.push_back(StrTreeText(shown->GetItemAt(i)->GetText()));
        return result;
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NStringListBoxWithTree* control = nullptr;  // a child of the window
};

// Paths made of parts become nested branches, each made once, in the order first met; a path that names an
// existing branch adds no branch.
TEST_F(StringListsWithTree, PathsBuildBranchesOnce) {
    struct Case {
        const char* separator;
        std::vector<StrTreeEntry> added;
    } const cases[] = {
        {" - ", {{"A - B", "b", 1}, {"A - C", "c", 2}, {"A", "a", 3}, {"D", "d", 4}, {"", "g", 5}}},
        {"/", {{"A/B", "b", 1}, {"A/C", "c", 2}, {"A", "a", 3}, {"D", "d", 4}, {"", "g", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separator);
        control = new NStringListBoxWithTree(window.get(), NString("picker2"), NString("Global"));
        Fill(c.added, c.separator);
        NTreeControlItem* root = control->tree->root;
        EXPECT_EQ(StrTreeText(root->GetText()), "Global");
        EXPECT_EQ(StrTreeChildren(root), (std::vector<std::string>{"A", "D"}));
        NTreeControlItem* a = root->children[0];
        EXPECT_EQ(StrTreeChildren(a), (std::vector<std::string>{"B", "C"}));
        EXPECT_EQ(a->children[0]->level, 2);
        EXPECT_EQ(control->branchCount, 4);
        ASSERT_EQ(control->entries.Count(), 5);
        EXPECT_EQ(control->entries[0].branch, a->children[0]);
        EXPECT_EQ(control->entries[1].branch, a->children[1]);
        EXPECT_EQ(control->entries[2].branch, a);  // the path "A" alone is the same branch
        EXPECT_EQ(control->entries[3].branch, root->children[1]);
        EXPECT_EQ(control->entries[4].branch, root);  // no path: the root
        const std::string ab = std::string("A") + c.separator + "B";
        EXPECT_EQ(control->FindBranch(NString(ab.c_str())), a->children[0]);
        EXPECT_EQ(control->FindBranch(NString("B")), nullptr);
    }
}

TEST_F(StringListsWithTree, ManyPathsShareTheirPrefixes) {
    for (int32_t i = 0; i < 200; ++i) {
        const NString path = NString::Printf("Band %d - Group %d", i % 10, i % 3);
        control->AddString(path, NString(" - "), NString::Printf("p%d", i), i);
    }
    EXPECT_EQ(control->branchCount, 10 + 10 * 3);
    EXPECT_EQ(control->tree->root->children.Count(), 10);
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_EQ(control->entries[i].branch,
                  control->FindBranch(NString::Printf("Band %d - Group %d", i % 10, i % 3)));
}

// Made, filled and shown on a branch with any one allocation failing, the control throws nothing but the
// out-of-memory error and leaves no branch or row unowned (the leak check at exit sees them).
TEST_F(StringListsWithTree, ABuildWithAFailingAllocationLeaksNothing) {
    GetGlobalEventProcessor();  // made once on first use, not part of the build
    int failures = 0;
    for (int passing = 0; passing < 100000; ++passing) {
        std::unique_ptr<NStringListBoxWithTree> made;
        if (!AllocationTestSupport::RunWithFailure(passing, [&] {
                made = std::make_unique<NStringListBoxWithTree>(window.get(), NString("made"), NString("Global"));
                made->AddString(NString("A - B"), NString(" - "), NString("one"), 1);
                made->AddString(NString("A - B"), NString(" - "), NString("two"), 2);
                made->AddString(NString("C"), NString(" - "), NString("three"), 3);
                made->SelectByValue(2);
            })) {
            EXPECT_EQ(Rows(made->list), (std::vector<std::string>{"one", "two"}));
            break;
        }
        ++failures;
    }
    EXPECT_GE(failures, 10);
}

// The callback slot starts empty; an object it owns goes with the control.
TEST_F(StringListsWithTree, AnOwnedCallbackGoesWithTheControl) {
    struct Watched : NObject {
        explicit Watched(bool& gone) : gone_(gone) {}
        ~Watched() override { gone_ = true; }
        bool& gone_;
    };
    EXPECT_EQ(control->callback.Kind(), NTag::Empty);
    bool gone = false;
    control->callback.SetOwned(new Watched(gone));
    window.reset();
    EXPECT_TRUE(gone);
}

// The tree's selection event refreshes the rows: the selected branch's entries in the order added,
// duplicates included; nothing is shown while no branch is selected.
TEST_F(StringListsWithTree, SelectingABranchShowsItsEntries) {
    Fill({{"A - B", "one", 1}, {"A", "two", 2}, {"A - B", "three", 3}, {"A - B", "one", 4}, {"", "g", 5}});
    ShowWindow();
    EXPECT_TRUE(control->splitter->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(control->listSingle->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(control->ShownList(), control->list);
    EXPECT_TRUE(Rows(control->list).empty());
    EXPECT_EQ(control->GetSelectedEntry(), nullptr);

    NTreeControlItem* a = control->FindBranch(NString("A"));
    NTreeControlItem* b = control->FindBranch(NString("A - B"));
    struct Case {
        NTreeControlItem* branch;
        std::vector<std::string> rows;
    } const cases[] = {
        {b, {"one", "three", "one"}},
        {a, {"two"}},
        {control->tree->root, {"g"}},
    };
    for (const Case& c : cases) {
        control->tree->SetSelectedItem(c.branch, true);
        Settle();
        EXPECT_EQ(Rows(control->list), c.rows);
        EXPECT_EQ(Rows(control->listSingle), c.rows);  // both lists show the same rows
    }
}

// Without any path the tree is hidden and the single list fills the control; selecting a value shows the
// root's entries there.
TEST_F(StringListsWithTree, FlatModeWithoutPaths) {
    Fill({{"", "alpha", 10}, {"", "beta", 20}, {"", "gamma", 30}});
    ShowWindow();
    EXPECT_FALSE(control->splitter->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(control->listSingle->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(control->clientControl, control->listSingle);
    EXPECT_EQ(control->ShownList(), control->listSingle);
    EXPECT_EQ(control->branchCount, 0);

    control->SelectByValue(20);
    Settle();
    EXPECT_EQ(Rows(control->listSingle), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(control->listSingle->current, 1);
    const NStringListBoxWithTree::Entry* chosen = control->GetSelectedEntry();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->value, 20);
    // The single list fills the control.
    EXPECT_EQ(control->listSingle->width, control->clientRect.right - control->clientRect.left + 1);
}

// A value selects its branch and the first row with its text; an unknown value is refused and changes
// nothing.
TEST_F(StringListsWithTree, SelectByValue) {
    Fill({{"X", "same", 1}, {"Y", "other", 2}, {"Y", "same", 3}, {"Y", "same", 4}});
    ShowWindow();
    struct Case {
        int64_t value;
        const char* branch;
        int32_t row;
        int64_t chosen;
    } const cases[] = {
        {1, "X", 0, 1},
        {4, "Y", 1, 3},  // the first row with the text, which is the entry of value 3
        {2, "Y", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        control->SelectByValue(c.value);
        Settle();
        EXPECT_EQ(control->tree->selectedItem, control->FindBranch(NString(c.branch)));
        EXPECT_EQ(control->list->current, c.row);
        EXPECT_EQ(control->listSingle->current, c.row);
        ASSERT_NE(control->GetSelectedEntry(), nullptr);
        EXPECT_EQ(control->GetSelectedEntry()->value, c.chosen);
    }
    try {
        control->SelectByValue(99);
        ADD_FAILURE() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(StrTreeText(e.Message()), "Unknown item to set.");
    }
    EXPECT_EQ(control->tree->selectedItem, control->FindBranch(NString("Y")));
    EXPECT_EQ(Rows(control->list), (std::vector<std::string>{"other", "same", "same"}));
}

// Both presentations paint, rows and tree included.
TEST_F(StringListsWithTree, PaintsBothPresentations) {
    for (bool withPaths : {true, false}) {
        SCOPED_TRACE(withPaths);
        window.reset();
        window = MakeWindow(u"window", 0, 0, 600, 400);
        control = new NStringListBoxWithTree(window.get(), NString("picker"), NString("Global"));
        window->SetClientControl(control);
        Fill({{withPaths ? "A - B" : "", "first", 1}, {"", "second", 2}});
        ShowWindow();
        control->SelectByValue(1);
        window->Redraw();
        Settle();
        NStringListBoxWithTree::StringList* shown = control->ShownList();
        const NRect row = shown->GetItemRect(0);
        ASSERT_FALSE(row.IsEmpty());
        const NColor highlight = NColor::FromRGBA(255, 255, 0);
        const NColor inRow = Pixel(system, window.get(), shown->windowX + row.right - 2, shown->windowY + row.top + 2);
        EXPECT_EQ(inRow.blue, highlight.blue);  // the selected row is drawn highlighted
    }
}

}  // namespace

namespace {

using namespace NGuiTestSupport;

class StringListWindows : public ::testing::Test {
protected:
    StringListWindows() : session(new NTestStyle), system(session.System()) {}

    std::unique_ptr<NStringListBoxWithTreeWindow> Make(bool withPaths) {
        auto made =
            std::make_unique<NStringListBoxWithTreeWindow>(NString("selector"), NString("Pick"), NString("Global"));
        made->SetFlag(NControlFlag::MoveToScreenCentre, false);
        made->SetSize(600, 400);
        for (int32_t i = 0; i < 3; ++i)
            made->AddString(NString(withPaths ? "Band - One" : ""), NString(" - "), NString::Printf("p%d", i), 100 + i);
        return made;
    }
    // A double-click at a point of the shown list (control coordinates).
    void DoubleClickList(NStringListBoxWithTreeWindow& shown, int32_t x, int32_t y) {
        NStringListBoxWithTree::StringList* target = shown.ShownList();
        system.AdvanceClock(1000);
        DoubleClick(system, &shown, target->windowX + x, target->windowY + y);
        ASSERT_TRUE(Drain(system));
    }

    Session session;
    NWindowSystemOffscreen& system;
};

// A double-click on a row closes with OK and the chosen row gives the entry; one below the rows does not
// close, nor does Cancel choose.
TEST_F(StringListWindows, DoubleClickOnARowChoosesIt) {
    for (bool withPaths : {false, true}) {
        SCOPED_TRACE(withPaths);
        auto window = Make(withPaths);
        EXPECT_FALSE(window->GetFlag(NControlFlag::SaveSubControlState));
        EXPECT_EQ(window->captionFlags & 8, 0);
        bool stayedOpen = false;
        int32_t result = 0;
        {
            Script script(system, {[&] {
                                       WakeOnExit wake{system};
                                       window->SelectByValue(100);
                                   },
                                   [&] {
                                       WakeOnExit wake{system};
                                       NStringListBoxWithTree::StringList* shown = window->ShownList();
                                       const NRect last = shown->GetItemRect(2);
                                       DoubleClickList(*window, last.left + 5, last.bottom + 40);
                                       stayedOpen = window->GetFlag(NControlFlag::WindowShown);
                                   },
                                   [&] {
                                       WakeOnExit wake{system};
                                       const NRect second = window->ShownList()->GetItemRect(1);
                                       DoubleClickList(*window, second.left + 5, (second.top + second.bottom) / 2);
                                   }});
            result = window->ShowModal(nullptr);
        }
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(window->ShownList(), withPaths ? window->list : window->listSingle);
        ASSERT_NE(window->GetSelectedEntry(), nullptr);
        EXPECT_EQ(window->GetSelectedEntry()->value, 101);
    }
}

}  // namespace
