#pragma once
// Automatic gain compensation: keeps the loudness of the plug-in's output at that of its input. Both
// are weighted by the loudness pre-filter, squared, averaged over the channels and summed over a
// sliding window of 0.4 s; the output is scaled by the square root of the ratio of the two mean powers
// (within 0.01 .. 100), reached by a linear ramp across each block. For two seconds after Setup the
// gain may lower the level but never raise it, and the first block fades in from silence.
//
// The owner calls Setup when processing is (re)initialised, MeasureInput with the input channels
// before the effect runs and ApplyToOutput with the output channels after it.
// Threads: Setup allocates and runs off the audio thread, under the owner's processing lock;
// MeasureInput and ApplyToOutput run on the audio thread, allocate nothing, take no lock and never
// throw.

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/containers/NArrayQueue.h"
#include "plugin/processing/NLoudnessPreFilter.h"

struct VecIirState;

class NGainCompensator {
public:
    static constexpr int32_t MaxChannels = 8;

    NGainCompensator() = default;
    ~NGainCompensator();
    NGainCompensator(const NGainCompensator&) = delete;
    NGainCompensator& operator=(const NGainCompensator&) = delete;

    // The delay the effect adds to the output, in samples (0 or more), which the input measurement
    // takes over; the next Setup applies it.
    void SetLatency(int32_t samples) noexcept { latency_ = samples > 0 ? samples : 0; }
    int32_t Latency() const noexcept { return latency_; }

    // Restarts for sampleRate and channels (limited to 1..MaxChannels: there are filter states and delay
    // lines for no more, and a count beyond them would be written past their arrays): empty windows,
    // fresh filter states, input delays of the latency, gain 0 and two seconds of settling. A rate
    // outside 1 Hz .. 10 MHz (or NaN) leaves the compensator inactive, the calls below then changing
    // nothing: a rate of 0 or NaN would give the weighting filter infinite or NaN taps and so NaN
    // output, a huge one a window too large to allocate. False when memory ran out (also inactive).
    bool Setup(double sampleRate, int32_t channels);

    // Adds count samples of the first channels inputs (at most the channels of Setup) to the input
    // window. Null pointers or a count below 1 do nothing.
    void MeasureInput(const float* const* inputs, int32_t count, int32_t channels) noexcept;
    // Adds the outputs (the first channels of Setup) to the output window, derives the new gain and
    // scales each of the channels outputs in place by a ramp from the previous gain to the new one.
    void ApplyToOutput(float* const* outputs, int32_t count, int32_t channels) noexcept;

    bool IsActive() const noexcept { return sampleRate_ > 0.0; }
    // The gain reached at the end of the last block (0 right after Setup).
    double Gain() const noexcept { return gain_; }
    // The same for other threads (the editor reads it while blocks run).
    double PublishedGain() const noexcept { return publishedGain_.load(std::memory_order_relaxed); }

    // Weighting by the loudness pre-filter (on by default); Setup takes a change.
    bool weighting = true;
    // The window length in seconds; Setup takes a change.
    double windowSeconds = 0.4;

private:
    // A running sum over the last `length` values: the moving average of the measurement (NMovingAverage,
    // whose SetLength and AddBlock are Reset and Update here), private to its one user.
    // Update is also known as UpdateSlidingSum.
    struct SlidingSum {
        int32_t position = 0;
        double sum = 0.0;
        double scale = 1.0;
        std::vector<float> ring = std::vector<float>(1, 0.0f);

        void Reset(int32_t length);
        void Clear() noexcept;
        void Update(const float* values, int32_t n) noexcept;
        // Sums the whole ring afresh (the hand-written SSE sum, or its order without SSE); position 0.
        void Recount() noexcept;
        double Mean() const noexcept { return sum * scale; }
    };

    // The weighted power of count samples (at most Chunk) of the channels into power, mean over them.
    void MeasurePower(const float* const* channels, int32_t offset, int32_t count, int32_t channelCount,
                      VecIirState** states, NArrayQueue<float>* delays, float* power) noexcept;
    // Measures a whole block of the channels piece by piece into window.
    void MeasureBlock(const float* const* channels, int32_t count, int32_t channelCount, VecIirState** states,
                      NArrayQueue<float>* delays, SlidingSum& window) noexcept;
    void ClearMeasurement() noexcept;
    void FreeStates() noexcept;

    SlidingSum inputWindow_, outputWindow_;
    NLoudnessPreFilter preFilter_;
    VecIirState* inputStates_[MaxChannels] = {};
    VecIirState* outputStates_[MaxChannels] = {};
    // The float delay lines (NAudioFilters::Delay<float>), each run as a ring of the latency
    // (NArrayQueue::DelayExchange): also known as the compensator's DelayThroughQueue.
    NArrayQueue<float> inputDelays_[MaxChannels];
    int32_t settlingCounter_ = 0;
    double sampleRate_ = 0.0;
    int32_t channels_ = 0;
    double gain_ = 1.0;
    std::atomic<double> publishedGain_{1.0};
    int32_t latency_ = 0;
    bool weighted_ = false;  // whether the states of the last Setup filter
};
