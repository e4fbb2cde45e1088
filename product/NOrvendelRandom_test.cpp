// The plug-in's randomisations and the "Auto" output gain on the real plug-in, without an editor: what
// each randomisation changes, that values stay inside their ranges over many seeds, the random band
// modulation, the modulator randomiser, the random button's undo, and the output gain measured by the
// automatic gain compensation on blocks of known loudness.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/NRandom.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "editor/morph/NMorphCommands.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/windows/NWindowSystem.h"
#include "presets/NPluginPresetHooks.h"
#include "presets/PresetsTestSupport.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "streams/NMemoryStream.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

class OrvendelRandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-random-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
        configuration = NPluginConfiguration(root, NString("Orvendel Quindrel"));
        plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
        ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        layer = &plugin->MultiBand();
    }
    void TearDown() override {
        plugin.reset();
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }

    std::vector<double> Values() {
        std::vector<double> v;
        for (int32_t i = 0; i < plugin->GetParameterCount(); ++i) v.push_back(plugin->GetParameter(i));
        return v;
    }
    std::string Id(int32_t i) { return NStringTestSupport::Utf8(plugin->GetParameterID(i)); }
    // Parameters of the band effects ("Band d ..." but the layer's own band limits, gains and panoramas).
    bool IsBandEffectParameter(int32_t i) {
        const std::string id = Id(i);
        return id.rfind("Band ", 0) == 0 && id.find("Band limit") == std::string::npos &&
               id.find("Band gain") == std::string::npos && id.find("Band panorama") == std::string::npos;
    }
    void ExpectLayoutTidy(const char* what) {
        for (int32_t i = 0; i + 2 < layer->BandCount; ++i)
            EXPECT_LT(layer->BandLimit(i).v.f.value, layer->BandLimit(i + 1).v.f.value) << what << " limit " << i;
        for (int32_t b = 0; b < layer->BandCount; ++b) {
            EXPECT_EQ(layer->BandGain(b).v.f.value, 0.0) << what << " band " << b;
            EXPECT_EQ(layer->BandPanorama(b).v.f.value, 0.0) << what << " band " << b;
        }
    }

    // Preset files of the test's own: the randomisers read them, the Auto run writes them.
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    NString root;
    NPluginConfiguration configuration{NString("unused")};
    std::unique_ptr<NOrvendelAudioEffectPlugin> plugin;
    NAudioEffectPluginToAudioPluginMultiBandAdapter* layer = nullptr;
};

// Each randomisation changes what it should and nothing else: the layer's gains stay out of it, the
// named multiparameters alone move for the multiparameter form, and a small amount moves every band
// effect parameter by at most that amount.
TEST_F(OrvendelRandomTest, EachModeChangesItsOwnParameters) {
    plugin->multiParameters[0].name = NString("Sweep");
    const struct {
        const char* name;
        int32_t mode;  // 0 full, 1 smart, 2 multiparameters
        double amount;
    } cases[] = {{"full 1.0", 0, 1.0}, {"full 0.1", 0, 0.1}, {"smart", 1, 1.0}, {"multi 1.0", 2, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetRandomState(12345);
        layer->OutputGain().v.f.value = 3.0;
        layer->InputGain().v.f.value = -2.0;
        layer->DryWet().v.f.value = 0.3;
        const double multiBefore = plugin->multiParameters[0].value.v.f.value;
        const double unnamedBefore = plugin->multiParameters[1].value.v.f.value;
        const std::vector<double> before = Values();
        if (c.mode == 0) plugin->GenerateRandomSettings(c.amount);
        if (c.mode == 1) {
            EXPECT_EQ(plugin->GenerateRandomSettingsSmart(), 65536);
        }
        if (c.mode == 2) plugin->GenerateRandomSettingsForMultiParameters(c.amount);
        const std::vector<double> after = Values();
        EXPECT_EQ(layer->OutputGain().v.f.value, 3.0);
        EXPECT_EQ(layer->InputGain().v.f.value, -2.0);
        EXPECT_EQ(layer->DryWet().v.f.value, 0.3) << "dry/wet is never randomised";
        EXPECT_EQ(plugin->multiParameters[1].value.v.f.value, unnamedBefore) << "unnamed multiparameter";
        int32_t effectChanged = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            if (!IsBandEffectParameter(int32_t(i))) continue;
            if (after[i] != before[i]) ++effectChanged;
            // A shape parameter takes its own randomizer's shapes.
            if (c.mode == 0 && c.amount < 1.0 && Id(int32_t(i)).find(" shape ") == std::string::npos) {
                EXPECT_LE(std::fabs(after[i] - before[i]), 0.1 + 1e-9) << Id(int32_t(i));
            }
        }
        if (c.mode == 2) {
            EXPECT_EQ(effectChanged, 0);
            EXPECT_NE(plugin->multiParameters[0].value.v.f.value, multiBefore);
        } else {
            EXPECT_GT(effectChanged, 0);
            ExpectLayoutTidy(c.name);
        }
    }
}

