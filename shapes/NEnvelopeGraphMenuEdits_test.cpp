#include "shapes/NEnvelopeGraphMenuEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/NRandom.h"
#include "core/threads/NLock.h"
#include "shapes/EditorsTestSupport.h"

namespace {

// A view that counts repaints; no grid.
class MenuEditsView final : public NEnvelopeGraphView {
public:
    double SnapToGridX(double position) override { return position; }
    double SnapToGridY(double position) override { return position; }
    void InvalidateView() override { ++repaints; }
    int32_t repaints = 0;
};

class MenuEditsLock final : public NSynchronizer {
public:
    int32_t Lock(int32_t) override { return refuse ? NotAcquired : Acquired; }
    void Unlock() override {}
    bool refuse = false;
};

struct MenuEditsPosts : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

// A graph over X 0..1 and Y 0..1 whose menu points are the selected ones (or all), as a right click on empty
// space chooses them.
class MenuEdits : public ::testing::Test {
protected:
    MenuEdits() {
        graph.lock = &lock;
        NEventBase::ConnectMember(&graph.secondChangeEvent, &posts, &MenuEditsPosts::On);
    }
    ~MenuEdits() override { ExecuteQueuedEvents(GetGlobalEventProcessor()); }

    // Points at the x values, y 0.5; those whose index is listed are selected. Then the menu's points.
    void Set(const std::vector<double>& xs, const std::vector<int32_t>& selected = {}) {
        NEnvelopePointList& points = graph.GetEnvelope()->points;
        points.Clear();
        for (double x : xs) points.Add(NEnvelopePoint(x, 0.5));
        for (int32_t i : selected) points[i].Flags |= NEnvelopePoint::Selected;
        menuPoints.Clear();
        graph.CollectMenuPoints(menuPoints);
    }
    NEnvelopePointList& Points() { return graph.GetEnvelope()->points; }
    int32_t Posted() {
        posts.count = 0;
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        return posts.count;
    }

    NEnvelopeGraphModel graph;
    MenuEditsLock lock;
    MenuEditsView view;
    MenuEditsPosts posts;
    NList<NEnvelopePoint*> menuPoints;
    NEnvelopeGraphMenuEdits edits{graph, view, menuPoints};
};

TEST_F(MenuEdits, CaptionNamesHowManyPointsTheMenuEdits) {
    struct Case {
        int32_t points;
        std::vector<int32_t> selected;
        const char* caption;
    };
    const Case cases[] = {
        {10, {2, 5, 7}, "Properties of 3 points"},
        {10, {}, "Properties of all points"},
        {10, {4}, "Point properties"},
        {1, {0}, "Properties of all points"},
    };
    for (const Case& c : cases) {
        std::vector<double> xs;
        for (int32_t i = 0; i < c.points; ++i) xs.push_back(i / 10.0);
        Set(xs, c.selected);
        EXPECT_EQ(editorstest::Text(edits.Caption()), c.caption);
    }
}

TEST_F(MenuEdits, PointChangesReachEveryMenuPointAndPostOnce) {
    Set({0.0, 0.2, 0.4, 0.6}, {1, 2});
    Points()[1].Flags |= NEnvelopePoint::FixedX | NEnvelopePoint::Locked;
    Points()[2].cx = Points()[2].c = 0.5;
    Points()[2].SmoothX1 = Points()[2].SmoothX2 = 0.5;
    EXPECT_EQ(edits.CountLocked(), 1);
    edits.SetPointFlags(NEnvelopePoint::Locked, true);
    EXPECT_EQ(edits.CountLocked(), 2);
    edits.SetPointFlags(NEnvelopePoint::LockSides, false);
    edits.SetFasterSmoothing(true);
    edits.SetType(EnvelopeSines);
    edits.SetType(EnvelopePointTypeCount);  // names no type
    edits.ClearCurvature();
    edits.ClearSmoothing();
    EXPECT_EQ(Posted(), 6);
    EXPECT_EQ(view.repaints, 6);
    for (int32_t i = 0; i < 4; ++i) {
        const NEnvelopePoint& p = Points()[i];
        const bool menu = i == 1 || i == 2;
        EXPECT_EQ((p.Flags & NEnvelopePoint::Locked) != 0, menu) << i;
        EXPECT_EQ((p.Flags & NEnvelopePoint::LockSides) != 0, !menu) << i;
        EXPECT_EQ(p.SmoothingType, menu ? 1 : 0) << i;
        EXPECT_EQ(p.Type, menu ? EnvelopeSines : EnvelopeMode2) << i;
        EXPECT_EQ(p.cx + p.c + p.SmoothX1 + p.SmoothX2, 0.0) << i;
    }
    // The switches are the envelope's; they post nothing.
    edits.SetDrawingMode(true);
    edits.SetSnapToGridY(true);
    EXPECT_TRUE(graph.GetEnvelope()->DrawingMode);
    EXPECT_TRUE(graph.GetEnvelope()->SnapToGridY);
    EXPECT_FALSE(graph.GetEnvelope()->SnapToGridX);
    EXPECT_EQ(Posted(), 0);
}

TEST_F(MenuEdits, DistributeSpacesTheMenuPointsEvenly) {
    Set({0.0, 0.1, 0.7, 1.0});
    edits.Distribute();
    const double expected[] = {0.0, 1.0 / 3, 2.0 / 3, 1.0};
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(Points()[i].x, expected[i], 1e-12) << i;
    // Two points have nothing between them.
    Set({0.0, 0.1, 0.7, 1.0}, {1, 3});
    edits.Distribute();
    EXPECT_EQ(Points()[1].x, 0.1);
    EXPECT_EQ(Points()[3].x, 1.0);
}

// Menu points chosen apart: a distributed point that would pass the points between them is put back into X
// order, so the curve still runs through every point in turn; no point is lost and each keeps its level.
TEST_F(MenuEdits, DistributeKeepsTheEnvelopeInXOrder) {
    Set({0.0, 0.1, 0.2, 0.3, 1.0}, {0, 1, 4});
    const double levels[] = {0.1, 0.2, 0.3, 0.4, 0.5};
    for (int32_t i = 0; i < 5; ++i) Points()[i].y = levels[i];
    edits.Distribute();
    ASSERT_EQ(Points().Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        if (i > 0) {
            EXPECT_LT(Points()[i - 1].x, Points()[i].x) << i;
        }
        EXPECT_DOUBLE_EQ(Points()[i].y, levels[i]) << i;
    }
    EXPECT_EQ(Points()[0].x, 0.0);
    EXPECT_EQ(Points()[4].x, 1.0);
}

TEST_F(MenuEdits, RandomizeMovesOnlyLevelsAndKeepsThemInTheRange) {
    Set({0.0, 0.25, 0.5, 0.75, 1.0});
    Points()[0].y = 0.0;
    Points()[4].y = 1.0;
    SetRandomState(12345);
    edits.Randomize();
    std::vector<double> first;
    int32_t moved = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const NEnvelopePoint& p = Points()[i];
        EXPECT_EQ(p.x, i * 0.25) << i;
        EXPECT_GE(p.y, 0.0) << i;
        EXPECT_LE(p.y, 1.0) << i;
        if (i > 0 && i < 4) {
            EXPECT_LE(std::abs(p.y - 0.5), 0.1) << i;
            moved += p.y != 0.5;
        }
        first.push_back(p.y);
    }
    EXPECT_GT(moved, 0);
    // The same state draws the same levels.
    Set({0.0, 0.25, 0.5, 0.75, 1.0});
    Points()[0].y = 0.0;
    Points()[4].y = 1.0;
    SetRandomState(12345);
    edits.Randomize();
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Points()[i].y, first[static_cast<size_t>(i)]) << i;
}

