#pragma once
// The bitmap drawer's pen lines: from the bitmap's integer pen to a point,
// and open polylines, each segment through the two-point line kernel of the
// same operation (both end pixels drawn). A segment of no length is never
// drawn, so a repeated point draws nothing; inner vertices are end points of
// two segments and get the operation twice.

#include "core/containers/NList.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NColor.h"
#include "graphics/NVector2DT.h"

// Draws from the pen to point and moves the pen there; nothing (the pen
// stays) when point is the pen.
template <NColorOp Op>
void LineToKernel(NBitmap& target, NVector2DT<int> point, const NColor& colour);

// Moves the pen to the first point and draws to each further point that
// differs from the pen. An empty list does nothing.
template <NColorOp Op>
void PolyLineKernel(NBitmap& target, const NList<NVector2DT<int>>& points, const NColor& colour);

using NLineToKernelFn = void (*)(NBitmap&, NVector2DT<int>, const NColor&);
using NPolyLineKernelFn = void (*)(NBitmap&, const NList<NVector2DT<int>>&, const NColor&);
// The instances of an operation; null for None and values above AddAndOverflow.
NLineToKernelFn LineToKernelFor(NColorOp op);
NPolyLineKernelFn PolyLineKernelFor(NColorOp op);
