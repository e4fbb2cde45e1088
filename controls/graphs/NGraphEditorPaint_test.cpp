// The graph editor's paint: axis lines, labels and grid of the generic axes at named pixels, the order in
// which graphs are drawn, the point text and the zoom rectangle; and the grid as the test style shows it in
// a window's back buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/graphs/NGraphTestSupport.h"
#include "controls/scrolling/NZoomer.h"
#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"

namespace {

using namespace NGuiTestSupport;
using NGraphTestSupport::RecordingDrawer;
using NStringTestSupport::Utf8;

// Draws nothing itself: notes its tag in the shared order and may leave a point text.
class PaintOrderGraph : public NGraph {
public:
    void Draw(NGraphEditor& editor, NDrawer&) override {
        order->push_back(tag);
        if (!pointText.empty()) editor.pointText = NString(pointText.c_str());
    }
    std::vector<char>* order = nullptr;
    char tag = '?';
    std::string pointText;
};

// An editor 300 x 200 whose plot is 240 x 120 pixels: (41, 5) to (280, 124).
class GraphEditorPaint : public ::testing::Test {
protected:
    GraphEditorPaint() : session(new NTestStyle) {
        window = MakeWindow(u"window", 0, 0, 400, 300);
        editor = AddChild<NGraphEditor>(window.get(), u"graph", 0, 0, 300, 200);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(session.System()));
        Place();
    }
    ~GraphEditorPaint() override { window.reset(); }
    void Place() {
        editor->clientRect = NRect{0, 0, 299, 199};
        editor->plotRect = NRect{41, 5, 280, 124};
    }
    PaintOrderGraph& Make(char tag, uint32_t flags) {
        kept.push_back(std::make_unique<PaintOrderGraph>());
        PaintOrderGraph& g = *kept.back();
        g.tag = tag;
        g.order = &order;
        g.SetFlagWord(flags);
        editor->AddGraph(&g, false);
        return g;
    }
    std::vector<RecordingDrawer::Figure> FillsAcross(const RecordingDrawer& drawer, bool vertical) const {
        std::vector<RecordingDrawer::Figure> out;
        for (const auto& f : drawer.Of('f'))
            if (vertical ? (f.x1 == f.x2 && f.y1 == 5 && f.y2 == 124) : (f.y1 == f.y2 && f.x1 == 41 && f.x2 == 280))
                out.push_back(f);
        return out;
    }

    Session session;
    std::vector<char> order;
    std::vector<std::unique_ptr<PaintOrderGraph>> kept;
    std::unique_ptr<NWindow> window;
    NGraphEditor* editor = nullptr;
};

TEST_F(GraphEditorPaint, GenericAxesPutLabelsEverySpacingAndGridLinesEverySubdivision) {
    editor->gridX.values.Add(0.5);  // the paint empties the lists
    RecordingDrawer drawer;
    editor->Paint(drawer);
    const NColor shape = drawer.shape;
    const uint8_t labelAlpha = ((shape.alpha + 1) * 150) >> 8;
    const NColor major{uint8_t(255 - shape.blue), uint8_t(255 - shape.green), uint8_t(255 - shape.red),
                       uint8_t(((shape.alpha + 1) * 5) >> 4)};
    const NColor minor{major.blue, major.green, major.red, uint8_t(((shape.alpha + 1) * 25) >> 8)};

    const auto lines = drawer.Of('l');
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ((std::vector<double>{lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}),
              (std::vector<double>{41, 124, 280, 124}));
    EXPECT_EQ((std::vector<double>{lines[1].x1, lines[1].y1, lines[1].x2, lines[1].y2}),
              (std::vector<double>{41, 5, 41, 124}));
    EXPECT_EQ(lines[0].colour.alpha, labelAlpha);

    // 240 pixels: 32 cells of 7.5 pixels, every fourth line major.
    const auto columns = FillsAcross(drawer, true);
    ASSERT_EQ(columns.size(), 31u);
    for (int32_t j = 1; j <= 31; ++j) {
        EXPECT_EQ(columns[j - 1].x1, 41 + (j * 240) / 32) << j;
        EXPECT_EQ(columns[j - 1].colour, j % 4 == 0 ? major : minor) << j;
    }
    // 120 pixels: labels every 30, 16 cells of 7.5 pixels.
    const auto rows = FillsAcross(drawer, false);
    ASSERT_EQ(rows.size(), 15u);
    for (int32_t j = 1; j <= 15; ++j) EXPECT_EQ(rows[j - 1].y1, 124 - (j * 120) / 16) << j;

    std::vector<std::string> xTexts, yTexts;
    std::vector<double> xCentres;
    for (const auto& t : drawer.Of('t')) {
        EXPECT_EQ(t.colour.alpha, labelAlpha);
        if (t.y1 == 125) {
            xTexts.push_back(Utf8(t.text));
            xCentres.push_back((t.x1 + t.x2) / 2);
        } else if (t.x2 == 37) {
            yTexts.push_back(Utf8(t.text));
        }
    }
    auto x = [&](double v) { return Utf8(editor->GetXValueText(v)); };
    EXPECT_EQ(xTexts, (std::vector<std::string>{x(0), x(1), x(0.25), x(0.5), x(0.75)}));
    EXPECT_EQ(xCentres, (std::vector<double>{160.5, 160.5, 101, 161, 221}));
    auto y = [&](double v) { return Utf8(editor->GetYValueText(v)); };
    EXPECT_EQ(yTexts, (std::vector<std::string>{y(0), y(1), y(0.25), y(0.5), y(0.75)}));
    EXPECT_TRUE(editor->gridX.values.IsEmpty());
    EXPECT_TRUE(editor->gridY.values.IsEmpty());
}

