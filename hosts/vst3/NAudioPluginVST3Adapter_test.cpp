// The VST3 adapter driven directly, as a host drives it, around the small test plug-in
// (testmodule/NVst3TestPlugin.h): set-up and buses, the parameter list, blocks with parameter changes,
// events and transport, MIDI to the host, and the saved state through host streams.

#include "hosts/vst3/NAudioPluginVST3Adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "hosts/state/NHostStateChunk.h"
#include "hosts/vst3/testmodule/NVst3TestPlugin.h"
#include "testhost/QdText.h"
#include "testhost/QdVst3HostObjects.h"

namespace {

// An adapter around a new test plug-in, held by one reference.
struct Vst3Instance {
    explicit Vst3Instance(int32_t extraParameters = 0, bool initialise = true) {
        auto owned = std::make_unique<NVst3TestPlugin>(extraParameters);
        plugin = owned.get();
        adapter = new NAudioPluginVST3Adapter(std::move(owned));
        hold = Vst3Ptr<Vst3Component>::Adopt(static_cast<Vst3Component*>(adapter));
        if (initialise) {
            EXPECT_EQ(adapter->initialize(&application), Vst3ResultOk);
        }
    }
    NAudioPluginVST3Adapter* operator->() const { return adapter; }

    QdVst3HostApplication application;
    NVst3TestPlugin* plugin;
    NAudioPluginVST3Adapter* adapter;
    Vst3Ptr<Vst3Component> hold;
};

// One stereo block with its host objects.
struct Block {
    explicit Block(int32_t n, float value = 1.0f) : inL(n, value), inR(n, -value), outL(n, 7.0f), outR(n, 7.0f) {
        inBus.numChannels = 2;
        inBus.channels32 = in;
        outBus.numChannels = 2;
        outBus.channels32 = out;
        data.processMode = Vst3ModeRealtime;
        data.symbolicSampleSize = Vst3Sample32;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        data.outputEvents = &outEvents;
    }
    Block(const Block&) = delete;

    void Change(Vst3ParamId id, int32_t offset, double value) {
        int32_t index = 0;
        changes.addParameterData(id, index)->addPoint(offset, value, index);
    }
    void Note(int32_t offset, bool on, int16_t channel, int16_t pitch, float velocity) {
        Vst3Event e{};
        e.sampleOffset = offset;
        e.type = on ? Vst3EventNoteOn : Vst3EventNoteOff;
        if (on)
            e.noteOn = Vst3NoteOnEvent{channel, pitch, 0.0f, velocity, 0, -1};
        else
            e.noteOff = Vst3NoteOffEvent{channel, pitch, velocity, -1, 0.0f};
        events.events.push_back(e);
    }
    Vst3Result Run(Vst3AudioProcessor* processor) { return processor->process(data); }

