#include "effect/NCrossover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/filters/NFIRSpectrum.h"
#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"

namespace {

#include "effect/testdata/CrossoverFixtures.inc"

const double DefaultFrequencies[7][5] = {{},
                                         {},
                                         {1000.0},
                                         {200.0, 2000.0},
                                         {200.0, 1000.0, 5000.0},
                                         {100.0, 500.0, 2000.0, 8000.0},
                                         {100.0, 300.0, 1000.0, 3000.0, 8000.0}};

// The same noise the fixture script feeds the linear-phase crossover.
std::vector<float> Noise(int32_t n) {
    std::vector<float> out(n);
    uint32_t seed = 1;
    for (float& v : out) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>((seed >> 8) / 16777216.0 - 0.5);
    }
    return out;
}

TEST(CrossoverNames, NamesAndParsing) {
    const char* const names[] = {"12dB/oct", "24dB/oct", "48dB/oct", "72dB/oct", "96dB/oct", "120dB/oct"};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(NAudioFilters::GetCrossoverTypeName(i) == NString(names[i]));
        EXPECT_EQ(NAudioFilters::ParseCrossoverTypeName(names[i]), i);
    }
    EXPECT_EQ(NAudioFilters::GetCrossoverTypeName(6).Length(), 0);
    EXPECT_EQ(NAudioFilters::GetCrossoverTypeName(-1).Length(), 0);
    EXPECT_EQ(NAudioFilters::ParseCrossoverTypeName("96DB/OCT"), 4);
    EXPECT_EQ(NAudioFilters::ParseCrossoverTypeName(""), 0);
    EXPECT_EQ(NAudioFilters::ParseCrossoverTypeName("96dB"), 0);

    // The editor's slope value: bound to the setting, clamped into the table, shown and read by name.
    int32_t slope = 7;
    NValueEnum<NAudioFilters::CrossoverGeneralizedType> value{NValueLink<int32_t>(&slope)};
    EXPECT_EQ(slope, 5);
    EXPECT_TRUE(value.GetDisplayTextAt(0.5) == NString("72dB/oct"));
    EXPECT_TRUE(value.ItemText(2) == NString("48dB/oct"));
    EXPECT_TRUE(value.SetText(NString("24DB/OCT")));
    EXPECT_EQ(slope, 1);
    EXPECT_TRUE(value.GetText() == NString("24dB/oct"));
}

TEST(AnalogCrossover, LinkwitzRileyQValues) {
    NAnalogCrossover x;
    const double f[1] = {1000.0};
    for (int32_t m = 1; m <= 5; ++m) {
        DesignAnalogCrossover(x, 2, f, 48000.0, m);
        ASSERT_EQ(x.lowPass[0].count, m);
        ASSERT_EQ(x.highPass[0].count, m);
        ASSERT_EQ(x.allPass[0].count, m);
        // Falling Q: the largest (k = m) first.
        for (int32_t j = 0; j < m; ++j) {
            const int32_t k = m - j;
            const double q = 1.0 / (2.0 * std::cos((2 * k - 1) * 3.14159265358979323846 / (4 * m)));
            EXPECT_NEAR(x.lowPass[0].sections[j].q, q, 1e-10) << m << " " << j;
            EXPECT_NEAR(x.highPass[0].sections[j].q, q, 1e-10);
            EXPECT_NEAR(x.allPass[0].sections[j].q, q, 1e-10);
        }
        const double largest[] = {0.7071067812, 1.3065629649, 1.9318516526, 2.5629154477, 3.1962266107};
        EXPECT_NEAR(x.lowPass[0].sections[0].q, largest[m - 1], 1e-10);
    }
    DesignAnalogCrossover(x, 2, f, 48000.0, 0);
    EXPECT_EQ(x.lowPass[0].count, 1);
    EXPECT_EQ(x.lowPass[0].sections[0].q, 0.5);
    // The double pole of the two sections, not the analog prototype's exp(-w0).
    const double w0 = 2.0 * 3.14159265358979323846 * 1000.0 / 48000.0;
    const double e = std::cos(w0) / (1.0 + std::sin(w0));
    EXPECT_DOUBLE_EQ(x.allPass[0].sections[0].b0, e + 1.0000000036274937e-15);
    EXPECT_EQ(x.allPass[0].sections[0].b1, -0.999999999999999);
    EXPECT_DOUBLE_EQ(x.allPass[0].sections[0].negA1, e + 1.0000000036274937e-15);
}

