// The product plug-in object: initialisation (channels, parameter order, preset slots), its saved
// state, program changes, audio through the whole plug-in and its life cycle.

#include "product/NOrvendelAudioEffectPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/AllocationTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "editor/morph/NMorphCommands.h"
#include "editor/settings/NSettingsCommands.h"
#include "editor/settings/NSettingsPluginLink.h"
#include "effect/NAdapterTestSupport.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/NCrossover.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NGuiTestSupport.h"
#include "hosts/NPluginObjectFactory.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/module/NModule.h"
#include "hosts/vst3/NAudioPluginVST3Adapter.h"
#include "plugin/NObservedLock.h"
#include "plugin/modulation/NModulationLocks.h"
#include "presets/NPluginPresetHooks.h"
#include "product/ProductPluginTestSupport.h"
#include "streams/NStorage.h"
#include "styles/NStyleTestSupport.h"
#include "testhost/QdVst3HostObjects.h"

namespace {

using NStringTestSupport::Utf8;

class ProductPlugin : public ProductPluginFixture {
protected:
    ProductPlugin() : ProductPluginFixture("qd-product-test") {}
};

std::string Names(const NStringList& names) {
    std::string out;
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (i > 0) out += '|';
        out += Utf8(names[i]);
    }
    return out;
}

// The plug-in's own thread switches slots off the audio thread, with or without an editor.
void WaitForSlot(NOrvendelAudioEffectPlugin& plugin, int32_t slot) {
    for (int32_t i = 0; i < 1000 && plugin.PresetSlots().Current() != slot; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(plugin.PresetSlots().Current(), slot);
}

// The module whose resources hold a compressed "npresets" of a "Preset", a "preset" and a "presets" item.
NModule* ProductPluginPresetModule() {
    auto* module = new NModule;
    auto library = NStyleTestSupport::Library(
        {{"npresets", "<presets><Preset name=\"a\"/><preset name=\"b\"/><presets name=\"c\"/></presets>", true}});
    NMemoryStream bytes;
    library->Save(bytes);
    bytes.Seek(0, NStream::FromStart);
    module->resources.Load(bytes);
    return module;
}

// The factory presets are read from the module's resources while the plug-in is made: the two preset items.
TEST_F(ProductPlugin, ConstructionLoadsTheModulesFactoryPresets) {
    DestroyModuleInstance();
    SetModuleFactory(&ProductPluginPresetModule);
    EnsureModuleCreated();
    ASSERT_NE(GetModule(), nullptr);
    {
        auto plugin = Construct();
        std::vector<std::string> names;
        for (int32_t i = 0; i < plugin->FactoryPresets().Count(); ++i)
            names.push_back(Utf8(plugin->FactoryPresets()[i]->GetAttributeOrDefault(NString("name"), NString())));
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    }
    DestroyModuleInstance();
    SetModuleFactory(nullptr);
}

TEST_F(ProductPlugin, ConstructionFixesTheProductsChoices) {
    auto plugin = Construct();
    EXPECT_EQ(plugin->defaultEditorMode, 1);
    EXPECT_FALSE(plugin->advanceSongPosition);
    EXPECT_TRUE(plugin->copyInPlaceInputs);
    EXPECT_EQ(plugin->UpsamplingFactor(), 1);
    EXPECT_TRUE(plugin->automationCompatibility) << "\"AutomationCompatibilityMode\" defaults to 1";
    EXPECT_EQ(Utf8(plugin->upsamplingValue.FormatValue()), "1x");
    plugin->upsamplingValue.Set(40);
    EXPECT_EQ(Utf8(plugin->upsamplingValue.FormatValue()), "16x");

    configuration.SetAutomationCompatibilityMode(256);  // only the low 8 bits count
    auto off = Construct();
    EXPECT_FALSE(off->automationCompatibility);
}

TEST_F(ProductPlugin, InitialisationNamesChannelsAndOrdersTheParameters) {
    configuration.SetAutomationCompatibilityMode(0);
    auto plugin = Make();
    EXPECT_EQ(Utf8(plugin->productName), "Quindrel");
    EXPECT_EQ(Utf8(plugin->makerName), "Orvendel");
    EXPECT_EQ(plugin->editorMinimalWidth, 660);
    EXPECT_EQ(plugin->editorMinimalHeight, 0);
    EXPECT_EQ(plugin->editorMode, 1);
    // Off in the bare object; the bands' registration asks for the host's transport before every block.
    EXPECT_TRUE(plugin->advanceSongPosition);
    EXPECT_TRUE(plugin->copyHostTransport);
    EXPECT_EQ(Names(plugin->inputChannelNames), "In L|In R");
    EXPECT_EQ(Names(plugin->outputChannelNames), "Out L|Out R");
    EXPECT_EQ(plugin->channelsPerGroup, 2);
    EXPECT_GE(plugin->maximumSubBlock, 1);
    for (int32_t b = 0; b < 6; ++b)
        EXPECT_EQ(Utf8(plugin->MultiBand().BandEffectHost(b)->Name()), "Quindrel") << "band effect " << b + 1;

    // The host parameters in list order, as runs of one kind: its prefix, or for the product's own
    // values their name (numbered ones by their family).
    struct Run {
        std::string label;
        int32_t count;
    };
    std::vector<Run> runs;
    const auto& list = plugin->Parameters();
    for (int32_t i = 0; i < list.Count(); ++i) {
        std::string label = Utf8(list[i]->prefix);
        if (label.empty()) {
            label = Utf8(list[i]->GetName(0));
            for (const char* family : {"Band gain ", "Band limit ", "Band panorama "})
                if (label.rfind(family, 0) == 0) label = std::string(family) + "*";
        }
        if (runs.empty() || runs.back().label != label) runs.push_back({label, 0});
        ++runs.back().count;
    }
    const Run expected[] = {
        {"Dry/wet", 1},
        {"Input gain", 1},
        {"Output gain", 1},
        {"Band gain *", 6},
        {"Band limit *", 5},
        {"Band 1", -1},
        {"Band 2", -1},
        {"Band 3", -1},
        {"Band 4", -1},
        {"Band 5", -1},
        {"Band 6", -1},
        {"LFO 1", 59},
        {"LFO 2", 59},
        {"LFO 3", 59},
        {"LFO 4", 59},
        {"MultiParameter 1", 14},
        {"MultiParameter 2", 14},
        {"MultiParameter 3", 14},
        {"MultiParameter 4", 14},
        {"MIDI controllers", 32 * 5},
        {"MIDI note controllers", 32 * 3},
        {"Preset trigger - previous", 1},
        {"Preset trigger - next", 1},
        {"Band panorama *", 6},
    };
    ASSERT_EQ(runs.size(), std::size(expected));
    for (size_t r = 0; r < runs.size(); ++r) {
        EXPECT_EQ(runs[r].label, expected[r].label) << r;
        if (expected[r].count >= 0) {
            EXPECT_EQ(runs[r].count, expected[r].count) << expected[r].label;
        }
    }
    for (int32_t b = 1; b < 6; ++b) EXPECT_EQ(runs[5 + b].count, runs[5].count) << "every band exposes the same";
    EXPECT_EQ(list[2]->userValue, 1) << "\"Output gain\"";
    EXPECT_EQ(list[list.Count() - 7]->userValue, 73) << "\"Preset trigger - next\"";

    // By host index: the first three and the last six, in number order.
    const int32_t count = plugin->GetParameterCount();
    EXPECT_EQ(Utf8(plugin->GetParameterName(0)), "Dry/wet");
    EXPECT_EQ(Utf8(plugin->GetParameterName(1)), "Input gain");
    EXPECT_EQ(Utf8(plugin->GetParameterName(2)), "Output gain");
    for (int32_t b = 0; b < 6; ++b)
        EXPECT_EQ(Utf8(plugin->GetParameterName(count - 6 + b)), std::string("Band panorama ") + std::to_string(b + 1));
    // Band k's parameters carry the prefix "Band k" in their identifiers; those of bands beyond the band
    // count (3 by default) are not in use.
    const int32_t perBand = runs[5].count;
    for (int32_t b = 0; b < 6; ++b) {
        const int32_t index = list[14 + b * perBand]->firstIndex;
        EXPECT_EQ(Utf8(plugin->GetParameterID(index)).rfind(std::string("Band ") + std::to_string(b + 1) + " ", 0), 0u)
            << b;
        EXPECT_EQ(plugin->IsParameterAvailable(index), b < 3) << b;
    }
    EXPECT_TRUE(plugin->IsParameterAvailable(0));
}

TEST_F(ProductPlugin, SurroundNamesEightChannelsPerGroup) {
    configuration.SetSurroundEnabled(true);
    auto plugin = Make();
    EXPECT_EQ(Names(plugin->inputChannelNames), "In 0|In 1|In 2|In 3|In 4|In 5|In 6|In 7");
    EXPECT_EQ(Names(plugin->outputChannelNames), "Out 0|Out 1|Out 2|Out 3|Out 4|Out 5|Out 6|Out 7");
    EXPECT_EQ(plugin->channelsPerGroup, 8);
    configuration.SetSurroundEnabled(false);
    EXPECT_EQ(plugin->channelsPerGroup, 8) << "an existing instance keeps its channels";
}

TEST_F(ProductPlugin, AllEightSlotsStartWithTheInitialSettings) {
    auto plugin = Make();
    NPresetSlots& slots = plugin->PresetSlots();
    EXPECT_EQ(slots.Current(), 0);
    EXPECT_EQ(slots.Requested(), 0);
    EXPECT_EQ(slots.Previous(), -1);
    const std::string first = Utf8(slots.Slot(0).GetAttributeOrDefault("BandCount", "missing"));
    EXPECT_EQ(first, "3");
    for (int32_t i = 1; i < NPresetSlots::Count; ++i) {
        EXPECT_EQ(Utf8(slots.Slot(i).GetAttributeOrDefault("BandCount", "missing")), first);
        EXPECT_EQ(slots.Slot(i).SubItemCount(), slots.Slot(0).SubItemCount());
    }
}

TEST_F(ProductPlugin, StateRoundTrip) {
    auto saved = Make();
    saved->upsamplingValue.Set(4);
    saved->UpdateUpsamplingFactor();
    saved->SetHighQualityUpsampling(false);
    saved->automaticGainCompensation = true;
    saved->RequestPreset(2);
    WaitForSlot(*saved, 2);

    NXMLItem state(NString("settings"));
    saved->Store(NStorage{true, &state});
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault("upsampling", "")), "4");
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault("hqupsampling", "")), "0");
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault("AGC", "")), "1");
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault("PresetIndex", "")), "2");
    for (int32_t i = 0; i < NPresetSlots::Count; ++i)
        EXPECT_EQ(state.FindSubItem(NPresetSlots::ElementName(i)) != nullptr, i != 2) << i;
    // Then the adapter's state: its own keys, the multiband settings with the bands' effects, and the
    // modulators inside.
    EXPECT_TRUE(state.HasAttribute("Version"));
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault("BandCount", "")), "3");
    EXPECT_NE(state.FindSubItem("band2"), nullptr);
    EXPECT_NE(state.FindSubItem("LFOs"), nullptr);
    ASSERT_NE(state.FindSubItem("Preset0"), nullptr);
    EXPECT_NE(state.FindSubItem("Preset0")->FindSubItem("LFOs"), nullptr) << "a slot holds the whole settings";

    auto loaded = Make();
    loaded->Store(NStorage{false, &state});
    EXPECT_EQ(loaded->UpsamplingFactor(), 4);
    EXPECT_FALSE(loaded->HighQualityUpsampling());
    EXPECT_TRUE(loaded->automaticGainCompensation);
    EXPECT_EQ(loaded->PresetSlots().Current(), 2);
    EXPECT_EQ(loaded->PresetSlots().Requested(), 2);

    // Missing keys: high quality switches on, the factor and AGC stay; a factor out of range is limited.
    NXMLItem sparse(NString("settings"));
    loaded->Store(NStorage{false, &sparse});
    EXPECT_TRUE(loaded->HighQualityUpsampling());
    EXPECT_EQ(loaded->UpsamplingFactor(), 4);
    EXPECT_TRUE(loaded->automaticGainCompensation);
    sparse.SetAttribute("upsampling", "40");
    loaded->Store(NStorage{false, &sparse});
    EXPECT_EQ(loaded->UpsamplingFactor(), 16);
    sparse.SetAttribute("upsampling", "-3");
    loaded->Store(NStorage{false, &sparse});
    EXPECT_EQ(loaded->UpsamplingFactor(), 1);
}

