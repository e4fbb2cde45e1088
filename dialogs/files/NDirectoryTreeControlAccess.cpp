#include "dialogs/files/NDirectoryTreeControlAccess.h"

#include <memory>

#include "controls/menus/NMenu.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NMessageDialogWindow.h"
#include "graphics/NFileIcon.h"
#include "gui/content/NContentData.h"

namespace {

constexpr uint8_t directoryTreeAccessTextFlags = NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag;
constexpr int32_t directoryTreeAccessIconSize = 16;

}  // namespace

bool NDirectoryTreeControlAccess::HasSelectedItem() {
    auto hold = tree_.LockShared();
    return tree_.selectedItem != nullptr;
}

bool NDirectoryTreeControlAccess::IsRootSelected() {
    auto hold = tree_.LockShared();
    return tree_.selectedItem != nullptr && tree_.selectedItem == tree_.root;
}

NString NDirectoryTreeControlAccess::GetSelectedName() {
    auto hold = tree_.LockShared();
    return tree_.selectedItem != nullptr ? tree_.selectedItem->name : NString();
}

NString NDirectoryTreeControlAccess::GetSelectedFullPath() {
    auto hold = tree_.LockShared();
    return tree_.selectedItem != nullptr ? tree_.GetItemPath(tree_.selectedItem) : NString();
}

void NDirectoryTreeControlAccess::SetSelectedName(const NString& name) {
    auto hold = tree_.LockExclusive();
    if (tree_.selectedItem == nullptr) return;
    tree_.selectedItem->name = name;
    tree_.InvalidateItem(tree_.selectedItem);
}

void NDirectoryTreeControlAccess::ForgetSelectedChildren() {
    auto hold = tree_.LockExclusive();
    NDirectoryTreeDynamic* item = tree_.selectedItem != nullptr ? tree_.selectedItem : tree_.root;
    if (item == nullptr) return;
    // Closing drops the children and the loaded mark; an open item is opened again at once.
    const bool open = item->IsOpen();
    item->SetOpen(false);
    if (open) item->SetOpen(true);
    tree_.Actualise();
    tree_.Invalidate();
}

void NDirectoryTreeControlAccess::AskDeleteDirectory() {
    NString path;
    NString name;
    {
        auto hold = tree_.LockShared();
        // The root (a whole drive or the base folder) is never offered: deleting it with everything below it
        // would wipe the drive or the folder the selector was opened on (lost data).
        if (tree_.selectedItem == nullptr || tree_.selectedItem == tree_.root) return;
        path = tree_.GetItemPath(tree_.selectedItem);
        name = tree_.selectedItem->GetText();
    }
    if (path.IsEmpty()) return;  // no folder to name: nothing is deleted on a guess
    NFormatter question(
        TranslateText(NString("Are you sure you want to delete directory \"{0}\" and all subdirectories?")));
    question.AddString(name);
    // "No" is the default: Enter alone must not delete a folder with everything below it.
    if (!NMessageDialogWindow::AskQuestion(
            NContentData::CreateSharedFromFormatter(question, directoryTreeAccessTextFlags), &tree_, false, NString()))
        return;
    // Deleted under the tree's exclusive lock, so that the tree neither repaints nor reacts to input
    // halfway; the error box opens after the lock is given back.
    NString failure;
    bool failed = false;
    {
        auto hold = tree_.LockExclusive();
        try {
            NFile::ForEachInTree(path, NFile::DeleteTreeEntry, 0, false);
        } catch (const NException& e) {
            failure = e.Message();
            failed = true;
        }
        if (!failed) {
            NDirectoryTreeDynamic* item = tree_.FindPath(NFile::GetRelativePath(path, tree_.GetRootPath()), false);
            if (item != nullptr && item != tree_.root) tree_.RemoveItem(item, true);  // the removed subtree goes here
            tree_.Invalidate();
            return;
        }
    }
    NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(failure, directoryTreeAccessTextFlags), &tree_,
                                    NString());
    auto hold = tree_.LockExclusive();
    // The item stays, its children are read again: rows of what was deleted before the failure would
    // otherwise stay listed. The selection may have moved while the box was open: only the same directory
    // is read again.
    if (tree_.selectedItem != nullptr && tree_.GetItemPath(tree_.selectedItem) == path) ForgetSelectedChildren();
}

void NDirectoryTreeControlAccess::ShowDrivesMenu() {
    auto menu = std::make_unique<NMenu>(&tree_, NString());
    {
        auto hold = tree_.LockExclusive();
        // The previous menu goes first, without choosing: one still open would otherwise tell the tree of its
        // closing while it is being destroyed.
        if (NMenu* previous = tree_.driveMenu.Get()) previous->closed.RemoveTarget(&tree_);
        tree_.driveMenu.Reset();
        tree_.driveList.Clear();
        tree_.driveIcons.clear();
        NFile::GetLogicalDrives(tree_.driveList);
        for (int32_t i = 0; i < tree_.driveList.Count(); ++i) {
            auto icon = std::make_unique<NBitmap>();
            GetFileIcon(tree_.driveList[i], directoryTreeAccessIconSize, *icon);
            menu->AddItem(NMenuItem::CreateWithPicture(tree_.driveList[i], icon.get(), uint64_t(i)));
            tree_.driveIcons.push_back(std::move(icon));
        }
        tree_.driveMenu.Set(menu.release(), true);
    }
    NMenu* shown = static_cast<NMenu*>(tree_.driveMenu.Get());
    NEventBase::ConnectMember(&shown->closed, &tree_, &NDirectoryTreeControl::OnDriveMenuClosed);
    shown->Show(&tree_);
}
