// The audio thread's road allocates nothing once it has run one block: MIDI
// decoding with the note bookkeeping, the resampler at every factor, the gain compensation and the band-limit unit.
// Counts every operator new of this test executable while a flag is up.

#include <vector>

#include <gtest/gtest.h>

#include "audio/AllocationTestSupport.h"
#include "plugin/DelayThroughQueue.h"
#include "plugin/NBandLimitFilterUnit.h"
#include "plugin/NGainCompensator.h"
#include "plugin/NMIDIProcessor.h"
#include "plugin/NResampler.h"

namespace {

using AllocationTestSupport::Counter;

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

TEST(AudioPathAllocation, GainCompensationAllocatesNothing) {
    NGainCompensator agc;
    agc.SetLatency(700);
    ASSERT_TRUE(agc.Setup(44100.0, 2));
    std::vector<float> a(20000, 0.25f), b(20000, -0.5f);
    const float* inputs[2] = {a.data(), b.data()};
    float* outputs[2] = {a.data(), b.data()};
    Counter c;
    for (int32_t n : {1, 64, 512, 4096, 20000}) {
        agc.MeasureInput(inputs, n, 2);
        agc.ApplyToOutput(outputs, n, 2);
    }
    EXPECT_EQ(c.Count(), 0);
}

TEST(AudioPathAllocation, BandLimitUnitAllocatesNothing) {
    NBandLimitFilterUnit unit;
    NDynamicsSideChain& chain = unit.chain;
    chain.EnabledSideChain = chain.DynamicsPsychoAcousticPrefiltering = chain.ThreePhaseFiltering = true;
    chain.SideChainEqEnabled = true;
    chain.SideChainMinF = 100.0;
    chain.SideChainMaxF = 5000.0;
    ASSERT_TRUE(unit.SetSampleRate(48000.0));
    std::vector<float> x(5000, 0.25f);
    Counter c;
    for (int32_t n : {1, 64, 300, 5000})
        for (int32_t channel = 0; channel < NBandLimitFilterUnit::MaxChannels; ++channel)
            unit.Process(channel, x.data(), x.data(), n);
    EXPECT_EQ(c.Count(), 0);
}

}  // namespace