// A modulator's preset position is its preset manager's: saved with the state and given back to the
// manager of the plug-in that loads it; a state without it leaves the manager's index as it was.
TEST_F(ProductPlugin, ModulatorPresetPositionsTravelWithTheState) {
    auto saved = Make();
    saved->Presets().Modulator[1].CurrentPresetIndex = 2;  // stepped forward twice
    NXMLItem state(NString("settings"));
    saved->Store(NStorage{true, &state});
    NXMLItem* lfos = state.FindSubItem("LFOs");
    ASSERT_NE(lfos, nullptr);
    NXMLItem* second = lfos->FindSubItem("LFO1");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Utf8(second->GetAttributeOrDefault("CurrentPresetIndex", "")), "2");

    auto loaded = Make();
    loaded->Store(NStorage{false, &state});
    EXPECT_EQ(loaded->Presets().Modulator[1].CurrentPresetIndex, 2);
    second->RemoveAttribute(NString("CurrentPresetIndex"));
    loaded->Presets().Modulator[1].CurrentPresetIndex = 1;
    loaded->Store(NStorage{false, &state});
    EXPECT_EQ(loaded->Presets().Modulator[1].CurrentPresetIndex, 1);
}

TEST_F(ProductPlugin, ProgramChangesSwitchSlotsAndTheirSettings) {
    auto plugin = Make();
    NParameterInfo& gain = plugin->MultiBand().BandGain(0);
    const double initial = gain.v.f.value;
    gain.v.f.value = 6.0;  // slot A's live settings

    plugin->ProcessProgramChange(0, 0.0, 0, 9);
    EXPECT_EQ(plugin->PresetSlots().Requested(), 1);
    WaitForSlot(*plugin, 1);
    EXPECT_EQ(plugin->PresetSlots().Previous(), 0);
    EXPECT_DOUBLE_EQ(gain.v.f.value, initial) << "slot B holds the initial settings";

    plugin->ProcessProgramChange(0, 0.0, 0, 8);
    WaitForSlot(*plugin, 0);
    EXPECT_EQ(plugin->PresetSlots().Previous(), 1);
    EXPECT_DOUBLE_EQ(gain.v.f.value, 6.0) << "slot A kept what was live when it was left";
    EXPECT_FALSE(plugin->OnChangePreset()) << "nothing requested";
}

