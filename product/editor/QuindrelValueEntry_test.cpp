// Typing a value as the product ships it: with the GUI start-up's seams installed, Shift+click on a tracker,
// rotator or knob, and a click on a knob's value text, open the text entry dialog on the release; what is
// typed there and confirmed with Enter becomes the value, Cancel leaves it. In the editor the master knob
// takes a typed value to the plug-in. Everything goes through the off-screen window system.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "controls/buttons/NButton.h"
#include "controls/edit/NEdit.h"
#include "controls/content/NStatic.h"
#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValuePopups.h"
#include "dialogs/NEditTextDialog.h"
#include "gui/control/NKeyCodes.h"
#include "product/NProductSeams.h"
#include "product/editor/QuindrelEditorTestSupport.h"
#include "values/NValueNumber.h"

namespace {

using NStringTestSupport::Utf8;
using IntValue = NValueNumber<int, int, 1, 0>;

class QuindrelValueEntry : public QuindrelEditorFixture {
protected:
    void SetUp() override {
        StartSession("qd-value-entry");
        savedMaker = GetValuePopupMaker();
        InstallGuiSeams();
    }
    void TearDown() override {
        window.reset();
        QuindrelEditorFixture::TearDown();
        SetValuePopupMaker(savedMaker);
    }

    // A shown window of the product's style holding control at 10, 40, width x height; its change events
    // are counted.
    template <class T>
    T* ShowInWindow(T* control, int32_t w = 101, int32_t h = 20) {
        control->x = 10;
        control->y = 40;
        control->width = w;
        control->height = h;
        control->SetFlag(NControlFlag::AbsolutePosition);
        control->UpdateWindowPosition();
        NEventBase::ConnectMember(&control->changed, &changes, &Changes::OnChanged);
        window->Show(nullptr);
        Settle();
        return control;
    }
    void MakeWindow() { window = NGuiTestSupport::MakeWindow(u"values", 0, 0, 300, 200); }
    // A mouse event at x, y of control (control coordinates).
    void MouseAt(NControl* control, uint32_t type, int32_t x, int32_t y, uint8_t modifiers = 0) {
        NGuiTestSupport::Mouse(*system, control->topWindow, type, control->windowX + x, control->windowY + y,
                               modifiers);
        Settle();
    }
    // A click at x, y; left, or right when right.
    void ClickAt(NControl* control, int32_t x, int32_t y, uint8_t modifiers, bool right = false) {
        // A press just after a window was hidden would be swallowed as part of its closing click.
        system->AdvanceClock(1000);
        MouseAt(control, right ? NSystemEvent::RightDown : NSystemEvent::LeftDown, x, y,
                uint8_t(modifiers | (right ? NSystemEvent::RightButton : NSystemEvent::LeftButton)));
        MouseAt(control, right ? NSystemEvent::RightUp : NSystemEvent::LeftUp, x, y, modifiers);
    }
    // The entry dialog on the screen, or null.
    static NEditTextDialog* ShownDialog() {
        NEditTextDialog* shown = nullptr;
        for (NControl* top : NWindows::Root()->topLevelWindows)
            if (auto* dialog = dynamic_cast<NEditTextDialog*>(top))
                if (dialog->GetFlag(NControlFlag::WindowShown)) shown = dialog;
        return shown;
    }
    // Entry dialogs alive, shown or not.
    static int32_t LiveDialogs() {
        int32_t count = 0;
        for (NControl* top : NWindows::Root()->topLevelWindows)
            if (dynamic_cast<NEditTextDialog*>(top) != nullptr) ++count;
        return count;
    }
    // The user types characters into the dialog and presses key (Enter confirms, Escape cancels).
    void TypeAndPress(NEditTextDialog* dialog, const char16_t* characters, uint32_t key) {
        for (const char16_t* c = characters; *c != 0; ++c) {
            NSystemEvent event;
            event.type = NSystemEvent::Character;
            event.character = *c;
            NGuiTestSupport::Inject(*system, dialog, event);
        }
        Settle();
        if (key != 0) {
            NGuiTestSupport::Key(*system, dialog, key);
            Settle();
        }
    }
    // The change events delivered since the last call.
    int32_t Posted() {
        Settle();
        const int32_t count = changes.count;
        changes.count = 0;
        return count;
    }
    static IntValue* MakeInt(int min, int max, int start) { return new IntValue(NValueLink<int>(start), min, max); }
    static int ValueOf(NControlValue* control) { return static_cast<IntValue*>(control->GetValue())->Get(); }

