// Painting of the control kinds by the textured style, off-screen: named points of trackers, value
// boxes, rotators, scroll bars, the resize grip, check boxes and tree expanders, and a contact sheet of
// every kind in every visual state kept as a PNG artefact.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/files/NFile.h"
#include "streams/NStdFileStream.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/control/NControl.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "styles/textured/NStyledControls.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

using NTexturedStyleTestSupport::FlatElement;
using NTexturedStyleTestSupport::PaintStyle;
using NTexturedStyleTestSupport::Sample;
using NTexturedStyleTestSupport::Text;

namespace {

constexpr NColor Background{1, 2, 3, 255};  // blue, green, red, alpha: what lies behind a control

// Blended pixels: the raster kernels' blend at full alpha leaves 255 as 254.
::testing::AssertionResult Near(const NColor& got, const NColor& expected) {
    const int32_t d[4] = {got.red - expected.red, got.green - expected.green, got.blue - expected.blue,
                          got.alpha - expected.alpha};
    for (const int32_t v : d)
        if (v < -6 || v > 6) return ::testing::AssertionFailure() << Text(got) << " is not near " << Text(expected);
    return ::testing::AssertionSuccess();
}

// Paints the control's background with the style into a bitmap of its size filled with Background.
std::unique_ptr<NBitmap> Paint(NTexturedStyle& style, Sample& control) {
    auto bitmap = std::make_unique<NBitmap>(NVector2DT<int>{control.width, control.height}, false);
    std::fill_n(bitmap->Pixels(), control.width * control.height, Background);
    NDrawerUsingStyle<NDrawerToNBitmap> drawer(bitmap.get(), &style, &control, control.state, 0, false);
    style.PaintBackground(&control, drawer, 0);
    return bitmap;
}

TEST(NTexturedStylePainting, TrackerSelectorColumnsWithAndWithoutOverlay) {
    // 200 pixels, border 6, range 0 to 0.5: L = 199 - 12 = 187, the selector in columns 6 to 6 + 93.
    for (const bool overlay : {false, true}) {
        PaintStyle style([&](NTexturedStyle::Tables& t) {
            t.tracker.image = FlatElement(PaintStyle::Red);
            t.tracker.selector = FlatElement(PaintStyle::Green);
            t.tracker.borderSize = 6;
            t.tracker.selectorOverlay = overlay ? 1 : 0;
        });
        Sample tracker(NControlType::Tracker, 200, 10);
        tracker.values = {0.0, 0.5};
        const auto b = Paint(style, tracker);
        const struct {
            int32_t x;
            NColor expected;
        } points[] = {{0, PaintStyle::Red},    {5, PaintStyle::Red},   {6, PaintStyle::Green},
                      {99, PaintStyle::Green}, {100, PaintStyle::Red}, {199, PaintStyle::Red}};
        for (const auto& p : points)
            EXPECT_EQ(Text(b->PixelAt(p.x, 5)), Text(p.expected)) << "column " << p.x << " overlay " << overlay;
    }

    // One bound value runs from 0 to it; a value that is no number counts as 0 and paints nothing wrong.
    PaintStyle style([](NTexturedStyle::Tables& t) {
        t.tracker.image = FlatElement(PaintStyle::Red);
        t.tracker.selector = FlatElement(PaintStyle::Green);
    });
    Sample one(NControlType::Tracker, 101, 4);
    one.values = {0.5};
    auto b = Paint(style, one);
    EXPECT_EQ(Text(b->PixelAt(50, 1)), Text(PaintStyle::Green));
    EXPECT_EQ(Text(b->PixelAt(51, 1)), Text(PaintStyle::Red));
    one.values = {std::nan("")};
    b = Paint(style, one);
    EXPECT_EQ(Text(b->PixelAt(0, 1)), Text(PaintStyle::Green));
    EXPECT_EQ(Text(b->PixelAt(1, 1)), Text(PaintStyle::Red));
}

// A progress far outside its range reaches the style as a huge or infinite fraction: the fill edge stays
// inside the integer range (the sums would overflow) and the bar is full or empty.
TEST(NTexturedStylePainting, ProgressFractionFarOutsideTheBar) {
    PaintStyle style([](NTexturedStyle::Tables& t) {
        t.progressBar.image = FlatElement(PaintStyle::Red);
        t.progressBar.selector = FlatElement(PaintStyle::Green);
        t.progressBar.borderSize = 4;
    });
    const struct {
        double fraction;
        NColor left, right;
    } cases[] = {{1e300, PaintStyle::Green, PaintStyle::Green},
                 {std::numeric_limits<double>::infinity(), PaintStyle::Green, PaintStyle::Green},
                 {-1e300, PaintStyle::Red, PaintStyle::Red},
                 {-std::numeric_limits<double>::infinity(), PaintStyle::Red, PaintStyle::Red},
                 {std::nan(""), PaintStyle::Red, PaintStyle::Red}};
    for (const auto& c : cases) {
        Sample bar(NControlType::ProgressBar, 100, 6);
        bar.values = {c.fraction};
        const auto b = Paint(style, bar);
        EXPECT_EQ(Text(b->PixelAt(10, 3)), Text(c.left)) << c.fraction;
        EXPECT_EQ(Text(b->PixelAt(99, 3)), Text(c.right)) << c.fraction;
    }
}

// The value box: painted into the rectangle GetTrackerValueRect reports (its natural width at the right
// end, columns 70 to 99 of a 100-pixel tracker); the scale ends at column 68, where the position mapping
// ends, and column 69 shows what lies behind.
TEST(NTexturedStylePainting, ValueBoxMatchesTheValueRectangle) {
    PaintStyle style([](NTexturedStyle::Tables& t) {
        t.tracker.image = FlatElement(PaintStyle::Red);
        t.tracker.selector = FlatElement(PaintStyle::Green);
        t.tracker.valueButton = FlatElement(PaintStyle::Blue, 30, 20);
        t.tracker.valueButtonEnabled = 1;
        t.kindFrames[int(NControlType::Tracker)] = {2, 3, 0, 0};
    });
    Sample tracker(NControlType::Tracker, 100, 20);
    tracker.SetFlag(NControlFlag::TrackerValueBox);
    tracker.values = {1.0};
    const auto b = Paint(style, tracker);
    EXPECT_EQ(Text(b->PixelAt(68, 10)), Text(PaintStyle::Green));
    EXPECT_EQ(Text(b->PixelAt(69, 10)), Text(PaintStyle::Blue)) << "no column between scale and box goes unpainted";
    EXPECT_EQ(Text(b->PixelAt(70, 10)), Text(PaintStyle::Blue));
    EXPECT_EQ(Text(b->PixelAt(99, 10)), Text(PaintStyle::Blue));

    NRect rect;
    EXPECT_EQ(style.GetTrackerValueRect(rect, &tracker), (NRect{70, 0, 99, 19}));
    NRect frame, client;
    style.GetClientRects(&tracker, frame, client);
    EXPECT_EQ(frame, (NRect{70, 0, 99, 19}));
    EXPECT_EQ(client, frame);
    // Usable width 100 - 30 - 1 = 69.
    EXPECT_DOUBLE_EQ(style.GetTrackerPosition(&tracker, 69), 1.0);

    // 38 pixels is less than 1.3 x 30: no box, and the client rectangles are the bordered ones.
    tracker.width = 38;
    EXPECT_EQ(style.GetTrackerValueRect(rect, &tracker), (NRect{0, 0, -1, -1}));
    style.GetClientRects(&tracker, frame, client);
    EXPECT_EQ(client, (NRect{2, 3, 35, 16}));
    const auto narrow = Paint(style, tracker);
    EXPECT_EQ(Text(narrow->PixelAt(37, 10)), Text(PaintStyle::Green)) << "the scale runs to the end";
}

TEST(NTexturedStylePainting, TrackerPositionAndItsZeroSpan) {
    PaintStyle style([](NTexturedStyle::Tables& t) { t.tracker.borderSize = 5; });
    Sample tracker(NControlType::Tracker, 110, 10);
    EXPECT_DOUBLE_EQ(style.GetTrackerPosition(&tracker, 5), 0.0);
    EXPECT_DOUBLE_EQ(style.GetTrackerPosition(&tracker, 105), 1.0);
    EXPECT_LT(style.GetTrackerPosition(&tracker, 0), 0.0);
    // Exactly twice the border wide: no scale, position 0 rather than a division by zero.
    tracker.width = 10;
    for (const int32_t x : {0, 5, 9}) {
        const double p = style.GetTrackerPosition(&tracker, x);
        EXPECT_TRUE(std::isfinite(p)) << x;
        EXPECT_EQ(p, 0.0);
    }
}

// The selector's centre: below the dial's centre at value 0 with base angle 0, straight above it at 0.5.
TEST(NTexturedStylePainting, RotatorSelectorPlacement) {
    PaintStyle style([](NTexturedStyle::Tables& t) {
        t.rotator.image = NTexturedStyleTestSupport::PictureElement(32, 32, PaintStyle::Red);
        t.rotator.selector = NTexturedStyleTestSupport::PictureElement(4, 4, PaintStyle::Green);
        t.rotator.valueButton = FlatElement(NColor{}, 10, 16);
        t.rotator.baseAngle = 0.0;
        t.rotator.selectorRatio = 0.5;
    });
    // 64 x 80 with a value button 16 high: centre (32, 32); the 32 x 32 image fitted to 64 x 64 from
    // (0, 0) to (64, 64); radius 32 x 0.5 = 16.
    Sample rotator(NControlType::Rotator, 64, 80);
    const struct {
        double value;
        int32_t cx;
        int32_t cy;
    } cases[] = {{0.0, 32, 48}, {0.5, 32, 16}, {0.25, 16, 32}, {0.75, 48, 32}, {1.0, 32, 48}};
    for (const auto& c : cases) {
        rotator.values = {c.value};
        const auto b = Paint(style, rotator);
        // A 4 x 4 selector centred there covers (c - 2) to (c + 1).
        EXPECT_TRUE(Near(b->PixelAt(c.cx - 2, c.cy - 2), PaintStyle::Green)) << c.value;
        EXPECT_TRUE(Near(b->PixelAt(c.cx + 1, c.cy + 1), PaintStyle::Green)) << c.value;
        EXPECT_TRUE(Near(b->PixelAt(c.cx + 2, c.cy + 2), PaintStyle::Red)) << c.value;
        EXPECT_EQ(Text(b->PixelAt(32, 70)), Text(Background)) << "below the image";
    }
    NRect frame, client;
    style.GetClientRects(&rotator, frame, client);
    EXPECT_EQ(frame, (NRect{0, 0, 63, 79}));
}

TEST(NTexturedStylePainting, ScrollBarLocatorAndCursorZones) {
    PaintStyle style([](NTexturedStyle::Tables& t) {
        t.hScrollBar.image = FlatElement(PaintStyle::Red);
        t.hScrollBar.locator = FlatElement(PaintStyle::Green);
        t.hScrollBar.arrowSize = 12;
        t.hScrollBar.minimalLocatorLength = 9;
        t.vScrollBar = {};
        t.vScrollBar.image = FlatElement(PaintStyle::Red);
        t.vScrollBar.locator = FlatElement(PaintStyle::Blue);
        t.vScrollBar.arrowSize = 7;
    });
    Sample bar(NControlType::HScrollBar, 200, 16);
    bar.locatorFirst = 50;
    bar.locatorLast = 80;
    const auto b = Paint(style, bar);
    EXPECT_EQ(bar.updatedWith, (std::pair<int32_t, int32_t>{12, 9})) << "the locator is updated first";
    EXPECT_EQ(Text(b->PixelAt(49, 8)), Text(PaintStyle::Red));
    EXPECT_EQ(Text(b->PixelAt(50, 8)), Text(PaintStyle::Green));
    EXPECT_EQ(Text(b->PixelAt(80, 15)), Text(PaintStyle::Green));
    EXPECT_EQ(Text(b->PixelAt(81, 8)), Text(PaintStyle::Red));

    const struct {
        int32_t x;
        NStdCursor expected;
    } zones[] = {{0, NStdCursor::Link},   {11, NStdCursor::Link}, {12, NStdCursor::Arrow}, {49, NStdCursor::Arrow},
                 {50, NStdCursor::Move},  {80, NStdCursor::Move}, {81, NStdCursor::Arrow}, {188, NStdCursor::Arrow},
                 {189, NStdCursor::Link}, {199, NStdCursor::Link}};
    for (const auto& z : zones) EXPECT_EQ(style.GetScrollBarCursor(&bar, z.x, 3, 0), z.expected) << z.x;
    bar.dragging = true;
    for (const auto& z : zones) EXPECT_EQ(style.GetScrollBarCursor(&bar, z.x, 3, 0), NStdCursor::Move) << z.x;

    // A vertical bar measures down its height with its own arrow size.
    Sample vertical(NControlType::VScrollBar, 16, 100);
    vertical.locatorFirst = 30;
    vertical.locatorLast = 40;
    EXPECT_EQ(style.GetScrollBarCursor(&vertical, 50, 6, 0), NStdCursor::Link);
    EXPECT_EQ(style.GetScrollBarCursor(&vertical, 50, 35, 0), NStdCursor::Move);
    EXPECT_EQ(style.GetScrollBarCursor(&vertical, 3, 94, 0), NStdCursor::Link);
    const auto v = Paint(style, vertical);
    EXPECT_EQ(Text(v->PixelAt(8, 29)), Text(PaintStyle::Red));
    EXPECT_EQ(Text(v->PixelAt(8, 30)), Text(PaintStyle::Blue));
}

// The grip: a triangle in the drawer's shape colour at alpha ((255 + 1) x 180) >> 8 = 180 over the frame.
TEST(NTexturedStylePainting, ResizeGripColour) {
    PaintStyle style([](NTexturedStyle::Tables& t) { t.window.frame = FlatElement(PaintStyle::Red); });
    Sample window(NControlType::Window, 40, 30);
    window.captionType = NCaptionType::None;
    window.SetFlag(NControlFlag::ResizableHorizontally, false);
    window.SetFlag(NControlFlag::ResizableVertically, false);
    const auto plain = Paint(style, window);
    EXPECT_EQ(Text(plain->PixelAt(36, 26)), Text(PaintStyle::Red)) << "not resizable: no grip";

    window.SetFlag(NControlFlag::ResizableVertically);
    const auto b = Paint(style, window);
    const NColor shape = PaintStyle::ShapeColor;
    auto blend = [](uint8_t src, uint8_t dst) { return uint8_t((src * 180 + dst * (255 - 180)) / 255); };
    const NColor expected{blend(shape.blue, 0), blend(shape.green, 0), blend(shape.red, 255), 255};
    const NColor got = b->PixelAt(36, 26);  // inside (33, 27), (37, 27), (37, 23)
    EXPECT_NEAR(got.red, expected.red, 2);
    EXPECT_NEAR(got.green, expected.green, 2);
    EXPECT_NEAR(got.blue, expected.blue, 2);
    EXPECT_EQ(Text(b->PixelAt(37, 28)), Text(PaintStyle::Red)) << "below the grip";
    EXPECT_EQ(Text(b->PixelAt(32, 24)), Text(PaintStyle::Red)) << "left of the grip";
}

// The mark in (0, 0, checkboxiconsize, h - 1): the check box's own picture when it has one for its
// state, else the set's element for the state; a radio button uses the radio set.
TEST(NTexturedStylePainting, CheckBoxOwnPictureAndStateElements) {
    PaintStyle style([](NTexturedStyle::Tables& t) {
        t.checkBox.image = FlatElement(PaintStyle::Red);
        t.checkBox.on = FlatElement(PaintStyle::Green);
        t.checkBox.off = FlatElement(PaintStyle::Blue);
        t.checkBox.grayed = FlatElement(PaintStyle::Grey);
        t.radioButton.image = FlatElement(PaintStyle::Yellow);
        t.radioButton.on = FlatElement(PaintStyle::Blue);
    });
    Sample box(NControlType::CheckBox, 60, 12);  // checkboxiconsize is 12: columns 0 to 12
    const struct {
        int32_t checkState;
        NColor mark;
    } marks[] = {{0, PaintStyle::Blue}, {1, PaintStyle::Green}, {2, PaintStyle::Grey}};
    for (const auto& m : marks) {
        box.checkState = m.checkState;
        const auto b = Paint(style, box);
        EXPECT_EQ(Text(b->PixelAt(0, 5)), Text(m.mark)) << m.checkState;
        EXPECT_EQ(Text(b->PixelAt(12, 5)), Text(m.mark)) << m.checkState;
        EXPECT_EQ(Text(b->PixelAt(13, 5)), Text(PaintStyle::Red)) << m.checkState;
    }

    // Its own 8 x 8 picture for "on", drawn whole and centred in the 13 x 12 mark rectangle.
    box.checkState = 1;
    box.ownPicture = std::make_unique<NBitmap>(NVector2DT<int>{8, 8}, false);
    std::fill_n(box.ownPicture->Pixels(), 64, PaintStyle::Cyan);
    auto b = Paint(style, box);
    EXPECT_TRUE(Near(b->PixelAt(6, 6), PaintStyle::Cyan));
    EXPECT_EQ(Text(b->PixelAt(0, 6)), Text(PaintStyle::Red)) << "no style mark under the own picture";
    EXPECT_EQ(box.askedState, 1);

    box.ownPicture.reset();
    box.radio = true;
    b = Paint(style, box);
    EXPECT_EQ(Text(b->PixelAt(5, 5)), Text(PaintStyle::Blue));
    EXPECT_EQ(Text(b->PixelAt(30, 5)), Text(PaintStyle::Yellow));
}

// The expander: a filled circle and its outline of radius r - 2 about the rectangle's centre, the
// horizontal bar, and the vertical one while collapsed, drawn into the drawer's bitmap at its origin.
TEST(NTexturedStylePainting, TreeExpanderCircleAndCross) {
    PaintStyle style([](NTexturedStyle::Tables& t) {
        t.tree.lineColor = PaintStyle::Blue;
        t.tree.fillColor = PaintStyle::Grey;
        t.tree.parentCrossOffset = 3;
    });
    Sample tree(NControlType::TreeControl, 40, 40);
    NBitmap bitmap(NVector2DT<int>{40, 40}, false);
    auto paint = [&](NDrawer& drawer, bool expanded) {
        std::fill_n(bitmap.Pixels(), 1600, Background);
        // Rectangle 0..12: centre (6, 6), r = 6, circle radius 4; bars from 3 to 8 at row and column 6.
        style.DrawTreeExpander(&tree, drawer, NRect{0, 0, 12, 12}, 6, 6, expanded);
    };
    NDrawerUsingStyle<NDrawerToNBitmap> drawer(&bitmap, &style, &tree, NVisualState::Enabled, 0, false);
    paint(drawer, false);
    const struct {
        int32_t x, y;
        NColor expected;
        const char* name;
    } collapsed[] = {
        {3, 6, PaintStyle::Blue, "bar start"},    {8, 6, PaintStyle::Blue, "bar end"},
        {9, 6, PaintStyle::Grey, "after bar"},    {6, 3, PaintStyle::Blue, "vertical bar"},
        {6, 8, PaintStyle::Blue, "vertical end"}, {4, 4, PaintStyle::Grey, "fill"},
        {6, 2, PaintStyle::Blue, "circle top"},   {6, 12, Background, "outside"},
    };
    for (const auto& p : collapsed) EXPECT_TRUE(Near(bitmap.PixelAt(p.x, p.y), p.expected)) << p.name;
    paint(drawer, true);
    EXPECT_TRUE(Near(bitmap.PixelAt(6, 4), PaintStyle::Grey)) << "expanded: no vertical bar";
    EXPECT_TRUE(Near(bitmap.PixelAt(4, 6), PaintStyle::Blue));

    // A sub-drawer at (20, 10) draws there; a drawer without a bitmap draws nothing.
    NDrawer sub(&drawer, 20, 10);
    paint(sub, false);
    EXPECT_TRUE(Near(bitmap.PixelAt(26, 13), PaintStyle::Blue));
    EXPECT_EQ(Text(bitmap.PixelAt(6, 3)), Text(Background));
    NDrawer nowhere;
    style.DrawTreeExpander(&tree, nowhere, NRect{0, 0, 12, 12}, 6, 6, false);
    style.DrawTreeLine(&tree, nowhere, 0, 0, 10, 0);
    NDrawerUsingStyle<NDrawerToNBitmap> measuring(nullptr, &style, &tree, NVisualState::Enabled, 0, false);
    style.DrawTreeExpander(&tree, measuring, NRect{0, 0, 12, 12}, 6, 6, false);

    // The dotted line alternates the line colour and half its alpha, at the sub-drawer's origin.
    std::fill_n(bitmap.Pixels(), 1600, NColor{0, 0, 0, 255});
    style.DrawTreeLine(&tree, sub, 0, 20, 9, 20);
    EXPECT_TRUE(Near(bitmap.PixelAt(20, 30), PaintStyle::Blue));
    EXPECT_EQ(bitmap.PixelAt(21, 30).red, 0);
    EXPECT_NEAR(bitmap.PixelAt(21, 30).blue, 128, 1);
}

// Every kind in every visual state, kept as artefacts/NTexturedStyle_contact_sheet.png. Kinds that paint
// must differ from what lies behind them, and a disabled cell from the enabled one.
TEST(NTexturedStylePainting, ContactSheetOfEveryKindInEveryState) {
    PaintStyle style(NTexturedStyleTestSupport::FillEveryKind);
    constexpr int32_t cellW = 72, cellH = 40, gap = 4;
    NBitmap sheet(NVector2DT<int>{16 * (cellW + gap) + gap, NControlTypeCount * (cellH + gap) + gap}, false);
    std::fill_n(sheet.Pixels(), sheet.Width() * sheet.Height(), NColor{255, 255, 255, 255});
    NDrawerToNBitmap sheetDrawer(sheet);
    for (int32_t kind = 0; kind < NControlTypeCount; ++kind) {
        for (uint8_t state = 0; state < 16; ++state) {
            Sample control(NControlType(kind), cellW, cellH);
            control.state = state;
            control.captionType = kind == 2 || kind == 3 ? NCaptionType::Normal : NCaptionType::None;
            control.caption = NString("Caption");
            control.values = {0.25, 0.75};
            control.checkState = state % 3;
            control.locatorFirst = 20;
            control.locatorLast = 40;
            if (kind == int(NControlType::Window)) control.SetFlag(NControlFlag::ResizableHorizontally);
            const auto cell = Paint(style, control);
            const bool paints = kind != 0 && kind != 1 && kind != 5;
            int32_t changed = 0;
            for (int32_t i = 0; i < cellW * cellH; ++i) changed += cell->Pixels()[i] != Background;
            EXPECT_EQ(changed > 0, paints) << "kind " << kind << " state " << int(state);
            sheetDrawer.BitBlt(NRect{gap + state * (cellW + gap), gap + kind * (cellH + gap),
                                     gap + state * (cellW + gap) + cellW - 1, gap + kind * (cellH + gap) + cellH - 1},
                               *cell, {0, 0}, 255, NColorOp::Copy);
        }
        if (kind == 0 || kind == 1 || kind == 5) continue;
        const auto enabled = [&] {
            Sample c(NControlType(kind), cellW, cellH);
            c.state = NVisualState::Enabled;
            return Paint(style, c);
        }();
        Sample off(NControlType(kind), cellW, cellH);
        off.state = 0;
        const auto disabled = Paint(style, off);
        EXPECT_FALSE(std::equal(enabled->Pixels(), enabled->Pixels() + cellW * cellH, disabled->Pixels())) << kind;
    }
    NFile::CreatePath(NString("artefacts"));
    NStdFileStream out(NString("artefacts/NTexturedStyle_contact_sheet.png"),
                       NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    sheet.SavePNG(out);
}

}  // namespace