// Over many seeds and every band count, every value stays inside its range and the layout stays tidy.
TEST_F(OrvendelRandomTest, RandomValuesStayInRange) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // A new layout with the modulators off (their restore values belong to the old one).
        plugin->DisableModulators();
        layer->CreateDefaultBands(1 + static_cast<int32_t>(seed % 6), true);
        SetRandomState(seed * 2654435761u);
        if (seed % 3 == 0)
            plugin->GenerateRandomSettingsSmart();
        else
            plugin->GenerateRandomSettings(seed % 3 == 1 ? 1.0 : 0.1);
        for (int32_t i = 0; i < plugin->GetParameterCount(); ++i) {
            const double v = plugin->GetParameter(i);
            ASSERT_TRUE(v >= 0.0 && v <= 1.0) << "seed " << seed << " " << Id(i) << " " << v;
        }
        ExpectLayoutTidy("seed");
        for (int32_t i = 0; i + 1 < layer->BandCount; ++i) {
            const NParameterInfo& limit = layer->BandLimit(i);
            ASSERT_GE(limit.v.f.value, limit.v.f.minimum);
            ASSERT_LE(limit.v.f.value, limit.v.f.maximum);
        }
        // Modulators switched off keep their targets, which may name bands no longer in use.
        for (const NLFO& m : plugin->modulators)
            for (int32_t t = 0; m.IsOn() && t < m.TargetCount(); ++t)
                if (m.TargetAt(t).enabled) {
                    ASSERT_TRUE(plugin->IsParameterAvailable(m.TargetAt(t).parameterIndex)) << "seed " << seed;
                }
    }
}

// The random band modulation by band count and type.
TEST_F(OrvendelRandomTest, BandModulationTargetsTheBands) {
    const struct {
        int32_t bands, type;
        int32_t targets;  // band targets over all modulators; 0: every modulator off
    } cases[] = {{1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {4, 1, 3}, {6, 2, 6}, {3, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bands) + " bands, type " + std::to_string(c.type));
        for (uint32_t seed : {7u, 99u, 4242u}) {
            layer->CreateDefaultBands(c.bands, true);
            plugin->modulators[0].requestedOn = true;
            plugin->modulators[0].CommitSwitch();
            SetRandomState(seed);
            plugin->GenerateRandomBandModulation(c.type);
            int32_t targets = 0;
            std::vector<std::string> seen;
            for (const NLFO& m : plugin->modulators) {
                if (!m.IsOn()) continue;
                for (int32_t t = 0; t < m.TargetCount(); ++t) {
                    const NLFOParameter& p = m.TargetAt(t);
                    const std::string id = NStringTestSupport::Utf8(p.parameterID);
                    ++targets;
                    seen.push_back(id);
                    EXPECT_EQ(plugin->FindParameterByID(p.parameterID), p.parameterIndex) << id;
                    if (c.type <= 1) {
                        EXPECT_EQ(p.rangeMode, 4);
                        EXPECT_EQ(id.rfind("Band limit ", 0), 0u) << id;
                    } else {
                        EXPECT_EQ(p.rangeMode, 1);
                        EXPECT_EQ(p.value.v.f.value, 0.5);
                        const double low = c.type == 2 ? 0.15 : 0.3, high = c.type == 2 ? 0.5 : 1.0;
                        EXPECT_GE(p.range.v.f.value, low - 1e-12);
                        EXPECT_LE(p.range.v.f.value, high + 1e-12);
                    }
                    if (c.bands == 2 && c.type == 0) {
                        const double h = p.value.v.f.value;
                        EXPECT_GE(h, 0.25);
                        EXPECT_LE(h, 0.375);
                        EXPECT_NEAR(p.maxValue.v.f.value, 1.0 - h, 1e-12);
                    }
                }
            }
            EXPECT_EQ(targets, c.targets);
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "each band once";
        }
    }
}

