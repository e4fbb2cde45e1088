// Spacers of a fixed least size laid out beside ordinary controls in a shown window.

#include <gtest/gtest.h>

#include <memory>

#include "gui/control/NControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"

namespace {

class SpacerWindow : public ::testing::Test {
protected:
    SpacerWindow() : session(new NTestStyle), system(session.System()) {
        window = NGuiTestSupport::MakeWindow(u"window", 0, 0, 300, 200);
    }
    ~SpacerWindow() override { window.reset(); }

    // A passive child of a fixed client size and the given horizontal ratio.
    NControl* SpacerBlock(NControl* parent, int32_t w, int32_t h, int32_t ratioX) {
        auto* block = new NSpacer(parent, u"", w, h);  // owned by parent
        block->layoutRatioX = ratioX;
        return block;
    }
    void Show() {
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
};

TEST_F(SpacerWindow, KeepsItsLeastSizeWhereOthersStretch) {
    auto* spacer = new NSpacer(window.get(), u"gap", 8, 6);
    EXPECT_EQ(spacer->controlType, NControlType::Empty);
    EXPECT_EQ(spacer->layoutRatioX, 0);
    EXPECT_EQ(spacer->layoutRatioY, 0);
    EXPECT_EQ(spacer->id, NString(u"gap"));

    // A row: a fixed block, the spacer, a block that takes the rest of the width.
    auto* row = new NLayoutHorizontal(window.get());
    NControl* left = SpacerBlock(window.get(), 20, 30, 0);
    NControl* right = SpacerBlock(window.get(), 20, 30, 100);
    row->AddControl(left);
    row->AddControl(spacer);
    row->AddControl(right);
    Show();

    EXPECT_EQ(spacer->width, 8);
    EXPECT_EQ(spacer->height, 6);
    EXPECT_EQ(spacer->x - (left->x + left->width), right->x - (spacer->x + spacer->width))
        << "the spacer sits between the blocks with the layout's spacing on both sides";
    EXPECT_GT(right->width, 20) << "the block with a ratio takes the free width, the spacer none";
    EXPECT_GE(window->minimalWidth, 20 + 8 + 20);
}

TEST_F(SpacerWindow, LeastSizesAddUpInAColumn) {
    struct Case {
        int32_t w, h;
    };
    const Case cases[] = {{0, 0}, {8, 8}, {40, 3}, {1, 50}};
    auto* column = new NLayoutVertical(window.get());
    NList<NControl*> made;
    for (const Case& c : cases) {
        auto* spacer = new NSpacer(window.get(), u"", c.w, c.h);
        column->AddControl(spacer);
        made.Add(spacer);
    }
    Show();
    for (int32_t i = 0; i < made.Count(); ++i) {
        EXPECT_EQ(made[i]->width, cases[i].w) << i;
        EXPECT_EQ(made[i]->height, cases[i].h) << i;
        if (i > 0) {
            EXPECT_GE(made[i]->y, made[i - 1]->y + made[i - 1]->height) << i;
        }
    }
}

}  // namespace
