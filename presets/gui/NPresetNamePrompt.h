#pragma once
// The name prompt of new presets: a text dialog over the preset's owner window.

#include <cstdint>

class NControl;
class NXMLItem;

// Asks the name of a new preset over parent (may be null), proposing "Preset " and index + 1, again
// while the answer is empty, and sets preset's "name" to it exactly as entered: true. Cancel: false,
// preset untouched. Exceptions of the dialog reach the caller.
bool AskPresetNameInDialog(NXMLItem& preset, int32_t index, NControl* parent);
// Makes AskPresetNameInDialog the preset managers' name prompt (NPresetManagerBase::namePrompt).
void InstallPresetNamePrompt();
