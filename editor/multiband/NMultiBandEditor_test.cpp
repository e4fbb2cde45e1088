#include "editor/multiband/NMultiBandEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <cstring>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NGraphEditor.h"
#include "core/AllocationTestState.h"
#include "core/NException.h"
#include "core/NRandom.h"
#include "core/text/NStringTestSupport.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "gui/windows/NCaptionButton.h"
#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "values/units/NValueUnits.h"
#include "editor/multiband/NMultiBandBandMenu.h"
#include "editor/multiband/NMultiBandBandPanel.h"
#include "effect/NAdapterTestSupport.h"
#include "effect/gui/NMetersPanel.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutGrid.h"
#include "hosts/module/NModule.h"
#include "plugin/modulation/NModulationLocksTestSupport.h"
#include "plugin/NObservedLock.h"
#include "presets/PresetsTestSupport.h"
#include "streams/resources/NBuiltinResources.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"
#include "styles/textured/NTexturedStyle.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using NMultiBandEditorTestLayer = NAudioEffectPluginToAudioPluginMultiBandAdapter;
using NMultiBandEditorTestPanel = NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB;

// Records what the contents ask of the plug-in.
class NMultiBandEditorTestHost : public NMultiBandEditorHost {
public:
    int32_t EditorMode() override { return mode; }
    int32_t* MinimalEditorWidth() override { return &minimalWidth; }
    int32_t* MinimalEditorHeight() override { return &minimalHeight; }
    void SetBandPanel(int32_t band, NParameterPanelView* panel) override { panels[band] = panel; }
    void OnBandParameterEdited(int32_t band, int32_t index) override { edits.push_back({band, index}); }
    void SendAutomation(NParameterInfo& record) override { automated.push_back(&record); }
    bool Confirm(const NString& question) override {
        questions.push_back(question);
        return answer;
    }
    void AutomaticGainCompensation() override { ++gainCompensations; }
    void OnContentsBuilt(NControl*) override { ++built; }
    void RefreshModulationTargets() override { ++targetRefreshes; }

    int32_t mode = 0;
    int32_t minimalWidth = 660;
    int32_t minimalHeight = 0;
    bool answer = true;
    NParameterPanelView* panels[6] = {};
    struct Edit {
        int32_t band, index;
    };
    std::vector<Edit> edits;
    std::vector<NParameterInfo*> automated;
    std::vector<NString> questions;
    int32_t gainCompensations = 0;
    int32_t built = 0;
    int32_t targetRefreshes = 0;
};

class MultiBandEditorContents : public ::testing::Test {
protected:
    MultiBandEditorContents() : session(new NTestStyle), system(session.System()) {
        EXPECT_TRUE(layer.CreateBandEffects(&NAdapterTestSupport::GainEffectInterface));
        layer.CreateDefaultBands(3, true);
        window = MakeWindow(u"editor", 0, 0, 800, 600);
    }
    ~MultiBandEditorContents() override {
        editor.reset();  // before the window
        window.reset();
    }
    void Build(int32_t mode = 0) {
        host.mode = mode;
        editor = layer.CreateEditor(window.get(), host);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
    }
    static bool Visible(NControl* control) { return control->GetFlag(NControlFlag::Visible); }
    // The band panel the switch shows (null: none or several).
    NMultiBandEditorTestPanel* ShownPanel() {
        NMultiBandEditorTestPanel* shown = nullptr;
        for (NMultiBandEditorTestPanel* panel : editor->bandPanels) {
            if (!Visible(panel)) continue;
            if (shown != nullptr) return nullptr;
            shown = panel;
        }
        return shown;
    }
    NAdapterTestSupport::GainEffect& Effect(int32_t band) {
        return *static_cast<NAdapterTestSupport::GainEffect*>(layer.BandEffect(band));
    }
    static void PutOnClipboard(uint32_t format, const char* bytes) {
        NDataBlockHolder block(NDataBlock::Create());
        block->Allocate(static_cast<int32_t>(std::strlen(bytes)));
        std::memcpy(block->data, bytes, std::strlen(bytes));
        NClipboard::SetData(format, std::move(block));
    }

    Session session;
    NWindowSystemOffscreen& system;
    NMultiBandEditorTestLayer layer;
    NMultiBandEditorTestHost host;
    std::unique_ptr<NWindow> window;
    std::unique_ptr<NMultiBandEditor> editor;
};

// Each editor mode gives its kind of value control; modes 0 and 2 lay the master controls out in the
// four-column grid, mode 1 in one top-side row.
TEST_F(MultiBandEditorContents, EditorModesChooseTheMasterControls) {
    struct Case {
        int32_t mode;
        bool grid;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.mode);
        editor.reset();
        window = MakeWindow(u"editor", 0, 0, 800, 600);
        Build(c.mode);
        for (NControl* control : {editor->dryWetEditor, editor->inputGainEditor, editor->outputGainEditor}) {
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(dynamic_cast<NTracker*>(control) != nullptr, c.mode == 0);
            EXPECT_EQ(dynamic_cast<NKnob*>(control) != nullptr, c.mode == 1);
            EXPECT_EQ(dynamic_cast<NValueButton*>(control) != nullptr, c.mode == 2);
        }
        EXPECT_EQ(editor->masterGrid != nullptr, c.grid);
        if (c.grid) {
            EXPECT_EQ(editor->masterGrid->ColumnCount(), 4);
            EXPECT_EQ(editor->masterGrid->RowCount(), 3);
        }
        EXPECT_EQ(editor->dryWetEditor->id, NString("DryWet.Editor"));
        EXPECT_EQ(editor->dryWet0Button->id, NString("drywetb0"));
        EXPECT_EQ(editor->autoButton->id, NString("Auto"));
    }
}