// Presets, the slots A to H, the settings clipboard and the random button's undo go through the same
// settings store as the saved state, and keep every setting as it does: with every host parameter at a
// random value (three bands active, the modulators' targets disabled), each way there and back leaves
// every parameter reading what it read. The two preset triggers belong to the host's state alone.
TEST_F(ProductPlugin, PresetsSlotsClipboardAndUndoKeepEverySetting) {
    using Plugin = NOrvendelAudioEffectPlugin;
    struct Way {
        const char* name;
        // Carries from's settings there and back; answers the plug-in that holds them afterwards.
        std::function<Plugin&(Plugin& from, Plugin& other)> carry;
    };
    const Way ways[] = {
        {"whole-plug-in preset",
         [](Plugin& from, Plugin& other) -> Plugin& {
             NXMLItem preset(NString("preset"));
             preset.SetAttribute(NString("name"), NString("Everything"));
             using Hooks = NPresetHooks<NAudioEffectPluginToAudioPluginAdapter>;
             EXPECT_TRUE(Hooks::Save(from, preset, 0, nullptr, true));
             EXPECT_TRUE(Hooks::Load(other, preset, nullptr));
             return other;
         }},
        {"slot B and back to A",
         [](Plugin& from, Plugin&) -> Plugin& {
             from.RequestPreset(1);
             WaitForSlot(from, 1);
             from.RequestPreset(0);
             WaitForSlot(from, 0);
             return from;
         }},
        {"settings clipboard",
         [](Plugin& from, Plugin& other) -> Plugin& {
             NGuiTestSupport::Session session(new NTestStyle);
             NSettingsPluginLink copy(from, from.MultiBand(), NPluginConfiguration(NString("unused")));
             NSettingsPluginLink paste(other, other.MultiBand(), NPluginConfiguration(NString("unused")));
             OnCopySettings(copy);
             OnPasteSettings(paste);
             return other;
         }},
        {"random button and its undo, without the parameter values kept beside",
         [](Plugin& from, Plugin&) -> Plugin& {
             NRandomButtonLink link;
             link.plugin = &from;
             link.snapshot = &from.randomSnapshot;
             link.snapshotSet = &from.randomSnapshotSet;
             link.generateRandomSettings = [&](double amount) { from.GenerateRandomSettings(amount); };
             RunRandomButton(link, NSystemEvent::Ctrl);
             RunRandomButton(link, NSystemEvent::Shift);
             return from;
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto from = Make();
        auto other = Make();
        std::mt19937 random(75);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        const int32_t count = from->GetParameterCount();
        for (int32_t i = 0; i < count; ++i) from->SetParameter(i, uniform(random), false);
        std::vector<double> before;
        for (int32_t i = 0; i < count; ++i) before.push_back(from->GetParameter(i));

        Plugin& after = way.carry(*from, *other);
        int32_t differing = 0;
        for (int32_t i = 0; i < count; ++i) {
            const std::string id = Utf8(after.GetParameterID(i));
            if (id.rfind("Preset trigger", 0) == 0) continue;
            const double read = after.GetParameter(i);
            if (std::fabs(read - before[static_cast<size_t>(i)]) <= 1e-6) continue;
            if (++differing <= 10) ADD_FAILURE() << id << ": " << read << ", not " << before[static_cast<size_t>(i)];
        }
        EXPECT_EQ(differing, 0) << "parameters that read otherwise";
    }
}

// Stereo blocks through ProcessAudio.
struct Blocks {
    explicit Blocks(int32_t n) : n(n), in(2, std::vector<float>(n)), out(2, std::vector<float>(n)) {
        for (int32_t c = 0; c < 2; ++c) {
            inPointers[c] = in[c].data();
            outPointers[c] = out[c].data();
        }
    }
    void Sine(int32_t block, double frequency) {
        for (int32_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(block * n + i) / 48000.0;
            in[0][i] = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979323846 * frequency * t));
            in[1][i] = in[0][i];
        }
    }
    int32_t n;
    std::vector<std::vector<float>> in, out;
    float* inPointers[NAudioPlugin::MaxPositions] = {};
    float* outPointers[NAudioPlugin::MaxPositions] = {};
};

TEST_F(ProductPlugin, AudioIsFiniteChangedAndAllocatesNothingOnceRunning) {
    auto plugin = Make();
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    plugin->InitProcessing();

    Blocks blocks(512);
    double difference = 0.0, energy = 0.0;
    int32_t allocations = 0;
    for (int32_t block = 0; block < 40; ++block) {
        blocks.Sine(block, 440.0);
        if (block == 10) {
            AllocationTestSupport::Counter counter;
            for (int32_t again = 0; again < 20; ++again, ++block) {
                blocks.Sine(block, 440.0);
                plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
            }
            allocations = counter.Count();
        }
        plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < blocks.n; ++i) {
                ASSERT_TRUE(std::isfinite(blocks.out[c][i])) << "block " << block << " channel " << c;
                difference += std::fabs(static_cast<double>(blocks.out[c][i]) - blocks.in[c][i]);
                energy += std::fabs(static_cast<double>(blocks.in[c][i]));
            }
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(difference, 0.1 * energy) << "the ring modulator changes the signal audibly";

    // A host change of "Output gain" to its minimum, -24 dB, reaches the audio path.
    auto level = [&](int32_t from) {
        double sum = 0.0;
        for (int32_t block = from; block < from + 8; ++block) {
            blocks.Sine(block, 440.0);
            plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
            if (block >= from + 4)  // after the gain ramp
                for (int32_t i = 0; i < blocks.n; ++i) sum += static_cast<double>(blocks.out[0][i]) * blocks.out[0][i];
        }
        return sum;
    };
    const double before = level(40);
    const int32_t outputGain = plugin->FindParameterByID("Output gain");
    ASSERT_GE(outputGain, 0);
    plugin->SetParameter(outputGain, 0.0, false);
    const double after = level(48);
    EXPECT_NEAR(after / before, std::pow(10.0, -24.0 / 10.0), 0.01);
}

