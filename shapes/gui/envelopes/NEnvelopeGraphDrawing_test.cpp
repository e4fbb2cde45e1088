#include "shapes/gui/envelopes/NEnvelopeGraphDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shapes/EditorsTestSupport.h"
#include "graphics/NColorModelTestSupport.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/style/NStyleTypes.h"

namespace {

// One drawing call as the recorder saw it, with the clip in force.
struct GraphDrawCall {
    std::string op;
    NRect rect;
    double x = 0, y = 0;
    int32_t radius = 0;
    uint32_t colour = 0;
    NRect clip;
};

// A drawer that records calls; its style answers colour 6 with a test green.
class GraphDrawRecorder final : public NDrawer {
public:
    static constexpr uint32_t StyleGreen = 0xFF1EC80A;

    NRect GetClipRect() override { return clip; }
    void SetClipRect(NRect rect) override { clip = rect; }
    NColor GetColor(int32_t index) override { return NColor::FromWord(index == 6 ? StyleGreen : 0); }
    void MoveToF(NVector2DT<double> p) override { Add("move", {}, p.x, p.y, 0, NColor{}); }
    void LineToF(NVector2DT<double> p, const NColor& c, NColorOp op) override {
        Check(op);
        Add("line", {}, p.x, p.y, 0, c);
    }
    void Rectangle(NRect r, const NColor& c, NColorOp op) override {
        Check(op);
        Add("frame", r, 0, 0, 0, c);
    }
    void FillRectangle(NRect r, const NColor& c, NColorOp op) override {
        Check(op);
        Add("rect", r, 0, 0, 0, c);
    }
    void FillRectangleGradient(NRect r, const NColor& first, const NColor& second, int32_t mode, NColorOp op) override {
        Check(op);
        EXPECT_EQ(mode, 2);
        Add("gradient", r, 0, 0, 0, first);
        calls.back().radius = static_cast<int32_t>(second.Word());
    }
    void Circle(NVector2DT<int> c, int32_t radius, const NColor& colour, NColorOp op) override {
        Check(op);
        Add("circle", {}, c.x, c.y, radius, colour);
    }
    void FillCircle(NVector2DT<int> c, int32_t radius, const NColor& colour, NColorOp op) override {
        Check(op);
        Add("disc", {}, c.x, c.y, radius, colour);
    }

    std::vector<GraphDrawCall> Of(const std::string& op) const {
        std::vector<GraphDrawCall> out;
        for (const GraphDrawCall& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }

    NRect clip{-1000, -1000, 1000, 1000};
    std::vector<GraphDrawCall> calls;

private:
    static void Check(NColorOp op) { EXPECT_EQ(op, NColorOp::Alphablend); }
    void Add(const char* op, NRect r, double x, double y, int32_t radius, const NColor& c) {
        calls.push_back(GraphDrawCall{op, r, x, y, radius, c.Word(), clip});
    }
};

class GraphDrawTexts final : public NEnvelopeGraphTexts {
public:
    NString XText(double x) override { return NString("x") + NString::FormatInteger(static_cast<int64_t>(x), 10); }
    NString YText(double y) override {
        return NString("y") + NString::FormatInteger(static_cast<int64_t>(y * 100), 10);
    }
    NString PointText(const NEnvelopePoint& p) override { return XText(p.x) + NString(" ") + YText(p.y); }
};

// X 0..100 and Y 0..1 in the plot 0..200 by 0..100: pixel x = 2 x, pixel y = 100 - 100 y.
// Points (20, 0.5), (60, 0.5), (80, 0.9) at pixels (40, 50), (120, 50), (160, 10).
class GraphDrawTest : public ::testing::Test {
protected:
    GraphDrawTest() {
        graph.GetEnvelope()->MaxX = 100.0;
        editorstest::ShowEnvelopeGraphWhole(graph);
        for (auto [x, y] : {std::pair{20.0, 0.5}, {60.0, 0.5}, {80.0, 0.9}})
            graph.GetEnvelope()->points.Add(NEnvelopePoint(x, y));
        graph.SetFlag(EnvelopeGraphEditable, true);
    }
    NEnvelopePoint& Point(int32_t i) { return graph.GetEnvelope()->points[i]; }
    NString Draw() { return DrawEnvelopeGraph(graph, drawer, area, item, texts); }

