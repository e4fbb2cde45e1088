#include "dialogs/files/NDirectoryOperations.h"

#include "controls/buttons/NButton.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NCharFilter.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NEvent.h"
#include "dialogs/NEditTextDialog.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyleTypes.h"
#include "gui/layout/NLayoutSide.h"

namespace {

constexpr uint8_t directoryOperationsTextFlags = NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag;

// The tree control's record of its access (owned by its data table).
struct DirectoryOperationsAccessLink : NObject {
    explicit DirectoryOperationsAccessLink(NDirectoryTreeAccess* to) : access(to) {}
    NDirectoryTreeAccess* access;
};

NDirectoryTreeAccess* DirectoryOperationsTree(NControl* control) {
    if (control == nullptr) return nullptr;
    auto* link = dynamic_cast<DirectoryOperationsAccessLink*>(
        static_cast<NObject*>(control->systemData.Get(NDirectoryOperations::AccessKey)));
    return link != nullptr ? link->access : nullptr;
}

// The buttons' click handlers, connected with the tree control as target.
void DirectoryOperationsCreate(NControl* tree, NOnClickParams*) {
    if (NDirectoryTreeAccess* access = DirectoryOperationsTree(tree)) NDirectoryOperations::AskCreateDirectory(*access);
}
void DirectoryOperationsRename(NControl* tree, NOnClickParams*) {
    if (NDirectoryTreeAccess* access = DirectoryOperationsTree(tree)) NDirectoryOperations::AskRenameDirectory(*access);
}
void DirectoryOperationsDelete(NControl* tree, NOnClickParams*) {
    if (NDirectoryTreeAccess* access = DirectoryOperationsTree(tree)) access->AskDeleteDirectory();
}
void DirectoryOperationsSystemFolder(NControl* tree, NOnClickParams* params) {
    NDirectoryTreeAccess* access = DirectoryOperationsTree(tree);
    auto* button = params != nullptr ? dynamic_cast<NControl*>(params->sender) : nullptr;
    if (access == nullptr || button == nullptr) return;
    const int32_t kind = NDirectoryOperations::GetButtonFolderKind(*button);
    if (kind >= -1) access->ShowSystemFolder(kind);
}
void DirectoryOperationsDrives(NControl* tree, NOnClickParams*) {
    if (NDirectoryTreeAccess* access = DirectoryOperationsTree(tree)) access->ShowDrivesMenu();
}

using DirectoryOperationsHandler = void (*)(NControl*, NOnClickParams*);

NButton* DirectoryOperationsButton(NControl& tree, NLayout* layout, const char* id, const char* caption, bool flat,
                                   DirectoryOperationsHandler handler) {
    auto* button = new NButton(
        &tree, NString(id),  // owned by the tree from here on
        NContentData::CreateSharedFromString(TranslateText(NString(caption)), directoryOperationsTextFlags));
    button->SetFlag(NControlFlag::TabStop, false);
    button->controlType = flat ? NControlType::NoBackground : NControlType::Button;
    NEventBase::ConnectNamedMember(&button->clickEvent, &tree, handler);
    layout->AddControl(button);
    return button;
}

void DirectoryOperationsShowError(const NException& e, NControl& tree) {
    NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), directoryOperationsTextFlags),
                                    &tree, NString());
}

}  // namespace

