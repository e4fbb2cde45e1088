#pragma once
// NSplitter: a panel that divides its area into a grid of cells, each holding at most one of its child
// controls, separated by draggable separators ("vsplittersize" pixels wide between columns, "hsplittersize"
// high between rows). Each column and row has a size: a weight until the first layout, a length in pixels
// after it, kept summing to the available length. Dragging a separator moves the boundary between its
// two neighbours; dragging a crossing moves a column and a row boundary at once. The sizes are saved with
// the window state.
//
// Cells, separators and hit tests are measured in the splitter's inner area, the rectangle its layouts
// leave (control coordinates, inclusive). GUI thread only; every operation takes the window lock as noted
// (DistributeSizes, ComputeMinimumSizes and MoveSeparator run inside their caller's).

#include <cstdint>
#include <vector>

#include "gui/control/NControl.h"

class NLayout;

class NSplitter : public NPanel {
public:
    struct Cell {
        int32_t minimalWidth = 0;
        int32_t minimalHeight = 0;
        NControl* control = nullptr;  // a child of the splitter, not owned by the cell
    };
    // A column's or row's record.
    struct Extent {
        double size = 100.0;  // a weight before the first layout, pixels after it
        int32_t minimum = 1;
    };
    // The grid's largest side: a definition asking for more gets this many, as a definition's huge counts
    // would otherwise allocate without limit.
    static constexpr int32_t MaximalGridSide = 256;

    // With background the control type is panel, otherwise nobackground; the style's default size. The
    // grid starts empty (0 x 0), nothing dragged. Unlike a plain panel it answers the mouse itself.
    NSplitter(NControl* parent, const NString& id, bool background = false);
    ~NSplitter() override;

    // The control keys, then "background" (not 0: control type control; 0: nobackground), "columns" and
    // "rows" (each 1 when absent) through SetGridSize; then the children fill the cells row by row, each
    // as SetCellControl places it, until either runs out.
    void LoadFromXML(NXMLItem* element) override;
    // ComputeMinimumSizes, then the sums of the column and row minimums plus the separators between them.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // Bit 0 when a visible cell control stretches horizontally (layout ratio above 0), bit 1 vertically.
    int32_t GetGrowDirections() override;
    // The base layout, minimums, DistributeSizes per direction, then every cell control placed in its cell.
    void UpdateLayout() override;
    // The separators through the style's DrawSplitter: columns as kind 2, then rows as kind 1, pressed while
    // dragged.
    void Paint(NDrawer& drawer) override;
    void GetHelpInfo(NXMLItem& info) override;
    // A left press on a separator starts its drag (a crossing drags both), held moves follow it, the
    // release ends it.
    int32_t OnEvent(NSystemEvent* event) override;
    // "size" on a crossing, "arrowlr" on a column separator, "arrowud" on a row separator (while dragging,
    // the dragged ones decide); elsewhere the base answer.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;
    // The control state, then "row0", "row1", ... and "columns0", "columns1", ... with each size in 12
    // significant digits.
    bool SaveState(NXMLItem* element) override;
    // The control state, then the sizes of the existing rows and columns; an absent attribute keeps the
    // size (as six-decimal text), a text not starting with a number reads 0, a value that is not finite
    // keeps the size.
    void LoadState(NXMLItem* element) override;

    // Exclusive lock. Resizes the grid to columns x rows (each bounded to 0..MaximalGridSide): cells that
    // remain keep their contents, new cells are empty with minimum 0 x 0, cells that fall away forget their
    // control without deleting it; new columns and rows get {100.0, 1}. Refreshes a shown window.
    void SetGridSize(int32_t columns, int32_t rows);
    // Exclusive lock. A control (a child of the splitter) brings its minimal size up to date and becomes
    // the cell's, with that minimal size; its layout ratios become the weights of the cell's column and
    // row. Null empties the cell with minimum 1 x 1. A cell outside the grid is ignored. No refresh.
    void SetCellControl(int32_t column, int32_t row, NControl* control);
    // The cell's record (an empty one outside the grid); shared lock.
    Cell GetCell(int32_t column, int32_t row) const;
    int32_t ColumnCount() const;
    int32_t RowCount() const;

    // Every row's minimum := 1 + its cells' largest minimal height; every column's := 1 + the largest
    // minimal width.
    void ComputeMinimumSizes();
    // Scales the sizes to sum to available (at least 0), each at least 1 and at most available, then lifts
    // those below their minimum at the expense of those above theirs when the surplus covers the deficit.
    static void DistributeSizes(int32_t available, std::vector<Extent>& list);
    // The column and row separator under a point in control coordinates (-1 for none); with remember the
    // pointer's offset inside each separator found is kept as the grab offset. Shared lock.
    void FindSeparator(int32_t x, int32_t y, bool remember, int32_t& column, int32_t& row);
    // Moves separator index to the pointer offset (from the inner edge, grab offset removed): the entry
    // before it gets the wanted size within the two neighbours' minimums, the entry after it the rest of
    // their joint size; the left (upper) one keeps its minimum when both cannot.
    static void MoveSeparator(int32_t offset, int32_t index, int32_t separatorSize, std::vector<Extent>& list);

    // ---- Fields ------------------------------------------------------------------------------------------

    std::vector<Cell> cells;  // row by row, ColumnCount() cells each
    std::vector<Extent> columns;
    std::vector<Extent> rows;
    int32_t dragColumn = -1;
    int32_t dragRow = -1;
    int32_t grabX = 0;
    int32_t grabY = 0;

private:
    class CellLayout;
    friend class CellLayout;

    Cell* CellAt(int32_t column, int32_t row);
    // The control leaves the cell layout when no cell holds it any more.
    void ReleaseIfUnused(NControl* control);
    // A destroyed child leaves every cell.
    void ForgetControl(NControl* control);
    // "vsplittersize" between columns, "hsplittersize" between rows; 0 without a style.
    int32_t Gap(bool betweenColumns) const;

    // Owned by the splitter's layouts: it measures the splitter for its owner's size passes and tells the
    // splitter when a cell control is destroyed. Null once deleted.
    CellLayout* cellLayout_ = nullptr;
};
