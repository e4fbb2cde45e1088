#pragma once
// Streaming FIR filtering by FFT overlap-add: blocks of B samples, a
// transform of 2B, filters of at most B + 1 taps. The output is primed with
// one block of zeros, so the convolver delays by exactly B samples on top of
// the filter's own delay, whatever the lengths of the calls.
//
// Set-up (SetFilter, Reset) allocates and runs outside the audio thread;
// Process allocates nothing.

#include <cstdint>
#include <vector>

struct VecFftRealSpec;

class NFirConvolver {
public:
    NFirConvolver() = default;
    ~NFirConvolver();
    NFirConvolver(const NFirConvolver&) = delete;
    NFirConvolver& operator=(const NFirConvolver&) = delete;

    // Takes the filter's spectrum for blocks of 2^order samples (taps beyond
    // B + 1 are ignored) and resets. False when the transform could not be
    // set up (the convolver then passes silence).
    bool SetFilter(const float* taps, int32_t count, int32_t order);
    // The same from the filter's spectrum made beforehand: 2^order values in
    // the real transform's packed layout, unscaled (the filter library's FIR
    // spectra, NFIRSpectrum); the inverse transform's 1 / 2^order is applied
    // here. A null spectrum, like a bad order, leaves it passing silence.
    bool SetSpectrum(const float* spectrum, int32_t order);
    // Empties the queues and primes the output with one block of zeros.
    void Reset() noexcept;
    // Filters n samples in place.
    void Process(float* data, int32_t n) noexcept;

    int32_t BlockLength() const noexcept { return block_; }

private:
    void RunBlock() noexcept;
    void FreeSpec() noexcept;
    // Sets the transform and the buffers up for 2^order; the response is
    // left zero.
    bool Setup(int32_t order);
    // Scales the response by 1 / 2B and resets.
    void FinishResponse() noexcept;

    VecFftRealSpec* spec_ = nullptr;
    int32_t block_ = 0;
    int32_t position_ = 0;
    std::vector<float> response_;  // 2B, packed spectrum scaled by 1 / 2B
    std::vector<float> input_;     // B queued input samples
    std::vector<float> output_;    // B samples being read out
    std::vector<float> overlap_;   // B samples carried to the next block
    std::vector<float> frame_;     // 2B transform scratch
    std::vector<unsigned char> work_;
};
