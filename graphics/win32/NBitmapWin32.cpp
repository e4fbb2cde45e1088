// Bitmaps in GDI's device-independent bitmap sections, and pictures read from GDI bitmaps and icons.

#include <windows.h>

#include <cstring>
#include <memory>
#include <new>

#include "core/NFailure.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/bitmaps/NSysBitmapPlatform.h"
#include "graphics/win32/NGDIObjects.h"

namespace {

// A bitmap description followed by room for a full colour table.
struct BitmapInfo256 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// Top-down (negative height), uncompressed.
BitmapInfo256 DescriptionOf(int32_t width, int32_t height, int bitCount) {
    BitmapInfo256 info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bitCount);
    info.header.biCompression = BI_RGB;
    return info;
}

// Reads a GDI bitmap's size; 0 x 0 when it cannot be read.
NVector2DT<int> SizeOf(HGDIOBJ bitmap) {
    BITMAP description{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(description), &description) == 0) return {0, 0};
    return {description.bmWidth, description.bmHeight};
}

// GetDIBits through the screen's device context; the number of lines copied.
int ReadBits(HBITMAP bitmap, int32_t lines, void* bits, BitmapInfo256& info) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return 0;
    const int copied =
        GetDIBits(screen, bitmap, 0, UINT(lines), bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return copied;
}

// Makes the section from the description; the memory is written to bits. Null (and bits null) when GDI
// gives no section or no memory.
HBITMAP MakeSection(const BitmapInfo256& info, uint8_t*& bits) {
    void* memory = nullptr;
    HBITMAP section =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory, nullptr, 0);
    if (section != nullptr && memory == nullptr) {
        DeleteObject(section);
        section = nullptr;
    }
    bits = section != nullptr ? static_cast<uint8_t*>(memory) : nullptr;
    return section;
}

// A 32-bit section: pixels in NColor byte order, rows of width * 4 bytes from the top.
HBITMAP CreateDIBSection32(int32_t width, int32_t height, uint8_t*& bits) {
    return MakeSection(DescriptionOf(width, height, 32), bits);
}

// An 8-bit section with the 256 entries as its colour table (each copied as it is); index rows padded to
// 4 bytes from the top.
HBITMAP CreateIndexedDIBSection(int32_t width, int32_t height, uint8_t*& bits, const NColor* palette) {
    BitmapInfo256 info = DescriptionOf(width, height, 8);
    info.header.biClrUsed = 256;
    const NDataBlockHolder entries = MakePaletteBuffer(palette);
    static_assert(sizeof(info.colours) == NBitmap::PaletteSize * sizeof(NColor));
    std::memcpy(info.colours, entries->data, sizeof(info.colours));
    return MakeSection(info, bits);
}

}  // namespace

void NSysBitmapDelete::operator()(NSysBitmap* bitmap) const noexcept { delete bitmap; }

bool SystemBitmapsExist() noexcept { return true; }

NSysBitmapHolder NewSystemBitmap(NVector2DT<int> size, const NColor* palette, uint8_t*& bits) {
    bits = nullptr;
    HBITMAP section = palette != nullptr ? CreateIndexedDIBSection(size.x, size.y, bits, palette)
                                         : CreateDIBSection32(size.x, size.y, bits);
    if (section == nullptr) return NSysBitmapHolder();
    return NSysBitmapHolder(new NSysBitmap(section, true));
}

bool NBitmap::LoadFromSysBitmap(const NSysBitmap& source) {
    Free();
    const NVector2DT<int> size = SizeOf(static_cast<HGDIOBJ>(source.Handle()));
    // A size whose pixel bytes do not fit the 32-bit count of the bitmap's description is refused: the
    // byte count would wrap and the capture would write past the memory set aside for it.
    if (size.x <= 0 || size.y <= 0 || int64_t(size.x) * size.y * 4 > INT32_MAX) return false;
    Resize(size, false);
    BitmapInfo256 info = DescriptionOf(size.x, size.y, 32);
    info.header.biSizeImage = DWORD(size.x) * DWORD(size.y) * 4;
    if (ReadBits(static_cast<HBITMAP>(source.Handle()), size.y, pixels_, info) == 0) {
        // Never a bitmap of the new size without its pixels.
        Free();
        return false;
    }
    clip_ = NRect{};
    const size_t count = size_t(size.x) * size_t(size.y);
    for (size_t i = 0; i < count; ++i)
        if (pixels_[i].alpha != 0) return true;
    // A picture without alpha (GDI leaves the byte 0) is opaque.
    for (size_t i = 0; i < count; ++i) pixels_[i].alpha = 255;
    return true;
}

bool NBitmap::LoadFromIcon(void* icon) {
    Free();
    ICONINFO info{};
    if (!GetIconInfo(static_cast<HICON>(icon), &info)) return false;
    // The icon's two bitmaps are ours now: each wrapper deletes its own once, on every path. Deleting
    // them only after a good load would leak both handles on every failed one, until no bitmap can be made.
    const NSysBitmap colour(info.hbmColor, true);
    const NSysBitmap mask(info.hbmMask, true);
    if (!LoadFromSysBitmap(colour)) return false;

    const NVector2DT<int> maskSize = SizeOf(info.hbmMask);
    if (maskSize.x <= 0 || maskSize.y <= 0 || int64_t(maskSize.x) * maskSize.y * 4 > INT32_MAX) return true;
    const size_t stride = size_t((maskSize.x + 3) & ~3);
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[stride * size_t(maskSize.y)]);
    if (bytes == nullptr) return true;
    BitmapInfo256 description = DescriptionOf(maskSize.x, maskSize.y, 8);
    description.header.biSizeImage = DWORD(stride * size_t(maskSize.y));
    if (ReadBits(info.hbmMask, maskSize.y, bytes.get(), description) == 0) return true;
    // Only where the mask has pixels: a mask smaller than the picture would be read past its end; the rest
    // stays opaque.
    const int32_t width = width_ < maskSize.x ? width_ : maskSize.x;
    const int32_t height = height_ < maskSize.y ? height_ : maskSize.y;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (bytes[size_t(y) * stride + size_t(x)] != 0) PixelAt(x, y).alpha = 0;
    return true;
}