    struct Changes : NEventTarget {
        void OnChanged(NOnNotifyParams*) { ++count; }
        int32_t count = 0;
    } changes;
    NValuePopupMaker* savedMaker = nullptr;
    std::unique_ptr<NWindow> window;
};

// Tracker, rotator and knob: a Shift press opens nothing, its release opens the dialog and leaves the value;
// with text entry off the same press starts a drag (the tracker follows the pointer) and no dialog opens.
TEST_F(QuindrelValueEntry, ShiftClickTypesTheValueUnlessTextEntryIsOff) {
    struct Case {
        const char* name;
        std::function<NControlValue*(NControl*)> make;
        bool moves;  // a press with text entry off moves the value to the pointer
    };
    const Case cases[] = {
        {"tracker", [](NControl* p) { return new NTracker(p, u"t", MakeInt(0, 1000, 500), true); }, true},
        {"rotator", [](NControl* p) { return new NRotator(p, u"r", MakeInt(0, 1000, 500), true); }, false},
        {"knob", [](NControl* p) { return new NKnob(p, u"k", MakeInt(0, 1000, 500), true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWindow();
        NControlValue* control = ShowInWindow(c.make(window.get()));
        system->AdvanceClock(1000);
        MouseAt(control, NSystemEvent::LeftDown, 30, 10, NSystemEvent::LeftButton | NSystemEvent::Shift);
        EXPECT_EQ(ShownDialog(), nullptr);  // the release opens it
        MouseAt(control, NSystemEvent::LeftUp, 30, 10, NSystemEvent::Shift);
        NEditTextDialog* dialog = ShownDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ownerWindow, window.get());
        EXPECT_EQ(Utf8(dialog->editor->GetText()), "500");
        EXPECT_EQ(ValueOf(control), 500);
        TypeAndPress(dialog, u"", NKeyCode::Escape);
        EXPECT_EQ(ShownDialog(), nullptr);

        control->SetValueFlags(NControlValue::TextEntryEnabled, false);
        system->AdvanceClock(1000);
        MouseAt(control, NSystemEvent::LeftDown, 30, 10, NSystemEvent::LeftButton | NSystemEvent::Shift);
        EXPECT_EQ(ValueOf(control) != 500, c.moves);
        EXPECT_NE(control->GetValueFlags() & (NControlValue::Dragging | NTracker::Tracking), 0);
        MouseAt(control, NSystemEvent::LeftUp, 30, 10, NSystemEvent::Shift);
        EXPECT_EQ(ShownDialog(), nullptr);
        window.reset();
    }
}

// A click on the knob's value text, right of its dial, opens the dialog without moving the value, also after
// a drag of the pointer; the typed value confirmed with Enter is the knob's, with one change event.
TEST_F(QuindrelValueEntry, AClickOnTheKnobsValueTextTypesTheValue) {
    MakeWindow();
    auto* knob = ShowInWindow(new NKnob(window.get(), u"k", MakeInt(0, 1000, 500), true), 101, 30);
    ASSERT_TRUE(knob->IsOnValueText(60, 10));
    EXPECT_FALSE(knob->IsOnValueText(20, 10));  // the dial: the square at the left
    system->AdvanceClock(1000);
    MouseAt(knob, NSystemEvent::LeftDown, 60, 10, NSystemEvent::LeftButton);
    MouseAt(knob, NSystemEvent::MouseMove, 60, 0, NSystemEvent::LeftButton);
    EXPECT_EQ(ValueOf(knob), 500);
    MouseAt(knob, NSystemEvent::LeftUp, 60, 0);
    NEditTextDialog* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Posted(), 0);
    TypeAndPress(dialog, u"123", NKeyCode::Enter);
    EXPECT_EQ(ShownDialog(), nullptr);
    EXPECT_EQ(ValueOf(knob), 123);
    EXPECT_EQ(Utf8(knob->content->GetText()), "123");
    EXPECT_EQ(Posted(), 1);
}

// The dialog asks "Enter new value" with the value's text, lets through only what the value type reads, and
// changes nothing before Enter; Escape changes nothing. A text the value refuses leaves it and still tells
// the listeners once. Shift+right on an interval tracker asks "Enter new maximum value", and the new dialog
// replaces the first.
TEST_F(QuindrelValueEntry, TypedTextSetsTheValueWhenConfirmed) {
    MakeWindow();
    auto* tracker = ShowInWindow(new NTracker(window.get(), u"t", MakeInt(0, 100, 50), true));
    tracker->SetMaxValueObject(MakeInt(0, 100, 80), true);
    Posted();

    ClickAt(tracker, 30, 10, NSystemEvent::Shift);
    NEditTextDialog* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->infoControl, nullptr);
    EXPECT_EQ(Utf8(dialog->infoControl->GetContent()->GetText()), "Enter new value");
    EXPECT_EQ(Utf8(dialog->editor->GetText()), "50");
    ASSERT_NE(dialog->cancelButton, nullptr);
    TypeAndPress(dialog, u"4x2", 0);
    EXPECT_EQ(Utf8(dialog->editor->GetText()), "42");  // an integer takes no letters
    EXPECT_EQ(ValueOf(tracker), 50);
    EXPECT_EQ(Posted(), 0);
    TypeAndPress(dialog, u"", NKeyCode::Enter);
    EXPECT_EQ(ValueOf(tracker), 42);
    EXPECT_EQ(Posted(), 1);

    const struct {
        const char* name;
        const char16_t* typed;
        uint32_t key;
        int32_t posted;
    } kept[] = {{"Escape", u"7", NKeyCode::Escape, 0}, {"refused by the value", u"-", NKeyCode::Enter, 1}};
    for (const auto& k : kept) {
        SCOPED_TRACE(k.name);
        ClickAt(tracker, 30, 10, NSystemEvent::Shift);
        ASSERT_NE(ShownDialog(), nullptr);
        TypeAndPress(ShownDialog(), k.typed, k.key);
        EXPECT_EQ(ValueOf(tracker), 42);
        EXPECT_EQ(Posted(), k.posted);
    }

    ClickAt(tracker, 30, 10, NSystemEvent::Shift, true);
    dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(LiveDialogs(), 1);  // each dialog replaced the one before
    EXPECT_EQ(Utf8(dialog->infoControl->GetContent()->GetText()), "Enter new maximum value");
    EXPECT_EQ(Utf8(dialog->editor->GetText()), "80");
    TypeAndPress(dialog, u"90", NKeyCode::Enter);
    EXPECT_EQ(Utf8(tracker->content->GetText()), "42 .. 90");
}

// In the editor as a host opens it (knobs mode), Shift+click on the Dry/wet knob, a typed value and Enter:
// the knob and the plug-in's Dry/wet take the value.
TEST_F(QuindrelValueEntry, TheEditorsKnobTakesATypedValue) {
    configuration.SetEditorMode(1);
    ASSERT_NE(OpenEditor(), nullptr);
    auto* knob = dynamic_cast<NKnob*>(MultiBandContents()->dryWetEditor);
    ASSERT_NE(knob, nullptr);
    const int32_t dryWet = plugin->FindParameterByID(NString("Dry/wet"));
    ASSERT_GE(dryWet, 0);
    ASSERT_NE(plugin->GetParameter(dryWet), 0.25);
    ClickAt(knob, 4, knob->height / 2, NSystemEvent::Shift);
    NEditTextDialog* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    TypeAndPress(dialog, u"25", NKeyCode::Enter);
    EXPECT_EQ(ShownDialog(), nullptr);
    EXPECT_EQ(Utf8(knob->content->GetText()), "25.0%");
    EXPECT_DOUBLE_EQ(plugin->GetParameter(dryWet), 0.25);
}

}  // namespace
