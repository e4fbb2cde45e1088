// The envelope graph's mouse and keyboard gestures on the model: drags of
// points, the selection, curvature handles, smoothing controllers and
// segments, selection rectangles, freehand and deleting strokes, wheel
// smoothing and the key commands.

#include <cmath>

#include "core/threads/NLock.h"
#include "shapes/NEnvelopeGraphModel.h"

namespace {

bool GraphEditingHas(const NEnvelopePoint& p, uint32_t bits) noexcept { return (p.Flags & bits) != 0; }

// v clamped into [lo, hi]; a value that is no number (a division of 0 by 0) gives the fallback.
double GraphEditingClamp(double v, double lo, double hi, double fallback) noexcept {
    if (v != v) return fallback;
    return v < lo ? lo : v > hi ? hi : v;
}

// The "Free 1" handle fraction that puts the handle under the mouse: -1 at the
// first point, 1 at the second. Without extent it only tells the side the mouse is on.
double GraphEditingHandleFraction(double mouse, double first, double second, double previous) noexcept {
    const double extent = second - first;
    if (extent == 0.0) return mouse > first ? 1.0 : mouse < first ? -1.0 : previous;
    return GraphEditingClamp(2.0 * (mouse - first) / extent - 1.0, -1.0, 1.0, previous);
}

// d reduced so that from + d stays inside [lo, hi].
double GraphEditingLimitStep(double from, double d, double lo, double hi) noexcept {
    const double to = from + d;
    return (to < lo ? lo : to > hi ? hi : to) - from;
}

}  // namespace

bool NEnvelopeGraphModel::PressLeft(NEnvelopeGraphView& view, int32_t x, int32_t y, bool inside,
                                    const NEnvelopeGraphKeys& keys) {
    NotifyChanged(false);
    SetFlag(EditInProgress, false);
    if (!inside) return false;
    if (keys.ctrl || envelope_->DrawingMode) {
        // A freehand stroke: it goes on through the moves while the button is held, without a drag.
        DrawPointAt(view, x, y, x);
        lastMouseX = x;
        lastMouseY = y;
        return true;
    }
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    NEnvelopePointList& points = envelope_->points;
    SetFlag(EditInProgress, true);
    lastMouseX = x;
    lastMouseY = y;
    const Hit hit = FindGrabbableAt(x, y);
    switch (hit.kind) {
    case HitKind::Point:
        currentPoint = hit.index;
        editState = GraphEditingHas(points[hit.index], NEnvelopePoint::Selected) && points.CountSelected() >= 2
                        ? EditState::MoveSelection
                        : EditState::MovePoint;
        break;
    case HitKind::CurvatureHandle:
        currentPoint = hit.index;
        editState = EditState::Curvature;
        break;
    case HitKind::SmoothingHandle:
        currentPoint = hit.index;
        editState = hit.leftSide ? EditState::SmoothLeft : EditState::SmoothRight;
        break;
    case HitKind::Segment:
        segmentEnds[0] = &points[hit.index];
        segmentEnds[1] = &points[hit.index + 1];
        editState = EditState::MoveSegment;
        break;
    case HitKind::None:
        editState = EditState::SelectRect;
        selectionStartX = selectionEndX = mapping.PixelToX(x);
        selectionStartY = selectionEndY = mapping.PixelToY(y);
        if (!keys.shift) points.DeselectAll();
        view.InvalidateView();
        break;
    }
    return true;
}

bool NEnvelopeGraphModel::ReleaseLeft(NEnvelopeGraphView& view, const NEnvelopeGraphKeys& keys) {
    const bool dragging = HasFlag(EditInProgress);
    if (dragging) {
        SetFlag(EditInProgress, false);
        if (editState == EditState::SelectRect) {
            NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
            NEnvelopePointList& points = envelope_->points;
            if (!keys.shift) points.DeselectAll();
            const double x0 = std::fmin(selectionStartX, selectionEndX), x1 = std::fmax(selectionStartX, selectionEndX);
            const double y0 = std::fmin(selectionStartY, selectionEndY), y1 = std::fmax(selectionStartY, selectionEndY);
            for (int32_t i = 0; i < points.Count(); ++i) {
                NEnvelopePoint& p = points[i];
                if (x0 <= p.x + 1e-50 && p.x <= x1 + 1e-50 && y0 <= p.y + 1e-50 && p.y <= y1 + 1e-50)
                    p.Flags |= NEnvelopePoint::Selected;
            }
        }
        view.InvalidateView();
    }
    if (PostPendingChange()) return true;
    return dragging;
}

