#include "controls/views/NScroller.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/content/NStatic.h"
#include "controls/scrolling/NScrollBar.h"
#include "gui/content/NControlContent.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t scrollerStep = 16;
constexpr int32_t viewerMargin = 10;
constexpr int32_t viewerMinimalTextWidth = 200;

}  // namespace

// The container's place: what the layouts before it leave, handed on whole (it is the scroller's view),
// and the scroller's minimal size in its owner's size passes.
class NScroller::ContentLayout : public NLayout {
public:
    explicit ContentLayout(NScroller* owner) : NLayout(owner), scroller(owner) {}
    ~ContentLayout() override {
        if (scroller != nullptr) scroller->contentLayout_ = nullptr;
    }

    void AddControl(NControl*) override {}
    void ReleaseControl(NControl* control) override {
        RemoveControl(control);
        if (scroller != nullptr && scroller->container == control) scroller->container = nullptr;
    }
    NRect Arrange(NControl*, const NRect& rect) override {
        for (NControl* c : controls_)
            if (c->GetFlag(NControlFlag::Visible)) c->PlaceInCell(rect);
        return rect;
    }
    void ComputeSize(NControl*, NLayoutSizes& sizes, const SizeComputer&) override {
        if (scroller == nullptr) return;
        int32_t w = sizes.neededWidth;
        int32_t h = sizes.neededHeight;
        scroller->GetMinimalContentSize(w, h);
        sizes.neededWidth = std::max(sizes.neededWidth, w);
        sizes.neededHeight = std::max(sizes.neededHeight, h);
    }
    int32_t GetGrowDirections() override {
        int32_t directions = 0;
        for (NControl* c : controls_) {
            if (!c->GetFlag(NControlFlag::Visible)) continue;
            if (RatioX(c) > 0) directions |= 1;
            if (RatioY(c) > 0) directions |= 2;
        }
        return directions;
    }

    void Take(NControl* control) { AttachControl(control); }

    NScroller* scroller;
};

// The container shows only inside the scroller's view: the content shifted past it must not cover the
// bars.
class NScroller::Container : public NContainer {
public:
    using NContainer::NContainer;
    void UpdateLayout() override {
        NContainer::UpdateLayout();
        auto hold = LockExclusive();
        if (parent == nullptr) return;
        const NRect view{parent->windowX + parent->clientRect.left, parent->windowY + parent->clientRect.top,
                         parent->windowX + parent->clientRect.right, parent->windowY + parent->clientRect.bottom};
        clipRect = clipRect.Intersected(view);
        if (clipRect.IsEmpty()) clipRect = NRect();
    }
};

// ---- Scroller ----------------------------------------------------------------------------------------------

NScroller::NScroller(NControl* parentControl, const NString& scrollerId, int32_t bars, NControlType type)
    : NControl(parentControl, scrollerId) {
    controlType = type;
    // The scroller has no keys of its own: Tab passes on to the controls of its content.
    SetFlag(NControlFlag::TabStop, false);
    cornerLayout = new NLayoutCorner(this);  // owned by the scroller's layouts
    // Spacings are the style's default plus a layout's own: the strips keep none after the bars, and the
    // corner layout keeps the scroller's spacing between the bars and the view.
    if (NStyle* s = GetStyle()) {
        const int32_t defaultSpace = s->GetMetric(NStyleMetric::DefLayoutSpace);
        cornerLayout->layoutSpace = s->GetMetric(NStyleMetric::ScrollerLayoutSpace) - defaultSpace;
        cornerLayout->bottom.layoutSpace = -defaultSpace;
        cornerLayout->right.layoutSpace = -defaultSpace;
    }

    horizontalBar = new NScrollBar(this, NString("hscrollbar"), NScrollBar::Horizontal, 0, 100, 0, 10, 1);
    NEventBase::ConnectMember(&horizontalBar->changed, this, &NScroller::OnBarChanged);
    horizontalBar->step = scrollerStep;
    horizontalBar->SetFlag(NControlFlag::Visible, (bars & HorizontalBar) != 0);
    cornerLayout->bottom.AddControl(horizontalBar);

    verticalBar = new NScrollBar(this, NString("vscrollbar"), NScrollBar::Vertical, 0, 100, 0, 10, 1);
    NEventBase::ConnectMember(&verticalBar->changed, this, &NScroller::OnBarChanged);
    verticalBar->step = scrollerStep;
    verticalBar->SetFlag(NControlFlag::Visible, (bars & VerticalBar) != 0);
    cornerLayout->right.AddControl(verticalBar);

    container = new Container(this, NString("container"));  // owned by the scroller
    contentLayout_ = new ContentLayout(this);               // owned by the scroller's layouts
    contentLayout_->Take(container);
    ApplyStyleDefaultSize();
}

NScroller::~NScroller() {
    if (contentLayout_ != nullptr) contentLayout_->scroller = nullptr;
}

void NScroller::InsertLayoutBeforeContent(std::unique_ptr<NLayout> layout) {
    auto hold = LockExclusive();
    int32_t index = layouts.Count();
    for (int32_t i = 0; i < layouts.Count(); ++i)
        if (layouts[i] == contentLayout_) index = i;
    layouts.Insert(index, layout.get());
    layout.release();
}

