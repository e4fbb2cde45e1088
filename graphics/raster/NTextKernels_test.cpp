#include "graphics/raster/NTextKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/text/NFontTestSupport.h"

using NFontTestSupport::DejaVuPath;
using NFontTestSupport::FixedFont;
using NFontTestSupport::ReferenceFace;

namespace {

// A 220 x 48 picture with a different colour at every pixel.
void FillBackground(NBitmap& b) {
    b.Resize(NVector2DT<int>{220, 48}, false);
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            b.PixelAt(x, y) = NColor{uint8_t(x * 7 + y), uint8_t(x * 3 + y * 11), uint8_t(200 - x), uint8_t(90 + y)};
}

// The pixel rules written out again: weight w of a glyph byte, colour c.
NColor Blend(NColorOp op, NColor x, const NColor& c, uint32_t w) {
    const uint32_t a = ((c.alpha + 1u) * w) >> 8;
    auto channel = [&](uint8_t& px, uint8_t pc) {
        switch (op) {
        case NColorOp::Alphablend: px = uint8_t((pc * a + px * (255 - a)) >> 8); break;
        case NColorOp::Invert: px = uint8_t(((255 - px) * a + px * (255 - a)) >> 8); break;
        case NColorOp::Add: px = uint8_t(std::min<uint32_t>(255, px + ((a * (pc + 1u)) >> 8))); break;
        default: ADD_FAILURE() << "no rule in the test for this operation";
        }
    };
    channel(x.blue, c.blue);
    channel(x.green, c.green);
    channel(x.red, c.red);
    return x;
}

// An independent compositor: FreeType's own bitmaps placed on each line's
// baseline (the font's ascent below the line's top), the pen moved by the
// advance plus spacing, lines one line height apart; left aligned.
void Composite(NBitmap& image, ReferenceFace& face, const std::u16string& text, int32_t left, int32_t top,
               int32_t spacing, const NColor& colour, NColorOp op) {
    int32_t penX = left, lineY = top;
    for (char16_t c : text) {
        if (c == u'\n') {
            penX = left;
            lineY += face.LineHeight();
            continue;
        }
        ASSERT_EQ(FT_Load_Char(face.Face(), c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT), 0);
        const FT_GlyphSlot slot = face.Face()->glyph;
        const FT_Bitmap& b = slot->bitmap;
        const int32_t column = penX + slot->bitmap_left;
        const int32_t row = lineY + face.Ascent() - slot->bitmap_top;
        for (int32_t j = 0; j < int32_t(b.rows); ++j)
            for (int32_t i = 0; i < int32_t(b.width); ++i) {
                const uint8_t w = b.buffer[j * b.pitch + i];
                const int32_t x = column + i, y = row + j;
                if (w == 0 || x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) continue;
                image.PixelAt(x, y) = Blend(op, image.PixelAt(x, y), colour, w);
            }
        penX += int32_t(slot->advance.x / 64) + spacing;
    }
}

int32_t CountDifferences(const NBitmap& a, const NBitmap& b) {
    int32_t n = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) n += !(a.PixelAt(x, y) == b.PixelAt(x, y));
    return n;
}

// Columns of one row that the Copy kernel painted white.
std::string Row(const NBitmap& b, int32_t y) {
    std::string s;
    for (int32_t x = 0; x < b.Width(); ++x) s += b.PixelAt(x, y) == NColor{255, 255, 255, 255} ? '#' : '.';
    return s;
}

// A row of 50 columns painted over the given inclusive ranges.
std::string Painted(std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
    std::string s(50, '.');
    for (auto [from, to] : ranges)
        for (int32_t x = from; x <= to; ++x) s[x] = '#';
    return s;
}

}  // namespace

TEST(NTextKernelsTest, DrawnTextEqualsFreeTypesGlyphsComposited) {
    ReferenceFace reference("DejaVuSans.ttf");
    reference.SetSize(13, 0);
    NFont font;
    font.LoadFromMemory(reference.Bytes().data(), int32_t(reference.Bytes().size()));
    font.SetSize(13, 0);
    font.SetSpacing(1);
    const std::u16string text = u"Glyph run: jQ 0123 {}\n\u00C5ngstr\u00F6m & fox!";
    for (NColorOp op : {NColorOp::Alphablend, NColorOp::Invert, NColorOp::Add}) {
        SCOPED_TRACE(int32_t(op));
        const NColor colour{40, 220, 130, 200};
        NBitmap drawn, expected, background;
        FillBackground(drawn);
        FillBackground(expected);
        FillBackground(background);
        TextKernelFor(op)(drawn, NRect{3, 2, 210, 47}, NString(text.c_str()), font, 0, colour);
        Composite(expected, reference, text, 3, 2, 1, colour, op);
        EXPECT_EQ(CountDifferences(drawn, expected), 0);
        EXPECT_GT(CountDifferences(drawn, background), 200);  // something was drawn
    }
}

TEST(NTextKernelsTest, LinesBlanksAndControlCharacters) {
    FixedFont font;  // 10 wide, glyph blocks of 9 x 8 at the line's top
    const NColor white{255, 255, 255, 255};
    const struct {
        const char16_t* text;
        NRect rect;
        uint8_t flags;
        std::vector<std::pair<int32_t, std::string>> rows;  // row, painted columns 0 to 49
    } cases[] = {
        {u"ab", {0, 0, 49, 39}, 0, {{0, Painted({{0, 8}, {10, 18}})}, {8, Painted({})}}},
        // A tab moves the pen like a character; other control characters take no room.
        {u"a\tb\x01"
         u"c",
         {0, 0, 49, 39},
         0,
         {{7, Painted({{0, 8}, {20, 28}, {30, 38}})}}},
        // Justified: 17 spare pixels over 3 gaps give 5 after every character and the
        // remainder 2 to the one blank; the last line keeps its spacing.
        {u"a b c d", {0, 0, 46, 39}, 3, {{0, Painted({{0, 8}, {32, 40}})}, {10, Painted({{0, 8}, {20, 28}})}}},
        // Lines that start inside the rectangle are drawn whole; the next is not.
        {u"a\nb\nc", {0, 0, 49, 12}, 0, {{17, Painted({{0, 8}})}, {20, Painted({})}}},
        {u"", {0, 0, 49, 39}, 0, {{0, Painted({})}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        NBitmap b(NVector2DT<int>{50, 40}, false);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 50; ++x) b.PixelAt(x, y) = NColor{0, 0, 0, 255};
        TextKernel<NColorOp::Copy>(b, c.rect, NString(c.text), font, c.flags, white);
        for (const auto& [y, columns] : c.rows) EXPECT_EQ(Row(b, y), columns) << "row " << y;
    }
    EXPECT_EQ(TextKernelFor(NColorOp::None), nullptr);
    EXPECT_EQ(TextKernelFor(NColorOp(17)), nullptr);
}
