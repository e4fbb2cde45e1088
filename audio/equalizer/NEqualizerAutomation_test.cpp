#include "audio/equalizer/NEqualizerAutomation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "audio/equalizer/NEqualizerBase.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

std::string Text(const NString& s) { return NXMLTestSupport::Utf8(s); }

class CountingEqualizer : public NEqualizerBase {
public:
    void Update() override {
        ++updates;
        NEqualizerBase::Update();
    }
    int32_t updates = 0;
};

class RecordingSink : public NEqualizerAutomationSink {
public:
    void ReportParameterChange(int32_t index, double value) override { reports.emplace_back(index, value); }
    void QueueAutomationUpdate() override { ++queued; }
    bool IsRegistered() const noexcept override { return true; }
    std::vector<std::pair<int32_t, double>> reports;
    int32_t queued = 0;
};

TEST(NEqualizerAutomation, NamesSectionsAndIdentifiers) {
    NEqualizerBase eq;
    NEqualizerAutomation& a = eq.automation;
    EXPECT_EQ(Text(a.GetParameterName(0)), "Enable 1");
    EXPECT_EQ(Text(a.GetParameterName(8)), "Frequency 2");
    EXPECT_EQ(Text(a.GetParameterName(41)), "Harmonics semitones 6");
    EXPECT_EQ(Text(a.GetSectionName(8)), "Equalizer band 2");
    EXPECT_EQ(Text(a.GetParameterID(8)), "Frequency 2");
    a.name = NString("Side chain");
    EXPECT_EQ(Text(a.GetSectionName(8)), "Side chain - Equalizer band 2");
    EXPECT_EQ(Text(a.GetParameterID(11)), "Side chain Type 2");
    EXPECT_FALSE(NEqualizerAutomation::IsContinuous(7));
    EXPECT_FALSE(NEqualizerAutomation::IsContinuous(11));
    EXPECT_TRUE(NEqualizerAutomation::IsContinuous(13));
}

