#include "plugin/NAudioPlugin.h"
#include "plugin/NAudioPluginTestSupport.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/resources/NResourceLibrary.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// A plug-in whose Process scales each channel by its own gain and records
// what it was called with.
class TestPlugin : public NAudioPluginTestSupport::PassThroughPlugin {
public:
    explicit TestPlugin(int32_t inputs = 2, int32_t outputs = 2, int32_t group = 2)
        : PassThroughPlugin(inputs, outputs, group) {
        calls.reserve(64);
        positions.reserve(64);
    }

    int32_t GetLatency() override { return latency; }
    double GetOutputClipLevel() override { return clip; }
    bool InterpolationPrepare(int32_t) override { return interpolate; }
    void InterpolationFinish() override { ++finished; }
    void ProcessBypassed(float*, int32_t, bool) override { ++bypassed; }
    void Process(float** in, float** out, int32_t n) override {
        calls.push_back(n);
        positions.push_back(songPosition);
        const int32_t channels = GetOutputChannels();
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i] * gain[c];
    }

    int32_t latency = 0;
    double clip = -1.0;
    bool interpolate = false;
    int32_t finished = 0;
    int32_t bypassed = 0;
    float gain[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<int32_t> calls;
    std::vector<double> positions;
};

// Host-side buffers of one group and their pointer arrays.
struct Buffers {
    Buffers(int32_t channels, int32_t length)
        : in(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(length))),
          out(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(length))) {
        Point();
    }
    void Point() {
        for (size_t c = 0; c < in.size(); ++c) {
            inPointers[c] = in[c].data();
            outPointers[c] = out[c].data();
        }
    }
    std::vector<std::vector<float>> in, out;
    float* inPointers[NAudioPlugin::MaxPositions] = {};
    float* outPointers[NAudioPlugin::MaxPositions] = {};
};

std::vector<float> Sine(int32_t n, double frequency, double amplitude, double rate = 48000.0, double phase = 0.0) {
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * Pi * frequency * i / rate + phase));
    return x;
}

// Runs whole signals through the plug-in in blocks; returns the outputs.
std::vector<std::vector<float>> RunBlocks(NAudioPlugin& p, const std::vector<std::vector<float>>& signals,
                                          int32_t block, bool replacing = true) {
    const int32_t channels = static_cast<int32_t>(signals.size());
    const int32_t total = static_cast<int32_t>(signals[0].size());
    std::vector<std::vector<float>> result(signals.size(), std::vector<float>(static_cast<size_t>(total)));
    Buffers b(channels, block);
    for (int32_t at = 0; at < total; at += block) {
        const int32_t n = std::min(block, total - at);
        for (int32_t c = 0; c < channels; ++c) {
            std::copy(signals[c].begin() + at, signals[c].begin() + at + n, b.in[c].begin());
            std::fill(b.out[c].begin(), b.out[c].end(), 0.0f);
        }
        b.Point();
        p.ProcessAudio(b.inPointers, b.outPointers, n, replacing);
        for (int32_t c = 0; c < channels; ++c)
            std::copy(b.out[c].begin(), b.out[c].begin() + n, result[c].begin() + at);
    }
    return result;
}

float Delayed(const std::vector<float>& x, int32_t i, int32_t delay) { return i >= delay ? x[i - delay] : 0.0f; }

TEST(NAudioPlugin, ChannelModeNamesAndClamps) {
    EXPECT_EQ(NAudioPlugin::GetChannelModeName(6), NString("Left + Right (neg)"));
    EXPECT_EQ(NAudioPlugin::GetChannelModeName(8), NString());
    const int32_t counts[] = {0, 2, 1, 1, 1, 1, 2, 2, 8, 0};
    for (int32_t mode = -1; mode <= 8; ++mode)
        EXPECT_EQ(NAudioPlugin::GetChannelModeChannelCount(mode), counts[mode + 1]);
    EXPECT_EQ(NAudioPlugin::ParseChannelModeName(NString("surround")), 7);
    EXPECT_EQ(NAudioPlugin::ParseChannelModeName(NString("MONO + stereo")), 5);
    EXPECT_EQ(NAudioPlugin::ParseChannelModeName(NString("")), 0);
    EXPECT_EQ(NAudioPlugin::ParseChannelModeName(NString("quad")), 0);

    // Values from a damaged state: channel mode, upsampling factor, groups.
    TestPlugin p(200, 200);
    p.SetChannelMode(99);
    EXPECT_EQ(p.ChannelMode(), 7);
    p.SetChannelMode(-3);
    EXPECT_EQ(p.ChannelMode(), 0);
    p.SetUpsamplingFactor(0);
    EXPECT_EQ(p.UpsamplingFactor(), 1);
    p.SetUpsamplingFactor(1000);
    EXPECT_EQ(p.UpsamplingFactor(), NAudioPlugin::MaxUpsamplingFactor);
    EXPECT_EQ(p.GetInputGroupCount(), NAudioPlugin::MaxGroups);
    EXPECT_EQ(p.GetOutputGroupCount(), NAudioPlugin::MaxGroups);
    p.channelsPerGroup = 0;
    EXPECT_EQ(p.GetOutputGroupCount(), NAudioPlugin::MaxGroups);
}

