#pragma once
// The two crossovers that split a signal into up to six bands: an IIR crossover of Linkwitz-Riley
// type built from second-order sections, and a linear-phase crossover that filters each band by FFT
// convolution; their designers, the per-channel states the audio thread runs them with, and the
// names of the crossover slopes.
//
// Threads: a design (NAnalogCrossover, NLinearPhaseCrossover) is made off the audio thread and is
// read-only afterwards; the audio thread runs it through a channel state that was sized by Prepare
// (which allocates) and then only filters (which never allocates, locks or throws).

#include <cstdint>
#include <vector>

#include "audio/filters/NAudioFilters.h"
#include "core/text/NString.h"
#include "values/NValueEnum.h"

struct VecFftRealSpec;

namespace NAudioFilters {

// The slope of the IIR crossover: one second-order section per point (12 dB/oct), or m squared
// Butterworth cascades of m sections (a Linkwitz-Riley response of 24 m dB/oct).
enum CrossoverGeneralizedType : int32_t {
    Crossover12dB = 0,
    Crossover24dB = 1,
    Crossover48dB = 2,
    Crossover72dB = 3,
    Crossover96dB = 4,
    Crossover120dB = 5,
    CrossoverTypeCount = 6,
};

// "12dB/oct", "24dB/oct", "48dB/oct", "72dB/oct", "96dB/oct", "120dB/oct" for 0 to 5; the empty text
// for any other index.
NString GetCrossoverTypeName(int32_t index);
// The slope whose name equals the text without regard to case; 0 for an empty or unknown text.
int32_t ParseCrossoverTypeName(const NString& text);

}  // namespace NAudioFilters

// The slope's names for NValueEnum<NAudioFilters::CrossoverGeneralizedType> (the editor's slope
// choice): the table above, parsed as ParseCrossoverTypeName parses.
template <>
struct NEnumTraits<NAudioFilters::CrossoverGeneralizedType> {
    static constexpr int32_t Count = NAudioFilters::CrossoverTypeCount;
    static NString GetName(int32_t value) { return NAudioFilters::GetCrossoverTypeName(value); }
    static int32_t Parse(const NString& text) { return NAudioFilters::ParseCrossoverTypeName(text); }
};

inline constexpr int32_t CrossoverMaxBands = 6;
inline constexpr int32_t CrossoverMaxPoints = CrossoverMaxBands - 1;
inline constexpr int32_t CrossoverMaxSections = 5;

// The highest crossover frequency a design uses, as a fraction of the sample rate: a limit at or
// above half the rate gives sections that are no longer low- or high-passes (and may be unstable),
// so the designers clamp every frequency to this fraction.
inline constexpr double CrossoverMaxFrequencyRatio = 0.45;

// A list of sections applied one after the other.
struct NCrossoverChain {
    NAudioFilters::Biquad sections[CrossoverMaxSections];
    int32_t count = 0;
};

// The IIR crossover: per crossover point a low-pass chain L(i), a high-pass chain H(i) and an
// all-pass chain A(i) with the phase response of L(i) and H(i) summed.
struct NAnalogCrossover {
    int32_t bandCount = 1;
    int32_t mode = NAudioFilters::Crossover24dB;
    NCrossoverChain lowPass[CrossoverMaxPoints];
    NCrossoverChain highPass[CrossoverMaxPoints];
    NCrossoverChain allPass[CrossoverMaxPoints];
    // Changes with every design, so that channel states know to reload their taps.
    uint32_t serial = 0;
};

// Designs the crossover for bandCount bands (limited to 1..6) at the bandCount - 1 ascending
// frequencies (Hz, each limited to CrossoverMaxFrequencyRatio of the rate) with the slope mode
// (limited to 0..5). Mode 0: per point one low- and one high-pass section with Q 0.5 and the
// first-order all-pass b0 = e + 1e-15, b1 = -0.999999999999999, feedback e + 1e-15, where e is the
// double pole of those two sections, cos w0 / (1 + sin w0) with w0 = 2 pi f / rate. Only with that pole
// is the all-pass exactly the high-pass minus the low-pass, so that the bands summed back keep the phase
// of the all-passed (bypassed) signal; exp(-w0), the analog prototype's pole, is close only far below
// the crossover frequency. Modes 1..5: per point m sections of each kind with the Butterworth
// Q values of order 2m, largest first.
void DesignAnalogCrossover(NAnalogCrossover& crossover, int32_t bandCount, const double* frequencies, double sampleRate,
                           int32_t mode);

inline constexpr int32_t LinearPhaseFftOrder = 12;
inline constexpr int32_t LinearPhaseFftSize = 1 << LinearPhaseFftOrder;
inline constexpr int32_t LinearPhaseHop = LinearPhaseFftSize / 2;
inline constexpr int32_t LinearPhaseTaps = LinearPhaseHop + 1;
inline constexpr int32_t LinearPhaseBandDelay = 512;
// What every band of the linear-phase crossover is late by: the hop plus the centre of a band filter.
inline constexpr int32_t LinearPhaseLatency = LinearPhaseHop + 2 * LinearPhaseBandDelay;

