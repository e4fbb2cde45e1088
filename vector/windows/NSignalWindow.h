#pragma once
// Analysis windows for FFT frames, and the scaled copy the audio code uses for gain stages.

#include <cstdint>

#include <vector>

#include "core/containers/NList.h"
#include "vector/fft/NFftState.h"

// A window of size points. Types: 0 "Rectangular", 1 "Hamming", 2 "Hann", 3 "Blackman", 4 "Cosine",
// 5 "Lanczos", 6 "Bartlett", 7 "Gauss", 8 "Kaiser" (the names in NSignalWindowTypeNames).
struct NSignalWindow {
    NList<float> values;  // one value per point
    int32_t type = 0;
    int32_t size = 0;
    float sum = 0.0f;  // sum of the values
    float sumOfSquares = 0.0f;
    double parameter = 0.0;  // attenuation in dB of the Kaiser window; set by the owner
};

extern const char* const NSignalWindowTypeNames[9];

// Fills the window with size n and the given type: Hann, Blackman and Bartlett through the vector
// library's window operations, the others by their formulas in double precision (denominator n - 1;
// Kaiser uses n). Windows of fewer than 2 points are all 1, except Kaiser's. With complement set, the first n/2 values
// become 1 minus the value n/2 points on. Stores type, size, sum and sum of squares. A type outside
// 0..8 throws NException "Unknown signal window type." after type, size and count were stored.
void ComputeSignalWindow(NSignalWindow& window, int32_t n, int32_t type, bool complement);

// The modified Bessel function I0(*x) by its power series: 1 + the squares of (x/2)^k / k!, k = 1 to 25,
// stopping after the first term whose square is below 1e-8 times the sum before it.
double BesselI0(const double* x);

// dst[i] = src[i]·factor for i below count (SseMulConstF32 when the processor has SSE).
void DispatchScaleFloatsCopy(float* dst, const float* src, int32_t count, float factor);
// output[i] = first[i]·firstGain + second[i]·secondGain for i below count: the hand-written SSE routine when
// the processor has SSE, else four at a time with the same formula, so both paths give the same floats.
// Nothing for a count below 1; output may be either input.
void DispatchMixScaledFloats(float* output, const float* first, const float* second, int32_t count, float firstGain,
                             float secondGain);

// A normalised Gaussian smoothing kernel of 2·radius + 1 taps, with the circular convolution of a
// cycle through it.
class NGaussianKernel {
public:
    NGaussianKernel() = default;
    // Copies take the taps; their convolution buffers start empty.
    NGaussianKernel(const NGaussianKernel& other);
    NGaussianKernel& operator=(const NGaussianKernel& other);
    // What an assignment from other would copy, taken by exchange: allocation-free. Both spectra are made
    // anew on their next use.
    void ExchangeTaps(NGaussianKernel& other) noexcept;

    // Rebuilds the taps for r (above 0) unless r equals the stored radius: radius = ceil(r), side taps
    // exp(-x²) at x = 2k/r (x advanced by repeated addition), all taps divided by their sum. A list
    // holding more taps keeps its count. Resets the state word. r at or below 0 changes nothing.
    void SetRadius(double r);

    int32_t Radius() const { return radius_; }
    const NList<float>& Taps() const { return taps_; }
    // 1 + 2 × the side taps' sum before normalising.
    double Weight() const { return weight_; }
    // The owning convolution's state word, 0 after every change of the taps.
    uint32_t& State() { return state_; }

    // The convolution's preparation (NFFTConvolution::Prepare). The padded length a convolution of count
    // samples uses: count + 2·radius, rounded up to a power of
    // two for the FFT path. Grows the padded buffer; for the FFT path makes the kernel's spectrum (the
    // zero-padded taps transformed, plus 1e-15) when the length or the taps changed. 0 when the FFT
    // cannot be set up.
    int32_t PrepareBuffers(int32_t count, bool fft);
    // dst[i] = Σ_{d=-radius..radius} tap[radius + d]·src[(i + d) mod count]: the cycle blurred with
    // wrap-around. Through the FFT when allowFft and the radius exceeds 30 (the direct sum otherwise,
    // in double precision). dst may be src. A kernel without taps copies. Allocates only when the
    // buffers grow or the spectrum is made anew.
    void Convolve(float* dst, const float* src, int32_t count, bool allowFft);

private:
    int32_t radius_ = 0;
    NList<float> taps_;
    uint32_t state_ = 0;
    double weight_ = 1.0;
    std::vector<float> padded_;
    std::vector<float> spectrum_;
    int32_t spectrumSize_ = 0;  // 0: no spectrum for the current taps
    NFftState fft_;
};
