#include "graphics/bitmaps/NBitmap.h"

#include <cstring>
#include <new>

#include "core/NException.h"
#include "core/NFailure.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/raster/blits/NStretchBltKernels.h"
#include "vector/image/VecImage.h"

namespace {
// Checks the size: out of memory for sizes whose 32-bit pixel count in bytes does not fit a signed
// 32-bit value (the kernels address pixels with 32-bit arithmetic, and the system's bitmaps count
// their bytes in 32 bits).
int64_t CheckedPixelCount(NVector2DT<int> size) {
    const int64_t pixels = int64_t(size.x) * size.y;
    if (pixels * 4 > INT32_MAX) NThrowOutOfMemory();
    return pixels;
}

// Bytes of the index rows of an image of the size.
size_t IndexBytes(NVector2DT<int> size) { return size_t((size.x + 3) & ~3) * size_t(size.y); }

// Bytes of an image of the size in the form, kept in one block (indexed: palette, then index rows).
size_t ImageBytes(NVector2DT<int> size, bool indexed) {
    const int64_t pixels = CheckedPixelCount(size);
    return indexed ? NBitmap::PaletteSize * sizeof(NColor) + IndexBytes(size) : size_t(pixels * 4);
}

std::unique_ptr<uint8_t[]> Allocate(size_t bytes) {
    uint8_t* memory = new (std::nothrow) uint8_t[bytes];
    if (memory == nullptr) NThrowOutOfMemory();
    return std::unique_ptr<uint8_t[]>(memory);
}

[[noreturn]] void ThrowNoDirectAccess() {
    NThrowGeneral(TranslateText("Could not create system bitmap with direct access."));
}
}  // namespace

NBitmap::NBitmap(NVector2DT<int> size, bool system) { Resize(size, system); }

NBitmap::~NBitmap() { Free(); }

void NBitmap::AdoptPixels(std::unique_ptr<uint8_t[]> block, NVector2DT<int> size, bool indexed) noexcept {
    ClearCacheSlots();
    block_ = std::move(block);
    width_ = size.x;
    height_ = size.y;
    indexed_ = indexed;
    pixels_ = reinterpret_cast<NColor*>(block_.get());
    indexData_ = indexed ? block_.get() + PaletteSize * sizeof(NColor) : nullptr;
    ResetClipRect();
}

void NBitmap::TakeImage(NBitmap& other) noexcept {
    Free();
    block_ = std::move(other.block_);
    systemBitmap_ = std::move(other.systemBitmap_);
    alphaSystemBitmap_ = std::move(other.alphaSystemBitmap_);
    width_ = other.width_;
    height_ = other.height_;
    indexed_ = other.indexed_;
    pixels_ = other.pixels_;
    indexData_ = other.indexData_;
    clip_ = other.clip_;
    other.pixels_ = nullptr;
    other.indexData_ = nullptr;
    other.Free();
}

void NBitmap::Resize(NVector2DT<int> size, bool system) {
    // Kept at the same size, the pixels are about to be written all the same (a picture loaded into them).
    ClearCacheSlots();
    if (size.x == width_ && size.y == height_ && !indexed_ && pixels_ != nullptr) return;
    Free();
    if (size.x <= 0 || size.y <= 0) return;
    const size_t bytes = ImageBytes(size, false);
    if (system && SystemBitmapsExist()) {
        uint8_t* bits = nullptr;
        NSysBitmapHolder section = NewSystemBitmap(size, nullptr, bits);
        if (bits == nullptr) ThrowNoDirectAccess();
        systemBitmap_ = std::move(section);
        pixels_ = reinterpret_cast<NColor*>(bits);
        width_ = size.x;
        height_ = size.y;
        ResetClipRect();
        return;
    }
    AdoptPixels(Allocate(bytes), size, false);
}

