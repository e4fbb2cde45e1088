#include "audio/filters/NAudioFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "core/NException.h"

namespace {

#include "audio/filters/testdata/ButterworthFixtures.inc"

using namespace NAudioFilters;
using Complex = std::complex<double>;

constexpr double FilterPi = 3.14159265358979323846;

Complex SectionResponse(const Biquad& s, double f) {
    const double w = 2.0 * FilterPi * f / s.sampleRate;
    const Complex z1 = std::polar(1.0, -w);
    const Complex z2 = std::polar(1.0, -2.0 * w);
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.negA1 * z1 - s.negA2 * z2);
}

// The analogue prototypes of the second-order types at the prewarped frequency: the bilinear transform
// with s = j tan(w/2) / tan(w0/2) maps them exactly onto the digital sections.
Complex PrototypeResponse(int32_t type, double gainDb, double f0, double fs, double q, double f) {
    const Complex s(0.0, std::tan(FilterPi * f / fs) / std::tan(FilterPi * f0 / fs));
    const double A = std::pow(10.0, gainDb / 40.0);
    const Complex d = s * s + s / q + 1.0;
    switch (type) {
    case Peak: return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
    case LowShelf: return A * (s * s + (std::sqrt(A) / q) * s + A) / (A * s * s + (std::sqrt(A) / q) * s + 1.0);
    case HighShelf: return A * (A * s * s + (std::sqrt(A) / q) * s + 1.0) / (s * s + (std::sqrt(A) / q) * s + A);
    case LowPass: return 1.0 / d;
    case HighPass: return s * s / d;
    case BandPass: return (s / q) / d;
    case Notch: return (s * s + 1.0) / d;
    case AllPass: return (s * s - s / q + 1.0) / d;
    }
    return 0.0;
}

TEST(Biquad, SecondOrderTypesMatchTheirPrototypesInMagnitudeAndPhase) {
    const int32_t types[] = {Peak, LowShelf, HighShelf, LowPass, HighPass, BandPass, Notch, AllPass};
    const double gains[] = {-18.0, -3.0, 0.0, 6.0, 24.0};
    const double qs[] = {0.05, 0.7071, 2.0, 20.0};
    const double centres[] = {30.0, 1000.0, 15000.0};
    const double probes[] = {0.1, 0.5, 0.97, 1.03, 2.0, 8.0};
    const double fs = 48000.0;
    for (int32_t type : types) {
        for (double gain : gains) {
            for (double q : qs) {
                for (double f0 : centres) {
                    Biquad b;
                    b.Set(type, gain, f0, fs, q);
                    for (double m : probes) {
                        const double f = std::min(f0 * m, fs * 0.45);
                        const Complex want = PrototypeResponse(type, gain, f0, fs, q, f);
                        const Complex got = SectionResponse(b, f);
                        SCOPED_TRACE(testing::Message() << "type " << type << " gain " << gain << " q " << q << " f0 "
                                                        << f0 << " f " << f);
                        const double wantMag = std::abs(want);
                        ASSERT_NEAR(std::abs(got), wantMag, 1e-7 * (1.0 + wantMag));
                        if (wantMag > 1e-4) {
                            ASSERT_NEAR(std::arg(got / want), 0.0, 1e-6);
                        }
                    }
                }
            }
        }
    }
}

TEST(Biquad, OnePoleTypesFollowTheirClosedForms) {
    const double fs = 44100.0;
    for (double fc : {20.0, 440.0, 9000.0}) {
        const double p = std::exp(-2.0 * FilterPi * fc / fs);
        for (int32_t type : {LowPass6, HighPass6, AllPass6}) {
            Biquad a, b;
            a.Set(type, 0.0, fc, fs, 0.7);
            b.Set(type, 12.0, fc, fs, 5.0);  // gain and q play no part
            EXPECT_EQ(0, std::memcmp(&a.b0, &b.b0, 5 * sizeof(double)));
            EXPECT_EQ(a.b2, 0.0);
            EXPECT_EQ(a.negA2, 0.0);
            for (double f : {1.0, fc, 3.0 * fc, fs * 0.4}) {
                const Complex z1 = std::polar(1.0, -2.0 * FilterPi * f / fs);
                Complex want;
                if (type == LowPass6) want = (1.0 - p) / (1.0 - p * z1);
                if (type == HighPass6) want = 0.5 * (1.0 + p) * (1.0 - z1) / (1.0 - p * z1);
                if (type == AllPass6) want = (p - z1) / (1.0 - p * z1);
                const Complex got = SectionResponse(a, f);
                EXPECT_NEAR(got.real(), want.real(), 1e-9) << type << " " << fc << " " << f;
                EXPECT_NEAR(got.imag(), want.imag(), 1e-9) << type << " " << fc << " " << f;
            }
        }
    }
}

