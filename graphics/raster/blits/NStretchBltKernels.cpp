#include "graphics/raster/blits/NStretchBltKernels.h"

#include <cmath>

#include "graphics/raster/NRasterLanes.h"
#include "graphics/raster/NRasterSpans.h"

namespace {
// Truncation toward zero of a product that may leave every coordinate range: saturated far enough to
// empty any rectangle, never overflowing the 64-bit sums it enters.
int64_t TruncSaturated(float v) {
    constexpr float limit = 4.0e12f;
    if (v >= limit) return static_cast<int64_t>(limit);
    if (v <= -limit) return -static_cast<int64_t>(limit);
    return static_cast<int64_t>(v);
}

// Integer part and 8-bit weight of a sample coordinate in a line of size pixels (size >= 1).
void Cell(float p, int64_t size, int64_t& i, uint32_t& w) {
    const float q = p > -1.0e9f ? (p < 1.0e9f ? p : 1.0e9f) : -1.0e9f;  // NaN lands on the low end
    int64_t ip = static_cast<int64_t>(q);
    // A line of one pixel keeps index 0 too: a coordinate past it would read outside the bitmap.
    const int64_t hi = size >= 2 ? size - 2 : 0;
    ip = ip < 0 ? 0 : (ip > hi ? hi : ip);
    i = ip;
    w = static_cast<uint32_t>(static_cast<int64_t>((q - static_cast<float>(ip)) * 255.0)) & 255u;
}

NColor Lerp(const NColor& near, const NColor& far, uint32_t w) {
    auto mix = [w](uint32_t a, uint32_t b) { return static_cast<uint8_t>((a * (255u - w) + b * w) >> 8); };
    return NColor{mix(near.blue, far.blue), mix(near.green, far.green), mix(near.red, far.red),
                  mix(near.alpha, far.alpha)};
}

// One scaled direction after clipping: destination d0..d1, the source position of d0 and the step.
struct Scaled {
    int64_t d0, d1;
    float s0, step;
};

Scaled ClipScaled(int64_t d0, int64_t d1, float s0, float s1, int64_t c0, int64_t c1, int64_t size) {
    const float step = d1 != d0 ? (s1 - s0) / static_cast<float>(d1 - d0) : 0.0f;
    const float inv = step != 0.0f ? 1.0f / step : 0.0f;
    if (d0 < c0) s0 += static_cast<float>(c0 - d0) * step, d0 = c0;
    if (s0 < 0.0f) d0 -= TruncSaturated(inv * s0), s0 = 0.0f;
    if (d1 > c1) s1 -= static_cast<float>(d1 - c1) * step, d1 = c1;
    if (s1 >= static_cast<float>(size)) {
        const int64_t cut = TruncSaturated((static_cast<float>(size - 1) - s0) * inv) + d0;
        if (cut < d1) d1 = cut;
    }
    return {d0, d1, s0, step};
}

// One repeated direction after clipping: destination d0..d1, the first source line and the period,
// anchored at the unclipped start.
struct Repeated {
    int64_t d0, d1, base, period, anchor;
};

bool ClipRepeated(int64_t d0, int64_t d1, int64_t s0, int64_t s1, int64_t c0, int64_t c1, int64_t size, Repeated& out) {
    out.anchor = d0;
    out.d0 = d0 < c0 ? c0 : d0;
    out.d1 = d1 > c1 ? c1 : d1;
    out.base = s0 < 0 ? 0 : s0;
    const int64_t end = s1 >= size ? size - 1 : s1;
    out.period = end - out.base + 1;
    // A part wholly above or below the source has no line to repeat.
    return out.period > 0;
}

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }
}  // namespace

namespace {
// The two source rows a sample row y blends, with its weight: set up once per destination row.
struct StretchSampleRow {
    const NColor* upper;
    const NColor* lower;  // null for a source one row high: its lower value is the raw pixel
    uint32_t wy;
};

StretchSampleRow RowOf(const NRasterSource& s, float y) {
    int64_t iy;
    uint32_t wy;
    Cell(y, s.height, iy, wy);
    const NColor* upper = s.Row(iy);
    return {upper, s.height >= 2 ? upper + s.width : nullptr, wy};
}

NColor Sample(const NRasterSource& s, const StretchSampleRow& row, int64_t ix, uint32_t wx) {
    const NColor* u = row.upper + ix;
    const NColor upper = s.width >= 2 ? Lerp(u[0], u[1], wx) : u[0];
    if (row.lower == nullptr) return Lerp(upper, u[0], row.wy);
    const NColor* l = row.lower + ix;
    return Lerp(upper, s.width >= 2 ? Lerp(l[0], l[1], wx) : l[0], row.wy);
}

// Destination columns whose source column and weight are worked out together, once per call when the
// clipped width fits (otherwise once per row and run): the per-pixel float work leaves the row loop.
constexpr int64_t columnRun = 1024;
struct Columns {
    int32_t ix[columnRun];
    uint16_t wx[columnRun];
};

// Columns x0..x0+n-1 of a scaled direction.
void ScaledColumns(Columns& c, const Scaled& h, int64_t width, int64_t x0, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        int64_t ix;
        uint32_t wx;
        Cell(static_cast<float>(x0 + i - h.d0) * h.step + h.s0, width, ix, wx);
        c.ix[i] = static_cast<int32_t>(ix);
        c.wx[i] = static_cast<uint16_t>(wx);
    }
}

