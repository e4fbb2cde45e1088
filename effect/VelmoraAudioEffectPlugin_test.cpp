#include "effect/VelmoraAudioEffectPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/AllocationTestState.h"
#include "core/NRandom.h"
#include "shapes/NEnvelopeComputer.h"
#include "streams/xml/NXMLItem.h"

namespace {

using Effect = VelmoraAudioEffectPlugin;
using VelmoraBuffers = std::vector<std::vector<float>>;

std::string Text(const NString& v) {
    std::string s;
    for (int32_t i = 0; i < v.Length(); ++i) s.push_back(static_cast<char>(v[i]));
    return s;
}

// One effect, prepared like the framework does (opcode 100), driven block by block.
struct Rig {
    std::unique_ptr<Effect> effect = std::make_unique<Effect>();
    int32_t channels;

    explicit Rig(int32_t channelCount, int32_t rate = 44100) : channels(channelCount) {
        NHostCallArgs args;
        args.SetValue(0, channelCount);
        args.SetValue(1, rate);
        effect->Dispatch(100, args);
    }
    NParameterInfo& P(int32_t index) { return effect->Parameter(index); }
    void Switch(int32_t index, bool on) {
        P(index).v.s.value = on ? 1 : 0;
        Changed(index);
    }
    void Number(int32_t index, double value) {
        P(index).v.f.value = value;
        Changed(index);
    }
    // The framework's parameter-changed opcode (applies the ApplyOnChange ones).
    void Changed(int32_t index) {
        NHostCallArgs args;
        args.SetValue(0, index);
        effect->Dispatch(4, args);
    }
    // One block through the process opcode, separate input and output buffers.
    VelmoraBuffers Run(const VelmoraBuffers& in) {
        VelmoraBuffers out(in.size(), std::vector<float>(in[0].size(), -99.0f));
        std::vector<const float*> ip;
        std::vector<float*> op;
        for (size_t c = 0; c < in.size(); ++c) {
            ip.push_back(in[c].data());
            op.push_back(out[c].data());
        }
        NHostCallArgs args;
        args.SetPointer(1, ip.data());
        args.SetPointer(2, op.data());
        args.SetValue(3, static_cast<int64_t>(in[0].size()));
        effect->Dispatch(101, args);
        return out;
    }
    VelmoraBuffers Constant(int32_t n, float value) const {
        return VelmoraBuffers(channels, std::vector<float>(n, value));
    }
};

// The table value of oscillator k at a phase (the reader the effect uses).
double TableAt(Effect& e, int32_t k, double phase) { return ReadWaveTable(e.Oscillator(k).Table(), phase); }

}  // namespace

// ---- Parameters and shapes ----------------------------------------------------------------------