// The build: the areas in their parents, six band panels in the switch with band 1 shown, the collapse
// button among the window's caption buttons, the minimum width raised to 580.
TEST_F(MultiBandEditorContents, BuildsTheAreasAndSixBandPanels) {
    host.minimalWidth = 500;
    Build();
    EXPECT_EQ(host.minimalWidth, 580);
    EXPECT_EQ(window->minimalClientWidth, 580);
    EXPECT_EQ(editor->multiBandPanel->parent, window.get());
    EXPECT_EQ(editor->topPanel->parent, editor->multiBandPanel);
    EXPECT_EQ(editor->bandEditor->parent, editor->topPanel);
    EXPECT_EQ(editor->metersControl->parent, editor->topPanel);
    EXPECT_EQ(window->clientControl, editor->bandPanelContainer);
    // Placed in the area the layouts leave, whose coordinates count from the window's edge already.
    EXPECT_TRUE(editor->bandPanelContainer->GetFlag(NControlFlag::PlacedByLayout));
    EXPECT_EQ(editor->bandEditor->graphs.Count(), 1);
    // The band editor's level texts carry their sign.
    EXPECT_EQ(editor->bandEditor->GetYValueText(3.0), NString("+3.00 dB"));
    EXPECT_EQ(editor->bandEditor->GetYValueText(-1.5), NString("-1.50 dB"));
    // Its level scale is labelled every 12 dB from -24 to +24, with the unit.
    const auto* levels = dynamic_cast<const NAxisRendererList*>(editor->bandEditor->leftAxisRenderer);
    ASSERT_NE(levels, nullptr);
    const char* const levelLabels[] = {"-24 dB", "-12 dB", "0 dB", "12 dB", "24 dB"};
    ASSERT_EQ(levels->Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ((*levels)[i].label->GetText(), NString(levelLabels[i])) << i;
        EXPECT_DOUBLE_EQ((*levels)[i].value, i * 0.25) << i;
    }
    EXPECT_EQ(editor->bandGraph.intervals.Count(), 3);
    EXPECT_EQ(editor->bandGraph.borders.Count(), 2);
    EXPECT_EQ(window->captionButtons[window->captionButtons.Count() - 1], editor->collapseButton);
    for (int32_t b = 0; b < 6; ++b) {
        SCOPED_TRACE(b);
        ASSERT_NE(editor->bandPanels[b], nullptr);
        EXPECT_EQ(editor->bandPanels[b]->id, NString("BandParameters") + NString::FormatInteger(b + 1, 10));
        EXPECT_EQ(editor->bandPanels[b]->effect, layer.BandEffect(b));
        EXPECT_EQ(host.panels[b], &editor->bandPanels[b]->view);
    }
    EXPECT_EQ(ShownPanel(), editor->bandPanels[0]);
    EXPECT_EQ(host.built, 1);
    // The band panel's caption buttons, in order, the link button bound to the layer's Link switch.
    const char* expectedIds[] = {"random",         "copy",       "paste", "presetbutton",
                                 "presetprevious", "presetnext", "reset", "link"};
    ASSERT_EQ(editor->bandPanels[2]->captionButtons.Count(), 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(editor->bandPanels[2]->captionButtons[i]->id, NString(expectedIds[i])) << i;
    // The preset bar's button names itself, as on every window of the plug-in.
    EXPECT_EQ(editor->bandPanels[2]->captionButtons[3]->face->GetText(), NString("Presets"));
    EXPECT_EQ(editor->bandPanels[2]->caption, NString("Band 3"));
    EXPECT_EQ(editor->bandPanels[2]->linkButton->switched.pointer, &layer.Link);
    // Band meters "1" .. "3" of three bands show, the others are hidden.
    for (int32_t b = 0; b < 6; ++b)
        EXPECT_EQ(Visible(editor->meters->meters[NMultiBandEditor::FirstBandMeter + b]), b < 3) << b;

    // Collapsing hides the multiband area only.
    editor->collapseButton->SetSwitched(true);
    NOnItemParams<NCaptionButton*> click;
    click.item = editor->collapseButton;
    editor->collapseButton->OnCaptionButtonClick.CallNow(click);
    EXPECT_FALSE(Visible(editor->multiBandPanel));
    EXPECT_TRUE(Visible(editor->multiParametersPanel));
    EXPECT_TRUE(Visible(editor->bandPanelContainer));
    editor.reset();
    for (NParameterPanelView* panel : host.panels) EXPECT_EQ(panel, nullptr);
}

// Selecting a band shows its panel; a band count that falls below the selection selects the last band.
TEST_F(MultiBandEditorContents, SelectionAndBandCountChooseThePanel) {
    layer.CreateDefaultBands(4, true);
    Build();
    layer.SelectBand(2);
    EXPECT_EQ(ShownPanel(), editor->bandPanels[2]);
    layer.SelectBand(3);
    layer.DeleteBand(3);
    layer.DeleteBand(2);
    layer.SelectedBand = 3;
    editor->OnBandCountChanged();
    EXPECT_EQ(layer.SelectedBand, 1);
    EXPECT_EQ(ShownPanel(), editor->bandPanels[1]);
    for (int32_t b = 0; b < 6; ++b)
        EXPECT_EQ(Visible(editor->meters->meters[NMultiBandEditor::FirstBandMeter + b]), b < 2) << b;
    EXPECT_EQ(editor->bandGraph.intervals.Count(), 2);

    // A band count changed behind the editor shows at the next band display refresh.
    layer.CreateDefaultBands(5, true);
    layer.UpdateBandParameterDisplay();
    EXPECT_EQ(editor->bandGraph.intervals.Count(), 5);
    EXPECT_TRUE(Visible(editor->meters->meters[NMultiBandEditor::FirstBandMeter + 4]));
}

// The comparison buttons exclude each other: the clicked one keeps its state.
TEST_F(MultiBandEditorContents, ComparisonButtonsExcludeEachOther) {
    Build();
    editor->dryWet0Button->Click(0, 0);
    EXPECT_TRUE(Drain(system));
    EXPECT_TRUE(layer.DryWet0);
    editor->dryWet100Button->Click(0, 0);
    EXPECT_TRUE(Drain(system));
    EXPECT_TRUE(layer.DryWet100);
    EXPECT_FALSE(layer.DryWet0);
    editor->autoButton->Click(0, 0);
    EXPECT_TRUE(Drain(system));
    EXPECT_EQ(host.gainCompensations, 1);
}

// A master value changed in its control reaches the layer's record and the host.
TEST_F(MultiBandEditorContents, MasterValuesReachTheHost) {
    Build();
    static_cast<NControlValue*>(editor->outputGainEditor)->SetPosition(0.75, false);
    EXPECT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(layer.OutputGain().v.f.value, 12.0);
    ASSERT_EQ(host.automated.size(), 1u);
    EXPECT_EQ(host.automated[0], &layer.OutputGain());
}

// A reset request zeroes the band's panorama while the graph edits panoramas, else its gain, and the host
// hears of that one record.
TEST_F(MultiBandEditorContents, BandResetFollowsTheEditedValue) {
    Build();
    for (bool panorama : {false, true}) {
        SCOPED_TRACE(panorama);
        layer.EditBandPanorama = panorama;
        layer.BandGain(1).v.f.value = 6.0;
        layer.BandPanorama(1).v.f.value = 0.5;
        host.automated.clear();
        editor->OnBandReset(1);
        EXPECT_EQ(layer.BandGain(1).v.f.value, panorama ? 6.0 : 0.0);
        EXPECT_EQ(layer.BandPanorama(1).v.f.value, panorama ? 0.0 : 0.5);
        ASSERT_EQ(host.automated.size(), 1u);
        EXPECT_EQ(host.automated[0], panorama ? &layer.BandPanorama(1) : &layer.BandGain(1));
    }
    host.automated.clear();
    editor->OnBandGainMoved(2);
    ASSERT_EQ(host.automated.size(), 2u);
    EXPECT_EQ(host.automated[0], &layer.BandGain(2));
    EXPECT_EQ(host.automated[1], &layer.BandPanorama(2));
    host.automated.clear();
    editor->OnBandLimitMoved(0);
    ASSERT_EQ(host.automated.size(), 1u);
    EXPECT_EQ(host.automated[0], &layer.BandLimit(0));
}

// The band buttons show the module's own pictures, "MultiBandMute0" to "MultiBandBypass1": the first of each
// pair while the switch is off, the second while it is on.
TEST_F(MultiBandEditorContents, BandButtonsShowTheModulePictures) {
    NRegisterBuiltInResources(NBuiltInResourceBlock, NBuiltInResourceBlockSize);
    EnsureModuleCreated();
    Build();
    NMultiBandBandGraph& graph = editor->bandGraph;
    ASSERT_GE(graph.intervals.Count(), 1);
    const NList<std::unique_ptr<NGraphIntervals::Button>>& buttons = graph.intervals[0]->buttons;
    ASSERT_EQ(buttons.Count(), 3);
    const char* names[] = {"MultiBandMute", "MultiBandSolo", "MultiBandBypass"};
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t state = 0; state < 2; ++state) {
            SCOPED_TRACE(testing::Message() << names[kind] << state);
            const NContentData& content = *buttons[kind]->pictures[state];
            ASSERT_EQ(content.pictureKind, NContentData::PictureBitmap);
            const auto* shown = dynamic_cast<const NBitmap*>(content.picture);
            ASSERT_NE(shown, nullptr);
            NBitmap expected;
            LoadTGAFromResource(
                expected, GetModule()->GetResource(NString(names[kind]) + NString::FormatInteger(state, 10)), false);
            ASSERT_EQ(shown->Size().x, expected.Size().x);
            ASSERT_EQ(shown->Size().y, expected.Size().y);
            EXPECT_EQ(shown->PixelAt(8, 8).ToHexString(), expected.PixelAt(8, 8).ToHexString());
        }
    EXPECT_NE(buttons[0]->pictures[0]->picture, buttons[0]->pictures[1]->picture);
}

