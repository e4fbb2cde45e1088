// The whole plug-in's saved state as hosts keep it: read by standard tools outside our library (Python's
// zlib, xmllint), hostile values loaded clamped, damaged bytes refused without touching the settings the
// plug-in has, states and presets of an earlier build loaded as that build loaded them, and the largest
// state well within what the state reader takes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/files/NSourceFixtureTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "hosts/NPluginObjectFactory.h"
#include "hosts/state/NHostStateChunk.h"
#include "plugin/NAudioPlugin.h"
#include "presets/NAdapterPresets.h"
#include "presets/PresetsTestSupport.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "product/ProductPluginTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/NStorage.h"
#include "streams/NZLibStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

class PluginStateFormat : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() / ("qd-state-format-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        plugin_.reset(CreatePluginObject());
        ASSERT_TRUE(plugin_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // One block of a sine through the plug-in; true when every output sample is finite. With a note, a
    // note-on on the first channel comes before the blocks.
    bool ProcessesFinite(bool note = false) {
        plugin_->SetSampleRate(48000);
        plugin_->InitProcessing();
        if (note) plugin_->ProcessNote(0, 0.0, 0, 60, 1.0, true);
        std::vector<float> in(512), outL(512), outR(512);
        for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(0.5 * std::sin(0.13 * double(i)));
        float* inputs[NAudioPlugin::MaxPositions] = {in.data(), in.data()};
        float* outputs[NAudioPlugin::MaxPositions] = {outL.data(), outR.data()};
        for (int block = 0; block < 8; ++block) plugin_->ProcessAudio(inputs, outputs, 512, true);
        for (size_t i = 0; i < outL.size(); ++i)
            if (!std::isfinite(outL[i]) || !std::isfinite(outR[i])) return false;
        return true;
    }

    std::filesystem::path dir_;
    std::unique_ptr<NAudioPlugin> plugin_;
};

TEST_F(PluginStateFormat, OutsideToolsInflateAndParseTheState) {
    if (!NXMLTestSupport::CanRun("python3 -c \"import zlib\""))
        GTEST_SKIP() << NXMLTestSupport::ToolOutOfReach("python3");
    if (!NXMLTestSupport::CanRun("xmllint --version")) GTEST_SKIP() << NXMLTestSupport::ToolOutOfReach("xmllint");
    const std::string state = Write("state.bin", SaveHostState(*plugin_));
    const std::string xml = (dir_ / "state.xml").string();
    const std::string check = (dir_ / "check.py").string();
    // The document must inflate with nothing before or after the zlib stream and name its root and
    // the keys of every layer of the plug-in.
    std::ofstream(check) << "import sys, zlib, xml.etree.ElementTree as ET\n"
                            "data = open(sys.argv[1], 'rb').read()\n"
                            "d = zlib.decompressobj()\n"
                            "text = d.decompress(data) + d.flush()\n"
                            "assert d.eof and not d.unused_data, 'bytes after the zlib stream'\n"
                            "open(sys.argv[2], 'wb').write(text)\n"
                            "root = ET.fromstring(text)\n"
                            "assert root.tag == 'settings', root.tag\n"
                            "for key in ('upsampling', 'hqupsampling', 'AGC', 'PresetIndex', 'Version',\n"
                            "            'ChannelMode', 'BandCount', 'MaxLFOBlockSize'):\n"
                            "    assert key in root.attrib, key\n"
                            "assert root.attrib['Version'] == '460288'\n"
                            "for sub in ('Preset1', 'Preset7', 'band0', 'LFOs', 'MultiParameters', 'ActivePreset'):\n"
                            "    assert root.find(sub) is not None, sub\n";
    ASSERT_EQ(std::system(("python3 \"" + check + "\" \"" + state + "\" \"" + xml + "\"").c_str()), 0);
    EXPECT_EQ(std::system(("xmllint --noout \"" + xml + "\"").c_str()), 0);
}

TEST_F(PluginStateFormat, HostileValuesLoadClampedAndTheAudioStaysFinite) {
    const std::string hostile =
        "<settings Version=\"-99999999999\" ChannelMode=\"no such mode\" BandCount=\"100000\" "
        "upsampling=\"1000000\" hqupsampling=\"x\" AGC=\"-3\" PresetIndex=\"123456\" MaxLFOBlockSize=\"-5\" "
        "Limit0=\"nan\" Limit1=\"1e308\" Gain0=\"-1e300\" Pan0=\"77\">"
        "<band0 parameterfrequency0=\"1e300\" parameterdepth0=\"-inf\"/>"
        "<LFOs><LFO0 Enabled=\"1\" Mode=\"9999\" Frequency=\"1e300\"/>"
        "<LFO1 Enabled=\"1\" PhaseSyncGroup=\"2147483647\" FullRange=\"-2147483648\">"
        "<MIDIReset Enabled=\"1\" Channel=\"0\" Phase=\"1e308\"/></LFO1>"
        "<LFO2 Enabled=\"1\" PhaseSyncGroup=\"-2147483648\" FullRange=\"2147483647\">"
        "<MIDIReset Enabled=\"1\" Channel=\"-2147483648\" Phase=\"-1e308\"/></LFO2></LFOs>"
        "<MultiParameters><MultiParameter0 Mode=\"-7\" SwitchTime=\"nan\"/></MultiParameters>"
        "</settings>";
    ASSERT_TRUE(LoadHostState(*plugin_, reinterpret_cast<const uint8_t*>(hostile.data()), hostile.size()));
    EXPECT_TRUE(ProcessesFinite());
    EXPECT_TRUE(ProcessesFinite(true));  // the note resets a modulator to its stored phase

    NXMLItem saved(NString("settings"));
    plugin_->Store(NStorage{true, &saved});
    const int64_t bands = saved.GetAttributeOrDefault(NString("BandCount"), NString()).ToInteger(10);
    EXPECT_GE(bands, 1);
    EXPECT_LE(bands, 6);
    const int64_t factor = saved.GetAttributeOrDefault(NString("upsampling"), NString()).ToInteger(10);
    EXPECT_GE(factor, 1);
    EXPECT_LE(factor, 16);
    const int64_t slot = saved.GetAttributeOrDefault(NString("PresetIndex"), NString()).ToInteger(10);
    EXPECT_GE(slot, 0);
    EXPECT_LE(slot, 7);
    // A modulator's sync group, MIDI reset channel and finite reset phase and a target's range mode are kept
    // as they were read: the blocks take such a group or channel as none, wrap the phase, and map such a
    // range mode to the plain value.
    const struct {
        const char* modulator;
        const char* sub;
        const char* key;
        const char* value;
    } kept[] = {
        {"LFO1", nullptr, "PhaseSyncGroup", "2147483647"}, {"LFO1", "Parameter", "FullRange", "-2147483648"},
        {"LFO1", "MIDIReset", "Phase", "1e+308"},          {"LFO2", nullptr, "PhaseSyncGroup", "-2147483648"},
        {"LFO2", "Parameter", "FullRange", "2147483647"},  {"LFO2", "MIDIReset", "Channel", "-2147483648"},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(std::string(k.modulator) + " " + k.key);
        NXMLItem* lfos = saved.FindSubItem(NString("LFOs"));
        ASSERT_NE(lfos, nullptr);
        NXMLItem* item = lfos->FindSubItem(NString(k.modulator));
        ASSERT_NE(item, nullptr);
        if (k.sub != nullptr) item = item->FindSubItem(NString(k.sub));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(NStringTestSupport::Utf8(item->GetAttributeOrDefault(NString(k.key), NString("none"))), k.value);
    }
}

TEST_F(PluginStateFormat, DamagedBytesAreRefusedAndTheSettingsStay) {
    const std::vector<uint8_t> good = SaveHostState(*plugin_);
    ASSERT_GT(good.size(), 16u);
    std::mt19937 random(7);
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut : {size_t{1}, size_t{2}, good.size() / 3, good.size() / 2, good.size() - 4, good.size() - 1})
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    for (int i = 0; i < 8; ++i) {
        std::vector<uint8_t> bytes = good;
        bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        damaged.push_back(bytes);
    }
    for (const std::vector<uint8_t>& bytes : damaged) {
        // A flipped bit may still leave a readable document only when the checksum agrees, which a
        // single damaged byte never does.
        EXPECT_FALSE(LoadHostState(*plugin_, bytes.data(), bytes.size())) << bytes.size() << " bytes";
        EXPECT_EQ(SaveHostState(*plugin_), good);
    }
}

