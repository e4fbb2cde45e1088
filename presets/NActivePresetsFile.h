#pragma once
// The active-presets file of a product (productName + "presets.active" in the preset folder): an XML
// document whose root (any name) holds one "preset" item per active preset, its display name in "Name"
// and, as its text, the plug-in's settings in the hexadecimal form of a document (zlib-compressed or
// plain), kept as it stands until the preset is loaded. The plug-in reads it once when it is created and
// never writes it.

#include <cstdint>
#include <functional>

#include "core/text/NString.h"

// The file's path for productName.
NString ActivePresetsFilePath(const NString& productName);

// Hands every "preset" item of the file's root to append, in document order: the "Name" attribute (empty
// when missing) and the item's text. Other items are ignored. A missing file appends nothing; a file that
// breaks off or cannot be read appends what was read before the fault; neither is reported (the
// settings texts are checked when a preset is loaded). Returns how many entries were appended.
int32_t ReadActivePresetsFile(const NString& path,
                              const std::function<void(const NString& name, const NString& settings)>& append);
