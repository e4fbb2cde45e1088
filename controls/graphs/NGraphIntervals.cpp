#include "controls/graphs/NGraphIntervals.h"

#include <algorithm>
#include <cmath>

#include "controls/graphs/NGraphEditor.h"
#include "core/text/format/NFormatter.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/style/NStyleTypes.h"
#include "gui/windows/NWindowSystem.h"
#include "values/NValue.h"

namespace {

// A pixel column of a fractional position.
int32_t NGraphIntervalsColumn(double x) { return static_cast<int32_t>(std::floor(x)); }

uint8_t NGraphIntervalsAlpha(uint32_t alpha, uint32_t numerator, uint32_t shift) {
    return static_cast<uint8_t>(std::min<uint32_t>(255u, ((alpha + 1u) * numerator) >> shift));
}

}  // namespace

NGraphIntervals::Button::Button(const NValueLink<bool>& link, const NSharedContent& first, const NSharedContent& second,
                                uint8_t buttonKind)
    : variable(link), pictures{first, second}, kind(buttonKind) {
    // The template's own storage is copied as the button's own; an assigned template's value comes with it.
    if (link.RefersToSelf() && !link.assigned) variable.value = false;
    for (NSharedContent& picture : pictures) {
        if (!picture) continue;
        NContentData& own = picture.Edit();
        own.flags |= NContentData::ExplicitBorders;
        own.borderX = 0;
        own.borderY = 0;
        own.alignment = 0;
    }
}

NGraphIntervals::~NGraphIntervals() {
    valueDoubleClicked.CancelPending();
    selectionChangedEvent.CancelPending();
    rightClicked.CancelPending();
    buttonClicked.CancelPending();
}

double NGraphIntervals::BorderPosition(int32_t index) const { return borders[index]->GetNormalized(); }

double NGraphIntervals::IntervalLeft(int32_t index) const {
    return index <= 0 ? transform.x.ToPixel(0.0) : BorderPixel(index - 1);
}