// Columns x0..x0+n-1 of a repeated direction.
void RepeatedColumns(Columns& c, const Repeated& h, int64_t width, int64_t x0, int64_t n) {
    int64_t phase = (x0 - h.anchor) % h.period;
    for (int64_t i = 0; i < n; ++i) {
        int64_t ix;
        uint32_t wx;
        Cell(static_cast<float>(h.base + phase), width, ix, wx);
        c.ix[i] = static_cast<int32_t>(ix);
        c.wx[i] = static_cast<uint16_t>(wx);
        if (++phase == h.period) phase = 0;
    }
}

// One run of a destination row: each pixel sampled and combined in turn, left to right, so that a source
// which is the target itself reads what earlier pixels of the row wrote, as a pixel-by-pixel walk would.
template <NColorOp Op>
void BlendRun(NColor* d, const NRasterSource& s, const StretchSampleRow& row, const Columns& c, int64_t n, uint32_t g) {
    if (s.width >= 2 && row.lower != nullptr) {
        for (int64_t i = 0; i < n; ++i)
            BlitStep<Op>(d + i, NRasterLanes::Bilinear(row.upper + c.ix[i], row.lower + c.ix[i], c.wx[i], row.wy), g);
    } else {
        for (int64_t i = 0; i < n; ++i) BlitStep<Op>(d + i, Sample(s, row, c.ix[i], c.wx[i]), g);
    }
}

// Both runs take one sample per written pixel, also known as NBitmap::SampleBilinear (the same cells and
// weights, worked a row at a time).
//
// One run of a destination row through the active spans: the run's samples first, then the operation
// over them. For a source at least 2 x 2 pixels that does not share memory with the target (the samples
// are all read before the first pixel is written).
template <NColorOp Op>
void SpanRun(NColor* d, const NRasterSpanTable& spans, const StretchSampleRow& row, const Columns& c, int64_t n,
             uint32_t g) {
    NColor samples[columnRun];
    spans.sampleRow(samples, row.upper, row.lower, c.ix, c.wx, n, row.wy);
    spans.blit[static_cast<int32_t>(Op)](d, samples, n, g);
}

// The row loop shared by the three figures: fill(columns, x0, n) sets up a run of columns, rowOf(y) the
// sample row of destination row y.
template <NColorOp Op, class FillColumns, class RowAt>
void StretchRows(const NRasterTarget& t, const NRasterSource& s, int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                 uint32_t g, FillColumns fill, RowAt rowOf) {
    const NRasterSpanTable& spans = RasterSpans();
    const bool bySpans = s.width >= 2 && s.height >= 2 && !RasterOverlap(t, s);
    auto run = [&](NColor* d, const StretchSampleRow& row, const Columns& c, int64_t n) {
        if (bySpans)
            SpanRun<Op>(d, spans, row, c, n, g);
        else
            BlendRun<Op>(d, s, row, c, n, g);
    };
    Columns c;
    const int64_t n = x1 - x0 + 1;
    if (n <= columnRun) {
        fill(c, x0, n);
        for (int64_t y = y0; y <= y1; ++y) run(t.Row(y) + x0, rowOf(y), c, n);
        return;
    }
    for (int64_t y = y0; y <= y1; ++y) {
        const StretchSampleRow row = rowOf(y);
        NColor* d = t.Row(y);
        for (int64_t x = x0; x <= x1; x += columnRun) {
            const int64_t width = x1 - x + 1 < columnRun ? x1 - x + 1 : columnRun;
            fill(c, x, width);
            run(d + x, row, c, width);
        }
    }
}
}  // namespace

NColor NBitmap::SampleBilinear(const NBitmap& source, float x, float y) {
    const NRasterSource s = RasterSourceOf(source);
    int64_t ix;
    uint32_t wx;
    Cell(x, s.width, ix, wx);
    return Sample(s, RowOf(s, y), ix, wx);
}

