#include "shapes/gui/envelopes/NEnvelopeGraphDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/containers/NList.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NLock.h"
#include "graphics/drawing/NDrawer.h"
#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeComputer.h"
#include "gui/style/NStyleTypes.h"
#include "shapes/NEnvelopeComputer.h"
#include "values/units/NValueTexts.h"

namespace {

using EditState = NEnvelopeGraphModel::EditState;

constexpr NColorOp GraphBlend = NColorOp::Alphablend;
// The style's standard colour "green", under the selection rectangle.
constexpr int32_t GraphRectangleFillIndex = 6;

NColor GraphWithAlpha(NColor c, int32_t weight) noexcept {
    c.alpha = static_cast<uint8_t>(((c.alpha + 1) * weight) >> 8);
    return c;
}

bool GraphInside(double v, double lo, double hi) noexcept { return lo <= v + 1e-50 && v <= hi + 1e-50; }

// The values of the envelope's points, copied under the lock, and what a
// hint needs of the live drag.
struct GraphSnapshot {
    NEnvelope envelope;
    int32_t current = -1;
    int32_t segmentEnds[2] = {-1, -1};
};

}  // namespace

NEnvelopeGraphColors NEnvelopeGraphColors::FromItemColor(NColor item) noexcept {
    NEnvelopeGraphColors colors;
    colors.line = GraphWithAlpha(item, 200);
    colors.fill = GraphWithAlpha(item, 100);
    colors.darkFill = colors.fill;
    const int32_t m = std::max({colors.fill.blue, colors.fill.green, colors.fill.red});
    const int32_t d = m >= 128 ? m - 128 : 0;
    for (uint8_t* channel : {&colors.darkFill.blue, &colors.darkFill.green, &colors.darkFill.red})
        *channel = m == 0 ? 0 : static_cast<uint8_t>(*channel * d / m);
    colors.handleFill = colors.line;
    colors.handleFill.FromHSV(colors.line.Hue(), colors.line.Saturation(),
                              static_cast<uint8_t>(255 - colors.line.Value()));
    return colors;
}