// The modulator randomiser: 0 to 3 modulators on, the others off; every target names an available
// parameter and remembers its current value.
TEST_F(OrvendelRandomTest, ModulatorRandomiserSwitchesSomeOn) {
    std::vector<int32_t> counts(5, 0);
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SetRandomState(seed * 40503u);
        plugin->RandomizeModulators();
        int32_t on = 0;
        for (int32_t m = 0; m < NAudioEffectPluginToAudioPluginAdapter::ModulatorCount; ++m) {
            const NLFO& lfo = plugin->modulators[m];
            if (!lfo.IsOn()) continue;
            EXPECT_EQ(on, m) << "the first ones are on";
            ++on;
            for (int32_t t = 0; t < lfo.TargetCount(); ++t) {
                const NLFOParameter& p = lfo.TargetAt(t);
                EXPECT_TRUE(plugin->IsParameterAvailable(p.parameterIndex));
                EXPECT_GE(p.restoreValue, 0.0);
            }
        }
        ASSERT_LE(on, 3);
        ++counts[on];
    }
    EXPECT_GT(counts[0] + counts[1], 0);
    EXPECT_GT(counts[2] + counts[3], 0);
}

// The random button's Shift-click puts the settings back exactly: the stored settings are the same text,
// every host parameter the same value; a second Shift-click does nothing.
TEST_F(OrvendelRandomTest, RandomButtonUndoRestoresExactly) {
    auto settingsText = [&] {
        NXMLItem item(NString("Settings"));
        plugin->StoreSettings(NStorage{true, &item});
        NMemoryStream stream;
        item.Save(stream, true, NString("UTF-8"));
        std::string text(static_cast<size_t>(stream.GetSize()), '\0');
        stream.Seek(0, 0);
        stream.Read(text.data(), static_cast<int32_t>(text.size()));
        return text;
    };
    NRandomButtonLink link;
    link.plugin = plugin.get();
    link.snapshot = &plugin->randomSnapshot;
    link.snapshotSet = &plugin->randomSnapshotSet;
    link.parameterSnapshot = &plugin->randomParameterSnapshot;
    link.generateRandomSettings = [&](double amount) { plugin->GenerateRandomSettings(amount); };
    link.generateRandomSettingsSmart = [&] { return plugin->GenerateRandomSettingsSmart(); };
    for (uint8_t modifiers : {uint8_t(0), uint8_t(NSystemEvent::Ctrl), uint8_t(NSystemEvent::Alt)}) {
        SCOPED_TRACE(int(modifiers));
        SetRandomState(777);
        const std::string text = settingsText();
        const std::vector<double> before = Values();
        RunRandomButton(link, modifiers);
        EXPECT_NE(settingsText(), text);
        RunRandomButton(link, NSystemEvent::Shift);
        EXPECT_EQ(settingsText(), text);
        const std::vector<double> after = Values();
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << Id(int32_t(i));
        plugin->GenerateRandomSettings(0.1);
        const std::string changed = settingsText();
        RunRandomButton(link, NSystemEvent::Shift);
        EXPECT_EQ(settingsText(), changed) << "one undo only";
    }
}

