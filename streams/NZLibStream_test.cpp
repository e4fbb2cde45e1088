#include "streams/NZLibStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/NException.h"
#include "streams/NMemoryStream.h"
#include "streams/NStreamTestSupport.h"
#include "streams/NZLibTestSupport.h"

using namespace NStreamTestSupport;
using namespace NZLibTestSupport;

namespace {

// Reproducible bytes that compress somewhat (text-like runs with noise).
std::string SampleBytes(size_t n, uint32_t seed = 1) {
    std::string s(n, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = (x >> 28) < 10 ? static_cast<char>('a' + (x >> 29)) : static_cast<char>(x >> 24);
    }
    return s;
}

std::string ZlibDeflate(const std::string& data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), level);
    out.resize(size);
    return out;
}

// Compresses data through NZLibStream, written in pieces of `piece` bytes.
std::string Compress(const std::string& data, int32_t quality, size_t piece = 1u << 30) {
    NMemoryStream target;
    NZLibStream z;
    z.Init(&target, true, quality);
    for (size_t i = 0; i < data.size(); i += piece) {
        size_t n = std::min(piece, data.size() - i);
        z.Write(data.data() + i, static_cast<int32_t>(n));
    }
    EXPECT_EQ(z.GetPosition(), static_cast<int64_t>(data.size()));
    z.Finish();
    z.End();
    return Contents(target);
}

// Reads everything through NZLibStream in pieces of `piece` bytes.
std::string Decompress(const std::string& compressed, int32_t piece, std::vector<int32_t>* counts = nullptr) {
    NMemoryStream source;
    source.Write(compressed.data(), static_cast<int32_t>(compressed.size()));
    source.Seek(0, NStream::FromStart);
    NZLibStream z;
    z.Init(&source, false, 100);
    std::string out;
    std::vector<char> buf(static_cast<size_t>(piece));
    for (;;) {
        int32_t n = z.Read(buf.data(), piece);
        if (counts) counts->push_back(n);
        out.append(buf.data(), static_cast<size_t>(n));
        if (n < piece) break;
    }
    z.End();
    return out;
}

TEST(NZLibStream, QualityMapsToLevel) {
    struct Case {
        int32_t quality, level;
    };
    const Case cases[] = {{-50, 0}, {0, 0},  {1, 0},   {10, 0},   {11, 1},        {20, 1},       {21, 2},
                          {90, 8},  {91, 9}, {100, 9}, {1000, 9}, {INT32_MIN, 0}, {INT32_MAX, 9}};
    for (const Case& c : cases) EXPECT_EQ(NZLibStream::LevelForQuality(c.quality), c.level) << c.quality;
}

TEST(NZLibStream, CompressedOutputIsZlibDataOfTheChosenLevel) {
    const std::string data = SampleBytes(30000);
    // The header's level field: 0-1 -> 0x01, 2-5 -> 0x5E, 6 -> 0x9C, 7-9 -> 0xDA.
    struct Case {
        int32_t quality;
        uint8_t flagByte;
    };
    const Case cases[] = {{0, 0x01}, {11, 0x01}, {31, 0x5E}, {61, 0x9C}, {100, 0xDA}};
    for (const Case& c : cases) {
        for (size_t piece : {size_t{1} << 30, size_t{4096}, size_t{777}}) {
            std::string compressed = Compress(data, c.quality, piece);
            ASSERT_GE(compressed.size(), 2u);
            EXPECT_EQ(static_cast<uint8_t>(compressed[0]), 0x78);
            EXPECT_EQ(static_cast<uint8_t>(compressed[1]), c.flagByte) << c.quality;
            bool ok = false;
            EXPECT_EQ(ZlibInflate(compressed, &ok), data) << c.quality << " " << piece;
            EXPECT_TRUE(ok);
        }
    }
    // Level 0 stores: the output is longer than the input.
    EXPECT_GT(Compress(data, 10).size(), data.size());
    EXPECT_LT(Compress(data, 100).size(), data.size());
}