TEST_F(GraphEditorPaint, AnEmptyPlotPaintsNothingAndKeepsTheGridLists) {
    editor->gridX.values.Add(0.5);
    editor->plotRect = NRect{41, 5, 30, 124};
    RecordingDrawer drawer;
    editor->Paint(drawer);
    EXPECT_TRUE(drawer.figures.empty());
    EXPECT_EQ(editor->gridX.values.Count(), 1);
}

TEST_F(GraphEditorPaint, TheRightAxisShowsItsOwnRange) {
    editor->options = NGraphEditor::RightAxis | NGraphEditor::AxisLines;
    editor->rightMinimum = -10.0;
    editor->rightMaximum = 10.0;
    editor->zoomerY->SetRange(0, 1, 0.5, 0.5, false);  // the lower half shown
    editor->ApplyScrollPosition();
    Place();
    RecordingDrawer drawer;
    editor->Paint(drawer);
    std::vector<std::string> texts;
    for (const auto& t : drawer.Of('t')) {
        EXPECT_EQ(t.x1, 284);
        EXPECT_EQ(t.flags & 3, 0);  // left-aligned
        texts.push_back(Utf8(t.text));
    }
    auto r = [&](double v) { return Utf8(editor->GetRightValueText(v)); };
    EXPECT_EQ(texts, (std::vector<std::string>{r(-10), r(0), r(-7.5), r(-5), r(-2.5)}));
    // The left axis line stays with the right axis; no bottom line.
    ASSERT_EQ(drawer.Of('l').size(), 1u);
    EXPECT_EQ(drawer.Of('l')[0].x1, 41);
}

TEST_F(GraphEditorPaint, GraphsAreDrawnLastFirstWithTheOnTopOnesAfterThem) {
    Make('a', NGraph::Visible);
    Make('b', NGraph::Visible | NGraph::OnTop);
    Make('c', NGraph::OnTop);  // not visible: in neither pass
    Make('d', NGraph::Visible | NGraph::Overlay);
    Make('e', NGraph::Active | NGraph::Visible);
    Make('f', 0);
    RecordingDrawer drawer;
    editor->Paint(drawer);
    EXPECT_EQ(order, (std::vector<char>{'e', 'a', 'b'}));
    ASSERT_NE(kept[3]->overlayPainter, nullptr);  // the overlay graph has its painter, over the plot
    NGraph::NOverlayPainter* painter = kept[3]->overlayPainter;
    EXPECT_TRUE(painter->GetFlag(NControlFlag::Overlay) && painter->GetFlag(NControlFlag::Passive));
    editor->UpdateLayout();
    EXPECT_EQ(painter->x, editor->overlayRect.left);
    EXPECT_EQ(painter->y, editor->overlayRect.top);
    EXPECT_EQ(painter->width, editor->overlayRect.Width());
    EXPECT_EQ(painter->height, editor->overlayRect.Height());
    Place();
    // The painter draws the graph in the editor's coordinates.
    order.clear();
    kept[3]->overlayPainter->Paint(drawer);
    EXPECT_EQ(order, (std::vector<char>{'d'}));
}