// "Auto": output 6 dB louder than the input (dry signal at +6 dB output gain); the compensation's
// measurement brings the output gain back to about 0 dB, with the compensation on or switched on for
// the measuring only. Blocks of white noise are processed where the GUI thread would wait.
TEST_F(OrvendelRandomTest, AutoGainMeasuresTheLoudness) {
    for (bool agcOn : {true, false}) {
        SCOPED_TRACE(agcOn ? "AGC on" : "AGC off");
        plugin->SetSampleRate(48000);
        plugin->SetRequestedChannels(2, 2);
        layer->DryWet().v.f.value = 0.0;
        layer->OnParameterValueChange(layer->DryWet());
        layer->OutputGain().v.f.value = 6.0;
        layer->OnParameterValueChange(layer->OutputGain());
        plugin->automaticGainCompensation = agcOn;
        plugin->InitProcessing();

        constexpr int32_t n = 512;
        std::vector<float> in[2] = {std::vector<float>(n), std::vector<float>(n)};
        std::vector<float> out[2] = {std::vector<float>(n), std::vector<float>(n)};
        float* inputs[NAudioPlugin::MaxPositions] = {in[0].data(), in[1].data()};
        float* outputs[NAudioPlugin::MaxPositions] = {out[0].data(), out[1].data()};
        std::mt19937 noise(5);
        std::uniform_real_distribution<float> sample(-0.25f, 0.25f);
        int32_t waitedMs = 0;
        auto run = [&](int32_t ms) {
            waitedMs += ms;
            for (int32_t block = 0; block < ms * 48 / n; ++block) {
                for (auto& channel : in)
                    for (float& x : channel) x = sample(noise);
                plugin->ProcessAudio(inputs, outputs, n, true);
            }
        };
        plugin->autoGainWait = run;
        if (agcOn) run(4000);
        waitedMs = 0;
        plugin->OnAutoGain(0);
        EXPECT_EQ(waitedMs, agcOn ? 0 : 4000);
        EXPECT_NEAR(layer->OutputGain().v.f.value, 0.0, 0.3);
        EXPECT_EQ(plugin->automaticGainCompensation, agcOn);
    }
}

// Ctrl+Alt+Shift: every preset of the whole plug-in's file is loaded, measured and written back with its
// output gain corrected; the compensation stays on.
TEST_F(OrvendelRandomTest, AutoGainOverEveryPreset) {
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    layer->DryWet().v.f.value = 0.0;
    NXMLItem document(plugin->Presets().Plugin.NewDocumentName());
    for (double gain : {6.0, -6.0}) {
        layer->OutputGain().v.f.value = gain;
        NXMLItem* preset = document.AddSubItem(NString("preset"));
        preset->SetAttribute(NString("name"), NString::FormatInteger(static_cast<int64_t>(gain), 10));
        ASSERT_TRUE(NPresetHooks<NAudioEffectPluginToAudioPluginAdapter>::Save(*plugin, *preset, 0, nullptr, true));
    }
    NPresetManagerBase::WritePresetDocument(document, plugin->Presets().Plugin.GetPresetFilePath());

    constexpr int32_t n = 512;
    std::vector<float> in[2] = {std::vector<float>(n), std::vector<float>(n)};
    std::vector<float> out[2] = {std::vector<float>(n), std::vector<float>(n)};
    float* inputs[NAudioPlugin::MaxPositions] = {in[0].data(), in[1].data()};
    float* outputs[NAudioPlugin::MaxPositions] = {out[0].data(), out[1].data()};
    std::mt19937 noise(9);
    std::uniform_real_distribution<float> sample(-0.25f, 0.25f);
    int32_t waits = 0;
    plugin->autoGainWait = [&](int32_t ms) {
        ++waits;
        EXPECT_EQ(ms, 5000);
        for (int32_t block = 0; block < ms * 48 / n; ++block) {
            for (auto& channel : in)
                for (float& x : channel) x = sample(noise);
            plugin->ProcessAudio(inputs, outputs, n, true);
        }
    };
    plugin->OnAutoGain(NSystemEvent::Ctrl | NSystemEvent::Alt | NSystemEvent::Shift);
    EXPECT_EQ(waits, 2);
    EXPECT_TRUE(plugin->automaticGainCompensation);
    for (int32_t i = 0; i < 2; ++i) {
        layer->OutputGain().v.f.value = 20.0;
        ASSERT_TRUE(plugin->Presets().Plugin.LoadPresetAt(nullptr, i));
        EXPECT_NEAR(layer->OutputGain().v.f.value, 0.0, 0.3) << "preset " << i;
    }
}

// The correction by a known factor, clamped to the parameter's range; nothing measured changes nothing.
TEST_F(OrvendelRandomTest, OutputGainCorrectionStaysInRange) {
    // Right after processing was set up the compensation has measured nothing (gain 0).
    plugin->automaticGainCompensation = true;
    plugin->SetSampleRate(48000);
    plugin->InitProcessing();
    layer->OutputGain().v.f.value = 23.0;
    EXPECT_EQ(plugin->CorrectOutputGainFromAGC(), 23.0);
}

}  // namespace
