#include "core/text/format/NNumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#include "core/NException.h"

namespace {

constexpr char16_t DigitTable[] = u"0123456789ABCDEF";

uint32_t ClampBase(uint8_t base) { return base < 2 ? 2u : base > 16 ? 16u : base; }

// Value of a digit in bases up to 16, or 16 for anything else.
uint32_t DigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return static_cast<uint32_t>(c - u'0');
    if (c >= u'A' && c <= u'F') return static_cast<uint32_t>(c - u'A' + 10);
    if (c >= u'a' && c <= u'f') return static_cast<uint32_t>(c - u'a' + 10);
    return 16;
}

// "00" to "99": base-10 digits are produced two at a time, which halves the
// chain of dependent divisions.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of magnitude so that they end just before end; returns
// where they start (at least one digit: 0 gives "0").
char16_t* WriteDigits(uint64_t magnitude, uint32_t base, char16_t* end) {
    char16_t* p = end;
    switch (base) {
    case 10:
        while (magnitude >= 100) {
            const uint32_t pair = static_cast<uint32_t>(magnitude % 100);
            magnitude /= 100;
            p -= 2;
            p[0] = static_cast<char16_t>(DigitPairs[2 * pair]);
            p[1] = static_cast<char16_t>(DigitPairs[2 * pair + 1]);
        }
        if (magnitude >= 10) {
            p -= 2;
            p[0] = static_cast<char16_t>(DigitPairs[2 * magnitude]);
            p[1] = static_cast<char16_t>(DigitPairs[2 * magnitude + 1]);
        } else {
            *--p = static_cast<char16_t>(u'0' + magnitude);
        }
        break;
    case 16:
        do {
            *--p = DigitTable[magnitude & 15];
            magnitude >>= 4;
        } while (magnitude != 0);
        break;
    default:
        do {
            *--p = DigitTable[magnitude % base];
            magnitude /= base;
        } while (magnitude != 0);
    }
    return p;
}

NString Compose(uint64_t magnitude, bool negative, uint8_t base, int8_t width, char16_t fill) {
    // A 64-bit magnitude has at most 64 digits (base 2).
    char16_t digits[64];
    char16_t* const end = digits + 64;
    const char16_t* first = WriteDigits(magnitude, ClampBase(base), end);
    const int32_t digitCount = static_cast<int32_t>(end - first);

    const int32_t wanted = width > NMaxIntegerTextWidth ? NMaxIntegerTextWidth : width;
    const int32_t fillCount = wanted > digitCount ? wanted - digitCount : 0;
    const int32_t length = (negative ? 1 : 0) + fillCount + digitCount;

    // Written straight into the new string's block.
    NString text;
    text.Reserve(length + 1);
    char16_t* out = text.Buffer();
    if (negative) *out++ = u'-';
    for (int32_t i = 0; i < fillCount; ++i) *out++ = fill;
    std::memcpy(out, first, static_cast<size_t>(digitCount) * sizeof(char16_t));
    text.SetLength(length);
    return text;
}

bool IsClassicSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Characters that may belong to a number text read by from_chars (digits,
// point, exponent and its sign, the letters of "infinity" and "nan(...)").
bool MayContinueNumber(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' || c == u'+' ||
           c == u'-' || c == u'_' || c == u'(' || c == u')';
}

// from_chars reported a value out of range: tells whether the decimal text
// (digits, optional point and fraction, optional exponent) was too large
// rather than too small.
bool IsOverflow(const char* first, const char* last) {
    // Decimal position of the first significant digit relative to the point.
    int64_t leadingPosition = 0;
    bool seenSignificant = false;
    bool afterPoint = false;
    const char* p = first;
    for (; p < last; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (*p < '0' || *p > '9') break;
        if (!seenSignificant) {
            if (*p != '0') {
                seenSignificant = true;
                if (!afterPoint) leadingPosition = 1;
            } else if (afterPoint) {
                --leadingPosition;
            }
        } else if (!afterPoint) {
            ++leadingPosition;
        }
    }
    int64_t exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < last && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        for (; p < last && *p >= '0' && *p <= '9'; ++p) {
            if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
        }
        if (negativeExponent) exponent = -exponent;
    }
    return leadingPosition + exponent > 0;
}

// The magnitude of the number at first, or false when no number starts there.
bool ParseMagnitude(const char* first, const char* last, double& magnitude) {
    // Our sign was taken already; from_chars would accept a second one.
    if (first == last || *first == '-' || *first == '+') return false;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    if (r.ec == std::errc::result_out_of_range)
        value = IsOverflow(first, last) ? std::numeric_limits<double>::infinity() : 0.0;
    magnitude = value;
    return true;
}

