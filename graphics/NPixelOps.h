#pragma once
// The pixel arithmetic of every colour operation: the one place where a colour (or a source pixel) is
// combined with a target pixel. Every raster kernel applies these steps, inline through the templates
// below with the operation fixed outside its pixel loop, or through the named per-pixel routines.
//
// All arithmetic is on integers: ">> 8" divides by 256 rounding down (never a division by 255), "/"
// truncates toward zero. For one channel x of the target and the same channel c of the operand, with
// the effective alpha a, the blend step is (t * a + x * (255 - a)) >> 8; it lowers any non-zero channel
// by one even at a = 255 or a = 0 (opaque white over black gives 254). Blue, green and red are handled
// alike and independently, except by Lighten, Darken and Color, which read the whole pixel first. The
// target alpha is kept by every operation except Copy (set to a) and Overlay (accumulated).

#include <cstdint>

#include "graphics/NColor.h"

class NBitmap;

// The effective alpha of an operand: ((alpha + 1) * weight) >> 8. A colour drawn with coverage weight
// (255 for solid shapes) or a source pixel drawn with a global alpha; with weight 255 it equals alpha.
constexpr uint32_t EffectiveAlpha(uint32_t alpha, uint32_t weight) noexcept { return ((alpha + 1) * weight) >> 8; }