// Names joined with "|", for comparing whole lists at once.
std::string Joined(const NStringList& names) {
    std::string out;
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (i > 0) out += '|';
        out += NStringTestSupport::Utf8(names[i]);
    }
    return out;
}

TEST(NAudioPlugin, ChannelNames) {
    const std::string surroundIn = "In 0|In 1|In 2|In 3|In 4|In 5|In 6|In 7";
    const std::string surroundOut = "Out 0|Out 1|Out 2|Out 3|Out 4|Out 5|Out 6|Out 7";
    struct Case {
        int32_t groups;
        bool surround;
        std::string inputs, outputs;
        int32_t perGroup;
    };
    const Case cases[] = {
        {1, false, "In L|In R", "Out L|Out R", 2},
        {2, false, "In L|In R|Sidechain L|Sidechain R", "Out L|Out R", 2},
        {3, false, "In L|In R|Sidechain L 1|Sidechain R 1|Sidechain L 2|Sidechain R 2", "Out L|Out R", 2},
        // A group count an effect got wrong still names one group, or at most MaxGroups.
        {0, false, "In L|In R", "Out L|Out R", 2},
        {1, true, surroundIn, surroundOut, 8},
        {2, true,
         surroundIn +
             "|Sidechain 0|Sidechain 1|Sidechain 2|Sidechain 3|Sidechain 4|Sidechain 5|Sidechain 6|Sidechain 7",
         surroundOut, 8},
        {3, true,
         surroundIn + "|Sidechain 1 0|Sidechain 1 1|Sidechain 1 2|Sidechain 1 3|Sidechain 1 4|Sidechain 1 5" +
             "|Sidechain 1 6|Sidechain 1 7|Sidechain 2 0|Sidechain 2 1|Sidechain 2 2|Sidechain 2 3|Sidechain 2 4" +
             "|Sidechain 2 5|Sidechain 2 6|Sidechain 2 7",
         surroundOut, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groups << " groups, surround " << c.surround);
        TestPlugin p(6, 6);  // names from before are replaced, not added to
        p.SetChannelNames(c.groups, c.surround);
        EXPECT_EQ(Joined(p.inputChannelNames), c.inputs);
        EXPECT_EQ(Joined(p.outputChannelNames), c.outputs);
        EXPECT_EQ(p.channelsPerGroup, c.perGroup);
        EXPECT_EQ(p.GetInputGroupCount(), std::max(c.groups, 1));
    }
    TestPlugin many(2, 2);
    many.SetChannelNames(40, false);
    EXPECT_EQ(many.inputChannelNames.Count(), 2 * NAudioPlugin::MaxGroups);
    EXPECT_EQ(many.inputChannelNames[2 * NAudioPlugin::MaxGroups - 1], NString("Sidechain R 15"));
}

TEST(NAudioPlugin, ChannelCountsWithoutHostInputs) {
    TestPlugin p(0, 2);
    EXPECT_EQ(p.GetModeInputChannels(), 0);
    EXPECT_EQ(p.GetInputChannels(), 0);
    EXPECT_EQ(p.GetModeProcessedChannels(), 2);
    EXPECT_EQ(p.GetOutputChannels(), 2);
    p.SetChannelMode(1);
    EXPECT_EQ(p.GetModeProcessedChannels(), 1);
    EXPECT_EQ(p.GetOutputChannels(), 2);
}

TEST(NAudioPlugin, SmallMembers) {
    struct Tail : TestPlugin {
        int32_t GetTailSize() override { return tail; }
        int32_t tail = 100;
    } p;
    EXPECT_EQ(p.GetHostTailSamples(), 100);
    p.SetUpsamplingFactor(2);
    EXPECT_EQ(p.GetHostTailSamples(), 16434);
    EXPECT_EQ(p.sampleRate, 96000);
    p.SetSampleRate(44100);
    EXPECT_EQ(p.sampleRate, 88200);
    p.SetSampleRate(0);  // ignored
    EXPECT_EQ(p.HostSampleRate(), 44100);

    p.tempo = 120.0;
    p.songPosition = 8.0;
    NHostTimeInfo info;
    p.GetHostTimeInfo(info);
    EXPECT_EQ(info.tempo, 120.0);
    EXPECT_EQ(info.songPosition, -1.0);
    EXPECT_EQ(info.barStart, -1.0);
    EXPECT_EQ(info.signatureNumerator, -1);
    EXPECT_EQ(info.signatureDenominator, -1);
    p.playing = true;
    p.GetHostTimeInfo(info);
    EXPECT_EQ(info.songPosition, 8.0);

    EXPECT_FALSE(p.IsDirty());
    p.MarkDirty();
    EXPECT_TRUE(p.IsDirty());
}