TEST_F(GraphEditorPaint, AGraphsPointTextWinsOverTheCursorValue) {
    editor->SetOption(NGraphEditor::ShowCursorValue, true);
    Mouse(session.System(), window.get(), NSystemEvent::MouseMove, editor->windowX + 100, editor->windowY + 60);
    ASSERT_TRUE(Drain(session.System()));
    Place();
    RecordingDrawer drawer;
    editor->Paint(drawer);
    // The value under the pointer, in a box 20 pixels right of it.
    const NVector2DT<double> value{editor->ValueX(editor->FractionX(100)), editor->ValueY(editor->FractionY(60))};
    auto texts = drawer.Of('t');
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(Utf8(texts.back().text), Utf8(editor->GetPointText(value)));
    EXPECT_EQ(texts.back().x1, 100 + 20 + 2);
    const auto frames = drawer.Of('r');
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].x1, 120);
    EXPECT_GE(frames[0].y1, 5);
    EXPECT_LE(frames[0].y2, 124);

    PaintOrderGraph& graph = Make('g', NGraph::Visible);
    graph.pointText = "marker";
    drawer.figures.clear();
    editor->Paint(drawer);
    texts = drawer.Of('t');
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(Utf8(texts.back().text), "marker");
    // Colour alpha 0: the inverted shape colour, on a grey box of the same alpha.
    EXPECT_EQ(texts.back().colour, (NColor{225, 235, 245, 200}));
    EXPECT_EQ(editor->pointTextColor, (NColor{225, 235, 245, 200})) << "the caller's colour is replaced";
    EXPECT_EQ(drawer.Of('r').size(), 1u);
}

// The cursor value's box stays one pixel off the plot's top and bottom lines (plot rows 5 to 124); moved
// up from the bottom it starts height + 1 rows above bottom - 1.
TEST_F(GraphEditorPaint, ThePointTextBoxKeepsOffThePlotEdges) {
    editor->SetOption(NGraphEditor::ShowCursorValue, true);
    Place();
    auto frameAt = [&](int32_t y) {
        Mouse(session.System(), window.get(), NSystemEvent::MouseMove, editor->windowX + 100, editor->windowY + y);
        EXPECT_TRUE(Drain(session.System()));
        Place();
        RecordingDrawer drawer;
        editor->Paint(drawer);
        const auto frames = drawer.Of('r');
        EXPECT_EQ(frames.size(), 1u) << y;
        return frames.empty() ? RecordingDrawer::Figure{} : frames[0];
    };
    const RecordingDrawer::Figure middle = frameAt(60);
    const int32_t height = int32_t(middle.y2 - middle.y1) + 1;
    ASSERT_GT(height, 4);
    EXPECT_EQ(middle.y1, 60 - height / 2);
    const struct {
        int32_t pointerY, top, bottom;
    } rows[] = {
        {5, 6, 6 + height - 1},
        {124, 123 - height + 1, 123},
    };
    for (const auto& row : rows) {
        const RecordingDrawer::Figure frame = frameAt(row.pointerY);
        EXPECT_EQ(frame.y1, double(row.top)) << row.pointerY;
        EXPECT_EQ(frame.y2, double(row.bottom)) << row.pointerY;
    }
}

