#include "controls/content/NColorBox.h"

#include "graphics/drawing/NDrawer.h"

NColorBox::NColorBox(NControl* parent, const NString& id) : NControl(parent, id) {
    SetFlag(NControlFlag::TabStop, false);
    SetFlag(NControlFlag::Passive);
    controlType = NControlType::NoBackground;
    ApplyStyleDefaultSize();
}

void NColorBox::GetMinimalContentSize(int32_t& w, int32_t& h) {
    w = 1;
    h = 1;
}

void NColorBox::Paint(NDrawer& drawer) {
    repaintPending = 0;
    const NRect rect{clientRect.left + inset, clientRect.top + inset, clientRect.right - inset,
                     clientRect.bottom - inset};
    NColor colour = ownColor;
    if (colorAlpha != 0) {
        colour = drawer.GetColor(colorIndex);
        colour.alpha = static_cast<uint8_t>(((colour.alpha + 1u) * colorAlpha) >> 8);
    }
    colour.alpha = static_cast<uint8_t>(((colour.alpha + 1u) * (drawer.GetStateAlpha() & 0xFFu)) >> 8);
    if (cornerRadius == 0)
        drawer.FillRectangle(rect, colour, NColorOp::Alphablend);
    else
        drawer.FillRoundRectangle(rect, cornerRadius, colour, NColorOp::Alphablend);
}
