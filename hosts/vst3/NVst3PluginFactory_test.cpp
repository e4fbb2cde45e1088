// The VST3 side of a plug-in module as a host meets it: a module of the tests' own (the factory and
// the adapter around the small test plug-in, testmodule/) loaded through its exports alone, natively
// and under Wine, and driven by the test host.

#include "hosts/vst3/NVst3PluginFactory.h"

#include <gtest/gtest.h>

#include "core/files/NFileSystem.h"
#include "hosts/state/NHostStateChunk.h"
#include "hosts/vst3/testmodule/NVst3TestPlugin.h"
#include "testhost/QdTestModule.h"
#include "testhost/QdRender.h"
#include "testhost/QdText.h"
#include "testhost/QdVst3Plugin.h"

namespace {

NString Vst3ModulePath() {
    static const NString path = QdTestModulePath(QD_VST3_TEST_PLUGIN);
    return path;
}

std::unique_ptr<QdVst3Plugin> LoadVst3() {
    std::string error;
    auto plugin = QdVst3Plugin::Load(Vst3ModulePath(), error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

TEST(NVst3PluginFactory, TheFactoryDescribesTheOneClassAsTabled) {
    void* library = NFileSystem::OpenLibrary(Vst3ModulePath());
    ASSERT_NE(library, nullptr);
    for (const char* name : {"InitDll", "ExitDll"}) {
        auto entry = reinterpret_cast<Vst3InitDllFunction>(NFileSystem::LibrarySymbol(library, name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry()) << name;
    }
    auto get = reinterpret_cast<Vst3GetFactoryFunction>(NFileSystem::LibrarySymbol(library, "GetPluginFactory"));
    ASSERT_NE(get, nullptr);
    Vst3PluginFactory* first = get();
    Vst3PluginFactory* second = get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second) << "the same factory to every call";
    const uint32_t held = first->addRef();
    EXPECT_GE(held, 3u);
    EXPECT_EQ(first->release(), held - 1);
    EXPECT_EQ(get(), first);
    EXPECT_EQ(first->release(), held - 1) << "one reference more per call";

    Vst3FactoryInfo factoryInfo{};
    ASSERT_EQ(first->getFactoryInfo(&factoryInfo), Vst3ResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Orvendel");
    EXPECT_STREQ(factoryInfo.url, "http://www.orvendel.example");
    EXPECT_STREQ(factoryInfo.email, "mailto:support@orvendel.example");
    EXPECT_EQ(factoryInfo.flags, 16);
    EXPECT_EQ(first->countClasses(), 1);

    // The class identifier from the words "Qzxv", "Tkwu", "Vlqr", "Vlqr" in this system's layout.
    const char* const expected = Vst3ComLayout ? "vxzQkTuwVlqrVlqr" : "QzxvTkwuVlqrVlqr";
    auto factory2 = Vst3Query<Vst3PluginFactory2>(first);
    ASSERT_TRUE(factory2);
    Vst3ClassInfo2 info{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info), Vst3ResultOk);
    EXPECT_EQ(std::string(info.cid.bytes, 16), expected);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Quindrel");
    EXPECT_EQ(info.classFlags, 0u);
    EXPECT_STREQ(info.subCategories, "Fx|Modulation");
    EXPECT_STREQ(info.vendor, "") << "the factory's vendor applies";
    EXPECT_STREQ(info.version, "7.06");
    EXPECT_STREQ(info.sdkVersion, "VST 3.5.1");
    EXPECT_EQ(factory2->getClassInfo2(1, &info), Vst3InvalidArgument);
    EXPECT_EQ(factory2->getClassInfo2(0, nullptr), Vst3InvalidArgument);

    auto factory3 = Vst3Query<Vst3PluginFactory3>(first);
    ASSERT_TRUE(factory3);
    Vst3ClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), Vst3ResultOk);
    EXPECT_EQ(std::u16string(wide.name), u"Quindrel");
    EXPECT_EQ(std::u16string(wide.version), u"7.06");
    EXPECT_EQ(std::u16string(wide.sdkVersion), u"VST 3.5.1");
    EXPECT_EQ(std::string(wide.cid.bytes, 16), expected);

    void* object = reinterpret_cast<void*>(1);
    const Vst3Tuid other = Vst3MakeTuid(1, 2, 3, 4);
    EXPECT_EQ(first->createInstance(other.bytes, Vst3Component::Iid.bytes, &object), Vst3NoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(first->createInstance(info.cid.bytes, Vst3BStream::Iid.bytes, &object), Vst3NoInterface);
    EXPECT_EQ(first->createInstance(info.cid.bytes, Vst3Component::Iid.bytes, nullptr), Vst3InvalidArgument);
    ASSERT_EQ(first->createInstance(info.cid.bytes, Vst3AudioProcessor::Iid.bytes, &object), Vst3ResultOk);
    EXPECT_EQ(static_cast<Vst3AudioProcessor*>(object)->release(), 0u) << "the answer held the only reference";

    factory2.Reset();
    factory3.Reset();
    first->release();
    first->release();
    NFileSystem::CloseLibrary(library);
}

TEST(NVst3PluginFactory, TheHostSeesTheBusesAndTheParameterList) {
    auto plugin = LoadVst3();
    ASSERT_TRUE(plugin);
    const QdPluginDescription d = plugin->Describe();
    EXPECT_EQ(d.name, "Quindrel");
    EXPECT_EQ(d.vendor, "Orvendel");
    EXPECT_EQ(d.category, "Fx|Modulation");
    EXPECT_EQ(d.inputs, 2);
    EXPECT_EQ(d.outputs, 2);
    EXPECT_FALSE(d.canDouble);
    EXPECT_FALSE(d.hasEditor);
    ASSERT_EQ(d.parameters.size(), 2u + 1u + 130u);
    EXPECT_EQ(d.parameters[0].name, "Gain");
    EXPECT_EQ(d.parameters[1].name, "Mute");
    EXPECT_EQ(d.parameters[2].id, 32767u);
    EXPECT_EQ(d.parameters[3].id, 10000u);
    EXPECT_EQ(d.parameters[132].name, "Controller 130");
}

TEST(NVst3PluginFactory, AStateRendersTheSameInANewInstance) {
    QdRenderOptions options;
    options.blockSize = 100;
    options.changes = {{0, 250, 0.9}, {0, 777, 0.3}, {1, 420, 1.0}, {1, 430, 0.0}};
    options.midi = {{5, {0x90, 60, 100}}, {300, {0x80, 60, 0}}, {301, {0x90, 64, 3}}};
    const QdChannels input = QdTestSignal(2, 1000, 48000.0);

    std::vector<uint8_t> state;
    QdChannels first;
    {
        auto plugin = LoadVst3();
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->Start(48000.0, 100));
        const QdChannels automated = QdRender(*plugin, input, options);
        ASSERT_EQ(automated.size(), 2u);
        // The change at 250 is inside the third block: it takes effect from that block's start.
        EXPECT_EQ(automated[0][199], input[0][199] * static_cast<float>(2.0 * 0.5));
        EXPECT_EQ(automated[0][200], input[0][200] * static_cast<float>(2.0 * 0.9));
        EXPECT_EQ(automated[0][425], input[0][425] * static_cast<float>(2.0 * 0.9))
            << "muted at 420 and unmuted at 430, in one block: the last point holds";
        ASSERT_TRUE(plugin->SaveState(state));
        first = QdRender(*plugin, input, QdRenderOptions{48000.0, 100, {}, {}});
    }
    auto plugin = LoadVst3();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(48000.0, 100));
    EXPECT_FALSE(plugin->LoadState({1, 2, 3, 4, 5, 6, 7})) << "garbage is refused";
    EXPECT_FALSE(plugin->LoadState(std::vector<uint8_t>(state.begin(), state.end() - 1)));
    EXPECT_EQ(plugin->GetParameter(0), 0.5) << "and changes nothing";
    ASSERT_TRUE(plugin->LoadState(state));
    EXPECT_EQ(plugin->GetParameter(0), 0.3);
    const QdChannels second = QdRender(*plugin, input, QdRenderOptions{48000.0, 100, {}, {}});
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first, second) << "bit-identical output";
}

TEST(NVst3PluginFactory, AStateSavedThroughTheOtherInterfaceLoads) {
    // The VST2 adapter hands its host the same bytes.
    NVst3TestPlugin saved;
    saved.SetParameter(0, 0.8125, false);
    saved.SetParameter(1, 1.0, false);
    const std::vector<uint8_t> bytes = SaveHostState(saved);

    auto plugin = LoadVst3();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->LoadState(bytes));
    EXPECT_EQ(plugin->GetParameter(0), 0.8125);
    EXPECT_EQ(plugin->GetParameter(1), 1.0);
    std::vector<uint8_t> back;
    ASSERT_TRUE(plugin->SaveState(back));
    EXPECT_EQ(back, bytes) << "and goes back unchanged";
}

}  // namespace
