#pragma once
// Test helpers of the value controls: a popup maker whose menus and entry dialogs record what they were given
// and let a test choose an item or confirm a text, a change counter, and a window with the test style over
// the off-screen window system into which controls are put at known places. Test code only.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/values/NControlValue.h"
#include "controls/values/NValuePopups.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "values/NValueNumber.h"
#include "values/NValueTestSupport.h"

namespace NValueControlTestSupport {

using IntValue = NValueNumber<int, int, 1, 0>;

// Virtual key codes.
constexpr uint32_t ValueKeyBackspace = 8;
constexpr uint32_t ValueKeyEnter = 13;
constexpr uint32_t ValueKeyEscape = 27;
constexpr uint32_t ValueKeyEnd = 35;
constexpr uint32_t ValueKeyHome = 36;
constexpr uint32_t ValueKeyLeft = 37;
constexpr uint32_t ValueKeyUp = 38;
constexpr uint32_t ValueKeyRight = 39;
constexpr uint32_t ValueKeyDown = 40;
using DoubleValue = NValueNumber<double, double, 0, 0>;

inline std::string Text(const NString& s) { return NValueTestSupport::Utf8(s); }

class RecordingMenu : public NValueMenu {
public:
    void AddItem(const NSharedContent& content, int32_t userValue) override {
        items.push_back(content ? Text(content->GetText()) : std::string());
        userValues.push_back(userValue);
    }
    void SetColumnCount(int32_t columns) override { columnCount = columns; }
    void Show(NControl*) override { ++shown; }
    int32_t GetChosenIndex() override { return chosen; }
    // The user chooses item index (-1: dismisses the menu).
    void Choose(int32_t index) {
        chosen = index;
        NOnNotifyParams params;
        params.sender = this;
        itemChosen.CallNow(params);
    }

    std::vector<std::string> items;
    std::vector<int32_t> userValues;
    int32_t columnCount = 0;
    int32_t shown = 0;
    int32_t chosen = -1;
};

class RecordingDialog : public NValueEntryDialog {
public:
    explicit RecordingDialog(int32_t* liveCount) : live(liveCount) { ++*live; }
    ~RecordingDialog() override { --*live; }
    void Show(NControl*) override { ++shown; }
    NString GetText() override { return text; }
    // The user confirms a text.
    void Accept(const char* typed) {
        text = NString(typed);
        NOnNotifyParams params;
        params.sender = this;
        accepted.CallNow(params);
    }

    int32_t* live;
    std::string prompt;
    std::string initial;
    NValueTypeInfo::Filter filter = NValueTypeInfo::All;
    NString text;
    int32_t shown = 0;
};

// Installed for the life of the object.
class RecordingPopups : public NValuePopupMaker {
public:
    RecordingPopups() { SetValuePopupMaker(this); }
    ~RecordingPopups() override { SetValuePopupMaker(nullptr); }

    std::unique_ptr<NValueMenu> CreateMenu() override {
        auto menu = std::make_unique<RecordingMenu>();
        lastMenu = menu.get();
        ++menusMade;
        return menu;
    }
    std::unique_ptr<NValueEntryDialog> CreateEntryDialog(NControl*, const NSharedContent& prompt,
                                                         const NString& initial,
                                                         NValueTypeInfo::Filter filter) override {
        auto dialog = std::make_unique<RecordingDialog>(&liveDialogs);
        dialog->prompt = Text(prompt->GetText());
        dialog->initial = Text(initial);
        dialog->filter = filter;
        lastDialog = dialog.get();
        ++dialogsMade;
        return dialog;
    }

    RecordingMenu* lastMenu = nullptr;
    RecordingDialog* lastDialog = nullptr;
    int32_t menusMade = 0;
    int32_t dialogsMade = 0;
    int32_t liveDialogs = 0;
};

class ChangeCounter : public NEventTarget {
public:
    void OnChanged(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

// An integer value of 0..10 holding 5 that counts the live instances in *liveCount: a test sees whether a
// control kept, deleted or left alone the value it was handed.
class CountedIntValue : public IntValue {
public:
    explicit CountedIntValue(int32_t* liveCount) : IntValue(NValueLink<int>(5), 0, 10), live(liveCount) { ++*live; }
    ~CountedIntValue() override { --*live; }
    int32_t* live;
};

// An integer value of min..max holding start (increment 1 for ranges up to 1999).
inline IntValue* MakeInt(int min, int max, int start) {
    auto* made = new IntValue(NValueLink<int>(start), min, max);
    return made;
}

// A shown window of the test style with controls put at known places; every change event is counted.
class ValueWindow : public ::testing::Test {
protected:
    ValueWindow() : session(new NTestStyle), system(session.System()) {
        window = NGuiTestSupport::MakeWindow(u"window", 0, 0, 300, 200);
    }
    ~ValueWindow() override { window.reset(); }

    // Puts the control at x, y of the window, width x height, and counts its change events.
    template <class T>
    T* Place(T* control, int32_t x, int32_t y, int32_t w = 101, int32_t h = 20) {
        control->x = x;
        control->y = y;
        control->width = w;
        control->height = h;
        control->SetFlag(NControlFlag::AbsolutePosition);
        control->UpdateWindowPosition();
        NEventBase::ConnectMember(&control->changed, &changes, &ChangeCounter::OnChanged);
        return control;
    }
    void Show() {
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    // A mouse event at x, y of control (control coordinates).
    // The wheel turns where the pointer is: the pointer is moved there first.
    void MouseAt(NControl* control, uint32_t type, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0) {
        if (type == NSystemEvent::Wheel)
            NGuiTestSupport::Mouse(system, window.get(), NSystemEvent::MouseMove, control->windowX + x,
                                   control->windowY + y);
        NGuiTestSupport::Mouse(system, window.get(), type, control->windowX + x, control->windowY + y, modifiers,
                               wheel);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    // Keys carry the modifier keys held at the time, as the system reports them.
    void KeyEvent(uint32_t type, uint32_t key, uint8_t modifiers = 0) {
        NSystemEvent event;
        event.type = type;
        event.key = key;
        system.SetInputState(modifiers);
        system.InjectEvent(window.get(), event);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        system.SetInputState(0);
    }
    // The change events delivered since the last call.
    int32_t Posted() {
        EXPECT_TRUE(NGuiTestSupport::Drain(system));
        const int32_t count = changes.count;
        changes.count = 0;
        return count;
    }
    void Press(uint32_t key, uint8_t modifiers = 0) {
        KeyEvent(NSystemEvent::KeyDown, key, modifiers);
        KeyEvent(NSystemEvent::KeyUp, key, modifiers);
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    ChangeCounter changes;
    RecordingPopups popups;
};

}  // namespace NValueControlTestSupport
