#pragma once
// Anti-aliased lines between floating-point points: the segment is clipped to the clip rectangle and
// walked in steps of one length unit, each step depositing a footprint of four pixels whose weights
// come from the fractional parts of the position; each footprint pixel of non-zero weight inside the
// clip rectangle gets the plot form of the operation with its weight as coverage, at once (consecutive
// footprints blend over each other).

#include <cmath>

#include "graphics/raster/NRasterAccess.h"

// Clips the segment to the closed rectangle {left, top, right, bottom} in doubles. False, drawing
// nothing, when the rectangle is at most 1e-50 wide or high or the segment misses it. The points come
// back ordered by x and moved onto the rectangle's border where they lay outside.
bool ClipLineToRectF(const double rectangle[4], NVector2DT<double>& first, NVector2DT<double>& second);

// Draws the segment first-second (working copies). Finite coordinates are expected: a non-finite one
// draws at most the footprint of the first clipped point, never outside the clip rectangle.
template <NColorOp Op>
void AntiAliasedSegmentKernel(NBitmap& target, NVector2DT<double> first, NVector2DT<double> second,
                              const NColor& colour);

// True when end lies within 1e-50 of the pen in both coordinates: a line to it draws nothing and leaves
// the pen where it is.
inline bool AntiAliasedLineIsPoint(const NVector2DT<double>& pen, const NVector2DT<double>& end) {
    return std::fabs(pen.x - end.x) < 1e-50 && std::fabs(pen.y - end.y) < 1e-50;
}

// Draws from the target's floating-point pen to end and moves the pen to end; nothing at all (the pen
// stays) when AntiAliasedLineIsPoint.
template <NColorOp Op>
void AntiAliasedLineKernel(NBitmap& target, const NVector2DT<double>& end, const NColor& colour);

// The walk of the Color line between two points is the segment kernel's.
template <NColorOp Op>
inline void AntiAliasedLineCore(NBitmap& target, NVector2DT<double> start, NVector2DT<double> end,
                                const NColor& colour) {
    AntiAliasedSegmentKernel<Op>(target, start, end, colour);
}

using NAntiAliasedSegmentKernelFn = void (*)(NBitmap&, NVector2DT<double>, NVector2DT<double>, const NColor&);
using NAntiAliasedLineKernelFn = void (*)(NBitmap&, const NVector2DT<double>&, const NColor&);
// The instances of an operation; null for None and values above AddAndOverflow.
NAntiAliasedSegmentKernelFn AntiAliasedSegmentKernelFor(NColorOp op);
NAntiAliasedLineKernelFn AntiAliasedLineKernelFor(NColorOp op);