    NEnvelopeGraphModel graph;
    GraphDrawRecorder drawer;
    GraphDrawTexts texts;
    const NEnvelopeGraphArea area{{0, 0, 200, 100}, {-1, -1, 201, 101}, {-2, -20, 230, 102}};
    const NColor item = NColor::FromRGBA(50, 100, 200, 255);
    const NEnvelopeGraphColors colors = NEnvelopeGraphColors::FromItemColor(NColor::FromRGBA(50, 100, 200, 255));
};

TEST(NEnvelopeGraphColors, DerivedFromTheItemColour) {
    const NEnvelopeGraphColors c = NEnvelopeGraphColors::FromItemColor(NColor::FromRGBA(50, 100, 200, 255));
    EXPECT_EQ(c.line.Word(), NColor::FromRGBA(50, 100, 200, 200).Word());
    EXPECT_EQ(c.fill.Word(), NColor::FromRGBA(50, 100, 200, 100).Word());
    // The largest channel 200 becomes 72; the others keep their share (integer division).
    EXPECT_EQ(c.darkFill.Word(), NColor::FromRGBA(50 * 72 / 200, 100 * 72 / 200, 72, 100).Word());
    int r = 0, g = 0, b = 0;
    NColorModel::RefFromHSV(NColorModel::RefHue({200, 100, 50, 200}), (200 - 50) * 255 / 200, 255 - 200, r, g, b);
    EXPECT_EQ(c.handleFill.Word(), NColor::FromRGBA(uint8_t(r), uint8_t(g), uint8_t(b), 200).Word());

    // Dark colours have no darker fill; alpha 0 gives alpha 0.
    const NEnvelopeGraphColors dim = NEnvelopeGraphColors::FromItemColor(NColor::FromRGBA(0, 127, 20, 0));
    EXPECT_EQ(dim.darkFill.Word(), 0u);
    EXPECT_EQ(dim.line.alpha, 0);
    EXPECT_EQ(NEnvelopeGraphColors::FromItemColor(NColor{}).darkFill.Word(), 0u);
}

TEST_F(GraphDrawTest, EditableGraphAtNamedPixels) {
    Point(1).Flags |= NEnvelopePoint::Locked;
    Point(2).Flags |= NEnvelopePoint::Locked | NEnvelopePoint::Selected;
    EXPECT_TRUE(Draw().IsEmpty());

    // Dots: line colour, locked red, selected green before locked.
    const std::vector<GraphDrawCall> dots = drawer.Of("disc");
    ASSERT_EQ(dots.size(), 3u + 2u);  // three points, two curvature handles
    const uint32_t red = NColor::FromRGBA(255, 0, 0).Word(), green = NColor::FromRGBA(0, 255, 0).Word();
    struct Dot {
        double x, y;
        uint32_t colour;
    };
    const Dot expectedDots[] = {{40, 50, colors.line.Word()}, {120, 50, red}, {160, 10, green}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dots[i].x, expectedDots[i].x);
        EXPECT_EQ(dots[i].y, expectedDots[i].y);
        EXPECT_EQ(dots[i].colour, expectedDots[i].colour);
        EXPECT_EQ(dots[i].radius, 2);
        EXPECT_EQ(dots[i].clip, area.handle) << "the handle area within the saved clip";
    }
    // Curvature handles on the curve half way: (40, 0.5) and (70, 0.7): filled, then ringed.
    EXPECT_EQ(dots[3].x, 80);
    EXPECT_EQ(dots[3].y, 50);
    EXPECT_EQ(dots[3].radius, 3);
    EXPECT_EQ(dots[3].colour, colors.handleFill.Word());
    EXPECT_EQ(dots[3].clip, area.frame);
    const std::vector<GraphDrawCall> rings = drawer.Of("circle");
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[1].x, 140);
    EXPECT_NEAR(rings[1].y, 30, 1);
    EXPECT_EQ(rings[1].colour, colors.line.Word());

    // The first point's controller: a 17-pixel bar and two ticks (no smoothing).
    const std::vector<GraphDrawCall> bars = drawer.Of("rect");
    ASSERT_EQ(bars.size(), 9u);
    EXPECT_EQ(bars[0].rect, (NRect{32, 49, 48, 51}));
    EXPECT_EQ(bars[1].rect, (NRect{31, 45, 33, 55}));
    EXPECT_EQ(bars[2].rect, (NRect{47, 45, 49, 55}));

