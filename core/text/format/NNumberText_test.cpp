#include "core/text/format/NCommaLocaleTestSupport.h"
#include "core/text/NStringTestSupport.h"
#include "core/text/format/NNumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/time/NDateTime.h"
#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "core/text/format/NTextScanner.h"

namespace {

// ASCII texts as std::string for readable failures; other units as \uXXXX.
std::string NumberShown(const NString& s) { return NStringTestSupport::Escaped(s); }

// Digits of three signed values and of 2^64 - 1 in the bases 2 to 16, as
// Python's arbitrary-precision integers give them.
const char* const MinusBillionAndSeven[15] = {"-111011100110101100101000000111",
                                              "-2120200200021010022",
                                              "-323212230220013",
                                              "-4022000000012",
                                              "-243121245355",
                                              "-33531600626",
                                              "-7346545007",
                                              "-2520607108",
                                              "-1000000007",
                                              "-473523896",
                                              "-23AA9385B",
                                              "-12C23A1A6",
                                              "-96B4B6BD",
                                              "-5CBD1472",
                                              "-3B9ACA07"};
const char* const Int64Max[15] = {"111111111111111111111111111111111111111111111111111111111111111",
                                  "2021110011022210012102010021220101220221",
                                  "13333333333333333333333333333333",
                                  "1104332401304422434310311212",
                                  "1540241003031030222122211",
                                  "22341010611245052052300",
                                  "777777777777777777777",
                                  "67404283172107811827",
                                  "9223372036854775807",
                                  "1728002635214590697",
                                  "41A792678515120367",
                                  "10B269549075433C37",
                                  "4340724C6C71DC7A7",
                                  "160E2AD3246366807",
                                  "7FFFFFFFFFFFFFFF"};
const char* const Int64Min[15] = {"-1000000000000000000000000000000000000000000000000000000000000000",
                                  "-2021110011022210012102010021220101220222",
                                  "-20000000000000000000000000000000",
                                  "-1104332401304422434310311213",
                                  "-1540241003031030222122212",
                                  "-22341010611245052052301",
                                  "-1000000000000000000000",
                                  "-67404283172107811828",
                                  "-9223372036854775808",
                                  "-1728002635214590698",
                                  "-41A792678515120368",
                                  "-10B269549075433C38",
                                  "-4340724C6C71DC7A8",
                                  "-160E2AD3246366808",
                                  "-8000000000000000"};
const char* const UInt64Max[15] = {"1111111111111111111111111111111111111111111111111111111111111111",
                                   "11112220022122120101211020120210210211220",
                                   "33333333333333333333333333333333",
                                   "2214220303114400424121122430",
                                   "3520522010102100444244423",
                                   "45012021522523134134601",
                                   "1777777777777777777777",
                                   "145808576354216723756",
                                   "18446744073709551615",
                                   "335500516A429071284",
                                   "839365134A2A240713",
                                   "219505A9511A867B72",
                                   "8681049ADB03DB171",
                                   "2C1D56B648C6CD110",
                                   "FFFFFFFFFFFFFFFF"};

}  // namespace

TEST(NNumberText, IntegersInEveryBaseMatchAnIndependentConversion) {
    struct Row {
        int64_t value;
        const char* const* digits;
    };
    const Row rows[] = {{-1000000007, MinusBillionAndSeven},
                        {std::numeric_limits<int64_t>::max(), Int64Max},
                        {std::numeric_limits<int64_t>::min(), Int64Min}};
    for (uint8_t base = 2; base <= 16; ++base) {
        for (const Row& row : rows) {
            const std::string expected = row.digits[base - 2];
            EXPECT_EQ(NumberShown(NString::FormatInteger(row.value, base)), expected) << "base " << int(base);
            int32_t used = -1;
            EXPECT_EQ(NString::CopyText(expected.c_str()).ToInteger(base, &used), row.value) << "base " << int(base);
            EXPECT_EQ(used, static_cast<int32_t>(expected.size()));
            // Lower-case digits read the same.
            std::string lower = expected;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(NString::CopyText(lower.c_str()).ToInteger(base), row.value);
        }
        EXPECT_EQ(NumberShown(NString::FormatUnsigned(std::numeric_limits<uint64_t>::max(), base)),
                  UInt64Max[base - 2]);
        EXPECT_EQ(static_cast<uint64_t>(NString(UInt64Max[base - 2]).ToInteger(base)),
                  std::numeric_limits<uint64_t>::max());
        EXPECT_EQ(NumberShown(NString::FormatInteger(0, base)), "0");
        EXPECT_EQ(NumberShown(NString::FormatUnsigned(0, base)), "0");
    }
}

