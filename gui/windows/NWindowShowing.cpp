#include <algorithm>
#include <cstdint>

#include "core/NException.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowPreparation.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"

// Showing top-level windows (with or without a modal loop), closing them, the blocking of owners by open
// modal windows, the caption double click, and the preparation of a window before it is shown.

namespace {

NStateFileLoader stateFileLoader = nullptr;
NStateFileSaver stateFileSaver = nullptr;

NControl* const keepOwner = reinterpret_cast<NControl*>(~uintptr_t(0));

bool IsNativelyVisible(NControl* window) {
    NWindowSystem* windowSystem = NControl::GetWindowSystem();
    if (windowSystem == nullptr || !window->GetFlag(NControlFlag::HasNativeWindow))
        return window->GetFlag(NControlFlag::WindowShown) && window->GetFlag(NControlFlag::Visible);
    bool visible = false;
    windowSystem->IsVisible(window, visible);
    return visible;
}

// Shows a top-level window and then every window it owns that was shown with it (the window's ShowWindow).
// A window already shown is prepared again too: that is what refreshing a top-level window does.
void ShowWindowTree(NControl* window) {
    {
        auto hold = window->LockExclusive();
        window->SetFlag(NControlFlag::Visible);
        // The native window may have been moved or sized meanwhile (maximized and restored, placed by the
        // system) without the window hearing of it: it takes the native rectangle, quietly, as the
        // preparation below lays it out and paints it anyway.
        const RestoreWindowShownFlag quiet(window);
        NWindow::TakeNativeRect(window, true);
    }
    NWindow::PrepareToShow(window);
    {
        auto hold = window->LockExclusive();
        // From the ring's last control: a walk from the window would end on the window itself when no control
        // can take the focus, and a window given the focus is activated, which a window shown this way must
        // not be (it would take the user's input from the window in front).
        if (window->focusedControl == nullptr)
            if (NControl* last = window->previousInTab) {
                auto lastHold = last->LockExclusive();
                if (NControl* found = last->FindNextFocusable()) found->SetFocus();
            }
    }
    if (NWindowSystem* windowSystem = NControl::GetWindowSystem())
        if (window->GetFlag(NControlFlag::HasNativeWindow)) windowSystem->ShowNativeWindow(window);
    auto hold = window->LockShared();
    // The mark of an owned window shown with its owner is its shown flag, which closing clears: a window the
    // user closed would otherwise come back each time its owner is shown.
    for (int32_t i = 0; i < window->ownedWindows.Count(); ++i) {
        NControl* child = window->ownedWindows[i];
        if (child->GetFlag(NControlFlag::WindowShown) && !IsNativelyVisible(child)) ShowWindowTree(child);
    }
}

// A closing window keeps its state unless it was cancelled and saves only what was confirmed.
void SaveStateOnClose(NControl* window) {
    if (stateFileSaver == nullptr || !window->GetFlag(NControlFlag::SaveStateAutomatically)) return;
    const int32_t result = window->modalResult;
    if (window->GetFlag(NControlFlag::SaveOnlyWhenConfirmed) && result != 0 && result != 1) return;
    stateFileSaver(window);
}

// Hides the native window, then marks the window not visible.
void HideWindow(NControl* window) {
    {
        auto hold = window->LockExclusive();
        // A capture held in the closing window ends with it: a child left captured would take the mouse
        // events of the window's next showing, before the pointer ever pressed it, and a capture the window
        // took itself (a press on its own background, a frame drag) would keep the mouse from every other
        // window while this one is off the screen. A capture another window holds is left alone: the system's
        // release is not per window, and a pop-up closing on its timer would end a drag in the main window.
        const bool heldByWindow = window->GetFlag(NControlFlag::LeftButtonHeld) ||
                                  window->GetFlag(NControlFlag::RightButtonHeld) ||
                                  window->GetFlag(NControlFlag::MiddleButtonHeld) ||
                                  window->GetFlag(NControlFlag::BeingMoved) || window->resizeDrag != 0;
        if (window->capturedChild != nullptr || heldByWindow) {
            for (NControl* c = window; c != nullptr;) {
                NControl* next = c->capturedChild;
                c->capturedChild = nullptr;
                c = next;
            }
            if (NWindowSystem* windowSystem = NControl::GetWindowSystem()) windowSystem->SetMouseCapture(window, false);
            // The press or drag ends with the capture: no release reaches a hidden window to end it later.
            for (NControlFlag held :
                 {NControlFlag::LeftButtonHeld, NControlFlag::RightButtonHeld, NControlFlag::MiddleButtonHeld,
                  NControlFlag::BeingMoved, NControlFlag::MouseTrackingOff})
                window->SetFlag(held, false);
            window->resizeDrag = 0;
        }
    }
    if (NWindowSystem* windowSystem = NControl::GetWindowSystem())
        if (window->GetFlag(NControlFlag::HasNativeWindow)) windowSystem->HideNativeWindow(window);
    auto hold = window->LockExclusive();
    window->SetFlag(NControlFlag::Visible, false);
}

// An owned window closing with its owner. One in its own modal loop stops blocking by ending that loop, and
// the loop's end closes it as every modal window is closed. Closed here as well, it would stay in its loop
// off the screen, the code that showed it waiting for a window nobody can reach, and the loop's end would
// save it and tell its controls they are hidden a second time. What it owns is closed first the same way:
// a dialog it showed runs the inner loop, and its own loop ends only after that one.
void CloseOwnedWindow(NControl* owned) {
    auto hold = owned->LockExclusive();
    if (owned->GetFlag(NControlFlag::ShownModally) && !owned->GetFlag(NControlFlag::CancelByClosing))
        if (NWindowSystem* windowSystem = NControl::GetWindowSystem()) {
            for (int32_t i = 0; i < owned->ownedWindows.Count(); ++i) CloseOwnedWindow(owned->ownedWindows[i]);
            windowSystem->EndModal(owned, owned->modalResult);
            return;
        }
    NWindow::DoClose(owned);
}

// The first steps of both show operations: owner, flags, showing and activation.
void BeginShow(NControl* window, NControl* owner, bool cancelByClosing) {
    const bool closesOnFocusLoss = window->GetFlag(NControlFlag::ClosesOnFocusLoss);
    {
        auto hold = window->LockExclusive();
        NControl* newOwner = owner == keepOwner ? window->ownerWindow : (owner != nullptr ? owner->topWindow : nullptr);
        if (newOwner != window->ownerWindow) window->SetOwnerWindow(newOwner);
        window->SetFlag(NControlFlag::ShownModally);
        window->SetFlag(NControlFlag::CancelByClosing, cancelByClosing);
        window->SetFlag(NControlFlag::ClosesOnFocusLoss, false);
        window->modalResult = 0;
    }
    auto hold = window->LockShared();
    ShowWindowTree(window);
    window->Activate();
    if (closesOnFocusLoss) window->SetFlag(NControlFlag::ClosesOnFocusLoss);
}

}  // namespace

