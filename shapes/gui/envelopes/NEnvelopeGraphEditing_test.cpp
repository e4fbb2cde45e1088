// The envelope graph's mouse, wheel and keyboard editing, driven through a graph editor of an off-screen
// window with the events the window system delivers.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/graphs/NGraphEditor.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "core/threads/NLock.h"
#include "shapes/NEnvelopeGraphMenuEdits.h"
#include "shapes/gui/envelopes/NEnvelopeGraph.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "streams/xml/NXMLItem.h"

using namespace NGuiTestSupport;

namespace {

constexpr uint32_t EnvelopeGraphEditingDefault = NEnvelopePoint::DefaultFlags;
constexpr uint32_t EnvelopeGraphEditingSelected = NEnvelopePoint::DefaultFlags | NEnvelopePoint::Selected;
constexpr uint32_t EnvelopeGraphEditingFixedX = NEnvelopePoint::DefaultFlags | NEnvelopePoint::FixedX;
constexpr uint32_t EnvelopeGraphEditingFixedY = NEnvelopePoint::DefaultFlags | NEnvelopePoint::FixedY;
constexpr uint32_t EnvelopeGraphEditingLocked = NEnvelopePoint::DefaultFlags | NEnvelopePoint::Locked;
constexpr uint8_t EnvelopeGraphEditingCtrl = NSystemEvent::Ctrl;
constexpr uint8_t EnvelopeGraphEditingShift = NSystemEvent::Shift;

struct EnvelopeGraphEditingPoint {
    double x, y;
    uint32_t flags = EnvelopeGraphEditingDefault;
    int32_t type = EnvelopeMode2;
    double s1 = 0.0, s2 = 0.0;
    double cx = 0.0, c = 0.0;
};
using EnvelopeGraphEditingPoints = std::vector<EnvelopeGraphEditingPoint>;

// Counts the posts of both change events once they run.
struct EnvelopeGraphEditingPosts : NEventTarget {
    void First(NOnNotifyParams*) { ++first; }
    void Second(NOnNotifyParams*) { ++second; }
    int32_t first = 0;
    int32_t second = 0;
};

// A lock that can refuse to be taken.
class EnvelopeGraphEditingLock final : public NSynchronizer {
public:
    int32_t Lock(int32_t) override {
        if (refuse) return NotAcquired;
        ++depth;
        return Acquired;
    }
    void Unlock() override { --depth; }
    bool refuse = false;
    int32_t depth = 0;
};

// What the last context menu was opened for.
struct EnvelopeGraphEditingMenu {
    int32_t opened = 0;
    std::vector<const NEnvelopePoint*> points;
    bool offerInsert = false;
};
EnvelopeGraphEditingMenu envelopeGraphEditingMenu;

void EnvelopeGraphEditingOpenMenu(NEnvelopeGraph&, NGraphEditor&, int32_t, int32_t, NList<NEnvelopePoint*>& points,
                                  bool offerInsert) {
    ++envelopeGraphEditingMenu.opened;
    envelopeGraphEditingMenu.points.clear();
    for (NEnvelopePoint* p : points) envelopeGraphEditingMenu.points.push_back(p);
    envelopeGraphEditingMenu.offerInsert = offerInsert;
}

// An envelope graph, X 0..100 and Y 0..1, in a graph editor of an off-screen window.
class EnvelopeGraphEditing : public ::testing::Test {
protected:
    EnvelopeGraphEditing() : session(new NTestStyle), system(session.System()) {
        graph.GetEnvelope()->MaxX = 100.0;
        graph.lock = &lock;
        window = MakeWindow(u"window", 0, 0, 400, 300);
        editor = AddChild<NGraphEditor>(window.get(), u"graph", 10, 10, 300, 200);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        editor->AddGraph(&graph, true);
        NEventBase::ConnectMember(&graph.changeEvent, &posts, &EnvelopeGraphEditingPosts::First);
        NEventBase::ConnectMember(&graph.secondChangeEvent, &posts, &EnvelopeGraphEditingPosts::Second);
        envelopeGraphEditingMenu = EnvelopeGraphEditingMenu{};
    }
    ~EnvelopeGraphEditing() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }

    NEnvelope& Envelope() { return *graph.GetEnvelope(); }
    NEnvelopePointList& Points() { return graph.GetEnvelope()->points; }

    void Set(const EnvelopeGraphEditingPoints& points) {
        Points().Clear();
        for (const EnvelopeGraphEditingPoint& p : points) {
            NEnvelopePoint& added = Points().Add(NEnvelopePoint(p.x, p.y));
            added.Flags = p.flags;
            added.Type = p.type;
            added.SmoothX1 = p.s1;
            added.SmoothX2 = p.s2;
            added.cx = p.cx;
            added.c = p.c;
        }
        // What a paint does: the hit tests read the computer the last paint built.
        graph.computer.BuildSegments(Envelope());
        Posted();
    }
    // The editor pixels of envelope values, and the editor's own values of pixels.
    int32_t Px(double x) const { return EnvelopePixelRound(graph.mapping.XToPixel(x)); }
    int32_t Py(double y) const { return EnvelopePixelRound(graph.mapping.YToPixel(y)); }
    double ValueX(int32_t px) const { return editor->ValueX(editor->FractionX(px)); }
    double ValueY(int32_t py) const { return editor->ValueY(editor->FractionY(py)); }

