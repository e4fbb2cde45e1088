#pragma once
// NColorBox: a solid colour swatch: a style colour (or a colour of its own), optionally with rounded
// corners and an inset, painted at the control's state alpha. It shows no content and takes no input.

#include <cstdint>

#include "gui/control/NControl.h"

class NColorBox : public NControl {
public:
    // Not a tab stop, passive, control type nobackground, the style's default size.
    NColorBox(NControl* parent, const NString& id);

    // 1 x 1.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // Fills the client rectangle less the inset on every side: the style colour of colorIndex with its
    // alpha scaled by colorAlpha, or ownColor when colorAlpha is 0; the alpha is then scaled by the
    // drawer's state alpha. A radius above 0 rounds the corners.
    void Paint(NDrawer& drawer) override;

    int32_t colorIndex = 1;  // NStdColor; shape
    uint8_t colorAlpha = 255;
    NColor ownColor;
    int32_t cornerRadius = 0;
    int32_t inset = 0;
};
