#include "controls/views/NSplitter.h"

#include <algorithm>
#include <cmath>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"

namespace {

// A size truncated toward zero as an integer, bounded to the 32-bit range (NaN gives 0), so that no
// stored size can make the conversion undefined.
int64_t SplitterTrunc(double value) noexcept {
    if (!(value == value)) return 0;
    return static_cast<int64_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

int32_t SplitterBound(int64_t value) noexcept { return NLayout::Bound(value); }

}  // namespace

// The splitter's measure in its owner's size passes, and its notice of destroyed cell controls. It places
// nothing: the splitter lays its cells out itself after its layouts left the inner area.
class NSplitter::CellLayout : public NLayout {
public:
    explicit CellLayout(NSplitter* owner) : NLayout(owner), splitter(owner) {}
    ~CellLayout() override {
        if (splitter != nullptr) splitter->cellLayout_ = nullptr;
    }

    void ReleaseControl(NControl* control) override {
        RemoveControl(control);
        if (splitter != nullptr) splitter->ForgetControl(control);
    }
    // The cell controls are not added as a layout's controls are.
    void AddControl(NControl*) override {}
    void ComputeSize(NControl*, NLayoutSizes& sizes, const SizeComputer&) override {
        if (splitter == nullptr) return;
        int32_t w = 0;
        int32_t h = 0;
        splitter->GetMinimalContentSize(w, h);
        sizes.neededWidth = std::max(sizes.neededWidth, w);
        sizes.neededHeight = std::max(sizes.neededHeight, h);
    }
    void Attach(NControl* control) {
        if (control->owningLayout == this) return;
        if (control->owningLayout != nullptr) control->owningLayout->RemoveControl(control);
        AttachControl(control);
    }
    void Detach(NControl* control) {
        if (control->owningLayout == this) RemoveControl(control);
    }

    NSplitter* splitter;
};

// ---- Construction ------------------------------------------------------------------------------------------

NSplitter::NSplitter(NControl* parentControl, const NString& splitterId, bool background)
    : NPanel(parentControl, splitterId, background) {
    if (!background) controlType = NControlType::NoBackground;
    // The separators take the mouse and show their own cursors.
    SetFlag(NControlFlag::Passive, false);
    ApplyStyleDefaultSize();
    cellLayout_ = new CellLayout(this);  // owned by the splitter's layouts
}

NSplitter::~NSplitter() {
    // The layout outlives this part of the object: it must not call back into it.
    if (cellLayout_ != nullptr) cellLayout_->splitter = nullptr;
}

// ---- Grid --------------------------------------------------------------------------------------------------

int32_t NSplitter::ColumnCount() const {
    auto hold = LockShared();
    return int32_t(columns.size());
}

int32_t NSplitter::RowCount() const {
    auto hold = LockShared();
    return int32_t(rows.size());
}

NSplitter::Cell* NSplitter::CellAt(int32_t column, int32_t row) {
    const int32_t columnCount = int32_t(columns.size());
    if (column < 0 || row < 0 || column >= columnCount || row >= int32_t(rows.size())) return nullptr;
    return &cells[size_t(row) * size_t(columnCount) + size_t(column)];
}

NSplitter::Cell NSplitter::GetCell(int32_t column, int32_t row) const {
    auto hold = LockShared();
    const Cell* cell = const_cast<NSplitter*>(this)->CellAt(column, row);
    return cell != nullptr ? *cell : Cell{};
}

void NSplitter::ReleaseIfUnused(NControl* control) {
    if (control == nullptr || cellLayout_ == nullptr) return;
    for (const Cell& cell : cells)
        if (cell.control == control) return;
    cellLayout_->Detach(control);
}

void NSplitter::ForgetControl(NControl* control) {
    for (Cell& cell : cells)
        if (cell.control == control) cell.control = nullptr;
}

void NSplitter::SetGridSize(int32_t columnCount, int32_t rowCount) {
    {
        auto hold = LockExclusive();
        const size_t newColumns = size_t(std::clamp(columnCount, 0, MaximalGridSide));
        const size_t newRows = size_t(std::clamp(rowCount, 0, MaximalGridSide));
        const size_t oldColumns = columns.size();
        const size_t oldRows = rows.size();
        std::vector<Cell> resized(newColumns * newRows);
        NList<NControl*> dropped;
        for (size_t r = 0; r < oldRows; ++r) {
            for (size_t c = 0; c < oldColumns; ++c) {
                const Cell& old = cells[r * oldColumns + c];
                if (r < newRows && c < newColumns)
                    resized[r * newColumns + c] = old;
                else if (old.control != nullptr)
                    dropped.AddPointer(old.control);
            }
        }
        cells.swap(resized);
        columns.resize(newColumns);
        rows.resize(newRows);
        for (NControl* control : dropped) ReleaseIfUnused(control);
    }
    Refresh();
}

void NSplitter::SetCellControl(int32_t column, int32_t row, NControl* control) {
    auto hold = LockExclusive();
    Cell* cell = CellAt(column, row);
    if (cell == nullptr) return;
    NControl* previous = cell->control;
    if (control == nullptr) {
        *cell = Cell{1, 1, nullptr};
        ReleaseIfUnused(previous);
        return;
    }
    control->UpdateMinimalSize();
    *cell = Cell{control->minimalWidth, control->minimalHeight, control};
    columns[size_t(column)].size = control->layoutRatioX;
    rows[size_t(row)].size = control->layoutRatioY;
    if (previous != control) ReleaseIfUnused(previous);
    if (cellLayout_ != nullptr) cellLayout_->Attach(control);
}

// ---- Sizes -------------------------------------------------------------------------------------------------

int32_t NSplitter::Gap(bool betweenColumns) const {
    NStyle* s = GetStyle();
    if (s == nullptr) return 0;
    return std::max(0, s->GetMetric(betweenColumns ? NStyleMetric::VSplitterSize : NStyleMetric::HSplitterSize));
}

void NSplitter::ComputeMinimumSizes() {
    const size_t columnCount = columns.size();
    for (Extent& row : rows) row.minimum = 1;
    for (Extent& column : columns) column.minimum = 1;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < columnCount; ++c) {
            const Cell& cell = cells[r * columnCount + c];
            rows[r].minimum = std::max(rows[r].minimum, SplitterBound(int64_t(cell.minimalHeight) + 1));
            columns[c].minimum = std::max(columns[c].minimum, SplitterBound(int64_t(cell.minimalWidth) + 1));
        }
    }
}

