#include "graphics/NColor.h"

#include "core/text/NString.h"
#include "graphics/NPixelOps.h"

uint8_t NColor::Value() const noexcept { return uint8_t(NPixelStep::Max3(blue, green, red)); }

uint8_t NColor::Saturation() const noexcept {
    const int32_t v = Value();
    const int32_t low = blue < green ? (blue < red ? blue : red) : (green < red ? green : red);
    return v == low ? 0 : uint8_t((v - low) * 255 / v);
}

uint8_t NColor::Hue() const noexcept {
    const int32_t high = Value();
    const int32_t low = blue < green ? (blue < red ? blue : red) : (green < red ? green : red);
    const int32_t d = high - low;
    if (d == 0) return 0;
    const int32_t b = blue, g = green, r = red;
    if (r == high) return uint8_t((g - b) * 255 / (6 * d));
    if (g == high) return uint8_t((b - r) * 255 / (6 * d) + 85);
    return uint8_t((r - g) * 255 / (6 * d) + 170);
}

void NColor::FromHSV(uint8_t hue, uint8_t saturation, uint8_t value) noexcept {
    if (saturation == 0) {
        blue = green = red = value;
        return;
    }
    const uint32_t q = hue * 6u;
    const uint32_t sector = q >> 8;
    const uint32_t f = q & 255;
    const uint32_t w = value + 1u;
    const uint8_t p = uint8_t(((255u - saturation) * w) >> 8);
    const uint8_t v = value;
    if (sector & 1) {
        const uint8_t down = uint8_t(((255u - (((saturation + 1u) * f) >> 8)) * w) >> 8);
        if (sector == 1)
            red = down, green = v, blue = p;
        else if (sector == 3)
            red = p, green = down, blue = v;
        else
            red = v, green = p, blue = down;
    } else {
        const uint8_t up = uint8_t(((255u - (((255u - f) * (saturation + 1u)) >> 8)) * w) >> 8);
        if (sector == 0)
            red = v, green = up, blue = p;
        else if (sector == 2)
            red = p, green = v, blue = up;
        else
            red = up, green = p, blue = v;
    }
}

NColor NColor::FromHexString(const NString& text) noexcept {
    const int32_t length = text.Length();
    int32_t i = 0;
    uint32_t sign = 1;
    if (i < length && text[i] == u'-') {
        sign = uint32_t(-1);
        ++i;
    }
    uint32_t n = 0;
    for (; i < length; ++i) {
        const char16_t c = text[i];
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        n = n * 16 + digit;
    }
    n *= sign;
    if (length == 8) return FromRGBA(uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n));
    return FromRGBA(uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 255);
}

NString& NColor::ToHexString(NString& text) const {
    const uint32_t rgba = uint32_t(red) << 24 | uint32_t(green) << 16 | uint32_t(blue) << 8 | alpha;
    return NString::FromUnsigned(text, rgba, 16, 8, u'0');
}

NString NColor::ToHexString() const {
    NString text;
    return ToHexString(text);
}
