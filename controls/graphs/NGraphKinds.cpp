#include "core/NRounding.h"
#include "controls/graphs/NGraphKinds.h"

#include <algorithm>
#include <cmath>

#include "controls/graphs/NGraphEditor.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/windows/NWindowSystem.h"
#include "values/units/NValueUnits.h"

void PostGraphChange(NEvent<NOnNotifyParams>& event, NObject* graph) {
    NOnNotifyParams params;
    params.object = graph;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (queue != nullptr && event.Post(queue, params)) queue->OnEventsPosted();
}

// ---- Vertical frequency line --------------------------------------------------------------------------------------

double NLineGraphVerticalLogFrequency::PositionOf(double v) { return std::clamp((v - LowestLog) / 3.0, 0.0, 1.0); }

double NLineGraphVerticalLogFrequency::ValueOf(double position) {
    return std::clamp(position * 3.0 + LowestLog, LowestLog, HighestLog);
}

bool NLineGraphVerticalLogFrequency::NearLine(int32_t x) {
    const double pixel = std::trunc(transform.x.ToPixel(PositionOf(*value)));
    return std::fabs(pixel - x) < 4.0;
}

void NLineGraphVerticalLogFrequency::PostChange() { PostGraphChange(changed, this); }

void NLineGraphVerticalLogFrequency::Draw(NGraphEditor& editor, NDrawer& drawer) {
    if (value == nullptr) return;
    NColor colour = GetItemColor(0, drawer);
    colour.alpha = static_cast<uint8_t>(((colour.alpha + 1u) * 120u) >> 8);
    const NRect& plot = editor.plotRect;
    const int32_t x = RoundHalfUpToInt32(transform.x.ToPixel(PositionOf(*value)));
    auto line = [&](int32_t at, const NColor& c) {
        drawer.MoveToF(NVector2DT<double>{double(at), double(plot.top)});
        drawer.LineToF(NVector2DT<double>{double(at), double(plot.bottom)}, c, NColorOp::Alphablend);
    };
    line(x, colour);
    if (HasFlags(KindState32)) {
        NColor side = colour;
        side.alpha = static_cast<uint8_t>(((colour.alpha + 1u) * 128u) >> 8);
        line(x - 1, side);
        line(x + 1, side);
    }
    if (HasFlags(KindState16)) {
        editor.pointText = editor.GetXValueText(*value);
        editor.pointTextColor = NColor{0, 0, 0, 0};
    }
}

int32_t NLineGraphVerticalLogFrequency::OnEvent(NGraphEditor& editor, NSystemEvent& event) {
    if (value == nullptr) return 0;
    const int32_t x = event.x - editor.windowX;
    switch (event.type) {
    case NSystemEvent::LeftDown:
        if (!NearLine(x)) return 0;
        SetFlags(KindState16);
        return 1;
    case NSystemEvent::LeftUp:
        if (!HasFlags(KindState16)) return 0;
        ClearFlags(KindState16);
        return 1;
    case NSystemEvent::MouseMove: {
        if (!HasFlags(KindState16)) return 0;
        const double position = std::clamp(transform.x.FromPixel(x), 0.0, 1.0);
        *value = ValueOf(position);
        editor.Invalidate();
        PostChange();
        return 1;
    }
    default: return 0;
    }
}

int32_t NLineGraphVerticalLogFrequency::GetCursorAt(NGraphEditor&, int32_t x, int32_t) {
    if (HasFlags(KindState16)) return static_cast<int32_t>(NStdCursor::ArrowLR);
    if (value == nullptr) return -1;
    return NearLine(x) ? static_cast<int32_t>(NStdCursor::ArrowLR) : -1;
}

// ---- Bar graph -------------------------------------------------------------------------------------------------------

NBarGraphGeometry NBarGraphGeometry::Of(const NGraphEditor& editor, int32_t count) {
    NBarGraphGeometry g;
    const NRect& plot = editor.plotRect;
    const double spanX = editor.visibleXEnd - editor.visibleXStart;
    const double spanY = editor.visibleYEnd - editor.visibleYStart;
    // A window without extent would divide by zero below and turn every bar edge into an infinity or NaN
    // (a reversed one, which the zoomers never make, is refused with it): such an editor shows no bars.
    if (count < 1 || !(spanX > 0.0) || !(spanY > 0.0)) return g;
    g.c = (plot.right - plot.left + 1) / spanX;
    g.l = (plot.bottom - plot.top + 1) / spanY;
    g.wideEnough = g.c / count >= 2.0;
    return g;
}

