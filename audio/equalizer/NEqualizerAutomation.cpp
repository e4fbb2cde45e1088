#include "audio/equalizer/NEqualizerAutomation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/equalizer/NEqualizerBase.h"
#include "audio/filters/NAudioFilters.h"
#include "core/threads/NLock.h"
#include "values/units/NValueTexts.h"

namespace {

constexpr double minX = NEqualizerBase::MinX;
constexpr double xRange = NEqualizerBase::MaxX - NEqualizerBase::MinX;

bool ValidIndex(int32_t index) noexcept { return index >= 0 && index < NEqualizerAutomation::parameterCount; }

int32_t KindOf(int32_t index) noexcept { return index % NEqualizerAutomation::kindCount; }

NString BandNumber(int32_t index) { return NString::FormatInteger(index / NEqualizerAutomation::kindCount + 1, 10); }

double Limit01(double v) noexcept { return v >= 0.0 ? std::min(v, 1.0) : 0.0; }

// value x 8 rounded half up, limited to the band types.
int32_t TypeOf(double value) noexcept {
    const double t = value * 8.0;
    if (!(t >= 0.0)) return 0;
    if (t >= NEqualizerBase::MaxBandType) return NEqualizerBase::MaxBandType;
    const double whole = std::floor(t);
    return static_cast<int32_t>(whole) + (t - whole >= 0.5 ? 1 : 0);
}

NString TypeName(int32_t type) { return NAudioFilters::FormatFilterName(type, 1, NString(" ")); }

}  // namespace

NEqualizerAutomation::NEqualizerAutomation(NEqualizerBase& owner) noexcept : owner_(owner) {
    std::fill(std::begin(lastValues), std::end(lastValues), -1.0);
}

void NEqualizerAutomation::SetValue(int32_t index, double value, bool quiet) {
    if (!ValidIndex(index)) return;
    {
        NSynchronizerHolder hold(owner_.lock, -1);
        NEqualizerBase::BandPoint& band = owner_.bands[index / kindCount];
        switch (KindOf(index)) {
        case Enable: band.enabled = value >= 0.5; break;
        case Frequency: band.x = minX + value * xRange; break;
        case Gain: band.y = 48.0 * value - 24.0; break;
        case Q: band.q = value; break;
        case Type: band.type = TypeOf(value); break;
        case Harmonics: band.harmonicsDepth = 2.0 * value - 1.0; break;
        default: band.harmonicsSemitones = 47.0 * value + 1.0; break;
        }
    }
    if (quiet) return;
    owner_.Update();
    if (sink != nullptr) sink->QueueAutomationUpdate();
}

double NEqualizerAutomation::GetValue(int32_t index) const {
    if (!ValidIndex(index)) return 0.0;
    const NEqualizerBase::BandPoint& band = owner_.bands[index / kindCount];
    switch (KindOf(index)) {
    case Enable: return band.enabled ? 1.0 : 0.0;
    case Frequency: return (band.x - minX) / xRange;
    case Gain: return (band.y + 24.0) / 48.0;
    case Q: return band.q;
    case Type: return band.type * 0.125;
    case Harmonics: return (band.harmonicsDepth + 1.0) * 0.5;
    default: return (band.harmonicsSemitones - 1.0) / 47.0;
    }
}

NString NEqualizerAutomation::GetParameterName(int32_t index) {
    static const char* const names[kindCount] = {"Enable ",    "Frequency ",          "Gain ", "Q ", "Type ",
                                                 "Harmonics ", "Harmonics semitones "};
    if (!ValidIndex(index)) return NString();
    return NString(names[KindOf(index)]) + BandNumber(index);
}

NString NEqualizerAutomation::GetSectionName(int32_t index) const {
    const NString band = NString("Equalizer band ") + BandNumber(index);
    return name.Length() == 0 ? band : name + NString(" - ") + band;
}

NString NEqualizerAutomation::GetParameterID(int32_t index) const {
    return name.Length() == 0 ? GetParameterName(index) : name + NString(" ") + GetParameterName(index);
}

NString NEqualizerAutomation::GetValueName(int32_t index) const {
    if (!ValidIndex(index)) return NString();
    if (KindOf(index) == Enable) return NString(owner_.bands[index / kindCount].enabled ? "On" : "Off");
    return GetValueNameFrom01(index, GetValue(index));
}

NString NEqualizerAutomation::GetValueNameFrom01(int32_t index, double value) {
    if (!ValidIndex(index)) return NString();
    switch (KindOf(index)) {
    case Enable: return NString(value >= 0.5 ? "On" : "Off");
    case Frequency: return FormatFrequencyLogText(minX + value * xRange);
    case Gain: return FormatNumberText(NString("{+0.2} dB"), 48.0 * value - 24.0);
    case Q: return FormatNumberText(NString("{0.6}"), NEqualizerBase::QualityOf(value));
    case Type: return TypeName(TypeOf(value));
    case Harmonics: return FormatPercentsText(2.0 * value - 1.0);
    default: return FormatNumberText(NString("{0.02}"), 47.0 * value + 1.0);
    }
}

double NEqualizerAutomation::ParseValueName(int32_t index, const NString& text) {
    if (!ValidIndex(index)) return 0.0;
    const int32_t kind = KindOf(index);
    // Text that gives no value answers NaN, so that the caller changes nothing and says so, rather than
    // take it as off, the first type or 0.
    constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
    if (kind == Enable) {
        int64_t typed = 0;
        NString unit;
        if (!ScanIntegerText(text, typed, unit)) return NoValue;
        return typed != 0 ? 1.0 : 0.0;
    }
    if (kind == Type) {
        for (int32_t type = 0; type <= NEqualizerBase::MaxBandType; ++type) {
            if (text.CompareNoCase(TypeName(type)) == 0) return type * 0.125;
        }
        return NoValue;
    }
    const double d = ReadTypedNumber(text);
    if (!std::isfinite(d)) return NoValue;
    switch (kind) {
    case Frequency: return d > 0.0 ? Limit01((std::log10(d) - minX) / xRange) : 0.0;
    case Gain: return Limit01((d + 24.0) / 48.0);
    case Q: return NEqualizerBase::PositionOfQuality(d);
    case Harmonics: return Limit01((d * 0.01 + 1.0) * 0.5);
    default: return Limit01((d - 1.0) / 47.0);
    }
}

bool NEqualizerAutomation::IsContinuous(int32_t index) noexcept {
    const int32_t kind = KindOf(index);
    return kind != Enable && kind != Type;
}

void NEqualizerAutomation::ReportChanges(int32_t band, int32_t firstKind, int32_t lastKind) {
    if (sink == nullptr || !sink->IsRegistered() || lastKind < firstKind || band < 0 || band >= EqualizerBandCount)
        return;
    firstKind = std::max(firstKind, 0);
    lastKind = std::min(lastKind, kindCount - 1);
    for (int32_t kind = firstKind; kind <= lastKind; ++kind) {
        const int32_t i = band * kindCount + kind;
        const double v = GetValue(i);
        // A NaN is never reported (the comparison is false for it), rather than reported every time: a host
        // must not receive a NaN as a parameter value. The bands are limited to finite ranges wherever they
        // are set, so none arises here.
        if (std::fabs(lastValues[i] - v) >= 1e-50) {
            lastValues[i] = v;
            sink->ReportParameterChange(i, v);
        }
    }
}

void NEqualizerAutomation::RefreshLastValues() {
    for (int32_t i = 0; i < parameterCount; ++i) lastValues[i] = GetValue(i);
}
