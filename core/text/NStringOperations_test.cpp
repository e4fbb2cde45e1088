#include "core/text/NStringTestSupport.h"
#include "core/text/NStringList.h"
#include "core/text/NStringOperations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string OperationsText(const NString& s) { return NStringTestSupport::Escaped(s); }

std::vector<std::string> OperationsItems(const NStringList& list) {
    std::vector<std::string> out;
    for (const NString& s : list) out.push_back(OperationsText(s));
    return out;
}

}  // namespace

TEST(NStringOperations, FindLastChar) {
    const NString text("abcabc");
    EXPECT_EQ(text.FindLastChar(u'b', 100), 4);
    EXPECT_EQ(text.FindLastChar(u'b', 5), 4);
    EXPECT_EQ(text.FindLastChar(u'b', 3), 1);
    EXPECT_EQ(text.FindLastChar(u'a', 0), 0);
    EXPECT_EQ(text.FindLastChar(u'b', -1), -1);
    EXPECT_EQ(text.FindLastChar(u'z', 5), -1);
    EXPECT_EQ(NString().FindLastChar(u'a', 0), -1);
    EXPECT_EQ(NString(u"x\u00E9y").FindLastChar(u'\u00E9', 2), 1);
}

TEST(NStringOperations, FindNoCaseFoldsAsciiCaseOnly) {
    struct Case {
        NString text;
        NString needle;
        int32_t start;
        int32_t expected;
    };
    const Case cases[] = {
        {"abcdef", "DEF", 0, 3},
        {NString(u"ABCDEF"), "def", 0, 3},
        {"abcdef", "def", 3, 3},
        {"abcdef", "def", 4, -1},
        {"abcdef", "f", 6, -1},
        {"abcdef", "f", 7, -1},
        {"abcdef", "", 0, -1},
        {"", "", 0, -1},
        {"", "a", 0, -1},
        {"abcdef", "abcdefg", 0, -1},
        {"aXbxc", "X", 2, 3},
        {"abc", "ABC", -5, 0},
        // Accents are not folded and non-ASCII letters keep their case.
        {NString(u"caf\u00E9"), "cafe", 0, -1},
        {NString(u"\u00C9T\u00C9"), NString(u"\u00E9t\u00E9"), 0, -1},
        {NString(u"x\u00E9t\u00E9"), NString(u"\u00C9T\u00C9"), 0, -1},
        {NString(u"x\u00C9t\u00C9"), NString(u"\u00C9T\u00C9"), 0, 1},
        // Characters next to the letter range are not letters.
        {"[@`{", "{", 0, 3},
        {"@", "`", 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.FindNoCase(c.needle, c.start), c.expected)
            << OperationsText(c.text) << " / " << OperationsText(c.needle) << " from " << c.start;
    }
}

TEST(NStringOperations, RemoveClipsItsRange) {
    struct Case {
        int32_t index;
        int32_t count;
        const char* expected;
    };
    const Case cases[] = {{2, 100, "ab"},   {1, 2, "adef"},   {0, 6, ""},       {-1, 2, "abcdef"},
                          {6, 1, "abcdef"}, {9, 1, "abcdef"}, {1, 0, "abcdef"}, {1, -3, "abcdef"}};
    for (const Case& c : cases) {
        NString text("abcdef");
        const NString shared = text;
        text.Remove(c.index, c.count);
        EXPECT_EQ(OperationsText(text), c.expected) << c.index << "," << c.count;
        EXPECT_EQ(OperationsText(shared), "abcdef");
    }
    NString text(u"abcdef");
    NString copy = text;
    text.Remove(0, 1);
    EXPECT_EQ(OperationsText(text), "bcdef");
    EXPECT_EQ(OperationsText(copy), "abcdef");
    EXPECT_EQ(text[text.Length()], 0);
}

TEST(NStringOperations, ReplaceChar) {
    struct Case {
        const char* text;
        char16_t c;
        const char* replacement;
        const char* expected;
        int32_t count;
    };
    const Case cases[] = {
        {"aba", u'a', "aa", "aabaa", 2}, {"a,b,,c", u',', "", "abc", 3}, {"abc", u'x', "yy", "abc", 0},
        {"", u'a', "b", "", 0},          {"aaa", u'a', "b", "bbb", 3},   {"/p/q", u'/', "\\\\", "\\\\p\\\\q", 2},
    };
    for (const Case& c : cases) {
        NString text(c.text);
        const NString before = text;
        EXPECT_EQ(text.ReplaceChar(c.c, c.replacement), c.count) << c.text;
        EXPECT_EQ(OperationsText(text), c.expected);
        EXPECT_EQ(OperationsText(before), c.text);
        if (c.count > 0) {
            EXPECT_FALSE(text.IsLiteral());
        }
    }
}

TEST(NStringOperations, ReplaceNoCase) {
    struct Case {
        const char* text;
        const char* needle;
        const char* replacement;
        const char* expected;
        int32_t count;
    };
    const Case cases[] = {
        {"Hello hello HELLO", "hello", "bye", "bye bye bye", 3},
        {"aaaa", "aa", "b", "bb", 2},
        {"aaa", "aa", "b", "ba", 1},
        {"ab", "a", "aA", "aAb", 1},
        {"xAx", "a", "", "xx", 1},
        {"abc", "", "z", "abc", 0},
        {"abc", "abcd", "z", "abc", 0},
        {"%PATH%/bin", "%path%", "C:/Tools", "C:/Tools/bin", 1},
    };
    for (const Case& c : cases) {
        NString text(c.text);
        EXPECT_EQ(text.ReplaceNoCase(c.needle, c.replacement), c.count) << c.text;
        EXPECT_EQ(OperationsText(text), c.expected);
    }
}

