#pragma once
// NFormatter builds messages, display texts and file names from formats with
// numbered placeholders in braces:
//
//   NFormatter("{0} days, {1} hours").AddInteger(2).AddInteger(5).GetResult()
//     -> "2 days, 5 hours"
//
// Placeholder: "{", a number 0 to 31, any specification characters, "}".
//   " " or "0"  fill with space or "0"; the number after it (two characters at
//               most) is the minimum width of an integer: "{0:04}" -> 0007
//   "."         the number after it is the decimals of a double: "{0;.2}"
//   "+"         a plus sign before values above 0:               "{0;+.02}"
//   "x"         integers in hexadecimal:                         "{0x;02}"
//   anything else (":", ";", letters) is ignored.
// "{{" stands for "{"; "}" outside a placeholder stands for the character
// after it, so "}}" stands for "}".
//
// The format is parsed once; then one Add per placeholder number, in
// ascending order, fills the placeholders; GetResult returns the text.
// A number used twice is filled at its last place only. Placeholders that get
// no argument stay empty; Adds beyond the highest number are ignored, and so
// are placeholders numbered outside 0 to 31.
//
// A format that ends inside a placeholder throws NException "Formatting string
// ends in an argument specification." (empty context, code 0).
//
// Copies of an NFormatter share one formatter: an Add through either fills
// the same result. A formatter is used by one thread at a time.

#include <cstdint>

#include "core/text/NString.h"

class NFormatter {
public:
    static constexpr int32_t MaxPlaceholders = 32;

    // Specification flags of a placeholder.
    static constexpr uint8_t HexadecimalFlag = 1;  // 'x'
    static constexpr uint8_t PlusFlag = 2;         // '+'

    // One placeholder as written in a format.
    struct Specification {
        int32_t number = 0;  // may lie outside 0 to 31 (such a placeholder is ignored)
        uint8_t flags = 0;
        int8_t width = 0;
        char16_t fill = u' ';
        int8_t precision = 4;
        // Which of fill/width and precision the placeholder itself wrote.
        bool widthGiven = false;
        bool precisionGiven = false;
    };

    // Reads the placeholder whose "{" is at format[start] (the caller has
    // checked that it is not "{{"). Returns the index after its "}". Throws
    // the format error when the format ends first.
    static int32_t ReadPlaceholder(const NString& format, int32_t start, Specification& spec);

    explicit NFormatter(const NString& format);
    NFormatter(const NFormatter& other) noexcept;
    NFormatter& operator=(const NFormatter& other) noexcept;
    ~NFormatter();

    // Fills the next placeholder with the 8-bit text (null counts as empty).
    NFormatter& AddText(const char* text);
    // Fills the next placeholder with the string.
    NFormatter& AddString(const NString& text);
    // Decimal, or hexadecimal with 'x', with the placeholder's width and fill;
    // "+" before values above 0 with '+'.
    NFormatter& AddInteger(int64_t value);
    // The same for an unsigned value; "+" before values other than 0.
    NFormatter& AddUnsigned(uint64_t value);
    // FormatDouble with the placeholder's decimals (4 unless given); "+" with
    // '+' when value - 1e-20 is above 0. Width, fill and 'x' are not used.
    NFormatter& AddDouble(double value);

    // The text with every argument given so far (a shared copy).
    NString GetResult() const;

private:
    struct Record {
        int32_t position = -1;  // insertion point in the result; -1: not in the format
        uint8_t flags = 0;
        int8_t width = 0;
        char16_t fill = u' ';
        int8_t precision = 4;
        uint8_t order = 0;  // records already at the same position when this one was registered
    };
    struct Block;

    void Parse(const NString& format);
    // Inserts text at the next placeholder and moves on to the one after.
    NFormatter& Insert(const NString& text);
    // The record the next Add fills, or null when there is none.
    const Record* NextRecord() const;

    Block* block_;
};