// ---- Earlier builds' states and presets -------------------------------------------------------------

using NStringTestSupport::Utf8;

// The product's plug-in object with configuration files in a folder of the test's own.
class ProductState : public ProductPluginFixture {
protected:
    ProductState() : ProductPluginFixture("qd-state") {}
};

// The document a compressed state holds.
std::unique_ptr<NXMLItem> StateDocument(const std::vector<uint8_t>& bytes) {
    NMemoryStream source;
    source.AttachData(bytes.data(), static_cast<int32_t>(bytes.size()));
    NZLibStream unpacked;
    unpacked.Init(&source, false, 0);
    auto root = std::make_unique<NXMLItem>();
    EXPECT_TRUE(root->Load(unpacked));
    unpacked.End();
    return root;
}

// Every attribute and element of earlier (the k-th element of a name matched with the k-th of that
// name) in later with the same value; later may hold more. A difference is reported with its path.
void ExpectHolds(const NXMLItem& later, const NXMLItem& earlier, const std::string& path, int32_t& reported) {
    for (int32_t i = 0; i < earlier.AttributeCount(); ++i) {
        const auto& a = earlier.AttributeAt(i);
        const NString value = later.GetAttributeOrDefault(a.name, NString("(missing)"));
        if (value != a.value && ++reported <= 10)
            ADD_FAILURE() << path << " " << Utf8(a.name) << ": " << Utf8(value) << ", not " << Utf8(a.value);
    }
    for (int32_t i = 0; i < earlier.SubItemCount(); ++i) {
        const NXMLItem& sub = *earlier.SubItem(i);
        int32_t nth = 0;
        for (int32_t k = 0; k < i; ++k) nth += earlier.SubItem(k)->GetName() == sub.GetName() ? 1 : 0;
        const NXMLItem* match = nullptr;
        for (int32_t k = 0; k < later.SubItemCount() && match == nullptr; ++k)
            if (later.SubItem(k)->GetName() == sub.GetName() && nth-- == 0) match = later.SubItem(k);
        const std::string where = path + "/" + Utf8(sub.GetName());
        if (match == nullptr) {
            if (++reported <= 10) ADD_FAILURE() << where << " is missing";
            continue;
        }
        ExpectHolds(*match, sub, where, reported);
    }
}

