// The ABCD morphing and the random button on the real plug-in and the off-screen window system: the
// blend of slots A to D, the morphing window's mouse handling, the Morph command's keep/undo and slot
// move, the random button's snapshot undo, damaged slot settings, and the "Auto" button's keys.
#include "product/editor/NOrvendelMorphCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/tabs/NSelector.h"
#include "core/text/NStringTestSupport.h"

#include "core/NException.h"
#include "core/NRandom.h"
#include "controls/content/NStatic.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/NProgressWindow.h"
#include "editor/header/NEditorHeader.h"
#include "editor/morph/NABCDEditor.h"
#include "editor/morph/NABCDMorph.h"
#include "editor/morph/NMorphCommands.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NStyleTypes.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "presets/PresetsTestSupport.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "product/editor/NOrvendelEditor.h"
#include "product/editor/QuindrelEditorTestSupport.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/NModulationLocksTestSupport.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;

// The parameters the tests morph and each slot's values of them (A to D, then the live settings of E).
constexpr int32_t orvendelMorphParameterCount = 3;
constexpr double orvendelMorphValues[5][orvendelMorphParameterCount] = {
    {0.1, 0.9, 0.2}, {0.5, 0.3, 0.8}, {0.7, 0.1, 0.4}, {0.9, 0.6, 0.0}, {0.25, 0.5, 0.75}};

class OrvendelMorphTest : public ::testing::Test {
protected:
    OrvendelMorphTest() : session(new NTestStyle), system(session.System()) {}
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-morph-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
        configuration = NPluginConfiguration(root, NString("Orvendel Quindrel"));
        OrvendelEditorSeams().documentation = [](const NString&) { return NString(); };
        InstallMorphCommands();
        plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
        ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        // Parameters that a slot keeps exactly: the first few that survive a round trip through a slot.
        for (int32_t i = 0; i < plugin->GetParameterCount() && found < orvendelMorphParameterCount; ++i) {
            const double before = plugin->GetParameter(i);
            const double probe = before < 0.5 ? 0.75 : 0.25;
            plugin->SetParameter(i, probe, false);
            NXMLItem item(NString("Settings"));
            plugin->StoreSettings(NStorage{true, &item});
            plugin->SetParameter(i, before, false);
            plugin->StoreSettings(NStorage{false, &item});
            const bool kept = std::fabs(plugin->GetParameter(i) - probe) < 1e-9;
            plugin->SetParameter(i, before, false);
            if (kept) parameters[found++] = i;
        }
        ASSERT_EQ(found, orvendelMorphParameterCount);
    }
    void TearDown() override {
        if (plugin != nullptr) plugin->BeforeEditorDeletion();
        window.reset();
        plugin.reset();
        OrvendelEditorSeams() = savedSeams;
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    NEditorHeader& Build() {
        window = MakeWindow(u"editor", 0, 0, 700, 500);
        plugin->BuildEditorContents(window.get());
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        return *plugin->EditorHeader();
    }
    void Switch(int32_t slot) {
        plugin->RequestPreset(slot);
        plugin->OnChangePreset();
        ASSERT_EQ(plugin->PresetSlots().Current(), slot);
    }
    void SetLive(const double (&values)[orvendelMorphParameterCount]) {
        for (int32_t k = 0; k < orvendelMorphParameterCount; ++k) plugin->SetParameter(parameters[k], values[k], false);
    }
    // Slots A to D with their values, then slot `current` live (E: its own values).
    void FillSlots(int32_t current) {
        for (int32_t s = 0; s < 4; ++s) {
            Switch(s);
            SetLive(orvendelMorphValues[s]);
        }
        Switch(current == 3 ? 0 : 3);
        Switch(current);
        if (current == 4) SetLive(orvendelMorphValues[4]);
    }
    void ExpectLive(const double (&values)[orvendelMorphParameterCount], const char* what) {
        SCOPED_TRACE(what);
        for (int32_t k = 0; k < orvendelMorphParameterCount; ++k)
            EXPECT_NEAR(plugin->GetParameter(parameters[k]), values[k], 1e-9) << k;
    }
    void ExpectLiveMix(double x, double y) {
        double mixed[orvendelMorphParameterCount];
        for (int32_t k = 0; k < orvendelMorphParameterCount; ++k) {
            const double corner[4] = {orvendelMorphValues[0][k], orvendelMorphValues[1][k], orvendelMorphValues[2][k],
                                      orvendelMorphValues[3][k]};
            mixed[k] = NABCDMorph::Mix(corner, x, y);
        }
        ExpectLive(mixed, "mix");
    }
    static NABCDEditor* OpenEditor() {
        for (NControl* w : NWindows::Root()->topLevelWindows)
            if (auto* editor = dynamic_cast<NABCDEditor*>(w)) return editor;
        return nullptr;
    }
    static NMessageDialogWindow* OpenQuestion() {
        for (NControl* w : NWindows::Root()->topLevelWindows)
            if (auto* box = dynamic_cast<NMessageDialogWindow*>(w);
                box != nullptr && box->GetFlag(NControlFlag::WindowShown))
                return box;
        return nullptr;
    }
    void MorphWithOk(int32_t slot, bool yes, size_t steps);
    // A mouse event at (x, y) of the editor's square.
    void SquareMouse(NABCDEditor& editor, uint32_t type, int32_t x, int32_t y) {
        Mouse(system, &editor, type, editor.square->windowX + x, editor.square->windowY + y,
              type == NSystemEvent::LeftUp ? 0 : NSystemEvent::LeftButton);
        ASSERT_TRUE(Drain(system));
    }

    Session session;
    NWindowSystemOffscreen& system;
    NString root;
    NPluginConfiguration configuration{NString("unused")};
    // The product's seams as its start-up filled them, put back after each test.
    NOrvendelEditorSeams savedSeams = OrvendelEditorSeams();
    std::unique_ptr<NOrvendelAudioEffectPlugin> plugin;
    std::unique_ptr<NWindow> window;
    int32_t parameters[orvendelMorphParameterCount] = {};
    int32_t found = 0;
};

