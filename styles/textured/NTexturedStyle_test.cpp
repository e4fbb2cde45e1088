#include "styles/textured/NTexturedStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "gui/style/NStyleTypes.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "streams/xml/NXMLItem.h"
#include "styles/NStyleTestSupport.h"

using NStyleTestSupport::RecordingDrawer;
using NStyleTestSupport::Xml;
using Look = NTexturedStyle::Look;
using Element = NTexturedStyle::Element;

namespace {

std::unique_ptr<NTexturedStyle::BitmapEntry> Picture(int32_t w, int32_t h, int32_t minW, int32_t minH) {
    auto entry = std::make_unique<NTexturedStyle::BitmapEntry>();
    entry->bitmap.Resize({w, h}, false);
    entry->minWidth = minW;
    entry->minHeight = minH;
    return entry;
}

TEST(NTexturedStyle, SelectLookOverTheSixteenVisualStates) {
    using S = NTexturedStyle;
    constexpr S::LookIndex N = S::Normal, F = S::Focused, H = S::Highlighted, FH = S::FocusedHighlighted,
                           C = S::Clicked, CH = S::ClickedHighlighted, D = S::Disabled;
    struct Row {
        uint8_t state;  // enabled 1, focused 2, highlighted 4, clicked 8
        S::LookIndex alpha;
        S::LookIndex allDefined;     // look when every state is defined
        S::LookIndex normalFocused;  // look when only normal and focused are
    };
    const Row rows[] = {
        {0, D, D, N},  {1, N, N, N},    {2, D, D, N},  {3, F, F, F},    {4, D, D, N},  {5, H, H, N},
        {6, D, D, N},  {7, FH, FH, F},  {8, D, D, N},  {9, C, C, N},    {10, D, D, N}, {11, C, C, F},
        {12, D, D, N}, {13, CH, CH, N}, {14, D, D, N}, {15, CH, CH, F},
    };
    Element all, normalFocused, none;
    for (int32_t i = 0; i < S::LookCount; ++i) {
        all.looks[i].defined = 1;
        for (Element* e : {&all, &normalFocused, &none}) e->stateAlphas[i] = uint8_t(10 * (i + 1));
    }
    normalFocused.looks[N].defined = 1;
    normalFocused.looks[F].defined = 1;
    for (const Row& row : rows) {
        uint8_t alpha = 0;
        EXPECT_EQ(&S::SelectLook(all, row.state, alpha), &all.looks[row.allDefined]) << int(row.state);
        EXPECT_EQ(alpha, 10 * (row.alpha + 1)) << int(row.state);
        EXPECT_EQ(&S::SelectLook(normalFocused, row.state, alpha), &normalFocused.looks[row.normalFocused])
            << int(row.state);
        EXPECT_EQ(alpha, 10 * (row.alpha + 1)) << "the alpha follows the state alone";
        EXPECT_EQ(&S::SelectLook(none, row.state, alpha), &none.looks[N]) << "nothing defined: normal";
    }
    // The Parts' two named cases among the rows above.
    uint8_t alpha = 0;
    const uint8_t enabledFocusedHighlighted = NVisualState::Enabled | NVisualState::Focused | NVisualState::Highlighted;
    EXPECT_EQ(&S::SelectLook(normalFocused, enabledFocusedHighlighted, alpha), &normalFocused.looks[F]);
    EXPECT_EQ(alpha, normalFocused.stateAlphas[FH]);
    EXPECT_EQ(&S::SelectLook(normalFocused, 0, alpha), &normalFocused.looks[N]);
    EXPECT_EQ(alpha, normalFocused.stateAlphas[D]);
}

TEST(NTexturedStyle, GradientSecondColour) {
    struct Case {
        NColor fill;
        int32_t gradient;
        NColor expected;
    };
    const Case cases[] = {
        {NColor::FromRGBA(200, 100, 50, 77), 16, NColor::FromRGBA(184, 92, 46, 77)},
        {NColor::FromRGBA(10, 20, 30, 255), 16, NColor::FromRGBA(15, 30, 46, 255)},
        {NColor::FromRGBA(0, 0, 0, 255), 16, NColor::FromRGBA(16, 16, 16, 255)},
        {NColor::FromRGBA(250, 0, 0, 255), 16 + 256, NColor::FromRGBA(234, 0, 0, 255)},  // low 8 bits
        {NColor::FromRGBA(120, 60, 0, 255), 200, NColor::FromRGBA(64, 32, 0, 255)},      // (120 + 200) & 255
    };
    for (const Case& c : cases)
        EXPECT_EQ(NTexturedStyle::GradientColor(c.fill, c.gradient), c.expected) << RecordingDrawer::Text(c.fill);
}

TEST(NTexturedStyle, DrawLookChoosesThePictureByMinimalSizeAndInsetsTheRectangle) {
    Look look;
    look.pictures.push_back(Picture(12, 10, 40, 20));
    look.pictures.push_back(Picture(6, 6, 0, 0));
    look.color = NColor::FromRGBA(200, 100, 50, 255);
    look.rectangleColor = NColor::FromRGBA(1, 2, 3, 255);
    look.rectangleBorderX = 2;
    look.rectangleBorderY = 1;
    look.alpha = 255;
    RecordingDrawer d;
    d.bitmaps = {&look.pictures[0]->bitmap, &look.pictures[1]->bitmap};

    NRect rect{0, 0, 49, 29};
    NTexturedStyle::DrawLook(look, d, rect, 128);
    EXPECT_EQ(rect, (NRect{2, 1, 47, 28})) << "DrawLook insets the caller's rectangle";
    ASSERT_FALSE(d.calls.empty());
    EXPECT_EQ(d.calls[0].find("bitmap0"), d.calls[0].find(' ') + 1) << d.calls[0];
    for (const std::string& call : d.calls)
        EXPECT_EQ(call.find("bitmap1"), std::string::npos) << "one picture at most: " << call;
    const std::vector<std::string> colours(d.calls.end() - 3, d.calls.end());
    EXPECT_EQ(colours, (std::vector<std::string>{
                           "FillRectangleGradient 2,1,47,14 (200 100 50 128) (184 92 46 128) d2",
                           "FillRectangleGradient 2,15,47,28 (184 92 46 128) (200 100 50 128) d2",
                           "Rectangle 2,1,47,28 (1 2 3 128) op1",
                       }));
    EXPECT_NE(d.calls[0].find("a128"), std::string::npos) << "((255 + 1) * 128) >> 8: " << d.calls[0];

    d.calls.clear();
    rect = NRect{0, 0, 29, 29};
    NTexturedStyle::DrawLook(look, d, rect, 255);
    EXPECT_NE(d.calls[0].find("bitmap1"), std::string::npos) << d.calls[0];

    // Without the small picture a 30 x 30 rectangle gets no picture, only its colours.
    look.pictures.pop_back();
    d.calls.clear();
    rect = NRect{0, 0, 29, 29};
    NTexturedStyle::DrawLook(look, d, rect, 255);
    EXPECT_EQ(d.calls.size(), 3u);
    EXPECT_EQ(d.calls[0].rfind("FillRectangleGradient", 0), 0u) << d.calls[0];

    // Look alpha 0 draws its picture fully transparent; the element keeps its caller's rectangle.
    Element element;
    element.looks[NTexturedStyle::Normal].pictures.push_back(Picture(4, 4, 0, 0));
    element.looks[NTexturedStyle::Normal].alpha = 0;
    element.looks[NTexturedStyle::Normal].rectangleBorderX = 3;
    element.looks[NTexturedStyle::Normal].color = NColor::FromRGBA(9, 9, 9, 255);
    element.looks[NTexturedStyle::Normal].gradient = 0;
    d.bitmaps = {&element.looks[NTexturedStyle::Normal].pictures[0]->bitmap};
    d.calls.clear();
    const NRect callers{10, 10, 13, 13};
    NTexturedStyle::DrawElement(element, d, callers, NVisualState::Enabled);
    EXPECT_EQ(callers, (NRect{10, 10, 13, 13}));
    EXPECT_EQ(d.calls, (std::vector<std::string>{"BitBlt bitmap0 10,10,13,13 a0 op1",
                                                 "FillRectangle 13,10,10,13 (9 9 9 255) op1"}));
}

TEST(NTexturedStyle, DrawLookRoundedFlatAndSkippedColours) {
    Look look;
    look.color = NColor::FromRGBA(50, 60, 70, 255);
    look.rectangleColor = NColor::FromRGBA(1, 2, 3, 0);
    look.cornerSize = 4;
    RecordingDrawer d;
    NRect rect{0, 0, 9, 9};
    NTexturedStyle::DrawLook(look, d, rect, 255);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"FillRoundRectangle 0,0,9,9 r4 (50 60 70 255)"}));

    // A state alpha of 0 leaves no colour to draw: nothing is drawn (not even an alpha-0 blend).
    d.calls.clear();
    look.cornerSize = 0;
    look.rectangleColor.alpha = 255;
    NTexturedStyle::DrawLook(look, d, rect, 0);
    EXPECT_TRUE(d.calls.empty());

    // The fitted form: picture whole, no inset, flat fill.
    look.pictures.push_back(Picture(8, 4, 0, 0));
    look.rectangleBorderX = 2;
    d.bitmaps = {&look.pictures[0]->bitmap};
    NTexturedStyle::DrawLookFitted(look, d, NRect{0, 0, 19, 9}, 5, 255);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"DrawBitmapFitted bitmap0 0,0,19,9 fit5 a255",
                                                 "FillRectangle 0,0,19,9 (50 60 70 255) op1",
                                                 "Rectangle 0,0,19,9 (1 2 3 255) op1"}));
}

