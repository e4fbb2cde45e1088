#include "core/text/NStringTestSupport.h"
#include "core/text/format/NFormatter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/NException.h"
#include "core/text/format/NTextBuilder.h"
#include "core/text/format/NTextScanner.h"

namespace {

std::string Text(const NString& s) { return NStringTestSupport::Escaped(s); }

std::string FormatError(const std::function<void()>& f) {
    try {
        f();
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), 0);
        EXPECT_TRUE(e.Context().IsEmpty());
        return Text(e.Message());
    }
    return "(no exception)";
}

}  // namespace

TEST(NFormatter, FillsPlaceholdersWithTheirSpecifications) {
    using Fill = std::function<void(NFormatter&)>;
    struct Case {
        const char* format;
        Fill fill;
        const char* expected;
    };
    const Case cases[] = {
        {"{0} days, {1} hours", [](NFormatter& f) { f.AddInteger(2).AddInteger(5); }, "2 days, 5 hours"},
        {"{0:04}-{1:02}-{2:02}", [](NFormatter& f) { f.AddInteger(2024).AddInteger(3).AddInteger(7); }, "2024-03-07"},
        {"{0}:{1;02}:{2;02}", [](NFormatter& f) { f.AddInteger(5).AddInteger(3).AddInteger(9); }, "5:03:09"},
        {"{0;+.02}", [](NFormatter& f) { f.AddDouble(1.5); }, "+1.50"},
        {"{0;+.02}", [](NFormatter& f) { f.AddDouble(-1.5); }, "-1.50"},
        {"{0;+.02}", [](NFormatter& f) { f.AddDouble(0.0); }, "0.00"},
        // The plus sign needs more than 1e-20.
        {"{0;+.02}", [](NFormatter& f) { f.AddDouble(1e-21); }, "0.00"},
        {"{0;.1} dB", [](NFormatter& f) { f.AddDouble(3.0); }, "3.0 dB"},
        {"{0;.2} dB", [](NFormatter& f) { f.AddDouble(-3.14159); }, "-3.14 dB"},
        {"{0.2}%", [](NFormatter& f) { f.AddDouble(12.5); }, "12.50%"},
        {"{+0.2} dB", [](NFormatter& f) { f.AddDouble(6.0); }, "+6.00 dB"},
        {"{0.02}", [](NFormatter& f) { f.AddDouble(0.125); }, "0.12"},
        // Four decimals unless given; twelve give twelve significant digits.
        {"{0}", [](NFormatter& f) { f.AddDouble(2.5); }, "2.5000"},
        {"{0.12}", [](NFormatter& f) { f.AddDouble(2.5); }, "2.5"},
        {"{0x;02}{1x;02}{2x;02}{3x;02}",
         [](NFormatter& f) { f.AddInteger(255).AddInteger(128).AddInteger(0).AddInteger(10); }, "FF80000A"},
        {"{0x}", [](NFormatter& f) { f.AddInteger(-255); }, "-FF"},
        {"{0}{1} ({2+} cents)", [](NFormatter& f) { f.AddText("A").AddString("4").AddInteger(12); }, "A4 (+12 cents)"},
        {"{0+}", [](NFormatter& f) { f.AddInteger(-12); }, "-12"},
        {"{0+}", [](NFormatter& f) { f.AddInteger(0); }, "0"},
        {"{0;05}", [](NFormatter& f) { f.AddInteger(-42); }, "-00042"},
        {"[{0; 5}]", [](NFormatter& f) { f.AddInteger(42); }, "[   42]"},
        // Digits other than 0 do not start a width.
        {"{0;5}", [](NFormatter& f) { f.AddInteger(42); }, "42"},
        // An integer at a placeholder with decimals is an integer.
        {"{0;.2}", [](NFormatter& f) { f.AddInteger(5); }, "5"},
        {"{0+}/{1+}", [](NFormatter& f) { f.AddUnsigned(0).AddUnsigned(7); }, "0/+7"},
        {"{0x}", [](NFormatter& f) { f.AddUnsigned(std::numeric_limits<uint64_t>::max()); }, "FFFFFFFFFFFFFFFF"},
        {"{0}", [](NFormatter& f) { f.AddInteger(std::numeric_limits<int64_t>::min()); }, "-9223372036854775808"},
        {"<{0}>", [](NFormatter& f) { f.AddText(nullptr); }, "<>"},
        {"{0}", [](NFormatter& f) { f.AddString(NString(u"\u00E9t\u00E9")); }, "\\u00E9t\\u00E9"},
        {"SYSTEM EXCEPTION! {0}", [](NFormatter& f) { f.AddText("NThreadProc"); }, "SYSTEM EXCEPTION! NThreadProc"},
    };
    for (const Case& c : cases) {
        NFormatter formatter(c.format);
        c.fill(formatter);
        EXPECT_EQ(Text(formatter.GetResult()), c.expected) << c.format;
    }
}

