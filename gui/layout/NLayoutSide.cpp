#include "gui/layout/NLayoutSide.h"

#include <algorithm>

#include "core/NException.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindows.h"
#include "streams/xml/NXMLItem.h"

namespace {

bool IsVisibleChild(const NControl* control) noexcept { return control->GetFlag(NControlFlag::Visible); }

[[noreturn]] void ThrowBadDirection() { NThrowGeneral(TranslateText("Invalid side-layout direction.")); }

int32_t Ratio(const NControl* control, bool vertical) noexcept {
    return vertical ? NLayout::RatioY(control) : NLayout::RatioX(control);
}

// Whether the control takes a share of the free length. Along a column a collapsed control keeps its
// collapsed height; along a row it still shares.
bool HasShare(const NControl* control, bool vertical) noexcept {
    return Ratio(control, vertical) > 0 && !(vertical && control->GetFlag(NControlFlag::Collapsed));
}

int32_t Length(const NLayout::SizeComputer& computer, NControl* control, bool vertical) {
    return vertical ? computer.GetHeight(control) : computer.GetWidth(control);
}

NRect LineCell(bool vertical, const NRect& strip, int64_t position, int64_t length) {
    if (vertical)
        return NRect{strip.left, NLayout::Bound(position), strip.right, NLayout::Bound(position + length - 1)};
    return NRect{NLayout::Bound(position), strip.top, NLayout::Bound(position + length - 1), strip.bottom};
}

}  // namespace

// ---- Rows and columns ----------------------------------------------------------------------------------

NLayoutSideBase::NLayoutSideBase(NControl* owner, int32_t direction) : NLayout(owner), direction(direction) {}

void NLayoutSideBase::LoadControlAttributes(NControl* control, NXMLItem* element) {
    NLayoutReadInteger(element, "space", control->layoutSpace);
}

NLayoutSideBase::Measure NLayoutSideBase::MeasureLine(bool vertical, int32_t across, const SizeComputer& computer) {
    const int32_t s = GetSpacing();
    Measure m;
    for (NControl* c : controls_) {
        if (!IsVisibleChild(c)) continue;
        ++m.count;
        const int64_t ratio = Ratio(c, vertical);
        const bool share = HasShare(c, vertical);
        if (c->GetFlag(NControlFlag::Plastic)) {
            const int64_t borderAcross = vertical ? c->layoutBorderX : c->layoutBorderY;
            const int64_t borderAlong = vertical ? c->layoutBorderY : c->layoutBorderX;
            // Measured at the extent it is placed at, the strip less its margins: measured at the whole strip
            // a wrapping text would get too little height for the width it really has, and be cut off.
            const int32_t extent = c->GetPlasticExtent(vertical ? 0 : 1, Bound(across - 2 * borderAcross));
            (vertical ? c->height : c->width) = extent;
            // Its cell holds its margins as well, as every control's does (the size computers count them;
            // see PlaceLine).
            const int64_t length = extent + 2 * borderAlong;
            if (share) {
                m.ratioSum += ratio;
                m.plasticRatioLength += length;
            } else {
                m.plasticFixedLength += length;
            }
        } else if (share) {
            m.ratioSum += ratio;
        } else {
            m.fixedLength += Length(computer, c, vertical);
        }
        m.fixedLength += int64_t(s) + c->layoutSpace;
    }
    return m;
}

NLayoutSideBase::Measure NLayoutSideBase::MeasureColumn(int32_t stripWidth, const SizeComputer& computer) {
    return MeasureLine(true, stripWidth, computer);
}

NLayoutSideBase::Measure NLayoutSideBase::MeasureRow(int32_t stripHeight, const SizeComputer& computer) {
    return MeasureLine(false, stripHeight, computer);
}

