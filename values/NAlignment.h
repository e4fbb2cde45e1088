#pragma once
// NAlignment: where a block sits in a larger rectangle, one byte of bits. Bits 0-1 horizontal (1 left,
// 2 right, neither centred), bits 2-3 vertical (4 top, 8 bottom, neither centred).

#include <cstdint>

#include "core/text/NString.h"

namespace NAlignment {

constexpr uint8_t Center = 0;
constexpr uint8_t Left = 1;
constexpr uint8_t Right = 2;
constexpr uint8_t Top = 4;
constexpr uint8_t Bottom = 8;

// The value of a text of comma-separated words such as "left,center" or "right, bottom": "left",
// "right", "top" and "bottom" add their bit, "center" and any other word add nothing (case ignored,
// spaces around a word allowed). "" and "center,center" give 0.
uint8_t Parse(const NString& text);

}  // namespace NAlignment
