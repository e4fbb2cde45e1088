// Layout and painting of STML paragraphs, objects and containers: line
// breaking and alignment, object sizing, backgrounds, and the document
// operations of content descriptions. Rows and cells are in NSTMLTable.cpp.
//
// Sums of widths and heights are formed in 64 bits and saturated to 32, so
// that measuring at the largest width (2147483647) cannot overflow.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/text/NFont.h"
#include "gui/style/NStyleTypes.h"
#include "gui/stml/NSTML.h"
#include "gui/stml/NSTMLPaint.h"

namespace {

constexpr NColorOp Blend = NColorOp::Alphablend;

// One unit of a paragraph: a character of a text run, or an inline object.
struct Unit {
    NSTMLObject* object = nullptr;
    NFont* font = nullptr;
    NColor color;
    char16_t character = 0;
    bool inverse = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t ascent = -1;  // characters only

    bool IsBreak() const noexcept { return object == nullptr && character <= 32; }
    bool IsSpace() const noexcept { return object == nullptr && (character == 32 || character == 9); }
};

// The units of a paragraph, with the fonts and colours of their runs.
// Also known as NSTMLRunCursor, loading each run with NSTMLRunCursor::LoadRun.
std::vector<Unit> CollectUnits(NSTMLDrawContext& context, NSTMLParagraph& paragraph) {
    std::vector<Unit> units;
    NDrawer& drawer = *context.drawer;
    NFont* font = nullptr;
    NColor color = context.color;
    for (NSTMLParagraph::Run& run : paragraph.runs) {
        if (run.text.IsEmpty()) continue;
        if (run.object != nullptr) {
            // An object keeps the font and colour of the text before it.
            const NVector2DT<int> size = run.object->GetMinimalSize(context);
            Unit unit;
            unit.object = run.object.get();
            unit.font = font;
            unit.color = color;
            unit.width = size.x;
            unit.height = size.y;
            units.push_back(unit);
            continue;
        }
        color = run.color == -1 ? context.color : drawer.GetColor(run.color);
        color.alpha = static_cast<uint8_t>(((color.alpha + 1) * run.alpha) >> 8);
        font = &drawer.GetFont(run.font == -1 ? context.font : run.font);
        const int32_t length = run.text.Length();
        units.reserve(units.size() + static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i) {
            Unit unit;
            unit.character = run.text.CharAt(i);
            unit.font = font;
            unit.color = color;
            unit.inverse = run.inverse;
            unit.height = font->LineHeight();
            unit.ascent = font->Ascent();
            const char16_t c = unit.character;
            if (c > 32 || c == 32 || c == 9) unit.width = font->Spacing() + font->GetGlyph(c).advanceX;
            units.push_back(unit);
        }
    }
    return units;
}

// One line of a paragraph.
struct Line {
    int32_t start = 0;
    int32_t consumed = 0;
    int32_t drawn = 0;
    int64_t width = 0;
    int32_t height = 0;
    int32_t baseline = 0;
    int32_t spaces = 0;
    bool lineFeed = false;
    bool exhausted = false;
};

Line BreakLine(const std::vector<Unit>& units, int32_t start, int64_t available, bool singleLine) {
    Line line;
    line.start = start;
    const int32_t n = static_cast<int32_t>(units.size());
    int32_t ascent = -1;
    bool hasBreak = false;
    int64_t breakWidth = 0;
    int32_t breakHeight = 0, breakAscent = -1, breakSpaces = 0, breakCount = 0;
    int32_t i = start;
    for (;;) {
        if (i == n) {
            line.exhausted = true;
            line.consumed = line.drawn = i - start;
            break;
        }
        const Unit& unit = units[static_cast<size_t>(i)];
        if (unit.IsBreak()) {
            hasBreak = true;
            breakWidth = line.width;
            breakHeight = line.height;
            breakAscent = ascent;
            breakSpaces = line.spaces;
            breakCount = i - start + 1;
            if (unit.character == 10) {
                line.height = std::max(line.height, unit.height);
                ascent = std::max(ascent, unit.ascent);
                line.lineFeed = true;
                line.consumed = i - start + 1;
                line.drawn = i - start;
                break;
            }
        }
        if (!singleLine && line.width + unit.width > available) {
            if (hasBreak) {
                line.width = breakWidth;
                line.height = breakHeight;
                ascent = breakAscent;
                line.spaces = breakSpaces;
                line.consumed = breakCount;
                line.drawn = breakCount - 1;
            } else {
                line.consumed = line.drawn = i - start;
            }
            break;
        }
        line.width += unit.width;
        line.height = std::max(line.height, unit.height);
        if (unit.object == nullptr) ascent = std::max(ascent, unit.ascent);
        if (unit.IsSpace()) ++line.spaces;
        ++i;
    }
    // A white-space character ending the only line is not drawn.
    if (singleLine && !line.lineFeed && line.drawn > 0 && units[static_cast<size_t>(start + line.drawn - 1)].IsBreak())
        --line.drawn;
    line.baseline = ascent >= 0 ? ascent : line.height - 1;
    return line;
}

// Lines of a paragraph one after the other; a line that takes no unit ends
// the paragraph, and a single-line paragraph has one line.
// Also known as NSTMLLineIterator.
class LineIterator {
public:
    LineIterator(const std::vector<Unit>& units, int64_t available, uint8_t flags)
        : units_(units), available_(available), singleLine_((flags & NSTMLParagraph::SingleLineFlag) != 0) {}