// A host block longer than the multiband layer's buffers still ramps a changed level across the whole
// block: one band played dry, "Output gain" from 0 dB to -24 dB before a block of 8192 samples.
TEST_F(ProductPlugin, ALevelChangeRampsAcrossTheWholeOfALongHostBlock) {
    auto plugin = Make();
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    plugin->InitProcessing();
    NAudioEffectPluginToAudioPluginMultiBandAdapter& bands = plugin->MultiBand();
    bands.CreateDefaultBands(1, true);
    bands.DryWet0 = true;
    bands.OnGlobalChange(false);

    Blocks blocks(8192);
    for (int32_t c = 0; c < 2; ++c) std::fill(blocks.in[c].begin(), blocks.in[c].end(), 0.5f);
    plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
    ASSERT_NEAR(blocks.out[0][100], 0.5f, 1e-6f);
    plugin->SetParameter(plugin->FindParameterByID("Output gain"), 0.0, false);
    plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
    const double end = std::pow(10.0, -24.0 / 20.0);
    for (int32_t i : {0, 1024, 2047, 2048, 4096, 6144, 8191}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(blocks.out[0][i] / 0.5, 1.0 + (end - 1.0) * i / 8192.0, 1e-4);
        EXPECT_EQ(blocks.out[1][i], blocks.out[0][i]);
    }
    plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
    EXPECT_NEAR(blocks.out[0][0] / 0.5, end, 1e-5) << "the next block holds the new level";
}

// A burst of NaN and infinite samples, or of the largest finite ones, in one channel of a sine, through
// every crossover mode with every band's effect at work: every output sample of both channels after the
// burst's end plus the plug-in's latency is finite (the crossovers and filters forget the burst).
TEST_F(ProductPlugin, NonFiniteInputLeavesNoTraceInAnyCrossoverMode) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float most = std::numeric_limits<float>::max();
    const struct {
        const char* name;
        std::vector<float> samples;
    } bursts[] = {
        {"NaN and infinities", {nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, inf, -inf, nan}},
        {"the largest floats", {most, -most, most, most, -most}},
    };
    constexpr int32_t block = 512, burstBlock = 3, burstAt = 100;
    for (int32_t mode = 0; mode <= NAudioFilters::CrossoverTypeCount; ++mode) {
        const bool linearPhase = mode == NAudioFilters::CrossoverTypeCount;  // after the IIR slopes
        for (const auto& burst : bursts) {
            auto plugin = Make();
            NAudioEffectPluginToAudioPluginMultiBandAdapter& bands = plugin->MultiBand();
            bands.CrossoverMode = linearPhase ? NAudioFilters::Crossover24dB : mode;
            bands.LinearPhaseCrossover = linearPhase;
            bands.OnGlobalChange(true);
            plugin->SetSampleRate(48000);
            plugin->SetRequestedChannels(2, 2);
            plugin->InitProcessing();
            const int32_t latency = plugin->GetTotalLatency();
            if (linearPhase) {
                EXPECT_GE(latency, LinearPhaseLatency);
            }
            const int64_t burstEnd = int64_t{burstBlock} * block + burstAt + static_cast<int64_t>(burst.samples.size());
            const int64_t clean = burstEnd + latency;
            Blocks blocks(block);
            const int32_t count = static_cast<int32_t>(clean / block) + 4;
            for (int32_t b = 0; b < count; ++b) {
                blocks.Sine(b, 440.0);
                if (b == burstBlock)
                    std::copy(burst.samples.begin(), burst.samples.end(), blocks.in[0].begin() + burstAt);
                plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
                for (int32_t c = 0; c < 2; ++c) {
                    for (int32_t i = 0; i < block; ++i) {
                        if (int64_t{b} * block + i < clean) continue;
                        ASSERT_TRUE(std::isfinite(blocks.out[c][i]))
                            << burst.name << ", mode " << mode << ", channel " << c << ", sample "
                            << int64_t{b} * block + i << " (finite from " << clean << ")";
                    }
                }
            }
        }
    }
}

// A band effect that declares a MIDI receiver (counting program changes) and a block limit of 64.
class MIDIBandEffect : public NAudioEffectPlugin {
public:
    struct Receiver : NMIDIProcessor {
        void ProcessProgramChange(int32_t, double, uint8_t, uint8_t) override { ++programs; }
        int32_t programs = 0;
    };
    MIDIBandEffect() {
        Description().field64 = reinterpret_cast<intptr_t>(&receiver);
        Description().fields2[2] = 64;
    }
    void Process(NProcessingContext*, float* const* in, float* const* out, int32_t n) override {
        for (int32_t c = 0; c < Channels(); ++c) std::copy(in[c], in[c] + n, out[c]);
    }
    Receiver receiver;
};

int64_t MIDIBandEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<MIDIBandEffect>(instance, opcode, args);
}

TEST_F(ProductPlugin, BandEffectsHearTheirOwnMIDIChannelAndTheUpperTen) {
    auto plugin = Construct();
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &MIDIBandEffectInterface, 660, 0));
    EXPECT_EQ(plugin->EffectBlockLimit(), 64) << "the smallest block the bands' effects take";
    auto programs = [&] {
        std::string counts;
        for (int32_t b = 0; b < 6; ++b)
            counts +=
                std::to_string(static_cast<MIDIBandEffect*>(plugin->MultiBand().BandEffect(b))->receiver.programs);
        return counts;
    };
    plugin->ProcessProgramChange(0, 0.0, 2, 1);  // MIDI channel 3
    EXPECT_EQ(programs(), "001000");
    plugin->ProcessProgramChange(0, 0.0, 9, 1);  // MIDI channel 10
    EXPECT_EQ(programs(), "112111");
    plugin->ProcessProgramChange(0, 0.0, 6, 1);  // MIDI channel 7: the first channel every band hears
    EXPECT_EQ(programs(), "223222");
}

// A band effect that passes its input.
class PassBandEffect : public NAudioEffectPlugin {
public:
    PassBandEffect() { Description().fields2[2] = 4096; }
    void Process(NProcessingContext*, float* const* in, float* const* out, int32_t n) override {
        for (int32_t c = 0; c < Channels(); ++c) std::copy(in[c], in[c] + n, out[c]);
    }
};

int64_t PassBandEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<PassBandEffect>(instance, opcode, args);
}

