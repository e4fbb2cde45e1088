#pragma once
// Stretched copies: a part of a source bitmap drawn into a destination rectangle with bilinear sampling,
// scaled in both directions (StretchBlt), scaled across with its rows repeated downwards (StretchBltH),
// or scaled downwards with its columns repeated across (StretchBltV). Each sample is combined with the
// target by the blit form of the operation, the colour's alpha byte being the opacity.
//
// A scaled direction maps the unclipped destination's first pixel onto the start bound and its last
// pixel onto the end bound (step (end - start) / (pixels - 1), 0 for one pixel); clipping keeps that
// mapping, a start bound before the source moves the destination edge inward, and an end bound at or
// beyond the source's size cuts the destination instead of sampling outside. A repeated direction clamps
// its integer bounds into the source and takes line start + (d - d0) mod (end - start + 1), anchored at
// the unclipped destination's start d0. Nothing is drawn for an empty destination, an inverted source
// part, a repeated part wholly outside the source, non-finite bounds or an empty source.

#include <cstdint>

#include "graphics/raster/NRasterAccess.h"

template <NColorOp Op>
void StretchBltKernel(NBitmap& target, NRect destination, const NBitmap& source, float left, float top, float right,
                      float bottom, const NColor& colour);
template <NColorOp Op>
void StretchBltHKernel(NBitmap& target, NRect destination, const NBitmap& source, float left, int32_t top, float right,
                       int32_t bottom, const NColor& colour);
template <NColorOp Op>
void StretchBltVKernel(NBitmap& target, NRect destination, const NBitmap& source, int32_t left, float top,
                       int32_t right, float bottom, const NColor& colour);

using NStretchBltKernelFn = void (*)(NBitmap&, NRect, const NBitmap&, float, float, float, float, const NColor&);
using NStretchBltHKernelFn = void (*)(NBitmap&, NRect, const NBitmap&, float, int32_t, float, int32_t, const NColor&);
using NStretchBltVKernelFn = void (*)(NBitmap&, NRect, const NBitmap&, int32_t, float, int32_t, float, const NColor&);
// The instances of an operation; null for None and values above AddAndOverflow.
NStretchBltKernelFn StretchBltKernelFor(NColorOp op);
NStretchBltHKernelFn StretchBltHKernelFor(NColorOp op);
NStretchBltVKernelFn StretchBltVKernelFor(NColorOp op);