TEST(NNumberText, IntegersOfEveryDigitCountMatchToChars) {
    // Every digit count from 1 to 20 with the values at its edges and random
    // ones between, against the standard conversion.
    std::mt19937_64 random(11);
    std::vector<uint64_t> magnitudes{0, 1, 9, 10, 99, 100, 101, 999, 1000, std::numeric_limits<uint64_t>::max()};
    for (uint64_t power = 10; power <= 1000000000000000000ull; power *= 10) {
        magnitudes.insert(magnitudes.end(), {power - 1, power, power + 1, power * 9 + power - 1});
        for (int i = 0; i < 20; ++i) magnitudes.push_back(power + random() % (power * 9));
    }
    for (int i = 0; i < 200; ++i) magnitudes.push_back(random() >> (random() % 64));
    for (const uint64_t m : magnitudes) {
        for (const int base : {10, 16, 8, 2, 7}) {
            char expected[80];
            const auto r = std::to_chars(expected, expected + sizeof expected, m, base);
            std::string digits(expected, r.ptr);
            for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const auto b = static_cast<uint8_t>(base);
            EXPECT_EQ(NumberShown(NString::FormatUnsigned(m, b)), digits) << m << " base " << base;
            if (m <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                const auto v = static_cast<int64_t>(m);
                std::string filled(v == 0 ? 0 : 1, '-');
                filled.append(digits.size() < 24 ? 24 - digits.size() : 0, '0');
                filled.append(digits);
                EXPECT_EQ(NumberShown(NString::FormatInteger(-v, b, 24, u'0')), filled) << m << " base " << base;
            }
        }
    }
}

