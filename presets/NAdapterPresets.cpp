#include "presets/NAdapterPresets.h"

#include "core/NException.h"
#include "presets/NPresetDocumentCache.h"

NControllerPresets::NControllerPresets(const NAdapterPresets& plugin, NAudioEffectPluginToAudioPluginAdapter& adapter,
                                       NPresetView* view)
    : Controllers{&adapter} {
    Manager.Kind = plugin.ControllersKind();
    Manager.Target = &Controllers;
    Manager.View = view;
}

NBandEffectPresets::NBandEffectPresets(NAudioEffectPluginToAudioPluginAdapter* adapter,
                                       NAudioEffectPluginToAudioPluginMultiBandAdapter& multiBand, NPresetView* view)
    : Band{adapter, &multiBand, -1} {
    Manager.Kind = NAdapterPresets::BandEffectKind();
    Manager.Target = &Band;
    Manager.View = view;
}

NAdapterPresets::NAdapterPresets(NAudioEffectPluginToAudioPluginAdapter& adapter, const NString& productName)
    : adapter_(adapter) {
    Plugin.Kind = productName;
    Plugin.Target = &adapter;
    AllModulators.adapter = &adapter;
    Modulators.Kind = NString("NModulators");
    Modulators.Target = &AllModulators;
    for (int32_t i = 0; i < NAudioEffectPluginToAudioPluginAdapter::ModulatorCount; ++i) {
        Modulator[i].Kind = NString("NModulator");
        Modulator[i].Target = &adapter.modulators[i];
        adapter.modulators[i].presetIndexHolder = &Modulator[i].CurrentPresetIndex;
    }
    Plugin.CurrentPresetIndex = adapter.currentPresetIndex;
    stepper_.Start();
    adapter.SetPresetStepper(this);
}

NAdapterPresets::~NAdapterPresets() {
    StopStepping();
    for (NLFO& m : adapter_.modulators) m.presetIndexHolder = nullptr;
}

void NAdapterPresets::StopStepping() {
    adapter_.SetPresetStepper(nullptr);
    stepper_.Stop();
}

int32_t NAdapterPresets::GenerateRandomSettingsFromPresets(int32_t modulator) {
    if (modulator < 0) return Plugin.GenerateRandomSettings();
    if (modulator >= NAudioEffectPluginToAudioPluginAdapter::ModulatorCount) return 0;
    return Modulator[modulator].GenerateRandomSettings();
}

std::shared_ptr<void> NAdapterPresets::ReadModulatorPresetsAhead() {
    // One file holds every modulator's presets.
    auto documents = std::make_shared<NPresetDocumentCache>();
    documents->Preload(Modulator[0].GetPresetFilePath());
    return documents;
}

void NAdapterPresets::StepPreset(int32_t step) {
    if (step == 0) return;
    pendingStep_.store(step, std::memory_order_release);
    wake_.Unlock();
}

NAdapterPresets::Stepper::~Stepper() { Stop(); }

void NAdapterPresets::Stepper::Stop() {
    RequestStop();
    owner_.wake_.Unlock();
    WaitFor(-1);
}

int32_t NAdapterPresets::Stepper::Thread() {
    for (;;) {
        owner_.wake_.Lock(-1);
        if (IsStopRequested()) return 0;
        const int32_t step = owner_.pendingStep_.exchange(0, std::memory_order_acq_rel);
        if (step == 0) continue;
        // Nobody waits for the step to report to: a preset that cannot be read or applied is dropped,
        // leaving the current index as it was, and the thread goes on serving later steps.
        // Under the editor lock, as every settings store: the saved state reads the index meanwhile.
        NCatchAll("NAdapterPresets::Stepper::Thread", [&] {
            NSynchronizerHolder editor(owner_.adapter_.InitialisationLock());
            owner_.Plugin.StepPreset(nullptr, step);
        });
        owner_.finishedSteps_.fetch_add(1, std::memory_order_acq_rel);
    }
}
