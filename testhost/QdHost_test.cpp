// The host against a plug-in of the tests' own (fixture/QdFixturePlugin.cpp) through both interfaces:
// loading by the exports alone, description, blocks with parameter changes inside them and MIDI,
// both precisions, the saved state carried to a new instance, and the WAV file it renders.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "audio/files/NAudioSample.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "hosts/module/NModule.h"
#include "testhost/QdRender.h"
#include "testhost/QdTestModule.h"
#include "testhost/QdVst2Plugin.h"
#include "testhost/QdVst3Plugin.h"

namespace {

// Each copy of the fixture module (beside the tests and inside its bundle) builds the library lock while it
// loads and never frees it, as that lock must outlive the module's other load-time globals: both copies stay
// loaded until the tests end, so that the leak check does not find that lock after an unload.
void HoldFixtureModules(const NString& module) {
    NFileSystem::OpenLibrary(module);
    const std::filesystem::path bundle(NStringTestSupport::Utf8(NFile::SetExtension(module, "vst3")));
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle, error))
        if (entry.is_regular_file()) NFileSystem::OpenLibrary(NString::CopyText(entry.path().string().c_str()));
}

NString FixturePath() {
    static const NString path = [] {
        NString module = QdTestModulePath(QD_FIXTURE_PLUGIN);
        HoldFixtureModules(module);
        return module;
    }();
    return path;
}

struct Interface {
    const char* name;
    std::function<std::unique_ptr<QdHostedPlugin>(const NString&, std::string&)> load;
};

const Interface interfaces[] = {
    {"VST2",
     [](const NString& p, std::string& e) -> std::unique_ptr<QdHostedPlugin> { return QdVst2Plugin::Load(p, e); }},
    {"VST3",
     [](const NString& p, std::string& e) -> std::unique_ptr<QdHostedPlugin> { return QdVst3Plugin::Load(p, e); }},
};

class QdHostTest : public ::testing::TestWithParam<Interface> {
protected:
    std::unique_ptr<QdHostedPlugin> Load() {
        std::string error;
        auto plugin = GetParam().load(FixturePath(), error);
        EXPECT_TRUE(plugin) << error;
        return plugin;
    }
};

TEST_P(QdHostTest, DescribesThePlugin) {
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    const QdPluginDescription d = plugin->Describe();
    EXPECT_EQ(d.interfaceName, GetParam().name);
    EXPECT_EQ(d.name, "Fixture Gain");
    EXPECT_EQ(d.vendor, "Quindrel tests");
    EXPECT_EQ(d.inputs, 2);
    EXPECT_EQ(d.outputs, 2);
    EXPECT_TRUE(d.canDouble);
    EXPECT_FALSE(d.hasEditor);
    ASSERT_EQ(d.parameters.size(), 2u);
    EXPECT_EQ(d.parameters[0].name, "Gain");
    EXPECT_EQ(d.parameters[1].name, "Notes");
    EXPECT_EQ(d.parameters[0].defaultValue, 0.5);
}

TEST_P(QdHostTest, ChangesInsideABlockAndMidiReachThePlugin) {
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(48000.0, 64));
    std::vector<float> inL(64, 1.0f), inR(64, -0.5f), outL(64), outR(64);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    const std::vector<QdMidiMessage> midi = {
        {0, {0x90, 60, 100}}, {10, {0x91, 64, 1}}, {20, {0x90, 60, 0}}, {30, {0xB0, 7, 100}}, {40, {0x80, 64, 0}}};
    ASSERT_TRUE(plugin->Process(in, out, 64, midi, {{0, 32, 1.0}}, QdTransport{}));
    for (int i = 0; i < 64; ++i) {
        const float gain = i < 32 ? 1.0f : 2.0f;
        ASSERT_EQ(outL[i], 1.0f * gain) << i;
        ASSERT_EQ(outR[i], -0.5f * gain) << i;
    }
    EXPECT_EQ(plugin->GetParameter(1), 2.0 / 128.0) << "two note-ons; velocity 0 is a note-off";

    // Double precision, with the gain set between blocks.
    plugin->SetParameter(0, 0.25);
    std::vector<double> dIn(16, 1.0), dOut(16);
    double* din[2] = {dIn.data(), dIn.data()};
    std::vector<double> dOutR(16);
    double* dout[2] = {dOut.data(), dOutR.data()};
    ASSERT_TRUE(plugin->ProcessDouble(din, dout, 16, {}, QdTransport{}));
    EXPECT_EQ(dOut[0], 0.5);
    EXPECT_EQ(dOutR[15], 0.5);
    plugin->Stop();
}

