#include "effect/gui/NMetersPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "effect/NBandEffectTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;
using Layer = NAudioEffectPluginToAudioPluginMultiBandAdapter;

class MetersPanels : public ::testing::Test {
protected:
    MetersPanels() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 300, 200);
        container = AddChild<NContainer>(window.get(), u"meters", 10, 10, 200, 150);
        panel = std::make_unique<NMetersPanel>(container);
        for (int32_t i = 0; i < 3; ++i) panel->AddMeter(i, u"meter");
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        layer.CreateBandEffects(&NBandEffectTestSupport::PassEffectInterface);
        layer.CreateDefaultBands(1, true);
        EXPECT_TRUE(layer.Prepare(2, 48000.0, 256));
        layer.SetMeterSet(panel.get());
    }
    ~MetersPanels() override { layer.ClearBandMeters(); }

    // n samples of a two-channel test signal through the layer in blocks of 64; the largest output
    // magnitude of each channel.
    std::vector<double> Render(int32_t n, double scale) {
        std::vector<float> l(64), r(64), outL(64), outR(64);
        std::vector<double> peaks(2, 0.0);
        for (int32_t done = 0; done < n; done += 64) {
            for (int32_t i = 0; i < 64; ++i) {
                l[i] = static_cast<float>(scale * std::sin(0.05 * (done + i)));
                r[i] = static_cast<float>(0.5 * scale * std::cos(0.11 * (done + i)));
            }
            const float* ins[2] = {l.data(), r.data()};
            float* outs[2] = {outL.data(), outR.data()};
            layer.Process(ins, outs, 64);
            for (int32_t i = 0; i < 64; ++i) {
                peaks[0] = std::max(peaks[0], std::fabs(double(outL[i])));
                peaks[1] = std::max(peaks[1], std::fabs(double(outR[i])));
            }
        }
        return peaks;
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NContainer* container;
    std::unique_ptr<NMetersPanel> panel;
    Layer layer;
};

// Processing initialisation reaches every meter: the plug-in's channels (at most two per meter, the shown
// pair kept inside them), the rate's hold and decay, and a reset; showing the channels hides the bars
// beyond them.
TEST_F(MetersPanels, InitialisationReachesEveryMeter) {
    panel->meters[1]->UpdateChannel(0, 0.5, 10);
    panel->firstShownChannel = 5;
    layer.InitMeterSet(4, 48000.0);
    EXPECT_EQ(panel->firstShownChannel, 2);
    for (NPeakMeter2::Item* meter : panel->meters) {
        if (meter == nullptr) continue;
        EXPECT_EQ(meter->channelCount, 2);
        EXPECT_EQ(meter->group, panel.get());
        EXPECT_EQ(meter->ballistics.HoldLength(1), 96000);
        EXPECT_EQ(meter->ballistics.HeldPeak(0), 0.0);
    }
    layer.InitMeterSet(1, 44100.0);
    EXPECT_EQ(panel->firstShownChannel, 0);
    EXPECT_EQ(panel->meters[2]->ballistics.HoldLength(0), 88200);
    layer.ShowMeterChannels();
    EXPECT_TRUE(panel->meters[0]->bars[0]->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(panel->meters[0]->bars[1]->GetFlag(NControlFlag::Visible));
}

// The levels the layer feeds while metering reach the bars at the display refresh: the held peak of
// each channel is the largest output magnitude, shown at its square root; the smoothed level is no
// higher than the peak. A muted band's meter reads silence.
TEST_F(MetersPanels, RefreshSendsTheFedLevelsToTheBars) {
    layer.InitMeterSet(2, 48000.0);
    layer.SetBandMeter(0, panel->Meter(0));
    layer.SetMetering(true, 0, 2);
    const std::vector<double> peaks = Render(2048, 0.8);
    layer.UpdateMeterDisplay();
    NPeakMeter2::Item* meter = panel->meters[0];
    for (int32_t c = 0; c < 2; ++c) {
        auto* peak = static_cast<NBarMeter::RangeBase*>(meter->bars[c]->ranges[1]);
        auto* level = static_cast<NBarMeter::RangeBase*>(meter->bars[c]->ranges[0]);
        EXPECT_DOUBLE_EQ(peak->endLink.value, std::sqrt(peaks[c])) << c;
        EXPECT_GT(level->endLink.value, 0.0);
        EXPECT_LE(level->endLink.value, std::sqrt(peaks[c]) + 1e-9) << c;
    }

    layer.Mute[0] = true;
    layer.OnGlobalChange(true);
    layer.InitMeterSet(2, 48000.0);
    Render(256, 0.8);
    layer.UpdateMeterDisplay();
    EXPECT_EQ(static_cast<NBarMeter::RangeBase*>(meter->bars[0]->ranges[1])->endLink.value, 0.0);
}

// The audio side feeds the meters while the GUI refreshes them and resets their maxima: the values cross
// through atomics alone (the thread-checking build runs this).
TEST_F(MetersPanels, FeedingAndRefreshingRunTogether) {
    layer.InitMeterSet(2, 48000.0);
    for (int32_t b = 0; b < 1; ++b) layer.SetBandMeter(b, panel->Meter(b));
    layer.SetMetering(true, 0, 2);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> rendered{0};
    std::thread audio([&] {
        while (!stop.load()) {
            Render(512, 0.7);
            ++rendered;
        }
    });
    for (int32_t i = 0; i < 200; ++i) {
        layer.UpdateMeterDisplay();
        if (i % 10 == 0) panel->meters[0]->ResetMaximum();
        ASSERT_TRUE(Drain(system));
    }
    // On a loaded machine the audio thread may not have run yet: let it feed after the last reset.
    const int32_t before = rendered.load();
    while (rendered.load() < before + 2) std::this_thread::yield();
    stop = true;
    audio.join();
    layer.UpdateMeterDisplay();
    const double shown = static_cast<NBarMeter::RangeBase*>(panel->meters[0]->bars[0]->ranges[1])->endLink.value;
    EXPECT_TRUE(std::isfinite(shown));
    EXPECT_GT(shown, 0.0);
}

// The decibel scale columns join the meters' row without taking a meter slot: the left one faces the
// meters, the right one is mirrored; neither draws tick marks.
TEST_F(MetersPanels, ScaleColumnsJoinTheMetersRow) {
    NPeakMeter2::AxisdB* left = panel->AddAxis(false);
    NPeakMeter2::AxisdB* right = panel->AddAxis(true);
    for (NPeakMeter2::AxisdB* axis : {left, right}) {
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->parent, container);
        EXPECT_EQ(axis->owningLayout, panel->meters[0]->owningLayout);
        EXPECT_FALSE(axis->axis->settings.tickMarks);
        EXPECT_EQ(axis->axis->renderer, &axis->renderer);
    }
    EXPECT_FALSE(left->axis->settings.mirrored);
    EXPECT_TRUE(right->axis->settings.mirrored);
    for (int32_t i = 3; i < NMetersPanel::MaxMeters; ++i) EXPECT_EQ(panel->meters[i], nullptr);
    // The row shows with its scales.
    window->Refresh();
    EXPECT_TRUE(Drain(system));
}

}  // namespace
