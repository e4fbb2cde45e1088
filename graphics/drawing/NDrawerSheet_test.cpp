// The contact sheet of the bitmap drawer: every shape, blit and text drawn with every colour operation,
// one row per operation and one column per method, written as drawer-sheet.png into the folder
// "artefacts" of the working directory for people to look at. The file must pass pngcheck (where the
// test can start it) and read back with the pixels drawn.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/files/NFile.h"
#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/text/NFont.h"
#include "graphics/text/NFontTestSupport.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

constexpr int32_t Cell = 48;
constexpr int32_t Gap = 2;

using Method = std::function<void(NDrawer&, NRect cell, NColorOp op)>;

TEST(NDrawerSheet, EveryMethodInEveryOperationWritesAReadablePng) {
    NBitmap source({12, 12}, false);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            source.PixelAt(x, y) =
                NColor{uint8_t(x * 21), uint8_t(y * 21), uint8_t(255 - x * 10), uint8_t(96 + y * 13)};
    NAlphaMask mask;
    mask.SetSize(Cell, Cell);
    for (int32_t y = 0; y < Cell; ++y)
        for (int32_t x = 0; x < Cell; ++x) mask.Set(x, y, uint8_t((x * 5 + y * 3) % 256));
    NFont font;
    const std::vector<uint8_t> face = NFontTestSupport::ReadFile(NFontTestSupport::DejaVuPath("DejaVuSans.ttf"));
    font.LoadFromMemory(face.data(), int32_t(face.size()));
    font.SetSize(14, 0);

    const NColor colour{40, 160, 230, 200};
    const NColor second{200, 40, 90, 255};
    auto at = [](const NRect& c, int32_t x, int32_t y) { return NVector2DT<int>{c.left + x, c.top + y}; };
    auto inset = [](const NRect& c, int32_t d) { return NRect{c.left + d, c.top + d, c.right - d, c.bottom - d}; };
    const std::vector<Method> methods = {
        [&](NDrawer& d, NRect c, NColorOp op) {
            d.PatBlt(inset(c, 4), source, {0, 0, 6, 6}, 200, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) {
            d.BitBlt(inset(c, 8), source, {0, 0}, 220, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) {
            d.AlphaMask(c, mask, {0, 0}, colour, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) {
            d.StretchBlt(inset(c, 3), source, {0, 0, 11, 11}, 230, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) {
            d.StretchBltH(inset(c, 3), source, {0, 0, 11, 5}, 230, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) {
            d.StretchBltV(inset(c, 3), source, {0, 0, 5, 11}, 230, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) {
            d.DrawBitmapFitted(inset(c, 2), source, {0, 0, 11, 5}, 0, 255, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) { d.AlignedTextOut(font, c, u"Ag\u00e9", 0, colour, op); },
        [&](NDrawer& d, NRect c, NColorOp op) {
            d.MoveTo(at(c, 2, 3));
            d.LineTo(at(c, 45, 40), colour, op);
            d.LineTo(at(c, 4, 44), colour, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) {
            d.MoveToF({c.left + 2.5, c.top + 40.25});
            d.LineToF({c.left + 45.75, c.top + 4.5}, colour, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) { d.Rectangle(inset(c, 5), colour, op); },
        [&](NDrawer& d, NRect c, NColorOp op) { d.FillRectangle(inset(c, 5), colour, op); },
        [&](NDrawer& d, NRect c, NColorOp op) { d.FillRectangleGradient(inset(c, 3), colour, second, 1, op); },
        [&](NDrawer& d, NRect c, NColorOp op) { d.RoundRectangle(inset(c, 4), 9, colour, op); },
        [&](NDrawer& d, NRect c, NColorOp op) { d.FillRoundRectangle(inset(c, 4), 9, colour, op); },
        [&](NDrawer& d, NRect c, NColorOp op) { d.Circle(at(c, 24, 24), 18, colour, op); },
        [&](NDrawer& d, NRect c, NColorOp op) { d.FillCircle(at(c, 24, 24), 18, colour, op); },
        [&](NDrawer& d, NRect c, NColorOp op) {
            NPointList points;
            for (auto p : {at(c, 3, 40), at(c, 14, 6), at(c, 26, 36), at(c, 44, 4)}) points.Add(p);
            d.PolyLine(points, colour, op);
        },
        [&](NDrawer& d, NRect c, NColorOp op) {
            NPointList points;
            for (auto p : {at(c, 24, 2), at(c, 45, 44), at(c, 3, 18), at(c, 45, 18), at(c, 3, 44)}) points.Add(p);
            d.FillPolygon(points, colour, op);
        },
    };

    const int32_t columns = int32_t(methods.size());
    const int32_t rows = NColorOpCount - 1;
    NBitmap sheet({columns * (Cell + Gap) + Gap, rows * (Cell + Gap) + Gap}, false);
    NDrawerToNBitmap drawer(sheet);
    drawer.FillRectangle({0, 0, sheet.Width() - 1, sheet.Height() - 1}, NColor{32, 32, 32, 255}, NColorOp::Copy);
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            const NRect cell{Gap + column * (Cell + Gap), Gap + row * (Cell + Gap),
                             Gap + column * (Cell + Gap) + Cell - 1, Gap + row * (Cell + Gap) + Cell - 1};
            // A background with every channel and alpha varying, so that each operation shows.
            for (int32_t y = cell.top; y <= cell.bottom; ++y)
                for (int32_t x = cell.left; x <= cell.right; ++x) {
                    const int32_t u = x - cell.left, v = y - cell.top;
                    sheet.PixelAt(x, y) = ((u / 8 + v / 8) & 1) ? NColor{uint8_t(u * 5), 180, uint8_t(v * 5), 255}
                                                                : NColor{90, uint8_t(u * 5), 60, uint8_t(160 + v)};
                }
            drawer.SetClipRect(cell);
            methods[size_t(column)](drawer, cell, NColorOp(row + 1));
        }
    }
    drawer.SetClipRect({0, 0, sheet.Width() - 1, sheet.Height() - 1});

    const NString folder = NFile::MakeAbsolutePath("artefacts");
    NFile::CreatePath(folder);
    const NString path = folder + NString("/drawer-sheet.png");
    {
        NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        sheet.SavePNG(file);
    }
    if (NXMLTestSupport::CanRun("pngcheck -h"))
        EXPECT_TRUE(NXMLTestSupport::CanRun("pngcheck -q \"" + NStringTestSupport::Utf8(path) + "\""));
    else
        std::printf("%s\n", NXMLTestSupport::ToolOutOfReach("pngcheck").c_str());
    NBitmap back;
    {
        NStdFileStream file(path, NStdFileStream::OpenRead);
        back.LoadPNG(file);
    }
    ASSERT_EQ(back.Size(), sheet.Size());
    int32_t differing = 0;
    for (int32_t y = 0; y < sheet.Height(); ++y)
        for (int32_t x = 0; x < sheet.Width(); ++x) differing += back.PixelAt(x, y) == sheet.PixelAt(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
}

}  // namespace
