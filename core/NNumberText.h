#pragma once
// Numbers as text: integers in any base from 2 to 16 with a minimum width and
// a fill character, doubles with a number of decimals, and the way back.
//
// None of these conversions looks at the process locale: a host may have set
// one with a decimal comma, and our texts (files, XML values, messages) must
// read the same everywhere. The decimal point is always ".".

#include <cstdint>

#include "core/NString.h"

// Widest digits-and-fill part of an integer text a width may ask for; wider
// widths are cut to it. A 64-bit value in base 2 still gets all its digits.
inline constexpr int32_t NMaxIntegerTextWidth = 62;

// Digits of value in base (2 to 16; other bases are clamped into that range),
// upper-case letters above 9. When width (0 to 62, larger taken as 62) exceeds
// the number of digits, fill characters go in front of them. A negative value
// gets "-" in front of everything, fill included: -5, width 3, fill "0" gives
// "-005". The most negative value is written in full.
NString FormatInteger(int64_t value, uint8_t base, int8_t width = 0, char16_t fill = u' ');
// The same for unsigned values (no sign).
NString FormatUnsigned(uint64_t value, uint8_t base, int8_t width = 0, char16_t fill = u' ');

// FormatInteger into result; returns result.
NString& FromInteger(NString& result, int64_t value, uint8_t base, int8_t width = 0, char16_t fill = u' ');
// FormatUnsigned into result; returns result.
NString& FromUnsigned(NString& result, uint64_t value, uint8_t base, int8_t width = 0, char16_t fill = u' ');

// Text of a double. decimals below 10: fixed notation with that many decimals
// ("%.2f" style: 2.5 with 3 gives "2.500"). decimals 10 to 99: general
// notation with that many significant digits, trailing zeros dropped and an
// exponent ("1.23456789012e+12") when the decimal exponent is below -4 or not
// below the digit count ("%.12g" style). Larger counts are taken as 99.
// Correctly rounded (ties of exactly representable halves to even).
// Infinities and NaN give "inf", "-inf", "nan" and "-nan".
NString FormatDouble(double value, uint8_t decimals);
// FormatDouble into result; returns result.
NString& FromDouble(NString& result, double value, uint8_t decimals);

// Value of the integer at the start of text. A leading "-" negates (and counts
// as one character used). Base 10 takes the digits 0 to 9; any other base
// (2 to 16, others clamped) takes 0-9, A-F and a-f as long as the digit is
// below the base. Overflow wraps silently. No leading white space and no "+"
// (they end the number at once: 0). When used is given it receives the count
// of characters taken, sign included.
int64_t ToInteger(const NString& text, uint8_t base, int32_t* used = nullptr);

// Value of the decimal number at the start of text: leading white space
// (tab to carriage return, space), an optional sign, digits with an optional
// "." and fraction, an optional exponent; "inf", "infinity" and "nan" in any
// case. The first character that cannot continue the number ends it, and so
// does any character beyond ASCII. No number gives 0. Values too large give
// an infinity, values too small a zero of the same sign.
double ToDouble(const NString& text);

// 0 to 9 for "0" to "9", 10 to 15 for "A" to "F" and "a" to "f". Any other
// character throws NException "Invalid character to be converted to a number."
// (translated; empty context; code 0).
int32_t HexDigitValue(char16_t c);

// The 64-bit value as exactly 16 upper-case hexadecimal digits, zero-filled.
NString FromPointerHex(uint64_t value);
// Decimal text of a 16-bit unsigned value, no padding.
NString FromUInt16(uint16_t value);
