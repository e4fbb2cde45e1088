#include "effect/NCrossover.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "core/text/NStringOperations.h"
#include "plugin/processing/NResamplerDesign.h"
#include "vector/basic/VecBasic.h"
#include "vector/fft/VecFft.h"
#include "vector/iir/VecIir.h"
#include "vector/windows/NSignalWindow.h"

namespace NAudioFilters {

namespace {
const char* const CrossoverTypeNames[CrossoverTypeCount] = {"12dB/oct", "24dB/oct", "48dB/oct",
                                                            "72dB/oct", "96dB/oct", "120dB/oct"};
}  // namespace

NString GetCrossoverTypeName(int32_t index) {
    if (index < 0 || index >= CrossoverTypeCount) return NString();
    return NString(CrossoverTypeNames[index]);
}

int32_t ParseCrossoverTypeName(const NString& text) {
    for (int32_t i = 0; i < CrossoverTypeCount; ++i)
        if (text.CompareNoCase(NString(CrossoverTypeNames[i])) == 0) return i;
    return 0;
}

}  // namespace NAudioFilters

using namespace NAudioFilters;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Serials of designs: unique across every crossover object, so that a channel state never mistakes
// another design's taps for the ones it loaded.
std::atomic<uint32_t> designSerial{0};

uint32_t NextSerial() {
    uint32_t s = designSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    if (s == 0) s = designSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    return s;
}

double ClampFrequency(double f, double sampleRate) {
    const double top = CrossoverMaxFrequencyRatio * sampleRate;
    if (!(f > 0.0)) return 1.0;  // not a number or not positive: the lowest usable value
    return f < top ? f : top;
}

}  // namespace

void DesignAnalogCrossover(NAnalogCrossover& crossover, int32_t bandCount, const double* frequencies, double sampleRate,
                           int32_t mode) {
    bandCount = std::clamp(bandCount, 1, CrossoverMaxBands);
    mode = std::clamp(mode, 0, CrossoverTypeCount - 1);
    crossover.bandCount = bandCount;
    crossover.mode = mode;
    for (int32_t i = 0; i + 1 < bandCount; ++i) {
        const double f = ClampFrequency(frequencies[i], sampleRate);
        NCrossoverChain& low = crossover.lowPass[i];
        NCrossoverChain& high = crossover.highPass[i];
        NCrossoverChain& all = crossover.allPass[i];
        if (mode == Crossover12dB) {
            low.count = high.count = all.count = 1;
            low.sections[0].Set(LowPass, 0.0, f, sampleRate, 0.5);
            high.sections[0].Set(HighPass, 0.0, f, sampleRate, 0.5);
            // The pole of the two second-order sections above (Q 0.5: a double pole at
            // cos w0 / (1 + sin w0)), so that A(i) is exactly minus their difference L(i) - H(i) and the
            // bypassed signal keeps the phase of the summed bands. exp(-w0), the pole of the analog
            // prototype, is close only far below the crossover frequency: at 8 kHz of 48 kHz the bypassed
            // channel of six bands strayed from the summed bands by 7% of full scale.
            const double w0 = 2.0 * Pi * f / sampleRate;
            const double e = std::cos(w0) / (1.0 + std::sin(w0));
            Biquad& a = all.sections[0];
            a.type = AllPass6;
            a.frequency = f;
            a.sampleRate = sampleRate;
            a.b0 = e + Epsilon;
            a.b1 = -0.999999999999999;
            a.b2 = 0.0;
            a.negA1 = e + Epsilon;
            a.negA2 = 0.0;
            ++a.changeCounter;
            continue;
        }
        const ButterworthQRow& row = ButterworthQTable[mode - 1];
        low.count = high.count = all.count = row.count;
        for (int32_t k = 0; k < row.count; ++k) {
            low.sections[k].Set(LowPass, 0.0, f, sampleRate, row.q[k]);
            high.sections[k].Set(HighPass, 0.0, f, sampleRate, row.q[k]);
            all.sections[k].Set(AllPass, 0.0, f, sampleRate, row.q[k]);
        }
    }
    crossover.serial = NextSerial();
}

int32_t DesignWindowedSincLowPass(float* taps, double cutoff, double sampleRate, int32_t request, double width) {
    int32_t length = std::min(request | 1, LinearPhaseTaps);
    if (length < 1) length = 1;
    int32_t used = length;
    if (width > 0.0) {
        const double estimate = 180.0 / (width / sampleRate * 14.357078426905355);
        if (estimate < used) used = std::max(1, static_cast<int32_t>(estimate) | 1);
    }
    std::fill(taps, taps + LinearPhaseTaps, 0.0f);
    NSignalWindow window;
    window.parameter = 188.0;
    DesignLowPassFir(taps + (length / 2 - used / 2), used, used, cutoff, sampleRate, window);
    return length;
}