// Every slope and band count: the bands of an impulse sum to what scipy gives for the same sections,
// and the bypassed path (the all-pass chain) gives exactly the same response, polarity included.
TEST(AnalogCrossover, BandsSumToTheBypassedAllPassChain) {
    for (const AnalogCrossoverFixture& fx : AnalogCrossoverFixtures) {
        SCOPED_TRACE(testing::Message() << "mode " << fx.mode << ", " << fx.bands << " bands");
        NAnalogCrossover x;
        DesignAnalogCrossover(x, fx.bands, DefaultFrequencies[fx.bands], 44100.0, fx.mode);
        NCrossoverChannelState state;
        ASSERT_TRUE(state.Prepare(256));
        std::vector<double> in(AnalogImpulseLength, 0.0), sum(AnalogImpulseLength, 0.0);
        std::vector<std::vector<double>> bands(fx.bands, std::vector<double>(AnalogImpulseLength));
        double* outputs[CrossoverMaxBands];
        for (int32_t b = 0; b < fx.bands; ++b) outputs[b] = bands[b].data();
        in[0] = 1.0;
        state.ExtractAnalogBands(x, in.data(), outputs, AnalogImpulseLength);
        for (int32_t b = 0; b < fx.bands; ++b)
            for (int32_t i = 0; i < AnalogImpulseLength; ++i) sum[i] += bands[b][i];
        std::vector<float> bypassed(AnalogImpulseLength, 0.0f);
        bypassed[0] = 1.0f;
        state.FilterBypass(x, bypassed.data(), AnalogImpulseLength);
        for (int32_t i = 0; i < AnalogImpulseLength; ++i) {
            EXPECT_NEAR(sum[i], fx.summed[i], 1e-9) << i;
            EXPECT_NEAR(bypassed[i], fx.bypassed[i], 1e-6) << i;
            EXPECT_NEAR(bypassed[i], sum[i], 1e-6) << i;
        }
    }
}

// The filter memory and the carried all-pass signal continue across blocks of any length.
TEST(AnalogCrossover, BlocksContinueAcrossCalls) {
    NAnalogCrossover x;
    DesignAnalogCrossover(x, 4, DefaultFrequencies[4], 48000.0, 3);
    NCrossoverChannelState whole, split;
    ASSERT_TRUE(whole.Prepare(512));
    ASSERT_TRUE(split.Prepare(512));
    const std::vector<float> noise = Noise(512);
    std::vector<double> in(noise.begin(), noise.end());
    std::vector<std::vector<double>> a(4, std::vector<double>(512)), b = a;
    double* whole4[4] = {a[0].data(), a[1].data(), a[2].data(), a[3].data()};
    double* first4[4] = {b[0].data(), b[1].data(), b[2].data(), b[3].data()};
    double* then4[4] = {b[0].data() + 100, b[1].data() + 100, b[2].data() + 100, b[3].data() + 100};
    whole.ExtractAnalogBands(x, in.data(), whole4, 512);
    // Same input in blocks of 100 and 412: every band must agree.
    split.ExtractAnalogBands(x, in.data(), first4, 100);
    split.ExtractAnalogBands(x, in.data() + 100, then4, 412);
    for (int32_t band = 0; band < 4; ++band)
        for (int32_t i = 0; i < 512; ++i) ASSERT_NEAR(a[band][i], b[band][i], 1e-12) << band << " " << i;
}

