#include "styles/textured/NTexturedStyle.h"

#include <cmath>

#include "core/text/NString.h"
#include "graphics/NPixelOps.h"
#include "gui/style/NRenderer.h"
#include "gui/style/NStyleTypes.h"
#include "streams/xml/NXMLItem.h"
#include "styles/NDrawingEnumNames.h"
#include "styles/NStyleAttributeReading.h"
#include "styles/NStyleImages.h"

namespace {
uint8_t StateAlpha(uint8_t alpha, uint8_t s) noexcept { return uint8_t(((alpha + 1u) * s) >> 8); }

int32_t Narrow(int64_t v) noexcept { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

using namespace NStyleAttributeReading;
}  // namespace

// ---- Choosing and drawing -----------------------------------------------------------------------------

const NTexturedStyle::Look& NTexturedStyle::SelectLook(const Element& element, uint8_t state, uint8_t& alpha) noexcept {
    const bool enabled = (state & NVisualState::Enabled) != 0;
    const bool focused = (state & NVisualState::Focused) != 0;
    const bool highlighted = (state & NVisualState::Highlighted) != 0;
    const bool clicked = (state & NVisualState::Clicked) != 0;
    auto present = [&](LookIndex i) { return element.looks[i].defined != 0; };

    LookIndex alphaIndex;
    if (!enabled)
        alphaIndex = Disabled;
    else if (clicked)
        alphaIndex = highlighted ? ClickedHighlighted : Clicked;
    else if (focused)
        alphaIndex = highlighted ? FocusedHighlighted : Focused;
    else
        alphaIndex = highlighted ? Highlighted : Normal;
    alpha = element.stateAlphas[alphaIndex];

    LookIndex look = Normal;
    if (!enabled)
        look = present(Disabled) ? Disabled : Normal;
    else if (clicked && highlighted && present(ClickedHighlighted))
        look = ClickedHighlighted;
    else if (clicked && present(Clicked))
        look = Clicked;
    else if (focused && highlighted && present(FocusedHighlighted))
        look = FocusedHighlighted;
    else if (focused && present(Focused))
        look = Focused;
    else if (highlighted && present(Highlighted))
        look = Highlighted;
    return element.looks[look];
}

namespace {
// The first picture whose minimal size fits the rectangle, or null.
const NTexturedStyle::BitmapEntry* PictureFor(const NTexturedStyle::Look& look, const NRect& rect) noexcept {
    for (const auto& entry : look.pictures) {
        if (entry->minWidth <= rect.Width() && entry->minHeight <= rect.Height()) return entry.get();
    }
    return nullptr;
}

NRect WholeOf(const NBitmap& bitmap) noexcept { return NRect{0, 0, bitmap.Width() - 1, bitmap.Height() - 1}; }
}  // namespace

NColor NTexturedStyle::GradientColor(const NColor& colour, int32_t gradient) noexcept {
    const uint32_t g = uint32_t(gradient) & 255;
    const uint32_t m = NPixelStep::Max3(colour.blue, colour.green, colour.red);
    NColor second = colour;
    NPixelStep::ScaleBrightness(second, m, (m >= 128 ? m - g : m + g) & 255);
    return second;
}

namespace {
// The look's colours at the state alpha s, each skipped when that leaves it transparent; a rounded
// rectangle when the look has a corner size (true), else nothing drawn here (false).
struct LookColours {
    NColor fill;
    NColor border;
    LookColours(const NTexturedStyle::LookFields& look, uint8_t s) noexcept
        : fill(look.color), border(look.rectangleColor) {
        fill.alpha = StateAlpha(fill.alpha, s);
        border.alpha = StateAlpha(border.alpha, s);
    }
    bool DrawRounded(const NTexturedStyle::LookFields& look, NDrawer& drawer, const NRect& rect) const {
        if (look.cornerSize <= 0) return false;
        if (fill.alpha != 0) drawer.FillRoundRectangle(rect, look.cornerSize, fill, look.op);
        if (border.alpha != 0) drawer.RoundRectangle(rect, look.cornerSize, border, look.op);
        return true;
    }
};
}  // namespace

void NTexturedStyle::DrawLook(const Look& look, NDrawer& drawer, NRect& rect, uint8_t s) {
    if (const BitmapEntry* picture = PictureFor(look, rect)) {
        DrawBitmapWithBorders(drawer, rect, picture->bitmap, WholeOf(picture->bitmap),
                              {picture->hCorner, picture->vCorner}, picture->fill, picture->hFill, picture->vFill,
                              StateAlpha(look.alpha, s), look.op);
    }
    rect = NRect{Narrow(int64_t(rect.left) + look.rectangleBorderX), Narrow(int64_t(rect.top) + look.rectangleBorderY),
                 Narrow(int64_t(rect.right) - look.rectangleBorderX),
                 Narrow(int64_t(rect.bottom) - look.rectangleBorderY)};
    const LookColours colours(look, s);
    if (colours.DrawRounded(look, drawer, rect)) return;
    const NColor& fill = colours.fill;
    const NColor& border = colours.border;
    if (fill.alpha != 0) {
        if (look.gradient == 0) {
            drawer.FillRectangle(rect, fill, look.op);
        } else {
            const NColor second = GradientColor(fill, look.gradient);
            const int32_t middle = Narrow((int64_t(rect.top) + rect.bottom) / 2);
            drawer.FillRectangleGradient(NRect{rect.left, rect.top, rect.right, middle}, fill, second, 2, look.op);
            drawer.FillRectangleGradient(NRect{rect.left, Narrow(int64_t(middle) + 1), rect.right, rect.bottom}, second,
                                         fill, 2, look.op);
        }
    }
    if (border.alpha != 0) drawer.Rectangle(rect, border, look.op);
}

void NTexturedStyle::DrawLookFitted(const Look& look, NDrawer& drawer, NRect rect, int32_t fit, uint8_t s) {
    if (const BitmapEntry* picture = PictureFor(look, rect))
        drawer.DrawBitmapFitted(rect, picture->bitmap, WholeOf(picture->bitmap), fit, StateAlpha(look.alpha, s),
                                look.op);
    const LookColours colours(look, s);
    if (colours.DrawRounded(look, drawer, rect)) return;
    const NColor& fill = colours.fill;
    const NColor& border = colours.border;
    if (fill.alpha != 0) drawer.FillRectangle(rect, fill, look.op);
    if (border.alpha != 0) drawer.Rectangle(rect, border, look.op);
}

void NTexturedStyle::DrawElement(const Element& element, NDrawer& drawer, NRect rect, uint8_t state) {
    uint8_t alpha;
    const Look& look = SelectLook(element, state, alpha);
    DrawLook(look, drawer, rect, alpha);
}

void NTexturedStyle::DrawElementClipped(const Element& element, NDrawer& drawer, NRect rect, uint8_t state) {
    uint8_t alpha;
    const Look& look = SelectLook(element, state, alpha);
    NSavedClipRect saved(drawer);
    const NRect& c = saved.rect;
    drawer.SetClipRect(NRect{c.left > rect.left ? c.left : rect.left, c.top > rect.top ? c.top : rect.top,
                             c.right < rect.right ? c.right : rect.right,
                             c.bottom < rect.bottom ? c.bottom : rect.bottom});
    NRect target{rect.left, rect.top, rect.right, Narrow(int64_t(rect.top) + look.height - 1)};
    DrawLook(look, drawer, target, alpha);
}

void NTexturedStyle::DrawElementFitted(const Element& element, NDrawer& drawer, NRect rect, int32_t fit,
                                       uint8_t state) {
    uint8_t alpha;
    const Look& look = SelectLook(element, state, alpha);
    DrawLookFitted(look, drawer, rect, fit, alpha);
}

NVector2DT<int> NTexturedStyle::NaturalSize(const Element& element) noexcept {
    const Look& look = element.looks[Normal];
    if (look.pictures.empty()) return {look.width, look.height};
    if (look.minimalSizeByCorners == 0) return look.pictures.back()->bitmap.Size();
    NVector2DT<int> size{0, 0};
    for (const auto& entry : look.pictures) {
        if (entry->minWidth > size.x) size.x = entry->minWidth;
        if (entry->minHeight > size.y) size.y = entry->minHeight;
    }
    return size;
}

NTexturedStyle::PictureList& NTexturedStyle::PictureList::Assign(PictureList& target, const PictureList& source) {
    // A list assigned to itself stays as it is: freeing the target first would copy from freed pictures.
    if (&target == &source) return target;
    PictureList copy;
    const size_t count = source.size();
    size_t capacity = count;
    if (count > 2) {
        capacity = 1;
        while (capacity < count) capacity <<= 1;
    }
    copy.reserve(capacity);
    for (const auto& entry : source) {
        auto picture = std::make_unique<BitmapEntry>();
        static_cast<BitmapEntryFields&>(*picture) = *entry;
        picture->bitmap.CopyFrom(entry->bitmap);
        copy.push_back(std::move(picture));
    }
    // The old pictures go only once the copy is complete: a copy that fails part-way (out of memory)
    // leaves the target's pictures as they were rather than an element with none.
    target.swap(copy);
    return target;
}

void NTexturedStyle::CopyElement(Element& target, const Element& source) {
    if (&target == &source) return;
    for (int32_t i = 0; i < LookCount; ++i) {
        Look& to = target.looks[i];
        const Look& from = source.looks[i];
        static_cast<LookFields&>(to) = from;
        PictureList::Assign(to.pictures, from.pictures);
        target.stateAlphas[i] = source.stateAlphas[i];
    }
    target.borderX = source.borderX;
    target.borderY = source.borderY;
    target.contentOffsetX = source.contentOffsetX;
    target.contentOffsetY = source.contentOffsetY;
    target.content = source.content;
}

// ---- Reading --------------------------------------------------------------------------------------------

void NTexturedStyle::ReadLook(LookFields& look, const NXMLItem& item, const LookFields& prototype) {
    look.width = ReadInteger(item, "width", prototype.width);
    look.height = ReadInteger(item, "height", prototype.height);
    look.minimalSizeByCorners = uint8_t(ReadInteger(item, "minimalsizebycorners", prototype.minimalSizeByCorners));
    look.cornerSize = ReadInteger(item, "cornersize", prototype.cornerSize);
    const NString* op = NonEmptyAttribute(item, "op");
    look.op = op == nullptr ? prototype.op : NColorOp(NEnumTraits<NColorOp>::Parse(*op));
    look.alpha = uint8_t(ReadInteger(item, "alpha", prototype.alpha));
    look.color = ReadColor(item, "color", prototype.color);
    look.rectangleColor = ReadColor(item, "rectanglecolor", prototype.rectangleColor);
    look.rectangleBorderX = ReadInteger(item, "rectangleborderx", prototype.rectangleBorderX);
    look.rectangleBorderY = ReadInteger(item, "rectanglebordery", prototype.rectangleBorderY);
    look.gradient = ReadInteger(item, "Gradient", 16);
}

void NTexturedStyle::ReadBitmapEntry(BitmapEntryFields& entry, const NXMLItem& item,
                                     const BitmapEntryFields& prototype) {
    // Copied first: entry and prototype may be the same record.
    const BitmapEntryFields p = prototype;
    entry.minWidth = ReadInteger(item, "minw", p.minWidth);
    entry.minHeight = ReadInteger(item, "minh", p.minHeight);
    entry.hCorner = ReadInteger(item, "hcorner", p.hCorner);
    entry.vCorner = ReadInteger(item, "vcorner", p.vCorner);
    entry.vFill = ReadFill(item, "vfill", p.vFill);
    entry.hFill = ReadFill(item, "hfill", p.hFill);
    entry.fill = ReadFill(item, "fill", p.fill);
    static const char* const tintKeys[4] = {"changecolortomain0", "changecolortomain1", "changecolortomain2",
                                            "changecolortomain3"};
    for (int32_t i = 0; i < 4; ++i)
        entry.changeColorToMain[i] = uint8_t(ReadInteger(item, tintKeys[i], int8_t(p.changeColorToMain[i])));
    entry.colorizeWithSaturation = uint8_t(ReadInteger(item, "colorizewithsaturation", p.colorizeWithSaturation));
}

void NTexturedStyle::LoadLook(Look& look, const NXMLItem& item, const NStyleImageSource& style, Settings& settings) {
    ReadLook(look, item, settings.look);
    ReadBitmapEntry(settings.entry, item, settings.entry);
    look.pictures.clear();
    const NString image("image");
    for (int32_t i = 0; i < item.SubItemCount(); ++i) {
        const NXMLItem& sub = *item.SubItem(i);
        if (sub.GetName().CompareNoCase(image) != 0) continue;
        auto entry = std::make_unique<BitmapEntry>();
        entry->colorizeWithSaturation = 1;
        BitmapEntry& added = *entry;
        look.pictures.push_back(std::move(entry));
        LoadImageEntry(added, sub, style, settings);
    }
    if (!look.pictures.empty()) {
        look.width = look.pictures.front()->bitmap.Width();
        look.height = look.pictures.front()->bitmap.Height();
    }
    look.defined = 1;
    for (int32_t i = 0; i < NStyleImageSource::MainColorCount; ++i) {
        const uint8_t amount = settings.entry.changeColorToMain[i];
        if (amount == 0) continue;
        const NColor tint = StyleTintColor(style.mainColors[i], amount);
        for (NColor* colour : {&look.color, &look.rectangleColor}) {
            if (settings.entry.colorizeWithSaturation != 0)
                NPixelStep::Tint(*colour, tint, tint.alpha);
            else
                NPixelStep::Color(*colour, tint, tint.alpha);
        }
    }
}

void NTexturedStyle::LoadImageEntry(BitmapEntry& entry, const NXMLItem& item, const NStyleImageSource& style,
                                    Settings settings) {
    ReadBitmapEntry(entry, item, settings.entry);
    if (2 * int64_t(entry.hCorner) >= entry.minWidth) entry.minWidth = Narrow(2 * int64_t(entry.hCorner) + 1);
    if (2 * int64_t(entry.vCorner) >= entry.minHeight) entry.minHeight = Narrow(2 * int64_t(entry.vCorner) + 1);
    LoadStyleImage(style, entry.bitmap, item.GetRequiredAttribute("id"), false);

    bool changed = false;
    const float contrast = float(ReadNumber(item, "changecontrast", 1.0));
    const float brightness = float(ReadNumber(item, "changebrightness", 0.0));
    if (!(std::fabs(contrast - 1.0f) < 1e-20f && std::fabs(brightness) < 1e-20f)) {
        entry.bitmap.ChangeContrast(TruncatedInteger(double(contrast * 255.0f)),
                                    TruncatedInteger(double(brightness * 255.0f)));
        changed = true;
    }
    const float saturation = float(ReadNumber(item, "changesaturation", 0.0));
    const float factor = float(ReadNumber(item, "multiplysaturation", 1.0));
    if (!(std::fabs(saturation) < 1e-20f && std::fabs(factor - 1.0f) < 1e-20f)) {
        entry.bitmap.AdjustSaturation(TruncatedInteger(saturation), factor);
        changed = true;
    }
    for (int32_t i = 0; i < NStyleImageSource::MainColorCount; ++i) {
        const uint8_t amount = entry.changeColorToMain[i];
        if (amount == 0) continue;
        const NColor tint = StyleTintColor(style.mainColors[i], amount);
        if (entry.colorizeWithSaturation != 0)
            entry.bitmap.Tint(tint);
        else
            entry.bitmap.Colorize(tint);
        changed = true;
    }
    if (changed && style.renderer != nullptr) style.renderer->UpdateBitmap(entry.bitmap);
}
