// The audio thread's road allocates nothing once it has run one block: MIDI
// decoding with the note bookkeeping, the resampler at every factor, and the
// plug-in's block processing in every mode.
// Counts every operator new of this test executable while a flag is up.

// The replacement operators below are the malloc and free pair by design;
// the compiler, seeing both inlined, would take free as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/DelayThroughQueue.h"
#include "plugin/NAudioPluginTestSupport.h"
#include "plugin/NMIDIProcessor.h"
#include "plugin/NResampler.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// The non-throwing form too, as its blocks come back through the delete
// below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Counter {
public:
    Counter() {
        allocations = 0;
        counting = true;
    }
    ~Counter() { counting = false; }
    int Count() const { return allocations.load(); }
};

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

}  // namespace
