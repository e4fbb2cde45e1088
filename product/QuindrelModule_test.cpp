// The plug-in module Quindrel loaded through its exports alone with the test host's drivers, natively
// and under Wine, through both host interfaces: its description, audio with MIDI, transport and
// automation, its state carried to a new instance and across the interfaces, a careless host's
// states and blocks, and instances on several threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "gui/windows/NWindows.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "hosts/module/gui/NWindowsModule.h"
#include "hosts/state/NHostStateTestSupport.h"
#include "hosts/vst2/Vst2Abi.h"
#include "streams/NMemoryStream.h"
#include "streams/NZLibStream.h"
#include "streams/xml/NXMLItem.h"
#include "testhost/QdRender.h"
#include "testhost/QdTestModule.h"
#include "testhost/QdText.h"
#include "testhost/QdVst2Plugin.h"
#include "testhost/QdVst3Plugin.h"

namespace {

constexpr double rate = 48000.0;
constexpr int32_t outputGain = 2;  // host index of "Output gain"

NString ModulePath() {
    static const NString path = QdTestModulePath(QD_QUINDREL_MODULE);
    return path;
}

std::unique_ptr<QdVst2Plugin> LoadVst2() {
    std::string error;
    auto plugin = QdVst2Plugin::Load(ModulePath(), error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

std::unique_ptr<QdVst3Plugin> LoadVst3() {
    std::string error;
    auto plugin = QdVst3Plugin::Load(ModulePath(), error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

std::unique_ptr<QdHostedPlugin> Load(const std::string& interfaceName) {
    if (interfaceName == "VST2") return LoadVst2();
    return LoadVst3();
}

bool AllFinite(const QdChannels& channels) {
    for (const auto& channel : channels)
        for (float v : channel)
            if (!std::isfinite(v)) return false;
    return true;
}

// Silent blocks: a VST3 processor takes the values a host set between blocks with the next block.
void Settle(QdHostedPlugin& plugin, int32_t block) {
    std::vector<float> silence(static_cast<size_t>(block)), out[2] = {silence, silence};
    float* ins[2] = {silence.data(), silence.data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    for (int32_t b = 0; b < 4; ++b) plugin.Process(ins, outs, block, {}, {}, QdTransport{});
}

// A few settings away from the initial ones that change the sound at once.
void Adjust(QdHostedPlugin& plugin) {
    plugin.SetParameter(0, 0.7);  // "Dry/wet"
    plugin.SetParameter(outputGain, 0.3);
    plugin.SetParameter(3, 0.8);  // "Band gain 1"
}

// Each test runs once per host interface.
class QuindrelModule : public ::testing::TestWithParam<const char*> {
protected:
    std::unique_ptr<QdHostedPlugin> Load() { return ::Load(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Interfaces, QuindrelModule, ::testing::Values("VST2", "VST3"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A program with a GUI that loads the module hands it its GUI root through the module protocol; the
// module answers the GUI module's services (its styles are the program's: it makes none).
TEST(QuindrelModuleProtocol, AHostWithAGuiConfiguresTheLoadedModule) {
    // The host's own root, without a style: the product's default-style maker, which other tests of this
    // process installed, is not the host's.
    NWindows::SetDefaultStyleMaker(nullptr);
    NWindows* root = new NWindows(nullptr, nullptr, new NWindowSystemOffscreen);
    NWindows::SetRoot(root);
    NWindowsModule host;
    NLoadedLibrary record{ModulePath(), NFileSystem::OpenLibrary(ModulePath()), nullptr};
    ASSERT_NE(record.handle, nullptr);
    host.DLLLoaded(record);
    ASSERT_NE(record.module, nullptr);
    NTag arguments[4];
    EXPECT_EQ(NModule::CallService(record, "NWindowsCreateStyle", arguments), 0);
    EXPECT_EQ(NModule::CallService(record, "NWindowsRegisterStyle", arguments), 0);
    // The module forgets the root before it goes.
    EXPECT_EQ(NModule::CallService(record, "NWindowsConfiguration", arguments), 0);
    NFileSystem::CloseLibrary(record.handle);
    NWindows::SetRoot(nullptr);
    delete root;
}

// The library's entry runs when the system loads the module, before any host entry: it records the
// processor's features, has the vector library choose the best code path of this processor (checked in
// process by the module tests' LibraryAttachAndDetach) and then keeps the library's handle. The loaded
// module names its own file only through that handle: had the entry not run, the module would name the
// host's program.
TEST(QuindrelModuleProtocol, TheLoadedModuleRanItsLibraryEntryWhenTheSystemLoadedIt) {
    NModule host;
    NLoadedLibrary record{ModulePath(), NFileSystem::OpenLibrary(ModulePath()), nullptr};
    ASSERT_NE(record.handle, nullptr);
    host.DLLLoaded(record);
    ASSERT_NE(record.module, nullptr);
    // Read unit by unit: the text belongs to the loaded module's heap.
    NString own;
    for (int32_t i = 0; i < record.module->path.Length(); ++i) own.Append(record.module->path.CharAt(i));
    EXPECT_EQ(NFile::GetFileName(own), NFile::GetFileName(ModulePath())) << QdUtf8(own);
    NTag arguments[4];
    EXPECT_EQ(NModule::CallService(record, "NVectorCodePath", arguments), -1) << "a service no host is given";
    NFileSystem::CloseLibrary(record.handle);
}

TEST(QuindrelModuleDescription, Vst2) {
    auto plugin = LoadVst2();
    ASSERT_TRUE(plugin);
    const QdPluginDescription d = plugin->Describe();
    EXPECT_EQ(d.name, "Quindrel");
    EXPECT_EQ(d.vendor, "Orvendel");
    EXPECT_EQ(d.uniqueId, Vst2FourCC('V', 'l', 'q', 'r'));
    EXPECT_EQ(d.inputs, 2);
    EXPECT_EQ(d.outputs, 2);
    EXPECT_EQ(d.parameters.size(), 724u);
    EXPECT_NE(plugin->Effect()->flags & Vst2FlagProgramChunks, 0) << "the state travels as one chunk";
}

TEST(QuindrelModuleDescription, Vst3) {
    auto plugin = LoadVst3();
    ASSERT_TRUE(plugin);
    EXPECT_STREQ(plugin->FactoryInfo().vendor, "Orvendel");
    ASSERT_EQ(plugin->Classes().size(), 1u);
    const QdVst3ClassDescription& c = plugin->Classes()[0];
    const char* const cid = Vst3ComLayout ? "vxzQkTuwVlqrVlqr" : "QzxvTkwuVlqrVlqr";
    EXPECT_EQ(std::string(c.cid.bytes, 16), cid);
    EXPECT_EQ(c.category, "Audio Module Class");
    EXPECT_EQ(c.name, "Quindrel");
    EXPECT_EQ(c.subCategories, "Fx|Modulation");
    const QdPluginDescription d = plugin->Describe();
    EXPECT_EQ(d.inputs, 2);
    EXPECT_EQ(d.outputs, 2);
    EXPECT_EQ(d.parameters.size(), 855u);
}

TEST_P(QuindrelModule, AudioWithMidiTransportAndAutomationInsideABlock) {
    constexpr int32_t block = 256, at = 100;
    auto plugin = Load();
    auto reference = Load();
    ASSERT_TRUE(plugin && reference);
    ASSERT_TRUE(plugin->Start(rate, block));
    ASSERT_TRUE(reference->Start(rate, block));
    const QdChannels input = QdTestSignal(2, block, rate);
    const float* const in[2] = {input[0].data(), input[1].data()};
    QdChannels out(2, std::vector<float>(block)), ref(2, std::vector<float>(block));
    float* outs[2] = {out[0].data(), out[1].data()};
    float* refs[2] = {ref[0].data(), ref[1].data()};
    QdTransport transport;
    const std::vector<QdMidiMessage> midi = {{0, {0x90, 60, 100}}, {40, {0x80, 60, 0}}};
    double difference = 0.0;
    for (int32_t b = 0; b < 8; ++b, transport.samplePosition += block) {
        ASSERT_TRUE(plugin->Process(const_cast<float* const*>(in), outs, block, midi, {}, transport));
        ASSERT_TRUE(reference->Process(const_cast<float* const*>(in), refs, block, midi, {}, transport));
        ASSERT_TRUE(AllFinite(out)) << b;
        ASSERT_EQ(out, ref) << "the same input renders the same in every instance";
        for (int32_t i = 0; i < block; ++i) difference += std::fabs(out[0][i] - input[0][i]);
    }
    EXPECT_GT(difference, 1.0) << "the ring modulator changes the signal";

    // "Output gain" to its minimum at one frame of the block. VST2 hosts cut the block there: the
    // frames before it are untouched, and the gain's ramp moves from that frame on (its first step
    // lands on the next sample). A VST3 change applies from the start of the block.
    ASSERT_TRUE(plugin->Process(const_cast<float* const*>(in), outs, block, midi, {{outputGain, at, 0.0}}, transport));
    ASSERT_TRUE(reference->Process(const_cast<float* const*>(in), refs, block, midi, {}, transport));
    int32_t first = block;
    for (int32_t i = 0; i < block && first == block; ++i)
        if (out[0][i] != ref[0][i] || out[1][i] != ref[1][i]) first = i;
    const int32_t from = std::string(GetParam()) == "VST3" ? 0 : at;
    EXPECT_GE(first, from);
    EXPECT_LE(first, from + 1);
    EXPECT_NEAR(plugin->GetParameter(outputGain), 0.0, 1e-6);
}

TEST_P(QuindrelModule, TheStateRendersTheSameInANewInstance) {
    const QdChannels input = QdTestSignal(2, 4096, rate);
    const QdRenderOptions options{rate, 512, {{0, {0x90, 64, 90}}, {2000, {0x80, 64, 0}}}, {}};
    std::vector<uint8_t> state;
    {
        auto plugin = Load();
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->Start(rate, 512));
        Adjust(*plugin);
        Settle(*plugin, 512);
        ASSERT_TRUE(plugin->SaveState(state));
    }
    // Each new instance given the state renders the same, bit for bit, and not what a fresh one does.
    auto render = [&](bool load) {
        auto plugin = Load();
        EXPECT_TRUE(plugin);
        if (!plugin) return QdChannels{};
        if (load) {
            EXPECT_TRUE(plugin->LoadState(state));
            EXPECT_NEAR(plugin->GetParameter(outputGain), 0.3, 1e-6);
        }
        EXPECT_TRUE(plugin->Start(rate, 512));
        return QdRender(*plugin, input, options);
    };
    const QdChannels first = render(true);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(AllFinite(first));
    EXPECT_EQ(render(true), first) << "bit-identical output";
    EXPECT_NE(render(false), first) << "the settings make a difference";
}

TEST(QuindrelModuleState, AVst2ChunkLoadsThroughVst3AndBack) {
    std::vector<uint8_t> chunk, through, back;
    {
        auto vst2 = LoadVst2();
        ASSERT_TRUE(vst2);
        Adjust(*vst2);
        ASSERT_TRUE(vst2->SaveState(chunk));
    }
    {
        auto vst3 = LoadVst3();
        ASSERT_TRUE(vst3);
        ASSERT_TRUE(vst3->LoadState(chunk));
        EXPECT_NEAR(vst3->GetParameter(outputGain), 0.3, 1e-6);
        ASSERT_TRUE(vst3->SaveState(through));
    }
    auto vst2 = LoadVst2();
    ASSERT_TRUE(vst2);
    ASSERT_TRUE(vst2->LoadState(through));
    EXPECT_NEAR(vst2->GetParameter(outputGain), 0.3, 1e-6);
    EXPECT_NEAR(vst2->GetParameter(3), 0.8, 1e-6);
    ASSERT_TRUE(vst2->SaveState(back));
    EXPECT_EQ(back, chunk) << "one format for both interfaces";
}

// A careless host's states are refused through both interfaces and leave the plug-in as it was.
TEST_P(QuindrelModule, TruncatedOrDamagedStatesLeaveThePluginAsItWas) {
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(rate, 512));
    Adjust(*plugin);
    Settle(*plugin, 512);
    std::vector<uint8_t> good;
    ASSERT_TRUE(plugin->SaveState(good));
    ASSERT_GT(good.size(), 16u);

    std::vector<std::vector<uint8_t>> bad;
    for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, good.size() / 3, good.size() / 2, good.size() - 4,
                          good.size() - 1})
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    std::mt19937 random(28);
    for (int32_t i = 0; i < 24; ++i) {
        std::vector<uint8_t> damaged = good;
        const int32_t bytes = 1 + static_cast<int32_t>(random() % 4);
        for (int32_t b = 0; b < bytes; ++b)
            damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        bad.push_back(damaged);
    }
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(plugin->LoadState(bad[i])) << "case " << i << ", " << bad[i].size() << " bytes";
        std::vector<uint8_t> now;
        ASSERT_TRUE(plugin->SaveState(now));
        ASSERT_EQ(now, good) << "case " << i << " changed the plug-in";
    }
    EXPECT_NEAR(plugin->GetParameter(outputGain), 0.3, 1e-6);
    ASSERT_TRUE(plugin->LoadState(good));
}

// What no host should hand back, yet some do: a small chunk that unpacks to millions of elements, a
// plain-text state of 100 MB and another program's document. Each is refused, and every setting (the
// band count among them) stays as it was; how much memory and time their reading may take is bounded by
// the state reader's limits (hosts/state), and the time shown by the state benchmark.
TEST_P(QuindrelModule, StateBombsAndForeignDocumentsLeaveThePluginAsItWas) {
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    Adjust(*plugin);
    std::vector<uint8_t> good;
    ASSERT_TRUE(plugin->SaveState(good));
    for (const NHostStateTestSupport::Bomb& bomb : NHostStateTestSupport::Bombs()) {
        EXPECT_FALSE(plugin->LoadState(bomb.bytes)) << bomb.name;
        std::vector<uint8_t> now;
        ASSERT_TRUE(plugin->SaveState(now));
        EXPECT_EQ(now, good) << bomb.name << " changed the plug-in";
    }
}

// Blocks of no frames, beyond the size announced and without buffers: never a crash, and the audio
// that follows is sound.
TEST(QuindrelModuleCareless, Vst2Blocks) {
    constexpr int32_t block = 128;
    auto plugin = LoadVst2();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(rate, block));
    Vst2Effect* e = plugin->Effect();
    const QdChannels input = QdTestSignal(2, 8 * block, rate);
    QdChannels out(2, std::vector<float>(8 * block));
    float* ins[2] = {const_cast<float*>(input[0].data()), const_cast<float*>(input[1].data())};
    float* outs[2] = {out[0].data(), out[1].data()};
    e->processReplacing(e, ins, outs, 0);
    e->processReplacing(e, nullptr, nullptr, block);
    e->processReplacing(e, nullptr, nullptr, 0);
    e->processReplacing(e, ins, outs, 8 * block);
    ASSERT_TRUE(AllFinite(out));
    e->processReplacing(e, ins, outs, block + 1);
    ASSERT_TRUE(AllFinite(out));
    ASSERT_TRUE(plugin->Process(ins, outs, block, {}, {}, QdTransport{}));
    ASSERT_TRUE(AllFinite(out));
}

TEST(QuindrelModuleCareless, Vst3Blocks) {
    constexpr int32_t block = 128;
    auto plugin = LoadVst3();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(rate, block));
    const QdChannels input = QdTestSignal(2, 8 * block, rate);
    QdChannels out(2, std::vector<float>(8 * block));
    float* ins[2] = {const_cast<float*>(input[0].data()), const_cast<float*>(input[1].data())};
    float* outs[2] = {out[0].data(), out[1].data()};
    // A flush of parameters only: no samples, no buses.
    Vst3ProcessData flush{};
    flush.symbolicSampleSize = Vst3Sample32;
    (void)plugin->Processor()->process(flush);
    (void)plugin->Process(ins, outs, 0, {}, {{outputGain, 0, 0.5}}, QdTransport{});
    (void)plugin->Process(nullptr, nullptr, block, {}, {}, QdTransport{});
    (void)plugin->Process(ins, outs, 8 * block, {}, {{outputGain, 7 * block, 0.25}}, QdTransport{});
    ASSERT_TRUE(AllFinite(out));
    (void)plugin->Process(ins, outs, block + 1, {}, {}, QdTransport{});
    ASSERT_TRUE(AllFinite(out));
    ASSERT_TRUE(plugin->Process(ins, outs, block, {}, {}, QdTransport{}));
    ASSERT_TRUE(AllFinite(out));
}

// The index of the first parameter whose name holds the text, -1 for none. Only the VST3 description
// carries the names whole; the identifier there is the index in both interfaces.
int32_t ParameterNamed(const char* text) {
    auto vst3 = LoadVst3();
    if (!vst3) return -1;
    for (const QdParameterDescription& p : vst3->Describe().parameters)
        if (p.name.find(text) != std::string::npos) return static_cast<int32_t>(p.id);
    return -1;
}

// Band limits a host sets out of order: the plug-in keeps what the host set, a state saved then
// restores to the same bytes, and it sounds as the same limits set in order.
TEST_P(QuindrelModule, BandLimitsSetOutOfOrderSaveAndRestoreAsTheyWere) {
    const int32_t first = ParameterNamed("Band limit 1"), second = ParameterNamed("Band limit 2");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    auto stateWith = [&](double one, double two) {
        std::vector<uint8_t> state;
        auto plugin = Load();
        EXPECT_TRUE(plugin);
        if (!plugin) return state;
        plugin->SetParameter(first, one);
        plugin->SetParameter(second, two);
        EXPECT_TRUE(plugin->Start(rate, 512));
        Settle(*plugin, 512);
        EXPECT_NEAR(plugin->GetParameter(first), one, 1e-6) << "the host's value stays";
        EXPECT_TRUE(plugin->SaveState(state));
        return state;
    };
    const QdChannels input = QdTestSignal(2, 2048, rate);
    auto restore = [&](const std::vector<uint8_t>& state, std::vector<uint8_t>& again) {
        auto plugin = Load();
        EXPECT_TRUE(plugin && plugin->LoadState(state));
        if (!plugin) return QdChannels{};
        EXPECT_TRUE(plugin->SaveState(again));
        EXPECT_TRUE(plugin->Start(rate, 512));
        return QdRender(*plugin, input, QdRenderOptions{rate, 512, {}, {}});
    };
    const std::vector<uint8_t> outOfOrder = stateWith(0.8, 0.2), inOrder = stateWith(0.2, 0.8);
    std::vector<uint8_t> again, unused;
    const QdChannels sound = restore(outOfOrder, again);
    EXPECT_EQ(again, outOfOrder) << "saving after a restore gives the same bytes";
    EXPECT_EQ(sound, restore(inOrder, unused)) << "the crossover takes the limits in order";
}

// A parameter marked for ramping (an oscillator's "Phase") changed between two blocks moves across the
// next block: its first sub-block still sounds the old value, and only the block after it sounds the
// new value throughout.
TEST_P(QuindrelModule, ARampedParameterMovesAcrossTheBlockAfterItsChange) {
    constexpr int32_t block = 512;
    auto oldValue = Load(), newValue = Load(), changed = Load();
    ASSERT_TRUE(oldValue && newValue && changed);
    const int32_t phase = ParameterNamed("Phase");
    ASSERT_GE(phase, 0) << "no phase parameter";
    newValue->SetParameter(phase, 0.6);
    for (QdHostedPlugin* p : {oldValue.get(), newValue.get(), changed.get()}) ASSERT_TRUE(p->Start(rate, block));
    const QdChannels input = QdTestSignal(2, block, rate);
    float* ins[2] = {const_cast<float*>(input[0].data()), const_cast<float*>(input[1].data())};
    auto render = [&](QdHostedPlugin& p, QdTransport transport) {
        QdChannels out(2, std::vector<float>(block));
        float* outs[2] = {out[0].data(), out[1].data()};
        EXPECT_TRUE(p.Process(ins, outs, block, {}, {}, transport));
        return out;
    };
    QdTransport transport;
    for (int32_t b = 0; b < 2; ++b, transport.samplePosition += block) {
        render(*oldValue, transport);
        render(*newValue, transport);
        render(*changed, transport);
    }
    changed->SetParameter(phase, 0.6);
    const QdChannels before = render(*oldValue, transport), after = render(*newValue, transport),
                     ramped = render(*changed, transport);
    // The right channel carries the phase; the first few samples still sound the old value.
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(ramped[1][i], before[1][i]) << i;
    EXPECT_NE(before[1], after[1]) << "the phase makes a difference";
    double fromOld = 0.0, fromNew = 0.0;
    for (int32_t i = block - 16; i < block; ++i) {
        fromOld += std::fabs(ramped[1][i] - before[1][i]);
        fromNew += std::fabs(ramped[1][i] - after[1][i]);
    }
    EXPECT_LT(fromNew, fromOld) << "by the block's end the new value is nearly reached";
    transport.samplePosition += block;
    render(*oldValue, transport);
    EXPECT_EQ(render(*changed, transport), render(*newValue, transport)) << "the next block sits on the new value";
}

// The plug-in's state with its "settings" element changed by edit: a fresh instance's state, unpacked,
// changed and handed back as the plain XML text hosts may store.
std::vector<uint8_t> EditedState(QdHostedPlugin& plugin, const std::function<void(NXMLItem&)>& edit) {
    std::vector<uint8_t> packed;
    EXPECT_TRUE(plugin.SaveState(packed));
    NMemoryStream source;
    source.AttachData(packed.data(), static_cast<int32_t>(packed.size()));
    NZLibStream unpacked;
    unpacked.Init(&source, false, 0);
    NXMLItem settings;
    EXPECT_TRUE(settings.Load(unpacked));
    unpacked.End();
    edit(settings);
    NMemoryStream text;
    settings.Save(text, true, NString("utf-8"));
    text.Seek(0, NStream::FromStart);
    std::vector<uint8_t> bytes(static_cast<size_t>(text.GetSize()));
    text.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

// The same with attributes of the element set.
std::vector<uint8_t> SettingsWith(QdHostedPlugin& plugin, const std::vector<std::pair<std::string, std::string>>& set) {
    return EditedState(plugin, [&](NXMLItem& settings) {
        for (const auto& [name, value] : set)
            settings.SetAttribute(NString::CopyText(name.c_str()), NString::CopyText(value.c_str()));
    });
}

// Every host parameter at a random value, the state saved and loaded into a new instance: each
// parameter of the new instance reads what it reads in the saved one, whatever the band count and
// whether the modulators' and multiparameters' targets are enabled. Values of bands out of use, of
// modulators without an enabled target, of disabled controller slots and of host parameters whose
// target does not exist are all kept.
TEST_P(QuindrelModule, EveryParameterReadsTheSameAfterTheStateIsLoadedIntoANewInstance) {
    struct Case {
        const char* name;
        int32_t bands;
        bool enabledTargets;
    };
    const Case cases[] = {
        {"six bands, targets enabled", 6, true},
        {"three bands active", 3, true},
        {"every modulator's targets disabled", 3, false},
    };
    const char* const targets[4] = {"Band gain 1", "Band gain 2", "Dry/wet", "Band panorama 1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto saved = Load();
        ASSERT_TRUE(saved);
        ASSERT_TRUE(saved->LoadState(EditedState(*saved, [&](NXMLItem& settings) {
            settings.SetIntegerAttribute(NString("BandCount"), c.bands);
            if (!c.enabledTargets) return;
            const char* const lists[2][2] = {{"LFOs", "LFO"}, {"MultiParameters", "MultiParameter"}};
            for (const auto& list : lists) {
                NXMLItem* owner = settings.FindSubItem(NString(list[0]));
                ASSERT_NE(owner, nullptr) << list[0];
                for (int32_t k = 0; k < 4; ++k) {
                    NXMLItem* object = owner->FindSubItem(NString(list[1]) + NString::FormatInteger(k, 10));
                    ASSERT_NE(object, nullptr) << list[1] << k;
                    NXMLItem* target = object->FindSubItem(NString("Parameter"));
                    ASSERT_NE(target, nullptr) << list[1] << k;
                    target->SetAttribute(NString("ParameterName"), NString(targets[k]));
                    target->SetAttribute(NString("ParameterEnabled"), NString("1"));
                }
            }
        })));
        ASSERT_TRUE(saved->Start(rate, 512));
        const QdPluginDescription d = saved->Describe();
        std::mt19937 random(75 + c.bands);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        for (size_t i = 0; i < d.parameters.size(); ++i) saved->SetParameter(static_cast<int32_t>(i), uniform(random));
        Settle(*saved, 512);
        std::vector<uint8_t> state;
        ASSERT_TRUE(saved->SaveState(state));

        auto loaded = Load();
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(loaded->LoadState(state));
        int32_t differing = 0;
        for (size_t i = 0; i < d.parameters.size(); ++i) {
            const int32_t index = static_cast<int32_t>(i);
            const double expected = saved->GetParameter(index), read = loaded->GetParameter(index);
            if (std::fabs(read - expected) <= 1e-6) continue;
            if (++differing <= 10)
                ADD_FAILURE() << d.parameters[i].name << " (" << i << "): " << read << ", not " << expected;
        }
        EXPECT_EQ(differing, 0) << "parameters that read otherwise after the load";
    }
}

// "Left" processes the left channel and leaves the right one to the bypass path, which must give it the
// phase of the summed bands: with the dry/wet mix at 0 the left output is the multiband layer's own
// sum of the bands of the input, and the same input on the right must come out the same.
TEST(QuindrelModuleChannelModes, TheUnprocessedChannelHasThePhaseOfTheSummedBands) {
    constexpr int32_t block = 512;
    const double limits[7][5] = {
        {}, {}, {1000}, {200, 2000}, {200, 1000, 5000}, {100, 500, 2000, 8000}, {100, 300, 1000, 3000, 8000}};
    const char* const slopes[] = {"12dB/oct", "24dB/oct", "48dB/oct", "72dB/oct", "96dB/oct", "120dB/oct"};
    // Broadband: a sine on each side of every crossover point.
    QdChannels input(2, std::vector<float>(8 * block));
    for (size_t i = 0; i < input[0].size(); ++i) {
        double v = 0.0;
        for (double f : {60.0, 700.0, 2500.0, 11000.0}) v += 0.2 * std::sin(2 * 3.141592653589793 * f * i / rate);
        input[0][i] = input[1][i] = static_cast<float>(v);
    }
    auto plugin = LoadVst2();
    ASSERT_TRUE(plugin);
    for (int32_t bands = 2; bands <= 6; ++bands) {
        for (const char* slope : slopes) {
            SCOPED_TRACE(std::to_string(bands) + " bands, " + slope);
            std::vector<std::pair<std::string, std::string>> set = {{"ChannelMode", "Left"},
                                                                    {"BandCount", std::to_string(bands)},
                                                                    {"CrossoverMode", slope},
                                                                    {"LinearPhaseCrossover", "0"}};
            for (int32_t i = 0; i + 1 < bands; ++i) {
                char text[32];
                std::snprintf(text, sizeof text, "%.12f", std::log10(limits[bands][i]));
                set.emplace_back("Limit" + std::to_string(i), text);
            }
            ASSERT_TRUE(plugin->LoadState(SettingsWith(*plugin, set)));
            plugin->SetParameter(0, 0.0);  // "Dry/wet": the bands as the crossover made them
            ASSERT_TRUE(plugin->Start(rate, block));
            const QdChannels out = QdRender(*plugin, input, QdRenderOptions{rate, block, {}, {}});
            ASSERT_EQ(out.size(), 2u);
            double largest = 0.0, moved = 0.0;
            for (size_t i = 0; i < input[0].size(); ++i) {
                largest = std::max(largest, std::fabs(static_cast<double>(out[1][i]) - out[0][i]));
                moved = std::max(moved, std::fabs(static_cast<double>(out[0][i]) - input[0][i]));
            }
            EXPECT_GT(moved, 0.01) << "the summed bands have a phase of their own";
            EXPECT_LT(largest, 1e-4) << "the unprocessed channel left the crossover's phase";
        }
    }
}

// Instances made, used and closed on several threads at once.
TEST(QuindrelModuleThreads, InstancesOnSeveralThreads) {
    const NString path = ModulePath();  // loaded once before the threads start
    std::atomic<int32_t> failures{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int32_t round = 0; round < 2; ++round) {
                std::unique_ptr<QdHostedPlugin> plugin = ::Load((t + round) % 2 == 0 ? "VST2" : "VST3");
                if (!plugin || !plugin->Start(rate, 64)) {
                    ++failures;
                    continue;
                }
                plugin->SetParameter(outputGain, 0.1 * t);
                const QdChannels out = QdRender(*plugin, QdTestSignal(2, 256, rate), QdRenderOptions{rate, 64, {}, {}});
                if (out.empty() || !AllFinite(out)) ++failures;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// One thread processes while a second saves the state and a third sets parameters, as hosts do.
TEST_P(QuindrelModule, ProcessingWhileOtherThreadsSaveAndSetParameters) {
    constexpr int32_t block = 64;
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(rate, block));
    std::atomic<bool> done{false};
    std::atomic<int32_t> failures{0};
    std::thread audio([&] {
        const QdChannels input = QdTestSignal(2, block, rate);
        QdChannels out(2, std::vector<float>(block));
        float* ins[2] = {const_cast<float*>(input[0].data()), const_cast<float*>(input[1].data())};
        float* outs[2] = {out[0].data(), out[1].data()};
        QdTransport transport;
        for (int32_t b = 0; b < 200; ++b, transport.samplePosition += block) {
            if (!plugin->Process(ins, outs, block, {}, {}, transport) || !AllFinite(out)) ++failures;
        }
        done = true;
    });
    // Both at a pace a person or a host's timer would keep, not flooding the audio thread's queue.
    std::thread saver([&] {
        while (!done) {
            std::vector<uint8_t> state;
            if (!plugin->SaveState(state) || state.empty()) ++failures;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread setter([&] {
        for (int32_t i = 0; !done; ++i) {
            plugin->SetParameter(i % 3, (i % 10) / 10.0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    audio.join();
    saver.join();
    setter.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace

// A real host sends MIDI only to a plug-in that says it takes MIDI: through VST2 its canDo answer and
// its wish in resume, through VST3 an event input bus.
TEST(QuindrelModuleMidi, BothInterfacesDeclareTheirMidiInput) {
    auto vst2 = LoadVst2();
    ASSERT_TRUE(vst2);
    char receive[] = "receiveVstMidiEvent";
    EXPECT_EQ(vst2->Dispatch(Vst2CanDo, 0, 0, receive), 1);
    ASSERT_TRUE(vst2->Start(rate, 512));
    EXPECT_TRUE(vst2->AskedForMidi()) << "resume asks the host for MIDI (wantEvents)";

    auto vst3 = LoadVst3();
    ASSERT_TRUE(vst3);
    ASSERT_EQ(vst3->Component()->getBusCount(Vst3MediaEvent, Vst3DirectionInput), 1);
    Vst3BusInfo bus{};
    ASSERT_EQ(vst3->Component()->getBusInfo(Vst3MediaEvent, Vst3DirectionInput, 0, bus), Vst3ResultOk);
    EXPECT_EQ(QdUtf8(bus.name, 128), "Midi In");
    EXPECT_EQ(bus.busType, Vst3BusMain);
    EXPECT_EQ(bus.channelCount, 1);
}

// The plug-in's state with its first controller slot on: controller 7 moves the named parameter
// over its whole range.
std::vector<uint8_t> Controller7Moves(QdHostedPlugin& plugin, const std::string& target) {
    return EditedState(plugin, [&](NXMLItem& settings) {
        settings.SetAttribute(NString("ControllersEnabled"), NString("1"));
        NXMLItem* slot = settings.GetOrAddSubItem(NString("Controllers"))->GetOrAddSubItem(NString("Controller0"));
        const std::pair<const char*, std::string> fields[] = {
            {"Enabled", "1"},   {"ParameterName", target}, {"Value", "0"},  {"Range", "1"},
            {"FullRange", "2"}, {"Controller", "7"},       {"Channel", "0"}};
        for (const auto& [name, value] : fields)
            slot->SetAttribute(NString::CopyText(name), NString::CopyText(value.c_str()));
    });
}

// Silent blocks for a started plug-in, and a wait over them until "Output gain" reaches a mark: the
// plug-in applies program changes on a thread of its own.
class SilentBlocks {
public:
    SilentBlocks(QdHostedPlugin& plugin, int32_t block)
        : plugin_(plugin), block_(block), silence_(static_cast<size_t>(block)), out_{silence_, silence_} {}
    void Send(const std::vector<QdMidiMessage>& midi) {
        float* ins[2] = {silence_.data(), silence_.data()};
        float* outs[2] = {out_[0].data(), out_[1].data()};
        ASSERT_TRUE(plugin_.Process(ins, outs, block_, midi, {}, QdTransport{}));
    }
    bool WaitFor(const std::function<bool(double)>& reached) {
        for (int32_t tries = 0; tries < 400 && !reached(plugin_.GetParameter(outputGain)); ++tries) {
            Send({});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return reached(plugin_.GetParameter(outputGain));
    }

private:
    QdHostedPlugin& plugin_;
    int32_t block_;
    std::vector<float> silence_, out_[2];
};

// MIDI sent as each host interface carries it: controller 7 moves "Output gain" through the first
// controller slot that a loaded state aims at it, and program changes switch between slots A and B.
TEST_P(QuindrelModule, AMidiControllerMovesItsSlotsTargetAndProgramChangesSwitchSlots) {
    auto names = LoadVst2();
    ASSERT_TRUE(names);
    const std::string target = names->Describe().parameters[outputGain].name;
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->LoadState(Controller7Moves(*plugin, target)));
    constexpr int32_t block = 256;
    ASSERT_TRUE(plugin->Start(rate, block));
    SilentBlocks blocks(*plugin, block);
    for (const uint8_t value : {uint8_t{96}, uint8_t{20}}) {
        SCOPED_TRACE(static_cast<int>(value));
        blocks.Send({{10, {0xB0, 7, value}}});
        EXPECT_NEAR(plugin->GetParameter(outputGain), value / 127.0, 1e-3);
    }

    // Slot A holds "Output gain" at 20/127; slot B the initial settings.
    const double inA = plugin->GetParameter(outputGain);
    blocks.Send({{0, {0xC0, 9, 0}}});
    EXPECT_TRUE(blocks.WaitFor([&](double v) { return std::fabs(v - inA) > 0.05; })) << "program 9 selects slot B";
    blocks.Send({{0, {0xC0, 8, 0}}});
    EXPECT_TRUE(blocks.WaitFor([&](double v) { return std::fabs(v - inA) < 1e-6; })) << "program 8 selects slot A";
}

// A VST3 host takes edits from the thread that made the controller: the program changes the plug-in
// applies on a thread of its own reach the host from none other.
TEST(QuindrelModuleVst3, ProgramChangesSendNoEditFromAnotherThread) {
    auto plugin = LoadVst3();
    ASSERT_TRUE(plugin);
    constexpr int32_t block = 256;
    ASSERT_TRUE(plugin->Start(rate, block));
    Adjust(*plugin);
    Settle(*plugin, block);
    SilentBlocks blocks(*plugin, block);
    // Slot A takes the adjusted settings, slot B holds the initial ones. Whatever the first switch
    // sends, it has sent before the switch thread applies the second.
    const double inA = plugin->GetParameter(outputGain);
    blocks.Send({{0, {0xC0, 9, 0}}});
    ASSERT_TRUE(blocks.WaitFor([&](double v) { return std::fabs(v - inA) > 0.05; })) << "program 9 selects slot B";
    blocks.Send({{0, {0xC0, 8, 0}}});
    ASSERT_TRUE(blocks.WaitFor([&](double v) { return std::fabs(v - inA) < 1e-6; })) << "program 8 selects slot A";
    QdVst3ComponentHandler& handler = plugin->Handler();
    std::lock_guard<std::mutex> hold(handler.editLock);
    int32_t foreign = 0;
    for (const std::thread::id id : handler.editThreads) foreign += id != std::this_thread::get_id() ? 1 : 0;
    EXPECT_EQ(foreign, 0) << "of " << handler.editThreads.size() << " edits";
}

// A host shows a new VST3 instance, and resets it, from each parameter's default: for every parameter
// it is the value the new instance holds, and the value the VST2 interface reads for it.
TEST(QuindrelModuleDefaults, EveryVst3DefaultIsTheNewInstancesValueAndTheVst2One) {
    auto vst3 = LoadVst3();
    auto vst2 = LoadVst2();
    ASSERT_TRUE(vst3 && vst2);
    Vst3EditController& controller = *vst3->Controller();
    const int32_t shared = vst2->Effect()->numParams;
    int32_t differing = 0;
    for (int32_t i = 0; i < controller.getParameterCount(); ++i) {
        Vst3ParameterInfo info{};
        ASSERT_EQ(controller.getParameterInfo(i, info), Vst3ResultOk) << i;
        const double fresh = static_cast<float>(controller.getParamNormalized(info.id));
        const double vst2Value =
            info.id < static_cast<Vst3ParamId>(shared) ? vst2->GetParameter(static_cast<int32_t>(info.id)) : fresh;
        if (info.defaultNormalizedValue == fresh && info.defaultNormalizedValue == vst2Value) continue;
        if (++differing <= 10)
            ADD_FAILURE() << QdUtf8(info.title, 128) << " (" << info.id << "): default " << info.defaultNormalizedValue
                          << ", the new instance " << fresh << ", VST2 " << vst2Value;
    }
    EXPECT_EQ(differing, 0) << "parameters whose default is not the new instance's value";
}

// A VST3 host sets a value on the controller, and saves before the block that hands it to the
// processor: the state holds the value the host shows, whatever it sets before loading it back.
TEST(QuindrelModuleState, AVst3StateHoldsValuesTheHostSetBeforeTheirBlock) {
    auto plugin = LoadVst3();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Start(rate, 512));
    Settle(*plugin, 512);
    Vst3EditController& controller = *plugin->Controller();
    for (const Vst3ParamId id : {Vst3ParamId{0}, Vst3ParamId{outputGain}}) {
        SCOPED_TRACE(id);
        plugin->SetParameter(static_cast<int32_t>(id), 0.3);  // its point waits for the next block
        std::vector<uint8_t> state;
        ASSERT_TRUE(plugin->SaveState(state));
        plugin->SetParameter(static_cast<int32_t>(id), 0.8);
        ASSERT_TRUE(plugin->LoadState(state));
        EXPECT_NEAR(controller.getParamNormalized(id), 0.3, 1e-6);
        Settle(*plugin, 512);
    }
}

// A VST3 host sets a value on the controller alone (no point for the processor), and a MIDI
// controller then moves the same parameter in a block: the newer value is what the plug-in holds
// and what a state taken afterwards saves.
TEST(QuindrelModuleState, AVst3StateKeepsAWriteThatCameAfterTheHostsSet) {
    auto names = LoadVst2();
    ASSERT_TRUE(names);
    const std::string target = names->Describe().parameters[outputGain].name;
    auto plugin = LoadVst3();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->LoadState(Controller7Moves(*plugin, target)));
    constexpr int32_t block = 256;
    ASSERT_TRUE(plugin->Start(rate, block));
    Settle(*plugin, block);
    Vst3EditController& controller = *plugin->Controller();
    ASSERT_EQ(controller.setParamNormalized(outputGain, 0.3), Vst3ResultOk);
    std::vector<float> silence(block), out[2] = {silence, silence};
    float* ins[2] = {silence.data(), silence.data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    ASSERT_TRUE(plugin->Process(ins, outs, block, {{10, {0xB0, 7, 96}}}, {}, QdTransport{}));
    ASSERT_NEAR(controller.getParamNormalized(outputGain), 96 / 127.0, 1e-3);
    std::vector<uint8_t> state;
    ASSERT_TRUE(plugin->SaveState(state));
    EXPECT_NEAR(controller.getParamNormalized(outputGain), 96 / 127.0, 1e-3);
    auto fresh = LoadVst3();
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->LoadState(state));
    EXPECT_NEAR(fresh->Controller()->getParamNormalized(outputGain), 96 / 127.0, 1e-3);
}

// A MIDI controller moves "Dry/wet" through the controller slot a loaded state aims at it: the host
// hears of the new value from the block (VST3 in the block's output parameter changes, VST2 through the
// automation callback), and a state saved and opened in a new instance holds it.
TEST_P(QuindrelModule, AParameterMidiMovesIsReportedToTheHostAndKeptThroughASaveAndReopen) {
    constexpr int32_t dryWet = 0;
    auto names = LoadVst2();
    ASSERT_TRUE(names);
    const std::string target = names->Describe().parameters[dryWet].name;
    auto plugin = Load();
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->LoadState(Controller7Moves(*plugin, target)));
    constexpr int32_t block = 256;
    ASSERT_TRUE(plugin->Start(rate, block));
    Settle(*plugin, block);
    auto* vst2 = dynamic_cast<QdVst2Plugin*>(plugin.get());
    auto* vst3 = dynamic_cast<QdVst3Plugin*>(plugin.get());
    if (vst2 != nullptr) vst2->TakeAutomation();
    if (vst3 != nullptr) {
        std::lock_guard<std::mutex> hold(vst3->Handler().editLock);
        vst3->Handler().edits.clear();
    }
    SilentBlocks(*plugin, block).Send({{10, {0xB0, 7, 20}}});
    const double moved = 20 / 127.0;
    ASSERT_NEAR(plugin->GetParameter(dryWet), moved, 1e-3);

    std::vector<double> reported;
    if (vst2 != nullptr) {
        for (const auto& [index, value] : vst2->TakeAutomation())
            if (index == dryWet) reported.push_back(value);
    } else {
        QdVst3ParameterChanges& changes = vst3->OutputChanges();
        for (int32_t q = 0; q < changes.getParameterCount(); ++q) {
            Vst3ParamValueQueue* queue = changes.getParameterData(q);
            int32_t offset = 0;
            double value = 0.0;
            for (int32_t p = 0; queue != nullptr && queue->getParameterId() == dryWet && p < queue->getPointCount();
                 ++p)
                if (queue->getPoint(p, offset, value) == Vst3ResultOk) reported.push_back(value);
        }
        std::lock_guard<std::mutex> hold(vst3->Handler().editLock);
        EXPECT_TRUE(vst3->Handler().edits.empty()) << "the audio thread's change went to the component handler";
    }
    EXPECT_EQ(reported.size(), 1u);
    for (const double value : reported) EXPECT_NEAR(value, moved, 1e-3);

    std::vector<uint8_t> state;
    ASSERT_TRUE(plugin->SaveState(state));
    auto reopened = Load();
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->LoadState(state));
    EXPECT_NEAR(reopened->GetParameter(dryWet), moved, 1e-3);
}

// A state loaded into a running instance whose first band's oscillator phase (a value that ramps across a
// block when it changes) the host had moved elsewhere: its first block holds the loaded value from its
// first sample, as an instance that was running at that value all along does.
TEST_P(QuindrelModule, AStateLoadedWhileRunningHoldsItsValuesFromTheFirstSample) {
    constexpr int32_t block = 256;
    const int32_t phase = ParameterNamed("Band 1 - Oscillator 1 Phase");
    ASSERT_GE(phase, 0);
    auto moved = Load();
    auto steady = Load();
    ASSERT_TRUE(moved && steady);
    const std::vector<uint8_t> state = EditedState(*moved, [](NXMLItem& settings) {
        NXMLItem* band = settings.FindSubItem(NString("band0"));
        ASSERT_NE(band, nullptr);
        band->SetAttribute(NString("parameterphase0"), NString("0.3"));
    });
    for (auto* plugin : {moved.get(), steady.get()}) {
        ASSERT_TRUE(plugin->Start(rate, block));
        plugin->SetParameter(phase, plugin == moved.get() ? 0.9 : 0.3);
        Settle(*plugin, block);
        ASSERT_TRUE(plugin->LoadState(state));
        ASSERT_NEAR(plugin->GetParameter(phase), 0.3, 1e-6);
    }
    const QdChannels input = QdTestSignal(2, block, rate);
    const QdChannels loaded = QdRender(*moved, input, QdRenderOptions{rate, block, {}, {}});
    const QdChannels held = QdRender(*steady, input, QdRenderOptions{rate, block, {}, {}});
    ASSERT_EQ(loaded.size(), 2u);
    ASSERT_EQ(held.size(), 2u);
    double largest = 0.0;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < block; ++i)
            largest = std::max(largest, std::fabs(static_cast<double>(loaded[c][i]) - held[c][i]));
    EXPECT_LT(largest, 1e-6);
}

// A VST2 host's typed value is not taken: answered 0, it changes nothing, whether the parameter could read
// it or not, for every kind of parameter the plug-in shows a host.
TEST(QuindrelModuleVst2, TypedTextsAreNotTaken) {
    struct Case {
        const char* name;
        const char* readable;
    };
    const Case cases[] = {
        {"Band limit 1", "1000 Hz"},            // float with a formatter
        {"LFO 1 Length", nullptr},              // enumeration
        {"LFO 1 Type", nullptr},                // enumeration
        {"LFO 1 Shift octaves", "2"},           // integer
        {"LFO 1 Side-chain", nullptr},          // switch
        {"LFO 1 Shape", "50"},                  // the modulator's shape: position
        {"LFO 1 Shape custom morph", "25"},     // and its shares
        {"LFO 1 Envelope attack", "20"},        // the modulator's envelope: times
        {"LFO 1 Envelope sustain", "30"},       // levels
        {"LFO 1 Envelope attack shape", "40"},  // curves
        {"LFO 1 Envelope reserved", "0.3"},
    };
    auto plugin = LoadVst2();
    ASSERT_TRUE(plugin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t index = ParameterNamed(c.name);
        ASSERT_GE(index, 0);
        plugin->SetParameter(index, 0.4);
        const double before = plugin->GetParameter(index);
        for (const char* text : {"abc", "", "x1", "%", c.readable}) {
            if (text == nullptr) continue;
            std::string typed = text;
            EXPECT_EQ(plugin->Dispatch(Vst2String2Parameter, index, 0, typed.data()), 0) << '"' << text << '"';
            EXPECT_EQ(plugin->GetParameter(index), before) << '"' << text << '"';
        }
    }
}

// A host asks for the text of the first modulator's target value on one thread while states that
// replace the modulator's targets load on another: the text call reads the target list safely.
TEST(QuindrelModuleThreads, TargetValueTextsWhileStatesReplaceTheTargets) {
    const int32_t value = ParameterNamed("LFO 1 Value");
    ASSERT_GE(value, 0);
    auto plugin = LoadVst3();
    ASSERT_TRUE(plugin);
    std::vector<uint8_t> states[2];
    const char* const targets[2] = {"Band gain 1", "Band limit 1"};
    for (int32_t k = 0; k < 2; ++k)
        states[k] = EditedState(*plugin, [&](NXMLItem& settings) {
            NXMLItem* lfo = settings.FindSubItem(NString("LFOs"));
            ASSERT_NE(lfo, nullptr);
            NXMLItem* first = lfo->FindSubItem(NString("LFO0"));
            ASSERT_NE(first, nullptr);
            NXMLItem* target = first->FindSubItem(NString("Parameter"));
            ASSERT_NE(target, nullptr);
            target->SetAttribute(NString("ParameterName"), NString(targets[k]));
            target->SetAttribute(NString("ParameterEnabled"), NString("1"));
        });
    std::atomic<bool> stop{false};
    std::thread texts([&] {
        Vst3EditController& controller = *plugin->Controller();
        Vst3Char text[128];
        while (!stop.load())
            EXPECT_EQ(controller.getParamStringByValue(static_cast<Vst3ParamId>(value), 0.5, text), Vst3ResultOk);
    });
    for (int32_t i = 0; i < 40; ++i) EXPECT_TRUE(plugin->LoadState(states[i % 2]));
    stop = true;
    texts.join();
}
