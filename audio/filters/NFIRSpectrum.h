#pragma once
// Spectra of linear-phase FIR filters for fast convolution. A filter's taps are zero-padded to the
// transform size (about twice their count), transformed once with the real FFT, and the owners
// multiply the packed spectrum into every block's spectrum. A band filter is made from low-pass
// prototypes by multiplying one spectrum by the spectrum of another filter's complement (a unit
// impulse at its centre minus its taps).
//
// Threads: the spectra are made when a filter is designed, off the audio thread. A record's first
// transform (or one of another size) creates its FFT set-up and work buffer, which allocates.

#include <array>
#include <cstdint>

#include "vector/fft/NFftState.h"

// A filter's taps and their zero-padded packed spectrum (VecFft.h's packed real format).
template <int32_t TapCount, int32_t Size>
struct NFIRSpectrumRecord {
    static constexpr int32_t tapCount = TapCount;
    static constexpr int32_t size = Size;

    std::array<float, TapCount> taps{};
    // Set by the owner's design: length / 2 is the centre tap.
    int32_t length = 0;
    std::array<float, Size> spectrum{};
    // 0 until the first transform, then Size.
    int32_t fftSize = 0;
    float scale = 0.0f;
    int32_t fftOrder = 0;
    NFftState transform;
};

// The crossover form: 2049 taps on 4096 points.
using NFIRSpectrum = NFIRSpectrumRecord<2049, 4096>;
// The small form: 513 taps on 1024 points.
using NFIRSpectrum1024 = NFIRSpectrumRecord<513, 1024>;

// Fills spectrum with the forward transform of taps followed by zeros, each value raised by 1e-15
// (so that no bin is exactly zero). False when the transform cannot be set up (spectrum unchanged).
bool ComputeZeroPaddedSpectrum(NFIRSpectrum& record);
bool ComputeZeroPaddedSpectrum1024(NFIRSpectrum1024& record);

// Multiplies target's spectrum by the spectrum (plus 1e-15) of source's complement: the unit impulse
// at source.length / 2 minus source's taps. False, with target unchanged, when the transform cannot
// be set up or source's centre lies outside its taps.
bool MultiplyByComplementSpectrum(NFIRSpectrum& target, const NFIRSpectrum& source);
