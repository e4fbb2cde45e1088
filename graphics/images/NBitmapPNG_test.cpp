#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/AllocationTestState.h"
#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/bitmaps/NBitmapTestSupport.h"
#include "streams/NStreamTestSupport.h"
#include "streams/xml/NXMLTestSupport.h"

using NBitmapTestSupport::BytesStream;
using NBitmapTestSupport::Fixture;
using NBitmapTestSupport::Rgba;

namespace {

std::string Message(const NException& e) {
    std::string out;
    for (int32_t i = 0; i < e.Message().Length(); ++i) out += char(e.Message()[i]);
    return out;
}

// Loads bytes; the error message, or "" on success.
std::string TryLoad(NBitmap& bitmap, const std::string& bytes, int32_t piece = 0x7FFFFFFF) {
    NStreamTestSupport::ReadOnlyStream stream(bytes, piece);
    try {
        bitmap.LoadPNG(stream);
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), 0);
        return Message(e);
    }
    return "";
}

std::string Save(const NBitmap& bitmap) {
    NStreamTestSupport::RecordingStream stream;
    bitmap.SavePNG(stream);
    return stream.bytes;
}

struct PngFixture {
    const char* name;
    bool indexed;
};
const PngFixture fixtures[] = {
    {"grey1.png", true},        {"grey2.png", true},
    {"grey4.png", true},        {"grey8.png", true},
    {"grey16.png", true},       {"greytrns8.png", false},
    {"greyalpha8.png", false},  {"greyalpha16.png", false},
    {"rgb8.png", false},        {"rgb16.png", false},
    {"rgbtrns8.png", false},    {"rgba8.png", false},
    {"rgba16.png", false},      {"rgba8interlaced.png", false},
    {"palette1.png", true},     {"palette2.png", true},
    {"palette4.png", true},     {"palette8.png", true},
    {"palettetrns8.png", true},
};

TEST(NBitmapPNG, EveryColourTypeAndDepthLoadsToThePixelsImageMagickReports) {
    for (const PngFixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        NBitmap bitmap;
        // Pieces of 7 bytes: the reader must gather what it asks for across short reads.
        ASSERT_EQ(TryLoad(bitmap, Fixture(f.name), 7), "");
        EXPECT_EQ(bitmap.Size(), (NVector2DT<int>{9, 7}));
        EXPECT_EQ(bitmap.IsIndexed(), f.indexed);
        EXPECT_EQ(bitmap.ClipRect(), (NRect{0, 0, 8, 6}));
        EXPECT_EQ(Rgba(bitmap), Fixture(std::string(f.name) + ".rgba"));
    }
}

TEST(NBitmapPNG, GreyLoadsAsIndicesOfTheGreyRamp) {
    NBitmap bitmap;
    ASSERT_EQ(TryLoad(bitmap, Fixture("grey1.png")), "");
    for (int i = 0; i < 256; ++i) EXPECT_EQ(bitmap.Palette()[i], (NColor{uint8_t(i), uint8_t(i), uint8_t(i), 255}));
    bool black = false, white = false;
    for (int i = 0; i < 9 * 7; ++i) {
        const uint8_t v = bitmap.IndexAt(i % 9, i / 9);
        EXPECT_TRUE(v == 0 || v == 255) << int(v);
        black = black || v == 0;
        white = white || v == 255;
    }
    EXPECT_TRUE(black && white);
}

TEST(NBitmapPNG, PaletteEntriesBeyondTheTransparencyChunkAreOpaqueAndBeyondThePaletteTransparentBlack) {
    NBitmap bitmap;
    ASSERT_EQ(TryLoad(bitmap, Fixture("palettetrns8.png")), "");
    // The fixture's tRNS chunk holds one value for a palette of 36 entries.
    EXPECT_EQ(bitmap.Palette()[0].alpha, 0);
    for (int i = 1; i < 36; ++i) EXPECT_EQ(bitmap.Palette()[i].alpha, 255) << i;
    for (int i = 36; i < 256; ++i) EXPECT_EQ(bitmap.Palette()[i], (NColor{0, 0, 0, 0})) << i;
}

std::unique_ptr<NBitmap> RandomBitmap(int32_t w, int32_t h, uint32_t seed) {
    auto made = std::make_unique<NBitmap>(NVector2DT<int>{w, h}, false);
    NBitmap& bitmap = *made;
    std::mt19937 random(seed);
    const uint8_t edges[] = {0, 1, 127, 128, 254, 255};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            NColor& c = bitmap.PixelAt(x, y);
            c = NColor::FromWord(random());
            if ((x + y) % 3 == 0) c.alpha = edges[(x * 7 + y) % 6];
        }
    }
    return made;
}