void NLayoutSideBase::PlaceLine(bool vertical, const NRect& strip, int64_t fixedLength, int64_t ratioSum) {
    const int32_t s = GetSpacing();
    const CurrentSizeComputer current;
    const int64_t stripLength = vertical ? strip.Height() : strip.Width();
    int64_t free = std::max<int64_t>(0, stripLength + s - fixedLength);
    int64_t remaining = ratioSum;
    int64_t position = vertical ? strip.top : strip.left;
    for (NControl* c : controls_) {
        if (!IsVisibleChild(c)) continue;
        const int64_t ratio = Ratio(c, vertical);
        const bool share = HasShare(c, vertical);
        // A control without a share gets a cell of its own length plus its two margins (the current size
        // computer counts them too), not of its length alone: PlaceInCell insets the control by its margin on
        // both sides, so a bare-length cell would cut twice the margin off a plastic control's text, and a
        // control placed at its own length would overhang the next one by its margin.
        int64_t length;
        if (share && remaining > 0) {
            length = ratio * free / remaining;
            free -= length;
            remaining -= ratio;
        } else if (c->GetFlag(NControlFlag::Plastic)) {
            length =
                int64_t(vertical ? c->height : c->width) + 2 * int64_t(vertical ? c->layoutBorderY : c->layoutBorderX);
        } else {
            length = Length(current, c, vertical);
        }
        c->PlaceInCell(LineCell(vertical, strip, position, length));
        position += length + c->layoutSpace + s;
    }
}

void NLayoutSideBase::PlaceColumn(const NRect& strip, int64_t fixedLength, int64_t ratioSum) {
    PlaceLine(true, strip, fixedLength, ratioSum);
}

void NLayoutSideBase::PlaceRow(const NRect& strip, int64_t fixedLength, int64_t ratioSum) {
    PlaceLine(false, strip, fixedLength, ratioSum);
}

int32_t NLayoutSideBase::LineExtent(bool vertical, int64_t length, int64_t ratioSum, const SizeComputer& computer) {
    int64_t largest = 0;
    for (NControl* c : controls_) {
        if (!IsVisibleChild(c) || c->GetFlag(NControlFlag::Plastic) || c->GetFlag(NControlFlag::Collapsed)) continue;
        const int64_t ratio = Ratio(c, vertical);
        if (ratio <= 0) continue;
        largest = std::max(largest, ratioSum * Length(computer, c, vertical) / ratio);
    }
    return Bound(std::max<int64_t>(0, length + largest - GetSpacing()));
}

int32_t NLayoutSideBase::ColumnExtent(int64_t length, int64_t ratioSum, const SizeComputer& computer) {
    return LineExtent(true, length, ratioSum, computer);
}

int32_t NLayoutSideBase::RowExtent(int64_t length, int64_t ratioSum, const SizeComputer& computer) {
    return LineExtent(false, length, ratioSum, computer);
}

// ---- Side strips ---------------------------------------------------------------------------------------

NControl* NLayoutSide::SinglePlasticControl() const {
    if (controls_.Count() != 1) return nullptr;
    NControl* c = controls_[0];
    return IsVisibleChild(c) && c->GetFlag(NControlFlag::Plastic) ? c : nullptr;
}