namespace {

// The transform every linear-phase band shares; made once, released at exit.
struct SharedFft {
    VecFftRealSpec* spec = nullptr;
    int32_t workBytes = 0;
    SharedFft() {
        if (VecFftRealCreate(&spec, LinearPhaseFftOrder, 8, 0) != VecOk) spec = nullptr;
        if (spec != nullptr && VecFftRealGetBufferSize(spec, &workBytes) != VecOk) workBytes = 0;
    }
    ~SharedFft() {
        if (spec != nullptr) VecFftRealFree(spec);
    }
};

const SharedFft& Fft() {
    static const SharedFft shared;
    return shared;
}

// The packed spectrum of taps zero-padded to the transform size, plus 1e-15.
void ZeroPaddedSpectrum(const float* taps, float* spectrum, void* work) {
    std::copy(taps, taps + LinearPhaseTaps, spectrum);
    std::fill(spectrum + LinearPhaseTaps, spectrum + LinearPhaseFftSize, 0.0f);
    VecFftRealForward(spectrum, Fft().spec, work);
    VecAddConstInPlaceF32(static_cast<float>(Epsilon), spectrum, LinearPhaseFftSize);
}

// Multiplies two packed spectra: the DC and Nyquist values are real, the rest complex pairs.
void MultiplyPacked(float* target, const float* factor) {
    target[0] *= factor[0];
    target[1] *= factor[1];
    VecMulComplexCF32(target + 2, factor + 2, target + 2, LinearPhaseFftSize / 2 - 1);
}

}  // namespace

const VecFftRealSpec* LinearPhaseFftSpec() { return Fft().spec; }

bool DesignLinearPhaseCrossover(NLinearPhaseCrossover& crossover, int32_t bandCount, const double* frequencies,
                                double sampleRate, bool fixedQ) {
    bandCount = std::clamp(bandCount, 1, CrossoverMaxBands);
    crossover.bandCount = bandCount;
    crossover.serial = NextSerial();
    if (bandCount < 2) return true;
    if (Fft().spec == nullptr) return false;
    std::vector<unsigned char> work(static_cast<size_t>(Fft().workBytes) + 1);
    std::vector<float> lowPass(static_cast<size_t>(CrossoverMaxPoints) * LinearPhaseTaps);
    std::vector<float> complement(LinearPhaseTaps);
    std::vector<float> factor(LinearPhaseFftSize);
    const int32_t points = bandCount - 1;
    int32_t centre = 0;
    for (int32_t i = 0; i < points; ++i) {
        const double f = ClampFrequency(frequencies[i], sampleRate);
        centre = DesignWindowedSincLowPass(&lowPass[i * LinearPhaseTaps], f, sampleRate, 1024, fixedQ ? f : 0.0) / 2;
    }
    // The complement of low-pass i: the centred unit impulse minus it.
    auto complementOf = [&](int32_t i) {
        const float* lp = &lowPass[i * LinearPhaseTaps];
        for (int32_t k = 0; k < LinearPhaseTaps; ++k) complement[k] = -lp[k];
        complement[centre] += 1.0f;
        return complement.data();
    };
    for (int32_t b = 0; b < bandCount; ++b) {
        float* spectrum = &crossover.spectra[static_cast<size_t>(b) * LinearPhaseFftSize];
        if (b < points) {
            ZeroPaddedSpectrum(&lowPass[b * LinearPhaseTaps], spectrum, work.data());
            if (b > 0) {
                ZeroPaddedSpectrum(complementOf(b - 1), factor.data(), work.data());
                MultiplyPacked(spectrum, factor.data());
            }
        } else {
            ZeroPaddedSpectrum(complementOf(points - 1), spectrum, work.data());
        }
    }
    return true;
}

NCrossoverChannelState::NCrossoverChannelState() = default;

NCrossoverChannelState::~NCrossoverChannelState() { ReleaseStates(); }