void NBarGraphGeometry::DrawBars(NGraph& graph, NGraphEditor& editor, NDrawer& drawer, const float* values,
                                 int32_t count, double minimum, double maximum, double baseValue) {
    const NBarGraphGeometry g = Of(editor, count);
    // A value range of no height would divide by zero: such a graph shows no bars.
    if (values == nullptr || !g.wideEnough || !(maximum > minimum)) return;
    const NRect& plot = editor.plotRect;
    NSavedClipRect saved(drawer);
    const NRect& was = saved.rect;
    drawer.SetClipRect(NRect{std::max(was.left, plot.left), std::max(was.top, plot.top),
                             std::min(was.right, plot.right), std::min(was.bottom, plot.bottom)});
    const NColor full = graph.GetItemColor(0, drawer);
    NColor even = full;
    even.alpha = static_cast<uint8_t>(((full.alpha + 1u) * 100u) >> 8);
    NColor odd = full;
    odd.alpha = static_cast<uint8_t>(((full.alpha + 1u) * 5u) >> 4);
    const double m = g.l / (maximum - minimum);
    const double xStart = editor.visibleXStart;
    const double yStart = editor.visibleYStart;
    // A far zoom or a huge loaded value puts a bar's edge beyond the 32-bit range. The truncated distances
    // are whole numbers, so adding the plot's edges in double first changes no pixel.
    const int32_t y0 = NGraphEditor::TruncatedPixel(plot.bottom - std::trunc((baseValue - minimum) * m - g.l * yStart));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = NGraphEditor::TruncatedPixel(std::trunc(i * g.c / count - g.c * xStart) + plot.left);
        const int32_t right =
            NGraphEditor::TruncatedPixel(std::trunc((i + 1) * g.c / count - g.c * xStart) + plot.left - 1);
        const int32_t top =
            NGraphEditor::TruncatedPixel(plot.bottom - std::trunc((values[i] - minimum) * m - g.l * yStart));
        const NRect bar{left, std::clamp(std::min(top, y0), plot.top, plot.bottom), right,
                        std::clamp(std::max(top, y0), plot.top, plot.bottom)};
        drawer.FillRectangle(bar, (i & 1) == 0 ? even : odd, NColorOp::Alphablend);
        if (graph.HasFlags(NGraph::Active)) drawer.Rectangle(bar, full, NColorOp::Alphablend);
    }
}

NBarGraphGeometry::PointerEdit NBarGraphGeometry::EditAt(NGraphEditor& editor, const NSystemEvent& event, int32_t count,
                                                         double minimum, double maximum) {
    PointerEdit edit;
    if (count < 1) return edit;
    bool left;
    switch (event.type) {
    case NSystemEvent::LeftDown: left = true; break;
    case NSystemEvent::RightDown: left = false; break;
    case NSystemEvent::MouseMove:
        if (editor.GetFlag(NControlFlag::LeftButtonHeld))
            left = true;
        else if (editor.GetFlag(NControlFlag::RightButtonHeld))
            left = false;
        else
            return edit;
        break;
    default: return edit;
    }
    const NBarGraphGeometry g = Of(editor, count);
    if (!g.wideEnough) return edit;
    const NRect& plot = editor.plotRect;
    const int32_t x = event.x - editor.windowX;
    const int32_t y = event.y - editor.windowY;
    const double at = std::trunc((x + g.c * editor.visibleXStart - plot.left) / (g.c / count));
    edit.action = left ? PointerEdit::SetValue : PointerEdit::Reset;
    if (at >= 0.0 && at < count) edit.index = static_cast<int32_t>(at);
    if (left && maximum > minimum) {
        // The inverse of the paint's mapping, measured from the window's top (1 - Y end): taken from Y start, a
        // press in a view zoomed in Y would set a bar to a value other than the one drawn under the pointer.
        const double v = maximum - (y - plot.top + g.l * (1.0 - editor.visibleYEnd)) * (maximum - minimum) / g.l;
        edit.value = std::clamp(v, minimum, maximum);
    } else if (left) {
        // A value range of no height: the one value it holds.
        edit.value = minimum;
    }
    return edit;
}

void NBarGraph<NBarGraphArrayWithCountBase<float, 64>>::Draw(NGraphEditor& editor, NDrawer& drawer) {
    NBarGraphGeometry::DrawBars(*this, editor, drawer, values, BarCount(), minimum, maximum, baseValue);
}

int32_t NBarGraph<NBarGraphArrayWithCountBase<float, 64>>::OnEvent(NGraphEditor& editor, NSystemEvent& event) {
    const NBarGraphGeometry::PointerEdit edit = NBarGraphGeometry::EditAt(editor, event, BarCount(), minimum, maximum);
    if (edit.action == NBarGraphGeometry::PointerEdit::None) return 0;
    if (edit.index >= 0) {
        values[edit.index] =
            static_cast<float>(edit.action == NBarGraphGeometry::PointerEdit::SetValue ? edit.value : baseValue);
        PostGraphChange(changed, this);
        editor.Invalidate();
    }
    return 1;
}

