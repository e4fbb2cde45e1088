// The colour editor: hue, saturation and value derived from colours, every part brought to a change made in
// any other, the field's presses and drags, the mode boxes, hex entry, the colour clipboard, definitions,
// saved state and painting, driven through the off-screen window system.

#include "controls/colors/NColorEditor.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "controls/colors/NColorButton.h"
#include "controls/edit/NEdit.h"
#include "controls/values/NTracker.h"
#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NRenderer_NBitmap.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

struct ColorEditorCounter : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

struct ColorEditorHSV {
    int32_t hue, saturation, value;
};

class ColorEditors : public ::testing::Test {
protected:
    ColorEditors() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 720, 640);
        editor = new NColorEditor(window.get(), u"ce");
        window->SetClientControl(editor);
        NEventBase::ConnectMember(&editor->changed, &changes, &ColorEditorCounter::On);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
    }
    ~ColorEditors() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void Run() { ASSERT_TRUE(Drain(system)); }
    ColorEditorHSV Values() const {
        return {editor->values[NColorEditor::Hue].Get(), editor->values[NColorEditor::Saturation].Get(),
                editor->values[NColorEditor::Value].Get()};
    }
    ColorEditorHSV FieldHSV() const { return {editor->field->hue, editor->field->saturation, editor->field->value}; }
    // A user's change of one component through its tracker.
    void Track(NColorEditor::Component component, int32_t v) {
        editor->values[component].Set(v);
        editor->trackers[component]->PostChanged();
        Run();
    }
    void TypeHex(const char* text) {
        editor->hexEdit->SetText(NString(text));
        editor->hexEdit->PostChanged();
        Run();
    }
    // A point of the field in window coordinates.
    void FieldMouse(uint32_t type, int32_t fx, int32_t fy, uint8_t modifiers = NSystemEvent::LeftButton) {
        Mouse(system, window.get(), type, editor->field->windowX + fx, editor->field->windowY + fy, modifiers);
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NColorEditor* editor = nullptr;
    ColorEditorCounter changes;
};

#define COLOR_EDITOR_EXPECT_HSV(actual, h, s, v) \
    do {                                         \
        const ColorEditorHSV got = (actual);     \
        EXPECT_EQ(got.hue, (h));                 \
        EXPECT_EQ(got.saturation, (s));          \
        EXPECT_EQ(got.value, (v));               \
    } while (false)

// At a size factor of 2 the trackers need twice their minimal client width of 64, once, and the field its
// pictures' size, unscaled.
TEST(ColorEditorSizes, TheSizeFactorScalesTheTrackersOnceAndTheFieldNot) {
    struct ScaledStyle : NTestStyle {
        int32_t ScaleX(int32_t v) override { return v * factor; }
        int32_t ScaleY(int32_t v) override { return v * factor; }
        int32_t factor = 1;
    };
    struct Measured {
        int32_t tracker, fieldWidth, fieldHeight;
    };
    auto measure = [](int32_t factor) {
        auto* style = new ScaledStyle;
        style->factor = factor;
        Session session(style);
        auto window = MakeWindow(u"window", 0, 0, 720, 640);
        auto* editor = new NColorEditor(window.get(), u"ce");
        window->SetClientControl(editor);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(session.System()));
        const Measured m{editor->trackers[NColorEditor::Hue]->minimalWidth, editor->field->minimalWidth,
                         editor->field->minimalHeight};
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        return m;
    };
    const Measured one = measure(1);
    const Measured two = measure(2);
    EXPECT_EQ(two.tracker - one.tracker, 64);
    EXPECT_EQ(two.fieldWidth, one.fieldWidth);
    EXPECT_EQ(two.fieldHeight, one.fieldHeight);
    EXPECT_EQ(one.fieldHeight, 256);
}

// The field hands each picture it renders anew to its style, which drops its prepared copy of the old pixels.
TEST(ColorEditorSizes, RenderedPicturesAreHandedToTheStyle) {
    struct CountingRenderer : NRenderer_NBitmap {
        CountingRenderer() : NRenderer_NBitmap(false, true) {}
        void UpdateBitmap(NBitmap& bitmap) override {
            handed.push_back(&bitmap);
            NRenderer_NBitmap::UpdateBitmap(bitmap);
        }
        std::vector<const NBitmap*> handed;
    };
    struct CountingStyle : NTestStyle {
        CountingStyle() {
            delete renderer_;
            renderer_ = counting = new CountingRenderer;  // owned by the style
            renderer_->SetOwner(this);
        }
        CountingRenderer* counting;
    };
    auto* style = new CountingStyle;
    Session session(style);
    auto window = MakeWindow(u"window", 0, 0, 720, 640);
    auto* editor = new NColorEditor(window.get(), u"ce");
    window->SetClientControl(editor);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(session.System()));
    style->counting->handed.clear();
    editor->field->SetMode(NColorEditorField::ValueMode);
    EXPECT_EQ(style->counting->handed, (std::vector<const NBitmap*>{&editor->field->bar, &editor->field->area}));
    window.reset();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
}

