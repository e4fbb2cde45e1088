#include "gui/layout/NLayoutGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/NException.h"
#include "gui/layout/NLayoutTestSupport.h"
#include "streams/xml/NXMLItem.h"

using NLayoutTestSupport::Child;
using NLayoutTestSupport::RectOf;
using NLayoutTestSupport::Window;

namespace {

using NLayoutGrids = NLayoutTestSupport::WindowFixture;

struct Cell {
    int32_t row, column;
};

Cell CellOf(const NLayoutGrid& grid, const NControl* control) {
    for (int32_t r = 0; r < grid.RowCount(); ++r)
        for (int32_t c = 0; c < grid.ColumnCount(); ++c)
            if (grid.Cell(r, c) == control) return {r, c};
    return {-1, -1};
}

void SetAttributes(NXMLItem& item, std::initializer_list<std::pair<const char*, const char*>> attributes) {
    for (const auto& [name, value] : attributes) item.SetAttribute(name, value);
}

}  // namespace

TEST_F(NLayoutGrids, InsertionPointAndSpans) {
    auto* grid = new NLayoutGrid(&window, 3, 0);
    std::vector<NControl*> five;
    for (int32_t i = 0; i < 5; ++i) {
        five.push_back(Child(&window, 10, 10));
        grid->AddControl(five.back());
    }
    const Cell expected[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(CellOf(*grid, five[i]).row, expected[i].row) << i;
        EXPECT_EQ(CellOf(*grid, five[i]).column, expected[i].column) << i;
        EXPECT_EQ(NLayoutGrid::ColumnSpan(five[i]), 1);
        EXPECT_EQ(NLayoutGrid::RowSpan(five[i]), 1);
    }
    EXPECT_EQ(grid->InsertionRow(), 1);
    EXPECT_EQ(grid->InsertionColumn(), 2);

    // "hspan" skips the cells it covers; spans below 1 read as 1 and skip nothing.
    struct Case {
        const char* hspan;
        const char* vspan;
        int32_t columnSpan, rowSpan, nextColumn;
    } cases[] = {{"2", "3", 2, 3, 2}, {"0", "-1", 1, 1, 1}, {"-3", "0", 1, 1, 1}, {"3", nullptr, 3, 1, 0}};
    for (const Case& k : cases) {
        NLayoutGrid g(nullptr, 3, 0);
        NControl* first = Child(&window, 10, 10);
        NControl* next = Child(&window, 10, 10);
        g.AddControl(first);
        NXMLItem item("control");
        item.SetAttribute("hspan", k.hspan);
        if (k.vspan != nullptr) item.SetAttribute("vspan", k.vspan);
        g.LoadControlAttributes(first, &item);
        g.AddControl(next);
        EXPECT_EQ(NLayoutGrid::ColumnSpan(first), k.columnSpan) << k.hspan;
        EXPECT_EQ(NLayoutGrid::RowSpan(first), k.rowSpan) << k.hspan;
        EXPECT_EQ(CellOf(g, next).column, k.nextColumn) << k.hspan;
    }

    // Code that builds grids sets spans the same way.
    NLayoutGrid built(nullptr, 4, 0);
    NControl* wide = Child(&window, 10, 10);
    built.AddControl(wide);
    built.SetControlSpan(wide, 3, true);
    EXPECT_EQ(NLayoutGrid::ColumnSpan(wide), 3);
    EXPECT_EQ(built.InsertionColumn(), 3);
    EXPECT_EQ(built.InsertionRow(), 0);
}

TEST_F(NLayoutGrids, ColumnCountsOutsideOneTo32AreRefused) {
    for (const char* columns : {"40", "33", "0", "-2", "true"}) {
        NLayoutGrid grid(nullptr, 1, 0);
        NXMLItem item("grid");
        SetAttributes(item, {{"columns", columns}});
        EXPECT_THROW(grid.LoadFromXML(&item), NException) << columns;
        EXPECT_EQ(grid.ColumnCount(), 1);
    }
    // Rows asked for in advance are bounded too; the bound itself is taken.
    {
        NLayoutGrid grid(nullptr, 1, 2);
        NXMLItem huge("grid");
        SetAttributes(huge, {{"rows", "100000000"}});
        EXPECT_THROW(grid.LoadFromXML(&huge), NException);
        EXPECT_EQ(grid.RowCount(), 2);
        NXMLItem most("grid");
        SetAttributes(most, {{"rows", "4096"}});
        grid.LoadFromXML(&most);
        EXPECT_EQ(grid.RowCount(), 4096);
    }
    // The creator leaves nothing behind in its owner when it refuses.
    NXMLItem bad("grid");
    SetAttributes(bad, {{"columns", "40"}});
    EXPECT_THROW(NLayoutGrid::Create(&window, &bad), NException);
    EXPECT_TRUE(window.layouts.IsEmpty());
    EXPECT_THROW(NLayoutGrid(&window, 33, 0), NException);
    EXPECT_TRUE(window.layouts.IsEmpty());

    NXMLItem good("grid");
    SetAttributes(
        good,
        {{"columns", "32"}, {"rows", "2"}, {"verticalfill", "1"}, {"columnspancount", "4"}, {"layoutspace", "3"}});
    NLayoutGrid* grid = NLayoutGrid::Create(&window, &good);
    EXPECT_EQ(window.layouts.Count(), 1);
    EXPECT_EQ(grid->ColumnCount(), 32);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_TRUE(grid->verticalFill);
    EXPECT_EQ(grid->columnGroupPeriod, 4);
    EXPECT_EQ(grid->layoutSpace, 3);
    // Every cell of the widest grid is usable.
    for (int32_t i = 0; i < 32 * 3; ++i) grid->AddControl(Child(&window, 2, 2));
    grid->Arrange(&window, NRect{0, 0, 999, 999});
    EXPECT_EQ(grid->RowCount(), 3);
}

