#pragma once
// One-pixel lines between integer points: an anti-aliased Bresenham walk that puts weight 255 - m on
// the pixel nearest the ideal line and m on its neighbour across the minor axis, both end points at full
// weight; and the two-colour dotted line of tree views, which walks the same pixels.

#include "graphics/raster/NRasterAccess.h"

// Orders the points by x (the smaller x first) and clips the segment to the inclusive rectangle by moving
// end points onto its edges, in integer arithmetic truncating toward zero (products in 64 bits, so long
// segments do not overflow). False when the rectangle is empty or the segment lies wholly on one outer
// side of it; the points are then still ordered but otherwise unspecified.
bool ClipLineToRect(const NRect& rectangle, NVector2DT<int>& first, NVector2DT<int>& second);

// The line from one point to the other (either direction gives the same pixels), clipped to the clip
// rectangle, each pixel also tested by itself. A single point draws its pixel once at full weight.
template <NColorOp Op>
void LineKernel(NBitmap& target, NVector2DT<int> from, NVector2DT<int> to, const NColor& colour);

// The pixels of the line walk whose weight is not 0, each blended (Alphablend by the colour's own alpha,
// destination alpha kept) with colours[0] where x + y is even and colours[1] where it is odd.
void PatternLineKernel(NBitmap& target, NVector2DT<int> from, NVector2DT<int> to, const NColor colours[2]);

using NLineKernelFn = void (*)(NBitmap&, NVector2DT<int>, NVector2DT<int>, const NColor&);
// The instance of an operation; null for None and values above AddAndOverflow.
NLineKernelFn LineKernelFor(NColorOp op);