// Equal or crossed limits, as a host or a state may set them, reach the graph strictly ascending.
TEST_F(MultiBandEditorContents, BandGraphLimitsAscendAfterARebuild) {
    layer.CreateDefaultBands(4, true);
    Build();
    const struct { double first, second; } rows[] = {{3.0, 2.5}, {3.0, 3.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.second);
        layer.BandLimit(0).v.f.value = row.first;
        layer.BandLimit(1).v.f.value = row.second;
        layer.BandLimit(2).v.f.value = 3.5;
        layer.UpdateBandParameterDisplay();
        ASSERT_EQ(editor->bandGraph.borders.Count(), 3);
        for (int32_t i = 1; i < 3; ++i) {
            EXPECT_GE(layer.BandLimit(i).v.f.value - layer.BandLimit(i - 1).v.f.value, 1e-10) << i;
            EXPECT_GT(editor->bandGraph.borders[i]->GetNormalized(), editor->bandGraph.borders[i - 1]->GetNormalized())
                << i;
        }
    }
}

// An allocation failing anywhere in a rebuild of the band graph throws, leaves no value, interval or button
// behind (the leak check at exit sees them) and keeps the graph fit for the next rebuild.
TEST_F(MultiBandEditorContents, BandGraphRebuildLeaksNothingWhenAnAllocationFails) {
    NMultiBandBandGraph graph;
    int failures = 0;
    for (int passing = 0; passing < 10000; ++passing) {
        bool thrown = false;
        bool happened = false;
        {
            AllocationTestSupport::Failure failure(passing);
            try {
                graph.Rebuild(layer);
            } catch (const std::bad_alloc&) {
                thrown = true;
            }
            happened = failure.Happened();
        }
        if (!happened) break;
        EXPECT_TRUE(thrown) << passing;
        ++failures;
    }
    EXPECT_GE(failures, 10) << "the allocations of a three-band rebuild";
    graph.Rebuild(layer);
    EXPECT_EQ(graph.intervals.Count(), 3);
    EXPECT_EQ(graph.borders.Count(), 2);
}