TEST(NNumberText, WidthAndFillGoBetweenSignAndDigits) {
    struct Case {
        int64_t value;
        uint8_t base;
        int8_t width;
        char16_t fill;
        const char* expected;
    };
    const Case cases[] = {
        {255, 16, 0, u' ', "FF"},    {7, 10, 3, u'0', "007"},       {-7, 10, 3, u'0', "-007"},
        {-5, 10, 3, u' ', "-  5"},   {12345, 10, 3, u'0', "12345"}, {42, 10, -4, u'0', "42"},
        {5, 2, 8, u'0', "00000101"}, {10, 16, 4, u'*', "***A"},     {0, 10, 2, u'0', "00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberShown(NString::FormatInteger(c.value, c.base, c.width, c.fill)), c.expected) << c.expected;
        NString result("unchanged?");
        EXPECT_EQ(&NString::FromInteger(result, c.value, c.base, c.width, c.fill), &result);
        EXPECT_EQ(NumberShown(result), c.expected);
    }
    NString result;
    NString::FromUnsigned(result, 0xABCu, 16, 6, u'0');
    EXPECT_EQ(NumberShown(result), "000ABC");
    EXPECT_FALSE(result.IsLiteral());
}

TEST(NNumberText, WidthStopsAtSixtyTwoButDigitsAreNeverCut) {
    // Widths above 62 are taken as 62.
    EXPECT_EQ(NumberShown(NString::FormatInteger(1, 10, 62, u'0')), std::string(61, '0') + "1");
    EXPECT_EQ(NumberShown(NString::FormatInteger(1, 10, 99, u'0')), std::string(61, '0') + "1");
    EXPECT_EQ(NumberShown(NString::FormatInteger(-1, 10, 127, u'0')), "-" + std::string(61, '0') + "1");
    // A 64-bit value in base 2 has more than 62 digits: all of them are written.
    EXPECT_EQ(NumberShown(NString::FormatUnsigned(std::numeric_limits<uint64_t>::max(), 2, 62, u'0')),
              std::string(64, '1'));
    EXPECT_EQ(NumberShown(NString::FormatInteger(std::numeric_limits<int64_t>::min(), 2, 99, u'0')),
              "-1" + std::string(63, '0'));
}

TEST(NNumberText, BasesOutsideTwoToSixteenAreClamped) {
    EXPECT_EQ(NumberShown(NString::FormatInteger(5, 0)), "101");
    EXPECT_EQ(NumberShown(NString::FormatInteger(5, 1)), "101");
    EXPECT_EQ(NumberShown(NString::FormatInteger(255, 200)), "FF");
    EXPECT_EQ(NString("101").ToInteger(0), 5);
    EXPECT_EQ(NString("ff").ToInteger(36), 255);
}

TEST(NNumberText, DoublesMatchPythonPercentFormatting) {
    // Expected texts from Python's "%.*f" (decimals below 10) and "%.*g" (10 to 99).
    struct Case {
        double value;
        uint8_t decimals;
        const char* expected;
    };
    const Case cases[] = {
        {2.5, 3, "2.500"},
        {2.5, 12, "2.5"},
        {1234567.0, 12, "1234567"},
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {2.675, 2, "2.67"},
        {1.005, 2, "1.00"},
        {-1.5, 2, "-1.50"},
        {-0.0, 2, "-0.00"},
        {-0.001, 2, "-0.00"},
        {0.5, 0, "0"},
        {1.5, 0, "2"},
        {2.5, 0, "2"},
        {1e+21, 0, "1000000000000000000000"},
        {123456.789, 4, "123456.7890"},
        {1.0 / 3, 12, "0.333333333333"},
        {1e-05, 12, "1e-05"},
        {0.0001, 12, "0.0001"},
        {123456789012.0, 12, "123456789012"},
        {1234567890123.0, 12, "1.23456789012e+12"},
        {6.02214076e+23, 15, "6.02214076e+23"},
        {0.1, 9, "0.100000000"},
        {0.1, 20, "0.10000000000000000555"},
        {5e-324, 17, "4.9406564584124654e-324"},
        {299792.458, 6, "299792.458000"},
        {-273.15, 1, "-273.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberShown(NString::FormatDouble(c.value, c.decimals)), c.expected)
            << c.value << " with " << int(c.decimals);
        NString result;
        EXPECT_EQ(NumberShown(NString::FromDouble(result, c.value, c.decimals)), c.expected);
    }
    // Python: "%.0f" % sys.float_info.max, 309 digits.
    const std::string largest = NumberShown(NString::FormatDouble(std::numeric_limits<double>::max(), 9));
    EXPECT_EQ(largest.substr(0, 20), "17976931348623157081");
    EXPECT_EQ(largest.size(), 309u + 10u);
    // Decimals above 99 are taken as 99.
    EXPECT_EQ(NumberShown(NString::FormatDouble(0.5, 255)), "0.5");
    EXPECT_EQ(NumberShown(NString::FormatDouble(std::numeric_limits<double>::infinity(), 2)), "inf");
    EXPECT_EQ(NumberShown(NString::FormatDouble(-std::numeric_limits<double>::infinity(), 12)), "-inf");
    EXPECT_EQ(NumberShown(NString::FormatDouble(std::numeric_limits<double>::quiet_NaN(), 2)), "nan");
}

TEST(NNumberText, SeventeenSignificantDigitsReadBackExactly) {
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const NString text = NString::FormatDouble(value, 17);
        const double back = text.ToDouble();
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << NumberShown(text);
    }
}

TEST(NNumberText, IntegerParsingStopsAtTheFirstCharacterThatIsNoDigit) {
    struct Case {
        NString text;
        uint8_t base;
        int64_t value;
        int32_t used;
    };
    const Case cases[] = {
        {"-12ab", 10, -12, 3},
        {"-12ab", 16, -4779, 5},
        {"-", 10, 0, 1},
        {"+5", 10, 0, 0},
        {" 5", 10, 0, 0},
        {"", 10, 0, 0},
        {"178", 8, 15, 2},
        {"1012", 2, 5, 3},
        {"fFg", 16, 255, 2},
        {"--1", 10, 0, 1},
        // Overflow wraps: 2^64 + 1.
        {"18446744073709551617", 10, 1, 20},
        // A literal's byte from 0x80 up reads as a unit from 0xFF80 up.
        {"12\xB3", 10, 12, 2},
        {NString(u"7\u0663"), 10, 7, 1},
        {NString(u"\uFF11"), 10, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t used = -1;
        EXPECT_EQ(c.text.ToInteger(c.base, &used), c.value) << NumberShown(c.text);
        EXPECT_EQ(used, c.used) << NumberShown(c.text);
        EXPECT_EQ(c.text.ToInteger(c.base), c.value);
    }
}

TEST(NNumberText, DoubleParsingFollowsTheClassicConversion) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        NString text;
        double value;
    };
    const Case cases[] = {
        {"1234.5", 1234.5},
        {"  \t\n-2.5e3xyz", -2500.0},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"0.1", 0.1},
        {"1,5", 1.0},
        {"0x10", 0.0},
        {"", 0.0},
        {"abc", 0.0},
        {".", 0.0},
        {"--5", 0.0},
        {"+-5", 0.0},
        {"- 5", 0.0},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1000e306", inf},
        {"0.000001e-318", 0.0},
        {"100e306", 1e308},
        {"0.00001e310", 1e305},
        {"4e-320", 4e-320},
        {"INF", inf},
        {"-Infinity", -inf},
        // Nothing beyond ASCII belongs to a number: an accented letter does
        // not stand for its base letter, a full-width digit is no digit.
        {NString(u"1\u00E95"), 1.0},
        {NString(u"2\uFF15"), 2.0},
        {NString(u"3\u0131"), 3.0},
        {"7\xE9"
         "5",
         7.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.ToDouble(), c.value) << NumberShown(c.text);
    }
    EXPECT_TRUE(std::signbit(NString("-1e-400").ToDouble()));
    EXPECT_TRUE(std::signbit(NString("-0").ToDouble()));
    // A sign with no number after it is no number: 0, not -0.
    for (const char* text : {"-", "--5", "-x", " -.", "-+1", "-e5"})
        EXPECT_FALSE(std::signbit(NString(text).ToDouble())) << text;
    EXPECT_TRUE(std::isnan(NString("nan").ToDouble()));
    EXPECT_TRUE(std::isnan(NString(" -NaN(123)").ToDouble()));
    // A long run of digits is read whole.
    EXPECT_EQ(NString::CopyText(("1" + std::string(400, '0')).c_str()).ToDouble(), inf);
    EXPECT_EQ(NString::CopyText(("0." + std::string(400, '0') + "1e401").c_str()).ToDouble(), 1.0);
}