template <NColorOp Op>
void StretchBltKernel(NBitmap& target, NRect destination, const NBitmap& source, float left, float top, float right,
                      float bottom, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const NRasterSource s = RasterSourceOf(source);
    if (destination.left > destination.right || destination.top > destination.bottom) return;
    // A non-finite bound makes the step and the sample positions NaN or infinite: their truncation to
    // pixel positions is undefined behaviour, and the picture would be made of whatever pixels that
    // truncation names. A source without pixels would be read outside its memory. Both draw nothing.
    if (!Finite(left, right) || !Finite(top, bottom) || left > right || top > bottom) return;
    if (s.width < 1 || s.height < 1) return;
    const Scaled h = ClipScaled(destination.left, destination.right, left, right, t.cl, t.cr, s.width);
    const Scaled v = ClipScaled(destination.top, destination.bottom, top, bottom, t.ct, t.cb, s.height);
    if (h.d1 < h.d0 || v.d1 < v.d0) return;
    StretchRows<Op>(
        t, s, h.d0, h.d1, v.d0, v.d1, colour.alpha,
        [&](Columns& c, int64_t x0, int64_t n) { ScaledColumns(c, h, s.width, x0, n); },
        [&](int64_t y) { return RowOf(s, static_cast<float>(y - v.d0) * v.step + v.s0); });
}

template <NColorOp Op>
void StretchBltHKernel(NBitmap& target, NRect destination, const NBitmap& source, float left, int32_t top, float right,
                       int32_t bottom, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const NRasterSource s = RasterSourceOf(source);
    if (destination.left > destination.right || destination.top > destination.bottom) return;
    // Non-finite bounds and an empty source draw nothing, as in StretchBltKernel.
    if (!Finite(left, right) || left > right || top > bottom) return;
    if (s.width < 1 || s.height < 1) return;
    const Scaled h = ClipScaled(destination.left, destination.right, left, right, t.cl, t.cr, s.width);
    Repeated v;
    if (!ClipRepeated(destination.top, destination.bottom, top, bottom, t.ct, t.cb, s.height, v)) return;
    if (h.d1 < h.d0 || v.d1 < v.d0) return;
    StretchRows<Op>(
        t, s, h.d0, h.d1, v.d0, v.d1, colour.alpha,
        [&](Columns& c, int64_t x0, int64_t n) { ScaledColumns(c, h, s.width, x0, n); },
        [&](int64_t y) { return RowOf(s, static_cast<float>(v.base + (y - v.anchor) % v.period)); });
}

template <NColorOp Op>
void StretchBltVKernel(NBitmap& target, NRect destination, const NBitmap& source, int32_t left, float top,
                       int32_t right, float bottom, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    const NRasterSource s = RasterSourceOf(source);
    if (destination.left > destination.right || destination.top > destination.bottom) return;
    // Non-finite bounds and an empty source draw nothing, as in StretchBltKernel.
    if (!Finite(top, bottom) || left > right || top > bottom) return;
    if (s.width < 1 || s.height < 1) return;
    Repeated h;
    if (!ClipRepeated(destination.left, destination.right, left, right, t.cl, t.cr, s.width, h)) return;
    const Scaled v = ClipScaled(destination.top, destination.bottom, top, bottom, t.ct, t.cb, s.height);
    if (h.d1 < h.d0 || v.d1 < v.d0) return;
    StretchRows<Op>(
        t, s, h.d0, h.d1, v.d0, v.d1, colour.alpha,
        [&](Columns& c, int64_t x0, int64_t n) { RepeatedColumns(c, h, s.width, x0, n); },
        [&](int64_t y) { return RowOf(s, static_cast<float>(y - v.d0) * v.step + v.s0); });
}

#define QD_STRETCH_INSTANCES(op)                                                                                   \
    template void StretchBltKernel<NColorOp::op>(NBitmap&, NRect, const NBitmap&, float, float, float, float,      \
                                                 const NColor&);                                                   \
    template void StretchBltHKernel<NColorOp::op>(NBitmap&, NRect, const NBitmap&, float, int32_t, float, int32_t, \
                                                  const NColor&);                                                  \
    template void StretchBltVKernel<NColorOp::op>(NBitmap&, NRect, const NBitmap&, int32_t, float, int32_t, float, \
                                                  const NColor&);
QD_FOR_EACH_COLOR_OP(QD_STRETCH_INSTANCES)
#undef QD_STRETCH_INSTANCES

NStretchBltKernelFn StretchBltKernelFor(NColorOp op) {
#define QD_ENTRY(op) &StretchBltKernel<NColorOp::op>,
    static constexpr NStretchBltKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}

NStretchBltHKernelFn StretchBltHKernelFor(NColorOp op) {
#define QD_ENTRY(op) &StretchBltHKernel<NColorOp::op>,
    static constexpr NStretchBltHKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}

NStretchBltVKernelFn StretchBltVKernelFor(NColorOp op) {
#define QD_ENTRY(op) &StretchBltVKernel<NColorOp::op>,
    static constexpr NStretchBltVKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}
