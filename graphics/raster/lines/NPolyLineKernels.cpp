#include "graphics/raster/lines/NPolyLineKernels.h"

#include "graphics/raster/lines/NLineKernels.h"
#include "graphics/raster/NRasterAccess.h"

template <NColorOp Op>
void LineToKernel(NBitmap& target, NVector2DT<int> point, const NColor& colour) {
    if (point == target.pen) return;
    const NColor copy = colour;
    LineKernel<Op>(target, target.pen, point, copy);
    target.pen = point;
}

template <NColorOp Op>
void PolyLineKernel(NBitmap& target, const NList<NVector2DT<int>>& points, const NColor& colour) {
    if (points.Count() == 0) return;  // no first point to start from
    const NColor copy = colour;
    target.pen = points[0];
    for (int32_t i = 1; i < points.Count(); ++i) {
        if (points[i] == target.pen) continue;
        LineKernel<Op>(target, target.pen, points[i], copy);
        target.pen = points[i];
    }
}

#define QD_POLYLINE_INSTANCES(op)                                                       \
    template void LineToKernel<NColorOp::op>(NBitmap&, NVector2DT<int>, const NColor&); \
    template void PolyLineKernel<NColorOp::op>(NBitmap&, const NList<NVector2DT<int>>&, const NColor&);
QD_FOR_EACH_COLOR_OP(QD_POLYLINE_INSTANCES)
#undef QD_POLYLINE_INSTANCES

NLineToKernelFn LineToKernelFor(NColorOp op) {
#define QD_ENTRY(op) &LineToKernel<NColorOp::op>,
    static constexpr NLineToKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}

NPolyLineKernelFn PolyLineKernelFor(NColorOp op) {
#define QD_ENTRY(op) &PolyLineKernel<NColorOp::op>,
    static constexpr NPolyLineKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}
