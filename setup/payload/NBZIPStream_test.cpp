#include "setup/payload/NBZIPStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "streams/NMemoryStream.h"

namespace NBZIPStreamFx = NLargeResourceLibraryTestSupport;

namespace {

struct NBZIPStreamTestFailure {
    std::string message;
    int32_t code = -1;
};

// Runs f; the NException it throws, or an empty message when none.
template <typename F>
NBZIPStreamTestFailure NBZIPStreamTestCatch(F f) {
    try {
        f();
    } catch (const NException& e) {
        return {NStringTestSupport::Utf8(e.Message()), e.Code()};
    }
    return {};
}

void NBZIPStreamTestFill(NMemoryStream& stream, const NBZIPStreamFx::Bytes& bytes) {
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.Seek(0, NStream::FromStart);
}

constexpr const char* NBZIPStreamTestInvalid = "Source compressed stream has invalid content.";

}  // namespace

TEST(NBZIPStream, ReadsWhatLibbz2PackedWhateverThePieceSize) {
    struct Case {
        size_t size;
        int32_t piece;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {20000, 1}, {150000, 4096}, {150000, 150001}, {150000, 7}, {3000, 1 << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes in pieces of " + std::to_string(c.piece));
        const NBZIPStreamFx::Bytes data = NBZIPStreamFx::Pattern(c.size, 3);
        NMemoryStream source;
        NBZIPStreamTestFill(source, NBZIPStreamFx::BZip2(data, 1));
        NBZIPStream bz(&source, false, 100);
        EXPECT_EQ(NBZIPStreamFx::ReadAll(bz, c.piece), data);
        EXPECT_TRUE(bz.IsEnd());
        EXPECT_EQ(bz.GetPosition(), static_cast<int64_t>(c.size));
        uint8_t byte = 0;
        EXPECT_EQ(bz.Read(&byte, 1), 0);
        EXPECT_EQ(bz.GetSubstream(), &source);
    }
}

TEST(NBZIPStream, PositionCountsDeliveredBytes) {
    const NBZIPStreamFx::Bytes data = NBZIPStreamFx::Pattern(10000, 4);
    NMemoryStream source;
    NBZIPStreamTestFill(source, NBZIPStreamFx::BZip2(data));
    NBZIPStream bz(&source, false, 100);
    NBZIPStreamFx::Bytes buffer(1234);
    EXPECT_EQ(bz.Read(buffer.data(), 1234), 1234);
    EXPECT_EQ(bz.GetPosition(), 1234);
    EXPECT_FALSE(bz.IsEnd());
    EXPECT_EQ(NBZIPStreamFx::Bytes(data.begin(), data.begin() + 1234), buffer);
    // The base's forward seek reads and drops.
    bz.Seek(5000, NStream::FromStart);
    EXPECT_EQ(bz.Read(buffer.data(), 1), 1);
    EXPECT_EQ(buffer[0], data[5000]);
    EXPECT_EQ(NBZIPStreamTestCatch([&] { bz.Seek(0, NStream::FromStart); }).code, NException::NotImplemented);
}

TEST(NBZIPStream, StopsAtTheEndMarkBeforeFollowingBytes) {
    const NBZIPStreamFx::Bytes data = NBZIPStreamFx::Pattern(5000, 5);
    NBZIPStreamFx::Bytes stored = NBZIPStreamFx::BZip2(data);
    const std::string after = "FOLLOWING BYTES";
    stored.insert(stored.end(), after.begin(), after.end());
    NMemoryStream source;
    NBZIPStreamTestFill(source, stored);
    NBZIPStream bz(&source, false, 100);
    NBZIPStreamFx::Bytes buffer(data.size() + 100);
    EXPECT_EQ(bz.Read(buffer.data(), static_cast<int32_t>(buffer.size())), static_cast<int32_t>(data.size()));
    buffer.resize(data.size());
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(bz.Read(buffer.data(), 10), 0);
}

TEST(NBZIPStream, TruncatedOrDamagedDataFailsInsteadOfWaiting) {
    const NBZIPStreamFx::Bytes data = NBZIPStreamFx::Pattern(60000, 6);
    const NBZIPStreamFx::Bytes stored = NBZIPStreamFx::BZip2(data);
    struct Case {
        const char* what;
        NBZIPStreamFx::Bytes bytes;
    };
    std::vector<Case> cases;
    for (size_t keep : {size_t{0}, size_t{3}, size_t{10}, stored.size() / 2, stored.size() - 1})
        cases.push_back(
            {"truncated", NBZIPStreamFx::Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(keep))});
    for (size_t at : {size_t{0}, size_t{3}, size_t{20}, stored.size() / 2, stored.size() - 3}) {
        NBZIPStreamFx::Bytes damaged = stored;
        damaged[at] ^= 0x5A;
        cases.push_back({"damaged", damaged});
    }
    cases.push_back({"not bzip2", NBZIPStreamFx::ToBytes("plain text, not compressed at all")});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.bytes.size()) + " bytes");
        NMemoryStream source;
        NBZIPStreamTestFill(source, c.bytes);
        NBZIPStream bz(&source, false, 100);
        const NBZIPStreamTestFailure failure = NBZIPStreamTestCatch([&] { NBZIPStreamFx::ReadAll(bz, 4096); });
        EXPECT_EQ(failure.message, NBZIPStreamTestInvalid);
        EXPECT_EQ(failure.code, NException::StreamFailure);
        // A second attempt repeats the failure rather than stepping a broken state.
        EXPECT_EQ(NBZIPStreamTestCatch([&] { NBZIPStreamFx::ReadAll(bz, 4096); }).message, NBZIPStreamTestInvalid);
    }
}