NString DrawEnvelopeGraph(NEnvelopeGraphModel& graph, NDrawer& drawer, const NEnvelopeGraphArea& area, NColor itemColor,
                          NEnvelopeGraphTexts& texts) {
    NEnvelope* live = graph.GetEnvelope();
    if (live == nullptr || live->points.Count() == 0) return NString();
    const uint32_t flags = graph.FlagWord();
    const bool editable = (flags & EnvelopeGraphEditable) != 0;
    const bool dragging = (flags & NEnvelopeGraphModel::EditInProgress) != 0;

    GraphSnapshot copy;
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(graph.GetLock());
        copy.envelope = *live;
        graph.computer.BuildSegments(copy.envelope);
        copy.current = graph.currentPoint;
        for (int32_t e = 0; e < 2; ++e)
            for (int32_t i = 0; i < live->points.Count(); ++i)
                if (&live->points[i] == graph.segmentEnds[e]) copy.segmentEnds[e] = i;
    }
    const NEnvelope& envelope = copy.envelope;
    const NEnvelopePointList& points = envelope.points;
    const NEnvelopeTransform& t = graph.mapping;

    NSavedClipRect saved(drawer);
    const NRect frameClip = saved.rect.Intersected(area.frame);
    drawer.SetClipRect(frameClip);
    const NEnvelopeGraphColors colors = NEnvelopeGraphColors::FromItemColor(itemColor);

    // One rendered value per plot column inside the clip.
    const int32_t first = std::max(area.plot.left, frameClip.left);
    const int32_t last = std::min(area.plot.right, frameClip.right);
    const int32_t n = last - first + 1;
    std::vector<double> values;
    if (n > 0) {
        // One double per column, in a buffer sized by the list rule (the next power of two).
        values.reserve(static_cast<size_t>(NListWantedCapacity(n)));
        values.resize(static_cast<size_t>(n));
        const double x0 = t.PixelToX(first);
        graph.computer.SeekBackTo(x0);
        graph.computer.RenderDouble(values.data(), x0, (t.PixelToX(last) - x0) / n, n);
    }
    auto valueAt = [&](int32_t column) { return values[static_cast<size_t>(column - first)]; };

    if (n > 0 && (flags & EnvelopeGraphFilled) != 0) {
        drawer.SetClipRect(frameClip.Intersected(area.plot));
        const int32_t base = EnvelopePixelRound(t.YToPixel(graph.baseValue));
        for (int32_t column = first; column <= last; ++column) {
            const double v = std::max(envelope.MinY, std::min(envelope.MaxY, valueAt(column)));
            const int32_t level = EnvelopePixelRound(t.YToPixel(v));
            drawer.FillRectangleGradient(NRect{column, std::min(base, level), column, std::max(base, level)},
                                         colors.fill, colors.darkFill, 2, GraphBlend);
        }
        drawer.SetClipRect(frameClip);
    }

    if (n > 0) {
        for (int32_t k = 0; k + 1 < points.Count(); ++k) {
            const NEnvelopePoint& a = points[k];
            const NEnvelopePoint& b = points[k + 1];
            const int32_t pa = EnvelopePixelRound(t.XToPixel(a.x));
            const int32_t pb = EnvelopePixelRound(t.XToPixel(b.x));
            if (pb < 0 || pa >= area.plot.right) continue;
            const int32_t start = std::max(first, std::min(last, pa));
            const int32_t end = std::max(first, std::min(last, pb));
            drawer.MoveToF({static_cast<double>(start), editable ? t.YToPixel(a.y) : t.YToPixel(valueAt(start))});
            for (int32_t column = start + 1; column <= end; ++column)
                drawer.LineToF({static_cast<double>(column), t.YToPixel(valueAt(column))}, colors.line, GraphBlend);
            if (editable) drawer.LineToF({t.XToPixel(b.x), t.YToPixel(b.y)}, colors.line, GraphBlend);
        }
        if (points.Count() == 1) {
            // A lone point has no neighbour to draw to, and the pairs alone would leave its envelope without a
            // curve: its level is the envelope's value everywhere, drawn over every column.
            drawer.MoveToF({static_cast<double>(first), t.YToPixel(valueAt(first))});
            for (int32_t column = first + 1; column <= last; ++column)
                drawer.LineToF({static_cast<double>(column), t.YToPixel(valueAt(column))}, colors.line, GraphBlend);
        }
    }

    if (!editable || envelope.DrawingMode) return NString();

    const bool selecting = dragging && graph.editState == EditState::SelectRect;
    const double selLeft = std::min(graph.selectionStartX, graph.selectionEndX);
    const double selRight = std::max(graph.selectionStartX, graph.selectionEndX);
    const double selBottom = std::min(graph.selectionStartY, graph.selectionEndY);
    const double selTop = std::max(graph.selectionStartY, graph.selectionEndY);

    drawer.SetClipRect(saved.rect.Intersected(area.handle));
    const NColor selectedColor = NColor::FromRGBA(0, 255, 0);
    const NColor lockedColor = NColor::FromRGBA(255, 0, 0);
    for (int32_t i = 0; i < points.Count(); ++i) {
        const NEnvelopePoint& p = points[i];
        const int32_t px = EnvelopePixelRound(t.XToPixel(p.x));
        const int32_t py = EnvelopePixelRound(t.YToPixel(p.y));
        if (points.Count() >= 2) {
            double left = 0.0, right = 0.0;
            NEnvelopeGraphModel::SmoothingHandles(points, i, left, right);
            const int32_t l = std::min(px - 8, EnvelopePixelRound(t.XToPixel(left)));
            const int32_t r = std::max(px + 8, EnvelopePixelRound(t.XToPixel(right)));
            drawer.FillRectangle(NRect{l, py - 1, r, py + 1}, colors.line, GraphBlend);
            drawer.FillRectangle(NRect{l - 1, py - 5, l + 1, py + 5}, colors.line, GraphBlend);
            drawer.FillRectangle(NRect{r - 1, py - 5, r + 1, py + 5}, colors.line, GraphBlend);
        }
        const bool selected = (p.Flags & NEnvelopePoint::Selected) != 0 ||
                              (selecting && GraphInside(p.x, selLeft, selRight) && GraphInside(p.y, selBottom, selTop));
        const NColor dot = selected                                  ? selectedColor
                           : (p.Flags & NEnvelopePoint::Locked) != 0 ? lockedColor
                                                                     : colors.line;
        drawer.FillCircle({px, py}, 2, dot, GraphBlend);
    }

    drawer.SetClipRect(frameClip);
    for (int32_t k = 0; k + 1 < points.Count(); ++k) {
        double hx = 0.0, hy = 0.0;
        if (!graph.CurvatureHandlePosition(envelope, k, hx, hy)) continue;
        const NVector2DT<int> centre{EnvelopePixelTruncate(t.XToPixel(hx)), EnvelopePixelTruncate(t.YToPixel(hy))};
        drawer.FillCircle(centre, 3, colors.handleFill, GraphBlend);
        drawer.Circle(centre, 3, colors.line, GraphBlend);
    }

    if (!dragging) return NString();
    // Hints that name the dragged point need it to have survived the drag's normalisation.
    const NEnvelopePoint* current =
        copy.current >= 0 && copy.current < points.Count() ? &points[copy.current] : nullptr;
    switch (graph.editState) {
    case EditState::SelectRect: {
        const int32_t x0 = EnvelopePixelTruncate(t.XToPixel(graph.selectionStartX));
        const int32_t x1 = EnvelopePixelTruncate(t.XToPixel(graph.selectionEndX));
        const int32_t y0 = EnvelopePixelTruncate(t.YToPixel(graph.selectionStartY));
        const int32_t y1 = EnvelopePixelTruncate(t.YToPixel(graph.selectionEndY));
        const NRect rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        drawer.FillRectangle(rect, GraphWithAlpha(drawer.GetColor(GraphRectangleFillIndex), 50), GraphBlend);
        drawer.Rectangle(rect, NColor::FromRGBA(6, 0, 0), GraphBlend);
        return NFormatter("{0}, {1}\n{2}, {3}")
            .AddString(texts.XText(graph.selectionStartX))
            .AddString(texts.YText(graph.selectionStartY))
            .AddString(texts.XText(graph.selectionEndX))
            .AddString(texts.YText(graph.selectionEndY))
            .GetResult();
    }
    case EditState::Curvature: return current ? NEnvelopeGraphBase::GetCurvatureText(*current) : NString();
    case EditState::MoveSegment:
        if (copy.segmentEnds[0] < 0 || copy.segmentEnds[1] < 0) return NString();
        return NFormatter("A = {0}\nB = {1}")
            .AddString(texts.PointText(points[copy.segmentEnds[0]]))
            .AddString(texts.PointText(points[copy.segmentEnds[1]]))
            .GetResult();
    case EditState::SmoothLeft: return current ? FormatPercentsText(current->SmoothX1) : NString();
    case EditState::SmoothRight: return current ? FormatPercentsText(current->SmoothX2) : NString();
    case EditState::MovePoint:
    case EditState::MoveSelection: return current ? texts.PointText(*current) : NString();
    }
    return NString();
}

