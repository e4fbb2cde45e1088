#include "controls/lists/NItemText.h"

#include <gtest/gtest.h>

#include "controls/lists/NListBoxItem.h"

TEST(ItemText, CopiesTheTextSharingItsBlockAndLeavesAStaticTextUncounted) {
    NStringListBoxItem shared(NString::CopyText("kick"));
    NStringListBoxItem literal(NString("snare"));
    NString out;
    EXPECT_EQ(&GetItemText(shared, out), &out);
    EXPECT_EQ(out, NString("kick"));
    EXPECT_EQ(shared.text.ReferenceCount(), 2);  // the item's and out's
    EXPECT_EQ(GetItemText(literal, out), NString("snare"));
    EXPECT_EQ(literal.text.ReferenceCount(), 0);
    EXPECT_EQ(shared.text.ReferenceCount(), 1);  // out let go of the old text
}
