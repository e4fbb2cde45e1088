#pragma once
// Turns the plain "preset" elements of a preset document into compressed
// ones before the document is written: each keeps its name and gets
// compressed="1" and, as its text, the upper-case hexadecimal digits of the
// zlib stream of its compact UTF-8 XML.

#include <cstdint>

class NXMLItem;

// Walks the tree from root (root first unless includeRoot is false, then
// depth first). Every element named "preset" (case ignored) that has no
// "compressed" attribute is converted; one without a "name" attribute ends
// the walk with the result 0 (those converted before it stay converted).
// Returns the number converted. Stream and XML failures propagate as
// NException.
int32_t CompressPresetElements(NXMLItem& root, bool includeRoot = true);
