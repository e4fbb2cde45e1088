#include "streams/codecs/NTextStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "streams/NMemoryStream.h"
#include "streams/NStreamTestSupport.h"

using namespace NStreamTestSupport;

namespace {

// A text stream set up as its users do.
struct Reader {
    Reader(const NEncoding::Codec* codec, NStream& source, int32_t capacity = 1024) {
        ts.codec = codec;
        ts.target = &source;
        ts.bufferStream = &source;
        ts.AllocateBuffer(capacity);
    }
    ~Reader() { ts.Discard(); }

    // The lines until ReadLine reports false; the last entry is the result of
    // that final call (its line must be empty).
    std::vector<std::u16string> Lines() {
        std::vector<std::u16string> lines;
        NString line;
        while (ts.codec->ReadLine(ts, line)) lines.push_back(U16(line));
        EXPECT_TRUE(line.IsEmpty());
        return lines;
    }

    NTextStream ts;
};

using Lines = std::vector<std::u16string>;

TEST(NTextStream, ReadLineSplitsAtLineFeeds) {
    const struct {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"a\r\nb", {u"a", u"b"}},
        {"a\rb\n", {u"ab"}},
        {"\n", {u""}},
        {"\r\n\r\n", {u"", u""}},
        {"", {}},
        {"\r", {}},  // nothing but a dropped CR: no line
        {std::string("a\0b\n", 4), {u"a", u"b"}},
        {std::string(100, 'x'), {std::u16string(100, u'x')}},
        {"\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC", {u"\u00E9t\u00E9", u"\u20AC"}},
        {"a\xE2\x82", {u"a\uFFFD"}},  // a sequence open at the end is ill-formed
        {"\xC3\n"
         "b\n",
         {u"\uFFFD", u"b"}},  // the line feed breaks the sequence and ends the line
        {"\xEF\xBB\xBFhead\n", {u"head"}},
    };
    for (const auto& c : cases) {
        for (int32_t piece : {1, 3, 0x7FFFFFFF}) {
            for (int32_t capacity : {1, 2, 5, 1024}) {
                ReadOnlyStream source(c.bytes, piece);
                Reader r(&NEncoding::UTF8(), source, capacity);
                EXPECT_EQ(r.Lines(), c.lines) << c.bytes << " piece " << piece << " capacity " << capacity;
            }
        }
    }
}

TEST(NTextStream, ReadLineGathersLongLines) {
    std::u16string expected;
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        bytes.push_back(c);
        expected.push_back(static_cast<char16_t>(c));
        if (i % 7 == 0) {
            bytes += "\xD0\x96";  // U+0416
            expected.push_back(u'\u0416');
        }
    }
    ReadOnlyStream source(bytes + "\nend");
    Reader r(&NEncoding::UTF8(), source);
    EXPECT_EQ(r.Lines(), (Lines{expected, u"end"}));
}

TEST(NTextStream, OneByteBufferNeverTakesMoreThanTheLine) {
    NMemoryStream source;
    source.Write("HTTP/1.0 200\r\nX: y\r\n\r\nbody", 26);
    source.Seek(0, NStream::FromStart);
    Reader r(&NEncoding::UTF8(), source, 1);
    NString line;
    ASSERT_TRUE(r.ts.codec->ReadLine(r.ts, line));
    EXPECT_EQ(U16(line), u"HTTP/1.0 200");
    EXPECT_EQ(source.GetPosition(), 14);
    ASSERT_TRUE(r.ts.codec->ReadLine(r.ts, line));
    ASSERT_TRUE(r.ts.codec->ReadLine(r.ts, line));
    EXPECT_EQ(U16(line), u"");
    EXPECT_EQ(source.GetPosition(), 22);
}

TEST(NTextStream, ReadLineOtherCodecs) {
    {
        ReadOnlyStream source("a\xE9\r\nb");
        Reader r(&NEncoding::ASCII(), source);
        EXPECT_EQ(r.Lines(), (Lines{u"a\uFFE9", u"b"}));
    }
    {
        ReadOnlyStream source("\x80\xE9\nx");
        Reader r(NEncoding::GetCodec("windows-1252"), source);
        EXPECT_EQ(r.Lines(), (Lines{u"\u20AC\u00E9", u"x"}));
    }
    // UTF-16: a unit whose low byte is 10 or 13 is no line end; odd buffer
    // sizes and one-byte reads split units across refills.
    std::string utf16 = std::string("a\0\r\0\n\0\x0A\x01\x0D\x01\n\0\0\0z\0q", 17);
    for (int32_t piece : {1, 2, 3, 0x7FFFFFFF}) {
        for (int32_t capacity : {2, 3, 5, 1024}) {
            ReadOnlyStream source(utf16, piece);
            Reader r(&NEncoding::UTF16(), source, capacity);
            EXPECT_EQ(r.Lines(), (Lines{u"a", u"\u010A\u010D", u"", u"z"})) << piece << " " << capacity;
        }
    }
    // A pair split across refills stays whole; unpaired surrogates read as
    // they stand, also one at a line end or at the end of the data.
    std::string pairs = std::string("\x3D\xD8\x00\xDE\x00\xD8\n\0\x00\xDC\x00\xD8", 12);
    for (int32_t capacity : {2, 3, 1024}) {
        ReadOnlyStream source(pairs, 1);
        Reader r(&NEncoding::UTF16(), source, capacity);
        EXPECT_EQ(r.Lines(), (Lines{u"\U0001F600\xD800", u"\xDC00\xD800"})) << capacity;
    }
}

