// The signal generator viewer: its picture of the wave table (centre line, one filled column and one curve
// step per pixel column), and the phase it edits with drags, double clicks and the wheel.

#include "shapes/gui/NSignalGeneratorViewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/graphs/NGraphTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"

using namespace NGuiTestSupport;
using NGraphTestSupport::RecordingDrawer;

namespace {

struct SignalGeneratorViewerCounter : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

// The y position the viewer gives table position k of a w-column curve in a client rectangle.
double SignalGeneratorViewerY(const float* table, int32_t k, int32_t w, int32_t b, int32_t h) {
    const float p = static_cast<float>(k) * (1.0f / static_cast<float>(w)) * 8192.0f;
    const int32_t i = static_cast<int32_t>(p);
    const float f = p - static_cast<float>(i);
    const float v = (1.0f - f) * table[i % 8192] + f * table[i % 8192 + 1];
    return (b - 5) - (static_cast<double>(h) * v + h);
}

class SignalGeneratorViewerTest : public ::testing::Test {
protected:
    SignalGeneratorViewerTest() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 400, 300);
        viewer = new NSignalGeneratorViewer(window.get(), u"Viewer", NSignalGeneratorHolder(generator),
                                            &generator.Operations.Phase);
        viewer->x = 10;
        viewer->y = 20;
        viewer->width = 200;
        viewer->height = 100;
        viewer->UpdateWindowPosition();
        viewer->clientRect = NRect{0, 0, 199, 99};
        NEventBase::ConnectMember(&viewer->changed, &changes, &SignalGeneratorViewerCounter::On);
    }
    ~SignalGeneratorViewerTest() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    // Hands the viewer a mouse event at (x, y) of the control.
    int32_t Send(uint32_t type, int32_t x, int32_t y, int32_t wheel = 0) {
        NSystemEvent event;
        event.type = type;
        event.x = viewer->windowX + x;
        event.y = viewer->windowY + y;
        event.wheel = wheel;
        return viewer->OnEvent(&event);
    }
    int32_t Changes() {
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        return changes.count;
    }

    NSignalGenerator generator;
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NSignalGeneratorViewer* viewer = nullptr;
    SignalGeneratorViewerCounter changes;
};

TEST_F(SignalGeneratorViewerTest, IsAPhaseHandleWithoutTabStop) {
    EXPECT_EQ(viewer->controlType, NControlType::NoBackground);
    EXPECT_FALSE(viewer->GetFlag(NControlFlag::TabStop));
    EXPECT_EQ(&viewer->generator.Get(), &generator);
    EXPECT_EQ(viewer->GetGrowDirections(), 3);
    int32_t w = 0, h = 0;
    viewer->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, viewer->GetStyle()->ScaleY(92));
    EXPECT_EQ(viewer->GetCursorAt(5, 5), static_cast<int32_t>(NStdCursor::ArrowLR));
    Send(NSystemEvent::LeftDown, 50, 50);
    EXPECT_EQ(viewer->GetCursorAt(5, 5), static_cast<int32_t>(NStdCursor::Hollow));
    Send(NSystemEvent::LeftUp, 50, 50);
    viewer->phase = nullptr;
    EXPECT_EQ(viewer->GetCursorAt(5, 5), static_cast<int32_t>(NStdCursor::Arrow));
}

TEST_F(SignalGeneratorViewerTest, DrawsEveryColumnFromTheTable) {
    // w = 8192: one table sample per column, f = 0.
    generator.Operations.Skew = 0.3;  // not symmetric, so a misplaced column shows
    generator.ComputeWaveTable();
    const int32_t l = 3, t = 2, r = l + 8192 + 9, b = t + 9 + 2 * 40;
    viewer->clientRect = NRect{l, t, r, b};
    RecordingDrawer drawer;
    viewer->Paint(drawer);
    const float* table = generator.Table();
    const int32_t mid = (t + b) / 2, h = 40, w = 8192;
    const auto fills = drawer.Of('f');
    const auto lines = drawer.Of('l');
    ASSERT_EQ(fills.size(), size_t(w));
    ASSERT_EQ(lines.size(), size_t(w) + 1);
    const uint32_t a = drawer.shape.alpha;
    EXPECT_EQ(lines[0].y1, mid);
    EXPECT_EQ(lines[0].x1, l + 5);
    EXPECT_EQ(lines[0].x2, r - 5);
    EXPECT_EQ(lines[0].colour.alpha, ((a + 1) * 80) >> 8);
    EXPECT_EQ(fills[0].colour.alpha, ((a + 1) * 100) >> 8);
    EXPECT_EQ(lines[1].colour.alpha, ((a + 1) * 200) >> 8);
    EXPECT_EQ(lines[1].colour.red, drawer.shape.red);
    for (int32_t k = 0; k < w; ++k) {
        const double y = (b - 5) - (static_cast<double>(h) * table[k] + h);
        const int32_t yi = static_cast<int32_t>(std::floor(y)) + (y - std::floor(y) >= 0.5 ? 1 : 0);
        ASSERT_EQ(fills[k].x1, l + 5 + k);
        ASSERT_EQ(fills[k].y1, std::min(mid, yi)) << k;
        ASSERT_EQ(fills[k].y2, std::max(mid, yi)) << k;
        ASSERT_DOUBLE_EQ(lines[k + 1].y2, y) << k;
    }
    // The curve starts where the first column's value lies.
    EXPECT_DOUBLE_EQ(lines[1].y1, (b - 5) - (static_cast<double>(h) * table[0] + h));
}