void NWindow::CenterInWorkArea(NControl* window) {
    auto hold = window->LockShared();
    NWindowSystem* windowSystem = GetWindowSystem();
    if (windowSystem == nullptr || !window->GetFlag(NControlFlag::HasNativeWindow)) return;
    // Windows are made at 0, 0: their own place says nothing of where the user works, their owner's does.
    const NRect area = GetMonitorWorkArea(window->ownerWindow);
    const int32_t x = static_cast<int32_t>((int64_t(area.left) + area.right) / 2 - window->ShownWidth() / 2);
    const int32_t y = static_cast<int32_t>((int64_t(area.top) + area.bottom) / 2 - window->ShownHeight() / 2);
    windowSystem->SetPosition(window, NVector2DT<int>{x, y});
}

void NWindow::TakeNativeRect(NControl* window, bool apply) {
    // Exclusive, not shared: the window's position and size change here, and every change of a control's
    // state holds its window's lock exclusively.
    auto hold = window->LockExclusive();
    NWindowSystem* windowSystem = GetWindowSystem();
    if (windowSystem == nullptr || !window->GetFlag(NControlFlag::HasNativeWindow)) return;
    // A minimized window's native rectangle is its icon's place, not the window's: it is kept until the
    // window comes back.
    bool minimized = false;
    windowSystem->IsMinimized(window, minimized);
    if (minimized) return;
    NRect rect;
    windowSystem->GetRect(rect, window);
    if (rect.IsEmpty()) return;
    window->x = rect.left;
    window->y = rect.top;
    if (!apply) return;
    const int32_t w = rect.right - rect.left + 1;
    const int32_t h = rect.bottom - rect.top + 1;
    if (window->GetFlag(NControlFlag::Collapsed)) {
        // A collapsed window's native size is its collapsed size; its own size waits for it to expand.
        if (window->collapsedWidth == w && window->collapsedHeight == h) return;
        window->collapsedWidth = w;
        window->collapsedHeight = h;
    } else {
        window->SetSize(std::max(w, window->minimalWidth), std::max(h, window->minimalHeight));
    }
    window->Refresh();
}