TEST(VelmoraAudioEffectPlugin, PublishesElevenParametersAndTwoShapes) {
    Effect e;
    const NPluginDescription& d = e.Description();
    ASSERT_EQ(d.parameterCount, 11);
    ASSERT_EQ(d.specialCount, 2);
    constexpr uint32_t Apply = NParameterInfo::FlagNeedsApply, Hidden = NParameterInfo::FlagHidden,
                       Interp = NParameterInfo::FlagInterpolated,
                       Continue = NParameterInfo::FlagContinueGroup0 | NParameterInfo::FlagContinueGroup1 |
                                  NParameterInfo::FlagContinueGroup2;
    struct Row {
        int32_t type;
        const char* name;
        const char* id;
        double minimum, maximum, defaultValue;  // switches: default in defaultValue
        uint32_t set, cleared;
    };
    const Row rows[11] = {
        {4, "Modulate oscillators", "modulate", 0, 0, 0, Apply, Hidden},
        {5, "Oscillator 1", "", 0, 0, 0, 0, Continue},
        {4, "Enable", "enable0", 0, 0, 1, Hidden, 0},
        {1, "Depth", "depth0", 0, 1, 1, 0, Apply | Interp},
        {1, "Frequency", "frequency0", std::log10(20.0), std::log10(20000.0), std::log10(50.0), Apply, Interp},
        {1, "Phase", "phase0", 0, 1, 0.1, Interp, Apply},
        {5, "Oscillator 2", "", 0, 0, 0, Continue, 0},
        {4, "Enable", "enable1", 0, 0, 0, Hidden, 0},
        {1, "Depth", "depth1", 0, 1, 1, 0, Apply | Interp},
        {1, "Frequency", "frequency1", std::log10(20.0), std::log10(20000.0), std::log10(50.0), Apply, Interp},
        {1, "Phase", "phase1", 0, 1, 0.1, Interp, Apply},
    };
    for (int32_t k = 0; k < 11; ++k) {
        const NParameterInfo& p = d.parameters[k];
        const Row& r = rows[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(p.type, r.type);
        EXPECT_EQ(Text(p.name), r.name);
        EXPECT_EQ(Text(p.id), r.id);
        EXPECT_EQ(p.flags & r.set, r.set);
        EXPECT_EQ(p.flags & r.cleared, 0u);
        EXPECT_FALSE(p.help.IsEmpty());
        if (r.type == NParameterInfo::TypeFloat) {
            EXPECT_EQ(p.v.f.minimum, r.minimum);
            EXPECT_EQ(p.v.f.maximum, r.maximum);
            EXPECT_EQ(p.v.f.defaultValue, r.defaultValue);
            EXPECT_EQ(p.v.f.value, r.defaultValue);
            EXPECT_EQ(p.v.f.syncedValue, r.defaultValue);
            EXPECT_NE(p.formatter, nullptr);
        } else if (r.type == NParameterInfo::TypeSwitch) {
            EXPECT_EQ(p.v.s.value, r.defaultValue);
            EXPECT_EQ(p.v.s.defaultValue, r.defaultValue);
        } else {
            EXPECT_EQ(p.v.g.enable, nullptr);
            EXPECT_EQ(p.columns[0], 1);
            EXPECT_EQ(p.columns[1], 2);
            EXPECT_EQ(p.columns[2], 2);
        }
    }
    EXPECT_EQ(Text(d.parameters[6].help),
              "<name>Oscillator 2 panel</name> provides parameters of an oscillator used by ring modulator.");
    EXPECT_EQ(Text(d.parameters[4].help),
              "<name>Frequency</name> defines speed of the tremolo low frequency oscilltor.");
    for (int32_t k = 0; k < 2; ++k) {
        const NSpecialParameterInfo& s = d.specials[k];
        EXPECT_EQ(s.kind, NSpecialParameterInfo::KindSignalShape);
        EXPECT_EQ(Text(s.name), k == 0 ? "Oscillator 1 shape" : "Oscillator 2 shape");
        EXPECT_EQ(s.model, &e.Oscillator(k));
        EXPECT_NE(s.slot, nullptr);
    }
}

TEST(VelmoraAudioEffectPlugin, TypedTextsBecomeValues) {
    Effect e;
    struct Case {
        int32_t index;
        const char* typed;
        double expected;
    };
    const double start = std::log10(50.0);
    const Case cases[] = {
        {4, "440", std::log10(440.0)},
        {4, "0", start},
        {4, "-20", start},
        {4, "abc", start},
        {5, "90", 0.25},
        {3, "50", 0.5},
        {9, "1000 Hz", 3.0},
        {4, "1e9", std::log10(20000.0)},  // limited to the range
    };
    for (const Case& c : cases) {
        NParameterInfo& p = e.Parameter(c.index);
        p.v.f.value = p.v.f.defaultValue;
        p.formatter(p, NString(c.typed));
        EXPECT_NEAR(p.v.f.value, c.expected, 1e-15) << c.index << " " << c.typed;
    }
    NParameterInfo& depth = e.Parameter(3);
    depth.v.f.value = 1.0;
    EXPECT_EQ(Text(depth.formatter(depth, NString())), "100.0%");
    NParameterInfo& frequency = e.Parameter(4);
    frequency.v.f.value = std::log10(50.0);
    EXPECT_EQ(Text(frequency.formatter(frequency, NString())), "50.0 Hz");
}

// ---- Processing ---------------------------------------------------------------------------------

TEST(VelmoraAudioEffectPlugin, BothOscillatorsOffCopiesTheInputAndKeepsThePhases) {
    Rig rig(2);
    rig.Run(rig.Constant(37, 0.5f));  // moves oscillator 1 off 0
    const double phase0 = rig.effect->OscillatorPhase(0);
    ASSERT_GT(phase0, 0.0);
    rig.Switch(Effect::EnableIndex(0), false);
    VelmoraBuffers in = rig.Constant(64, 0.0f);
    for (int32_t i = 0; i < 64; ++i) in[0][i] = in[1][i] = (i % 3 == 0) ? 1e-40f : static_cast<float>(i) - 20.0f;
    EXPECT_EQ(rig.Run(in), in);
    EXPECT_EQ(rig.effect->OscillatorPhase(0), phase0);
    EXPECT_EQ(rig.effect->OscillatorPhase(1), 0.0);
}

// At Depth 1 oscillator 1 alone multiplies (x + 1e-15) by the table at its
// phase; at Depth 0 it passes x + 1e-15.
TEST(VelmoraAudioEffectPlugin, OneOscillatorAtFullAndNoDepth) {
    for (double depth : {1.0, 0.0}) {
        Rig rig(1);
        rig.Number(Effect::DepthIndex(0), depth);
        rig.P(Effect::DepthIndex(0)).v.f.syncedValue = depth;
        rig.Number(Effect::FrequencyIndex(0), std::log10(441.0));
        const double inc = rig.effect->OscillatorIncrement(0);
        VelmoraBuffers in = rig.Constant(200, 0.0f);
        for (int32_t i = 0; i < 200; ++i) in[0][i] = 0.25f * static_cast<float>(i % 7) - 0.75f;
        const VelmoraBuffers out = rig.Run(in);
        double phase = 0.0;
        for (int32_t i = 0; i < 200; ++i) {
            const double x = in[0][i] + 1.0000000036274937e-15;
            const double expected = depth == 1.0 ? x * TableAt(*rig.effect, 0, phase) : x;
            ASSERT_EQ(out[0][i], static_cast<float>(expected)) << depth << " " << i;
            phase += inc;
        }
    }
}

TEST(VelmoraAudioEffectPlugin, DepthRampsAcrossOneBlockThenHolds) {
    // The sine reads 0 at phase 0; a very high rate keeps the phase there, so
    // the output is (1 - depth) x.
    Rig rig(1, 1 << 30);
    rig.Number(Effect::DepthIndex(0), 0.0);
    rig.P(Effect::DepthIndex(0)).v.f.syncedValue = 0.0;
    rig.Run(rig.Constant(4, 1.0f));
    rig.Number(Effect::DepthIndex(0), 1.0);
    const VelmoraBuffers first = rig.Run(rig.Constant(4, 1.0f));
    const float expected[4] = {1.0f, 0.75f, 0.5f, 0.25f};  // depths 0, 0.25, 0.5, 0.75
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(first[0][i], expected[i], 1e-5) << i;
    EXPECT_EQ(rig.P(Effect::DepthIndex(0)).v.f.syncedValue, 1.0);
    const VelmoraBuffers second = rig.Run(rig.Constant(4, 1.0f));
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(second[0][i], 0.0f, 1e-5) << i;
}

TEST(VelmoraAudioEffectPlugin, ChannelsReadThePhaseOffsetApart) {
    Rig rig(3);
    rig.Number(Effect::FrequencyIndex(0), std::log10(1234.0));
    const double inc = rig.effect->OscillatorIncrement(0);
    const VelmoraBuffers out = rig.Run(rig.Constant(300, 1.0f));
    for (int32_t i = 0; i < 300; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            // Channel c at 0.1 c cycles ahead of channel 0.
            const double expected = TableAt(*rig.effect, 0, i * inc + 0.1 * c);
            ASSERT_NEAR(out[c][i], expected, 2e-6) << c << " " << i;
        }
    }
}

