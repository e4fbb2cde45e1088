#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/text/NString.h"
#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NColorModelTestSupport.h"

using namespace NColorModel;

namespace {

Px ToPx(const NColor& c) { return {c.blue, c.green, c.red, c.alpha}; }
NColor ToColor(const Px& p) { return NColor{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])}; }

// The pixel (b, g, r) rebuilt from hue h, saturation s and value v, alpha kept.
Px FromHSV(const Px& p, int h, int s, int v) {
    int r, g, b;
    RefFromHSV(h, s, v, r, g, b);
    return {b, g, r, p[3]};
}

Px Mix(const Px& n, const Px& p, int a) {
    Px out = p;
    for (int i = 0; i < 3; ++i) out[i] = (n[i] * a + p[i] * (255 - a)) >> 8;
    return out;
}

Px RefColorize(const Px& p, const Px& k) { return Mix(FromHSV(p, RefHue(k), RefSaturation(p), RefValue(p)), p, k[3]); }
Px RefTint(const Px& p, const Px& k) { return Mix(FromHSV(p, RefHue(k), RefSaturation(k), RefValue(p)), p, k[3]); }
Px RefSaturate(const Px& p, int offset, float factor) {
    const int s = offset + int(float(RefSaturation(p)) * factor);
    return FromHSV(p, RefHue(p), s < 0 ? 0 : s > 255 ? 255 : s, RefValue(p));
}
Px RefContrast(const Px& p, int contrast, int brightness) {
    Px out = p;
    for (int i = 0; i < 3; ++i) {
        const int v = brightness + contrast * (p[i] - 127) / 255 + 127;
        out[i] = v < 0 ? 0 : v > 255 ? 255 : v;
    }
    return out;
}

// Random pixels, every grey level and the pure hues: the transforms' corners.
std::vector<Px> SamplePixels() {
    std::vector<Px> pixels;
    for (int v = 0; v < 256; ++v) pixels.push_back({v, v, v, 255 - v});
    for (const Px& p : {Px{0, 0, 255, 255}, Px{0, 255, 0, 7}, Px{255, 0, 0, 128}, Px{100, 0, 255, 0}})
        pixels.push_back(p);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 4000; ++i) pixels.push_back({byte(random), byte(random), byte(random), byte(random)});
    return pixels;
}

// A bitmap one row high holding the pixels.
std::unique_ptr<NBitmap> BitmapOf(const std::vector<Px>& pixels) {
    auto bitmap = std::make_unique<NBitmap>(NVector2DT<int>{int32_t(pixels.size()), 1}, false);
    for (size_t i = 0; i < pixels.size(); ++i) bitmap->PixelAt(int32_t(i), 0) = ToColor(pixels[i]);
    return bitmap;
}

// Runs transform on a bitmap of the sample pixels and on an indexed bitmap whose palette holds the
// first 256 of them, and checks every pixel and palette entry against the model.
template <class Transform, class Model>
void ExpectModel(Transform transform, Model model, const char* what) {
    const std::vector<Px> pixels = SamplePixels();
    auto bitmap = BitmapOf(pixels);
    transform(*bitmap);
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(ToPx(bitmap->PixelAt(int32_t(i), 0)), model(pixels[i])) << what << ", pixel " << i;

    NColor palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = ToColor(pixels[pixels.size() - 1 - i]);
    NBitmap indexed;
    indexed.ResizeIndexed({3, 2}, palette);
    for (int i = 0; i < 6; ++i) indexed.IndexData()[i] = uint8_t(i * 40);
    transform(indexed);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(ToPx(indexed.Palette()[i]), model(pixels[pixels.size() - 1 - i])) << what << ", entry " << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indexed.IndexData()[i], i * 40) << "index data untouched";
}

TEST(NBitmapColor, ColorizeAndTintMatchThePerPixelModel) {
    for (const Px& k :
         {Px{0, 0, 255, 255}, Px{200, 40, 10, 128}, Px{30, 220, 90, 1}, Px{50, 50, 50, 255}, Px{255, 0, 100, 0}}) {
        ExpectModel([&](NBitmap& b) { b.Colorize(ToColor(k)); }, [&](const Px& p) { return RefColorize(p, k); },
                    "Colorize");
        ExpectModel([&](NBitmap& b) { b.Tint(ToColor(k)); }, [&](const Px& p) { return RefTint(p, k); }, "Tint");
    }
}

