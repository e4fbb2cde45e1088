#include "dialogs/files/NFileDialog.h"

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/menus/NMenu.h"
#include "controls/menus/NMenu.h"  // completes the tree's drive menu holder
#include "controls/trees/NDirectoryTreeControl.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/files/NFileListBox.h"
#include "dialogs/files/NFileSelector.h"
#include "gui/style/NStyleTypes.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr uint8_t fileDialogTextFlags = NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag;
constexpr int32_t fileDialogVisibleRows = 16;
constexpr uint8_t fileDialogHelpCaptionButton = 8;

NSharedContent FileDialogText(const char* text) {
    return NContentData::CreateSharedFromString(TranslateText(NString(text)), fileDialogTextFlags);
}

// Decimal digits after an optional '-', up to the first other character; empty: 0.
int64_t FileDialogParseIndex(const NString& text) {
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text.CharAt(0) == u'-';
    if (negative) i = 1;
    int64_t value = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = text.CharAt(i);
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
        if (value > INT32_MAX) break;  // far outside any filter list
    }
    return negative ? -value : value;
}

}  // namespace

NFileDialog::NFileDialog(const NString& id) : NControl(nullptr, id) {}

NFileDialog::NFileDialog(const NString& id, bool saveMode, const NString& caption, const NFileFilterList* filters,
                         const NString& rootPath, uint16_t selectorOptions)
    : NControl(nullptr, id) {
    CreateContents(saveMode, caption, rootPath, filters, selectorOptions);
}

NFileDialog::~NFileDialog() {
    ReleaseFilterMenu();
    // The children refer to ActiveFilter: they go before it.
    DeleteChildren(0);
}

void NFileDialog::CreateContents(bool saveMode, const NString& caption, const NString& rootPath,
                                 const NFileFilterList* filters, uint16_t selectorOptions) {
    const NRect area = GetMonitorWorkArea();
    const int32_t w = static_cast<int32_t>((int64_t(area.right) - area.left + 1) / 3);
    const int32_t h = static_cast<int32_t>((int64_t(area.bottom) - area.top + 1) / 3);
    NWindow::InitializeWindow(this, nullptr, caption, true, 0, 0, w, h, 0);
    auto hold = LockExclusive();
    SaveMode = saveMode;
    AskBeforeOverwriting = true;
    captionFlags = static_cast<uint8_t>(captionFlags & ~fileDialogHelpCaptionButton);
    // The parts are saved and restored by SaveState and LoadState alone.
    SetFlag(NControlFlag::SaveSubControlState, false);
    FilterIndex = 0;
    Filters = filters;
    SetHelp(TranslateText(NString(
        "<p><name>File selection window</name> serves to select a file to save data to or load from. You can see a "
        "file selector in the middle of the window. File selector contains a directory tree you use to move across "
        "the file system. In many cases the range is limited to a subtree to maintain better organisation. Next to "
        "the tree you can see list of files present in selected directory. There is a splitter between both of them "
        "you can use to change size of both of the lists.</p>")));

    PathEdit = new NEdit(this, NString("path"), NString(), true);  // owned by the dialog
    NControl::AddLabel(this, FileDialogText("Path"), PathEdit);
    PathEdit->layoutBorderY = 4;
    NEventBase::ConnectMember(&PathEdit->enterEvent, this, &NFileDialog::OnPathEntered);
    PathEdit->SetHelp(TranslateText(
        NString("<name>Path</name> contains current path. Write a different one and press enter to get into it.")));
    if ((selectorOptions & NFileSelector::NoDirectoryTree) != 0) PathEdit->SetVisible(false);

    Selector = new NFileSelector(this, NString("fileselector"), rootPath, filters, selectorOptions);
    {
        auto selectorHold = Selector->LockExclusive();
        Selector->DirectoryTree->minimumVisibleRows =
            std::max(Selector->DirectoryTree->minimumVisibleRows, fileDialogVisibleRows);
        Selector->FileList->minimumVisibleRows =
            std::max(Selector->FileList->minimumVisibleRows, fileDialogVisibleRows);
    }
    SetClientControl(Selector);
    NEventBase::ConnectMember(&Selector->OnDirectoryChanged, this, &NFileDialog::OnDirectoryChanged);
    NEventBase::ConnectMember(&Selector->OnFileClicked, this, &NFileDialog::OnFileClicked);
    // A file made current by the keys names the file as a click does: else, in save mode, OK (Enter) would
    // write to the name last typed or clicked rather than to the file the list shows as current.
    NEventBase::ConnectMember(&Selector->FileList->OnSelectionChange, this, &NFileDialog::OnFileClicked);
    NEventBase::ConnectMember(&Selector->OnFileActivated, this, &NFileDialog::OnFileActivated);

    NStatic* fileNameLabel = nullptr;
    if (SaveMode) {
        fileNameLabel = new NStatic(this, NString("filenamelabel"), FileDialogText("Filename"));
        fileNameLabel->controlType = NControlType::Static;
        fileNameLabel->layoutRatioX = 0;
        FileNameEdit = new NEdit(this, NString("filename"), NString(), true);
        FileNameEdit->layoutBorderX = 4;
        FileNameEdit->layoutBorderY = 4;
        FileNameEdit->SetHelp(
            TranslateText(NString("<name>Filename</name> contains current filename to save data to. It is modified "
                                  "automatically when you select an existing file or you can modify it manually.")));
    }

    if (FilterCount() == 0) {
        Selector->RefreshFileList(NString());
    } else {
        FilterButton = new NButton(this, NString("filter"), FileDialogText("Filter"));
        FilterButton->SetEnabled(FilterCount() >= 2);
        NEventBase::ConnectMember(&FilterButton->clickEvent, this, &NFileDialog::OnFilterButton);
        FilterButton->SetHelp(
            TranslateText(NString("<name>Filter button</name> changes current filter, which modifies files shown in "
                                  "the file list. It may also define resulting file extension.")));
        ApplyFilter();
    }

    CustomPanel = new NContainer(this, NString("custom"));
    CustomPanel->controlType = NControlType::Empty;

    OkButton = new NButton(this, NString("ok"), NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Ok), 0));
    OkButton->MakeDefault();
    NEventBase::ConnectMember(&OkButton->clickEvent, this, &NFileDialog::OnOk);
    CancelButton =
        new NButton(this, NString("cancel"), NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Cancel), 0));
    CancelButton->modalValue = NModalValue::Cancel;

    auto* buttons = new NLayoutBottom(this);  // owned by the dialog's layouts, as the next ones
    buttons->AddControl(OkButton);
    buttons->AddControl(CancelButton);
    (new NLayoutBottom(this))->AddControl(CustomPanel);
    if (FilterButton != nullptr) (new NLayoutBottom(this))->AddControl(FilterButton);
    if (SaveMode) {
        auto* nameRow = new NLayoutBottom(this);
        nameRow->AddControl(fileNameLabel);
        nameRow->AddControl(FileNameEdit);
        FileNameEdit->SetFocus();
    } else {
        // The list rather than the selector: the selector is no tab stop and refuses the focus, which would
        // leave the keys with no control of the dialog to go to.
        Selector->FileList->SetFocus();
    }
}