TEST(VelmoraAudioEffectPlugin, FiftyHertzAt44100RepeatsEvery882Samples) {
    Rig rig(1);
    EXPECT_NEAR(rig.effect->OscillatorIncrement(0), 50.0 / 44100.0, 1e-17);
    std::vector<float> out;
    for (int32_t block = 0; block < 7; ++block) {
        const VelmoraBuffers b = rig.Run(rig.Constant(252, 1.0f));  // 7 x 252 = 2 x 882
        out.insert(out.end(), b[0].begin(), b[0].end());
        if (block == 3) {
            // 1008 samples in: 126 samples past one period.
            EXPECT_NEAR(rig.effect->OscillatorPhase(0), 126.0 / 882.0, 1e-12);
        }
    }
    const double end = rig.effect->OscillatorPhase(0);
    EXPECT_LT(std::min(end, 1.0 - end), 1e-12);
    for (int32_t i = 0; i < 882; ++i) ASSERT_NEAR(out[i], out[i + 882], 1e-6) << i;
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 1.0f, 1e-4);
}

TEST(VelmoraAudioEffectPlugin, SummedModeMixesTheSumOfBothTables) {
    Rig rig(1);
    rig.Switch(Effect::ModulateIndex, true);
    rig.Switch(Effect::EnableIndex(1), true);
    rig.Number(Effect::DepthIndex(1), 0.5);
    rig.P(Effect::DepthIndex(1)).v.f.syncedValue = 0.5;
    const VelmoraBuffers out = rig.Run(rig.Constant(882, 1.0f));
    // Mix 0.75 of the modulator (two equal sines: up to 2) and 0.25 dry.
    const double inc = rig.effect->OscillatorIncrement(0);
    float peak = 0.0f;
    for (int32_t i = 0; i < 882; ++i) {
        const double g = 2.0 * TableAt(*rig.effect, 0, i * inc);
        ASSERT_NEAR(out[0][i], 0.75 * g + 0.25, 2e-6) << i;
        peak = std::max(peak, out[0][i]);
    }
    EXPECT_NEAR(peak, 1.75f, 1e-4);
}

// Modulate oscillators with one oscillator enabled is the separate mode of that oscillator.
TEST(VelmoraAudioEffectPlugin, ModulateWithOneOscillatorIsTheSeparateMode) {
    for (int32_t k = 0; k < 2; ++k) {
        Rig separate(2), summed(2);
        for (Rig* rig : {&separate, &summed}) {
            rig->Switch(Effect::EnableIndex(0), k == 0);
            rig->Switch(Effect::EnableIndex(1), k == 1);
            rig->Number(Effect::DepthIndex(k), 0.6);
            rig->Number(Effect::FrequencyIndex(k), 2.9);
        }
        summed.Switch(Effect::ModulateIndex, true);
        VelmoraBuffers in = separate.Constant(100, 0.0f);
        for (int32_t i = 0; i < 100; ++i) in[0][i] = in[1][i] = std::sin(0.3 * i);
        EXPECT_EQ(separate.Run(in), summed.Run(in)) << k;
        EXPECT_EQ(separate.effect->OscillatorPhase(k), summed.effect->OscillatorPhase(k));
    }
}

TEST(VelmoraAudioEffectPlugin, DisabledOscillatorKeepsPhaseAndPreviousDepth) {
    Rig rig(1);
    rig.Number(Effect::DepthIndex(1), 0.2);  // oscillator 2 is off: no ramp consumed
    rig.Run(rig.Constant(50, 1.0f));
    EXPECT_EQ(rig.effect->OscillatorPhase(1), 0.0);
    EXPECT_EQ(rig.P(Effect::DepthIndex(1)).v.f.syncedValue, 1.0);
    // An empty block takes a depth change all the same, and moves no phase.
    const double phase0 = rig.effect->OscillatorPhase(0);
    rig.Number(Effect::DepthIndex(0), 0.3);
    float* none[1] = {nullptr};
    rig.effect->Process(nullptr, none, none, 0);
    EXPECT_EQ(rig.P(Effect::DepthIndex(0)).v.f.syncedValue, 0.3);
    EXPECT_EQ(rig.effect->OscillatorPhase(0), phase0);
}