// Column widths from the cells, the free width, spanning shortfalls and column groups. Every case is a
// grid in a rectangle from x = 0 with s = 4; a control's position shows the widths of the columns before
// it (a right-placed one also its own column's width).
TEST_F(NLayoutGrids, ColumnWidths) {
    style.space = 4;
    struct Control {
        int32_t width, ratioX, hspan;
        uint8_t placement;  // 1 left, 2 right
        int32_t expectedX, expectedWidth;
    };
    struct Case {
        const char* name;
        int32_t columns, period, rectWidth;
        std::vector<int32_t> skips;  // cells left empty before each control
        std::vector<Control> controls;
    } cases[] = {
        // A leading empty column is 0 wide; the first empty column after one with content takes the free
        // width: 200 - 3 * 4 - 40 - 10 = 138.
        {"empty columns", 4, 0, 200, {1, 1}, {{40, 0, 1, 1, 4, 40}, {10, 0, 1, 1, 190, 10}}},
        // The free width 200 - 4 - 40 = 156 goes to the ratio column.
        {"free width", 2, 0, 200, {0, 0}, {{40, 0, 1, 1, 0, 40}, {10, 1, 1, 1, 44, 156}}},
        // Ratios beyond 32-bit products share exactly.
        {"huge ratios",
         3,
         0,
         308,
         {0, 0, 0},
         {{40, 0, 1, 1, 0, 40}, {5, 2000000000, 1, 1, 44, 130}, {5, 2000000000, 1, 1, 178, 130}}},
        // A spanning control of 100 over columns of 30 and 20: 25 more each; over 30 and 21: 25 and 24.
        {"shortfall 25 + 25",
         2,
         0,
         500,
         {0, 0, 0},
         {{100, 0, 2, 1, 0, 100}, {30, 0, 1, 1, 0, 30}, {20, 0, 1, 2, 55 + 4 + 45 - 1 - 20, 20}}},
        {"shortfall 24 + 25",
         2,
         0,
         500,
         {0, 0, 0},
         {{100, 0, 2, 1, 0, 100}, {30, 0, 1, 1, 0, 30}, {21, 0, 1, 2, 55 + 4 + 45 - 1 - 21, 21}}},
        // A spanning control over a fixed column of 30 and a ratio column: the ratio column takes the
        // free width, at least 100 - 30.
        {"shortfall into a ratio column",
         2,
         0,
         90,
         {0, 0, 0},
         {{100, 0, 2, 1, 0, 100}, {30, 0, 1, 1, 0, 30}, {5, 1, 1, 1, 34, 70}}},
        // Columns 1 and 3 form a group: column 1 loses its ratio and takes column 3's width of 50.
        {"column groups",
         4,
         2,
         400,
         {0, 0, 0, 0},
         {{10, 0, 1, 1, 0, 10}, {5, 1, 1, 1, 14, 50}, {10, 0, 1, 1, 68, 10}, {50, 0, 1, 1, 82, 50}}},
        {"no column groups",
         4,
         0,
         400,
         {0, 0, 0, 0},
         {{10, 0, 1, 1, 0, 10}, {5, 1, 1, 1, 14, 318}, {10, 0, 1, 1, 336, 10}, {50, 0, 1, 1, 350, 50}}},
    };
    for (const Case& k : cases) {
        Window w(&style);
        NLayoutGrid grid(nullptr, k.columns, 0);
        grid.columnGroupPeriod = k.period;
        std::vector<NControl*> made;
        for (size_t i = 0; i < k.controls.size(); ++i) {
            const Control& spec = k.controls[i];
            grid.SkipCells(k.skips[i]);
            NControl* c = Child(&w, spec.width, 10, spec.ratioX, 0);
            c->placement = spec.placement;
            grid.AddControl(c);
            grid.SetControlSpan(c, spec.hspan, true);
            made.push_back(c);
        }
        grid.Arrange(&w, NRect{0, 0, k.rectWidth - 1, 99});
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i]->x, k.controls[i].expectedX) << k.name << ", control " << i;
            EXPECT_EQ(made[i]->width, k.controls[i].expectedWidth) << k.name << ", control " << i;
        }
    }
}

