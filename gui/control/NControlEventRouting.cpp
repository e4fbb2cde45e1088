#include "core/text/NStringList.h"
#include "gui/control/NControl.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NRenderer.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"

// The base routing of window-system events through a control tree, and collapsing. Controls with their
// own input handling build on these through OnEvent and the style's PreprocessEvent.

namespace {

// The held mark of the button of a press, release or double click (types 0 to 8 in threes: left, right,
// middle).
NControlFlag NControlEventRoutingButtonFlag(uint32_t type) noexcept {
    switch (type % 3) {
    case 0: return NControlFlag::LeftButtonHeld;
    case 1: return NControlFlag::RightButtonHeld;
    default: return NControlFlag::MiddleButtonHeld;
    }
}

bool NControlEventRoutingIsRelease(uint32_t type) noexcept {
    return type >= NSystemEvent::LeftUp && type <= NSystemEvent::MiddleUp;
}

}  // namespace

int32_t NControl::ProcessEvent(NSystemEvent* event) {
    const uint32_t type = event->type;
    if (type < NSystemEvent::KeyDown) {
        const int32_t used = RouteMouseEvent(event);
        if (NWindows* root = NWindows::Root()) root->MarkUserInput();
        return used;
    }
    if (NStyle* s = GetStyle())
        if (int32_t used = s->PreprocessEvent(this, event)) return used;
    if (type == NSystemEvent::KeyDown || type == NSystemEvent::KeyUp || type == NSystemEvent::Character) {
        // Only keys are offered to the window's pre-handler; focus, activation and menu events go to the
        // window's own handler after the style's pre-filter.
        NControl* child = nullptr;
        {
            auto hold = LockShared();
            child = focusChild;
        }
        if (parent == nullptr && PreprocessWindowEvent(child, event) != 0) return 1;
        NControl* focused = nullptr;
        {
            auto hold = LockShared();
            focused = parent == nullptr ? focusedControl : nullptr;
        }
        if (focused != nullptr && focused != this) {
            if (int32_t used = OfferKeyAlongFocusPath(focused, event)) return used;
            // The window's own handler is for keys while no control of it has the focus.
            if (int32_t used = focused->HandleOwnEvent(event)) return used;
            return OfferUnusedEvent(focused, event);
        }
    }
    if (int32_t used = HandleOwnEvent(event)) return used;
    return OfferUnusedEvent(this, event);
}

int32_t NControl::SendEvent(NSystemEvent* event) { return ProcessEvent(event); }

int32_t NControl::ForwardEvent(NControl* target, NSystemEvent* event) {
    if (event->type < NSystemEvent::KeyDown) {
        // Window coordinates on both sides: only the windows' screen positions differ. The controls' own
        // places in their windows are not added: the event holds a point of the window, which every step of
        // the routing reads as such, and adding them would move the point by the distance between the two
        // controls' places in their windows.
        NControl* from = topWindow;
        NControl* to = target->topWindow;
        event->x += from->x - to->x;
        event->y += from->y - to->y;
    }
    return target->ProcessEvent(event);
}

bool NControl::DropFiles(const NStringList& files) {
    if (NWindow::GetBlockingModalWindow(topWindow) != nullptr) return false;
    int32_t pointX = 0;
    int32_t pointY = 0;
    GetCursorPosInWindow(pointX, pointY);
    NControl* target = nullptr;
    {
        auto hold = LockShared();
        target = ControlAtPoint(pointX, pointY);
        while (target != nullptr && !target->GetFlag(NControlFlag::AcceptsDroppedFiles)) target = target->parent;
    }
    // Asked outside the lock: taking files may open a dialog (a file that cannot be read), and a shared hold
    // kept through its modal loop would stop every other thread that changes the window (a host automating
    // the controls) until the dialog closes.
    return target != nullptr && target->OnFilesDropped(files);
}

bool NControl::OnFilesDropped(const NStringList& files) { return parent != nullptr && parent->OnFilesDropped(files); }

