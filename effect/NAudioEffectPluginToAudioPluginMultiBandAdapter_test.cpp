#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/AllocationTestState.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

namespace {

// A band effect that multiplies every channel by its "gain" parameter.
class GainEffect : public NAudioEffectPlugin {
public:
    GainEffect() {
        gain.SetNumber("Gain", "gain", "", 0.0, 4.0, 1.0, "", nullptr);
        SetParameters(&gain, 1);
    }
    void Process(NProcessingContext*, float* const* in, float* const* out, int32_t n) override {
        for (int32_t c = 0; c < Channels(); ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i] * static_cast<float>(gain.v.f.value);
    }
    NParameterInfo gain;
};

int64_t GainEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<GainEffect>(instance, opcode, args);
}

// A gain effect whose second call of a run throws.
class FailingEffect : public GainEffect {
public:
    void Process(NProcessingContext* context, float* const* in, float* const* out, int32_t n) override {
        if (++calls == 2) throw std::runtime_error("band effect failure");
        GainEffect::Process(context, in, out, n);
    }
    static inline int calls = 0;
};

int64_t FailingEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<FailingEffect>(instance, opcode, args);
}

using Adapter = NAudioEffectPluginToAudioPluginMultiBandAdapter;

void SetEffectGain(Adapter& a, int32_t band, double gain) {
    static_cast<GainEffect*>(a.BandEffect(band))->gain.v.f.value = gain;
}

double EffectGain(Adapter& a, int32_t band) { return static_cast<GainEffect*>(a.BandEffect(band))->gain.v.f.value; }

// Two channels of test signal.
struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(int32_t n) : l(n), r(n) {
        for (int32_t i = 0; i < n; ++i) {
            l[i] = static_cast<float>(std::sin(0.07 * i) * 0.5 + 0.1);
            r[i] = static_cast<float>(std::cos(0.31 * i) * 0.25 - 0.2);
        }
    }
};

// Renders n samples of the test signal through the adapter, in blocks of the given length.
Stereo Render(Adapter& a, int32_t n, int32_t block = 64) {
    Stereo in(n), out(n);
    for (int32_t done = 0; done < n; done += block) {
        const int32_t m = std::min(block, n - done);
        const float* ins[2] = {in.l.data() + done, in.r.data() + done};
        float* outs[2] = {out.l.data() + done, out.r.data() + done};
        a.Process(ins, outs, m);
    }
    return out;
}

std::unique_ptr<Adapter> MakeAdapter(int32_t bands) {
    auto a = std::make_unique<Adapter>();
    EXPECT_TRUE(a->CreateBandEffects(&GainEffectInterface));
    a->CreateDefaultBands(bands, true);
    return a;
}

// A band effect that throws from its block while told to: a standard exception (1) or the library's (2).
class ThrowingEffect : public GainEffect {
public:
    static inline int32_t mode = 0;
    void Process(NProcessingContext* context, float* const* in, float* const* out, int32_t n) override {
        if (mode == 1) throw std::runtime_error("band effect failed");
        if (mode == 2) NThrowGeneral(NString("band effect failed"));
        GainEffect::Process(context, in, out, n);
    }
};

int64_t ThrowingEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<ThrowingEffect>(instance, opcode, args);
}

std::vector<std::string> multiBandDebugMessages;
void MultiBandDebugSink(const NString& text) { multiBandDebugMessages.push_back(NStringTestSupport::Utf8(text)); }

