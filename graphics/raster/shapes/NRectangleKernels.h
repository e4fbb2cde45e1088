#pragma once
// Rectangles: filled rectangles, one-pixel frames and the horizontal and vertical spans frames are made
// of, every pixel with the plot form of the operation at coverage 255.

#include <cstdint>

#include "graphics/raster/NRasterAccess.h"

// Fills the rectangle cut to the target's clip rectangle, rows top to bottom, each pixel once; an empty
// or inverted rectangle, or one outside the clip rectangle, changes nothing.
template <NColorOp Op>
void FillRectangleKernel(NBitmap& target, NRect rectangle, const NColor& colour);

// Row y from column x1 to x2 (either order), cut to the clip rectangle; nothing when row y lies outside it.
template <NColorOp Op>
void HorizontalSpanKernel(NBitmap& target, int32_t x1, int32_t y, int32_t x2, const NColor& colour);
// Column x from row y1 to y2 (either order), cut to the clip rectangle; nothing when column x lies outside.
template <NColorOp Op>
void VerticalSpanKernel(NBitmap& target, int32_t x, int32_t y1, int32_t y2, const NColor& colour);

// The frame: rows top and bottom over the full width, then columns left and right over the rows strictly
// between them (none when the rectangle is less than three pixels high). The rectangle is not normalised:
// an inverted one draws the pixels of its normalised form; a one-pixel-high one draws its row twice.
template <NColorOp Op>
void RectangleKernel(NBitmap& target, const NRect& rectangle, const NColor& colour);

using NFillRectangleKernelFn = void (*)(NBitmap&, NRect, const NColor&);
using NRectangleKernelFn = void (*)(NBitmap&, const NRect&, const NColor&);
using NSpanKernelFn = void (*)(NBitmap&, int32_t, int32_t, int32_t, const NColor&);
// The instances of an operation; null for None and values above AddAndOverflow.
NFillRectangleKernelFn FillRectangleKernelFor(NColorOp op);
NRectangleKernelFn RectangleKernelFor(NColorOp op);
NSpanKernelFn HorizontalSpanKernelFor(NColorOp op);
NSpanKernelFn VerticalSpanKernelFor(NColorOp op);
