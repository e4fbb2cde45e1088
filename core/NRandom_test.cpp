// Tests of the shared random generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/NRandom.h"

namespace {

class SharedRandomTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = GetRandomState(); }
    void TearDown() override { SetRandomState(saved_); }

private:
    uint32_t saved_ = 0;
};

TEST_F(SharedRandomTest, DrawsFromStateZeroFollowTheClassicSequence) {
    // Reference: the C run-time's rand() after srand(0), as computed with
    // Python's unbounded integers: x = (x * 214013 + 2531011) % 2**32,
    // draw (x >> 16) & 0x7FFF.
    const struct {
        uint32_t state;
        uint32_t draw;
    } expected[] = {{2531011u, 38},       {505908858u, 7719},  {3539360597u, 21238}, {159719620u, 2437},
                    {2727824503u, 8855},  {773150046u, 11797}, {548247209u, 8365},   {2115878600u, 32285},
                    {2832368235u, 10450}, {2006221698u, 30612}};
    SetRandomState(0);
    for (const auto& step : expected) {
        uint32_t r = NextRandom();
        EXPECT_EQ(GetRandomState(), step.state);
        EXPECT_EQ(r, step.state >> 16);
        EXPECT_EQ(r & 0x7FFF, step.draw);
    }
}

TEST_F(SharedRandomTest, ConcurrentDrawsEachTakeTheirOwnStep) {
    constexpr int Threads = 4, PerThread = 5000;
    const uint32_t seed = 12345;
    SetRandomState(seed);
    std::vector<std::vector<uint32_t>> drawn(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < PerThread; ++i) drawn[t].push_back(NextRandom());
        });
    for (auto& thread : threads) thread.join();

    // Together the threads drew exactly the sequence's first steps, none
    // twice and none lost, and the state moved on by exactly that many.
    std::vector<uint32_t> all, reference;
    for (auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
    uint32_t x = seed;
    for (int i = 0; i < Threads * PerThread; ++i) {
        x = x * 214013u + 2531011u;
        reference.push_back(x >> 16);
    }
    EXPECT_EQ(GetRandomState(), x);
    std::sort(all.begin(), all.end());
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(all, reference);
}

}  // namespace