// A band effect's failure ends the block: a standard exception is reported once to the debug hook, the
// library's quietly; the next block processes normally.
TEST(MultiBandProcessing, FailuresInABlockReachTheDebugHook) {
    const struct {
        int32_t mode;
        std::vector<std::string> messages;
    } rows[] = {
        {1, {"SYSTEM EXCEPTION! NAudioEffectPluginToAudioPluginMultiBandAdapter::ProcessBlock"}},
        {2, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        auto a = std::make_unique<Adapter>();
        ASSERT_TRUE(a->CreateBandEffects(&ThrowingEffectInterface));
        a->CreateDefaultBands(1, true);
        ASSERT_TRUE(a->Prepare(2, 48000.0, 64));
        multiBandDebugMessages.clear();
        const NDebugMessageSink previous = SetDebugMessageSink(&MultiBandDebugSink);
        ThrowingEffect::mode = row.mode;
        Render(*a, 64);
        ThrowingEffect::mode = 0;
        SetDebugMessageSink(previous);
        EXPECT_EQ(multiBandDebugMessages, row.messages);
        static_cast<ThrowingEffect*>(a->BandEffect(0))->gain.v.f.value = 2.0;
        const Stereo in(64);
        const Stereo out = Render(*a, 64);
        for (int32_t i = 0; i < 64; ++i) {
            EXPECT_NEAR(out.l[i], 2 * in.l[i], 1e-5) << i;
            EXPECT_NEAR(out.r[i], 2 * in.r[i], 1e-5) << i;
        }
    }
}

// One band: every case a per-sample relation between input (l, r) and output.
TEST(MultiBandProcessing, OneBandCases) {
    struct Case {
        const char* name;
        std::function<void(Adapter&)> setUp;
        std::function<void(float l, float r, float& L, float& R)> expected;
    };
    const double plus6 = std::pow(10.0, 6.0 * 0.05);
    const Case cases[] = {
        {"defaults pass through", [](Adapter&) {}, [](float l, float r, float& L, float& R) { L = l, R = r; }},
        {"effect gain", [](Adapter& a) { SetEffectGain(a, 0, 2.0); },
         [](float l, float r, float& L, float& R) { L = 2 * l, R = 2 * r; }},
        {"dry/wet 0.5 mixes the effect with its input",
         [](Adapter& a) {
             SetEffectGain(a, 0, 3.0);
             a.DryWet().v.f.value = 0.5;
         },
         [](float l, float r, float& L, float& R) { L = 2 * l, R = 2 * r; }},
        {"dry only", [](Adapter& a) { SetEffectGain(a, 0, 3.0), a.DryWet0 = true; },
         [](float l, float r, float& L, float& R) { L = l, R = r; }},
        {"wet only wins over dry only", [](Adapter& a) { SetEffectGain(a, 0, 3.0), a.DryWet0 = a.DryWet100 = true; },
         [](float l, float r, float& L, float& R) { L = 3 * l, R = 3 * r; }},
        {"mute keeps the effect output with one band", [](Adapter& a) { SetEffectGain(a, 0, 2.0), a.Mute[0] = true; },
         [](float l, float r, float& L, float& R) { L = 2 * l, R = 2 * r; }},
        {"bypass passes the gained input",
         [](Adapter& a) {
             SetEffectGain(a, 0, 2.0);
             a.Bypass[0] = true;
             a.BandGain(0).v.f.value = 6.0;
         },
         [=](float l, float r, float& L, float& R) { L = plus6 * l, R = plus6 * r; }},
        {"band gain faded by dry/wet",
         [](Adapter& a) {
             a.BandGain(0).v.f.value = 6.0;
             a.DryWet().v.f.value = 0.5;
         },
         [=](float l, float r, float& L, float& R) {
             const double g = 0.5 * plus6 + 0.5;
             L = g * l, R = g * r;
         }},
        {"band gain not faded",
         [](Adapter& a) {
             a.BandGain(0).v.f.value = 6.0;
             a.DryWet().v.f.value = 0.5;
             a.DryWetAffectsInputGain = false;
         },
         [=](float l, float r, float& L, float& R) { L = plus6 * l, R = plus6 * r; }},
        {"input and output gains", [](Adapter& a) { a.InputGain().v.f.value = 6.0, a.OutputGain().v.f.value = -12.0; },
         [=](float l, float r, float& L, float& R) {
             const double g = plus6 * std::pow(10.0, -12.0 * 0.05);
             L = g * l, R = g * r;
         }},
        {"pan -1", [](Adapter& a) { a.BandPanorama(0).v.f.value = -1.0; },
         [](float l, float r, float& L, float& R) { L = l + r, R = 0; }},
        {"pan +1", [](Adapter& a) { a.BandPanorama(0).v.f.value = 1.0; },
         [](float l, float r, float& L, float& R) { L = 0, R = r + l; }},
        {"pan -1 halved by dry/wet 0.5",
         [](Adapter& a) {
             a.BandPanorama(0).v.f.value = -1.0;
             a.DryWet().v.f.value = 0.5;
         },
         [](float l, float r, float& L, float& R) { L = l + 0.5f * r, R = 0.5f * r; }},
        {"pan -1 not scaled by dry/wet",
         [](Adapter& a) {
             a.BandPanorama(0).v.f.value = -1.0;
             a.DryWet().v.f.value = 0.5;
             a.DryWetAffectsInputPan = false;
         },
         [](float l, float r, float& L, float& R) { L = l + r, R = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = MakeAdapter(1);
        c.setUp(*a);
        ASSERT_TRUE(a->Prepare(2, 48000.0, 64));  // takes the settings without a ramp
        const Stereo in(300), out = Render(*a, 300, 100);
        for (int32_t i = 0; i < 300; ++i) {
            float L, R;
            c.expected(in.l[i], in.r[i], L, R);
            ASSERT_NEAR(out.l[i], L, 1e-5) << i;
            ASSERT_NEAR(out.r[i], R, 1e-5) << i;
        }
    }
}

// Several bands: what the output is made of, against the crossover run on its own.
TEST(MultiBandProcessing, BandsMixedBack) {
    const int32_t n = 512;
    const Stereo in(n);
    // The bands of the test signal's left channel, as the analog crossover splits them.
    auto bandsOf = [&](Adapter& a) {
        NAnalogCrossover x;
        double f[5];
        for (int32_t i = 0; i + 1 < a.BandCount; ++i) f[i] = std::pow(10.0, a.BandLimit(i).v.f.value);
        DesignAnalogCrossover(x, a.BandCount, f, 48000.0, a.CrossoverMode);
        NCrossoverChannelState state;
        state.Prepare(n);
        std::vector<std::vector<double>> bands(a.BandCount, std::vector<double>(n));
        std::vector<double> x64(in.l.begin(), in.l.end());
        double* outputs[6];
        for (int32_t b = 0; b < a.BandCount; ++b) outputs[b] = bands[b].data();
        state.ExtractAnalogBands(x, x64.data(), outputs, n);
        return bands;
    };
    struct Case {
        const char* name;
        int32_t bands;
        std::function<void(Adapter&)> setUp;
        std::vector<double> weights;  // of each band in the left output
    };
    const Case cases[] = {
        {"three bands summed", 3, [](Adapter&) {}, {1, 1, 1}},
        {"effect gains per band",
         3,
         [](Adapter& a) { SetEffectGain(a, 0, 2.0), SetEffectGain(a, 2, 0.5); },
         {2, 1, 0.5}},
        {"bypass passes band 1's input",
         3,
         [](Adapter& a) {
             for (int32_t b = 0; b < 3; ++b) SetEffectGain(a, b, 2.0);
             a.Bypass[1] = true;
         },
         {2, 1, 2}},
        {"solo: only band 1 unmuted", 3, [](Adapter& a) { a.Mute[0] = a.Mute[2] = true; }, {0, 1, 0}},
        {"all muted", 3, [](Adapter& a) { a.Mute[0] = a.Mute[1] = a.Mute[2] = true; }, {0, 0, 0}},
        {"band gains", 4, [](Adapter& a) { a.BandGain(3).v.f.value = -6.0; }, {1, 1, 1, std::pow(10.0, -0.3)}},
        {"six bands, slope 5", 6, [](Adapter& a) { a.CrossoverMode = 5; }, {1, 1, 1, 1, 1, 1}},
        {"two bands, slope 0", 2, [](Adapter& a) { a.CrossoverMode = 0; }, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = MakeAdapter(c.bands);
        c.setUp(*a);
        a->OnGlobalChange(true);
        ASSERT_TRUE(a->Prepare(2, 48000.0, 128));
        const Stereo out = Render(*a, n);
        const auto bands = bandsOf(*a);
        for (int32_t i = 0; i < n; ++i) {
            double expected = 0.0;
            for (int32_t b = 0; b < c.bands; ++b) expected += c.weights[b] * bands[b][i];
            ASSERT_NEAR(out.l[i], expected, 2e-5) << i;
        }
    }
}

// A band meter that keeps what it was fed, per meter channel.
class BandMeter : public NAdapterMeter {
public:
    void AddLevel(int32_t channel, double level, int32_t n) override {
        levels[channel].push_back(level);
        counts[channel] += n;
    }
    void AddSamples(int32_t channel, const float* samples, int32_t n) override {
        this->samples[channel].insert(this->samples[channel].end(), samples, samples + n);
    }
    void TakeValues() override { ++taken; }
    std::vector<float> samples[2];
    std::vector<double> levels[2];
    int32_t counts[2] = {};
    int32_t taken = 0;
};

// Each band meter hears what its band adds to the sum, on the metered channels only; a muted band's
// meter reads 0.
TEST(MultiBandProcessing, BandMetersHearTheirBands) {
    const int32_t n = 256;
    struct Case {
        const char* name;
        bool shown;
        int32_t first, count;
        int32_t mutedBand;  // -1: none
    };
    const Case cases[] = {
        {"both channels", true, 0, 2, -1},
        {"a muted band", true, 0, 2, 1},
        {"the right channel alone", true, 1, 1, -1},
        {"meters hidden", false, 0, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = MakeAdapter(3);
        SetEffectGain(*a, 2, 0.5);
        if (c.mutedBand >= 0) a->Mute[c.mutedBand] = true;
        a->OnGlobalChange(true);
        ASSERT_TRUE(a->Prepare(2, 48000.0, 128));
        BandMeter meters[3];
        for (int32_t b = 0; b < 3; ++b) a->SetBandMeter(b, &meters[b]);
        a->SetMetering(c.shown, c.first, c.count);
        const Stereo out = Render(*a, n);
        a->BandMetersTakeValues();

        for (int32_t b = 0; b < 3; ++b) {
            EXPECT_EQ(meters[b].taken, c.shown ? 1 : 0);
            for (int32_t m = 0; m < 2; ++m) {
                const bool metered = c.shown && m < c.count;
                const bool muted = b == c.mutedBand;
                EXPECT_EQ(meters[b].samples[m].size(), metered && !muted ? size_t(n) : 0u) << b << " " << m;
                EXPECT_EQ(meters[b].counts[m], metered && muted ? n : 0) << b << " " << m;
                for (const double level : meters[b].levels[m]) EXPECT_EQ(level, 0.0);
            }
        }
        if (!c.shown) continue;
        // The fed bands add up to the output channel they meter.
        const std::vector<float>& channel = c.first == 0 ? out.l : out.r;
        for (int32_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (int32_t b = 0; b < 3; ++b)
                if (b != c.mutedBand) sum += meters[b].samples[0][i];
            ASSERT_NEAR(sum, channel[i], 1e-6f) << i;
        }
        a->ClearBandMeters();
        Render(*a, 64);
        EXPECT_EQ(meters[0].samples[0].size(), size_t(c.mutedBand == 0 ? 0 : n)) << "no meter after clearing";
    }
}

// With every band passing, the output is the input through the all-pass chain, and the bypassed
// path gives the same signal (same polarity) for every slope and band count.
TEST(MultiBandProcessing, BypassedPathMatchesTheBands) {
    for (int32_t mode = 0; mode <= 5; ++mode) {
        for (int32_t bands = 2; bands <= 6; ++bands) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << bands << " bands");
            auto a = MakeAdapter(bands);
            a->CrossoverMode = mode;
            a->DryWet0 = true;
            ASSERT_TRUE(a->Prepare(2, 48000.0, 256));
            const int32_t n = 1024;
            const Stereo in(n), out = Render(*a, n, 256);
            std::vector<float> bypassed = in.l;
            a->ProcessBypassed(bypassed.data(), n, 0);
            double dot = 0, e0 = 0, e1 = 0;
            for (int32_t i = 0; i < n; ++i) {
                if (mode != 0) {
                    ASSERT_NEAR(out.l[i], bypassed[i], 1e-4) << i;
                }
                dot += out.l[i] * bypassed[i];
                e0 += out.l[i] * out.l[i];
                e1 += bypassed[i] * bypassed[i];
            }
            EXPECT_GT(dot / std::sqrt(e0 * e1), 0.9);
        }
    }
}

TEST(MultiBandProcessing, Ramps) {
    // Dry/wet from 1 to 0 over a block of 4: mixes 1, 0.75, 0.5, 0.25 of an effect gain of 2.
    {
        auto a = MakeAdapter(1);
        SetEffectGain(*a, 0, 2.0);
        ASSERT_TRUE(a->Prepare(2, 48000.0, 64));
        a->DryWetAffectsInputGain = false;
        a->DryWet().v.f.value = 0.0;
        a->OnGlobalChange(false);
        const float ones[4] = {1, 1, 1, 1};
        float l[4], r[4];
        const float* ins[2] = {ones, ones};
        float* outs[2] = {l, r};
        a->Process(ins, outs, 4);
        const float expected[4] = {2.0f, 1.75f, 1.5f, 1.25f};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(l[i], expected[i]) << i;
            EXPECT_FLOAT_EQ(r[i], expected[i]) << i;
        }
        a->Process(ins, outs, 4);
        EXPECT_FLOAT_EQ(l[3], 1.0f);
    }
    // Output gain from 0 dB to -6 dB: a linear ramp toward 0.5012, then constant.
    {
        auto a = MakeAdapter(1);
        ASSERT_TRUE(a->Prepare(1, 48000.0, 128));
        a->OutputGain().v.f.value = -6.0;
        a->OnGlobalChange(false);
        std::vector<float> ones(100, 1.0f), out(100);
        const float* ins[1] = {ones.data()};
        float* outs[1] = {out.data()};
        a->Process(ins, outs, 100);
        const double end = std::pow(10.0, -0.3);
        for (int32_t i = 0; i < 100; ++i) ASSERT_NEAR(out[i], 1.0 + i * (end - 1.0) / 100, 1e-5) << i;
        a->Process(ins, outs, 100);
        for (float v : out) ASSERT_NEAR(v, end, 1e-6);
    }
}

TEST(MultiBandProcessing, ExpandedBandPlaysTheFullRange) {
    auto a = MakeAdapter(4);
    SetEffectGain(*a, 2, 2.0);
    a->ExpandedBand = 2;
    a->Mute[0] = a->Mute[1] = a->Mute[3] = true;
    a->OnGlobalChange(true);
    ASSERT_TRUE(a->Prepare(2, 48000.0, 64));
    const Stereo in(200), out = Render(*a, 200);
    for (int32_t i = 0; i < 200; ++i) ASSERT_NEAR(out.l[i], 2 * in.l[i], 1e-6) << i;
}

TEST(MultiBandProcessing, LinearPhaseOutputIsLateByTheLatency) {
    auto a = MakeAdapter(3);
    a->LinearPhaseCrossover = true;
    a->DryWet0 = true;
    ASSERT_TRUE(a->Prepare(1, 48000.0, 512));
    EXPECT_EQ(a->GetLatency(), 3072);
    EXPECT_EQ(a->GetTailSize(), 4098);
    std::vector<float> in(8192, 0.0f), out(8192);
    in[0] = 1.0f;
    for (int32_t done = 0; done < 8192; done += 512) {
        const float* ins[1] = {in.data() + done};
        float* outs[1] = {out.data() + done};
        a->Process(ins, outs, 512);
    }
    for (int32_t i = 0; i < 8192; ++i) ASSERT_NEAR(out[i], i == 3072 ? 1.0f : 0.0f, 2e-3) << i;
    a->CreateDefaultBands(1, true);
    EXPECT_EQ(a->GetLatency(), 0);
    EXPECT_EQ(a->GetTailSize(), 0);
    a->CreateDefaultBands(2, true);
    a->LinearPhaseCrossover = false;
    EXPECT_EQ(a->GetLatency(), 0);
    EXPECT_EQ(a->GetTailSize(), 4096);
}

// Parameter moves publish without the audio thread designing anything: a limit moved while blocks
// run takes effect at the next block, and the band count can change between blocks.
TEST(MultiBandProcessing, ChangesBetweenBlocks) {
    auto a = MakeAdapter(3);
    ASSERT_TRUE(a->Prepare(2, 44100.0, 64));
    Render(*a, 256);
    a->MoveBandLimit(0, std::log10(500.0));
    a->DeleteBand(2);
    const Stereo out = Render(*a, 256);
    for (float v : out.l) ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(a->BandCount, 2);
}

TEST(MultiBandParameters, InUseByBandNumber) {
    auto a = MakeAdapter(4);
    EXPECT_FALSE(a->IsParameterInUse("Band 5 Depth"));
    EXPECT_TRUE(a->IsParameterInUse("Band 4 Depth"));
    EXPECT_TRUE(a->IsParameterInUse("Dry/wet"));
    EXPECT_TRUE(a->IsParameterInUse("band 5 Depth"));
    a->CreateDefaultBands(5, true);
    EXPECT_TRUE(a->IsParameterInUse("Band 5 Depth"));
    EXPECT_TRUE(Adapter().BandCount == 3);  // without a "DefaultBandCount" entry
}

// ---- Layout -----------------------------------------------------------------------------------------

std::vector<double> LimitsHz(Adapter& a) {
    std::vector<double> hz;
    for (int32_t i = 0; i + 1 < a.BandCount; ++i) hz.push_back(std::pow(10.0, a.BandLimit(i).v.f.value));
    return hz;
}

void ExpectStrictlyIncreasing(Adapter& a) {
    for (int32_t i = 1; i + 1 < a.BandCount; ++i)
        EXPECT_GT(a.BandLimit(i).v.f.value, a.BandLimit(i - 1).v.f.value) << i;
}

TEST(MultiBandLayout, InsertDeleteMove) {
    struct Case {
        const char* name;
        int32_t bands;
        std::function<void(Adapter&)> op;
        std::vector<double> limits;
    };
    const Case cases[] = {
        {"delete band 2 of 4", 4, [](Adapter& a) { a.DeleteBand(1); }, {200, 5000}},
        {"delete band 4 of 4", 4, [](Adapter& a) { a.DeleteBand(3); }, {200, 1000}},
        {"delete band 1 of 4", 4, [](Adapter& a) { a.DeleteBand(0); }, {1000, 5000}},
        {"delete the only band", 1, [](Adapter& a) { a.DeleteBand(0); }, {}},
        {"insert before band 1 of 1", 1, [](Adapter& a) { a.InsertBand(0, 3.0, true); }, {1000}},
        {"insert after band 2 of 3",
         3,
         [](Adapter& a) { a.InsertBand(1, std::log10(900.0), false); },
         {200, 900, 2000}},
        {"insert into six bands", 6, [](Adapter& a) { a.InsertBand(1, 2.0, false); }, {100, 300, 1000, 3000, 8000}},
        {"insert outside its neighbours",
         3,
         [](Adapter& a) { a.InsertBand(0, std::log10(5000.0), false); },
         {5000, 5000.0000115, 2000}},  // checked below by ordering only
        {"move between neighbours", 4, [](Adapter& a) { a.MoveBandLimit(1, std::log10(700.0)); }, {200, 700, 5000}},
        {"move past a neighbour", 4, [](Adapter& a) { a.MoveBandLimit(1, std::log10(9000.0)); }, {200, 5000, 5000}},
        {"move below 20 Hz", 3, [](Adapter& a) { a.MoveBandLimit(0, 0.5); }, {20, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = MakeAdapter(c.bands);
        c.op(*a);
        ExpectStrictlyIncreasing(*a);
        const std::vector<double> hz = LimitsHz(*a);
        ASSERT_EQ(hz.size(), c.limits.size());
        if (std::string(c.name) == "insert outside its neighbours") continue;
        for (size_t i = 0; i < hz.size(); ++i) EXPECT_NEAR(hz[i], c.limits[i], 1e-3 * c.limits[i]) << i;
    }
}

TEST(MultiBandLayout, BandsMoveWithTheirSettings) {
    auto a = MakeAdapter(3);
    for (int32_t b = 0; b < 3; ++b) {
        a->BandGain(b).v.f.value = b + 1.0;
        SetEffectGain(*a, b, 0.5 * (b + 1));
    }
    a->Mute[2] = true;
    a->InsertBand(0, std::log10(100.0), true);
    EXPECT_EQ(a->BandCount, 4);
    EXPECT_EQ(a->SelectedBand, 0);
    EXPECT_EQ(a->BandGain(0).v.f.value, 1.0);  // the gain of the band it was split from
    EXPECT_EQ(EffectGain(*a, 0), 1.0);         // default effect settings
    EXPECT_EQ(EffectGain(*a, 1), 0.5);
    EXPECT_EQ(EffectGain(*a, 3), 1.5);
    EXPECT_TRUE(a->Mute[3]);
    EXPECT_FALSE(a->Mute[0]);
    a->DeleteBand(1);
    EXPECT_EQ(EffectGain(*a, 1), 1.0);
    EXPECT_EQ(a->BandGain(2).v.f.value, 3.0);
    EXPECT_TRUE(a->Mute[2]);
}

TEST(MultiBandLayout, DefaultsAndSolo) {
    const int32_t selected[] = {0, 0, 1, 1, 2, 2, 3};
    for (int32_t n = 1; n <= 6; ++n) {
        auto a = MakeAdapter(n);
        EXPECT_EQ(a->SelectedBand, selected[n]) << n;
        EXPECT_EQ(a->BandCount, n);
    }
    auto a = MakeAdapter(3);
    a->Mute[0] = a->Mute[2] = true;
    a->OnGlobalChange(true);
    EXPECT_TRUE(a->Solo[1]);
    EXPECT_FALSE(a->Solo[0] || a->Solo[2]);
    a->Mute[1] = true;
    a->OnGlobalChange(true);
    EXPECT_FALSE(a->Solo[0] || a->Solo[1] || a->Solo[2]);
    a->CreateDefaultBands(1, true);
    a->OnGlobalChange(true);
    EXPECT_FALSE(a->Solo[0]);
}

TEST(MultiBandLayout, ClipboardDocument) {
    auto a = MakeAdapter(6);
    a->Mute[5] = true;
    NXMLItem doc("Settings");
    a->CopyBandLayout(doc);
    const char* const names[] = {"BandCount", "BandLimit",  "andLimit", "ndLimit",   "dLimit", "Limit",
                                 "BandMute",  "BandBypass", "andMute",  "andBypass", "ndMute", "ndBypass",
                                 "dMute",     "dBypass",    "Mute",     "Bypass",    "ute",    "ypass"};
    EXPECT_EQ(doc.AttributeCount(), 18);
    for (const char* name : names) EXPECT_TRUE(doc.HasAttribute(name)) << name;
    EXPECT_TRUE(doc.GetAttributeOrDefault("ute", "") == NString("1"));

    auto b = MakeAdapter(2);
    b->PasteBandLayout(doc);
    EXPECT_EQ(b->BandCount, 6);
    EXPECT_TRUE(b->Mute[5]);
    EXPECT_NEAR(std::pow(10.0, b->BandLimit(2).v.f.value), 1000.0, 1e-6);

    for (const char* bad : {"7", "0"}) {
        NXMLItem wrong("Settings");
        wrong.SetAttribute("BandCount", bad);
        wrong.SetAttribute("BandMute", "1");
        auto c = MakeAdapter(3);
        EXPECT_THROW(c->PasteBandLayout(wrong), NException);
        EXPECT_EQ(c->BandCount, 3);
        EXPECT_FALSE(c->Mute[0]);
    }
}

// ---- Settings ---------------------------------------------------------------------------------------

TEST(MultiBandSettings, EveryKeyRoundTrips) {
    auto a = MakeAdapter(4);
    a->CrossoverMode = 3;
    a->LinearPhaseCrossover = true;
    a->LinearPhaseCrossoverFixedQ = true;
    a->DryWetAffectsInputGain = false;
    a->DryWetAffectsInputPan = false;
    a->Mute[1] = true;
    a->Bypass[3] = true;
    a->Link = true;
    a->EditBandPanorama = true;
    a->DryWet0 = true;
    a->DryWet100 = true;
    a->BandLimit(1).v.f.value = 2.723456789012345;
    // The bands out of use (5 and 6) keep what was set there too.
    a->BandLimit(3).v.f.value = 3.5;
    a->BandLimit(4).v.f.value = 2.25;
    for (int32_t b = 0; b < Adapter::MaxBands; ++b) {
        a->BandGain(b).v.f.value = b - 1.5;
        a->BandPanorama(b).v.f.value = 0.1 * b - 0.15;
        SetEffectGain(*a, b, 0.25 * (b + 1));
    }
    a->DryWet().v.f.value = 0.3;
    a->InputGain().v.f.value = -3.5;
    a->OutputGain().v.f.value = 7.25;
    NXMLItem item("settings");
    a->StoreSettings(NStorage{true, &item});
    EXPECT_TRUE(item.GetAttributeOrDefault("Limit1", "") == NString("2.72345678901"));
    EXPECT_TRUE(item.GetAttributeOrDefault("CrossoverMode", "") == NString("72dB/oct"));

    auto b = MakeAdapter(2);
    b->StoreSettings(NStorage{false, &item});
    EXPECT_EQ(b->BandCount, 4);
    EXPECT_EQ(b->CrossoverMode, 3);
    EXPECT_TRUE(b->LinearPhaseCrossover && b->LinearPhaseCrossoverFixedQ);
    EXPECT_FALSE(b->DryWetAffectsInputGain || b->DryWetAffectsInputPan);
    EXPECT_TRUE(b->Mute[1] && b->Bypass[3] && b->Link && b->EditBandPanorama && b->DryWet0 && b->DryWet100);
    EXPECT_FALSE(b->Mute[0] || b->Bypass[1]);
    EXPECT_EQ(b->BandLimit(1).v.f.value, 2.72345678901);
    for (int32_t i = 0; i + 1 < Adapter::MaxBands; ++i)
        if (i != 1) {
            EXPECT_NEAR(b->BandLimit(i).v.f.value, a->BandLimit(i).v.f.value, 1e-11) << i;
        }
    for (int32_t k = 0; k < Adapter::MaxBands; ++k) {
        EXPECT_EQ(b->BandGain(k).v.f.value, a->BandGain(k).v.f.value);
        EXPECT_NEAR(b->BandPanorama(k).v.f.value, a->BandPanorama(k).v.f.value, 1e-12);
        EXPECT_EQ(b->BandGain(k).v.f.syncedValue, b->BandGain(k).v.f.value);
        EXPECT_EQ(EffectGain(*b, k), 0.25 * (k + 1));
    }
    EXPECT_EQ(b->DryWet().v.f.value, 0.3);
    EXPECT_EQ(b->InputGain().v.f.value, -3.5);
    EXPECT_EQ(b->OutputGain().v.f.value, 7.25);
    EXPECT_EQ(b->OutputGain().v.f.syncedValue, 7.25);
}

TEST(MultiBandSettings, WrittenFormAndDefaults) {
    auto a = MakeAdapter(3);
    NXMLItem item("settings");
    NXMLItem* stale = item.AddSubItem("band1");
    stale->SetAttribute("leftover", "1");
    stale->AddSubItem("old");
    a->StoreSettings(NStorage{true, &item});
    // Every band's values and effect whatever the band count (3 here).
    for (const char* present :
         {"Limit0", "Limit1", "Limit2", "Limit4", "Gain0", "Gain2", "Gain3", "Gain5", "Pan2", "Pan5", "Mute5",
          "Bypass5", "Mute0", "BandCount", "Link", "LinearPhaseCrossover", "DryWetAffectsInputGain"})
        EXPECT_TRUE(item.HasAttribute(present)) << present;
    for (const char* absent : {"Limit5", "Gain6", "DryWet", "InputGain", "OutputGain", "EditBandPanorama", "DryWet0",
                               "DryWet100", "DryWetAffectsInputPan"})
        EXPECT_FALSE(item.HasAttribute(absent)) << absent;
    for (const char* band : {"band0", "band1", "band2", "band3", "band5"})
        EXPECT_NE(item.FindSubItem(band), nullptr) << band;
    EXPECT_EQ(item.FindSubItem("band6"), nullptr);
    EXPECT_FALSE(stale->HasAttribute("leftover"));
    EXPECT_EQ(stale->SubItemCount(), 0);

    // Missing keys: their stated defaults, or left as they were.
    auto b = MakeAdapter(4);
    b->CrossoverMode = 5;
    b->LinearPhaseCrossover = true;
    b->Link = true;
    b->DryWetAffectsInputPan = false;
    b->Mute[2] = b->EditBandPanorama = b->DryWet0 = b->DryWet100 = true;
    b->DryWet().v.f.value = 0.5;
    b->InputGain().v.f.value = 3.0;
    b->BandLimit(4).v.f.value = 3.9;
    b->BandGain(5).v.f.value = 5.0;
    SetEffectGain(*b, 5, 0.7);
    NXMLItem sparse("settings");
    sparse.AddSubItem("band0");
    b->StoreSettings(NStorage{false, &sparse});
    // Bands out of use that the element does not mention (states of earlier builds wrote only the bands
    // in use) stay as they were.
    EXPECT_EQ(b->BandLimit(4).v.f.value, 3.9);
    EXPECT_EQ(b->BandGain(5).v.f.value, 5.0);
    EXPECT_EQ(EffectGain(*b, 5), 0.7);
    EXPECT_EQ(b->CrossoverMode, 1);
    EXPECT_TRUE(b->LinearPhaseCrossover && b->Link);  // read only when present
    EXPECT_EQ(b->BandCount, 4);
    EXPECT_FALSE(b->DryWetAffectsInputGain);  // a state without the key turns it off
    EXPECT_TRUE(b->DryWetAffectsInputPan);
    EXPECT_FALSE(b->Mute[2] || b->EditBandPanorama || b->DryWet0 || b->DryWet100);
    EXPECT_EQ(b->DryWet().v.f.value, 1.0);
    EXPECT_EQ(b->InputGain().v.f.value, 0.0);
}

// A limit in use that cannot be read never keeps what the instance held before: it takes an even place
// between the limits read around it, so the layout is the document's whatever instance it lands in, and
// ascends where the document's readable limits ascend. Readable limits keep the document's order (a host
// may have set them so), clamped into 20 Hz .. 20 kHz.
TEST(MultiBandSettings, DamagedLimitsTakeAPlaceBetweenTheirNeighbours) {
    const char* const six[5] = {"2", "2.47712125472", "3", "3.47712125472", "3.90308998699"};
    const double lowest = std::log10(20.0), highest = std::log10(20000.0);
    struct Case {
        const char* name;
        int32_t count;
        std::vector<std::pair<int32_t, const char*>> limits;  // index, text (null: missing)
        std::vector<double> expected;                         // the limits in use
    };
    std::vector<Case> cases = {
        // The document a fuzzing run found: its third limit is no number.
        {"no number", 6, {{2, ";"}}, {2, 2.47712125472, 2.97712125472, 3.47712125472, 3.90308998699}},
        {"two in a row",
         6,
         {{1, "inf"}, {2, "x1"}},
         {2, 2 + 1.47712125472 / 3, 2 + 2 * 1.47712125472 / 3, 3.47712125472, 3.90308998699}},
        {"all of them",
         4,
         {{0, ""}, {1, "-"}, {2, "nan"}},
         {lowest + (highest - lowest) / 4, lowest + (highest - lowest) / 2, lowest + 3 * (highest - lowest) / 4}},
        {"out of range: clamped", 3, {{0, "0.5"}, {1, "9"}}, {lowest, highest}},
        {"readable, out of order: as the document holds them", 4, {{0, "3.5"}, {1, "2.5"}, {2, "3"}}, {3.5, 2.5, 3}},
        {"between limits out of order", 4, {{0, "3.5"}, {1, "?"}, {2, "2.5"}}, {3.5, 3, 2.5}},
    };
    // Each limit of six bands damaged in turn, unreadable or missing.
    for (int32_t damaged = 0; damaged < 5; ++damaged)
        for (const char* text : {"oops", static_cast<const char*>(nullptr)}) {
            std::vector<double> expected;
            for (const char* t : six) expected.push_back(std::strtod(t, nullptr));
            const double below = damaged > 0 ? expected[damaged - 1] : lowest;
            const double above = damaged < 4 ? expected[damaged + 1] : highest;
            expected[damaged] = (below + above) / 2;
            cases.push_back({text != nullptr ? "damaged in turn" : "missing in turn", 6, {{damaged, text}}, expected});
        }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.limits.front().first));
        NXMLItem e("settings");
        e.AddSubItem("band0");
        e.SetIntegerAttribute("BandCount", c.count);
        for (int32_t i = 0; i < 5; ++i) e.SetAttribute(NString("Limit") + NString::FormatInteger(i, 10), six[i]);
        for (const auto& [index, text] : c.limits) {
            const NString key = NString("Limit") + NString::FormatInteger(index, 10);
            if (text != nullptr)
                e.SetAttribute(key, NString::CopyText(text));
            else
                e.RemoveAttribute(key);
        }
        // Two instances holding other layouts before.
        for (int32_t before : {2, 6}) {
            auto a = MakeAdapter(before);
            for (int32_t i = 0; i < 5; ++i) a->BandLimit(i).v.f.value = 1.5 + 0.1 * before + 0.01 * i;
            a->StoreSettings(NStorage{false, &e});
            ASSERT_EQ(a->BandCount, c.count);
            for (int32_t i = 0; i + 1 < c.count; ++i)
                EXPECT_NEAR(a->BandLimit(i).v.f.value, c.expected[static_cast<size_t>(i)], 1e-9) << i << ", " << before;
        }
    }

    // A damaged limit out of use stays as it was, as a missing one does.
    auto a = MakeAdapter(2);
    a->BandLimit(3).v.f.value = 2.2;
    NXMLItem e("settings");
    e.AddSubItem("band0");
    e.SetAttribute("BandCount", "2");
    e.SetAttribute("Limit3", ";");
    a->StoreSettings(NStorage{false, &e});
    EXPECT_EQ(a->BandLimit(3).v.f.value, 2.2);
}

// A band effect whose state reading fails while told to: a standard exception (1) or the library's (2).
int32_t failingLoadMode = 0;
int64_t FailingLoadInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    if (opcode == 12 && failingLoadMode == 1) throw std::runtime_error("band state unreadable");
    if (opcode == 12 && failingLoadMode == 2) NThrowGeneral(NString("band state unreadable"));
    return NPluginInterfaceEntry<GainEffect>(instance, opcode, args);
}

