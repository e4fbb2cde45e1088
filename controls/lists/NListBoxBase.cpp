#include "controls/lists/NListBoxBase.h"

#include <algorithm>
#include <cmath>

#include "gui/control/NKeyCodes.h"
#include "controls/scrolling/NScrollBar.h"
#include "controls/lists/NListBoxItem.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/content/NControlContent.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/xml/NXMLItem.h"

namespace {

using ListItemBits = NListBoxItemBaseWithFeatures;

NRect ListIntersect(const NRect& a, const NRect& b) {
    return NRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

}  // namespace

NListBoxBase::NListBoxBase(NControl* parent, const NString& id) : NControl(parent, id) {
    controlType = NControlType::ListBox;
    // The list has no pressed look: bit 3 of its visual state stays clear.
    SetFlag(NControlFlag::ShowsPressedLook, false);
    NStyle* s = GetStyle();
    itemHeight = s != nullptr ? s->GetMetric(NStyleMetric::DefaultListBoxItemHeight) : 0;
    scrollBar = new NScrollBar(this, NString("VScrollBar"), NScrollBar::Vertical, 0, 100, 0, 10, 1);
    NEventBase::ConnectMember(&scrollBar->changed, this, &NListBoxBase::OnScrollBarChange);
    NLayout* dock = new NLayoutRight(this);  // owned by the list from here on
    dock->AddControl(scrollBar);
    ApplyStyleDefaultSize();
}

NListBoxBase::~NListBoxBase() = default;

// ---- Items ------------------------------------------------------------------------------------------------

bool NListBoxBase::IsValidIndex(int32_t index) const {
    auto hold = LockShared();
    return HasItemList() && index >= 0 && index < GetCount();
}

int32_t NListBoxBase::GetFirstSelectedIndex() const {
    auto hold = LockShared();
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i)
        if (GetItemFlags(i) & ListItemBits::Selected) return i;
    return -1;
}

int32_t NListBoxBase::FindItemByText(const NString& text) const {
    auto hold = LockShared();
    if (text.IsEmpty()) return -1;
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i)
        if (GetItemText(i).CompareNoCase(text) == 0) return i;
    return -1;
}

bool NListBoxBase::ItemHasShownCheckBox(int32_t index) const {
    return Has(ItemChecks) && (GetItemFlags(index) & ListItemBits::HasCheckBox) != 0;
}

void NListBoxBase::Post(NEvent<NOnNotifyParams>& event) {
    NOnNotifyParams params;
    params.sender = this;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (event.Post(queue, params)) queue->OnEventsPosted();
}

// ---- Selection, checks, scrolling -------------------------------------------------------------------------

void NListBoxBase::SetSelectedIndex(int32_t index, bool notify) {
    auto hold = LockShared();
    if (!IsValidIndex(index) || index == current) return;
    {
        auto write = LockExclusive();
        if (IsGrid()) {
            InvalidateItem(current);
            current = anchor = index;
            InvalidateItem(index);
        } else {
            Invalidate();
            current = anchor = index;
        }
        EnsureVisible(current);
    }
    if (notify) Post(OnSelectionChange);
}

void NListBoxBase::SetItemSelected(int32_t index, bool selected, bool notify) {
    auto hold = LockExclusive();
    if (!Has(MultiSelect) || !IsValidIndex(index)) return;
    const uint8_t flags = GetItemFlags(index);
    if (((flags & ListItemBits::Selected) != 0) == selected) return;
    SetItemFlags(index, selected ? flags | ListItemBits::Selected : flags & ~ListItemBits::Selected);
    InvalidateItem(index);
    if (notify) Post(OnSelectionChange);
}

void NListBoxBase::SetAllSelected(bool select, bool notify) {
    // Exclusive, not shared: the flags are written, and a reader holding the lock shared beside this
    // would see them half changed (a data race).
    auto hold = LockExclusive();
    if (!Has(MultiSelect) || !HasItemList()) return;
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t flags = GetItemFlags(i);
        SetItemFlags(i, select ? flags | ListItemBits::Selected : flags & ~ListItemBits::Selected);
    }
    if (notify) Post(OnSelectionChange);
    Invalidate();
}

void NListBoxBase::SetItemCheck(int32_t index, int32_t state, bool notify) {
    auto hold = LockExclusive();
    if (!IsValidIndex(index)) return;
    const uint8_t flags = GetItemFlags(index);
    const uint8_t wanted = static_cast<uint8_t>(state) & ListItemBits::CheckMask;
    if ((flags & ListItemBits::CheckMask) == wanted) return;
    SetItemFlags(index, static_cast<uint8_t>((flags & ~ListItemBits::CheckMask) | wanted));
    InvalidateItem(index);
    if (notify) PostItemCheck(index);
}