NString NFileDialog::GetFilterText(int32_t index) const {
    if (Filters == nullptr || index < 0 || index >= Filters->Count()) return NString();
    return FormatFileFilterText((*Filters)[index]);
}

void NFileDialog::ApplyFilter() {
    if (FilterCount() == 0) return;
    if (FilterIndex < 0 || FilterIndex >= FilterCount()) FilterIndex = 0;
    {
        auto hold = LockExclusive();
        ActiveFilter.Clear();
        ActiveFilter.Add((*Filters)[FilterIndex]);
        Selector->SetFilters(&ActiveFilter);
    }
    if (FilterButton == nullptr) return;
    FilterButton->SetVisible(true);
    FilterButton->SetSharedContent(
        NContentData::CreateSharedFromString(GetFilterText(FilterIndex), fileDialogTextFlags));
    FilterButton->Refresh();
}

void NFileDialog::OnFilterButton(NOnClickParams*) { ShowFilterMenu(); }

void NFileDialog::ShowFilterMenu() {
    if (FilterCount() < 2) return;
    ReleaseFilterMenu();  // the previous menu goes first
    FilterMenu = std::make_unique<NMenu>(nullptr, NString("FilterMenu"));
    for (int32_t i = 0; i < FilterCount(); ++i)
        FilterMenu->AddItem(
            new NMenuItem(NContentData::CreateSharedFromString(GetFilterText(i), fileDialogTextFlags), uint64_t(i)));
    // Shown without a loop of its own inside the dialog's: the choice arrives with the closed event.
    NEventBase::ConnectMember(&FilterMenu->closed, this, &NFileDialog::OnFilterMenuClosed);
    FilterMenu->Show(this);
}

void NFileDialog::OnFilterMenuClosed(NOnNotifyParams*) {
    if (FilterMenu != nullptr) OnFilterChosen(FilterMenu->resultValue);
}

void NFileDialog::ReleaseFilterMenu() {
    if (FilterMenu == nullptr) return;
    FilterMenu->closed.RemoveTarget(this);
    FilterMenu.reset();
}

