#include "controls/menus/NMenu.h"

#include "controls/edit/NComboEdit.h"

#include <algorithm>
#include <memory>

#include "controls/scrolling/NScrollBar.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/content/NControlContent.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/stml/NSTML.h"
#include "streams/xml/NXMLItem.h"
#include "values/NAlignment.h"

namespace {

void MenuActivate(NControl* window) {
    if (NWindowSystem* windowSystem = NControl::GetWindowSystem()) windowSystem->Activate(window);
}

bool MenuIsShown(const NControl* window) {
    return window->GetFlag(NControlFlag::WindowShown) && window->GetFlag(NControlFlag::Visible);
}

// A work area with no window system to ask (an empty one): large enough never to force columns. Taken as it
// stands, an empty area gives zero rows per column, and counting the columns would divide by zero.
constexpr int32_t menuUnboundedExtent = 1 << 20;

}  // namespace

template <class Item>
NMenuT<Item>::NMenuT(NControl* owner, const NString& id) : Base(nullptr, id) {
    this->options |= NListBoxBase::SkipDisabled;
    NWindow::InitializeWindow(this, owner, NString(), false, 0, 0, this->width, this->height, 0);
    NEventBase::ConnectMember(&this->OnSelectionChange, this, &NMenuT::OnCurrentItemChanged);
    this->EnsureItemList();
    this->options |= NListBoxBase::SelectOnMove;
    this->scrollBar->SetVisible(false);
    this->SetFlag(NControlFlag::ResizableHorizontally, false);
    this->SetFlag(NControlFlag::ResizableVertically, false);
    this->frameBorderWidth = 0;
    this->SetFlag(NControlFlag::DetectMinimalSize, false);
    this->SetFlag(NControlFlag::MoveToScreenCentre, false);
    this->SetFlag(NControlFlag::SaveStateAutomatically, false);
    this->SetFlag(NControlFlag::PopupWindow);
    this->SetFlag(NControlFlag::ClosesOnFocusLoss);
    this->SetCaptionFlags(1);
    this->ApplyStyleDefaultSize();
    this->controlType = NControlType::Menu;
    this->SetCaptionType(NCaptionType::None);
}

template <class Item>
NMenuT<Item>::~NMenuT() {
    // No menu of a chain may keep pointing here, and the sub-menus this one opened close with it.
    if (parentMenu != nullptr && parentMenu->openSubMenu == this) parentMenu->openSubMenu = nullptr;
    if (NMenuT* sub = openSubMenu) {
        openSubMenu = nullptr;
        sub->parentMenu = nullptr;
        CloseChain(sub);
    }
    if (this->items != nullptr)
        for (Item* item : *this->items)
            if (NMenuT* sub = SubMenuOf(item); sub != nullptr && sub->parentMenu == this) sub->parentMenu = nullptr;
}

// ---- Showing and ending ---------------------------------------------------------------------------------

// Sized exactly here rather than by the minimal-size pass (UpdateMinimalSize): without minimal-size detection
// and growing both ways, that pass only ever widens and heightens the window, so a menu would keep its
// style's default size or the larger size of an earlier showing, with empty rows below its items.
template <class Item>
void NMenuT<Item>::FitSize() {
    auto hold = this->LockExclusive();
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;
    GetMinimalContentSize(contentWidth, contentHeight);
    int32_t w = contentWidth;
    int32_t h = contentHeight;
    if (NStyle* s = this->GetStyle()) s->AddFrame(this, contentWidth, contentHeight, w, h, false);
    this->minimalWidth = w;
    this->minimalHeight = h;
    this->SetSize(w, h);
}

template <class Item>
void NMenuT<Item>::PrepareToOpen(NControl* styleOwner) {
    if (styleOwner != NWindow::KeepOwner) this->AdoptStyleOf(styleOwner);
    NVector2DT<int> pointer{0, 0};
    NWindowSystem* windowSystem = NControl::GetWindowSystem();
    if (windowSystem != nullptr) windowSystem->GetScreenCursorPos(pointer);
    // On the pointer's monitor first, so that the size is fitted to that work area.
    if (windowSystem != nullptr && this->GetFlag(NControlFlag::HasNativeWindow))
        windowSystem->SetPosition(this, pointer);
    FitSize();
    this->SetPositionInWorkArea(pointer.x, pointer.y);
    auto hold = this->LockExclusive();
    resultValue = -1;
    chosenItem = nullptr;
    openSubMenu = nullptr;
    parentMenu = nullptr;
    ownerControl = nullptr;
}