// The blend is bilinear: each corner gives its own value, the centre the mean of all four.
TEST(ABCDMorphMix, IsBilinear) {
    const double corner[4] = {0.0, 1.0, 0.2, 0.6};
    const struct {
        double x, y, expected;
    } cases[] = {{0, 0, 0.0},      {1, 0, 1.0},   {0, 1, 0.2},         {1, 1, 0.6},
                 {0.5, 0.5, 0.45}, {0.5, 0, 0.5}, {0.25, 0.75, 0.2875}};
    for (const auto& c : cases) EXPECT_NEAR(NABCDMorph::Mix(corner, c.x, c.y), c.expected, 1e-12) << c.x << "," << c.y;
}

// The corner table holds each slot's values, building it leaves the live settings as they were, the
// blend lands on the parameters and Restore undoes it.
TEST_F(OrvendelMorphTest, MorphBlendsTheFourSlots) {
    FillSlots(4);
    NXMLItem corners[4];
    for (int32_t c = 0; c < 4; ++c) plugin->CopyPresetSlot(c, corners[c]);
    const NXMLItem* const pointers[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
    NABCDMorph morph(*plugin, pointers);
    ExpectLive(orvendelMorphValues[4], "after construction");
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t k = 0; k < orvendelMorphParameterCount; ++k)
            EXPECT_NEAR(morph.CornerValue(parameters[k], c), orvendelMorphValues[c][k], 1e-9);
    const struct { double x, y; } positions[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.5}, {0.2, 0.7}};
    for (const auto& p : positions) {
        morph.Apply(p.x, p.y);
        ExpectLiveMix(p.x, p.y);
    }
    morph.Restore();
    ExpectLive(orvendelMorphValues[4], "restored");
}