void NListBoxBase::ToggleItemCheck(int32_t index, bool notify) {
    auto hold = LockExclusive();
    if (!IsValidIndex(index)) return;
    const uint8_t flags = GetItemFlags(index);
    const int32_t state = (flags & ListItemBits::CheckMask) == 0 ? 1 : 0;
    if (Has(MultiSelect) && (flags & ListItemBits::Selected) != 0)
        SetCheckOfSelected(state, notify);
    else if (flags & ListItemBits::Enabled)
        SetItemCheck(index, state, notify);
}

void NListBoxBase::SetCheckOfSelected(int32_t state, bool notify) {
    auto hold = LockExclusive();
    if (!Has(MultiSelect)) return;
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t flags = GetItemFlags(i);
        if ((flags & ListItemBits::Selected) && (flags & ListItemBits::Enabled)) SetItemCheck(i, state, notify);
    }
    Invalidate();
}

void NListBoxBase::SetFirstVisible(int32_t index) {
    auto hold = LockExclusive();
    const int32_t n = GetCount();
    if (n == 0) return;
    const int32_t f = fullyVisibleCount;
    const int32_t columns = SafeColumnCount();
    int32_t a = index;
    if (IsGrid() && columns > 1) {
        a = (a / columns) * columns;
        if (int64_t(f) + a > int64_t(columns) + n) a = ((columns - f + n) / columns) * columns;
    } else if (int64_t(f) + a > n) {
        a = n - f;
    }
    a = std::min(std::max(a, 0), n - 1);
    if (a == firstVisible) return;
    firstVisible = a;
    Invalidate();
    UpdateScrollRange();
    Post(OnScroll);
}

// The list is redrawn by the scroll itself (SetFirstVisible); a row already in view is not redrawn here. The
// list control's own scrolling rule, which the file list and every other list share, holds so over the file
// list's account of it (a redraw on every call): without a scroll no row moved, and the callers that change
// a row's state redraw that row themselves (a grid selection repaints just its two rows).
void NListBoxBase::EnsureVisible(int32_t index) {
    auto hold = LockShared();
    const int32_t n = GetCount();
    if (n == 0) return;
    const int32_t b = std::min(std::max(index, 0), n - 1);
    if (fullyVisibleCount == 0) {
        SetFirstVisible(b);
    } else if (b < firstVisible) {
        SetFirstVisible(b);
    } else {
        auto write = LockExclusive();
        if (b >= firstVisible + fullyVisibleCount) {
            int32_t before = firstVisible;
            SetFirstVisible(b - fullyVisibleCount + 1);
            // Measured heights change the counts with the first item: step on until the item fits.
            const int32_t stepBy = IsGrid() ? SafeColumnCount() : 1;
            while (b >= firstVisible + fullyVisibleCount && fullyVisibleCount > 0 && firstVisible != before) {
                before = firstVisible;
                SetFirstVisible(firstVisible + stepBy);
            }
        }
    }
}

void NListBoxBase::InvalidateItem(int32_t index) {
    if (!IsValidIndex(index)) return;
    NRect r = GetItemRect(index);
    if (!r.IsEmpty()) InvalidateRect(r);
}

void NListBoxBase::SetItemHeight(int32_t height) {
    auto hold = LockExclusive();
    if (height == itemHeight) return;
    itemHeight = height;
    if (topWindow->GetFlag(NControlFlag::WindowShown)) Actualise();
}

bool NListBoxBase::SetComputeColumnCount(bool compute) {
    auto hold = LockExclusive();
    if (compute == Has(ComputeColumnCount)) return false;
    options ^= ComputeColumnCount;
    if (topWindow->GetFlag(NControlFlag::WindowShown)) Actualise();
    return true;
}

void NListBoxBase::OnScrollBarChange(NOnNotifyParams*) {
    auto hold = LockExclusive();
    SetFirstVisible(scrollBar->GetPosition());
}

// ---- Geometry -------------------------------------------------------------------------------------------------

int32_t NListBoxBase::GetScaledItemHeight() const {
    int32_t h = itemHeight;
    if (!Has(UnscaledItemHeight))
        if (NStyle* s = GetStyle()) h = s->ScaleY(h);
    // At least 1: a style that scales the height to 0 would divide by zero in the row counts and hit tests.
    return std::max(h, 1);
}

