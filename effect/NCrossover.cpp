#include "effect/NCrossover.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "core/text/NStringOperations.h"
#include "plugin/processing/NResamplerDesign.h"
#include "vector/VecStatus.h"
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

// The band spectra are those of NFIRSpectrum (the tests hold them to the bit), made here rather than
// through its records: a record owns a transform set-up beside its taps and spectrum, and the design runs
// again whenever a host moves a band limit, so six records would set up and free six transforms each
// time. The crossover keeps one transform for every band and design, and publishes the bare spectra in
// the snapshot the audio thread reads.
//
// The transform every linear-phase band shares; made once, released at exit.
struct SharedFft {
    VecFftRealSpec* spec = nullptr;
    int32_t workBytes = 0;
    SharedFft() {
        if (VecFftRealCreate(&spec, LinearPhaseFftOrder, 8, 0) != VecOk) spec = nullptr;
        if (spec != nullptr && VecFftRealGetBufferSize(spec, &workBytes) != VecOk) workBytes = 0;
    }
    ~SharedFft() {
        if (spec != nullptr) VecAssertDone(VecFftRealFree(spec));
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
    VecAssertDone(VecFftRealForward(spectrum, Fft().spec, work));
    VecAssertDone(VecAddConstInPlaceF32(static_cast<float>(Epsilon), spectrum, LinearPhaseFftSize));
}

// Multiplies two packed spectra: the DC and Nyquist values are real, the rest complex pairs.
void MultiplyPacked(float* target, const float* factor) {
    target[0] *= factor[0];
    target[1] *= factor[1];
    VecAssertDone(VecMulComplexCF32(target + 2, factor + 2, target + 2, LinearPhaseFftSize / 2 - 1));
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

NCrossoverChannelState::~NCrossoverChannelState() = default;

bool NCrossoverChannelState::Prepare(int32_t maxBlock) {
    prepared_ = false;
    maxBlock_ = std::max(maxBlock, 1);
    if (LinearPhaseFftSpec() == nullptr) return false;
    try {
        carried_.assign(static_cast<size_t>(CrossoverMaxPoints - 2) * maxBlock_, 0.0);
        bypassBuffer_.assign(maxBlock_, 0.0);
        // The bypassed signal's plan is one lane through A(0) .. A(N - 2).
        const int32_t sections[2] = {MaxPlanSections, CrossoverMaxPoints * CrossoverMaxSections};
        LanePlan* plans[2] = {&plan_, &bypassPlan_};
        for (int32_t k = 0; k < 2; ++k) {
            plans[k]->packed.assign(static_cast<size_t>(sections[k]) * VecIirLaneCoefficients, 0.0);
            plans[k]->delays.assign(static_cast<size_t>(sections[k]) * VecIirMaxLanes, nullptr);
            plans[k]->serial = 0;
            plans[k]->jobCount = 0;
        }
        for (LinearBand& band : linear_) {
            band.input.assign(LinearPhaseHop, 0.0f);
            band.output.assign(LinearPhaseHop, 0.0f);
            band.overlap.assign(LinearPhaseHop, 0.0f);
        }
        for (NSampleDelayLine& d : delay_) d.SetLength(LinearPhaseBandDelay);
        frame_.assign(LinearPhaseFftSize, 0.0f);
        work_.assign(static_cast<size_t>(Fft().workBytes) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    prepared_ = true;
    Reset();
    return true;
}

// The section memories are cleared where they are, not released: a released state would be made
// again by the next block, an allocation on the audio thread.
void NCrossoverChannelState::Reset() noexcept {
    std::memset(bandDelay_, 0, sizeof(bandDelay_));
    std::memset(allPassDelay_, 0, sizeof(allPassDelay_));
    std::memset(bypassDelay_, 0, sizeof(bypassDelay_));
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

// One application of a chain in a path, and the delay values it runs with: bandDelay_[band][slot], or
// for band -1 the carried chain's allPassDelay_[point].
struct PathChain {
    int32_t kind = KindLow;
    int32_t point = 0;
    int32_t band = 0;
    int32_t slot = 0;
};

// A path of chains through which one channel's band is made: from the input (source 0) or from the
// carried signal C(source). Its start is the level (counted in chains) from which its source exists,
// and once planned the level its first chain runs at. The path of the top band carries the all-pass
// chains: its chain j < carries writes C(j + 1) as well.
struct ChainPath {
    int32_t source = 0;
    int32_t band = 0;
    int32_t start = 0;
    int32_t count = 0;
    int32_t carries = 0;
    PathChain chains[2 * CrossoverMaxPoints];
    void Add(int32_t kind, int32_t point, int32_t delayBand, int32_t slot) {
        chains[count++] = PathChain{kind, point, delayBand, slot};
    }
};

// Where BuildPaths puts the top band's path (from three bands up).
constexpr int32_t TopPath = 2;

// The paths of bandCount bands in the order they are planned in: band 0 (L(0) .. L(N - 2)), band 1
// (H(0), L(1) .. L(N - 2)), the top band with the carried chains (A(0) .. A(N - 3), then H(N - 2)),
// then bands 2 .. N - 2 from C(b - 1) (H(b - 1), L(b) .. L(N - 2)); each chain twice in modes 1..5.
// The delay slots are those of band b's chain applications: H(b - 1) in slots 0 and 1, L(i) in slots
// 2 + 2 (i - b) and the next.
int32_t BuildPaths(int32_t bands, int32_t mode, ChainPath* paths) {
    const int32_t reps = mode == Crossover12dB ? 1 : 2;
    int32_t count = 0;
    auto lowPasses = [&](ChainPath& p, int32_t b) {
        for (int32_t i = b; i <= bands - 2; ++i)
            for (int32_t r = 0; r < reps; ++r) p.Add(KindLow, i, b, 2 + 2 * (i - b) + r);
    };
    auto highPasses = [&](ChainPath& p, int32_t b) {
        for (int32_t r = 0; r < reps; ++r) p.Add(KindHigh, b - 1, b, r);
    };
    ChainPath& low = paths[count++];
    lowPasses(low, 0);
    ChainPath& second = paths[count++];
    second.band = 1;
    highPasses(second, 1);
    lowPasses(second, 1);
    if (bands >= 3) {
        ChainPath& top = paths[count++];
        top.band = bands - 1;
        for (int32_t i = 0; i + 3 <= bands; ++i) top.Add(KindAll, i, -1, i);
        top.carries = bands - 3;
        highPasses(top, bands - 1);
        for (int32_t b = 2; b + 2 <= bands; ++b) {
            ChainPath& p = paths[count++];
            p.source = b - 1;
            p.band = b;
            p.start = b - 1;
            highPasses(p, b);
            lowPasses(p, b);
        }
    }
    return count;
}

const NCrossoverChain& ChainOf(const NAnalogCrossover& crossover, const PathChain& c) {
    return c.kind == KindLow    ? crossover.lowPass[c.point]
           : c.kind == KindHigh ? crossover.highPass[c.point]
                                : crossover.allPass[c.point];
}

}  // namespace

double* NCrossoverChannelState::DelayOf(int32_t band, int32_t slot, int32_t section) noexcept {
    return band < 0 ? allPassDelay_[slot][section] : bandDelay_[band][slot][section];
}

void NCrossoverChannelState::PlanLanes(const NAnalogCrossover& crossover, NCrossoverChannelState* other) noexcept {
    static_assert(MaxJobLanes == VecIirMaxLanes, "a job holds the lanes of one lane bank");
    LanePlan& plan = plan_;
    plan.serial = crossover.serial;
    plan.other = other;
    plan.jobCount = 0;
    const int32_t bands = crossover.bandCount;
    if (bands < 2) return;
    const int32_t perChain = crossover.lowPass[0].count;
    const int32_t channels = other != nullptr ? 2 : 1;
    NCrossoverChannelState* states[2] = {this, other};
    ChainPath paths[CrossoverMaxBands];
    const int32_t pathCount = BuildPaths(bands, crossover.mode, paths);
    // Where each path's signal is between its jobs.
    BufferRef at[CrossoverMaxBands];
    for (int32_t p = 0; p < pathCount; ++p)
        at[p] = paths[p].source == 0 ? BufferRef{BufferInput, 0, 0}
                                     : BufferRef{BufferCarried, static_cast<int8_t>(paths[p].source), 0};
    // Paths side by side in slots of `channels` lanes. The top band's path goes first: the others wait
    // for the carried signals it writes. Then each slot that frees takes the longest path that is
    // ready (its carried signal written), or waits for the first to become ready.
    const int32_t slots = VecIirMaxLanes / channels;
    int32_t slotFree[VecIirMaxLanes] = {}, slotOf[CrossoverMaxBands] = {};
    bool placed[CrossoverMaxBands] = {};
    for (int32_t done = 0; done < pathCount; ++done) {
        const int32_t slot = static_cast<int32_t>(std::min_element(slotFree, slotFree + slots) - slotFree);
        const int32_t now = slotFree[slot];
        auto better = [&](int32_t p, int32_t q) {
            const bool ready = paths[p].start <= now, otherReady = paths[q].start <= now;
            if (ready != otherReady) return ready;
            return ready ? paths[p].count > paths[q].count : paths[p].start < paths[q].start;
        };
        int32_t pick = -1;
        for (int32_t p = 0; p < pathCount; ++p) {
            if (placed[p]) continue;
            if (p == TopPath) {
                pick = p;
                break;
            }
            if (pick < 0 || better(p, pick)) pick = p;
        }
        ChainPath& path = paths[pick];
        path.start = std::max(path.start, slotFree[slot]);
        slotFree[slot] = path.start + path.count;
        slotOf[pick] = slot;
        placed[pick] = true;
    }
    // Jobs between the levels where a path starts, ends or writes a carried signal.
    int32_t cuts[2 * CrossoverMaxBands + CrossoverMaxPoints];
    int32_t cutCount = 0;
    for (int32_t p = 0; p < pathCount; ++p) {
        cuts[cutCount++] = paths[p].start;
        cuts[cutCount++] = paths[p].start + paths[p].count;
        for (int32_t j = 0; j < paths[p].carries; ++j) cuts[cutCount++] = paths[p].start + j + 1;
    }
    std::sort(cuts, cuts + cutCount);
    cutCount = static_cast<int32_t>(std::unique(cuts, cuts + cutCount) - cuts);
    int32_t first = 0;
    for (int32_t k = 0; k + 1 < cutCount; ++k) {
        const int32_t from = cuts[k], to = cuts[k + 1];
        LaneJob job;
        int32_t jobPaths[VecIirMaxLanes];
        for (int32_t slot = 0; slot < slots; ++slot)
            for (int32_t p = 0; p < pathCount; ++p) {
                const ChainPath& path = paths[p];
                if (slotOf[p] != slot || path.start > from || path.start + path.count < to) continue;
                // The last chain of the job writes a carried signal, or the signal goes on in the band.
                const int32_t last = to - 1 - path.start;
                const BufferRef target = last < path.carries
                                             ? BufferRef{BufferCarried, static_cast<int8_t>(last + 1), 0}
                                             : BufferRef{BufferBand, static_cast<int8_t>(path.band), 0};
                for (int32_t c = 0; c < channels; ++c) {
                    jobPaths[job.lanes] = p;
                    job.source[job.lanes] = at[p];
                    job.source[job.lanes].channel = static_cast<int8_t>(c);
                    job.target[job.lanes] = target;
                    job.target[job.lanes].channel = static_cast<int8_t>(c);
                    ++job.lanes;
                }
                at[p] = target;
            }
        if (job.lanes == 0) continue;
        job.sections = (to - from) * perChain;
        job.first = first;
        if (plan.jobCount == MaxPlanJobs || first + job.sections > MaxPlanSections) {
            plan.jobCount = 0;  // beyond every layout's plan: never
            return;
        }
        // Each lane's taps and delay values, section by section.
        double taps[2 * CrossoverMaxPoints * CrossoverMaxSections * VecIirMaxLanes][6];
        const double* tapRows[2 * CrossoverMaxPoints * CrossoverMaxSections * VecIirMaxLanes];
        for (int32_t q = 0; q < job.sections; ++q)
            for (int32_t l = 0; l < job.lanes; ++l) {
                const ChainPath& path = paths[jobPaths[l]];
                const PathChain& chain = path.chains[from - path.start + q / perChain];
                const int32_t i = q * job.lanes + l;
                ChainOf(crossover, chain).sections[q % perChain].GetStateTaps(taps[i]);
                tapRows[i] = taps[i];
                plan.delays[static_cast<size_t>(first) * VecIirMaxLanes + i] =
                    states[job.source[l].channel]->DelayOf(chain.band, chain.slot, q % perChain);
            }
        // Designs never give a section a0 or b0 of 0, which the packing refuses.
        if (VecIirPackLanesF64(tapRows, job.lanes, job.sections,
                               &plan.packed[static_cast<size_t>(first) * VecIirLaneCoefficients]) != VecOk) {
            plan.jobCount = 0;
            return;
        }
        plan.jobs[plan.jobCount++] = job;
        first += job.sections;
    }
}

void NCrossoverChannelState::PlanBypass(const NAnalogCrossover& crossover) noexcept {
    LanePlan& plan = bypassPlan_;
    plan.serial = crossover.serial;
    plan.other = nullptr;
    plan.jobCount = 0;
    const int32_t points = crossover.bandCount - 1;
    if (points < 1) return;
    const int32_t perChain = crossover.allPass[0].count;
    LaneJob job;
    job.lanes = 1;
    job.sections = points * perChain;
    double taps[CrossoverMaxPoints * CrossoverMaxSections][6];
    const double* tapRows[CrossoverMaxPoints * CrossoverMaxSections];
    for (int32_t q = 0; q < job.sections; ++q) {
        crossover.allPass[q / perChain].sections[q % perChain].GetStateTaps(taps[q]);
        tapRows[q] = taps[q];
        plan.delays[q] = bypassDelay_[q / perChain][q % perChain];
    }
    if (VecIirPackLanesF64(tapRows, 1, job.sections, plan.packed.data()) != VecOk) return;
    plan.jobs[0] = job;
    plan.jobCount = 1;
}

void NCrossoverChannelState::RunLanes(const LanePlan& plan, const double* const* inputs, double* const* const* outputs,
                                      int32_t n) noexcept {
    NCrossoverChannelState* states[2] = {this, plan.other};
    // The inputs are only read: no job writes to them but the bypassed signal's, in place.
    auto resolve = [&](const BufferRef& ref) -> double* {
        switch (ref.kind) {
        case BufferInput: return const_cast<double*>(inputs[ref.channel]);
        case BufferBand: return outputs[ref.channel][ref.index];
        default: return states[ref.channel]->carried_.data() + static_cast<size_t>(ref.index - 1) * maxBlock_;
        }
    };
    for (int32_t k = 0; k < plan.jobCount; ++k) {
        const LaneJob& job = plan.jobs[k];
        const double* src[VecIirMaxLanes];
        double* dst[VecIirMaxLanes];
        for (int32_t l = 0; l < job.lanes; ++l) {
            src[l] = resolve(job.source[l]);
            dst[l] = resolve(job.target[l]);
        }
        VecAssertDone(VecIirFilterLanesF64(
            src, dst, &plan.packed[static_cast<size_t>(job.first) * VecIirLaneCoefficients],
            &plan.delays[static_cast<size_t>(job.first) * VecIirMaxLanes], job.lanes, job.sections, n, Epsilon));
    }
}

void NCrossoverChannelState::ExtractBands(const NAnalogCrossover& crossover, NCrossoverChannelState* other,
                                          const double* const* inputs, double* const* const* outputs,
                                          int32_t n) noexcept {
    const int32_t bands = crossover.bandCount;
    const int32_t channels = other != nullptr ? 2 : 1;
    if (bands < 2) {
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c][0] != inputs[c]) VecAssertDone(VecCopyF64(inputs[c], outputs[c][0], n));
        return;
    }
    if (plan_.serial != crossover.serial || plan_.other != other) PlanLanes(crossover, other);
    for (int32_t done = 0; done < n;) {
        const int32_t m = std::min(n - done, static_cast<int32_t>(VecIirChunk));
        const double* in[2];
        double* bandAt[2][CrossoverMaxBands];
        double* const* out[2] = {bandAt[0], bandAt[1]};
        for (int32_t c = 0; c < channels; ++c) {
            in[c] = inputs[c] + done;
            for (int32_t b = 0; b < bands; ++b) bandAt[c][b] = outputs[c][b] + done;
        }
        RunLanes(plan_, in, out, m);
        done += m;
    }
    if (crossover.mode == Crossover12dB)
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t b = 1; b < bands; b += 2) VecAssertDone(VecMulConstF64(outputs[c][b], -1.0, outputs[c][b], n));
}

void NCrossoverChannelState::ExtractAnalogBands(const NAnalogCrossover& crossover, const double* input,
                                                double* const* outputs, int32_t n) noexcept {
    if (!prepared_ || n < 1 || n > maxBlock_) return;
    ExtractBands(crossover, nullptr, &input, &outputs, n);
}

void NCrossoverChannelState::ExtractAnalogBandsPair(const NAnalogCrossover& crossover, NCrossoverChannelState& other,
                                                    const double* input, double* const* outputs,
                                                    const double* otherInput, double* const* otherOutputs,
                                                    int32_t n) noexcept {
    if (!other.prepared_ || n > other.maxBlock_) {
        ExtractAnalogBands(crossover, input, outputs, n);
        return;
    }
    if (!prepared_ || n < 1 || n > maxBlock_) {
        other.ExtractAnalogBands(crossover, otherInput, otherOutputs, n);
        return;
    }
    const double* inputs[2] = {input, otherInput};
    double* const* bandOutputs[2] = {outputs, otherOutputs};
    ExtractBands(crossover, &other, inputs, bandOutputs, n);
}

void NCrossoverChannelState::FilterBypass(const NAnalogCrossover& crossover, float* samples, int32_t n) noexcept {
    const int32_t count = crossover.bandCount;
    if (!prepared_ || count < 2 || n < 1) return;
    if (bypassPlan_.serial != crossover.serial) PlanBypass(crossover);
    // One lane of double states through the whole chain stands for single-precision section states
    // (also known as UpdateBiquadTaps): those are made on their first use, an allocation on the audio
    // thread. The samples stay doubles between the sections, as in the band paths they are summed from.
    for (int32_t done = 0; done < n;) {
        const int32_t m = std::min(n - done, maxBlock_);
        double* buffer = bypassBuffer_.data();
        VecAssertDone(VecConvertF32ToF64(samples + done, buffer, m));
        const double* in[1] = {buffer};
        RunLanes(bypassPlan_, in, nullptr, m);
        if (crossover.mode == Crossover12dB && (count & 1) == 0) VecAssertDone(VecMulConstF64(buffer, -1.0, buffer, m));
        VecAssertDone(VecConvertF64ToF32(buffer, samples + done, m));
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
        // input hop (zeros at first), read out while the next one is collected. These fixed hops stand
        // for the band's input and output queues (also known as NArrayQueue::Read on the output queue):
        // queues grow on the audio thread, an allocation there, and these can never run short, so the
        // queue's "Not enough data in the queue." failure cannot arise.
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
        VecAssertDone(VecFftRealForward(frame, LinearPhaseFftSpec(), work_.data()));
        VecAssertDone(VecAddConstInPlaceF32(static_cast<float>(Epsilon), frame, LinearPhaseFftSize));
        MultiplyPacked(frame, spectrum);
        VecAssertDone(VecFftRealInverse(frame, LinearPhaseFftSpec(), work_.data()));
        VecAssertDone(VecMulConstInPlaceF32(scale, frame, LinearPhaseFftSize));
        VecAssertDone(VecAddF32(frame, state.overlap.data(), state.output.data(), LinearPhaseHop));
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