TEST(NStringOperations, TrimRemovesUnitsUpToSpace) {
    struct Case {
        NString text;
        const char* left;
        const char* both;
    };
    const Case cases[] = {
        {"  \tx\n", "x\\u000A", "x"},
        {"abc", "abc", "abc"},
        {" \x01\x1F a b \x7F", "a b \\u007F", "a b \\u007F"},
        {"   ", "", ""},
        {"", "", ""},
        {NString(u"\u00A0x\u00A0"), "\\u00A0x\\u00A0", "\\u00A0x\\u00A0"},
    };
    for (const Case& c : cases) {
        NString left = c.text;
        NString both = c.text;
        left.TrimLeft();
        both.Trim();
        EXPECT_EQ(OperationsText(left), c.left);
        EXPECT_EQ(OperationsText(both), c.both);
        EXPECT_FALSE(left.IsLiteral());
        EXPECT_FALSE(both.IsLiteral());
        EXPECT_EQ(both[both.Length()], 0);
    }
    // Even a literal without white space becomes a private 16-bit text.
    NString literal("abc");
    literal.TrimLeft();
    EXPECT_FALSE(literal.IsLiteral());
    EXPECT_EQ(literal.ReferenceCount(), 1);
}

TEST(NStringOperations, CaseCopiesChangeAsciiLettersOnly) {
    const NString source(u"aBz-AZ@[`{\u00E9\u00C9");
    EXPECT_EQ(OperationsText(source.ToUpperCase()), "ABZ-AZ@[`{\\u00E9\\u00C9");
    EXPECT_EQ(OperationsText(source.ToLowerCase()), "abz-az@[`{\\u00E9\\u00C9");
    NString upper, lower;
    MakeUpperCaseCopy("mixed Case", upper);
    MakeLowerCaseCopy("mixed Case", lower);
    EXPECT_EQ(OperationsText(upper), "MIXED CASE");
    EXPECT_EQ(OperationsText(lower), "mixed case");
    EXPECT_FALSE(lower.IsLiteral());
    // The source is untouched, and a copy is private even when nothing changes.
    const NString digits(u"123");
    const NString copy = digits.ToLowerCase();
    EXPECT_NE(copy.RawText(), digits.RawText());
    EXPECT_EQ(OperationsText(source), "aBz-AZ@[`{\\u00E9\\u00C9");
}

TEST(NStringOperations, SplitAtACharacter) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {";;a;;b;", {"a", "", "b"}},
        {";;;", {}},
        {"", {}},
        {"abc", {"abc"}},
        {"a;", {"a"}},
        {"a;;", {"a", ""}},
        {";a", {"a"}},
        {"a;b;c", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        NStringList list;
        NString(c.text).Split(u';', list);
        EXPECT_EQ(OperationsItems(list), c.pieces) << c.text;
    }
    // Pieces are appended to what the list holds.
    NStringList list;
    list.Add("keep");
    NString("x;y").Split(u';', list);
    EXPECT_EQ(OperationsItems(list), (std::vector<std::string>{"keep", "x", "y"}));
}

TEST(NStringOperations, SplitAtAText) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {";a", ";", {"", "a"}},
        {"aXXbxxc", "xx", {"a", "b", "c"}},
        {"a--", "--", {"a"}},
        {"--", "--", {""}},
        {"----a", "--", {"", "", "a"}},
        {"abc", "", {"abc"}},
        {"", "", {}},
        {"", "x", {}},
        {"abc", "x", {"abc"}},
        {"one, two,three", ", ", {"one", "two,three"}},
    };
    for (const Case& c : cases) {
        NStringList list;
        NString(c.text).SplitByText(c.separator, list);
        EXPECT_EQ(OperationsItems(list), c.pieces) << c.text << " at " << c.separator;
    }
}

TEST(NStringOperations, Joining) {
    EXPECT_EQ(OperationsText(JoinNonEmptyWithDash("", "B")), "B");
    EXPECT_EQ(OperationsText(JoinNonEmptyWithDash("A", "")), "A");
    EXPECT_EQ(OperationsText(JoinNonEmptyWithDash("", "")), "");
    EXPECT_EQ(OperationsText(JoinNonEmptyWithDash("A", "B")), "A - B");
    NString result("old");
    JoinWithDash(result, "Band 1", "Gain");
    EXPECT_EQ(OperationsText(result), "Band 1 - Gain");

    NString::AppendExtension(result, "preset", "xml");
    EXPECT_EQ(OperationsText(result), "preset.xml");
    // The result may be the base itself.
    NString name("archive");
    NString::AppendExtension(name, name, "tar");
    NString::AppendExtension(name, name, "gz");
    EXPECT_EQ(OperationsText(name), "archive.tar.gz");
    NString::AppendExtension(name, "", "");
    EXPECT_EQ(OperationsText(name), ".");
}
