#include "controls/menus/NMenuBar.h"

#include <algorithm>
#include <memory>

#include "core/NException.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/content/NControlContent.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

namespace {

bool MenuBarIsItemElement(NXMLItem* element) { return element->GetName().CompareNoCase(NString("item")) == 0; }

}  // namespace

// ---- Entries -------------------------------------------------------------------------------------------------

template <class Menu>
NMenuBarT<Menu>::Item::Item(NSharedContent itemContent, Menu* itemMenu, bool ownsMenu, bool enabled)
    : content(std::move(itemContent)), menu(itemMenu) {
    std::unique_ptr<Menu> held(ownsMenu ? itemMenu : nullptr);
    // A menu whose data table is full cannot hold the corrector. An owned menu stays the entry's all the
    // same: only the entry deletes it, so it needs no guard, and dropping it would lose the menu and leak
    // it. A menu owned elsewhere may be destroyed first and leave the unguarded entry pointing at freed
    // memory, which the next click on the entry would use, so such an entry is refused (although the bar
    // throws nowhere else) and the caller keeps its menu.
    if (menu != nullptr) {
        // The corrector guards the entry only once the table holds it: a refused one is deleted at once and
        // must not clear the menu on its way out.
        auto* corrector = new ItemCorrector(nullptr);
        if (menu->systemData.Attach(CorrectorTag, corrector, true)) {
            corrector->item = this;
        } else if (!ownsMenu) {
            throw NException(NString("NMenuBar"), NString("The menu has no free data slot for the bar entry's guard."));
        }
    }
    flags = static_cast<uint8_t>((ownsMenu ? OwnsMenu : 0) | (enabled ? Enabled : 0));
    tag.SetNotOwned(nullptr);
    held.release();
}

template <class Menu>
NMenuBarT<Menu>::Item::Item(NSharedContent itemContent, std::unique_ptr<Menu> ownedMenu, bool enabled)
    : Item(std::move(itemContent), ownedMenu.release(), true, enabled) {}

template <class Menu>
NMenuBarT<Menu>::Item::~Item() {
    if (menu == nullptr) return;
    if (flags & OwnsMenu) {
        delete menu;  // its table deletes the corrector, which clears menu
    } else {
        // The menu stays; its corrector must not reach this entry any more.
        if (NTag* held = menu->systemData.Find(CorrectorTag))
            if (auto* corrector = static_cast<ItemCorrector*>(held->Payload());
                corrector != nullptr && corrector->item == this)
                menu->systemData.Release(CorrectorTag);
    }
    menu = nullptr;
}

// ---- The bar ---------------------------------------------------------------------------------------------------

template <class Menu>
NMenuBarT<Menu>::NMenuBarT(NControl* parent, const NString& id) : NControl(parent, id) {
    controlType = NControlType::MenuBar;
    layoutRatioY = 0;
    ApplyStyleDefaultSize();
}

template <class Menu>
NMenuBarT<Menu>::~NMenuBarT() {
    for (Item* entry : entries) delete entry;
    entries.Clear();
}

template <class Menu>
void NMenuBarT<Menu>::AddEntry(Item* entry) {
    std::unique_ptr<Item> held(entry);
    auto hold = LockExclusive();
    entries.AddPointer(entry);
    held.release();
}

template <class Menu>
void NMenuBarT<Menu>::GetInsets(int32_t& left, int32_t& right, int32_t& overlap) const {
    NStyle* s = GetStyle();
    left = s != nullptr ? s->GetMetric(NStyleMetric::MenuBarLeftSize) : 0;
    right = s != nullptr ? s->GetMetric(NStyleMetric::MenuBarRightSize) : 0;
    overlap = s != nullptr ? s->GetMetric(NStyleMetric::MenuBarOverlapSize) : 0;
}

template <class Menu>
NRect NMenuBarT<Menu>::GetItemRect(int32_t index) const {
    auto hold = LockShared();
    if (entries.Count() == 0) return clientRect;
    int32_t l = 0, r = 0, o = 0;
    GetInsets(l, r, o);
    int64_t left = clientRect.left;
    for (int32_t j = 0; j < index && j < entries.Count(); ++j) left += int64_t(l) + r - o + entries[j]->width;
    const int32_t w = IsEntry(index) ? entries[index]->width : 0;
    return NRect{static_cast<int32_t>(left), clientRect.top, static_cast<int32_t>(left + l + r + w - 1),
                 clientRect.bottom};
}

template <class Menu>
NRect NMenuBarT<Menu>::GetItemContentRect(int32_t index) const {
    int32_t l = 0, r = 0, o = 0;
    GetInsets(l, r, o);
    NRect rect = GetItemRect(index);
    rect.left += l;
    rect.right -= r;
    return rect;
}

