#pragma once
// NLayoutGrid: places its controls in rows and up to 32 columns. Controls fill the grid cell by cell from
// an insertion point that moves left to right and then down, adding rows as needed; a control may span
// several columns and rows. Column widths come from the widest cell of each column, ratio columns sharing
// the free width; row heights from the tallest cell of each row, ratio rows sharing the free height when
// vertical fill is on. Rows whose cells are all plastic take their heights from the column widths. For its
// owner a grid behaves like a top strip: it takes its rows from the top and hands the rest on.
//
// The column and row spans live in the control's layout space: column span in the low 16 bits, row span
// in the high 16 bits; a span below 1 counts as 1 (a cell over no columns would get a negative width).

#include <cstdint>

#include "core/containers/NList.h"
#include "gui/layout/NLayout.h"

class NLayoutGrid : public NLayout {
public:
    static constexpr int32_t MaxColumns = 32;
    // The most rows a definition may ask for in advance (rows beyond come one per added control).
    static constexpr int32_t MaxDefinedRows = 4096;

    // With columns (1 to 32; another count throws "Invalid number of grid columns.", and the owner is
    // left untouched) and that many empty rows.
    NLayoutGrid(NControl* owner, int32_t columns, int32_t rows);
    // The creator of definitions: a grid of one column and no rows in owner, then LoadFromXML.
    static NLayoutGrid* Create(NControl* owner, NXMLItem* element);
    // The layout that controls added to owner in code join: owner's last layout, or, when it has none, a new
    // grid of two columns and no rows (owned by owner's layouts), the label-and-control column of editors.
    // Under the caller's exclusive lock of owner's window.
    static NLayout* CurrentLayoutOrNewGrid(NControl* owner);

    ~NLayoutGrid() override;
    // The base attributes, then "columns", "rows", "verticalfill" and "columnspancount", in that order.
    void LoadFromXML(NXMLItem* element) override;
    // "hspan" (the cells it covers to the right of the control are skipped) and "vspan". The cells below a
    // control spanning rows are not reserved: definitions leave them empty.
    void LoadControlAttributes(NControl* control, NXMLItem* element) override;
    // Also empties the control's cell; a row left without controls is deleted, and the insertion row moves
    // up with the rows when the deleted row was above it.
    void RemoveControl(NControl* control) override;
    // Puts the control in the cell at the insertion point (a control there leaves the grid), with spans of
    // 1, and moves the insertion point on.
    void AddControl(NControl* control) override;
    NRect Arrange(NControl* owner, const NRect& rect) override;
    void ComputeSize(NControl* owner, NLayoutSizes& sizes, const SizeComputer& computer) override;
    int32_t GetGrowDirections() override;

    // Appends an empty row and moves the insertion point to its start.
    void AddRow();
    // Moves the insertion point one cell on, leaving the cell empty.
    void NextCell();
    void SkipCells(int32_t n);
    // 1 to 32, else throws "Invalid number of grid columns." and changes nothing. Controls in dropped
    // columns leave the grid.
    void SetColumnCount(int32_t n);
    // Adds or drops rows at the end; controls of dropped rows stay in the grid without a cell.
    void SetRowCount(int32_t n);
    // The control's column span (bounded to 1 .. 32767); with skip, the insertion point moves on by
    // span - 1 cells.
    void SetControlSpan(NControl* control, int32_t span, bool skip);

    int32_t ColumnCount() const noexcept { return columnCount_; }
    int32_t RowCount() const noexcept { return rows_.Count(); }
    int32_t InsertionRow() const noexcept { return insertRow_; }
    int32_t InsertionColumn() const noexcept { return insertColumn_; }
    NControl* Cell(int32_t row, int32_t column) const noexcept { return rows_[row].cells[column]; }
    int32_t RowHeight(int32_t row) const noexcept { return rows_[row].height; }

    // Spans as stored in a control.
    static int32_t ColumnSpan(const NControl* control) noexcept;
    static int32_t RowSpan(const NControl* control) noexcept;
    static void SetSpans(NControl* control, int32_t columns, int32_t rows) noexcept;

    int32_t columnGroupPeriod = 0;  // "columnspancount": columns i, i + p, ... share one width
    bool verticalFill = false;

private:
    struct Row {
        NControl* cells[MaxColumns];
        int32_t height;
        int32_t ratio;
        uint8_t allPlastic;
    };
    // One pass's column values.
    struct Columns {
        int32_t width[MaxColumns];
        int32_t ratio[MaxColumns];
    };

    bool Counts(const NControl* control) const noexcept;
    void MeasureRows(const SizeComputer* computer);
    void WidenForSpans(Columns& columns, const SizeComputer* computer);
    void SizeAllPlasticRows(const Columns& columns);
    void GroupColumns(Columns& columns) const;
    int32_t EffectiveColumnSpan(const NControl* control, int32_t column) const noexcept;
    int32_t EffectiveRowSpan(const NControl* control, int32_t row) const noexcept;

    int32_t columnCount_ = 1;
    int32_t insertRow_ = 0;
    int32_t insertColumn_ = 0;
    NList<Row> rows_;
};