// A windowed-sinc low-pass in a buffer of LinearPhaseTaps values: the request made odd (at most
// LinearPhaseTaps) is the length, centred on tap length / 2; with a width p > 0 the non-zero part is
// shortened, around the same centre, to the odd length 180 / (p / rate x 14.357078426905355) when
// that is shorter. Centre 2 fc / rate, tap k from it sin(k 2 pi fc / rate) / (k pi), times a Kaiser
// window of 188 dB over the non-zero part (so the width estimate above is the transition width).
// Returns the length (its centre is the filter's delay).
int32_t DesignWindowedSincLowPass(float* taps, double cutoff, double sampleRate, int32_t request, double width);

// The linear-phase crossover: the packed spectrum (order 12, scaled by 1/4096) of every band's filter.
struct NLinearPhaseCrossover {
    int32_t bandCount = 1;
    // bandCount spectra of LinearPhaseFftSize values each.
    std::vector<float> spectra = std::vector<float>(CrossoverMaxBands * LinearPhaseFftSize, 0.0f);
    uint32_t serial = 0;
};

// The shared transform of the linear-phase crossover (order 12, no scaling), created on first use
// and kept; null when it could not be had. Not for the audio thread's first call: Prepare makes it.
const VecFftRealSpec* LinearPhaseFftSpec();

// Designs, for two or more bands, a low-pass per crossover point (request 1024; width the crossover
// frequency when fixedQ is set), band 0 = the first low-pass, band b = the low-pass of point b
// convolved with the complement (centred unit impulse minus the low-pass) of point b - 1, the top band
// the complement of the last low-pass; stores each band's 4096-point spectrum plus 1e-15. Frequencies
// are clamped as for the analog crossover. Fewer than two bands only store the count. False when the
// transform could not be set up (the spectra are then unchanged).
bool DesignLinearPhaseCrossover(NLinearPhaseCrossover& crossover, int32_t bandCount, const double* frequencies,
                                double sampleRate, bool fixedQ);

// A delay line of a settable length: each sample passed through it replaces the oldest stored sample,
// which comes out, so the signal leaves Length() samples late.
class NSampleDelayLine {
public:
    // Changes the length (negative counts as 0). The stored samples, oldest first, are stretched or
    // squeezed onto the new length by linear interpolation, first onto first and last onto last (a
    // line that held nothing gives zeros); the length it already has changes nothing. Allocates, with
    // a capacity that is a power of two: not on the audio thread.
    void SetLength(int32_t length);
    int32_t Length() const noexcept { return length_; }
    // Every stored sample becomes 0.
    void Clear() noexcept;
    // n samples through the line (output may be input).
    void Process(const float* input, float* output, int32_t n) noexcept;
    // Stored sample i, oldest first (0 <= i < Length()).
    float Stored(int32_t i) const noexcept { return buffer_[(position_ + i) % length_]; }

private:
    std::vector<float> buffer_;
    int32_t length_ = 0;
    int32_t position_ = 0;  // the oldest sample
};

// The filter memory of one audio channel for both crossovers.
class NCrossoverChannelState {
public:
    NCrossoverChannelState();
    ~NCrossoverChannelState();
    NCrossoverChannelState(const NCrossoverChannelState&) = delete;
    NCrossoverChannelState& operator=(const NCrossoverChannelState&) = delete;

    // Allocates every filter state and buffer for blocks of up to maxBlock samples and clears them.
    // False when memory or the transform could not be had (the state then filters nothing).
    bool Prepare(int32_t maxBlock);
    // Clears every filter memory: the analog sections start from silence, the linear-phase output
    // queues from LinearPhaseHop zeros, the delay lines from zeros.
    void Reset() noexcept;

    // Every band of the n input samples (at most maxBlock) at once: band b into outputs[b] (n doubles
    // each, b < bandCount, no output the input or another output). Band b carries A(0) .. A(b - 2) (the
    // all-pass chain of the crossover points below it), then H(b - 1) and L(b) .. L(N - 2), each twice
    // in modes 1..5; in mode 0 once, with the odd bands negated. With one band, outputs[0] is the input.
    void ExtractAnalogBands(const NAnalogCrossover& crossover, const double* input, double* const* outputs,
                            int32_t n) noexcept;
    // The bands of this channel and of other (a second channel's state, with its own input and outputs)
    // at once, with exactly the results of ExtractAnalogBands on each.
    void ExtractAnalogBandsPair(const NAnalogCrossover& crossover, NCrossoverChannelState& other, const double* input,
                                double* const* outputs, const double* otherInput, double* const* otherOutputs,
                                int32_t n) noexcept;
    // Passes the samples in place through A(0) .. A(N - 2), so that a bypassed signal has the phase of
    // the summed bands. In mode 0 with an even number of bands the summed bands are the negated
    // all-pass chain, so the chain is negated too and both keep the input's polarity. Nothing with
    // fewer than two bands.
    void FilterBypass(const NAnalogCrossover& crossover, float* samples, int32_t n) noexcept;