TEST(NAudioPlugin, SuspendedBlocks) {
    TestPlugin p;
    Buffers b(2, 64);
    for (auto& o : b.out) std::fill(o.begin(), o.end(), 0.25f);
    p.Suspend();
    // Accumulating: what the host's outputs hold stays.
    p.ProcessAudio(b.inPointers, b.outPointers, 64, false);
    EXPECT_EQ(b.out[0][10], 0.25f);
    EXPECT_EQ(b.out[1][63], 0.25f);
    // Replacing: silence.
    p.ProcessAudio(b.inPointers, b.outPointers, 64, true);
    for (const auto& o : b.out)
        for (float x : o) ASSERT_EQ(x, 0.0f);
    EXPECT_TRUE(p.calls.empty());

    p.Resume();
    std::fill(b.in[0].begin(), b.in[0].end(), 0.5f);
    p.ProcessAudio(b.inPointers, b.outPointers, 64, true);
    EXPECT_EQ(p.calls.size(), 1u);
    EXPECT_NEAR(b.out[0][5], 0.5f, 1e-7);
}

// A block that found the plug-in running and then meets the processing lock held does not wait for a
// reinitialisation that raises the counter meanwhile: it comes back silent while the lock is still held.
TEST(NAudioPlugin, ABlockWaitingForTheLockLeavesSilentOnceTheBlocksAreSuspended) {
    TestPlugin p;
    Buffers b(2, 64);
    for (auto& o : b.out) std::fill(o.begin(), o.end(), 0.25f);
    std::optional<NSynchronizerHolder> held(std::in_place, p.ProcessingLock());
    std::promise<void> started;
    auto block = std::async(std::launch::async, [&] {
        started.set_value();
        p.ProcessAudio(b.inPointers, b.outPointers, 64, true);
    });
    started.get_future().wait();
    // Let the block pass its look at the counter and reach the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(block.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    p.Suspend();
    // Generous: before the mend the block stayed until the lock was released.
    const bool returned = block.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(returned);
    if (returned) {
        for (const auto& o : b.out)
            for (float x : o) ASSERT_EQ(x, 0.0f);
        EXPECT_TRUE(p.calls.empty());
    }
    held.reset();
    block.wait();
    p.Resume();
}

// The holder keeps blocks silent until it is released, early or at the end of its scope, and resumes
// once only: a holder released early does nothing more when its scope ends.
TEST(NAudioPlugin, SuspensionHolderResumesOnce) {
    TestPlugin p;
    Buffers b(2, 64);
    const auto processed = [&] {
        p.calls.clear();
        p.ProcessAudio(b.inPointers, b.outPointers, 64, true);
        return !p.calls.empty();
    };
    {
        NSuspensionHolder outer(p);
        {
            NSuspensionHolder inner(p);
            EXPECT_FALSE(processed());
            inner.Release();
            EXPECT_FALSE(processed());
        }
        EXPECT_FALSE(processed());
    }
    EXPECT_TRUE(processed());
}

TEST(NAudioPlugin, HostInputsAreNeverWritten) {
    // The denormal guard and the mid/side and polarity modes work on the
    // plug-in's own copies.
    for (int32_t mode : {0, 3, 4, 6}) {
        TestPlugin p;
        p.SetChannelMode(mode);
        Buffers b(2, 128);
        b.in[0] = Sine(128, 1000, 0.5);
        b.in[1] = Sine(128, 300, 0.25);
        b.Point();
        const auto before = b.in;
        p.ProcessAudio(b.inPointers, b.outPointers, 128, true);
        EXPECT_EQ(b.in, before) << mode;
    }
    // The guard itself reaches the effect: silence comes out as 1e-15.
    TestPlugin p;
    Buffers b(2, 16);
    p.ProcessAudio(b.inPointers, b.outPointers, 16, true);
    EXPECT_EQ(b.out[0][3], 1e-15f);
}

TEST(NAudioPlugin, AccumulatingBlocksAdd) {
    TestPlugin p;
    p.gain[0] = 2.0f;
    Buffers b(2, 32);
    std::fill(b.in[0].begin(), b.in[0].end(), 0.25f);
    std::fill(b.out[0].begin(), b.out[0].end(), 1.0f);
    p.ProcessAudio(b.inPointers, b.outPointers, 32, false);
    EXPECT_NEAR(b.out[0][7], 1.5f, 1e-6);

    // A plug-in that adds by itself gets the host's outputs; replacing then
    // starts from zeros.
    struct Adding : TestPlugin {
        Adding() { processAccumulates = true; }
        void Process(float** in, float** out, int32_t n) override {
            for (int32_t i = 0; i < n; ++i) out[0][i] += in[0][i];
        }
    } a;
    std::fill(b.out[0].begin(), b.out[0].end(), 1.0f);
    a.ProcessAudio(b.inPointers, b.outPointers, 32, false);
    EXPECT_NEAR(b.out[0][0], 1.25f, 1e-6);
    a.ProcessAudio(b.inPointers, b.outPointers, 32, true);
    EXPECT_NEAR(b.out[0][0], 0.25f, 1e-6);
}

