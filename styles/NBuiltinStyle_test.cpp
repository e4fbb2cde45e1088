// The product's built-in style library (nstyle.nrf, made from styles/product/nstyle.xml at build time): it
// loads through the textured style's loader, every standard part and every element the painting asks for
// is present, every control kind paints something of its own, and its bold fonts are really bold.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/text/NFont.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/resources/NResourceLibrary.h"
#include "styles/NBaseStyleTestSupport.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

namespace {

using BuiltinStyleElement = NTexturedStyle::Element;

// The built-in library read through the style's own loader, its definition in place.
class BuiltinStyle : public ::testing::Test {
protected:
    void SetUp() override {
        NStdFileStream file(NString(QD_BUILTIN_STYLE), NStdFileStream::OpenRead);
        style.LoadResources(file);
        try {
            style.LoadDefinition(nullptr);
        } catch (const NException& e) {
            FAIL() << NStringTestSupport::Utf8(e.Message());
        }
        ASSERT_TRUE(style.IsDefinitionLoaded());
    }
    NTexturedStyle style;
};

// True when a picture has a pixel that is not fully transparent.
bool BuiltinStyleShows(const NBitmap& bitmap) {
    const int32_t count = bitmap.Width() * bitmap.Height();
    const NColor* pixels = bitmap.Pixels();
    return pixels != nullptr && std::any_of(pixels, pixels + count, [](const NColor& c) { return c.alpha > 0; });
}

// True when a look draws something: a visible picture, fill or border.
bool BuiltinStyleShows(const NTexturedStyle::Look& look) {
    if (look.color.alpha > 0 || look.rectangleColor.alpha > 0) return true;
    return std::any_of(look.pictures.begin(), look.pictures.end(),
                       [](const auto& entry) { return BuiltinStyleShows(entry->bitmap); });
}

TEST_F(BuiltinStyle, EveryStandardPartIsPresent) {
    for (int32_t f = 0; f < NStdFontCount; ++f) {
        const NFont* font = style.GetFont(NStdFont(f), nullptr, 0);
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->IsLoaded()) << NStringTestSupport::Utf8(NStdFontNames.GetName(f));
    }
    for (int32_t c = 0; c < NStdCursorCount; ++c) {
        const NBitmap* picture = style.GetCursor(NStdCursor(c))->Picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(BuiltinStyleShows(*picture)) << NStringTestSupport::Utf8(NStdCursorNames.GetName(c));
    }
    // A missing picture would load as 1 x 1 transparent black: every icon and message picture has its size
    // and something to show.
    for (int32_t i = 0; i < NBaseStyle::IconCount; ++i) {
        const NBitmap* icon = style.GetStdIcon(NStdIcon(i), nullptr, 0);
        SCOPED_TRACE(NStringTestSupport::Utf8(NStdIconNames.GetName(i)));
        EXPECT_EQ(icon->Size(), (NVector2DT<int>{16, 16}));
        EXPECT_TRUE(BuiltinStyleShows(*icon));
    }
    for (int32_t i = 0; i < NStdBitmapCount; ++i) {
        const NBitmap* bitmap = style.GetStdBitmap(NStdBitmap(i), nullptr, 0);
        SCOPED_TRACE(NStringTestSupport::Utf8(NStdBitmapNames.GetName(i)));
        EXPECT_EQ(bitmap->Size(), (NVector2DT<int>{32, 32}));
        EXPECT_TRUE(BuiltinStyleShows(*bitmap));
    }
    for (int32_t c = 0; c < NStdColorCount; ++c) {
        NColor colour;
        EXPECT_EQ(style.GetColor(colour, NStdColor(c), nullptr, 0).alpha, 255)
            << NStringTestSupport::Utf8(NStdColorNames.GetName(c));
    }
    // The configuration's colours are the plug-in's defaults, so a fresh "Style.cfg" changes nothing.
    const char* const mainColours[] = {"506B87FF", "0A09E8FF", "EDA50BDC", "1277E3A6"};
    for (int32_t i = 0; i < NBaseStyle::MainColorCount; ++i)
        EXPECT_EQ(style.GetMainColor(i), NColor::FromHexString(NString(mainColours[i]))) << i;
    for (const NStyleMetric metric : {NStyleMetric::DefaultListBoxItemHeight, NStyleMetric::CheckBoxIconSize,
                                      NStyleMetric::MaxStdIconSizeX, NStyleMetric::WindowBorderSizeX})
        EXPECT_GT(style.GetMetric(metric), 0) << NStringTestSupport::Utf8(NStyleMetricNames.GetName(int32_t(metric)));
}

