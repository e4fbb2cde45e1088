#include "gui/NControl.h"
#include "gui/NStyle.h"
#include "gui/NWindowSystem.h"

// The base routing of window-system events through a control tree, and collapsing. Controls with their
// own input handling build on these through OnEvent and the style's PreprocessEvent.

int32_t NControl::ProcessEvent(NSystemEvent* event) {
    if (NStyle* s = GetStyle(); s != nullptr && s->PreprocessEvent(this, event) != 0) return 1;
    if (parent == nullptr && PreprocessWindowEvent(event) != 0) return 1;
    const uint32_t type = event->type;
    if (type <= NSystemEvent::Wheel) {
        NControl* child = nullptr;
        {
            auto hold = LockShared();
            child = capturedChild;
        }
        if (child == nullptr) {
            UpdateMouseOver(event->x, event->y);
            auto hold = LockShared();
            child = ControlFromPoint(event->x, event->y);
        }
        if (child != nullptr)
            if (int32_t used = child->ProcessEvent(event)) return used;
        if (parent == nullptr && OnFrameMouseDown(event)) return 1;
        return OnEvent(event);
    }
    if (type == NSystemEvent::KeyDown || type == NSystemEvent::KeyUp || type == NSystemEvent::Character) {
        NControl* focused = nullptr;
        {
            auto hold = LockShared();
            focused = parent == nullptr ? focusedControl : nullptr;
        }
        if (focused != nullptr && focused != this)
            if (int32_t used = focused->OnEvent(event)) return used;
    }
    if (int32_t used = OnEvent(event)) return used;
    return parent == nullptr ? OfferUnhandled(event) : 0;
}

int32_t NControl::OfferUnhandled(NSystemEvent* event) {
    // A copy: a default control's reaction may close the window or change its list.
    NList<NControl*> offered;
    {
        auto hold = LockShared();
        offered = defaultControls;
    }
    for (NControl* control : offered)
        if (int32_t used = control->OnUnhandledEvent(event)) return used;
    return 0;
}

void NControl::SetCollapsed(bool collapsed) {
    auto hold = LockExclusive();
    NStyle* s = GetStyle();
    NControl* member = this;
    do {
        member->SetFlag(NControlFlag::Collapsed, collapsed);
        // Layouts place a collapsed control at the size the style gives it.
        if (collapsed && s != nullptr) s->GetCollapsedSize(member, member->collapsedWidth, member->collapsedHeight);
        member = member->nextInCollapseGroup;
    } while (member != nullptr && member != this);
    OnCollapsedChanged();
    if (!topWindow->GetFlag(NControlFlag::WindowShown)) return;
    NSystemEvent changed;
    changed.type = NSystemEvent::CollapsedChanged;
    OnEvent(&changed);
    if (parent != nullptr) {
        // The parent lays its controls out again (laying out arranges its layouts, top-down): those after a
        // collapsed control take the room it gave up.
        parent->InvalidateLayoutTree();
        parent->Invalidate();
        return;
    }
    if (NWindowSystem* windowSystem = GetWindowSystem();
        windowSystem != nullptr && GetFlag(NControlFlag::HasNativeWindow)) {
        windowSystem->SetSize(this, NVector2DT<int>{ShownWidth(), ShownHeight()});
        OnWindowResized();
    }
}
