#include "presets/gui/NPresetWindowBase.h"

#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/lists/NListBoxItem.h"
#include "controls/views/NSplitter.h"
#include "core/NException.h"
#include "core/text/NCharFilter.h"
#include "dialogs/NEditTextDialog.h"
#include "dialogs/files/NFileDialog.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/content/NControlContent.h"
#include "gui/layout/NLayoutSide.h"
#include "presets/gui/NPresetExchangeWindow.h"
#include "streams/xml/NXMLItem.h"

namespace {

NSharedContent PresetWindowBaseText(const char* text) {
    return NContentData::CreateSharedFromString(TranslateText(NString(text)), 24);
}

// A button of the tree's or the list's bottom row: translated caption and standard icon, never reached
// with the Tab key.
NButton* PresetWindowBaseButton(NControl* parent, NLayoutBottom* row, const char* id, const char* caption,
                                NStdIcon icon) {
    auto* button =
        new NButton(parent, NString(id),  // owned by parent
                    NContentData::CreateSharedWithTextAndIcon(TranslateText(NString(caption)), int32_t(icon), 1));
    button->SetFlag(NControlFlag::TabStop, false);
    row->AddControl(button);
    return button;
}

}  // namespace

NPresetWindowBase::FileChooser NPresetWindowBase::fileChooser = &NFileDialog::ChoosePresetFile;
NPresetWindowBase::OnlineExchange NPresetWindowBase::onlineExchange = &NPresetExchangeWindow::Run;

bool NPresetWindowBase::IsExchangeDue(NXMLItem& root, const NDateTime& now, int32_t intervalDays) {
    const NString name("LastOnlineExchange");
    if (!root.HasAttribute(name)) return true;
    NDateTime last;
    try {
        NDateTime::Parse(last, root.GetAttributeOrDefault(name, NString()));
    } catch (const NException&) {
        // A damaged date must not keep the preset window from ever opening: the exchange is taken as due,
        // and a successful one writes a new date.
        return true;
    }
    // In 64 bits: a long interval must not wrap round into "always due".
    return NDateTime::ToSeconds(now) - NDateTime::ToSeconds(last) > int64_t(intervalDays) * 86400;
}

