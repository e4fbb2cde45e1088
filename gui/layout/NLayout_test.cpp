#include "gui/layout/NLayout.h"

#include <gtest/gtest.h>

#include "core/NException.h"
#include "gui/control/NControl.h"
#include "gui/layout/NLayoutTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NGuiTestSupport.h"

using NLayoutTestSupport::Child;
using NLayoutTestSupport::Plastic;
using NLayoutTestSupport::SpacedStyle;
using NLayoutTestSupport::Window;

namespace {

using NLayoutBase = NLayoutTestSupport::WindowFixture;

}  // namespace

TEST_F(NLayoutBase, SizeComputers) {
    struct Case {
        bool plastic, collapsed;
        int32_t collapsedHeight, ratioX, ratioY;
        int32_t currentW, currentH, minimalW, minimalH;
    };
    // Control 40 x 30, minimal 10 x 8, borders 2 and 3; collapsed width 0 (the width stays).
    const Case cases[] = {
        {false, false, 0, 0, 0, 44, 36, 44, 36},      // fixed both ways: the own size is the minimum
        {false, false, 0, 100, 100, 44, 36, 14, 14},  // shares: the minimal size
        {true, false, 0, 0, 0, 14, 14, 14, 14},       // plastic: the minimal size, whatever its size
        {false, true, 12, 0, 0, 44, 18, 44, 0},       // collapsed: collapsed height, minimal 0
        {false, true, 0, 0, 0, 44, 36, 44, 0},        // collapsed without a collapsed height
        {false, false, 0, -5, -5, 44, 36, 44, 36},    // negative ratios keep the own size
    };
    for (const Case& k : cases) {
        NControl* c = Child(&window, 40, 30, k.ratioX, k.ratioY);
        c->minimalWidth = 10;
        c->minimalHeight = 8;
        c->layoutBorderX = 2;
        c->layoutBorderY = 3;
        c->collapsedHeight = k.collapsedHeight;
        c->SetFlag(NControlFlag::Plastic, k.plastic);
        c->SetFlag(NControlFlag::Collapsed, k.collapsed);
        const NLayout::CurrentSizeComputer current;
        const NLayout::MinimalSizeComputer minimal;
        EXPECT_EQ(current.GetWidth(c), k.currentW);
        EXPECT_EQ(current.GetHeight(c), k.currentH);
        EXPECT_EQ(minimal.GetWidth(c), k.minimalW);
        EXPECT_EQ(minimal.GetHeight(c), k.minimalH);
    }
}

TEST_F(NLayoutBase, PlacementInACell) {
    struct Case {
        uint8_t placement;
        int32_t ratioX, width;
        bool collapsed;
        int32_t x, w, y, h;
    };
    // Cell (10, 20, 109, 69): 100 by 50; border 3 both ways; control 20 x 10.
    const Case cases[] = {
        {1 | 4, 0, 20, false, 13, 20, 23, 10},  // left, top: the border before it
        {2 | 8, 0, 20, false, 86, 20, 56, 10},  // right, bottom: cr - 23, one pixel more after it
        {0, 0, 20, false, 50, 20, 40, 10},      // centred: cl + 40
        {0, 0, 140, false, -10, 140, 40, 10},   // wider than the cell: left of its left edge
        {1, 100, 20, false, 13, 94, 40, 10},    // a ratio fills the cell inside the borders
        {0, 0, 20, true, 50, 20, 40, 77},       // collapsed: the height stays
    };
    for (const Case& k : cases) {
        NControl* c = Child(&window, k.width, 10, k.ratioX, 0);
        c->placement = k.placement;
        c->layoutBorderX = c->layoutBorderY = 3;
        if (k.collapsed) {
            c->height = 77;
            c->collapsedHeight = 10;
            c->SetFlag(NControlFlag::Collapsed);
        }
        c->PlaceInCell(NRect{10, 20, 109, 69});
        EXPECT_EQ(c->x, k.x) << int(k.placement);
        EXPECT_EQ(c->width, k.w);
        EXPECT_EQ(c->y, k.y);
        EXPECT_EQ(c->height, k.h);
    }
}

TEST_F(NLayoutBase, JoiningAndLeaving) {
    style.space = 6;
    NLayout* layout = new NLayout(&window);
    ASSERT_EQ(window.layouts.Count(), 1);
    EXPECT_EQ(layout->GetSpacing(), 0);  // no controls yet
    const NRect rect{1, 2, 30, 40};
    NRect out = layout->Arrange(&window, rect);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.bottom, 40);

    NControl* own = Child(&window, 10, 10);
    own->layoutBorderX = 5;
    layout->AddControl(own);
    EXPECT_EQ(own->layoutBorderX, 5);  // default borders unset
    layout->defaultBorderX = 4;
    layout->layoutSpace = 1;
    NControl* other = Child(&window, 10, 10);
    other->layoutBorderX = 5;
    other->layoutSpace = 9;
    layout->AddControl(other);
    EXPECT_EQ(other->layoutBorderX, 4);
    EXPECT_EQ(other->layoutSpace, 0);
    EXPECT_EQ(other->owningLayout, layout);
    EXPECT_TRUE(other->GetFlag(NControlFlag::PlacementChanged));
    EXPECT_EQ(layout->GetSpacing(), 7);

    layout->RemoveControl(other);
    EXPECT_EQ(other->owningLayout, nullptr);
    EXPECT_FALSE(other->GetFlag(NControlFlag::PlacementChanged));
    try {
        layout->RemoveControl(other);
        FAIL() << "removed twice";
    } catch (const NException& e) {
        EXPECT_EQ(e.Message(), NString("Index out of range."));
    }
    // A destroyed control leaves the layout.
    delete own;
    EXPECT_TRUE(layout->Controls().IsEmpty());
}

TEST_F(NLayoutBase, ProductsOfLargeValuesDoNotOverflow) {
    EXPECT_EQ(NLayout::MulDiv(2000000000, 1000, 2000000000), 1000);
    EXPECT_EQ(NLayout::MulDiv(2000000000, 2000000000, 1), INT32_MAX);
    EXPECT_EQ(NLayout::MulDiv(5, 5, 0), 0);
}

namespace {

// The test style with a caption band that grows by extra pixels in the collapsed size.
class GrowingCaptionStyle : public NTestStyle {
public:
    void GetCollapsedSize(NControl* control, int32_t& width, int32_t& height) override {
        NTestStyle::GetCollapsedSize(control, width, height);
        height += extra;
    }
    int32_t extra = 0;
};

}  // namespace

// A collapsed panel takes its collapsed size again whenever its parent is laid out: after the style's
// caption grows, a refresh gives the panel the new height.
TEST(NLayoutCollapsed, ARefreshGivesCollapsedChildrenTheStylesCollapsedSize) {
    auto* style = new GrowingCaptionStyle;
    NGuiTestSupport::Session session(style);
    auto window = NGuiTestSupport::MakeWindow("window", 0, 0, 300, 200);
    auto* panel = NGuiTestSupport::AddChild(window.get(), "panel", 10, 10, 120, 80);
    panel->captionType = NCaptionType::Normal;
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    panel->SetCollapsed(true);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    const int32_t collapsed = panel->ShownHeight();
    ASSERT_LT(collapsed, 80);

    style->extra = 8;
    window->Refresh();
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    EXPECT_EQ(panel->ShownHeight(), collapsed + 8);
    window.reset();
}