TEST(Biquad, EpsilonTermsAndCounters) {
    Biquad flat;
    flat.Set(Peak, 0.0, 1000.0, 48000.0, 0.7071);
    EXPECT_EQ(flat.b0, 1.0 + Epsilon);
    EXPECT_DOUBLE_EQ(flat.b1, -flat.negA1 + 2.0 * Epsilon);
    EXPECT_DOUBLE_EQ(flat.b2, -flat.negA2 + 2.0 * Epsilon);
    EXPECT_EQ(flat.changeCounter, 1);

    Biquad bp;
    bp.Set(BandPass, 0.0, 1000.0, 48000.0, 1.0);
    EXPECT_EQ(bp.b1, Epsilon);
    EXPECT_NEAR(bp.b2, -bp.b0 + 2.0 * Epsilon, 1e-17);

    Biquad allPass;
    allPass.Set(AllPass6, 0.0, 1000.0, 48000.0, 1.0);
    uint64_t bits;
    std::memcpy(&bits, &allPass.b1, 8);
    EXPECT_EQ(bits, 0xBFEFFFFFFFFFFFF7u);

    Biquad twice;
    twice.Set(LowPass6, 0.0, 1000.0, 48000.0, 1.0);
    twice.Set(LowPass, 0.0, 1000.0, 48000.0, 1.0);
    EXPECT_EQ(twice.changeCounter, 2);
}

TEST(Biquad, UnknownTypesThrowAndLeaveTheSection) {
    Biquad b;
    b.Set(Peak, 6.0, 1000.0, 48000.0, 1.0);
    const Biquad before = b;
    b.type = LowPass6;  // designed by Set only
    try {
        b.ComputeCoefficients(1.0);
        FAIL() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), 2);
        EXPECT_EQ(e.Message().Compare(NString("Invalid filter type.")), 0);
    }
    EXPECT_EQ(0, std::memcmp(&b.b0, &before.b0, 5 * sizeof(double)));
    EXPECT_EQ(b.changeCounter, before.changeCounter);
    for (int32_t type : {-1, 11, 1000}) {
        Biquad c;
        EXPECT_THROW(c.Set(type, 0.0, 1000.0, 48000.0, 1.0), NException);
        EXPECT_EQ(c.changeCounter, 0);
        EXPECT_EQ(c.b0, 1.0);
    }
}

TEST(BiquadCascade, ButterworthCascadesMatchScipy) {
    for (const ButterworthFixture& fx : ButterworthFixtures) {
        BiquadCascade c;
        if (fx.lowPass) {
            c.DesignLowPass(fx.frequency, fx.sampleRate, fx.slopeIndex);
        } else {
            c.DesignHighPass(fx.frequency, fx.sampleRate, fx.slopeIndex);
        }
        ASSERT_EQ(c.count, fx.slopeIndex);
        for (int i = 0; i < 7; ++i) {
            Complex h = 1.0;
            for (int32_t s = 0; s < c.count; ++s) h *= SectionResponse(c.sections[s], fx.probe[i]);
            EXPECT_NEAR(20.0 * std::log10(std::abs(h)), fx.magnitudeDb[i], 1e-6) << fx.frequency << " " << i;
            EXPECT_NEAR(std::arg(h * std::polar(1.0, -fx.phase[i])), 0.0, 1e-6) << fx.frequency << " " << i;
        }
    }
}

TEST(BiquadCascade, SlopeIndexZeroAndTableRows) {
    BiquadCascade c;
    c.DesignHighPass(100.0, 48000.0, 0);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.sections[0].type, HighPass6);

    c.DesignHighPass(100.0, 48000.0, 4);
    ASSERT_EQ(c.count, 4);
    const double q[] = {2.5629154477, 0.8999762231, 0.6013448869, 0.5097955791};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.sections[i].type, HighPass);
        EXPECT_EQ(c.sections[i].q, q[i]);
    }
    // Hostile slope indices are limited to the table.
    c.DesignLowPass(100.0, 48000.0, 99);
    EXPECT_EQ(c.count, 10);
    c.DesignLowPass(100.0, 48000.0, -3);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.sections[0].type, LowPass6);
    // Every row is the Butterworth set 1 / (2 cos((2m - 1) pi / 4r)), largest first, to ten decimals.
    for (int r = 1; r <= 10; ++r) {
        ASSERT_EQ(ButterworthQTable[r - 1].count, r);
        for (int i = 0; i < 10; ++i) {
            const int m = r - i;
            const double want = m >= 1 ? 1.0 / (2.0 * std::cos((2 * m - 1) * FilterPi / (4 * r))) : 0.0;
            EXPECT_NEAR(ButterworthQTable[r - 1].q[i], want, 5.1e-11) << r << " " << i;
        }
    }
}