// A band effect that cannot read its state ends only the band step: a standard exception is reported once,
// the library's quietly, and the settings read before it still take effect (the solo flags follow the
// mute flags read).
TEST(MultiBandSettings, ABandEffectFailureEndsOnlyItsStep) {
    const struct {
        int32_t mode;
        std::vector<std::string> messages;
    } rows[] = {
        {1, {"SYSTEM EXCEPTION! NAudioEffectPluginToAudioPluginMultiBandAdapter::StoreSettings plugins"}},
        {2, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        auto a = std::make_unique<Adapter>();
        ASSERT_TRUE(a->CreateBandEffects(&FailingLoadInterface));
        a->CreateDefaultBands(2, true);
        NXMLItem item("Settings");
        item.SetAttribute("BandCount", "2");
        item.SetAttribute("Mute0", "1");
        item.AddSubItem("band0");
        item.AddSubItem("band1");
        multiBandDebugMessages.clear();
        const NDebugMessageSink previous = SetDebugMessageSink(&MultiBandDebugSink);
        failingLoadMode = row.mode;
        a->StoreSettings(NStorage{false, &item});
        failingLoadMode = 0;
        SetDebugMessageSink(previous);
        EXPECT_EQ(multiBandDebugMessages, row.messages);
        EXPECT_TRUE(a->Mute[0]);
        EXPECT_FALSE(a->Solo[0]);
        EXPECT_TRUE(a->Solo[1]);
    }
}

// A plug-in whose own part of the settings fails while told to: a standard exception (1) or the library's (2).
class FailingStandardSettingsLink : public NMultiBandPluginLink {
public:
    int32_t mode = 0;
    bool afterStoreRan = false;
    NSynchronizer* EditorLock() override { return nullptr; }
    NSynchronizer* ProcessingLock() override { return nullptr; }
    void SuspendProcessing(bool) noexcept override {}
    void StoreStandardSettings(const NStorage&) override {
        if (mode == 1) throw std::runtime_error("standard settings unreadable");
        if (mode == 2) NThrowGeneral(NString("standard settings unreadable"));
    }
    void AfterStoreSettings(const NStorage&) override { afterStoreRan = true; }
    void RequestNoSmoothing() noexcept override {}
    NString GlobalConfigurationValue(const NString&, const NString& defaultValue) override { return defaultValue; }
};

// A failure outside the band step ends the whole operation in both directions, the library's quietly and any
// other reported once; what was read before it stays.
TEST(MultiBandSettings, AFailureOutsideTheBandStepEndsTheOperation) {
    const struct {
        int32_t mode;
        std::vector<std::string> messages;
    } rows[] = {
        {1, {"SYSTEM EXCEPTION! NAudioEffectPluginToAudioPluginMultiBandAdapter::StoreSettings"}},
        {2, {}},
    };
    for (const auto& row : rows) {
        for (const bool saving : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.mode << (saving ? " saving" : " reading"));
            FailingStandardSettingsLink link;
            auto a = std::make_unique<Adapter>(&link);
            ASSERT_TRUE(a->CreateBandEffects(&GainEffectInterface));
            a->CreateDefaultBands(2, true);
            NXMLItem item("Settings");
            item.SetAttribute("BandCount", "2");
            item.SetAttribute("Mute0", "1");
            multiBandDebugMessages.clear();
            const NDebugMessageSink previous = SetDebugMessageSink(&MultiBandDebugSink);
            link.mode = row.mode;
            a->StoreSettings(NStorage{saving, &item});
            SetDebugMessageSink(previous);
            EXPECT_EQ(multiBandDebugMessages, row.messages);
            EXPECT_FALSE(link.afterStoreRan);
            if (!saving) {
                EXPECT_TRUE(a->Mute[0]);
            }
        }
    }
}

