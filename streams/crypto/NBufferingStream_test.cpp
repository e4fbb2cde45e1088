#include "streams/crypto/NBufferingStream.h"

#include <gtest/gtest.h>

#include <string>

#include "core/NException.h"
#include "streams/NMemoryStream.h"
#include "streams/NStreamTestSupport.h"

using namespace NStreamTestSupport;

namespace {

// A keyless toy transformation: plain byte (i + 1) mod plain size, XORed with
// 0xA5, goes to coded byte i; coded bytes past the plain size hold 0x77.
// Equal plain blocks give equal coded blocks, as a block cipher does.
class ToyStream : public NBufferingStream {
public:
    ToyStream(NStream* target, int32_t plainSize, int32_t codedSize, bool cbc) : NBufferingStream(target, 0) {
        if (cbc) SetBlockModification(std::make_unique<CBCBlockModification>());
        SetBlockSizes(plainSize, codedSize);
    }
    void EncodeBlock(const uint8_t* plain, uint8_t* coded) override {
        for (int32_t i = 0; i < CodedSize(); ++i)
            coded[i] = i < PlainSize() ? uint8_t(plain[(i + 1) % PlainSize()] ^ 0xA5) : 0x77;
    }
    void DecodeBlock(const uint8_t* coded, uint8_t* plain) override {
        for (int32_t i = 0; i < PlainSize(); ++i) plain[(i + 1) % PlainSize()] = uint8_t(coded[i] ^ 0xA5);
    }
};

std::string Message(int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += static_cast<char>('A' + (i * 7) % 26);
    return s;
}

std::string Written(NMemoryStream& m) {
    if (m.GetSize() == 0) return std::string();
    return std::string(reinterpret_cast<const char*>(m.Block()->data), static_cast<size_t>(m.GetSize()));
}

std::string ReadAll(const std::string& coded, int32_t plainSize, int32_t codedSize, bool cbc, int32_t piece) {
    ReadOnlyStream source(coded, 5);  // the target hands out at most 5 bytes per call
    ToyStream reader(&source, plainSize, codedSize, cbc);
    std::string out;
    char buffer[64];
    for (;;) {
        int32_t n = reader.Read(buffer, piece);
        out.append(buffer, static_cast<size_t>(n));
        if (n < piece) break;
    }
    EXPECT_EQ(reader.Read(buffer, 3), 0);  // exhausted
    return out;
}

TEST(NBufferingStream, BaseProcessorWritesWholeBlocksAndPadsTheLastWithZeros) {
    NMemoryStream target;
    ToyStream stream(&target, 8, 8, false);
    std::string message = Message(20);
    stream.Write(message.data(), 20);
    EXPECT_EQ(target.GetSize(), 16);  // two blocks at once, 4 bytes pending
    stream.Finish();
    ASSERT_EQ(target.GetSize(), 24);
    uint8_t last[8];
    stream.DecodeBlock(target.Block()->data + 16, last);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(last), 8), message.substr(16) + std::string(4, '\0'));
}

TEST(NBufferingStream, CBCFramingChainsFullBlocksAndXorsTheTail) {
    NMemoryStream target;
    ToyStream stream(&target, 8, 8, true);
    std::string message = Message(20);
    stream.Write(message.data(), 20);
    stream.Finish();
    std::string coded = Written(target);
    ASSERT_EQ(coded.size(), 20u);  // two blocks and a 4-byte tail
    for (int i = 0; i < 4; ++i) EXPECT_EQ(uint8_t(coded[16 + i]), uint8_t(message[16 + i] ^ message[8 + i])) << i;

    // Equal plain blocks: equal coded blocks without chaining, unequal with it.
    std::string twice = Message(8) + Message(8);
    for (bool cbc : {false, true}) {
        NMemoryStream out;
        ToyStream s(&out, 8, 8, cbc);
        s.Write(twice.data(), 16);
        std::string c = Written(out);
        EXPECT_EQ(c.substr(0, 8) == c.substr(8, 8), !cbc);
    }
}

// Round trips over both processors and equal or unequal block sizes (the
// coded block larger, as with RSA); reading in pieces of 3 gives what one
// read gives, through a target that hands out few bytes per call.
TEST(NBufferingStream, ReadsBackWhatWasWrittenInAnyPieces) {
    struct Sizes {
        int32_t plain, coded;
    };
    for (Sizes sizes : {Sizes{8, 8}, Sizes{5, 8}})
        for (bool cbc : {false, true})
            for (int32_t length : {0, 1, 7, 8, 20, 41}) {
                NMemoryStream target;
                ToyStream writer(&target, sizes.plain, sizes.coded, cbc);
                std::string message = Message(length);
                writer.Write(message.data(), length);
                writer.Finish();
                std::string coded = Written(target);
                std::string expected = message;
                // The base processor pads the tail to a whole block of zeros.
                if (!cbc && length % sizes.plain != 0) expected.append(sizes.plain - length % sizes.plain, '\0');
                SCOPED_TRACE(testing::Message()
                             << sizes.plain << "/" << sizes.coded << " cbc " << cbc << " n " << length);
                EXPECT_EQ(ReadAll(coded, sizes.plain, sizes.coded, cbc, 64), expected);
                EXPECT_EQ(ReadAll(coded, sizes.plain, sizes.coded, cbc, 3), expected);
            }
}

TEST(NBufferingStream, UninitialisedStreamRefusesWritesAndReads) {
    NMemoryStream target;
    ToyStream stream(&target, 0, 8, false);
    char buffer[4] = {};
    for (int op = 0; op < 2; ++op) {
        try {
            if (op == 0)
                stream.Write(buffer, 4);
            else
                stream.Read(buffer, 4);
            FAIL();
        } catch (const NException& e) {
            EXPECT_EQ(e.Code(), 258);
            EXPECT_TRUE(e.Message() == NString("Buffering stream has not been initialized."));
        }
    }
    EXPECT_EQ(target.GetSize(), 0);
}

// A processor that declines full blocks: each is written unchanged and the
// stream moves on instead of offering the same block again.
TEST(NBufferingStream, DeclinedFullBlockIsWrittenUnchangedOnce) {
    struct Decline : NBufferingStream::BlockModificationProcessor {
        bool BeforeEncode(uint8_t*, int32_t&) override { return false; }
    };
    NMemoryStream target;
    ToyStream stream(&target, 8, 8, false);
    stream.SetBlockModification(std::make_unique<Decline>());
    std::string message = Message(19);
    stream.Write(message.data(), 19);
    stream.Finish();
    EXPECT_EQ(Written(target), message);
}

}  // namespace
