#pragma once
// Left and Right step the selection of the selector and of the tab set.

#include <cstdint>

#include "gui/control/NKeyCodes.h"

// The index Left or Right moves a selection among count items to from index: one step, never past either
// end; index itself for other keys.
inline int32_t NSelectionKeyTarget(uint32_t key, int32_t index, int32_t count) noexcept {
    if (key == NKeyCode::Left && index > 0) return index - 1;
    if (key == NKeyCode::Right && index < count - 1) return index + 1;
    return index;
}
