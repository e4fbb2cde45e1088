#include "audio/equalizer/NEqualizerProcessor.h"

#include <cmath>
#include <cstring>

#include "core/threads/NLock.h"
#include "vector/basic/VecBasic.h"
#include "vector/iir/VecIir.h"

using NAudioFilters::Biquad;

namespace {

// 1e-15 as a float (0x26901D7D): keeps a silent signal clear of denormal numbers after every stage.
constexpr float DenormalOffset = 1e-15f;

// Brings the record up to date with the section; false when it has no state and none could be made.
// Also known as UpdateBiquadTaps.
bool Refresh(NEqualizerProcessor::FilterState& record, const Biquad& section) {
    double taps[6];
    if (!record.mixedState) {
        section.GetStateTaps(taps);
        if (VecIirCreateBiquadF32F64(&record.mixedState, taps, 1, nullptr) != VecOk) {
            record.mixedState = nullptr;
            return false;
        }
        record.mixedVersion = section.changeCounter;
    } else if (record.mixedVersion != section.changeCounter) {
        section.GetStateTaps(taps);
        // A refused load (b0 of 0) keeps the old taps: the counter is still taken, so it is not retried
        // at every block.
        static_cast<void>(VecIirSetTapsF32F64(taps, record.mixedState));
        record.mixedVersion = section.changeCounter;
    }
    return true;
}

}  // namespace

NEqualizerProcessor::NEqualizerProcessor() = default;

void NEqualizerProcessor::RecomputeBands() {
    {
        NSynchronizerHolder hold(lock, -1);
        UpdateEdgeFilters();
        sectionCount = 0;
        int32_t first = 0;
        int32_t last = EqualizerBandCount - 1;
        if (autoListenEnabled && listenBand >= 0) first = last = listenBand < last ? listenBand : last;
        if (listening) {
            Biquad& s = sections[0];
            const double quality = QualityOf(listenQ);
            const double w0 = 6.283185307179586 * listenFrequency / sampleRate;
            s.type = NAudioFilters::BandPass;
            s.gain = 0.0;
            s.frequency = listenFrequency;
            s.sampleRate = sampleRate;
            s.q = quality;
            s.cosW0 = std::cos(w0);
            s.alpha = std::sin(w0) / (2.0 * quality);
            s.ComputeCoefficients(1.0);
            sectionCount = 1;
        } else if (static_cast<double>(bandGainScale) - 1e-20 > 0.0) {
            for (int32_t b = first; b <= last; ++b) {
                if (bands[b].enabled) BuildBandSections(bands[b], sections, &sectionCount, bandGainScale);
            }
        }
        designPending_.store(true, std::memory_order_release);
    }
}

void NEqualizerProcessor::BuildBandSections(const BandPoint& band, Biquad* target, int32_t* counter, float scale) {
    const int32_t type = band.type < 0 ? 0 : (band.type > MaxBandType ? MaxBandType : band.type);
    const double quality = QualityOf(band.q);
    const double f0 = std::pow(10.0, band.x);
    const double g = static_cast<double>(scale) * band.y;
    const bool shelfOrPeak = type <= NAudioFilters::HighShelf;
    int32_t maxCount = band.harmonicsMaxCount;
    if (maxCount > EqualizerMaxHarmonics) maxCount = EqualizerMaxHarmonics;
    int32_t order = band.order < 0 ? 0 : (band.order > MaxOrder ? MaxOrder : band.order);
    const int32_t c = shelfOrPeak ? maxCount + 1 : order + 1;
    auto next = [&]() -> Biquad* { return *counter < EqualizerMaxSections ? &target[(*counter)++] : nullptr; };

    if (autoListenEnabled && listenBand >= 0) {
        if (shelfOrPeak || type == NAudioFilters::Notch) {
            if (Biquad* s = next()) {
                // What the band adds to the dry signal: H(z) - 1.
                s->Set(type, std::fabs(20.0 * std::log10(std::pow(10.0, g * 0.05) + 1.0)), f0, sampleRate, quality);
                s->b0 -= 1.0;
                s->b1 += s->negA1;
                s->b2 += s->negA2;
            }
        } else {
            for (int32_t i = 0; i < c; ++i) {
                if (Biquad* s = next()) s->Set(type, std::fabs(g), f0, sampleRate, quality);
            }
        }
        return;
    }

    double f = f0;
    double gain = g;
    double q = quality;
    const bool twelve = std::fabs(band.harmonicsSemitones - 12.0) < 1e-50;
    for (int32_t h = 2, j = 0; h - 2 < c; ++h, ++j) {
        if (j == 0 || band.harmonics[j - 1]) {
            Biquad* s = next();
            if (!s) return;
            s->Set(type, gain, f, sampleRate, q);
        }
        if (shelfOrPeak) {
            gain *= band.harmonicsDepth;
            if (std::fabs(gain) < 0.001) break;
            if (band.harmonicsLinear) {
                f = twelve ? f0 * h
                           : f0 * std::pow(static_cast<double>(h), std::pow(2.0, band.harmonicsSemitones / 12.0) - 1.0);
                q = q + (20.0 - q) * 0.1;
            } else {
                f = twelve ? f * 2.0 : f * std::pow(2.0, band.harmonicsSemitones / 12.0);
            }
            if (f >= sampleRate * 0.5) break;
        }
    }
}