// Host changes of the layout parameters on the thread that runs the blocks (as a host applies them
// between a block's parameter segments) wait for no settings operation, allocate nothing and are
// heard at once (levels) or after the preset-switch thread's next look (band limits); a change on
// another thread is designed before it returns.
TEST_F(ProductPlugin, HostLayoutChangesOnTheAudioThreadNeitherWaitNorAllocate) {
    auto plugin = Construct();
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &PassBandEffectInterface, 660, 0));
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    plugin->InitProcessing();
    ASSERT_EQ(plugin->MultiBand().BandCount, 3) << "limits at 200 Hz and 2 kHz";
    const int32_t outputGain = plugin->FindParameterByID("Output gain");
    const int32_t lowGain = plugin->FindParameterByID("Band gain 1");
    const int32_t lowLimit = plugin->FindParameterByID("Band limit 1");
    ASSERT_GE(std::min({outputGain, lowGain, lowLimit}), 0);
    // 1 kHz sits in the middle band; the power of the last of count blocks.
    Blocks blocks(512);
    int32_t block = 0;
    auto power = [&](int32_t count) {
        double sum = 0.0;
        for (int32_t i = 0; i < count; ++i, ++block) {
            blocks.Sine(block, 1000.0);
            plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
            sum = 0.0;
            for (int32_t k = 0; k < blocks.n; ++k) sum += static_cast<double>(blocks.out[0][k]) * blocks.out[0][k];
        }
        return sum;
    };
    const double full = power(20);
    ASSERT_GT(full, 0.0);

    // A long settings operation on another thread holds the multiband layer's settings lock
    // meanwhile.
    std::atomic<bool> held{false}, release{false};
    std::thread settings([&] {
        NSynchronizerHolder hold(plugin->MultiBand().SettingsLock());
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    int32_t allocations = 0;
    double quieter = 0.0, lowBandDown = 0.0;
    {
        AllocationTestSupport::Counter counter;
        plugin->SetParameter(outputGain, 0.0, false);  // -24 dB
        quieter = power(2);                            // past the one-block ramp
        plugin->SetParameter(lowGain, 0.0, false);     // -24 dB in the band below 200 Hz
        plugin->SetParameter(lowLimit, (std::log10(1800.0) - std::log10(20.0)) / 3.0, false);
        lowBandDown = power(8);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_NEAR(quieter / full, std::pow(10.0, -24.0 / 10.0), 0.01) << "the output gain within one block";
    EXPECT_NEAR(lowBandDown / full, std::pow(10.0, -24.0 / 10.0), 0.01)
        << "the limit waits for its design while the settings lock is held";
    EXPECT_TRUE(plugin->MultiBand().RedesignPending());

    release = true;
    settings.join();
    for (int32_t i = 0; i < 500 && plugin->MultiBand().RedesignPending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(plugin->MultiBand().RedesignPending()) << "the preset-switch thread designs the limit";
    // 1 kHz now falls below the 1.8 kHz limit, in the band 24 dB down.
    EXPECT_LT(power(8) / full, std::pow(10.0, -24.0 / 10.0) * 0.1);

    // Back to 200 Hz from another thread: designed before the call returns.
    std::thread([&] { plugin->SetParameter(lowLimit, (std::log10(200.0) - std::log10(20.0)) / 3.0, false); }).join();
    EXPECT_FALSE(plugin->MultiBand().RedesignPending());
    EXPECT_NEAR(power(8) / full, std::pow(10.0, -24.0 / 10.0), 0.01);
}

// What the test thread saw of the layer at its first release of the plug-in's processing lock.
struct FirstHoldWatch {
    static inline NSynchronizer* lock = nullptr;
    static inline NAudioEffectPluginToAudioPluginMultiBandAdapter* layer = nullptr;
    static inline thread_local int depth = 0;
    static inline thread_local int holds = 0;
    static inline thread_local bool pendingAtFirstRelease = false;
    static void Observe(NSynchronizer* taken, bool take) {
        if (taken != lock) return;
        if (take) {
            if (depth++ == 0) ++holds;
        } else if (--depth == 0 && holds == 1) {
            pendingAtFirstRelease = layer->RedesignPending();
        }
    }
};

// A VST3 host sets a band limit on the controller and takes the state before a block came: the limit is
// written first, under the processing lock, and its crossover is designed after that lock is released (by
// the preset-switch thread), not under it, where the blocks would wait for the design.
TEST_F(ProductPlugin, AStateTakenBeforeABlockWritesAHeldBandLimitWithoutDesigningUnderTheLock) {
    auto owned = Make();
    NOrvendelAudioEffectPlugin& plugin = *owned;
    const int32_t lowLimit = plugin.FindParameterByID("Band limit 1");
    ASSERT_GE(lowLimit, 0);
    NInstanceCount::Acquire();  // given back by the adapter's destructor
    auto* vst3 = new NAudioPluginVST3Adapter(std::move(owned));
    ASSERT_EQ(vst3->initialize(nullptr), Vst3ResultOk);
    const double value = plugin.GetParameter(lowLimit) < 0.5 ? 0.6 : 0.4;
    ASSERT_EQ(vst3->setParamNormalized(static_cast<Vst3ParamId>(lowLimit), value), Vst3ResultOk);

    FirstHoldWatch::lock = plugin.NAudioPlugin::ProcessingLock();
    FirstHoldWatch::layer = &plugin.MultiBand();
    QdVst3MemoryStream stream;
    SetLockObserver(&FirstHoldWatch::Observe);
    const Vst3Result saved = vst3->getState(&stream);
    SetLockObserver(nullptr);
    EXPECT_EQ(saved, Vst3ResultOk);
    EXPECT_NEAR(plugin.GetParameter(lowLimit), value, 1e-6);
    ASSERT_GE(FirstHoldWatch::holds, 1);
    EXPECT_TRUE(FirstHoldWatch::pendingAtFirstRelease) << "the crossover was designed under the processing lock";
    for (int32_t i = 0; i < 500 && plugin.MultiBand().RedesignPending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(plugin.MultiBand().RedesignPending()) << "the preset-switch thread designs the limit";
    vst3->release();
}

// Whether the next block was to take every value at once when a load first took the processing lock.
struct UnsmoothedAtFirstHold {
    static inline NOrvendelAudioEffectPlugin* plugin = nullptr;
    static inline thread_local int holds = 0;
    static inline thread_local bool requested = false;
    static void Observe(NSynchronizer* lock, bool taken) {
        if (!taken || plugin == nullptr || lock != plugin->NAudioPlugin::ProcessingLock()) return;
        if (holds++ == 0) requested = plugin->NoSmoothingRequested();
    }
};

// Settings pasted while the plug-in runs: a block that starts before the paste takes the processing lock
// plays the old values, so the request to take the pasted values at once is made only after they are read,
// and the next block still finds it.
TEST_F(ProductPlugin, PastedSettingsAskForUnsmoothedValuesOnlyOnceTheyAreRead) {
    NGuiTestSupport::Session session(new NTestStyle);
    auto plugin = Make();
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    plugin->InitProcessing();
    NSettingsPluginLink link(*plugin, plugin->MultiBand(), NPluginConfiguration(NString("unused")));
    OnCopySettings(link);
    Blocks blocks(256);
    plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);  // uses up any request
    ASSERT_FALSE(plugin->NoSmoothingRequested());

    UnsmoothedAtFirstHold::plugin = plugin.get();
    SetLockObserver(&UnsmoothedAtFirstHold::Observe);
    OnPasteSettings(link);
    SetLockObserver(nullptr);
    ASSERT_GE(UnsmoothedAtFirstHold::holds, 1);
    EXPECT_FALSE(UnsmoothedAtFirstHold::requested) << "a block before the reads would use the request up";
    EXPECT_TRUE(plugin->NoSmoothingRequested());
}

// The host moves a band limit on its audio thread between blocks, where the change is only marked, while
// the preset-switch thread designs the crossover: the design reads the limits only under the processing
// lock the host writes them under (a ThreadSanitizer build reports any other read), and the last limit is
// the one designed.
TEST_F(ProductPlugin, APresetThreadDesignMeetsHostLimitChangesOnlyUnderTheLock) {
    auto plugin = Construct();
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &PassBandEffectInterface, 660, 0));
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    plugin->InitProcessing();
    const int32_t lowLimit = plugin->FindParameterByID("Band limit 1");
    ASSERT_GE(lowLimit, 0);
    std::thread audio([&] {
        Blocks blocks(256);
        for (int32_t i = 0; i < 60; ++i) {
            blocks.Sine(i, 1000.0);
            plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
            plugin->SetParameter(lowLimit, 0.2 + 0.1 * (i % 4), false);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    audio.join();
    for (int32_t i = 0; i < 500 && plugin->MultiBand().RedesignPending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(plugin->MultiBand().RedesignPending());
    EXPECT_DOUBLE_EQ(plugin->GetParameter(lowLimit), 0.2 + 0.1 * 3);
}

// Band edits in the editor, state loads, preset switches and processing initialisations on threads of
// their own while the host plays: all of them take the plug-in's locks in one order (a ThreadSanitizer
// build reports any two that do not), none deadlocks, the audio stays finite and the layout ends
// consistent.
TEST_F(ProductPlugin, BandEditsStateLoadsPresetSwitchesAndInitialisationsTogether) {
    auto plugin = Make();
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    plugin->InitProcessing();
    NAudioEffectPluginToAudioPluginMultiBandAdapter& bands = plugin->MultiBand();
    NXMLItem fourBands(NString("settings"));
    bands.CreateDefaultBands(4, true);
    plugin->Store(NStorage{true, &fourBands});
    bands.CreateDefaultBands(2, true);

    constexpr int32_t rounds = 20;
    std::atomic<int32_t> running{4};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {  // the editor
        for (int32_t i = 0; i < rounds; ++i) {
            bands.InsertBand(0, std::log10(150.0), false);
            bands.InsertBand(0, std::log10(60.0), true);
            bands.DeleteBand(1);
            bands.CreateDefaultBands(1 + i % 6, true);
        }
        --running;
    });
    threads.emplace_back([&] {  // the host restoring a project
        for (int32_t i = 0; i < rounds; ++i) plugin->Store(NStorage{false, &fourBands});
        --running;
    });
    threads.emplace_back([&] {  // the slot selector
        for (int32_t i = 0; i < rounds; ++i) {
            plugin->RequestPreset(i % NPresetSlots::Count);
            plugin->OnChangePreset();
        }
        --running;
    });
    threads.emplace_back([&] {  // the host activating processing
        for (int32_t i = 0; i < rounds; ++i) plugin->InitProcessing();
        --running;
    });

    Blocks blocks(256);
    bool finite = true;
    for (int32_t block = 0; running > 0; ++block) {
        blocks.Sine(block, 1000.0);
        plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
        for (int32_t c = 0; c < 2; ++c)
            for (const float v : blocks.out[c]) finite = finite && std::isfinite(v);
    }
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(finite);
    ASSERT_GE(bands.BandCount, 1);
    ASSERT_LE(bands.BandCount, NOrvendelAudioEffectPlugin::BandCount);
    for (int32_t i = 1; i + 1 < bands.BandCount; ++i)
        EXPECT_GT(bands.BandLimit(i).v.f.value, bands.BandLimit(i - 1).v.f.value) << i;
}

// A host adapter that records the parameters the plug-in sends.
class RecordingHost : public NAudioPluginAdapter {
public:
    RecordingHost() { sent.reserve(4096); }
    int64_t SendAutomation(int32_t index, double) override {
        sent.push_back(index);
        return 0;
    }
    void SendBypassAutomation() override {}
    void GenerateMIDIEvent(int32_t, const uint8_t[4]) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t, int32_t) override { return false; }
    bool Sent(int32_t index) const { return std::find(sent.begin(), sent.end(), index) != sent.end(); }
    std::vector<int32_t> sent;
};

// A host adapter that records the threads the plug-in sends its parameter edits from.
class ThreadRecordingHost : public RecordingHost {
public:
    int64_t SendAutomation(int32_t index, double value) override {
        std::lock_guard<std::mutex> hold(lock);
        threads.push_back(std::this_thread::get_id());
        return RecordingHost::SendAutomation(index, value);
    }
    std::mutex lock;
    std::vector<std::thread::id> threads;
};

// A program change is applied on the plug-in's preset-switch thread; the host hears of the new values
// from the GUI thread, at the editor's next update, never from that thread.
TEST_F(ProductPlugin, AProgramChangeIsToldToTheHostOnTheGuiThread) {
    ThreadRecordingHost host;
    NAdapterTestSupport::TestEditor editor;
    auto plugin = Make();
    plugin->SetAdapter(&host);
    plugin->ProcessProgramChange(0, 0.0, 0, 9);
    WaitForSlot(*plugin, 1);
    // Two more looks of the switch thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    {
        std::lock_guard<std::mutex> hold(host.lock);
        EXPECT_TRUE(host.threads.empty()) << host.threads.size() << " edits from the switch thread";
    }
    plugin->SetEditorView(&editor);
    plugin->ProcessUpdate();  // the editor's timer, on this thread
    {
        std::lock_guard<std::mutex> hold(host.lock);
        EXPECT_EQ(static_cast<int32_t>(host.threads.size()), plugin->GetParameterCount());
        for (const std::thread::id id : host.threads) EXPECT_EQ(id, std::this_thread::get_id());
        host.threads.clear();
    }
    plugin->ProcessUpdate();  // told once
    {
        std::lock_guard<std::mutex> hold(host.lock);
        EXPECT_TRUE(host.threads.empty());
    }
    plugin->SetEditorView(nullptr);
    plugin->SetAdapter(nullptr);
}

TEST_F(ProductPlugin, EditorChangesOfABandEffectParameterTakeTheOtherBandsAlong) {
    RecordingHost host;
    NAdapterTestSupport::TestEditor editor;
    auto plugin = Make();  // three bands
    plugin->SetAdapter(&host);
    plugin->SetEditorView(&editor);
    // The same effect parameter (a depth) in bands 1 to 5, and a band gain (no band effect's).
    int32_t inBand[6] = {};
    for (int32_t b = 1; b <= 5; ++b) {
        inBand[b] = plugin->FindParameterByID(NString(("Band " + std::to_string(b) + " Depth (Oscillator 1)").c_str()));
        ASSERT_GE(inBand[b], 0) << b;
    }
    const int32_t bandGain = plugin->FindParameterByID("Band gain 2");
    ASSERT_GE(bandGain, 0);

    struct Case {
        const char* name;
        bool link, alt;
        int32_t changed;        // the parameter the user moved
        const char* followers;  // bands 1 to 5 whose parameter follows it: '1' follows
    };
    const Case cases[] = {
        {"link on", true, false, inBand[2], "10100"},
        {"Alt held", false, true, inBand[2], "10100"},
        {"neither", false, false, inBand[2], "00000"},
        {"a band not in use", true, false, inBand[5], "00000"},
        {"not a band effect's parameter", true, false, bandGain, "00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t b = 1; b <= 5; ++b) plugin->SetParameter(inBand[b], 0.75, true);
        plugin->MultiBand().Link = c.link;
        editor.alt = c.alt;
        host.sent.clear();
        plugin->SetParameter(c.changed, 0.3, true);
        plugin->ReportParameterChange(c.changed, 0.3);
        EXPECT_TRUE(host.Sent(c.changed));
        for (int32_t b = 1; b <= 5; ++b) {
            if (inBand[b] == c.changed) continue;
            const bool follows = c.followers[b - 1] == '1';
            EXPECT_NEAR(plugin->GetParameter(inBand[b]), follows ? 0.3 : 0.75, 1e-6) << b;
            EXPECT_EQ(host.Sent(inBand[b]), follows) << b;
        }
    }
    plugin->SetEditorView(nullptr);
    plugin->SetAdapter(nullptr);
}

TEST_F(ProductPlugin, LearningModulatorsAndMultiparametersTakeEveryReportedChange) {
    auto plugin = Make();  // three bands
    plugin->MultiBand().Link = true;
    int32_t inBand[4] = {};
    for (int32_t b = 1; b <= 3; ++b) {
        inBand[b] = plugin->FindParameterByID(NString(("Band " + std::to_string(b) + " Depth (Oscillator 1)").c_str()));
        ASSERT_GE(inBand[b], 0) << b;
    }
    NLFO& learning = plugin->modulators[1];
    NMultiParameter& learningToo = plugin->multiParameters[2];
    learning.StartRecording(true);
    learningToo.StartRecording(true);
    const int32_t idleTargets = plugin->modulators[0].TargetCount();
    for (const double value : {0.2, 0.6, 0.4}) {
        plugin->SetParameter(inBand[2], value, true);
        plugin->ReportParameterChange(inBand[2], value);
    }

    // The moved parameter and the ones linked to it, each with the interval it went through.
    auto find = [](NParameterToEditListBase& list, int32_t index) -> NParameterToEdit* {
        for (int32_t i = 0; i < list.TargetCount(); ++i)
            if (!list.TargetAt(i).placeholder && list.TargetAt(i).parameterIndex == index) return &list.TargetAt(i);
        return nullptr;
    };
    for (NParameterToEditListBase* list :
         {static_cast<NParameterToEditListBase*>(&learning), static_cast<NParameterToEditListBase*>(&learningToo)}) {
        for (int32_t b = 1; b <= 3; ++b) {
            SCOPED_TRACE(b);
            const NParameterToEdit* target = find(*list, inBand[b]);
            ASSERT_NE(target, nullptr);
            EXPECT_NEAR(target->value.v.f.value, 0.2, 1e-6);
            EXPECT_NEAR(target->maxValue.v.f.value, 0.6, 1e-6);
            EXPECT_NEAR(target->range.v.f.value, 0.4, 1e-6);
            EXPECT_EQ(target->rangeMode, 4);
        }
    }
    EXPECT_EQ(plugin->modulators[0].TargetCount(), idleTargets) << "a modulator that is not learning";
    EXPECT_EQ(find(plugin->modulators[0], inBand[2]), nullptr);
}

TEST_F(ProductPlugin, PresetLoadsKeepTheDryWetSwitches) {
    RecordingHost host;
    auto plugin = Make();
    NAudioEffectPluginToAudioPluginMultiBandAdapter& bands = plugin->MultiBand();
    NXMLItem preset(NString("Settings"));
    ASSERT_TRUE(plugin->CreatePresetFromSettings(preset));
    preset.SetAttribute("DryWet100", "1");
    preset.SetAttribute("Link", "1");
    bands.DryWet0 = true;
    bands.OnGlobalChange(false);
    plugin->SetAdapter(&host);

    // Through the adapter, as its preset manager loads presets.
    NAudioEffectPluginToAudioPluginAdapter& adapter = *plugin;
    EXPECT_TRUE(adapter.LoadPresetSettings(preset));
    EXPECT_TRUE(bands.DryWet0);
    EXPECT_FALSE(bands.DryWet100);
    EXPECT_TRUE(bands.Link) << "the rest of the preset is read";
    EXPECT_GE(static_cast<int32_t>(host.sent.size()), plugin->GetParameterCount())
        << "every parameter reaches the host";
    plugin->SetAdapter(nullptr);
}

// Counts the GUI-side initialisations of every instance, and notes the last editor refresh.
std::atomic<int32_t> guiInitialisations{0};
std::atomic<int32_t> editorRefreshes{0};
std::atomic<const NAudioEffectPlugin*> lastRefreshed{nullptr};

class GUICountingBandEffect : public NAudioEffectPlugin {
public:
    void Process(NProcessingContext*, float* const* in, float* const* out, int32_t n) override {
        for (int32_t c = 0; c < Channels(); ++c) std::copy(in[c], in[c] + n, out[c]);
    }
    void Notify107() override { ++guiInitialisations; }
    void Notify106() override {
        ++editorRefreshes;
        lastRefreshed = this;
    }
};

int64_t GUICountingBandEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<GUICountingBandEffect>(instance, opcode, args);
}

TEST_F(ProductPlugin, EditorSideOperations) {
    NAdapterTestSupport::TestEditor editor;
    NAdapterTestSupport::TestGUILink gui;
    NAdapterTestSupport::TestMeter bandMeter;
    auto plugin = Construct();
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &GUICountingBandEffectInterface, 660, 0));
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    plugin->InitProcessing();

    guiInitialisations = 0;
    EXPECT_EQ(plugin->InitProcessingGUI(), 1);
    EXPECT_EQ(guiInitialisations, NOrvendelAudioEffectPlugin::BandCount) << "every band effect, used or not";

    // The editor's timer refreshes the selected band's effect editor, within the bands in use.
    NAudioEffectPluginToAudioPluginMultiBandAdapter& bands = plugin->MultiBand();
    ASSERT_EQ(bands.BandCount, 3);
    struct Refresh {
        bool editor;
        int32_t selected;
        int32_t refreshed;  // the band whose effect refreshes, -1 for none
    };
    const Refresh refreshes[] = {{false, 1, -1}, {true, 1, 1}, {true, 5, 2}, {true, -1, -1}};
    for (const Refresh& r : refreshes) {
        SCOPED_TRACE(r.selected);
        plugin->SetEditorView(r.editor ? &editor : nullptr);
        bands.SelectedBand = r.selected;
        editorRefreshes = 0;
        lastRefreshed = nullptr;
        plugin->ProcessUpdate();
        EXPECT_EQ(editorRefreshes, r.refreshed >= 0 ? 1 : 0);
        EXPECT_EQ(lastRefreshed.load(), r.refreshed >= 0 ? bands.BandEffect(r.refreshed) : nullptr);
    }

    plugin->SetEditorView(&editor);
    plugin->upsamplingValue.Set(4);
    plugin->OnUpsamplingChange();
    EXPECT_EQ(plugin->UpsamplingFactor(), 4);
    EXPECT_EQ(editor.invalidations, 1);
    plugin->upsamplingValue.Set(1);
    plugin->OnUpsamplingChange();
    EXPECT_EQ(plugin->UpsamplingFactor(), 1);

    // Band meters are fed while meters are shown, until the editor goes.
    plugin->SetGUILink(&gui);
    plugin->MultiBand().SetBandMeter(1, &bandMeter);
    Blocks blocks(256);
    blocks.Sine(0, 1000.0);
    plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
    ASSERT_FALSE(bandMeter.calls.empty());
    EXPECT_EQ(bandMeter.taken, 1);
    const size_t fed = bandMeter.calls.size();
    plugin->BeforeEditorDeletion();
    EXPECT_EQ(plugin->EditorView(), nullptr);
    plugin->ProcessAudio(blocks.inPointers, blocks.outPointers, blocks.n, true);
    EXPECT_EQ(bandMeter.calls.size(), fed);
    EXPECT_EQ(bandMeter.taken, 1);
    plugin->SetGUILink(nullptr);
}

