#include "plugin/NParameterTexts.h"

#include <cmath>

#include "values/NValueTexts.h"

namespace {

// The typed number, or false when the text does not start with one.
bool ReadTyped(const NString& text, double& number) {
    NNumberText typed;
    if (!ScanNumberText(text, typed) || std::isnan(typed.number)) return false;
    number = typed.number;
    return true;
}

void Store(NParameterInfo& record, double value) {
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
    if (ReadTyped(text, hz) && hz > 0.0) Store(record, std::log10(hz));
    return NString();
}
