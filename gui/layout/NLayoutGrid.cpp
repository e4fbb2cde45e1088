#include "gui/layout/NLayoutGrid.h"

#include <algorithm>

#include "core/NException.h"
#include "gui/control/NControl.h"
#include "streams/xml/NXMLItem.h"

namespace {

bool Visible(const NControl* control) noexcept { return control->GetFlag(NControlFlag::Visible); }
bool Plastic(const NControl* control) noexcept { return control->GetFlag(NControlFlag::Plastic); }

// Checked before the base joins the owner, so that a refused count leaves no layout behind in it.
NControl* CheckedOwner(NControl* owner, int32_t columns) {
    if (columns < 1 || columns > NLayoutGrid::MaxColumns)
        NThrowGeneral(TranslateText("Invalid number of grid columns."));
    return owner;
}

// The base joined the owner's layouts on construction: a grid that fails after that leaves them again.
void LeaveOwner(NControl* owner, const NLayout* grid) noexcept {
    if (owner == nullptr) return;
    for (int32_t i = owner->layouts.Count() - 1; i >= 0; --i)
        if (owner->layouts[i] == grid) owner->layouts.RemoveAt(i);
}

int32_t ClampSpan(int32_t span) noexcept { return std::clamp(span, 1, 32767); }

// The width a control needs in its column: for a plastic control, its width at the row's height.
int32_t FixedWidth(NControl* control, int32_t rowHeight, const NLayout::SizeComputer* computer) {
    if (Plastic(control)) return control->GetPlasticExtent(1, rowHeight);
    if (computer != nullptr) return computer->GetWidth(control);
    return NLayout::Bound(int64_t(control->ShownWidth()) + 2 * int64_t(control->layoutBorderX));
}

}  // namespace

// ---- Construction and cells ----------------------------------------------------------------------------

NLayoutGrid::NLayoutGrid(NControl* owner, int32_t columns, int32_t rows)
    : NLayout(CheckedOwner(owner, columns)), columnCount_(columns) {
    try {
        SetRowCount(rows);
    } catch (...) {
        LeaveOwner(owner, this);
        throw;
    }
}

NLayout* NLayoutGrid::CurrentLayoutOrNewGrid(NControl* owner) {
    // A new grid appends itself to the owner's layouts, which own it.
    return owner->layouts.IsEmpty() ? new NLayoutGrid(owner, 2, 0) : owner->layouts[owner->layouts.Count() - 1];
}

NLayoutGrid* NLayoutGrid::Create(NControl* owner, NXMLItem* element) {
    auto* grid = new NLayoutGrid(owner, 1, 0);
    try {
        grid->LoadFromXML(element);
    } catch (...) {
        // A refused definition leaves no layout behind in the owner.
        LeaveOwner(owner, grid);
        delete grid;
        throw;
    }
    return grid;
}

NLayoutGrid::~NLayoutGrid() { rows_.Clear(); }

int32_t NLayoutGrid::ColumnSpan(const NControl* control) noexcept {
    return std::max<int32_t>(1, static_cast<int16_t>(static_cast<uint32_t>(control->layoutSpace) & 0xFFFF));
}

int32_t NLayoutGrid::RowSpan(const NControl* control) noexcept {
    return std::max<int32_t>(1, static_cast<int16_t>(static_cast<uint32_t>(control->layoutSpace) >> 16));
}

void NLayoutGrid::SetSpans(NControl* control, int32_t columns, int32_t rows) noexcept {
    const uint32_t low = static_cast<uint16_t>(ClampSpan(columns));
    const uint32_t high = static_cast<uint16_t>(ClampSpan(rows));
    control->layoutSpace = static_cast<int32_t>(low | (high << 16));
}

void NLayoutGrid::LoadFromXML(NXMLItem* element) {
    NLayout::LoadFromXML(element);
    int32_t value = 0;
    if (NLayoutReadInteger(element, "columns", value)) SetColumnCount(value);
    if (NLayoutReadInteger(element, "rows", value)) {
        // A definition is data: a huge count would take the memory of millions of empty rows.
        if (value > MaxDefinedRows) NThrowGeneral(TranslateText("Invalid number of grid rows."));
        SetRowCount(value);
    }
    if (NLayoutReadInteger(element, "verticalfill", value)) verticalFill = value != 0;
    NLayoutReadInteger(element, "columnspancount", columnGroupPeriod);
}

