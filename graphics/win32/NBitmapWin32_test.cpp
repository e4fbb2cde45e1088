#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/win32/NGDIObjects.h"
#include "streams/NStreamTestSupport.h"

namespace {

// 32-bit pixels, rows from the top.
BITMAPINFO Description32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// What GDI reads from the bitmap handle.
std::vector<NColor> ReadThroughGdi(HGDIOBJ bitmap, int width, int height) {
    std::vector<NColor> pixels(size_t(width) * height);
    BITMAPINFO info = Description32(width, height);
    HDC screen = GetDC(nullptr);
    const int lines =
        GetDIBits(screen, static_cast<HBITMAP>(bitmap), 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(lines, height);
    return pixels;
}

NColor Pattern(int x, int y) { return NColor{uint8_t(x * 17), uint8_t(y * 29), uint8_t(x + y), uint8_t(200 + x)}; }

void FillPattern(NBitmap& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.PixelAt(x, y) = Pattern(x, y);
}

// A DIB section of 32-bit pixels made outside the bitmap code.
HBITMAP Section(int width, int height, const std::vector<NColor>& pixels) {
    const BITMAPINFO info = Description32(width, height);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    return section;
}

}  // namespace

TEST(NBitmapWin32, KernelDrawingIntoASystemBitmapIsWhatGdiReads) {
    NBitmap bitmap({13, 7}, true);
    ASSERT_NE(bitmap.SystemBitmap(), nullptr);
    FillPattern(bitmap);
    NDrawerToNBitmap(bitmap).FillRectangle({2, 1, 9, 4}, NColor{5, 6, 7, 128}, NColorOp::Add);
    const std::vector<NColor> read = ReadThroughGdi(bitmap.SystemBitmap()->Handle(), 13, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) EXPECT_EQ(read[x + y * 13].Word(), bitmap.PixelAt(x, y).Word()) << x << "," << y;
}

// GDI pads the rows of an 8-bit section to 4 bytes; the index rows are laid out the same way, so GDI
// sees the picture unsheared at a width that is not a multiple of 4.
TEST(NBitmapWin32, IndexedBitmapsReadBackUnshearedThroughGdi) {
    NColor palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = NColor{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    NBitmap bitmap;
    bitmap.ResizeIndexed({13, 5}, palette);
    ASSERT_NE(bitmap.SystemBitmap(), nullptr);
    EXPECT_EQ(bitmap.IndexStride(), 16);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) bitmap.IndexAt(x, y) = uint8_t(x * 13 + y);
    const std::vector<NColor> read = ReadThroughGdi(bitmap.SystemBitmap()->Handle(), 13, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) {
            const NColor p = palette[x * 13 + y];
            EXPECT_EQ(read[x + y * 13].Word() & 0xFFFFFFu, p.Word() & 0xFFFFFFu) << x << "," << y;
        }
}

// CreateSystemBitmap moves the pixels into the section, which owns them from then on; Free releases each
// memory once: the section is gone afterwards (GetObjectType), the GDI object count is back where the
// system keeps one (Wine answers 0), and a double free would stop the run.
TEST(NBitmapWin32, CreateSystemBitmapMovesThePixelsIntoTheSection) {
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    NBitmap bitmap({6, 4}, false);
    EXPECT_EQ(bitmap.SystemBitmap(), nullptr);
    FillPattern(bitmap);
    bitmap.CreateSystemBitmap();
    ASSERT_NE(bitmap.SystemBitmap(), nullptr);
    HGDIOBJ handle = bitmap.SystemBitmap()->Handle();
    const std::vector<NColor> read = ReadThroughGdi(handle, 6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(read[x + y * 6].Word(), Pattern(x, y).Word());
    // Drawing after the move reaches GDI's view.
    bitmap.PixelAt(1, 1) = NColor{1, 2, 3, 4};
    EXPECT_EQ(ReadThroughGdi(handle, 6, 4)[7].Word(), (NColor{1, 2, 3, 4}.Word()));
    bitmap.CreateSystemBitmap();
    EXPECT_EQ(bitmap.SystemBitmap()->Handle(), handle) << "already backed: nothing to do";
    // A system-backed bitmap saves as PNG exactly as a plain copy of it does.
    NBitmap plain;
    plain.CopyFrom(bitmap);
    ASSERT_EQ(plain.SystemBitmap(), nullptr);
    NStreamTestSupport::RecordingStream fromSection, fromPlain;
    bitmap.SavePNG(fromSection);
    plain.SavePNG(fromPlain);
    EXPECT_FALSE(fromSection.bytes.empty());
    EXPECT_EQ(fromSection.bytes, fromPlain.bytes);

    NColor palette[256] = {};
    palette[3] = NColor{9, 8, 7, 255};
    NBitmap indexed;
    indexed.ResizeIndexed({5, 3}, palette);
    indexed.IndexAt(4, 2) = 3;
    NBitmap copy;
    copy.CopyFrom(indexed);
    EXPECT_EQ(copy.SystemBitmap(), nullptr);
    EXPECT_EQ(copy.IndexAt(4, 2), 3);
    copy.CreateSystemBitmap();
    ASSERT_NE(copy.SystemBitmap(), nullptr);
    EXPECT_EQ(copy.IndexAt(4, 2), 3);
    EXPECT_EQ(copy.Palette()[3].Word(), palette[3].Word());
    EXPECT_EQ(ReadThroughGdi(copy.SystemBitmap()->Handle(), 5, 3)[14].Word() & 0xFFFFFFu,
              palette[3].Word() & 0xFFFFFFu);

    bitmap.Free();
    indexed.Free();
    copy.Free();
    EXPECT_EQ(GetObjectType(handle), 0u);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}

TEST(NBitmapWin32, AlphaSystemBitmapIsAPremultipliedSnapshot) {
    NBitmap bitmap({2, 1}, false);
    bitmap.PixelAt(0, 0) = NColor{200, 100, 50, 128};
    bitmap.PixelAt(1, 0) = NColor{255, 255, 255, 255};
    bitmap.CreateAlphaSystemBitmap();
    ASSERT_NE(bitmap.AlphaSystemBitmap(), nullptr);
    bitmap.PixelAt(0, 0) = NColor{};  // later drawing does not reach the snapshot
    const std::vector<NColor> read = ReadThroughGdi(bitmap.AlphaSystemBitmap()->Handle(), 2, 1);
    EXPECT_EQ(read[0].Word(), (NColor{100, 50, 25, 128}.Word()));
    EXPECT_EQ(read[1].Word(), (NColor{254, 254, 254, 255}.Word()));
    bitmap.ReleaseAlphaSystemBitmap();
    EXPECT_EQ(bitmap.AlphaSystemBitmap(), nullptr);
}

TEST(NBitmapWin32, LoadFromSysBitmapMakesAPictureWithoutAlphaOpaque) {
    std::vector<NColor> pixels = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}};
    NBitmap bitmap;
    {
        const NSysBitmap source(Section(2, 2, pixels), true);
        ASSERT_TRUE(bitmap.LoadFromSysBitmap(source));
    }
    EXPECT_EQ(bitmap.Size(), (NVector2DT<int>{2, 2}));
    EXPECT_EQ(bitmap.PixelAt(1, 1).Word(), (NColor{10, 11, 12, 255}.Word()));
    EXPECT_EQ(bitmap.ClipRect(), NRect{});