// A move of the point writes the parameters under the processing lock, which the blocks wait on: nothing is
// allocated while it is held, also when recording modulators and multiparameters learn the moved parameters.
TEST_F(OrvendelMorphTest, ApplyingAllocatesNothingWhileTheProcessingLockIsHeld) {
    FillSlots(4);
    NXMLItem corners[4];
    for (int32_t c = 0; c < 4; ++c) plugin->CopyPresetSlot(c, corners[c]);
    const NXMLItem* const pointers[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
    NABCDMorph morph(*plugin, pointers);
    NLFO& learning = plugin->modulators[1];
    NMultiParameter& learningToo = plugin->multiParameters[2];
    learning.StartRecording(true);
    learningToo.StartRecording(true);
    NSynchronizer* processing = plugin->NAudioPlugin::ProcessingLock();
    for (const double x : {0.25, 0.75}) {
        SCOPED_TRACE(x);
        NModulationLocksTestSupport::HeldLockAllocations held;
        morph.Apply(x, 0.5);
        EXPECT_GT(held.TakesOf(processing), 0);
        EXPECT_EQ(held.CountWhileHolding(processing), 0);
        ExpectLiveMix(x, 0.5);
    }
    for (NParameterToEditListBase* list :
         {static_cast<NParameterToEditListBase*>(&learning), static_cast<NParameterToEditListBase*>(&learningToo)}) {
        std::vector<NParameterToEditListBase::TargetRow> rows;
        list->CopyTargetRows(rows);
        for (int32_t k = 0; k < orvendelMorphParameterCount; ++k) {
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
                return row.parameterIndex == parameters[k];
            })) << parameters[k];
        }
    }
    learning.StopRecording();
    learningToo.StopRecording();
}