TEST(ColorEditorHSV, DerivesHueSaturationAndValueKeepingThemForGreyAndBlack) {
    struct Case {
        NColor colour;
        ColorEditorHSV before, after;
    };
    const Case cases[] = {
        {NColor::FromRGBA(255, 0, 0), {9, 9, 9}, {0, 255, 255}},
        {NColor::FromRGBA(0, 255, 0), {9, 9, 9}, {85, 255, 255}},
        {NColor::FromRGBA(0, 0, 255), {9, 9, 9}, {170, 255, 255}},
        {NColor::FromRGBA(255, 255, 0), {9, 9, 9}, {42, 255, 255}},
        // Red is tested before green: green's formula for equal green and blue maxima.
        {NColor::FromRGBA(0, 255, 255), {9, 9, 9}, {127, 255, 255}},
        // A negative hue wraps: (0 - 128) * 255 / 1530 = -21.
        {NColor::FromRGBA(255, 0, 128), {9, 9, 9}, {235, 255, 255}},
        {NColor::FromRGBA(255, 0, 255), {9, 9, 9}, {214, 255, 255}},
        // The byte edges: the smallest value, the smallest difference.
        {NColor::FromRGBA(1, 0, 0), {9, 9, 9}, {0, 255, 1}},
        {NColor::FromRGBA(255, 254, 254), {9, 9, 9}, {0, 1, 255}},
        {NColor::FromRGBA(254, 255, 255), {9, 9, 9}, {127, 1, 255}},
        // Greys keep the hue, black also the saturation.
        {NColor::FromRGBA(128, 128, 128), {40, 77, 200}, {40, 0, 128}},
        {NColor::FromRGBA(255, 255, 255), {40, 77, 200}, {40, 0, 255}},
        {NColor::FromRGBA(0, 0, 0), {40, 77, 200}, {40, 77, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.colour.ToHexString()));
        uint8_t h = uint8_t(c.before.hue), s = uint8_t(c.before.saturation), v = uint8_t(c.before.value);
        NColorEditorTakeHSV(c.colour, h, s, v);
        COLOR_EDITOR_EXPECT_HSV((ColorEditorHSV{h, s, v}), c.after.hue, c.after.saturation, c.after.value);
    }
}

TEST_F(ColorEditors, StartsAt255AndTheFieldAtItsDefaultsUntilAColourIsSet) {
    for (const auto& v : editor->values) {
        EXPECT_EQ(v.Get(), 255);
        EXPECT_EQ(v.defaultValue, 128);
    }
    COLOR_EDITOR_EXPECT_HSV(FieldHSV(), 0, 128, 128);
    EXPECT_EQ(editor->field->mode, NColorEditorField::HueMode);
    EXPECT_EQ(Utf8(editor->hexEdit->GetText()), "");
    EXPECT_NE(editor->hexEdit->keyboardButton, nullptr);
    // The children carry the names definitions and saved states refer to.
    const char* ids[] = {"field", "Redlabel",   "Red",   "Alphalabel", "Alpha",   "Huelabel",
                         "Hue",   "Valuelabel", "Value", "hex",        "hexLabel"};
    for (const char* id : ids) {
        bool found = false;
        for (NControl* child : editor->children) found = found || child->id == NString(id);
        EXPECT_TRUE(found) << id;
    }
    ASSERT_EQ(editor->captionButtons.Count(), 2);
    EXPECT_EQ(Utf8(editor->captionButtons[0]->id), "copy");
    EXPECT_EQ(Utf8(editor->captionButtons[1]->id), "paste");
    for (int32_t i = 0; i < NColorEditor::PaletteSize; ++i)
        EXPECT_EQ(editor->paletteButtons[i]->GetColor(), NColorEditor::Palette()[i]);
    EXPECT_EQ(NColorEditor::Palette()[1], NColor::FromRGBA(255, 0, 0));
    EXPECT_EQ(NColorEditor::Palette()[15], NColor::FromRGBA(64, 64, 64));
}

