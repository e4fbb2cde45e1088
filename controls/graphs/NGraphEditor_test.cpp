// The graph editor: layout, coordinate mapping, zoom and scroll gestures, routing of input and cursors to
// graphs, grid snapping, saved state and help, driven on the off-screen window system with the test style.

#include "controls/graphs/NGraphEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphCreators.h"
#include "controls/scrolling/NScrollBar.h"
#include "controls/scrolling/NZoomer.h"
#include "core/text/NStringTestSupport.h"
#include "gui/control/NControlInvalidator.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NXmlLoader.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

// A graph over a fixed range that records what the editor hands it and answers with set values.
class EditorProbeGraph : public NGraphWithRanges<NGraphWithRangesBase<0, 1, 0, 1>> {
public:
    int32_t OnEvent(NGraphEditor&, NSystemEvent& event) override {
        events.push_back(event.type);
        return answer;
    }
    int32_t GetCursorAt(NGraphEditor&, int32_t, int32_t) override { return cursor; }
    void Draw(NGraphEditor&, NDrawer&) override { drawOrder->push_back(tag); }
    bool SaveState(NXMLItem& item) override {
        if (savedText.empty()) return false;
        item.SetAttribute(NString("v"), NString(savedText.c_str()));
        return true;
    }
    void LoadState(NXMLItem& item) override { loadedText = Utf8(item.GetAttributeOrDefault(NString("v"), NString())); }
    void AddHelpInfo(NXMLItem& help) override { help.AddSubItem(NString("controlitem"))->text = NString("graph"); }

    std::vector<uint32_t> events;
    int32_t answer = 0;
    int32_t cursor = -1;
    int32_t tag = 0;
    std::vector<int32_t> ownOrder;
    std::vector<int32_t>* drawOrder = &ownOrder;
    std::string savedText;
    std::string loadedText;
};

// A graph whose range is its own, for the mapping tests.
class EditorRangeBase {
public:
    double GetMinimumX() const noexcept { return minX; }
    double GetMaximumX() const noexcept { return maxX; }
    double GetMinimumY() const noexcept { return minY; }
    double GetMaximumY() const noexcept { return maxY; }
    double minX = -2.0, maxX = 6.0, minY = 10.0, maxY = 20.0;
};
using EditorRangeGraph = NGraphWithRanges<EditorRangeBase>;

class GraphEditors : public ::testing::Test {
protected:
    GraphEditors() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 400, 300);
        editor = AddChild<NGraphEditor>(window.get(), u"graph", 10, 10, 300, 200);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
    }
    ~GraphEditors() override { window.reset(); }

    // Sends an event at a point of the editor (control coordinates) straight to its handler.
    int32_t Send(uint32_t type, int32_t px, int32_t py, uint8_t modifiers = 0, int32_t wheel = 0) {
        return SendToControl(editor, type, px, py, modifiers, wheel);
    }
    int32_t SendKey(uint32_t type, uint32_t key, char16_t character = 0) {
        NSystemEvent event;
        event.type = type;
        event.key = key;
        event.character = character;
        return editor->OnEvent(&event);
    }
    // The pixel of a fraction, computed from the plot rectangle and the visible window.
    double PixelOfFractionX(double f) const {
        const NRect& p = editor->plotRect;
        return p.left +
               (f - editor->visibleXStart) * (p.right - p.left) / (editor->visibleXEnd - editor->visibleXStart);
    }
    double PixelOfFractionY(double f) const {
        const NRect& p = editor->plotRect;
        return p.bottom -
               (f - editor->visibleYStart) * (p.bottom - p.top) / (editor->visibleYEnd - editor->visibleYStart);
    }

    // A graph that outlives the editor, as the editor's owners keep theirs.
    template <class G>
    G& Make() {
        kept.push_back(std::make_unique<G>());
        return static_cast<G&>(*kept.back());
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::vector<std::unique_ptr<NGraph>> kept;
    std::unique_ptr<NWindow> window;
    NGraphEditor* editor = nullptr;
};