void NFileDialog::OnFilterChosen(int64_t index) {
    if (index < 0 || index >= FilterCount()) return;
    FilterIndex = static_cast<int32_t>(index);
    ApplyFilter();
}

NString NFileDialog::GetCurrentPath() const { return Selector != nullptr ? Selector->GetCurrentPath() : NString(); }

NString NFileDialog::SingleExtension() const {
    if (FilterCount() == 0 || FilterIndex < 0 || FilterIndex >= FilterCount()) return NString();
    const NFileFilter& filter = (*Filters)[FilterIndex];
    return filter.extensions.Count() == 1 ? filter.extensions[0] : NString();
}

NString NFileDialog::GetFileName() const {
    if (Selector == nullptr) return NString();
    if (!SaveMode) return Selector->FileList->GetCurrentItemText();
    NString name = FileNameEdit->GetText();
    const NString extension = SingleExtension();
    // A name typed with the extension keeps it once (else index.htm would be saved as index.htm.htm), and an
    // empty name stays empty (else OK would take ".htm" as a file name instead of asking for one).
    if (!name.IsEmpty() && !extension.IsEmpty() && NFile::GetExtension(name).CompareNoCase(extension) != 0)
        name += NString(".") + extension;
    return name;
}

NString NFileDialog::GetFilePath() const {
    const NString name = GetFileName();
    // A typed absolute name stands for itself: joined to the folder it would name a file that cannot exist.
    if (NFileSystem::IsRooted(name)) return name;
    return CombinePaths(GetCurrentPath(), name);
}

void NFileDialog::SetPath(const NString& path, bool notRemembered) {
    NDirectoryTreeControl* tree = Selector->DirectoryTree;
    const NString root = tree->GetRootPath();
    // The path edit shows full paths: joined to the root again, Enter on the shown path (or a double-clicked
    // folder) would name a folder that does not exist.
    const NString full = NFileSystem::IsRooted(path) ? path : CombinePaths(root, path);
    // Only a folder the tree can show (at or below its root) can be entered: the tree would select the
    // nearest item it has and the dialog would go on in another folder than the one asked for.
    bool accessible = !full.IsEmpty() && NFile::IsAvailableDirectory(full);
    if (accessible) {
        auto hold = Selector->LockExclusive();
        NDirectoryTreeDynamic* item = tree->FindPath(NFile::GetRelativePath(full, root), false);
        accessible = item != nullptr && NFile::GetRelativePath(tree->GetItemPath(item), full).IsEmpty();
        if (accessible) {
            tree->SelectPath(NFile::GetRelativePath(full, root), false);
            Selector->RefreshFileList(NString());
        }
    }
    if (!accessible) {
        NMessageDialogWindow::ShowError(FileDialogText("Sorry, this directory is not accessible."), this, NString());
        return;
    }
    PathEdit->SetText(GetCurrentPath());
    PathEdit->SetFlag(NControlFlag::StateSavingEnabled, !notRemembered);
}

void NFileDialog::ShowFileName(const NString& name) {
    if (FileNameEdit == nullptr) return;
    NString shown = name;
    const NString extension = SingleExtension();
    if (!extension.IsEmpty() && NFile::GetExtension(shown).CompareNoCase(extension) == 0)
        shown = NFile::RemoveExtension(shown);
    FileNameEdit->SetText(shown);
    auto hold = FileNameEdit->LockExclusive();
    FileNameEdit->SetSelection(0, Unbounded);
    FileNameEdit->Invalidate();
}

void NFileDialog::SetFileName(const NString& name, bool notRemembered) {
    Selector->SelectFile(name);
    Selector->SetFlag(NControlFlag::StateSavingEnabled, !notRemembered);
    if (SaveMode) ShowFileName(name);
}

void NFileDialog::TakeSelectedFileName() {
    if (FileNameEdit == nullptr) return;
    const NString name = Selector->FileList->GetCurrentItemText();
    if (name.IsEmpty()) return;  // no entry, or a folder
    ShowFileName(name);
}

void NFileDialog::CloseWithResult(int32_t result) {
    if (result == 1 && SaveMode && AskBeforeOverwriting) {
        const NString path = GetFilePath();
        if (NFile::Exists(path) && !NFile::IsDirectory(path)) {
            NFormatter question(TranslateText(NString("Are you sure you want to rewrite file \"{0}\"?")));
            question.AddString(path);
            // No is the default: Enter on the question must not replace the file.
            if (!NMessageDialogWindow::AskQuestion(
                    NContentData::CreateSharedFromFormatter(question, fileDialogTextFlags), this, false, NString()))
                return;
        }
    }
    NWindow::Close(this, result);
}

