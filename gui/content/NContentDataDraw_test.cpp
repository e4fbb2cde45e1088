// Measuring and drawing contents with the DejaVu test fonts, so that text widths are known numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/text/NFont.h"
#include "graphics/text/NTextLayout.h"
#include "gui/content/NContentData.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLTestSupport.h"

namespace {

using NStringTestSupport::Utf8;

// Text spacing 3 beside a picture, 2 above or below; borders 4 across and 2 down.
constexpr int32_t XSpace = 3;
constexpr int32_t YSpace = 2;
constexpr int32_t BX = 4;
constexpr int32_t BY = 2;

// The STML test drawer with small content metrics, recording the text and picture calls with the clip
// rectangle in force.
class ContentDrawer : public NSTMLTestSupport::StyleDrawer {
public:
    struct Call {
        NRect rect;
        std::string text;   // empty for a picture
        int32_t flags = 0;  // text flags or fit flags
        NColor colour;      // text colour
        int32_t alpha = 0;  // picture alpha
        NColorOp op = NColorOp::None;
        NRect clip;
    };

    explicit ContentDrawer(NBitmap& bitmap) : StyleDrawer(bitmap) {}

    int32_t GetMetric(int32_t index) override {
        switch (index) {
        case 2: return XSpace;
        case 3: return YSpace;
        case 4: return BX;
        case 5: return BY;
        default: return StyleDrawer::GetMetric(index);
        }
    }
    void AlignedTextOut(NFont& font, NRect rect, const NString& text, uint8_t flags, const NColor& colour,
                        NColorOp op) override {
        calls.push_back(Call{rect, Utf8(text), flags, colour, 0, op, GetClipRect()});
        StyleDrawer::AlignedTextOut(font, rect, text, flags, colour, op);
    }
    void DrawBitmapFitted(NRect dest, const NBitmap& bitmap, NRect source, int32_t fitFlags, uint8_t alpha,
                          NColorOp op) override {
        calls.push_back(Call{dest, std::string(), fitFlags, NColor(), alpha, op, GetClipRect()});
        StyleDrawer::DrawBitmapFitted(dest, bitmap, source, fitFlags, alpha, op);
    }

    std::vector<Call> calls;
};

std::string Text(const NRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

constexpr NColor White{255, 255, 255, 255};

// The 200 x 100 white target, made before the drawer that draws into it.
struct Target {
    Target() {
        bitmap.Resize(NVector2DT<int>{200, 100}, false);
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 200; ++x) bitmap.PixelAt(x, y) = White;
    }
    bool IsWhite(int32_t x, int32_t y) const { return bitmap.PixelAt(x, y) == White; }
    NBitmap bitmap;
};

class ContentDrawTest : public ::testing::Test, protected Target {
protected:
    ContentDrawTest() : drawer(bitmap) {}

    NFont& Font() { return drawer.GetFont(-1); }
    int32_t W(const char* text) { return Font().GetTextWidth(NString(text)); }
    int32_t L() { return Font().LineHeight(); }
    // Lines of a text laid out wrapped in a width.
    int32_t HeightAt(const char* text, int32_t width) {
        NString s(text);
        NTextSource source(s, &Font());
        NTextLayout layout(NRect{0, 0, width - 1, NContentData::UnlimitedBottom}, source, 0);
        return layout.totalHeight;
    }