TEST(VelmoraAudioEffectPlugin, ProcessesInPlace) {
    Rig a(2), b(2);
    for (Rig* rig : {&a, &b}) {
        rig->Switch(Effect::EnableIndex(1), true);
        rig->Number(Effect::FrequencyIndex(1), 3.3);
    }
    VelmoraBuffers in = a.Constant(128, 0.0f);
    for (int32_t i = 0; i < 128; ++i) in[0][i] = in[1][i] = std::cos(0.1 * i);
    const VelmoraBuffers expected = a.Run(in);
    float* channels[2] = {in[0].data(), in[1].data()};
    b.effect->Process(nullptr, channels, channels, 128);
    EXPECT_EQ(in, expected);
}

TEST(VelmoraAudioEffectPlugin, SkipLeavesThePhasesWhereProcessingWould) {
    struct Case {
        int32_t count;
        double log10Hz;
    };
    for (const Case& c : {Case{1, 1.5}, Case{441, std::log10(50.0)}, Case{10000, 4.2}}) {
        Rig processed(1), skipped(1);
        for (Rig* rig : {&processed, &skipped}) {
            rig->Switch(Effect::EnableIndex(1), true);
            rig->Number(Effect::FrequencyIndex(0), c.log10Hz);
            rig->Number(Effect::FrequencyIndex(1), c.log10Hz - 0.5);
            rig->Run(rig->Constant(10, 0.0f));
        }
        processed.Run(processed.Constant(c.count, 0.0f));
        skipped.effect->SkipSamples(c.count);
        for (int32_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(skipped.effect->OscillatorPhase(k), processed.effect->OscillatorPhase(k), 1e-9)
                << c.count << " " << k;
        }
    }
    // Billions of cycles: the phase still ends inside one cycle.
    Rig far(1, 8000);
    far.Number(Effect::FrequencyIndex(0), std::log10(20000.0));
    far.effect->SkipSamples(2000000000);
    EXPECT_GE(far.effect->OscillatorPhase(0), 0.0);
    EXPECT_LT(far.effect->OscillatorPhase(0), 1.0);
}

namespace {

int32_t callbackCounts[8];
int64_t lastValue;

int64_t CountingCallback(void*, int32_t opcode, NHostCallArgs& args) {
    if (opcode >= 0 && opcode < 8) ++callbackCounts[opcode];
    lastValue = args.Value(0);
    return 0;
}

}  // namespace

TEST(VelmoraAudioEffectPlugin, ApplyParametersFollowsTheEnableSwitches) {
    std::memset(callbackCounts, 0, sizeof callbackCounts);
    Effect e;
    e.AttachHost(&e, CountingCallback);
    // Not prepared: no sample rate, nothing happens.
    e.ApplyParameters();
    EXPECT_EQ(e.OscillatorIncrement(0), 0.0);
    EXPECT_EQ(callbackCounts[2], 0);
    NHostCallArgs prepare;
    prepare.SetValue(0, 2);
    prepare.SetValue(1, 48000);
    e.Dispatch(100, prepare);
    EXPECT_NEAR(e.OscillatorIncrement(1), 50.0 / 48000.0, 1e-17);
    // Oscillator 2 starts off: its three numbers lose their Enabled flag, reported once.
    EXPECT_EQ(callbackCounts[2], 1);
    for (int32_t k = 0; k < 2; ++k) {
        for (int32_t index : {Effect::DepthIndex(k), Effect::FrequencyIndex(k), Effect::PhaseIndex(k)})
            EXPECT_EQ((e.Parameter(index).flags & NParameterInfo::FlagEnabled) != 0, k == 0) << index;
    }
    e.ApplyParameters();
    EXPECT_EQ(callbackCounts[2], 1);
    // The Enable button: the parameter edited (3), the shapes changed (1), applied (2).
    e.Parameter(Effect::EnableIndex(1)).v.s.value = 1;
    e.OnEnableButton(Effect::EnableIndex(1));
    EXPECT_EQ(callbackCounts[3], 1);
    EXPECT_EQ(callbackCounts[1], 1);
    EXPECT_EQ(callbackCounts[2], 2);
    EXPECT_NE(e.Parameter(Effect::PhaseIndex(1)).flags & NParameterInfo::FlagEnabled, 0u);
    // A frequency in force from the ramp value while a ramp runs.
    NParameterInfo& f = e.Parameter(Effect::FrequencyIndex(0));
    f.flags |= NParameterInfo::FlagRamping;
    f.v.f.rampValue = std::log10(480.0);
    e.ApplyParameters();
    EXPECT_NEAR(e.OscillatorIncrement(0), 0.01, 1e-17);
}

namespace {

// The model script beside this file: __FILE__ is relative when the compiler cache rewrote the
// paths, so the source tree is also looked for above the working directory (the build folder).
std::filesystem::path FindModelScript() {
    namespace fs = std::filesystem;
    const fs::path tail = fs::path("effect") / "testdata" / "ring_modulator_model.py";
    const fs::path beside = fs::path(__FILE__).parent_path() / "testdata" / "ring_modulator_model.py";
    std::error_code error;
    if (beside.is_absolute() && fs::exists(beside, error)) return beside;
    for (fs::path dir = fs::current_path(error); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / tail, error)) return dir / tail;
        if (dir == dir.parent_path()) break;
    }
    return {};
}

}  // namespace