void NDirectoryOperations::AddDirectoryButtons(NDirectoryTreeAccess& access, NLayout* layout, bool flat) {
    NControl& tree = access.TreeControl();
    auto hold = tree.LockExclusive();
    tree.systemData.Attach(AccessKey, new DirectoryOperationsAccessLink(&access), true);
    if (layout == nullptr) layout = new NLayoutBottom(&tree);  // owned by the tree's layouts
    DirectoryOperationsButton(tree, layout, "create", "Create", flat, DirectoryOperationsCreate);
    DirectoryOperationsButton(tree, layout, "rename", "Rename", flat, DirectoryOperationsRename);
    DirectoryOperationsButton(tree, layout, "delete", "Delete", flat, DirectoryOperationsDelete);
    if (!access.GetRootPath().IsEmpty()) return;

    struct SystemFolder {
        const char* id;
        const char* caption;
        int32_t kind;
    };
    static constexpr SystemFolder folders[] = {
        {"0", "Root", -1}, {"1", "Documents", 4}, {"2", "Home", 2}, {"3", "Desktop", 12}};
    NLayout* row = new NLayoutBottom(&tree);  // owned by the tree's layouts
    for (const SystemFolder& folder : folders) {
        NButton* button =
            DirectoryOperationsButton(tree, row, folder.id, folder.caption, flat, DirectoryOperationsSystemFolder);
        button->systemData.Attach(FolderKindKey, new NDirectoryButtonFolderKind(folder.kind), true);
    }
    DirectoryOperationsButton(tree, row, "Drives", "Drives", flat, DirectoryOperationsDrives);
}

int32_t NDirectoryOperations::GetButtonFolderKind(NControl& button) {
    auto* record = static_cast<NObject*>(button.systemData.Get(FolderKindKey));
    auto* kind = dynamic_cast<NDirectoryButtonFolderKind*>(record);
    return kind != nullptr ? kind->folderKind : -2;
}

void NDirectoryOperations::AskCreateDirectory(NDirectoryTreeAccess& access) {
    NControl& tree = access.TreeControl();
    // At the level of the whole computer a name would be taken relative to the process's current
    // directory: nothing to create there.
    if (access.GetSelectedPath().IsEmpty()) return;
    NString text;
    if (!NEditTextDialog::AskText(NContentData::CreateSharedFromString(
                                      TranslateText(NString("Enter new directory name")), directoryOperationsTextFlags),
                                  text, true, &tree, NString(), &NCharFilter::AllFilter::Instance))
        return;
    auto hold = tree.LockExclusive();
    text.Trim();
    const NString path = CombinePaths(access.GetSelectedPath(), text);
    try {
        NFile::CreatePath(path);
    } catch (const NException& e) {
        // The lock is re-entrant: the box draws and runs its loop on this thread.
        DirectoryOperationsShowError(e, tree);
    }
    access.ForgetSelectedChildren();
    access.SelectPath(NFile::GetRelativePath(path, access.GetRootPath()), true);
    // Selecting opened the new levels' parents: the rows and the scroll range are counted again.
    access.Update();
}

void NDirectoryOperations::AskRenameDirectory(NDirectoryTreeAccess& access) {
    NControl& tree = access.TreeControl();
    NString name;
    {
        auto hold = tree.LockShared();
        // The root row is never renamed. Its name is the whole base path, on which every path of the tree and
        // of the file list is built: renamed on disk, the items would keep the old base, the list would name
        // a folder that is gone, and "Create" would make the old folder again.
        if (!access.HasSelectedItem() || access.IsRootSelected()) return;
        name = access.GetSelectedName();
    }
    NFormatter prompt(TranslateText(NString("Rename directory \"{0}\" to")));
    prompt.AddString(name);
    NString text = name;
    if (!NEditTextDialog::AskText(NContentData::CreateSharedFromFormatter(prompt, directoryOperationsTextFlags), text,
                                  true, &tree, NString(), &NCharFilter::AllFilter::Instance))
        return;
    text.Trim();
    NString oldPath;
    {
        auto hold = tree.LockShared();
        if (!access.HasSelectedItem()) return;
        oldPath = access.GetSelectedFullPath();
    }
    const NString newPath = CombinePaths(NFile::GetDirectory(oldPath), text);
    try {
        auto hold = tree.LockExclusive();
        NFile::Rename(oldPath, newPath);
        access.SetSelectedName(text);
    } catch (const NException& e) {
        DirectoryOperationsShowError(e, tree);
    }
}
