#include "shapes/NEnvelopeGraphMenuEdits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/NException.h"
#include "core/NRandom.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NLock.h"

NString NEnvelopeGraphMenuEdits::Caption() const {
    const int32_t n = menuPoints_.Count();
    if (n == graph_.GetEnvelope()->points.Count()) return TranslateText(NString("Properties of all points"));
    if (n == 1) return TranslateText(NString("Point properties"));
    return NFormatter(TranslateText(NString("Properties of {0} points"))).AddInteger(n).GetResult();
}

int32_t NEnvelopeGraphMenuEdits::CountLocked() const {
    int32_t locked = 0;
    for (const NEnvelopePoint* p : menuPoints_)
        if (graph_.IndexOfPoint(p) >= 0 && (p->Flags & NEnvelopePoint::Locked) != 0) ++locked;
    return locked;
}

void NEnvelopeGraphMenuEdits::SetDrawingMode(bool on) {
    graph_.GetEnvelope()->DrawingMode = on;
    view_.InvalidateView();
}

void NEnvelopeGraphMenuEdits::SetSnapToGridX(bool on) {
    graph_.GetEnvelope()->SnapToGridX = on;
    view_.InvalidateView();
}

void NEnvelopeGraphMenuEdits::SetSnapToGridY(bool on) {
    graph_.GetEnvelope()->SnapToGridY = on;
    view_.InvalidateView();
}

template <class Change>
void NEnvelopeGraphMenuEdits::ChangePoints(Change&& change) {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(graph_.lock);
        for (NEnvelopePoint* p : menuPoints_)
            if (graph_.IndexOfPoint(p) >= 0) change(*p);
    }
    Changed();
}

void NEnvelopeGraphMenuEdits::Changed() {
    graph_.EnvelopeChanged();
    view_.InvalidateView();
}

void NEnvelopeGraphMenuEdits::SetPointFlags(uint32_t flags, bool on) {
    ChangePoints([&](NEnvelopePoint& p) { p.Flags = on ? p.Flags | flags : p.Flags & ~flags; });
}

void NEnvelopeGraphMenuEdits::SetFasterSmoothing(bool on) {
    ChangePoints([&](NEnvelopePoint& p) { p.SmoothingType = on ? EnvelopeSmoothingMode2 : EnvelopeSmoothingMode1; });
}

void NEnvelopeGraphMenuEdits::SetType(int32_t type) {
    if (type < 0 || type >= EnvelopePointTypeCount) return;
    ChangePoints([&](NEnvelopePoint& p) { p.Type = type; });
}

void NEnvelopeGraphMenuEdits::ClearCurvature() {
    ChangePoints([](NEnvelopePoint& p) {
        p.cx = 0.0;
        p.c = 0.0;
    });
}

void NEnvelopeGraphMenuEdits::ClearSmoothing() {
    ChangePoints([](NEnvelopePoint& p) {
        p.SmoothX1 = 0.0;
        p.SmoothX2 = 0.0;
    });
}

void NEnvelopeGraphMenuEdits::Distribute() {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(graph_.lock);
        std::vector<NEnvelopePoint*> present;
        for (NEnvelopePoint* p : menuPoints_)
            if (graph_.IndexOfPoint(p) >= 0) present.push_back(p);
        const size_t n = present.size();
        if (n > 2) {
            const double a = present.front()->x, b = present.back()->x;
            const double step = (b - a) / static_cast<double>(n - 1);
            for (size_t i = 1; i + 1 < n; ++i) present[i]->x = a + step * static_cast<double>(i);
            // Menu points chosen apart (with Shift) may land past points between them: back into X order,
            // or the curve, its table and saved presets would skip points.
            NEnvelopeGraphBase::NormalizePoints(*graph_.GetEnvelope());
        }
    }
    Changed();
}

void NEnvelopeGraphMenuEdits::Randomize() {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(graph_.lock);
        NEnvelope& envelope = *graph_.GetEnvelope();
        const double range = envelope.MaxY - envelope.MinY;
        for (NEnvelopePoint* p : menuPoints_) {
            if (graph_.IndexOfPoint(p) < 0) continue;
            const int32_t r = static_cast<int32_t>(NextRandom() & 32767u);
            p->y += (r - 16383) / 16384.0 * 0.1 * range;
        }
        NEnvelopeGraphBase::NormalizePoints(envelope);
    }
    Changed();
}

void NEnvelopeGraphMenuEdits::DeletePoints() {
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(graph_.lock);
        NEnvelopePointList& points = graph_.GetEnvelope()->points;
        for (NEnvelopePoint* p : menuPoints_) {
            const int32_t i = graph_.IndexOfPoint(p);
            if (i >= 0 && (p->Flags & (NEnvelopePoint::FixedX | NEnvelopePoint::FixedY)) == 0)
                points.RemoveAndFreeAt(i);
        }
    }
    Changed();
}

void NEnvelopeGraphMenuEdits::ReplaceBySteps(NEnvelopeGraphModel& graph, NEnvelopeGraphView& view, int32_t count,
                                             const float* values) {
    // A count beyond the 32 kept steps would read past them, and a level that is no number would put NaN into
    // the envelope and from there into the output.
    count = std::clamp(count, 0, 32);
    {
        NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(graph.lock);
        NEnvelope& envelope = *graph.GetEnvelope();
        envelope.points.Clear();
        for (int32_t i = 0; i < count; ++i) {
            const double value = values[i];
            NEnvelopePoint& p =
                envelope.points.Add(NEnvelopePoint(envelope.MinX + (envelope.MaxX - envelope.MinX) * i / count,
                                                   std::isfinite(value) ? value : envelope.MinY));
            p.Type = EnvelopeStairs;
        }
    }
    graph.EnvelopeChanged();
    view.InvalidateView();
}
