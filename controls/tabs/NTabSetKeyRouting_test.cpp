// A tab set's page shortcuts on the way of key events through a shown window: the page's shortcuts take
// their keys while an edit inside the page, or the tab set itself, has the focus, before the edit or the
// tab set handles them; other keys reach the focused control.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/edit/NEdit.h"
#include "controls/tabs/NTabSet.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NKeyCodes.h"
#include "gui/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

// Receives a page's keyboard shortcuts.
class NTabSetKeyRoutingLog : public NEventTarget {
public:
    void OnShortcut(NOnKeyboardShortcutParams* params) { keys.push_back(params->key); }
    std::vector<int32_t> keys;
};

TEST(NTabSetKeyRouting, APagesShortcutTakesItsKeyBeforeTheFocusedControl) {
    Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = MakeWindow(u"window", 0, 0, 400, 200);
    auto* tabSet = AddChild<NTabSet>(window.get(), u"tabs", 10, 10, 300, 24);
    tabSet->SetFlag(NControlFlag::AbsolutePosition);
    NControl* pages[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        pages[i] = AddChild<NPanel>(window.get(), u"page", 10, 40, 300, 100);
        pages[i]->SetFlag(NControlFlag::AbsolutePosition);
        tabSet->AddTab(NContentData::CreateSharedFromString(NString("t"), 24), pages[i], 60);
    }
    auto* edit = AddChild<NEdit>(pages[0], u"edit", 10, 10, 150, 24);
    edit->SetFlag(NControlFlag::AbsolutePosition);
    NTabSetKeyRoutingLog log;
    NKeyboardShortcut home;
    home.key = NKeyCode::Home;
    NEventBase::ConnectMember(&pages[0]->keyboardShortcuts, &log, &NTabSetKeyRoutingLog::OnShortcut, home);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));

    struct Case {
        const char* name;
        bool tabSetFocused;  // else the edit
        uint32_t key;
        bool taken;          // the page's shortcut ran
        int32_t caretAfter;  // where the edit's caret is after the key (it starts at the end, 3)
    };
    const Case cases[] = {
        {"Home with the edit focused: the page's", false, NKeyCode::Home, true, 3},
        {"Home with the tab set focused: the page's", true, NKeyCode::Home, true, 3},
        {"Left with the edit focused: the edit's", false, NKeyCode::Left, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetText(NString("abc"));
        edit->SetCaretPosition(3);
        if (c.tabSetFocused)
            window->focusedControl = tabSet;
        else
            edit->SetFocus();
        ASSERT_EQ(window->focusedControl, c.tabSetFocused ? static_cast<NControl*>(tabSet) : edit);
        log.keys.clear();
        NSystemEvent event;
        event.key = c.key;
        event.type = NSystemEvent::KeyDown;
        system.InjectEvent(window.get(), event);
        event.type = NSystemEvent::KeyUp;
        system.InjectEvent(window.get(), event);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(log.keys, c.taken ? std::vector<int32_t>{int32_t(NKeyCode::Home)} : std::vector<int32_t>{});
        EXPECT_EQ(edit->caretPosition, c.caretAfter);
        EXPECT_EQ(tabSet->GetSelected(), 0) << "no key reached the tab set's own handler";
    }
}

}  // namespace