TEST_F(GraphEditorPaint, TheZoomRectangleIsDrawnBetweenTheDragPoints) {
    editor->SetOption(NGraphEditor::ZoomingRectangle, true);
    editor->dragStart = NVector2DT<double>{0.75, 0.25};
    editor->dragEnd = NVector2DT<double>{0.5, 0.5};
    RecordingDrawer drawer;
    editor->Paint(drawer);
    const auto frames = drawer.Of('r');
    ASSERT_EQ(frames.size(), 1u);
    // x = floor(f x 239 + 41), y = floor(124 - 119 f).
    EXPECT_EQ((std::vector<double>{frames[0].x1, frames[0].y1, frames[0].x2, frames[0].y2}),
              (std::vector<double>{std::floor(0.5 * 239 + 41), std::floor(124 - 119 * 0.5), std::floor(0.75 * 239 + 41),
                                   std::floor(124 - 119 * 0.25)}));
    EXPECT_EQ(frames[0].colour, NColor::FromRGBA(7, 0, 0));
}

TEST_F(GraphEditorPaint, TheTestStyleShowsTheGridOverTheBackground) {
    // Through the window system: the editor's background, then its grid in the inverted shape colour.
    window->Refresh();
    ASSERT_TRUE(Drain(session.System()));
    NTestStyle style;
    const NRect& plot = editor->plotRect;
    ASSERT_FALSE(plot.IsEmpty());
    const int32_t u = plot.right - plot.left + 1;
    const int32_t k = (u / 60) * 4 * 2;
    ASSERT_GT(k, 8);
    const int32_t rowY = editor->windowY + plot.top + 3;  // clear of the horizontal lines
    const NColor background = Pixel(session.System(), window.get(), editor->windowX + plot.left + 2, rowY);
    const int32_t majorX = editor->windowX + plot.left + (4 * u) / k;
    const int32_t minorX = editor->windowX + plot.left + (1 * u) / k;
    const NColor majorPixel = Pixel(session.System(), window.get(), majorX, rowY);
    const NColor minorPixel = Pixel(session.System(), window.get(), minorX, rowY);
    // The major line moves the background a third of the way towards the inverted colour, the minor a tenth.
    auto shift = [&](const NColor& c) { return std::abs(int32_t(c.red) - int32_t(background.red)); };
    const int32_t full = std::abs(255 - 2 * int32_t(background.red));
    EXPECT_NEAR(shift(majorPixel), full * 80 / 255, 2);
    EXPECT_NEAR(shift(minorPixel), full * 25 / 255, 2);
    EXPECT_EQ(Pixel(session.System(), window.get(), minorX + 2, rowY), background);
}

// Rendered axes on a plot 600 x 240 pixels, (41, 5) to (640, 244): the labels fit with room to spare.
class GraphEditorRenderedAxes : public GraphEditorPaint {
protected:
    GraphEditorRenderedAxes() {
        editor->clientRect = NRect{0, 0, 699, 299};
        editor->plotRect = NRect{41, 5, 640, 244};
        percents.SetRange(0, 100, 20);
        decibels.SetRange(-24, 24, 12, true);
    }
    static std::vector<double> Sorted(const NList<double>& list) {
        std::vector<double> out(list.begin(), list.end());
        std::sort(out.begin(), out.end());
        return out;
    }

    NAxisRendererPercents percents;
    NAxisRendererVolumedBValues decibels;
    NAxisRendererFrequencyLog frequencies{std::log10(20.0), std::log10(20000.0)};
};

