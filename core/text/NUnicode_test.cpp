#include "core/text/NUnicode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

#include "core/tools/NUnicodeFixtures.inc"

using NUnicode::Form;

std::u16string Decode(const std::string& bytes, Form form = Form::Text) {
    std::u16string out(bytes.size(), u'\0');
    int32_t n = NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                                     out.data(), form);
    EXPECT_LE(n, static_cast<int32_t>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// The same, one byte at a time through the incremental decoder.
std::u16string DecodeByteByByte(const std::string& bytes, Form form = Form::Text) {
    NUnicode::UTF8Decoder decoder(form);
    std::u16string out;
    char16_t units[NUnicode::UTF8Decoder::MaxUnits];
    for (char c : bytes) {
        int n = decoder.Feed(static_cast<uint8_t>(c), units);
        out.append(units, static_cast<size_t>(n));
    }
    int n = decoder.Finish(units);
    out.append(units, static_cast<size_t>(n));
    EXPECT_TRUE(decoder.Idle());
    return out;
}

std::string Encode(const std::u16string& text, Form form = Form::Text) {
    std::string out(3 * text.size(), '\0');
    int32_t n = NUnicode::EncodeUTF8(text.data(), static_cast<int32_t>(text.size()),
                                     reinterpret_cast<uint8_t*>(out.data()), form);
    EXPECT_LE(n, static_cast<int32_t>(3 * text.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(NUnicode, DecodeReplacesEachIllFormedPart) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xEF\xBB\xBF", u"\uFEFF"},  // a byte-order mark is a character here
        {"\xC3\x41",
         u"\uFFFD"
         u"A"},                                             // the byte that broke the sequence is read afresh
        {"\xE2\x82", u"\uFFFD"},                            // cut by the end of the data
        {"\xA9", u"\uFFFD"},                                // stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong: no sequence starts with C0
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong: E0 needs A0..BF next
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF5\x88\x87\x87", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {std::string("\xC3\0", 2), std::u16string(u"\uFFFD\0", 2)},
        // The example of the Unicode standard for U+FFFD substitution.
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         u"a\uFFFD\uFFFD\uFFFD"
         u"b\uFFFD"
         u"c\uFFFD\uFFFD"
         u"d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.text) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(DecodeByteByByte(c.bytes), c.text) << ::testing::PrintToString(c.bytes);
    }
}

TEST(NUnicode, DecodeAgreesWithPython) {
    for (const auto& f : kPythonUTF8) {
        std::string bytes(f.bytes, static_cast<size_t>(f.size));
        std::u16string text(f.text, static_cast<size_t>(f.textLength));
        std::u16string fileName(f.fileName, static_cast<size_t>(f.fileNameLength));
        EXPECT_EQ(Decode(bytes), text) << ::testing::PrintToString(bytes);
        EXPECT_EQ(DecodeByteByByte(bytes), text) << ::testing::PrintToString(bytes);
        EXPECT_EQ(Decode(bytes, Form::FileName), fileName) << ::testing::PrintToString(bytes);
        EXPECT_EQ(DecodeByteByByte(bytes, Form::FileName), fileName) << ::testing::PrintToString(bytes);
        // What was decoded encodes back to bytes that decode the same.
        EXPECT_EQ(Decode(Encode(text)), text);
        // A file name comes back byte for byte.
        EXPECT_EQ(Encode(fileName, Form::FileName), bytes);
    }
}

// ASCII runs are decoded several bytes a step: a sequence (well formed, cut,
// broken or a stray byte) at every place around a step's end, and runs ending
// at every length, decode as byte by byte.
TEST(NUnicode, AsciiRunsDecodeAsByteByByte) {
    const std::string inserts[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x82", "\xA9", "\xFF", "\xC3"};
    for (const std::string& insert : inserts) {
        for (size_t before = 0; before <= 17; ++before) {
            for (size_t after : {0, 1, 7, 8, 9, 16}) {
                const std::string bytes = std::string(before, 'a') + insert + std::string(after, '\x7F');
                for (Form form : {Form::Text, Form::FileName})
                    EXPECT_EQ(Decode(bytes, form), DecodeByteByByte(bytes, form)) << ::testing::PrintToString(bytes);
            }
        }
    }
    // A zero byte is a unit like any other, inside a run too.
    EXPECT_EQ(Decode(std::string("abcdefg\0hijklmn", 15)), std::u16string(u"abcdefg\0hijklmn", 15));
}

TEST(NUnicode, EncodeReplacesUnpairedSurrogates) {
    const struct {
        std::u16string text;
        std::string text8;
        std::string fileName8;
    } cases[] = {
        {u"A\U0001F600B",
         "A\xF0\x9F\x98\x80"
         "B",
         "A\xF0\x9F\x98\x80"
         "B"},
        {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF",
         "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {u"\xD800"
         u"A",
         "\xEF\xBF\xBD"
         "A",
         "\xEF\xBF\xBD"
         "A"},
        {u"A\xD800", "A\xEF\xBF\xBD", "A\xEF\xBF\xBD"},
        {u"\xDC00\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        // The escaped bytes of a file name go back as they were; nowhere else.
        {u"\xDC80\xDCFF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\x80\xFF"},
        {u"\xDC7F\xDD00", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.text), c.text8) << ::testing::PrintToString(c.text8);
        EXPECT_EQ(Encode(c.text, Form::FileName), c.fileName8) << ::testing::PrintToString(c.fileName8);
    }
    // A literal's bytes are widened by sign first.
    uint8_t out[6];
    ASSERT_EQ(NUnicode::EncodeUTF8("a\xE9", 2, out), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "a\xEF\xBF\xA9");
}

TEST(NUnicode, ArbitraryUnitsEncodeToTextThatDecodesStably) {
    // Whatever units a program holds, their UTF-8 form decodes to units that
    // encode to the same bytes again: one save and load loses no more.
    std::mt19937 random(11);
    const char16_t special[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xDC80, 0xFFFD, 0xFEFF, 0x0000, 0x0041, 0x00E9};
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            text.push_back(random() % 2 ? special[random() % std::size(special)]
                                        : static_cast<char16_t>(random() % 0x10000));
        for (Form form : {Form::Text, Form::FileName}) {
            std::string bytes = Encode(text, form);
            EXPECT_EQ(Encode(Decode(bytes, form), form), bytes);
        }
    }
}

}  // namespace
