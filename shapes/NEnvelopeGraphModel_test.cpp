#include "shapes/NEnvelopeGraphModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/threads/NLock.h"
#include "shapes/EditorsTestSupport.h"

namespace {

// The graph used throughout: X 0..100 and Y 0..1 shown whole in the pixels
// 0..200 by 0..100, so pixel x = 2 x and pixel y = 100 - 100 y.
struct GraphModelPoint {
    double x, y;
    uint32_t flags = NEnvelopePoint::DefaultFlags;
    int32_t type = EnvelopeMode2;
};
using GraphModelPoints = std::vector<GraphModelPoint>;

// A lock that counts its holds, and may refuse.
class GraphModelLock final : public NSynchronizer {
public:
    int32_t Lock(int32_t) override {
        if (refuse) return NotAcquired;
        ++depth;
        ++takes;
        return Acquired;
    }
    void Unlock() override { --depth; }
    bool refuse = false;
    int32_t depth = 0;
    int32_t takes = 0;
};

// The nearest of the lines (ties go up); the lines include 0 and 1.
double GraphModelSnap(const std::vector<double>& lines, double position) {
    if (lines.empty()) return position;
    double best = lines[0];
    for (double line : lines)
        if (std::fabs(line - position) <= std::fabs(best - position)) best = line;
    return best;
}

// The editor side: grid lines and repaint requests; checks that the lock is held whenever it is asked to repaint.
class GraphModelView final : public NEnvelopeGraphView {
public:
    double SnapToGridX(double position) override { return GraphModelSnap(xLines, position); }
    double SnapToGridY(double position) override { return GraphModelSnap(yLines, position); }
    void InvalidateView() override {
        ++invalidations;
        if (lock) {
            EXPECT_GT(lock->depth, 0);
        }
    }
    std::vector<double> xLines, yLines;  // sorted
    int32_t invalidations = 0;
    GraphModelLock* lock = nullptr;
};

struct GraphModelCounter : NEventTarget {
    void First(NOnNotifyParams* p) {
        order += "1";
        EXPECT_EQ(p->code, 0);
    }
    void Second(NOnNotifyParams*) { order += "2"; }
    std::string order;
};

class GraphModelTest : public ::testing::Test {
protected:
    GraphModelTest() {
        model.GetEnvelope()->MaxX = 100.0;
        editorstest::ShowEnvelopeGraphWhole(model);
        model.lock = &lock;
        view.lock = &lock;
        NEventBase::ConnectMember(&model.changeEvent, &counter, &GraphModelCounter::First);
        NEventBase::ConnectMember(&model.secondChangeEvent, &counter, &GraphModelCounter::Second);
    }
    ~GraphModelTest() override { ExecuteQueuedEvents(GetGlobalEventProcessor()); }

    void Set(const GraphModelPoints& points) {
        NEnvelopePointList& list = model.GetEnvelope()->points;
        list.Clear();
        for (const GraphModelPoint& p : points) {
            NEnvelopePoint& added = list.Add(NEnvelopePoint(p.x, p.y));
            added.Flags = p.flags;
            added.Type = p.type;
        }
        model.computer.BuildSegments(*model.GetEnvelope());
    }
    // The posted change events, run now: "12" per change.
    std::string Posted() {
        counter.order.clear();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        return counter.order;
    }
    void ExpectPoints(const GraphModelPoints& expected, const char* what) {
        const NEnvelopePointList& list = model.GetEnvelope()->points;
        ASSERT_EQ(list.Count(), static_cast<int32_t>(expected.size())) << what;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const GraphModelPoint& e = expected[static_cast<size_t>(i)];
            EXPECT_NEAR(list[i].x, e.x, 1e-9) << what << " point " << i;
            EXPECT_NEAR(list[i].y, e.y, 1e-9) << what << " point " << i;
            EXPECT_EQ(list[i].Flags, e.flags) << what << " point " << i;
            EXPECT_EQ(list[i].Type, e.type) << what << " point " << i;
        }
        EXPECT_EQ(lock.depth, 0) << what;
    }

    NEnvelopeGraphModel model;
    GraphModelLock lock;
    GraphModelView view;
    GraphModelCounter counter;
};

constexpr uint32_t GraphFree = 0;
constexpr uint32_t GraphDefault = NEnvelopePoint::DefaultFlags;
constexpr uint32_t GraphFixedX = NEnvelopePoint::FixedX;
constexpr uint32_t GraphFixedY = NEnvelopePoint::FixedY;
constexpr uint32_t GraphLocked = NEnvelopePoint::Locked;