    bool Next(Line& line) {
        if (done_ || next_ >= static_cast<int32_t>(units_.size())) return false;
        line = BreakLine(units_, next_, available_, singleLine_);
        if (line.consumed == 0) {
            done_ = true;
            return false;
        }
        next_ += line.consumed;
        if (singleLine_) done_ = true;
        return true;
    }

private:
    const std::vector<Unit>& units_;
    int64_t available_;
    bool singleLine_;
    int32_t next_ = 0;
    bool done_ = false;
};

struct ParagraphExtent {
    int64_t height = 0;
    int64_t widest = 0;
    int32_t lines = 0;
};

ParagraphExtent MeasureLines(const std::vector<Unit>& units, int64_t available, uint8_t flags) {
    ParagraphExtent extent;
    LineIterator lines(units, available, flags);
    Line line;
    while (lines.Next(line)) {
        extent.height += line.height;
        extent.widest = std::max(extent.widest, line.width);
        ++extent.lines;
    }
    return extent;
}

NColor InvertedRGB(NColor color) {
    color.red = static_cast<uint8_t>(255 - color.red);
    color.green = static_cast<uint8_t>(255 - color.green);
    color.blue = static_cast<uint8_t>(255 - color.blue);
    return color;
}

NColor TextColor(NSTMLDrawContext& context, bool inverted) {
    const NColor color = context.drawer->GetColor(static_cast<int32_t>(NStdColor::Text));
    return inverted ? InvertedRGB(color) : color;
}

// Positions on a 32-bit axis from a fraction of a span (kept far from the
// limits, so that the marks around them stay representable).
int32_t Position(int32_t left, double offset) {
    const double limited = std::clamp(offset, -1073741824.0, 1073741824.0);
    return NSTMLPaint::Saturate(static_cast<int64_t>(left) + static_cast<int64_t>(limited));
}

}  // namespace

// ---- Shared painting helpers ----------------------------------------------------------------