// The editor's meter set follows processing initialisation (channels, a changed rate, reset), shows its
// channels when processing is initialised for the GUI and refreshes its display on the editor's timer,
// both only while meters are shown; the editor's teardown drops it, and every band panel drops its
// parameter controls before it is forgotten.
TEST_F(ProductPlugin, MeterSetAndPanelsFollowTheEditor) {
    NAdapterTestSupport::TestEditor editor;
    NAdapterTestSupport::TestGUILink gui;
    NAdapterTestSupport::TestMeterSet meters;
    NAdapterTestSupport::TestParameterPanel panels[2];
    auto plugin = Construct();
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    plugin->MultiBand().SetMeterSet(&meters);
    plugin->InitProcessing();
    using Log = std::vector<std::string>;
    EXPECT_EQ(meters.log, (Log{"channels 2", "rate 48000", "reset"}));
    meters.log.clear();
    plugin->InitProcessing();  // the same rate is not told again
    EXPECT_EQ(meters.log, (Log{"channels 2", "reset"}));

    struct Step {
        bool editor, gui, visible;
        Log expected;  // after InitProcessingGUI and ProcessUpdate
    };
    const Step steps[] = {
        {false, false, true, {}},
        {true, false, true, {}},
        {false, true, true, {"show"}},
        {true, true, false, {}},
        {true, true, true, {"show", "display"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.editor) + std::to_string(s.gui) + std::to_string(s.visible));
        plugin->SetEditorView(s.editor ? &editor : nullptr);
        plugin->SetGUILink(s.gui ? &gui : nullptr);
        plugin->SetMetersVisible(s.visible);
        meters.log.clear();
        plugin->InitProcessingGUI();
        plugin->ProcessUpdate();
        EXPECT_EQ(meters.log, s.expected);
    }

    plugin->SetBandPanel(0, &panels[0]);
    plugin->SetBandPanel(2, &panels[1]);
    plugin->BeforeEditorDeletion();
    EXPECT_EQ(panels[0].dropped, 1);
    EXPECT_EQ(panels[1].dropped, 1);
    meters.log.clear();
    plugin->SetEditorView(&editor);
    plugin->ProcessUpdate();
    plugin->InitProcessing();
    EXPECT_TRUE(meters.log.empty());
    plugin->BeforeEditorDeletion();
    EXPECT_EQ(panels[0].dropped, 1);  // forgotten
    plugin->SetGUILink(nullptr);
}