    // Band b of the n samples (at most maxBlock), LinearPhaseLatency samples late; input and output
    // may be the same.
    void ExtractLinearPhaseBand(const NLinearPhaseCrossover& crossover, int32_t band, const float* input, float* output,
                                int32_t n) noexcept;

private:
    // The delay values (s0, s1) of the sections of one application of a chain.
    using ChainDelay = double[CrossoverMaxSections][2];
    struct LinearBand {
        std::vector<float> input;    // LinearPhaseHop samples being collected
        std::vector<float> output;   // LinearPhaseHop samples being read out
        std::vector<float> overlap;  // LinearPhaseHop samples carried to the next hop
        int32_t filled = 0;          // input samples collected
        int32_t read = 0;            // output samples already read
    };
    // Where a lane of a job reads or writes: the input, a band's output or a carried all-pass signal
    // C(k) (the input through A(0) .. A(k - 1)), of channel 0 (this state) or 1 (the other).
    enum BufferKind : int8_t { BufferInput, BufferBand, BufferCarried };
    struct BufferRef {
        BufferKind kind = BufferInput;
        int8_t index = 0;
        int8_t channel = 0;
    };
    // The lanes of the vector library's lane banks (VecIirMaxLanes) run chains side by side: one job is
    // up to four lanes (a chain path of one channel each) through the same number of sections.
    static constexpr int32_t MaxJobLanes = 4;
    struct LaneJob {
        int32_t lanes = 0;
        int32_t sections = 0;
        int32_t first = 0;  // the job's first section in the plan's packed taps and delay values
        BufferRef source[MaxJobLanes];
        BufferRef target[MaxJobLanes];
    };
    // The most jobs and sections a plan holds: a job between two of the levels where a path starts,
    // ends or writes a carried signal; at most every path's chains one after the other (44 chains of up
    // to five sections).
    static constexpr int32_t MaxPlanJobs = 2 * CrossoverMaxBands + CrossoverMaxPoints;
    static constexpr int32_t MaxPlanSections = 44 * CrossoverMaxSections;
    // The jobs of one crossover design on one or two channels, in an order that meets every carried
    // signal's use after the job that writes it.
    struct LanePlan {
        uint32_t serial = 0;  // the design planned for; 0: none
        NCrossoverChannelState* other = nullptr;
        int32_t jobCount = 0;
        LaneJob jobs[MaxPlanJobs];
        std::vector<double> packed;   // the jobs' sections, VecIirLaneCoefficients doubles each
        std::vector<double*> delays;  // per section and lane of each job (four lanes' room): delay values
    };

    // Plans the design for this channel alone (other null) or with other, and packs its taps.
    void PlanLanes(const NAnalogCrossover& crossover, NCrossoverChannelState* other) noexcept;
    // Plans the bypassed signal's all-pass chains A(0) .. A(N - 2), in place in the input.
    void PlanBypass(const NAnalogCrossover& crossover) noexcept;
    // Runs a plan over n samples (at most maxBlock and VecIirChunk) of one or two channels: inputs and
    // the band outputs per channel.
    void RunLanes(const LanePlan& plan, const double* const* inputs, double* const* const* outputs, int32_t n) noexcept;
    // The delay values of section `section` of bandDelay_[band][slot], or of allPassDelay_[slot] for
    // band -1.
    double* DelayOf(int32_t band, int32_t slot, int32_t section) noexcept;
    // The band outputs of one or two channels, in pieces of VecIirChunk samples: the pieces the
    // sections of a one-section state would be filtered in.
    void ExtractBands(const NAnalogCrossover& crossover, NCrossoverChannelState* other, const double* const* inputs,
                      double* const* const* outputs, int32_t n) noexcept;

    // Per band: H(b - 1) twice, then L(i) twice for each i from the band up; the carried all-pass
    // chains A(0) .. A(3), and the bypassed signal's own A(0) .. A(4).
    ChainDelay bandDelay_[CrossoverMaxBands][2 + 2 * CrossoverMaxPoints] = {};
    ChainDelay allPassDelay_[CrossoverMaxPoints] = {};
    ChainDelay bypassDelay_[CrossoverMaxPoints] = {};
    LanePlan plan_;
    LanePlan bypassPlan_;
    std::vector<double> carried_;       // C(1) .. C(3), maxBlock samples each
    std::vector<double> bypassBuffer_;  // doubles of the bypassed samples
    LinearBand linear_[CrossoverMaxBands];
    NSampleDelayLine delay_[2];        // band 0 and the top band: LinearPhaseBandDelay samples
    std::vector<float> frame_;         // one transform
    std::vector<unsigned char> work_;  // the transform's work buffer
    int32_t maxBlock_ = 0;
    bool prepared_ = false;
};
