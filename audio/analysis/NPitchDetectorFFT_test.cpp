#include "audio/analysis/NPitchDetectorFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/AllocationTestSupport.h"
#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

enum class Wave { Sine, Saw, NoisySine, NoisySaw };

// A band-limited tone of amplitude 0.5 (harmonics 1/k below the Nyquist frequency for the saw), with
// white noise about 22 dB below the sine for the noisy kinds.
std::vector<float> Tone(Wave wave, double f, double fs, int32_t n) {
    std::vector<float> x(n);
    uint32_t seed = 12345;
    const bool saw = wave == Wave::Saw || wave == Wave::NoisySaw;
    const bool noisy = wave == Wave::NoisySine || wave == Wave::NoisySaw;
    const int32_t harmonics = saw ? static_cast<int32_t>(fs / 2 / f) : 1;
    for (int32_t i = 0; i < n; ++i) {
        double v = 0.0;
        for (int32_t k = 1; k <= harmonics; ++k) v += std::sin(2.0 * Pi * f * k * i / fs) / k;
        v *= 0.5;
        if (noisy) {
            seed = seed * 1664525u + 1013904223u;
            // Uniform in -0.05..0.05: an RMS of 0.029 against the sine's 0.354.
            v += (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.1;
        }
        x[i] = static_cast<float>(v);
    }
    return x;
}

std::unique_ptr<NPitchDetectorFFT> Detector(double fs) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    auto d = std::make_unique<NPitchDetectorFFT>();
    d->SetSampleRate(fs);
    return d;
}

// Feeds x in blocks of 512 samples.
void Feed(NPitchDetectorFFT& d, const std::vector<float>& x) {
    for (size_t at = 0; at < x.size(); at += 512)
        d.AddSamples(x.data() + at, static_cast<int32_t>(std::min<size_t>(512, x.size() - at)));
}

TEST(PitchDetector, SetUpAt44100) {
    auto d = Detector(44100.0);
    EXPECT_EQ(d->FftSize(), 4096);
    EXPECT_EQ(d->Hop(), 2048);
    EXPECT_EQ(d->minBin, 4);
    EXPECT_EQ(d->maxBin, 185);
    EXPECT_NEAR(d->binWidth, 10.7666, 1e-4);
    EXPECT_DOUBLE_EQ(d->hopFactor, 2.0);
    EXPECT_EQ(d->Window().type, 2);
    EXPECT_EQ(d->Window().size, 4096);
    // 21 frames a second (44100 ÷ 2048 as integers), halves rounded up.
    const struct {
        double seconds;
        int32_t frames;
    } counts[] = {{0.0, 0}, {0.1, 2}, {0.5, 11}, {1.0, 21}, {-1.0, 0}};
    for (const auto& c : counts) {
        d->stabilization = c.seconds;
        d->UpdateStabilizationCount();
        EXPECT_EQ(d->stabilizationCount, c.frames) << c.seconds;
    }
}

// Each kind of tone across the searched band (50 Hz to just below 2 kHz) and at two rates: after one
// second the pitch is within 0.5 % (about 9 cents) of the tone.
TEST(PitchDetector, FindsThePitchOfTestTones) {
    const Wave waves[] = {Wave::Sine, Wave::Saw, Wave::NoisySine, Wave::NoisySaw};
    const double frequencies[] = {55.0, 82.4, 110.0, 196.0, 261.6, 440.0, 660.0, 1000.0, 1318.5, 1900.0};
    for (double fs : {44100.0, 48000.0}) {
        for (Wave w : waves) {
            for (double f : frequencies) {
                auto d = Detector(fs);
                Feed(*d, Tone(w, f, fs, static_cast<int32_t>(fs)));
                EXPECT_NEAR(d->pitch / f, 1.0, 0.005)
                    << "wave " << static_cast<int>(w) << ", " << f << " Hz at " << fs << " Hz: " << d->pitch;
            }
        }
    }
}

// Every vector code path finds the pitch; the hand-written SSE multiply and the plain loop window the
// frame alike.
TEST(PitchDetector, EveryCodePathWithAndWithoutSse) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    const uint8_t saved = CpuHasSse;
    const std::vector<float> x = Tone(Wave::NoisySaw, 330.0, 44100.0, 44100);
    for (int32_t path = VecPathGeneric; path < VecPathCount; ++path) {
        VecScopedCodePath scoped(path);
        if (!scoped.Selected()) continue;
        double pitch[2] = {};
        for (uint8_t sse : {0, 1}) {
            CpuHasSse = sse;
            NPitchDetectorFFT d;
            d.SetSampleRate(44100.0);
            Feed(d, x);
            pitch[sse] = d.pitch;
        }
        EXPECT_NEAR(pitch[0] / 330.0, 1.0, 0.005) << path;
        EXPECT_EQ(pitch[0], pitch[1]) << path;
    }
    CpuHasSse = saved;
}