template <class Item>
int32_t NMenuT<Item>::ShowModal(NControl* owner) {
    PrepareToOpen(owner);
    NControl::ShowModal(owner);
    return resultValue == -1 ? 2 : 1;
}

template <class Item>
void NMenuT<Item>::Show(NControl* owner) {
    PrepareToOpen(owner);
    NControl::Show(owner);
}

template <class Item>
void NMenuT<Item>::ShowAsDropDown(int32_t px, int32_t py, NControl* styleOwner, NControl* owner) {
    this->AdoptStyleOf(styleOwner);
    if (NWindowSystem* windowSystem = NControl::GetWindowSystem();
        windowSystem != nullptr && this->GetFlag(NControlFlag::HasNativeWindow))
        windowSystem->SetPosition(this, NVector2DT<int>{px, py});
    FitSize();
    this->SetPositionInWorkArea(px, py);
    {
        auto hold = this->LockExclusive();
        ownerControl = owner;
        chosenItem = nullptr;
        parentMenu = nullptr;
        resultValue = -1;
    }
    ShowPopup();
    this->Activate();
    this->UpdateWindow();
}

template <class Item>
void NMenuT<Item>::ShowPopup() {
    {
        // The result of the menu's last end would otherwise stay set, and a shown menu with a result ignores
        // the loss of activation: a free-standing menu's chain would stay open while the user works elsewhere.
        auto hold = this->LockExclusive();
        this->modalResult = 0;
    }
    this->ShowWindow();
}

template <class Item>
void NMenuT<Item>::AddSeparator(NMenuT* menu) {
    auto document = std::make_unique<NSTML>();
    document->Parse(NString("<hline>"));
    NSharedContent content = NSharedContent::Create();
    NContentData& data = content.Edit();
    data.SetSTMLObject(std::move(document));
    data.alignment = NAlignment::Left;
    auto item = std::make_unique<Item>(std::move(content), 0);
    item->SetEnabled(false);
    menu->AddItem(std::move(item));
}

template <class Item>
NMenuT<Item>* NMenuT<Item>::GetRootMenu() {
    NMenuT* root = this;
    while (root->parentMenu != nullptr) root = root->parentMenu;
    return root;
}

template <class Item>
void NMenuT<Item>::OnCurrentItemChanged(NOnNotifyParams*) {
    OpenItemSubMenu(this->current);
}

template <class Item>
void NMenuT<Item>::OpenItemSubMenu(int32_t index) {
    NMenuT* sub = nullptr;
    {
        auto hold = this->LockShared();
        if (!this->IsValidIndex(index)) return;
        Item* item = (*this->items)[index];
        if (item->IsEnabled()) sub = SubMenuOf(item);
    }
    OpenSubMenu(sub, index);
}

template <class Item>
void NMenuT<Item>::OpenSubMenu(NMenuT* subMenu, int32_t index) {
    auto hold = this->LockExclusive();
    if (subMenu == openSubMenu) return;
    if (openSubMenu != nullptr) CloseChain(openSubMenu);
    openSubMenu = subMenu;
    if (subMenu == nullptr) return;
    subMenu->AdoptStyleOf(this);
    NRect own{this->x, this->y, this->x + this->ShownWidth() - 1, this->y + this->ShownHeight() - 1};
    NWindowSystem* windowSystem = NControl::GetWindowSystem();
    if (windowSystem != nullptr && this->GetFlag(NControlFlag::HasNativeWindow)) windowSystem->GetRect(own, this);
    const NRect row = this->GetItemRect(index);
    const int32_t px = own.left + this->ShownWidth();
    const int32_t py = own.top + (row.IsEmpty() ? 0 : row.top);
    if (windowSystem != nullptr && subMenu->GetFlag(NControlFlag::HasNativeWindow))
        windowSystem->SetPosition(subMenu, NVector2DT<int>{px, py});
    subMenu->FitSize();
    subMenu->SetPositionInWorkArea(px, py);
    subMenu->chosenItem = nullptr;
    subMenu->openSubMenu = nullptr;
    subMenu->parentMenu = this;
    // A menu dropped down by a control before keeps that control otherwise, and would hand its Right key
    // to a bar it no longer belongs to.
    subMenu->ownerControl = nullptr;
    subMenu->ShowPopup();
    // The keyboard stays with this menu while the mouse hovers.
    MenuActivate(this);
}