void NLayoutGrid::LoadControlAttributes(NControl* control, NXMLItem* element) {
    int32_t span = 0;
    if (NLayoutReadInteger(element, "hspan", span)) SetControlSpan(control, span, true);
    if (NLayoutReadInteger(element, "vspan", span)) SetSpans(control, ColumnSpan(control), span);
}

void NLayoutGrid::SetControlSpan(NControl* control, int32_t span, bool skip) {
    SetSpans(control, span, RowSpan(control));
    if (skip) SkipCells(ColumnSpan(control) - 1);
}

void NLayoutGrid::AddRow() {
    rows_.Add(Row{});
    insertColumn_ = 0;
    insertRow_ = rows_.Count() - 1;
}

void NLayoutGrid::NextCell() {
    if (insertRow_ >= rows_.Count()) AddRow();
    if (++insertColumn_ >= columnCount_) {
        ++insertRow_;
        insertColumn_ = 0;
    }
}

void NLayoutGrid::SkipCells(int32_t n) {
    for (int32_t i = 0; i < n; ++i) NextCell();
}

void NLayoutGrid::SetColumnCount(int32_t n) {
    if (n < 1 || n > MaxColumns) NThrowGeneral(TranslateText("Invalid number of grid columns."));
    for (int32_t r = 0; r < rows_.Count();) {
        const int32_t before = rows_.Count();
        for (int32_t c = n; c < columnCount_ && rows_.Count() == before; ++c)
            if (NControl* control = rows_[r].cells[c]) RemoveControl(control);
        if (rows_.Count() == before) ++r;  // else the next row moved into place r
    }
    columnCount_ = n;
    // The insertion point must stay inside the columns that remain: a control added beyond the last column
    // would sit in a cell that no pass places.
    if (insertColumn_ >= n) {
        insertColumn_ = 0;
        insertRow_ = std::min(insertRow_ + 1, rows_.Count());
    }
}

void NLayoutGrid::SetRowCount(int32_t n) {
    while (rows_.Count() < n) rows_.Add(Row{});
    while (rows_.Count() > std::max(n, 0)) rows_.RemoveAt(rows_.Count() - 1);
    // An insertion row beyond the rows would make the next control index past them.
    if (insertRow_ > rows_.Count()) {
        insertRow_ = rows_.Count();
        insertColumn_ = 0;
    }
}

void NLayoutGrid::AddControl(NControl* control) {
    if (insertRow_ >= rows_.Count()) AddRow();
    NControl*& cell = rows_[insertRow_].cells[insertColumn_];
    if (cell != nullptr) {
        // The row receives the new control at once: it is not deleted as an emptied row would be, which
        // would move the rows under the cell being filled and put the control into the next row (or past
        // the last one).
        NControl* previous = cell;
        RemoveFromList(previous);
        cell = nullptr;
    }
    AttachControl(control);
    rows_[insertRow_].cells[insertColumn_] = control;
    SetSpans(control, 1, 1);
    if (++insertColumn_ >= columnCount_) {
        ++insertRow_;
        insertColumn_ = 0;
    }
}

void NLayoutGrid::RemoveControl(NControl* control) {
    RemoveFromList(control);
    for (int32_t r = 0; r < rows_.Count(); ++r) {
        Row& row = rows_[r];
        for (int32_t c = 0; c < columnCount_; ++c) {
            if (row.cells[c] != control) continue;
            row.cells[c] = nullptr;
            bool empty = true;
            for (int32_t k = 0; k < columnCount_ && empty; ++k) empty = row.cells[k] == nullptr;
            if (empty) {
                rows_.RemoveAt(r);
                // The insertion row follows its row up; a row at or after it leaves the index alone, which
                // then names the row that moved into place (or the new-row position).
                if (r < insertRow_) --insertRow_;
            }
            return;
        }
    }
}