NRect NLayoutSide::Arrange(NControl*, const NRect& rect) {
    if (direction < 0 || direction > 3) ThrowBadDirection();
    const bool vertical = direction == 0 || direction == 2;  // a column at the left or right
    if (NControl* c = SinglePlasticControl()) {
        if (vertical)
            c->minimalWidth = c->GetPlasticExtent(1, Bound(rect.Height()));
        else
            c->minimalHeight = c->GetPlasticExtent(0, Bound(rect.Width()));
    }
    const CurrentSizeComputer current;
    int32_t thickness = -1;
    for (NControl* c : controls_)
        if (IsVisibleChild(c)) thickness = std::max(thickness, vertical ? current.GetWidth(c) : current.GetHeight(c));
    if (thickness < 0) return rect;
    const Measure m = vertical ? MeasureColumn(thickness, current) : MeasureRow(thickness, current);
    NRect result = rect;
    if (thickness > 0) {
        const int32_t s = GetSpacing();
        NRect strip = rect;
        switch (direction) {
        case 0: strip.right = Bound(int64_t(rect.left) + thickness - 1); break;
        case 1: strip.bottom = Bound(int64_t(rect.top) + thickness - 1); break;
        case 2: strip.left = Bound(int64_t(rect.right) - thickness + 1); break;
        default: strip.top = Bound(int64_t(rect.bottom) - thickness + 1); break;
        }
        const int64_t fixed = m.fixedLength + m.plasticFixedLength;
        if (vertical)
            PlaceColumn(strip, fixed, m.ratioSum);
        else
            PlaceRow(strip, fixed, m.ratioSum);
        // The spacing after the strip is taken only as far as the rectangle has room for it: the minimal
        // size leaves out spacing that nothing after the strip needs, and the rest must not turn negative.
        switch (direction) {
        case 0: result.left = Bound(TakeSpacing(int64_t(rect.left) + thickness, s, int64_t(rect.right) + 1)); break;
        case 1: result.top = Bound(TakeSpacing(int64_t(rect.top) + thickness, s, int64_t(rect.bottom) + 1)); break;
        case 2:
            result.right = Bound(-TakeSpacing(-(int64_t(rect.right) - thickness), s, -(int64_t(rect.left) - 1)));
            break;
        default:
            result.bottom = Bound(-TakeSpacing(-(int64_t(rect.bottom) - thickness), s, -(int64_t(rect.top) - 1)));
            break;
        }
        // A strip from the far side may reach over the rest (it lies over the spacing a strip facing it left
        // at the minimal size, which drops both sides' trailing spacings): the rest is then the empty
        // rectangle where it begins, never one of negative extent.
        if (direction == 2) result.right = Bound(std::max<int64_t>(result.right, int64_t(result.left) - 1));
        if (direction == 3) result.bottom = Bound(std::max<int64_t>(result.bottom, int64_t(result.top) - 1));
    }
    return result;
}

void NLayoutSide::ComputeSize(NControl*, NLayoutSizes& sizes, const SizeComputer& computer) {
    if (direction < 0 || direction > 3) ThrowBadDirection();
    if (controls_.IsEmpty()) return;
    const bool vertical = direction == 0 || direction == 2;
    // The strip is arranged as thick as its thickest control now is, also where a control that fills the
    // strip could be narrower: the size counts the strip as it will be arranged, or a window at its minimal
    // size would leave the area after the strip too small for what it holds.
    const CurrentSizeComputer current;
    int32_t thickness = -1;
    for (NControl* c : controls_) {
        if (!IsVisibleChild(c)) continue;
        const int32_t own = vertical ? computer.GetWidth(c) : computer.GetHeight(c);
        const int32_t now = vertical ? current.GetWidth(c) : current.GetHeight(c);
        thickness = std::max({thickness, own, now});
    }
    if (thickness < 0) return;
    const Measure m = vertical ? MeasureColumn(thickness, computer) : MeasureRow(thickness, computer);
    if (thickness <= 0) return;
    const int32_t s = GetSpacing();
    const int64_t fixed = m.fixedLength + m.plasticFixedLength;
    const int64_t taken = int64_t(thickness) + s;
    if (vertical) {
        const int32_t extent = ColumnExtent(fixed, m.ratioSum, computer);
        sizes.consumedWidth = Bound(sizes.consumedWidth + taken);
        const int64_t need = sizes.neededWidth - taken;
        const int32_t trailing = Bound(std::max<int64_t>(0, std::min<int64_t>(-need, s)));
        (direction == 0 ? sizes.trailingLeft : sizes.trailingRight) = trailing;
        sizes.trailingTop = sizes.trailingBottom = 0;
        sizes.neededWidth = Bound(std::max<int64_t>(0, need));
        sizes.neededHeight = std::max(sizes.neededHeight, extent);
    } else {
        const int32_t extent = RowExtent(fixed, m.ratioSum, computer);
        sizes.consumedHeight = Bound(sizes.consumedHeight + taken);
        const int64_t need = sizes.neededHeight - taken;
        sizes.trailingLeft = sizes.trailingRight = 0;
        const int32_t trailing = Bound(std::max<int64_t>(0, std::min<int64_t>(-need, s)));
        (direction == 1 ? sizes.trailingTop : sizes.trailingBottom) = trailing;
        sizes.neededHeight = Bound(std::max<int64_t>(0, need));
        sizes.neededWidth = std::max(sizes.neededWidth, extent);
    }
}

