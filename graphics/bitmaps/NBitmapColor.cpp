#include <cmath>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NPixelOps.h"

namespace {
// Applies step to every pixel of the 32-bit form, or to every palette entry of the indexed form.
template <class Step>
void ForEachColor(NBitmap& bitmap, Step step) noexcept {
    bitmap.ClearCacheSlots();
    if (bitmap.IsIndexed()) {
        NColor* palette = bitmap.Palette();
        for (int32_t i = 0; i < NBitmap::PaletteSize; ++i) step(palette[i]);
        return;
    }
    NColor* pixels = bitmap.Pixels();
    if (pixels == nullptr) return;
    const size_t count = size_t(bitmap.Width()) * size_t(bitmap.Height());
    for (size_t i = 0; i < count; ++i) step(pixels[i]);
}

}  // namespace

void NBitmap::Colorize(const NColor& colour) noexcept {
    ForEachColor(*this, [&](NColor& p) { NPixelStep::Color(p, colour, colour.alpha); });
}

void NBitmap::Tint(const NColor& colour) noexcept {
    ForEachColor(*this, [&](NColor& p) { NPixelStep::Tint(p, colour, colour.alpha); });
}

void NBitmap::AdjustSaturation(int32_t offset, float factor) noexcept {
    // The product is formed in single precision, as the style files' factor is a float. It comes
    // from those files, so a value out of every useful range, or no number at all, is limited before
    // the float-to-integer conversion, whose result would otherwise be undefined.
    const float f = std::isfinite(factor) ? factor : 0.0f;
    ForEachColor(*this, [&](NColor& p) {
        float scaled = float(p.Saturation()) * f;
        if (scaled < -1024.0f) scaled = -1024.0f;
        if (scaled > 1024.0f) scaled = 1024.0f;
        const int64_t s = int64_t(offset) + int64_t(scaled);
        p.FromHSV(p.Hue(), uint8_t(s < 0 ? 0 : s > 255 ? 255 : s), p.Value());
    });
}

void NBitmap::ChangeContrast(int32_t contrast, int32_t brightness) noexcept {
    if (IsIndexed() || Pixels() == nullptr) return;
    ClearCacheSlots();
    const NRect clip = ClipRect();
    const int32_t left = clip.left < 0 ? 0 : clip.left;
    const int32_t top = clip.top < 0 ? 0 : clip.top;
    const int32_t right = clip.right >= width_ ? width_ - 1 : clip.right;
    const int32_t bottom = clip.bottom >= height_ ? height_ - 1 : clip.bottom;
    // 64 bits: contrast and brightness come from style files and may be anything.
    auto channel = [&](uint8_t v) {
        const int64_t n = int64_t(brightness) + int64_t(contrast) * (int32_t(v) - 127) / 255 + 127;
        return uint8_t(n < 0 ? 0 : n > 255 ? 255 : n);
    };
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            NColor& p = PixelAt(x, y);
            p.blue = channel(p.blue);
            p.green = channel(p.green);
            p.red = channel(p.red);
        }
    }
}
