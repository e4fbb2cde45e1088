#include "gui/layout/NLayoutSide.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "core/NException.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSwitch.h"
#include "gui/layout/NLayoutTestSupport.h"
#include "streams/xml/NXMLItem.h"

using NLayoutTestSupport::Child;
using NLayoutTestSupport::RectOf;
using NLayoutTestSupport::SpacedStyle;
using NLayoutTestSupport::Window;

namespace {

using NLayoutSides = NLayoutTestSupport::WindowFixture;

void ExpectRect(const NRect& r, int32_t l, int32_t t, int32_t rr, int32_t b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

}  // namespace

TEST_F(NLayoutSides, ColumnSharesTheFreeHeightByRatio) {
    style.space = 4;
    auto* layout = new NLayoutVertical(&window);
    NControl* fixed = Child(&window, 10, 20, 100, 0);
    NControl* one = Child(&window, 10, 5, 100, 1);
    NControl* three = Child(&window, 10, 5, 100, 3);
    for (NControl* c : {fixed, one, three}) layout->AddControl(c);
    // Fixed length 20 + 3 * 4 = 32, free 100 + 4 - 32 = 72: shares 18 and 54.
    ExpectRect(layout->Arrange(&window, NRect{0, 10, 49, 109}), 0, 0, -1, -1);
    ExpectRect(RectOf(fixed), 0, 10, 49, 29);
    ExpectRect(RectOf(one), 0, 34, 49, 51);
    ExpectRect(RectOf(three), 0, 56, 49, 109);

    // A negative ratio keeps its own size; the others share what is left.
    three->layoutRatioY = -3;
    one->layoutRatioY = -1;
    one->height = three->height = 5;
    layout->Arrange(&window, NRect{0, 10, 49, 109});
    EXPECT_EQ(one->height, 5);
    EXPECT_EQ(three->height, 5);
    // Ratios far beyond 32-bit products still share exactly.
    one->layoutRatioY = 2000000000;
    three->layoutRatioY = 2000000000;
    layout->Arrange(&window, NRect{0, 10, 49, 109});
    EXPECT_EQ(one->height, 36);
    EXPECT_EQ(three->height, 36);
}

TEST_F(NLayoutSides, SideStripsAndTrailingSpacing) {
    style.space = 4;
    auto* left = new NLayoutLeft(&window);
    left->AddControl(Child(&window, 30, 10));
    left->AddControl(Child(&window, 50, 10));
    ExpectRect(left->Arrange(&window, NRect{0, 0, 199, 99}), 54, 0, 199, 99);

    NLayoutSizes sizes;
    left->ComputeCurrentSize(&window, sizes);
    EXPECT_EQ(sizes.consumedWidth, 54);
    EXPECT_EQ(sizes.trailingLeft, 4);
    int32_t w = 0, h = 0;
    NLayoutComputeOwnerSize(&window, false, w, h);
    EXPECT_EQ(w, 50);  // the spacing after the strip is dropped: nothing fills the rest
    EXPECT_EQ(h, 20 + 4);

    // A client control keeps the trailing spacing.
    NControl* client = Child(&window, 10, 10);
    window.SetClientControl(client);
    NLayoutComputeOwnerSize(&window, false, w, h);
    EXPECT_EQ(w, 64);

    // Hidden controls: nothing taken, nothing reported.
    for (NControl* c : left->Controls()) c->SetFlag(NControlFlag::Visible, false);
    ExpectRect(left->Arrange(&window, NRect{0, 0, 199, 99}), 0, 0, 199, 99);
    NLayoutSizes none;
    left->ComputeCurrentSize(&window, none);
    EXPECT_EQ(none.consumedWidth, 0);
    EXPECT_EQ(none.neededHeight, 0);
}

TEST_F(NLayoutSides, ClientLayoutLeavesNothing) {
    auto* row = new NLayoutHorizontal(&window);
    auto* after = new NLayoutTop(&window);
    NControl* late = Child(&window, 10, 10);
    after->AddControl(late);
    window.clientRect = NRect{0, 0, 99, 99};
    window.ArrangeLayouts();
    // The top layout got the empty rectangle: its strip starts at 0 and nothing usable is left.
    EXPECT_TRUE(window.clientRect.IsEmpty());
    EXPECT_EQ(late->x, 0);
    EXPECT_EQ(late->y, 0);
    EXPECT_TRUE(row->Controls().IsEmpty());
}

TEST_F(NLayoutSides, SinglePlasticControlInATopStrip) {
    auto* top = new NLayoutTop(&window);
    auto* text = new NLayoutTestSupport::Plastic(&window, 1000);
    top->AddControl(text);
    ExpectRect(top->Arrange(&window, NRect{0, 0, 99, 199}), 0, 10, 99, 199);
    EXPECT_EQ(text->minimalHeight, 10);  // from the width 100 before the strip was taken
    EXPECT_EQ(text->height, 10);
}

TEST_F(NLayoutSides, CornerFrame) {
    auto* corner = new NLayoutCorner(&window);
    corner->layoutSpace = 5;  // the root style's spacing is 0
    NControl* topLeft = Child(&window, 16, 16);
    topLeft->minimalWidth = topLeft->minimalHeight = 16;
    NXMLItem item("control");
    item.SetAttribute("target", "corner0");
    corner->LoadControlAttributes(topLeft, &item);
    EXPECT_EQ(topLeft->placement, 0);
    ExpectRect(corner->Arrange(&window, NRect{0, 0, 99, 99}), 21, 21, 99, 99);
    ExpectRect(RectOf(topLeft), 0, 0, 15, 15);

    NControl* strip = Child(&window, 8, 8);
    item.SetAttribute("target", "Left");
    corner->LoadControlAttributes(strip, &item);
    EXPECT_EQ(strip->owningLayout, &corner->left);

    NControl* stray = Child(&window, 8, 8);
    item.SetAttribute("target", "middle");
    EXPECT_THROW(corner->LoadControlAttributes(stray, &item), NException);
    EXPECT_EQ(stray->owningLayout, nullptr);

    // A destroyed corner control leaves its cell: arranging again must not reach it.
    delete topLeft;
    EXPECT_EQ(corner->GetCorner(NLayoutCorner::TopLeft), nullptr);
    corner->Arrange(&window, NRect{0, 0, 99, 99});
    delete strip;
    EXPECT_TRUE(corner->left.Controls().IsEmpty());
}

TEST_F(NLayoutSides, OverlayPlacesTheFirstVisibleControl) {
    style.space = 3;
    auto* overlay = new NLayoutSwitch(&window);
    NControl* a = Child(&window, 30, 30, 100, 100);
    NControl* b = Child(&window, 40, 20, 0, 100);
    NControl* c = Child(&window, 50, 60, 0, 0);
    for (NControl* k : {a, b, c}) overlay->AddControl(k);
    a->SetFlag(NControlFlag::Visible, false);
    c->SetFlag(NControlFlag::Visible, false);
    ExpectRect(overlay->Arrange(&window, NRect{0, 0, 99, 99}), 42, 0, 99, 99);
    ExpectRect(RectOf(b), 0, 0, 39, 99);

    b->SetFlag(NControlFlag::Visible, false);
    ExpectRect(overlay->Arrange(&window, NRect{0, 0, 99, 99}), 0, 0, 99, 99);
    NLayoutSizes sizes;
    overlay->ComputeCurrentSize(&window, sizes);
    EXPECT_EQ(sizes.neededWidth, 50);
    EXPECT_EQ(sizes.neededHeight, 100);  // b was given the full height above

    overlay->SwitchTo(a, false);
    EXPECT_TRUE(a->GetFlag(NControlFlag::Visible));
    overlay->SwitchTo(nullptr, false);
    for (NControl* k : {a, b, c}) EXPECT_FALSE(k->GetFlag(NControlFlag::Visible));
}

TEST_F(NLayoutSides, SwitchingInAShownWindowRelaysOutTheParentOnce) {
    NControl* panel = Child(&window, 100, 100);
    auto* overlay = new NLayoutSwitch(panel);
    NControl* a = Child(panel, 10, 10);
    NControl* b = Child(panel, 10, 10);
    for (NControl* k : {a, b}) overlay->AddControl(k);
    window.SetFlag(NControlFlag::WindowShown, true);
    panel->SetFlag(NControlFlag::LayoutDirty, false);
    overlay->SwitchTo(b, false);
    EXPECT_FALSE(panel->GetFlag(NControlFlag::LayoutDirty));  // hiding and showing relaid out nothing
    overlay->SwitchTo(a, true);
    EXPECT_TRUE(window.GetFlag(NControlFlag::WindowShown));
    EXPECT_TRUE(panel->GetFlag(NControlFlag::LayoutDirty));
    EXPECT_TRUE(a->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(b->GetFlag(NControlFlag::Visible));
    window.SetFlag(NControlFlag::WindowShown, false);
}

TEST_F(NLayoutSides, OccupyBorder) {
    NLayoutOccupyBorder border(nullptr, 4, 2, 4, 2);
    ExpectRect(border.Arrange(&window, NRect{0, 0, 99, 49}), 4, 2, 95, 47);
    border.right = 500;
    const NRect squeezed = border.Arrange(&window, NRect{0, 0, 99, 49});
    EXPECT_EQ(squeezed.right, squeezed.left);

    NXMLItem item("occupyborder");
    item.SetAttribute("x1", "4");
    item.SetAttribute("y1", "2");
    item.SetAttribute("x2", "6");
    NLayoutOccupyBorder read(nullptr, 0, 0, 0, 9);
    read.LoadFromXML(&item);
    EXPECT_EQ(read.left, 4);
    EXPECT_EQ(read.top, 2);
    EXPECT_EQ(read.right, 6);
    EXPECT_EQ(read.bottom, 2);  // no attribute of its own: the top margin

    NControl* c = Child(&window, 5, 5);
    try {
        read.AddControl(c);
        FAIL() << "a control was added";
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), 1);
    }
    EXPECT_TRUE(read.Controls().IsEmpty());
    NLayoutSizes sizes;
    read.ComputeCurrentSize(&window, sizes);
    EXPECT_EQ(sizes.consumedWidth, 10);
    EXPECT_EQ(sizes.consumedHeight, 4);
}

