#include "graphics/NPixelOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NColorModelTestSupport.h"

namespace {

// An independent model of the colour operations, written channel by channel from the rule table:
// d is the target pixel (b, g, r, a), s the operand, a the effective alpha.
using NColorModel::Px;
using NColorModel::RefFromHSV;
using NColorModel::RefHue;

int Floor8(int v) { return v >> 8; }  // every operand is non-negative where it is used
int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
int Mix(int n, int d, int a) { return Floor8(n * a + d * (255 - a)); }

Px RefOp(int op, Px d, const Px& s, int a) {
    Px out = d;
    const int v = std::max({d[0], d[1], d[2]});
    const int m = std::max({s[0], s[1], s[2]});
    for (int i = 0; i < 3; ++i) {
        const int D = d[i], S = s[i];
        switch (op) {
        case 1: out[i] = Mix(S, D, a); break;
        case 2: out[i] = Floor8(D * (255 - a) + Floor8((D + 1) * S) * a); break;
        case 3: out[i] = S; break;
        case 4: out[i] = d[3] == 0 ? S : Mix(S, D, a); break;
        case 6: out[i] = Mix(255 - D, D, a); break;
        case 7: out[i] = std::min(D + Floor8(a * (S + 1)), 255); break;
        case 8: out[i] = std::max(D - Floor8(a * (S + 1)), 0); break;
        case 9:
        case 10: {
            const int w = op == 9 ? std::min(v + Floor8(a * (m + 1)), 255) : std::max(v - Floor8(a * (256 - m)), 0);
            out[i] = v > 0 ? D * w / v : w;
            break;
        }
        case 11: out[i] = Mix(std::max(S - D, 0), D, a); break;
        case 12: out[i] = Mix(Clamp(127 + (4335 - 16 * S) * (D - 127) / 255), D, a); break;
        case 13: out[i] = Mix(Clamp(127 + (D - 127) * S / 255), D, a); break;
        case 14: {
            const int l = Floor8(a * (S + 1));
            out[i] = l == 255 ? 255 : std::min(D * 255 / (255 - l), 255);
            break;
        }
        case 15: {
            const int k = Floor8(a * (256 - S));
            out[i] = k == 255 ? 0 : Clamp((D - k) * 255 / (255 - k));
            break;
        }
        case 16: out[i] = (D + S) % 256; break;
        default: break;
        }
    }
    if (op == 5) {
        const int lo = std::min({d[0], d[1], d[2]});
        const int sat = v == lo ? 0 : (v - lo) * 255 / v;
        int r, g, b;
        RefFromHSV(RefHue(s), sat, v, r, g, b);
        out[0] = Mix(b, d[0], a);
        out[1] = Mix(g, d[1], a);
        out[2] = Mix(r, d[2], a);
    }
    if (op == 3) out[3] = a;
    if (op == 4) out[3] = d[3] == 0 ? a : std::min(d[3] + a, 255);
    return out;
}

NColor PixelToColor(const Px& p) { return NColor{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])}; }
Px ColorToPx(const NColor& c) { return {c.blue, c.green, c.red, c.alpha}; }

// Every form of an operation: the templates, the run-time switch and the named routines on a bitmap.
template <NColorOp Op>
void PlotTemplate(NColor& p, const NColor& c, uint32_t w) {
    PlotPixel<Op>(p, c, w);
}
template <NColorOp Op>
void BlitTemplate(NColor& p, const NColor& c, uint32_t g) {
    BlitPixel<Op>(p, c, g);
}
using PixelFn = void (*)(NColor&, const NColor&, uint32_t);
constexpr PixelFn plotTemplates[NColorOpCount] = {PlotTemplate<NColorOp::None>,
                                                  PlotTemplate<NColorOp::Alphablend>,
                                                  PlotTemplate<NColorOp::Modulate>,
                                                  PlotTemplate<NColorOp::Copy>,
                                                  PlotTemplate<NColorOp::Overlay>,
                                                  PlotTemplate<NColorOp::Color>,
                                                  PlotTemplate<NColorOp::Invert>,
                                                  PlotTemplate<NColorOp::Add>,
                                                  PlotTemplate<NColorOp::Subtract>,
                                                  PlotTemplate<NColorOp::Lighten>,
                                                  PlotTemplate<NColorOp::Darken>,
                                                  PlotTemplate<NColorOp::Difference>,
                                                  PlotTemplate<NColorOp::IncContrast>,
                                                  PlotTemplate<NColorOp::DecContrast>,
                                                  PlotTemplate<NColorOp::LightenByContrast>,
                                                  PlotTemplate<NColorOp::DarkenByContrast>,
                                                  PlotTemplate<NColorOp::AddAndOverflow>};
