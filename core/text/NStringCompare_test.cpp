#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/NString.h"

namespace {

int Sign(int32_t v) { return (v > 0) - (v < 0); }

bool IsAscii(const std::u16string& s) {
    for (char16_t c : s)
        if (c >= 0x80) return false;
    return true;
}

// The forms a text can take: 16-bit always, a literal too when it is ASCII.
std::vector<NString> Forms(const std::u16string& s, std::vector<std::string>& keep) {
    std::vector<NString> forms{NString(s.c_str())};
    if (IsAscii(s)) {
        keep.emplace_back(s.begin(), s.end());
        forms.emplace_back(keep.back().c_str());
    }
    return forms;
}

}  // namespace

TEST(NAccentFoldTable, HoldsTheDecomposableCharacters) {
    ASSERT_EQ(NAccentFoldTableCount, 988);
    EXPECT_EQ(NAccentFoldTable[0].character, 0x00C0);
    EXPECT_EQ(NAccentFoldTable[987].character, 0xFB4E);
    int ascii = 0;
    for (int32_t i = 0; i < NAccentFoldTableCount; ++i) {
        if (NAccentFoldTable[i].base < 0x80) ++ascii;
        if (i > 0) {
            ASSERT_LT(NAccentFoldTable[i - 1].character, NAccentFoldTable[i].character);
        }
        ASSERT_EQ(NString::FoldAccent(NAccentFoldTable[i].character), NAccentFoldTable[i].base);
    }
    EXPECT_EQ(ascii, 491);

    const char16_t telling[][2] = {{0x00C0, 0x0041}, {0x00C7, 0x0043}, {0x00E9, 0x0065}, {0x00FF, 0x0079},
                                   {0x0100, 0x0041}, {0x0386, 0x0391}, {0x0419, 0x0418}, {0x1E00, 0x0041},
                                   {0x304C, 0x304B}, {0x30FA, 0x30F2}, {0xFB4E, 0x05E4}};
    for (const auto& row : telling) EXPECT_EQ(NString::FoldAccent(row[0]), row[1]) << std::hex << int(row[0]);

    // No entry: no decomposition, a single-character mapping, U+0344, Hangul,
    // the sign-extended bytes of 8-bit texts, and everything below 192.
    const char16_t unfolded[] = {0x00C6, 0x00D0, 0x00D7, 0x00D8, 0x00DE, 0x00DF, 0x0416, 0x212B, 0x1F71,
                                 0x0344, 0xAC00, 0xD7A3, 0xFFE9, 0xFFFF, 0x00A9, 0x0041, 0x0000};
    for (char16_t c : unfolded) EXPECT_EQ(NString::FoldAccent(c), c) << std::hex << int(c);
}

TEST(NStringCompare, CaseAndAccentFreeAndCaseKept) {
    struct Case {
        std::u16string a, b;
        int noCase, kept;  // expected signs
    };
    const Case cases[] = {
        {u"\u00C9", u"e", 0, -1},  // É folds to E, then to e
        {u"abc", u"abd", -1, -1},
        {u"ab", u"abc", -1, -1},  // the terminator against c
        {u"HELLO", u"hello", 0, -1},
        {u"\u00C5ngstr\u00F6m", u"angstrom", 0, -1},
        {u"\u212B", u"A", 1, 1},   // the Angstrom sign has no entry
        {u"\u00C5", u"A", 0, 0},   // Å folds even with case kept
        {u"\u00C6", u"AE", 1, 1},  // Æ is not folded
        {u"\u00DF", u"ss", 1, 1},
        {u"\u00F8", u"o", 1, 1},
        {u"", u"", 0, 0},
        {u"", u"a", -1, -1},
        {u"Zeta", u"alpha", 1, -1},    // Z is 90 before folding, z is 122 after
        {u"\u0419", u"\u0418", 0, 0},  // Й folds to И
    };
    std::vector<std::string> keep;
    keep.reserve(64);
    for (const Case& c : cases) {
        for (const NString& a : Forms(c.a, keep)) {
            for (const NString& b : Forms(c.b, keep)) {
                EXPECT_EQ(Sign(a.CompareNoCase(b)), c.noCase) << a.IsLiteral() << b.IsLiteral();
                EXPECT_EQ(Sign(b.CompareNoCase(a)), -c.noCase);
                EXPECT_EQ(Sign(a.Compare(b)), c.kept);
            }
        }
    }
}