TEST(NAudioPlugin, BypassDelaysByTheTotalLatency) {
    TestPlugin p;
    p.latency = 480;
    p.InitProcessing();
    ASSERT_EQ(p.TotalLatency(), 480);
    p.SetBypass(true);
    const std::vector<float> x = Sine(3000, 440, 0.5);
    const auto out = RunBlocks(p, {x, x}, 300);
    for (int32_t i = 0; i < 3000; ++i) ASSERT_NEAR(out[0][i], Delayed(x, i, 480), 1e-6) << i;
    EXPECT_TRUE(p.calls.empty());

    // Latency 0: the queues are kept but the input goes straight through.
    p.latency = 0;
    p.InitProcessing();
    const auto straight = RunBlocks(p, {x, x}, 256);
    for (int32_t i = 0; i < 3000; ++i) ASSERT_NEAR(straight[1][i], x[i], 1e-6) << i;
}

TEST(NAudioPlugin, BypassZeroesOutputGroupsWithoutInput) {
    TestPlugin p(2, 4);
    p.SetBypass(true);
    Buffers b(2, 64);
    std::vector<std::vector<float>> second(2, std::vector<float>(64, 0.75f));
    b.outPointers[8] = second[0].data();
    b.outPointers[9] = second[1].data();
    std::fill(b.in[0].begin(), b.in[0].end(), 0.5f);
    p.ProcessAudio(b.inPointers, b.outPointers, 64, true);
    EXPECT_NEAR(b.out[0][9], 0.5f, 1e-7);
    for (const auto& o : second)
        for (float x : o) ASSERT_EQ(x, 0.0f);
}

TEST(NAudioPlugin, ChannelModes) {
    // Left and right differ; channel 0 is scaled by 2, channel 1 by 3; the
    // effect reports 64 samples of latency, by which the single-channel modes
    // delay the channel they leave unprocessed.
    const int32_t n = 1500, latency = 64;
    const std::vector<float> l = Sine(n, 1000, 0.4), r = Sine(n, 250, 0.3, 48000.0, 1.0);
    std::vector<float> m(n), s(n);
    for (int32_t i = 0; i < n; ++i) {
        m[i] = (l[i] + r[i]) * 0.5f;
        s[i] = (l[i] - r[i]) * 0.5f;
    }
    struct Case {
        int32_t mode;
        float (*left)(const std::vector<float>* v, int32_t i);
        float (*right)(const std::vector<float>* v, int32_t i);
        bool bypassed;
    };
    // v: l, r, m, s.
    const Case cases[] = {
        {0, [](auto v, int32_t i) { return 2 * v[0][i]; }, [](auto v, int32_t i) { return 3 * v[1][i]; }, false},
        {1, [](auto v, int32_t i) { return 2 * v[0][i]; }, [](auto v, int32_t i) { return Delayed(v[1], i, 64); },
         true},
        {2, [](auto v, int32_t i) { return Delayed(v[0], i, 64); }, [](auto v, int32_t i) { return 2 * v[1][i]; },
         true},
        {3, [](auto v, int32_t i) { return 2 * v[2][i] + Delayed(v[3], i, 64); },
         [](auto v, int32_t i) { return 2 * v[2][i] - Delayed(v[3], i, 64); }, true},
        {4, [](auto v, int32_t i) { return Delayed(v[2], i, 64) + 2 * v[3][i]; },
         [](auto v, int32_t i) { return Delayed(v[2], i, 64) - 2 * v[3][i]; }, true},
        {5, [](auto v, int32_t i) { return 2 * v[2][i] + 3 * v[3][i]; },
         [](auto v, int32_t i) { return 2 * v[2][i] - 3 * v[3][i]; }, false},
        {6, [](auto v, int32_t i) { return 2 * v[0][i]; }, [](auto v, int32_t i) { return -3 * v[1][i]; }, false},
        {7, [](auto v, int32_t i) { return 2 * v[0][i]; }, [](auto v, int32_t i) { return 3 * v[1][i]; }, false},
    };
    const std::vector<float> v[4] = {l, r, m, s};
    for (const Case& c : cases) {
        TestPlugin p;
        p.latency = latency;
        p.gain[0] = 2.0f;
        p.gain[1] = 3.0f;
        p.SetChannelMode(c.mode);
        const auto out = RunBlocks(p, {l, r}, 256);
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_NEAR(out[0][i], c.left(v, i), 1e-6) << "mode " << c.mode << " at " << i;
            ASSERT_NEAR(out[1][i], c.right(v, i), 1e-6) << "mode " << c.mode << " at " << i;
        }
        EXPECT_EQ(p.bypassed > 0, c.bypassed) << c.mode;
    }
}

