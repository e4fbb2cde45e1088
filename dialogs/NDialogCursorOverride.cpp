#include "dialogs/NDialogCursorOverride.h"

#include "gui/windows/NWindows.h"

NDialogCursorOverride::NDialogCursorOverride() : root_(NWindows::Root()) {
    if (root_ == nullptr) return;
    saved_ = root_->applicationCursor;
    SetApplicationCursor(-1);
}

NDialogCursorOverride::~NDialogCursorOverride() {
    if (root_ == nullptr || NWindows::Root() != root_) return;
    SetApplicationCursor(saved_);
}
