#include "plugin/processing/NGainCompensator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "vector/basic/VecBasic.h"
#include "vector/iir/VecIir.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

// Blocks are measured in pieces of this many samples in buffers on the stack, rather than in work buffers
// grown to the block length: growing them would allocate on the audio thread.
constexpr int32_t Chunk = 256;
constexpr double SettlingSeconds = 2.0;

// The sum of a window taken afresh: the hand-written SSE sum when the processor has SSE, else four at a
// time in the SSE routine's order (elements up to the 16-byte boundary and after the last group of four
// into the first partial sum, group element j into partial sum j), so both paths give the same float.
float SumWindow(const float* values, int32_t count) noexcept {
    if (CpuHasSse) {
        float sum = 0.0f;
        SseSumF32(values, count, &sum);
        return sum;
    }
    float s[4] = {};
    const auto misalignment = static_cast<int32_t>(reinterpret_cast<uintptr_t>(values) % 16);
    const int32_t head = std::min(count, (16 - misalignment) % 16 / 4);
    int32_t i = 0;
    for (; i < head; ++i) s[0] += values[i];
    for (; i + 4 <= count; i += 4) {
        s[0] += values[i];
        s[1] += values[i + 1];
        s[2] += values[i + 2];
        s[3] += values[i + 3];
    }
    for (; i < count; ++i) s[0] += values[i];
    return (s[0] + s[2]) + (s[1] + s[3]);
}

// destination[i] = source[i] (start + step i), the gain worked out in double; in place when the two are
// the same buffer.
void MultiplyRampedGain(const float* source, float* destination, int32_t count, double start, double step) noexcept {
    for (int32_t i = 0; i < count; ++i) destination[i] = source[i] * static_cast<float>(start + step * i);
}

void ClearDelayLine(VecIirState* state) noexcept {
    if (state != nullptr) std::memset(state->delayLine, 0, sizeof(double) * static_cast<size_t>(state->delayLength));
}

}  // namespace

void NGainCompensator::SlidingSum::Reset(int32_t length) {
    ring.assign(static_cast<size_t>(length > 0 ? length : 1), 0.0f);
    scale = 1.0 / static_cast<double>(ring.size());
    Clear();
}

void NGainCompensator::SlidingSum::Clear() noexcept {
    std::memset(ring.data(), 0, ring.size() * sizeof(float));
    position = 0;
    sum = 0.0;
}

void NGainCompensator::SlidingSum::Recount() noexcept {
    position = 0;
    sum = SumWindow(ring.data(), static_cast<int32_t>(ring.size()));
}

void NGainCompensator::SlidingSum::Update(const float* values, int32_t n) noexcept {
    const auto length = static_cast<int32_t>(ring.size());
    if (n >= length) {
        // The whole window is new: its sum is taken afresh, which also drops rounding carried so far.
        std::memcpy(ring.data(), values + (n - length), static_cast<size_t>(length) * sizeof(float));
        Recount();
        return;
    }
    float* r = ring.data();
    for (int32_t i = 0; i < n; ++i) {
        sum -= r[position];
        r[position] = values[i];
        sum += values[i];
        if (++position == length) position = 0;
    }
}

NGainCompensator::~NGainCompensator() { FreeStates(); }

void NGainCompensator::FreeStates() noexcept {
    for (int32_t c = 0; c < MaxChannels; ++c) {
        if (inputStates_[c] != nullptr) VecAssertDone(VecIirFreeF32F64(inputStates_[c]));
        if (outputStates_[c] != nullptr) VecAssertDone(VecIirFreeF32F64(outputStates_[c]));
        inputStates_[c] = outputStates_[c] = nullptr;
    }
}

bool NGainCompensator::Setup(double sampleRate, int32_t channels) {
    sampleRate_ = 0.0;
    channels_ = channels < 1 ? 1 : (channels > MaxChannels ? MaxChannels : channels);
    gain_ = 0.0;
    publishedGain_.store(0.0, std::memory_order_relaxed);
    if (!(sampleRate >= 1.0 && sampleRate <= 1e7)) return false;
    double seconds = windowSeconds > 0.0 && windowSeconds <= 60.0 ? windowSeconds : 0.4;
    inputWindow_.Reset(static_cast<int32_t>(sampleRate * seconds));
    outputWindow_.Reset(static_cast<int32_t>(sampleRate * seconds));
    weighted_ = weighting;
    if (weighted_) {
        preFilter_.Setup(sampleRate);
        double taps[12];
        preFilter_.sections[0].GetStateTaps(taps);
        preFilter_.sections[1].GetStateTaps(taps + 6);
        for (int32_t c = 0; c < channels_; ++c) {
            for (VecIirState** state : {&inputStates_[c], &outputStates_[c]}) {
                if (*state != nullptr) {
                    VecAssertDone(VecIirSetTapsF32F64(taps, *state));
                    ClearDelayLine(*state);
                } else if (VecIirCreateBiquadF32F64(state, taps, 2, nullptr) != VecOk) {
                    *state = nullptr;
                    FreeStates();
                    return false;
                }
            }
        }
    }
    for (int32_t c = 0; c < channels_; ++c) {
        inputDelays_[c].Clear();
        if (latency_ > 0) inputDelays_[c].AppendZeros(latency_);
    }
    settlingCounter_ = static_cast<int32_t>(sampleRate * SettlingSeconds);
    sampleRate_ = sampleRate;
    return true;
}

