#include "audio/equalizer/NEqualizerProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/threads/NLock.h"
#include "vector/VecDispatch.h"

namespace {

#include "audio/equalizer/testdata/EqualizerFixtures.inc"

using NAudioFilters::Biquad;

std::vector<float> Noise(int n) {
    std::vector<float> out(n);
    uint32_t x = 12345;
    for (int i = 0; i < n; ++i) {
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
        out[i] = static_cast<float>(x / 1073741824.0 - 1.0);
    }
    return out;
}

// Filter states for one channel, released at the end of the scope.
struct ChannelStates {
    NEqualizerProcessor::FilterState records[NEqualizerProcessor::StateCount] = {};
    ~ChannelStates() { NEqualizerProcessor::FreeFilterStates(records); }
};

class EqualizerProcessor : public testing::Test {
protected:
    void SetUp() override { EXPECT_GE(VecInitDispatch(), VecOk); }
};

TEST_F(EqualizerProcessor, NewEqualizerIsOneFlatSection) {
    NEqualizerProcessor eq;
    EXPECT_EQ(eq.bands[0].type, NAudioFilters::LowShelf);
    EXPECT_EQ(eq.bands[5].type, NAudioFilters::HighShelf);
    EXPECT_NEAR(std::pow(10.0, eq.bands[0].x), 53.7, 0.05);
    EXPECT_NEAR(std::pow(10.0, eq.bands[5].x), 7455.2, 0.05);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(eq.bands[i].enabled, i == 3);
    EXPECT_NEAR(NEqualizerBase::QualityOf(eq.bands[3].q), 0.7071, 1e-4);

    eq.sampleRate = 48000.0;
    eq.Update();
    ASSERT_EQ(eq.sectionCount, 1);
    ChannelStates st;
    std::vector<float> x = Noise(300), y(300);
    eq.Process(st.records, x.data(), y.data(), 300);
    for (int i = 0; i < 300; ++i) EXPECT_NEAR(y[i], x[i], 1e-6);
}

TEST_F(EqualizerProcessor, CascadeMatchesSosfiltOnNoiseInUnevenBlocks) {
    NEqualizerProcessor eq;
    double highPassF = std::log10(80.0);
    eq.highPassFrequency = &highPassF;
    eq.highPassType = 2;
    eq.sampleRate = 48000.0;
    NEqualizerBase::BandPoint b[6];
    for (auto& band : b) band.enabled = false;
    b[0] = {std::log10(120.0), 6.0, true, NEqualizerBase::DefaultQ, NAudioFilters::LowShelf};
    b[1] = {3.0, 12.0, true, 0.5, NAudioFilters::Peak};
    b[1].harmonicsDepth = 0.5;
    b[2] = {std::log10(9000.0), 0.0, true, 0.8, NAudioFilters::LowPass, 1};
    b[4] = {std::log10(6000.0), -9.0, true, NEqualizerBase::DefaultQ, NAudioFilters::HighShelf};
    for (int i = 0; i < 6; ++i) eq.bands[i] = b[i];
    eq.Update();
    ASSERT_EQ(eq.sectionCount, 1 + 5 + 2 + 1);
    ASSERT_TRUE(eq.highPassActive);

    const int n = EqualizerFixtureLength;
    std::vector<float> buffer = Noise(n);
    ChannelStates st;
    ASSERT_TRUE(NEqualizerProcessor::PrepareStates(st.records));
    const int blocks[] = {1, 37, 256, 5, n - 299};
    int at = 0;
    for (int len : blocks) {
        eq.Process(st.records, buffer.data() + at, buffer.data() + at, len);  // in place
        at += len;
    }
    ASSERT_EQ(at, n);
    double peak = 0.0;
    for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(EqualizerExpected[i]));
    for (int i = 0; i < n; ++i) ASSERT_NEAR(buffer[i], EqualizerExpected[i], 2e-5 * peak) << i;
}

TEST_F(EqualizerProcessor, BandSectionSeries) {
    NEqualizerProcessor eq;
    eq.sampleRate = 44100.0;
    Biquad s[EqualizerMaxSections];
    int32_t n = 0;

    NEqualizerBase::BandPoint peak;
    peak.x = 3.0;
    peak.y = 12.0;
    peak.harmonicsDepth = 0.5;
    eq.BuildBandSections(peak, s, &n, 1.0f);
    ASSERT_EQ(n, 5);  // 32 kHz lies above 22.05 kHz
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(s[i].frequency, 1000.0 * (1 << i), 1e-9);
        EXPECT_NEAR(s[i].gain, 12.0 / (1 << i), 1e-12);
    }

    n = 0;
    peak.harmonicsLinear = true;
    peak.harmonicsDepth = 1.0;
    peak.harmonicsMaxCount = 4;
    peak.harmonics[1] = false;  // the third harmonic leaves no section but still counts
    eq.BuildBandSections(peak, s, &n, 1.0f);
    ASSERT_EQ(n, 4);
    const double freqs[] = {1000.0, 2000.0, 4000.0, 5000.0};
    double q = NEqualizerBase::QualityOf(peak.q);
    const double qs[] = {q, q + (20 - q) * 0.1, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s[i].frequency, freqs[i], 1e-9);
    EXPECT_NEAR(s[1].q, qs[1], 1e-12);

    n = 0;
    peak.harmonicsDepth = 0.0;
    eq.BuildBandSections(peak, s, &n, 1.0f);
    EXPECT_EQ(n, 1);

    n = 0;
    NEqualizerBase::BandPoint lp;
    lp.type = NAudioFilters::LowPass;
    lp.order = 2;
    eq.BuildBandSections(lp, s, &n, 1.0f);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(s[0].b0, s[2].b0);

    // A full array takes no more sections.
    n = EqualizerMaxSections - 1;
    eq.BuildBandSections(lp, s, &n, 1.0f);
    EXPECT_EQ(n, EqualizerMaxSections);
}

