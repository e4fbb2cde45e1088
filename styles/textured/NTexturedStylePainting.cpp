// NTexturedStyle: painting every control kind from its elements, and the parts that lists, trees, menus,
// tab sets, menu bars and splitters ask for while they paint their items.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/containers/NList.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/raster/shapes/NCircleKernels.h"
#include "graphics/raster/lines/NLineKernels.h"
#include "graphics/text/NFont.h"
#include "gui/control/NControl.h"
#include "styles/textured/NStyledControls.h"
#include "styles/textured/NTexturedStyle.h"

namespace {

// trunc(v) for pixel positions computed from values the controls hand in: NaN counts as 0 and values
// beyond the 32-bit range are limited to it, where the plain conversion would be undefined.
int32_t Truncated(double v) noexcept {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

NRect Whole(const NControl& control) noexcept {
    return NRect{0, 0, control.ShownWidth() - 1, control.ShownHeight() - 1};
}

NRect Intersect(const NRect& a, const NRect& b) noexcept {
    return NRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const NRect& r) noexcept { return r.right < r.left || r.bottom < r.top; }

// Alpha times the state factor, limited to 0..255.
uint8_t ScaledAlpha(uint8_t alpha, float factor) noexcept {
    const float a = float(alpha) * factor;
    if (!(a > 0.0f)) return 0;
    return a >= 255.0f ? 255 : uint8_t(a);
}

// The size of the first picture of an element's normal look; (0, 0) without pictures.
NVector2DT<int> FirstPictureSize(const NTexturedStyle::Element& element) noexcept {
    const auto& pictures = element.looks[NTexturedStyle::Normal].pictures;
    return pictures.empty() ? NVector2DT<int>{0, 0} : pictures.front()->bitmap.Size();
}

// The bitmap a drawer draws into and the drawer's origin in it: sub-drawers add their origins on the
// way down to the bitmap drawer. Null for a drawer without a bitmap (or with an empty one).
NBitmap* DrawerBitmap(NDrawer& drawer, NVector2DT<int>& origin) noexcept {
    origin = {0, 0};
    NDrawer* d = &drawer;
    for (int32_t depth = 0; d != nullptr && depth < 64; ++depth) {
        if (auto* bitmapDrawer = dynamic_cast<NDrawerToNBitmap*>(d)) {
            NBitmap* bitmap = bitmapDrawer->bitmap;
            return bitmap != nullptr && !bitmap->IsEmpty() ? bitmap : nullptr;
        }
        origin.x += d->originX;
        origin.y += d->originY;
        d = d->target;
    }
    return nullptr;
}

// Draws the selector of a dial at angle theta = (2 pi - 2b) v + b - pi/2 about (cx, cy) with radii
// (rx, ry).
void DrawDialSelector(const NTexturedStyle::DialElements& dial, NDrawer& drawer, int32_t cx, int32_t cy, int32_t rx,
                      int32_t ry, double v, uint8_t state) {
    const double b = dial.baseAngle;
    const double theta = (2.0 * std::numbers::pi - 2.0 * b) * v + b - std::numbers::pi / 2.0;
    const int32_t dx = Truncated(double(Truncated(double(rx) * -std::cos(theta))) * dial.selectorRatio);
    const int32_t dy = Truncated(double(Truncated(double(ry) * -std::sin(theta))) * dial.selectorRatio);
    const NVector2DT<int> s = FirstPictureSize(dial.selector);
    const int32_t x0 = cx + dx - s.x / 2;
    const int32_t y0 = cy + dy - s.y / 2;
    NTexturedStyle::DrawElement(dial.selector, drawer, NRect{x0, y0, x0 + s.x - 1, y0 + s.y - 1}, state);
}

double DialValue(NControl& control) {
    auto* view = dynamic_cast<NValueControlView*>(&control);
    return view != nullptr && view->GetBoundValueCount() > 0 ? view->GetNormalizedValue(0) : 0.0;
}

// The rotator: the image fitted into the control above the value button's height, the selector on its
// circle.
void PaintRotator(const NTexturedStyle::DialElements& dial, NControl& control, NDrawer& drawer, uint8_t state) {
    const int32_t w = control.ShownWidth();
    const int32_t h = control.ShownHeight();
    const int32_t hv = dial.valueButton.looks[NTexturedStyle::Normal].height;
    const int32_t cx = w / 2;
    const int32_t cy = (h - hv) / 2;
    NVector2DT<int> image = FirstPictureSize(dial.image);
    if (w > 0 && h > 0 && image.x > 0 && image.y > 0) {
        const double ratio = std::max(double(image.x) / w, double(image.y) / h);
        image = {Truncated(image.x / ratio), Truncated(image.y / ratio)};
    }
    const NRect area{cx - image.x / 2, cy - image.y / 2, cx + image.x / 2, cy + image.y / 2};
    NTexturedStyle::DrawElement(dial.image, drawer, area, state);
    DrawDialSelector(dial, drawer, cx, cy, (area.right - area.left + 1) / 2, (area.bottom - area.top + 1) / 2,
                     DialValue(control), state);
}

// The knob: the image at its own width on the left, the value button over the whole control, the
// selector on the image's circle.
void PaintKnob(const NTexturedStyle::DialElements& dial, NControl& control, NDrawer& drawer, uint8_t state) {
    const int32_t h = control.ShownHeight();
    const NVector2DT<int> image = FirstPictureSize(dial.image);
    NTexturedStyle::DrawElement(dial.image, drawer, NRect{0, 0, image.x - 1, h - 1}, state);
    NTexturedStyle::DrawElement(dial.valueButton, drawer, Whole(control), state);
    DrawDialSelector(dial, drawer, image.x / 2, h / 2, image.x / 2, h / 2, DialValue(control), state);
}

void PaintCheckBox(const NTexturedStyle::Tables& tables, NControl& control, NDrawer& drawer, uint8_t state,
                   int32_t iconSize) {
    auto* view = dynamic_cast<NCheckBoxView*>(&control);
    const NTexturedStyle::CheckElements& set =
        view != nullptr && view->IsRadioButton() ? tables.radioButton : tables.checkBox;
    NTexturedStyle::DrawElement(set.image, drawer, Whole(control), state);
    const NRect mark{0, 0, iconSize, control.ShownHeight() - 1};
    const int32_t checkState = view != nullptr ? view->GetCheckState() : 0;
    uint8_t alpha = 255;
    if (const NBitmap* own = view != nullptr ? view->GetStateImage(checkState, alpha) : nullptr) {
        drawer.DrawBitmapFitted(mark, *own, NRect{0, 0, own->Width() - 1, own->Height() - 1}, 0, alpha,
                                NColorOp::Alphablend);
        return;
    }
    const NTexturedStyle::Element& element = checkState == 0 ? set.off : checkState == 2 ? set.grayed : set.on;
    NTexturedStyle::DrawElementFitted(element, drawer, mark, 0, state);
}

void PaintScrollBar(const NTexturedStyle::ScrollBarElements& bar, NControl& control, NDrawer& drawer, uint8_t state) {
    const NRect whole = Whole(control);
    NTexturedStyle::DrawElement(bar.image, drawer, whole, state);
    auto* view = dynamic_cast<NScrollBarView*>(&control);
    if (view == nullptr) return;
    view->UpdateLocator(bar.arrowSize, bar.minimalLocatorLength);
    const int32_t first = view->GetLocatorFirst();
    const int32_t last = view->GetLocatorLast();
    const NRect locator = control.controlType == NControlType::VScrollBar ? NRect{0, first, whole.right, last}
                                                                          : NRect{first, 0, last, whole.bottom};
    NTexturedStyle::DrawElement(bar.locator, drawer, locator, state);
}

}  // namespace

// ---- Trackers -------------------------------------------------------------------------------------------

void NTexturedStyle::DrawTracker(const TrackerElements& tracker, NDrawer& drawer, NControl& control, double start,
                                 double end, NRect rect, uint8_t state) {
    NSavedClipRect saved(drawer);
    const NRect clip = saved.rect;
    if (tracker.valueButtonEnabled != 0 && control.GetFlag(NControlFlag::TrackerValueBox)) {
        const int32_t c = NaturalSize(tracker.valueButton).x;
        if (double(int64_t(rect.right) - rect.left + 1) >= 1.3 * double(c)) {
            // The box covers the value's rectangle (its natural width at the right end) and the column before
            // it, where the scale and the position mapping end, so that no column is left unpainted there.
            DrawElement(tracker.valueButton, drawer, NRect{rect.right - c, rect.top, rect.right, rect.bottom}, state);
            rect.right = rect.right - c - 1;
        }
    }
    const int32_t m = tracker.borderSize;
    const double length = double(int64_t(rect.right) - 2 * int64_t(m) - rect.left);
    // Fill edges come from values the controls hand in (a progress far beyond its range, say): the sums
    // are kept inside the 32-bit range, one column short of its ends so that p0 - 1 and p1 + 1 stay in it.
    auto edge = [m](double offset) {
        const int64_t p = int64_t(m) + Truncated(offset);
        return int32_t(std::clamp<int64_t>(p, int64_t(INT32_MIN) + 1, int64_t(INT32_MAX) - 1));
    };
    const int32_t p0 = edge(length * start);
    const int32_t p1 = edge(length * end);
    const NRect rows = Intersect(clip, NRect{INT32_MIN, rect.top, INT32_MAX, rect.bottom});
    auto drawIn = [&](const Element& element, int32_t left, int32_t right) {
        const NRect part = Intersect(rows, NRect{left, INT32_MIN, right, INT32_MAX});
        if (IsEmpty(part)) return;
        drawer.SetClipRect(part);
        DrawElement(element, drawer, rect, state);
    };
    if (tracker.selectorOverlay != 0) {
        DrawElement(tracker.image, drawer, rect, state);
    } else {
        drawIn(tracker.image, INT32_MIN, p0 - 1);
        drawIn(tracker.image, p1 + 1, INT32_MAX);
    }
    drawIn(tracker.selector, p0, p1);
}

// ---- Windows and captions -------------------------------------------------------------------------------

void NTexturedStyle::PaintWindowFrame(const WindowElements& set, NControl& control, NDrawer& drawer, NRect rect,
                                      uint8_t state) {
    const int32_t type = static_cast<int32_t>(control.captionType);
    if (type < 1 || type > 3) {
        DrawElement(set.frame, drawer, rect, state);
        return;
    }
    const CaptionElement& caption = set.captions[type - 1];
    const NRect band{rect.left, rect.top, rect.right, rect.top + caption.captionImageHeight - 1};
    if (caption.backgroundUnderCaption == 0) {
        DrawElement(set.frame, drawer, rect, state);
        DrawElementClipped(caption, drawer, band, state);
    } else {
        DrawElementClipped(caption, drawer, band, state);
        DrawElement(set.frame, drawer, NRect{rect.left, caption.captionImageHeight, rect.right, rect.bottom}, state);
    }
    DrawWindowCaptionText(control, drawer);
}

void NTexturedStyle::DrawWindowCaptionText(NControl& control, NDrawer& drawer) {
    const CaptionElement* caption = GetWindowElement(control.controlType, control.captionType);
    const bool hasContent = static_cast<bool>(control.captionContent);
    if (caption == nullptr || (!hasContent && control.caption.Length() == 0)) return;
    NColor colour = caption->captionTextColor;
    colour.alpha = ScaledAlpha(colour.alpha, StateFactor(control.GetVisualState()));
    if (colour.alpha == 0) return;
    NFont* font = GetFont(caption->captionFont, &control, control.GetVisualState());
    if (font == nullptr) return;
    // The bar is the band less its insets; the text runs from its offset to the bar's right end, and ends
    // before the leftmost button the bar shows.
    const NRect bar{caption->contentLeftBorder, caption->contentTopBorder,
                    control.ShownWidth() - 1 - caption->contentRightBorder,
                    caption->captionImageHeight - 1 - caption->contentBottomBorder};
    NRect text{bar.left + caption->captionTextOffset, bar.top, bar.right, bar.bottom};
    if (const auto* instance = static_cast<const ControlCaptionInstance*>(control.systemData.Get(CaptionInstanceKey));
        instance != nullptr && instance->panel != nullptr && instance->panel->GetFlag(NControlFlag::Visible)) {
        const NControl& panel = *instance->panel;
        for (const NControl* button : panel.children)
            if (button->GetFlag(NControlFlag::Visible)) text.right = std::min(text.right, panel.x + button->x - 1);
    }
    if (IsEmpty(text)) return;
    // A caption longer than its room is cut there rather than drawn under the buttons.
    NSavedClipRect saved(drawer);
    const NRect& c = saved.rect;
    drawer.SetClipRect(NRect{std::max(c.left, text.left), std::max(c.top, text.top), std::min(c.right, text.right),
                             std::min(c.bottom, text.bottom)});
    if (hasContent) {
        // A caption content shows in the caption's font and colour, whatever colour it carries itself.
        NSharedContent shown = control.GetCaptionContent();
        NContentData& data = shown.Edit();
        data.font = static_cast<int32_t>(caption->captionFont);
        data.colorIndex = -1;
        data.explicitColor = colour;
        data.alignment = 1;  // left, centred vertically
        NRect area = text;
        if (caption->centerText != 0) {
            int32_t width = 0, height = 0;
            data.ComputeSize(drawer, width, height);
            // Centred in the room between the buttons, or in the whole bar when it would not fit there (and
            // then cut at the buttons like any caption).
            const NRect& room = width <= text.right - text.left + 1 ? text : bar;
            area.left = room.left + (room.right - room.left + 1 - width) / 2;
            area.right = area.left + width - 1;
        }
        shown->Draw(drawer, area);
        return;
    }
    // Centred as a caption content is: in the room between the buttons, or in the whole bar when it would
    // not fit there. Text flags 24: one line, left, centred in the bar's height.
    NRect area = text;
    if (caption->centerText != 0) {
        const int32_t width = font->GetTextWidth(control.caption);
        const NRect& room = width <= text.right - text.left + 1 ? text : bar;
        area.left = room.left + (room.right - room.left + 1 - width) / 2;
        area.right = area.left + width - 1;
    }
    drawer.AlignedTextOut(*font, area, control.caption, uint8_t(24), colour, caption->captionTextOp);
}

// ---- Backgrounds ----------------------------------------------------------------------------------------

void NTexturedStyle::PaintBackground(NControl* control, NDrawer& drawer, int32_t) {
    const Tables& t = *tables_;
    const uint8_t state = control->GetVisualState();
    const NRect whole = Whole(*control);
    NSavedClipRect saved(drawer);
    switch (control->controlType) {
    case NControlType::Window: {
        PaintWindowFrame(t.window, *control, drawer, whole, state);
        if (control->GetFlag(NControlFlag::ResizableHorizontally) ||
            control->GetFlag(NControlFlag::ResizableVertically)) {
            const int32_t w = control->ShownWidth();
            const int32_t h = control->ShownHeight();
            NPointList grip;
            grip.Add(NVector2DT<int>{w - 7, h - 3});
            grip.Add(NVector2DT<int>{w - 3, h - 3});
            grip.Add(NVector2DT<int>{w - 3, h - 7});
            NColor colour = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
            colour.alpha = uint8_t(((colour.alpha + 1u) * 180u) >> 8);
            drawer.FillPolygon(grip, colour, NColorOp::Alphablend);
        }
        break;
    }
    case NControlType::Panel: PaintWindowFrame(t.panel, *control, drawer, whole, state); break;
    case NControlType::Control:
    case NControlType::ListBox:
    case NControlType::TreeControl: PaintWindowFrame(t.control, *control, drawer, whole, state); break;
    case NControlType::Edit:
    case NControlType::Switcher: PaintWindowFrame(t.edit, *control, drawer, whole, state); break;
    case NControlType::Menu: PaintWindowFrame(t.menu, *control, drawer, whole, state); break;
    case NControlType::Button: DrawElement(t.button.element, drawer, whole, state); break;
    case NControlType::CaptionButton: DrawElement(t.captionButton.element, drawer, whole, state); break;
    case NControlType::CheckBox:
        PaintCheckBox(t, *control, drawer, state, GetMetric(NStyleMetric::CheckBoxIconSize));
        break;
    case NControlType::Tracker: {
        auto* view = dynamic_cast<NValueControlView*>(control);
        const int32_t count = view != nullptr ? view->GetBoundValueCount() : 0;
        const double start = count >= 2 ? view->GetNormalizedValue(0) : 0.0;
        const double end = count >= 2 ? view->GetNormalizedValue(1) : count == 1 ? view->GetNormalizedValue(0) : 0.0;
        DrawTracker(t.tracker, drawer, *control, start, end, whole, state);
        break;
    }
    case NControlType::ProgressBar: {
        auto* view = dynamic_cast<NProgressBarView*>(control);
        DrawTracker(t.progressBar, drawer, *control, 0.0, view != nullptr ? view->GetFraction() : 0.0, whole, state);
        break;
    }
    case NControlType::Rotator: PaintRotator(t.rotator, *control, drawer, state); break;
    case NControlType::Knob: PaintKnob(t.knob, *control, drawer, state); break;
    case NControlType::HScrollBar: PaintScrollBar(t.hScrollBar, *control, drawer, state); break;
    case NControlType::VScrollBar: PaintScrollBar(t.vScrollBar, *control, drawer, state); break;
    case NControlType::TabSet: DrawElement(t.tabSet.image, drawer, whole, state); break;
    case NControlType::MenuBar: DrawElement(t.menuBar.image, drawer, whole, state); break;
    default: break;  // "empty", "nobackground", "static" and unknown kinds paint nothing
    }
}

// ---- Parts of items -------------------------------------------------------------------------------------

void NTexturedStyle::DrawItemCheckBox(NControl*, NDrawer& drawer, NCheckBoxState state, const NRect& rect) {
    const ItemCheckBoxPictures& pictures = tables_->itemCheckBox;
    const int32_t s = static_cast<int32_t>(state) & 3;
    const NBitmap& bitmap = s == 0 ? pictures.off : s == 2 ? pictures.grayed : pictures.on;
    if (bitmap.IsEmpty()) return;
    drawer.StretchBlt(rect, bitmap, NRect{0, 0, bitmap.Width() - 1, bitmap.Height() - 1},
                      ScaledAlpha(pictures.alpha, StateFactor(drawer.GetFlags())), NColorOp::Alphablend);
}

void NTexturedStyle::DrawItemBackground(NControl* control, NDrawer& drawer, const NRect& rect, int32_t itemState,
                                        bool drawSelector) {
    uint8_t state = drawer.GetFlags();
    if ((itemState & 4) == 0) state = uint8_t(state & ~NVisualState::Enabled);
    const SelectionElements& pair =
        control != nullptr && control->controlType == NControlType::Menu ? tables_->menuItems : tables_->listItems;
    if ((itemState & 8) != 0) DrawElement(pair.selectedItem, drawer, rect, state);
    if (drawSelector) DrawElement(pair.selector, drawer, rect, state);
}

void NTexturedStyle::DrawTreeExpander(NControl*, NDrawer& drawer, const NRect& rect, int32_t crossX, int32_t crossY,
                                      bool expanded) {
    NVector2DT<int> o;
    NBitmap* bitmap = DrawerBitmap(drawer, o);
    if (bitmap == nullptr) return;
    const TreeSettings& tree = tables_->tree;
    const float factor = StateFactor(drawer.GetFlags());
    NColor line = tree.lineColor;
    NColor fill = tree.fillColor;
    line.alpha = ScaledAlpha(line.alpha, factor);
    fill.alpha = ScaledAlpha(fill.alpha, factor);
    const NVector2DT<int> centre{o.x + (rect.left + rect.right) / 2, o.y + (rect.top + rect.bottom) / 2};
    const int32_t r = (rect.right - rect.left + 1) / 2;
    const int32_t offset = tree.parentCrossOffset;
    FillCircleKernel<NColorOp::Alphablend>(*bitmap, centre, r - 2, fill);
    CircleKernel<NColorOp::Alphablend>(*bitmap, centre, r - 2, line);
    LineKernel<NColorOp::Alphablend>(*bitmap, {o.x + rect.left + offset, o.y + crossY},
                                     {o.x + rect.right - offset - 1, o.y + crossY}, line);
    if (!expanded)
        LineKernel<NColorOp::Alphablend>(*bitmap, {o.x + crossX, o.y + rect.top + offset},
                                         {o.x + crossX, o.y + rect.bottom - offset - 1}, line);
}

void NTexturedStyle::DrawTreeLine(NControl*, NDrawer& drawer, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    NVector2DT<int> o;
    NBitmap* bitmap = DrawerBitmap(drawer, o);
    if (bitmap == nullptr) return;
    NColor colours[2] = {tables_->tree.lineColor, tables_->tree.lineColor};
    colours[0].alpha = ScaledAlpha(colours[0].alpha, StateFactor(drawer.GetFlags()));
    colours[1].alpha = uint8_t((colours[0].alpha + 1u) >> 1);
    PatternLineKernel(*bitmap, {o.x + x0, o.y + y0}, {o.x + x1, o.y + y1}, colours);
}

void NTexturedStyle::DrawTab(NControl*, NDrawer& drawer, const NRect& rect, bool selected) {
    DrawElement(selected ? tables_->tabSet.selectedItem : tables_->tabSet.item, drawer, rect, drawer.GetFlags());
}

void NTexturedStyle::DrawMenuBarItem(NControl*, NDrawer& drawer, const NRect& rect, bool selected, bool enabled) {
    uint8_t state = drawer.GetFlags();
    if (!enabled) state = uint8_t(state & ~NVisualState::Enabled);
    DrawElement(selected ? tables_->menuBar.selectedItem : tables_->menuBar.item, drawer, rect, state);
}

void NTexturedStyle::DrawSplitter(NControl*, NDrawer& drawer, const NRect& rect, int32_t orientation, bool pressed) {
    const uint8_t flags = drawer.GetFlags();
    const uint8_t state = pressed ? uint8_t(flags | NVisualState::Clicked) : uint8_t(flags & ~NVisualState::Clicked);
    DrawElement(orientation == 2 ? tables_->splitter.vImage : tables_->splitter.hImage, drawer, rect, state);
}
