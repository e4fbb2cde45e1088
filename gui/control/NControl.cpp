#include "gui/control/NControl.h"

#include <algorithm>

#include "core/NException.h"
#include "core/NTabletMode.h"
#include "core/text/format/NFormatter.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControlInvalidator.h"
#include "gui/control/NKeyCodes.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NRenderer.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"
#include "streams/xml/NXMLItem.h"

namespace {

// Names controls built without an id; controls are built on the GUI thread.
int32_t controlCounter = 0;

void RemovePointer(NList<NControl*>& list, NControl* control) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list[i] == control) {
            list.RemoveAt(i);
            return;
        }
    }
}

NRect Intersect(const NRect& a, const NRect& b) {
    return NRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

}  // namespace

// ---- Construction and destruction ----------------------------------------------------------------------

NControl::NControl(NControl* parentControl, const NString& controlId) {
    ResetDefaults();
    if (!controlId.IsEmpty()) {
        id = controlId;
    } else {
        id = NString::FormatInteger(controlCounter, 10);
        ++controlCounter;
    }
    parent = parentControl;
    topWindow = parent != nullptr ? parent->topWindow : this;
    if (parent != nullptr) {
        auto hold = parent->LockExclusive();
        parent->children.AddPointer(this);
    }
}

std::atomic<bool> NControl::CloseWhenDeactivatedDefault{false};

void NControl::ResetDefaults() {
    id = "IDNotDefined";
    style = nullptr;
    topWindow = nullptr;
    parent = nullptr;
    nextInTab = nullptr;
    previousInTab = nullptr;
    flags = NControlFlags();
    for (NControlFlag flag : {NControlFlag::Visible,
                              NControlFlag::Enabled,
                              NControlFlag::TabStop,
                              NControlFlag::CloseOnEscape,
                              NControlFlag::ResizableHorizontally,
                              NControlFlag::ResizableVertically,
                              NControlFlag::Movable,
                              NControlFlag::MoveOnlyOnStyleAreas,
                              NControlFlag::DetectMinimalSize,
                              NControlFlag::UseStyleDefaultSize,
                              NControlFlag::AdaptSize,
                              NControlFlag::MoveToScreenCentre,
                              NControlFlag::SaveStateAutomatically,
                              NControlFlag::SaveWindowPosition,
                              NControlFlag::StateSavingEnabled,
                              NControlFlag::ShowsPressedLook,
                              NControlFlag::TextShadow,
                              NControlFlag::IncludedInHelp,
                              NControlFlag::SaveSubControlState,
                              NControlFlag::EnablesChildren,
                              NControlFlag::SaveWindowSize,
                              NControlFlag::F1Help,
                              NControlFlag::AcceptsInput,
                              NControlFlag::ConsumesPresses,
                              NControlFlag::LayoutsGiveSize})
        flags.Set(flag);
    if (CloseWhenDeactivatedDefault.load(std::memory_order_relaxed)) flags.Set(NControlFlag::ClosesOnFocusLoss);
    x = y = width = height = 0;
    minimalWidth = minimalHeight = 0;
    maximalWidth = maximalHeight = Unbounded;
    minimalClientWidth = minimalClientHeight = 0;
    collapsedWidth = collapsedHeight = 0;
    layoutOffsetX = layoutOffsetY = 0;
    windowX = windowY = 0;
    frameRect = clientRect = laidOutClientRect = clipRect = NRect();
    nextInCollapseGroup = nullptr;
    layoutSpace = 0;
    layoutRatioX = layoutRatioY = 100;
    layoutBorderX = layoutBorderY = 0;
    aspectFactor = 1.0f;
    clientControl = nullptr;
    owningLayout = nullptr;
    placement = 1;
    repaintRect = paintRect = NRect();
    repaintPending = paintPending = 0;
    captionType = NCaptionType::None;
    controlType = NControlType::Control;
    font = 0;
    captionFlags = 15;
    focusedControl = focusChild = chainedControl = hoveredChild = capturedChild = nullptr;
    modalResult = 0;
    ownerWindow = nullptr;
    windowShape = nullptr;
    frameBorderWidth = 6;
    resizeDrag = 0;
    dragOriginX = dragOriginY = 0;
}

NControl::~NControl() {
    // A producing thread may still mark this control through an invalidator that outlives it.
    NControlInvalidator::ControlDestroyed(this);
    const bool topLevel = parent == nullptr;
    {
        auto hold = LockExclusive();
        // Owned windows are not deleted with their owner, only cancelled and set free.
        if (topLevel) {
            // Taken from the front one at a time: each leaves the list before it is cancelled.
            for (int32_t left = ownedWindows.Count(); left > 0 && ownedWindows.Count() > 0; --left) {
                NControl* window = ownedWindows[0];
                window->SetOwnerWindow(nullptr);
                RemovePointer(ownedWindows, window);
                NWindow::Cancel(window);
            }
        }
        ReleaseCaptionContent();
        KillTimer();
        NWindowSystem* windowSystem = GetWindowSystem();
        if (topLevel && GetFlag(NControlFlag::HasNativeWindow) && windowSystem != nullptr) {
            bool visible = false;
            windowSystem->IsVisible(this, visible);
            // Nothing may leave a destructor: a close that fails part way (out of memory while its owner
            // and listeners hear of it) still ends with the window destroyed below.
            if (visible) {
                try {
                    NWindow::DoClose(this);
                } catch (...) {
                }
            }
        }
        if (owningLayout != nullptr) owningLayout->ReleaseControl(this);
        owningLayout = nullptr;
        DeleteLayouts();
        // The style releases what it attached first, so that a sub-control it owns (a caption panel marked
        // not owned) is gone from the children before they are deleted: one owner deletes it.
        if (NStyle* s = GetStyle()) {
            if (NRenderer* renderer = s->GetRenderer()) renderer->ReleaseControl(this);
            s->ReleaseControl(this);
        }
        SetFlag(NControlFlag::StyleAttached, false);
        captionButtons.DeleteAll();
        while (!children.IsEmpty()) delete children[0];  // each one leaves the list itself

        // Nothing may point at a deleted control: the focus ring, the window's focus and default controls,
        // and the parent's hover and capture links let it go.
        if (nextInTab != nullptr && nextInTab != this) nextInTab->previousInTab = previousInTab;
        if (previousInTab != nullptr && previousInTab != this) previousInTab->nextInTab = nextInTab;
        nextInTab = previousInTab = nullptr;
        if (topWindow != nullptr && topWindow != this) {
            if (topWindow->focusedControl == this) topWindow->focusedControl = nullptr;
            RemovePointer(topWindow->defaultControls, this);
        }
        if (parent != nullptr) {
            if (parent->hoveredChild == this) parent->hoveredChild = nullptr;
            if (parent->capturedChild == this) parent->capturedChild = nullptr;
            if (parent->focusChild == this) parent->focusChild = nullptr;
            if (parent->clientControl == this) parent->clientControl = nullptr;
            RemovePointer(parent->children, this);
        }
        if (topLevel) {
            NWindows* root = NWindows::Root();
            if (root != nullptr) RemovePointer(root->topLevelWindows, this);
            if (ownerWindow != nullptr) {
                auto ownerHold = ownerWindow->LockExclusive();
                RemovePointer(ownerWindow->ownedWindows, this);
                ownerWindow = nullptr;
            }
            if (GetFlag(NControlFlag::HasNativeWindow) && windowSystem != nullptr) {
                windowSystem->DestroyNativeWindow(this);
                SetFlag(NControlFlag::HasNativeWindow, false);
            }
        }
    }
    windowLock.Reset();
    // The per-system data table (DestroyDataTable): every entry freed, owned records deleted.
    systemData.Clear();
}

void NControl::SetUserValue(int32_t value) { systemData.SetUserValue(value); }

int32_t NControl::GetUserValue(int32_t fallback) const noexcept { return systemData.GetUserValue(fallback); }

// ---- Tree ------------------------------------------------------------------------------------------------

void NControl::DeleteChild(NControl* child, bool clearCaptureChain) {
    child->DeleteChildren(0);
    if (child->HoldsCapture() || (clearCaptureChain && capturedChild == child)) child->ReleaseCapture();
    delete child;
}

