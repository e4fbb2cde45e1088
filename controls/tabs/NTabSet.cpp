#include "controls/tabs/NTabSet.h"

#include <algorithm>
#include <limits>

#include "controls/buttons/NButton.h"
#include "controls/menus/NMenu.h"
#include "controls/tabs/NSelectionKeys.h"
#include "core/NException.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/content/NControlContent.h"
#include "gui/control/NKeyCodes.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NXmlLoader.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/xml/NXMLItem.h"

namespace {

int32_t TabSetToInt32(int64_t value) noexcept {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool TabSetNameIs(NXMLItem* element, const char* name) { return element->GetName().CompareNoCase(NString(name)) == 0; }

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------------

NTabSet::NTabSet(NControl* parentControl, const NString& tabSetId, bool fitAll) : NControl(parentControl, tabSetId) {
    fitAllButtons = fitAll;
    hovered = -1;
    scrollOffset = 0;
    controlType = NControlType::TabSet;
    layoutRatioY = 0;
    SetFlag(NControlFlag::ShowsHoverLook);
    ApplyStyleDefaultSize();
    downButton = AddScrollButton(u"Down", static_cast<int32_t>(NStdIcon::Left), true, &NTabSet::OnScrollDownClicked);
    upButton = AddScrollButton(u"Up", static_cast<int32_t>(NStdIcon::Right), false, &NTabSet::OnScrollUpClicked);
    UpdateScrollButtons();
    // The window's routing preprocesses keys only along the focus path: with the focus beside the tab set
    // (a setting next to the pages) a page's shortcuts would never run. The window offers the tab set what
    // nobody used instead.
    RegisterDefaultControl();
}

NRepeaterButton* NTabSet::AddScrollButton(const char16_t* name, int32_t icon, bool left,
                                          void (NTabSet::*handler)(NOnClickParams*)) {
    auto hold = LockExclusive();
    auto* button = new NRepeaterButton(this, NString(name),
                                       NContentData::CreateSharedWithStdIcon(icon, 0));  // owned by the tab set
    NEventBase::ConnectMember(&button->clickEvent, this, handler);
    button->SetFlag(NControlFlag::UseParentHelp);
    button->SetFlag(NControlFlag::TabStop, false);
    // Sized now: a tab set made in a window already shown gets no preparation pass to size its buttons.
    button->ApplyStyleDefaultSize();
    NLayout* side = left ? static_cast<NLayout*>(new NLayoutLeft(this))
                         : static_cast<NLayout*>(new NLayoutRight(this));  // owned by the tab set
    side->AddControl(button);
    return button;
}

NTabSet::~NTabSet() {
    if (tabMenu) {
        // A menu closed while it goes must not report to this half-destroyed tab set.
        tabMenu->closed.RemoveTarget(this);
        tabMenu.reset();
    }
    tabs.Clear();
}

// ---- Tabs and selection -------------------------------------------------------------------------------------

void NTabSet::AddTab(const NSharedContent& caption, NControl* page, int32_t width) {
    bool actualise = false;
    {
        auto hold = LockExclusive();
        Tab tab;
        tab.page = page;
        // A null caption is taken as an empty one: kept, measuring and painting the tab would crash on it.
        tab.caption = caption ? caption : NSharedContent::Create();
        // A width below 0 is taken as 0 (the caption's own): kept, it would give the tab a rectangle whose right
        // edge lies left of its left one, which no click reaches and which the next tabs overlap.
        tab.width = std::max(width, 0);
        if (tab.width == 0) {
            NMeasuringScope scope(*this);
            int32_t h = 0;
            if (NDrawer* drawer = scope.Drawer()) tab.caption->ComputeSize(*drawer, tab.width, h);
        }
        tabs.Add(std::move(tab));
        actualise = tabs.Count() == 1 || topWindow->GetFlag(NControlFlag::WindowShown);
    }
    if (actualise) Actualise();
}

void NTabSet::ClampSelected() noexcept {
    int32_t& index = *selected.pointer;
    index = tabs.Count() == 0 ? 0 : std::clamp(index, 0, tabs.Count() - 1);
    selected.assigned = true;
}

int32_t NTabSet::ValidSelected() const noexcept {
    const int32_t index = *selected.pointer;
    return index >= 0 && index < tabs.Count() ? index : -1;
}

void NTabSet::SetValue(const NValueLink<int32_t>& link, bool notify) {
    {
        auto hold = LockExclusive();
        if (!selected.Apply(link)) return;
        ClampSelected();
        // Pages switch with the window's painting held back, so that no mixture of pages is shown.
        {
            const RestoreWindowShownFlag quiet(topWindow);
            Actualise();
        }
        topWindow->Refresh();
    }
    if (notify) PostChanged();
}

void NTabSet::SetFitAllButtons(bool on) {
    auto hold = LockExclusive();
    if (fitAllButtons == on) return;
    fitAllButtons = on;
    if (!topWindow->GetFlag(NControlFlag::WindowShown)) return;
    Actualise();
    Invalidate();
}

bool NTabSet::GetFitAllButtons() const {
    auto hold = LockShared();
    return fitAllButtons;
}

int32_t NTabSet::GetSelected() const {
    auto hold = LockShared();
    return *selected.pointer;
}

int32_t NTabSet::GetTabCount() const {
    auto hold = LockShared();
    return tabs.Count();
}

// ---- Geometry ------------------------------------------------------------------------------------------------

void NTabSet::GetDecorations(int32_t& left, int32_t& right, int32_t& overlap) const {
    NStyle* s = GetStyle();
    left = s != nullptr ? s->GetMetric(NStyleMetric::TabSetLeftSize) : 0;
    right = s != nullptr ? s->GetMetric(NStyleMetric::TabSetRightSize) : 0;
    overlap = s != nullptr ? s->GetMetric(NStyleMetric::TabSetOverlapSize) : 0;
}

NRect NTabSet::GetTabRect(int32_t index) const {
    auto hold = LockShared();
    const int64_t n = tabs.Count();
    if (n == 0) return clientRect;
    int32_t l = 0, r = 0, o = 0;
    GetDecorations(l, r, o);
    const int64_t b = int64_t(l) + r - o;
    const int64_t a = index;
    int64_t left = 0;
    int64_t right = 0;
    if (fitAllButtons) {
        const int64_t g = int64_t(clientRect.right) - clientRect.left - b * (n - 1) - l - r;
        left = clientRect.left + a * b + (a * g) / n;
        right = clientRect.left + a * b + ((a + 1) * g) / n + l + r;
    } else {
        left = int64_t(clientRect.left) - scrollOffset;
        for (int32_t i = 0; i < index && i < tabs.Count(); ++i) left += b + tabs[i].width;
        const int64_t w = index >= 0 && index < tabs.Count() ? tabs[index].width : 0;
        right = left + l + r + w - 1;
    }
    return NRect{TabSetToInt32(left), clientRect.top, TabSetToInt32(right), clientRect.bottom};
}

NRect NTabSet::GetTabContentRect(const NRect& rect) const {
    auto hold = LockShared();
    int32_t l = 0, r = 0, o = 0;
    GetDecorations(l, r, o);
    return NRect{TabSetToInt32(int64_t(rect.left) + l), rect.top, TabSetToInt32(int64_t(rect.right) - r), rect.bottom};
}

int32_t NTabSet::TabAtPoint(int32_t px, int32_t py) const {
    auto hold = LockShared();
    for (int32_t i = 0; i < tabs.Count(); ++i)
        if (GetTabRect(i).Contains(px, py)) return i;
    return -1;
}

void NTabSet::UpdateScrollButtons() {
    auto hold = LockExclusive();
    if (downButton == nullptr || upButton == nullptr) return;
    if (fitAllButtons || tabs.Count() == 0) {
        downButton->SetVisible(false);
        upButton->SetVisible(false);
        return;
    }
    int32_t l = 0, r = 0, o = 0;
    GetDecorations(l, r, o);
    const NRect c = clientRect;
    const int32_t first = TabAtPoint(TabSetToInt32(int64_t(c.left) + r), c.top);
    downButton->SetEnabled(first > 0);
    downButton->SetVisible(true);
    const int32_t last = TabAtPoint(TabSetToInt32(int64_t(c.right) - l), c.bottom);
    upButton->SetEnabled(last >= 0 && last < tabs.Count() - 1);
    upButton->SetVisible(true);
}

void NTabSet::Actualise() {
    if (actualiseDepth > 0) return;
    ++actualiseDepth;
    NCatchAll("NTabSet::Actualise", [&] {
        auto hold = LockExclusive();
        if (tabs.Count() > 0) {
            const int32_t shown = ValidSelected();
            for (int32_t i = 0; i < tabs.Count(); ++i)
                if (i != shown && tabs[i].page != nullptr) tabs[i].page->SetVisible(false);
            if (shown >= 0 && tabs[shown].page != nullptr) tabs[shown].page->SetVisible(true);
        }
        EnsureTabVisible(*selected.pointer);
        UpdateScrollButtons();
    });
    --actualiseDepth;
}

void NTabSet::EnsureTabVisible(int32_t index) {
    auto hold = LockExclusive();
    if (tabs.Count() <= 1) {
        scrollOffset = 0;
        return;
    }
    if (fitAllButtons) return;
    const int32_t old = scrollOffset;
    // The row: the client rectangle, where the tabs are shown. The whole control would include the strips
    // under the arrow buttons, so a tab hidden beneath a button would count as in view and never be scrolled
    // out from under it.
    const NRect row = clientRect;
    int64_t offset = scrollOffset;
    const NRect last = GetTabRect(tabs.Count() - 1);
    if (last.right < row.right) offset += int64_t(last.right) - row.right;
    scrollOffset = TabSetToInt32(offset);
    if (index >= 0 && index < tabs.Count()) {
        const NRect t = GetTabRect(index);
        if (t.left < row.left || t.top < row.top || t.right > row.right || t.bottom > row.bottom) {
            const int64_t tabWidth = int64_t(t.right) - t.left + 1;
            const int64_t rowWidth = int64_t(row.right) - row.left + 1;
            if (tabWidth < rowWidth && t.left >= row.left)
                offset += int64_t(t.right) - row.right;
            else
                offset += int64_t(t.left) - row.left;
        }
    }
    scrollOffset = TabSetToInt32(std::max<int64_t>(offset, 0));
    if (scrollOffset == old) return;
    Invalidate();
    UpdateScrollButtons();
}

void NTabSet::ScrollTabsDown() {
    auto hold = LockExclusive();
    if (scrollOffset <= 0) return;
    const int32_t i = TabAtPoint(clientRect.left, clientRect.top);
    EnsureTabVisible(std::max(i - 1, 0));
}

void NTabSet::ScrollTabsUp() {
    auto hold = LockExclusive();
    const int32_t i = TabAtPoint(clientRect.right, clientRect.bottom);
    const int32_t next = std::min(tabs.Count() - 1, i + 1);
    EnsureTabVisible(next < 0 ? 0 : next);
}

void NTabSet::OnScrollDownClicked(NOnClickParams*) { ScrollTabsDown(); }

void NTabSet::OnScrollUpClicked(NOnClickParams*) { ScrollTabsUp(); }

void NTabSet::GetMinimalContentSize(int32_t& w, int32_t& h) {
    auto hold = LockShared();
    if (tabs.Count() == 0) {
        w = h = 0;
        return;
    }
    int32_t widest = 0;
    int32_t tallest = h;
    NMeasuringScope scope(*this);
    if (NDrawer* drawer = scope.Drawer())
        for (const Tab& tab : tabs) {
            int32_t tw = 0;
            int32_t th = 0;
            tab.caption->ComputeSize(*drawer, tw, th);
            if (th < h && tab.caption->CanWrap()) {
                const int32_t wrapped = tab.caption->ComputeWidth(*drawer, h);
                if (wrapped < tw) {
                    tw = wrapped;
                    th = h;
                }
            }
            widest = std::max(widest, tw);
            tallest = std::max(tallest, th);
        }
    int32_t l = 0, r = 0, o = 0;
    GetDecorations(l, r, o);
    const int64_t n = tabs.Count();
    const int64_t one = int64_t(widest) + l + r;
    w = TabSetToInt32(fitAllButtons ? n * one - int64_t(o) * (n - 1) : one);
    h = tallest;
}

int32_t NTabSet::GetGrowDirections() {
    auto hold = LockShared();
    return fitAllButtons ? 0 : 3;
}

void NTabSet::UpdateLayout() {
    auto hold = LockExclusive();
    NControl::UpdateLayout();
    Actualise();
    UpdateScrollButtons();
}

// ---- Painting --------------------------------------------------------------------------------------------------

void NTabSet::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    if (tabs.Count() == 0) return;
    const int32_t chosen = ValidSelected();
    const uint8_t state = static_cast<uint8_t>(GetVisualState() & ~NVisualState::Highlighted);
    const bool styled = controlType == NControlType::TabSet;
    NStyle* s = GetStyle();
    const NRect clip = drawer.GetClipRect();
    if (!styled) {
        NColor shade = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
        shade.alpha = static_cast<uint8_t>((shade.alpha * 30u + 30u) >> 8);
        drawer.FillRectangle(clip, shade, NColorOp::Alphablend);
    }
    const int32_t h = ShownHeight();
    auto paintTab = [&](int32_t i) {
        const NRect tab = GetTabRect(i);
        const NRect box{tab.left, 0, tab.right, h - 1};
        const NRect part{std::max({box.left, clientRect.left, clip.left}), std::max(box.top, clip.top),
                         std::min({box.right, clientRect.right, clip.right}), std::min(box.bottom, clip.bottom)};
        if (part.IsEmpty()) return;
        drawer.SetClipRect(part);
        const NRect content = GetTabContentRect(tab);
        // The hovered tab shows it, the selected one as well.
        const uint8_t tabState = static_cast<uint8_t>(i == hovered ? state | NVisualState::Highlighted : state);
        if (i != chosen) {
            if (styled && s != nullptr) s->DrawTab(this, drawer, box, false);
            DrawTabContent(drawer, i, content, tabState);
        } else if (styled) {
            if (s != nullptr) s->DrawTab(this, drawer, box, true);
            DrawTabContent(drawer, i, content, tabState);
        } else {
            drawer.FillRectangle(box, drawer.GetColor(static_cast<int32_t>(NStdColor::Shape)), NColorOp::Alphablend);
            SetFlag(NControlFlag::InvertBackground);
            DrawTabContent(drawer, i, content, tabState);
            SetFlag(NControlFlag::InvertBackground, false);
        }
        drawer.SetClipRect(clip);
    };
    for (int32_t i = 0; i < tabs.Count(); ++i)
        if (i != chosen) paintTab(i);
    // The selected tab last, over its neighbours.
    if (chosen >= 0) paintTab(chosen);
}

void NTabSet::DrawTabContent(NDrawer& drawer, int32_t index, const NRect& rect, uint8_t state) {
    if (index < 0 || index >= tabs.Count() || !tabs[index].caption) return;
    const uint8_t saved = drawer.GetFlags();
    drawer.SetFlags(state);
    tabs[index].caption->Draw(drawer, rect);
    drawer.SetFlags(saved);
}

// ---- Events ---------------------------------------------------------------------------------------------------

void NTabSet::TrackHover(int32_t windowPointX, int32_t windowPointY) {
    auto hold = LockExclusive();
    const int32_t now = TabAtPoint(windowPointX - windowX, windowPointY - windowY);
    if (now == hovered) return;
    hovered = now;
    Invalidate();
}

int32_t NTabSet::PreprocessWindowEvent(NControl*, NSystemEvent* event) {
    if (event->type != NSystemEvent::KeyDown && event->type != NSystemEvent::KeyUp) return 0;
    NControl* page = nullptr;
    {
        auto hold = LockShared();
        const int32_t shown = ValidSelected();
        if (shown >= 0) page = tabs[shown].page;
    }
    if (page == nullptr) return 0;
    return page->OfferKeyToShortcuts(*event) ? 1 : 0;
}

int32_t NTabSet::OnUnhandledEvent(NSystemEvent* event) {
    // After the focused control, not before it as on the focus path: taken first, a page's shortcut on a letter
    // would eat what the user types into an edit beside the tab set. Only while the tab set can be seen and
    // used: switched off with its group, it would still run its page's shortcuts on keys typed elsewhere.
    if (!IsVisibleOnScreen() || !IsEnabledInTree()) return 0;
    return PreprocessWindowEvent(nullptr, event);
}

int32_t NTabSet::OnEvent(NSystemEvent* event) {
    switch (event->type) {
    case NSystemEvent::LeftDown: {
        int32_t tab = -1;
        {
            auto hold = LockShared();
            const int32_t px = event->x - windowX;
            const int32_t py = event->y - windowY;
            if (clientRect.Contains(px, py)) tab = TabAtPoint(px, py);
        }
        if (tab >= 0) SetValue(NValueLink<int32_t>(tab), true);
        TrackHover(event->x, event->y);
        return 1;
    }
    case NSystemEvent::MouseMove: TrackHover(event->x, event->y); return 1;
    case NSystemEvent::MouseLeave: {
        // Left to the base alone, the last tab under the mouse would keep its hover look after the mouse has
        // left the row: a highlight on a tab the mouse is no longer over.
        auto hold = LockExclusive();
        if (hovered >= 0) {
            hovered = -1;
            Invalidate();
        }
        return NControl::OnEvent(event);
    }
    case NSystemEvent::RightDown: return 1;
    case NSystemEvent::RightUp:
        if (!GetFitAllButtons()) ShowTabMenu();
        return 1;
    case NSystemEvent::KeyDown:
        if (event->key == NKeyCode::Left || event->key == NKeyCode::Right) {
            int32_t index = 0;
            int32_t count = 0;
            {
                auto hold = LockShared();
                index = *selected.pointer;
                count = tabs.Count();
            }
            const int32_t target = NSelectionKeyTarget(event->key, index, count);
            if (target != index) SetValue(NValueLink<int32_t>(target), true);
            return 1;
        }
        break;
    case NSystemEvent::KeyUp:
        if (event->key == NKeyCode::Left || event->key == NKeyCode::Right) return 1;
        break;
    default: break;
    }
    return NControl::OnEvent(event);
}

int32_t NTabSet::GetCursorAt(int32_t px, int32_t py, NCursor** custom) {
    {
        auto hold = LockShared();
        if (TabAtPoint(px, py) >= 0) return static_cast<int32_t>(NStdCursor::Link);
    }
    return NControl::GetCursorAt(px, py, custom);
}

// ---- Tab menu -------------------------------------------------------------------------------------------------

void NTabSet::ShowTabMenu() {
    auto menu = std::make_unique<NMenu>(nullptr, NString(TabMenuId));
    {
        auto hold = LockShared();
        for (int32_t i = 0; i < tabs.Count(); ++i)
            menu->AddItem(std::make_unique<NMenuItem>(tabs[i].caption, uint64_t(i)));
    }
    NEventBase::ConnectMember(&menu->closed, this, &NTabSet::OnTabMenuItem);
    if (tabMenu) tabMenu->closed.RemoveTarget(this);
    tabMenu = std::move(menu);
    tabMenu->Show(this);
}

void NTabSet::OnTabMenuItem(NOnNotifyParams*) {
    if (!tabMenu) return;
    const int64_t chosen = tabMenu->resultValue;
    if (chosen < 0 || chosen > std::numeric_limits<int32_t>::max()) return;
    SetValue(NValueLink<int32_t>(static_cast<int32_t>(chosen)), false);
    PostChanged();
}

// ---- Help, definition and state ---------------------------------------------------------------------------

void NTabSet::GetHelpInfo(NXMLItem& info) {
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Tab-set")));
    info.SetAttribute(NString("control"),
                      TranslateText(NString("Tab-set is typically used whereever there is too much to edit, but not "
                                            "enough space to fit. It can be also used to switch between possible "
                                            "alternatives.")));
    static const char* const hints[] = {
        "<control>Left mouse button</control> selects a tab.",
        ("<control>Right mouse button</control> shows a menu containing all of the tabs. This can be useful when "
         "there are too many of them and cannot fit in the control."),
        "<control>Left and right arrows</control> select neighboring tab.",
        "Click on one of the buttons on the border to scroll in the control and show currently invisible tabs.",
    };
    for (const char* hint : hints) info.AddSubItem(NString("controlitem"))->text = TranslateText(NString(hint));
}

void NTabSet::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    if (element == nullptr) return;
    int32_t fitAll = 0;
    if (NLayoutReadInteger(element, "fitallbuttons", fitAll)) SetFitAllButtons(fitAll != 0);
    NXMLItem* list = nullptr;
    for (int32_t k = 0; k < element->SubItemCount() && list == nullptr; ++k)
        if (TabSetNameIs(element->SubItem(k), "items")) list = element->SubItem(k);
    if (list == nullptr) list = element->GetOrAddSubItem(NString("items"));
    for (int32_t k = 0; k < list->SubItemCount(); ++k) {
        NXMLItem* item = list->SubItem(k);
        if (!TabSetNameIs(item, "item")) continue;
        NSharedContent caption = NSharedContent::Create();
        caption.Edit().LoadFromXML(*item);
        int32_t size = 0;
        NLayoutReadInteger(item, "size", size);
        AddTab(caption, nullptr, size);
    }
}

bool NTabSet::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    NControl::SaveState(element);
    element->SetIntegerAttribute(NString("selected"), *selected.pointer);
    return true;
}

void NTabSet::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControl::LoadState(element);
    int32_t index = *selected.pointer;
    NLayoutReadInteger(element, "selected", index);
    index = std::max(std::min(index, tabs.Count() - 1), 0);
    SetValue(NValueLink<int32_t>(index), false);
}

void RegisterTabCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NTabSet>>(NString("tabset")));
}