// Each band has its colour (band index modulo 4: purple, red, green, blue, as RRGGBBAA below); a muted band
// shows no value and offers none to drag. Every rebuild (a band count, a mute, the panorama view) has the
// plug-in look its modulation targets up again.
TEST_F(MultiBandEditorContents, BandGraphColoursAndMutedBands) {
    layer.CreateDefaultBands(6, true);
    Build();
    auto rgba = [](NColor c) {
        return uint32_t(c.red) << 24 | uint32_t(c.green) << 16 | uint32_t(c.blue) << 8 | uint32_t(c.alpha);
    };
    const uint32_t expected[6] = {0x640064FF, 0x640000FF, 0x006400FF, 0x000064FF, 0x640064FF, 0x640000FF};
    ASSERT_EQ(editor->bandGraph.intervals.Count(), 6);
    for (int32_t b = 0; b < 6; ++b) EXPECT_EQ(rgba(editor->bandGraph.intervals[b]->color), expected[b]) << b;

    struct Step {
        const char* name;
        std::function<void()> change;
        const char* withValue;  // per band: '1' shows a value
    };
    const Step steps[] = {
        {"band 2 muted", [&] { layer.OnBandSwitch(1, NMultiBandEditorTestLayer::BandSwitchMute); }, "101111"},
        {"band 4 soloed", [&] { layer.OnBandSwitch(3, NMultiBandEditorTestLayer::BandSwitchSolo); }, "000100"},
        {"solo ended", [&] { layer.OnBandSwitch(3, NMultiBandEditorTestLayer::BandSwitchSolo); }, "111111"},
        {"panoramas shown, band 6 muted",
         [&] {
             editor->BuildBandMenu(0);
             editor->OnBandMenuChoice(NMultiBandEditor::MenuEditPanorama);
             layer.OnBandSwitch(5, NMultiBandEditorTestLayer::BandSwitchMute);
         },
         "111110"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int32_t refreshes = host.targetRefreshes;
        step.change();
        EXPECT_GT(host.targetRefreshes, refreshes);
        for (int32_t b = 0; b < 6; ++b) {
            EXPECT_EQ(editor->bandGraph.intervals[b]->value != nullptr, step.withValue[b] == '1') << b;
            EXPECT_EQ(rgba(editor->bandGraph.intervals[b]->color), expected[b]) << b;
        }
    }
    EXPECT_EQ(NStringTestSupport::Utf8(editor->bandGraph.intervals[0]->value->GetDisplayText()), "C") << "a panorama";
    // A panorama handle steps by 0.01 and 0.1.
    const auto* pan = static_cast<const NValuePan*>(editor->bandGraph.intervals[0]->value);
    EXPECT_DOUBLE_EQ(pan->increment, static_cast<double>(0.01f));
    EXPECT_DOUBLE_EQ(pan->maximalIncrement, static_cast<double>(0.1f));
}

// The band graph takes the mouse through its editor: a click in a band selects it and its panel shows, a band's
// mute button mutes it, a border drags its crossover (the host hears of it), the wheel steps a band's gain, a
// double click on the gain line resets it, and a right click opens the band menu for the band under it. The
// graph lies on a plot of 700 x 100 pixels.
TEST_F(MultiBandEditorContents, BandGraphTakesTheMouse) {
    Build();
    // Fitted, the band editor takes its least height (80) inside the multiband area.
    editor->FitMultiBandArea();
    EXPECT_TRUE(Drain(system));
    EXPECT_GE(editor->bandEditor->height, 80);
    EXPECT_GE(editor->multiBandPanel->height, editor->bandEditor->height);
    EXPECT_FALSE(editor->bandEditor->plotRect.IsEmpty());

    NMultiBandBandGraph& graph = editor->bandGraph;
    NGraphEditor& plot = *editor->bandEditor;
    // A selection lays the editor out again: the plot is pinned again after each.
    auto pin = [&] {
        plot.plotRect = NRect{0, 0, 700, 100};
        graph.transform.x = NGraphAxisMapping{0.0, 700.0, 1.0 / 700.0, 0.0};
        graph.transform.y = NGraphAxisMapping{0.0, -100.0, -0.01, 100.0};
    };
    pin();
    auto send = [&](uint32_t type, int32_t x, int32_t y, uint8_t keys = 0, int32_t wheel = 0) {
        const int32_t used = SendToControl(&plot, type, x, y, keys, wheel);
        EXPECT_TRUE(Drain(system));
        return used;
    };
    const int32_t border0 = static_cast<int32_t>(graph.BorderPixel(0));
    const int32_t border1 = static_cast<int32_t>(graph.BorderPixel(1));

    EXPECT_EQ(layer.SelectedBand, 0);
    send(NSystemEvent::LeftDown, border1 + 40, 80);
    send(NSystemEvent::LeftUp, border1 + 40, 80);
    EXPECT_EQ(layer.SelectedBand, 2);
    EXPECT_EQ(ShownPanel(), editor->bandPanels[2]);
    pin();

    NGraphIntervals::Button* mute = graph.intervals[1]->buttons[0].get();
    mute->rect = NRect{border0 + 3, 3, border0 + 16, 16};
    send(NSystemEvent::LeftDown, border0 + 8, 8);
    send(NSystemEvent::LeftUp, border0 + 8, 8);
    EXPECT_TRUE(layer.Mute[1]);
    EXPECT_EQ(layer.SelectedBand, 2);  // a button press selects nothing

    EXPECT_EQ(send(NSystemEvent::LeftDown, border0, 50), 1);
    EXPECT_EQ(send(NSystemEvent::MouseMove, 140, 50), 1);
    EXPECT_EQ(send(NSystemEvent::LeftUp, 140, 50), 1);
    EXPECT_NEAR(layer.BandLimit(0).v.f.value, NLineGraphVerticalLogFrequency::LowestLog + 0.6, 1e-9);
    ASSERT_FALSE(host.automated.empty());
    EXPECT_EQ(host.automated.back(), &layer.BandLimit(0));

    // The gain line of band 1 lies at 0 dB, pixel 50: the wheel steps it by 1 % of its range (0.48 dB).
    EXPECT_EQ(send(NSystemEvent::Wheel, 30, 20, 0, 240), 1);
    EXPECT_NEAR(layer.BandGain(0).v.f.value, 0.96, 1e-9);
    EXPECT_EQ(host.automated.back(), &layer.BandPanorama(0));
    const int32_t gainY = static_cast<int32_t>(graph.transform.y.ToPixel(layer.BandGain(0).v.f.value / 48.0 + 0.5));
    EXPECT_EQ(send(NSystemEvent::LeftDoubleClick, 30, gainY), 1);
    EXPECT_EQ(layer.BandGain(0).v.f.value, 0.0);

    EXPECT_EQ(send(NSystemEvent::RightDown, 699, 50), 1);
    EXPECT_EQ(send(NSystemEvent::RightUp, 699, 50), 1);
    ASSERT_NE(editor->bandMenu.Get(), nullptr);
    EXPECT_EQ(editor->menuBand, 2);
    EXPECT_EQ(editor->bandMenu->items->Count(), 26);
    // Choosing "Mute band" in the open menu mutes the band the menu was opened on.
    editor->bandMenu->current = 8;
    editor->bandMenu->ActivateCurrentItem();
    EXPECT_TRUE(Drain(system));
    EXPECT_TRUE(layer.Mute[2]);
}

// The band editor's help tells exactly the gestures its graph has (none of the zooming it does not offer).
TEST_F(MultiBandEditorContents, BandGraphHelpTellsItsGestures) {
    Build();
    NXMLItem help;
    editor->bandEditor->GetHelpInfo(help);
    ASSERT_EQ(help.SubItemCount(), 3);
    const char* expected[] = {
        "<control>Left mouse button</control> can be used to select a band, drag band cross-over frequencies and "
        "band input gains. Hold <control>Ctrl</control> to get more precision.",
        "<control>Right mouse button</control> shows a menu useful to add/delete bands, solo/mute etc.",
        "<control>Mouse wheel</control> modifies band input gain.",
    };
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(help.SubItem(i)->name, NString("controlitem"));
        EXPECT_EQ(help.SubItem(i)->text, NString(expected[i])) << i;
    }
}

// The band menu built with any one allocation failing throws nothing but the out-of-memory error and leaves no
// item unowned (the leak check at exit sees them); the next complete build holds every entry.
TEST_F(MultiBandEditorContents, BandMenuBuildWithAFailingAllocationLeaksNothing) {
    Build();
    editor->BuildBandMenu(1);
    const int32_t entries = editor->bandMenu->items->Count();
    int failures = 0;
    for (int passing = 0; passing < 100000; ++passing) {
        if (!AllocationTestSupport::RunWithFailure(passing, [&] { editor->BuildBandMenu(1); })) break;
        ++failures;
    }
    EXPECT_GE(failures, 10);
    ASSERT_NE(editor->bandMenu.Get(), nullptr);
    EXPECT_EQ(editor->bandMenu->items->Count(), entries);
}

// Inserting and deleting bands from the menu: the graph, the meters and the selection follow.
TEST_F(MultiBandEditorContents, BandMenuInsertsAndDeletesBands) {
    Build();
    editor->BuildBandMenu(1);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuInsertAfter);
    EXPECT_EQ(layer.BandCount, 4);
    EXPECT_EQ(editor->bandGraph.intervals.Count(), 4);
    EXPECT_EQ(ShownPanel(), editor->bandPanels[layer.SelectedBand]);
    EXPECT_TRUE(Visible(editor->meters->meters[NMultiBandEditor::FirstBandMeter + 3]));
    editor->BuildBandMenu(3);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuDelete);
    editor->BuildBandMenu(2);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuDelete);
    EXPECT_EQ(layer.BandCount, 2);
    EXPECT_LT(layer.SelectedBand, 2);
    EXPECT_EQ(ShownPanel(), editor->bandPanels[layer.SelectedBand]);
    EXPECT_FALSE(Visible(editor->meters->meters[NMultiBandEditor::FirstBandMeter + 2]));
    EXPECT_EQ(editor->bandGraph.intervals.Count(), 2);
}