template <class Item>
void NMenuT<Item>::CloseChain(NMenuT* menu) {
    while (menu != nullptr) {
        NMenuT* next = menu->openSubMenu;
        menu->openSubMenu = nullptr;
        NWindow::DoClose(menu);
        menu = next;
    }
}

template <class Item>
void NMenuT<Item>::EndMenu(int32_t result) {
    {
        auto hold = this->LockExclusive();
        if (openSubMenu != nullptr) CloseChain(openSubMenu);
        openSubMenu = nullptr;
    }
    if (ownerControl != nullptr) {
        NSystemEvent event;
        event.type = NSystemEvent::MenuClosed;
        event.menu = this;
        event.value = result;
        ownerControl->SendEvent(&event);
        return;
    }
    NWindow::Close(this, result);
}

template <class Item>
void NMenuT<Item>::ActivateCurrentItem() {
    // Held to the end: the item's event is posted, so its handlers run after the lock is gone and the menu
    // is closed.
    auto hold = this->LockShared();
    const int32_t index = this->current;
    if (!this->IsValidIndex(index)) return;
    Item* item = (*this->items)[index];
    if (item == nullptr) return;
    if (SubMenuOf(item) != nullptr) {
        OpenItemSubMenu(index);
        return;
    }
    if (!item->IsEnabled()) return;
    NMenuT* root = GetRootMenu();
    root->chosenItem = item;
    root->resultValue = static_cast<int64_t>(item->FireChosen());
    root->EndMenu(1);
}

template <class Item>
void NMenuT<Item>::Cancel() {
    resultValue = -1;
    GetRootMenu()->EndMenu(2);
}

template <class Item>
void NMenuT<Item>::CloseUnlessInChain(NControl* other) {
    auto hold = this->LockShared();
    if (GetRootMenu()->ownerControl != nullptr) return;
    for (NMenuT* m = openSubMenu; m != nullptr; m = m->openSubMenu)
        if (m == other) return;
    for (NMenuT* m = parentMenu; m != nullptr; m = m->parentMenu)
        if (m == other) return;
    Cancel();
}

// ---- Overrides ------------------------------------------------------------------------------------------------

template <class Item>
int32_t NMenuT<Item>::MarkerWidth() const {
    NStyle* s = this->GetStyle();
    const NBitmap* icon = s != nullptr ? s->GetStdIcon(NStdIcon::Right, const_cast<NMenuT*>(this), 0) : nullptr;
    return icon != nullptr ? icon->Size().x : 0;
}

