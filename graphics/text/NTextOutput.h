#pragma once
// Text output of the bitmap drawer: the text in a rectangle, with a shadow
// under fonts taller than 10 pixels when the drawer has a shadow strength.

#include <cstdint>

#include "core/text/NString.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NColor.h"
#include "graphics/text/NFont.h"
#include "graphics/NRect.h"

// The shadow's colour for a text colour: its channels inverted, alpha
// ((alpha + 1) * strength) >> 8.
NColor TextShadowColor(const NColor& colour, uint8_t strength) noexcept;

// Draws the text with the text kernel of op (1 to 16; anything else draws
// nothing). When the font's line height is above 10, a shadow in
// TextShadowColor is drawn first, one pixel right and down (the whole
// rectangle moves, its bottom limit too). A pass whose colour has alpha 0 is
// left out. Every exception stays inside: an NException ends the call, any
// other is reported as "SYSTEM EXCEPTION! NDrawerToNBitmap::AlignedTextOut".
void AlignedTextOutToBitmap(NBitmap& target, NFont& font, NRect rect, const NString& text, uint8_t flags,
                            const NColor& colour, NColorOp op, uint8_t shadowStrength) noexcept;