void NSetStateFileLoader(NStateFileLoader loader) noexcept { stateFileLoader = loader; }

void NSetStateFileSaver(NStateFileSaver saver) noexcept { stateFileSaver = saver; }

NControl* const NWindow::KeepOwner = keepOwner;

int32_t NControl::ShowModal(NControl* owner) {
    NControl* window = topWindow;
    BeginShow(window, owner, false);
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->RunModal(window);
    {
        // One exclusive hold from the end of the modal state to the hidden window: a Close from another thread
        // that came in between would find a visible window that is no longer modal and close it there, its
        // native hide waiting for this thread while this thread waits for the lock.
        auto hold = window->LockExclusive();
        window->SetFlag(NControlFlag::ShownModally, false);
        window->SetFlag(NControlFlag::WindowShown, false);
        // Closed as every window is: its state is kept (first, as in DoClose, so that what its owned windows'
        // closing does to it is not stored), then what it showed goes, or a window shown from the dialog would
        // stay open and keep blocking the dialog's owner.
        SaveStateOnClose(window);
        for (int32_t i = 0; i < window->ownedWindows.Count(); ++i) NWindow::DoClose(window->ownedWindows[i]);
        // Hidden first, then told: a handler of the hidden event finds the window already off the screen.
        HideWindow(window);
        window->SendHideEvent();
        if (NControl* ownerWindow = window->ownerWindow) {
            ownerWindow->modalResult = 0;
            ownerWindow->Activate();
        }
    }
    return window->modalResult;
}

void NControl::Show(NControl* owner) { BeginShow(topWindow, owner, true); }

void NControl::ShowWindow() {
    NControl* window = topWindow;
    auto hold = window->LockExclusive();
    ShowWindowTree(window);
}

void NWindow::ShowNow(NControl* window) {
    NControl* top = window->topWindow;
    auto hold = top->LockExclusive();
    top->Show(keepOwner);
    top->Activate();
    top->UpdateWindow();
}

void NWindow::Close(NControl* window, int32_t result) {
    auto hold = window->LockExclusive();
    if (!window->GetFlag(NControlFlag::ShownModally)) {
        DoClose(window);
    } else if (window->GetFlag(NControlFlag::CancelByClosing)) {
        window->modalResult = result;
        DoClose(window);
    } else if (NWindowSystem* windowSystem = GetWindowSystem()) {
        windowSystem->EndModal(window, result);
    }
}

