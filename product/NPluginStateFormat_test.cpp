// The whole plug-in's saved state as hosts keep it: read by standard tools outside our library (Python's
// zlib, xmllint), hostile values loaded clamped, and damaged bytes refused without touching the
// settings the plug-in has.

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

#include "hosts/NPluginObjectFactory.h"
#include "hosts/state/NHostStateChunk.h"
#include "plugin/NAudioPlugin.h"
#include "streams/NStorage.h"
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

    // One block of a sine through the plug-in; true when every output sample is finite.
    bool ProcessesFinite() {
        plugin_->SetSampleRate(48000);
        plugin_->InitProcessing();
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
        "<LFOs><LFO0 Enabled=\"1\" Mode=\"9999\" Frequency=\"1e300\"/></LFOs>"
        "<MultiParameters><MultiParameter0 Mode=\"-7\" SwitchTime=\"nan\"/></MultiParameters>"
        "</settings>";
    ASSERT_TRUE(LoadHostState(*plugin_, reinterpret_cast<const uint8_t*>(hostile.data()), hostile.size()));
    EXPECT_TRUE(ProcessesFinite());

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

}  // namespace