namespace NPixelStep {
constexpr uint8_t Blend(uint32_t target, uint32_t x, uint32_t a) noexcept {
    return uint8_t((target * a + x * (255 - a)) >> 8);
}
constexpr uint32_t Max3(uint32_t a, uint32_t b, uint32_t c) noexcept {
    const uint32_t m = a > b ? a : b;
    return m > c ? m : c;
}
constexpr uint8_t ClampByte(int32_t v) noexcept { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Lighten and Darken: the brightest channel D of the pixel moves to n, the others scale with it (hue
// kept); a black pixel becomes the grey n.
inline void ScaleBrightness(NColor& p, uint32_t d, uint32_t n) noexcept {
    if (d == 0) {
        p.blue = p.green = p.red = uint8_t(n);
    } else {
        p.blue = uint8_t(p.blue * n / d);
        p.green = uint8_t(p.green * n / d);
        p.red = uint8_t(p.red * n / d);
    }
}
inline uint8_t IncContrast(uint32_t x, uint32_t c) noexcept {
    return ClampByte((int32_t(4335 - 16 * c) * (int32_t(x) - 127)) / 255 + 127);
}
inline uint8_t DecContrast(uint32_t x, uint32_t c) noexcept {
    return ClampByte(((int32_t(x) - 127) * int32_t(c)) / 255 + 127);
}
inline uint8_t LightenByContrast(uint32_t x, uint32_t c, uint32_t a) noexcept {
    const uint32_t k = (a * (c + 1)) >> 8;
    if (k == 255) return 255;
    const uint32_t v = x * 255 / (255 - k);
    return uint8_t(v > 255 ? 255 : v);
}
inline uint8_t DarkenByContrast(uint32_t x, uint32_t c, uint32_t a) noexcept {
    const uint32_t k = (a * (256 - c)) >> 8;
    if (k == 255) return 0;
    return ClampByte(((int32_t(x) - int32_t(k)) * 255) / int32_t(255 - k));
}
// Color: the operand's hue with the pixel's saturation and value, blended by a; alpha kept.
void Color(NColor& p, const NColor& c, uint32_t a) noexcept;
// Tint: the operand's hue and saturation with the pixel's value, blended by a; alpha kept. Unlike Color
// it gives a grey pixel the operand's saturation.
void Tint(NColor& p, const NColor& c, uint32_t a) noexcept;
}  // namespace NPixelStep

// Applies operation Op to pixel p with operand c (a colour or a source pixel) at effective alpha a
// (0 to 255). None changes nothing; AddAndOverflow ignores a.
// The operand is taken by value: a copy cannot alias the pixel, so the compiler keeps it in registers.
template <NColorOp Op>
inline void ColorOpStep(NColor& p, const NColor c, uint32_t a) noexcept {
    using namespace NPixelStep;
    if constexpr (Op == NColorOp::Alphablend) {
        p.blue = Blend(c.blue, p.blue, a);
        p.green = Blend(c.green, p.green, a);
        p.red = Blend(c.red, p.red, a);
    } else if constexpr (Op == NColorOp::Modulate) {
        p.blue = Blend(((p.blue + 1u) * c.blue) >> 8, p.blue, a);
        p.green = Blend(((p.green + 1u) * c.green) >> 8, p.green, a);
        p.red = Blend(((p.red + 1u) * c.red) >> 8, p.red, a);
    } else if constexpr (Op == NColorOp::Copy) {
        p = NColor{c.blue, c.green, c.red, uint8_t(a)};
    } else if constexpr (Op == NColorOp::Overlay) {
        if (p.alpha == 0) {
            p = NColor{c.blue, c.green, c.red, uint8_t(a)};
        } else {
            p.blue = Blend(c.blue, p.blue, a);
            p.green = Blend(c.green, p.green, a);
            p.red = Blend(c.red, p.red, a);
            const uint32_t sum = p.alpha + a;
            p.alpha = uint8_t(sum > 255 ? 255 : sum);
        }
    } else if constexpr (Op == NColorOp::Color) {
        NPixelStep::Color(p, c, a);
    } else if constexpr (Op == NColorOp::Invert) {
        p.blue = Blend(255u - p.blue, p.blue, a);
        p.green = Blend(255u - p.green, p.green, a);
        p.red = Blend(255u - p.red, p.red, a);
    } else if constexpr (Op == NColorOp::Add || Op == NColorOp::Subtract) {
        const uint32_t kb = (a * (c.blue + 1u)) >> 8;
        const uint32_t kg = (a * (c.green + 1u)) >> 8;
        const uint32_t kr = (a * (c.red + 1u)) >> 8;
        if constexpr (Op == NColorOp::Add) {
            p.blue = uint8_t(p.blue + kb > 255 ? 255 : p.blue + kb);
            p.green = uint8_t(p.green + kg > 255 ? 255 : p.green + kg);
            p.red = uint8_t(p.red + kr > 255 ? 255 : p.red + kr);
        } else {
            p.blue = uint8_t(p.blue > kb ? p.blue - kb : 0);
            p.green = uint8_t(p.green > kg ? p.green - kg : 0);
            p.red = uint8_t(p.red > kr ? p.red - kr : 0);
        }
    } else if constexpr (Op == NColorOp::Lighten) {
        const uint32_t k = (a * (Max3(c.blue, c.green, c.red) + 1)) >> 8;
        const uint32_t d = Max3(p.blue, p.green, p.red);
        ScaleBrightness(p, d, d + k > 255 ? 255 : d + k);
    } else if constexpr (Op == NColorOp::Darken) {
        const uint32_t k = (a * (256 - Max3(c.blue, c.green, c.red))) >> 8;
        const uint32_t d = Max3(p.blue, p.green, p.red);
        ScaleBrightness(p, d, d > k ? d - k : 0);
    } else if constexpr (Op == NColorOp::Difference) {
        p.blue = Blend(c.blue > p.blue ? c.blue - p.blue : 0u, p.blue, a);
        p.green = Blend(c.green > p.green ? c.green - p.green : 0u, p.green, a);
        p.red = Blend(c.red > p.red ? c.red - p.red : 0u, p.red, a);
    } else if constexpr (Op == NColorOp::IncContrast) {
        p.blue = Blend(IncContrast(p.blue, c.blue), p.blue, a);
        p.green = Blend(IncContrast(p.green, c.green), p.green, a);
        p.red = Blend(IncContrast(p.red, c.red), p.red, a);
    } else if constexpr (Op == NColorOp::DecContrast) {
        p.blue = Blend(DecContrast(p.blue, c.blue), p.blue, a);
        p.green = Blend(DecContrast(p.green, c.green), p.green, a);
        p.red = Blend(DecContrast(p.red, c.red), p.red, a);
    } else if constexpr (Op == NColorOp::LightenByContrast) {
        p.blue = LightenByContrast(p.blue, c.blue, a);
        p.green = LightenByContrast(p.green, c.green, a);
        p.red = LightenByContrast(p.red, c.red, a);
    } else if constexpr (Op == NColorOp::DarkenByContrast) {
        p.blue = DarkenByContrast(p.blue, c.blue, a);
        p.green = DarkenByContrast(p.green, c.green, a);
        p.red = DarkenByContrast(p.red, c.red, a);
    } else if constexpr (Op == NColorOp::AddAndOverflow) {
        p.blue = uint8_t(p.blue + c.blue);
        p.green = uint8_t(p.green + c.green);
        p.red = uint8_t(p.red + c.red);
    }
}

// Plot form: a colour drawn with coverage weight (0 to 255; 255 for solid shapes, the coverage of
// anti-aliased edges, the byte of a mask or glyph).
template <NColorOp Op>
inline void PlotPixel(NColor& p, const NColor colour, uint32_t weight) noexcept {
    ColorOpStep<Op>(p, colour, EffectiveAlpha(colour.alpha, weight));
}
// Blit form: a source pixel drawn with the global alpha g of a bitmap-to-bitmap call. (The drawer's
// bit-block copy with Copy moves source pixels unchanged instead, ignoring g: its own short cut.)
template <NColorOp Op>
inline void BlitPixel(NColor& p, const NColor source, uint32_t globalAlpha) noexcept {
    ColorOpStep<Op>(p, source, EffectiveAlpha(source.alpha, globalAlpha));
}

// The same with the operation chosen at run time (one switch per call: for single pixels and tests,
// not for pixel loops). Values outside 1 to 16 change nothing.
void ColorOpStep(NColorOp op, NColor& p, const NColor& c, uint32_t a) noexcept;
void PlotPixel(NColorOp op, NColor& p, const NColor& colour, uint32_t weight) noexcept;
void BlitPixel(NColorOp op, NColor& p, const NColor& source, uint32_t globalAlpha) noexcept;

// The named per-pixel routines the kernels share out of line. Plot routines: colour and coverage
// applied to pixel (x, y) of target. Blit routines: colour's alpha byte is the global alpha g (its
// other bytes are not read); source is the caller's own copy of the source pixel, whose alpha byte is
// replaced by the effective alpha before the step. None clips: (x, y) lies inside the target's clip
// rectangle.
// clang-format off
#define QD_PLOT_PIXEL_ROUTINES(X) \
    X(Alphablend) \
    X(Modulate) \
    X(Overlay) \
    X(Color) \
    X(Invert) \
    X(Add) \
    X(Subtract) \
    X(Lighten) \
    X(Darken) \
    X(Difference) \
    X(IncContrast) \
    X(DecContrast) \
    X(LightenByContrast) \
    X(DarkenByContrast)
// clang-format on
#define QD_BLIT_PIXEL_ROUTINES(X) \
    X(Difference) X(Color) X(Lighten) X(Darken) X(IncContrast) X(DecContrast) X(LightenByContrast) X(DarkenByContrast)
#define QD_DECLARE_PLOT_PIXEL(Name) \
    void PlotPixel##Name(const NColor* colour, NBitmap& target, int32_t x, int32_t y, uint8_t coverage) noexcept;
#define QD_DECLARE_BLIT_PIXEL(Name) \
    void BlitPixel##Name(const NColor* colour, NBitmap& target, int32_t x, int32_t y, NColor* source) noexcept;
QD_PLOT_PIXEL_ROUTINES(QD_DECLARE_PLOT_PIXEL)
QD_BLIT_PIXEL_ROUTINES(QD_DECLARE_BLIT_PIXEL)
#undef QD_DECLARE_PLOT_PIXEL
#undef QD_DECLARE_BLIT_PIXEL
