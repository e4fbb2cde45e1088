#include "plugin/processing/NDetectorCurves.h"

#include <gtest/gtest.h>

namespace {

TEST(DetectorCurves, ResetAndDeepCopy) {
    NDetectorCurves curves;
    for (const NEnvelope* c : {&curves.attack, &curves.release}) {
        EXPECT_EQ(c->MinX, 0.0);
        EXPECT_EQ(c->MaxX, 4.0);
        EXPECT_EQ(c->MinY, 0.0);
        EXPECT_EQ(c->MaxY, 1.0);
        ASSERT_EQ(c->points.Count(), 2);
        for (double x : {0.0, 0.5, 2.0, 4.0}) EXPECT_NEAR(c->ValueAt(x), 1.0, 1e-12) << x;
    }

    // A copy owns its points: editing it leaves the original alone, and a reset of the original
    // replaces drawn points by the flat line again.
    curves.attack.points.Insert(1, NEnvelopePoint(1.0, 0.25));
    curves.release.DrawingMode = true;
    NDetectorCurves copy = curves;
    EXPECT_EQ(copy.attack.points.Count(), 3);
    EXPECT_TRUE(copy.release.DrawingMode);
    copy.attack.points.At(1).y = 0.75;
    EXPECT_EQ(curves.attack.points.At(1).y, 0.25);
    curves.ResetCurves();
    EXPECT_EQ(curves.attack.points.Count(), 2);
    EXPECT_NEAR(curves.attack.ValueAt(1.0), 1.0, 1e-12);
    EXPECT_EQ(copy.attack.points.At(1).y, 0.75);
}

}  // namespace

namespace {

// The follower's look-up walks each curve from the segment it used last: whatever order the
// differences come in, and however the two stages alternate, it answers as a fresh evaluation does.
TEST(DetectorCurves, ShapeLookUpMatchesAFreshEvaluation) {
    NDetectorCurves curves;
    curves.attack.points.Insert(1, NEnvelopePoint(1.0, 0.25));
    curves.attack.points.Insert(2, NEnvelopePoint(2.5, 0.75));
    curves.release.points.Insert(1, NEnvelopePoint(0.5, 0.0));
    curves.BuildShape(NDynamicsCustomShapes::AttackShape);
    curves.BuildShape(NDynamicsCustomShapes::ReleaseShape);
    const struct {
        int32_t stage;
        double d;
    } probes[] = {{0, 0.1}, {1, 3.5}, {0, 3.9}, {0, 0.2}, {1, 0.25}, {0, 2.0}, {1, 4.0}, {0, 0.0}, {0, 4.0}};
    for (const auto& p : probes) {
        const NEnvelope& curve = p.stage == 0 ? curves.attack : curves.release;
        EXPECT_NEAR(curves.ShapeAt(p.stage, p.d), curve.ValueAt(p.d), 1e-12) << p.stage << " at " << p.d;
    }
    // A reset through the follower's interface gives the flat line again.
    curves.ResetShapes();
    curves.BuildShape(NDynamicsCustomShapes::AttackShape);
    EXPECT_NEAR(curves.ShapeAt(NDynamicsCustomShapes::AttackShape, 1.0), 1.0, 1e-12);
}

}  // namespace
