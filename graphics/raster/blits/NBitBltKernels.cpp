#include "graphics/raster/blits/NBitBltKernels.h"

#include "graphics/raster/NRasterSpans.h"

namespace {
template <NColorOp Op>
void BitBltRows(NBitmap& target, NRect destination, const NBitmap& source, int32_t sx, int32_t sy, uint32_t g) {
    const NRasterTarget t = RasterTargetOf(target);
    const NRasterSource s = RasterSourceOf(source);
    // 64-bit throughout: a rectangle far outside the clip rectangle moves the source position by the
    // full distance, which 32 bits cannot always hold.
    int64_t left = destination.left, top = destination.top, right = destination.right, bottom = destination.bottom;
    int64_t x = sx, y = sy;
    if (right < left || bottom < top) return;
    if (left < t.cl) x += t.cl - left, left = t.cl;
    if (top < t.ct) y += t.ct - top, top = t.ct;
    if (x < 0) left -= x, x = 0;
    if (y < 0) top -= y, y = 0;
    if (right > t.cr) right = t.cr;
    if (bottom > t.cb) bottom = t.cb;
    if (right - left + x >= s.width) right = left + s.width - x - 1;
    if (bottom - top + y >= s.height) bottom = top + s.height - y - 1;
    if (right < left || bottom < top) return;

    const int64_t n = right - left + 1;
    const NRasterBlitSpanFn span = RasterSpans().blit[static_cast<int32_t>(Op)];
    for (int64_t row = top; row <= bottom; ++row, ++y) span(t.Row(row) + left, s.Row(y) + x, n, g);
}

void AddAndOverflowEntry(NBitmap& target, NRect destination, const NBitmap& source, int32_t sx, int32_t sy,
                         const NColor&) {
    BitBltKernel<NColorOp::AddAndOverflow>(target, destination, source, sx, sy);
}
}  // namespace

template <NColorOp Op>
requires(Op != NColorOp::AddAndOverflow) void BitBltKernel(NBitmap& target, NRect destination, const NBitmap& source,
                                                           int32_t sx, int32_t sy, const NColor& colour) {
    BitBltRows<Op>(target, destination, source, sx, sy, colour.alpha);
}

template <NColorOp Op>
requires(Op == NColorOp::AddAndOverflow) void BitBltKernel(NBitmap& target, NRect destination, const NBitmap& source,
                                                           int32_t sx, int32_t sy) {
    BitBltRows<Op>(target, destination, source, sx, sy, 255);
}

#define QD_BITBLT_INSTANCE(op) \
    template void BitBltKernel<NColorOp::op>(NBitmap&, NRect, const NBitmap&, int32_t, int32_t, const NColor&);
QD_FOR_EACH_COLOR_OP_BUT_ADD_AND_OVERFLOW(QD_BITBLT_INSTANCE)
#undef QD_BITBLT_INSTANCE
template void BitBltKernel<NColorOp::AddAndOverflow>(NBitmap&, NRect, const NBitmap&, int32_t, int32_t);

NBitBltKernelFn BitBltKernelFor(NColorOp op) {
#define QD_BITBLT_ENTRY(op) &BitBltKernel<NColorOp::op>,
    static constexpr NBitBltKernelFn table[] = {
        nullptr, QD_FOR_EACH_COLOR_OP_BUT_ADD_AND_OVERFLOW(QD_BITBLT_ENTRY) AddAndOverflowEntry};
#undef QD_BITBLT_ENTRY
    return RasterKernelFor(table, op);
}
