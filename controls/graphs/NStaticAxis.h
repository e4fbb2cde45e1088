#pragma once
// NStaticAxis: a passive control that paints a scale (an NAxisRenderer) beside meters and editors: the
// labels the layout keeps and, optionally, a short tick mark at each. Horizontal when the client area is
// wider than tall, vertical otherwise; the labels of a vertical axis face the meters (right-aligned) unless
// the axis is mirrored, which also moves the tick marks to the top or left edge.

#include <cstdint>

#include "controls/graphs/NAxisRenderer.h"
#include "gui/control/NControl.h"

class NStaticAxis : public NControl {
public:
    // The renderer stays the owner's and must outlive the control; null paints nothing. Not a tab stop,
    // passive, control type static, minimal client size 12 x 12, the small font, the style's default size.
    NStaticAxis(NControl* parent, const NString& id, NAxisRenderer* renderer);

    // The renderer's widest and tallest label (0 and 0 without a renderer or a style to measure with).
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;

    void Paint(NDrawer& drawer) override;

    NAxisRenderer* renderer;  // not owned
    NAxisSettings settings;
};
