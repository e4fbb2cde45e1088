#include "dialogs/files/NFileSelector.h"

#include <optional>

#include "controls/trees/NDirectoryTreeControl.h"
#include "controls/views/NSplitter.h"
#include "core/NException.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/files/NDirectoryOperations.h"
#include "dialogs/files/NDirectoryTreeControlAccess.h"
#include "dialogs/files/NFileListBox.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t fileSelectorMinimumRows = 4;

// Takes a child out of the generic state saving for the scope, then puts it back.
class FileSelectorStateExclusion {
public:
    explicit FileSelectorStateExclusion(NControl* child) : child_(child) {
        child_->SetFlag(NControlFlag::StateSavingEnabled, false);
    }
    ~FileSelectorStateExclusion() { child_->SetFlag(NControlFlag::StateSavingEnabled, true); }
    FileSelectorStateExclusion(const FileSelectorStateExclusion&) = delete;
    FileSelectorStateExclusion& operator=(const FileSelectorStateExclusion&) = delete;

private:
    NControl* child_;
};

}  // namespace

NString FormatFileFilterText(const NFileFilter& filter) {
    NString joined;
    for (int32_t i = 0; i < filter.extensions.Count(); ++i) {
        if (i > 0) joined += NString(";");
        joined += filter.extensions[i];
    }
    NFormatter text(NString(joined.IsEmpty() ? "{0}" : "{0} ({1})"));
    text.AddString(filter.name);
    if (!joined.IsEmpty()) text.AddString(joined);
    return text.GetResult();
}

NFileSelector::NFileSelector(NControl* parent, const NString& id, const NString& rootPath,
                             const NFileFilterList* filters, uint16_t options)
    : NPanel(parent, id, false), Filters(filters) {
    x = y = 0;
    auto hold = LockExclusive();
    NControl* host = this;
    if ((options & NoDirectoryTree) == 0) {
        auto* splitter = new NSplitter(this, NString("splitter"));  // owned by the selector
        splitter->SetGridSize(2, 1);
        splitter->SetFlag(NControlFlag::UseParentHelp);
        SetClientControl(splitter);
        host = splitter;
    }

    DirectoryTree = new NDirectoryTreeControl(host, NString("DirectoryTree"), rootPath, false,
                                              (options & FolderIcons) != 0);  // owned by its parent
    if ((options & Captions) != 0)
        DirectoryTree->SetCaption(TranslateText(NString("Directory tree")), NCaptionType::Small);
    NEventBase::ConnectMember(&DirectoryTree->OnSelectionChange, this, &NFileSelector::OnTreeSelection);
    DirectoryTree->SetFlag(NControlFlag::UseParentHelp);
    DirectoryTree->minimumVisibleRows = fileSelectorMinimumRows;
    treeAccess_ = std::make_unique<NDirectoryTreeControlAccess>(*DirectoryTree);
    if ((options & DirectoryButtons) != 0) NDirectoryOperations::AddDirectoryButtons(*treeAccess_, nullptr, false);

    bool icons = (options & FileIcons) != 0;
    if (filters != nullptr && (options & NoIconsForOneExtension) != 0 && CountFilterExtensions(filters) == 1)
        icons = false;
    FileList = new NFileListBox(host, NString("FileList"), false, icons);  // owned by its parent
    if ((options & Captions) != 0) FileList->SetCaption(TranslateText(NString("Available files")), NCaptionType::Small);
    FileList->SetFlag(NControlFlag::UseParentHelp);
    FileList->minimumVisibleRows = fileSelectorMinimumRows;
    NEventBase::ConnectMember(&FileList->leftDoubleClick, this, &NFileSelector::OnListDoubleClick);
    if ((options & FileButtons) != 0) FileList->AddFileButtons(nullptr, false);
    NEventBase::ConnectMember(&FileList->OnSelectionChange, this, &NFileSelector::OnListSelection);
    NEventBase::ConnectMember(&FileList->leftClick, this, &NFileSelector::OnListClick);

    if ((options & NoDirectoryTree) != 0) {
        DirectoryTree->SetVisible(false);
        SetClientControl(FileList);
    } else {
        auto* splitter = static_cast<NSplitter*>(host);
        splitter->SetCellControl(0, 0, DirectoryTree);
        splitter->SetCellControl(1, 0, FileList);
    }

    // An empty root shows the drives: there is no folder to make.
    if (rootPath.IsEmpty()) return;
    try {
        NFile::CreatePath(rootPath);
    } catch (const NException&) {
        // A root that cannot be made is shown as an inaccessible folder.
    } catch (...) {
        NFormatter report(NString("SYSTEM EXCEPTION! {0}"));
        report.AddString(NString("NFileSelector::NFileSelector create root path ") + rootPath);
        LogDebugMessage(report.GetResult());
    }
}

