#include "graphics/raster/NTextKernels.h"

#include <algorithm>

#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/raster/blits/NMaskBltKernels.h"
#include "graphics/raster/NRasterAccess.h"

namespace {
// Pen positions and glyph rectangles are summed in 64 bits and saturated: the int32 sums of a
// rectangle far out with a glyph's offsets and advances would overflow (undefined behaviour) and
// wrap glyphs onto the wrong side of the bitmap.
int32_t SaturateToInt32(int64_t v) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

template <NColorOp Op>
void TextKernel(NBitmap& target, const NRect& rect, const NString& text, NFont& font, uint8_t flags,
                const NColor& colour) {
    NTextSource source(text, &font);  // shares the caller's text for the call
    NTextLayout layout(rect, source, flags);
    GlyphRunKernel<Op>(target, layout, colour);
}

template <NColorOp Op>
void GlyphRunKernel(NBitmap& target, NTextLayout& layout, const NColor& colour) {
    NTextSource& source = *layout.source;
    NFont& font = *source.font;
    while (layout.linesDone < layout.lines) {
        if (!source.AtEnd() && layout.drawCount > 0) {
            --layout.drawCount;
            const char16_t c = source.Next();
            if (c < 32 && c != 9) continue;  // other control characters take no room
            const NGlyph& glyph = font.GetGlyph(c);
            // A glyph's top is counted from the top of a line of its font: this puts
            // every glyph on the baseline, line ascent below the line's top.
            const int64_t column = static_cast<int64_t>(layout.lineX) + glyph.left;
            const int64_t row = static_cast<int64_t>(layout.lineY) + layout.lineAscent + glyph.top - font.Ascent();
            int64_t dx = static_cast<int64_t>(glyph.advanceX) + font.Spacing();
            if (c <= 32 && layout.blanks > 0) {
                const int32_t extra = layout.justifyRemainder / layout.blanks;
                dx += extra;
                layout.justifyRemainder -= extra;
                --layout.blanks;
            }
            layout.lineY = SaturateToInt32(static_cast<int64_t>(layout.lineY) + glyph.advanceY);
            layout.lineX = SaturateToInt32(layout.lineX + dx + layout.justifyExtra);
            if (glyph.mask != nullptr) {
                const NAlphaMask& mask = *glyph.mask;
                const NColor copy = colour;
                MaskBltKernel<Op>(
                    target,
                    NRect{SaturateToInt32(column), SaturateToInt32(row), SaturateToInt32(column + mask.Width() - 1),
                          SaturateToInt32(row + mask.Height() - 1)},
                    mask, NVector2DT<int>{0, 0}, copy);
            }
            continue;
        }
        // The line is used up: lines that would start below the rectangle are not drawn.
        if (!layout.NextLine()) return;
    }
}

#define QD_TEXT_INSTANCES(op)                                                                                       \
    template void TextKernel<NColorOp::op>(NBitmap&, const NRect&, const NString&, NFont&, uint8_t, const NColor&); \
    template void GlyphRunKernel<NColorOp::op>(NBitmap&, NTextLayout&, const NColor&);
QD_FOR_EACH_COLOR_OP(QD_TEXT_INSTANCES)
#undef QD_TEXT_INSTANCES

NTextKernelFn TextKernelFor(NColorOp op) {
#define QD_TEXT_ENTRY(op) &TextKernel<NColorOp::op>,
    static constexpr NTextKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_TEXT_ENTRY)};
#undef QD_TEXT_ENTRY
    return RasterKernelFor(table, op);
}
