#pragma once
// The band-limit filter unit of a modulator's level follower: the dynamics side chain (filter bank,
// band-limit low-pass and high-pass, side-chain equalizer, magnitude detector, in that order) with the
// filter states of eight channels, which it owns.
//
// Threads: SetSampleRate, UpdateBandLimitFilters and changes of the chain's settings run off the audio
// thread under the owner's processing lock; Process runs on the audio thread and allocates nothing
// once SetSampleRate succeeded.

#include <cstdint>

#include "audio/dynamics/NDynamicsSideChain.h"

class NBandLimitFilterUnit {
public:
    static constexpr int32_t MaxChannels = 8;

    NBandLimitFilterUnit() = default;
    ~NBandLimitFilterUnit();
    NBandLimitFilterUnit(const NBandLimitFilterUnit&) = delete;
    NBandLimitFilterUnit& operator=(const NBandLimitFilterUnit&) = delete;

    // The settings record back to its reset state: disabled, 20 Hz .. 20 kHz, Q 0.707 and 0.5, the
    // filter bank, detector and equalizer off.
    void ResetSettings() { chain.SetDefaults(); }

    // Designs the filter bank and the all-pass network for rate, gives every channel fresh filter
    // states and redesigns the band limits. A rate outside 1 Hz .. 10 MHz (or NaN) changes nothing
    // and gives false, as does a lack of memory (the unit then passes its input through).
    bool SetSampleRate(double rate);
    // Redesigns the band-limit sections from the settings for rate (the stored rate when 0).
    // Also known as VelmoraAudioEffectPlugin::UpdateBandLimitFilters (unit, rate).
    void UpdateBandLimitFilters(double rate = 0.0);

    // Runs the chain on count samples of channel (0..7) from input to output (may be the same).
    // Before a successful SetSampleRate, or for a channel outside 0..7, a copy.
    void Process(int32_t channel, const float* input, float* output, int32_t count) noexcept;

    double SampleRate() const noexcept { return sampleRate_; }

    // The settings and designs; their changes follow the rules above.
    NDynamicsSideChain chain;

private:
    void ReleaseChannels() noexcept;

    NDynamicsSideChainChannel channels_[MaxChannels] = {};
    double sampleRate_ = 0.0;
    bool prepared_ = false;
};
