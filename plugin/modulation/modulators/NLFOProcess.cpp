// The modulator's per-block step: one value per sub-block from its source,
// written through each target's curve and range into the target parameters.

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "core/threads/NLock.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/NPlugin.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/NModulationHost.h"
#include "plugin/modulation/NModulationLocks.h"
#include "vector/basic/VecBasic.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

// Added to the energy of the audio trigger so that silence never decays into denormals.
constexpr double LfoDenormalGuard = 1.0000000036274937e-15;
// Note 60 in Hz.
constexpr double ReferencePitch = 523.2511306011972;
constexpr double DefaultLowLog = 1.3010299956639813;
constexpr double DefaultHighLog = 4.301029995663981;

// NaN gives 0.
double Clamp01(double v) noexcept { return v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0; }

double Fraction(double v) noexcept { return std::isfinite(v) ? v - std::floor(v) : 0.0; }

// A transport value the host reported (negative or non-finite: none).
bool Reported(double v) noexcept { return std::isfinite(v) && v >= 0.0; }

bool Changed(double a, double b) noexcept { return !(std::fabs(a - b) < 1e-50); }

// The randomizer's hash of an integer position.
double RandomAt(uint64_t i) noexcept {
    const uint64_t v = i * 0x7f902c850237d73dULL;
    const uint64_t h = ((((v >> 18) ^ v) >> 19) ^ v) & 0xffffU;
    return static_cast<double>(h) / 65535.0;
}

// The live channels of a block: null channel pointers (a missing host channel) are left out.
int32_t LiveChannels(const float* const* inputs, int32_t channels, const float** live) noexcept {
    int32_t m = 0;
    if (inputs == nullptr) return 0;
    for (int32_t c = 0; c < channels && m < NLFO::Channels; ++c)
        if (inputs[c] != nullptr) live[m++] = inputs[c];
    return m;
}

// dst[j] = sum over the channels of their squared samples (zeros without channels).
void SumOfSquares(const float* const* channels, int32_t m, float* dst, int32_t count) noexcept {
    if (m == 0) {
        VecAssertDone(VecZeroF32(dst, count));
        return;
    }
    VecAssertDone(VecSqrF32(channels[0], dst, count));
    for (int32_t c = 1; c < m; ++c) VecAssertDone(VecAddProductF32(channels[c], channels[c], dst, count));
}

}  // namespace

void NLFO::SyncTargetRanges() {
    NSynchronizerHolder hold(GetModulatorLock());
    SyncTargetDescriptions();
}

void NLFO::TriggerNote(bool noteOn) noexcept {
    EnvelopeBlock& e = envelope;
    if (noteOn) {
        if (e.heldNotes == 0) e.midiEnvelope.Retrigger(e.noteTimes[0], e.noteTimes[1], 0.0);
        ++e.heldNotes;
    } else if (e.heldNotes > 0) {
        if (--e.heldNotes == 0) e.midiEnvelope.Release(e.noteTimes[0], e.noteTimes[1]);
    }
}

void NLFO::GrowScratch(int32_t count) {
    size_t size = 1;
    while (size < static_cast<size_t>(count)) size <<= 1;
    if (detection_.size() >= size) return;
    // detection_ grows last: its size vouches for every buffer, also after a failed growth.
    for (std::vector<float>& buffer : scratch_)
        if (buffer.size() < size) buffer.resize(size);
    detection_.resize(size);
}

double NLFO::Project(bool project, double level, double phaseShift, double intervalSize) const noexcept {
    if (project) return ReadWaveTable(shape.Table(), level * intervalSize + phaseShift);
    const double out = 2.0 * level - 1.0;
    return out < -1.0 ? -1.0 : (out > 1.0 ? 1.0 : out);
}