// A band effect whose parameter list changed calls its host back (callback 5): while some band effect has
// temporary parameters, every modulator target, multiparameter target and controller slot is looked up again
// by its ID; without any, nothing moves.
TEST_F(ProductPlugin, ABandEffectsChangedParameterListRebindsTheTargets) {
    auto plugin = Make();
    const NString id("Band 2 Depth (Oscillator 1)");
    const int32_t depth = plugin->FindParameterByID(id);
    ASSERT_GT(depth, 0);
    struct Case {
        const char* name;
        bool temporary;
        int32_t index;  // every target's index afterwards
    };
    for (const Case& c : {Case{"no temporary parameters", false, 0}, Case{"temporary parameters", true, depth}}) {
        SCOPED_TRACE(c.name);
        plugin->temporaryParameters = c.temporary;
        {
            NSynchronizerHolder hold(GetModulatorLock());
            for (NParameterToEditListBase* list :
                 {static_cast<NParameterToEditListBase*>(&plugin->modulators[0]),
                  static_cast<NParameterToEditListBase*>(&plugin->multiParameters[1])}) {
                list->TargetAt(0).parameterID = id;
                list->TargetAt(0).parameterIndex = 0;
                list->TargetAt(0).enabled = true;
            }
        }
        plugin->controllerSlots.controllers[2].parameterID = id;
        plugin->controllerSlots.controllers[2].parameterIndex = 0;
        NHostCallArgs args;
        EXPECT_EQ(NPluginHost::HostCallbackEntry(plugin->MultiBand().BandEffectHost(1), 5, args), 0);
        EXPECT_EQ(plugin->modulators[0].TargetAt(0).parameterIndex, c.index);
        EXPECT_EQ(plugin->multiParameters[1].TargetAt(0).parameterIndex, c.index);
        EXPECT_EQ(plugin->controllerSlots.controllers[2].parameterIndex, c.index);
    }
    plugin->temporaryParameters = false;
}

