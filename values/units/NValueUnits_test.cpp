#include "values/units/NValueUnits.h"

#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "values/NValueStepDouble.h"
#include "values/NValueTestSupport.h"

namespace {

using NValueTestSupport::Utf8;
using NValueTestSupport::Xml;

// One typed text and what the value holds afterwards; accepted false means
// the text is refused and the value keeps its start.
struct ParseCase {
    const char* text;
    bool accepted;
    double value;
};

template <class Value>
void CheckParsing(Value& value, double start, const ParseCase* cases, size_t count, const char* what) {
    for (size_t k = 0; k < count; ++k) {
        const ParseCase& c = cases[k];
        value.Set(start);
        EXPECT_EQ(value.SetFromDisplayText(NString(c.text)), c.accepted) << what << ": " << c.text;
        if (c.accepted) {
            EXPECT_NEAR(value.Get(), c.value, 1e-12 * (1.0 + std::fabs(c.value))) << what << ": " << c.text;
        } else {
            EXPECT_EQ(value.Get(), start) << what << ": " << c.text;
        }
    }
}

// Whatever a value shows, typed back in, leaves it where it was (to the
// precision of the text).
void CheckDisplayRoundTrip(NValue& value, double tolerance, const std::function<double()>& get) {
    for (double x : {0.0, 0.1, 0.37, 0.5, 0.83, 1.0}) {
        value.SetNormalized(x);
        EXPECT_NEAR(value.GetNormalized(), x, 1e-12) << "position " << x;
        double before = get();
        NString shown = value.GetDisplayText();
        ASSERT_TRUE(value.SetFromDisplayText(shown)) << Utf8(shown);
        EXPECT_NEAR(get(), before, tolerance) << Utf8(shown);
    }
}

TEST(NValuePercents, TextsAndParsing) {
    NValuePercents p(NValueLink<double>(0.5), -1.0, 1.0);
    EXPECT_EQ(Utf8(p.GetDisplayText()), "50.0%");
    p.Set(0.004);
    EXPECT_EQ(Utf8(p.GetDisplayText()), "0.40%");
    const ParseCase cases[] = {{"25", true, 0.25},  {"25 %", true, 0.25}, {"-12.5%", true, -0.125},
                               {"250%", true, 1.0}, {"-300", true, -1.0}, {"25 dB", false, 0},
                               {"half", false, 0},  {"%", false, 0},      {"", false, 0}};
    CheckParsing(p, 0.5, cases, std::size(cases), "percent");
    CheckDisplayRoundTrip(p, 0.0005, [&] { return p.Get(); });
}

TEST(NValueDegreesFrom01, TextsAndParsing) {
    NValueDegreesFrom01 d(NValueLink<double>(0.25), 0.0, 1.0);
    EXPECT_EQ(Utf8(d.GetDisplayText()), "90.0\u00B0 (25.0%)");
    // The degree sign is outside 8-bit text: build the inputs as UTF-16.
    struct Case16 {
        const char16_t* text;
        bool accepted;
        double value;
    } cases16[] = {{u"180", true, 0.5}, {u"45\u00B0", true, 0.125}, {u"90.0\u00B0 (25.0%)", true, 0.25},
                   {u"720", true, 1.0}, {u"90 rad", false, 0},      {u"90\u00B0 x", false, 0},
                   {u"east", false, 0}};
    for (const Case16& c : cases16) {
        d.Set(0.75);
        EXPECT_EQ(d.SetFromDisplayText(NString(c.text)), c.accepted) << Utf8(NString(c.text));
        EXPECT_DOUBLE_EQ(d.Get(), c.accepted ? c.value : 0.75) << Utf8(NString(c.text));
    }
    CheckDisplayRoundTrip(d, 0.1 / 360.0, [&] { return d.Get(); });
}

TEST(NValueFrequency, LogarithmicScaleTextsAndParsing) {
    NValueFrequency f(NValueLink<double>(1000.0), 20.0, 20000.0);
    EXPECT_EQ(Utf8(f.GetDisplayText()), "1000 Hz");
    EXPECT_NEAR(f.GetNormalized(), std::log10(50.0) / 3.0, 1e-12);
    f.SetNormalized(0.5);
    EXPECT_NEAR(f.Get(), 632.4555320336759, 1e-9);
    EXPECT_EQ(Utf8(f.GetDisplayText()), "632 Hz");
    EXPECT_EQ(Utf8(f.GetDisplayTextAt(1.0)), "20.0 kHz");
    const ParseCase cases[] = {{"440", true, 440.0},      {"440 Hz", true, 440.0},  {"440hz", true, 440.0},
                               {"1.5 kHz", true, 1500.0}, {"1.5kHz", true, 1500.0}, {"50 kHz", true, 20000.0},
                               {"5", true, 20.0},         {"0", false, 0},          {"-100 Hz", false, 0},
                               {"440 dB", false, 0},      {"A5", false, 0}};
    CheckParsing(f, 1000.0, cases, std::size(cases), "frequency");
    CheckDisplayRoundTrip(f, 0.5, [&] { return f.Get(); });

    // The definition sets the limits and the log range.
    NValueFrequency g;
    auto element = Xml("<value type=\"frequency\" id=\"Cutoff\" min=\"10\" max=\"10000\" value=\"100\"/>");
    g.LoadDefinition(*element);
    EXPECT_EQ(Utf8(g.id), "Cutoff");
    EXPECT_EQ(g.logMinimum, 1.0);
    EXPECT_EQ(g.logMaximum, 4.0);
    EXPECT_NEAR(g.GetNormalized(), 1.0 / 3.0, 1e-12);
    EXPECT_EQ(&g.GetTypeInfo(), &NValueTypeInfo::FloatNumber);
}

TEST(NValueFrequencyLog, ValueIsTheLogarithm) {
    NValueFrequencyLog f(NValueLink<double>(3.0), std::log10(20.0), std::log10(20000.0));
    EXPECT_EQ(Utf8(f.GetDisplayText()), "1000 Hz");
    const ParseCase cases[] = {{"100", true, 2.0},    {"100 Hz", true, 2.0},
                               {"10 kHz", true, 4.0}, {"1 Hz", true, std::log10(20.0)},
                               {"0", false, 0},       {"loud", false, 0}};
    CheckParsing(f, 3.0, cases, std::size(cases), "log frequency");
    CheckDisplayRoundTrip(f, 0.001, [&] { return f.Get(); });
}

TEST(NValueFrequencyLinear, LinearScale) {
    NValueFrequencyLinear f(NValueLink<double>(0.0), 0.0, 1000.0);
    f.SetNormalized(0.5);
    EXPECT_EQ(f.Get(), 500.0);
    EXPECT_EQ(Utf8(f.GetDisplayText()), "500 Hz");
    const ParseCase cases[] = {{"0", true, 0.0}, {"0.2 kHz", true, 200.0}, {"-5 Hz", true, 0.0}, {"x", false, 0}};
    CheckParsing(f, 500.0, cases, std::size(cases), "linear frequency");
}

TEST(NValueVolume, DecibelTexts) {
    NValueVolume v(NValueLink<double>(1.0), 0.0, 4.0);
    EXPECT_EQ(Utf8(v.GetDisplayText()), "0.00 dB");
    v.Set(0.0);
    EXPECT_EQ(Utf8(v.GetDisplayText()), "silence");
    const ParseCase cases[] = {{"-6", true, std::pow(10.0, -6.0 / 20.0)},
                               {"-6 dB", true, std::pow(10.0, -6.0 / 20.0)},
                               {"20db", true, 4.0},
                               {"silence", true, 0.0},
                               {" Silence ", true, 0.0},
                               {"-400 dB", true, 0.0},
                               {"6 Hz", false, 0},
                               {"quiet", false, 0}};
    CheckParsing(v, 0.5, cases, std::size(cases), "volume");
    v.Set(0.5);
    ASSERT_TRUE(v.SetFromDisplayText(v.GetDisplayText()));
    EXPECT_NEAR(v.Get(), 0.5, 0.001);
}

TEST(NValuePan, SidesAndCentre) {
    NValuePan p(NValueLink<double>(0.0), -1.0, 1.0);
    EXPECT_EQ(Utf8(p.GetDisplayText()), "C");
    p.Set(-0.5);
    EXPECT_EQ(Utf8(p.GetDisplayText()), "50.0% L");
    p.Set(0.25);
    EXPECT_EQ(Utf8(p.GetDisplayText()), "25.0% R");
    const ParseCase cases[] = {{"C", true, 0.0},    {"c", true, 0.0},    {"50% L", true, -0.5}, {"50 l", true, -0.5},
                               {"30%R", true, 0.3}, {"-20", true, -0.2}, {"20%", true, 0.2},    {"150 R", true, 1.0},
                               {"50% X", false, 0}, {"left", false, 0},  {"", false, 0}};
    CheckParsing(p, 0.1, cases, std::size(cases), "pan");
    CheckDisplayRoundTrip(p, 0.0005, [&] { return p.Get(); });
}

TEST(NValuePitch, PlainNumberUnderItsOwnName) {
    NValuePitch p(NValueLink<double>(0.0), -24.0, 24.0);
    p.format = "{+0.1} st";
    p.Set(7.0);
    EXPECT_EQ(Utf8(p.GetDisplayText()), "+7.0 st");
    EXPECT_TRUE(p.SetFromDisplayText(NString("-3")));
    EXPECT_EQ(p.Get(), -3.0);
    EXPECT_FALSE(p.SetFromDisplayText(NString("-3 st")));
}

TEST(NValueTimeMS, MillisecondTexts) {
    NValueTimeMS t(NValueLink<double>(0.25), 0.0, 10.0);
    EXPECT_EQ(Utf8(t.GetDisplayText()), "250 ms");
    t.Set(0.0);
    EXPECT_EQ(Utf8(t.GetDisplayText()), "0 ms");
    const ParseCase cases[] = {{"250", true, 0.25},      {"250 ms", true, 0.25}, {"0.5MS", true, 0.0005},
                               {"20000 ms", true, 10.0}, {"-1", true, 0.0},      {"2 s", false, 0},
                               {"soon", false, 0}};
    CheckParsing(t, 1.0, cases, std::size(cases), "time");
    t.Set(0.0125);
    ASSERT_TRUE(t.SetFromDisplayText(t.GetDisplayText()));  // "13 ms"
    EXPECT_DOUBLE_EQ(t.Get(), 0.013);
}

TEST(NValueSignalGeneratorShape, ShapeTexts) {
    NValueSignalGeneratorShape s(NValueLink<double>(5.0), 0.0, 15.0);
    EXPECT_EQ(Utf8(s.GetDisplayText()), "100% Sine, 0% Harmonics");
    s.Set(5.25);
    EXPECT_EQ(Utf8(s.GetDisplayText()), "75% Sine, 25% Harmonics");
    const ParseCase cases[] = {
        {"75% Sine, 25% Harmonics", true, 5.25}, {"Saw", true, 12.0}, {"3.5", true, 3.5}, {"40", true, 15.0},
        {"50% Sine, 50% Saw", false, 0},         {"Square", false, 0}};
    CheckParsing(s, 1.0, cases, std::size(cases), "shape");
    CheckDisplayRoundTrip(s, 0.005, [&] { return s.Get(); });
}

TEST(NValueMIDINote, NoteNames) {
    NValueMIDINote n;
    EXPECT_EQ(n.minimum, 0);
    EXPECT_EQ(n.maximum, 127);
    EXPECT_EQ(n.GetStepCount(), 128);
    n.Set(60);
    EXPECT_EQ(Utf8(n.GetDisplayText()), "C5");
    EXPECT_TRUE(n.SetFromDisplayText(NString("a#5")));
    EXPECT_EQ(n.Get(), 70);
    EXPECT_TRUE(n.SetFromDisplayText(NString("12")));
    EXPECT_EQ(n.Get(), 12);
    EXPECT_TRUE(n.SetFromDisplayText(NString("C20")));  // beyond the range: clamped
    EXPECT_EQ(n.Get(), 127);
    EXPECT_FALSE(n.SetFromDisplayText(NString("H5")));
    EXPECT_EQ(n.Get(), 127);
    EXPECT_EQ(Utf8(n.GetDisplayTextAt(0.5)), "E5");  // trunc(127 x 0.5 + 0.5) = 64
    int stored = 200;
    NValueMIDINote bound(NValueLink<int>(&stored), 0, 127);
    EXPECT_EQ(stored, 127);
}

TEST(NValueStepDouble, FreshStateAndGrid) {
    NValueStepDouble s;
    EXPECT_EQ(s.Get(), 0.0);
    EXPECT_EQ(s.minimum, 0.0);
    EXPECT_EQ(s.maximum, 100.0);
    EXPECT_DOUBLE_EQ(s.increment, 0.1);
    EXPECT_DOUBLE_EQ(s.maximalIncrement, 1.0);
    EXPECT_EQ(s.step, 0.01);
    EXPECT_EQ(s.inverseStep, 100.0);
    s.Set(3.14159);
    EXPECT_DOUBLE_EQ(s.Get(), 3.14);
    s.Set(2.344);
    EXPECT_DOUBLE_EQ(s.Get(), 2.34);
    s.Set(0.125);
    EXPECT_DOUBLE_EQ(s.Get(), 0.13);  // 12.5 rounds up
    s.Set(-3.0);
    EXPECT_EQ(s.Get(), 0.0);
    s.modified = false;
    s.Clamp();
    EXPECT_TRUE(s.modified);  // the quantising always marks the value

    auto element = Xml("<value type=\"stepdouble\" min=\"1\" max=\"2\" step=\"0.25\" value=\"1.3\"/>");
    s.LoadDefinition(*element);
    EXPECT_EQ(s.step, 0.25);
    EXPECT_EQ(s.inverseStep, 4.0);
    EXPECT_EQ(s.Get(), 1.25);
    // A step that is no positive number keeps the grid (it would make the value NaN).
    auto zero = Xml("<value step=\"0\"/>");
    s.LoadDefinition(*zero);
    EXPECT_EQ(s.step, 0.25);
    auto text = Xml("<value step=\"fine\"/>");
    s.LoadDefinition(*text);
    EXPECT_EQ(s.step, 0.25);
    EXPECT_EQ(s.Get(), 1.25);
}

TEST(NValueStepPercents, TheSizeFactorOfTheTexturedStyle) {
    double factor = 1.0;
    NValueStepPercents s(NValueLink<double>(&factor), 0.8, 2.0);
    s.SetStep(0.1);
    s.increment = 0.012;
    s.maximalIncrement = 0.12;
    EXPECT_EQ(Utf8(s.GetDisplayText()), "100.0%");
    EXPECT_TRUE(s.SetFromDisplayText(NString("123%")));
    EXPECT_DOUBLE_EQ(factor, 1.2);
    EXPECT_FALSE(s.Increment(1, 0));  // 1.212 falls back onto the grid point 1.2
    EXPECT_DOUBLE_EQ(factor, 1.2);
    EXPECT_TRUE(s.Increment(5, 0));
    EXPECT_DOUBLE_EQ(factor, 1.3);
    EXPECT_FALSE(s.SetFromDisplayText(NString("big")));
    s.SetNormalized(1.0);
    EXPECT_EQ(factor, 2.0);
    s.SetNormalized(0.0);
    EXPECT_DOUBLE_EQ(factor, 0.8);
}

}  // namespace
