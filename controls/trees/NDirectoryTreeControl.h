#pragma once
// NDirectoryTreeControl: a folder of the file system shown as a tree whose items are read only when they are
// opened (NDirectoryTreeDynamic), and the control definition name "directorytree". The root row shows the
// caption "Root"; the empty root path makes the root's children the drives. Paths below the root are
// '/'-separated and matched without regard to case.
//
// The tree shows what was listed when each folder was loaded: closing and reopening a folder (or changing
// the root) reads it again. Every operation takes the window lock itself, as the tree template does.

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/menus/NMenu.h"
#include "controls/trees/NDirectoryTreeDynamic.h"
#include "controls/trees/NTreeControlT.h"
#include "core/containers/NOwnerPointer.h"
#include "core/text/NStringList.h"

class NDirectoryTreeControl : public NTreeControlT<NDirectoryTreeDynamic> {
public:
    // A tree of the folders below rootPath (files too with showFiles), its root open and not yet listed;
    // with details the items read their icons and folder fonts, and rows are at least 18 high.
    NDirectoryTreeControl(NControl* parent, const NString& id, const NString& rootPath, bool showFiles, bool details);
    // As made for the definition "directorytree": the drives, with details.
    NDirectoryTreeControl(NControl* parent, const NString& id);
    ~NDirectoryTreeControl() override;

    // Replaces the whole tree by a new open root for path (taking the old root's list-files and details
    // options); the selection and the first row are cleared. With notify, the change callbacks run and
    // OnSelectionChange is posted.
    // Also known as NDirectoryTreeControl::SetRoot.
    void SetRootPath(const NString& path, bool notify);
    // Opens every folder on the way to the item of path (relative to the root, as FindPath takes it; the
    // nearest existing folder when the rest does not exist), scrolls it into view and selects it.
    void SelectPath(const NString& path, bool notify);
    // The item a '/'-separated path names below the root (pieces matched without regard to case, empty
    // pieces skipped, folders listed on the way; no pieces: the root). When a piece matches no child: the
    // deepest item matched with nearest, else null.
    NDirectoryTreeDynamic* FindPath(const NString& path, bool nearest);
    // The full path of the selected item, or of the root when none is selected.
    NString GetSelectedPath();
    // The root's path.
    NString GetRootPath();
    // The full path of an item; the root's path for null.
    NString GetItemPath(const NDirectoryTreeDynamic* item);
    // Takes the item out of the tree, keeping the other items in their order: a selection inside it moves
    // to the row above it (notified with notify), a first row inside it is cleared. The item and its subtree
    // are handed to the caller; null when the item is a root the tree did not own (it stays the caller's).
    std::unique_ptr<NDirectoryTreeDynamic> RemoveItem(NDirectoryTreeDynamic* item, bool notify);

    // A system folder button's choice: kind -1 shows the drives, any other kind NFile::GetSystemPath's folder.
    void ShowSystemFolder(int32_t kind);
    // The drive menu's entry index chosen: the root becomes that entry of the drive list (an index outside
    // the list does nothing).
    void ChooseDrive(int32_t index);
    // The drive menu's closed handler: a chosen entry (the menu's value 0 or more) becomes the root.
    void OnDriveMenuClosed(NOnNotifyParams* params);

    // The content of the root's row: "Root" (translated) in the italic standard font; a new reference.
    // Also known as NDirectoryTreeControl::GetDefaultItemContent.
    NSharedContent GetRootCaption() const { return rootCaption_; }

    // Filled by the file selector's drive button: the menu (deleted with the control when owned), the
    // drives' root paths in menu order, one icon per entry.
    NOwnerPointer<NMenu> driveMenu;
    NStringList driveList;
    std::vector<std::unique_ptr<NBitmap>> driveIcons;

protected:
    NSharedContent GetItemContent(NDirectoryTreeDynamic* item) override;

private:
    void MakeRootCaption();

    NSharedContent rootCaption_;
};

// Registers "directorytree" with the control definition loader; a second call replaces it with the same.
void RegisterDirectoryTreeCreators();

// Selects a full path in the tree: made relative to the tree's root path (NFile::GetRelativePath), then
// NDirectoryTreeControl::SelectPath with notify.
void SelectPathInTree(NDirectoryTreeControl& tree, const NString& path, bool notify);
