#pragma once
// The value syntax of STML attributes. Numbers are read as far as they go
// (text without digits reads as 0); sizes, spaces and lengths that would be
// negative read as 0, and values beyond the field saturate, so that no
// markup can make a layout sum overflow or run backwards.

#include <cstdint>

#include "core/text/NString.h"

namespace NSTMLValues {

// An optional "-", then decimal digits up to the first other character.
int64_t ReadDecimal(const NString& value);
// ReadDecimal, saturated instead of wrapped when the text has more digits
// than a 64-bit number holds.
int64_t ReadSaturated(const NString& value);
// An optional "-", then hexadecimal digits (either case).
int64_t ReadHex(const NString& value);
// Hexadecimal: exactly 8 characters are RRGGBBAA, any other length RRGGBB
// (opaque). Returned as 0xAARRGGBB.
uint32_t ReadColor(const NString& value);
// Size syntax: empty is pixels 0 (natural size); a leading digit gives a
// decimal number, percent (kind 1) when "%" occurs anywhere, else pixels
// (kind 0); anything else is a style metric identifier (kind 2, unknown
// names give metric 0). The value is left alone for a metric.
void ReadSize(const NString& value, int32_t& kind, int32_t& number, int32_t& metric);
// A decimal padding, border or spacing: 0 to 32767.
int16_t ReadSpace(const NString& value);
// A decimal length: 0 to 2147483647.
int32_t ReadLength(const NString& value);
// NHorizontalObjectLayout: "Left", "Center", "Right" (0 to 2); any other name 0.
int32_t ReadHorizontalLayout(const NString& value);
// NVerticalObjectLayout: "Top", "Center", "Bottom", "Stretch" (0 to 3); any other name 0. The layout places
// a stretched object as a top one.
int32_t ReadVerticalLayout(const NString& value);
// The style identifiers (NStdColor, NStdIcon, NStdBitmap, NStyleMetric);
// any other name 0.
int32_t ReadStdColor(const NString& value);
int32_t ReadStdIcon(const NString& value);
int32_t ReadStdBitmap(const NString& value);
int32_t ReadStyleMetric(const NString& value);

}  // namespace NSTMLValues
