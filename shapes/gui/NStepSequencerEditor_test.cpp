// The step sequencer window on the off-screen window system: what it builds over a generator and over a free
// step array, the count kept within 2..32 and the step axis, the "Base on 0%" switch, editing steps with the
// mouse (levels, clamping, drags, types, the right button), the random buttons, presets, the ends of the
// modal window, painting, and the signal-shape editor's "Edit" button that opens it.

#include "shapes/gui/NStepSequencerEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/values/NTracker.h"
#include "core/NRandom.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "presets/PresetsTestSupport.h"
#include "presets/gui/NPresetNamePrompt.h"
#include "presets/gui/NPresetWindow.h"
#include "presets/gui/PresetsGuiTestSupport.h"
#include "streams/xml/NXMLItem.h"

using namespace NGuiTestSupport;

namespace {

struct StepSequencerEditorCounter : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

NString StepSequencerEditorLabel(const NAxisRendererList& axis, int32_t i) { return axis[i].label->GetText(); }

// The plot every unit test of the mouse uses: 320 x 200 pixels at (10, 5) of the graph editor.
constexpr NRect StepSequencerEditorPlot{10, 5, 329, 204};

void StepSequencerEditorSetPlot(NGraphEditor& editor, NRect plot) {
    editor.plotRect = plot;
    editor.visibleXStart = editor.visibleYStart = 0.0;
    editor.visibleXEnd = editor.visibleYEnd = 1.0;
}

// An event at x, y of the graph editor, with the buttons held as the routing marks them.
int32_t StepSequencerEditorSend(NStepSequencerEditor& editor, uint32_t type, int32_t x, int32_t y, bool left = false,
                                bool right = false) {
    editor.graphEditor->SetFlag(NControlFlag::LeftButtonHeld, left);
    editor.graphEditor->SetFlag(NControlFlag::RightButtonHeld, right);
    NSystemEvent event;
    event.type = type;
    event.x = editor.graphEditor->windowX + x;
    event.y = editor.graphEditor->windowY + y;
    return editor.graph.OnEvent(*editor.graphEditor, event);
}

// The inverse of the random sequence's multiplier, so that a test can choose the next draw.
uint32_t StepSequencerEditorInverse(uint32_t a) {
    uint32_t x = a;
    for (int32_t i = 0; i < 5; ++i) x *= 2u - a * x;
    return x;
}

// The state that makes the next draw's upper half r.
uint32_t StepSequencerEditorStateBefore(uint32_t r) {
    return (uint32_t(r << 16) - 2531011u) * StepSequencerEditorInverse(214013u);
}

// A bitmap drawer whose style colour "shape" is opaque white.
class StepSequencerEditorBitmapDrawer : public NDrawerToNBitmap {
public:
    using NDrawerToNBitmap::NDrawerToNBitmap;
    NColor GetColor(int32_t) override { return NColor::FromRGBA(255, 255, 255, 255); }
};

class StepSequencerEditorTest : public ::testing::Test {
protected:
    StepSequencerEditorTest() : session(new NTestStyle), system(session.System()) { InstallPresetNamePrompt(); }
    ~StepSequencerEditorTest() override { StepSequencerEditorTest::Run(); }
    // Runs what was posted, and what that posted.
    static void Run() {
        for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    std::unique_ptr<NStepSequencerEditor> Open(bool withGenerator) {
        auto editor = std::make_unique<NStepSequencerEditor>(NString("StepSequencerEditor"), NString("Step sequencer"),
                                                             withGenerator ? &generator.StepItemCount : &count,
                                                             withGenerator ? generator.StepItems : values,
                                                             withGenerator ? &generator : nullptr);
        NEventBase::ConnectMember(&editor->changed, &changes, &StepSequencerEditorCounter::On);
        return editor;
    }
    // Shown at 700 x 500, laid out and painted.
    void Show(NStepSequencerEditor& editor) {
        editor.SetFlag(NControlFlag::MoveToScreenCentre, false);
        editor.SetSize(700, 500);
        editor.Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }

    Session session;
    NWindowSystemOffscreen& system;
    NSignalGenerator generator;
    int32_t count = 8;
    float values[NStepSequencerGraphBase::MaxSteps] = {};
    StepSequencerEditorCounter changes;
};

// An editor window gets a task-bar button on the desktop, as dialogs do.
TEST_F(StepSequencerEditorTest, TheWindowIsAnApplicationWindow) {
    auto editor = Open(true);
    Show(*editor);
    EXPECT_TRUE(system.IsAppWindow(editor.get()));
}

TEST_F(StepSequencerEditorTest, OpensWithTheCountWithinTwoToThirtyTwoAndNumbersTheSteps) {
    struct Case {
        int32_t given, shown;
    };
    for (const Case& c : {Case{40, 32}, Case{1, 2}, Case{-5, 2}, Case{2, 2}, Case{16, 16}}) {
        SCOPED_TRACE(c.given);
        generator.StepItemCount = c.given;
        auto editor = Open(true);
        EXPECT_EQ(generator.StepItemCount, c.shown);
        EXPECT_EQ(editor->savedCount, c.given);
        EXPECT_EQ(editor->countValue.minimum, 2);
        EXPECT_EQ(editor->countValue.maximum, 32);
        EXPECT_EQ(editor->countValue.increment, 1);
        EXPECT_EQ(editor->countValue.maximalIncrement, 10);
        ASSERT_EQ(editor->stepAxis.Count(), c.shown + 1);
        EXPECT_EQ(editor->graphEditor->bottomAxisRenderer, &editor->stepAxis);
        EXPECT_EQ(StepSequencerEditorLabel(editor->stepAxis, 0), NString("0"));
        NString last;
        EXPECT_EQ(StepSequencerEditorLabel(editor->stepAxis, c.shown), NString::FromInteger(last, c.shown, 10));
        EXPECT_EQ(editor->stepAxis[1].value, 1.0 / c.shown);
        EXPECT_EQ(editor->stepAxis[c.shown].value, 1.0);
    }

    // The tracker moves the count; the axis follows and the opener hears of it.
    generator.StepItemCount = 8;
    auto editor = Open(true);
    ASSERT_NE(editor->countTracker, nullptr);
    EXPECT_EQ(editor->countTracker->GetId(), NString("Count"));
    EXPECT_EQ(editor->countTracker->GetValue(), &editor->countValue);
    EXPECT_TRUE(editor->countValue.Set(99));
    EXPECT_EQ(generator.StepItemCount, 32);
    editor->OnCountChanged(nullptr);
    EXPECT_EQ(changes.count, 1);  // at once, not from the queue
    Run();
    EXPECT_EQ(editor->stepAxis.Count(), 33);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(StepSequencerEditorTest, BuildsTheGeneratorFormWithTypesRandomButtonsAndBaseSwitch) {
    auto editor = Open(true);
    EXPECT_EQ(editor->GetId(), NString("StepSequencerEditor"));
    EXPECT_EQ(editor->GetCaption(), NString("Step sequencer"));
    EXPECT_TRUE(editor->IsTopLevel());
    EXPECT_EQ(editor->captionType, NCaptionType::Normal);
    EXPECT_EQ(editor->captionFlags, 8);
    EXPECT_FALSE(editor->GetFlag(NControlFlag::SaveSubControlState));
    EXPECT_EQ(editor->presetManager.Kind, NString("NStepSequence"));
    EXPECT_EQ(editor->presetManager.Target, editor.get());

    ASSERT_NE(editor->graphEditor, nullptr);
    EXPECT_EQ(editor->graphEditor->GetId(), NString("graph"));
    EXPECT_EQ(editor->clientControl, editor->graphEditor);
    EXPECT_EQ(editor->graphEditor->minimalClientWidth, 300);
    EXPECT_EQ(editor->graphEditor->minimalClientHeight, 200);
    EXPECT_FALSE(editor->graphEditor->HasAnyOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY));
    ASSERT_EQ(editor->graphEditor->graphs.Count(), 1);
    EXPECT_EQ(editor->graphEditor->graphs[0], &editor->graph);
    EXPECT_EQ(editor->graph.GetFlagWord(), NGraph::Active | NGraph::Visible);
    EXPECT_EQ(editor->graph.values, generator.StepItems);
    EXPECT_EQ(editor->graph.selectedType, -1);
    EXPECT_EQ(editor->graph.minimum, -1.0);
    EXPECT_EQ(editor->graph.maximum, 1.0);

    ASSERT_NE(editor->buttons.ok, nullptr);
    ASSERT_NE(editor->buttons.cancel, nullptr);
    EXPECT_EQ(editor->defaultControls[editor->defaultControls.Count() - 1], editor->buttons.ok);

    ASSERT_NE(editor->baseButton, nullptr);
    EXPECT_EQ(editor->baseButton->id, NString("StepBaseLowest"));
    EXPECT_TRUE(editor->baseButton->IsToggle());
    EXPECT_EQ(editor->baseButton->switched.pointer, &generator.StepBaseLowest);
    ASSERT_NE(editor->randomValuesButton, nullptr);
    EXPECT_EQ(editor->randomValuesButton->GetId(), NString("RandomValues"));
    ASSERT_NE(editor->randomShapesButton, nullptr);
    EXPECT_EQ(editor->randomShapesButton->GetId(), NString("RandomShapes"));

    // Type 0 alone at the top of the "Types" panel, the others in nine rows of four.
    NControl* panel = editor->typeButtons[0]->parent;
    EXPECT_EQ(panel->GetId(), NString("Types"));
    ASSERT_EQ(panel->layouts.Count(), 2);
    auto* grid = dynamic_cast<NLayoutGrid*>(panel->layouts[1]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ColumnCount(), 4);
    EXPECT_EQ(grid->RowCount(), 9);
    for (int32_t t = 0; t < NSignalGenerator::StepShapeCount; ++t) {
        SCOPED_TRACE(t);
        NButton* button = editor->typeButtons[t];
        ASSERT_NE(button, nullptr);
        NString number;
        NString id("Type");
        id += NString::FromInteger(number, t, 10);
        EXPECT_EQ(button->GetId(), id);
        EXPECT_EQ(button->groupValue, &editor->graph.selectedType);
        EXPECT_EQ(button->switchedValue, t);
        EXPECT_EQ(button->deselectValue, -1);
        EXPECT_FALSE(button->IsSwitched());
        ASSERT_NE(editor->typeIcons[t], nullptr);
        EXPECT_EQ(editor->typeIcons[t]->Size().x, 32);
    }
}

// The window keeps no state of its controls: a stale window-state item cannot change the caller's steps or
// the generator's base switch.
TEST_F(StepSequencerEditorTest, SavedStateLeavesTheControlsAndTheStepsAlone) {
    auto editor = Open(true);
    NXMLItem saved("state");
    editor->SaveState(&saved);
    EXPECT_EQ(saved.FindSubItem(NString("graph")), nullptr);
    EXPECT_EQ(saved.FindSubItem(NString("Count")), nullptr);

    NXMLItem stale("state");
    stale.SetAttribute(NString("StepBaseLowest"), NString("0"));
    stale.GetOrAddSubItem(NString("Count"))->SetAttribute(NString("value"), NString("3"));
    float levels[32];
    std::memcpy(levels, generator.StepItems, sizeof levels);
    editor->LoadState(&stale);
    EXPECT_TRUE(generator.StepBaseLowest);
    EXPECT_TRUE(editor->baseButton->IsSwitched());
    EXPECT_EQ(generator.StepItemCount, 8);
    EXPECT_EQ(std::memcmp(generator.StepItems, levels, sizeof levels), 0);
}

TEST_F(StepSequencerEditorTest, TheFreeArrayFormHasPlainBarsOnly) {
    auto editor = Open(false);
    EXPECT_EQ(editor->graph.generator, nullptr);
    EXPECT_EQ(editor->graph.count, &count);
    EXPECT_EQ(editor->baseButton, nullptr);
    // The caption holds the preset buttons only, no base switch.
    for (NCaptionButton* button : editor->captionButtons) EXPECT_NE(button->id, NString("StepBaseLowest"));
    EXPECT_EQ(editor->randomValuesButton, nullptr);
    EXPECT_EQ(editor->randomShapesButton, nullptr);
    for (NButton* button : editor->typeButtons) EXPECT_EQ(button, nullptr);
    // As with the switch off.
    EXPECT_EQ(editor->graph.baseValue, 0.0);
    EXPECT_EQ(editor->graphEditor->minimumY, -1.0);
    EXPECT_EQ(StepSequencerEditorLabel(editor->levelAxis, 0), NString("-100%"));
    // Random shapes need a generator.
    editor->OnRandomShapes(nullptr);
    Run();
    EXPECT_EQ(changes.count, 0);
}

TEST_F(StepSequencerEditorTest, BaseSwitchMovesTheBaseTheLowerBoundAndTheLevelAxis) {
    struct Case {
        bool lowest;
        double base, lowerBound;
        int32_t labels;
        const char* first;
    };
    auto editor = Open(true);
    // The window opens with the generator's switch (on for a new generator).
    EXPECT_EQ(editor->graph.baseValue, -1.0);
    EXPECT_EQ(editor->graphEditor->leftAxisRenderer, &editor->levelAxis);
    for (const Case& c : {Case{false, 0.0, -1.0, 11, "-100%"}, Case{true, -1.0, 0.0, 6, "0%"}}) {
        SCOPED_TRACE(c.lowest);
        const int32_t before = changes.count;
        // What the caption bar does with a click: the bound switch flips, then the handlers run.
        editor->baseButton->SetSwitched(c.lowest);
        NOnItemParams<NCaptionButton*> params;
        params.item = editor->baseButton;
        editor->baseButton->OnCaptionButtonClick.CallNow(params);
        EXPECT_EQ(changes.count, before + 1);  // at once, not from the queue
        Run();
        EXPECT_EQ(generator.StepBaseLowest, c.lowest);
        EXPECT_EQ(editor->graph.baseValue, c.base);
        EXPECT_EQ(editor->graphEditor->minimumY, c.lowerBound);
        ASSERT_EQ(editor->levelAxis.Count(), c.labels);
        EXPECT_EQ(StepSequencerEditorLabel(editor->levelAxis, 0), NString(c.first));
        EXPECT_EQ(StepSequencerEditorLabel(editor->levelAxis, c.labels - 1), NString("100%"));
        EXPECT_EQ(editor->levelAxis[1].value, 1.0 / (c.labels - 1));
        EXPECT_EQ(editor->graphEditor->leftAxisRenderer, &editor->levelAxis);
        EXPECT_EQ(changes.count, before + 1);
    }
}

// Eight steps of 40 pixels on a plot 200 pixels high: the left button sets the level at the pointer (kept
// within -1..1), the right button the base, a move only with a button held.
TEST_F(StepSequencerEditorTest, MouseSetsLevelsAndTypesAndTheRightButtonResetsToTheBase) {
    generator.StepBaseLowest = false;
    auto editor = Open(true);
    StepSequencerEditorSetPlot(*editor->graphEditor, StepSequencerEditorPlot);
    const NRect& plot = StepSequencerEditorPlot;
    auto stepX = [&](int32_t k) { return plot.left + 40 * k + 20; };
    struct Case {
        uint32_t type;
        int32_t x, y;
        bool left, right;
        int32_t selected;
        int32_t handled;
        int32_t step;  // the step that changes, -1 none
        float level;
        int8_t stepType;
    };
    const Case cases[] = {
        {NSystemEvent::LeftDown, stepX(1), plot.top, false, false, -1, 1, 1, 1.0f, 0},
        {NSystemEvent::LeftDown, stepX(2), plot.top + 100, false, false, -1, 1, 2, 0.0f, 0},
        {NSystemEvent::LeftDown, stepX(3), plot.top + 150, false, false, -1, 1, 3, -0.5f, 0},
        // Beyond the plot the level stays within the range.
        {NSystemEvent::MouseMove, stepX(4), plot.top - 60, true, false, -1, 1, 4, 1.0f, 0},
        {NSystemEvent::MouseMove, stepX(5), plot.bottom + 60, true, false, -1, 1, 5, -1.0f, 0},
        // With a type selected the step takes it too.
        {NSystemEvent::MouseMove, stepX(6), plot.top + 50, true, false, 5, 1, 6, 0.5f, 5},
        {NSystemEvent::RightDown, stepX(1), plot.top, false, false, 7, 1, 1, 0.0f, 7},
        {NSystemEvent::MouseMove, stepX(3), plot.top, false, true, -1, 1, 3, 0.0f, 0},
        // Beside the steps the event is taken and nothing changes.
        {NSystemEvent::LeftDown, plot.left - 45, plot.top, false, false, -1, 1, -1, 0.0f, 0},
        {NSystemEvent::LeftDown, plot.right + 5, plot.top, false, false, -1, 1, -1, 0.0f, 0},
        // Not taken: a move without a button, other events.
        {NSystemEvent::MouseMove, stepX(0), plot.top, false, false, -1, 0, -1, 0.0f, 0},
        {NSystemEvent::LeftUp, stepX(0), plot.top, false, false, -1, 0, -1, 0.0f, 0},
        {NSystemEvent::Wheel, stepX(0), plot.top, false, false, -1, 0, -1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.x << "," << c.y);
        float levels[32];
        int8_t types[32];
        std::memcpy(levels, generator.StepItems, sizeof levels);
        std::memcpy(types, generator.Types, sizeof types);
        editor->graph.selectedType = c.selected;
        const int32_t before = changes.count;
        EXPECT_EQ(StepSequencerEditorSend(*editor, c.type, c.x, c.y, c.left, c.right), c.handled);
        Run();
        if (c.step >= 0) {
            levels[c.step] = c.level;
            if (c.selected >= 0) types[c.step] = c.stepType;
        }
        for (int32_t k = 0; k < 32; ++k) {
            EXPECT_FLOAT_EQ(generator.StepItems[k], levels[k]) << k;
            EXPECT_EQ(generator.Types[k], types[k]) << k;
        }
        EXPECT_EQ(changes.count, before + (c.step >= 0 ? 1 : 0));
    }
    // With the switch on the right button resets to -1.
    generator.StepBaseLowest = true;
    editor->UpdateBaseMode();
    editor->graph.selectedType = -1;
    EXPECT_EQ(StepSequencerEditorSend(*editor, NSystemEvent::RightDown, stepX(2), plot.top), 1);
    EXPECT_EQ(generator.StepItems[2], -1.0f);
}

// An opener that edits another range (an envelope's Y range and its base) sets it before showing the window;
// the mouse and presets then keep to it.
TEST_F(StepSequencerEditorTest, TheOpenersRangeAndBaseHold) {
    auto editor = Open(false);
    editor->graph.minimum = 0.0;
    editor->graph.maximum = 1.0;
    editor->graph.baseValue = 0.25;
    StepSequencerEditorSetPlot(*editor->graphEditor, StepSequencerEditorPlot);
    const NRect& plot = StepSequencerEditorPlot;
    struct Case {
        uint32_t type;
        int32_t y;
        float level;
    };
    for (const Case& c :
         {Case{NSystemEvent::LeftDown, plot.top - 20, 1.0f}, Case{NSystemEvent::LeftDown, plot.top + 50, 0.75f},
          Case{NSystemEvent::LeftDown, plot.bottom + 20, 0.0f}, Case{NSystemEvent::RightDown, plot.top, 0.25f}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(StepSequencerEditorSend(*editor, c.type, plot.left + 60, c.y), 1);
        EXPECT_FLOAT_EQ(values[1], c.level);
    }
    NXMLItem preset("preset");
    preset.SetAttribute(NString("Item0"), NString("-0.5"));
    preset.SetAttribute(NString("Item1"), NString("0.5"));
    ASSERT_TRUE(editor->LoadPreset(preset));
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], 0.5f);
    EXPECT_EQ(count, 8);  // no "Count": the count stays
}

TEST_F(StepSequencerEditorTest, NarrowBarsAreNotDrawnAndTakeNoInput) {
    count = 32;
    for (int32_t k = 0; k < 32; ++k) values[k] = 1.0f;
    auto editor = Open(false);
    // 63 pixels for 32 steps: under two pixels a bar.
    const NRect narrow{0, 0, 62, 99};
    StepSequencerEditorSetPlot(*editor->graphEditor, narrow);
    EXPECT_EQ(StepSequencerEditorSend(*editor, NSystemEvent::LeftDown, 30, 90), 0);
    EXPECT_EQ(values[15], 1.0f);
    NBitmap picture(NVector2DT<int>{80, 110}, false);
    StepSequencerEditorBitmapDrawer drawer(picture);
    const NColor clear = NColor::FromRGBA(0, 0, 0, 0);
    drawer.FillRectangle(NRect{0, 0, 79, 109}, clear, NColorOp::Copy);
    editor->graph.Draw(*editor->graphEditor, drawer);
    for (int32_t y = 0; y < 110; ++y)
        for (int32_t x = 0; x < 80; ++x) ASSERT_EQ(picture.PixelAt(x, y), clear) << x << "," << y;
    // 64 pixels: two a bar, drawn and edited.
    StepSequencerEditorSetPlot(*editor->graphEditor, NRect{0, 0, 63, 99});
    editor->graph.Draw(*editor->graphEditor, drawer);
    EXPECT_NE(picture.PixelAt(1, 10), clear);
    EXPECT_EQ(StepSequencerEditorSend(*editor, NSystemEvent::LeftDown, 31, 75), 1);
    EXPECT_FLOAT_EQ(values[15], -0.5f);
}

TEST_F(StepSequencerEditorTest, RandomValuesFollowTheSharedSequenceAndNeverReachMinusOne) {
    auto editor = Open(true);
    for (int32_t k = 0; k < 32; ++k) generator.Types[k] = static_cast<int8_t>(k % 3);
    int8_t types[32];
    std::memcpy(types, generator.Types, sizeof types);
    generator.StepItems[8] = 0.25f;  // beyond the count of 8
    // The draws 0x7FFF and 0 give the two ends.
    SetRandomState(StepSequencerEditorStateBefore(0x7FFF));
    editor->OnRandomValues(nullptr);
    EXPECT_EQ(generator.StepItems[0], 1.0f);
    SetRandomState(StepSequencerEditorStateBefore(0x8000));  // the top bit is not used
    editor->OnRandomValues(nullptr);
    EXPECT_EQ(generator.StepItems[0], -16383.0f / 16384.0f);
    // The whole row follows the sequence.
    SetRandomState(12345u);
    uint32_t state = 12345u;
    editor->OnRandomValues(nullptr);
    for (int32_t k = 0; k < 8; ++k) {
        state = state * 214013u + 2531011u;
        EXPECT_EQ(generator.StepItems[k], float((int32_t((state >> 16) & 0x7FFF) - 16383) / 16384.0)) << k;
        EXPECT_GE(generator.StepItems[k], -1.0f);
        EXPECT_LE(generator.StepItems[k], 1.0f);
    }
    EXPECT_EQ(GetRandomState(), state);
    EXPECT_EQ(generator.StepItems[8], 0.25f);
    EXPECT_EQ(std::memcmp(generator.Types, types, sizeof types), 0);
    Run();
    EXPECT_EQ(changes.count, 3);
}

TEST_F(StepSequencerEditorTest, RandomShapesDrawTypesAndKeepTheLevels) {
    auto editor = Open(true);
    float levels[32];
    std::memcpy(levels, generator.StepItems, sizeof levels);
    generator.Types[8] = 3;  // beyond the count of 8
    SetRandomState(777u);
    uint32_t state = 777u;
    editor->OnRandomShapes(nullptr);
    for (int32_t k = 0; k < 8; ++k) {
        state = state * 214013u + 2531011u;
        EXPECT_EQ(generator.Types[k], int8_t((state >> 16) % 37)) << k;
    }
    EXPECT_EQ(generator.Types[8], 3);
    EXPECT_EQ(std::memcmp(generator.StepItems, levels, sizeof levels), 0);
    Run();
    EXPECT_EQ(changes.count, 1);
}

// A step drawn with the mouse, the random buttons and a loaded preset reach the opener at once, not from the
// queue a round later.
TEST_F(StepSequencerEditorTest, TheOpenerHearsEveryChangeAtOnce) {
    auto editor = Open(true);
    StepSequencerEditorSetPlot(*editor->graphEditor, StepSequencerEditorPlot);
    NXMLItem preset;
    preset.SetAttribute(NString("Count"), NString("4"));
    preset.SetAttribute(NString("Item1"), NString("0.5"));
    struct Case {
        const char* what;
        std::function<void()> deliver;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {"left press",
         [&] {
             StepSequencerEditorSend(*editor, NSystemEvent::LeftDown, StepSequencerEditorPlot.left + 20,
                                     StepSequencerEditorPlot.top);
         },
         [&] { return generator.StepItems[0] == 1.0f; }},
        {"random values",
         [&] {
             SetRandomState(StepSequencerEditorStateBefore(0x7FFF));
             editor->OnRandomValues(nullptr);
         },
         [&] { return generator.StepItems[0] == 1.0f; }},
        {"random shapes",
         [&] {
             SetRandomState(StepSequencerEditorStateBefore(5));
             editor->OnRandomShapes(nullptr);
         },
         [&] { return generator.Types[0] == 5; }},
        {"preset", [&] { editor->LoadPreset(preset); },
         [&] { return generator.StepItemCount == 4 && generator.StepItems[1] == 0.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changes.count = 0;
        c.deliver();
        EXPECT_EQ(changes.count, 1);
        EXPECT_TRUE(c.applied());
        Run();
        EXPECT_EQ(changes.count, 1);
    }
}

TEST_F(StepSequencerEditorTest, SavingAPresetAsksItsNameAndACancelStoresNothing) {
    using PresetsGuiTestSupport::Answer;
    auto editor = Open(true);
    {
        PresetsGuiTestSupport::Answers answers(session, {Answer::Ok("Pulse")});
        NXMLItem preset("preset");
        EXPECT_TRUE(NPresetHooks<NStepSequencerEditor>::Save(*editor, preset, 2, nullptr, false));
        EXPECT_EQ(preset.GetAttributeOrDefault(NString("name"), NString()), NString("Pulse"));
        EXPECT_TRUE(preset.HasAttribute(NString("Count")));
        EXPECT_EQ(answers.seen, std::vector<std::string>{"prompt:Enter name of the new preset|Preset 3"});
    }
    PresetsGuiTestSupport::Answers answers(session, {Answer::Cancel()});
    NXMLItem cancelled("preset");
    EXPECT_FALSE(NPresetHooks<NStepSequencerEditor>::Save(*editor, cancelled, 0, nullptr, false));
    EXPECT_EQ(cancelled.AttributeCount(), 0);
}

TEST_F(StepSequencerEditorTest, PresetsRoundTripAndLoadKeepsCountLevelsAndTypesInRange) {
    auto editor = Open(true);
    generator.StepItemCount = 5;
    generator.StepItems[1] = 0.5f;
    generator.StepItems[20] = -0.25f;
    generator.Types[2] = 9;
    NXMLItem preset("preset");
    ASSERT_TRUE(editor->SavePreset(preset, 0, nullptr, true));
    EXPECT_EQ(preset.GetAttributeOrDefault(NString("Count"), NString()), NString("5"));
    EXPECT_EQ(preset.GetAttributeOrDefault(NString("Item1"), NString()), NString("0.500000"));
    EXPECT_EQ(preset.GetAttributeOrDefault(NString("Item20"), NString()), NString("-0.250000"));
    EXPECT_EQ(preset.GetAttributeOrDefault(NString("Types2"), NString()), NString("9"));
    EXPECT_FALSE(preset.HasAttribute(NString("Types0")));  // type 0 is left out

    float levels[32];
    std::memcpy(levels, generator.StepItems, sizeof levels);
    generator.StepItemCount = 12;
    generator.StepItems[1] = -1.0f;
    generator.StepItems[20] = 1.0f;
    generator.Types[2] = 0;
    // Through the manager's hooks, as a chosen preset is applied.
    ASSERT_TRUE(editor->presetManager.ApplyPreset(preset, nullptr));
    EXPECT_EQ(generator.StepItemCount, 5);
    EXPECT_EQ(std::memcmp(generator.StepItems, levels, sizeof levels), 0);
    EXPECT_EQ(generator.Types[2], 9);
    EXPECT_EQ(editor->stepAxis.Count(), 6);
    Run();
    EXPECT_GE(changes.count, 1);

    // What a damaged or foreign preset holds is kept within the ranges.
    struct Case {
        const char* count;
        int32_t expected;
    };
    for (const Case& c : {Case{"40", 32}, Case{"-3", 2}, Case{"1", 2}, Case{"7", 7}}) {
        SCOPED_TRACE(c.count);
        NXMLItem bad("preset");
        bad.SetAttribute(NString("Count"), NString(c.count));
        bad.SetAttribute(NString("Item0"), NString("7.5"));
        bad.SetAttribute(NString("Item1"), NString("-1e300"));
        bad.SetAttribute(NString("Item2"), NString("nan"));
        bad.SetAttribute(NString("Types0"), NString("99"));
        bad.SetAttribute(NString("Types1"), NString("-4"));
        ASSERT_TRUE(editor->LoadPreset(bad));
        EXPECT_EQ(generator.StepItemCount, c.expected);
        EXPECT_EQ(generator.StepItems[0], 1.0f);
        EXPECT_EQ(generator.StepItems[1], -1.0f);
        EXPECT_EQ(generator.StepItems[2], 0.0f);
        EXPECT_EQ(generator.Types[0], 36);
        EXPECT_EQ(generator.Types[1], 36);  // -4 is the unsigned byte 252, past the bank
        EXPECT_EQ(editor->stepAxis.Count(), c.expected + 1);
        // The audio side gets a finite table within the shapes' range.
        generator.StepDepth = 1.0;
        generator.ComputeWaveTable();
        for (int32_t i = 0; i <= NSignalGenerator::TableSize; ++i) {
            ASSERT_TRUE(std::isfinite(generator.Table()[i])) << i;
            ASSERT_LE(std::fabs(generator.Table()[i]), 1.0f + 1e-6f) << i;
        }
    }

    // Without a generator no types are written or read.
    count = 3;
    auto plain = Open(false);
    NXMLItem plainPreset("preset");
    ASSERT_TRUE(plain->SavePreset(plainPreset, 0, nullptr, true));
    EXPECT_EQ(plainPreset.GetAttributeOrDefault(NString("Count"), NString()), NString("3"));
    for (int32_t i = 0; i < plainPreset.AttributeCount(); ++i)
        EXPECT_NE(plainPreset.AttributeAt(i).name.FindNoCase(NString("Types")), 0);
}

// A stored type is the generator's step shape, not an on/off flag: it loads as the shape it names and is
// saved back as that shape; a missing entry (a preset saved without a generator) loads as the flat step.
TEST_F(StepSequencerEditorTest, PresetTypesAreStepShapesAndMissingOnesAreFlat) {
    auto editor = Open(true);
    const struct {
        const char* stored;  // null: no attribute
        int8_t loaded;
        const char* saved;  // null: no attribute
    } cases[] = {{"5", 5, "5"}, {"1", 1, "1"}, {"36", 36, "36"}, {"0", 0, nullptr}, {nullptr, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
        generator.Types[3] = 7;
        NXMLItem preset("preset");
        preset.SetAttribute(NString("Count"), NString("8"));
        if (c.stored != nullptr) preset.SetAttribute(NString("Types3"), NString(c.stored));
        ASSERT_TRUE(editor->LoadPreset(preset));
        EXPECT_EQ(generator.Types[3], c.loaded);
        NXMLItem saved("preset");
        ASSERT_TRUE(editor->SavePreset(saved, 0, nullptr, true));
        EXPECT_EQ(saved.GetAttributeOrDefault(NString("Types3"), NString("none")),
                  NString(c.saved != nullptr ? c.saved : "none"));
    }
}

// Each way of ending the window after the count, the levels, the types and the base were changed. The system's
// close ends the loop with its result unchanged (0).
TEST_F(StepSequencerEditorTest, OkKeepsTheEditsAndEveryOtherEndRestoresThem) {
    enum End { Ok, CancelButton, CloseBox };
    struct Case {
        End end;
        int32_t result;
        bool kept;
    };
    for (const Case& c : {Case{Ok, 1, true}, Case{CancelButton, 2, false}, Case{CloseBox, 0, false}}) {
        SCOPED_TRACE(int(c.end));
        NSignalGenerator original;
        generator = original;
        auto editor = Open(true);
        editor->SetFlag(NControlFlag::MoveToScreenCentre, false);
        editor->SetSize(700, 500);
        int32_t seenBeforeEnd = 0;
        system.AdvanceClock(1000);
        Script script(system, {[&] {
                                   NGuiTestSupport::WakeOnExit wake{system};
                                   editor->countValue.Set(20);
                                   editor->OnCountChanged(nullptr);
                                   editor->graph.selectedType = 4;
                                   editor->graph.SetStep(15, 0.75);  // beyond the count the window opened with
                                   editor->graph.SetStep(0, -0.5);
                                   generator.StepBaseLowest = false;
                                   editor->UpdateBaseMode();
                                   ASSERT_TRUE(Drain(system));
                               },
                               [&] {
                                   seenBeforeEnd = changes.count;
                                   EXPECT_GE(seenBeforeEnd, 1);
                                   if (c.end == CloseBox) {
                                       system.InjectClose(editor.get());
                                       return;
                                   }
                                   NButton* button = c.end == Ok ? editor->buttons.ok : editor->buttons.cancel;
                                   Click(system, editor.get(), button->windowX + 3, button->windowY + 3);
                               }});
        EXPECT_EQ(editor->ShowModal(nullptr), c.result);
        EXPECT_EQ(script.Done(), 2u);
        if (c.kept) {
            EXPECT_EQ(generator.StepItemCount, 20);
            EXPECT_EQ(generator.StepItems[15], 0.75f);
            EXPECT_EQ(generator.Types[15], 4);
            EXPECT_FALSE(generator.StepBaseLowest);
        } else {
            EXPECT_EQ(generator.StepItemCount, original.StepItemCount);
            EXPECT_EQ(std::memcmp(generator.StepItems, original.StepItems, sizeof original.StepItems), 0);
            EXPECT_EQ(std::memcmp(generator.Types, original.Types, sizeof original.Types), 0);
            EXPECT_EQ(generator.StepBaseLowest, original.StepBaseLowest);
        }
        ASSERT_TRUE(Drain(system));
        Run();
        // A restore is announced once, however the window ended.
        EXPECT_EQ(changes.count, seenBeforeEnd + (c.kept ? 0 : 1));
        editor.reset();
        changes.count = 0;
    }
}

// Through the window: the type buttons select and a second press clears; a left drag sets every step it
// crosses (with the selected type), a right drag resets them; the opener hears of each change.
TEST_F(StepSequencerEditorTest, TypeButtonsAndDragsThroughTheWindow) {
    generator.StepBaseLowest = false;
    auto editor = Open(true);
    Show(*editor);
    auto press = [&](int32_t t) {
        NButton* b = editor->typeButtons[t];
        Click(system, editor.get(), b->windowX + 3, b->windowY + 3);
        ASSERT_TRUE(Drain(system));
    };
    press(5);
    EXPECT_EQ(editor->graph.selectedType, 5);
    EXPECT_TRUE(editor->typeButtons[5]->IsSwitched());
    press(5);
    EXPECT_EQ(editor->graph.selectedType, -1);
    press(5);
    ASSERT_EQ(editor->graph.selectedType, 5);

    NGraphEditor& graphs = *editor->graphEditor;
    const NRect plot = graphs.plotRect;
    ASSERT_GT(plot.right - plot.left, 100);
    const double stepWidth = (plot.right - plot.left + 1) / 8.0;
    auto at = [&](int32_t k) { return graphs.windowX + plot.left + int32_t(stepWidth * k + stepWidth / 2); };
    const int32_t top = graphs.windowY + plot.top;
    const int32_t before = changes.count;
    Mouse(system, editor.get(), NSystemEvent::LeftDown, at(1), top, NSystemEvent::LeftButton);
    for (int32_t k = 2; k <= 4; ++k)
        Mouse(system, editor.get(), NSystemEvent::MouseMove, at(k), top, NSystemEvent::LeftButton);
    Mouse(system, editor.get(), NSystemEvent::LeftUp, at(4), top);
    ASSERT_TRUE(Drain(system));
    Run();
    for (int32_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const bool crossed = k >= 1 && k <= 4;
        EXPECT_EQ(generator.Types[k], crossed ? 5 : 0);
        if (crossed) {
            EXPECT_FLOAT_EQ(generator.StepItems[k], 1.0f);
        }
    }
    EXPECT_GE(changes.count, before + 4);

    press(5);  // cleared: the right drag changes levels only
    ASSERT_EQ(editor->graph.selectedType, -1);
    Mouse(system, editor.get(), NSystemEvent::RightDown, at(2), top, NSystemEvent::RightButton);
    Mouse(system, editor.get(), NSystemEvent::MouseMove, at(3), top, NSystemEvent::RightButton);
    Mouse(system, editor.get(), NSystemEvent::RightUp, at(3), top);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(generator.StepItems[2], 0.0f);
    EXPECT_EQ(generator.StepItems[3], 0.0f);
    EXPECT_EQ(generator.StepItems[4], 1.0f);
    EXPECT_EQ(generator.Types[2], 5);
    NWindow::DoClose(editor.get());
    ASSERT_TRUE(Drain(system));
}

// Painting smoke: the plot shows what the steps hold, as the rendered sequence with a generator and as plain
// bars without one.
TEST_F(StepSequencerEditorTest, PaintsTheSequenceAndThePlainBars) {
    for (bool withGenerator : {true, false}) {
        SCOPED_TRACE(withGenerator);
        auto editor = Open(withGenerator);
        Show(*editor);
        float* levels = withGenerator ? generator.StepItems : values;
        for (int32_t k = 0; k < 32; ++k) levels[k] = withGenerator ? -1.0f : 0.0f;  // nothing above the base
        editor->graphEditor->Invalidate();
        ASSERT_TRUE(Drain(system));
        NBitmap low;
        ASSERT_TRUE(system.CaptureWindowBitmap(editor.get(), low));
        for (int32_t k = 0; k < 32; ++k) levels[k] = 1.0f;
        editor->graphEditor->Invalidate();
        ASSERT_TRUE(Drain(system));
        NBitmap high;
        ASSERT_TRUE(system.CaptureWindowBitmap(editor.get(), high));
        const NGraphEditor& graphs = *editor->graphEditor;
        const int32_t x = graphs.windowX + (graphs.plotRect.left + graphs.plotRect.right) / 2 + 3;
        const int32_t y = graphs.windowY + graphs.plotRect.top + 10;
        EXPECT_NE(low.PixelAt(x, y), high.PixelAt(x, y));
        NWindow::DoClose(editor.get());
        ASSERT_TRUE(Drain(system));
    }
}

// The rendered sequence fills each column between the base row and the level's row, R(v) = bottom -
// (bottom - top) ((v + 1) / 2 - Y start) / (Y end - Y start) rounded half up.
TEST_F(StepSequencerEditorTest, SequenceColumnsLieBetweenTheBaseRowAndTheLevelRow) {
    struct Case {
        bool lowest;
        float level;
        int32_t filledFrom, filledTo;  // rows of the plot 0..100
    };
    const Case cases[] = {
        {true, 0.0f, 50, 100},    // from the bottom (-1) up to the middle
        {true, 1.0f, 0, 100},     // the whole height
        {false, 0.5f, 25, 50},    // from the middle (0) up to three quarters
        {false, -1.0f, 50, 100},  // from the middle down to the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowest << " " << c.level);
        generator.StepBaseLowest = c.lowest;
        for (int32_t k = 0; k < 32; ++k) generator.StepItems[k] = c.level;
        auto editor = Open(true);
        StepSequencerEditorSetPlot(*editor->graphEditor, NRect{0, 0, 63, 100});
        NBitmap picture(NVector2DT<int>{64, 101}, false);
        StepSequencerEditorBitmapDrawer drawer(picture);
        const NColor clear = NColor::FromRGBA(0, 0, 0, 0);
        drawer.FillRectangle(NRect{0, 0, 63, 100}, clear, NColorOp::Copy);
        editor->graph.Draw(*editor->graphEditor, drawer);
        for (int32_t x : {5, 32, 60}) {
            for (int32_t y = 0; y <= 100; ++y) {
                const bool inside = y >= c.filledFrom && y <= c.filledTo;
                // One row of slack at each end for the outline's anti-aliasing.
                if (y == c.filledFrom - 1 || y == c.filledTo + 1) continue;
                EXPECT_EQ(picture.PixelAt(x, y) != clear, inside) << x << "," << y;
            }
        }
    }
}

TEST(StepSequencerEditorIcon, FillsUnderTheShapeInTheInverseAndOutlinesIt) {
    const NColor colour = NColor::FromRGBA(10, 200, 30, 255);
    int32_t curvesInside = 0;
    for (int32_t type : {0, 1, 20, 36}) {
        SCOPED_TRACE(type);
        auto icon = NStepSequencerEditor::MakeTypeIcon(type, colour);
        ASSERT_EQ(icon->Size().x, 32);
        ASSERT_EQ(icon->Size().y, 32);
        const float* shape = NSignalGenerator::StepShape(type);
        int32_t outlined = 0, inside = 0;
        for (int32_t k = 0; k < 32; ++k) {
            const double h = 32.0 * shape[32 * k];
            const int32_t top = std::max(0, 31 - int32_t(std::trunc(h)));
            // Below the curve (a row clear of the outline): the inverse colour, alpha kept.
            const NColor& below = icon->PixelAt(k, 31);
            if (top < 30) {
                EXPECT_EQ(below.red, 255 - 10) << k;
                EXPECT_EQ(below.green, 255 - 200) << k;
            }
            // The outline passes where the curve lies inside the picture (a flat full step lies above it).
            if (h <= 30.0) {
                ++inside;
                if (icon->PixelAt(k, 31 - int32_t(std::lround(h))).alpha != 0) ++outlined;
            }
        }
        EXPECT_GE(outlined, inside / 2);
        curvesInside += inside;
        // Far above the curve the picture stays the clear colour.
        const NColor corner = icon->PixelAt(16, 0);
        if (32.0 * shape[32 * 16] < 20.0) {
            EXPECT_EQ(corner.alpha, 0);
        }
    }
    EXPECT_GT(curvesInside, 0);
}

// The signal-shape editor numbers its harmonic bars the same way: n + 1 labels at i / n, two for one bar.
TEST_F(StepSequencerEditorTest, TheSignalShapeEditorsCountOfOneGivesTwoLabels) {
    generator.Mode = 1;
    generator.HarmonicsCount = 1;
    auto window = MakeWindow(u"window", 0, 0, 700, 500);
    auto* shapeEditor =
        new NSignalGeneratorEditor(window.get(), u"signaleditor0", NSignalGeneratorHolder(generator), 0, 0);
    ASSERT_EQ(shapeEditor->harmonicAxis.Count(), 2);
    EXPECT_EQ(StepSequencerEditorLabel(shapeEditor->harmonicAxis, 0), NString("0"));
    EXPECT_EQ(shapeEditor->harmonicAxis[0].value, 0.0);
    EXPECT_EQ(StepSequencerEditorLabel(shapeEditor->harmonicAxis, 1), NString("1"));
    EXPECT_EQ(shapeEditor->harmonicAxis[1].value, 1.0);
    EXPECT_EQ(shapeEditor->phaseEditor->bottomAxisRenderer, &shapeEditor->harmonicAxis);
    window.reset();
}

// The signal-shape editor's "Edit" button beside the step depth opens the window over the generator's steps;
// a drawn step reaches the table at once, and OK keeps it.
TEST_F(StepSequencerEditorTest, TheSignalShapeEditorsEditButtonOpensIt) {
    generator.StepDepth = 1.0;
    auto window = MakeWindow(u"window", 0, 0, 700, 500);
    auto* shapeEditor =
        new NSignalGeneratorEditor(window.get(), u"signaleditor0", NSignalGeneratorHolder(generator), 0, 0);
    window->SetClientControl(shapeEditor);
    StepSequencerEditorCounter shapeChanges;
    NEventBase::ConnectMember(&shapeEditor->changed, &shapeChanges, &StepSequencerEditorCounter::On);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NControl* edit = nullptr;
    for (NControl* child : shapeEditor->valueControls[2]->parent->children)
        if (child->GetId() == NString("edit") && child->layoutRatioX == 0) edit = child;
    ASSERT_NE(edit, nullptr);

    NStepSequencerEditor* opened = nullptr;
    system.AdvanceClock(1000);
    Script script(system, {[&] {
                               NGuiTestSupport::WakeOnExit wake{system};
                               const NList<NControl*>& windows = session.Root().topLevelWindows;
                               opened = dynamic_cast<NStepSequencerEditor*>(windows[windows.Count() - 1]);
                               ASSERT_NE(opened, nullptr);
                               EXPECT_EQ(opened->GetId(), NString("StepSequencerEditor"));
                               EXPECT_EQ(opened->GetCaption(), NString("Step sequencer"));
                               EXPECT_EQ(opened->graph.generator, &generator);
                               EXPECT_EQ(opened->graph.values, generator.StepItems);
                               opened->graph.SetStep(1, 0.25);
                               NOnNotifyParams params;
                               opened->graph.changed.CallNow(params);
                               Run();
                           },
                           [&] {
                               EXPECT_GE(shapeChanges.count, 1);
                               opened->buttons.ok->Click(0, 0);
                           }});
    static_cast<NButton*>(edit)->Click(0, 0);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(script.Done(), 2u);
    EXPECT_EQ(generator.StepItems[1], 0.25f);
    NSignalGenerator expected;
    expected.StepDepth = 1.0;
    expected.StepItems[1] = 0.25f;
    expected.ComputeWaveTable();
    EXPECT_EQ(std::memcmp(generator.Table(), expected.Table(), sizeof(float) * (NSignalGenerator::TableSize + 1)), 0);
    window.reset();
}

// The caption row after the base switch: "Random", then the preset button row. Two presets saved through the
// manager (names asked) are stepped through with the arrows, picked at random with Ctrl held or mixed by
// "Random"; a plain click opens the preset window on the editor's manager.
TEST_F(StepSequencerEditorTest, CaptionPresetButtonsStepApplyAndOpenTheWindow) {
    using PresetsGuiTestSupport::Answer;
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    auto editor = Open(true);
    std::vector<std::string> ids;
    for (NCaptionButton* button : editor->captionButtons) ids.push_back(NStringTestSupport::Utf8(button->id));
    ASSERT_EQ(ids,
              (std::vector<std::string>{"StepBaseLowest", "Random", "presetbutton", "presetprevious", "presetnext"}));
    NCaptionButton* random = editor->captionButtons[1];
    NCaptionButton* presets = editor->captionButtons[2];
    EXPECT_EQ(editor->presetManager.PresetButton, presets);
    EXPECT_EQ(NStringTestSupport::Utf8(random->help),
              "<name>Random button</name> generates random settings using existing presets.");
    EXPECT_NE(random->flags & NCaptionButton::GapBefore, 0);
    EXPECT_NE(editor->captionButtons[4]->flags & NCaptionButton::GapBefore, 0);
    EXPECT_EQ(NStringTestSupport::Utf8(presets->face->GetText()), "Presets");

    {
        PresetsGuiTestSupport::Answers answers(session, {Answer::Ok("Three"), Answer::Ok("Five")});
        generator.StepItemCount = 3;
        editor->presetManager.AddPreset();
        generator.StepItemCount = 5;
        editor->presetManager.AddPreset();
        EXPECT_EQ(answers.seen, (std::vector<std::string>{"prompt:Enter name of the new preset|Preset 1",
                                                          "prompt:Enter name of the new preset|Preset 1"}));
    }
    auto click = [&](NCaptionButton* button) {
        NOnItemParams<NCaptionButton*> params;
        params.sender = editor.get();
        params.item = button;
        button->OnCaptionButtonClick.CallNow(params);
        ASSERT_TRUE(Drain(system));
    };
    generator.StepItemCount = 9;
    struct Step {
        int32_t button, index, count;
    };
    for (const Step& step : {Step{4, 1, 5}, Step{4, 0, 3}, Step{3, 1, 5}}) {
        click(editor->captionButtons[step.button]);
        EXPECT_EQ(editor->presetManager.CurrentPresetIndex, step.index);
        EXPECT_EQ(generator.StepItemCount, step.count);
        EXPECT_EQ(editor->stepAxis.Count(), step.count + 1);  // the window shows what was applied
    }

    generator.StepItemCount = 9;
    system.SetInputState(NSystemEvent::Ctrl);
    click(presets);
    system.SetInputState(0);
    EXPECT_TRUE(generator.StepItemCount == 3 || generator.StepItemCount == 5) << generator.StepItemCount;
    EXPECT_EQ(editor->presetManager.Window, nullptr);

    generator.StepItemCount = 9;
    click(random);
    EXPECT_TRUE(generator.StepItemCount == 3 || generator.StepItemCount == 5) << generator.StepItemCount;

    click(presets);
    ASSERT_NE(editor->presetManager.Window, nullptr);
    EXPECT_EQ(editor->presetManager.Window->Manager, &editor->presetManager);
    EXPECT_TRUE(editor->presetManager.Window->GetFlag(NControlFlag::WindowShown));
    Run();

    // The free step array has the row too.
    count = 4;
    auto plain = Open(false);
    ids.clear();
    for (NCaptionButton* button : plain->captionButtons) ids.push_back(NStringTestSupport::Utf8(button->id));
    EXPECT_EQ(ids, (std::vector<std::string>{"Random", "presetbutton", "presetprevious", "presetnext"}));
}

}  // namespace