TEST_F(GraphEditors, LaysOutThePlotInsideTheMarginsOfItsAxes) {
    struct Case {
        uint32_t options;
        int32_t left, top, right, bottom;
        int32_t minimalWidth, minimalHeight, width, height;
    };
    const Case cases[] = {
        {NGraphEditor::ZoomX | NGraphEditor::ZoomY | NGraphEditor::BottomAxis | NGraphEditor::LeftAxis, 41, 5, 5, 17,
         106, 52, 202, 148},
        {NGraphEditor::LeftAxis | NGraphEditor::RightAxis, 41, 5, 41, 5, 142, 40, 238, 136},
        {0, 5, 5, 5, 5, 70, 40, 166, 136},
    };
    for (const Case& c : cases) {
        editor->options = c.options;
        int32_t l, t, r, b;
        editor->GetMargins(l, t, r, b);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(t, c.top);
        EXPECT_EQ(r, c.right);
        EXPECT_EQ(b, c.bottom);
        int32_t w, h;
        editor->GetMinimalContentSize(w, h);
        EXPECT_EQ(w, c.minimalWidth);
        EXPECT_EQ(h, c.minimalHeight);
        editor->GetContentSize(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        editor->UpdateLayout();
        const NRect inner = editor->clientRect;
        EXPECT_EQ(editor->plotRect, (NRect{inner.left + l, inner.top + t, inner.right - r, inner.bottom - b}));
        EXPECT_EQ(editor->frameRect, (NRect{editor->plotRect.left - 1, editor->plotRect.top - 1,
                                            editor->plotRect.right + 1, editor->plotRect.bottom + 1}));
        EXPECT_EQ(editor->overlayRect,
                  (NRect{editor->plotRect.left - 2, inner.top, inner.right, editor->plotRect.bottom + 2}));
    }
}

TEST_F(GraphEditors, MapsValuesToPixelsThroughTheVisibleWindow) {
    auto& graph = Make<EditorRangeGraph>();
    editor->AddGraph(&graph, true);
    EXPECT_EQ(editor->minimumX, -2.0);
    EXPECT_EQ(editor->maximumY, 20.0);
    // Zoomed into a quarter of X and half of Y, away from the edges.
    editor->zoomerX->SetRange(0, 1, 0.5, 0.25, false);
    editor->zoomerY->SetRange(0, 1, 0.2, 0.5, false);
    editor->ApplyScrollPosition();
    EXPECT_DOUBLE_EQ(editor->visibleYStart, 0.3);
    EXPECT_DOUBLE_EQ(editor->visibleYEnd, 0.8);
    const NGraphTransform& t = graph.transform;
    EXPECT_DOUBLE_EQ(t.x.inverseRange, 1.0 / 8.0);
    EXPECT_DOUBLE_EQ(t.y.inverseRange, 1.0 / 10.0);
    for (double value : {-2.0, 0.0, 2.0, 2.5, 4.0, 6.0}) {
        const double expected = PixelOfFractionX((value + 2.0) / 8.0);
        EXPECT_NEAR(t.x.ToPixel(value), expected, 1e-9) << value;
        EXPECT_NEAR(t.x.FromPixel(t.x.ToPixel(value)), value, 1e-12) << value;
    }
    for (double value : {10.0, 13.0, 15.5, 20.0}) {
        const double expected = PixelOfFractionY((value - 10.0) / 10.0);
        EXPECT_NEAR(t.y.ToPixel(value), expected, 1e-9) << value;
        EXPECT_NEAR(t.y.FromPixel(t.y.ToPixel(value)), value, 1e-12) << value;
    }
    // The plot's edges are the visible window's ends, as fractions and as data values.
    const NRect& p = editor->plotRect;
    EXPECT_DOUBLE_EQ(editor->FractionX(p.left), 0.5);
    EXPECT_DOUBLE_EQ(editor->FractionX(p.right), 0.75);
    EXPECT_DOUBLE_EQ(editor->FractionY(p.bottom), 0.3);
    EXPECT_DOUBLE_EQ(editor->FractionY(p.top), 0.8);
    EXPECT_DOUBLE_EQ(editor->ValueX(editor->FractionX(p.left)), 2.0);
    EXPECT_NEAR(t.x.ToPixel(editor->ValueX(editor->FractionX(p.left + 17))), p.left + 17, 1e-9);
}

TEST_F(GraphEditors, DegenerateRangesAndPlotsKeepTheMappingFinite) {
    auto& graph = Make<EditorRangeGraph>();
    graph.minX = graph.maxX = 3.0;  // a range without width
    editor->AddGraph(&graph, false);
    EXPECT_EQ(graph.transform.x.scale, 0.0);
    EXPECT_EQ(graph.transform.x.inverseRange, 0.0);
    EXPECT_TRUE(std::isfinite(graph.transform.x.ToPixel(3.0)));
    EXPECT_TRUE(std::isfinite(graph.transform.x.FromPixel(100.0)));
    // A plot one pixel wide: fractions stay at the window's start instead of dividing by zero.
    editor->plotRect = NRect{50, 20, 50, 120};
    graph.UpdateTransform(*editor);
    EXPECT_EQ(graph.transform.x.inverseScale, 0.0);
    EXPECT_EQ(editor->FractionX(50), editor->visibleXStart);
    EXPECT_TRUE(std::isfinite(graph.transform.y.scale));
}

TEST_F(GraphEditors, TakesItsRangesFromTheFirstGraphOnly) {
    auto& first = Make<EditorRangeGraph>();
    auto& second = Make<EditorRangeGraph>();
    second.minX = 100.0;
    second.maxX = 200.0;
    editor->AddGraph(&first, false);  // first, but not asked to give its ranges
    editor->AddGraph(&second, true);  // asked, but not first
    EXPECT_EQ(editor->minimumX, 0.0);
    EXPECT_EQ(editor->maximumX, 1.0);
}

TEST_F(GraphEditors, WheelZoomsOneStepPerEventAroundThePointer) {
    const NRect& p = editor->plotRect;
    const int32_t cx = (p.left + p.right) / 2;
    const int32_t cy = (p.top + p.bottom) / 2;
    EXPECT_EQ(Send(NSystemEvent::Wheel, cx, cy, 0, 0), 1);  // 0 zooms in
    EXPECT_DOUBLE_EQ(editor->zoomerX->GetPageSize(), 0.5);
    EXPECT_DOUBLE_EQ(editor->zoomerY->GetPageSize(), 0.5);
    EXPECT_EQ(Send(NSystemEvent::Wheel, cx, cy, 0, 360), 1);
    EXPECT_DOUBLE_EQ(editor->zoomerX->GetPageSize(), 0.25);
    EXPECT_EQ(Send(NSystemEvent::Wheel, cx, cy, 0, -360), 1);  // out, once
    EXPECT_DOUBLE_EQ(editor->zoomerX->GetPageSize(), 0.5);
    // The fraction under the pointer stays under it.
    const double before = editor->FractionX(p.left + 40);
    Send(NSystemEvent::Wheel, p.left + 40, cy, 0, 120);
    EXPECT_NEAR(editor->FractionX(p.left + 40), before, 1e-12);
    // Without ZoomX only Y zooms.
    editor->SetOption(NGraphEditor::ZoomX, false);
    const double pageX = editor->zoomerX->GetPageSize();
    Send(NSystemEvent::Wheel, cx, cy, 0, 120);
    EXPECT_EQ(editor->zoomerX->GetPageSize(), pageX);
    EXPECT_DOUBLE_EQ(editor->zoomerY->GetPageSize(), 0.125);
}

TEST_F(GraphEditors, AltDragZoomsIntoTheRectangleWhicheverCornerItStartsFrom) {
    const NRect& p = editor->plotRect;
    const int32_t x1 = p.left + 30, y1 = p.top + 20, x2 = p.left + 150, y2 = p.top + 100;
    const double fx1 = editor->FractionX(x1), fx2 = editor->FractionX(x2);
    const double fy1 = editor->FractionY(y1), fy2 = editor->FractionY(y2);
    struct Corners {
        int32_t fromX, fromY, toX, toY;
    };
    for (const Corners c : {Corners{x1, y1, x2, y2}, Corners{x2, y2, x1, y1}}) {
        editor->zoomerX->SetRange(0, 1, 0, 1, false);
        editor->zoomerY->SetRange(0, 1, 0, 1, false);
        editor->ApplyScrollPosition();
        EXPECT_EQ(Send(NSystemEvent::LeftDown, c.fromX, c.fromY, NSystemEvent::Alt | NSystemEvent::LeftButton), 1);
        EXPECT_TRUE(editor->HasOption(NGraphEditor::ZoomingRectangle));
        EXPECT_EQ(editor->GetCursorAt(c.fromX, c.fromY), int32_t(NStdCursor::Cross));
        EXPECT_EQ(Send(NSystemEvent::MouseMove, c.toX, c.toY, NSystemEvent::LeftButton), 1);
        EXPECT_EQ(Send(NSystemEvent::LeftUp, c.toX, c.toY), 1);
        EXPECT_FALSE(editor->HasOption(NGraphEditor::ZoomingRectangle));
        EXPECT_NEAR(editor->visibleXStart, fx1, 1e-12);
        EXPECT_NEAR(editor->visibleXEnd, fx2, 1e-12);
        EXPECT_NEAR(editor->visibleYStart, fy2, 1e-12);
        EXPECT_NEAR(editor->visibleYEnd, fy1, 1e-12);
    }
    // A rectangle without height zooms nowhere.
    editor->zoomerX->SetRange(0, 1, 0, 1, false);
    editor->zoomerY->SetRange(0, 1, 0, 1, false);
    editor->ApplyScrollPosition();
    Send(NSystemEvent::LeftDown, x1, y1, NSystemEvent::Alt);
    Send(NSystemEvent::MouseMove, x2, y1);
    EXPECT_EQ(Send(NSystemEvent::LeftUp, x2, y1), 1);
    EXPECT_EQ(editor->visibleXStart, 0.0);
    EXPECT_EQ(editor->visibleXEnd, 1.0);
}

TEST_F(GraphEditors, AltCtrlDragScrollsTheZoomedView) {
    const NRect& p = editor->plotRect;
    editor->zoomerX->SetRange(0, 1, 0.25, 0.5, false);
    editor->zoomerY->SetRange(0, 1, 0.25, 0.5, false);
    editor->ApplyScrollPosition();
    const int32_t sx = p.left + 100, sy = p.top + 80;
    EXPECT_EQ(Send(NSystemEvent::LeftDown, sx, sy, NSystemEvent::Alt | NSystemEvent::Ctrl), 1);
    EXPECT_EQ(editor->GetCursorAt(sx, sy), int32_t(NStdCursor::Move));
    // Dragging right by a tenth of the plot moves the view left by a tenth of the window; up moves it down.
    const double dxFraction = (editor->FractionX(sx + 25) - editor->FractionX(sx));
    const double dyFraction = (editor->FractionY(sy - 16) - editor->FractionY(sy));
    EXPECT_EQ(Send(NSystemEvent::MouseMove, sx + 25, sy - 16), 1);
    EXPECT_NEAR(editor->visibleXStart, 0.25 - dxFraction, 1e-12);
    EXPECT_NEAR(editor->visibleYStart, 0.25 - dyFraction, 1e-12);
    // The point under the pointer is the one pressed.
    EXPECT_NEAR(editor->dragStart.x, editor->FractionX(sx + 25), 1e-12);
    Send(NSystemEvent::LeftUp, sx + 25, sy - 16);
    EXPECT_FALSE(editor->HasOption(NGraphEditor::Scrolling));
    // Fully zoomed out nothing moves.
    editor->zoomerX->SetRange(0, 1, 0, 1, false);
    editor->zoomerY->SetRange(0, 1, 0, 1, false);
    editor->ApplyScrollPosition();
    Send(NSystemEvent::LeftDown, sx, sy, NSystemEvent::Alt | NSystemEvent::Ctrl);
    Send(NSystemEvent::MouseMove, sx - 50, sy + 50);
    EXPECT_EQ(editor->visibleXStart, 0.0);
    EXPECT_EQ(editor->visibleYStart, 0.0);
}

TEST_F(GraphEditors, ZoomersSitBelowAndRightOfThePlotAndFollowTheZoomOptions) {
    NZoomer* x = editor->zoomerX;
    NZoomer* y = editor->zoomerY;
    EXPECT_EQ(Utf8(x->id), "ZoomerX");
    EXPECT_EQ(Utf8(y->id), "ZoomerY");
    EXPECT_FALSE(x->scrollBar->IsVertical());
    EXPECT_TRUE(y->scrollBar->IsVertical());
    const NRect& p = editor->plotRect;
    EXPECT_GT(x->windowY, editor->windowY + p.bottom);
    EXPECT_GT(y->windowX, editor->windowX + p.right);
    EXPECT_LE(x->windowX + x->width, y->windowX) << "the corner stays free";
    // A hidden zoomer leaves its strip to the plot.
    const int32_t bottom = p.bottom;
    editor->SetOption(NGraphEditor::ZoomX, false);
    editor->UpdateLayout();
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(x->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(y->GetFlag(NControlFlag::Visible));
    EXPECT_GT(editor->plotRect.bottom, bottom);
}

TEST_F(GraphEditors, ZoomerClicksAndBarMovesMoveTheVisibleWindow) {
    auto& graph = Make<EditorRangeGraph>();
    editor->AddGraph(&graph, true);
    auto click = [&](NButton* button) {
        Click(system, window.get(), button->windowX + button->width / 2, button->windowY + button->height / 2);
        ASSERT_TRUE(Drain(system));
    };
    click(editor->zoomerX->zoomInButton);
    EXPECT_DOUBLE_EQ(editor->visibleXStart, 0.25);
    EXPECT_DOUBLE_EQ(editor->visibleXEnd, 0.75);
    click(editor->zoomerY->zoomInButton);
    EXPECT_DOUBLE_EQ(editor->visibleYStart, 0.25);
    EXPECT_DOUBLE_EQ(editor->visibleYEnd, 0.75);
    // The graphs' transforms follow: the plot's left edge shows the window's start.
    EXPECT_NEAR(graph.transform.x.ToPixel(-2.0 + 8.0 * 0.25), editor->plotRect.left, 1e-9);

    // The user moves the bars (a thumb drag ends so): X to its start, Y down to the bottom of the range.
    editor->zoomerX->scrollBar->SetPosition(0, true);
    editor->zoomerY->scrollBar->SetPosition(NZoomer::Scale, true);
    ASSERT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(editor->visibleXStart, 0.0);
    EXPECT_DOUBLE_EQ(editor->visibleXEnd, 0.5);
    EXPECT_NEAR(editor->visibleYStart, 0.0, 1e-9);
    EXPECT_NEAR(editor->visibleYEnd, 0.5, 1e-9);

    click(editor->zoomerX->zoomDefaultButton);
    EXPECT_EQ(editor->visibleXStart, 0.0);
    EXPECT_EQ(editor->visibleXEnd, 1.0);
}

TEST_F(GraphEditors, WheelAndAltRectangleZoomsMoveTheZoomerBars) {
    const NRect& p = editor->plotRect;
    Send(NSystemEvent::Wheel, p.left, p.bottom, 0, 120);  // in around the bottom-left corner
    for (NZoomer* zoomer : {editor->zoomerX, editor->zoomerY})
        EXPECT_EQ(zoomer->scrollBar->GetPageSize(), (NZoomer::Scale + 1) / 2);
    EXPECT_EQ(editor->zoomerX->scrollBar->GetPosition(), 0);
    EXPECT_NEAR(editor->zoomerY->scrollBar->GetPosition(), 0.5 * NZoomer::Scale, 1.0) << "Y counts from the top";
    // A rectangle over the upper right quarter of the view.
    const int32_t midX = (p.left + p.right) / 2, midY = (p.top + p.bottom) / 2;
    const double fx = editor->FractionX(midX), fy = editor->FractionY(midY);
    Send(NSystemEvent::LeftDown, midX, midY, NSystemEvent::Alt | NSystemEvent::LeftButton);
    Send(NSystemEvent::MouseMove, p.right, p.top, NSystemEvent::LeftButton);
    Send(NSystemEvent::LeftUp, p.right, p.top);
    EXPECT_NEAR(editor->zoomerX->GetPosition(), fx, 1e-12);
    EXPECT_NEAR(editor->zoomerX->scrollBar->GetPosition(), fx * NZoomer::Scale, 1.0);
    EXPECT_NEAR(editor->zoomerY->scrollBar->GetPosition(), (1.0 - editor->FractionY(p.top)) * NZoomer::Scale, 1.0);
    EXPECT_NEAR(editor->visibleYStart, fy, 1e-12);
}

TEST_F(GraphEditors, DigitsSetTheZoomLevelAroundTheCentre) {
    editor->zoomerX->SetRange(0, 1, 0.3, 0.5, false);  // centre 0.55
    editor->ApplyScrollPosition();
    EXPECT_EQ(SendKey(NSystemEvent::Character, 0, u'5'), 1);
    ASSERT_TRUE(Drain(system));
    const double level = std::pow(0.75, 4);
    EXPECT_NEAR(editor->zoomerX->GetPageSize(), level, 1e-12);
    EXPECT_NEAR(editor->zoomerX->GetPosition() + editor->zoomerX->GetPageSize() / 2, 0.55, 1e-12);
    EXPECT_NEAR(editor->zoomerY->GetPageSize(), level, 1e-12);
    EXPECT_NEAR(editor->zoomerY->GetPosition() + level / 2, 0.5, 1e-12);
    EXPECT_EQ(SendKey(NSystemEvent::Character, 0, u'0'), 1);
    ASSERT_TRUE(Drain(system));
    EXPECT_NEAR(editor->zoomerX->GetPageSize(), std::pow(0.75, 9), 1e-12);
    EXPECT_EQ(SendKey(NSystemEvent::Character, 0, u'1'), 1);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(editor->visibleXStart, 0.0);
    EXPECT_EQ(editor->visibleXEnd, 1.0);
    EXPECT_EQ(SendKey(NSystemEvent::Character, 0, u'a'), 0);
    editor->SetOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY, false);
    EXPECT_EQ(SendKey(NSystemEvent::Character, 0, u'5'), 0);
    EXPECT_EQ(editor->visibleXEnd, 1.0);
}

TEST_F(GraphEditors, ArrowKeysStepTheWindowByAFractionOfItsPage) {
    editor->zoomerX->SetRange(0, 1, 0.4, 0.2, false);
    editor->zoomerY->SetRange(0, 1, 0.4, 0.2, false);
    editor->SetOption(NGraphEditor::ZoomX, false);  // the keys step both windows whatever the options
    editor->ApplyScrollPosition();
    // The zoomers step on their bars' integer scale: a billionth of the range.
    const double barUnit = 1e-8;
    EXPECT_EQ(SendKey(NSystemEvent::KeyDown, 39), 1);
    ASSERT_TRUE(Drain(system));
    EXPECT_NEAR(editor->visibleXStart, 0.43, barUnit);
    EXPECT_EQ(SendKey(NSystemEvent::KeyDown, 37), 1);
    ASSERT_TRUE(Drain(system));
    EXPECT_NEAR(editor->visibleXStart, 0.4, barUnit);
    EXPECT_EQ(SendKey(NSystemEvent::KeyDown, 40), 1);  // down: the Y window's position grows, the view goes down
    ASSERT_TRUE(Drain(system));
    EXPECT_NEAR(editor->visibleYEnd, 1.0 - 0.43, barUnit);
    EXPECT_EQ(SendKey(NSystemEvent::KeyUp, 40), 1);
    EXPECT_EQ(SendKey(NSystemEvent::KeyUp, 65), 0);
    EXPECT_EQ(SendKey(NSystemEvent::KeyDown, 65), 0);
}

TEST_F(GraphEditors, RoutesInputToTheFirstActiveVisibleGraphThatUsesIt) {
    auto& hidden = Make<EditorProbeGraph>();
    auto& passive = Make<EditorProbeGraph>();
    auto& taker = Make<EditorProbeGraph>();
    auto& later = Make<EditorProbeGraph>();
    hidden.ClearFlags(NGraph::Visible);
    hidden.answer = 1;
    passive.answer = 0;
    taker.answer = 1;
    later.answer = 1;
    for (EditorProbeGraph* g : {&hidden, &passive, &taker, &later}) editor->AddGraph(g, false);
    const NRect& p = editor->plotRect;
    EXPECT_EQ(Send(NSystemEvent::LeftDown, p.left + 5, p.top + 5), 1);
    EXPECT_TRUE(hidden.events.empty());
    EXPECT_EQ(passive.events.size(), 1u);
    EXPECT_EQ(taker.events.size(), 1u);
    EXPECT_TRUE(later.events.empty());

    // Alt + double click zooms out and still reaches the graphs; an Alt press does not.
    editor->zoomerX->SetPageSize(0.25, false);
    editor->zoomerY->SetPageSize(0.25, false);
    editor->ApplyScrollPosition();
    EXPECT_EQ(Send(NSystemEvent::LeftDoubleClick, p.left + 5, p.top + 5, NSystemEvent::Alt), 1);
    EXPECT_DOUBLE_EQ(editor->zoomerX->GetPageSize(), 0.5);
    EXPECT_EQ(taker.events.back(), uint32_t(NSystemEvent::LeftDoubleClick));
    Send(NSystemEvent::LeftDown, p.left + 5, p.top + 5, NSystemEvent::Alt);
    EXPECT_EQ(taker.events.back(), uint32_t(NSystemEvent::LeftDoubleClick));
    Send(NSystemEvent::LeftUp, p.left + 5, p.top + 5);

    // Without ZoomX the Alt press is the graphs' own.
    editor->SetOption(NGraphEditor::ZoomX, false);
    Send(NSystemEvent::LeftDown, p.left + 5, p.top + 5, NSystemEvent::Alt);
    EXPECT_FALSE(editor->HasOption(NGraphEditor::ZoomingRectangle));
    EXPECT_EQ(taker.events.back(), uint32_t(NSystemEvent::LeftDown));

    // An empty plot passes nothing on.
    const size_t seen = taker.events.size();
    editor->plotRect = NRect();
    Send(NSystemEvent::LeftDown, 5, 5);
    EXPECT_EQ(taker.events.size(), seen);
}

TEST_F(GraphEditors, AsksGraphsForTheCursorThenFallsBackToTheZoomGestures) {
    auto& inactive = Make<EditorProbeGraph>();
    auto& silent = Make<EditorProbeGraph>();
    auto& offering = Make<EditorProbeGraph>();
    inactive.ClearFlags(NGraph::Active);
    inactive.cursor = int32_t(NStdCursor::Pen);
    offering.cursor = int32_t(NStdCursor::ArrowLR);
    for (EditorProbeGraph* g : {&inactive, &silent, &offering}) editor->AddGraph(g, false);
    EXPECT_EQ(editor->GetCursorAt(50, 50), int32_t(NStdCursor::ArrowLR));
    offering.cursor = -1;
    EXPECT_EQ(editor->GetCursorAt(50, 50), int32_t(NStdCursor::Arrow));
    system.SetInputState(NSystemEvent::Alt);
    EXPECT_EQ(editor->GetCursorAt(50, 50), int32_t(NStdCursor::Cross));
    system.SetInputState(NSystemEvent::Alt | NSystemEvent::Ctrl);
    EXPECT_EQ(editor->GetCursorAt(50, 50), int32_t(NStdCursor::Move));
    editor->SetOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY, false);
    EXPECT_EQ(editor->GetCursorAt(50, 50), int32_t(NStdCursor::Arrow));
    system.SetInputState(0);
}