// The output of a scenario of blocks (both modes, ramps, skips, an empty block)
// against the numpy model in effect/testdata/ring_modulator_model.py, to the bit.
TEST(VelmoraAudioEffectPlugin, RenderedBlocksMatchTheNumpyModel) {
    // The first Python that has numpy (a private Python ahead in the path may lack it).
    std::string python;
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
        if (std::system((std::string(candidate) + " -c \"import numpy\" 2>/dev/null").c_str()) == 0) {
            python = candidate;
            break;
        }
    }
    if (python.empty())
        GTEST_SKIP() << "python3 with numpy cannot be started from this test executable (not installed, or out of "
                        "reach of a Windows build under Wine); the native build runs this check";
    namespace fs = std::filesystem;
    const fs::path script = FindModelScript();
    if (script.empty()) GTEST_SKIP() << "effect/testdata/ring_modulator_model.py is not above the working directory";

    constexpr int32_t Channels = 3, Rate = 44100;
    Rig rig(Channels, Rate);
    // Oscillator 2 between two other base shapes, so the tables differ.
    NSignalGenerator& shape2 = rig.effect->Oscillator(1);
    shape2.value = 2.4;
    shape2.ComputeWaveTable();

    struct Block {
        int32_t count;
        bool modulate, on1, on2;
        double depth1, depth2, frequency1, frequency2, phase1, phase2;
        bool skip;
    };
    const Block blocks[] = {
        {300, false, true, true, 0.3, 0.8, std::log10(440.0), std::log10(3100.0), 0.1, 0.37, false},
        {257, true, true, true, 0.6, 0.2, 2.1, 3.7, 0.25, 0.9, false},
        {1000, false, true, true, 0.6, 0.2, 1.9, 4.1, 0.25, 0.9, true},
        {128, false, true, false, 0.95, 0.2, 4.3, 4.1, 0.9, 0.0, false},
        {0, false, false, true, 0.95, 0.55, 4.3, 4.1, 0.9, 0.0, false},
        {1, true, true, true, 0.1, 0.55, 1.4, 1.31, 1.0, 0.5, false},
        {77, true, true, true, 0.1, 0.0, 1.4, 1.31, 0.01, 0.5, false},
    };
    int32_t total = 0;
    for (const Block& b : blocks)
        if (!b.skip) total += b.count;
    VelmoraBuffers input(Channels, std::vector<float>(total));
    std::mt19937 random(25);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (auto& channel : input)
        for (int32_t i = 0; i < total; ++i) channel[i] = i % 53 == 0 ? 1e-41f : i % 29 == 0 ? 0.0f : uniform(random);

    std::random_device device;
    const fs::path dir = fs::temp_directory_path() / ("qd-ringmod-" + std::to_string(device()));
    fs::create_directories(dir);
    std::string json = "{\"channels\": " + std::to_string(Channels) + ", \"rate\": " + std::to_string(Rate) +
                       ", \"prepared_depth\": [1.0, 1.0], \"blocks\": [";
    char number[64];
    auto num = [&](double v) {
        std::snprintf(number, sizeof number, "%.17g", v);
        return std::string(number);
    };
    VelmoraBuffers output(Channels);
    int32_t position = 0;
    for (const Block& b : blocks) {
        json += std::string(&b == blocks ? "" : ", ") + "{\"count\": " + std::to_string(b.count) +
                ", \"skip\": " + (b.skip ? "true" : "false") + ", \"modulate\": " + (b.modulate ? "true" : "false") +
                ", \"enable\": [" + (b.on1 ? "true" : "false") + ", " + (b.on2 ? "true" : "false") + "], \"depth\": [" +
                num(b.depth1) + ", " + num(b.depth2) + "], \"frequency\": [" + num(b.frequency1) + ", " +
                num(b.frequency2) + "], \"phase\": [" + num(b.phase1) + ", " + num(b.phase2) + "]}";
        rig.Switch(Effect::ModulateIndex, b.modulate);
        rig.Switch(Effect::EnableIndex(0), b.on1);
        rig.Switch(Effect::EnableIndex(1), b.on2);
        rig.P(Effect::DepthIndex(0)).v.f.value = b.depth1;
        rig.P(Effect::DepthIndex(1)).v.f.value = b.depth2;
        rig.P(Effect::PhaseIndex(0)).v.f.value = b.phase1;
        rig.P(Effect::PhaseIndex(1)).v.f.value = b.phase2;
        rig.Number(Effect::FrequencyIndex(0), b.frequency1);
        rig.Number(Effect::FrequencyIndex(1), b.frequency2);
        if (b.skip) {
            rig.effect->SkipSamples(b.count);
            continue;
        }
        VelmoraBuffers in(Channels);
        for (int32_t c = 0; c < Channels; ++c)
            in[c].assign(input[c].begin() + position, input[c].begin() + position + b.count);
        position += b.count;
        VelmoraBuffers out = rig.Run(in);  // an empty block too: it takes the depth change
        for (int32_t c = 0; c < Channels; ++c) output[c].insert(output[c].end(), out[c].begin(), out[c].end());
    }
    json += "]}";
    std::ofstream(dir / "scenario.json") << json;
    for (int32_t k = 0; k < 2; ++k)
        std::ofstream(dir / ("table" + std::to_string(k) + ".f32"), std::ios::binary)
            .write(reinterpret_cast<const char*>(rig.effect->Oscillator(k).Table()), sizeof(float) * 8193);
    {
        std::ofstream f(dir / "input.f32", std::ios::binary);
        for (const auto& channel : input) f.write(reinterpret_cast<const char*>(channel.data()), sizeof(float) * total);
    }
    const std::string command = python + " \"" + script.string() + "\" \"" + dir.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<float> expected(static_cast<size_t>(Channels) * total);
    std::ifstream(dir / "expected.f32", std::ios::binary)
        .read(reinterpret_cast<char*>(expected.data()), sizeof(float) * expected.size());
    fs::remove_all(dir);
    for (int32_t c = 0; c < Channels; ++c) {
        for (int32_t i = 0; i < total; ++i) {
            const float want = expected[static_cast<size_t>(c) * total + i];
            ASSERT_EQ(std::memcmp(&output[c][i], &want, 4), 0)
                << "channel " << c << " sample " << i << ": " << output[c][i] << " vs " << want;
        }
    }
}

