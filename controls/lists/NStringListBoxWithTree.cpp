#include "controls/lists/NStringListBoxWithTree.h"

#include <memory>

#include "controls/lists/ParameterSelectorActivation.h"
#include "controls/trees/NTreeControl.h"
#include "controls/views/NSplitter.h"
#include "core/NException.h"
#include "core/text/NStringList.h"
#include "graphics/NRect.h"

NStringListBoxWithTree::NStringListBoxWithTree(NControl* parent, const NString& id, const NString& rootText)
    : NContainer(parent, id) {
    splitter = new NSplitter(this, NString("splitter"));  // children belong to their parent
    splitter->SetGridSize(2, 1);
    SetClientControl(splitter);

    tree = new NTreeControl(splitter, NString("tree"));
    auto root = std::make_unique<NTreeControlItem>();
    root->content.Edit().SetText(rootText);
    tree->SetRoot(root.release());  // the tree owns its root (OwnsRoot by default)
    tree->minimalClientWidth = 200;
    tree->minimalClientHeight = 200;
    NEventBase::ConnectMember(&tree->OnSelectionChange, this, &NStringListBoxWithTree::OnTreeSelection);

    list = new StringList(splitter, NString("list"));
    list->SetItemList(&shownItems, false);
    list->minimalClientWidth = 200;
    list->minimalClientHeight = 200;

    listSingle = new StringList(this, NString("listsingle"));
    listSingle->SetItemList(&shownItems, false);
    listSingle->minimalClientWidth = 300;
    listSingle->minimalClientHeight = 200;

    splitter->SetCellControl(0, 0, tree);
    splitter->SetCellControl(1, 0, list);
}

NStringListBoxWithTree::~NStringListBoxWithTree() {
    // The lists only show the rows; they are deleted here, and the lists forget them first.
    auto hold = LockExclusive();
    list->SetItemList(nullptr, false);
    listSingle->SetItemList(nullptr, false);
    DeleteStringItems(shownItems);
}

int32_t NStringListBoxWithTree::BucketOf(const NString& path) noexcept {
    return static_cast<int32_t>(path.Hash() & (PathBucketCount - 1));
}

NTreeControlItem* NStringListBoxWithTree::FindBranch(const NString& path) const {
    const NList<PathRecord>& bucket = pathIndex[BucketOf(path)];
    const int32_t found = bucket.FindSortedByName(path);
    return found >= 0 ? bucket[found].branch : nullptr;
}

void NStringListBoxWithTree::AddString(const NString& path, const NString& separator, const NString& text,
                                       int64_t value) {
    NTreeControlItem* branch = tree->root;
    if (!path.IsEmpty()) {
        if (NTreeControlItem* known = FindBranch(path)) {
            branch = known;
        } else {
            NStringList parts;
            path.SplitByText(separator, parts);
            NString cumulative;
            for (int32_t k = 0; k < parts.Count(); ++k) {
                if (k > 0) cumulative += separator;
                cumulative += parts[k];
                NTreeControlItem* next = FindBranch(cumulative);
                if (next == nullptr) {
                    auto made = std::make_unique<NTreeControlItem>();
                    made->content.Edit().SetText(parts[k]);
                    NTreeControlItem* created = made.get();
                    NTreeAppendChild(*branch, made.release());  // the parent owns it from here on
                    pathIndex[BucketOf(cumulative)].InsertSortedByName(PathRecord{cumulative, created});
                    ++branchCount;
                    next = created;
                }
                branch = next;
            }
        }
    }
    entries.Add(Entry{branch, text, value});
}

void NStringListBoxWithTree::RefreshItems() {
    auto hold = LockExclusive();
    DeleteStringItems(shownItems);
    NTreeControlItem* selected = tree->selectedItem;
    if (selected != nullptr) {
        for (int32_t k = 0; k < entries.Count(); ++k) {
            if (entries[k].branch != selected) continue;
            auto row = std::make_unique<NStringListBoxItem>(entries[k].text);
            row->tag.SetOwned(new RowTag(k));
            shownItems.AddPointer(row.get());  // owned by shownItems from here on
            row.release();
        }
    }
    list->Actualise();
    listSingle->Actualise();
}