constexpr PixelFn blitTemplates[NColorOpCount] = {BlitTemplate<NColorOp::None>,
                                                  BlitTemplate<NColorOp::Alphablend>,
                                                  BlitTemplate<NColorOp::Modulate>,
                                                  BlitTemplate<NColorOp::Copy>,
                                                  BlitTemplate<NColorOp::Overlay>,
                                                  BlitTemplate<NColorOp::Color>,
                                                  BlitTemplate<NColorOp::Invert>,
                                                  BlitTemplate<NColorOp::Add>,
                                                  BlitTemplate<NColorOp::Subtract>,
                                                  BlitTemplate<NColorOp::Lighten>,
                                                  BlitTemplate<NColorOp::Darken>,
                                                  BlitTemplate<NColorOp::Difference>,
                                                  BlitTemplate<NColorOp::IncContrast>,
                                                  BlitTemplate<NColorOp::DecContrast>,
                                                  BlitTemplate<NColorOp::LightenByContrast>,
                                                  BlitTemplate<NColorOp::DarkenByContrast>,
                                                  BlitTemplate<NColorOp::AddAndOverflow>};

using PlotRoutine = void (*)(const NColor*, NBitmap&, int32_t, int32_t, uint8_t) noexcept;
using BlitRoutine = void (*)(const NColor*, NBitmap&, int32_t, int32_t, NColor*) noexcept;
const PlotRoutine plotRoutines[NColorOpCount] = {nullptr,
                                                 PlotPixelAlphablend,
                                                 PlotPixelModulate,
                                                 nullptr,
                                                 PlotPixelOverlay,
                                                 PlotPixelColor,
                                                 PlotPixelInvert,
                                                 PlotPixelAdd,
                                                 PlotPixelSubtract,
                                                 PlotPixelLighten,
                                                 PlotPixelDarken,
                                                 PlotPixelDifference,
                                                 PlotPixelIncContrast,
                                                 PlotPixelDecContrast,
                                                 PlotPixelLightenByContrast,
                                                 PlotPixelDarkenByContrast,
                                                 nullptr};
const BlitRoutine blitRoutines[NColorOpCount] = {nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 BlitPixelColor,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 BlitPixelLighten,
                                                 BlitPixelDarken,
                                                 BlitPixelDifference,
                                                 BlitPixelIncContrast,
                                                 BlitPixelDecContrast,
                                                 BlitPixelLightenByContrast,
                                                 BlitPixelDarkenByContrast,
                                                 nullptr};

// Checks every form of operation op for target d, operand s and weight (or global alpha) w.
void CheckAllForms(int op, const Px& d, const Px& s, int w) {
    const int a = op == 16 ? 0 : ((s[3] + 1) * w) >> 8;
    const Px expected = RefOp(op, d, s, a);
    const NColorOp o = NColorOp(op);
    const NColor operand = PixelToColor(s);
    SCOPED_TRACE(testing::Message() << "op " << op << " target " << d[0] << "," << d[1] << "," << d[2] << "," << d[3]
                                    << " operand " << s[0] << "," << s[1] << "," << s[2] << "," << s[3] << " weight "
                                    << w);
    NColor p = PixelToColor(d);
    plotTemplates[op](p, operand, w);
    ASSERT_EQ(ColorToPx(p), expected) << "plot template";
    p = PixelToColor(d);
    blitTemplates[op](p, operand, w);
    ASSERT_EQ(ColorToPx(p), expected) << "blit template";
    p = PixelToColor(d);
    PlotPixel(o, p, operand, w);
    ASSERT_EQ(ColorToPx(p), expected) << "plot switch";
    p = PixelToColor(d);
    BlitPixel(o, p, operand, w);
    ASSERT_EQ(ColorToPx(p), expected) << "blit switch";
    if (plotRoutines[op] != nullptr || blitRoutines[op] != nullptr) {
        NBitmap bitmap({3, 2}, false);
        if (plotRoutines[op] != nullptr) {
            bitmap.PixelAt(2, 1) = PixelToColor(d);
            plotRoutines[op](&operand, bitmap, 2, 1, uint8_t(w));
            ASSERT_EQ(ColorToPx(bitmap.PixelAt(2, 1)), expected) << "plot routine";
        }
        if (blitRoutines[op] != nullptr) {
            bitmap.PixelAt(1, 1) = PixelToColor(d);
            const NColor global{9, 9, 9, uint8_t(w)};
            NColor copy = operand;
            blitRoutines[op](&global, bitmap, 1, 1, &copy);
            ASSERT_EQ(ColorToPx(bitmap.PixelAt(1, 1)), expected) << "blit routine";
            ASSERT_EQ(copy.alpha, a) << "blit routine stores the effective alpha in the copy";
        }
    }
}

