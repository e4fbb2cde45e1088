#include "controls/meters/NBarMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

constexpr NColor barGreen = NColor::FromRGBA(0, 200, 0);
constexpr NColor barBlue = NColor::FromRGBA(0, 0, 200);

// floor(x) + 1 when the fraction is at least one half: the rounding the segment positions use.
int32_t BarMeterHalfUp(double x) { return int32_t(std::floor(x + 0.5)); }

class BarMeters : public ::testing::Test {
protected:
    BarMeters() : session(new NTestStyle), system(session.System()) { window = MakeWindow(u"window", 0, 0, 240, 240); }

    // A meter at 20, y of the window's client area.
    NBarMeter* Add(int32_t width, int32_t height, int32_t y = 20) {
        return AddChild<NBarMeter>(window.get(), u"meter", 20, y, width, height);
    }
    void Show() {
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    NColor At(NBarMeter* meter, int32_t dx, int32_t dy) {
        return Pixel(system, window.get(), meter->windowX + meter->clientRect.left + dx,
                     meter->windowY + meter->clientRect.top + dy);
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
};

// Which segments a level range lights, on a bar 100 pixels long with pitch 2 (n = 49 steps): the columns
// (or rows up from the bottom) 0, 2, ... up to 2 x nearest(49 x end), starting at 2 x nearest(49 x start).
TEST_F(BarMeters, RangesLightTheSegmentsOfTheirSpan) {
    struct Case {
        const char* name;
        double start, end;
        int32_t first, last;  // offsets of the first and last lit segment; last < first: none
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"half", 0.0, 0.5, 0, 2 * BarMeterHalfUp(49 * 0.5)},
        {"one point", 0.3, 0.3, 2 * BarMeterHalfUp(49 * 0.3), 2 * BarMeterHalfUp(49 * 0.3)},
        {"silence", 0.0, 0.0, 0, -1},
        {"end below start", 0.6, 0.4, 0, -1},
        {"clipping is held at the end", 0.0, 1.7, 0, 98},
        {"infinite end", 0.0, inf, 0, 98},
        {"starts above the bar", 1.2, 2.0, 0, -1},
        {"NaN end", 0.0, nan, 0, -1},
        {"NaN start", nan, 0.5, 0, -1},
    };
    for (bool vertical : {false, true}) {
        NBarMeter* meter = vertical ? Add(8, 100) : Add(100, 8);
        NBarMeter::RangeColor range;
        range.ownColor = barGreen;
        meter->ranges.Add(&range);
        Show();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (vertical ? ", vertical" : ", horizontal"));
            *range.startLink.pointer = c.start;
            *range.endLink.pointer = c.end;
            meter->Invalidate();
            ASSERT_TRUE(Drain(system));
            for (int32_t k = 0; k < 100; ++k) {
                const NColor pixel = vertical ? At(meter, 3, 99 - k) : At(meter, k, 3);
                const bool lit = k % 2 == 0 && k >= c.first && k <= c.last;
                EXPECT_EQ(pixel == barGreen, lit) << "offset " << k;
            }
        }
        meter->ranges.Clear();
        delete meter;
    }
}