void NLFO::ProcessBlock(NModulationHost& host, const NHostTimeInfo& time, const float* const* inputs, int32_t count,
                        int32_t channels) {
    SyncTargetRanges();
    const int32_t n = count > 0 ? count : 0;
    bool audio = true;
    try {
        GrowScratch(n);
    } catch (const std::bad_alloc&) {
        audio = false;  // no room to analyse: the audio sources hold this block
    }

    double f = 0.0;
    if (automationRead && !automationWrite) {
        f = 2.0 * automatedValue.v.f.value - 1.0;
    } else {
        const double rate = sampleRate > 0.0 ? sampleRate : FallbackSampleRate;
        double increment = frequency.v.f.value / rate;
        if (hiSpeed) increment *= 10.0;
        if (phaseSyncGroup >= 1 && phaseSyncGroup <= MaxPhaseSyncGroup) {
            if (NProcessingState* state = host.PhaseSyncState())
                state->SyncPhase(phaseSyncGroup - 1, phase, increment, n);
        }
        // A tempo of 0 is a host that knows none: taken as a tempo, every synchronised modulator would
        // stand still instead of running at its own rate.
        if (hostSync.Enabled && Reported(time.tempo) && time.tempo > 0.0) {
            const double cycles = hostSync.NoteFactor;
            increment = time.tempo / (240.0 * rate) * cycles;
            // A MIDI reset owns the phase; the tempo still sets the rate.
            if (Reported(time.songPosition) && !midiResetEnabled)
                phase = Fraction(time.songPosition * cycles / 4.0 + hostSync.Phase);
        }
        if (!(phase >= 0.0 && phase < 1.0)) phase = Fraction(phase);
        if (!std::isfinite(increment)) increment = 0.0;

        const double h = ReadWaveTable(shape.Table(), phase);
        phase += static_cast<double>(n) * increment;
        if (phase >= 1.0) phase = std::fmod(phase, 1.0);
        if (!(phase >= 0.0)) phase = Fraction(phase);

        const float* live[Channels] = {};
        int32_t m = 0;
        if (audio) {
            const bool sideChainInput =
                SwitchOn(sideChain) && (mode == LFOEnvelope || mode == LFOMIDIEnvelope || mode == LFOPitch);
            // The side chain is the second group of eight, as many channels as the first; a plug-in
            // without that group has no pointers there to read, and the modulator hears silence.
            if (!sideChainInput)
                m = LiveChannels(inputs, channels, live);
            else if (inputs != nullptr && host.HasSideChainInputs())
                m = LiveChannels(inputs + Channels, channels, live);
        }
        auto mix = [h](const NParameterInfo& lfoModulation, double out) {
            const double share = lfoModulation.v.f.value;
            return (1.0 - share) * out + share * h;
        };
        switch (mode) {
        case LFOEnvelope: f = mix(follower.lfoModulation, FollowerOutput(live, audio ? n : 0, m)); break;
        case LFOMIDIEnvelope: f = mix(envelope.lfoModulation, EnvelopeOutput(live, n, m)); break;
        case LFORandom: f = mix(randomizer.lfoModulation, RandomOutput(time, n)); break;
        case LFOPitch: f = mix(pitch.lfoModulation, PitchOutput(live, audio ? n : 0, m)); break;
        default: f = h; break;
        }
    }
    if (!std::isfinite(f)) f = 0.0;

    if (automationWrite) {
        automatedValue.v.f.value = (f + 1.0) * 0.5;
        if (automatedValueParameter != nullptr) host.SendAutomation(automatedValueParameter);
    }

    NSynchronizerHolder hold(GetModulatorLock());
    const double position = (f + 1.0) * 0.5;
    for (int32_t i = 0; i < TargetCount(); ++i) {
        const NLFOParameter& target = TargetAt(i);
        if (!target.enabled) continue;
        const double value = MapTarget(i, position);
        if (std::isfinite(value)) host.SetParameter(target.parameterIndex, value, false);
    }
}

