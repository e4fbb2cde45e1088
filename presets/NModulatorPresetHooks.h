#pragma once
// The preset hooks of one modulator (preset kind "NModulator"): a preset holds the modulator's
// settings without its on/off state and targets, and is applied under the plug-in's processing
// lock (NModulators::ApplyModulatorPreset).

#include <cstdint>

#include "plugin/modulation/NLFO.h"
#include "presets/NPresetManagerT.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

template <>
struct NPresetHooks<NLFO> {
    static bool Save(NLFO& modulator, NXMLItem& preset, int32_t, void*, bool) {
        modulator.Store(NStorage{true, &preset}, false);
        return true;
    }
    static bool Load(NLFO& modulator, NXMLItem& preset, void*) {
        return NModulators::ApplyModulatorPreset(modulator, preset);
    }
};