bool NControl::DeleteChildren(int32_t start) {
    auto hold = LockExclusive();
    if (clientControl != nullptr) {
        clientControl->SetFlag(NControlFlag::PlacedByLayout);
        clientControl = nullptr;
    }
    DeleteLayouts();
    // The control leaves the focus ring, so that its neighbours never point at a deleted control.
    if (nextInTab != nullptr && nextInTab != this) nextInTab->previousInTab = previousInTab;
    if (previousInTab != nullptr && previousInTab != this) previousInTab->nextInTab = nextInTab;
    nextInTab = previousInTab = nullptr;

    NControl* window = topWindow != nullptr ? topWindow : this;
    NControl* focusedBefore = window->focusedControl;
    if (start <= 0) {
        // The style lets go of what it attached (its caption panel among it) before any child is deleted.
        if (NStyle* s = GetStyle()) {
            if (NRenderer* renderer = s->GetRenderer()) renderer->ReleaseControl(this);
            s->ReleaseControl(this);
        }
        SetFlag(NControlFlag::StyleAttached, false);
        while (!children.IsEmpty()) DeleteChild(children[0], true);
    } else {
        int32_t i = start;
        while (i < children.Count()) {
            NControl* child = children[i];
            if (child->GetFlag(NControlFlag::NotOwned)) {
                ++i;
                continue;
            }
            DeleteChild(child, false);
        }
    }
    const bool focusDeleted = focusedBefore != nullptr && window->focusedControl == nullptr;
    if (focusDeleted) window->focusedControl = nullptr;
    layoutOffsetX = layoutOffsetY = 0;
    hoveredChild = nullptr;
    capturedChild = nullptr;
    focusedControl = nullptr;
    defaultControls.Clear();
    return focusDeleted;
}

void NControl::MoveLastLayout(int32_t position) {
    auto hold = LockExclusive();
    const int32_t count = layouts.Count();
    if (count == 0) return;
    position = std::clamp(position, 0, count - 1);
    NLayout* last = layouts[count - 1];
    layouts.RemoveAt(count - 1);
    layouts.Insert(position, last);
}

void NControl::SetButtonLook(bool on) {
    auto hold = LockExclusive();
    controlType = on ? NControlType::Button : NControlType::NoBackground;
}

void NControl::DeleteLayouts() {
    auto hold = LockExclusive();
    // Sub-controls placed by these layouts forget them before they go.
    for (NControl* child : children) {
        for (NLayout* layout : layouts) {
            if (child->owningLayout == layout) child->owningLayout = nullptr;
        }
    }
    layouts.DeleteAll();
}

void NControl::SetClientControl(NControl* child) {
    auto hold = LockExclusive();
    if (child == clientControl) return;
    if (clientControl != nullptr) clientControl->SetFlag(NControlFlag::PlacedByLayout);
    clientControl = child;
    if (child != nullptr) child->SetFlag(NControlFlag::PlacedByLayout);
}

void NControl::SetOwnerWindow(NControl* owner) {
    auto hold = LockExclusive();
    NControl* window = topWindow != nullptr ? topWindow : this;
    NControl* newOwner = owner != nullptr ? owner->topWindow : nullptr;
    if (newOwner == window->ownerWindow) return;
    if (NControl* old = window->ownerWindow) {
        auto oldHold = old->LockExclusive();
        RemovePointer(old->ownedWindows, window);
    }
    window->ownerWindow = newOwner;
    if (newOwner != nullptr) {
        auto newHold = newOwner->LockExclusive();
        newOwner->ownedWindows.AddPointer(window);
    }
    window->AdoptStyleOf(newOwner);
    if (NWindowSystem* windowSystem = GetWindowSystem())
        windowSystem->SetParentWindow(window, newOwner, window->GetFlag(NControlFlag::ReparentNativeWindow));
}

void NControl::RegisterDefaultControl() {
    auto hold = LockExclusive();
    topWindow->defaultControls.AddPointer(this);
}

void NControl::MakeDefault() {
    auto hold = LockExclusive();
    SetFlag(NControlFlag::DefaultControl);
    SetFont(static_cast<int32_t>(NStdFont::Bold));
    // Windows make their OK button a default control again after building the rest; it is offered the
    // unused events once.
    for (NControl* registered : topWindow->defaultControls)
        if (registered == this) return;
    RegisterDefaultControl();
}

int32_t NControl::OnUnhandledEvent(NSystemEvent*) { return 0; }

void NControl::InsertCaptionButton(int32_t index, NCaptionButton* button) {
    NOwnerPointer<NCaptionButton> held(button, true);
    auto hold = LockExclusive();
    index = std::clamp(index, int32_t(0), captionButtons.Count());
    captionButtons.Insert(index, held.Get());
    held.Disown();
}

void NControl::AddCaptionButton(NCaptionButton* button) {
    NOwnerPointer<NCaptionButton> held(button, true);
    auto hold = LockExclusive();
    captionButtons.Add(held.Get());
    held.Disown();
}

void NControl::DeleteCaptionButtons() {
    auto hold = LockExclusive();
    captionButtons.DeleteAll();
}

NString NControl::GetIdPath(int32_t maxChars) const {
    auto hold = LockShared();
    NList<NString> ids;
    for (const NControl* c = this; c != nullptr; c = c->parent) {
        NString part = maxChars >= 0 && c->id.Length() > maxChars ? c->id.Mid(0, maxChars) : c->id;
        if (!part.IsEmpty()) ids.Insert(0, part);
    }
    NString path;
    for (int32_t i = 0; i < ids.Count(); ++i) {
        if (i > 0) path += u'_';
        path += ids[i];
    }
    return path;
}

NList<NControl*> NControl::GetOwnedWindows() const {
    auto hold = LockShared();
    return ownedWindows;
}

NString NControl::GetId() const {
    auto hold = LockShared();
    return id;
}

// ---- Locks and style ---------------------------------------------------------------------------------------

NERWLock* NControl::GetWindowLock() const noexcept {
    const NControl* window = topWindow != nullptr ? topWindow : this;
    return window->windowLock.Get();
}

NStyle* NControl::GetStyle() const noexcept {
    const NControl* window = topWindow != nullptr ? topWindow : this;
    if (window->style != nullptr) return window->style;
    NWindows* root = NWindows::Root();
    return root != nullptr ? root->DefaultStyle() : nullptr;
}

NWindowSystem* NControl::GetWindowSystem() noexcept {
    NWindows* root = NWindows::Root();
    return root != nullptr ? root->WindowSystem() : nullptr;
}

void NControl::GetMouseAndModifierState(uint8_t& state) {
    state = 0;
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->GetInputState(state);
}

// ---- Texts and state -------------------------------------------------------------------------------------

void NControl::SetHelp(const NString& text) {
    auto hold = LockExclusive();
    help = text;
}

NString NControl::GetCaption() const {
    auto hold = LockShared();
    return caption;
}

void NControl::SetCaption(const NString& text, NCaptionType type) {
    auto hold = LockExclusive();
    ReleaseCaptionContent();
    // An exact comparison: a caption that differs only in letter case or accents is a new caption the
    // user must see.
    if (type == captionType && text == caption) return;
    caption = text;
    captionType = type;
    if (parent == nullptr && GetFlag(NControlFlag::HasNativeWindow))
        if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetTitle(this);
    Refresh();
}

void NControl::SetFont(int32_t newFont) {
    auto hold = LockExclusive();
    font = newFont;
    Invalidate();
}

void NControl::SetControlType(NControlType type) {
    auto hold = LockExclusive();
    controlType = type;
    Invalidate();
}

void NControl::SetCaptionType(NCaptionType type) {
    auto hold = LockExclusive();
    captionType = type;
    Refresh();
}

void NControl::SetCaptionFlags(uint8_t newFlags) {
    auto hold = LockExclusive();
    if (newFlags == captionFlags) return;
    captionFlags = newFlags;
    Refresh();
}

void NControl::SetEnabled(bool enabled) {
    auto hold = LockExclusive();
    if (GetFlag(NControlFlag::Enabled) == enabled) return;
    SetFlag(NControlFlag::Enabled, enabled);
    Invalidate();
    // Only a change is passed on, so a chain that loops back ends.
    if (chainedControl != nullptr && chainedControl != this) chainedControl->SetEnabled(enabled);
    if (!enabled && HasFocus()) FocusNext();
}

void NControl::SetEnabled(const NList<NControl*>& controls, bool enabled) {
    for (NControl* control : controls) control->SetEnabled(enabled);
}

void NControl::SetContentEnabled(bool enabled) {
    auto hold = LockExclusive();
    if (GetFlag(NControlFlag::EnablesChildren) == enabled) return;
    SetFlag(NControlFlag::EnablesChildren, enabled);
    Refresh();
    NControl* focused = topWindow->focusedControl;
    if (!enabled && focused != nullptr && focused != this && HasFocus() && !focused->IsEnabledInTree())
        focused->FocusNext();
}