    // An event at an editor pixel, handed to the editor as the window's routing does.
    int32_t Send(uint32_t type, int32_t px, int32_t py, uint8_t modifiers = 0, int32_t wheel = 0) {
        return SendToControl(editor, type, px, py, modifiers, wheel);
    }
    int32_t KeyUp(uint32_t key, uint8_t modifiers = 0) {
        NSystemEvent event;
        event.type = NSystemEvent::KeyUp;
        event.key = key;
        event.modifiers = modifiers;
        return editor->OnEvent(&event);
    }
    // A left drag from one pixel through the given moves, released at the last.
    void Drag(int32_t px, int32_t py, const std::vector<std::pair<int32_t, int32_t>>& moves, uint8_t modifiers = 0) {
        EXPECT_EQ(Send(NSystemEvent::LeftDown, px, py, modifiers), 1);
        for (const auto& [mx, my] : moves) EXPECT_EQ(Send(NSystemEvent::MouseMove, mx, my, modifiers), 1);
        const auto last = moves.empty() ? std::make_pair(px, py) : moves.back();
        EXPECT_EQ(Send(NSystemEvent::LeftUp, last.first, last.second, modifiers), 1);
    }
    // Posts of both change events since the last call (the two events always post together).
    int32_t Posted() {
        posts.first = posts.second = 0;
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        EXPECT_EQ(posts.first, posts.second);
        return posts.first;
    }
    std::vector<int32_t> SelectedIndices() {
        std::vector<int32_t> selected;
        for (int32_t i = 0; i < Points().Count(); ++i)
            if (Points()[i].Flags & NEnvelopePoint::Selected) selected.push_back(i);
        return selected;
    }
    void ExpectPoints(const std::vector<std::pair<double, double>>& expected, const std::string& what) {
        ASSERT_EQ(Points().Count(), static_cast<int32_t>(expected.size())) << what;
        for (int32_t i = 0; i < Points().Count(); ++i) {
            EXPECT_NEAR(Points()[i].x, expected[static_cast<size_t>(i)].first, 1e-9) << what << " point " << i;
            EXPECT_NEAR(Points()[i].y, expected[static_cast<size_t>(i)].second, 1e-9) << what << " point " << i;
        }
        EXPECT_EQ(lock.depth, 0) << what;
    }

    NEnvelopeGraph graph;
    EnvelopeGraphEditingLock lock;
    EnvelopeGraphEditingPosts posts;
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NGraphEditor* editor = nullptr;
};

TEST_F(EnvelopeGraphEditing, APressOnAPointChangesNothingButPostsAtOnce) {
    Set({{20, 0.2}, {50, 0.5, EnvelopeGraphEditingDefault}, {80, 0.8}});
    EXPECT_EQ(Send(NSystemEvent::LeftDown, Px(50), Py(0.5)), 1);
    EXPECT_EQ(Posted(), 1);  // the press marks unchanged, which posts with posting on
    EXPECT_EQ(Send(NSystemEvent::LeftUp, Px(50), Py(0.5)), 1);
    EXPECT_EQ(Posted(), 0);
    ExpectPoints({{20, 0.2}, {50, 0.5}, {80, 0.8}}, "press and release");
    EXPECT_TRUE(SelectedIndices().empty());
    EXPECT_FALSE(graph.HasFlag(NEnvelopeGraphModel::EditInProgress));
    // Outside the editor a press is not the graph's; it still marks unchanged.
    EXPECT_EQ(Send(NSystemEvent::LeftDown, -50, -50), 0);
    EXPECT_EQ(Posted(), 1);
    EXPECT_FALSE(graph.HasFlag(NEnvelopeGraphModel::EditInProgress));
}

TEST_F(EnvelopeGraphEditing, DraggingAPointFollowsTheMouseOnItsFreeAxes) {
    constexpr double mouse = NAN;  // the value under the mouse
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t modifiers;
        int32_t dx, dy;
        double x, y;
    };
    const Case cases[] = {
        {"free", EnvelopeGraphEditingDefault, 0, 30, -20, mouse, mouse},
        {"X fixed moves only vertically", EnvelopeGraphEditingFixedX, 0, 30, -20, 50, mouse},
        {"Y fixed moves only horizontally", EnvelopeGraphEditingFixedY, 0, 30, -20, mouse, 0.5},
        {"Shift: 100 pixels right is 1 % of X", EnvelopeGraphEditingDefault, EnvelopeGraphEditingShift, 100, 0, 51,
         0.5},
        {"Shift: 100 pixels up is 1 % of Y", EnvelopeGraphEditingDefault, EnvelopeGraphEditingShift, 0, -100, 50, 0.51},
        {"Shift with X fixed", EnvelopeGraphEditingFixedX, EnvelopeGraphEditingShift, 100, -100, 50, 0.51},
    };
    for (const Case& c : cases) {
        Set({{20, 0.2}, {50, 0.5, c.flags}, {80, 0.8}});
        const int32_t px = Px(50) + c.dx, py = Py(0.5) + c.dy;
        Drag(Px(50), Py(0.5), {{px, py}}, c.modifiers);
        const double x = std::isnan(c.x) ? ValueX(px) : c.x;
        const double y = std::isnan(c.y) ? ValueY(py) : c.y;
        ExpectPoints({{20, 0.2}, {x, y}, {80, 0.8}}, c.what);
    }
}

TEST_F(EnvelopeGraphEditing, ADraggedPointStopsAtItsNeighboursAndTheRange) {
    // The ends are X-fixed, as an envelope's ends often are.
    Set({{20, 0.2, EnvelopeGraphEditingFixedX}, {50, 0.5}, {80, 0.8}});
    Drag(Px(50), Py(0.5), {{Px(70), Py(0.5)}, {Px(90), Py(0.3)}});
    ExpectPoints({{20, 0.2}, {80 - 1e-10, ValueY(Py(0.3))}, {80, 0.8}}, "right neighbour");
    Drag(Px(80), Py(ValueY(Py(0.3))), {{Px(5), Py(1.5)}});
    ExpectPoints({{20, 0.2}, {20 + 1e-10, 1}, {80, 0.8}}, "left neighbour");
    Drag(Px(80), Py(0.8), {{Px(150), Py(-0.5)}});
    ExpectPoints({{20, 0.2}, {20 + 1e-10, 1}, {100, 0}}, "range");
}

