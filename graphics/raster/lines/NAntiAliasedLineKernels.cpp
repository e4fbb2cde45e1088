#include "graphics/raster/lines/NAntiAliasedLineKernels.h"

#include <cmath>
#include <cstdint>
#include <utility>

bool ClipLineToRectF(const double rectangle[4], NVector2DT<double>& first, NVector2DT<double>& second) {
    const double left = rectangle[0], top = rectangle[1], right = rectangle[2], bottom = rectangle[3];
    if (right <= left + 1e-50 || bottom <= top + 1e-50) return false;
    if (first.x > second.x) std::swap(first, second);
    auto code = [&](const NVector2DT<double>& p) {
        return (p.x < left ? 1 : 0) | (p.x > right ? 2 : 0) | (p.y < top ? 4 : 0) | (p.y > bottom ? 8 : 0);
    };
    int c0 = code(first), c1 = code(second);
    if ((c0 & c1) != 0) return false;
    int both = c0 | c1;
    if (both & 1) {
        first.y = (second.y - first.y) * (left - first.x) / (second.x - first.x) + first.y;
        first.x = left;
    }
    if (both & 2) {
        second.y = second.y - (second.y - first.y) * (second.x - right) / (second.x - first.x);
        second.x = right;
    }
    c0 = code(first), c1 = code(second);
    if ((c0 & c1) != 0) return false;
    both = c0 | c1;
    if (both & 4) {
        if (first.y < top) {
            first.x = (second.x - first.x) * (top - first.y) / (second.y - first.y) + first.x;
            first.y = top;
        } else {
            second.x = (second.x - first.x) * (top - second.y) / (second.y - first.y) + second.x;
            second.y = top;
        }
    }
    if (both & 8) {
        if (first.y > bottom) {
            first.x = first.x - (second.x - first.x) * (first.y - bottom) / (second.y - first.y);
            first.y = bottom;
        } else {
            second.x = second.x - (second.x - first.x) * (second.y - bottom) / (second.y - first.y);
            second.y = bottom;
        }
    }
    return true;
}

namespace {
// Truncation toward zero of a walk coordinate; false for one outside the 32-bit range or NaN, whose
// footprint cannot touch the bitmap.
bool Trunc32(double v, int64_t& out) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    out = static_cast<int64_t>(v);
    return true;
}

template <NColorOp Op>
void Footprint(const NRasterTarget& t, double x, double y, const NColor& colour) {
    int64_t xi, yi;
    if (!Trunc32(x, xi) || !Trunc32(y, yi)) return;
    const uint32_t fx = static_cast<uint32_t>(static_cast<int64_t>((x - static_cast<double>(xi)) * 255)) & 255u;
    const uint32_t fy = static_cast<uint32_t>(static_cast<int64_t>((y - static_cast<double>(yi)) * 255)) & 255u;
    auto put = [&](int64_t px, int64_t py, uint32_t w) {
        if (w != 0 && t.Contains(px, py)) PlotStep<Op>(t.Row(py) + px, colour, w);
    };
    put(xi + 1, yi + 1, ((fx + 1) * fy) >> 8);
    put(xi + 1, yi, ((fx + 1) * (255 - fy)) >> 8);
    put(xi, yi + 1, (fy * (256 - fx)) >> 8);
    put(xi, yi, ((255 - fy) * (256 - fx)) >> 8);
}
}  // namespace

template <NColorOp Op>
void AntiAliasedSegmentKernel(NBitmap& target, NVector2DT<double> first, NVector2DT<double> second,
                              const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const double clip[4] = {static_cast<double>(t.cl), static_cast<double>(t.ct), static_cast<double>(t.cr),
                            static_cast<double>(t.cb)};
    if (!ClipLineToRectF(clip, first, second)) return;
    double x = first.x, y = first.y;
    const double dx = second.x - x, dy = second.y - y;
    const double len = std::sqrt(dy * dy + dx * dx);
    double ux = 1, uy = dy, m = 1;
    if (len != 0) {
        const double r = 1 / len;
        ux = dx * r, uy = dy * r, m = std::fabs(ux);
    }
    // The end tolerance: the single-precision value nearest 1.2e-38, widened.
    const double e = static_cast<double>(1.2e-38f);
    if (m < 0.001) {
        double y1 = second.y;
        if (y > y1) std::swap(y, y1), uy = -uy;
        const double end = y1 + e;
        while (y <= end) Footprint<Op>(t, x, y, colour), y += uy, x += ux;
    } else {
        const double end = second.x + e;
        while (x <= end) Footprint<Op>(t, x, y, colour), x += ux, y += uy;
    }
}

template <NColorOp Op>
void AntiAliasedLineKernel(NBitmap& target, const NVector2DT<double>& end, const NColor& colour) {
    NVector2DT<double>& pen = RasterPenOf(target);
    if (AntiAliasedLineIsPoint(pen, end)) return;
    const NColor local = colour;
    AntiAliasedSegmentKernel<Op>(target, pen, end, local);
    pen = end;
}

#define QD_AALINE_INSTANCES(op)                                                                            \
    template void AntiAliasedSegmentKernel<NColorOp::op>(NBitmap&, NVector2DT<double>, NVector2DT<double>, \
                                                         const NColor&);                                   \
    template void AntiAliasedLineKernel<NColorOp::op>(NBitmap&, const NVector2DT<double>&, const NColor&);
QD_FOR_EACH_COLOR_OP(QD_AALINE_INSTANCES)
#undef QD_AALINE_INSTANCES

NAntiAliasedSegmentKernelFn AntiAliasedSegmentKernelFor(NColorOp op) {
#define QD_ENTRY(op) &AntiAliasedSegmentKernel<NColorOp::op>,
    static constexpr NAntiAliasedSegmentKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}

NAntiAliasedLineKernelFn AntiAliasedLineKernelFor(NColorOp op) {
#define QD_ENTRY(op) &AntiAliasedLineKernel<NColorOp::op>,
    static constexpr NAntiAliasedLineKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}
