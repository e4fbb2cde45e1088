// The textured definition read from the test style library (styles/tests/data/TexturedTest.xml, made by
// styles/tools/make_style_libraries.py): elements, copies, sizes, defaults, the guarded dial sections, and
// failures that leave the previous definition in place whole.

#include <gtest/gtest.h>

#include <memory>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "core/NException.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "core/text/NStringTestSupport.h"
#include "streams/NStdFileStream.h"
#include "streams/resources/NResourceLibrary.h"
#include "streams/xml/NXMLItem.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

using NStringTestSupport::Utf8;
using NTexturedStyleTestSupport::Text;

namespace {

using Tables = NTexturedStyle::Tables;

class TexturedDefinition : public ::testing::Test {
protected:
    void SetUp() override {
        NStdFileStream file(NString(QD_TEST_STYLES_DIR "/TexturedTest.nrf"), NStdFileStream::OpenRead);
        style.LoadResources(file);
        style.LoadDefinition(nullptr);
    }
    NXMLItem& Root() { return style.GetResources().Index(); }
    const Tables& T() const { return style.GetTables(); }
    // The message of the load's failure, or "" when it loaded.
    std::string LoadFailure() {
        try {
            style.LoadDefinition(nullptr);
        } catch (const NException& e) {
            return Utf8(e.Message());
        }
        return "";
    }

