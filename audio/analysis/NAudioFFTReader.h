#pragma once
// Overlapping-frame FFT analysis of a mono stream: samples are collected into frames of fftSize, each
// full frame is multiplied by a Hann window, transformed by the vector library's real FFT (unscaled)
// and handed to ProcessSpectrum; the last overlap share of the frame is kept for the next one.
//
// Threads: the constructor and Setup with a new frame size allocate and run off the audio thread;
// AddSamples and Setup with an unchanged frame size allocate nothing, take no lock and never throw.

#include <cstdint>
#include <vector>

#include "core/NObject.h"
#include "vector/windows/NSignalWindow.h"

struct VecFftRealSpec;

class NAudioFFTReader : public NObject {
public:
    // The largest frame.
    static constexpr int32_t MaxFftSize = 32768;

    // A reader of fftSize-sample frames (a power of two in 4..MaxFftSize; others are taken to the
    // nearest such value) with overlap 0, set up.
    explicit NAudioFFTReader(int32_t fftSize);
    ~NAudioFFTReader() override;
    NAudioFFTReader(const NAudioFFTReader&) = delete;
    NAudioFFTReader& operator=(const NAudioFFTReader&) = delete;

    // Takes a changed overlap: keeps at most fftSize collected samples, recomputes the window when its
    // type or size is not the Hann window of fftSize points, and sets the transform up when it has
    // another size. An overlap outside [0, 1) (or NaN) is limited so that every frame brings at least
    // one new sample.
    virtual void Setup();

    // Collects count samples; every completed frame is analysed before the next sample is taken.
    // Null samples or a count below 1 do nothing.
    void AddSamples(const float* samples, int32_t count) noexcept;

    // Called with every analysed frame: its length and its packed spectrum (VecFft.h), each value
    // raised by 1e-15. Empty here.
    virtual void ProcessSpectrum(int32_t length, const float* spectrum) noexcept;

    int32_t FftSize() const noexcept { return fftSize_; }
    int32_t Fill() const noexcept { return fill_; }
    // Samples kept from one frame for the next: the integer part of fftSize × overlap, at most
    // fftSize - 1.
    int32_t KeptSamples() const noexcept;
    // New samples per frame: fftSize - KeptSamples(), at least 1.
    int32_t Hop() const noexcept { return fftSize_ - KeptSamples(); }
    const NSignalWindow& Window() const noexcept { return window_; }

    // The share of a frame kept for the next one (0.5 for the pitch detector); Setup takes a change.
    double overlap = 0.0;

private:
    void FreeTransform() noexcept;

    std::vector<float> input_;  // the frame being collected; also known as input
    std::vector<float> frame_;  // the windowed frame, transformed in place; also known as frame
    int32_t fill_ = 0;          // also known as fill
    int32_t fftSize_ = 0;       // also known as fftSize
    NSignalWindow window_;      // also known as window
    // The transform's state, also known as fft: its size, specification and work buffer.
    int32_t transformSize_ = 0;  // 0 until set up
    VecFftRealSpec* spec_ = nullptr;
    std::vector<unsigned char> work_;
};
