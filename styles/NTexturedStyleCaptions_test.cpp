// The caption bar of captioned controls: made on preparation, placed over the caption band, hidden
// without a caption, and deleted once by the style on every way a control goes (under ASan a second
// deletion shows as a use after free).

#include <gtest/gtest.h>

#include <memory>

#include "gui/NCaptionButton.h"
#include "gui/NControl.h"
#include "styles/NTexturedStyle.h"
#include "styles/NTexturedStyleTestSupport.h"

using NTexturedStyleTestSupport::PaintStyle;

namespace {

using Instance = NTexturedStyle::ControlCaptionInstance;

void CaptionBands(NTexturedStyle::Tables& t) {
    NTexturedStyleTestSupport::FillEveryKind(t);
    for (NTexturedStyle::CaptionElement& c : t.panel.captions) {
        c.captionImageHeight = 18;
        c.contentLeftBorder = 2;
        c.contentRightBorder = 3;
        c.contentTopBorder = 1;
        c.contentBottomBorder = 2;
    }
}

Instance* InstanceOf(NControl& control) {
    return static_cast<Instance*>(control.systemData.Get(NTexturedStyle::CaptionInstanceKey));
}

struct Tree {
    explicit Tree(NTexturedStyle& style) : window(std::make_unique<NControl>(nullptr, NString("w"))) {
        window->style = &style;
        window->controlType = NControlType::Window;
        window->captionType = NCaptionType::None;
        window->width = 300;
        window->height = 200;
        panel = new NPanel(window.get(), NString("panel"));
        panel->captionType = NCaptionType::Normal;
        panel->width = 120;
        panel->height = 80;
        child = new NControl(panel, NString("child"));
        // A caption-button item whose tag holds the button made for it, inside the bar.
        auto* item = new NCaptionButton();
        panel->InsertCaptionButton(0, item);
        style.PrepareControl(panel);
        auto* tag = new NTexturedStyle::SpecialCaptionButtonTag();
        tag->button = new NControl(InstanceOf(*panel)->panel, NString("Button0"));
        item->systemData.Attach(NTexturedStyle::SpecialCaptionButtonKey, tag, true);
    }
    std::unique_ptr<NControl> window;
    NControl* panel;
    NControl* child;
};

TEST(NTexturedStyleCaptions, BarMadeOncePlacedAndHidden) {
    PaintStyle style(CaptionBands);
    Tree tree(style);
    Instance* instance = InstanceOf(*tree.panel);
    ASSERT_NE(instance, nullptr);
    NControl* bar = instance->panel;
    EXPECT_EQ(bar->parent, tree.panel);
    EXPECT_EQ(bar->GetId(), NString("CaptionPanel"));
    EXPECT_EQ(bar->controlType, NControlType::Empty);
    for (const NControlFlag flag : {NControlFlag::Overlay, NControlFlag::NotOwned, NControlFlag::PassesMousePresses})
        EXPECT_TRUE(bar->GetFlag(flag)) << int(flag);
    EXPECT_FALSE(bar->GetFlag(NControlFlag::StateSavingEnabled));
    // (left, top) = (2, 1); 120 - 3 - 2 wide, 18 - 2 - 1 high.
    EXPECT_EQ(bar->x, 2);
    EXPECT_EQ(bar->y, 1);
    EXPECT_EQ(bar->width, 115);
    EXPECT_EQ(bar->height, 15);
    EXPECT_TRUE(bar->GetFlag(NControlFlag::Visible));

    // Prepared again: the same bar, following a new width; a collapsed control's collapsed width.
    tree.panel->width = 150;
    style.PrepareControl(tree.panel);
    EXPECT_EQ(InstanceOf(*tree.panel), instance);
    EXPECT_EQ(bar->width, 145);
    tree.panel->SetFlag(NControlFlag::Collapsed);
    tree.panel->collapsedWidth = 60;
    style.PrepareControl(tree.panel);
    EXPECT_EQ(bar->width, 55);

    // No caption, or a kind without caption elements: the bar hides and stays.
    tree.panel->captionType = NCaptionType::None;
    style.PrepareControl(tree.panel);
    EXPECT_FALSE(bar->GetFlag(NControlFlag::Visible));
    tree.panel->captionType = NCaptionType::Small;
    tree.panel->controlType = NControlType::Static;
    style.PrepareControl(tree.panel);
    EXPECT_FALSE(bar->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(InstanceOf(*tree.panel), instance);

    // A control without caption element gets no bar.
    style.PrepareControl(tree.child);
    EXPECT_EQ(InstanceOf(*tree.child), nullptr);
    EXPECT_EQ(tree.child->children.Count(), 0);
}

// The bar, the button in it and the item's tag go once whichever way the control goes.
TEST(NTexturedStyleCaptions, ReleasedOnceOnEveryPath) {
    PaintStyle style(CaptionBands);
    enum Path { Release, DeleteChildrenOfParent, DeleteChildrenOfItself, DestroyWindow, DestroyControl };
    for (const Path path : {Release, DeleteChildrenOfParent, DeleteChildrenOfItself, DestroyWindow, DestroyControl}) {
        Tree tree(style);
        NCaptionButton* item = tree.panel->captionButtons[0];
        switch (path) {
        case Release:
            style.ReleaseControl(tree.panel);
            EXPECT_EQ(InstanceOf(*tree.panel), nullptr);
            EXPECT_EQ(item->systemData.Get(NTexturedStyle::SpecialCaptionButtonKey), nullptr);
            ASSERT_EQ(tree.panel->children.Count(), 1) << "only the child is left";
            EXPECT_EQ(tree.panel->children[0], tree.child);
            style.ReleaseControl(tree.panel);  // nothing any more
            break;
        case DeleteChildrenOfParent: tree.window->DeleteChildren(0); break;
        case DeleteChildrenOfItself:
            tree.panel->DeleteChildren(0);
            EXPECT_EQ(tree.panel->children.Count(), 0);
            EXPECT_EQ(InstanceOf(*tree.panel), nullptr);
            break;
        case DestroyWindow: tree.window.reset(); break;
        case DestroyControl: delete tree.panel; break;
        }
    }
}

// A control whose data table is full goes without a bar rather than with one nobody releases.
TEST(NTexturedStyleCaptions, FullDataTableGetsNoBar) {
    PaintStyle style(CaptionBands);
    NPanel panel(nullptr, NString("p"));
    panel.captionType = NCaptionType::Normal;
    for (int32_t key = 1; key <= 16; ++key) panel.systemData.Attach(0x100 + key, nullptr, false);
    ASSERT_EQ(panel.systemData.UsedCount(), 16);
    style.PrepareControl(&panel);
    EXPECT_EQ(InstanceOf(panel), nullptr);
    EXPECT_EQ(panel.children.Count(), 0);
}

}  // namespace