NPresetWindowBase::NPresetWindowBase(NPresetManagerBase& manager, const NString& exchangeId, int32_t exchangeInterval,
                                     NControl* parent)
    : NWindow(nullptr, manager.Kind + NString("presets")) {
    NWindow::InitializeWindow(this, parent, TranslateText(NString("Presets")), true, 0, 0, 1, 1, 0);
    const NString path = manager.GetPresetFilePath();
    // The folder tree is built from the document once the exchange has had its turn.
    bool treeBuilt = true;
    try {
        Presets.Open(path, GetId() + NString("presets"));
    } catch (const NException&) {
        // An unreadable file leaves what was read, which the document refuses to write.
        Presets.Path = path;
        treeBuilt = false;
    }
    SetHelp(TranslateText(NString("<name>Preset management window</name> provides management for your presets.")));
    if (!exchangeId.IsEmpty()) {
        NDateTime now;
        NDateTime::Now(now);
        if (IsExchangeDue(Presets.Document, now, exchangeInterval) && onlineExchange != nullptr) {
            try {
                if (onlineExchange(manager, NString(exchangeId), parent) > 0) Presets.RereadOrKeep();
            } catch (const NException&) {
                // The window opens with the document as it was loaded before the exchange: a reload that
                // stopped part-way would leave only what it read before stopping, presets the window had
                // loaded missing from its lists.
            }
            treeBuilt = false;
        }
    }
    if (!treeBuilt) {
        // A folder without "Name" throws here and the window is not built.
        Presets.Root->DeleteChildren();
        Presets.Root->Build(Presets.Document);
    }

    auto* splitter = new NSplitter(this, NString("splitter"));  // owned by the window
    splitter->SetGridSize(2, 1);
    {
        auto hold = LockExclusive();
        SetClientControl(splitter);
    }

    Tree = new NPresetTreeControl(splitter, NString("tree"));  // owned by the splitter
    Tree->SetCaption(TranslateText(NString("Folders")), NCaptionType::Small);
    NEventBase::ConnectMember(&Tree->OnSelectionChange, this, &NPresetWindowBase::OnFolderSelected);
    // The tree owns its nodes (its owns-root flag stays) and deletes them with itself.
    Tree->SetRoot(Presets.TakeRoot().release());
    Tree->options |= NTreeControlBase::ShowRoot;
    // A change that finds the file changed reads it again: nothing may keep a node or an element of
    // the old document. The handler shows the new one afterwards (Refresh).
    Presets.BeforeReread = [this] {
        PendingPreset = nullptr;
        MoveTreeSelection(Presets.Root);
        RowPresets.Clear();
        PresetList->DeleteAllItems();
    };
    Tree->SetHelp(TranslateText(
        NString("<name>Folders tree</name> lets you organize your presets into any number of folders. Use the "
                "buttons in the bottom to create, rename or delete subfolders.")));
    auto* treeRow = new NLayoutBottom(Tree);  // owned by the tree's layouts
    NButton* addFolder = PresetWindowBaseButton(Tree, treeRow, "add", "Add", NStdIcon::Add);
    RenameFolderButton = PresetWindowBaseButton(Tree, treeRow, "rename", "Rename", NStdIcon::Process);
    DeleteFolderButton = PresetWindowBaseButton(Tree, treeRow, "delete", "Delete", NStdIcon::Delete);
    ExportButton = PresetWindowBaseButton(Tree, treeRow, "export", "Export", NStdIcon::Save);
    ImportButton = PresetWindowBaseButton(Tree, treeRow, "import", "Import", NStdIcon::Load);
    NEventBase::ConnectMember(&addFolder->clickEvent, this, &NPresetWindowBase::ClickNewFolder);
    NEventBase::ConnectMember(&RenameFolderButton->clickEvent, this, &NPresetWindowBase::ClickRenameFolder);
    NEventBase::ConnectMember(&DeleteFolderButton->clickEvent, this, &NPresetWindowBase::ClickDeleteFolder);
    NEventBase::ConnectMember(&ExportButton->clickEvent, this, &NPresetWindowBase::ClickExport);
    NEventBase::ConnectMember(&ImportButton->clickEvent, this, &NPresetWindowBase::ClickImport);

    PresetList = new NListBox(splitter, NString("listbox"));  // owned by the splitter
    PresetList->SetCaption(TranslateText(NString("Presets")), NCaptionType::Small);
    PresetList->SetItemHeight(0);
    PresetList->EnsureItemList();
    PresetList->minimalClientWidth = 150;
    PresetList->minimalClientHeight = 300;
    NEventBase::ConnectMember(&PresetList->leftDoubleClick, this, &NPresetWindowBase::ClickLoad);
    NEventBase::ConnectMember(&PresetList->OnEnterKey, this, &NPresetWindowBase::OnEnterKey);
    PresetList->SetFocus();
    PresetList->SetHelp(TranslateText(
        NString("<name>Presets list</name> contains all presets available in selected folder. "
                "<control>Double-click</control> or a preset or use <control>Load</control> button to load a "
                "preset. Use buttons in the bottom of the list to perform additional changes.")));
    auto* listRow = new NLayoutBottom(PresetList);  // owned by the list's layouts
    LoadButton = PresetWindowBaseButton(PresetList, listRow, "load", "Load", NStdIcon::Load);
    NButton* addPreset = PresetWindowBaseButton(PresetList, listRow, "add", "Add", NStdIcon::Add);
    ReplaceButton = PresetWindowBaseButton(PresetList, listRow, "replace", "Replace", NStdIcon::Process);
    DeletePresetButton = PresetWindowBaseButton(PresetList, listRow, "delete", "Delete", NStdIcon::Delete);
    NEventBase::ConnectMember(&LoadButton->clickEvent, this, &NPresetWindowBase::ClickLoad);
    NEventBase::ConnectMember(&addPreset->clickEvent, this, &NPresetWindowBase::ClickAdd);
    NEventBase::ConnectMember(&ReplaceButton->clickEvent, this, &NPresetWindowBase::ClickReplace);
    NEventBase::ConnectMember(&DeletePresetButton->clickEvent, this, &NPresetWindowBase::ClickDeletePreset);

    splitter->SetCellControl(0, 0, Tree);
    splitter->SetCellControl(1, 0, PresetList);

    CloseButtonRow = NCloseButtonRow(this);
    // Left at its token size: showing takes the contents' minimal size (a saved placement may change it).
}