template <class Menu>
int32_t NMenuBarT<Menu>::ItemIndexAt(int32_t px, int32_t py) const {
    auto hold = LockShared();
    for (int32_t k = 0; k < entries.Count(); ++k)
        if (GetItemRect(k).Contains(px, py)) return k;
    return -1;
}

template <class Menu>
void NMenuBarT<Menu>::ComputeItemSizes(int32_t height) {
    auto hold = LockExclusive();
    NMeasuringScope scope(*this);
    NDrawer* drawer = scope.Drawer();
    for (Item* entry : entries) {
        if (!entry->content) {
            entry->width = entry->height = 0;
            continue;
        }
        NContentData& data = entry->content.Edit();
        data.alignment = 0;
        if (drawer == nullptr) continue;
        data.ComputeSize(*drawer, entry->width, entry->height);
        if (entry->height < height && data.CanWrap()) {
            entry->width = std::max(entry->width, data.ComputeWidth(*drawer, height));
            entry->height = height;
        }
    }
}

template <class Menu>
void NMenuBarT<Menu>::GetMinimalContentSize(int32_t& w, int32_t& h) {
    auto hold = LockExclusive();
    if (entries.Count() == 0) {
        w = h = 0;
        return;
    }
    ComputeItemSizes(h);
    int32_t l = 0, r = 0, o = 0;
    GetInsets(l, r, o);
    int64_t sum = -int64_t(o) * (entries.Count() - 1);
    int32_t tallest = 0;
    for (Item* entry : entries) {
        sum += int64_t(l) + entry->width + r;
        tallest = std::max(tallest, entry->height);
    }
    // Summed wide and clamped: many or very wide entries would overflow the width, and an overlap wider
    // than narrow entries would make it negative.
    w = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, Unbounded));
    h = tallest;
}

template <class Menu>
void NMenuBarT<Menu>::UpdateLayout() {
    auto hold = LockExclusive();
    NControl::UpdateLayout();
    ComputeItemSizes(clientRect.bottom - clientRect.top + 1);
}

template <class Menu>
void NMenuBarT<Menu>::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    if (entries.Count() == 0) return;
    const NRect clip = drawer.GetClipRect();
    const uint8_t state = GetVisualState();
    NStyle* s = GetStyle();
    const int32_t h = GetFlag(NControlFlag::Collapsed) && collapsedHeight > 0 ? collapsedHeight : height;
    int32_t l = 0, r = 0, o = 0;
    GetInsets(l, r, o);
    auto paintEntry = [&](int32_t k) {
        const NRect item = GetItemRect(k);
        const NRect box{item.left, 0, item.right, h - 1};
        const NRect part{std::max({box.left, clientRect.left, clip.left}), std::max(box.top, clip.top),
                         std::min({box.right, clientRect.right, clip.right}), std::min(box.bottom, clip.bottom)};
        if (part.IsEmpty()) return;
        drawer.SetClipRect(part);
        if (s != nullptr) s->DrawMenuBarItem(this, drawer, box, k == hotIndex, entries[k]->IsEnabled());
        DrawItemContent(drawer, k, NRect{box.left + l, box.top, box.right - r, box.bottom}, state);
    };
    for (int32_t k = 0; k < entries.Count(); ++k)
        if (k != hotIndex) paintEntry(k);
    if (IsEntry(hotIndex)) paintEntry(hotIndex);
    drawer.SetClipRect(clip);
}

template <class Menu>
void NMenuBarT<Menu>::DrawItemContent(NDrawer& drawer, int32_t index, const NRect& rect, uint8_t state) {
    const NSharedContent& content = entries[index]->content;
    if (!content) return;
    const uint8_t saved = drawer.GetFlags();
    drawer.SetFlags(state);
    content->Draw(drawer, rect);
    drawer.SetFlags(saved);
}

// ---- Hot entry and menu mode ---------------------------------------------------------------------------------

template <class Menu>
void NMenuBarT<Menu>::SetHotItem(int32_t index) {
    auto hold = LockExclusive();
    if (IsEntry(hotIndex) && (index != hotIndex || !menuMode)) {
        Item* old = entries[hotIndex];
        if (old->IsEnabled() && old->menu != nullptr) {
            Menu::CloseChain(old->menu);
            SetFlag(NControlFlag::OpenPopup, false);
        }
    }
    if (index != hotIndex) {
        hotIndex = index;
        Invalidate();
        NOnNotifyParams params;
        params.sender = this;
        changedCallbacks.Call(params);
    }
    OpenItemMenu(index);
}

