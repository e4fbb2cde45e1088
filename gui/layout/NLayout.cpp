#include "gui/layout/NLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/NRounding.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindows.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The width or height a control shows: its collapsed size when collapsed and one is set.
int32_t ShownSize(const NControl* control, bool vertical) noexcept {
    return vertical ? control->ShownHeight() : control->ShownWidth();
}

// How far a width and height lie from the aspect ratio r: 1 when they match it, more the further off either
// way. A zero height is as far off as can be.
double NLayoutAspectDeviation(int32_t w, int32_t h, double r) noexcept {
    const double d = double(h) * r / double(std::max(w, 1));
    if (!(d > 0)) return std::numeric_limits<double>::infinity();
    return d < 1 ? 1 / d : d;
}

// Clears or restores a flag when the scope ends, whatever way it ends.
class NLayoutFlagScope {
public:
    NLayoutFlagScope(NControl* control, NControlFlag flag, bool on)
        : control_(control), flag_(flag), was_(control->GetFlag(flag)) {
        control_->SetFlag(flag_, on);
    }
    ~NLayoutFlagScope() { control_->SetFlag(flag_, was_); }
    NLayoutFlagScope(const NLayoutFlagScope&) = delete;
    NLayoutFlagScope& operator=(const NLayoutFlagScope&) = delete;

private:
    NControl* control_;
    NControlFlag flag_;
    bool was_;
};

}  // namespace

// ---- Size computers ------------------------------------------------------------------------------------

int32_t NLayout::CurrentSizeComputer::GetWidth(NControl* c) const {
    const int32_t w = c->GetFlag(NControlFlag::Plastic) ? c->minimalWidth : ShownSize(c, false);
    return Bound(int64_t(w) + 2 * int64_t(c->layoutBorderX));
}

int32_t NLayout::CurrentSizeComputer::GetHeight(NControl* c) const {
    const int32_t h = c->GetFlag(NControlFlag::Plastic) ? c->minimalHeight : ShownSize(c, true);
    return Bound(int64_t(h) + 2 * int64_t(c->layoutBorderY));
}

int32_t NLayout::MinimalSizeComputer::GetWidth(NControl* c) const {
    int32_t w = c->minimalWidth;
    if (RatioX(c) == 0 && !c->GetFlag(NControlFlag::Plastic)) w = std::max(w, ShownSize(c, false));
    return Bound(int64_t(w) + 2 * int64_t(c->layoutBorderX));
}

int32_t NLayout::MinimalSizeComputer::GetHeight(NControl* c) const {
    if (c->GetFlag(NControlFlag::Collapsed)) return 0;
    int32_t h = c->minimalHeight;
    if (RatioY(c) == 0 && !c->GetFlag(NControlFlag::Plastic)) h = std::max(h, c->height);
    return Bound(int64_t(h) + 2 * int64_t(c->layoutBorderY));
}

// ---- Base ----------------------------------------------------------------------------------------------

NLayout::NLayout(NControl* owner) {
    if (owner != nullptr) owner->layouts.AddPointer(this);
}

NLayout::~NLayout() {
    while (!controls_.IsEmpty()) NLayout::RemoveFromList(controls_[0]);
    controls_.Clear();
}

void NLayout::LoadFromXML(NXMLItem* element) {
    NLayoutReadInteger(element, "layoutspace", layoutSpace);
    NLayoutReadInteger(element, "deflayoutborderx", defaultBorderX);
    NLayoutReadInteger(element, "deflayoutbordery", defaultBorderY);
}

void NLayout::LoadControlAttributes(NControl*, NXMLItem*) {}

void NLayout::AttachControl(NControl* control) {
    // Its cell is in the owner's client coordinates: the window position leaves the client origin out.
    control->SetFlag(NControlFlag::PlacementChanged);
    control->SetFlag(NControlFlag::PlacedByLayout);
    if (defaultBorderX >= 0) control->layoutBorderX = defaultBorderX;
    if (defaultBorderY >= 0) control->layoutBorderY = defaultBorderY;
    control->owningLayout = this;
    controls_.AddPointer(control);
}