TEST_F(EnvelopeGraphEditing, DraggingOneOfSeveralSelectedPointsMovesTheSelection) {
    const EnvelopeGraphEditingPoints points = {{20, 0.2, EnvelopeGraphEditingSelected | NEnvelopePoint::FixedX},
                                               {40, 0.4, EnvelopeGraphEditingSelected},
                                               {60, 0.6, EnvelopeGraphEditingSelected},
                                               {70, 0.5, EnvelopeGraphEditingSelected | NEnvelopePoint::Locked},
                                               {85, 0.8}};
    // The dragged point 40 by 10 pixels each way: every selected point free on an axis moves as far.
    Set(points);
    Drag(Px(40), Py(0.4), {{Px(40) + 10, Py(0.4) - 10}});
    double dx = ValueX(Px(40) + 10) - 40, dy = ValueY(Py(0.4) - 10) - 0.4;
    ExpectPoints({{20, 0.2 + dy}, {40 + dx, 0.4 + dy}, {60 + dx, 0.6 + dy}, {70, 0.5}, {85, 0.8}}, "moved");
    // Dragged far up, the step stops where point 60 meets the top; the others rise as far.
    Set(points);
    Drag(Px(60), Py(0.6), {{Px(60), Py(0.6) - 1000}});
    dx = ValueX(Px(60)) - 60;
    ExpectPoints({{20, 0.6}, {40 + dx, 0.8}, {60 + dx, 1.0}, {70, 0.5}, {85, 0.8}}, "limited");
    // A point that is not selected moves alone.
    Set(points);
    Points()[4].Flags = EnvelopeGraphEditingDefault;
    Drag(Px(85), Py(0.8), {{Px(90), Py(0.8)}});
    EXPECT_NEAR(Points()[1].x, 40, 1e-12);
    EXPECT_NEAR(Points()[4].x, ValueX(Px(90)), 1e-9);
}

