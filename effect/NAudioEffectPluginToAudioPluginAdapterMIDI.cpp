// MIDI of the effect adapter: every message goes to the plug-in's own listeners first, then becomes
// parameter changes through the controller slots, the note controllers, the previous/next preset
// controller and the modulators' MIDI triggers, and finally a learn notice for the GUI.

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

#include "plugin/modulation/modulators/NModulatorEnums.h"

namespace {

constexpr double LowerThird = 1.0 / 3.0;
constexpr double UpperThird = 2.0 / 3.0;

}  // namespace

NAdapterGUILink* NAudioEffectPluginToAudioPluginAdapter::LearnLink() const noexcept {
    NAdapterGUILink* gui = gui_.load();
    return gui != nullptr ? gui : learn_.load();
}

void NAudioEffectPluginToAudioPluginAdapter::RaiseControllerLearn(int32_t ch, int32_t number) {
    if (NAdapterGUILink* link = LearnLink()) link->ControllerLearned(ch, number);
}

void NAudioEffectPluginToAudioPluginAdapter::ApplyMIDIControllerSlots(int32_t ch, int32_t source, double value) {
    controllerSlots.ProcessController(ch, source, value);
}

void NAudioEffectPluginToAudioPluginAdapter::ApplyPresetController(int32_t ch, int32_t source, double value) {
    PresetController& p = previousNextPresetController;
    if (!p.enabled || (p.channel != 0 && p.channel != ch) || p.controller != source) return;
    if (p.last >= LowerThird && value < LowerThird)
        RequestPresetStep(-1);
    else if (p.last < UpperThird && value >= UpperThird)
        RequestPresetStep(1);
    p.last = value;
}

bool NAudioEffectPluginToAudioPluginAdapter::ProcessMIDIController(int32_t offset, double time, uint8_t channel,
                                                                   uint8_t controller, double value) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::ProcessMIDIController", [&] {
        NAudioPlugin::ProcessMIDIController(offset, time, channel, controller, value);
        const int32_t ch = channel + 1;
        ApplyMIDIControllerSlots(ch, controller, value);
        ApplyPresetController(ch, controller, value);
        RaiseControllerLearn(ch, controller);
    });
    return true;
}

void NAudioEffectPluginToAudioPluginAdapter::ProcessAftertouch(int32_t offset, double time, uint8_t channel,
                                                               uint8_t note, double value) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::ProcessAftertouch", [&] {
        NAudioPlugin::ProcessAftertouch(offset, time, channel, note, value);
        const int32_t ch = channel + 1;
        ApplyMIDIControllerSlots(ch, NController::Aftertouch, value);
        ApplyPresetController(ch, NController::Aftertouch, value);
        RaiseControllerLearn(ch, NController::Aftertouch);
    });
}

void NAudioEffectPluginToAudioPluginAdapter::ProcessPitchBend(int32_t offset, double time, uint8_t channel,
                                                              double value) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::ProcessPitchBend", [&] {
        // The base stores the bend, then fans out.
        NAudioPlugin::ProcessPitchBend(offset, time, channel, value);
        const int32_t ch = channel + 1;
        const double v = (value + 1.0) * 0.5;
        ApplyMIDIControllerSlots(ch, NController::PitchBend, v);
        ApplyPresetController(ch, NController::PitchBend, v);
        controllerSlots.RetuneNoteControllers(ch, pitchBend);
        RaiseControllerLearn(ch, NController::PitchBend);
    });
}

void NAudioEffectPluginToAudioPluginAdapter::ProcessNote(int32_t offset, double time, uint8_t channel, uint8_t note,
                                                         double velocity, bool on) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::ProcessNote", [&] {
        NAudioPlugin::ProcessNote(offset, time, channel, note, velocity, on);
        const int32_t ch = channel + 1;
        controllerSlots.ProcessVelocity(ch, velocity, on);

        const PresetController& p = previousNextPresetController;
        if (p.enabled && (p.channel == 0 || p.channel == ch) &&
            (p.controller == NController::Velocity || (p.controller == NController::VelocityNoteOn && on)))
            RequestPresetStep(1);
        RaiseControllerLearn(ch, NController::VelocityNoteOn);

        controllerSlots.ProcessNoteControllers(ch, note, on, pitchBend);

        if (modulatorsEnabled) {
            for (NLFO& m : modulators) {
                if (m.mode == LFOMIDIEnvelope && m.envelope.envelopeMode == EnvelopeMIDI) {
                    // The first held note starts the envelope, the last released one releases it.
                    m.TriggerNote(on);
                } else if (m.mode == LFONormal && on && m.IsOn() && m.midiResetEnabled &&
                           (m.resetChannel == 0 || m.resetChannel == ch) && m.minVelocity <= velocity + 1e-50 &&
                           velocity <= m.maxVelocity + 1e-50) {
                    m.phase = m.resetPhase;
                }
            }
        }
        if (NAdapterGUILink* link = LearnLink()) link->NoteLearned(ch, note);
    });
}