TEST(NAudioPlugin, InPlaceStereoMode) {
    // Identical left and right handed in place: mid = left, side = 0, and
    // the effect sees the (silent) side as channel 0.
    struct Probe : TestPlugin {
        void Process(float** in, float** out, int32_t n) override {
            side = in[0][n / 2];
            TestPlugin::Process(in, out, n);
        }
        float side = 1.0f;
    } p;
    p.gain[0] = 5.0f;
    p.SetChannelMode(4);
    std::vector<float> left = Sine(256, 1000, 0.5), right = left;
    const std::vector<float> x = left;
    float* pointers[NAudioPlugin::MaxPositions] = {left.data(), right.data()};
    p.ProcessAudio(pointers, pointers, 256, true);
    EXPECT_NEAR(p.side, 0.0f, 1e-12);
    for (int32_t i = 0; i < 256; ++i) {
        ASSERT_NEAR(left[i], x[i], 1e-6) << i;
        ASSERT_NEAR(right[i], x[i], 1e-6) << i;
    }
}

TEST(NAudioPlugin, SurroundPassesDisabledChannelsThrough) {
    // Eight channels, channel 1 disabled: the effect sees seven channels
    // (original 2 at compacted 1), channel 1 comes out delayed by the
    // latency.
    struct Seven : TestPlugin {
        Seven() : TestPlugin(8, 8, 8) {}
        void Process(float** in, float** out, int32_t n) override {
            calls.push_back(n);
            for (int32_t c = 0; c < 7; ++c)
                for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i] * static_cast<float>(c + 1);
        }
    } p;
    p.latency = 32;
    p.surroundEnables[1] = false;
    p.SetChannelMode(NAudioPlugin::SurroundMode);
    std::vector<std::vector<float>> signals;
    for (int32_t c = 0; c < 8; ++c) signals.push_back(Sine(700, 200.0 * (c + 1), 0.1));
    const auto out = RunBlocks(p, signals, 200);
    const int32_t original[7] = {0, 2, 3, 4, 5, 6, 7};
    for (int32_t i = 0; i < 700; ++i) {
        ASSERT_NEAR(out[1][i], Delayed(signals[1], i, 32), 1e-6) << i;
        for (int32_t k = 0; k < 7; ++k)
            ASSERT_NEAR(out[original[k]][i], signals[original[k]][i] * (k + 1), 1e-6) << k << " " << i;
    }
}

