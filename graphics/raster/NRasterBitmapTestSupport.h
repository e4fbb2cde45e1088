#pragma once
// The bridge between the reference rasteriser's plain pictures and the pixel model the kernels draw into:
// loading a picture into a bitmap or a mask, reading a bitmap back, and the comparisons and maps the
// kernels' tests print.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/raster/NRasterAccess.h"
#include "graphics/raster/NRasterTestSupport.h"

namespace NRasterBitmapTestSupport {
using NRasterTestSupport::RefImage;
using NRasterTestSupport::RefMask;
using NRasterTestSupport::RefRect;

// A bitmap of the picture's size, pixels and clip rectangle.
inline void Load(NBitmap& bitmap, const RefImage& img) {
    bitmap.Resize({img.width, img.height}, false);
    for (size_t i = 0; i < img.pixels.size(); ++i) bitmap.Pixels()[i] = NColor::FromWord(img.pixels[i]);
    bitmap.SetClipRect(NRect{static_cast<int32_t>(img.clip.left), static_cast<int32_t>(img.clip.top),
                             static_cast<int32_t>(img.clip.right), static_cast<int32_t>(img.clip.bottom)});
}

inline std::vector<uint32_t> PixelsOf(const NBitmap& bitmap) {
    std::vector<uint32_t> words;
    const NColor* px = bitmap.Pixels();
    for (int64_t i = 0; px != nullptr && i < int64_t(bitmap.Width()) * bitmap.Height(); ++i)
        words.push_back(px[i].Word());
    return words;
}

// A mask of the picture's bytes: sectors whose bytes are all equal stay uniform (no byte block), the
// others get their blocks; the run list only when the picture is drawn through runs.
inline void LoadMask(NAlphaMask& mask, const RefMask& m) {
    mask.SetSize(m.width, m.height);
    for (int32_t sy = 0; sy < mask.Down(); ++sy)
        for (int32_t sx = 0; sx < mask.Across(); ++sx) {
            const int32_t x0 = sx * 16, y0 = sy * 16;
            const int32_t x1 = std::min(x0 + 16, m.width), y1 = std::min(y0 + 16, m.height);
            const int first = m.At(x0, y0);
            bool uniform = true;
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) uniform = uniform && m.At(x, y) == first;
            if (uniform) {
                mask.SectorAt(sx + sy * mask.Across()).value = static_cast<uint8_t>(first);
                continue;
            }
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) mask.Set(x, y, static_cast<uint8_t>(m.At(x, y)));
        }
    if (m.runs) mask.BuildSpans();
}

inline NColorOp OpOf(int op) { return static_cast<NColorOp>(op); }
inline NRect ToRect(const RefRect& r) {
    return NRect{static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
                 static_cast<int32_t>(r.bottom)};
}
inline NColor ColorOf(uint32_t c) { return NColor::FromWord(c); }
// A colour carrying only an opacity, as the blits take it.
inline NColor Opacity(int g) { return ColorOf(static_cast<uint32_t>(g) << 24); }

// Word-by-word equality of the whole bitmap, guard pixels included; names the first differing pixel.
inline ::testing::AssertionResult Same(const NBitmap& bitmap, const RefImage& want) {
    const std::vector<uint32_t> got = PixelsOf(bitmap);
    if (got.size() != want.pixels.size()) return ::testing::AssertionFailure() << "size differs";
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want.pixels[i]) {
            const int64_t x = static_cast<int64_t>(i) % want.width, y = static_cast<int64_t>(i) / want.width;
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ")" << (want.InClip(x, y) ? "" : " outside the clip rectangle")
                   << ": 0x" << std::hex << got[i] << ", expected 0x" << want.pixels[i] << std::dec;
        }
    return ::testing::AssertionSuccess();
}

// Per pixel of a bitmap that started black and transparent: -1 where it is still 0, else its alpha byte
// (the coverage, for a figure drawn with Copy and an opaque colour).
inline std::vector<std::vector<int>> CoverageMap(const NBitmap& bitmap) {
    const std::vector<uint32_t> px = PixelsOf(bitmap);
    const size_t w = static_cast<size_t>(bitmap.Width());
    std::vector<std::vector<int>> map;
    for (size_t i = 0; i < px.size(); i += w) {
        std::vector<int> row;
        for (size_t x = 0; x < w; ++x) row.push_back(px[i + x] == 0 ? -1 : static_cast<int>(px[i + x] >> 24));
        map.push_back(row);
    }
    return map;
}

// Per pixel of a bitmap that started black: '.' where its blue byte is 0, else that byte as a digit (the
// number of visits, for a figure drawn with AddAndOverflow of blue 1).
inline std::vector<std::string> VisitMap(const NBitmap& bitmap) {
    const std::vector<uint32_t> px = PixelsOf(bitmap);
    const size_t w = static_cast<size_t>(bitmap.Width());
    std::vector<std::string> map;
    for (size_t i = 0; i < px.size(); i += w) {
        std::string row;
        for (size_t x = 0; x < w; ++x) {
            const uint32_t n = px[i + x] & 255u;
            row += n == 0 ? '.' : (n < 10 ? static_cast<char>('0' + n) : '*');
        }
        map.push_back(row);
    }
    return map;
}
}  // namespace NRasterBitmapTestSupport
