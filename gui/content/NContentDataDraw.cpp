// Measuring and drawing of contents through a drawer bound to a control's style.
#include <algorithm>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/text/NFont.h"
#include "graphics/text/NTextLayout.h"
#include "gui/content/NContentData.h"
#include "gui/style/NStyleTypes.h"
#include "gui/stml/NSTML.h"

namespace {

int32_t SaturateContent(int64_t value) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

struct TextExtent {
    int32_t width = 0;
    int32_t height = 0;
};

// The text laid out in (0, 0, right, bottom): its widest line and its total height.
TextExtent LayOut(const NString& text, NFont& font, int32_t right, int32_t bottom, uint8_t layoutFlags) {
    NTextSource source(text, &font);
    NTextLayout layout(NRect{0, 0, right, bottom}, source, layoutFlags);
    return TextExtent{layout.widest, layout.totalHeight};
}

// Only positions 0 and 1 put the picture beside the text; every other value stacks them.
bool IsStacked(int32_t position) noexcept {
    return position != NContentData::PictureRight && position != NContentData::PictureLeft;
}

// What every measurement of a content reads from the style.
struct Frame {
    int32_t bx = 0;
    int32_t by = 0;
    int32_t gap = 0;

    Frame(const NContentData& content, NDrawer& drawer) {
        if ((content.flags & NContentData::ExplicitBorders) != 0) {
            bx = content.borderX;
            by = content.borderY;
        } else {
            bx = drawer.GetMetric(static_cast<int32_t>(NStyleMetric::XBorderInContent));
            by = drawer.GetMetric(static_cast<int32_t>(NStyleMetric::YBorderInContent));
        }
        const NStyleMetric space =
            IsStacked(content.picturePosition) ? NStyleMetric::YSpaceInContent : NStyleMetric::XSpaceInContent;
        gap = std::max(drawer.GetMetric(static_cast<int32_t>(space)), content.spaceBetweenTextAndPicture);
    }
    int32_t OuterWidth(int64_t inner) const noexcept { return SaturateContent(inner + 2 * int64_t(bx)); }
    int32_t OuterHeight(int64_t inner) const noexcept { return SaturateContent(inner + 2 * int64_t(by)); }
    int32_t InnerWidth(int32_t outer) const noexcept { return SaturateContent(int64_t(outer) - 2 * int64_t(bx)); }
    int32_t InnerHeight(int32_t outer) const noexcept { return SaturateContent(int64_t(outer) - 2 * int64_t(by)); }
};

// The picture and its size; an empty picture counts as none (as a picture flag without a picture does), in
// measuring and drawing alike: measured with the space beside it that drawing never leaves, a row would be
// wider than what is drawn in it.
struct Picture {
    const NBaseBitmap* bitmap = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    Picture(const NContentData& content, NDrawer& drawer) {
        bitmap = content.ResolvePicture(drawer);
        if (bitmap != nullptr && bitmap->IsEmpty()) bitmap = nullptr;
        if (bitmap != nullptr) {
            width = bitmap->Width();
            height = bitmap->Height();
        }
    }
};

uint8_t ScaleAlpha(uint32_t alpha, uint32_t factor) noexcept {
    return static_cast<uint8_t>(((std::min(alpha, 255u) + 1u) * std::min(factor, 255u)) >> 8);
}

}  // namespace

// ---- Text measuring -------------------------------------------------------------------------------------

int32_t NContentData::MeasureWidestWord(const NString& value, NFont& font) {
    int64_t widest = 0;
    int64_t run = 0;
    const int32_t length = value.Length();
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = NTextSource::CharAt(value, i);
        if (c <= 32) {
            run = 0;
            continue;
        }
        run += static_cast<int64_t>(font.GetGlyph(c).advanceX) + font.Spacing();
        widest = std::max(widest, run);
    }
    return SaturateContent(widest);
}

int32_t NContentData::MeasureTextWidth(const NString& value, NFont& font, int32_t height, uint8_t flagsOfText) {
    if ((flagsOfText & SingleLineTextFlag) != 0) return LayOut(value, font, UnlimitedRight, UnlimitedRight, 0).width;
    int32_t lo = MeasureWidestWord(value, font);
    int32_t hi = LayOut(value, font, UnlimitedRight, UnlimitedBottom, 0).width;
    while (int64_t(hi) - lo > 1) {
        const int32_t mid = SaturateContent((int64_t(hi) + lo) / 2);
        const TextExtent wrapped = LayOut(value, font, mid - 1, UnlimitedBottom, 0);
        // A wrapped width that does not shrink the range counts as not fitting: taken as the new upper end it
        // would leave both ends where they are, and the search would never end (the GUI thread would hang).
        if (wrapped.height <= height && wrapped.width < hi)
            hi = wrapped.width;
        else
            lo = mid;
    }
    return hi;
}

