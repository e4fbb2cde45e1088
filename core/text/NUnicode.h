#pragma once
// UTF-16 <-> UTF-8: the one conversion of the library (the text type, the
// codecs, file names, percent-encoding), with one rule for input that is not
// well formed.
//
// The rule:
// - Encoding: a surrogate pair becomes one 4-byte sequence; an unpaired
//   surrogate becomes U+FFFD (EF BF BD). Dropping it instead, and with it the
//   unit after a lone high surrogate, would lose characters without a trace
//   (a lone high surrogate before "A" would take the "A" with it).
// - Decoding: the shortest forms of U+0000..U+10FFFF other than surrogates
//   are decoded; each maximal part of an ill-formed sequence becomes one
//   U+FFFD: a stray continuation byte, a lead byte that starts no sequence
//   (C0, C1, F5..FF), a sequence broken by a byte that cannot continue it
//   (that byte is then read afresh) or cut by the end of the data. Overlong
//   forms, encoded surrogates and values above U+10FFFF break at their
//   second byte, since no well-formed sequence starts that way. Taking a
//   broken sequence as U+0001 together with the byte that broke it, dropping
//   stray bytes and letting encoded surrogates through would lose characters
//   without a trace (C3 41 would lose its "A") and give text with lone
//   surrogates, which no encoder writes back as they came.
// So decoded text is always well-formed UTF-16 and encodes back to the bytes
// it came from wherever those were well formed; text written and read again
// comes back the same.
//
// The one exception, FileName: a name must reach the same file again, so
// each byte of an ill-formed part decodes to the lone surrogate U+DC00 + byte
// (U+DC80..U+DCFF), and encoding turns such a surrogate back into its byte.
// Other unpaired surrogates still encode as U+FFFD.

#include <cstdint>

namespace NUnicode {

inline constexpr char16_t ReplacementCharacter = 0xFFFD;

enum class Form : uint8_t {
    Text,      // the rule above
    FileName,  // the exception for file names
};

constexpr bool IsSurrogate(uint32_t u) noexcept { return u >= 0xD800 && u <= 0xDFFF; }
constexpr bool IsHighSurrogate(uint32_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(uint32_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }

// Writes the code point c (at most U+10FFFF, no surrogate) as UTF-8; returns
// the bytes written (1 to 4).
inline int WriteUTF8(uint32_t c, uint8_t* out) noexcept {
    if (c < 0x80) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 4;
}

// Writes the code point c (at most U+10FFFF, no surrogate) as UTF-16; returns
// the units written (1 or 2).
inline int WriteUTF16(uint32_t c, char16_t* out) noexcept {
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    out[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    return 2;
}

// The code point at units[i] (a pair joined, an unpaired surrogate as U+FFFD);
// i moves past the units used. i < count.
uint32_t NextCodePoint(const char16_t* units, int32_t count, int32_t& i) noexcept;

// The UTF-8 form of count units; out needs room for 3 * count bytes (never
// more is written). Returns the bytes written.
int32_t EncodeUTF8(const char16_t* units, int32_t count, uint8_t* out, Form form = Form::Text) noexcept;
// The same for 8-bit units widened by sign extension (0x80..0xFF read as
// U+FF80..U+FFFF), the units of a literal text.
int32_t EncodeUTF8(const char* units, int32_t count, uint8_t* out) noexcept;

// A UTF-8 decoder fed one byte at a time, for input that arrives in pieces.
class UTF8Decoder {
public:
    // Most units one Feed or Finish call writes.
    static constexpr int MaxUnits = 4;

    explicit UTF8Decoder(Form form = Form::Text) noexcept : form_(form) {}

    // Takes one byte; writes 0 to MaxUnits units to out and returns their
    // count. A zero byte outside a sequence is the unit 0, like any other.
    int Feed(uint8_t b, char16_t* out) noexcept;
    // At the end of the data: a sequence still open is written as ill-formed;
    // returns the units written (0 to 3) and leaves the decoder idle.
    int Finish(char16_t* out) noexcept;
    // No sequence is open.
    bool Idle() const noexcept { return need_ == 0; }

private:
    int Broken(char16_t* out) noexcept;

    Form form_;
    uint8_t need_ = 0;                  // continuation bytes still expected
    uint8_t have_ = 0;                  // bytes of the open sequence taken so far
    uint8_t low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
    uint8_t taken_[3] = {};
    uint32_t value_ = 0;
};

// UTF-16 units arriving one at a time made well formed by the same rule:
// surrogate pairs pass, an unpaired surrogate becomes U+FFFD.
class UTF16Checker {
public:
    // Takes one unit; writes 0 to 2 units to out and returns their count.
    int Feed(char16_t u, char16_t* out) noexcept {
        int n = 0;
        if (high_ != 0) {
            if (IsLowSurrogate(u)) {
                out[0] = high_;
                out[1] = u;
                high_ = 0;
                return 2;
            }
            out[n++] = ReplacementCharacter;
            high_ = 0;
        }
        if (IsHighSurrogate(u)) {
            high_ = u;
        } else {
            out[n++] = IsLowSurrogate(u) ? ReplacementCharacter : u;
        }
        return n;
    }
    // At the end of the units: a high surrogate still waiting gives U+FFFD.
    int Finish(char16_t* out) noexcept {
        if (high_ == 0) return 0;
        high_ = 0;
        out[0] = ReplacementCharacter;
        return 1;
    }

private:
    char16_t high_ = 0;
};

// Decodes n bytes; out needs room for n units (never more are written).
// Returns the units written. Zero bytes are decoded as the unit 0.
int32_t DecodeUTF8(const uint8_t* bytes, int32_t n, char16_t* out, Form form = Form::Text) noexcept;

}  // namespace NUnicode
