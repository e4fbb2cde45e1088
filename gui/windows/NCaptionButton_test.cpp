#include "gui/windows/NCaptionButton.h"

#include <gtest/gtest.h>

#include "streams/xml/NXMLItem.h"

// A new caption button: visible, deselecting and enabled, a toggle as asked; the face is taken, the second
// content made empty; an outside bool stays shared and a link's own value is kept in the button's copy.
TEST(NCaptionButton, ConstructionAndLinks) {
    NSharedContent face = NContentData::CreateSharedFromString(NString("P"), 0);
    const NContentData* shown = face.Get();
    NCaptionButton plain(NString("plain"), face);
    EXPECT_EQ(plain.flags, NCaptionButton::Shown | NCaptionButton::Deselect | NCaptionButton::Enabled);
    EXPECT_EQ(plain.face.Get(), shown);
    ASSERT_TRUE(plain.switchedFace);
    EXPECT_TRUE(plain.switchedFace->GetText().IsEmpty());
    EXPECT_EQ(plain.fixedWidth, 0);
    EXPECT_EQ(plain.fixedHeight, 0);
    EXPECT_FALSE(plain.IsSwitched());

    bool outside = true;
    NCaptionButton bound(NString("bound"), NSharedContent(), true, NValueLink<bool>(&outside));
    EXPECT_TRUE(bound.IsToggle());
    EXPECT_TRUE(bound.IsSwitched());
    bound.SetSwitched(false);
    EXPECT_FALSE(outside);

    NValueLink<bool> own(true);
    NCaptionButton copied(NString("own"), NSharedContent(), true, own);
    EXPECT_TRUE(copied.switched.RefersToSelf()) << "the copy refers to its own value, not the argument's";
    EXPECT_TRUE(copied.IsSwitched());

    // The state file's value reaches a toggle's bool in use; a plain button ignores it.
    NXMLItem state(NString("ControlState"));
    state.SetIntegerAttribute(NString("bound"), 1);
    state.SetIntegerAttribute(NString("plain"), 1);
    bound.switched.assigned = false;
    bound.LoadState(&state);
    EXPECT_TRUE(outside);
    EXPECT_TRUE(bound.switched.assigned);
    plain.LoadState(&state);
    EXPECT_FALSE(plain.IsSwitched());
}
