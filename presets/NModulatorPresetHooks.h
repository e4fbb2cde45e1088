#pragma once
// The preset hooks of one modulator (preset kind "NModulator"): a preset holds the modulator's
// settings without its on/off state and targets, and is applied under the plug-in's processing
// lock and, inside it, the modulator lock (NModulators::ApplyModulatorPreset). Saving asks the new
// preset's name first (not when quiet, as for a replaced preset, which keeps its name); the prompt is
// the preset GUI's.

#include <cstdint>

#include "plugin/modulation/modulators/NLFO.h"
#include "presets/NPresetManagerT.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

template <>
struct NPresetHooks<NLFO> {
    static constexpr bool CompactFile = true;
    static bool Save(NLFO& modulator, NXMLItem& preset, int32_t index, void* parent, bool quiet) {
        if (!NPresetManagerBase::AskNewPresetName(preset, index, static_cast<NControl*>(parent), quiet)) return false;
        modulator.Store(NStorage{true, &preset}, false);
        return true;
    }
    static bool Load(NLFO& modulator, NXMLItem& preset, void*) {
        return NModulators::ApplyModulatorPreset(modulator, preset);
    }
};
