#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/NBandEffectTestSupport.h"

namespace {

using SwitchesAdapter = NAudioEffectPluginToAudioPluginMultiBandAdapter;

// A tone in the middle of each of four default bands (split at 200, 1000 and 5000 Hz).
constexpr double SwitchesTones[4] = {60.0, 450.0, 2200.0, 12000.0};

// Counts what the adapter asks of the editor's band view.
class SwitchesView : public NMultiBandBandView {
public:
    void UpdateBandParameterDisplay() override { ++displays; }
    void ShowSelectedBand() override { ++selections; }
    void InvalidateBandGraph() override { ++redraws; }
    int32_t displays = 0, selections = 0, redraws = 0;
};

std::unique_ptr<SwitchesAdapter> SwitchesMakeAdapter(int32_t bands) {
    auto a = std::make_unique<SwitchesAdapter>();
    EXPECT_TRUE(a->CreateBandEffects(&NBandEffectTestSupport::PassEffectInterface));
    a->CreateDefaultBands(bands, true);
    a->SelectedBand = 0;
    return a;
}

// How loud a tone at frequency hz comes out of the adapter (output RMS over input RMS), measured
// after the crossover settled. Every output sample must be finite.
double SwitchesToneGain(SwitchesAdapter& a, double hz) {
    constexpr double rate = 48000.0;
    constexpr int32_t block = 256, settle = 8192, measured = 8192;
    EXPECT_TRUE(a.Prepare(1, rate, block));
    std::vector<float> in(block), out(block);
    double inSum = 0.0, outSum = 0.0;
    for (int32_t done = 0; done < settle + measured; done += block) {
        for (int32_t i = 0; i < block; ++i)
            in[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * hz * (done + i) / rate));
        const float* ins[1] = {in.data()};
        float* outs[1] = {out.data()};
        a.Process(ins, outs, block);
        for (int32_t i = 0; i < block; ++i) {
            EXPECT_TRUE(std::isfinite(out[i]));
            if (done < settle) continue;
            inSum += double(in[i]) * in[i];
            outSum += double(out[i]) * out[i];
        }
    }
    return std::sqrt(outSum / inSum);
}

}  // namespace

// Operations on the band switches, from a layout with nothing muted, soloed or bypassed and band 0
// edited: the switches, the edited band and whether the band display was refreshed afterwards; the
// band graph is redrawn once per click at least; the band levels (host parameters) stay untouched.
TEST(MultiBandSwitches, OperationsKeepSoloDerivedFromMutes) {
    struct Op {
        enum { Click, Solo, Unsolo, MuteDirectly } what;
        int32_t band, kind;
    };
    struct Case {
        const char* name;
        int32_t bands;
        std::vector<Op> ops;
        std::vector<bool> mute, solo, bypass;
        int32_t selected;
        bool displayed;
    };
    const auto click = [](int32_t band, int32_t kind) { return Op{Op::Click, band, kind}; };
    const Case cases[] = {
        {"no band muted: none soloed", 4, {}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, false},
        {"muting all others solos band 2",
         4,
         {click(0, 0), click(1, 0), click(3, 0)},
         {1, 1, 0, 1},
         {0, 0, 1, 0},
         {0, 0, 0, 0},
         0,
         true},
        {"soloing band 2 mutes the others and edits it",
         4,
         {click(2, 1)},
         {1, 1, 0, 1},
         {0, 0, 1, 0},
         {0, 0, 0, 0},
         2,
         true},
        {"solo again un-solos and unmutes all",
         4,
         {click(2, 1), click(2, 1)},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         2,
         true},
        {"soloing band 1 while band 2 is soloed",
         4,
         {click(2, 1), click(1, 1)},
         {1, 0, 1, 1},
         {0, 1, 0, 0},
         {0, 0, 0, 0},
         1,
         true},
        {"muting the last unmuted band ends the solo",
         4,
         {click(2, 1), click(2, 0)},
         {1, 1, 1, 1},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         2,
         true},
        {"every band muted: none soloed",
         3,
         {click(0, 0), click(1, 0), click(2, 0)},
         {1, 1, 1},
         {0, 0, 0},
         {0, 0, 0},
         0,
         true},
        {"one band never shows solo", 1, {click(0, 1)}, {0}, {0}, {0}, 0, true},
        {"bypass is independent of mute and solo",
         4,
         {click(2, 1), click(2, 2), click(0, 2)},
         {1, 1, 0, 1},
         {0, 0, 1, 0},
         {1, 0, 1, 0},
         2,
         true},
        {"bypass alone refreshes no display", 4, {click(3, 2)}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, 0, false},
        {"solo off unmutes every band",
         4,
         {{Op::Solo, 3, 0}, {Op::Unsolo, 0, 0}},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         0,
         true},
        {"a mute written by the band menu, then the solo states",
         4,
         {{Op::MuteDirectly, 0, 0}, {Op::MuteDirectly, 2, 0}, {Op::MuteDirectly, 3, 0}},
         {1, 0, 1, 1},
         {0, 1, 0, 0},
         {0, 0, 0, 0},
         0,
         true},
        {"another kind changes nothing",
         4,
         {click(1, 3), click(1, -1)},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         0,
         false},
        {"a band not in use changes nothing",
         3,
         {click(3, 0), click(-1, 1), click(6, 2), click(5, 1)},
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = SwitchesMakeAdapter(c.bands);
        SwitchesView view;
        a->SetBandView(&view);
        int32_t clicks = 0;
        for (const Op& op : c.ops) {
            switch (op.what) {
            case Op::Click:
                a->OnBandSwitch(op.band, op.kind);
                ++clicks;
                break;
            case Op::Solo: a->SetSolo(op.band, true); break;
            case Op::Unsolo: a->SetSolo(op.band, false); break;
            case Op::MuteDirectly:
                a->Mute[op.band] = !a->Mute[op.band];
                a->UpdateSoloStates();
                break;
            }
        }
        for (int32_t b = 0; b < c.bands; ++b) {
            EXPECT_EQ(a->Mute[b], c.mute[b]) << "band " << b;
            EXPECT_EQ(a->Solo[b], c.solo[b]) << "band " << b;
            EXPECT_EQ(a->Bypass[b], c.bypass[b]) << "band " << b;
            EXPECT_EQ(a->BandGain(b).v.f.value, 0.0);
            EXPECT_EQ(a->BandPanorama(b).v.f.value, 0.0);
        }
        EXPECT_EQ(a->SelectedBand, c.selected);
        EXPECT_EQ(view.displays > 0, c.displayed);
        EXPECT_GE(view.redraws, clicks);
    }
}

// Without an editor the edited band is stored as given; with one it is kept within -1 (none) and the
// last band in use, and the editor is told. Either way the change is flagged.
TEST(MultiBandSwitches, SelectBandClampsOnlyWithAnEditor) {
    struct Case {
        bool editor;
        int32_t band, selected;
    };
    const Case cases[] = {{false, 1, 1}, {false, 5, 5}, {false, 9, 9}, {false, -3, -3}, {true, 1, 1},
                          {true, 2, 2},  {true, 3, 2},  {true, 9, 2},  {true, -1, -1},  {true, -3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.editor ? "editor, band " : "no editor, band ") << c.band);
        auto a = SwitchesMakeAdapter(3);
        SwitchesView view;
        if (c.editor) a->SetBandView(&view);
        a->SelectedBandChanged = false;
        a->SelectBand(c.band);
        EXPECT_EQ(a->SelectedBand, c.selected);
        EXPECT_TRUE(a->SelectedBandChanged);
        EXPECT_EQ(view.selections, c.editor ? 1 : 0);
        EXPECT_EQ(view.redraws, c.editor ? 1 : 0);
    }
}

