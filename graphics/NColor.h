#pragma once
// NColor: one pixel of the drawing layer, and the colour operations that combine a colour with a pixel.
//
// Four unsigned bytes in memory order blue, green, red, alpha, so that a pixel read as a little-endian
// 32-bit word is 0xAARRGGBB. Alpha 255 is opaque, 0 transparent; colours are straight (never
// premultiplied). Bitmaps store their pixels as arrays of NColor.

#include <cstdint>

class NString;

struct NColor {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t alpha = 0;

    // The colour of a 0xAARRGGBB word, and back.
    static constexpr NColor FromWord(uint32_t argb) noexcept {
        return NColor{uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
    }
    constexpr uint32_t Word() const noexcept {
        return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | uint32_t(alpha) << 24;
    }
    static constexpr NColor FromRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) noexcept {
        return NColor{b, g, r, a};
    }

    // The 8-bit HSV view of blue, green and red shared by the colour operations, the bitmap colour
    // transforms and the colour editors.
    // Value: the largest channel.
    uint8_t Value() const noexcept;
    // Saturation: 0 for a grey, else (largest - smallest) * 255 / largest, truncated.
    uint8_t Saturation() const noexcept;
    // Hue on a circle of 256 steps (red 0, green 85, blue 170): 0 for a grey; otherwise, testing red
    // first, then green, (g - b) * 255 / (6 d), (b - r) * 255 / (6 d) + 85 or (r - g) * 255 / (6 d) + 170
    // with d = largest - smallest, signed divisions truncating toward zero, kept modulo 256.
    uint8_t Hue() const noexcept;
    // Sets blue, green and red from hue, saturation and value by the library's six-sector integer
    // conversion; the alpha byte is left alone. Saturation 0 gives the grey of the value.
    void FromHSV(uint8_t hue, uint8_t saturation, uint8_t value) noexcept;

    // The colour of a hexadecimal text, as style files, presets and the clipboard write colours: an
    // optional leading '-' negates the number, then hexadecimal digits of either case are read up to the
    // first other character (the rest is ignored; the number wraps modulo 2^32). A text of exactly eight
    // characters, sign included, is RRGGBBAA; any other length is RRGGBB with alpha 255. Never fails: a
    // text without digits is opaque black.
    static NColor FromHexString(const NString& text) noexcept;
    // Writes the colour into text as eight upper-case hexadecimal digits RRGGBBAA; returns text.
    NString& ToHexString(NString& text) const;
    NString ToHexString() const;

    friend bool operator==(const NColor&, const NColor&) = default;
};
static_assert(sizeof(NColor) == 4, "a pixel is four bytes");

// How a drawn colour (or a source pixel) is combined with the pixel already in the target. Drawing
// calls accept None to AddAndOverflow; None, and any other value, draws nothing.
enum class NColorOp : int32_t {
    None = 0,
    Alphablend = 1,          // colour laid over the pixel by its alpha
    Modulate = 2,            // pixel multiplied by the colour
    Copy = 3,                // colour, with its effective alpha, replaces the pixel
    Overlay = 4,             // alpha blend that also accumulates the target's alpha
    Color = 5,               // the colour's hue with the pixel's saturation and value
    Invert = 6,              // pixel inverted, by the colour's alpha
    Add = 7,                 // colour added, saturating
    Subtract = 8,            // colour subtracted, saturating
    Lighten = 9,             // brightest channel raised, hue kept
    Darken = 10,             // brightest channel lowered, hue kept
    Difference = 11,         // colour minus pixel, clamped at 0
    IncContrast = 12,        // contrast around 127 raised
    DecContrast = 13,        // contrast around 127 lowered
    LightenByContrast = 14,  // colour dodge
    DarkenByContrast = 15,   // colour burn
    AddAndOverflow = 16,     // colour added modulo 256, no alpha
};
// One past the last operation: the drawing calls accept values 1 to NColorOpCount - 1.
inline constexpr int32_t NColorOpCount = 17;

// True for the operations the drawing calls carry out (Alphablend to AddAndOverflow).
constexpr bool IsDrawingColorOp(NColorOp op) noexcept { return int32_t(op) >= 1 && int32_t(op) < NColorOpCount; }