// A band graph rebuild holds the plug-in's processing lock on every road, also where the band menu
// reaches it without the layer's own display refresh.
TEST_F(MultiBandEditorContents, BandGraphRebuildsUnderTheProcessingLock) {
    struct PluginHost : NMultiBandEditorTestHost {
        NAudioEffectPluginToAudioPluginAdapter* Plugin() override { return &plugin; }
        void RefreshModulationTargets() override {
            const NSynchronizer* processing = plugin.NAudioPlugin::ProcessingLock();
            bool held = false;
            for (int i = 0; i < NModulationLocksTestSupport::TrackedLocks; ++i)
                if (NModulationLocksTestSupport::takenLocks[i] == processing)
                    held = NModulationLocksTestSupport::depthOf[i] > 0;
            rebuilds.push_back(held);
        }
        NAdapterTestSupport::TestAdapter plugin;
        std::vector<bool> rebuilds;
    } pluginHost;
    editor = layer.CreateEditor(window.get(), pluginHost);
    window->Show(nullptr);
    EXPECT_TRUE(Drain(system));
    const struct {
        const char* name;
        int32_t menuBand;
        int64_t choice;
    } cases[] = {
        {"insert after", 1, NMultiBandEditor::MenuInsertAfter},
        {"delete", 0, NMultiBandEditor::MenuDelete},
        {"default bands", 1, NMultiBandEditor::MenuDefaultBands + 3},
        {"mute", 0, NMultiBandEditor::MenuMute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NModulationLocksTestSupport::HeldLockAllocations observed;
        pluginHost.rebuilds.clear();
        editor->BuildBandMenu(c.menuBand);
        editor->OnBandMenuChoice(c.choice);
        ASSERT_FALSE(pluginHost.rebuilds.empty());
        for (bool held : pluginHost.rebuilds) EXPECT_TRUE(held);
    }
    editor.reset();
}

// After the band menu changes the layout, every band panel shows its own band effect's values, not those
// of the band that stood in its place before.
TEST_F(MultiBandEditorContents, BandMenuLayoutChangesRefreshEveryPanel) {
    struct Case {
        const char* name;
        int32_t menuBand;
        int64_t choice;
    };
    const Case cases[] = {
        {"insert before", 1, NMultiBandEditor::MenuInsertBefore},
        {"delete", 0, NMultiBandEditor::MenuDelete},
        {"default bands", 1, NMultiBandEditor::MenuDefaultBands + 3},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer.CreateDefaultBands(3, true);
        layer.UpdateBandParameterDisplay();
        for (int32_t b = 0; b < layer.BandCount; ++b) {
            Effect(b).parameters_[1].v.f.value = 0.1 * (b + 1);
            host.panels[b]->UpdateParameterControl(1);
        }
        editor->BuildBandMenu(c.menuBand);
        editor->OnBandMenuChoice(c.choice);
        EXPECT_TRUE(Drain(system));
        for (int32_t b = 0; b < layer.BandCount; ++b) {
            auto* shift = dynamic_cast<NControlValue*>(editor->bandPanels[b]->ParameterControl(1));
            ASSERT_NE(shift, nullptr) << b;
            EXPECT_DOUBLE_EQ(shift->GetValue()->GetNormalized(), Effect(b).parameters_[1].v.f.value) << b;
        }
    }
}

// ---- Band menu ----

// The entries' captions, enabled states and values follow the band's state when the menu opens.
TEST_F(MultiBandEditorContents, BandMenuEntriesFollowTheBand) {
    struct Case {
        int32_t bands;
        bool othersMuted;
        bool insertEnabled, deleteEnabled;
        const char* solo;
    };
    for (const Case& c : {Case{1, false, true, false, "Solo band"}, Case{3, false, true, true, "Solo band"},
                          Case{3, true, true, true, "Unsolo band"}, Case{6, false, false, true, "Solo band"}}) {
        SCOPED_TRACE(c.bands);
        layer.CreateDefaultBands(c.bands, true);
        for (int32_t b = 1; b < c.bands; ++b) layer.Mute[b] = c.othersMuted;
        layer.UpdateSoloStates();
        const std::vector<NMultiBandBandMenuEntry> entries = NMultiBandBandMenuEntries(layer, 0);
        ASSERT_EQ(entries.size(), 26u);
        EXPECT_EQ(entries[0].enabled, c.insertEnabled);
        EXPECT_EQ(entries[1].enabled, c.insertEnabled);
        EXPECT_EQ(entries[2].enabled, c.deleteEnabled);
        EXPECT_EQ(entries[3].value, -1);
        EXPECT_EQ(entries[7].caption, NString(c.solo));
        EXPECT_EQ(entries[7].value, 10);
        EXPECT_EQ(entries[20].caption, NString("Default 1 bands"));
        EXPECT_EQ(entries[20].value, 30);
        EXPECT_EQ(entries[21].caption, NString("Default 2 bands"));
        EXPECT_EQ(entries[25].value, 35);
    }
}

// Mute, solo and bypass from the menu act on the menu band.
TEST_F(MultiBandEditorContents, BandMenuSwitchesTheMenuBand) {
    Build();
    editor->BuildBandMenu(1);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuMute);
    EXPECT_TRUE(layer.Mute[1]);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuMute);
    EXPECT_FALSE(layer.Mute[1]);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuSolo);
    EXPECT_TRUE(layer.Solo[1]);
    EXPECT_TRUE(layer.Mute[0]);
    EXPECT_TRUE(layer.Mute[2]);
    EXPECT_EQ(layer.SelectedBand, 1);
    EXPECT_EQ(ShownPanel(), editor->bandPanels[1]);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuSolo);
    EXPECT_FALSE(layer.Mute[0] || layer.Mute[1] || layer.Mute[2]);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuBypass);
    EXPECT_TRUE(layer.Bypass[1]);
    editor->OnBandMenuChoice(-1);  // dismissed
    EXPECT_TRUE(layer.Bypass[1]);
}

// "Expand band" solos the band; on the expanded band it ends the expansion and the solo.
TEST_F(MultiBandEditorContents, ExpandBandMovesTheSolo) {
    Build();
    editor->BuildBandMenu(0);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuExpand);
    EXPECT_EQ(layer.ExpandedBand, 0);
    EXPECT_TRUE(layer.Solo[0]);
    editor->BuildBandMenu(2);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuExpand);
    EXPECT_EQ(layer.ExpandedBand, 2);
    EXPECT_TRUE(layer.Solo[2]);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuExpand);
    EXPECT_EQ(layer.ExpandedBand, -1);
    EXPECT_FALSE(layer.Mute[0] || layer.Mute[1] || layer.Mute[2]);
}