TEST(NBitmapColor, AGreyStaysGreyUnderColorizeButTakesTheTintsSaturation) {
    const NColor tint = NColor::FromRGBA(0, 0, 255, 255);
    NBitmap grey({1, 1}, false);
    grey.PixelAt(0, 0) = NColor::FromRGBA(120, 120, 120, 9);
    grey.Colorize(tint);
    EXPECT_EQ(grey.PixelAt(0, 0), NColor::FromRGBA(119, 119, 119, 9)) << "saturation 0: only the >> 8 rounding";
    grey.PixelAt(0, 0) = NColor::FromRGBA(120, 120, 120, 9);
    grey.Tint(tint);
    const NColor tinted = grey.PixelAt(0, 0);
    EXPECT_GT(tinted.blue, 100);
    EXPECT_LT(tinted.red, 5);
    EXPECT_EQ(tinted.alpha, 9);

    // Alpha 0 leaves every channel at (p * 255) >> 8.
    NBitmap bitmap({1, 1}, false);
    bitmap.PixelAt(0, 0) = NColor::FromRGBA(200, 1, 0, 77);
    bitmap.Colorize(NColor::FromRGBA(0, 255, 0, 0));
    EXPECT_EQ(bitmap.PixelAt(0, 0), NColor::FromRGBA(199, 0, 0, 77));
}

TEST(NBitmapColor, AdjustSaturationMatchesThePerPixelModel) {
    struct Case {
        int32_t offset;
        float factor;
    };
    for (const Case& c :
         {Case{0, 1.0f}, Case{-255, 1.0f}, Case{40, 0.5f}, Case{-30, 1.7f}, Case{0, 0.29f}, Case{300, 0.0f}}) {
        ExpectModel([&](NBitmap& b) { b.AdjustSaturation(c.offset, c.factor); },
                    [&](const Px& p) { return RefSaturate(p, c.offset, c.factor); }, "AdjustSaturation");
    }
    NBitmap bitmap({1, 1}, false);
    bitmap.PixelAt(0, 0) = NColor::FromRGBA(200, 100, 50, 3);
    bitmap.AdjustSaturation(-255, 1.0f);
    EXPECT_EQ(bitmap.PixelAt(0, 0), NColor::FromRGBA(200, 200, 200, 3)) << "offset -255 leaves grey";
}

TEST(NBitmapColor, AdjustSaturationLimitsFactorsOutsideEveryUsefulRange) {
    // Style files hand these in; each must give a defined result instead of an undefined conversion.
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        int32_t offset;
        float factor;
        int saturation;  // of a fully saturated red afterwards
    };
    for (const Case& c : {Case{0, 1e30f, 255}, Case{0, -1e30f, 0}, Case{INT32_MAX, 1e30f, 255},
                          Case{INT32_MIN, 0.0f, 0}, Case{17, std::nanf(""), 17}, Case{0, infinity, 0}}) {
        NBitmap bitmap({1, 1}, false);
        bitmap.PixelAt(0, 0) = NColor::FromRGBA(255, 0, 0, 255);
        bitmap.AdjustSaturation(c.offset, c.factor);
        EXPECT_EQ(bitmap.PixelAt(0, 0).Saturation(), RefSaturation(ToPx(bitmap.PixelAt(0, 0))));
        NColor expected = NColor::FromRGBA(0, 0, 0, 255);
        expected.FromHSV(0, uint8_t(c.saturation), 255);
        EXPECT_EQ(bitmap.PixelAt(0, 0), expected) << c.offset << " " << c.factor;
    }
}

