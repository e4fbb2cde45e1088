#include "core/NRounding.h"
#include "values/units/NValueTexts.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/text/format/NFormatter.h"
#include "core/text/NString.h"
#include "core/text/format/NTextScanner.h"

namespace {

NString Format1(const NString& format, double value) { return NFormatter(format).AddDouble(value).GetResult(); }

NString Format1(const NString& format, int64_t value) { return NFormatter(format).AddInteger(value).GetResult(); }

bool IsBlank(char16_t c) { return c <= 32; }

char16_t LowerAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Text from index to the end with white space around it removed.
NString TrimmedRest(const NString& text, int32_t index) {
    int32_t end = text.Length();
    while (index < end && IsBlank(text.CharAt(index))) ++index;
    while (end > index && IsBlank(text.CharAt(end - 1))) --end;
    return text.Mid(index, end - index);
}

bool EqualsAsciiNoCase(const NString& text, const char* word) {
    int32_t n = static_cast<int32_t>(std::strlen(word));
    if (text.Length() != n) return false;
    for (int32_t i = 0; i < n; ++i) {
        if (LowerAsciiLetter(text.CharAt(i)) != LowerAsciiLetter(NString::Widen(word[i]))) return false;
    }
    return true;
}

constexpr const char* WaveShapeNames[SignalGeneratorShapeCount] = {
    "Exponencial",    "Triangle",     "Sine power 8",     "Sine power 4", "Sine square", "Sine", "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root",  "Rectangle",   "Saw",  "Full saw",
    "Noise",          "Mess"};

constexpr const char* NoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

int32_t FindShapeName(const NString& name) {
    for (int32_t i = 0; i < SignalGeneratorShapeCount; ++i) {
        if (name.CompareNoCase(NString(WaveShapeNames[i])) == 0) return i;
    }
    return -1;
}

}  // namespace

// ---- Numbers through a format text ---------------------------------------------

NString FormatNumberText(const NString& format, double value) {
    if (format.IsEmpty()) return NString();
    return Format1(format, value);
}

NString FormatNumberText(const NString& format, int64_t value) {
    if (format.IsEmpty()) return NString();
    return Format1(format, value);
}

// ---- Unit texts ------------------------------------------------------------------

NString FormatPercentsText(double ratio) {
    return Format1(NString(std::fabs(ratio) < 0.01 ? "{0.2}%" : "{0.1}%"), ratio * 100.0);
}

NString FormatFrequencyText(double hz) {
    double a = std::fabs(hz);
    if (a < 1e-50) return NString("0 Hz");
    if (a < 1.0) return Format1(NString("{0;.4} Hz"), hz);
    if (a < 10.0) return Format1(NString("{0;.2} Hz"), hz);
    if (a < 100.0) return Format1(NString("{0;.1} Hz"), hz);
    if (a < 10000.0) return Format1(NString("{0} Hz"), static_cast<int64_t>(RoundHalfUp(hz)));
    return Format1(NString("{0;.1} kHz"), hz * 0.001);
}

NString FormatFrequencyLogText(double log10Hz) { return FormatFrequencyText(std::pow(10.0, log10Hz)); }

NString FormatVolumeNumberText(double gain) {
    if (std::fabs(gain) < 1e-50) return NString("silence");
    double db = 20.0 * std::log10(gain);
    return Format1(NString(std::fabs(db) < 10.0 ? "{0;.2}" : "{0;.1}"), db);
}

NString FormatVolumeText(double gain) {
    if (std::fabs(gain) < 1e-50) return NString("silence");
    return FormatVolumeNumberText(gain) + NString(" dB");
}

NString FormatDegreesText(double turns) {
    static const char16_t degreesFormat[] = u"{0;.1}\u00B0 (";
    return Format1(NString(degreesFormat), turns * 360.0) + FormatPercentsText(turns) + NString(")");
}

NString FormatPanText(double pan) {
    if (std::fabs(pan) < 1e-50) return NString("C");
    return FormatPercentsText(std::fabs(pan)) + NString(pan < 0 ? " L" : " R");
}

NString FormatMIDINoteText(int32_t note) {
    // Notes are 0 or more; the floor division keeps a stray negative number
    // inside the table, in 64 bits so that the most negative one cannot overflow.
    int64_t n = note;
    int64_t octave = n >= 0 ? n / 12 : -((11 - n) / 12);
    auto index = static_cast<int32_t>(n - octave * 12);
    return NString(NoteNames[index]) + Format1(NString("{0}"), octave);
}

NString FormatNoteText(double hz) {
    if (!(hz > 0.0)) return NString();
    double exact = 69.0 + 12.0 * std::log2(hz / 440.0);
    if (!(std::fabs(exact) < 1e6)) return NString();
    double nearest = RoundHalfUp(exact);
    auto note = static_cast<int32_t>(nearest);
    auto cents = static_cast<int64_t>(RoundHalfUp((exact - nearest) * 100.0));
    int32_t octave = note >= 0 ? note / 12 : -((11 - note) / 12);
    return NFormatter(NString("{0}{1} ({2+} cents)"))
        .AddString(NString(NoteNames[note - octave * 12]))
        .AddInteger(octave)
        .AddInteger(cents)
        .GetResult();
}