    class Style : public NTexturedStyle {
    public:
        void SetStylesFolder(const NString& folder) { stylesFolder_ = folder; }
    } style;
};

const NColor& NormalColour(const NTexturedStyle::Element& element) { return element.looks[0].color; }

TEST_F(TexturedDefinition, ElementsLooksAndCopies) {
    // "HL" is the highlighted look; "highlight" names no state.
    const NTexturedStyle::Element& button = T().button.element;
    EXPECT_EQ(button.looks[NTexturedStyle::Highlighted].defined, 1);
    EXPECT_EQ(Text(button.looks[NTexturedStyle::Highlighted].color), Text(NColor{0xE0, 0x80, 0x40, 255}));
    EXPECT_EQ(button.looks[NTexturedStyle::Clicked].defined, 1);
    EXPECT_EQ(button.looks[NTexturedStyle::Focused].defined, 0);
    EXPECT_EQ(button.looks[NTexturedStyle::Disabled].defined, 0);
    for (uint8_t alpha : button.stateAlphas) EXPECT_EQ(alpha, 255);
    EXPECT_EQ(T().captionButton.element.looks[NTexturedStyle::Highlighted].defined, 0) << "\"highlight\" is no state";
    EXPECT_EQ(T().button.contentMoveX, 1);
    EXPECT_EQ(T().button.contentMoveY, 2);

    // Without "radiobutton" the radio set is a deep copy of the check box set.
    const auto& on = T().checkBox.on.looks[0].pictures;
    const auto& radioOn = T().radioButton.on.looks[0].pictures;
    ASSERT_EQ(on.size(), 1u);
    ASSERT_EQ(radioOn.size(), 1u);
    EXPECT_NE(&on[0]->bitmap, &radioOn[0]->bitmap);
    EXPECT_NE(on[0]->bitmap.Pixels(), radioOn[0]->bitmap.Pixels());
    EXPECT_EQ(radioOn[0]->bitmap.Size(), (NVector2DT<int>{10, 10}));
    EXPECT_EQ(Text(radioOn[0]->bitmap.PixelAt(3, 3)), Text(on[0]->bitmap.PixelAt(3, 3)));
    EXPECT_EQ(T().radioButton.on.looks[NTexturedStyle::Disabled].defined, 1);

    // Kind frames copied from the painting elements; the switcher shares the edit frame, list boxes and
    // trees the control frame; static kinds have none.
    const struct {
        NControlType type;
        int32_t bx, by, ox;
    } frames[] = {{NControlType::Window, 3, 2, 0},  {NControlType::Panel, 1, 1, 1},  {NControlType::Switcher, 1, 2, 0},
                  {NControlType::ListBox, 2, 2, 0}, {NControlType::Button, 4, 3, 0}, {NControlType::TabSet, 1, 1, 0},
                  {NControlType::Static, 0, 0, 0},  {NControlType::Empty, 0, 0, 0}};
    for (const auto& f : frames) {
        const NTexturedStyle::KindFrame& k = T().kindFrames[int32_t(f.type)];
        EXPECT_EQ(k.borderX, f.bx) << int(f.type);
        EXPECT_EQ(k.borderY, f.by) << int(f.type);
        EXPECT_EQ(k.contentOffsetX, f.ox) << int(f.type);
    }

    // Scroll bars: the arrow size, and the locator's look height as minimal length.
    EXPECT_EQ(T().hScrollBar.arrowSize, 12);
    EXPECT_EQ(T().hScrollBar.minimalLocatorLength, 9);
    EXPECT_EQ(T().vScrollBar.minimalLocatorLength, 7);
    // Item check boxes and their alpha; tree defaults 000000A0 and C0C0C0C0, cross offset 3.
    EXPECT_EQ(T().itemCheckBox.on.Size(), (NVector2DT<int>{12, 12}));
    EXPECT_EQ(T().itemCheckBox.alpha, 200);
    EXPECT_EQ(Text(T().tree.lineColor), Text(NColor{0, 0, 0, 0xA0}));
    EXPECT_EQ(Text(T().tree.fillColor), Text(NColor{0xC0, 0xC0, 0xC0, 0xC0}));
    EXPECT_EQ(T().tree.parentCrossOffset, 3);
    // Dials: the rotator's angle as written, the knob's defaults.
    EXPECT_DOUBLE_EQ(T().rotator.baseAngle, 0.5);
    EXPECT_DOUBLE_EQ(T().rotator.selectorRatio, 0.5);
    EXPECT_DOUBLE_EQ(T().knob.baseAngle, 0.785398);
    // Caption settings: defaults and the bold font.
    const NTexturedStyle::CaptionElement& normal = T().window.captions[1];
    EXPECT_EQ(normal.captionHeight, 20);
    EXPECT_EQ(normal.captionImageHeight, 20);
    EXPECT_EQ(normal.topBorder, 1);
    EXPECT_EQ(normal.captionFont, NStdFont::Bold);
    EXPECT_EQ(normal.centerText, 1);
    EXPECT_EQ(Text(T().window.captions[0].captionTextColor), Text(NColor{255, 255, 255, 255}));
    EXPECT_EQ(T().window.captions[2].captionImageHeight, 20);
    EXPECT_EQ(style.GetCaptionHeight(NControlType::Window, NCaptionType::Normal, false), 21);
    EXPECT_EQ(style.GetCaptionHeight(NControlType::Window, NCaptionType::Normal, true), 20);
    EXPECT_EQ(style.GetCaptionHeight(NControlType::Static, NCaptionType::Normal, false), 0);
    // Edits take their own caption elements' heights; a switcher, which paints with them, takes none.
    for (int32_t c = 1; c <= 3; ++c) {
        const NTexturedStyle::CaptionElement& edit = T().edit.captions[c - 1];
        const NCaptionType type = static_cast<NCaptionType>(c);
        EXPECT_EQ(style.GetCaptionHeight(NControlType::Edit, type, false), edit.captionHeight + edit.topBorder) << c;
        EXPECT_EQ(style.GetCaptionHeight(NControlType::Edit, type, true), edit.captionHeight) << c;
        EXPECT_GT(edit.captionHeight, 0) << c;
        EXPECT_EQ(style.GetCaptionHeight(NControlType::Switcher, type, false), 0) << c;
        EXPECT_EQ(style.GetCaptionHeight(NControlType::Switcher, type, true), 0) << c;
    }
}

TEST_F(TexturedDefinition, SizesRaisedAndKnobSizesSet) {
    // The panel frame's 40 x 30 picture raises the panel's sizes; the tab set's item picture (50 x 18)
    // raises the tab set's.
    for (const auto& [type, w, h] :
         {std::tuple{NControlType::Panel, 40, 30}, std::tuple{NControlType::TabSet, 50, 18}}) {
        EXPECT_GE(style.DefaultSizeOf(type)->x, w);
        EXPECT_GE(style.DefaultSizeOf(type)->y, h);
        EXPECT_GE(style.MinimalSizeOf(type)->x, w);
        EXPECT_GE(style.MinimalSizeOf(type)->y, h);
    }
    // The knob's sizes are set from its value button's first picture, not raised.
    EXPECT_EQ(style.DefaultSizeOf(NControlType::Knob)->x, 20);
    EXPECT_EQ(style.DefaultSizeOf(NControlType::Knob)->y, 24);
    EXPECT_EQ(style.MinimalSizeOf(NControlType::Knob)->x, 20);
    EXPECT_EQ(style.MinimalSizeOf(NControlType::Knob)->y, 24);

    // The raise itself: per coordinate, never lowering; minimal size by corners takes the entries'
    // largest minimal sizes.
    NTexturedStyle::Definition definition;
    definition.defaultSizes[3] = {50, 2};
    definition.minimalSizes[3] = {0, 0};
    NTexturedStyle::Element element = NTexturedStyleTestSupport::PictureElement(40, 30, NColor{});
    NTexturedStyle::RaiseControlSize(element, definition, NControlType::Panel);
    EXPECT_EQ(definition.defaultSizes[3].x, 50);
    EXPECT_EQ(definition.defaultSizes[3].y, 30);
    EXPECT_EQ(definition.minimalSizes[3].x, 40);
    element.looks[0].minimalSizeByCorners = 1;
    element.looks[0].pictures[0]->minWidth = 11;
    element.looks[0].pictures[0]->minHeight = 7;
    definition.minimalSizes[3] = {0, 0};
    NTexturedStyle::RaiseControlSize(element, definition, NControlType::Panel);
    EXPECT_EQ(definition.minimalSizes[3].x, 11);
    EXPECT_EQ(definition.minimalSizes[3].y, 7);
}

// "captionheight" 20 at ResizeY 1.5 is 30; the caption picture height defaults to the same 30 (scaled
// once, where scaling the scaled height again would give 45).
TEST_F(TexturedDefinition, CaptionHeightsScaledOnce) {
    Root().SetAttribute(NString("ResizeY"), NString("1.5"));
    ASSERT_EQ(LoadFailure(), "");
    const NTexturedStyle::CaptionElement& normal = T().window.captions[1];
    EXPECT_EQ(normal.captionHeight, 30);
    EXPECT_EQ(normal.captionImageHeight, 30);
    EXPECT_EQ(T().window.captions[2].captionImageHeight, 30) << "an explicit 20 is scaled once too";
}

// The caption text colour and the tree colours: an absent attribute gives the default, an empty text reads
// as any colour text does (six digits of 0 and opaque: black), a written one as written.
TEST_F(TexturedDefinition, CaptionAndTreeColoursFromTheirTexts) {
    struct Case {
        const char* name;
        const char* text;  // null: the attribute is absent
        NColor caption, line, fill;
    } const cases[] = {
        {"absent", nullptr, {255, 255, 255, 255}, {0, 0, 0, 0xA0}, {0xC0, 0xC0, 0xC0, 0xC0}},
        {"empty", "", {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
        {"written", "102030", {0x30, 0x20, 0x10, 255}, {0x30, 0x20, 0x10, 255}, {0x30, 0x20, 0x10, 255}},
    };
    NXMLItem& caption = *Root().FindSubItem(NString("window"))->FindSubItem(NString("normalcaption"));
    NXMLItem& tree = *Root().FindSubItem(NString("treecontrol"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [item, name] :
             {std::pair{&caption, "captiontextcolor"}, std::pair{&tree, "linecolor"}, std::pair{&tree, "fillcolor"}}) {
            if (c.text == nullptr)
                item->RemoveAttribute(NString(name));
            else
                item->SetAttribute(NString(name), NString(c.text));
        }
        ASSERT_EQ(LoadFailure(), "");
        EXPECT_EQ(Text(T().window.captions[1].captionTextColor), Text(c.caption));
        EXPECT_EQ(Text(T().tree.lineColor), Text(c.line));
        EXPECT_EQ(Text(T().tree.fillColor), Text(c.fill));
    }
}

// Each failure names what is missing or wrong; the style keeps its previous tables, elements and sizes.
TEST_F(TexturedDefinition, FailuresKeepThePreviousDefinitionWhole) {
    const Tables* before = &T();
    const NColor buttonColour = NormalColour(T().button.element);
    const int32_t panelWidth = style.DefaultSizeOf(NControlType::Panel)->x;
    const NBitmap* panelPicture = &T().panel.frame.looks[0].pictures[0]->bitmap;

    struct Case {
        const char* item;  // the top-level item the damage touches
        std::function<void(NXMLItem&)> damage;
        const char* message;
    };
    auto sub = [](NXMLItem& item, const char* name) { return item.FindSubItem(NString(name)); };
    auto remove = [](NXMLItem& item, const char* name) {
        for (int32_t i = 0; i < item.SubItemCount(); ++i)
            if (item.SubItem(i)->GetName().CompareNoCase(NString(name)) == 0) return item.RemoveSubItem(i, false);
    };
    const Case cases[] = {
        {"panel", [&](NXMLItem& r) { remove(r, "panel"); }, "Could not find required subitem (panel)."},
        {"splitter", [&](NXMLItem& r) { remove(r, "splitter"); }, "Could not find required subitem (splitter)."},
        {"button", [&](NXMLItem& r) { remove(*sub(*sub(r, "button"), "image"), "normal"); },
         "Could not find required subitem (normal)."},
        {"edit", [&](NXMLItem& r) { sub(*sub(r, "edit"), "largecaption")->RemoveAttribute(NString("captionheight")); },
         "Could not find required attribute (captionheight)."},
        {"vscrollbar", [&](NXMLItem& r) { sub(r, "vscrollbar")->RemoveAttribute(NString("arrowsize")); },
         "Could not find required attribute (arrowsize)."},
        {"controlcheckbox", [&](NXMLItem& r) { sub(r, "controlcheckbox")->RemoveAttribute(NString("icongrayed")); },
         "Could not find required attribute (icongrayed)."},
        {"checkbox",
         [&](NXMLItem& r) {
             sub(*sub(*sub(*sub(r, "checkbox"), "on"), "normal"), "image")->RemoveAttribute(NString("id"));
         },
         "Could not find required attribute (id)."},
        {"menu",
         [&](NXMLItem& r) {
             sub(*sub(r, "menu"), "smallcaption")->SetAttribute(NString("captiontextop"), NString("Bogus"));
         },
         "Invalid NColorOp identifier to parse (Bogus)."},
        {"tabset",
         [&](NXMLItem& r) {
             sub(*sub(*sub(r, "tabset"), "item"), "normal")->SetAttribute(NString("fill"), NString("Tile"));
         },
         "Invalid NBitmapFill identifier to parse (Tile)."},
        {"tracker", [&](NXMLItem& r) { sub(r, "tracker")->SetAttribute(NString("enablevaluebutton"), NString("1")); },
         "Could not find required subitem (valuebutton)."},
    };
    // The library's entries point into the index, so only the damaged items are copied and put back.
    auto restore = [&](const char* name, const NXMLItem& saved) {
        remove(Root(), name);
        Root().AddSubItem(NString(name))->CopyFrom(saved);
    };
    for (const Case& c : cases) {
        NXMLItem savedItem, savedButton;
        savedItem.CopyFrom(*sub(Root(), c.item));
        savedButton.CopyFrom(*sub(Root(), "button"));
        // A change read before the failure must not show either.
        sub(*sub(*sub(Root(), "button"), "image"), "normal")->SetAttribute(NString("color"), NString("010203FF"));
        c.damage(Root());
        EXPECT_EQ(LoadFailure(), c.message) << c.item;
        EXPECT_EQ(&T(), before) << c.item;
        EXPECT_EQ(Text(NormalColour(T().button.element)), Text(buttonColour)) << c.item;
        EXPECT_EQ(style.DefaultSizeOf(NControlType::Panel)->x, panelWidth) << c.item;
        EXPECT_EQ(&T().panel.frame.looks[0].pictures[0]->bitmap, panelPicture) << c.item;
        restore(c.item, savedItem);
        restore("button", savedButton);
    }
    EXPECT_EQ(LoadFailure(), "") << "the undamaged definition loads again";
    EXPECT_NE(&T(), before);
}

// The dial sections end silently at a failure and keep the previous dial whole; the rest loads.
TEST_F(TexturedDefinition, GuardedDialSectionsKeepThePreviousDial) {
    const NColor rotatorSelector = NormalColour(T().rotator.selector);
    NXMLItem& rotator = *Root().FindSubItem(NString("rotator"));
    rotator.SetAttribute(NString("baseangle"), NString("1.25"));
    // The image reads, then the selector lacks its "normal" look.
    rotator.FindSubItem(NString("image"))->FindSubItem(NString("normal"))->SetAttribute(NString("alpha"), NString("7"));
    NXMLItem* selector = rotator.FindSubItem(NString("selector"));
    selector->RemoveSubItem(0, false);
    // The knob goes; its elements and sizes stay as they were.
    for (int32_t i = 0; i < Root().SubItemCount(); ++i)
        if (Root().SubItem(i)->GetName().CompareNoCase(NString("knob")) == 0) Root().RemoveSubItem(i, false);
    Root()
        .FindSubItem(NString("splitter"))
        ->FindSubItem(NString("vimage"))
        ->FindSubItem(NString("normal"))
        ->SetAttribute(NString("color"), NString("0A0B0CFF"));

    ASSERT_EQ(LoadFailure(), "");
    EXPECT_DOUBLE_EQ(T().rotator.baseAngle, 0.5) << "nothing of the failed section is taken";
    EXPECT_EQ(T().rotator.image.looks[0].alpha, 255);
    EXPECT_EQ(Text(NormalColour(T().rotator.selector)), Text(rotatorSelector));
    ASSERT_EQ(T().knob.valueButton.looks[0].pictures.size(), 1u) << "the knob keeps its previous elements";
    EXPECT_NE(style.DefaultSizeOf(NControlType::Knob)->x, 20) << "the vector definition's knob sizes stay";
    EXPECT_EQ(Text(NormalColour(T().splitter.vImage)), Text(NColor{0x0C, 0x0B, 0x0A, 255})) << "later items load";

    // A tracker whose value button is switched off keeps the value button it held.
    NXMLItem& progress = *Root().FindSubItem(NString("progressbar"));
    progress.SetAttribute(NString("enablevaluebutton"), NString("0"));
    const int32_t minWidth = T().progressBar.valueButton.looks[0].pictures[0]->minWidth;
    ASSERT_EQ(LoadFailure(), "");
    EXPECT_EQ(T().progressBar.valueButtonEnabled, 0);
    ASSERT_EQ(T().progressBar.valueButton.looks[0].pictures.size(), 1u);
    EXPECT_EQ(T().progressBar.valueButton.looks[0].pictures[0]->minWidth, minWidth);
}

// A window painted with the loaded style: the frame, the caption band over it and the caption text in
// the caption font and colour inside the band.
TEST_F(TexturedDefinition, WindowFrameCaptionBandAndText) {
    NTexturedStyleTestSupport::Sample window(NControlType::Window, 120, 60);
    window.captionType = NCaptionType::Normal;
    window.caption = NString("Title Title Title Title Title");
    window.SetFlag(NControlFlag::ResizableHorizontally, false);
    window.SetFlag(NControlFlag::ResizableVertically, false);
    NBitmap bitmap(NVector2DT<int>{120, 60}, false);
    NDrawerUsingStyle<NDrawerToNBitmap> drawer(&bitmap, &style, &window, window.state, 0, false);
    style.PaintBackground(&window, drawer, 0);
    const NColor frame{0x40, 0x30, 0x20, 255}, band{0x60, 0x50, 0x40, 255};
    EXPECT_EQ(Text(bitmap.PixelAt(5, 40)), Text(frame));
    EXPECT_EQ(Text(bitmap.PixelAt(1, 1)), Text(band));
    EXPECT_EQ(Text(bitmap.PixelAt(1, 19)), Text(band));
    EXPECT_EQ(Text(bitmap.PixelAt(1, 20)), Text(frame));
    int32_t light = 0, lightBelow = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const NColor c = bitmap.PixelAt(x, y);
            if (c.red > 0xC0 && c.green > 0xC0 && c.blue > 0xC0) ++(y < 20 ? light : lightBelow);
        }
    EXPECT_GT(light, 10) << "white caption text in the band";
    EXPECT_EQ(lightBelow, 0);
}

// The caption text ends before the leftmost button of the caption bar: a long one is cut there.
TEST_F(TexturedDefinition, CaptionTextEndsAtTheFirstButton) {
    NTexturedStyleTestSupport::Sample window(NControlType::Window, 120, 60);
    window.captionType = NCaptionType::Normal;
    window.caption = NString("Title Title Title Title Title");
    window.SetFlag(NControlFlag::ResizableHorizontally, false);
    window.SetFlag(NControlFlag::ResizableVertically, false);
    style.PrepareControl(&window);
    auto* instance =
        static_cast<NTexturedStyle::ControlCaptionInstance*>(window.systemData.Get(NTexturedStyle::CaptionInstanceKey));
    ASSERT_NE(instance, nullptr);
    auto* button = new NControl(instance->panel, NString("Button0"));
    button->x = 50 - instance->panel->x;
    button->width = 12;
    button->height = 12;
    auto lightColumns = [&](int32_t from, int32_t to) {
        NBitmap bitmap(NVector2DT<int>{120, 60}, false);
        NDrawerUsingStyle<NDrawerToNBitmap> drawer(&bitmap, &style, &window, window.state, 0, false);
        style.PaintBackground(&window, drawer, 0);
        int32_t light = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = from; x < to; ++x) {
                const NColor c = bitmap.PixelAt(x, y);
                if (c.red > 0xC0 && c.green > 0xC0 && c.blue > 0xC0) ++light;
            }
        return light;
    };
    EXPECT_EQ(lightColumns(50, 120), 0);
    EXPECT_GT(lightColumns(0, 50), 10);
    // A hidden button leaves the band to the text.
    button->SetFlag(NControlFlag::Visible, false);
    EXPECT_GT(lightColumns(50, 120), 10);
}

// A centred caption text too wide for the room between the buttons is centred in the whole bar, then cut
// at the first button.
TEST_F(TexturedDefinition, AWideCentredCaptionTextIsCentredInTheBar) {
    NTexturedStyleTestSupport::Sample window(NControlType::Window, 120, 60);
    window.captionType = NCaptionType::Normal;
    window.SetFlag(NControlFlag::ResizableHorizontally, false);
    window.SetFlag(NControlFlag::ResizableVertically, false);
    style.PrepareControl(&window);
    auto* instance =
        static_cast<NTexturedStyle::ControlCaptionInstance*>(window.systemData.Get(NTexturedStyle::CaptionInstanceKey));
    ASSERT_NE(instance, nullptr);
    auto* button = new NControl(instance->panel, NString("Button0"));
    button->x = 70 - instance->panel->x;
    button->width = 12;
    button->height = 12;
    const NTexturedStyle::CaptionElement& caption = T().window.captions[1];
    ASSERT_NE(caption.centerText, 0);
    NFont* font = style.GetFont(caption.captionFont, &window, window.GetVisualState());
    ASSERT_NE(font, nullptr);
    const int32_t barLeft = caption.contentLeftBorder, barRight = 119 - caption.contentRightBorder;
    const int32_t textLeft = barLeft + caption.captionTextOffset, textRoom = 69 - textLeft + 1;
    auto leftmostInk = [&](const NString& text) {
        window.caption = text;
        NBitmap bitmap(NVector2DT<int>{120, 60}, false);
        NDrawerUsingStyle<NDrawerToNBitmap> drawer(&bitmap, &style, &window, window.state, 0, false);
        style.PaintBackground(&window, drawer, 0);
        int32_t left = 120;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 120; ++x) {
                const NColor c = bitmap.PixelAt(x, y);
                if (c.red > 0xC0 && c.green > 0xC0 && c.blue > 0xC0) left = std::min(left, x);
            }
        return left;
    };
    // A text that fits is centred between the bar's start and the button.
    const NString narrow("TT");
    const int32_t narrowWidth = font->GetTextWidth(narrow);
    ASSERT_LT(narrowWidth, textRoom);
    EXPECT_NEAR(leftmostInk(narrow), textLeft + (textRoom - narrowWidth) / 2, 2);
    NString text("T");
    while (font->GetTextWidth(text) <= textRoom) text = text + NString("T");
    const int32_t width = font->GetTextWidth(text);
    ASSERT_LE(width, barRight - barLeft + 1);
    EXPECT_NEAR(leftmostInk(text), barLeft + (barRight - barLeft + 1 - width) / 2, 2);
}