TEST_P(QdHostTest, StateCarriesToANewInstanceAndRendersTheSame) {
    QdRenderOptions options;
    options.blockSize = 100;
    options.changes = {{0, 250, 0.9}, {0, 777, 0.1}};
    options.midi = {{5, {0x90, 1, 1}}, {300, {0x90, 2, 2}}, {301, {0x90, 3, 3}}};
    const QdChannels input = QdTestSignal(2, 1000, 48000.0);

    std::vector<uint8_t> state;
    QdChannels first;
    {
        auto plugin = Load();
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->Start(48000.0, 100));
        ASSERT_FALSE(QdRender(*plugin, input, options).empty());
        ASSERT_TRUE(plugin->SaveState(state));
        EXPECT_EQ(state.size(), 8u);
        first = QdRender(*plugin, input, QdRenderOptions{48000.0, 100, {}, {}});
    }
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(48000.0, 100));
    const double before = plugin->GetParameter(0);
    // Every truncation is refused and changes nothing.
    for (size_t n = 0; n < state.size(); ++n) {
        EXPECT_FALSE(plugin->LoadState(std::vector<uint8_t>(state.begin(), state.begin() + n))) << n;
        EXPECT_EQ(plugin->GetParameter(0), before);
    }
    ASSERT_TRUE(plugin->LoadState(state));
    EXPECT_EQ(plugin->GetParameter(1), 3.0 / 128.0);
    EXPECT_EQ(plugin->GetParameter(0), static_cast<double>(0.1f));
    const QdChannels second = QdRender(*plugin, input, QdRenderOptions{48000.0, 100, {}, {}});
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first, second) << "bit-identical output";
}

INSTANTIATE_TEST_SUITE_P(BothInterfaces, QdHostTest, ::testing::ValuesIn(interfaces),
                         [](const ::testing::TestParamInfo<Interface>& info) { return std::string(info.param.name); });

TEST(QdHost, Vst3BundlesAreLoadedThroughTheirModuleFile) {
    // The build lays the fixture out as a bundle beside it.
    const NString bundle = NFile::SetExtension(FixturePath(), "vst3");
    ASSERT_TRUE(NFile::IsDirectory(bundle));
    std::string error;
    auto plugin = QdVst3Plugin::Load(bundle, error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->Describe().name, "Fixture Gain");
}

TEST(QdHost, Vst3FactoryReferencesAreBalanced) {
    // Hold the library so that its counter can be read after the host let go of it.
    void* library = NFileSystem::OpenLibrary(FixturePath());
    ASSERT_NE(library, nullptr);
    auto references =
        reinterpret_cast<uint32_t (*)()>(NFileSystem::LibrarySymbol(library, "QdFixtureFactoryReferences"));
    ASSERT_NE(references, nullptr);
    {
        std::string error;
        auto plugin = QdVst3Plugin::Load(FixturePath(), error);
        ASSERT_TRUE(plugin) << error;
        EXPECT_GT(references(), 0u);
    }
    EXPECT_EQ(references(), 0u);
    NFileSystem::CloseLibrary(library);
}

TEST(QdHost, WrittenWaveFilesReadBackExactly) {
    const QdChannels channels = {{0.0f, 0.5f, -1.0f, 1e-30f, 0.25f}, {1.0f, -0.125f, 0.75f, 3.0f, -2.5f}};
    // Beside the test program: each build folder has its own.
    const NString path = CombinePaths(NFile::GetDirectory(FixturePath()), "qd-host-test.wav");
    QdWriteWave(path, channels, 44100);
    NAudioSample sample;
    sample.LoadWaveFile(path);
    NFile::Delete(path);
    ASSERT_EQ(sample.channelCount, 2);
    ASSERT_EQ(sample.length, 5);
    EXPECT_EQ(sample.sampleRate, 44100);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(sample.channelData[c][i], channels[c][i]) << c << "," << i;
}

// An input file's rate reaches the plug-in only when the host runs plug-ins at it: a header's rate of
// 1 Hz or of two billion is refused with its reason.
TEST(QdHost, InputFilesAtRatesOutsideTheSupportedOnesAreRefused) {
    const NString path = CombinePaths(NFile::GetDirectory(FixturePath()), "qd-host-rate-test.wav");
    const QdChannels channels = {{0.25f, -0.5f, 0.75f}};
    const struct {
        int32_t rate;
        bool read;
    } cases[] = {{1, false},     {7999, false},   {8000, true},       {44100, true},
                 {768000, true}, {768001, false}, {0x7FFFFFFF, false}};
    for (const auto& c : cases) {
        QdWriteWave(path, channels, c.rate);
        QdChannels read;
        double rate = 0.0;
        std::string error;
        EXPECT_EQ(QdReadInput(path, read, rate, error), c.read) << c.rate;
        if (c.read) {
            EXPECT_EQ(rate, c.rate);
            EXPECT_EQ(read, channels);
        } else {
            EXPECT_NE(error.find("sample rate"), std::string::npos) << error;
        }
    }
    NFile::Delete(path);
    QdChannels read;
    double rate = 0.0;
    std::string error;
    EXPECT_FALSE(QdReadInput(path, read, rate, error)) << "no file";
    EXPECT_FALSE(error.empty());
}

TEST(QdHost, TheModuleProtocolCrossesTheLibraryBoundary) {
    NModule module;
    NLoadedLibrary record{FixturePath(), NFileSystem::OpenLibrary(FixturePath()), nullptr};
    ASSERT_NE(record.handle, nullptr);
    module.DLLLoaded(record);
    ASSERT_NE(record.module, nullptr) << "the library's own module came back";
    EXPECT_NE(record.module, &module);
    EXPECT_NE(record.module, GetModule()) << "the library keeps its own module";
    NTag arguments[4];
    EXPECT_EQ(NModule::CallService(record, "NRegisterAllPlugins", arguments), 0);
    EXPECT_EQ(NModule::CallService(record, "NoSuchService", arguments), -1);
    NFileSystem::CloseLibrary(record.handle);
}

}  // namespace