namespace NSTMLPaint {

int32_t Saturate(int64_t value) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

NColor InvertBrightness(NColor color) {
    const uint8_t hue = color.Hue();
    const uint8_t saturation = color.Saturation();
    color.FromHSV(hue, saturation, static_cast<uint8_t>(255 - color.Value()));
    return color;
}

NColor BevelSecondColor(NColor color) {
    const int32_t m = std::max({color.red, color.green, color.blue});
    const int32_t m2 = m >= 128 ? m - 16 : m + 16;
    NColor second = color;
    if (m == 0) {
        second.red = second.green = second.blue = static_cast<uint8_t>(m2);
    } else {
        second.red = static_cast<uint8_t>(color.red * m2 / m);
        second.green = static_cast<uint8_t>(color.green * m2 / m);
        second.blue = static_cast<uint8_t>(color.blue * m2 / m);
    }
    return second;
}

void FillBevel(NDrawer& drawer, NRect rect, NColor color) {
    if (rect.IsEmpty()) return;
    const NColor second = BevelSecondColor(color);
    const int32_t middle = static_cast<int32_t>((static_cast<int64_t>(rect.top) + rect.bottom) / 2);
    drawer.FillRectangleGradient(NRect{rect.left, rect.top, rect.right, middle}, color, second, 2, Blend);
    if (middle < rect.bottom)
        drawer.FillRectangleGradient(NRect{rect.left, middle + 1, rect.right, rect.bottom}, second, color, 2, Blend);
}

int32_t Metric(NSTMLDrawContext& context, int32_t kind, int32_t value, int32_t metric, bool vertical) {
    if (kind == 2) return context.drawer->GetMetric(metric);
    return vertical ? context.drawer->ScaleY(value) : context.drawer->ScaleX(value);
}

}  // namespace NSTMLPaint

using NSTMLPaint::Saturate;

// ---- Item base ------------------------------------------------------------------------------

int32_t NSTMLItem::Layout(NSTMLDrawContext&, int32_t, int32_t) { return 0; }
int32_t NSTMLItem::Measure(NSTMLDrawContext&, int32_t, int32_t&) { return 0; }
int32_t NSTMLItem::GetMinimalWidth(NSTMLDrawContext&) { return 0; }
int32_t NSTMLItem::GetMinimalHeight(NSTMLDrawContext&) { return 0; }
void NSTMLItem::Paint(NSTMLDrawContext&, NRect, bool) {}

bool NSTMLItem::PaintBackground(NSTMLDrawContext& context, NRect rect, bool inverted, int32_t lines,
                                uint8_t lineAlpha) {
    NDrawer& drawer = *context.drawer;
    if (invert) {
        NSTMLPaint::FillBevel(drawer, rect, TextColor(context, inverted));
        return !inverted;
    }
    if (lines > 0) {
        NColor frame = TextColor(context, inverted);
        frame.alpha = static_cast<uint8_t>(((frame.alpha + 1) * lineAlpha) >> 8);
        for (int32_t i = 0; i < lines && !rect.IsEmpty(); ++i) {
            drawer.Rectangle(rect, frame, Blend);
            ++rect.left;
            ++rect.top;
            --rect.right;
            --rect.bottom;
        }
    }
    if (fillAlpha != 0) {
        NColor fill = TextColor(context, inverted);
        fill.alpha = static_cast<uint8_t>(((fill.alpha + 1) * fillAlpha) >> 8);
        NSTMLPaint::FillBevel(drawer, rect, fill);
        return inverted;
    }
    if ((fillColor >> 24) == 0) return inverted;
    const NColor fill = NColor::FromWord(fillColor);
    NSTMLPaint::FillBevel(drawer, rect, inverted ? NSTMLPaint::InvertBrightness(fill) : fill);
    return !inverted;
}

// ---- Paragraphs -----------------------------------------------------------------------------

int32_t NSTMLParagraph::EmptyHeight(NSTMLDrawContext& context) {
    const int32_t font = runs.IsEmpty() ? context.font : runs[0].font;
    return context.drawer->GetFont(font).LineHeight();
}

int32_t NSTMLParagraph::Layout(NSTMLDrawContext& context, int32_t width, int32_t) {
    const std::vector<Unit> units = CollectUnits(context, *this);
    const ParagraphExtent extent = MeasureLines(units, std::max(width, 0), flags);
    height = extent.lines > 0 ? Saturate(extent.height) : EmptyHeight(context);
    return height;
}

int32_t NSTMLParagraph::Measure(NSTMLDrawContext& context, int32_t width, int32_t& usedWidth) {
    const std::vector<Unit> units = CollectUnits(context, *this);
    const ParagraphExtent extent = MeasureLines(units, std::max(width, 0), flags);
    usedWidth = Saturate(extent.widest);
    return extent.lines > 0 ? Saturate(extent.height) : EmptyHeight(context);
}