void NStringListBoxWithTree::UpdateLayout() {
    {
        auto hold = LockExclusive();
        const bool branches = tree->root != nullptr && tree->root->HasChildren();
        splitter->SetVisible(branches);
        listSingle->SetVisible(!branches);
        SetClientControl(branches ? static_cast<NControl*>(splitter) : listSingle);
        tree->Actualise();
    }
    RefreshItems();
    NContainer::UpdateLayout();
}

void NStringListBoxWithTree::SelectByValue(int64_t value) {
    auto hold = LockExclusive();
    int32_t entry = -1;
    for (int32_t k = 0; k < entries.Count() && entry < 0; ++k)
        if (entries[k].value == value) entry = k;
    if (entry < 0) throw NException(NString(), NString("Unknown item to set."));
    tree->SetSelectedItem(entries[entry].branch, false);
    RefreshItems();
    // The exact text: two parameters of one section may differ in letter case alone, and a comparison
    // that ignores case would pre-select the other one.
    int32_t row = -1;
    for (int32_t k = 0; k < shownItems.Count() && row < 0; ++k)
        if (shownItems[k]->text.Compare(entries[entry].text) == 0) row = k;
    if (row < 0) return;
    // An already selected row stays as it is.
    list->SetSelectedIndex(row, false);
    listSingle->SetSelectedIndex(row, false);
}

NStringListBoxWithTree::StringList* NStringListBoxWithTree::ShownList() const {
    return listSingle->GetFlag(NControlFlag::Visible) ? listSingle : list;
}

const NStringListBoxWithTree::Entry* NStringListBoxWithTree::GetSelectedEntry() const {
    auto hold = LockShared();
    const NStringListBoxItem* row = ShownList()->GetCurrentItem();
    if (row == nullptr) return nullptr;
    const auto* tag = static_cast<const RowTag*>(row->tag.Object());
    if (tag == nullptr || tag->index < 0 || tag->index >= entries.Count()) return nullptr;
    return &entries[tag->index];
}

void NStringListBoxWithTree::OnTreeSelection(NOnNotifyParams*) { RefreshItems(); }

NStringListBoxWithTreeWindow::NStringListBoxWithTreeWindow(const NString& id, const NString& title,
                                                           const NString& rootText)
    : NStringListBoxWithTree(nullptr, id, rootText) {
    NWindow::InitializeWindow(this, nullptr, title, true, 0, 0, 1, 1, 0);
    auto hold = LockExclusive();
    SetFlag(NControlFlag::SaveSubControlState, false);
    SetCaptionFlags(static_cast<uint8_t>(captionFlags & ~8));  // no help button
    NEventBase::ConnectMember(&list->leftDoubleClick, this, &NStringListBoxWithTreeWindow::OnListDoubleClick);
    NEventBase::ConnectMember(&listSingle->leftDoubleClick, this, &NStringListBoxWithTreeWindow::OnListDoubleClick);
    NControl::AddOkCancelButtons(this, true);
}

void NStringListBoxWithTreeWindow::OnListDoubleClick(NOnClickParams* params) {
    int32_t result = 0;
    {
        auto hold = LockShared();
        StringList* shown = listSingle->IsVisibleOnScreen() ? listSingle : list;
        result = ParameterSelectorActivationResult(shown->current, shown->items);
        // The list makes the row nearest to the pointer current, also below the last row: a double-click
        // on the empty place there would choose the last row, which the user never pointed at.
        if (result == 1) {
            const NRect row = shown->GetItemRect(shown->current);
            if (!row.Contains(params->x - shown->windowX, params->y - shown->windowY)) result = 0;
        }
    }
    if (result == 1) NWindow::Close(this, result);
}
