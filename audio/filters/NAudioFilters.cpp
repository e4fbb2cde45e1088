#include "audio/filters/NAudioFilters.h"

#include <cmath>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"

const ButterworthQRow ButterworthQTable[NAudioFilters::MaxCascadeSections] = {
    {1, {0.7071067812}},
    {2, {1.3065629649, 0.5411961001}},
    {3, {1.9318516526, 0.7071067812, 0.5176380902}},
    {4, {2.5629154477, 0.8999762231, 0.6013448869, 0.5097955791}},
    {5, {3.1962266107, 1.1013446323, 0.7071067812, 0.5611631188, 0.5062325629}},
    {6, {3.8306487878, 1.3065629649, 0.8213398159, 0.6302362070, 0.5411961001, 0.5043144803}},
    {7, {4.4657021352, 1.5138713215, 0.9397929600, 0.7071067812, 0.5905110548, 0.5297264863, 0.5031637883}},
    {8,
     {5.1011486187, 1.7224470982, 1.0606776860, 0.7881546235, 0.6468217834, 0.5669440348, 0.5224986149, 0.5024192862}},
    {9,
     {5.7368566228, 1.9318516526, 1.1831007916, 0.8717233978, 0.7071067812, 0.6103872944, 0.5516889595, 0.5176380902,
      0.5019099188}},
    {10,
     {6.3727474216, 2.1418287849, 1.3065629649, 0.9569404277, 0.7698845216, 0.6575434999, 0.5864138483, 0.5411961001,
      0.5142075968, 0.5015460992}},
};