void NLayoutSide::ComputeMinimalSize(NControl* owner, NLayoutSizes& sizes) {
    if (NControl* c = SinglePlasticControl(); c != nullptr && owner != nullptr) {
        NStyle* style = owner->GetStyle();
        if (direction == 0 || direction == 2) {
            const int32_t h = style != nullptr ? style->ScaleY(owner->minimalClientHeight) : owner->minimalClientHeight;
            c->minimalWidth = c->GetPlasticExtent(1, h);
        } else {
            const int32_t w = style != nullptr ? style->ScaleX(owner->minimalClientWidth) : owner->minimalClientWidth;
            c->minimalHeight = c->GetPlasticExtent(0, w);
        }
    }
    NLayout::ComputeMinimalSize(owner, sizes);
}

int32_t NLayoutSide::GetGrowDirections() {
    const bool vertical = direction == 0 || direction == 2;
    for (NControl* c : controls_) {
        if (!IsVisibleChild(c)) continue;
        if (vertical && RatioY(c) > 0 && (c->GetGrowDirections() & 2) != 0) return 2;
        if (!vertical && RatioX(c) > 0 && (c->GetGrowDirections() & 1) != 0) return 1;
    }
    return 0;
}

// ---- Client rows and columns ---------------------------------------------------------------------------

NRect NLayoutClient::Arrange(NControl*, const NRect& rect) {
    if (!controls_.IsEmpty()) {
        const CurrentSizeComputer current;
        const bool vertical = direction != 0;
        const Measure m =
            vertical ? MeasureColumn(Bound(rect.Width()), current) : MeasureRow(Bound(rect.Height()), current);
        if (m.count > 0) {
            const int64_t fixed = m.fixedLength + m.plasticFixedLength;
            if (vertical)
                PlaceColumn(rect, fixed, m.ratioSum);
            else
                PlaceRow(rect, fixed, m.ratioSum);
        }
    }
    return Empty();
}

void NLayoutClient::ComputeSize(NControl*, NLayoutSizes& sizes, const SizeComputer& computer) {
    if (controls_.IsEmpty()) return;
    const bool vertical = direction != 0;
    int32_t thickness = -1;
    for (NControl* c : controls_)
        if (IsVisibleChild(c)) thickness = std::max(thickness, vertical ? computer.GetWidth(c) : computer.GetHeight(c));
    if (thickness >= 0) {
        const int32_t s = GetSpacing();
        const Measure m = vertical ? MeasureColumn(thickness, computer) : MeasureRow(thickness, computer);
        // Plastic controls with a share count at their computed length here.
        const int64_t length = m.fixedLength + m.plasticRatioLength + m.plasticFixedLength;
        const int64_t taken = int64_t(thickness) + s;
        if (vertical) {
            const int32_t extent = ColumnExtent(length, m.ratioSum, computer);
            sizes.consumedWidth = Bound(sizes.consumedWidth + taken);
            sizes.neededWidth = Bound(std::max<int64_t>(0, sizes.neededWidth - taken));
            sizes.neededHeight = std::max(sizes.neededHeight, extent);
        } else {
            const int32_t extent = RowExtent(length, m.ratioSum, computer);
            sizes.consumedHeight = Bound(sizes.consumedHeight + taken);
            sizes.neededHeight = Bound(std::max<int64_t>(0, sizes.neededHeight - taken));
            sizes.neededWidth = std::max(sizes.neededWidth, extent);
        }
    }
    sizes.ClearTrailing();
}

