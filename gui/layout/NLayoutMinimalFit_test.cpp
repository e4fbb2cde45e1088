// A control arranged at exactly the minimal size its layouts computed must have room for every child at
// its own minimal size: the size pass and the arrangement have to agree on spacing, borders and on the
// lengths they count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "gui/layout/NLayoutBorder.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutTestSupport.h"

using NLayoutTestSupport::RectOf;

namespace {

using NLayoutMinimalFit = NLayoutTestSupport::WindowFixture;

// A child as the minimal-size pass leaves it: grown to its minimum, and larger where it was given more (a
// style's default size, say).
NControl* Sized(NControl* parent, int32_t w, int32_t h, int32_t minW, int32_t minH, int32_t ratioX, int32_t ratioY,
                int32_t border = 0) {
    NControl* c = NLayoutTestSupport::Child(parent, std::max(w, minW), std::max(h, minH), ratioX, ratioY);
    c->minimalWidth = minW;
    c->minimalHeight = minH;
    c->layoutBorderX = c->layoutBorderY = border;
    return c;
}

struct FitCase {
    const char* name;
    int32_t space;
    std::function<void(NControl&)> build;
};

}  // namespace

TEST_F(NLayoutMinimalFit, EveryChildFitsAtTheComputedMinimum) {
    const FitCase cases[] = {
        {"top row, a share and a fixed control", 4,
         [](NControl& w) {
             auto* top = new NLayoutTop(&w);
             top->AddControl(Sized(&w, 40, 10, 30, 10, 100, 0, 2));
             top->AddControl(Sized(&w, 20, 12, 20, 12, 0, 0, 1));
         }},
        // Strips are as thick as their thickest control now is; a filling control wider than its minimum
        // still makes its strip that wide.
        {"left strip wider than its control's minimum, then a client control", 8,
         [](NControl& w) {
             (new NLayoutLeft(&w))->AddControl(Sized(&w, 72, 20, 32, 20, 100, 100));
             w.SetClientControl(Sized(&w, 10, 10, 50, 30, 100, 100, 3));
         }},
        {"right strip beside a caption", 8,
         [](NControl& w) {
             (new NLayoutRight(&w))->AddControl(Sized(&w, 72, 20, 32, 20, 100, 100));
             w.SetClientControl(Sized(&w, 80, 20, 80, 20, 100, 100));
         }},
        {"bottom row taller than its controls' minimum", 4,
         [](NControl& w) {
             auto* bottom = new NLayoutBottom(&w);
             bottom->AddControl(Sized(&w, 30, 30, 30, 12, 100, 100));
             bottom->AddControl(Sized(&w, 25, 10, 25, 10, 0, 0));
         }},
        {"top strips facing a bottom strip", 4,
         [](NControl& w) {
             (new NLayoutTop(&w))->AddControl(Sized(&w, 40, 20, 40, 20, 100, 100));
             (new NLayoutTop(&w))->AddControl(Sized(&w, 40, 30, 40, 30, 100, 100));
             (new NLayoutBottom(&w))->AddControl(Sized(&w, 30, 26, 30, 26, 0, 100));
         }},
        {"two side strips and two top strips", 6,
         [](NControl& w) {
             (new NLayoutTop(&w))->AddControl(Sized(&w, 40, 14, 40, 14, 100, 0));
             (new NLayoutLeft(&w))->AddControl(Sized(&w, 30, 50, 30, 50, 0, 100));
             (new NLayoutTop(&w))->AddControl(Sized(&w, 20, 16, 20, 16, 0, 0, 2));
             (new NLayoutRight(&w))->AddControl(Sized(&w, 24, 10, 24, 10, 0, 0));
         }},
        {"client row with shares and a fixed control", 5,
         [](NControl& w) {
             auto* row = new NLayoutHorizontal(&w);
             row->AddControl(Sized(&w, 10, 10, 33, 10, 1, 0));
             row->AddControl(Sized(&w, 10, 10, 17, 12, 3, 0, 2));
             row->AddControl(Sized(&w, 21, 9, 21, 9, 0, 0));
         }},
        {"client column under a top strip", 5,
         [](NControl& w) {
             (new NLayoutTop(&w))->AddControl(Sized(&w, 50, 12, 50, 12, 0, 0));
             auto* column = new NLayoutVertical(&w);
             column->AddControl(Sized(&w, 10, 10, 40, 31, 100, 2));
             column->AddControl(Sized(&w, 10, 10, 35, 17, 100, 1, 1));
         }},
        {"grid of labels and fields", 4,
         [](NControl& w) {
             auto* grid = new NLayoutGrid(&w, 2, 0);
             grid->AddControl(Sized(&w, 40, 12, 40, 12, 0, 0));
             grid->AddControl(Sized(&w, 30, 14, 60, 14, 100, 0));
             grid->AddControl(Sized(&w, 55, 12, 55, 12, 0, 0));
             grid->AddControl(Sized(&w, 30, 20, 45, 14, 100, 100, 2));
         }},
        {"grid under a margin, with a client control", 8,
         [](NControl& w) {
             new NLayoutBorder(&w, 5);
             auto* grid = new NLayoutGrid(&w, 3, 0);
             for (int32_t i = 0; i < 5; ++i) grid->AddControl(Sized(&w, 20 + i, 10, 20 + i, 10 + i, i % 2 * 100, 0));
             w.SetClientControl(Sized(&w, 10, 10, 70, 20, 100, 100));
         }},
        {"corner with cells and strips", 6,
         [](NControl& w) {
             auto* corner = new NLayoutCorner(&w);
             corner->SetCorner(NLayoutCorner::TopLeft, Sized(&w, 12, 12, 12, 12, 0, 0));
             corner->SetCorner(NLayoutCorner::BottomRight, Sized(&w, 14, 10, 14, 10, 0, 0));
             corner->top.AddControl(Sized(&w, 30, 12, 30, 12, 100, 100));
             corner->left.AddControl(Sized(&w, 12, 40, 12, 40, 100, 100));
             corner->right.AddControl(Sized(&w, 10, 25, 10, 25, 100, 100));
             w.SetClientControl(Sized(&w, 10, 10, 40, 30, 100, 100));
         }},
    };
    for (const FitCase& test : cases) {
        SCOPED_TRACE(test.name);
        NLayoutTestSupport::Window window(&style);
        style.space = test.space;
        test.build(window);
        int32_t w = 0, h = 0;
        NLayoutComputeOwnerSize(&window, true, w, h);
        const NRect area{0, 0, w - 1, h - 1};
        NRect rest = area;
        for (NLayout* layout : window.layouts) rest = layout->Arrange(&window, rest);
        if (window.clientControl != nullptr) window.clientControl->PlaceInCell(rest);
        // With or without a client control, the rest must not turn negative.
        EXPECT_TRUE(rest.right >= rest.left - 1 && rest.bottom >= rest.top - 1)
            << rest.left << "," << rest.top << "," << rest.right << "," << rest.bottom;
        for (NControl* c : window.children) {
            for (NControl* d : window.children) {
                EXPECT_TRUE(c == d || RectOf(c).Intersected(RectOf(d)).IsEmpty());
            }
        }
        for (NControl* c : window.children) {
            const NRect r = RectOf(c);
            EXPECT_GE(c->width, c->minimalWidth) << r.left << "," << r.top << " in " << w << "x" << h;
            EXPECT_GE(c->height, c->minimalHeight) << r.left << "," << r.top << " in " << w << "x" << h;
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right < w && r.bottom < h)
                << r.left << "," << r.top << "," << r.right << "," << r.bottom << " in " << w << "x" << h;
        }
    }
}
