// The test plug-in module loaded through its exports alone, with the test host's VST2 driver, as a
// host would load the product: entry, description, blocks with MIDI and automation, the state carried
// to a new instance, and the module object's life.

#include <gtest/gtest.h>

#include <memory>

#include "core/files/NFileSystem.h"
#include "hosts/vst2/Vst2Abi.h"
#include "testhost/QdRender.h"
#include "testhost/QdTestModule.h"
#include "testhost/QdVst2Plugin.h"

namespace {

NString ModulePath() {
    static const NString path = QdTestModulePath(QD_HOST_TEST_PLUGIN);
    return path;
}

std::unique_ptr<QdVst2Plugin> Load() {
    std::string error;
    auto plugin = QdVst2Plugin::Load(ModulePath(), error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

TEST(NVst2Module, DescribesThePlugin) {
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    const QdPluginDescription d = plugin->Describe();
    EXPECT_EQ(d.name, "Gain Test");
    EXPECT_EQ(d.vendor, "Quindrel tests");
    EXPECT_EQ(d.uniqueId, Vst2FourCC('V', 'l', 'q', 'r'));
    EXPECT_EQ(d.inputs, 2);
    EXPECT_EQ(d.outputs, 2);
    EXPECT_EQ(d.latency, 32);
    EXPECT_FALSE(d.hasEditor);
    EXPECT_FALSE(d.canDouble);
    EXPECT_EQ(d.category, "1");
    ASSERT_EQ(d.parameters.size(), 2u);
    EXPECT_EQ(d.parameters[0].name, "Gain");
    EXPECT_EQ(d.parameters[0].label, "x");
    EXPECT_EQ(d.parameters[1].name, "Offset of the output in ") << "the identifier's first 24 characters";
    EXPECT_EQ(d.parameters[0].defaultValue, 0.5);
    EXPECT_NE(plugin->Effect()->flags & Vst2FlagProgramChunks, 0);
}

TEST(NVst2Module, BlocksWithMidiAndChangesInsideThem) {
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(48000.0, 64));
    std::vector<float> inL(64, 0.5f), inR(64, -0.25f), outL(64), outR(64);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    // A volume controller sets the gain inside the plug-in, which tells the host.
    ASSERT_TRUE(
        plugin->Process(in, out, 64, {{10, {0x90, 60, 100}}, {0, {0xB0, 7, 127}}}, {{0, 32, 0.25}}, QdTransport{}));
    // The note at offset 10 sounds at sample 9: the plug-in's MIDI layer counts offsets from one.
    for (int i = 0; i < 64; ++i) {
        const float gain = i < 32 ? 2.0f : 0.5f;
        ASSERT_EQ(outL[i], 0.5f * gain + (i == 9 ? 0.5f : 0.0f)) << i;
        ASSERT_EQ(outR[i], -0.25f * gain + (i == 9 ? 0.5f : 0.0f)) << i;
    }
    const auto automation = plugin->TakeAutomation();
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0], (std::pair<int32_t, float>{0, 1.0f}));
    EXPECT_FALSE(plugin->ProcessDouble(nullptr, nullptr, 16, {}, QdTransport{})) << "single precision only";
}

TEST(NVst2Module, TheStateRendersTheSameInANewInstance) {
    QdRenderOptions options;
    options.blockSize = 100;
    options.changes = {{0, 250, 0.9}, {1, 777, 0.1}};
    options.midi = {{5, {0x90, 1, 1}}, {300, {0x90, 2, 2}}};
    const QdChannels input = QdTestSignal(2, 1000, 48000.0);
    std::vector<uint8_t> state;
    QdChannels first;
    {
        auto plugin = Load();
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->Start(48000.0, 100));
        ASSERT_FALSE(QdRender(*plugin, input, options).empty());
        ASSERT_TRUE(plugin->SaveState(state));
        first = QdRender(*plugin, input, QdRenderOptions{48000.0, 100, {}, {}});
    }
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(48000.0, 100));
    const QdChannels fresh = QdRender(*plugin, input, QdRenderOptions{48000.0, 100, {}, {}});
    EXPECT_NE(fresh, first);
    ASSERT_TRUE(plugin->LoadState(state));
    EXPECT_EQ(plugin->GetParameter(1), static_cast<double>(0.1f));
    EXPECT_EQ(QdRender(*plugin, input, QdRenderOptions{48000.0, 100, {}, {}}), first) << "bit-identical output";
}

// The host's answer to the version query, and what the module was asked.
intptr_t versionAnswer = 0;
int32_t hostCalls = 0;

intptr_t CountingHost(Vst2Effect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    ++hostCalls;
    return opcode == Vst2HostVersion ? versionAnswer : 0;
}

TEST(NVst2Module, TheEntryAndTheModulesLife) {
    void* library = NFileSystem::OpenLibrary(ModulePath());
    ASSERT_NE(library, nullptr);
    auto entry = reinterpret_cast<Vst2EntryFunction>(NFileSystem::LibrarySymbol(library, "VSTPluginMain"));
    auto legacy = reinterpret_cast<Vst2EntryFunction>(NFileSystem::LibrarySymbol(library, "main"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(legacy, nullptr) << "the entry is exported a second time as main";
    EXPECT_EQ(entry(nullptr), nullptr);

    using Probe = int32_t (*)();
    auto objects = reinterpret_cast<Probe>(NFileSystem::LibrarySymbol(library, "NHostTestPluginObjects"));
    auto moduleExists = reinterpret_cast<Probe>(NFileSystem::LibrarySymbol(library, "NHostTestModuleExists"));
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(moduleExists, nullptr);
    const int32_t before = objects();

    // A host too old to talk to gets nothing, is asked nothing more, and no plug-in object is made.
    versionAnswer = 0;
    hostCalls = 0;
    EXPECT_EQ(entry(&CountingHost), nullptr);
    EXPECT_EQ(hostCalls, 1);
    EXPECT_EQ(objects(), before);

    // Every instance has its own plug-in; the module object lives until the last one is closed and
    // is made again by the next.
    versionAnswer = Vst2Version;
    Vst2Effect* one = legacy(&CountingHost);
    Vst2Effect* two = entry(&CountingHost);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(objects(), before + 2);
    EXPECT_EQ(moduleExists(), 1);
    one->setParameter(one, 0, 0.125f);
    EXPECT_EQ(two->getParameter(two, 0), 0.5f);
    one->dispatcher(one, Vst2Close, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(objects(), before + 1);
    EXPECT_EQ(moduleExists(), 1) << "still needed by the second instance";
    two->dispatcher(two, Vst2Close, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(objects(), before);
    if (before == 0) {
        EXPECT_EQ(moduleExists(), 0) << "the last instance took the module object with it";
    }
    Vst2Effect* three = entry(&CountingHost);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(moduleExists(), 1);
    EXPECT_EQ(three->getParameter(three, 0), 0.5f);
    three->dispatcher(three, Vst2Close, 0, 0, nullptr, 0.0f);
    NFileSystem::CloseLibrary(library);
}

}  // namespace
