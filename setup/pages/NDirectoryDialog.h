#pragma once
// NDirectoryDialog: the setup program's folder chooser. A modal top-level window with a directory tree and
// its directory buttons (create, rename, delete; with the whole machine shown also the system folders and
// the drives), an empty "custom" area for a caller's own controls and, optionally, OK and Cancel.
//
// Use: construct, select the starting folder (SelectPathInTree on tree), NWindow::ShowModal, read
// GetSelectedPath when the result is 1, destroy. Folders made, renamed or deleted with the buttons change
// on disk at once; Cancel does not undo them. GUI thread only.

#include <memory>

#include "core/text/NString.h"
#include "gui/control/NControl.h"

class NDirectoryTreeControl;
class NDirectoryTreeControlAccess;

class NDirectoryDialog : public NWindow {
public:
    // A top-level window without owner, not shown yet: the tree "tree" on rootPath (empty: the whole
    // machine from its drives down), at least 300 x 300, as the client control; the directory buttons below
    // it; with withButtons the "okbutton" (default, result 1) and "cancelbutton" row; the "custom" panel.
    // The window is grown to the size its contents need.
    NDirectoryDialog(const NString& id, const NString& caption, const NString& rootPath, bool withButtons);
    ~NDirectoryDialog() override;

    // The tree's selected path, or its root's when nothing is selected.
    NString GetSelectedPath();

    NDirectoryTreeControl* tree = nullptr;  // a child
    NContainer* custom = nullptr;           // a child, empty unless the caller fills it
    NOkCancelButtons buttons;               // empty without buttons

private:
    // The directory buttons' way into the tree; outlives the buttons (the children go first).
    std::unique_ptr<NDirectoryTreeControlAccess> treeAccess_;
};
