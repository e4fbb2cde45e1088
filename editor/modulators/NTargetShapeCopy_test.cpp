// The shape writer of the target editors: what it installs, and that installing allocates nothing.

#include "editor/modulators/NTargetShapeCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AllocationTestSupport.h"
#include "shapes/EditorsTestSupport.h"
#include "plugin/modulation/NParameterToEdit.h"

namespace {

const int32_t TargetShapeCopySizes[] = {0, 1, 2, 5};

TEST(NTargetShapeWriter, TheTargetTakesTheShapeWithItsEvaluatorAllocatingNothing) {
    for (const int32_t n : TargetShapeCopySizes) {
        SCOPED_TRACE(std::to_string(n) + " points");
        NParameterToEdit target;
        const NEnvelope edited = editorstest::VariedEnvelope(n);
        {
            NTargetShapeWriter writer(edited);
            AllocationTestSupport::Counter counter;
            writer.Install(target);
            EXPECT_EQ(counter.Count(), 0);
        }
        editorstest::ExpectSameEnvelope(target.shape, edited);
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
        editorstest::ExpectSameEnvelope(shown, edited);
    }
}

TEST(NTargetShapeWriter, AnUnknownPointTypeFailsBeforeTheTargetIsTouched) {
    NParameterToEdit target;
    NEnvelope bad = editorstest::VariedEnvelope(3);
    bad.points[1].Type = EnvelopePointTypeCount;
    const NEnvelope before = target.shape;
    EXPECT_ANY_THROW(NTargetShapeWriter writer(bad));
    editorstest::ExpectSameEnvelope(target.shape, before);
}

}  // namespace
