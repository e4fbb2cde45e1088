// The switcher: arrows, wheel and keys step the value, a click or Enter opens the menu of all values.

#include "controls/values/NSwitcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/values/NValueControlTestSupport.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "values/NValueEnum.h"

namespace {

using namespace NValueControlTestSupport;

// NModalValue has five names.
using FiveNames = NValueEnum<NModalValue>;

class SwitcherInput : public ValueWindow {
protected:
    NSwitcher* Make(int32_t index) {
        stepped = new FiveNames(NValueLink<int32_t>(index));
        return Place(new NSwitcher(window.get(), u"switcher", stepped, true), 10, 10, 200, 20);
    }
    void ClickOn(NControl* control) {
        MouseAt(control, NSystemEvent::LeftDown, 2, 2, NSystemEvent::LeftButton);
        MouseAt(control, NSystemEvent::LeftUp, 2, 2);
    }

    FiveNames* stepped = nullptr;
};

TEST_F(SwitcherInput, ArrowsKeysAndWheelStepAndStopAtTheEnds) {
    NSwitcher* switcher = Make(4);
    Show();
    ASSERT_TRUE(switcher->upButton->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(Text(switcher->upButton->GetId()), "Up");
    EXPECT_EQ(Text(switcher->downButton->GetId()), "Down");
    // At the last name the up arrow and the Up key change nothing and post nothing.
    ClickOn(switcher->upButton);
    switcher->SetFocus();
    Press(ValueKeyUp);
    EXPECT_EQ(Text(switcher->content->GetText()), Text(NEnumTraits<NModalValue>::GetName(4)));
    EXPECT_EQ(Posted(), 0);
    // The wheel turned toward the user steps back one name per notch.
    MouseAt(switcher, NSystemEvent::Wheel, 5, 5, 0, -240);
    EXPECT_EQ(Text(switcher->content->GetText()), Text(NEnumTraits<NModalValue>::GetName(2)));
    EXPECT_EQ(Posted(), 1);
    ClickOn(switcher->downButton);
    switcher->SetFocus();  // the arrows are tab stops: the click gave the arrow the focus
    Press(ValueKeyDown);
    EXPECT_EQ(Text(switcher->content->GetText()), Text(NEnumTraits<NModalValue>::GetName(0)));
    ClickOn(switcher->downButton);
    EXPECT_EQ(Posted(), 2);
    // Hidden arrows leave the wheel and the keys working.
    switcher->SetArrowsVisible(false);
    EXPECT_FALSE(switcher->upButton->GetFlag(NControlFlag::Visible));
    Press(ValueKeyUp);
    MouseAt(switcher, NSystemEvent::Wheel, 5, 5, 0, 120);
    EXPECT_EQ(Text(switcher->content->GetText()), Text(NEnumTraits<NModalValue>::GetName(2)));
}

TEST_F(SwitcherInput, AClickOrEnterOpensTheMenuOfAllNames) {
    NSwitcher* switcher = Make(0);
    Show();
    EXPECT_EQ(switcher->GetCursorAt(2, 2), int32_t(NStdCursor::Link));
    ClickOn(switcher);
    ASSERT_EQ(popups.menusMade, 1);
    std::vector<std::string> names;
    for (int32_t i = 0; i < 5; ++i) names.push_back(Text(NEnumTraits<NModalValue>::GetName(i)));
    EXPECT_EQ(popups.lastMenu->items, names);
    popups.lastMenu->Choose(2);
    EXPECT_EQ(Text(switcher->content->GetText()), names[2]);
    EXPECT_EQ(Posted(), 1);
    switcher->SetFocus();
    Press(ValueKeyEnter);
    EXPECT_EQ(popups.menusMade, 2);
}

TEST_F(SwitcherInput, WithTheMenuOffClickAndEnterDoNothing) {
    NSwitcher* switcher = Make(1);
    switcher->SetValueFlags(NControlValue::ValueMenuEnabled, false);
    Show();
    ClickOn(switcher);
    // Enter is passed on (a dialog's default button may take it).
    for (uint32_t type : {NSystemEvent::KeyDown, NSystemEvent::KeyUp}) {
        NSystemEvent enter;
        enter.type = type;
        enter.key = ValueKeyEnter;
        EXPECT_EQ(switcher->OnEvent(&enter), 0);
    }
    EXPECT_EQ(popups.menusMade, 0);
}

TEST_F(SwitcherInput, LeftAndRightKeysAreNotTheSwitchers) {
    NSwitcher* switcher = Make(2);
    // A window is no tab stop: the focus needs a second control to move to.
    NControl* other = Place(new NControl(window.get(), u"other"), 10, 40, 50, 20);
    Show();
    // They go on to the base handler, which moves the focus along the tab ring.
    for (uint32_t key : {ValueKeyLeft, ValueKeyRight}) {
        switcher->SetFocus();
        NSystemEvent event;
        event.type = NSystemEvent::KeyDown;
        event.key = key;
        EXPECT_EQ(switcher->OnEvent(&event), 1);
        // Along the ring to the other control or to one of the switcher's arrows, which are tab stops.
        EXPECT_FALSE(switcher->IsFocused());
        EXPECT_TRUE(other->IsFocused() || switcher->upButton->IsFocused() || switcher->downButton->IsFocused());
    }
    EXPECT_EQ(Text(switcher->content->GetText()), Text(NEnumTraits<NModalValue>::GetName(2)));
}

TEST_F(SwitcherInput, WithoutValueNothingSteps) {
    auto* switcher = Place(new NSwitcher(window.get(), u"empty"), 10, 10, 200, 20);
    Show();
    ClickOn(switcher->upButton);
    switcher->SetFocus();
    Press(ValueKeyDown);
    MouseAt(switcher, NSystemEvent::Wheel, 5, 5, 0, 120);
    ClickOn(switcher);
    EXPECT_EQ(Posted(), 0);
    EXPECT_EQ(popups.menusMade, 0);
}

}  // namespace
