#include "editor/multiparameters/NModulatorsMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/menus/NMenu.h"
#include "controls/menus/NMenuItem.h"
#include "core/NRandom.h"
#include "core/threads/NLock.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/stml/NSTML.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationLocks.h"

namespace {

using namespace NGuiTestSupport;

// The standard icons and the texts of a rich-text row, in document order.
void NModulatorsMenuCollect(const NSTMLItem* item, std::vector<int32_t>& icons, NString& text) {
    if (auto* image = dynamic_cast<const NSTMLImage*>(item)) {
        if (image->kind == NSTMLImage::IconKind) icons.push_back(image->id);
    } else if (auto* paragraph = dynamic_cast<const NSTMLParagraph*>(item)) {
        for (const NSTMLParagraph::Run& run : paragraph->runs) {
            if (run.object)
                NModulatorsMenuCollect(run.object.get(), icons, text);
            else
                text = text + run.text;
        }
    } else if (auto* row = dynamic_cast<const NSTMLTableRow*>(item)) {
        for (const auto& cell : row->cells) NModulatorsMenuCollect(cell.get(), icons, text);
    } else if (auto* container = dynamic_cast<const NSTMLContainer*>(item)) {
        for (const auto& child : container->items) NModulatorsMenuCollect(child.get(), icons, text);
    }
}

// An adapter whose modulator 0 is on with a target (parameter 1) that has a restore value, and the menu
// over a shown editor window.
class NModulatorsMenuTest : public ::testing::Test {
protected:
    NModulatorsMenuTest() : session(new NTestStyle), system(session.System()), menu(adapter) {
        window = MakeWindow(u"Editor", 0, 0, 400, 300);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        menu.editorWindow = window.get();
        NLFO& m = adapter.modulators[0];
        {
            NSynchronizerHolder hold(GetModulatorLock());
            m.TargetAt(0).parameterIndex = 1;
            m.TargetAt(0).enabled = true;
            m.TargetAt(0).restoreValue = 0.125;
            SetSwitch(m.enabled, true);
            m.requestedOn = true;
        }
        // As a host sets it: with none of the plug-in's locks held.
        adapter.SetParameter(1, 0.9, true);
    }
    ~NModulatorsMenuTest() override {
        menu.menu.Reset();
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    std::vector<bool> OnStates() {
        std::vector<bool> out;
        for (NLFO& m : adapter.modulators) out.push_back(m.IsOn());
        return out;
    }

    NAdapterTestSupport::TestAdapter adapter;
    Session session;
    NWindowSystemOffscreen& system;
    NModulatorsMenu menu;
    std::unique_ptr<NWindow> window;
};

TEST_F(NModulatorsMenuTest, EntriesAndTheSwitchIcon) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        adapter.modulatorsEnabled = on;
        menu.ShowModulatorsMenu(nullptr);
        NMenu* shown = menu.menu.Get();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->GetCount(), 9);
        const int64_t values[] = {5, 2, 3, 0, 0, 10, 11, 12, 13};
        const int32_t icons[] = {on ? 48 : 47, 38, 38, 22, -1, 38, 38, 38, 38};
        for (int32_t i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            NMenuItem* item = shown->GetItemAt(i);
            EXPECT_EQ(static_cast<int64_t>(item->value), values[i]);
            EXPECT_EQ(item->IsEnabled(), i != 4);
            std::vector<int32_t> found;
            NString text;
            ASSERT_NE(item->content->GetSTML(), nullptr);
            NModulatorsMenuCollect(item->content->GetSTML(), found, text);
            if (icons[i] < 0)
                EXPECT_TRUE(found.empty());
            else
                EXPECT_EQ(found, std::vector<int32_t>{icons[i]});
        }
        std::vector<int32_t> found;
        NString text;
        NModulatorsMenuCollect(shown->GetItemAt(0)->content->GetSTML(), found, text);
        EXPECT_EQ(text, NString("Enable modulatorsEnables or disables the modulators."));
        NWindow::Close(shown, 2);
        ASSERT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
}