int32_t NContentData::MeasureMinimalTextWidth(const NString& value, NFont& font, uint8_t flagsOfText) {
    if ((flagsOfText & SingleLineTextFlag) != 0)
        return LayOut(value, font, UnlimitedRight, UnlimitedRight, flagsOfText).width;
    return MeasureWidestWord(value, font);
}

// ---- Content measuring ----------------------------------------------------------------------------------

const NBaseBitmap* NContentData::ResolvePicture(NDrawer& drawer) const {
    if ((flags & HasPicture) == 0) return nullptr;
    switch (pictureKind) {
    case PictureBitmap:
    case PictureMask: return picture;
    case PictureStdIcon: return &drawer.GetStyleBitmap(pictureNumber);
    case PictureStdBitmap: return &drawer.GetStyleExtraBitmap(pictureNumber);
    case PictureFromCallback: return pictureCallback != nullptr ? pictureCallback(*this, drawer) : nullptr;
    default: return nullptr;
    }
}

int32_t NContentData::ComputeWidth(NDrawer& drawer, int32_t height) const {
    const Frame frame(*this, drawer);
    if ((flags & CustomDrawn) != 0) {
        if (painter != nullptr || customObject == nullptr) return 0;
        return frame.OuterWidth(customObject->ComputeWidth(*this, drawer, frame.InnerHeight(height)));
    }
    if ((flags & IsSTML) != 0) {
        const int32_t inner = stml_ ? stml_->ComputeOptimalWidth(drawer, frame.InnerHeight(height), font) : 0;
        return frame.OuterWidth(inner);
    }
    const Picture pic(*this, drawer);
    int64_t w = pic.width;
    if ((flags & HasText) == 0) return frame.OuterWidth(w);
    const NString shown = GetText();
    if (!shown.IsEmpty()) {
        NFont& textFont = drawer.GetFont(font);
        const int32_t contentHeight = frame.InnerHeight(height);
        if (pic.bitmap == nullptr) {
            w = MeasureTextWidth(shown, textFont, contentHeight, textFlags);
        } else if (IsStacked(picturePosition)) {
            const int32_t left = SaturateContent(int64_t(contentHeight) - pic.height - frame.gap);
            w = std::max<int64_t>(w, MeasureTextWidth(shown, textFont, left, textFlags));
        } else {
            w += int64_t(frame.gap) + MeasureTextWidth(shown, textFont, contentHeight, textFlags);
        }
    }
    return frame.OuterWidth(w);
}

int32_t NContentData::ComputeHeight(NDrawer& drawer, int32_t width, int32_t* usedWidth) const {
    const Frame frame(*this, drawer);
    // The occupied width is the outer one in every branch, borders included, also for a custom object and
    // rich text: a caller that sizes a row by it (the menu) would otherwise cut the borders off, or see no
    // width at all for rich text.
    int32_t unusedWidth = 0;
    int32_t& out = usedWidth != nullptr ? *usedWidth : unusedWidth;
    out = 0;
    const int32_t contentWidth = frame.InnerWidth(width);
    if ((flags & CustomDrawn) != 0) {
        if (painter != nullptr || customObject == nullptr) return 0;
        int32_t inner = 0;
        const int32_t h = customObject->ComputeHeight(*this, drawer, contentWidth, &inner);
        out = frame.OuterWidth(inner);
        return frame.OuterHeight(h);
    }
    if ((flags & IsSTML) != 0) {
        int32_t inner = 0;
        const int32_t h = stml_ ? stml_->MeasureHeight(drawer, contentWidth, inner, font) : 0;
        out = frame.OuterWidth(inner);
        return frame.OuterHeight(h);
    }
    const Picture pic(*this, drawer);
    int64_t h = pic.height;
    int64_t w = pic.width;
    const NString shown = (flags & HasText) != 0 ? GetText() : NString();
    if (!shown.IsEmpty()) {
        NFont& textFont = drawer.GetFont(font);
        if (pic.bitmap == nullptr) {
            const TextExtent text = LayOut(shown, textFont, contentWidth - 1, UnlimitedBottom, textFlags);
            w = text.width;
            h = text.height;
        } else if (IsStacked(picturePosition)) {
            const TextExtent text = LayOut(shown, textFont, contentWidth - 1, UnlimitedBottom, textFlags);
            h += int64_t(frame.gap) + text.height;
            w = std::max<int64_t>(w, text.width);
        } else {
            const int32_t right = SaturateContent(int64_t(contentWidth) - pic.width - frame.gap - 1);
            const TextExtent text = LayOut(shown, textFont, right, UnlimitedBottom, textFlags);
            w += int64_t(frame.gap) + text.width;
            h = std::max<int64_t>(h, text.height);
        }
    }
    out = frame.OuterWidth(w);
    return frame.OuterHeight(h);
}