template <class Item>
void NMenuT<Item>::GetMinimalContentSize(int32_t& w, int32_t& h) {
    NStyle* s = this->GetStyle();
    const int32_t box = s != nullptr ? s->GetMetric(NStyleMetric::ListBoxItemCheckBoxSize) : 0;
    const int32_t startWidth = (box + 2 * this->itemMargin) * this->columnCount;
    const int32_t startHeight = this->GetScaledItemHeight() * this->minimumVisibleRows;

    NRect area = this->GetMonitorWorkArea();
    const int32_t workWidth = area.IsEmpty() ? menuUnboundedExtent : area.right - area.left + 1;
    const int32_t workHeight = area.IsEmpty() ? menuUnboundedExtent : area.bottom - area.top + 1;

    auto hold = this->LockExclusive();
    const int32_t n = this->GetCount();
    hasSubMenus = false;
    for (int32_t i = 0; i < n; ++i)
        if (SubMenuOf((*this->items)[i]) != nullptr) hasSubMenus = true;
    int32_t extra = hasSubMenus ? MarkerWidth() + markerSpacing : 0;
    if (this->Has(NListBoxBase::ItemChecks)) extra += box + 2 * this->itemMargin;

    int32_t widest = extra + 1;
    int32_t tallest = 1;
    {
        NMeasuringScope scope(*this);
        NDrawer* drawer = scope.Drawer();
        bool measured = false;
        if (drawer != nullptr && singleLine && this->itemHeight > 0) {
            const int32_t rowHeight = this->GetScaledItemHeight();
            measured = true;
            for (int32_t i = 0; i < n && measured; ++i) {
                const NSharedContent content = (*this->items)[i]->GetContent();
                if (!content) continue;
                const int32_t rowWidth = content->ComputeWidth(*drawer, rowHeight) + extra;
                // A row wider than the work area cannot be shown on one line; the rows are measured
                // wrapped instead, as a width of 1 would leave every row cut off.
                if (rowWidth > workWidth)
                    measured = false;
                else
                    widest = std::max(widest, rowWidth);
            }
            if (!measured) widest = extra + 1;
        }
        if (drawer != nullptr && !measured) {
            for (int32_t i = 0; i < n; ++i) {
                const NSharedContent content = (*this->items)[i]->GetContent();
                if (!content) continue;
                int32_t used = 0;
                const int32_t itemHeight = content->ComputeHeight(*drawer, std::max(workWidth - extra, 1), &used);
                widest = std::max(widest, extra + used);
                tallest = std::max(tallest, itemHeight);
            }
        }
    }

    const int32_t rowHeight = std::max(tallest + 2, this->GetScaledItemHeight());
    this->itemHeight = rowHeight;
    this->options |= NListBoxBase::UnscaledItemHeight;

    // A row taller than the work area still makes one row per column, not a division by zero below.
    const int32_t rowsPerColumn = std::max(workHeight / rowHeight, 1);
    const int32_t needed = (n + rowsPerColumn - 1) / rowsPerColumn;
    const int32_t fit = workWidth / (widest + 4);
    const int32_t columns = std::max(std::min(std::max(this->columnCount, needed), fit), 1);
    if (columns != this->columnCount) {
        this->columnCount = columns;
        // Re-actualised as the menu's own column rule has it, not only repainted: a repaint would leave the
        // visible counts and the scroll range as they were for the old column count.
        if (this->GetFlag(NControlFlag::WindowShown)) this->Actualise();
    }
    w = std::max((widest + 4) * columns, startWidth);
    h = std::max(((n + columns - 1) / columns) * rowHeight, startHeight);
}

template <class Item>
int32_t NMenuT<Item>::OnEvent(NSystemEvent* event) {
    const bool menuKey = event->key == NKeyCode::Enter || event->key == NKeyCode::Space ||
                         event->key == NKeyCode::Escape || event->key == NKeyCode::Left ||
                         event->key == NKeyCode::Right;
    switch (event->type) {
    case NSystemEvent::KeyDown:
        switch (event->key) {
        case NKeyCode::Enter:
        case NKeyCode::Space: ActivateCurrentItem(); return 1;
        case NKeyCode::Escape: Cancel(); return 1;
        case NKeyCode::Left:
            if (NMenuT* parent = parentMenu) {
                MenuActivate(parent);
                parent->openSubMenu = nullptr;
                parentMenu = nullptr;
                CloseChain(this);
            } else if (ownerControl != nullptr) {
                this->ForwardEvent(ownerControl, event);
            }
            return 1;
        case NKeyCode::Right: {
            Item* item = nullptr;
            int32_t index = -1;
            {
                auto hold = this->LockShared();
                index = this->current;
                if (this->IsValidIndex(index)) item = (*this->items)[index];
            }
            if (item != nullptr && SubMenuOf(item) != nullptr) {
                // A disabled item opens nothing; the key is used all the same.
                if (item->IsEnabled()) {
                    OpenItemSubMenu(index);
                    if (openSubMenu != nullptr) MenuActivate(openSubMenu);
                }
            } else if (ownerControl != nullptr) {
                this->ForwardEvent(ownerControl, event);
            }
            return 1;
        }
        default: return Base::OnEvent(event);
        }
    case NSystemEvent::KeyUp:
        if (menuKey) return 1;
        return Base::OnEvent(event);
    case NSystemEvent::Activation:
        // A hidden menu (a closed sub-menu whose loss of activation arrives late) ends nothing.
        if (event->flag == 0 && this->modalResult == 0 && this->GetFlag(NControlFlag::ClosesOnFocusLoss) &&
            MenuIsShown(this)) {
            CloseUnlessInChain(event->otherWindow);
            return 1;
        }
        return Base::OnEvent(event);
    default: return Base::OnEvent(event);
    }
}

