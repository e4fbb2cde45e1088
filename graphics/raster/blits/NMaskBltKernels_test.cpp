#include "graphics/raster/blits/NMaskBltKernels.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/raster/NRasterBitmapTestSupport.h"

using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

namespace {
// A 37 x 21 mask (tiles cut at both edges): a uniform 255 tile, a uniform 0 tile, an uneven tile with
// zero stretches, and random bytes elsewhere.
RefMask TestMask(bool runs) {
    RefMask m;
    m.width = 37, m.height = 21, m.runs = runs;
    m.bytes.resize(37 * 21);
    RefRandom rnd{42};
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x) {
            uint8_t v = static_cast<uint8_t>(rnd.Next());
            if (x < 16 && y < 16) v = 255;           // uniform full tile
            if (x >= 16 && x < 32 && y < 16) v = 0;  // uniform empty tile
            if (x >= 32 && (x + y) % 3 == 0) v = 0;  // zero stretches in the cut tile
            if (y >= 16 && x % 5 == 1) v = 0;
            m.bytes[static_cast<size_t>(x + y * 37)] = v;
        }
    return m;
}

struct MaskCase {
    const char* name;
    RefRect rect;
    int64_t sx, sy;
};

// Clip rectangle (6, 5)-(41, 33).
const MaskCase maskCases[] = {
    {"whole mask inside", {4, 8, 40, 28}, 0, 0},
    {"crossing left and top", {-10, -6, 26, 14}, 0, 0},
    {"crossing right and bottom", {20, 20, 56, 40}, 0, 0},
    {"larger than the mask", {8, 6, 60, 60}, 0, 0},
    {"negative source position", {10, 10, 40, 30}, -3, -2},
    {"inner part of the mask", {9, 9, 20, 18}, 13, 7},
    {"source beyond the mask", {10, 10, 20, 20}, 37, 0},
    {"outside the clip rectangle", {42, 10, 50, 20}, 0, 0},
    {"inverted", {30, 10, 10, 20}, 0, 0},
    {"whole coordinate range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, 0},
    {"far left, far source", {INT32_MIN, 8, 30, 20}, INT32_MAX, 0},
};
const uint32_t maskColours[] = {0xFFFFFFFFu, 0x80C86432u, 0x00FF8040u};
}  // namespace

TEST(MaskBltKernels, EveryOperationMatchesTheReferenceWithAndWithoutRuns) {
    for (bool runs : {false, true}) {
        const RefMask m = TestMask(runs);
        NAlphaMask mask;
        LoadMask(mask, m);
        for (const MaskCase& c : maskCases)
            for (int op = 1; op <= 16; ++op)
                for (uint32_t colour : maskColours) {
                    RefImage want = Canvas(op + 60);
                    NBitmap target;
                    Load(target, want);
                    MaskBltKernelFor(OpOf(op))(target, ToRect(c.rect), mask,
                                               {static_cast<int>(c.sx), static_cast<int>(c.sy)}, ColorOf(colour));
                    RefMaskBlt(want, op, c.rect, m, c.sx, c.sy, colour);
                    EXPECT_TRUE(Same(target, want))
                        << (runs ? "runs, " : "no runs, ") << c.name << ", operation " << op;
                }
    }
}

TEST(MaskBltKernels, ZeroBytesUnderARunListAreLeftAlone) {
    // One row 0 0 5 5 0 9: the runs cover columns 2..3 and 5; Copy writes nothing elsewhere.
    RefMask m;
    m.width = 6, m.height = 1, m.runs = true;
    m.bytes = {0, 0, 5, 5, 0, 9};
    NAlphaMask mask;
    LoadMask(mask, m);
    NBitmap target;
    Load(target, Blank(8, 1));
    MaskBltKernel<NColorOp::Copy>(target, NRect{1, 0, 7, 0}, mask, {0, 0}, ColorOf(0xFF030201u));
    EXPECT_EQ(CoverageMap(target)[0], (std::vector<int>{-1, -1, -1, 5, 5, -1, 9, -1}));
    // Without the run list the zero bytes are stepped too: Copy writes alpha 0 there.
    m.runs = false;
    NAlphaMask plain;
    LoadMask(plain, m);
    Load(target, Blank(8, 1));
    MaskBltKernel<NColorOp::Copy>(target, NRect{1, 0, 7, 0}, plain, {0, 0}, ColorOf(0xFF030201u));
    EXPECT_EQ(CoverageMap(target)[0], (std::vector<int>{-1, 0, 0, 5, 5, 0, 9, -1}));
}
