#include "styles/NBaseStyle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/text/NFont.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "streams/NStdFileStream.h"
#include "streams/resources/NResourceLibrary.h"
#include "styles/NBaseStyleTestSupport.h"

namespace {

using NBaseStyleTestSupport::ExpectFontSize;
using NBaseStyleTestSupport::LoadTestLibrary;
using NBaseStyleTestSupport::MessageOf;
using NBaseStyleTestSupport::Snapshot;
using NBaseStyleTestSupport::TestStylePath;
using NBaseStyleTestSupport::VectorStyle;

// A style with the test definition read, and a GUI root for the controls the geometry needs.
class BaseStyle : public ::testing::Test {
protected:
    void SetUp() override {
        NBaseStyleTestSupport::UseTestFonts();
        LoadTestLibrary(style, "VectorTest");
        ASSERT_EQ(MessageOf([&] { style.LoadDefinition(nullptr); }), "no failure");
    }
    NXMLItem& Index() { return style.GetResources().Index(); }
    void Reload() { style.LoadDefinition(nullptr); }

    NControlTestSupport::Root root;
    VectorStyle style;
};

TEST(NBaseStyleLibraries, TestLibrariesHoldTheirPictures) {
    NResourceLibrary library;
    NStdFileStream file(TestStylePath("VectorTest"), NStdFileStream::OpenRead);
    library.Load(file);
    NBitmap marked;
    LoadTGAFromResource(marked, library.GetResource(NString("iconcheckboxon")), false);
    ASSERT_EQ(marked.Size(), (NVector2DT<int>{16, 16}));
    EXPECT_EQ(marked.PixelAt(0, 0), NColor::FromRGBA(255, 0, 0));
    EXPECT_EQ(marked.PixelAt(1, 0), NColor::FromRGBA(0, 255, 0));
}

// ---- Colours ---------------------------------------------------------------------------------------------

TEST_F(BaseStyle, ColourTable) {
    // Text 102030 (opaque), shape C8643280 (alpha 128), light white; state alphas: disabled 0.5, focused
    // 1.5, highlighted 2, clicked 0.25.
    constexpr uint8_t E = NVisualState::Enabled, F = NVisualState::Focused, H = NVisualState::Highlighted,
                      C = NVisualState::Clicked;
    NColor invertedText;  // hue 149, saturation 170 of (16, 32, 48); value 255 - 48
    invertedText.FromHSV(149, 170, 207);
    invertedText.alpha = 255;
    struct Case {
        const char* name;
        NStdColor role;
        uint8_t state;
        bool withControl;
        bool invertedColours;
        bool invertBackground;
        NColor expected;
    };
    const Case cases[] = {
        {"null control, disabled", NStdColor::Text, 0, false, false, false, NColor::FromRGBA(16, 32, 48, 255)},
        {"null control, inverted flags ignored", NStdColor::Shape, 0, false, true, false,
         NColor::FromRGBA(200, 100, 50, 128)},
        {"enabled", NStdColor::Text, E, true, false, false, NColor::FromRGBA(16, 32, 48, 255)},
        {"disabled alpha 0.5", NStdColor::Text, 0, true, false, false, NColor::FromRGBA(16, 32, 48, 127)},
        {"focused and highlighted clamp at 255", NStdColor::Shape, E | F | H, true, false, false,
         NColor::FromRGBA(200, 100, 50, 255)},
        {"clicked", NStdColor::Shape, E | C, true, false, false, NColor::FromRGBA(200, 100, 50, 32)},
        {"disabled and focused", NStdColor::Shape, F, true, false, false, NColor::FromRGBA(200, 100, 50, 96)},
        {"inverted colours invert text", NStdColor::Text, E, true, true, false, invertedText},
        {"invert background alone inverts", NStdColor::Text, E, true, false, true, invertedText},
        {"both flags cancel", NStdColor::Text, E, true, true, true, NColor::FromRGBA(16, 32, 48, 255)},
        {"red never inverts", NStdColor::Red, E, true, true, false, NColor::FromRGBA(255, 0, 0, 255)},
        {"white grey becomes black", NStdColor::Light, E, true, true, false, NColor::FromRGBA(0, 0, 0, 255)},
        {"role outside the table", static_cast<NStdColor>(8), E, true, false, false, NColor{}},
        {"negative role", static_cast<NStdColor>(-1), E, true, false, false, NColor{}},
    };
    NControl control(nullptr, NString("c"));
    for (const Case& c : cases) {
        control.SetFlag(NControlFlag::InvertedColours, c.invertedColours);
        control.SetFlag(NControlFlag::InvertBackground, c.invertBackground);
        NColor out = NColor::FromRGBA(1, 2, 3, 4);
        const NColor& back = style.GetColor(out, c.role, c.withControl ? &control : nullptr, c.state);
        EXPECT_EQ(&back, &out) << c.name;
        EXPECT_EQ(out, c.expected) << c.name << ": " << int(out.red) << " " << int(out.green) << " " << int(out.blue)
                                   << " " << int(out.alpha);
    }
}

TEST_F(BaseStyle, LookupsOutsideTheTablesAnswerNone) {
    NControl control(nullptr, NString("c"));
    EXPECT_NE(style.GetStdIcon(NStdIcon::Phone, nullptr, 0), nullptr);
    EXPECT_EQ(style.GetStdIcon(NStdIcon::Control, nullptr, 0), nullptr) << "icons after \"phone\" are not held";
    EXPECT_EQ(style.GetStdIcon(static_cast<NStdIcon>(-1), nullptr, 0), nullptr);
    EXPECT_NE(style.GetStdBitmap(NStdBitmap::Exclamation, nullptr, 0), nullptr);
    EXPECT_EQ(style.GetStdBitmap(static_cast<NStdBitmap>(5), nullptr, 0), nullptr);
    EXPECT_NE(style.GetFont(NStdFont::Large4, nullptr, 0), nullptr);
    EXPECT_EQ(style.GetFont(static_cast<NStdFont>(8), nullptr, 0), nullptr);
    EXPECT_EQ(style.GetFont(static_cast<NStdFont>(-1), nullptr, 0), nullptr);
    EXPECT_NE(style.GetCursor(NStdCursor::Hollow), nullptr);
    EXPECT_EQ(style.GetCursor(static_cast<NStdCursor>(14)), nullptr);
    EXPECT_EQ(style.GetMetric(NStyleMetric::WindowBorderSizeY), 5);
    EXPECT_EQ(style.GetMetric(static_cast<NStyleMetric>(27)), 0);
    EXPECT_EQ(style.GetMetric(static_cast<NStyleMetric>(-5)), 0);

    control.controlType = NControlType::Button;
    EXPECT_EQ(style.GetTextShadowAlpha(&control), 60);
    control.controlType = static_cast<NControlType>(22);
    EXPECT_EQ(style.GetTextShadowAlpha(&control), 0);
    int32_t w = -1, h = -1;
    style.GetDefaultSize(&control, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    style.GetMinimalClientSize(&control, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    style.PrepareControl(&control);
    EXPECT_FALSE(control.GetFlag(NControlFlag::InvertedColours));
}

// ---- Geometry -----------------------------------------------------------------------------------------

TEST_F(BaseStyle, RectanglesAndSizes) {
    // The test style's kinds have outer borders 2 x 3 and inner borders 4 x 5; a caption is 10 plus its
    // type, 100 more with the system border. The window border metrics are 3 x 5.
    NControl control(nullptr, NString("c"));
    control.controlType = NControlType::Panel;
    control.width = 100;
    control.height = 50;
    control.collapsedHeight = 14;
    control.SetFlag(NControlFlag::Collapsed);  // collapsed width 0: the normal width is used
    NRect frame, client;
    style.GetClientRects(&control, frame, client);
    EXPECT_EQ(frame, (NRect{2, 3, 97, 10}));
    EXPECT_EQ(client, (NRect{4, 5, 95, 8}));

    control.SetFlag(NControlFlag::Collapsed, false);
    control.captionType = NCaptionType::Normal;
    style.GetClientRects(&control, frame, client);
    EXPECT_EQ(frame, (NRect{2, 12, 97, 46}));
    EXPECT_EQ(client, (NRect{4, 12, 95, 44}));

    control.SetFlag(NControlFlag::SystemBorder);
    control.captionType = NCaptionType::None;
    style.GetClientRects(&control, frame, client);
    EXPECT_EQ(frame, (NRect{3, 5, 96, 44})) << "the window border metrics, frame and client alike";
    EXPECT_EQ(client, frame);
    EXPECT_EQ(style.AddBorders(&control, false, 10), 16);
    EXPECT_EQ(style.RemoveBorders(&control, true, 20), 10);
    control.captionType = NCaptionType::Small;
    EXPECT_TRUE(style.IsInCaption(&control, 0, 10)) << "caption 11 without the system border";
    EXPECT_FALSE(style.IsInCaption(&control, 0, 11));
    int32_t w, h;
    style.GetCollapsedSize(&control, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 111) << "the collapsed caption keeps the system border";
    style.AddFrame(&control, 50, 40, w, h, false);
    EXPECT_EQ(w, 56);
    EXPECT_EQ(h, 40 + 111 + 5);

    control.SetFlag(NControlFlag::SystemBorder, false);
    control.captionType = NCaptionType::None;
    EXPECT_TRUE(style.IsInCaption(&control, 0, 4));
    EXPECT_FALSE(style.IsInCaption(&control, 0, 5));
    {
        // Without a caption the inner top border counts: the kind's own, or the window border metric
        // (5) for a system-bordered window.
        struct DeepBorders : NBaseStyleTestStyle {
            DeepBorders() { metrics_[int32_t(NStyleMetric::WindowBorderSizeY)] = 5; }
            void GetBorders(NControlType, bool inner, int32_t& x, int32_t& y) override {
                x = inner ? 4 : 2;
                y = inner ? 8 : 3;
            }
        } deep;
        for (const bool system : {false, true}) {
            SCOPED_TRACE(system ? "system border" : "own border");
            control.SetFlag(NControlFlag::SystemBorder, system);
            const int32_t band = system ? 5 : 8;
            EXPECT_TRUE(deep.IsInCaption(&control, 0, band - 1));
            EXPECT_FALSE(deep.IsInCaption(&control, 0, band));
        }
        control.SetFlag(NControlFlag::SystemBorder, false);
    }
    style.GetCollapsedSize(&control, w, h);
    EXPECT_EQ(h, 10);
    style.AddFrame(&control, 50, 40, w, h, true);
    EXPECT_EQ(w, 58);
    EXPECT_EQ(h, 50);
    style.GetMinimalClientSize(&control, w, h);
    EXPECT_EQ(w, 20 - 4);
    EXPECT_EQ(h, 10 - 6);

    control.clipRect = NRect{5, 6, 7, 8};
    EXPECT_TRUE(style.HitTest(&control, 5, 8));
    EXPECT_FALSE(style.HitTest(&control, 4, 8));
    EXPECT_FALSE(style.HitTest(&control, 7, 9));
    // A control away from the window's origin is hit at points relative to itself.
    control.windowX = 100;
    control.windowY = 50;
    control.clipRect = NRect{100, 50, 119, 59};
    EXPECT_TRUE(style.HitTest(&control, 0, 0));
    EXPECT_TRUE(style.HitTest(&control, 19, 9));
    EXPECT_FALSE(style.HitTest(&control, 20, 9));
    EXPECT_FALSE(style.HitTest(&control, 100, 50));
}

TEST_F(BaseStyle, InvertedColoursComeFromTheNearestDecidingKind) {
    // Panels invert (1), edits do not (0), buttons and windows leave it open (-1).
    NControl window(nullptr, NString("w"));
    window.controlType = NControlType::Window;
    NControl* panel = new NControl(&window, NString("p"));
    panel->controlType = NControlType::Panel;
    NControl* button = new NControl(panel, NString("b"));
    button->controlType = NControlType::Button;
    NControl* edit = new NControl(panel, NString("e"));
    edit->controlType = NControlType::Edit;
    NControl* loose = new NControl(&window, NString("l"));
    loose->controlType = NControlType::Button;
    loose->SetFlag(NControlFlag::InvertedColours);

    for (NControl* c : {&window, panel, button, edit, loose}) style.PrepareControl(c);
    EXPECT_FALSE(window.GetFlag(NControlFlag::InvertedColours));
    EXPECT_TRUE(panel->GetFlag(NControlFlag::InvertedColours));
    EXPECT_TRUE(button->GetFlag(NControlFlag::InvertedColours));
    EXPECT_FALSE(edit->GetFlag(NControlFlag::InvertedColours));
    EXPECT_FALSE(loose->GetFlag(NControlFlag::InvertedColours)) << "nobody decides: cleared";
}

// ---- Definition ---------------------------------------------------------------------------------------

TEST(NBaseStyleDefinition, MinimalRootLoads) {
    NBaseStyleTestSupport::UseTestFonts();
    VectorStyle style;
    EXPECT_FALSE(style.IsDefinitionLoaded());
    LoadTestLibrary(style, "Minimal");
    style.LoadDefinition(nullptr);
    EXPECT_TRUE(style.IsDefinitionLoaded());
    for (int32_t i = 0; i < NStyleMetricCount; ++i) EXPECT_EQ(style.GetMetric(NStyleMetric(i)), 0) << i;
    for (int32_t i = 0; i < NBaseStyle::MainColorCount; ++i) EXPECT_EQ(style.GetMainColor(i), NColor::FromWord(~0u));
    EXPECT_EQ(style.GetIconColor(), NColor::FromRGBA(255, 128, 0));
    EXPECT_EQ(style.GetResizeX(), 1.0);
    EXPECT_EQ(style.GetResizeY(), 1.0);
    EXPECT_EQ(style.DisabledAlpha(), 1.0f);
    ExpectFontSize(*style.GetFont(NStdFont::Normal, nullptr, 0), 12);
    ExpectFontSize(*style.GetFont(NStdFont::Large4, nullptr, 0), 54);  // "large3" (18) three times
    const NBaseStyle::ContentRendering* rendering = style.ContentRenderingOf(NControlType::Panel);
    EXPECT_EQ(rendering->invert, -1);
    EXPECT_EQ(rendering->textShadowAlpha, 100);
    const NCursor* cursor = style.GetCursor(NStdCursor::Hollow);
    ASSERT_NE(cursor->Picture(), nullptr);
    EXPECT_EQ(cursor->Picture()->Size(), (NVector2DT<int>{32, 32}));
    EXPECT_EQ(cursor->alphaThreshold, 50);
    const NBitmap* missing = style.GetStdIcon(NStdIcon::Left, nullptr, 0);
    EXPECT_EQ(missing->Size(), (NVector2DT<int>{1, 1}));
    // Without a height of its own "large3" is 12, and "large4" three times that: the factor applies once.
    style.GetResources()
        .Index()
        .FindSubItem(NString("fonts"))
        ->FindSubItem(NString("large3"))
        ->RemoveAttribute(NString("height"));
    style.LoadDefinition(nullptr);
    ExpectFontSize(*style.GetFont(NStdFont::Large3, nullptr, 0), 12);
    ExpectFontSize(*style.GetFont(NStdFont::Large4, nullptr, 0), 36);
    // The items a later save writes are in the index now.
    NXMLItem& index = style.GetResources().Index();
    ASSERT_NE(index.FindSubItem(NString("contentrendering")), nullptr);
    EXPECT_NE(index.FindSubItem(NString("contentrendering"))->FindSubItem(NString("menubar")), nullptr);
}

TEST_F(BaseStyle, ControlSizes) {
    // defaultcontrolsizes x="20" y="10" buttonx="25" buttony="21" checkboxx="12"; minimalcontrolsizes
    // checkboxx="12"; checkboxiconsize 16.
    const NBaseStyle::ControlSize* panelDefault = style.DefaultSizeOf(NControlType::Panel);
    const NBaseStyle::ControlSize* panelMinimal = style.MinimalSizeOf(NControlType::Panel);
    EXPECT_EQ(panelMinimal->x, 20);
    EXPECT_EQ(panelMinimal->y, 10);
    EXPECT_EQ(panelDefault->x, 20);
    EXPECT_EQ(panelDefault->y, 12) << "a default is at least the global minimal size";
    EXPECT_EQ(style.DefaultSizeOf(NControlType::Window)->x, 0);
    EXPECT_EQ(style.DefaultSizeOf(NControlType::CheckBox)->x, 16);
    EXPECT_EQ(style.MinimalSizeOf(NControlType::CheckBox)->x, 16);

    Index().FindSubItem(NString("minimalcontrolsizes"))->SetAttribute(NString("x"), NString("30"));
    Reload();
    EXPECT_EQ(style.DefaultSizeOf(NControlType::Panel)->x, 30);
    EXPECT_EQ(style.MinimalSizeOf(NControlType::Panel)->x, 20);

    Index().SetAttribute(NString("ResizeX"), NString("1.5"));
    Reload();
    EXPECT_EQ(style.DefaultSizeOf(NControlType::Button)->x, 37);
    EXPECT_EQ(style.DefaultSizeOf(NControlType::Button)->y, 21);
    EXPECT_EQ(style.MinimalSizeOf(NControlType::Button)->x, 20);
    EXPECT_EQ(style.GetMetric(NStyleMetric::XSpaceInContent), 6);
    EXPECT_EQ(style.GetMetric(NStyleMetric::YSpaceInContent), 4);
    EXPECT_EQ(style.GetMetric(NStyleMetric::WindowBorderSizeX), 4);
    EXPECT_EQ(style.GetMetric(NStyleMetric::WindowBorderSizeY), 5);
    EXPECT_EQ(style.GetMetric(NStyleMetric::MaxStdBitmapSizeX), 48);
    EXPECT_EQ(style.ScaleX(10), 15);
    EXPECT_EQ(style.ScaleY(10), 10);
    Index().SetAttribute(NString("ResizeX"), NString("1.25"));
    Reload();
    EXPECT_EQ(style.ScaleX(10), 12);
}

TEST(NBaseStyleDefinition, SizeFactorsAreChecked) {
    const struct {
        const char* text;
        double factor;
    } cases[] = {{"1.25", 1.25}, {"0", 1.0},      {"-2", 1.0},  {"abc", 1.0}, {"", 1.0},
                 {"nan", 1.0},   {"0.5", 0.5},    {"3", 3.0},   {"inf", 1.0}, {"0.9", 0.9},
                 {"2", 2.0},     {"1.5xyz", 1.5}, {"2.5", 2.5}, {"-inf", 1.0}};
    for (const auto& c : cases) EXPECT_EQ(NBaseStyle::SizeFactorFromText(NString(c.text)), c.factor) << c.text;
}

TEST_F(BaseStyle, NonNumericSizeFactorKeepsSizes) {
    Index().SetAttribute(NString("ResizeY"), NString("big"));
    Index().SetAttribute(NString("ResizeX"), NString("0"));
    Reload();
    EXPECT_EQ(style.GetResizeX(), 1.0);
    EXPECT_EQ(style.GetResizeY(), 1.0);
    EXPECT_EQ(style.DefaultSizeOf(NControlType::Button)->x, 25);
    ExpectFontSize(*style.GetFont(NStdFont::Small, nullptr, 0), 10);
}

TEST_F(BaseStyle, Fonts) {
    // "normal" names two missing faces and one without a name: the "id" entry is used.
    const NFont* normal = style.GetFont(NStdFont::Normal, nullptr, 0);
    ASSERT_TRUE(normal->IsLoaded());
    ExpectFontSize(*normal, 12);
    EXPECT_EQ(normal->Spacing(), 1);
    EXPECT_TRUE(style.GetFont(NStdFont::Bold, nullptr, 0)->IsBold());
    // "large3": height 10, its working face has height 10; no "large4": three times "large3".
    ExpectFontSize(*style.GetFont(NStdFont::Large3, nullptr, 0), 10);
    ExpectFontSize(*style.GetFont(NStdFont::Large4, nullptr, 0), 30);

    // A face without a height of its own keeps the item's height, scaled once.
    NXMLItem* large3 = Index().FindSubItem(NString("fonts"))->FindSubItem(NString("large3"));
    large3->SubItem(1)->RemoveAttribute(NString("height"));
    Index().SetAttribute(NString("ResizeY"), NString("1.5"));
    Reload();
    ExpectFontSize(*style.GetFont(NStdFont::Large3, nullptr, 0), 15);
    ExpectFontSize(*style.GetFont(NStdFont::Large4, nullptr, 0), 45);
    ExpectFontSize(*style.GetFont(NStdFont::Large2, nullptr, 0), 24);
}

TEST_F(BaseStyle, RefusedFontSizesAreRetriedSmaller) {
    // The first of h, 0.9 h, 0.81 h ... (in single precision) that the face accepts on its own.
    auto acceptedSize = [](float h) {
        NFont reference;
        NFontDescriptor descriptor;
        descriptor.filePath = NString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        reference.LoadFromDescriptor(descriptor);
        for (;; h *= 0.9f) {
            try {
                reference.SetSize(double(h), 0.0);
                return h;
            } catch (const NException&) {
            }
        }
    };
    NXMLItem* small = Index().FindSubItem(NString("fonts"))->FindSubItem(NString("small"));
    const struct {
        const char* text;
        float height;
    } cases[] = {{"2000000", 2000000.0f}, {"1e30", 1e30f}};
    for (const auto& c : cases) {
        const float expected = acceptedSize(c.height);
        EXPECT_LT(expected, c.height);
        small->SetAttribute(NString("height"), NString(c.text));
        Reload();
        ExpectFontSize(*style.GetFont(NStdFont::Small, nullptr, 0), double(expected));
    }
}

TEST_F(BaseStyle, PicturesAndCursors) {
    const NBitmap* left = style.GetStdIcon(NStdIcon::Left, nullptr, 0);
    ASSERT_EQ(left->Size(), (NVector2DT<int>{16, 16}));
    EXPECT_EQ(left->PixelAt(3, 3), NColor::FromRGBA(10, 20, 30, 128));
    EXPECT_EQ(style.GetStdBitmap(NStdBitmap::Yes, nullptr, 0)->PixelAt(0, 0), NColor::FromRGBA(0, 128, 0))
        << "a compressed entry";

    const NCursor* arrow = style.GetCursor(NStdCursor::Arrow);
    EXPECT_EQ(arrow->hotSpotX, 3);
    EXPECT_EQ(arrow->hotSpotY, 4);
    EXPECT_EQ(arrow->alphaThreshold, 80);
    EXPECT_EQ(style.GetCursor(NStdCursor::Wait)->alphaThreshold, 50) << "no \"minalpha\"";
    EXPECT_EQ(style.GetCursor(NStdCursor::Wait)->Picture()->Size(), (NVector2DT<int>{24, 24}));
    const NCursor* cross = style.GetCursor(NStdCursor::Cross);
    EXPECT_EQ(cross->hotSpotY, 2);
    EXPECT_EQ(cross->Picture()->PixelAt(0, 0), NColor::FromRGBA(0, 0, 0)) << "a compressed entry";

    Index().SetAttribute(NString("inverticons"), NString("1"));
    Reload();
    EXPECT_EQ(style.GetStdIcon(NStdIcon::Left, nullptr, 0)->PixelAt(3, 3), NColor::FromRGBA(245, 235, 225, 128));
    EXPECT_EQ(style.GetStdBitmap(NStdBitmap::Yes, nullptr, 0)->PixelAt(0, 0), NColor::FromRGBA(0, 128, 0));
    EXPECT_EQ(style.GetCursor(NStdCursor::Arrow), arrow) << "cursors keep their identity";
}

TEST_F(BaseStyle, FailuresKeepThePreviousDefinitionWhole) {
    const auto before = Snapshot(style);
    const NFont* normal = style.GetFont(NStdFont::Normal, nullptr, 0);
    struct Case {
        const char* expected;
        std::function<void(NBaseStyle&, NXMLItem&)> damage;
    };
    auto removeSub = [](const char* parent, const char* name) {
        return [=](NBaseStyle&, NXMLItem& root) {
            NXMLItem* holder = parent != nullptr ? root.FindSubItem(NString(parent)) : &root;
            for (int32_t i = 0; i < holder->SubItemCount(); ++i)
                if (holder->SubItem(i)->GetName().CompareNoCase(NString(name)) == 0) {
                    holder->RemoveSubItem(i, false);
                    return;
                }
        };
    };
    const Case cases[] = {
        {"Could not find required attribute (iconcolor).",
         [](NBaseStyle&, NXMLItem& root) { root.RemoveAttribute(NString("iconcolor")); }},
        {"Could not find required subitem (defaultcontrolsizes).", removeSub(nullptr, "defaultcontrolsizes")},
        {"Could not find required subitem (minimalcontrolsizes).", removeSub(nullptr, "minimalcontrolsizes")},
        {"Could not find required subitem (fonts).", removeSub(nullptr, "fonts")},
        {"Could not find required subitem (normal).", removeSub("fonts", "normal")},
        {"Could not find required subitem (large1).", removeSub("fonts", "large1")},
        {"Could not find required subitem (large3).", removeSub("fonts", "large3")},
        {"Could not find required attribute (id).",
         [](NBaseStyle&, NXMLItem& root) {
             root.FindSubItem(NString("fonts"))->FindSubItem(NString("normal"))->RemoveAttribute(NString("id"));
         }},
        {"Cannot find requested resource (NoSuchFont).",
         [](NBaseStyle&, NXMLItem& root) {
             root.FindSubItem(NString("fonts"))
                 ->FindSubItem(NString("bold"))
                 ->SetAttribute(NString("id"), NString("NoSuchFont"));
         }},
        {"Cannot find requested resource (cursorhollow).",
         [](NBaseStyle& s, NXMLItem&) { s.GetResources().GetResource(NString("cursorhollow")).identifier = "x"; }},
        {"Attempt to attach compressed resource using memory-stream.",
         [](NBaseStyle& s, NXMLItem&) { s.GetResources().GetResource(NString("DejaVuSans")).compressed = 1; }},
        {"Could not find required attribute (blue).",
         [](NBaseStyle&, NXMLItem& root) { root.FindSubItem(NString("colors"))->RemoveAttribute(NString("blue")); }},
        {"Could not find required attribute (text).", removeSub(nullptr, "colors")},
        {"Unable to accept required font size.",
         [](NBaseStyle&, NXMLItem& root) {
             root.FindSubItem(NString("fonts"))
                 ->FindSubItem(NString("small"))
                 ->SetAttribute(NString("height"), NString("inf"));
         }},
        {"Unable to accept required font size.",
         [](NBaseStyle&, NXMLItem& root) {
             root.FindSubItem(NString("fonts"))
                 ->FindSubItem(NString("small"))
                 ->SetAttribute(NString("width"), NString("nan"));
         }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy of the test library, with a changed value read before the damage.
        LoadTestLibrary(style, "VectorTest");
        Index().SetAttribute(NString("maincolor0"), NString("01020304"));
        c.damage(style, Index());
        EXPECT_EQ(MessageOf([&] { Reload(); }), c.expected);
        EXPECT_EQ(Snapshot(style), before) << c.expected;
        EXPECT_EQ(style.GetFont(NStdFont::Normal, nullptr, 0), normal) << c.expected;
    }
    // Still painting: the kept font renders.
    EXPECT_NE(style.GetFont(NStdFont::Normal, nullptr, 0)->GetGlyph(u'A').mask, nullptr);
}

TEST(NBaseStyleDefinition, FirstLoadFailureLeavesTheStyleUnloaded) {
    NBaseStyleTestSupport::UseTestFonts();
    VectorStyle style;
    LoadTestLibrary(style, "Minimal");
    style.GetResources().Index().RemoveAttribute(NString("iconcolor"));
    EXPECT_EQ(MessageOf([&] { style.LoadDefinition(nullptr); }), "Could not find required attribute (iconcolor).");
    EXPECT_FALSE(style.IsDefinitionLoaded());
    EXPECT_FALSE(style.GetFont(NStdFont::Normal, nullptr, 0)->IsLoaded());
}

TEST_F(BaseStyle, ReloadAfterAMainColourChangeChangesThatColourOnly) {
    auto before = Snapshot(style);
    Index().SetAttribute(NString("maincolor0"), NColor::FromRGBA(1, 2, 3, 4).ToHexString());
    Reload();
    EXPECT_EQ(style.GetMainColor(0), NColor::FromRGBA(1, 2, 3, 4));
    style.SetMainColor(0, NColor::FromHexString(NString("506B87FF")));
    auto after = Snapshot(style);
    // Fonts and pictures are new objects after a load: compare everything but their addresses.
    NBaseStyleTestSupport::DropAddresses(before);
    NBaseStyleTestSupport::DropAddresses(after);
    EXPECT_EQ(after, before);
}

TEST_F(BaseStyle, FontsOwnTheirBytes) {
    // The library the fonts were read from is freed by loading another; painting in between reads only
    // what the fonts hold.
    LoadTestLibrary(style, "Minimal");
    NFont* normal = style.GetFont(NStdFont::Normal, nullptr, 0);
    NFont* bold = style.GetFont(NStdFont::Bold, nullptr, 0);
    for (char16_t c : std::u16string(u"Style")) {
        EXPECT_NE(normal->GetGlyph(c).mask, nullptr);
        EXPECT_NE(bold->GetGlyph(c).mask, nullptr);
    }
    Reload();
    EXPECT_NE(style.GetFont(NStdFont::Normal, nullptr, 0)->GetGlyph(u'S').mask, nullptr);
}

// ---- Resources and configuration -----------------------------------------------------------------------

TEST(NBaseStyleResources, WithoutALibrary) {
    VectorStyle style;
    NStyleConfigurationItem item;
    NMemoryStream stream;
    const std::string message = "Style resources have not been loaded.";
    EXPECT_EQ(MessageOf([&] { style.GetResources(); }), message);
    EXPECT_EQ(MessageOf([&] { style.LoadConfiguration(item); }), message);
    EXPECT_EQ(MessageOf([&] { style.SaveConfiguration(item); }), message);
    EXPECT_EQ(MessageOf([&] { style.SaveResources(stream); }), message);
    EXPECT_EQ(item.AttributeCount(), 0);
}

TEST(NBaseStyleResources, AFailedReadKeepsTheOldLibrary) {
    VectorStyle style;
    LoadTestLibrary(style, "Minimal");
    NResourceLibrary* old = &style.GetResources();
    NMemoryStream damaged;
    damaged.Write("\0\0\0\0\x40\0\0\0\0\0\0\0<xml", 16);
    damaged.Seek(0, NStream::FromStart);
    EXPECT_NE(MessageOf([&] { style.LoadResources(damaged); }), "no failure");
    EXPECT_EQ(&style.GetResources(), old);
    EXPECT_TRUE(style.GetResources().Index().HasAttribute(NString("iconcolor")));
}

TEST_F(BaseStyle, SaveAndReadResources) {
    Index().SetAttribute(NString("maincolor2"), NString("11223344"));
    NMemoryStream saved;
    style.SaveResources(saved);
    saved.Seek(0, NStream::FromStart);
    VectorStyle copy;
    copy.LoadResources(saved);
    copy.LoadDefinition(nullptr);
    EXPECT_EQ(copy.GetMainColor(2), NColor::FromRGBA(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(Snapshot(copy).size(), Snapshot(style).size());
    EXPECT_EQ(copy.GetStdIcon(NStdIcon::Left, nullptr, 0)->PixelAt(0, 0), NColor::FromRGBA(10, 20, 30, 128));
}

TEST_F(BaseStyle, Configuration) {
    NStyleConfigurationItem item;
    item.SetAttribute(NString("maincolor0"), NString("AABBCCDD"));
    item.SetAttribute(NString("ResizeY"), NString("1.5"));
    style.LoadConfiguration(item);
    EXPECT_EQ(Index().GetAttributeOrDefault(NString("maincolor0"), NString()), NString("AABBCCDD"));
    EXPECT_EQ(Index().GetAttributeOrDefault(NString("maincolor1"), NString()), NString("0A09E8FF")) << "kept";
    EXPECT_EQ(NStringTestSupport::Escaped(Index().GetAttributeOrDefault(NString("ResizeX"), NString())), "1");
    EXPECT_EQ(NStringTestSupport::Escaped(Index().GetAttributeOrDefault(NString("ResizeY"), NString())), "1.5");
    EXPECT_EQ(style.GetMainColor(0), NColor::FromHexString(NString("506B87FF"))) << "not reloaded yet";

    item.SetAttribute(NString("ResizeX"), NString("seven"));
    item.SetAttribute(NString("ResizeY"), NString("9"));
    style.LoadConfiguration(item);
    EXPECT_EQ(NStringTestSupport::Escaped(Index().GetAttributeOrDefault(NString("ResizeX"), NString())), "1");
    EXPECT_EQ(NStringTestSupport::Escaped(Index().GetAttributeOrDefault(NString("ResizeY"), NString())), "9");
    Reload();

    NStyleConfigurationItem saved;
    style.SaveConfiguration(saved);
    EXPECT_EQ(saved.GetAttributeOrDefault(NString("maincolor0"), NString()), NString("AABBCCDD"));
    EXPECT_EQ(saved.GetAttributeOrDefault(NString("maincolor3"), NString()), NString("1277E3A6"));
    EXPECT_EQ(NStringTestSupport::Escaped(saved.GetAttributeOrDefault(NString("ResizeX"), NString())), "1");
    EXPECT_EQ(NStringTestSupport::Escaped(saved.GetAttributeOrDefault(NString("ResizeY"), NString())), "9")
        << "a factor outside the offered range is saved as read";

    Index().RemoveAttribute(NString("maincolor2"));
    NStyleConfigurationItem partial;
    EXPECT_EQ(MessageOf([&] { style.SaveConfiguration(partial); }), "Could not find required attribute (maincolor2).");
    EXPECT_TRUE(partial.HasAttribute(NString("maincolor1"))) << "what was set before stays";
}

}  // namespace
