// A window painted by the textured test style on the desktop window system, checked from the X server's
// side. With QD_SCREEN_DIR set (scripts/wine-screen-check.sh sets it), the test shows the window with a few
// controls, checks that its back buffer is what the style paints (the same tree painted off-screen by the
// style, and the style's colours at named points), writes the back buffer ("backbuffer.png") and the named
// points ("ready"), and waits until the script has taken its screenshot ("input-done"). Without it the test
// is skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"
#include "gui/win32/NWin32TestSupport.h"
#include "gui/win32/NWindowSystemMSWindows.h"
#include "styles/NBaseStyleTestSupport.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

namespace {

using NTexturedStyleTestSupport::Sample;

// The control painted through its style over what lies behind it in picture, then its sub-controls, each
// at its place in the window: what the window shows, without the window system.
void PaintOffscreen(NStyle& style, NControl& control, NBitmap& picture) {
    NBitmap own(NVector2DT<int>{control.width, control.height}, false);
    NRect all{0, 0, control.width - 1, control.height - 1};
    own.CopyRect(all, picture, NVector2DT<int>{control.windowX, control.windowY});
    {
        const uint8_t shadow = control.GetFlag(NControlFlag::TextShadow) ? style.GetTextShadowAlpha(&control) : 0;
        NDrawerUsingStyle<NDrawerToNBitmap> drawer(&own, &style, &control, control.GetVisualState(), shadow, false);
        control.PaintBackground(drawer);
        control.Paint(drawer);
    }
    NRect place{control.windowX, control.windowY, control.windowX + control.width - 1,
                control.windowY + control.height - 1};
    picture.CopyRect(place, own, NVector2DT<int>{0, 0});
    for (int32_t i = 0; i < control.children.Count(); ++i) PaintOffscreen(style, *control.children[i], picture);
}

NColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return NColor{b, g, r, 255}; }

std::string Rgb(const NColor& c) {
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}

// On the desktop a stretched picture goes through the system's stretched copy on the window's bitmaps, which
// rounds a few levels apart from our kernels; a part painted wrongly differs by far more.
bool ScreenNear(const NColor& a, const NColor& b) {
    constexpr int tolerance = 8;
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

TEST(StyledDesktop, AWindowOnTheScreenIsPaintedByTheStyle) {
    const char* directory = std::getenv("QD_SCREEN_DIR");
    if (directory == nullptr) GTEST_SKIP() << "QD_SCREEN_DIR not set (scripts/wine-screen-check.sh sets it)";
    const std::string dir = NWin32TestSupport::WindowsPath(directory);
    NBaseStyleTestSupport::UseTestFonts();

    auto* style = new NTexturedStyle;
    NBaseStyleTestSupport::LoadTestLibrary(*style, "TexturedTest");
    auto* system = new NWindowSystemMSWindows;
    auto root = std::make_unique<NWindows>(nullptr, style, system);
    NWindows::SetRoot(root.get());
    struct ClearRoot {
        ~ClearRoot() { NWindows::SetRoot(nullptr); }
    } clearRoot;

    const int32_t x = 160, y = 140, w = 320, h = 200;
    auto window = NGuiTestSupport::MakeWindow<NWindow>(NString(u"styled"), x, y, w, h);
    window->SetCaption(NString(u"Styled"), NCaptionType::Normal);
    struct Child {
        NControlType type;
        int32_t x, y, w, h;
    } const children[] = {{NControlType::Panel, 10, 30, 140, 90},
                          {NControlType::Button, 170, 30, 120, 30},
                          {NControlType::CheckBox, 170, 70, 20, 20},
                          {NControlType::Rotator, 220, 70, 40, 40},
                          {NControlType::Tracker, 10, 140, 200, 20}};
    for (const Child& c : children) {
        auto* control = new Sample(c.type, c.w, c.h, window.get());
        control->x = c.x;
        control->y = c.y;
        control->values = {0.5};
        control->checkState = 1;
    }
    window->Show(nullptr);
    window->InvalidateLayoutTree();
    system->Activate(window.get());
    NWin32TestSupport::Pump(10);
    window->UpdateWindow();
    NWin32TestSupport::Pump(10);

    NBitmap picture;
    ASSERT_TRUE(system->CaptureWindowBitmap(window.get(), picture));
    ASSERT_EQ(picture.Width(), w);
    ASSERT_EQ(picture.Height(), h);
    NWin32TestSupport::SavePicture(picture, dir + "\\backbuffer.png");

    // The same tree painted by the style alone.
    NBitmap offscreen(NVector2DT<int>{w, h}, false);
    std::fill_n(offscreen.Pixels(), w * h, NColor{0, 0, 0, 255});
    PaintOffscreen(*style, *window, offscreen);
    int32_t differing = 0;
    for (int32_t py = 0; py < h; ++py)
        for (int32_t px = 0; px < w; ++px) differing += !ScreenNear(picture.PixelAt(px, py), offscreen.PixelAt(px, py));
    EXPECT_EQ(differing, 0) << "pixels of the back buffer that the style did not paint so";
    NWin32TestSupport::SavePicture(offscreen, dir + "\\offscreen.png");

    // The style's own colours (styles/tests/data/TexturedTest.xml) where each part lies.
    const NControl& panel = *window->children[0];
    const struct Expected {
        NWin32TestSupport::NamedPoint point;
        NColor colour;
    } expected[] = {
        {{"caption-band", 3, 3}, Rgb(0x40, 0x50, 0x60)},
        {{"window-frame", 1, h - 2}, Rgb(0x20, 0x30, 0x40)},
        {{"panel", panel.windowX + 70, panel.windowY + 45}, Rgb(0x40, 0x60, 0x80)},
        {{"button", window->children[1]->windowX + 60, window->children[1]->windowY + 15}, Rgb(0x20, 0x60, 0xC0)},
        {{"check-box", window->children[2]->windowX + 2, window->children[2]->windowY + 2}, Rgb(0x80, 0x80, 0x80)},
        {{"rotator", window->children[3]->windowX + 8, window->children[3]->windowY + 20}, Rgb(0xFF, 0x00, 0x00)},
        {{"tracker", window->children[4]->windowX + 150, window->children[4]->windowY + 10}, Rgb(0x80, 0x80, 0x80)},
    };
    std::vector<NWin32TestSupport::NamedPoint> points;
    for (const Expected& e : expected) {
        EXPECT_TRUE(ScreenNear(picture.PixelAt(e.point.x, e.point.y), e.colour))
            << e.point.name << ": " << Rgb(picture.PixelAt(e.point.x, e.point.y)) << ", not " << Rgb(e.colour);
        points.push_back(e.point);
    }
    ASSERT_TRUE(NWin32TestSupport::WriteFileInOneStep(dir + "\\ready",
                                                      NWin32TestSupport::ScreenReport(x, y, w, h, picture, points)));
    const bool done = NWin32TestSupport::WaitForFile(dir + "\\input-done", 90000);
    NWin32TestSupport::Pump(5);
    EXPECT_TRUE(done) << "the screen check never finished";
    window.reset();
}

}  // namespace
