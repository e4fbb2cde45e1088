// Keyboard shortcuts of a tab set's page on the way of key events through a shown window: with the tab set
// focused, the tab set offers them the key before its own handler; with an edit inside the page focused,
// the edit goes first and the page's shortcuts get only what it leaves (typing never triggers one); with the
// focus on a control beside both the tab set and its pages, the page's shortcuts get what that control leaves.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/edit/NEdit.h"
#include "controls/tabs/NTabSet.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

// Receives a page's keyboard shortcuts.
class NTabSetKeyRoutingLog : public NEventTarget {
public:
    void OnShortcut(NOnKeyboardShortcutParams* params) { keys.push_back(params->key); }
    std::vector<int32_t> keys;
};

TEST(NTabSetKeyRouting, APagesShortcutsComeBeforeTheTabSetButAfterTheFocusedEdit) {
    constexpr uint32_t keyS = 'S';
    constexpr uint32_t keyF5 = 116;  // no control here uses it
    Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = MakeWindow(u"window", 0, 0, 400, 200);
    auto* tabSet = AddChild<NTabSet>(window.get(), u"tabs", 10, 10, 300, 24);
    tabSet->SetFlag(NControlFlag::AbsolutePosition);
    // The pages lie beside the tab set, as an editor lays them out.
    NControl* pages[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        pages[i] = AddChild<NPanel>(window.get(), u"page", 10, 40, 300, 100);
        pages[i]->SetFlag(NControlFlag::AbsolutePosition);
        tabSet->AddTab(NContentData::CreateSharedFromString(NString("t"), 24), pages[i], 60);
    }
    auto* edit = AddChild<NEdit>(pages[0], u"edit", 10, 10, 150, 24);
    edit->SetFlag(NControlFlag::AbsolutePosition);
    NTabSetKeyRoutingLog log;
    for (uint32_t key : {keyS, NKeyCode::Right, keyF5}) {
        NKeyboardShortcut shortcut;
        shortcut.key = int32_t(key);
        NEventBase::ConnectMember(&pages[0]->keyboardShortcuts, &log, &NTabSetKeyRoutingLog::OnShortcut, shortcut);
    }
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));

    struct Case {
        const char* name;
        bool tabSetFocused;  // else the edit
        uint32_t key;
        bool shortcut;       // the page's shortcut ran
        int32_t caretAfter;  // where the edit's caret is after the key (it starts at 1)
    };
    const Case cases[] = {
        {"S with the edit focused: typing", false, keyS, false, 1},
        {"Right with the edit focused: the caret moves", false, NKeyCode::Right, false, 2},
        {"F5 with the edit focused: the edit leaves it to the page", false, keyF5, true, 1},
        {"S with the tab set focused", true, keyS, true, 1},
        {"Right with the tab set focused: no tab change", true, NKeyCode::Right, true, 1},
        {"F5 with the tab set focused", true, keyF5, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetText(NString("abc"));
        edit->SetCaretPosition(1);
        if (c.tabSetFocused)
            window->focusedControl = tabSet;
        else
            edit->SetFocus();
        ASSERT_EQ(window->focusedControl, c.tabSetFocused ? static_cast<NControl*>(tabSet) : edit);
        log.keys.clear();
        NSystemEvent event;
        event.key = c.key;
        event.type = NSystemEvent::KeyDown;
        EXPECT_EQ(window->ProcessEvent(&event), 1);
        event.type = NSystemEvent::KeyUp;
        EXPECT_EQ(window->ProcessEvent(&event), 1) << "the release is the edit's or the shortcut's";
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(log.keys, c.shortcut ? std::vector<int32_t>{int32_t(c.key)} : std::vector<int32_t>{});
        EXPECT_EQ(edit->caretPosition, c.caretAfter);
        EXPECT_EQ(tabSet->GetSelected(), 0) << "no key reached the tab set's own handler";
        EXPECT_EQ(edit->GetText(), NString("abc"));
    }
}

TEST(NTabSetKeyRouting, APagesShortcutsWorkWhereverTheFocusIsInTheWindow) {
    constexpr uint32_t keyS = 'S';
    constexpr uint32_t keyF5 = 116;  // no control here uses it
    Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = MakeWindow(u"window", 0, 0, 400, 240);
    auto* tabSet = AddChild<NTabSet>(window.get(), u"tabs", 10, 10, 300, 24);
    tabSet->SetFlag(NControlFlag::AbsolutePosition);
    NControl* pages[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        pages[i] = AddChild<NPanel>(window.get(), u"page", 10, 40, 300, 100);
        pages[i]->SetFlag(NControlFlag::AbsolutePosition);
        tabSet->AddTab(NContentData::CreateSharedFromString(NString("t"), 24), pages[i], 60);
    }
    // Beside the tab set and its pages, as the settings beside an editor's mode tabs.
    auto* edit = AddChild<NEdit>(window.get(), u"edit", 10, 160, 150, 24);
    edit->SetFlag(NControlFlag::AbsolutePosition);
    auto* button = AddChild<NButton>(window.get(), u"button", 200, 160, 80, 24);
    button->SetFlag(NControlFlag::AbsolutePosition);
    NTabSetKeyRoutingLog log;
    for (uint32_t key : {keyS, keyF5}) {
        NKeyboardShortcut shortcut;
        shortcut.key = int32_t(key);
        NEventBase::ConnectMember(&pages[0]->keyboardShortcuts, &log, &NTabSetKeyRoutingLog::OnShortcut, shortcut);
    }
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));

    struct Case {
        const char* name;
        NControl* focus;
        bool tabSetShown;
        bool tabSetEnabled;
        uint32_t key;
        bool shortcut;  // the page's shortcut ran
        const char* textAfter;
    };
    const Case cases[] = {
        {"F5 with the edit beside focused", edit, true, true, keyF5, true, ""},
        {"S with the edit beside focused: typing", edit, true, true, keyS, false, "s"},
        {"F5 with the button beside focused", button, true, true, keyF5, true, ""},
        {"S with the button beside focused", button, true, true, keyS, true, ""},
        {"F5 while the tab set is hidden", edit, false, true, keyF5, false, ""},
        {"F5 while the tab set is switched off", button, true, false, keyF5, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetText(NString());
        tabSet->SetVisible(c.tabSetShown);
        tabSet->SetEnabled(c.tabSetEnabled);
        ASSERT_TRUE(Drain(system));
        Click(system, window.get(), c.focus->windowX + 5, c.focus->windowY + 5);
        ASSERT_TRUE(Drain(system));
        ASSERT_TRUE(c.focus->IsFocused());
        log.keys.clear();
        Key(system, window.get(), c.key);
        if (c.key == keyS) {
            NSystemEvent typed;
            typed.type = NSystemEvent::Character;
            typed.character = u's';
            Inject(system, window.get(), typed);
        }
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(log.keys, c.shortcut ? std::vector<int32_t>{int32_t(c.key)} : std::vector<int32_t>{});
        EXPECT_EQ(edit->GetText(), NString(c.textAfter));
        EXPECT_EQ(tabSet->GetSelected(), 0);
    }
}

}  // namespace