NPresetWindowBase::~NPresetWindowBase() {
    // The rows refer to the document, which goes before the child controls do; the tree's nodes keep only
    // plain pointers to its elements, which the nodes' deletion never follows.
    built_ = false;
    RowPresets.Clear();
    PresetList->DeleteAllItems();
}

void NPresetWindowBase::FinishBuilding(int32_t currentIndex) {
    built_ = true;
    NList<NXMLItem*> presets;
    NPresetManagerBase::CollectPresets(Presets.Document, presets);
    if (currentIndex >= 0 && currentIndex < presets.Count()) {
        PendingPreset = presets[currentIndex];
        SelectPreset(PendingPreset);
    } else {
        Actualise();
    }
}

void NPresetWindowBase::UpdateLayout() {
    NControl::UpdateLayout();
    Actualise();
}

void NPresetWindowBase::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    PresetList->SetFlag(NControlFlag::StateSavingEnabled, false);
    NControl::LoadState(element);
    PresetList->SetFlag(NControlFlag::StateSavingEnabled, true);
    Actualise();
    Tree->SetFlag(NControlFlag::StateSavingEnabled, false);
    NControl::LoadState(element);
    Tree->SetFlag(NControlFlag::StateSavingEnabled, true);
    if (PendingPreset != nullptr) {
        SelectPreset(PendingPreset);
        PendingPreset = nullptr;
    }
}

NPresetTree* NPresetWindowBase::SelectedFolder() const {
    auto hold = Tree->LockShared();
    return Tree->selectedItem;
}

NXMLItem* NPresetWindowBase::SelectedPreset() const {
    auto hold = PresetList->LockShared();
    const int32_t index = PresetList->current;
    if (!PresetList->IsValidIndex(index) || index >= RowPresets.Count()) return nullptr;
    return RowPresets[index];
}

void NPresetWindowBase::Actualise() {
    if (!built_) return;
    Invalidate();
    int32_t remembered;
    {
        auto hold = PresetList->LockShared();
        remembered = PresetList->current;
    }
    RowPresets.Clear();
    PresetList->DeleteAllItems();
    PresetList->EnsureItemList();
    if (SelectedFolder() == nullptr) Tree->SetSelectedItem(Presets.Root, false);
    NPresetTree* folder = SelectedFolder();
    int32_t widest = 0;
    {
        NMeasuringScope scope(*this);
        NDrawer* drawer = scope.Drawer();
        NXMLItem& element = *folder->data;
        for (int32_t i = 0; i < element.SubItemCount(); ++i) {
            NXMLItem* preset = element.SubItem(i);
            if (!NPresetManagerBase::IsPreset(*preset)) continue;
            NSharedContent content = NSharedContent::Create();
            if (!MakeRowContent(*preset, content) || !content) continue;
            int32_t w = 0;
            int32_t h = 0;
            if (drawer != nullptr) content->ComputeSize(*drawer, w, h);
            auto row = std::make_unique<NListBoxItem>(content);
            row->flags = 36;
            row->content.Edit().textFlags |= 16;
            {
                auto hold = PresetList->LockExclusive();
                PresetList->items->AddPointer(row.release());
            }
            RowPresets.Add(preset);
            if (w > widest) widest = w;
        }
    }
    {
        auto hold = PresetList->LockExclusive();
        if (PresetList->columnWidth != widest + 10) PresetList->columnWidth = widest + 10;
        PresetList->options |= NListBoxBase::ComputeColumnCount;
    }
    if (PresetList->IsValidIndex(remembered)) PresetList->SetSelectedIndex(remembered, false);
    PresetList->Actualise();
    const bool sub = folder != Presets.Root;
    RenameFolderButton->SetEnabled(sub);
    DeleteFolderButton->SetEnabled(sub);
    const bool rows = PresetList->GetCount() > 0;
    LoadButton->SetEnabled(rows);
    ReplaceButton->SetEnabled(rows);
    DeletePresetButton->SetEnabled(rows);
}

