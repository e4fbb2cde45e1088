#pragma once
// Bit-block copies: a rectangle of a source bitmap combined one-to-one with the target through a colour
// operation (the blit form of the operation, the colour's alpha byte being the opacity).

#include <cstdint>

#include "graphics/raster/NRasterAccess.h"

// Destination pixel (x, y) of the rectangle takes source pixel (sx + x - left, sy + y - top). The
// rectangle is cut to the target's clip rectangle and to the part the source covers (a negative source
// position moves the destination edge inward); an empty or inverted rectangle draws nothing. Rows are
// written top to bottom, pixels left to right, each once. Only the alpha byte of colour is read (the
// opacity). All coordinates are 32-bit; no sum of them overflows.
template <NColorOp Op>
requires(Op != NColorOp::AddAndOverflow) void BitBltKernel(NBitmap& target, NRect destination, const NBitmap& source,
                                                           int32_t sx, int32_t sy, const NColor& colour);
// AddAndOverflow takes no colour: no alpha of any kind takes part in it.
template <NColorOp Op>
requires(Op == NColorOp::AddAndOverflow) void BitBltKernel(NBitmap& target, NRect destination, const NBitmap& source,
                                                           int32_t sx, int32_t sy);

using NBitBltKernelFn = void (*)(NBitmap&, NRect, const NBitmap&, int32_t, int32_t, const NColor&);
// The instance of an operation; null for None and values above AddAndOverflow. The entry for
// AddAndOverflow drops the colour.
NBitBltKernelFn BitBltKernelFor(NColorOp op);
