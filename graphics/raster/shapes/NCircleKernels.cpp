#include "graphics/raster/shapes/NCircleKernels.h"

#include <cmath>

#include "graphics/raster/shapes/NRasterArc.h"
#include "graphics/raster/NRasterSpans.h"

template <NColorOp Op>
void CircleKernel(NBitmap& target, const NVector2DT<int>& centre, int32_t radius, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const int64_t x = centre.x, y = centre.y, r = radius;
    if (r < 0) return;
    if (x - r > t.cr || x + r < t.cl || y - r > t.cb || y + r < t.ct) return;
    auto put = [&](int64_t px, int64_t py, uint32_t k) {
        if (t.Contains(px, py)) PlotStep<Op>(t.Row(py) + px, colour, k);
    };
    put(x, y + r, 255);
    put(x, y - r, 255);
    put(x + r, y, 255);
    put(x - r, y, 255);
    if (r == 0) return;
    auto mirror = [&](int64_t u, int64_t v, uint32_t k) {
        put(x + u, y + v, k);
        put(x + u, y - v, k);
        put(x - u, y + v, k);
        put(x - u, y - v, k);
    };
    const int64_t wanted[4][2] = {
        {t.cl - x, t.cr - x}, {x - t.cr, x - t.cl}, {t.ct - y, t.cb - y}, {y - t.cb, y - t.ct}};
    NRasterArc::Walk(r, wanted, 4, mirror, mirror);
}

namespace {
// Coverage of the pixel at offsets (dx, dy) from the centre: 255 within the radius, falling linearly to 0
// one pixel beyond it. The squared distance in 64 bits, as the radius's square below: for radii above
// 46340 a rim pixel's would wrap in 32.
uint32_t DiscCoverage(int64_t r, int64_t dx, int64_t dy) {
    float c = static_cast<float>(r) - std::sqrt(static_cast<float>(dx * dx + dy * dy)) + 1.0f;
    c = c > 1.0f ? 1.0f : (c < 0.0f ? 0.0f : c);
    return static_cast<uint32_t>(c * 255.0f);
}
}  // namespace

template <NColorOp Op>
void FillCircleKernel(NBitmap& target, const NVector2DT<int>& centre, int32_t radius, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const int64_t x = centre.x, y = centre.y, r = radius;
    if (x - r > t.cr || x + r < t.cl || y - r > t.cb || y + r < t.ct) return;
    const int64_t i0 = t.ct - y > -r ? t.ct - y : -r;
    const int64_t i1 = r < t.cb - y ? r : t.cb - y;
    // The square in 64 bits: in 32 it would wrap for radii above 46340 and draw a wrong disc.
    const double r2 = static_cast<double>(r * r);
    // AddAndOverflow ignores coverage: its rim takes no square root.
    auto weight = [&](int64_t j, int64_t i) -> uint32_t {
        if constexpr (Op == NColorOp::AddAndOverflow)
            return 255;
        else
            return DiscCoverage(r, j, i);
    };
    for (int64_t i = i0; i <= i1; ++i) {
        const double d = static_cast<double>(static_cast<float>(i < 0 ? -i : i)) - 0.5;
        const float arg = static_cast<float>(r2 - d * d);
        if (arg < 0.0f) continue;
        const int64_t h = static_cast<int64_t>(std::sqrt(arg) + 0.5f);
        const int64_t j0 = t.cl - x > -h ? t.cl - x : -h;
        const int64_t j1 = h < t.cr - x ? h : t.cr - x;
        if (j1 < j0) continue;
        NColor* row = t.Row(y + i) + x;
        if ((i == i0 && i0 < 0) || i == i1) {
            for (int64_t j = j0; j <= j1; ++j) PlotStep<Op>(row + j, colour, weight(j, i));
            continue;
        }
        PlotStep<Op>(row + j0, colour, weight(j0, i));
        if (j1 - j0 > 1) RasterSpans().plot[static_cast<int32_t>(Op)](row + j0 + 1, j1 - j0 - 1, colour, 255);
        if (j1 > j0) PlotStep<Op>(row + j1, colour, weight(j1, i));
    }
}

#define QD_CIRCLE_INSTANCES(op)                                                                         \
    template void CircleKernel<NColorOp::op>(NBitmap&, const NVector2DT<int>&, int32_t, const NColor&); \
    template void FillCircleKernel<NColorOp::op>(NBitmap&, const NVector2DT<int>&, int32_t, const NColor&);
QD_FOR_EACH_COLOR_OP(QD_CIRCLE_INSTANCES)
#undef QD_CIRCLE_INSTANCES

NCircleKernelFn CircleKernelFor(NColorOp op) {
#define QD_ENTRY(op) &CircleKernel<NColorOp::op>,
    static constexpr NCircleKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}

NCircleKernelFn FillCircleKernelFor(NColorOp op) {
#define QD_ENTRY(op) &FillCircleKernel<NColorOp::op>,
    static constexpr NCircleKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}
