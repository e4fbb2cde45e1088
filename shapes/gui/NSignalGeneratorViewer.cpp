#include "shapes/gui/NSignalGeneratorViewer.h"

#include <algorithm>
#include <cmath>

#include "core/threads/NLock.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"  // NSystemEvent

NSignalGeneratorViewer::NSignalGeneratorViewer(NControl* parent, const NString& id, const NSignalGeneratorHolder& shown,
                                               double* phasePointer)
    : NControl(parent, id), generator(shown), phase(phasePointer) {
    controlType = NControlType::NoBackground;
    SetFlag(NControlFlag::TabStop, false);
}

void NSignalGeneratorViewer::GetMinimalContentSize(int32_t& width, int32_t& height) {
    width = 1;
    NStyle* s = GetStyle();
    height = s != nullptr ? s->ScaleY(92) : 92;
}

void NSignalGeneratorViewer::Paint(NDrawer& drawer) {
    const int32_t l = clientRect.left, t = clientRect.top, r = clientRect.right, b = clientRect.bottom;
    if (r < l || b < t) return;
    const NColor shape = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    const uint32_t a = shape.alpha;
    NColor axis = shape, fill = shape, curve = shape;
    axis.alpha = static_cast<uint8_t>(((a + 1) * 80) >> 8);
    fill.alpha = static_cast<uint8_t>(((a + 1) * 100) >> 8);
    curve.alpha = static_cast<uint8_t>(((a + 1) * 200) >> 8);
    const int32_t mid = (t + b) / 2;
    drawer.MoveTo({l + 5, mid});
    drawer.LineTo({r - 5, mid}, axis, NColorOp::Alphablend);
    const int32_t w = r - l - 9, h = (b - t - 9) / 2;
    if (w <= 0 || h <= 0) return;

    NSignalGenerator& g = generator.Get();
    NSynchronizerHolder held(&g.Lock);
    const float* table = g.Table();
    const float step = 1.0f / static_cast<float>(w);
    auto yAt = [&](int32_t k) {
        const float p = static_cast<float>(k) * step * static_cast<float>(NSignalGenerator::TableSize);
        const int32_t i = static_cast<int32_t>(p);
        const float f = p - static_cast<float>(i);
        const int32_t j = i % NSignalGenerator::TableSize;
        const float v = (1.0f - f) * table[j] + f * table[j + 1];
        return static_cast<double>(b - 5) - (static_cast<double>(h) * v + h);
    };
    drawer.MoveToF({static_cast<double>(l + 5), yAt(0)});
    for (int32_t x = l + 5; x <= r - 5; ++x) {
        const double y = yAt(x - l - 5);
        const double fl = std::floor(y);
        const int32_t yi = static_cast<int32_t>(fl) + (y - fl >= 0.5 ? 1 : 0);
        drawer.FillRectangle({x, std::min(mid, yi), x, std::max(mid, yi)}, fill, NColorOp::Alphablend);
        drawer.LineToF({static_cast<double>(x), y}, curve, NColorOp::Alphablend);
    }
}

void NSignalGeneratorViewer::MovePhase(double delta) {
    *phase = std::clamp(*phase + delta, -1.0, 1.0);
    NotifyChanged();
}

int32_t NSignalGeneratorViewer::OnEvent(NSystemEvent* event) {
    if (phase == nullptr) return NControl::OnEvent(event);
    const int32_t x = event->x - windowX, y = event->y - windowY;
    switch (event->type) {
    case NSystemEvent::LeftDown:
        dragging = true;
        dragX = x;
        dragY = y;
        return 1;
    case NSystemEvent::LeftUp: dragging = false; return 1;
    case NSystemEvent::LeftDoubleClick:
        *phase = 0.0;
        NotifyChanged();
        return 1;
    case NSystemEvent::MouseMove: {
        if (!dragging) break;
        const int32_t span = clientRect.right - clientRect.left + 1;
        if (span <= 0) return 1;  // no width to measure a turn against
        MovePhase(static_cast<double>(x - dragX) / span);
        if (x != dragX || y != dragY) {
            if (!SetCursorPosition(dragX, dragY)) {
                // The pointer stays where it is (tablet mode): measure from here on, or every further move
                // would add the whole distance from the press again and spin the phase away.
                dragX = x;
                dragY = y;
            }
        }
        return 1;
    }
    case NSystemEvent::Wheel: MovePhase(NSystemEvent::WheelDeltaToSteps(event->wheel) * 0.01); return 1;
    default: break;
    }
    return NControl::OnEvent(event);
}

int32_t NSignalGeneratorViewer::GetCursorAt(int32_t x, int32_t y, NCursor** custom) {
    if (dragging) return static_cast<int32_t>(NStdCursor::Hollow);
    if (phase != nullptr) return static_cast<int32_t>(NStdCursor::ArrowLR);
    return NControl::GetCursorAt(x, y, custom);
}
