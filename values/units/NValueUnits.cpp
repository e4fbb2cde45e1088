#include "values/units/NValueUnits.h"

#include <cmath>
#include <limits>

#include "values/units/NValueTexts.h"

namespace {

constexpr const char* PercentUnits[] = {"", "%", nullptr};
constexpr const char* HertzUnits[] = {"", "Hz", nullptr};
constexpr const char* KiloHertzUnits[] = {"kHz", nullptr};
constexpr const char* DecibelUnits[] = {"", "dB", nullptr};
constexpr const char* MillisecondUnits[] = {"", "ms", nullptr};
constexpr const char* SilenceWords[] = {"silence", nullptr};

// A number in one of the listed units; false for any other text.
bool ReadNumber(const NString& text, const char* const* units, double& out) {
    NNumberText number;
    if (!ScanNumberText(text, number) || !UnitIs(number.unit, units)) return false;
    out = number.number;
    return true;
}

// A frequency in Hz or kHz.
bool ReadFrequency(const NString& text, double& hz) {
    NNumberText number;
    if (!ScanNumberText(text, number)) return false;
    if (UnitIs(number.unit, HertzUnits)) {
        hz = number.number;
    } else if (UnitIs(number.unit, KiloHertzUnits)) {
        hz = number.number * 1000.0;
    } else {
        return false;
    }
    return true;
}

NString TrimLeft(const NString& text, int32_t from) {
    while (from < text.Length() && text.CharAt(from) <= 32) ++from;
    return text.Mid(from, text.Length() - from);
}

}  // namespace

// ---- Percent ---------------------------------------------------------------------

NString NValuePercents::FormatNumber(double v) const { return FormatPercentsText(v); }

bool NValuePercents::ParseNumber(const NString& text, double& out) const {
    double percent = 0;
    if (!ReadNumber(text, PercentUnits, percent)) return false;
    out = percent * 0.01;
    return true;
}

// ---- Degrees -----------------------------------------------------------------------

NString NValueDegreesFrom01::FormatNumber(double v) const { return FormatDegreesText(v); }

bool NValueDegreesFrom01::ParseNumber(const NString& text, double& out) const {
    NNumberText number;
    if (!ScanNumberText(text, number)) return false;
    if (!number.unit.IsEmpty()) {
        // "90°" and the shown form "90.0° (25.0%)": the percentage in
        // parentheses repeats the angle and is not read.
        if (number.unit.CharAt(0) != u'\u00B0') return false;
        NString rest = TrimLeft(number.unit, 1);
        if (!rest.IsEmpty() && (rest.CharAt(0) != u'(' || rest.CharAt(rest.Length() - 1) != u')')) return false;
    }
    out = number.number / 360.0;
    return true;
}

// ---- Frequencies --------------------------------------------------------------------

NString NValueFrequency::FormatNumber(double v) const { return FormatFrequencyText(v); }

bool NValueFrequency::ParseNumber(const NString& text, double& out) const {
    double hz = 0;
    if (!ReadFrequency(text, hz) || !(hz > 0.0)) return false;
    out = hz;
    return true;
}

NString NValueFrequencyLog::FormatNumber(double v) const { return FormatFrequencyLogText(v); }

bool NValueFrequencyLog::ParseNumber(const NString& text, double& out) const {
    double hz = 0;
    if (!ReadFrequency(text, hz) || !(hz > 0.0)) return false;
    out = std::log10(hz);
    return true;
}

NString NValueFrequencyLinear::FormatNumber(double v) const { return FormatFrequencyText(v); }

bool NValueFrequencyLinear::ParseNumber(const NString& text, double& out) const { return ReadFrequency(text, out); }

// ---- Volume ----------------------------------------------------------------------------

NString NValueVolume::FormatNumber(double v) const { return FormatVolumeText(v); }

bool NValueVolume::ParseNumber(const NString& text, double& out) const {
    NString word = TrimLeft(text, 0);
    while (!word.IsEmpty() && word.CharAt(word.Length() - 1) <= 32) word = word.Mid(0, word.Length() - 1);
    if (UnitIs(word, SilenceWords)) {
        out = 0.0;
        return true;
    }
    double db = 0;
    if (!ReadNumber(text, DecibelUnits, db)) return false;
    out = std::pow(10.0, db / 20.0);
    return true;
}

// ---- Panorama ------------------------------------------------------------------------------

NString NValuePan::FormatNumber(double v) const { return FormatPanText(v); }

bool NValuePan::ParseNumber(const NString& text, double& out) const { return ParsePanText(text, out); }

// ---- Time ------------------------------------------------------------------------------------

NString NValueTimeMS::FormatNumber(double v) const { return FormatTimeText(v); }

bool NValueTimeMS::ParseNumber(const NString& text, double& out) const {
    double ms = 0;
    if (!ReadNumber(text, MillisecondUnits, ms)) return false;
    out = ms * 0.001;
    return true;
}

// ---- Signal shape ----------------------------------------------------------------------------

NString NValueSignalGeneratorShape::FormatNumber(double v) const { return FormatSignalGeneratorShapeText(v); }

bool NValueSignalGeneratorShape::ParseNumber(const NString& text, double& out) const {
    return ParseSignalGeneratorShapeText(text, out);
}

// ---- MIDI note ----------------------------------------------------------------------------------

NValueMIDINote::NValueMIDINote() { maximum = 127; }

NString NValueMIDINote::FormatNumber(int v) const { return FormatMIDINoteText(v); }

bool NValueMIDINote::ParseNumber(const NString& text, int& out) const {
    int64_t note = 0;
    if (!ParseMIDINoteText(text, note)) return false;
    if (note < std::numeric_limits<int>::min()) note = std::numeric_limits<int>::min();
    if (note > std::numeric_limits<int>::max()) note = std::numeric_limits<int>::max();
    out = static_cast<int>(note);
    return true;
}
