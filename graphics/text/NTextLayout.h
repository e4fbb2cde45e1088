#pragma once
// NTextLayout breaks a text into lines that fit a rectangle in one font,
// measures the whole (lines, total height, widest line) and hands out the
// lines one by one with their start, baseline, character count and the
// extra spacing of justification. Text drawing and text measuring both go
// through it.
//
// Characters: a line feed (10) ends a line; space (32) and tab (9) are
// blanks, measured and counted for justification; other codes below 32 are
// break points without width; everything else is measured by its glyph's
// advance plus the font's spacing. 8-bit texts are read as Latin-1.

#include <cstdint>

#include "core/text/NString.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"

class NFont;

// The characters a layout reads, with the font of every character. Shares
// the caller's text block; the layout moves the position.
struct NTextSource {
    NTextSource(const NString& text, NFont* font) noexcept : text(text), font(font) {}

    // Character i of a text, 8-bit storage widened as Latin-1 (without sign).
    static char16_t CharAt(const NString& text, int32_t i) noexcept {
        const char* literal = text.LiteralText();
        if (literal != nullptr) return static_cast<char16_t>(static_cast<unsigned char>(literal[i]));
        return text.Text16()[i];
    }
    int32_t Length() const noexcept { return text.Length(); }
    bool AtEnd() const noexcept { return position >= text.Length(); }
    // The character at the position, moving past it.
    char16_t Next() noexcept { return CharAt(text, position++); }

    NString text;
    NFont* font;
    int32_t position = 0;
};

class NTextLayout {
public:
    // Flags.
    static constexpr uint8_t CenterFlag = 1;         // centre each line
    static constexpr uint8_t RightFlag = 2;          // align each line right
    static constexpr uint8_t JustifyFlags = 3;       // both: stretch lines broken inside a paragraph
    static constexpr uint8_t BottomFlag = 4;         // block at the bottom
    static constexpr uint8_t VCenterFlag = 8;        // block centred vertically (before BottomFlag)
    static constexpr uint8_t SingleLineFlag = 0x10;  // no breaking at the width

    // Lays out the whole text to count and measure it, places the block,
    // then lays out and positions the first line with the source rewound to
    // its start.
    NTextLayout(const NRect& area, NTextSource& source, uint8_t flags);

    // Lays out and positions the line at nextStart. False, changing nothing,
    // when nextY lies below the area's bottom. Callers stop once linesDone
    // reaches lines.
    bool NextLine();

    // The current line.
    int32_t lineX = 0;
    int32_t lineY = 0;
    int32_t lineAscent = 0;  // baseline below lineY; -1 for a line of height 0
    int32_t lineWidth = 0;
    int32_t lineHeight = 0;
    int32_t drawCount = 0;      // characters to draw
    int32_t consumedCount = 0;  // characters taken from the text (a breaking blank or line feed too)
    bool lineFeedOrEnd = false;
    bool endOfText = false;
    int32_t blanks = 0;
    int32_t justifyRemainder = 0;
    int32_t justifyExtra = 0;

    NTextSource* source;
    NRect area;
    int32_t nextY = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t nextStart = 0;
    // The whole text.
    int32_t totalHeight = 0;
    int32_t widest = 0;
    int32_t lines = 0;
    int32_t linesDone = 0;  // lines handed out after the first
    uint8_t flags = 0;

private:
    void LayOutLine();
    void MeasureSingleLine();
    void PositionLine();
};
