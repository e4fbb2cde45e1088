#pragma once
// The seam through which window preparation reads a window's saved state: the code of the state files
// installs its loader; until one is installed, preparing a window loads nothing (but still counts the state
// as loaded, so that a loader installed later is not run for windows prepared before).

class NControl;

// Reads the window's state file, when there is one, and applies it (NControl::LoadState); sets the
// placement-restored flag when the state restored the window's position, size or maximized state.
using NStateFileLoader = void (*)(NControl* window);

// Installs the loader (null: none). Called once at start-up, before windows are shown.
void NSetStateFileLoader(NStateFileLoader loader) noexcept;