int32_t NSTMLParagraph::GetWidestWord(NSTMLDrawContext& context) {
    const std::vector<Unit> units = CollectUnits(context, *this);
    int64_t widest = 0, word = 0;
    for (const Unit& unit : units) {
        if (unit.IsBreak()) {
            word = 0;
            continue;
        }
        word += unit.width;
        widest = std::max(widest, word);
    }
    return Saturate(widest);
}

int32_t NSTMLParagraph::GetMinimalWidth(NSTMLDrawContext& context) {
    if ((flags & SingleLineFlag) == 0) return GetWidestWord(context);
    const std::vector<Unit> units = CollectUnits(context, *this);
    return Saturate(MeasureLines(units, INT32_MAX, flags).widest);
}

int32_t NSTMLParagraph::GetMinimalHeight(NSTMLDrawContext& context) {
    int32_t tallest = 0;
    for (const Run& run : runs) tallest = std::max(tallest, context.drawer->GetFont(run.font).LineHeight());
    return tallest != 0 ? tallest : EmptyHeight(context);
}

void NSTMLParagraph::Paint(NSTMLDrawContext& context, NRect rect, bool inverted) {
    const bool content = PaintBackground(context, rect, inverted, 0, 0);
    if (rect.IsEmpty()) return;
    NDrawer& drawer = *context.drawer;
    const std::vector<Unit> units = CollectUnits(context, *this);
    const int64_t available = rect.Width();
    const uint8_t alignment = flags & AlignmentMask;
    LineIterator lines(units, available, flags);
    Line line;
    int64_t top = rect.top;
    bool haveCellColor = false;
    NColor cellColor;
    while (top <= rect.bottom && lines.Next(line)) {
        int64_t pen = rect.left;
        int64_t extra = 0, remainder = 0, spacesLeft = 0;
        if (alignment == 1) {
            pen += (available - line.width + 1) >> 1;
        } else if (alignment == 2) {
            pen += available - line.width;
        } else if (alignment == 3 && !line.lineFeed && !line.exhausted) {
            const int64_t spare = available - line.width;
            extra = line.consumed < 2 ? 0 : spare / (line.consumed - 1);
            remainder = spare - (line.consumed - 1) * extra;
            spacesLeft = line.spaces;
        }
        const int32_t lineTop = Saturate(top);
        for (int32_t k = 0; k < line.drawn; ++k) {
            const Unit& unit = units[static_cast<size_t>(line.start + k)];
            const int32_t x = Saturate(pen);
            if (unit.object != nullptr) {
                const int32_t objectWidth = unit.width;
                unit.object->Paint(context,
                                   NRect{x, lineTop, Saturate(pen + objectWidth - 1), Saturate(top + line.height - 1)},
                                   content);
            } else if (unit.character > 32 || unit.inverse) {
                const NGlyph& glyph = unit.font->GetGlyph(unit.character);
                NColor color = unit.color;
                if (unit.inverse) {
                    if (!haveCellColor) {
                        cellColor = TextColor(context, inverted);
                        haveCellColor = true;
                    }
                    drawer.FillRectangle(
                        NRect{x, lineTop, Saturate(pen + glyph.advanceX - 1), Saturate(top + line.height - 1)},
                        cellColor, Blend);
                    if (!content) color = NSTMLPaint::InvertBrightness(color);
                } else if (content) {
                    color = NSTMLPaint::InvertBrightness(color);
                }
                if (glyph.mask != nullptr && unit.character > 32) {
                    const int64_t gx = pen + glyph.left;
                    const int64_t gy = top + line.baseline - unit.font->Ascent() + glyph.top;
                    drawer.AlphaMask(NRect{Saturate(gx), Saturate(gy), Saturate(gx + glyph.mask->Width() - 1),
                                           Saturate(gy + glyph.mask->Height() - 1)},
                                     *glyph.mask, NVector2DT<int>{0, 0}, color, Blend);
                }
            }
            pen += unit.width + extra;
            if (unit.IsSpace() && spacesLeft > 0) {
                const int64_t share = remainder / spacesLeft;
                pen += share;
                remainder -= share;
                --spacesLeft;
            }
        }
        top += line.height;
    }
}