TEST(NAudioPlugin, SubBlocks) {
    struct Case {
        bool interpolate;
        int32_t maximum;
        std::vector<int32_t> calls;
    } cases[] = {{false, 2147483647, {1000}},
                 {true, 2147483647, {256, 256, 256, 232}},
                 {false, 300, {300, 300, 300, 100}},
                 {true, 100, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
                 {false, 0, {256, 256, 256, 232}}};
    for (const Case& c : cases) {
        TestPlugin p;
        p.interpolate = c.interpolate;
        p.maximumSubBlock = c.maximum;
        p.tempo = 120.0;
        p.songPosition = 4.0;
        Buffers b(2, 1000);
        p.ProcessAudio(b.inPointers, b.outPointers, 1000, true);
        EXPECT_EQ(p.calls, c.calls) << c.maximum;
        EXPECT_EQ(p.finished, c.interpolate ? 1 : 0);
        // Quarter notes per sample at 120 bpm and 48 kHz.
        const double step = 120.0 / (48000.0 * 60.0);
        double expected = 4.0;
        for (size_t k = 0; k < c.calls.size(); ++k) {
            EXPECT_DOUBLE_EQ(p.positions[k], expected) << k;
            expected += c.calls[k] * step;
        }
    }
    // Short blocks are not cut, whatever interpolates.
    TestPlugin p;
    p.interpolate = true;
    Buffers b(2, 256);
    p.ProcessAudio(b.inPointers, b.outPointers, 256, true);
    EXPECT_EQ(p.calls, std::vector<int32_t>{256});
    EXPECT_EQ(p.finished, 0);
}

TEST(NAudioPlugin, SubBlockHooksAndSmoothing) {
    // A derived plug-in chooses the limits of each host block before it runs.
    struct HookedPlugin : TestPlugin {
        void UpdateSubBlockLimit() override {
            ++asked;
            maximumSubBlock = nextLimit;
            smoothingBlockSize = nextSmoothing;
        }
        void AfterHostBlock() override { ++after; }
        int32_t nextLimit = 2147483647, nextSmoothing = 400;
        int32_t asked = 0, after = 0;
    } p;
    p.interpolate = true;
    Buffers b(2, 1000);
    p.ProcessAudio(b.inPointers, b.outPointers, 1000, true);
    EXPECT_EQ(p.calls, (std::vector<int32_t>{400, 400, 200}));
    EXPECT_EQ(p.finished, 1);

    // The next block takes the values at once: not cut for smoothing, and left at the targets.
    p.calls.clear();
    p.RequestNoSmoothing();
    p.ProcessAudio(b.inPointers, b.outPointers, 1000, true);
    EXPECT_EQ(p.calls, std::vector<int32_t>{1000});
    EXPECT_EQ(p.finished, 2);
    // Only that block; a limit set by the hook holds for the block it was asked for.
    p.calls.clear();
    p.nextLimit = 300;
    p.nextSmoothing = 0;  // 0 or less: the standard smoothing block
    p.ProcessAudio(b.inPointers, b.outPointers, 1000, true);
    EXPECT_EQ(p.calls, (std::vector<int32_t>{256, 256, 256, 232}));
    EXPECT_EQ(p.asked, 3);
    EXPECT_EQ(p.after, 3);
    // A bypassed block reaches neither hook.
    p.SetBypass(true);
    p.ProcessAudio(b.inPointers, b.outPointers, 1000, true);
    EXPECT_EQ(p.asked, 3);
    EXPECT_EQ(p.after, 3);
}

TEST(NAudioPlugin, LongHostBlocksRunInChunks) {
    // A block longer than MaxBlock runs as chunks of the same signal.
    TestPlugin p;
    p.gain[1] = 0.5f;
    const int32_t n = NAudioPlugin::MaxBlock + 4464;
    const std::vector<float> x = Sine(n, 440, 0.5);
    const auto out = RunBlocks(p, {x, x}, n);
    EXPECT_EQ(p.calls, (std::vector<int32_t>{NAudioPlugin::MaxBlock, 4464}));
    for (int32_t i = 0; i < n; i += 97) {
        ASSERT_NEAR(out[0][i], x[i], 1e-6) << i;
        ASSERT_NEAR(out[1][i], 0.5f * x[i], 1e-6) << i;
    }
}

TEST(NAudioPlugin, UpsamplingLatencyIsExact) {
    // A 1 kHz sine comes back delayed by exactly the reported latency; the
    // effect's own latency is counted in internal samples.
    struct Case {
        int32_t factor, rate, effectLatency, total;
    } cases[] = {{2, 48000, 0, 768},  {4, 48000, 0, 384}, {8, 48000, 0, 768},
                 {16, 48000, 0, 384}, {2, 44100, 0, 768}, {4, 48000, 64, 16 + 384}};
    for (const Case& c : cases) {
        struct Delaying : TestPlugin {
            void Process(float** in, float** out, int32_t n) override {
                for (int32_t ch = 0; ch < 2; ++ch) DelayThrough(queues[ch], out[ch], in[ch], n);
            }
            static void DelayThrough(NArrayQueue<float>& q, float* out, const float* in, int32_t n) {
                q.Append(in, n);
                q.Read(out, n);
            }
            NArrayQueue<float> queues[2];
        } p;
        p.latency = c.effectLatency;
        for (auto& q : p.queues) q.AppendZeros(c.effectLatency);
        p.SetSampleRate(c.rate);
        p.SetUpsamplingFactor(c.factor);
        EXPECT_EQ(p.GetTotalLatency(), c.total) << c.factor;
        EXPECT_EQ(p.TotalLatency(), c.total) << c.factor;

        const int32_t n = 8192;
        const std::vector<float> x = Sine(n, 1000, 0.5, c.rate);
        const auto out = RunBlocks(p, {x, x}, 500);
        for (int32_t i = 0; i < c.total - 64; ++i) ASSERT_NEAR(out[0][i], 0.0f, 1e-2) << c.factor << " early " << i;
        for (int32_t i = c.total + 600; i < n; ++i)
            ASSERT_NEAR(out[1][i], Delayed(x, i, c.total), 2e-3) << c.factor << " at " << i;
    }
}

TEST(NAudioPlugin, UpsamplingWithoutHighQualityReportsNoResamplerLatency) {
    TestPlugin p;
    p.latency = 100;
    p.SetUpsamplingFactor(4);
    p.SetHighQualityUpsampling(false);
    EXPECT_EQ(p.GetTotalLatency(), 25);
    // The IIR path still brings a tone back at its level.
    const std::vector<float> x = Sine(8192, 1000, 0.5);
    const auto out = RunBlocks(p, {x, x}, 512);
    float peak = 0;
    for (int32_t i = 4096; i < 8192; ++i) peak = std::max(peak, std::fabs(out[0][i]));
    EXPECT_NEAR(peak, 0.5f, 0.01f);

    // Factor 1: the effect's latency alone.
    TestPlugin q;
    q.latency = 100;
    EXPECT_EQ(q.GetTotalLatency(), 100);
}

TEST(NAudioPlugin, UpsampledOutputIsClipped) {
    for (double level : {0.5, -1.0}) {
        TestPlugin p;
        p.clip = level;
        p.SetUpsamplingFactor(2);
        const std::vector<float> x = Sine(4096, 500, 0.9);
        const auto out = RunBlocks(p, {x, x}, 256);
        float peak = 0;
        for (const auto& o : out)
            for (float y : o) peak = std::max(peak, std::fabs(y));
        if (level >= 0)
            EXPECT_LE(peak, 0.5f);
        else
            EXPECT_GT(peak, 0.85f);
    }
}

TEST(NAudioPlugin, FixAudioBuffers) {
    TestPlugin p;
    std::vector<float> a(16, 1.0f), b(16, 2.0f);
    // One host channel for a two-channel group: the second is silence.
    float* one[NAudioPlugin::MaxPositions] = {a.data(), nullptr};
    p.FixAudioBuffers(one, 1, 1, 16, true);
    ASSERT_NE(one[1], nullptr);
    EXPECT_NE(one[1], a.data());
    EXPECT_EQ(one[1][15], 0.0f);
    // Null after a valid pointer repeats it; a null group gets the fallback.
    float* two[NAudioPlugin::MaxPositions] = {b.data(), nullptr};
    two[8] = nullptr;
    p.FixAudioBuffers(two, -1, 2, 16, false);
    EXPECT_EQ(two[1], b.data());
    ASSERT_NE(two[8], nullptr);
    EXPECT_EQ(two[8], two[9]);
    // No host channels: nothing changes.
    float* none[NAudioPlugin::MaxPositions] = {};
    p.FixAudioBuffers(none, 0, 1, 16, true);
    EXPECT_EQ(none[0], nullptr);

    // A host giving one input for the group processes it and silence.
    p.gain[1] = 1.0f;
    std::vector<float> out0(16), out1(16, 9.0f);
    float* inputs[NAudioPlugin::MaxPositions] = {a.data(), nullptr};
    float* outputs[NAudioPlugin::MaxPositions] = {out0.data(), out1.data()};
    p.SetRequestedChannels(1, 2);
    p.ProcessAudio(inputs, outputs, 16, true);
    EXPECT_NEAR(out0[3], 1.0f, 1e-6);
    EXPECT_NEAR(out1[3], 0.0f, 1e-6);
}

TEST(NAudioPlugin, HostParameterBase) {
    struct Values : NAudioPlugin::AutomationAdapter {
        Values() { subValueCount = 3; }
        void SetValue(int32_t sub, double v, bool silent) override {
            values[sub] = v;
            silentSeen = silent;
            ++sets;
        }
        double GetValue(int32_t sub) override { return values[sub]; }
        NString GetName(int32_t) override { return NString("Depth"); }
        double values[3] = {0.5, 0.0, 1.0};
        bool silentSeen = false;
        int32_t sets = 0;
    };
    Values v;
    EXPECT_EQ(v.GetID(0), NString("Depth"));
    v.section = NString("LFO 1");
    EXPECT_EQ(v.GetID(0), NString("LFO 1 Depth"));
    EXPECT_DOUBLE_EQ(v.ParseValueName(0, NString("0.25")), 0.25);
    v.SetValueIfChanged(0, 0.5, false);
    EXPECT_EQ(v.sets, 0);
    v.SetValueIfChanged(0, 0.6, false);
    EXPECT_EQ(v.sets, 1);

    // A small move stays within 0..1 around each value; a full one draws
    // anew; both silently.
    for (int32_t round = 0; round < 50; ++round) {
        const double before[3] = {v.values[0], v.values[1], v.values[2]};
        v.Randomize(0.1);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_GE(v.values[k], 0.0);
            EXPECT_LE(v.values[k], 1.0);
            EXPECT_LE(std::fabs(v.values[k] - before[k]), 0.1 + 1e-12);
        }
    }
    EXPECT_TRUE(v.silentSeen);

    // The plug-in deletes the parameters it owns.
    struct Counted : NAudioPlugin::AutomationAdapter {
        explicit Counted(int32_t* c) : count(c) {}
        ~Counted() override { ++*count; }
        int32_t* count;
    };
    int32_t deleted = 0;
    Counted kept(&deleted);
    kept.owned = false;
    {
        TestPlugin p;
        p.AddAutomationAdapter(new Counted(&deleted));
        p.AddAutomationAdapter(&kept);
        EXPECT_EQ(p.Parameters().Count(), 2);
    }
    EXPECT_EQ(deleted, 1);
}

