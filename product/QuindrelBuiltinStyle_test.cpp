// The plug-in's editor painted by the built-in style: a textured style without a library takes
// "nstyle.nrf" from beside the module's file (the build copies it there), and the whole editor, as a host
// opens it, paints with it on the off-screen window system. The picture is kept as an artefact.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include <utility>

#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NStaticAxis.h"
#include "controls/meters/NPeakMeter.h"
#include "controls/values/NKnob.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "editor/multiband/NMultiBandEditor.h"
#include "core/text/NStringTestSupport.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"
#include "hosts/module/gui/NModuleStyleSource.h"
#include "hosts/module/gui/NWindowsModule.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "styles/textured/NTexturedStyle.h"
#include "product/editor/QuindrelEditorTestSupport.h"
#include "testhost/QdTestModule.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

class QuindrelBuiltinStyleTest : public QuindrelEditorFixture {
protected:
    void SetUp() override { StartSession("qd-builtin-style"); }
    // A knob's window goes before the windows' root.
    void TearDown() override {
        knobWindow.reset();
        QuindrelEditorFixture::TearDown();
    }

    // Shows knobWindow: a window without caption holding one knob without value, at 10, 10, of that width.
    NKnob* ShowKnob(int32_t width) {
        knobWindow = MakeWindow(NString("Knobs"), 40, 40, 320, 120);
        knobWindow->captionType = NCaptionType::None;
        auto* knob = new NKnob(knobWindow.get(), NString("knob"));
        knob->x = 10;
        knob->y = 10;
        knob->width = width;
        knob->UpdateWindowPosition();
        knobWindow->Show(nullptr);
        EXPECT_TRUE(Drain(*system));
        return knob;
    }
    // The picture of knobWindow once its knob shows that label above that face (centred, as a value's).
    std::unique_ptr<NBitmap> PaintKnob(NKnob* knob, const char* label, const char* face) {
        knob->SetLabel(NContentData::CreateSharedFromString(NString(label), NControlValue::LabelTextFlags));
        knob->SetSharedContent(NContentData::CreateSharedFromString(NString(face), NControlValue::FaceTextFlags));
        EXPECT_TRUE(Drain(*system));
        auto picture = std::make_unique<NBitmap>();
        system->CaptureWindowBitmap(knobWindow.get(), *picture);
        return picture;
    }

    std::unique_ptr<NWindow> knobWindow;
};

TEST_F(QuindrelBuiltinStyleTest, TheEditorOpensWithTheStyleBesideTheModule) {
    EXPECT_TRUE(NFile::Exists(CombinePaths(NFile::GetDirectory(module.path), NString("nstyle.nrf"))));
    ASSERT_NE(NWindows::Root(), nullptr);
    auto* style = dynamic_cast<NTexturedStyle*>(NWindows::Root()->DefaultStyle());
    ASSERT_NE(style, nullptr);
    ASSERT_TRUE(style->IsDefinitionLoaded());
    EXPECT_TRUE(style->HasResources());

    // The size the user left the editor at.
    configuration.SetDefaultEditorSize(NString("Quindrel"), 900, 640);
    // On the heap: the object is far larger than a thread's stack under Windows.
    plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
    ASSERT_TRUE(plugin->CreateEditor());
    plugin->OpenEditor();
    // As a host asks: the size (the window laid out by the style first), then the window shown.
    int32_t hostWidth = 0, hostHeight = 0;
    ASSERT_TRUE(plugin->EditorServices()->GetEditorSize(*plugin, hostWidth, hostHeight));
    EXPECT_GE(hostWidth, 900);
    EXPECT_GE(hostHeight, 640);
    ASSERT_TRUE(plugin->EditorServices()->ShowEditor(*plugin, nullptr));
    ASSERT_TRUE(Drain(*system));
    for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    NControl* editor = GetPluginEditor(*plugin);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(NWindows::Root()->DefaultStyle(), style) << "the editor took the root as it was";
    ASSERT_EQ(editor->width, hostWidth);
    ASSERT_EQ(editor->height, hostHeight);

    NBitmap picture;
    system->CaptureWindowBitmap(editor, picture);
    ASSERT_EQ(picture.Size(), (NVector2DT<int>{editor->width, editor->height}));
    // A painted editor: many colours of the style's looks and text, in every quarter of the window.
    std::set<std::tuple<int, int, int>> colours;
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const NColor c = picture.PixelAt(x, y);
            colours.insert({c.red, c.green, c.blue});
        }
    EXPECT_GT(colours.size(), 64u);
    const int32_t w = picture.Width(), h = picture.Height();
    for (const auto& [x0, y0] : {std::pair{0, 0}, std::pair{w / 2, 0}, std::pair{0, h / 2}, std::pair{w / 2, h / 2}}) {
        std::set<std::tuple<int, int, int>> quarter;
        for (int32_t y = y0; y < y0 + h / 2; ++y)
            for (int32_t x = x0; x < x0 + w / 2; ++x) {
                const NColor c = picture.PixelAt(x, y);
                quarter.insert({c.red, c.green, c.blue});
            }
        EXPECT_GT(quarter.size(), 8u) << "quarter at " << x0 << ", " << y0;
    }

    NFile::CreatePath(NString("artefacts"));
    WritePng(*system, editor, NString("artefacts/Quindrel_editor_builtin_style.png"));
}