void NControl::SetSize(int32_t newWidth, int32_t newHeight) {
    auto hold = LockExclusive();
    if (newWidth == width && newHeight == height) return;
    width = newWidth;
    height = newHeight;
    NWindowSystem* windowSystem = GetWindowSystem();
    if (parent == nullptr && GetFlag(NControlFlag::HasNativeWindow) && windowSystem != nullptr) {
        windowSystem->SetSize(this, NVector2DT<int>{newWidth, newHeight});
        OnWindowResized();
    } else if (topWindow->GetFlag(NControlFlag::WindowShown)) {
        InvalidateLayoutTree();
        Refresh();
    }
}

void NControl::EmbedInParentWindow(void* nativeParent) {
    NControl* window = topWindow;
    if (NWindowSystem* windowSystem = GetWindowSystem())
        if (window->GetFlag(NControlFlag::HasNativeWindow)) windowSystem->EmbedWindow(window, nativeParent);
    auto hold = window->LockExclusive();
    window->SetFlag(NControlFlag::Embedded, nativeParent != nullptr);
}

void NControl::KillTimer() {
    if (!GetFlag(NControlFlag::TimerRunning)) return;
    SetFlag(NControlFlag::TimerRunning, false);
    auto hold = LockExclusive();
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetControlTimer(this, 0);
}

void NControl::SetCaptionContent(const NSharedContent& content) {
    auto hold = LockExclusive();
    captionContent = content;
}

void NControl::ReleaseCaptionContent() noexcept {
    // The content is shared with whoever drew it; the control only lets go of its own reference.
    captionContent.Reset();
}

// ---- Geometry ----------------------------------------------------------------------------------------------

int32_t NControl::ShownWidth() const noexcept {
    return GetFlag(NControlFlag::Collapsed) && collapsedWidth != 0 ? collapsedWidth : width;
}

int32_t NControl::ShownHeight() const noexcept {
    return GetFlag(NControlFlag::Collapsed) && collapsedHeight != 0 ? collapsedHeight : height;
}

NRect NControl::GetRectInWindow() const {
    auto hold = LockShared();
    int32_t left;
    int32_t top;
    if (GetFlag(NControlFlag::Overlay)) {
        left = x;
        top = y;
    } else if (GetFlag(NControlFlag::PlacementChanged)) {
        const bool absolute = GetFlag(NControlFlag::AbsolutePosition);
        left = absolute ? x : x + layoutOffsetX;
        top = absolute ? y : y + layoutOffsetY;
    } else {
        left = (parent != nullptr ? parent->clientRect.left : 0) + layoutOffsetX + x;
        top = (parent != nullptr ? parent->clientRect.top : 0) + layoutOffsetY + y;
    }
    return NRect{left, top, left + ShownWidth() - 1, top + ShownHeight() - 1};
}

void NControl::UpdateWindowPosition() {
    auto hold = LockExclusive();
    if (parent == nullptr) {
        windowX = windowY = 0;
        return;
    }
    int32_t relativeX;
    int32_t relativeY;
    if (GetFlag(NControlFlag::Overlay)) {
        relativeX = x;
        relativeY = y;
    } else if (!GetFlag(NControlFlag::PlacedByLayout) && !GetFlag(NControlFlag::PlacementChanged)) {
        // A layout's cell is already in the parent's coordinates, client origin included (as in
        // GetRectInWindow); only freely placed controls count from the client origin.
        relativeX = x + layoutOffsetX + parent->clientRect.left;
        relativeY = y + layoutOffsetY + parent->clientRect.top;
    } else if (GetFlag(NControlFlag::AbsolutePosition)) {
        relativeX = x;
        relativeY = y;
    } else {
        relativeX = x + layoutOffsetX;
        relativeY = y + layoutOffsetY;
    }
    windowX = relativeX + parent->windowX;
    windowY = relativeY + parent->windowY;
}

void NControl::ApplyStyleDefaultSize() {
    if (NStyle* s = GetStyle()) s->GetDefaultSize(this, width, height);
    minimalWidth = minimalHeight = 0;
}

void NControl::ApplyStyleDefaultSizes() {
    auto hold = LockExclusive();
    if (GetFlag(NControlFlag::PlacedByLayout) && GetFlag(NControlFlag::UseStyleDefaultSize)) ApplyStyleDefaultSize();
    for (NControl* child : children) child->ApplyStyleDefaultSizes();
}

void NControl::AdaptSizes() {
    for (NControl* child : children) child->AdaptSizes();
    if (GetFlag(NControlFlag::AdaptSize)) UpdateContentSize();
}

void NControl::UpdateClientRects() {
    auto hold = LockExclusive();
    if (NStyle* s = GetStyle()) s->GetClientRects(this, frameRect, clientRect);
    AdjustClientRects(frameRect, clientRect);
    laidOutClientRect = clientRect;
}

int32_t NControl::GetPlasticExtent(int32_t axis, int32_t otherExtent) {
    NStyle* s = GetStyle();
    // Axis 1 asks for a width from a height: the given extent is vertical.
    const bool givenVertical = axis == 1;
    int32_t content = s != nullptr ? s->RemoveBorders(this, givenVertical, otherExtent) : otherExtent;
    int32_t computed = ComputePlasticSize(axis, content);
    return s != nullptr ? s->AddBorders(this, !givenVertical, computed) : computed;
}

namespace {

// The control and every ancestor are visible and its shown size is at least 1 by 1; the caller holds the
// window lock or runs where nothing else changes the tree.
bool IsOnScreen(const NControl& control) {
    for (const NControl* c = &control; c != nullptr; c = c->parent)
        if (!c->GetFlag(NControlFlag::Visible)) return false;
    return control.ShownWidth() > 0 && control.ShownHeight() > 0;
}

}  // namespace

bool NControl::IsVisibleOnScreen() const {
    auto hold = LockShared();
    return IsOnScreen(*this);
}

void NControl::InvalidateLayoutTree() {
    auto hold = LockExclusive();
    if (!topWindow->GetFlag(NControlFlag::WindowShown)) return;
    // Every visible control is laid out (and so marked), not only the one the relayout starts from.
    UpdateLayout();
    for (NControl* child : children)
        if (child->GetFlag(NControlFlag::Visible)) child->InvalidateLayoutTree();
}

void NControl::InvalidateControls(const NList<NControl*>& controls) {
    for (NControl* control : controls) control->Repaint();
}

// ---- Style ---------------------------------------------------------------------------------------------

void NControl::SetStyle(NStyle* newStyle) {
    auto hold = LockExclusive();
    if (newStyle == GetStyle()) return;
    DetachStyleState();
    style = newStyle;
    if (GetStyle() != nullptr) RefreshWithNewStyle();
}

void NControl::AdoptStyleOf(NControl* other) {
    if (other == nullptr || other->GetStyle() == GetStyle()) return;
    SetStyle(other->topWindow->style);
}

void NControl::DetachStyleState() {
    auto hold = LockExclusive();
    if (GetFlag(NControlFlag::StyleAttached)) {
        SetFlag(NControlFlag::StyleAttached, false);
        if (NStyle* s = GetStyle()) {
            if (NRenderer* renderer = s->GetRenderer()) renderer->ReleaseControl(this);
            s->ReleaseControl(this);
        }
    }
    for (NControl* child : children) child->DetachStyleState();
}

void NControl::RefreshWithNewStyle() {
    auto hold = LockExclusive();
    SetFlag(NControlFlag::MinimalSizeDetected, false);
    Refresh();
}

void NControl::DropUnusedHelpButton() {
    bool hasHelp = !help.IsEmpty() || HasBuiltInHelp();
    if (!hasHelp && !GetFlag(NControlFlag::HelpProvider)) {
        for (NCaptionButton* button : captionButtons)
            if ((button->flags & NCaptionButton::Shown) != 0 && !button->GetHelpText().IsEmpty()) hasHelp = true;
        for (NControl* child : children)
            if (child->GetFlag(NControlFlag::Visible) &&
                (!child->help.IsEmpty() || child->GetFlag(NControlFlag::HelpProvider)))
                hasHelp = true;
    }
    if (!hasHelp) captionFlags &= static_cast<uint8_t>(~8u);
}

// ---- The virtual operations' base bodies -----------------------------------------------------------------

void NControl::GetMinimalContentSize(int32_t& contentWidth, int32_t& contentHeight) {
    contentWidth = 0;
    contentHeight = 0;
}

void NControl::GetContentSize(int32_t& contentWidth, int32_t& contentHeight) {
    contentWidth = 0;
    contentHeight = 0;
    GetMinimalContentSize(contentWidth, contentHeight);
}

int32_t NControl::GetGrowDirections() {
    int32_t directions = 0;
    if (clientControl != nullptr && clientControl->GetFlag(NControlFlag::Visible)) {
        directions = clientControl->GetGrowDirections();
        if (directions == 3) return directions;
    }
    for (NLayout* layout : layouts) directions |= layout->GetGrowDirections();
    return directions;
}

