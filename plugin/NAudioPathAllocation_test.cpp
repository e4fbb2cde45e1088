// The audio thread's road allocates nothing once it has run one block: MIDI
// decoding with the note bookkeeping, and the resampler at every factor.
// Counts every operator new of this test executable while a flag is up.

#include <vector>

#include <gtest/gtest.h>

#include "plugin/DelayThroughQueue.h"
#include "plugin/NMIDIProcessor.h"
#include "plugin/NResampler.h"
#include "plugin/NAllocationCounterTestSupport.h"

namespace {

using NAllocationCounterTestSupport::Counter;

TEST(AudioPathAllocation, CounterSeesAllocations) {
    Counter c;
    std::vector<int>* v = new std::vector<int>(3);
    delete v;
    EXPECT_GE(c.Count(), 2);
}

TEST(AudioPathAllocation, MIDIDecodingAllocatesNothing) {
    class Listener : public NMIDIProcessor {};
    NMIDIProcessor main;
    Listener listener;
    main.AddListener(&listener);
    const uint8_t events[][3] = {{0xB0, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0},  {0xB0, 64, 0},
                                 {0xE0, 0, 64},   {0xD0, 30, 0},   {0xB0, 123, 0}, {0xC0, 3, 0}};
    Counter c;
    for (int round = 0; round < 3; ++round)
        for (const auto& e : events) main.ProcessMIDIEvent(round, e);
    EXPECT_EQ(c.Count(), 0);
}

TEST(AudioPathAllocation, ResamplerAllocatesOnlyForALongerBlock) {
    for (int32_t factor : {2, 4, 8, 16}) {
        NResampler r;
        r.SetHostRate(48000);
        r.SetFactor(factor);
        r.Redesign();
        std::vector<float> in(1024, 0.25f), out(1024);
        r.Upsample(in.data(), 1024);  // the first block sizes the buffers
        r.Downsample(out.data(), 1024, false);
        Counter c;
        for (int32_t n : {1024, 256, 32, 1000, 1}) {
            r.Upsample(in.data(), n);
            r.Downsample(out.data(), n, true);
        }
        EXPECT_EQ(c.Count(), 0) << factor;
    }
}

TEST(AudioPathAllocation, DelayLineAllocatesOnlyForALongerBlock) {
    NArrayQueue<float> queue;
    queue.AppendZeros(768);
    std::vector<float> block(1024, 0.5f);
    DelayThroughQueue(queue, block.data(), block.data(), 1024);
    Counter c;
    for (int32_t n : {1024, 256, 32, 1000, 1}) DelayThroughQueue(queue, block.data(), block.data(), n);
    EXPECT_EQ(c.Count(), 0);
}

}  // namespace
