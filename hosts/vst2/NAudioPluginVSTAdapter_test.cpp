// The VST2 adapter driven through its effect record by a scripted host: the record and the texts it
// describes, sample rates, parameters both ways, blocks with their transport, channel groups and MIDI
// both ways, and the state chunk.

#include "hosts/vst2/NAudioPluginVSTAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hosts/module/NInstanceCount.h"
#include "hosts/vst2/testmodule/NHostTestPlugin.h"
#include "testhost/QdText.h"

namespace {

using NHostTestSupport::HostTestPlugin;
using Vst2::NAudioPluginVSTAdapter;

// The host side, scripted by each test.
struct ScriptedHost {
    intptr_t version = Vst2Version;
    Vst2TimeInfo time{};
    bool giveTime = true;
    int32_t timeRequests = 0;
    intptr_t lastTimeFilter = 0;
    int32_t wantMidi = 0;
    std::vector<std::pair<int32_t, float>> automation;
    // Set while a test wants the host to answer an automation with a setParameter of its own.
    float echo = -1.0f;
    std::vector<Vst2MidiEvent> midiOut;
    std::vector<size_t> midiOutBlocks;  // events per processEvents call
};

ScriptedHost* host = nullptr;

intptr_t HostCallback(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (opcode) {
    case Vst2HostVersion: return host->version;
    case Vst2HostGetTime:
        ++host->timeRequests;
        host->lastTimeFilter = value;
        return host->giveTime ? reinterpret_cast<intptr_t>(&host->time) : 0;
    case Vst2HostWantMidi: ++host->wantMidi; return 1;
    case Vst2HostAutomate:
        host->automation.emplace_back(index, opt);
        if (host->echo >= 0.0f) effect->setParameter(effect, index, host->echo);
        return 0;
    case Vst2HostProcessEvents: {
        const auto* events = static_cast<const Vst2Events*>(ptr);
        Vst2Event* const* list = events->events;
        for (int32_t i = 0; i < events->count; ++i)
            host->midiOut.push_back(*reinterpret_cast<const Vst2MidiEvent*>(list[i]));
        host->midiOutBlocks.push_back(static_cast<size_t>(events->count));
        return 1;
    }
    default: return 0;
    }
}

// One adapter around a test plug-in, as the entry creates it, closed through the record.
struct Instance {
    explicit Instance(std::unique_ptr<NAudioPlugin> p = std::make_unique<HostTestPlugin>()) {
        NInstanceCount::Acquire();  // given back by the adapter's destructor
        plugin = p.get();
        effect = (new NAudioPluginVSTAdapter(&HostCallback, std::move(p)))->GetEffect();
    }
    ~Instance() { Dispatch(Vst2Close); }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string Text(int32_t opcode, int32_t index = 0) {
        char buffer[256];
        std::memset(buffer, '#', sizeof(buffer));
        Dispatch(opcode, index, 0, buffer);
        return buffer;
    }
    HostTestPlugin& Test() { return *static_cast<HostTestPlugin*>(plugin); }
    // One stereo block of a constant input.
    std::vector<float> Run(int32_t n, float input = 0.25f) {
        std::vector<float> in(static_cast<size_t>(n), input), left(static_cast<size_t>(n)),
            right(static_cast<size_t>(n));
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, ins, outs, n);
        return left;
    }
    NAudioPlugin* plugin;
    Vst2Effect* effect;
};

class NAudioPluginVSTAdapterTest : public ::testing::Test {
protected:
    void SetUp() override { host = &scripted; }
    void TearDown() override { host = nullptr; }
    ScriptedHost scripted;
};

void SendEvents(Instance& instance, std::vector<Vst2MidiEvent> events) {
    std::vector<intptr_t> block(2 + events.size(), 0);
    auto* list = reinterpret_cast<Vst2Events*>(block.data());
    list->count = static_cast<int32_t>(events.size());
    Vst2Event** pointers = list->events;
    for (size_t i = 0; i < events.size(); ++i) pointers[i] = reinterpret_cast<Vst2Event*>(&events[i]);
    EXPECT_EQ(instance.Dispatch(Vst2ProcessEvents, 0, 0, list), 1);
}

Vst2MidiEvent Midi(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    Vst2MidiEvent e{};
    e.type = Vst2EventMidi;
    e.byteSize = sizeof(Vst2MidiEvent);
    e.deltaFrames = frame;
    e.midiData[0] = status;
    e.midiData[1] = data1;
    e.midiData[2] = data2;
    return e;
}

// ---- The record and its texts -------------------------------------------------------------------