int32_t NContentData::ComputeMinimalWidth(NDrawer& drawer) const {
    const Frame frame(*this, drawer);
    if ((flags & CustomDrawn) != 0) {
        if (painter != nullptr || customObject == nullptr) return 0;
        return frame.OuterWidth(customObject->ComputeMinimalWidth(*this, drawer));
    }
    if ((flags & IsSTML) != 0) {
        int32_t inner = 0;
        if (stml_) {
            NSTMLDrawContext context;
            context.root = stml_.get();
            context.drawer = &drawer;
            context.font = font == -1 ? 0 : font;
            context.color = drawer.GetColor(static_cast<int32_t>(NStdColor::Text));
            inner = stml_->GetMinimalWidth(context);
        }
        return frame.OuterWidth(inner);
    }
    const Picture pic(*this, drawer);
    int64_t w = pic.width;
    if ((flags & HasText) == 0) return frame.OuterWidth(w);
    const NString shown = GetText();
    if (!shown.IsEmpty()) {
        const int32_t minimal = MeasureMinimalTextWidth(shown, drawer.GetFont(font), textFlags);
        if (IsStacked(picturePosition))
            w = std::max<int64_t>(w, minimal);
        else
            w += int64_t(minimal) + (pic.bitmap != nullptr ? frame.gap : 0);
    }
    return frame.OuterWidth(w);
}

void NContentData::ComputeSize(NDrawer& drawer, int32_t& width, int32_t& height) const {
    const Frame frame(*this, drawer);
    width = 0;
    height = 0;
    if ((flags & CustomDrawn) != 0) {
        if (painter == nullptr && customObject != nullptr) customObject->ComputeSize(*this, drawer, width, height);
    } else if ((flags & IsSTML) != 0) {
        if (stml_) {
            int32_t natural = 0;
            height = stml_->MeasureHeight(drawer, INT32_MAX, natural, font);
            width = stml_->ComputeOptimalWidth(drawer, height, font);
        }
    } else if ((flags & (HasText | HasPicture)) != 0) {
        const Picture pic(*this, drawer);
        int64_t w = pic.width;
        int64_t h = pic.height;
        if ((flags & HasText) != 0) {
            NFont& textFont = drawer.GetFont(font);
            const NString shown = GetText();
            TextExtent text{0, textFont.LineHeight()};
            if (!shown.IsEmpty()) {
                const NVector2DT<int> extent = textFont.GetTextExtent(shown);
                text = TextExtent{extent.x, extent.y};
            }
            if (pic.bitmap == nullptr) {
                w = text.width;
                h = text.height;
            } else if (IsStacked(picturePosition)) {
                w = std::max<int64_t>(pic.width, text.width);
                h = int64_t(pic.height) + frame.gap + text.height;
            } else {
                w = int64_t(pic.width) + frame.gap + text.width;
                h = std::max<int64_t>(pic.height, text.height);
            }
        }
        width = SaturateContent(w);
        height = SaturateContent(h);
    }
    // A content without width gets no horizontal border.
    if (width > 0) width = frame.OuterWidth(width);
    height = frame.OuterHeight(height);
}

int32_t NContentData::GetHeight(NDrawer& drawer) const {
    int32_t width = 0;
    int32_t height = 0;
    ComputeSize(drawer, width, height);
    return height;
}

int32_t NContentData::GetLineHeight(NFont& font) const { return std::max(font.LineHeight(), minimalLineHeight); }

bool NContentData::CanWrap() const {
    if ((flags & CustomDrawn) != 0)
        return painter == nullptr && customObject != nullptr && customObject->CanWrap(*this);
    if ((flags & IsSTML) != 0) return stml_ != nullptr && stml_->CanWrap();
    if ((flags & HasText) != 0) return (textFlags & SingleLineTextFlag) == 0;
    return false;
}

bool NContentObject::CanWrap(const NContentData&) { return false; }