TEST_F(GraphEditors, SnapsToTheNearestGridLineOrTheEnds) {
    EXPECT_EQ(editor->SnapToGridX(0.37), 0.37);  // no grid: unchanged
    editor->gridX.values.Add(0.5);
    editor->gridX.values.Add(0.25);
    struct Case {
        double in, out;
    };
    for (const Case c : {Case{0.3, 0.25}, Case{0.375, 0.5}, Case{0.1, 0.0}, Case{0.2, 0.25}, Case{-0.5, 0.0},
                         Case{0.9, 1.0}, Case{1.5, 1.0}, Case{0.74, 0.5}})
        EXPECT_EQ(editor->SnapToGridX(c.in), c.out) << c.in;
    EXPECT_TRUE(editor->gridX.prepared);
    EXPECT_EQ(editor->gridX.values.Count(), 4);  // 0 and 1 added once
    EXPECT_EQ(editor->SnapToGridY(0.3), 0.3);
}

TEST_F(GraphEditors, SavesEachGraphUnderItsIndexAndLoadsItBack) {
    auto& a = Make<EditorProbeGraph>();
    auto& b = Make<EditorProbeGraph>();
    auto& c = Make<EditorProbeGraph>();
    a.savedText = "first";
    c.savedText = "third";
    for (EditorProbeGraph* g : {&a, &b, &c}) editor->AddGraph(g, false);
    editor->zoomerY->SetRange(0, 1, 0.1, 0.5, false);
    NXMLItem state;
    state.name = NString("graph");
    EXPECT_TRUE(editor->SaveState(&state));
    std::vector<std::string> names;
    for (int32_t i = 0; i < state.SubItemCount(); ++i) names.push_back(Utf8(state.SubItem(i)->name));
    // The zoomers save their windows as the editor's children.
    EXPECT_EQ(names, (std::vector<std::string>{"ZoomerX", "ZoomerY", "graph0", "graph1", "graph2"}));
    editor->zoomerY->SetRange(0, 1, 0, 1, false);
    editor->ApplyScrollPosition();
    editor->LoadState(&state);
    EXPECT_EQ(a.loadedText, "first");
    EXPECT_EQ(b.loadedText, "");
    EXPECT_EQ(c.loadedText, "third");
    EXPECT_DOUBLE_EQ(editor->visibleYStart, 0.4);
    EXPECT_DOUBLE_EQ(editor->visibleYEnd, 0.9);
    // The graphs map with the restored zoom at once: value 0.4 sits at the plot's bottom, 0.9 at its top.
    for (EditorProbeGraph* g : {&a, &b, &c}) {
        EXPECT_NEAR(g->transform.y.FromPixel(editor->plotRect.bottom), 0.4, 0.01);
        EXPECT_NEAR(g->transform.y.FromPixel(editor->plotRect.top), 0.9, 0.01);
    }
}