TEST(NFormatter, EscapesAndRepeatedPlaceholders) {
    EXPECT_EQ(Text(NFormatter("{{{0}}}").AddInteger(7).GetResult()), "{7}");
    EXPECT_EQ(Text(NFormatter("a}}b{{c").GetResult()), "a}b{c");
    // A closing brace stands for the character after it.
    EXPECT_EQ(Text(NFormatter("a}xb").GetResult()), "axb");
    // One at the very end is kept.
    EXPECT_EQ(Text(NFormatter("a}").GetResult()), "a}");
    // A number used twice is filled at its last place only.
    EXPECT_EQ(Text(NFormatter("{0}-{0}").AddText("X").GetResult()), "-X");
    EXPECT_EQ(Text(NFormatter("{0}{1}{0}").AddText("X").AddText("Y").GetResult()), "YX");
}

TEST(NFormatter, ARepeatedNumberKeepsWhatItsEarlierPlaceSet) {
    // Flags add up; width, fill and precision hold until written again.
    struct Case {
        const char* format;
        std::function<void(NFormatter&)> fill;
        const char* expected;
    } cases[] = {
        {"{0+}-{0}", [](NFormatter& f) { f.AddInteger(5); }, "-+5"},
        {"{0:03}-{0}", [](NFormatter& f) { f.AddInteger(7); }, "-007"},
        {"{0:03}-{0:02}", [](NFormatter& f) { f.AddInteger(7); }, "-07"},
        {"{0x}|{0:02}", [](NFormatter& f) { f.AddInteger(10); }, "|0A"},
        {"{0.1}={0}", [](NFormatter& f) { f.AddDouble(1.5); }, "=1.5"},
        {"{0}={0}", [](NFormatter& f) { f.AddDouble(1.5); }, "=1.5000"},
    };
    for (const Case& c : cases) {
        NFormatter f{NString(c.format)};
        c.fill(f);
        EXPECT_EQ(Text(f.GetResult()), c.expected) << c.format;
    }
}

TEST(NFormatter, PlaceholdersAtOnePointKeepTheirWrittenOrder) {
    // Filled in the order of their numbers, shown in the order they are written.
    EXPECT_EQ(Text(NFormatter("{1}{0}").AddText("A").AddText("B").GetResult()), "BA");
    EXPECT_EQ(Text(NFormatter("{0}{1}").AddText("A").AddText("B").GetResult()), "AB");
    EXPECT_EQ(Text(NFormatter("{2}{0}{1}").AddText("a").AddText("b").AddText("c").GetResult()), "cab");
    EXPECT_EQ(Text(NFormatter("{1}/{0}").AddText("den").AddText("num").GetResult()), "num/den");
    EXPECT_EQ(Text(NFormatter("x{1}{2}y{0}").AddText("0").AddText("1").AddText("2").GetResult()), "x12y0");
}

TEST(NFormatter, MissingAndSurplusArguments) {
    // Placeholders that get no argument stay empty.
    EXPECT_EQ(Text(NFormatter("{0} and {1}").AddText("a").GetResult()), "a and ");
    EXPECT_EQ(Text(NFormatter("{0} and {1}").GetResult()), " and ");
    // Arguments beyond the highest number are dropped.
    EXPECT_EQ(Text(NFormatter("<{0}>").AddText("a").AddText("b").AddInteger(3).AddDouble(1.0).GetResult()), "<a>");
    EXPECT_EQ(Text(NFormatter("plain").AddText("a").GetResult()), "plain");
    // A number the format skips takes its argument and shows nothing.
    EXPECT_EQ(Text(NFormatter("{0}-{2}").AddText("a").AddText("b").AddText("c").GetResult()), "a-c");
    EXPECT_EQ(Text(NFormatter("{0}-{2}").AddText("a").AddInteger(5).AddInteger(6).GetResult()), "a-6");
    // Numbers outside 0 to 31 are not placeholders of this formatter.
    EXPECT_EQ(Text(NFormatter("{32}x{-1}y{999}").AddText("a").AddText("b").GetResult()), "xy");
    EXPECT_EQ(Text(NFormatter("{31}|{0}").AddText("zero").GetResult()), "|zero");
}

