#include <algorithm>

#include "gui/control/NControl.h"
#include "gui/style/NRenderer.h"
#include "gui/style/NStyle.h"

// The overlay pass of painting, which runs over the whole tree after every control painted its area.

uint8_t NControl::GetOverlayState() { return 0; }

void NControl::PaintOverlays() {
    if (!IsVisibleOnScreen()) return;
    if (paintPending != 0) {
        // The pass takes the area over: a later pass that does not paint the control leaves it alone.
        const NRect painted = paintRect;
        paintRect = NRect();
        paintPending = 0;
        const NRect area{std::max(painted.left, clipRect.left - windowX), std::max(painted.top, clipRect.top - windowY),
                         std::min(painted.right, clipRect.right - windowX),
                         std::min(painted.bottom, clipRect.bottom - windowY)};
        if (!painted.IsEmpty() && !clipRect.IsEmpty() && !area.IsEmpty())
            if (NStyle* s = GetStyle())
                if (NRenderer* renderer = s->GetRenderer()) renderer->PaintOverlay(this, area);
    }
    // By index: a callback of a sub-control may change the list.
    for (int32_t i = 0; i < children.Count(); ++i) children[i]->PaintOverlays();
    NOnNotifyParams params;
    params.sender = this;
    paintedCallbacks.Call(params);
}
