#include "dialogs/NDialogSizing.h"

#include <algorithm>
#include <cstdint>

#include "gui/control/NControl.h"

void NDialogGrowToMinimalSize(NControl* window) {
    auto hold = window->LockExclusive();
    window->SetFlag(NControlFlag::KeepGivenMinimum, false);  // the contents may have changed since
    window->ApplyStyleDefaultSizes();
    window->UpdateMinimalSize();
    window->SetSize(std::max(window->width, window->minimalWidth), std::max(window->height, window->minimalHeight));
    // The layouts' own estimate can fall short where strips and borders are mixed: laid out at that size,
    // the area left to the client control would be negative. What is missing is added.
    window->UpdateClientRects();
    window->ArrangeLayouts();
    const NRect& rest = window->clientRect;
    const int32_t missingX = std::max(0, rest.left - rest.right - 1);
    const int32_t missingY = std::max(0, rest.top - rest.bottom - 1);
    if (missingX == 0 && missingY == 0) return;
    window->SetSize(window->width + missingX, window->height + missingY);
    window->minimalWidth = std::max(window->minimalWidth, window->width);
    window->minimalHeight = std::max(window->minimalHeight, window->height);
    window->SetFlag(NControlFlag::KeepGivenMinimum);  // measuring the window again must not undo it
}