TEST(NEqualizerAutomation, TypeIsRoundedHalfUpAndLimited) {
    NEqualizerBase eq;
    const std::pair<double, int32_t> cases[] = {
        {0.9, 7}, {0.05, 0}, {0.0625, 1}, {1.0, 8},
        {2.0, 8}, {-0.5, 0}, {0.1874, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [value, type] : cases) {
        eq.automation.SetValue(4, value, true);
        EXPECT_EQ(eq.bands[0].type, type) << value;
        EXPECT_EQ(eq.automation.GetValue(4), type * 0.125) << value;
    }
}

TEST(NEqualizerAutomation, FieldsMapBothWays) {
    NEqualizerBase eq;
    NEqualizerAutomation& a = eq.automation;
    // Band 2 (indices 14..20).
    a.SetValue(14, 0.3, true);
    EXPECT_FALSE(eq.bands[2].enabled);
    a.SetValue(14, 0.5, true);
    EXPECT_TRUE(eq.bands[2].enabled);
    a.SetValue(15, 0.5, true);
    EXPECT_DOUBLE_EQ(eq.bands[2].x, (NEqualizerBase::MinX + NEqualizerBase::MaxX) / 2);
    a.SetValue(16, 0.75, true);
    EXPECT_DOUBLE_EQ(eq.bands[2].y, 12.0);
    a.SetValue(17, 0.25, true);
    EXPECT_DOUBLE_EQ(eq.bands[2].q, 0.25);
    a.SetValue(19, 0.25, true);
    EXPECT_DOUBLE_EQ(eq.bands[2].harmonicsDepth, -0.5);
    a.SetValue(20, 1.0, true);
    EXPECT_DOUBLE_EQ(eq.bands[2].harmonicsSemitones, 48.0);
    const double expected[] = {1.0, 0.5, 0.75, 0.25, 0.0, 0.25, 1.0};
    for (int32_t k = 0; k < 7; ++k) EXPECT_NEAR(a.GetValue(14 + k), expected[k], 1e-15) << k;
    // Other bands stay as they were; indices outside 0..41 do nothing.
    EXPECT_DOUBLE_EQ(eq.bands[1].y, 0.0);
    a.SetValue(42, 1.0, false);
    a.SetValue(-1, 1.0, false);
    EXPECT_EQ(a.GetValue(42), 0.0);
}

TEST(NEqualizerAutomation, ValueTexts) {
    NEqualizerBase eq;
    NEqualizerAutomation& a = eq.automation;
    a.SetValue(2, 0.75, true);
    EXPECT_EQ(Text(a.GetValueName(2)), "+12.00 dB");
    const std::pair<int32_t, double> valueCases[] = {{0, 0.49}, {0, 0.5}, {1, 0.0}, {2, 0.25}, {3, 1.0}, {4, 0.375},
                                                     {4, 0.75}, {4, 0.0}, {5, 1.0}, {5, 0.25}, {6, 0.0}};
    const char* const texts[] = {
        "Off",  "On",     "20.0 Hz", "-12.00 dB", "0.050000", "Low-pass (12 dB/oct)", "High-pass (6 dB/oct)",
        "Peak", "100.0%", "-50.0%",  "1.00"};
    for (size_t i = 0; i < std::size(valueCases); ++i) {
        EXPECT_EQ(Text(NEqualizerAutomation::GetValueNameFrom01(valueCases[i].first, valueCases[i].second)), texts[i])
            << i;
    }
    // The current value of Enable follows the flag; Q shows the quality factor with six decimals.
    eq.bands[0].enabled = false;
    EXPECT_EQ(Text(a.GetValueName(0)), "Off");
    eq.bands[0].q = NEqualizerBase::DefaultQ;
    EXPECT_EQ(Text(a.GetValueName(3)), "0.707107");
}

TEST(NEqualizerAutomation, TypedTextsParseToLimitedValues) {
    constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t index;
        const char* text;
        double value;
    };
    const Case cases[] = {
        {1, "1000", (3.0 - NEqualizerBase::MinX) / 3.0},
        {1, "1 kHz", 0.0},  // the leading number is hertz
        {1, "5", 0.0},
        {1, "-40", 0.0},
        {1, "30000 Hz", 1.0},
        {2, "12 dB", 0.75},
        {2, "-99", 0.0},
        {3, "0.7071", std::pow((0.7071 - 20.0) / 19.95, 4.0)},
        {3, "0", 1.0},
        {3, "20", 0.0},
        {5, "-50%", 0.25},
        {5, "300", 1.0},
        {6, "13", 12.0 / 47.0},
        {0, "-3", 1.0},
        {0, "0", 0.0},
        {4, "notch", 1.0},
        {4, "Low-pass (12 dB/oct)", 0.375},
        {4, "Band-pass", 0.875},
        // Texts that give no value: NaN, not off, the first type or 0.
        {0, "On", NoValue},
        {0, "abc", NoValue},
        {4, "Low-pass", NoValue},
        {1, "abc", NoValue},
        {2, "", NoValue},
        {3, "x3", NoValue},
        {5, "%", NoValue},
        {6, "nan", NoValue},
    };
    for (const Case& c : cases) {
        const double parsed = NEqualizerAutomation::ParseValueName(c.index, NString(c.text));
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(parsed)) << c.index << " " << c.text << ": " << parsed;
        else
            EXPECT_NEAR(parsed, c.value, 1e-6) << c.index << " " << c.text;
    }
    // Every continuous kind reads its own texts back (frequencies below 10 kHz: a typed number is
    // taken in hertz, while the texts switch to kilohertz there).
    for (int32_t kind : {1, 2, 3, 5, 6}) {
        for (double v : {0.0, 0.2, 0.5, 0.9}) {
            if (kind == 1 && v > 0.8) continue;
            const NString text = NEqualizerAutomation::GetValueNameFrom01(kind, v);
            EXPECT_NEAR(NEqualizerAutomation::ParseValueName(kind, text), v, 2e-3) << kind << " " << Text(text);
        }
    }
}

TEST(NEqualizerAutomation, ChangesAreReportedOnceAndOnlyWhenTheyMoved) {
    CountingEqualizer eq;
    RecordingSink sink;
    eq.OnBandChanged(1);  // no sink yet: nothing reported, still recomputed
    EXPECT_EQ(eq.updates, 1);
    eq.automation.sink = &sink;
    eq.OnBandChanged(1);  // every value goes out once
    ASSERT_EQ(sink.reports.size(), 7u);
    EXPECT_EQ(sink.reports[2], std::make_pair(9, 0.5));
    sink.reports.clear();
    eq.bands[1].y = 6.0;
    eq.OnBandChanged(1);
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0], std::make_pair(9, 0.625));
    EXPECT_EQ(eq.updates, 3);
    sink.reports.clear();
    eq.bands[3].q = 0.1;
    eq.automation.ReportChanges(3, 4, 3);  // an empty kind range
    eq.automation.RefreshLastValues();
    eq.automation.ReportChanges(3, 0, 6);
    EXPECT_TRUE(sink.reports.empty());
    // Automation recomputes and queues the editor's update unless quiet.
    eq.automation.SetValue(9, 0.2, true);
    EXPECT_EQ(sink.queued, 0);
    EXPECT_EQ(eq.updates, 3);
    eq.automation.SetValue(9, 0.2, false);
    EXPECT_EQ(sink.queued, 1);
    EXPECT_EQ(eq.updates, 4);
}

}  // namespace