TEST_F(EnvelopeGraphEditing, ARectangleSelectsThePointsInside) {
    struct Case {
        const char* what;
        uint8_t modifiers;
        double fromX, fromY, toX, toY;
        std::vector<int32_t> selected;
    };
    const Case cases[] = {
        {"replaces the selection", 0, 30, 0.9, 65, 0.35, {1, 2}},
        {"Shift adds to it", EnvelopeGraphEditingShift, 30, 0.9, 65, 0.35, {1, 2, 3}},
        {"drawn from the other corner", 0, 65, 0.9, 30, 0.35, {1, 2}},
        {"a click on empty space clears it", 0, 30, 0.9, 30, 0.9, {}},
    };
    for (const Case& c : cases) {
        Set({{20, 0.2}, {40, 0.4}, {60, 0.6}, {80, 0.8, EnvelopeGraphEditingSelected}});
        EXPECT_EQ(Send(NSystemEvent::LeftDown, Px(c.fromX), Py(c.fromY), c.modifiers), 1) << c.what;
        EXPECT_EQ(graph.editState, NEnvelopeGraphModel::EditState::SelectRect) << c.what;
        EXPECT_EQ(SelectedIndices().size(), c.modifiers != 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(Send(NSystemEvent::MouseMove, Px(c.toX), Py(c.toY), c.modifiers), 1) << c.what;
        EXPECT_EQ(Send(NSystemEvent::LeftUp, Px(c.toX), Py(c.toY), c.modifiers), 1) << c.what;
        EXPECT_EQ(SelectedIndices(), c.selected) << c.what;
        ExpectPoints({{20, 0.2}, {40, 0.4}, {60, 0.6}, {80, 0.8}}, c.what);
    }
}

TEST_F(EnvelopeGraphEditing, CurvatureHandlesSetTheTension) {
    struct Case {
        const char* what;
        int32_t type;
        double y0, y1;
        int32_t dx, dy;  // from the handle
        double cx, c;    // NaN: from the mouse, as the formula of the free handle gives it
    };
    constexpr double fromMouse = NAN;
    const Case cases[] = {
        {"a free handle follows the mouse", EnvelopeFree1, 0.2, 0.8, 25, 30, fromMouse, fromMouse},
        {"on the curve, toward the higher end lowers c", EnvelopeMode2, 0.2, 0.8, 0, -20, 0, -0.1},
        {"on the curve, toward the lower end raises c", EnvelopeMode2, 0.8, 0.2, 0, -20, 0, 0.1},
        {"on the curve, clamped", EnvelopeMode2, 0.2, 0.8, 0, -1000, 0, -1},
        {"a flat free segment: above", EnvelopeFree1, 0.5, 0.5, 0, -10, fromMouse, 1},
        {"a flat free segment: below", EnvelopeFree1, 0.5, 0.5, 0, 10, fromMouse, -1},
    };
    for (const Case& c : cases) {
        Set({{20, c.y0, EnvelopeGraphEditingDefault, c.type}, {80, c.y1}});
        double hx = 0, hy = 0;
        ASSERT_TRUE(graph.CurvatureHandlePosition(Envelope(), 0, hx, hy)) << c.what;
        const int32_t px = EnvelopePixelTruncate(graph.mapping.XToPixel(hx));
        const int32_t py = EnvelopePixelTruncate(graph.mapping.YToPixel(hy));
        EXPECT_EQ(Send(NSystemEvent::LeftDown, px, py), 1);
        EXPECT_EQ(graph.editState, NEnvelopeGraphModel::EditState::Curvature) << c.what;
        EXPECT_EQ(Send(NSystemEvent::MouseMove, px + c.dx, py + c.dy), 1);
        EXPECT_EQ(Send(NSystemEvent::LeftUp, px + c.dx, py + c.dy), 1);
        const double mx = ValueX(px + c.dx), my = ValueY(py + c.dy);
        const double cx = std::isnan(c.cx) ? 2 * (mx - 20) / 60 - 1 : c.cx;
        const double cc = std::isnan(c.c) ? 2 * (my - c.y0) / (c.y1 - c.y0) - 1 : c.c;
        EXPECT_NEAR(Points()[0].cx, cx, 1e-9) << c.what;
        EXPECT_NEAR(Points()[0].c, cc, 1e-9) << c.what;
        ExpectPoints({{20, c.y0}, {80, c.y1}}, c.what);
    }
}

TEST_F(EnvelopeGraphEditing, DraggingASegmentMovesBothEnds) {
    struct Case {
        const char* what;
        uint32_t firstFlags;
        uint8_t modifiers;
        int32_t dy;
        double y0, y1;  // NaN: the curve follows the mouse
    };
    const Case cases[] = {
        {"Ctrl: 100 pixels up is 1 % of Y", EnvelopeGraphEditingDefault, EnvelopeGraphEditingCtrl, -100, 0.31, 0.51},
        {"Ctrl, the first end Y-fixed", EnvelopeGraphEditingFixedY, EnvelopeGraphEditingCtrl, -100, 0.3, 0.51},
        {"a locked end: no segment to grab", EnvelopeGraphEditingLocked, EnvelopeGraphEditingCtrl, -100, 0.3, 0.5},
        {"the curve follows the mouse", EnvelopeGraphEditingDefault, 0, -30, NAN, NAN},
    };
    for (const Case& c : cases) {
        Set({{20, 0.3, c.firstFlags}, {80, 0.5}});
        const int32_t px = Px(35), py = EnvelopePixelTruncate(graph.mapping.YToPixel(Envelope().ValueAt(ValueX(px))));
        // Ctrl on the press would start a freehand stroke: the modifier comes with the moves.
        EXPECT_EQ(Send(NSystemEvent::LeftDown, px, py), 1) << c.what;
        EXPECT_EQ(Send(NSystemEvent::MouseMove, px, py + c.dy, c.modifiers), 1) << c.what;
        EXPECT_EQ(Send(NSystemEvent::LeftUp, px, py + c.dy, c.modifiers), 1) << c.what;
        if (std::isnan(c.y0)) {
            EXPECT_NEAR(Envelope().ValueAt(ValueX(px)), ValueY(py + c.dy), 1e-9) << c.what;
            EXPECT_NEAR(Points()[1].y - Points()[0].y, 0.2, 1e-9) << c.what;
        } else {
            ExpectPoints({{20, c.y0}, {80, c.y1}}, c.what);
        }
    }
}

TEST_F(EnvelopeGraphEditing, SmoothingControllersFollowTheMouse) {
    // The middle point's smoothing window is 40..60.
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t pressDx;  // from the point
        double mouseX;    // moved to
        double s1, s2;    // NaN: the share of the window the mouse reached
    };
    constexpr double share = NAN;
    const uint32_t apart = NEnvelopePoint::Proportional;
    const Case cases[] = {
        {"right side, sides locked", EnvelopeGraphEditingDefault, 7, 55, share, share},
        {"right side alone", apart, 7, 55, 0, share},
        {"left side alone", apart, -7, 42, share, 0},
        {"beyond the window", apart, 7, 80, 0, 1},
        {"on the other side", apart, 7, 45, 0, 0},
        {"a fully fixed point is its controller", apart | NEnvelopePoint::FixedX | NEnvelopePoint::FixedY, 0, 55, 0,
         share},
    };
    for (const Case& c : cases) {
        Set({{30, 0.5}, {50, 0.5, c.flags}, {70, 0.5}});
        Drag(Px(50) + c.pressDx, Py(0.5), {{Px(c.mouseX), Py(0.5)}});
        const double reached = (ValueX(Px(c.mouseX)) - 50) / (c.pressDx < 0 ? -10 : 10);
        EXPECT_NEAR(Points()[1].SmoothX1, std::isnan(c.s1) ? reached : c.s1, 1e-9) << c.what;
        EXPECT_NEAR(Points()[1].SmoothX2, std::isnan(c.s2) ? reached : c.s2, 1e-9) << c.what;
        ExpectPoints({{30, 0.5}, {50, 0.5}, {70, 0.5}}, c.what);
    }
}

