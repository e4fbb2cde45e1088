// The envelope reader: what it copies, that a size changed between making room and copying is caught, and
// that the step done under the lock allocates nothing.

#include "shapes/NEnvelopeReader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/AllocationTestSupport.h"
#include "shapes/EditorsTestSupport.h"

namespace {

const int32_t EnvelopeReaderSizes[] = {0, 1, 2, 5};

TEST(NEnvelopeReader, CopiesEveryFieldOnceTheRoomFitsAndAllocatesNothingWhileCopying) {
    for (const int32_t before : EnvelopeReaderSizes)
        for (const int32_t after : EnvelopeReaderSizes) {
            SCOPED_TRACE(std::to_string(before) + " then " + std::to_string(after) + " points");
            NEnvelopeReader reader;
            // Sized by a first read, as an editor's previous look does.
            const NEnvelope first = editorstest::VariedEnvelope(before);
            reader.Prepare();
            if (!reader.Read(first)) {
                reader.Prepare();
                ASSERT_TRUE(reader.Read(first));
            }
            // The envelope changes between making room and copying.
            const NEnvelope source = editorstest::VariedEnvelope(after);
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
            NEnvelope shown = editorstest::VariedEnvelope(3);
            reader.MoveTo(shown);
            editorstest::ExpectSameEnvelope(shown, source);
        }
}

}  // namespace