int32_t NControl::ComputePlasticSize(int32_t, int32_t) {
    NThrowNotImplemented(NFormatter(TranslateText("Service \"{0}\" is not implemented."))
                             .AddString(TranslateText("compute plastic control size"))
                             .GetResult());
}

void NControl::AdjustClientRects(NRect&, NRect&) {}

void NControl::UpdateLayout() {
    auto hold = LockExclusive();
    // Before the style prepares the control: a style places the caption's buttons there, and a help bit
    // dropped afterwards would leave a "Help" button until the next layout. Only a captioned control that
    // does not show its parent's help drops it: a control without a caption has no help button, and one that
    // shows its parent's help would lose the button that opens that help.
    if (captionType != NCaptionType::None && (captionFlags & 8) != 0 && !GetFlag(NControlFlag::UseParentHelp))
        DropUnusedHelpButton();
    if (NStyle* s = GetStyle()) {
        s->PrepareControl(this);
        SetFlag(NControlFlag::StyleAttached);
    }
    // Here, not only in a window's relayout: a control laid out alone (shown where no layout places it, a
    // tree's new row height) would otherwise stay unmarked, and a tree would scroll back to its selection on
    // every recount, so that its scroll bar could never take the selection out of view.
    SetFlag(NControlFlag::LayoutDirty);
    // The parent has been laid out already (the tree is walked top-down): take the place it gave this
    // control, then lay out this control's own layouts in its fresh client rectangle.
    UpdateWindowPosition();
    UpdateClientRects();
    ArrangeLayouts();
    // The visible part of the control in window coordinates: its own rectangle inside the area its parent
    // gives its children (the layouts' whole area for a control a layout placed, what the layouts left for
    // any other; an overlay is not held to either), inside the parent's own visible part.
    NRect own{windowX, windowY, windowX + ShownWidth() - 1, windowY + ShownHeight() - 1};
    clipRect = own;
    if (parent != nullptr) {
        if (!GetFlag(NControlFlag::Overlay)) {
            const bool layoutPlaced = GetFlag(NControlFlag::PlacedByLayout) || GetFlag(NControlFlag::PlacementChanged);
            const NRect& area = layoutPlaced ? parent->laidOutClientRect : parent->clientRect;
            clipRect = Intersect(clipRect, NRect{area.left + parent->windowX, area.top + parent->windowY,
                                                 area.right + parent->windowX, area.bottom + parent->windowY});
        }
        clipRect = Intersect(clipRect, parent->clipRect);
    }
    if (clipRect.IsEmpty()) clipRect = NRect();
}

void NControl::OnWindowResized() {}

NColor NControl::GetStateColor(NStdColor role) {
    NColor colour;
    if (NStyle* s = GetStyle()) s->GetColor(colour, role, this, GetVisualState());
    return colour;
}

uint8_t NControl::GetVisualState() {
    uint8_t state = 0;
    if (IsEnabledInTree()) state |= NVisualState::Enabled;
    {
        auto hold = LockShared();
        if (topWindow->focusedControl == this) state |= NVisualState::Focused;
    }
    if (GetFlag(NControlFlag::MouseOver) && GetFlag(NControlFlag::ShowsHoverLook)) state |= NVisualState::Highlighted;
    if (GetFlag(NControlFlag::LeftButtonHeld) && GetFlag(NControlFlag::ShowsPressedLook))
        state |= NVisualState::Clicked;
    return state;
}

void NControl::PaintBackground(NDrawer& drawer) {
    if (parent == nullptr && windowShape != nullptr) {
        drawer.BitBlt(NRect{0, 0, windowShape->Width() - 1, windowShape->Height() - 1}, *windowShape,
                      NVector2DT<int>{0, 0}, 255, NColorOp::Copy);
        return;
    }
    if (NStyle* s = GetStyle()) s->PaintBackground(this, drawer, 0);
}

void NControl::Paint(NDrawer&) {}

void NControl::Repaint() { Invalidate(); }

void NControl::GetHelpInfo(NXMLItem& info) {
    NString text;
    {
        auto hold = LockShared();
        text = help;
    }
    if (!text.IsEmpty()) info.SetAttribute(NString("info"), text);
}

bool NControl::HasBuiltInHelp() { return false; }

void NControl::ShowContextHelp(NControl* control, int32_t mode) {
    if (parent != nullptr) {
        topWindow->ShowContextHelp(control, mode);
    } else if (NWindows* root = NWindows::Root()) {
        root->ShowContextHelp(control, mode);
    }
}

void NControl::PostChanged() {
    NOnNotifyParams params;
    params.sender = this;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (changed.Post(queue, params)) queue->OnEventsPosted();
}

void NControl::NotifyChanged() {
    NOnNotifyParams params;
    params.sender = this;
    changed.CallNow(params);
}

bool NControl::OfferKeyToShortcuts(const NSystemEvent& event) {
    // The release of a shortcut's key goes nowhere else.
    if (event.type == NSystemEvent::KeyUp)
        return keyboardShortcuts.MatchesRelease(static_cast<int32_t>(event.key), event.modifiers);
    NOnKeyboardShortcutParams params;
    params.sender = this;
    params.key = static_cast<int32_t>(event.key);
    params.modifiers = event.modifiers;
    params.x = event.x;
    params.y = event.y;
    params.phase = 1;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (!keyboardShortcuts.Post(queue, params)) return false;
    queue->OnEventsPosted();
    return true;
}

int32_t NControl::PreprocessWindowEvent(NControl*, NSystemEvent* event) {
    if (event->type == NSystemEvent::KeyDown || event->type == NSystemEvent::KeyUp) {
        // A modifier held or let go may change the cursor. The shortcuts are not posted here, before the
        // focused control, as the event class's account has it: the routing's order holds, and they get only
        // what the focused control leaves, or a letter typed into an edit would run a shortcut.
        UpdateMouseCursor();
        return 0;
    }
    if (parent != nullptr) return 0;
    bool handled = false;
    if (event->type == NSystemEvent::LeftUp) {
        handled = EndFrameDrag(event->x, event->y);
    } else if (event->type == NSystemEvent::MouseMove) {
        handled = DragFrameTo(event->x, event->y);
    }
    if (!handled) return 0;
    OnEvent(event);
    return 1;
}

bool NControl::OnFrameMouseDown(NSystemEvent* event) {
    if (parent != nullptr || event->type != NSystemEvent::LeftDown) return false;
    uint8_t zones = 0;
    bool move = false;
    {
        auto hold = LockShared();
        const bool resizable =
            GetFlag(NControlFlag::ResizableHorizontally) || GetFlag(NControlFlag::ResizableVertically);
        if (!GetFlag(NControlFlag::Collapsed) && windowShape == nullptr && resizable)
            zones = GetFrameHitArea(event->x, event->y);
        if (zones == 0 && NWindow::CanBeMovedByDrag(this))
            move = !GetFlag(NControlFlag::MoveOnlyOnStyleAreas) || HitTestMoveArea(event->x, event->y);
    }
    if (zones != 0) {
        ReleaseCapture();
        BeginFrameResize(event->x, event->y, zones);
        return true;
    }
    if (move) {
        ReleaseCapture();
        BeginWindowMove(event->x, event->y);
        return true;
    }
    return false;
}

int32_t NControl::OnEvent(NSystemEvent* event) {
    NControl* window = topWindow;
    switch (event->type) {
    case NSystemEvent::Activation:
        // A pop-up closes when its window loses the system's focus; a control of the window losing the
        // keyboard focus to another control is no reason.
        if (event->flag == 0 && this == window && GetFlag(NControlFlag::ShownModally) &&
            GetFlag(NControlFlag::ClosesOnFocusLoss) && NWindow::GetBlockingModalWindow(this) == nullptr) {
            NWindow::Close(this, 2);
        }
        return 0;
    case NSystemEvent::KeyDown:
        switch (event->key) {
        case NKeyCode::Tab:
            if ((event->modifiers & NSystemEvent::Shift) != 0)
                FocusPrevious();
            else
                FocusNext();
            return 1;
        case NKeyCode::Left:
        case NKeyCode::Up: FocusPrevious(); return 1;
        case NKeyCode::Right:
        case NKeyCode::Down: FocusNext(); return 1;
        default: break;
        }
        if (event->key == NKeyCode::Escape && window->GetFlag(NControlFlag::CloseOnEscape)) {
            // Used even when the window refuses: Escape means nothing else there.
            if (window->OnCloseRequest(nullptr)) NWindow::CloseFromUser(window);
            return 1;
        }
        return 0;
    case NSystemEvent::KeyUp:
        // The releases of the keys that move the focus are used with their presses.
        switch (event->key) {
        case NKeyCode::Tab:
        case NKeyCode::Left:
        case NKeyCode::Up:
        case NKeyCode::Right:
        case NKeyCode::Down: return 1;
        case NKeyCode::Escape: return window->GetFlag(NControlFlag::CloseOnEscape) ? 1 : 0;
        default: return 0;
        }
    default: return 0;
    }
}