    ContentDrawer drawer;
};

NContentData TextContent(const char* text) {
    NContentData c;
    c.SetText(NString(text));
    return c;
}

// ---- Text measuring ---------------------------------------------------------------------------------

TEST_F(ContentDrawTest, TextWidthForAHeight) {
    const char* text = "Hello wide world";
    const NString s(text);
    const int32_t full = W(text);
    const int32_t widest = std::max({W("Hello"), W("wide"), W("world")});
    ASSERT_LT(widest, full);
    EXPECT_EQ(NContentData::MeasureWidestWord(s, Font()), widest);

    // Single line: the full width whatever the height.
    EXPECT_EQ(NContentData::MeasureTextWidth(s, Font(), 0, NContentData::SingleLineTextFlag | 8), full);
    // One line high: no wrap fits, so the full width; three lines: one word a line.
    EXPECT_EQ(NContentData::MeasureTextWidth(s, Font(), L(), 8), full);
    EXPECT_EQ(NContentData::MeasureTextWidth(s, Font(), 3 * L(), 8), widest);
    EXPECT_EQ(NContentData::MeasureTextWidth(s, Font(), 1000, 8), widest);
    // Two lines: the narrowest width at which the text still fits two lines.
    const int32_t two = NContentData::MeasureTextWidth(s, Font(), 2 * L(), 8);
    EXPECT_GT(two, widest);
    EXPECT_LT(two, full);
    EXPECT_LE(HeightAt(text, two), 2 * L());
    EXPECT_GT(HeightAt(text, two - 1), 2 * L());

    // Two words, one line high: between the wider word and both words on one line.
    const NString pair("Hello world");
    const int32_t one = NContentData::MeasureTextWidth(pair, Font(), L(), 8);
    EXPECT_GE(one, std::max(W("Hello"), W("world")));
    EXPECT_LE(one, W("Hello world"));

    // Minimal widths: the whole line with the single-line flag, else the widest word.
    EXPECT_EQ(NContentData::MeasureMinimalTextWidth(s, Font(), NContentData::SingleLineTextFlag), full);
    EXPECT_EQ(NContentData::MeasureMinimalTextWidth(s, Font(), 8), widest);
    EXPECT_EQ(NContentData::MeasureMinimalTextWidth(NString(""), Font(), 8), 0);
}

TEST_F(ContentDrawTest, WidestWordCountsTheFontSpacingAndEndsAtControlCharacters) {
    const int32_t plain = W("abc");
    Font().SetSpacing(2);
    EXPECT_EQ(NContentData::MeasureWidestWord(NString("ab\tabc\nx"), Font()), plain + 3 * 2);
    Font().SetSpacing(0);
    EXPECT_EQ(NContentData::MeasureWidestWord(NString(" \t\n"), Font()), 0);
}

// ---- Content measuring ------------------------------------------------------------------------------

const NBaseBitmap* CallbackPicture(const NContentData&, NDrawer& d) { return &d.GetStyleExtraBitmap(2); }
void NoPainting(const NContentData&, NDrawer&, const NRect&) {}

// A custom object of 30 x 10 that records what it was asked.
class FixedObject : public NContentObject {
public:
    void Draw(const NContentData&, NDrawer&, const NRect& rect) override { drawnIn = rect; }
    int32_t ComputeWidth(const NContentData&, NDrawer&, int32_t height) override {
        askedHeight = height;
        return 30;
    }
    int32_t ComputeHeight(const NContentData&, NDrawer&, int32_t width, int32_t* used) override {
        askedWidth = width;
        if (used != nullptr) *used = 30;
        return 10;
    }
    int32_t ComputeMinimalWidth(const NContentData&, NDrawer&) override { return 12; }
    void ComputeSize(const NContentData&, NDrawer&, int32_t& w, int32_t& h) override {
        w = 30;
        h = 10;
    }
    std::unique_ptr<NContentObject> Clone() const override { return std::make_unique<FixedObject>(*this); }
    bool CanWrap(const NContentData&) override { return wraps; }
    bool wraps = false;
    NRect drawnIn;
    int32_t askedHeight = 0;
    int32_t askedWidth = 0;
};

TEST_F(ContentDrawTest, SizesOfEachKind) {
    const int32_t w = W("Hello");
    const int32_t l = L();
    struct Case {
        const char* name;
        NContentData content;
        int32_t width, height;  // ComputeSize
        int32_t minimal;        // ComputeMinimalWidth
    };
    auto withIcon = [](const char* text, int32_t position) {
        NContentData c = TextContent(text);
        c.SetStdIcon(0);  // 16 x 16
        c.picturePosition = position;
        return c;
    };
    NContentData emptyText = TextContent("");
    NContentData pictureOnly;
    pictureOnly.SetStdBitmap(1);  // 24 x 24
    NContentData fromCallback;
    fromCallback.SetPictureCallback(CallbackPicture);
    NContentData bare = TextContent("Hello");
    bare.SetBorders(0, 0);
    NContentData painted;
    painted.SetPainter(NoPainting);
    NContentData spaced = withIcon("Hello", NContentData::PictureRight);
    spaced.spaceBetweenTextAndPicture = 9;
    NContentData emptyIcon;
    emptyIcon.SetStdIcon(7);  // no pixels: no picture

    std::vector<Case> cases;
    cases.push_back({"text", TextContent("Hello"), w + 2 * BX, l + 2 * BY, w + 2 * BX});
    cases.push_back({"no flags", NContentData(), 0, 2 * BY, 2 * BX});
    cases.push_back({"empty text", std::move(emptyText), 0, l + 2 * BY, 2 * BX});
    cases.push_back({"icon left", withIcon("Hello", NContentData::PictureLeft), 16 + XSpace + w + 2 * BX,
                     std::max(16, l) + 2 * BY, 16 + XSpace + w + 2 * BX});
    cases.push_back(
        {"icon right, space 9", std::move(spaced), 16 + 9 + w + 2 * BX, std::max(16, l) + 2 * BY, 16 + 9 + w + 2 * BX});
    cases.push_back({"icon above", withIcon("Hello", NContentData::PictureAbove), std::max(16, w) + 2 * BX,
                     16 + YSpace + l + 2 * BY, std::max(16, w) + 2 * BX});
    cases.push_back({"icon at another position: stacked", withIcon("Hello", 5), std::max(16, w) + 2 * BX,
                     16 + YSpace + l + 2 * BY, std::max(16, w) + 2 * BX});
    cases.push_back({"icon below, empty text", withIcon("", NContentData::PictureBelow), 16 + 2 * BX,
                     16 + YSpace + l + 2 * BY, 16 + 2 * BX});
    cases.push_back({"icon beside empty text", withIcon("", NContentData::PictureLeft), 16 + XSpace + 2 * BX,
                     std::max(16, l) + 2 * BY, 16 + 2 * BX});
    cases.push_back({"bitmap", std::move(pictureOnly), 24 + 2 * BX, 24 + 2 * BY, 24 + 2 * BX});
    cases.push_back({"picture callback", std::move(fromCallback), 24 + 2 * BX, 24 + 2 * BY, 24 + 2 * BX});
    cases.push_back({"empty icon", std::move(emptyIcon), 0, 2 * BY, 2 * BX});
    cases.push_back({"own borders 0", std::move(bare), w, l, w});
    cases.push_back({"painter", std::move(painted), 0, 2 * BY, 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t width = -1, height = -1;
        c.content.ComputeSize(drawer, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(c.content.GetHeight(drawer), c.height);
        EXPECT_EQ(c.content.ComputeMinimalWidth(drawer), c.minimal);
    }
}

TEST_F(ContentDrawTest, WidthForHeightAndHeightForWidth) {
    const int32_t w = W("Hello");
    const int32_t l = L();
    int32_t used = -1;

    NContentData text = TextContent("Hello");
    EXPECT_EQ(text.ComputeWidth(drawer, l + 2 * BY), w + 2 * BX);
    EXPECT_EQ(text.ComputeHeight(drawer, w + 2 * BX, &used), l + 2 * BY);
    EXPECT_EQ(used, w + 2 * BX);

    // Wrapping: two words in the width of the wider one take two lines.
    NContentData pair = TextContent("Hello world");
    const int32_t wider = std::max(W("Hello"), W("world"));
    EXPECT_EQ(pair.ComputeHeight(drawer, wider + 2 * BX, &used), 2 * l + 2 * BY);
    EXPECT_EQ(used, wider + 2 * BX);
    EXPECT_EQ(pair.ComputeWidth(drawer, 2 * l + 2 * BY), wider + 2 * BX);
    EXPECT_EQ(pair.ComputeWidth(drawer, l + 2 * BY), W("Hello world") + 2 * BX);
    // The single-line flag never wraps.
    pair.textFlags = NContentData::SingleLineTextFlag;
    EXPECT_EQ(pair.ComputeHeight(drawer, wider + 2 * BX), l + 2 * BY);

    // Icon above: icon height + gap + text height; the width the wider of the two.
    NContentData above = TextContent("Hello");
    above.SetStdIcon(0);
    above.picturePosition = NContentData::PictureAbove;
    EXPECT_EQ(above.ComputeHeight(drawer, 100, &used), 16 + YSpace + l + 2 * BY);
    EXPECT_EQ(used, std::max(16, w) + 2 * BX);
    EXPECT_EQ(above.ComputeWidth(drawer, 16 + YSpace + l + 2 * BY), std::max(16, w) + 2 * BX);

    // Icon beside: widths add up with the gap, the height is the larger.
    NContentData beside = TextContent("Hello");
    beside.SetStdIcon(0);
    EXPECT_EQ(beside.ComputeHeight(drawer, 16 + XSpace + w + 2 * BX, &used), std::max(16, l) + 2 * BY);
    EXPECT_EQ(used, 16 + XSpace + w + 2 * BX);
    EXPECT_EQ(beside.ComputeWidth(drawer, 40), 16 + XSpace + w + 2 * BX);

    // An empty text with a picture measures as the picture alone.
    NContentData empty = TextContent("");
    empty.SetStdIcon(0);
    EXPECT_EQ(empty.ComputeWidth(drawer, 40), 16 + 2 * BX);
    EXPECT_EQ(empty.ComputeHeight(drawer, 40, &used), 16 + 2 * BY);
    EXPECT_EQ(used, 16 + 2 * BX);

    // A painter measures 0 by 0; a custom object is asked for the content area and gets the borders.
    NContentData painted;
    painted.SetPainter(NoPainting);
    EXPECT_EQ(painted.ComputeWidth(drawer, 50), 0);
    EXPECT_EQ(painted.ComputeHeight(drawer, 50, &used), 0);
    EXPECT_EQ(used, 0);
    auto object = std::make_unique<FixedObject>();
    NContentData custom;
    custom.SetCustomObject(object.get());
    EXPECT_EQ(custom.ComputeWidth(drawer, 50), 30 + 2 * BX);
    EXPECT_EQ(object->askedHeight, 50 - 2 * BY);
    EXPECT_EQ(custom.ComputeHeight(drawer, 50, &used), 10 + 2 * BY);
    EXPECT_EQ(object->askedWidth, 50 - 2 * BX);
    EXPECT_EQ(used, 30 + 2 * BX);
    EXPECT_EQ(custom.ComputeMinimalWidth(drawer), 12 + 2 * BX);
    int32_t cw = 0, ch = 0;
    custom.ComputeSize(drawer, cw, ch);
    EXPECT_EQ(cw, 30 + 2 * BX);
    EXPECT_EQ(ch, 10 + 2 * BY);
}

TEST_F(ContentDrawTest, RichTextMeasuresThroughItsDocument) {
    NContentData rich;
    rich.SetSTMLFromText(NString("<b>Bold</b> and plain words"));
    NSTML& document = *rich.GetSTML();
    int32_t used = -1;
    int32_t expectedUsed = -1;
    const int32_t expected = document.MeasureHeight(drawer, 60 - 2 * BX, expectedUsed, -1);
    EXPECT_EQ(rich.ComputeHeight(drawer, 60, &used), expected + 2 * BY);
    EXPECT_EQ(used, expectedUsed + 2 * BX);
    EXPECT_GT(expected, L());  // it wraps
    EXPECT_EQ(rich.ComputeWidth(drawer, expected + 2 * BY),
              document.ComputeOptimalWidth(drawer, expected, -1) + 2 * BX);
    EXPECT_GT(rich.ComputeMinimalWidth(drawer), 2 * BX);
    int32_t w = 0, h = 0;
    rich.ComputeSize(drawer, w, h);
    EXPECT_EQ(h, L() + 2 * BY);  // unwrapped: one line
    EXPECT_EQ(rich.ComputeHeight(drawer, w), h);
}

// Whether a content grows in height as it gets narrower, by what it holds.
TEST_F(ContentDrawTest, WhatCanWrap) {
    FixedObject wrapping;
    wrapping.wraps = true;
    FixedObject fixed;
    const struct {
        const char* name;
        void (*make)(NContentData& c, NContentObject* wrapping, NContentObject* fixed);
        bool wraps;
    } cases[] = {
        {"empty", [](NContentData&, NContentObject*, NContentObject*) {}, false},
        {"text", [](NContentData& c, NContentObject*, NContentObject*) { c.SetText(NString("a b")); }, true},
        {"empty text", [](NContentData& c, NContentObject*, NContentObject*) { c.SetText(NString()); }, true},
        {"single-line text",
         [](NContentData& c, NContentObject*, NContentObject*) {
             c.SetText(NString("a b"));
             c.textFlags = 24;
         },
         false},
        {"picture", [](NContentData& c, NContentObject*, NContentObject*) { c.SetStdIcon(0); }, false},
        {"rich text", [](NContentData& c, NContentObject*, NContentObject*) { c.SetSTMLFromText(NString("a b")); },
         true},
        {"single-line rich text",
         [](NContentData& c, NContentObject*, NContentObject*) {
             c.textFlags = 24;
             c.SetSTMLFromText(NString("a b"));
         },
         false},
        {"wrapping object", [](NContentData& c, NContentObject* w, NContentObject*) { c.SetCustomObject(w); }, true},
        {"fixed object", [](NContentData& c, NContentObject*, NContentObject* f) { c.SetCustomObject(f); }, false},
        {"painter over a wrapping object",
         [](NContentData& c, NContentObject* w, NContentObject*) {
             c.SetCustomObject(w);
             c.SetPainter(NoPainting);
         },
         false},
    };
    for (const auto& c : cases) {
        NContentData content;
        c.make(content, &wrapping, &fixed);
        EXPECT_EQ(content.CanWrap(), c.wraps) << c.name;
    }
}

// A line is the font's line height, or the content's minimal line height when that is more.
TEST_F(ContentDrawTest, LineHeightHasAFloor) {
    NContentData content;
    EXPECT_EQ(content.GetLineHeight(Font()), L());
    content.minimalLineHeight = L() + 7;
    EXPECT_EQ(content.GetLineHeight(Font()), L() + 7);
    EXPECT_EQ(NContentData(content).GetLineHeight(Font()), L() + 7);  // copies keep it
    content.minimalLineHeight = L() - 1;
    EXPECT_EQ(content.GetLineHeight(Font()), L());
}

// ---- Drawing -----------------------------------------------------------------------------------------

TEST_F(ContentDrawTest, BlockPlacedByAlignment) {
    const int32_t w = W("Hello") + 2 * BX;
    const int32_t h = L() + 2 * BY;
    const NRect r{10, 10, 189, 89};  // 180 x 80
    const int32_t centreLeft = 10 + (179 - w + 1) / 2;
    const int32_t centreTop = 10 + (79 - h + 1) / 2;
    struct Case {
        uint8_t alignment;
        NRect block;  // before the borders
    } cases[] = {
        {5, r},                                                                    // whole rectangle, unmeasured
        {0, NRect{centreLeft, centreTop, centreLeft + w - 1, centreTop + h - 1}},  // centred both ways
        {1, NRect{10, centreTop, 189, centreTop + h - 1}},                         // left keeps the width
        {2 | 8, NRect{189 - w + 1, 89 - h + 1, 189, 89}},                          // right, bottom
        {4, NRect{centreLeft, 10, centreLeft + w - 1, 89}},                        // top keeps the height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        NContentData content = TextContent("Hello");
        content.alignment = c.alignment;
        drawer.calls.clear();
        content.Draw(drawer, r);
        ASSERT_EQ(drawer.calls.size(), 1u);
        EXPECT_EQ(drawer.calls[0].text, "Hello");
        EXPECT_EQ(Text(drawer.calls[0].rect),
                  Text(NRect{c.block.left + BX, c.block.top + BY, c.block.right - BX, c.block.bottom - BY}));
        EXPECT_EQ(Text(drawer.calls[0].clip), Text(r));
    }

    // Wider than the rectangle: cut to its width before centring.
    NContentData wide = TextContent("Hello");
    wide.alignment = 0;
    drawer.calls.clear();
    wide.Draw(drawer, NRect{10, 10, 29, 89});
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0].rect.left, 10 + BX);
    EXPECT_EQ(drawer.calls[0].rect.right, 29 - BX);
}

// A centred wrapping text taller than its rectangle keeps the width it wraps to at the rectangle's width and
// is centred in it, rather than widening to the whole rectangle.
TEST_F(ContentDrawTest, ATallWrappingTextKeepsItsWrappedWidth) {
    NContentData content = TextContent("aa bb cc dd ee ff gg hh");
    content.alignment = 0;
    const NRect r{10, 10, 10 + W("aa bb") + 2 * BX + 3, 10 + L() + 2 * BY};  // two words wide, one line high
    const int32_t fullHeight = content.ComputeHeight(drawer, r.Width());
    ASSERT_GT(fullHeight, r.Height());
    const int32_t w = content.ComputeWidth(drawer, fullHeight);
    ASSERT_LT(w, r.Width());
    drawer.calls.clear();
    content.Draw(drawer, r);
    ASSERT_FALSE(drawer.calls.empty());
    const int32_t left = 10 + (r.right - r.left - w + 1) / 2;
    EXPECT_EQ(drawer.calls[0].rect.left, left + BX);
    EXPECT_EQ(drawer.calls[0].rect.right, left + w - 1 - BX);
}

TEST_F(ContentDrawTest, TextAndPictureRectanglesByPosition) {
    const NRect b{0, 0, 99, 49};
    struct Case {
        int32_t position;
        NRect text, picture;
    } cases[] = {
        {0, NRect{0, 0, 99 - 5 - 16, 49}, NRect{99 - 16 + 1, 0, 99, 49}},
        {1, NRect{0 + 5 + 16, 0, 99, 49}, NRect{0, 0, 15, 49}},
        {2, NRect{0, 0, 99, 49 - 7 - 16}, NRect{0, 49 - 16 + 1, 99, 49}},
        {3, NRect{0, 0 + 7 + 16, 99, 49}, NRect{0, 0, 99, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        NContentData content = TextContent("Hi");
        content.SetStdIcon(0);
        content.SetBorders(0, 0);
        content.picturePosition = c.position;
        content.spaceBetweenTextAndPicture = c.position < 2 ? 5 : 7;  // above the metrics
        drawer.calls.clear();
        content.Draw(drawer, b);
        ASSERT_EQ(drawer.calls.size(), 2u);
        EXPECT_EQ(drawer.calls[0].text, "Hi");  // text first
        EXPECT_EQ(Text(drawer.calls[0].rect), Text(c.text));
        EXPECT_EQ(Text(drawer.calls[1].rect), Text(c.picture));
        EXPECT_EQ(drawer.calls[1].flags, NDrawer::FitLeft);
    }
    // Any other position draws nothing.
    NContentData odd = TextContent("Hi");
    odd.SetStdIcon(0);
    odd.picturePosition = 7;
    drawer.calls.clear();
    odd.Draw(drawer, b);
    EXPECT_TRUE(drawer.calls.empty());
}

TEST_F(ContentDrawTest, ColoursAlphasAndClipRestored) {
    NContentData content = TextContent("Hi");
    content.SetStdIcon(0);
    content.colorIndex = -1;
    content.explicitColor = NColor{10, 20, 30, 255};
    content.textOpacity = 128;
    content.pictureOpacity = 255;
    content.pictureOp = NColorOp::Copy;
    drawer.stateAlpha = 128;
    const NRect before{5, 5, 150, 60};
    drawer.SetClipRect(before);
    content.Draw(drawer, NRect{0, 0, 99, 49});
    ASSERT_EQ(drawer.calls.size(), 2u);
    EXPECT_EQ(drawer.calls[0].colour.red, 30);
    EXPECT_EQ(drawer.calls[0].colour.alpha, (256 * 128) >> 8);
    EXPECT_EQ(drawer.calls[1].alpha, (129 * 255) >> 8);
    EXPECT_EQ(drawer.calls[1].op, NColorOp::Copy);
    EXPECT_EQ(Text(drawer.calls[0].clip), Text(NRect{5, 5, 99, 49}));  // the rectangle within the old clip
    EXPECT_EQ(Text(drawer.GetClipRect()), Text(before));

    // A style colour index: the style's colour with the text opacity.
    content.colorIndex = 2;
    content.textOpacity = 255;
    drawer.calls.clear();
    content.Draw(drawer, NRect{0, 0, 99, 49});
    EXPECT_EQ(drawer.calls[0].colour.blue, ContentDrawer::Colors[2].blue);
    EXPECT_EQ(drawer.calls[0].colour.alpha, 255);
}

TEST_F(ContentDrawTest, PixelsStayInsideTheRectangle) {
    // A 24 x 24 bitmap centred in a 60 x 60 rectangle.
    NContentData picture;
    picture.SetStdBitmap(0);
    picture.SetBorders(0, 0);
    picture.alignment = 0;
    picture.Draw(drawer, NRect{10, 10, 69, 69});
    // The test bitmaps are purple (128, 0, 128); blending over white may round a channel by one.
    auto purple = [&](int x, int y) {
        const NColor p = bitmap.PixelAt(x, y);
        return p.green == 0 && p.red >= 127 && p.red <= 128 && p.blue >= 127 && p.blue <= 128;
    };
    EXPECT_TRUE(purple(28, 28));
    EXPECT_TRUE(purple(51, 51));
    EXPECT_TRUE(IsWhite(27, 28));
    EXPECT_TRUE(IsWhite(52, 51));
    EXPECT_TRUE(IsWhite(28, 27));
    EXPECT_TRUE(IsWhite(51, 52));

    // A text longer than its rectangle leaves nothing right of it.
    NContentData text = TextContent("WWWWWWWW");
    text.SetBorders(0, 0);
    text.textFlags = NContentData::SingleLineTextFlag;
    text.Draw(drawer, NRect{100, 0, 119, 30});
    bool inside = false;
    for (int y = 0; y <= 30; ++y) {
        for (int x = 100; x <= 119; ++x) inside = inside || !IsWhite(x, y);
        for (int x = 120; x < 200; ++x) EXPECT_TRUE(IsWhite(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(inside);
}

TEST_F(ContentDrawTest, CustomDrawingAndRichText) {
    // A painter measures nothing but draws into the rectangle less the borders.
    static NRect painted;
    NContentData content;
    content.SetPainter([](const NContentData&, NDrawer&, const NRect& rect) { painted = rect; });
    content.Draw(drawer, NRect{0, 0, 49, 29});
    EXPECT_EQ(Text(painted), Text(NRect{BX, BY, 49 - BX, 29 - BY}));

    auto object = std::make_unique<FixedObject>();
    NContentData custom;
    custom.SetCustomObject(object.get());
    NContentData copy(custom);  // copies share the object
    copy.alignment = 0;
    copy.Draw(drawer, NRect{0, 0, 99, 49});
    const int32_t left = (99 - 38 + 1) / 2;
    const int32_t top = (49 - 14 + 1) / 2;
    EXPECT_EQ(Text(object->drawnIn), Text(NRect{left + BX, top + BY, left + 37 - BX, top + 13 - BY}));

    // Rich text paints inside its block.
    NContentData rich;
    rich.SetSTMLFromText(NString("<b>Bold</b>"));
    rich.Draw(drawer, NRect{0, 60, 99, 99});
    bool drawn = false;
    for (int y = 60; y < 100; ++y)
        for (int x = 0; x < 100; ++x) drawn = drawn || !IsWhite(x, y);
    EXPECT_TRUE(drawn);
    for (int y = 60; y < 100; ++y)
        for (int x = 0; x < BX; ++x) EXPECT_TRUE(IsWhite(x, y));  // the border stays free
}

}  // namespace
