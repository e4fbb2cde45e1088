#pragma once
// Display texts of the value types' units and their parsing.
//
// All texts are built with the library's formatter and number conversions,
// so they do not depend on the process locale: the decimal separator is
// always ".".

#include <cstdint>

#include "core/time/NDateTime.h"  // FormatTimeText, the time values' text
#include "core/text/NString.h"

// ---- Numbers through a format text -------------------------------------------

// The format text (one numbered placeholder, the library's formatter) filled
// with the number; an empty format gives the empty text.
NString FormatNumberText(const NString& format, double value);
NString FormatNumberText(const NString& format, int64_t value);

// ---- Unit texts -------------------------------------------------------------

// A ratio as percent, 1.0 = 100 %: ratio x 100 with "{0.2}%" when |ratio| is
// below 0.01 ("0.50%"), else "{0.1}%" ("12.5%", "100.0%").
NString FormatPercentsText(double ratio);

// A frequency in Hz: "0 Hz" for 0, then with falling decimals as it grows:
// below 1 Hz "{0;.4} Hz", below 10 Hz "{0;.2} Hz", below 100 Hz "{0;.1} Hz",
// below 10 kHz the whole hertz "{0} Hz", from there "{0;.1} kHz".
NString FormatFrequencyText(double hz);
// The frequency text of 10 to the power of the value (a value on a log axis).
NString FormatFrequencyLogText(double log10Hz);

// A linear gain in dB without unit: "silence" for 0 (|gain| < 1e-50),
// otherwise 20 log10(gain) with "{0;.2}" when below 10 in magnitude, else "{0;.1}".
NString FormatVolumeNumberText(double gain);
// FormatVolumeNumberText followed by " dB" ("silence" stays alone).
NString FormatVolumeText(double gain);

// A panorama from -1 (left) to 1 (right): "C" for the centre (|pan| < 1e-50), otherwise the side's
// percentage ("50.0% L", "25.0% R").
NString FormatPanText(double pan);

// A fraction of a turn as an angle with its percentage: "90.0° (25.0%)".
NString FormatDegreesText(double turns);

// The note of a MIDI note number: name by number modulo 12 ("C", "C#", ...,
// "B") followed by the number divided by 12 (60 gives "C5").
NString FormatMIDINoteText(int32_t note);

// The nearest note of a frequency with its deviation in cents,
// "{0}{1} ({2+} cents)" (440 Hz is note 69, "A5 (0 cents)"); empty for a
// frequency that is not above 0.
NString FormatNoteText(double hz);

// The basic wave shapes of the signal generator, 16 of them, by index; the
// empty text outside 0..15.
NString GetSignalGeneratorShapeName(int32_t index);
// The same name as the static constant it is made from ("" outside 0..15), for contents that refer to
// their text in place.
const char* GetSignalGeneratorShapeNameConstant(int32_t index) noexcept;
inline constexpr int32_t SignalGeneratorShapeCount = 16;
// A shape position 0..15 as the two neighbouring basic shapes with their
// shares in whole percent: "{0}% {1}, {2}% {3}" (5.25 gives "75% Sine, 25% Harmonics").
NString FormatSignalGeneratorShapeText(double position);

// ---- Pairs of numbers ----------------------------------------------------------

// "{0.6},{1.6}" filled with two whole numbers: "640,480" (the editor size).
NString FormatSizeText(int32_t width, int32_t height);
// Two whole numbers separated by "," or, failing that, by ";"; false when
// neither gives two pieces (the outputs then keep what the reading left).
bool ParseSizeText(const NString& text, int32_t& width, int32_t& height);
// Two decimal numbers separated by "," or, failing that, by ";" (a
// two-dimensional vector); each piece read as the leading number of its
// text, a missing or unreadable piece giving 0. Also known as NVector2DT::FromString.
void ParseVector2D(const NString& text, double& x, double& y);

// ---- Parsing ----------------------------------------------------------------

// A decimal number typed by a user or read from a file, optionally followed by
// a unit: leading and trailing white space allowed, an optional sign, digits
// with an optional "." and fraction, an optional exponent. Nothing but the
// number, white space and the unit may stand in the text.
struct NNumberText {
    double number = 0;
    // The text after the number, white space around it removed (may be empty).
    NString unit;
};
// False (out untouched) when the text does not start with a number. A number
// beyond the range of double reads as an infinity of its sign.
bool ScanNumberText(const NString& text, NNumberText& out);
// The number a typed text starts with (a unit may follow), or NaN when the
// text does not start with a finite number.
double ReadTypedNumber(const NString& text);
// A whole number in the same way (no fraction, no exponent), saturated to the
// 64-bit range; false when there are no digits.
bool ScanIntegerText(const NString& text, int64_t& out, NString& unit);
// True when unit is one of the candidates (ASCII case ignored); a null
// pointer ends the list. The empty unit matches only an empty candidate.
bool UnitIs(const NString& unit, const char* const* candidates);

// Shape position from the text FormatSignalGeneratorShapeText makes, from one
// shape name, or from a plain number; false for anything else.
bool ParseSignalGeneratorShapeText(const NString& text, double& position);
// A panorama from the texts FormatPanText makes ("50.0% L", "25 R", "C") or from a signed percentage
// ("-50" -> -0.5); false (pan untouched) for anything else. Not limited to -1..1.
bool ParsePanText(const NString& text, double& pan);
// MIDI note from "C#5"-style text or from a plain whole number.
bool ParseMIDINoteText(const NString& text, int64_t& note);

// The shortest text that reads back as the same double ("0.1", "-2.5e-07");
// used for values written into documents.
NString DoubleToStorageText(double value);