int32_t NLayoutClient::GetGrowDirections() {
    int32_t directions = 0;
    for (NControl* c : controls_) {
        if (!IsVisibleChild(c)) continue;
        const int32_t own = c->GetGrowDirections();
        if (RatioX(c) > 0 && (own & 1) != 0) directions |= 1;
        if (RatioY(c) > 0 && (own & 2) != 0) directions |= 2;
    }
    return directions;
}

// ---- Corner frame --------------------------------------------------------------------------------------

NLayoutCorner::NLayoutCorner(NControl* owner) : NLayout(owner) {}

void NLayoutCorner::LoadControlAttributes(NControl* control, NXMLItem* element) {
    const NString target = element->GetRequiredAttribute(NString("target"));
    static const char* const corners[] = {"corner0", "corner1", "corner2", "corner3"};
    for (int32_t i = 0; i < 4; ++i) {
        if (target.CompareNoCase(NString(corners[i])) == 0) {
            SetCorner(static_cast<Corner>(i), control);
            return;
        }
    }
    NLayoutSideBase* strips[] = {&left, &top, &right, &bottom};
    static const char* const stripNames[] = {"left", "top", "right", "bottom"};
    for (int32_t i = 0; i < 4; ++i) {
        if (target.CompareNoCase(NString(stripNames[i])) == 0) {
            strips[i]->AddControl(control);
            strips[i]->LoadControlAttributes(control, element);
            return;
        }
    }
    NThrowGeneral(TranslateText("Invalid target for corner layout."));
}

void NLayoutCorner::SetCorner(Corner corner, NControl* control) {
    if (corners_[corner] != nullptr) RemoveControl(corners_[corner]);
    AttachControl(control);
    control->placement = 0;
    corners_[corner] = control;
}

void NLayoutCorner::RemoveControl(NControl* control) {
    RemoveFromList(control);
    // A cell must not keep a control that may be destroyed next.
    for (NControl*& cell : corners_)
        if (cell == control) cell = nullptr;
}

void NLayoutCorner::AddControl(NControl*) {}

int64_t NLayoutCorner::CornerSpacing() const {
    // The corners and the sides are no controls of the layout itself: the spacing is the default style's.
    NWindows* root = NWindows::Root();
    NStyle* style = root != nullptr ? root->DefaultStyle() : nullptr;
    return int64_t(style != nullptr ? style->GetMetric(NStyleMetric::DefLayoutSpace) : 0) + layoutSpace;
}

NLayoutCorner::Frame NLayoutCorner::MeasureFrame(NControl* owner) {
    auto measure = [owner](NLayout& strip) {
        NLayoutSizes sizes;
        strip.ComputeMinimalSize(owner, sizes);
        return sizes;
    };
    Frame f;
    const NLayoutSizes l = measure(left), r = measure(right), t = measure(top), b = measure(bottom);
    f.left = l.consumedWidth;
    f.right = r.consumedWidth;
    f.verticalNeed = std::max(l.neededHeight, r.neededHeight);
    f.top = t.consumedHeight;
    f.bottom = b.consumedHeight;
    f.horizontalNeed = std::max(t.neededWidth, b.neededWidth);
    auto raise = [](int32_t& a, int32_t& b, NControl* c) {
        if (c == nullptr) return;
        a = std::max(a, c->minimalWidth);
        b = std::max(b, c->minimalHeight);
    };
    raise(f.left, f.top, corners_[TopLeft]);
    raise(f.right, f.top, corners_[TopRight]);
    raise(f.left, f.bottom, corners_[BottomLeft]);
    raise(f.right, f.bottom, corners_[BottomRight]);
    return f;
}

