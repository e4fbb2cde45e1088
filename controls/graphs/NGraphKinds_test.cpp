// The frequency marker line and the bar graph: their mapping, input and drawing at named pixels.

#include "controls/graphs/NGraphKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "controls/graphs/NGraphEditor.h"
#include "controls/graphs/NGraphTestSupport.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"

namespace {

using namespace NGuiTestSupport;
using NGraphTestSupport::RecordingDrawer;

class GraphKinds : public ::testing::Test {
protected:
    GraphKinds() : session(new NTestStyle) {
        window = MakeWindow(u"window", 0, 0, 400, 300);
        editor = new NGraphEditor(window.get(), u"graph");
        editor->plotRect = NRect{100, 50, 400, 150};  // 300 pixels across, 100 up
    }
    ~GraphKinds() override { window.reset(); }
    int32_t Send(NGraph& graph, uint32_t type, int32_t x, int32_t y) {
        NSystemEvent event;
        event.type = type;
        event.x = x + editor->windowX;
        event.y = y + editor->windowY;
        return graph.OnEvent(*editor, event);
    }

    template <class G>
    G& Make() {
        kept.push_back(std::make_unique<G>());
        return static_cast<G&>(*kept.back());
    }

    Session session;
    std::vector<std::unique_ptr<NGraph>> kept;  // outlive the editor, as the owners' graphs do
    std::unique_ptr<NWindow> window;
    NGraphEditor* editor = nullptr;
};

TEST_F(GraphKinds, FrequencyLineSitsOnThreeDecadesAndFollowsTheDrag) {
    auto& line = Make<NLineGraphVerticalLogFrequency>();
    double value = 3.0;  // 1 kHz
    editor->AddGraph(&line, false);
    EXPECT_EQ(Send(line, NSystemEvent::LeftDown, 200, 100), 0);  // unbound: nothing
    EXPECT_EQ(line.GetCursorAt(*editor, 200, 100), -1);
    line.value = &value;
    const double position = (3.0 - std::log10(20.0)) / 3.0;
    EXPECT_NEAR(line.PositionOf(3.0), 0.566, 5e-4);
    const double pixel = 100 + position * 300;  // about 269.8
    const int32_t grabAt = int32_t(std::trunc(pixel));
    struct Case {
        int32_t offset;
        bool grabs;
    };
    for (const Case c : {Case{3, true}, Case{-3, true}, Case{4, false}, Case{-4, false}}) {
        EXPECT_EQ(line.GetCursorAt(*editor, grabAt + c.offset, 100), c.grabs ? int32_t(NStdCursor::ArrowLR) : -1)
            << c.offset;
        EXPECT_EQ(Send(line, NSystemEvent::LeftDown, grabAt + c.offset, 100), c.grabs ? 1 : 0) << c.offset;
        EXPECT_EQ(Send(line, NSystemEvent::LeftUp, grabAt + c.offset, 100), c.grabs ? 1 : 0) << c.offset;
    }
    Send(line, NSystemEvent::LeftDown, grabAt + 3, 100);
    EXPECT_EQ(line.GetCursorAt(*editor, 0, 0), int32_t(NStdCursor::ArrowLR));  // held: anywhere
    EXPECT_EQ(Send(line, NSystemEvent::MouseMove, 175, 100), 1);
    EXPECT_NEAR(value, std::log10(20.0) + 0.25 * 3.0, 1e-12);
    EXPECT_EQ(Send(line, NSystemEvent::MouseMove, 500, 100), 1);  // past the right edge
    EXPECT_DOUBLE_EQ(value, std::log10(20000.0));
    EXPECT_EQ(Send(line, NSystemEvent::MouseMove, -50, 100), 1);
    EXPECT_DOUBLE_EQ(value, std::log10(20.0));
    Send(line, NSystemEvent::LeftUp, 0, 100);
    EXPECT_EQ(Send(line, NSystemEvent::MouseMove, 175, 100), 0);
}

TEST_F(GraphKinds, FrequencyLineDrawsAHalfAlphaLineThreeWideWhenHighlighted) {
    auto& line = Make<NLineGraphVerticalLogFrequency>();
    double value = std::log10(20.0) + 1.5;  // the middle: pixel 250
    line.value = &value;
    editor->AddGraph(&line, false);
    RecordingDrawer drawer;
    line.Draw(*editor, drawer);
    auto lines = drawer.Of('l');
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1, 250.0);
    EXPECT_EQ(lines[0].y1, 50.0);
    EXPECT_EQ(lines[0].y2, 150.0);
    EXPECT_EQ(lines[0].colour.alpha, ((200 + 1) * 120) >> 8);
    EXPECT_EQ(lines[0].colour.red, 10);
    line.SetFlags(NGraph::KindState32 | NGraph::KindState16);
    drawer.figures.clear();
    line.Draw(*editor, drawer);
    lines = drawer.Of('l');
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].x1, 249.0);
    EXPECT_EQ(lines[2].x1, 251.0);
    EXPECT_EQ(lines[1].colour.alpha, (((((200 + 1) * 120) >> 8) + 1) * 128) >> 8);
    EXPECT_FALSE(editor->pointText.IsEmpty());
    EXPECT_EQ(editor->pointTextColor.alpha, 0);
}

