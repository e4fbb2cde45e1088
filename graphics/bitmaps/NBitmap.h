#pragma once
// NBitmap: the 32-bit colour image every control paints into, or its 8-bit indexed form.
//
// 32-bit form: width x height NColor pixels, rows from the top, each row exactly width pixels (no
// padding), pixel (x, y) at index x + y * width. Indexed form: a palette of 256 NColor entries and one
// index byte per pixel, rows of IndexStride() bytes (width rounded up to a multiple of 4, as the system
// lays out 8-bit bitmaps). Sizes are limited so that width * height * 4 fits in a signed 32-bit count (a
// larger size throws "Out of memory.").
//
// System-backed forms (NSysBitmapPlatform.h): where the system has bitmaps of its own (Windows), Resize
// with the system flag and ResizeIndexed keep the pixels or index rows in a system bitmap's memory, so
// that the system copies and draws them without conversion; CreateAlphaSystemBitmap makes the
// premultiplied copy the system blends from. Elsewhere every bitmap keeps its pixels in its own memory
// and the system bitmap pointers stay null.

#include <cstdint>
#include <memory>

#include "core/containers/NDataBlock.h"
#include "graphics/bitmaps/NBaseBitmap.h"
#include "graphics/NColor.h"
#include "graphics/bitmaps/NSysBitmapPlatform.h"
#include "graphics/NVector2DT.h"

class NAlphaMask;
class NStream;
class NResourceEntry;

class NBitmap : public NBaseBitmap {
public:
    static constexpr int32_t PaletteSize = 256;

    // An empty bitmap: 0 x 0, clip 0, 0, -1, -1, no pixels, not indexed.
    NBitmap() = default;
    // An empty bitmap, then Resize(size, system).
    NBitmap(NVector2DT<int> size, bool system);
    ~NBitmap() override;

    // ---- Virtual operations, in slot order ------------------------------

    // Makes this bitmap a copy of other (size, form, pixels or palette and indices; no system
    // bitmaps); clip the whole image. Whatever this bitmap held is released first.
    virtual void CopyFrom(const NBitmap& other);
    // Gives mask this bitmap's size and each pixel's alpha (indexed form: its palette entry's alpha)
    // as coverage. The bitmap is not changed.
    virtual void ToAlphaMask(NAlphaMask& mask) const;
    // Moves the pixels (indexed form: the index rows) into a new system bitmap, which holds them from
    // then on, so that system drawing and copies see what the kernels draw. Nothing for an empty
    // bitmap, one already backed by a system bitmap, or where the system has none; when the system
    // cannot make one the pixels stay where they were and SystemBitmap() stays null (no exception).
    virtual void CreateSystemBitmap();
    // Makes the premultiplied snapshot the system blends from (32-bit form; each colour byte
    // (byte * alpha) >> 8, alpha kept), replacing an earlier one. Later drawing does not reach it.
    // Nothing for an empty or indexed bitmap or where the system has no bitmaps; throws
    // "Could not create system bitmap with alpha." when the system cannot make one.
    virtual void CreateAlphaSystemBitmap();
    // Drops the premultiplied snapshot.
    virtual void ReleaseAlphaSystemBitmap();

    // ---- Size and memory -------------------------------------------------

    // A new size with undefined contents, clip the whole image; with system, the pixels live in a
    // system bitmap where the system has them. The same size on a 32-bit bitmap changes nothing
    // (contents kept); otherwise Free first, and a width or height <= 0 leaves the bitmap empty. A
    // system bitmap that cannot be made throws "Could not create system bitmap with direct access."
    // and leaves the bitmap empty.
    void Resize(NVector2DT<int> size, bool system);
    // Makes the bitmap an indexed one of that size with the 256 palette entries, index data zeroed,
    // its index rows in a system bitmap where the system has them (failure as for Resize); the same
    // size on an indexed bitmap changes nothing. A width or height <= 0 leaves it empty.
    void ResizeIndexed(NVector2DT<int> size, const NColor* palette);
    // Releases everything: 0 x 0, no pixels, not indexed, clip 0, 0, -1, -1.
    void Free() noexcept;

    bool IsIndexed() const noexcept { return indexed_; }
    NVector2DT<int> Size() const noexcept { return {width_, height_}; }

