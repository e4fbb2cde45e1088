// The interval graph's geometry: hit tests at named pixels, keeping the borders ordered, the cursor query
// and the interval buttons; its help paragraphs.

#include "controls/graphs/NGraphIntervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/graphs/NGraphEditor.h"
#include "core/text/NStringTestSupport.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NTestStyle.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValueNumber.h"

namespace {

using namespace NGuiTestSupport;
using IntervalsNumber = NValueNumber<double, double, 0, 0>;

// A graph over an editor whose plot runs from pixel 100 to 300 across (1 pixel = 0.005) and from 200 (value 0)
// up to 100 (value 1).
class IntervalGeometry : public ::testing::Test {
protected:
    IntervalGeometry() : session(new NTestStyle) {
        window = MakeWindow(u"window", 0, 0, 400, 300);
        editor = new NGraphEditor(window.get(), u"graph");
        editor->plotRect = NRect{100, 100, 300, 200};
        editor->AddGraph(&graph, false);
    }
    ~IntervalGeometry() override {
        window.reset();
        graph.borders.Clear();
    }
    void Build(const std::vector<double>& borderPositions, const std::vector<double>& intervalValues) {
        for (double p : borderPositions) {
            values.push_back(std::make_unique<IntervalsNumber>(NValueLink<double>(p), 0.0, 1.0));
            graph.borders.AddPointer(values.back().get());
        }
        for (double v : intervalValues) {
            auto interval = std::make_unique<NGraphIntervals::Interval>();
            if (!std::isnan(v)) {
                values.push_back(std::make_unique<IntervalsNumber>(NValueLink<double>(v), 0.0, 1.0));
                interval->value = values.back().get();
            }
            graph.intervals.Add(std::move(interval));
        }
    }
    double Border(int32_t i) const { return graph.borders[i]->GetNormalized(); }
    static int32_t Cursor(NStdCursor c) { return static_cast<int32_t>(c); }