TEST_F(ProductPlugin, RefusedWhenTheBandsCannotBeCreated) {
    auto plugin = Construct();
    auto failing = [](void*, int32_t, NHostCallArgs&) -> int64_t { return 0; };
    EXPECT_FALSE(plugin->Initialize("Quindrel", "Orvendel", failing, 660, 0));
}

// The threads of this process, where the system lists them (-1 elsewhere).
int32_t ThreadCount() {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error) return -1;
    return static_cast<int32_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

TEST_F(ProductPlugin, CreatedAndDestroyedRepeatedly) {
    const int32_t threadsBefore = ThreadCount();
    for (int32_t i = 0; i < 100; ++i) {
        std::unique_ptr<NAudioPlugin> plugin(CreatePluginObject());
        ASSERT_NE(plugin, nullptr);
        ASSERT_NE(dynamic_cast<NOrvendelAudioEffectPlugin*>(plugin.get()), nullptr);
        ASSERT_EQ(Utf8(plugin->productName), "Quindrel");
    }
    // Every thread a plug-in starts (the preset switch, the automation updates) ends with it. The
    // system thread of a finished thread leaves the process's list a moment after its procedure
    // returns, so a loaded machine may still list it: wait for the list to settle. For the same reason a
    // thread of an earlier test may still have been listed at the start: the list may only shrink.
    int32_t threadsAfter = ThreadCount();
    for (int32_t wait = 0; wait < 1000 && threadsAfter > threadsBefore; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        threadsAfter = ThreadCount();
    }
    EXPECT_LE(threadsAfter, threadsBefore);
}

// A plug-in whose processing re-initialisation fails the way a case asks.
class FailingInitPlugin : public NOrvendelAudioEffectPlugin {
public:
    std::function<void()> fail;
    void InitProcessing() override { fail(); }
};

std::vector<std::string> g_agcReports;
void RecordAGCReport(const NString& text) { g_agcReports.push_back(Utf8(text)); }

TEST_F(ProductPlugin, AGCChangeKeepsFailuresInside) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"library failure", [] { NThrowGeneral(NString("No room.")); }, {}},
        {"other failure",
         [] { throw std::runtime_error("other"); },
         {"SYSTEM EXCEPTION! NSpecialEventTarget::OnAGCChange"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingInitPlugin plugin;
        plugin.fail = c.fail;
        g_agcReports.clear();
        const NDebugMessageSink previous = SetDebugMessageSink(&RecordAGCReport);
        EXPECT_NO_THROW(plugin.OnAGCChange());
        SetDebugMessageSink(previous);
        EXPECT_EQ(g_agcReports, c.reports);
    }
}

}  // namespace