// Two channels extracted as a pair give exactly what each gives alone, on every code path, for every
// slope and band count, over blocks of changing length.
TEST(AnalogCrossover, ChannelPairsExtractExactlyLikeSingleChannels) {
    const std::vector<float> left = Noise(700), right = Noise(1400);
    // The shared transform is made under the process's own code path, before the path changes.
    ASSERT_NE(LinearPhaseFftSpec(), nullptr);
    for (int32_t path = 0; path < VecPathCount; ++path) {
        if (!VecCodePathSupported(path)) continue;
        VecScopedCodePath scoped(path);
        for (int32_t mode = 0; mode <= 5; ++mode) {
            for (int32_t count : {2, 3, 6}) {
                SCOPED_TRACE("path " + std::to_string(path) + " mode " + std::to_string(mode) + " bands " +
                             std::to_string(count));
                NAnalogCrossover x;
                DesignAnalogCrossover(x, count, DefaultFrequencies[count], 44100.0, mode);
                NCrossoverChannelState singleA, singleB, pairA, pairB;
                for (NCrossoverChannelState* state : {&singleA, &singleB, &pairA, &pairB})
                    ASSERT_TRUE(state->Prepare(256));
                int32_t done = 0;
                for (int32_t n : {256, 3, 100, 1, 256, 84}) {
                    const std::vector<double> inA(left.begin() + done, left.begin() + done + n);
                    const std::vector<double> inB(right.begin() + 700 + done, right.begin() + 700 + done + n);
                    // Bands of A alone, B alone, A and B as a pair.
                    std::vector<std::vector<double>> out(4 * count, std::vector<double>(n));
                    double* bands[4][CrossoverMaxBands];
                    for (int32_t k = 0; k < 4; ++k)
                        for (int32_t band = 0; band < count; ++band) bands[k][band] = out[k * count + band].data();
                    singleA.ExtractAnalogBands(x, inA.data(), bands[0], n);
                    singleB.ExtractAnalogBands(x, inB.data(), bands[1], n);
                    pairA.ExtractAnalogBandsPair(x, pairB, inA.data(), bands[2], inB.data(), bands[3], n);
                    for (int32_t band = 0; band < count; ++band) {
                        ASSERT_EQ(out[2 * count + band], out[band]) << "band " << band << " at " << done;
                        ASSERT_EQ(out[3 * count + band], out[count + band]) << "band " << band << " at " << done;
                    }
                    done += n;
                }
            }
        }
    }
}

TEST(AnalogCrossover, LimitsAboveNyquistAreClampedAndStable) {
    NAnalogCrossover x;
    const double f[2] = {1000.0, 20000.0};
    DesignAnalogCrossover(x, 3, f, 22050.0, 5);
    EXPECT_LE(x.lowPass[1].sections[0].frequency, 0.45 * 22050.0);
    NCrossoverChannelState state;
    ASSERT_TRUE(state.Prepare(4096));
    std::vector<double> in(4096, 0.0);
    std::vector<std::vector<double>> out(3, std::vector<double>(4096));
    double* outputs[3] = {out[0].data(), out[1].data(), out[2].data()};
    in[0] = 1.0;
    state.ExtractAnalogBands(x, in.data(), outputs, 4096);
    for (int32_t b = 0; b < 3; ++b) {
        for (double v : out[b]) ASSERT_TRUE(std::isfinite(v));
        EXPECT_LT(std::fabs(out[b][4095]), 1e-6) << b;  // decays
    }
}

