#include "shapes/NEnvelopeGraphModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/threads/NLock.h"

namespace {

constexpr double GraphPixelLimit = 1e9;

// Within 1e-50 of each other: the same position.
bool GraphSame(double a, double b) noexcept { return std::fabs(a - b) < 1e-50; }

bool GraphPointIsFree(const NEnvelopePoint& p) noexcept {
    return (p.Flags & (NEnvelopePoint::FixedX | NEnvelopePoint::FixedY | NEnvelopePoint::Locked)) == 0;
}

bool GraphPointIsLocked(const NEnvelopePoint& p) noexcept { return (p.Flags & NEnvelopePoint::Locked) != 0; }

// The stroke's pixel span from previous x b to x a; the near side reaches 3
// pixels beyond a when the stroke stands still (from a - 3 when drawing, from a when deleting).
void GraphStrokeSpan(int32_t a, int32_t b, int32_t stillStart, int32_t& lo, int32_t& hi) noexcept {
    if (b < a) {
        lo = b + 1;
        hi = a + 3;
    } else if (b == a) {
        lo = stillStart;
        hi = a + 3;
    } else {
        lo = a - 3;
        hi = b - 1;
    }
}

// Mouse pixels kept where stroke arithmetic cannot overflow.
int32_t GraphClampPixel(int32_t pixel) noexcept {
    constexpr int32_t limit = static_cast<int32_t>(GraphPixelLimit);
    return pixel < -limit ? -limit : pixel > limit ? limit : pixel;
}

}  // namespace

int32_t EnvelopePixelRound(double value) noexcept {
    if (!(value == value)) return static_cast<int32_t>(-GraphPixelLimit);
    return RoundHalfUpToInt32(std::max(-GraphPixelLimit, std::min(GraphPixelLimit, value)));
}

int32_t EnvelopePixelTruncate(double value) noexcept {
    if (!(value == value)) return static_cast<int32_t>(-GraphPixelLimit);
    return static_cast<int32_t>(std::max(-GraphPixelLimit, std::min(GraphPixelLimit, value)));
}

void NEnvelopeTransform::SetRanges(const NEnvelope& envelope) noexcept {
    minX = envelope.MinX;
    maxX = envelope.MaxX;
    minY = envelope.MinY;
    maxY = envelope.MaxY;
    inverseWidth = maxX > minX ? 1.0 / (maxX - minX) : 0.0;
    inverseHeight = maxY > minY ? 1.0 / (maxY - minY) : 0.0;
}

NEnvelopeGraphModel::NEnvelopeGraphModel() { CreatePointList(); }

NEnvelopeGraphModel::~NEnvelopeGraphModel() = default;

void NEnvelopeGraphModel::CreatePointList() {
    ownEnvelope_ = std::make_unique<NEnvelope>();
    envelope_ = ownEnvelope_.get();
    SetFlag(OwnsEnvelope, true);
    computer.BuildSegments(*envelope_);
}

void NEnvelopeGraphModel::SetPointList(NEnvelope* foreign) {
    if (foreign == nullptr) {
        CreatePointList();
        return;
    }
    ownEnvelope_.reset();
    envelope_ = foreign;
    SetFlag(OwnsEnvelope, false);
}

void NEnvelopeGraphModel::SetPointList(std::unique_ptr<NEnvelope> own) {
    if (!own) {
        CreatePointList();
        return;
    }
    ownEnvelope_ = std::move(own);
    envelope_ = ownEnvelope_.get();
    SetFlag(OwnsEnvelope, true);
}

void NEnvelopeGraphModel::PostBothChanges() {
    NEventProcessor* queue = GetGlobalEventProcessor();
    bool posted = false;
    for (NEvent<NOnNotifyParams>* event : {&changeEvent, &secondChangeEvent}) {
        NOnNotifyParams params;
        params.sender = notifyObject_;
        params.code = 0;
        params.object = notifyObject_;
        posted |= event->Post(queue, params);
    }
    if (posted) queue->OnEventsPosted();
}

void NEnvelopeGraphModel::EnvelopeChanged() { PostBothChanges(); }

int32_t NEnvelopeGraphModel::IndexOfPoint(const NEnvelopePoint* point) const noexcept {
    const NEnvelopePointList& points = envelope_->points;
    for (int32_t i = 0; i < points.Count(); ++i)
        if (&points[i] == point) return i;
    return -1;
}

