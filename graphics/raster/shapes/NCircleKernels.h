#pragma once
// Circles: the anti-aliased one-pixel outline and the filled disc with an anti-aliased rim, each pixel
// with the plot form of the operation at its coverage.

#include <cstdint>

#include "graphics/raster/NRasterAccess.h"

// The outline of radius radius about centre: the four axis pixels at coverage 255, then per column step
// of each octant the outer pixel at coverage k and the inner one at 255 - k (a coverage of 0 is still
// stepped). Nothing when the bounding square misses the clip rectangle or the radius is negative; radius 0
// steps the centre four times. Every pixel is tested against the clip rectangle by itself.
template <NColorOp Op>
void CircleKernel(NBitmap& target, const NVector2DT<int>& centre, int32_t radius, const NColor& colour);

// The disc of radius radius about centre, row by row within the clip rectangle: the first visible row
// (when above the centre row) and the last visible row weigh every pixel by its distance from the
// circle, every other row only its two end pixels; pixels between get 255. Radius 0 and a negative
// radius draw nothing. Every pixel is visited once.
template <NColorOp Op>
void FillCircleKernel(NBitmap& target, const NVector2DT<int>& centre, int32_t radius, const NColor& colour);

using NCircleKernelFn = void (*)(NBitmap&, const NVector2DT<int>&, int32_t, const NColor&);
// The instances of an operation; null for None and values above AddAndOverflow.
NCircleKernelFn CircleKernelFor(NColorOp op);
NCircleKernelFn FillCircleKernelFor(NColorOp op);
