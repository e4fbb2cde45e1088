#include "core/containers/NArrayQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {

// Sample-by-sample ring: the reference for the block exchange.
struct ReferenceRing {
    std::vector<float> ring;
    size_t position = 0;
    void Exchange(const std::vector<float>& in, std::vector<float>& out) {
        for (size_t i = 0; i < in.size(); ++i) {
            float x = in[i];
            out[i] = ring[position];
            ring[position] = x;
            position = (position + 1) % ring.size();
        }
    }
};

std::vector<float> Ramp(int32_t n, float from) {
    std::vector<float> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), from);
    return v;
}

}  // namespace

TEST(NArrayQueue, StartsEmptyAndGrowsByTheCapacityRule) {
    NArrayQueue<float> q;
    EXPECT_EQ(q.Capacity(), 0);
    EXPECT_EQ(q.Items(), nullptr);
    EXPECT_EQ(q.ReservedLength(), 0);
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.StartPosition(), 0);
    const float three[] = {1, 2, 3};
    q.Append(three, 3);
    EXPECT_EQ(q.ReservedLength(), 3);
    EXPECT_EQ(q.Capacity(), 4);
    q.AppendZeros(2);
    EXPECT_EQ(q.ReservedLength(), 5);
    EXPECT_EQ(q.Capacity(), 8);
    q.AppendZeros(0);
    EXPECT_EQ(q.Count(), 5);
}

TEST(NArrayQueue, ReadTakesTheOldestSamples) {
    NArrayQueue<float> q;
    std::vector<float> in = Ramp(10, 1);
    q.Append(in.data(), 10);
    float out[6] = {};
    q.Read(out, 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), Ramp(4, 1));
    EXPECT_EQ(q.Count(), 6);
    EXPECT_EQ(q.Items()[0], 5);  // the rest moved to the front
    try {
        q.Read(out, 7);
        FAIL();
    } catch (const NException& e) {
        EXPECT_EQ(e.Message(), NString("Not enough data in the queue."));
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_EQ(q.Count(), 6);
    q.Read(out, 6);
    EXPECT_EQ(std::vector<float>(out, out + 6), Ramp(6, 5));
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Capacity(), 16);  // storage kept
}

TEST(NArrayQueue, DelayExchangeMatchesASampleBySampleRing) {
    for (int32_t length : {1, 5, 15, 16, 17, 100, 128, 129, 300}) {
        for (int32_t block : {1, 7, 16, 100, 128, 129, 500}) {
            for (bool inPlace : {false, true}) {
                NArrayQueue<float> q;
                q.AppendZeros(length);
                ReferenceRing ref{std::vector<float>(static_cast<size_t>(length), 0.0f)};
                float next = 1;
                for (int round = 0; round < 3; ++round) {
                    std::vector<float> in = Ramp(block, next);
                    next += static_cast<float>(block);
                    std::vector<float> expected(in.size());
                    ref.Exchange(in, expected);
                    std::vector<float> out(in.size(), -1.0f);
                    if (inPlace) {
                        out = in;
                        q.DelayExchange(out.data(), out.data(), block);
                    } else {
                        q.DelayExchange(in.data(), out.data(), block);
                    }
                    ASSERT_EQ(out, expected) << "ring " << length << " block " << block << " in place " << inPlace;
                    ASSERT_EQ(q.StartPosition(), static_cast<int32_t>(ref.position));
                }
                EXPECT_EQ(std::vector<float>(q.Items(), q.Items() + length), ref.ring);
            }
        }
    }
}

TEST(NArrayQueue, DelayExchangeDelaysByTheRingLength) {
    NArrayQueue<float> q;
    q.AppendZeros(5);
    std::vector<float> in = Ramp(7, 1);
    std::vector<float> out(7);
    q.DelayExchange(in.data(), out.data(), 7);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 0, 0, 1, 2}));
    EXPECT_EQ(q.StartPosition(), 2);  // storage 6 7 3 4 5, oldest at 2

    NArrayQueue<float> empty;
    q.DelayExchange(nullptr, nullptr, 0);
    empty.DelayExchange(in.data(), out.data(), 7);  // no ring: passes through
    EXPECT_EQ(out, in);
}

TEST(NArrayQueue, MakeContiguousRotatesTheRing) {
    NArrayQueue<float> q;
    q.AppendZeros(5);
    std::vector<float> in = Ramp(7, 1);
    std::vector<float> out(7);
    q.DelayExchange(in.data(), out.data(), 7);
    q.MakeContiguous();
    EXPECT_EQ(q.StartPosition(), 0);
    EXPECT_EQ(q.ReservedLength(), 7);  // count + start
    EXPECT_EQ(q.Capacity(), 8);
    EXPECT_EQ(std::vector<float>(q.Items(), q.Items() + 5), (std::vector<float>{3, 4, 5, 6, 7}));
    q.MakeContiguous();  // start 0: nothing
    EXPECT_EQ(q.ReservedLength(), 7);

    // Reading and appending work on a ring too: oldest first.
    NArrayQueue<float> r;
    r.AppendZeros(4);
    std::vector<float> six = Ramp(6, 1);
    std::vector<float> sink(6);
    r.DelayExchange(six.data(), sink.data(), 6);  // ring 5 6 3 4, start 2
    const float extra[] = {7};
    r.Append(extra, 1);
    float got[5];
    r.Read(got, 5);
    EXPECT_EQ(std::vector<float>(got, got + 5), (std::vector<float>{3, 4, 5, 6, 7}));
}

TEST(NArrayQueue, BlockQueuePairStartsOneBlockBehind) {
    auto pair = std::make_unique<NBlockQueuePair<512>>();
    EXPECT_EQ(pair->first.Count(), 0);
    EXPECT_EQ(pair->first.Capacity(), 0);
    EXPECT_EQ(pair->second.Count(), 512);
    EXPECT_EQ(pair->second.Capacity(), 512);
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(pair->second.Items()[i], 0.0f);
        ASSERT_EQ(pair->block[i], 0.0f);
    }
    auto large = std::make_unique<NBlockQueuePair<2048>>();
    EXPECT_EQ(large->second.Count(), 2048);
    EXPECT_EQ(large->second.Capacity(), 2048);
}