void NSplitter::GetMinimalContentSize(int32_t& contentWidth, int32_t& contentHeight) {
    auto hold = LockExclusive();
    ComputeMinimumSizes();
    int64_t w = (int64_t(columns.size()) - 1) * Gap(true);
    int64_t h = (int64_t(rows.size()) - 1) * Gap(false);
    for (const Extent& column : columns) w += column.minimum;
    for (const Extent& row : rows) h += row.minimum;
    contentWidth = SplitterBound(std::max<int64_t>(w, 0));
    contentHeight = SplitterBound(std::max<int64_t>(h, 0));
}

void NSplitter::DistributeSizes(int32_t available, std::vector<Extent>& list) {
    double total = 0;
    bool belowOne = false;
    for (Extent& e : list) {
        // A restored state may hold anything: what is not a number counts as nothing.
        if (!std::isfinite(e.size)) e.size = 0;
        total += std::max(1.0, e.size);
        belowOne = belowOne || e.size < 1;
    }
    const double length = available > 0 ? available : 0;
    // A size below 1 would leave its cell empty or inverted even when the sum happens to fit.
    if (total != length || belowOne) {
        for (Extent& e : list) {
            const double product = length * e.size;
            double scaled = std::isfinite(product) ? product / total : length * (e.size / total);
            if (!(scaled >= 1) || length < 1) scaled = 1;
            if (scaled > length) scaled = length;
            e.size = scaled;
        }
    }
    double deficit = 0;
    double surplus = 0;
    for (const Extent& e : list) {
        const int64_t excess = SplitterTrunc(e.size - e.minimum);
        if (excess < 0)
            deficit += e.minimum - e.size;
        else
            surplus += double(excess);
    }
    if (!(deficit > 0) || surplus < deficit) return;
    for (Extent& e : list) {
        const int64_t excess = SplitterTrunc(e.size - e.minimum);
        if (excess < 0) {
            e.size = e.minimum;
        } else if (excess > 0 && deficit > 0) {
            const double given = std::min(double(excess), deficit);
            e.size -= given;
            deficit -= given;
        }
    }
}

void NSplitter::MoveSeparator(int32_t offset, int32_t index, int32_t separatorSize, std::vector<Extent>& list) {
    if (index < 0 || size_t(index) + 1 >= list.size()) return;
    double wanted = offset;
    for (int32_t i = 0; i < index; ++i) wanted = double(SplitterTrunc(wanted - (separatorSize + list[size_t(i)].size)));
    Extent& before = list[size_t(index)];
    Extent& after = list[size_t(index) + 1];
    const double both = double(SplitterTrunc(before.size + after.size));
    const double size = std::max(double(before.minimum), std::min(wanted, both - after.minimum));
    before.size = size;
    after.size = both - size;
}

