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

// The largest document a compressed state may expand to. A state is tens of
// kilobytes; a few bytes that expand without end must not exhaust the host's
// memory.
inline constexpr int64_t MaxHostStateDocumentBytes = int64_t{64} << 20;

// Reads a state the host hands back (compressed, or the plain XML text of
// the element) into the plug-in. False, with the plug-in unchanged, when the
// bytes are neither, or expand beyond MaxHostStateDocumentBytes.
bool LoadHostState(NAudioPlugin& plugin, const uint8_t* data, size_t size);