void NScroller::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    int32_t shown = 0;
    if (NLayoutReadInteger(element, "hscrollbar", shown)) horizontalBar->SetVisible(shown != 0);
    if (NLayoutReadInteger(element, "vscrollbar", shown)) verticalBar->SetVisible(shown != 0);
}

void NScroller::GetMinimalContentSize(int32_t& contentWidth, int32_t& contentHeight) {
    auto hold = LockShared();
    if (container == nullptr) return;
    if (!horizontalBar->GetFlag(NControlFlag::Visible)) contentWidth = container->minimalWidth;
    if (!verticalBar->GetFlag(NControlFlag::Visible)) contentHeight = container->minimalHeight;
}

void NScroller::UpdateLayout() {
    auto hold = LockExclusive();
    NControl::UpdateLayout();
    const bool horizontal = horizontalBar->GetFlag(NControlFlag::Visible);
    const bool vertical = verticalBar->GetFlag(NControlFlag::Visible);
    if (container == nullptr || (!horizontal && !vertical)) return;
    const int32_t w = NLayout::Bound(clientRect.Width());
    const int32_t h = NLayout::Bound(clientRect.Height());
    const int32_t cw = std::max(container->minimalWidth, w);
    const int32_t ch = std::max(container->minimalHeight, h);
    // One direction: the bar's range and the content's extent and offset along it.
    auto follow = [](NScrollBar* bar, bool shown, int32_t view, int32_t content, int32_t& extent, int32_t& offset) {
        if (!shown) {
            extent = view;
            return;
        }
        if (content > view)
            bar->SetRange(0, content, bar->GetPosition(), view, false);
        else
            bar->ResetAndDisable(false);
        offset = -bar->GetPosition();
        extent = content;
    };
    follow(horizontalBar, horizontal, w, cw, container->width, container->layoutOffsetX);
    int32_t shownHeight = container->height;
    follow(verticalBar, vertical, h, ch, shownHeight, container->layoutOffsetY);
    // A collapsed container keeps its height, as the layouts leave it: given the view's height it would show
    // at full height although collapsed.
    if (!container->GetFlag(NControlFlag::Collapsed)) container->height = shownHeight;
    container->UpdateWindowPosition();
}

int32_t NScroller::OnEvent(NSystemEvent* event) {
    if (event->type == NSystemEvent::Wheel) return verticalBar->OnEvent(event);
    return NControl::OnEvent(event);
}

void NScroller::Actualise() {
    {
        auto hold = LockExclusive();
        if (container != nullptr) container->UpdateMinimalSize();
    }
    Refresh();
}

void NScroller::OnBarChanged(NOnNotifyParams*) { Refresh(); }

// ---- Viewer ------------------------------------------------------------------------------------------------

NViewer::NViewer(NControl* parentControl, const NString& viewerId, const NSharedContent& shown, bool fit)
    : NScroller(parentControl, viewerId, VerticalBar, NControlType::Panel) {
    InsertLayoutBeforeContent(
        std::make_unique<NLayoutOccupyBorder>(nullptr, viewerMargin, viewerMargin, viewerMargin, viewerMargin));
    text = new NStaticMultiLine(container, NString("static"), shown);  // owned by the container
    text->minimalClientWidth = viewerMinimalTextWidth;
    {
        auto hold = container->LockExclusive();
        container->SetClientControl(text);
    }
    if (fit) FitToWorkArea();
}

void NViewer::FitToWorkArea() {
    auto hold = LockExclusive();
    const NRect area = GetMonitorWorkArea();
    const int64_t halfW = area.Width() / 2;
    const int64_t halfH = area.Height() / 2;
    // Without a work area there is nothing to fit to (and the proportion below would divide by zero).
    if (halfW <= 0 || halfH <= 0) return;
    NMeasuringScope scope(*this);
    NDrawer* drawer = scope.Drawer();
    if (drawer == nullptr) return;
    NSharedContent shown = text->GetContent();
    int32_t w = 0;
    int32_t h = 0;
    shown->ComputeSize(*drawer, w, h);
    bool proportion = true;
    if (w > halfW) {
        w = int32_t(halfW);
        h = shown->ComputeHeight(*drawer, w);
        if (h > halfH) {
            h = int32_t(halfH);
            proportion = false;
        }
    }
    if (proportion) {
        // The width at which a block of the same area takes the proportions of half the work area.
        const double x = std::sqrt(double(h) * double(w) * double(halfW) / double(halfH));
        const double widest = std::min(std::max(x, 0.0), 2147483647.0);
        w = std::max(int32_t(widest), int32_t(halfW / 4));
        h = shown->ComputeHeight(*drawer, w);
        // Many short lines stay tall at any width: such a text scrolls in half the work area, as a long
        // one does, rather than making the window taller than the screen.
        if (h > halfH) {
            w = int32_t(std::min<int64_t>(w, halfW));
            h = int32_t(halfH);
        }
    }
    text->minimalClientWidth = w;
    text->minimalClientHeight = h;
    minimalClientWidth = w;
    minimalClientHeight = h;
}