TEST_F(EqualizerProcessor, ListeningStates) {
    NEqualizerProcessor eq;
    eq.sampleRate = 48000.0;
    for (auto& b : eq.bands) b.enabled = true;
    eq.listening = true;
    eq.listenFrequency = 2000.0;
    eq.listenQ = 0.5;
    eq.Update();
    ASSERT_EQ(eq.sectionCount, 1);
    EXPECT_EQ(eq.sections[0].type, NAudioFilters::BandPass);

    eq.listening = false;
    eq.autoListenEnabled = true;
    eq.listenBand = 9;  // the last band
    eq.bands[5].type = NAudioFilters::Peak;
    eq.bands[5].y = 6.0;
    eq.Update();
    ASSERT_EQ(eq.sectionCount, 1);
    // The difference form passes H - 1, the band's linear gain at its centre.
    NEqualizerBase::ResponseSnapshot snap;
    eq.TakeSnapshot(snap);
    const double got = std::pow(10.0, snap.ResponseAt(eq.bands[5].x) / 20.0);
    const double g = std::fabs(20.0 * std::log10(std::pow(10.0, 0.3) + 1.0));
    EXPECT_NEAR(got, std::pow(10.0, g / 20.0) - 1.0, 1e-6);

    eq.autoListenEnabled = false;
    eq.bandGainScale = 0.0f;
    eq.Update();
    EXPECT_EQ(eq.sectionCount, 0);
    ChannelStates st;
    std::vector<float> x = Noise(64), y(64);
    eq.Process(st.records, x.data(), y.data(), 64);
    EXPECT_EQ(x, y);
}

TEST_F(EqualizerProcessor, EdgeFilterThresholdsAndResponse) {
    NEqualizerProcessor eq;
    eq.sampleRate = 48000.0;
    double hp = std::log10(20.0), lp = std::log10(20000.0);
    eq.highPassFrequency = &hp;
    eq.lowPassFrequency = &lp;
    eq.Update();
    EXPECT_FALSE(eq.highPassActive);
    EXPECT_FALSE(eq.lowPassActive);
    hp = std::log10(21.0);
    lp = std::log10(19999.0);  // 10^lp rounds a hair above 19999: the edge is still designed
    eq.Update();
    EXPECT_TRUE(eq.highPassActive);
    EXPECT_TRUE(eq.lowPassActive);
    eq.listening = true;
    eq.Update();
    EXPECT_FALSE(eq.highPassActive);

    // Only a high-pass at 100 Hz, 12 dB/oct.
    eq.listening = false;
    eq.bands[3].enabled = false;
    hp = 2.0;
    eq.highPassType = 1;
    eq.lowPassFrequency = nullptr;
    eq.Update();
    NEqualizerBase::ResponseSnapshot snap;
    eq.TakeSnapshot(snap);
    EXPECT_NEAR(snap.ResponseAt(2.0), -3.0103, 0.01);
    EXPECT_NEAR(snap.ResponseAt(std::log10(50.0)), -12.3, 0.1);

    // A single 12 dB peak at 1 kHz reaches 12 dB there; nothing at all is exactly 0 dB.
    eq.highPassFrequency = nullptr;
    eq.bands[3] = {3.0, 12.0, true, NEqualizerBase::DefaultQ, NAudioFilters::Peak};
    eq.Update();
    eq.TakeSnapshot(snap);
    EXPECT_NEAR(snap.ResponseAt(3.0), 12.0, 1e-9);
    eq.bands[3].enabled = false;
    eq.Update();
    eq.TakeSnapshot(snap);
    EXPECT_EQ(snap.ResponseAt(3.0), 0.0);
}

// A design made while another thread holds the lock reaches the audio path only once the lock is free,
// and the audio path never waits for it.
TEST_F(EqualizerProcessor, ProcessNeverWaitsForTheLock) {
    NLock lock;
    NEqualizerProcessor eq;
    eq.lock = &lock;
    eq.sampleRate = 48000.0;
    eq.Update();
    ChannelStates st;
    std::vector<float> x = Noise(128), y(128);
    eq.Process(st.records, x.data(), y.data(), 128);

    std::atomic<int> phase{0};
    std::thread editor([&] {
        lock.Lock(-1);
        phase = 1;
        while (phase != 2) std::this_thread::yield();
        lock.Unlock();
        phase = 3;
    });
    while (phase != 1) std::this_thread::yield();
    // A new design is pending while the other thread holds the lock (designed here without the lock,
    // which that thread would otherwise have to do itself).
    eq.bands[3].y = 12.0;
    {
        NSynchronizer* held = eq.lock;
        eq.lock = nullptr;
        eq.Update();
        eq.lock = held;
    }
    eq.Process(st.records, x.data(), y.data(), 128);  // returns at once with the old design
    for (int i = 0; i < 128; ++i) ASSERT_NEAR(y[i], x[i], 1e-6);
    phase = 2;
    editor.join();
    eq.Process(st.records, x.data(), y.data(), 128);
    double diff = 0.0;
    for (int i = 0; i < 128; ++i) diff = std::max(diff, static_cast<double>(std::fabs(y[i] - x[i])));
    EXPECT_GT(diff, 0.01);
}

}  // namespace
