#pragma once
// The plug-in's whole state as hosts keep it in their projects: the element
// "settings" that NAudioPlugin::Store writes, as zlib-compressed UTF-8 XML
// with nothing before or after it. Both host interfaces use the same bytes,
// so a state saved through one loads through the other.

#include <cstddef>
#include <cstdint>
#include <vector>

class NAudioPlugin;

// The current state of the plug-in. Throws when it cannot be written.
std::vector<uint8_t> SaveHostState(NAudioPlugin& plugin);

// Reads a state the host hands back (compressed, or the plain XML text of
// the element) into the plug-in. False, with the plug-in unchanged, when the
// bytes are neither.
bool LoadHostState(NAudioPlugin& plugin, const uint8_t* data, size_t size);