// ---- Objects --------------------------------------------------------------------------------

NVector2DT<int> NSTMLObject::GetMinimalSize(NSTMLDrawContext&) { return NVector2DT<int>{1, 1}; }

int32_t NSTMLObject::Measure(NSTMLDrawContext& context, int32_t, int32_t& usedWidth) {
    const NVector2DT<int> size = GetMinimalSize(context);
    usedWidth = size.x;
    return size.y;
}

int32_t NSTMLObject::GetMinimalWidth(NSTMLDrawContext& context) { return GetMinimalSize(context).x; }
int32_t NSTMLObject::GetMinimalHeight(NSTMLDrawContext& context) { return GetMinimalSize(context).y; }

int32_t NSTMLObject::Layout(NSTMLDrawContext& context, int32_t, int32_t) {
    const int32_t minimal = GetMinimalSize(context).y;
    if (heightKind == 1)
        height = minimal;
    else
        height = std::max(minimal, NSTMLPaint::Metric(context, heightKind, heightValue, heightMetric, true));
    return height;
}

namespace {
// An object's extent along one axis inside the space given.
int64_t ObjectExtent(NSTMLDrawContext& context, int32_t minimal, int64_t space, int32_t kind, int32_t value,
                     int32_t metric, bool vertical) {
    if (value == 0 && kind != 2) return minimal;
    if (kind == 1) return std::max<int64_t>(minimal, static_cast<int64_t>(value) * space / 100);
    return std::max<int64_t>(minimal,
                             std::min<int64_t>(space, NSTMLPaint::Metric(context, kind, value, metric, vertical)));
}
}  // namespace

void NSTMLObject::Paint(NSTMLDrawContext& context, NRect rect, bool inverted) {
    if (rect.IsEmpty()) return;
    const NVector2DT<int> minimal = GetMinimalSize(context);
    const int64_t rw = rect.Width(), rh = rect.Height();
    const int64_t w = ObjectExtent(context, minimal.x, rw, widthKind, widthValue, widthMetric, false);
    const int64_t h = ObjectExtent(context, minimal.y, rh, heightKind, heightValue, heightMetric, true);
    int64_t x = rect.left, y = rect.top;
    if (w < rw) {
        if (align == 2)
            x = static_cast<int64_t>(rect.right) - w + 1;
        else if (align == 1)
            x = (static_cast<int64_t>(rect.left) + rect.right - w) / 2;
    }
    if (h < rh) {
        if (valign == 2)
            y = static_cast<int64_t>(rect.bottom) - h + 1;
        else if (valign == 1)
            y = (static_cast<int64_t>(rect.top) + rect.bottom - h) / 2;
    }
    NRect placed{Saturate(std::max<int64_t>(x, rect.left)), Saturate(std::max<int64_t>(y, rect.top)),
                 Saturate(std::min<int64_t>(x + w - 1, rect.right)),
                 Saturate(std::min<int64_t>(y + h - 1, rect.bottom))};
    if (!placed.IsEmpty()) Draw(context, placed, inverted);
}

NVector2DT<int> NSTMLLine::GetMinimalSize(NSTMLDrawContext&) {
    return NVector2DT<int>{Saturate(2 * static_cast<int64_t>(hspace) + 1),
                           Saturate(static_cast<int64_t>(size) + 2 * static_cast<int64_t>(vspace))};
}

void NSTMLLine::Draw(NSTMLDrawContext& context, NRect rect, bool inverted) {
    NColor line = color == -1 ? context.color : context.drawer->GetColor(color);
    line.alpha = static_cast<uint8_t>(((line.alpha + 1) * alpha) >> 8);
    if (line.alpha == 0) return;
    if (inverted) line = InvertedRGB(line);
    const int64_t top = (static_cast<int64_t>(rect.top) + rect.bottom - size) / 2;
    context.drawer->FillRectangle(NRect{Saturate(static_cast<int64_t>(rect.left) + hspace), Saturate(top),
                                        Saturate(static_cast<int64_t>(rect.right) - hspace), Saturate(top + size - 1)},
                                  line, Blend);
}