TEST(PitchDetector, LeavesThePitchAloneWithoutATone) {
    const double fs = 44100.0;
    // A threshold of 0.1 needs a spectral peak of 204.8: a sine of 0.05 (peak about 51) is ignored,
    // one of 0.5 taken; silence never reaches a peak of 1; frequencies outside the accepted band are
    // ignored.
    const struct {
        double amplitude, threshold, minFrequency, maxFrequency, f;
        bool found;
    } cases[] = {
        {0.0, -1.0, 50.0, 2000.0, 440.0, false}, {0.05, 0.1, 50.0, 2000.0, 440.0, false},
        {0.5, 0.1, 50.0, 2000.0, 440.0, true},   {0.05, 0.0, 50.0, 2000.0, 440.0, true},
        {0.5, -1.0, 50.0, 400.0, 600.0, false},  {0.5, -1.0, 300.0, 2000.0, 200.0, false},
        {0.5, -1.0, 300.0, 400.0, 350.0, true},
    };
    for (const auto& c : cases) {
        auto d = Detector(fs);
        d->threshold = c.threshold;
        d->minFrequency = c.minFrequency;
        d->maxFrequency = c.maxFrequency;
        std::vector<float> tone = Tone(Wave::Sine, c.f, fs, 44100);
        for (float& v : tone) v *= static_cast<float>(c.amplitude / 0.5);
        Feed(*d, tone);
        if (c.found) {
            EXPECT_NEAR(d->pitch, c.f, 0.002 * c.f) << c.amplitude << " " << c.threshold << " " << c.f;
        } else {
            EXPECT_EQ(d->pitch, 0.0) << c.amplitude << " " << c.threshold << " " << c.f;
        }
    }
}

TEST(PitchDetector, StabilizationAndSmoothing) {
    const double fs = 44100.0;
    auto d = Detector(fs);
    d->stabilization = 0.5;  // 11 frames
    d->UpdateStabilizationCount();
    const std::vector<float> a = Tone(Wave::Sine, 300.0, fs, 4096 + 2048 * 16);
    // The first frame needs 4096 samples; each later one 2048. The first candidate only starts the
    // count (it is compared with no previous one), then 11 agreeing frames take it.
    std::vector<int32_t> frameOfChange;
    for (int32_t frame = 0; frame < 16; ++frame) {
        const int32_t at = frame == 0 ? 0 : 4096 + 2048 * (frame - 1);
        d->AddSamples(a.data() + at, frame == 0 ? 4096 : 2048);
        if (d->pitch != 0.0 && frameOfChange.empty()) frameOfChange.push_back(frame);
    }
    ASSERT_EQ(frameOfChange.size(), 1u);
    EXPECT_EQ(frameOfChange[0], 11);
    EXPECT_NEAR(d->pitch, 300.0, 1.5);

    // Smoothing: speed 0.5 without stabilization moves log10(pitch) by at most
    // 2048/44100 × (20 × 0.5^4 + 0.01) per update.
    d->stabilization = 0.0;
    d->speed = 0.5;
    d->UpdateStabilizationCount();
    d->UpdateSmoothing();
    EXPECT_TRUE(d->smoothing);
    const double step = 2048.0 / 44100.0 * (20.0 * 0.0625 + 0.01);
    EXPECT_NEAR(d->maxLogStep, step, 1e-12);
    d->pitch = 100.0;
    d->SetPitch(1000.0);
    EXPECT_NEAR(std::log10(d->pitch), 2.0 + step, 1e-12);
    d->SetPitch(10.0);
    EXPECT_NEAR(std::log10(d->pitch), 2.0, 1e-12);
    // Below 1 Hz there is nothing to move from.
    d->pitch = 0.0;
    d->SetPitch(1000.0);
    EXPECT_EQ(d->pitch, 1000.0);
    // Speed 1 takes every value unchanged.
    d->speed = 1.0;
    d->UpdateSmoothing();
    EXPECT_FALSE(d->smoothing);
    d->SetPitch(1234.5);
    EXPECT_EQ(d->pitch, 1234.5);
}

