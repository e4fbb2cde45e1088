#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/AllocationTestState.h"
#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/bitmaps/NBitmapTestSupport.h"
#include "streams/NStreamTestSupport.h"
#include "streams/resources/NResourceLibrary.h"

using NBitmapTestSupport::Fixture;
using NBitmapTestSupport::Rgba;

namespace {

struct Outcome {
    std::string message;  // "" when loaded
    int32_t code = -1;
};

Outcome TryLoadTga(NBitmap& bitmap, const std::string& bytes, bool system = false, int32_t piece = 0x7FFFFFFF) {
    NStreamTestSupport::ReadOnlyStream stream(bytes, piece);
    try {
        bitmap.LoadTGA(stream, system);
    } catch (const NException& e) {
        Outcome out;
        for (int32_t i = 0; i < e.Message().Length(); ++i) out.message += char(e.Message()[i]);
        out.code = e.Code();
        return out;
    }
    return {};
}

// An 18-byte header: colour-map type, image type, map length, entry size, width, height, depth,
// descriptor, identification length.
std::string Header(int mapType, int imageType, int mapLength, int entrySize, int width, int height, int depth,
                   int descriptor, int idLength = 0) {
    std::string h(18, '\0');
    h[0] = char(idLength);
    h[1] = char(mapType);
    h[2] = char(imageType);
    h[5] = char(mapLength);
    h[6] = char(mapLength >> 8);
    h[7] = char(entrySize);
    h[12] = char(width);
    h[13] = char(width >> 8);
    h[14] = char(height);
    h[15] = char(height >> 8);
    h[16] = char(depth);
    h[17] = char(descriptor);
    return h;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += char(v);
    return out;
}

TEST(NBitmapTGA, ImageMagickFixturesLoadToThePixelsItReports) {
    const char* names[] = {"true24.tga", "true24rle.tga", "true32.tga", "true32rle.tga",
                           "grey8.tga",  "grey8rle.tga",  "mapped.tga", "mappedrle.tga"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        NBitmap bitmap;
        // Pieces of 5 bytes: every field must be gathered across short reads.
        ASSERT_EQ(TryLoadTga(bitmap, Fixture(name), false, 5).message, "");
        EXPECT_EQ(bitmap.Size(), (NVector2DT<int>{9, 7}));
        EXPECT_EQ(bitmap.IsIndexed(), std::string(name).rfind("mapped", 0) == 0);
        EXPECT_EQ(bitmap.ClipRect(), (NRect{0, 0, 8, 6}));
        EXPECT_EQ(Rgba(bitmap), Fixture(std::string(name) + ".rgba"));
    }
}

TEST(NBitmapTGA, SixteenBitPixelsKeepFiveBitsAndMapTheAlphaBitTo128) {
    for (const char* name : {"true16.tga", "true16rle.tga"}) {
        SCOPED_TRACE(name);
        NBitmap bitmap;
        ASSERT_EQ(TryLoadTga(bitmap, Fixture(name)).message, "");
        // ImageMagick widens five bits to eight by scaling and reads the alpha bit as 0 or 255; the
        // library shifts by three and gives the alpha bit the value 128.
        std::string expected = Fixture(std::string(name) + ".rgba");
        for (size_t i = 0; i < expected.size(); ++i) {
            const int v = uint8_t(expected[i]);
            expected[i] = char(i % 4 == 3 ? (v == 255 ? 128 : 0) : ((v * 31 + 127) / 255) << 3);
        }
        EXPECT_EQ(Rgba(bitmap), expected);
    }
    NBitmap bitmap;
    ASSERT_EQ(TryLoadTga(bitmap, Header(0, 2, 0, 0, 2, 1, 16, 0x20) + Bytes({0xFF, 0xFF, 0x00, 0x7C})).message, "");
    EXPECT_EQ(bitmap.PixelAt(0, 0), (NColor{248, 248, 248, 128}));
    EXPECT_EQ(bitmap.PixelAt(1, 0), (NColor{0, 0, 248, 0}));
}

TEST(NBitmapTGA, RowOrderFollowsTheDescriptor) {
    // 2 x 2, 24 bits: the file's first row is the bottom row unless bit 5 says top-down.
    const std::string pixels = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    NBitmap up, down;
    ASSERT_EQ(TryLoadTga(up, Header(0, 2, 0, 0, 2, 2, 24, 0) + pixels).message, "");
    ASSERT_EQ(TryLoadTga(down, Header(0, 2, 0, 0, 2, 2, 24, 0x20) + pixels).message, "");
    EXPECT_EQ(up.PixelAt(0, 1), (NColor{1, 2, 3, 255}));
    EXPECT_EQ(up.PixelAt(1, 0), (NColor{10, 11, 12, 255}));
    EXPECT_EQ(down.PixelAt(0, 0), (NColor{1, 2, 3, 255}));
    EXPECT_EQ(down.PixelAt(1, 1), (NColor{10, 11, 12, 255}));

    // The ImageMagick fixture (bottom-up) turned top-down by hand loads to the same pixels.
    std::string file = Fixture("true24.tga");
    std::string topDown = file.substr(0, 18);
    topDown[17] = char(topDown[17] | 0x20);
    for (int row = 6; row >= 0; --row) topDown += file.substr(18 + size_t(row) * 9 * 3, 9 * 3);
    NBitmap flipped;
    ASSERT_EQ(TryLoadTga(flipped, topDown).message, "");
    EXPECT_EQ(Rgba(flipped), Fixture("true24.tga.rgba"));
}

TEST(NBitmapTGA, RunLengthPacketsRepeatOrCopyAcrossRows) {
    // 7 x 1: a run packet 0x83 gives four equal pixels, a raw packet 0x02 three more.
    NBitmap bitmap;
    const std::string data = Bytes({0x83, 10, 20, 30, 0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3});
    ASSERT_EQ(TryLoadTga(bitmap, Header(0, 10, 0, 0, 7, 1, 24, 0x20) + data).message, "");
    for (int x = 0; x < 4; ++x) EXPECT_EQ(bitmap.PixelAt(x, 0), (NColor{10, 20, 30, 255}));
    EXPECT_EQ(bitmap.PixelAt(6, 0), (NColor{3, 3, 3, 255}));
    // The same packets over a 2 x 4 image cross rows.
    NBitmap crossing;
    ASSERT_EQ(TryLoadTga(crossing, Header(0, 10, 0, 0, 2, 4, 24, 0x20) + data + Bytes({0, 9, 9, 9})).message, "");
    EXPECT_EQ(crossing.PixelAt(1, 1), (NColor{10, 20, 30, 255}));
    EXPECT_EQ(crossing.PixelAt(0, 2), (NColor{1, 1, 1, 255}));
    EXPECT_EQ(crossing.PixelAt(1, 3), (NColor{9, 9, 9, 255}));
}

TEST(NBitmapTGA, ColourMapsFillTheirEntriesAndLeaveTheRestTransparentBlack) {
    NBitmap bitmap;
    const std::string map = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(TryLoadTga(bitmap, Header(1, 1, 2, 32, 2, 1, 8, 0x20) + map + Bytes({1, 0})).message, "");
    ASSERT_TRUE(bitmap.IsIndexed());
    EXPECT_EQ(bitmap.Palette()[0], (NColor{1, 2, 3, 4}));
    EXPECT_EQ(bitmap.Palette()[1], (NColor{5, 6, 7, 8}));
    EXPECT_EQ(bitmap.Palette()[2], (NColor{0, 0, 0, 0}));
    EXPECT_EQ(bitmap.IndexData()[0], 1);
    // A length with the top bit set counts as negative: no entries are read, every entry is
    // transparent black.
    NBitmap negative;
    ASSERT_EQ(TryLoadTga(negative, Header(1, 1, -1, 24, 2, 1, 8, 0x20) + Bytes({7, 0})).message, "");
    ASSERT_TRUE(negative.IsIndexed());
    for (int i = 0; i < 256; ++i) EXPECT_EQ(negative.Palette()[i], (NColor{0, 0, 0, 0})) << i;
    EXPECT_EQ(negative.IndexData()[0], 7);
}

TEST(NBitmapTGA, TheIdentificationFieldIsSkipped) {
    NBitmap bitmap;
    const std::string file = Header(0, 2, 0, 0, 1, 1, 24, 0x20, 200) + std::string(200, 'x') + Bytes({7, 8, 9});
    ASSERT_EQ(TryLoadTga(bitmap, file).message, "");
    EXPECT_EQ(bitmap.PixelAt(0, 0), (NColor{7, 8, 9, 255}));
}

TEST(NBitmapTGA, ANonPositiveSizeGivesAnEmptyBitmap) {
    for (int width : {0, -3}) {
        NBitmap bitmap({2, 2}, false);
        EXPECT_EQ(TryLoadTga(bitmap, Header(0, 2, 0, 0, width, 5, 24, 0)).message, "");
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.ClipRect(), NRect{});
    }
}

