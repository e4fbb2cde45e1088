#include "plugin/modulation/controllers/NControllerSlots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/modulation/ModulationValues.h"

using namespace ModulationTestSupport;

namespace {

struct SlotState {
    bool enabled;
    double value, maxValue, range;
    int32_t rangeMode, channel, controller;
    bool invert;
};

SlotState StateOf(const NController& c) {
    return {SwitchOn(c.enabled), c.value.v.f.value, c.maxValue.v.f.value, c.range.v.f.value,
            c.rangeMode,         c.channel,         c.controller,         SwitchOn(c.invert)};
}

void ExpectState(const NController& c, const SlotState& s, const char* what) {
    const SlotState a = StateOf(c);
    EXPECT_EQ(a.enabled, s.enabled) << what;
    EXPECT_DOUBLE_EQ(a.value, s.value) << what;
    EXPECT_DOUBLE_EQ(a.maxValue, s.maxValue) << what;
    EXPECT_DOUBLE_EQ(a.range, s.range) << what;
    EXPECT_EQ(a.rangeMode, s.rangeMode) << what;
    EXPECT_EQ(a.channel, s.channel) << what;
    EXPECT_EQ(a.controller, s.controller) << what;
    EXPECT_EQ(a.invert, s.invert) << what;
}

// Construction and storage have different defaults: a new slot maps
// "Interval" 0..1, a stored slot without keys reads MaxValue 0 and "Up only".
TEST(NController, ConstructionAndStorageDefaultsDiffer) {
    NController fresh;
    ExpectState(fresh, {false, 0.0, 1.0, 1.0, 4, 0, 1, false}, "constructed");
    NNoteController note;
    EXPECT_FALSE(SwitchOn(note.enabled));
    EXPECT_EQ(note.mode, 1);
    EXPECT_EQ(note.channel, 0);
    EXPECT_EQ(note.note, 48);
    EXPECT_DOUBLE_EQ(note.maxValue.v.f.value, 1.0);

    auto empty = ParseXML("<Controller0/>");
    NController read;
    read.Store(NStorage{false, empty.get()});
    ExpectState(read, {false, 0.0, 0.0, 1.0, 2, 0, 1, false}, "read");
    auto emptyNote = ParseXML("<NoteController0/>");
    NNoteController readNote;
    readNote.mode = 4;
    readNote.Store(NStorage{false, emptyNote.get()});
    EXPECT_EQ(readNote.mode, 1);
    EXPECT_EQ(readNote.note, 48);
    EXPECT_DOUBLE_EQ(readNote.maxValue.v.f.value, 1.0);

    // A slot with Range 1, Controller 1, Channel 0, Value and MaxValue 0 writes three keys.
    NController minimal;
    SetSwitch(minimal.enabled, true);
    minimal.maxValue.v.f.value = 0.0;
    NXMLItem item(NString("Controller0"));
    minimal.Store(NStorage{true, &item});
    EXPECT_EQ(item.AttributeCount(), 3);
    EXPECT_EQ(Attr(item, "Enabled"), "1");
    EXPECT_EQ(Attr(item, "ParameterName"), "");
    EXPECT_EQ(Attr(item, "FullRange"), "4");
}

TEST(NControllerSlots, EverySlotRoundTripsWithItsSwitchAndMissingSlotsSwitchOff) {
    FakeHost host({"Gain", "Freq", "Mix"});
    NControllerSlots slots(&host);
    for (int k = 0; k < 8; ++k) {
        NController& c = slots.controllers[k];
        SetSwitch(c.enabled, k != 5);
        c.parameterID = NString("Mix");
        c.value.v.f.value = 0.1 * k;
        c.maxValue.v.f.value = 0.5;
        c.range.v.f.value = 0.25;
        c.rangeMode = k % 5;
        c.channel = k;
        c.controller = 120 + k;
        SetSwitch(c.invert, k % 2 == 1);
    }
    NNoteController& n = slots.notes[3];
    SetSwitch(n.enabled, true);
    n.parameterID = NString("Freq");
    n.mode = 5;
    n.channel = 16;
    n.note = 61;
    n.value.v.f.value = 0.2;
    n.maxValue.v.f.value = 0.8;

    NXMLItem state(NString("settings"));
    slots.StoreControllers(NStorage{true, &state});
    NXMLItem& controllers = *state.FindSubItem(NString("Controllers"));
    // Every slot is written, a disabled one with its settings and without its switch.
    EXPECT_EQ(controllers.SubItemCount(), NControllerSlots::Count);
    EXPECT_EQ(state.FindSubItem(NString("NoteControllers"))->SubItemCount(), NControllerSlots::Count);
    ASSERT_NE(controllers.FindSubItem(NString("Controller5")), nullptr);
    EXPECT_FALSE(controllers.FindSubItem(NString("Controller5"))->HasAttribute(NString("Enabled")));
    EXPECT_EQ(Attr(*state.FindSubItem(NString("NoteControllers"))->FindSubItem(NString("NoteController3")), "Mode"),
              "Switch (all octaves)");
    // Saving into the same document again leaves one element per slot.
    slots.StoreControllers(NStorage{true, &state});
    EXPECT_EQ(controllers.SubItemCount(), NControllerSlots::Count);

    NControllerSlots back(&host);
    SetSwitch(back.controllers[5].enabled, true);
    SetSwitch(back.controllers[20].enabled, true);
    back.StoreControllers(NStorage{false, &state});
    for (int k = 0; k < 8; ++k) {
        ExpectState(back.controllers[k], StateOf(slots.controllers[k]), "round trip");
        EXPECT_EQ(back.controllers[k].parameterIndex, 2);
    }
    EXPECT_FALSE(SwitchOn(back.controllers[5].enabled)) << "a disabled slot stays disabled";
    EXPECT_FALSE(SwitchOn(back.controllers[20].enabled));
    const NNoteController& nb = back.notes[3];
    EXPECT_TRUE(SwitchOn(nb.enabled));
    EXPECT_EQ(nb.mode, 5);
    EXPECT_EQ(nb.channel, 16);
    EXPECT_EQ(nb.note, 61);
    EXPECT_EQ(nb.parameterIndex, 1);
    EXPECT_DOUBLE_EQ(nb.value.v.f.value, 0.2);
    EXPECT_DOUBLE_EQ(nb.maxValue.v.f.value, 0.8);

    // A slot missing from its element (older documents leave out disabled slots) is switched off and
    // keeps the rest.
    for (int32_t k = 0; k < controllers.SubItemCount(); ++k)
        if (controllers.SubItem(k) == controllers.FindSubItem(NString("Controller5")))
            controllers.RemoveSubItem(k, false);
    SetSwitch(back.controllers[5].enabled, true);
    back.controllers[5].value.v.f.value = 0.77;
    back.StoreControllers(NStorage{false, &state});
    EXPECT_FALSE(SwitchOn(back.controllers[5].enabled));
    EXPECT_DOUBLE_EQ(back.controllers[5].value.v.f.value, 0.77);

    // A document without the elements switches every slot off.
    auto none = ParseXML("<settings/>");
    back.StoreControllers(NStorage{false, none.get()});
    for (const NController& c : back.controllers) EXPECT_FALSE(SwitchOn(c.enabled));
    for (const NNoteController& c : back.notes) EXPECT_FALSE(SwitchOn(c.enabled));
}

TEST(NControllerSlots, OlderNoteFormsAndHostileValues) {
    struct Case {
        const char* element;
        int32_t mode, channel, note;
    } cases[] = {
        {"<NoteController0 Mode=\"Switch\" Logarithmic=\"0\"/>", 0, 0, 48},
        {"<NoteController0 Mode=\"Switch\" Logarithmic=\"1\"/>", 1, 0, 48},
        {"<NoteController0 Mode=\"On/Off\"/>", 2, 0, 48},
        {"<NoteController0 Mode=\"no such\" Channel=\"99\" Note=\"-5\"/>", 0, 16, 0},
        {"<NoteController0 Channel=\"-1\" Note=\"4096\"/>", 1, 0, 127},
    };
    for (const Case& c : cases) {
        auto item = ParseXML(c.element);
        NNoteController n;
        n.Store(NStorage{false, item.get()});
        EXPECT_EQ(n.mode, c.mode) << c.element;
        EXPECT_EQ(n.channel, c.channel) << c.element;
        EXPECT_EQ(n.note, c.note) << c.element;
    }
    auto hostile = ParseXML(
        "<Controller0 Enabled=\"1\" Channel=\"1000\" Controller=\"-40\" FullRange=\"12\" Value=\"1e999\""
        " MaxValue=\"-2\" Range=\"nan\"/>");
    NController c;
    c.Store(NStorage{false, hostile.get()});
    ExpectState(c, {true, 0.0, 0.0, 1.0, 4, 16, 0, false}, "hostile");
    EXPECT_TRUE(std::isfinite(c.Map(0.5)));
}

TEST(NControllerSlots, MidiReachesMatchingSlots) {
    FakeHost host({"A", "B", "C", "D"});
    NControllerSlots slots(&host);
    slots.controllersEnabled = true;
    NController& c = slots.controllers[0];
    SetSwitch(c.enabled, true);
    c.parameterIndex = 1;
    c.controller = 7;
    c.channel = 3;
    slots.ProcessController(4, 7, 0.5);  // another channel
    EXPECT_TRUE(host.writes.empty());
    slots.ProcessController(3, 7, 0.25);  // a new slot writes the value itself
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_DOUBLE_EQ(host.writes[0].value, 0.25);
    c.channel = 0;
    slots.ProcessController(11, 7, 0.75);
    EXPECT_DOUBLE_EQ(host.parameters[1].value, 0.75);
    slots.controllersEnabled = false;
    slots.ProcessController(11, 7, 0.1);
    EXPECT_DOUBLE_EQ(host.parameters[1].value, 0.75);
    slots.controllersEnabled = true;

    // Velocity sources: 130 from note-on and note-off, 131 from note-on only.
    c.controller = NController::VelocityNoteOn;
    slots.ProcessNote(1, 60, 0.5, false);
    EXPECT_DOUBLE_EQ(host.parameters[1].value, 0.75);
    slots.ProcessNote(1, 60, 0.5, true);
    EXPECT_DOUBLE_EQ(host.parameters[1].value, 0.5);

    slots.noteControllersEnabled = true;
    NNoteController& lin = slots.notes[0];
    SetSwitch(lin.enabled, true);
    lin.parameterIndex = 2;
    lin.mode = 1;  // logarithmic 20 Hz .. 20 kHz
    // Note 60 is 440 x 2^(1/4) Hz; note 69 lies three quarters of an octave higher.
    const double note69 = 440.0 * std::pow(2.0, 0.25) * std::pow(2.0, 0.75);
    slots.ProcessNote(1, 69, 1.0, true);
    EXPECT_NEAR(host.parameters[2].value, (std::log10(note69) - std::log10(20.0)) / 3.0, 1e-12);
    lin.mode = 0;
    slots.ProcessNote(1, 69, 1.0, true);
    EXPECT_NEAR(host.parameters[2].value, (note69 - 20.0) / 19980.0, 1e-12);
    slots.ProcessNote(1, 0, 1.0, true);  // below 20 Hz: held at the lowest value
    EXPECT_DOUBLE_EQ(host.parameters[2].value, 0.0);

    NNoteController& gate = slots.notes[1];
    SetSwitch(gate.enabled, true);
    gate.parameterIndex = 3;
    gate.mode = 3;  // on/off, every octave
    gate.value.v.f.value = 0.1;
    gate.maxValue.v.f.value = 0.9;
    slots.ProcessNote(2, 48 + 24, 1.0, true);
    EXPECT_DOUBLE_EQ(host.parameters[3].value, 0.9);
    slots.ProcessNote(2, 48 + 24, 0.0, false);
    EXPECT_DOUBLE_EQ(host.parameters[3].value, 0.1);
    gate.mode = 4;  // switch on the slot's note only
    slots.ProcessNote(2, 60, 1.0, true);
    EXPECT_DOUBLE_EQ(host.parameters[3].value, 0.1);
    slots.ProcessNote(2, 48, 1.0, true);
    EXPECT_DOUBLE_EQ(host.parameters[3].value, 0.9);
    slots.ProcessNote(2, 48, 1.0, true);
    EXPECT_DOUBLE_EQ(host.parameters[3].value, 0.1);
}

TEST(NControllerSlots, TwoHundredFiftySixHostParameters) {
    auto slots = std::make_unique<NControllerSlots>();
    std::vector<NHostParameterPlan> plan;
    slots->PlanHostParameters(plan);
    ASSERT_EQ(plan.size(), 256u);
    EXPECT_EQ(ToStd(plan[0].description->name), "Controller 1 Enabled");
    EXPECT_EQ(ToStd(plan[159].description->name), "Controller 32 Invert");
    EXPECT_EQ(ToStd(plan[160].description->name), "Note controller 1 Enabled");
    EXPECT_EQ(ToStd(plan[255].description->name), "Note controller 32 MaxValue");
    const char* tenth[5] = {"Enabled", "Value", "MaxValue", "Range", "Invert"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ToStd(plan[45 + i].description->name), std::string("Controller 10 ") + tenth[i]);
    EXPECT_EQ(ToStd(plan[6 * 5 + 1].description->name), "Controller 7 Value");
    EXPECT_EQ(ToStd(plan[160 + 6 * 3 + 2].description->name), "Note controller 7 MaxValue");
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(ToStd(plan[i].prefix), i < 160 ? "MIDI controllers" : "MIDI note controllers");
        EXPECT_EQ(plan[i].userValue, 73);
        EXPECT_EQ(plan[i].handler, NHostParameterPlan::RefreshMIDISettingsWindow);
    }
    EXPECT_EQ(plan[1].description, &slots->controllers[0].value);
    // The descriptions' texts are percentages: typing 50 gives 0.5.
    NParameterInfo& v = *plan[1].description;
    v.formatter(v, NString("50"));
    EXPECT_DOUBLE_EQ(slots->controllers[0].value.v.f.value, 0.5);
}

}  // namespace

