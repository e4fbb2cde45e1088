#include "controls/graphs/NStaticAxis.h"

#include <algorithm>

#include "graphics/drawing/NDrawer.h"
#include "gui/content/NControlContent.h"
#include "values/NAlignment.h"

namespace {

int32_t StaticAxisPixel(double pixel) noexcept {
    if (!(pixel == pixel) || pixel <= -2147483648.0) return INT32_MIN;
    if (pixel >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(pixel);
}

}  // namespace

NStaticAxis::NStaticAxis(NControl* parent, const NString& id, NAxisRenderer* renderer)
    : NControl(parent, id), renderer(renderer) {
    SetFlag(NControlFlag::TabStop, false);
    SetFlag(NControlFlag::Passive);
    controlType = NControlType::Static;
    minimalClientWidth = 12;
    minimalClientHeight = 12;
    {
        auto hold = LockExclusive();
        font = static_cast<int32_t>(NStdFont::Small);
        Invalidate();
    }
    ApplyStyleDefaultSize();
    minimalWidth = 0;
    minimalHeight = 0;
}

void NStaticAxis::GetMinimalContentSize(int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
    auto hold = LockShared();
    if (renderer == nullptr) return;
    NMeasuringScope scope(*this);
    if (scope.Drawer() == nullptr) return;
    // A label is drawn across the whole client width of a vertical axis (height of a horizontal one), and
    // clipped there: an axis laid out at its minimal size, as in a meter area that shrinks to its content,
    // would cut its longer labels off ("-24 dB", "silence") without room for the largest one.
    renderer->MeasureLabels(*scope.Drawer(), width, height);
}

void NStaticAxis::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    if (renderer == nullptr) return;
    const NRect r = clientRect;
    const bool horizontal = (r.bottom - r.top) < (r.right - r.left);
    NAxisLayout layout;
    renderer->Layout(drawer, r, horizontal ? NAxisRenderer::Horizontal : NAxisRenderer::Vertical, layout,
                     settings.labelGap, 0.0, 1.0);
    NColor tick = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    tick.alpha = static_cast<uint8_t>((tick.alpha + 1) / 2);
    const int32_t length = settings.tickLength;
    for (NAxisRendererList::Item* label : layout.labels) {
        if (settings.tickMarks) {
            const int32_t p = StaticAxisPixel(label->pixelPosition);
            NRect mark;
            if (horizontal)
                mark = settings.mirrored ? NRect{p, r.top, p, r.top + length - 1}
                                         : NRect{p, r.bottom - length + 1, p, r.bottom};
            else
                mark = settings.mirrored ? NRect{r.left, p, r.left + length - 1, p}
                                         : NRect{r.right - length + 1, p, r.right, p};
            drawer.FillRectangle(mark, tick, NColorOp::Alphablend);
        }
        if (!label->label) continue;
        if (!horizontal && !settings.mirrored) {
            // The item keeps its own content; the copy faces the meters.
            NSharedContent facing = label->label;
            facing.Edit().alignment = NAlignment::Right;
            facing->Draw(drawer, label->labelRect);
        } else {
            label->label->Draw(drawer, label->labelRect);
        }
    }
}