TEST_F(EnvelopeGraphEditing, DoubleClicksDeleteResetOrInsert) {
    enum Target { Middle, Handle, Empty };
    struct Case {
        const char* what;
        uint32_t middleFlags;
        Target target;
        int32_t count;
    };
    const Case cases[] = {
        {"a free point goes", EnvelopeGraphEditingDefault, Middle, 2},
        {"an X-fixed point keeps its place and loses its smoothing", EnvelopeGraphEditingFixedX, Middle, 3},
        {"a curvature handle loses its tension", EnvelopeGraphEditingDefault, Handle, 3},
        {"empty space gets a point, and the selection goes", EnvelopeGraphEditingSelected, Empty, 4},
    };
    for (const Case& c : cases) {
        // The first segment is free with its handle away from the curve.
        Set({{20, 0.2, EnvelopeGraphEditingDefault, EnvelopeFree1, 0, 0, 0.5, 0.5},
             {50, 0.5, c.middleFlags, EnvelopeMode2, 0.4, 0.4},
             {80, 0.8}});
        double hx = 0, hy = 0;
        ASSERT_TRUE(graph.CurvatureHandlePosition(Envelope(), 0, hx, hy));
        int32_t px = Px(35), py = Py(0.9);
        if (c.target == Middle) px = Px(50), py = Py(0.5);
        if (c.target == Handle) px = Px(hx), py = Py(hy);
        // As the window system reports it: press, release, the double click, release.
        EXPECT_EQ(Send(NSystemEvent::LeftDown, px, py), 1) << c.what;
        EXPECT_EQ(Send(NSystemEvent::LeftUp, px, py), 1) << c.what;
        Posted();
        EXPECT_EQ(Send(NSystemEvent::LeftDoubleClick, px, py), 1) << c.what;
        EXPECT_EQ(Posted(), 1) << c.what;
        ASSERT_EQ(Points().Count(), c.count) << c.what;
        const NEnvelopePoint& first = Points()[0];
        EXPECT_EQ(first.cx == 0 && first.c == 0, c.target == Handle) << c.what;
        if (c.count == 3) {
            EXPECT_EQ(Points()[1].SmoothX1 == 0 && Points()[1].SmoothX2 == 0, c.target == Middle) << c.what;
        }
        if (c.target == Empty) {
            // The new point is dragged until the release.
            EXPECT_TRUE(SelectedIndices().empty());
            EXPECT_EQ(Send(NSystemEvent::MouseMove, px + 4, py - 3), 1);
            EXPECT_EQ(Send(NSystemEvent::LeftUp, px + 4, py - 3), 1);
            EXPECT_NEAR(Points()[1].x, ValueX(px + 4), 1e-9);
            EXPECT_NEAR(Points()[1].y, ValueY(py - 3), 1e-9);
        }
        EXPECT_EQ(lock.depth, 0);
    }
}

TEST_F(EnvelopeGraphEditing, FreehandStrokesReplaceThePointsUnderThem) {
    struct Case {
        const char* what;
        uint32_t press;
        uint8_t modifiers;
        bool drawingMode;
    };
    const Case cases[] = {
        {"left button with Ctrl", NSystemEvent::LeftDown, EnvelopeGraphEditingCtrl, false},
        {"middle button", NSystemEvent::MiddleDown, 0, false},
        {"left button in drawing mode", NSystemEvent::LeftDown, 0, true},
    };
    for (const Case& c : cases) {
        Set({{30, 0.5}, {50, 0.5}, {70, 0.5}});
        Envelope().DrawingMode = c.drawingMode;
        const int32_t py = Py(0.8);
        EXPECT_EQ(Send(c.press, Px(40), py, c.modifiers), 1) << c.what;
        EXPECT_FALSE(graph.HasFlag(NEnvelopeGraphModel::EditInProgress)) << c.what;
        EXPECT_EQ(Send(NSystemEvent::MouseMove, Px(60), py, c.modifiers), 1) << c.what;
        const uint32_t release = c.press == NSystemEvent::LeftDown ? NSystemEvent::LeftUp : NSystemEvent::MiddleUp;
        Send(release, Px(60), py, c.modifiers);
        const std::vector<std::pair<double, double>> drawn = {
            {30, 0.5}, {ValueX(Px(40)), ValueY(py)}, {ValueX(Px(60)), ValueY(py)}, {70, 0.5}};
        ExpectPoints(drawn, c.what);
        // Without a button held the mouse draws nothing, Ctrl or not.
        EXPECT_EQ(Send(NSystemEvent::MouseMove, Px(90), Py(0.1), EnvelopeGraphEditingCtrl), 1) << c.what;
        ExpectPoints(drawn, c.what);
        Envelope().DrawingMode = false;
    }
}

TEST_F(EnvelopeGraphEditing, RightButtonWithCtrlDeletesUnderTheStroke) {
    Set({{30, 0.5}, {50, 0.5}, {60, 0.5, EnvelopeGraphEditingFixedX}, {70, 0.5}});
    // Without Ctrl the press is not the graph's, and the moves while the button is held delete nothing.
    EXPECT_EQ(Send(NSystemEvent::RightDown, Px(45), Py(0.5)), 0);
    EXPECT_EQ(Send(NSystemEvent::MouseMove, Px(75), Py(0.5)), 1);
    EXPECT_EQ(Points().Count(), 4);
    EXPECT_EQ(Send(NSystemEvent::RightUp, Px(75), Py(0.5), EnvelopeGraphEditingShift), 0);
    EXPECT_EQ(Send(NSystemEvent::RightDown, Px(45), Py(0.5), EnvelopeGraphEditingCtrl), 1);
    EXPECT_EQ(Points().Count(), 4);
    EXPECT_EQ(Send(NSystemEvent::MouseMove, Px(75), Py(0.2), EnvelopeGraphEditingCtrl), 1);
    EXPECT_EQ(Send(NSystemEvent::RightUp, Px(75), Py(0.2), EnvelopeGraphEditingCtrl), 0);
    ExpectPoints({{30, 0.5}, {60, 0.5}}, "deleted");
    EXPECT_EQ(envelopeGraphEditingMenu.opened, 0);
}

