#pragma once
// NResampler: runs one channel at a multiple of the host rate. Upsample
// zero-stuffs a block and filters it with a windowed-sinc low-pass; the
// effect then works on UpsampledInput into UpsampledOutput; Downsample
// filters that and keeps every factor-th sample.
//
// Settings change only through the setters followed by Redesign, under the
// owner's processing lock; Redesign allocates. Upsample and Downsample
// allocate only when a block is longer than every block before it.

#include <cstdint>
#include <vector>

#include "plugin/NFirConvolver.h"
#include "vector/windows/NSignalWindow.h"

class NResampler {
public:
    static constexpr int32_t ShortTaps = 513;
    static constexpr int32_t LongTaps = 2049;
    static constexpr int32_t LongFilterAbove = 200000;  // internal rate in Hz

    NResampler();

    // A factor below 1 counts as 1 (no resampling); the rate must be above 0.
    void SetFactor(int32_t factor) noexcept { factor_ = factor < 1 ? 1 : factor; }
    void SetHostRate(int32_t rate) noexcept { hostRate_ = rate > 0 ? rate : 44100; }
    int32_t Factor() const noexcept { return factor_; }
    int32_t HostRate() const noexcept { return hostRate_; }
    bool UsesLongFilter() const noexcept { return longFilter_; }

    // Designs the filters for the settings and resets both directions;
    // nothing below factor 2. The long filter serves internal rates above
    // 200 kHz, the short one the others; both cut at 0.49 x the host rate.
    void Redesign();
    // The delay of one Upsample and Downsample pass in host samples.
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
    void Grow(int32_t n);
    NFirConvolver& UpFilter() noexcept { return longFilter_ ? longUp_ : shortUp_; }
    NFirConvolver& DownFilter() noexcept { return longFilter_ ? longDown_ : shortDown_; }

    int32_t hostRate_ = 44100;
    int32_t factor_ = 1;
    bool longFilter_ = false;
    std::vector<float> up_;
    std::vector<float> down_;
    NSignalWindow shortWindow_;
    NSignalWindow longWindow_;
    NFirConvolver shortUp_, shortDown_, longUp_, longDown_;
};