// ---- Layout and painting -----------------------------------------------------------------------------------

int32_t NSplitter::GetGrowDirections() {
    auto hold = LockShared();
    int32_t directions = 0;
    for (const Cell& cell : cells) {
        if (cell.control == nullptr || !cell.control->GetFlag(NControlFlag::Visible)) continue;
        if (cell.control->layoutRatioX > 0) directions |= 1;
        if (cell.control->layoutRatioY > 0) directions |= 2;
    }
    return directions;
}

void NSplitter::UpdateLayout() {
    auto hold = LockExclusive();
    NControl::UpdateLayout();
    ComputeMinimumSizes();
    const NRect inner = clientRect;
    const int32_t vGap = Gap(true);
    const int32_t hGap = Gap(false);
    DistributeSizes(SplitterBound(inner.Width() - (int64_t(columns.size()) - 1) * vGap), columns);
    DistributeSizes(SplitterBound(inner.Height() - (int64_t(rows.size()) - 1) * hGap), rows);
    // Column and row spans, each size truncated; the next one starts past the separator.
    std::vector<NRect> spans(std::max(columns.size(), rows.size()));
    int64_t start = inner.left;
    for (size_t c = 0; c < columns.size(); ++c) {
        const int64_t end = start + SplitterTrunc(columns[c].size - 1);
        spans[c].left = SplitterBound(start);
        spans[c].right = SplitterBound(end);
        start = end + vGap + 1;
    }
    start = inner.top;
    for (size_t r = 0; r < rows.size(); ++r) {
        const int64_t end = start + SplitterTrunc(rows[r].size - 1);
        spans[r].top = SplitterBound(start);
        spans[r].bottom = SplitterBound(end);
        start = end + hGap + 1;
    }
    const size_t columnCount = columns.size();
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < columnCount; ++c) {
            NControl* control = cells[r * columnCount + c].control;
            if (control == nullptr) continue;
            control->PlaceInCell(NRect{spans[c].left, spans[r].top, spans[c].right, spans[r].bottom});
        }
    }
}

void NSplitter::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    NStyle* s = GetStyle();
    if (s == nullptr) return;
    const NRect inner = clientRect;
    const int32_t vGap = Gap(true);
    const int32_t hGap = Gap(false);
    int64_t edge = inner.left;
    for (size_t i = 0; i + 1 < columns.size(); ++i) {
        edge += SplitterTrunc(columns[i].size);
        const NRect rect{SplitterBound(edge), inner.top, SplitterBound(edge + vGap - 1), inner.bottom};
        s->DrawSplitter(this, drawer, rect, 2, int32_t(i) == dragColumn);
        edge += vGap;
    }
    edge = inner.top;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        edge += SplitterTrunc(rows[i].size);
        const NRect rect{inner.left, SplitterBound(edge), inner.right, SplitterBound(edge + hGap - 1)};
        s->DrawSplitter(this, drawer, rect, 1, int32_t(i) == dragRow);
        edge += hGap;
    }
}

// ---- Mouse -------------------------------------------------------------------------------------------------

void NSplitter::FindSeparator(int32_t pointX, int32_t pointY, bool remember, int32_t& column, int32_t& row) {
    auto hold = LockShared();
    column = row = -1;
    const NRect inner = clientRect;
    if (!inner.Contains(pointX, pointY)) return;
    const int32_t vGap = Gap(true);
    const int32_t hGap = Gap(false);
    int64_t d = inner.left;
    for (size_t i = 0; i + 1 < columns.size(); ++i) {
        const int64_t s = d + SplitterTrunc(columns[i].size);
        if (s <= pointX && pointX <= s + vGap - 1) {
            column = int32_t(i);
            if (remember) grabX = SplitterBound(pointX - s);
            break;
        }
        d = s + vGap;
    }
    d = inner.top;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const int64_t s = d + SplitterTrunc(rows[i].size);
        if (s <= pointY && pointY <= s + hGap - 1) {
            row = int32_t(i);
            if (remember) grabY = SplitterBound(pointY - s);
            break;
        }
        d = s + hGap;
    }
}

