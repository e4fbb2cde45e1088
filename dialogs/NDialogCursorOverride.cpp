#include "dialogs/NDialogCursorOverride.h"

#include "gui/NControl.h"
#include "gui/NWindowSystem.h"
#include "gui/NWindows.h"

NDialogCursorOverride::NDialogCursorOverride() : root_(NWindows::Root()) {
    if (root_ == nullptr) return;
    saved_ = root_->applicationCursor;
    root_->applicationCursor = -1;
    UpdateForegroundCursor();
}

NDialogCursorOverride::~NDialogCursorOverride() {
    if (root_ == nullptr) return;
    root_->applicationCursor = saved_;
    UpdateForegroundCursor();
}

void NDialogCursorOverride::UpdateForegroundCursor() {
    NWindowSystem* windowSystem = NControl::GetWindowSystem();
    if (windowSystem == nullptr) return;
    NControl* foreground = nullptr;
    windowSystem->IsForeground(foreground);
    if (foreground != nullptr) foreground->UpdateMouseCursor();
}
