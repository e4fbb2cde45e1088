#pragma once
// Pattern fills: a rectangle of a source bitmap (the pattern) tiled across a destination rectangle,
// every pattern pixel combined with the target through a colour operation (blit form, the colour's
// alpha byte being the opacity).

#include <cstdint>

#include "graphics/raster/NRasterAccess.h"

// Target pixel (x, y) of the destination, clipped to the target's clip rectangle, takes pattern pixel
// (pattern.left + (x - ox) mod pw, pattern.top + (y - oy) mod ph), pw and ph being the pattern's width
// and height and mod the remainder that is never negative, whatever the distance of the origin. Rows top
// to bottom, pixels left to right, each once. A pattern of width or height 0 or below, or one that does
// not lie inside the source bitmap, draws nothing. AddAndOverflow reads no colour.
template <NColorOp Op>
void PatBltKernel(NBitmap& target, NRect destination, const NBitmap& source, NRect pattern, const NColor& colour,
                  int32_t ox, int32_t oy);

using NPatBltKernelFn = void (*)(NBitmap&, NRect, const NBitmap&, NRect, const NColor&, int32_t, int32_t);
// The instance of an operation; null for None and values above AddAndOverflow.
NPatBltKernelFn PatBltKernelFor(NColorOp op);