    std::vector<float> inL, inR, outL, outR;
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    Vst3AudioBusBuffers inBus{}, outBus{};
    QdVst3ParameterChanges changes;
    QdVst3EventList events, outEvents;
    Vst3ProcessContext context{};
    Vst3ProcessData data{};
};

Vst3AudioProcessor* Processor(const Vst3Instance& i) { return static_cast<Vst3AudioProcessor*>(i.adapter); }

std::string Title(const Vst3ParameterInfo& info) { return QdUtf8(info.title, 128); }
std::string ShortTitle(const Vst3ParameterInfo& info) { return QdUtf8(info.shortTitle, 128); }

// ---- Set-up, buses and the parameter list ---------------------------------------------------------

TEST(NAudioPluginVST3Adapter, InitialiseBuildsBusesOnceAndAnswersItsInterfaces) {
    Vst3Instance a;
    for (int pass = 0; pass < 2; ++pass) {
        // The controller's initialize after the component's changes nothing.
        if (pass == 1) {
            EXPECT_EQ(a->initialize(&a.application), Vst3ResultOk);
        }
        EXPECT_EQ(a->getBusCount(Vst3MediaAudio, Vst3DirectionInput), 1);
        EXPECT_EQ(a->getBusCount(Vst3MediaAudio, Vst3DirectionOutput), 1);
        EXPECT_EQ(a->getBusCount(Vst3MediaEvent, Vst3DirectionInput), 1);
        EXPECT_EQ(a->getBusCount(Vst3MediaEvent, Vst3DirectionOutput), 1);
        EXPECT_EQ(a->getParameterCount(), 2 + 1 + 130);
    }
    EXPECT_EQ(a.plugin->hostFormatName.CompareNoCase(NString("VST3")), 0);
    EXPECT_EQ(a.plugin->Adapter(), static_cast<NAudioPluginAdapter*>(a.adapter));

    struct BusCase {
        int32_t media, direction;
        const char* name;
        int32_t channels;
    };
    const BusCase buses[] = {{Vst3MediaAudio, Vst3DirectionInput, "Stereo In", 2},
                             {Vst3MediaAudio, Vst3DirectionOutput, "Stereo Out", 2},
                             {Vst3MediaEvent, Vst3DirectionInput, "Midi In", 1},
                             {Vst3MediaEvent, Vst3DirectionOutput, "Midi Out", 1}};
    for (const BusCase& c : buses) {
        Vst3BusInfo bus{};
        ASSERT_EQ(a->getBusInfo(c.media, c.direction, 0, bus), Vst3ResultOk);
        EXPECT_EQ(QdUtf8(bus.name, 128), c.name);
        EXPECT_EQ(bus.channelCount, c.channels) << c.name;
        EXPECT_EQ(bus.busType, Vst3BusMain);
        EXPECT_EQ(bus.flags, Vst3BusDefaultActive);
        EXPECT_EQ(a->getBusInfo(c.media, c.direction, 1, bus), Vst3InvalidArgument);
        EXPECT_EQ(a->getBusInfo(c.media, c.direction, -1, bus), Vst3InvalidArgument);
        EXPECT_EQ(a->activateBus(c.media, c.direction, 1, 1), Vst3InvalidArgument);
    }
    Vst3BusInfo bus{};
    EXPECT_EQ(a->getBusInfo(7, Vst3DirectionInput, 0, bus), Vst3InvalidArgument);
    EXPECT_EQ(a->getBusCount(Vst3MediaAudio, 5), 0);

    const Vst3Tuid answered[] = {Vst3Unknown::Iid,         Vst3PluginBase::Iid,     Vst3Component::Iid,
                                 Vst3AudioProcessor::Iid,  Vst3EditController::Iid, Vst3EditController2::Iid,
                                 Vst3ConnectionPoint::Iid, Vst3MidiMapping::Iid,    Vst3UnitInfoInterface::Iid};
    for (const Vst3Tuid& iid : answered) {
        void* object = nullptr;
        ASSERT_EQ(a->queryInterface(iid.bytes, &object), Vst3ResultOk);
        static_cast<Vst3Unknown*>(object)->release();
    }
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(a->queryInterface(Vst3BStream::Iid.bytes, &object), Vst3NoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(a->queryInterface(nullptr, &object), Vst3InvalidArgument);
    EXPECT_EQ(a->queryInterface(Vst3Component::Iid.bytes, nullptr), Vst3InvalidArgument);
    EXPECT_EQ(a->createView("editor"), nullptr);
}

TEST(NAudioPluginVST3Adapter, BusesFollowThePluginsChannelGroups) {
    struct Case {
        int32_t inGroups, outGroups;
        std::vector<std::string> inputs, outputs;  // names; a leading '*' marks an auxiliary bus
    };
    const Case cases[] = {
        {1, 1, {"Stereo In"}, {"Stereo Out"}},
        {2, 2, {"Stereo In", "*Sidechain"}, {"Stereo Out 1", "Stereo Out 2"}},
        {3, 3, {}, {"Stereo Out 1", "Stereo Out 2", "Stereo Out 3"}},
        {0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        auto owned = std::make_unique<NVst3TestPlugin>();
        owned->inputChannelNames = NStringList();
        owned->outputChannelNames = NStringList();
        for (int32_t i = 0; i < 2 * c.inGroups; ++i) owned->inputChannelNames.Add(NString("in"));
        for (int32_t i = 0; i < 2 * c.outGroups; ++i) owned->outputChannelNames.Add(NString("out"));
        auto* adapter = new NAudioPluginVST3Adapter(std::move(owned));
        auto hold = Vst3Ptr<Vst3Component>::Adopt(static_cast<Vst3Component*>(adapter));
        ASSERT_EQ(adapter->initialize(nullptr), Vst3ResultOk);
        const std::vector<std::string>* expected[2] = {&c.inputs, &c.outputs};
        for (int32_t direction = 0; direction < 2; ++direction) {
            const std::vector<std::string>& names = *expected[direction];
            ASSERT_EQ(adapter->getBusCount(Vst3MediaAudio, direction), static_cast<int32_t>(names.size()))
                << c.inGroups << " groups";
            for (size_t i = 0; i < names.size(); ++i) {
                const bool aux = names[i][0] == '*';
                Vst3BusInfo bus{};
                ASSERT_EQ(adapter->getBusInfo(Vst3MediaAudio, direction, static_cast<int32_t>(i), bus), Vst3ResultOk);
                EXPECT_EQ(QdUtf8(bus.name, 128), aux ? names[i].substr(1) : names[i]);
                EXPECT_EQ(bus.busType, aux ? Vst3BusAux : Vst3BusMain);
                EXPECT_EQ(bus.flags, aux ? 0u : Vst3BusDefaultActive);
                EXPECT_EQ(bus.channelCount, 2);
            }
        }
    }
}

TEST(NAudioPluginVST3Adapter, FortyParametersGiveTheirListThenBypassThenTheControllers) {
    Vst3Instance a(38);
    ASSERT_EQ(a.plugin->GetParameterCount(), 40);
    ASSERT_EQ(a->getParameterCount(), 171);
    Vst3ParameterInfo info{};
    for (int32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(a->getParameterInfo(i, info), Vst3ResultOk);
        EXPECT_EQ(info.id, static_cast<Vst3ParamId>(i));
        EXPECT_EQ(info.flags, Vst3ParamCanAutomate);
        EXPECT_EQ(info.unitId, 0);
        // The plug-in's short name, which is its name unless it gives another.
        EXPECT_EQ(ShortTitle(info), Title(info));
    }
    a->getParameterInfo(0, info);
    EXPECT_EQ(Title(info), "Gain");
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(info.defaultNormalizedValue, 0.5);
    a->getParameterInfo(1, info);
    EXPECT_EQ(Title(info), "Mute");
    EXPECT_EQ(info.stepCount, 1) << "a switch has two steps";
    a->getParameterInfo(2, info);
    EXPECT_EQ(info.defaultNormalizedValue, static_cast<double>(0.25f));

    a->getParameterInfo(40, info);
    EXPECT_EQ(info.id, NAudioPluginVST3Adapter::BypassId);
    EXPECT_EQ(Title(info), "Bypass");
    EXPECT_EQ(ShortTitle(info), "Bypass");
    EXPECT_EQ(info.stepCount, 1);
    EXPECT_EQ(info.flags, Vst3ParamCanAutomate | Vst3ParamIsBypass);
    for (int32_t k = 1; k <= 130; ++k) {
        ASSERT_EQ(a->getParameterInfo(40 + k, info), Vst3ResultOk);
        EXPECT_EQ(info.id, 9999u + k);
        EXPECT_EQ(Title(info), "Controller " + std::to_string(k));
        EXPECT_EQ(ShortTitle(info), Title(info));
        EXPECT_EQ(info.flags, 0);
        EXPECT_EQ(info.stepCount, 0);
    }
    EXPECT_EQ(a->getParameterInfo(171, info), Vst3InvalidArgument);
    EXPECT_EQ(a->getParameterInfo(-1, info), Vst3InvalidArgument);

    // Asked the way a host asks: through the interface the adapter answers for.
    void* answer = nullptr;
    ASSERT_EQ(a->queryInterface(Vst3MidiMapping::Iid.bytes, &answer), Vst3ResultOk);
    Vst3MidiMapping* mapping = static_cast<Vst3MidiMapping*>(answer);
    Vst3ParamId id = 0;
    for (int16_t channel : {0, 15})
        for (int32_t bus : {0, 3}) {
            ASSERT_EQ(mapping->getMidiControllerAssignment(bus, channel, 129, id), Vst3ResultOk);
            EXPECT_EQ(id, 10129u);
        }
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 7, id), Vst3ResultOk);
    EXPECT_EQ(id, 10007u);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 130, id), Vst3ResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, -1, id), Vst3ResultFalse);
    mapping->release();
}