void NEnvelopeGraphModel::NotifyChanged(bool pending) {
    if (HasFlag(PostChanges))
        PostBothChanges();
    else
        SetFlag(ChangePending, pending);
}

double NEnvelopeGraphModel::SnappedX(NEnvelopeGraphView& view, int32_t px) const {
    const double value = mapping.PixelToX(px);
    if (!envelope_->SnapToGridX) return value;
    const double range = envelope_->MaxX - envelope_->MinX;
    return envelope_->MinX + range * view.SnapToGridX((value - envelope_->MinX) * mapping.inverseWidth);
}

double NEnvelopeGraphModel::SnappedY(NEnvelopeGraphView& view, int32_t py) const {
    const double value = mapping.PixelToY(py);
    if (!envelope_->SnapToGridY) return value;
    const double range = envelope_->MaxY - envelope_->MinY;
    return envelope_->MinY + range * view.SnapToGridY((value - envelope_->MinY) * mapping.inverseHeight);
}

void NEnvelopeGraphModel::InsertPointAt(NEnvelopeGraphView& view, int32_t x, int32_t y, int32_t direction) {
    NEnvelope& envelope = *envelope_;
    if (envelope.points.Count() >= maximumPointCount) {
        SetFlag(EditInProgress, false);
        return;
    }
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    NEnvelopePointList& points = envelope.points;
    NEnvelopePoint point(SnappedX(view, x), SnappedY(view, y));
    int32_t at = 0;
    while (at < points.Count() && !(points[at].x > point.x)) ++at;
    if (points.Count() > 0) {
        // The new point continues the shape of the segment it splits.
        const NEnvelopePoint& model = points[at > 0 ? at - 1 : 0];
        const uint32_t copied = NEnvelopePoint::LockSides | NEnvelopePoint::Proportional;
        point.Type = model.Type;
        point.SmoothingType = model.SmoothingType;
        point.Flags = (point.Flags & ~copied) | (model.Flags & copied);
    }
    const NEnvelopePoint* inserted = &points.Insert(at, point);
    NEnvelopeGraphBase::NormalizePoints(envelope);
    currentPoint = IndexOfPoint(inserted);
    // Without the new point there is no stroke to clean up after: taken with l = -1, the neighbour test would
    // look at points 0 and 1 and could delete point 0, which the stroke never touched.
    if (currentPoint >= 0) DeleteCollinearNeighbour(view, currentPoint, x, y, direction);
    view.InvalidateView();
    NotifyChanged(true);
}

void NEnvelopeGraphModel::DeleteCollinearNeighbour(NEnvelopeGraphView&, int32_t index, int32_t x, int32_t y,
                                                   int32_t direction) {
    NEnvelopePointList& points = envelope_->points;
    const double sx = x, sy = y;
    if (direction < 0 && index > 1) {
        // The stroke moves right: the point before the new one may lie on the line from its predecessor.
        const NEnvelopePoint& a = points[index - 2];
        const NEnvelopePoint& b = points[index - 1];
        const double ax = mapping.XToPixel(a.x), ay = mapping.YToPixel(a.y);
        const double bx = mapping.XToPixel(b.x), by = mapping.YToPixel(b.y);
        if (sx != ax) {
            const double e = (bx - ax) / (sx - ax) * (sy - ay) + ay - by;
            if (std::fabs(e) < 0.5) points.RemoveAndFreeAt(index - 1);
        }
    } else if (direction > 0 && index < points.Count() - 2) {
        const NEnvelopePoint& b = points[index + 1];
        const NEnvelopePoint& c = points[index + 2];
        const double bx = mapping.XToPixel(b.x), by = mapping.YToPixel(b.y);
        const double cx = mapping.XToPixel(c.x), cy = mapping.YToPixel(c.y);
        if (cx != sx) {
            const double e = (bx - sx) / (cx - sx) * (cy - sy) + sy - by;
            if (std::fabs(e) < 0.5) points.RemoveAndFreeAt(index + 1);
        }
    }
}

