#pragma once
// NDirectoryTreeControlAccess: the directory operations' way into a directory tree control
// (NDirectoryTreeAccess over NDirectoryTreeControl). Besides reading and changing the selected item it
// answers the buttons the tree handles itself: "Delete" asks and deletes the selected directory with its
// contents, the system-folder buttons move the root, "Drives" offers the drives in a pop-up menu.
//
// The access must outlive the tree control's buttons (their clicks reach it through the tree). GUI thread
// only; every operation takes the tree's window lock, released around the boxes it shows.

#include <cstdint>

#include "controls/menus/NMenu.h"  // completes the tree's drive menu holder
#include "controls/trees/NDirectoryTreeControl.h"
#include "dialogs/files/NDirectoryOperations.h"

class NDirectoryTreeControlAccess : public NDirectoryTreeAccess {
public:
    explicit NDirectoryTreeControlAccess(NDirectoryTreeControl& tree) : tree_(tree) {}

    NControl& TreeControl() override { return tree_; }
    NString GetRootPath() override { return tree_.GetRootPath(); }
    NString GetSelectedPath() override { return tree_.GetSelectedPath(); }
    bool HasSelectedItem() override;
    bool IsRootSelected() override;
    NString GetSelectedName() override;
    NString GetSelectedFullPath() override;
    void SetSelectedName(const NString& name) override;
    // With nothing selected, the root's children are read again.
    void ForgetSelectedChildren() override;
    void SelectPath(const NString& relativePath, bool notify) override { tree_.SelectPath(relativePath, notify); }
    void Update() override { tree_.Actualise(); }
    // Asks "Are you sure you want to delete directory "{0}" and all subdirectories?" for the selected
    // directory (never the root); on Yes deletes it with everything below it and takes its item out of the
    // tree. A failure shows the "Error" box; what was deleted before it stays deleted, and the item is read
    // again.
    // Also known as DeleteDirectoryCommand.
    void AskDeleteDirectory() override;
    void ShowSystemFolder(int32_t folderKind) override { tree_.ShowSystemFolder(folderKind); }
    // Lists the drives again into the tree's drive list and icons, offers them in the tree's drive menu and
    // makes the chosen one the root. The menu is shown without a loop; its closed event makes the choice.
    // No result: the menu's own Show is modeless and has none to pass on; its chosen value is read when it
    // closes.
    // Also known as NDirectoryTreeControl::ShowDrivesMenu.
    void ShowDrivesMenu() override;

private:
    NDirectoryTreeControl& tree_;
};
