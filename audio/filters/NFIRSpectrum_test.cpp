#include "audio/filters/NFIRSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;
constexpr double FirPi = 3.14159265358979323846;

// Bin k of the N-point DFT of x (x.size() <= N, zero beyond), in double precision.
Complex Dft(const std::vector<double>& x, int32_t n, int32_t k) {
    Complex sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += x[i] * std::polar(1.0, -2.0 * FirPi * static_cast<double>((static_cast<int64_t>(k) * i) % n) / n);
    }
    return sum;
}

// Bin k of a packed spectrum.
Complex Bin(const float* packed, int32_t n, int32_t k) {
    if (k == 0) return packed[0];
    if (k == n / 2) return packed[1];
    return {packed[2 * k], packed[2 * k + 1]};
}

template <class Record>
std::vector<double> RandomTaps(Record& record, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<double> taps;
    for (float& t : record.taps) {
        t = value(rng);
        taps.push_back(t);
    }
    return taps;
}

template <class Record>
void ExpectSpectrumOf(const Record& record, const std::vector<Complex>& expected, double tolerance) {
    for (int32_t k = 0; k <= Record::size / 2; ++k) {
        const Complex got = Bin(record.spectrum.data(), Record::size, k);
        ASSERT_NEAR(got.real(), expected[k].real(), tolerance) << "bin " << k;
        ASSERT_NEAR(got.imag(), expected[k].imag(), tolerance) << "bin " << k;
    }
}

template <class Record, class Compute>
void CheckZeroPadded(Compute compute, int32_t order) {
    auto record = std::make_unique<Record>();
    EXPECT_EQ(record->fftSize, 0);
    const std::vector<double> taps = RandomTaps(*record, 7);
    // Whatever the spectrum held before, the padding is zero.
    record->spectrum.fill(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(compute(*record));
    EXPECT_EQ(record->fftSize, Record::size);
    EXPECT_EQ(record->fftOrder, order);
    EXPECT_EQ(record->scale, 1.0f / Record::size);
    std::vector<Complex> expected;
    for (int32_t k = 0; k <= Record::size / 2; ++k) expected.push_back(Dft(taps, Record::size, k));
    ExpectSpectrumOf(*record, expected, 2e-4);
    // A second transform reuses the set-up and gives the same values.
    const auto first = record->spectrum;
    ASSERT_TRUE(compute(*record));
    EXPECT_EQ(record->spectrum, first);
}

TEST(NFIRSpectrum, ZeroPaddedSpectrumOfBothFormsMatchesTheDft) {
    CheckZeroPadded<NFIRSpectrum>(ComputeZeroPaddedSpectrum, 12);
    CheckZeroPadded<NFIRSpectrum1024>(ComputeZeroPaddedSpectrum1024, 10);
}

TEST(NFIRSpectrum, ComplementProductMultipliesByTheComplementsSpectrum) {
    auto target = std::make_unique<NFIRSpectrum>();
    auto source = std::make_unique<NFIRSpectrum>();
    const std::vector<double> targetTaps = RandomTaps(*target, 11);
    std::vector<double> sourceTaps = RandomTaps(*source, 12);
    for (double& t : sourceTaps) t *= 0.01;
    for (size_t i = 0; i < sourceTaps.size(); ++i) source->taps[i] = static_cast<float>(sourceTaps[i]);
    source->length = 2047;
    ASSERT_TRUE(ComputeZeroPaddedSpectrum(*target));
    ASSERT_TRUE(MultiplyByComplementSpectrum(*target, *source));
    std::vector<double> complement(sourceTaps.size());
    for (size_t i = 0; i < complement.size(); ++i) complement[i] = -static_cast<double>(source->taps[i]);
    complement[1023] += 1.0;
    std::vector<Complex> expected;
    for (int32_t k = 0; k <= 2048; ++k) expected.push_back(Dft(targetTaps, 4096, k) * Dft(complement, 4096, k));
    ExpectSpectrumOf(*target, expected, 5e-4);
}

TEST(NFIRSpectrum, ComplementOfSilentTapsIsAPureDelayOfHalfTheLength) {
    auto target = std::make_unique<NFIRSpectrum>();
    auto source = std::make_unique<NFIRSpectrum>();
    const std::vector<double> targetTaps = RandomTaps(*target, 3);
    source->length = 301;  // centre tap 150
    ASSERT_TRUE(ComputeZeroPaddedSpectrum(*target));
    ASSERT_TRUE(MultiplyByComplementSpectrum(*target, *source));
    std::vector<Complex> expected;
    for (int32_t k = 0; k <= 2048; ++k) {
        expected.push_back(Dft(targetTaps, 4096, k) * std::polar(1.0, -2.0 * FirPi * ((150 * k) % 4096) / 4096.0));
    }
    ExpectSpectrumOf(*target, expected, 2e-4);
}

TEST(NFIRSpectrum, ComplementWithItsCentreOutsideTheTapsLeavesTheTargetAlone) {
    auto target = std::make_unique<NFIRSpectrum>();
    auto source = std::make_unique<NFIRSpectrum>();
    RandomTaps(*target, 5);
    ASSERT_TRUE(ComputeZeroPaddedSpectrum(*target));
    const auto before = target->spectrum;
    for (int32_t length : {-2, 4098, std::numeric_limits<int32_t>::max()}) {
        source->length = length;
        EXPECT_FALSE(MultiplyByComplementSpectrum(*target, *source)) << length;
        EXPECT_EQ(target->spectrum, before) << length;
    }
}

}  // namespace