TEST(NPixelOps, EveryOperationAndFormMatchesTheModelOverEdgeValues) {
    const int edges[] = {0, 1, 2, 85, 126, 127, 128, 129, 170, 253, 254, 255};
    for (int op = 1; op < NColorOpCount; ++op) {
        for (int dc : edges) {
            for (int sc : edges) {
                for (int alpha : {0, 1, 127, 128, 254, 255}) {
                    for (int w : {0, 1, 128, 254, 255}) {
                        // Vary the channels so that the whole-pixel rules meet unequal channels too.
                        CheckAllForms(op, {dc, 255 - dc, dc / 2, alpha}, {sc, sc / 3, 255 - sc, alpha}, w);
                        if (testing::Test::HasFatalFailure()) return;
                    }
                }
            }
        }
    }
}

TEST(NPixelOps, EveryOperationAndFormMatchesTheModelOnRandomPixels) {
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 40000; ++i) {
        const int op = 1 + i % (NColorOpCount - 1);
        CheckAllForms(op, {byte(random), byte(random), byte(random), byte(random)},
                      {byte(random), byte(random), byte(random), byte(random)}, byte(random));
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(NPixelOps, NoneAndOutOfRangeOperationsChangeNothing) {
    for (int op : {0, 17, -1, 1000}) {
        NColor p{10, 20, 30, 40};
        PlotPixel(NColorOp(op), p, NColor{200, 100, 50, 255}, 255);
        EXPECT_EQ(p, (NColor{10, 20, 30, 40})) << op;
        BlitPixel(NColorOp(op), p, NColor{200, 100, 50, 255}, 255);
        EXPECT_EQ(p, (NColor{10, 20, 30, 40})) << op;
    }
}

// The worked values the rules are stated with (target b, g, r, a; operand; weight; result).
struct Worked {
    const char* what;
    NColorOp op;
    NColor target;
    NColor operand;
    uint32_t weight;
    NColor expected;
};

TEST(NPixelOps, WorkedValues) {
    using O = NColorOp;
    const Worked cases[] = {
        {"opaque white over black gives 254",
         O::Alphablend,
         {0, 0, 0, 255},
         {255, 255, 255, 255},
         255,
         {254, 254, 254, 255}},
        {"alphablend at alpha 0 lowers each channel by one",
         O::Alphablend,
         {1, 128, 255, 9},
         {7, 7, 7, 0},
         255,
         {0, 127, 254, 9}},
        {"alphablend at weight 0 lowers each channel by one",
         O::Alphablend,
         {1, 128, 255, 9},
         {7, 7, 7, 255},
         0,
         {0, 127, 254, 9}},
        {"copy at weight 255 keeps the colour's alpha",
         O::Copy,
         {1, 2, 3, 4},
         {10, 20, 30, 128},
         255,
         {10, 20, 30, 128}},
        {"copy of an opaque colour with a mask byte of 128",
         O::Copy,
         {1, 2, 3, 4},
         {10, 20, 30, 255},
         128,
         {10, 20, 30, 128}},
        {"copy of alpha 128 at coverage 128", O::Copy, {1, 2, 3, 4}, {10, 20, 30, 128}, 128, {10, 20, 30, 64}},
        {"overlay onto a transparent pixel", O::Overlay, {9, 9, 9, 0}, {10, 20, 30, 100}, 255, {10, 20, 30, 100}},
        {"overlay saturates the alpha", O::Overlay, {0, 0, 0, 200}, {0, 0, 0, 100}, 255, {0, 0, 0, 255}},
        {"overlay onto an opaque pixel keeps 255", O::Overlay, {0, 0, 0, 255}, {0, 0, 0, 1}, 255, {0, 0, 0, 255}},
        {"lighten of black is grey", O::Lighten, {0, 0, 0, 7}, {0, 200, 0, 255}, 255, {200, 200, 200, 7}},
        {"darken of black stays black", O::Darken, {0, 0, 0, 7}, {0, 0, 0, 255}, 255, {0, 0, 0, 7}},
        {"white darkens nothing", O::Darken, {10, 50, 90, 7}, {255, 255, 255, 255}, 255, {10, 50, 90, 7}},
        {"difference of a darker colour only darkens",
         O::Difference,
         {150, 30, 0, 255},
         {100, 100, 0, 255},
         255,
         {0, 69, 0, 255}},
        {"inccontrast with white passes through the blend",
         O::IncContrast,
         {100, 127, 200, 1},
         {255, 255, 255, 255},
         255,
         {99, 126, 199, 1}},
        {"inccontrast with black at 130", O::IncContrast, {130, 130, 130, 1}, {0, 0, 0, 255}, 255, {177, 177, 177, 1}},
        {"deccontrast with opaque black", O::DecContrast, {0, 100, 255, 1}, {0, 0, 0, 255}, 255, {126, 126, 126, 1}},
        {"lightenbycontrast at k 255",
         O::LightenByContrast,
         {0, 1, 2, 3},
         {255, 255, 255, 255},
         255,
         {255, 255, 255, 3}},
        {"darkenbycontrast at k 255", O::DarkenByContrast, {255, 254, 253, 3}, {0, 0, 0, 255}, 255, {0, 0, 0, 3}},
        {"addandoverflow wraps", O::AddAndOverflow, {100, 100, 100, 5}, {200, 200, 200, 0}, 0, {44, 44, 44, 5}},
        {"add of opaque white", O::Add, {0, 100, 255, 5}, {255, 255, 255, 255}, 255, {255, 255, 255, 5}},
        {"color on grey keeps the grey less the rounding",
         O::Color,
         {90, 90, 90, 5},
         {0, 0, 255, 255},
         255,
         {89, 89, 89, 5}},
        {"color on black stays black", O::Color, {0, 0, 0, 5}, {0, 255, 0, 255}, 255, {0, 0, 0, 5}},
        {"a transparent source adds nothing", O::Add, {1, 2, 3, 4}, {255, 255, 255, 0}, 255, {1, 2, 3, 4}},
        {"a transparent source copies alpha 0", O::Copy, {1, 2, 3, 4}, {5, 6, 7, 0}, 255, {5, 6, 7, 0}},
    };
    for (const Worked& c : cases) {
        NColor p = c.target;
        PlotPixel(c.op, p, c.operand, c.weight);
        EXPECT_EQ(ColorToPx(p), ColorToPx(c.expected)) << c.what;
    }
}

TEST(NColor, FromHSVMatchesTheModelEverywhereAndKeepsAlpha) {
    for (int h = 0; h < 256; ++h) {
        for (int s = 0; s < 256; s += 3) {
            for (int v = 0; v < 256; v += 5) {
                NColor c{1, 2, 3, 77};
                c.FromHSV(uint8_t(h), uint8_t(s), uint8_t(v));
                int r, g, b;
                RefFromHSV(h, s, v, r, g, b);
                ASSERT_EQ(ColorToPx(c), (Px{b, g, r, 77})) << h << " " << s << " " << v;
            }
        }
    }
    NColor red;
    red.FromHSV(0, 255, 255);
    EXPECT_EQ(red, (NColor{0, 0, 255, 0}));
    NColor green;
    green.FromHSV(85, 255, 255);
    EXPECT_LE(green.red, 1) << "pure green within one step";
    EXPECT_EQ(green.green, 255);
    EXPECT_EQ(green.blue, 0);
    NColor last;
    last.FromHSV(255, 255, 255);
    EXPECT_EQ(last.red, 255) << "hue 255 lies in sector 5";
    EXPECT_EQ(last.green, 0);
}

TEST(NColor, HueSaturationAndValueMatchTheModel) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        const Px c{byte(random), byte(random), i % 3 == 0 ? 255 : byte(random), 0};
        const NColor color = PixelToColor(c);
        ASSERT_EQ(color.Hue(), RefHue(c));
        const int v = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
        ASSERT_EQ(color.Value(), v);
        ASSERT_EQ(color.Saturation(), v == lo ? 0 : (v - lo) * 255 / v);
    }
    EXPECT_EQ(NColor::FromRGBA(255, 0, 0).Hue(), 0);
    EXPECT_EQ(NColor::FromRGBA(0, 255, 0).Hue(), 85);
    EXPECT_EQ(NColor::FromRGBA(0, 0, 255).Hue(), 170);
    EXPECT_EQ(NColor::FromRGBA(255, 0, 100).Hue(), 240) << "a negative hue wraps";
}

TEST(NColor, WordFormIsArgb) {
    EXPECT_EQ((NColor{0x44, 0x33, 0x22, 0x11}.Word()), 0x11223344u);
    EXPECT_EQ(NColor::FromWord(0x11223344u), (NColor{0x44, 0x33, 0x22, 0x11}));
}

}  // namespace