TEST(NEnvelopeGraphModelPixels, RoundingAndTruncation) {
    EXPECT_EQ(EnvelopePixelRound(2.5), 3);
    EXPECT_EQ(EnvelopePixelRound(-2.5), -2);
    EXPECT_EQ(EnvelopePixelRound(2.49), 2);
    EXPECT_EQ(EnvelopePixelTruncate(-2.7), -2);
    EXPECT_EQ(EnvelopePixelTruncate(2.7), 2);
    EXPECT_EQ(EnvelopePixelTruncate(1e300), 1000000000);
    EXPECT_EQ(EnvelopePixelRound(-std::numeric_limits<double>::infinity()), -1000000000);
    EXPECT_EQ(EnvelopePixelTruncate(std::nan("")), -1000000000);
}

TEST_F(GraphModelTest, InsertPointAt) {
    struct Case {
        const char* what;
        GraphModelPoints before;
        int32_t x, y, direction;
        GraphModelPoints after;
        int32_t current;
    };
    const Case cases[] = {
        {"empty envelope: default point", {}, 50, 50, 0, {{25, 0.5}}, 0},
        {"between two points", {{10, 0}, {40, 1}}, 50, 25, 0, {{10, 0}, {25, 0.75}, {40, 1}}, 1},
        {"at an existing X: after it, moved by 1e-10", {{25, 0.5}}, 50, 100, 0, {{25, 0.5}, {25 + 1e-10, 0}}, 1},
        {"outside the ranges: clamped", {{50, 0.5}}, -20, 150, 0, {{0, 0}, {50, 0.5}}, 0},
        {"before the first point: its shape",
         {{50, 0.5, GraphFree, EnvelopeStairs}},
         20,
         0,
         0,
         {{10, 1, GraphFree, EnvelopeStairs}, {50, 0.5, GraphFree, EnvelopeStairs}},
         0},
        {"after a point: its type, smoothing bits only",
         {{10, 0, GraphFixedX | GraphLocked, EnvelopeStairs}},
         100,
         100,
         0,
         {{10, 0, GraphFixedX | GraphLocked, EnvelopeStairs}, {50, 0, GraphFree, EnvelopeStairs}},
         1},
        // Stroke moving right: (20, 90) lies on the line from (0, 100) to the mouse (40, 80).
        {"stroke right, collinear predecessor removed", {{0, 0}, {10, 0.1}}, 40, 80, -4, {{0, 0}, {20, 0.2}}, 2},
        {"stroke right, predecessor off the line", {{0, 0}, {10, 0.1}}, 40, 70, -4, {{0, 0}, {10, 0.1}, {20, 0.3}}, 2},
        // Stroke moving left: (40, 80) lies on the line from the mouse (20, 90) to (60, 70).
        {"stroke left, collinear successor removed", {{20, 0.2}, {30, 0.3}}, 20, 90, 4, {{10, 0.1}, {30, 0.3}}, 0},
        {"plain insertion keeps collinear points",
         {{20, 0.2}, {30, 0.3}},
         20,
         90,
         0,
         {{10, 0.1}, {20, 0.2}, {30, 0.3}},
         0},
    };
    for (const Case& c : cases) {
        Set(c.before);
        model.InsertPointAt(view, c.x, c.y, c.direction);
        ExpectPoints(c.after, c.what);
        EXPECT_EQ(model.currentPoint, c.current) << c.what;
        EXPECT_EQ(Posted(), "12") << c.what;
    }
}

TEST_F(GraphModelTest, InsertionSnapsAndRespectsTheMaximumCount) {
    Set({});
    model.GetEnvelope()->SnapToGridX = true;
    model.GetEnvelope()->SnapToGridY = true;
    view.xLines = {0.0, 0.25, 1.0};
    view.yLines = {0.0, 0.5, 1.0};
    // x = 30 (0.3 of the range) goes to 25; y = 0.7 to 0.5.
    model.InsertPointAt(view, 60, 30, 0);
    ExpectPoints({{25, 0.5, GraphDefault}}, "snapped");

    model.maximumPointCount = 2;
    model.SetFlag(NEnvelopeGraphModel::EditInProgress, true);
    Set({{10, 0}, {90, 1}});
    const int32_t takes = lock.takes;
    model.InsertPointAt(view, 100, 50, 0);
    ExpectPoints({{10, 0}, {90, 1}}, "full");
    EXPECT_FALSE(model.HasFlag(NEnvelopeGraphModel::EditInProgress));
    EXPECT_EQ(lock.takes, takes);
    Posted();
}

