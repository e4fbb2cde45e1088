// The shape writer of the target editors: what it installs, and that installing allocates nothing.

#include "editor/modulators/NTargetShapeCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AllocationTestSupport.h"
#include "plugin/modulation/NParameterToEdit.h"

namespace {

// An envelope of n points over its own ranges, each point with its own fields.
NEnvelope TargetShapeCopyEnvelope(int32_t n) {
    NEnvelope e(0.0, 2.0, -1.0, 1.0);
    e.DrawingMode = n % 2 == 1;
    e.SnapToGridY = n > 2;
    for (int32_t i = 0; i < n; ++i) {
        NEnvelopePoint p(n > 1 ? 2.0 * i / (n - 1) : 1.0, (i % 3) * 0.5 - 0.5);
        p.Type = i % EnvelopeSines;
        p.c = 0.1 * i;
        p.SmoothX1 = i == 1 ? 0.25 : 0.0;
        p.Flags |= i == 0 ? NEnvelopePoint::FixedX : 0u;
        e.points.Add(p);
    }
    return e;
}

void TargetShapeCopyExpectSame(const NEnvelope& a, const NEnvelope& b) {
    EXPECT_EQ(a.MinX, b.MinX);
    EXPECT_EQ(a.MaxX, b.MaxX);
    EXPECT_EQ(a.MinY, b.MinY);
    EXPECT_EQ(a.MaxY, b.MaxY);
    EXPECT_EQ(a.DrawingMode, b.DrawingMode);
    EXPECT_EQ(a.SnapToGridX, b.SnapToGridX);
    EXPECT_EQ(a.SnapToGridY, b.SnapToGridY);
    ASSERT_EQ(a.points.Count(), b.points.Count());
    for (int32_t i = 0; i < a.points.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.points[i].x, b.points[i].x);
        EXPECT_EQ(a.points[i].y, b.points[i].y);
        EXPECT_EQ(a.points[i].Flags, b.points[i].Flags);
        EXPECT_EQ(a.points[i].Type, b.points[i].Type);
        EXPECT_EQ(a.points[i].c, b.points[i].c);
        EXPECT_EQ(a.points[i].SmoothX1, b.points[i].SmoothX1);
    }
}

const int32_t TargetShapeCopySizes[] = {0, 1, 2, 5};

TEST(NTargetShapeWriter, TheTargetTakesTheShapeWithItsEvaluatorAllocatingNothing) {
    for (const int32_t n : TargetShapeCopySizes) {
        SCOPED_TRACE(std::to_string(n) + " points");
        NParameterToEdit target;
        const NEnvelope edited = TargetShapeCopyEnvelope(n);
        {
            NTargetShapeWriter writer(edited);
            AllocationTestSupport::Counter counter;
            writer.Install(target);
            EXPECT_EQ(counter.Count(), 0);
        }
        TargetShapeCopyExpectSame(target.shape, edited);
        // The evaluator is the one a rebuild from the new shape gives.
        NEnvelopeComputer reference;
        reference.BuildSegments(edited);
        for (const double x : {0.0, 0.3, 0.5, 1.1, 1.9, 2.0})
            EXPECT_EQ(target.shapeComputer.ComputeAt(x), reference.ComputeAt(x)) << x;

        // Read back by the editor, the shape is the one written.
        NEnvelopeReader reader;
        reader.Prepare();
        if (!reader.Read(target.shape)) {
            reader.Prepare();
            ASSERT_TRUE(reader.Read(target.shape));
        }
        NEnvelope shown;
        reader.MoveTo(shown);
        TargetShapeCopyExpectSame(shown, edited);
    }
}

TEST(NTargetShapeWriter, AnUnknownPointTypeFailsBeforeTheTargetIsTouched) {
    NParameterToEdit target;
    NEnvelope bad = TargetShapeCopyEnvelope(3);
    bad.points[1].Type = EnvelopePointTypeCount;
    const NEnvelope before = target.shape;
    EXPECT_ANY_THROW(NTargetShapeWriter writer(bad));
    TargetShapeCopyExpectSame(target.shape, before);
}

}  // namespace
