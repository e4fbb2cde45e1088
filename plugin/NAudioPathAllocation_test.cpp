// The audio thread's road allocates nothing once it has run one block: MIDI
// decoding with the note bookkeeping, the resampler at every factor, the
// plug-in's block processing in every mode, the gain compensation and the
// band-limit unit, and the modulators' block step in every mode.
// Counts every operator new of this test executable while a flag is up.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/AllocationTestSupport.h"
#include "plugin/processing/DelayThroughQueue.h"
#include "plugin/NAudioPluginTestSupport.h"
#include "plugin/processing/NBandLimitFilterUnit.h"
#include "plugin/processing/NGainCompensator.h"
#include "plugin/NMIDIProcessor.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/NPlugin.h"
#include "plugin/processing/NResampler.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/NModulationHost.h"

namespace {

using AllocationTestSupport::Counter;

TEST(AudioPathAllocation, CounterSeesAllocations) {
    Counter c;
    AllocationTestSupport::AllocateTwiceObservably();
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

// A pass-through plug-in that interpolates and reports latency, so that
// sub-blocks, delay lines and the mode queues are all in use.
class PassThrough : public NAudioPluginTestSupport::PassThroughPlugin {
public:
    int32_t GetLatency() override { return 96; }
    double GetOutputClipLevel() override { return 1.0; }
    bool InterpolationPrepare(int32_t) override { return true; }
};

TEST(AudioPathAllocation, BlockProcessingAllocatesOnlyForALongerBlock) {
    struct Setting {
        int32_t factor, mode;
        bool highQuality, replacing, bypass;
    } settings[] = {{1, 0, true, true, false}, {1, 3, true, false, false},  {1, 4, true, true, true},
                    {2, 1, true, true, false}, {4, 5, false, false, false}, {16, 6, true, true, false}};
    std::vector<float> l(1024, 0.25f), r(1024, -0.5f), outL(1024), outR(1024);
    for (const Setting& s : settings) {
        PassThrough p;
        p.SetUpsamplingFactor(s.factor);
        p.SetHighQualityUpsampling(s.highQuality);
        p.SetChannelMode(s.mode);
        p.SetBypass(s.bypass);
        float* in[NAudioPlugin::MaxPositions] = {l.data(), r.data()};
        float* out[NAudioPlugin::MaxPositions] = {outL.data(), outR.data()};
        p.ProcessAudio(in, out, 1024, s.replacing);  // the first block sizes the buffers
        Counter c;
        for (int32_t n : {1024, 256, 32, 1000, 1, 700}) {
            float* blockIn[NAudioPlugin::MaxPositions] = {l.data(), nullptr};  // the host repeats the left channel
            float* blockOut[NAudioPlugin::MaxPositions] = {outL.data(), outR.data()};
            p.ProcessAudio(n == 700 ? blockIn : in, blockOut, n, s.replacing);
        }
        p.Suspend();
        p.ProcessAudio(in, out, 512, s.replacing);
        p.Resume();
        EXPECT_EQ(c.Count(), 0) << s.factor << " " << s.mode;
    }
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

// A plug-in of four parameters that records nothing.
class QuietHost : public NModulationHost {
public:
    int32_t GetParameterCount() override { return 4; }
    NString GetParameterID(int32_t) override { return NString(); }
    int32_t FindParameterByID(const NString&) override { return -1; }
    int32_t FindParameterByIDApproximate(const NString&) override { return 0; }
    double GetParameter(int32_t index) override { return index >= 0 && index < 4 ? values[index] : 0.0; }
    bool SetParameter(int32_t index, double value, bool) override {
        if (index >= 0 && index < 4) values[index] = value;
        return true;
    }
    NString GetParameterValueNameFrom01(int32_t, double) override { return NString(); }
    double ParseParameterValueName(int32_t, const NString&) override { return 0.0; }
    NSynchronizer* ProcessingLock() override { return nullptr; }
    double GetSampleRate() override { return 44100.0; }
    NProcessingState* PhaseSyncState() override { return &state; }
    double values[4] = {};
    NProcessingState state;
};

TEST(AudioPathAllocation, ModulatorBlocksAllocateOnlyForALongerBlock) {
    struct Case {
        int32_t mode;
        int32_t variant;  // follower mode, trigger source
    };
    const Case cases[] = {{LFONormal, 0},
                          {LFOEnvelope, FollowerLinear},
                          {LFOEnvelope, FollowerDirect},
                          {LFOMIDIEnvelope, EnvelopeAudio},
                          {LFOMIDIEnvelope, EnvelopeMIDI},
                          {LFORandom, 0},
                          {LFOPitch, 0}};
    QuietHost host;
    std::vector<float> left(4096), right(4096);
    for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = static_cast<float>((i % 100) / 100.0 - 0.5);
    const float* inputs[2] = {left.data(), right.data()};
    const NHostTimeInfo time = {120.0, -1.0, 0.0, 4, 4};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        auto lfo = std::make_unique<NLFO>();
        lfo->owner = &host;
        lfo->Prepare(44100.0, &host);
        SetSwitch(lfo->enabled, true);
        lfo->TargetAt(0).enabled = true;
        lfo->mode = k.mode;
        lfo->follower.followerMode = k.variant;
        lfo->envelope.envelopeMode = k.variant;
        lfo->follower.bandPassMin.v.f.value = 2.0;  // the band limits filter
        lfo->follower.bandPassMax.v.f.value = 3.5;
        lfo->pitch.autoTuneEnabled = true;
        lfo->phaseSyncGroup = 1;
        lfo->automationWrite = true;
        Counter c;
        // Blocks up to the prepared length, then a longer one that grows the buffers once.
        for (int32_t n : {32, 256, 1, 32}) lfo->ProcessBlock(host, time, inputs, n, 2);
        EXPECT_EQ(c.Count(), 0);
        lfo->ProcessBlock(host, time, inputs, 4096, 2);
        const int grown = c.Count();
        for (int32_t n : {4096, 32, 1000}) lfo->ProcessBlock(host, time, inputs, n, 2);
        EXPECT_EQ(c.Count(), grown);
        lfo->TriggerNote(true);
        lfo->TriggerNote(false);
        EXPECT_EQ(c.Count(), grown);
    }
}

}  // namespace