int32_t NListBoxBase::GetItemHeight(int32_t index) const {
    auto hold = LockShared();
    if (!HasItemList()) return 0;
    int32_t w = clientRect.right - clientRect.left + 1;
    NStyle* s = GetStyle();
    if (ItemHasShownCheckBox(index) && s != nullptr)
        w -= s->GetMetric(NStyleMetric::ListBoxItemCheckBoxSize) + 2 * itemMargin;
    // The style makes a control's drawer for the control alone, bound to its visual state, and takes no
    // per-item flag; whether the item is the current one goes to the item's own measuring instead.
    NMeasuringScope scope(const_cast<NListBoxBase&>(*this));
    if (scope.Drawer() == nullptr) return 0;
    return MeasureItem(index, *scope.Drawer(), w, index == current);
}

int32_t NListBoxBase::MeasureItem(int32_t index, NDrawer& drawer, int32_t width, bool) const {
    const NSharedContent content = GetItemContent(index);
    if (!content) return 0;
    return width > 0 ? content->ComputeHeight(drawer, width) : content->GetHeight(drawer);
}

NRect NListBoxBase::GetItemRect(int32_t index) const {
    auto hold = LockShared();
    const int32_t n = GetCount();
    if (n == 0 || index < firstVisible || index >= firstVisible + visibleCount) return NRect();
    const int32_t columns = SafeColumnCount();
    const int32_t cw = SafeColumnWidth();
    if (IsGrid()) {
        if (fullRows == 0) return NRect();
        const int32_t h = GetScaledItemHeight();
        const int32_t left = clientRect.left + ((index - firstVisible) % columns) * cw;
        const int32_t top = clientRect.top + ((index - firstVisible) / columns) * h;
        return NRect{left, top, left + cw - 1, top + h - 1};
    }
    int32_t x = clientRect.left;
    int32_t i = firstVisible;
    for (int32_t j = 0; j < columns; ++j, x += cw) {
        int32_t y = clientRect.top;
        while (i < n) {
            const int32_t g = GetItemHeight(i);
            if (j < columns - 1 && y + g - 1 > clientRect.bottom) break;
            if (i == index) return NRect{x, y, x + cw - 1, y + g - 1};
            y += g;
            ++i;
            if (y - 1 > clientRect.bottom) break;
        }
    }
    return NRect();
}

NRect NListBoxBase::GetCheckBoxRect(int32_t index) const {
    auto hold = LockShared();
    NRect r = GetItemRect(index);
    if (r.IsEmpty()) return r;
    NStyle* style = GetStyle();
    const int32_t s = style != nullptr ? style->GetMetric(NStyleMetric::ListBoxItemCheckBoxSize) : 0;
    const int32_t h = IsGrid() ? GetScaledItemHeight() : GetItemHeight(index);
    const int32_t left = r.left + itemMargin;
    const int32_t top = r.top + h / 2 - s / 2;
    return NRect{left, top, left + s - 1, top + s - 1};
}

int32_t NListBoxBase::ItemIndexAt(int32_t x, int32_t y) const {
    auto hold = LockShared();
    const int32_t n = GetCount();
    if (n == 0) return -1;
    const int32_t columns = SafeColumnCount();
    const int32_t c = std::min(std::max((x - clientRect.left) / SafeColumnWidth(), 0), columns - 1);
    const int32_t dy = y - clientRect.top;
    int32_t index;
    if (IsGrid()) {
        index = firstVisible + (dy / GetScaledItemHeight()) * columns + c;
    } else {
        const int32_t H = clientRect.bottom - clientRect.top;
        if (dy < 0) {
            index = firstVisible + dy / std::max(GetItemHeight(firstVisible), 1);
        } else if (dy > H) {
            index = firstVisible + visibleCount + (dy - H) / std::max(GetItemHeight(firstVisible), 1);
        } else {
            int32_t i = firstVisible;
            index = -1;
            for (int32_t column = 0; column <= c && index < 0; ++column) {
                int32_t sum = 0;
                while (H > 0 && i < n) {
                    sum += GetItemHeight(i);
                    if (sum - 1 > H) break;
                    if (column == c && sum > dy) {
                        index = i;
                        break;
                    }
                    ++i;
                    if (sum >= H) break;
                }
            }
            if (index < 0) index = c + 1 >= columns ? i + 1 : i;
        }
    }
    return std::min(std::max(index, 0), n - 1);
}

