#include "audio/analysis/NPitchDetectorFFT.h"

#include <cmath>

#include "vector/basic/VecBasic.h"

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double TwoPi = 6.283185307179586;

double WrapPhase(double d) noexcept {
    d = std::fmod(d + Pi, TwoPi);
    if (d < 0.0) d += TwoPi;
    return d - Pi;
}

// The first index of the largest of p[from .. to - 1] (from when the range is empty) and that value.
int32_t MaxIndex(const float* p, int32_t from, int32_t to, float* max = nullptr) noexcept {
    float m = 0.0f;
    int32_t index = 0;
    if (to <= from || VecMaxIndexF32(p + from, to - from, &m, &index) != VecOk) {
        if (max != nullptr) *max = to > from ? p[from] : 0.0f;
        return from;
    }
    if (max != nullptr) *max = m;
    return from + index;
}

}  // namespace

NPitchDetectorFFT::NPitchDetectorFFT() : NAudioFFTReader(FrameSize) {
    overlap = 0.5;
    NPitchDetectorFFT::Setup();
}

void NPitchDetectorFFT::Setup() {
    NAudioFFTReader::Setup();
    SetSampleRate(sampleRateInt);
}

void NPitchDetectorFFT::DeriveCounters(double fs) noexcept {
    const int32_t hop = Hop();
    const double count = static_cast<double>(sampleRateInt / hop) * stabilization;
    // Rounded to the nearest integer, halves up; a hostile stabilization time cannot overflow it.
    const double rounded = std::floor(count + 0.5);
    stabilizationCount = rounded > 0.0 ? (rounded < 1e9 ? static_cast<int32_t>(rounded) : 1000000000) : 0;
    smoothing = speed + 1e-50 < 1.0;
    if (smoothing && fs > 0.0) {
        const double s2 = speed * speed;
        maxLogStep = hop / fs * (20.0 * s2 * s2 + 0.01);
        if (stabilizationCount > 0) maxLogStep *= stabilizationCount;
    }
}

void NPitchDetectorFFT::SetSampleRate(double fs) noexcept {
    pitch = 0.0;
    lastCandidate = 0.0;
    stabilizationCounter = 0;
    const int32_t n = FftSize();
    // Outside this range the bin arithmetic would leave the integers; such a rate detects nothing.
    const bool usable = fs >= 1.0 && fs <= 1e7;
    sampleRateInt = usable ? static_cast<int32_t>(fs) : 0;
    DeriveCounters(usable ? fs : 0.0);
    // The phase step of the actual hop: 1 / (1 - overlap) would miss it when fftSize × overlap is not
    // an integer.
    hopFactor = static_cast<double>(n) / Hop();
    expectedPhaseStep = TwoPi / hopFactor;
    binWidth = usable ? fs / n : 0.0;
    if (usable) {
        minBin = static_cast<int32_t>(n * LowestSearched / fs);
        const double top = n * HighestSearched / fs;
        maxBin = top < Bins - 1 ? static_cast<int32_t>(top) : Bins - 1;
    } else {
        minBin = maxBin = 0;
    }
    for (double& p : previousPhases) p = 0.0;
}

void NPitchDetectorFFT::UpdateStabilizationCount() noexcept { DeriveCounters(sampleRateInt); }

void NPitchDetectorFFT::UpdateSmoothing() noexcept { DeriveCounters(sampleRateInt); }

void NPitchDetectorFFT::SetPitch(double f) noexcept {
    if (smoothing && pitch >= 1.0) {
        const double current = std::log10(pitch);
        double target = std::log10(f);
        if (target > current + maxLogStep) target = current + maxLogStep;
        if (target < current - maxLogStep) target = current - maxLogStep;
        f = std::pow(10.0, target);
    }
    pitch = f;
}

