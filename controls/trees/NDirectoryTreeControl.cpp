#include "controls/trees/NDirectoryTreeControl.h"

#include <algorithm>

#include "controls/menus/NMenu.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "gui/style/NStyleTypes.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NXmlLoader.h"

namespace {

// Rows tall enough for the 16-pixel icons.
constexpr int32_t directoryTreeDetailsRowHeight = 18;

}  // namespace

NDirectoryTreeControl::NDirectoryTreeControl(NControl* parent, const NString& id, const NString& rootPath,
                                             bool showFiles, bool details)
    : NTreeControlT<NDirectoryTreeDynamic>(parent, id) {
    if (details) itemHeight = std::max(itemHeight, directoryTreeDetailsRowHeight);
    options |= OwnsRoot;
    root = new NDirectoryTreeDynamic(rootPath, showFiles, details);  // owned by the tree from here on
    root->SetOpen(true);
    MakeRootCaption();
}

NDirectoryTreeControl::NDirectoryTreeControl(NControl* parent, const NString& id)
    : NDirectoryTreeControl(parent, id, NString(), false, true) {}

NDirectoryTreeControl::~NDirectoryTreeControl() {
    driveIcons.clear();
    driveList.Clear();
    driveMenu.Reset();
    rootCaption_.Reset();
}

void NDirectoryTreeControl::MakeRootCaption() {
    rootCaption_ = NContentData::CreateSharedFromString(
        TranslateText(NString("Root")), NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag);
    rootCaption_.Edit().font = static_cast<int32_t>(NStdFont::Italic);
}

NSharedContent NDirectoryTreeControl::GetItemContent(NDirectoryTreeDynamic* item) {
    return NDirectoryTreeDynamic::GetContent(*item, *this);
}

void NDirectoryTreeControl::SetRootPath(const NString& path, bool notify) {
    auto hold = LockExclusive();
    const bool listFiles = root != nullptr && (root->options & NDirectoryTreeDynamic::ListsFiles) != 0;
    const bool details = root != nullptr && (root->options & NDirectoryTreeDynamic::Details) != 0;
    auto fresh = std::make_unique<NDirectoryTreeDynamic>(path, listFiles, details);
    options |= OwnsRoot;
    // SetRoot deletes the old tree, clears the selection and the first row and, in a shown window,
    // recounts and redraws.
    SetRoot(fresh.release());
    root->SetOpen(true);
    MakeRootCaption();
    Actualise();
    if (!notify) return;
    NotifyChanged();
    Post(OnSelectionChange);
}

NDirectoryTreeDynamic* NDirectoryTreeControl::FindPath(const NString& path, bool nearest) {
    auto hold = LockShared();
    if (root == nullptr) return nullptr;
    NStringList pieces;
    path.Split(u'/', pieces);
    NDirectoryTreeDynamic* item = root;
    item->ListChildrenIfNeeded();
    // Under the whole computer the first piece names a drive: "C:" for "C:/"; an absolute path that starts
    // with '/' is below the drive "/". Matched by pieces alone, a system whose one drive is "/" could find
    // no folder at all under the drives (its name leaves no piece to match): every path would give the root.
    const bool underDrives = root->basePath.IsEmpty();
    const auto driveName = [](const NString& name) {
        NString trimmed = name;
        while (!trimmed.IsEmpty() && trimmed.CharAt(trimmed.Length() - 1) == u'/')
            trimmed = trimmed.Mid(0, trimmed.Length() - 1);
        return trimmed;
    };
    if (underDrives && !path.IsEmpty() && path.CharAt(0) == u'/') {
        NDirectoryTreeDynamic* slash = nullptr;
        for (NDirectoryTreeDynamic* child : item->children)
            if (driveName(child->name).IsEmpty()) slash = child;
        if (slash == nullptr) return nearest ? item : nullptr;
        item = slash;
        item->ListChildrenIfNeeded();
    }
    for (int32_t k = 0; k < pieces.Count(); ++k) {
        const NString& piece = pieces[k];
        if (piece.IsEmpty()) continue;
        const bool drivePiece = underDrives && item == root;
        NDirectoryTreeDynamic* match = nullptr;
        for (NDirectoryTreeDynamic* child : item->children)
            if ((drivePiece ? driveName(child->name) : child->name).CompareNoCase(piece) == 0) {
                match = child;
                break;
            }
        if (match == nullptr) return nearest ? item : nullptr;
        item = match;
        item->ListChildrenIfNeeded();
    }
    return item;
}