// Two colours split at 0.9: the segment at the split takes the second colour over the first; a range
// wholly below the split shows the first colour only; ranges paint in order, later ones on top; a
// disabled range is neither read nor painted; an own colour with alpha 0 gives way to the style colour.
TEST_F(BarMeters, ColoursSplitAndOrder) {
    NBarMeter* meter = Add(100, 8);
    NBarMeter::Range2Colors level;
    level.ownColor1 = barGreen;
    level.ownColor2 = barBlue;
    level.split = 0.9;
    *level.endLink.pointer = 1.0;
    NBarMeter::RangeColor mark;
    mark.ownColor = NColor{0, 0, 255, 0};  // alpha 0: the style's red is used
    mark.colorIndex = 5;
    *mark.startLink.pointer = 0.2;
    *mark.endLink.pointer = 0.2;
    meter->ranges.Add(&level);
    meter->ranges.Add(&mark);
    Show();
    const int32_t split = 2 * BarMeterHalfUp(49 * 0.9);
    const int32_t markAt = 2 * BarMeterHalfUp(49 * 0.2);
    for (int32_t k = 0; k <= 98; k += 2) {
        const NColor expected = k == markAt ? NColor::FromRGBA(255, 0, 0) : k >= split ? barBlue : barGreen;
        EXPECT_EQ(At(meter, k, 3), expected) << k;
    }

    *level.endLink.pointer = 0.5;
    mark.enabled = false;
    *mark.endLink.pointer = 0.8;
    meter->Invalidate();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(At(meter, markAt, 3), barGreen);
    EXPECT_EQ(mark.end, 0.2);  // not read while disabled
    for (int32_t k = 52; k <= 98; k += 2) EXPECT_NE(At(meter, k, 3), barBlue) << k;
    meter->ranges.Clear();
}

// Pitch 4 on a vertical bar: each lit segment is a line of the colour between two lines of its contrast
// colour; pitch 6 on a horizontal bar: gradients five pixels wide, the colour at their left.
TEST_F(BarMeters, WideSegments) {
    NBarMeter* vertical = Add(8, 101);
    vertical->segmentPitch = 4;
    NBarMeter::RangeColor range;
    range.ownColor = barGreen;
    *range.endLink.pointer = 1.0;
    vertical->ranges.Add(&range);
    Show();
    const NColor edge = NBarMeter::ContrastColor(barGreen);
    for (int32_t y = 100; y >= 4; y -= 4) {
        EXPECT_EQ(At(vertical, 3, y), edge) << y;
        EXPECT_EQ(At(vertical, 3, y - 1), barGreen) << y;
        EXPECT_EQ(At(vertical, 3, y - 2), edge) << y;
    }
    vertical->ranges.Clear();
    delete vertical;

    NBarMeter* horizontal = Add(61, 8, 150);
    horizontal->segmentPitch = 6;
    horizontal->ranges.Add(&range);
    Show();
    // The drawer's gradient rounds its end colours by a few steps.
    for (int32_t x : {0, 6, 54}) EXPECT_NEAR(At(horizontal, x, 3).green, barGreen.green, 6) << x;
    for (int32_t x : {4, 10, 58}) EXPECT_NEAR(At(horizontal, x, 3).green, edge.green, 6) << x;
    EXPECT_LT(At(horizontal, 5, 3).green, edge.green / 2);  // the gap between two segments
    horizontal->ranges.Clear();
}

TEST(BarMeterContrast, BrightColoursDarkenAndDarkOnesLighten) {
    struct Case {
        NColor in, out;
    };
    const Case cases[] = {
        {NColor{255, 255, 255, 255}, NColor{191, 191, 191, 255}},
        {NColor{0, 0, 0, 77}, NColor{64, 64, 64, 77}},
        {NColor{0, 100, 200, 255}, NColor{0, 68, 136, 255}},  // B, G, R: red 200, green 100
        {NColor{10, 0, 100, 9}, NColor{16, 0, 164, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(NBarMeter::ContrastColor(c.in), c.out);
}

// The optional text button sits at the bar's end and its clicks reach the notification event.
TEST_F(BarMeters, TextButtonNotifies) {
    struct Listener : NEventTarget {
        int32_t count = 0;
        void OnNotify(NOnNotifyParams*) { ++count; }
    } listener;
    auto* meter = new NBarMeter(window.get(), u"meter", true, true, 3, 32, 16);
    ASSERT_NE(meter->textButton, nullptr);
    EXPECT_EQ(meter->textButton->id, NString(u"text"));
    EXPECT_EQ(meter->textButton->minimalClientWidth, 32);
    EXPECT_EQ(meter->textButton->font, 3);
    NEventBase::ConnectMember(&meter->notification, &listener, &Listener::OnNotify);
    meter->textButton->Click(0, 0);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(listener.count, 1);
}

}  // namespace