    // The curve starts at each point and passes through the next one exactly.
    const std::vector<GraphDrawCall> moves = drawer.Of("move");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].x, 40);
    EXPECT_EQ(moves[0].y, 50);
    EXPECT_EQ(moves[1].x, 120);
    const std::vector<GraphDrawCall> lines = drawer.Of("line");
    ASSERT_EQ(lines.size(), (120u - 40u + 1u) + (160u - 120u + 1u));
    EXPECT_EQ(lines[79].x, 120);
    EXPECT_NEAR(lines[79].y, 50, 1e-9);
    EXPECT_EQ(lines.back().x, 160);
    EXPECT_NEAR(lines.back().y, 10, 1e-9);
    EXPECT_EQ(lines.back().clip, area.frame);
    EXPECT_EQ(drawer.clip, (NRect{-1000, -1000, 1000, 1000})) << "clip restored";
}

TEST_F(GraphDrawTest, ReducedDrawings) {
    struct Case {
        const char* what;
        int32_t points;
        bool editable, drawingMode;
        size_t discs, rects, moves;
    };
    const Case cases[] = {
        {"empty envelope: nothing", 0, true, false, 0, 0, 0},
        {"one point: its curve and dot, no controller", 1, true, false, 1, 0, 1},
        {"drawing mode: the curve only", 3, true, true, 0, 0, 2},
        {"not editable: the curve only", 3, false, false, 0, 0, 2},
    };
    for (const Case& c : cases) {
        NEnvelopePointList& points = graph.GetEnvelope()->points;
        points.Clear();
        const double xs[] = {20, 60, 80}, ys[] = {0.5, 0.5, 0.9};
        for (int32_t i = 0; i < c.points; ++i) points.Add(NEnvelopePoint(xs[i], ys[i]));
        graph.GetEnvelope()->DrawingMode = c.drawingMode;
        graph.SetFlag(EnvelopeGraphEditable, c.editable);
        drawer.calls.clear();
        Draw();
        EXPECT_EQ(drawer.Of("disc").size(), c.discs) << c.what;
        EXPECT_EQ(drawer.Of("rect").size(), c.rects) << c.what;
        EXPECT_EQ(drawer.Of("move").size(), c.moves) << c.what;
        EXPECT_EQ(drawer.clip, (NRect{-1000, -1000, 1000, 1000})) << c.what;
    }
}

TEST_F(GraphDrawTest, NotEditableCurveFollowsTheRenderedValues) {
    // A "Free 1" curve bent upward: the pen starts on the rendered column, not on the point.
    Point(0).y = 0.1;
    Point(0).Type = EnvelopeFree1;
    Point(0).c = 1.0;
    graph.SetFlag(EnvelopeGraphEditable, false);
    Draw();
    NEnvelopeComputer reference;
    reference.BuildSegments(*graph.GetEnvelope());
    const std::vector<GraphDrawCall> lines = drawer.Of("line");
    ASSERT_EQ(lines.size(), 80u + 40u);
    // The render's step is the span of the plot's columns over their count.
    const double step = (100.0 - 0.0) / 201.0;
    for (size_t k : {size_t(0), size_t(20), size_t(79)}) {
        const double column = lines[k].x;
        EXPECT_NEAR(lines[k].y, 100.0 - 100.0 * reference.ComputeAt(column * step), 1e-6) << column;
    }
}

TEST_F(GraphDrawTest, FillUnderTheCurve) {
    graph.SetFlag(EnvelopeGraphFilled, true);
    graph.baseValue = 0.2;
    drawer.clip = NRect{90, -1000, 110, 1000};
    Draw();
    const std::vector<GraphDrawCall> columns = drawer.Of("gradient");
    ASSERT_EQ(columns.size(), 21u);
    // Column 100 lies at x = 45 + 10 x 10 / 21, on the flat part at 0.5: from pixel 50 down to the base at 80.
    EXPECT_EQ(columns[10].rect, (NRect{100, 50, 100, 80}));
    EXPECT_EQ(columns[10].colour, colors.fill.Word());
    EXPECT_EQ(static_cast<uint32_t>(columns[10].radius), colors.darkFill.Word());
    EXPECT_EQ(columns[10].clip, (NRect{90, 0, 110, 100}));
}

