#include "graphics/win32/NSystemDrawingWin32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/win32/NGDIObjects.h"

namespace {

constexpr int Size = 48;
const NColor SystemClear{0, 0, 0, 0};

// Installs the GDI short cuts for one test.
class SystemDrawingInstalled {
public:
    SystemDrawingInstalled() { SetSystemDrawing(&Win32SystemDrawing()); }
    ~SystemDrawingInstalled() { SetSystemDrawing(nullptr); }
};

void FillWith(NBitmap& bitmap, NColor colour) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.PixelAt(x, y) = colour;
}

NPointList SystemPoints(std::initializer_list<NVector2DT<int>> points) {
    NPointList list;
    for (const auto& p : points) list.Add(p);
    return list;
}

bool Touched(const NBitmap& bitmap, int x, int y) { return bitmap.PixelAt(x, y).Word() != SystemClear.Word(); }

// Whether a pixel of the other picture within one pixel of (x, y) is touched.
bool NearTouched(const NBitmap& bitmap, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < bitmap.Width() && py < bitmap.Height() && Touched(bitmap, px, py))
                return true;
        }
    return false;
}

using Shape = std::function<void(NDrawerToNBitmap&, const NColor&)>;

struct ShapeCase {
    const char* name;
    Shape draw;
};

std::vector<ShapeCase> Shapes() {
    static const NPointList zigzag = SystemPoints({{4, 6}, {40, 10}, {12, 30}, {44, 42}});
    static const NPointList triangle = SystemPoints({{5, 5}, {42, 12}, {18, 43}});
    return {
        {"Rectangle",
         [](auto& d, auto& c) {
             d.Rectangle({3, 4, 40, 30}, c, NColorOp::Copy);
         }},
        {"Rectangle inverted",
         [](auto& d, auto& c) {
             d.Rectangle({40, 30, 3, 4}, c, NColorOp::Copy);
         }},
        {"RoundRectangle",
         [](auto& d, auto& c) {
             d.RoundRectangle({3, 4, 40, 30}, 7, c, NColorOp::Copy);
         }},
        {"RoundRectangle lowered radius",
         [](auto& d, auto& c) {
             d.RoundRectangle({6, 6, 30, 16}, 20, c, NColorOp::Copy);
         }},
        {"FillRoundRectangle",
         [](auto& d, auto& c) {
             d.FillRoundRectangle({3, 4, 40, 30}, 7, c, NColorOp::Copy);
         }},
        {"Circle",
         [](auto& d, auto& c) {
             d.Circle({24, 22}, 15, c, NColorOp::Copy);
         }},
        {"Circle small",
         [](auto& d, auto& c) {
             d.Circle({10, 10}, 2, c, NColorOp::Copy);
         }},
        {"FillCircle",
         [](auto& d, auto& c) {
             d.FillCircle({24, 22}, 15, c, NColorOp::Copy);
         }},
        {"FillCircle cut by the edge",
         [](auto& d, auto& c) {
             d.FillCircle({44, 3}, 12, c, NColorOp::Copy);
         }},
        {"PolyLine", [](auto& d, auto& c) { d.PolyLine(zigzag, c, NColorOp::Copy); }},
        {"FillPolygon", [](auto& d, auto& c) { d.FillPolygon(triangle, c, NColorOp::Copy); }},
    };
}

}  // namespace

// GDI rasterises without anti-aliasing and by its own rules for ellipses and polygon edges, the kernels
// with anti-aliased rims: the two paths may differ only in a band one pixel wide along the outline. So
// every pixel one path touches and the other does not lies next to a pixel the other touches; pixels the
// system draws are the colour at alpha 255; nothing outside the clip rectangle changes.
TEST(NSystemDrawingWin32, ShapesMatchTheKernelsWithinOnePixelOfTheOutline) {
    SystemDrawingInstalled installed;
    const NColor colour{40, 90, 200, 255};
    const NRect clip{1, 2, Size - 3, Size - 2};
    for (const ShapeCase& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        NBitmap kernel({Size, Size}, false), system({Size, Size}, true);
        ASSERT_EQ(kernel.SystemBitmap(), nullptr);
        ASSERT_NE(system.SystemBitmap(), nullptr);
        FillWith(kernel, SystemClear);
        FillWith(system, SystemClear);
        NDrawerToNBitmap byKernel(kernel, false), bySystem(system, true);
        byKernel.SetClipRect(clip);
        bySystem.SetClipRect(clip);
        shape.draw(byKernel, colour);
        shape.draw(bySystem, colour);

        int touched = 0, differing = 0;
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                const bool k = Touched(kernel, x, y), s = Touched(system, x, y);
                touched += s;
                if (s) {
                    EXPECT_EQ(system.PixelAt(x, y).Word(), (NColor{40, 90, 200, 255}.Word())) << x << "," << y;
                    EXPECT_TRUE(clip.Contains(x, y)) << x << "," << y;
                }
                if (k == s) continue;
                ++differing;
                EXPECT_TRUE(s ? NearTouched(kernel, x, y) : NearTouched(system, x, y))
                    << (s ? "system only" : "kernel only") << " at " << x << "," << y;
            }
        }
        EXPECT_GT(touched, 0);
        RecordProperty(shape.name, differing);
    }
}

