#pragma once
// NDialogCursorOverride: clears the GUI root's application-wide override cursor for the life of a modal box
// or dialog, so that a busy cursor of the caller does not show over it, and puts it back however the box
// ends (an exception passing through included), both through SetApplicationCursor, after which the control of
// ours that owns the foreground window chooses its mouse cursor again. GUI thread only; nothing without a GUI
// root.

#include <cstdint>

class NWindows;

class NDialogCursorOverride {
public:
    NDialogCursorOverride();
    ~NDialogCursorOverride();
    NDialogCursorOverride(const NDialogCursorOverride&) = delete;
    NDialogCursorOverride& operator=(const NDialogCursorOverride&) = delete;

private:
    NWindows* root_;
    int32_t saved_ = -1;
};
