#pragma once
// The preset hooks of the effect plug-in's stored objects (one modulator's are in
// NModulatorPresetHooks.h):
//   the whole plug-in (NAudioEffectPluginToAudioPluginAdapter): its whole settings store; loading
//     tells the host every parameter value (LoadPresetSettings, which a multiband plug-in overrides
//     to keep its DryWet switches);
//   all four modulators (NLFOsPresetBase): "LFO0" .. "LFO3" with on/off state and targets; a
//     modulator without its item is reset;
//   the MIDI settings (NControllersPresetBase): the controller and note controller assignments;
//   the parameters of the band effect a band panel shows (NBandEffectPresetBase): the band effect's
//     own parameter reader and writer, nothing while no band effect is shown.
// Saving asks the new preset's name first (not when quiet: a replaced preset keeps its name).
// Loads that reach what the audio path reads take the plug-in's processing lock (for the band effect
// its state lock) and inside it the modulator lock for the whole read, so the plug-in's lock order
// stays editor, processing, modulation. The controller slots are single words the MIDI handling reads
// without a lock.

#include <cstdint>

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "presets/NPresetManagerT.h"
#include "streams/xml/NXMLItem.h"

// The four modulators of one adapter as one stored object.
// Also known as NAudioEffectPluginToAudioPluginAdapter::NLFOsPresetBase, as the stored type of its presets.
struct NLFOsPresetBase {
    NAudioEffectPluginToAudioPluginAdapter* adapter = nullptr;
};

// The MIDI controller and note controller assignments of one adapter.
// Also known as NAudioEffectPluginToAudioPluginAdapter::ControllerEditor, as the stored type of its presets.
struct NControllersPresetBase {
    NAudioEffectPluginToAudioPluginAdapter* adapter = nullptr;
};

// The band effect a band panel shows: band -1 while it shows none. adapter (may be null) is the
// plug-in whose editor is refreshed after a load.
// Also known as NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB, as a stored type.
struct NBandEffectPresetBase {
    NAudioEffectPluginToAudioPluginAdapter* adapter = nullptr;
    NAudioEffectPluginToAudioPluginMultiBandAdapter* multiBand = nullptr;
    int32_t band = -1;

    // The shown band's effect, null when none is shown.
    NAudioEffectPlugin* Effect() const noexcept;
};

template <>
struct NPresetHooks<NAudioEffectPluginToAudioPluginAdapter> {
    static constexpr bool CompactFile = true;
    static bool Save(NAudioEffectPluginToAudioPluginAdapter& plugin, NXMLItem& preset, int32_t index, void* parent,
                     bool quiet);
    static bool Load(NAudioEffectPluginToAudioPluginAdapter& plugin, NXMLItem& preset, void* sender);
};

template <>
struct NPresetHooks<NLFOsPresetBase> {
    static constexpr bool CompactFile = true;
    static bool Save(NLFOsPresetBase& modulators, NXMLItem& preset, int32_t index, void* parent, bool quiet);
    static bool Load(NLFOsPresetBase& modulators, NXMLItem& preset, void* sender);
};

template <>
struct NPresetHooks<NControllersPresetBase> {
    static constexpr bool CompactFile = true;
    static bool Save(NControllersPresetBase& controllers, NXMLItem& preset, int32_t index, void* parent, bool quiet);
    static bool Load(NControllersPresetBase& controllers, NXMLItem& preset, void* sender);
};

template <>
struct NPresetHooks<NBandEffectPresetBase> {
    static constexpr bool CompactFile = true;
    static bool Save(NBandEffectPresetBase& band, NXMLItem& preset, int32_t index, void* parent, bool quiet);
    // Also known as LoadBandPreset.
    static bool Load(NBandEffectPresetBase& band, NXMLItem& preset, void* sender);
};
