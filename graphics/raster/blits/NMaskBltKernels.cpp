#include "graphics/raster/blits/NMaskBltKernels.h"

#include "graphics/raster/NRasterSpans.h"

namespace {
// Mask columns from..to of mask row my onto the target row whose pixel for mask column 0 is d, one tile
// row at a time: a uniform tile gives one coverage for its whole stretch.
void MaskRow(const NRasterMask& m, const NRasterSpanTable& spans, int32_t op, NColor* d, int64_t my, int64_t from,
             int64_t to, const NColor& colour) {
    for (int64_t mx = from; mx <= to;) {
        const int64_t tileEnd = ((mx >> 4) << 4) + 15;
        const int64_t stop = tileEnd < to ? tileEnd : to;
        const uint8_t* bytes = m.SectorRow(mx, my);
        if (bytes == nullptr)
            spans.plot[op](d + mx, stop - mx + 1, colour, m.SectorValue(mx, my));
        else
            spans.coverage[op](d + mx, bytes + (mx & 15), stop - mx + 1, colour);
        mx = stop + 1;
    }
}
}  // namespace

template <NColorOp Op>
void MaskBltKernel(NBitmap& target, NRect destination, const NAlphaMask& mask, NVector2DT<int> position,
                   const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const NRasterMask m = RasterMaskOf(mask);
    int64_t left = destination.left, top = destination.top, right = destination.right, bottom = destination.bottom;
    int64_t sx = position.x, sy = position.y;
    if (right < left || bottom < top) return;
    if (left < t.cl) sx += t.cl - left, left = t.cl;
    if (top < t.ct) sy += t.ct - top, top = t.ct;
    if (sx < 0) left -= sx, sx = 0;
    if (sy < 0) top -= sy, sy = 0;
    if (right > t.cr) right = t.cr;
    if (bottom > t.cb) bottom = t.cb;
    if (right - left + sx >= m.width) right = left + (m.width - sx) - 1;
    if (bottom - top + sy >= m.height) bottom = top + (m.height - sy) - 1;
    if (right < left || bottom < top) return;
    const int64_t sxEnd = sx + right - left, syEnd = sy + bottom - top;

    const NRasterSpanTable& spans = RasterSpans();
    const auto op = static_cast<int32_t>(Op);
    if (m.hasRuns) {
        int32_t i = 0;
        while (i < m.runCount && m.runs[i].row < sy) ++i;
        for (; i < m.runCount; ++i) {
            const NAlphaMask::Span& run = m.runs[i];
            if (run.row > syEnd) break;
            const int64_t first = run.first > sx ? run.first : sx;
            const int64_t last = run.last < sxEnd ? run.last : sxEnd;
            if (first > last) continue;
            MaskRow(m, spans, op, t.Row(top + run.row - sy) + (left - sx), run.row, first, last, colour);
        }
        return;
    }
    for (int64_t y = top, my = sy; y <= bottom; ++y, ++my)
        MaskRow(m, spans, op, t.Row(y) + (left - sx), my, sx, sxEnd, colour);
}

#define QD_MASKBLT_INSTANCE(op) \
    template void MaskBltKernel<NColorOp::op>(NBitmap&, NRect, const NAlphaMask&, NVector2DT<int>, const NColor&);
QD_FOR_EACH_COLOR_OP(QD_MASKBLT_INSTANCE)
#undef QD_MASKBLT_INSTANCE

NMaskBltKernelFn MaskBltKernelFor(NColorOp op) {
#define QD_MASKBLT_ENTRY(op) &MaskBltKernel<NColorOp::op>,
    static constexpr NMaskBltKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_MASKBLT_ENTRY)};
#undef QD_MASKBLT_ENTRY
    return RasterKernelFor(table, op);
}