template <class Menu>
void NMenuBarT<Menu>::OpenItemMenu(int32_t index) {
    auto hold = LockExclusive();
    if (!menuMode || !IsEntry(index)) return;
    Item* entry = entries[index];
    if (!entry->IsEnabled() || entry->menu == nullptr) return;
    NRect window{0, 0, -1, -1};
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->GetRect(window, topWindow);
    const NRect item = GetItemRect(index);
    entry->menu->ShowAsDropDown(window.left + windowX + item.left, window.top + windowY + ShownHeight(), this, this);
    SetFlag(NControlFlag::OpenPopup);
}

template <class Menu>
void NMenuBarT<Menu>::PostCommand(NObject* menu, NObject* item) {
    NOnMenuParams params;
    params.sender = this;
    params.menu = menu;
    params.item = item;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (OnMenuCommand.Post(queue, params)) queue->OnEventsPosted();
}

// ---- Input ---------------------------------------------------------------------------------------------------

template <class Menu>
int32_t NMenuBarT<Menu>::OnEvent(NSystemEvent* event) {
    const int32_t px = event->x - windowX;
    const int32_t middle = (clientRect.top + clientRect.bottom) / 2;
    const bool barKey = event->key == NKeyCode::Enter || event->key == NKeyCode::Left || event->key == NKeyCode::Right;
    switch (event->type) {
    case NSystemEvent::LeftDown: {
        menuMode = !menuMode;
        const int32_t k = ItemIndexAt(px, middle);
        SetHotItem(k);
        if (IsEntry(k) && entries[k]->menu == nullptr) {
            Item* entry = entries[k];
            NOnNotifyParams params;
            params.sender = entry;
            NEventProcessor* queue = GetGlobalEventProcessor();
            if (entry->OnBarItemClick.Post(queue, params)) queue->OnEventsPosted();
            PostCommand(nullptr, entry);
            menuMode = false;
            SetHotItem(-1);
        }
        return 1;
    }
    case NSystemEvent::MouseMove: SetHotItem(ItemIndexAt(px, middle)); return 1;
    case NSystemEvent::MouseLeave:
        if (!HasFocus() && !menuMode) SetHotItem(-1);
        return NControl::OnEvent(event);
    case NSystemEvent::FocusLost: SetHotItem(-1); return NControl::OnEvent(event);
    case NSystemEvent::KeyDown:
        if (event->key == NKeyCode::Enter) {
            menuMode = true;
            OpenItemMenu(hotIndex);
            return 1;
        }
        if (event->key == NKeyCode::Left || event->key == NKeyCode::Right) {
            const int32_t moved = hotIndex + (event->key == NKeyCode::Left ? -1 : 1);
            SetHotItem(std::max(std::min(moved, entries.Count() - 1), 0));
            return 1;
        }
        if (hotIndex == -1) SetHotItem(0);
        return NControl::OnEvent(event);
    case NSystemEvent::KeyUp:
        if (barKey) return 1;
        if (hotIndex == -1) SetHotItem(0);
        return NControl::OnEvent(event);
    case NSystemEvent::FocusGained:
        if (hotIndex == -1) SetHotItem(0);
        return NControl::OnEvent(event);
    case NSystemEvent::MenuClosed: {
        menuMode = false;
        if (event->value == 1) {
            auto* menu = static_cast<Menu*>(event->menu);
            PostCommand(menu, menu != nullptr ? menu->chosenItem : nullptr);
            SetHotItem(-1);
        } else {
            SetHotItem(hotIndex);
        }
        Activate();
        return 1;
    }
    default: return NControl::OnEvent(event);
    }
}

template <class Menu>
int32_t NMenuBarT<Menu>::GetCursorAt(int32_t px, int32_t py, NCursor** custom) {
    {
        auto hold = LockShared();
        const int32_t k = ItemIndexAt(px, py);
        if (IsEntry(k) && entries[k]->IsEnabled()) return static_cast<int32_t>(NStdCursor::Link);
    }
    return NControl::GetCursorAt(px, py, custom);
}

template class NMenuBarT<NMenu>;

// ---- Definition ------------------------------------------------------------------------------------------------

void NMenuBar::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    if (element == nullptr) return;
    for (int32_t k = 0; k < element->SubItemCount(); ++k) {
        NXMLItem* sub = element->SubItem(k);
        if (!MenuBarIsItemElement(sub)) continue;
        std::unique_ptr<NMenu> menu;
        for (int32_t i = 0; i < sub->SubItemCount() && !menu; ++i)
            if (MenuBarIsItemElement(sub->SubItem(i))) {
                menu = std::make_unique<NMenu>(nullptr, NString());
                menu->LoadFromXML(sub);
            }
        NSharedContent content = NSharedContent::Create();
        content.Edit().LoadFromXML(*sub);
        auto entry = std::make_unique<Item>(std::move(content), std::move(menu), true);
        AddEntry(entry.release());
    }
}

void RegisterMenuCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NMenuBar>>(NString("menubar")));
}
