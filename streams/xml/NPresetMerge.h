#pragma once
// Merging preset documents: the presets and folders of one preset document added to another, as the
// online exchange and the installer's update of an existing preset file both need. A preset is an
// item named "preset" (its name in "name"), a folder an item named "Directory" (its name in "Name");
// names are compared without regard to case. Each added preset is stamped with the exchange index it
// came with ("ExchangeIndex", decimal).

#include <cstdint>

#include "core/text/NString.h"

class NXMLItem;

// Adds to target every preset of source whose name target's own presets do not hold, each after
// target's items and stamped with exchangeIndex; merges a source folder into target's folder of the
// same name, or adds a copy of the whole folder with every preset in it stamped. Two source presets
// of one new name both come in. Returns the number of presets added. A preset or folder without its
// name throws "Could not find required attribute ({0}).".
int32_t MergePresets(NXMLItem& target, const NXMLItem& source, int32_t exchangeIndex);

// Sets "ExchangeIndex" to indexText on every preset of the folder and its sub-folders that has none,
// or on every one when overwrite is on. Returns the number of presets set.
int32_t SetExchangeIndexOfPresets(NXMLItem& folder, bool overwrite, const NString& indexText);