    // 32-bit form: the pixels (null when empty or indexed).
    NColor* Pixels() noexcept { return indexed_ ? nullptr : pixels_; }
    const NColor* Pixels() const noexcept { return indexed_ ? nullptr : pixels_; }
    // Pixel (x, y) of the 32-bit form; no check.
    NColor& PixelAt(int32_t x, int32_t y) noexcept { return pixels_[x + ptrdiff_t(y) * width_]; }
    const NColor& PixelAt(int32_t x, int32_t y) const noexcept { return pixels_[x + ptrdiff_t(y) * width_]; }
    // The source's pixel at (x, y) by bilinear sampling, as the stretch kernels sample: the 2 x 2 cell at the
    // integer parts (clamped into the bitmap; a bitmap one pixel wide or high uses its single column or
    // row), with 8-bit weights from the fractions, each byte interpolated across then down as
    // (near x (255 - w) + far x w) >> 8, so that 255 comes out as 253. The source must have pixels
    // (32-bit form).
    static NColor SampleBilinear(const NBitmap& source, float x, float y);
    // Indexed form: the 256 palette entries and the index data (null otherwise).
    NColor* Palette() noexcept { return indexed_ ? pixels_ : nullptr; }
    const NColor* Palette() const noexcept { return indexed_ ? pixels_ : nullptr; }
    uint8_t* IndexData() noexcept { return indexData_; }
    const uint8_t* IndexData() const noexcept { return indexData_; }
    // Bytes from one index row to the next: the width rounded up to a multiple of 4.
    int32_t IndexStride() const noexcept { return (width_ + 3) & ~3; }
    // Index (x, y) of the indexed form; no check.
    uint8_t& IndexAt(int32_t x, int32_t y) noexcept { return indexData_[x + ptrdiff_t(y) * IndexStride()]; }
    uint8_t IndexAt(int32_t x, int32_t y) const noexcept { return indexData_[x + ptrdiff_t(y) * IndexStride()]; }

    // The system bitmap holding the pixels or index rows, and the premultiplied snapshot; null when
    // there is none.
    NSysBitmap* SystemBitmap() const noexcept { return systemBitmap_.get(); }
    NSysBitmap* AlphaSystemBitmap() const noexcept { return alphaSystemBitmap_.get(); }

    // The drawer's integer and floating pens (not set by any operation of the bitmap itself).
    NVector2DT<int> pen;
    NVector2DT<double> floatingPen;

    // ---- Pixel operations -----------------------------------------------

    // Copies a rectangle of source's pixels with its top-left at sourcePoint into destination (read
    // and narrowed in place to the area actually copied): cut to this bitmap's clip rectangle (moving
    // the source point by what is cut at the left and top), moved right or down by a negative source
    // point, and cut where the source ends. An empty result copies nothing. 32-bit bitmaps only.
    // Also known as CopyBitmapRect.
    void CopyRect(NRect& destination, const NBitmap& source, NVector2DT<int> sourcePoint);
    // Resamples the image to size with the bilinear stretch (Copy at full opacity), clip the whole
    // image. The same size changes nothing; 0 x 0 makes the image a plain copy of itself (CopyFrom:
    // same size and pixels, no system bitmaps); another size with a side <= 0 leaves the bitmap
    // empty. An indexed image, which the stretch cannot read, becomes transparent black.
    // Also known as NBitmap::Rescale and NBitmap::Scale.
    void ScaleTo(NVector2DT<int> size);
    // Reverses the order of the rows (indexed form: of the index rows).
    void FlipVertical() noexcept;

    // ---- Colour transforms (NBitmapColor.cpp) ---------------------------
    // Each recolours every pixel of the 32-bit form, or the 256 palette entries of the indexed form,
    // through the 8-bit hue, saturation and value of NColor; alpha bytes never change. "Mixed by a"
    // means each of blue, green and red becomes (new * a + old * (255 - a)) >> 8.

