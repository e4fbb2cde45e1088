// The adapter's random settings: all parameters by an amount, the named multiparameters alone, settings
// mixed from the user's presets, and random modulators.
#include <cmath>

#include "core/NRandom.h"
#include "core/threads/NLock.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

namespace {

bool AdapterRandomIsFull(double amount) noexcept { return std::fabs(amount - 1.0) < 1e-50; }

}  // namespace

void NAudioEffectPluginToAudioPluginAdapter::GenerateRandomModulators() {
    if ((NextRandom() & 1) != 0)
        RandomizeModulators();
    else
        DisableModulators();
}

void NAudioEffectPluginToAudioPluginAdapter::GenerateRandomSettings(double amount) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::GenerateRandomSettings", [&] {
        // A host or preset may hand in anything: an amount outside 0..1 would push values out of range.
        if (!(amount >= 0.0)) amount = 0.0;
        if (amount > 1.0) amount = 1.0;
        // The modulators' presets are read before the locks, which the audio thread waits on.
        const std::shared_ptr<void> presetsAhead = AdapterRandomIsFull(amount) ? ReadModulatorPresetsAhead() : nullptr;
        NReinitialisationHolder hold(*this);
        // Parameters not in use (those of bands beyond the band count) are left alone: the settings
        // store does not keep them, so the random button's undo could not put them back.
        {
            NSynchronizerHolder records(RandomParametersLock());
            for (AutomationAdapter* parameter : Parameters())
                if (parameter != nullptr && IsParameterAvailable(parameter->firstIndex)) parameter->Randomize(amount);
        }
        if (AdapterRandomIsFull(amount)) GenerateRandomModulators();
        InitProcessing();
        RequestNoSmoothing();
    });
}

void NAudioEffectPluginToAudioPluginAdapter::GenerateRandomSettingsForMultiParameters(double amount) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::GenerateRandomSettingsForMultiParameters", [&] {
        // An amount outside 0..1 would push the knobs' values out of range.
        if (!(amount >= 0.0)) amount = 0.0;
        if (amount > 1.0) amount = 1.0;
        NReinitialisationHolder hold(*this);
        for (NMultiParameter& m : multiParameters) {
            if (m.name.IsEmpty()) continue;
            m.value.Randomize(amount, true);
            m.ApplyValue(true);
        }
        InitProcessing();
        RequestNoSmoothing();
    });
}

int32_t NAudioEffectPluginToAudioPluginAdapter::GenerateRandomSettingsSmart() {
    int32_t result = 0;
    Guard("NAudioEffectPluginToAudioPluginAdapter::GenerateRandomSettingsSmart", [&] {
        // The modulators' presets are read before the locks, which the audio thread waits on.
        const std::shared_ptr<void> presetsAhead = ReadModulatorPresetsAhead();
        NReinitialisationHolder hold(*this);
        NAdapterPresetStepper* presets = presetStepper_.load();
        const int32_t n = presets != nullptr ? presets->GenerateRandomSettingsFromPresets(-1) : 0;
        if (n <= 0) return;
        if (effect_ != nullptr) effect_->RandomizeSpecialItems();
        GenerateRandomModulators();
        InitProcessing();
        RequestNoSmoothing();
        result = n;
    });
    return result;
}

void NAudioEffectPluginToAudioPluginAdapter::RandomizeModulators() {
    // The modulators' presets are read before the processing lock, which the audio thread waits on.
    const std::shared_ptr<void> presetsAhead = ReadModulatorPresetsAhead();
    {
        NSynchronizerHolder processing(NAudioPlugin::ProcessingLock());
        const int32_t on = static_cast<int32_t>(NextRandom() & 3);
        NModulators::RestoreModulatedParameters(*this, modulators, ModulatorCount);
        for (int32_t m = 0; m < ModulatorCount; ++m) {
            if (m < on) {
                // Randomised before it is switched on: switched on first, a modulator that was off would put
                // back the values its old targets had when it was last on, over what the user set since.
                RandomizeModulator(m);
                modulators[m].requestedOn = true;
                modulators[m].CommitSwitch();
            } else {
                modulators[m].Disable();
                modulators[m].requestedOn = false;
            }
        }
        RequestNoSmoothing();
    }
    UpdateModulatorTitles();
    // The editor shows the new modulation once the lock is given back (at its next tick from another thread).
    if (EditorView() != nullptr) RaiseEditorNotice(RefreshEditorNotice);
}

std::shared_ptr<void> NAudioEffectPluginToAudioPluginAdapter::ReadModulatorPresetsAhead() {
    NAdapterPresetStepper* stepper = presetStepper_.load();
    return stepper != nullptr ? stepper->ReadModulatorPresetsAhead() : nullptr;
}

void NAudioEffectPluginToAudioPluginAdapter::RandomizeModulator(int32_t m) {
    if (m < 0 || m >= ModulatorCount) return;
    NLFO& modulator = modulators[m];
    // The presets are read before the processing lock, which the audio thread waits on.
    const std::shared_ptr<void> presetsAhead = ReadModulatorPresetsAhead();
    NAdapterPresetStepper* stepper = presetStepper_.load();
    NSynchronizerHolder processing(NAudioPlugin::ProcessingLock());
    if (modulator.IsOn()) {
        // Start from the values the targets had before this modulator moved them.
        for (int32_t i = 0; i < modulator.TargetCount(); ++i) {
            const NLFOParameter& t = modulator.TargetAt(i);
            if (t.enabled && t.restoreValue >= 0.0) NAudioPlugin::SetParameter(t.parameterIndex, t.restoreValue, false);
        }
    }
    modulator.RandomizeTargets();
    if (stepper != nullptr) stepper->GenerateRandomSettingsFromPresets(m);
    modulator.ResolveTargets();
    for (int32_t i = 0; i < modulator.TargetCount(); ++i) {
        NLFOParameter& t = modulator.TargetAt(i);
        t.restoreValue = NAudioPlugin::GetParameter(t.parameterIndex);
    }
}
