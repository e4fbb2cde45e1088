#include "streams/NMemoryStream.h"

#include <gtest/gtest.h>

#include <string>

#include "streams/NStreamTestSupport.h"

using namespace NStreamTestSupport;

namespace {

std::string MemoryContents(NMemoryStream& m) {
    NDataBlockHolder block(m.GetBuffer());
    return std::string(reinterpret_cast<const char*>(block->data), static_cast<size_t>(m.GetSize()));
}

TEST(NMemoryStream, GrowthDoublesFromTheFirstExactSize) {
    NMemoryStream m;
    EXPECT_EQ(m.Block()->size, 0);
    std::vector<int32_t> sizes;
    for (int i = 0; i < 5; ++i) {
        m.Write("x", 1);
        sizes.push_back(m.Block()->size);
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{1, 2, 4, 4, 8}));

    NMemoryStream big;
    std::string hundred(100, 'h');
    big.Write(hundred.data(), 100);
    EXPECT_EQ(big.Block()->size, 100);
    big.Write(hundred.data(), 30);  // needs 130
    EXPECT_EQ(big.Block()->size, 200);
    big.Write(hundred.data(), 100);  // needs 230: 400
    EXPECT_EQ(big.Block()->size, 400);
    EXPECT_EQ(big.GetSize(), 230);
}

TEST(NMemoryStream, WritesOverwriteInsideAndExtendPastTheEnd) {
    NMemoryStream m;
    m.Write("0123456789", 10);
    m.Seek(2, NStream::FromStart);
    m.Write("ab", 2);
    EXPECT_EQ(m.GetSize(), 10);
    EXPECT_EQ(m.GetPosition(), 4);
    EXPECT_EQ(MemoryContents(m), "01ab456789");
    m.Seek(8, NStream::FromStart);
    m.Write("XYZ", 3);
    EXPECT_EQ(m.GetSize(), 11);
    EXPECT_EQ(MemoryContents(m), "01ab4567XYZ");
    m.Write("", 0);
    m.Write("", -3);  // nothing
    EXPECT_EQ(m.GetSize(), 11);
}

TEST(NMemoryStream, WriteAfterGetBufferCopiesFirst) {
    NMemoryStream m;
    m.Write("abcd", 4);
    NDataBlockHolder handed(m.GetBuffer());
    EXPECT_EQ(handed->references.load(), 2);
    m.Seek(0, NStream::FromStart);
    m.Write("Z", 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(handed->data), 4), "abcd");
    EXPECT_EQ(handed->references.load(), 1);
    EXPECT_EQ(MemoryContents(m), "Zbcd");

    // SetBuffer shares the other way round.
    NMemoryStream other;
    other.SetBuffer(handed.Get());
    EXPECT_EQ(other.GetSize(), 4);
    other.Write("Q", 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(handed->data), 4), "abcd");
    EXPECT_EQ(MemoryContents(other), "Qbcd");
    other.SetBuffer(const_cast<NDataBlock*>(other.Block()));  // its own block: still alive
    EXPECT_EQ(MemoryContents(other), "Qbcd");
}

TEST(NMemoryStream, ReadAndSeekStayInsideTheData) {
    NMemoryStream m;
    std::string data(30, 'd');
    m.Write(data.data(), 30);
    m.Seek(20, NStream::FromStart);
    char buffer[50];
    EXPECT_EQ(m.Read(buffer, 50), 10);
    EXPECT_TRUE(m.IsEnd());
    EXPECT_EQ(m.Read(buffer, 50), 0);

    m.Seek(3, NStream::FromStart);
    m.Seek(-5, NStream::FromCurrent);
    EXPECT_EQ(m.GetPosition(), 0);
    m.Seek(5, NStream::FromEnd);
    EXPECT_EQ(m.GetPosition(), 30);
    m.Seek(-4, NStream::FromEnd);
    EXPECT_EQ(m.GetPosition(), 26);
    m.Seek(1000, NStream::FromStart);
    EXPECT_EQ(m.GetPosition(), 30);
    EXPECT_EQ(m.GetSize(), 30);  // seeking never grows
    // The offset counts as 32-bit: 2^32 + 7 is 7.
    m.Seek((int64_t(1) << 32) + 7, NStream::FromStart);
    EXPECT_EQ(m.GetPosition(), 7);
    Failure f = Catch([&] { m.Seek(0, 7); });
    EXPECT_EQ(f.message, u"Invalid seek origin.");
    EXPECT_EQ(f.code, 2);
    EXPECT_EQ(m.GetPosition(), 7);
    EXPECT_EQ(*m.GetCurrentData(), 'd');
    f = Catch([&] { m.Truncate(); });
    EXPECT_EQ(f.message, u"Service \"truncate stream\" is not implemented.");
}