// A write that throws is caught and answered false.
TEST(NAudioPlugin, SetParameterAnswersWhetherTheWriteRan) {
    // Sub-value 0 refuses, 1 breaks, 2 takes the value.
    struct Values : NAudioPlugin::AutomationAdapter {
        Values() { subValueCount = 3; }
        void SetValue(int32_t sub, double v, bool) override {
            if (sub == 0) throw NException(NString("Values"), NString("refused"));
            if (sub == 1) throw std::runtime_error("broken");
            value = v;
        }
        double value = 0.0;
    };
    Values values;
    values.owned = false;
    TestPlugin p;
    p.AddAutomationAdapter(&values);
    p.UpdateParameterIndices();
    EXPECT_FALSE(p.SetParameter(0, 0.5, false));
    EXPECT_FALSE(p.SetParameter(1, 0.5, false));
    EXPECT_TRUE(p.SetParameter(2, 0.5, false));
    EXPECT_DOUBLE_EQ(values.value, 0.5);
}

TEST(NAudioPlugin, AdapterForwarding) {
    struct Adapter : NAudioPluginAdapter {
        int64_t SendAutomation(int32_t index, double value) override {
            sent.push_back({index, value});
            return index + 10;
        }
        void SendBypassAutomation() override {}
        void GenerateMIDIEvent(int32_t offset, const uint8_t message[4]) override {
            midiOffset = offset;
            status = message[0];
        }
        void LatencyChanged(int32_t) override { ++latencyCalls; }
        bool ChangeEditorSize(int32_t, int32_t) override { return false; }
        std::vector<std::pair<int32_t, double>> sent;
        int32_t midiOffset = -1, latencyCalls = 0;
        uint8_t status = 0;
    };
    struct Params : TestPlugin {
        int32_t GetParameterCount() override { return 3; }
        double GetParameter(int32_t i) override { return i * 0.25; }
    } p;
    p.InitProcessing();  // unattached: nothing to tell
    Adapter a;
    p.SetAdapter(&a);
    EXPECT_EQ(p.NotifyAllParameterValues(), 12);
    ASSERT_EQ(a.sent.size(), 3u);
    EXPECT_EQ(a.sent[2].second, 0.5);
    p.SendNote(7, 3, 60, 1.0, true);
    EXPECT_EQ(a.midiOffset, 7);
    EXPECT_EQ(a.status, 0x93);
    p.InitProcessing();
    EXPECT_EQ(a.latencyCalls, 1);
}

