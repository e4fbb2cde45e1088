#include <gtest/gtest.h>

#include <memory>

#include <cmath>

#include "effect/NAdapterTestSupport.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/modulation/ModulationValues.h"

using namespace NAdapterTestSupport;

namespace {

// Controller slot k drives parameter 1 linearly with the source value.
NController& LinearSlot(TestAdapter& a, int32_t k, int32_t source, int32_t channel) {
    NController& c = a.controllerSlots.controllers[k];
    SetSwitch(c.enabled, true);
    c.parameterIndex = 1;
    c.controller = source;
    c.channel = channel;
    c.rangeMode = Interval;
    c.value.v.f.value = 0.0;
    c.maxValue.v.f.value = 1.0;
    return c;
}

NNoteController& NoteSlot(TestAdapter& a, int32_t k, int32_t mode, int32_t note) {
    NNoteController& n = a.controllerSlots.notes[k];
    SetSwitch(n.enabled, true);
    n.parameterIndex = 1;
    n.mode = mode;
    n.note = note;
    n.value.v.f.value = 0.0;
    n.maxValue.v.f.value = 1.0;
    return n;
}

TEST(EffectAdapterMIDI, ControllerSlotsFollowTheirSourceOnTheirChannels) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.controllerSlots.controllersEnabled = true;
    NController& slot = LinearSlot(a, 5, 20, 0);
    // Channel 0: every MIDI channel reaches the slot.
    for (uint8_t channel = 0; channel < 16; ++channel) {
        const double v = (channel + 1) / 17.0;
        a.ProcessMIDIController(0, 0.0, channel, 20, v);
        EXPECT_NEAR(a.GetParameter(1), v, 1e-12) << int(channel);
    }
    // A channel of its own: other channels and other controllers pass by.
    slot.channel = 3;
    a.ProcessMIDIController(0, 0.0, 2, 20, 0.75);  // MIDI channel 3
    a.ProcessMIDIController(0, 0.0, 3, 20, 0.25);  // MIDI channel 4
    EXPECT_NEAR(a.GetParameter(1), 0.75, 1e-12);
    a.ProcessMIDIController(0, 0.0, 2, 21, 0.9);
    EXPECT_NEAR(a.GetParameter(1), 0.75, 1e-12);

    // Aftertouch and pitch bend are sources 128 and 129; the bend is mapped as (bend + 1) / 2.
    slot.channel = 0;
    slot.controller = NController::Aftertouch;
    a.ProcessAftertouch(0, 0.0, 0, NMIDIProcessor::ChannelPressure, 0.4);
    EXPECT_NEAR(a.GetParameter(1), 0.4, 1e-12);
    slot.controller = NController::PitchBend;
    a.ProcessPitchBend(0, 0.0, 0, -0.5);
    EXPECT_NEAR(a.GetParameter(1), 0.25, 1e-12);

    // Switched off as a whole: nothing moves.
    a.controllerSlots.controllersEnabled = false;
    a.ProcessPitchBend(0, 0.0, 0, 1.0);
    EXPECT_NEAR(a.GetParameter(1), 0.25, 1e-12);
}

TEST(EffectAdapterMIDI, VelocitySources) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.controllerSlots.controllersEnabled = true;
    NController& slot = LinearSlot(a, 0, NController::VelocityNoteOn, 0);
    a.ProcessNote(0, 0.0, 0, 60, 0.5, true);
    EXPECT_NEAR(a.GetParameter(1), 0.5, 1e-12);
    a.ProcessNote(0, 0.0, 0, 60, 0.2, false);  // note-offs do not reach source 131
    EXPECT_NEAR(a.GetParameter(1), 0.5, 1e-12);
    slot.controller = NController::Velocity;
    a.ProcessNote(0, 0.0, 0, 60, 0.2, false);  // ...but reach source 130
    EXPECT_NEAR(a.GetParameter(1), 0.2, 1e-12);

    // Two slots on one target, slot 1 on source 131 and slot 2 on source 130 mapping to its upper
    // half: slots answer a note-on in slot order, so slot 2's value stays.
    slot.controller = NController::VelocityNoteOn;
    NController& second = LinearSlot(a, 1, NController::Velocity, 0);
    second.value.v.f.value = 0.5;
    a.ProcessNote(0, 0.0, 0, 60, 0.4, true);
    EXPECT_NEAR(a.GetParameter(1), 0.7, 1e-12);
}