// Linear phase: every band of a noise signal against scipy's oaconvolve of the same band filter,
// delayed by the crossover's latency; and an impulse comes out of the summed bands at 3072.
TEST(LinearPhaseCrossover, BandsMatchFastConvolutionAtTheLatency) {
    const std::vector<float> noise = Noise(LinearPhaseSignalLength);
    for (const LinearPhaseCrossoverFixture& fx : LinearPhaseCrossoverFixtures) {
        SCOPED_TRACE(testing::Message() << fx.bands << " bands, fixed Q " << fx.fixedQ);
        NLinearPhaseCrossover x;
        ASSERT_TRUE(DesignLinearPhaseCrossover(x, fx.bands, fx.frequencies, 44100.0, fx.fixedQ));
        NCrossoverChannelState state;
        ASSERT_TRUE(state.Prepare(1000));
        std::vector<std::vector<float>> out(fx.bands, std::vector<float>(LinearPhaseSignalLength));
        // Blocks of uneven lengths, each band in place.
        for (int32_t done = 0; done < LinearPhaseSignalLength;) {
            const int32_t n = std::min(LinearPhaseSignalLength - done, 100 + (done % 900));
            for (int32_t b = 0; b < fx.bands; ++b) {
                std::copy(noise.begin() + done, noise.begin() + done + n, out[b].begin() + done);
                state.ExtractLinearPhaseBand(x, b, out[b].data() + done, out[b].data() + done, n);
            }
            done += n;
        }
        for (int32_t b = 0; b < fx.bands; ++b)
            for (int32_t w = 0; w < 2; ++w)
                for (int32_t i = 0; i < LinearPhaseWindowLength; ++i)
                    ASSERT_NEAR(out[b][LinearPhaseWindowStarts[w] + i], fx.windows[b][w][i], 2e-5)
                        << "band " << b << " at " << LinearPhaseWindowStarts[w] + i;
    }
}

TEST(LinearPhaseCrossover, ImpulseComesOutAtTheLatency) {
    for (int32_t bands = 2; bands <= 6; ++bands) {
        NLinearPhaseCrossover x;
        ASSERT_TRUE(DesignLinearPhaseCrossover(x, bands, DefaultFrequencies[bands], 48000.0, false));
        NCrossoverChannelState state;
        ASSERT_TRUE(state.Prepare(512));
        const int32_t n = 8192;
        std::vector<float> sum(n, 0.0f), band(n);
        for (int32_t done = 0; done < n; done += 512) {
            std::vector<float> in(512, 0.0f);
            if (done == 0) in[0] = 1.0f;
            for (int32_t b = 0; b < bands; ++b) {
                state.ExtractLinearPhaseBand(x, b, in.data(), band.data() + done, 512);
                for (int32_t i = 0; i < 512; ++i) sum[done + i] += band[done + i];
            }
        }
        for (int32_t i = 0; i < n; ++i)
            ASSERT_NEAR(sum[i], i == LinearPhaseLatency ? 1.0f : 0.0f, 2e-3) << bands << " bands at " << i;
        EXPECT_EQ(LinearPhaseLatency, 3072);
    }
}

TEST(LinearPhaseCrossover, ShortBlocksComeBackAtOnce) {
    NLinearPhaseCrossover x;
    ASSERT_TRUE(DesignLinearPhaseCrossover(x, 2, DefaultFrequencies[2], 44100.0, false));
    NCrossoverChannelState state;
    ASSERT_TRUE(state.Prepare(100));
    std::vector<float> in(100, 1.0f), out(100, 7.0f);
    state.ExtractLinearPhaseBand(x, 1, in.data(), out.data(), 100);
    for (float v : out) EXPECT_EQ(v, 0.0f);  // from the priming zeros
}

