#include "presets/NPluginPresetHooks.h"

#include "core/threads/NLock.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "streams/NStorage.h"

namespace {

bool NPluginPresetHooksAskName(NXMLItem& preset, int32_t index, void* parent, bool quiet) {
    return NPresetManagerBase::AskNewPresetName(preset, index, static_cast<NControl*>(parent), quiet);
}

}  // namespace

NAudioEffectPlugin* NBandEffectPresetBase::Effect() const noexcept {
    if (multiBand == nullptr || band < 0 || band >= NAudioEffectPluginToAudioPluginMultiBandAdapter::MaxBands)
        return nullptr;
    return multiBand->BandEffect(band);
}

// ---- The whole plug-in -------------------------------------------------------------------------------

bool NPresetHooks<NAudioEffectPluginToAudioPluginAdapter>::Save(NAudioEffectPluginToAudioPluginAdapter& plugin,
                                                                NXMLItem& preset, int32_t index, void* parent,
                                                                bool quiet) {
    if (!NPluginPresetHooksAskName(preset, index, parent, quiet)) return false;
    return plugin.CreatePresetFromSettings(preset);
}

bool NPresetHooks<NAudioEffectPluginToAudioPluginAdapter>::Load(NAudioEffectPluginToAudioPluginAdapter& plugin,
                                                                NXMLItem& preset, void*) {
    return plugin.LoadPresetSettings(preset);
}

// ---- All four modulators ---------------------------------------------------------------------------

bool NPresetHooks<NLFOsPresetBase>::Save(NLFOsPresetBase& modulators, NXMLItem& preset, int32_t index, void* parent,
                                         bool quiet) {
    if (modulators.adapter == nullptr) return false;
    if (!NPluginPresetHooksAskName(preset, index, parent, quiet)) return false;
    return NModulators::SaveModulatorsPreset(modulators.adapter->modulators,
                                             NAudioEffectPluginToAudioPluginAdapter::ModulatorCount, preset);
}

bool NPresetHooks<NLFOsPresetBase>::Load(NLFOsPresetBase& modulators, NXMLItem& preset, void*) {
    if (modulators.adapter == nullptr) return false;
    return NModulators::LoadModulatorsPreset(*modulators.adapter, modulators.adapter->modulators,
                                             NAudioEffectPluginToAudioPluginAdapter::ModulatorCount, preset);
}

// ---- MIDI settings -----------------------------------------------------------------------------------
// Also known as ControllerEditor::SavePreset and ControllerEditor::LoadPreset (the window's refresh after a
// load is its RefreshPresetView); the presets' display content, ControllerEditor::GetPresetContent, is
// NPresetManagerBase::GetPresetName's.

bool NPresetHooks<NControllersPresetBase>::Save(NControllersPresetBase& controllers, NXMLItem& preset, int32_t index,
                                                void* parent, bool quiet) {
    if (controllers.adapter == nullptr) return false;
    if (!NPluginPresetHooksAskName(preset, index, parent, quiet)) return false;
    controllers.adapter->controllerSlots.StoreControllers(NStorage{true, &preset});
    return true;
}

bool NPresetHooks<NControllersPresetBase>::Load(NControllersPresetBase& controllers, NXMLItem& preset, void*) {
    if (controllers.adapter == nullptr) return false;
    // Each slot is published whole to the MIDI handling (NControllerSlots::EditController).
    controllers.adapter->controllerSlots.StoreControllers(NStorage{false, &preset});
    return true;
}

// ---- The band effect ---------------------------------------------------------------------------------

bool NPresetHooks<NBandEffectPresetBase>::Save(NBandEffectPresetBase& band, NXMLItem& preset, int32_t index,
                                               void* parent, bool quiet) {
    NAudioEffectPlugin* effect = band.Effect();
    if (effect == nullptr) return false;
    if (!NPluginPresetHooksAskName(preset, index, parent, quiet)) return false;
    return effect->SaveParameters(&preset);
}

bool NPresetHooks<NBandEffectPresetBase>::Load(NBandEffectPresetBase& band, NXMLItem& preset, void*) {
    NAudioEffectPlugin* effect = band.Effect();
    if (effect == nullptr) return false;
    // The effect's state lock (the processing lock) first, then the modulation lock for the whole read: the
    // band's blocks read its parameters under the processing lock only, so a read under the modulation lock
    // alone would let a block run on half-loaded parameters. Its answer is passed on: a read that failed
    // must not count as an applied preset.
    bool loaded;
    {
        NSynchronizerHolder processing(effect->StateLock());
        NSynchronizerHolder modulation(GetModulatorLock());
        loaded = effect->LoadParameters(&preset);
    }
    if (band.adapter != nullptr)
        if (NAdapterEditorView* editor = band.adapter->EditorView()) editor->Refresh();
    band.multiBand->OnGlobalChange(true);
    return loaded;
}