void NSTMLRectangle::Draw(NSTMLDrawContext& context, NRect rect, bool) {
    if ((borderColor >> 24) != 0) {
        context.drawer->Rectangle(rect, NColor::FromWord(borderColor), Blend);
        rect = NRect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    }
    if ((color >> 24) != 0 && !rect.IsEmpty()) context.drawer->FillRectangle(rect, NColor::FromWord(color), Blend);
}

void NSTMLIndicator::Draw(NSTMLDrawContext& context, NRect rect, bool) {
    NDrawer& drawer = *context.drawer;
    const double span = max - min;
    // Without a range there is nothing to place a bar or a mark in.
    const bool ranged = span != 0 && std::isfinite(span) && std::isfinite(middle) && std::isfinite(value);
    const double extent = static_cast<double>(rect.right) - rect.left;
    const int32_t xm = ranged ? Position(rect.left, std::trunc((middle - min) * extent / span)) : rect.left;
    // Insets kept in the 32-bit range: hostile markup lays an indicator out at its edges.
    auto moved = [](int32_t x, int32_t by) { return NSTMLPaint::Saturate(static_cast<int64_t>(x) + by); };
    if (ranged && (color >> 24) != 0) {
        const double v = std::min(std::max(value, min), max);
        const int32_t xv = Position(rect.left, std::trunc((v - min) * extent / span));
        NSTMLPaint::FillBevel(drawer,
                              NRect{std::min(xm, xv), moved(rect.top, 1), std::max(xm, xv), moved(rect.bottom, -1)},
                              NColor::FromWord(color));
    }
    if ((borderColor >> 24) != 0) {
        const NColor border = NColor::FromWord(borderColor);
        const NRect frame{moved(rect.left, 1), moved(rect.top, 1), moved(rect.right, -1), moved(rect.bottom, -1)};
        // An indicator under three pixels wide or high has no inside for the frame: its crossed edges would
        // be drawn on the indicator's own edge or outside it.
        if (!frame.IsEmpty()) drawer.Rectangle(frame, border, Blend);
        if (ranged)
            drawer.FillRectangle(NRect{moved(xm, -1), moved(rect.top, 2), moved(xm, 1), moved(rect.bottom, -2)}, border,
                                 Blend);
    }
}

NBitmap* NSTMLImage::Find(NSTMLDrawContext& context) const {
    NBitmap* bitmap = nullptr;
    NDrawer& drawer = *context.drawer;
    switch (kind) {
    case KeyKind: {
        // Only a document has an image table.
        auto* document = dynamic_cast<NSTML*>(context.root);
        if (document != nullptr) bitmap = document->FindBitmapByKey(id, drawer);
        break;
    }
    case IconKind:
        if (id >= 0 && id < NStdIconCount) bitmap = &drawer.GetStyleBitmap(id);
        break;
    case BitmapKind:
        if (id >= 0 && id < NStdBitmapCount) bitmap = &drawer.GetStyleExtraBitmap(id);
        break;
    default: break;
    }
    if (bitmap == nullptr || bitmap->Width() <= 0 || bitmap->Height() <= 0) return nullptr;
    return bitmap;
}

NVector2DT<int> NSTMLImage::GetMinimalSize(NSTMLDrawContext& context) {
    const NBitmap* bitmap = Find(context);
    if (bitmap == nullptr) return NVector2DT<int>{0, 0};
    return NVector2DT<int>{bitmap->Width(), bitmap->Height()};
}

void NSTMLImage::Draw(NSTMLDrawContext& context, NRect rect, bool) {
    const NBitmap* bitmap = Find(context);
    if (bitmap == nullptr) return;
    const uint8_t alpha = static_cast<uint8_t>(context.drawer->GetStateAlpha() & 0xFF);
    context.drawer->StretchBlt(rect, *bitmap, NRect{0, 0, bitmap->Width() - 1, bitmap->Height() - 1}, alpha, Blend);
}