TEST_F(EnvelopeGraphEditing, TheWheelOverAControllerChangesSmoothing) {
    struct Case {
        const char* what;
        int32_t delta;
        uint32_t flags;  // of the point under the wheel
        double s1, s2;   // before
        double e1, e2;   // after
    };
    const uint32_t sides = EnvelopeGraphEditingDefault, apart = NEnvelopePoint::Proportional;
    const Case cases[] = {
        {"one notch", 120, sides, 0.5, 0.5, 0.55, 0.55},
        {"less than a notch is a step", 40, sides, 0.5, 0.5, 0.55, 0.55},
        {"two notches down", -240, sides, 0.5, 0.5, 0.4, 0.4},
        {"clamped at 1", 120, sides, 0.98, 0.98, 1, 1},
        {"both sides apart", 120, apart, 0.2, 0.99, 0.25, 1},
        {"a locked point too", 120, sides | NEnvelopePoint::Locked, 0.5, 0.5, 0.55, 0.55},
    };
    for (const Case& c : cases) {
        Set({{30, 0.5, EnvelopeGraphEditingSelected}, {50, 0.5, c.flags, EnvelopeMode2, c.s1, c.s2}, {70, 0.5}});
        EXPECT_EQ(Send(NSystemEvent::Wheel, Px(50), Py(0.5), 0, c.delta), 1) << c.what;
        EXPECT_EQ(Posted(), 1) << c.what;
        EXPECT_NEAR(Points()[1].SmoothX1, c.e1, 1e-12) << c.what;
        EXPECT_NEAR(Points()[1].SmoothX2, c.e2, 1e-12) << c.what;
        EXPECT_EQ(Points()[0].SmoothX1, 0.0) << c.what;  // selected, but the wheel was not over the selection
    }
    // Over a selected point the whole selection changes.
    Set({{30, 0.5, EnvelopeGraphEditingSelected}, {50, 0.5, EnvelopeGraphEditingSelected}, {70, 0.5}});
    EXPECT_EQ(Send(NSystemEvent::Wheel, Px(50), Py(0.5), 0, 120), 1);
    EXPECT_EQ(Points()[0].SmoothX2, 0.05);
    EXPECT_EQ(Points()[1].SmoothX2, 0.05);
    EXPECT_EQ(Points()[2].SmoothX2, 0.0);
    // Elsewhere, or in drawing mode, the editor zooms instead.
    Envelope().DrawingMode = true;
    EXPECT_EQ(Send(NSystemEvent::Wheel, Px(50), Py(0.5), 0, 120), 1);
    EXPECT_LT(editor->visibleXEnd - editor->visibleXStart, 1.0);
    EXPECT_EQ(Points()[1].SmoothX2, 0.05);
}