// The meter area's decibel scales, left and right of the meters, show every label whole when the editor
// opens at a stored size. A label's ink is where its scale, as painted, differs from the same scale painted
// without labels; each label must be as wide there as on a scale of the same height with room to spare.
TEST_F(QuindrelBuiltinStyleTest, TheMeterScalesShowTheirLabelsWhole) {
    // The rows and the width of each label's ink on axis, in the order painted from the top.
    const auto labelWidths = [&](NControl* window, NStaticAxis* axis) {
        NBitmap painted, bare;
        system->CaptureWindowBitmap(window, painted);
        NAxisRenderer* renderer = axis->renderer;
        const auto paintWith = [&](NAxisRenderer* r) {
            {
                auto hold = axis->LockExclusive();
                axis->renderer = r;
                axis->Invalidate();
            }
            EXPECT_TRUE(Drain(*system));
        };
        paintWith(nullptr);
        system->CaptureWindowBitmap(window, bare);
        paintWith(renderer);
        std::vector<int32_t> widths;
        bool inLabel = false;
        for (int32_t y = axis->windowY; y < axis->windowY + axis->height; ++y) {
            int32_t left = INT32_MAX, right = INT32_MIN;
            for (int32_t x = axis->windowX; x < axis->windowX + axis->width; ++x)
                if (painted.PixelAt(x, y) != bare.PixelAt(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            if (left > right) {
                inLabel = false;
                continue;
            }
            if (!inLabel) widths.push_back(0);
            inLabel = true;
            widths.back() = std::max(widths.back(), right - left + 1);
        }
        return widths;
    };

    configuration.SetDefaultEditorSize(NString("Quindrel"), 900, 640);
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    NMultiBandEditor* contents = MultiBandContents();
    ASSERT_NE(contents, nullptr);
    std::vector<NPeakMeter2::AxisdB*> scales;
    for (NControl* child : contents->metersControl->children)
        if (auto* scale = dynamic_cast<NPeakMeter2::AxisdB*>(child)) scales.push_back(scale);
    ASSERT_EQ(scales.size(), 2u);
    // The editor's labels are read before any other window opens.
    std::vector<std::vector<int32_t>> shown;
    for (NPeakMeter2::AxisdB* scale : scales) shown.push_back(labelWidths(editor, scale->axis));
    for (size_t i = 0; i < scales.size(); ++i) {
        NStaticAxis* axis = scales[i]->axis;
        SCOPED_TRACE(axis->settings.mirrored ? "right of the meters" : "left of the meters");
        NAxisRendererVolumedB renderer(0);
        // As wide as it can be while it stays vertical (taller than wide).
        auto window = MakeWindow(NString("Scale"), 40, 40, axis->height + 20, axis->height + 20);
        window->captionType = NCaptionType::None;
        auto* roomy = new NStaticAxis(window.get(), NString("dB"), &renderer);  // owned by the window
        roomy->settings = axis->settings;
        roomy->x = 10;
        roomy->y = 10;
        roomy->width = axis->height - 1;
        roomy->height = axis->height;
        roomy->UpdateWindowPosition();
        window->Show(nullptr);
        ASSERT_TRUE(Drain(*system));
        const std::vector<int32_t> whole = labelWidths(window.get(), roomy);
        ASSERT_GE(whole.size(), 2u);
        EXPECT_EQ(shown[i], whole);
    }
}

// The first opening, with no size stored: the host is told the editor's minimal size, and the window
// it embeds takes exactly that size.
TEST_F(QuindrelBuiltinStyleTest, AFirstOpeningTellsTheHostTheMinimalSize) {
    plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
    ASSERT_TRUE(plugin->CreateEditor());
    plugin->OpenEditor();
    int32_t hostWidth = 0, hostHeight = 0;
    ASSERT_TRUE(plugin->EditorServices()->GetEditorSize(*plugin, hostWidth, hostHeight));
    NControl* editor = GetPluginEditor(*plugin);
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(hostWidth, 580);
    EXPECT_GT(hostHeight, 4);
    EXPECT_EQ(hostWidth, editor->minimalWidth);
    EXPECT_EQ(hostHeight, editor->minimalHeight);
    ASSERT_TRUE(plugin->EditorServices()->ShowEditor(*plugin, nullptr));
    ASSERT_TRUE(Drain(*system));
    EXPECT_EQ(editor->width, hostWidth);
    EXPECT_EQ(editor->height, hostHeight);
}

// A framed window of the built-in style, shown: every button of its caption bar has at least the size
// the style gives a caption button, is wide enough for its face, lies in the bar beside the others, and a
// click on it reaches its command (an item's handler, the window's close request).
TEST_F(QuindrelBuiltinStyleTest, CaptionButtonsOfAShownWindowHaveTheStyleSizeAndTakeClicks) {
    auto window = MakeWindow(NString("Framed"), 40, 40, 320, 160);
    window->captionFlags = 1;  // close only
    struct Counter : NEventTarget {
        static void OnClick(Counter* counter, NOnItemParams<NCaptionButton*>*) { ++counter->clicks; }
        int32_t clicks = 0;
    };
    Counter icon, word;
    NSharedContent wordFace = NSharedContent::Create();
    wordFace.Edit().SetText(NString("Presets"));
    auto* iconItem = new NCaptionButton(NString("icon"), NContentData::CreateSharedWithStdIcon(3, 0));
    auto* wordItem = new NCaptionButton(NString("word"), wordFace);
    NEventBase::ConnectNamedMember(&iconItem->OnCaptionButtonClick, &icon, &Counter::OnClick);
    NEventBase::ConnectNamedMember(&wordItem->OnCaptionButtonClick, &word, &Counter::OnClick);
    window->InsertCaptionButton(0, iconItem);
    window->InsertCaptionButton(1, wordItem);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(*system));

    auto* instance = static_cast<NTexturedStyle::ControlCaptionInstance*>(
        window->systemData.Get(NTexturedStyle::CaptionInstanceKey));
    ASSERT_NE(instance, nullptr);
    NControl& bar = *instance->panel;
    ASSERT_GT(bar.width, 0);
    ASSERT_GT(bar.height, 0);
    NControl* buttons[3] = {};
    for (NControl* button : bar.children) {
        const NString id = button->GetId();
        const int32_t slot = id == NString("Button0")   ? 0
                             : id == NString("Button1") ? 1
                             : id == NString("Close")   ? 2
                                                        : -1;
        ASSERT_GE(slot, 0);
        buttons[slot] = button;
        int32_t styleWidth = 0, styleHeight = 0, faceWidth = 0, faceHeight = 0;
        button->GetStyle()->GetDefaultSize(button, styleWidth, styleHeight);
        button->GetContentSize(faceWidth, faceHeight);
        EXPECT_GT(styleWidth, 0);
        EXPECT_GE(button->width, styleWidth) << Utf8(id);
        EXPECT_GE(button->width, faceWidth) << Utf8(id);
        EXPECT_EQ(button->height, bar.height) << Utf8(id);
        EXPECT_GE(button->x, 0) << Utf8(id);
        EXPECT_LE(button->x + button->width, bar.width) << Utf8(id);
    }
    ASSERT_NE(buttons[0], nullptr);
    ASSERT_NE(buttons[1], nullptr);
    ASSERT_NE(buttons[2], nullptr);
    EXPECT_GT(buttons[1]->width, buttons[0]->width) << "the word is wider than the icon";
    const int32_t wordWidth = buttons[1]->width;
    window->ApplyStyleDefaultSizes();
    EXPECT_EQ(buttons[1]->width, wordWidth) << "kept when the style sizes the window's controls again";
    // From the right: Close, then the items from the last to the first, none over another.
    EXPECT_LE(buttons[1]->x + buttons[1]->width, buttons[2]->x);
    EXPECT_LE(buttons[0]->x + buttons[0]->width, buttons[1]->x);

    const auto clickOn = [&](NControl* button) {
        Click(*system, window.get(), button->windowX + button->width / 2, button->windowY + button->height / 2);
        ASSERT_TRUE(Drain(*system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    };
    clickOn(buttons[0]);
    clickOn(buttons[1]);
    clickOn(buttons[1]);
    EXPECT_EQ(icon.clicks, 1);
    EXPECT_EQ(word.clicks, 2);
    bool visible = false;
    system->IsVisible(window.get(), visible);
    ASSERT_TRUE(visible);
    clickOn(buttons[2]);
    system->IsVisible(window.get(), visible);
    EXPECT_FALSE(visible) << "Close closed the window";
    EXPECT_EQ(window->modalResult, 2);
}

// The plug-in's editor, shown as a host shows it: its caption bar's buttons (the product's own ones
// among them) are laid out with a size, side by side inside the bar.
TEST_F(QuindrelBuiltinStyleTest, TheEditorsCaptionButtonsHaveASize) {
    plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
    ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
    ASSERT_TRUE(plugin->CreateEditor());
    plugin->OpenEditor();
    int32_t hostWidth = 0, hostHeight = 0;
    ASSERT_TRUE(plugin->EditorServices()->GetEditorSize(*plugin, hostWidth, hostHeight));
    ASSERT_TRUE(plugin->EditorServices()->ShowEditor(*plugin, nullptr));
    ASSERT_TRUE(Drain(*system));
    NControl* editor = GetPluginEditor(*plugin);
    ASSERT_NE(editor, nullptr);
    auto* instance = static_cast<NTexturedStyle::ControlCaptionInstance*>(
        editor->systemData.Get(NTexturedStyle::CaptionInstanceKey));
    ASSERT_NE(instance, nullptr);
    NControl& bar = *instance->panel;
    ASSERT_GT(editor->captionButtons.Count(), 0);
    int32_t left = bar.width;
    int32_t shown = 0;
    // Placed from the right edge inward in creation order: each one ends where the next one to its
    // right begins, or before.
    for (NControl* button : bar.children) {
        if (!button->GetFlag(NControlFlag::Visible)) continue;
        ++shown;
        EXPECT_GT(button->width, 0) << Utf8(button->GetId());
        EXPECT_GT(button->height, 0) << Utf8(button->GetId());
        EXPECT_GE(button->x, 0) << Utf8(button->GetId());
        EXPECT_LE(button->x + button->width, left) << Utf8(button->GetId());
        left = button->x;
    }
    EXPECT_GE(shown, editor->captionButtons.Count());
}

// A knob shows its label above its value: with the built-in style both lines keep their descenders. Each
// line is painted with a text that has descenders ("yyy") and with one that has none ("vvv"); the lowest
// row where either differs from the painting without that text is the lowest ink of the line, and the
// descenders reach below the baseline the other one ends on.
TEST_F(QuindrelBuiltinStyleTest, AKnobsTwoLinesKeepTheirDescenders) {
    NKnob* knob = ShowKnob(240);
    ASSERT_GT(knob->height, 0);
    const auto paint = [&](const char* label, const char* face) { return PaintKnob(knob, label, face); };
    // The lowest row of the knob where two paintings differ, or -1.
    const auto lowestDifference = [&](const std::unique_ptr<NBitmap>& a, const std::unique_ptr<NBitmap>& b) {
        for (int32_t y = knob->windowY + knob->height - 1; y >= knob->windowY; --y)
            for (int32_t x = knob->windowX; x < knob->windowX + knob->width; ++x)
                if (a->PixelAt(x, y) != b->PixelAt(x, y)) return y;
        return -1;
    };
    const auto none = paint("", "");
    struct Line {
        const char* name;
        const char* label[2];  // without and with descenders
        const char* face[2];
    } lines[] = {{"label", {"vvv", "yyy"}, {"", ""}}, {"value", {"", ""}, {"vvv", "yyy"}}};
    int32_t previousBaseline = -1;
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        const int32_t baseline = lowestDifference(paint(line.label[0], line.face[0]), none);
        const int32_t descender = lowestDifference(paint(line.label[1], line.face[1]), none);
        ASSERT_GE(baseline, 0);
        // The descent of the style's text is 3 rows; at least two of them are drawn.
        EXPECT_GE(descender, baseline + 2);
        EXPECT_GT(baseline, previousBaseline) << "the value is below the label";
        previousBaseline = baseline;
    }
}

// A knob of the built-in style shows its label and its value right of its dial, each centred in the room
// beside it, however wide the knob is: the texts change no column of the dial, which is where the knob
// painted without texts differs from the empty right end of its own row.
TEST_F(QuindrelBuiltinStyleTest, AKnobsTextsStandCentredRightOfItsDial) {
    for (const int32_t width : {120, 240}) {
        SCOPED_TRACE(width);
        NKnob* knob = ShowKnob(width);
        ASSERT_GT(knob->height, 0);
        const auto bare = PaintKnob(knob, "", "");
        const int32_t x0 = knob->windowX, y0 = knob->windowY;
        int32_t dialRight = -1;
        for (int32_t y = 0; y < knob->height; ++y)
            for (int32_t x = 0; x < knob->width; ++x)
                if (bare->PixelAt(x0 + x, y0 + y) != bare->PixelAt(x0 + knob->width - 1, y0 + y))
                    dialRight = std::max(dialRight, x);
        ASSERT_GT(dialRight, 0) << "the dial is painted";
        const int32_t roomCentre = (dialRight + 1 + knob->width - 1) / 2;
        for (const auto& [label, face] : {std::pair{"Frequency", ""}, std::pair{"", "50.0 Hz"}}) {
            SCOPED_TRACE(std::string(label) + face);
            const auto painted = PaintKnob(knob, label, face);
            int32_t left = INT32_MAX, right = INT32_MIN;
            for (int32_t y = 0; y < knob->height; ++y)
                for (int32_t x = 0; x < knob->width; ++x)
                    if (painted->PixelAt(x0 + x, y0 + y) != bare->PixelAt(x0 + x, y0 + y)) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_LE(left, right);
            EXPECT_GT(left, dialRight) << "nothing over the dial";
            EXPECT_NEAR((left + right) / 2, roomCentre, 3) << "centred beside the dial";
        }
    }
}

// A word on a caption-bar button keeps its descenders on every caption the product's windows and panels
// use. The button is painted without a face, with a word that has no descenders ("vvv": its lowest ink is
// the baseline) and with one that has both capitals and descenders ("Bypass"); rows where a painting
// differs from the one without a face are the word's ink. The descenders reach below the baseline, the ink
// stays clear of the button's edges, and a word cut by the button or by its bar would show fewer rows than
// the same word on the roomiest caption, which every caption, pressed or not, has to match.
TEST_F(QuindrelBuiltinStyleTest, WordsOnCaptionButtonsKeepTheirDescenders) {
    const struct Case {
        const char* name;
        bool panel;  // on a framed panel of the window, else on the window itself
        NCaptionType caption;
    } cases[] = {
        {"window, large", false, NCaptionType::Large},  // the reference: first
        {"window, normal", false, NCaptionType::Normal}, {"window, small", false, NCaptionType::Small},
        {"panel, large", true, NCaptionType::Large},     {"panel, normal", true, NCaptionType::Normal},
        {"panel, small", true, NCaptionType::Small},
    };
    constexpr uint8_t faceTextFlags = 24;  // as the product's word buttons ask
    int32_t referenceRows = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = MakeWindow(NString("Captions"), 40, 40, 320, 160);
        NControl* owner = window.get();
        if (c.panel) {
            window->captionType = NCaptionType::None;
            owner = new NPanel(window.get(), NString("panel"), true);  // owned by the window
            owner->x = 10;
            owner->y = 10;
            owner->width = 280;
            owner->height = 120;
            owner->UpdateWindowPosition();
        }
        owner->SetCaption(NString("Caption"), c.caption);
        auto* item =
            new NCaptionButton(NString("word"), NContentData::CreateSharedFromString(NString(), faceTextFlags));
        item->fixedWidth = 80;                // one width for every face
        owner->InsertCaptionButton(0, item);  // owned by its control
        window->Show(nullptr);
        ASSERT_TRUE(Drain(*system));

        auto* instance = static_cast<NTexturedStyle::ControlCaptionInstance*>(
            owner->systemData.Get(NTexturedStyle::CaptionInstanceKey));
        ASSERT_NE(instance, nullptr);
        NControl& bar = *instance->panel;
        NControl* button = nullptr;
        for (NControl* child : bar.children)
            if (child->GetId() == NString("Button0")) button = child;
        ASSERT_NE(button, nullptr);
        ASSERT_GT(button->height, 0);
        EXPECT_GE(button->windowY, bar.windowY);
        EXPECT_LE(button->windowY + button->height, bar.windowY + bar.height) << "the button lies in its bar";

        const auto paint = [&](const char* face) {
            NCaptionBarButtonMaker().SetContent(button,
                                                NContentData::CreateSharedFromString(NString(face), faceTextFlags));
            button->Invalidate();
            EXPECT_TRUE(Drain(*system));
            auto picture = std::make_unique<NBitmap>();
            system->CaptureWindowBitmap(window.get(), *picture);
            return picture;
        };
        // The highest and lowest rows of the button where two paintings differ, or -1.
        const auto ink = [&](const std::unique_ptr<NBitmap>& a, const std::unique_ptr<NBitmap>& b) {
            std::pair<int32_t, int32_t> rows{-1, -1};
            for (int32_t y = button->windowY; y < button->windowY + button->height; ++y)
                for (int32_t x = button->windowX; x < button->windowX + button->width; ++x)
                    if (a->PixelAt(x, y) != b->PixelAt(x, y)) {
                        if (rows.first < 0) rows.first = y;
                        rows.second = y;
                        break;
                    }
            return rows;
        };
        // Released, then held down: a pressed button moves its face, which has to stay whole as well.
        int32_t releasedTop = -1;
        for (const bool pressed : {false, true}) {
            SCOPED_TRACE(pressed ? "pressed" : "released");
            // Handed straight to the button: only its pressed look is wanted here, not the routing.
            if (pressed) SendToControl(button, NSystemEvent::LeftDown, button->width / 2, button->height / 2);
            const auto none = paint("");
            const int32_t baseline = ink(paint("vvv"), none).second;
            const auto [top, bottom] = ink(paint("Bypass"), none);
            ASSERT_GE(baseline, 0);
            ASSERT_GE(top, 0);
            // The descent of the style's text is 3 rows; at least two of them are drawn.
            EXPECT_GE(bottom, baseline + 2) << "descenders below the baseline";
            EXPECT_GT(top, button->windowY) << "the word is clear of the button's top";
            EXPECT_LT(bottom, button->windowY + button->height - 1) << "the word is clear of the button's bottom";
            const int32_t rows = bottom - top + 1;
            if (referenceRows < 0) referenceRows = rows;
            if (pressed) {
                EXPECT_GT(top, releasedTop) << "the pressed face moved down";
            }
            releasedTop = top;
            EXPECT_EQ(rows, referenceRows) << "the word is whole";
        }
        SendToControl(button, NSystemEvent::LeftUp, button->width / 2, button->height / 2);
    }
}

}  // namespace