TEST_F(MenuEdits, ClearingPointsKeepsFixedOnesAndSkipsPointsNoLongerThere) {
    Set({0.0, 0.2, 0.4, 0.6, 0.8});
    Points()[0].Flags |= NEnvelopePoint::FixedX;
    Points()[1].Flags |= NEnvelopePoint::Locked;
    Points()[4].Flags |= NEnvelopePoint::FixedY;
    // The owner replaced point 3 while the menu was open.
    Points().Insert(4, NEnvelopePoint(0.6, 0.1));
    Points().RemoveAndFreeAt(3);
    edits.DeletePoints();
    ASSERT_EQ(Points().Count(), 3);
    EXPECT_EQ(Points()[0].x, 0.0);
    EXPECT_EQ(Points()[1].y, 0.1);
    EXPECT_EQ(Points()[2].x, 0.8);
    EXPECT_EQ(Posted(), 1);
}

TEST_F(MenuEdits, StepsReplaceThePointsByStairs) {
    Set({0.3, 0.6});
    const float steps[32] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    NEnvelopeGraphMenuEdits::ReplaceBySteps(graph, view, 8, steps);
    ASSERT_EQ(Points().Count(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Points()[i].x, i * 0.125) << i;
        EXPECT_EQ(Points()[i].y, static_cast<double>(steps[i])) << i;
        EXPECT_EQ(Points()[i].Type, EnvelopeStairs) << i;
    }
    EXPECT_EQ(Posted(), 1);
}

TEST_F(MenuEdits, ARefusedLockThrowsBeforeAnyChange) {
    Set({0.0, 0.5, 1.0});
    lock.refuse = true;
    EXPECT_THROW(edits.SetType(EnvelopeSines), NException);
    EXPECT_THROW(edits.DeletePoints(), NException);
    EXPECT_THROW(edits.Randomize(), NException);
    const float steps[1] = {0.5f};
    EXPECT_THROW(NEnvelopeGraphMenuEdits::ReplaceBySteps(graph, view, 1, steps), NException);
    ASSERT_EQ(Points().Count(), 3);
    EXPECT_EQ(Points()[1].Type, EnvelopeMode2);
    EXPECT_EQ(Points()[1].y, 0.5);
    EXPECT_EQ(Posted(), 0);
}

}  // namespace
