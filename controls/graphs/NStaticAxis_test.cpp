// The static axis: its construction, its minimal size, and its paint: a tick mark at every label on the side
// the settings choose, labels facing the meters on an unmirrored vertical axis, nothing without a renderer.

#include "controls/graphs/NStaticAxis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/graphs/NGraphTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "gui/content/NControlContent.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;
using NGraphTestSupport::RecordingDrawer;
using NStringTestSupport::Utf8;

class StaticAxisPaint : public ::testing::Test {
protected:
    StaticAxisPaint() : session(new NTestStyle) {
        window = MakeWindow(u"window", 0, 0, 300, 300);
        scale.SetRange(0, 100, 100);  // "0%" at 0 and "100%" at 1: both always shown
        axis = new NStaticAxis(window.get(), u"dB", &scale);
    }

    Session session;
    std::unique_ptr<NWindow> window;
    NAxisRendererPercents scale;
    NStaticAxis* axis = nullptr;
};

TEST_F(StaticAxisPaint, IsAPassiveStaticInTheSmallFont) {
    EXPECT_EQ(axis->controlType, NControlType::Static);
    EXPECT_TRUE(axis->GetFlag(NControlFlag::Passive));
    EXPECT_FALSE(axis->GetFlag(NControlFlag::TabStop));
    EXPECT_EQ(axis->font, static_cast<int32_t>(NStdFont::Small));
    EXPECT_EQ(axis->minimalClientWidth, 12);
    EXPECT_EQ(axis->minimalClientHeight, 12);
    EXPECT_EQ(axis->settings.labelGap, 10);
    EXPECT_TRUE(axis->settings.tickMarks);
    EXPECT_FALSE(axis->settings.mirrored);
    EXPECT_EQ(axis->settings.tickLength, 2);
}

TEST_F(StaticAxisPaint, TickMarksSitOnTheChosenSide) {
    struct Case {
        const char* name;
        NRect client;
        bool mirrored;
        bool tickMarks;
        std::vector<NRect> marks;  // "0%" first
    };
    const Case cases[] = {
        {"vertical", {0, 0, 39, 99}, false, true, {{38, 99, 39, 99}, {38, 0, 39, 0}}},
        {"vertical mirrored", {0, 0, 39, 99}, true, true, {{0, 99, 1, 99}, {0, 0, 1, 0}}},
        {"horizontal", {0, 0, 99, 19}, false, true, {{0, 18, 0, 19}, {99, 18, 99, 19}}},
        {"horizontal mirrored", {0, 0, 99, 19}, true, true, {{0, 0, 0, 1}, {99, 0, 99, 1}}},
        {"without tick marks", {0, 0, 39, 99}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        axis->clientRect = c.client;
        axis->settings.mirrored = c.mirrored;
        axis->settings.tickMarks = c.tickMarks;
        RecordingDrawer drawer;
        axis->Paint(drawer);
        const auto fills = drawer.Of('f');
        ASSERT_EQ(fills.size(), c.marks.size());
        for (size_t i = 0; i < fills.size(); ++i) {
            EXPECT_EQ((NRect{int32_t(fills[i].x1), int32_t(fills[i].y1), int32_t(fills[i].x2), int32_t(fills[i].y2)}),
                      c.marks[i]);
            EXPECT_EQ(fills[i].colour.alpha, (drawer.shape.alpha + 1) / 2);
        }
        std::vector<std::string> texts;
        for (const auto& t : drawer.Of('t')) texts.push_back(Utf8(t.text));
        EXPECT_EQ(texts, (std::vector<std::string>{"0%", "100%"}));
    }
}

TEST_F(StaticAxisPaint, VerticalLabelsFaceTheMetersUnlessMirrored) {
    axis->clientRect = NRect{0, 0, 59, 99};
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        axis->settings.mirrored = mirrored;
        RecordingDrawer drawer;
        axis->Paint(drawer);
        const auto texts = drawer.Of('t');
        ASSERT_EQ(texts.size(), 2u);
        // "100%" is wider than "0%": right-aligned, they share their right edge only; left-aligned, their
        // left edge.
        EXPECT_EQ(texts[0].x1 == texts[1].x1, mirrored);
        if (!mirrored) {
            EXPECT_EQ(texts[0].x2, texts[1].x2);
        }
    }
    // The renderer's own labels keep their alignment.
    EXPECT_EQ(scale[0].label->alignment, NContentData::DefaultAlignment);
}

TEST_F(StaticAxisPaint, WithoutRendererNothingIsPainted) {
    axis->renderer = nullptr;
    axis->clientRect = NRect{0, 0, 39, 99};
    RecordingDrawer drawer;
    axis->Paint(drawer);
    EXPECT_TRUE(drawer.figures.empty());
}

// The axis's minimal content holds its widest and its tallest label, wherever they stand in the list, so
// that no label is cut off across a vertical axis or along a horizontal one; without a renderer, nothing.
TEST_F(StaticAxisPaint, ItsMinimalSizeHoldsTheWidestAndTallestLabel) {
    NAxisRendererVolumedBValues decibels;
    decibels.SetRange(-20, 0, 5, true);  // "-20 dB" .. "0 dB": the widest first
    axis->renderer = &decibels;
    NMeasuringScope scope(*axis);
    ASSERT_NE(scope.Drawer(), nullptr);
    int32_t widest = 0;
    int32_t tallest = 0;
    for (int32_t i = 0; i < decibels.Count(); ++i) {
        int32_t w = 0;
        int32_t h = 0;
        decibels[i].label->ComputeSize(*scope.Drawer(), w, h);
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    int32_t last = 0;
    int32_t unused = 0;
    decibels[decibels.Count() - 1].label->ComputeSize(*scope.Drawer(), last, unused);
    ASSERT_GT(widest, last);
    int32_t width = -1;
    int32_t height = -1;
    axis->GetMinimalContentSize(width, height);
    EXPECT_EQ(width, widest);
    EXPECT_EQ(height, tallest);
    axis->renderer = nullptr;
    axis->GetMinimalContentSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

}  // namespace