bool NEnvelopeGraphModel::PostPendingChange() {
    if (!HasFlag(ChangePending)) return false;
    PostBothChanges();
    return true;
}

bool NEnvelopeGraphModel::DoubleClickLeft(NEnvelopeGraphView& view, int32_t x, int32_t y, bool inside) {
    if (!inside) return false;
    if (DeletePointAt(view, x, y)) return true;
    bool reset = false;
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
        NEnvelopePointList& points = envelope_->points;
        bool left = false;
        const int32_t handle = FindCurvatureHandleAt(x, y);
        const int32_t controller = FindSmoothingHandleAt(x, y, left);
        if (handle >= 0 && !GraphEditingHas(points[handle], NEnvelopePoint::Locked)) {
            points[handle].cx = 0.0;
            points[handle].c = 0.0;
            reset = true;
        } else if (controller >= 0 && !GraphEditingHas(points[controller], NEnvelopePoint::Locked)) {
            points[controller].SmoothX1 = 0.0;
            points[controller].SmoothX2 = 0.0;
            reset = true;
        } else {
            // The new point is the current point: the moves until the release drag it.
            points.DeselectAll();
            editState = EditState::MovePoint;
            SetFlag(EditInProgress, true);
            InsertPointAt(view, x, y, 0);
        }
    }
    if (reset) {
        view.InvalidateView();
        PostBothChanges();
    }
    return true;
}

void NEnvelopeGraphModel::StartStroke(NEnvelopeGraphView& view, int32_t x, int32_t y, bool deleting) {
    if (deleting)
        DeletePointsInRange(view, x, y, x);
    else
        DrawPointAt(view, x, y, x);
    lastMouseX = x;
    lastMouseY = y;
}

void NEnvelopeGraphModel::MoveMouse(NEnvelopeGraphView& view, int32_t x, int32_t y, const NEnvelopeGraphKeys& keys) {
    if (HasFlag(EditInProgress)) {
        switch (editState) {
        case EditState::SelectRect:
            selectionEndX = mapping.PixelToX(x);
            selectionEndY = mapping.PixelToY(y);
            view.InvalidateView();
            break;
        case EditState::Curvature: DragCurvature(view, x, y); break;
        case EditState::MoveSegment: DragSegment(view, x, y, keys.ctrl); break;
        case EditState::SmoothLeft:
        case EditState::SmoothRight: DragSmoothing(view, x); break;
        case EditState::MovePoint:
        case EditState::MoveSelection: DragPoints(view, x, y, keys.shift); break;
        }
    } else if (keys.middleHeld || (keys.leftHeld && (envelope_->DrawingMode || keys.ctrl))) {
        DrawPointAt(view, x, y, lastMouseX);
    } else if (keys.ctrl && keys.rightHeld) {
        DeletePointsInRange(view, x, y, lastMouseX);
    }
    lastMouseX = x;
    lastMouseY = y;
}

void NEnvelopeGraphModel::DragCurvature(NEnvelopeGraphView& view, int32_t x, int32_t y) {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
        NEnvelopePointList& points = envelope_->points;
        if (currentPoint < 0 || currentPoint + 1 >= points.Count()) return;
        NEnvelopePoint& a = points[currentPoint];
        const NEnvelopePoint& b = points[currentPoint + 1];
        const int32_t parameters = GetEnvelopePointTypeParameters(a.Type);
        if (parameters & 4) {
            // A handle on the curve moves by the mouse's steps: left raises cx, and
            // dragging toward the higher end raises c.
            if (parameters & 1) a.cx += (lastMouseX - x) * 0.005;
            if (parameters & 2) a.c += (b.y > a.y ? y - lastMouseY : lastMouseY - y) * 0.005;
        } else {
            // The free control point follows the mouse.
            if (parameters & 1) a.cx = GraphEditingHandleFraction(mapping.PixelToX(x), a.x, b.x, a.cx);
            if (parameters & 2) a.c = GraphEditingHandleFraction(mapping.PixelToY(y), a.y, b.y, a.c);
        }
        a.cx = GraphEditingClamp(a.cx, -1.0, 1.0, 0.0);
        a.c = GraphEditingClamp(a.c, -1.0, 1.0, 0.0);
    }
    NotifyChanged(true);
    view.InvalidateView();
}