const char* GetSignalGeneratorShapeNameConstant(int32_t index) noexcept {
    return index < 0 || index >= SignalGeneratorShapeCount ? "" : WaveShapeNames[index];
}

NString GetSignalGeneratorShapeName(int32_t index) { return NString(GetSignalGeneratorShapeNameConstant(index)); }

NString FormatSignalGeneratorShapeText(double position) {
    if (!(position > 0.0)) position = 0.0;
    if (position > SignalGeneratorShapeCount - 1) position = SignalGeneratorShapeCount - 1;
    auto first = static_cast<int32_t>(std::floor(position));
    if (first > SignalGeneratorShapeCount - 2) first = SignalGeneratorShapeCount - 2;
    auto firstShare = static_cast<int64_t>(RoundHalfUp((1.0 - (position - first)) * 100.0));
    return NFormatter(NString("{0}% {1}, {2}% {3}"))
        .AddInteger(firstShare)
        .AddString(NString(WaveShapeNames[first]))
        .AddInteger(100 - firstShare)
        .AddString(NString(WaveShapeNames[first + 1]))
        .GetResult();
}

// ---- Pairs of numbers -------------------------------------------------------------

NString FormatSizeText(int32_t width, int32_t height) {
    return NFormatter(NString("{0.6},{1.6}")).AddInteger(width).AddInteger(height).GetResult();
}

namespace {
// The scan of a pair: "{0},{1}", or "{0};{1}" when the comma form does not give two pieces.
NTextScanner ScanPair(const NString& text) {
    NTextScanner comma(NString("{0},{1}"), text);
    if (comma.MatchedCount() >= 2) return comma;
    return NTextScanner(NString("{0};{1}"), text);
}
}  // namespace

bool ParseSizeText(const NString& text, int32_t& width, int32_t& height) {
    NTextScanner scanner = ScanPair(text);
    bool two = scanner.MatchedCount() >= 2;
    scanner.ReadInt32(width).ReadInt32(height);
    return two;
}

void ParseVector2D(const NString& text, double& x, double& y) {
    NTextScanner scanner = ScanPair(text);
    x = scanner.MatchedCount() >= 1 ? scanner.GetArgument(0).text.ToDouble() : 0.0;
    y = scanner.MatchedCount() >= 2 ? scanner.GetArgument(1).text.ToDouble() : 0.0;
}

// ---- Parsing -----------------------------------------------------------------------

bool ScanNumberText(const NString& text, NNumberText& out) {
    const int32_t n = text.Length();
    int32_t i = 0;
    while (i < n && IsBlank(text.CharAt(i))) ++i;
    bool negative = false;
    if (i < n && (text.CharAt(i) == u'+' || text.CharAt(i) == u'-')) negative = text.CharAt(i++) == u'-';

    // Collect the number's ASCII form for the locale-free conversion.
    char buffer[400];
    int32_t used = 0;
    int32_t digits = 0;
    auto take = [&](char16_t c) {
        if (used < static_cast<int32_t>(sizeof(buffer)) - 1) buffer[used++] = static_cast<char>(c);
    };
    while (i < n && text.CharAt(i) >= u'0' && text.CharAt(i) <= u'9') take(text.CharAt(i++)), ++digits;
    if (i < n && text.CharAt(i) == u'.') {
        take(text.CharAt(i++));
        while (i < n && text.CharAt(i) >= u'0' && text.CharAt(i) <= u'9') take(text.CharAt(i++)), ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text.CharAt(i) == u'e' || text.CharAt(i) == u'E')) {
        // An exponent only when digits follow; otherwise the "e" belongs to the unit.
        int32_t j = i + 1;
        bool sign = j < n && (text.CharAt(j) == u'+' || text.CharAt(j) == u'-');
        if (j + (sign ? 1 : 0) < n && text.CharAt(j + (sign ? 1 : 0)) >= u'0' &&
            text.CharAt(j + (sign ? 1 : 0)) <= u'9') {
            take(u'e');
            if (sign) take(text.CharAt(j++));
            while (j < n && text.CharAt(j) >= u'0' && text.CharAt(j) <= u'9') take(text.CharAt(j++));
            i = j;
        }
    }
    if (used >= static_cast<int32_t>(sizeof(buffer)) - 1) return false;  // absurdly long: not a number typed by anyone

    double value = 0.0;
    auto [end, error] = std::from_chars(buffer, buffer + used, value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small: the exponent's sign alone does not say which
        // ("0.000...1" has none, "1000...0e-5" a negative one); the library's
        // reader weighs digits and exponent together.
        buffer[used] = 0;
        value = NString::CopyText(buffer).ToDouble();
    } else if (error != std::errc() || end != buffer + used) {
        return false;
    }
    out.number = negative ? -value : value;
    out.unit = TrimmedRest(text, i);
    return true;
}

