#include "audio/dynamics/NDynamicsProcessorFollower.h"

#include <algorithm>
#include <cmath>

#include "audio/dynamics/ScaleValueAroundPivot.h"
#include "streams/xml/NXMLItem.h"
#include "vector/basic/VecBasic.h"
#include "vector/math/VecMath.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

const char* const ReleaseTimeModeNames[6] = {"Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};
const char* const SpeedNames[8] = {"Slowest", "Slow",    "Medium", "Fast",
                                   "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};

int32_t ParseName(const char* const* names, int32_t count, const NString& text, int32_t fallback) {
    for (int32_t i = 0; i < count; ++i) {
        if (text.CompareNoCase(NString(names[i])) == 0) return i;
    }
    return fallback;
}

// exp(-1/t), t in samples; 0 for a time of 0.
double Coef(double t) { return std::fabs(t) < 1e-50 ? 0.0 : std::exp(-1.0 / t); }

double LimitTime(double t) { return t >= 0.0 && t <= 1e6 ? t : (t > 1e6 ? 1e6 : 0.0); }

// The speed factor of a custom shape at the difference d; without shapes the reset shape, flat at 100 %.
double DynamicsFollowerShapeLevel(NDynamicsCustomShapes* shapes, int32_t stage, double d) noexcept {
    return shapes != nullptr ? shapes->ShapeAt(stage, d) : 1.0;
}

// y^(1 - w) * x^w: y moved toward x on a logarithmic scale by the weight w.
double Blend(double y, double x, double w) {
    ScaleValueAroundPivotLogarithmic(x, y, w);
    return x;
}

// The shapes of the follower the state was prepared for.
NDynamicsCustomShapes* StateShapes(const NDynamicsFollowerState& state) noexcept {
    return state.follower != nullptr ? state.follower->shapes : nullptr;
}

// The speed weight of a custom stage at the difference d: the shape's factor squared, a little above 0 so
// that a shape at 0 still moves the envelope, at most 1.
double CustomWeight(const NDynamicsFollowerState& state, int32_t stage, double d, double k) noexcept {
    const double m = DynamicsFollowerShapeLevel(StateShapes(state), stage, d);
    return std::fmin((m * m + 1e-10) * (1.0 - k), 1.0);
}

double Store(NDynamicsFollowerState& state, double y) noexcept {
    state.envelope = y;
    return y;
}

// The blends of the attack and release tables that are not smoothing routines of their own.
double SmoothLinear(NDynamicsFollowerState& state, const double* x, const double* k) noexcept {
    double y = state.envelope;
    ScaleValueAroundPivot(y, *x, *k);
    return Store(state, y);
}
double SmoothLogDomain(NDynamicsFollowerState& state, const double* x, const double* k) noexcept {
    double y = state.envelope;
    ScaleValueAroundPivotLogarithmic(y, *x, *k);
    return Store(state, y);
}

using Routine = double (*)(NDynamicsFollowerState&, const double*, const double*) noexcept;
using F = NDynamicsProcessorFollower;
const Routine AttackRoutines[8] = {SmoothLogDomain, F::SmoothRoot,         F::SmoothLogRise,    SmoothLinear,
                                   F::SmoothPower,  F::SmoothLogRiseSteep, F::SmoothCustomRise, F::SmoothCustomLogRise};
const Routine ReleaseRoutines[8] = {F::SmoothPower,      SmoothLinear,          F::SmoothRoot,
                                    SmoothLogDomain,     F::SmoothLogFall,      F::SmoothLogFallSteep,
                                    F::SmoothCustomFall, F::SmoothCustomLogFall};

// Counts one call; true on every 16th, the counter then back at 0.
bool ReleaseTimeDue(NDynamicsFollowerState& state) noexcept {
    if (++state.updateCounter < 16) return false;
    state.updateCounter = 0;
    return true;
}

// "Linear 1": the square-root law over the level above the threshold, its factors in slope and step.
void UpdateReleaseTimeSquareRoot(const NDynamicsProcessorFollower::ReleaseTimeParameters& p,
                                 NDynamicsFollowerState& state) noexcept {
    if (!ReleaseTimeDue(state)) return;
    const double e = state.envelope;
    const double r = e > p.threshold ? std::sqrt((e - p.threshold) * p.slope) * p.step : 0.0;
    state.releaseCoef = Coef((r + p.minimumTime) * p.sampleRate);
}

}  // namespace

double NDynamicsProcessorFollower::SmoothPower(NDynamicsFollowerState& state, const double* x,
                                               const double* k) noexcept {
    const double y = state.envelope;
    return Store(state, std::sqrt((y * y - *x * *x) * *k + *x * *x));
}

double NDynamicsProcessorFollower::SmoothRoot(NDynamicsFollowerState& state, const double* x,
                                              const double* k) noexcept {
    const double r = (std::sqrt(state.envelope) - std::sqrt(*x)) * *k + std::sqrt(*x);
    return Store(state, r * r);
}

double NDynamicsProcessorFollower::SmoothLogRise(NDynamicsFollowerState& state, const double* x,
                                                 const double* k) noexcept {
    const double y = state.envelope;
    return Store(state, Blend(y, *x, std::fmin((*x - y + 0.9) * (1.0 - *k), 1.0)));
}

double NDynamicsProcessorFollower::SmoothLogFall(NDynamicsFollowerState& state, const double* x,
                                                 const double* k) noexcept {
    const double y = state.envelope;
    return Store(state, Blend(y, *x, std::fmin((y - *x + 0.9) * (1.0 - *k), 1.0)));
}

double NDynamicsProcessorFollower::SmoothLogRiseSteep(NDynamicsFollowerState& state, const double* x,
                                                      const double* k) noexcept {
    const double y = state.envelope;
    return Store(state, Blend(y, *x, std::fmin(((*x - y) * 4.0 + 0.9) * (1.0 - *k), 1.0)));
}

double NDynamicsProcessorFollower::SmoothLogFallSteep(NDynamicsFollowerState& state, const double* x,
                                                      const double* k) noexcept {
    const double y = state.envelope;
    const double s = std::fmax((y - *x) * 2.1 + 0.7, 0.9);
    return Store(state, Blend(y, *x, std::fmin(s * s * (1.0 - *k), 1.0)));
}

double NDynamicsProcessorFollower::SmoothCustomRise(NDynamicsFollowerState& state, const double* x,
                                                    const double* k) noexcept {
    const double y = state.envelope;
    const double d = *x - y;
    return Store(state, y + d * CustomWeight(state, NDynamicsCustomShapes::AttackShape, d, *k));
}

double NDynamicsProcessorFollower::SmoothCustomFall(NDynamicsFollowerState& state, const double* x,
                                                    const double* k) noexcept {
    const double y = state.envelope;
    const double d = y - *x;
    return Store(state, y - d * CustomWeight(state, NDynamicsCustomShapes::ReleaseShape, d, *k));
}

double NDynamicsProcessorFollower::SmoothCustomLogRise(NDynamicsFollowerState& state, const double* x,
                                                       const double* k) noexcept {
    const double y = state.envelope;
    return Store(state, Blend(y, *x, CustomWeight(state, NDynamicsCustomShapes::AttackShape, *x - y, *k)));
}

double NDynamicsProcessorFollower::SmoothCustomLogFall(NDynamicsFollowerState& state, const double* x,
                                                       const double* k) noexcept {
    const double y = state.envelope;
    return Store(state, Blend(y, *x, CustomWeight(state, NDynamicsCustomShapes::ReleaseShape, y - *x, *k)));
}

NString GetReleaseTimeModeName(int32_t index) {
    return index >= 0 && index < 6 ? NString(ReleaseTimeModeNames[index]) : NString();
}
int32_t ParseReleaseTimeModeIdentifier(const NString& text) { return ParseName(ReleaseTimeModeNames, 6, text, 0); }
NString GetSpeedChoiceName(int32_t index) { return index >= 0 && index < 8 ? NString(SpeedNames[index]) : NString(); }
int32_t NDynamicsProcessorFollower::NAttackReleaseProcessor::Mode::ParseIdentifier(const NString& text) {
    return ParseName(SpeedNames, 8, text, Fast);
}

void NDynamicsSettings::SetDefaults() {
    const double rate = SampleRate;
    *this = NDynamicsSettings();
    SampleRate = rate;
}

void NDynamicsSettings::Limit() {
    Attack = LimitTime(Attack);
    Release = LimitTime(Release);
    RMSLength = LimitTime(RMSLength);
    PeakHold = LimitTime(PeakHold);
    AutoReleaseSpeed = LimitTime(AutoReleaseSpeed);
    Threshold = Threshold >= 0.0 ? (Threshold > 1.0 ? 1.0 : Threshold) : 0.0;
    if (ReleaseTimeMode < 0 || ReleaseTimeMode > 5) ReleaseTimeMode = 0;
    if (AttackMode < 0 || AttackMode > 7) AttackMode = 3;
    if (ReleaseMode < 0 || ReleaseMode > 7) ReleaseMode = 3;
}

void NDynamicsProcessorFollower::ResetShapes() {
    if (shapes != nullptr) shapes->ResetShapes();
}

void NDynamicsFollowerState::Clear() {
    level = 0.0;
    envelope = 0.0;
    blockMax = 0.0;
    releaseCoef = 0.0;
    releaseTime = 0.0;
    updateCounter = 0;
}

void NDynamicsProcessorFollower::Setup(const NDynamicsSettings& given) {
    NDynamicsSettings s = given;
    s.Limit();
    const double fs = s.SampleRate;
    sampleRate = fs;
    attackCoef = Coef(s.Attack * fs);
    ReleaseTimeParameters& r = releaseParameters;
    r = ReleaseTimeParameters();
    r.minimumTime = std::fmax(s.Attack, 0.001);
    r.maximumTime = s.Release;
    r.sampleRate = fs;
    r.threshold = s.Threshold;
    rmsLengthSamples = s.RMSLength * fs;
    trueRms = s.TrueRMS;
    peakMode = std::fabs(rmsLengthSamples) < 1e-50;
    if (!peakMode && !trueRms) {
        rmsCoef = Coef(rmsLengthSamples);
        rmsFeed = 1.0 - rmsCoef;
    }
    holdCoef = Coef(s.PeakHold * fs);
    if (shapes != nullptr) {
        if (NAttackReleaseProcessor::Mode::UsesCustomShape(s.AttackMode))
            shapes->BuildShape(NDynamicsCustomShapes::AttackShape);
        if (NAttackReleaseProcessor::Mode::UsesCustomShape(s.ReleaseMode))
            shapes->BuildShape(NDynamicsCustomShapes::ReleaseShape);
    }
    attackMode = s.AttackMode;
    releaseMode = s.ReleaseMode;
    releaseTimeMode = s.ReleaseTimeMode;
    releaseTimeRoutine = nullptr;
    // Above a threshold of full scale there is no share to spread: a divisor 1 - Threshold of 0 is
    // taken as 1, so that levels above full scale stay finite.
    const double span = 1.0 - s.Threshold < 1e-50 ? 1.0 : 1.0 - s.Threshold;
    switch (releaseTimeMode) {
    case 0: fixedReleaseCoef = Coef(s.Release * fs); break;
    case 1:
    case 2:
        r.minimumTime *= fs;
        r.maximumTime *= fs;
        r.step = 16.0 * s.AutoReleaseSpeed;
        r.slope = -r.step;
        releaseTimeRoutine = releaseTimeMode == 1 ? UpdateReleaseTimeAutomatic : UpdateReleaseTimeAutomaticFast;
        break;
    case 3:
        r.step = s.Release - r.minimumTime;
        r.slope = 1.0 / span;
        releaseTimeRoutine = UpdateReleaseTimeSquareRoot;
        break;
    case 4:
    case 5:
        if (releaseTimeMode == 4) {
            r.slope = (s.Release - r.minimumTime) / span;
        } else {
            r.slope = (r.minimumTime - s.Release) / span;
            r.minimumTime = s.Release;
        }
        releaseTimeRoutine = s.Threshold < 1e-50 ? UpdateReleaseTimeLinearFromZero : UpdateReleaseTimeLinear;
        break;
    }
}

void NDynamicsProcessorFollower::PrepareState(NDynamicsFollowerState& state) const {
    state.updateCounter = 0;
    state.follower = this;
    if (!peakMode && trueRms) {
        const double whole = std::floor(rmsLengthSamples);
        // At most 2^24 samples: a long RMS time at a high rate would otherwise ask for gigabytes of ring.
        const int32_t n = whole >= 1.0 ? (whole < (1 << 24) ? static_cast<int32_t>(whole) : (1 << 24)) : 1;
        size_t capacity = 1;
        while (capacity < static_cast<size_t>(n)) capacity <<= 1;
        if (state.ring.size() < capacity) state.ring.resize(capacity);
        std::fill(state.ring.begin(), state.ring.begin() + n, 0.0f);
        state.ringLength = n;
        state.ringIndex = 0;
        state.ringSum = 0.0;
        state.ringReciprocal = 1.0 / n;
    }
    if (releaseTimeMode == 0) state.releaseCoef = fixedReleaseCoef;
}

void NDynamicsProcessorFollower::UpdateReleaseTimeAutomatic(const ReleaseTimeParameters& p,
                                                            NDynamicsFollowerState& state) noexcept {
    if (!ReleaseTimeDue(state)) return;
    const double e = state.envelope;
    const double t = e > p.threshold ? std::fmin(state.releaseTime + (e - p.threshold) * p.step, p.maximumTime)
                                     : std::fmax(state.releaseTime - (p.threshold - e) * p.step, p.minimumTime);
    state.releaseTime = t;
    state.releaseCoef = Coef(t);
}

void NDynamicsProcessorFollower::UpdateReleaseTimeAutomaticFast(const ReleaseTimeParameters& p,
                                                                NDynamicsFollowerState& state) noexcept {
    if (!ReleaseTimeDue(state)) return;
    const double t = state.envelope > p.threshold ? std::fmin(state.releaseTime + p.step, p.maximumTime)
                                                  : std::fmax(state.releaseTime + p.slope, p.minimumTime);
    state.releaseTime = t;
    state.releaseCoef = Coef(t);
}

void NDynamicsProcessorFollower::UpdateReleaseTimeLinear(const ReleaseTimeParameters& p,
                                                         NDynamicsFollowerState& state) noexcept {
    if (!ReleaseTimeDue(state)) return;
    const double e = state.envelope;
    const double a = e > p.threshold ? std::fmin(e - p.threshold, 1.0) * p.slope : 0.0;
    state.releaseCoef = Coef(std::fmax(p.minimumTime + a, 0.0001) * p.sampleRate);
}

void NDynamicsProcessorFollower::UpdateReleaseTimeLinearFromZero(const ReleaseTimeParameters& p,
                                                                 NDynamicsFollowerState& state) noexcept {
    if (!ReleaseTimeDue(state)) return;
    state.releaseCoef = Coef((std::fmin(state.envelope, 1.0) * p.slope + p.minimumTime) * p.sampleRate);
}

void NDynamicsProcessorFollower::ProcessBlock(NDynamicsFollowerState& state, float* x, int32_t count) const noexcept {
    if (count < 0) count = 0;
    // Power values from outside: NaN and negative values read as silence, so that the ring sum and the
    // envelope stay finite.
    for (int32_t i = 0; i < count; ++i) {
        if (!(x[i] >= 0.0f)) x[i] = 0.0f;
        if (x[i] > 1e30f) x[i] = 1e30f;
    }
    double level = state.level;
    // A state not prepared for this follower's ring would index past its ring: it detects peaks instead.
    const bool ringReady =
        !peakMode && trueRms && state.ringLength >= 1 && static_cast<size_t>(state.ringLength) <= state.ring.size();
    if (count > 0 && !peakMode && !trueRms) {
        const float feed = static_cast<float>(rmsFeed);
        if (CpuHasSse) {
            SseMulConstInPlaceF32(x, count, feed);
        } else {
            for (int32_t i = 0; i < count; ++i) x[i] *= feed;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const double v = x[i];
        if (peakMode || (trueRms && !ringReady)) {
            const double held = holdCoef * level;
            level = v > held ? v : held;
        } else if (trueRms) {
            float& slot = state.ring[state.ringIndex];
            state.ringSum -= slot;
            slot = static_cast<float>(v);
            state.ringSum += slot;
            if (++state.ringIndex >= state.ringLength) state.ringIndex = 0;
            level = std::fmax(state.ringSum * state.ringReciprocal, holdCoef * level);
        } else {
            level = std::fmax(level * rmsCoef + v, level * holdCoef);
        }
        x[i] = static_cast<float>(level);
    }
    state.level = level;
    if (count > 0) {
        VecAssertDone(VecSqrtF32(x, x, count));
        VecAssertDone(VecAddConstInPlaceF32(1e-15f, x, count));
    }
    state.envelope += 1.0000000036274937e-15;
    const Routine attackRoutine = AttackRoutines[attackMode >= 0 && attackMode < 8 ? attackMode : 3];
    const Routine releaseRoutine = ReleaseRoutines[releaseMode >= 0 && releaseMode < 8 ? releaseMode : 3];
    for (int32_t i = 0; i < count; ++i) {
        const double t = x[i];
        if (t > state.envelope)
            attackRoutine(state, &t, &attackCoef);
        else
            releaseRoutine(state, &t, &state.releaseCoef);
        if (releaseTimeRoutine != nullptr) releaseTimeRoutine(releaseParameters, state);
        x[i] = static_cast<float>(state.envelope);
    }
    float peak = 0.0f;
    if (count > 0) VecAssertDone(VecMaxF32(x, count, &peak));
    state.blockMax = peak;
}

void NDynamicsProcessorFollower::StoreSettings(NDynamicsSettings& s, const NStorage& storage) {
    NXMLItem& item = *storage.item;
    auto number = [&](const char* key, double& v) {
        const NString name(key);
        if (storage.saving) {
            item.SetAttribute(name, NString::FormatDouble(v, 12));
        } else if (item.HasAttribute(name)) {
            // The library's own parser: a host's decimal-comma locale must not change what is read.
            v = item.GetAttribute().ToDouble();
        }
    };
    auto name = [&](const char* key, int32_t& v, NString (*get)(int32_t), int32_t (*parse)(const NString&)) {
        const NString k(key);
        if (storage.saving) {
            item.SetAttribute(k, get(v));
        } else if (item.HasAttribute(k)) {
            v = parse(item.GetAttribute());
        }
    };
    number("Attack", s.Attack);
    number("Release", s.Release);
    number("AutoReleaseSpeed", s.AutoReleaseSpeed);
    number("Threshold", s.Threshold);
    number("RMSLength", s.RMSLength);
    number("PeakHold", s.PeakHold);
    if (storage.saving) {
        item.SetIntegerAttribute(NString("TrueRMS"), s.TrueRMS ? 1 : 0);
    } else if (item.HasAttribute(NString("TrueRMS"))) {
        s.TrueRMS = item.GetAttribute().ToInteger(10) != 0;
    }
    name("ReleaseTimeMode", s.ReleaseTimeMode, GetReleaseTimeModeName, ParseReleaseTimeModeIdentifier);
    name("AttackMode", s.AttackMode, GetSpeedChoiceName, NAttackReleaseProcessor::Mode::ParseIdentifier);
    name("ReleaseMode", s.ReleaseMode, GetSpeedChoiceName, NAttackReleaseProcessor::Mode::ParseIdentifier);
    if (!storage.saving) s.Limit();
}