TEST(NNumberText, HexDigitValueRejectsEverythingElse) {
    const char* digits = "0123456789ABCDEF";
    const char* lower = "0123456789abcdef";
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(HexDigitValue(static_cast<char16_t>(digits[i])), i);
        EXPECT_EQ(HexDigitValue(static_cast<char16_t>(lower[i])), i);
    }
    for (char16_t c : {u'g', u'G', u' ', u'-', u'/', u':', u'@', u'`', u'\0', u'\uFF10', u'\uFF21'}) {
        try {
            HexDigitValue(c);
            ADD_FAILURE() << "no exception for " << int(c);
        } catch (const NException& e) {
            EXPECT_EQ(NumberShown(e.Message()), "Invalid character to be converted to a number.");
            EXPECT_EQ(e.Code(), 0);
            EXPECT_TRUE(e.Context().IsEmpty());
        }
    }
}

TEST(NNumberText, PointerAndShortTexts) {
    EXPECT_EQ(NumberShown(NString::FromPointerHex(0x1234)), "0000000000001234");
    EXPECT_EQ(NumberShown(NString::FromPointerHex(0xFEDCBA9876543210ull)), "FEDCBA9876543210");
    EXPECT_EQ(NumberShown(NString::FromUInt16(0)), "0");
    EXPECT_EQ(NumberShown(NString::FromUInt16(65535)), "65535");
}

// A host may run its plug-ins under a locale with a decimal comma; our texts
// must come out and read back the same.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!commaLocale_.Active()) GTEST_SKIP() << "no locale with a decimal comma is available";
    }

private:
    NCommaLocaleScope commaLocale_;
};

TEST_F(CommaLocale, NumberTextsDoNotChange) {
    // The C library itself now writes a comma.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");

    EXPECT_EQ(NumberShown(NString::FormatDouble(1234.5, 2)), "1234.50");
    EXPECT_EQ(NumberShown(NString::FormatDouble(0.1, 12)), "0.1");
    EXPECT_EQ(NumberShown(NString::FormatDouble(1234567890123.0, 12)), "1.23456789012e+12");
    EXPECT_EQ(NString("1234.5").ToDouble(), 1234.5);
    EXPECT_EQ(NString("1,5").ToDouble(), 1.0);
    EXPECT_EQ(NString("-2.5e-3").ToDouble(), -0.0025);
    EXPECT_EQ(NumberShown(NString::FormatInteger(-1234567, 10)), "-1234567");
    EXPECT_EQ(NumberShown(NFormatter("{0;.2} dB").AddDouble(-3.14159).GetResult()), "-3.14 dB");
    EXPECT_EQ(NumberShown(NFormatter("{0;+.02}").AddDouble(1.5).GetResult()), "+1.50");
    EXPECT_EQ(NumberShown(FormatTimeText(0.005)), "5.0 ms");

    NDateTime when;
    NDateTime::Parse(when, "2024-03-07 12:30:45.250000");
    EXPECT_EQ(when.time.microsecond, 250000);
    EXPECT_EQ(NumberShown(NDateTime::TimeToText(when, true)), "12:30:45.250000");
}