TEST_F(GraphDrawTest, DragHints) {
    graph.SetFlag(NEnvelopeGraphModel::EditInProgress, true);
    graph.editState = NEnvelopeGraphModel::EditState::SelectRect;
    graph.selectionStartX = 70;
    graph.selectionStartY = 0.4;
    graph.selectionEndX = 10;
    graph.selectionEndY = 0.6;
    EXPECT_EQ(Draw(), NString("x70, y40\nx10, y60"));
    // Points inside the rectangle show selected while it is dragged.
    const std::vector<GraphDrawCall> dots = drawer.Of("disc");
    const uint32_t green = NColor::FromRGBA(0, 255, 0).Word();
    EXPECT_EQ(dots[0].colour, green);
    EXPECT_EQ(dots[1].colour, green);
    EXPECT_EQ(dots[2].colour, colors.line.Word());
    const std::vector<GraphDrawCall> rects = drawer.Of("rect");
    EXPECT_EQ(rects.back().rect, (NRect{20, 40, 140, 60}));
    EXPECT_EQ(rects.back().colour, (GraphDrawRecorder::StyleGreen & 0x00FFFFFFu) | (50u << 24));
    ASSERT_EQ(drawer.Of("frame").size(), 1u);
    EXPECT_EQ(drawer.Of("frame")[0].colour, NColor::FromRGBA(6, 0, 0).Word());

    using State = NEnvelopeGraphModel::EditState;
    Point(1).SmoothX1 = 0.25;
    Point(1).SmoothX2 = 0.5;
    graph.segmentEnds[0] = &Point(0);
    graph.segmentEnds[1] = &Point(1);
    struct Case {
        State state;
        int32_t current;
        const char* hint;
    };
    const Case cases[] = {
        {State::MovePoint, 1, "x60 y50"},
        {State::MoveSelection, 2, "x80 y90"},
        {State::SmoothLeft, 1, "25.0%"},
        {State::SmoothRight, 1, "50.0%"},
        {State::MoveSegment, -1, "A = x20 y50\nB = x60 y50"},
        {State::MovePoint, -1, ""},
        {State::MovePoint, 3, ""},
    };
    for (const Case& c : cases) {
        graph.editState = c.state;
        graph.currentPoint = c.current;
        EXPECT_EQ(Draw(), NString(c.hint)) << c.hint;
    }
    graph.editState = State::Curvature;
    graph.currentPoint = 0;
    EXPECT_EQ(Draw(), NEnvelopeGraphBase::GetCurvatureText(Point(0)));
    // A segment end that normalisation freed gives no hint.
    graph.editState = State::MoveSegment;
    NEnvelopePoint stray;
    graph.segmentEnds[1] = &stray;
    EXPECT_TRUE(Draw().IsEmpty());
}

TEST_F(GraphDrawTest, CursorAtNamedPixels) {
    graph.computer.BuildSegments(*graph.GetEnvelope());
    struct Case {
        const char* what;
        int32_t x, y;
        uint8_t modifiers;
        NStdCursor cursor;
    };
    const Case cases[] = {
        {"point", 42, 52, 0, NStdCursor::Move},
        {"curvature handle", 80, 46, 0, NStdCursor::Link},
        {"controller beside a point", 128, 54, 0, NStdCursor::ArrowLR},
        {"two pixels off the curve", 100, 52, 0, NStdCursor::ArrowUD},
        {"three pixels off the curve", 100, 53, 0, NStdCursor::Arrow},
        {"three pixels off, Ctrl", 100, 53, EnvelopeGraphCtrl, NStdCursor::Pen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseEnvelopeGraphCursor(graph, c.x, c.y, c.modifiers), static_cast<int32_t>(c.cursor)) << c.what;
    EXPECT_EQ(ChooseEnvelopeGraphCursor(graph, 42, 52, EnvelopeGraphAlt), -1);
    graph.GetEnvelope()->DrawingMode = true;
    EXPECT_EQ(ChooseEnvelopeGraphCursor(graph, 42, 52, 0), static_cast<int32_t>(NStdCursor::Pen));

    // During a drag the state decides, whatever lies under the mouse.
    using State = NEnvelopeGraphModel::EditState;
    graph.SetFlag(NEnvelopeGraphModel::EditInProgress, true);
    const std::pair<State, NStdCursor> drags[] = {
        {State::SelectRect, NStdCursor::Arrow},    {State::MovePoint, NStdCursor::Move},
        {State::MoveSelection, NStdCursor::Move},  {State::Curvature, NStdCursor::Link},
        {State::MoveSegment, NStdCursor::ArrowUD}, {State::SmoothLeft, NStdCursor::ArrowLR},
        {State::SmoothRight, NStdCursor::ArrowLR},
    };
    for (auto [state, cursor] : drags) {
        graph.editState = state;
        EXPECT_EQ(ChooseEnvelopeGraphCursor(graph, 0, 0, EnvelopeGraphAlt), static_cast<int32_t>(cursor));
    }
}

}  // namespace