// The crossover makes its band spectra itself, on one transform shared by every band, but they are the
// FIR spectra of the filter library to the bit: band 0 the first low-pass, a middle band the low-pass of
// its upper point times the complement of its lower one, the top band the complement of the last.
TEST(LinearPhaseCrossover, BandSpectraAreTheFirSpectraOfTheLowPasses) {
    static_assert(NFIRSpectrum::tapCount == LinearPhaseTaps && NFIRSpectrum::size == LinearPhaseFftSize);
    for (int32_t bands = 2; bands <= CrossoverMaxBands; ++bands) {
        for (bool fixedQ : {false, true}) {
            SCOPED_TRACE(testing::Message() << bands << " bands, fixed Q " << fixedQ);
            NLinearPhaseCrossover x;
            ASSERT_TRUE(DesignLinearPhaseCrossover(x, bands, DefaultFrequencies[bands], 44100.0, fixedQ));
            const int32_t points = bands - 1;
            std::vector<std::unique_ptr<NFIRSpectrum>> lowPass;
            for (int32_t i = 0; i < points; ++i) {
                const double f = DefaultFrequencies[bands][i];
                lowPass.push_back(std::make_unique<NFIRSpectrum>());
                lowPass[i]->length =
                    DesignWindowedSincLowPass(lowPass[i]->taps.data(), f, 44100.0, 1024, fixedQ ? f : 0.0);
            }
            for (int32_t b = 0; b < bands; ++b) {
                auto expected = std::make_unique<NFIRSpectrum>();
                if (b < points) {
                    expected->taps = lowPass[b]->taps;
                    ASSERT_TRUE(ComputeZeroPaddedSpectrum(*expected));
                    if (b > 0) {
                        ASSERT_TRUE(MultiplyByComplementSpectrum(*expected, *lowPass[b - 1]));
                    }
                } else {
                    const NFIRSpectrum& last = *lowPass[points - 1];
                    for (int32_t k = 0; k < LinearPhaseTaps; ++k) expected->taps[k] = -last.taps[k];
                    expected->taps[last.length / 2] += 1.0f;
                    ASSERT_TRUE(ComputeZeroPaddedSpectrum(*expected));
                }
                EXPECT_EQ(
                    std::memcmp(expected->spectrum.data(), &x.spectra[static_cast<size_t>(b) * LinearPhaseFftSize],
                                sizeof(float) * LinearPhaseFftSize),
                    0)
                    << "band " << b;
            }
        }
    }
}

// Changing a delay line's length stretches or squeezes what it holds, oldest first, end onto end.
TEST(SampleDelayLine, LengthChangesStretchTheContent) {
    struct Case {
        const char* name;
        int32_t from;               // filled with 1, 2, .. from, oldest first
        int32_t to;                 // the new length
        std::vector<float> stored;  // oldest first
    };
    const Case cases[] = {
        {"stretched", 4, 7, {1, 1.5f, 2, 2.5f, 3, 3.5f, 4}},
        {"squeezed", 5, 3, {1, 3, 5}},
        {"to two", 4, 2, {1, 4}},
        {"the same length", 3, 3, {1, 2, 3}},
        {"one sample spread", 1, 3, {1, 1, 1}},
        {"nothing stored", 0, 3, {0, 0, 0}},
        {"emptied", 3, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSampleDelayLine line;
        line.SetLength(c.from);
        // Fill through the line, past its start, so that the oldest sample is not at the buffer's start.
        std::vector<float> in(static_cast<size_t>(c.from) + 2, 0.0f), out(in.size());
        for (int32_t i = 0; i < c.from; ++i) in[i + 2] = static_cast<float>(i + 1);
        line.Process(in.data(), out.data(), static_cast<int32_t>(in.size()));
        line.SetLength(c.to);
        ASSERT_EQ(line.Length(), c.to);
        for (int32_t i = 0; i < c.to; ++i) EXPECT_FLOAT_EQ(line.Stored(i), c.stored[i]) << i;
        // The stored samples come out first, then the input, Length() samples late.
        std::vector<float> next(static_cast<size_t>(c.to) + 3), late(next.size());
        for (size_t i = 0; i < next.size(); ++i) next[i] = 100.0f + static_cast<float>(i);
        line.Process(next.data(), late.data(), static_cast<int32_t>(next.size()));
        for (int32_t i = 0; i < c.to; ++i) EXPECT_FLOAT_EQ(late[i], c.stored[i]) << i;
        for (size_t i = static_cast<size_t>(c.to); i < late.size(); ++i) EXPECT_FLOAT_EQ(late[i], next[i - c.to]) << i;
    }
}

}  // namespace