void NLayout::RemoveFromList(NControl* control) {
    int32_t index = -1;
    for (int32_t i = 0; i < controls_.Count(); ++i) {
        if (controls_[i] == control) {
            index = i;
            break;
        }
    }
    controls_.RemoveAt(index);  // -1 throws and changes nothing
    control->SetFlag(NControlFlag::PlacementChanged, false);
    if (control->parent == nullptr || control->parent->clientControl != control)
        control->SetFlag(NControlFlag::PlacedByLayout, false);
    control->owningLayout = nullptr;
}

void NLayout::RemoveControl(NControl* control) { RemoveFromList(control); }

void NLayout::AddControl(NControl* control) {
    AttachControl(control);
    control->layoutSpace = 0;
}

void NLayout::ReleaseControl(NControl* control) { RemoveControl(control); }

NRect NLayout::Arrange(NControl*, const NRect& rect) { return rect; }

void NLayout::ComputeSize(NControl*, NLayoutSizes&, const SizeComputer&) {}

void NLayout::ComputeMinimalSize(NControl* owner, NLayoutSizes& sizes) {
    const MinimalSizeComputer computer;
    ComputeSize(owner, sizes, computer);
}

void NLayout::ComputeCurrentSize(NControl* owner, NLayoutSizes& sizes) {
    const CurrentSizeComputer computer;
    ComputeSize(owner, sizes, computer);
}

int32_t NLayout::GetGrowDirections() { return 0; }

int32_t NLayout::GetSpacing() const {
    if (controls_.IsEmpty()) return 0;
    NStyle* style = controls_[0]->GetStyle();
    const int32_t metric = style != nullptr ? style->GetMetric(NStyleMetric::DefLayoutSpace) : 0;
    return Bound(int64_t(metric) + layoutSpace);
}

int32_t NLayout::RatioX(const NControl* control) noexcept { return std::max(control->layoutRatioX, 0); }

int32_t NLayout::RatioY(const NControl* control) noexcept { return std::max(control->layoutRatioY, 0); }

int32_t NLayout::Bound(int64_t value) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t NLayout::MulDiv(int64_t a, int64_t b, int64_t c) noexcept {
    if (c == 0) return 0;
    int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return Bound(product / c);
    // Only sums of many large values get here; the quotient is bounded anyway, and the wide floating
    // product is exact enough for that.
    const long double q = static_cast<long double>(a) * static_cast<long double>(b) / static_cast<long double>(c);
    return q >= INT32_MAX ? INT32_MAX : q <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(q);
}

bool NLayoutReadInteger(NXMLItem* element, const char* name, int32_t& value) {
    if (element == nullptr || !element->HasAttribute(NString(name))) return false;
    value = NStorageValues::ReadInteger(element->GetAttribute());
    return true;
}

// ---- The owner's side ------------------------------------------------------------------------------------

void NControl::PlaceInCell(const NRect& cell) {
    const int64_t cellWidth = int64_t(cell.right) - cell.left + 1;
    const int64_t cellHeight = int64_t(cell.bottom) - cell.top + 1;
    const int64_t w0 = ShownWidth();
    const int64_t h0 = ShownHeight();
    const int64_t bx = layoutBorderX;
    const int64_t by = layoutBorderY;
    const bool plastic = GetFlag(NControlFlag::Plastic);
    int64_t newX, newY, w, h;
    // A right- or bottom-placed control keeps one pixel more after it than a left- or top-placed one
    // before it: the cell's last column is inclusive and the offset is not corrected for it.
    if (NLayout::RatioX(this) != 0 || plastic) {
        newX = cell.left + bx;
        w = cellWidth - 2 * bx;
    } else {
        w = w0;
        if ((placement & 1) != 0)
            newX = cell.left + bx;
        else if ((placement & 2) != 0)
            newX = cell.right - bx - w0;
        else
            newX = cell.left + (cellWidth - w0) / 2;
    }
    if (NLayout::RatioY(this) != 0 || plastic) {
        newY = cell.top + by;
        h = cellHeight - 2 * by;
    } else {
        h = h0;
        if ((placement & 4) != 0)
            newY = cell.top + by;
        else if ((placement & 8) != 0)
            newY = cell.bottom - by - h0;
        else
            newY = cell.top + (cellHeight - h0) / 2;
    }
    x = NLayout::Bound(newX);
    y = NLayout::Bound(newY);
    width = NLayout::Bound(w);
    if (!GetFlag(NControlFlag::Collapsed)) height = NLayout::Bound(h);
    UpdateWindowPosition();
}