// One root unit without program lists, answered through the unit interface a host asks for.
TEST(NAudioPluginVST3Adapter, TheUnitInterfaceDescribesOneRootUnitWithoutProgramLists) {
    Vst3Instance a;
    void* answer = nullptr;
    ASSERT_EQ(a->queryInterface(Vst3UnitInfoInterface::Iid.bytes, &answer), Vst3ResultOk);
    Vst3UnitInfoInterface* units = static_cast<Vst3UnitInfoInterface*>(answer);
    EXPECT_EQ(units->getUnitCount(), 0);
    EXPECT_EQ(units->getProgramListCount(), 0);
    Vst3UnitInfo unit{};
    Vst3ProgramListInfo list{};
    EXPECT_EQ(units->getUnitInfo(0, unit), Vst3InvalidArgument);
    EXPECT_EQ(units->getProgramListInfo(0, list), Vst3InvalidArgument);
    Vst3String128 name = {u'x'};
    EXPECT_EQ(units->getProgramName(0, 0, name), Vst3ResultFalse);
    EXPECT_EQ(name[0], u'x');  // left as it was
    EXPECT_EQ(units->hasProgramPitchNames(0, 0), Vst3ResultFalse);
    int32_t unitId = -5;
    EXPECT_EQ(units->getUnitByBus(0, 0, 0, 0, unitId), Vst3ResultFalse);
    EXPECT_EQ(units->getSelectedUnit(), 0);
    EXPECT_EQ(units->selectUnit(3), Vst3ResultOk);
    EXPECT_EQ(units->getSelectedUnit(), 3);
    units->release();
}

TEST(NAudioPluginVST3Adapter, ParameterValuesAndTextsComeFromThePlugin) {
    Vst3Instance a;
    a.plugin->SetParameter(0, 0.75, false);
    EXPECT_EQ(a->getParamNormalized(0), 0.75);
    EXPECT_EQ(a->getParamNormalized(NAudioPluginVST3Adapter::BypassId), 0.0);
    a.plugin->SetBypass(true);
    EXPECT_EQ(a->getParamNormalized(NAudioPluginVST3Adapter::BypassId), 1.0);
    EXPECT_EQ(a->getParamNormalized(10005), 0.0);
    EXPECT_EQ(a->getParamNormalized(2), 0.0) << "beyond the plug-in's parameters";

    Vst3String128 text{};
    ASSERT_EQ(a->getParamStringByValue(0, 0.25, text), Vst3ResultOk);
    EXPECT_EQ(QdUtf8(text, 128), "0.250");
    ASSERT_EQ(a->getParamStringByValue(1, 1.0, text), Vst3ResultOk);
    EXPECT_EQ(QdUtf8(text, 128), "On");
    ASSERT_EQ(a->getParamStringByValue(NAudioPluginVST3Adapter::BypassId, 0.0, text), Vst3ResultOk);
    EXPECT_EQ(QdUtf8(text, 128), "Off");
    EXPECT_EQ(a->getParamStringByValue(2, 0.5, text), Vst3InvalidArgument);
    EXPECT_EQ(a->getParamStringByValue(10130, 0.5, text), Vst3InvalidArgument);
    EXPECT_EQ(a->getParamStringByValue(0, 0.5, nullptr), Vst3InvalidArgument);

    double value = -1.0;
    char16_t typed[] = u"0.4";
    ASSERT_EQ(a->getParamValueByString(0, typed, value), Vst3ResultOk);
    EXPECT_EQ(value, 0.4);
    char16_t on[] = u"On";
    ASSERT_EQ(a->getParamValueByString(NAudioPluginVST3Adapter::BypassId, on, value), Vst3ResultOk);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(a->getParamValueByString(0, nullptr, value), Vst3InvalidArgument);
    EXPECT_EQ(a->getParamValueByString(9999, typed, value), Vst3InvalidArgument);

    // The controller's own copy changes; the plug-in does not.
    EXPECT_EQ(a->setParamNormalized(0, 0.1), Vst3ResultOk);
    EXPECT_EQ(a.plugin->GetParameter(0), 0.75);
    EXPECT_EQ(a->setParamNormalized(4000, 0.1), Vst3InvalidArgument);
    EXPECT_EQ(a->setParamNormalized(0, NAN), Vst3InvalidArgument);
    EXPECT_EQ(a->normalizedParamToPlain(1, 0.7), 1.0);
    EXPECT_EQ(a->plainParamToNormalized(1, 1.0), 1.0);
    EXPECT_EQ(a->normalizedParamToPlain(0, 0.7), 0.7);
}

