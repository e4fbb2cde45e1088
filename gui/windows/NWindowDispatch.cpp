#include "gui/windows/NWindowDispatch.h"

#include <algorithm>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/control/NControl.h"
#include "gui/style/NRenderer.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"

namespace NWindowDispatch {
namespace {

NRect Intersect(const NRect& a, const NRect& b) {
    return NRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool IsBlocked(NControl* window) { return NWindow::GetBlockingModalWindow(window) != nullptr; }

// Whether candidate is control or one of its descendants; candidate is compared, never read.
bool InTree(const NControl* control, const NControl* candidate) {
    if (control == candidate) return true;
    for (const NControl* child : control->children)
        if (InTree(child, candidate)) return true;
    return false;
}

// Paints the controls of the tree that the pass marked (DistributePaintArea), each within its paint area,
// parents before their children. area (window coordinates) is what the control's parent shows: nothing of
// a control or its children outside it is painted.
// Also known as NControl::PaintInvalid.
void PaintTree(NControl* control, const NRect& area, NDrawerToNBitmap& drawer, NRenderer* renderer,
               const NRect& whole) {
    if (!control->GetFlag(NControlFlag::Visible)) return;
    const int32_t w = control->ShownWidth();
    const int32_t h = control->ShownHeight();
    if (w <= 0 || h <= 0) return;
    const NRect own{control->windowX, control->windowY, control->windowX + w - 1, control->windowY + h - 1};
    // A control laid out with a narrower visible part (a scroller's content) shows no more than that.
    const NRect shown = Intersect(Intersect(own, area), control->clipRect.IsEmpty() ? own : control->clipRect);
    if (shown.IsEmpty()) {
        control->paintPending = 0;
        return;
    }
    if (control->paintPending != 0) {
        const NRect& marked = control->paintRect;
        const NRect visible = Intersect(shown, NRect{marked.left + own.left, marked.top + own.top,
                                                     marked.right + own.left, marked.bottom + own.top});
        if (visible.IsEmpty()) {
            control->paintPending = 0;
        } else {
            // What this pass painted of the control, for the overlay pass.
            control->paintRect = NRect{visible.left - own.left, visible.top - own.top, visible.right - own.left,
                                       visible.bottom - own.top};
            if (renderer != nullptr) {
                renderer->PaintControl(control, control->paintRect);
            } else {
                drawer.SetClipRect(visible);
                NDrawer face(&drawer, own.left, own.top, w, h);
                control->PaintBackground(face);
                control->Paint(face);
                drawer.SetClipRect(whole);
            }
        }
    }
    for (NControl* child : control->children) PaintTree(child, shown, drawer, renderer, whole);
}

}  // namespace

int32_t DispatchMouseEvent(NControl* window, NSystemEvent& event, bool activating, bool windowHasFocus,
                           bool mouseEnabled, int64_t now) {
    if (!mouseEnabled || IsBlocked(window)) {
        // The press still activates the window through the system, and FocusGained passes that activation on to
        // the window that blocks it.
        window->UpdateMouseCursor();
        return 0;
    }
    if (!windowHasFocus) {
        bool activate = false;
        {
            auto hold = window->LockShared();
            NControl* under = window->ControlAtPoint(event.x, event.y);
            if (under != nullptr && under->GetFlag(NControlFlag::OpenPopup)) {
                // A menu bar whose sub-menu is open follows the mouse without the focus.
            } else if (activating || window->GetFlag(NControlFlag::PopupWindow)) {
                activate = true;
            } else {
                window->UpdateMouseCursor();
                return 0;
            }
        }
        if (activate) window->Activate();
    }
    // Clicks that arrive just after a window was hidden were meant for that window.
    if (event.type != NSystemEvent::MouseMove) {
        if (NWindows* root = NWindows::Root(); root != nullptr && root->hideTime != 0) {
            if (now < root->hideTime) return 1;
            root->hideTime = 0;
        }
    }
    return window->ProcessEvent(&event);
}

void FocusGained(NControl* window) {
    // A window that an open modal window blocks passes the activation on to that window.
    window->Activate();
    if (!window->IsNotBlockedByModal()) return;
    NSystemEvent event;
    event.type = NSystemEvent::Activation;
    event.flag = 1;
    window->ProcessEvent(&event);
}

void FocusLost(NControl* window, NControl* other) {
    NSystemEvent event;
    event.type = NSystemEvent::Activation;
    event.flag = 0;
    event.otherWindow = other;
    window->ProcessEvent(&event);
}

void CloseRequest(NControl* window) {
    // The system's close (the caption's close box, Alt+F4) asks the window first, as its own close button does:
    // a window that refuses, such as the setup window while its processing page runs, would otherwise have its
    // modal loop ended mid-run.
    if (!window->OnCloseRequest(nullptr)) return;
    if (!window->GetFlag(NControlFlag::ShownModally)) {
        NWindow::Cancel(window);
        return;
    }
    // A modal loop ends with the result it has (0 unless a close came first). A window shown without a loop has
    // none to end and stays open.
    if (window->GetFlag(NControlFlag::CancelByClosing)) return;
    if (NWindowSystem* system = NControl::GetWindowSystem()) system->EndModal(window, window->modalResult);
}

void TimerTick(NControl* control) { control->Redraw(); }

void InvalidateLater(NControl* window, NControl* control) {
    {
        auto hold = window->LockShared();
        if (!InTree(window, control)) return;
    }
    control->Invalidate();
}

void LimitSizingRect(const NControl* window, NRect& nativeRect) {
    // In 64 bits: the unbounded maximal size is the largest int32, and one more must not wrap.
    auto limit = [](int32_t start, int32_t end, int32_t minimal, int32_t maximal, bool resizable) {
        const int64_t cap = int64_t(resizable ? maximal : minimal) + 1;
        const int64_t extent = std::max(int64_t(minimal) + 1, std::min(cap, int64_t(end) - start));
        return static_cast<int32_t>(std::clamp<int64_t>(start + extent, INT32_MIN, INT32_MAX));
    };
    nativeRect.right = limit(nativeRect.left, nativeRect.right, window->minimalWidth, window->maximalWidth,
                             window->GetFlag(NControlFlag::ResizableHorizontally));
    nativeRect.bottom = limit(nativeRect.top, nativeRect.bottom, window->minimalHeight, window->maximalHeight,
                              window->GetFlag(NControlFlag::ResizableVertically));
}

void PaintWindow(NControl* window, NBitmap& backBuffer, NDrawerToNBitmap& drawer, const NRect& nativeUpdate,
                 bool systemBitmap) {
    if (nativeUpdate.right <= nativeUpdate.left && nativeUpdate.bottom <= nativeUpdate.top) return;
    auto hold = window->LockShared();
    const int32_t w = window->ShownWidth();
    const int32_t h = window->ShownHeight();
    if (w <= 0 || h <= 0) return;
    const NRect whole{0, 0, w - 1, h - 1};
    const NRect area{nativeUpdate.left, nativeUpdate.top, nativeUpdate.right - 1, nativeUpdate.bottom - 1};
    if (backBuffer.Size().x != w || backBuffer.Size().y != h) {
        backBuffer.Resize(NVector2DT<int>{w, h}, systemBitmap);
        // A new buffer holds nothing yet: the whole window becomes the window's pending area. Painting only the
        // window's background into it would leave blank every control that has no pending area of its own.
        window->InvalidateWholeArea();
    }
    drawer.bitmap = &backBuffer;
    drawer.SetClipRect(whole);
    // The controls' pending areas become this pass's paint areas. The area the system asks for joins them:
    // it holds every area a control asked for, and also what the system itself wants painted (a window
    // shown, sized or uncovered, an area marked by the system alone), which no control's area records.
    const NRect given = Intersect(area, whole);
    window->DistributePaintArea(&given);
    // A window that paints overlays over whole controls draws everything in the overlay pass.
    if (!window->GetFlag(NControlFlag::PaintsOverlaysWhole)) {
        NStyle* style = window->GetStyle();
        PaintTree(window, whole, drawer, style != nullptr ? style->GetRenderer() : nullptr, whole);
        drawer.SetClipRect(whole);
    }
    window->PaintOverlays();
    drawer.SetClipRect(whole);
}

void CaptureWindow(NControl* window, const NBitmap* backBuffer, NBitmap& bitmap) {
    window->Invalidate();
    window->UpdateWindow();
    bitmap.Free();
    if (backBuffer == nullptr || backBuffer->Size().x <= 0) return;
    bitmap.CopyFrom(*backBuffer);
    if (NColor* palette = bitmap.Palette()) {
        for (int32_t i = 0; i < 256; ++i) palette[i].alpha = 255;
    } else if (NColor* pixels = bitmap.Pixels()) {
        const int64_t count = int64_t(bitmap.Size().x) * bitmap.Size().y;
        for (int64_t i = 0; i < count; ++i) pixels[i].alpha = 255;
    }
}

NDrawerToNBitmap* WholeBufferDrawer(NDrawerToNBitmap& drawer) {
    drawer.SetClipRect(NRect{0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1});
    return &drawer;
}

}  // namespace NWindowDispatch