void NPitchDetectorFFT::ProcessSpectrum(int32_t length, const float* spectrum) noexcept {
    if (length != FrameSize || maxBin <= minBin) return;
    constexpr int32_t b = Bins;
    const int32_t top = maxBin < b ? maxBin : b;
    // The octave check may answer one bin below the search range: unrefined, that bin's frequency would be
    // a stale one or 0.
    const int32_t first = minBin > 0 ? minBin - 1 : 0;
    if (top > first) VecAssertDone(VecPhaseCF32(spectrum + 2 * first, phases + first, top - first));
    for (int32_t k = first; k < top; ++k) {
        const double d = WrapPhase(phases[k] - previousPhases[k] - k * expectedPhaseStep);
        previousPhases[k] = phases[k];
        binFrequency[k] = (k + d * hopFactor / TwoPi) * binWidth;
    }
    VecAssertDone(VecMagnitudeCF32(spectrum, magnitudes, b));

    if (threshold > 0.0) {
        float largest = 0.0f;
        VecAssertDone(VecMaxF32(magnitudes, b, &largest));
        if (b * threshold > largest) return;
    }
    const int32_t bin = FindPeak();
    if (bin <= 0 || bin < first || bin >= top) return;
    const double f = binFrequency[bin];
    if (f < minFrequency || f > maxFrequency) return;
    if (stabilizationCount <= 0) {
        SetPitch(f);
        return;
    }
    if (f >= 0.8 * lastCandidate && f <= 1.25 * lastCandidate) {
        if (--stabilizationCounter <= 0) {
            SetPitch(f);
            stabilizationCounter = stabilizationCount;
        }
    } else {
        stabilizationCounter = stabilizationCount;
    }
    lastCandidate = f;
}

int32_t NPitchDetectorFFT::FindPeak() noexcept {
    constexpr int32_t b = Bins;
    const float* m = magnitudes;
    float* p = peaks;
    VecAssertDone(VecCopyF32(m, p, b));
    float lowest = 0.0f, largest = 0.0f;
    VecAssertDone(VecMinMaxF32(m, b, &lowest, &largest));
    if (!(largest >= 1.0f)) return -1;

    // Only the local maxima stay; their slopes (judged on the magnitudes) drop to the lowest value. A
    // maximum is judged on what is left, so a bin just after a slope that dropped is a maximum of its own.
    // A slope walked on the values being dropped would end after one bin, leaving every other bin of it
    // standing as a false maximum.
    for (int32_t i = 1; i < b - 1;) {
        if (!(p[i] > p[i - 1] && p[i] > p[i + 1])) {
            ++i;
            continue;
        }
        for (int32_t j = i - 1; j >= 0 && m[j] < m[j + 1]; --j) p[j] = lowest;
        int32_t j = i + 1;
        for (; j < b && m[j] < m[j - 1]; ++j) p[j] = lowest;
        i = j;
    }

    const int32_t lo = minBin, hi = maxBin;
    const int32_t best = MaxIndex(p, lo, hi);
    int32_t s = lo;
    if (best > lo) {
        const float t = 0.01f * p[best];
        float below = 0.0f;
        MaxIndex(p, lo, best - 1, &below);
        if (best - 1 > lo && below >= t) {
            // A strong peak below the largest: the fundamental may be weaker than a harmonic, so the
            // harmonic product of the bins from the lowest strong one up decides.
            VecAssertDone(VecCopyF32(m, p, b));
            for (int32_t i = best - 1; i >= lo; --i) {
                if (p[i] >= t) {
                    s = i;
                } else {
                    p[i] = 0.0f;
                }
            }
            int32_t reached = s;
            for (int32_t h = 2; h <= 4; ++h) {
                int32_t i = s;
                for (; i * h < b; ++i) p[i] *= m[i * h];
                reached = i;
            }
            for (int32_t i = reached; i < b; ++i) p[i] = 0.0f;
        }
    }
    const int32_t r = MaxIndex(p, s, hi);
    if (r >= 2 * lo) {
        const int32_t q = r / 2;
        const double u = 0.1 * p[r];
        if (p[q] >= u) return q;
        if (p[q + 1] >= u) return q + 1;
        // With the search starting at bin 0 (rates above 204.8 kHz) q can be 0: no bin below it to read.
        if (q >= 1 && p[q - 1] >= u) return q - 1;
    }
    return r;
}
