#include "styles/NStyleImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "gui/style/NRenderer.h"
#include "styles/NStyleTestSupport.h"
#include "styles/textured/NTexturedStyle.h"

using NStyleTestSupport::Library;
using NStyleTestSupport::Tga;
using NStyleTestSupport::Xml;

namespace {

NColor Grey(int32_t, int32_t) { return NColor::FromRGBA(120, 120, 120, 200); }

// Counts the pictures it is told have changed.
class CountingRenderer : public NRenderer {
public:
    int32_t updates = 0;
    void SetOwner(NStyle*) override {}
    bool InvalidateRect(NControl*, const NRect&) override { return false; }
    void PaintControl(NControl*, const NRect&) override {}
    NDrawer* CreateDrawer(NControl*) override { return nullptr; }
    void DestroyDrawer(NDrawer*) override {}
    void UpdateBitmap(NBitmap&) override { ++updates; }
    void CreateBitmap(NBitmap&, int32_t, int32_t) override {}
    void ReleaseControl(NControl*) override {}
};

class StyleImages : public ::testing::Test {
protected:
    StyleImages()
        : library(Library(
              {{"Icon", Tga(16, 16, Grey)},
               {"packed", Tga(3, 2, [](int32_t x, int32_t y) { return NColor::FromRGBA(200, 27, x * 50, y); }), true},
               {"red", Tga(2, 2, [](int32_t, int32_t) { return NColor::FromRGBA(255, 0, 0, 255); })}})) {
        style.resources = library.get();
        style.renderer = &renderer;
    }
    std::unique_ptr<NResourceLibrary> library;
    NStyleImageSource style;
    CountingRenderer renderer;
};

TEST_F(StyleImages, ScaledOnlyBelowOneOrFromOneAndAHalf) {
    struct Case {
        double x, y;
        NVector2DT<int> size;
    };
    for (const Case& c :
         {Case{1.0, 1.0, {16, 16}}, Case{1.4, 1.4, {16, 16}}, Case{1.5, 1.5, {24, 24}}, Case{0.9, 0.9, {14, 14}},
          Case{1.0, 0.5, {16, 8}}, Case{1.49, 1.0, {16, 16}}, Case{1.0, 1.5, {16, 24}}}) {
        style.resizeX = c.x;
        style.resizeY = c.y;
        NBitmap scaled, unscaled;
        LoadStyleImage(style, scaled, "icon", true);
        LoadStyleImage(style, unscaled, "ICON", false);
        EXPECT_EQ(scaled.Size(), c.size) << c.x << " " << c.y;
        EXPECT_EQ(unscaled.Size(), (NVector2DT<int>{16, 16}));
    }
    // Factors no configuration can give end in a defined size, or in the failure to allocate one.
    for (double bad : {std::nan(""), -3.0}) {
        style.resizeX = style.resizeY = bad;
        NBitmap bitmap;
        EXPECT_NO_THROW(LoadStyleImage(style, bitmap, "red", true)) << bad;
    }
    style.resizeX = style.resizeY = 1e300;
    NBitmap huge;
    EXPECT_THROW(LoadStyleImage(style, huge, "red", true), NException);
}

TEST_F(StyleImages, CompressedEntriesMissingNamesAndNoLibrary) {
    NBitmap bitmap;
    LoadStyleImage(style, bitmap, "packed", false);
    ASSERT_EQ(bitmap.Size(), (NVector2DT<int>{3, 2}));
    EXPECT_EQ(bitmap.PixelAt(2, 1), NColor::FromRGBA(200, 27, 100, 1));

    LoadStyleImage(style, bitmap, "absent", false);
    ASSERT_EQ(bitmap.Size(), (NVector2DT<int>{1, 1}));
    EXPECT_EQ(bitmap.PixelAt(0, 0), NColor{}) << "a transparent placeholder, no error";

    NStyleImageSource none;
    try {
        LoadStyleImage(none, bitmap, "icon", false);
        ADD_FAILURE();
    } catch (const NException& e) {
        EXPECT_EQ(NStringTestSupport::Escaped(e.Message()), "Style resources have not been loaded.");
    }
}

TEST_F(StyleImages, TintColourAlphas) {
    EXPECT_EQ(StyleTintColor(NColor::FromRGBA(1, 2, 3, 255), 255), NColor::FromRGBA(1, 2, 3, 255));
    EXPECT_EQ(StyleTintColor(NColor::FromRGBA(1, 2, 3, 255), 128), NColor::FromRGBA(1, 2, 3, 128));
    EXPECT_EQ(StyleTintColor(NColor::FromRGBA(1, 2, 3, 99), 1).alpha, 0);
}

TEST_F(StyleImages, ImageEntryClampsCornersAndRunsTheOperationsInOrder) {
    NTexturedStyle::Settings settings;
    NTexturedStyle::BitmapEntry entry;
    NTexturedStyle::LoadImageEntry(entry, *Xml("<image id=\"packed\" hcorner=\"5\" minw=\"8\" vcorner=\"0\"/>"), style,
                                   settings);
    EXPECT_EQ(entry.minWidth, 11);
    EXPECT_EQ(entry.minHeight, 1) << "at least 1 with corner 0";
    EXPECT_EQ(renderer.updates, 0) << "no operation ran";

    // Contrast 2: 200 becomes 255, 27 becomes 0.
    NTexturedStyle::LoadImageEntry(entry, *Xml("<image id=\"packed\" changecontrast=\"2\"/>"), style, settings);
    EXPECT_EQ(entry.bitmap.PixelAt(0, 0), NColor::FromRGBA(255, 0, 0, 0));
    EXPECT_EQ(renderer.updates, 1);

    // A fractional "changesaturation" still runs the operation with offset 0: the same as factor 1.
    NBitmap expected;
    LoadStyleImage(style, expected, "red", false);
    expected.AdjustSaturation(0, 1.0f);
    NTexturedStyle::LoadImageEntry(entry, *Xml("<image id=\"red\" changesaturation=\"0.9\"/>"), style, settings);
    EXPECT_EQ(entry.bitmap.PixelAt(1, 1), expected.PixelAt(1, 1));
    EXPECT_EQ(renderer.updates, 2);

    // Tints: a grey stays grey without colorizewithsaturation and takes the tint's saturation with it.
    style.mainColors[1] = NColor::FromRGBA(0, 0, 255, 255);
    NTexturedStyle::LoadImageEntry(
        entry, *Xml("<image id=\"icon\" changecolortomain1=\"255\" colorizewithsaturation=\"0\"/>"), style, settings);
    const NColor grey = entry.bitmap.PixelAt(3, 3);
    EXPECT_TRUE(grey.red == grey.green && grey.green == grey.blue) << "grey stays grey";
    NTexturedStyle::LoadImageEntry(
        entry, *Xml("<image id=\"icon\" changecolortomain1=\"255\" colorizewithsaturation=\"1\"/>"), style, settings);
    const NColor tinted = entry.bitmap.PixelAt(3, 3);
    EXPECT_GT(tinted.blue, 100);
    EXPECT_LT(tinted.red, 5);
    EXPECT_EQ(tinted.alpha, 200);
    // The same as tinting the picture directly with main colour 1 at amount 255.
    NBitmap direct;
    LoadStyleImage(style, direct, "icon", false);
    direct.Tint(StyleTintColor(style.mainColors[1], 255));
    EXPECT_EQ(tinted, direct.PixelAt(3, 3));
    EXPECT_EQ(renderer.updates, 4);

    // Numbers beyond any range are limited rather than undefined.
    EXPECT_NO_THROW(NTexturedStyle::LoadImageEntry(
        entry, *Xml("<image id=\"red\" changecontrast=\"1e30\" changebrightness=\"nan\" changesaturation=\"-1e30\"/>"),
        style, settings));

    try {
        NTexturedStyle::LoadImageEntry(entry, *Xml("<image minw=\"3\"/>"), style, settings);
        ADD_FAILURE();
    } catch (const NException& e) {
        EXPECT_EQ(NStringTestSupport::Escaped(e.Message()), "Could not find required attribute (id).");
    }
}

TEST_F(StyleImages, LoadLookTakesTheFirstPicturesSizeAndTintsItsColours) {
    style.mainColors[0] = NColor::FromRGBA(0, 255, 0, 255);
    NTexturedStyle::Settings settings;
    settings.look.color = NColor::FromRGBA(1, 1, 1, 1);
    NTexturedStyle::Look look;
    look.pictures.push_back(std::make_unique<NTexturedStyle::BitmapEntry>());
    NTexturedStyle::LoadLook(
        look,
        *Xml("<normal width=\"50\" height=\"40\" color=\"808080FF\" minw=\"2\" changecolortomain0=\"128\" "
             "colorizewithsaturation=\"1\">"
             "<image id=\"packed\"/><IMAGE id=\"icon\" minw=\"30\"/><other id=\"red\"/></normal>"),
        style, settings);
    ASSERT_EQ(look.pictures.size(), 2u) << "old pictures deleted, two \"image\" items read";
    EXPECT_EQ(look.width, 3);
    EXPECT_EQ(look.height, 2);
    EXPECT_EQ(look.defined, 1);
    EXPECT_EQ(look.pictures[0]->minWidth, 2) << "the look's entry keys are the default of its pictures";
    EXPECT_EQ(look.pictures[1]->minWidth, 30);
    EXPECT_EQ(settings.entry.minWidth, 2) << "settings carry the entry keys on";
    EXPECT_EQ(settings.look.color, NColor::FromRGBA(1, 1, 1, 1)) << "the look part is not changed";
    // The grey fill tinted by main colour 0 at alpha 128 with its saturation: (128 * 127 + t * 128) >> 8.
    NColor expected = NColor::FromRGBA(0x80, 0x80, 0x80, 0xFF);
    NColor t = expected;
    t.FromHSV(NColor::FromRGBA(0, 255, 0).Hue(), 255, 0x80);
    expected.red = uint8_t((0x80 * 127 + t.red * 128) >> 8);
    expected.green = uint8_t((0x80 * 127 + t.green * 128) >> 8);
    expected.blue = uint8_t((0x80 * 127 + t.blue * 128) >> 8);
    EXPECT_EQ(look.color, expected);
    EXPECT_EQ(look.rectangleColor.alpha, 0);

    // Without pictures the look keys' size stays.
    NTexturedStyle::LoadLook(look, *Xml("<normal width=\"50\" height=\"40\"/>"), style, settings);
    EXPECT_TRUE(look.pictures.empty());
    EXPECT_EQ(look.width, 50);
    EXPECT_EQ(look.height, 40);
}

}  // namespace
