#include "plugin/NDetectorCurves.h"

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
