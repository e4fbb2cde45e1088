#pragma once
// What the raster kernels read of the pixel model, gathered once per call: the target's pixel words, row
// length and clip rectangle widened to 64 bits (so that no coordinate sum or square of a kernel overflows:
// in 32 bits a radius above 46340 squares to a wrapped value and the arcs come out wrong), the
// source's or mask's size, and the per-pixel steps of the colour operations in their plot form (a colour
// with a coverage) and blit form (a source pixel with an opacity), fixed at compile time per kernel
// instance. Every kernel family has one template over the operation and one instance per NColorOp value
// from Alphablend to AddAndOverflow, listed by QD_FOR_EACH_COLOR_OP.

#include <cstddef>
#include <cstdint>

#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NColor.h"
#include "graphics/NPixelOps.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"

// clang-format off
// Every drawing operation, and (the second list) all but AddAndOverflow, the one that takes no colour.
#define QD_FOR_EACH_COLOR_OP(X) QD_FOR_EACH_COLOR_OP_BUT_ADD_AND_OVERFLOW(X) X(AddAndOverflow)
#define QD_FOR_EACH_COLOR_OP_BUT_ADD_AND_OVERFLOW(X) \
    X(Alphablend) \
    X(Modulate) \
    X(Copy) \
    X(Overlay) \
    X(Color) \
    X(Invert) \
    X(Add) \
    X(Subtract) \
    X(Lighten) \
    X(Darken) \
    X(Difference) \
    X(IncContrast) \
    X(DecContrast) \
    X(LightenByContrast) \
    X(DarkenByContrast)
// clang-format on

struct NRasterTarget {
    NColor* pixels;
    int64_t width, height;
    int64_t cl, ct, cr, cb;  // the clip rectangle, inclusive
    NRect clip;
    NColor* Row(int64_t y) const { return pixels + y * width; }
    bool Contains(int64_t x, int64_t y) const { return x >= cl && x <= cr && y >= ct && y <= cb; }
};

inline NRasterTarget RasterTargetOf(NBitmap& bitmap) {
    const NRect& c = bitmap.ClipRect();
    return {bitmap.Pixels(), bitmap.Width(), bitmap.Height(), c.left, c.top, c.right, c.bottom, c};
}

struct NRasterSource {
    const NColor* pixels;
    int64_t width, height;  // 0 x 0 for a bitmap without 32-bit pixels
    const NColor* Row(int64_t y) const { return pixels + y * width; }
};

inline NRasterSource RasterSourceOf(const NBitmap& bitmap) {
    if (bitmap.Pixels() == nullptr) return {nullptr, 0, 0};
    return {bitmap.Pixels(), bitmap.Width(), bitmap.Height()};
}

// True when the source's pixels and the target's share memory (a bitmap drawn onto itself).
inline bool RasterOverlap(const NRasterTarget& t, const NRasterSource& s) {
    const auto t0 = reinterpret_cast<uintptr_t>(t.pixels), s0 = reinterpret_cast<uintptr_t>(s.pixels);
    const auto t1 = t0 + static_cast<uintptr_t>(t.width * t.height) * sizeof(NColor);
    const auto s1 = s0 + static_cast<uintptr_t>(s.width * s.height) * sizeof(NColor);
    return t0 < s1 && s0 < t1;
}

// A mask's coverage bytes read straight from its 16 x 16 sectors, and its run list.
struct NRasterMask {
    const NAlphaMask* mask;
    int64_t width, height;
    int64_t across;  // sectors per row
    const NAlphaMask::Span* runs;
    int32_t runCount;
    bool hasRuns;
    const NAlphaMask::Sector& SectorOf(int64_t x, int64_t y) const {
        return mask->SectorAt(static_cast<int32_t>((x >> 4) + (y >> 4) * across));
    }
    // The 16 bytes of the sector row holding (x, y), or null for a uniform sector.
    const uint8_t* SectorRow(int64_t x, int64_t y) const {
        const NAlphaMask::Sector& s = SectorOf(x, y);
        return s.data ? s.data.get() + (y & 15) * NAlphaMask::SectorSide : nullptr;
    }
    uint32_t SectorValue(int64_t x, int64_t y) const { return SectorOf(x, y).value; }
    uint32_t At(int64_t x, int64_t y) const {
        const uint8_t* row = SectorRow(x, y);
        return row != nullptr ? row[x & 15] : SectorValue(x, y);
    }
};

inline NRasterMask RasterMaskOf(const NAlphaMask& mask) {
    const NList<NAlphaMask::Span>* spans = mask.Spans();
    return {&mask,           mask.IsEmpty() ? 0 : mask.Width(),           mask.IsEmpty() ? 0 : mask.Height(),
            mask.Across(),   spans != nullptr ? spans->Items() : nullptr, spans != nullptr ? spans->Count() : 0,
            spans != nullptr};
}

// The bitmap's floating-point pen of the anti-aliased lines.
inline NVector2DT<double>& RasterPenOf(NBitmap& bitmap) { return bitmap.floatingPen; }

// The plot step of Op on one pixel: colour at coverage k (0..255).
template <NColorOp Op>
inline void PlotStep(NColor* pixel, const NColor& colour, uint32_t k) {
    PlotPixel<Op>(*pixel, colour, k);
}
// The blit step of Op on one pixel: a copy of the source pixel at opacity g (0..255).
template <NColorOp Op>
inline void BlitStep(NColor* pixel, NColor source, uint32_t g) {
    BlitPixel<Op>(*pixel, source, g);
}

// a × b / c truncated toward zero, exact for differences of 32-bit coordinates (|a|, |b|, |c| below 2^32),
// whose product fits 64 bits as a magnitude though not as a signed value.
inline int64_t RasterMulDiv(int64_t a, int64_t b, int64_t c) {
    const uint64_t ua = static_cast<uint64_t>(a < 0 ? -a : a), ub = static_cast<uint64_t>(b < 0 ? -b : b);
    const uint64_t uc = static_cast<uint64_t>(c < 0 ? -c : c);
    const int64_t q = static_cast<int64_t>(ua * ub / uc);
    return ((a < 0) != (b < 0)) != (c < 0) ? -q : q;
}

// The entry of a family's table (indexed by the operation's value, entry 0 null) for op; null outside.
template <class Fn, size_t N>
Fn RasterKernelFor(const Fn (&table)[N], NColorOp op) {
    const auto i = static_cast<size_t>(op);
    return i < N ? table[i] : nullptr;
}