void NWindow::DoClose(NControl* window) {
    auto hold = window->LockExclusive();
    // A window already off the screen was closed before (or never shown): closing it again would write its
    // state once more and tell its controls a second time that they are hidden. What it owns is closed all
    // the same.
    const bool shown = IsNativelyVisible(window);
    // The state is kept before what it owns closes: an owned window's closing may move or size its owner,
    // and the file would then lose the placement the user left for one nobody chose.
    if (shown) SaveStateOnClose(window);
    // Closing an owned window leaves it in this list.
    for (int32_t i = 0; i < window->ownedWindows.Count(); ++i) CloseOwnedWindow(window->ownedWindows[i]);
    // A window shown without a loop stops blocking its owners once it is closed.
    if (window->GetFlag(NControlFlag::CancelByClosing)) {
        window->SetFlag(NControlFlag::ShownModally, false);
        window->SetFlag(NControlFlag::CancelByClosing, false);
    }
    if (!shown) return;
    // Hidden first, then told, as at the end of a modal loop.
    HideWindow(window);
    window->SendHideEvent();
    window->SetFlag(NControlFlag::WindowShown, false);
    if (window->ownerWindow != nullptr) window->ownerWindow->Activate();
    window->FireClosed();
}

NControl* NWindow::FindShownModalWindow(NControl* window) {
    // Each window has a lock of its own: its owned list and flags are read under it.
    auto hold = window->LockShared();
    for (NControl* owned : window->ownedWindows) {
        {
            auto ownedHold = owned->LockShared();
            if (owned->GetFlag(NControlFlag::ShownModally) && owned->IsVisibleOnScreen()) return owned;
        }
        if (NControl* deeper = FindShownModalWindow(owned)) return deeper;
    }
    return nullptr;
}

NControl* NWindow::FindInnermostModalWindow(NControl* window) {
    NControl* found = nullptr;
    for (NControl* from = window; NControl* next = FindShownModalWindow(from); from = next) found = next;
    return found;
}

NControl* NWindow::GetBlockingModalWindow(NControl* window) {
    NControl* top = nullptr;
    {
        auto hold = window->LockShared();
        top = window->topWindow;
    }
    // Each window's flags and owner link are read under its own lock.
    for (;;) {
        auto hold = top->LockShared();
        if (top->GetFlag(NControlFlag::ShownModally) || top->ownerWindow == nullptr) break;
        top = top->ownerWindow;
    }
    return FindInnermostModalWindow(top);
}

void NWindow::OnCaptionDoubleClick(NEventTarget*, NOnClickParams* params) {
    auto* clicked = dynamic_cast<NControl*>(params->sender);
    NControl* target = clicked != nullptr ? clicked->parent : nullptr;
    if (target == nullptr) return;
    if (target->GetFlag(NControlFlag::Collapsable)) {
        target->ToggleCollapsed();
    } else if (target->parent == nullptr && (target->captionFlags & 2) != 0) {
        target->ToggleMaximize();
    }
}