void NControl::SendHideEvent() {
    auto hold = LockExclusive();
    if (NStyle* s = GetStyle())
        if (NRenderer* renderer = s->GetRenderer()) renderer->ReleaseControl(this);
    NSystemEvent hidden;
    hidden.type = NSystemEvent::Hidden;
    ProcessEvent(&hidden);
    // A copy: a control's reaction to being hidden may change the tree.
    const NList<NControl*> below = children;
    for (NControl* child : below)
        if (child->GetFlag(NControlFlag::Visible)) child->SendHideEvent();
}

int32_t NControl::OfferKeyAlongFocusPath(NControl* focused, NSystemEvent* event) {
    // The levels below the window down to the focused control, top first, taken at once: a level that
    // takes the key may change the tree (a page's shortcut switches pages).
    // Each level's focus child is the next level down (none at the focused control).
    NList<NControl*> path;
    NList<NControl*> below;
    {
        auto hold = LockShared();
        NControl* child = nullptr;
        for (NControl* level = focused; level != nullptr && level != this; child = level, level = level->parent) {
            path.Insert(0, level);
            below.Insert(0, child);
        }
    }
    NStyle* s = GetStyle();
    for (int32_t i = 0; i < path.Count(); ++i) {
        NControl* level = path[i];
        if (s != nullptr)
            if (int32_t used = s->PreprocessEvent(level, event)) return used;
        // A tab set offers its page's shortcuts here, before the focused control's handler.
        if (int32_t used = level->PreprocessWindowEvent(below[i], event)) return used;
    }
    return 0;
}

int32_t NControl::OfferUnusedEvent(NControl* from, NSystemEvent* event) {
    // Shortcuts get only what the focused control left, so that typing into an edit never triggers one;
    // the nearest level's go first. A key that a level below the window used, by its shortcuts as well, is
    // that level's: only what reaches the window's own shortcuts still asks for F1's help.
    bool taken = false;
    bool takenBelow = false;
    if (event->type == NSystemEvent::KeyDown || event->type == NSystemEvent::KeyUp) {
        NList<NControl*> path;
        {
            auto hold = LockShared();
            for (NControl* level = from; level != nullptr; level = level == this ? nullptr : level->parent)
                path.Add(level);
        }
        for (NControl* level : path)
            if ((taken = level->OfferKeyToShortcuts(*event))) {
                takenBelow = level != this;
                break;
            }
    }
    if (parent != nullptr || takenBelow) return taken ? 1 : 0;
    const int32_t used = taken ? 1 : OfferUnhandled(event);
    // The window's own shortcut on F1 does not keep the help away.
    RequestF1Help(event);
    return used;
}

void NControl::RequestF1Help(const NSystemEvent* event) {
    if (event->type != NSystemEvent::KeyDown || event->key != NKeyCode::F1 || !GetFlag(NControlFlag::F1Help)) return;
    NControl* under = nullptr;
    {
        auto hold = LockShared();
        if (HitTest(event->x, event->y)) under = ControlAtPoint(event->x, event->y);
    }
    if (under != nullptr) under->ShowContextHelp(under, NHelpRequest::F1);
}