void NPresetWindowBase::SaveDocument() { Presets.Save(); }

void NPresetWindowBase::SelectPreset(NXMLItem* preset) {
    if (preset == nullptr) return;
    NXMLItem* folderElement = preset;
    while (folderElement->Parent() != nullptr && !NPresetManagerBase::IsDirectory(*folderElement))
        folderElement = folderElement->Parent();
    NPresetTree* node = Presets.Root->FindByData(folderElement);
    Tree->SetSelectedItem(node, false);
    Tree->EnsureItemVisible(node);
    Actualise();
    // The row that shows the preset. Its place among the folder's preset elements would name another
    // row, and Load, Replace or Delete another preset, once a preset without "name" (which has no row)
    // comes before it.
    int32_t row = -1;
    for (int32_t i = 0; i < RowPresets.Count() && row < 0; ++i)
        if (RowPresets[i] == preset) row = i;
    if (PresetList->IsValidIndex(row)) PresetList->SetSelectedIndex(row, false);
}

template <class Body>
void NPresetWindowBase::Guarded(const Body& body) {
    try {
        body();
    } catch (const NException& e) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), 24), this, NString());
    }
}

bool NPresetWindowBase::Confirm(const char* question) {
    return NMessageDialogWindow::AskQuestion(PresetWindowBaseText(question), this, true, NString());
}

bool NPresetWindowBase::AskName(const char* info, NString& text) {
    return NEditTextDialog::AskText(PresetWindowBaseText(info), text, true, this, NString(),
                                    &NCharFilter::AllFilter::Instance);
}

void NPresetWindowBase::MoveTreeSelection(NPresetTree* node) {
    {
        auto hold = Tree->LockExclusive();
        Tree->topItem = nullptr;
    }
    Tree->SetSelectedItem(node, false);
}

void NPresetWindowBase::Refresh() {
    Tree->Actualise();
    Actualise();
}

void NPresetWindowBase::OnNewFolder() {
    bool changing = false;
    Guarded([&] {
        NPresetTree* folder = SelectedFolder();
        if (folder == nullptr) return;
        NString name = TranslateText(NString("New folder "));
        if (!AskName("Enter name of the new folder", name)) return;
        changing = true;
        NPresetTree* node = Presets.NewFolder(*folder, name);
        Tree->SetSelectedItem(node, false);
    });
    // Also after a refused change: the file may have been read again.
    if (changing) Refresh();
}

void NPresetWindowBase::OnRenameFolder() {
    bool changing = false;
    Guarded([&] {
        NPresetTree* folder = SelectedFolder();
        if (folder == nullptr) return;
        // The folder's own name is proposed as it stands, not translated: a translation would be shown in its
        // place and stored as the new name when the user only confirms (a wrong name written to the file).
        NString name = folder->name;
        if (!AskName("Enter new name of the folder", name)) return;
        changing = true;
        Tree->SetSelectedItem(Presets.RenameFolder(*folder, name), false);
    });
    if (changing) Refresh();
}