TEST(EffectAdapterMIDI, PresetControllerStepsWhenItCrossesAThird) {
    struct Source {
        int32_t number;
        void (*send)(TestAdapter&, double);
    };
    const Source sources[] = {
        {20, [](TestAdapter& a, double v) { a.ProcessMIDIController(0, 0.0, 4, 20, v); }},
        {NController::Aftertouch, [](TestAdapter& a, double v) { a.ProcessAftertouch(0, 0.0, 4, 60, v); }},
        {NController::PitchBend, [](TestAdapter& a, double v) { a.ProcessPitchBend(0, 0.0, 4, 2.0 * v - 1.0); }},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.number);
        auto aOwner = std::make_unique<TestAdapter>();
        TestAdapter& a = *aOwner;
        TestStepper stepper;
        a.SetPresetStepper(&stepper);
        a.previousNextPresetController.enabled = true;
        a.previousNextPresetController.controller = s.number;
        a.previousNextPresetController.channel = 5;
        // The controller slots being off does not matter to it.
        a.controllerSlots.controllersEnabled = false;
        s.send(a, 0.9);
        EXPECT_EQ(a.PendingPresetStep(), 1);
        s.send(a, 0.5);
        s.send(a, 0.1);
        EXPECT_EQ(a.PendingPresetStep(), -1);  // the later request replaces the earlier
        Buffers b(16);
        a.ProcessAudio(b.In(), b.Out(), 16, true);
        ASSERT_EQ(stepper.steps.size(), 1u);
        EXPECT_EQ(stepper.steps[0], -1);
        // From 0.1 up to 0.5 is no crossing of the upper third; another channel is not heard.
        s.send(a, 0.5);
        EXPECT_EQ(a.PendingPresetStep(), 0);
        a.previousNextPresetController.channel = 2;
        s.send(a, 0.9);
        EXPECT_EQ(a.PendingPresetStep(), 0);
    }

    // Note sources step forward: 130 on every note message, 131 on note-ons only.
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.previousNextPresetController.enabled = true;
    a.previousNextPresetController.controller = NController::VelocityNoteOn;
    a.ProcessNote(0, 0.0, 0, 60, 0.5, false);
    EXPECT_EQ(a.PendingPresetStep(), 0);
    a.ProcessNote(0, 0.0, 0, 60, 0.5, true);
    EXPECT_EQ(a.PendingPresetStep(), 1);
    Buffers b(16);
    a.ProcessAudio(b.In(), b.Out(), 16, true);
    a.previousNextPresetController.controller = NController::Velocity;
    a.ProcessNote(0, 0.0, 0, 60, 0.5, false);
    EXPECT_EQ(a.PendingPresetStep(), 1);
}

TEST(EffectAdapterMIDI, NoteControllers) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.controllerSlots.noteControllersEnabled = true;
    NNoteController& slot = NoteSlot(a, 0, NoteLogarithmic, 0);
    a.ProcessNote(0, 0.0, 0, 60, 1.0, true);
    EXPECT_NEAR(a.GetParameter(1), (std::log10(523.2511306011972) - std::log10(20.0)) / 3.0, 1e-12);
    EXPECT_NEAR(a.GetParameter(1), 0.4726, 1e-4);
    slot.mode = NoteLinear;
    a.ProcessNote(0, 0.0, 0, 60, 1.0, true);
    EXPECT_NEAR(a.GetParameter(1), (523.2511306011972 - 20.0) / 19980.0, 1e-12);
    EXPECT_NEAR(a.GetParameter(1), 0.0252, 1e-4);

    // A pitch bend while the note is held retunes from the last note (bend in semitones).
    slot.mode = NoteLogarithmic;
    a.ProcessPitchBend(0, 0.0, 0, 1.0);
    EXPECT_NEAR(a.GetParameter(1), (std::log10(523.2511306011972 * std::pow(2.0, 1.0 / 12.0)) - std::log10(20.0)) / 3.0,
                1e-12);
    // The next note-on carries the bend too.
    a.ProcessNote(0, 0.0, 0, 48, 1.0, true);
    EXPECT_NEAR(a.GetParameter(1),
                (std::log10(523.2511306011972 * std::pow(2.0, -11.0 / 12.0)) - std::log10(20.0)) / 3.0, 1e-12);
    // With every note released the bend leaves the slots alone.
    a.ProcessNote(0, 0.0, 0, 60, 0.0, false);
    a.ProcessNote(0, 0.0, 0, 60, 0.0, false);
    a.ProcessNote(0, 0.0, 0, 48, 0.0, false);
    EXPECT_EQ(a.controllerSlots.heldNotes, 0);
    const double held = a.GetParameter(1);
    a.ProcessPitchBend(0, 0.0, 0, -1.0);
    EXPECT_DOUBLE_EQ(a.GetParameter(1), held);

    // "Switch" toggles between the on and off values on successive note-ons of its note.
    slot.mode = NoteSwitch;
    slot.note = 62;
    slot.value.v.f.value = 0.2;
    slot.maxValue.v.f.value = 0.8;
    a.SetParameter(1, 0.0, true);
    const double expected[] = {0.8, 0.2, 0.8};
    for (double e : expected) {
        a.ProcessNote(0, 0.0, 0, 62, 1.0, true);
        a.ProcessNote(0, 0.0, 0, 62, 0.0, false);
        EXPECT_NEAR(a.GetParameter(1), e, 1e-12);
    }
    a.ProcessNote(0, 0.0, 0, 74, 1.0, true);  // another octave: only the all-octave mode hears it
    EXPECT_NEAR(a.GetParameter(1), 0.8, 1e-12);
    slot.mode = NoteSwitchAllOctaves;
    a.ProcessNote(0, 0.0, 0, 74, 1.0, true);
    EXPECT_NEAR(a.GetParameter(1), 0.2, 1e-12);
}

