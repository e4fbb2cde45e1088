// Toggling a tree item by its expander box: only a point inside the box of an item with children counts.

#include <gtest/gtest.h>

#include <memory>

#include "controls/trees/NTreeControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

NTreeControlItem* TreeExpanderAdd(NTreeControlItem& parent, const char* text) {
    auto* item = new NTreeControlItem;
    item->content.Edit().SetText(NString(text));
    NTreeAppendChild(parent, item);
    return item;
}

TEST(TreeControlExpander, TogglesOnlyInsideTheBoxOfAnItemWithChildren) {
    Session session(new NTestStyle);
    auto window = MakeWindow(u"window", 0, 0, 300, 260);
    auto* tree = AddChild<NTreeControl>(window.get(), u"tree", 10, 10, 150, 120);
    EXPECT_FALSE(tree->ClickExpandBox(5, 5));  // no items at all

    auto* root = new NTreeControlItem;
    root->content.Edit().SetText(NString("root"));
    NTreeControlItem* a = TreeExpanderAdd(*root, "a");
    TreeExpanderAdd(*a, "a1");
    TreeExpanderAdd(*root, "b");
    tree->options = static_cast<uint8_t>(NTreeControlBase::ShowRoot | NTreeControlBase::OwnsRoot);
    tree->SetRoot(root);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(session.System()));

    // Row 1 holds a; its box is the indent column before its level.
    const int32_t row = tree->GetRowHeight();
    const int32_t y = tree->clientRect.top + row + row / 2;
    const int32_t box = tree->clientRect.left + tree->margin + tree->indent;
    ASSERT_EQ(tree->GetExpandBoxAt(box, y), a);
    const bool wasOpen = (a->flags & NTreeItemFlags::Open) != 0;
    // Beside the box on the same row: nothing.
    EXPECT_FALSE(tree->ClickExpandBox(box - 1, y));
    EXPECT_EQ((a->flags & NTreeItemFlags::Open) != 0, wasOpen);
    EXPECT_TRUE(tree->ClickExpandBox(box, y));
    EXPECT_NE((a->flags & NTreeItemFlags::Open) != 0, wasOpen);
    EXPECT_TRUE(tree->ClickExpandBox(box, y));
    EXPECT_EQ((a->flags & NTreeItemFlags::Open) != 0, wasOpen);
    // An item without children has no box.
    const int32_t bRow = tree->clientRect.top + (wasOpen ? 3 : 2) * row + row / 2;
    EXPECT_FALSE(tree->ClickExpandBox(box, bRow));
    window.reset();
}

}  // namespace