TEST(NTextStream, ReadLineSwallowsFailuresOfTheSource) {
    // The source fails after its bytes: the failure ends the line quietly.
    struct Failing : ReadOnlyStream {
        using ReadOnlyStream::ReadOnlyStream;
        int32_t Read(void* buffer, int32_t length) override {
            int32_t n = ReadOnlyStream::Read(buffer, length);
            if (n == 0) throw NException(NString(), "disk on fire", 256);
            return n;
        }
    };
    Failing source("ab");
    Reader r(&NEncoding::UTF8(), source);
    EXPECT_EQ(r.Lines(), (Lines{u"ab"}));

    // Without a buffer stream there is nothing to read.
    NTextStream empty;
    empty.codec = &NEncoding::UTF8();
    NString line = "x";
    EXPECT_FALSE(empty.codec->ReadLine(empty, line));
    EXPECT_TRUE(line.IsEmpty());
}

TEST(NTextStream, ReadLineAgreesWithDecodeOnArbitraryBytes) {
    // No 0, 10 or 13 bytes: one line, which must equal what Decode makes,
    // whatever the sizes of the pieces and of the buffer.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        int length = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            int b;
            do b = static_cast<int>(random() % 256);
            while (b == 0 || b == 10 || b == 13);
            bytes.push_back(static_cast<char>(b));
        }
        NDataBlockHolder block(NDataBlock::Create());
        block->Allocate(length);
        std::memcpy(block->data, bytes.data(), bytes.size());
        std::u16string decoded = U16(NEncoding::UTF8().Decode(block.Get()));
        ReadOnlyStream source(bytes, 1 + static_cast<int32_t>(random() % 4));
        Reader r(&NEncoding::UTF8(), source, 1 + static_cast<int32_t>(random() % 6));
        Lines expected;
        if (!decoded.empty()) expected.push_back(decoded);
        EXPECT_EQ(r.Lines(), expected);
    }
}

TEST(NTextStream, ReadLineAgreesWithDecodeLineByLine) {
    // Lines end at each 0 or 10 byte, and each line decodes on its own as
    // Decode decodes it, carriage returns dropped; long ASCII runs, runs of
    // well-formed and broken sequences and line ends fall at every place of
    // the buffer and of the source's pieces.
    const std::string pieces[] = {"a",
                                  "0123456789abcdefghijklmnop",
                                  "\n",
                                  "\r",
                                  std::string(1, '\0'),
                                  "\xC3\xA9",
                                  "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x80",
                                  "\xEF\xBB\xBF",
                                  "\xC3",
                                  "\xE2\x82",
                                  "\x80",
                                  "\xFF",
                                  " \t<a b=\"1\"/>"};
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) bytes += pieces[random() % std::size(pieces)];
        Lines expected;
        size_t start = 0;
        for (size_t i = 0; i <= bytes.size(); ++i) {
            bool end = i == bytes.size();
            if (!end && bytes[i] != '\n' && bytes[i] != '\0') continue;
            NDataBlockHolder block(NDataBlock::Create());
            block->Allocate(static_cast<int32_t>(i - start));
            if (i > start) std::memcpy(block->data, bytes.data() + start, i - start);
            std::u16string line;
            for (char16_t u : U16(NEncoding::UTF8().Decode(block.Get())))
                if (u != u'\r') line += u;
            // The last piece, with no line end after it, is a line when it is not empty.
            if (!end || !line.empty()) expected.push_back(line);
            start = i + 1;
        }
        ReadOnlyStream source(bytes, 1 + static_cast<int32_t>(random() % 40));
        Reader r(&NEncoding::UTF8(), source, 1 + static_cast<int32_t>(random() % 64));
        EXPECT_EQ(r.Lines(), expected) << round;
    }
}

// A text stream writing into a recording stream.
struct Writer {
    Writer(const NEncoding::Codec* codec, int32_t capacity) {
        ts.codec = codec;
        ts.target = &out;
        ts.bufferStream = &out;
        ts.AllocateBuffer(capacity);
    }
    RecordingStream out;
    NTextStream ts;
};

