#include "controls/graphs/NGraphIntervals.h"

#include <cmath>

#include "gui/NStyleTypes.h"
#include "values/NValue.h"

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

double NGraphIntervals::BorderPosition(int32_t index) const { return borders[index]->GetNormalized(); }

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