// A code unit of either text form (8-bit units are sign-extended).
char16_t UnitOf(char c) { return NString::Widen(c); }

char16_t UnitOf(char16_t c) { return c; }

// The integer at the start of units[0..length): an optional "-", then digits
// below base. Stores the value modulo 2^64 and returns the units used.
template <class Unit>
int32_t ReadInteger(const Unit* units, int32_t length, uint32_t base, uint64_t& value) {
    int32_t i = 0;
    bool negative = false;
    if (length > 0 && units[0] == '-') {
        negative = true;
        i = 1;
    }
    uint64_t v = 0;
    for (; i < length; ++i) {
        const uint32_t digit = DigitValue(UnitOf(units[i]));
        if (digit >= base) break;
        v = v * base + digit;
    }
    value = negative ? 0 - v : v;
    return i;
}

// The decimal number at the start of units[0..n), as ToDouble reads it.
template <class Unit>
double ReadDouble(const Unit* units, int32_t n) {
    int32_t i = 0;
    while (i < n && IsClassicSpace(UnitOf(units[i]))) ++i;
    bool negative = false;
    if (i < n && (units[i] == '+' || units[i] == '-')) negative = units[i++] == '-';
    int32_t end = i;
    while (end < n && MayContinueNumber(UnitOf(units[end]))) ++end;

    if (end == i) return 0.0;
    double magnitude = 0.0;
    bool found;
    if constexpr (std::is_same_v<Unit, char>) {
        // The run is plain ASCII already.
        found = ParseMagnitude(units + i, units + end, magnitude);
    } else {
        // Number texts are short; a long run of letters goes to the heap.
        char small[128];
        std::string large;
        char* ascii = small;
        if (end - i > static_cast<int32_t>(sizeof small)) {
            large.resize(static_cast<size_t>(end - i));
            ascii = large.data();
        }
        for (int32_t k = i; k < end; ++k) ascii[k - i] = static_cast<char>(units[k]);
        found = ParseMagnitude(ascii, ascii + (end - i), magnitude);
    }
    // A sign without a number is no number: plain 0, not -0.
    if (!found) return 0.0;
    return negative ? -magnitude : magnitude;
}

}  // namespace

NString NString::FormatInteger(int64_t value, uint8_t base, int8_t width, char16_t fill) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the most negative value whole.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return Compose(magnitude, negative, base, width, fill);
}

NString NString::FormatUnsigned(uint64_t value, uint8_t base, int8_t width, char16_t fill) {
    return Compose(value, false, base, width, fill);
}

NString& NString::FromInteger(NString& result, int64_t value, uint8_t base, int8_t width, char16_t fill) {
    result = FormatInteger(value, base, width, fill);
    return result;
}

NString& NString::FromUnsigned(NString& result, uint64_t value, uint8_t base, int8_t width, char16_t fill) {
    result = FormatUnsigned(value, base, width, fill);
    return result;
}

NString NString::FormatDouble(double value, uint8_t decimals) {
    // Fixed: up to 309 integer digits, sign, point and 9 decimals.
    // General: at most 99 significant digits with sign, point and exponent.
    char text[400];
    std::to_chars_result r;
    if (decimals < 10)
        r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    else
        r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, decimals > 99 ? 99 : decimals);
    if (r.ec != std::errc()) return NString();
    const int32_t n = static_cast<int32_t>(r.ptr - text);
    NString result;
    result.Reserve(n + 1);
    char16_t* out = result.Buffer();
    for (int32_t i = 0; i < n; ++i) out[i] = static_cast<char16_t>(text[i]);
    result.SetLength(n);
    return result;
}

NString& NString::FromDouble(NString& result, double value, uint8_t decimals) {
    result = FormatDouble(value, decimals);
    return result;
}

int64_t NString::ToInteger(uint8_t base, int32_t* used) const {
    const uint32_t b = ClampBase(base);
    const int32_t length = Length();
    uint64_t value = 0;
    const int32_t count =
        IsLiteral() ? ReadInteger(LiteralText(), length, b, value) : ReadInteger(Text16(), length, b, value);
    if (used != nullptr) *used = count;
    return static_cast<int64_t>(value);
}

double NString::ToDouble() const {
    return IsLiteral() ? ReadDouble(LiteralText(), Length()) : ReadDouble(Text16(), Length());
}

int32_t HexDigitValue(char16_t c) {
    const uint32_t digit = DigitValue(c);
    if (digit >= 16) NThrowGeneral(TranslateText("Invalid character to be converted to a number."));
    return static_cast<int32_t>(digit);
}

NString NString::FromPointerHex(uint64_t value) { return FormatUnsigned(value, 16, 16, u'0'); }

NString NString::FromUInt16(uint16_t value) {
    NString result;
    return FromInteger(result, value, 10);
}