TEST(MultiBandSettings, ReadingOddElements) {
    struct Case {
        const char* name;
        std::function<void(NXMLItem&)> fill;
        std::function<void(Adapter&)> check;
    };
    const Case cases[] = {
        {"slope in capitals", [](NXMLItem& e) { e.SetAttribute("CrossoverMode", "96DB/OCT"); },
         [](Adapter& a) { EXPECT_EQ(a.CrossoverMode, 4); }},
        {"unknown slope", [](NXMLItem& e) { e.SetAttribute("CrossoverMode", "6dB/oct"); },
         [](Adapter& a) { EXPECT_EQ(a.CrossoverMode, 0); }},
        {"older switch sub-item wins",
         [](NXMLItem& e) {
             e.SetAttribute("Mute2", "0");
             e.AddSubItem("Mute2")->SetAttribute("value", "1");
         },
         [](Adapter& a) { EXPECT_TRUE(a.Mute[2]); }},
        {"switch sub-item without a value does not end the load",
         [](NXMLItem& e) {
             e.AddSubItem("Bypass1");
             e.SetAttribute("Bypass1", "1");
             e.SetAttribute("DryWet", "0.25");
         },
         [](Adapter& a) {
             EXPECT_TRUE(a.Bypass[1]);
             EXPECT_EQ(a.DryWet().v.f.value, 0.25);
         }},
        {"band count 7 refused", [](NXMLItem& e) { e.SetAttribute("BandCount", "7"); },
         [](Adapter& a) { EXPECT_EQ(a.BandCount, 2); }},
        {"band count 0 refused", [](NXMLItem& e) { e.SetAttribute("BandCount", "0"); },
         [](Adapter& a) { EXPECT_EQ(a.BandCount, 2); }},
        {"values out of range clamped",
         [](NXMLItem& e) {
             e.SetAttribute("Gain0", "99");
             e.SetAttribute("Pan1", "nan");
             e.SetAttribute("Limit0", "9");
         },
         [](Adapter& a) {
             EXPECT_EQ(a.BandGain(0).v.f.value, 24.0);
             EXPECT_EQ(a.BandPanorama(1).v.f.value, 0.0);
             EXPECT_NEAR(a.BandLimit(0).v.f.value, 4.301029995663981, 1e-12);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = MakeAdapter(2);
        NXMLItem e("settings");
        e.AddSubItem("band0");
        c.fill(e);
        a->StoreSettings(NStorage{false, &e});
        c.check(*a);
    }
    // A preset leaves the two mix switches alone.
    {
        auto p = MakeAdapter(2);
        p->DryWet100 = true;
        NXMLItem preset("settings");
        preset.SetAttribute("DryWet0", "1");
        preset.SetAttribute("DryWet", "0.5");
        preset.AddSubItem("band0");
        EXPECT_TRUE(p->LoadPresetSettings(preset));
        EXPECT_TRUE(p->DryWet100);
        EXPECT_FALSE(p->DryWet0);
        EXPECT_EQ(p->DryWet().v.f.value, 0.5);
    }
    // A state of the single-band layout: the effect's settings sit in the element.
    auto a = MakeAdapter(3);
    NXMLItem single("settings");
    single.SetAttribute("parametergain", "2.5");
    a->StoreSettings(NStorage{false, &single});
    EXPECT_EQ(a->BandCount, 1);
    EXPECT_EQ(EffectGain(*a, 0), 2.5);
}

}  // namespace

namespace {

// One thread moves the layout and the mix while another processes: every block sees one whole
// published snapshot (never a half-designed crossover), so the output stays finite and bounded.
TEST(MultiBandProcessing, SettingsMoveWhileAnotherThreadProcesses) {
    auto a = MakeAdapter(4);
    ASSERT_TRUE(a->Prepare(2, 48000.0, 128));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int32_t round = 0; !stop.load(); ++round) {
            a->MoveBandLimit(round % 3, 2.0 + 0.05 * (round % 30));
            a->BandGain(round % 4).v.f.value = (round % 13) - 6.0;
            a->CrossoverMode = round % 6;
            a->LinearPhaseCrossover = (round / 7) % 2 == 1;
            if (round % 11 == 0) {
                // The band count through the layout paste: it moves no effect settings, which the
                // plug-in's processing lock guards.
                NXMLItem layout("Settings");
                layout.SetIntegerAttribute("BandCount", 1 + round % 6);
                a->PasteBandLayout(layout);
            }
            a->OnGlobalChange(true);
        }
    });
    const Stereo in(128);
    std::vector<float> l(128), r(128);
    bool bounded = true;
    for (int32_t block = 0; block < 400; ++block) {
        const float* ins[2] = {in.l.data(), in.r.data()};
        float* outs[2] = {l.data(), r.data()};
        a->Process(ins, outs, 128);
        for (int32_t i = 0; i < 128; ++i) bounded = bounded && std::fabs(l[i]) < 100.0f && std::fabs(r[i]) < 100.0f;
    }
    stop = true;
    writer.join();
    EXPECT_TRUE(bounded);
}

}  // namespace

