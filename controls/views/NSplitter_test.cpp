// Splitters in shown off-screen windows: the size arithmetic as tables, cells laid out in their columns and
// rows, separator drags and crossings driven by injected mouse input, cursors, painting, the definition
// keys and the saved state, hostile values included.

#include "controls/views/NSplitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controls/scrolling/NScrollingTestSupport.h"
#include "controls/views/NViewCreators.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using SplitterExtents = std::vector<NSplitter::Extent>;

// The test style with separators of chosen widths: 5 between columns and 3 between rows unless a test
// says otherwise.
class SplitterTestStyle : public NTestStyle {
public:
    int32_t GetMetric(NStyleMetric metric) override {
        if (metric == NStyleMetric::VSplitterSize) return columnGap;
        if (metric == NStyleMetric::HSplitterSize) return rowGap;
        return NTestStyle::GetMetric(metric);
    }
    int32_t columnGap = 5;
    int32_t rowGap = 3;
};

SplitterExtents SplitterList(std::vector<double> sizes, std::vector<int32_t> minimums) {
    SplitterExtents list;
    for (size_t i = 0; i < sizes.size(); ++i) list.push_back(NSplitter::Extent{sizes[i], minimums[i]});
    return list;
}

std::vector<double> SplitterSizes(const SplitterExtents& list) {
    std::vector<double> sizes;
    for (const NSplitter::Extent& e : list) sizes.push_back(e.size);
    return sizes;
}

// A window whose client area (inside its 2-pixel border) is the splitter, which fills it.
class Splitters : public ::testing::Test {
protected:
    Splitters() : style(new SplitterTestStyle), session(style), system(session.System()) {}
    ~Splitters() override { window.reset(); }

    // A splitter in a window whose client area is width x height.
    NSplitter* Make(int32_t columns, int32_t rows, int32_t width = 205, int32_t height = 100) {
        window = MakeWindow(u"window", 0, 0, width + 4, height + 4);
        // No caption: the client area starts inside the border, at 2, 2.
        window->captionType = NCaptionType::None;
        auto* splitter = new NSplitter(window.get(), NString("splitter"));  // owned by the window
        window->SetClientControl(splitter);
        splitter->SetGridSize(columns, rows);
        return splitter;
    }
    // A plain control in a cell, stretching both ways unless the ratios say otherwise.
    NControl* Put(NSplitter* splitter, int32_t column, int32_t row, int32_t ratioX = 100, int32_t ratioY = 100,
                  int32_t minimalWidth = 0, int32_t minimalHeight = 0) {
        auto* control = new NControl(splitter, NString("cell"));  // owned by the splitter
        control->layoutRatioX = ratioX;
        control->layoutRatioY = ratioY;
        control->minimalWidth = minimalWidth;
        control->minimalHeight = minimalHeight;
        control->SetFlag(NControlFlag::KeepGivenMinimum);
        splitter->SetCellControl(column, row, control);
        return control;
    }
    void Show() {
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    void MouseAt(uint32_t type, int32_t x, int32_t y, uint8_t modifiers = 0) {
        Mouse(system, window.get(), type, x, y, modifiers);
        ASSERT_TRUE(Drain(system));
    }
    // A control's rectangle in the splitter's coordinates.
    static NRect Placed(const NSplitter* splitter, const NControl* control) {
        const int32_t left = control->windowX - splitter->windowX;
        const int32_t top = control->windowY - splitter->windowY;
        return NRect{left, top, left + control->width - 1, top + control->height - 1};
    }

    SplitterTestStyle* style;  // owned by the session
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
};

std::string SplitterText(const NRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + ".." + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// ---- Size arithmetic ---------------------------------------------------------------------------------------

TEST(SplitterSizes, DistributeScalesLiftsToMinimumsAndSurvivesHostileSizes) {
    constexpr double huge = std::numeric_limits<double>::max();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int32_t available;
        std::vector<double> sizes;
        std::vector<int32_t> minimums;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"sum already fits", 200, {100, 100}, {1, 1}, {100, 100}},
        {"weights 1 and 3", 400, {1, 3}, {1, 1}, {100, 300}},
        {"weight 0 gets 1", 200, {0, 100}, {1, 1}, {1, 200.0 * 100 / 101}},
        {"weight 0 gets its minimum from the surplus", 200, {0, 100}, {10, 1}, {10, 200.0 * 100 / 101 - 9}},
        {"below the minimums without surplus", 60, {50, 50}, {40, 40}, {30, 30}},
        {"surplus short of the deficit lifts nothing", 60, {30, 30}, {35, 28}, {30, 30}},
        {"a zero weight is lifted even when the sum fits", 101, {0, 100}, {1, 1}, {1, 100}},
        {"nothing available", 0, {100, 100}, {1, 1}, {0, 0}},
        {"negative available", -20, {100}, {1}, {0}},
        {"negative weight", 200, {-50, 100}, {1, 1}, {1, 200.0 * 100 / 101}},
        {"largest doubles", 200, {huge, huge}, {1, 1}, {1, 1}},
        {"largest double and a small weight", 200, {huge, 1}, {1, 1}, {200, 1}},
        {"NaN counts as nothing", 200, {nan, 100}, {1, 1}, {1, 200.0 * 100 / 101}},
        {"infinity counts as nothing", 200, {inf, 100}, {1, 1}, {1, 200.0 * 100 / 101}},
        {"empty list", 200, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitterExtents list = SplitterList(c.sizes, c.minimums);
        NSplitter::DistributeSizes(c.available, list);
        const std::vector<double> got = SplitterSizes(list);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(std::isfinite(got[i]));
            EXPECT_NEAR(got[i], c.expected[i], 1e-9) << i;
        }
    }
}