void NWindow::PrepareToShow(NControl* w) {
    NControl* top = w->topWindow;
    auto hold = w->LockExclusive();
    // Nothing of the preparation is drawn until the tree is settled. A step that throws leaves the flag
    // as it was, or the window would never paint again.
    const bool wasShown = top->GetFlag(NControlFlag::WindowShown);
    top->SetFlag(NControlFlag::WindowShown, false);
    bool loadedNow = false;
    try {
        if (w->GetFlag(NControlFlag::SaveStateAutomatically) && !w->GetFlag(NControlFlag::StateLoaded)) {
            if (stateFileLoader != nullptr) stateFileLoader(w);
            w->SetFlag(NControlFlag::StateLoaded);
            loadedNow = true;
        }
        NStyle* style = w->GetStyle();
        if (w->GetFlag(NControlFlag::Collapsed) && style != nullptr)
            style->GetCollapsedSize(w, w->collapsedWidth, w->collapsedHeight);
        w->RebuildTabOrder();
        if (w->GetFlag(NControlFlag::AdaptSizesOnShow)) {
            w->AdaptSizes();
            w->SetFlag(NControlFlag::AdaptSizesOnShow, false);
        }
        if (w->GetFlag(NControlFlag::DetectMinimalSize) && !w->GetFlag(NControlFlag::MinimalSizeDetected)) {
            w->ApplyStyleDefaultSizes();
            w->UpdateMinimalSize();
            w->SetFlag(NControlFlag::MinimalSizeDetected);
            const uint8_t overlay = w->GetOverlayState();
            w->SetFlag(NControlFlag::OverlayState0, (overlay & 1) != 0);
            w->SetFlag(NControlFlag::OverlayState1, (overlay & 2) != 0);
        }
    } catch (...) {
        top->SetFlag(NControlFlag::WindowShown, wasShown);
        throw;
    }
    top->SetFlag(NControlFlag::WindowShown);
    if (w->parent == nullptr && w->windowShape == nullptr) {
        if (NStyle* style = w->GetStyle()) {
            NAlphaMask mask;
            style->GetWindowShape(w, mask);
            NWindowSystem* windowSystem = GetWindowSystem();
            if (!mask.IsEmpty() && windowSystem != nullptr && w->GetFlag(NControlFlag::HasNativeWindow))
                windowSystem->SetShape(w, &mask);
        }
        if (NWindowSystem* windowSystem = GetWindowSystem())
            if (w->GetFlag(NControlFlag::HasNativeWindow)) windowSystem->PrepareNativeWindow(w);
    }
    w->InvalidateLayoutTree();
    if (w->GetFlag(NControlFlag::MoveToScreenCentre)) {
        if (!(loadedNow && w->GetFlag(NControlFlag::PlacementRestored))) CenterInWorkArea(w);
        w->SetFlag(NControlFlag::MoveToScreenCentre, false);
    }
    w->SetFlag(NControlFlag::Prepared);
    w->Invalidate();
    w->UpdateMouseCursor();
}

void NWindow::InitializeWindow(NControl* window, NControl* owner, const NString& title, bool appWindow, int32_t x,
                               int32_t y, int32_t width, int32_t height, int32_t flag) {
    if (!window->windowLock.Get()) window->windowLock.Set(new NERWLock, true);
    // A window takes its owner's own style; an owner painting with the default style passes nothing on.
    NControl* ownerWindow = owner != nullptr ? owner->topWindow : nullptr;
    if (ownerWindow != nullptr && ownerWindow->style != nullptr) window->SetStyle(ownerWindow->style);
    window->topWindow = window;
    window->SetFlag(NControlFlag::Movable);
    window->SetFlag(NControlFlag::ResizableHorizontally);
    window->SetFlag(NControlFlag::ResizableVertically);
    switch (window->controlType) {
    case NControlType::Empty:
    case NControlType::NoBackground:
    case NControlType::Control: window->controlType = NControlType::Window; break;
    default: break;
    }
    if (window->captionType == NCaptionType::None) window->captionType = NCaptionType::Large;
    window->x = x;
    window->y = y;
    NStyle* style = window->GetStyle();
    window->width = std::max<int32_t>(1, style != nullptr ? style->ScaleX(width) : width);
    window->height = std::max<int32_t>(1, style != nullptr ? style->ScaleY(height) : height);
    auto hold = window->LockExclusive();
    window->SetFlag(NControlFlag::TabStop, false);
    window->SetFlag(NControlFlag::ShownModally, false);
    window->caption = title;
    window->ReleaseCaptionContent();
    if (NWindowSystem* windowSystem = GetWindowSystem()) {
        if (windowSystem->CreateNativeWindow(window, title, appWindow, NVector2DT<int>{x, y},
                                             NVector2DT<int>{window->width, window->height}, flag))
            window->SetFlag(NControlFlag::HasNativeWindow);
    }
    if (ownerWindow != nullptr) window->SetOwnerWindow(ownerWindow);
    if (NWindows* root = NWindows::Root()) root->topLevelWindows.AddPointer(window);
    // Window events that no child takes reach the window itself first.
    window->RegisterDefaultControl();
}