int32_t NControl::RouteMouseEvent(NSystemEvent* event) {
    const uint32_t type = event->type;
    NControl* under = nullptr;
    NControl* captured = nullptr;
    bool routable = false;
    {
        auto hold = LockShared();
        under = ControlFromPoint(event->x, event->y);
        // A disabled control, one that takes no input or one off screen gets no mouse: its parent handles
        // the event.
        routable = under != nullptr && under->IsEnabledInTree() && under->GetFlag(NControlFlag::AcceptsInput) &&
                   under->IsVisibleOnScreen();
        captured = capturedChild;
    }
    if (type <= NSystemEvent::Wheel) UpdateMouseOver(event->x, event->y, under);
    if (NStyle* s = GetStyle())
        if (int32_t used = s->PreprocessEvent(this, event)) return used;
    // Every level is asked; the base takes mouse events only for the window's frame drags. A drag step it
    // took counts as used and goes no further (the frame handling's rule holds over offering it to the
    // window's unhandled-event list with the answer 0): the move or release belongs to the drag alone.
    if (PreprocessWindowEvent(under, event) != 0) return 1;
    // Everything goes to the captured control until the capture ends, wherever the pointer is.
    if (captured != nullptr) return FinishMouseEvent(event, captured->ProcessEvent(event));
    bool served = false;
    if (routable && !HoldsCapture()) {
        served = true;
        if (int32_t used = under->ProcessEvent(event)) return used;
    }
    // Frame drags start before the window's own handling: handled first, a press would capture the mouse
    // and set the window's pressed mark, the drag would release that capture at once, and the drag's
    // release, taken by PreprocessWindowEvent, would never reach AfterEvent to clear the mark.
    if (parent == nullptr && OnFrameMouseDown(event)) return 1;
    int32_t result = 0;
    // A release ends a press on this control; one begun elsewhere is not its business.
    if (!NControlEventRoutingIsRelease(type) || GetFlag(NControlEventRoutingButtonFlag(type)))
        result = HandleOwnEvent(event);
    if (!served) UpdateCursor(event->x - windowX, event->y - windowY);
    return FinishMouseEvent(event, result);
}

int32_t NControl::FinishMouseEvent(NSystemEvent* event, int32_t result) {
    if (result != 0) return result;
    if (parent == nullptr) result = OfferUnhandled(event);
    // A press on a control nobody used is still the control's: it does not fall through to what lies
    // behind (a window would start moving). Controls that pass presses on (a caption) leave it unused.
    if (result == 0 && event->type <= NSystemEvent::MiddleDown && !GetFlag(NControlFlag::PassThrough)) {
        auto hold = LockShared();
        if (topWindow->GetFlag(NControlFlag::ConsumesPresses)) result = 1;
    }
    return result;
}

int32_t NControl::HandleOwnEvent(NSystemEvent* event) {
    BeforeEvent(event);
    const int32_t result = OnEvent(event);
    return AfterEvent(event, result);
}

void NControl::BeforeEvent(NSystemEvent* event) {
    const uint32_t type = event->type;
    switch (type) {
    case NSystemEvent::LeftDown:
    case NSystemEvent::RightDown:
    case NSystemEvent::MiddleDown: {
        auto hold = LockExclusive();
        // A window pressed on its background is activated (or the modal window that blocks it is); its
        // keyboard focus stays where it is.
        SetFocus();
        if (type == NSystemEvent::LeftDown && GetFlag(NControlFlag::FirePressEvent) && IsInClientRect(event))
            PostClick(leftPress, event);
        // The release comes back here even off the control, so that it ends the press.
        if (type != NSystemEvent::LeftDown || !GetFlag(NControlFlag::NoCaptureOnLeft)) CaptureMouse();
        SetFlag(NControlEventRoutingButtonFlag(type));
        RepaintFeedback();
        break;
    }
    case NSystemEvent::LeftDoubleClick:
    case NSystemEvent::RightDoubleClick:
    case NSystemEvent::MiddleDoubleClick: {
        auto hold = LockExclusive();
        CaptureMouse();
        SetFlag(NControlEventRoutingButtonFlag(type));
        RepaintFeedback();
        break;
    }
    case NSystemEvent::MouseEnter: {
        auto hold = LockShared();
        RepaintFeedback();
        break;
    }
    case NSystemEvent::FocusGained: {
        auto hold = LockShared();
        if (!GetFlag(NControlFlag::Passive)) Invalidate();
        break;
    }
    case NSystemEvent::FocusLost: {
        auto hold = LockExclusive();
        if (!GetFlag(NControlFlag::Passive)) Invalidate();
        break;
    }
    case NSystemEvent::Activation: {
        {
            auto hold = LockExclusive();
            topWindow->SetFlag(NControlFlag::Active, event->flag != 0);
        }
        // The pointer may rest over a control whose cursor the window could not set while inactive.
        if (event->flag != 0) UpdateMouseCursor();
        break;
    }
    default: break;
    }
}