TEST_F(NModulatorsMenuTest, ADismissedMenuDoesNothingAndAChoiceRuns) {
    int32_t presets = 0;
    menu.showModulatorPresets = [&](NControl* owner) {
        EXPECT_EQ(owner, window.get());
        ++presets;
    };
    menu.ShowModulatorsMenu(nullptr);
    NWindow::Close(menu.menu.Get(), 2);
    ASSERT_TRUE(Drain(system));
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(presets, 0);
    EXPECT_TRUE(adapter.modulatorsEnabled);

    menu.ShowModulatorsMenu(nullptr);
    menu.menu->resultValue = NModulatorsMenu::PresetsCommand;
    NWindow::Close(menu.menu.Get(), 1);
    ASSERT_TRUE(Drain(system));
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(presets, 1);
}

// A shown menu replaced by the next one, or still shown when its owner goes, runs no command and reaches
// no half-destroyed owner (the sanitizer build sees a call into one).
TEST_F(NModulatorsMenuTest, AShownMenuIsReplacedOrDroppedWithoutItsCommand) {
    int32_t presets = 0;
    {
        NModulatorsMenu other(adapter);
        other.editorWindow = window.get();
        other.showModulatorPresets = [&](NControl*) { ++presets; };
        other.ShowModulatorsMenu(nullptr);
        other.menu->resultValue = NModulatorsMenu::PresetsCommand;
        other.ShowModulatorsMenu(nullptr);
        other.menu->resultValue = NModulatorsMenu::PresetsCommand;
    }
    ASSERT_TRUE(Drain(system));
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(presets, 0);
}

TEST_F(NModulatorsMenuTest, SwitchingOffRestoresAndOnChangesNothing) {
    menu.ExecuteCommand(NModulatorsMenu::EnableCommand);
    EXPECT_FALSE(adapter.modulatorsEnabled);
    EXPECT_DOUBLE_EQ(adapter.GetParameter(1), 0.125);
    adapter.SetParameter(1, 0.7, true);
    menu.ExecuteCommand(NModulatorsMenu::EnableCommand);
    EXPECT_TRUE(adapter.modulatorsEnabled);
    EXPECT_DOUBLE_EQ(adapter.GetParameter(1), 0.7);
}

TEST_F(NModulatorsMenuTest, RandomizeSwitchesOnTheFirstNAndNeverAll) {
    bool sawNone = false, sawThree = false;
    for (int32_t round = 0; round < 64; ++round) {
        menu.ExecuteCommand(NModulatorsMenu::RandomizeCommand);
        const std::vector<bool> on = OnStates();
        int32_t n = 0;
        while (n < 4 && on[n]) ++n;
        for (int32_t i = n; i < 4; ++i) EXPECT_FALSE(on[i]);
        EXPECT_LE(n, 3);
        sawNone = sawNone || n == 0;
        sawThree = sawThree || n == 3;
    }
    EXPECT_TRUE(sawNone);
    EXPECT_TRUE(sawThree);
}

TEST_F(NModulatorsMenuTest, RandomizeOnlyEnabledKeepsTheOthers) {
    SetSwitch(adapter.modulators[2].enabled, true);
    std::vector<int32_t> randomized;
    menu.randomizeModulator = [&](NLFO& m, NControl*) {
        randomized.push_back(static_cast<int32_t>(&m - adapter.modulators));
    };
    menu.ExecuteCommand(NModulatorsMenu::RandomizeEnabledCommand);
    EXPECT_EQ(randomized, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(OnStates(), (std::vector<bool>{true, false, true, false}));
    // The modulated parameter went back to its restore value first.
    EXPECT_DOUBLE_EQ(adapter.GetParameter(1), 0.125);

    // Without any modulator on, only the restore runs.
    for (NLFO& m : adapter.modulators) SetSwitch(m.enabled, false);
    randomized.clear();
    menu.ExecuteCommand(NModulatorsMenu::RandomizeEnabledCommand);
    EXPECT_TRUE(randomized.empty());
    EXPECT_EQ(OnStates(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(NModulatorsMenuTest, BandEntriesPassTheirKind) {
    std::vector<int32_t> kinds;
    for (int64_t v : {10, 11, 12, 13, 19}) menu.ExecuteCommand(v);  // a single band installs nothing: no effect
    menu.generateRandomBandModulation = [&](int32_t kind) { kinds.push_back(kind); };
    for (int64_t v : {10, 11, 12, 13, 19, 20, -1}) menu.ExecuteCommand(v);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 2, 3, 9}));
}

}  // namespace
