// STML tables: the column widths of a row and the layout and painting of
// rows and cells. Widths and percent products are formed in 64 bits and
// saturated: sums of large paddings and cell spaces would otherwise wrap
// round to negative widths. A cell never gets a negative width or height:
// percents over 100 or a free width below the fixed one would otherwise give
// cells whose rectangles run backwards, so that the cells after them are
// painted over the ones before.

#include <algorithm>
#include <cstdint>

#include "graphics/drawing/NDrawer.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLPaint.h"

using NSTMLPaint::Saturate;

namespace {

bool IsPercentCell(const NSTMLTableCell& cell) noexcept { return !cell.autosize && cell.widthKind == 1; }

// ceil(used x 100 / percent), for percent > 0.
int64_t PercentProposal(int64_t used, int32_t percent) noexcept {
    return (std::max<int64_t>(used, 0) * 100 + percent - 1) / percent;
}

}  // namespace

// ---- Rows -----------------------------------------------------------------------------------

int32_t NSTMLTableRow::SpacesWidth() const noexcept {
    return cells.Count() > 1 ? Saturate(static_cast<int64_t>(cellSpaces) * (cells.Count() - 1)) : 0;
}

int32_t NSTMLTableRow::FixedHeight(NSTMLDrawContext& context) const {
    return NSTMLPaint::Metric(context, heightKind, heightValue, heightMetric, true);
}

int32_t NSTMLTableRow::ComputeFixedWidths(NSTMLDrawContext& context) {
    int64_t fixed = 0;
    int64_t percentLeft = 100;
    int32_t sharing = 0;
    for (auto& cell : cells) {
        const int64_t c2 = 2 * static_cast<int64_t>(cell->Inset());
        if (cell->autosize) {
            int32_t used = 0;
            cell->Measure(context, INT32_MAX, used);
            cell->width = Saturate(used + c2);
        } else if (cell->widthKind == 0 || cell->widthKind == 2) {
            cell->width =
                Saturate(NSTMLPaint::Metric(context, cell->widthKind, cell->widthValue, cell->widthMetric, false) + c2);
        } else {
            if (cell->widthKind == 1 && cell->widthValue == 0)
                ++sharing;
            else
                percentLeft -= cell->widthValue;
            continue;
        }
        fixed += cell->width;
    }
    // Cells of 0 percent share what is left, once: the share stays in the cell.
    // Nothing left is a share of 0, not a negative width.
    percentLeft = std::max<int64_t>(percentLeft, 0);
    for (auto& cell : cells) {
        if (sharing == 0) break;
        if (!IsPercentCell(*cell) || cell->widthValue != 0) continue;
        const int64_t share = percentLeft / sharing;
        cell->widthValue = static_cast<int32_t>(share);
        percentLeft -= share;
        --sharing;
    }
    return Saturate(fixed);
}

int32_t NSTMLTableRow::AssignWidths(NSTMLDrawContext& context, int32_t freeWidth) {
    const int32_t fixed = ComputeFixedWidths(context);
    const int64_t left = std::max<int64_t>(static_cast<int64_t>(freeWidth) - fixed, 0);
    for (auto& cell : cells)
        if (IsPercentCell(*cell)) cell->width = Saturate(static_cast<int64_t>(cell->widthValue) * left / 100);
    return fixed;
}

int32_t NSTMLTableRow::Layout(NSTMLDrawContext& context, int32_t width, int32_t available) {
    const int64_t b2 = 2 * static_cast<int64_t>(Inset());
    AssignWidths(context, Saturate(static_cast<int64_t>(width) - SpacesWidth() - b2));
    // Too little room for the row's own padding leaves none for the cells, not
    // a negative height that would stack what follows upward over them.
    const int32_t cellHeight = Saturate(std::max<int64_t>(static_cast<int64_t>(available) - b2, 0));
    int64_t tallest = 0;
    for (auto& cell : cells) tallest = std::max<int64_t>(tallest, cell->Layout(context, cell->width, cellHeight));
    const int64_t content = tallest + b2;
    int64_t result;
    if (heightValue == 0 && heightKind != 2)
        result = content;
    else if (heightKind == 1)
        result = std::max<int64_t>(content, static_cast<int64_t>(available) * heightValue / 100);
    else
        result = std::max<int64_t>(content, std::min<int64_t>(available, FixedHeight(context)));
    height = Saturate(result);
    return height;
}

int32_t NSTMLTableRow::Measure(NSTMLDrawContext& context, int32_t width, int32_t& usedWidth) {
    if (HasFixedHeight()) {
        usedWidth = GetMinimalWidth(context);
        return FixedHeight(context);
    }
    const int64_t b2 = 2 * static_cast<int64_t>(Inset());
    int64_t used = SpacesWidth() + b2;
    AssignWidths(context, Saturate(static_cast<int64_t>(width) - used));
    int64_t tallest = 0, proposal = 0;
    for (auto& cell : cells) {
        int32_t cellUsed = 0;
        tallest = std::max<int64_t>(tallest, cell->Measure(context, cell->width, cellUsed));
        if (!IsPercentCell(*cell))
            used += cell->width;
        else if (cell->widthValue > 0)
            proposal = std::max(proposal, PercentProposal(cellUsed, cell->widthValue));
        // A share that worked out to 0 percent proposes nothing (the proposal
        // would divide by zero).
    }
    usedWidth = Saturate(used + proposal);
    return Saturate(tallest + b2);
}