// ---- Frequency areas ---------------------------------------------------------------------------------------------

namespace {

// A colour that stands out on the item's colour: its value moved by 180 away from the nearer end.
NColor AreasContrastOf(const NColor& colour, uint8_t alpha) {
    const uint8_t value = colour.Value();
    const int32_t moved = value >= 128 ? std::max(value - 180, 0) : std::min(value + 180, 255);
    NColor contrast;
    contrast.FromHSV(colour.Hue(), colour.Saturation(), static_cast<uint8_t>(moved));
    contrast.alpha = alpha;
    return contrast;
}

}  // namespace

template <class FrequencyValue>
void NAreasGraphT<FrequencyValue>::Draw(NGraphEditor& editor, NDrawer& drawer) {
    NSynchronizerHolder hold(&lock);
    if (areas.IsEmpty()) return;
    const NRect& plot = editor.plotRect;
    NSavedClipRect saved(drawer);
    const NRect& was = saved.rect;
    drawer.SetClipRect(NRect{std::max(was.left, plot.left), std::max(was.top, plot.top),
                             std::min(was.right, plot.right), std::min(was.bottom, plot.bottom)});
    NFont& font = drawer.GetFont(static_cast<int32_t>(NStdFont::Small));
    // "Alpha" is read from stored settings: a value above 1, below 0 or NaN would overflow the opacity byte
    // (an undefined conversion). NaN passes the clamp and becomes 0 below.
    const double clampedAlpha = std::clamp(alpha, 0.0, 1.0);
    const uint8_t opacity = clampedAlpha > 0.0 ? static_cast<uint8_t>(std::trunc(clampedAlpha * 255.0)) : 0;
    double h = drawer.ScaleY(rowHeight);
    const double g = drawer.ScaleY(0);
    auto shown = [](const Item* item) { return (item->flags & 3) != 0; };
    for (Item* item : areas) item->drawnRow = item->row;
    if (invertRows || maximizeRows) {
        bool any = false;
        int32_t lowest = 0;
        int32_t highest = 0;
        for (const Item* item : areas) {
            if (!shown(item)) continue;
            lowest = any ? std::min(lowest, item->row) : item->row;
            highest = any ? std::max(highest, item->row + item->rowSpan) : item->row + item->rowSpan;
            any = true;
        }
        if (!any) return;
        if (invertRows)
            for (Item* item : areas) item->drawnRow = highest + lowest - item->row - item->rowSpan;
        if (maximizeRows) {
            for (Item* item : areas) item->drawnRow -= lowest;
            // Shown items that span no rows leave nothing to divide the height by (a division by zero, rows
            // of infinite height): the row height stays.
            if (highest > lowest) h = (plot.bottom - (highest - lowest - 1) * g - plot.top) / (highest - lowest);
        }
    }
    int32_t base = plot.bottom;
    if (fromTop) {
        base = plot.top;
        h = -h;
    }
    const double pitch = h + g;
    const double spanX = editor.visibleXEnd - editor.visibleXStart;
    // An editor showing no width of the axis has no place for any area: the mapping below would divide by
    // zero and turn every edge into an infinity or NaN.
    if (spanX == 0.0) return;
    for (const Item* item : areas) {
        if (!shown(item)) continue;
        auto pixelOf = [&](const FrequencyValue& v) {
            // Zoomed far in, an area's edge lies beyond the 32-bit range.
            return NGraphEditor::TruncatedPixel(plot.left + (plot.right - plot.left) *
                                                                (v.GetNormalized() - editor.visibleXStart) / spanX);
        };
        const int32_t x1 = pixelOf(item->start);
        const int32_t x2 = pixelOf(item->end);
        const int32_t b = RoundHalfUpToInt32(item->drawnRow * pitch);
        const int32_t t = RoundHalfUpToInt32((item->drawnRow + item->rowSpan) * pitch);
        const NRect rect{std::min(x1, x2), std::min(base - t, base - b), std::max(x1, x2),
                         std::max(base - t, base - b)};
        NColor fill = item->color;
        fill.alpha = static_cast<uint8_t>(((item->color.alpha + 1u) * opacity) >> 8);
        drawer.FillRectangle(rect, fill, NColorOp::Alphablend);
        const NColor contrast = AreasContrastOf(item->color, opacity);
        drawer.Rectangle(rect, contrast, NColorOp::Alphablend);
        drawer.AlignedTextOut(font, NRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, item->name, 9,
                              contrast, NColorOp::Alphablend);
    }
}

template class NAreasGraphT<NValueFrequencyLog>;