    pixels[2].alpha = 1;
    {
        const NSysBitmap source(Section(2, 2, pixels), true);
        ASSERT_TRUE(bitmap.LoadFromSysBitmap(source));
    }
    EXPECT_EQ(bitmap.PixelAt(0, 0).alpha, 0);
    EXPECT_EQ(bitmap.PixelAt(0, 1).alpha, 1);

    // Nothing readable: false, and no size without pixels.
    EXPECT_FALSE(bitmap.LoadFromSysBitmap(NSysBitmap(nullptr, false)));
    EXPECT_EQ(bitmap.Size(), (NVector2DT<int>{0, 0}));
    EXPECT_EQ(bitmap.Pixels(), nullptr);
}

TEST(NBitmapWin32, IconMaskMakesPixelsTransparent) {
    const int w = 8, h = 8;
    std::vector<NColor> pixels(w * h, NColor{50, 60, 70, 0});
    HBITMAP colour = Section(w, h, pixels);
    // 1-bit mask rows are padded to 16 bits; the set bits (white) mark the transparent pixels: here the
    // left half of each row.
    std::vector<uint16_t> rows(h, 0x00F0);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, rows.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    ASSERT_NE(icon, nullptr);
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    NBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromIcon(icon));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before) << "icon bitmaps left behind";
    DestroyIcon(icon);
    ASSERT_EQ(bitmap.Size(), (NVector2DT<int>{w, h}));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(bitmap.PixelAt(x, y).alpha, x < 4 ? 0 : 255) << x << "," << y;
    EXPECT_EQ(bitmap.PixelAt(6, 3).red, 70);

    EXPECT_FALSE(bitmap.LoadFromIcon(nullptr));
    EXPECT_EQ(bitmap.Pixels(), nullptr);
}