double NLFO::FollowerOutput(const float* const* live, int32_t count, int32_t m) noexcept {
    FollowerBlock& fb = follower;
    const double out = Project(fb.project, followerLevel, fb.phase.v.f.value, fb.intervalSize.v.f.value);
    const double rate = sampleRate > 0.0 ? sampleRate : FallbackSampleRate;

    const double wanted[3] = {fb.bandPassMin.v.f.value, fb.bandPassMax.v.f.value, fb.bandPassQ.v.f.value};
    if (Changed(wanted[0], fb.designed[0]) || Changed(wanted[1], fb.designed[1]) ||
        Changed(wanted[2], fb.designed[2])) {
        for (int32_t k = 0; k < 3; ++k) fb.designed[k] = wanted[k];
        NDynamicsSideChain& chain = fb.bandPass;
        chain.EnabledSideChain = true;
        chain.SideChainMinF = std::pow(10.0, wanted[0]);
        chain.SideChainMaxF = std::pow(10.0, wanted[1]);
        chain.SideChainResonance = wanted[2];
        chain.SideChainMaxQ = wanted[2];
        chain.UpdateBandLimitFilters(rate);
    }

    const float* source[Channels] = {};
    for (int32_t c = 0; c < m; ++c) source[c] = live[c];
    if (count > 0 && fb.statesReady && fb.bandPass.IsActive()) {
        for (int32_t c = 0; c < m; ++c) {
            fb.bandPass.ProcessChannel(fb.channels[c], live[c], scratch_[c].data(), count);
            source[c] = scratch_[c].data();
        }
    }

    double level = 0.0;
    if (fb.followerMode == FollowerDirect) {
        if (count > 0 && m > 0) {
            float lowest = std::numeric_limits<float>::infinity(), highest = -lowest;
            for (int32_t c = 0; c < m; ++c) {
                float lo = 0.0f, hi = 0.0f;
                VecAssertDone(VecMinMaxF32(source[c], count, &lo, &hi));
                lowest = std::min(lowest, lo);
                highest = std::max(highest, hi);
            }
            level = 0.5 * (static_cast<double>(lowest) + static_cast<double>(highest));
        }
    } else {
        // Without samples the detector has nothing to follow: the level stays.
        if (count == 0 || fb.state.follower == nullptr) return out;
        float* d = detection_.data();
        SumOfSquares(source, m, d, count);
        if (fb.maximize) {
            const float threshold = static_cast<float>(fb.threshold.v.f.value);
            for (int32_t j = 0; j < count; ++j) d[j] = d[j] >= threshold ? 1.0f : 0.0f;
        }
        if (m > 1) {
            const float share = 1.0f / static_cast<float>(m);
            if (CpuHasSse) {
                SseMulConstInPlaceF32(d, count, share);
            } else {
                for (int32_t j = 0; j < count; ++j) d[j] *= share;
            }
        }
        fb.detector.ProcessBlock(fb.state, d, count);
        level = d[count - 1];
    }

    const double levelMin = fb.levelMin.v.f.value;
    const double levelMax = std::max(fb.levelMax.v.f.value, levelMin + 1.0);
    const double w = std::pow(10.0, levelMin / 20.0);
    const double a = std::pow(10.0, levelMax / 20.0);
    switch (fb.followerMode) {
    case FollowerSquared: level = std::sqrt(Clamp01((level - w) / (a - w))); break;
    case FollowerLogarithmic:
        level = Clamp01((20.0 * std::log10(std::min(std::max(level, w), a)) - levelMin) / (levelMax - levelMin));
        break;
    case FollowerDirect: level = Clamp01((level + w) / (a + w)); break;
    default: level = Clamp01((level - w) / (a - w)); break;
    }
    followerLevel = level;
    return out;
}

double NLFO::EnvelopeOutput(const float* const* live, int32_t count, int32_t m) noexcept {
    EnvelopeBlock& e = envelope;
    NADSR& adsr = e.midiEnvelope;
    int32_t changeAt = -1;
    if (e.envelopeMode == EnvelopeAudio) {
        const double rate = sampleRate > 0.0 ? sampleRate : FallbackSampleRate;
        const double length = e.rmsLength.v.f.value * rate;
        const double c = std::fabs(length) < 1e-50 ? 0.0 : std::exp(-1.0 / length);
        e.smoothing[0] = 1.0 - c;
        e.smoothing[1] = c;
        const int32_t gateBefore = e.gate;
        // Without room to analyse (a failed growth) the gate stays as it is.
        if (count > 0 && static_cast<size_t>(count) <= detection_.size()) {
            float* d = detection_.data();
            SumOfSquares(live, m, d, count);
            const double on = e.thresholdOn.v.f.value, off = e.thresholdOff.v.f.value;
            double energy = std::isfinite(e.energy) ? e.energy : 0.0;
            for (int32_t j = 0; j < count; ++j) {
                // A non-finite sample is taken as silence; it must not stick in the energy.
                const double x = std::isfinite(d[j]) ? static_cast<double>(d[j]) : 0.0;
                energy = c * energy + (1.0 - c) * x + LfoDenormalGuard;
                if (e.gate != 0) {
                    if (energy < off) {
                        e.gate = 0;
                        changeAt = j;
                    }
                } else if (energy > on) {
                    e.gate = 1;
                    changeAt = j;
                }
            }
            e.energy = energy;
        }
        if (e.gate == gateBefore) changeAt = -1;
    }

    double level;
    if (changeAt >= 0) {
        // The envelope runs in its old state up to the change, and in the new one after it.
        level = adsr.Advance(e.noteTimes[0], e.noteTimes[1], static_cast<double>(changeAt));
        if (e.gate != 0)
            adsr.Retrigger(e.noteTimes[0], e.noteTimes[1], 0.0);
        else
            adsr.Release(e.noteTimes[0], e.noteTimes[1]);
        adsr.Advance(e.noteTimes[0], e.noteTimes[1], static_cast<double>(count - changeAt));
    } else {
        level = adsr.Advance(e.noteTimes[0], e.noteTimes[1], static_cast<double>(count));
    }
    e.level = Clamp01(level);
    return Project(e.project, e.level, e.phase.v.f.value, e.intervalSize.v.f.value);
}