void NEnvelopeGraphModel::DrawPointAt(NEnvelopeGraphView& view, int32_t x, int32_t y, int32_t previousX) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    x = GraphClampPixel(x);
    previousX = GraphClampPixel(previousX);
    NEnvelope& envelope = *envelope_;
    NEnvelopePointList& points = envelope.points;
    int32_t lo = 0, hi = 0;
    GraphStrokeSpan(x, previousX, x - 3, lo, hi);
    if (envelope.SnapToGridX) {
        lo = EnvelopePixelTruncate(mapping.XToPixel(SnappedX(view, lo))) - 1;
        hi = EnvelopePixelTruncate(mapping.XToPixel(SnappedX(view, hi))) + 1;
    }
    const int32_t first = EnvelopePixelRound(mapping.XToPixel(envelope.MinX));
    const int32_t last = EnvelopePixelRound(mapping.XToPixel(envelope.MaxX));
    lo = std::max(first, std::min(last, lo));
    hi = std::max(first, std::min(last, hi));
    bool kept = false;
    for (int32_t i = 0; i < points.Count();) {
        NEnvelopePoint& p = points[i];
        const int32_t px = EnvelopePixelTruncate(mapping.XToPixel(p.x));
        if (px < lo || px > hi) {
            ++i;
            continue;
        }
        if (!GraphPointIsFree(p) || envelope.SnapToGridX) {
            if ((p.Flags & NEnvelopePoint::FixedY) == 0) p.y = SnappedY(view, y);
            kept = true;
            ++i;
        } else {
            points.RemoveAndFreeAt(i);
        }
    }
    NEnvelopeGraphBase::NormalizePoints(envelope);
    for (int32_t i = 1; i < points.Count();) {
        if (GraphSame(points[i].x, points[i - 1].x) && GraphSame(points[i].y, points[i - 1].y))
            points.RemoveAndFreeAt(i);
        else
            ++i;
    }
    NotifyChanged(true);
    view.InvalidateView();
    if (!kept && points.Count() < maximumPointCount) InsertPointAt(view, x, y, previousX - x);
}

bool NEnvelopeGraphModel::DeletePointAt(NEnvelopeGraphView& view, int32_t x, int32_t y) {
    if (envelope_->points.Count() <= minimumPointCount) return false;
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    currentPoint = FindPointAt(x, y);
    if (currentPoint < 0 || !GraphPointIsFree(envelope_->points[currentPoint])) return false;
    envelope_->points.RemoveAndFreeAt(currentPoint);
    NotifyChanged(true);
    NEnvelopeGraphBase::NormalizePoints(*envelope_);
    view.InvalidateView();
    return true;
}

void NEnvelopeGraphModel::DeletePointsInRange(NEnvelopeGraphView& view, int32_t x, int32_t, int32_t previousX) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    x = GraphClampPixel(x);
    previousX = GraphClampPixel(previousX);
    NEnvelopePointList& points = envelope_->points;
    int32_t lo = 0, hi = 0;
    GraphStrokeSpan(x, previousX, x, lo, hi);
    for (int32_t i = 0; i < points.Count();) {
        const int32_t px = EnvelopePixelTruncate(mapping.XToPixel(points[i].x));
        if (px >= lo && px <= hi && GraphPointIsFree(points[i])) {
            points.RemoveAndFreeAt(i);
            NotifyChanged(true);
        } else {
            ++i;
        }
    }
    NEnvelopeGraphBase::NormalizePoints(*envelope_);
    view.InvalidateView();
}

int32_t NEnvelopeGraphModel::FindPointAt(int32_t x, int32_t y) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    const NEnvelopePointList& points = envelope_->points;
    for (int32_t i = 0; i < points.Count(); ++i) {
        const int64_t sx = EnvelopePixelTruncate(mapping.XToPixel(points[i].x));
        const int64_t sy = EnvelopePixelTruncate(mapping.YToPixel(points[i].y));
        if (std::llabs(sx - x) <= 5 && std::llabs(sy - y) <= 5) return i;
    }
    return -1;
}

bool NEnvelopeGraphModel::HasCurvatureHandle(int32_t type) noexcept {
    return (GetEnvelopePointTypeParameters(type) & 3) != 0;
}

bool NEnvelopeGraphModel::CurvatureHandlePosition(const NEnvelope& envelope, int32_t segment, double& x, double& y) {
    const NEnvelopePointList& points = envelope.points;
    if (segment < 0 || segment > points.Count() - 2) return false;
    const NEnvelopePoint& a = points[segment];
    const NEnvelopePoint& b = points[segment + 1];
    const int32_t parameters = GetEnvelopePointTypeParameters(a.Type);
    if ((parameters & 3) == 0) return false;
    if (parameters & 4) {
        // The handle sits on the curve, half way along the segment.
        if (std::fabs(a.x - b.x) < 1e-5) {
            x = a.x;
            y = (a.y + b.y) * 0.5;
        } else {
            x = (a.x + b.x) * 0.5;
            computer.SeekBackTo(x);
            y = computer.ComputeAt(x);
        }
    } else {
        // "Free 1": the Bezier control point itself.
        x = a.x + (b.x - a.x) * (1.0 + a.cx) * 0.5;
        y = a.y + (b.y - a.y) * (1.0 + a.c) * 0.5;
    }
    return true;
}

