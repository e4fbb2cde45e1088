#include "streams/codecs/NHexaStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "streams/NMemoryStream.h"
#include "streams/NStreamTestSupport.h"

using namespace NStreamTestSupport;

namespace {

TEST(NHexaStream, WritesUpperCasePairsInPiecesOf128Bytes) {
    RecordingStream target;
    NHexaStream hex(&target);
    hex.Write("\x00\xAB\xFF", 3);
    EXPECT_EQ(target.bytes, "00ABFF");

    target.bytes.clear();
    target.calls.clear();
    std::string data(300, '\0');
    for (int i = 0; i < 300; ++i) data[i] = static_cast<char>(i);
    hex.Write(data.data(), 300);
    EXPECT_EQ(target.calls, (std::vector<int32_t>{256, 256, 88}));
    EXPECT_EQ(target.bytes.substr(0, 8), "00010203");
    EXPECT_EQ(target.bytes.substr(2 * 255, 4), "FF00");
}

TEST(NHexaStream, ReadsPairsOfEitherCase) {
    struct Case {
        std::string text;
        int32_t ask;
        std::string bytes;
    };
    const Case cases[] = {
        {"0aBc", 2, "\x0A\xBC"},
        {"ABC", 2, "\xAB"},  // the odd last digit is dropped
        {"ABC", 1, "\xAB"},
        {"fF00", 5, std::string("\xFF\x00", 2)},
        {"", 3, ""},
        {"12", 0, ""},
    };
    for (const Case& c : cases) {
        ReadOnlyStream target(c.text);
        NHexaStream hex(&target);
        char buffer[8] = {};
        int32_t n = hex.Read(buffer, c.ask);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.bytes) << c.text;
    }
}

TEST(NHexaStream, ReadsLongTextsInPieces) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "5a";
    ReadOnlyStream target(text + "7");
    NHexaStream hex(&target);
    std::string buffer(400, '\0');
    EXPECT_EQ(hex.Read(buffer.data(), 400), 300);
    EXPECT_EQ(buffer.substr(0, 300), std::string(300, '\x5A'));
    // A target that gives less than asked ends the read at once.
    ReadOnlyStream trickle("0102030405", 4);
    NHexaStream slow(&trickle);
    EXPECT_EQ(slow.Read(buffer.data(), 5), 2);
}

TEST(NHexaStream, BadDigitsFail) {
    for (const char* text : {"0G", "G0", " 1", "1-", "xx", "0\xC0"}) {
        ReadOnlyStream target(text);
        NHexaStream hex(&target);
        char buffer[4];
        Failure f = Catch([&] { hex.Read(buffer, 4); });
        EXPECT_EQ(f.message, u"Invalid character to be converted to a number.") << text;
        EXPECT_EQ(f.code, 0) << text;
    }
}

TEST(NHexaStream, PositionsCountBytes) {
    NMemoryStream memory;
    NHexaStream hex(&memory);
    hex.Write("\1\2\3\4\5", 5);
    EXPECT_EQ(hex.GetPosition(), 5);
    EXPECT_EQ(hex.GetSize(), 5);
    hex.Seek(2, NStream::FromStart);
    EXPECT_EQ(memory.GetPosition(), 4);
    uint8_t byte = 0;
    ASSERT_EQ(hex.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 3);
    EXPECT_FALSE(hex.IsEnd());
    hex.Seek(0, NStream::FromEnd);
    EXPECT_TRUE(hex.IsEnd());
    EXPECT_NO_THROW(hex.Flush());
    EXPECT_TRUE(hex.IsOpen());
    EXPECT_FALSE(NHexaStream(nullptr).IsOpen());
    // An odd character count rounds toward zero.
    memory.Write("A", 1);
    EXPECT_EQ(hex.GetSize(), 5);
    EXPECT_EQ(hex.GetPosition(), 5);
    // Services the hexadecimal stream does not provide.
    Failure f = Catch([&] { hex.Truncate(); });
    EXPECT_EQ(f.code, 1);
    f = Catch([&] { hex.GetSubstream(); });
    EXPECT_EQ(f.message, u"Service \"return substream\" is not implemented.");
}