int32_t ChooseEnvelopeGraphCursor(NEnvelopeGraphModel& graph, int32_t x, int32_t y, uint8_t modifiers) {
    if (graph.HasFlag(NEnvelopeGraphModel::EditInProgress)) {
        switch (graph.editState) {
        case EditState::SelectRect: return static_cast<int32_t>(NStdCursor::Arrow);
        case EditState::MovePoint:
        case EditState::MoveSelection: return static_cast<int32_t>(NStdCursor::Move);
        case EditState::Curvature: return static_cast<int32_t>(NStdCursor::Link);
        case EditState::MoveSegment: return static_cast<int32_t>(NStdCursor::ArrowUD);
        case EditState::SmoothLeft:
        case EditState::SmoothRight: return static_cast<int32_t>(NStdCursor::ArrowLR);
        }
    }
    if ((modifiers & EnvelopeGraphAlt) != 0) return -1;
    if (graph.GetEnvelope()->DrawingMode) return static_cast<int32_t>(NStdCursor::Pen);
    switch (graph.FindGrabbableAt(x, y).kind) {
    case NEnvelopeGraphModel::HitKind::Point: return static_cast<int32_t>(NStdCursor::Move);
    case NEnvelopeGraphModel::HitKind::CurvatureHandle: return static_cast<int32_t>(NStdCursor::Link);
    case NEnvelopeGraphModel::HitKind::SmoothingHandle: return static_cast<int32_t>(NStdCursor::ArrowLR);
    case NEnvelopeGraphModel::HitKind::Segment: return static_cast<int32_t>(NStdCursor::ArrowUD);
    case NEnvelopeGraphModel::HitKind::None: break;
    }
    return static_cast<int32_t>((modifiers & EnvelopeGraphCtrl) != 0 ? NStdCursor::Pen : NStdCursor::Arrow);
}

void DrawEnvelopeCurve(const NEnvelope& envelope, NDrawer& drawer, NColorOp op) {
    const int32_t w = drawer.GetWidth() - 2;
    const int32_t h = drawer.GetHeight() - 2;
    // A flat range would scale every level to infinity and draw nothing sensible.
    const double span = envelope.MaxY - envelope.MinY;
    if (w <= 0 || h <= 0 || !(span != 0.0) || !std::isfinite(span)) return;
    const NColor colour = drawer.GetColor(1);
    const double scale = h / span;
    // A computer of its own, so that drawing never moves the one the audio side evaluates with.
    NEnvelopeComputer computer;
    computer.BuildSegments(envelope);
    std::vector<double> samples(static_cast<size_t>(w));
    computer.RenderDouble(samples.data(), envelope.MinX, (envelope.MaxX - envelope.MinX) / w, w);
    drawer.MoveToF({1.0, h - (samples[0] - envelope.MinY) * scale});
    for (int32_t j = 0; j < w; ++j)
        drawer.LineToF({double(j + 1), h - (samples[static_cast<size_t>(j)] - envelope.MinY) * scale}, colour, op);
}