// ---- Containers -----------------------------------------------------------------------------

int32_t NSTMLContainer::Layout(NSTMLDrawContext& context, int32_t width, int32_t available) {
    int64_t sum = 0;
    for (auto& item : items) sum += item->Layout(context, width, Saturate(std::max<int64_t>(available - sum, 0)));
    height = Saturate(std::min<int64_t>(sum, available));
    return height;
}

int32_t NSTMLContainer::Measure(NSTMLDrawContext& context, int32_t width, int32_t& usedWidth) {
    int64_t sum = 0;
    usedWidth = 0;
    for (auto& item : items) {
        int32_t used = 0;
        sum += item->Measure(context, width, used);
        usedWidth = std::max(usedWidth, used);
    }
    return Saturate(sum);
}

int32_t NSTMLContainer::GetMinimalWidth(NSTMLDrawContext& context) {
    int32_t widest = 0;
    for (auto& item : items) widest = std::max(widest, item->GetMinimalWidth(context));
    return widest;
}

int32_t NSTMLContainer::GetMinimalHeight(NSTMLDrawContext& context) {
    int64_t sum = 0;
    for (auto& item : items) sum += item->GetMinimalHeight(context);
    return Saturate(sum);
}

bool NSTMLContainer::CanWrap() const {
    for (const auto& item : items)
        if (item->CanWrap()) return true;
    return false;
}

bool NSTMLContainer::HasContent() const {
    for (const auto& item : items)
        if (item->HasContent()) return true;
    return false;
}

void NSTMLContainer::PaintItems(NSTMLDrawContext& context, NRect rect, bool inverted) {
    int64_t y = rect.top;
    for (auto& item : items) {
        const int32_t h = item->height;
        if (h > 0) item->Paint(context, NRect{rect.left, Saturate(y), rect.right, Saturate(y + h - 1)}, inverted);
        y += h;
    }
}

void NSTMLContainer::Paint(NSTMLDrawContext& context, NRect rect, bool inverted) {
    PaintItems(context, rect, PaintBackground(context, rect, inverted, 0, 0));
}

NSTMLDrawContext NSTMLContainer::MakeContext(NDrawer& drawer, int32_t font, NColor color) {
    NSTMLDrawContext context;
    context.root = this;
    context.drawer = &drawer;
    context.font = font == -1 ? 0 : font;
    context.color = color.alpha == 0 ? drawer.GetColor(static_cast<int32_t>(NStdColor::Text)) : color;
    return context;
}

int32_t NSTMLContainer::MeasureHeight(NDrawer& drawer, int32_t width, int32_t& usedWidth, int32_t font) {
    // Measuring draws nothing: the colour is never asked for.
    NSTMLDrawContext context = MakeContext(drawer, font, NColor{0, 0, 0, 255});
    return NSTMLContainer::Measure(context, width, usedWidth);
}

int32_t NSTMLContainer::ComputeOptimalWidth(NDrawer& drawer, int32_t maxHeight, int32_t font) {
    NSTMLDrawContext context = MakeContext(drawer, font, NColor{0, 0, 0, 255});
    int32_t lo = NSTMLContainer::GetMinimalWidth(context);
    int32_t hi = 0;
    NSTMLContainer::Measure(context, INT32_MAX, hi);
    while (static_cast<int64_t>(hi) - lo > 1) {
        const int32_t mid = static_cast<int32_t>((static_cast<int64_t>(lo) + hi) / 2);
        int32_t used = 0;
        if (NSTMLContainer::Measure(context, mid, used) > maxHeight)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

void NSTMLContainer::PaintDocument(NDrawer& drawer, NRect rect, bool inverted, int32_t font, NColor color) {
    NSTMLDrawContext context = MakeContext(drawer, font, color);
    NSTMLContainer::Layout(context, Saturate(rect.Width()), Saturate(rect.Height()));
    PaintItems(context, rect, PaintBackground(context, rect, inverted, 0, 0));
}
