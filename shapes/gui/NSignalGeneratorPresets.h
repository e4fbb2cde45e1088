#pragma once
// The presets of signal shapes, kind "NSignalGenerator": a preset holds what NSignalGenerator::SaveToXML
// writes. Saving asks the new preset's name first (nothing asked when quiet); both directions hold the
// generator's lock, so the table is never rebuilt from half-read settings. The generator model knows no
// preset library, so the manager lives with the signal-shape editor and the generator keeps only its
// current preset index.

#include <cstdint>

#include "core/threads/NLock.h"
#include "shapes/NSignalGenerator.h"
#include "presets/NPresetManagerT.h"
#include "streams/xml/NXMLItem.h"

template <>
struct NPresetHooks<NSignalGenerator> {
    static bool Save(NSignalGenerator& generator, NXMLItem& preset, int32_t index, void* parent, bool quiet) {
        if (!NPresetManagerBase::AskNewPresetName(preset, index, static_cast<NControl*>(parent), quiet)) return false;
        NSynchronizerHolder hold(&generator.Lock);
        generator.SaveToXML(preset);
        return true;
    }
    // The settings are loaded under the lock (the loading's own computation takes it again, the lock is
    // re-entrant) and the table is computed once more after the release; a refused custom sample throws
    // before anything changed.
    static bool Load(NSignalGenerator& generator, NXMLItem& preset, void*) {
        {
            NSynchronizerHolder hold(&generator.Lock);
            generator.LoadFromXML(preset);
        }
        generator.ComputeWaveTable();
        return true;
    }
    // The generator's own copy of the manager's current index, which its saved settings carry.
    static void Remember(NSignalGenerator& generator, int32_t index) {
        NSynchronizerHolder hold(&generator.Lock);
        generator.CurrentPresetIndex = index;
    }
};