void NControl::ArrangeLayouts() {
    auto hold = LockExclusive();
    // Collapsed children take their collapsed size afresh, so a change of style or size factor reaches them
    // (else they would be placed at the size the old style gave them).
    for (NControl* child : children)
        if (child->GetFlag(NControlFlag::Collapsed))
            if (NStyle* s = child->GetStyle())
                s->GetCollapsedSize(child, child->collapsedWidth, child->collapsedHeight);
    NRect rect = clientRect;
    for (NLayout* layout : layouts) rect = layout->Arrange(this, rect);
    clientRect = rect;
    frameRect = NRect{std::max(frameRect.left, rect.left), std::max(frameRect.top, rect.top),
                      std::min(frameRect.right, rect.right), std::min(frameRect.bottom, rect.bottom)};
    if (frameRect.IsEmpty()) frameRect = NLayout::Empty();
    if (clientControl != nullptr) clientControl->PlaceInCell(rect);
}

void NControl::UpdateMinimalSize() {
    // The whole pass under the lock, not only the storing: another thread resizing a control meanwhile would
    // have the minimal size computed from sizes half changed.
    auto hold = LockExclusive();
    for (NControl* child : children) child->UpdateMinimalSize();
    int32_t outerW = 0;
    int32_t outerH = 0;
    ComputeOuterSize(true, outerW, outerH);
    if (GetFlag(NControlFlag::DetectMinimalSize)) {
        if (GetFlag(NControlFlag::KeepGivenMinimum)) {
            outerW = minimalWidth;
            outerH = minimalHeight;
        } else {
            minimalWidth = outerW;
            minimalHeight = outerH;
        }
    }
    if (GetFlag(NControlFlag::MinimumToLayoutRatio)) {
        layoutRatioX = minimalWidth;
        layoutRatioY = minimalHeight;
    }
    // Then the control grows to its minimal size, so that the layouts above never place it smaller.
    if (!GetFlag(NControlFlag::AdaptSize) || GetFlag(NControlFlag::Overlay)) return;
    const bool shrink = GetFlag(NControlFlag::ShrinkToMinimal);
    int32_t newWidth = shrink ? outerW : std::max(width, outerW);
    int32_t newHeight = shrink ? outerH : std::max(height, outerH);
    // A window is exactly as large as its content needs in a direction its layouts cannot use more room.
    if (parent == nullptr && !GetFlag(NControlFlag::KeepWindowSize)) {
        const int32_t directions = GetGrowDirections();
        if ((directions & 1) == 0) newWidth = outerW;
        if ((directions & 2) == 0) newHeight = outerH;
    }
    TakeComputedSize(newWidth, newHeight);
}

void NControl::UpdateContentSize() {
    auto hold = LockExclusive();
    int32_t outerW = 0;
    int32_t outerH = 0;
    ComputeOuterSize(false, outerW, outerH);
    // The control only grows to its content; what it needs now becomes its minimum.
    TakeComputedSize(std::max(width, outerW), std::max(height, outerH));
    minimalWidth = outerW;
    minimalHeight = outerH;
}

void NControl::ComputeOuterSize(bool minimal, int32_t& outerW, int32_t& outerH) {
    int32_t w = 0;
    int32_t h = 0;
    NLayoutComputeOwnerSize(this, minimal, w, h);
    outerW = w;
    outerH = h;
    if (NStyle* s = GetStyle()) s->AddFrame(this, w, h, outerW, outerH, false);
}

