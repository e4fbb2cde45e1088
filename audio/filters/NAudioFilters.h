#pragma once
// Second-order filter sections and their design: the record every recursive filter of the library is
// built from, the Butterworth cascades used for steep high- and low-pass slopes, fixed section banks,
// and the texts of the filter types.
//
// A section keeps its design inputs and five coefficients normalised by a0, in the order b0, b2,
// -a2, b1, -a1 that the hand-written section routines take. Its difference equation is
//   y(n) = b0 x(n) + b1 x(n-1) + b2 x(n-2) + negA1 y(n-1) + negA2 y(n-2).
// Every designed coefficient carries Epsilon, so that a silent input never drives the recursion into
// denormal numbers. A section is plain data: its owner serialises design and use, and changeCounter
// tells a processing state that the coefficients were redesigned.

#include <cstdint>

#include "core/text/NString.h"

namespace NAudioFilters {

enum FilterType : int32_t {
    Peak = 0,
    LowShelf = 1,
    HighShelf = 2,
    LowPass = 3,    // second order, 12 dB/oct
    HighPass = 4,   // second order, 12 dB/oct
    LowPass6 = 5,   // one pole, 6 dB/oct
    HighPass6 = 6,  // one pole, 6 dB/oct
    BandPass = 7,   // constant 0 dB peak gain
    Notch = 8,
    AllPass = 9,    // second order
    AllPass6 = 10,  // first order
    FilterTypeCount = 11,
};

// The single-precision 1e-15 widened to double.
inline constexpr double Epsilon = 1.0000000036274937e-15;

struct Biquad {
    double cosW0 = 1.0;  // cos(w0), w0 = 2 pi frequency / sampleRate
    double alpha = 0.0;  // sin(w0) / (2 q)
    int32_t changeCounter = 0;
    int32_t type = Peak;
    double gain = 0.0;  // dB; informational, the design takes the linear A
    double frequency = 1000.0;
    double sampleRate = 44100.0;
    double q = 0.7071067811865476;
    // A pass-through until designed.
    double b0 = 1.0;
    double b2 = 0.0;
    double negA2 = 0.0;
    double b1 = 0.0;
    double negA1 = 0.0;

    // Stores type, frequency, sampleRate and q and designs the section. The one-pole types (LowPass6,
    // HighPass6, AllPass6) are designed here and ignore gain and q; every other type goes through
    // ComputeCoefficients with A = 10^(gain / 40). Throws NException "Invalid filter type." (code 2)
    // for a type outside 0..10, leaving the coefficients as they were.
    void Set(int32_t type, double gain, double frequency, double sampleRate, double q);

    // Designs from cosW0, alpha and type, which the caller has set, with the linear amplitude A (1 for
    // the types without gain); increments changeCounter. Only the second-order types 0 to 4 and 7 to 9
    // are known here: any other throws NException "Invalid filter type." (code 2) before anything is
    // written.
    void ComputeCoefficients(double A);

    // Makes the section pass its input unchanged (b0 = 1, all else 0) and increments changeCounter.
    void SetPassThrough();

    // The six taps a vector library filter state takes for this section: b0, b1, b2, a0 = 1, a1, a2.
    void GetStateTaps(double* taps) const noexcept {
        taps[0] = b0;
        taps[1] = b1;
        taps[2] = b2;
        taps[3] = 1.0;
        taps[4] = -negA1;
        taps[5] = -negA2;
    }
};

inline constexpr int32_t MaxCascadeSections = 10;

// Up to ten sections applied one after the other.
struct BiquadCascade {
    Biquad sections[MaxCascadeSections];
    int32_t count = 1;

    // Butterworth high-pass (low-pass) of the slope slopeIndex: 0 is one first-order section
    // (6 dB/oct), k = 1..10 is 12 k dB/oct from the k sections of ButterworthQTable row k. Sections
    // beyond count keep their old contents. A slope index outside 0..10 is limited into it, since
    // it would otherwise read past the end of the table.
    void DesignHighPass(double frequency, double sampleRate, int32_t slopeIndex);
    void DesignLowPass(double frequency, double sampleRate, int32_t slopeIndex);
};

inline constexpr int32_t MaxSlopeIndex = 10;

// One row of a fixed section bank.
struct SectionBankRow {
    double q;
    int32_t type;
    double log10Frequency;
    double gain;  // dB
};

// A fixed bank of sections followed by the number of them in use.
template <int32_t N>
struct BiquadBank {
    Biquad sections[N];
    int32_t count = N;
};

// Designs count sections from the rows of table; a row whose frequency lies above half the sample rate
// becomes a pass-through.
void DesignSectionBank(Biquad* sections, int32_t count, double sampleRate, const SectionBankRow* table);

// Designs every section of bank in use from its row of table.
template <int32_t N>
void DesignSectionBank(BiquadBank<N>& bank, double sampleRate, const SectionBankRow* table) {
    DesignSectionBank(bank.sections, bank.count < N ? bank.count : N, sampleRate, table);
}

// The phase-splitting all-pass bank: four filters of two sections each, filter i being sections 2i
// and 2i + 1. Row r holds eight (frequency in Hz, Q) pairs; pair i feeds section 2i and pair i + 4
// section 2i + 1. The side chains use row 0.
inline constexpr int32_t AllPassBankRows = 4;
inline constexpr int32_t AllPassBankSections = 8;
extern const double AllPassBankTable[AllPassBankRows][AllPassBankSections][2];

// Designs the eight sections of bank (type AllPass, gain 0) from row of AllPassBankTable for sampleRate.
// A section whose frequency is not below half the sample rate passes its input unchanged (its design
// there would be unstable). A row outside 0..3 leaves the bank as it is: it would read past the table.
void SetupAllPassFilterBank(Biquad* bank, double sampleRate, int32_t row);

// The text of a type as settings store it: "Peak", "LowShelf", ... "Notch", "AllPass" for both 9 and
// 10; the empty text outside 0..10.
NString GetFilterTypeText(int32_t type);
// The type of a text, ignoring letter case; an empty or unknown text gives 0 (Peak), "AllPass" 9.
int32_t ParseFilterType(const NString& text);

// The display name of a type ("Peak", "Low-shelf", "High-pass", ...); for the types with a slope
// (3 to 6, 9, 10) the name, the separator and the slope, "Low-pass (12 dB/oct)" with a space for
// separator: the slope is stages x 12 for types 3, 4, 9 and stages x 6 for types 5, 6, 10. The
// empty text outside 0..10.
NString FormatFilterName(int32_t type, int32_t stages, const NString& separator);

}  // namespace NAudioFilters

// Row r - 1 describes a Butterworth filter of order 2r as r second-order sections: its section count
// r and the Q of each section, largest first, rounded to ten decimals; the rest of the row is 0.
struct ButterworthQRow {
    int32_t count;
    double q[NAudioFilters::MaxCascadeSections];
};
extern const ButterworthQRow ButterworthQTable[NAudioFilters::MaxCascadeSections];