// GDI writes 0 into the alpha byte of every pixel it draws into a 32-bit section: a shape drawn there
// directly would vanish in the next alpha blend. The short cut's shapes stay opaque.
TEST(NSystemDrawingWin32, ShapesDrawnBySystemStayOpaqueForLaterBlends) {
    NBitmap direct({16, 16}, true);
    FillWith(direct, NColor{0, 0, 0, 255});
    NWin32DC dc;
    direct.SystemBitmap()->GetDC(dc);
    NWin32Brush brush(NColor{255, 255, 255, 255});
    dc.SelectObject(brush);
    dc.Rectangle(2, 2, 12, 12);
    dc.RestoreObject(brush);
    dc.RestoreObject(*direct.SystemBitmap());
    GdiFlush();
    EXPECT_EQ(direct.PixelAt(6, 6).alpha, 0) << "GDI kept the alpha byte";

    SystemDrawingInstalled installed;
    NBitmap shape({16, 16}, true);
    FillWith(shape, SystemClear);
    NDrawerToNBitmap drawer(shape, true);
    drawer.FillCircle({8, 8}, 6, NColor{255, 255, 255, 250}, NColorOp::Alphablend);
    EXPECT_EQ(shape.PixelAt(8, 8).Word(), (NColor{255, 255, 255, 255}.Word()));
    NBitmap target({16, 16}, true);
    FillWith(target, NColor{0, 0, 0, 255});
    NDrawerToNBitmap(target, true).BitBlt({0, 0, 15, 15}, shape, {0, 0}, 255, NColorOp::Alphablend);
    // The snapshot premultiplies with >> 8: 255 comes back as 254.
    EXPECT_GE(target.PixelAt(8, 8).red, 254);
    EXPECT_EQ(target.PixelAt(8, 8).alpha, 255);
    EXPECT_EQ(target.PixelAt(0, 0).Word(), (NColor{0, 0, 0, 255}.Word()));
}

// The largest difference of a colour byte between the kernel's picture and the system's in the columns up to
// the clip's last one, where the opaque target stays opaque; right of it the system's picture keeps its
// background (background(x, y)).
template <class Background>
int LargestDifferenceInClip(const NBitmap& kernel, const NBitmap& system, int lastColumn, Background background) {
    int largest = 0;
    for (int y = 0; y < system.Height(); ++y)
        for (int x = 0; x < system.Width(); ++x) {
            const NColor k = kernel.PixelAt(x, y), s = system.PixelAt(x, y);
            if (x > lastColumn) {
                EXPECT_EQ(s.Word(), background(x, y).Word()) << "outside the clip";
                continue;
            }
            EXPECT_EQ(s.alpha, 255);
            largest =
                std::max({largest, std::abs(k.blue - s.blue), std::abs(k.green - s.green), std::abs(k.red - s.red)});
        }
    return largest;
}

// The blend of GDI's AlphaBlend (from the premultiplied snapshot, premultiplied with >> 8) and the blend of
// the Alphablend kernel round differently: each colour byte may differ by up to 3 on an opaque target,
// whose alpha both keep at 255.
TEST(NSystemDrawingWin32, AlphaBlendShortCutMatchesTheBlitKernel) {
    NBitmap source({23, 17}, false);
    uint32_t seed = 12345;
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            source.PixelAt(x, y) = NColor::FromWord(seed);
        }
    for (uint8_t alpha : {uint8_t(255), uint8_t(128), uint8_t(7)}) {
        SCOPED_TRACE(alpha);
        NBitmap kernel({40, 30}, false), system({40, 30}, true);
        for (NBitmap* b : {&kernel, &system})
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) b->PixelAt(x, y) = NColor{uint8_t(x * 6), uint8_t(y * 8), 77, 255};
        NDrawerToNBitmap(kernel, false).BitBlt({5, 4, 35, 28}, source, {0, 0}, alpha, NColorOp::Alphablend);
        {
            SystemDrawingInstalled installed;
            NDrawerToNBitmap drawer(system, false);
            drawer.SetClipRect({0, 0, 30, 29});
            drawer.BitBlt({5, 4, 35, 28}, source, {0, 0}, alpha, NColorOp::Alphablend);
        }
        ASSERT_NE(source.AlphaSystemBitmap(), nullptr);
        EXPECT_LE(LargestDifferenceInClip(kernel, system, 30,
                                          [](int x, int y) {
                                              return NColor{uint8_t(x * 6), uint8_t(y * 8), 77, 255};
                                          }),
                  3);
        source.ReleaseAlphaSystemBitmap();
    }
}