void NDirectoryTreeControl::SelectPath(const NString& path, bool notify) {
    auto hold = LockExclusive();
    // A path that leaves the root ("../x" from a relative path) names nothing of the tree, and neither does a
    // rooted path below a folder root (one on another drive, which a relative path keeps as it is): it changes
    // nothing, rather than selecting the root and sending a file dialog there.
    if (root != nullptr && !root->basePath.IsEmpty() && NFileSystem::IsRooted(path)) return;
    NStringList pieces;
    path.Split(u'/', pieces);
    for (int32_t k = 0; k < pieces.Count(); ++k)
        if (pieces[k] == NString("..")) return;
    // A folder under the root that is missing selects the nearest folder on its way that exists: the tree's
    // selection asks its path lookup for the nearest item, as the directory tree's own lookup rule says.
    NDirectoryTreeDynamic* item = FindPath(path, true);
    if (item == nullptr) return;
    for (NDirectoryTreeDynamic* a = item->parent; a != nullptr; a = a->parent) a->SetOpen(true);
    Invalidate();
    EnsureItemVisible(item);
    SetSelectedItem(item, notify);
}

NString NDirectoryTreeControl::GetItemPath(const NDirectoryTreeDynamic* item) {
    auto hold = LockShared();
    return item == nullptr ? GetRootPath() : item->GetFullPath();
}

NString NDirectoryTreeControl::GetSelectedPath() {
    auto hold = LockShared();
    return GetItemPath(selectedItem);
}

NString NDirectoryTreeControl::GetRootPath() {
    auto hold = LockShared();
    return root == nullptr ? NString() : root->basePath;
}

std::unique_ptr<NDirectoryTreeDynamic> NDirectoryTreeControl::RemoveItem(NDirectoryTreeDynamic* item, bool notify) {
    std::unique_ptr<NDirectoryTreeDynamic> removed;
    if (item == nullptr) return removed;
    auto hold = LockExclusive();
    if (item == root) {
        topItem = nullptr;
        if (selectedItem != nullptr) {
            InvalidateItem(selectedItem);
            selectedItem = nullptr;
            if (notify) Post(OnSelectionChange);
        }
        // The caller deletes what it removed (a dropped holder deletes it at once): an owned root is handed
        // over like any other item, since a caller that deletes the item it removed would otherwise free the
        // root twice.
        if (Has(OwnsRoot)) removed.reset(root);
        root = nullptr;
    } else {
        if (!UnlinkItem(item, notify)) return removed;  // not in a tree
        removed.reset(item);
    }
    Actualise();
    return removed;
}

void NDirectoryTreeControl::ShowSystemFolder(int32_t kind) {
    SetRootPath(kind == -1 ? NString() : NFile::GetSystemPath(kind), true);
}

void NDirectoryTreeControl::ChooseDrive(int32_t index) {
    if (index < 0 || index >= driveList.Count()) return;
    SetRootPath(driveList[index], true);
}

void NDirectoryTreeControl::OnDriveMenuClosed(NOnNotifyParams*) {
    NMenu* menu = driveMenu.Get();
    if (menu != nullptr && menu->resultValue >= 0) ChooseDrive(static_cast<int32_t>(menu->resultValue));
}

void RegisterDirectoryTreeCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NDirectoryTreeControl>>(NString("directorytree")));
}

void SelectPathInTree(NDirectoryTreeControl& tree, const NString& path, bool notify) {
    tree.SelectPath(NFile::GetRelativePath(path, tree.GetRootPath()), notify);
}