int32_t NControl::AfterEvent(NSystemEvent* event, int32_t result) {
    const uint32_t type = event->type;
    switch (type) {
    case NSystemEvent::LeftUp:
    case NSystemEvent::RightUp:
    case NSystemEvent::MiddleUp: {
        auto hold = LockExclusive();
        SetFlag(NControlEventRoutingButtonFlag(type), false);
        // The capture stays while another button pressed here is still held: its release must come back
        // to this control, or a drag begun with it would never end.
        if (!GetFlag(NControlFlag::LeftButtonHeld) && !GetFlag(NControlFlag::RightButtonHeld) &&
            !GetFlag(NControlFlag::MiddleButtonHeld))
            ReleaseCaptureInParents();
        RepaintFeedback();
        if (IsInClientRect(event))
            PostClick(type == NSystemEvent::LeftUp    ? leftClick
                      : type == NSystemEvent::RightUp ? rightClick
                                                      : middleClick,
                      event);
        break;
    }
    case NSystemEvent::LeftDoubleClick:
    case NSystemEvent::RightDoubleClick:
    case NSystemEvent::MiddleDoubleClick: {
        auto hold = LockExclusive();
        if (IsInClientRect(event))
            PostClick(type == NSystemEvent::LeftDoubleClick    ? leftDoubleClick
                      : type == NSystemEvent::RightDoubleClick ? rightDoubleClick
                                                               : middleDoubleClick,
                      event);
        break;
    }
    case NSystemEvent::MouseLeave: {
        auto hold = LockExclusive();
        SetFlag(NControlFlag::LeftButtonHeld, false);
        SetFlag(NControlFlag::RightButtonHeld, false);
        SetFlag(NControlFlag::MiddleButtonHeld, false);
        RepaintFeedback();
        break;
    }
    default: break;
    }
    return result;
}

bool NControl::IsInClientRect(const NSystemEvent* event) const {
    auto hold = LockShared();
    return clientRect.Contains(event->x - windowX, event->y - windowY);
}

void NControl::PostClick(NEvent<NOnClickParams>& click, const NSystemEvent* event) {
    NOnClickParams params;
    params.sender = this;
    params.x = event->x;
    params.y = event->y;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (click.Post(queue, params)) queue->OnEventsPosted();
}

void NControl::RepaintFeedback() {
    if (GetFlag(NControlFlag::ShowsHoverLook) && !GetFlag(NControlFlag::Passive)) Invalidate();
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

void NControl::ToggleCollapsed() {
    auto hold = LockExclusive();
    SetCollapsed(!GetFlag(NControlFlag::Collapsed));
}

void NControl::SetCollapsed(bool collapsed) {
    auto hold = LockExclusive();
    if (GetFlag(NControlFlag::Collapsed) == collapsed) return;
    NStyle* s = GetStyle();
    // The collapse ring (nextInCollapseGroup) collapses and expands as one.
    NControl* member = this;
    do {
        member->SetFlag(NControlFlag::Collapsed, collapsed);
        // Layouts place a collapsed control at the size the style gives it.
        if (collapsed && s != nullptr) s->GetCollapsedSize(member, member->collapsedWidth, member->collapsedHeight);
        member = member->nextInCollapseGroup;
    } while (member != nullptr && member != this);
    OnCollapsedChanged();
    if (!topWindow->GetFlag(NControlFlag::WindowShown)) return;
    // Only the control the change was asked of hears of it.
    NSystemEvent changed;
    changed.type = NSystemEvent::CollapsedChanged;
    ProcessEvent(&changed);
    if (parent != nullptr) {
        // The parent lays its controls out again (laying out arranges its layouts, top-down): those after a
        // collapsed control take the room it gave up.
        parent->InvalidateLayoutTree();
        parent->Invalidate();
        return;
    }
    Refresh();
    // A window with a native window is one whose native size follows the control's (system-sized).
    if (NWindowSystem* windowSystem = GetWindowSystem();
        windowSystem != nullptr && GetFlag(NControlFlag::HasNativeWindow)) {
        windowSystem->SetSize(this, NVector2DT<int>{ShownWidth(), ShownHeight()});
        OnWindowResized();
    }
}
