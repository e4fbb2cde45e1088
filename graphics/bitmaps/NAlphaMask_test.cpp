#include "graphics/bitmaps/NAlphaMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AllocationTestState.h"
#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/NStreamTestSupport.h"

namespace {

TEST(NAlphaMask, SectorsCoverTheSizeIn16By16Tiles) {
    NAlphaMask mask;
    mask.SetSize(17, 33);
    EXPECT_EQ(mask.Across(), 2);
    EXPECT_EQ(mask.Down(), 3);
    EXPECT_EQ(mask.ClipRect(), (NRect{0, 0, 16, 32}));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mask.SectorAt(i).value, 0);
        EXPECT_EQ(mask.SectorAt(i).data, nullptr);
    }
    mask.Set(16, 5, 0);
    EXPECT_EQ(mask.SectorAt(1).data, nullptr) << "the uniform value itself allocates nothing";
    mask.Set(16, 5, 7);
    ASSERT_NE(mask.SectorAt(1).data, nullptr);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(mask.SectorAt(1).data[i], i == 5 * 16 ? 7 : 0) << i;
    EXPECT_EQ(mask.Get(16, 5), 7);
    EXPECT_EQ(mask.SectorAt(0).data, nullptr);
    mask.Set(0, 32, 9);
    EXPECT_EQ(mask.Get(0, 32), 9);
    EXPECT_NE(mask.SectorAt(4).data, nullptr);
}

TEST(NAlphaMask, AUniformSectorGetsItsValueWhenGivenData) {
    NAlphaMask mask;
    mask.SetSize(16, 16);
    mask.SectorAt(0).value = 200;
    mask.Set(3, 3, 200);
    EXPECT_EQ(mask.SectorAt(0).data, nullptr);
    mask.Set(3, 3, 1);
    EXPECT_EQ(mask.Get(3, 3), 1);
    EXPECT_EQ(mask.Get(15, 15), 200);
}

// A sector's first data that cannot be had is the library's out-of-memory failure, as a size is, and the
// sector stays uniform.
TEST(NAlphaMask, ASectorThatCannotGetItsDataIsOutOfMemory) {
    NAlphaMask mask;
    mask.SetSize(16, 16);
    try {
        AllocationTestSupport::Failure failure(0);
        mask.Set(3, 3, 1);
        ADD_FAILURE() << "stored";
    } catch (const NException& e) {
        EXPECT_TRUE(e.Message() == NString("Out of memory."));
    }
    EXPECT_EQ(mask.SectorAt(0).data, nullptr);
    EXPECT_EQ(mask.Get(3, 3), 0);
}

TEST(NAlphaMask, SizesOutsideTheSectorCountsAreRefusedAndNonPositiveOnesGiveAnEmptyMask) {
    NAlphaMask mask;
    mask.SetSize(-4, 9);
    EXPECT_EQ(mask.Width(), 0);
    EXPECT_EQ(mask.SectorCount(), 0);
    EXPECT_EQ(mask.ClipRect(), NRect{});
    EXPECT_THROW(mask.SetSize(NAlphaMask::MaxSide + 1, 1), NException);
    EXPECT_THROW(mask.SetSize(60000, 60000), NException) << "more than 2^31 - 1 pixels";
    mask.SetSize(NAlphaMask::MaxSide, 1);
    EXPECT_EQ(mask.Across(), 32767);
}

TEST(NAlphaMask, SpansAreTheRunsOfNonZeroCoverage) {
    NAlphaMask mask;
    mask.SetSize(6, 3);
    const uint8_t rows[3][6] = {{0, 0, 5, 5, 0, 9}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) mask.Set(x, y, rows[y][x]);
    EXPECT_EQ(mask.Spans(), nullptr);
    mask.BuildSpans();
    ASSERT_NE(mask.Spans(), nullptr);
    const std::vector<NAlphaMask::Span> spans(mask.Spans()->begin(), mask.Spans()->end());
    EXPECT_EQ(spans, (std::vector<NAlphaMask::Span>{{0, 2, 3}, {0, 5, 5}, {1, 0, 5}}));
    EXPECT_EQ(mask.Spans()->Capacity(), 4);
    mask.Free();
    EXPECT_EQ(mask.Spans(), nullptr);
    EXPECT_EQ(mask.Width(), 0);
}

TEST(NAlphaMask, ToBitmapColoursTheCoverage) {
    NAlphaMask mask;
    mask.SetSize(3, 1);
    mask.Set(0, 0, 255);
    mask.Set(1, 0, 128);
    NBitmap bitmap;
    mask.ToBitmap(bitmap, NColor{10, 20, 30, 255});
    EXPECT_EQ(bitmap.PixelAt(0, 0), (NColor{10, 20, 30, 255}));
    EXPECT_EQ(bitmap.PixelAt(1, 0), (NColor{10, 20, 30, 128}));
    EXPECT_EQ(bitmap.PixelAt(2, 0), (NColor{10, 20, 30, 0}));
    mask.ToBitmap(bitmap, NColor{1, 2, 3, 127});
    EXPECT_EQ(bitmap.PixelAt(0, 0).alpha, 127);
}