void NGainCompensator::ClearMeasurement() noexcept {
    inputWindow_.Clear();
    outputWindow_.Clear();
    for (int32_t c = 0; c < MaxChannels; ++c) {
        ClearDelayLine(inputStates_[c]);
        ClearDelayLine(outputStates_[c]);
    }
}

void NGainCompensator::MeasurePower(const float* const* channels, int32_t offset, int32_t count, int32_t channelCount,
                                    VecIirState** states, NArrayQueue<float>* delays, float* power) noexcept {
    float x[Chunk];
    for (int32_t c = 0; c < channelCount; ++c) {
        const float* in = channels[c] != nullptr ? channels[c] + offset : nullptr;
        if (in == nullptr) {
            std::memset(x, 0, sizeof(float) * static_cast<size_t>(count));
        } else if (delays != nullptr && delays[c].Count() > 0) {
            // The input lined up with the output, which the effect delays by the latency.
            delays[c].DelayExchange(in, x, count);
        } else {
            std::memcpy(x, in, sizeof(float) * static_cast<size_t>(count));
        }
        if (weighted_ && states[c] != nullptr) {
            VecAssertDone(VecIirFilterF32F64(x, x, count, states[c]));
            VecAssertDone(VecAddConstInPlaceF32(1e-15f, x, count));
        }
        if (c == 0) {
            VecAssertDone(VecSqrF32(x, power, count));
        } else {
            VecAssertDone(VecAddProductF32(x, x, power, count));
        }
    }
    const auto share = static_cast<float>(1.0 / channelCount);
    if (CpuHasSse) {
        SseMulConstInPlaceF32(power, count, share);
    } else {
        for (int32_t i = 0; i < count; ++i) power[i] *= share;
    }
}

void NGainCompensator::MeasureBlock(const float* const* channels, int32_t count, int32_t channelCount,
                                    VecIirState** states, NArrayQueue<float>* delays, SlidingSum& window) noexcept {
    const int32_t n = channelCount < channels_ ? channelCount : channels_;
    // A block at least as long as the window fills the whole window: its sum is taken afresh from the
    // block's last `length` values (sliding out what they replace would only carry rounding along). The
    // filters and delays still run over the whole block.
    const auto length = static_cast<int32_t>(window.ring.size());
    const int32_t keepFrom = count >= length ? count - length : 0;
    if (count >= length) window.Clear();
    float power[Chunk];
    for (int32_t at = 0; at < count; at += Chunk) {
        const int32_t piece = count - at < Chunk ? count - at : Chunk;
        MeasurePower(channels, at, piece, n, states, delays, power);
        if (at + piece <= keepFrom) continue;
        const int32_t skip = at < keepFrom ? keepFrom - at : 0;
        window.Update(power + skip, piece - skip);
    }
    // The ring now holds the block's last `length` values in order from position 0, slid in from a
    // cleared window: its sum is counted once more from the ring, as a single block would have it.
    if (count >= length) window.Recount();
}

void NGainCompensator::MeasureInput(const float* const* inputs, int32_t count, int32_t channels) noexcept {
    if (!IsActive() || inputs == nullptr || count < 1 || channels < 1) return;
    MeasureBlock(inputs, count, channels, inputStates_, inputDelays_, inputWindow_);
}

void NGainCompensator::ApplyToOutput(float* const* outputs, int32_t count, int32_t channels) noexcept {
    if (!IsActive() || outputs == nullptr || count < 1 || channels < 1) return;
    MeasureBlock(outputs, count, channels, outputStates_, nullptr, outputWindow_);

    const double out = outputWindow_.Mean();
    double in = inputWindow_.Mean();
    double target = 1.0;
    if (!std::isfinite(in) || !std::isfinite(out)) {
        // A NaN or infinite sample reached a window: start measuring afresh rather than keep a window
        // that can never recover.
        ClearMeasurement();
    } else if (out >= 1e-10) {
        // The running sums may drift a little below zero after loud passages, and the square root of a
        // negative ratio would be NaN.
        if (in < 0.0) in = 0.0;
        target = std::sqrt(in / out);
        target = target < 0.01 ? 0.01 : (target > 100.0 ? 100.0 : target);
    }
    if (settlingCounter_ > 0) {
        settlingCounter_ -= count;
        if (target > 1.0) target = 1.0;
    }
    const double from = gain_;
    const double step = (target - from) / count;
    for (int32_t c = 0; c < channels; ++c)
        if (outputs[c] != nullptr) MultiplyRampedGain(outputs[c], outputs[c], count, from, step);
    gain_ = target;
    publishedGain_.store(target, std::memory_order_relaxed);
}
