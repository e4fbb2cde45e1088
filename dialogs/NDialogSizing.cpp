#include "dialogs/NDialogSizing.h"

#include <algorithm>

#include "gui/NControl.h"

void NDialogGrowToMinimalSize(NControl* window) {
    auto hold = window->LockExclusive();
    window->ApplyStyleDefaultSizes();
    window->UpdateMinimalSize();
    window->SetSize(std::max(window->width, window->minimalWidth), std::max(window->height, window->minimalHeight));
}
