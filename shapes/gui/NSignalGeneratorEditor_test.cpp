// The signal-shape editor: its arrangements, the main values bound both ways to the generator, the mode
// buttons and the conversion, the Harmonics page, the saved state, the definition creator and the
// advanced settings window it opens.

#include "shapes/gui/NSignalGeneratorEditor.h"
#include "shapes/gui/NSignalGeneratorModePictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/files/NAudioSample.h"
#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/menus/NMenu.h"
#include "graphics/bitmaps/NBitmap.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "core/text/NStringTestSupport.h"
#include "dialogs/NMessageDialogWindow.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "shapes/gui/NSignalGeneratorEditorAdvanced.h"
#include "shapes/gui/NSignalGeneratorViewer.h"
#include "gui/windows/NCaptionButton.h"
#include "core/NException.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"
#include "gui/control/NKeyCodes.h"
#include "gui/control/NXmlLoader.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "presets/PresetsTestSupport.h"
#include "presets/gui/NPresetNamePrompt.h"
#include "presets/gui/NPresetWindow.h"
#include "presets/gui/PresetsGuiTestSupport.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

namespace {

struct SignalGeneratorEditorCounter : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

// The tables of two generators agree sample for sample.
bool SignalGeneratorEditorSameTable(const NSignalGenerator& a, const NSignalGenerator& b) {
    return std::memcmp(a.Table(), b.Table(), sizeof(float) * (NSignalGenerator::TableSize + 1)) == 0;
}

NControl* SignalGeneratorEditorFind(NControl* root, const char* id) {
    for (NControl* child : root->children) {
        if (child->id == NString(id)) return child;
        if (NControl* found = SignalGeneratorEditorFind(child, id)) return found;
    }
    return nullptr;
}

class SignalGeneratorEditorTest : public ::testing::Test {
protected:
    SignalGeneratorEditorTest() : session(new NTestStyle), system(session.System()) { InstallPresetNamePrompt(); }
    ~SignalGeneratorEditorTest() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void Open(int32_t kind, int32_t layoutChoice = 0) {
        window = MakeWindow(u"window", 0, 0, 700, 500);
        editor = new NSignalGeneratorEditor(window.get(), u"signaleditor0", NSignalGeneratorHolder(generator), kind,
                                            layoutChoice);
        window->SetClientControl(editor);
        NEventBase::ConnectMember(&editor->changed, &changes, &SignalGeneratorEditorCounter::On);
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    // Runs what was posted, and what that posted, then tells how many changes the editor announced.
    int32_t Changes() {
        for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
        return changes.count;
    }
    // A right click at the middle of the viewer, through the window system; the menu it opened, or null.
    NMenu* RightClickTheViewer() {
        const NRect viewer = editor->viewer->GetRectInWindow();
        const int32_t px = (viewer.left + viewer.right) / 2, py = (viewer.top + viewer.bottom) / 2;
        Mouse(system, window.get(), NSystemEvent::RightDown, px, py, NSystemEvent::RightButton);
        Mouse(system, window.get(), NSystemEvent::RightUp, px, py);
        EXPECT_TRUE(Drain(system));
        return editor->shapeMenu.get();
    }
    NLayoutGrid* Grid() const {
        NControl* trackers = SignalGeneratorEditorFind(editor, "Trackers");
        return static_cast<NLayoutGrid*>(trackers->layouts[trackers->layouts.Count() - 1]);
    }

    NSignalGenerator generator;
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NSignalGeneratorEditor* editor = nullptr;
    SignalGeneratorEditorCounter changes;
};

TEST_F(SignalGeneratorEditorTest, TrackersComeInFourRowsAndValueButtonsInTwo) {
    struct Case {
        int32_t kind, layoutChoice;
        std::vector<std::vector<const char*>> rows;  // "-" an empty cell
    };
    const Case cases[] = {
        {0,
         0,
         {{"ShapeLabel", "Shape", "-"},
          {"EnvelopeDepthLabel", "EnvelopeDepth", "edit"},
          {"StepDepthLabel", "StepDepth", "edit"},
          {"SmoothnessLabel", "Smoothness", "-"}}},
        {1,
         1,
         {{"ShapeLabel", "Shape", "EnvelopeDepthLabel", "EnvelopeDepth", "edit"},
          {"SmoothnessLabel", "Smoothness", "StepDepthLabel", "StepDepth", "edit"}}},
        {2,
         0,
         {{"ShapeLabel", "Shape", "EnvelopeDepthLabel", "EnvelopeDepth", "edit"},
          {"SmoothnessLabel", "Smoothness", "StepDepthLabel", "StepDepth", "edit"}}},
        {2,
         -1,
         {{"ShapeLabel", "Shape", "-"},
          {"EnvelopeDepthLabel", "EnvelopeDepth", "edit"},
          {"StepDepthLabel", "StepDepth", "edit"},
          {"SmoothnessLabel", "Smoothness", "-"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.layoutChoice);
        Open(c.kind, c.layoutChoice);
        NLayoutGrid* grid = Grid();
        ASSERT_EQ(grid->RowCount(), int32_t(c.rows.size()));
        ASSERT_EQ(grid->ColumnCount(), int32_t(c.rows[0].size()));
        for (int32_t r = 0; r < grid->RowCount(); ++r)
            for (int32_t k = 0; k < grid->ColumnCount(); ++k) {
                NControl* cell = grid->Cell(r, k);
                EXPECT_EQ(cell == nullptr ? std::string("-") : Utf8(cell->id), c.rows[r][k]) << r << "," << k;
            }
        for (NControlValue* control : editor->valueControls) {
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(dynamic_cast<NValueButton*>(control) != nullptr, c.kind == 2);
        }
        EXPECT_EQ(editor->valueControls[0]->GetValueFlags() & NControlValue::TextEntryEnabled, 0);
        window.reset();
    }
}

TEST_F(SignalGeneratorEditorTest, AnUnknownKindLeavesTheValueControlsUncreated) {
    Open(5);
    for (NControlValue* control : editor->valueControls) EXPECT_EQ(control, nullptr);
    generator.value = 2.0;
    editor->Actualise();
    EXPECT_EQ(editor->shapeValue.Get(), 2.0);
    editor->OnMainValuesChange(nullptr);
    EXPECT_EQ(Changes(), 1);
}

TEST_F(SignalGeneratorEditorTest, AControlChangeWritesTheGeneratorAndTheTableOnce) {
    Open(0);
    EXPECT_EQ(editor->shapeValue.Get(), 5.0);
    // The wheel on the smoothness tracker, then the viewer's phase.
    NSystemEvent wheel;
    wheel.type = NSystemEvent::Wheel;
    wheel.wheel = 120;
    editor->valueControls[3]->OnEvent(&wheel);
    EXPECT_EQ(Changes(), 1);
    EXPECT_GT(generator.Smoothness, 0.0);
    EXPECT_EQ(generator.Smoothness, editor->smoothnessValue.Get());
    editor->viewer->OnEvent(&wheel);
    EXPECT_EQ(Changes(), 2);
    EXPECT_DOUBLE_EQ(generator.Operations.Phase, 0.01);

    NSignalGenerator expected;
    expected.Smoothness = generator.Smoothness;
    expected.Operations.Phase = 0.01;
    expected.ComputeWaveTable();
    EXPECT_TRUE(SignalGeneratorEditorSameTable(generator, expected));

    // The shape menu's path: the shape value set and the handler run.
    editor->shapeValue.Set(3.0);
    editor->OnMainValuesChange(nullptr);
    EXPECT_EQ(generator.value, 3.0);
    EXPECT_EQ(Changes(), 3);
}

// Every change the editor, its viewer and its advanced window take in reaches the editor's owner at once with
// the new table, not from the queue a round later.
TEST_F(SignalGeneratorEditorTest, TheOwnerHearsAControlOrGraphChangeAtOnce) {
    Open(0);
    NSignalGeneratorEditorAdvanced advanced(&generator);
    NEventBase::ConnectMember(&advanced.changed, editor, &NSignalGeneratorEditor::OnMainValuesChange);
    NAudioSample clip;
    clip.AllocateChannels(1, 100);
    for (int32_t i = 0; i < 100; ++i) clip.channelData[0][i] = i < 50 ? 0.5f : -0.5f;
    struct Case {
        const char* what;
        std::function<void()> deliver;
        std::function<bool()> applied;
    };
    // A button's press as the editor takes it in: the mode buttons' change, the conversion button's click.
    auto Press = [](NButton* button) {
        if ((button->buttonFlags & NButton::Switchable) != 0) {
            button->SetSwitched(!button->IsSwitched());
            NOnNotifyParams params;
            params.sender = button;
            button->changed.CallNow(params);
        } else {
            NOnClickParams params;
            params.sender = button;
            button->clickEvent.CallNow(params);
        }
    };
    const Case cases[] = {
        {"smoothness tracker",
         [&] {
             editor->smoothnessValue.Set(0.5);
             editor->valueControls[3]->NotifyChanged();
         },
         [&] { return generator.Smoothness == 0.5; }},
        {"viewer wheel",
         [&] {
             NSystemEvent wheel;
             wheel.type = NSystemEvent::Wheel;
             wheel.wheel = 120;
             editor->viewer->OnEvent(&wheel);
         },
         [&] { return generator.Operations.Phase > 0.0; }},
        {"shape menu", [&] { editor->OnSignalTypeChosen(3); }, [&] { return generator.value == 3.0; }},
        {"advanced window's Enabled button",
         [&] {
             advanced.transformButton->SetSwitched(true);
             NOnItemParams<NCaptionButton*> click;
             click.item = advanced.transformButton;
             advanced.transformButton->OnCaptionButtonClick.CallNow(click);
         },
         [&] { return generator.Operations.TransformEnable; }},
        {"advanced window's sample", [&] { advanced.LoadSample(clip); }, [&] { return generator.HasCustomSample; }},
        {"conversion button", [&] { Press(editor->conversionButton); }, [&] { return generator.Mode == 1; }},
        {"amplitude bars",
         [&] {
             generator.Mode = 1;
             generator.HarmonicsX[1] = 1.0f;
             NOnNotifyParams params;
             params.sender = &editor->amplitudeGraph;
             editor->amplitudeGraph.changed.CallNow(params);
         },
         [&] { return generator.Table()[2048] < 0.9f; }},
        {"Normal-mode button", [&] { Press(editor->normalButton); }, [&] { return generator.Mode == 0; }},
        {"Harmonics-mode button", [&] { Press(editor->harmonicsButton); }, [&] { return generator.Mode == 1; }},
        {"preset applied",
         [&] {
             editor->presets.CurrentPresetIndex = 4;
             NOnNotifyParams params;
             editor->presets.OnPresetChange.CallNow(params);
         },
         [&] { return generator.CurrentPresetIndex == 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changes.count = 0;
        c.deliver();
        EXPECT_EQ(changes.count, 1);
        EXPECT_TRUE(c.applied());
        EXPECT_EQ(Changes(), 1);
    }
}

TEST_F(SignalGeneratorEditorTest, AGeneratorChangeUpdatesTheControlsAndHostileValuesAreClamped) {
    Open(0);
    struct Case {
        double shape, depth, step, smooth;
        double shownShape, shownDepth, shownStep, shownSmooth;
    };
    const Case cases[] = {
        {7.25, 0.5, 0.25, 0.75, 7.25, 0.5, 0.25, 0.75},
        {99.0, 4.0, -3.0, 1e300, 15.0, 1.0, 0.0, 1.0},
        {-1e9, -0.5, 2.0, -1.0, 0.0, 0.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        generator.value = c.shape;
        generator.EnvelopeDepth = c.depth;
        generator.StepDepth = c.step;
        generator.Smoothness = c.smooth;
        editor->Actualise();
        EXPECT_EQ(editor->shapeValue.Get(), c.shownShape);
        EXPECT_EQ(editor->envelopeDepthValue.Get(), c.shownDepth);
        EXPECT_EQ(editor->stepDepthValue.Get(), c.shownStep);
        EXPECT_EQ(editor->smoothnessValue.Get(), c.shownSmooth);
        EXPECT_EQ(editor->valueControls[0]->GetContent()->GetText(), FormatSignalGeneratorShapeText(c.shownShape));
    }
    // The next change through a control writes the clamped values.
    editor->OnMainValuesChange(nullptr);
    EXPECT_EQ(generator.value, 0.0);
    EXPECT_EQ(generator.StepDepth, 1.0);
    // A refresh of the editor reaches the controls through its layout update.
    generator.Smoothness = 0.4;
    editor->Refresh();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(editor->smoothnessValue.Get(), 0.4);
}

TEST_F(SignalGeneratorEditorTest, ModeButtonsAndConversionSwitchThePages) {
    Open(0);
    // The pictures are the program's two embedded 1064-byte masks, 24 x 24.
    const uint8_t* const blocks[2] = {signalGeneratorWavePictureData, signalGeneratorBarsPictureData};
    EXPECT_EQ(sizeof signalGeneratorWavePictureData, 1064u);
    EXPECT_EQ(sizeof signalGeneratorBarsPictureData, 1064u);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        NAlphaMask stored;
        stored.LoadFromMemory(blocks[i], 1064);
        const NAlphaMask& picture = editor->modePictures[i];
        ASSERT_EQ(picture.Width(), 24);
        ASSERT_EQ(picture.Height(), 24);
        int32_t differing = 0;
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x) differing += picture.Get(x, y) != stored.Get(x, y);
        EXPECT_EQ(differing, 0);
    }
    for (const NAlphaMask& picture : editor->modePictures) {
        ASSERT_GT(picture.Width(), 0);
        int32_t covered = 0;
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t x = 0; x < picture.Width(); ++x) covered += picture.Get(x, y) != 0;
        EXPECT_GT(covered, 20);
    }
    EXPECT_EQ(editor->normalButton->GetUserValue(), 0);
    EXPECT_EQ(editor->harmonicsButton->GetUserValue(), 1);
    EXPECT_TRUE(editor->normalButton->IsSwitched());
    EXPECT_FALSE(editor->harmonicsPage->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(editor->conversionButton->GetFlag(NControlFlag::Enabled));

    editor->harmonicsButton->Click(0, 0);
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(generator.Mode, 1);
    EXPECT_TRUE(editor->harmonicsButton->IsSwitched());
    EXPECT_FALSE(editor->normalButton->IsSwitched());
    EXPECT_TRUE(editor->harmonicsPage->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(editor->normalPage->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(editor->conversionButton->GetFlag(NControlFlag::Enabled));

    editor->normalButton->Click(0, 0);
    EXPECT_EQ(Changes(), 2);
    EXPECT_EQ(generator.Mode, 0);
    EXPECT_TRUE(editor->normalPage->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(editor->conversionButton->GetFlag(NControlFlag::Enabled));

    // Conversion of a square-ish shape: Harmonics mode with the analysed amplitudes in the bar graph.
    generator.value = 3.0;
    generator.ComputeWaveTable();
    editor->conversionButton->Click(0, 0);
    EXPECT_EQ(Changes(), 3);
    EXPECT_EQ(generator.Mode, 1);
    EXPECT_TRUE(editor->harmonicsPage->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(editor->conversionButton->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(editor->amplitudeGraph.values, generator.HarmonicsX);
    EXPECT_EQ(editor->phaseGraph.values, generator.HarmonicsY);
    EXPECT_EQ(editor->amplitudeGraph.BarCount(), generator.HarmonicsCount);
}

TEST_F(SignalGeneratorEditorTest, HarmonicsPageEditsCountAmplitudesAndPhases) {
    generator.Mode = 1;
    generator.ComputeWaveTable();
    Open(0);
    EXPECT_TRUE(editor->harmonicsPage->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(editor->harmonicAxis.Count(), 17);
    EXPECT_EQ(editor->amplitudeEditor->bottomAxisRenderer, &editor->harmonicAxis);
    EXPECT_FALSE(editor->amplitudeEditor->HasAnyOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY));

    editor->countControl->GetValue()->SetText(u"8");
    // The tracker's change delivered: the editor's own is heard at once, not from the queue.
    editor->countControl->NotifyChanged();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(generator.HarmonicsCount, 8);
    ASSERT_EQ(editor->harmonicAxis.Count(), 9);
    for (int32_t i = 0; i <= 8; ++i) {
        EXPECT_EQ(editor->harmonicAxis[i].label->GetText(), NString(std::to_string(i).c_str()));
        EXPECT_DOUBLE_EQ(editor->harmonicAxis[i].value, i * 0.125);
    }
    // Hostile counts are held to the count's range.
    editor->countControl->GetValue()->SetText(u"500");
    EXPECT_EQ(generator.HarmonicsCount, 64);

    // A bar graph edit: the table follows and one change is announced.
    generator.HarmonicsCount = 8;
    generator.HarmonicsX[2] = 0.8f;
    NOnNotifyParams params;
    params.sender = editor;
    editor->amplitudeGraph.changed.CallNow(params);
    EXPECT_EQ(Changes(), 2);
    NSignalGenerator expected;
    expected.Mode = 1;
    expected.HarmonicsCount = 8;
    expected.HarmonicsX[2] = 0.8f;
    expected.ComputeWaveTable();
    EXPECT_TRUE(SignalGeneratorEditorSameTable(generator, expected));
    // A bar graph edit redraws the editor but does not take the main values back from the generator: only a
    // layout update or a refresh does.
    generator.Smoothness = 0.3;
    editor->amplitudeGraph.changed.CallNow(params);
    EXPECT_EQ(Changes(), 3);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(editor->smoothnessValue.Get(), 0.0);
}

TEST_F(SignalGeneratorEditorTest, SavedStateRoundTrips) {
    Open(0);
    generator.value = 9.5;
    generator.EnvelopeDepth = 0.25;
    generator.Smoothness = 0.125;
    generator.Operations.Skew = -0.5;
    generator.ComputeWaveTable();
    NXMLItem state;
    EXPECT_TRUE(editor->SaveState(&state));
    ASSERT_NE(state.FindSubItem("value"), nullptr);

    NSignalGenerator other;
    auto otherWindow = MakeWindow(u"other", 0, 0, 700, 500);
    auto* restored =
        new NSignalGeneratorEditor(otherWindow.get(), u"signaleditor1", NSignalGeneratorHolder(other), 0, 0);
    restored->LoadState(&state);
    EXPECT_EQ(other.value, 9.5);
    EXPECT_EQ(other.EnvelopeDepth, 0.25);
    EXPECT_EQ(other.Smoothness, 0.125);
    EXPECT_EQ(other.Operations.Skew, -0.5);
    EXPECT_TRUE(SignalGeneratorEditorSameTable(generator, other));
    restored->Actualise();
    EXPECT_EQ(restored->shapeValue.Get(), 9.5);
}

TEST_F(SignalGeneratorEditorTest, DefinitionsBuildAnEditorWithItsOwnGenerator) {
    RegisterSignalGeneratorEditorCreators();
    window = MakeWindow(u"window", 0, 0, 700, 500);
    NXMLItem element;
    element.name = u"signalgeneratoreditor";
    element.SetAttribute(u"type", GetSignalGeneratorShapeName(3));
    NControl::NXmlLoader::Find(u"signalgeneratoreditor")->Create(window.get(), &element, 0);
    auto* made = dynamic_cast<NSignalGeneratorEditor*>(window->children[window->children.Count() - 1]);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->generator.HoldsValue());
    EXPECT_FALSE(made->generator.IsSet());
    EXPECT_EQ(made->Generator().value, 3.0);
    EXPECT_EQ(&made->viewer->generator.Get(), &made->Generator());
    EXPECT_EQ(made->viewer->phase, &made->Generator().Operations.Phase);
    EXPECT_EQ(generator.value, 5.0);  // nobody else's generator changed
    NXMLItem help;
    made->GetHelpInfo(help);
    EXPECT_EQ(help.GetAttributeOrDefault(u"controlname", NString()), NString(u"Signal-generator editor"));
}

// A "type" that is not one of the basic shapes' names, whole, is a broken definition: the load stops with the
// text in its message.
TEST_F(SignalGeneratorEditorTest, ADefinitionsTypeMustNameABasicShape) {
    RegisterSignalGeneratorEditorCreators();
    window = MakeWindow(u"window", 0, 0, 700, 500);
    for (const char* type : {"Nonsense", "3", "75% Sine, 25% Harmonics", " Sine"}) {
        NXMLItem element;
        element.name = u"signalgeneratoreditor";
        element.SetAttribute(u"type", NString(type));
        try {
            NControl::NXmlLoader::Find(u"signalgeneratoreditor")->Create(window.get(), &element, 0);
            ADD_FAILURE() << type;
        } catch (const NException& e) {
            EXPECT_TRUE(e.Message() ==
                        NString("Invalid caption type identifier to parse (") + NString(type) + NString(")."))
                << type;
        }
    }
    // Any case of a name is the name.
    NXMLItem element;
    element.name = u"signalgeneratoreditor";
    element.SetAttribute(u"type", NString("sine"));
    NControl::NXmlLoader::Find(u"signalgeneratoreditor")->Create(window.get(), &element, 0);
    auto* made = dynamic_cast<NSignalGeneratorEditor*>(window->children[window->children.Count() - 1]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Generator().value, 5.0);
}

TEST_F(SignalGeneratorEditorTest, TheViewersRightClickPicksABasicShape) {
    Open(0);
    const double before = generator.value;
    // A right click on the viewer, through the window system: the menu opens modelessly, so the click
    // returns with the menu open and nothing chosen.
    NMenu* menu = RightClickTheViewer();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->id, NString(u"SignalTypeMenu"));
    EXPECT_TRUE(menu->GetFlag(NControlFlag::Visible));
    // 16 shapes, two separators, "Presets" and "Randomize".
    EXPECT_EQ(menu->GetCount(), 20);
    EXPECT_EQ(menu->columnCount, 2);
    // A shape's row is its name with its picture on the left.
    for (int32_t i : {0, 7, 15}) {
        const NSharedContent row = (*menu->items)[i]->GetContent();
        EXPECT_EQ(row->GetText(), GetSignalGeneratorShapeName(i));
        EXPECT_EQ(row->picture, editor->GetShapePicture(i));
        EXPECT_EQ(row->picturePosition, NContentData::PictureLeft);
    }
    EXPECT_EQ(generator.value, before);
    EXPECT_EQ(Changes(), 0);
    menu->SetSelectedIndex(12, false);
    menu->ActivateCurrentItem();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(generator.value, 12.0);
    EXPECT_EQ(editor->shapeValue.Get(), 12.0);
    EXPECT_EQ(editor->valueControls[0]->GetContent()->GetText(), FormatSignalGeneratorShapeText(12.0));
    EXPECT_EQ(Changes(), 1);
    NSignalGenerator expected;
    expected.value = 12.0;
    expected.ComputeWaveTable();
    EXPECT_TRUE(SignalGeneratorEditorSameTable(generator, expected));
    // The pictures are made once and kept; indices outside the banks are ignored.
    NBitmap* picture = editor->GetShapePicture(3);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Size().x, 54);
    EXPECT_EQ(picture->Size().y, 25);
    EXPECT_EQ(editor->GetShapePicture(3), picture);
    EXPECT_EQ(editor->GetShapePicture(16), nullptr);
    // A picture is drawn in the style's shape colour (of the menu it was made for): the curve in the colour,
    // the area between it and the middle row in the inverted colour, the rest transparent.
    const NColor shape = NTestStyle::FlatColor(NControlType::Menu, NVisualState::Enabled);
    const NColor inverted{uint8_t(255 - shape.blue), uint8_t(255 - shape.green), uint8_t(255 - shape.red), 255};
    const float* wave = NSignalGenerator::WaveShape(5);
    int32_t top = 0;  // the column of the highest sample
    for (int32_t x = 1; x < 54; ++x)
        if (wave[x * NSignalGenerator::TableSize / 54] > wave[top * NSignalGenerator::TableSize / 54]) top = x;
    const int32_t peak = 12 - static_cast<int32_t>(12.0f * wave[top * NSignalGenerator::TableSize / 54]);
    ASSERT_LE(peak, 2);
    NBitmap* sine = editor->GetShapePicture(5);
    // The curve's pixels are blended over the area's (within rounding).
    const NColor curve = sine->PixelAt(0, 12 - static_cast<int32_t>(12.0f * wave[0]));
    EXPECT_NEAR(curve.red, shape.red, 2);
    EXPECT_NEAR(curve.green, shape.green, 2);
    EXPECT_NEAR(curve.blue, shape.blue, 2);
    EXPECT_EQ(curve.alpha, 255);
    EXPECT_EQ(sine->PixelAt(top, 11).Word(), inverted.Word());
    EXPECT_EQ(sine->PixelAt(top, 24).alpha, 0);
    editor->OnShapeMenuItem(-1);
    editor->OnShapeMenuItem(16);
    EXPECT_EQ(generator.value, 12.0);
    EXPECT_EQ(Changes(), 1);
}

// The signal-type menu's "Presets" opens the generator's preset window, "Randomize" mixes stored presets (and with
// fewer than two changes nothing), and a menu closed without a choice changes nothing.
// The custom shape's "Edit" opens the envelope editor window over the generator's drawn envelope: OK keeps the
// drawn change in the generator and its table, Cancel gives both back as they were.
TEST_F(SignalGeneratorEditorTest, TheCustomShapesEditButtonOpensTheEnvelopeWindow) {
    generator.EnvelopeDepth = 1.0;  // the drawn envelope shapes the table
    generator.ComputeWaveTable();
    const int32_t drawn = generator.Envelope.points.Count();
    Open(0);
    NButton* edit = nullptr;  // the first "Edit": the custom shape's
    for (NControl* child : editor->valueControls[1]->parent->children)
        if (edit == nullptr && child->GetId() == NString("edit")) edit = dynamic_cast<NButton*>(child);
    ASSERT_NE(edit, nullptr);
    NSignalGenerator original;
    original = generator;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Changes();
        bool shown = false;
        system.AdvanceClock(1000);
        Script script(system, {[&] {
                          WakeOnExit wake{system};
                          const NList<NControl*>& windows = session.Root().topLevelWindows;
                          auto* shape = dynamic_cast<NEnvelopeEditor*>(windows[windows.Count() - 1]);
                          ASSERT_NE(shape, nullptr);
                          shown = true;
                          EXPECT_EQ(shape->GetId(), NString("signalenvelopeeditor"));
                          EXPECT_EQ(shape->GetCaption(), NString("Edit signal shape"));
                          EXPECT_EQ(shape->graph.GetEnvelope(), &generator.Envelope);
                          EXPECT_EQ(shape->graph.lock, &generator.Lock);
                          const NRect& plot = shape->graphEditor->plotRect;
                          shape->graph.InsertPointAt(*shape->graphEditor, (plot.left + plot.right) / 2 + 5,
                                                     plot.top + 3, 0);
                          EXPECT_EQ(generator.Envelope.points.Count(), drawn + 1);
                          (ok ? shape->buttons.ok : shape->buttons.cancel)->Click(0, 0);
                      }});
        edit->Click(0, 0);
        ASSERT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        EXPECT_TRUE(shown);
        EXPECT_GE(Changes(), 1);  // the drawn change reached the owner
        NSignalGenerator expected;
        expected = original;
        if (ok) expected.Envelope = generator.Envelope;
        expected.ComputeWaveTable();
        EXPECT_EQ(generator.Envelope.points.Count(), ok ? drawn + 1 : drawn);
        EXPECT_TRUE(SignalGeneratorEditorSameTable(generator, expected));
        EXPECT_EQ(ok, !SignalGeneratorEditorSameTable(generator, original));
    }
}

TEST_F(SignalGeneratorEditorTest, TheSignalTypeMenuReachesThePresets) {
    using PresetsGuiTestSupport::Answer;
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    Open(0);
    // Chooses the entry of value (-1: closes the menu without a choice).
    auto choose = [&](int64_t value) {
        NOnClickParams click;
        click.sender = editor->viewer;
        editor->viewer->rightClick.CallNow(click);
        ASSERT_TRUE(Drain(system));
        NMenu* menu = editor->shapeMenu.get();
        ASSERT_NE(menu, nullptr);
        bool found = false;
        for (int32_t i = 0; i < menu->GetCount() && !found; ++i)
            if (int64_t(menu->GetItemAt(i)->value) == value) {
                menu->SetSelectedIndex(i, false);
                menu->ActivateCurrentItem();
                found = true;
            }
        if (!found) menu->Cancel();
        ASSERT_TRUE(Drain(system));
    };
    constexpr int64_t presetsEntry = 100, randomizeEntry = 101;
    choose(randomizeEntry);  // no presets: nothing changes
    EXPECT_EQ(generator.value, 5.0);
    choose(-1);  // closed without a choice
    EXPECT_EQ(generator.value, 5.0);
    EXPECT_EQ(editor->presets.Window, nullptr);
    {
        PresetsGuiTestSupport::Answers answers(session, {Answer::Ok("A"), Answer::Ok("B")});
        generator.value = 2.0;
        editor->presets.AddPreset();
        generator.value = 9.0;
        editor->presets.AddPreset();
    }
    generator.value = 5.0;
    choose(randomizeEntry);
    EXPECT_TRUE(generator.value == 2.0 || generator.value == 9.0) << generator.value;
    choose(presetsEntry);
    ASSERT_NE(editor->presets.Window, nullptr);
    EXPECT_EQ(editor->presets.Window->Manager, &editor->presets);
}

// ---- The advanced settings window -----------------------------------------------------------------------

// The caption's "Random" and preset buttons work on the edited generator's presets (kind "NSignalGenerator"):
// saving asks the name, the arrows step and wrap, Ctrl+click and "Random" apply stored settings, and every
// applied preset shows in the editor's controls, keeps its index in the generator and is announced.
TEST_F(SignalGeneratorEditorTest, CaptionPresetButtonsApplyPresetsToTheGenerator) {
    using PresetsGuiTestSupport::Answer;
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    Open(0);
    std::vector<std::string> ids;
    for (NCaptionButton* button : editor->captionButtons) ids.push_back(Utf8(button->id));
    ASSERT_EQ(ids, (std::vector<std::string>{"Random", "presetbutton", "presetprevious", "presetnext"}));
    EXPECT_EQ(editor->presets.Kind, NString("NSignalGenerator"));
    EXPECT_EQ(editor->presets.Target, &generator);
    EXPECT_EQ(editor->presets.PresetButton, editor->captionButtons[1]);
    EXPECT_EQ(editor->presets.Window, nullptr);

    {
        PresetsGuiTestSupport::Answers answers(session, {Answer::Ok("Two"), Answer::Cancel(), Answer::Ok("Late")});
        generator.value = 2.0;
        editor->presets.AddPreset();
        editor->presets.AddPreset();  // cancelled: nothing stored
        generator.value = 9.5;
        generator.Smoothness = 0.25;
        editor->presets.AddPreset();
        EXPECT_EQ(answers.Used(), 3u);
    }
    NXMLItem stored;
    ASSERT_TRUE(NPresetManagerBase::ReadPresetDocument(editor->presets.GetPresetFilePath(), stored));
    NList<NXMLItem*> list;
    NPresetManagerBase::CollectPresets(stored, list);
    ASSERT_EQ(list.Count(), 2);

    auto click = [&](int32_t index) {
        NOnItemParams<NCaptionButton*> params;
        params.sender = editor;
        params.item = editor->captionButtons[index];
        editor->captionButtons[index]->OnCaptionButtonClick.CallNow(params);
        ASSERT_TRUE(Drain(system));
    };
    generator.value = 5.0;
    generator.Smoothness = 0.0;
    generator.ComputeWaveTable();
    struct Step {
        int32_t button, index;
        double value, smoothness;
    };
    for (const Step& step : {Step{3, 1, 9.5, 0.25}, Step{3, 0, 2.0, 0.0}, Step{2, 1, 9.5, 0.25}}) {
        const int32_t before = Changes();
        click(step.button);
        EXPECT_EQ(Changes(), before + 1);
        EXPECT_EQ(generator.value, step.value);
        EXPECT_EQ(generator.Smoothness, step.smoothness);
        EXPECT_EQ(generator.CurrentPresetIndex, step.index);
        EXPECT_EQ(editor->shapeValue.Get(), step.value);  // the controls show the applied preset
        NSignalGenerator expected;
        expected.value = step.value;
        expected.Smoothness = step.smoothness;
        expected.ComputeWaveTable();
        EXPECT_TRUE(SignalGeneratorEditorSameTable(generator, expected));
    }

    // Settings loaded from outside (the host's project) bring their own index; once the editor is refreshed
    // the arrows step from it.
    {
        NXMLItem state;
        generator.SaveToXML(state);
        state.SetAttribute(NString("CurrentPresetIndex"), NString("0"));
        generator.LoadFromXML(state);
        editor->Refresh();
        ASSERT_TRUE(Drain(system));
        click(3);
        EXPECT_EQ(generator.CurrentPresetIndex, 1);
        EXPECT_EQ(generator.value, 9.5);
    }

    for (bool ctrl : {true, false}) {
        generator.value = 5.0;
        system.SetInputState(ctrl ? NSystemEvent::Ctrl : 0);
        click(ctrl ? 1 : 0);  // Ctrl+click picks a stored preset, "Random" mixes them
        system.SetInputState(0);
        EXPECT_TRUE(generator.value == 2.0 || generator.value == 9.5) << generator.value;
        EXPECT_EQ(editor->presets.Window, nullptr);
    }
    click(1);
    ASSERT_NE(editor->presets.Window, nullptr);
    EXPECT_EQ(editor->presets.Window->Manager, &editor->presets);
    EXPECT_TRUE(editor->presets.Window->GetFlag(NControlFlag::WindowShown));
}

// Replace and Add in the preset window, clicked as a user does, make the preset they stored the generator's
// current one: the settings the host saves carry its index, from which the next editor starts.
TEST_F(SignalGeneratorEditorTest, ThePresetWindowsReplaceAndAddMakeTheirPresetTheGeneratorsCurrentOne) {
    using PresetsGuiTestSupport::Answer;
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    Open(0);
    {
        PresetsGuiTestSupport::Answers answers(session, {Answer::Ok("A"), Answer::Ok("B")});
        editor->presets.AddPreset();
        editor->presets.AddPreset();
    }
    ASSERT_EQ(generator.CurrentPresetIndex, 0);
    auto savedIndex = [&] {
        NXMLItem saved(NString("value"));
        generator.SaveToXML(saved);
        return Utf8(saved.GetAttributeOrDefault("CurrentPresetIndex", "none"));
    };
    auto clickAt = [&](NControl* at, int32_t x, int32_t y) {
        Mouse(system, at, NSystemEvent::MouseMove, x, y);
        system.AdvanceClock(500);  // a click just after a window was hidden would belong to that window
        Click(system, at, x, y);
        ASSERT_TRUE(Drain(system));
    };
    // The window through the viewer's menu: a right click on the viewer, a click on "Presets".
    constexpr int64_t presetsEntry = 100;
    auto openPresetWindow = [&]() -> NPresetManagerT<NSignalGenerator>::PresetWindow* {
        NMenu* menu = RightClickTheViewer();
        if (menu == nullptr) return nullptr;
        for (int32_t i = 0; i < menu->GetCount(); ++i)
            if (int64_t(menu->GetItemAt(i)->value) == presetsEntry) {
                const NRect row = menu->GetItemRect(i);
                clickAt(menu, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
            }
        return editor->presets.Window;
    };
    // The prompt or question a modal loop shows, answered with Enter (the proposed name; "Yes").
    auto enterOnTheDialog = [&] {
        WakeOnExit wake{system};
        for (NControl* top : session.Root().topLevelWindows)
            if (top->GetFlag(NControlFlag::WindowShown) && (dynamic_cast<NEditTextDialog*>(top) != nullptr ||
                                                            dynamic_cast<NMessageDialogWindow*>(top) != nullptr)) {
                Key(system, top, NKeyCode::Enter);
                return;
            }
        ADD_FAILURE() << "no dialog shows";
    };
    auto clickButton = [&](NControl* at, NButton* button) {
        ASSERT_NE(button, nullptr);
        Script<NWindowSystemOffscreen> script(system, {enterOnTheDialog});
        clickAt(at, button->windowX + button->width / 2, button->windowY + button->height / 2);
        EXPECT_EQ(script.Done(), 1u);
    };

    // Replace on the second row ("B").
    auto* presetWindow = openPresetWindow();
    ASSERT_NE(presetWindow, nullptr);
    ASSERT_EQ(presetWindow->PresetList->GetCount(), 2);
    const NRect second = presetWindow->PresetList->GetItemRect(1);
    ASSERT_FALSE(second.IsEmpty());
    clickAt(presetWindow, presetWindow->PresetList->windowX + (second.left + second.right) / 2,
            presetWindow->PresetList->windowY + (second.top + second.bottom) / 2);
    ASSERT_EQ(presetWindow->PresetList->current, 1);
    clickButton(presetWindow, presetWindow->ReplaceButton);
    EXPECT_EQ(editor->presets.CurrentPresetIndex, 1);
    EXPECT_EQ(savedIndex(), "1");

    // Add, with the proposed name.
    presetWindow = openPresetWindow();
    ASSERT_NE(presetWindow, nullptr);
    NButton* add = nullptr;
    for (NControl* child : presetWindow->PresetList->children)
        if (child->GetId() == NString("add")) add = dynamic_cast<NButton*>(child);
    clickButton(presetWindow, add);
    NXMLItem stored;
    ASSERT_TRUE(NPresetManagerBase::ReadPresetDocument(editor->presets.GetPresetFilePath(), stored));
    NList<NXMLItem*> list;
    NPresetManagerBase::CollectPresets(stored, list);
    ASSERT_EQ(list.Count(), 3);
    NString name;
    NPresetManagerBase::GetPresetName(*list[2], name);
    EXPECT_EQ(Utf8(name), "Preset 3");
    EXPECT_EQ(savedIndex(), "2");
    window.reset();
    auto next = MakeWindow(u"next", 0, 0, 700, 500);
    auto* reopened = new NSignalGeneratorEditor(next.get(), u"signaleditor0", NSignalGeneratorHolder(generator), 0, 0);
    EXPECT_EQ(reopened->presets.CurrentPresetIndex, 2);
}

class SignalGeneratorEditorAdvancedTest : public SignalGeneratorEditorTest {
protected:
    NTracker* Tracker(NControl* window, const char* id) {
        return dynamic_cast<NTracker*>(SignalGeneratorEditorFind(window, id));
    }
    // The advanced window the editor opened last, or null.
    NSignalGeneratorEditorAdvanced* OpenedAdvanced() {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr
                                 : dynamic_cast<NSignalGeneratorEditorAdvanced*>(windows[windows.Count() - 1]);
    }
};

TEST_F(SignalGeneratorEditorAdvancedTest, ControlsAreBoundToTheGeneratorAndClampIt) {
    generator.Depth = 1.5;
    generator.Operations.Skew = -7.0;
    generator.Operations.Harmonic[0] = 0.5;
    NSignalGeneratorEditorAdvanced advanced(&generator);
    EXPECT_EQ(advanced.GetCaption(), NString(u"Advanced settings"));
    EXPECT_EQ(advanced.minimalClientWidth, 300);
    EXPECT_EQ(advanced.buttons.cancel, nullptr);
    ASSERT_NE(advanced.buttons.ok, nullptr);
    EXPECT_EQ(generator.Depth, 1.0);
    EXPECT_EQ(generator.Operations.Skew, -1.0);
    EXPECT_FALSE(Tracker(&advanced, "Depth")->IsEnabledInTree());
    EXPECT_TRUE(Tracker(&advanced, "Skew")->IsEnabledInTree());

    // Rows 2 to 8 from top to bottom, the phase beside each amplitude.
    NControl* harmonics = SignalGeneratorEditorFind(&advanced, "Harmonics");
    auto* grid = static_cast<NLayoutGrid*>(harmonics->layouts[0]);
    ASSERT_EQ(grid->RowCount(), 7);
    for (int32_t n = 2; n <= 8; ++n) {
        EXPECT_EQ(grid->Cell(n - 2, 1)->id, NString(std::to_string(n).c_str()));
        EXPECT_EQ(grid->Cell(n - 2, 2)->id, NString(("phase" + std::to_string(n)).c_str()));
    }

    SignalGeneratorEditorCounter forwarded;
    NEventBase::ConnectMember(&advanced.changed, &forwarded, &SignalGeneratorEditorCounter::On);
    NSystemEvent right;
    right.type = NSystemEvent::RightDown;
    Tracker(&advanced, "2")->OnEvent(&right);  // the right button resets to 0, whatever the field held
    EXPECT_EQ(generator.Operations.Harmonic[0], 0.0);
    Tracker(&advanced, "Halve")->SetPosition(1.0, false);
    EXPECT_EQ(generator.Operations.Halve, 1.0);
    for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(forwarded.count, 2);
}

TEST_F(SignalGeneratorEditorAdvancedTest, LoadingASampleEnablesItsPanelAndAnEmptyOneIsRefused) {
    window = MakeWindow(u"window", 0, 0, 700, 500);
    NSignalGeneratorEditorAdvanced advanced(&generator);
    advanced.Show(window.get());
    ASSERT_TRUE(Drain(system));
    SignalGeneratorEditorCounter forwarded;
    NEventBase::ConnectMember(&advanced.changed, &forwarded, &SignalGeneratorEditorCounter::On);

    // An empty clip: an error box over the window, closed by the script; nothing changes.
    NAudioSample empty;
    bool boxShown = false;
    {
        Script script(system, {[&] {
                          const NList<NControl*>& windows = session.Root().topLevelWindows;
                          auto* box = dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
                          boxShown = box != nullptr;
                          if (box != nullptr) NWindow::Close(box, 2);
                      }});
        advanced.LoadSample(empty);
    }
    EXPECT_TRUE(boxShown);
    EXPECT_FALSE(generator.HasCustomSample);
    EXPECT_FALSE(Tracker(&advanced, "Depth")->IsEnabledInTree());
    for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(forwarded.count, 0);

    NAudioSample clip;
    clip.AllocateChannels(1, 100);
    for (int32_t i = 0; i < 100; ++i) clip.channelData[0][i] = i < 50 ? 0.5f : -0.5f;
    advanced.LoadSample(clip);
    EXPECT_TRUE(generator.HasCustomSample);
    EXPECT_TRUE(Tracker(&advanced, "Depth")->IsEnabledInTree());
    for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(forwarded.count, 1);
    NWindow::Close(&advanced, 1);
    ASSERT_TRUE(Drain(system));
}

TEST_F(SignalGeneratorEditorAdvancedTest, TheLoadButtonAsksForAFileAndReportsAnUnreadableOne) {
    window = MakeWindow(u"window", 0, 0, 700, 500);
    NSignalGeneratorEditorAdvanced advanced(&generator);
    advanced.Show(window.get());
    ASSERT_TRUE(Drain(system));
    ASSERT_EQ(advanced.customSamplePanel->captionButtons.Count(), 1);
    EXPECT_EQ(advanced.customSamplePanel->captionButtons[0], advanced.loadButton);
    struct Chooser {
        static bool Cancel(NControl*, const NString&, const NString&, const NString&, NString&) { return false; }
        static bool Missing(NControl*, const NString& title, const NString& filter, const NString& extensions,
                            NString& path) {
            EXPECT_EQ(title, NString(u"Load custom sample"));
            EXPECT_EQ(filter, NString(u"Audio files"));
            EXPECT_EQ(extensions, NString(u"wav;mp3;flac"));
            path = NString(u"/nonexistent/folder/sample.wav");
            return true;
        }
        // The dialog itself fails, as on a folder that cannot be listed.
        static bool Fails(NControl*, const NString&, const NString&, const NString&, NString&) {
            NThrowGeneral(NString("Folder cannot be listed."));
        }
    };
    struct Case {
        NSignalGeneratorEditorAdvanced::SampleFileChooser chooser;
        bool box;
    };
    const Case cases[] = {
        {nullptr, false}, {&Chooser::Cancel, false}, {&Chooser::Missing, true}, {&Chooser::Fails, true}};
    for (const Case& c : cases) {
        NSignalGeneratorEditorAdvanced::sampleFileChooser = c.chooser;
        bool boxShown = false;
        {
            Script script(system, {[&] {
                              const NList<NControl*>& windows = session.Root().topLevelWindows;
                              auto* box = dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
                              boxShown = box != nullptr;
                              if (box != nullptr) NWindow::Close(box, 2);
                          }});
            NOnItemParams<NCaptionButton*> click;
            click.item = advanced.loadButton;
            advanced.loadButton->OnCaptionButtonClick.CallNow(click);
        }
        EXPECT_EQ(boxShown, c.box);
        EXPECT_FALSE(generator.HasCustomSample);
        EXPECT_FALSE(Tracker(&advanced, "Depth")->IsEnabledInTree());
    }
    NSignalGeneratorEditorAdvanced::sampleFileChooser = nullptr;
    NWindow::Close(&advanced, 1);
    ASSERT_TRUE(Drain(system));
}

// A file whose header states a sample rate of 0 still holds a wave: the load button takes it.
TEST_F(SignalGeneratorEditorAdvancedTest, TheLoadButtonTakesAFileOfRateZero) {
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    auto be = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // 100 frames of one 16-bit channel: half a square wave up, half down.
    std::string pcmLE, pcmBE;
    for (int32_t i = 0; i < 100; ++i) {
        const uint16_t v = i < 50 ? 0x4000 : 0xC000;
        pcmLE += le(v, 2);
        pcmBE += be(v, 2);
    }
    const std::string fmt = "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(0, 4) + le(0, 4) + le(2, 2) + le(16, 2);
    const std::string wave = "RIFF" + le(4 + static_cast<uint32_t>(fmt.size() + 8 + pcmLE.size()), 4) + "WAVE" + fmt +
                             "data" + le(static_cast<uint32_t>(pcmLE.size()), 4) + pcmLE;
    const std::string comm = "COMM" + be(18, 4) + be(1, 2) + be(100, 4) + be(16, 2) + std::string(10, '\0');
    const std::string ssnd = "SSND" + be(static_cast<uint32_t>(8 + pcmBE.size()), 4) + be(0, 4) + be(0, 4) + pcmBE;
    const std::string aiff =
        "FORM" + be(static_cast<uint32_t>(4 + comm.size() + ssnd.size()), 4) + "AIFF" + comm + ssnd;

    window = MakeWindow(u"window", 0, 0, 700, 500);
    struct Case {
        const char* name;
        const std::string* bytes;
    };
    const Case cases[] = {{"rate0.wav", &wave}, {"rate0.aiff", &aiff}};
    static NString chosen;
    struct Chooser {
        static bool Pick(NControl*, const NString&, const NString&, const NString&, NString& path) {
            path = chosen;
            return true;
        }
    };
    NSignalGeneratorEditorAdvanced::sampleFileChooser = &Chooser::Pick;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chosen = TemporaryPicturePath(c.name);
        {
            std::FILE* f = std::fopen(Utf8(chosen).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.bytes->data(), 1, c.bytes->size(), f);
            std::fclose(f);
        }
        NSignalGenerator fresh;
        generator = fresh;
        NSignalGeneratorEditorAdvanced advanced(&generator);
        advanced.Show(window.get());
        ASSERT_TRUE(Drain(system));
        bool boxShown = false;
        {
            Script script(system, {[&] {
                              const NList<NControl*>& windows = session.Root().topLevelWindows;
                              auto* box = dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
                              boxShown = box != nullptr;
                              if (box != nullptr) NWindow::Close(box, 2);
                          }});
            NOnItemParams<NCaptionButton*> click;
            click.item = advanced.loadButton;
            advanced.loadButton->OnCaptionButtonClick.CallNow(click);
        }
        EXPECT_FALSE(boxShown);
        EXPECT_TRUE(generator.HasCustomSample);
        EXPECT_TRUE(Tracker(&advanced, "Depth")->IsEnabledInTree());
        NWindow::Close(&advanced, 1);
        ASSERT_TRUE(Drain(system));
        std::remove(Utf8(chosen).c_str());
    }
    NSignalGeneratorEditorAdvanced::sampleFileChooser = nullptr;
}

TEST_F(SignalGeneratorEditorAdvancedTest, TheEditorsAdvancedButtonOpensTheWindowAndKeepsItsChanges) {
    Open(0);
    int32_t result = -1;
    Script script(system, {[&] {
                               auto* advanced = OpenedAdvanced();
                               ASSERT_NE(advanced, nullptr);
                               Tracker(advanced, "Skew")->SetPosition(1.0, false);
                           },
                           [&] {
                               auto* advanced = OpenedAdvanced();
                               ASSERT_NE(advanced, nullptr);
                               advanced->buttons.ok->Click(0, 0);
                           }});
    editor->OnAdvanced(nullptr);
    (void)result;
    EXPECT_EQ(generator.Operations.Skew, 1.0);
    EXPECT_GE(Changes(), 1);
    NSignalGenerator expected;
    expected.Operations.Skew = 1.0;
    expected.ComputeWaveTable();
    EXPECT_TRUE(SignalGeneratorEditorSameTable(generator, expected));
    EXPECT_EQ(script.Done(), 2u);
}

TEST_F(SignalGeneratorEditorAdvancedTest, OkEndsTheWindowWithOne) {
    window = MakeWindow(u"window", 0, 0, 700, 500);
    NSignalGeneratorEditorAdvanced advanced(&generator);
    Script script(system, {[&] { advanced.buttons.ok->Click(0, 0); }});
    EXPECT_EQ(advanced.ShowModal(window.get()), 1);
}

// The window's two transformation editors edit the generator's envelopes; each "Enabled" caption button
// switches its transformation, the editor's contents follow it, and the shape editor recomputes the table
// with the transformation applied.
TEST_F(SignalGeneratorEditorAdvancedTest, TransformationEditorsFollowTheirEnabledButtons) {
    Open(0);
    const NSignalGenerator before;  // the default sine, untransformed
    Script script(system,
                  {[&] {
                       auto* advanced = OpenedAdvanced();
                       ASSERT_NE(advanced, nullptr);
                       struct Row {
                           NEnvelopeEditorControl* editor;
                           NCaptionButton* button;
                           const char* id;
                           const char* caption;
                           NEnvelope* envelope;
                           bool* enabled;
                       };
                       const Row rows[] = {
                           {advanced->transformEditor, advanced->transformButton, "Transform", "Shape transformation",
                            &generator.Operations.Transform, &generator.Operations.TransformEnable},
                           {advanced->amplitudeTransformEditor, advanced->amplitudeTransformButton,
                            "AmplitudeTransform", "Amplitude transformation", &generator.Operations.AmplitudeTransform,
                            &generator.Operations.AmplitudeTransformEnable},
                       };
                       for (const Row& row : rows) {
                           SCOPED_TRACE(row.id);
                           ASSERT_NE(row.editor, nullptr);
                           ASSERT_NE(row.button, nullptr);
                           EXPECT_EQ(row.editor->id, NString(row.id));
                           EXPECT_EQ(row.editor->GetCaption(), NString(row.caption));
                           EXPECT_EQ(row.editor->graph.GetEnvelope(), row.envelope);
                           EXPECT_EQ(row.button->id, NString("Enabled"));
                           EXPECT_TRUE(row.button->help.IsEmpty());
                           EXPECT_EQ(row.button->switched.pointer, row.enabled);
                           EXPECT_FALSE(row.editor->graphEditor->IsEnabledInTree());
                           // Off, the editor's contents count as disabled; each keeps its own state.
                           EXPECT_TRUE(row.editor->graphEditor->GetFlag(NControlFlag::Enabled));
                           EXPECT_FALSE(row.editor->GetFlag(NControlFlag::EnablesChildren));
                           EXPECT_TRUE(row.editor->IsEnabledInTree());
                       }
                       // A flat amplitude transformation at 0.5, switched on by its button's click.
                       generator.Operations.AmplitudeTransform.points.Clear();
                       generator.Operations.AmplitudeTransform.AddRampPoints(0.5, 0.5);
                       advanced->amplitudeTransformButton->SetSwitched(true);
                       NOnItemParams<NCaptionButton*> click;
                       click.item = advanced->amplitudeTransformButton;
                       advanced->amplitudeTransformButton->OnCaptionButtonClick.CallNow(click);
                       EXPECT_TRUE(generator.Operations.AmplitudeTransformEnable);
                       EXPECT_TRUE(advanced->amplitudeTransformEditor->graphEditor->IsEnabledInTree());
                       EXPECT_FALSE(advanced->transformEditor->graphEditor->IsEnabledInTree());
                   },
                   [&] {
                       auto* advanced = OpenedAdvanced();
                       ASSERT_NE(advanced, nullptr);
                       advanced->buttons.ok->Click(0, 0);
                   }});
    editor->OnAdvanced(nullptr);
    EXPECT_EQ(script.Done(), 2u);
    EXPECT_GE(Changes(), 1);
    EXPECT_FALSE(SignalGeneratorEditorSameTable(generator, before));
    NSignalGenerator expected;
    expected.Operations.AmplitudeTransform.points.Clear();
    expected.Operations.AmplitudeTransform.AddRampPoints(0.5, 0.5);
    expected.Operations.AmplitudeTransformEnable = true;
    expected.ComputeWaveTable();
    EXPECT_TRUE(SignalGeneratorEditorSameTable(generator, expected));
}

}  // namespace
