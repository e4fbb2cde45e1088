// The saved state of the effect adapter: its own keys, then the effect's settings and the standard
// sub-elements (modulators, controller slots, multiparameters, active presets, preset index).

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

void NAudioEffectPluginToAudioPluginAdapter::Store(const NStorage& storage) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::Store", [&] { StoreSettings(storage); });
}

void NAudioEffectPluginToAudioPluginAdapter::StoreSettings(const NStorage& storage) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::StoreSettings", [&] {
        {
            NSynchronizerHolder editor(InitialisationLock());
            NSynchronizerHolder processing(NAudioPlugin::ProcessingLock());
            StoreStandardSettings(storage);
            RequestNoSmoothing();
            if (!storage.saving) InitProcessing();
        }
        NAudioPlugin::Store(storage);
        if (!storage.saving) ActualiseAfterLoading();
    });
}

void NAudioEffectPluginToAudioPluginAdapter::StoreStandardSettings(const NStorage&) {}
void NAudioEffectPluginToAudioPluginAdapter::StoreLFO(const NStorage&) {}
void NAudioEffectPluginToAudioPluginAdapter::StoreMultiParameters(const NStorage&) {}
void NAudioEffectPluginToAudioPluginAdapter::StoreActivePresets(const NStorage&) {}
void NAudioEffectPluginToAudioPluginAdapter::ActualiseAfterLoading() {}
void NAudioEffectPluginToAudioPluginAdapter::StoreLFOItems(const NStorage&, NLFO*, const char*, int32_t) {}
void NAudioEffectPluginToAudioPluginAdapter::StoreMultiParameterItems(const NStorage&, NMultiParameter*, const char*,
                                                                      int32_t) {}
bool NAudioEffectPluginToAudioPluginAdapter::CreatePresetFromSettings(NXMLItem& preset) {
    StoreSettings(NStorage{true, &preset});
    return true;
}
bool NAudioEffectPluginToAudioPluginAdapter::LoadPresetSettings(NXMLItem& preset) {
    StoreSettings(NStorage{false, &preset});
    NotifyAllParameterValues();
    return true;
}
