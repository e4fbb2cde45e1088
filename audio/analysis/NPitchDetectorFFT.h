#pragma once
// The pitch detector of the pitch-mode modulators: finds the fundamental of each 4096-point frame from
// the spectrum's peaks and harmonics, refines it from the phase advance since the previous frame, and
// takes it into the current pitch once it has stayed within -20 % .. +25 % for the stabilization
// time, limiting the change per update when smoothing is on.
//
// Owner's order per block: store a changed overlap and call Setup; copy stabilization and speed and
// call UpdateStabilizationCount and UpdateSmoothing; AddSamples; read pitch. On a new sample rate:
// SetSampleRate. Threads: as NAudioFFTReader; everything but construction runs on the audio thread
// and allocates nothing.

#include <cstdint>

#include "audio/analysis/NAudioFFTReader.h"

// The spectral work space of an N-point pitch analysis (N / 2 bins).
template <int32_t N>
struct NPitchFFTBase {
    static constexpr int32_t Bins = N / 2;

    double hopFactor = 2.0;  // frame length / hop
    int32_t minBin = 0;      // bins searched: [minBin, maxBin)
    int32_t maxBin = 0;
    float magnitudes[Bins] = {};
    float phases[Bins] = {};
    float peaks[Bins] = {};            // work space of the peak search
    double binFrequency[Bins] = {};    // refined frequency of each searched bin, Hz
    double previousPhases[Bins] = {};  // of the previous frame
    double expectedPhaseStep = 0.0;    // 2 pi / hopFactor
    double binWidth = 0.0;             // Hz
};

class NPitchDetectorFFT : public NAudioFFTReader, public NPitchFFTBase<4096> {
public:
    static constexpr int32_t FrameSize = 4096;
    // The bins searched cover this band whatever the accepted frequencies.
    static constexpr double LowestSearched = 50.0;
    static constexpr double HighestSearched = 2000.0;

    // A 4096-point Hann-windowed reader with overlap 0.5, the defaults below, no sample rate yet.
    NPitchDetectorFFT();

    // NAudioFFTReader::Setup, then SetSampleRate(sampleRateInt).
    void Setup() override;
    // Forgets the pitch, the candidate and the phases, and derives the bin range, the bin width and the
    // counters for fs (truncated to an integer). A rate below 1 Hz, above 10 MHz or NaN leaves an
    // empty bin range: nothing is detected.
    // Also known as NPitchDetectorFFT::SetAnalysisPosition.
    void SetSampleRate(double fs) noexcept;
    // The frames a candidate must persist: (rate ÷ hop, an integer division) × stabilization, rounded.
    void UpdateStabilizationCount() noexcept;
    // smoothing = speed < 1; the largest change of log10(pitch) per update follows speed and the hop.
    void UpdateSmoothing() noexcept;
    // Takes f as the current pitch, limited to maxLogStep decades from a current pitch of 1 Hz or more
    // while smoothing is on.
    void SetPitch(double f) noexcept;

    void ProcessSpectrum(int32_t length, const float* spectrum) noexcept override;

    // The bin of the fundamental in magnitudes (Bins values), or -1 when the spectrum is too weak.
    int32_t FindPeak() noexcept;

    // Also known as the analysis position (the counters are derived from it).
    int32_t sampleRateInt = 0;
    double pitch = 0.0;       // Hz; 0 = none yet
    double threshold = -1.0;  // least spectral maximum relative to fftSize / 2; 0 or less = off
    double minFrequency = 50.0;
    double maxFrequency = 2000.0;
    double lastCandidate = 0.0;
    double stabilization = 0.0;  // s
    double speed = 1.0;          // 1 or more: no smoothing
    double maxLogStep = 0.0;
    bool smoothing = false;
    int32_t stabilizationCount = 0;
    int32_t stabilizationCounter = 0;

private:
    void DeriveCounters(double fs) noexcept;
};
