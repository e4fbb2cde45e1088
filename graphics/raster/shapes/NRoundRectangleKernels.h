#pragma once
// Rounded rectangles: the one-pixel frame with anti-aliased quarter-circle corners and the filled figure
// with anti-aliased corners, each pixel with the plot form of the operation at its coverage.
//
// Both lower the radius to m = min((right - left) / 2, (bottom - top) / 2) when it is at least m (never
// raise it) and put the corner centres at left + r, right - r, top + r and bottom - r.

#include <cstdint>

#include "graphics/raster/NRasterAccess.h"

// The frame: the straight sides between the corner centres at coverage 255 (each cut to the clip
// rectangle as a whole), then the four corner arcs of the circle outline's walk, each pixel tested
// against the clip rectangle by itself. For r >= 1 every pixel is stepped once; radius 0 steps the four
// corner pixels twice; a negative radius draws what the signed formulas give, within the clip rectangle.
template <NColorOp Op>
void RoundRectangleKernel(NBitmap& target, const NRect& rectangle, int32_t radius, const NColor& colour);

// The filled figure: three bands at coverage 255, then the corner rows, whose outermost rows weigh every
// pixel by its distance from the corner centre and whose other rows weigh only their outermost pixel.
// Every pixel of the figure is visited once; an empty or inverted rectangle draws nothing; with square
// corners (effective radius 0) the whole rectangle is filled.
template <NColorOp Op>
void FillRoundRectangleKernel(NBitmap& target, const NRect& rectangle, int32_t radius, const NColor& colour);

using NRoundRectangleKernelFn = void (*)(NBitmap&, const NRect&, int32_t, const NColor&);
// The instances of an operation; null for None and values above AddAndOverflow.
NRoundRectangleKernelFn RoundRectangleKernelFor(NColorOp op);
NRoundRectangleKernelFn FillRoundRectangleKernelFor(NColorOp op);