TEST(NZLibStream, CompressingNothingGivesACompleteStream) {
    std::string compressed = Compress("", 100);
    EXPECT_GT(compressed.size(), 2u);
    EXPECT_LT(compressed.size(), 16u);
    bool ok = false;
    EXPECT_EQ(ZlibInflate(compressed, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Decompress(compressed, 100), "");
}

TEST(NZLibStream, ReadsWhatZlibCompressedForEverySizeAndPiece) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{8192}, size_t{100000}}) {
        const std::string data = SampleBytes(size, static_cast<uint32_t>(size + 7));
        for (int level : {0, 9}) {
            const std::string compressed = ZlibDeflate(data, level);
            for (int32_t piece : {1, 4096, 5000, 1 << 20}) {
                EXPECT_EQ(Decompress(compressed, piece), data) << size << " " << level << " " << piece;
            }
        }
    }
}

TEST(NZLibStream, ReadsInBlocksAndThenReturnsZeroAtTheEnd) {
    const std::string data = SampleBytes(10000);
    std::vector<int32_t> counts;
    EXPECT_EQ(Decompress(ZlibDeflate(data, 9), 4096, &counts), data);
    EXPECT_EQ(counts, (std::vector<int32_t>{4096, 4096, 1808}));

    // An exact multiple of the block: the final read gives 0 rather than a
    // failure, even though the source has nothing left.
    const std::string exact = SampleBytes(8192);
    NMemoryStream source;
    const std::string compressed = ZlibDeflate(exact, 9);
    source.Write(compressed.data(), static_cast<int32_t>(compressed.size()));
    source.Seek(0, NStream::FromStart);
    NZLibStream z;
    z.Init(&source, false, 100);
    std::vector<char> buf(4096);
    EXPECT_EQ(z.Read(buf.data(), 4096), 4096);
    EXPECT_EQ(z.Read(buf.data(), 4096), 4096);
    EXPECT_TRUE(source.IsEnd());
    EXPECT_EQ(z.Read(buf.data(), 4096), 0);
    EXPECT_EQ(z.Read(buf.data(), 4096), 0);
    EXPECT_EQ(z.GetPosition(), 8192);
}

TEST(NZLibStream, BadInputFailsWithTheContentError) {
    const std::string data = SampleBytes(20000);
    const std::string good = ZlibDeflate(data, 9);
    std::string badChecksum = good;
    badChecksum[badChecksum.size() - 1] ^= 0x01;
    std::string damaged = good;
    for (size_t i = 100; i < 140; ++i) damaged[i] = static_cast<char>(0xFF);

    struct Case {
        const char* what;
        std::string input;
        int32_t code;
    };
    const Case cases[] = {
        {"plain text", "<?xml version=\"1.0\"?><a/>", 256},
        {"empty source", "", 0},
        {"header only", good.substr(0, 2), 0},
        {"cut in the middle", good.substr(0, good.size() / 2), 0},
        {"cut before the checksum", good.substr(0, good.size() - 2), 0},
        {"wrong checksum", badChecksum, 256},
        {"damaged data", damaged, 256},
        {"preset dictionary", std::string("\x78\xBB\x00\x00\x00\x01", 6), 256},
    };
    for (const Case& c : cases) {
        for (int32_t piece : {1, 4096, 1 << 20}) {
            Failure f = Catch([&] { Decompress(c.input, piece); });
            EXPECT_EQ(f.message, u"Source compressed stream has invalid content.") << c.what;
            EXPECT_EQ(f.code, c.code) << c.what << " " << piece;
        }
    }
}