class BarGraphs : public GraphKinds {
protected:
    BarGraphs() : bars(Make<NBarGraphFloat64>()) {
        bars.values = values;
        bars.count = &count;
        bars.minimum = -1.0;
        bars.maximum = 1.0;
        editor->AddGraph(&bars, false);
    }
    float values[64] = {};
    int32_t count = 4;
    NBarGraphFloat64& bars;
};

TEST_F(BarGraphs, DrawsEachBarFromTheBaseValue) {
    values[0] = 1.0f;
    values[1] = -0.5f;
    values[2] = 0.0f;
    values[3] = 0.5f;
    RecordingDrawer drawer;
    bars.Draw(*editor, drawer);
    // 301 pixels across four bars (75.25 each); 101 pixels up over a range of 2: base 0 at 150 - 50 = 100.
    const auto fills = drawer.Of('f');
    ASSERT_EQ(fills.size(), 4u);
    struct Expected {
        double left, top, right, bottom;
    };
    const Expected expected[] = {{100, 50, 174, 100}, {175, 100, 249, 125}, {250, 100, 324, 100}, {325, 75, 400, 100}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fills[i].x1, expected[i].left) << i;
        EXPECT_EQ(fills[i].y1, expected[i].top) << i;
        EXPECT_EQ(fills[i].x2, expected[i].right) << i;
        EXPECT_EQ(fills[i].y2, expected[i].bottom) << i;
    }
    EXPECT_EQ(fills[0].colour.alpha, ((200 + 1) * 100) >> 8);
    EXPECT_EQ(fills[1].colour.alpha, ((200 + 1) * 5) >> 4);
    EXPECT_EQ(drawer.Of('r').size(), 4u);             // framed while Active
    EXPECT_EQ(drawer.clip, (NRect{0, 0, 999, 999}));  // the clip comes back
    bars.ClearFlags(NGraph::Active);
    drawer.figures.clear();
    bars.Draw(*editor, drawer);
    EXPECT_TRUE(drawer.Of('r').empty());
}

