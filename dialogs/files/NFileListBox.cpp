#include "dialogs/files/NFileListBox.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/NException.h"
#include "core/files/NPath.h"
#include "core/text/NCharFilter.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NStringList.h"
#include "dialogs/NEditTextDialog.h"
#include "dialogs/NMessageDialogWindow.h"
#include "graphics/NFileIcon.h"
#include "gui/style/NStyleTypes.h"
#include "gui/control/NXmlLoader.h"
#include "gui/layout/NLayoutSide.h"
#include "values/NAlignment.h"
#include "controls/buttons/NButton.h"

namespace {

constexpr uint8_t fileListTextFlags = NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag;
// Rows tall enough for a 16-pixel icon and its margins.
constexpr int32_t fileListIconRowHeight = 18;
constexpr int32_t fileListIconSize = 16;

// Files (kind bit clear) before directories, then the display texts without regard to case.
int32_t FileListCompare(const NFileListBoxItem* a, const NFileListBoxItem* b) {
    const int32_t kindA = a->kind & NFileListBoxItem::IsDirectoryKind;
    const int32_t kindB = b->kind & NFileListBoxItem::IsDirectoryKind;
    if (kindA != kindB) return kindA < kindB ? -1 : 1;
    return a->displayText.CompareNoCase(b->displayText);
}

}  // namespace

// ---- Items ------------------------------------------------------------------------------------------------

NSharedContent NFileListBoxItem::GetContent() const {
    NSharedContent content = NContentData::CreateSharedFromString(displayText, fileListTextFlags);
    NContentData& data = content.Edit();
    // The picture keeps a new content's place, left of the text.
    if (icon.Width() > 0 && icon.Height() > 0) {
        // The item outlives every content made for its drawing: items change only under the window's
        // exclusive lock, which drawing holds shared.
        data.SetBitmap(const_cast<NBitmap*>(&icon));
        // The shell icon and the name sit centred in the row's height, which icons make taller.
        data.alignment = NAlignment::Left;
    } else if (IsDirectory()) {
        data.SetStdIcon(static_cast<int32_t>(NStdIcon::Directory));
    }
    return content;
}

// ---- The list ---------------------------------------------------------------------------------------------

NFileListBox::NFileListBox(NControl* parent, const NString& id, bool listDirectories, bool listIcons)
    : NListBoxT<NFileListBoxItem>(parent, id), showDirectories(listDirectories), showIcons(listIcons) {
    EnsureItemList();
    if (showIcons && itemHeight < fileListIconRowHeight) SetItemHeight(fileListIconRowHeight);
}

NFileListBox::~NFileListBox() = default;

NString NFileListBox::GetItemDisplayText(const NFileListBoxItem& item) const {
    if (!item.IsDirectory() && CountFilterExtensions(filter) == 1) return NFile::GetFileNameWithoutExtension(item.name);
    return item.name;
}

void NFileListBox::SortItems() {
    auto hold = LockExclusive();
    if (items == nullptr || items->Count() < 2) return;
    // Stable, so that entries shown alike keep their order, as the list's own ordering rule asks (a quicksort
    // would not keep it): the order bidirectional bubble passes give, without their quadratic count of
    // comparisons, which on a folder of thousands of files would hold the GUI thread (and the window lock)
    // for seconds.
    NStableSortRange(items->Items(), 0, items->Count() - 1, FileListCompare);
}

int32_t NFileListBox::FindItemByName(const NString& name) const {
    auto hold = LockShared();
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i)
        if ((*items)[i]->name.CompareNoCase(name) == 0) return i;
    return -1;
}

void NFileListBox::ListDirectory(const NString& path, const NFileFilterList* fileFilter) {
    auto hold = LockExclusive();
    directory = path;
    filter = fileFilter;
    // Not actualised in between, so that the current index stays where it still lies in the new listing.
    EnsureItemList();
    DeleteItems(*items);
    try {
        // One reading of the directory; the finder refuses a directory it cannot read.
        NFile::NFileFinder finder(directory, showDirectories, true, filter);
        NFile::NFileEntry entry;
        while (finder.Next(entry)) {
            auto item = std::make_unique<NFileListBoxItem>();
            item->name = entry.name;
            item->kind = entry.isDirectory ? NFileListBoxItem::IsDirectoryKind : 0;
            item->displayText = GetItemDisplayText(*item);
            // A directory always gets its shell icon, whatever show icons says: the file list's own loading
            // rule, which lets show icons govern the files alone, holds over the file selector's summary of
            // the listing (icons for directories too only with show icons).
            if (showIcons || entry.isDirectory)
                GetFileIcon(CombinePaths(directory, entry.name), fileListIconSize, item->icon);
            items->AddPointer(item.release());
        }
    } catch (...) {
        Actualise();
        throw;
    }
    SortItems();
    Actualise();
}

NString NFileListBox::GetDirectory() const {
    auto hold = LockShared();
    return directory;
}

