#pragma once
// What the harnesses that drive the whole plug-in object share: a new plug-in prepared as a stereo host
// at 48 kHz prepares it, and blocks of a tone played through it with every output sample checked.

#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "hosts/NPluginObjectFactory.h"
#include "plugin/NAudioPlugin.h"

namespace FuzzPluginSupport {

inline std::unique_ptr<NAudioPlugin> MakePlugin() {
    std::unique_ptr<NAudioPlugin> plugin(CreatePluginObject());
    plugin->SetSampleRate(48000);
    plugin->SetRequestedChannels(2, 2);
    plugin->InitProcessing();
    return plugin;
}

// One block of stereo through the plug-in; every output sample checked (FuzzSupport::CheckAudio).
inline void ProcessChecked(NAudioPlugin& plugin, float* left, float* right, int32_t frames) {
    constexpr int32_t most = 256;
    float outL[most], outR[most];
    float* inputs[NAudioPlugin::MaxPositions] = {left, right};
    float* outputs[NAudioPlugin::MaxPositions] = {outL, outR};
    plugin.ProcessAudio(inputs, outputs, frames < most ? frames : most, true);
    FuzzSupport::CheckAudio(outL, frames < most ? frames : most);
    FuzzSupport::CheckAudio(outR, frames < most ? frames : most);
}

// Blocks of 256 frames of a tone.
inline void PlayTone(NAudioPlugin& plugin, int32_t blocks) {
    float left[256], right[256];
    FuzzSupport::FillTone(left, right, 256);
    for (int32_t b = 0; b < blocks; ++b) ProcessChecked(plugin, left, right, 256);
}

}  // namespace FuzzPluginSupport