double NGraphIntervals::IntervalRight(int32_t index) const {
    return index >= borders.Count() ? transform.x.ToPixel(1.0) : BorderPixel(index);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void NGraphIntervals::Draw(NGraphEditor& editor, NDrawer& drawer) {
    const int32_t count = intervals.Count();
    if (count < 1) return;
    const NRect& plot = editor.plotRect;
    NSavedClipRect saved(drawer);
    drawer.SetClipRect(saved.rect.Intersected(plot));
    const NColor graphColour = GetItemColor(0, drawer);
    const int32_t selected = SelectedIndex();
    for (int32_t i = 0; i < count; ++i) {
        const double left = IntervalLeft(i);
        const double right = IntervalRight(i);
        const NColor colour = intervals[i]->color.alpha != 0 ? intervals[i]->color : graphColour;
        if (i == selected) {
            NColor veil = colour;
            veil.alpha = static_cast<uint8_t>((colour.alpha * 5u + 5u) / 32u);
            drawer.FillRectangle(
                NRect{NGraphIntervalsColumn(left), plot.top, NGraphIntervalsColumn(right), plot.bottom}, veil,
                NColorOp::Alphablend);
        }
        DrawInterval(editor, drawer, colour, i, left, right, i == selected);
        if (i > 0) {
            const int32_t x = NGraphIntervalsColumn(left);
            drawer.FillRectangle(NRect{x, plot.top, x, plot.bottom}, colour, NColorOp::Alphablend);
        }
    }

    // The hint: what is dragged, else the border or value under the pointer.
    NString hint;
    if (draggedValue >= 0 && draggedValue < count && intervals[draggedValue]->value != nullptr) {
        hint = intervals[draggedValue]->value->GetDisplayText();
    } else if (draggedBorder >= 0 && draggedBorder < borders.Count()) {
        hint = borders[draggedBorder]->GetDisplayText();
    } else if (movedInterval >= 0 && movedInterval + 1 < borders.Count()) {
        hint = NFormatter(NString("{0} .. {1}"))
                   .AddString(borders[movedInterval]->GetDisplayText())
                   .AddString(borders[movedInterval + 1]->GetDisplayText())
                   .GetResult();
    } else {
        int32_t mx = 0;
        int32_t my = 0;
        editor.GetCursorPosInWindow(mx, my);
        const NVector2DT<int32_t> mouse{mx - editor.windowX, my - editor.windowY};
        if (plot.Contains(mouse.x, mouse.y)) {
            const int32_t border = FindBorderAt(editor, mouse);
            const int32_t interval = FindIntervalAt(editor, mouse);
            if (border >= 0)
                hint = borders[border]->GetDisplayText();
            else if (IsOnIntervalValue(editor, interval, mouse))
                hint = intervals[interval]->value->GetDisplayText();
        }
    }
    if (!hint.IsEmpty()) {
        editor.pointText = hint;
        editor.pointTextColor = NColor{0, 0, 0, 0};
    }
}

void NGraphIntervals::DrawInterval(NGraphEditor& editor, NDrawer& drawer, NColor colour, int32_t index, double left,
                                   double right, bool selected) {
    const NRect& plot = editor.plotRect;
    Interval& interval = *intervals[index];
    const int32_t x0 = NGraphIntervalsColumn(left);
    const int32_t x1 = NGraphIntervalsColumn(right);
    const int32_t baseY = NGraphIntervalsColumn(transform.y.ToPixel(centreHandleHeight));
    if (interval.value != nullptr) {
        const int32_t y = NGraphIntervalsColumn(transform.y.ToPixel(interval.value->GetNormalized()));
        NColor area = colour;
        area.alpha = NGraphIntervalsAlpha(colour.alpha, selected ? 200u : 60u, 8);
        drawer.FillRectangle(NRect{x0, std::min(y, baseY), x1, std::max(y, baseY)}, area, NColorOp::Alphablend);
    }
    if (index > 0 && index < borders.Count())
        drawer.FillCircle(NVector2DT<int>{(x0 + x1) / 2, baseY}, 2,
                          drawer.GetColor(static_cast<int32_t>(NStdColor::Shape)), NColorOp::Alphablend);

    // The buttons: cells of the largest picture's size in a row (or a column), 3 pixels apart, inside the
    // interval less 3 pixels at every edge; the first button's placement puts the row at the start, at the
    // end or in the middle of the interval's width (a column: of its height), each further button follows
    // the one before it.
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    for (const std::unique_ptr<Button>& button : interval.buttons)
        for (const NSharedContent& picture : button->pictures) {
            if (!picture) continue;
            int32_t w = 0;
            int32_t h = 0;
            picture->ComputeSize(drawer, w, h);
            cellWidth = std::max(cellWidth, w);
            cellHeight = std::max(cellHeight, h);
        }
    const int32_t count = interval.buttons.Count();
    const NRect inner{x0 + ButtonGap, plot.top + ButtonGap, x1 - ButtonGap, plot.bottom - ButtonGap};
    const uint8_t placement = count > 0 ? interval.buttons[0]->placement : 0;
    const bool vertical = (placement & Button::Vertical) != 0;
    const int32_t cell = vertical ? cellHeight : cellWidth;
    const int32_t start = vertical ? inner.top : inner.left;
    const int32_t end = vertical ? inner.bottom : inner.right;
    const int32_t length = count * cell + (count - 1) * ButtonGap;
    int32_t at = start;
    if ((placement & Button::TowardsEnd) != 0)
        at = end + 1 - length;
    else if ((placement & Button::TowardsStart) == 0)
        at = start + (end + 1 - start - length) / 2;
    for (const std::unique_ptr<Button>& button : interval.buttons) {
        const int32_t bx = vertical ? inner.left : at;
        const int32_t by = vertical ? at : inner.top;
        button->rect = NRect{bx, by, bx + cellWidth - 1, by + cellHeight - 1};
        // A button without room is neither drawn nor hit: it would cover the next interval, or the axis below
        // the plot, and take their clicks.
        if (bx < inner.left || bx + cellWidth - 1 > inner.right || by < inner.top || by + cellHeight - 1 > inner.bottom)
            button->rect = NRect{};
        const bool on = *button->variable.pointer;
        if (!button->rect.IsEmpty())
            if (const NSharedContent& picture = button->pictures[on ? 1 : 0]) picture->Draw(drawer, button->rect);
        at += cell + ButtonGap;
    }
}

// ---- Input ---------------------------------------------------------------------------------------------------

template <class Params>
void NGraphIntervals::PostEvent(NEvent<Params>& event, Params& params) {
    params.sender = this;
    NEventProcessor* gui = GetGlobalEventProcessor();
    if (gui == nullptr) {
        event.CallNow(params);
        return;
    }
    if (event.Post(gui, params)) gui->OnEventsPosted();
}

NVector2DT<int32_t> NGraphIntervals::FindButtonAt(NVector2DT<int32_t> point) const {
    for (int32_t i = 0; i < intervals.Count(); ++i)
        for (int32_t b = 0; b < intervals[i]->buttons.Count(); ++b)
            if (intervals[i]->buttons[b]->rect.Contains(point.x, point.y)) return {i, b};
    return {-1, -1};
}

void NGraphIntervals::MoveBorder(NGraphEditor& editor, int32_t border, double position) {
    NList<double> before;
    for (int32_t i = 0; i < borders.Count(); ++i) before.Add(BorderPosition(i));
    borders[border]->SetNormalized(std::clamp(position, 0.0, 1.0));
    KeepBordersOrdered(border);
    // The owner hears of the dragged border and of every neighbour it pushed.
    for (int32_t i = 0; i < borders.Count(); ++i) {
        if (i != border && BorderPosition(i) == before[i]) continue;
        NOnNotifyParams params;
        params.sender = this;
        params.code = i;
        borderMoved.CallNow(params);
    }
    editor.Invalidate();
}

void NGraphIntervals::SetIntervalValue(int32_t interval, double normalized) {
    intervals[interval]->value->SetNormalized(std::clamp(normalized, 0.0, 1.0));
    NOnNotifyParams params;
    params.sender = this;
    params.code = interval;
    valueChanged.CallNow(params);
}

int32_t NGraphIntervals::OnEvent(NGraphEditor& editor, NSystemEvent& event) {
    const NVector2DT<int32_t> point{event.x - editor.windowX, event.y - editor.windowY};
    const bool ctrl = (event.modifiers & NSystemEvent::Ctrl) != 0;
    switch (event.type) {
    case NSystemEvent::LeftDown: {
        if (!editor.plotRect.Contains(point.x, point.y)) return 0;
        const int32_t interval = FindIntervalAt(editor, point);
        press_ = point;
        draggedBorder = FindBorderAt(editor, point);
        if (draggedBorder >= 0) return 1;
        if (FindButtonAt(point).x >= 0) return 1;
        if (IsOnIntervalCentre(editor, interval, point)) {
            movedInterval = interval - 1;
            leftDistance_ = point.x - BorderPixel(interval - 1);
            rightDistance_ = BorderPixel(interval) - point.x;
            return 1;
        }
        if (IsOnIntervalValue(editor, interval, point)) {
            draggedValue = interval;
            return 1;
        }
        return HasFlags(Selectable) ? 1 : 0;
    }
    case NSystemEvent::RightDown: return 1;
    case NSystemEvent::LeftUp: {
        const bool dragging = draggedBorder >= 0 || draggedValue >= 0 || movedInterval >= 0;
        if (!dragging) {
            const NVector2DT<int32_t> button = FindButtonAt(point);
            if (button.x >= 0) {
                NOnItemParams<NVector2DT<int32_t>> params;
                params.item = button;
                PostEvent(buttonClicked, params);
            } else if (HasFlags(Selectable) && selectedIndex != nullptr && editor.plotRect.Contains(point.x, point.y)) {
                // Only a release inside the plot selects: one on the axis below it, after a press the graph
                // never took, would select an interval the user did not click. Such a release, and one on a
                // graph that selects nothing, is left to the editor: taken here, a graph after this one that
                // took the press would never see the release that ends it.
                const int32_t interval = FindIntervalAt(editor, point);
                if (interval < 0) return 0;
                *selectedIndex = HasFlags(Toggle) && *selectedIndex == interval ? -1 : interval;
                selectionChanged = true;
                NOnNotifyParams params;
                params.code = *selectedIndex;
                PostEvent(selectionChangedEvent, params);
            } else {
                return 0;
            }
        }
        draggedBorder = draggedValue = movedInterval = -1;
        editor.Invalidate();
        return 1;
    }
    case NSystemEvent::RightUp: {
        NOnItemParams<NVector2DT<int32_t>> params;
        params.item = point;
        PostEvent(rightClicked, params);
        return 1;
    }
    case NSystemEvent::LeftDoubleClick: {
        const int32_t interval = FindIntervalAt(editor, point);
        if (FindBorderAt(editor, point) >= 0 || FindButtonAt(point).x >= 0 ||
            !IsOnIntervalValue(editor, interval, point))
            return 0;
        NOnNotifyParams params;
        params.code = interval;
        PostEvent(valueDoubleClicked, params);
        return 1;
    }
    case NSystemEvent::MouseMove:
        // A fine (Ctrl) step counts from the previous pointer position, which the press point follows: counted
        // from the press itself, every move would add the whole way again and the fine drag would race away.
        if (draggedValue >= 0 && draggedValue < intervals.Count() && intervals[draggedValue]->value != nullptr) {
            const double now = intervals[draggedValue]->value->GetNormalized();
            SetIntervalValue(draggedValue,
                             ctrl ? now + (press_.y - point.y) * FineValueStep : transform.y.FromPixel(point.y));
            press_ = point;
            editor.Invalidate();
            return 1;
        }
        if (draggedBorder >= 0 && draggedBorder < borders.Count()) {
            MoveBorder(editor, draggedBorder,
                       ctrl ? BorderPosition(draggedBorder) + (point.x - press_.x) * FineBorderStep
                            : transform.x.FromPixel(point.x));
            press_ = point;
            return 1;
        }
        if (movedInterval >= 0 && movedInterval + 1 < borders.Count()) {
            const int32_t dx = point.x - press_.x;
            const int32_t dy = point.y - press_.y;
            if (ctrl) {
                // Across shifts the interval, up and down widens or narrows it; the pointer stays where it was.
                const double left = BorderPosition(movedInterval) + (dx - dy) * FineBorderStep;
                const double right = BorderPosition(movedInterval + 1) + (dx + dy) * FineBorderStep;
                MoveBorder(editor, movedInterval, left);
                MoveBorder(editor, movedInterval + 1, right);
                // In tablet mode (a pen) the pointer is not moved, and the press point follows it instead.
                const bool back = (dx != 0 || dy != 0) && editor.SetCursorPosition(press_.x, press_.y);
                if (!back) press_ = point;
            } else {
                // Up widens, down narrows, around the pointer.
                leftDistance_ = std::max(0.0, leftDistance_ + (press_.y - point.y));
                rightDistance_ = std::max(0.0, rightDistance_ + (press_.y - point.y));
                MoveBorder(editor, movedInterval, transform.x.FromPixel(point.x - leftDistance_));
                MoveBorder(editor, movedInterval + 1, transform.x.FromPixel(point.x + rightDistance_));
                press_ = point;
            }
            return 1;
        }
        return 0;
    case NSystemEvent::Wheel: {
        const int32_t interval = FindIntervalAt(editor, point);
        if (!editor.plotRect.Contains(point.x, point.y) || interval < 0 || intervals[interval]->value == nullptr)
            return 0;
        const int32_t steps = NSystemEvent::WheelDeltaToSteps(event.wheel);
        SetIntervalValue(interval, intervals[interval]->value->GetNormalized() + steps * WheelStep);
        editor.Invalidate();
        return 1;
    }
    case NSystemEvent::MouseLeave: editor.Invalidate(); return 0;
    default: return 0;
    }
}

int32_t NGraphIntervals::FindBorderAt(NGraphEditor&, NVector2DT<int32_t> point) const {
    for (int32_t i = 0; i < borders.Count(); ++i) {
        const double b = std::trunc(BorderPixel(i));
        if (b >= point.x - 4) return b <= point.x + 4 ? i : -1;
    }
    return -1;
}

int32_t NGraphIntervals::FindIntervalAt(NGraphEditor&, NVector2DT<int32_t> point) const {
    if (intervals.IsEmpty()) return -1;
    for (int32_t i = 0; i < borders.Count(); ++i)
        if (BorderPixel(i) > point.x) return i;
    return borders.Count();
}

bool NGraphIntervals::IsOnIntervalValue(NGraphEditor&, int32_t interval, NVector2DT<int32_t> point) const {
    if (interval < 0 || interval >= intervals.Count()) return false;
    const NValue* value = intervals[interval]->value;
    if (value == nullptr) return false;
    return std::fabs(transform.y.ToPixel(value->GetNormalized()) - point.y) < 4.0;
}

bool NGraphIntervals::IsOnIntervalCentre(NGraphEditor&, int32_t interval, NVector2DT<int32_t> point) const {
    // The outermost intervals reach the plot's ends and have no centre handle.
    if (interval < 1 || interval >= borders.Count()) return false;
    if (std::fabs(transform.y.ToPixel(centreHandleHeight) - point.y) >= 4.0) return false;
    const double centre = (BorderPixel(interval - 1) + BorderPixel(interval)) / 2.0;
    return std::fabs(centre - point.x) < 4.0;
}

void NGraphIntervals::KeepBordersOrdered(int32_t index) {
    const int32_t count = borders.Count();
    if (index < 0 || index >= count) return;
    int32_t forwardFrom = index + 1;
    for (int32_t i = index - 1; i >= 0; --i) {
        const double next = BorderPosition(i + 1);
        if (BorderPosition(i) < next) break;
        const double moved = next - BorderGap;
        if (moved < 0.0) {
            forwardFrom = 1;
            break;
        }
        borders[i]->SetNormalized(moved);
    }
    for (int32_t i = forwardFrom; i < count; ++i) {
        const double previous = BorderPosition(i - 1);
        if (BorderPosition(i) > previous) break;
        const double moved = previous + BorderGap;
        if (moved > 1.0) break;
        borders[i]->SetNormalized(moved);
    }
}

int32_t NGraphIntervals::GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y) {
    if (draggedValue >= 0) return static_cast<int32_t>(NStdCursor::ArrowUD);
    if (draggedBorder >= 0) return static_cast<int32_t>(NStdCursor::ArrowLR);
    if (movedInterval >= 0) return static_cast<int32_t>(NStdCursor::Hollow);
    if (intervals.IsEmpty()) return -1;
    const NVector2DT<int32_t> point{x, y};
    int32_t interval = intervals.Count() - 1;
    for (int32_t i = 0; i < borders.Count(); ++i)
        if (BorderPixel(i) > x) {
            interval = i;
            break;
        }
    if (FindBorderAt(editor, point) >= 0) return static_cast<int32_t>(NStdCursor::ArrowLR);
    if (interval < intervals.Count()) {
        for (const std::unique_ptr<Button>& button : intervals[interval]->buttons) {
            if (button->rect.Contains(x, y)) return static_cast<int32_t>(NStdCursor::Link);
        }
    }
    if (IsOnIntervalCentre(editor, interval, point)) return static_cast<int32_t>(NStdCursor::Link);
    if (IsOnIntervalValue(editor, interval, point)) return static_cast<int32_t>(NStdCursor::ArrowUD);
    return HasFlags(KindState16) ? static_cast<int32_t>(NStdCursor::Arrow) : -1;
}

void NGraphIntervals::AddHelpInfo(NXMLItem& help) {
    static const char* const paragraphs[] = {
        "<control>Left mouse button</control> can be used to select an interval. Interval limits and vertical "
        "values can be dragged, and dragging the <i>band centre point</i> moves or resizes the whole interval. "
        "Hold <control>Ctrl</control> to get more precision.",
        "<control>Left mouse button click on a selected interval</control> deselects the interval.",
        "<control>Mouse wheel</control> modifies intercal vertical value.",
    };
    for (const char* paragraph : paragraphs) AddHelpParagraph(help, paragraph);
}