// Strips and tiles of an Alphablend onto a system bitmap are blended by the system one piece at a time: with
// no scaling along the stretched axis they match the kernels' pieces within GDI's rounding, the last piece
// cut, and nothing outside the clip rectangle changes.
TEST(NSystemDrawingWin32, AlphaBlendStripsAndTilesMatchTheKernels) {
    NBitmap source({9, 7}, false);
    uint32_t seed = 777;
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            source.PixelAt(x, y) = NColor::FromWord(seed);
        }
    enum Kind { Rows, Columns, Tiles };
    // The source rectangle {1, 1, 6, 4}: 6 wide, 4 high; the destination 6 wide for rows, 4 high for columns.
    struct Case {
        Kind kind;
        NRect dest;
    } const cases[] = {{Rows, {3, 2, 8, 16}}, {Columns, {2, 3, 20, 6}}, {Tiles, {1, 2, 17, 12}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        NBitmap kernel({24, 20}, false), system({24, 20}, true);
        for (NBitmap* b : {&kernel, &system})
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 24; ++x) b->PixelAt(x, y) = NColor{uint8_t(x * 9), uint8_t(y * 11), 60, 255};
        auto draw = [&](NDrawerToNBitmap& drawer) {
            drawer.SetClipRect({0, 0, 15, 19});
            const NRect from{1, 1, 6, 4};
            if (c.kind == Rows) drawer.StretchBltH(c.dest, source, from, 128, NColorOp::Alphablend);
            if (c.kind == Columns) drawer.StretchBltV(c.dest, source, from, 128, NColorOp::Alphablend);
            if (c.kind == Tiles) drawer.PatBlt(c.dest, source, from, 128, NColorOp::Alphablend);
        };
        {
            NDrawerToNBitmap drawer(kernel, false);
            draw(drawer);
        }
        {
            SystemDrawingInstalled installed;
            NDrawerToNBitmap drawer(system, false);
            draw(drawer);
        }
        ASSERT_NE(source.AlphaSystemBitmap(), nullptr);
        EXPECT_LE(LargestDifferenceInClip(kernel, system, 15,
                                          [](int x, int y) {
                                              return NColor{uint8_t(x * 9), uint8_t(y * 11), 60, 255};
                                          }),
                  3);
        source.ReleaseAlphaSystemBitmap();
    }
}

// GDI copies a scaled rectangle by the nearest pixel (the kernel samples bilinearly, so only the one-to-one
// copy is compared to the pixel): every byte, alpha included, comes from the source.
TEST(NSystemDrawingWin32, StretchCopyBetweenSystemBitmaps) {
    SystemDrawingInstalled installed;
    NBitmap source({8, 6}, true);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) source.PixelAt(x, y) = NColor{uint8_t(x * 30), uint8_t(y * 40), 9, uint8_t(x * 31)};
    NBitmap target({20, 20}, true);
    FillWith(target, SystemClear);
    NDrawerToNBitmap drawer(target, false);
    drawer.StretchBlt({2, 3, 9, 8}, source, {0, 0, 7, 5}, 0, NColorOp::Copy);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(target.PixelAt(2 + x, 3 + y).Word(), source.PixelAt(x, y).Word());

    FillWith(target, SystemClear);
    drawer.SetClipRect({0, 0, 12, 19});
    drawer.StretchBlt({0, 0, 15, 11}, source, {0, 0, 7, 5}, 0, NColorOp::Copy);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            if (x > 12 || y > 11)
                EXPECT_EQ(target.PixelAt(x, y).Word(), SystemClear.Word()) << x << "," << y;
            else
                EXPECT_EQ(target.PixelAt(x, y).Word(), source.PixelAt(x / 2, y / 2).Word()) << x << "," << y;
        }
}