// Random trees of side layouts, grids and a client layout, without spacing (the spacing rules have their own
// tests above): siblings never overlap and stay inside the window;
// at the computed minimal size every child gets at least its minimal size, and one pixel less in either
// direction breaks that. Controls sharing one strip get equal ratios and equal minimal lengths, so that
// integer shares are exact at the minimal size.
TEST_F(NLayoutSides, RandomTreesAtTheirMinimalSize) {
    std::mt19937 random(12345);
    auto pick = [&random](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    for (int32_t round = 0; round < 300; ++round) {
        Window w(&style);
        std::vector<NControl*> placed;
        auto fill = [&](NLayoutSideBase* layout, bool column, bool client) {
            const int32_t shareMinimum = pick(1, 30);
            // The last control always shares, so the controls cover their whole strip and content pushed out of
            // a strip lands on a sibling.
            for (int32_t n = pick(1, 3); n > 0; --n) {
                const bool shares = client || n == 1 || pick(0, 1) == 1;
                NControl* c = Child(&w, pick(1, 30), pick(1, 30), 0, 0);
                // Across the strip every control fills; along it, it shares or keeps its size.
                (column ? c->layoutRatioX : c->layoutRatioY) = 100;
                (column ? c->layoutRatioY : c->layoutRatioX) = shares ? 1 : 0;
                c->minimalWidth = c->width;
                c->minimalHeight = c->height;
                if (shares) (column ? c->minimalHeight : c->minimalWidth) = shareMinimum;
                c->SetFlag(NControlFlag::KeepGivenMinimum);
                layout->AddControl(c);
                placed.push_back(c);
            }
        };
        // A grid takes its rows from the top like a top strip. Its columns either keep their controls' widths
        // or share the free width with one minimal width for all; every cell is filled.
        auto fillGrid = [&](NLayoutGrid* grid) {
            const int32_t shareMinimum = pick(1, 30);
            bool shares[3];
            for (bool& share : shares) share = pick(0, 1) == 1;
            for (int32_t r = pick(1, 2); r > 0; --r) {
                for (int32_t col = 0; col < grid->ColumnCount(); ++col) {
                    NControl* c = Child(&w, pick(1, 30), pick(1, 30), shares[col] ? 1 : 0, 100);
                    c->minimalWidth = shares[col] ? shareMinimum : c->width;
                    c->minimalHeight = c->height;
                    c->SetFlag(NControlFlag::KeepGivenMinimum);
                    grid->AddControl(c);
                    placed.push_back(c);
                }
            }
        };
        for (int32_t i = pick(1, 4); i > 0; --i) {
            if (pick(0, 3) == 0) {
                fillGrid(new NLayoutGrid(&w, pick(1, 3), 0));
                continue;
            }
            auto* side = new NLayoutSide(&w, pick(0, 3));
            fill(side, side->direction == 0 || side->direction == 2, false);
        }
        if (pick(0, 1) == 1) {
            auto* client = new NLayoutClient(&w, pick(0, 1));
            fill(client, client->direction == 1, true);
        }
        w.UpdateMinimalSize();
        // Arrangement resizes the controls that fill their cells; each trial starts from the sizes made.
        std::vector<NRect> made;
        for (NControl* c : placed) made.push_back(NRect{0, 0, c->width, c->height});
        auto fits = [&](int32_t width, int32_t height) {
            for (size_t i = 0; i < placed.size(); ++i) {
                placed[i]->width = made[i].right;
                placed[i]->height = made[i].bottom;
            }
            w.clientRect = NRect{0, 0, width - 1, height - 1};
            w.ArrangeLayouts();
            for (size_t i = 0; i < placed.size(); ++i) {
                const NRect a = RectOf(placed[i]);
                if (a.left < 0 || a.top < 0 || a.right >= width || a.bottom >= height) return false;
                if (placed[i]->width < placed[i]->minimalWidth || placed[i]->height < placed[i]->minimalHeight)
                    return false;
                for (size_t j = 0; j < i; ++j) {
                    const NRect b = RectOf(placed[j]);
                    if (!(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top)) return false;
                }
            }
            return true;
        };
        const int32_t mw = w.minimalWidth;
        const int32_t mh = w.minimalHeight;
        EXPECT_TRUE(fits(mw, mh)) << "round " << round;
        EXPECT_TRUE(fits(mw + 17, mh + 9)) << "round " << round;
        EXPECT_FALSE(fits(mw - 1, mh)) << "round " << round;
        EXPECT_FALSE(fits(mw, mh - 1)) << "round " << round;
    }
}

namespace {

// Collapsed controls show a caption bar 12 high.
struct CollapsingStyle : SpacedStyle {
    void GetCollapsedSize(NControl*, int32_t& w, int32_t& h) override {
        w = 0;
        h = 12;
    }
};

// Counts the collapsed-changed events and calls it receives.
struct Section : NControl {
    Section(NControl* parent, int32_t h) : NControl(parent, "") {
        width = 80;
        height = h;
        layoutRatioY = 0;
        SetFlag(NControlFlag::Collapsable);
    }
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::CollapsedChanged) ++events;
        return NControl::OnEvent(event);
    }
    void OnCollapsedChanged() override { ++calls; }
    int32_t events = 0;
    int32_t calls = 0;
};

}  // namespace