void NWindow::OnCloseButton(NControl* window, NOnClickParams* params) {
    if (window->OnCloseRequest(params)) CloseFromUser(window);
}

bool NControl::OnCloseRequest(NOnClickParams*) {
    NControl* window = topWindow;
    NWindows* root = NWindows::Root();
    {
        auto hold = LockShared();
        if (!window->GetFlag(NControlFlag::ConfirmClose) || root == nullptr || root->askQuestion == nullptr)
            return true;
    }
    const NSharedContent question = NContentData::CreateSharedFromString(
        TranslateText(NString("Are you sure you want to close the application?"), NString()), 24);
    return root->askQuestion(question, window);
}

void NControl::OnCollapsedChanged() {}

void NControl::OnCaptureLost() {
    auto hold = LockExclusive();
    if (NControl* below = capturedChild) below->OnCaptureLost();
    SetFlag(NControlFlag::MouseOver, false);
    capturedChild = nullptr;
    // Quietly: nobody below may think the mouse still over it, and the leave event comes from the top.
    for (NControl* c = this; c->hoveredChild != nullptr;) {
        NControl* below = c->hoveredChild;
        c->hoveredChild = nullptr;
        below->SetFlag(NControlFlag::MouseOver, false);
        c = below;
    }
    NSystemEvent left = PointerEvent(NSystemEvent::MouseLeave);
    ProcessEvent(&left);
    UpdateMouseOver(left.x, left.y);
}

int32_t NControl::OnMouseEnter() {
    auto hold = LockExclusive();
    SetFlag(NControlFlag::MouseOver);
    if (parent != nullptr) parent->hoveredChild = this;
    // The control's own handling repaints a hover look. Handled here, not routed: routed, the event would also
    // reach the child under the pointer, which the hover tracking enters on its own, so it would be told twice.
    NSystemEvent entered = PointerEvent(NSystemEvent::MouseEnter);
    const int32_t result = HandleOwnEvent(&entered);
    if (parent != nullptr) return result;
    // A window asks the system to report the mouse leaving it while the mouse is over it.
    NWindowSystem* windowSystem = GetWindowSystem();
    return windowSystem != nullptr && windowSystem->TrackMouseLeave(this, true) ? 1 : 0;
}

int32_t NControl::OnMouseLeave() {
    auto hold = LockExclusive();
    if (parent == nullptr)
        if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->TrackMouseLeave(this, false);
    // The chain below leaves from the bottom up; each level unlinks itself from its parent.
    if (NControl* child = hoveredChild) child->OnMouseLeave();
    hoveredChild = nullptr;
    SetFlag(NControlFlag::MouseOver, false);
    capturedChild = nullptr;
    if (parent != nullptr) parent->hoveredChild = nullptr;
    // The control's own handling repaints a hover look and drops the held buttons. Handled here, not routed:
    // the hovered child has just left, and routed, the event would tell the child under the pointer again.
    NSystemEvent left = PointerEvent(NSystemEvent::MouseLeave);
    return HandleOwnEvent(&left);
}

NSystemEvent NControl::PointerEvent(uint32_t type) {
    NSystemEvent event;
    event.type = type;
    GetCursorPosInWindow(event.x, event.y);
    GetMouseAndModifierState(event.modifiers);
    return event;
}

int32_t NControl::GetCursorAt(int32_t pointX, int32_t pointY, NCursor** custom) {
    auto hold = LockShared();
    if (parent == nullptr) {
        const uint8_t zones = GetFrameHitArea(pointX, pointY);
        const bool horizontal = (zones & (ZoneLeft | ZoneRight)) != 0;
        const bool vertical = (zones & (ZoneTop | ZoneBottom)) != 0;
        const NStdCursor kind = horizontal && vertical ? NStdCursor::Size
                                : horizontal           ? NStdCursor::ArrowLR
                                : vertical             ? NStdCursor::ArrowUD
                                                       : NStdCursor::Arrow;
        return static_cast<int32_t>(kind);
    }
    if (GetFlag(NControlFlag::FirePressEvent)) return static_cast<int32_t>(NStdCursor::Link);
    if (GetFlag(NControlFlag::Passive))
        return parent->GetCursorAt(pointX + windowX - parent->windowX, pointY + windowY - parent->windowY, custom);
    return static_cast<int32_t>(NStdCursor::Arrow);
}

void NControl::FireClosed() {
    NOnNotifyParams params;
    params.sender = this;
    closed.CallNow(params);
}

namespace {

// Whether the window system moves and sizes windows while the pointer drags them (no outline).
bool DragsLive(NWindowSystem* windowSystem) {
    int32_t capabilities = 0;
    if (windowSystem != nullptr) windowSystem->GetCapabilities(capabilities);
    return (capabilities & NWindowSystem::LiveDrag) != 0;
}

// One axis of a resize drag: the pointer p (window coordinates) on a window at position with size, minimum
// and maximum; nearEdge and farEdge are the left and right (top and bottom) zones. Gives the new start and size.
void ComputeDragSpan(int32_t p, int32_t position, int32_t size, int32_t minimum, int32_t maximum, bool resizable,
                     bool nearEdge, bool farEdge, int32_t& dragStart, int32_t& dragSize) {
    // At least one pixel even without a minimum: a window dragged to no width or height would vanish from
    // the screen with no edge left to grab it back by.
    minimum = std::max(minimum, int32_t(1));
    dragStart = position;
    if (nearEdge) {
        dragStart = position + p;
        dragSize = size - p;
        if (dragSize < minimum) {
            dragSize = minimum;
            dragStart = position + size - minimum;
        }
    } else {
        dragSize = farEdge ? p : size;
    }
    // The start stays where the pointer put it when the maximum cuts the size.
    dragSize = std::max(std::min(dragSize, resizable ? maximum : minimum), minimum);
}

}  // namespace

void NControl::BeginFrameResize(int32_t pointX, int32_t pointY, uint8_t zones) {
    auto hold = LockExclusive();
    if (!StartFrameDrag()) return;
    resizeDrag = zones;
    ComputeDragRect(pointX, pointY);
    if (!DragsLive(GetWindowSystem())) DrawDragFrameEx();
    SetFlag(NControlFlag::MouseTrackingOff);
    CaptureMouse();
}

void NControl::BeginWindowMove(int32_t pointX, int32_t pointY) {
    auto hold = LockExclusive();
    if (!StartFrameDrag()) return;
    dragOriginX = pointX;
    dragOriginY = pointY;
    SetFlag(NControlFlag::BeingMoved);
    SetFlag(NControlFlag::MouseTrackingOff);
    CaptureMouse();
}

bool NControl::StartFrameDrag() {
    if (parent != nullptr) return false;
    NWindowSystem* windowSystem = GetWindowSystem();
    bool maximized = false;
    if (windowSystem != nullptr) windowSystem->IsMaximized(this, maximized);
    if (maximized) return false;
    NRect native;
    if (windowSystem != nullptr) windowSystem->GetRect(native, this);
    // A window without a native one keeps its position: the empty rectangle's corner is no place.
    if (!native.IsEmpty()) {
        x = native.left;
        y = native.top;
    }
    return true;
}

void NControl::ComputeDragRect(int32_t pointX, int32_t pointY) {
    int32_t left = 0;
    int32_t top = 0;
    int32_t dragWidth = 0;
    int32_t dragHeight = 0;
    ComputeDragSpan(pointX, x, width, minimalWidth, maximalWidth, GetFlag(NControlFlag::ResizableHorizontally),
                    (resizeDrag & ZoneLeft) != 0, (resizeDrag & ZoneRight) != 0, left, dragWidth);
    ComputeDragSpan(pointY, y, height, minimalHeight, maximalHeight, GetFlag(NControlFlag::ResizableVertically),
                    (resizeDrag & ZoneTop) != 0, (resizeDrag & ZoneBottom) != 0, top, dragHeight);
    dragRect_ = NRect{left, top, left + dragWidth - 1, top + dragHeight - 1};
}

void NControl::OnSystemResize(int32_t newWidth, int32_t newHeight) {
    auto hold = LockExclusive();
    if (newWidth == width && newHeight == height) return;
    // A collapsed window keeps the size it expands to, but is still laid out for the size it has now.
    if (!GetFlag(NControlFlag::Collapsed)) {
        width = std::max(newWidth, minimalWidth);
        height = std::max(newHeight, minimalHeight);
    }
    if (topWindow->GetFlag(NControlFlag::WindowShown)) Refresh();
}

