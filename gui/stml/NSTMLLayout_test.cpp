// Layout of paragraphs, objects and tables with DejaVu Sans at 12 pixels (so
// that widths are the font's own numbers) and, where pen positions matter,
// a font of fixed 10-pixel advances.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/text/NFontTestSupport.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLTestSupport.h"

using NSTMLTestSupport::StyleDrawer;

namespace {

class STMLLayout : public ::testing::Test {
protected:
    STMLLayout() : target(NVector2DT<int>{4, 4}, false), drawer(target) {}

    NSTMLDrawContext Context(NSTML& document) {
        NSTMLDrawContext context;
        context.root = &document;
        context.drawer = &drawer;
        context.color = NColor{0, 0, 0, 255};
        return context;
    }
    // The width of a text in the normal font, as the font measures it.
    int32_t Width(const char* text) { return drawer.GetFont(0).GetTextWidth(NString(text)); }
    int32_t LineHeight() { return drawer.GetFont(0).LineHeight(); }

    // Height and used width of the document's first item measured at width.
    std::pair<int32_t, int32_t> MeasureFirst(const char* markup, int32_t width) {
        NSTML document;
        document.Parse(NString(markup));
        NSTMLDrawContext context = Context(document);
        int32_t used = -1;
        const int32_t h = document.items[0]->Measure(context, width, used);
        return {h, used};
    }

    NBitmap target;
    StyleDrawer drawer;
};

}  // namespace

// Line breaking: at blanks when it can, between characters when a word is
// wider than the line, and not at all when not even one character fits.
TEST_F(STMLLayout, LineBreaking) {
    const int32_t h = LineHeight();
    struct Case {
        const char* markup;
        int32_t width;
        int32_t lines;
        int32_t used;
    };
    const Case cases[] = {
        // A line of exactly the width stays one line; a pixel less moves the last word.
        {"<p>aa bb", Width("aa bb"), 1, Width("aa bb")},
        {"<p>aa bb", Width("aa bb") - 1, 2, std::max(Width("aa"), Width("bb"))},
        // A word wider than the line is broken between characters.
        {"<p>aaaaaaaa", Width("aaaa"), 2, Width("aaaa")},
        {"<p>ab cdefghijk", Width("cdefg"), 3, Width("cdefg")},
        // Not even the first character fits: nothing is laid out (the empty height).
        {"<p>wide", Width("w") - 1, 1, 0},
        // A line feed ends a line; in a single-line paragraph it ends the text.
        {"<p>ab&#10;a", 1000, 2, Width("ab")},
        {"<p singleline=1>ab&#10;cdef", 1000, 1, Width("ab")},
        {"<p singleline=1>abcdef", 2, 1, Width("abcdef")},
    };
    for (const Case& c : cases) {
        const auto [height, used] = MeasureFirst(c.markup, c.width);
        EXPECT_EQ(height, c.lines * h) << c.markup << " at " << c.width;
        EXPECT_EQ(used, c.used) << c.markup << " at " << c.width;
    }
}

// Pen positions of a justified paragraph: after every unit of a wrapped line
// the even share of the spare width, the remainder on its spaces; the last
// line left-aligned.
TEST_F(STMLLayout, JustifiedLines) {
    NFontTestSupport::FixedFont fixed;
    drawer.fontOverride = &fixed;
    NBitmap canvas(NVector2DT<int>{100, 30}, false);
    StyleDrawer painter(canvas);
    painter.fontOverride = &fixed;
    NSTML document;
    document.Parse(NString("<justify>ab cd ef"));
    // Width 78: the first line takes "ab cd " (6 units, 50 pixels): 28 spare
    // pixels give 5 after each unit and 3 on the one space drawn.
    document.PaintDocument(painter, NRect{0, 0, 77, 29}, false, 0, NColor{0, 0, 0, 255});
    std::vector<int32_t> lefts;
    for (const NRect& r : painter.masks) lefts.push_back(r.left);
    EXPECT_EQ(lefts, (std::vector<int32_t>{0, 15, 48, 63, 0, 10}));
    EXPECT_EQ(painter.masks[4].top, 10);

    // The other alignments place the line in the width.
    const struct {
        const char* markup;
        int32_t left;
    } placements[] = {{"<left>ab", 0}, {"<center>ab", 29}, {"<right>ab", 58}, {"<justify>ab", 0}};
    for (const auto& p : placements) {
        NSTML one;
        one.Parse(NString(p.markup));
        painter.masks.clear();
        one.PaintDocument(painter, NRect{0, 0, 77, 29}, false, 0, NColor{0, 0, 0, 255});
        ASSERT_EQ(painter.masks.size(), 2u) << p.markup;
        EXPECT_EQ(painter.masks[0].left, p.left) << p.markup;
    }
}

