#pragma once
// NPanelGradient: a static content on a vertical gradient from a top to a bottom colour, with optional
// one-pixel lines along its edges. NPanelGradientBlack: the same from dark grey to black; NPanelGradientRed:
// from red to dark red, for headers that warn.

#include <cstdint>

#include "controls/content/NStatic.h"

class NPanelGradient : public NStatic {
public:
    // Edge indexes, in the order of edgeColorIndex and of the line factors.
    static constexpr int32_t EdgeLeft = 0;
    static constexpr int32_t EdgeRight = 1;
    static constexpr int32_t EdgeTop = 2;
    static constexpr int32_t EdgeBottom = 3;

    // Not a tab stop, passive, the style's default size, control type nobackground, layout ratios 100.
    NPanelGradient(NControl* parent, const NString& id, const NSharedContent& initial = NSharedContent());

    // The link cursor while the control is not passive, else the base's answer.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;
    // A left press posts the changed event (a passive panel gets none) and is left unhandled; other
    // events go to the base.
    int32_t OnEvent(NSystemEvent* event) override;
    // Over the full layout area: the edge lines that have a colour (left, top, right, bottom, each
    // narrowing the area by one pixel), the gradient over what remains, then the content.
    void Paint(NDrawer& drawer) override;

    // A style colour with blue, green and red multiplied by factor (truncated, at most 255); alpha kept.
    static NColor ScaleColor(NColor colour, float factor) noexcept;

    // Also known as the start and end colour indices, colours and brightness factors (top is the start, bottom
    // the end); edgeColorIndex and edgeFactor are the left, right, top and bottom border ones.
    int32_t topColorIndex = 3;     // NStdColor; light
    int32_t bottomColorIndex = 4;  // dark
    NColor ownTopColor;            // used instead of the style colour when its alpha is not 0
    NColor ownBottomColor;
    int32_t edgeColorIndex[4] = {-1, -1, -1, -1};  // -1: no line
    float topFillFactor = 1.0f;
    float bottomFillFactor = 1.0f;
    float edgeFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class NPanelGradientBlack : public NPanelGradient {
public:
    // Opaque (64, 64, 64) to black, white content text, content borders of 8 both ways.
    NPanelGradientBlack(NControl* parent, const NString& id, const NSharedContent& initial = NSharedContent());
};

class NPanelGradientRed : public NPanelGradient {
public:
    // Opaque (160, 32, 32) to (64, 0, 0), white content text, content borders of 8 both ways.
    NPanelGradientRed(NControl* parent, const NString& id, const NSharedContent& initial = NSharedContent());
};