TEST(SplitterSizes, MoveSeparatorChangesOnlyTheNeighboursWithinTheirMinimums) {
    struct Case {
        const char* what;
        int32_t offset;
        int32_t index;
        std::vector<double> sizes;
        std::vector<int32_t> minimums;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"first separator", 50, 0, {100, 100, 100}, {10, 10, 10}, {50, 150, 100}},
        {"stops at the left minimum", 5, 0, {100, 100, 100}, {10, 10, 10}, {10, 190, 100}},
        {"stops at the right minimum", 500, 0, {100, 100, 100}, {10, 10, 10}, {190, 10, 100}},
        {"far left pointer", -100000, 0, {100, 100, 100}, {10, 10, 10}, {10, 190, 100}},
        {"second separator counts the first column and gap", 250, 1, {100, 100, 100}, {10, 10, 10}, {100, 145, 55}},
        {"fractions are truncated", 250, 1, {100.7, 100.6, 100}, {10, 10, 10}, {100.7, 144, 56}},
        {"both below their minimums: the left keeps its own", 3, 0, {5, 5}, {8, 8}, {8, 2}},
        {"last entry has no separator after it", 50, 2, {100, 100, 100}, {10, 10, 10}, {100, 100, 100}},
        {"negative index", 50, -1, {100, 100}, {10, 10}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitterExtents list = SplitterList(c.sizes, c.minimums);
        NSplitter::MoveSeparator(c.offset, c.index, 5, list);
        const std::vector<double> got = SplitterSizes(list);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << i;
    }
}

// ---- Layout ------------------------------------------------------------------------------------------------

