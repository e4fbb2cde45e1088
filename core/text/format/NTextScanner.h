#pragma once
// NTextScanner reads values back out of a text against a format of the
// formatter's grammar (see NFormatter.h):
//
//   NTextScanner s("{0:04}-{1:02}-{2:02}", "2024-3-7");
//   s.ReadInt16(year).ReadUInt8(month).ReadUInt8(day);   // 2024, 3, 7
//
// Scanning walks the format and the input together. A placeholder takes the
// input up to the first character equal to the format character after its
// "}" (when that is above 32), or up to the first white space or the end of
// the input (when the format goes on with white space or ends there); the
// piece is stored as the argument of the placeholder's number. Widths and
// precisions play no part; 'x' and '+' are kept as the argument's flags.
// Plain characters must match; white space in the format matches a run of
// white space in the input. The first mismatch, or the end of the input,
// stops the scan; what matched so far stays.
//
// A format that ends inside a placeholder throws NException "Formatting
// string ends in an argument specification." (empty context, code 0).
//
// Copies of a scanner share one scan and its read position.

#include <cstdint>

#include "core/text/NString.h"

class NTextScanner {
public:
    static constexpr int32_t MaxArguments = 32;

    // One argument cut out of the input.
    struct Argument {
        NString text;
        uint8_t flags = 0;  // NFormatter::HexadecimalFlag, NFormatter::PlusFlag
    };

    NTextScanner(const NString& format, const NString& input);
    NTextScanner(const NTextScanner& other) noexcept;
    NTextScanner& operator=(const NTextScanner& other) noexcept;
    ~NTextScanner();

    // Readers: each takes the argument with the next number (from 0 up),
    // while arguments remain: an optional "-", then decimal digits (hexadecimal
    // digits for an 'x' placeholder), accumulated in the result's width with
    // silent wrap-around. The value, 0 when no digit came, is stored. When the
    // arguments are used up the result is left unchanged.
    // ReadInt32, ReadInt16 and ReadUInt8 end all further reading when their
    // argument gave no character at all (empty, or not starting with a digit
    // or "-"); ReadInt64 always goes on with the next argument.
    // The result is taken by reference where a pointer to it could be null
    // and would then be written through (a crash).
    NTextScanner& ReadInt64(int64_t& result);
    NTextScanner& ReadInt32(int32_t& result);
    NTextScanner& ReadInt16(int16_t& result);
    NTextScanner& ReadUInt8(uint8_t& result);

    // Placeholders matched (arguments that can still be read, from 0).
    int32_t MatchedCount() const noexcept;
    // Highest placeholder number matched + 1.
    int32_t HighestNumber() const noexcept;
    // Number of the argument the next read takes.
    int32_t NextIndex() const noexcept;
    // The argument stored for a placeholder number (0 to 31); other numbers
    // give an empty argument.
    const Argument& GetArgument(int32_t number) const noexcept;
    // The scanned input.
    const NString& GetInput() const noexcept;

private:
    struct Block;

    void Scan(const NString& format);
    // Reads the next argument: the value modulo 2^64 and the characters used.
    // Returns false when no argument remains.
    bool ReadNext(uint64_t& value, int32_t& used);
    template <class T>
    NTextScanner& ReadNarrow(T& result);

    Block* block_;
};