// A collapse group collapses together; in a shown window the event fires and the parent's layouts give the
// room to the controls that follow.
TEST_F(NLayoutSides, CollapsingRelaysOutTheParent) {
    CollapsingStyle collapsing;
    Window w(&collapsing);
    w.width = 100;
    w.height = 200;
    auto* column = new NLayoutVertical(&w);
    auto* a = new Section(&w, 50);
    auto* b = new Section(&w, 30);
    auto* c = new Section(&w, 40);
    NControl* inner = Child(b, 10, 10);
    inner->x = 2;
    inner->y = 3;
    for (NControl* k : {a, b, c}) column->AddControl(k);
    a->nextInCollapseGroup = c;
    c->nextInCollapseGroup = a;
    w.UpdateClientRects();
    w.ArrangeLayouts();
    EXPECT_EQ(b->y, 50);
    EXPECT_EQ(b->windowY, 50);

    // Not shown: the flags change, nothing is laid out and no event is sent.
    a->SetCollapsed(true);
    EXPECT_TRUE(c->GetFlag(NControlFlag::Collapsed));
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(a->events, 0);
    EXPECT_EQ(b->y, 50);
    a->SetCollapsed(false);

    w.SetFlag(NControlFlag::WindowShown);
    a->SetCollapsed(true);
    EXPECT_EQ(a->events, 1);
    EXPECT_EQ(c->events, 0);
    EXPECT_EQ(a->ShownHeight(), 12);
    EXPECT_EQ(a->height, 50);  // kept for expanding
    EXPECT_EQ(b->y, 12);
    EXPECT_EQ(c->y, 42);
    EXPECT_EQ(c->ShownHeight(), 12);
    EXPECT_EQ(inner->windowY, 12 + 3);

    a->SetCollapsed(false);
    EXPECT_EQ(a->events, 2);
    EXPECT_FALSE(c->GetFlag(NControlFlag::Collapsed));
    EXPECT_EQ(b->y, 50);
    EXPECT_EQ(c->y, 80);
    EXPECT_EQ(c->ShownHeight(), 40);
    EXPECT_EQ(inner->windowY, 50 + 3);
}