TEST(EffectAdapterMIDI, LearnNoticesGoToTheGUIOnly) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.ProcessMIDIController(0, 0.0, 0, 7, 0.5);  // no GUI: dropped
    TestGUILink gui;
    a.SetGUILink(&gui);
    a.ProcessMIDIController(0, 0.0, 9, 74, 0.5);
    a.ProcessAftertouch(0, 0.0, 1, 60, 0.5);
    a.ProcessPitchBend(0, 0.0, 2, 0.0);
    a.ProcessNote(0, 0.0, 15, 64, 0.5, true);
    const int32_t expected[][2] = {{10, 74}, {2, 128}, {3, 129}, {16, 131}};
    ASSERT_EQ(gui.controllers.size(), 4u);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(gui.controllers[k].channel, expected[k][0]);
        EXPECT_EQ(gui.controllers[k].number, expected[k][1]);
    }
    ASSERT_EQ(gui.notes.size(), 1u);
    EXPECT_EQ(gui.notes[0].channel, 16);
    EXPECT_EQ(gui.notes[0].number, 64);
}

TEST(EffectAdapterMIDI, ListenersHearMessagesOfTheirChannels) {
    struct Listener : NMIDIProcessor {
        void ProcessNote(int32_t, double, uint8_t, uint8_t, double, bool) override { ++notes; }
        void ProcessPitchBend(int32_t, double, uint8_t, double) override { ++bends; }
        int32_t notes = 0, bends = 0;
    } listener;
    listener.channelMask = 1u << 3;
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    a.AddListener(&listener);
    a.ProcessNote(0, 0.0, 3, 60, 0.5, true);
    a.ProcessNote(0, 0.0, 4, 60, 0.5, true);
    a.ProcessPitchBend(0, 0.0, 3, 0.5);
    EXPECT_EQ(listener.notes, 1);
    EXPECT_EQ(listener.bends, 1);
    EXPECT_DOUBLE_EQ(a.pitchBend, 0.5);
}

TEST(EffectAdapterMIDI, NoteResetsTheLFOPhaseInsideItsVelocityWindow) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    NLFO& m = a.modulators[2];
    SetSwitch(m.enabled, true);
    m.mode = LFONormal;
    m.midiResetEnabled = true;
    m.resetPhase = 0.25;
    m.resetChannel = 2;
    m.minVelocity = 0.5;
    m.maxVelocity = 0.8;
    struct Case {
        uint8_t channel;
        double velocity;
        bool on;
        bool resets;
    };
    const Case cases[] = {{1, 0.6, true, true},  {0, 0.6, true, false},  {1, 0.4, true, false},
                          {1, 0.9, true, false}, {1, 0.6, false, false}, {1, 0.5, true, true}};
    for (const Case& c : cases) {
        m.phase = 0.9;
        a.ProcessNote(0, 0.0, c.channel, 60, c.velocity, c.on);
        EXPECT_DOUBLE_EQ(m.phase, c.resets ? 0.25 : 0.9) << int(c.channel) << " " << c.velocity << " " << c.on;
    }
    // Switched off, or with the modulators' master switch off, nothing resets.
    m.phase = 0.9;
    a.modulatorsEnabled = false;
    a.ProcessNote(0, 0.0, 1, 60, 0.6, true);
    EXPECT_DOUBLE_EQ(m.phase, 0.9);
}

TEST(EffectAdapterMIDI, MIDIEnvelopeCountsItsNotes) {
    auto aOwner = std::make_unique<TestAdapter>();
    TestAdapter& a = *aOwner;
    NLFO& m = a.modulators[0];
    m.mode = LFOMIDIEnvelope;
    m.envelope.envelopeMode = EnvelopeMIDI;
    a.ProcessNote(0, 0.0, 0, 60, 0.5, true);
    EXPECT_EQ(m.envelope.heldNotes, 1);
    EXPECT_EQ(m.envelope.noteTimes[1], 1e50);  // held until released
    a.ProcessNote(0, 0.0, 0, 64, 0.5, true);
    a.ProcessNote(0, 0.0, 0, 60, 0.5, false);
    EXPECT_EQ(m.envelope.heldNotes, 1);
    EXPECT_EQ(m.envelope.noteTimes[1], 1e50);  // still held: no release
    a.ProcessNote(0, 0.0, 0, 64, 0.5, false);
    EXPECT_EQ(m.envelope.heldNotes, 0);
    EXPECT_EQ(m.envelope.noteTimes[1], 0.0);
}

}  // namespace
