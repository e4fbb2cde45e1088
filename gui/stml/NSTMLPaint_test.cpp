// Painting into a bitmap through the bitmap drawer with the test style: the
// pictures are written as PNG files (in the temporary folder, under
// "qd-artefacts/stml") and checked at named points.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/files/NFile.h"
#include "graphics/bitmaps/NBitmap.h"
#include "core/NException.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLTestSupport.h"
#include "streams/NStdFileStream.h"

using NSTMLTestSupport::StyleDrawer;

namespace {

constexpr NColor StmlWhite{255, 255, 255, 255};
const NColor TextColor = StyleDrawer::Colors[0];

class STMLPaint : public ::testing::Test {
protected:
    // Paints the markup on a white canvas of the size and writes it as name.png.
    void Paint(const char* markup, int32_t width, int32_t height, const char* name, NFont* font = nullptr) {
        canvas.Resize(NVector2DT<int>{width, height}, false);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) canvas.PixelAt(x, y) = StmlWhite;
        document.Parse(NString(markup));
        drawer = std::make_unique<StyleDrawer>(canvas);
        drawer->fontOverride = font;
        document.PaintDocument(*drawer, NRect{0, 0, width - 1, height - 1}, false, -1, NColor{});
        const NString folder = NFile::GetSystemPath(15) + NString("/qd-artefacts/stml");
        NFile::CreatePath(folder);
        NStdFileStream out(folder + NString("/") + NString(name) + NString(".png"),
                           NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        canvas.SavePNG(out);
    }
    NColor At(int32_t x, int32_t y) { return canvas.PixelAt(x, y); }
    // Red, green and blue each within the tolerance of the expected values.
    static ::testing::AssertionResult Near(NColor got, int r, int g, int b, int tolerance = 3) {
        if (std::abs(got.red - r) <= tolerance && std::abs(got.green - g) <= tolerance &&
            std::abs(got.blue - b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << int(got.red) << "," << int(got.green) << "," << int(got.blue)
                                             << " expected " << r << "," << g << "," << b;
    }
    // Pixels within 4 of the colour (a blend at full opacity over white
    // rounds by a few steps).
    int32_t Count(NColor color) {
        int32_t n = 0;
        for (int32_t y = 0; y < canvas.Height(); ++y)
            for (int32_t x = 0; x < canvas.Width(); ++x) {
                const NColor p = canvas.PixelAt(x, y);
                n += std::abs(p.red - color.red) <= 4 && std::abs(p.green - color.green) <= 4 &&
                     std::abs(p.blue - color.blue) <= 4;
            }
        return n;
    }

    NBitmap canvas;
    NSTML document;
    std::unique_ptr<StyleDrawer> drawer;
};

}  // namespace

// Paragraphs in the four alignments and an inverse run: the run's cells are
// filled with the text colour and its letters drawn light on them.
TEST_F(STMLPaint, Paragraphs) {
    Paint(
        "<left>Left aligned<center>Centred<right>Right aligned"
        "<justify>Justified text that wraps over more than one line, so its first line is spread"
        "<left>plain <ci>inverse</ci> plain",
        200, 140, "paragraphs");
    int64_t top = 0;
    for (int32_t i = 0; i + 1 < document.items.Count(); ++i) top += document.items[i]->height;
    const int32_t lineHeight = drawer->GetFont(0).LineHeight();
    const int32_t pen = drawer->GetFont(0).GetTextWidth(NString("plain "));
    const int32_t end = pen + drawer->GetFont(0).GetTextWidth(NString("inverse")) - 1;
    // The bottom row of the cells lies below every letter of "inverse".
    const int32_t bottom = static_cast<int32_t>(top) + lineHeight - 1;
    EXPECT_EQ(At(pen, bottom), TextColor);
    EXPECT_EQ(At(end, bottom), TextColor);
    EXPECT_EQ(At(end + 2, bottom), StmlWhite);
    int32_t brightest = 0;
    for (int32_t x = pen; x <= end; ++x)
        for (int32_t y = static_cast<int32_t>(top); y < bottom; ++y)
            brightest = std::max<int32_t>(brightest, At(x, y).red);
    EXPECT_GT(brightest, 200);
    // Centred and right-aligned lines lie where their alignment puts them.
    auto firstInk = [&](int32_t row0, int32_t row1, bool fromRight) {
        for (int32_t k = 0; k < canvas.Width(); ++k) {
            const int32_t x = fromRight ? canvas.Width() - 1 - k : k;
            for (int32_t y = row0; y < row1; ++y)
                if (At(x, y).red < 128) return x;
        }
        return -1;
    };
    const int32_t h0 = document.items[0]->height, h1 = document.items[1]->height;
    const int32_t centred = drawer->GetFont(0).GetTextWidth(NString("Centred"));
    EXPECT_NEAR(firstInk(h0, h0 + h1, false), (200 - centred + 1) / 2, 2);
    EXPECT_NEAR(firstInk(h0 + h1, h0 + h1 + document.items[2]->height, true), 199, 2);
}

// A table with borders and bevel fills: the frames in the text colour, the
// bevel's second colour by the m2 rule, an inverted cell filled with the
// text colour's bevel.
TEST_F(STMLPaint, TableBordersAndBevels) {
    Paint(
        "<tr border=1 padding=1 cellspaces=2><td fill=C08040 width=40%>bevel</td>"
        "<td invert=1 width=30%>inverse</td><td border=2 width=30%>a<p>b<p>c</td></tr>",
        200, 80, "table");
    const int32_t h = document.items[0]->height;
    // Row frame and the third cell's two frames (text colour 20 20 20).
    EXPECT_TRUE(Near(At(0, 0), 32, 32, 32, 2));
    EXPECT_TRUE(Near(At(199, h - 1), 32, 32, 32, 2));
    EXPECT_EQ(At(1, 1), StmlWhite);
    // Inner width 196, two spaces of 2: the cells are 76, 57 and 57 wide.
    EXPECT_TRUE(Near(At(139, 2), 32, 32, 32, 2));
    EXPECT_TRUE(Near(At(140, 3), 32, 32, 32, 2));
    EXPECT_EQ(At(141, h - 5), StmlWhite);
    // The first cell's bevel: C0 80 40 at the top, m = 192, m2 = 176 in the
    // middle row (each channel x 176 / 192), each through the gradient's
    // (value x 255) >> 8.
    const int32_t middle = (2 + h - 3) / 2;
    EXPECT_TRUE(Near(At(76, 2), 191, 127, 63));
    EXPECT_TRUE(Near(At(76, middle), 175, 116, 57));
    EXPECT_TRUE(Near(At(76, h - 3), 191, 127, 63));
    // The inverted cell: the text colour 20 20 20 (m = 32, m2 = 48).
    EXPECT_TRUE(Near(At(135, 2), 31, 31, 31));
    EXPECT_TRUE(Near(At(135, middle), 47, 47, 47));
}

// Cells placed at the bottom and in the centre of a taller row (a font of
// 10-pixel lines whose glyphs are solid blocks 8 pixels high).
TEST_F(STMLPaint, CellPlacement) {
    NFontTestSupport::FixedFont fixed;
    Paint("<tr><td>a<p>b<p>c</td><td valign=bottom>x</td><td valign=center>y</td></tr>", 99, 40, "valign", &fixed);
    // Row 3 x 10 + 4 high; the cells 32, 32 and 33 wide, content inset by 2.
    EXPECT_EQ(document.items[0]->height, 34);
    EXPECT_NE(At(5, 5), StmlWhite);
    // Bottom: inset bottom 31 less the content's 10 - 1: glyph rows 22 to 29.
    EXPECT_EQ(At(38, 21), StmlWhite);
    EXPECT_NE(At(38, 22), StmlWhite);
    EXPECT_NE(At(38, 29), StmlWhite);
    // Centre: (2 + 31) / 2 - 9 / 2 = 12: glyph rows 12 to 19.
    EXPECT_EQ(At(70, 11), StmlWhite);
    EXPECT_NE(At(70, 12), StmlWhite);
    EXPECT_EQ(At(70, 20), StmlWhite);
}

// List items show the test style's bullet icons.
TEST_F(STMLPaint, ListBullets) {
    Paint("<li>one</li><li size=1>two</li><li size=3>three</li>", 120, 70, "bullets");
    EXPECT_EQ(Count(StyleDrawer::BulletColors[1]), 8 * 8);
    EXPECT_EQ(Count(StyleDrawer::BulletColors[0]), 6 * 6);
    EXPECT_EQ(Count(StyleDrawer::BulletColors[2]), 10 * 10);
}

// The indicator fills from the quarter to the middle; without a range it
// draws its frame only.
TEST_F(STMLPaint, Indicator) {
    Paint("<indicator width=101 height=10 value=0.25 middle=0.5 color=FFFF0000>", 101, 10, "indicator");
    EXPECT_GT(At(26, 2).red, 200);
    EXPECT_LT(At(26, 2).green, 30);
    EXPECT_GT(At(47, 7).red, 200);
    EXPECT_EQ(At(23, 4), StmlWhite);
    EXPECT_EQ(At(60, 4), StmlWhite);
    EXPECT_EQ(At(50, 4), (NColor{0, 0, 0, 255}));
    // The frame lies one pixel inside the indicator's rectangle.
    EXPECT_EQ(At(0, 5), StmlWhite);
    EXPECT_EQ(At(1, 5), (NColor{0, 0, 0, 255}));
    EXPECT_EQ(At(30, 0), StmlWhite);
    EXPECT_EQ(At(60, 1), (NColor{0, 0, 0, 255}));

    document.items.Clear();
    Paint("<indicator width=101 height=10 value=0.25 min=0.5 max=0.5>", 101, 10, "indicator-no-range");
    EXPECT_EQ(At(26, 2), StmlWhite);
    EXPECT_EQ(At(50, 4), StmlWhite);
    EXPECT_EQ(At(1, 5), (NColor{0, 0, 0, 255}));

    // Laid out at the very edge of the 32-bit range (below a huge line, measured at the widest width), an
    // indicator's insets stay representable. The markup is refused part way; what was read stays.
    NSTML far;
    try {
        far.Parse(
            NString("text<hline size=2999999999999999999999999999999999999999 color=red>after"
                    "<rectangFFFF0000><le width=50% height=8 color=FF0000\x01\x01"
                    "orde\x8A\x9C\x90"
                    "dor=0tFF00FF><indicator width=t><warn>Attention</warn> plain <loop>x</loop><idth=t>"
                    "<warn>Attention</warn> plain <loop>x</loop><tagset namarn></taitmap=question>"));
    } catch (const NException&) {
    }
    int32_t used = 0;
    for (int32_t width : {0, 1, 37, 2147483647}) far.MeasureHeight(*drawer, width, used, -1);
    far.PaintDocument(*drawer, NRect{0, 0, 63, 47}, false, -1, NColor{});
    far.PaintDocument(*drawer, NRect{-5, 3, 20, 90}, true, 2, NColor{1, 2, 3, 200});
}

// A copied document paints exactly as its source; so does a document's
// clone painted as a container (the image table aside).
TEST_F(STMLPaint, CopyPaintsAlike) {
    const char* markup =
        "<l1>Title</l1><p fill=4080C0>text <b>bold</b> <ci>inv</ci><hline size=2 color=red>"
        "<rectangle width=50% height=6 color=00FF00 bordercolor=000000FF>"
        "<li>item</li><tr border=1><td>a<td valign=bottom>b</tr>";
    Paint(markup, 160, 120, "copy-source");
    NBitmap source;
    source.CopyFrom(canvas);
    NSTML copy(document);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x) canvas.PixelAt(x, y) = StmlWhite;
    copy.PaintDocument(*drawer, NRect{0, 0, 159, 119}, false, -1, NColor{});
    int32_t differing = 0;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x) differing += !(canvas.PixelAt(x, y) == source.PixelAt(x, y));
    EXPECT_EQ(differing, 0);
    // The line and the rectangle were drawn: red and green pixels exist.
    int32_t red = 0, green = 0;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            const NColor p = source.PixelAt(x, y);
            red += p.red > 150 && p.green < 100 && p.blue < 100;
            green += p.green > 150 && p.red < 100 && p.blue < 100;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 100);
}