TEST(NZLibStream, PositionSeekAndEndFollowTheProtocol) {
    const std::string data = SampleBytes(1000);
    NMemoryStream target;
    NZLibStream w;
    w.Init(&target, true, 100);
    EXPECT_EQ(w.GetSubstream(), &target);
    w.Write(data.data(), 300);
    w.Write(data.data(), 0);
    EXPECT_EQ(w.GetPosition(), 300);
    w.Write(data.data() + 300, 700);
    w.Finish();
    w.Finish();  // a finished compression has nothing more to finish
    EXPECT_EQ(w.GetSubstream(), &target);
    w.End();
    EXPECT_EQ(w.GetSubstream(), nullptr);

    target.Seek(0, NStream::FromStart);
    NZLibStream r;
    r.Init(&target, false, 0);
    // The whole source fitted into one 4096-byte read: the target is at its end.
    char buf[10];
    ASSERT_EQ(r.Read(buf, 10), 10);
    EXPECT_TRUE(r.IsEnd());
    r.Seek(100, NStream::FromCurrent);
    EXPECT_EQ(r.GetPosition(), 110);
    ASSERT_EQ(r.Read(buf, 10), 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(110, 10));
    r.Seek(500, NStream::FromStart);
    ASSERT_EQ(r.Read(buf, 10), 10);
    EXPECT_EQ(std::string(buf, 10), data.substr(500, 10));
    EXPECT_EQ(Catch([&] { r.Seek(0, NStream::FromStart); }).code, 1);  // backwards
}

TEST(NZLibStream, UnfinishedCompressionIsReportedByEndButNeverByTheDestructor) {
    static std::vector<std::u16string> logged;
    logged.clear();
    NDebugMessageSink previous = SetDebugMessageSink([](const NString& t) { logged.push_back(U16(t)); });

    NMemoryStream target;
    {
        NZLibStream z;
        z.Init(&target, true, 100);
        z.Write("abc", 3);
        Failure f = Catch([&] { z.End(); });
        EXPECT_EQ(f.message, u"ZLIB stream has not been terminated.");
        EXPECT_EQ(f.code, 256);
        EXPECT_EQ(z.GetSubstream(), &target);  // still bound
        // Rebinding ends the old binding first, and so fails the same way.
        NMemoryStream other;
        EXPECT_EQ(Catch([&] { z.Init(&other, false, 0); }).message, u"ZLIB stream has not been terminated.");
    }  // destroyed unfinished: no exception
    EXPECT_EQ(logged, std::vector<std::u16string>{u"ZLIB stream has not been terminated."});

    // The abandoned data is incomplete, and readers say so.
    bool ok = true;
    ZlibInflate(Contents(target), &ok);
    EXPECT_FALSE(ok);

    // While another failure propagates, the destructor stays silent.
    logged.clear();
    RecordingStream failing;
    failing.failWrites = true;
    Failure f = Catch([&] {
        NZLibStream z;
        z.Init(&failing, true, 100);
        std::string big = SampleBytes(200000);
        z.Write(big.data(), static_cast<int32_t>(big.size()));
    });
    EXPECT_EQ(f.code, 1);  // the target's write failure, untouched
    EXPECT_TRUE(logged.empty());

    // Finished compressions and decompressions end quietly.
    {
        NZLibStream z;
        z.Init(&target, true, 100);
        z.Finish();
    }
    EXPECT_TRUE(logged.empty());
    SetDebugMessageSink(previous);
}

TEST(NZLibStream, OperationsOutsideTheirModeFail) {
    NMemoryStream m;
    NZLibStream z;
    char buf[4];
    EXPECT_EQ(Catch([&] { z.Write("a", 1); }).code, 1);
    EXPECT_EQ(Catch([&] { z.Read(buf, 4); }).code, 1);
    EXPECT_EQ(Catch([&] { z.Finish(); }).code, 1);
    EXPECT_EQ(Catch([&] { z.IsEnd(); }).code, 1);
    z.End();                     // unbound: nothing
    z.Init(nullptr, true, 100);  // no target: stays unbound
    EXPECT_EQ(z.GetSubstream(), nullptr);
    z.End();

    z.Init(&m, false, 100);
    EXPECT_EQ(Catch([&] { z.Write("a", 1); }).code, 1);
    EXPECT_EQ(Catch([&] { z.Finish(); }).code, 1);
    z.End();

    z.Init(&m, true, 100);
    EXPECT_EQ(Catch([&] { z.Read(buf, 4); }).code, 1);
    z.Finish();
    EXPECT_EQ(Catch([&] { z.Write("a", 1); }).code, 1);  // after Finish nothing more fits
    z.End();
}

}  // namespace