    Session session;
    std::unique_ptr<NWindow> window;
    NGraphEditor* editor = nullptr;
    NGraphIntervals graph;
    std::vector<std::unique_ptr<IntervalsNumber>> values;
};

TEST_F(IntervalGeometry, FindsBordersAndIntervalsAtNamedPixels) {
    Build({0.25, 0.5, 0.75}, {0.2, 0.4, 0.6, 0.8});  // borders at pixels 150, 200, 250
    struct Case {
        int32_t x;
        int32_t border;
        int32_t interval;
    };
    const Case cases[] = {
        {146, 0, 0}, {154, 0, 1}, {145, -1, 0}, {155, -1, 1}, {150, 0, 1},
        {204, 1, 2}, {196, 1, 1}, {120, -1, 0}, {290, -1, 3}, {300, -1, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(graph.FindBorderAt(*editor, {c.x, 150}), c.border) << c.x;
        EXPECT_EQ(graph.FindIntervalAt(*editor, {c.x, 150}), c.interval) << c.x;
    }
}

TEST_F(IntervalGeometry, IntervalsWithoutBordersOrWithoutAnyAnswerTheirEdgeCases) {
    EXPECT_EQ(graph.FindIntervalAt(*editor, {150, 150}), -1);
    EXPECT_EQ(graph.GetCursorAt(*editor, 150, 150), -1);
    Build({}, {0.5});
    EXPECT_EQ(graph.FindIntervalAt(*editor, {150, 150}), 0);
    EXPECT_EQ(graph.FindBorderAt(*editor, {150, 150}), -1);
}

TEST_F(IntervalGeometry, ValueAndCentreHandlesTakeLessThanFourPixels) {
    Build({0.25, 0.75}, {0.5, 0.25, std::nan("")});  // interval 1's value at pixel y 175; handles at 150
    struct Case {
        int32_t interval, x, y;
        bool onValue, onCentre;
    };
    const Case cases[] = {
        {1, 200, 175, true, false},  {1, 200, 178, true, false},  {1, 200, 179, false, false},
        {1, 200, 171, false, false}, {1, 200, 150, false, true},  {1, 203, 153, false, true},
        {1, 204, 150, false, false}, {1, 200, 154, false, false}, {0, 125, 150, true, false},
        {2, 275, 150, false, false},  // no value, and the last interval has no centre handle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(graph.IsOnIntervalValue(*editor, c.interval, {c.x, c.y}), c.onValue) << c.interval << " " << c.y;
        EXPECT_EQ(graph.IsOnIntervalCentre(*editor, c.interval, {c.x, c.y}), c.onCentre) << c.interval << " " << c.x;
    }
    EXPECT_FALSE(graph.IsOnIntervalCentre(*editor, 0, {125, 150}));  // first interval: no handle either
}

TEST_F(IntervalGeometry, KeepsBordersOrderedWithAMinimumGap) {
    struct Case {
        std::vector<double> before;
        int32_t moved;
        double to;
        std::vector<double> after;
    };
    const Case cases[] = {
        {{0.3, 0.5, 0.7}, 1, 0.8, {0.3, 0.8, 0.80001}},
        {{0.3, 0.5, 0.7}, 1, 0.1, {0.09999, 0.1, 0.7}},
        {{0.3, 0.5, 0.7}, 1, 0.6, {0.3, 0.6, 0.7}},
        // Border 0 cannot go below 0: the forward pass from border 1 moves the moved border instead.
        {{0.00001, 0.00002}, 1, 0.0, {0.00001, 0.00002}},
        // Nor above 1.
        {{0.5, 0.99999, 1.0}, 0, 1.0, {1.0, 0.99999, 1.0}},
    };
    for (const Case& c : cases) {
        values.clear();
        graph.borders.Clear();
        graph.intervals.Clear();
        Build(c.before, {});
        graph.borders[c.moved]->SetNormalized(c.to);
        graph.KeepBordersOrdered(c.moved);
        for (size_t i = 0; i < c.after.size(); ++i) EXPECT_NEAR(Border(int32_t(i)), c.after[i], 1e-12) << i;
    }
}

TEST_F(IntervalGeometry, CursorFollowsDragsThenBordersButtonsHandlesAndValues) {
    Build({0.25, 0.75}, {0.5, 0.25, 0.5});
    auto button = std::make_unique<NGraphIntervals::Button>(NValueLink<bool>(), NSharedContent(), NSharedContent(), 0);
    button->rect = NRect{180, 110, 190, 120};
    graph.intervals[1]->buttons.Add(std::move(button));
    struct Case {
        int32_t x, y, cursor;
    };
    const Case cases[] = {
        {152, 175, Cursor(NStdCursor::ArrowLR)},
        {185, 115, Cursor(NStdCursor::Link)},
        {200, 150, Cursor(NStdCursor::Link)},
        {210, 176, Cursor(NStdCursor::ArrowUD)},
        {210, 190, -1},
        {185, 125, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(graph.GetCursorAt(*editor, c.x, c.y), c.cursor) << c.x << "," << c.y;
    graph.SetFlags(NGraph::KindState16);
    EXPECT_EQ(graph.GetCursorAt(*editor, 210, 190), Cursor(NStdCursor::Arrow));
    graph.movedInterval = 1;
    EXPECT_EQ(graph.GetCursorAt(*editor, 0, 0), Cursor(NStdCursor::Hollow));
    graph.draggedBorder = 0;
    EXPECT_EQ(graph.GetCursorAt(*editor, 0, 0), Cursor(NStdCursor::ArrowLR));
    graph.draggedValue = 2;
    EXPECT_EQ(graph.GetCursorAt(*editor, 0, 0), Cursor(NStdCursor::ArrowUD));
}

TEST_F(IntervalGeometry, ButtonsKeepTheirBindingAndOwnTheirPictures) {
    bool outside = false;
    NSharedContent picture = NSharedContent::Create();
    const NValueLink<bool> bound(&outside);
    NGraphIntervals::Button toOutside(bound, picture, picture, 7);
    EXPECT_EQ(toOutside.variable.pointer, &outside);
    EXPECT_EQ(toOutside.kind, 7);
    EXPECT_TRUE(toOutside.rect.IsEmpty());
    // Private copies: the shared picture is untouched.
    EXPECT_NE(toOutside.pictures[0].Get(), picture.Get());
    EXPECT_NE(toOutside.pictures[0].Get(), toOutside.pictures[1].Get());
    EXPECT_EQ(picture->flags & NContentData::ExplicitBorders, 0);
    EXPECT_NE(toOutside.pictures[0]->flags & NContentData::ExplicitBorders, 0);
    EXPECT_EQ(toOutside.pictures[1]->borderX, 0);
    EXPECT_EQ(toOutside.pictures[1]->alignment, 0);

    const NValueLink<bool> own(true);
    NGraphIntervals::Button withOwn(own, NSharedContent(), NSharedContent(), 0);
    EXPECT_TRUE(withOwn.variable.RefersToSelf());
    EXPECT_TRUE(*withOwn.variable.pointer);
}

TEST_F(IntervalGeometry, HelpDescribesTheIntervalGestures) {
    NXMLItem help;
    graph.AddHelpInfo(help);
    ASSERT_EQ(help.SubItemCount(), 3);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(NStringTestSupport::Utf8(help.SubItem(i)->name), "controlitem");
        texts.push_back(NStringTestSupport::Utf8(help.SubItem(i)->text));
    }
    const std::string opening = "<control>Left mouse button</control> can be used to select an interval.";
    const std::string ending = "Hold <control>Ctrl</control> to get more precision.";
    EXPECT_EQ(texts[0].rfind(opening, 0), 0u) << texts[0];
    EXPECT_EQ(texts[0].substr(texts[0].size() - ending.size()), ending) << texts[0];
    EXPECT_EQ(texts[1], "<control>Left mouse button click on a selected interval</control> deselects the interval.");
    EXPECT_EQ(texts[2], "<control>Mouse wheel</control> modifies intercal vertical value.");
}

}  // namespace
