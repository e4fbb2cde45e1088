// Small window queries of the control base that the caption buttons and frame drags build on.

#include <algorithm>

#include "gui/control/NControl.h"
#include "gui/windows/NWindowSystem.h"

bool NControl::IsWindowMaximized() const {
    auto hold = LockShared();
    bool maximized = false;
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->IsMaximized(topWindow, maximized);
    return maximized;
}

void NControl::SetWindowRect(const NRect& rect) {
    auto hold = LockShared();
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetRect(topWindow, rect);
}

namespace {

void DrawFrame(NControl* control, const NRect& frame, int32_t flag) {
    auto hold = control->LockShared();
    if (NWindowSystem* windowSystem = NControl::GetWindowSystem())
        windowSystem->DrawDragFrame(control, frame.left, frame.top, frame.right - frame.left + 1,
                                    frame.bottom - frame.top + 1, flag);
}

}  // namespace

void NControl::DrawDragFrame() { DrawFrame(this, dragRect_, 0); }

void NControl::DrawDragFrameEx() { DrawFrame(this, dragRect_, 1); }

bool NWindow::IsOwnerChainUnblocked(NControl* control) {
    auto hold = control->LockExclusive();
    // A modal window shown for one of the walked windows blocks its owner, which is how the walk gets
    // there: only a block from outside the walk counts.
    NControl* walked[64];
    int32_t count = 0;
    for (NControl* window = control->topWindow; window != nullptr && count < 64;) {
        walked[count++] = window;
        if (NControl* blocking = GetBlockingModalWindow(window))
            if (std::find(walked, walked + count, blocking) == walked + count) return false;
        const bool shownForOwner = window->GetFlag(NControlFlag::ShownModally) && window->ownerWindow != nullptr;
        window = shownForOwner ? window->ownerWindow : nullptr;
    }
    return true;
}
