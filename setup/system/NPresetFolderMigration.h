#pragma once
// The move of older preset files and standard folders from the user's application-data
// folder into the maker's per-user data folder inside it, before the installer merges
// the shipped presets into the user's own.

#include "core/text/NString.h"

// Moves into userDataFolder (the per-user data folder, NFile::GetSystemPath(1)) from the
// folder above it: every file whose name begins with n or N and holds "presets.xml" or
// "presets.active" after its first letter (backups of earlier merges too), the file
// "StepSequencepresets.xml" under its name with "N" put in front, and the folders
// "NTexturedStyles" and "Orvendel IR", merged into those of userDataFolder (same names
// replaced) and then deleted. Each file and each folder stands alone: a failure leaves
// that item as far as it got (NException silently; another failure reported as
// "SYSTEM EXCEPTION! Move preset files" or "... Move standard folder"). Only a folder
// above that cannot be listed throws; a missing one holds nothing to move.
void MovePresetFolders(const NString& userDataFolder);