TEST_F(ColorEditors, SetColorBringsEveryPartToTheColourWithoutNotifying) {
    struct Case {
        NColor colour;
        bool updateField;
        ColorEditorHSV hsv;
        const char* hex;
    };
    const Case cases[] = {
        {NColor::FromRGBA(255, 0, 0, 255), true, {0, 255, 255}, "FF0000FF"},
        {NColor::FromRGBA(0, 255, 0, 10), true, {85, 255, 255}, "00FF000A"},
        // Grey keeps green's hue; black then keeps the saturation of the grey.
        {NColor::FromRGBA(128, 128, 128, 255), true, {85, 0, 128}, "808080FF"},
        {NColor::FromRGBA(0, 0, 255, 255), false, {170, 255, 255}, "0000FFFF"},
    };
    ColorEditorHSV field = FieldHSV();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        editor->SetColor(NValueLink<NColor>(c.colour), c.updateField);
        Run();
        EXPECT_EQ(editor->GetColor(), c.colour);
        EXPECT_EQ(*editor->color.pointer, c.colour);
        COLOR_EDITOR_EXPECT_HSV(Values(), c.hsv.hue, c.hsv.saturation, c.hsv.value);
        if (c.updateField) field = c.hsv;
        COLOR_EDITOR_EXPECT_HSV(FieldHSV(), field.hue, field.saturation, field.value);
        EXPECT_EQ(Utf8(editor->hexEdit->GetText()), c.hex);
    }
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(0, 0, 0, 255)), true);
    COLOR_EDITOR_EXPECT_HSV(Values(), 170, 255, 0);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ColorEditors, BindsToAnOutsideColourAndWritesThroughIt) {
    NColor outside = NColor::FromRGBA(1, 2, 3, 4);
    editor->SetColor(NValueLink<NColor>(&outside), true);
    EXPECT_EQ(editor->GetColor(), outside);
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(9, 8, 7, 6)), true);
    EXPECT_EQ(outside, NColor::FromRGBA(9, 8, 7, 6));
    Track(NColorEditor::Red, 200);
    EXPECT_EQ(outside, NColor::FromRGBA(200, 8, 7, 6));
    // An empty link binds the editor back to its own colour, which the outside one no longer follows.
    editor->SetColor(NValueLink<NColor>(), true);
    Track(NColorEditor::Red, 100);
    EXPECT_EQ(outside.red, 200);
}

TEST_F(ColorEditors, ComponentEditsUpdateTheOtherPartsAndNotifyOnce) {
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(255, 0, 0, 200)), true);
    struct Case {
        NColorEditor::Component component;
        int32_t value;
        NColor colour;
        ColorEditorHSV hsv;
        const char* hex;
    };
    const Case cases[] = {
        {NColorEditor::Green, 255, NColor::FromRGBA(255, 255, 0, 200), {42, 255, 255}, "FFFF00C8"},
        {NColorEditor::Alpha, 17, NColor::FromRGBA(255, 255, 0, 17), {42, 255, 255}, "FFFF0011"},
        {NColorEditor::Red, 0, NColor::FromRGBA(0, 255, 0, 17), {85, 255, 255}, "00FF0011"},
        // HSV edits keep the Alpha tracker's alpha; the integer conversion puts a trace of green into hue 170.
        {NColorEditor::Hue, 170, NColor::FromRGBA(0, 3, 255, 17), {170, 255, 255}, "0003FF11"},
        {NColorEditor::Saturation, 0, NColor::FromRGBA(255, 255, 255, 17), {170, 0, 255}, "FFFFFF11"},
        {NColorEditor::Value, 0, NColor::FromRGBA(0, 0, 0, 17), {170, 0, 0}, "00000011"},
    };
    int32_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        Track(c.component, c.value);
        EXPECT_EQ(changes.count, ++expected);
        EXPECT_EQ(editor->GetColor(), c.colour);
        COLOR_EDITOR_EXPECT_HSV(Values(), c.hsv.hue, c.hsv.saturation, c.hsv.value);
        COLOR_EDITOR_EXPECT_HSV(FieldHSV(), c.hsv.hue, c.hsv.saturation, c.hsv.value);
        EXPECT_EQ(Utf8(editor->hexEdit->GetText()), c.hex);
    }
}