// A write that fails ends the walk of its message: later slots are not written, earlier ones stay.
TEST(NControllerSlots, AFailingWriteEndsTheWalk) {
    struct Case {
        const char* name;
        int32_t failing;         // the parameter whose write fails
        int32_t expectedWrites;  // attempts, in slot order 0, 1, 2 on parameters 0, 1, 2
    };
    const Case cases[] = {{"none fails", -1, 3}, {"first fails", 0, 1}, {"second fails", 1, 2}, {"last fails", 2, 3}};
    for (const Case& k : cases) {
        for (const int32_t message : {0, 1, 2}) {  // controller, velocity, note controller
            SCOPED_TRACE(std::string(k.name) + ", message " + std::to_string(message));
            FakeHost host({"A", "B", "C"});
            host.failingIndex = k.failing;
            NControllerSlots slots(&host);
            slots.controllersEnabled = true;
            slots.noteControllersEnabled = true;
            for (int32_t i = 0; i < 3; ++i) {
                NController& c = slots.controllers[i];
                SetSwitch(c.enabled, message != 2);
                c.parameterIndex = i;
                c.controller = i == 1 ? NController::VelocityNoteOn : message == 0 ? 7 : NController::Velocity;
                NNoteController& n = slots.notes[i];
                SetSwitch(n.enabled, message == 2);
                n.parameterIndex = i;
                n.mode = NoteOnOff;
                n.note = 60;
            }
            if (message == 0) slots.controllers[1].controller = 7;
            if (message == 0)
                slots.ProcessController(1, 7, 0.5);
            else
                slots.ProcessNote(1, 60, 0.5, true);
            EXPECT_EQ(static_cast<int32_t>(host.writes.size()), k.expectedWrites);
        }
    }
}