int32_t NEnvelopeGraphModel::FindCurvatureHandleAt(int32_t x, int32_t y) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    for (int32_t i = 0; i + 1 < envelope_->points.Count(); ++i) {
        double hx = 0.0, hy = 0.0;
        if (!CurvatureHandlePosition(*envelope_, i, hx, hy)) continue;
        const int64_t px = EnvelopePixelTruncate(mapping.XToPixel(hx));
        const int64_t py = EnvelopePixelTruncate(mapping.YToPixel(hy));
        if (std::llabs(px - x) <= 4 && std::llabs(py - y) <= 4) return i;
    }
    return -1;
}

void NEnvelopeGraphModel::SmoothingHandles(const NEnvelopePointList& points, int32_t index, double& left,
                                           double& right) {
    double start = 0.0, end = 0.0;
    points.GetPointRange(index, start, end);
    const NEnvelopePoint& p = points[index];
    const double s2 = (p.Flags & NEnvelopePoint::LockSides) ? p.SmoothX1 : p.SmoothX2;
    left = (1.0 - p.SmoothX1) * p.x + p.SmoothX1 * start;
    right = (1.0 - s2) * p.x + s2 * end;
}

int32_t NEnvelopeGraphModel::FindSmoothingHandleAt(int32_t x, int32_t y, bool& leftSide) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    const NEnvelopePointList& points = envelope_->points;
    if (points.Count() < 2) return -1;
    for (int32_t i = 0; i < points.Count(); ++i) {
        const int64_t sx = EnvelopePixelTruncate(mapping.XToPixel(points[i].x));
        const int64_t sy = EnvelopePixelTruncate(mapping.YToPixel(points[i].y));
        if (std::llabs(sy - y) > 5) continue;
        double left = 0.0, right = 0.0;
        SmoothingHandles(points, i, left, right);
        const int32_t lx = EnvelopePixelTruncate(mapping.XToPixel(left));
        const int32_t rx = EnvelopePixelTruncate(mapping.XToPixel(right));
        if (std::llabs(sx - x) <= 8 || (x >= lx && x <= rx)) {
            leftSide = x < sx;
            return i;
        }
    }
    return -1;
}

int32_t NEnvelopeGraphModel::FindSegmentAt(int32_t x, int32_t y) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    const NEnvelopePointList& points = envelope_->points;
    const double value = mapping.PixelToX(x);
    computer.SeekBackTo(value);
    const double level = computer.ComputeAt(value);
    if (std::llabs(static_cast<int64_t>(EnvelopePixelTruncate(mapping.YToPixel(level))) - y) > 2) return -1;
    int32_t k = 0;
    while (k < points.Count() && !(points[k].x > value)) ++k;
    --k;
    return k >= 0 && k <= points.Count() - 2 ? k : -1;
}

NEnvelopeGraphModel::Hit NEnvelopeGraphModel::FindGrabbableAt(int32_t x, int32_t y) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    const NEnvelopePointList& points = envelope_->points;
    Hit hit;
    int32_t i = FindPointAt(x, y);
    if (i >= 0 && !points[i].IsFullyFixed() && !GraphPointIsLocked(points[i])) {
        hit.kind = HitKind::Point;
        hit.index = i;
        return hit;
    }
    i = FindCurvatureHandleAt(x, y);
    if (i >= 0 && !GraphPointIsLocked(points[i])) {
        hit.kind = HitKind::CurvatureHandle;
        hit.index = i;
        return hit;
    }
    bool left = false;
    i = FindSmoothingHandleAt(x, y, left);
    if (i >= 0 && !GraphPointIsLocked(points[i])) {
        hit.kind = HitKind::SmoothingHandle;
        hit.index = i;
        hit.leftSide = left;
        return hit;
    }
    i = FindSegmentAt(x, y);
    if (i >= 0 && !GraphPointIsLocked(points[i]) && !GraphPointIsLocked(points[i + 1])) {
        hit.kind = HitKind::Segment;
        hit.index = i;
    }
    return hit;
}