// ---- State --------------------------------------------------------------------------------------

TEST(VelmoraAudioEffectPlugin, StateRoundTripsParametersAndShapes) {
    Effect a;
    a.Parameter(Effect::ModulateIndex).v.s.value = 1;
    a.Parameter(Effect::DepthIndex(1)).v.f.value = 0.375;
    a.Parameter(Effect::FrequencyIndex(0)).v.f.value = 3.25;
    a.Oscillator(1).value = 9.5;
    a.Oscillator(1).ComputeWaveTable();
    NXMLItem item(NString("effect"));
    ASSERT_TRUE(a.SaveState(item));
    ASSERT_NE(item.FindSubItem(NString("Shape0")), nullptr);
    ASSERT_NE(item.FindSubItem(NString("Shape1")), nullptr);

    Effect b;
    ASSERT_TRUE(b.LoadState(item));
    EXPECT_EQ(b.Parameter(Effect::ModulateIndex).v.s.value, 1);
    EXPECT_EQ(b.Parameter(Effect::DepthIndex(1)).v.f.value, 0.375);
    EXPECT_EQ(b.Parameter(Effect::DepthIndex(1)).v.f.syncedValue, 0.375);
    EXPECT_EQ(b.Parameter(Effect::FrequencyIndex(0)).v.f.value, 3.25);
    EXPECT_EQ(0, std::memcmp(a.Oscillator(1).Table(), b.Oscillator(1).Table(), sizeof(float) * 8193));
}

// The older form: a shape position in the attribute "Shape1" and no sub-item.
TEST(VelmoraAudioEffectPlugin, LoadsAShapePositionFromTheAttribute) {
    Effect reference;
    reference.Oscillator(1).value = 2.0;
    reference.Oscillator(1).ComputeWaveTable();

    Effect e;
    e.Oscillator(1).EnvelopeDepth = 0.5;
    NXMLItem item(NString("effect"));
    item.SetAttribute(NString("Shape1"), NString("2.0"));
    ASSERT_TRUE(e.LoadState(item));
    EXPECT_EQ(e.Oscillator(1).value, 2.0);
    EXPECT_EQ(e.Oscillator(1).EnvelopeDepth, 0.0);
    EXPECT_EQ(0, std::memcmp(e.Oscillator(1).Table(), reference.Oscillator(1).Table(), sizeof(float) * 8193));
    // Oscillator 1 without attribute keeps its position; a hostile one is limited.
    EXPECT_EQ(e.Oscillator(0).value, NSignalGenerator::DefaultShapePosition());
    item.SetAttribute(NString("Shape0"), NString("1e300"));
    ASSERT_TRUE(e.LoadState(item));
    EXPECT_EQ(e.Oscillator(0).value, 15.0);
}

// ---- Randomisation --------------------------------------------------------------------------------

TEST(VelmoraAudioEffectPlugin, FullRandomisationFavoursLowFrequencies) {
    Effect e;
    const double lo = std::log10(20.0), hi = std::log10(20000.0), middle = (lo + hi) / 2;
    SetRandomState(2500);
    int32_t low = 0, draws = 0;
    for (int32_t run = 0; run < 400; ++run) {
        NHostCallArgs args;
        const double full = 1.0;
        args.SetPointer(0, &full);
        e.Dispatch(15, args);
        for (int32_t k = 0; k < 2; ++k) {
            const double f = e.Parameter(Effect::FrequencyIndex(k)).v.f.value;
            ASSERT_GE(f, lo);
            ASSERT_LE(f, hi);
            low += f < middle ? 1 : 0;
            ++draws;
        }
    }
    // r^2 < 1/2 for 71 % of uniform draws.
    EXPECT_GT(low, draws * 0.65);
    EXPECT_LT(low, draws * 0.77);

    // A slight randomisation moves each frequency by at most its share of the range.
    const double before = e.Parameter(Effect::FrequencyIndex(0)).v.f.value;
    NHostCallArgs args;
    const double slight = 0.1;
    args.SetPointer(0, &slight);
    e.Dispatch(15, args);
    EXPECT_LE(std::fabs(e.Parameter(Effect::FrequencyIndex(0)).v.f.value - before), 0.1 * (hi - lo) + 1e-12);
}

// ---- Two steps ------------------------------------------------------------------------------------