TEST_F(NAudioPluginVSTAdapterTest, TheRecordDescribesThePlugin) {
    auto plugin = std::make_unique<HostTestPlugin>();
    plugin->latency = 96;
    Instance instance(std::move(plugin));
    const Vst2Effect& e = *instance.effect;
    EXPECT_EQ(e.magic, Vst2Magic);
    EXPECT_EQ(e.uniqueId, 0x566C7172) << "'Vlqr', first character in the high byte";
    EXPECT_EQ(e.flags, Vst2FlagCanReplacing | Vst2FlagProgramChunks) << "no editor, not a synth, no doubles";
    EXPECT_EQ(e.processDoubleReplacing, nullptr);
    EXPECT_EQ(e.numPrograms, 0);
    EXPECT_EQ(e.numParams, 2);
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    EXPECT_EQ(e.initialDelay, 96);
    EXPECT_EQ(e.ioRatio, 1.0f);
    EXPECT_EQ(e.version, 1);
    EXPECT_EQ(instance.Dispatch(Vst2GetPlugCategory), Vst2CategoryEffect);
    EXPECT_EQ(instance.Dispatch(Vst2GetVstVersion), Vst2Version);
    EXPECT_EQ(instance.Dispatch(Vst2GetVendorVersion), 1);
    EXPECT_EQ(instance.plugin->hostFormatName, NString("VST"));
    EXPECT_EQ(scripted.wantMidi, 1) << "a plug-in that takes MIDI asks for it when resumed";

    // No editor: no rectangle, and opening one fails.
    Vst2Rect* rect = reinterpret_cast<Vst2Rect*>(&scripted);
    EXPECT_EQ(instance.Dispatch(Vst2EditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(instance.Dispatch(Vst2EditOpen, 0, 0, &scripted), 0);
}

TEST_F(NAudioPluginVSTAdapterTest, APluginWithMidiInAndNoInputsIsASynth) {
    auto plugin = std::make_unique<HostTestPlugin>();
    plugin->inputChannelNames.Clear();
    Instance instance(std::move(plugin));
    EXPECT_NE(instance.effect->flags & Vst2FlagIsSynth, 0);
    EXPECT_EQ(instance.effect->numInputs, 0);
    EXPECT_EQ(instance.Dispatch(Vst2GetPlugCategory), Vst2CategorySynth);
}

TEST_F(NAudioPluginVSTAdapterTest, OlderHostsSeeTwoChannelsPerGroup) {
    struct Case {
        intptr_t version;
        int32_t inputs, outputs, group;
    };
    // Two eight-channel input groups (main and side chain) and one eight-channel output group.
    for (const Case& c : {Case{2400, 16, 8, 8}, Case{2300, 16, 8, 8}, Case{2200, 4, 2, 2}, Case{0, 4, 2, 2}}) {
        scripted.version = c.version;
        auto plugin = std::make_unique<HostTestPlugin>();
        plugin->channelsPerGroup = 8;
        plugin->inputChannelNames.Clear();
        plugin->outputChannelNames.Clear();
        for (int i = 0; i < 16; ++i) plugin->inputChannelNames.Add(NString("in"));
        for (int i = 0; i < 8; ++i) plugin->outputChannelNames.Add(NString("out"));
        Instance instance(std::move(plugin));
        EXPECT_EQ(instance.effect->numInputs, c.inputs) << c.version;
        EXPECT_EQ(instance.effect->numOutputs, c.outputs) << c.version;
        EXPECT_EQ(instance.plugin->channelsPerGroup, c.group) << c.version;
        EXPECT_EQ(instance.plugin->inputChannelNames.Count(), c.inputs) << c.version;
    }
}

// A test plug-in whose unit text a test chooses.
class UnitTextPlugin : public HostTestPlugin {
public:
    NString GetParameterUnitsName(int32_t index) override {
        return index == 1 ? unit : HostTestPlugin::GetParameterUnitsName(index);
    }
    NString unit;
};

TEST_F(NAudioPluginVSTAdapterTest, TextsAreCutToTheHostBuffers) {
    Instance instance(std::make_unique<UnitTextPlugin>());
    // A name is the ID's first 24 characters, whatever the nominal 8-byte field says.
    EXPECT_EQ(instance.Text(Vst2GetParamName, 0), "Gain");
    EXPECT_EQ(instance.Text(Vst2GetParamName, 1), "Offset of the output in ");
    EXPECT_EQ(instance.Text(Vst2GetParamLabel, 0), "x");
    EXPECT_EQ(instance.Text(Vst2GetParamDisplay, 0), "1.00");
    // Display and unit texts go whole up to 24 characters, within 64 bytes with the NUL, and are
    // never cut inside a character.
    struct Case {
        std::u16string unit;
        std::string written;
    };
    const std::string e("\xC3\xA9"), euro("\xE2\x82\xAC"), clef("\xF0\x9D\x84\x9E");
    auto times = [](const std::string& s, int n) {
        std::string out;
        while (n-- > 0) out += s;
        return out;
    };
    for (const Case& c :
         {Case{u"units", "units"}, Case{std::u16string(24, u'u'), std::string(24, 'u')},
          Case{std::u16string(30, u'u'), std::string(24, 'u')}, Case{std::u16string(30, u'\u00e9'), times(e, 24)},
          Case{std::u16string(30, u'\u20ac'), times(euro, 21)},
          Case{u"a\U0001D11E\U0001D11E" + std::u16string(30, u'b'), "a" + times(clef, 2) + std::string(21, 'b')},
          Case{u"", ""}}) {
        static_cast<UnitTextPlugin*>(instance.plugin)->unit = NString(c.unit.c_str());
        const std::string label = instance.Text(Vst2GetParamLabel, 1);
        EXPECT_EQ(label, c.written) << c.written;
        EXPECT_LT(label.size(), 64u);
    }
    for (int32_t index : {-1, 2, 1 << 30}) {
        EXPECT_EQ(instance.Text(Vst2GetParamName, index), "") << index;
        EXPECT_EQ(instance.Text(Vst2GetParamDisplay, index), "") << index;
        EXPECT_EQ(instance.effect->getParameter(instance.effect, index), 0.0f) << index;
    }
    EXPECT_EQ(instance.Text(Vst2GetEffectName), "Gain Test");
    EXPECT_EQ(instance.Text(Vst2GetProductString), "Gain Test");
    EXPECT_EQ(instance.Text(Vst2GetVendorString), "Quindrel tests");

    // A long name stops at the 64-byte buffer, and never inside a UTF-8 sequence.
    std::u16string longName(62, u'a');
    longName += u"\u00e9\u00e9";
    instance.plugin->productName = NString(longName.c_str());
    const std::string name = instance.Text(Vst2GetEffectName);
    EXPECT_EQ(name, std::string(62, 'a'));

    // Null buffers are refused, not written.
    for (int32_t opcode : {Vst2GetParamName, Vst2GetParamLabel, Vst2GetParamDisplay, Vst2GetEffectName,
                           Vst2GetVendorString, Vst2GetProductString, Vst2CanDo, Vst2GetInputProperties})
        instance.Dispatch(opcode, 0, 0, nullptr);
}

TEST_F(NAudioPluginVSTAdapterTest, CarelessCallsAreAnsweredNotFollowed) {
    Instance instance;
    Vst2Effect* e = instance.effect;
    // Every opcode with null pointers, impossible indexes and sizes (values that carry a pointer for
    // an opcode are left null).
    for (int32_t opcode = 0; opcode < 100; ++opcode) {
        if (opcode == Vst2Close) continue;
        const bool valueIsPointer = opcode == Vst2SetSpeakerArrangement || opcode == Vst2GetSpeakerArrangement;
        for (int32_t index : {-1, 0, 1 << 30})
            for (intptr_t value : {intptr_t{0}, intptr_t{-1}, intptr_t{1} << 30})
                e->dispatcher(e, opcode, index, valueIsPointer ? 0 : value, nullptr, NAN);
    }
    // A record that is not this adapter's, and no record at all.
    Vst2Effect stranger{};
    EXPECT_EQ(e->dispatcher(&stranger, Vst2GetVstVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(e->dispatcher(nullptr, Vst2GetVstVersion, 0, 0, nullptr, 0.0f), 0);
    e->processReplacing(nullptr, nullptr, nullptr, 64);
    e->setParameter(nullptr, 0, 0.5f);
    EXPECT_EQ(e->getParameter(nullptr, 0), 0.0f);
    // Still working.
    EXPECT_EQ(instance.Dispatch(Vst2GetVstVersion), Vst2Version);
    EXPECT_EQ(instance.Run(8)[0], 0.25f);
}

// A plug-in whose texts, state and set-up fail as a fault would (not as a refused operation) once
// failing is set.
class FaultyPlugin : public HostTestPlugin {
public:
    NString GetParameterUnitsName(int32_t index) override {
        return Fail(), HostTestPlugin::GetParameterUnitsName(index);
    }
    NString GetParameterValueName(int32_t index) override {
        return Fail(), HostTestPlugin::GetParameterValueName(index);
    }
    NString GetParameterID(int32_t index) override { return Fail(), HostTestPlugin::GetParameterID(index); }
    void Store(const NStorage& storage) override { Fail(), HostTestPlugin::Store(storage); }
    void InitProcessing() override { Fail(), HostTestPlugin::InitProcessing(); }
    void Fail() const {
        if (failing) throw std::runtime_error("fault");
    }
    bool failing = false;
};

std::vector<std::string> reports;
void KeepReport(const NString& text) { reports.push_back(QdUtf8(text)); }

TEST_F(NAudioPluginVSTAdapterTest, AFaultIsReportedUnderTheHostOperationItHappenedIn) {
    auto plugin = std::make_unique<FaultyPlugin>();
    FaultyPlugin* faulty = plugin.get();
    Instance instance(std::move(plugin));
    faulty->failing = true;
    char text[256] = {};
    void* chunk = nullptr;
    std::string state = "<settings/>";
    const struct {
        int32_t opcode;
        intptr_t value;
        void* ptr;
        float opt;
        const char* operation;
    } cases[] = {
        {Vst2GetParamLabel, 0, text, 0.0f, "getParameterLabel"},
        {Vst2GetParamDisplay, 0, text, 0.0f, "getParameterDisplay"},
        {Vst2GetParamName, 0, text, 0.0f, "getParameterName"},
        {Vst2SetSampleRate, 0, nullptr, 48000.0f, "setSampleRate"},
        {Vst2MainsChanged, 1, nullptr, 0.0f, "resume"},
        {Vst2GetChunk, 0, &chunk, 0.0f, "getChunk"},
        {Vst2SetChunk, static_cast<intptr_t>(state.size()), state.data(), 0.0f, "setChunk"},
    };
    const NDebugMessageSink previous = SetDebugMessageSink(&KeepReport);
    for (const auto& c : cases) {
        reports.clear();
        EXPECT_EQ(instance.Dispatch(c.opcode, 0, c.value, c.ptr, c.opt), 0) << c.operation;
        EXPECT_EQ(reports,
                  std::vector<std::string>{std::string("SYSTEM EXCEPTION! NAudioPluginVSTAdapter::") + c.operation});
    }
    SetDebugMessageSink(previous);
    faulty->failing = false;
}

TEST_F(NAudioPluginVSTAdapterTest, CapabilitiesFollowThePlugin) {
    Instance instance;
    const auto canDo = [&](const char* text) { return instance.Dispatch(Vst2CanDo, 0, 0, const_cast<char*>(text)); };
    for (const char* text :
         {"receiveVstEvents", "receiveVstEvent", "receiveVstMidiEvents", "receiveVstMidiEvent", "sendVstEvents",
          "sendVstMidiEvent", "plugAsChannelInsert", "canMono", "plugAsSend", "receiveVstTimeInfo"})
        EXPECT_EQ(canDo(text), 1) << text;
    EXPECT_EQ(canDo("bypass"), -1);
    EXPECT_EQ(canDo("receiveVstMidiEvent "), 0) << "the text must match exactly";
    EXPECT_EQ(canDo("offline"), 0);
    instance.plugin->midiInput = false;
    instance.plugin->midiOutput = false;
    EXPECT_EQ(canDo("receiveVstMidiEvent"), -1);
    EXPECT_EQ(canDo("sendVstEvents"), -1);
}

TEST_F(NAudioPluginVSTAdapterTest, PinsCarryTheChannelNamesAndArrangement) {
    Instance instance;
    Vst2PinProperties pin;
    ASSERT_EQ(instance.Dispatch(Vst2GetInputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Right in");
    EXPECT_EQ(pin.flags, Vst2PinIsActive | Vst2PinIsStereo);
    EXPECT_EQ(pin.arrangementType, Vst2ArrangementStereo);
    ASSERT_EQ(instance.Dispatch(Vst2GetOutputProperties, 0, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Left out");
    EXPECT_EQ(instance.Dispatch(Vst2GetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(instance.Dispatch(Vst2GetInputProperties, -1, 0, &pin), 0);
}

TEST_F(NAudioPluginVSTAdapterTest, SpeakerArrangementsWithinThePluginsChannels) {
    Instance instance;
    Vst2SpeakerArrangementHead mono{0, 1}, stereo{1, 2}, eight{25, 8};
    EXPECT_EQ(instance.Dispatch(Vst2SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&eight), &stereo), 0);
    EXPECT_EQ(instance.Dispatch(Vst2SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &eight), 0);
    EXPECT_EQ(instance.plugin->GetOutputChannels(), 2) << "a refused arrangement changes nothing";
    EXPECT_EQ(instance.Dispatch(Vst2SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &mono), 1);
    EXPECT_EQ(instance.plugin->GetOutputChannels(), 1);
    EXPECT_EQ(instance.Dispatch(Vst2SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&stereo), &stereo), 1);
    EXPECT_EQ(instance.plugin->GetOutputChannels(), 2);
    void* in = &mono;
    void* out = &mono;
    EXPECT_EQ(instance.Dispatch(Vst2GetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 0);
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(out, nullptr);
}

// ---- Sample rate and parameters --------------------------------------------------------------------

TEST_F(NAudioPluginVSTAdapterTest, SampleRatesAreRoundedAndSmallOnesKeptFromThePlugin) {
    struct Case {
        float rate;
        int32_t reaches;  // the plug-in's rate afterwards
    };
    for (const Case& c : {Case{48000.0f, 48000}, Case{100.5f, 101}, Case{100.4f, 44100}, Case{44099.5f, 44100},
                          Case{-5.0f, 44100}, Case{NAN, 44100}, Case{INFINITY, 44100}, Case{1e30f, 44100}}) {
        Instance instance;
        instance.Dispatch(Vst2SetSampleRate, 0, 0, nullptr, c.rate);
        EXPECT_EQ(instance.plugin->HostSampleRate(), c.reaches) << c.rate;
        if (std::isfinite(c.rate)) {
            EXPECT_EQ(static_cast<NAudioPluginVSTAdapter*>(instance.effect->object)->SampleRate(), c.rate);
        }
    }
}

TEST_F(NAudioPluginVSTAdapterTest, HostParameterChangesReachThePlugin) {
    Instance instance;
    instance.effect->setParameter(instance.effect, 0, 0.75f);
    EXPECT_EQ(instance.plugin->GetParameter(0), 0.75);
    EXPECT_EQ(instance.effect->getParameter(instance.effect, 0), 0.75f);
    EXPECT_EQ(instance.Text(Vst2GetParamDisplay, 0), "1.50");
    // Out of range indexes and values that are no numbers change nothing.
    instance.effect->setParameter(instance.effect, 0, NAN);
    instance.effect->setParameter(instance.effect, 2, 0.1f);
    instance.effect->setParameter(instance.effect, -1, 0.1f);
    EXPECT_EQ(instance.plugin->GetParameter(0), 0.75);
    EXPECT_EQ(instance.plugin->GetParameter(1), 0.5);
    EXPECT_EQ(instance.Dispatch(Vst2CanBeAutomated, 1), 1);
    EXPECT_EQ(instance.Dispatch(Vst2CanBeAutomated, 2), 0);

    // Typed values are not taken: the host keeps to the values it sets, and the parameter stays.
    char typed[] = "0.25";
    for (int32_t index : {0, 1, -1, 2}) {
        EXPECT_EQ(instance.Dispatch(Vst2String2Parameter, index, 0, typed), 0) << index;
        EXPECT_EQ(instance.Dispatch(Vst2String2Parameter, index), 0) << index;
    }
    EXPECT_EQ(instance.plugin->GetParameter(1), 0.5);
    EXPECT_EQ(instance.plugin->GetParameter(0), 0.75);
}

TEST_F(NAudioPluginVSTAdapterTest, ThePluginsChangesReachTheHostOnceAndAreNotSetAgain) {
    Instance instance;
    scripted.echo = 0.0f;  // the host answers each automation with a setParameter of its own
    const double value = 0.1234567890123;
    SendEvents(instance, {Midi(0, 0xB0, 7, 0)});  // volume: the plug-in sets its gain and tells the host
    ASSERT_EQ(scripted.automation.size(), 1u);
    EXPECT_EQ(scripted.automation[0].first, 0);
    EXPECT_EQ(instance.plugin->GetParameter(0), 0.0);

    instance.plugin->SetParameter(0, value, false);
    instance.plugin->SendAutomation(0, value);
    ASSERT_EQ(scripted.automation.size(), 2u);
    EXPECT_EQ(scripted.automation[1].second, static_cast<float>(value));
    EXPECT_EQ(instance.plugin->GetParameter(0), value) << "the host's echo did not round the value to a float";

    instance.plugin->SendAutomation(2, 0.5);  // no such parameter: nothing reaches the host
    instance.plugin->SendAutomation(1, NAN);
    EXPECT_EQ(scripted.automation.size(), 2u);
}

// A block on one thread while another saves the state and a third sets parameters (the thread
// sanitizer's build runs this too).
TEST_F(NAudioPluginVSTAdapterTest, BlocksStateAndParametersOnThreeThreads) {
    Instance instance;
    Vst2Effect* effect = instance.effect;
    std::atomic<bool> done{false};
    std::atomic<int32_t> saved{0};
    std::thread audio([&] {
        std::vector<float> in(64, 0.5f), left(64), right(64);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {left.data(), right.data()};
        // Until both sides have done enough, however the threads are scheduled.
        for (int i = 0; i < 300 || saved.load() < 20; ++i) {
            SendEvents(instance, {Midi(1, 0x90, 60, 90)});
            effect->processReplacing(effect, ins, outs, 64);
            EXPECT_TRUE(std::isfinite(left[0]));
        }
        done.store(true);
    });
    std::thread parameters([&] {
        for (int i = 0; !done.load(); ++i) effect->setParameter(effect, i % 2, static_cast<float>(i % 100) / 100.0f);
    });
    while (!done.load()) {
        void* data = nullptr;
        const intptr_t size = effect->dispatcher(effect, Vst2GetChunk, 0, 0, &data, 0.0f);
        ASSERT_GT(size, 0);
        std::vector<uint8_t> copy(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        EXPECT_EQ(effect->dispatcher(effect, Vst2SetChunk, 0, size, copy.data(), 0.0f), 1);
        ++saved;
    }
    audio.join();
    parameters.join();
}

// Echoes are recognised by thread: a host's change arriving on another thread while the plug-in sends
// one still counts.
std::atomic<bool> automationSent{false};

intptr_t SlowAutomationHost(Vst2Effect* effect, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == Vst2HostVersion) return Vst2Version;
    if (opcode != Vst2HostAutomate) return 0;
    automationSent.store(true);
    // Stay inside the send until the other thread's change has landed (or long enough to be sure it
    // was dropped).
    NAudioPlugin* plugin = static_cast<NAudioPluginVSTAdapter*>(effect->object)->Plugin();
    for (int i = 0; i < 2000 && plugin->GetParameter(1) != 0.25; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

TEST(NAudioPluginVSTAdapter, AChangeSentOnOneThreadHidesNoHostChangeOnAnother) {
    automationSent.store(false);
    NInstanceCount::Acquire();
    NAudioPluginVSTAdapter adapter(&SlowAutomationHost, std::make_unique<HostTestPlugin>());
    Vst2Effect* effect = adapter.GetEffect();
    std::thread sender([&] { adapter.SendAutomation(0, 0.75); });
    std::thread other([&] {
        while (!automationSent.load()) std::this_thread::yield();
        effect->setParameter(effect, 1, 0.25f);
    });
    sender.join();
    other.join();
    EXPECT_EQ(adapter.Plugin()->GetParameter(1), 0.25);
}

// ---- Blocks ----------------------------------------------------------------------------------------

TEST_F(NAudioPluginVSTAdapterTest, MidiReachesThePluginAtItsSampleAndItsOutputReachesTheHostInOrder) {
    Instance instance;
    instance.Dispatch(Vst2SetSampleRate, 0, 0, nullptr, 48000.0f);
    instance.Dispatch(Vst2MainsChanged, 0, 1);
    Vst2SysexEvent sysex{};
    sysex.type = Vst2EventSysex;
    sysex.byteSize = sizeof(sysex);
    std::vector<Vst2MidiEvent> events = {Midi(40, 0x90, 60, 100), Midi(5, 0x91, 64, 1), Midi(7, 0x90, 61, 0)};
    events.push_back(*reinterpret_cast<Vst2MidiEvent*>(&sysex));  // skipped: only its head is read
    SendEvents(instance, events);
    EXPECT_EQ(scripted.lastTimeFilter, 0x2E00);

    // The plug-in's MIDI layer counts host offsets from one: offset 40 is sample 39.
    const std::vector<float> out = instance.Run(64);
    for (int32_t i = 0; i < 64; ++i) {
        const float expected = 0.25f + (i == 4 || i == 39 ? 0.5f : 0.0f);
        EXPECT_EQ(out[static_cast<size_t>(i)], expected) << i;
    }
    // Sent at the end of the block, in the order the plug-in queued them: one octave up.
    ASSERT_EQ(scripted.midiOutBlocks, std::vector<size_t>{2});
    EXPECT_EQ(scripted.midiOut[0].midiData[1], 72);
    EXPECT_EQ(scripted.midiOut[0].deltaFrames, 39);
    EXPECT_EQ(scripted.midiOut[1].midiData[0], 0x91);
    EXPECT_EQ(scripted.midiOut[1].midiData[1], 76);
    EXPECT_EQ(scripted.midiOut[1].byteSize, 32);

    // The next block has no notes left and sends nothing.
    EXPECT_EQ(instance.Run(64)[39], 0.25f);
    EXPECT_EQ(scripted.midiOutBlocks.size(), 1u);

    // Careless event arrays: none, an empty one, null entries.
    EXPECT_EQ(instance.Dispatch(Vst2ProcessEvents, 0, 0, nullptr), 1);
    std::vector<intptr_t> block(4, 0);
    auto* list = reinterpret_cast<Vst2Events*>(block.data());
    list->count = 2;
    EXPECT_EQ(instance.Dispatch(Vst2ProcessEvents, 0, 0, list), 1);
    list->count = -3;
    EXPECT_EQ(instance.Dispatch(Vst2ProcessEvents, 0, 0, list), 1);
}

TEST_F(NAudioPluginVSTAdapterTest, TheAdaptersProcessingStartMarksThePluginDirty) {
    // Nothing clears the mark, so only the first start shows: the one the adapter makes when it is built.
    auto plugin = std::make_unique<HostTestPlugin>();
    EXPECT_FALSE(plugin->IsDirty());
    Instance instance(std::move(plugin));
    EXPECT_TRUE(instance.plugin->IsDirty());
}

TEST_F(NAudioPluginVSTAdapterTest, TheAccumulatingCallAddsAndEmptyBlocksDoNothing) {
    Instance instance;
    std::vector<float> in(16, 0.5f), left(16, 1.0f), right(16, 1.0f);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {left.data(), right.data()};
    instance.effect->process(instance.effect, ins, outs, 16);
    EXPECT_EQ(left[3], 1.5f);
    EXPECT_EQ(right[15], 1.5f);

    // Bypassed, the input is added too: what the host summed in its outputs stays.
    instance.plugin->SetBypass(true);
    std::fill(left.begin(), left.end(), 1.0f);
    std::fill(right.begin(), right.end(), 1.0f);
    instance.effect->process(instance.effect, ins, outs, 16);
    EXPECT_EQ(left[3], 1.5f);
    EXPECT_EQ(right[15], 1.5f);
    instance.plugin->SetBypass(false);

    const int32_t requests = scripted.timeRequests;
    instance.effect->processReplacing(instance.effect, ins, outs, 0);
    instance.effect->processReplacing(instance.effect, ins, outs, -5);
    instance.effect->processReplacing(instance.effect, ins, nullptr, 16);
    EXPECT_EQ(scripted.timeRequests, requests) << "not even the clock is read";
    EXPECT_EQ(left[0], 1.5f);
    // Inputs the host leaves out read as silence.
    instance.effect->processReplacing(instance.effect, nullptr, outs, 16);
    EXPECT_NEAR(left[0], 0.0f, 1e-12f);
}

// A stereo plug-in with a side chain: out = main + side chain / 2.
class SideChainPlugin : public HostTestPlugin {
public:
    SideChainPlugin() {
        inputChannelNames.Add(NString("Side left"));
        inputChannelNames.Add(NString("Side right"));
        InitProcessing();
    }
    void Process(float** in, float** out, int32_t n) override {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i] + in[NAudioPlugin::GroupStride + c][i] * 0.5f;
    }
};

TEST_F(NAudioPluginVSTAdapterTest, HostChannelsAreRegroupedAndAMissingGroupIsSilent) {
    Instance instance(std::make_unique<SideChainPlugin>());
    ASSERT_EQ(instance.effect->numInputs, 4);
    std::vector<float> a(8, 1.0f), b(8, 2.0f), c(8, 4.0f), d(8, 8.0f), left(8), right(8);
    float* ins[4] = {a.data(), b.data(), c.data(), d.data()};
    float* outs[2] = {left.data(), right.data()};
    instance.effect->processReplacing(instance.effect, ins, outs, 8);
    EXPECT_EQ(left[0], 1.0f + 2.0f);
    EXPECT_EQ(right[7], 2.0f + 4.0f);
    ins[2] = nullptr;  // the side chain's first channel is missing: the whole group is
    instance.effect->processReplacing(instance.effect, ins, outs, 8);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(right[7], 2.0f);
}

TEST_F(NAudioPluginVSTAdapterTest, TheTransportFollowsTheHostsClock) {
    struct Case {
        int32_t numerator, denominator;
        double barStart, expected;
    };
    Instance instance;
    NAudioPlugin& p = *instance.plugin;
    scripted.time.tempo = 133.0;
    scripted.time.flags = Vst2TimeTransportPlaying;
    for (const Case& c : {Case{6, 8, 12.3, 12.5}, Case{4, 4, 12.5, 13.0}, Case{7, 16, 3.1, 3.0}, Case{3, 0, 2.5, 3.0},
                          Case{4, 4, NAN, 3.0}}) {
        scripted.time.timeSigNumerator = c.numerator;
        scripted.time.timeSigDenominator = c.denominator;
        scripted.time.barStartPos = c.barStart;
        instance.Run(8);
        EXPECT_EQ(p.barStart, c.expected) << c.numerator << "/" << c.denominator << " " << c.barStart;
        EXPECT_EQ(p.signatureNumerator, c.numerator);
    }
    EXPECT_EQ(scripted.lastTimeFilter, 0x3EC7);
    EXPECT_EQ(p.tempo, 133.0);

    // Cycles: an empty one is none.
    scripted.time.cycleStartPos = 8.0;
    scripted.time.cycleEndPos = 8.0;
    instance.Run(8);
    EXPECT_EQ(p.cycleStart, -1.0);
    EXPECT_EQ(p.cycleEnd, -1.0);
    scripted.time.cycleEndPos = 16.0;
    instance.Run(8);
    EXPECT_EQ(p.cycleStart, 8.0);
    EXPECT_EQ(p.cycleEnd, 16.0);

    // Playing: a jump keeps the state of the block before for one block.
    struct Step {
        double position;
        bool playing;
        bool expected;
    };
    scripted.time.ppqPos = 0.0;
    instance.Run(8);
    const Step steps[] = {{10.0, false, false}, {10.0, true, false}, {40.0, true, false},
                          {40.5, true, true},   {10.0, true, true},  {10.1, false, false}};
    for (const Step& s : steps) {
        scripted.time.ppqPos = s.position;
        scripted.time.flags = s.playing ? Vst2TimeTransportPlaying : 0;
        instance.Run(8);
        EXPECT_EQ(p.playing, s.expected) << s.position;
        EXPECT_EQ(p.songPosition, s.position);
    }

    // A host without a clock leaves the record as it was.
    scripted.giveTime = false;
    instance.Run(8);
    EXPECT_EQ(p.songPosition, 10.1);
}

TEST_F(NAudioPluginVSTAdapterTest, TheClockIsNotAskedWhenThePluginDoesNotWantIt) {
    Instance instance;
    instance.plugin->advanceSongPosition = false;
    const int32_t before = scripted.timeRequests;
    instance.Run(32);
    EXPECT_EQ(scripted.timeRequests, before);
    instance.plugin->advanceSongPosition = true;
    instance.Run(32);
    EXPECT_EQ(scripted.timeRequests, before + 1);
}

// ---- State --------------------------------------------------------------------------------------------

TEST_F(NAudioPluginVSTAdapterTest, ChunksCarryTheStateToANewInstanceBitForBit) {
    std::vector<uint8_t> chunk;
    std::vector<float> first;
    {
        Instance instance;
        instance.effect->setParameter(instance.effect, 0, 0.3f);
        instance.plugin->SetParameter(1, 0.123456789012345, false);
        SendEvents(instance, {Midi(3, 0x90, 1, 1)});
        instance.Run(16);
        void* data = nullptr;
        const intptr_t size = instance.Dispatch(Vst2GetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        ASSERT_NE(data, nullptr);
        chunk.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        EXPECT_EQ(chunk[0], 0x78) << "a zlib stream";
        first = instance.Run(64, 0.3f);
    }
    Instance second;
    EXPECT_EQ(second.Dispatch(Vst2SetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data()), 1);
    EXPECT_EQ(second.plugin->GetParameter(1), 0.123456789012345);
    EXPECT_EQ(second.Test().notesReceived, 1);
    EXPECT_EQ(second.Run(64, 0.3f), first);
}

TEST_F(NAudioPluginVSTAdapterTest, OnlyTheLastChunkIsKept) {
    Instance instance;
    void* one = nullptr;
    void* two = nullptr;
    const intptr_t size = instance.Dispatch(Vst2GetChunk, 1, 0, &one);
    instance.effect->setParameter(instance.effect, 0, 0.9f);
    const intptr_t size2 = instance.Dispatch(Vst2GetChunk, 0, 0, &two);
    ASSERT_GT(size, 0);
    ASSERT_GT(size2, 0);
    // The second is the current state (the first buffer is gone: ASan would see a read of it).
    instance.effect->setParameter(instance.effect, 0, 0.1f);
    EXPECT_EQ(instance.Dispatch(Vst2SetChunk, 0, size2, two), 1);
    EXPECT_EQ(instance.effect->getParameter(instance.effect, 0), 0.9f);
    EXPECT_EQ(instance.Dispatch(Vst2GetChunk, 0, 0, nullptr), 0);
}

// A plug-in whose state cannot be written.
class FailingStorePlugin : public HostTestPlugin {
public:
    void Store(const NStorage& storage) override {
        if (storage.saving && failing) NThrowStreamFailure(NString("disk full"));
        HostTestPlugin::Store(storage);
    }
    bool failing = false;
};

TEST_F(NAudioPluginVSTAdapterTest, AFailedSaveHandsTheHostNoChunk) {
    auto plugin = std::make_unique<FailingStorePlugin>();
    FailingStorePlugin* failing = plugin.get();
    Instance instance(std::move(plugin));
    void* data = nullptr;
    ASSERT_GT(instance.Dispatch(Vst2GetChunk, 0, 0, &data), 0);
    failing->failing = true;
    EXPECT_EQ(instance.Dispatch(Vst2GetChunk, 0, 0, &data), 0);
    EXPECT_EQ(data, nullptr) << "not the earlier chunk, as if it were the current state";
}

TEST_F(NAudioPluginVSTAdapterTest, BytesThatAreNoStateLeaveThePluginUnchanged) {
    Instance instance;
    instance.effect->setParameter(instance.effect, 0, 0.3f);
    std::mt19937 random(7);
    std::vector<uint8_t> noise(300);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    const std::string text = "<settings gain=\"0.75\" offset=\"0.5\"/>";
    EXPECT_EQ(instance.Dispatch(Vst2SetChunk, 0, 0, noise.data()), 0);
    EXPECT_EQ(instance.Dispatch(Vst2SetChunk, 0, 300, nullptr), 0);
    EXPECT_EQ(instance.Dispatch(Vst2SetChunk, 0, -1, noise.data()), 0);
    EXPECT_EQ(instance.Dispatch(Vst2SetChunk, 0, 300, noise.data()), 0);
    EXPECT_EQ(instance.effect->getParameter(instance.effect, 0), 0.3f);
    // Plain XML text loads like a compressed state.
    EXPECT_EQ(instance.Dispatch(Vst2SetChunk, 0, static_cast<intptr_t>(text.size()), const_cast<char*>(text.data())),
              1);
    EXPECT_EQ(instance.effect->getParameter(instance.effect, 0), 0.75f);
}

}  // namespace