TEST(NFormatter, AFormatEndingInsidePlaceholderIsAnError) {
    const char* const message = "Formatting string ends in an argument specification.";
    // Each format with an input that the scanner follows up to the bad part.
    const std::pair<const char*, const char*> cases[] = {{"{", "1"},    {"abc{0", "abc1"}, {"{0;", "1"}, {"{0:0", "1"},
                                                         {"{0;.", "1"}, {"x {12", "x 1"},  {"{{{", "{1"}};
    for (const auto& [format, input] : cases) {
        EXPECT_EQ(FormatError([&] { NFormatter f(format); }), message) << format;
        EXPECT_EQ(FormatError([&] { NTextScanner s(format, input); }), message) << format;
    }
    // Scanning stops at the end of the input before it reaches the bad part.
    EXPECT_EQ(NTextScanner("{0}x{", "1").MatchedCount(), 1);
}

TEST(NFormatter, LongFormatsKeepTheirInsertionPoints) {
    // Formats longer than the collecting buffer, placeholders on both sides of
    // its boundaries.
    std::string format;
    std::string expected;
    std::vector<std::string> arguments;
    for (int i = 0; i < 31; ++i) {
        const std::string run(static_cast<size_t>(i * 17 + 3), static_cast<char>('a' + i % 26));
        const std::string number = std::to_string(i);
        format.append(run).append("{").append(number).append("}");
        arguments.push_back(std::string("<").append(number).append(">"));
        expected.append(run).append(arguments.back());
    }
    NFormatter formatter(NString::CopyText(format.c_str()));
    for (const std::string& argument : arguments) formatter.AddString(NString::CopyText(argument.c_str()));
    EXPECT_EQ(Text(formatter.GetResult()), expected);
}

TEST(NFormatter, CopiesShareOneFormatter) {
    NFormatter first("{0}+{1}");
    NFormatter second = first;
    first.AddText("a");
    second.AddText("b");
    EXPECT_EQ(Text(first.GetResult()), "a+b");
    NFormatter third("{0}");
    third = second;
    EXPECT_EQ(Text(third.GetResult()), "a+b");
    // The result handed out is a copy: later arguments do not change it.
    NFormatter growing("{0}{1}");
    growing.AddText("x");
    const NString early = growing.GetResult();
    growing.AddText("y");
    EXPECT_EQ(Text(early), "x");
    EXPECT_EQ(Text(growing.GetResult()), "xy");
}

TEST(NTextBuilder, AppendsInRunsOf255) {
    NString target("head:");
    {
        NTextBuilder builder(target);
        for (int i = 0; i < 300; ++i) builder.Push(static_cast<char16_t>(u'0' + i % 10));
        EXPECT_EQ(target.Length(), 5 + 255);
        EXPECT_EQ(builder.Pending(), 45);
        builder.Flush();
        EXPECT_EQ(builder.Pending(), 0);
    }
    ASSERT_EQ(target.Length(), 305);
    EXPECT_EQ(Text(target.Mid(0, 8)), "head:012");
    EXPECT_EQ(target[304], u'9');
    EXPECT_EQ(target[305], 0);
}