TEST_F(GraphModelTest, DrawPointAt) {
    struct Case {
        const char* what;
        GraphModelPoints before;
        int32_t x, previousX;
        GraphModelPoints after;
    };
    // The stroke is at pixel y 50 (level 0.5).
    const Case cases[] = {
        {"stroke 100 to 110 clears 101..113, then inserts at 110",
         {{50, 0, GraphFree}, {51, 0, GraphFree}, {56, 0, GraphFree}, {57, 0, GraphFree}},
         110,
         100,
         {{50, 0, GraphFree}, {55, 0.5, GraphFree}, {57, 0, GraphFree}}},
        {"an X-fixed point stays, takes the level; nothing inserted",
         {{50, 0, GraphFree}, {51, 0, GraphFixedX}, {56, 0, GraphFree}, {57, 0, GraphFree}},
         110,
         100,
         {{50, 0, GraphFree}, {51, 0.5, GraphFixedX}, {57, 0, GraphFree}}},
        {"a Y-fixed point keeps its level",
         {{51, 0, GraphFixedY}, {56, 0, GraphFree}},
         110,
         100,
         {{51, 0, GraphFixedY}}},
        {"a locked point stays", {{54, 1, GraphLocked}}, 110, 100, {{54, 0.5, GraphLocked}}},
        {"standing still covers 97..103",
         {{48, 1, GraphFree}, {48.5, 1, GraphFree}, {52, 1, GraphFree}},
         100,
         100,
         {{48, 1, GraphFree}, {50, 0.5, GraphFree}, {52, 1, GraphFree}}},
        {"two fixed points made equal: one remains",
         {{50, 0, GraphFixedX}, {50, 0, GraphFixedX}},
         100,
         100,
         {{50, 0.5, GraphFixedX}}},
        {"empty envelope: one point", {}, 100, 100, {{50, 0.5, GraphDefault}}},
        {"a stroke past the range end stops at its pixel", {{100, 0, GraphFree}}, 260, 260, {{100, 0.5, GraphDefault}}},
        {"extreme pixels",
         {{0, 1, GraphFree}, {100, 0, GraphFree}},
         2147483647,
         -2147483647 - 1,
         {{100, 0.5, GraphDefault}}},
    };
    for (const Case& c : cases) {
        Set(c.before);
        model.DrawPointAt(view, c.x, 50, c.previousX);
        ExpectPoints(c.after, c.what);
        EXPECT_GT(lock.takes, 0);
        Posted();
    }
}

TEST_F(GraphModelTest, DrawingOverAnXSnappedEnvelopeOnlySetsLevels) {
    model.GetEnvelope()->SnapToGridX = true;
    view.xLines = {0.0, 0.5, 1.0};
    // The span 101..113 snaps to the line at 50 (pixel 100): 99..101.
    Set({{49.6, 0, GraphFree}, {50, 0, GraphFree}, {51, 0, GraphFree}, {56, 0, GraphFree}});
    model.DrawPointAt(view, 110, 50, 100);
    ExpectPoints({{49.6, 0.5, GraphFree}, {50, 0.5, GraphFree}, {51, 0, GraphFree}, {56, 0, GraphFree}}, "snapped X");
    Posted();
}

TEST_F(GraphModelTest, DeletePointAt) {
    struct Case {
        const char* what;
        GraphModelPoints before;
        int32_t x, y;
        bool deleted;
        GraphModelPoints after;
        int32_t current;
    };
    const Case cases[] = {
        {"free point within 5 pixels", {{10, 1}, {50, 0.5}}, 105, 45, true, {{10, 1}}, 1},
        {"6 pixels away", {{10, 1}, {50, 0.5}}, 106, 50, false, {{10, 1}, {50, 0.5}}, -1},
        {"locked point", {{50, 0.5, GraphLocked}}, 100, 50, false, {{50, 0.5, GraphLocked}}, 0},
        {"X-fixed point", {{50, 0.5, GraphFixedX}}, 100, 50, false, {{50, 0.5, GraphFixedX}}, 0},
        {"empty envelope: refused at once", {}, 100, 50, false, {}, -7},
    };
    for (const Case& c : cases) {
        Set(c.before);
        model.currentPoint = -7;
        EXPECT_EQ(model.DeletePointAt(view, c.x, c.y), c.deleted) << c.what;
        ExpectPoints(c.after, c.what);
        EXPECT_EQ(model.currentPoint, c.current) << c.what;
        EXPECT_EQ(Posted(), c.deleted ? "12" : "") << c.what;
    }

    // At the minimum count the request is refused before the lock is taken.
    model.minimumPointCount = 2;
    Set({{10, 1}, {50, 0.5}});
    lock.refuse = true;
    EXPECT_FALSE(model.DeletePointAt(view, 100, 50));
    ExpectPoints({{10, 1}, {50, 0.5}}, "minimum");
}

