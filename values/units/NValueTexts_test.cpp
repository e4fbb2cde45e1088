#include "values/units/NValueTexts.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/text/format/NCommaLocaleTestSupport.h"
#include "values/NValueTestSupport.h"

namespace {

using NValueTestSupport::Utf8;

TEST(NValueTexts, PercentsTwoDecimalsOnlyBelowOnePercent) {
    struct Case {
        double ratio;
        const char* text;
    } cases[] = {{1.0, "100.0%"}, {0.125, "12.5%"}, {0.005, "0.50%"}, {-0.005, "-0.50%"}, {0.0, "0.00%"},
                 {0.01, "1.0%"},  {-0.5, "-50.0%"}, {2.5, "250.0%"},  {0.0099, "0.99%"},  {-1.0, "-100.0%"}};
    for (const Case& c : cases) EXPECT_EQ(Utf8(FormatPercentsText(c.ratio)), c.text) << c.ratio;
}

TEST(NValueTexts, FrequencyPrecisionFallsAsItGrows) {
    struct Case {
        double hz;
        const char* text;
    } cases[] = {{0.0, "0 Hz"},         {0.5, "0.5000 Hz"},  {5.0, "5.00 Hz"},    {50.0, "50.0 Hz"},
                 {440.0, "440 Hz"},     {440.5, "441 Hz"},   {9999.4, "9999 Hz"}, {12500.0, "12.5 kHz"},
                 {20000.0, "20.0 kHz"}, {-50.0, "-50.0 Hz"}, {99.96, "100.0 Hz"}, {1e-60, "0 Hz"}};
    for (const Case& c : cases) EXPECT_EQ(Utf8(FormatFrequencyText(c.hz)), c.text) << c.hz;
    EXPECT_EQ(Utf8(FormatFrequencyLogText(3.0)), "1000 Hz");
    EXPECT_EQ(Utf8(FormatFrequencyLogText(std::log10(20000.0))), "20.0 kHz");
}

TEST(NValueTexts, VolumeInDecibelsOrSilence) {
    EXPECT_EQ(Utf8(FormatVolumeText(0.0)), "silence");
    EXPECT_EQ(Utf8(FormatVolumeText(1e-60)), "silence");
    EXPECT_EQ(Utf8(FormatVolumeText(1.0)), "0.00 dB");
    EXPECT_EQ(Utf8(FormatVolumeText(0.5)), "-6.02 dB");  // 20 log10 0.5 = -6.0206
    EXPECT_EQ(Utf8(FormatVolumeText(10.0)), "20.0 dB");
    EXPECT_EQ(Utf8(FormatVolumeText(0.01)), "-40.0 dB");
    EXPECT_EQ(Utf8(FormatVolumeNumberText(2.0)), "6.02");
    EXPECT_EQ(Utf8(FormatVolumeNumberText(0.0)), "silence");
}

TEST(NValueTexts, TimeOfTheTimeValues) {
    EXPECT_EQ(Utf8(FormatTimeText(0.0125)), "13 ms");
    EXPECT_EQ(Utf8(FormatTimeText(0.00005)), "0.050 ms");
}

TEST(NValueTexts, DegreesWithPercentage) {
    EXPECT_EQ(Utf8(FormatDegreesText(0.25)), "90.0\u00B0 (25.0%)");
    EXPECT_EQ(Utf8(FormatDegreesText(0.0)), "0.0\u00B0 (0.00%)");
    EXPECT_EQ(Utf8(FormatDegreesText(1.0)), "360.0\u00B0 (100.0%)");
}

TEST(NValueTexts, MIDINoteNames) {
    struct Case {
        int32_t note;
        const char* text;
    } cases[] = {{60, "C5"},
                 {0, "C0"},
                 {61, "C#5"},
                 {69, "A5"},
                 {127, "G10"},
                 {11, "B0"},
                 {-1, "B-1"},
                 {-13, "B-2"},
                 // The extremes of the argument's range stay defined.
                 {INT32_MAX, "G178956970"},
                 {INT32_MIN, "E-178956971"}};
    for (const Case& c : cases) EXPECT_EQ(Utf8(FormatMIDINoteText(c.note)), c.text) << c.note;
}

TEST(NValueTexts, NoteOfFrequencyAgreesWithEqualTemperament) {
    EXPECT_EQ(Utf8(FormatNoteText(440.0)), "A5 (0 cents)");
    EXPECT_EQ(Utf8(FormatNoteText(261.6255653005986)), "C5 (0 cents)");
    // 445 Hz: 1200 log2(445/440) = 19.56 cents above A.
    EXPECT_EQ(Utf8(FormatNoteText(445.0)), "A5 (+20 cents)");
    EXPECT_EQ(Utf8(FormatNoteText(435.0)), "A5 (-20 cents)");
    EXPECT_EQ(Utf8(FormatNoteText(0.0)), "");
    EXPECT_EQ(Utf8(FormatNoteText(-5.0)), "");
}

TEST(NValueTexts, SignalShapeNeighboursAndShares) {
    EXPECT_EQ(Utf8(FormatSignalGeneratorShapeText(5.25)), "75% Sine, 25% Harmonics");
    EXPECT_EQ(Utf8(FormatSignalGeneratorShapeText(0.0)), "100% Exponencial, 0% Triangle");
    EXPECT_EQ(Utf8(FormatSignalGeneratorShapeText(15.0)), "0% Noise, 100% Mess");
    EXPECT_EQ(Utf8(FormatSignalGeneratorShapeText(-3.0)), "100% Exponencial, 0% Triangle");
    EXPECT_EQ(Utf8(FormatSignalGeneratorShapeText(99.0)), "0% Noise, 100% Mess");
    EXPECT_EQ(Utf8(GetSignalGeneratorShapeName(10)), "Sine 4-root");
    EXPECT_EQ(Utf8(GetSignalGeneratorShapeName(16)), "");

    double position = 0;
    ASSERT_TRUE(ParseSignalGeneratorShapeText(NString("75% Sine, 25% Harmonics"), position));
    EXPECT_DOUBLE_EQ(position, 5.25);
    ASSERT_TRUE(ParseSignalGeneratorShapeText(NString(" mess "), position));
    EXPECT_DOUBLE_EQ(position, 15.0);
    ASSERT_TRUE(ParseSignalGeneratorShapeText(NString("7.5"), position));
    EXPECT_DOUBLE_EQ(position, 7.5);
    position = -1;
    EXPECT_FALSE(ParseSignalGeneratorShapeText(NString("75% Sine, 25% Saw"), position));
    EXPECT_FALSE(ParseSignalGeneratorShapeText(NString("Sine, Harmonics"), position));
    EXPECT_FALSE(ParseSignalGeneratorShapeText(NString("wobble"), position));
    EXPECT_EQ(position, -1);
}

TEST(NValueTexts, ScanNumberText) {
    struct Case {
        const char* text;
        bool ok;
        double number;
        const char* unit;
    } cases[] = {
        {"12.5", true, 12.5, ""},   {"  -3e2 Hz ", true, -300.0, "Hz"},
        {"1e", true, 1.0, "e"},     {".5", true, 0.5, ""},
        {"5.", true, 5.0, ""},      {"+7%", true, 7.0, "%"},
        {"12,5", true, 12.0, ",5"}, {"1E+3", true, 1000.0, ""},
        {"abc", false, 0, ""},      {"", false, 0, ""},
        {"-", false, 0, ""},        {".", false, 0, ""},
        {"- 5", false, 0, ""},      {"inf", false, 0, ""},
        {"nan", false, 0, ""},      {"0x10", true, 0.0, "x10"},
    };
    for (const Case& c : cases) {
        NNumberText out;
        out.number = 99;
        ASSERT_EQ(ScanNumberText(NString(c.text), out), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(out.number, 99) << c.text;
            continue;
        }
        EXPECT_DOUBLE_EQ(out.number, c.number) << c.text;
        EXPECT_EQ(Utf8(out.unit), c.unit) << c.text;
    }
    NNumberText big;
    ASSERT_TRUE(ScanNumberText(NString("-1e999"), big));
    EXPECT_TRUE(std::isinf(big.number) && big.number < 0);
    ASSERT_TRUE(ScanNumberText(NString("1e-999"), big));
    EXPECT_EQ(big.number, 0.0);
    // Beyond the range of double, digits and exponent together decide: a
    // tiny number written without exponent is 0, a long mantissa can outweigh
    // a negative exponent.
    std::string tiny = "-0." + std::string(330, '0') + "1";
    ASSERT_TRUE(ScanNumberText(NString::CopyText(tiny.c_str()), big));
    EXPECT_EQ(big.number, 0.0);
    EXPECT_TRUE(std::signbit(big.number));
    std::string huge = "1" + std::string(330, '0') + "e-5";  // 1e325
    ASSERT_TRUE(ScanNumberText(NString::CopyText(huge.c_str()), big));
    EXPECT_TRUE(std::isinf(big.number) && big.number > 0);
}

TEST(NValueTexts, ScanIntegerTextSaturates) {
    int64_t v = 0;
    NString unit;
    ASSERT_TRUE(ScanIntegerText(NString(" -42 items"), v, unit));
    EXPECT_EQ(v, -42);
    EXPECT_EQ(Utf8(unit), "items");
    ASSERT_TRUE(ScanIntegerText(NString("99999999999999999999999"), v, unit));
    EXPECT_EQ(v, INT64_MAX);
    ASSERT_TRUE(ScanIntegerText(NString("-9223372036854775808"), v, unit));
    EXPECT_EQ(v, INT64_MIN);
    ASSERT_TRUE(ScanIntegerText(NString("-99999999999999999999999"), v, unit));
    EXPECT_EQ(v, INT64_MIN);
    EXPECT_FALSE(ScanIntegerText(NString("x1"), v, unit));
}

TEST(NValueTexts, MIDINoteParsing) {
    struct Case {
        const char* text;
        bool ok;
        int64_t note;
    } cases[] = {{"C5", true, 60},  {"c#5", true, 61}, {" A5 ", true, 69}, {"G10", true, 127}, {"64", true, 64},
                 {"E#5", false, 0}, {"H5", false, 0},  {"C", false, 0},    {"C-1", false, 0},  {"C5x", false, 0}};
    for (const Case& c : cases) {
        int64_t note = -7;
        ASSERT_EQ(ParseMIDINoteText(NString(c.text), note), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(note, c.note) << c.text;
        }
    }
    // Every name reads back as its note.
    for (int32_t n = 0; n < 128; ++n) {
        int64_t note = -1;
        ASSERT_TRUE(ParseMIDINoteText(FormatMIDINoteText(n), note));
        EXPECT_EQ(note, n);
    }
}

TEST(NValueTexts, StorageTextReadsBackExactly) {
    for (double v : {0.1, 1.0 / 3.0, -2.5e-7, 123456789.125, 1e300, 0.0}) {
        NString text = DoubleToStorageText(v);
        NNumberText back;
        ASSERT_TRUE(ScanNumberText(text, back)) << Utf8(text);
        EXPECT_EQ(back.number, v) << Utf8(text);
        EXPECT_TRUE(back.unit.IsEmpty());
    }
    EXPECT_EQ(Utf8(DoubleToStorageText(0.1)), "0.1");
}

TEST(NValueTexts, FormatNumberTextUsesTheFormat) {
    EXPECT_EQ(Utf8(FormatNumberText(NString("{+0.2} dB"), 3.0)), "+3.00 dB");
    EXPECT_EQ(Utf8(FormatNumberText(NString("{0}"), 12.5)), "12.5000");
    EXPECT_EQ(Utf8(FormatNumberText(NString("{0}"), int64_t{-7})), "-7");
    EXPECT_EQ(Utf8(FormatNumberText(NString(""), 1.0)), "");
}

TEST(NValueTexts, PairsOfNumbers) {
    EXPECT_EQ(Utf8(FormatSizeText(640, 480)), "640,480");
    EXPECT_EQ(Utf8(FormatSizeText(-5, 0)), "-5,0");
    struct Case {
        const char* text;
        bool two;
        int32_t width, height;
    } cases[] = {{"640,480", true, 640, 480}, {"800;600", true, 800, 600}, {"12", false, 12, -1}, {"", false, -1, -1}};
    for (const Case& c : cases) {
        int32_t w = -1, h = -1;
        EXPECT_EQ(ParseSizeText(NString(c.text), w, h), c.two) << c.text;
        EXPECT_EQ(w, c.width) << c.text;
        EXPECT_EQ(h, c.height) << c.text;
    }
    double x = 9, y = 9;
    ParseVector2D(NString("0.6,-0.8"), x, y);
    EXPECT_EQ(x, 0.6);
    EXPECT_EQ(y, -0.8);
    ParseVector2D(NString("1e-1;2.5"), x, y);
    EXPECT_EQ(x, 0.1);
    EXPECT_EQ(y, 2.5);
    ParseVector2D(NString("0.25"), x, y);
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(y, 0.0);
}

// Display texts and typed numbers must read the same whatever locale the host
// process has set (a decimal comma would break saved settings and prompts).
TEST(NValueTexts, IndependentOfTheProcessLocale) {
    NCommaLocaleScope commaLocale;
    if (!commaLocale.Active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");  // the locale really writes a decimal comma
    EXPECT_EQ(Utf8(FormatPercentsText(0.125)), "12.5%");
    EXPECT_EQ(Utf8(FormatFrequencyText(12500.0)), "12.5 kHz");
    EXPECT_EQ(Utf8(FormatVolumeText(0.5)), "-6.02 dB");
    EXPECT_EQ(Utf8(FormatDegreesText(0.25)), "90.0\u00B0 (25.0%)");
    EXPECT_EQ(Utf8(DoubleToStorageText(0.5)), "0.5");
    NNumberText number;
    ASSERT_TRUE(ScanNumberText(NString("0.25"), number));
    EXPECT_EQ(number.number, 0.25);
    double x = 0, y = 0;
    ParseVector2D(NString("0.5,1.5"), x, y);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, 1.5);
}

}  // namespace
