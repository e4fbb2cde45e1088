// Tracker, rotator, knob and value button driven through the off-screen window system: clicks, relative
// drags with their coarse and fine rates, the wheel, keys, undoing a drag, stepping through a few values,
// cursors, and what the style paints from the values. Typing a value needs the dialog the program installs:
// product/editor/QuindrelValueEntry_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/content/NStatic.h"
#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "controls/values/NValueControlTestSupport.h"
#include "graphics/drawing/NDrawer.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueUnits.h"

namespace {

using namespace NValueControlTestSupport;
using NGuiTestSupport::Pixel;

class ValueInput : public ValueWindow {
protected:
    // An integer value of 0..1000 at 500: one increment is 1.
    static IntValue* Wide() { return MakeInt(0, 1000, 500); }
    static int ValueOf(NControlValue* control) { return static_cast<IntValue*>(control->GetValue())->Get(); }
    static int TopOf(NControlValue* control) { return static_cast<IntValue*>(control->GetMaxValue())->Get(); }
    // The event handed to the control itself (control coordinates); what it answered.
    int32_t Direct(NControl* control, uint32_t type, int32_t x, int32_t y, uint8_t modifiers = 0, uint32_t key = 0) {
        NSystemEvent event;
        event.type = type;
        event.x = control->windowX + x;
        event.y = control->windowY + y;
        event.modifiers = modifiers;
        event.key = key;
        return control->OnEvent(&event);
    }
};

// ---- Tracker clicks and drags ------------------------------------------------------------------------------

TEST_F(ValueInput, TrackerFollowsThePointerWhileHeld) {
    auto* tracker = Place(new NTracker(window.get(), u"tracker", Wide(), true), 10, 10);
    Show();
    MouseAt(tracker, NSystemEvent::LeftDown, 0, 5, NSystemEvent::LeftButton);
    EXPECT_EQ(ValueOf(tracker), 0);  // the far left is the minimum
    MouseAt(tracker, NSystemEvent::MouseMove, 75, 5, NSystemEvent::LeftButton);
    EXPECT_EQ(ValueOf(tracker), 750);
    // Off the control (and off the window's left edge) the value keeps following the pointer.
    MouseAt(tracker, NSystemEvent::MouseMove, 150, 40, NSystemEvent::LeftButton);
    EXPECT_EQ(ValueOf(tracker), 1000);
    MouseAt(tracker, NSystemEvent::MouseMove, -8, 5, NSystemEvent::LeftButton);
    EXPECT_EQ(ValueOf(tracker), 0);
    MouseAt(tracker, NSystemEvent::LeftUp, 40, 5);
    MouseAt(tracker, NSystemEvent::MouseMove, 90, 5);
    EXPECT_EQ(ValueOf(tracker), 0);  // released: no longer tracking
    EXPECT_EQ(Posted(), 4);          // 500 to 0, 750, 1000, 0
}

TEST_F(ValueInput, RelativeDragsStepByTheControlsRate) {
    using Maker = std::function<NControlValue*(NControl*, NValue*)>;
    const Maker rotator = [](NControl* p, NValue* v) { return new NRotator(p, u"r", v, true); };
    const Maker knob = [](NControl* p, NValue* v) { return new NKnob(p, u"k", v, true); };
    const Maker tracker = [](NControl* p, NValue* v) { return new NTracker(p, u"t", v, true); };
    const Maker button = [](NControl* p, NValue* v) { return new NValueButton(p, u"b", v, true); };
    const std::function<NValue*()> wide = [] { return Wide(); };
    const std::function<NValue*()> continuous = [] { return new DoubleValue(NValueLink<double>(0.5), 0.0, 1.0); };
    const std::function<NValue*()> coarse = [] { return MakeInt(0, 5000, 500); };  // an increment of 5
    struct Case {
        const char* name;
        const Maker& make;
        const std::function<NValue*()>& value;
        uint32_t press;      // the button that drags
        uint8_t held;        // modifier bits of the press and the moves
        bool alsoMiddle;     // the middle button is pressed on the control during the drag
        int32_t increments;  // per pixel upward
    };
    const Case cases[] = {
        {"rotator", rotator, wide, NSystemEvent::LeftDown, 0, false, 4},
        {"rotator with Ctrl", rotator, wide, NSystemEvent::LeftDown, NSystemEvent::Ctrl, false, 1},
        {"rotator with the middle button held", rotator, wide, NSystemEvent::LeftDown, 0, true, 1},
        {"knob on its dial", knob, wide, NSystemEvent::LeftDown, 0, false, 4},
        {"tracker with Ctrl", tracker, wide, NSystemEvent::LeftDown, NSystemEvent::Ctrl, false, 1},
        {"tracker with the middle button", tracker, wide, NSystemEvent::MiddleDown, 0, false, 1},
        {"value button on a continuous value", button, continuous, NSystemEvent::LeftDown, 0, false, 4},
        {"value button with Ctrl", button, coarse, NSystemEvent::LeftDown, NSystemEvent::Ctrl, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NControlValue* control = Place(c.make(window.get(), c.value()), 10, 40);
        std::unique_ptr<NValue> twin(c.value());
        Show();
        const int32_t startX = 5;
        const int32_t startY = 10;
        const uint8_t button =
            c.press == NSystemEvent::MiddleDown ? NSystemEvent::MiddleButton : NSystemEvent::LeftButton;
        MouseAt(control, c.press, startX, startY, uint8_t(c.held | button));
        if (c.alsoMiddle) MouseAt(control, NSystemEvent::MiddleDown, startX, startY, NSystemEvent::MiddleButton);
        EXPECT_NE(control->GetValueFlags() & NControlValue::Dragging, 0);
        EXPECT_EQ(control->GetCursorAt(startX, startY), int32_t(NStdCursor::Hollow));
        // Ten pixels up, twice: the pointer went back to the anchor in between. Then three down.
        MouseAt(control, NSystemEvent::MouseMove, startX, startY - 10, c.held);
        MouseAt(control, NSystemEvent::MouseMove, startX, startY - 10, c.held);
        MouseAt(control, NSystemEvent::MouseMove, startX + 2, startY + 3, c.held);
        twin->IncrementLinear(c.increments * 10);
        twin->IncrementLinear(c.increments * 10);
        twin->IncrementLinear(-c.increments * 3);
        EXPECT_EQ(Text(control->GetValue()->GetText()), Text(twin->GetText()));
        if (c.alsoMiddle) MouseAt(control, NSystemEvent::MiddleUp, startX, startY);
        MouseAt(control, c.press == NSystemEvent::MiddleDown ? NSystemEvent::MiddleUp : NSystemEvent::LeftUp, startX,
                startY);
        EXPECT_EQ(control->GetValueFlags() & NControlValue::Dragging, 0);
        EXPECT_EQ(Posted(), 3);
        delete control;
    }
}

TEST_F(ValueInput, WheelNotchesStepFourOnTrackersAndOneElsewhere) {
    struct Case {
        int32_t delta;
        int32_t trackerSteps;
        int32_t knobSteps;
    };
    const Case cases[] = {{120, 4, 1}, {30, 4, 1}, {-250, -8, -2}, {360, 12, 3}, {-1, -4, -1}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        auto* tracker = Place(new NTracker(window.get(), u"t", Wide(), true), 10, 10);
        auto* knob = Place(new NKnob(window.get(), u"k", Wide(), true), 10, 40);
        auto* rotator = Place(new NRotator(window.get(), u"r", Wide(), true), 10, 70);
        auto* button = Place(new NValueButton(window.get(), u"b", Wide(), true), 10, 100);
        Show();
        for (NControlValue* control : std::vector<NControlValue*>{tracker, knob, rotator, button})
            MouseAt(control, NSystemEvent::Wheel, 5, 5, 0, c.delta);
        EXPECT_EQ(ValueOf(tracker), 500 + c.trackerSteps);
        EXPECT_EQ(ValueOf(knob), 500 + c.knobSteps);
        EXPECT_EQ(ValueOf(rotator), 500 + c.knobSteps);
        EXPECT_EQ(ValueOf(button), 500 + c.knobSteps);
        EXPECT_EQ(Posted(), c.delta == 0 ? 0 : 4);
        delete tracker;
        delete knob;
        delete rotator;
        delete button;
    }
}

TEST_F(ValueInput, KeysStepAndJumpToTheEnds) {
    struct Case {
        uint32_t key;
        int expected;
    };
    const Case cases[] = {{ValueKeyHome, 0},   {ValueKeyEnd, 1000}, {ValueKeyLeft, 499},
                          {ValueKeyDown, 499}, {ValueKeyUp, 501},   {ValueKeyRight, 501}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto* tracker = Place(new NTracker(window.get(), u"t", Wide(), true), 10, 10);
        auto* knob = Place(new NKnob(window.get(), u"k", Wide(), true), 10, 40);
        Show();
        for (NControlValue* control : std::vector<NControlValue*>{tracker, knob}) {
            control->SetFocus();
            KeyEvent(NSystemEvent::KeyDown, c.key);
            EXPECT_EQ(ValueOf(control), c.expected);
            // The release is used too, so it never moves the focus.
            EXPECT_EQ(Direct(control, NSystemEvent::KeyUp, 0, 0, 0, c.key), 1);
            EXPECT_TRUE(control->HasFocus());
        }
        delete tracker;
        delete knob;
    }
}

TEST_F(ValueInput, EscapeOrBackspaceUndoADragOnlyWhileDragging) {
    for (uint32_t key : {ValueKeyBackspace, ValueKeyEscape}) {  // Esc last: it closes the window
        SCOPED_TRACE(key);
        auto* rotator = Place(new NRotator(window.get(), u"r", Wide(), true), 10, 40);
        auto* tracker = Place(new NTracker(window.get(), u"t", Wide(), true), 10, 10);
        Show();
        MouseAt(rotator, NSystemEvent::LeftDown, 5, 10, NSystemEvent::LeftButton);
        MouseAt(rotator, NSystemEvent::MouseMove, 5, 0);
        EXPECT_EQ(ValueOf(rotator), 540);
        rotator->SetFocus();
        Press(key);
        EXPECT_EQ(ValueOf(rotator), 500);
        MouseAt(rotator, NSystemEvent::LeftUp, 5, 10);

        // A tracker undoes its tracking too: back to where the press found it.
        MouseAt(tracker, NSystemEvent::LeftDown, 20, 5, NSystemEvent::LeftButton);
        MouseAt(tracker, NSystemEvent::MouseMove, 90, 5, NSystemEvent::LeftButton);
        tracker->SetFocus();
        Press(key);
        EXPECT_EQ(ValueOf(tracker), 500);
        MouseAt(tracker, NSystemEvent::LeftUp, 90, 5);

        // Not dragging, the key is passed on: Esc closes the window as a dialog would close (and its release
        // is the window's too).
        EXPECT_EQ(Direct(rotator, NSystemEvent::KeyUp, 0, 0, 0, key), key == ValueKeyEscape ? 1 : 0);
        const int32_t answer = Direct(rotator, NSystemEvent::KeyDown, 0, 0, 0, key);
        if (key == ValueKeyEscape)
            EXPECT_FALSE(window->GetFlag(NControlFlag::WindowShown));
        else
            EXPECT_EQ(answer, 0);
        delete rotator;
        delete tracker;
    }
}

TEST_F(ValueInput, RightClickResetsTheDefault) {
    auto* tracker = Place(new NTracker(window.get(), u"t", Wide(), true), 10, 10);
    auto* rotator = Place(new NRotator(window.get(), u"r", Wide(), true), 10, 40);
    auto* knob = Place(new NKnob(window.get(), u"k", Wide(), true), 10, 70);
    Show();
    for (NControlValue* control : std::vector<NControlValue*>{tracker, rotator, knob}) {
        control->SetPosition(0.9, false);
        MouseAt(control, NSystemEvent::RightDown, 5, 5, NSystemEvent::RightButton);
        MouseAt(control, NSystemEvent::RightUp, 5, 5);
        EXPECT_EQ(ValueOf(control), 500);
    }
}

TEST_F(ValueInput, IntervalTrackerSetsTheTopWithTheRightButtonAndAlt) {
    auto* tracker =
        Place(new NTracker(window.get(), u"t", MakeInt(0, 1000, 200), true, MakeInt(0, 1000, 600), true), 10, 10);
    Show();
    MouseAt(tracker, NSystemEvent::RightDown, 80, 5, NSystemEvent::RightButton);
    EXPECT_EQ(TopOf(tracker), 800);
    MouseAt(tracker, NSystemEvent::MouseMove, 90, 5, NSystemEvent::RightButton);
    EXPECT_EQ(TopOf(tracker), 900);
    MouseAt(tracker, NSystemEvent::RightUp, 90, 5);
    EXPECT_EQ(ValueOf(tracker), 200);
    tracker->SetFocus();
    Press(ValueKeyUp, NSystemEvent::Alt);
    EXPECT_EQ(TopOf(tracker), 901);
    Press(ValueKeyUp);
    EXPECT_EQ(ValueOf(tracker), 201);
    MouseAt(tracker, NSystemEvent::Wheel, 5, 5, NSystemEvent::Alt, 120);
    EXPECT_EQ(TopOf(tracker), 905);
    // The top at the minimum: the face update swaps them, so the bottom is never above the top.
    Press(ValueKeyHome, NSystemEvent::Alt);
    EXPECT_EQ(ValueOf(tracker), 0);
    EXPECT_EQ(TopOf(tracker), 201);
    EXPECT_EQ(Text(tracker->content->GetText()), "0 .. 201");
}

// The knob's value text, right of its dial, shows the link cursor (a click there types the value); the dial
// the up-down arrows. The pointer moves through the window, which shows the cursor the knob asks for.
TEST_F(ValueInput, TheKnobsValueTextShowsTheLinkCursor) {
    auto* knob = Place(new NKnob(window.get(), u"k", Wide(), true), 10, 40, 101, 30);
    Show();
    EXPECT_TRUE(knob->IsOnValueText(60, 10));
    EXPECT_FALSE(knob->IsOnValueText(20, 10));  // the dial: the square at the left
    MouseAt(knob, NSystemEvent::MouseMove, 60, 10);
    EXPECT_EQ(system.GetCurrentCursorKind(), int32_t(NStdCursor::Link));
    MouseAt(knob, NSystemEvent::MouseMove, 20, 10);
    EXPECT_EQ(system.GetCurrentCursorKind(), int32_t(NStdCursor::ArrowUD));
    MouseAt(knob, NSystemEvent::MouseMove, 61, 12);
    EXPECT_EQ(system.GetCurrentCursorKind(), int32_t(NStdCursor::Link));
}

// ---- The knob's label ------------------------------------------------------------------------------------

TEST_F(ValueInput, TheKnobsLabelIsItsOwnAndWidensIt) {
    auto* knob = Place(new NKnob(window.get(), u"k", Wide(), true), 10, 40, 101, 30);
    Show();
    int32_t bareWidth = 0;
    int32_t bareHeight = 0;
    knob->GetMinimalContentSize(bareWidth, bareHeight);
    const NSharedContent given = NContentData::CreateSharedFromString(NString("A much longer label"), 24);
    knob->SetLabel(given);
    EXPECT_EQ(given->textFlags, 24);  // the caller's content is not changed
    EXPECT_EQ(knob->GetLabel()->textFlags, NControlValue::FaceTextFlags);
    int32_t width = 0;
    int32_t height = 0;
    knob->GetMinimalContentSize(width, height);
    EXPECT_GT(width, bareWidth);
    EXPECT_GE(height, bareHeight);
}

// A knob class that reacts to new contents sees the upper face too, as it sees the face.
TEST_F(ValueInput, TheKnobsLabelPassesTheContentChangedHook) {
    struct WatchingKnob : NKnob {
        using NKnob::NKnob;
        void OnContentChanged(NSharedContent& changed) override { seen.push_back(changed->GetText()); }
        std::vector<NString> seen;
    };
    auto* knob = Place(new WatchingKnob(window.get(), u"k", Wide(), true), 10, 40, 101, 30);
    knob->seen.clear();
    knob->SetLabel(NContentData::CreateSharedFromString(NString("Gain"), 24));
    ASSERT_EQ(knob->seen.size(), 1u);
    EXPECT_EQ(knob->seen[0], NString("Gain"));
}

TEST_F(ValueInput, AKnobIsAsLargeAsTheLargerOfItsLabelAndItsValue) {
    struct Case {
        const char* label;
        int value;
    };
    const Case cases[] = {{"A much longer label", 5}, {"A", 100000}, {"", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto* knob = Place(new NKnob(window.get(), u"k", MakeInt(0, 100000, c.value), true), 10, 40, 240, 30);
        knob->SetLabel(NContentData::CreateSharedFromString(NString(c.label), 24));
        Show();
        // Each text alone, as a static text shows it; the label in bold, as the knob draws it.
        auto* label = new NStatic(window.get(), u"l", knob->GetLabel());
        label->font = int32_t(NStdFont::Bold);
        auto* face = new NStatic(window.get(), u"f", knob->content);
        int32_t labelWidth = 0, labelHeight = 0, faceWidth = 0, faceHeight = 0, width = 0, height = 0;
        label->GetMinimalContentSize(labelWidth, labelHeight);
        face->GetMinimalContentSize(faceWidth, faceHeight);
        knob->GetMinimalContentSize(width, height);
        EXPECT_GT(faceWidth, 0);
        EXPECT_EQ(width, std::max(labelWidth, faceWidth));
        EXPECT_EQ(height, std::max(labelHeight, faceHeight));
        delete knob;
        delete label;
        delete face;
    }
}

// ---- Value button --------------------------------------------------------------------------------------

TEST_F(ValueInput, ValueButtonStepsRoundThroughFewValues) {
    struct Case {
        const char* name;
        int start;
        uint32_t press;
        uint8_t modifiers;
        int expected;
    };
    // A value of three steps, 0..2, default 1.
    const Case cases[] = {
        {"left click on the last step wraps to the first", 2, NSystemEvent::LeftDown, 0, 0},
        {"left click steps forward", 0, NSystemEvent::LeftDown, 0, 1},
        {"right click on the first step wraps to the last", 0, NSystemEvent::RightDown, 0, 2},
        {"Ctrl+right click resets the default", 2, NSystemEvent::RightDown, NSystemEvent::Ctrl, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntValue* stepped = MakeInt(0, 2, 1);
        auto* button = Place(new NValueButton(window.get(), u"b", stepped, true), 10, 40);
        stepped->Set(c.start);
        button->Actualise();
        EXPECT_NE(button->GetValueFlags() & NValueButton::StepButton, 0);
        EXPECT_EQ(button->GetCursorAt(5, 5), int32_t(NStdCursor::Link));
        Show();
        Posted();
        const bool left = c.press == NSystemEvent::LeftDown;
        MouseAt(button, c.press, 5, 5, c.modifiers | (left ? NSystemEvent::LeftButton : NSystemEvent::RightButton));
        MouseAt(button, left ? NSystemEvent::LeftUp : NSystemEvent::RightUp, 5, 5, c.modifiers);
        EXPECT_EQ(ValueOf(button), c.expected);
        EXPECT_EQ(Text(button->content->GetText()), std::to_string(c.expected));
        EXPECT_EQ(Posted(), 1);
        delete button;
    }
}

TEST_F(ValueInput, ValueButtonOpensTheMenuForUpToNinetyNineSteps) {
    auto* menuButton = Place(new NValueButton(window.get(), u"m", MakeInt(1, 50, 10), true), 10, 10);
    auto* plain = Place(new NValueButton(window.get(), u"p", MakeInt(1, 100, 10), true), 10, 40);
    EXPECT_NE(menuButton->GetValueFlags() & NValueButton::MenuButton, 0);
    EXPECT_EQ(plain->GetValueFlags() & (NValueButton::MenuButton | NValueButton::StepButton), 0);
    Show();
    MouseAt(menuButton, NSystemEvent::LeftDown, 5, 5, NSystemEvent::LeftButton);
    MouseAt(menuButton, NSystemEvent::LeftUp, 5, 5);
    ASSERT_EQ(popups.menusMade, 1);
    EXPECT_EQ(popups.lastMenu->items.size(), 50u);
    popups.lastMenu->Choose(49);
    EXPECT_EQ(ValueOf(menuButton), 50);
    // Without the menu enabled a click does nothing.
    menuButton->SetValueFlags(NControlValue::ValueMenuEnabled, false);
    MouseAt(menuButton, NSystemEvent::LeftDown, 5, 5, NSystemEvent::LeftButton);
    MouseAt(menuButton, NSystemEvent::LeftUp, 5, 5);
    EXPECT_EQ(popups.menusMade, 1);
    // A double click types the value.
    NGuiTestSupport::DoubleClick(system, window.get(), plain->windowX + 5, plain->windowY + 5);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(popups.dialogsMade, 1);
}

// ---- Controls without value and cursors --------------------------------------------------------------------

TEST_F(ValueInput, ControlsWithoutValueIgnoreInput) {
    auto* tracker = Place(new NTracker(window.get(), u"t"), 10, 10);
    auto* knob = Place(new NKnob(window.get(), u"k"), 10, 40);
    auto* button = Place(new NValueButton(window.get(), u"b"), 10, 70);
    Show();
    for (NControlValue* control : std::vector<NControlValue*>{tracker, knob, button}) {
        MouseAt(control, NSystemEvent::LeftDown, 5, 10, NSystemEvent::LeftButton | NSystemEvent::Shift);
        MouseAt(control, NSystemEvent::MouseMove, 5, 0, NSystemEvent::LeftButton);
        MouseAt(control, NSystemEvent::LeftUp, 5, 0, NSystemEvent::Shift);
        MouseAt(control, NSystemEvent::Wheel, 5, 5, 0, 120);
        MouseAt(control, NSystemEvent::RightDown, 5, 5, NSystemEvent::RightButton);
        MouseAt(control, NSystemEvent::RightUp, 5, 5);
        control->SetFocus();
        Press(ValueKeyEnd);
        EXPECT_EQ(Text(control->content->GetText()), "");
    }
    EXPECT_EQ(Posted(), 0);
    EXPECT_EQ(popups.dialogsMade + popups.menusMade, 0);
}

TEST_F(ValueInput, CursorsShowWhatAClickWouldDo) {
    auto* tracker = Place(new NTracker(window.get(), u"t", Wide(), true), 10, 10);
    auto* rotator = Place(new NRotator(window.get(), u"r", Wide(), true), 10, 40);
    Show();
    EXPECT_EQ(tracker->GetCursorAt(5, 5), int32_t(NStdCursor::Arrow));  // a plain control's
    EXPECT_EQ(rotator->GetCursorAt(5, 5), int32_t(NStdCursor::ArrowUD));
    system.SetInputState(NSystemEvent::Shift);
    EXPECT_EQ(tracker->GetCursorAt(5, 5), int32_t(NStdCursor::Link));
    EXPECT_EQ(rotator->GetCursorAt(5, 5), int32_t(NStdCursor::Link));
    system.SetInputState(0);
    MouseAt(tracker, NSystemEvent::LeftDown, 5, 5, NSystemEvent::LeftButton);
    EXPECT_EQ(tracker->GetCursorAt(5, 5), int32_t(NStdCursor::Arrow));  // tracking
    MouseAt(tracker, NSystemEvent::LeftUp, 5, 5);
}

// ---- Help ----------------------------------------------------------------------------------------------

TEST_F(ValueInput, HelpNamesTheControlAndItsTextEntryOnlyWhenEnabled) {
    struct Case {
        const char* name;
        std::function<NControlValue*(NControl*)> make;
        const char* controlName;
        size_t items;
    };
    const Case cases[] = {
        {"tracker", [](NControl* p) { return new NTracker(p, u"t", Wide(), true); }, "Tracker", 6},
        {"interval tracker", [](NControl* p) { return new NTracker(p, u"t", Wide(), true, Wide(), true); },
         "Interval tracker", 7},
        {"rotator", [](NControl* p) { return new NRotator(p, u"r", Wide(), true); }, "Knob", 6},
        {"value button", [](NControl* p) { return new NValueButton(p, u"b", Wide(), true); }, "Value button", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NControlValue* control = c.make(window.get());
        EXPECT_TRUE(control->HasBuiltInHelp());
        for (bool textEntry : {true, false}) {
            control->SetValueFlags(NControlValue::TextEntryEnabled, textEntry);
            NXMLItem info(NString("help"));
            control->GetHelpInfo(info);
            EXPECT_EQ(Text(info.GetAttributeOrDefault(NString("controlname"), NString())), c.controlName);
            const size_t withoutTyping = c.items - (std::string(c.name) == "interval tracker" ? 2 : 1);
            EXPECT_EQ(size_t(info.SubItemCount()), textEntry ? c.items : withoutTyping);
            bool mentionsTyping = false;
            for (int32_t i = 0; i < info.SubItemCount(); ++i)
                mentionsTyping = mentionsTyping || Text(info.SubItem(i)->text).find("Shift + ") != std::string::npos;
            EXPECT_EQ(mentionsTyping, textEntry);
        }
        delete control;
    }
}

// ---- A system that does not move the pointer -----------------------------------------------------------------

// The off-screen system, except that it refuses to move the pointer (as tablet input does).
class PointerRefusingSystem : public NWindowSystemOffscreen {
public:
    bool SetWindowCursorPos(NControl*, NVector2DT<int>) override { return false; }
};

// The GUI root over that system for the life of the object.
class PointerRefusingRoot {
public:
    PointerRefusingRoot() : system(new PointerRefusingSystem), root_(new NWindows(nullptr, new NTestStyle, system)) {
        NWindows::SetRoot(root_.get());
    }
    ~PointerRefusingRoot() {
        if (NWindows::Root() == root_.get()) NWindows::SetRoot(nullptr);
    }

    PointerRefusingSystem* system;  // owned by the root

private:
    std::unique_ptr<NWindows> root_;
};

TEST(ValueControlDrag, WhenThePointerStaysTheDragMeasuresFromWhereItIs) {
    PointerRefusingRoot session;
    NWindowSystemOffscreen& system = *session.system;
    auto window = NGuiTestSupport::MakeWindow(u"window", 0, 0, 300, 200);
    auto* rotator = new NRotator(window.get(), u"r", MakeInt(0, 1000, 500), true);
    rotator->x = 10;
    rotator->y = 40;
    rotator->width = 60;
    rotator->height = 20;
    rotator->SetFlag(NControlFlag::AbsolutePosition);
    rotator->UpdateWindowPosition();
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    auto mouse = [&](uint32_t type, int32_t y, uint8_t modifiers = 0) {
        NGuiTestSupport::Mouse(system, window.get(), type, rotator->windowX + 5, rotator->windowY + y, modifiers);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    };
    const auto value = [&] { return static_cast<IntValue*>(rotator->GetValue())->Get(); };
    mouse(NSystemEvent::LeftDown, 10, NSystemEvent::LeftButton);
    mouse(NSystemEvent::MouseMove, 5);
    EXPECT_EQ(value(), 520);
    mouse(NSystemEvent::MouseMove, 5);  // no jump: the anchor followed the pointer
    EXPECT_EQ(value(), 520);
    mouse(NSystemEvent::MouseMove, 3);
    EXPECT_EQ(value(), 528);
    mouse(NSystemEvent::LeftUp, 3);
    window.reset();
}

// ---- Painting ----------------------------------------------------------------------------------------------

// Paints a tracker's track red from the bottom's position to the top's (from 0 for a single value), through
// the view the style reads.
class TrackSpanStyle : public NTestStyle {
public:
    void PaintBackground(NControl* control, NDrawer& drawer, int32_t argument) override {
        NTestStyle::PaintBackground(control, drawer, argument);
        auto* view = dynamic_cast<NValueControlView*>(control);
        if (control->controlType != NControlType::Tracker || view == nullptr) return;
        const int32_t count = view->GetBoundValueCount();
        if (count == 0) return;
        const double from = count == 2 ? view->GetNormalizedValue(0) : 0.0;
        const double to = view->GetNormalizedValue(count - 1);
        const int32_t span = control->ShownWidth() - 1;
        drawer.FillRectangle(NRect{int32_t(from * span), 0, int32_t(to * span), 3}, NColor::FromRGBA(255, 0, 0),
                             NColorOp::Copy);
    }
};

TEST(ValueControlPainting, TheStylePaintsTheCurrentValuesAfterEachChange) {
    NGuiTestSupport::Session session(new TrackSpanStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = NGuiTestSupport::MakeWindow(u"window", 0, 0, 300, 200);
    auto* single = new NTracker(window.get(), u"single", MakeInt(0, 100, 50), true);
    auto* interval = new NTracker(window.get(), u"interval", MakeInt(0, 100, 20), true, MakeInt(0, 100, 60), true);
    for (auto [tracker, top] : {std::pair{single, 10}, std::pair{interval, 40}}) {
        tracker->x = 10;
        tracker->y = top;
        tracker->width = 101;
        tracker->height = 20;
        tracker->SetFlag(NControlFlag::AbsolutePosition);
        tracker->UpdateWindowPosition();
    }
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    const NColor red = NColor::FromRGBA(255, 0, 0);
    auto redAt = [&](NControl* control, int32_t x) {
        return Pixel(system, window.get(), control->windowX + x, control->windowY + 1) == red;
    };
    EXPECT_TRUE(redAt(single, 0));
    EXPECT_TRUE(redAt(single, 49));
    EXPECT_FALSE(redAt(single, 60));
    EXPECT_FALSE(redAt(interval, 10));
    EXPECT_TRUE(redAt(interval, 30));
    EXPECT_FALSE(redAt(interval, 70));
    single->SetPosition(1.0, false);
    interval->SetPosition(0.9, true);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_TRUE(redAt(single, 99));
    EXPECT_TRUE(redAt(interval, 85));
    window.reset();
}

// Keeps a knob's client rectangle right of its dial, a square at its left, as a style's knob frame does.
class DialAtLeftStyle : public NTestStyle {
public:
    void GetClientRects(NControl* control, NRect& frame, NRect& client) override {
        NTestStyle::GetClientRects(control, frame, client);
        if (control->controlType == NControlType::Knob) client.left = control->ShownHeight();
    }
};

TEST(ValueControlPainting, AKnobDrawsItsLabelOverItsValueAcrossItsClientRectangle) {
    NGuiTestSupport::Session session(new DialAtLeftStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = NGuiTestSupport::MakeWindow(u"window", 0, 0, 300, 200);
    auto* knob = new NKnob(window.get(), u"k");
    knob->x = 10;
    knob->y = 40;
    knob->width = 260;
    knob->height = 40;
    knob->SetFlag(NControlFlag::AbsolutePosition);
    knob->UpdateWindowPosition();
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    const auto paint = [&](const char* label, const char* face) {
        knob->SetLabel(NContentData::CreateSharedFromString(NString(label), 24));
        // The face as a value gives it: its text, centred.
        knob->SetSharedContent(NContentData::CreateSharedFromString(NString(face), NControlValue::FaceTextFlags));
        EXPECT_TRUE(NGuiTestSupport::Drain(system));
        auto picture = std::make_unique<NBitmap>();
        system.CaptureWindowBitmap(window.get(), *picture);
        return picture;
    };
    const auto bare = paint("", "");
    // The client rectangle as the style moves it for painting (a pixel right and down), and its halves.
    NRect client = knob->clientRect;
    knob->GetStyle()->OffsetPressedContent(knob, client, 0);
    const int32_t middle = (client.top + client.bottom) / 2;
    struct Case {
        const char* name;
        const char* label;
        const char* face;
        int32_t top, bottom;  // the rows of its half
    };
    const Case cases[] = {{"label", "Depth", "", client.top, middle}, {"value", "", "100.0%", middle, client.bottom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto painted = paint(c.label, c.face);
        // Where the text changed the knob.
        NRect ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t y = 0; y < knob->height; ++y)
            for (int32_t x = 0; x < knob->width; ++x) {
                const int32_t wx = knob->windowX + x, wy = knob->windowY + y;
                if (painted->PixelAt(wx, wy) == bare->PixelAt(wx, wy)) continue;
                ink =
                    NRect{std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
            }
        ASSERT_LE(ink.left, ink.right);
        EXPECT_GE(ink.top, c.top);
        EXPECT_LE(ink.bottom, c.bottom);
        EXPECT_GE(ink.left, client.left) << "the dial is left free";
        EXPECT_LE(ink.right, client.right);
        EXPECT_NEAR((ink.left + ink.right) / 2, (client.left + client.right) / 2, 3) << "centred across the rectangle";
    }
    window.reset();
}

}  // namespace