// Resetting all gains asks first; a refusal changes nothing.
TEST_F(MultiBandEditorContents, ResetAllGainsAsksFirst) {
    Build();
    for (int32_t b = 0; b < 3; ++b) layer.BandGain(b).v.f.value = 6.0;
    editor->BuildBandMenu(0);
    host.answer = false;
    editor->OnBandMenuChoice(NMultiBandEditor::MenuResetAllGains);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], NString("Are you sure you want to reset gain of all bands?"));
    EXPECT_EQ(layer.BandGain(2).v.f.value, 6.0);
    EXPECT_TRUE(host.automated.empty());
    host.answer = true;
    editor->OnBandMenuChoice(NMultiBandEditor::MenuResetAllGains);
    for (int32_t b = 0; b < 3; ++b) EXPECT_EQ(layer.BandGain(b).v.f.value, 0.0);
    // The host hears of every gain the reset changed.
    for (int32_t b = 0; b < 3; ++b)
        EXPECT_NE(std::find(host.automated.begin(), host.automated.end(), &layer.BandGain(b)), host.automated.end())
            << b;
    editor->OnBandMenuChoice(NMultiBandEditor::MenuDefaultBands + 4);
    EXPECT_EQ(host.questions.back(),
              NString("Are you sure you want to clear current band settings and create 5 default bands?"));
    EXPECT_EQ(layer.BandCount, 5);
    EXPECT_EQ(editor->bandGraph.intervals.Count(), 5);
}

// "Copy bands" and "Paste bands" carry the layout through the clipboard: the count, limits, mutes and
// bypasses, never a band's gain or its effect settings.
TEST_F(MultiBandEditorContents, BandsTravelThroughTheClipboard) {
    Build();
    layer.Mute[1] = true;
    layer.Bypass[2] = true;
    layer.BandGain(2).v.f.value = 6.0;
    Effect(2).parameters_[0].v.f.value = 0.25;
    editor->BuildBandMenu(0);
    editor->OnBandMenuChoice(NMultiBandEditor::MenuCopyBands);
    NXMLItem copied;
    NXMLItem::LoadFromClipboard(NMultiBandBandMenuClipboardFormat(), copied);
    EXPECT_EQ(copied.SubItemCount(), 0) << "no band effect settings";
    EXPECT_EQ(copied.GetAttributeOrDefault(NString("BandCount"), NString()), NString("3"));

    layer.CreateDefaultBands(2, true);
    editor->OnBandCountChanged();
    layer.BandGain(2).v.f.value = -3.0;
    Effect(2).parameters_[0].v.f.value = 0.5;
    editor->OnBandMenuChoice(NMultiBandEditor::MenuPasteBands);
    EXPECT_EQ(layer.BandCount, 3);
    EXPECT_TRUE(layer.Mute[1]);
    EXPECT_TRUE(layer.Bypass[2]);
    EXPECT_EQ(layer.BandGain(2).v.f.value, -3.0) << "the gain stays";
    EXPECT_EQ(Effect(2).parameters_[0].v.f.value, 0.5) << "the band's effect keeps its settings";
    EXPECT_EQ(editor->bandGraph.intervals.Count(), 3);
}

// Clipboard contents that are no band settings are refused and change nothing.
TEST_F(MultiBandEditorContents, DamagedBandSettingsAreRefused) {
    Build();
    layer.Mute[1] = true;
    for (const char* bytes : {"not a document", "<Settings BandCount=\"9\" Mute1=\"0\"/>",
                              "<Settings BandCount=\"0\"/>", "<Settings BandCount=\"2\""}) {
        SCOPED_TRACE(bytes);
        PutOnClipboard(NMultiBandBandMenuClipboardFormat(), bytes);
        editor->BuildBandMenu(0);
        editor->OnBandMenuChoice(NMultiBandEditor::MenuPasteBands);
        EXPECT_EQ(layer.BandCount, 3);
        EXPECT_TRUE(layer.Mute[1]);
    }
}

// ---- Band panels ----

// A band panel's controls are the band effect's parameters: an edit reaches the effect and the host.
TEST_F(MultiBandEditorContents, BandPanelControlsEditTheBandEffect) {
    Build();
    NMultiBandEditorTestPanel* panel = editor->bandPanels[1];
    auto* gain = dynamic_cast<NControlValue*>(panel->ParameterControl(0));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->id, NString("Gain"));
    gain->SetPosition(0.5, false);
    EXPECT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(Effect(1).parameters_[0].v.f.value, 0.5);
    EXPECT_DOUBLE_EQ(Effect(0).parameters_[0].v.f.value, 1.0);
    ASSERT_EQ(host.edits.size(), 1u);
    EXPECT_EQ(host.edits[0].band, 1);
    EXPECT_EQ(host.edits[0].index, 0);

    // The model changed behind the panel: the view shows it again.
    Effect(1).parameters_[1].v.f.value = 0.125;
    host.panels[1]->UpdateParameterControl(1);
    auto* shift = dynamic_cast<NControlValue*>(panel->ParameterControl(1));
    ASSERT_NE(shift, nullptr);
    EXPECT_DOUBLE_EQ(shift->GetValue()->GetNormalized(), 0.125);
}

// Copy and paste carry one band's settings to another; damaged clipboard contents are refused.
TEST_F(MultiBandEditorContents, BandPanelCopyAndPaste) {
    Build();
    Effect(0).parameters_[0].v.f.value = 0.25;
    editor->bandPanels[0]->OnCopy();
    EXPECT_TRUE(editor->bandPanels[2]->OnPaste());
    EXPECT_EQ(Effect(2).parameters_[0].v.f.value, 0.25);

    // The whole plug-in's settings share the format under their own root.
    for (const char* bytes :
         {"", "no markup", "<Settings", "<NAudioPluginSettings a=\"1\"><x/></NAudioPluginSettings>"}) {
        SCOPED_TRACE(bytes);
        Effect(1).parameters_[0].v.f.value = 0.75;
        if (*bytes != 0) PutOnClipboard(NMultiBandEditorTestPanel::ClipboardFormat(), bytes);
        if (*bytes == 0) continue;
        EXPECT_FALSE(editor->bandPanels[1]->OnPaste());
        EXPECT_EQ(Effect(1).parameters_[0].v.f.value, 0.75);
    }
}

// Reset loads the defaults after confirmation; a panel without its effect ignores its buttons.
TEST_F(MultiBandEditorContents, BandPanelResetAndUnsetEffect) {
    Build();
    Effect(1).parameters_[0].v.f.value = 0.25;
    host.answer = false;
    editor->bandPanels[1]->OnReset();
    EXPECT_EQ(Effect(1).parameters_[0].v.f.value, 0.25);
    host.answer = true;
    editor->bandPanels[1]->OnReset();
    EXPECT_EQ(Effect(1).parameters_[0].v.f.value, 1.0);

    editor->bandPanels[1]->OnRandom(0);
    editor->bandPanels[1]->OnRandom(NMultiBandEditorTestPanel::RandomUndo);
    EXPECT_EQ(Effect(1).parameters_[0].v.f.value, 1.0);

    editor->bandPanels[3]->effect = nullptr;
    Effect(3).parameters_[0].v.f.value = 0.5;
    editor->bandPanels[3]->OnReset();
    editor->bandPanels[3]->OnRandom(0);
    EXPECT_FALSE(editor->bandPanels[3]->OnPaste());
    EXPECT_EQ(Effect(3).parameters_[0].v.f.value, 0.5);
}