TEST_F(GraphEditors, DescribesItsGesturesByItsZoomOptions) {
    auto& graph = Make<EditorProbeGraph>();
    editor->AddGraph(&graph, false);
    struct Case {
        uint32_t zoom;
        int32_t items;  // the editor's own, then the graph's
    };
    for (const Case c :
         {Case{NGraphEditor::ZoomX | NGraphEditor::ZoomY, 4}, Case{NGraphEditor::ZoomY, 1}, Case{0, 0}}) {
        editor->SetOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY, false);
        editor->SetOption(c.zoom, true);
        NXMLItem info;
        editor->GetHelpInfo(info);
        EXPECT_EQ(Utf8(info.GetAttributeOrDefault(NString("controlname"), NString())), "Graph editor");
        ASSERT_EQ(info.SubItemCount(), c.items + 1);
        EXPECT_EQ(Utf8(info.SubItem(c.items)->text), "graph");
        if (c.items > 0) {
            EXPECT_EQ(Utf8(info.SubItem(0)->text).rfind("<control>Zoomers</control>", 0), 0u);
        }
    }
}

NString GraphEditorsOwnText(NGraphEditor&, double) { return NString("own"); }

// The level and frequency texts of the band and equalizer graphs.
TEST_F(GraphEditors, DecibelAndFrequencyTexts) {
    EXPECT_EQ(Utf8(GraphTextDecibel(*editor, 0.5)), "+0.50 dB");
    EXPECT_EQ(Utf8(GraphTextDecibel(*editor, -12.345)), "-12.35 dB");
    EXPECT_EQ(Utf8(GraphTextFrequencyLog(*editor, 3.0)), Utf8(FormatFrequencyLogText(3.0)));
}