NRect NLayoutCorner::Arrange(NControl* owner, const NRect& rect) {
    const int64_t s = CornerSpacing();
    const Frame f = MeasureFrame(owner);
    const int64_t x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
    const int64_t l = f.left, t = f.top, r = f.right, b = f.bottom;
    int64_t leftStrip[4] = {x0, y0 + t, x0 + l - 1, y1 - b};
    int64_t topStrip[4] = {x0 + l, y0, x1 - r, y0 + t - 1};
    int64_t rightStrip[4] = {x1 - r + 1, y0 + t, x1, y1 - b};
    int64_t bottomStrip[4] = {x0 + l, y1 - b + 1, x1 - r, y1};
    auto place = [](NControl* c, int64_t cl, int64_t ct, int64_t cr, int64_t cb) {
        c->PlaceInCell(NRect{Bound(cl), Bound(ct), Bound(cr), Bound(cb)});
    };
    if (NControl* c = corners_[TopLeft]) {
        place(c, x0, y0, x0 + l - 1, y0 + t - 1);
        topStrip[0] += s;
        leftStrip[1] += s;
    }
    if (NControl* c = corners_[TopRight]) {
        place(c, x1 - r + 1, y0, x1, y0 + t - 1);
        topStrip[2] -= s;
        rightStrip[1] += s;
    }
    if (NControl* c = corners_[BottomLeft]) {
        place(c, x0, y1 - b + 1, x0 + l - 1, y1);
        bottomStrip[0] += s;
        leftStrip[3] -= s;
    }
    if (NControl* c = corners_[BottomRight]) {
        place(c, x1 - r + 1, y1 - b + 1, x1, y1);
        bottomStrip[2] -= s;
        rightStrip[3] -= s;
    }
    auto toRect = [](const int64_t* v) { return NRect{Bound(v[0]), Bound(v[1]), Bound(v[2]), Bound(v[3])}; };
    left.Arrange(owner, toRect(leftStrip));
    top.Arrange(owner, toRect(topStrip));
    right.Arrange(owner, toRect(rightStrip));
    bottom.Arrange(owner, toRect(bottomStrip));
    return NRect{Bound(x0 + l + (l > 0 ? s : 0)), Bound(y0 + t + (t > 0 ? s : 0)), Bound(x1 - r - (r > 0 ? s : 0)),
                 Bound(y1 - b - (b > 0 ? s : 0))};
}

void NLayoutCorner::ComputeSize(NControl* owner, NLayoutSizes& sizes, const SizeComputer&) {
    const Frame f = MeasureFrame(owner);
    const int64_t s = CornerSpacing();
    auto set = [this](Corner c) { return corners_[c] != nullptr ? 1 : 0; };
    const int64_t leftCount = set(TopLeft) + set(BottomLeft), rightCount = set(TopRight) + set(BottomRight);
    const int64_t topCount = set(TopLeft) + set(TopRight), bottomCount = set(BottomLeft) + set(BottomRight);
    // Arranging leaves the spacing (the default style's, also without corner controls) between each side
    // that holds something and the area inside: counted any smaller, the area inside would come out too
    // small for what it needs.
    const int64_t sidesX = (f.left > 0 ? 1 : 0) + (f.right > 0 ? 1 : 0);
    const int64_t sidesY = (f.top > 0 ? 1 : 0) + (f.bottom > 0 ? 1 : 0);
    const int64_t w = int64_t(f.left) + f.right + s * std::max({sidesX, leftCount, rightCount});
    const int64_t h = int64_t(f.top) + f.bottom + s * std::max({sidesY, topCount, bottomCount});
    sizes.consumedWidth = Bound(sizes.consumedWidth + w);
    sizes.consumedHeight = Bound(sizes.consumedHeight + h);
    sizes.neededWidth = std::max(Bound(std::max<int64_t>(0, sizes.neededWidth - w)), f.horizontalNeed);
    sizes.neededHeight = std::max(Bound(std::max<int64_t>(0, sizes.neededHeight - h)), f.verticalNeed);
    sizes.ClearTrailing();
}

int32_t NLayoutCorner::GetGrowDirections() {
    return left.GetGrowDirections() | right.GetGrowDirections() | top.GetGrowDirections() | bottom.GetGrowDirections();
}
