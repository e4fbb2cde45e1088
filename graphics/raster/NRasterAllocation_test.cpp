// The pixel kernels draw into memory their caller owns: none of them may allocate, whatever the
// operation, clip or size (the wide stretch works in runs of a fixed table on the stack).
// Counts every operator new of this test executable while a counter lives.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/AllocationTestSupport.h"
#include "core/containers/NList.h"
#include "graphics/raster/lines/NAntiAliasedLineKernels.h"
#include "graphics/raster/blits/NBitBltKernels.h"
#include "graphics/raster/shapes/NCircleKernels.h"
#include "graphics/raster/lines/NLineKernels.h"
#include "graphics/raster/blits/NMaskBltKernels.h"
#include "graphics/raster/blits/NPatBltKernels.h"
#include "graphics/raster/lines/NPolyLineKernels.h"
#include "graphics/raster/NRasterBitmapTestSupport.h"
#include "graphics/raster/NRasterSpans.h"
#include "graphics/raster/shapes/NRectangleKernels.h"
#include "graphics/raster/shapes/NRoundRectangleKernels.h"
#include "graphics/raster/blits/NStretchBltKernels.h"

namespace {

using NRasterBitmapTestSupport::Load;
using NRasterBitmapTestSupport::LoadMask;
using NRasterBitmapTestSupport::OpOf;
using NRasterTestSupport::RandomPixels;
using NRasterTestSupport::RefImage;
using NRasterTestSupport::RefMask;

RefImage Picture(int32_t width, int32_t height, uint64_t seed) {
    RefImage img;
    img.width = width;
    img.height = height;
    img.pixels = RandomPixels(static_cast<size_t>(width) * height, seed);
    img.clip = {3, 2, width - 4, height - 3};
    return img;
}

TEST(RasterAllocation, KernelsAllocateNothing) {
    {
        AllocationTestSupport::Counter sees;
        AllocationTestSupport::AllocateTwiceObservably();
        ASSERT_GE(sees.Count(), 2);
    }

    // Wider than the stretch kernel's column table, so the wide path runs too.
    NBitmap target, source, pattern;
    Load(target, Picture(1300, 40, 1));
    Load(source, Picture(37, 23, 2));
    Load(pattern, Picture(8, 8, 3));
    RefMask m;
    m.width = 40;
    m.height = 36;
    for (int32_t i = 0; i < m.width * m.height; ++i) m.bytes.push_back(static_cast<uint8_t>((i * 37) & 0xFF));
    NAlphaMask mask, runMask;
    LoadMask(mask, m);
    m.runs = true;
    LoadMask(runMask, m);
    NList<NVector2DT<int>> points;
    for (int i = 0; i < 9; ++i) points.Add(NVector2DT<int>{i * 150 - 20, (i * 17) % 45});

    const NRect whole{-10, -5, 1310, 50};
    const NRect part{20, 4, 900, 30};
    struct Case {
        std::string name;
        std::function<void(NColorOp, const NColor&)> draw;
    } const cases[] = {
        {"bit blt", [&](NColorOp op, const NColor& c) { BitBltKernelFor(op)(target, part, source, -3, 2, c); }},
        {"pattern blt",
         [&](NColorOp op, const NColor& c) {
             PatBltKernelFor(op)(target, whole, pattern, {1, 1, 6, 6}, c, 3, 5);
         }},
        {"mask blt",
         [&](NColorOp op, const NColor& c) {
             MaskBltKernelFor(op)(target, whole, mask, {-4, 3}, c);
         }},
        {"mask blt by runs",
         [&](NColorOp op, const NColor& c) {
             MaskBltKernelFor(op)(target, part, runMask, {2, 0}, c);
         }},
        {"stretch", [&](NColorOp op,
                        const NColor& c) { StretchBltKernelFor(op)(target, whole, source, 0.5f, 1.f, 30.f, 20.f, c); }},
        {"stretch across",
         [&](NColorOp op, const NColor& c) { StretchBltHKernelFor(op)(target, whole, source, 0.f, 3, 36.f, 9, c); }},
        {"stretch down",
         [&](NColorOp op, const NColor& c) { StretchBltVKernelFor(op)(target, part, source, 2, 0.f, 20, 22.5f, c); }},
        {"rectangles",
         [&](NColorOp op, const NColor& c) {
             FillRectangleKernelFor(op)(target, part, c);
             RectangleKernelFor(op)(target, whole, c);
             HorizontalSpanKernelFor(op)(target, -5, 7, 1400, c);
             VerticalSpanKernelFor(op)(target, 11, -3, 60, c);
         }},
        {"lines",
         [&](NColorOp op, const NColor& c) {
             LineKernelFor(op)(target, {-40, -7}, {1350, 44}, c);
             AntiAliasedSegmentKernelFor(op)(target, {-3.5, 2.25}, {1290.75, 38.5}, c);
             LineToKernelFor(op)(target, {600, 30}, c);
             PolyLineKernelFor(op)(target, points, c);
         }},
        {"circles and rounded rectangles",
         [&](NColorOp op, const NColor& c) {
             CircleKernelFor(op)(target, {640, 20}, 33, c);
             FillCircleKernelFor(op)(target, {5, 5}, 19, c);
             RoundRectangleKernelFor(op)(target, part, 9, c);
             FillRoundRectangleKernelFor(op)(target, whole, 14, c);
         }},
    };
    // On every code path the processor runs.
    for (int32_t p = 0; p < NRasterPathCount; ++p) {
        const NRasterScopedPath path(static_cast<NRasterPath>(p));
        if (!path.Selected()) continue;
        for (const Case& c : cases) {
            AllocationTestSupport::Counter counter;
            for (int op = 1; op < NColorOpCount; ++op) c.draw(OpOf(op), NColor::FromWord(0x80C04020u));
            EXPECT_EQ(counter.Count(), 0) << c.name << ", path " << p;
        }
    }
}

}  // namespace
