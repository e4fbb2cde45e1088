#include "core/text/NStringArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

std::u16string NStringArenaTestText(int i) { return u"value-" + std::u16string(static_cast<size_t>(i % 37), u'x'); }

NString NStringArenaTestMake(NStringArena& arena, const std::u16string& s) {
    return arena.Make(s.data(), static_cast<int32_t>(s.size()));
}

}  // namespace

// Texts cut from the arena read as ordinary texts, share their block, and
// outlive the arena; copies share, a write makes a private copy.
TEST(NStringArena, TextsBehaveAsOrdinaryTexts) {
    std::vector<NString> kept;
    {
        NStringArena arena;
        for (int i = 0; i < 3000; ++i) kept.push_back(NStringArenaTestMake(arena, NStringArenaTestText(i)));
        EXPECT_TRUE(NStringArenaTestMake(arena, u"").IsEmpty());
        const NString first = kept[0];
        EXPECT_EQ(first.Text16(), kept[0].Text16()) << "a copy shares the text";
        EXPECT_EQ(first.BlockCapacity(), 0);
    }
    for (int i = 0; i < 3000; ++i) {
        const std::u16string expected = NStringArenaTestText(i);
        ASSERT_EQ(kept[i].Length(), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(std::u16string(kept[i].Text16()), expected) << "0-terminated, intact after the arena went";
    }
    NString copy = kept[5];
    copy.Append(u'!');
    EXPECT_EQ(std::u16string(copy.Text16()), NStringArenaTestText(5) + u"!");
    EXPECT_EQ(std::u16string(kept[5].Text16()), NStringArenaTestText(5)) << "the shared text is never written";
    EXPECT_GT(copy.BlockCapacity(), 0) << "the write made a private block";
    NString trimmed = kept[6];
    trimmed.Remove(0, 6);
    EXPECT_EQ(std::u16string(trimmed.Text16()), NStringArenaTestText(6).substr(6));
    EXPECT_EQ(std::u16string(kept[6].Text16()), NStringArenaTestText(6));
    // Released in an order unlike the making order: every block goes with its
    // last text (the leak checker of the sanitizer build sees any left).
    for (size_t i = 0; i < kept.size(); i += 2) kept[i].Clear();
    kept.clear();
}

// Every short length is copied exactly: each text keeps its own units and
// terminator after its neighbours were made, whatever way its length is moved.
TEST(NStringArena, EveryShortLengthCopiedExactly) {
    std::u16string source;
    for (int i = 0; i < 64; ++i) source += static_cast<char16_t>(u'A' + i);
    NStringArena arena;
    std::vector<NString> texts;
    for (int count = 1; count <= 40; ++count)
        for (int offset = 0; offset < 3; ++offset) texts.push_back(arena.Make(source.data() + offset, count));
    size_t k = 0;
    for (int count = 1; count <= 40; ++count)
        for (int offset = 0; offset < 3; ++offset, ++k) {
            ASSERT_EQ(texts[k].Length(), count);
            EXPECT_EQ(std::u16string(texts[k].Text16()),
                      source.substr(static_cast<size_t>(offset), static_cast<size_t>(count)))
                << "count " << count << ", offset " << offset;
        }
}

// A block's count covers its texts, not the arena: a block whose texts are
// all gone before the arena leaves it goes when the arena leaves; one with a
// text left goes with that text.
TEST(NStringArena, BlocksGoWithTheirLastHolder) {
    NString survivor;
    {
        NStringArena arena;
        NString a = NStringArenaTestMake(arena, u"first");
        NString b = NStringArenaTestMake(arena, u"second");
        EXPECT_GT(a.ReferenceCount(), 2) << "provisional while the arena fills the block";
        a.Clear();
        survivor = b;
    }
    EXPECT_EQ(survivor.ReferenceCount(), 1) << "only the survivor holds the block now";
    EXPECT_EQ(std::u16string(survivor.Text16()), u"second");
    {
        NStringArena arena;
        for (int i = 0; i < 10; ++i) NStringArenaTestMake(arena, u"dropped at once");
    }
}

// Long texts get blocks of their own; a text of the longest kept length
// still fits a fresh block.
TEST(NStringArena, LongTexts) {
    NStringArena arena;
    const std::u16string longest(static_cast<size_t>(NStringArena::LongestText), u'L');
    const std::u16string longer(static_cast<size_t>(NStringArena::LongestText) + 1, u'M');
    NString a = NStringArenaTestMake(arena, longest);
    NString b = NStringArenaTestMake(arena, longer);
    EXPECT_EQ(a.BlockCapacity(), 0);
    EXPECT_GT(b.BlockCapacity(), 0);
    EXPECT_EQ(std::u16string(a.Text16()), longest);
    EXPECT_EQ(std::u16string(b.Text16()), longer);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(NStringArenaTestMake(arena, longest).Length(), NStringArena::LongestText);
}

// Short texts copied in one fixed-size step keep exactly their units, in
// blocks filled to their ends, whatever follows the units in the source.
TEST(NStringArena, ShortTextsCopiedInOneStep) {
    std::u16string source;
    for (int i = 0; i < 64; ++i) source += static_cast<char16_t>(u'a' + i % 26);
    NStringArena arena;
    std::vector<NString> texts;
    std::vector<std::u16string> expected;
    for (int round = 0; round < 400; ++round)
        for (int count = 1; count <= NStringArena::ShortText; ++count) {
            const auto offset = static_cast<size_t>((round + count) % 40);
            texts.push_back(arena.MakeShort(source.data() + offset, count));
            expected.push_back(source.substr(offset, static_cast<size_t>(count)));
        }
    for (size_t k = 0; k < texts.size(); ++k) {
        ASSERT_EQ(texts[k].Length(), static_cast<int32_t>(expected[k].size())) << k;
        ASSERT_EQ(std::u16string(texts[k].Text16()), expected[k]) << k;
    }
}

// Texts written in place take only the room they used: the next text
// follows them, and a long room gets a block of its own.
TEST(NStringArena, WrittenTexts) {
    NStringArena arena;
    const auto writeHalf = [](const std::u16string& s) {
        return [s](char16_t* out) {
            const auto n = static_cast<int32_t>(s.size() / 2);
            std::copy(s.begin(), s.begin() + n, out);
            return n;
        };
    };
    std::vector<NString> kept;
    for (int i = 0; i < 3000; ++i) {
        const std::u16string s = NStringArenaTestText(i);
        kept.push_back(arena.MakeWritten(static_cast<int32_t>(s.size()), writeHalf(s)));
        kept.push_back(NStringArenaTestMake(arena, s));
    }
    for (int i = 0; i < 3000; ++i) {
        const std::u16string s = NStringArenaTestText(i);
        ASSERT_EQ(std::u16string(kept[2 * i].Text16()), s.substr(0, s.size() / 2)) << i;
        ASSERT_EQ(std::u16string(kept[2 * i + 1].Text16()), s) << i;
        EXPECT_EQ(kept[2 * i].BlockCapacity(), 0);
    }
    EXPECT_TRUE(arena.MakeWritten(0, [](char16_t*) { return 0; }).IsEmpty());
    EXPECT_TRUE(arena.MakeWritten(5, [](char16_t*) { return 0; }).IsEmpty());
    const std::u16string longer(static_cast<size_t>(NStringArena::LongestText) * 2 + 2, u'M');
    NString own = arena.MakeWritten(static_cast<int32_t>(longer.size()), writeHalf(longer));
    EXPECT_GT(own.BlockCapacity(), 0);
    EXPECT_EQ(std::u16string(own.Text16()), longer.substr(0, longer.size() / 2));
}

// Texts of one block released on several threads at once, while the arena
// still fills it: the count stays exact (the thread sanitizer build checks
// the accesses, the leak checker the freeing).
TEST(NStringArena, TextsReleasedOnOtherThreads) {
    std::vector<NString> texts;
    NStringArena arena;
    for (int i = 0; i < 4000; ++i) texts.push_back(NStringArenaTestMake(arena, NStringArenaTestText(i)));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        std::vector<NString> mine(texts.begin() + t * 1000, texts.begin() + (t + 1) * 1000);
        threads.emplace_back([held = std::move(mine)]() mutable {
            for (NString& s : held) {
                NString copy = s;
                s.Clear();
            }
        });
    }
    texts.clear();
    for (int i = 0; i < 100; ++i) NStringArenaTestMake(arena, u"made meanwhile");
    for (auto& t : threads) t.join();
}

// A batch releases texts of several blocks in any order, other kinds of text
// as usual, and leaves each empty; a text copied before keeps its block.
TEST(NStringArena, ReleaseBatch) {
    std::vector<NString> texts;
    NString survivor;
    {
        NStringArena first;
        NStringArena second;
        for (int i = 0; i < 2000; ++i) {
            texts.push_back(NStringArenaTestMake(i % 3 == 0 ? first : second, NStringArenaTestText(i)));
            if (i % 7 == 0) texts.push_back(NString(u"own block"));
            if (i % 11 == 0) texts.push_back(NString("literal"));
        }
        survivor = texts[3];
        NStringArena::ReleaseBatch batch;
        for (NString& s : texts) {
            batch.Release(s);
            EXPECT_TRUE(s.IsEmpty() || s.IsLiteral());
        }
    }
    EXPECT_EQ(std::u16string(survivor.Text16()), NStringArenaTestText(1));
    EXPECT_EQ(survivor.ReferenceCount(), 1);
}