std::unique_ptr<NBitmap> IndexedBitmap(bool transparentEntry) {
    NColor palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = NColor{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255};
    if (transparentEntry) palette[200].alpha = 0;
    auto bitmap = std::make_unique<NBitmap>();
    bitmap->ResizeIndexed({13, 5}, palette);
    for (int i = 0; i < 13 * 5; ++i) bitmap->IndexAt(i % 13, i / 13) = uint8_t(i * 37);
    return bitmap;
}

TEST(NBitmapPNG, WrittenImagesLoadBackUnchanged) {
    std::unique_ptr<NBitmap> images[] = {RandomBitmap(1, 1, 1), RandomBitmap(37, 11, 2), IndexedBitmap(false),
                                         IndexedBitmap(true)};
    for (const auto& image : images) {
        const NBitmap& original = *image;
        NBitmap copy;
        ASSERT_EQ(TryLoad(copy, Save(original)), "");
        EXPECT_EQ(copy.IsIndexed(), original.IsIndexed());
        EXPECT_EQ(Rgba(copy), Rgba(original));
    }
}

TEST(NBitmapPNG, IndexedImagesWriteTheTransparencyChunkOnlyWhenAnEntryIsNotOpaque) {
    EXPECT_EQ(Save(*IndexedBitmap(false)).find("tRNS"), std::string::npos);
    const std::string bytes = Save(*IndexedBitmap(true));
    const size_t at = bytes.find("tRNS");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.substr(at - 4, 4), std::string("\0\0\1\0", 4)) << "all 256 alpha values";
    EXPECT_EQ(bytes.substr(bytes.find("PLTE") - 4, 4), std::string("\0\0\3\0", 4)) << "256 palette entries";
}

TEST(NBitmapPNG, WrittenFilesPassPngcheckAndDecodeToTheSamePixelsInPython) {
    if (!NXMLTestSupport::CanRun("pngcheck -h")) GTEST_SKIP() << NXMLTestSupport::ToolOutOfReach("pngcheck");
    if (!NXMLTestSupport::CanRun("python3 -c \"import zlib\""))
        GTEST_SKIP() << NXMLTestSupport::ToolOutOfReach("python3");
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qd_png_written";
    std::filesystem::create_directories(dir);
    const std::string script = std::string(QD_SOURCE_DIR) + "/graphics/tests/data/png_pixels.py";
    std::unique_ptr<NBitmap> images[] = {RandomBitmap(1, 1, 3), RandomBitmap(64, 9, 4), RandomBitmap(3, 40, 5),
                                         IndexedBitmap(false), IndexedBitmap(true)};
    // One run of each tool for all the files: starting a process from a sanitized test is slow.
    std::vector<std::string> files;
    std::string pngcheck = "pngcheck -q", python = "python3 " + script;
    for (const auto& image : images) {
        const std::string file = (dir / ("written" + std::to_string(files.size()) + ".png")).string();
        std::ofstream out(file, std::ios::binary);
        const std::string bytes = Save(*image);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        files.push_back(file);
        pngcheck += " " + file;
        python += " " + file + " " + file + ".rgba";
    }
    EXPECT_EQ(std::system(pngcheck.c_str()), 0);
    ASSERT_EQ(std::system(python.c_str()), 0);
    for (size_t i = 0; i < files.size(); ++i) {
        std::ifstream in(files[i] + ".rgba", std::ios::binary);
        const std::string decoded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(decoded, Rgba(*images[i])) << files[i];
    }
    std::filesystem::remove_all(dir);
}

TEST(NBitmapPNG, AnEmptyBitmapIsNotSaved) {
    NBitmap empty;
    NStreamTestSupport::RecordingStream stream;
    try {
        empty.SavePNG(stream);
        FAIL() << "saved";
    } catch (const NException& e) {
        EXPECT_EQ(Message(e), "Empty image cannot be saved to PNG.");
        EXPECT_EQ(e.Code(), 0);
    }
}

TEST(NBitmapPNG, AFailingStreamFailsTheSave) {
    NStreamTestSupport::RecordingStream stream;
    stream.failWrites = true;
    try {
        RandomBitmap(4, 4, 9)->SavePNG(stream);
        FAIL() << "saved";
    } catch (const NException& e) {
        EXPECT_EQ(Message(e), "Error loading a PNG file.");
    }
}

