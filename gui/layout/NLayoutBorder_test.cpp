#include "gui/layout/NLayoutBorder.h"

#include <gtest/gtest.h>

#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutTestSupport.h"

namespace {

using NLayoutBorders = NLayoutTestSupport::WindowFixture;

void NLayoutBorderExpectRect(const NRect& r, int32_t l, int32_t t, int32_t rr, int32_t b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

}  // namespace

TEST_F(NLayoutBorders, KeepsTheMarginFreeAndHandsTheInsideOn) {
    NLayoutBorder border(nullptr, 8);
    NLayoutBorderExpectRect(border.Arrange(&window, NRect{0, 0, 99, 49}), 8, 8, 91, 41);
    // Exactly the two margins: nothing is left, and neither is anything for less.
    NLayoutBorderExpectRect(border.Arrange(&window, NRect{0, 0, 15, 49}), 0, 0, -1, -1);
    NLayoutBorderExpectRect(border.Arrange(&window, NRect{0, 0, 16, 16}), 8, 8, 8, 8);
    NLayoutBorderExpectRect(border.Arrange(&window, NRect{0, 0, 99, 10}), 0, 0, -1, -1);
}

// The window's rows lie inside the margin, and the window's minimal size counts it on both sides.
TEST_F(NLayoutBorders, RowsAfterItLieInsideAndTheMinimalSizeCountsIt) {
    new NLayoutBorder(&window, 8);  // owned by the window's layouts
    auto* rows = new NLayoutVertical(&window);
    NControl* row = NLayoutTestSupport::Child(&window, 30, 20, 100, 100);
    row->minimalWidth = 30;
    row->minimalHeight = 20;
    rows->AddControl(row);

    window.clientRect = NRect{0, 0, 99, 59};
    window.ArrangeLayouts();
    EXPECT_EQ(row->x, 8);
    EXPECT_EQ(row->y, 8);
    EXPECT_EQ(row->width, 100 - 16);
    EXPECT_EQ(row->height, 60 - 16);

    int32_t width = 0;
    int32_t height = 0;
    NLayoutComputeOwnerSize(&window, true, width, height);
    EXPECT_EQ(width, 30 + 16);
    EXPECT_EQ(height, 20 + 16);
}