TEST(NBitmapColor, ChangeContrastMatchesTheModelInsideTheClipRectangleOnly) {
    for (int32_t contrast : {255, 510, 0, 100, -255}) {
        for (int32_t brightness : {0, 40, -300}) {
            const std::vector<Px> pixels = SamplePixels();
            auto bitmap = BitmapOf(pixels);
            bitmap->SetClipRect(NRect{3, 0, int32_t(pixels.size()) - 5, 0});
            bitmap->ChangeContrast(contrast, brightness);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const bool inside = i >= 3 && i + 5 <= pixels.size();
                ASSERT_EQ(ToPx(bitmap->PixelAt(int32_t(i), 0)),
                          inside ? RefContrast(pixels[i], contrast, brightness) : pixels[i])
                    << contrast << " " << brightness << " pixel " << i;
            }
        }
    }
    // Contrast 2 of a style file is 510: 200 becomes 273, clamped to 255; 27 becomes -73, clamped to 0.
    NBitmap bitmap({1, 1}, false);
    bitmap.PixelAt(0, 0) = NColor::FromRGBA(200, 27, 127, 50);
    bitmap.ChangeContrast(510, 0);
    EXPECT_EQ(bitmap.PixelAt(0, 0), NColor::FromRGBA(255, 0, 127, 50));
    // Extreme values do not overflow.
    bitmap.PixelAt(0, 0) = NColor::FromRGBA(255, 0, 128, 1);
    bitmap.ChangeContrast(INT32_MAX, INT32_MAX);
    EXPECT_EQ(bitmap.PixelAt(0, 0), NColor::FromRGBA(255, 255, 255, 1));
    bitmap.ChangeContrast(INT32_MIN, INT32_MIN);
    EXPECT_EQ(bitmap.PixelAt(0, 0), NColor::FromRGBA(0, 0, 0, 1));

    NColor palette[256] = {};
    palette[0] = NColor::FromRGBA(200, 27, 0, 255);
    NBitmap indexed;
    indexed.ResizeIndexed({2, 2}, palette);
    indexed.ChangeContrast(510, 0);
    EXPECT_EQ(indexed.Palette()[0], palette[0]) << "the indexed form is left untouched";
    NBitmap empty;
    empty.ChangeContrast(510, 0);
}

TEST(NColorHex, FromHexStringTable) {
    struct Case {
        const char16_t* text;
        NColor expected;
    };
    const Case cases[] = {
        {u"FF000080", NColor::FromRGBA(255, 0, 0, 128)},
        {u"00FF00", NColor::FromRGBA(0, 255, 0, 255)},
        {u"-1", NColor::FromRGBA(255, 255, 255, 255)},
        {u"12345G", NColor::FromRGBA(0x01, 0x23, 0x45, 255)},
        {u"a0b1c2d3", NColor::FromRGBA(0xA0, 0xB1, 0xC2, 0xD3)},
        {u"-0000001", NColor::FromRGBA(255, 255, 255, 255)},
        {u"", NColor::FromRGBA(0, 0, 0, 255)},
        {u"xyz", NColor::FromRGBA(0, 0, 0, 255)},
        // Digits beyond the 32 bits shift out at the top: the low bytes are the last digits.
        {u"123456789ABC", NColor::FromRGBA(0x78, 0x9A, 0xBC, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NColor::FromHexString(NString(c.text)), c.expected) << NStringTestSupport::Escaped(NString(c.text));
    }
    EXPECT_EQ(NColor::FromHexString(NString("FF000080")), NColor::FromRGBA(255, 0, 0, 128)) << "8-bit text";
}

TEST(NColorHex, ToHexStringIsEightUpperCaseDigitsAndReadsBack) {
    EXPECT_EQ(NStringTestSupport::Escaped(NColor::FromRGBA(255, 0, 0, 255).ToHexString()), "FF0000FF");
    EXPECT_EQ(NStringTestSupport::Escaped(NColor::FromRGBA(1, 2, 0xAB, 0).ToHexString()), "0102AB00");
    NString text(u"old");
    EXPECT_EQ(&NColor::FromRGBA(0, 0, 0, 0).ToHexString(text), &text);
    EXPECT_EQ(NStringTestSupport::Escaped(text), "00000000");
    std::mt19937 random(3);
    for (int i = 0; i < 1000; ++i) {
        const NColor c = NColor::FromWord(uint32_t(random()));
        ASSERT_EQ(NColor::FromHexString(c.ToHexString()), c);
    }
}

}  // namespace
