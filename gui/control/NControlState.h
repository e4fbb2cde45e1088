#pragma once
// State files: a top-level window remembers its position, size, maximized and collapsed state, its toggle
// caption buttons and the state of sub-controls between showings in "<id>.winstate" (root "ControlState")
// in the module's own data folder. NControl::SaveState and NControl::LoadState fill and apply the
// document; NControl::SaveStateFile and NControl::LoadStateFile write and read the file, dropping every
// failure (the window then keeps its current state).

#include "core/text/NString.h"

class NControl;

// The folder of the state files: the module's own data folder, handed in at start-up by the code that owns
// the module. A non-empty folder also installs the reading and writing of state files when windows are
// prepared and closed; an empty one (the default) removes both, and no state file is read or written.
void NSetStateFileFolder(const NString& folder);
NString NGetStateFileFolder();