void NListBoxBase::FillColumns(int32_t first, int32_t& visible, int32_t& fully, bool& reachedEnd) const {
    const int32_t n = GetCount();
    const int32_t columns = SafeColumnCount();
    visible = fully = 0;
    int32_t i = first;
    for (int32_t j = 0; j < columns; ++j) {
        int32_t y = clientRect.top;
        while (i < n) {
            const int32_t g = GetItemHeight(i);
            if (j < columns - 1 && y + g - 1 > clientRect.bottom) break;
            y += g;
            ++i;
            ++visible;
            if (y - 1 > clientRect.bottom) break;
            ++fully;
        }
    }
    reachedEnd = i >= n;
}

void NListBoxBase::UpdateScrollRange() {
    auto hold = LockExclusive();
    const int32_t n = GetCount();
    if (n == 0) {
        visibleCount = fullyVisibleCount = 0;
        scrollBar->SetRange(0, 0, 0, 1, false);
        scrollBar->SetEnabled(false);
        return;
    }
    const int32_t columns = SafeColumnCount();
    if (IsGrid()) {
        const int32_t H = clientRect.bottom - clientRect.top + 1;
        const int32_t h = GetScaledItemHeight();
        fullRows = std::max(0, H / h);
        fullyVisibleCount = fullRows * columns;
        visibleCount = fullyVisibleCount + (H % h != 0 ? columns : 0);
        const int32_t maximum = columns < 2 ? n - 1 : columns * ((n + columns - 1) / columns);
        scrollBar->SetRange(0, maximum, firstVisible, fullyVisibleCount, false);
        firstVisible = scrollBar->GetPosition();
        // The bar clamps to its maximum less the page, which may lie inside a row: taken as it stands, the
        // first item would sit mid-row and every item would move to another column at the end of the list
        // (a plainly wrong layout). The grid starts with a whole row, and may show the last row at the top,
        // as scrolling to an index does.
        if (columns > 1 && firstVisible % columns != 0)
            firstVisible = std::min((firstVisible / columns + 1) * columns, maximum);
        return;
    }
    bool reachedEnd = false;
    FillColumns(firstVisible, visibleCount, fullyVisibleCount, reachedEnd);
    // Use the space left after the last item by moving the first visible item back.
    if (reachedEnd) {
        if (columns == 1) {
            int32_t y = clientRect.top;
            for (int32_t i = firstVisible; i < n; ++i) y += GetItemHeight(i);
            for (int32_t s = firstVisible - 1; s >= 0; --s) {
                y += GetItemHeight(s);
                if (y - 1 > clientRect.bottom) break;
                firstVisible = s;
                ++visibleCount;
                ++fullyVisibleCount;
            }
        } else {
            for (int32_t s = firstVisible - 1; s >= 0; --s) {
                int32_t visible = 0;
                int32_t fully = 0;
                bool end = false;
                FillColumns(s, visible, fully, end);
                if (!end || visible != fully) break;
                firstVisible = s;
                visibleCount = visible;
                fullyVisibleCount = fully;
            }
        }
    }
    fullyVisibleCount = std::max(1, fullyVisibleCount);
    visibleCount = std::max(visibleCount, fullyVisibleCount);
    scrollBar->SetRange(0, n - 1, firstVisible, fullyVisibleCount, false);
    firstVisible = scrollBar->GetPosition();
}

// ---- Overrides --------------------------------------------------------------------------------------------

void NListBoxBase::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    if (element == nullptr) return;
    int32_t value = 0;
    const struct {
        const char* name;
        uint8_t bit;
    } optionKeys[] = {{"multiselect", MultiSelect},
                      {"selectonmove", SelectOnMove},
                      {"itemchecks", ItemChecks},
                      {"itemmovable", ItemsMovable}};
    for (const auto& key : optionKeys)
        if (NLayoutReadInteger(element, key.name, value))
            options = static_cast<uint8_t>(value != 0 ? options | key.bit : options & ~key.bit);
    NLayoutReadInteger(element, "itemheight", itemHeight);
    NLayoutReadInteger(element, "columncount", columnCount);
    NLayoutReadInteger(element, "columnwidth", columnWidth);
    if (NLayoutReadInteger(element, "computecolumncount", value)) SetComputeColumnCount(value != 0);
    NLayoutReadInteger(element, "minvisiblerows", minimumVisibleRows);
    if (NLayoutReadInteger(element, "selected", value) && IsValidIndex(value) && value != current) {
        auto hold = LockExclusive();
        if (IsGrid()) {
            InvalidateItem(current);
            InvalidateItem(value);
        } else {
            Invalidate();
        }
        current = anchor = value;
        EnsureVisible(value);
    }
}