TEST(NHexaStream, WithoutATargetEveryOperationThatReachesItFails) {
    NHexaStream hex(nullptr);
    char buffer[4] = {};
    struct Case {
        const char* service;
        std::function<void()> operation;
    } const cases[] = {
        {"write to stream", [&] { hex.Write("\1", 1); }},
        {"write to stream", [&] { hex.WriteFill(3); }},
        {"write to stream", [&] { hex.WriteText(NString("x")); }},
        {"read from stream", [&] { hex.Read(buffer, 2); }},
        {"read from stream", [&] { hex.ReadLineRaw(buffer, 4); }},
        {"seek in a stream", [&] { hex.Seek(0, NStream::FromStart); }},
        {"get stream position", [&] { hex.GetPosition(); }},
        {"flush stream", [&] { hex.Flush(); }},
        {"end of stream test", [&] { hex.IsEnd(); }},
        {"stream size detection", [&] { hex.GetSize(); }},
        {"read from stream",
         [&] {
             NString text;
             StreamToHexText(hex, text, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        const Failure f = Catch(c.operation);
        EXPECT_EQ(f.code, 1);
        EXPECT_EQ(f.message, u"Service \"" + U16(NString(c.service)) + u"\" is not implemented.");
    }
    // An empty read or write needs no target.
    EXPECT_NO_THROW(hex.Write("", 0));
    int32_t read = -1;
    EXPECT_NO_THROW(read = hex.Read(buffer, 0));
    EXPECT_EQ(read, 0);
    EXPECT_FALSE(hex.IsOpen());
}

TEST(NHexaStream, SeekDoublesTheOffsetWithoutOverflow) {
    struct SeekRecorder : NStream {
        void Seek(int64_t offset, int32_t origin) override {
            offsets.push_back(offset);
            origins.push_back(origin);
        }
        std::vector<int64_t> offsets;
        std::vector<int32_t> origins;
    };
    SeekRecorder target;
    NHexaStream hex(&target);
    hex.Seek(-3, NStream::FromCurrent);
    hex.Seek(INT64_MAX / 2, NStream::FromStart);
    hex.Seek(INT64_MAX / 2 + 1, NStream::FromEnd);
    hex.Seek(INT64_MIN, NStream::FromCurrent);
    EXPECT_EQ(target.offsets, (std::vector<int64_t>{-6, INT64_MAX - 1, INT64_MAX, INT64_MIN}));
    EXPECT_EQ(target.origins, (std::vector<int32_t>{1, 0, 2, 1}));
}

TEST(NHexaStream, RoundTripThroughMemory) {
    NMemoryStream memory;
    NHexaStream hex(&memory);
    std::string data;
    for (int i = 0; i < 1000; ++i) data.push_back(static_cast<char>(i * 37 + 11));
    hex.Write(data.data(), 1000);
    EXPECT_EQ(memory.GetSize(), 2000);
    hex.Seek(0, NStream::FromStart);
    std::string back(1000, '\0');
    EXPECT_EQ(hex.Read(back.data(), 1000), 1000);
    EXPECT_EQ(back, data);
}

TEST(NHexaStream, StreamToHexText) {
    NMemoryStream empty;
    NString text = "stale";
    EXPECT_EQ(U16(StreamToHexText(empty, text, true)), u"");

    std::string data(200, '\xC3');
    data[199] = '\x0F';
    ReadOnlyStream source(data);
    StreamToHexText(source, text, false);
    EXPECT_EQ(source.reads, 3);  // 128, 72, then 0
    ASSERT_EQ(text.Length(), 400);
    EXPECT_EQ(U16(text).substr(0, 4), u"C3C3");
    EXPECT_EQ(U16(text).substr(396), u"C30F");

    NMemoryStream memory;
    memory.Write("\x01\xFE", 2);
    EXPECT_EQ(U16(StreamToHexText(memory, text, true)), u"01FE");
}

}  // namespace