// A failed resize leaves an empty bitmap, never a size without pixels.
TEST(NBitmapWin32, FailedResizesLeaveTheBitmapEmpty) {
    NColor palette[256] = {};
    NBitmap bitmap({4, 4}, true);
    EXPECT_THROW(bitmap.Resize({46341, 46341}, true), NException);
    EXPECT_EQ(bitmap.Size(), (NVector2DT<int>{0, 0}));
    bitmap.ResizeIndexed({4, 4}, palette);
    EXPECT_THROW(bitmap.ResizeIndexed({65536, 65536}, palette), NException);
    EXPECT_EQ(bitmap.Size(), (NVector2DT<int>{0, 0}));
    EXPECT_EQ(bitmap.IndexData(), nullptr);
}

// With every GDI handle of the process taken, GDI refuses new DIB sections: resizes fail and leave an empty
// bitmap, a move into a section keeps the pixels where they are, and nothing is left behind once handles
// are free again.
TEST(NBitmapWin32, SectionsGdiRefusesLeaveUsableBitmaps) {
    std::vector<HRGN> taken;
    while (taken.size() < 1000000) {
        HRGN region = CreateRectRgn(0, 0, 1, 1);
        if (region == nullptr) break;
        taken.push_back(region);
    }
    ASSERT_LT(taken.size(), 1000000u) << "GDI never ran out of handles";
    NColor palette[256] = {};
    NBitmap resized;
    EXPECT_THROW(resized.Resize({8, 8}, true), NException);
    EXPECT_EQ(resized.Size(), (NVector2DT<int>{0, 0}));
    EXPECT_EQ(resized.Pixels(), nullptr);
    NBitmap indexed;
    EXPECT_THROW(indexed.ResizeIndexed({8, 8}, palette), NException);
    EXPECT_EQ(indexed.Size(), (NVector2DT<int>{0, 0}));
    EXPECT_EQ(indexed.IndexData(), nullptr);
    NBitmap plain({6, 4}, false);
    FillPattern(plain);
    plain.CreateSystemBitmap();
    EXPECT_EQ(plain.SystemBitmap(), nullptr);
    EXPECT_EQ(plain.PixelAt(5, 3).Word(), Pattern(5, 3).Word());
    EXPECT_THROW(plain.CreateAlphaSystemBitmap(), NException);
    EXPECT_EQ(plain.AlphaSystemBitmap(), nullptr);
    for (HRGN region : taken) DeleteObject(region);

    resized.Resize({8, 8}, true);
    EXPECT_NE(resized.SystemBitmap(), nullptr);
    plain.CreateSystemBitmap();
    ASSERT_NE(plain.SystemBitmap(), nullptr);
    EXPECT_EQ(plain.PixelAt(5, 3).Word(), Pattern(5, 3).Word());
}
