#pragma once
// The few text operations the XML code needs beyond NString itself, in one
// place: trimming, case-insensitive search, decimal text and one-placeholder
// formatting.

#include <cstdint>

#include "core/NString.h"

namespace NXMLText {

// Removes the characters 0 to 32 at both ends.
NString Trim(const NString& text);
// The first index at or after start where needle occurs, ASCII case ignored
// (no accent folding); -1 when absent or when needle is empty.
int32_t FindNoCase(const NString& text, const NString& needle, int32_t start);
// The decimal text of value, no minimum width.
NString FromInteger(int32_t value);
// The format with its placeholder {0} filled with argument.
NString Format(const NString& format, const NString& argument);

}  // namespace NXMLText
