#include "audio/dynamics/NDynamicsSideChain.h"

#include <cmath>
#include <utility>

#include "streams/xml/NXMLItem.h"
#include "vector/basic/VecBasic.h"
#include "vector/sse/VecSseRoutines.h"

using NAudioFilters::Biquad;
using State = NDynamicsSideChainChannel::FilterState;

namespace {

constexpr double SideChainTwoPi = 6.283185307179586;
// Spectral smoothing works through its work buffers in pieces of this length, held on the stack: buffers
// grown to the block length would allocate on the audio thread whenever a longer block arrives.
constexpr int32_t SmoothingChunk = 256;

// dst = src k, and dst += src k: the hand-written routines when the processor has SSE, else the same
// formula in a plain loop. SideChainAddScaled is also known as AddScaledBlock, the effect engine's scaled
// addition: that one lives in the library built on this one, which this file cannot call.
void SideChainMulConst(float* dst, const float* src, int32_t count, float k) noexcept {
    if (CpuHasSse) {
        SseMulConstF32(dst, src, count, k);
        return;
    }
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i] * k;
}

void SideChainAddScaled(float* dst, const float* src, int32_t count, float k) noexcept {
    if (CpuHasSse) {
        SseAddScaledF32(dst, src, count, k);
        return;
    }
    for (int32_t i = 0; i < count; ++i) dst[i] += src[i] * k;
}

void Design(Biquad& s, int32_t type, double f, double fs, double q, double gainDb) {
    const double w0 = SideChainTwoPi * f / fs;
    s.type = type;
    s.gain = gainDb;
    s.frequency = f;
    s.sampleRate = fs;
    s.q = q;
    s.cosW0 = std::cos(w0);
    s.alpha = std::sin(w0) / (2.0 * q);
    s.ComputeCoefficients(std::pow(10.0, gainDb * 0.5 * 0.05));
}