// After the clicks, a tone in the middle of each of four bands is heard exactly when its band is
// not muted (a bypassed pass-through band sounds like an active one); the output stays finite.
TEST(MultiBandSwitches, ProcessingMutesExactlyTheMutedBands) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> clicks;  // band, kind
        bool heard[4];
    };
    const Case cases[] = {
        {"nothing muted", {}, {1, 1, 1, 1}},
        {"band 1 soloed", {{1, 1}}, {0, 1, 0, 0}},
        {"solo moved to band 3", {{1, 1}, {3, 1}}, {0, 0, 0, 1}},
        {"solo ended", {{1, 1}, {1, 1}}, {1, 1, 1, 1}},
        {"bands 0 and 2 muted, 3 bypassed", {{0, 0}, {2, 0}, {3, 2}}, {0, 1, 0, 1}},
        {"all muted", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = SwitchesMakeAdapter(4);
        for (const auto& [band, kind] : c.clicks) a->OnBandSwitch(band, kind);
        for (int32_t b = 0; b < 4; ++b) {
            const double gain = SwitchesToneGain(*a, SwitchesTones[b]);
            if (c.heard[b])
                EXPECT_GT(gain, 0.7) << "band " << b;
            else
                EXPECT_LT(gain, 0.15) << "band " << b;
        }
    }
}

// Clicks on the GUI thread while blocks run on another: every block plays a published layout, the
// output stays finite, and the layout the clicks leave behind is the one heard afterwards.
TEST(MultiBandSwitches, ClicksWhileBlocksRun) {
    auto a = SwitchesMakeAdapter(4);
    ASSERT_TRUE(a->Prepare(1, 48000.0, 128));
    std::atomic<bool> stop{false};
    std::atomic<int32_t> unfinite{0};
    std::thread audio([&] {
        std::vector<float> in(128), out(128);
        for (int32_t k = 0; !stop.load(std::memory_order_relaxed); ++k) {
            for (int32_t i = 0; i < 128; ++i) in[i] = static_cast<float>(0.5 * std::sin(0.05 * (k * 128 + i)));
            const float* ins[1] = {in.data()};
            float* outs[1] = {out.data()};
            a->Process(ins, outs, 128);
            for (float v : out)
                if (!std::isfinite(v)) unfinite.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int32_t round = 0; round < 300; ++round) a->OnBandSwitch(round % 4, round % 3);
    stop.store(true, std::memory_order_relaxed);
    audio.join();
    EXPECT_EQ(unfinite.load(), 0);
    // Whatever mutes the clicks left, the solo flags agree with them.
    int32_t unmuted = 0;
    for (int32_t b = 0; b < 4; ++b) unmuted += a->Mute[b] ? 0 : 1;
    for (int32_t b = 0; b < 4; ++b) EXPECT_EQ(a->Solo[b], !a->Mute[b] && unmuted == 1) << "band " << b;
    for (int32_t b = 0; b < 4; ++b) {
        const double gain = SwitchesToneGain(*a, SwitchesTones[b]);
        if (a->Mute[b])
            EXPECT_LT(gain, 0.15) << "band " << b;
        else
            EXPECT_GT(gain, 0.7) << "band " << b;
    }
}