// The peak search on hand-made spectra (a floor of 2, bins 4 to 185 searched at 44100 Hz).
TEST(PitchDetector, PeakSearch) {
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, float>> bins;
        int32_t expected;
        float floor = 2.0f;
        double fs = 44100.0;
    } cases[] = {
        {"one peak", {{40, 1000.0f}}, 40},
        {"a peak below under 1 % of the winner changes nothing", {{40, 1000.0f}, {20, 5.0f}}, 40},
        // Bins 30, 60, 90, 120: the harmonic product finds the weaker fundamental.
        {"weak fundamental", {{30, 100.0f}, {60, 1000.0f}, {90, 500.0f}, {120, 300.0f}}, 30},
        // Products: bin 40 gives 1000 × 100 × 100 × 100, bin 20 half of it; the octave check takes 20.
        {"octave below", {{40, 1000.0f}, {80, 100.0f}, {120, 100.0f}, {160, 100.0f}, {20, 100.0f}, {60, 50.0f}}, 20},
        {"too weak", {}, -1},
        // Bin 3 ends the right slope of bin 1 at an equal value and is a maximum of its own: its slope (bin 4)
        // drops, and bin 50 wins.
        {"maximum after a slope", {{1, 10.0f}, {2, 2.0f}, {3, 2.0f}, {4, 1.5f}, {50, 1.4f}}, 50, 0.01f},
        // At 409600 Hz the search starts at bin 0; bin 1 wins and bin 0 holds over 10 % of it.
        {"octave check at bin 0", {{0, 200.0f}, {1, 1000.0f}, {2, 1000.0f}}, 0, 2.0f, 409600.0},
        // Product of bin 20: 16 × 1001 × 0.00625 (100.1 as a float, just under 10 % of bin 40's 1001).
        {"octave check in double precision",
         {{20, 16.0f}, {40, 1001.0f}, {60, 0.00625f}, {80, 1.0f}, {120, 1.0f}, {160, 1.0f}},
         40,
         0.5f},
    };
    for (const auto& c : cases) {
        auto d = Detector(c.fs);
        const float floor = c.bins.empty() ? 0.5f : c.floor;
        for (float& m : d->magnitudes) m = floor;
        for (const auto& [bin, value] : c.bins) d->magnitudes[bin] = value;
        EXPECT_EQ(d->FindPeak(), c.expected) << c.what;
    }
}

// An overlap of 1 or more kept the whole frame and never took a new sample; NaN and negative overlaps
// are as harmful. Every such value now leaves at least one new sample a frame, and a rate that is not
// usable detects nothing instead of dividing by zero.
TEST(PitchDetector, HostileOverlapAndRate) {
    const double fs = 44100.0;
    const struct {
        double overlap;
        int32_t hop;
    } cases[] = {{1.0, 1},     {1.5, 1},   {std::numeric_limits<double>::quiet_NaN(), 4096},
                 {-0.5, 4096}, {0.8, 820}, {0.9999, 1}};
    for (const auto& c : cases) {
        auto d = Detector(fs);
        d->overlap = c.overlap;
        d->Setup();
        EXPECT_EQ(d->Hop(), c.hop) << c.overlap;
        EXPECT_TRUE(std::isfinite(d->hopFactor)) << c.overlap;
        const int32_t n = c.hop == 1 ? 4200 : 44100;
        Feed(*d, Tone(Wave::Sine, 440.0, fs, n));
        EXPECT_NEAR(d->pitch, 440.0, 2.2) << c.overlap;
        EXPECT_LT(d->Fill(), 4096);
    }
    for (double rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        auto d = Detector(rate);
        EXPECT_EQ(d->sampleRateInt, 0);
        Feed(*d, Tone(Wave::Sine, 440.0, fs, 16384));
        EXPECT_EQ(d->pitch, 0.0) << rate;
    }
}

TEST(PitchDetector, AddingSamplesAllocatesNothing) {
    auto d = Detector(44100.0);
    d->stabilization = 0.2;
    d->speed = 0.7;
    d->threshold = 0.01;
    const std::vector<float> x = Tone(Wave::NoisySaw, 220.0, 44100.0, 40000);
    AllocationTestSupport::Counter c;
    int32_t at = 0;
    for (int32_t n : {1, 511, 4096, 8000, 7392, 20000}) {
        d->UpdateStabilizationCount();
        d->UpdateSmoothing();
        const double overlap = n == 8000 ? 0.75 : 0.5;
        if (overlap != d->overlap) {
            d->overlap = overlap;
            d->Setup();
        }
        d->AddSamples(x.data() + at, n);
        at += n;
    }
    EXPECT_EQ(c.Count(), 0);
    EXPECT_GT(d->pitch, 0.0);
}

}  // namespace
