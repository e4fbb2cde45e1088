#include "gui/NControlContent.h"

#include "graphics/NDrawer.h"

void NControlContent::PaintBackground(NDrawer& drawer) {
    if (!GetFlag(NControlFlag::InvertBackground)) {
        NControl::PaintBackground(drawer);
        return;
    }
    const NColor shape = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    const uint32_t stateAlpha = drawer.GetStateAlpha() & 0xFFu;
    const NColor inverted{uint8_t(255 - shape.blue), uint8_t(255 - shape.green), uint8_t(255 - shape.red),
                          uint8_t(((shape.alpha + 1u) * stateAlpha) >> 8)};
    drawer.FillRectangle(NRect{0, 0, ShownWidth() - 1, ShownHeight() - 1}, inverted, NColorOp::Alphablend);
}