void NListBoxBase::GetMinimalContentSize(int32_t& w, int32_t& h) {
    NStyle* s = GetStyle();
    const int32_t box = s != nullptr ? s->GetMetric(NStyleMetric::ListBoxItemCheckBoxSize) : 0;
    w = (box + 2 * itemMargin) * columnCount;
    h = IsGrid() ? minimumVisibleRows * GetScaledItemHeight() : 0;
}

int32_t NListBoxBase::GetGrowDirections() { return 3; }

void NListBoxBase::UpdateLayout() {
    auto hold = LockExclusive();
    NControl::UpdateLayout();
    Actualise();
}

void NListBoxBase::Actualise() {
    auto hold = LockExclusive();
    if (HasItemList()) {
        const int32_t n = GetCount();
        current = std::max(current, 0);
        if (Has(SkipDisabled))
            while (current < n && !(GetItemFlags(current) & ListItemBits::Enabled)) ++current;
        current = std::max(std::min(current, n - 1), 0);
        // The Shift anchor too: left beyond a list refilled with fewer items, a Shift click would select
        // items past its end.
        anchor = std::max(std::min(anchor, n - 1), 0);
        const int32_t w = clientRect.right - clientRect.left + 1;
        // Both stay at least 1: the geometry divides by them.
        if (Has(ComputeColumnCount))
            columnCount = std::max(w / SafeColumnWidth(), 1);
        else
            columnWidth = std::max(w / SafeColumnCount(), 1);
        UpdateScrollRange();
        if (Has(MultiSelect) && GetFirstSelectedIndex() < 0 && IsValidIndex(current)) {
            SetItemFlags(current, GetItemFlags(current) | ListItemBits::Selected);
            InvalidateItem(current);
        }
    } else {
        scrollBar->SetRange(0, 0, 0, 1, false);
        scrollBar->SetEnabled(false);
    }
    Invalidate();
}

void NListBoxBase::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    if (!HasItemList()) return;
    NSavedClipRect saved(drawer);
    const int32_t n = GetCount();
    for (int32_t i = firstVisible, k = 0; k < visibleCount && i >= 0 && i < n; ++i, ++k) {
        const NRect r = GetItemRect(i);
        // Stops below the client area rather than below the painted area: in columns of measured rows the
        // next column starts at the top again, and stopping at the first row below a partial repaint would
        // leave the rows of the later columns unpainted.
        if (r.top > clientRect.bottom) break;
        const NRect clip = ListIntersect(ListIntersect(r, clientRect), saved.rect);
        if (clip.IsEmpty()) continue;
        drawer.SetClipRect(clip);
        DrawItem(drawer, r, i);
    }
    RestoreSavedClipRect(saved);
}

void NListBoxBase::DrawItem(NDrawer& drawer, const NRect& rect, int32_t index) {
    uint8_t flags = GetItemFlags(index);
    const bool isCurrent = index == current;
    if (!Has(MultiSelect) && isCurrent) flags |= ListItemBits::Selected;
    uint8_t state = GetVisualState();
    if (!(flags & ListItemBits::Enabled)) state &= ~NVisualState::Enabled;
    const uint8_t savedFlags = drawer.GetFlags();
    drawer.SetFlags(state);
    NRect contentRect = rect;
    NStyle* style = GetStyle();
    if (style != nullptr) {
        style->DrawItemBackground(this, drawer, rect, flags, isCurrent);
        if (ItemHasShownCheckBox(index)) {
            const NRect box = GetCheckBoxRect(index);
            contentRect.left = box.right + itemMargin;
            style->DrawItemCheckBox(this, drawer, static_cast<NCheckBoxState>(flags & ListItemBits::CheckMask), box);
        }
    }
    DrawItemContent(drawer, GetItemContent(index), contentRect, state, index);
    drawer.SetFlags(savedFlags);
}

void NListBoxBase::DrawItemContent(NDrawer& drawer, const NSharedContent& content, NRect rect, uint8_t state, int32_t) {
    if (!content) return;
    rect.left += 2;
    rect.right -= 2;
    const uint8_t savedFlags = drawer.GetFlags();
    drawer.SetFlags(state);
    content->Draw(drawer, rect);
    drawer.SetFlags(savedFlags);
}