TEST_F(BarGraphs, PressesSetAndResetTheBarUnderThePointer) {
    // Left press at the top sets the maximum, at the bottom the minimum.
    EXPECT_EQ(Send(bars, NSystemEvent::LeftDown, 110, 50), 1);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    EXPECT_EQ(Send(bars, NSystemEvent::LeftDown, 390, 200), 1);
    EXPECT_FLOAT_EQ(values[3], -1.0f);
    // Just left of the plot, less than a bar away: bar 0.
    values[0] = 0.0f;
    EXPECT_EQ(Send(bars, NSystemEvent::LeftDown, 60, 50), 1);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    // Outside every bar: used, nothing stored.
    EXPECT_EQ(Send(bars, NSystemEvent::LeftDown, 420, 50), 1);
    // A right drag resets every bar passed over.
    for (float& v : values) v = 0.7f;
    bars.baseValue = -0.25;
    EXPECT_EQ(Send(bars, NSystemEvent::RightDown, 120, 80), 1);
    editor->SetFlag(NControlFlag::RightButtonHeld);
    EXPECT_EQ(Send(bars, NSystemEvent::MouseMove, 200, 80), 1);
    EXPECT_EQ(Send(bars, NSystemEvent::MouseMove, 260, 80), 1);
    editor->SetFlag(NControlFlag::RightButtonHeld, false);
    EXPECT_EQ(Send(bars, NSystemEvent::MouseMove, 380, 80), 0);  // no button held
    EXPECT_FLOAT_EQ(values[0], -0.25f);
    EXPECT_FLOAT_EQ(values[1], -0.25f);
    EXPECT_FLOAT_EQ(values[2], -0.25f);
    EXPECT_FLOAT_EQ(values[3], 0.7f);
    EXPECT_EQ(Send(bars, NSystemEvent::LeftUp, 120, 80), 0);
}

TEST_F(BarGraphs, ZoomedInYAPressSetsTheValueDrawnUnderIt) {
    editor->visibleYStart = 0.5;  // the upper half of -1..1 shown
    editor->visibleYEnd = 1.0;
    bars.UpdateTransform(*editor);
    Send(bars, NSystemEvent::LeftDown, 110, 100);  // the middle of the plot: 0.5
    EXPECT_NEAR(values[0], 0.5f, 0.02f);
    values[1] = 0.5f;
    RecordingDrawer drawer;
    bars.Draw(*editor, drawer);
    EXPECT_NEAR(drawer.Of('f')[1].y1, 100.0, 1.0);
}

TEST_F(BarGraphs, BarsNarrowerThanTwoPixelsAreNeitherDrawnNorEdited) {
    count = 64;
    editor->plotRect = NRect{100, 50, 199, 150};  // 100 pixels for 64 bars
    RecordingDrawer drawer;
    bars.Draw(*editor, drawer);
    EXPECT_TRUE(drawer.figures.empty());
    EXPECT_EQ(Send(bars, NSystemEvent::LeftDown, 150, 80), 0);
    count = 0;
    editor->plotRect = NRect{100, 50, 400, 150};
    EXPECT_EQ(Send(bars, NSystemEvent::LeftDown, 150, 80), 0);
    count = 1000;  // read no further than the array
    bars.Draw(*editor, drawer);
    EXPECT_EQ(drawer.Of('f').size(), 64u);
}

// Amplitudes near the float range (a loaded state) and a page of 1e-8 (the zoomer's smallest) put bar edges far
// beyond 32 bits: they saturate at the plot's edges instead of wrapping.
TEST_F(BarGraphs, HugeValuesAndFarZoomsStayInsideThePlot) {
    values[0] = 1e30f;
    values[1] = -1e30f;
    values[2] = 3e38f;
    values[3] = -3e38f;
    RecordingDrawer drawer;
    bars.Draw(*editor, drawer);
    auto fills = drawer.Of('f');
    ASSERT_EQ(fills.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) {
        const bool up = (i & 1) == 0;
        EXPECT_EQ(fills[i].y1, up ? 50.0 : 100.0) << i;
        EXPECT_EQ(fills[i].y2, up ? 100.0 : 150.0) << i;
    }
    // Zoomed into the second bar on both axes: it covers the plot; the others lie far outside it.
    editor->visibleXStart = 0.3;
    editor->visibleXEnd = 0.3 + 1e-8;
    editor->visibleYStart = 0.2;
    editor->visibleYEnd = 0.2 + 1e-8;
    bars.UpdateTransform(*editor);
    drawer.figures.clear();
    bars.Draw(*editor, drawer);
    fills = drawer.Of('f');
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_LE(fills[1].x1, 100.0);
    EXPECT_GE(fills[1].x2, 400.0);
    EXPECT_EQ(fills[1].y1, 50.0);
    EXPECT_EQ(fills[1].y2, 150.0);
    EXPECT_LT(fills[0].x2, 100.0);
    EXPECT_GT(fills[3].x1, 400.0);
}