double NLFO::RandomOutput(const NHostTimeInfo& time, int32_t count) noexcept {
    RandomizerBlock& r = randomizer;
    const double speed = std::pow(2.0, r.speed.v.f.value);
    double t;
    if (Reported(time.songPosition)) {
        t = time.songPosition;
    } else {
        t = std::isfinite(r.state) && r.state > 0.0 ? r.state : 0.0;
        const double rate = sampleRate > 0.0 ? sampleRate : FallbackSampleRate;
        r.state = t + static_cast<double>(count) / (0.5 * rate);
    }
    double x = t * speed;
    // The whole part must fit the unsigned conversion.
    if (!(x >= 0.0 && x < 1.8e19)) x = 0.0;
    const uint64_t k = static_cast<uint64_t>(x);
    const double u = x - static_cast<double>(k);
    const double r0 = RandomAt(k), r1 = RandomAt(k + 1), r2 = RandomAt(k + 2), r3 = RandomAt(k + 3);
    const double cubic = r1 + u * (r2 - r0) / 2.0 + u * u * (r0 - 2.5 * r1 + 2.0 * r2 - r3 / 2.0) +
                         u * u * u * (1.5 * (r1 - r2) + (r3 - r0) / 2.0);
    const double linear = (1.0 - u) * r1 + u * r2;
    const double smoothness = r.smoothness.v.f.value;
    double level = smoothness * cubic + (1.0 - smoothness) * linear;
    if (!(level >= 0.0)) level = 0.0;
    if (r.project) return ReadWaveTable(shape.Table(), level * r.intervalSize.v.f.value + r.phase.v.f.value);
    return std::min(2.0 * level - 1.0, 1.0);
}

double NLFO::PitchOutput(const float* const* live, int32_t count, int32_t m) noexcept {
    PitchBlock& p = pitch;
    NModulatorPitchDetector* detector = p.detector.Get();
    if (detector == nullptr) return lastPitchOutput;
    const double threshold = p.threshold.v.f.value;
    detector->Configure(threshold * threshold, std::pow(10.0, p.minRecognized.v.f.value),
                        std::pow(10.0, p.maxRecognized.v.f.value), p.stabilization.v.f.value, p.speed.v.f.value);
    const double inaccuracy = 1.0 - p.accuracy.v.f.value;
    const double figure = 0.995 - inaccuracy * inaccuracy * 0.295;
    if (Changed(figure, p.accuracyFigure)) {
        p.accuracyFigure = figure;
        detector->SetAccuracy(figure);
    }
    double f0 = m > 0 && count > 0 ? detector->Analyse(live[0], count) : 0.0;

    if (p.autoTuneEnabled && std::isfinite(f0) && f0 > 0.0) {
        NAutoTuner& tuner = p.autoTuner;
        const double speed = p.autoTuneSpeed.v.f.value, depth = p.autoTuneDepth.v.f.value;
        if (Changed(speed, tuner.speed) || Changed(depth, tuner.depth)) tuner.Configure(speed, depth, sampleRate);
        const double note = 12.0 * std::log2(f0 / ReferencePitch) + 60.0;
        const double tuned = tuner.Process(note, count);
        f0 = ReferencePitch * std::pow(2.0, (tuned - 60.0) / 12.0);
    }

    double lo = p.minFrequency.v.f.value, hi = p.maxFrequency.v.f.value;
    if (!(lo + 1e-50 < hi)) {
        lo = DefaultLowLog;
        hi = DefaultHighLog;
    }
    if (!(f0 >= 20.0) || !std::isfinite(f0)) return lastPitchOutput;
    const double shift =
        std::pow(2.0, p.shiftOctaves.v.i.value + p.shiftSemitones.v.i.value / 12.0 + p.shiftCents.v.f.value / 1200.0);
    const double v = Clamp01((std::log10(f0 * shift) - lo) / (hi - lo));
    lastPitchOutput = 2.0 * v - 1.0;
    return lastPitchOutput;
}