// Each of the editor's reactions has called its change callbacks by the time it returns, not later from
// the event queue.
TEST_F(ColorEditors, ReactionsCallTheChangeCallbacksAtOnce) {
    NColorEditor* e = editor;
    const struct {
        const char* name;
        std::function<void()> react;
    } cases[] = {
        {"tracker", [e] { e->OnRGBAChange(nullptr); }},
        {"hsv tracker", [e] { e->OnHSVChange(nullptr); }},
        {"field", [e] { e->OnFieldChange(nullptr); }},
        {"palette",
         [e] {
             NOnClickParams click;
             click.sender = e->paletteButtons[3];
             e->OnPaletteClick(&click);
         }},
        {"hex",
         [e] {
             e->hexEdit->SetText(NString("123456"));
             e->OnHexChange(nullptr);
         }},
        {"paste",
         [e] {
             e->CopyColor();
             e->PasteColor();
         }},
    };
    for (const auto& c : cases) {
        const int32_t before = changes.count;
        c.react();
        EXPECT_EQ(changes.count, before + 1) << c.name;
        Run();
        EXPECT_EQ(changes.count, before + 1) << c.name;
    }
}

TEST_F(ColorEditors, APaletteClickSetsTheButtonsColour) {
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(1, 2, 3, 4)), true);
    NColorButton* blue = editor->paletteButtons[5];
    Click(system, window.get(), blue->windowX + blue->width / 2, blue->windowY + blue->height / 2);
    Run();
    EXPECT_EQ(editor->GetColor(), NColor::FromRGBA(0, 0, 255, 255));
    COLOR_EDITOR_EXPECT_HSV(FieldHSV(), 170, 255, 255);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ColorEditors, AreaPressesAndDragsSetTwoComponentsBarDragsTheThird) {
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(255, 0, 0, 99)), true);
    // Hue mode: across is saturation, upwards value.
    FieldMouse(NSystemEvent::LeftDown, 200, 55);
    Run();
    COLOR_EDITOR_EXPECT_HSV(FieldHSV(), 0, 200, 200);
    EXPECT_EQ(changes.count, 1);
    NColor expected;
    expected.FromHSV(0, 200, 200);
    expected.alpha = 99;
    EXPECT_EQ(editor->GetColor(), expected);
    // Clamped at the area's edges.
    FieldMouse(NSystemEvent::MouseMove, -30, 400);
    Run();
    COLOR_EDITOR_EXPECT_HSV(FieldHSV(), 0, 0, 0);
    // A drag that started in the area and moves right of the gap's middle moves the bar's component.
    FieldMouse(NSystemEvent::MouseMove, 264, 255 - 85);
    Run();
    COLOR_EDITOR_EXPECT_HSV(FieldHSV(), 85, 0, 0);
    FieldMouse(NSystemEvent::LeftUp, 264, 255 - 85, 0);
    Run();
    // Moves without the button change nothing.
    const int32_t before = changes.count;
    FieldMouse(NSystemEvent::MouseMove, 10, 10, 0);
    Run();
    EXPECT_EQ(changes.count, before);
    COLOR_EDITOR_EXPECT_HSV(FieldHSV(), 85, 0, 0);
    // Black keeps the field's hue and saturation in the trackers too.
    COLOR_EDITOR_EXPECT_HSV(Values(), 85, 0, 0);
}

TEST_F(ColorEditors, TheModeBoxesChooseTheBarWithoutChangingTheColour) {
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(0, 128, 255, 255)), true);
    const ColorEditorHSV hsv = FieldHSV();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(editor->modeBoxes[i]->GetUserValue(), i);
    NCheckBox* box = editor->modeBoxes[NColorEditorField::SaturationMode];
    Click(system, window.get(), box->windowX + 4, box->windowY + box->height / 2);
    Run();
    EXPECT_EQ(editor->field->mode, NColorEditorField::SaturationMode);
    EXPECT_EQ(editor->modeBoxes[0]->GetState(), 0);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(editor->GetColor(), NColor::FromRGBA(0, 128, 255, 255));
    // The bar is a saturation ramp, the area hue across and value upwards.
    for (int32_t row : {0, 100, 255}) {
        NColor expected;
        expected.FromHSV(uint8_t(hsv.hue), uint8_t(255 - row), uint8_t(hsv.value));
        expected.alpha = 255;
        EXPECT_EQ(editor->field->bar.PixelAt(0, row), expected) << row;
        EXPECT_EQ(editor->field->bar.PixelAt(23, row), expected) << row;
    }
    for (int32_t across : {0, 128, 255}) {
        NColor expected;
        expected.FromHSV(uint8_t(across), uint8_t(hsv.saturation), uint8_t(255 - 30));
        expected.alpha = 255;
        EXPECT_EQ(editor->field->area.PixelAt(across, 30), expected) << across;
    }
    // Now an area press sets hue and value.
    FieldMouse(NSystemEvent::LeftDown, 10, 20);
    FieldMouse(NSystemEvent::LeftUp, 10, 20, 0);
    Run();
    COLOR_EDITOR_EXPECT_HSV(FieldHSV(), 10, hsv.saturation, 235);
}