TEST_F(BuiltinStyle, EveryElementThePaintingAsksForIsDefined) {
    const NTexturedStyle::Tables& t = style.GetTables();
    const struct Row {
        const char* name;
        const BuiltinStyleElement* element;
        bool shows;  // its normal look draws something (some parts are meant to be see-through)
    } rows[] = {
        {"window", &t.window.frame, true},
        {"panel", &t.panel.frame, true},
        {"control", &t.control.frame, true},
        {"edit", &t.edit.frame, true},
        {"menu", &t.menu.frame, true},
        {"button", &t.button.element, true},
        {"captionbutton", &t.captionButton.element, false},
        {"checkbox on", &t.checkBox.on, true},
        {"checkbox off", &t.checkBox.off, true},
        {"checkbox grayed", &t.checkBox.grayed, true},
        {"radiobutton on", &t.radioButton.on, true},
        {"radiobutton off", &t.radioButton.off, true},
        {"radiobutton grayed", &t.radioButton.grayed, true},
        {"tracker", &t.tracker.image, true},
        {"tracker selector", &t.tracker.selector, true},
        {"progressbar", &t.progressBar.image, true},
        {"progressbar selector", &t.progressBar.selector, true},
        {"rotator", &t.rotator.image, true},
        {"rotator selector", &t.rotator.selector, true},
        {"knob", &t.knob.image, true},
        {"knob selector", &t.knob.selector, true},
        {"knob value button", &t.knob.valueButton, false},
        {"hscrollbar", &t.hScrollBar.image, true},
        {"hscrollbar locator", &t.hScrollBar.locator, true},
        {"vscrollbar", &t.vScrollBar.image, true},
        {"vscrollbar locator", &t.vScrollBar.locator, true},
        {"tabset", &t.tabSet.image, true},
        {"tabset item", &t.tabSet.item, true},
        {"tabset selected item", &t.tabSet.selectedItem, true},
        {"menubar", &t.menuBar.image, true},
        {"menubar selected item", &t.menuBar.selectedItem, true},
        {"list selector", &t.listItems.selector, true},
        {"list selected item", &t.listItems.selectedItem, true},
        {"menu selector", &t.menuItems.selector, true},
        {"menu selected item", &t.menuItems.selectedItem, true},
        {"splitter vertical", &t.splitter.vImage, true},
        {"splitter horizontal", &t.splitter.hImage, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const NTexturedStyle::Look& normal = row.element->looks[NTexturedStyle::Normal];
        EXPECT_EQ(normal.defined, 1);
        if (row.shows) {
            EXPECT_TRUE(BuiltinStyleShows(normal));
        }
    }
    // Captions of every framed kind, in all three sizes; the window's show a colour band.
    for (const NControlType type :
         {NControlType::Window, NControlType::Panel, NControlType::Control, NControlType::Edit, NControlType::Menu}) {
        for (const NCaptionType caption : {NCaptionType::Small, NCaptionType::Normal, NCaptionType::Large}) {
            const NTexturedStyle::CaptionElement* element = style.GetWindowElement(type, caption);
            ASSERT_NE(element, nullptr) << int(type) << " " << int(caption);
            EXPECT_GT(element->captionHeight, 0) << int(type) << " " << int(caption);
            // The band is drawn at its look's own height: a look without one would leave the band empty.
            EXPECT_GE(element->looks[NTexturedStyle::Normal].height, element->captionImageHeight)
                << int(type) << " " << int(caption);
            if (type == NControlType::Window) {
                EXPECT_TRUE(BuiltinStyleShows(element->looks[NTexturedStyle::Normal]));
            }
        }
    }
    for (const NBitmap* mark : {&t.itemCheckBox.on, &t.itemCheckBox.off, &t.itemCheckBox.grayed})
        EXPECT_TRUE(BuiltinStyleShows(*mark));
    // The knob's value box gives the knob its size.
    NBaseStyle::ControlSize knob = *style.DefaultSizeOf(NControlType::Knob);
    EXPECT_GT(knob.x, 0);
    EXPECT_GT(knob.y, 0);
}

// Each kind painted over a plain background by the style: something of the style's own must show. The cells
// are kept side by side as artefacts/NBuiltinStyle_kinds.png.
TEST_F(BuiltinStyle, EveryControlKindPaintsItsOwnParts) {
    using NTexturedStyleTestSupport::Sample;
    constexpr NColor background{1, 2, 3, 255};
    const struct Row {
        NControlType type;
        int32_t width;
        int32_t height;
        uint8_t state;
    } rows[] = {
        {NControlType::Window, 200, 120, NVisualState::Enabled},
        {NControlType::Panel, 120, 80, NVisualState::Enabled},
        {NControlType::Control, 120, 80, NVisualState::Enabled},
        {NControlType::Button, 72, 24, NVisualState::Enabled},
        {NControlType::Button, 72, 24, NVisualState::Enabled | NVisualState::Clicked},
        {NControlType::Button, 72, 24, 0},
        {NControlType::CaptionButton, 20, 18, NVisualState::Enabled | NVisualState::Highlighted},
        {NControlType::CheckBox, 80, 20, NVisualState::Enabled},
        {NControlType::Tracker, 120, 20, NVisualState::Enabled},
        {NControlType::Rotator, 48, 48, NVisualState::Enabled},
        {NControlType::Knob, 88, 34, NVisualState::Enabled},
        {NControlType::HScrollBar, 120, 14, NVisualState::Enabled},
        {NControlType::VScrollBar, 14, 120, NVisualState::Enabled},
        {NControlType::Edit, 120, 22, NVisualState::Enabled},
        {NControlType::Switcher, 120, 22, NVisualState::Enabled},
        {NControlType::ProgressBar, 120, 16, NVisualState::Enabled},
        {NControlType::ListBox, 120, 80, NVisualState::Enabled},
        {NControlType::TreeControl, 120, 80, NVisualState::Enabled},
        {NControlType::TabSet, 160, 26, NVisualState::Enabled},
        {NControlType::Menu, 120, 80, NVisualState::Enabled},
        {NControlType::MenuBar, 160, 22, NVisualState::Enabled},
    };
    constexpr int32_t gap = 4;
    int32_t sheetHeight = gap;
    for (const Row& row : rows) sheetHeight += row.height + gap;
    NBitmap sheet(NVector2DT<int>{200 + 2 * gap, sheetHeight}, false);
    std::fill_n(sheet.Pixels(), sheet.Width() * sheet.Height(), NColor{255, 255, 255, 255});
    NDrawerToNBitmap sheetDrawer(sheet);
    int32_t top = gap;
    for (const Row& row : rows) {
        SCOPED_TRACE(NStringTestSupport::Utf8(NControlTypeNames.GetName(int32_t(row.type))) + " state " +
                     std::to_string(row.state));
        Sample control(row.type, row.width, row.height);
        control.state = row.state;
        control.values = {0.4};
        control.locatorFirst = 10;
        control.locatorLast = 40;
        NBitmap bitmap({row.width, row.height}, false);
        std::fill_n(bitmap.Pixels(), row.width * row.height, background);
        NDrawerUsingStyle<NDrawerToNBitmap> drawer(&bitmap, &style, &control, control.state, 0, false);
        style.PaintBackground(&control, drawer, 0);
        const NColor* pixels = bitmap.Pixels();
        const auto changed = std::count_if(pixels, pixels + row.width * row.height, [&](const NColor& c) {
            return c.red != background.red || c.green != background.green || c.blue != background.blue;
        });
        EXPECT_GT(changed, row.width * row.height / 20) << "pixels of the style: " << changed;
        sheetDrawer.BitBlt(NRect{gap, top, gap + row.width - 1, top + row.height - 1}, bitmap, {0, 0}, 255,
                           NColorOp::Copy);
        top += row.height + gap;
    }
    NFile::CreatePath(NString("artefacts"));
    NStdFileStream out(NString("artefacts/NBuiltinStyle_kinds.png"),
                       NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    sheet.SavePNG(out);
}

// Darkness of a text drawn in black on white, per pixel of its width: a heavier stroke, not a wider run.
double InkPerColumn(NFont& font, const NString& text) {
    constexpr int32_t width = 400, height = 60;
    NBitmap bitmap({width, height}, false);
    std::fill_n(bitmap.Pixels(), width * height, NColor{255, 255, 255, 255});
    NDrawerToNBitmap drawer(bitmap);
    drawer.AlignedTextOut(font, NRect{0, 0, width - 1, height - 1}, text, 0x10, NColor{0, 0, 0, 255},
                          NColorOp::Alphablend);
    int64_t ink = 0;
    for (int32_t i = 0; i < width * height; ++i) ink += 255 - bitmap.Pixels()[i].red;
    const int32_t run = font.GetTextWidth(text);
    EXPECT_GT(run, 0);
    EXPECT_LT(run, width);
    return run > 0 ? double(ink) / run : 0;
}

TEST_F(BuiltinStyle, BoldFontsDrawHeavierStrokesThanTheNormalFaceAtTheirSize) {
    const NString text("Presets Dry/wet Band 1");
    NMemoryStream& regularBytes = style.GetResources().GetResource(NString("DejaVuSans")).GetMemoryStream();
    for (NStdFont bold : {NStdFont::Bold, NStdFont::Large1, NStdFont::Large3}) {
        SCOPED_TRACE(NStringTestSupport::Utf8(NStdFontNames.GetName(int32_t(bold))));
        NFont& font = *style.GetFont(bold, nullptr, 0);
        EXPECT_TRUE(font.IsBold());
        NFont regular;
        regular.LoadFromMemory(regularBytes.GetCurrentData(), int32_t(regularBytes.GetSize()));
        regular.SetSize(font.RequestedHeight(), font.RequestedWidth());
        // A widened regular face stays within a few per cent of the regular face's darkness per column.
        EXPECT_GT(InkPerColumn(font, text), 1.2 * InkPerColumn(regular, text));
    }
}

}  // namespace