TEST_F(Splitters, CellsFollowTheirColumnsAndSeparators) {
    struct Case {
        const char* what;
        int32_t gap;
        int32_t innerWidth;
        std::vector<int32_t> ratios;
        std::vector<int32_t> minimalWidths;
        std::vector<std::string> spans;  // each cell's left..right
    };
    const std::vector<Case> cases = {
        {"equal weights", 5, 205, {100, 100}, {0, 0}, {"0..99", "105..204"}},
        {"ratios 1 and 3 without separators", 0, 400, {1, 3}, {0, 0}, {"0..99", "100..399"}},
        {"a weightless column takes its minimum from the others",
         5,
         210,
         {100, 0, 100},
         {0, 20, 0},
         {"0..78", "84..104", "110..208"}},
        {"a weightless column without minimum gets one pixel",
         5,
         210,
         {100, 0, 100},
         {0, 0, 0},
         {"0..98", "104..104", "110..208"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        style->columnGap = c.gap;
        NSplitter* splitter = Make(int32_t(c.ratios.size()), 1, c.innerWidth, 60);
        std::vector<NControl*> cells;
        for (size_t i = 0; i < c.ratios.size(); ++i) {
            // A control's ratio becomes its column's weight; a control without one would not fill its cell.
            cells.push_back(Put(splitter, int32_t(i), 0, std::max(c.ratios[i], 1), 100, c.minimalWidths[i]));
            splitter->columns[i].size = c.ratios[i];
        }
        Show();
        SCOPED_TRACE(SplitterText(splitter->clientRect) + " in " + SplitterText(window->clientRect));
        for (size_t i = 0; i < cells.size(); ++i) {
            const NRect r = Placed(splitter, cells[i]);
            EXPECT_EQ(std::to_string(r.left) + ".." + std::to_string(r.right), c.spans[i]) << i;
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.bottom, 59);
        }
        window.reset();
    }
}

TEST_F(Splitters, CellControlsThatDoNotStretchArePlacedByTheirPlacementBits) {
    // Rows of 69 pixels (213 less two gaps of 3, in thirds); controls of the style's 60 x 20 with borders of 2.
    NSplitter* splitter = Make(1, 3, 100, 213);
    struct Case {
        uint8_t placement;
        int32_t left, top;
    };
    const Case cases[] = {{1 | 4, 2, 2}, {2 | 8, 99 - 2 - 60, 140 - 2 - 20}, {0, (100 - 60) / 2, 144 + (69 - 20) / 2}};
    std::vector<NControl*> controls;
    for (int32_t row = 0; row < 3; ++row) {
        NControl* control = Put(splitter, 0, row, 0, 0);
        control->layoutBorderX = control->layoutBorderY = 2;
        control->placement = cases[row].placement;
        controls.push_back(control);
    }
    // Controls without ratios give their rows and column no weight: give them some.
    for (auto& row : splitter->rows) row.size = 100;
    splitter->columns[0].size = 100;
    Show();
    for (int32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const NRect r = Placed(splitter, controls[size_t(row)]);
        EXPECT_EQ(r.left, cases[row].left);
        EXPECT_EQ(r.top, cases[row].top);
        EXPECT_EQ(r.right - r.left + 1, 60);
        EXPECT_EQ(r.bottom - r.top + 1, 20);
    }
    EXPECT_EQ(splitter->GetGrowDirections(), 0);
    controls[1]->layoutRatioY = 5;
    EXPECT_EQ(splitter->GetGrowDirections(), 2);
    controls[1]->SetVisible(false);
    EXPECT_EQ(splitter->GetGrowDirections(), 0);
}

TEST_F(Splitters, MinimalSizeSumsTheMinimumsAndSeparators) {
    NSplitter* splitter = Make(2, 2);
    Put(splitter, 0, 0, 100, 100, 30, 12);
    Put(splitter, 1, 1, 100, 100, 7, 4);
    int32_t w = -1;
    int32_t h = -1;
    splitter->GetMinimalContentSize(w, h);
    // Columns 31 and 8 with a gap of 5; rows 13 and 5 with a gap of 3.
    EXPECT_EQ(w, 31 + 5 + 8);
    EXPECT_EQ(h, 13 + 3 + 5);
    // The window's size pass sees it.
    window->UpdateMinimalSize();
    EXPECT_EQ(splitter->minimalWidth, 44);
    EXPECT_EQ(splitter->minimalHeight, 21);
    NSplitter* empty = Make(0, 0);
    empty->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(Splitters, GridChangesKeepForgetAndReleaseCells) {
    NSplitter* splitter = Make(2, 2);
    NControl* kept = Put(splitter, 0, 0);
    NControl* dropped = Put(splitter, 1, 1);
    EXPECT_EQ(splitter->GetCell(1, 0).minimalWidth, 0) << "a new cell is 0 x 0";
    splitter->SetCellControl(1, 0, nullptr);
    EXPECT_EQ(splitter->GetCell(1, 0).minimalWidth, 1) << "an emptied cell is 1 x 1";
    EXPECT_EQ(splitter->GetCell(1, 0).minimalHeight, 1);
    splitter->SetGridSize(1, 3);
    EXPECT_EQ(splitter->GetCell(0, 0).control, kept);
    EXPECT_EQ(splitter->GetCell(0, 2).control, nullptr);
    EXPECT_EQ(splitter->ColumnCount(), 1);
    EXPECT_EQ(splitter->RowCount(), 3);
    EXPECT_EQ(splitter->rows[2].size, 100.0);
    // The dropped control lives on as a child, no longer placed by the splitter.
    EXPECT_EQ(dropped->parent, splitter);
    EXPECT_FALSE(dropped->GetFlag(NControlFlag::PlacedByLayout));
    EXPECT_TRUE(kept->GetFlag(NControlFlag::PlacedByLayout));
    // A cell control that is destroyed leaves its cell.
    delete kept;
    EXPECT_EQ(splitter->GetCell(0, 0).control, nullptr);
    // Hostile sizes are bounded; cells outside the grid are ignored.
    splitter->SetGridSize(-4, 1 << 30);
    EXPECT_EQ(splitter->ColumnCount(), 0);
    EXPECT_EQ(splitter->RowCount(), NSplitter::MaximalGridSide);
    splitter->SetCellControl(0, 0, dropped);
    splitter->SetCellControl(-1, 5, dropped);
    EXPECT_EQ(splitter->GetCell(0, 0).control, nullptr);
    Show();
}

// ---- Mouse -------------------------------------------------------------------------------------------------

TEST_F(Splitters, DraggingASeparatorMovesTheBoundaryWithinTheMinimums) {
    NSplitter* splitter = Make(2, 1);
    NControl* left = Put(splitter, 0, 0, 100, 100, 30);
    NControl* right = Put(splitter, 1, 0, 100, 100, 40);
    Show();
    // The separator covers splitter columns 100..104, window columns 102..106; press 1 pixel into it.
    MouseAt(NSystemEvent::LeftDown, 103, 50, NSystemEvent::LeftButton);
    EXPECT_EQ(splitter->dragColumn, 0);
    EXPECT_EQ(splitter->dragRow, -1);
    EXPECT_EQ(splitter->grabX, 1);
    struct Step {
        int32_t x;
        int32_t leftWidth;
    };
    // Pointer offset = x - 2 (splitter's left) - 1 (grab); the left column keeps 31, the right 41.
    const Step steps[] = {{63, 60}, {3, 31}, {-500, 31}, {1000, 200 - 41}, {153, 150}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        MouseAt(NSystemEvent::MouseMove, s.x, 50, NSystemEvent::LeftButton);
        EXPECT_EQ(SplitterText(Placed(splitter, left)), SplitterText(NRect{0, 0, s.leftWidth - 1, 99}));
        EXPECT_EQ(SplitterText(Placed(splitter, right)), SplitterText(NRect{s.leftWidth + 5, 0, 204, 99}));
    }
    MouseAt(NSystemEvent::LeftUp, 153, 50);
    EXPECT_EQ(splitter->dragColumn, -1);
    // Moves without the drag change nothing; a press off the separators starts none.
    MouseAt(NSystemEvent::MouseMove, 60, 50);
    MouseAt(NSystemEvent::LeftDown, 160, 50, NSystemEvent::LeftButton);
    MouseAt(NSystemEvent::MouseMove, 60, 50, NSystemEvent::LeftButton);
    MouseAt(NSystemEvent::LeftUp, 60, 50);
    EXPECT_EQ(splitter->columns[0].size, 150.0);
    EXPECT_EQ(splitter->columns[1].size, 50.0);
}

TEST_F(Splitters, DraggingACrossingMovesAColumnAndARow) {
    NSplitter* splitter = Make(2, 2);
    NControl* corner = Put(splitter, 1, 1);
    Show();
    // Rows share 97 pixels: 48.5 each, the row separator at splitter rows 48..50.
    EXPECT_EQ(SplitterText(Placed(splitter, corner)), SplitterText(NRect{105, 51, 204, 98}));
    EXPECT_EQ(splitter->GetCursorAt(102, 49), int32_t(NStdCursor::Size));
    MouseAt(NSystemEvent::LeftDown, 2 + 102, 2 + 49, NSystemEvent::LeftButton);
    EXPECT_EQ(splitter->dragColumn, 0);
    EXPECT_EQ(splitter->dragRow, 0);
    // Offsets 150 and 78 (grab 2 and 1 removed); the rows' joint 97 leaves the lower one 19.
    MouseAt(NSystemEvent::MouseMove, 2 + 152, 2 + 79, NSystemEvent::LeftButton);
    EXPECT_EQ(SplitterText(Placed(splitter, corner)), SplitterText(NRect{155, 81, 204, 99}));
    // While dragging, the dragged separators decide the cursor anywhere.
    EXPECT_EQ(splitter->GetCursorAt(10, 10), int32_t(NStdCursor::Size));
    MouseAt(NSystemEvent::LeftUp, 2 + 152, 2 + 79);
    EXPECT_EQ(splitter->GetCursorAt(10, 10), int32_t(NStdCursor::Arrow));
}

TEST_F(Splitters, CursorNamesTheSeparatorsUnderThePoint) {
    NSplitter* splitter = Make(2, 2);
    Show();
    struct Case {
        int32_t x, y;
        int32_t cursor;
    };
    const Case cases[] = {
        {100, 10, int32_t(NStdCursor::ArrowLR)}, {104, 90, int32_t(NStdCursor::ArrowLR)},
        {10, 48, int32_t(NStdCursor::ArrowUD)},  {204, 50, int32_t(NStdCursor::ArrowUD)},
        {100, 50, int32_t(NStdCursor::Size)},    {99, 10, int32_t(NStdCursor::Arrow)},
        {105, 47, int32_t(NStdCursor::Arrow)},   {-1, 49, int32_t(NStdCursor::Arrow)},
        {300, 49, int32_t(NStdCursor::Arrow)},
    };
    for (const Case& c : cases) EXPECT_EQ(splitter->GetCursorAt(c.x, c.y), c.cursor) << c.x << "," << c.y;
}

// ---- Painting ----------------------------------------------------------------------------------------------

TEST_F(Splitters, SeparatorsPaintPressedWhileDragged) {
    NSplitter* splitter = Make(2, 2);
    for (int32_t i = 0; i < 4; ++i) Put(splitter, i % 2, i / 2);
    Show();
    const NColor plain = NColor::FromRGBA(64, 64, 64);
    const NColor pressed = NColor::FromRGBA(64, 64, 128);
    const NColor cell = NTestStyle::FlatColor(NControlType::Control, NVisualState::Enabled);
    // Window coordinates: the splitter starts at 2, 2.
    EXPECT_EQ(Pixel(system, window.get(), 2 + 102, 2 + 20), plain);
    EXPECT_EQ(Pixel(system, window.get(), 2 + 20, 2 + 49), plain);
    EXPECT_EQ(Pixel(system, window.get(), 2 + 150, 2 + 20), cell);
    EXPECT_EQ(Pixel(system, window.get(), 2 + 150, 2 + 80), cell);
    MouseAt(NSystemEvent::LeftDown, 2 + 101, 2 + 20, NSystemEvent::LeftButton);
    EXPECT_EQ(Pixel(system, window.get(), 2 + 102, 2 + 20), pressed);
    EXPECT_EQ(Pixel(system, window.get(), 2 + 20, 2 + 49), plain);
    MouseAt(NSystemEvent::LeftUp, 2 + 101, 2 + 20);
    EXPECT_EQ(Pixel(system, window.get(), 2 + 102, 2 + 20), plain);
}

// ---- Definition, help and state ----------------------------------------------------------------------------

TEST_F(Splitters, DefinitionFillsTheGridRowByRow) {
    RegisterViewCreators();
    struct Case {
        const char* xml;
        int32_t columns, rows;
        NControlType type;
        std::vector<int32_t> filled;  // the child index per cell, row by row; -1 none
    };
    const std::vector<Case> cases = {
        {R"(<splitter columns="2" rows="2"><control/><control/><control/></splitter>)",
         2,
         2,
         NControlType::NoBackground,
         {0, 1, 2, -1}},
        {R"(<splitter><control/><control/></splitter>)", 1, 1, NControlType::NoBackground, {0}},
        {R"(<splitter background="1" columns="3"><control/></splitter>)", 3, 1, NControlType::Control, {0, -1, -1}},
        {R"(<splitter background="0" rows="2x"><control/><control/><control/></splitter>)",
         1,
         2,
         NControlType::NoBackground,
         {0, 1}},
        {R"(<splitter columns="-3" rows="2"><control/></splitter>)", 0, 2, NControlType::NoBackground, {}},
        {R"(<splitter columns="abc"><control/></splitter>)", 0, 1, NControlType::NoBackground, {}},
        {R"(<splitter columns="9999999" rows="1"/>)", NSplitter::MaximalGridSide, 1, NControlType::NoBackground, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        window = MakeWindow(u"window", 0, 0, 300, 200);
        auto definition = NScrollingTestSupport::Parse(std::string("<window>") + c.xml + "</window>");
        NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
        ASSERT_EQ(window->children.Count(), 1);
        auto* splitter = dynamic_cast<NSplitter*>(window->children[0]);
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->controlType, c.type);
        ASSERT_EQ(splitter->ColumnCount(), c.columns);
        ASSERT_EQ(splitter->RowCount(), c.rows);
        for (size_t i = 0; i < c.filled.size(); ++i) {
            const NSplitter::Cell cell = splitter->GetCell(int32_t(i) % c.columns, int32_t(i) / c.columns);
            NControl* expected = c.filled[i] >= 0 ? splitter->children[c.filled[i]] : nullptr;
            EXPECT_EQ(cell.control, expected) << i;
            if (expected == nullptr) {
                EXPECT_EQ(cell.minimalWidth + cell.minimalHeight, 0) << i;
            }
        }
        window->SetClientControl(splitter);
        Show();
        window.reset();
    }
}

TEST_F(Splitters, ConstructorChoosesTheBackgroundAndTakesTheMouse) {
    window = MakeWindow(u"window", 0, 0, 300, 200);
    auto* framed = new NSplitter(window.get(), NString("framed"), true);  // owned by the window
    auto* bare = new NSplitter(window.get(), NString("bare"));            // owned by the window
    EXPECT_EQ(framed->controlType, NControlType::Panel);
    EXPECT_EQ(bare->controlType, NControlType::NoBackground);
    EXPECT_FALSE(bare->GetFlag(NControlFlag::Passive));
    EXPECT_EQ(bare->ColumnCount(), 0);
    EXPECT_EQ(bare->dragColumn, -1);
    EXPECT_EQ(bare->dragRow, -1);
}

TEST_F(Splitters, HelpDescribesTheSplitter) {
    NSplitter* splitter = Make(1, 1);
    splitter->SetHelp(NString("Own words"));
    NXMLItem info;
    splitter->GetHelpInfo(info);
    EXPECT_EQ(info.GetAttributeOrDefault(NString("info"), NString()), NString("Own words"));
    EXPECT_EQ(info.GetAttributeOrDefault(NString("controlname"), NString()), NString("Splitter"));
    EXPECT_EQ(info.GetAttributeOrDefault(NString("control"), NString()),
              NString("Splitter is typically used to subdivide an area between multiple editors. "));
    ASSERT_EQ(info.SubItemCount(), 2);
    EXPECT_EQ(info.SubItem(0)->name, NString("controlitem"));
    EXPECT_EQ(info.SubItem(0)->text, NString("<control>Drag a separator</control> to resize a row or column."));
    EXPECT_EQ(info.SubItem(1)->text, NString("<control>Drag a crossing of two separators</control> to resize "
                                             "all affected rows and columns."));
}

TEST_F(Splitters, StateSavesEveryRowAndColumnAndRestoresOnlyWhatItReads) {
    NSplitter* splitter = Make(2, 3);
    splitter->columns[0].size = 123.456789012345;
    splitter->rows[2].size = 0.000012345;
    NXMLItem saved;
    EXPECT_TRUE(splitter->SaveState(&saved));
    // One attribute per row and per column (the item keeps its attributes sorted by name).
    for (const char* name : {"row0", "row1", "row2", "columns0", "columns1"})
        EXPECT_TRUE(saved.HasAttribute(NString(name))) << name;
    for (const char* name : {"row3", "columns2", "rows0", "column0"})
        EXPECT_FALSE(saved.HasAttribute(NString(name))) << name;
    EXPECT_EQ(saved.GetAttributeOrDefault(NString("columns0"), NString()), NString("123.456789012"));
    EXPECT_EQ(saved.GetAttributeOrDefault(NString("row2"), NString()), NString("1.2345e-05"));

    // A round trip into another splitter of the same grid.
    NSplitter* other = Make(2, 3);
    other->LoadState(&saved);
    EXPECT_DOUBLE_EQ(other->columns[0].size, 123.456789012);
    EXPECT_DOUBLE_EQ(other->rows[2].size, 0.000012345);

    // A partial and hostile state: only what is read changes; absent sizes stay exactly as they were.
    struct Case {
        const char* value;
        double expected;
    };
    const Case cases[] = {
        {"250.5", 250.5},   {"abc", 0.0},        {"", 0.0},    {"-40", -40.0}, {"1e999", 100.0 / 3},
        {"nan", 100.0 / 3}, {"-inf", 100.0 / 3}, {"7px", 7.0}, {" 12", 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (auto& row : other->rows) row.size = 100.0 / 3;
        NXMLItem partial;
        partial.SetAttribute(NString("row1"), NString(c.value));
        other->LoadState(&partial);
        EXPECT_EQ(other->rows[0].size, 100.0 / 3);
        EXPECT_DOUBLE_EQ(other->rows[1].size, c.expected);
        EXPECT_EQ(other->rows[2].size, 100.0 / 3);
    }
    // Whatever was restored, the next layout gives every row at least a pixel of the 94 there are.
    other->rows[1].size = -40;
    Show();
    for (const auto& row : other->rows) {
        EXPECT_GE(row.size, 1.0);
        EXPECT_LE(row.size, 94.0);
    }
}

TEST_F(Splitters, DraggedDivisionSurvivesTheWindowsState) {
    NSplitter* splitter = Make(2, 1);
    Put(splitter, 0, 0);
    Put(splitter, 1, 0);
    Show();
    MouseAt(NSystemEvent::LeftDown, 103, 50, NSystemEvent::LeftButton);
    MouseAt(NSystemEvent::MouseMove, 63, 50, NSystemEvent::LeftButton);
    MouseAt(NSystemEvent::LeftUp, 63, 50);
    NXMLItem state;
    window->SaveState(&state);
    ASSERT_NE(state.FindSubItem(NString("splitter")), nullptr);

    // A window built the same way opens with the division the user left.
    NSplitter* reopened = Make(2, 1);
    NControl* left = Put(reopened, 0, 0);
    NControl* right = Put(reopened, 1, 0);
    window->LoadState(&state);
    Show();
    EXPECT_EQ(SplitterText(Placed(reopened, left)), SplitterText(NRect{0, 0, 59, 99}));
    EXPECT_EQ(SplitterText(Placed(reopened, right)), SplitterText(NRect{65, 0, 204, 99}));
}

}  // namespace
