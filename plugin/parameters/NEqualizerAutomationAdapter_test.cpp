#include "plugin/parameters/NEqualizerAutomationAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "plugin/NAudioPluginTestSupport.h"

namespace {

struct Host : NAudioPluginAdapter {
    int64_t SendAutomation(int32_t index, double value) override {
        sent.emplace_back(index, value);
        return 1;
    }
    void SendBypassAutomation() override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t, int32_t) override { return true; }
    std::vector<std::pair<int32_t, double>> sent;
};

struct View : NEqualizerView {
    void BandsChanged(int32_t band) override { changed.push_back(band); }
    std::vector<int32_t> changed;
};

// Three host parameters ahead of the equalizer's.
struct Ahead : NAudioPlugin::AutomationAdapter {
    Ahead() { subValueCount = 3; }
};

TEST(NEqualizerAutomationAdapter, BandsAreHostParametersBehindOthers) {
    NEqualizerBase equalizer;
    View view;
    equalizer.view = &view;
    equalizer.automation.name = NString("Side chain");
    NAudioPluginTestSupport::PassThroughPlugin plugin;
    Host host;
    plugin.SetAdapter(&host);
    plugin.AddAutomationAdapter(new Ahead);
    auto* adapter = new NEqualizerAutomationAdapter(equalizer);
    adapter->plugin = &plugin;
    plugin.AddAutomationAdapter(adapter);
    plugin.UpdateParameterIndices();
    ASSERT_EQ(adapter->firstIndex, 3);
    EXPECT_EQ(plugin.GetParameterCount(), 45);
    // A band's switch and type step; its other values are continuous.
    const std::vector<int32_t>& interpolated = plugin.InterpolatedIndices();
    for (const int32_t sub : {1, 2, 3, 5, 6})
        EXPECT_NE(std::find(interpolated.begin(), interpolated.end(), 3 + sub), interpolated.end()) << sub;
    for (const int32_t sub : {0, 4})
        EXPECT_EQ(std::find(interpolated.begin(), interpolated.end(), 3 + sub), interpolated.end()) << sub;

    EXPECT_EQ(plugin.GetParameterNameWithoutSection(3 + 8), NString("Frequency 2"));
    EXPECT_EQ(plugin.GetParameterSection(3 + 8), NString("Side chain - Equalizer band 2"));
    EXPECT_EQ(plugin.GetParameterID(3 + 8), NString("Side chain Frequency 2"));
    plugin.SetParameter(3 + 2, 0.75, false);
    EXPECT_EQ(equalizer.bands[0].y, 12.0);
    EXPECT_EQ(plugin.GetParameterValueName(3 + 2), NString("+12.00 dB"));
    EXPECT_DOUBLE_EQ(plugin.ParseParameterValueName(3 + 2, NString("-24")), 0.0);
    EXPECT_TRUE(host.sent.empty());  // automation is not echoed to the host
    plugin.RunEditorUpdates();
    EXPECT_EQ(view.changed, std::vector<int32_t>{-1});

    // A band edited in the editor goes to the host at the registration's indices.
    equalizer.bands[1].enabled = false;
    equalizer.automation.RefreshLastValues();
    equalizer.bands[1].harmonicsDepth = 1.0;
    equalizer.OnBandChanged(1);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], std::make_pair(3 + 7 + 5, 1.0));

    plugin.ClearAutomationAdapters();
    EXPECT_EQ(equalizer.automation.sink, nullptr);
    plugin.SetAdapter(nullptr);
}

// A band edited before the adapter is registered reaches the host once the registration has happened: the
// edit is not taken as reported while there is no plug-in to report to.
TEST(NEqualizerAutomationAdapter, EditsBeforeTheRegistrationReachTheHost) {
    struct Case {
        const char* name;
        bool editBeforeRegistration;
    };
    const Case cases[] = {{"edited before the registration", true}, {"edited after it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NEqualizerBase equalizer;
        NAudioPluginTestSupport::PassThroughPlugin plugin;
        Host host;
        plugin.SetAdapter(&host);
        plugin.AddAutomationAdapter(new Ahead);
        auto* adapter = new NEqualizerAutomationAdapter(equalizer);
        equalizer.automation.RefreshLastValues();
        auto edit = [&] {
            equalizer.bands[0].y = 6.0;
            equalizer.OnBandChanged(0);
        };
        if (c.editBeforeRegistration) edit();
        EXPECT_TRUE(host.sent.empty());
        adapter->plugin = &plugin;
        plugin.AddAutomationAdapter(adapter);
        plugin.UpdateParameterIndices();
        if (!c.editBeforeRegistration) edit();
        equalizer.automation.ReportChanges(0, NEqualizerAutomation::Gain, NEqualizerAutomation::Gain);
        ASSERT_EQ(host.sent.size(), 1u);
        EXPECT_EQ(host.sent[0], std::make_pair(3 + NEqualizerAutomation::Gain, 0.625));
        plugin.ClearAutomationAdapters();
        plugin.SetAdapter(nullptr);
    }
}

}  // namespace