namespace {

// A drawer of a given size that records the curve's moves and lines.
class CurveDrawRecorder final : public NDrawer {
public:
    CurveDrawRecorder(int32_t w, int32_t h) : width(w), height(h) {}
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    NColor GetColor(int32_t index) override { return NColor::FromWord(index == 1 ? 0xFF102030u : 0); }
    void MoveToF(NVector2DT<double> p) override { points.push_back({"move", p.x, p.y, 0, NColorOp::Copy}); }
    void LineToF(NVector2DT<double> p, const NColor& c, NColorOp op) override {
        points.push_back({"line", p.x, p.y, c.Word(), op});
    }
    struct Point {
        std::string op;
        double x, y;
        uint32_t colour;
        NColorOp colourOp;
    };
    int32_t width, height;
    std::vector<Point> points;
};

}  // namespace

// The curve over a drawer: one move and a line per inner column, the range mapped onto rows 0 to height - 2,
// in the drawer's line colour and the given operation; nothing on a drawer too small for an inner column or
// row, or for a flat range. The same through a sub-drawer, whose own size counts.
TEST(EnvelopeCurve, OneSamplePerInnerColumnScaledIntoTheHeight) {
    NEnvelope rising(0.0, 1.0, -1.0, 1.0);
    rising.AddRampPoints(-1.0, 1.0);  // a straight line from (0, -1) to (1, 1)
    struct Case {
        int32_t w, h;
        double minY, maxY;
        size_t calls;
        bool subDrawer;
        NColorOp op;
    };
    const Case cases[] = {
        {2, 12, -1, 1, 0, false, NColorOp::Overlay},    {10, 2, -1, 1, 0, false, NColorOp::Overlay},
        {10, 12, -1, 1, 9, false, NColorOp::Overlay},   {10, 12, 1, 1, 0, false, NColorOp::Overlay},
        {2, 12, -1, 1, 0, true, NColorOp::Alphablend},  {10, 2, -1, 1, 0, true, NColorOp::Alphablend},
        {10, 12, -1, 1, 9, true, NColorOp::Alphablend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " range " << c.minY << ".." << c.maxY
                                        << (c.subDrawer ? " through a sub-drawer" : ""));
        NEnvelope envelope = rising;
        envelope.MinY = c.minY;
        envelope.MaxY = c.maxY;
        // The sub-drawer's target answers a size of 0 x 0.
        CurveDrawRecorder recorder(c.subDrawer ? 0 : c.w, c.subDrawer ? 0 : c.h);
        NDrawer sub(&recorder, 0, 0, c.w, c.h);
        DrawEnvelopeCurve(envelope, c.subDrawer ? sub : static_cast<NDrawer&>(recorder), c.op);
        ASSERT_EQ(recorder.points.size(), c.calls);
        if (c.calls == 0) continue;
        // 8 samples at x = 0, 1/8, ... 7/8 drawn at columns 1 to 8; the bottom of the range at y = 10.
        EXPECT_EQ(recorder.points[0].op, "move");
        EXPECT_DOUBLE_EQ(recorder.points[0].x, 1.0);
        EXPECT_NEAR(recorder.points[0].y, 10.0, 1e-9);
        for (size_t j = 1; j < recorder.points.size(); ++j) {
            EXPECT_EQ(recorder.points[j].op, "line");
            EXPECT_DOUBLE_EQ(recorder.points[j].x, double(j));
            // Sample j - 1 at (j - 1) / 8 of the rise: a step short of the end at the last column.
            EXPECT_NEAR(recorder.points[j].y, 10.0 - 10.0 * double(j - 1) / 8.0, 1e-9) << j;
            EXPECT_EQ(recorder.points[j].colour, 0xFF102030u);
            EXPECT_EQ(recorder.points[j].colourOp, c.op);
        }
        EXPECT_DOUBLE_EQ(recorder.points.back().x, 8.0);
    }
}