TEST(NTexturedStyle, DrawElementClippedDrawsTheLooksHeightInsideTheRectangleAndRestoresTheClip) {
    Element element;
    Look& look = element.looks[NTexturedStyle::Normal];
    look.height = 20;
    look.gradient = 0;
    look.color = NColor::FromRGBA(255, 0, 0, 255);
    NBitmap bitmap({30, 30}, false);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) bitmap.PixelAt(x, y) = NColor{};
    NDrawerToNBitmap drawer(bitmap);
    drawer.SetClipRect({0, 0, 28, 29});
    NTexturedStyle::DrawElementClipped(element, drawer, NRect{2, 4, 11, 19}, NVisualState::Enabled);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            const bool inside = x >= 2 && x <= 11 && y >= 4 && y <= 19;
            ASSERT_EQ(bitmap.PixelAt(x, y).red, inside ? 255 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(drawer.GetClipRect(), (NRect{0, 0, 28, 29}));
}

TEST(NTexturedStyle, NaturalSizeAndDeepCopy) {
    Element element;
    Look& look = element.looks[NTexturedStyle::Normal];
    look.width = 7;
    look.height = 5;
    EXPECT_EQ(NTexturedStyle::NaturalSize(element), (NVector2DT<int>{7, 5}));
    look.pictures.push_back(Picture(10, 12, 30, 2));
    look.pictures.push_back(Picture(4, 3, 8, 9));
    EXPECT_EQ(NTexturedStyle::NaturalSize(element), (NVector2DT<int>{4, 3})) << "the last picture's size";
    look.minimalSizeByCorners = 1;
    EXPECT_EQ(NTexturedStyle::NaturalSize(element), (NVector2DT<int>{30, 9}));

    element.stateAlphas[3] = 33;
    element.borderX = 4;
    look.pictures[0]->bitmap.PixelAt(1, 1) = NColor{1, 2, 3, 4};
    Element copy;
    copy.looks[NTexturedStyle::Normal].pictures.push_back(Picture(1, 1, 0, 0));
    NTexturedStyle::CopyElement(copy, element);
    ASSERT_EQ(copy.looks[NTexturedStyle::Normal].pictures.size(), 2u);
    const NBitmap& copied = copy.looks[NTexturedStyle::Normal].pictures[0]->bitmap;
    EXPECT_NE(&copied, &look.pictures[0]->bitmap);
    EXPECT_EQ(copied.PixelAt(1, 1), (NColor{1, 2, 3, 4}));
    EXPECT_EQ(copy.looks[NTexturedStyle::Normal].pictures[0]->minWidth, 30);
    EXPECT_EQ(copy.looks[NTexturedStyle::Normal].width, 7);
    EXPECT_EQ(copy.stateAlphas[3], 33);
    EXPECT_EQ(copy.borderX, 4);
}

