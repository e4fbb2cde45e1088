#include "plugin/editorlife/NAutomationUpdateRequestThread.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/NAudioPluginTestSupport.h"
#include "plugin/parameters/NHostParameters.h"

namespace {

using NAudioPluginTestSupport::PassThroughPlugin;

// Records the threads its refreshes run on.
struct Watched : NAudioPlugin::AutomationAdapter {
    void UpdateEditor() override { threads.push_back(std::this_thread::get_id()); }
    std::vector<std::thread::id> threads;
};

// The GUI side: counts wake-up requests.
struct Gui : NEventProcessor {
    void OnEventsPosted() override { ++wakeUps; }
    int32_t Queued() {
        NGlobalLockHolder hold;
        return QueuedEvents().Count();
    }
    std::atomic<int32_t> wakeUps{0};
};

// Waits (up to a generous limit, never deciding the test by time) until
// the condition holds.
template <class F>
bool Eventually(F condition) {
    for (int32_t i = 0; i < 1000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

TEST(AutomationUpdateThread, RefreshesQueuedParametersOnceOnTheGuiThread) {
    Gui gui;
    PassThroughPlugin plugin;
    Watched* watched[3];
    for (Watched*& w : watched) {
        w = new Watched();
        plugin.AddAutomationAdapter(w);
    }
    plugin.UpdateParameterIndices();
    for (int32_t round = 0; round < 2; ++round)
        for (Watched* w : watched) plugin.NeedUpdateEditor(w);

    // Nothing is delivered before the editor starts the thread.
    plugin.StartAutomationUpdates(&gui);
    ASSERT_TRUE(Eventually([&] { return gui.Queued() > 0; }));
    EXPECT_GT(gui.wakeUps.load(), 0);
    ExecuteQueuedEvents(&gui);
    for (Watched* w : watched) {
        ASSERT_EQ(w->threads.size(), 1u);
        EXPECT_EQ(w->threads[0], std::this_thread::get_id());
    }
    // An empty queue posts nothing more.
    ExecuteQueuedEvents(&gui);
    for (Watched* w : watched) EXPECT_EQ(w->threads.size(), 1u);
}

TEST(AutomationUpdateThread, StopsWithThePlugin) {
    Gui gui;
    {
        PassThroughPlugin plugin;
        plugin.StartAutomationUpdates(&gui);
        plugin.StartAutomationUpdates(&gui);  // already running: nothing
        auto* w = new Watched();
        plugin.AddAutomationAdapter(w);
        plugin.NeedUpdateEditor(w);
        ASSERT_TRUE(Eventually([&] { return gui.Queued() > 0; }));
    }
    // The plug-in's notification left the processor with the plug-in.
    EXPECT_EQ(gui.Queued(), 0);

    PassThroughPlugin plugin;
    plugin.StartAutomationUpdates(&gui);
    plugin.ClearAutomationAdapters();
    EXPECT_EQ(plugin.Parameters().Count(), 0);
}

// A plug-in whose block reads a parameter record, as an effect does.
class ReadingPlugin : public PassThroughPlugin {
public:
    void Process(float** in, float** out, int32_t n) override {
        const float gain = static_cast<float>(record.v.f.value);
        for (int32_t c = 0; c < GetOutputChannels(); ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i] * gain;
    }
    NParameterInfo record;
};

// The host's audio thread, its GUI thread and the update thread use the
// parameters at once: every value is read and written under the stated locks.
TEST(AutomationUpdateThread, ConcurrentParameterAccess) {
    Gui gui;
    ReadingPlugin plugin;
    plugin.record.SetNumber("Gain", "gain", "", 0.0, 1.0, 0.5, "", nullptr);
    NParameterInfo other;
    other.SetNumber("Mix", "mix", "", 0.0, 1.0, 0.5, "", nullptr);
    ParameterBaseCustom* gain = CreateCustomParameter(plugin, plugin.record, NString(), 0);
    CreateCustomParameter(plugin, other, NString(), 1);
    struct Target : NEventTarget {
        void On(NOnNotifyParams*) {}
    } target;
    NEventBase::ConnectMember(&gain->changeEvent, &target, &Target::On);
    plugin.UpdateParameterIndices();
    plugin.StartAutomationUpdates(&gui);

    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> l(512, 1.0f), r(512, 1.0f), ol(512), orr(512);
        float* in[NAudioPlugin::MaxPositions] = {l.data(), r.data()};
        float* out[NAudioPlugin::MaxPositions] = {ol.data(), orr.data()};
        for (int32_t i = 0; i < 300; ++i) {
            plugin.SetParameter(1, (i % 10) / 10.0, false);  // host automation in the audio thread
            plugin.ProcessAudio(in, out, 512, true);
        }
        done = true;
    });
    int32_t rounds = 0;
    while (!done.load() || rounds < 10) {
        plugin.SetParameter(0, (rounds % 7) / 7.0, false);
        EXPECT_GE(plugin.GetParameter(0), 0.0);
        EXPECT_FALSE(plugin.GetParameterValueName(1).IsEmpty());
        ExecuteQueuedEvents(&gui);  // this thread is the GUI
        ++rounds;
    }
    audio.join();
    plugin.ClearAutomationAdapters();
    ExecuteQueuedEvents(&gui);
    // Posted refreshes of the change event wait on the global processor.
    ExecuteQueuedEvents(GetGlobalEventProcessor());
}

}  // namespace