void NEnvelopeGraphModel::DragSegment(NEnvelopeGraphView& view, int32_t x, int32_t y, bool fine) {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
        NEnvelope& envelope = *envelope_;
        // The ends are taken anew: points the owner replaced meanwhile are not touched.
        if (IndexOfPoint(segmentEnds[0]) < 0 || IndexOfPoint(segmentEnds[1]) < 0) return;
        const double d = fine ? (envelope.MaxY - envelope.MinY) * (lastMouseY - y) * 0.0001
                              : SnappedY(view, y) - envelope.ValueAt(SnappedX(view, x));
        for (NEnvelopePoint* end : segmentEnds) {
            if (GraphEditingHas(*end, NEnvelopePoint::FixedY | NEnvelopePoint::Locked)) continue;
            end->y += d;
            NotifyChanged(true);
        }
        NEnvelopeGraphBase::NormalizePoints(envelope);
    }
    NotifyChanged(true);
    view.InvalidateView();
}

void NEnvelopeGraphModel::DragSmoothing(NEnvelopeGraphView& view, int32_t x) {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
        NEnvelopePointList& points = envelope_->points;
        if (currentPoint < 0 || currentPoint >= points.Count()) return;
        NEnvelopePoint& p = points[currentPoint];
        double left = 0.0, right = 0.0;
        points.GetPointRange(currentPoint, left, right);
        const double at = mapping.PixelToX(x);
        const bool bothSides = GraphEditingHas(p, NEnvelopePoint::LockSides);
        if (editState == EditState::SmoothLeft) {
            p.SmoothX1 = GraphEditingClamp((at - p.x) / (left - p.x), 0.0, 1.0, p.SmoothX1);
            if (bothSides) p.SmoothX2 = p.SmoothX1;
        } else {
            p.SmoothX2 = GraphEditingClamp((at - p.x) / (right - p.x), 0.0, 1.0, p.SmoothX2);
            if (bothSides) p.SmoothX1 = p.SmoothX2;
        }
    }
    NotifyChanged(true);
    view.InvalidateView();
}

void NEnvelopeGraphModel::DragPoints(NEnvelopeGraphView& view, int32_t x, int32_t y, bool fine) {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
        NEnvelope& envelope = *envelope_;
        NEnvelopePointList& points = envelope.points;
        if (currentPoint < 0 || currentPoint >= points.Count()) return;
        NEnvelopePoint* dragged = &points[currentPoint];
        if (dragged->IsFullyFixed() || GraphEditingHas(*dragged, NEnvelopePoint::Locked)) return;
        const bool selection = editState == EditState::MoveSelection;
        // Adds d to one coordinate of every moving point free on that axis; the
        // selection is gathered anew at each move.
        auto shift = [&](double NEnvelopePoint::*coordinate, uint32_t fixed, double d) {
            if (!selection) {
                dragged->*coordinate += d;
                return;
            }
            for (int32_t i = 0; i < points.Count(); ++i) {
                NEnvelopePoint& p = points[i];
                if (GraphEditingHas(p, NEnvelopePoint::Selected) && !GraphEditingHas(p, fixed | NEnvelopePoint::Locked))
                    p.*coordinate += d;
            }
        };
        const bool freeX = !GraphEditingHas(*dragged, NEnvelopePoint::FixedX);
        const bool freeY = !GraphEditingHas(*dragged, NEnvelopePoint::FixedY);
        if (fine) {
            // A hundredth of the range per 100 pixels.
            if (freeX) {
                const double d = (x - lastMouseX) * 0.0001 * (envelope.MaxX - envelope.MinX);
                shift(&NEnvelopePoint::x, NEnvelopePoint::FixedX,
                      GraphEditingLimitStep(dragged->x, d, envelope.MinX, envelope.MaxX));
                NotifyChanged(true);
            }
            if (freeY) {
                const double d = (lastMouseY - y) * 0.0001 * (envelope.MaxY - envelope.MinY);
                shift(&NEnvelopePoint::y, NEnvelopePoint::FixedY,
                      GraphEditingLimitStep(dragged->y, d, envelope.MinY, envelope.MaxY));
                NotifyChanged(true);
            }
        } else {
            if (freeX) {
                const double to = SnappedX(view, x);
                if (selection)
                    shift(&NEnvelopePoint::x, NEnvelopePoint::FixedX,
                          GraphEditingLimitStep(dragged->x, to - dragged->x, envelope.MinX, envelope.MaxX));
                else
                    dragged->x = to;
            }
            if (freeY) {
                const double to = SnappedY(view, y);
                if (selection)
                    shift(&NEnvelopePoint::y, NEnvelopePoint::FixedY,
                          GraphEditingLimitStep(dragged->y, to - dragged->y, envelope.MinY, envelope.MaxY));
                else
                    dragged->y = to;
            }
        }
        NEnvelopeGraphBase::NormalizePoints(envelope);
        currentPoint = IndexOfPoint(dragged);
    }
    NotifyChanged(true);
    view.InvalidateView();
}