// ---- Drawing --------------------------------------------------------------------------------------------

void NContentData::Draw(NDrawer& drawer, const NRect& rect) const {
    NColor textColour = colorIndex == -1 ? explicitColor : drawer.GetColor(colorIndex);
    textColour.alpha = ScaleAlpha(textColour.alpha, textOpacity);
    const uint8_t pictureAlpha = ScaleAlpha(drawer.GetStateAlpha(), pictureOpacity);

    NRect block = rect;
    if (alignment != DefaultAlignment) {
        // The width a wrapping text needs for its whole height at the rectangle's width: measured from a
        // height already cut to the rectangle, it would widen to the rectangle's full width.
        const int64_t fullHeight = ComputeHeight(drawer, SaturateContent(rect.Width()));
        const int64_t w = std::min<int64_t>(ComputeWidth(drawer, SaturateContent(fullHeight)), rect.Width());
        const int64_t h = std::min<int64_t>(fullHeight, rect.Height());
        if ((alignment & 1) == 0) {
            if ((alignment & 2) != 0) {
                block.left = SaturateContent(int64_t(rect.right) - w + 1);
            } else {
                block.left = SaturateContent(int64_t(rect.left) + (int64_t(rect.right) - rect.left - w + 1) / 2);
                block.right = SaturateContent(int64_t(block.left) + w - 1);
            }
        }
        if ((alignment & 4) == 0) {
            if ((alignment & 8) != 0) {
                block.top = SaturateContent(int64_t(rect.bottom) - h + 1);
            } else {
                block.top = SaturateContent(int64_t(rect.top) + (int64_t(rect.bottom) - rect.top - h + 1) / 2);
                block.bottom = SaturateContent(int64_t(block.top) + h - 1);
            }
        }
    }
    const Frame frame(*this, drawer);
    block = NRect{SaturateContent(int64_t(block.left) + frame.bx), SaturateContent(int64_t(block.top) + frame.by),
                  SaturateContent(int64_t(block.right) - frame.bx), SaturateContent(int64_t(block.bottom) - frame.by)};

    NSavedClipRect saved(drawer);
    drawer.SetClipRect(NRect{std::max(saved.rect.left, rect.left), std::max(saved.rect.top, rect.top),
                             std::min(saved.rect.right, rect.right), std::min(saved.rect.bottom, rect.bottom)});

    if ((flags & CustomDrawn) != 0) {
        if (painter != nullptr)
            painter(*this, drawer, block);
        else if (customObject != nullptr)
            customObject->Draw(*this, drawer, block);
        return;
    }
    if ((flags & IsSTML) != 0) {
        if (stml_) stml_->PaintDocument(drawer, block, false, font, colorIndex == -1 ? textColour : NColor());
        return;
    }
    const bool withText = (flags & HasText) != 0;
    const Picture pic(*this, drawer);
    if (withText && pic.bitmap != nullptr) {
        const int32_t g = frame.gap;
        NRect textRect = block;
        NRect pictureRect = block;
        switch (picturePosition) {
        case PictureRight:
            textRect.right = SaturateContent(int64_t(block.right) - g - pic.width);
            pictureRect.left = SaturateContent(int64_t(block.right) - pic.width + 1);
            break;
        case PictureLeft:
            textRect.left = SaturateContent(int64_t(block.left) + g + pic.width);
            pictureRect.right = SaturateContent(int64_t(block.left) + pic.width - 1);
            break;
        case PictureBelow:
            textRect.bottom = SaturateContent(int64_t(block.bottom) - g - pic.height);
            pictureRect.top = SaturateContent(int64_t(block.bottom) - pic.height + 1);
            break;
        case PictureAbove:
            textRect.top = SaturateContent(int64_t(block.top) + g + pic.height);
            pictureRect.bottom = SaturateContent(int64_t(block.top) + pic.height - 1);
            break;
        default: return;
        }
        drawer.AlignedTextOut(drawer.GetFont(font), textRect, GetText(), textFlags, textColour, NColorOp::Alphablend);
        DrawPicture(*this, drawer, pictureRect, pic.bitmap, NDrawer::FitLeft, pictureAlpha, pictureOp);
    } else if (withText) {
        drawer.AlignedTextOut(drawer.GetFont(font), block, GetText(), textFlags, textColour, NColorOp::Alphablend);
    } else if (pic.bitmap != nullptr) {
        DrawPicture(*this, drawer, block, pic.bitmap, NDrawer::FitLeft, pictureAlpha, pictureOp);
    }
}