double LimitFinite(double v, double lo, double hi, double fallback) {
    if (!(v == v)) return fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

void NDynamicsSideChain::SetDefaults() {
    EnabledSideChain = false;
    SideChainMinF = 20.0;
    SideChainMaxF = 20000.0;
    SideChainResonance = 0.707;
    SideChainMaxQ = 0.5;
    DynamicsPsychoAcousticPrefiltering = false;
    ThreePhaseFiltering = false;
    SideChainEqEnabled = false;
}

void NDynamicsSideChain::SetSampleRate(double fs) {
    sampleRate = fs;
    static const struct {
        int32_t type;
        double q, log10f, gain;
    } rows[4] = {{NAudioFilters::HighPass, 0.273167, 1.973123, 0.0},
                 {NAudioFilters::LowShelf, 0.457839, 1.347759, -17.494531},
                 {NAudioFilters::Peak, 2.248291, 3.137128, -3.0},
                 {NAudioFilters::HighShelf, 0.41, 3.805944, 13.152}};
    for (int32_t i = 0; i < 4; ++i) {
        const double f = std::pow(10.0, rows[i].log10f);
        if (f > fs * 0.5) {
            psychoAcousticFilter[i].SetPassThrough();
        } else {
            Design(psychoAcousticFilter[i], rows[i].type, f, fs, rows[i].q, rows[i].gain);
        }
    }
    // The all-pass bank's filter i is sections 2i and 2i + 1: the first sections run as chain S, the
    // second ones as chain D. Counters keep rising so that running states see the new design.
    Biquad bank[NAudioFilters::AllPassBankSections];
    NAudioFilters::SetupAllPassFilterBank(bank, fs, 0);
    for (int32_t i = 0; i < NAudioFilters::AllPassBankSections; ++i) {
        Biquad& section = phaseSplitter[i % 2 == 0 ? i / 2 : 4 + i / 2];
        const int32_t counter = section.changeCounter;
        section = bank[i];
        section.changeCounter = counter + 1;
    }
    SideChainEq.sampleRate = fs;
    SideChainEq.bandGainScale = 1.0f;
    SideChainEq.Update();
    // The host learns the equalizer's values anew only where they change from here on.
    SideChainEq.automation.RefreshLastValues();
}

void NDynamicsSideChain::UpdateBandLimitFilters(double fs) {
    sampleRate = fs;
    lowPassOn = highPassOn = false;
    if (!EnabledSideChain) return;
    // Designs at or above half the rate would be unstable: a low-pass there passes the whole band
    // anyway and stays off, a high-pass is moved below it.
    const double highest = 0.45 * fs;
    lowPassOn = std::fabs(SideChainMaxF - 20000.0) >= 1.0 && SideChainMaxF < 0.5 * fs;
    highPassOn = std::fabs(SideChainMinF - 20.0) >= 1.0;
    if (lowPassOn) Design(lowPass, NAudioFilters::LowPass, SideChainMaxF, fs, SideChainResonance, 0.0);
    if (highPassOn) {
        Design(highPass, NAudioFilters::HighPass, SideChainMinF < highest ? SideChainMinF : highest, fs, SideChainMaxQ,
               0.0);
    }
}

bool NDynamicsSideChain::IsActive() const noexcept {
    return DynamicsPsychoAcousticPrefiltering || ThreePhaseFiltering || SideChainEqEnabled || lowPassOn || highPassOn;
}

void NDynamicsSideChain::RunChain(State* states, const Biquad* sections, int32_t n, const float* in, float* out,
                                  int32_t count) noexcept {
    for (int32_t i = 0; i < n; ++i) {
        if (NEqualizerProcessor::RunSection(states[i], sections[i], in, out, count)) in = out;
    }
    if (in != out && count > 0) VecAssertDone(VecCopyF32(in, out, count));
}

void NDynamicsSideChain::ProcessChannel(NDynamicsSideChainChannel& ch, const float* in, float* out,
                                        int32_t count) noexcept {
    if (count < 1) return;
    const float* cur = in;
    auto section = [&](State& st, const Biquad& s) {
        if (NEqualizerProcessor::RunSection(st, s, cur, out, count)) cur = out;
    };
    if (DynamicsPsychoAcousticPrefiltering) {
        for (int32_t i = 0; i < 4; ++i) section(ch.psychoAcoustic[i], psychoAcousticFilter[i]);
    }
    if (lowPassOn) section(ch.lowPass, lowPass);
    if (highPassOn) section(ch.highPass, highPass);
    if (SideChainEqEnabled) {
        SideChainEq.Process(ch.equalizer, cur, out, count);
        cur = out;
    }
    if (ThreePhaseFiltering) {
        float s[SmoothingChunk], d[SmoothingChunk];
        for (int32_t at = 0; at < count; at += SmoothingChunk) {
            const int32_t n = count - at < SmoothingChunk ? count - at : SmoothingChunk;
            RunChain(ch.phaseSplitter, phaseSplitter, 4, cur + at, s, n);
            RunChain(ch.phaseSplitter + 4, phaseSplitter + 4, 4, cur + at, d, n);
            QuadratureMagnitude(s, d, out + at, n);
        }
        cur = out;
    }
    if (cur != out && count > 0) VecAssertDone(VecCopyF32(cur, out, count));
}

void NDynamicsSideChain::QuadratureMagnitude(const float* i, const float* q, float* out, int32_t count) noexcept {
    const float a = static_cast<float>(std::sin(3.141592653589793 / 4));
    const float b = static_cast<float>(std::cos(3.141592653589793 / 4));
    const float c = static_cast<float>(std::sin(3.0 * 3.141592653589793 / 4));
    const float e = static_cast<float>(std::cos(3.0 * 3.141592653589793 / 4));
    // Block by block: m = |a i + b q|, m += |c i + e q|, m += |i|, m += |q|, out = m 0.35355338. The inputs
    // are read to the end before out is written, so out may be one of them.
    float m[SmoothingChunk], t[SmoothingChunk];
    for (int32_t at = 0; at < count; at += SmoothingChunk) {
        const int32_t n = count - at < SmoothingChunk ? count - at : SmoothingChunk;
        SideChainMulConst(m, i + at, n, a);
        SideChainAddScaled(m, q + at, n, b);
        VecAssertDone(VecAbsInPlaceF32(m, n));
        SideChainMulConst(t, i + at, n, c);
        SideChainAddScaled(t, q + at, n, e);
        VecAssertDone(VecAbsInPlaceF32(t, n));
        VecAssertDone(VecAddInPlaceF32(t, m, n));
        VecAssertDone(VecAbsF32(i + at, t, n));
        VecAssertDone(VecAddInPlaceF32(t, m, n));
        VecAssertDone(VecAbsF32(q + at, t, n));
        VecAssertDone(VecAddInPlaceF32(t, m, n));
        SideChainMulConst(out + at, m, n, 0.35355338f);
    }
}

bool NDynamicsSideChain::PrepareChannel(NDynamicsSideChainChannel& ch) {
    const Biquad pass;
    auto prepare = [&](State* records, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            float x = 0.0f;
            if (!records[i].mixedState && !NEqualizerProcessor::RunSection(records[i], pass, &x, &x, 1)) return false;
            // Loaded by the first section that arrives, whatever its counter.
            records[i].mixedVersion = -1;
        }
        return true;
    };
    return prepare(&ch.lowPass, 1) && prepare(&ch.highPass, 1) && prepare(ch.psychoAcoustic, 4) &&
           prepare(ch.phaseSplitter, 8) && NEqualizerProcessor::PrepareStates(ch.equalizer);
}

void NDynamicsSideChain::ResetChannel(NDynamicsSideChainChannel& ch) {
    auto release = [](State* records, int32_t n) {
        for (int32_t i = 0; i < n; ++i) NEqualizerProcessor::FreeFilterState(records[i]);
    };
    release(&ch.lowPass, 1);
    release(&ch.highPass, 1);
    release(ch.psychoAcoustic, 4);
    release(ch.phaseSplitter, 8);
    NEqualizerProcessor::FreeFilterStates(ch.equalizer);
}