// ---- Passes --------------------------------------------------------------------------------------------

int32_t NLayoutGrid::EffectiveColumnSpan(const NControl* control, int32_t column) const noexcept {
    return std::min(ColumnSpan(control), columnCount_ - column);
}

int32_t NLayoutGrid::EffectiveRowSpan(const NControl* control, int32_t row) const noexcept {
    return std::min(RowSpan(control), rows_.Count() - row);
}

bool NLayoutGrid::Counts(const NControl* control) const noexcept {
    return control != nullptr && Visible(control) && RowSpan(control) <= 1;
}

// Heights and the all-plastic flags; with a computer (size passes) the heights it gives, else the current
// heights and the row ratios. A row that does not share the free height is arranged as tall as its tallest
// control now is, so size passes count that height too: otherwise a window at its minimal size would be too
// short for the rows it arranges, and its last rows would be cut off.
void NLayoutGrid::MeasureRows(const SizeComputer* computer) {
    for (Row& row : rows_) {
        row.allPlastic = 1;
        row.height = 0;
        row.ratio = 0;
        int32_t shownHeight = 0;
        for (int32_t c = 0; c < columnCount_; ++c) {
            NControl* control = row.cells[c];
            if (!Counts(control)) continue;
            if (!Plastic(control)) row.allPlastic = 0;
            const int32_t shown = Bound(int64_t(control->ShownHeight()) + 2 * int64_t(control->layoutBorderY));
            shownHeight = std::max(shownHeight, shown);
            row.height = std::max(row.height, computer != nullptr ? computer->GetHeight(control) : shown);
            row.ratio = std::max(row.ratio, RatioY(control));
        }
        if (computer != nullptr) {
            if (!verticalFill || row.ratio == 0) row.height = std::max(row.height, shownHeight);
            row.ratio = 0;
        }
    }
}

// A control spanning columns that needs more than their widths widens them: columns without a ratio
// share the shortfall, ratio columns take their share of the whole need. Arrangement (no computer) looks
// at every spanning control without a ratio; size passes at the visible ones of rows that are not all
// plastic.
void NLayoutGrid::WidenForSpans(Columns& columns, const SizeComputer* computer) {
    for (int32_t c = 0; c < columnCount_; ++c) {
        for (const Row& row : rows_) {
            NControl* control = row.cells[c];
            if (control == nullptr) continue;
            if (computer == nullptr ? RatioX(control) != 0 : (row.allPlastic != 0 || !Visible(control))) continue;
            const int32_t k = EffectiveColumnSpan(control, c);
            if (k <= 1) continue;
            // Size passes ask the computer for every control, so that a wrapping text spanning columns counts
            // with the width it may wrap to; the arrangement widens for its extent at the row's height.
            const int64_t need =
                computer != nullptr ? computer->GetWidth(control) : FixedWidth(control, row.height, nullptr);
            int64_t sum = 0;
            bool ratioReached = false;
            for (int32_t i = c; i < c + k && !ratioReached; ++i) {
                sum += columns.width[i];
                ratioReached = columns.ratio[i] != 0;
            }
            if (sum >= need) continue;
            if (!ratioReached) {
                const int64_t d = need - sum;
                const int64_t each = d / k;
                for (int32_t i = c + 1; i < c + k; ++i) columns.width[i] = Bound(columns.width[i] + each);
                columns.width[c] = Bound(columns.width[c] + d - (k - 1) * each);
                continue;
            }
            int64_t ratioTotal = 0;
            int64_t rest = need;
            for (int32_t i = c; i < c + k; ++i) {
                ratioTotal += columns.ratio[i];
                if (columns.ratio[i] == 0) rest -= columns.width[i];
            }
            for (int32_t i = c; i < c + k; ++i)
                if (columns.ratio[i] != 0)
                    columns.width[i] = std::max(columns.width[i], MulDiv(columns.ratio[i], rest, ratioTotal));
        }
    }
}

