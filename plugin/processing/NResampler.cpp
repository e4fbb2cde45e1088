#include "plugin/processing/NResampler.h"

#include <algorithm>

#include "core/containers/NList.h"
#include "plugin/processing/NResamplerDesign.h"

NResampler::NResampler() {
    shortWindow_.type = 8;
    shortWindow_.parameter = 170.0;
    longWindow_.type = 8;
    longWindow_.parameter = 170.0;
}

NResampler::~NResampler() {
    for (int32_t i = 0; i < NAudioFilters::MaxCascadeSections; ++i) {
        NEqualizerProcessor::FreeFilterState(iirUp_[i]);
        NEqualizerProcessor::FreeFilterState(iirDown_[i]);
    }
}

void NResampler::ResetIir() {
    // Fresh states, made here so that filtering never allocates: each is
    // created silent and takes its section's taps at the first block.
    const NAudioFilters::Biquad pass;
    for (FilterState* states : {iirUp_, iirDown_}) {
        for (int32_t i = 0; i < NAudioFilters::MaxCascadeSections; ++i) {
            NEqualizerProcessor::FreeFilterState(states[i]);
            float x = 0.0f;
            NEqualizerProcessor::RunSection(states[i], pass, &x, &x, 1);
            states[i].mixedVersion = -1;
        }
    }
}

void NResampler::FilterIir(FilterState* states, float* data, int32_t n) noexcept {
    for (int32_t i = 0; i < iir_.count && i < NAudioFilters::MaxCascadeSections; ++i)
        NEqualizerProcessor::RunSection(states[i], iir_.sections[i], data, data, n);
}

void NResampler::Redesign() {
    if (factor_ < 2) return;
    const double internalRate = static_cast<double>(factor_) * hostRate_;
    if (!highQuality_) {
        if (iirEnabled_) {
            ResetIir();
            iir_.DesignLowPass(hostRate_ * IirCutoffRatio, internalRate, NAudioFilters::MaxSlopeIndex);
        }
        return;
    }
    longFilter_ = internalRate > LongFilterAbove;
    const double cutoff = static_cast<double>(0.49f * static_cast<float>(hostRate_));
    if (longFilter_) {
        if (longSpectrum_ == nullptr) longSpectrum_ = std::make_unique<NFIRSpectrum>();
        DesignFir(*longSpectrum_, longWindow_, cutoff, internalRate, longUp_, longDown_);
    } else {
        if (shortSpectrum_ == nullptr) shortSpectrum_ = std::make_unique<NFIRSpectrum1024>();
        DesignFir(*shortSpectrum_, shortWindow_, cutoff, internalRate, shortUp_, shortDown_);
    }
}

namespace {
static_assert(NResampler::ShortTaps == NFIRSpectrum1024::tapCount && NResampler::LongTaps == NFIRSpectrum::tapCount);
bool ResamplerSpectrum(NFIRSpectrum& filter) { return ComputeZeroPaddedSpectrum(filter); }
bool ResamplerSpectrum(NFIRSpectrum1024& filter) { return ComputeZeroPaddedSpectrum1024(filter); }
}  // namespace

template <class Spectrum>
void NResampler::DesignFir(Spectrum& filter, NSignalWindow& window, double cutoff, double rate, NFirConvolver& up,
                           NFirConvolver& down) {
    constexpr int32_t taps = Spectrum::tapCount;
    filter.length = DesignLowPassFir(filter.taps.data(), taps, taps, cutoff, rate, window);
    std::fill(filter.taps.begin() + filter.length, filter.taps.end(), 0.0f);
    const float* spectrum = ResamplerSpectrum(filter) ? filter.spectrum.data() : nullptr;
    up.SetSpectrum(spectrum, filter.fftOrder);
    down.SetSpectrum(spectrum, filter.fftOrder);
}

int32_t NResampler::Latency() const noexcept { return highQuality_ ? ResamplerLatency(factor_, longFilter_) : 0; }

void NResampler::Grow(int32_t n) {
    if (static_cast<int32_t>(up_.size()) >= n) return;
    const size_t capacity = static_cast<size_t>(NListWantedCapacity(n));
    up_.resize(capacity);
    down_.resize(capacity);
}

void NResampler::Upsample(const float* input, int32_t count) {
    if (count < 0) count = 0;
    const int32_t n = count * factor_;
    Grow(n);
    UpsampleZeroStuffed(input, up_.data(), count, factor_);
    if (factor_ >= 2) {
        if (highQuality_)
            UpFilter().Process(up_.data(), n);
        else if (iirEnabled_)
            FilterIir(iirUp_, up_.data(), n);
    }
    std::fill(down_.begin(), down_.begin() + n, 0.0f);
}

void NResampler::Downsample(float* output, int32_t count, bool accumulate) {
    if (count < 0) count = 0;
    const int32_t n = count * factor_;
    Grow(n);
    if (factor_ >= 2) {
        if (highQuality_)
            DownFilter().Process(down_.data(), n);
        else if (iirEnabled_)
            FilterIir(iirDown_, down_.data(), n);
    }
    for (int32_t i = 0; i < count; ++i) {
        const float x = down_[static_cast<size_t>(i) * factor_];
        output[i] = accumulate ? output[i] + x : x;
    }
}