TEST(NBZIPStream, WrittenDataUnpacksWithLibbz2AndWithARead) {
    for (size_t piece : {size_t{1}, size_t{1000}, size_t{1} << 20}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const NBZIPStreamFx::Bytes data = NBZIPStreamFx::Pattern(piece == 1 ? 3000 : 400000, 7);
        NMemoryStream target;
        NBZIPStream bz(&target, true, 100);
        for (size_t i = 0; i < data.size(); i += piece)
            bz.Write(data.data() + i, static_cast<int32_t>(std::min(piece, data.size() - i)));
        EXPECT_EQ(bz.GetPosition(), static_cast<int64_t>(data.size()));
        bz.Finish();
        bz.Finish();  // nothing more on a finished compression
        bz.Close();
        target.Seek(0, NStream::FromStart);
        const NBZIPStreamFx::Bytes stored = NBZIPStreamFx::ReadAll(target, 65536);
        EXPECT_EQ(NBZIPStreamFx::BUnzip2(stored, data.size()), data);

        NMemoryStream source;
        NBZIPStreamTestFill(source, stored);
        NBZIPStream reader(&source, false, 100);
        EXPECT_EQ(NBZIPStreamFx::ReadAll(reader, 4096), data);
    }
}

TEST(NBZIPStream, BlockSizeFollowsQuality) {
    const std::pair<int32_t, int32_t> cases[] = {{100, 9}, {91, 9},  {90, 8},   {11, 1},        {10, 0},       {1, 0},
                                                 {0, 0},   {-50, 0}, {1000, 9}, {INT32_MIN, 0}, {INT32_MAX, 9}};
    for (const auto& [quality, blockSize] : cases)
        EXPECT_EQ(NBZIPStream::BlockSizeForQuality(quality), blockSize) << quality;

    NMemoryStream target;
    for (int32_t quality : {10, 0}) {
        const NBZIPStreamTestFailure failure = NBZIPStreamTestCatch([&] { NBZIPStream bz(&target, true, quality); });
        EXPECT_EQ(failure.message, "Could not initialize deflating.");
        EXPECT_EQ(failure.code, NException::OpenFailure);
    }
    NBZIPStream bz(&target, true, 11);
    const NBZIPStreamFx::Bytes data = NBZIPStreamFx::Pattern(1000, 8);
    bz.Write(data.data(), 1000);
    bz.Finish();
    target.Seek(0, NStream::FromStart);
    const NBZIPStreamFx::Bytes stored = NBZIPStreamFx::ReadAll(target, 4096);
    ASSERT_GE(stored.size(), 4u);
    EXPECT_EQ(stored[3], '1');  // the header names the block size
}

TEST(NBZIPStream, ClosingAnUnfinishedCompressionIsReported) {
    NMemoryStream target;
    NBZIPStream bz(&target, true, 100);
    bz.Write("abc", 3);
    const NBZIPStreamTestFailure failure = NBZIPStreamTestCatch([&] { bz.Close(); });
    EXPECT_EQ(failure.message, "BZIP2 stream has not been terminated.");
    EXPECT_EQ(failure.code, NException::StreamFailure);
    // Still bound: it can be finished and closed after all.
    EXPECT_EQ(bz.GetSubstream(), &target);
    bz.Finish();
    bz.Close();
    EXPECT_EQ(bz.GetSubstream(), nullptr);
    // An abandoned compression is only logged by the destructor.
    EXPECT_NO_THROW({
        NBZIPStream abandoned(&target, true, 100);
        abandoned.Write("abc", 3);
    });
}

TEST(NBZIPStream, PartlyReadStreamsCloseAndRebind) {
    const NBZIPStreamFx::Bytes first = NBZIPStreamFx::Pattern(50000, 9);
    const NBZIPStreamFx::Bytes second = NBZIPStreamFx::Pattern(300, 10);
    NMemoryStream a;
    NMemoryStream b;
    NBZIPStreamTestFill(a, NBZIPStreamFx::BZip2(first));
    NBZIPStreamTestFill(b, NBZIPStreamFx::BZip2(second));
    NBZIPStream bz(&a, false, 100);
    uint8_t buffer[100];
    EXPECT_EQ(bz.Read(buffer, 100), 100);
    bz.Init(&b, false, 100);  // closes the partly read binding
    EXPECT_EQ(bz.GetPosition(), 0);
    EXPECT_EQ(NBZIPStreamFx::ReadAll(bz, 64), second);
    bz.Init(&a, false, 100);
    EXPECT_NO_THROW(bz.Close());
    bz.Close();
}

TEST(NBZIPStream, AnInertStreamOffersNoData) {
    NBZIPStream inert;
    uint8_t byte = 0;
    EXPECT_EQ(NBZIPStreamTestCatch([&] { inert.Read(&byte, 1); }).code, NException::NotImplemented);
    EXPECT_EQ(NBZIPStreamTestCatch([&] { inert.Write(&byte, 1); }).code, NException::NotImplemented);
    EXPECT_EQ(NBZIPStreamTestCatch([&] { inert.Finish(); }).code, NException::NotImplemented);
    EXPECT_EQ(NBZIPStreamTestCatch([&] { inert.GetSize(); }).code, NException::NotImplemented);
    EXPECT_NO_THROW(inert.Close());
    NMemoryStream source;
    NBZIPStream reader(&source, false, 100);
    EXPECT_EQ(NBZIPStreamTestCatch([&] { reader.Write(&byte, 1); }).code, NException::NotImplemented);
    EXPECT_EQ(NBZIPStreamTestCatch([&] { reader.Finish(); }).code, NException::NotImplemented);
}