// Files of the mask format, built field by field.
std::string Int32(int32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Header(int32_t w, int32_t h, const std::string& fields = std::string(12, '\0')) {
    return Int32(w) + Int32(h) + fields;
}
std::string Uniform(uint8_t value, const std::string& upper = std::string(3, '\0')) {
    return Int32(0) + char(value) + upper;
}
std::string Data(const std::string& bytes) { return Int32(1) + bytes; }
const std::string terminator = "MASK";

struct Loaded {
    std::string message;
    int32_t code = -1;
};

Loaded LoadMask(NAlphaMask& mask, const std::string& file) {
    NStreamTestSupport::ReadOnlyStream stream(file, 3);
    try {
        mask.Load(stream);
    } catch (const NException& e) {
        Loaded out;
        for (int32_t i = 0; i < e.Message().Length(); ++i) out.message += char(e.Message()[i]);
        out.code = e.Code();
        return out;
    }
    return {};
}

TEST(NAlphaMask, FilesLoadSectorBySector) {
    NAlphaMask mask;
    ASSERT_EQ(LoadMask(mask, Header(0, 0) + terminator).message, "");
    EXPECT_EQ(mask.Width(), 0);

    // 20 x 5: two uniform sectors, only the low byte of each value counts, header fields ignored.
    ASSERT_EQ(LoadMask(mask, Header(20, 5, "\x7F\x7F\x01\x02garbage!") + Uniform(255, "\x01\x02\x03") + Uniform(0x7F) +
                                 terminator)
                  .message,
              "");
    EXPECT_EQ(mask.Across(), 2);
    EXPECT_EQ(mask.Get(0, 0), 255);
    EXPECT_EQ(mask.Get(19, 4), 0x7F);
    EXPECT_EQ(mask.SectorAt(0).data, nullptr);
    EXPECT_EQ(mask.Spans(), nullptr) << "the reader builds no spans";

    // 24 x 12 with two sectors of data: 544 bytes, the size of the built-in symbols.
    std::string a(256, '\0'), b(256, '\0');
    for (int i = 0; i < 256; ++i) {
        a[size_t(i)] = char(i);
        b[size_t(i)] = char(255 - i);
    }
    const std::string file = Header(24, 12) + Data(a) + Data(b) + terminator;
    ASSERT_EQ(file.size(), 544u);
    mask.LoadFromMemory(file.data(), int32_t(file.size()));
    EXPECT_EQ(mask.Get(3, 2), 2 * 16 + 3);
    EXPECT_EQ(mask.Get(16 + 7, 11), 255 - (11 * 16 + 7));
}

// A failure in the header leaves the mask as it was (3 x 3 here); a later one leaves the header's size
// with the sectors read before it.
TEST(NAlphaMask, DamagedFilesAreRefusedAndKeepWhatWasRead) {
    const std::string invalid = "Invalid file contents. ";
    const std::string readError = "Could not read required data from stream.";
    const std::string good = Header(20, 5) + Uniform(255) + Data(std::string(256, '\x11')) + terminator;
    struct Case {
        std::string what;
        std::string file;
        std::string message;
        int32_t code;
        int32_t width;          // the mask's width afterwards
        int32_t firstCoverage;  // the coverage of pixel (0, 0) afterwards
    };
    std::vector<Case> cases = {
        {"state 2", Header(20, 5) + Int32(2) + Uniform(0) + terminator, invalid + "Invalid sector state.", 256, 20, 0},
        {"wrong terminator", Header(20, 5) + Uniform(1) + Uniform(2) + "MASX",
         invalid + "No alpha mask terminator found.", 256, 20, 1},
        {"no terminator", Header(20, 5) + Uniform(1) + Uniform(2), readError, 256, 20, 1},
        {"negative width", Header(-1, 5) + terminator, invalid + "Invalid alpha mask size.", 256, 3, 9},
        {"a side beyond the sector counts", Header(NAlphaMask::MaxSide + 1, 1) + terminator,
         invalid + "Invalid alpha mask size.", 256, 3, 9},
        {"more pixels than a mask holds", Header(100000, 100000) + terminator, invalid + "Invalid alpha mask size.",
         256, 3, 9},
    };
    for (size_t cut = 0; cut < good.size(); cut += 1 + cut / 8) {
        const bool header = cut < 20;
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut), readError, 256, header ? 3 : 20,
                         header      ? 9
                         : cut >= 28 ? 255
                                     : 0});
    }
    for (const Case& c : cases) {
        NAlphaMask mask;
        mask.SetSize(3, 3);
        mask.Set(0, 0, 9);
        const Loaded loaded = LoadMask(mask, c.file);
        EXPECT_EQ(loaded.message, c.message) << c.what;
        EXPECT_EQ(loaded.code, c.code) << c.what;
        ASSERT_EQ(mask.Width(), c.width) << c.what;
        EXPECT_EQ(mask.Get(0, 0), c.firstCoverage) << c.what;
    }
}

}  // namespace