void NControl::TakeComputedSize(int32_t newWidth, int32_t newHeight) {
    if (newWidth == width && newHeight == height) return;
    // A window's native size follows at once.
    if (parent == nullptr) {
        SetSize(newWidth, newHeight);
        if (GetFlag(NControlFlag::WindowShown)) Refresh();
        return;
    }
    width = newWidth;
    height = newHeight;
    // On a shown window the new size takes effect at once: a control placed by its parent's layouts makes
    // the parent lay out again.
    if (topWindow == nullptr || !topWindow->GetFlag(NControlFlag::WindowShown)) return;
    if (GetFlag(NControlFlag::PlacedByLayout)) {
        parent->InvalidateLayoutTree();
        parent->Invalidate();
    } else {
        Invalidate();
    }
}

void NControl::FitPlasticToScreen(int32_t& fitWidth, int32_t& fitHeight) {
    auto hold = LockExclusive();
    // Measured as a plastic control whatever it is otherwise: its content then gives its narrowest width.
    NLayoutFlagScope plastic(this, NControlFlag::Plastic, true);
    // The narrow end: the least width and the height it needs.
    int32_t cw = fitWidth;
    int32_t ch = 0;
    GetMinimalContentSize(cw, ch);
    ch = ComputePlasticSize(0, cw);
    const NRect work = GetMonitorWorkArea();
    const int64_t workWidth = int64_t(work.right) - work.left + 1;
    const int64_t workHeight = int64_t(work.bottom) - work.top + 1;
    const double r = workWidth > 0 && workHeight > 0 ? double(workWidth) / double(workHeight) * aspectFactor : 0.0;
    // Without a screen, or with a factor that gives no shape, there is nothing to fit to.
    if (!(r > 0) || !std::isfinite(r)) return;
    // The wide end: the whole work area's width and the height it needs there.
    NStyle* s = GetStyle();
    const int32_t workContent =
        s != nullptr ? s->RemoveBorders(this, false, NLayout::Bound(workWidth)) : NLayout::Bound(workWidth);
    int32_t b = ComputePlasticSize(0, workContent);
    int32_t a = ComputePlasticSize(1, b);
    // Four halvings between the two ends; the end further from the screen's shape moves to the middle.
    for (int32_t step = 0; step < 4; ++step) {
        const int32_t m = RoundHalfUpToInt32((double(ch) + double(b)) * r);
        int32_t o = ComputePlasticSize(0, m / 2);
        int32_t t = ComputePlasticSize(1, o);
        if (t == cw || t == a) {
            o = ComputePlasticSize(0, NLayout::Bound((int64_t(a) + cw) / 2));
            t = ComputePlasticSize(1, o);
        }
        if (NLayoutAspectDeviation(cw, ch, r) > NLayoutAspectDeviation(a, b, r)) {
            cw = t;
            ch = o;
        } else {
            a = t;
            b = o;
        }
    }
    fitWidth = std::max(fitWidth, a);
    fitHeight = std::max(fitHeight, b);
}