uint8_t NControl::GetFrameHitArea(int32_t pointX, int32_t pointY) {
    auto hold = LockShared();
    const bool horizontal = GetFlag(NControlFlag::ResizableHorizontally);
    const bool vertical = GetFlag(NControlFlag::ResizableVertically);
    if (GetFlag(NControlFlag::Collapsed) || windowShape != nullptr || (!horizontal && !vertical)) return 0;
    if (IsWindowMaximized()) return 0;
    const int32_t w = ShownWidth();
    const int32_t h = ShownHeight();
    const int32_t border = frameBorderWidth;
    // The grab is four borders wide near a corner only, so that a corner is easy to take.
    const bool nearCorner = std::min(pointX, w - pointX) <= 4 * border && std::min(pointY, h - pointY) <= 4 * border;
    const int32_t grab = nearCorner ? 4 * border : border;
    // An embedded window's left and top edges belong to the host: it keeps its place in the host's window.
    const bool embedded = GetFlag(NControlFlag::Embedded);
    uint8_t zones = 0;
    if (horizontal) {
        if (w - grab < pointX) {
            zones |= ZoneRight;
        } else if (pointX < grab && !embedded) {
            zones |= ZoneLeft;
        }
    }
    if (vertical) {
        if (h - grab < pointY) {
            zones |= ZoneBottom;
        } else if (pointY < grab && !embedded) {
            zones |= ZoneTop;
        }
    }
    if (zones != 0 && ControlFromPoint(pointX, pointY) != nullptr) return 0;
    return zones;
}

bool NControl::QueryParent(int32_t code, NObject* sender, void* data) {
    return parent != nullptr ? parent->QueryParent(code, sender, data) : false;
}

void NControl::Redraw() {
    // The top window's flags are written under its exclusive lock, from any thread.
    auto hold = LockShared();
    if (!topWindow->GetFlag(NControlFlag::WindowShown)) return;
    Invalidate();
    UpdateWindow();
}

// ---- Hit testing, mouse-over, focus ring, window frame ---------------------------------------------------

bool NControl::HitTest(int32_t pointX, int32_t pointY) {
    auto hold = LockShared();
    NStyle* s = GetStyle();
    return s != nullptr && s->HitTest(this, pointX - windowX, pointY - windowY);
}

bool NControl::HitTestMoveArea(int32_t pointX, int32_t pointY) {
    auto hold = LockShared();
    NStyle* s = GetStyle();
    return s != nullptr && s->IsInCaption(this, pointX, pointY);
}

NControl* NControl::ControlFromPoint(int32_t pointX, int32_t pointY) {
    auto hold = LockShared();
    NStyle* s = GetStyle();
    if (s == nullptr) return nullptr;
    for (NControl* child : children) {
        if (!child->GetFlag(NControlFlag::Visible)) continue;
        if (s->HitTest(child, pointX - child->windowX, pointY - child->windowY)) return child;
    }
    return nullptr;
}

NControl* NControl::ControlAtPoint(int32_t pointX, int32_t pointY) {
    auto hold = LockShared();
    NControl* found = this;
    while (NControl* deeper = found->ControlFromPoint(pointX, pointY)) found = deeper;
    return found;
}

void NControl::RebuildTabOrder() {
    auto hold = LockExclusive();
    // Depth-first pre-order without recursion: the tree may be deep.
    NControl* last = this;
    NList<NControl*> stack;
    for (int32_t i = children.Count() - 1; i >= 0; --i) stack.AddPointer(children[i]);
    while (!stack.IsEmpty()) {
        NControl* c = stack[stack.Count() - 1];
        stack.RemoveAt(stack.Count() - 1);
        last->nextInTab = c;
        c->previousInTab = last;
        last = c;
        for (int32_t i = c->children.Count() - 1; i >= 0; --i) stack.AddPointer(c->children[i]);
    }
    last->nextInTab = this;
    previousInTab = last;
}

void NControl::UpdateMouseOver(int32_t pointX, int32_t pointY, NControl* found) {
    {
        auto hold = LockShared();
        if (capturedChild != nullptr || GetFlag(NControlFlag::MouseTrackingOff) || HoldsCapture()) return;
    }
    {
        auto hold = LockExclusive();
        NControl* under = found != nullptr ? found : ControlFromPoint(pointX, pointY);
        if (under != hoveredChild) {
            // The one left first: leaving unlinks it from this control.
            if (NControl* previous = hoveredChild) previous->OnMouseLeave();
            hoveredChild = under;
        }
    }
    int32_t capabilities = 0;
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->GetCapabilities(capabilities);
    const bool marked = GetFlag(NControlFlag::MouseOver);
    if ((capabilities & NWindowSystem::ReportsMouseLeave) != 0) {
        if (!marked) OnMouseEnter();
        return;
    }
    const bool inside = HitTest(pointX, pointY);
    if (inside && !marked) {
        OnMouseEnter();
    } else if (!inside && marked) {
        OnMouseLeave();
    }
}

void NControl::UpdateMouseCursor() {
    auto hold = LockShared();
    int32_t pointX = 0;
    int32_t pointY = 0;
    GetCursorPosInWindow(pointX, pointY);
    if (!HitTest(pointX, pointY)) return;
    NControl* target = ControlAtPoint(pointX, pointY);
    target->UpdateCursor(pointX - target->windowX, pointY - target->windowY);
}

bool NWindow::CanBeMovedByDrag(NControl* window) {
    auto hold = window->LockShared();
    NControl* top = window->topWindow;
    return top->GetFlag(NControlFlag::Movable) && !top->GetFlag(NControlFlag::Embedded);
}

bool NControl::EndFrameDrag(int32_t pointX, int32_t pointY) {
    auto hold = LockExclusive();
    if (GetFlag(NControlFlag::BeingMoved)) {
        SetFlag(NControlFlag::BeingMoved, false);
        SetFlag(NControlFlag::MouseTrackingOff, false);
        ReleaseCaptureInParents();
        return true;
    }
    if (resizeDrag == 0) return false;
    if (!DragsLive(GetWindowSystem())) DrawDragFrame();
    ComputeDragRect(pointX, pointY);
    ApplyDragRect(dragRect_);
    Invalidate();
    UpdateWindow();
    resizeDrag = 0;
    dragRect_ = NRect();
    SetFlag(NControlFlag::MouseTrackingOff, false);
    ReleaseCaptureInParents();
    return true;
}

bool NControl::DragFrameTo(int32_t pointX, int32_t pointY) {
    NWindowSystem* windowSystem = GetWindowSystem();
    if (windowSystem == nullptr) return false;
    auto hold = LockShared();
    if (GetFlag(NControlFlag::BeingMoved)) {
        auto write = LockExclusive();
        // A window inside a host's window never moves by a drag (nor does a move start there).
        if (!GetFlag(NControlFlag::Embedded))
            windowSystem->SetPosition(this, NVector2DT<int>{x + pointX - dragOriginX, y + pointY - dragOriginY});
        return true;
    }
    if (resizeDrag == 0) return false;
    auto write = LockExclusive();
    const bool live = DragsLive(windowSystem);
    if (!live) DrawDragFrame();
    ComputeDragRect(pointX, pointY);
    if (live) {
        ApplyDragRect(dragRect_);
    } else {
        DrawDragFrameEx();
    }
    return true;
}

