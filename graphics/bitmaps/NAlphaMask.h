#pragma once
// NAlphaMask: an 8-bit coverage image (glyphs, built-in symbols, window shapes) stored in sectors of
// 16 x 16 pixels, so that large empty or solid areas cost no pixel memory.
//
// Sectors lie in row-major order, Across() = (width + 15) >> 4 per row and Down() = (height + 15) >> 4
// rows; pixel (x, y) lies in sector (x >> 4) + (y >> 4) * Across(). A sector is either uniform (one
// value, no data) or holds 256 bytes, 16 rows of 16, pixel at byte (y & 15) * 16 + (x & 15). Sector
// pixels beyond the width or height exist but are never read. Both sector counts fit in 16 bits: a
// side above 524,272 pixels, or a mask of more than 2^31 - 1 pixels, throws "Out of memory.".

#include <cstdint>
#include <memory>

#include "core/containers/NList.h"
#include "graphics/bitmaps/NBaseBitmap.h"
#include "graphics/NColor.h"

class NBitmap;
class NStream;

class NAlphaMask : public NBaseBitmap {
public:
    static constexpr int32_t SectorSide = 16;
    static constexpr int32_t SectorBytes = 256;
    static constexpr int32_t MaxSide = 32767 * SectorSide;

    struct Sector {
        uint8_t value = 0;                // every pixel's coverage while data is null
        std::unique_ptr<uint8_t[]> data;  // 256 coverage bytes, or null
    };
    // A run of non-zero coverage in one row, columns first to last inclusive.
    struct Span {
        int32_t row;
        int32_t first;
        int32_t last;
        friend bool operator==(const Span&, const Span&) = default;
    };

    // An empty mask (0 x 0, clip 0, 0, -1, -1, no sectors, no spans).
    NAlphaMask() = default;
    ~NAlphaMask() override;

    // Releases everything, then makes a mask of w x h whose sectors are all uniform 0; clip the whole
    // mask. A width or height <= 0 leaves it empty (0 x 0).
    void SetSize(int32_t w, int32_t h);
    // Releases the sectors and the span list: 0 x 0, clip 0, 0, -1, -1.
    void Free() noexcept;

    int16_t Across() const noexcept { return across_; }
    int16_t Down() const noexcept { return down_; }
    int32_t SectorCount() const noexcept { return int32_t(across_) * down_; }
    const Sector& SectorAt(int32_t index) const noexcept { return sectors_[index]; }
    Sector& SectorAt(int32_t index) noexcept { return sectors_[index]; }

    // Coverage of pixel (x, y), inside the mask; no check.
    uint8_t Get(int32_t x, int32_t y) const noexcept {
        const Sector& s = sectors_[(x >> 4) + (y >> 4) * across_];
        return s.data ? s.data[(y & 15) * SectorSide + (x & 15)] : s.value;
    }
    // Writes pixel (x, y), inside the mask; no check. A value other than a uniform sector's own gives
    // the sector its 256 bytes (filled with the old value) first.
    void Set(int32_t x, int32_t y, uint8_t coverage);

    // Rebuilds the span list: every maximal run of non-zero coverage, row by row, left to right.
    void BuildSpans();
    // The span list, or null until BuildSpans.
    const NList<Span>* Spans() const noexcept { return spans_.get(); }

    // Makes target (resized to the mask's size) a picture of colour: its blue, green and red, alpha
    // ((colour.alpha + 1) * coverage) >> 8.
    void ToBitmap(NBitmap& target, NColor colour) const;

    // Reads one mask in the library's mask format from the stream's position: header (int32 width,
    // int32 height, two int16 and two int32 fields that are ignored), one record per sector (int32
    // state 0 with an int32 whose low byte is the uniform value, or state 1 with 256 bytes) and the
    // terminator "MASK". Throws the stream's read error when the data ends early, or "Invalid file
    // contents. " followed by "Invalid alpha mask size.", "Invalid sector state." or "No alpha mask
    // terminator found." (code 256). A failure after the header leaves the mask at the header's size
    // with the sectors read so far (the caller discards it); one in the header leaves the mask as it
    // was. No span list is built.
    void Load(NStream& source);
    // Load from length bytes at data, read in place.
    void LoadFromMemory(const void* data, int32_t length);

private:
    std::unique_ptr<Sector[]> sectors_;
    int16_t across_ = 0;
    int16_t down_ = 0;
    std::unique_ptr<NList<Span>> spans_;
};
