#pragma once
// NStringListBoxWithTree: a long list of named entries grouped in a hierarchy. Each entry is a text, a
// 64-bit value and a branch path (parts joined by a separator); the branches are made from the paths as
// entries are added. A tree of branches sits on the left of a splitter and the list of the selected
// branch's entries on its right; when no entry has a path the tree is hidden and a single list shows the
// root's entries instead.
//
// Filled once before it is shown (AddString), then laid out (UpdateLayout) or given a value to select
// (SelectByValue). GUI thread only.

#include <cstdint>

#include "controls/lists/NListBoxItem.h"
#include "controls/lists/NListBoxT.h"
#include "core/NObject.h"
#include "core/containers/NList.h"
#include "core/containers/NTag.h"
#include "core/text/NString.h"
#include "gui/control/NControl.h"

class NSplitter;
class NTreeControl;
struct NTreeControlItem;
struct NOnNotifyParams;
struct NOnClickParams;

class NStringListBoxWithTree : public NContainer {
public:
    using StringList = NListBoxT<NStringListBoxItem>;

    struct Entry {
        NTreeControlItem* branch = nullptr;  // owned by the tree
        NString text;
        int64_t value = 0;
    };
    // A path of the index and its branch; `name` is the path, as the sorted list helpers read it.
    struct PathRecord {
        NString name;
        NTreeControlItem* branch = nullptr;
    };
    // The tag of a shown row: the index of its entry.
    struct RowTag : NObject {
        explicit RowTag(int32_t entryIndex) : index(entryIndex) {}
        int32_t index;
    };
    static constexpr int32_t PathBucketCount = 32;

    // The splitter "splitter" (tree "tree" left, list "list" right) and the single list "listsingle"; the
    // tree's root stands for the empty path and shows rootText.
    NStringListBoxWithTree(NControl* parent, const NString& id, const NString& rootText);
    ~NStringListBoxWithTree() override;

    // Adds an entry under the branch of path (the root for an empty path), creating the missing branches
    // part by part. Nothing is redrawn.
    void AddString(const NString& path, const NString& separator, const NString& text, int64_t value);
    // The shown rows become the entries of the tree's selected branch, in the order they were added (none
    // while nothing is selected); both lists refresh.
    virtual void RefreshItems();
    // The splitter when any branch exists, else the single list, fills the control; then RefreshItems and
    // the base layout.
    void UpdateLayout() override;
    // Selects the first entry with the value: its branch in the tree, then its text's first row in both
    // lists. Throws NException "Unknown item to set." when no entry has it.
    void SelectByValue(int64_t value);

    // The list the user sees: "listsingle" while the tree is hidden, else "list".
    StringList* ShownList() const;
    // The entry behind the shown list's selected row; null when no row is selected.
    const Entry* GetSelectedEntry() const;
    // The branch of a whole path; null when it was never added.
    NTreeControlItem* FindBranch(const NString& path) const;

    NSplitter* splitter = nullptr;          // a child
    NTreeControl* tree = nullptr;           // in the splitter's left cell
    StringList* list = nullptr;             // in the splitter's right cell
    StringList* listSingle = nullptr;       // a direct child
    NList<NStringListBoxItem*> shownItems;  // owned; both lists show them
    // Released by the list's destructor (also known as ClearValueTextList).
    NList<Entry> entries;
    NList<PathRecord> pathIndex[PathBucketCount];
    int32_t branchCount = 0;
    // A callback a user of the control may attach (kind and pointer); empty unless set, and an owned one
    // goes with the control.
    NTag callback;

private:
    void OnTreeSelection(NOnNotifyParams* params);
    static int32_t BucketOf(const NString& path) noexcept;
};

// The same control as a modal dialog with OK and Cancel (shown with ShowModal; 1 for OK). A double-click on
// a row of the shown list closes it with OK.
class NStringListBoxWithTreeWindow : public NStringListBoxWithTree {
public:
    NStringListBoxWithTreeWindow(const NString& id, const NString& title, const NString& rootText);

    // Closes with OK when the shown list's selected row lies under the double-click; a double-click on an
    // empty place of the list does nothing.
    void OnListDoubleClick(NOnClickParams* params);
};
