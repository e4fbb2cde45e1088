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

// What one state may cost to read. A state is tens of kilobytes of text with
// a few thousand elements and attributes; one whose every shape carries a
// custom wave (six bands, every preset slot) reaches about 8 MB. A few bytes
// that expand without end, or a document of millions of tiny elements, must
// not hold the host for minutes or exhaust its memory: they are refused
// before any item is built.
//
// The largest document a state may be, as plain text or once expanded.
inline constexpr int64_t MaxHostStateDocumentBytes = int64_t{64} << 20;
// The most elements and attributes a state's document may hold, counted by
// the signs that open them ('<' and '=', so comments and texts holding
// those count too): an upper bound of what the tree would hold.
inline constexpr int64_t MaxHostStateItems = int64_t{1} << 20;

// What reading one state took: the document's bytes (plain, or expanded
// so far) and its items counted by MaxHostStateItems' rule, up to where the
// reading stopped.
struct NHostStateReading {
    int64_t documentBytes = 0;
    int64_t items = 0;
};

// Reads a state the host hands back (compressed, or the plain XML text of
// the element) into the plug-in. False, with the plug-in unchanged, when the
// bytes are neither, when the document's root is not "settings" (a document
// of another program), or when it passes MaxHostStateDocumentBytes or
// MaxHostStateItems. reading, when given, tells what the reading took.
bool LoadHostState(NAudioPlugin& plugin, const uint8_t* data, size_t size, NHostStateReading* reading = nullptr);
