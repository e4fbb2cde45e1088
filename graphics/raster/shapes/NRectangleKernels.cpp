#include "graphics/raster/shapes/NRectangleKernels.h"

#include "graphics/raster/NRasterSpans.h"

template <NColorOp Op>
void FillRectangleKernel(NBitmap& target, NRect rectangle, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const int64_t left = rectangle.left > t.cl ? rectangle.left : t.cl;
    const int64_t top = rectangle.top > t.ct ? rectangle.top : t.ct;
    const int64_t right = rectangle.right < t.cr ? rectangle.right : t.cr;
    const int64_t bottom = rectangle.bottom < t.cb ? rectangle.bottom : t.cb;
    if (right < left || bottom < top) return;
    const NRasterPlotSpanFn span = RasterSpans().plot[static_cast<int32_t>(Op)];
    for (int64_t y = top; y <= bottom; ++y) span(t.Row(y) + left, right - left + 1, colour, 255);
}

namespace {
template <NColorOp Op>
void HorizontalSpan(const NRasterTarget& t, int64_t x1, int64_t y, int64_t x2, const NColor& colour) {
    if (y < t.ct || y > t.cb) return;
    if (x2 < x1) {
        const int64_t swap = x1;
        x1 = x2, x2 = swap;
    }
    if (x1 < t.cl) x1 = t.cl;
    if (x2 > t.cr) x2 = t.cr;
    if (x2 < x1) return;
    RasterSpans().plot[static_cast<int32_t>(Op)](t.Row(y) + x1, x2 - x1 + 1, colour, 255);
}

template <NColorOp Op>
void VerticalSpan(const NRasterTarget& t, int64_t x, int64_t y1, int64_t y2, const NColor& colour) {
    if (x < t.cl || x > t.cr) return;
    if (y2 < y1) {
        const int64_t swap = y1;
        y1 = y2, y2 = swap;
    }
    if (y1 < t.ct) y1 = t.ct;
    if (y2 > t.cb) y2 = t.cb;
    for (int64_t y = y1; y <= y2; ++y) PlotStep<Op>(t.Row(y) + x, colour, 255);
}
}  // namespace

template <NColorOp Op>
void HorizontalSpanKernel(NBitmap& target, int32_t x1, int32_t y, int32_t x2, const NColor& colour) {
    HorizontalSpan<Op>(RasterTargetOf(target), x1, y, x2, colour);
}

template <NColorOp Op>
void VerticalSpanKernel(NBitmap& target, int32_t x, int32_t y1, int32_t y2, const NColor& colour) {
    VerticalSpan<Op>(RasterTargetOf(target), x, y1, y2, colour);
}

template <NColorOp Op>
void RectangleKernel(NBitmap& target, const NRect& rectangle, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    HorizontalSpan<Op>(t, rectangle.left, rectangle.top, rectangle.right, colour);
    HorizontalSpan<Op>(t, rectangle.left, rectangle.bottom, rectangle.right, colour);
    // The rows strictly between the two edges, in 64 bits: a frame spanning the whole coordinate range
    // would overflow the difference. A frame under three rows high has none, so its columns are not
    // drawn, for the Color frame as for every other operation (the frames share one geometry in which
    // each outline pixel is drawn once): running them with exchanged ends would paint the rows above and
    // below a one-row frame and apply the operation twice to a two-row frame's end pixels.
    const int64_t ya = rectangle.top < rectangle.bottom ? rectangle.top : rectangle.bottom;
    const int64_t yb = rectangle.top < rectangle.bottom ? rectangle.bottom : rectangle.top;
    if (yb - ya < 2) return;
    VerticalSpan<Op>(t, rectangle.left, ya + 1, yb - 1, colour);
    VerticalSpan<Op>(t, rectangle.right, ya + 1, yb - 1, colour);
}

#define QD_RECTANGLE_INSTANCES(op)                                                                        \
    template void FillRectangleKernel<NColorOp::op>(NBitmap&, NRect, const NColor&);                      \
    template void HorizontalSpanKernel<NColorOp::op>(NBitmap&, int32_t, int32_t, int32_t, const NColor&); \
    template void VerticalSpanKernel<NColorOp::op>(NBitmap&, int32_t, int32_t, int32_t, const NColor&);   \
    template void RectangleKernel<NColorOp::op>(NBitmap&, const NRect&, const NColor&);
QD_FOR_EACH_COLOR_OP(QD_RECTANGLE_INSTANCES)
#undef QD_RECTANGLE_INSTANCES

NFillRectangleKernelFn FillRectangleKernelFor(NColorOp op) {
#define QD_ENTRY(op) &FillRectangleKernel<NColorOp::op>,
    static constexpr NFillRectangleKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}

NRectangleKernelFn RectangleKernelFor(NColorOp op) {
#define QD_ENTRY(op) &RectangleKernel<NColorOp::op>,
    static constexpr NRectangleKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}

NSpanKernelFn HorizontalSpanKernelFor(NColorOp op) {
#define QD_ENTRY(op) &HorizontalSpanKernel<NColorOp::op>,
    static constexpr NSpanKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}

NSpanKernelFn VerticalSpanKernelFor(NColorOp op) {
#define QD_ENTRY(op) &VerticalSpanKernel<NColorOp::op>,
    static constexpr NSpanKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}