TEST_F(GraphModelTest, DeletePointsInRange) {
    // Pixels 96, 97, 110 (locked), 119, 120.
    const GraphModelPoints before = {
        {48, 0}, {48.5, 0}, {55, 0, GraphLocked}, {59.5, 0}, {60, 0},
    };
    struct Case {
        const char* what;
        int32_t x, previousX;
        GraphModelPoints after;
    };
    const Case cases[] = {
        {"stroke 120 back to 100 covers 97..119", 100, 120, {{48, 0}, {55, 0, GraphLocked}, {60, 0}}},
        {"stroke 93 to 117 covers 94..120", 117, 93, {{55, 0, GraphLocked}}},
        {"standing still covers 119..122", 119, 119, {{48, 0}, {48.5, 0}, {55, 0, GraphLocked}}},
        {"extreme pixels cover everything", -2147483647 - 1, 2147483647, {{55, 0, GraphLocked}}},
    };
    for (const Case& c : cases) {
        Set(before);
        model.DeletePointsInRange(view, c.x, 0, c.previousX);
        ExpectPoints(c.after, c.what);
        // Every deletion is announced by itself.
        std::string expected;
        for (size_t i = c.after.size(); i < before.size(); ++i) expected += "12";
        EXPECT_EQ(Posted(), expected) << c.what;
    }
}

TEST_F(GraphModelTest, PostingOffMarksTheChangePending) {
    model.SetFlag(NEnvelopeGraphModel::PostChanges, false);
    Set({{10, 0}, {60, 0}});
    model.DeletePointsInRange(view, 119, 0, 119);
    EXPECT_TRUE(model.HasFlag(NEnvelopeGraphModel::ChangePending));
    EXPECT_EQ(Posted(), "");
    model.NotifyChanged(false);
    EXPECT_FALSE(model.HasFlag(NEnvelopeGraphModel::ChangePending));
    // An outside change is always posted.
    model.EnvelopeChanged();
    EXPECT_EQ(Posted(), "12");
}

TEST_F(GraphModelTest, ALockThatCannotBeTakenChangesNothing) {
    Set({{10, 1}, {50, 0.5}});
    lock.refuse = true;
    auto expectRefused = [&](const char* what, auto&& edit) {
        try {
            edit();
            ADD_FAILURE() << what << " did not throw";
        } catch (const NException& e) {
            EXPECT_EQ(e.Message(), NString("Could not acquire mutex.")) << what;
        }
        ExpectPoints({{10, 1}, {50, 0.5}}, what);
    };
    expectRefused("insert", [&] { model.InsertPointAt(view, 150, 50, 0); });
    expectRefused("draw", [&] { model.DrawPointAt(view, 100, 50, 100); });
    expectRefused("delete", [&] { model.DeletePointAt(view, 100, 50); });
    expectRefused("stroke delete", [&] { model.DeletePointsInRange(view, 100, 50, 100); });
    expectRefused("hit test", [&] { model.FindPointAt(100, 50); });
    EXPECT_EQ(Posted(), "");
    EXPECT_EQ(view.invalidations, 0);
}

TEST_F(GraphModelTest, WithoutALockTheEditsRunUnlocked) {
    model.lock = nullptr;
    view.lock = nullptr;
    Set({});
    model.InsertPointAt(view, 100, 50, 0);
    ExpectPoints({{50, 0.5}}, "unlocked");
    EXPECT_EQ(lock.takes, 0);
    Posted();
}

