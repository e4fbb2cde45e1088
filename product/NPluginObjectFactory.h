#pragma once
// The creation routine the host entries (VST2 and VST3) share.

class NAudioPlugin;

// A new, initialised product plug-in object ("Quindrel" by "Orvendel", the ring-modulator effect in
// every band, editor at least 660 wide), as its NAudioPlugin part; the caller owns it and deletes it
// through that part. Null when it could not be created or completed (reported through the library's
// debug-message hook): a host never gets a half-built plug-in. Never throws.
NAudioPlugin* CreatePluginObject();
