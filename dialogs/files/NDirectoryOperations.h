#pragma once
// The directory operations of a directory tree: a row of buttons below the tree that create, rename and
// delete directories and, when the tree shows the whole computer, a second row that moves the tree's root
// to the computer, the user's documents, home or desktop folder, or to a drive. The handlers act on the
// tree's selected directory, show failures in the "Error" box and bring the tree up to date.
//
// The tree is reached through NDirectoryTreeAccess: the directory tree control itself or an adapter
// beside it, which must outlive the tree control. The buttons' clicks are connected with the tree control
// as target, so they end with it; the control keeps the way to its access in its data table. GUI thread
// only.

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NSystemDataTable.h"
#include "core/text/NString.h"

class NButton;
class NControl;
class NLayout;

// What the directory operations need of a directory tree.
class NDirectoryTreeAccess {
public:
    virtual ~NDirectoryTreeAccess() = default;

    // The tree control: parent of the buttons, owner of the boxes, holder of the window lock.
    virtual NControl& TreeControl() = 0;
    // The root item's full path; empty when the tree shows the whole computer.
    virtual NString GetRootPath() = 0;
    // The selected item's full path, or the root's when no item is selected.
    virtual NString GetSelectedPath() = 0;
    virtual bool HasSelectedItem() = 0;
    // Whether the selected item is the root row (the base folder, a drive or the whole computer).
    virtual bool IsRootSelected() = 0;
    // The selected item's name (its directory's name) and full path; empty without a selection.
    virtual NString GetSelectedName() = 0;
    virtual NString GetSelectedFullPath() = 0;
    // Gives the selected item a new name and redraws it; nothing is re-sorted or read again.
    virtual void SetSelectedName(const NString& name) = 0;
    // Discards the selected item's child items and marks them not read, so that they are read again.
    virtual void ForgetSelectedChildren() = 0;
    // Selects the item of a path relative to the root (made when missing), opening its parents and
    // scrolling it into view; with notify the tree's selection event fires.
    virtual void SelectPath(const NString& relativePath, bool notify) = 0;
    // Recounts the tree's rows and redraws it, after items were opened or read again.
    virtual void Update() = 0;
    // The handlers of the buttons the tree answers itself: "Delete", the four system-folder buttons (the
    // folder kind: -1 the whole computer, else an NFile::GetSystemPath kind) and "Drives".
    virtual void AskDeleteDirectory() = 0;
    virtual void ShowSystemFolder(int32_t folderKind) = 0;
    virtual void ShowDrivesMenu() = 0;
};

// The folder kind a system-folder button keeps under key 0 of its data table.
struct NDirectoryButtonFolderKind : NObject {
    explicit NDirectoryButtonFolderKind(int32_t kind) : folderKind(kind) {}
    int32_t folderKind;
};

// The directory tree's own operations (NDirectoryTreeControl::AddDirectoryButtons, AskCreateDirectory and
// AskRenameDirectory by their other names) live here rather than in the tree control: they open the text
// entry dialog and the message boxes, which sit above the controls library.
class NDirectoryOperations {
public:
    NDirectoryOperations() = delete;

    // The data-table key of a system-folder button's folder kind.
    static constexpr int32_t FolderKindKey = 0;
    // The data-table key under which the tree control keeps the way to its access.
    static constexpr int32_t AccessKey = NSystemDataKey('D', 'T', 'O', 'P');

    // Adds "Create", "Rename" and "Delete" to layout (null: a new bottom layout of the tree), then, when
    // the tree has no root path, "Root", "Documents", "Home", "Desktop" and "Drives" in a second new
    // bottom layout. The buttons are children of the tree, not tab stops, with the look "nobackground"
    // when flat, else "button". The tree control's clicks reach access from here on.
    static void AddDirectoryButtons(NDirectoryTreeAccess& tree, NLayout* layout, bool flat);
    // Asks for a name and creates that directory (a '/' in it makes nested levels, a leading "../" climbs)
    // below the selected one; then, made or not, the selected item's children are read again and the
    // requested path is selected. Without a selected path (the whole computer) nothing is asked.
    static void AskCreateDirectory(NDirectoryTreeAccess& tree);
    // Asks for a new name of the selected directory and renames it beside itself; the item takes the
    // name. Nothing without a selected item, or with the root row selected.
    static void AskRenameDirectory(NDirectoryTreeAccess& tree);
    // The folder kind of a system-folder button; -2 for a control without one.
    static int32_t GetButtonFolderKind(NControl& button);
};