// Each axis takes a text function of its own; null brings back the percent text.
TEST_F(GraphEditors, ANullTextFunctionBringsBackThePercentText) {
    const std::string percent = Utf8(NGraphEditor::DefaultValueText(*editor, 0.25));
    for (const bool x : {true, false}) {
        const auto set = [&](NGraphEditor::ValueTextFunction f) {
            if (x)
                editor->SetXTextFunction(f);
            else
                editor->SetYTextFunction(f);
        };
        const auto text = [&] { return Utf8(x ? editor->GetXValueText(0.25) : editor->GetYValueText(0.25)); };
        set(&GraphEditorsOwnText);
        EXPECT_EQ(text(), "own") << x;
        set(nullptr);
        EXPECT_EQ(text(), percent) << x;
    }
}

// A mark for a graph goes to the invalidator of the control that draws it: an overlay graph's painter, else
// the editor. Marks of one invalidator between two passes make one processing call, of two invalidators two.
TEST_F(GraphEditors, MarksForAGraphReachTheControlThatDrawsIt) {
    NControlInvalidatorThread::Global().Stop();  // the test runs the passes
    auto& plain = Make<EditorProbeGraph>();
    auto& overlay = Make<EditorProbeGraph>();
    overlay.SetFlags(NGraph::Overlay);
    editor->AddGraph(&plain, true);
    editor->AddGraph(&overlay, false);
    ASSERT_NE(overlay.overlayPainter, nullptr);
    NEventProcessor* queue = GetGlobalEventProcessor();
    const struct {
        const char* name;
        const NGraph* graph;
        int32_t calls;
    } cases[] = {{"plain graph", &plain, 1}, {"no graph", nullptr, 1}, {"overlay graph", &overlay, 2}};
    for (const auto& c : cases) {
        ExecuteQueuedEvents(queue);
        const int32_t before = queue->QueuedEvents().Count();
        editor->InvalidateForGraph(c.graph);
        editor->InvalidateAll();
        NControlInvalidatorThread::Global().RunPass();
        EXPECT_EQ(queue->QueuedEvents().Count() - before, c.calls) << c.name;
    }
    ExecuteQueuedEvents(queue);
}

TEST_F(GraphEditors, IsBuiltFromTheGraphEditorElement) {
    RegisterGraphCreators();
    NXMLItem definition;
    definition.AddSubItem(NString("GraphEditor"));
    NControl::NXmlLoader::LoadChildren(window.get(), &definition, 0);
    NGraphEditor* made = nullptr;
    for (NControl* child : window->children)
        if (auto* e = dynamic_cast<NGraphEditor*>(child); e != nullptr && e != editor) made = e;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->HasOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY | NGraphEditor::BottomAxis |
                                NGraphEditor::LeftAxis | NGraphEditor::AxisLines));
}

}  // namespace
