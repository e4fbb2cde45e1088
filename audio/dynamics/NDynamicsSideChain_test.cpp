#include "audio/dynamics/NDynamicsSideChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"
#include "vector/VecDispatch.h"
#include "vector/iir/VecIir.h"

namespace {

constexpr double SideChainPi = 3.14159265358979323846;

struct Channel {
    NDynamicsSideChainChannel ch;
    ~Channel() { NDynamicsSideChain::ResetChannel(ch); }
};

std::vector<float> Sine(double f, double fs, int n) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = static_cast<float>(std::sin(2.0 * SideChainPi * f * i / fs));
    return x;
}

double SideChainPeak(const std::vector<float>& x, int from) {
    double p = 0.0;
    for (size_t i = from; i < x.size(); ++i) p = std::max(p, static_cast<double>(std::fabs(x[i])));
    return p;
}

TEST(DynamicsSideChain, StagesAndDesigns) {
    EXPECT_GE(VecInitDispatch(), VecOk);
    NDynamicsSideChain sc;
    sc.SetSampleRate(44100.0);
    for (const auto& s : sc.psychoAcousticFilter) EXPECT_NE(s.b1, 0.0);
    sc.SetSampleRate(12000.0);
    EXPECT_EQ(sc.psychoAcousticFilter[3].b0, 1.0);
    EXPECT_EQ(sc.psychoAcousticFilter[3].b1, 0.0);

    sc.SetSampleRate(48000.0);
    sc.EnabledSideChain = true;
    sc.SideChainMaxF = 19999.5;
    sc.UpdateBandLimitFilters(48000.0);
    EXPECT_FALSE(sc.lowPassOn);
    EXPECT_FALSE(sc.IsActive());
    Channel c;
    ASSERT_TRUE(NDynamicsSideChain::PrepareChannel(c.ch));
    std::vector<float> x = Sine(1000.0, 48000.0, 512), y(512);
    sc.ProcessChannel(c.ch, x.data(), y.data(), 512);
    EXPECT_EQ(x, y);

    // The band-limit low-pass at 1 kHz, Q 0.707: a 4 kHz tone comes out at the section's gain there.
    sc.SideChainMaxF = 1000.0;
    sc.UpdateBandLimitFilters(48000.0);
    ASSERT_TRUE(sc.lowPassOn);
    x = Sine(4000.0, 48000.0, 4096);
    y.resize(4096);
    sc.ProcessChannel(c.ch, x.data(), y.data(), 4096);
    const std::complex<double> z = std::polar(1.0, -2.0 * SideChainPi * 4000.0 / 48000.0);
    const auto& s = sc.lowPass;
    const double gain = std::abs((s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 - s.negA1 * z - s.negA2 * z * z));
    EXPECT_NEAR(SideChainPeak(y, 2048), gain, 2e-3);

    // Spectral smoothing of a steady tone is close to its amplitude and nearly flat: the two all-pass
    // chains stay about 90 degrees apart across the band.
    sc.EnabledSideChain = false;
    sc.UpdateBandLimitFilters(48000.0);
    sc.ThreePhaseFiltering = true;
    x = Sine(1000.0, 48000.0, 4096);
    sc.ProcessChannel(c.ch, x.data(), x.data(), 4096);  // in place, longer than one smoothing piece
    double lo = 1e9, hi = 0.0;
    for (int i = 2048; i < 4096; ++i) {
        lo = std::min(lo, static_cast<double>(x[i]));
        hi = std::max(hi, static_cast<double>(x[i]));
    }
    EXPECT_GT(lo, 0.5);
    EXPECT_LT(hi, 1.5);
    EXPECT_LT(hi - lo, 0.5 * hi);
}

TEST(DynamicsSideChain, Storage) {
    NDynamicsSideChain sc;
    sc.SideChainMinF = 80.0;
    sc.ThreePhaseFiltering = true;
    NXMLItem item(NString("Advanced"));
    sc.StoreSettings({true, &item}, false);
    EXPECT_FALSE(item.HasAttribute(NString("SideChainMinF")));
    EXPECT_NE(item.FindSubItem(NString("SideChainEq")), nullptr);
    sc.StoreSettings({true, &item}, true);
    EXPECT_EQ(NXMLTestSupport::Utf8(item.GetAttributeOrDefault(NString("SideChainMinF"), NString())), "80");

    NXMLItem hostile;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(hostile,
                                           "<A SideChainMinF=\"-5\" SideChainMaxF=\"nan\" SideChainResonance=\"0\" "
                                           "ThreePhaseFiltering=\"2\" SideChainEqEnabled=\"1\" "
                                           "DynamicsPsychoAcousticPrefiltering=\"8589934592\"/>"));
    NDynamicsSideChain r;
    r.SideChainMaxQ = 3.0;
    r.StoreSettings({false, &hostile}, false);
    EXPECT_EQ(r.SideChainMinF, 20.0);  // not read without the band limits
    EXPECT_TRUE(r.ThreePhaseFiltering);
    EXPECT_TRUE(r.SideChainEqEnabled);
    EXPECT_TRUE(r.DynamicsPsychoAcousticPrefiltering);                // any non-zero value, beyond 32 bits too
    EXPECT_NE(hostile.FindSubItem(NString("SideChainEq")), nullptr);  // added and read from
    r.StoreSettings({false, &hostile}, true);
    EXPECT_EQ(r.SideChainMinF, 20.0);
    EXPECT_EQ(r.SideChainMaxF, 20000.0);
    EXPECT_EQ(r.SideChainResonance, 0.05);
    EXPECT_EQ(r.SideChainMaxQ, 3.0);  // missing: kept
}

// A reset releases all three states a record can hold, not only the mixed one (a leak shows under the
// leak checker).
TEST(DynamicsSideChain, ResetReleasesEveryStateOfARecord) {
    ASSERT_GE(VecInitDispatch(), VecOk);
    Channel c;
    ASSERT_TRUE(NDynamicsSideChain::PrepareChannel(c.ch));
    const float tapsF[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    const double tapsD[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    for (NDynamicsSideChainChannel::FilterState* r :
         {&c.ch.lowPass, &c.ch.highPass, &c.ch.psychoAcoustic[3], &c.ch.phaseSplitter[7], &c.ch.equalizer[0]}) {
        ASSERT_EQ(VecIirCreateBiquadF32(&r->floatState, tapsF, 1, nullptr), VecOk);
        ASSERT_EQ(VecIirCreateBiquadF64(&r->doubleState, tapsD, 1, nullptr), VecOk);
    }
    NDynamicsSideChain::ResetChannel(c.ch);
    for (const NDynamicsSideChainChannel::FilterState* r :
         {&c.ch.lowPass, &c.ch.highPass, &c.ch.psychoAcoustic[3], &c.ch.phaseSplitter[7], &c.ch.equalizer[0]}) {
        EXPECT_EQ(r->floatState, nullptr);
        EXPECT_EQ(r->doubleState, nullptr);
        EXPECT_EQ(r->mixedState, nullptr);
    }
}

}  // namespace