int32_t NListBoxBase::GetCursorAt(int32_t x, int32_t y, NCursor** custom) {
    {
        auto hold = LockShared();
        const int32_t i = ItemIndexAt(x, y);
        if (IsValidIndex(i) && ItemHasShownCheckBox(i) && GetCheckBoxRect(i).Contains(x, y))
            return static_cast<int32_t>(GetItemFlags(i) & ListItemBits::Enabled ? NStdCursor::Link : NStdCursor::No);
    }
    return NControl::GetCursorAt(x, y, custom);
}

// ---- Input ------------------------------------------------------------------------------------------------

int32_t NListBoxBase::OnPress(NSystemEvent* event, int32_t px, int32_t py) {
    moved = false;
    if (!clientRect.Contains(px, py)) return 1;
    auto hold = LockExclusive();
    pressed = true;
    const int32_t i = ItemIndexAt(px, py);
    if (!IsValidIndex(i)) return 1;
    if (ItemHasShownCheckBox(i) && GetCheckBoxRect(i).Contains(px, py) && event->type == NSystemEvent::LeftDown) {
        ToggleItemCheck(i, true);
        return 1;
    }
    if (!(Has(SkipDisabled) && !(GetItemFlags(i) & ListItemBits::Enabled))) OnItemEvent(event, i);
    return 1;
}

void NListBoxBase::MoveItemsTo(int32_t t) {
    const int32_t n = GetCount();
    if (!Has(MultiSelect)) {
        MoveItem(current, t);
    } else {
        const int32_t d = t - current;
        const int32_t last = n - 1;
        // Every selected item moves by d, in order, none passing another.
        if (d < 0) {
            int32_t bound = 0;
            for (int32_t j = 0; j < n; ++j) {
                const int32_t p = std::max(j + d, bound);
                if (GetItemFlags(j) & ListItemBits::Selected) {
                    MoveItem(j, std::min(std::max(p, 0), last));
                    bound = p + 1;
                }
            }
        } else {
            int32_t bound = last;
            for (int32_t k = last; k >= 0; --k) {
                const int32_t p = std::min(k + d, bound);
                if (GetItemFlags(k) & ListItemBits::Selected) {
                    MoveItem(k, std::min(std::max(p, 0), last));
                    bound = p - 1;
                }
            }
        }
    }
    current = anchor = t;
    EnsureVisible(t);
    Invalidate();
    Post(OnItemMove);
    moved = true;
}

int32_t NListBoxBase::OnEvent(NSystemEvent* event) {
    if (GetCount() == 0) return NControl::OnEvent(event);
    const int32_t px = event->x - windowX;
    const int32_t py = event->y - windowY;
    switch (event->type) {
    case NSystemEvent::LeftDown: return OnPress(event, px, py);
    case NSystemEvent::MouseMove: {
        if (Has(SelectOnMove)) return OnPress(event, px, py);
        auto hold = LockShared();
        if (pressed && Has(ItemsMovable)) {
            auto write = LockExclusive();
            const int32_t t = ItemIndexAt(px, py);
            if (IsValidIndex(t) && t != current) MoveItemsTo(t);
        }
        return 1;
    }
    case NSystemEvent::LeftUp: {
        pressed = false;
        if (moved) {
            Post(OnItemMoveEnd);
            moved = false;
        }
        if (!clientRect.Contains(px, py)) return NControl::OnEvent(event);
        auto hold = LockExclusive();
        const int32_t i = ItemIndexAt(px, py);
        if (IsValidIndex(i) && i == current) OnItemEvent(event, i);
        return 1;
    }
    case NSystemEvent::Wheel: {
        auto hold = LockShared();
        if (Has(SelectOnMove)) return 1;
        if (scrollBar != nullptr && scrollBar->IsVisibleOnScreen()) {
            scrollBar->OnEvent(event);
        } else {
            const int32_t s = NSystemEvent::WheelDeltaToSteps(event->wheel);
            OnItemEvent(event, current - s * (IsGrid() ? SafeColumnCount() : 1));
        }
        return 1;
    }
    case NSystemEvent::KeyDown: return OnKeyDown(event);
    case NSystemEvent::KeyUp:
        if (event->key == NKeyCode::Enter) {
            auto hold = LockShared();
            const bool used = Has(MultiSelect) || (IsValidIndex(current) && ItemHasShownCheckBox(current)) ||
                              OnEnterKey.HandlerCount() > 0;
            return used ? 1 : NControl::OnEvent(event);
        }
        if (event->key == NKeyCode::Space) {
            auto hold = LockShared();
            return IsValidIndex(current) && ItemHasShownCheckBox(current) ? 1 : NControl::OnEvent(event);
        }
        if (event->key >= NKeyCode::PageUp && event->key <= NKeyCode::Down) return 1;
        return NControl::OnEvent(event);
    default: return NControl::OnEvent(event);
    }
}

