#include "graphics/bitmaps/NAlphaMask.h"

#include <cstring>
#include <new>

#include "core/NFailure.h"
#include "graphics/bitmaps/NBitmap.h"

NAlphaMask::~NAlphaMask() { Free(); }

void NAlphaMask::Free() noexcept {
    ClearCacheSlots();
    sectors_.reset();
    spans_.reset();
    across_ = 0;
    down_ = 0;
    width_ = 0;
    height_ = 0;
    clip_ = NRect{};
}

void NAlphaMask::SetSize(int32_t w, int32_t h) {
    Free();
    if (w <= 0 || h <= 0) return;
    if (w > MaxSide || h > MaxSide || int64_t(w) * h > INT32_MAX) NThrowOutOfMemory();
    const int32_t across = (w + 15) >> 4;
    const int32_t down = (h + 15) >> 4;
    Sector* sectors = new (std::nothrow) Sector[size_t(across) * down];
    if (sectors == nullptr) NThrowOutOfMemory();
    sectors_.reset(sectors);
    across_ = int16_t(across);
    down_ = int16_t(down);
    width_ = w;
    height_ = h;
    ResetClipRect();
}

void NAlphaMask::Set(int32_t x, int32_t y, uint8_t coverage) {
    ClearCacheSlots();
    Sector& s = sectors_[(x >> 4) + (y >> 4) * across_];
    if (!s.data) {
        if (coverage == s.value) return;
        // Out of memory is the library's failure, as in SetSize, not the standard one.
        uint8_t* data = new (std::nothrow) uint8_t[SectorBytes];
        if (data == nullptr) NThrowOutOfMemory();
        s.data.reset(data);
        std::memset(s.data.get(), s.value, SectorBytes);
    }
    s.data[(y & 15) * SectorSide + (x & 15)] = coverage;
}

void NAlphaMask::BuildSpans() {
    spans_ = std::make_unique<NList<Span>>();
    for (int32_t y = 0; y < height_; ++y) {
        int32_t x = 0;
        while (x < width_) {
            if (Get(x, y) == 0) {
                ++x;
                continue;
            }
            const int32_t first = x;
            while (x < width_ && Get(x, y) != 0) ++x;
            spans_->Add(Span{y, first, x - 1});
        }
    }
}

void NAlphaMask::ToBitmap(NBitmap& target, NColor colour) const {
    target.Resize({width_, height_}, true);
    if (target.Pixels() == nullptr) return;
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            target.PixelAt(x, y) =
                NColor{colour.blue, colour.green, colour.red, uint8_t(((colour.alpha + 1u) * Get(x, y)) >> 8)};
        }
    }
}
