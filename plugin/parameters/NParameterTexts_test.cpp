#include "plugin/parameters/NParameterTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

NParameterInfo Record(double lo, double hi, double value) {
    NParameterInfo p;
    p.type = NParameterInfo::TypeFloat;
    p.v.f.minimum = lo;
    p.v.f.maximum = hi;
    p.v.f.value = value;
    return p;
}

std::string Text(const NString& v) {
    std::string s;
    for (int32_t i = 0; i < v.Length(); ++i) s += v[i] < 0x80 ? static_cast<char>(v[i]) : '?';
    return s;
}

}  // namespace

TEST(NParameterTexts, ShowAndTakeTypedNumbers) {
    struct Case {
        NParameterFormatter convert;
        double lo, hi, start;
        const char* shown;  // the start value's text
        const char* typed;
        double stored;  // the value after typing
    };
    const double lo = std::log10(20.0), hi = std::log10(20000.0), fifty = std::log10(50.0);
    const Case cases[] = {
        {ConvertPercentText, 0, 1, 1.0, "100.0%", "50", 0.5},
        {ConvertPercentText, 0, 1, 0.005, "0.50%", " 12.5 % ", 0.125},
        {ConvertPercentText, 0, 1, 0.25, "25.0%", "250", 1.0},       // limited to the range
        {ConvertPercentText, 0, 1, 0.25, "25.0%", "percent", 0.25},  // no number: unchanged
        {ConvertDegreesText, 0, 1, 0.25, "90.0? (25.0%)", "180", 0.5},
        {ConvertDegreesText, 0, 1, 0.1, "36.0? (10.0%)", "-90", 0.0},
        {ConvertLogFrequencyText, lo, hi, fifty, "50.0 Hz", "440", std::log10(440.0)},
        {ConvertLogFrequencyText, lo, hi, 3.0, "1000 Hz", "0", 3.0},    // not positive: unchanged
        {ConvertLogFrequencyText, lo, hi, 3.0, "1000 Hz", "-50", 3.0},  // not positive: unchanged
        {ConvertLogFrequencyText, lo, hi, 3.0, "1000 Hz", "1e30", hi},  // limited to the range
        // A text as shown reads back as the value it shows, kilohertz included.
        {ConvertLogFrequencyText, lo, hi, 4.0, "10.0 kHz", "2 kHz", std::log10(2000.0)},
        {ConvertLogFrequencyText, lo, hi, std::log10(12500.0), "12.5 kHz", "12.5 kHz", std::log10(12500.0)},
        {ConvertLogFrequencyText, lo, hi, 3.0, "1000 Hz", "1000 Hz", 3.0},
        {ConvertFrequencyText, 20, 20000, 440, "440 Hz", "1.5 kHz", 1500.0},
        {ConvertPanText, -1, 1, 0.0, "C", "-50", -0.5},
        {ConvertPanText, -1, 1, -0.5, "50.0% L", "25% R", 0.25},
        {ConvertPanText, -1, 1, 0.25, "25.0% R", "C", 0.0},
        {ConvertPanText, -1, 1, 0.25, "25.0% R", "300", 1.0},    // limited to the range
        {ConvertPanText, -1, 1, 0.25, "25.0% R", "left", 0.25},  // no panorama: unchanged
    };
    for (const Case& c : cases) {
        NParameterInfo p = Record(c.lo, c.hi, c.start);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Text(c.convert(p, NString())), c.shown);
        EXPECT_TRUE(c.convert(p, NString(c.typed)).IsEmpty());
        EXPECT_NEAR(p.v.f.value, std::max(c.lo, std::min(c.hi, c.stored)), 1e-15);
    }
}