// A bitmap drawer whose style colour "shape" is opaque white.
class SignalGeneratorViewerBitmapDrawer : public NDrawerToNBitmap {
public:
    using NDrawerToNBitmap::NDrawerToNBitmap;
    NColor GetColor(int32_t) override { return NColor::FromRGBA(255, 255, 255, 255); }
};

TEST_F(SignalGeneratorViewerTest, PixelsFollowTheTable) {
    generator.value = 3.0;  // a shape with steep edges
    generator.Operations.Phase = 0.2;
    generator.ComputeWaveTable();
    const int32_t width = 120, height = 61;
    NBitmap bitmap(NVector2DT<int>{width, height}, false);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bitmap.PixelAt(x, y) = NColor::FromRGBA(0, 0, 0, 255);
    viewer->clientRect = NRect{0, 0, width - 1, height - 1};
    SignalGeneratorViewerBitmapDrawer drawer(bitmap);
    viewer->Paint(drawer);
    const int32_t w = width - 1 - 9, h = (height - 1 - 9) / 2, mid = (height - 1) / 2, b = height - 1;
    for (int32_t x = 5; x <= width - 6; ++x) {
        const double y = SignalGeneratorViewerY(generator.Table(), x - 5, w, b, h);
        const int32_t yi = static_cast<int32_t>(std::floor(y)) + (y - std::floor(y) >= 0.5 ? 1 : 0);
        const int32_t low = std::min(mid, yi), high = std::max(mid, yi);
        for (int32_t row = low; row <= high; ++row) ASSERT_GT(bitmap.PixelAt(x, row).red, 0) << x << "," << row;
        // Nothing far from the filled column: the curve's smoothing reaches one pixel further at most, and
        // the line from the previous column spans the rows between the two.
        const double previous = x > 5 ? SignalGeneratorViewerY(generator.Table(), x - 6, w, b, h) : y;
        const int32_t top = static_cast<int32_t>(std::floor(std::min({double(low), y, previous}))) - 2;
        const int32_t bottom = static_cast<int32_t>(std::ceil(std::max({double(high), y, previous}))) + 2;
        for (int32_t row = 0; row < height; ++row)
            if (row < top || row > bottom) {
                ASSERT_EQ(bitmap.PixelAt(x, row).red, 0) << x << "," << row;
            }
    }
    // The centre line and the curve stop 5 pixels from the edges.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x : {0, 1, 2, 3, width - 1, width - 2, width - 3, width - 4})
            ASSERT_EQ(bitmap.PixelAt(x, row).red, 0) << x << "," << row;
}

TEST_F(SignalGeneratorViewerTest, DefaultSineRisesThenFalls) {
    RecordingDrawer drawer;
    viewer->Paint(drawer);  // client 0..199 x 0..99: w = 190, h = 45, mid = 49
    const auto fills = drawer.Of('f');
    ASSERT_EQ(fills.size(), 190u);  // columns l + 5 .. r - 5, one per k = 0 .. w - 1
    const int32_t w = 190, h = 45;
    for (size_t k = 0; k < fills.size(); ++k) {
        const double y = SignalGeneratorViewerY(generator.Table(), int32_t(k), w, 99, h);
        const int32_t yi = static_cast<int32_t>(std::floor(y)) + (y - std::floor(y) >= 0.5 ? 1 : 0);
        ASSERT_EQ(fills[k].y1, std::min(49, yi)) << k;
        ASSERT_EQ(fills[k].y2, std::max(49, yi)) << k;
    }
    EXPECT_NEAR(fills[0].y1, 94 - h, 1);     // middle height
    EXPECT_EQ(fills[w / 4].y1, 94 - 2 * h);  // top
    EXPECT_EQ(fills[3 * w / 4].y2, 94);      // bottom
}

