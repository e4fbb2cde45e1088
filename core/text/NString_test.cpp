#include "core/text/NString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/containers/NDataBlock.h"
#include "core/NException.h"

namespace {

std::u16string Units(const NString& s) {
    std::u16string out;
    for (int32_t i = 0; i < s.Length(); ++i) out += s[i];
    return out;
}

std::string Bytes(const NDataBlock* b) {
    return std::string(reinterpret_cast<const char*>(b->data), static_cast<size_t>(b->size));
}

bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

TEST(NString, EmptyTextsShareTheOneStaticEmptyText) {
    NString byDefault;
    NString fromNull(static_cast<const char*>(nullptr));
    NString fromNull16(static_cast<const char16_t*>(nullptr));
    NString cleared(u"abc");
    cleared.Clear();
    NString disposed("xyz");
    disposed.Dispose();
    for (const NString* s : {&byDefault, &fromNull, &fromNull16, &cleared, &disposed}) {
        EXPECT_EQ(s->Length(), 0);
        EXPECT_TRUE(s->IsLiteral());
        EXPECT_EQ(s->RawText(), static_cast<const void*>(NStringEmptyText));
        EXPECT_EQ(s->CharAt(0), 0);
    }
    EXPECT_EQ(NString().Mid(0, 5).RawText(), static_cast<const void*>(NStringEmptyText));
}

TEST(NString, BlockSizeIsTwoNPlusEightRoundedToAPowerOfTwo) {
    struct Case {
        int32_t units;
        int32_t bytes;
    };
    const Case cases[] = {{1, 16}, {3, 16}, {4, 16}, {5, 32}, {12, 32}, {13, 64}, {28, 64}, {29, 128}, {1000, 2048}};
    for (const Case& c : cases) {
        NString s;
        s.Reserve(c.units);
        EXPECT_EQ(s.BlockCapacity(), c.bytes) << c.units << " units";
        EXPECT_EQ(s.Length(), 0);
        EXPECT_FALSE(s.IsLiteral());
    }
    // Copies of a text of length L ask for L + 1 units.
    EXPECT_EQ(NString(u"abc").BlockCapacity(), 16);                    // 4 units: 16 bytes
    EXPECT_EQ(NString(u"abcd").BlockCapacity(), 32);                   // 5 units: 18 -> 32
    EXPECT_EQ(NString::CopyText("abcdefghijk").BlockCapacity(), 32);   // 12 units
    EXPECT_EQ(NString::CopyText("abcdefghijkl").BlockCapacity(), 64);  // 13 units
}

TEST(NString, ReserveBelowOneStillLeavesRoomForTheTerminator) {
    for (int32_t n : {0, -5}) {
        NString literal("abc");
        literal.Reserve(n);
        EXPECT_EQ(literal.Length(), 0);
        EXPECT_EQ(literal.BlockCapacity(), 16);
        EXPECT_EQ(literal.CharAt(0), 0);
    }
}

TEST(NString, RepeatedAppendsGrowByPowersOfTwo) {
    NString s;
    int32_t changes = 0;
    int32_t last = 0;
    for (int i = 0; i < 5000; ++i) {
        s.Append(static_cast<char16_t>(u'a' + i % 26));
        ASSERT_TRUE(IsPowerOfTwo(s.BlockCapacity()));
        ASSERT_GE(s.BlockCapacity(), 2 * (s.Length() + 1) + 8);
        if (s.BlockCapacity() != last) ++changes;
        last = s.BlockCapacity();
    }
    EXPECT_EQ(s.Length(), 5000);
    EXPECT_LE(changes, 12);  // 16 bytes up to 16384: logarithmic
    EXPECT_EQ(s[4999], u'a' + 4999 % 26);
}

TEST(NString, AppendToALiteralMakesAPrivateBlockAndLeavesTheStaticTextAlone) {
    static const char kText[] = "a";
    NString s(kText);
    EXPECT_TRUE(s.IsLiteral());
    EXPECT_EQ(s.LiteralText(), kText);  // taken without a copy
    NString copy(s);
    EXPECT_EQ(copy.RawText(), static_cast<const void*>(kText));
    s.Append("b");
    EXPECT_FALSE(s.IsLiteral());
    EXPECT_EQ(s.BlockCapacity(), 16);  // n = 3: 14 rounded up
    EXPECT_EQ(Units(s), u"ab");
    EXPECT_EQ(s.CharAt(2), 0);
    EXPECT_STREQ(kText, "a");
    EXPECT_TRUE(copy.IsLiteral());
    EXPECT_EQ(Units(copy), u"a");
}

TEST(NString, CopiesShareUntilOneIsWritten) {
    NString a(u"hello");
    EXPECT_EQ(a.ReferenceCount(), 1);
    NString b(a);
    EXPECT_EQ(a.RawText(), b.RawText());
    EXPECT_EQ(a.ReferenceCount(), 2);
    b.Append(u'!');
    EXPECT_NE(a.RawText(), b.RawText());
    EXPECT_EQ(a.ReferenceCount(), 1);
    EXPECT_EQ(b.ReferenceCount(), 1);
    EXPECT_EQ(Units(a), u"hello");
    EXPECT_EQ(Units(b), u"hello!");

    NString c;
    c = a;  // assignment shares too
    EXPECT_EQ(c.RawText(), a.RawText());
    EXPECT_EQ(a.ReferenceCount(), 2);
    a.Append(u"?");
    EXPECT_EQ(Units(c), u"hello");
    EXPECT_EQ(Units(a), u"hello?");

    NString& alias = c;
    c = alias;  // self-assignment keeps the text
    EXPECT_EQ(Units(c), u"hello");
    EXPECT_EQ(c.ReferenceCount(), 1);
}

TEST(NString, AppendingAStringToItself) {
    static const char kLiteral[] = "abc";
    NString literal(kLiteral);
    literal.Append(literal);
    EXPECT_EQ(Units(literal), u"abcabc");
    EXPECT_STREQ(kLiteral, "abc");

    NString own(u"abc");
    own.Append(own);  // own block, reallocated while appending
    EXPECT_EQ(Units(own), u"abcabc");
    own.Append(own);
    own.Append(own);
    EXPECT_EQ(own.Length(), 24);
    EXPECT_EQ(Units(own.Mid(21, 3)), u"abc");

    NString shared(u"xy");
    NString other(shared);
    shared.Append(shared);
    EXPECT_EQ(Units(shared), u"xyxy");
    EXPECT_EQ(Units(other), u"xy");
    other.Append(other);  // the only holder again
    EXPECT_EQ(Units(other), u"xyxy");
}

TEST(NString, ReserveTruncatesLiteralAndSharedButNotOwn) {
    NString literal("abcdef");
    literal.Reserve(3);
    EXPECT_EQ(Units(literal), u"ab");

    NString source(u"abcdef");
    NString shared(source);
    shared.Reserve(4);
    EXPECT_EQ(Units(shared), u"abc");
    EXPECT_EQ(Units(source), u"abcdef");

    NString own(u"abcdef");
    const void* before = own.RawText();
    own.Reserve(2);
    EXPECT_EQ(Units(own), u"abcdef");
    EXPECT_EQ(own.RawText(), before);  // large enough: reused
}

TEST(NString, LiteralBytesReadBySignExtension) {
    static const char kText[] = "A\x80\xE9\xFF";
    NString s(kText);
    EXPECT_EQ(s.Length(), 4);
    EXPECT_EQ(s[0], 0x0041);
    EXPECT_EQ(s[1], 0xFF80);
    EXPECT_EQ(s[2], 0xFFE9);
    EXPECT_EQ(s[3], 0xFFFF);
    const std::u16string widened = u"A\xFF80\xFFE9\xFFFF";
    EXPECT_EQ(Units(NString::CopyText(kText)), widened);
    EXPECT_EQ(Units(s.Mid(1, 3)), widened.substr(1));
    NString appended(u"");
    appended.AppendText(kText);
    EXPECT_EQ(Units(appended), widened);
    NString reserved(kText);
    reserved.Reserve(10);
    EXPECT_EQ(Units(reserved), widened);
    EXPECT_EQ(s, NString(widened.c_str()));  // equality reads both forms alike

    NDataBlockHolder utf16(NString::WidenToUTF16Data(s, true));
    ASSERT_EQ(utf16->size, 10);
    const uint8_t expected[] = {0x41, 0, 0x80, 0xFF, 0xE9, 0xFF, 0xFF, 0xFF, 0, 0};
    EXPECT_EQ(std::memcmp(utf16->data, expected, sizeof expected), 0);
}

TEST(NString, ConstructionFromUnitsAndOneCharacter) {
    NString zero(u'\0');
    EXPECT_FALSE(zero.IsLiteral());  // a private empty text, not the shared one
    EXPECT_EQ(zero.Length(), 0);
    EXPECT_EQ(zero.BlockCapacity(), 16);
    NString one(u'\x263A');
    EXPECT_EQ(Units(one), u"\x263A");
    EXPECT_EQ(Units(NString(u"abcdef", 3)), u"abc");
    EXPECT_TRUE(NString(u"abc", 0).IsLiteral());
    // A 0-terminated UTF-16 text is always copied, an empty one too; only a
    // null pointer gives the shared empty text.
    NString copiedEmpty(u"");
    EXPECT_FALSE(copiedEmpty.IsLiteral());
    EXPECT_EQ(copiedEmpty.Length(), 0);
    EXPECT_EQ(copiedEmpty.BlockCapacity(), 16);
    EXPECT_TRUE(NString(static_cast<const char16_t*>(nullptr)).IsLiteral());
    NString assigned(u"x");
    assigned = "static";
    EXPECT_TRUE(assigned.IsLiteral());
    EXPECT_EQ(Units(assigned), u"static");
}

TEST(NString, Concatenation) {
    NString a("ab");
    NString b(u"cd");
    EXPECT_EQ(Units(a + b), u"abcd");
    EXPECT_EQ(Units("x" + b), u"xcd");
    EXPECT_EQ(Units(static_cast<const char*>(nullptr) + b), u"cd");
    EXPECT_EQ(Units(a), u"ab");
    EXPECT_TRUE(a.IsLiteral());
    EXPECT_EQ(Units(b), u"cd");
    NString line("x");
    line.AppendLineBreak();
    EXPECT_EQ(Units(line), u"x\n");
}

TEST(NString, Mid) {
    struct Case {
        int32_t index, count;
        const char16_t* expected;
    };
    const Case cases[] = {
        {-1, 3, u""},
        {0, 0, u""},
        {2, -1, u""},
        {6, 1, u""},
        {7, 1, u""},
        {0, 2, u"ab"},
        {2, 3, u"cde"},
        {4, 100, u"ef"},
        {5, 1, u"f"},
        {0, 0x7FFFFFFF, u"abcdef"},
        {3, 0x7FFFFFFF, u"def"},
    };
    for (const NString& s : {NString("abcdef"), NString(u"abcdef")}) {
        for (const Case& c : cases) {
            NString part = s.Mid(c.index, c.count);
            EXPECT_EQ(Units(part), c.expected) << c.index << "," << c.count;
            if (part.IsEmpty()) {
                EXPECT_EQ(part.RawText(), static_cast<const void*>(NStringEmptyText));
            }
        }
    }
    NString own(u"abcdef");
    NString whole = own.Mid(0, 6);
    EXPECT_EQ(whole.RawText(), own.RawText());  // shared, no new block
    EXPECT_EQ(own.ReferenceCount(), 2);
}

TEST(NString, Printf) {
    NString s = NString::Printf("%d-%s-%04X", 12, "ab", 0xBEEFu);
    EXPECT_EQ(Units(s), u"12-ab-BEEF");
    EXPECT_FALSE(s.IsLiteral());
    std::string longText(9000, 'x');
    NString cut = NString::Printf("%s", longText.c_str());
    EXPECT_EQ(cut.Length(), 8191);
    NString signExtended = NString::Printf("%s", "\xE9");
    EXPECT_EQ(signExtended[0], 0xFFE9);
}

TEST(NString, ToAsciiLendsLiteralsAndFoldsAccents) {
    static const char kText[] = "abc";
    NString literal(kText);
    NDataBlockHolder with(literal.ToAscii(true));
    EXPECT_EQ(with->data, reinterpret_cast<const uint8_t*>(kText));
    EXPECT_EQ(with->size, 4);
    EXPECT_EQ(with->flags & NDataBlock::Borrowed, NDataBlock::Borrowed);
    NDataBlockHolder without(literal.ToAscii(false));
    EXPECT_EQ(without->size, 3);

    NString wide(u"A\u00E9\u0416\u00C6\u00A9z");  // é folds to e; Ж and Æ have no entry; © is below 192
    NDataBlockHolder ascii(wide.ToAscii(true));
    EXPECT_EQ(ascii->flags, 0);
    EXPECT_EQ(Bytes(ascii.Get()), std::string("Ae\x16\xC6\xA9z\0", 7));
    NDataBlockHolder bare(wide.ToAscii(false));
    EXPECT_EQ(bare->size, 6);
}

TEST(NString, ToUTF8) {
    struct Case {
        std::u16string text;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // An unpaired surrogate becomes U+FFFD; whatever follows it is kept.
        {std::u16string(u"\xD800"
                        u"A"),
         "\xEF\xBF\xBD"
         "A"},
        {std::u16string(u"\xDC00"
                        u"B"),
         "\xEF\xBF\xBD"
         "B"},
        {std::u16string(u"x\xD800"), "x\xEF\xBF\xBD"},
        {std::u16string(u"\xD800\xD83D\xDE00"), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {std::u16string(u"\xD800\xE9"), "\xEF\xBF\xBD\xC3\xA9"},
        {std::u16string(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        NString s(c.text.data(), static_cast<int32_t>(c.text.size()));
        NDataBlockHolder with(s.ToUTF8(true));
        EXPECT_EQ(Bytes(with.Get()), c.utf8 + std::string(1, '\0'));
        NDataBlockHolder without(s.ToUTF8(false));
        EXPECT_EQ(Bytes(without.Get()), c.utf8);
        EXPECT_EQ(without->flags, 0);
    }
    // A literal's high bytes are sign-extended first: 0xE9 reads as U+FFE9.
    NDataBlockHolder literal(NString("a\xE9").ToUTF8(false));
    EXPECT_EQ(Bytes(literal.Get()), "a\xEF\xBF\xA9");
}

TEST(NString, ToUTF16DataLendsTheOwnBlockAndWidensLiterals) {
    NString wide(u"ab");
    NDataBlockHolder borrowed(wide.ToUTF16Data(true));
    EXPECT_EQ(borrowed->data, reinterpret_cast<const uint8_t*>(wide.Text16()));
    EXPECT_EQ(borrowed->size, 6);
    EXPECT_NE(borrowed->flags & NDataBlock::Borrowed, 0);
    EXPECT_EQ(wide.ReferenceCount(), 1);  // no reference taken
    NDataBlockHolder bare(wide.ToUTF16Data(false));
    EXPECT_EQ(bare->size, 4);

    NDataBlockHolder widened(NString("ab").ToUTF16Data(false));
    EXPECT_EQ(widened->flags, 0);
    EXPECT_EQ(Bytes(widened.Get()), std::string("a\0b\0", 4));

    // The copying form of an empty text: an empty block, or one zero unit.
    for (const NString& empty : {NString(), NString(u'\0'), NString(u"")}) {
        NDataBlockHolder none(NString::WidenToUTF16Data(empty, false));
        EXPECT_EQ(none->size, 0);
        NDataBlockHolder terminated(NString::WidenToUTF16Data(empty, true));
        EXPECT_EQ(Bytes(terminated.Get()), std::string("\0\0", 2));
    }
}

TEST(NDataBlock, ReleaseFreesOnLastHolderAndNeverFreesBorrowedBytes) {
    static const char kStatic[] = "borrowed";
    NDataBlock* b = NDataBlock::Create();
    EXPECT_EQ(b->references.load(), 1);
    EXPECT_EQ(b->data, nullptr);
    EXPECT_EQ(b->size, 0);
    EXPECT_EQ(b->flags, 0);
    b->Borrow(kStatic, 8);
    b->AddReference();
    NDataBlock::ReleaseShared(b);
    EXPECT_EQ(b->references.load(), 1);
    NDataBlock::ReleaseShared(b);  // frees only the block (ASan checks the static bytes)
    NDataBlock::ReleaseShared(nullptr);

    NDataBlockHolder owned(NDataBlock::Create());
    owned->Allocate(4);
    std::memcpy(owned->data, "wxyz", 4);
    owned->Resize(2);
    EXPECT_EQ(Bytes(owned.Get()), "wx");
    owned->Borrow(kStatic, 3);  // the owned bytes are freed first
    owned->Resize(5);           // a borrowed block becomes owned when resized
    EXPECT_EQ(owned->flags, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(owned->data), 3), "bor");
}

TEST(NStringThreads, SharedBlocksSurviveConcurrentCopiesAndReleases) {
    NString shared(u"shared text block");
    NString literal("literal");
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                NString copy(shared);
                NString other;
                other = copy;
                NString lit(literal);
                if (other.Length() != 17 || other[0] != u's' || lit[0] != u'l') ++mismatches;
                if (i % 100 == 0) {
                    copy.Append(u'!');  // a private copy while others share
                    if (copy.Length() != 18) ++mismatches;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(shared.ReferenceCount(), 1);
}

TEST(NString, FromWideBufferStopsAtTheSizeOrAZeroUnit) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {std::string("a\0b\0c\0", 6), u"abc"},
        {std::string("a\0b\0c\0", 5), u"ab"},  // an odd last byte is left out
        {std::string("a\0\0\0b\0", 6), u"a"},
        {std::string("\x3A\x26\x00\xD8", 4), u"\x263A\xD800"},
        {std::string("x", 1), u""},
        {std::string(), u""},
    };
    for (const Case& c : cases) {
        // One byte in front, so that the units are not 2-byte aligned.
        std::string storage = "-" + c.bytes;
        NDataBlockHolder block(NDataBlock::Create());
        block->Borrow(storage.data() + 1, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(Units(NString::FromWideBuffer(block.Get())), c.expected);
    }
    EXPECT_EQ(NString::FromWideBuffer(nullptr).Length(), 0);
}