// Rows of plastic controls only: each takes the height its controls need at their columns' widths.
void NLayoutGrid::SizeAllPlasticRows(const Columns& columns) {
    for (Row& row : rows_) {
        if (row.allPlastic == 0) continue;
        int32_t height = 0;
        for (int32_t c = 0; c < columnCount_; ++c) {
            NControl* control = row.cells[c];
            if (Counts(control) && Plastic(control))
                height = std::max(height, control->GetPlasticExtent(0, columns.width[c]));
        }
        row.height = height;
    }
}

// Columns i, i + p, i + 2p, ...: when some have a ratio and some none, all take the group's largest width
// and none keeps a ratio.
void NLayoutGrid::GroupColumns(Columns& columns) const {
    const int32_t p = columnGroupPeriod;
    if (p <= 0 || p >= columnCount_) return;
    for (int32_t i = 0; i < p; ++i) {
        int32_t largestRatio = INT32_MIN, smallestRatio = INT32_MAX, largestWidth = 0;
        for (int32_t c = i; c < columnCount_; c += p) {
            largestRatio = std::max(largestRatio, columns.ratio[c]);
            smallestRatio = std::min(smallestRatio, columns.ratio[c]);
            largestWidth = std::max(largestWidth, columns.width[c]);
        }
        if (largestRatio <= 0 || smallestRatio > 0) continue;
        for (int32_t c = i; c < columnCount_; c += p) {
            if (columns.ratio[c] <= 0) continue;
            columns.ratio[c] = 0;
            columns.width[c] = largestWidth;
        }
    }
}

NRect NLayoutGrid::Arrange(NControl*, const NRect& rect) {
    const int32_t n = columnCount_;
    const int64_t s = GetSpacing();
    MeasureRows(nullptr);

    if (verticalFill) {
        int64_t available = int64_t(rect.bottom) - rect.top + 1;
        int64_t counted = 0, ratioTotal = 0;
        for (const Row& row : rows_) {
            if (row.ratio == 0 && row.height > 0) {
                available -= row.height;
                ++counted;
            }
            if (row.ratio != 0) {
                ratioTotal += row.ratio;
                ++counted;
            }
        }
        available -= (counted - 1) * s;
        for (Row& row : rows_) {
            if (row.ratio == 0) continue;
            row.height = MulDiv(row.ratio, available, ratioTotal);
            available -= row.height;
            ratioTotal -= row.ratio;
        }
    }

    Columns columns;
    for (int32_t c = 0; c < n; ++c) {
        int32_t width = 0, ratio = 0;
        bool spanned = false;
        for (const Row& row : rows_) {
            NControl* control = row.cells[c];
            if (row.allPlastic != 0 || control == nullptr) continue;
            if (EffectiveColumnSpan(control, c) > 1) {
                spanned = true;
            } else if (Plastic(control) || RatioX(control) == 0) {
                width = std::max(width, FixedWidth(control, row.height, nullptr));
            } else {
                ratio = std::max(ratio, RatioX(control));
            }
        }
        // An empty column after one with content takes the free width.
        if (width == 0 && ratio == 0 && (spanned || (c > 0 && columns.width[c - 1] > 0))) ratio = 100;
        columns.width[c] = width;
        columns.ratio[c] = ratio;
    }
    WidenForSpans(columns, nullptr);
    GroupColumns(columns);

    int64_t available = int64_t(rect.right) - rect.left + 1 - (n - 1) * s;
    int64_t ratioTotal = 0;
    for (int32_t c = 0; c < n; ++c) {
        if (columns.ratio[c] == 0) available -= columns.width[c];
        ratioTotal += columns.ratio[c];
    }
    for (int32_t c = 0; c < n; ++c) {
        if (columns.ratio[c] <= 0) continue;
        columns.width[c] = std::max(columns.width[c], MulDiv(columns.ratio[c], available, ratioTotal));
        available -= columns.width[c];
        ratioTotal -= columns.ratio[c];
    }

    bool anyAllPlastic = false;
    for (const Row& row : rows_) anyAllPlastic = anyAllPlastic || row.allPlastic != 0;
    if (anyAllPlastic) SizeAllPlasticRows(columns);

    int64_t y = rect.top;
    for (int32_t r = 0; r < rows_.Count(); ++r) {
        const Row& row = rows_[r];
        if (row.height <= 0) continue;
        int64_t x = rect.left;
        for (int32_t c = 0; c < n; ++c) {
            if (NControl* control = row.cells[c]) {
                const int32_t hs = EffectiveColumnSpan(control, c);
                const int32_t vs = EffectiveRowSpan(control, r);
                int64_t cellWidth = (hs - 1) * s, cellHeight = (vs - 1) * s;
                for (int32_t i = c; i < c + hs; ++i) cellWidth += columns.width[i];
                for (int32_t i = r; i < r + vs; ++i) cellHeight += rows_[i].height;
                control->PlaceInCell(NRect{Bound(x), Bound(y), Bound(x + cellWidth - 1), Bound(y + cellHeight - 1)});
            }
            x += columns.width[c] + s;
        }
        y += row.height + s;
    }
    NRect rest = rect;
    // The spacing after the last row only as far as the rectangle has room for it (as side strips do):
    // beyond it the rest would have a negative height, which the layouts after the grid would share out.
    rest.top = Bound(y > rect.top ? TakeSpacing(y - s, s, int64_t(rect.bottom) + 1) : y);
    return rest;
}