namespace {

// Counts, per kind of message the test sends, the parameters written. Written by the handling thread only.
class NControllerSlotsTestPairingHost : public FakeHost {
public:
    NControllerSlotsTestPairingHost() : FakeHost({"A", "B"}) {}
    bool SetParameter(int32_t index, double, bool) override {
        if (index == 0 || index == 1) ++hits[message][index];
        return true;
    }
    int32_t message = 0;
    int64_t hits[4][2] = {};
};

// Two whole forms of one slot: channel 1 with source 10 on parameter 0, or channel 2 with source 20 on
// parameter 1 (for a note slot, notes 60 and 72).
struct NControllerSlotsTestForm {
    int32_t channel, source, parameter;
};
constexpr NControllerSlotsTestForm NControllerSlotsTestForms[2] = {{1, 10, 0}, {2, 20, 1}};

}  // namespace

// A slot rewritten whole again and again on one thread while another handles MIDI: every message meets
// one form or the other, never the channel of one with the source or parameter of the other.
TEST(NControllerSlots, MidiHandlingSeesEachEditWhole) {
    for (const bool noteSlots : {false, true}) {
        SCOPED_TRACE(noteSlots ? "note slots" : "controller slots");
        NControllerSlotsTestPairingHost host;
        auto slots = std::make_unique<NControllerSlots>(&host);
        slots->controllersEnabled = true;
        slots->noteControllersEnabled = true;
        auto write = [&](int32_t form) {
            const NControllerSlotsTestForm& f = NControllerSlotsTestForms[form];
            if (noteSlots)
                slots->EditNote(3, [&](NNoteController& n) {
                    SetSwitch(n.enabled, true);
                    n.mode = NoteOnOff;
                    n.channel = f.channel;
                    n.note = f.source == 10 ? 60 : 72;
                    n.parameterIndex = f.parameter;
                });
            else
                slots->EditController(3, [&](NController& c) {
                    SetSwitch(c.enabled, true);
                    c.channel = f.channel;
                    c.controller = f.source;
                    c.parameterIndex = f.parameter;
                });
        };
        write(0);
        std::atomic<bool> done{false};
        std::thread editor([&] {
            for (int32_t k = 1; k <= 20000; ++k) write(k & 1);
            done.store(true);
        });
        // Messages 0 and 1 match form 0 and 1 whole; 2 and 3 only a slot caught half-way.
        constexpr int32_t channels[4] = {1, 2, 1, 2};
        constexpr int32_t sources[4] = {10, 20, 20, 10};
        auto send = [&](int32_t m) {
            host.message = m;
            if (noteSlots)
                slots->ProcessNoteControllers(channels[m], sources[m] == 10 ? 60 : 72, true, 0.0);
            else
                slots->ProcessController(channels[m], sources[m], 0.5);
        };
        while (!done.load())
            for (int32_t m = 0; m < 4; ++m) send(m);
        editor.join();
        send(0);  // the last edit wrote form 0
        EXPECT_GT(host.hits[0][0], 0);
        EXPECT_EQ(host.hits[0][1], 0) << "form 0's channel and source with form 1's parameter";
        EXPECT_EQ(host.hits[1][0], 0) << "form 1's channel and source with form 0's parameter";
        for (int32_t m : {2, 3}) EXPECT_EQ(host.hits[m][0] + host.hits[m][1], 0) << "message " << m;
    }
}