TEST(NAudioPluginVST3Adapter, LongTitlesAndTextsAreCutToTheHostField) {
    // 130 units: the cut must not split the pair that ends at unit 127.
    std::u16string name(125, u'a');
    name += u"\U0001F3B5\U0001F3B5";
    auto owned = std::make_unique<NVst3TestPlugin>();
    static_cast<NVst3TestPlugin::Parameter*>(owned->Parameters()[0])->name = NString(name.c_str());
    auto* adapter = new NAudioPluginVST3Adapter(std::move(owned));
    auto hold = Vst3Ptr<Vst3Component>::Adopt(static_cast<Vst3Component*>(adapter));
    ASSERT_EQ(adapter->initialize(nullptr), Vst3ResultOk);
    Vst3ParameterInfo info{};
    ASSERT_EQ(adapter->getParameterInfo(0, info), Vst3ResultOk);
    EXPECT_EQ(std::u16string(info.title), name.substr(0, 127));
    EXPECT_EQ(info.title[127], 0);

    name = std::u16string(126, u'b') + u"\U0001F3B5";
    static_cast<NVst3TestPlugin::Parameter*>(adapter->Plugin().Parameters()[0])->name = NString(name.c_str());
    adapter->terminate();
    ASSERT_EQ(adapter->initialize(nullptr), Vst3ResultOk);
    ASSERT_EQ(adapter->getParameterInfo(0, info), Vst3ResultOk);
    EXPECT_EQ(std::u16string(info.title), name.substr(0, 126)) << "no lone half of a pair";
}

TEST(NAudioPluginVST3Adapter, BusArrangementsFollowTheChannelsPerGroup) {
    const Vst3Speakers mono = Vst3ArrangementMono, stereo = Vst3ArrangementStereo, surround = 0x3F;
    struct Case {
        const char* what;
        Vst3Speakers startIn, startOut;  // the buses before the call
        Vst3Speakers in, out;            // the proposal
        Vst3Result result;
        Vst3Speakers busIn, busOut;  // the buses after it
        int32_t pluginInputs;        // input channels per group the plug-in then runs
    };
    const Case cases[] = {
        {"mono in, stereo out", stereo, stereo, mono, stereo, Vst3ResultOk, mono, stereo, 1},
        {"stereo both", stereo, stereo, stereo, stereo, Vst3ResultOk, stereo, stereo, 2},
        // The host asked for more than the buses can carry: it is told so and reads them back.
        {"5.1 to stereo buses", stereo, stereo, surround, surround, Vst3ResultFalse, stereo, stereo, 2},
        {"5.1 to mono and stereo", mono, stereo, surround, surround, Vst3ResultFalse, stereo, stereo, 2},
    };
    for (const Case& c : cases) {
        Vst3Instance a;
        Vst3Speakers in = c.startIn, out = c.startOut;
        ASSERT_EQ(a->setBusArrangements(&in, 1, &out, 1), Vst3ResultOk) << c.what;
        in = c.in;
        out = c.out;
        EXPECT_EQ(a->setBusArrangements(&in, 1, &out, 1), c.result) << c.what;
        Vst3Speakers busIn = 0, busOut = 0;
        ASSERT_EQ(a->getBusArrangement(Vst3DirectionInput, 0, busIn), Vst3ResultOk);
        ASSERT_EQ(a->getBusArrangement(Vst3DirectionOutput, 0, busOut), Vst3ResultOk);
        EXPECT_EQ(busIn, c.busIn) << c.what;
        EXPECT_EQ(busOut, c.busOut) << c.what;
        Vst3BusInfo bus{};
        a->getBusInfo(Vst3MediaAudio, Vst3DirectionInput, 0, bus);
        EXPECT_EQ(bus.channelCount, std::popcount(c.busIn)) << c.what;
        EXPECT_EQ(a.plugin->RequestedInputs(), c.pluginInputs) << c.what;
    }
    Vst3Instance a;
    Vst3Speakers any = Vst3ArrangementStereo;
    EXPECT_EQ(a->setBusArrangements(nullptr, 1, &any, 1), Vst3InvalidArgument);
    EXPECT_EQ(a->setBusArrangements(&any, -1, &any, 1), Vst3InvalidArgument);
    EXPECT_EQ(a->getBusArrangement(Vst3DirectionOutput, 1, any), Vst3InvalidArgument);
}

TEST(NAudioPluginVST3Adapter, SetupTakesRoundedRatesAndOnlySinglePrecision) {
    Vst3Instance a;
    struct Case {
        int32_t size;
        double rate;
        Vst3Result result;
        int32_t pluginRate;
    };
    const Case cases[] = {
        {Vst3Sample32, 48000.4, Vst3ResultOk, 48000},    {Vst3Sample32, 44100.5, Vst3ResultOk, 44101},
        {Vst3Sample32, 50.0, Vst3ResultOk, 44101},       {Vst3Sample32, NAN, Vst3ResultOk, 44101},
        {Vst3Sample64, 96000.0, Vst3ResultFalse, 44101},
    };
    for (const Case& c : cases) {
        Vst3ProcessSetup setup{Vst3ModeRealtime, c.size, 512, c.rate};
        EXPECT_EQ(Processor(a)->setupProcessing(setup), c.result) << c.rate;
        EXPECT_EQ(a.plugin->HostSampleRate(), c.pluginRate) << c.rate;
    }
    EXPECT_EQ(Processor(a)->canProcessSampleSize(Vst3Sample64), Vst3ResultFalse);
    EXPECT_EQ(Processor(a)->canProcessSampleSize(Vst3Sample32), Vst3ResultOk);
}