template <class Item>
int32_t NMenuT<Item>::GetCursorAt(int32_t px, int32_t py, NCursor**) {
    return static_cast<int32_t>(this->ItemIndexAt(px, py) >= 0 ? NStdCursor::Link : NStdCursor::No);
}

template <class Item>
bool NMenuT<Item>::SaveState(NXMLItem* element) {
    return this->SaveBaseState(element);
}

template <class Item>
void NMenuT<Item>::LoadState(NXMLItem* element) {
    this->LoadBaseState(element);
}

template <class Item>
void NMenuT<Item>::DrawItemContent(NDrawer& drawer, const NSharedContent& content, NRect rect, uint8_t state,
                                   int32_t index) {
    if (hasSubMenus) {
        NStyle* s = this->GetStyle();
        const NBitmap* icon = s != nullptr ? s->GetStdIcon(NStdIcon::Right, this, state) : nullptr;
        const int32_t zone = (icon != nullptr ? icon->Size().x : 0) + markerSpacing;
        const NRect marker{rect.right - zone + 1, rect.top, rect.right, rect.bottom};
        rect.right -= zone;
        if (icon != nullptr && this->IsValidIndex(index) && SubMenuOf((*this->items)[index]) != nullptr)
            drawer.DrawBitmapFitted(marker, *icon, NRect{0, 0, icon->Size().x - 1, icon->Size().y - 1}, 0, 255,
                                    NColorOp::Alphablend);
    }
    Base::DrawItemContent(drawer, content, rect, state, index);
}

template <class Item>
void NMenuT<Item>::OnItemEvent(NSystemEvent* event, int32_t a) {
    // Shared for the whole item event; the list's own handling takes it exclusively on top.
    auto hold = this->LockShared();
    Base::OnItemEvent(event, a);
    if (event->type == NSystemEvent::LeftUp) ActivateCurrentItem();
}

template class NMenuT<NMenuItem>;
template class NMenuT<NComboEdit::MenuItem>;

// ---- Definition ---------------------------------------------------------------------------------------------

namespace {

bool MenuIsItemElement(NXMLItem* element) { return element->GetName().CompareNoCase(NString("item")) == 0; }

bool MenuHasItemElements(NXMLItem* element) {
    for (int32_t k = 0; k < element->SubItemCount(); ++k)
        if (MenuIsItemElement(element->SubItem(k))) return true;
    return false;
}

}  // namespace

void NMenu::LoadFromXML(NXMLItem* element) {
    NMenuT<NMenuItem>::LoadFromXML(element);
    if (element == nullptr) return;
    for (int32_t k = 0; k < element->SubItemCount(); ++k) {
        NXMLItem* sub = element->SubItem(k);
        if (!MenuIsItemElement(sub)) continue;
        const NString text = sub->GetAttributeOrDefault(NString("text"), NString());
        const int32_t icon = sub->HasAttribute(NString("icon"))
                                 ? NStdIconNames.Parse(sub->GetAttributeOrDefault(NString("icon"), NString()))
                                 : -1;
        const int64_t value = sub->GetAttributeOrDefault(NString("id"), NString("0")).ToInteger(10);
        std::unique_ptr<NMenuItem> item = NMenuItem::CreateWithIcon(text, icon, static_cast<uint64_t>(value));
        if (MenuHasItemElements(sub)) {
            auto subMenu = std::make_unique<NMenu>(nullptr, NString());
            subMenu->LoadFromXML(sub);
            item->SetSubMenu(subMenu.release(), true);
        }
        AddItem(std::move(item));
    }
}
