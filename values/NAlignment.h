#pragma once
// NAlignment: where a content or a control sits in a larger rectangle, one byte of bits. Bits 0-1 are
// horizontal (1 left, 2 right, neither centred), bits 2-3 vertical (4 top, 8 bottom, neither centred).
// Definitions write it as names separated by commas, "left,center" and the like.

#include <cstdint>

#include "core/text/NString.h"

namespace NAlignment {

constexpr uint8_t Left = 1;
constexpr uint8_t Right = 2;
constexpr uint8_t Top = 4;
constexpr uint8_t Bottom = 8;

// The bits of a text of names separated by commas: "left", "right", "top", "bottom" and "center" (no bit),
// without regard to case, spaces around a name ignored. Unknown names add nothing, so any text gives a
// value and "" is centred both ways.
uint8_t Parse(const NString& text);

}  // namespace NAlignment
