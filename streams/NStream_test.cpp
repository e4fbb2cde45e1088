#include "streams/NStream.h"

#include <gtest/gtest.h>

#include "streams/NMemoryStream.h"
#include "streams/NStreamTestSupport.h"

using namespace NStreamTestSupport;

namespace {

// A stream that provides nothing of its own.
class BareStream : public NStream {};

std::u16string NotImplemented(const std::u16string& service) {
    return u"Service \"" + service + u"\" is not implemented.";
}

TEST(NStream, EveryMissingServiceFailsWithItsName) {
    BareStream s;
    uint8_t byte = 0;
    char line[8];
    const struct {
        const char* what;
        std::function<void()> call;
        std::u16string service;
    } cases[] = {
        {"GetSubstream", [&] { s.GetSubstream(); }, u"return substream"},
        {"Write", [&] { s.Write(&byte, 1); }, u"write to stream"},
        {"WriteFill", [&] { s.WriteFill(1); }, u"write to stream"},
        {"WriteText", [&] { s.WriteText("a"); }, u"write to stream"},
        {"WriteLine", [&] { s.WriteLine(""); }, u"write to stream"},
        {"Read", [&] { s.Read(&byte, 1); }, u"read from stream"},
        {"ReadLineRaw", [&] { s.ReadLineRaw(line, 8); }, u"read from stream"},
        {"Seek forward", [&] { s.Seek(1, NStream::FromCurrent); }, u"read from stream"},
        {"Seek from start", [&] { s.Seek(0, NStream::FromStart); }, u"get stream position"},
        {"Seek from end", [&] { s.Seek(0, NStream::FromEnd); }, u"stream size detection"},
        {"Seek backward", [&] { s.Seek(-1, NStream::FromCurrent); }, u"backward seek in a stream"},
        {"GetPosition", [&] { s.GetPosition(); }, u"get stream position"},
        {"Flush", [&] { s.Flush(); }, u"flush stream"},
        {"IsEnd", [&] { s.IsEnd(); }, u"end of stream test"},
        {"Truncate", [&] { s.Truncate(); }, u"truncate stream"},
        {"GetSize", [&] { s.GetSize(); }, u"stream size detection"},
    };
    for (const auto& c : cases) {
        Failure f = Catch(c.call);
        EXPECT_EQ(f.message, NotImplemented(c.service)) << c.what;
        EXPECT_EQ(f.code, 1) << c.what;
    }
    EXPECT_TRUE(s.IsOpen());
    // Nothing to write: no service needed.
    EXPECT_NO_THROW(s.WriteFill(0));
    EXPECT_NO_THROW(s.WriteFill(-5));
}

TEST(NStream, SeekRejectsUnknownOriginsBeforeAnythingElse) {
    BareStream s;
    for (int32_t origin : {3, -1, 7}) {
        Failure f = Catch([&] { s.Seek(0, origin); });
        EXPECT_EQ(f.message, u"Invalid seek origin.");
        EXPECT_EQ(f.code, 2);
    }
}

TEST(NStream, ReadLineRawStatuses) {
    struct Case {
        std::string bytes;
        int32_t size;
        std::vector<std::pair<int32_t, std::string>> lines;  // status, text
    };
    const Case cases[] = {
        {"ab\r\ncd", 100, {{0, "ab"}, {0, "cd"}, {2, ""}, {2, ""}}},
        {"abcdef\n", 3, {{1, "ab"}, {1, "cd"}, {1, "ef"}, {0, ""}, {2, ""}}},
        {"a\rb\n", 100, {{0, "ab"}, {2, ""}}},
        {"\n\n", 100, {{0, ""}, {0, ""}, {2, ""}}},
        {"a\nb", 100, {{0, "a"}, {0, "b"}, {2, ""}}},
        {"\r", 100, {{2, ""}}},  // a lone CR stores nothing
        {"\r\r\n", 100, {{0, ""}, {2, ""}}},
        {"a", 2, {{1, "a"}, {2, ""}}},  // the buffer fills before the end shows
        {std::string("a\0b", 3), 100, {{0, "a"}, {0, "b"}, {2, ""}}},
        {"", 100, {{2, ""}}},
    };
    for (const Case& c : cases) {
        ReadOnlyStream s(c.bytes);
        for (const auto& [status, text] : c.lines) {
            char buffer[100];
            std::memset(buffer, 'x', sizeof buffer);
            EXPECT_EQ(s.ReadLineRaw(buffer, c.size), status) << c.bytes;
            EXPECT_EQ(std::string(buffer), text) << c.bytes;
        }
    }
}

TEST(NStream, ReadLineRawWithNoRoomReadsNothing) {
    ReadOnlyStream s("abc");
    char buffer[1] = {'x'};
    EXPECT_EQ(s.ReadLineRaw(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(s.ReadLineRaw(buffer, 0), 1);  // nothing may be stored at all
    EXPECT_EQ(s.reads, 0);
}

TEST(NStream, TryLoadLineJoinsLongLinesAndWidensBytes) {
    std::string longLine(600, 'q');
    longLine[300] = '\xE9';
    ReadOnlyStream s(longLine + "\r\nnext\n\n");
    NString line;
    ASSERT_TRUE(NStream::TryLoadLine(s, line));
    ASSERT_EQ(line.Length(), 600);
    EXPECT_EQ(line[0], u'q');
    EXPECT_EQ(line[300], u'\xFFE9');  // signed widening, as for 8-bit literals
    ASSERT_TRUE(NStream::TryLoadLine(s, line));
    EXPECT_EQ(U16(line), u"next");
    ASSERT_TRUE(NStream::TryLoadLine(s, line));  // an empty line is still a line
    EXPECT_EQ(U16(line), u"");
    EXPECT_FALSE(NStream::TryLoadLine(s, line));

    // Exactly 255 bytes fill the first piece; the line feed comes in the second.
    ReadOnlyStream exact(std::string(255, 'z') + "\n");
    ASSERT_TRUE(NStream::TryLoadLine(exact, line));
    EXPECT_EQ(line.Length(), 255);
    EXPECT_FALSE(NStream::TryLoadLine(exact, line));
}

TEST(NStream, LoadLineFailsAtTheEnd) {
    ReadOnlyStream s("only");
    NString line;
    EXPECT_EQ(U16(NStream::LoadLine(s, line)), u"only");
    Failure f = Catch([&] { NStream::LoadLine(s, line); });
    EXPECT_EQ(f.message, u"Could not load a line from stream.");
    EXPECT_EQ(f.code, 256);
}

TEST(NStream, ThrowReadError) {
    Failure f = Catch([] { NStream::ThrowReadError(); });
    EXPECT_EQ(f.message, u"Could not read required data from stream.");
    EXPECT_EQ(f.code, 256);
}

TEST(NStream, WriteFillWritesPiecesOfAtMost1024) {
    RecordingStream s;
    s.WriteFill(2500);
    EXPECT_EQ(s.calls, (std::vector<int32_t>{1024, 1024, 452}));
    EXPECT_EQ(s.bytes, std::string(2500, '\0'));
}

TEST(NStream, WriteTextWritesUTF8) {
    RecordingStream s;
    s.WriteText(Str(u"a\u00E9\u20AC\U0001F600"));
    EXPECT_EQ(s.bytes, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    s.bytes.clear();
    s.calls.clear();
    s.WriteLine("");
    EXPECT_EQ(s.bytes, "\n");
    EXPECT_EQ(s.calls, (std::vector<int32_t>{1}));
    s.bytes.clear();
    s.WriteLine("ok");
    EXPECT_EQ(s.bytes, "ok\n");
}

TEST(NStream, ForwardSeekReadsAndDrops) {
    std::string data(3000, 'a');
    data[2500] = 'b';
    ReadOnlyStream s(data);
    s.Seek(2500, NStream::FromCurrent);
    uint8_t byte = 0;
    ASSERT_EQ(s.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 'b');
    // Beyond the end: stops quietly when a read comes back short.
    s.Seek(10000, NStream::FromCurrent);
    EXPECT_EQ(s.Read(&byte, 1), 0);

    ReadOnlyStream positioned("0123456789", 0x7FFFFFFF, true);
    positioned.Seek(4, NStream::FromStart);
    ASSERT_EQ(positioned.Read(&byte, 1), 1);
    EXPECT_EQ(byte, '4');
    Failure f = Catch([&] { positioned.Seek(2, NStream::FromStart); });
    EXPECT_EQ(f.message, NotImplemented(u"backward seek in a stream"));
}

TEST(NStream, ForwardSeekOfExtremeOffsetsKeepsTheDirection) {
    // Offsets far beyond the data must neither overflow nor turn around.
    struct Sized : ReadOnlyStream {
        Sized() : ReadOnlyStream("0123456789", 0x7FFFFFFF, true) {}
        int64_t GetSize() override { return 10; }
    };
    Sized s;
    uint8_t byte = 0;
    ASSERT_EQ(s.Read(&byte, 1), 1);
    Failure f = Catch([&] { s.Seek(INT64_MIN, NStream::FromStart); });
    EXPECT_EQ(f.message, NotImplemented(u"backward seek in a stream"));
    f = Catch([&] { s.Seek(INT64_MIN, NStream::FromEnd); });
    EXPECT_EQ(f.message, NotImplemented(u"backward seek in a stream"));
    s.Seek(INT64_MAX, NStream::FromEnd);
    EXPECT_EQ(s.GetPosition(), 10);
    EXPECT_EQ(s.Read(&byte, 1), 0);
}

TEST(NStream, StreamToText) {
    ReadOnlyStream s(std::string("a\0b\r\nc\x01\td\xE9", 10), 3);
    NString text;
    StreamToText(s, text, false);
    EXPECT_EQ(U16(text), u"a\nb\nc\td\uFFE9");

    NMemoryStream m;
    m.Write("xyz", 3);
    StreamToText(m, text, true);  // from the start again
    EXPECT_EQ(U16(text), u"xyz");
}

TEST(NStream, CopyTo) {
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(10000)}) {
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7);
        ReadOnlyStream source(data);
        RecordingStream target;
        NStream::CopyTo(source, target);
        EXPECT_EQ(target.bytes, data) << size;
        // A read that returns a full block is always followed by another.
        EXPECT_EQ(source.reads, static_cast<int>(size / 4096 + 1)) << size;
        EXPECT_EQ(target.calls.size(), (size + 4095) / 4096) << size;
    }
}

}  // namespace