void NFileDialog::OnOk(NOnClickParams*) {
    const NString path = GetFilePath();
    const bool bareDrive = path.Length() == 2 && path.CharAt(1) == u':';
    const bool usable = !path.IsEmpty() && !bareDrive && !NFile::IsDirectory(path) && (SaveMode || NFile::Exists(path));
    if (!usable) {
        NMessageDialogWindow::ShowInformation(FileDialogText("You have to select a file."), this, NString());
        return;
    }
    CloseWithResult(1);
}

void NFileDialog::OnPathEntered(NOnNotifyParams*) { SetPath(PathEdit->GetText(), false); }

void NFileDialog::OnDirectoryChanged(NOnNotifyParams*) { PathEdit->SetText(GetCurrentPath()); }

void NFileDialog::OnFileClicked(NOnNotifyParams*) {
    const NFileListBoxItem* item = Selector->FileList->GetCurrentItem();
    if (item != nullptr && !item->IsDirectory()) TakeSelectedFileName();
}

void NFileDialog::OnFileActivated(NOnNotifyParams*) {
    NString folder;
    {
        auto hold = Selector->LockShared();
        const NFileListBoxItem* item = Selector->FileList->GetCurrentItem();
        if (item == nullptr) return;
        if (item->IsDirectory()) folder = CombinePaths(GetCurrentPath(), item->name);
    }
    if (!folder.IsEmpty()) {
        SetPath(folder, false);
        return;
    }
    TakeSelectedFileName();
    CloseWithResult(1);
}

bool NFileDialog::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    NControl::SaveState(element);
    Selector->SaveState(element->GetOrAddSubItem(NString("Selector")));
    CustomPanel->SaveState(element->GetOrAddSubItem(NString("Custom")));
    if (FilterCount() >= 2) element->SetIntegerAttribute(NString("filterindex"), FilterIndex);
    element->SetAttribute(NString("Path"), GetCurrentPath());
    element->SetAttribute(NString("FileName"), GetFileName());
    return true;
}

void NFileDialog::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControl::LoadState(element);
    if (Selector->GetFlag(NControlFlag::StateSavingEnabled))
        Selector->LoadState(element->GetOrAddSubItem(NString("Selector")));
    CustomPanel->LoadState(element->GetOrAddSubItem(NString("Custom")));
    if (FilterCount() >= 2 && element->HasAttribute(NString("filterindex"))) {
        const int64_t index = FileDialogParseIndex(element->GetAttribute());
        // A stored index outside the list (another caller's filters) keeps the current one.
        if (index >= 0 && index < FilterCount()) {
            FilterIndex = static_cast<int32_t>(index);
            ApplyFilter();
        }
    }
    if (SaveMode) Selector->SelectFile(GetFileName());
    if (PathEdit->GetFlag(NControlFlag::StateSavingEnabled) && element->HasAttribute(NString("Path")))
        SetPath(element->GetAttribute(), false);
    if (Selector->GetFlag(NControlFlag::StateSavingEnabled) && element->HasAttribute(NString("FileName")))
        SetFileName(element->GetAttribute(), true);
}

bool NFileDialog::Choose(NControl* owner, const NString& dialogName, bool save, const NString& caption,
                         const NString& filterName, const NString& extensions, NString& path) {
    NFileFilterList filters;
    NFileFilter filter;
    filter.name = filterName;
    NStringList pieces;
    extensions.Split(u';', pieces);
    for (int32_t i = 0; i < pieces.Count(); ++i)
        if (!pieces[i].IsEmpty()) filter.extensions.Add(pieces[i]);
    filter.extensions.Sort();
    filters.Add(filter);
    // The dialog goes before the filters it refers to.
    auto dialog =
        std::make_unique<NFileDialog>(dialogName, save, caption, &filters, NString(), NFileSelector::StandardOptions);
    if (dialog->ShowModal(owner) != 1) return false;
    path = dialog->GetFilePath();
    return true;
}

bool NFileDialog::ChoosePresetFile(NControl* owner, bool save, const NString& caption, const NString& filterName,
                                   const NString& extensions, NString& path) {
    // Import and export share one dialog name, and with it the folder and panel state they remember.
    return Choose(owner, NString("ExportPresets"), save, caption, filterName, extensions, path);
}

bool NFileDialog::ChooseAudioFile(NControl* owner, const NString& caption, const NString& filterName,
                                  const NString& extensions, NString& path) {
    return Choose(owner, NString("AudioFileAnalysis"), false, caption, filterName, extensions, path);
}
