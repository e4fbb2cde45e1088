#pragma once
// Sizing of the dialogs built in code: a window made at a token size (1 x 1, or a fixed width and height 1)
// grows to what its contents need before it is shown.

class NControl;

// Computes the window's minimal size from its layouts and client control (the style's default sizes
// applied first) and enlarges the window to it where it is smaller (and further where the layouts, laid
// out at that size, leave less than nothing); a larger size is kept. Takes the
// window's exclusive lock.
void NDialogGrowToMinimalSize(NControl* window);