TEST(NAudioPlugin, FactoryPresets) {
    auto load = [](const char* text) {
        TestPlugin p;
        NMemoryStream m;
        m.Write(text, static_cast<int32_t>(std::strlen(text)));
        m.Seek(0, NStream::FromStart);
        p.LoadFactoryPresets(m);
        std::vector<NString> names;
        for (int32_t i = 0; i < p.FactoryPresets().Count(); ++i)
            names.push_back(p.FactoryPresets()[i]->GetAttributeOrDefault(NString("name"), NString()));
        return names;
    };
    EXPECT_EQ(load("<presets><Preset name=\"a\"/><preset name=\"b\"/><presets name=\"c\"/></presets>"),
              (std::vector<NString>{NString("a"), NString("b")}));
    EXPECT_TRUE(load("<presets><preset name=\"a\"/><preset").empty());
    EXPECT_TRUE(load("").empty());

    // A module without the resource constructs its plug-in without presets.
    NResourceLibrary none;
    TestPlugin p;
    p.LoadFactoryPresets(none);
    EXPECT_EQ(p.FactoryPresets().Count(), 0);
}

}  // namespace

// With the gain compensation on, an effect 20 dB louder than its input comes
// back to the input's level once the window has filled, the first block
// fading in from silence.
TEST(NAudioPlugin, GainCompensationBringsTheLevelBack) {
    class Louder : public NAudioPluginTestSupport::PassThroughPlugin {
    public:
        void Process(float** in, float** out, int32_t n) override {
            for (int32_t c = 0; c < GetOutputChannels(); ++c)
                for (int32_t i = 0; i < n; ++i) out[c][i] = 10.0f * in[c][i];
        }
    } p;
    p.automaticGainCompensation = true;
    p.InitProcessing();
    const int32_t block = 480;
    std::vector<float> l(block), r(block), outL(block), outR(block);
    float* in[NAudioPlugin::MaxPositions] = {l.data(), r.data()};
    float* out[NAudioPlugin::MaxPositions] = {outL.data(), outR.data()};
    double phase = 0.0;
    double inPower = 0.0, outPower = 0.0;
    for (int32_t b = 0; b < 400; ++b) {  // 4 s at 48 kHz
        for (int32_t i = 0; i < block; ++i, phase += 1000.0 / 48000.0)
            l[i] = r[i] = static_cast<float>(0.1 * std::sin(2.0 * std::numbers::pi * phase));
        p.ProcessAudio(in, out, block, true);
        if (b == 0) {
            EXPECT_NEAR(outL[0], 0.0f, 1e-6f);
        }
        if (b < 300) continue;
        for (int32_t i = 0; i < block; ++i) {
            inPower += double(l[i]) * l[i];
            outPower += double(outL[i]) * outL[i];
        }
    }
    EXPECT_NEAR(10.0 * std::log10(outPower / inPower), 0.0, 0.1);
}