namespace NAudioFilters {

namespace {

constexpr double TwoPi = 6.283185307179586;

[[noreturn]] void ThrowInvalidFilterType() {
    throw NException(NString(), NString("Invalid filter type."), NException::InvalidArgument);
}

const char* const TypeTexts[FilterTypeCount] = {"Peak",      "LowShelf", "HighShelf", "LowPass", "HighPass", "LowPass6",
                                                "HighPass6", "BandPass", "Notch",     "AllPass", "AllPass"};

const char* const DisplayNames[FilterTypeCount] = {"Peak",      "Low-shelf", "High-shelf", "Low-pass",
                                                   "High-pass", "Low-pass",  "High-pass",  "Band-pass",
                                                   "Notch",     "All-pass",  "All-pass"};

// dB/oct of one stage of the types with a slope; 0 for the others.
const int32_t StageSlopes[FilterTypeCount] = {0, 0, 0, 12, 12, 6, 6, 0, 0, 12, 6};

void DesignButterworth(BiquadCascade& cascade, double frequency, double sampleRate, int32_t slopeIndex,
                       int32_t onePoleType, int32_t sectionType) {
    if (slopeIndex < 0) slopeIndex = 0;
    if (slopeIndex > MaxSlopeIndex) slopeIndex = MaxSlopeIndex;
    if (slopeIndex == 0) {
        cascade.sections[0].Set(onePoleType, 0.0, frequency, sampleRate, 0.7071067811865476);
        cascade.count = 1;
        return;
    }
    const ButterworthQRow& row = ButterworthQTable[slopeIndex - 1];
    const double w0 = TwoPi * frequency / sampleRate;
    const double c = std::cos(w0);
    const double s = std::sin(w0);
    for (int32_t i = 0; i < row.count; ++i) {
        Biquad& section = cascade.sections[i];
        section.type = sectionType;
        section.gain = 0.0;
        section.frequency = frequency;
        section.sampleRate = sampleRate;
        section.q = row.q[i];
        section.cosW0 = c;
        section.alpha = s / (2.0 * row.q[i]);
        section.ComputeCoefficients(1.0);
    }
    cascade.count = row.count;
}

}  // namespace

void Biquad::Set(int32_t newType, double newGain, double newFrequency, double newSampleRate, double newQ) {
    // Refused before anything is stored: a section that kept a type naming no design beside its old
    // coefficients would throw again at every later redesign from its record.
    if (newType < 0 || newType >= FilterTypeCount) ThrowInvalidFilterType();
    type = newType;
    frequency = newFrequency;
    sampleRate = newSampleRate;
    q = newQ;
    const double w0 = newFrequency * TwoPi / newSampleRate;
    if (newType == LowPass6 || newType == HighPass6 || newType == AllPass6) {
        const double p = std::exp(-w0);
        if (newType == LowPass6) {
            b0 = 1.0 - p + Epsilon;
            b1 = 0.0;
        } else if (newType == HighPass6) {
            const double h = (1.0 + p) * 0.5;
            b0 = h + Epsilon;
            b1 = Epsilon - h;
        } else {
            b0 = p + Epsilon;
            b1 = Epsilon - 1.0;
        }
        b2 = 0.0;
        negA1 = p + Epsilon;
        negA2 = 0.0;
        ++changeCounter;
        return;
    }
    cosW0 = std::cos(w0);
    alpha = std::sin(w0) / (2.0 * newQ);
    gain = newGain;
    ComputeCoefficients(std::pow(10.0, newGain * 0.5 * 0.05));
}

void Biquad::ComputeCoefficients(double A) {
    const double c = cosW0;
    const double a = alpha;
    double rb0, rb1, rb2, ra0, ra1, ra2;
    switch (type) {
    case Peak:
        rb0 = 1.0 + a * A;
        rb1 = -2.0 * c;
        rb2 = 1.0 - a * A;
        ra0 = 1.0 + a / A;
        ra1 = -2.0 * c;
        ra2 = 1.0 - a / A;
        break;
    case LowShelf: {
        const double s = 2.0 * std::sqrt(A) * a;
        rb0 = A * ((A + 1.0) - (A - 1.0) * c + s);
        rb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
        rb2 = A * ((A + 1.0) - (A - 1.0) * c - s);
        ra0 = (A + 1.0) + (A - 1.0) * c + s;
        ra1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
        ra2 = (A + 1.0) + (A - 1.0) * c - s;
        break;
    }
    case HighShelf: {
        const double s = 2.0 * std::sqrt(A) * a;
        rb0 = A * ((A + 1.0) + (A - 1.0) * c + s);
        rb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
        rb2 = A * ((A + 1.0) + (A - 1.0) * c - s);
        ra0 = (A + 1.0) - (A - 1.0) * c + s;
        ra1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
        ra2 = (A + 1.0) - (A - 1.0) * c - s;
        break;
    }
    case LowPass:
    case HighPass:
    case BandPass:
    case Notch:
    case AllPass:
        ra0 = 1.0 + a;
        ra1 = -2.0 * c;
        ra2 = 1.0 - a;
        if (type == LowPass) {
            rb0 = (1.0 - c) * 0.5;
            rb1 = 1.0 - c;
            rb2 = (1.0 - c) * 0.5;
        } else if (type == HighPass) {
            rb0 = (1.0 + c) * 0.5;
            rb1 = -(1.0 + c);
            rb2 = (1.0 + c) * 0.5;
        } else if (type == BandPass) {
            rb0 = a;
            rb1 = 0.0;
            rb2 = -a;
        } else if (type == Notch) {
            rb0 = 1.0;
            rb1 = -2.0 * c;
            rb2 = 1.0;
        } else {
            rb0 = 1.0 - a;
            rb1 = -2.0 * c;
            rb2 = 1.0 + a;
        }
        break;
    default: ThrowInvalidFilterType();
    }
    ++changeCounter;
    const double g = 1.0 / ra0;
    b0 = g * rb0 + Epsilon;
    b1 = g * rb1 + Epsilon;
    b2 = g * rb2 + Epsilon;
    negA1 = -(g * ra1) + Epsilon;
    negA2 = -(g * ra2) + Epsilon;
}

void Biquad::SetPassThrough() {
    b0 = 1.0;
    b1 = 0.0;
    b2 = 0.0;
    negA1 = 0.0;
    negA2 = 0.0;
    ++changeCounter;
}

void BiquadCascade::DesignHighPass(double frequency, double sampleRate, int32_t slopeIndex) {
    DesignButterworth(*this, frequency, sampleRate, slopeIndex, HighPass6, HighPass);
}

void BiquadCascade::DesignLowPass(double frequency, double sampleRate, int32_t slopeIndex) {
    DesignButterworth(*this, frequency, sampleRate, slopeIndex, LowPass6, LowPass);
}

void DesignSectionBank(Biquad* sections, int32_t count, double sampleRate, const SectionBankRow* table) {
    for (int32_t i = 0; i < count; ++i) {
        const double f = std::pow(10.0, table[i].log10Frequency);
        if (f > sampleRate * 0.5) {
            sections[i].SetPassThrough();
        } else {
            sections[i].Set(table[i].type, table[i].gain, f, sampleRate, table[i].q);
        }
    }
}

const double AllPassBankTable[AllPassBankRows][AllPassBankSections][2] = {
    {{11629.519168, 0.089854},
     {13678.52373, 0.282245},
     {10391.091572, 0.365443},
     {72.411621, 0.289566},
     {14284.124297, 0.186869},
     {16529.744963, 0.106929},
     {15265.468762, 0.432385},
     {222.787805, 0.342432}},
    {{3653.41648, 0.581283},
     {14245.116716, 0.410442},
     {90.659485, 0.26767},
     {3269.131597, 0.781633},
     {5442.672761, 0.558864},
     {18588.652068, 0.356319},
     {313.151032, 0.308785},
     {3217.662235, 0.936966}},
    {{3586.494248, 0.576997},
     {13956.144219, 0.407778},
     {88.003961, 0.278659},
     {3450.337761, 0.764502},
     {5114.922844, 0.549216},
     {18717.670741, 0.344937},
     {296.397423, 0.332946},
     {3492.548474, 0.966604}},
    {{3841.563842, 0.573919},
     {13864.172427, 0.427956},
     {202.512405, 0.237361},
     {3045.122682, 0.791918},
     {4423.872157, 0.555974},
     {18558.467804, 0.348683},
     {592.129864, 0.440726},
     {3797.800371, 0.986079}},
};

void SetupAllPassFilterBank(Biquad* bank, double sampleRate, int32_t row) {
    // A row outside the table would design the bank from whatever memory follows it.
    if (row < 0 || row >= AllPassBankRows) return;
    constexpr double twoPi = 6.283185307179586;
    for (int32_t i = 0; i < AllPassBankSections / 2; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            const double* pair = AllPassBankTable[row][i + 4 * j];
            Biquad& s = bank[2 * i + j];
            s.frequency = pair[0];
            s.q = pair[1];
            s.sampleRate = sampleRate;
            s.type = AllPass;
            s.gain = 0.0;
            if (!(pair[0] < sampleRate * 0.5)) {
                s.SetPassThrough();
                continue;
            }
            const double w0 = pair[0] * twoPi / sampleRate;
            s.cosW0 = std::cos(w0);
            s.alpha = std::sin(w0) / (pair[1] * 2.0);
            s.ComputeCoefficients(1.0);
        }
    }
}

NString GetFilterTypeText(int32_t type) {
    if (type < 0 || type >= FilterTypeCount) return NString();
    return NString(TypeTexts[type]);
}

int32_t ParseFilterType(const NString& text) {
    if (text.Length() == 0) return Peak;
    // The first match wins, so "AllPass" reads as the second-order all-pass.
    for (int32_t i = 0; i < FilterTypeCount; ++i) {
        if (text.CompareNoCase(NString(TypeTexts[i])) == 0) return i;
    }
    return Peak;
}

NString FormatFilterName(int32_t type, int32_t stages, const NString& separator) {
    if (type < 0 || type >= FilterTypeCount) return NString();
    if (StageSlopes[type] == 0) return NString(DisplayNames[type]);
    return NFormatter("{0}{2}({1} dB/oct)")
        .AddText(DisplayNames[type])
        .AddInteger(static_cast<int64_t>(stages) * StageSlopes[type])
        .AddString(separator)
        .GetResult();
}

}  // namespace NAudioFilters