void NLayoutComputeOwnerSize(NControl* owner, bool minimal, int32_t& width, int32_t& height) {
    NLayoutSizes sizes;
    if (owner->GetFlag(NControlFlag::LayoutsGiveSize)) {
        for (NLayout* layout : owner->layouts) {
            if (minimal)
                layout->ComputeMinimalSize(owner, sizes);
            else
                layout->ComputeCurrentSize(owner, sizes);
        }
    }
    // What the owner adds to the layouts' needs is the control's own sizing rule: its scaled minimal client
    // size, its client control (a plastic one in the shape that adds less), the children no layout places
    // (with the children-extend flag) and, for a plastic-adapt control, the shape of the screen.
    NStyle* s = owner->GetStyle();
    int32_t needX = sizes.neededWidth;
    int32_t needY = sizes.neededHeight;
    if (owner->minimalClientWidth != 0)
        needX = std::max(needX, s != nullptr ? s->ScaleX(owner->minimalClientWidth) : owner->minimalClientWidth);
    if (owner->minimalClientHeight != 0)
        needY = std::max(needY, s != nullptr ? s->ScaleY(owner->minimalClientHeight) : owner->minimalClientHeight);
    bool filled = false;
    if (NControl* client = owner->clientControl; client != nullptr && client->GetFlag(NControlFlag::Visible)) {
        filled = true;
        if (client->GetFlag(NControlFlag::Plastic)) {
            // A control that trades width for height: of the two shapes that fit around what the rest
            // needs, the one that adds less wins (the taller one on a tie).
            const int32_t e = std::max(client->minimalHeight, needY);
            const int32_t b = std::max(client->minimalWidth, needX);
            const int32_t x1 = std::max(needX, client->GetPlasticExtent(1, e));
            const int32_t y2 = std::max(needY, client->GetPlasticExtent(0, b));
            const int64_t growth1 = int64_t(std::max(0, x1 - needX)) + std::max(0, e - needY);
            const int64_t growth2 = int64_t(std::max(0, b - needX)) + std::max(0, y2 - needY);
            if (growth1 < growth2) {
                needX = x1;
                needY = e;
            } else {
                needX = b;
                needY = y2;
            }
        } else {
            needX = std::max(needX, minimal ? client->minimalWidth : client->ShownWidth());
            needY = std::max(needY, minimal ? client->minimalHeight : client->ShownHeight());
        }
        // The control's own sizing rule holds here (the layout base's account, the larger of what the layouts
        // need and the client control's size with its borders, leaves these requirements to the controls):
        // its borders come on top of the larger of its size and what the layouts need of the area it fills,
        // since placing it takes them off both sides of that area.
        needX = NLayout::Bound(int64_t(needX) + 2 * int64_t(client->layoutBorderX));
        needY = NLayout::Bound(int64_t(needY) + 2 * int64_t(client->layoutBorderY));
    }
    if (owner->GetFlag(NControlFlag::ChildrenExtendSize)) {
        for (NControl* child : owner->children) {
            if (!child->GetFlag(NControlFlag::Visible) || child == owner->clientControl ||
                child->GetFlag(NControlFlag::PlacedByLayout) || child->GetFlag(NControlFlag::Overlay) ||
                child->owningLayout != nullptr)
                continue;
            filled = true;
            needX = std::max(needX, NLayout::Bound(int64_t(child->x) + child->ShownWidth()));
            needY = std::max(needY, NLayout::Bound(int64_t(child->y) + child->ShownHeight()));
        }
    }
    if (owner->GetFlag(NControlFlag::PlasticAdaptSize)) {
        // A text that follows its width takes the screen's shape rather than its narrowest column.
        int32_t fitX = needX;
        int32_t fitY = needY;
        owner->FitPlasticToScreen(fitX, fitY);
        needX = std::max(needX, fitX);
        needY = std::max(needY, fitY);
    }
    int64_t consumedX = sizes.consumedWidth;
    int64_t consumedY = sizes.consumedHeight;
    if (!filled) {
        // Nothing fills the rest: no side's last spacing parts its strip from anything.
        consumedX -= int64_t(sizes.trailingLeft) + sizes.trailingRight;
        consumedY -= int64_t(sizes.trailingTop) + sizes.trailingBottom;
    }
    if (!owner->GetFlag(NControlFlag::PlasticAdaptSize)) {
        int32_t contentX = 0;
        int32_t contentY = 0;
        if (minimal)
            owner->GetMinimalContentSize(contentX, contentY);
        else
            owner->GetContentSize(contentX, contentY);
        needX = std::max(needX, contentX);
        needY = std::max(needY, contentY);
    }
    int64_t totalX = consumedX + needX;
    int64_t totalY = consumedY + needY;
    if (s != nullptr) {
        // Never below the least size the style gives a control of this kind.
        int32_t styleX = 0;
        int32_t styleY = 0;
        s->GetMinimalClientSize(owner, styleX, styleY);
        totalX = std::max<int64_t>(totalX, styleX);
        totalY = std::max<int64_t>(totalY, styleY);
    }
    width = NLayout::Bound(totalX);
    height = NLayout::Bound(totalY);
}