void NControl::ApplyDragRect(const NRect& rect) {
    // An embedded window's native rectangle is in its host's client coordinates: only its size changes, and
    // its place in the host stays (its left and top edges have no zones).
    if (GetFlag(NControlFlag::Embedded)) {
        SetSize(rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    } else {
        SetWindowRect(rect);
    }
}

// ---- Operations the controls build on --------------------------------------------------------------------

void NControl::Invalidate() {
    auto hold = LockShared();
    // The whole visible part: the clip rectangle, kept in window coordinates, in the control's own.
    NRect visible{clipRect.left - windowX, clipRect.top - windowY, clipRect.right - windowX, clipRect.bottom - windowY};
    InvalidateRect(visible);
}

void NControl::InvalidateRect(NRect& rect) {
    // No lock of its own: every caller holds the window lock already, the invalidator's processing (the road
    // from other threads) included.
    NControl* window = topWindow;
    if (!window->GetFlag(NControlFlag::WindowShown) || window->GetFlag(NControlFlag::PaintingSuspended)) return;
    if (!IsOnScreen(*this)) return;
    rect = Intersect(rect, NRect{clipRect.left - windowX, clipRect.top - windowY, clipRect.right - windowX,
                                 clipRect.bottom - windowY});
    if (!AddToInvalidArea(rect)) return;
    NRect native{windowX + rect.left, windowY + rect.top, windowX + rect.right + 1, windowY + rect.bottom + 1};
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->Invalidate(this, &native, true);
}

void NControl::Refresh() {
    auto hold = LockExclusive();
    if (!topWindow->GetFlag(NControlFlag::WindowShown)) return;
    if (parent == nullptr) {
        NWindow::PrepareToShow(this);
    } else if (GetFlag(NControlFlag::Visible)) {
        Invalidate();
        InvalidateLayoutTree();
    }
}

void NControl::SetVisible(bool visible) {
    auto hold = LockExclusive();
    if (GetFlag(NControlFlag::Visible) == visible) return;
    const bool wasOnScreen = IsVisibleOnScreen();
    NRect covered{windowX, windowY, windowX + ShownWidth() - 1, windowY + ShownHeight() - 1};
    const bool hadFocus = !visible && HasFocus();
    if (!visible) {
        // A hidden control keeps no hover or capture: the mouse would go on reaching a control nobody sees.
        if (parent != nullptr && parent->hoveredChild == this) parent->hoveredChild = nullptr;
        if (HoldsCapture()) ReleaseCapture();
    }
    SetFlag(NControlFlag::Visible, visible);
    if (!visible && wasOnScreen) SendHideEvent();
    // The linked control (a label, say) shows and hides with this one; an unchanged one stops a loop.
    if (chainedControl != nullptr && chainedControl != this) chainedControl->SetVisible(visible);
    // The focus leaves a hidden control, and a panel whose control had it, before anything repaints; also
    // while the window is not shown, or it would open with the keyboard focus on a control nobody sees.
    if (hadFocus) FocusNext();
    if (!topWindow->GetFlag(NControlFlag::WindowShown)) return;
    if (parent == nullptr) {
        Invalidate();
        return;
    }
    if (GetFlag(NControlFlag::PlacedByLayout)) {
        parent->InvalidateLayoutTree();
        parent->Invalidate();
    } else if (!visible) {
        // The parent paints the place the control leaves (its own area, so that the paint pass hands it out).
        NRect left{covered.left - parent->windowX, covered.top - parent->windowY, covered.right - parent->windowX,
                   covered.bottom - parent->windowY};
        parent->InvalidateRect(left);
    } else {
        UpdateLayout();
        Invalidate();
    }
}

void NControl::ReleaseCapture() {
    auto hold = LockExclusive();
    capturedChild = nullptr;
    ReleaseCaptureInParents();
}

void NControl::ReleaseCaptureInParents() {
    auto hold = LockExclusive();
    NControl* c = this;
    while (c->parent != nullptr) {
        if (c->parent->capturedChild == c) c->parent->capturedChild = nullptr;
        c = c->parent;
    }
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetMouseCapture(c, false);
}

void NControl::CaptureMouse() {
    auto hold = LockExclusive();
    // The system's capture first: a system that reports a capture change at once (OnCaptureLost), even to
    // the window that already held it, must not undo the chain built below. A window whose chain leads
    // down already holds the system's capture.
    if (topWindow->capturedChild == nullptr)
        if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetMouseCapture(topWindow, true);
    capturedChild = nullptr;
    if (parent != nullptr) parent->CaptureMouseFor(this);
}

void NControl::CaptureMouseFor(NControl* child) {
    auto hold = LockExclusive();
    capturedChild = child;
    // The mouse belongs to the capturing path now: a sibling that was hovered must not keep its hover look
    // while another control holds the mouse.
    if (child != hoveredChild) {
        // Leaving unlinks the old one from this control.
        if (NControl* previous = hoveredChild) previous->OnMouseLeave();
        hoveredChild = child;
    }
    if (parent != nullptr) parent->CaptureMouseFor(this);
}

bool NControl::HoldsCapture() const {
    return parent != nullptr && parent->capturedChild == this && capturedChild == nullptr;
}

bool NControl::IsEnabledInTree() const {
    auto hold = LockShared();
    if (!GetFlag(NControlFlag::Enabled)) return false;
    for (const NControl* c = this; c->parent != nullptr; c = c->parent) {
        const NControl* up = c->parent;
        if (!c->GetFlag(NControlFlag::PassThrough) && !up->GetFlag(NControlFlag::EnablesChildren)) return false;
        if (!up->GetFlag(NControlFlag::Enabled)) return false;
    }
    return true;
}

void NControl::SetHoveredChild(NControl* child) {
    auto hold = LockExclusive();
    if (child == hoveredChild) return;
    // The one left first: leaving unlinks it from this control.
    if (NControl* previous = hoveredChild) previous->OnMouseLeave();
    hoveredChild = child;
}

bool NControl::CanTakeFocus() const {
    auto hold = LockShared();
    if (!GetFlag(NControlFlag::TabStop) || !GetFlag(NControlFlag::AcceptsInput) || !IsEnabledInTree()) return false;
    if (IsVisibleOnScreen()) return true;
    // Until the native window shows, visibility does not restrict the focus.
    NWindowSystem* windowSystem = GetWindowSystem();
    bool visible = topWindow->GetFlag(NControlFlag::WindowShown) && topWindow->GetFlag(NControlFlag::Visible);
    if (windowSystem != nullptr && topWindow->GetFlag(NControlFlag::HasNativeWindow))
        windowSystem->IsVisible(topWindow, visible);
    return !visible;
}

NControl* NControl::FindNextFocusable() const { return FindFocusable(true); }

NControl* NControl::FindPreviousFocusable() const { return FindFocusable(false); }

NControl* NControl::FindFocusable(bool forward) const {
    auto hold = LockShared();
    for (NControl* c = forward ? nextInTab : previousInTab; c != nullptr;
         c = forward ? c->nextInTab : c->previousInTab) {
        if (c == this) return c;
        auto candidateHold = c->LockShared();
        if (c->CanTakeFocus()) return c;
    }
    return nullptr;
}

void NControl::FocusNext() { MoveFocus(true); }

void NControl::FocusPrevious() { MoveFocus(false); }

void NControl::MoveFocus(bool forward) {
    auto hold = LockExclusive();
    if (NControl* found = FindFocusable(forward)) found->SetFocus();
    // Nothing else could take it: a control that may no longer hold the focus (hidden, disabled) gives it up,
    // so that keys never go to a control the user cannot see.
    NControl* window = topWindow;
    NControl* losing = window->focusedControl;
    if (losing == nullptr || losing->CanTakeFocus()) return;
    window->focusedControl = nullptr;
    // Told as SetFocus tells the control it takes the focus from, so that it stops what runs while focused
    // (an edit's caret blink) and repaints without its focus look.
    NSystemEvent lost;
    lost.type = NSystemEvent::FocusLost;
    losing->ProcessEvent(&lost);
}

void NControl::SetFocus() {
    auto hold = LockExclusive();
    NControl* window = topWindow;
    if (parent == nullptr) Activate();
    NControl* previous = window->focusedControl;
    if (previous == this || !CanTakeFocus()) return;
    window->focusedControl = this;
    focusChild = nullptr;
    for (NControl* c = this; c->parent != nullptr; c = c->parent) c->parent->focusChild = c;
    // Routed, so that the style sees them and the controls repaint their focus look.
    if (previous != nullptr) {
        NSystemEvent lost;
        lost.type = NSystemEvent::FocusLost;
        previous->ProcessEvent(&lost);
    }
    NSystemEvent gained;
    gained.type = NSystemEvent::FocusGained;
    ProcessEvent(&gained);
}

bool NControl::IsFocused() const {
    auto hold = LockShared();
    return topWindow->focusedControl == this;
}

bool NControl::HasFocus() const {
    auto hold = LockShared();
    if (topWindow->focusedControl == nullptr) return false;
    if (topWindow->focusedControl == this) return true;
    // Up the path while each parent leads down to where the walk came from: the top is reached only from a
    // control on the current path (SetFocus writes the whole path, and the focused control leads nowhere).
    const NControl* c = this;
    while (c->parent != nullptr && c->parent->focusChild == c) c = c->parent;
    return c->parent == nullptr;
}

bool NControl::Activate() {
    auto hold = LockShared();
    NControl* blocking = NWindow::GetBlockingModalWindow(topWindow);
    NControl* target = blocking != nullptr ? blocking->topWindow : topWindow;
    NWindowSystem* windowSystem = GetWindowSystem();
    return windowSystem != nullptr && target->GetFlag(NControlFlag::HasNativeWindow) && windowSystem->Activate(target);
}

bool NControl::IsNotBlockedByModal() const {
    auto hold = LockShared();
    return NWindow::GetBlockingModalWindow(topWindow) == nullptr;
}

void NControl::UpdateWindow() {
    // The top window's flags are written under its exclusive lock, from any thread.
    auto hold = LockShared();
    if (!topWindow->GetFlag(NControlFlag::WindowShown)) return;
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->Update(this);
}

void NControl::MaximizeWindow() { SetMaximized(true); }

void NControl::RestoreWindow() { SetMaximized(false); }

void NControl::ToggleMaximize() {
    if (IsWindowMaximized())
        RestoreWindow();
    else
        MaximizeWindow();
}

void NControl::SetMaximized(bool maximize) {
    if (parent != nullptr) return;
    if (!GetFlag(NControlFlag::ResizableHorizontally) && !GetFlag(NControlFlag::ResizableVertically)) return;
    auto hold = LockExclusive();
    ReleaseCapture();
    NWindowSystem* windowSystem = GetWindowSystem();
    if (windowSystem != nullptr) {
        if (maximize) {
            windowSystem->Maximize(this);
        } else {
            windowSystem->Restore(this);
        }
    }
    EndFrameDragState();
}

void NControl::EndFrameDragState() {
    auto hold = LockExclusive();
    resizeDrag = 0;
    dragRect_ = NRect();
    SetFlag(NControlFlag::BeingMoved, false);
    // The drag's suspension of hover tracking ends with it: only a drag's own end would lift it, and no drag
    // is left to end, so the window would stop following the mouse over its controls for good.
    SetFlag(NControlFlag::MouseTrackingOff, false);
}

void NControl::Minimize() {
    auto hold = LockExclusive();
    NControl* window = topWindow;
    if (!NWindow::IsOwnerChainUnblocked(window)) return;
    if (NWindowSystem* windowSystem = GetWindowSystem()) {
        for (NControl* w = window; w != nullptr && !w->GetFlag(NControlFlag::Embedded);) {
            auto ownerHold = w->LockExclusive();
            if (w->GetFlag(NControlFlag::HasNativeWindow)) {
                windowSystem->SetMouseCapture(w, false);
                windowSystem->Minimize(w);
            }
            // A window shown for its owner cannot stay on the screen without it.
            w = w->GetFlag(NControlFlag::ShownModally) ? w->ownerWindow : nullptr;
        }
    }
    window->EndFrameDragState();
}

void NControl::SetPositionInWorkArea(int32_t pointX, int32_t pointY) {
    auto hold = LockExclusive();
    NControl* window = topWindow;
    NWindowSystem* windowSystem = GetWindowSystem();
    if (windowSystem == nullptr || !window->GetFlag(NControlFlag::HasNativeWindow)) {
        window->x = pointX;
        window->y = pointY;
        return;
    }
    const NVector2DT<int> point{pointX, pointY};
    NRect area;
    windowSystem->GetWorkArea(area, &point);
    if (int64_t(pointX) + window->ShownWidth() - 1 > area.right) pointX = area.right - window->ShownWidth() + 1;
    if (int64_t(pointY) + window->ShownHeight() - 1 > area.bottom) pointY = area.bottom - window->ShownHeight() + 1;
    pointX = std::max(pointX, area.left);
    pointY = std::max(pointY, area.top);
    windowSystem->SetPosition(window, NVector2DT<int>{pointX, pointY});
}

void NControl::GetCursorPosInWindow(int32_t& pointX, int32_t& pointY) {
    auto hold = LockShared();
    NVector2DT<int> position;
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->GetWindowCursorPos(topWindow, position);
    pointX = position.x;
    pointY = position.y;
}

void NControl::GetCursorPosInControl(int32_t& pointX, int32_t& pointY) {
    auto hold = LockShared();
    GetCursorPosInWindow(pointX, pointY);
    pointX -= windowX;
    pointY -= windowY;
}

void NControl::GetCursorPosOnScreen(int32_t& pointX, int32_t& pointY) {
    NVector2DT<int> position;
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->GetScreenCursorPos(position);
    pointX = position.x;
    pointY = position.y;
}

void NControl::GetScreenPosition(int32_t& screenX, int32_t& screenY) {
    auto hold = LockShared();
    int32_t inWindowX = 0;
    int32_t inWindowY = 0;
    GetCursorPosOnScreen(screenX, screenY);
    GetCursorPosInWindow(inWindowX, inWindowY);
    screenX += windowX - inWindowX;
    screenY += windowY - inWindowY;
}

bool NControl::SetCursorPosition(int32_t pointX, int32_t pointY) {
    if (GetTabletModeFlag()) return false;
    auto hold = LockShared();
    NWindowSystem* windowSystem = GetWindowSystem();
    return windowSystem != nullptr &&
           windowSystem->SetWindowCursorPos(topWindow, NVector2DT<int>{pointX + windowX, pointY + windowY});
}

void NControl::UpdateCursor(int32_t pointX, int32_t pointY) {
    auto hold = LockShared();
    NWindowSystem* windowSystem = GetWindowSystem();
    if (windowSystem == nullptr) return;
    NStyle* s = GetStyle();
    NWindows* root = NWindows::Root();
    int32_t kind = root != nullptr ? root->applicationCursor : -1;
    NCursor* custom = nullptr;
    if (kind < 0) {
        // An inactive window shows the arrow: its controls' cursors would promise input it does not take.
        kind = topWindow->GetFlag(NControlFlag::Active) ? GetCursorAt(pointX, pointY, &custom)
                                                        : static_cast<int32_t>(NStdCursor::Arrow);
    }
    // A kind outside the standard cursors has no entry in the style's cursor table: the style's arrow shows
    // instead of whatever the window system would make of an unknown kind.
    if (kind < 0 || kind >= NStdCursorCount) kind = static_cast<int32_t>(NStdCursor::Arrow);
    NCursor* cursor = custom != nullptr ? custom : s != nullptr ? s->GetCursor(static_cast<NStdCursor>(kind)) : nullptr;
    windowSystem->SetCursorShape(this, cursor, kind);
}

NRect NControl::GetMonitorWorkArea() const { return GetMonitorWorkArea(this); }

NRect NControl::GetMonitorWorkArea(const NControl* control) {
    NRect area;
    NWindowSystem* windowSystem = GetWindowSystem();
    if (windowSystem == nullptr) return area;
    if (control == nullptr) {
        windowSystem->GetWorkArea(area, nullptr);
        return area;
    }
    // The centre of the control's top-level window on the screen, for a child control as well: a child's
    // position is in its parent's coordinates, and read as a screen point it would pick the wrong monitor
    // (a scroller or a layout asks on behalf of its children).
    NRect rect;
    windowSystem->GetRect(rect, control->topWindow);
    NVector2DT<int> centre{static_cast<int>((int64_t(rect.left) + rect.right) / 2),
                           static_cast<int>((int64_t(rect.top) + rect.bottom) / 2)};
    windowSystem->GetWorkArea(area, &centre);
    return area;
}

// ---- Windows, panels, spacers ----------------------------------------------------------------------------

NWindow::NWindow(NControl* parentControl, const NString& windowId) : NControl(parentControl, windowId) {
    controlType = NControlType::Window;
}

void NWindow::Cancel(NControl* window) {
    for (NControl* child : window->GetOwnedWindows()) Cancel(child);
    auto hold = window->LockExclusive();
    if (window->GetFlag(NControlFlag::ShownModally)) {
        if (window->GetFlag(NControlFlag::CancelByClosing)) {
            window->modalResult = 2;
            DoClose(window);
        } else if (NWindowSystem* windowSystem = GetWindowSystem()) {
            windowSystem->EndModal(window, 2);
        }
    } else {
        DoClose(window);
    }
}

NPanel::NPanel(NControl* parentControl, const NString& panelId, bool framed) : NControl(parentControl, panelId) {
    controlType = framed ? NControlType::Panel : NControlType::Empty;
    SetFlag(NControlFlag::TabStop, false);
    SetFlag(NControlFlag::Passive);
    ApplyStyleDefaultSize();
}

NContainer::NContainer(NControl* parentControl, const NString& containerId)
    : NPanel(parentControl, containerId, false) {}

NSpacer::NSpacer(NControl* parentControl, const NString& spacerId) : NControl(parentControl, spacerId) {
    controlType = NControlType::Empty;
    SetFlag(NControlFlag::TabStop, false);
}

NSpacer::NSpacer(NControl* parentControl, const NString& spacerId, int32_t clientWidth, int32_t clientHeight)
    : NSpacer(parentControl, spacerId) {
    minimalClientWidth = clientWidth;
    minimalClientHeight = clientHeight;
    layoutRatioX = 0;
    layoutRatioY = 0;
    // A layout measures a control that does not stretch by its shown size, and showing a window would
    // replace that with the style's default size: the spacer keeps the size its minimal client size
    // gives (scaled and framed by the style) instead.
    SetFlag(NControlFlag::UseStyleDefaultSize, false);
    UpdateContentSize();
    minimalWidth = width;
    minimalHeight = height;
}