void NCrossoverChannelState::ReleaseStates() noexcept {
    auto release = [](ChainSlot& slot) {
        for (Section& s : slot.sections) {
            if (s.state != nullptr) VecIirFreeF64(s.state);
            s.state = nullptr;
            s.serial = 0;
        }
    };
    for (auto& band : bandSlots_)
        for (ChainSlot& slot : band) release(slot);
    for (ChainSlot& slot : allPassSlots_) release(slot);
    for (ChainSlot& slot : bypassSlots_) release(slot);
    prepared_ = false;
}

bool NCrossoverChannelState::Prepare(int32_t maxBlock) {
    ReleaseStates();
    maxBlock_ = std::max(maxBlock, 1);
    const double passThrough[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    auto create = [&](ChainSlot& slot) {
        for (Section& s : slot.sections)
            if (VecIirCreateBiquadF64(&s.state, passThrough, 1, nullptr) != VecOk) {
                s.state = nullptr;
                return false;
            }
        return true;
    };
    // Only the chain applications some layout reaches: band b runs H(b - 1) when b > 0 and L(b) ..
    // L(4); the carried all-pass signal runs A(0) .. A(3).
    for (int32_t b = 0; b < CrossoverMaxBands; ++b)
        for (int32_t k = 0; k < 2 + 2 * CrossoverMaxPoints; ++k) {
            const bool reached = k < 2 ? b > 0 : k - 2 < 2 * (CrossoverMaxPoints - b);
            if (reached && !create(bandSlots_[b][k])) return false;
        }
    for (int32_t i = 0; i + 1 < CrossoverMaxPoints; ++i)
        if (!create(allPassSlots_[i])) return false;
    for (ChainSlot& slot : bypassSlots_)
        if (!create(slot)) return false;
    if (LinearPhaseFftSpec() == nullptr) return false;
    scratch_.assign(maxBlock_, 0.0);
    bypassBuffer_.assign(maxBlock_, 0.0);
    for (LinearBand& band : linear_) {
        band.input.assign(LinearPhaseHop, 0.0f);
        band.output.assign(LinearPhaseHop, 0.0f);
        band.overlap.assign(LinearPhaseHop, 0.0f);
    }
    for (NSampleDelayLine& d : delay_) d.SetLength(LinearPhaseBandDelay);
    frame_.assign(LinearPhaseFftSize, 0.0f);
    work_.assign(static_cast<size_t>(Fft().workBytes) + 1, 0);
    prepared_ = true;
    Reset();
    return true;
}

void NCrossoverChannelState::Reset() noexcept {
    auto clear = [](ChainSlot& slot) {
        for (Section& s : slot.sections)
            if (s.state != nullptr)
                std::memset(s.state->delayLine, 0, sizeof(double) * static_cast<size_t>(s.state->delayLength));
    };
    for (auto& band : bandSlots_)
        for (ChainSlot& slot : band) clear(slot);
    for (ChainSlot& slot : allPassSlots_) clear(slot);
    for (ChainSlot& slot : bypassSlots_) clear(slot);
    for (LinearBand& band : linear_) {
        std::fill(band.output.begin(), band.output.end(), 0.0f);
        std::fill(band.overlap.begin(), band.overlap.end(), 0.0f);
        band.filled = 0;
        band.read = 0;
    }
    for (NSampleDelayLine& d : delay_) d.Clear();
}

namespace {
enum ChainKind : int32_t { KindLow = 0, KindHigh = 1, KindAll = 2 };
}

void NCrossoverChannelState::RunChain(const NAnalogCrossover& crossover, int32_t kind, int32_t point,
                                      ChainSlot* const* slots, const double* const* inputs, double* const* outputs,
                                      int32_t lanes, int32_t n) noexcept {
    const NCrossoverChain& chain = kind == KindLow    ? crossover.lowPass[point]
                                   : kind == KindHigh ? crossover.highPass[point]
                                                      : crossover.allPass[point];
    const double* source[2] = {inputs[0], lanes > 1 ? inputs[1] : nullptr};
    for (int32_t k = 0; k < chain.count; ++k) {
        for (int32_t c = 0; c < lanes; ++c) {
            Section& s = slots[c]->sections[k];
            if (s.serial != crossover.serial) {
                const Biquad& q = chain.sections[k];
                const double taps[6] = {q.b0, q.b1, q.b2, 1.0, -q.negA1, -q.negA2};
                VecIirSetTapsF64(taps, s.state);
                s.serial = crossover.serial;
            }
        }
        if (lanes == 2) {
            VecIirFilterPairF64(source[0], outputs[0], slots[0]->sections[k].state, source[1], outputs[1],
                                slots[1]->sections[k].state, n, Epsilon);
        } else {
            VecIirFilterF64(source[0], outputs[0], n, slots[0]->sections[k].state);
            VecAddConstInPlaceF64(Epsilon, outputs[0], n);
        }
        for (int32_t c = 0; c < lanes; ++c) source[c] = outputs[c];
    }
    if (chain.count == 0)
        for (int32_t c = 0; c < lanes; ++c)
            if (outputs[c] != inputs[c]) VecCopyF64(inputs[c], outputs[c], n);
}

void NCrossoverChannelState::ExtractAnalogBand(const NAnalogCrossover& crossover, int32_t band, const double* input,
                                               double* output, int32_t n) noexcept {
    if (!prepared_ || n < 1 || n > maxBlock_) return;
    NCrossoverChannelState* states[1] = {this};
    ExtractAnalogBands(crossover, band, states, &input, &output, 1, n);
}

void NCrossoverChannelState::ExtractAnalogBandPair(const NAnalogCrossover& crossover, int32_t band,
                                                   NCrossoverChannelState& other, const double* input, double* output,
                                                   const double* otherInput, double* otherOutput, int32_t n) noexcept {
    if (!other.prepared_ || n > other.maxBlock_) {
        ExtractAnalogBand(crossover, band, input, output, n);
        return;
    }
    if (!prepared_ || n < 1 || n > maxBlock_) {
        other.ExtractAnalogBand(crossover, band, otherInput, otherOutput, n);
        return;
    }
    NCrossoverChannelState* states[2] = {this, &other};
    const double* inputs[2] = {input, otherInput};
    double* outputs[2] = {output, otherOutput};
    ExtractAnalogBands(crossover, band, states, inputs, outputs, 2, n);
}

void NCrossoverChannelState::ExtractAnalogBands(const NAnalogCrossover& crossover, int32_t band,
                                                NCrossoverChannelState* const* states, const double* const* inputs,
                                                double* const* outputs, int32_t lanes, int32_t n) noexcept {
    const int32_t count = crossover.bandCount;
    if (count < 2) {
        for (int32_t c = 0; c < lanes; ++c)
            if (outputs[c] != inputs[c]) VecCopyF64(inputs[c], outputs[c], n);
        return;
    }
    ChainSlot* slots[2] = {};
    const double* s[2] = {inputs[0], lanes > 1 ? inputs[1] : nullptr};
    if (band >= 2) {
        // The all-pass part of the upper bands is carried in each channel's scratch from band to band.
        double* scratch[2] = {};
        const double* carried[2] = {};
        for (int32_t c = 0; c < lanes; ++c) {
            slots[c] = &states[c]->allPassSlots_[band - 2];
            scratch[c] = states[c]->scratch_.data();
            carried[c] = band == 2 ? inputs[c] : scratch[c];
        }
        RunChain(crossover, KindAll, band - 2, slots, carried, scratch, lanes, n);
        for (int32_t c = 0; c < lanes; ++c) s[c] = scratch[c];
    }
    const int32_t reps = crossover.mode == Crossover12dB ? 1 : 2;
    auto run = [&](int32_t kind, int32_t point, int32_t slot) {
        for (int32_t c = 0; c < lanes; ++c) slots[c] = &states[c]->bandSlots_[band][slot];
        RunChain(crossover, kind, point, slots, s, outputs, lanes, n);
        for (int32_t c = 0; c < lanes; ++c) s[c] = outputs[c];
    };
    bool filtered = false;
    if (band > 0) {
        for (int32_t r = 0; r < reps; ++r) run(KindHigh, band - 1, r);
        filtered = true;
    }
    for (int32_t i = band; i <= count - 2; ++i) {
        for (int32_t r = 0; r < reps; ++r) run(KindLow, i, 2 + 2 * (i - band) + r);
        filtered = true;
    }
    for (int32_t c = 0; c < lanes; ++c) {
        if (!filtered && outputs[c] != s[c]) VecCopyF64(s[c], outputs[c], n);
        if (crossover.mode == Crossover12dB && (band & 1) != 0) VecMulConstF64(outputs[c], -1.0, outputs[c], n);
    }
}

void NCrossoverChannelState::FilterBypass(const NAnalogCrossover& crossover, float* samples, int32_t n) noexcept {
    const int32_t count = crossover.bandCount;
    if (!prepared_ || count < 2 || n < 1) return;
    for (int32_t done = 0; done < n;) {
        const int32_t m = std::min(n - done, maxBlock_);
        double* buffer = bypassBuffer_.data();
        VecConvertF32ToF64(samples + done, buffer, m);
        for (int32_t i = 0; i + 1 < count; ++i) {
            ChainSlot* slot = &bypassSlots_[i];
            RunChain(crossover, KindAll, i, &slot, &buffer, &buffer, 1, m);
        }
        if (crossover.mode == Crossover12dB && (count & 1) == 0) VecMulConstF64(buffer, -1.0, buffer, m);
        VecConvertF64ToF32(buffer, samples + done, m);
        done += m;
    }
}

void NCrossoverChannelState::ExtractLinearPhaseBand(const NLinearPhaseCrossover& crossover, int32_t band,
                                                    const float* input, float* output, int32_t n) noexcept {
    if (!prepared_ || n < 1) return;
    LinearBand& state = linear_[band];
    const float* spectrum = &crossover.spectra[static_cast<size_t>(band) * LinearPhaseFftSize];
    const float scale = 1.0f / LinearPhaseFftSize;
    for (int32_t done = 0; done < n;) {
        // Input and output advance together: the output holds the hop computed from the previous
        // input hop (zeros at first), read out while the next one is collected.
        const int32_t m = std::min(n - done, LinearPhaseHop - state.filled);
        std::memcpy(state.input.data() + state.filled, input + done, sizeof(float) * m);
        std::memcpy(output + done, state.output.data() + state.read, sizeof(float) * m);
        state.filled += m;
        state.read += m;
        done += m;
        if (state.filled < LinearPhaseHop) continue;
        float* frame = frame_.data();
        std::memcpy(frame, state.input.data(), sizeof(float) * LinearPhaseHop);
        std::memset(frame + LinearPhaseHop, 0, sizeof(float) * LinearPhaseHop);
        VecFftRealForward(frame, LinearPhaseFftSpec(), work_.data());
        VecAddConstInPlaceF32(static_cast<float>(Epsilon), frame, LinearPhaseFftSize);
        MultiplyPacked(frame, spectrum);
        VecFftRealInverse(frame, LinearPhaseFftSpec(), work_.data());
        VecMulConstInPlaceF32(scale, frame, LinearPhaseFftSize);
        VecAddF32(frame, state.overlap.data(), state.output.data(), LinearPhaseHop);
        std::memcpy(state.overlap.data(), frame + LinearPhaseHop, sizeof(float) * LinearPhaseHop);
        state.filled = 0;
        state.read = 0;
    }
    // Band 0 and the top band are half as long as the middle ones: they wait for them.
    const int32_t line = band == 0 ? 0 : band == crossover.bandCount - 1 ? 1 : -1;
    if (line < 0) return;
    delay_[line].Process(output, output, n);
}

// ---- Delay line --------------------------------------------------------------------------------------

void NSampleDelayLine::SetLength(int32_t length) {
    length = std::max(length, 0);
    if (length == length_) return;
    std::vector<float> stored(static_cast<size_t>(length_));
    for (int32_t i = 0; i < length_; ++i) stored[i] = Stored(i);
    int32_t capacity = 1;
    while (capacity < length) capacity *= 2;
    std::vector<float> resized;
    resized.reserve(static_cast<size_t>(capacity));
    resized.assign(static_cast<size_t>(length), 0.0f);
    if (length_ == 1) {
        std::fill(resized.begin(), resized.end(), stored[0]);
    } else if (length_ > 1) {
        // Sample i of the new line sits at i (old - 1) / (new - 1) of the old one.
        const double step = length > 1 ? static_cast<double>(length_ - 1) / (length - 1) : 0.0;
        for (int32_t i = 0; i < length; ++i) {
            const double x = i * step;
            const int32_t k = std::min(static_cast<int32_t>(x), length_ - 2);
            const double t = x - k;
            resized[i] = static_cast<float>(stored[k] + (stored[k + 1] - stored[k]) * t);
        }
    }
    buffer_ = std::move(resized);
    length_ = length;
    position_ = 0;
}

void NSampleDelayLine::Clear() noexcept {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    position_ = 0;
}

void NSampleDelayLine::Process(const float* input, float* output, int32_t n) noexcept {
    if (length_ == 0) {
        if (output != input) std::memmove(output, input, sizeof(float) * static_cast<size_t>(std::max(n, 0)));
        return;
    }
    float* line = buffer_.data();
    int32_t position = position_;
    for (int32_t i = 0; i < n; ++i) {
        const float x = input[i];
        output[i] = line[position];
        line[position] = x;
        if (++position == length_) position = 0;
    }
    position_ = position;
}