std::string BigEndian32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Replaces the first chunk of the kind with one holding body (length and CRC made anew).
std::string WithChunk(const std::string& bytes, const char* kind, const std::string& body) {
    const size_t at = bytes.find(kind);
    const uint32_t oldLength = uint32_t(uint8_t(bytes[at - 4])) << 24 | uint32_t(uint8_t(bytes[at - 3])) << 16 |
                               uint32_t(uint8_t(bytes[at - 2])) << 8 | uint8_t(bytes[at - 1]);
    const std::string typed = std::string(kind) + body;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size())));
    return bytes.substr(0, at - 4) + BigEndian32(uint32_t(body.size())) + typed + BigEndian32(crc) +
           bytes.substr(at + 4 + oldLength + 4);
}

// The length of the file up to the end of its last image data chunk (the chunks after it cut off).
size_t EndOfImageData(const std::string& bytes) {
    size_t end = 0;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                                uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
        const size_t next = at + 12 + length;
        if (bytes.compare(at + 4, 4, "IDAT") == 0) end = next;
        at = next;
    }
    return end;
}

// The IHDR body of bytes with part replaced at offset.
std::string PatchedHeader(const std::string& bytes, size_t offset, const std::string& part) {
    std::string body = bytes.substr(bytes.find("IHDR") + 4, 13);
    body.replace(offset, part.size(), part);
    return WithChunk(bytes, "IHDR", body);
}

TEST(NBitmapPNG, DamagedAndTruncatedFilesAreRefusedAndLeaveNoPicture) {
    const std::string good = Fixture("rgba8interlaced.png");
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"no signature", "GIF89a" + good.substr(6)},
        {"a flipped bit in the image data",
         [&] {
             std::string b = good;
             b[b.find("IDAT") + 10] ^= 0x10;
             return b;
         }()},
        // 46341 x 46341 x 4 bytes pass libpng's own limits but not a signed 32-bit byte count.
        {"width x height x 4 beyond 32 bits", PatchedHeader(good, 0, BigEndian32(46341) + BigEndian32(46341))},
        {"an unknown bit depth", PatchedHeader(good, 8, "\x05")},
        {"a palette of 257 entries", WithChunk(Fixture("palette8.png"), "PLTE", std::string(257 * 3, '\x40'))},
    };
    const size_t imageEnd = EndOfImageData(good);
    for (size_t cut = 0; cut < imageEnd; cut += 1 + cut / 16) cases.push_back({"truncated", good.substr(0, cut)});
    for (const Case& c : cases) {
        NBitmap bitmap({3, 3}, false);
        const std::string error = TryLoad(bitmap, c.bytes);
        EXPECT_EQ(error, "Error loading a PNG file.") << c.what << " " << c.bytes.size();
        EXPECT_EQ(bitmap.Width(), 0) << c.what;
        EXPECT_EQ(bitmap.Pixels(), nullptr) << c.what;
        EXPECT_EQ(bitmap.ClipRect(), NRect{}) << c.what;
    }
}

// The picture is complete once its image data is read: whatever follows it (the end chunk included) is
// not needed.
TEST(NBitmapPNG, AFileCutAfterItsImageDataLoadsWhole) {
    for (const char* name : {"rgba8.png", "rgba8interlaced.png", "palette8.png"}) {
        const std::string good = Fixture(name);
        NBitmap bitmap;
        ASSERT_EQ(TryLoad(bitmap, good.substr(0, EndOfImageData(good))), "") << name;
        EXPECT_EQ(Rgba(bitmap), Fixture(std::string(name) + ".rgba")) << name;
    }
}

// A header announcing an image hundreds of megabytes large, in a file of a few hundred bytes: refused
// before any memory is set aside by that size. The same file with its own header still loads.
TEST(NBitmapPNG, AHeaderLargerThanItsDataSetsNoMemoryAside) {
    const std::string good = Fixture("rgba8.png");
    const std::string claims = PatchedHeader(good, 0, BigEndian32(10000) + BigEndian32(11000));
    for (const std::string* bytes : {&claims, &good}) {
        BytesStream stream(*bytes);
        NBitmap bitmap;
        AllocationTestSupport::Counter counter;
        std::string error;
        try {
            bitmap.LoadPNG(stream);
        } catch (const NException& e) {
            error = Message(e);
        }
        if (bytes == &claims) {
            EXPECT_EQ(error, "Error loading a PNG file.");
            EXPECT_LT(counter.Largest(), size_t{1} << 20) << "set aside by the header's size";
        } else {
            EXPECT_EQ(error, "");
            EXPECT_GT(bitmap.Width(), 0);
        }
    }
}

}  // namespace