void NPresetWindowBase::OnDeleteFolder() {
    Guarded([&] {
        NPresetTree* folder = SelectedFolder();
        // The root stands for the document itself and has no parent to be removed from: the removal would
        // follow a null parent. Its button is disabled, so only a stray call gets here.
        if (folder == nullptr || folder->parent == nullptr) return;
        if (!Confirm("Are you sure you want to delete selected folder including all presets and subfolders?")) return;
        // Neither the tree nor a pending selection may keep a node or a preset that goes.
        PendingPreset = nullptr;
        MoveTreeSelection(folder->parent);
        RowPresets.Clear();
        PresetList->DeleteAllItems();
        Presets.DeleteFolder(*folder);
    });
    // Also after a failed write: the tree and the list follow the document.
    Refresh();
}

void NPresetWindowBase::ExportDirectory() {
    Guarded([&] {
        NPresetTree* folder = SelectedFolder();
        NString path;
        if (folder == nullptr || fileChooser == nullptr ||
            !fileChooser(this, true, TranslateText(NString("Export preset directory")),
                         TranslateText(NString("Preset directories")), NString("npresets"), path))
            return;
        Presets.ExportFolder(*folder, path);
    });
}

void NPresetWindowBase::ImportDirectory() {
    Guarded([&] {
        NPresetTree* folder = SelectedFolder();
        NString path;
        if (folder == nullptr || fileChooser == nullptr ||
            !fileChooser(this, false, TranslateText(NString("Import preset directory")),
                         TranslateText(NString("Preset directories")), NString("npresets"), path))
            return;
        NXMLItem imported;
        NPresetDocument::ReadImportFile(path, imported);
        if (!Confirm("This function will replace remove all presets in selected directory and replace them with "
                     "presets loaded from the file. Are you sure you want to continue?"))
            return;
        PendingPreset = nullptr;
        MoveTreeSelection(Presets.Root);
        RowPresets.Clear();
        PresetList->DeleteAllItems();
        Presets.ImportFolder(*folder, imported);
    });
    Refresh();
}

void NPresetWindowBase::OnLoadPreset() {
    Guarded([&] {
        NXMLItem* preset = SelectedPreset();
        if (preset == nullptr) return;
        LoadPresetElement(*preset);
    });
}

void NPresetWindowBase::OnAddPreset() {
    bool changing = false;
    Guarded([&] {
        NPresetTree* folder = SelectedFolder();
        if (folder == nullptr) return;
        changing = true;
        if (!AddPresetElement(*folder)) return;
        NWindow::Close(this, 2);
    });
    if (changing) Refresh();
}

void NPresetWindowBase::OnReplacePreset() {
    bool changing = false;
    Guarded([&] {
        NXMLItem* preset = SelectedPreset();
        if (preset == nullptr) return;
        if (!Confirm("Are you sure you want to replace selected preset?")) return;
        changing = true;
        ReplacePresetElement(*preset);
        NWindow::Close(this, 2);
    });
    if (changing) Refresh();
}

void NPresetWindowBase::OnDeletePreset() {
    Guarded([&] {
        NPresetTree* folder = SelectedFolder();
        if (folder == nullptr) return;
        NXMLItem* preset = SelectedPreset();
        if (preset == nullptr) return;
        if (!Confirm("Are you sure you want to delete selected preset?")) return;
        if (preset == PendingPreset) PendingPreset = nullptr;
        // No single row is taken out: Actualise refills the whole list from the folder's element anyway, and
        // every row goes before the deletion, which frees the row's element (and, when another window has
        // changed the file, reads it again and replaces every element the other rows point at).
        RowPresets.Clear();
        PresetList->DeleteAllItems();
        Tree->SetSelectedItem(Presets.DeletePreset(*folder, preset), false);
    });
    Refresh();
}
