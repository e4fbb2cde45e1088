#pragma once
// Numbers as text: integers in any base from 2 to 16 with a minimum width and
// a fill character, doubles with a number of decimals, and the way back. The
// conversions are members of NString (core/text/NString.h: FormatInteger,
// FromDouble, ToInteger, ToDouble, ...) defined in NNumberText.cpp.
//
// None of these conversions looks at the process locale: a host may have set
// one with a decimal comma, and our texts (files, XML values, messages) must
// read the same everywhere. The decimal point is always ".".

#include <cstdint>

#include "core/text/NString.h"

// Widest digits-and-fill part of an integer text a width may ask for; wider
// widths are cut to it. A 64-bit value in base 2 still gets all its digits.
inline constexpr int32_t NMaxIntegerTextWidth = 62;

// 0 to 9 for "0" to "9", 10 to 15 for "A" to "F" and "a" to "f". Any other
// character throws NException "Invalid character to be converted to a number."
// (translated; empty context; code 0).
int32_t HexDigitValue(char16_t c);