void NBitmap::ResizeIndexed(NVector2DT<int> size, const NColor* palette) {
    ClearCacheSlots();
    if (size.x == width_ && size.y == height_ && indexed_) return;
    Free();
    if (size.x <= 0 || size.y <= 0) return;
    const size_t bytes = ImageBytes(size, true);
    if (SystemBitmapsExist()) {
        std::unique_ptr<uint8_t[]> block = Allocate(PaletteSize * sizeof(NColor));
        std::memcpy(block.get(), palette, PaletteSize * sizeof(NColor));
        uint8_t* bits = nullptr;
        NSysBitmapHolder section = NewSystemBitmap(size, palette, bits);
        if (bits == nullptr) ThrowNoDirectAccess();
        AdoptPixels(std::move(block), size, true);
        systemBitmap_ = std::move(section);
        indexData_ = bits;
        std::memset(indexData_, 0, IndexBytes(size));
        return;
    }
    std::unique_ptr<uint8_t[]> block = Allocate(bytes);
    std::memcpy(block.get(), palette, PaletteSize * sizeof(NColor));
    std::memset(block.get() + PaletteSize * sizeof(NColor), 0, bytes - PaletteSize * sizeof(NColor));
    AdoptPixels(std::move(block), size, true);
}

void NBitmap::Free() noexcept {
    ClearCacheSlots();
    // Each holder frees only the memory it made: the pixels of a system-backed bitmap go with its
    // system bitmap, a plain bitmap's with its block.
    alphaSystemBitmap_.reset();
    systemBitmap_.reset();
    block_.reset();
    pixels_ = nullptr;
    indexData_ = nullptr;
    indexed_ = false;
    width_ = 0;
    height_ = 0;
    clip_ = NRect{};
}

void NBitmap::CopyFrom(const NBitmap& other) {
    if (&other == this) return;
    Free();
    if (other.pixels_ == nullptr) return;
    const size_t bytes = ImageBytes(other.Size(), other.indexed_);
    std::unique_ptr<uint8_t[]> block = Allocate(bytes);
    // The palette and index rows may lie in two places (a system-backed indexed bitmap).
    if (other.indexed_) {
        std::memcpy(block.get(), other.pixels_, PaletteSize * sizeof(NColor));
        std::memcpy(block.get() + PaletteSize * sizeof(NColor), other.indexData_, IndexBytes(other.Size()));
    } else {
        std::memcpy(block.get(), other.pixels_, bytes);
    }
    AdoptPixels(std::move(block), other.Size(), other.indexed_);
}

void NBitmap::ScaleTo(NVector2DT<int> size) {
    if (size == Size()) return;
    if (size.x == 0 && size.y == 0) {
        // A plain copy of itself: the same size and pixels in memory of its own, no system bitmaps,
        // the clip rectangle the whole image.
        NBitmap copy;
        copy.CopyFrom(*this);
        TakeImage(copy);
        return;
    }
    NBitmap scaled(size, true);
    if (!scaled.IsEmpty()) {
        // Pixels the stretch cannot reach (an indexed or empty image) are left transparent black
        // rather than undefined.
        const NColor clear{};
        VecAssertDone(VecImageSet32(reinterpret_cast<const uint8_t*>(&clear),
                                    reinterpret_cast<uint8_t*>(scaled.pixels_), size.x * 4, VecSize{size.x, size.y}));
        if (!IsEmpty())
            StretchBltKernel<NColorOp::Copy>(scaled, NRect{0, 0, size.x - 1, size.y - 1}, *this, 0.0f, 0.0f,
                                             static_cast<float>(width_ - 1), static_cast<float>(height_ - 1),
                                             NColor{0, 0, 0, 255});
    }
    TakeImage(scaled);
}

void NBitmap::ToAlphaMask(NAlphaMask& mask) const {
    mask.SetSize(width_, height_);
    if (pixels_ == nullptr) return;
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            mask.Set(x, y, indexed_ ? pixels_[IndexAt(x, y)].alpha : PixelAt(x, y).alpha);
        }
    }
}

void NBitmap::CreateSystemBitmap() {
    // The pixels move into the new system bitmap rather than being copied beside it: a copy would
    // show the system a picture that later drawing no longer reaches. A bitmap whose pixels already
    // live in a system bitmap keeps it, since deleting it first would leave the copy to read freed
    // memory. A system bitmap that cannot be made leaves none, not one without a handle, which would
    // send drawing to system calls that fail.
    if (pixels_ == nullptr || systemBitmap_ != nullptr || !SystemBitmapsExist()) return;
    uint8_t* bits = nullptr;
    NSysBitmapHolder section = NewSystemBitmap(Size(), indexed_ ? pixels_ : nullptr, bits);
    if (bits == nullptr) return;
    if (indexed_) {
        // The palette stays in a block of its own; the index rows move.
        std::unique_ptr<uint8_t[]> palette = Allocate(PaletteSize * sizeof(NColor));
        std::memcpy(palette.get(), pixels_, PaletteSize * sizeof(NColor));
        std::memcpy(bits, indexData_, IndexBytes(Size()));
        block_ = std::move(palette);
        pixels_ = reinterpret_cast<NColor*>(block_.get());
        indexData_ = bits;
    } else {
        std::memcpy(bits, pixels_, size_t(width_) * size_t(height_) * 4);
        block_.reset();
        pixels_ = reinterpret_cast<NColor*>(bits);
    }
    systemBitmap_ = std::move(section);
}

