#pragma once
// A bitmap drawer that answers the style queries of rich text without a style, for the benchmarks and
// the fuzz harness: the caller's fonts, colours by index, one square icon for every standard icon and
// bitmap, metric m answered as m, no scaling, the enabled state at full alpha.

#include <array>
#include <cstdint>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/text/NFont.h"

namespace NSTMLDrawerSupport {

class StyleDrawer : public NDrawerToNBitmap {
public:
    static constexpr int32_t IconSide = 8;

    // fonts[i] answers font i (the fonts stay the caller's); -1 and unknown numbers take fonts[0].
    StyleDrawer(NBitmap& target, const std::array<NFont*, 8>& fonts)
        : NDrawerToNBitmap(target), fonts_(fonts), icon_(NVector2DT<int>{IconSide, IconSide}, false) {
        for (int32_t y = 0; y < IconSide; ++y)
            for (int32_t x = 0; x < IconSide; ++x) icon_.PixelAt(x, y) = NColor{200, 40, 40, 255};
    }

    NFont& GetFont(int32_t index) override { return *fonts_[index >= 0 && index < 8 ? index : 0]; }
    NColor GetColor(int32_t index) override { return NColor{uint8_t(index * 30), 40, 50, 255}; }
    NColor GetRawColor(int32_t index) override { return GetColor(index); }
    NBitmap& GetStyleBitmap(int32_t) override { return icon_; }
    NBitmap& GetStyleExtraBitmap(int32_t) override { return icon_; }
    uint32_t GetStateAlpha() override { return 255; }
    int32_t ScaleX(int32_t value) override { return value; }
    int32_t ScaleY(int32_t value) override { return value; }
    int32_t GetMetric(int32_t index) override { return index; }
    uint8_t GetFlags() override { return 1; }
    void SetFlags(int32_t) override {}

private:
    std::array<NFont*, 8> fonts_;
    NBitmap icon_;
};

}  // namespace NSTMLDrawerSupport
