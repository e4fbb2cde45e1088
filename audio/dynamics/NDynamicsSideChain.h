#pragma once
// The dynamics detector's per-channel pre-processing: psycho-acoustic prefilter, band-limit low-pass
// and high-pass, the side-chain equalizer and spectral smoothing, with the filter states of each
// channel (NDynamicsSideChainChannel).
//
// Threads: ProcessChannel runs on the audio thread and allocates nothing once PrepareChannel ran on the
// channel; the settings, SetSampleRate and UpdateBandLimitFilters change under the owner's processing
// lock.

#include <cstdint>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "audio/filters/NAudioFilters.h"
#include "streams/NStorage.h"

struct NDynamicsSideChainChannel {
    using FilterState = NEqualizerProcessor::FilterState;
    FilterState lowPass = {};
    FilterState highPass = {};
    FilterState equalizer[NEqualizerProcessor::StateCount] = {};
    FilterState psychoAcoustic[4] = {};
    FilterState phaseSplitter[8] = {};
};

class NDynamicsSideChain {
public:
    bool EnabledSideChain = false;
    double SideChainMinF = 20.0;
    double SideChainMaxF = 20000.0;
    double SideChainResonance = 0.707;
    double SideChainMaxQ = 0.5;
    bool DynamicsPsychoAcousticPrefiltering = false;
    bool ThreePhaseFiltering = false;
    bool SideChainEqEnabled = false;
    NEqualizerProcessor SideChainEq;
    double sampleRate = 0.0;
    NAudioFilters::Biquad lowPass, highPass;
    bool lowPassOn = false, highPassOn = false;
    NAudioFilters::Biquad psychoAcousticFilter[4];
    int32_t psychoAcousticCount = 4;
    NAudioFilters::Biquad phaseSplitter[8];  // chain S: 0..3, chain D: 4..7

    NDynamicsSideChain() = default;
    NDynamicsSideChain(const NDynamicsSideChain&) = delete;
    NDynamicsSideChain& operator=(const NDynamicsSideChain&) = delete;

    // The first eight members back to their defaults. This class holds the side-chain settings, so the
    // settings' reset (NSideChainSettings::SetDefaults, as callers of the settings know it) is this member.
    void SetDefaults();
    // Designs the psycho-acoustic filter and the phase splitter for fs (a section above half the rate
    // passes through), lets the equalizer recompute and takes its parameter values as reported.
    void SetSampleRate(double fs);
    // Off unless EnabledSideChain; the low-pass is off within 1 Hz of 20000 Hz or at half the rate and
    // above, the high-pass within 1 Hz of 20 Hz and is designed at 0.45 × the rate at most.
    void UpdateBandLimitFilters(double fs);
    // Whether any of the five stages runs: the prefilter, the phase splitter, the equalizer, the low-pass
    // or the high-pass.
    bool IsActive() const noexcept;
    // Runs the active stages from in to out (out may equal in); a copy when none is active.
    // Also known as ProcessBandLimitUnit.
    void ProcessChannel(NDynamicsSideChainChannel& channel, const float* in, float* out, int32_t count) noexcept;
    // The magnitude of I + jQ without a square root: the absolute projections at 0, 45, 90 and 135
    // degrees, summed and scaled by 1 / (2 sqrt 2); between 0.854 and 0.924 of the true magnitude.
    // out may be one of the inputs.
    static void QuadratureMagnitude(const float* i, const float* q, float* out, int32_t count) noexcept;
    // Creates every filter state of the channel, so that ProcessChannel allocates nothing.
    static bool PrepareChannel(NDynamicsSideChainChannel& channel);
    // Releases every filter state of the channel; the next block creates them afresh.
    static void ResetChannel(NDynamicsSideChainChannel& channel);

    // Reads or writes the side-chain settings as attributes of storage's item and the equalizer in its
    // "SideChainEq" child (created when missing). Without includeBandLimits the four band-limit keys are
    // neither written nor read. Reading limits hostile frequencies and Q values.
    void StoreSettings(const NStorage& storage, bool includeBandLimits);
    // The settings StoreSettings reads and writes, for a load read aside into another side chain:
    // CopySettingsFrom starts the aside one from the current settings (it allocates for the equalizer's
    // areas), TakeSettings puts a loaded one in place without allocating, exchanging the areas' items.
    void CopySettingsFrom(const NDynamicsSideChain& other);
    void TakeSettings(NDynamicsSideChain& other) noexcept;
    // CopySettingsFrom in two steps, for a copy whose plain settings are taken under a lock the audio
    // thread holds while it redesigns the band limits: the areas' items first (allocating, under their own
    // lock), then every other setting, allocating nothing.
    void CopyAreaItemsFrom(const NDynamicsSideChain& other);
    void TakeSettingsExceptAreaItems(const NDynamicsSideChain& other) noexcept;

private:
    // The side chain's filter split (FilterSplit): the sections one after another.
    void RunChain(NDynamicsSideChainChannel::FilterState* states, const NAudioFilters::Biquad* sections, int32_t n,
                  const float* in, float* out, int32_t count) noexcept;
};