// Random without a key is the smart step: the band presets of the "Randomizer" folder are mixed into the
// effect, and a draw below the number of presets drawn from keeps the mix (the effect's special randomisation)
// unless it is 0, which randomises the effect fully; with fewer than two presets there is no mix and the
// randomisation is full. Alt is always the full one. Shift undoes the last random step once.
TEST_F(MultiBandEditorContents, BandPanelRandomIsSmartAndUndoesOnce) {
    PresetsTestSupport::TemporaryPresetFolder folder;
    Build();
    NMultiBandEditorTestPanel& panel = *editor->bandPanels[1];
    NParameterInfo* parameters = Effect(1).parameters_;
    // Two presets of the same settings: whatever the mix takes, it is these.
    auto writePresets = [&](int32_t count) {
        NXMLItem document(panel.presets.Manager.NewDocumentName());
        NXMLItem* randomizer = document.AddSubItem(NString("Directory"));
        randomizer->SetAttribute(NString("Name"), NString("Randomizer"));
        parameters[0].v.f.value = 0.2;
        parameters[1].v.f.value = 0.3;
        for (int32_t i = 0; i < count; ++i) {
            NXMLItem* preset = randomizer->AddSubItem(NString("preset"));
            preset->SetAttribute(NString("name"), NString::FormatInteger(i, 10));
            ASSERT_TRUE(Effect(1).SaveParameters(preset));
        }
        NPresetManagerBase::WritePresetDocument(document, panel.presets.Manager.GetPresetFilePath());
    };
    struct Case {
        const char* name;
        int32_t presets;
        uint32_t kind;
        bool mixes, full;  // whether some of the seeds keep the mix, and whether some randomise fully
    };
    const Case cases[] = {
        {"smart", 2, 0, true, true},
        {"smart without a mix", 1, 0, false, true},
        {"Alt", 2, NMultiBandEditorTestPanel::RandomFull, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePresets(c.presets);
        bool mixed = false, full = false;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            parameters[0].v.f.value = 0.9;
            parameters[1].v.f.value = 0.9;
            SetRandomState(seed * 7919u);
            panel.OnRandom(c.kind);
            const bool kept = parameters[0].v.f.value == 0.2 && parameters[1].v.f.value == 0.3;
            (kept ? mixed : full) = true;
            ASSERT_NE(panel.undoSnapshot, nullptr);
        }
        EXPECT_EQ(mixed, c.mixes);
        EXPECT_EQ(full, c.full);
    }

    // The undo takes back the last random step once; a second undo changes nothing.
    parameters[0].v.f.value = 0.6;
    parameters[1].v.f.value = 0.7;
    panel.OnRandom(NMultiBandEditorTestPanel::RandomFull);
    EXPECT_NE(parameters[0].v.f.value, 0.6);
    panel.OnRandom(NMultiBandEditorTestPanel::RandomUndo);
    EXPECT_EQ(parameters[0].v.f.value, 0.6);
    EXPECT_EQ(parameters[1].v.f.value, 0.7);
    EXPECT_EQ(panel.undoSnapshot, nullptr);
    parameters[0].v.f.value = 0.1;
    panel.OnRandom(NMultiBandEditorTestPanel::RandomUndo);
    EXPECT_EQ(parameters[0].v.f.value, 0.1);
}