TEST_F(SignalGeneratorViewerTest, SilentTableDrawsAFlatLineAndSmallViewersOnlyTheCentre) {
    generator.Mode = 1;
    for (float& amplitude : generator.HarmonicsX) amplitude = 0.0f;
    generator.ComputeWaveTable();
    RecordingDrawer drawer;
    viewer->Paint(drawer);
    for (const auto& fill : drawer.Of('f')) {
        EXPECT_EQ(fill.y1, 49);
        EXPECT_EQ(fill.y2, 94 - 45);
    }
    struct Case {
        NRect client;
        size_t figures;
    };
    const Case cases[] = {{{0, 0, 9, 99}, 1}, {{0, 0, 199, 9}, 1}, {{0, 0, 10, 10}, 1}, {{5, 5, 4, 99}, 0}};
    for (const Case& c : cases) {
        viewer->clientRect = c.client;
        RecordingDrawer small;
        viewer->Paint(small);
        EXPECT_EQ(small.figures.size(), c.figures);
    }
}

TEST_F(SignalGeneratorViewerTest, DragAcrossTheWidthTurnsByOneCycleAndKeepsThePointer) {
    generator.Operations.Phase = -0.5;
    system.SetWindowCursorPos(window.get(), {viewer->windowX + 20, viewer->windowY + 30});
    Send(NSystemEvent::LeftDown, 20, 30);
    EXPECT_EQ(Changes(), 0);
    Send(NSystemEvent::MouseMove, 20 + 100, 35);
    Send(NSystemEvent::MouseMove, 20 + 100, 30);
    EXPECT_DOUBLE_EQ(generator.Operations.Phase, 0.5);
    NVector2DT<int> pointer;
    system.GetWindowCursorPos(window.get(), pointer);
    EXPECT_EQ(pointer.x, viewer->windowX + 20);
    EXPECT_EQ(pointer.y, viewer->windowY + 30);
    EXPECT_EQ(Changes(), 2);
    // Clamped at the end of the range.
    Send(NSystemEvent::MouseMove, 20 + 150, 30);
    EXPECT_EQ(generator.Operations.Phase, 1.0);
    Send(NSystemEvent::LeftUp, 20, 30);
    Send(NSystemEvent::MouseMove, 20 - 100, 30);
    EXPECT_EQ(generator.Operations.Phase, 1.0);
    EXPECT_EQ(Changes(), 3);
    // A viewer without width has nothing to measure a turn against: the phase stays finite and unchanged.
    viewer->clientRect = NRect{0, 0, -1, -1};
    Send(NSystemEvent::LeftDown, 20, 30);
    Send(NSystemEvent::MouseMove, 60, 30);
    EXPECT_EQ(generator.Operations.Phase, 1.0);
    Send(NSystemEvent::LeftUp, 60, 30);
}

TEST_F(SignalGeneratorViewerTest, WheelAndDoubleClickMoveThePhase) {
    struct Case {
        double start;
        uint32_t type;
        int32_t wheel;
        double expected;
    };
    const Case cases[] = {
        {0.0, NSystemEvent::Wheel, 360, 0.03},     {0.0, NSystemEvent::Wheel, 60, 0.01},
        {0.0, NSystemEvent::Wheel, -60, -0.01},    {0.995, NSystemEvent::Wheel, 240, 1.0},
        {-0.999, NSystemEvent::Wheel, -120, -1.0}, {0.7, NSystemEvent::LeftDoubleClick, 0, 0.0},
    };
    int32_t expectedChanges = 0;
    for (const Case& c : cases) {
        generator.Operations.Phase = c.start;
        EXPECT_EQ(Send(c.type, 50, 50, c.wheel), 1);
        EXPECT_NEAR(generator.Operations.Phase, c.expected, 1e-12);
        EXPECT_EQ(Changes(), ++expectedChanges);
    }
}

TEST_F(SignalGeneratorViewerTest, WithoutAPhaseTheMouseIsIgnored) {
    viewer->phase = nullptr;
    generator.Operations.Phase = 0.25;
    Send(NSystemEvent::LeftDown, 20, 30);
    Send(NSystemEvent::MouseMove, 80, 30);
    Send(NSystemEvent::Wheel, 80, 30, 120);
    Send(NSystemEvent::LeftDoubleClick, 80, 30);
    EXPECT_FALSE(viewer->dragging);
    EXPECT_EQ(generator.Operations.Phase, 0.25);
    EXPECT_EQ(Changes(), 0);
}

}  // namespace
