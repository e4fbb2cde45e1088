#include "plugin/processing/NBandLimitFilterUnit.h"

#include <cstring>

NBandLimitFilterUnit::~NBandLimitFilterUnit() { ReleaseChannels(); }

void NBandLimitFilterUnit::ReleaseChannels() noexcept {
    for (auto& c : channels_) NDynamicsSideChain::ResetChannel(c);
}

bool NBandLimitFilterUnit::SetSampleRate(double rate) {
    if (!(rate >= 1.0 && rate <= 1e7)) return false;
    prepared_ = false;
    sampleRate_ = rate;
    chain.SetSampleRate(rate);
    ReleaseChannels();
    for (auto& c : channels_) {
        if (!NDynamicsSideChain::PrepareChannel(c)) {
            ReleaseChannels();
            return false;
        }
    }
    chain.UpdateBandLimitFilters(rate);
    prepared_ = true;
    return true;
}

void NBandLimitFilterUnit::UpdateBandLimitFilters(double rate) {
    if (rate > 0.0 && rate <= 1e7) sampleRate_ = rate;
    if (sampleRate_ > 0.0) chain.UpdateBandLimitFilters(sampleRate_);
}

void NBandLimitFilterUnit::Process(int32_t channel, const float* input, float* output, int32_t count) noexcept {
    if (input == nullptr || output == nullptr || count < 1) return;
    if (prepared_ && channel >= 0 && channel < MaxChannels) {
        chain.ProcessChannel(channels_[channel], input, output, count);
    } else if (input != output) {
        std::memmove(output, input, sizeof(float) * static_cast<size_t>(count));
    }
}
