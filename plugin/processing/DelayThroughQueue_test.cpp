#include "plugin/processing/DelayThroughQueue.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// A ramp through a queue primed with L zeros, in blocks of changing length,
// in place and out of place, comes out exactly L samples late.
TEST(DelayThroughQueue, DelaysAcrossBlocks) {
    for (int32_t latency : {1, 3, 768}) {
        for (bool inPlace : {false, true}) {
            NArrayQueue<float> queue;
            queue.AppendZeros(latency);
            std::vector<float> signal(3000), out(3000);
            for (size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<float>(i + 1);
            std::vector<float> work = signal;
            int32_t at = 0;
            for (int32_t n : {256, 1, 1000, 7, 0, 1736}) {
                float* dst = inPlace ? work.data() + at : out.data() + at;
                DelayThroughQueue(queue, dst, work.data() + at, n);
                at += n;
            }
            ASSERT_EQ(at, 3000);
            const std::vector<float>& result = inPlace ? work : out;
            for (int32_t i = 0; i < 3000; ++i)
                ASSERT_EQ(result[i], i < latency ? 0.0f : signal[i - latency]) << latency << " " << i;
            EXPECT_EQ(queue.Count(), latency);
        }
    }
}

TEST(DelayThroughQueue, EmptyQueueCopies) {
    NArrayQueue<float> queue;
    const float in[3] = {1, 2, 3};
    float out[3] = {};
    DelayThroughQueue(queue, out, in, 3);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_EQ(queue.Count(), 0);
}

}  // namespace