TEST(NStringCompare, ResultsCountsAndStarts) {
    EXPECT_EQ(NString("abc").CompareNoCase("abd"), -1);
    EXPECT_EQ(NString("ab").CompareNoCase(NString(u"abc")), -99);  // 0 minus 99
    EXPECT_EQ(NString(u"\u00C9").Compare(NString("e")), 'E' - 'e');
    EXPECT_EQ(NString::Compare8To8("abc", "xyz", 0), 0);
    EXPECT_EQ(NString::CompareNoCase16To16(u"a", u"b", -3), 0);
    EXPECT_EQ(NString::Compare16To8(u"abcX", "abcY", 3), 0);
    EXPECT_EQ(NString::Compare8To16("abcX", u"abcY", 4), 'X' - 'Y');
    EXPECT_EQ(NString::CompareNoCase8To16("ABC", u"abc", 100), 0);
    EXPECT_EQ(NString::CompareNoCase16To8(u"abc", "ABD", 100), -1);
    EXPECT_EQ(NString::CompareNoCase8To8("Q", "q", 1), 0);
    EXPECT_EQ(NString::Compare16To16(u"\u00E0", u"a", 1), 0);
    // Units compare as unsigned 16-bit values.
    EXPECT_GT(NString::Compare16To16(u"\uFFFF", u"a", 1), 0);

    // An 8-bit byte 0xE9 reads as U+FFE9 and is not é.
    EXPECT_NE(NString("\xE9").CompareNoCase(NString(u"\u00E9")), 0);
    EXPECT_GT(NString("\xE9").CompareNoCase(NString(u"\u00E9")), 0);

    // Start indexes, each counted in its own text; starts outside are clamped.
    NString a("xxABCd");
    NString b(u"abc");
    EXPECT_EQ(NString::CompareNoCase(a, 2, b, 0, 3), 0);
    EXPECT_GT(NString::CompareNoCase(a, 2, b, 0, 4), 0);
    EXPECT_LT(NString::Compare(a, 2, b, 0, 3), 0);
    EXPECT_EQ(NString::CompareNoCase(a, 6, NString(), 0, 10), 0);
    EXPECT_EQ(NString::CompareNoCase(a, 100, b, 3, 10), 0);
    EXPECT_EQ(NString::CompareNoCase(a, -4, NString("XXabcD"), 0, NString::WholeText), 0);
}

TEST(NStringHash, SamplesUpToFifteenUnitsOrEveryFourth) {
    EXPECT_EQ(NString("Abc").Hash(), 297u);  // 97 ^ (98 << 1) ^ (99 << 2)
    EXPECT_EQ(NString(u"aBC").Hash(), 297u);
    EXPECT_EQ(NString().Hash(), 0u);
    EXPECT_EQ(NString(u'\0').Hash(), 0u);
    // The low byte as a signed value: é (0xE9) gives -23, from either form.
    EXPECT_EQ(NString("\xE9").Hash(), 0xFFFFFFE9u);
    EXPECT_EQ(NString(u"\u00E9").Hash(), 0xFFFFFFE9u);
    EXPECT_EQ(NString(u"\u01E9").Hash(), 0xFFFFFFE9u);

    // Fifteen units: every unit counts.
    NString fifteen("abcdefghijklmno");
    EXPECT_NE(fifteen.Hash(), NString("abcdefghijklmnp").Hash());
    EXPECT_EQ(fifteen.Hash(), NString(u"ABCDEFGHIJKLMNO").Hash());

    // Forty units agreeing in units 0, 4, ..., 28 hash alike.
    std::u16string x(40, u'x');
    std::u16string y(40, u'y');
    for (int k = 0; k < 8; ++k) y[4 * k] = u'x';
    EXPECT_EQ(NString(x.c_str()).Hash(), NString(y.c_str()).Hash());
    y[28] = u'z';
    EXPECT_NE(NString(x.c_str()).Hash(), NString(y.c_str()).Hash());
    // Sixteen units: four samples (0, 4, 8, 12).
    EXPECT_EQ(NString("aaaaaaaaaaaaaaaa").Hash(), NString("abbbabbbabbbabbb").Hash());
    EXPECT_EQ(NString("aaaaaaaaaaaaaaaa").Hash(), 97u ^ (97u << 4) ^ (97u << 8) ^ (97u << 12));
}