// Slots nobody changed hold the initial settings: blending them changes no parameter.
TEST_F(OrvendelMorphTest, UntouchedSlotsChangeNothing) {
    NXMLItem corners[4];
    for (int32_t c = 0; c < 4; ++c) plugin->CopyPresetSlot(c, corners[c]);
    const NXMLItem* const pointers[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
    std::vector<double> before;
    for (int32_t i = 0; i < plugin->GetParameterCount(); ++i) before.push_back(plugin->GetParameter(i));
    NABCDMorph morph(*plugin, pointers);
    morph.Apply(0.3, 0.6);
    for (int32_t i = 0; i < plugin->GetParameterCount(); ++i)
        EXPECT_NEAR(plugin->GetParameter(i), before[i], 1e-5) << i;
}

// A missing slot is refused and the live settings stay as they were, though the slots before it were
// already read; slot settings a state may hand in with values out of range or unreadable give corner
// values inside 0..1 only.
TEST_F(OrvendelMorphTest, DamagedSlotSettings) {
    FillSlots(4);
    NXMLItem corners[4];
    for (int32_t c = 0; c < 4; ++c) plugin->CopyPresetSlot(c, corners[c]);
    {
        const NXMLItem* const pointers[4] = {&corners[0], &corners[1], nullptr, &corners[3]};
        EXPECT_THROW(NABCDMorph morph(*plugin, pointers), NException);
        ExpectLive(orvendelMorphValues[4], "refused");
    }
    for (const char* bad : {"nan", "1e999", "-5", "7", "x", ""}) {
        SCOPED_TRACE(bad);
        NXMLItem damaged;
        damaged.CopyFrom(corners[2]);
        for (int32_t k = 0; k < corners[2].AttributeCount(); ++k)
            damaged.SetAttribute(corners[2].AttributeAt(k).name, NString(bad));
        const NXMLItem* const pointers[4] = {&corners[0], &corners[1], &damaged, &corners[3]};
        NABCDMorph morph(*plugin, pointers);
        ExpectLive(orvendelMorphValues[4], "after construction");
        for (int32_t i = 0; i < morph.ParameterCount(); ++i) {
            const double v = morph.CornerValue(i, 2);
            EXPECT_TRUE(std::isfinite(v) && v >= 0.0 && v <= 1.0) << i << " " << v;
        }
    }
}

// The Morph command's window starts at the current slot's corner (C); a click beside the point moves it
// there and applies the blend, a drag beyond the square stops at its edge, a release over the button row
// ends the drag, and Cancel puts back the settings the plug-in had when Morph was pressed.
TEST_F(OrvendelMorphTest, MorphWindowDragsAndCancelRestores) {
    FillSlots(2);
    Build();
    NABCDEditor* shown = nullptr;
    int32_t size = 0;
    {
        Script script(system, {[&] {
                          WakeOnExit wake{system};
                          shown = OpenEditor();
                          ASSERT_NE(shown, nullptr);
                          EXPECT_EQ(shown->x, 0.0);
                          EXPECT_EQ(shown->y, 1.0);
                          NABCDEditor::Square& sq = *shown->square;
                          size = sq.clientRect.right - sq.clientRect.left;
                          ASSERT_GT(size, 100);
                          // Inside the point box: the point stays, a drag starts.
                          SquareMouse(*shown, NSystemEvent::LeftDown, sq.PointX() + 5, sq.PointY() - 5);
                          EXPECT_EQ(shown->x, 0.0);
                          EXPECT_EQ(shown->y, 1.0);
                          EXPECT_TRUE(shown->dragging);
                          EXPECT_EQ(sq.GetCursorAt(0, 0), static_cast<int32_t>(NStdCursor::Hollow));
                          // Far beyond the top right: the point keeps its grab offset, clamped to B.
                          SquareMouse(*shown, NSystemEvent::MouseMove, size * 3, -size);
                          EXPECT_EQ(shown->x, 1.0);
                          EXPECT_EQ(shown->y, 0.0);
                          ExpectLive(orvendelMorphValues[1], "at B");
                          // Released over the button row, outside the square.
                          Mouse(system, shown, NSystemEvent::LeftUp, 5, shown->clientRect.bottom - 2);
                          ASSERT_TRUE(Drain(system));
                          EXPECT_FALSE(shown->dragging);
                          SquareMouse(*shown, NSystemEvent::MouseMove, 20, 20);
                          EXPECT_EQ(shown->x, 1.0);
                          // A click beside the point puts its centre under the pointer.
                          const int32_t cx = (sq.clientRect.left + sq.clientRect.right) / 2;
                          const int32_t cy = (sq.clientRect.top + sq.clientRect.bottom) / 2;
                          SquareMouse(*shown, NSystemEvent::LeftDown, cx, cy);
                          EXPECT_EQ(sq.PointX(), cx);
                          EXPECT_EQ(sq.PointY(), cy);
                          EXPECT_NEAR(shown->x, 0.5, 0.02);
                          ExpectLiveMix(shown->x, shown->y);
                          SquareMouse(*shown, NSystemEvent::LeftUp, cx, cy);
                          EXPECT_EQ(sq.GetCursorAt(sq.windowX + cx, sq.windowY + cy),
                                    static_cast<int32_t>(NStdCursor::Move));
                          NWindow::Cancel(shown);
                      }});
        OrvendelEditorSeams().onMorph(*plugin);
        EXPECT_EQ(script.Done(), 1u);
    }
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(OpenEditor(), nullptr);
    ExpectLive(orvendelMorphValues[2], "cancelled");
    EXPECT_EQ(plugin->PresetSlots().Current(), 2);
}

// OK keeps the blend. With one of A to D current the command asks whether to move to E: Yes makes E
// current and selected without touching C, No leaves the blend to C; with F current nothing is asked.
void OrvendelMorphTest::MorphWithOk(int32_t slot, bool yes, size_t steps) {
    FillSlots(slot);
    NEditorHeader& header = Build();
    double x = -1, y = -1;
    bool asked = false;
    {
        Script script(system, {[&] {
                                   WakeOnExit wake{system};
                                   NABCDEditor* shown = OpenEditor();
                                   ASSERT_NE(shown, nullptr);
                                   NABCDEditor::Square& sq = *shown->square;
                                   SquareMouse(*shown, NSystemEvent::LeftDown, sq.clientRect.left + 40,
                                               sq.clientRect.top + 60);
                                   SquareMouse(*shown, NSystemEvent::LeftUp, 0, 0);
                                   EXPECT_FALSE(shown->dragging);
                                   x = shown->x;
                                   y = shown->y;
                                   NWindow::Close(shown, 1);
                               },
                               [&] {
                                   WakeOnExit wake{system};
                                   NMessageDialogWindow* box = OpenQuestion();
                                   ASSERT_NE(box, nullptr);
                                   asked = true;
                                   NWindow::Close(box, static_cast<int32_t>(yes ? NModalValue::Yes : NModalValue::No));
                               }});
        OrvendelEditorSeams().onMorph(*plugin);
        EXPECT_EQ(script.Done(), steps);
    }
    ASSERT_GT(x, 0.0);
    ExpectLiveMix(x, y);
    EXPECT_EQ(asked, steps == 2);
    const int32_t expected = yes ? 4 : slot;
    EXPECT_EQ(plugin->PresetSlots().Current(), expected);
    EXPECT_EQ(plugin->PresetSlots().Requested(), expected);
    EXPECT_EQ(header.activePresetSlot, expected);
    // Away and back: the current slot kept the blend; with Yes, C still holds its own settings.
    Switch(0);
    Switch(expected);
    ExpectLiveMix(x, y);
    if (yes) {
        Switch(2);
        ExpectLive(orvendelMorphValues[2], "C kept");
    }
}

TEST_F(OrvendelMorphTest, MorphOkWithSlotCAndYesMovesToE) { MorphWithOk(2, true, 2); }
TEST_F(OrvendelMorphTest, MorphOkWithSlotCAndNoKeepsC) { MorphWithOk(2, false, 2); }
TEST_F(OrvendelMorphTest, MorphOkWithSlotFAsksNothing) { MorphWithOk(5, false, 1); }

// The question goes by the slot current when the window closes: a host's program change to F while it is
// open leaves nothing to ask.
TEST_F(OrvendelMorphTest, MorphOkAfterAProgramChangeToFAsksNothing) {
    FillSlots(2);
    Build();
    bool asked = false;
    {
        Script script(system, {[&] {
                                   WakeOnExit wake{system};
                                   NABCDEditor* shown = OpenEditor();
                                   ASSERT_NE(shown, nullptr);
                                   plugin->ProcessProgramChange(0, 0.0, 0, 5);
                                   plugin->ProcessUpdate();
                                   NWindow::Close(shown, 1);
                               },
                               [&] {
                                   WakeOnExit wake{system};
                                   NMessageDialogWindow* box = OpenQuestion();
                                   asked = box != nullptr;
                                   if (box != nullptr) NWindow::Close(box, static_cast<int32_t>(NModalValue::Yes));
                               }});
        OrvendelEditorSeams().onMorph(*plugin);
        EXPECT_EQ(script.Done(), 1u);
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(plugin->PresetSlots().Current(), 5);
}

// The random button through the installed command: Shift before any randomization does nothing; a click
// changes the settings, Shift-click puts them back once; Ctrl moves each parameter by at most 0.1.
TEST_F(OrvendelMorphTest, RandomButtonRandomizesAndUndoesOnce) {
    Build();
    FillSlots(4);
    auto values = [&] {
        std::vector<double> v;
        for (int32_t i = 0; i < plugin->GetParameterCount(); ++i) v.push_back(plugin->GetParameter(i));
        return v;
    };
    const std::vector<double> before = values();
    auto click = [&](uint8_t modifiers) {
        system.SetInputState(modifiers);
        OrvendelEditorSeams().onRandom(*plugin);
        system.SetInputState(0);
    };
    click(NSystemEvent::Shift);
    EXPECT_EQ(values(), before);
    click(0);
    const std::vector<double> randomized = values();
    EXPECT_NE(randomized, before);
    EXPECT_TRUE(plugin->randomSnapshotSet);
    click(NSystemEvent::Shift);
    ExpectLive(orvendelMorphValues[4], "undone");
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(values()[i], before[i], 1e-9)
            << i << " " << NStringTestSupport::Utf8(plugin->GetParameterID(int32_t(i)));
    plugin->SetParameter(parameters[0], 0.6, false);
    click(NSystemEvent::Shift);
    EXPECT_NEAR(plugin->GetParameter(parameters[0]), 0.6, 1e-9);

    const std::vector<double> start = values();
    click(NSystemEvent::Ctrl);
    EXPECT_NE(values(), start);
    click(NSystemEvent::Shift);
    EXPECT_EQ(values(), start);
}

// Which randomization a click runs, by modifiers, smart result and active presets; every click but Shift
// takes a snapshot that Shift restores.
TEST_F(OrvendelMorphTest, RandomButtonChoosesItsRandomization) {
    std::string log;
    NRandomButtonLink link;
    link.plugin = plugin.get();
    link.snapshot = &plugin->randomSnapshot;
    link.snapshotSet = &plugin->randomSnapshotSet;
    int32_t smart = 0;
    link.generateRandomSettings = [&](double a) { log += "full " + std::to_string(a).substr(0, 3) + ";"; };
    link.generateRandomSettingsSmart = [&] {
        log += "smart;";
        return smart;
    };
    link.generateRandomSettingsForMultiParameters = [&](double a) {
        log += "multi " + std::to_string(a).substr(0, 3) + ";";
    };
    const struct {
        uint8_t modifiers;
        int32_t smart;
        uint32_t state;  // of the shared generator before the click
        bool activePresets;
        const char* expected;
    } cases[] = {
        {NSystemEvent::Ctrl, 0, 1, false, "full 0.1;"},
        {NSystemEvent::Alt, 0, 1, false, "full 1.0;"},
        {0, 0, 1, false, "smart;full 1.0;"},
        {0, 65536, 0x41f0eceau, false, "smart;full 1.0;"},  // the draw's upper bits are all zero
        {0, 65536, 0xa0b4f641u, false, "smart;"},
        {0, 1, 0xa0b4f641u, false, "smart;full 1.0;"},
        {NSystemEvent::Ctrl, 65536, 1, true, "multi 0.1;"},
        {0, 65536, 1, true, "multi 1.0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        log.clear();
        smart = c.smart;
        SetRandomState(c.state);
        plugin->activePresets.clear();
        if (c.activePresets) {
            plugin->activePresets.push_back({NString("one"), NString()});
            plugin->activePresetEdit = false;
        } else {
            plugin->activePresetEdit = true;
        }
        plugin->randomSnapshotSet = false;
        plugin->SetParameter(parameters[0], 0.3, false);
        RunRandomButton(link, c.modifiers);
        EXPECT_EQ(log, c.expected);
        EXPECT_TRUE(plugin->randomSnapshotSet);
        plugin->SetParameter(parameters[0], 0.8, false);
        RunRandomButton(link, NSystemEvent::Shift);
        EXPECT_NEAR(plugin->GetParameter(parameters[0]), 0.3, 1e-9);
        EXPECT_FALSE(plugin->randomSnapshotSet);
    }
    plugin->activePresets.clear();
}

// The editor's "Auto" button reads the keys held at the click: alone it measures with the compensation
// switched on for the time, with Ctrl+Alt+Shift it runs over the presets (none here: the progress window
// opens and goes, nothing is measured) and leaves the compensation on.
TEST_F(OrvendelMorphTest, AutoButtonFollowsTheModifierKeys) {
    // Never the user's own presets: the run writes every preset back.
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    Build();
    ASSERT_NE(plugin->EditorParts(), nullptr);
    std::vector<int32_t> waits;
    std::vector<int32_t> cursors;  // the GUI's override cursor during each wait
    plugin->autoGainWait = [&](int32_t ms) {
        waits.push_back(ms);
        cursors.push_back(NWindows::Root()->applicationCursor);
    };
    plugin->automaticGainCompensation = false;
    plugin->EditorParts()->AutomaticGainCompensation();
    EXPECT_EQ(waits, std::vector<int32_t>{4000});
    EXPECT_EQ(cursors, std::vector<int32_t>{static_cast<int32_t>(NStdCursor::Wait)});
    EXPECT_EQ(NWindows::Root()->applicationCursor, -1) << "restored";
    EXPECT_FALSE(plugin->automaticGainCompensation);

    // With the compensation on the gain is corrected at once: no wait, no wait cursor.
    waits.clear();
    cursors.clear();
    plugin->automaticGainCompensation = true;
    plugin->EditorParts()->AutomaticGainCompensation();
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(NWindows::Root()->applicationCursor, -1);

    waits.clear();
    system.SetInputState(NSystemEvent::Ctrl | NSystemEvent::Alt | NSystemEvent::Shift);
    plugin->EditorParts()->AutomaticGainCompensation();
    system.SetInputState(0);
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(plugin->automaticGainCompensation);
    EXPECT_TRUE(Drain(system));
}

// Ctrl+Alt+Shift over a preset that cannot be loaded: the error box comes up while the progress window
// still exists (a plug-in's windows also close when they lose the focus, so whether it is still shown
// depends on the module's start), and the progress window is destroyed after the box was closed.
TEST_F(OrvendelMorphTest, PresetProcessingDestroysTheProgressWindowAfterItsErrorBox) {
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    NXMLItem document(plugin->Presets().Plugin.NewDocumentName());
    NXMLItem* broken = document.AddSubItem(NString("preset"));
    broken->SetAttribute(NString("name"), NString("broken"));
    broken->SetAttribute(NString("compressed"), NString("1"));
    broken->text = NString("00FF12");
    NPresetManagerBase::WritePresetDocument(document, plugin->Presets().Plugin.GetPresetFilePath());
    Build();
    plugin->autoGainWait = [](int32_t) {};
    NControl* autoButton = QuindrelFindControl(window.get(), NString(u"Auto"));
    ASSERT_NE(autoButton, nullptr);
    const auto progressExists = [] {
        for (NControl* w : NWindows::Root()->topLevelWindows)
            if (dynamic_cast<NProgressWindow*>(w) != nullptr) return true;
        return false;
    };
    bool progressDuringBox = false;
    {
        Script script(system, {[&] {
                          WakeOnExit wake{system};
                          NMessageDialogWindow* box = OpenQuestion();
                          ASSERT_NE(box, nullptr);
                          progressDuringBox = progressExists();
                          NWindow::Close(box, 1);
                      }});
        system.SetInputState(NSystemEvent::Ctrl | NSystemEvent::Alt | NSystemEvent::Shift);
        Click(system, window.get(), autoButton->windowX + 2, autoButton->windowY + 2);
        EXPECT_TRUE(Drain(system));
        system.SetInputState(0);
        EXPECT_EQ(script.Done(), 1u);
    }
    EXPECT_TRUE(progressDuringBox);
    EXPECT_FALSE(progressExists());
}

// The question names the current slot's letter and keeps its text's own spelling.
TEST(PresetMorphQuestionText, NamesTheCurrentSlot) {
    const std::string b = NStringTestSupport::Utf8(PresetMorphQuestion(1));
    EXPECT_EQ(b.rfind("Preset B is currently selected, which means", 0), 0u) << b;
    EXPECT_NE(b.find("<p><p><b>Would you like to select preset E, so that the ABCD settings will be preseved?"),
              std::string::npos);
    EXPECT_EQ(NStringTestSupport::Utf8(PresetMorphQuestion(3)).rfind("Preset D ", 0), 0u);
}

// A program change switches the slot (program modulo 8) and the open editor's selector follows at the
// next update without switching again.
TEST_F(OrvendelMorphTest, ProgramChangeMovesTheSelector) {
    NEditorHeader& header = Build();
    for (const auto& c : {std::pair<uint8_t, int32_t>{10, 2}, {0, 0}, {15, 7}}) {
        plugin->ProcessProgramChange(0, 0.0, 0, c.first);
        plugin->ProcessUpdate();
        EXPECT_EQ(plugin->PresetSlots().Current(), c.second);
        EXPECT_EQ(header.activePresetSlot, c.second);
        EXPECT_EQ(header.presetsSelector->GetSelected(), c.second);
    }
}

}  // namespace
