#include "graphics/text/NTextLayout.h"

#include <algorithm>

#include "graphics/text/NFont.h"

namespace {
int32_t Saturate(int64_t v) noexcept { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

NTextLayout::NTextLayout(const NRect& area, NTextSource& source, uint8_t flags)
    : source(&source), area(area), flags(flags) {
    width = Saturate(static_cast<int64_t>(area.right) - area.left + 1);
    height = Saturate(static_cast<int64_t>(area.bottom) - area.top + 1);
    source.position = 0;
    if ((flags & SingleLineFlag) != 0) {
        lines = 1;
        MeasureSingleLine();
        totalHeight = lineHeight;
        widest = lineWidth;
    } else {
        int64_t total = 0;
        for (;;) {
            const int32_t start = source.position;
            LayOutLine();
            if (consumedCount == 0) break;
            ++lines;
            total += lineHeight;
            widest = std::max(widest, lineWidth);
            source.position = start + consumedCount;
        }
        totalHeight = Saturate(total);
    }
    int64_t offset = 0;
    if ((flags & VCenterFlag) != 0)
        offset = (static_cast<int64_t>(height) - totalHeight) / 2;
    else if ((flags & BottomFlag) != 0)
        offset = static_cast<int64_t>(height) - totalHeight;
    if (offset < 0) offset = 0;
    nextY = Saturate(area.top + offset);
    nextStart = 0;
    linesDone = 0;
    source.position = 0;
    if ((flags & SingleLineFlag) == 0) LayOutLine();
    PositionLine();
}

bool NTextLayout::NextLine() {
    if (nextY > area.bottom) return false;
    source->position = nextStart;
    LayOutLine();
    PositionLine();
    ++linesDone;
    return true;
}

void NTextLayout::LayOutLine() {
    lineWidth = lineAscent = lineHeight = 0;
    drawCount = consumedCount = 0;
    lineFeedOrEnd = endOfText = false;
    blanks = justifyRemainder = justifyExtra = 0;

    NFont& font = *source->font;
    int32_t read = 0;
    int32_t breakCount = -1;
    int32_t widthAtBreak = 0, ascentAtBreak = 0, heightAtBreak = 0;
    bool stopped = false;
    while (!source->AtEnd()) {
        const char16_t c = source->Next();
        ++read;
        if (c <= 32) {
            // The line as it stands before this character.
            breakCount = read;
            widthAtBreak = lineWidth;
            ascentAtBreak = lineAscent;
            heightAtBreak = lineHeight;
        }
        lineHeight = std::max(lineHeight, font.LineHeight());
        lineAscent = std::max(lineAscent, font.Ascent());
        if (c <= 32) {
            if (c == 10) {
                lineFeedOrEnd = true;
                stopped = true;
                break;
            }
            if (c != 32 && c != 9) continue;
            ++blanks;
        }
        const int64_t advance = static_cast<int64_t>(font.Spacing()) + font.GetGlyph(c).advanceX;
        if (lineWidth + advance > width) {
            stopped = true;
            break;
        }
        lineWidth = Saturate(lineWidth + advance);
    }
    if (!stopped) {
        lineFeedOrEnd = endOfText = true;
        drawCount = consumedCount = read;
    } else if (breakCount >= 0) {
        --blanks;
        drawCount = breakCount - 1;
        consumedCount = breakCount;
        lineWidth = widthAtBreak;
        // A line that breaks at its first character (an empty line) keeps the font's height and ascent:
        // the line as it stood before that character has none, and "a", an empty line and "b" would show
        // as two lines.
        if (breakCount > 1) {
            lineAscent = ascentAtBreak;
            lineHeight = heightAtBreak;
        }
    } else {
        drawCount = consumedCount = read - 1;  // the overflowing character starts the next line
    }
    if (lineHeight == 0) lineAscent = -1;
}

void NTextLayout::MeasureSingleLine() {
    NFont& font = *source->font;
    int32_t count = 0;
    char16_t last = 0;
    int64_t measured = 0;
    while (!source->AtEnd()) {
        const char16_t c = source->Next();
        last = c;
        lineHeight = std::max(lineHeight, font.LineHeight());
        lineAscent = std::max(lineAscent, font.Ascent());
        if (c == 10) break;
        ++count;
        if (c > 32 || c == 32 || c == 9) measured += static_cast<int64_t>(font.Spacing()) + font.GetGlyph(c).advanceX;
    }
    if (count > 0 && last != 10 && last <= 32) --count;
    lineWidth = Saturate(measured);
    drawCount = consumedCount = count;
}

void NTextLayout::PositionLine() {
    if (consumedCount == 0) return;
    const int32_t start = nextStart;
    nextStart += consumedCount;
    if ((flags & JustifyFlags) != JustifyFlags) {
        int64_t x = area.left;
        if ((flags & CenterFlag) != 0)
            x += (static_cast<int64_t>(width) - lineWidth + 1) >> 1;
        else if ((flags & RightFlag) != 0)
            x += static_cast<int64_t>(width) - lineWidth;
        lineX = Saturate(x);
        lineY = nextY;
    } else {
        lineX = area.left;
        lineY = nextY;
        if ((flags & SingleLineFlag) == 0 && !lineFeedOrEnd) {
            const int32_t spare = width - lineWidth;
            justifyExtra = consumedCount < 2 ? 0 : spare / (consumedCount - 1);
            justifyRemainder = spare - (consumedCount - 1) * justifyExtra;
        }
    }
    source->position = start;
    nextY = Saturate(static_cast<int64_t>(nextY) + lineHeight);
}