    // The colour's hue with the pixel's own saturation and value, mixed by the colour's alpha (alpha 0
    // still darkens by the >> 8: p becomes (p * 255) >> 8).
    void Colorize(const NColor& colour) noexcept;
    // The colour's hue and saturation with the pixel's value, mixed by the colour's alpha: unlike
    // Colorize, a grey pixel takes the colour's saturation. Also known as NBitmap::ColorizeWithSaturation.
    void Tint(const NColor& colour) noexcept;
    // Saturation s becomes offset + trunc(s * factor), clamped to 0..255, hue and value kept. A factor
    // that is not finite counts as 0. Also known as NBitmap::ChangeSaturation.
    void AdjustSaturation(int32_t offset, float factor) noexcept;
    // Inside the clip rectangle, each of blue, green and red v becomes
    // clamp(brightness + trunc(contrast * (v - 127) / 255) + 127, 0, 255): contrast 255 keeps the
    // image, 510 doubles the distance from 127. The indexed form is left untouched.
    void ChangeContrast(int32_t contrast, int32_t brightness) noexcept;

    // ---- Image files (NBitmapPNG.cpp, NBitmapTGA.cpp) --------------------

    // Reads one PNG image from the stream's position. Direct colour (RGB, RGBA, grey with alpha, grey
    // with a transparent value) gives a 32-bit bitmap; palette and plain grey an indexed one (grey: the
    // ramp (i, i, i, 255)). 16-bit samples are scaled to 8 bits, low bit depths expanded, interlaced
    // images de-interlaced. Failures throw NException (code 0): "Could not initialize libpng.",
    // "Could not initialize libpng info structure.", "Error loading a PNG file." (damaged, truncated or
    // too large data), "Error loading PNG palette."; the bitmap is then empty.
    void LoadPNG(NStream& source);
    // Writes the bitmap as one PNG image: 8 bits per sample, RGBA for the 32-bit form, a palette of
    // 256 entries (with all 256 alpha values when any is not 255) for the indexed one, compression
    // level 9. An empty bitmap throws "Empty image cannot be saved to PNG."; libpng failures throw
    // "Error loading a PNG file." (code 0).
    void SavePNG(NStream& target) const;
    // Reads one TGA image: colour-mapped (up to 256 entries of 24 or 32 bits, one-byte indices) or true
    // colour of 32, 24, 16 or 8 (grey) bits, raw or run-length encoded, bottom-up or top-down. A width
    // or height <= 0 gives an empty bitmap. Damaged data throws (the bitmap then empty):
    // "Invalid file contents. " followed by "No TGA header present.", "Invalid TGA header.",
    // "Image too large." or "Run-length data overruns the image." (code 256), or the stream's read
    // error when the data ends early.
    void LoadTGA(NStream& source, bool system);

    // ---- System bitmaps (Windows only: graphics/win32/NBitmapWin32.cpp) ---

    // Reads the pixels of a system bitmap as 32-bit top-down pixels; when every alpha byte reads 0 (a
    // bitmap without alpha) the pixels become opaque. Clip 0, 0, -1, -1. False, with the bitmap empty,
    // when no line could be read.
    bool LoadFromSysBitmap(const NSysBitmap& source);
    // Reads an icon (a system icon handle): its colour picture, made transparent where its mask is
    // set (mask rows beyond the mask's own size are not read). False, with the bitmap empty, when the
    // icon or its colour picture cannot be read; a mask that cannot be read leaves the picture opaque.
    bool LoadFromIcon(void* icon);

private:
    void AdoptPixels(std::unique_ptr<uint8_t[]> block, NVector2DT<int> size, bool indexed) noexcept;
    // Takes over what other holds (other is left empty); this bitmap's own contents are released.
    void TakeImage(NBitmap& other) noexcept;

    bool indexed_ = false;
    // 32-bit form: the pixels; indexed form: the 256 palette entries. Either in block_ or (pixels of
    // a system-backed bitmap) in systemBitmap_'s memory.
    NColor* pixels_ = nullptr;
    // Indexed form: the index rows, after the palette in block_ or in systemBitmap_'s memory.
    uint8_t* indexData_ = nullptr;
    // The memory this bitmap allocated itself; each holder frees only its own memory.
    std::unique_ptr<uint8_t[]> block_;
    NSysBitmapHolder systemBitmap_;
    NSysBitmapHolder alphaSystemBitmap_;
};

// Reads a TGA image from a resource library entry, inflating a compressed entry.
void LoadTGAFromResource(NBitmap& target, NResourceEntry& entry, bool system);

// The 256 palette entries of an indexed bitmap (1024 bytes) as a new shared block of one reference that
// borrows them: no copy is made and the palette is not freed with the block, so it must outlive it.
// "Out of memory." when the block cannot be made.
NDataBlockHolder MakePaletteBuffer(const NColor* palette);
