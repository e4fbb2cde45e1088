#pragma once
// A band effect for the multiband tests and benchmarks: passes every channel through unchanged.

#include <cstdint>

#include "plugin/NPlugin.h"

namespace NBandEffectTestSupport {

class PassEffect : public NAudioEffectPlugin {
public:
    void Process(NProcessingContext*, float* const* in, float* const* out, int32_t n) override {
        for (int32_t c = 0; c < Channels(); ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i];
    }
};

inline int64_t PassEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<PassEffect>(instance, opcode, args);
}

}  // namespace NBandEffectTestSupport