// ---- Blocks ------------------------------------------------------------------------------------------

TEST(NAudioPluginVST3Adapter, EachQueuesLastPointAppliesFromTheStartOfTheBlock) {
    Vst3Instance a;
    // Points at 0, 100 and 200: only 200's value is used, from the first sample on; a mute whose
    // point falls late in the block mutes the whole of the next one.
    Block b(256);
    b.Change(0, 0, 0.1);
    b.Change(0, 100, 0.2);
    b.Change(0, 200, 0.3);
    ASSERT_EQ(b.Run(Processor(a)), Vst3ResultOk);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(b.outL[i], static_cast<float>(2.0 * 0.3)) << i;
        ASSERT_EQ(b.outR[i], static_cast<float>(-2.0 * 0.3)) << i;
    }
    EXPECT_EQ(a.plugin->Gain(), 0.3);
    Block c(64);
    c.Change(1, 0, 0.0);
    c.Change(1, 48, 1.0);
    ASSERT_EQ(c.Run(Processor(a)), Vst3ResultOk);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(c.outL[i], 0.0f) << i;

    // A block of no samples still delivers its values.
    Block flush(0);
    flush.Change(0, 0, 0.6);
    EXPECT_EQ(flush.Run(Processor(a)), Vst3ResultOk);
    EXPECT_EQ(a.plugin->Gain(), 0.6);
}

TEST(NAudioPluginVST3Adapter, SpecialIdentifiersReachBypassAndTheMidiHandling) {
    Vst3Instance a;
    struct Case {
        Vst3ParamId id;
        double value;
        bool bypass;
        int32_t controller;  // last controller the plug-in saw
        double pitchBend;
    };
    const Case cases[] = {
        {32767, 0.51, true, -1, 0.0}, {32767, 0.5, false, -1, 0.0}, {10129, 0.75, false, -1, 0.5},
        {10007, 0.3, false, 7, 0.5},  {10130, 0.9, false, 7, 0.5},  {20000, 0.9, false, 7, 0.5},
        {32767, NAN, false, 7, 0.5},  {5000, 0.9, false, 7, 0.5},
    };
    for (const Case& c : cases) {
        Block b(8);
        b.Change(c.id, 0, c.value);
        ASSERT_EQ(b.Run(Processor(a)), Vst3ResultOk);
        EXPECT_EQ(a.plugin->Bypass(), c.bypass) << c.id;
        EXPECT_EQ(a.plugin->lastController, c.controller) << c.id;
        EXPECT_EQ(a.plugin->pitchBend, c.pitchBend) << c.id;
    }
    EXPECT_EQ(a.plugin->lastControllerValue, 0.3);
}

// The block's parameter changes are applied before its process context is read: a controller sent as a
// parameter change comes with the song position the plug-in held before the block.
TEST(NAudioPluginVST3Adapter, ParameterChangesPrecedeTheBlocksTransport) {
    Vst3Instance a;
    const double positions[] = {4.0, 6.5, 9.0};
    double before = a.plugin->songPosition;
    for (const double position : positions) {
        Block b(8);
        b.context.state = Vst3ContextProjectTimeMusicValid | Vst3ContextTempoValid | Vst3ContextPlaying;
        b.context.tempo = 120.0;
        b.context.projectTimeMusic = position;
        b.data.processContext = &b.context;
        b.Change(10007, 0, 0.25);
        ASSERT_EQ(b.Run(Processor(a)), Vst3ResultOk);
        EXPECT_EQ(a.plugin->lastController, 7);
        EXPECT_EQ(a.plugin->lastControllerTime, before) << position;
        EXPECT_EQ(a.plugin->songPosition, position);
        before = position;
    }
}

TEST(NAudioPluginVST3Adapter, NotesArriveWithPositionsAndGoBackOutAsNoteEvents) {
    Vst3Instance a;
    Vst3ProcessSetup setup{Vst3ModeRealtime, Vst3Sample32, 512, 48000.0};
    ASSERT_EQ(Processor(a)->setupProcessing(setup), Vst3ResultOk);
    Block b(128);
    b.context.state = Vst3ContextTempoValid | Vst3ContextProjectTimeMusicValid | Vst3ContextPlaying;
    b.context.tempo = 120.0;
    b.context.projectTimeMusic = 8.0;
    b.data.processContext = &b.context;
    b.Note(64, true, 2, 60, 0.5f);
    b.Note(100, false, 2, 60, 0.25f);
    b.Note(10, true, 16, 60, 1.0f);  // no such channel
    b.Note(10, true, 0, 128, 1.0f);  // no such pitch
    b.Change(0, 80, 0.9);            // applies at the block's start: the block stays whole
    ASSERT_EQ(b.Run(Processor(a)), Vst3ResultOk);

    ASSERT_EQ(a.plugin->noteCount, 2);
    const NVst3TestPlugin::Note& on = a.plugin->notes[0];
    EXPECT_EQ(on.offset, 64);
    EXPECT_DOUBLE_EQ(on.time, 8.0 + 64 * 120.0 / (48000.0 * 60.0));
    EXPECT_EQ(on.channel, 2);
    EXPECT_EQ(on.pitch, 60);
    EXPECT_EQ(on.velocity, 0.5);
    EXPECT_TRUE(on.on);
    const NVst3TestPlugin::Note& off = a.plugin->notes[1];
    EXPECT_EQ(off.offset, 100) << "counted from the block's start";
    EXPECT_DOUBLE_EQ(off.time, 8.0 + 100 * 120.0 / (48000.0 * 60.0));
    EXPECT_FALSE(off.on);

    // The plug-in's echoes, an octave up, at their places in the host block.
    ASSERT_EQ(b.outEvents.events.size(), 2u);
    const Vst3Event& e0 = b.outEvents.events[0];
    EXPECT_EQ(e0.type, Vst3EventNoteOn);
    EXPECT_EQ(e0.sampleOffset, 64);
    EXPECT_EQ(e0.busIndex, 0);
    EXPECT_EQ(e0.noteOn.channel, 2);
    EXPECT_EQ(e0.noteOn.pitch, 72);
    EXPECT_EQ(e0.noteOn.velocity, static_cast<float>(63 * 0.007874015718698502));
    EXPECT_EQ(e0.noteOn.noteId, -1);
    const Vst3Event& e1 = b.outEvents.events[1];
    EXPECT_EQ(e1.type, Vst3EventNoteOff);
    EXPECT_EQ(e1.sampleOffset, 100);
    EXPECT_EQ(a->QueuedOutputEvents(), 0);
}