// Where processing cannot run, the host hears silence, not what its buffers held: a preparation that
// ran out of memory silences every block, and a band effect failing inside a block the rest of it.
TEST(MultiBandProcessing, AFailedPreparationOrBandEffectLeavesSilence) {
    constexpr int32_t n = 256;
    const auto run = [&](Adapter& a) {
        Stereo in(n), out(n);
        std::fill(out.l.begin(), out.l.end(), 0.7f);
        std::fill(out.r.begin(), out.r.end(), 0.7f);
        const float* ins[2] = {in.l.data(), in.r.data()};
        float* outs[2] = {out.l.data(), out.r.data()};
        a.Process(ins, outs, n);
        return out;
    };
    {
        auto a = MakeAdapter(2);
        bool prepared = true;
        {
            AllocationTestSupport::Failure failure(0);
            try {
                prepared = a->Prepare(2, 48000.0, 64);
            } catch (const std::bad_alloc&) {
                prepared = false;
            }
            EXPECT_TRUE(failure.Happened());
        }
        EXPECT_FALSE(prepared);
        const Stereo out = run(*a);
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(out.l[i], 0.0f) << i;
            ASSERT_EQ(out.r[i], 0.0f) << i;
        }
    }
    {
        auto a = std::make_unique<Adapter>();
        ASSERT_TRUE(a->CreateBandEffects(&FailingEffectInterface));
        a->CreateDefaultBands(1, true);
        ASSERT_TRUE(a->Prepare(2, 48000.0, 64));  // blocks run in pieces of 64
        FailingEffect::calls = 0;
        const Stereo in(n), out = run(*a);
        EXPECT_NEAR(out.l[10], in.l[10], 1e-5) << "the first piece is processed";
        for (int32_t i = 64; i < n; ++i) {
            ASSERT_EQ(out.l[i], 0.0f) << i;
            ASSERT_EQ(out.r[i], 0.0f) << i;
        }
    }
}