void NLayoutGrid::ComputeSize(NControl*, NLayoutSizes& sizes, const SizeComputer& computer) {
    const int32_t n = columnCount_;
    const int64_t s = GetSpacing();
    MeasureRows(&computer);

    Columns columns;
    bool seen = false;
    for (int32_t c = 0; c < n; ++c) {
        int32_t width = 0, ratio = 0;
        for (const Row& row : rows_) {
            NControl* control = row.cells[c];
            if (row.allPlastic != 0 || control == nullptr || !Visible(control)) continue;
            seen = true;
            if (EffectiveColumnSpan(control, c) > 1) continue;
            width = std::max(width, FixedWidth(control, row.height, &computer));
            if (!Plastic(control)) ratio = std::max(ratio, RatioX(control));
        }
        columns.width[c] = width;
        columns.ratio[c] = ratio;
    }
    if (!seen) return;
    WidenForSpans(columns, &computer);

    // Ratio columns keep their proportions, none narrower than it needs.
    int64_t ratioTotal = 0, scale = 0;
    for (int32_t c = 0; c < n; ++c) ratioTotal += columns.ratio[c];
    for (int32_t c = 0; c < n; ++c)
        if (columns.ratio[c] > 0)
            scale = std::max<int64_t>(scale, MulDiv(columns.width[c], ratioTotal, columns.ratio[c]));
    for (int32_t c = 0; c < n; ++c)
        if (columns.ratio[c] > 0) columns.width[c] = MulDiv(columns.ratio[c], scale, ratioTotal);

    SizeAllPlasticRows(columns);
    GroupColumns(columns);

    int64_t w = (n - 1) * s;
    for (int32_t c = 0; c < n; ++c) w += columns.width[c];
    int64_t h = -s;
    for (const Row& row : rows_)
        if (row.height > 0) h += row.height + s;
    h = std::max<int64_t>(h, 0);
    const int64_t need = int64_t(sizes.neededHeight) - (h + s);
    sizes.consumedHeight = Bound(sizes.consumedHeight + h + s);
    sizes.trailingLeft = sizes.trailingRight = 0;
    sizes.trailingTop = Bound(std::max<int64_t>(0, std::min<int64_t>(-need, s)));
    sizes.neededHeight = Bound(std::max<int64_t>(0, need));
    sizes.neededWidth = std::max(sizes.neededWidth, Bound(w));
}

int32_t NLayoutGrid::GetGrowDirections() {
    int32_t directions = 0;
    for (const Row& row : rows_) {
        for (int32_t c = 0; c < columnCount_; ++c) {
            NControl* control = row.cells[c];
            if (control == nullptr || !Visible(control)) continue;
            const int32_t own = control->GetGrowDirections();
            if (RatioX(control) > 0 && (own & 1) != 0) directions |= 1;
            if (verticalFill && RatioY(control) > 0 && (own & 2) != 0) directions |= 2;
        }
    }
    return directions;
}