TEST(SectionBank, RowsAboveNyquistPassThrough) {
    const SectionBankRow rows[2] = {{0.7071, Peak, 3.0, 6.0}, {1.0, LowShelf, std::log10(30000.0), 3.0}};
    Biquad bank[2];
    DesignSectionBank(bank, 2, 96000.0, rows);
    EXPECT_EQ(bank[1].type, LowShelf);
    EXPECT_NEAR(20.0 * std::log10(std::abs(SectionResponse(bank[0], 1000.0))), 6.0, 1e-9);
    DesignSectionBank(bank, 2, 44100.0, rows);
    EXPECT_EQ(bank[1].b0, 1.0);
    EXPECT_EQ(bank[1].b1 + bank[1].b2 + bank[1].negA1 + bank[1].negA2, 0.0);
    EXPECT_EQ(bank[1].changeCounter, 2);

    // A bank record designs the sections its count holds and leaves the rest.
    BiquadBank<3> record;
    record.count = 2;
    DesignSectionBank(record, 96000.0, rows);
    EXPECT_EQ(record.sections[0].changeCounter, 1);
    EXPECT_EQ(record.sections[1].type, LowShelf);
    EXPECT_EQ(record.sections[2].changeCounter, 0);
}

TEST(AllPassFilterBank, SectionsFollowTheTableAndPassAllFrequencies) {
    Biquad bank[AllPassBankSections];
    SetupAllPassFilterBank(bank, 44100.0, 0);
    const struct {
        int32_t section;
        double frequency, q;
    } cases[] = {{0, 11629.519168, 0.089854}, {1, 14284.124297, 0.186869}, {7, 222.787805, 0.342432}};
    for (const auto& c : cases) {
        EXPECT_EQ(bank[c.section].frequency, c.frequency) << c.section;
        EXPECT_EQ(bank[c.section].q, c.q) << c.section;
    }
    for (int32_t i = 0; i < AllPassBankSections; ++i) {
        const Biquad& s = bank[i];
        EXPECT_EQ(s.type, AllPass);
        EXPECT_EQ(s.gain, 0.0);
        EXPECT_EQ(s.sampleRate, 44100.0);
        // The textbook all-pass: b0 = a2 = (1 - alpha) / (1 + alpha), b1 = a1 = -2 cos(w0) / (1 + alpha).
        const double w0 = 2.0 * FilterPi * s.frequency / 44100.0;
        const double alpha = std::sin(w0) / (2.0 * s.q);
        const double b0 = (1.0 - alpha) / (1.0 + alpha), b1 = -2.0 * std::cos(w0) / (1.0 + alpha);
        EXPECT_NEAR(s.b0, b0, 1e-12) << i;
        EXPECT_NEAR(s.b1, b1, 1e-12) << i;
        EXPECT_NEAR(s.b2, 1.0, 1e-12) << i;
        EXPECT_NEAR(s.negA1, -b1, 1e-12) << i;
        EXPECT_NEAR(s.negA2, -b0, 1e-12) << i;
        for (double f : {20.0, 1000.0, 15000.0}) EXPECT_NEAR(std::abs(SectionResponse(s, f)), 1.0, 1e-9) << i;
    }
    // At 22050 Hz the sections from 11025 Hz up pass through; a row outside the table changes nothing.
    SetupAllPassFilterBank(bank, 22050.0, 3);
    EXPECT_EQ(bank[3].b0, 1.0);  // pair 5, 18558 Hz
    EXPECT_EQ(bank[3].negA1, 0.0);
    EXPECT_NE(bank[0].b0, 1.0);  // pair 0, 3842 Hz
    const Biquad before = bank[0];
    SetupAllPassFilterBank(bank, 48000.0, 4);
    SetupAllPassFilterBank(bank, 48000.0, -1);
    EXPECT_EQ(bank[0].sampleRate, before.sampleRate);
}

TEST(FilterTypeText, NamesAndParsing) {
    const struct {
        const char* text;
        int32_t type;
    } cases[] = {{"Peak", 0},  {"lowshelf", 1}, {"HIGHSHELF", 2}, {"lowpass", 3}, {"HighPass6", 6},
                 {"Notch", 8}, {"AllPass", 9},  {"", 0},          {"bogus", 0},   {"Peak ", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseFilterType(NString(c.text)), c.type) << c.text;
    for (int32_t t = 0; t < 10; ++t) EXPECT_EQ(ParseFilterType(GetFilterTypeText(t)), t);
    EXPECT_EQ(GetFilterTypeText(10).Compare(NString("AllPass")), 0);
    EXPECT_EQ(GetFilterTypeText(11).Length(), 0);

    EXPECT_EQ(FormatFilterName(0, 1, NString(" ")).Compare(NString("Peak")), 0);
    EXPECT_EQ(FormatFilterName(1, 3, NString(" ")).Compare(NString("Low-shelf")), 0);
    EXPECT_EQ(FormatFilterName(3, 1, NString(" ")).Compare(NString("Low-pass (12 dB/oct)")), 0);
    EXPECT_EQ(FormatFilterName(6, 1, NString(" ")).Compare(NString("High-pass (6 dB/oct)")), 0);
    EXPECT_EQ(FormatFilterName(4, 3, NString("\n")).Compare(NString("High-pass\n(36 dB/oct)")), 0);
    EXPECT_EQ(FormatFilterName(10, 2, NString(" ")).Compare(NString("All-pass (12 dB/oct)")), 0);
    EXPECT_EQ(FormatFilterName(-1, 1, NString(" ")).Length(), 0);
}

}  // namespace