// A band's paste, reset, randomisation and its undo read the settings, draw and allocate before the
// processing lock, which the blocks wait on: under it the new values are only put in place.
TEST_F(MultiBandEditorContents, BandPanelCommandsAllocateNothingWhileTheProcessingLockIsHeld) {
    struct PluginHost : NMultiBandEditorTestHost {
        NAudioEffectPluginToAudioPluginAdapter* Plugin() override { return &plugin; }
        NAdapterTestSupport::TestAdapter plugin;
    } pluginHost;
    editor = layer.CreateEditor(window.get(), pluginHost);
    window->Show(nullptr);
    EXPECT_TRUE(Drain(system));
    NMultiBandEditorTestPanel& panel = *editor->bandPanels[1];
    Effect(0).parameters_[0].v.f.value = 0.25;
    editor->bandPanels[0]->OnCopy();
    NSynchronizer* processing = pluginHost.plugin.NAudioPlugin::ProcessingLock();
    double beforeRandom = 0.0;
    struct Case {
        const char* name;
        std::function<void()> command;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"paste", [&] { EXPECT_TRUE(panel.OnPaste()); }, [&] { EXPECT_EQ(Effect(1).parameters_[0].v.f.value, 0.25); }},
        {"reset", [&] { panel.OnReset(); }, [&] { EXPECT_EQ(Effect(1).parameters_[0].v.f.value, 1.0); }},
        {"slight random",
         [&] {
             beforeRandom = Effect(1).parameters_[0].v.f.value;
             panel.OnRandom(NMultiBandEditorTestPanel::RandomSlight);
         },
         [&] { EXPECT_TRUE(panel.undoSnapshot != nullptr); }},
        {"undo the random step", [&] { panel.OnRandom(NMultiBandEditorTestPanel::RandomUndo); },
         [&] { EXPECT_EQ(Effect(1).parameters_[0].v.f.value, beforeRandom); }},
        {"full random", [&] { panel.OnRandom(NMultiBandEditorTestPanel::RandomFull); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NModulationLocksTestSupport::HeldLockAllocations held;
        c.command();
        EXPECT_GT(held.TakesOf(processing), 0);
        EXPECT_EQ(held.CountWhileHolding(processing), 0);
        c.check();
    }
    editor.reset();
}

// A band preset is the band effect's settings: what the save hook writes, the load hook gives back; the
// loaded preset reaches the panel's controls and the host through the manager's view.
TEST_F(MultiBandEditorContents, BandPresetHooksCarryTheBandSettings) {
    Build();
    using Hooks = NPresetHooks<NBandEffectPresetBase>;
    NBandEffectPresets& presets = editor->bandPanels[1]->presets;
    Effect(1).parameters_[1].v.f.value = 0.125;
    NXMLItem preset(NString("preset"));
    ASSERT_TRUE(Hooks::Save(presets.Band, preset, 0, nullptr, true));
    Effect(1).parameters_[1].v.f.value = 0.5;
    ASSERT_TRUE(Hooks::Load(presets.Band, preset, nullptr));
    EXPECT_EQ(Effect(1).parameters_[1].v.f.value, 0.125);
    ASSERT_NE(presets.Manager.View, nullptr);
    presets.Manager.View->RefreshPresetView();
    ASSERT_FALSE(host.edits.empty());
    EXPECT_EQ(host.edits.back().band, 1);
    EXPECT_EQ(host.edits.back().index, -1);

    editor->bandPanels[4]->presets.Band.band = -1;
    EXPECT_FALSE(Hooks::Load(editor->bandPanels[4]->presets.Band, preset, nullptr));
}

// Every band panel's preset bar is over the band effect's collection (shared with the single-band effect,
// never the whole plug-in's), bound to its band.
TEST_F(MultiBandEditorContents, BandPanelsShareTheBandEffectsCollection) {
    Build();
    for (int32_t b = 0; b < NMultiBandEditor::BandCount; ++b) {
        ASSERT_NE(editor->bandPanels[b], nullptr) << b;
        const NBandEffectPresets& presets = editor->bandPanels[b]->presets;
        EXPECT_EQ(presets.Manager.Kind, NAdapterPresets::BandEffectKind()) << b;
        EXPECT_EQ(presets.Band.band, b) << b;
        EXPECT_EQ(presets.Band.multiBand, &layer) << b;
    }
}

// With a plug-in the meters show its channels (at most two each) and take its input and output levels.
TEST_F(MultiBandEditorContents, MetersFollowThePluginChannels) {
    struct Channels : NAdapterTestSupport::TestAdapter {
        int32_t GetModeProcessedChannels() override { return processed; }
        int32_t processed = 2;
    };
    struct PluginHost : NMultiBandEditorTestHost {
        NAudioEffectPluginToAudioPluginAdapter* Plugin() override { return &plugin; }
        Channels plugin;
    } pluginHost;
    editor = layer.CreateEditor(window.get(), pluginHost);
    for (int32_t slot : {0, 1, 4, 9}) {
        ASSERT_NE(editor->meters->meters[slot], nullptr) << slot;
        EXPECT_EQ(editor->meters->meters[slot]->channelCount, 2) << slot;
    }
    EXPECT_EQ(editor->meters->meters[2], nullptr);
    EXPECT_EQ(editor->meters->meters[3], nullptr);
    EXPECT_NE(editor->meters->Meter(0), nullptr);
    editor.reset();

    // With four channels the user's first channel outlives a rebuild; with two it falls back to the first.
    pluginHost.plugin.processed = 4;
    editor = layer.CreateEditor(window.get(), pluginHost);
    EXPECT_EQ(editor->meters->firstShownChannel, 0);
    editor->meters->meters[0]->ChooseFirstChannel(1);  // the channel menu's choice
    editor.reset();
    editor = layer.CreateEditor(window.get(), pluginHost);
    EXPECT_EQ(editor->meters->firstShownChannel, 1);
    editor.reset();
    pluginHost.plugin.processed = 2;
    editor = layer.CreateEditor(window.get(), pluginHost);
    EXPECT_EQ(editor->meters->firstShownChannel, 0);
    editor.reset();
}

// A host whose plug-in has meters and whose last build step fails.
struct NMultiBandEditorFailingHost : NMultiBandEditorTestHost {
    NAudioEffectPluginToAudioPluginAdapter* Plugin() override { return &plugin; }
    void OnContentsBuilt(NControl*) override {
        failed = true;
        throw NException(NString(), NString("No editor."));
    }
    NAdapterTestSupport::TestAdapter plugin;
    static inline thread_local bool failed = false;
};

// Takes of a lock on this thread once the build failed.
struct NMultiBandEditorTakesAfterFailure {
    static inline NSynchronizer* lock = nullptr;
    static inline thread_local int takes = 0;
    static void Observe(NSynchronizer* taken, bool take) {
        if (take && taken == lock && NMultiBandEditorFailingHost::failed) ++takes;
    }
};

// A build that fails half-way leaves its controls in the window; the layer, the plug-in and the band editor
// no longer reach the contents that died with it: the window paints, and the layer's band display and
// meters run without touching them. A block that took a meter before the failure ends before the meters go.
TEST_F(MultiBandEditorContents, AFailedBuildLeavesNothingBehindItsControls) {
    NMultiBandEditorFailingHost failingHost;
    NMultiBandEditorFailingHost::failed = false;
    NMultiBandEditorTakesAfterFailure::lock = failingHost.plugin.NAudioPlugin::ProcessingLock();
    NMultiBandEditorTakesAfterFailure::takes = 0;
    SetLockObserver(&NMultiBandEditorTakesAfterFailure::Observe);
    EXPECT_THROW(layer.CreateEditor(window.get(), failingHost), NException);
    SetLockObserver(nullptr);
    EXPECT_GE(NMultiBandEditorTakesAfterFailure::takes, 1) << "the meters went while a block could feed them";
    for (NParameterPanelView* panel : failingHost.panels) EXPECT_EQ(panel, nullptr);
    window->Show(nullptr);
    window->Invalidate();
    EXPECT_TRUE(Drain(system));
    layer.UpdateBandParameterDisplay();
    layer.SelectBand(1);
    layer.InitMeterSet(2, 48000.0);
    layer.ShowMeterChannels();
    layer.UpdateMeterDisplay();
    window.reset();  // its band panels know the host
}

// Under a style whose caption bar makes real buttons, the collapse button a failed build left in the window
// paints and takes the user's click: its switch outlives the contents.
TEST(MultiBandEditorFailedBuild, TheCollapseButtonLeftInTheWindowStillSwitches) {
    struct Maker {
        Maker() { NCaptionBarButtonMaker::Install(); }
        ~Maker() { NTexturedStyle::SetCaptionBarButtons(nullptr); }
    } maker;
    auto* style = new NTexturedStyleTestSupport::PaintStyle([](NTexturedStyle::Tables& t) {
        NTexturedStyleTestSupport::FillEveryKind(t);
        for (NTexturedStyle::CaptionElement& c : t.window.captions) c.captionImageHeight = 16;
    });
    {
        Session session(style);
        NMultiBandEditorTestLayer layer;
        ASSERT_TRUE(layer.CreateBandEffects(&NAdapterTestSupport::GainEffectInterface));
        layer.CreateDefaultBands(3, true);
        NMultiBandEditorFailingHost failingHost;
        auto window = MakeWindow(u"editor", 0, 0, 800, 600);
        window->captionType = NCaptionType::Normal;
        EXPECT_THROW(layer.CreateEditor(window.get(), failingHost), NException);
        window->Show(nullptr);
        ASSERT_TRUE(Drain(session.System()));
        // The window's one caption button, made by the caption bar as a real button.
        NButton* collapse = nullptr;
        auto* bar = static_cast<NTexturedStyle::ControlCaptionInstance*>(
            window->systemData.Get(NTexturedStyle::CaptionInstanceKey));
        ASSERT_NE(bar, nullptr);
        for (NControl* button : bar->panel->children)
            if (button->GetId() == NString("Button0")) collapse = dynamic_cast<NButton*>(button);
        ASSERT_NE(collapse, nullptr);
        Click(session.System(), window.get(), collapse->windowX + collapse->width / 2,
              collapse->windowY + collapse->height / 2);
        ASSERT_TRUE(Drain(session.System()));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        EXPECT_TRUE(layer.MultiBandCollapsed);
        window->Invalidate();
        EXPECT_TRUE(Drain(session.System()));
        window.reset();  // its band panels know the host
    }
}

// With confirmations off in the configuration the question is not asked.
TEST(MultiBandEditorConfirm, ConfirmationsOffAnswerYes) {
    std::random_device random;
    const NString root =
        CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-mbconfirm-test-%08x%08x", random(), random()));
    const NString maker = CombinePaths(root, NString("Orvendel"));
    NFile::CreatePath(maker);
    const NPluginConfiguration configuration(maker, NString("Orvendel Quindrel"));
    configuration.SetConfirmationEnabled(false);
    EXPECT_TRUE(NMultiBandEditorConfirm(configuration, nullptr, NString("Reset?")));
    NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
}

}  // namespace