TEST_F(ColorEditors, HexEntrySetsTheColourAndLeavesTheTypedText) {
    struct Case {
        const char* text;
        NColor colour;
    };
    const Case cases[] = {
        {"FF000080", NColor::FromRGBA(255, 0, 0, 128)},
        {"FF0000", NColor::FromRGBA(255, 0, 0, 255)},
        {"ff00", NColor::FromRGBA(0, 255, 0, 255)},
        {"-1", NColor::FromRGBA(255, 255, 255, 255)},
        // Digits up to the first other character; the whole length picks the form.
        {"FF00zz", NColor::FromRGBA(0, 255, 0, 255)},
        {"FF0000zz", NColor::FromRGBA(0, 0xFF, 0, 0)},
        {"xyz", NColor::FromRGBA(0, 0, 0, 255)},
        {"", NColor::FromRGBA(0, 0, 0, 255)},
    };
    int32_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TypeHex(c.text);
        EXPECT_EQ(editor->GetColor(), c.colour);
        EXPECT_EQ(changes.count, ++expected);
        EXPECT_EQ(Utf8(editor->hexEdit->GetText()), c.text);
    }
    TypeHex("0000FF");
    COLOR_EDITOR_EXPECT_HSV(FieldHSV(), 170, 255, 255);
    // The next change made elsewhere writes the colour's own form.
    Track(NColorEditor::Alpha, 1);
    EXPECT_EQ(Utf8(editor->hexEdit->GetText()), "0000FF01");
}

TEST_F(ColorEditors, CopyAndPasteCarryTheColourBetweenEditors) {
    auto other = MakeWindow(u"other", 0, 0, 720, 640);
    auto* second = new NColorEditor(other.get(), u"ce2");
    other->SetClientControl(second);
    ColorEditorCounter secondChanges;
    NEventBase::ConnectMember(&second->changed, &secondChanges, &ColorEditorCounter::On);

    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(0x12, 0x34, 0x56, 0x78)), true);
    editor->copyButton->OnCaptionButtonClick.CallNow(*std::make_unique<NOnItemParams<NCaptionButton*>>());
    EXPECT_TRUE(second->PasteColor());
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(second->GetColor(), NColor::FromRGBA(0x12, 0x34, 0x56, 0x78));
    EXPECT_EQ(secondChanges.count, 1);

    // The document as the clipboard holds it.
    NXMLItem copied;
    NXMLItem::LoadFromClipboard(NColorEditor::ClipboardFormat(), copied);
    EXPECT_EQ(Utf8(copied.name), "NColor");
    EXPECT_EQ(Utf8(copied.text), "12345678");
    EXPECT_EQ(copied.AttributeCount(), 0);

    // The bytes of the format: four lines, each ended by a line feed, no terminating zero. Data of other
    // formats stays; a second copy replaces the first.
    NClipboard::SetData(NClipboard::TextFormat, NString::WidenToUTF16Data(NString("kept"), false));
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(10, 0, 255, 128)), true);
    editor->copyButton->OnCaptionButtonClick.CallNow(*std::make_unique<NOnItemParams<NCaptionButton*>>());
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(255, 255, 255, 255)), true);
    editor->copyButton->OnCaptionButtonClick.CallNow(*std::make_unique<NOnItemParams<NCaptionButton*>>());
    NDataBlockHolder raw(NDataBlock::Create());
    NClipboard::GetData(NColorEditor::ClipboardFormat(), raw);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->data), static_cast<size_t>(raw->size)),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<NColor>\n\tFFFFFFFF\n</NColor>\n");
    EXPECT_EQ(raw->size, 68);
    NDataBlockHolder text(NDataBlock::Create());
    NClipboard::GetData(NClipboard::TextFormat, text);
    EXPECT_EQ(text->size, 8);
    EXPECT_EQ(Utf8(NColor::FromRGBA(10, 0, 255, 128).ToHexString()), "0A00FF80");

    // The root's name is not looked at.
    NXMLItem foreign;
    foreign.name = NString("Foo");
    foreign.text = NString("00FF00");
    NXMLItem::SaveToClipboard(NColorEditor::ClipboardFormat(), foreign);
    editor->pasteButton->OnCaptionButtonClick.CallNow(*std::make_unique<NOnItemParams<NCaptionButton*>>());
    Run();
    EXPECT_EQ(editor->GetColor(), NColor::FromRGBA(0, 255, 0, 255));
    EXPECT_EQ(changes.count, 1);

    // Bytes that are no document change nothing and announce nothing.
    NClipboard::SetData(NColorEditor::ClipboardFormat(), NString::WidenToUTF16Data(NString("not a document"), true));
    EXPECT_FALSE(editor->PasteColor());
    Run();
    EXPECT_EQ(editor->GetColor(), NColor::FromRGBA(0, 255, 0, 255));
    EXPECT_EQ(changes.count, 1);
    other.reset();
}