void NDynamicsSideChain::StoreSettings(const NStorage& storage, bool includeBandLimits) {
    NXMLItem& item = *storage.item;
    auto flag = [&](const char* key, bool& v) {
        const NString k(key);
        if (storage.saving) {
            item.SetIntegerAttribute(k, v ? 1 : 0);
        } else if (item.HasAttribute(k)) {
            v = item.GetAttribute().ToInteger(10) != 0;
        }
    };
    auto number = [&](const char* key, double& v) {
        const NString k(key);
        if (storage.saving) {
            item.SetAttribute(k, NString::FormatDouble(v, 12));
        } else if (item.HasAttribute(k)) {
            v = item.GetAttribute().ToDouble();
        }
    };
    flag("EnabledSideChain", EnabledSideChain);
    if (includeBandLimits) {
        number("SideChainMinF", SideChainMinF);
        number("SideChainMaxF", SideChainMaxF);
        number("SideChainResonance", SideChainResonance);
        number("SideChainMaxQ", SideChainMaxQ);
        if (!storage.saving) {
            // Outside input: the designs need a frequency inside the audio band and a Q above 0.
            SideChainMinF = LimitFinite(SideChainMinF, 20.0, 20000.0, 20.0);
            SideChainMaxF = LimitFinite(SideChainMaxF, 20.0, 20000.0, 20000.0);
            SideChainResonance = LimitFinite(SideChainResonance, 0.05, 20.0, 0.707);
            SideChainMaxQ = LimitFinite(SideChainMaxQ, 0.05, 20.0, 0.5);
        }
    }
    flag("DynamicsPsychoAcousticPrefiltering", DynamicsPsychoAcousticPrefiltering);
    flag("ThreePhaseFiltering", ThreePhaseFiltering);
    flag("SideChainEqEnabled", SideChainEqEnabled);
    SideChainEq.Store({storage.saving, item.GetOrAddSubItem(NString("SideChainEq"))});
}

namespace {

template <class Areas>
void CopyAreaScalars(Areas& to, const Areas& from) noexcept {
    to.rowHeight = from.rowHeight;
    to.fromTop = from.fromTop;
    to.invertRows = from.invertRows;
    to.maximizeRows = from.maximizeRows;
    to.alpha = from.alpha;
}

}  // namespace

void NDynamicsSideChain::CopySettingsFrom(const NDynamicsSideChain& other) {
    CopyAreaItemsFrom(other);
    TakeSettingsExceptAreaItems(other);
}

void NDynamicsSideChain::CopyAreaItemsFrom(const NDynamicsSideChain& other) {
    NList<NEqualizerBase::AreaItem> items;
    {
        NSynchronizerHolder hold(&const_cast<NDynamicsSideChain&>(other).SideChainEq.areas.lock);
        items = other.SideChainEq.areas.items;
    }
    NSynchronizerHolder hold(&SideChainEq.areas.lock);
    std::swap(SideChainEq.areas.items, items);
}

void NDynamicsSideChain::TakeSettings(NDynamicsSideChain& other) noexcept {
    {
        NSynchronizerHolder hold(&SideChainEq.areas.lock);
        NSynchronizerHolder holdOther(&other.SideChainEq.areas.lock);
        std::swap(SideChainEq.areas.items, other.SideChainEq.areas.items);
    }
    TakeSettingsExceptAreaItems(other);
}

void NDynamicsSideChain::TakeSettingsExceptAreaItems(const NDynamicsSideChain& other) noexcept {
    EnabledSideChain = other.EnabledSideChain;
    SideChainMinF = other.SideChainMinF;
    SideChainMaxF = other.SideChainMaxF;
    SideChainResonance = other.SideChainResonance;
    SideChainMaxQ = other.SideChainMaxQ;
    DynamicsPsychoAcousticPrefiltering = other.DynamicsPsychoAcousticPrefiltering;
    ThreePhaseFiltering = other.ThreePhaseFiltering;
    SideChainEqEnabled = other.SideChainEqEnabled;
    NEqualizerBase& eq = SideChainEq;
    const NEqualizerBase& from = other.SideChainEq;
    for (int32_t i = 0; i < EqualizerBandCount; ++i) eq.bands[i] = from.bands[i];
    eq.autoListenEnabled = from.autoListenEnabled;
    eq.highPassType = from.highPassType;
    eq.lowPassType = from.lowPassType;
    if (eq.highPassFrequency != nullptr && from.highPassFrequency != nullptr)
        *eq.highPassFrequency = *from.highPassFrequency;
    if (eq.lowPassFrequency != nullptr && from.lowPassFrequency != nullptr)
        *eq.lowPassFrequency = *from.lowPassFrequency;
    CopyAreaScalars(eq.areas, from.areas);
}
