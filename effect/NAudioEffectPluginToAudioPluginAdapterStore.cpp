// The saved state of the effect adapter: its own keys, then the effect's settings and the standard
// sub-elements (modulators, controller slots, multiparameters, active presets, preset index). One
// operation per object reads or writes, as the storage's direction says. Switches are written as
// "1" only when on and removed when off, so that a missing attribute reads as off.

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

#include <algorithm>
#include <cmath>

#include "core/threads/NLock.h"

namespace {

using NStorageValues::StoreBool;
using NStorageValues::StoreInteger;

NString Numbered(const char* prefix, int32_t index) { return NString(prefix) + NString::FormatInteger(index, 10); }

}  // namespace

void NAudioEffectPluginToAudioPluginAdapter::Store(const NStorage& storage) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::Store", [&] {
        // A load rewrites keys the blocks read (MaxLFOBlockSize, the preset controller): under the
        // editor and processing locks, in their order.
        NSynchronizerHolder editor(storage.saving ? nullptr : InitialisationLock());
        NSynchronizerHolder processing(storage.saving ? nullptr : NAudioPlugin::ProcessingLock());
        NXMLItem& item = *storage.item;
        StoreInteger(storage, NString("Version"), version, UnversionedState, false);

        int32_t mode = ChannelMode();
        const NString modeKey("ChannelMode");
        if (storage.saving)
            item.SetAttribute(modeKey, GetChannelModeName(mode));
        else if (item.HasAttribute(modeKey))
            mode = ParseChannelModeName(item.GetAttribute());

        if (mode == SurroundMode) {
            const NString key("SurroundChannelsEnable");
            if (storage.saving) {
                char text[GroupStride + 1] = {};
                for (int32_t c = 0; c < GroupStride; ++c) text[c] = surroundEnables[c] ? '1' : '0';
                item.SetAttribute(key, NString::CopyText(text));
            } else {
                const NString text = item.GetAttributeOrDefault(key, NString());
                for (int32_t c = 0; c < std::min(text.Length(), GroupStride); ++c) surroundEnables[c] = text[c] != u'0';
            }
        }
        if (!storage.saving && item.HasAttribute(NString("EnableSurroundProcessing")))
            mode = NStorageValues::ReadInteger(item.GetAttribute()) != 0 ? SurroundMode : 0;
        // Surround needs more than a channel pair per group; the saved name stays "Surround".
        if (mode == SurroundMode && channelsPerGroup <= 2) mode = 0;
        if (mode != ChannelMode()) SetChannelMode(mode);

        StoreBool(storage, NString("ControllersEnabled"), controllerSlots.controllersEnabled, false, true);
        StoreBool(storage, NString("NoteControllersEnabled"), controllerSlots.noteControllersEnabled, false, true);
        {
            // The element always, each value only when it is not 0; a missing value reads as 0.
            const NStorage preset = storage.On(item.GetOrAddSubItem(NString("PreviousNextPresetController")));
            PresetController& p = previousNextPresetController;
            StoreBool(preset, NString("Enabled"), p.enabled, false, true);
            StoreInteger(preset, NString("Controller"), p.controller, 0, true);
            StoreInteger(preset, NString("Channel"), p.channel, 0, true);
        }
        StorePresetTriggers(storage);
        bool bypassed = Bypass();
        StoreBool(storage, NString("Bypass"), bypassed, false, true);
        if (!storage.saving) SetBypass(bypassed);
        StoreInteger(storage, NString("MaxLFOBlockSize"), MaxLFOBlockSize, StoredDefaultMaxLFOBlockSize, true);

        StoreSettings(storage);
    });
}

void NAudioEffectPluginToAudioPluginAdapter::StorePresetTriggers(const NStorage& storage) {
    // The two trigger parameters keep the values a host set, like every other parameter. A value read
    // is also the one the next block compares with, so that a load never steps a preset by itself.
    NParameterInfo* triggers[2] = {&presetTriggerPrevious, &presetTriggerNext};
    const char* const names[2] = {"PresetTriggerPrevious", "PresetTriggerNext"};
    for (int32_t k = 0; k < 2; ++k) {
        double& value = triggers[k]->v.f.value;
        if (storage.saving) {
            double written = value;
            NStorageValues::StoreDouble(storage, NString(names[k]), written, 0.0, 12, false);
        } else if (storage.item->HasAttribute(NString(names[k]))) {
            double read = value;
            NStorageValues::StoreDouble(storage, NString(names[k]), read, value, 12, false);
            if (std::isfinite(read)) value = std::clamp(read, 0.0, 1.0);
            presetTriggerLast_[k] = value;
        }
    }
}