int32_t NListBoxBase::OnKeyDown(NSystemEvent* event) {
    const bool ctrl = (event->modifiers & NSystemEvent::Ctrl) != 0;
    const int32_t step = IsGrid() ? SafeColumnCount() : 1;
    switch (event->key) {
    case NKeyCode::Enter: {
        auto hold = LockShared();
        if (Has(MultiSelect)) {
            if (IsValidIndex(current))
                SetItemSelected(current, !(GetItemFlags(current) & ListItemBits::Selected), true);
            return 1;
        }
        if (IsValidIndex(current) && ItemHasShownCheckBox(current)) {
            ToggleItemCheck(current, true);
            return 1;
        }
        NOnNotifyParams params;
        params.sender = this;
        NEventProcessor* queue = GetGlobalEventProcessor();
        if (OnEnterKey.Post(queue, params)) {
            queue->OnEventsPosted();
            return 1;
        }
        return NControl::OnEvent(event);
    }
    case NKeyCode::Space: {
        // Space checks the current row too: the list's own help tells the user that it does, and without it
        // the key the help names would do nothing.
        auto hold = LockShared();
        if (IsValidIndex(current) && ItemHasShownCheckBox(current)) {
            ToggleItemCheck(current, true);
            return 1;
        }
        return NControl::OnEvent(event);
    }
    case NKeyCode::PageUp:
    case NKeyCode::PageDown:
    case NKeyCode::End:
    case NKeyCode::Home: {
        auto hold = LockExclusive();
        const int32_t target = event->key == NKeyCode::PageUp     ? current - visibleCount
                               : event->key == NKeyCode::PageDown ? current + visibleCount
                               : event->key == NKeyCode::End      ? GetCount() - 1
                                                                  : 0;
        OnItemEvent(event, target);
        return 1;
    }
    case NKeyCode::Left:
    case NKeyCode::Right: {
        auto hold = LockShared();
        if (SafeColumnCount() < 2) return 1;
        const bool left = event->key == NKeyCode::Left;
        if (IsGrid()) {
            OnItemEvent(event, current + (left ? -1 : 1));
            return 1;
        }
        const NRect r = GetItemRect(current);
        const int32_t cw = SafeColumnWidth();
        if (left && r.left < clientRect.left + cw)
            OnItemEvent(event, firstVisible);
        else if (!left && r.right > clientRect.right - cw)
            OnItemEvent(event, firstVisible + visibleCount - 1);
        else
            OnItemEvent(event, ItemIndexAt((r.left + r.right) / 2 + (left ? -cw : cw), r.top));
        return 1;
    }
    case NKeyCode::Up:
    case NKeyCode::Down: {
        auto hold = LockShared();
        OnItemEvent(event, current + (event->key == NKeyCode::Up ? -step : step));
        return 1;
    }
    case NKeyCode::A:
        if (Has(MultiSelect) && ctrl) {
            SetAllSelected(true, true);
            return 1;
        }
        return NControl::OnEvent(event);
    default: return NControl::OnEvent(event);
    }
}

void NListBoxBase::OnItemEvent(NSystemEvent* event, int32_t a) {
    if (event->type == NSystemEvent::LeftUp) return;
    auto hold = LockExclusive();
    // A target outside the list is ignored, not clamped.
    if (!HasItemList() || a < 0 || a >= GetCount()) return;
    if (!Has(MultiSelect)) {
        SetSelectedIndex(a, true);
        return;
    }
    const bool ctrl = (event->modifiers & NSystemEvent::Ctrl) != 0;
    const bool shift = (event->modifiers & NSystemEvent::Shift) != 0;
    if (a != current && !ctrl) {
        const int32_t n = GetCount();
        for (int32_t i = 0; i < n; ++i) SetItemFlags(i, GetItemFlags(i) & ~ListItemBits::Selected);
        Invalidate();
    }
    if (shift) {
        // Kept inside the items: an anchor left past the end by an owner that shortened the list and has not
        // actualised yet would set flags beyond the last item.
        const int32_t last = std::min(std::max(a, anchor), GetCount() - 1);
        for (int32_t i = std::max(std::min(a, anchor), 0); i <= last; ++i)
            SetItemFlags(i, GetItemFlags(i) | ListItemBits::Selected);
        InvalidateItem(a);
        InvalidateItem(current);
        current = a;
    } else {
        const uint8_t flags = GetItemFlags(a);
        if (ctrl)
            SetItemFlags(a, flags ^ ListItemBits::Selected);
        else if (a != current)
            SetItemFlags(a, flags | ListItemBits::Selected);
        InvalidateItem(a);
        SetSelectedIndex(a, false);
    }
    Post(OnSelectionChange);
}

