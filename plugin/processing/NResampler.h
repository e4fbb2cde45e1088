#pragma once
// NResampler: runs one channel at a multiple of the host rate. Upsample
// zero-stuffs a block and filters it with a low-pass (a windowed-sinc FIR in
// high quality, a ten-section Butterworth cascade otherwise); the effect then
// works on UpsampledInput into UpsampledOutput; Downsample filters that and
// keeps every factor-th sample.
//
// Settings change only through the setters followed by Redesign, under the
// owner's processing lock; Redesign allocates. Upsample and Downsample
// allocate only when a block is longer than every block before it.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "audio/filters/NAudioFilters.h"
#include "audio/filters/NFIRSpectrum.h"
#include "plugin/processing/NFirConvolver.h"
#include "vector/windows/NSignalWindow.h"

class NResampler {
public:
    static constexpr int32_t ShortTaps = 513;
    static constexpr int32_t LongTaps = 2049;
    static constexpr int32_t LongFilterAbove = 200000;  // internal rate in Hz

    static constexpr double IirCutoffRatio = 0.45351473922902497;  // 20 kHz at 44.1 kHz

    NResampler();
    ~NResampler();
    NResampler(const NResampler&) = delete;
    NResampler& operator=(const NResampler&) = delete;

    // A factor below 1 counts as 1 (no resampling); the rate must be above 0.
    void SetFactor(int32_t factor) noexcept { factor_ = factor < 1 ? 1 : factor; }
    void SetHostRate(int32_t rate) noexcept { hostRate_ = rate > 0 ? rate : 44100; }
    void SetHighQuality(bool on) noexcept { highQuality_ = on; }
    int32_t Factor() const noexcept { return factor_; }
    bool HighQuality() const noexcept { return highQuality_; }
    int32_t HostRate() const noexcept { return hostRate_; }
    bool UsesLongFilter() const noexcept { return longFilter_; }

    // Designs the filters for the settings and resets both directions;
    // nothing below factor 2. In high quality the long FIR serves internal
    // rates above 200 kHz, the short one the others, both cutting at 0.49 x
    // the host rate; otherwise the IIR cascade cuts at 0.4535 x the host rate.
    void Redesign();
    // The delay of one Upsample and Downsample pass in host samples that the
    // plug-in reports: the FIR delay in high quality, 0 for the IIR path
    // (whose phase delay depends on frequency).
    int32_t Latency() const noexcept;

    // Fills UpsampledInput with count x factor filtered samples and clears
    // UpsampledOutput.
    void Upsample(const float* input, int32_t count);
    // Filters count x factor samples of UpsampledOutput and writes every
    // factor-th into output, replacing or adding.
    void Downsample(float* output, int32_t count, bool accumulate);

    float* UpsampledInput() noexcept { return up_.data(); }
    float* UpsampledOutput() noexcept { return down_.data(); }

private:
    using FilterState = NEqualizerProcessor::FilterState;
    void Grow(int32_t n);
    void ResetIir();
    void FilterIir(FilterState* states, float* data, int32_t n) noexcept;
    NFirConvolver& UpFilter() noexcept { return longFilter_ ? longUp_ : shortUp_; }
    NFirConvolver& DownFilter() noexcept { return longFilter_ ? longDown_ : shortDown_; }
    // Designs the low-pass into filter's taps, makes its spectrum and hands it to both directions'
    // convolvers (which pass silence when the transform cannot be had).
    template <class Spectrum>
    void DesignFir(Spectrum& filter, NSignalWindow& window, double cutoff, double rate, NFirConvolver& up,
                   NFirConvolver& down);

    int32_t hostRate_ = 44100;
    int32_t factor_ = 1;
    bool longFilter_ = false;
    bool highQuality_ = true;
    bool iirEnabled_ = true;
    std::vector<float> up_;
    std::vector<float> down_;
    NSignalWindow shortWindow_;
    NSignalWindow longWindow_;
    NFirConvolver shortUp_, shortDown_, longUp_, longDown_;
    // The two filters' taps and spectra (513 taps on 1024 points, 2049 on 4096), made at the first design
    // that needs them.
    std::unique_ptr<NFIRSpectrum1024> shortSpectrum_;
    std::unique_ptr<NFIRSpectrum> longSpectrum_;
    NAudioFilters::BiquadCascade iir_;
    FilterState iirUp_[NAudioFilters::MaxCascadeSections] = {};
    FilterState iirDown_[NAudioFilters::MaxCascadeSections] = {};
};