void NAudioEffectPluginToAudioPluginAdapter::StoreSettings(const NStorage& storage) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::StoreSettings", [&] {
        {
            NSynchronizerHolder editor(InitialisationLock());
            NSynchronizerHolder processing(NAudioPlugin::ProcessingLock());
            if (effect_ != nullptr) {
                if (storage.saving)
                    effect_->SaveParameters(storage.item);
                else
                    effect_->LoadParameters(storage.item);
            }
            StoreStandardSettings(storage);
            RequestNoSmoothing();
            if (!storage.saving) InitProcessing();
        }
        NAudioPlugin::Store(storage);
        if (!storage.saving) ActualiseAfterLoading();
    });
}

void NAudioEffectPluginToAudioPluginAdapter::StoreStandardSettings(const NStorage& storage) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::StoreStandardSettings", [&] {
        StoreLFO(storage);
        controllerSlots.StoreControllers(storage);
        StoreMultiParameters(storage);
        StoreActivePresets(storage);
        NAdapterPresetStepper* stepper = presetStepper_.load();
        int32_t index = stepper != nullptr ? stepper->CurrentPresetIndex() : currentPresetIndex;
        StoreInteger(storage, NString("CurrentPresetIndex"), index, index, false);
        if (!storage.saving) {
            currentPresetIndex = index;
            if (stepper != nullptr) stepper->SetCurrentPresetIndex(index);
        }
    });
}

void NAudioEffectPluginToAudioPluginAdapter::StoreLFO(const NStorage& storage) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::StoreLFO", [&] {
        const NStorage lfos = storage.On(storage.item->GetOrAddSubItem(NString("LFOs")));
        StoreBool(lfos, NString("Enabled"), modulatorsEnabled, true, true);
        StoreLFOItems(lfos, modulators, "LFO", 0);
        if (!storage.saving) UpdateModulatorTitles();
    });
}

void NAudioEffectPluginToAudioPluginAdapter::StoreMultiParameters(const NStorage& storage) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::StoreMultiParameters", [&] {
        const NStorage list = storage.On(storage.item->GetOrAddSubItem(NString("MultiParameters")));
        StoreMultiParameterItems(list, multiParameters, "MultiParameter", 0);
        if (!storage.saving) UpdateMultiParameterTitles();
    });
}

void NAudioEffectPluginToAudioPluginAdapter::StoreActivePresets(const NStorage& storage) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::StoreActivePresets", [&] {
        const NString name("ActivePreset");
        NXMLItem* item = storage.saving ? storage.item->GetOrAddSubItem(name) : storage.item->FindSubItem(name);
        if (item == nullptr) {
            activePresetEdit = true;
            return;
        }
        const NStorage active = storage.On(item);
        StoreBool(active, NString("Edit"), activePresetEdit, false, true);
        StoreInteger(active, NString("CurrentActivePreset"), currentActivePreset, 0, true);
    });
}

void NAudioEffectPluginToAudioPluginAdapter::ActualiseAfterLoading() {
    // A load may replace the modulators' target entries the open modulator editors point into.
    RaiseEditorNotice(RefreshEditorNotice | ActivePresetsNotice | ModulatorEditorsNotice);
}

void NAudioEffectPluginToAudioPluginAdapter::StoreLFOItems(const NStorage& storage, NLFO* list, const char* prefix,
                                                           int32_t first) {
    NXMLItem& item = *storage.item;
    for (int32_t i = 0; i < ModulatorCount; ++i) {
        const NString name = Numbered(prefix, first + i);
        if (!storage.saving) {
            if (NXMLItem* sub = item.FindSubItem(name))
                list[i].Store(storage.On(sub), true);
            else
                list[i].ResetToDefaults();
        } else {
            // Every modulator whatever its targets: one whose only target is disabled still has its
            // switch, shape, envelopes and sync settings, which a reset on loading would lose.
            item.RemoveSubItems(name);
            list[i].Store(storage.On(item.AddSubItem(name)), true);
        }
    }
}

void NAudioEffectPluginToAudioPluginAdapter::StoreMultiParameterItems(const NStorage& storage, NMultiParameter* list,
                                                                      const char* prefix, int32_t first) {
    NXMLItem& item = *storage.item;
    for (int32_t i = 0; i < MultiParameterCount; ++i) {
        const NString name = Numbered(prefix, first + i);
        if (!storage.saving) {
            if (NXMLItem* sub = item.FindSubItem(name))
                list[i].Store(storage.On(sub));
            else
                list[i].ResetToDefaults();
        } else {
            // Every multiparameter whatever its targets, as every modulator: one whose only target is
            // disabled still has its name, texts, modes, value and switch time, which a reset on loading
            // would lose.
            item.RemoveSubItems(name);
            list[i].Store(storage.On(item.AddSubItem(name)));
        }
    }
}

bool NAudioEffectPluginToAudioPluginAdapter::CreatePresetFromSettings(NXMLItem& preset) {
    StoreSettings(NStorage{true, &preset});
    return true;
}

bool NAudioEffectPluginToAudioPluginAdapter::LoadPresetSettings(NXMLItem& preset) {
    StoreSettings(NStorage{false, &preset});
    NotifyAllParameterValues();
    return true;
}