TEST_F(NLayoutGrids, RowsAndVerticalFill) {
    style.space = 5;
    auto* grid = new NLayoutGrid(&window, 1, 0);
    NControl* fixed = Child(&window, 10, 20, 0, 0);
    NControl* one = Child(&window, 10, 5, 0, 1);
    NControl* other = Child(&window, 10, 7, 0, 1);
    for (NControl* c : {fixed, one, other}) grid->AddControl(c);

    // Without vertical fill rows keep their heights and the rest goes to the next layout.
    NRect rest = grid->Arrange(&window, NRect{0, 0, 49, 99});
    EXPECT_EQ(rest.top, 20 + 5 + 5 + 5 + 7 + 5);
    EXPECT_EQ(other->y, 35);

    // 100 - 20 - 2 * 5 = 70 for the two ratio rows.
    grid->verticalFill = true;
    rest = grid->Arrange(&window, NRect{0, 0, 49, 99});
    EXPECT_EQ(grid->RowHeight(1), 35);
    EXPECT_EQ(grid->RowHeight(2), 35);
    EXPECT_EQ(RectOf(one).top, 25);
    EXPECT_EQ(RectOf(one).bottom, 59);
    EXPECT_EQ(RectOf(other).top, 65);
    EXPECT_EQ(RectOf(other).bottom, 99);
    // The spacing after the last row goes only as far as the rectangle: the rest is empty, not negative.
    EXPECT_EQ(rest.top, 100);
    EXPECT_EQ(rest.bottom, 99);

    // A row of plastic controls only takes its height at its column's width; a control spanning two rows
    // gets both and the spacing between them.
    NLayoutGrid plastic(nullptr, 2, 0);
    NControl* wide = Child(&window, 100, 10);
    NControl* tall = Child(&window, 10, 10, 0, 100);
    auto* text = new NLayoutTestSupport::Plastic(&window, 1000);
    plastic.AddControl(wide);
    plastic.AddControl(tall);
    NXMLItem twoRows("control");
    twoRows.SetAttribute("vspan", "2");
    plastic.LoadControlAttributes(tall, &twoRows);
    plastic.AddControl(text);
    plastic.Arrange(&window, NRect{0, 0, 199, 199});
    EXPECT_EQ(plastic.RowHeight(1), 10);  // 1000 / 100
    EXPECT_EQ(RectOf(text).top, 15);
    EXPECT_EQ(text->width, 100);
    EXPECT_EQ(RectOf(tall).top, 0);
    EXPECT_EQ(RectOf(tall).bottom, 24);
}

TEST_F(NLayoutGrids, RemovingControlsAndRows) {
    auto* grid = new NLayoutGrid(&window, 2, 0);
    NControl* c[5];
    for (NControl*& k : c) {
        k = Child(&window, 10, 10);
        grid->AddControl(k);
    }
    // A B / C D / E, insertion point after E.
    grid->RemoveControl(c[2]);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(c[2]->owningLayout, nullptr);
    EXPECT_FALSE(c[2]->GetFlag(NControlFlag::PlacementChanged));
    EXPECT_THROW(grid->RemoveControl(c[2]), NException);

    // The emptied row goes and the rows below move up; the insertion row moves with them.
    grid->RemoveControl(c[3]);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(CellOf(*grid, c[4]).row, 1);
    EXPECT_EQ(grid->InsertionRow(), 1);
    EXPECT_EQ(grid->InsertionColumn(), 1);

    // The insertion row itself deleted: the next control starts a new row and replaces nothing.
    grid->RemoveControl(c[4]);
    EXPECT_EQ(grid->RowCount(), 1);
    NControl* g = Child(&window, 10, 10);
    grid->AddControl(g);
    EXPECT_EQ(CellOf(*grid, g).row, 1);
    EXPECT_EQ(grid->Cell(0, 1), c[1]);

    // The only row of a grid emptied with the insertion point in it: the point stays at row 0.
    NLayoutGrid single(nullptr, 2, 0);
    NControl* only = Child(&window, 10, 10);
    single.AddControl(only);
    single.RemoveControl(only);
    EXPECT_EQ(single.RowCount(), 0);
    EXPECT_EQ(single.InsertionRow(), 0);
    single.AddControl(only);
    EXPECT_EQ(CellOf(single, only).row, 0);

    // A destroyed control leaves its cell; arranging does not reach it.
    delete g;
    EXPECT_EQ(grid->RowCount(), 1);
    grid->Arrange(&window, NRect{0, 0, 99, 99});

    // Fewer columns: controls in dropped columns leave the grid and the insertion point stays inside.
    NLayoutGrid three(nullptr, 3, 0);
    NControl* d[5];
    for (NControl*& k : d) {
        k = Child(&window, 10, 10);
        three.AddControl(k);
    }
    three.SetColumnCount(2);
    EXPECT_EQ(d[2]->owningLayout, nullptr);
    EXPECT_EQ(three.Controls().Count(), 4);
    EXPECT_EQ(three.InsertionRow(), 2);
    EXPECT_EQ(three.InsertionColumn(), 0);
    // Fewer rows: their controls stay listed without a cell; the insertion point stays in range.
    three.SetRowCount(1);
    EXPECT_EQ(three.Controls().Count(), 4);
    EXPECT_EQ(three.InsertionRow(), 1);
    three.Arrange(&window, NRect{0, 0, 99, 99});
}