bool NEnvelopeGraphModel::TurnWheel(NEnvelopeGraphView& view, int32_t x, int32_t y, int32_t steps) {
    if (envelope_->DrawingMode) return false;
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
        NEnvelopePointList& points = envelope_->points;
        bool left = false;
        const int32_t found = FindSmoothingHandleAt(x, y, left);
        if (found < 0) return false;
        const bool selection = GraphEditingHas(points[found], NEnvelopePoint::Selected);
        const double d = 0.05 * steps;
        for (int32_t i = 0; i < points.Count(); ++i) {
            NEnvelopePoint& p = points[i];
            if (selection ? !GraphEditingHas(p, NEnvelopePoint::Selected) : i != found) continue;
            p.SmoothX1 = GraphEditingClamp(p.SmoothX1 + d, 0.0, 1.0, 0.0);
            p.SmoothX2 = GraphEditingHas(p, NEnvelopePoint::LockSides)
                             ? p.SmoothX1
                             : GraphEditingClamp(p.SmoothX2 + d, 0.0, 1.0, 0.0);
        }
    }
    PostBothChanges();
    view.InvalidateView();
    return true;
}

bool NEnvelopeGraphModel::DeleteSelectedPoints(NEnvelopeGraphView& view) {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
        NEnvelopePointList& points = envelope_->points;
        if (points.CountSelected() == 0) return false;
        points.DeleteSelected();
    }
    PostBothChanges();
    view.InvalidateView();
    return true;
}

void NEnvelopeGraphModel::SelectAllPoints(NEnvelopeGraphView& view) {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
        envelope_->points.SelectAll();
    }
    view.InvalidateView();
}

bool NEnvelopeGraphModel::ChooseMenuPoints(int32_t x, int32_t y, NList<NEnvelopePoint*>& menuPoints) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    NEnvelopePointList& points = envelope_->points;
    if (!envelope_->DrawingMode) {
        if (const int32_t i = FindPointAt(x, y); i >= 0) {
            if (GraphEditingHas(points[i], NEnvelopePoint::Selected) && points.CountSelected() > 1)
                CollectMenuPoints(menuPoints);
            else
                menuPoints.Add(&points[i]);
            return false;
        }
        if (const int32_t i = FindCurvatureHandleAt(x, y); i >= 0) {
            menuPoints.Add(&points[i]);
            return true;
        }
        bool left = false;
        if (const int32_t i = FindSmoothingHandleAt(x, y, left); i >= 0) {
            menuPoints.Add(&points[i]);
            return true;
        }
        if (const int32_t i = FindSegmentAt(x, y); i >= 0) {
            menuPoints.Add(&points[i]);
            menuPoints.Add(&points[i + 1]);
            return true;
        }
    }
    CollectMenuPoints(menuPoints);
    return true;
}

void NEnvelopeGraphModel::CollectMenuPoints(NList<NEnvelopePoint*>& menuPoints) {
    NEnvelopePointList& points = envelope_->points;
    const bool all = points.CountSelected() == 0;
    for (int32_t i = 0; i < points.Count(); ++i)
        if (all || GraphEditingHas(points[i], NEnvelopePoint::Selected)) menuPoints.Add(&points[i]);
}