TEST(NTextStream, WriteTextFillsTheBufferBeforeWriting) {
    Writer w(&NEncoding::UTF8(), 4);
    w.ts.codec->WriteText(w.ts, "abcdefghij");
    EXPECT_EQ(w.out.calls, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(w.ts.count, 2);
    w.ts.codec->WriteLine(w.ts, "");
    EXPECT_EQ(w.ts.count, 3);
    w.ts.Detach();
    EXPECT_EQ(w.out.calls, (std::vector<int32_t>{4, 4, 3}));
    EXPECT_EQ(w.out.bytes, "abcdefghij\n");
    EXPECT_EQ(w.ts.target, nullptr);
    EXPECT_EQ(w.ts.bufferStream, nullptr);
    EXPECT_EQ(w.ts.codec, nullptr);
}

TEST(NTextStream, WriteTextPerCodec) {
    const struct {
        const char* codec;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"utf-8", u"A\u00E9\U0001F600\xDC00", "A\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD"},
        {"", u"A\u00E9\u0416", "A\xE9\x16"},  // low bytes, no accent folding
        {"utf-16", u"A\u20AC", std::string("A\0\xAC\x20", 4)},
        {"windows-1252", u"A\u00E9\u20AC\u4E00\uFFFD", "A\xE9\x80\x8F"},
        {"KOI8-R", u"\u2500\u042A\uFFFDz", "\x80\xFFz"},
    };
    for (const auto& c : cases) {
        for (int32_t capacity : {1, 2, 3, 1024}) {
            Writer w(NEncoding::GetCodec(c.codec), capacity);
            w.ts.codec->WriteLine(w.ts, Str(c.text));
            w.ts.Detach();
            std::string lineFeed = std::string(c.codec) == "utf-16" ? std::string("\n\0", 2) : "\n";
            EXPECT_EQ(w.out.bytes, c.bytes + lineFeed) << c.codec << " " << capacity;
            for (int32_t n : w.out.calls) EXPECT_LE(n, capacity < 2 ? 2 : capacity);
        }
    }
}

TEST(NTextStream, WriteTextAgreesWithToUTF8InAnyRun) {
    // Long runs of ASCII and of other units, with surrogate pairs (and
    // unpaired halves) at every offset: the bytes are those of ToUTF8.
    const std::u16string pieces[] = {
        u"abcdefghijklmnopqrstuvwxyz", u"\u00E9", u"\u20AC\u4E00", u"\U0001F600", u"\xD83D", u"\xDE00", u"\n"};
    std::mt19937 random(9);
    for (int round = 0; round < 200; ++round) {
        std::u16string text;
        int count = static_cast<int>(random() % 300);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        NString s = Str(text);
        NDataBlockHolder reference(s.ToUTF8(false));
        std::string expected(reinterpret_cast<const char*>(reference->data), static_cast<size_t>(reference->size));
        for (int32_t capacity : {1, 3, 1024}) {
            Writer w(&NEncoding::UTF8(), capacity);
            w.ts.codec->WriteText(w.ts, s);
            w.ts.Detach();
            EXPECT_EQ(w.out.bytes, expected) << round << " " << capacity;
        }
    }
}

TEST(NTextStream, UTF16KeepsUnitsWhole) {
    // An odd capacity: the last byte is never used, so no unit is split.
    Writer w(&NEncoding::UTF16(), 5);
    w.ts.codec->WriteText(w.ts, "abcde");
    w.ts.Detach();
    EXPECT_EQ(w.out.calls, (std::vector<int32_t>{4, 4, 2}));
}

TEST(NTextStream, WriteFailureLeavesTheCount) {
    Writer w(&NEncoding::UTF8(), 4);
    w.ts.codec->WriteText(w.ts, "abcd");
    w.out.failWrites = true;
    Failure f = Catch([&] { w.ts.codec->WriteText(w.ts, "e"); });
    EXPECT_EQ(f.code, 1);
    EXPECT_EQ(w.ts.count, 4);
    w.out.failWrites = false;
    w.ts.Flush();
    EXPECT_EQ(w.out.bytes, "abcd");
    EXPECT_EQ(w.ts.count, 0);
    EXPECT_EQ(w.ts.bytes.data, nullptr);  // freed
}