TEST(NMemoryStream, ReadLineRaw) {
    struct Case {
        std::string bytes;
        int32_t size;
        std::vector<std::pair<int32_t, std::string>> lines;
    };
    const Case cases[] = {
        {"ab\r\nc", 100, {{0, "ab"}, {0, "c"}, {2, ""}, {2, ""}}},
        {"abcdef\n", 3, {{1, "ab"}, {1, "cd"}, {1, "ef"}, {0, ""}, {2, ""}}},
        {"a\rb\n\n", 100, {{0, "ab"}, {0, ""}, {2, ""}}},
        {"\r", 100, {{0, ""}, {2, ""}}},  // data that ends is a line, even with nothing stored
        {"abc", 1, {{1, ""}, {1, ""}}},   // no room: nothing is consumed
    };
    for (const Case& c : cases) {
        NMemoryStream m;
        m.Write(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        m.Seek(0, NStream::FromStart);
        for (const auto& [status, text] : c.lines) {
            char buffer[100];
            std::memset(buffer, 'x', sizeof buffer);
            EXPECT_EQ(m.ReadLineRaw(buffer, c.size), status) << c.bytes;
            EXPECT_EQ(std::string(buffer), text) << c.bytes;
        }
    }
    // A 0 byte is stored like any other.
    NMemoryStream m;
    m.Write("a\0b\n", 4);
    m.Seek(0, NStream::FromStart);
    char buffer[8];
    EXPECT_EQ(m.ReadLineRaw(buffer, 8), 0);
    EXPECT_EQ(std::string(buffer, 3), std::string("a\0b", 3));
    // After the last line the position is the size and Read gives nothing.
    m.Clear();
    m.Write("ab\r\nc", 5);
    m.Seek(0, NStream::FromStart);
    m.ReadLineRaw(buffer, 8);
    m.ReadLineRaw(buffer, 8);
    EXPECT_EQ(m.GetPosition(), 5);
    EXPECT_EQ(m.Read(buffer, 8), 0);
}

TEST(NMemoryStream, AttachDataReadsInPlaceAndCopiesBeforeWriting) {
    // Read-only outside bytes: the stream must never write into them.
    static const uint8_t outside[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    {
        NMemoryStream m;
        m.AttachData(outside, 10);
        EXPECT_EQ(m.GetSize(), 10);
        EXPECT_EQ(m.GetCurrentData(), outside);
        uint8_t buffer[10];
        EXPECT_EQ(m.Read(buffer, 10), 10);
        EXPECT_EQ(std::memcmp(buffer, outside, 10), 0);
        m.Seek(0, NStream::FromStart);
        m.Write("\xFF", 1);
        EXPECT_EQ(outside[0], 1);
        EXPECT_NE(m.GetCurrentData() - 1, outside);
        EXPECT_EQ(MemoryContents(m), std::string("\xFF\2\3\4\5\6\7\10\11\12", 10));
    }
    // Destroying the stream leaves the outside bytes alone (ASan would see a bad free).
    NMemoryStream m;
    m.AttachData(outside, 10);
}

TEST(NMemoryStream, CompactAndClear) {
    NMemoryStream m;
    m.Write("abc", 3);
    m.Write("de", 2);
    EXPECT_EQ(m.Block()->size, 6);
    NDataBlockHolder handed(m.GetBuffer());
    m.Compact();
    EXPECT_EQ(m.Block()->size, 5);
    EXPECT_EQ(handed->size, 6);  // the shared block was copied, not cut
    EXPECT_EQ(MemoryContents(m), "abcde");
    m.Compact();
    EXPECT_EQ(m.Block()->size, 5);

    m.Seek(0, NStream::FromStart);
    m.Clear();
    EXPECT_EQ(m.GetSize(), 0);
    EXPECT_EQ(m.GetPosition(), 0);
    EXPECT_EQ(m.Block()->size, 0);
    m.Write("x", 1);
    m.Clear();
    m.Compact();  // size 0: as Clear
    EXPECT_EQ(m.Block()->size, 0);
    EXPECT_EQ(m.GetCurrentData(), nullptr);
}

TEST(NMemoryStream, TextToAsciiDataBlock) {
    NDataBlockHolder b(TextToAsciiDataBlock(Str(u"A\u00C0\u00E9\u20AC\u0416z"), false));
    ASSERT_EQ(b->size, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b->data), 6), "AAe\xAC\x16z");
    NDataBlockHolder t(TextToAsciiDataBlock(Str(u"\u00C0"), true));
    ASSERT_EQ(t->size, 2);
    EXPECT_EQ(t->data[0], 'A');
    EXPECT_EQ(t->data[1], 0);
    // A literal is copied into a block of its own, its bytes unchanged.
    static const char literal[] = "x\xE9y";
    NDataBlockHolder l(TextToAsciiDataBlock(literal, false));
    ASSERT_EQ(l->size, 3);
    EXPECT_NE(l->data, reinterpret_cast<const uint8_t*>(literal));
    EXPECT_EQ((l->flags & NDataBlock::Borrowed), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(l->data), 3), literal);
    NDataBlockHolder e(TextToAsciiDataBlock(NString(), false));
    EXPECT_EQ(e->size, 0);
}

}  // namespace