int32_t NSTMLTableRow::GetMinimalWidth(NSTMLDrawContext& context) {
    int64_t result = ComputeFixedWidths(context);
    int64_t proposal = 0;
    for (auto& cell : cells)
        if (IsPercentCell(*cell) && cell->widthValue > 0)
            proposal = std::max(proposal, PercentProposal(cell->GetMinimalWidth(context), cell->widthValue));
    result += proposal + SpacesWidth() + 2 * static_cast<int64_t>(Inset());
    return Saturate(result);
}

int32_t NSTMLTableRow::GetMinimalHeight(NSTMLDrawContext& context) {
    if (HasFixedHeight()) return FixedHeight(context);
    int64_t tallest = 0;
    for (auto& cell : cells) tallest = std::max<int64_t>(tallest, cell->GetMinimalHeight(context));
    return Saturate(tallest + 2 * static_cast<int64_t>(Inset()));
}

bool NSTMLTableRow::HasContent() const {
    // A row holds its cells as a container holds its items.
    for (const auto& cell : cells)
        if (cell->HasContent()) return true;
    return false;
}

void NSTMLTableRow::Paint(NSTMLDrawContext& context, NRect rect, bool inverted) {
    const bool content = PaintBackground(context, rect, inverted, border, borderAlpha);
    const int32_t b = Inset();
    const NRect inner{Saturate(static_cast<int64_t>(rect.left) + b), Saturate(static_cast<int64_t>(rect.top) + b),
                      Saturate(static_cast<int64_t>(rect.right) - b), Saturate(static_cast<int64_t>(rect.bottom) - b)};
    AssignWidths(context, Saturate(inner.Width() - SpacesWidth()));
    int64_t x = inner.left;
    for (auto& cell : cells) {
        if (cell->width > 0)
            cell->Paint(context, NRect{Saturate(x), inner.top, Saturate(x + cell->width - 1), inner.bottom}, content);
        x += static_cast<int64_t>(cell->width) + cellSpaces;
    }
}

// ---- Cells ----------------------------------------------------------------------------------

int32_t NSTMLTableCell::Layout(NSTMLDrawContext& context, int32_t cellWidth, int32_t available) {
    const int64_t c2 = 2 * static_cast<int64_t>(Inset());
    const int64_t inside = static_cast<int64_t>(available) - c2;
    const int32_t innerWidth = Saturate(std::max<int64_t>(static_cast<int64_t>(cellWidth) - c2, 0));
    int64_t sum = 0;
    for (auto& item : items) sum += item->Layout(context, innerWidth, Saturate(std::max<int64_t>(inside - sum, 0)));
    // A cell squeezed below its padding takes the height it is given; a
    // negative height given would stack what follows upward over it.
    height = Saturate(std::max<int64_t>(std::min(inside, sum) + c2, 0));
    return height;
}

int32_t NSTMLTableCell::Measure(NSTMLDrawContext& context, int32_t cellWidth, int32_t& usedWidth) {
    const int64_t c2 = 2 * static_cast<int64_t>(Inset());
    int32_t widest = 0;
    const int32_t sum =
        NSTMLContainer::Measure(context, Saturate(std::max<int64_t>(static_cast<int64_t>(cellWidth) - c2, 0)), widest);
    usedWidth = Saturate(widest + c2);
    return Saturate(sum + c2);
}

int32_t NSTMLTableCell::GetMinimalWidth(NSTMLDrawContext& context) {
    int64_t widest = NSTMLContainer::GetMinimalWidth(context);
    if (widthKind == 0 || widthKind == 2)
        widest = std::max<int64_t>(widest, NSTMLPaint::Metric(context, widthKind, widthValue, widthMetric, false));
    return Saturate(widest + 2 * static_cast<int64_t>(Inset()));
}

int32_t NSTMLTableCell::GetMinimalHeight(NSTMLDrawContext& context) {
    return Saturate(NSTMLContainer::GetMinimalHeight(context) + 2 * static_cast<int64_t>(Inset()));
}

void NSTMLTableCell::Paint(NSTMLDrawContext& context, NRect rect, bool inverted) {
    const bool content = PaintBackground(context, rect, inverted, border, borderAlpha);
    const int32_t c = Inset();
    NRect area{Saturate(static_cast<int64_t>(rect.left) + c), Saturate(static_cast<int64_t>(rect.top) + c),
               Saturate(static_cast<int64_t>(rect.right) - c), Saturate(static_cast<int64_t>(rect.bottom) - c)};
    const int64_t d = static_cast<int64_t>(height) - 2 * static_cast<int64_t>(c) - 1;
    if (valign == 1) {
        const int64_t top = (static_cast<int64_t>(area.top) + area.bottom) / 2 - d / 2;
        if (top > area.top) area.top = Saturate(top);
    } else if (valign == 2) {
        area.top = Saturate(std::max<int64_t>(area.top, static_cast<int64_t>(area.bottom) - d));
    }
    PaintItems(context, area, content);
}
