#include "setup/pages/NDirectoryDialog.h"

#include "controls/menus/NMenu.h"  // completes the tree's drive menu holder
#include "controls/trees/NDirectoryTreeControl.h"
#include "dialogs/NDialogSizing.h"
#include "dialogs/files/NDirectoryOperations.h"
#include "dialogs/files/NDirectoryTreeControlAccess.h"
#include "gui/layout/NLayoutSide.h"

NDirectoryDialog::NDirectoryDialog(const NString& id, const NString& caption, const NString& rootPath, bool withButtons)
    : NWindow(nullptr, id) {
    // A task-bar button of its own, as every dialog has.
    NWindow::InitializeWindow(this, nullptr, caption, true, 0, 0, 1, 1, 0);
    auto hold = LockExclusive();
    tree = new NDirectoryTreeControl(this, NString("tree"), rootPath, false, true);  // owned by the window
    tree->minimalClientWidth = 300;
    tree->minimalClientHeight = 300;
    treeAccess_ = std::make_unique<NDirectoryTreeControlAccess>(*tree);
    NDirectoryOperations::AddDirectoryButtons(*treeAccess_, nullptr, false);
    SetClientControl(tree);

    custom = new NContainer(this, NString("custom"));  // owned by the window
    if (withButtons) buttons = AddOkCancelButtons(this, true);
    auto* bottom = new NLayoutBottom(this);  // owned by the window's layouts
    bottom->AddControl(custom);
    // Made at a token size: the window grows to what the tree and the rows need.
    NDialogGrowToMinimalSize(this);
}

NDirectoryDialog::~NDirectoryDialog() {
    // The tree's buttons reach the access until the tree is gone.
    DeleteChildren(0);
}

NString NDirectoryDialog::GetSelectedPath() { return tree->GetSelectedPath(); }