TEST(NAudioPluginVST3Adapter, OnlyNoteMessagesBecomeOutputEvents) {
    Vst3Instance a;
    struct Case {
        uint8_t status, data1, data2;
        bool queued;
        uint16_t type;
    };
    const Case cases[] = {
        {0x83, 60, 0, true, Vst3EventNoteOff},
        {0x9F, 61, 127, true, Vst3EventNoteOn},
        {0x90, 62, 0, true, Vst3EventNoteOn},
        {0xB0, 7, 100, false, 0},
        {0xD0, 5, 0, false, 0},
        {0xF8, 0, 0, false, 0},
        {0x40, 1, 1, false, 0},
    };
    for (const Case& c : cases) {
        const uint8_t message[4] = {c.status, c.data1, c.data2, 0};
        a->GenerateMIDIEvent(5, message);
    }
    const uint8_t late[4] = {0x90, 1, 1, 0};
    a->GenerateMIDIEvent(50, late);
    EXPECT_EQ(a->QueuedOutputEvents(), 4);
    Block b(8);
    b.data.outputEvents = nullptr;
    ASSERT_EQ(b.Run(Processor(a)), Vst3ResultOk);
    EXPECT_EQ(a->QueuedOutputEvents(), 4) << "kept for a block with an output list";
    Block c(8);
    ASSERT_EQ(c.Run(Processor(a)), Vst3ResultOk);
    EXPECT_EQ(a->QueuedOutputEvents(), 0);
    ASSERT_EQ(c.outEvents.events.size(), 4u);
    size_t at = 0;
    for (const Case& k : cases) {
        if (!k.queued) continue;
        const Vst3Event& e = c.outEvents.events[at++];
        EXPECT_EQ(e.type, k.type) << int(k.status);
        EXPECT_EQ(e.sampleOffset, 5);
        EXPECT_EQ(e.busIndex, 0);
        // Both note records begin with channel and pitch.
        EXPECT_EQ(e.noteOn.channel, k.status & 0x0F);
        EXPECT_EQ(e.noteOn.pitch, k.data1);
    }
    const Vst3Event& off = c.outEvents.events[0];
    EXPECT_EQ(off.noteOff.velocity, 0.0f);
    EXPECT_EQ(off.noteOff.noteId, -1);
    EXPECT_EQ(c.outEvents.events[1].noteOn.velocity, 1.0f);
    EXPECT_EQ(c.outEvents.events[3].sampleOffset, 7) << "an offset past the block lands on its last sample";

    // The queue holds what it can and drops the rest, without growing on the audio thread.
    const uint8_t note[4] = {0x90, 60, 100, 0};
    for (int32_t i = 0; i < NAudioPluginVST3Adapter::OutputEventCapacity + 10; ++i) a->GenerateMIDIEvent(0, note);
    EXPECT_EQ(a->QueuedOutputEvents(), NAudioPluginVST3Adapter::OutputEventCapacity);
}

TEST(NAudioPluginVST3Adapter, TransportIsReadFromTheProcessContext) {
    Vst3Instance a;
    struct Case {
        uint32_t state;
        double position, bar, cycleStart, cycleEnd;
        int32_t denominator;
        bool playing;
        double wantBar, wantCycleStart, wantCycleEnd;
    };
    constexpr uint32_t base = Vst3ContextProjectTimeMusicValid | Vst3ContextTempoValid | Vst3ContextTimeSigValid |
                              Vst3ContextBarPositionValid | Vst3ContextCycleValid;
    const Case cases[] = {
        {base | Vst3ContextPlaying | Vst3ContextCycleActive, 1.0, 0.0, 4.0, 8.0, 4, true, 0.0, 4.0, 8.0},
        // The cycle positions are valid but the cycle is off.
        {base | Vst3ContextPlaying, 1.5, 0.0, 4.0, 8.0, 4, true, 0.0, -1.0, -1.0},
        // In eighths q = 2: the bar start is rounded to half quarter notes.
        {base | Vst3ContextPlaying | Vst3ContextCycleActive, 2.0, 1.3, 8.0, 8.0, 8, true, 1.5, -1.0, -1.0},
        {base, 2.0, 0.0, 0.0, 0.0, 4, false, 0.0, -1.0, -1.0},
    };
    for (const Case& c : cases) {
        Block b(4);
        b.context.state = c.state;
        b.context.projectTimeMusic = c.position;
        b.context.barPositionMusic = c.bar;
        b.context.cycleStartMusic = c.cycleStart;
        b.context.cycleEndMusic = c.cycleEnd;
        b.context.tempo = 90.0;
        b.context.timeSigNumerator = 3;
        b.context.timeSigDenominator = c.denominator;
        b.data.processContext = &b.context;
        ASSERT_EQ(b.Run(Processor(a)), Vst3ResultOk);
        EXPECT_EQ(a.plugin->songPosition, c.position);
        EXPECT_EQ(a.plugin->tempo, 90.0);
        EXPECT_EQ(a.plugin->signatureNumerator, 3);
        EXPECT_EQ(a.plugin->barStart, c.wantBar) << c.bar;
        EXPECT_EQ(a.plugin->cycleStart, c.wantCycleStart);
        EXPECT_EQ(a.plugin->cycleEnd, c.wantCycleEnd);
        EXPECT_EQ(a.plugin->playing, c.playing);
    }
    // Numbers that are not numbers leave the transport as it was.
    Block b(4);
    b.context.state = Vst3ContextProjectTimeMusicValid | Vst3ContextTempoValid | Vst3ContextTimeSigValid;
    b.context.projectTimeMusic = NAN;
    b.context.tempo = -3.0;
    b.context.timeSigDenominator = 0;
    b.data.processContext = &b.context;
    ASSERT_EQ(b.Run(Processor(a)), Vst3ResultOk);
    EXPECT_EQ(a.plugin->songPosition, 2.0);
    EXPECT_EQ(a.plugin->tempo, 90.0);
    EXPECT_EQ(a.plugin->signatureDenominator, 4);
}

