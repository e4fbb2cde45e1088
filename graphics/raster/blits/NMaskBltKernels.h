#pragma once
// Alpha-mask blits: an 8-bit coverage mask (glyphs, symbols) drawn into the target in one colour, each
// mask byte serving as the coverage of the colour's plot step at its pixel.

#include <cstdint>

#include "graphics/raster/NRasterAccess.h"

// Target pixel (x, y) of the destination takes mask byte (position.x + x - left, position.y + y - top) as
// coverage. The rectangle is cut to the target's clip rectangle and to the part the mask covers (a
// negative position moves the destination edge inward); an empty or inverted rectangle draws nothing.
// With a run list only the pixels under its runs are visited, so zero bytes leave the target untouched;
// without one every pixel of the cut rectangle is visited, zero bytes included. AddAndOverflow adds the
// colour to every visited pixel whatever the byte.
template <NColorOp Op>
void MaskBltKernel(NBitmap& target, NRect destination, const NAlphaMask& mask, NVector2DT<int> position,
                   const NColor& colour);

using NMaskBltKernelFn = void (*)(NBitmap&, NRect, const NAlphaMask&, NVector2DT<int>, const NColor&);
// The instance of an operation; null for None and values above AddAndOverflow.
NMaskBltKernelFn MaskBltKernelFor(NColorOp op);