// Strips from opposite sides with nothing between them: both trailing spacings go, and at that size the
// arrangement still places each strip whole at its side, the two meeting without overlap, and leaves an
// empty rest.
TEST_F(NLayoutSides, FacingStripsDropBothTrailingSpacings) {
    style.space = 4;
    for (const bool acrossX : {true, false}) {
        SCOPED_TRACE(acrossX ? "left and right" : "top and bottom");
        Window owner(&style);
        NLayoutSide* first = acrossX ? static_cast<NLayoutSide*>(new NLayoutLeft(&owner)) : new NLayoutTop(&owner);
        NLayoutSide* second = acrossX ? static_cast<NLayoutSide*>(new NLayoutRight(&owner)) : new NLayoutBottom(&owner);
        NControl* a = acrossX ? Child(&owner, 50, 10) : Child(&owner, 10, 50);
        NControl* b = acrossX ? Child(&owner, 30, 10) : Child(&owner, 10, 30);
        first->AddControl(a);
        second->AddControl(b);
        int32_t w = 0, h = 0;
        NLayoutComputeOwnerSize(&owner, false, w, h);
        EXPECT_EQ(acrossX ? w : h, 50 + 30);
        owner.clientRect = NRect{0, 0, w - 1, h - 1};
        owner.ArrangeLayouts();
        // Along the axis: where each strip begins and ends.
        auto along = [&](const NRect& r) { return acrossX ? std::pair{r.left, r.right} : std::pair{r.top, r.bottom}; };
        EXPECT_EQ(along(RectOf(a)), std::pair(0, 49));
        EXPECT_EQ(along(RectOf(b)), std::pair(50, 79));
        const auto [restStart, restEnd] = along(owner.clientRect);
        EXPECT_EQ(restEnd, restStart - 1) << "the rest is empty, not negative";
    }
}
