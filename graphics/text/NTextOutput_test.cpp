#include "graphics/text/NTextOutput.h"

#include <gtest/gtest.h>

#include "graphics/text/NFontTestSupport.h"

using NFontTestSupport::FixedFont;

TEST(NTextOutputTest, Shadow) {
    const NColor background{100, 100, 100, 255};
    const struct {
        const char* name;
        uint8_t strength;
        int32_t lineHeight;
        NColor colour;
        NColorOp op;
        NColor text, shadowOnly;  // at (5, 5) inside the glyph, (11, 5) where only the shadow falls
    } cases[] = {
        // The shadow goes first, one pixel right and down, in the inverted colour.
        {"strength 255", 255, 12, {255, 255, 255, 255}, NColorOp::Copy, {255, 255, 255, 255}, {0, 0, 0, 255}},
        {"strength 128", 128, 12, {250, 10, 60, 255}, NColorOp::Copy, {250, 10, 60, 255}, {5, 245, 195, 128}},
        {"strength 0", 0, 12, {255, 255, 255, 255}, NColorOp::Copy, {255, 255, 255, 255}, background},
        {"line height 10", 255, 10, {255, 255, 255, 255}, NColorOp::Copy, {255, 255, 255, 255}, background},
        // Not even the shadow: its alpha is ((0 + 1) * 255) >> 8 = 0.
        {"transparent", 255, 12, {255, 255, 255, 0}, NColorOp::Copy, background, background},
        {"operation 0", 255, 12, {255, 255, 255, 255}, NColorOp::None, background, background},
        {"operation 17", 255, 12, {255, 255, 255, 255}, NColorOp(17), background, background},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixedFont font;
        font.SetLineMetrics(8, 2, c.lineHeight);
        NBitmap b(NVector2DT<int>{40, 20}, false);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 40; ++x) b.PixelAt(x, y) = background;
        AlignedTextOutToBitmap(b, font, NRect{2, 2, 39, 19}, NString("A"), 0, c.colour, c.op, c.strength);
        EXPECT_EQ(b.PixelAt(5, 5), c.text);
        EXPECT_EQ(b.PixelAt(11, 5), c.shadowOnly);
        EXPECT_EQ(b.PixelAt(12, 11), background);
        EXPECT_EQ(b.PixelAt(1, 1), background);
    }
    EXPECT_EQ(TextShadowColor(NColor{1, 2, 3, 127}, 255), (NColor{254, 253, 252, 127}));
}