TEST_F(EnvelopeGraphEditing, KeysDeleteAndSelect) {
    Set({{20, 0.2, EnvelopeGraphEditingSelected},
         {40, 0.4, EnvelopeGraphEditingSelected | NEnvelopePoint::Locked},
         {60, 0.6, EnvelopeGraphEditingSelected | NEnvelopePoint::FixedX},
         {80, 0.8}});
    EXPECT_EQ(KeyUp(NKeyCode::Delete), 1);
    EXPECT_EQ(Posted(), 1);
    ExpectPoints({{60, 0.6}, {80, 0.8}}, "deleted");  // locked points go too; fixed ones stay
    Points()[0].Flags = EnvelopeGraphEditingFixedX;
    EXPECT_EQ(KeyUp(NKeyCode::Delete), 0);  // nothing selected
    EXPECT_EQ(KeyUp(NKeyCode::A), 0);
    EXPECT_TRUE(SelectedIndices().empty());
    EXPECT_EQ(KeyUp(NKeyCode::A, EnvelopeGraphEditingCtrl), 1);
    EXPECT_EQ(SelectedIndices(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Posted(), 0);
}

TEST_F(EnvelopeGraphEditing, ARightClickOpensTheMenuForWhatIsUnderIt) {
    graph.contextMenuFunction = &EnvelopeGraphEditingOpenMenu;
    const uint32_t sel = NEnvelopePoint::Selected;
    struct Case {
        const char* what;
        uint32_t flags[4];
        bool drawingMode;
        double atX, atY;
        std::vector<int32_t> points;
        bool offerInsert;
    };
    // Segment 1 to 2 is flat at 0.3 with its handle at 30; segment 2 to 3 is free, its handle at (50, 0.65).
    const Case cases[] = {
        {"a segment: its two points", {sel, 0, 0, 0}, false, 25, 0.3, {1, 2}, true},
        {"one of several selected points: the selection", {sel, 0, sel, 0}, false, 40, 0.3, {0, 2}, false},
        {"a point outside the selection: that point", {sel, 0, 0, 0}, false, 40, 0.3, {2}, false},
        {"a curvature handle: its segment's first point", {0, 0, 0, 0}, false, 50, 0.65, {2}, true},
        {"empty space: the selection", {sel, 0, sel, 0}, false, 70, 0.1, {0, 2}, true},
        {"empty space, nothing selected: every point", {0, 0, 0, 0}, false, 70, 0.1, {0, 1, 2, 3}, true},
        {"drawing mode: every point", {0, 0, 0, 0}, true, 40, 0.3, {0, 1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        const uint32_t d = EnvelopeGraphEditingDefault;
        Set({{10, 0.9, d | c.flags[0]},
             {20, 0.3, d | c.flags[1]},
             {40, 0.3, d | c.flags[2], EnvelopeFree1},
             {60, 1.0, d | c.flags[3]}});
        Envelope().DrawingMode = c.drawingMode;
        const int32_t before = envelopeGraphEditingMenu.opened;
        EXPECT_EQ(Send(NSystemEvent::RightDown, Px(c.atX), Py(c.atY)), 0) << c.what;
        EXPECT_EQ(Send(NSystemEvent::RightUp, Px(c.atX), Py(c.atY)), 1) << c.what;
        ASSERT_EQ(envelopeGraphEditingMenu.opened, before + 1) << c.what;
        std::vector<int32_t> indices;
        for (const NEnvelopePoint* p : envelopeGraphEditingMenu.points) indices.push_back(graph.IndexOfPoint(p));
        EXPECT_EQ(indices, c.points) << c.what;
        EXPECT_EQ(envelopeGraphEditingMenu.offerInsert, c.offerInsert) << c.what;
        Envelope().DrawingMode = false;
    }
    // With Shift or Ctrl the release opens nothing; it only posts a pending change.
    EXPECT_EQ(Send(NSystemEvent::RightUp, Px(70), Py(0.1), EnvelopeGraphEditingShift), 0);
    EXPECT_EQ(Send(NSystemEvent::RightUp, Px(70), Py(0.1), EnvelopeGraphEditingCtrl), 0);
    EXPECT_EQ(envelopeGraphEditingMenu.opened, 7);
}

// The editor as the menu's view: no grid, its repaint.
class EnvelopeGraphEditingMenuView final : public NEnvelopeGraphView {
public:
    explicit EnvelopeGraphEditingMenuView(NGraphEditor& editor) : editor_(editor) {}
    double SnapToGridX(double position) override { return position; }
    double SnapToGridY(double position) override { return position; }
    void InvalidateView() override { editor_.Invalidate(); }

private:
    NGraphEditor& editor_;
};

TEST_F(EnvelopeGraphEditing, PointsLockedFromTheMenuNoLongerMove) {
    graph.contextMenuFunction = [](NEnvelopeGraph& g, NGraphEditor& e, int32_t, int32_t, NList<NEnvelopePoint*>& points,
                                   bool) {
        EnvelopeGraphEditingMenuView view(e);
        NEnvelopeGraphMenuEdits(g, view, points).SetPointFlags(NEnvelopePoint::Locked, true);
    };
    Set({{20, 0.2}, {50, 0.5}, {80, 0.8}});
    EXPECT_EQ(Send(NSystemEvent::RightUp, Px(50), Py(0.5)), 1);
    EXPECT_EQ(Posted(), 1);
    Drag(Px(50), Py(0.5), {{Px(60), Py(0.7)}});
    Drag(Px(80), Py(0.8), {{Px(90), Py(0.7)}});
    ExpectPoints({{20, 0.2}, {50, 0.5}, {ValueX(Px(90)), ValueY(Py(0.7))}}, "locked");
}

TEST_F(EnvelopeGraphEditing, WithPostingOffAReleasePostsOnceWhenSomethingChanged) {
    // With posting on each step of a drag posts at once, and the release nothing more.
    Set({{20, 0.2}, {50, 0.5}, {80, 0.8}});
    Send(NSystemEvent::LeftDown, Px(50), Py(0.5));
    Posted();
    Send(NSystemEvent::MouseMove, Px(50) + 3, Py(0.5));
    EXPECT_EQ(Posted(), 1);
    Send(NSystemEvent::LeftUp, Px(50) + 3, Py(0.5));
    EXPECT_EQ(Posted(), 0);

    graph.SetFlag(NEnvelopeGraphModel::PostChanges, false);
    struct Case {
        const char* what;
        uint32_t press, release;
        uint8_t modifiers;
        double atX, atY;
        int32_t moves;
        int32_t posted;
    };
    const Case cases[] = {
        {"a drag of three moves", NSystemEvent::LeftDown, NSystemEvent::LeftUp, 0, 50, 0.5, 3, 1},
        {"a press and release without a move", NSystemEvent::LeftDown, NSystemEvent::LeftUp, 0, 50, 0.5, 0, 0},
        {"a rectangle selects without a change", NSystemEvent::LeftDown, NSystemEvent::LeftUp, 0, 35, 0.9, 2, 0},
        {"a middle-button stroke", NSystemEvent::MiddleDown, NSystemEvent::MiddleUp, 0, 65, 0.9, 2, 1},
        {"a Ctrl right-button stroke", NSystemEvent::RightDown, NSystemEvent::RightUp, EnvelopeGraphEditingCtrl, 15,
         0.2, 3, 1},
    };
    for (const Case& c : cases) {
        Set({{20, 0.2}, {50, 0.5}, {80, 0.8}});
        // A left press marks unchanged: a change left pending before is dropped.
        Send(NSystemEvent::LeftDown, Px(50), Py(0.95));
        Send(NSystemEvent::LeftUp, Px(50), Py(0.95));
        EXPECT_EQ(Posted(), 0) << c.what;
        const int32_t px = Px(c.atX), py = Py(c.atY);
        Send(c.press, px, py, c.modifiers);
        for (int32_t i = 1; i <= c.moves; ++i) Send(NSystemEvent::MouseMove, px + 5 * i, py - 3 * i, c.modifiers);
        EXPECT_EQ(Posted(), 0) << c.what;
        Send(c.release, px + 5 * c.moves, py - 3 * c.moves, c.modifiers);
        EXPECT_EQ(Posted(), c.posted) << c.what;
    }
}

TEST_F(EnvelopeGraphEditing, ARefusedLockThrowsAndChangesNothing) {
    Set({{20, 0.2, EnvelopeGraphEditingSelected}, {50, 0.5}, {80, 0.8}});
    struct Case {
        const char* what;
        uint32_t type;
        double atX, atY;
        uint8_t modifiers;
        int32_t wheel;
        uint32_t key;
    };
    const Case cases[] = {
        {"press on a point", NSystemEvent::LeftDown, 50, 0.5, 0, 0, 0},
        {"press on empty space", NSystemEvent::LeftDown, 35, 0.9, 0, 0, 0},
        {"Ctrl press", NSystemEvent::LeftDown, 35, 0.9, EnvelopeGraphEditingCtrl, 0, 0},
        {"middle press", NSystemEvent::MiddleDown, 35, 0.9, 0, 0, 0},
        {"Ctrl right press", NSystemEvent::RightDown, 50, 0.5, EnvelopeGraphEditingCtrl, 0, 0},
        {"double click on a point", NSystemEvent::LeftDoubleClick, 50, 0.5, 0, 0, 0},
        {"wheel", NSystemEvent::Wheel, 50, 0.5, 0, 120, 0},
        {"move while dragging", NSystemEvent::MouseMove, 60, 0.6, 0, 0, 0},
        {"Delete", NSystemEvent::KeyUp, 0, 0, 0, 0, NKeyCode::Delete},
        {"Ctrl+A", NSystemEvent::KeyUp, 0, 0, EnvelopeGraphEditingCtrl, 0, NKeyCode::A},
    };
    for (const Case& c : cases) {
        if (c.type == NSystemEvent::MouseMove) {
            EXPECT_EQ(Send(NSystemEvent::LeftDown, Px(50), Py(0.5)), 1);
        }
        lock.refuse = true;
        try {
            if (c.type == NSystemEvent::KeyUp) {
                KeyUp(c.key, c.modifiers);
            } else {
                Send(c.type, Px(c.atX), Py(c.atY), c.modifiers, c.wheel);
            }
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const NException& e) {
            EXPECT_EQ(NStringTestSupport::Utf8(e.Message()), "Could not acquire mutex.") << c.what;
        }
        lock.refuse = false;
        ExpectPoints({{20, 0.2}, {50, 0.5}, {80, 0.8}}, c.what);
        EXPECT_EQ(SelectedIndices(), std::vector<int32_t>{0}) << c.what;
        EXPECT_EQ(Points()[1].SmoothX1, 0.0) << c.what;
        Send(NSystemEvent::LeftUp, Px(50), Py(0.5));
        Send(NSystemEvent::MiddleUp, Px(50), Py(0.5));
        Send(NSystemEvent::RightUp, Px(50), Py(0.5), EnvelopeGraphEditingShift);
        Posted();
    }
}

TEST_F(EnvelopeGraphEditing, TheEditorHoldsTheMouseWhileAButtonIsDown) {
    Set({{20, 0.2}, {50, 0.5}, {80, 0.8}});
    const int32_t wx = editor->windowX, wy = editor->windowY;
    Mouse(system, window.get(), NSystemEvent::LeftDown, wx + Px(80), wy + Py(0.8), NSystemEvent::LeftButton);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(editor->HoldsCapture());
    EXPECT_TRUE(editor->GetFlag(NControlFlag::LeftButtonHeld));
    EXPECT_EQ(graph.editState, NEnvelopeGraphModel::EditState::MovePoint);
    // Beyond the editor's right edge the moves still reach it.
    const int32_t outsideX = wx + editor->width + 40;
    ASSERT_LT(outsideX, 400);
    Mouse(system, window.get(), NSystemEvent::MouseMove, outsideX, wy + Py(0.4), NSystemEvent::LeftButton);
    ASSERT_TRUE(Drain(system));
    ExpectPoints({{20, 0.2}, {50, 0.5}, {100, ValueY(Py(0.4))}}, "dragged out");
    Mouse(system, window.get(), NSystemEvent::LeftUp, outsideX, wy + Py(0.4));
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(editor->HoldsCapture());
    EXPECT_FALSE(editor->GetFlag(NControlFlag::LeftButtonHeld));
    EXPECT_FALSE(graph.HasFlag(NEnvelopeGraphModel::EditInProgress));
    // The middle button holds it too, until its release.
    Mouse(system, window.get(), NSystemEvent::MiddleDown, wx + Px(30), wy + Py(0.9), NSystemEvent::MiddleButton);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(editor->GetFlag(NControlFlag::MiddleButtonHeld));
    EXPECT_TRUE(editor->HoldsCapture());
    Mouse(system, window.get(), NSystemEvent::MiddleUp, wx + Px(30), wy + Py(0.9));
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(editor->HoldsCapture());
}

TEST_F(EnvelopeGraphEditing, HelpDescribesTheGesturesAfterTheEditors) {
    NXMLItem info;
    editor->GetHelpInfo(info);
    ASSERT_EQ(info.SubItemCount(), 4 + 6);
    auto text = [&](int32_t i) { return NStringTestSupport::Utf8(info.SubItem(4 + i)->text); };
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(NStringTestSupport::Utf8(info.SubItem(4 + i)->name), "controlitem");
    const std::pair<const char*, const char*> framed[] = {
        {"<control>Left mouse button</control> can be used to select points. If there is a <i>point</i>, you can "
         "move it (or the entire selection) by dragging it.",
         "Hold <control>Ctrl</control> to create a new point and remove any points above or below."},
        {"<control>Left mouse button double click</control> can be used to create a new point.", ""},
        {"<control>Right mouse button</control> shows a context menu relevant to object under the cursor or the "
         "entire selection.",
         "Hold <control>Ctrl</control> to create or remove any points above or below."},
    };
    for (int32_t i = 0; i < 3; ++i) {
        const std::string t = text(i);
        EXPECT_EQ(t.rfind(framed[i].first, 0), 0u) << t;
        const std::string end = framed[i].second;
        EXPECT_EQ(t.substr(t.size() - std::min(t.size(), end.size())), end) << t;
    }
    EXPECT_EQ(text(3),
              "<control>Middle mouse button</control> drag creates a new point and removes any points above or below. "
              "It is equal to holding Ctrl and dragging using left mouse button.");
    EXPECT_EQ(text(4),
              "<control>Mouse wheel</control> over a point modifies its smoothing controller. If the point is "
              "selected, the entire selection is modified.");
    EXPECT_EQ(text(5),
              "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected "
              "points.");
}

}  // namespace
