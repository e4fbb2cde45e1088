#pragma once
// A stereo plug-in for tests and benchmarks of the block processing.

#include "plugin/NAudioPlugin.h"

namespace NAudioPluginTestSupport {

// inputs host inputs and outputs host outputs in groups of group channels,
// at 48 kHz and initialised; Process copies every output channel from its
// input.
class PassThroughPlugin : public NAudioPlugin {
public:
    explicit PassThroughPlugin(int32_t inputs = 2, int32_t outputs = 2, int32_t group = 2) {
        channelsPerGroup = group;
        for (int32_t i = 0; i < inputs; ++i) inputChannelNames.Add(NString("in"));
        for (int32_t i = 0; i < outputs; ++i) outputChannelNames.Add(NString("out"));
        SetSampleRate(48000);
        SetRequestedChannels(group, group);
    }
    void Process(float** in, float** out, int32_t n) override {
        const int32_t channels = GetOutputChannels();
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i];
    }
};

}  // namespace NAudioPluginTestSupport