TEST(NAudioPluginVST3Adapter, CarelessBlocksAreSurvived) {
    Vst3Instance a;
    {
        Block b(16);
        b.inBus.channels32 = nullptr;  // an input bus without buffers
        EXPECT_EQ(b.Run(Processor(a)), Vst3ResultOk);
        EXPECT_TRUE(std::isfinite(b.outL[0]));
    }
    {
        Block b(16);
        b.out[1] = nullptr;
        b.data.inputs = nullptr;
        EXPECT_EQ(b.Run(Processor(a)), Vst3ResultOk);
    }
    {
        Block b(16);
        b.data.numInputs = 0;
        b.data.numOutputs = 0;
        b.data.inputParameterChanges = nullptr;
        b.data.inputEvents = nullptr;
        EXPECT_EQ(b.Run(Processor(a)), Vst3ResultOk);
        EXPECT_EQ(b.outL[0], 7.0f) << "no buses, no audio";
    }
    {
        // Double precision was refused: the outputs are silenced, not read as floats.
        std::vector<double> in(16, 1.0), out(16, 5.0);
        double* ins[2] = {in.data(), in.data()};
        double* outs[2] = {out.data(), out.data()};
        Block b(16);
        b.data.symbolicSampleSize = Vst3Sample64;
        b.inBus.channels64 = ins;
        b.outBus.channels64 = outs;
        EXPECT_EQ(b.Run(Processor(a)), Vst3InvalidArgument);
        EXPECT_EQ(out[15], 0.0);
    }
    {
        // Far longer than the set-up announced, with a change near its end, which applies from its
        // start.
        Block b(70000, 0.5f);
        b.Change(0, 69990, 1.0);
        EXPECT_EQ(b.Run(Processor(a)), Vst3ResultOk);
        EXPECT_EQ(b.outL[0], 1.0f);
        EXPECT_EQ(b.outR[69999], -1.0f);
        a.plugin->SetParameter(0, 0.5, false);
    }
    {
        // A note whose offset lies outside the block lands on its nearest end.
        Block b(16);
        b.Note(-5, true, 0, 10, 1.0f);
        b.Note(99, true, 0, 11, 1.0f);
        EXPECT_EQ(b.Run(Processor(a)), Vst3ResultOk);
        ASSERT_EQ(a.plugin->noteCount, 2);
        EXPECT_EQ(a.plugin->notes[0].offset, 0);
        EXPECT_EQ(a.plugin->notes[1].offset, 15);
    }
}

// ---- Automation to the host --------------------------------------------------------------------------

class CallbackHandler final : public QdVst3HostObject<Vst3ComponentHandler> {
public:
    Vst3Result beginEdit(Vst3ParamId) override { return Vst3ResultOk; }
    Vst3Result performEdit(Vst3ParamId id, Vst3ParamValue value) override {
        edits.emplace_back(id, value);
        if (onEdit) onEdit();
        return Vst3ResultOk;
    }
    Vst3Result endEdit(Vst3ParamId) override { return Vst3ResultOk; }
    Vst3Result restartComponent(int32_t) override { return Vst3ResultOk; }

    std::vector<std::pair<Vst3ParamId, double>> edits;
    std::function<void()> onEdit;
};

TEST(NAudioPluginVST3Adapter, PluginChangesReachTheHandlerItHolds) {
    Vst3Instance a;
    CallbackHandler handler;
    EXPECT_EQ(a->SendAutomation(0, 0.5), 0) << "no handler yet";
    ASSERT_EQ(a->setComponentHandler(&handler), Vst3ResultOk);
    EXPECT_EQ(handler.addRef(), 3u) << "the adapter holds a reference";
    handler.release();

    EXPECT_EQ(a->SendAutomation(0, 0.5), 1);
    EXPECT_EQ(a->SendAutomation(2, 0.5), 0);
    EXPECT_EQ(a->SendAutomation(-1, 0.5), 0);
    EXPECT_EQ(a->SendAutomation(1, NAN), 0);
    a.plugin->SetBypass(true);
    a->SendBypassAutomation();
    ASSERT_EQ(handler.edits.size(), 2u);
    EXPECT_EQ(handler.edits[0], std::make_pair(Vst3ParamId{0}, 0.5));
    EXPECT_EQ(handler.edits[1], std::make_pair(NAudioPluginVST3Adapter::BypassId, 1.0));

    // The value the host hands back on the sending thread is the plug-in's own; another thread's
    // change meanwhile is the host's and applies.
    a.plugin->SetParameter(0, 0.3, false);
    handler.onEdit = [&] { a->ApplyParameterChange(0, 0.8); };
    a->SendAutomation(0, 0.3);
    EXPECT_EQ(a.plugin->Gain(), 0.3);
    handler.onEdit = [&] { std::thread([&] { a->ApplyParameterChange(0, 0.8); }).join(); };
    a->SendAutomation(0, 0.3);
    EXPECT_EQ(a.plugin->Gain(), 0.8);

    ASSERT_EQ(a->setComponentHandler(nullptr), Vst3ResultOk);
    EXPECT_EQ(handler.addRef(), 2u) << "given back";
    handler.release();
    EXPECT_EQ(a->SendAutomation(0, 0.5), 0);
}