TEST(NEnvelopeGraphModelOwnership, ForeignEnvelopesOutliveTheGraph) {
    NEnvelope foreign(0.0, 10.0, 0.0, 1.0);
    foreign.points.Add(NEnvelopePoint(5.0, 0.5));
    {
        NEnvelopeGraphModel model;
        EXPECT_TRUE(model.HasFlag(NEnvelopeGraphModel::OwnsEnvelope));
        EXPECT_TRUE(model.HasFlag(NEnvelopeGraphModel::PostChanges));
        EXPECT_EQ(model.GetEnvelope()->points.Count(), 0);
        model.SetPointList(&foreign);
        EXPECT_EQ(model.GetEnvelope(), &foreign);
        EXPECT_FALSE(model.HasFlag(NEnvelopeGraphModel::OwnsEnvelope));
        model.CreatePointList();
        EXPECT_NE(model.GetEnvelope(), &foreign);
        model.SetPointList(&foreign);
        auto own = std::make_unique<NEnvelope>();
        NEnvelope* ownPointer = own.get();
        model.SetPointList(std::move(own));
        EXPECT_EQ(model.GetEnvelope(), ownPointer);
        EXPECT_TRUE(model.HasFlag(NEnvelopeGraphModel::OwnsEnvelope));
        model.SetPointList(&foreign);
    }
    ASSERT_EQ(foreign.points.Count(), 1);
    EXPECT_EQ(foreign.points[0].x, 5.0);
}

TEST_F(GraphModelTest, HitTestsAtNamedPixels) {
    // (20, 0.5) at pixel (40, 50), (60, 0.5) at (120, 50), (80, 0.9) at (160, 10); Mode 1 and "Free 1" segments.
    Set({{20, 0.5, GraphDefault, EnvelopeMode1}, {60, 0.5, GraphDefault, EnvelopeFree1}, {80, 0.9, GraphDefault}});
    struct Case {
        int32_t x, y, point, handle, segment;
    };
    const Case cases[] = {
        {40, 50, 0, -1, 0},
        {45, 55, 0, -1, -1},
        {46, 50, -1, -1, 0},
        {40, 56, -1, -1, -1},
        // The Mode 1 handle sits on the curve half way: (40, 0.5), pixel (80, 50); the flat curve passes there too.
        {80, 50, -1, 0, 0},
        {84, 46, -1, 0, -1},
        {85, 50, -1, -1, 0},
        {90, 52, -1, -1, 0},
        {90, 53, -1, -1, -1},
        // "Free 1" with no curvature: the middle of its chord, (70, 0.7), pixel (140, 30).
        {140, 30, -1, 1, 1},
        {144, 26, -1, 1, 1},
        {145, 25, -1, -1, 1},
        // Before the first and after the last point: no segment.
        {20, 50, -1, -1, -1},
        {170, 10, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.FindPointAt(c.x, c.y), c.point) << c.x << "," << c.y;
        EXPECT_EQ(model.FindCurvatureHandleAt(c.x, c.y), c.handle) << c.x << "," << c.y;
        EXPECT_EQ(model.FindSegmentAt(c.x, c.y), c.segment) << c.x << "," << c.y;
    }
    EXPECT_EQ(lock.depth, 0);
}

TEST_F(GraphModelTest, SmoothingControllers) {
    // Proportional windows: point 1 at 40 reaches 10 to each side; SmoothX1 0.5 puts its handles at 35 and 45.
    Set({{20, 0.5}, {40, 0.5}, {70, 0.5}});
    model.GetEnvelope()->points[1].SmoothX1 = 0.5;
    double left = 0, right = 0;
    NEnvelopeGraphModel::SmoothingHandles(model.GetEnvelope()->points, 1, left, right);
    EXPECT_DOUBLE_EQ(left, 35.0);
    EXPECT_DOUBLE_EQ(right, 45.0);
    // Without "Lock sides" the right side has its own amount; without "Proportional" the windows reach the
    // middles, and the first point's mirrors its right side.
    NEnvelopePoint& first = model.GetEnvelope()->points[0];
    first.Flags = GraphFree;
    first.SmoothX1 = 1.0;
    first.SmoothX2 = 0.5;
    NEnvelopeGraphModel::SmoothingHandles(model.GetEnvelope()->points, 0, left, right);
    EXPECT_DOUBLE_EQ(left, 10.0);
    EXPECT_DOUBLE_EQ(right, 25.0);

    struct Case {
        int32_t x, y, index;
        bool left;
    };
    const Case cases[] = {
        {70, 50, 1, true}, {80, 55, 1, false}, {89, 50, 1, false},  {80, 56, -1, false},
        {20, 52, 0, true}, {48, 50, 0, false}, {148, 50, 2, false}, {132, 50, 2, true},
    };
    for (const Case& c : cases) {
        bool side = false;
        EXPECT_EQ(model.FindSmoothingHandleAt(c.x, c.y, side), c.index) << c.x;
        if (c.index >= 0) {
            EXPECT_EQ(side, c.left) << c.x;
        }
    }

    // A lone point has no controller.
    Set({{40, 0.5}});
    bool side = false;
    EXPECT_EQ(model.FindSmoothingHandleAt(80, 50, side), -1);
}

