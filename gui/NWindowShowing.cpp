#include "gui/NControl.h"
#include "gui/NStyle.h"
#include "gui/NWindowSystem.h"
#include "gui/NWindows.h"

// Showing, modal loops and closing of top-level windows, and their preparation.

void NControl::Show(NControl* owner) {
    NControl* window = topWindow;
    if (owner != nullptr) window->SetOwnerWindow(owner);
    {
        auto hold = window->LockExclusive();
        window->SetFlag(NControlFlag::WindowShown);
        window->SetFlag(NControlFlag::Visible);
    }
    NWindow::PrepareToShow(window);
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->ShowNativeWindow(window);
}

int32_t NControl::ShowModal(NControl* owner) {
    NControl* window = topWindow;
    window->modalResult = 0;
    window->SetFlag(NControlFlag::ShownModally);
    Show(owner);
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->RunModal(window);
    window->SetFlag(NControlFlag::ShownModally, false);
    return window->modalResult;
}

void NWindow::Close(NControl* window, int32_t result) {
    auto hold = window->LockExclusive();
    window->modalResult = result;
    if (window->GetFlag(NControlFlag::ShownModally)) {
        if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->EndModal(window, result);
        return;
    }
    DoClose(window);
}

void NWindow::DoClose(NControl* window) {
    for (NControl* child : window->GetOwnedWindows()) DoClose(child);
    {
        auto hold = window->LockExclusive();
        if (!window->GetFlag(NControlFlag::WindowShown)) return;
        window->SetFlag(NControlFlag::WindowShown, false);
    }
    if (NWindowSystem* windowSystem = GetWindowSystem())
        if (window->GetFlag(NControlFlag::HasNativeWindow)) windowSystem->HideNativeWindow(window);
    window->FireClosed();
}

void NWindow::PrepareToShow(NControl* window) {
    auto hold = window->LockExclusive();
    window->InvalidateLayoutTree();
    window->RebuildTabOrder();
    window->SetFlag(NControlFlag::Prepared);
}

NControl* NWindow::GetBlockingModalWindow(NControl* window) {
    auto hold = window->LockShared();
    NControl* top = window->topWindow;
    while (top->ownerWindow != nullptr && !top->GetFlag(NControlFlag::ShownModally)) top = top->ownerWindow;
    NControl* found = nullptr;
    for (NControl* owned : top->ownedWindows) {
        if (owned->GetFlag(NControlFlag::ShownModally) && owned->IsVisibleOnScreen()) {
            NControl* deeper = GetBlockingModalWindow(owned);
            found = deeper != nullptr ? deeper : owned;
            break;
        }
    }
    return found;
}

void NWindow::InitializeWindow(NControl* window, NControl* owner, const NString& title, bool appWindow, int32_t x,
                               int32_t y, int32_t width, int32_t height, int32_t flag) {
    if (!window->windowLock.Get()) window->windowLock.Set(new NERWLock, true);
    window->AdoptStyleOf(owner);
    if (window->controlType == NControlType::Control) window->controlType = NControlType::Window;
    if (window->captionType == NCaptionType::None) window->captionType = NCaptionType::Large;
    window->width = width;
    window->height = height;
    NWindowSystem* windowSystem = GetWindowSystem();
    if (windowSystem == nullptr) return;
    if (!windowSystem->CreateNativeWindow(window, title, appWindow, NVector2DT<int>{x, y},
                                          NVector2DT<int>{width, height}, flag))
        return;
    window->SetFlag(NControlFlag::HasNativeWindow);
    if (NWindows* root = NWindows::Root()) root->topLevelWindows.AddPointer(window);
}