TEST(NTexturedStyle, AnElementHandsOutNewReferencesToItsContent) {
    Element element;
    EXPECT_FALSE(NTexturedStyle::GetStyleElementContent(element));
    element.content = NSharedContent::Create();
    {
        const NSharedContent taken = NTexturedStyle::GetStyleElementContent(element);
        EXPECT_EQ(taken.Get(), element.content.Get());
        EXPECT_EQ(element.content->SharedCount(), 2);
        Element copy;
        NTexturedStyle::CopyElement(copy, element);
        EXPECT_EQ(copy.content.Get(), element.content.Get());
        EXPECT_EQ(element.content->SharedCount(), 3);
    }
    EXPECT_EQ(element.content->SharedCount(), 1);
}

TEST(NTexturedStyle, ReadLookAndBitmapEntryDefaultToThePrototype) {
    NTexturedStyle::LookFields prototype;
    prototype.width = 11;
    prototype.op = NColorOp::Add;
    prototype.color = NColor::FromRGBA(1, 2, 3, 4);
    prototype.gradient = 99;
    prototype.alpha = 70;
    NTexturedStyle::LookFields look;
    NTexturedStyle::ReadLook(look, *Xml("<x HEIGHT=\"5x\" alpha=\"300\" rectanglecolor=\"00FF00\" op=\"\"/>"),
                             prototype);
    EXPECT_EQ(look.width, 11);
    EXPECT_EQ(look.height, 5);
    EXPECT_EQ(look.alpha, 300 & 255);
    EXPECT_EQ(look.op, NColorOp::Add) << "an empty op keeps the prototype's";
    EXPECT_EQ(look.color, NColor::FromRGBA(1, 2, 3, 4));
    EXPECT_EQ(look.rectangleColor, NColor::FromRGBA(0, 255, 0, 255));
    EXPECT_EQ(look.gradient, 16) << "the gradient defaults to 16 whatever the prototype holds";
    NTexturedStyle::ReadLook(look, *Xml("<x op=\"darkenbycontrast\" gradient=\"0\" width=\"yes\"/>"), prototype);
    EXPECT_EQ(look.op, NColorOp::DarkenByContrast);
    EXPECT_EQ(look.gradient, 0);
    EXPECT_EQ(look.width, 0) << "text without digits reads as 0";
    EXPECT_THROW(NTexturedStyle::ReadLook(look, *Xml("<x op=\"Blend\"/>"), prototype), NException);

    NTexturedStyle::BitmapEntryFields entry;
    entry.hFill = NBitmapFill::Pattern;
    entry.changeColorToMain[2] = 7;
    NTexturedStyle::ReadBitmapEntry(
        entry, *Xml("<x minw=\"8\" vfill=\"hpattern\" changecolortomain0=\"-1\" changecolortomain1=\"128\"/>"), entry);
    EXPECT_EQ(entry.minWidth, 8);
    EXPECT_EQ(entry.vFill, NBitmapFill::HPattern);
    EXPECT_EQ(entry.hFill, NBitmapFill::Pattern) << "its own prototype";
    EXPECT_EQ(entry.changeColorToMain[0], 255);
    EXPECT_EQ(entry.changeColorToMain[1], 128);
    EXPECT_EQ(entry.changeColorToMain[2], 7);
    try {
        NTexturedStyle::ReadBitmapEntry(entry, *Xml("<x fill=\"tile\"/>"), entry);
        ADD_FAILURE() << "an unknown fill name is refused";
    } catch (const NException& e) {
        EXPECT_EQ(NStringTestSupport::Escaped(e.Message()), "Invalid NBitmapFill identifier to parse (tile).");
    }
}

}  // namespace