double ReadTypedNumber(const NString& text) {
    NNumberText typed;
    if (!ScanNumberText(text, typed) || !std::isfinite(typed.number)) return std::numeric_limits<double>::quiet_NaN();
    return typed.number;
}

bool ScanIntegerText(const NString& text, int64_t& out, NString& unit) {
    const int32_t n = text.Length();
    int32_t i = 0;
    while (i < n && IsBlank(text.CharAt(i))) ++i;
    bool negative = false;
    if (i < n && (text.CharAt(i) == u'+' || text.CharAt(i) == u'-')) negative = text.CharAt(i++) == u'-';
    uint64_t magnitude = 0;
    int32_t digits = 0;
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    while (i < n && text.CharAt(i) >= u'0' && text.CharAt(i) <= u'9') {
        uint64_t d = text.CharAt(i++) - u'0';
        magnitude = (magnitude > (limit - d) / 10) ? limit : magnitude * 10 + d;
        ++digits;
    }
    if (digits == 0) return false;
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    unit = TrimmedRest(text, i);
    return true;
}

bool UnitIs(const NString& unit, const char* const* candidates) {
    for (; *candidates != nullptr; ++candidates) {
        if (EqualsAsciiNoCase(unit, *candidates)) return true;
    }
    return false;
}

bool ParsePanText(const NString& text, double& pan) {
    static constexpr const char* NoUnit[] = {"", nullptr};
    static constexpr const char* CentreWords[] = {"C", nullptr};
    static constexpr const char* LeftWords[] = {"L", nullptr};
    static constexpr const char* RightWords[] = {"R", nullptr};
    NNumberText number;
    if (!ScanNumberText(text, number)) {
        if (!UnitIs(TrimmedRest(text, 0), CentreWords)) return false;
        pan = 0.0;
        return true;
    }
    NString side = number.unit;
    if (!side.IsEmpty() && side.CharAt(0) == u'%') side = TrimmedRest(side, 1);
    const double ratio = number.number * 0.01;
    if (UnitIs(side, NoUnit)) {
        pan = ratio;
    } else if (UnitIs(side, LeftWords)) {
        pan = -std::fabs(ratio);
    } else if (UnitIs(side, RightWords)) {
        pan = std::fabs(ratio);
    } else {
        return false;
    }
    return true;
}

bool ParseSignalGeneratorShapeText(const NString& text, double& position) {
    NString whole = TrimmedRest(text, 0);
    int32_t named = FindShapeName(whole);
    if (named >= 0) {
        position = named;
        return true;
    }
    // "{0}% {1}, {2}% {3}": the second share decides the place between the two shapes.
    int32_t comma = -1;
    for (int32_t i = 0; i < whole.Length(); ++i) {
        if (whole.CharAt(i) == u',') {
            comma = i;
            break;
        }
    }
    if (comma < 0) {
        NNumberText number;
        if (!ScanNumberText(whole, number) || !number.unit.IsEmpty()) return false;
        position = number.number;
        return true;
    }
    auto share = [](const NString& part, double& percent, int32_t& shape) {
        NNumberText number;
        if (!ScanNumberText(part, number) || number.unit.IsEmpty() || number.unit.CharAt(0) != u'%') return false;
        percent = number.number;
        shape = FindShapeName(TrimmedRest(number.unit, 1));
        return shape >= 0;
    };
    double firstPercent = 0, secondPercent = 0;
    int32_t firstShape = 0, secondShape = 0;
    if (!share(whole.Mid(0, comma), firstPercent, firstShape)) return false;
    if (!share(whole.Mid(comma + 1, whole.Length() - comma - 1), secondPercent, secondShape)) return false;
    if (secondShape != firstShape + 1 || !(secondPercent >= 0.0 && secondPercent <= 100.0)) return false;
    position = firstShape + secondPercent * 0.01;
    return true;
}

bool ParseMIDINoteText(const NString& text, int64_t& note) {
    NString unit;
    if (ScanIntegerText(text, note, unit)) return unit.IsEmpty();
    NString whole = TrimmedRest(text, 0);
    if (whole.IsEmpty()) return false;
    static constexpr int32_t letterNotes[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char16_t letter = LowerAsciiLetter(whole.CharAt(0));
    if (letter < u'a' || letter > u'g') return false;
    int32_t index = letterNotes[letter - u'a'];
    int32_t next = 1;
    if (whole.Length() > 1 && whole.CharAt(1) == u'#') {
        if (letter == u'e' || letter == u'b') return false;  // no such note name
        ++index;
        next = 2;
    }
    NString octaveText = whole.Mid(next, whole.Length() - next);
    if (octaveText.IsEmpty() || octaveText.CharAt(0) < u'0' || octaveText.CharAt(0) > u'9') return false;
    int64_t octave = 0;
    if (!ScanIntegerText(octaveText, octave, unit) || !unit.IsEmpty() || octave > 100000) return false;
    note = octave * 12 + index;
    return true;
}

NString DoubleToStorageText(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (error != std::errc()) return NString("0");
    *end = 0;
    return NString::CopyText(buffer);
}