// Minimal sizes and the optimal width of content descriptions.
TEST_F(STMLLayout, MinimalAndOptimalWidths) {
    NSTML document;
    document.Parse(NString("<p>aa bbbb c<p singleline=1>xx yy"));
    NSTMLDrawContext context = Context(document);
    EXPECT_EQ(document.items[0]->GetMinimalWidth(context), Width("bbbb"));
    EXPECT_EQ(document.items[1]->GetMinimalWidth(context), Width("xx yy"));
    EXPECT_EQ(document.GetMinimalHeight(context), 2 * LineHeight());
    EXPECT_FALSE(document.items[1]->CanWrap());
    EXPECT_TRUE(document.CanWrap());

    // The widest word equal to the natural width: that width.
    NSTML word;
    word.Parse(NString("<p>abc<p>abcdef"));
    NSTMLDrawContext wordContext = Context(word);
    EXPECT_EQ(word.ComputeOptimalWidth(drawer, word.GetMinimalHeight(wordContext), 0), Width("abcdef"));
    // One line high: the whole text's width; two lines: within a pixel of
    // the wider word (the search never measures its lower end).
    NSTML text;
    text.Parse(NString("<p>aaa bbb"));
    EXPECT_EQ(text.ComputeOptimalWidth(drawer, LineHeight(), 0), Width("aaa bbb"));
    EXPECT_EQ(text.ComputeOptimalWidth(drawer, 2 * LineHeight(), 0), std::max(Width("aaa"), Width("bbb")) + 1);

    // Measuring at the largest width does not overflow.
    NSTML wide;
    wide.Parse(
        NString("<tr cellspaces=30000 padding=30000><td width=100%>a<td width=200% autosize=1>b<td>c</tr>"
                "<indicator width=2147483647>"));
    int32_t used = 0;
    EXPECT_GT(wide.MeasureHeight(drawer, INT32_MAX, used, -1), 0);
    EXPECT_GT(used, 0);
    EXPECT_GT(wide.ComputeOptimalWidth(drawer, 1000, -1), 0);
}

// Objects: a line's minimal size and height rules; an image not found
// measures 0 by 0.
TEST_F(STMLLayout, Objects) {
    NSTML document;
    document.Parse(
        NString("<hline size=3 vspace=4 hspace=5><hline height=30><rectangle height=50%>"
                "<img id=none><img icon=bullet3><img bitmap=notice><img number=3>"));
    NSTMLDrawContext context = Context(document);
    int32_t used = 0;
    EXPECT_EQ(document.items[0]->Measure(context, 100, used), 11);
    EXPECT_EQ(used, 11);
    EXPECT_EQ(document.items[0]->Layout(context, 100, 100), 11);
    EXPECT_EQ(document.items[1]->Layout(context, 100, 100), 30);
    EXPECT_EQ(document.items[2]->Layout(context, 100, 100), 1);
    const auto& runs = static_cast<NSTMLParagraph&>(*document.items[3]).runs;
    EXPECT_EQ(runs[0].object->GetMinimalSize(context), (NVector2DT<int>{0, 0}));
    EXPECT_EQ(runs[1].object->GetMinimalSize(context), (NVector2DT<int>{10, 10}));
    EXPECT_EQ(runs[2].object->GetMinimalSize(context), (NVector2DT<int>{24, 24}));
    // Key 3 is found once it is in the table; a clone of the document has no table.
    EXPECT_EQ(runs[3].object->GetMinimalSize(context), (NVector2DT<int>{0, 0}));
    NBitmap picture(NVector2DT<int>{7, 5}, false);
    ASSERT_TRUE(document.AddImage(3, NSTML::ImageBitmap, &picture));
    EXPECT_EQ(runs[3].object->GetMinimalSize(context), (NVector2DT<int>{7, 5}));
    std::unique_ptr<NSTMLItem> clone = document.Clone();
    context.root = static_cast<NSTMLContainer*>(clone.get());
    EXPECT_EQ(runs[3].object->GetMinimalSize(context), (NVector2DT<int>{0, 0}));
}