TEST_F(GraphModelTest, GrabOrderSkipsLockedAndFullyFixedElements) {
    using Kind = NEnvelopeGraphModel::HitKind;
    struct Case {
        const char* what;
        uint32_t flags0, flags1;
        int32_t x, y;
        Kind kind;
        int32_t index;
    };
    // Points (20, 0.5) and (60, 0.5), Mode 2: handle at pixel (80, 50).
    const Case cases[] = {
        {"free point", GraphDefault, GraphDefault, 40, 50, Kind::Point, 0},
        {"X-fixed point still moves", GraphFixedX, GraphDefault, 40, 50, Kind::Point, 0},
        {"fully fixed point: its controller", GraphFixedX | GraphFixedY, GraphDefault, 40, 50, Kind::SmoothingHandle,
         0},
        {"locked point: nothing of it", GraphLocked, GraphDefault, 40, 50, Kind::None, -1},
        {"handle", GraphDefault, GraphDefault, 80, 50, Kind::CurvatureHandle, 0},
        {"handle of a locked start: the segment is locked too", GraphLocked, GraphDefault, 80, 50, Kind::None, -1},
        {"segment", GraphDefault, GraphDefault, 100, 51, Kind::Segment, 0},
        {"segment ending at a locked point", GraphDefault, GraphLocked, 100, 51, Kind::None, -1},
        {"empty space", GraphDefault, GraphDefault, 100, 70, Kind::None, -1},
    };
    for (const Case& c : cases) {
        Set({{20, 0.5, c.flags0}, {60, 0.5, c.flags1}});
        const NEnvelopeGraphModel::Hit hit = model.FindGrabbableAt(c.x, c.y);
        EXPECT_EQ(hit.kind, c.kind) << c.what;
        EXPECT_EQ(hit.index, c.index) << c.what;
    }
}

TEST(NEnvelopeGraphModelHandles, CurvatureHandlesOfCoincidentPoints) {
    NEnvelopeGraphModel model;
    NEnvelope& envelope = *model.GetEnvelope();
    envelope.points.Add(NEnvelopePoint(0.5, 0.2)).Type = EnvelopeMode1;
    envelope.points.Add(NEnvelopePoint(0.5 + 1e-6, 0.8));
    model.computer.BuildSegments(envelope);
    double x = 0, y = 0;
    ASSERT_TRUE(model.CurvatureHandlePosition(envelope, 0, x, y));
    EXPECT_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, 0.5);
    // "Free 1" follows its curvatures; types without curvature have no handle.
    envelope.points[0].Type = EnvelopeFree1;
    envelope.points[0].cx = 0.5;
    envelope.points[0].c = -1.0;
    ASSERT_TRUE(model.CurvatureHandlePosition(envelope, 0, x, y));
    EXPECT_DOUBLE_EQ(x, 0.5 + 1e-6 * 0.75);
    EXPECT_DOUBLE_EQ(y, 0.2);
    envelope.points[0].Type = EnvelopeSmooth1;
    EXPECT_FALSE(model.CurvatureHandlePosition(envelope, 0, x, y));
    EXPECT_FALSE(model.CurvatureHandlePosition(envelope, 1, x, y));
}

}  // namespace

namespace {

// Notes its own destruction.
struct GraphModelAttachment : NObject {
    explicit GraphModelAttachment(bool& gone) : gone(gone) {}
    ~GraphModelAttachment() override { gone = true; }
    bool& gone;
};

}  // namespace

// An object attached to the graph goes with it when the graph owns it, and stays its owner's otherwise.
TEST(NEnvelopeGraphModelAttached, AnOwnedObjectIsDeletedWithTheGraph) {
    for (const bool owned : {true, false}) {
        SCOPED_TRACE(owned ? "owned" : "not owned");
        bool gone = false;
        auto object = std::make_unique<GraphModelAttachment>(gone);
        {
            NEnvelopeGraphModel graph;
            EXPECT_EQ(graph.attached.Kind(), NTag::Empty);
            if (owned)
                graph.attached.SetOwned(object.release());
            else
                graph.attached.SetNotOwned(object.get());
            EXPECT_EQ(graph.attached.Kind(), owned ? NTag::Owned : NTag::NotOwned);
        }
        EXPECT_EQ(gone, owned);
    }
}
