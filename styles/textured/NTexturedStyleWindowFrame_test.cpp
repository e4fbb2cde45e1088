// A top-level window's frame painted by the textured style: the background element alone without a caption,
// and with one the caption band of its size, painted before the background (which then stays below it) or
// over it. Where a press starts a move of a window that moves only on the style's areas.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/windows/NGuiTestSupport.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

namespace {

constexpr NColor windowFrameBehind{1, 2, 3, 255};  // what lies behind the window
constexpr NColor windowFrameBand{0, 255, 0, 128};  // half-transparent green: shows what it covers
constexpr int32_t windowFrameBandHeights[3] = {6, 10, 14};

std::unique_ptr<NBitmap> WindowFramePaint(NTexturedStyle& style, NTexturedStyleTestSupport::Sample& window) {
    auto bitmap = std::make_unique<NBitmap>(NVector2DT<int>{window.width, window.height}, false);
    std::fill_n(bitmap->Pixels(), window.width * window.height, windowFrameBehind);
    NDrawerUsingStyle<NDrawerToNBitmap> drawer(bitmap.get(), &style, &window, window.state, 0, false);
    style.PaintBackground(&window, drawer, 0);
    return bitmap;
}

TEST(NTexturedStyleWindowFrame, CaptionBandAndBackgroundInTheirOrder) {
    struct Case {
        const char* name;
        int32_t captionType;
        int32_t bandFirst;
        int32_t bandHeight;  // 0: no band
        bool redUnderBand;   // the background shows through the band
    } const cases[] = {
        {"no caption: background only", 0, 0, 0, false},
        {"caption type out of range: background only", 7, 0, 0, false},
        {"small caption over the background", 1, 0, 6, true},
        {"normal caption over the background", 2, 0, 10, true},
        {"large caption, band first", 3, 1, 14, false},
        {"normal caption, band first", 2, 1, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NTexturedStyleTestSupport::PaintStyle style([&](NTexturedStyle::Tables& t) {
            t.window.frame = NTexturedStyleTestSupport::FlatElement(NTexturedStyleTestSupport::PaintStyle::Red);
            for (int32_t k = 0; k < 3; ++k) {
                NTexturedStyle::CaptionElement& caption = t.window.captions[k];
                static_cast<NTexturedStyle::Element&>(caption) =
                    NTexturedStyleTestSupport::FlatElement(windowFrameBand, 0, windowFrameBandHeights[k]);
                caption.captionImageHeight = windowFrameBandHeights[k];
                caption.captionHeight = windowFrameBandHeights[k];
                caption.backgroundUnderCaption = c.bandFirst;
            }
        });
        NTexturedStyleTestSupport::Sample window(NControlType::Window, 40, 30);
        window.captionType = static_cast<NCaptionType>(c.captionType);
        window.SetFlag(NControlFlag::ResizableHorizontally, false);
        window.SetFlag(NControlFlag::ResizableVertically, false);
        const auto painted = WindowFramePaint(style, window);
        const NColor below = painted->PixelAt(20, 25);
        EXPECT_EQ(below.red, 255);
        EXPECT_EQ(below.green, 0);
        if (c.bandHeight == 0) {
            const NColor top = painted->PixelAt(20, 0);
            EXPECT_EQ(top.red, 255);
            EXPECT_EQ(top.green, 0);
            continue;
        }
        const NColor inBand = painted->PixelAt(20, c.bandHeight - 1);
        const NColor underBand = painted->PixelAt(20, c.bandHeight);
        // The band's green is there; under it lies the background or what was behind the window.
        EXPECT_GT(inBand.green, 100);
        if (c.redUnderBand) {
            EXPECT_GT(inBand.red, 100);
        } else {
            EXPECT_LT(inBand.red, 20);
        }
        EXPECT_EQ(underBand.red, 255);
        EXPECT_EQ(underBand.green, 0);
    }
}

// A press on a window without a caption moves it inside the top border of its client rectangle: the kind's
// border, or the window border metric for a window whose border the system draws. With a caption the band
// is the caption height with its top border, also when the system draws the border. The press arrives
// through the window system; the band's last row moves the window, the row below does not.
TEST(NTexturedStyleWindowFrame, APressMovesAWindowInsideItsDragBand) {
    constexpr int32_t kindBorder = 3;
    constexpr int32_t systemBorder = 9;
    constexpr int32_t captionHeight = 10;
    constexpr int32_t captionTopBorder = 4;
    struct Case {
        const char* name;
        bool systemBorder;
        bool caption;
        int32_t y;
        bool moves;
    } const cases[] = {
        {"own border: last row of the band", false, false, kindBorder - 1, true},
        {"own border: below the band", false, false, kindBorder, false},
        {"system border: below the kind's border, inside the metric", true, false, kindBorder + 2, true},
        {"system border: last row of the band", true, false, systemBorder - 1, true},
        {"system border: below the band", true, false, systemBorder, false},
        {"caption, system border: in the top border below the caption height", true, true,
         captionHeight + captionTopBorder - 1, true},
        {"caption, system border: below the band", true, true, captionHeight + captionTopBorder, false},
    };
    struct BorderStyle : NTexturedStyleTestSupport::PaintStyle {
        BorderStyle()
            : PaintStyle([](NTexturedStyle::Tables& t) {
                  t.kindFrames[int32_t(NControlType::Window)] = {kindBorder, kindBorder, 0, 0};
                  t.window.captions[1].captionHeight = captionHeight;
                  t.window.captions[1].topBorder = captionTopBorder;
              }) {
            metrics_[int32_t(NStyleMetric::WindowBorderSizeX)] = systemBorder;
            metrics_[int32_t(NStyleMetric::WindowBorderSizeY)] = systemBorder;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* style = new BorderStyle;
        NGuiTestSupport::Session session(style);
        auto window = NGuiTestSupport::MakeWindow(NString("win"), 10, 10, 120, 80);
        window->captionType = c.caption ? NCaptionType::Normal : NCaptionType::None;
        window->captionFlags = 0;  // a caption bar without buttons
        window->SetFlag(NControlFlag::ResizableHorizontally, false);
        window->SetFlag(NControlFlag::ResizableVertically, false);
        window->SetFlag(NControlFlag::SystemBorder, c.systemBorder);
        ASSERT_TRUE(window->GetFlag(NControlFlag::MoveOnlyOnStyleAreas));
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        NGuiTestSupport::Mouse(session.System(), window.get(), NSystemEvent::LeftDown, 60, c.y,
                               NSystemEvent::LeftButton);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        EXPECT_EQ(window->GetFlag(NControlFlag::BeingMoved), c.moves);
        NGuiTestSupport::Mouse(session.System(), window.get(), NSystemEvent::LeftUp, 60, c.y);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        window.reset();
    }
}

}  // namespace