bool NEqualizerProcessor::PrepareStates(FilterState* states) {
    const Biquad passThrough;
    for (int32_t i = 0; i < StateCount; ++i) {
        if (!states[i].mixedState) {
            if (!Refresh(states[i], passThrough)) return false;
            // Loaded by the first section that arrives, whatever its counter.
            states[i].mixedVersion = -1;
        }
    }
    return true;
}

void NEqualizerProcessor::FreeFilterStates(FilterState* states) {
    for (int32_t i = 0; i < StateCount; ++i) FreeFilterState(states[i]);
}

void NEqualizerProcessor::FreeFilterState(FilterState& state) {
    if (state.floatState) VecAssertDone(VecIirFreeF32(state.floatState));
    if (state.doubleState) VecAssertDone(VecIirFreeF64(state.doubleState));
    if (state.mixedState) VecAssertDone(VecIirFreeF32F64(state.mixedState));
    std::memset(&state, 0, sizeof(FilterState));
}

bool NEqualizerProcessor::RunSection(FilterState& record, const Biquad& section, const float* input, float* output,
                                     int32_t count) noexcept {
    if (count < 1 || !Refresh(record, section)) return false;
    VecAssertDone(VecIirFilterF32F64(input, output, count, record.mixedState));
    VecAssertDone(VecAddConstInPlaceF32(DenormalOffset, output, count));
    return true;
}

void NEqualizerProcessor::TakeDesign() noexcept {
    if (!designPending_.load(std::memory_order_acquire)) return;
    if (lock && lock->Lock(0) != NSynchronizer::Acquired) return;
    designPending_.store(false, std::memory_order_relaxed);
    activeCount_ = sectionCount < 0 ? 0 : (sectionCount > EqualizerMaxSections ? EqualizerMaxSections : sectionCount);
    for (int32_t i = 0; i < activeCount_; ++i) activeSections_[i] = sections[i];
    activeHighPass_ = highPassActive;
    activeLowPass_ = lowPassActive;
    if (activeHighPass_) activeHighPassCascade_ = highPass;
    if (activeLowPass_) activeLowPassCascade_ = lowPass;
    if (lock) lock->Unlock();
}

void NEqualizerProcessor::Process(FilterState* states, const float* input, float* output, int32_t count) noexcept {
    if (count < 1) return;
    TakeDesign();
    const float* in = input;
    auto stage = [&](FilterState& record, const Biquad& section) {
        if (RunSection(record, section, in, output, count)) in = output;
    };
    for (int32_t i = 0; i < activeCount_; ++i) stage(states[i], activeSections_[i]);
    auto cascade = [&](const NAudioFilters::BiquadCascade& c, FilterState* records) {
        const int32_t n =
            c.count < 0 ? 0
                        : (c.count > NAudioFilters::MaxCascadeSections ? NAudioFilters::MaxCascadeSections : c.count);
        for (int32_t i = 0; i < n; ++i) stage(records[i], c.sections[i]);
    };
    if (activeHighPass_) cascade(activeHighPassCascade_, states + HighPassStates);
    if (activeLowPass_) cascade(activeLowPassCascade_, states + LowPassStates);
    if (in != output) VecAssertDone(VecCopyF32(input, output, count));
}
