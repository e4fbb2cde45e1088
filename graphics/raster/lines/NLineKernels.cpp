#include "graphics/raster/lines/NLineKernels.h"

#include <cstdint>
#include <utility>

bool ClipLineToRect(const NRect& rectangle, NVector2DT<int>& first, NVector2DT<int>& second) {
    const int64_t left = rectangle.left, top = rectangle.top, right = rectangle.right, bottom = rectangle.bottom;
    if (right < left || bottom < top) return false;
    if (second.x < first.x) std::swap(first, second);
    int64_t x0 = first.x, y0 = first.y, x1 = second.x, y1 = second.y;
    auto code = [&](int64_t x, int64_t y) {
        return (x < left ? 1 : 0) | (x > right ? 2 : 0) | (y < top ? 4 : 0) | (y > bottom ? 8 : 0);
    };
    int c0 = code(x0, y0), c1 = code(x1, y1);
    if ((c0 & c1) != 0) return false;
    int both = c0 | c1;
    if (both & 1) y0 = y0 + RasterMulDiv(y1 - y0, left - x0, x1 - x0), x0 = left;
    if (both & 2) y1 = y1 - RasterMulDiv(y1 - y0, x1 - right, x1 - x0), x1 = right;
    c0 = code(x0, y0), c1 = code(x1, y1);
    if ((c0 & c1) != 0) return false;
    both = c0 | c1;
    if (both & 4) {
        if (y0 < top)
            x0 = x0 + RasterMulDiv(top - y0, x1 - x0, y1 - y0), y0 = top;
        else
            x1 = x1 + RasterMulDiv(top - y1, x1 - x0, y1 - y0), y1 = top;
    }
    if (both & 8) {
        if (y0 > bottom)
            x0 = x0 - RasterMulDiv(x1 - x0, y0 - bottom, y1 - y0), y0 = bottom;
        else
            x1 = x1 - RasterMulDiv(x1 - x0, y1 - bottom, y1 - y0), y1 = bottom;
    }
    // Every moved coordinate lies between the two original ones, so it fits.
    first = {static_cast<int>(x0), static_cast<int>(y0)};
    second = {static_cast<int>(x1), static_cast<int>(y1)};
    return true;
}

namespace {
// The walk: plot(x, y, coverage) for the main pixel of every major step (coverage 255 - m), its side
// pixel when m > 0, and the end point with 255. 64-bit bookkeeping: the coverage accumulator grows with
// 512 times the line's extent.
template <class Plot>
void Walk(const NRect& clip, NVector2DT<int> from, NVector2DT<int> to, Plot plot) {
    if (!ClipLineToRect(clip, from, to)) return;
    const int64_t dx = static_cast<int64_t>(to.x) - from.x, dy = static_cast<int64_t>(to.y) - from.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t x = from.x, y = from.y;
    if (ady < adx) {
        int64_t e = -adx, acc = 0;
        while (x != to.x) {
            const int64_t f = acc / (2 * adx);
            const int64_t m = f < 0 ? -f : f;
            plot(x, y, static_cast<uint32_t>(255 - m));
            if (m > 0) plot(x, f < 0 ? y - sy : y + sy, static_cast<uint32_t>(m));
            e += 2 * ady;
            x += sx;
            acc += 512 * ady;
            if (e >= 0) y += sy, e -= 2 * adx, acc -= 512 * adx;
        }
    } else {
        int64_t e = -ady, acc = 0;
        while (y != to.y) {
            const int64_t f = acc / (2 * ady);
            const int64_t m = f < 0 ? -f : f;
            plot(x, y, static_cast<uint32_t>(255 - m));
            if (m > 0) plot(f < 0 ? x - sx : x + sx, y, static_cast<uint32_t>(m));
            e += 2 * adx;
            y += sy;
            acc += 512 * adx;
            if (e >= 0) x += sx, e -= 2 * ady, acc -= 512 * ady;
        }
    }
    plot(x, y, 255);
}
}  // namespace

template <NColorOp Op>
void LineKernel(NBitmap& target, NVector2DT<int> from, NVector2DT<int> to, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    Walk(t.clip, from, to, [&](int64_t x, int64_t y, uint32_t c) {
        if (t.Contains(x, y)) PlotStep<Op>(t.Row(y) + x, colour, c);
    });
}

void PatternLineKernel(NBitmap& target, NVector2DT<int> from, NVector2DT<int> to, const NColor colours[2]) {
    const NRasterTarget t = RasterTargetOf(target);
    Walk(t.clip, from, to, [&](int64_t x, int64_t y, uint32_t) {
        if (!t.Contains(x, y)) return;
        const NColor& c = colours[(x + y) & 1];
        PlotStep<NColorOp::Alphablend>(t.Row(y) + x, c, 255);
    });
}

#define QD_LINE_INSTANCE(op) \
    template void LineKernel<NColorOp::op>(NBitmap&, NVector2DT<int>, NVector2DT<int>, const NColor&);
QD_FOR_EACH_COLOR_OP(QD_LINE_INSTANCE)
#undef QD_LINE_INSTANCE

NLineKernelFn LineKernelFor(NColorOp op) {
#define QD_ENTRY(op) &LineKernel<NColorOp::op>,
    static constexpr NLineKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}