int32_t NSplitter::OnEvent(NSystemEvent* event) {
    switch (event->type) {
    case NSystemEvent::LeftDown: {
        auto hold = LockExclusive();
        int32_t column = -1;
        int32_t row = -1;
        FindSeparator(event->x - windowX, event->y - windowY, true, column, row);
        if (column != -1 || row != -1) {
            dragColumn = column;
            dragRow = row;
            // Held moves and the release come back here even when the pointer leaves the splitter.
            SetFlag(NControlFlag::LeftButtonHeld);
            CaptureMouse();
            Invalidate();
        }
        return 1;
    }
    case NSystemEvent::MouseMove: {
        bool moved = false;
        {
            auto hold = LockExclusive();
            if (!GetFlag(NControlFlag::LeftButtonHeld)) return 1;
            if (dragColumn != -1) {
                const int64_t p = int64_t(event->x) - windowX - clientRect.left - grabX;
                MoveSeparator(SplitterBound(p), dragColumn, Gap(true), columns);
                moved = true;
            }
            if (dragRow != -1) {
                const int64_t p = int64_t(event->y) - windowY - clientRect.top - grabY;
                MoveSeparator(SplitterBound(p), dragRow, Gap(false), rows);
                moved = true;
            }
        }
        if (moved) Refresh();
        return 1;
    }
    case NSystemEvent::LeftUp: {
        auto hold = LockExclusive();
        dragColumn = dragRow = -1;
        SetFlag(NControlFlag::LeftButtonHeld, false);
        if (HoldsCapture()) ReleaseCapture();
        Invalidate();
        return 1;
    }
    default: return NPanel::OnEvent(event);
    }
}

int32_t NSplitter::GetCursorAt(int32_t pointX, int32_t pointY, NCursor** custom) {
    auto hold = LockShared();
    int32_t column = dragColumn;
    int32_t row = dragRow;
    if (column == -1 && row == -1) FindSeparator(pointX, pointY, false, column, row);
    if (column != -1 && row != -1) return static_cast<int32_t>(NStdCursor::Size);
    if (column != -1) return static_cast<int32_t>(NStdCursor::ArrowLR);
    if (row != -1) return static_cast<int32_t>(NStdCursor::ArrowUD);
    return NPanel::GetCursorAt(pointX, pointY, custom);
}

// ---- Help, definition and state ----------------------------------------------------------------------------

void NSplitter::GetHelpInfo(NXMLItem& info) {
    NPanel::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Splitter")));
    info.SetAttribute(
        NString("control"),
        TranslateText(NString("Splitter is typically used to subdivide an area between multiple editors. ")));
    static const char* const hints[] = {
        "<control>Drag a separator</control> to resize a row or column.",
        "<control>Drag a crossing of two separators</control> to resize all affected rows and columns.",
    };
    for (const char* hint : hints) info.AddSubItem(NString("controlitem"))->text = TranslateText(NString(hint));
}

void NSplitter::LoadFromXML(NXMLItem* element) {
    NPanel::LoadFromXML(element);
    int32_t background = 0;
    if (NLayoutReadInteger(element, "background", background))
        controlType = background != 0 ? NControlType::Control : NControlType::NoBackground;
    int32_t columnCount = 1;
    int32_t rowCount = 1;
    NLayoutReadInteger(element, "columns", columnCount);
    NLayoutReadInteger(element, "rows", rowCount);
    SetGridSize(columnCount, rowCount);
    // A copy: placing a child changes nothing in the list, but the list is the tree's.
    NList<NControl*> placed;
    {
        auto hold = LockShared();
        placed = children;
    }
    const int32_t gridColumns = ColumnCount();
    const int64_t capacity = int64_t(gridColumns) * RowCount();
    for (int32_t i = 0; i < placed.Count() && i < capacity; ++i)
        SetCellControl(i % gridColumns, i / gridColumns, placed[i]);
}

bool NSplitter::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    NPanel::SaveState(element);
    for (size_t i = 0; i < rows.size(); ++i)
        element->SetAttribute(NFormatter(NString("row{0}")).AddInteger(int64_t(i)).GetResult(),
                              NString::FormatDouble(rows[i].size, 12));
    for (size_t i = 0; i < columns.size(); ++i)
        element->SetAttribute(NFormatter(NString("columns{0}")).AddInteger(int64_t(i)).GetResult(),
                              NString::FormatDouble(columns[i].size, 12));
    return true;
}

void NSplitter::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NPanel::LoadState(element);
    auto read = [element](const char* format, std::vector<Extent>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            const NString name = NFormatter(NString(format)).AddInteger(int64_t(i)).GetResult();
            // A missing size keeps the current one as it is: passed through six-decimal text, a size just
            // below a whole pixel would round up to it and move the separator by a pixel.
            if (!element->HasAttribute(name)) continue;
            const double value = element->GetAttributeOrDefault(name, NString()).ToDouble();
            // An infinity or NaN would spread through the next layout's sums.
            if (std::isfinite(value)) list[i].size = value;
        }
    };
    read("row{0}", rows);
    read("columns{0}", columns);
}
