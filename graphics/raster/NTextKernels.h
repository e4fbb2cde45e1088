#pragma once
// Text kernels: a text laid out in a rectangle and drawn glyph by glyph
// through the alpha-mask kernel of one colour operation. Glyphs sit at whole
// pixels on their line's baseline; the pen moves by each glyph's advance plus
// the font's spacing and, in justified lines, the justification extras.
// Pixels a glyph does not cover are never touched. The only clipping is the
// mask kernel's: glyphs standing out of the rectangle are drawn as far as the
// target's clip rectangle allows, and a line that starts inside the
// rectangle is drawn whole.

#include <cstdint>

#include "core/text/NString.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NColor.h"
#include "graphics/text/NFont.h"
#include "graphics/NRect.h"
#include "graphics/text/NTextLayout.h"

// Lays the text out in rect with the layout flags and draws every line.
template <NColorOp Op>
void TextKernel(NBitmap& target, const NRect& rect, const NString& text, NFont& font, uint8_t flags,
                const NColor& colour);

// Draws the layout's remaining lines, advancing it; stops at the first line
// that would start below the rectangle.
template <NColorOp Op>
void GlyphRunKernel(NBitmap& target, NTextLayout& layout, const NColor& colour);

using NTextKernelFn = void (*)(NBitmap&, const NRect&, const NString&, NFont&, uint8_t, const NColor&);
// The instance of an operation; null for None and values above AddAndOverflow.
NTextKernelFn TextKernelFor(NColorOp op);