namespace {

// The saved document as one text, items and attributes in order.
std::string VelmoraDump(const NXMLItem& item) {
    std::string text = "<" + Text(item.name);
    for (int32_t i = 0; i < item.AttributeCount(); ++i)
        text += " " + Text(item.AttributeAt(i).name) + "=" + Text(item.AttributeAt(i).value);
    text += ">";
    for (int32_t i = 0; i < item.SubItemCount(); ++i) text += VelmoraDump(*item.SubItem(i));
    return text + "</>";
}

// What a load or a randomisation may change: the document, what it does not show (synchronised values,
// preset positions) and both published tables.
std::string VelmoraState(Effect& e) {
    NXMLItem item(NString("effect"));
    e.SaveState(item);
    std::string text = VelmoraDump(item);
    for (int32_t i = 0; i < Effect::ParameterCount; ++i)
        text += " s" + std::to_string(e.Parameter(i).v.f.syncedValue) + " f" + std::to_string(e.Parameter(i).flags);
    for (int32_t k = 0; k < Effect::OscillatorCount; ++k) {
        text += " preset" + std::to_string(e.Oscillator(k).CurrentPresetIndex);
        const float* table = e.Oscillator(k).Table();
        for (int32_t i = 0; i <= 8192; i += 61) text += " t" + std::to_string(table[i]);
    }
    return text;
}

// An effect whose settings differ from the defaults everywhere a load or a randomisation may keep them.
void VelmoraCustomise(Effect& e) {
    e.Parameter(Effect::ModulateIndex).v.s.value = 1;
    e.Parameter(Effect::EnableIndex(1)).v.s.value = 1;
    e.Parameter(Effect::DepthIndex(0)).v.f.value = 0.625;
    e.Parameter(Effect::FrequencyIndex(1)).v.f.value = 2.5;
    e.Parameter(Effect::PhaseIndex(1)).v.f.value = 0.75;
    e.Oscillator(0).value = 4.25;
    e.Oscillator(0).EnvelopeDepth = 0.5;
    e.Oscillator(0).CurrentPresetIndex = 3;
    e.Oscillator(0).ComputeWaveTable();
    e.Oscillator(1).value = 11.0;
    e.Oscillator(1).ComputeWaveTable();
}

// A shape randomizer that draws from the shared sequence, as the preset randomizers do.
void VelmoraTestShapeRandomizer(void* model) {
    auto* generator = static_cast<NSignalGenerator*>(model);
    generator->value = 15.0 * DrawUniform();
    generator->CurrentPresetIndex = static_cast<int32_t>(10.0 * DrawUniform());
    generator->ComputeWaveTable();
}

}  // namespace

// The band panel loads and randomises (fully, by an amount, or the special items alone) in two steps, prepared
// before the processing lock and committed under it: every document and every draw ends where the one step ends,
// the sequence moves on the same, and the commit allocates nothing.
TEST(VelmoraAudioEffectPlugin, TwoStepsEndWhereOneStepEnds) {
    Effect source;
    VelmoraCustomise(source);
    source.Parameter(Effect::DepthIndex(1)).v.f.value = 0.125;
    source.Oscillator(1).value = 6.5;
    source.Oscillator(1).CurrentPresetIndex = 7;
    source.Oscillator(1).ComputeWaveTable();
    auto saved = [&](auto&& change) {
        auto item = std::make_unique<NXMLItem>(NString("Settings"));
        source.SaveState(*item);
        change(*item);
        return item;
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<NXMLItem>()> document;  // null: a randomisation
        double amount;
        uint32_t seed;
        bool special = false;  // the special randomisation (the band panel's smart step keeping a mix)
    };
    const Case cases[] = {
        {"a whole document", [&] { return saved([](NXMLItem&) {}); }, 0.0, 1},
        {"an empty document", [] { return std::make_unique<NXMLItem>(NString("Settings")); }, 0.0, 1},
        {"the older shape positions",
         [&] {
             return saved([](NXMLItem& item) {
                 for (int32_t i = item.SubItemCount() - 1; i >= 0; --i) item.RemoveSubItem(i, false);
                 item.SetAttribute(NString("Shape1"), NString("2.5"));
             });
         },
         0.0, 1},
        {"hostile values",
         [&] {
             return saved([](NXMLItem& item) {
                 item.SetAttribute(NString("parameterdepth0"), NString("nan"));
                 item.SetAttribute(NString("parameterfrequency1"), NString("1e300"));
                 item.SetAttribute(NString("parametermodulate"), NString("7"));
                 item.SetAttribute(NString("Shape0"), NString("-4"));
             });
         },
         0.0, 1},
        {"full randomisation", nullptr, 1.0, 1},
        {"full randomisation, another seed", nullptr, 1.0, 2500},
        {"half randomisation", nullptr, 0.5, 77777},
        {"slight randomisation", nullptr, 0.1, 3},
        {"no randomisation", nullptr, 0.0, 4},
        {"special randomisation", nullptr, 0.0, 5, true},
        {"special randomisation, another seed", nullptr, 0.0, 31337, true},
    };
    SetShapeRandomizer(&VelmoraTestShapeRandomizer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect once, twice;
        VelmoraCustomise(once);
        VelmoraCustomise(twice);
        ASSERT_EQ(VelmoraState(once), VelmoraState(twice));
        std::unique_ptr<NXMLItem> first = c.document ? c.document() : nullptr;
        std::unique_ptr<NXMLItem> second = c.document ? c.document() : nullptr;

        SetRandomState(c.seed);
        if (first) {
            ASSERT_TRUE(once.LoadParameters(first.get()));
        } else if (c.special) {
            once.RandomizeSpecialParameters();
            once.ApplyParameters();
        } else {
            once.RandomizeParameters(c.amount);
        }
        const uint32_t after = GetRandomState();

        SetRandomState(c.seed);
        std::unique_ptr<NPluginPreparedParameters> prepared = second      ? twice.PrepareLoadParameters(*second)
                                                              : c.special ? twice.PrepareRandomizeSpecialItems()
                                                                          : twice.PrepareRandomizeParameters(c.amount);
        ASSERT_NE(prepared, nullptr);
        {
            AllocationTestSupport::Counter counter;
            twice.CommitParameters(*prepared);
            EXPECT_EQ(counter.Count(), 0);
        }
        prepared.reset();
        EXPECT_EQ(GetRandomState(), after);
        EXPECT_EQ(VelmoraState(once), VelmoraState(twice));
        if (first) {
            EXPECT_EQ(VelmoraDump(*first), VelmoraDump(*second));
        }
    }
    SetShapeRandomizer(nullptr);
}

