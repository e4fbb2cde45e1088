#include "graphics/raster/shapes/NRoundRectangleKernels.h"

#include <cmath>

#include "graphics/raster/shapes/NRasterArc.h"
#include "graphics/raster/NRasterSpans.h"

namespace {
// The effective corner radius, in 64 bits (an inverted rectangle gives a negative one).
int64_t CornerRadius(const NRect& rc, int32_t radius) {
    const int64_t hw = (static_cast<int64_t>(rc.right) - rc.left) / 2;
    const int64_t hh = (static_cast<int64_t>(rc.bottom) - rc.top) / 2;
    const int64_t m = hw < hh ? hw : hh;
    return radius < m ? radius : m;
}

template <NColorOp Op>
void Run(const NRasterTarget& t, int64_t y, int64_t x0, int64_t x1, const NColor& colour) {
    if (y < t.ct || y > t.cb) return;
    if (x0 < t.cl) x0 = t.cl;
    if (x1 > t.cr) x1 = t.cr;
    NColor* d = t.Row(y);
    for (int64_t x = x0; x <= x1; ++x) PlotStep<Op>(d + x, colour, 255);
}

template <NColorOp Op>
void Column(const NRasterTarget& t, int64_t x, int64_t y0, int64_t y1, const NColor& colour) {
    if (x < t.cl || x > t.cr) return;
    if (y0 < t.ct) y0 = t.ct;
    if (y1 > t.cb) y1 = t.cb;
    for (int64_t y = y0; y <= y1; ++y) PlotStep<Op>(t.Row(y) + x, colour, 255);
}

// Coverage of a corner pixel at offsets (dx, dy) from its corner centre.
uint32_t CornerCoverage(int64_t r, int64_t dx, int64_t dy) {
    float w = static_cast<float>(r) - std::sqrt(static_cast<float>(dx * dx + dy * dy)) + 1.0f;
    w = w > 1.0f ? 1.0f : (w < 0.0f ? 0.0f : w);
    return static_cast<uint32_t>(w * 255.0f);
}
}  // namespace

template <NColorOp Op>
void RoundRectangleKernel(NBitmap& target, const NRect& rectangle, int32_t radius, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const int64_t r = CornerRadius(rectangle, radius);
    const int64_t xl = rectangle.left + r, xr = rectangle.right - r;
    const int64_t yt = rectangle.top + r, yb = rectangle.bottom - r;
    Run<Op>(t, rectangle.top, xl, xr, colour);
    Run<Op>(t, rectangle.bottom, xl, xr, colour);
    Column<Op>(t, rectangle.left, yt, yb, colour);
    Column<Op>(t, rectangle.right, yt, yb, colour);
    if (r == 0) return;
    auto put = [&](int64_t px, int64_t py, uint32_t k) {
        if (t.Contains(px, py)) PlotStep<Op>(t.Row(py) + px, colour, k);
    };
    auto corners = [&](int64_t u, int64_t v, uint32_t k) {
        put(xr + u, yb + v, k);
        put(xr + u, yt - v, k);
        put(xl - u, yb + v, k);
        put(xl - u, yt - v, k);
    };
    // An outer pixel of full coverage leaves nothing for its inner neighbour.
    auto inner = [&](int64_t u, int64_t v, uint32_t k) {
        if (k != 0) corners(u, v, k);
    };
    const int64_t wanted[4][2] = {
        {t.cl - xr, t.cr - xr}, {xl - t.cr, xl - t.cl}, {t.ct - yb, t.cb - yb}, {yt - t.cb, yt - t.ct}};
    NRasterArc::Walk(r < 0 ? -r : r, wanted, 4, corners, inner);
}

template <NColorOp Op>
void FillRoundRectangleKernel(NBitmap& target, const NRect& rectangle, int32_t radius, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const int64_t left = rectangle.left, top = rectangle.top, right = rectangle.right, bottom = rectangle.bottom;
    if (right < left || bottom < top) return;
    const int64_t r = CornerRadius(rectangle, radius);
    const int64_t xl = left + r, xr = right - r, yt = top + r, yb = bottom - r;

    auto band = [&](int64_t y0, int64_t y1, int64_t x0, int64_t x1) {
        if (y0 < t.ct) y0 = t.ct;
        if (y1 > t.cb) y1 = t.cb;
        if (x0 < t.cl) x0 = t.cl;
        if (x1 > t.cr) x1 = t.cr;
        if (x1 < x0) return;
        const NRasterPlotSpanFn span = RasterSpans().plot[static_cast<int32_t>(Op)];
        for (int64_t y = y0; y <= y1; ++y) span(t.Row(y) + x0, x1 - x0 + 1, colour, 255);
    };
    band(top, yt - 1, xl, xr - 1);
    // With square corners the bottom band takes the bottom-right pixel too, which no corner row covers.
    band(yb, bottom, xl, r == 0 ? right : xr - 1);
    band(yt, yb - 1, left, right);
    if (r < 1) return;

    const float rr = static_cast<float>(r * r);
    // One corner row at offset dy from its centre row; only its visible columns are visited, each with the
    // coverage its place in the unclipped row gives it. The part is cut to the clip rectangle's columns as a
    // whole rather than testing each pixel: a corner of a huge radius would otherwise test up to a radius's
    // worth of pixels outside the bitmap per row, holding the painting thread for seconds.
    auto cornerRow = [&](int64_t y, int64_t dy) {
        const float d = static_cast<float>(dy < 0 ? -dy : dy) - 0.5f;
        const int64_t s = static_cast<int64_t>(std::sqrt(rr - d * d) + 0.99f);
        const bool outermost = dy == -r || dy == r;
        NColor* row = t.Row(y);
        const int64_t a0 = xl - s > t.cl ? xl - s : t.cl, a1 = xl - 1 < t.cr ? xl - 1 : t.cr;
        for (int64_t x = a0; x <= a1; ++x)
            PlotStep<Op>(row + x, colour, outermost || x == xl - s ? CornerCoverage(r, x - xl, dy) : 255);
        const int64_t b0 = xr > t.cl ? xr : t.cl, b1 = xr + s < t.cr ? xr + s : t.cr;
        for (int64_t x = b0; x <= b1; ++x)
            PlotStep<Op>(row + x, colour, outermost || x == xr + s ? CornerCoverage(r, x - xr, dy) : 255);
    };
    for (int64_t dy = (t.ct - yt > -r ? t.ct - yt : -r); dy <= -1 && yt + dy <= t.cb; ++dy) cornerRow(yt + dy, dy);
    for (int64_t dy = (t.ct - yb > 0 ? t.ct - yb : 0); dy <= r && yb + dy <= t.cb; ++dy) cornerRow(yb + dy, dy);
}

#define QD_ROUND_INSTANCES(op)                                                                        \
    template void RoundRectangleKernel<NColorOp::op>(NBitmap&, const NRect&, int32_t, const NColor&); \
    template void FillRoundRectangleKernel<NColorOp::op>(NBitmap&, const NRect&, int32_t, const NColor&);
QD_FOR_EACH_COLOR_OP(QD_ROUND_INSTANCES)
#undef QD_ROUND_INSTANCES

NRoundRectangleKernelFn RoundRectangleKernelFor(NColorOp op) {
#define QD_ENTRY(op) &RoundRectangleKernel<NColorOp::op>,
    static constexpr NRoundRectangleKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}

NRoundRectangleKernelFn FillRoundRectangleKernelFor(NColorOp op) {
#define QD_ENTRY(op) &FillRoundRectangleKernel<NColorOp::op>,
    static constexpr NRoundRectangleKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}