// What an earlier build saved, and the demo preset and factory preset file that come with the product,
// load as that build loaded them (tests/data/state): every host parameter reads what it read then, and
// the state saved after the load holds everything that build saved after it, with the same values.
TEST_F(ProductState, StatesAndPresetsOfAnEarlierBuildLoadAsBefore) {
    struct Case {
        const char* name;      // the pinned results: tests/data/state/<name>.params.txt and .resaved.bin
        const char* document;  // what is loaded
        bool preset;           // through the whole plug-in's preset manager (its first preset), else as a state
        bool slots;            // the document holds the preset slots; otherwise they are a new instance's own
    };
    const Case cases[] = {
        {"previous-build-state", "tests/data/state/previous-build-state.bin", false, true},
        {"Demo", "product/presets/Demo.xml", false, false},
        {"Quindrelpresets", "tests/data/state/Quindrelpresets.xml", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = std::string("tests/data/state/") + c.name;
        const std::string document = NSourceFixture::Read(c.document);
        const std::string params = NSourceFixture::Read(base + ".params.txt");
        const std::string resaved = NSourceFixture::Read(base + ".resaved.bin");
        ASSERT_FALSE(document.empty() || params.empty() || resaved.empty());

        auto plugin = Make();
        PresetsTestSupport::TemporaryPresetFolder presetFolder;
        std::unique_ptr<NAdapterPresets> presets;
        if (c.preset) {
            presets = std::make_unique<NAdapterPresets>(*plugin, NString("Quindrel"));
            PresetsTestSupport::WriteBytes(presets->Plugin.GetPresetFilePath(), document);
            ASSERT_TRUE(presets->Plugin.LoadPresetAt(nullptr, 0));
        } else {
            ASSERT_TRUE(LoadHostState(*plugin, reinterpret_cast<const uint8_t*>(document.data()), document.size()));
        }

        std::vector<double> before;
        for (size_t at = 0; at < params.size();) {
            const size_t end = params.find('\n', at);
            before.push_back(std::strtod(params.substr(at, end - at).c_str(), nullptr));
            at = end == std::string::npos ? params.size() : end + 1;
        }
        ASSERT_EQ(static_cast<int32_t>(before.size()), plugin->GetParameterCount());
        int32_t differing = 0;
        for (int32_t i = 0; i < plugin->GetParameterCount(); ++i) {
            const double read = plugin->GetParameter(i);
            if (std::fabs(read - before[static_cast<size_t>(i)]) <= 1e-9) continue;
            if (++differing <= 10)
                ADD_FAILURE() << Utf8(plugin->GetParameterID(i)) << ": " << read << ", not "
                              << before[static_cast<size_t>(i)];
        }
        EXPECT_EQ(differing, 0) << "host parameters that read otherwise than before";

        const auto earlier = StateDocument(std::vector<uint8_t>(resaved.begin(), resaved.end()));
        const auto later = StateDocument(SaveHostState(*plugin));
        // Slots the load does not fill hold what a new instance starts with, which is no part of the load.
        for (int32_t k = earlier->SubItemCount() - 1; k >= 0 && !c.slots; --k) {
            const std::string name = Utf8(earlier->SubItem(k)->GetName());
            if (name.size() == 7 && name.rfind("Preset", 0) == 0) earlier->RemoveSubItem(k, false);
        }
        int32_t reported = 0;
        ExpectHolds(*later, *earlier, "settings", reported);
        EXPECT_EQ(reported, 0) << "what the earlier build saved after the load and this one does not";
    }
}

// With every element written whatever its use, the largest state a user can make still lies well within
// what the state reader takes: six bands, every drawn shape with a custom wave and every step, every
// controller slot on, long target lists, and every preset slot holding the same.
TEST_F(ProductState, TheLargestStateLiesWellWithinTheReadersLimits) {
    auto plugin = Make();
    NAudioEffectPluginToAudioPluginMultiBandAdapter& bands = plugin->MultiBand();
    bands.CreateDefaultBands(NAudioEffectPluginToAudioPluginMultiBandAdapter::MaxBands, true);
    auto largest = [](NSignalGenerator& shape) {
        shape.HasCustomSample = true;
        for (int32_t i = 0; i < NSignalGenerator::TableSize; ++i)
            shape.CustomSample[i] = static_cast<float>(std::sin(0.001 * i * i));
        shape.StepItemCount = NSignalGenerator::MaxSteps;
    };
    for (int32_t b = 0; b < NAudioEffectPluginToAudioPluginMultiBandAdapter::MaxBands; ++b)
        for (int32_t k = 0; k < VelmoraAudioEffectPlugin::OscillatorCount; ++k)
            largest(static_cast<VelmoraAudioEffectPlugin*>(bands.BandEffect(b))->Oscillator(k));
    constexpr int32_t targets = 32;
    for (NLFO& m : plugin->modulators) {
        largest(m.shape);
        for (int32_t t = 1; t < targets; ++t) m.AddTarget(t, t);
    }
    for (NMultiParameter& m : plugin->multiParameters)
        for (int32_t t = 1; t < targets; ++t) m.AppendTarget(std::make_unique<NParameterToEdit>()).parameterIndex = t;
    for (int32_t i = 0; i < NControllerSlots::Count; ++i) {
        plugin->controllerSlots.EditController(i, [](NController& c) { c.enabled.v.s.value = 1; });
        plugin->controllerSlots.EditNote(i, [](NNoteController& n) { n.enabled.v.s.value = 1; });
    }
    plugin->RefreshCurrentPresetSlot();
    plugin->PresetSlots().CopyFirstToOthers();

    const std::vector<uint8_t> state = SaveHostState(*plugin);
    auto other = Make();
    NHostStateReading reading;
    ASSERT_TRUE(LoadHostState(*other, state.data(), state.size(), &reading));
    EXPECT_TRUE(
        static_cast<VelmoraAudioEffectPlugin*>(other->MultiBand().BandEffect(5))->Oscillator(1).HasCustomSample);
    EXPECT_EQ(other->modulators[3].TargetCount(), targets);
    EXPECT_LT(reading.documentBytes, MaxHostStateDocumentBytes / 4) << reading.documentBytes << " bytes";
    EXPECT_LT(reading.items, MaxHostStateItems / 4) << reading.items << " items";
}

}  // namespace