TEST_F(ColorEditors, SavesItsColourAndRestoresItWithTheModeWhenAskedTo) {
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(0x10, 0x20, 0x30, 0x40)), true);
    NXMLItem state;
    ASSERT_TRUE(editor->SaveState(&state));
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault(NString("color"), NString())), "10203040");

    // Without "savesubcontrolstate" only the base state is read.
    editor->SetFlag(NControlFlag::SaveSubControlState, false);
    NXMLItem other;
    other.SetAttribute(NString("color"), NString("FF0000FF"));
    editor->LoadState(&other);
    EXPECT_EQ(editor->GetColor(), NColor::FromRGBA(0x10, 0x20, 0x30, 0x40));

    editor->SetFlag(NControlFlag::SaveSubControlState);
    editor->modeBoxes[0]->SetCheck(NValueLink<int8_t>(int8_t(0)));
    editor->modeBoxes[2]->SetCheck(NValueLink<int8_t>(int8_t(1)));
    editor->LoadState(&other);
    EXPECT_EQ(editor->GetColor(), NColor::FromRGBA(255, 0, 0, 255));
    COLOR_EDITOR_EXPECT_HSV(FieldHSV(), 0, 255, 255);
    EXPECT_EQ(editor->field->mode, NColorEditorField::ValueMode);
    // Absent: the current colour stays.
    NXMLItem empty;
    editor->LoadState(&empty);
    EXPECT_EQ(editor->GetColor(), NColor::FromRGBA(255, 0, 0, 255));
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ColorEditors, IsBuiltFromTheColorEditorElement) {
    RegisterColorCreators();
    NXMLItem definition;
    NXMLItem* element = definition.AddSubItem(NString("ColorEditor"));
    element->SetAttribute(NString("color"), NString("11223380"));
    NControl::NXmlLoader::LoadChildren(window.get(), &definition, 0);
    NColorEditor* made = nullptr;
    for (NControl* child : window->children)
        if (auto* e = dynamic_cast<NColorEditor*>(child); e != nullptr && e != editor) made = e;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetColor(), NColor::FromRGBA(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(Utf8(made->hexEdit->GetText()), "11223380");
    EXPECT_EQ(made->controlType, NControlType::Panel);
}

TEST_F(ColorEditors, PaintsTheAreaTheBarAndTheMarks) {
    editor->SetColor(NValueLink<NColor>(NColor::FromRGBA(255, 0, 0, 255)), true);
    window->Invalidate();
    Run();
    NColorEditorField* field = editor->field;
    const int32_t left = field->windowX + field->clientRect.left, top = field->windowY + field->clientRect.top;
    for (auto [x, y] : {std::pair{10, 10}, std::pair{128, 200}, std::pair{250, 128}})
        EXPECT_EQ(Pixel(system, window.get(), left + x, top + y), field->area.PixelAt(x, y)) << x << "," << y;
    for (int32_t row : {0, 60, 200})
        EXPECT_EQ(Pixel(system, window.get(), left + NColorEditorField::BarX + 5, top + row),
                  field->bar.PixelAt(5, row));
    // Red sits at the top right of the area; its luminance is 76, so the circle around it is white.
    const NColor mark = Pixel(system, window.get(), left + 255 - 4, top + 0);
    EXPECT_GE(mark.green, 250);
    EXPECT_GE(mark.blue, 250);
    EXPECT_LT(field->area.PixelAt(255 - 4, 0).green, 10);
}

}  // namespace
