#pragma once
// The pictures of the signal-shape editor's two mode buttons: blocks in the library's alpha-mask format
// (NAlphaMask::LoadFromMemory), 1064 bytes each.

#include <cstdint>

#include "shapes/gui/tools/NSignalGeneratorModePictures.inc"