TEST(NTextScanner, CutsArgumentsAgainstAFormat) {
    struct Case {
        const char* format;
        NString input;
        std::vector<std::string> arguments;  // by number
    };
    const Case cases[] = {
        // Widths play no part.
        {"{0:04}-{1:02}-{2:02}", "2024-3-7", {"2024", "3", "7"}},
        // Stops at the missing point.
        {"{0:02}:{1:02}:{2:02}.{3}", "12:30:45", {"12", "30", "45"}},
        {"{0:02}:{1:02}:{2:02}.{3}", "12:30:45.123", {"12", "30", "45", "123"}},
        {"{0},{1}", "640,480", {"640", "480"}},
        {"{0},{1}", "640;480", {"640;480"}},
        // White space in the format matches any run of it.
        {"{0} {1}", "a  \t b", {"a", "b"}},
        {"{0} x {1}", "abc\tx\n\ny", {"abc", "y"}},
        // Before white space or the end an argument ends at white space.
        {"{0}", "first second", {"first"}},
        {"{{{0}}}", "{7}", {"7"}},
        {"{0}{{", "ab{", {"ab"}},
        // Stored by number, not by order of matching.
        {"{1}/{0}", "num/den", {"den", "num"}},
        // A mismatch stops the scan; what matched stays.
        {"{0}-{1}!{2}", "1-2?3", {"1", "2?3"}},
        {"x{0}", "y5", {}},
        {"{0}", "", {}},
        {"", "abc", {}},
        {"{0}:{1}", ":5", {"", "5"}},
    };
    for (const Case& c : cases) {
        NTextScanner scanner(c.format, c.input);
        EXPECT_EQ(scanner.MatchedCount(), static_cast<int32_t>(c.arguments.size())) << c.format;
        for (size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_EQ(Text(scanner.GetArgument(static_cast<int32_t>(i)).text), c.arguments[i]) << c.format;
        EXPECT_EQ(scanner.NextIndex(), 0);
    }
    NTextScanner order("{1}/{0}", "num/den");
    EXPECT_EQ(order.HighestNumber(), 2);
    EXPECT_EQ(NTextScanner("{0x+}", "ff").GetArgument(0).flags, NFormatter::HexadecimalFlag | NFormatter::PlusFlag);
}

TEST(NTextScanner, ReadersTakeArgumentsInNumberOrder) {
    int16_t year = -1;
    uint8_t month = 99, day = 99;
    NTextScanner("{0:04}-{1:02}-{2:02}", "2024-3-7").ReadInt16(year).ReadUInt8(month).ReadUInt8(day);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 7);

    int32_t a = 0, b = 0;
    NTextScanner("{1}/{0}", "-12/34").ReadInt32(a).ReadInt32(b);
    EXPECT_EQ(a, 34);
    EXPECT_EQ(b, -12);

    int64_t big = 0, hex = 0;
    NTextScanner("{0} {1x}", "-9223372036854775808 7fFfFfFfFfFfFfFf").ReadInt64(big).ReadInt64(hex);
    EXPECT_EQ(big, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(hex, std::numeric_limits<int64_t>::max());

    // Without 'x' letters are no digits.
    int32_t plain = -1;
    NTextScanner("{0}", "ff").ReadInt32(plain);
    EXPECT_EQ(plain, 0);
}

TEST(NTextScanner, ReadersWrapInTheirWidth) {
    uint8_t u8 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    NTextScanner("{0} {1} {2}", "300 70000 4294967297").ReadUInt8(u8).ReadInt16(i16).ReadInt32(i32);
    EXPECT_EQ(u8, 44);
    EXPECT_EQ(i16, 4464);
    EXPECT_EQ(i32, 1);
    NTextScanner("{0}", "-1").ReadUInt8(u8);
    EXPECT_EQ(u8, 255);
    // A lone "-" uses one character: 0, and reading goes on.
    int32_t first = 7, second = 7;
    NTextScanner("{0},{1}", "-,5").ReadInt32(first).ReadInt32(second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 5);
}

TEST(NTextScanner, AnArgumentWithoutDigitsEndsNarrowReading) {
    // ReadInt32 of an empty argument stores 0 and ends all further reading.
    int32_t a = 9, b = 9, c = 9;
    NTextScanner scanner("{0},{1},{2}", ",5,6");
    scanner.ReadInt32(a).ReadInt32(b).ReadInt32(c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(c, 9);
    EXPECT_EQ(scanner.MatchedCount(), 0);

    // ReadInt64 stores 0 in the same place and goes on.
    int64_t x = 9, y = 9;
    NTextScanner("{0},{1},{2}", ",5,6").ReadInt64(x).ReadInt64(y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 5);

    // Reading past the matched arguments leaves the results unchanged.
    uint8_t h = 1, m = 2, s = 3;
    int32_t us = 4;
    NTextScanner("{0:02}:{1:02}:{2:02}.{3}", "12").ReadUInt8(h).ReadUInt8(m).ReadUInt8(s).ReadInt32(us);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(us, 4);
}

TEST(NTextScanner, CopiesShareTheReadPosition) {
    NTextScanner scanner("{0} {1}", "1 2");
    NTextScanner copy = scanner;
    int32_t a = 0, b = 0;
    scanner.ReadInt32(a);
    copy.ReadInt32(b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(scanner.NextIndex(), 2);
    EXPECT_EQ(Text(copy.GetInput()), "1 2");
    EXPECT_TRUE(copy.GetArgument(32).text.IsEmpty());
}
