#include "graphics/raster/blits/NPatBltKernels.h"

#include "graphics/raster/NRasterSpans.h"

namespace {
// The remainder of a by m (m > 0) in 0..m-1.
int64_t Phase(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}
}  // namespace

template <NColorOp Op>
void PatBltKernel(NBitmap& target, NRect destination, const NBitmap& source, NRect pattern, const NColor& colour,
                  int32_t ox, int32_t oy) {
    const NRasterTarget t = RasterTargetOf(target);
    const NRasterSource s = RasterSourceOf(source);
    const int64_t left = destination.left > t.cl ? destination.left : t.cl;
    const int64_t top = destination.top > t.ct ? destination.top : t.ct;
    const int64_t right = destination.right < t.cr ? destination.right : t.cr;
    const int64_t bottom = destination.bottom < t.cb ? destination.bottom : t.cb;
    const int64_t pl = pattern.left, pt = pattern.top, pr = pattern.right, pb = pattern.bottom;
    // An inverted pattern, or one reaching outside the source, would read memory that is not the source's.
    if (pr < pl || pb < pt || pl < 0 || pt < 0 || pr >= s.width || pb >= s.height) return;
    if (top > bottom || left > right) return;
    const int64_t pw = pr - pl + 1, ph = pb - pt + 1;

    // The phase is a true remainder in 64 bits: the same as a remainder after adding 1024 periods for every
    // destination within 1024 tiles of the origin, and still inside the pattern beyond that, where the
    // 32-bit remainder turns negative and would read pixels left of or above the pattern.
    const int64_t sx0 = Phase(left - ox, pw);
    int64_t sy = Phase(top - oy, ph);
    const uint32_t g = colour.alpha;
    const NRasterBlitSpanFn span = RasterSpans().blit[static_cast<int32_t>(Op)];
    for (int64_t y = top; y <= bottom; ++y) {
        NColor* d = t.Row(y) + left;
        NColor* const end = t.Row(y) + right + 1;
        const NColor* const line = s.Row(pt + sy) + pl;
        int64_t sx = sx0;
        while (d < end) {
            // Runs up to the pattern's right edge: no wrap test per pixel.
            int64_t run = pw - sx;
            if (run > end - d) run = end - d;
            span(d, line + sx, run, g);
            d += run;
            sx = 0;
        }
        if (++sy == ph) sy = 0;
    }
}

#define QD_PATBLT_INSTANCE(op) \
    template void PatBltKernel<NColorOp::op>(NBitmap&, NRect, const NBitmap&, NRect, const NColor&, int32_t, int32_t);
QD_FOR_EACH_COLOR_OP(QD_PATBLT_INSTANCE)
#undef QD_PATBLT_INSTANCE

NPatBltKernelFn PatBltKernelFor(NColorOp op) {
#define QD_PATBLT_ENTRY(op) &PatBltKernel<NColorOp::op>,
    static constexpr NPatBltKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_PATBLT_ENTRY)};
#undef QD_PATBLT_ENTRY
    return RasterKernelFor(table, op);
}