NString NFileListBox::GetCurrentItemPath() const {
    auto hold = LockShared();
    const NFileListBoxItem* item = GetCurrentItem();
    return item != nullptr ? CombinePaths(directory, item->name) : NString();
}

NString NFileListBox::GetCurrentItemText() const {
    auto hold = LockShared();
    const NFileListBoxItem* item = GetCurrentItem();
    return item != nullptr && !item->IsDirectory() ? item->name : NString();
}

NString NFileListBox::GetSelectedFilePath() const {
    auto hold = LockShared();
    const NString text = GetCurrentItemText();
    return text.IsEmpty() ? NString() : CombinePaths(GetDirectory(), text);
}

NString NFileListBox::GetCurrentItemData() const {
    auto hold = LockShared();
    const NFileListBoxItem* item = GetCurrentItem();
    return item != nullptr ? item->displayText : NString();
}

void NFileListBox::RenameCurrentItem(NOnClickParams*) {
    const NString path = GetCurrentItemPath();
    const NString shown = GetCurrentItemData();
    const bool isDrive = path.Length() == 2 && path.CharAt(1) == u':';
    const bool isDirectory = path.IsEmpty() || isDrive || NFile::IsDirectory(path);
    NFormatter prompt(TranslateText(NString(isDirectory ? "Rename directory \"{0}\" to" : "Rename file \"{0}\" to")));
    prompt.AddString(shown);
    NString text = shown;
    if (!NEditTextDialog::AskText(NContentData::CreateSharedFromFormatter(prompt, fileListTextFlags), text, true, this,
                                  NString(), &NCharFilter::AllFilter::Instance))
        return;
    text.Trim();
    // A directory's name is shown whole, so it is taken whole: the filter's extension is for files.
    if (!isDirectory && CountFilterExtensions(filter) == 1) text += NString(".") + GetFirstFilterExtension(filter);
    const NString newPath = CombinePaths(NFile::GetDirectory(path), text);
    try {
        NFile::Rename(path, newPath);
    } catch (const NException& e) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), fileListTextFlags), this,
                                        NString());
        return;
    }
    auto hold = LockExclusive();
    if (NFileListBoxItem* item = GetCurrentItem()) {
        item->name = text;
        item->displayText = GetItemDisplayText(*item);
        SortItems();
    }
    const int32_t index = FindItemByName(text);
    if (index >= 0) {
        if (Has(MultiSelect)) {
            SetSelectedIndex(index, false);
            SetAllSelected(false, false);
            SetItemSelected(index, true, false);
        } else {
            SetSelectedIndex(index, false);
        }
    }
    Actualise();
}

void NFileListBox::AskDeleteCurrentItem(NOnClickParams*) {
    const NString path = GetCurrentItemPath();
    if (path.IsEmpty()) return;  // no entry: nothing is deleted on a guess
    const bool isDirectory = NFile::IsDirectory(path);
    // A drive ("C:") is asked for as a directory, whether or not the system reports it as one.
    const bool isDrive = path.Length() == 2 && path[1] == u':';
    NFormatter question(TranslateText(
        NString(isDirectory || isDrive ? "Are you sure you want to delete directory \"{0}\" and all subdirectories?"
                                       : "Are you sure you want to delete file \"{0}\"?")));
    question.AddString(GetCurrentItemData());
    // "No" is the default: Enter alone must not delete a file or a folder with everything below it.
    if (!NMessageDialogWindow::AskQuestion(NContentData::CreateSharedFromFormatter(question, fileListTextFlags), this,
                                           false, NString()))
        return;
    try {
        if (isDirectory)
            NFile::ForEachInTree(path, NFile::DeleteTreeEntry, 0, false);
        else
            NFile::Delete(path);
    } catch (const NException& e) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), fileListTextFlags), this,
                                        NString());
    }
    // Listed again whatever happened: a failed deletion may have removed part of a folder.
    try {
        ListDirectory(directory, filter);
    } catch (const NException& e) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), fileListTextFlags), this,
                                        NString());
    }
}

void NFileListBox::AddFileButtons(NLayout* layout, bool flat) {
    auto hold = LockExclusive();
    if (layout == nullptr) layout = new NLayoutBottom(this);  // owned by the list's layouts
    struct Entry {
        const char* id;
        const char* caption;
        void (NFileListBox::*handler)(NOnClickParams*);
    };
    static constexpr Entry entries[] = {{"rename", "Rename", &NFileListBox::RenameCurrentItem},
                                        {"delete", "Delete", &NFileListBox::AskDeleteCurrentItem}};
    for (const Entry& entry : entries) {
        auto* button =
            new NButton(this, NString(entry.id),  // owned by the list
                        NContentData::CreateSharedFromString(TranslateText(NString(entry.caption)), fileListTextFlags));
        button->controlType = flat ? NControlType::NoBackground : NControlType::Button;
        NEventBase::ConnectMember(&button->clickEvent, this, entry.handler);
        layout->AddControl(button);
    }
}

void RegisterFileListCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NFileListBox>>(NString("filelistbox")));
}
