#include "plugin/parameters/NParameterTexts.h"

#include <cmath>

#include "values/units/NValueTexts.h"

namespace {

// The typed number, or false when the text does not start with a finite one.
bool ReadTyped(const NString& text, double& number) {
    number = ReadTypedNumber(text);
    return std::isfinite(number);
}

// A typed frequency in Hz: a number alone or in Hz, or in kHz when the text says so (the texts
// shown from 10 kHz up); false for a text that does not start with a finite number.
bool ReadTypedFrequency(const NString& text, double& hz) {
    static constexpr const char* KiloHertz[] = {"kHz", nullptr};
    NNumberText typed;
    if (!ScanNumberText(text, typed) || !std::isfinite(typed.number)) return false;
    hz = UnitIs(typed.unit, KiloHertz) ? typed.number * 1000.0 : typed.number;
    return std::isfinite(hz);
}

// A value that overflowed on the way (10^(dB/20) of a huge number) leaves the record as it was, and one
// outside the parameter's range is brought into it: an out-of-range value would reach the effect. (Text that
// is no number never gets here, so a failed read is not turned into a value of 0.)
void Store(NParameterInfo& record, double value) {
    if (!std::isfinite(value)) return;
    record.v.f.value = value;
    record.ClampValue();
}

}  // namespace

NString ConvertPercentText(NParameterInfo& record, const NString& text) {
    if (text.IsEmpty()) return FormatPercentsText(record.v.f.value);
    double number;
    if (ReadTyped(text, number)) Store(record, number * 0.01);
    return NString();
}

NString ConvertDegreesText(NParameterInfo& record, const NString& text) {
    if (text.IsEmpty()) return FormatDegreesText(record.v.f.value);
    double number;
    if (ReadTyped(text, number)) Store(record, number / 360.0);
    return NString();
}

NString ConvertLogFrequencyText(NParameterInfo& record, const NString& text) {
    if (text.IsEmpty()) return FormatFrequencyLogText(record.v.f.value);
    double hz;
    // Not positive: no logarithm, the value stays.
    if (ReadTypedFrequency(text, hz) && hz > 0.0) Store(record, std::log10(hz));
    return NString();
}

NString ConvertTimeText(NParameterInfo& record, const NString& text) {
    if (text.IsEmpty()) return FormatTimeText(record.v.f.value);
    double ms;
    if (ReadTyped(text, ms)) Store(record, ms * 0.001);
    return NString();
}

NString ConvertFrequencyText(NParameterInfo& record, const NString& text) {
    if (text.IsEmpty()) return FormatFrequencyText(record.v.f.value);
    double hz;
    if (ReadTypedFrequency(text, hz) && hz > 0.0) Store(record, hz);
    return NString();
}

NString ConvertPanText(NParameterInfo& record, const NString& text) {
    if (text.IsEmpty()) return FormatPanText(record.v.f.value);
    double pan;
    if (ParsePanText(text, pan) && std::isfinite(pan)) Store(record, pan);
    return NString();
}

NString ConvertLevelText(NParameterInfo& record, const NString& text) {
    if (text.IsEmpty()) return FormatVolumeText(record.v.f.value);
    double db;
    if (ReadTyped(text, db)) Store(record, std::pow(10.0, db / 20.0));
    return NString();
}
