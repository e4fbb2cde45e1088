#include <algorithm>

#include "core/threads/NLock.h"
#include "gui/control/NControl.h"
#include "gui/style/NRenderer.h"
#include "gui/style/NStyle.h"

// The invalid areas the controls collect between paint passes, their hand-out to the paint pass, and the
// overlay pass of painting, which runs over the whole tree after every control painted its area.

namespace {

// Guards every control's pending invalid area and paint area: controls are invalidated from any thread
// that holds their window's lock, shared, while the paint pass hands the areas out on the GUI thread.
// Taken after the window lock, never before it.
NLock& PaintLock() {
    static NLock lock;
    return lock;
}

// Forgets what the control and the controls below it were to paint: a hidden control takes no part in the
// pass, and an area left pending would swallow its next invalidation.
void ClearPaintAreas(NControl& control) noexcept {
    control.repaintRect = NRect();
    control.paintRect = NRect();
    control.repaintPending = 0;
    control.paintPending = 0;
    for (NControl* child : control.children) ClearPaintAreas(*child);
}

}  // namespace

bool NControl::AddToInvalidArea(const NRect& rect) {
    if (rect.IsEmpty() || topWindow->GetFlag(NControlFlag::PaintingSuspended)) return false;
    NSynchronizerHolder paint(&PaintLock());
    NStyle* s = GetStyle();
    NRenderer* renderer = s != nullptr ? s->GetRenderer() : nullptr;
    return renderer != nullptr ? renderer->InvalidateRect(this, rect) : AddRepaintRect(rect);
}

void NControl::InvalidateWholeArea() {
    auto hold = LockShared();
    const int32_t w = ShownWidth();
    const int32_t h = ShownHeight();
    if (w < 1 || h < 1) return;
    AddToInvalidArea(NRect{0, 0, w - 1, h - 1});
}

void NControl::DistributePaintArea(const NRect* rect) {
    auto hold = LockShared();
    if (topWindow->GetFlag(NControlFlag::PaintingSuspended)) return;
    NSynchronizerHolder paint(&PaintLock());
    paintPending = repaintPending;
    paintRect = repaintRect;
    if (rect != nullptr) {
        paintPending = 1;
        paintRect = repaintRect.United(*rect);
    }
    for (NControl* child : children) {
        if (!child->IsVisibleOnScreen()) {
            ClearPaintAreas(*child);
            continue;
        }
        // The child's rectangle in this control, cut to this control's paint area, in the child's coordinates.
        const int32_t dx = child->windowX - windowX;
        const int32_t dy = child->windowY - windowY;
        const NRect part{std::max(paintRect.left, dx), std::max(paintRect.top, dy),
                         std::min(paintRect.right, dx + child->ShownWidth() - 1),
                         std::min(paintRect.bottom, dy + child->ShownHeight() - 1)};
        if (part.IsEmpty()) {
            child->DistributePaintArea(nullptr);
        } else {
            const NRect own{part.left - dx, part.top - dy, part.right - dx, part.bottom - dy};
            child->DistributePaintArea(&own);
        }
    }
    repaintPending = 0;
    repaintRect = NRect();
}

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
