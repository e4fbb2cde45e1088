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

// Writes the window's state file (NControl::SaveStateFile). Closing a window calls it for a window that
// saves its state automatically, unless the window saves only when confirmed and was closed with a modal
// result other than 0 and 1. None installed: nothing is written.
using NStateFileSaver = void (*)(NControl* window);
void NSetStateFileSaver(NStateFileSaver saver) noexcept;