NFileSelector::NFileSelector(NControl* parent, const NString& id)
    : NFileSelector(parent, id, NString(), nullptr, StandardOptions) {}

NFileSelector::~NFileSelector() {
    // The tree's buttons reach the tree access until the tree is gone.
    DeleteChildren(0);
}

void NFileSelector::GetHelpInfo(NXMLItem& info) {
    auto hold = LockShared();
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("File selector")));
    info.SetAttribute(
        NString("control"),
        TranslateText(NString("File selector contains a directory tree you use to move across the file system. In "
                              "many cases the range is limited to a subtree to maintain better organisation. Next to "
                              "the tree you can see list of files present in selected directory. There is a splitter "
                              "between both of them you can use to change size of both of the lists.")));
}

void NFileSelector::LoadState(NXMLItem* element) {
    // Declared before the lock, so that the tree takes part in state saving again only once it is released.
    std::optional<FileSelectorStateExclusion> tree;
    auto hold = LockExclusive();
    {
        FileSelectorStateExclusion list(FileList);
        NControl::LoadState(element);
    }
    RefreshFileList(NString());
    tree.emplace(DirectoryTree);
    NControl::LoadState(element);
}

void NFileSelector::RefreshFileList(const NString& fileName) {
    auto hold = LockExclusive();
    const NString path = DirectoryTree->GetSelectedPath();
    if (!path.IsEmpty() && !NFile::IsAvailableDirectory(path)) {
        FileList->SetEnabled(false);
        FileList->DeleteAllItems();
        return;
    }
    FileList->SetEnabled(true);
    FileList->ListDirectory(path, Filters);
    if (!fileName.IsEmpty()) SelectFile(fileName);
}

void NFileSelector::SelectFile(const NString& name) {
    auto hold = LockExclusive();
    const int32_t index = FileList->FindItemByName(name);
    if (index < 0) return;
    FileList->SetSelectedIndex(index, false);
    if ((FileList->options & NFileListBox::MultiSelect) != 0) {
        FileList->SetAllSelected(false, false);
        FileList->SetItemSelected(index, true, false);
    }
}

void NFileSelector::SetPath(const NString& path, const NString& fileName) {
    auto hold = LockExclusive();
    DirectoryTree->SelectPath(path, false);
    RefreshFileList(fileName);
}

void NFileSelector::SetFilters(const NFileFilterList* filters) {
    auto hold = LockExclusive();
    Filters = filters;
    const NFileListBoxItem* current = FileList->GetCurrentItem();
    RefreshFileList(current != nullptr ? current->GetText() : NString());
}

NString NFileSelector::GetCurrentPath() const { return DirectoryTree->GetSelectedPath(); }

NString NFileSelector::GetFilterText() const {
    auto hold = LockShared();
    if (Filters == nullptr || Filters->IsEmpty()) return NString();
    return FormatFileFilterText((*Filters)[0]);
}

void NFileSelector::FireNow(NEvent<NOnNotifyParams>& event) {
    NOnNotifyParams params;
    params.sender = this;
    event.CallNow(params);
}

void NFileSelector::OnTreeSelection(NOnNotifyParams*) {
    RefreshFileList(NString());
    FireNow(OnDirectoryChanged);
    NotifyChanged();
}

void NFileSelector::OnListSelection(NOnNotifyParams*) { NotifyChanged(); }

void NFileSelector::OnListClick(NOnClickParams*) { FireNow(OnFileClicked); }

void NFileSelector::OnListDoubleClick(NOnClickParams*) {
    NString folder;
    {
        auto hold = LockShared();
        const NFileListBoxItem* item = FileList->GetCurrentItem();
        if (item == nullptr) return;
        if (!item->IsDirectory()) {
            NOnNotifyParams params;
            params.sender = this;
            NEventProcessor* queue = GetGlobalEventProcessor();
            if (OnFileActivated.Post(queue, params)) queue->OnEventsPosted();
            return;
        }
        folder = CombinePaths(DirectoryTree->GetSelectedPath(), item->name);
    }
    SetPath(NFile::GetRelativePath(folder, DirectoryTree->GetRootPath()), NString());
}

void RegisterFileSelectorCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NFileSelector>>(NString("fileselector")));
}
