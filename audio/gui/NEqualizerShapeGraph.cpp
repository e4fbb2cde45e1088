#include "audio/gui/NEqualizerShapeGraph.h"

#include <algorithm>
#include <cmath>

#include "controls/graphs/NGraphEditor.h"
#include "core/NRounding.h"
#include "graphics/drawing/NDrawer.h"

NEqualizerShapeGraph::NEqualizerShapeGraph(NEqualizerBase& owner, int32_t graphIndex)
    : equalizer(owner), index(graphIndex) {}

double NEqualizerShapeGraph::GainRange() const noexcept {
    // A hostile or missing range falls back to the default, so the mapping stays finite.
    const double* range = equalizer.gainRange;
    return range != nullptr && std::isfinite(*range) && *range > 0.0 ? *range : NEqualizerBase::MaxGain;
}

void NEqualizerShapeGraph::GetRanges(double& minimumX, double& maximumX, double& minimumY, double& maximumY) {
    minimumX = NEqualizerBase::MinX;
    maximumX = NEqualizerBase::MaxX;
    minimumY = -GainRange();
    maximumY = GainRange();
}

void NEqualizerShapeGraph::UpdateTransform(NGraphEditor& editor) {
    transform = ComputeGraphTransform(editor, NEqualizerBase::MinX, NEqualizerBase::MaxX, -GainRange(), GainRange());
}

double NEqualizerShapeGraph::LimitedResponseAt(double x) const {
    const double r = GainRange();
    const double e = snapshot.ResponseAt(x);
    // A NaN (a section gone unstable) would reach the rasteriser as a coordinate; it is drawn at the floor.
    if (std::isnan(e)) return -r;
    return std::clamp(e, -r, r);
}

void NEqualizerShapeGraph::Draw(NGraphEditor& editor, NDrawer& drawer) {
    const NRect oldClip = drawer.GetClipRect();
    NRect clip = editor.plotRect;
    clip.left = std::max(clip.left, oldClip.left);
    clip.top = std::max(clip.top, oldClip.top);
    clip.right = std::min(clip.right, oldClip.right);
    clip.bottom = std::min(clip.bottom, oldClip.bottom);
    if (clip.left > clip.right || clip.top > clip.bottom) return;
    struct RestoreClip {
        NDrawer& drawer;
        NRect rect;
        ~RestoreClip() { drawer.SetClipRect(rect); }
    } restore{drawer, oldClip};
    drawer.SetClipRect(clip);

    equalizer.TakeSnapshot(snapshot);
    const NColor line = GetItemColor(0, drawer);
    NColor fill = line;
    fill.alpha = static_cast<uint8_t>(std::min(255, ((std::max<int32_t>(line.alpha, 1) + 1) * fillAlpha) >> 8));
    const int32_t y0 = RoundHalfUpToInt32(transform.y.ToPixel(baseValue));
    double previous = 0.0;
    for (int32_t i = clip.left; i <= clip.right; ++i) {
        const double y = transform.y.ToPixel(LimitedResponseAt(transform.x.FromPixel(i)));
        if (fillArea) {
            const int32_t yr = RoundHalfUpToInt32(y);
            drawer.FillRectangle(NRect{i, std::min(y0, yr), i, std::max(y0, yr)}, fill, NColorOp::Alphablend);
        }
        if (drawLine && i > clip.left) {
            drawer.MoveToF(NVector2DT<double>{double(i - 1), previous});
            drawer.LineToF(NVector2DT<double>{double(i), y}, line, NColorOp::Alphablend);
            if (thickLine) {
                drawer.MoveToF(NVector2DT<double>{double(i - 1), previous + 1});
                drawer.LineToF(NVector2DT<double>{double(i), y + 1}, line, NColorOp::Alphablend);
                drawer.MoveToF(NVector2DT<double>{double(i - 2), previous + 1});
                drawer.LineToF(NVector2DT<double>{double(i - 1), y + 1}, line, NColorOp::Alphablend);
                drawer.MoveToF(NVector2DT<double>{double(i), previous + 1});
                drawer.LineToF(NVector2DT<double>{double(i + 1), y + 1}, line, NColorOp::Alphablend);
            }
        }
        previous = y;
    }
}
