#include "graphics/text/NTextLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/text/NFontTestSupport.h"

using NFontTestSupport::FixedFont;

namespace {

// One line as the layout hands it out.
struct Line {
    int32_t x, y, drawCount, consumed, justifyExtra, justifyRemainder;
    friend bool operator==(const Line&, const Line&) = default;
};

void PrintTo(const Line& l, std::ostream* os) {
    *os << "{x " << l.x << ", y " << l.y << ", draw " << l.drawCount << ", consumed " << l.consumed << ", extra "
        << l.justifyExtra << ", remainder " << l.justifyRemainder << "}";
}

struct LayoutCase {
    const char* name;
    const char16_t* text;
    NRect area;
    uint8_t flags;
    int32_t lines, totalHeight, widest;
    std::vector<Line> handedOut;  // the first line, then every NextLine until lines are done
};

// Advances: 10, except 'w' 30, 'i' 9, 'W' 100; line height 10.
FixedFont& TestFont() {
    static FixedFont font;
    font.advances[u'w'] = 30;
    font.advances[u'i'] = 9;
    font.advances[u'W'] = 100;
    return font;
}

std::vector<Line> HandOut(NTextLayout& layout) {
    std::vector<Line> lines;
    auto take = [&] {
        if (layout.consumedCount > 0)
            lines.push_back({layout.lineX, layout.lineY, layout.drawCount, layout.consumedCount, layout.justifyExtra,
                             layout.justifyRemainder});
    };
    take();
    while (layout.linesDone + 1 < layout.lines && layout.NextLine()) take();
    return lines;
}

}  // namespace

TEST(NTextLayoutTest, Cases) {
    const std::vector<LayoutCase> cases = {
        // The blank after "one" ends the first line and is taken but not drawn.
        {"break at blank", u"one six", {0, 0, 49, 29}, 0, 2, 20, 30, {{0, 0, 3, 4, 0, 0}, {0, 10, 3, 3, 0, 0}}},
        // A word wider than the area is cut where it stops fitting.
        {"cut word",
         u"abcdefgh",
         {0, 0, 34, 99},
         0,
         3,
         30,
         30,
         {{0, 0, 3, 3, 0, 0}, {0, 10, 3, 3, 0, 0}, {0, 20, 2, 2, 0, 0}}},
        {"first character too wide", u"W", {0, 0, 49, 99}, 0, 0, 0, 0, {}},
        {"line feed", u"a\nb", {0, 0, 99, 99}, 0, 2, 20, 10, {{0, 0, 1, 2, 0, 0}, {0, 10, 1, 1, 0, 0}}},
        // An empty line keeps its height.
        {"empty line",
         u"a\n\nb",
         {0, 0, 99, 99},
         0,
         3,
         30,
         10,
         {{0, 0, 1, 2, 0, 0}, {0, 10, 0, 1, 0, 0}, {0, 20, 1, 1, 0, 0}}},
        {"line feed, single line", u"a\nb", {0, 0, 99, 99}, 0x10, 1, 10, 10, {{0, 0, 1, 1, 0, 0}}},
        {"trailing blank, single line", u"ab ", {0, 0, 9, 99}, 0x10, 1, 10, 30, {{0, 0, 2, 2, 0, 0}}},
        // Three lines of 10 in 41 rows: (41 - 30) / 2 = 5 below the top.
        {"centred block",
         u"a\nb\nc",
         {3, 7, 52, 47},
         8,
         3,
         30,
         10,
         {{3, 12, 1, 2, 0, 0}, {3, 22, 1, 2, 0, 0}, {3, 32, 1, 1, 0, 0}}},
        {"bottom block", u"a", {0, 0, 9, 24}, 4, 1, 10, 10, {{0, 15, 1, 1, 0, 0}}},
        {"taller than the area", u"a\nb", {0, 0, 9, 4}, 8, 2, 20, 10, {{0, 0, 1, 2, 0, 0}}},
        // 9 wide in 20: (20 - 9 + 1) >> 1 = 6.
        {"centred line", u"i", {0, 0, 19, 9}, 1, 1, 10, 9, {{6, 0, 1, 1, 0, 0}}},
        {"right line", u"i", {0, 0, 19, 9}, 2, 1, 10, 9, {{11, 0, 1, 1, 0, 0}}},
        // "www" is 90 of 100 and the line takes 4 characters: extra 10 / 3 = 3, remainder 1;
        // the last line, ended by the text, is not stretched.
        {"justified", u"www ww", {0, 0, 99, 99}, 3, 2, 20, 90, {{0, 0, 3, 4, 3, 1}, {0, 10, 2, 2, 0, 0}}},
        {"justified line feed", u"ab\ncd", {0, 0, 99, 99}, 3, 2, 20, 20, {{0, 0, 2, 3, 0, 0}, {0, 10, 2, 2, 0, 0}}},
        {"empty", u"", {0, 0, 99, 99}, 0, 0, 0, 0, {}},
        {"empty, single line", u"", {0, 0, 99, 99}, 0x10, 1, 0, 0, {}},
        // Control characters break but take no room.
        {"control character",
         u"ab\x01"
         u"cd",
         {0, 0, 39, 99},
         0,
         1,
         10,
         40,
         {{0, 0, 5, 5, 0, 0}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        NTextSource source(NString(c.text), &TestFont());
        NTextLayout layout(c.area, source, c.flags);
        EXPECT_EQ(layout.lines, c.lines);
        EXPECT_EQ(layout.totalHeight, c.totalHeight);
        EXPECT_EQ(layout.widest, c.widest);
        if (!c.handedOut.empty()) {
            EXPECT_EQ(source.position, 0);  // rewound to the first line
        }
        EXPECT_EQ(HandOut(layout), c.handedOut);
    }
}

TEST(NTextLayoutTest, NextLineStopsBelowTheArea) {
    NTextSource source(NString(u"a\nb\nc"), &TestFont());
    NTextLayout layout(NRect{0, 0, 99, 14}, source, 0);
    EXPECT_EQ(layout.lines, 3);
    EXPECT_TRUE(layout.NextLine());  // starts at 10, inside
    EXPECT_EQ(layout.lineY, 10);
    EXPECT_FALSE(layout.NextLine());  // would start at 20
    EXPECT_EQ(layout.linesDone, 1);
}

TEST(NTextLayoutTest, EightBitTextsReadAsLatin1) {
    FixedFont font;
    NTextSource source(NString("\xE9\xFF"), &font);
    NTextLayout layout(NRect{0, 0, 99, 99}, source, 0);
    EXPECT_EQ(layout.lineWidth, 20);
    EXPECT_EQ(font.rendered, (std::vector<char16_t>{0xE9, 0xFF}));
}
