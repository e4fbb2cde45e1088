// The envelope reader: what it copies, that a size changed between making room and copying is caught, and
// that the step done under the lock allocates nothing.

#include "editors/NEnvelopeReader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/AllocationTestSupport.h"

namespace {

// An envelope of n points over its own ranges, each point with its own fields.
NEnvelope EnvelopeReaderEnvelope(int32_t n) {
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

void EnvelopeReaderExpectSame(const NEnvelope& a, const NEnvelope& b) {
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

const int32_t EnvelopeReaderSizes[] = {0, 1, 2, 5};

TEST(NEnvelopeReader, CopiesEveryFieldOnceTheRoomFitsAndAllocatesNothingWhileCopying) {
    for (const int32_t before : EnvelopeReaderSizes)
        for (const int32_t after : EnvelopeReaderSizes) {
            SCOPED_TRACE(std::to_string(before) + " then " + std::to_string(after) + " points");
            NEnvelopeReader reader;
            // Sized by a first read, as an editor's previous look does.
            const NEnvelope first = EnvelopeReaderEnvelope(before);
            reader.Prepare();
            if (!reader.Read(first)) {
                reader.Prepare();
                ASSERT_TRUE(reader.Read(first));
            }
            // The envelope changes between making room and copying.
            const NEnvelope source = EnvelopeReaderEnvelope(after);
            reader.Prepare();
            bool read = false;
            {
                AllocationTestSupport::Counter counter;
                read = reader.Read(source);
                EXPECT_EQ(counter.Count(), 0);
            }
            EXPECT_EQ(read, before == after);
            if (!read) {
                reader.Prepare();
                AllocationTestSupport::Counter counter;
                ASSERT_TRUE(reader.Read(source));
                EXPECT_EQ(counter.Count(), 0);
            }
            NEnvelope shown = EnvelopeReaderEnvelope(3);
            reader.MoveTo(shown);
            EnvelopeReaderExpectSame(shown, source);
        }
}

}  // namespace