// ---- State ---------------------------------------------------------------------------------------------

// Hands out at most `piece` bytes per read; takes at most `limit` bytes in all.
class PieceStream final : public QdVst3HostObject<Vst3BStream> {
public:
    PieceStream(std::vector<uint8_t> bytes, int32_t piece, size_t limit = SIZE_MAX)
        : bytes_(std::move(bytes)), piece_(piece), limit_(limit) {}
    Vst3Result read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override {
        const size_t n = std::min({static_cast<size_t>(numBytes), static_cast<size_t>(piece_), bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        *numBytesRead = static_cast<int32_t>(n);
        return Vst3ResultOk;
    }
    Vst3Result write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override {
        const size_t n =
            std::min({static_cast<size_t>(numBytes), static_cast<size_t>(piece_), limit_ - written.size()});
        written.insert(written.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + n);
        *numBytesWritten = static_cast<int32_t>(n);
        return Vst3ResultOk;
    }
    Vst3Result seek(int64_t, int32_t, int64_t*) override { return Vst3NotImplemented; }
    Vst3Result tell(int64_t*) override { return Vst3NotImplemented; }

    std::vector<uint8_t> written;

private:
    std::vector<uint8_t> bytes_;
    int32_t piece_;
    size_t limit_;
    size_t at_ = 0;
};

TEST(NAudioPluginVST3Adapter, StateTravelsInPiecesAndFailuresAreReported) {
    Vst3Instance a;
    a.plugin->SetParameter(0, 0.123456789, false);
    a.plugin->noteOns = 5;
    PieceStream out({}, 7);
    ASSERT_EQ(a->getState(&out), Vst3ResultOk);
    EXPECT_EQ(out.written, SaveHostState(*a.plugin)) << "the bytes both interfaces share";

    Vst3Instance b;
    PieceStream in(out.written, 7);
    ASSERT_EQ(b->setState(&in), Vst3ResultOk);
    EXPECT_EQ(b.plugin->Gain(), 0.123456789);
    EXPECT_EQ(b.plugin->noteOns.load(), 5);

    // A stream that stops taking bytes, or takes none, loses the state: not a success.
    PieceStream shortWrite({}, 1000, out.written.size() - 1);
    EXPECT_EQ(a->getState(&shortWrite), Vst3ResultFalse);
    PieceStream full({}, 1000, 0);
    EXPECT_EQ(a->getState(&full), Vst3ResultFalse);
    EXPECT_EQ(a->getState(nullptr), Vst3InvalidArgument);
    EXPECT_EQ(a->setState(nullptr), Vst3InvalidArgument);

    // Bytes that are no state are refused and change nothing.
    std::vector<std::vector<uint8_t>> garbage = {{}, {0x78}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    for (size_t n = 1; n < out.written.size(); n += 3)
        garbage.emplace_back(out.written.begin(), out.written.begin() + static_cast<std::ptrdiff_t>(n));
    for (size_t i = 0; i < out.written.size(); ++i) {
        garbage.push_back(out.written);
        garbage.back()[i] ^= 0x5A;
    }
    for (const auto& bytes : garbage) {
        Vst3Instance c;
        c.plugin->SetParameter(0, 0.9, false);
        QdVst3MemoryStream stream(bytes);
        EXPECT_EQ(c->setState(&stream), Vst3ResultFalse) << bytes.size();
        EXPECT_EQ(c.plugin->Gain(), 0.9) << bytes.size();
    }
}

// ---- Threads -----------------------------------------------------------------------------------------

TEST(NAudioPluginVST3Adapter, InstancesAndCallsOnSeveralThreads) {
    std::vector<std::thread> threads;
    // Instances made and dropped on several threads at once.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 10; ++i) {
                Vst3Instance a;
                Block b(32);
                b.Change(0, 16, 0.25);
                EXPECT_EQ(b.Run(Processor(a)), Vst3ResultOk);
                EXPECT_EQ(b.outL[31], 0.5f);
            }
        });
    // One instance: blocks on one thread, the state saved on a second, parameters set on a third.
    Vst3Instance shared;
    CallbackHandler handler;
    ASSERT_EQ(shared->setComponentHandler(&handler), Vst3ResultOk);
    std::atomic<bool> done{false};
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
            Block b(64);
            b.Change(0, i % 64, (i % 10) / 10.0);
            b.Note(i % 64, true, 0, 40, 0.5f);
            ASSERT_EQ(b.Run(Processor(shared)), Vst3ResultOk);
            for (float v : b.outL) ASSERT_TRUE(std::isfinite(v));
        }
        done = true;
    });
    threads.emplace_back([&] {
        while (!done) {
            QdVst3MemoryStream stream;
            EXPECT_EQ(shared->getState(&stream), Vst3ResultOk);
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; !done; ++i) {
            shared.plugin->SetParameter(1, (i & 1) ? 1.0 : 0.0, false);
            shared->SendAutomation(1, (i & 1) ? 1.0 : 0.0);
        }
    });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(shared.plugin->noteOns.load(), 200);
    EXPECT_EQ(shared->setComponentHandler(nullptr), Vst3ResultOk);
}

}  // namespace