void NBitmap::CreateAlphaSystemBitmap() {
    alphaSystemBitmap_.reset();
    if (pixels_ == nullptr || indexed_ || !SystemBitmapsExist()) return;
    uint8_t* bits = nullptr;
    NSysBitmapHolder section = NewSystemBitmap(Size(), nullptr, bits);
    if (bits == nullptr) NThrowGeneral(TranslateText("Could not create system bitmap with alpha."));
    const size_t count = size_t(width_) * size_t(height_);
    for (size_t i = 0; i < count; ++i) {
        const NColor p = pixels_[i];
        uint8_t* q = bits + i * 4;
        q[0] = uint8_t((p.blue * p.alpha) >> 8);
        q[1] = uint8_t((p.green * p.alpha) >> 8);
        q[2] = uint8_t((p.red * p.alpha) >> 8);
        q[3] = p.alpha;
    }
    alphaSystemBitmap_ = std::move(section);
}

void NBitmap::ReleaseAlphaSystemBitmap() { alphaSystemBitmap_.reset(); }

void NBitmap::CopyRect(NRect& r, const NBitmap& s, NVector2DT<int> from) {
    if (r.IsEmpty()) return;
    // 64-bit arithmetic: rectangles and source points may lie anywhere in the 32-bit plane.
    int64_t left = r.left, top = r.top, right = r.right, bottom = r.bottom, sx = from.x, sy = from.y;
    if (left < clip_.left) {
        sx += clip_.left - left;
        left = clip_.left;
    }
    if (top < clip_.top) {
        sy += clip_.top - top;
        top = clip_.top;
    }
    if (sx < 0) {
        left -= sx;
        sx = 0;
    }
    if (sy < 0) {
        top -= sy;
        sy = 0;
    }
    if (right > clip_.right) right = clip_.right;
    if (bottom > clip_.bottom) bottom = clip_.bottom;
    if (sx + (right - left) >= s.width_) right = left + s.width_ - sx - 1;
    if (sy + (bottom - top) >= s.height_) bottom = top + s.height_ - sy - 1;
    auto narrow = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    r = NRect{narrow(left), narrow(top), narrow(right), narrow(bottom)};
    // An indexed image's pixel pointer holds only its palette: four bytes a pixel copied to or from it
    // would run past that block into memory the image does not own.
    if (right < left || bottom < top || indexed_ || s.indexed_ || s.pixels_ == nullptr) return;
    ClearCacheSlots();
    VecAssertDone(VecImageCopy32(reinterpret_cast<const uint8_t*>(&s.pixels_[sx + sy * s.width_]), s.width_ * 4,
                                 reinterpret_cast<uint8_t*>(&pixels_[left + top * width_]), width_ * 4,
                                 VecSize{int32_t(right - left + 1), int32_t(bottom - top + 1)}));
}

void NBitmap::FlipVertical() noexcept {
    if (pixels_ == nullptr) return;
    ClearCacheSlots();
    const size_t rowBytes = indexed_ ? size_t(IndexStride()) : size_t(width_) * 4;
    uint8_t* base = indexed_ ? indexData_ : reinterpret_cast<uint8_t*>(pixels_);
    for (int32_t i = 0; i < height_ / 2; ++i) {
        uint8_t* a = base + rowBytes * i;
        uint8_t* b = base + rowBytes * (height_ - 1 - i);
        for (size_t j = 0; j < rowBytes; ++j) {
            const uint8_t t = a[j];
            a[j] = b[j];
            b[j] = t;
        }
    }
}

NDataBlockHolder MakePaletteBuffer(const NColor* palette) {
    NDataBlockHolder buffer(NDataBlock::Create());
    buffer->Borrow(palette, NBitmap::PaletteSize * int32_t(sizeof(NColor)));
    return buffer;
}