// A document whose second shape is refused leaves a prepared load with nothing changed, the first shape
// included.
TEST(VelmoraAudioEffectPlugin, ARefusedShapeLeavesAPreparedLoadWithNothingChanged) {
    Effect source;
    source.Oscillator(0).value = 9.0;
    source.Parameter(Effect::DepthIndex(0)).v.f.value = 0.25;
    NXMLItem item(NString("Settings"));
    source.SaveState(item);
    item.FindSubItem(NString("Shape1"))->GetOrAddSubItem(NString("CustomSample"));

    Effect e;
    VelmoraCustomise(e);
    const std::string before = VelmoraState(e);
    EXPECT_THROW(e.PrepareLoadParameters(item), NException);
    EXPECT_EQ(VelmoraState(e), before);
}

// ---- Editor and entry point -----------------------------------------------------------------------

namespace {

struct RecordingBuilder : NRingModulatorEditorBuilder {
    int32_t calls = 0;
    int32_t markers[2] = {0, 0};
    void* BuildOscillatorEditor(Effect&, void*, int32_t oscillator, int32_t mode) override {
        ++calls;
        EXPECT_EQ(mode, 0);
        return &markers[oscillator];
    }
};

}  // namespace

TEST(VelmoraAudioEffectPlugin, EditorPointersLiveFromBuildToForget) {
    Effect e;
    e.BuildEditor(nullptr);  // no GUI installed: nothing
    EXPECT_EQ(e.Editor(0), nullptr);
    RecordingBuilder builder;
    Effect::SetEditorBuilder(&builder);
    NHostCallArgs args;
    e.Dispatch(5, args);
    Effect::SetEditorBuilder(nullptr);
    EXPECT_EQ(builder.calls, 2);
    EXPECT_EQ(e.Editor(0), &builder.markers[0]);
    EXPECT_EQ(e.Editor(1), &builder.markers[1]);
    EXPECT_EQ(*static_cast<void**>(e.Shape(1).slot), &builder.markers[1]);
    e.Dispatch(6, args);
    EXPECT_EQ(e.Editor(0), nullptr);
    EXPECT_EQ(e.Editor(1), nullptr);
}

TEST(VelmoraAudioEffectPlugin, InterfaceFunctionCreatesAttachesAndCloses) {
    NHostCallArgs none;
    EXPECT_EQ(VelmoraAudioEffectPluginInterface(nullptr, 5, none), -1);  // nobody would hold it

    const int64_t made = VelmoraAudioEffectPluginInterface(nullptr, 7, none);
    ASSERT_NE(made, -1);
    void* first = reinterpret_cast<void*>(static_cast<intptr_t>(made));
    EXPECT_EQ(VelmoraAudioEffectPluginInterface(first, 7, none), made);
    EXPECT_EQ(VelmoraAudioEffectPluginInterface(first, 1, none), 0);

    int host = 0;
    NHostCallArgs attach;
    attach.SetPointer(0, &host);
    attach.SetPointer(1, reinterpret_cast<const void*>(&CountingCallback));
    const int64_t attached = VelmoraAudioEffectPluginInterface(nullptr, 0, attach);
    ASSERT_NE(attached, -1);
    void* instance = reinterpret_cast<void*>(static_cast<intptr_t>(attached));
    auto* effect = static_cast<Effect*>(static_cast<NPlugin*>(instance));
    EXPECT_EQ(effect->HostHandle(), &host);
    EXPECT_EQ(effect->HostCallback(), &CountingCallback);
    auto* description = reinterpret_cast<NPluginDescription*>(
        static_cast<intptr_t>(VelmoraAudioEffectPluginInterface(instance, 2, none)));
    EXPECT_EQ(description, &effect->Description());
    struct Answer {
        int32_t opcode;
        int64_t result;
    };
    for (const Answer& a : {Answer{102, 1}, Answer{103, 0}, Answer{105, 0}, Answer{14, -1}, Answer{20, -1}})
        EXPECT_EQ(VelmoraAudioEffectPluginInterface(instance, a.opcode, none), a.result) << a.opcode;
    EXPECT_EQ(VelmoraAudioEffectPluginInterface(instance, 1, none), 0);
}
