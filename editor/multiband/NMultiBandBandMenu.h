#pragma once
// The band menu of the multiband editor's band graph: its entries for a band as the layer stands when the
// menu opens, and the clipboard format of "Copy bands" and "Paste bands".

#include <cstdint>
#include <vector>

#include "core/text/NString.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "gui/style/NStyleTypes.h"

struct NMultiBandBandMenuEntry {
    NString caption;  // translated
    NStdIcon icon = NStdIcon::Process;
    int32_t value = -1;  // -1: a separator
    bool enabled = true;
};

// The entries, in order, for band (0-based).
std::vector<NMultiBandBandMenuEntry> NMultiBandBandMenuEntries(
    const NAudioEffectPluginToAudioPluginMultiBandAdapter& layer, int32_t band);

// "NMultiBandBandSettings": the settings of all bands.
uint32_t NMultiBandBandMenuClipboardFormat();
