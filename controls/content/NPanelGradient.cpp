#include "controls/content/NPanelGradient.h"

#include "graphics/drawing/NDrawer.h"
#include "gui/windows/NWindowSystem.h"

NPanelGradient::NPanelGradient(NControl* parent, const NString& id, const NSharedContent& initial)
    : NStatic(parent, id, initial) {
    SetFlag(NControlFlag::TabStop, false);
    SetFlag(NControlFlag::Passive);
    ApplyStyleDefaultSize();
    {
        auto hold = LockExclusive();
        controlType = NControlType::NoBackground;
    }
    Invalidate();
    layoutRatioX = 100;
    layoutRatioY = 100;
}

int32_t NPanelGradient::GetCursorAt(int32_t px, int32_t py, NCursor** custom) {
    if (!GetFlag(NControlFlag::Passive)) return static_cast<int32_t>(NStdCursor::Link);
    return NStatic::GetCursorAt(px, py, custom);
}

int32_t NPanelGradient::OnEvent(NSystemEvent* event) {
    if (event != nullptr && event->type == NSystemEvent::LeftDown) {
        PostChanged();
        return 0;
    }
    return NStatic::OnEvent(event);
}

NColor NPanelGradient::ScaleColor(NColor colour, float factor) noexcept {
    auto scale = [factor](uint8_t channel) -> uint8_t {
        const double product = double(channel) * double(factor);
        if (!(product < 255.0)) return product >= 255.0 ? 255 : 0;  // NaN factors give 0
        return product > 0.0 ? static_cast<uint8_t>(product) : 0;
    };
    return NColor{scale(colour.blue), scale(colour.green), scale(colour.red), colour.alpha};
}

void NPanelGradient::Paint(NDrawer& drawer) {
    NRect area = laidOutClientRect;
    const int32_t order[4] = {EdgeLeft, EdgeTop, EdgeRight, EdgeBottom};
    for (const int32_t edge : order) {
        if (edgeColorIndex[edge] == -1) continue;
        const NColor colour = ScaleColor(drawer.GetColor(edgeColorIndex[edge]), edgeFactor[edge]);
        NVector2DT<int> from{area.left, area.top};
        NVector2DT<int> to{area.left, area.bottom};
        switch (edge) {
        case EdgeLeft: break;
        case EdgeTop: to = NVector2DT<int>{area.right, area.top}; break;
        case EdgeRight:
            from = NVector2DT<int>{area.right, area.top};
            to = NVector2DT<int>{area.right, area.bottom};
            break;
        default:
            from = NVector2DT<int>{area.left, area.bottom};
            to = NVector2DT<int>{area.right, area.bottom};
            break;
        }
        drawer.MoveTo(from);
        drawer.LineTo(to, colour, NColorOp::Alphablend);
        switch (edge) {
        case EdgeLeft: ++area.left; break;
        case EdgeTop: ++area.top; break;
        case EdgeRight: --area.right; break;
        default: --area.bottom; break;
        }
    }
    NColor top = ownTopColor.alpha != 0 ? ownTopColor : ScaleColor(drawer.GetColor(topColorIndex), topFillFactor);
    NColor bottom =
        ownBottomColor.alpha != 0 ? ownBottomColor : ScaleColor(drawer.GetColor(bottomColorIndex), bottomFillFactor);
    top.alpha = 255;
    bottom.alpha = 255;
    drawer.FillRectangleGradient(area, top, bottom, 2, NColorOp::Alphablend);
    NStatic::Paint(drawer);
}

namespace {

// The dark header variants: their own two colours, white text with borders of 8.
void PanelGradientDarkHeader(NPanelGradient& panel, NColor top, NColor bottom) {
    panel.ownTopColor = top;
    panel.ownBottomColor = bottom;
    panel.ChangeContent([](NContentData& data) {
        data.colorIndex = -1;
        data.explicitColor = NColor::FromRGBA(255, 255, 255);
        data.SetBorders(8, 8);
    });
}

}  // namespace

NPanelGradientBlack::NPanelGradientBlack(NControl* parent, const NString& id, const NSharedContent& initial)
    : NPanelGradient(parent, id, initial) {
    PanelGradientDarkHeader(*this, NColor::FromRGBA(64, 64, 64), NColor::FromRGBA(0, 0, 0));
}

NPanelGradientRed::NPanelGradientRed(NControl* parent, const NString& id, const NSharedContent& initial)
    : NPanelGradient(parent, id, initial) {
    PanelGradientDarkHeader(*this, NColor::FromRGBA(160, 32, 32), NColor::FromRGBA(64, 0, 0));
}