TEST(NBitmapTGA, ResourceEntriesLoadPlainOrCompressed) {
    const std::string file = Fixture("true32rle.tga");
    std::string packed(compressBound(uLong(file.size())), '\0');
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                        reinterpret_cast<const Bytef*>(file.data()), uLong(file.size()), 9),
              Z_OK);
    packed.resize(packedSize);
    for (bool compressed : {false, true}) {
        const std::string& bytes = compressed ? packed : file;
        NResourceEntry entry;
        entry.stream.AttachData(bytes.data(), int32_t(bytes.size()));
        entry.compressed = compressed ? 1 : 0;
        // A position left elsewhere by an earlier reader does not matter: the entry is read from its start.
        entry.stream.Seek(5, NStream::FromStart);
        NBitmap bitmap;
        LoadTGAFromResource(bitmap, entry, true);
        EXPECT_EQ(Rgba(bitmap), Fixture("true32rle.tga.rgba")) << compressed;
    }
}

TEST(NBitmapTGA, DamagedFilesAreRefusedAndLeaveNoPicture) {
    const std::string invalid = "Invalid file contents. ";
    const std::string readError = "Could not read required data from stream.";
    struct Case {
        std::string what;
        std::string bytes;
        std::string message;
    };
    std::vector<Case> cases = {
        {"no header", std::string(17, '\0'), invalid + "No TGA header present."},
        {"a colour map of 300 entries", Header(1, 1, 300, 24, 2, 2, 8, 0), invalid + "Invalid TGA header."},
        {"16-bit colour-map entries", Header(1, 1, 2, 16, 2, 2, 8, 0), invalid + "Invalid TGA header."},
        {"a 15-bit depth", Header(0, 2, 0, 0, 2, 2, 15, 0), invalid + "Invalid TGA header."},
        {"width x height x 4 beyond 32 bits", Header(0, 2, 0, 0, 32767, 32767, 32, 0), invalid + "Image too large."},
        {"a run past the last pixel", Header(0, 10, 0, 0, 2, 2, 24, 0) + Bytes({0x84, 1, 2, 3}),
         invalid + "Run-length data overruns the image."},
        {"a raw packet past the last pixel", Header(0, 10, 0, 0, 3, 1, 8, 0) + Bytes({0x03, 1, 2, 3, 4}),
         invalid + "Run-length data overruns the image."},
        {"mapped indices cut short", Header(1, 1, 1, 24, 2, 2, 8, 0) + Bytes({1, 2, 3, 0, 0, 0}), readError},
    };
    for (const char* name : {"true32rle.tga", "mapped.tga", "grey8rle.tga", "true16.tga"}) {
        const std::string file = Fixture(name);
        for (size_t cut = 18; cut < file.size(); cut += 1 + cut / 8) {
            cases.push_back({std::string(name) + " cut at " + std::to_string(cut), file.substr(0, cut), readError});
        }
    }
    for (const Case& c : cases) {
        NBitmap bitmap({4, 4}, false);
        const Outcome outcome = TryLoadTga(bitmap, c.bytes);
        EXPECT_EQ(outcome.message, c.message) << c.what;
        EXPECT_EQ(outcome.code, 256) << c.what;
        EXPECT_EQ(bitmap.Width(), 0) << c.what;
        EXPECT_EQ(bitmap.Pixels(), nullptr) << c.what;
        EXPECT_EQ(bitmap.ClipRect(), NRect{}) << c.what;
    }
}

// Headers announcing images hundreds of megabytes large, in files of a few hundred bytes: refused as
// cut short before any memory is set aside by that size, whatever the kind of image.
TEST(NBitmapTGA, AHeaderLargerThanItsDataSetsNoMemoryAside) {
    const std::string data(263, '\x40');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"raw true colour", Header(0, 2, 0, 0, 10000, 11000, 24, 0) + data},
        {"run-length true colour", Header(0, 10, 0, 0, 10000, 11000, 32, 0) + data},
        {"raw colour-mapped", Header(1, 1, 1, 24, 20000, 20000, 8, 0) + data},
        {"run-length colour-mapped", Header(1, 9, 1, 24, 20000, 20000, 8, 0) + data},
    };
    for (const auto& c : cases) {
        NBitmap bitmap;
        AllocationTestSupport::Counter counter;
        const Outcome outcome = TryLoadTga(bitmap, c.bytes);
        EXPECT_EQ(outcome.message, "Could not read required data from stream.") << c.what;
        EXPECT_LT(counter.Largest(), size_t{1} << 20) << c.what << ": set aside by the header's size";
        EXPECT_EQ(bitmap.Width(), 0) << c.what;
    }
}

}  // namespace