// Column widths: percent shares, autosized and fixed cells, cell spaces,
// fixed row heights.
TEST_F(STMLLayout, TableColumns) {
    NSTML document;
    document.Parse(
        NString("<tr><td width=30%>a</td><td>b</td><td>c</td></tr>"
                "<tr><td autosize=1>abc</td><td>x</td></tr>"
                "<tr cellspaces=4><td width=50%>a<td width=25%>b<td width=25%>c</tr>"
                "<tr height=20><td>many words that wrap over lines</td></tr>"
                "<tr><td width=40>a<td width=MaxStdIconSizeX>b<td>c</tr>"));
    NSTMLDrawContext context = Context(document);
    auto row = [&](int32_t i) -> NSTMLTableRow& { return static_cast<NSTMLTableRow&>(*document.items[i]); };
    auto widths = [&](int32_t i) {
        std::vector<int32_t> w;
        for (const auto& cell : row(i).cells) w.push_back(cell->width);
        return w;
    };
    for (int pass = 0; pass < 2; ++pass) {
        document.Layout(context, 208, 1000);
        // 30 % beside two cells of 0 %: 35 % each, kept in the cells.
        EXPECT_EQ(row(0).cells[1]->widthValue, 35);
        EXPECT_EQ(row(0).cells[2]->widthValue, 35);
        EXPECT_EQ(widths(0), (std::vector<int32_t>{62, 72, 72}));
        // Autosized with padding 2: content + 8; the other cell takes the rest.
        EXPECT_EQ(widths(1), (std::vector<int32_t>{Width("abc") + 8, 208 - Width("abc") - 8}));
        // Two cell spaces of 4 come off the shared width.
        EXPECT_EQ(widths(2), (std::vector<int32_t>{100, 50, 50}));
        // Pixels and metrics plus padding; the 0 % cell takes all that is left.
        EXPECT_EQ(widths(4), (std::vector<int32_t>{44, 24, 140}));
    }
    // A fixed row height of 20 whatever the cells hold, scaled.
    int32_t used = 0;
    EXPECT_EQ(row(3).Measure(context, 30, used), 20);
    EXPECT_EQ(row(3).GetMinimalHeight(context), 20);
    drawer.scale = 2;
    EXPECT_EQ(row(3).Measure(context, 30, used), 40);
    drawer.scale = 1;

    // A 100 % cell beside a 0 % cell: the second's share is 0 and it
    // proposes no width (no division by zero).
    NSTML zero;
    zero.Parse(NString("<tr><td width=100%>abc<td>d</tr>"));
    NSTMLDrawContext zeroContext = Context(zero);
    EXPECT_EQ(zero.items[0]->Measure(zeroContext, 300, used), LineHeight() + 4);
    EXPECT_EQ(static_cast<NSTMLTableRow&>(*zero.items[0]).cells[1]->widthValue, 0);
    EXPECT_EQ(used, Width("abc") + 4);
    EXPECT_EQ(zero.items[0]->GetMinimalWidth(zeroContext), Width("abc") + 4);

    // A cell given less height than its padding takes what it is given.
    NSTML squeezed;
    squeezed.Parse(NString("<tr><td padding=5>a</td></tr>"));
    NSTMLDrawContext squeezedContext = Context(squeezed);
    EXPECT_EQ(squeezed.items[0]->Layout(squeezedContext, 100, 4), 4);
    EXPECT_EQ(static_cast<NSTMLTableRow&>(*squeezed.items[0]).cells[0]->height, 4);
}