TEST(NTextStream, EndingAWrittenStream) {
    RecordingStream out;
    {
        NTextStream ts;
        ts.codec = &NEncoding::UTF8();
        ts.bufferStream = &out;
        ts.AllocateBuffer(1024);
        ts.codec->WriteText(ts, "pending");
        EXPECT_TRUE(out.bytes.empty());
    }
    EXPECT_EQ(out.bytes, "pending");

    // A failing final write: Detach reports it; the destructor cannot, and
    // frees the buffer all the same.
    out.failWrites = true;
    Failure f = Catch([&] {
        NTextStream ts;
        ts.codec = &NEncoding::UTF8();
        ts.bufferStream = &out;
        ts.AllocateBuffer(16);
        ts.codec->WriteText(ts, "lost");
        ts.Detach();
    });
    EXPECT_EQ(f.message, u"Service \"write to stream\" is not implemented.");
    f = Catch([&] {
        NTextStream ts;
        ts.codec = &NEncoding::UTF8();
        ts.bufferStream = &out;
        ts.AllocateBuffer(16);
        ts.codec->WriteText(ts, "lost");
        throw NException(NString(), "first", 0);
    });
    EXPECT_EQ(f.message, u"first");
    EXPECT_NO_THROW({
        NTextStream ts;
        ts.codec = &NEncoding::UTF8();
        ts.bufferStream = &out;
        ts.AllocateBuffer(16);
        ts.codec->WriteText(ts, "lost");
    });

    // Discard and Reset write nothing.
    out.failWrites = false;
    out.bytes.clear();
    NTextStream ts;
    ts.codec = &NEncoding::UTF8();
    ts.bufferStream = &out;
    ts.AllocateBuffer(16);
    ts.codec->WriteText(ts, "dropped");
    ts.Discard();
    EXPECT_EQ(ts.bytes.data, nullptr);
    EXPECT_TRUE(out.bytes.empty());
}

TEST(NTextStream, BorrowedBufferIsNeverFreed) {
    static uint8_t storage[8];
    RecordingStream out;
    {
        NTextStream ts;
        ts.codec = &NEncoding::UTF8();
        ts.bufferStream = &out;
        ts.bytes.data = storage;
        ts.bytes.capacity = 8;
        ts.bytes.flags = NTextStream::Borrowed;
        ts.codec->WriteText(ts, "0123456789");
        ts.Flush();
    }
    EXPECT_EQ(out.bytes, "0123456789");
}

TEST(NTextStream, ThrowEndOfData) {
    Failure f = Catch([] { NTextStream::ThrowEndOfData(); });
    EXPECT_EQ(f.message, u"No more data in source stream.");
    EXPECT_EQ(f.code, 256);
}

TEST(NTextStream, LinesRoundTripThroughCodecs) {
    const Lines lines = {u"first", u"", u"caf\u00E9 \u20AC", u"\u0416\u0430"};
    const struct {
        const char* codec;
        Lines read;  // characters a page lacks are dropped on the way out
    } cases[] = {
        {"utf-8", lines},
        {"utf-16", lines},
        {"windows-1252", {u"first", u"", u"caf\u00E9 \u20AC", u""}},
        {"windows-1251", {u"first", u"", u"caf \u20AC", u"\u0416\u0430"}},
        {"ISO-8859-5", {u"first", u"", u"caf ", u"\u0416\u0430"}},
    };
    for (const auto& c : cases) {
        const NEncoding::Codec* codec = NEncoding::GetCodec(c.codec);
        NMemoryStream memory;
        {
            NTextStream ts(memory, *codec, NTextStream::Writing, 7);
            for (const auto& line : lines) codec->WriteLine(ts, Str(line));
        }
        memory.Seek(0, NStream::FromStart);
        NTextStream ts(memory, *codec, NTextStream::Reading, 5);
        std::vector<std::u16string> read;
        NString line;
        while (ts.codec->ReadLine(ts, line)) read.push_back(U16(line));
        ts.Discard();
        EXPECT_EQ(read, c.read) << c.codec;
    }
}

}  // namespace

// A whole text decoded at once gives the lines read one by one, each ended by
// a line feed: runs of plain bytes with one other byte or sequence at every
// place, around the ends of the blocks the decoder takes at once.
TEST(NTextStream, UTF8DecodeLinesGivesTheLinesReadOneByOne) {
    const std::string others[] = {"\r", std::string(1, '\0'), "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xFF", "\xC3"};
    for (const std::string& other : others) {
        for (size_t at = 0; at <= 70; ++at) {
            std::string bytes(70, 'q');
            bytes.insert(at, other);
            bytes += '\n';
            NMemoryStream source;
            source.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
            source.Seek(0, NStream::FromStart);
            Reader reader(&NEncoding::UTF8(), source);
            std::u16string expected;
            for (const std::u16string& line : reader.Lines()) expected += line + u'\n';
            NEncoding::UnitBuffer decoded;
            NEncoding::UTF8Codec::DecodeLines(reinterpret_cast<const uint8_t*>(bytes.data()),
                                              static_cast<int32_t>(bytes.size()), decoded);
            EXPECT_EQ(std::u16string(decoded.Units(), static_cast<size_t>(decoded.Length())), expected)
                << ::testing::PrintToString(other) << " at " << at;
        }
    }
}