TEST_F(NLayoutGrids, SizePass) {
    style.space = 4;
    auto* grid = new NLayoutGrid(&window, 3, 0);
    const int32_t widths[] = {30, 20, 40, 25, 10};
    NControl* five[5];
    for (int32_t i = 0; i < 5; ++i) {
        five[i] = Child(&window, widths[i], 10 + i, 0, 0);
        grid->AddControl(five[i]);
    }
    NLayoutSizes sizes;
    sizes.neededHeight = 10;
    grid->ComputeCurrentSize(&window, sizes);
    // Columns 30, 20, 40 and rows 12, 14.
    EXPECT_EQ(sizes.neededWidth, 30 + 20 + 40 + 2 * 4);
    EXPECT_EQ(sizes.consumedHeight, 12 + 4 + 14 + 4);
    EXPECT_EQ(sizes.neededHeight, 0);
    EXPECT_EQ(sizes.trailingTop, 4);
    EXPECT_EQ(sizes.trailingLeft, 0);
    int32_t w = 0, h = 0;
    NLayoutComputeOwnerSize(&window, false, w, h);
    EXPECT_EQ(w, 98);
    EXPECT_EQ(h, 30);  // the spacing after the grid is dropped: nothing fills the rest

    // Ratio columns keep their proportions and none is narrower than it needs: 1 : 3 with 30 each gives
    // 30 and 90.
    NLayoutGrid ratios(nullptr, 2, 0);
    NControl* a = Child(&window, 5, 5, 1, 0);
    NControl* b = Child(&window, 5, 5, 3, 0);
    a->minimalWidth = b->minimalWidth = 30;
    ratios.AddControl(a);
    ratios.AddControl(b);
    NLayoutSizes minimal;
    ratios.ComputeMinimalSize(&window, minimal);
    EXPECT_EQ(minimal.neededWidth, 30 + 90 + 4);

    // A wrapping text spanning two columns of a row that is not all plastic needs only its minimal width
    // there, not its extent at the row's height (1000 / 10 = 100).
    NLayoutGrid spanning(nullptr, 3, 0);
    for (int32_t i = 0; i < 3; ++i) spanning.AddControl(Child(&window, 20, 10, 0, 0));
    auto* wrapping = new NLayoutTestSupport::Plastic(&window, 1000);
    wrapping->minimalWidth = 30;
    spanning.AddControl(wrapping);
    NXMLItem twoColumns("control");
    twoColumns.SetAttribute("hspan", "2");
    spanning.LoadControlAttributes(wrapping, &twoColumns);
    spanning.AddControl(Child(&window, 20, 10, 0, 0));
    for (const bool minimalPass : {false, true}) {
        SCOPED_TRACE(minimalPass ? "minimal size" : "current size");
        NLayoutSizes spanned;
        if (minimalPass)
            spanning.ComputeMinimalSize(&window, spanned);
        else
            spanning.ComputeCurrentSize(&window, spanned);
        EXPECT_EQ(spanned.neededWidth, 3 * 20 + 2 * 4);
    }

    // A grid whose rows are all plastic reports nothing.
    NLayoutGrid plastic(nullptr, 2, 0);
    plastic.AddControl(new NLayoutTestSupport::Plastic(&window, 100));
    NLayoutSizes none;
    plastic.ComputeCurrentSize(&window, none);
    EXPECT_EQ(none.consumedHeight, 0);
    EXPECT_EQ(none.neededWidth, 0);
}