// Labels at fifths (X) and quarters (Y) with four grid subdivisions: major lines at the inner labels, minor
// lines between neighbours, and every line's fraction in the grid list that snapping then uses.
TEST_F(GraphEditorRenderedAxes, LabelsMakeTheGridThatSnappingUses) {
    editor->bottomAxisRenderer = &percents;
    editor->leftAxisRenderer = &decibels;
    // Before any paint there is no grid: fractions stay as they are.
    EXPECT_EQ(editor->SnapToGridX(0.23), 0.23);
    RecordingDrawer drawer;
    editor->Paint(drawer);

    const auto xs = Sorted(editor->gridX.values);
    ASSERT_EQ(xs.size(), 19u);
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 0.05 * double(i + 1), 1e-12) << i;
    const auto ys = Sorted(editor->gridY.values);
    ASSERT_EQ(ys.size(), 15u);
    for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], double(i + 1) / 16, 1e-12) << i;

    struct Snap {
        bool x;
        double fraction, snapped;
    };
    for (const Snap& c : {Snap{true, 0.23, 0.25}, Snap{true, 0.99, 1.0}, Snap{true, 0.01, 0.0},
                          Snap{false, 0.3, 0.3125}, Snap{false, 0.97, 1.0}}) {
        const double got = c.x ? editor->SnapToGridX(c.fraction) : editor->SnapToGridY(c.fraction);
        EXPECT_NEAR(got, c.snapped, 1e-12) << c.fraction;
    }

    // Between 0 % (pixel 41) and 20 % (pixel 160.8): major line at 160, minor lines at 41 + (k x 119) / 4.
    const NColor shape = drawer.shape;
    const NColor major{uint8_t(255 - shape.blue), uint8_t(255 - shape.green), uint8_t(255 - shape.red),
                       uint8_t(((shape.alpha + 1) * 5) >> 4)};
    const NColor minor{major.blue, major.green, major.red, uint8_t(((shape.alpha + 1) * 25) >> 8)};
    std::vector<std::pair<double, NColor>> columns;
    for (const auto& f : drawer.Of('f'))
        if (f.x1 == f.x2 && f.y1 == 5 && f.y2 == 244 && f.x1 <= 160) columns.push_back({f.x1, f.colour});
    std::sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(columns.size(), 4u);
    const double at[] = {70, 100, 130, 160};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(columns[i].first, at[i]);
        EXPECT_EQ(columns[i].second, i == 3 ? major : minor);
    }

    // Labels in the label colour; the left ones right-aligned against the plot.
    const uint8_t labelAlpha = ((shape.alpha + 1) * 150) >> 8;
    std::vector<std::string> bottom, left;
    std::vector<double> leftEdges;
    for (const auto& t : drawer.Of('t')) {
        EXPECT_EQ(t.colour.alpha, labelAlpha);
        if (t.y1 > 244) bottom.push_back(Utf8(t.text));
        if (t.x2 < 41) {
            left.push_back(Utf8(t.text));
            leftEdges.push_back(t.x2);
        }
    }
    EXPECT_EQ(bottom, (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
    EXPECT_EQ(left, (std::vector<std::string>{"-24 dB", "-12 dB", "0 dB", "12 dB", "24 dB"}));
    for (double edge : leftEdges) EXPECT_EQ(edge, leftEdges[0]);
}

TEST_F(GraphEditorRenderedAxes, TickedScalesPutTheirTicksInTheGridAndNarrowWindowsFallBack) {
    editor->bottomAxisRenderer = &frequencies;
    editor->options &= ~NGraphEditor::BottomAxis;  // no labels, the grid stays
    RecordingDrawer drawer;
    editor->Paint(drawer);
    for (const auto& t : drawer.Of('t')) EXPECT_LE(t.y1, 244);
    // Eight inner labels and eighteen subdivisions.
    ASSERT_EQ(editor->gridX.values.Count(), 26);
    const double lmin = std::log10(20.0), lmax = std::log10(20000.0);
    const double at30 = (std::log10(30.0) - lmin) / (lmax - lmin);
    EXPECT_EQ(editor->SnapToGridX(at30 + 0.001), at30);

    // A visible window of 0.1 or less shows the generic axis, which fills no grid list.
    editor->visibleXStart = 0.5;
    editor->visibleXEnd = 0.6;
    RecordingDrawer again;
    editor->Paint(again);
    EXPECT_TRUE(editor->gridX.values.IsEmpty());
    EXPECT_EQ(editor->SnapToGridX(0.523), 0.523);
}

TEST_F(GraphEditorRenderedAxes, TheRightRendererLabelsWithoutGrid) {
    editor->options = NGraphEditor::RightAxis;
    editor->rightAxisRenderer = &decibels;
    RecordingDrawer drawer;
    editor->Paint(drawer);
    std::vector<std::string> texts;
    for (const auto& t : drawer.Of('t')) {
        EXPECT_GE(t.x1, 644);
        texts.push_back(Utf8(t.text));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"-24 dB", "-12 dB", "0 dB", "12 dB", "24 dB"}));
    // Left-aligned: every label starts at the same pixel.
    for (const auto& t : drawer.Of('t')) EXPECT_EQ(t.x1, drawer.Of('t')[0].x1);
    EXPECT_TRUE(editor->gridY.values.IsEmpty());
}

}  // namespace