// A caption content is drawn in the caption's colour rather than its own; centred, in the middle of the bar.
TEST_F(TexturedDefinition, CaptionContentInTheCaptionColour) {
    NTexturedStyleTestSupport::Sample window(NControlType::Window, 120, 60);
    window.captionType = NCaptionType::Normal;
    window.SetFlag(NControlFlag::ResizableHorizontally, false);
    window.SetFlag(NControlFlag::ResizableVertically, false);
    NSharedContent own = NContentData::CreateSharedFromString(NString("Tt"), 24);
    own.Edit().colorIndex = -1;
    own.Edit().explicitColor = NColor::FromRGBA(255, 0, 0);
    window.SetCaptionContent(own);  // no caption text: the content alone shows
    NBitmap bitmap(NVector2DT<int>{120, 60}, false);
    NDrawerUsingStyle<NDrawerToNBitmap> drawer(&bitmap, &style, &window, window.state, 0, false);
    style.PaintBackground(&window, drawer, 0);
    int32_t light = 0, red = 0, left = 120, right = -1;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const NColor c = bitmap.PixelAt(x, y);
            if (c.red > 0xC0 && c.green < 0x40 && c.blue < 0x40) ++red;
            if (c.red > 0xC0 && c.green > 0xC0 && c.blue > 0xC0) {
                ASSERT_LT(y, 20) << "inside the band";
                ++light;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_GT(light, 5);
    EXPECT_EQ(red, 0);
    const NTexturedStyle::CaptionElement& caption = T().window.captions[1];
    if (caption.centerText != 0) {
        const int32_t barLeft = caption.contentLeftBorder, barRight = 119 - caption.contentRightBorder;
        EXPECT_NEAR(left - barLeft, barRight - right, 3);
    }
}

// A caption text lies where the same text as a caption content lies: one line, centred in the bar's height.
TEST_F(TexturedDefinition, CaptionTextAndCaptionContentShareTheirPlace) {
    struct Ink {
        int32_t top = 60, bottom = -1, left = 120, right = -1;
    };
    auto inkOf = [&](bool asContent) {
        NTexturedStyleTestSupport::Sample window(NControlType::Window, 120, 60);
        window.captionType = NCaptionType::Large;
        window.SetFlag(NControlFlag::ResizableHorizontally, false);
        window.SetFlag(NControlFlag::ResizableVertically, false);
        if (asContent)
            window.SetCaptionContent(NContentData::CreateSharedFromString(NString("Tg"), 24));
        else
            window.caption = NString("Tg");
        NBitmap bitmap(NVector2DT<int>{120, 60}, false);
        NDrawerUsingStyle<NDrawerToNBitmap> drawer(&bitmap, &style, &window, window.state, 0, false);
        style.PaintBackground(&window, drawer, 0);
        Ink ink;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 120; ++x) {
                const NColor c = bitmap.PixelAt(x, y);
                if (c.red > 0xC0 && c.green > 0xC0 && c.blue > 0xC0) {
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
            }
        return ink;
    };
    const Ink text = inkOf(false), content = inkOf(true);
    ASSERT_GE(text.bottom, text.top);
    EXPECT_EQ(text.top, content.top);
    EXPECT_EQ(text.bottom, content.bottom);
    EXPECT_NEAR(text.left, content.left, 1);
}

// The configuration names the style file; the name changes once it is read, and is saved as "Style".
TEST_F(TexturedDefinition, ConfigurationSelectsAndSavesTheStyleFile) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() /
                            ("qd-textured-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(QD_TEST_STYLES_DIR "/TexturedTest.nrf", folder / "Blue.nrf");
    style.SetStylesFolder(NString::CopyText(folder.generic_string().c_str()));
    EXPECT_EQ(Utf8(style.GetStylesDirectory()), folder.generic_string());

    NStyleConfigurationItem item;
    item.SetAttribute(NString("Style"), NString("Blue"));
    for (const char* name : {"maincolor0", "maincolor1", "maincolor2", "maincolor3"})
        item.SetAttribute(NString(name), NString("11223344"));
    try {
        style.LoadConfiguration(item);
    } catch (const NException& e) {
        FAIL() << Utf8(e.Message());
    }
    EXPECT_EQ(Utf8(style.styleName), "Blue");
    ASSERT_EQ(LoadFailure(), "");

    NStyleConfigurationItem saved;
    try {
        style.SaveConfiguration(saved);
    } catch (const NException& e) {
        FAIL() << Utf8(e.Message());
    }
    EXPECT_EQ(Utf8(saved.GetRequiredAttribute(NString("Style"))), "Blue");
    EXPECT_EQ(Utf8(saved.GetRequiredAttribute(NString("maincolor1"))), "11223344");
    EXPECT_NE(Utf8(saved.GetRequiredAttribute(NString("ResizeX"))), "");
    fs::remove_all(folder);
}

TEST(NTexturedStylePictureList, AssignCopiesDeeply) {
    using List = NTexturedStyle::PictureList;
    auto make = [](int32_t n) {
        List list;
        for (int32_t i = 0; i < n; ++i) {
            auto entry = std::make_unique<NTexturedStyle::BitmapEntry>();
            entry->minWidth = i;
            entry->hFill = NBitmapFill::Pattern;
            entry->changeColorToMain[2] = uint8_t(200 + i);
            entry->bitmap.Resize({i + 1, 2}, false);
            std::fill_n(entry->bitmap.Pixels(), (i + 1) * 2, NColor{uint8_t(i), 0, 0, 255});
            list.push_back(std::move(entry));
        }
        return list;
    };
    const struct {
        int32_t count;
        size_t capacity;
    } sizes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {8, 8}};
    for (const auto& s : sizes) {
        List target = make(3);
        std::unique_ptr<List> source = std::make_unique<List>(make(s.count));
        EXPECT_EQ(&List::Assign(target, *source), &target);
        ASSERT_EQ(target.size(), size_t(s.count));
        EXPECT_GE(target.capacity(), s.capacity);
        source.reset();  // the copies own their pictures
        for (int32_t i = 0; i < s.count; ++i) {
            EXPECT_EQ(target[i]->minWidth, i);
            EXPECT_EQ(target[i]->hFill, NBitmapFill::Pattern);
            EXPECT_EQ(target[i]->changeColorToMain[2], 200 + i);
            EXPECT_EQ(target[i]->bitmap.Size(), (NVector2DT<int>{i + 1, 2}));
            EXPECT_EQ(target[i]->bitmap.PixelAt(i, 1).blue, i);
        }
    }
    List self = make(2);
    const NBitmap* first = &self[0]->bitmap;
    List::Assign(self, self);
    EXPECT_EQ(self.size(), 2u);
    EXPECT_EQ(&self[0]->bitmap, first);
}

}  // namespace