// ---- State ----------------------------------------------------------------------------------------------------

bool NListBoxBase::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    bool result = NControl::SaveState(element);
    if (IsValidIndex(current)) {
        const NString text = GetItemText(current);
        if (!text.IsEmpty()) {
            element->SetAttribute(NString("selected"), text);
            result = true;
        }
    }
    if ((Has(ItemChecks) || Has(MultiSelect)) && HasItemList()) {
        const int32_t n = GetCount();
        for (int32_t i = 0; i < n; ++i) {
            const NString text = GetItemText(i);
            if (text.IsEmpty()) continue;
            const uint8_t flags = GetItemFlags(i);
            const int32_t check = Has(ItemChecks) ? flags & ListItemBits::CheckMask : 0;
            const bool selected = Has(MultiSelect) && (flags & ListItemBits::Selected) != 0;
            if (check == 0 && !selected) continue;
            NXMLItem* item = element->AddSubItem(NString("item"));
            item->SetAttribute(NString("id"), text);
            if (check != 0) item->SetIntegerAttribute(NString("check"), check);
            if (selected) item->SetAttribute(NString("selected"), NString("1"));
            result = true;
        }
    }
    return result;
}

void NListBoxBase::LoadBaseState(NXMLItem* element) {
    NControl::LoadState(element);
    auto hold = LockExclusive();
    const int32_t n = GetCount();
    for (int32_t i = 0; i < n; ++i)
        SetItemFlags(i, GetItemFlags(i) & ~(ListItemBits::CheckMask | ListItemBits::Selected));
}

void NListBoxBase::LoadState(NXMLItem* element) {
    LoadBaseState(element);
    if (!HasItemList() || element == nullptr) return;
    if (element->HasAttribute(NString("selected"))) {
        const int32_t i = FindItemByText(element->GetAttributeOrDefault(NString("selected"), NString()));
        if (i >= 0) SetSelectedIndex(i, true);
    }
    if (!Has(ItemChecks) && !Has(MultiSelect)) return;
    for (int32_t k = 0; k < element->SubItemCount(); ++k) {
        NXMLItem* item = element->SubItem(k);
        if (item->GetName().CompareNoCase(NString("item")) != 0) continue;
        const int32_t index = FindItemByText(item->GetAttributeOrDefault(NString("id"), NString()));
        if (index < 0) continue;
        int32_t check = 0;
        int32_t selected = 0;
        NLayoutReadInteger(item, "check", check);
        NLayoutReadInteger(item, "selected", selected);
        if (ItemHasShownCheckBox(index)) SetItemCheck(index, check, true);
        SetItemSelected(index, selected != 0, true);
    }
}

// ---- Help --------------------------------------------------------------------------------------------------

void NListBoxBase::GetHelpInfo(NXMLItem& info) {
    auto hold = LockShared();
    NControl::GetHelpInfo(info);
    const bool multi = Has(MultiSelect);
    info.SetAttribute(NString("controlname"),
                      TranslateText(NString(multi ? "Multi-selection listbox" : "Listbox"), NString()));
    const struct {
        bool shown;
        const char* text;
    } lines[] = {
        {true,
         "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
         "checked/unchecked."},
        {Has(ItemsMovable),
         "<control>Left mouse button drag</control> changes the order of items by moving selected item(s)."},
        {true, "<control>Mouse-wheel</control> scrolls the view."},
        {true,
         "<control>Arrow keys</control>, <control>page-up</control> and <control>page-down</control> move the "
         "selection."},
        {true, "<control>Space</control> checks or unchecks selected item(s)."},
        {true, "<control>Home</control> key selects the first item, <control>End</control> selects the last one."},
        {multi, "<control>Click with Ctrl</control> switches items selection state."},
        {multi, "<control>Click with Shift</control> selects all items from the clicked one to the selected one."},
    };
    for (const auto& line : lines)
        if (line.shown) info.AddSubItem(NString("controlitem"))->text = TranslateText(NString(line.text), NString());
}

bool NListBoxBase::SaveBaseState(NXMLItem* element) {
    auto hold = LockShared();
    return NControl::SaveState(element);
}
