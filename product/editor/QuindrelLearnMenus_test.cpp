// The learn menus as the editor's buttons open them, clicked through the off-screen window system in the
// editor a host opens: a modulator's pencil (left or right button) and a right click on its button, a
// multiparameter's "Menu" pencil and a right click on its button. Each opens its own container's menu, a
// choice made with the keys starts learning, and the same click while learning ends it without a menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/menus/NMenu.h"
#include "core/NRandom.h"
#include "core/threads/NLock.h"
#include "gui/control/NKeyCodes.h"
#include "editor/multiparameters/NModulatorsMenu.h"
#include "plugin/modulation/NModulationLocks.h"
#include "plugin/modulation/controllers/NMultiParameter.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "product/editor/NOrvendelEditorLinks.h"
#include "product/editor/QuindrelEditorTestSupport.h"

namespace {

using NStringTestSupport::Utf8;

class QuindrelLearnMenus : public QuindrelEditorFixture {
protected:
    void SetUp() override { StartSession("qd-learn-menus"); }

    // A click on control through its window, at the middle of its top edge (a modulator button holds its
    // switch at the left and its pencil at the right, a multiparameter button its value control at the
    // bottom): left, or right when right.
    void ClickOn(NControl* control, bool right) {
        // A press just after a menu was hidden would be swallowed as part of its closing click.
        system->AdvanceClock(1000);
        const int32_t x = control->windowX + control->width / 2;
        const int32_t y = control->windowY + std::min(3, control->height / 2);
        NGuiTestSupport::Mouse(*system, control->topWindow, right ? NSystemEvent::RightDown : NSystemEvent::LeftDown, x,
                               y, right ? NSystemEvent::RightButton : NSystemEvent::LeftButton);
        NGuiTestSupport::Mouse(*system, control->topWindow, right ? NSystemEvent::RightUp : NSystemEvent::LeftUp, x, y);
        Settle();
    }
    // Home, Down row times, then Enter, on the menu's window.
    void ChooseRow(NMenu* menu, int32_t row) {
        ASSERT_NE(menu, nullptr);
        NGuiTestSupport::Key(*system, menu, NKeyCode::Home);
        for (int32_t i = 0; i < row; ++i) NGuiTestSupport::Key(*system, menu, NKeyCode::Down);
        NGuiTestSupport::Key(*system, menu, NKeyCode::Enter);
        Settle();
    }
    static bool Shown(const NMenu* menu) { return menu != nullptr && menu->GetFlag(NControlFlag::WindowShown); }
};

TEST_F(QuindrelLearnMenus, TheButtonsOpenTheirContainersMenuAndEndLearning) {
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    NLearnMenus& menus = plugin->EditorLinks().learnMenus;
    NModulatorEditorSlots& slots = parts->modulatorSlots;
    NMultiParameterControls& multi = parts->multiParameterControls;
    auto multiMenuButton = [&](int32_t m) {
        return static_cast<NButton*>(QuindrelFindControl(multi.buttons[m], NString(u"Menu")));
    };

    struct Case {
        const char* name;
        std::function<NControl*()> button;
        bool right;
        bool modulator;  // a modulator's, else a multiparameter's
        int32_t index;
        int32_t row;  // 0 "Learn", 1 "Clear & Learn"
    };
    const Case cases[] = {
        {"modulator pencil", [&] { return slots.menuButtons[2]; }, false, true, 2, 0},
        {"modulator pencil, right", [&] { return slots.menuButtons[0]; }, true, true, 0, 1},
        {"modulator button, right", [&] { return slots.modulatorButtons[1]; }, true, true, 1, 0},
        {"multiparameter pencil", [&] { return multiMenuButton(3); }, false, false, 3, 1},
        {"multiparameter pencil, right", [&] { return multiMenuButton(0); }, true, false, 0, 0},
        {"multiparameter button, right", [&] { return multi.buttons[2]; }, true, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NControl* button = c.button();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsVisibleOnScreen());
        NLearnMenu* own = c.modulator ? &menus.modulatorMenus[c.index] : &menus.multiParameterMenus[c.index];
        NParameterToEditListBase& container = c.modulator
                                                  ? static_cast<NParameterToEditListBase&>(plugin->modulators[c.index])
                                                  : plugin->multiParameters[c.index];
        ClickOn(button, c.right);
        ASSERT_TRUE(Shown(own->Menu()));
        for (const NLearnMenu& other : menus.modulatorMenus) {
            if (&other == own) continue;
            EXPECT_FALSE(Shown(other.Menu()));
        }
        for (const NLearnMenu& other : menus.multiParameterMenus) {
            if (&other == own) continue;
            EXPECT_FALSE(Shown(other.Menu()));
        }
        ChooseRow(own->Menu(), c.row);
        EXPECT_FALSE(Shown(own->Menu()));
        EXPECT_TRUE(container.recording);
        EXPECT_EQ(container.replaceOnRecord, c.row == 1);
        if (c.modulator) {
            EXPECT_EQ(Utf8(slots.modulatorButtons[c.index]->GetContent()->GetText()), "REC");
        }

        // The same click again ends learning and opens nothing.
        NMenu* first = own->Menu();
        ClickOn(button, c.right);
        EXPECT_FALSE(container.recording);
        EXPECT_EQ(own->Menu(), first);
        EXPECT_FALSE(Shown(first));
        if (c.modulator) {
            EXPECT_EQ(Utf8(slots.modulatorButtons[c.index]->GetContent()->GetText()),
                      "Modulator " + std::to_string(c.index + 1));
        }
    }
}

// Enter on a focused modulator pencil opens that modulator's learn menu, on a focused modulator button its
// editor, and on the focused "LFOMenu" button the modulators menu, as a click does.
TEST_F(QuindrelLearnMenus, EnterOnTheModulatorButtonsActsAsAClick) {
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    NModulatorEditorSlots& slots = parts->modulatorSlots;
    NLearnMenus& menus = plugin->EditorLinks().learnMenus;

    slots.menuButtons[1]->SetFocus();
    NGuiTestSupport::Key(*system, slots.menuButtons[1]->topWindow, NKeyCode::Enter);
    Settle();
    EXPECT_TRUE(Shown(menus.modulatorMenus[1].Menu()));
    EXPECT_FALSE(Shown(menus.modulatorMenus[0].Menu()));
    EXPECT_EQ(slots.OpenEditor(1), nullptr);  // the pencil's Enter stays with the pencil
    NGuiTestSupport::Key(*system, menus.modulatorMenus[1].Menu(), NKeyCode::Escape);
    Settle();

    ASSERT_EQ(slots.OpenEditor(3), nullptr);
    slots.modulatorButtons[3]->SetFocus();
    NGuiTestSupport::Key(*system, slots.modulatorButtons[3]->topWindow, NKeyCode::Enter);
    Settle();
    EXPECT_NE(slots.OpenEditor(3), nullptr);

    NModulatorsMenu& modulatorsMenu = plugin->EditorLinks().modulatorsMenu;
    ASSERT_FALSE(Shown(modulatorsMenu.menu.Get()));
    slots.modulatorsMenuButton->SetFocus();
    NGuiTestSupport::Key(*system, slots.modulatorsMenuButton->topWindow, NKeyCode::Enter);
    Settle();
    ASSERT_TRUE(Shown(modulatorsMenu.menu.Get()));
    NGuiTestSupport::Key(*system, modulatorsMenu.menu.Get(), NKeyCode::Escape);
    Settle();
}

// Enter on a focused multiparameter pencil opens its learn menu; the row chosen starts learning and the
// button reads "REC"; Enter again ends learning and the button shows its name again, as on the screen.
TEST_F(QuindrelLearnMenus, EnterOnAMultiParameterPencilStartsAndEndsLearning) {
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    NMultiParameterControls& multi = parts->multiParameterControls;
    NLearnMenu& own = plugin->EditorLinks().learnMenus.multiParameterMenus[0];
    auto* pencil = static_cast<NButton*>(QuindrelFindControl(multi.buttons[0], NString(u"Menu")));
    ASSERT_NE(pencil, nullptr);
    NControl* window = pencil->topWindow;
    const auto picture = [&] {
        NBitmap* buffer = system->GetBackBuffer(window);
        const auto* bytes = reinterpret_cast<const uint8_t*>(buffer->Pixels());
        return std::vector<uint8_t>(bytes, bytes + size_t(buffer->Size().x) * size_t(buffer->Size().y) * 4);
    };
    for (int32_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        pencil->SetFocus();
        Settle();
        NGuiTestSupport::Key(*system, window, NKeyCode::Enter);
        Settle();
        NMenu* menu = own.Menu();
        ASSERT_TRUE(Shown(menu));
        const NRect r = menu->GetItemRect(row);
        const int32_t x = menu->windowX + (r.left + r.right) / 2, y = menu->windowY + (r.top + r.bottom) / 2;
        NGuiTestSupport::Mouse(*system, menu, NSystemEvent::MouseMove, x, y);
        NGuiTestSupport::Click(*system, menu, x, y);
        Settle();
        EXPECT_TRUE(plugin->multiParameters[0].recording);
        EXPECT_EQ(Utf8(multi.buttons[0]->GetContent()->GetText()), "REC");
        pencil->SetFocus();
        Settle();
        const std::vector<uint8_t> learning = picture();
        NGuiTestSupport::Key(*system, window, NKeyCode::Enter);
        Settle();
        EXPECT_FALSE(plugin->multiParameters[0].recording);
        EXPECT_FALSE(Shown(own.Menu()));
        EXPECT_EQ(Utf8(multi.buttons[0]->GetContent()->GetText()), "Multiparameter 1");
        EXPECT_NE(picture(), learning);
    }
}

// A modulator learning takes what the user moves in the band graph, as it takes what the user turns in a band
// panel: a crossover dragged with the left button, and a band's gain stepped with the wheel (which also sends
// the band's panorama).
TEST_F(QuindrelLearnMenus, ALearningModulatorTakesWhatTheBandGraphMoves) {
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    NMultiBandEditor* contents = MultiBandContents();
    ASSERT_NE(contents, nullptr);
    NGraphEditor& bands = *contents->bandEditor;
    NMultiBandBandGraph& graph = contents->bandGraph;
    ASSERT_EQ(graph.borders.Count(), 2);
    const int32_t y = bands.windowY + (bands.plotRect.top + bands.plotRect.bottom) / 2;
    const int32_t border = bands.windowX + static_cast<int32_t>(graph.BorderPixel(0));
    const int32_t band2 = bands.windowX + static_cast<int32_t>((graph.IntervalLeft(1) + graph.IntervalRight(1)) / 2);

    struct Case {
        const char* name;
        std::function<void()> gesture;
        std::vector<std::string> learned;
    };
    const Case cases[] = {
        {"crossover dragged",
         [&] {
             NGuiTestSupport::Mouse(*system, bands.topWindow, NSystemEvent::LeftDown, border, y,
                                    NSystemEvent::LeftButton);
             NGuiTestSupport::Mouse(*system, bands.topWindow, NSystemEvent::MouseMove, border + 20, y,
                                    NSystemEvent::LeftButton);
             NGuiTestSupport::Mouse(*system, bands.topWindow, NSystemEvent::LeftUp, border + 20, y);
         },
         {"Band limit 1"}},
        {"gain stepped",
         [&] {
             // The wheel acts where the pointer is.
             NGuiTestSupport::Mouse(*system, bands.topWindow, NSystemEvent::MouseMove, band2, y);
             NGuiTestSupport::Mouse(*system, bands.topWindow, NSystemEvent::Wheel, band2, y, 0, 240);
         },
         {"Band gain 2", "Band panorama 2"}},
    };
    NLFO& modulator = plugin->modulators[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickOn(parts->modulatorSlots.menuButtons[1], false);
        ChooseRow(plugin->EditorLinks().learnMenus.modulatorMenus[1].Menu(), 1);  // "Clear & Learn"
        ASSERT_TRUE(modulator.recording);
        c.gesture();
        Settle();
        std::vector<std::string> learned;
        for (int32_t i = 0; i < modulator.TargetCount(); ++i)
            if (!modulator.TargetAt(i).placeholder) learned.push_back(Utf8(modulator.TargetAt(i).parameterID));
        EXPECT_EQ(learned, c.learned);
        ClickOn(parts->modulatorSlots.menuButtons[1], false);
        EXPECT_FALSE(modulator.recording);
    }
}

// "Randomize" in the modulators menu, chosen with the keys, switches modulators on with new targets; a modulator
// it switches on that was off does not put back the values its old targets had when it was last on: what the user
// set since stays.
TEST_F(QuindrelLearnMenus, RandomizeInTheModulatorsMenuKeepsWhatTheUserSetSince) {
    ASSERT_NE(OpenEditor(), nullptr);
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    const int32_t parameter = plugin->FindParameterByID(NString("Dry/wet"));
    ASSERT_GE(parameter, 0);
    // Modulator 1 (off) moved the parameter when it was last on, from 0.2.
    NLFO& modulator = plugin->modulators[0];
    ASSERT_FALSE(modulator.IsOn());
    {
        NSynchronizerHolder hold(GetModulatorLock());
        modulator.TargetAt(0).parameterIndex = parameter;
        modulator.TargetAt(0).parameterID = plugin->GetParameterID(parameter);
        modulator.TargetAt(0).enabled = true;
        modulator.TargetAt(0).restoreValue = 0.2;
    }
    ASSERT_TRUE(plugin->SetParameter(parameter, 0.7, false));
    const double set = plugin->GetParameter(parameter);
    // A draw that switches at least one modulator on.
    uint32_t seed = 0;
    for (;; ++seed) {
        SetRandomState(seed);
        if ((NextRandom() & 3) != 0) break;
    }
    SetRandomState(seed);

    NModulatorsMenu& menu = plugin->EditorLinks().modulatorsMenu;
    NModulatorEditorSlots& slots = parts->modulatorSlots;
    slots.modulatorsMenuButton->SetFocus();
    NGuiTestSupport::Key(*system, slots.modulatorsMenuButton->topWindow, NKeyCode::Enter);
    Settle();
    ASSERT_TRUE(Shown(menu.menu.Get()));
    ChooseRow(menu.menu.Get(), 1);  // "Randomize"
    EXPECT_TRUE(modulator.IsOn());
    EXPECT_DOUBLE_EQ(plugin->GetParameter(parameter), set);
}

}  // namespace