using AreasGraph = NAreasGraphT<NValueFrequencyLog>;

class AreaGraphs : public GraphKinds {
protected:
    AreaGraphs() : areas(Make<AreasGraph>()) {
        editor->AddGraph(&areas, false);
        Add("dark", 0, 0.0, 0.5, NColor::FromRGBA(40, 0, 0));
        Add("light", 2, 0.5, 1.0, NColor::FromRGBA(250, 250, 200));
        Add("hidden", 1, 0.2, 0.3, NColor::FromRGBA(0, 0, 0)).flags = 0;
    }
    AreasGraph::Item& Add(const char* name, int32_t row, double from, double to, NColor colour) {
        auto* item = new AreasGraph::Item;
        item->flags = 1;
        item->name = NString(name);
        item->row = row;
        item->start.SetNormalized(from);
        item->end.SetNormalized(to);
        item->color = colour;
        areas.areas.AddPointer(item);
        return *item;
    }
    std::vector<std::vector<double>> Fills() {
        RecordingDrawer drawer;
        areas.Draw(*editor, drawer);
        std::vector<std::vector<double>> out;
        for (const auto& f : drawer.Of('f')) out.push_back({f.x1, f.y1, f.x2, f.y2});
        last = drawer.figures;
        return out;
    }
    AreasGraph& areas;
    std::vector<RecordingDrawer::Figure> last;
};

TEST_F(AreaGraphs, RowsStackFromTheBottomOrTopAndCanBeInvertedOrSpread) {
    areas.rowHeight = 10;
    struct Case {
        const char* name;
        bool fromTop, invert, maximize;
        std::vector<std::vector<double>> fills;  // the dark item's, then the light one's
    };
    const Case cases[] = {
        {"plain", false, false, false, {{100, 140, 250, 150}, {250, 120, 400, 130}}},
        {"from top", true, false, false, {{100, 50, 250, 60}, {250, 70, 400, 80}}},
        {"inverted", false, true, false, {{100, 120, 250, 130}, {250, 140, 400, 150}}},
        // Rows 0 and 2 over the plot's 100 pixels: three rows of 33.3, row 1 empty.
        {"maximized", false, false, true, {{100, 117, 250, 150}, {250, 50, 400, 83}}},
    };
    for (const Case& c : cases) {
        areas.fromTop = c.fromTop;
        areas.invertRows = c.invert;
        areas.maximizeRows = c.maximize;
        EXPECT_EQ(Fills(), c.fills) << c.name;
    }
}

// Zoomed to a page of 1e-8 inside the dark area, its edges lie beyond 32 bits of pixels: it still covers the
// plot and the light one stays right of it.
TEST_F(AreaGraphs, AFarZoomKeepsTheAreasEdgesInOrder) {
    areas.rowHeight = 10;
    editor->visibleXStart = 0.25;
    editor->visibleXEnd = 0.25 + 1e-8;
    const auto fills = Fills();
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_LE(fills[0][0], 100.0);
    EXPECT_GE(fills[0][2], 400.0);
    EXPECT_GT(fills[1][0], 400.0);
}

TEST_F(AreaGraphs, FramesAndNamesContrastWithTheFill) {
    areas.alpha = 0.5;
    Fills();
    std::vector<RecordingDrawer::Figure> fills, frames, texts;
    for (const auto& f : last) (f.kind == 'f' ? fills : f.kind == 'r' ? frames : texts).push_back(f);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].colour.alpha, (256 * 127) >> 8);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].colour.Value(), 40 + 180);   // a dark fill gets a light frame
    EXPECT_EQ(frames[1].colour.Value(), 250 - 180);  // a light fill a dark one
    EXPECT_EQ(frames[0].colour.alpha, 127);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].colour, frames[0].colour);
    EXPECT_EQ(texts[0].flags, 9);
    EXPECT_EQ(texts[0].x1, frames[0].x1 + 1);
    // Nothing shown: nothing drawn, also with spread rows.
    for (AreasGraph::Item* item : areas.areas) item->flags = 0;
    areas.maximizeRows = true;
    EXPECT_TRUE(Fills().empty());
}

}  // namespace
