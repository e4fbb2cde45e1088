#pragma once
// ShowParameterSelector: the modal "Select parameter" window through which the modulator, multiparameter and
// MIDI controller editors choose a target parameter of the plug-in. Each host parameter is a row named
// without its section, grouped in a tree by its section path (the plug-in's prefix and the section's parts,
// joined by " - "). GUI thread only.

#include <cstdint>

class NAudioPlugin;
class NControl;

// Shows the selector for owner with the current parameter selected and returns the chosen parameter's index:
// -1 when the window is not closed with OK, or closed with OK while no row is selected. A current index that
// is no parameter's throws NException "Unknown item to set." before the window is shown.
int32_t ShowParameterSelector(NAudioPlugin& plugin, NControl* owner, int32_t current);
