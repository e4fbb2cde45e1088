#include "plugin/modulation/NModulationHostParameters.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/NAudioPlugin.h"
#include "plugin/parameters/NHostParameters.h"
#include "plugin/parameters/NSpecialHostParameters.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/controllers/NControllerSlots.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

namespace {

using H = NModulationParameterHandlers;
using ModulationTestSupport::ToStd;

// Remembers which handler each change event got.
struct RecordingHandlers : NModulationParameterHandlers {
    void ConnectHandler(NEvent<NOnNotifyParams>& event, Handler handler) override {
        EXPECT_EQ(connected.count(&event), 0u) << "one handler per parameter";
        connected[&event] = handler;
    }
    // The handler of a host parameter's change event, NoHandler when none.
    Handler Of(NAudioPlugin::AutomationAdapter* parameter) const {
        NEvent<NOnNotifyParams>* event = nullptr;
        if (auto* custom = dynamic_cast<ParameterBaseCustom*>(parameter)) event = &custom->changeEvent;
        if (auto* shape = dynamic_cast<NCustomShapeParameter*>(parameter)) event = &shape->changeEvent;
        if (auto* adsr = dynamic_cast<NCustomADSRParameter*>(parameter)) event = &adsr->changeEvent;
        const auto found = connected.find(event);
        return found == connected.end() ? H::NoHandler : found->second;
    }
    std::map<NEvent<NOnNotifyParams>*, Handler> connected;
};

class ModulatorParameters : public ::testing::Test {
protected:
    void SetUp() override {
        CreateModulatorParameters(plugin, modulators, 4, &handlers);
        plugin.UpdateParameterIndices();
    }
    NAudioPlugin plugin;
    NLFO modulators[4];
    RecordingHandlers handlers;
};

// Every host parameter of the first modulator: its host index (the shape has
// 4 sub-values, the MIDI envelope 11), identifier, type, user value and
// handler, in creation order.
TEST_F(ModulatorParameters, OrderIdentifiersTypesUserValuesAndHandlers) {
    constexpr int32_t F = 1, I = 2, E = 3, S = 4;
    struct Row {
        int32_t index;
        const char* id;
        int32_t type;
        int32_t userValue;
        H::Handler handler;
    };
    const Row rows[] = {
        {0, "LFO 1 Enabled", S, 0, H::ModulatorEnableChanged},
        {1, "LFO 1 Value", F, 0, H::ActualiseModulatorEditors},
        {2, "LFO 1 MaxValue", F, 3, H::ActualiseModulatorEditors},
        {3, "LFO 1 Range", F, 0, H::ActualiseModulatorEditors},
        {4, "LFO 1 Parameter 2 Value", F, 71, H::NoHandler},
        {5, "LFO 1 Parameter 2 MaxValue", F, 71, H::NoHandler},
        {6, "LFO 1 Parameter 2 Range", F, 71, H::NoHandler},
        {7, "LFO 1 Parameter 3 Value", F, 71, H::NoHandler},
        {8, "LFO 1 Parameter 3 MaxValue", F, 71, H::NoHandler},
        {9, "LFO 1 Parameter 3 Range", F, 71, H::NoHandler},
        {10, "LFO 1 Parameter 4 Value", F, 71, H::NoHandler},
        {11, "LFO 1 Parameter 4 MaxValue", F, 71, H::NoHandler},
        {12, "LFO 1 Parameter 4 Range", F, 71, H::NoHandler},
        {13, "LFO 1 Frequency", F, 0, H::ActualiseModulatorEditorsAndSync},
        {14, "LFO 1 Length", E, 75, H::ActualiseModulatorEditorsAndSync},
        {15, "LFO 1 Type", E, 75, H::ActualiseModulatorEditorsAndSync},
        {16, "LFO 1 Phase", F, 75, H::ActualiseModulatorEditorsAndSync},
        {17, "LFO 1 Shape", F, 5, H::ActualiseModulatorEditors},
        {21, "LFO 1 Side-chain", S, 61, H::ActualiseModulatorEditors},
        {22, "LFO 1 Automated value", F, 76, H::NoHandler},
        {23, "LFO 1 Follower LFO modulation", F, 10, H::PrepareModulators},
        {24, "LFO 1 Follower attack", F, 5, H::PrepareModulators},
        {25, "LFO 1 Follower release", F, 5, H::PrepareModulators},
        {26, "LFO 1 Follower hold", F, 62, H::PrepareModulators},
        {27, "LFO 1 Follower RMS length", F, 62, H::PrepareModulators},
        {28, "LFO 1 Follower phase", F, 5, H::PrepareModulators},
        {29, "LFO 1 Follower interval size", F, 5, H::PrepareModulators},
        {30, "LFO 1 Follower threshold", F, 5, H::PrepareModulators},
        {31, "LFO 1 Follower level min", F, 9, H::PrepareModulators},
        {32, "LFO 1 Follower level max", F, 9, H::PrepareModulators},
        {33, "LFO 1 Follower bandpass min", F, 6, H::PrepareModulators},
        {34, "LFO 1 Follower bandpass max", F, 6, H::PrepareModulators},
        {35, "LFO 1 Follower bandpass Q", F, 6, H::PrepareModulators},
        {36, "LFO 1 Envelope LFO modulation", F, 10, H::ActualiseModulatorEditors},
        {37, "LFO 1 Envelope threshold on", F, 5, H::ActualiseModulatorEditors},
        {38, "LFO 1 Envelope threshold off", F, 5, H::ActualiseModulatorEditors},
        {39, "LFO 1 Envelope RMS length", F, 5, H::ActualiseModulatorEditors},
        {40, "LFO 1 Envelope phase", F, 5, H::ActualiseModulatorEditors},
        {41, "LFO 1 Envelope interval size", F, 5, H::ActualiseModulatorEditors},
        {42, "LFO 1 Envelope delay", F, 5, H::ActualiseModulatorEditors},
        {53, "LFO 1 Randomizer LFO modulation", F, 10, H::ActualiseModulatorEditors},
        {54, "LFO 1 Randomizer speed", F, 10, H::ActualiseModulatorEditors},
        {55, "LFO 1 Randomizer smoothness", F, 10, H::ActualiseModulatorEditors},
        {56, "LFO 1 Randomizer phase", F, 10, H::ActualiseModulatorEditors},
        {57, "LFO 1 Randomizer interval size", F, 10, H::ActualiseModulatorEditors},
        {58, "LFO 1 Pitch LFO modulation", F, 50, H::ActualiseModulatorEditors},
        {59, "LFO 1 Shift octaves", I, 50, H::ActualiseModulatorEditors},
        {60, "LFO 1 Shift semitones", I, 50, H::ActualiseModulatorEditors},
        {61, "LFO 1 Shift cents", F, 50, H::ActualiseModulatorEditors},
        {62, "LFO 1 Pitch min frequency", F, 50, H::ActualiseModulatorEditors},
        {63, "LFO 1 Pitch max frequency", F, 50, H::ActualiseModulatorEditors},
        {64, "LFO 1 Pitch min recognized frequency", F, 54, H::ActualiseModulatorEditors},
        {65, "LFO 1 Pitch max recognized frequency", F, 54, H::ActualiseModulatorEditors},
        {66, "LFO 1 Pitch stabilization", F, 55, H::ActualiseModulatorEditors},
        {67, "LFO 1 Pitch speed", F, 74, H::ActualiseModulatorEditors},
        {68, "LFO 1 Pitch threshold", F, 51, H::ActualiseModulatorEditors},
        {69, "LFO 1 Pitch detection accuracy", F, 51, H::ActualiseModulatorEditors},
        {70, "LFO 1 Pitch auto-tune speed", F, 50, H::ActualiseModulatorEditors},
        {71, "LFO 1 Pitch auto-tune depth", F, 50, H::ActualiseModulatorEditors},
        {72, "LFO 2 Enabled", S, 0, H::ModulatorEnableChanged},
    };
    // 59 objects per modulator; the two specials bring 72 host indices.
    ASSERT_EQ(plugin.Parameters().Count(), 4 * 59);
    EXPECT_EQ(plugin.parameterCount, 4 * 72);
    EXPECT_EQ(plugin.Parameters()[59]->firstIndex, 72);
    std::vector<int32_t> firstIndices;
    for (const NAudioPlugin::AutomationAdapter* a : plugin.Parameters())
        if (a->firstIndex < 73) firstIndices.push_back(a->firstIndex);
    ASSERT_EQ(firstIndices.size(), sizeof rows / sizeof rows[0]) << "every parameter of modulator 1 has a row";
    for (size_t k = 0; k < firstIndices.size(); ++k) {
        const Row& r = rows[k];
        SCOPED_TRACE(r.id);
        EXPECT_EQ(firstIndices[k], r.index);
        EXPECT_EQ(ToStd(plugin.GetParameterID(r.index)), r.id);
        EXPECT_EQ(plugin.GetParameterType(r.index), r.type);
        int32_t sub = -1;
        NAudioPlugin::AutomationAdapter* a = plugin.FindAutomationAdapter(r.index, sub);
        EXPECT_EQ(sub, 0);
        EXPECT_EQ(a->userValue, r.userValue);
        EXPECT_EQ(handlers.Of(a), r.handler);
    }
    // The specials' sub-values, and the other modulators' prefixes.
    EXPECT_EQ(ToStd(plugin.GetParameterID(20)), "LFO 1 Shape smoothness");
    EXPECT_EQ(ToStd(plugin.GetParameterID(52)), "LFO 1 Envelope reserved");
    EXPECT_EQ(ToStd(plugin.GetParameterID(3 * 72 + 71)), "LFO 4 Pitch auto-tune depth");
}

TEST_F(ModulatorParameters, BoundToTheModulatorsOwnFields) {
    NLFO& m = modulators[0];
    EXPECT_EQ(m.automatedValueParameter, plugin.Parameters()[19]);
    EXPECT_EQ(m.TargetAt(0).maxValue.hostParameter, plugin.Parameters()[2]);
    EXPECT_EQ(m.depths[2].hostParameter, plugin.Parameters()[12]);

    // host index, value sent, the field it reaches, the value expected there
    struct Case {
        int32_t index;
        double v;
        std::function<double(NLFO&)> field;
        double expected;
    };
    const Case cases[] = {
        {0, 1.0, [](NLFO& l) { return double(l.enabled.v.s.value); }, 1.0},
        {1, 0.3, [](NLFO& l) { return l.TargetAt(0).value.v.f.value; }, 0.3},
        {8, 0.6, [](NLFO& l) { return l.intervalEnds[1].v.f.value; }, 0.6},
        {13, 0.5, [](NLFO& l) { return l.frequency.v.f.value; }, 0.001 + 0.999 * 0.5},
        {14, 0.5, [](NLFO& l) { return double(l.syncLength.v.e.index); }, 7.0},  // 15 note lengths
        {17, 4.0 / 15.0, [](NLFO& l) { return l.shape.value; }, 4.0},            // shape position
        {20, 0.4, [](NLFO& l) { return l.shape.Smoothness; }, 0.4},
        {24, 0.5, [](NLFO& l) { return l.follower.attack.v.f.value; }, 0.25},  // square curve
        {47, 0.7, [](NLFO& l) { return l.envelope.midiEnvelope.sustain; }, 0.7},
        {59, 0.75, [](NLFO& l) { return double(l.pitch.shiftOctaves.v.i.value); }, 5.0},  // -10..10
        {71, 0.2, [](NLFO& l) { return l.pitch.autoTuneDepth.v.f.value; }, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        plugin.SetParameter(c.index, c.v, false);
        EXPECT_NEAR(c.field(m), c.expected, 1e-12);
        EXPECT_NEAR(plugin.GetParameter(c.index), c.v, 1e-12);
        // The same host index of modulator 2 is a different field.
        EXPECT_NE(c.field(modulators[1]), c.expected);
    }
    plugin.SetParameter(72 + 13, 1.0, false);
    EXPECT_DOUBLE_EQ(modulators[1].frequency.v.f.value, 1.0);
    EXPECT_DOUBLE_EQ(m.frequency.v.f.value, 0.001 + 0.999 * 0.5);
}

// Removing targets keeps the first entry object, so its host parameters keep
// working.
TEST_F(ModulatorParameters, FirstTargetParametersSurviveRemovals) {
    NLFO& m = modulators[0];
    NParameterToEdit* first = &m.TargetAt(0);
    m.AppendTarget(std::make_unique<NLFOParameter>()).value.v.f.value = 0.9;
    m.RemoveTarget(0);
    ASSERT_EQ(&m.TargetAt(0), first);
    EXPECT_DOUBLE_EQ(plugin.GetParameter(1), 0.9);
    plugin.SetParameter(1, 0.2, false);
    EXPECT_DOUBLE_EQ(first->value.v.f.value, 0.2);
}

TEST(MultiParameterParameters, OrderBindingAndHostChanges) {
    NAudioPlugin plugin;
    NMultiParameter multiparameters[4];
    ModulationTestSupport::FakeHost owner({"a", "b"});
    for (int32_t n = 0; n < 4; ++n) {
        multiparameters[n].owner = &owner;
        multiparameters[n].index = n;
    }
    RecordingHandlers handlers;
    CreateMultiParameterParameters(plugin, multiparameters, 4, &handlers);
    plugin.UpdateParameterIndices();
    ASSERT_EQ(plugin.parameterCount, 56);

    struct Row {
        const char* id;
        int32_t userValue;
        int64_t callbackNumber;
        H::Handler handler;
        bool randomizable;
    };
    const Row rows[14] = {
        {"MultiParameter 2", 0, 1, H::MultiParameterValueChanged, false},
        {"MultiParameter 2 Value", 3, 1, H::ActualiseMultiParameterEditors, false},
        {"MultiParameter 2 MaxValue", 3, 1, H::ActualiseMultiParameterEditors, false},
        {"MultiParameter 2 Range", 3, 1, H::ActualiseMultiParameterEditors, false},
        {"MultiParameter 2 Switch time", 3, 1, H::ActualiseMultiParameterEditors, false},
        {"MultiParameter 2 Parameter 2 Value", 71, 0, H::ActualiseMultiParameterEditors, true},
        {"MultiParameter 2 Parameter 2 MaxValue", 71, 0, H::ActualiseMultiParameterEditors, true},
        {"MultiParameter 2 Parameter 2 Range", 71, 0, H::ActualiseMultiParameterEditors, true},
        {"MultiParameter 2 Parameter 3 Value", 71, 1, H::ActualiseMultiParameterEditors, true},
        {"MultiParameter 2 Parameter 3 MaxValue", 71, 1, H::ActualiseMultiParameterEditors, true},
        {"MultiParameter 2 Parameter 3 Range", 71, 1, H::ActualiseMultiParameterEditors, true},
        {"MultiParameter 2 Parameter 4 Value", 71, 2, H::ActualiseMultiParameterEditors, true},
        {"MultiParameter 2 Parameter 4 MaxValue", 71, 2, H::ActualiseMultiParameterEditors, true},
        {"MultiParameter 2 Parameter 4 Range", 71, 2, H::ActualiseMultiParameterEditors, true},
    };
    for (int32_t k = 0; k < 14; ++k) {
        const Row& r = rows[k];
        SCOPED_TRACE(r.id);
        const int32_t index = 14 + k;
        auto* p = dynamic_cast<ParameterBaseCustom*>(plugin.Parameters()[index]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ToStd(plugin.GetParameterID(index)), r.id);
        EXPECT_EQ(plugin.GetParameterType(index), 1);
        EXPECT_EQ(p->userValue, r.userValue);
        EXPECT_EQ(p->CallbackNumber(), r.callbackNumber);
        EXPECT_EQ(handlers.Of(p), r.handler);
        EXPECT_EQ(p->IsRandomizable(), r.randomizable);
    }
    EXPECT_EQ(ToStd(plugin.GetParameterID(55)), "MultiParameter 4 Parameter 4 Range");
    EXPECT_EQ(multiparameters[1].hostParameter, plugin.Parameters()[14]);

    // A host change of the value drives the targets at once, without an editor.
    NParameterToEdit& target = multiparameters[1].TargetAt(0);
    target.parameterIndex = 1;
    target.enabled = true;
    target.rangeMode = 4;  // "Interval" from Value to MaxValue
    target.value.v.f.value = 0.0;
    target.maxValue.v.f.value = 1.0;
    plugin.SetParameter(14, 0.25, false);
    ASSERT_FALSE(owner.writes.empty());
    EXPECT_EQ(owner.writes.back().index, 1);
    EXPECT_DOUBLE_EQ(owner.writes.back().value, 0.25);
    EXPECT_DOUBLE_EQ(owner.parameters[1].value, 0.25);
    EXPECT_GT(owner.lock.acquisitions, 0) << "applied under the processing lock";
    // A host change of the first target's MaxValue only stores.
    const size_t writes = owner.writes.size();
    plugin.SetParameter(16, 0.5, false);
    EXPECT_DOUBLE_EQ(target.maxValue.v.f.value, 0.5);
    EXPECT_EQ(owner.writes.size(), writes);
}

TEST(ControllerParameters, OrderNamesAndTypedValues) {
    NAudioPlugin plugin;
    NControllerSlots slots;
    RecordingHandlers handlers;
    CreateControllerParameters(plugin, slots, &handlers);
    plugin.UpdateParameterIndices();
    ASSERT_EQ(plugin.parameterCount, 256);

    struct Row {
        int32_t index;
        const char* id;
        int32_t type;
    };
    const Row rows[] = {
        {0, "MIDI controllers Controller 1 Enabled", 4},
        {1, "MIDI controllers Controller 1 Value", 1},
        {2, "MIDI controllers Controller 1 MaxValue", 1},
        {3, "MIDI controllers Controller 1 Range", 1},
        {4, "MIDI controllers Controller 1 Invert", 4},
        {47, "MIDI controllers Controller 10 MaxValue", 1},
        {48, "MIDI controllers Controller 10 Range", 1},
        {159, "MIDI controllers Controller 32 Invert", 4},
        {160, "MIDI note controllers Note controller 1 Enabled", 4},
        {161, "MIDI note controllers Note controller 1 Value", 1},
        {162, "MIDI note controllers Note controller 1 MaxValue", 1},
        {255, "MIDI note controllers Note controller 32 MaxValue", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(ToStd(plugin.GetParameterID(r.index)), r.id);
        EXPECT_EQ(plugin.GetParameterType(r.index), r.type);
    }
    for (NAudioPlugin::AutomationAdapter* a : plugin.Parameters()) {
        EXPECT_EQ(a->userValue, 73);
        EXPECT_EQ(handlers.Of(a), H::RefreshMIDISettingsWindow);
    }
    // The slot's descriptions are the parameters' values.
    plugin.SetParameter(1, plugin.ParseParameterValueName(1, NString("50")), false);
    EXPECT_DOUBLE_EQ(slots.controllers[0].value.v.f.value, 0.5);
    plugin.SetParameter(160 + 3 * 6, 1.0, false);
    EXPECT_TRUE(slots.notes[6].enabled.v.s.value);
    EXPECT_FALSE(slots.notes[5].enabled.v.s.value);
}

}  // namespace
