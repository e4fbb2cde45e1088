#include "controls/meters/NPeakMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/content/NStatic.h"
#include "core/text/NStringTestSupport.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

class PeakMeters : public ::testing::Test {
protected:
    PeakMeters() : session(new NTestStyle), system(session.System()) { window = MakeWindow(u"window", 0, 0, 300, 300); }

    template <class Meter, class... Args>
    Meter* Place(int32_t x, int32_t width, int32_t height, Args... args) {
        auto* meter = new Meter(window.get(), u"meter", args...);
        meter->x = x;
        meter->y = 10;
        meter->width = width;
        meter->height = height;
        meter->UpdateWindowPosition();
        return meter;
    }
    void Show() {
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    static double LevelEnd(NBarMeter* bar) { return static_cast<NBarMeter::RangeBase*>(bar->ranges[0])->endLink.value; }
    static double PeakAt(NBarMeter* bar) {
        auto* peak = static_cast<NBarMeter::RangeBase*>(bar->ranges[1]);
        EXPECT_EQ(peak->startLink.value, peak->endLink.value);
        return peak->endLink.value;
    }
    static std::string Text(NButton* button) { return NStringTestSupport::Utf8(button->content.Get()->GetText()); }
    static std::string Utf8(const NString& text) { return NStringTestSupport::Utf8(text); }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
};

// The display of each kind of meter for named levels, against the formulas computed here: a peak meter
// shows the square root of the smoothed amplitude and the held peak's square root; a gain-reduction meter
// shows what is left of the gain (1 with no reduction); the logarithmic one places the gain on a decibel
// scale from -20 dB (0) to 0 dB (1); a full reduction shows an empty bar, never NaN. The value button shows the largest level (the smallest gain) in dB.
TEST_F(PeakMeters, DisplayOfNamedLevels) {
    auto* peak = Place<NPeakMeter8::PeakMeter>(10, 60, 200);
    auto* reduction = Place<NPeakMeter8::GainReductionMeter>(80, 60, 200, 1);
    auto* logarithmic = Place<NPeakMeter8::GainReductionMeterLogarithmic>(150, 60, 200, 1);
    const double rate = 0.0;  // every block stands alone
    for (NPeakMeter8::Item* m : {static_cast<NPeakMeter8::Item*>(peak), static_cast<NPeakMeter8::Item*>(reduction),
                                 static_cast<NPeakMeter8::Item*>(logarithmic)})
        m->SetSampleRate(&rate);
    Show();
    EXPECT_EQ(Text(peak->valueButton), " ");

    struct Case {
        double x;
        const char* peakText;
        const char* reductionText;
    };
    const Case cases[] = {
        {0.0, "silence", "silence"}, {0.5, "-6.02", "-6.02"}, {0.01, "-40.0", "-40.0"}, {1.0, "0.00", "0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        for (NPeakMeter8::Item* m : {static_cast<NPeakMeter8::Item*>(peak), static_cast<NPeakMeter8::Item*>(reduction),
                                     static_cast<NPeakMeter8::Item*>(logarithmic)}) {
            m->ResetChannels();
            m->ResetMaximum();
            m->UpdateChannel(0, c.x, 64);
            m->UpdateDisplay();
        }
        const double energy = c.x * c.x + NMeterBallistics::EnergyFloor;
        EXPECT_DOUBLE_EQ(LevelEnd(peak->bars[0]), std::sqrt(std::sqrt(energy)));
        EXPECT_DOUBLE_EQ(PeakAt(peak->bars[0]), std::sqrt(c.x));
        EXPECT_EQ(Text(peak->valueButton), c.peakText);

        const double cut = 1.0 - c.x;  // the reduction of a gain x
        const double cutEnergy = cut * cut + NMeterBallistics::EnergyFloor;
        // A full reduction leaves no gain (the energy's floor would take the root below 0).
        EXPECT_NEAR(LevelEnd(reduction->bars[0]), std::sqrt(std::max(0.0, 1.0 - std::sqrt(cutEnergy))), 1e-12);
        EXPECT_NEAR(PeakAt(reduction->bars[0]), std::sqrt(1.0 - cut), 1e-12);
        EXPECT_EQ(Text(reduction->valueButton), c.reductionText);

        const double db = 20.0 * std::log10(1.0 - std::sqrt(cutEnergy));
        const double expected = std::isnan(db) ? 0.0 : std::min(1.0, std::max(0.0, (db + 20.0) / 20.0));
        EXPECT_NEAR(LevelEnd(logarithmic->bars[0]), expected, 1e-9);
    }
}

// A level lights its bar from the bottom up to the displayed value; a held peak near the top shows in
// the second colour.
TEST_F(PeakMeters, BarsPaintTheDisplayedLevels) {
    auto* meter = Place<NPeakMeter2::PeakMeter>(10, 40, 120);
    Show();
    meter->UpdateChannel(0, 0.25, 64);    // shown at sqrt(0.25) = 0.5
    meter->UpdateChannel(1, 0.9025, 64);  // shown at 0.95, above the split at 0.9
    meter->UpdateDisplay();
    ASSERT_TRUE(Drain(system));
    for (int32_t c = 0; c < 2; ++c) {
        NBarMeter* bar = meter->bars[c];
        const int32_t x = bar->windowX + bar->clientRect.left + 2;
        const int32_t bottom = bar->windowY + bar->clientRect.bottom;
        const int32_t n = (bar->clientRect.bottom - bar->clientRect.top) / 2;
        const double shown = c == 0 ? 0.5 : 0.95;
        const int32_t top = bottom - 2 * int32_t(std::floor(n * shown + 0.5));
        const NColor shape = NTestStyle::FlatColor(NControlType::NoBackground, NVisualState::Enabled);
        EXPECT_EQ(Pixel(system, window.get(), x, bottom), shape) << c;
        EXPECT_NE(Pixel(system, window.get(), x, top - 2), shape) << c;
        EXPECT_EQ(Pixel(system, window.get(), x, top), c == 0 ? shape : NColor::FromRGBA(255, 0, 0)) << c;
    }
}

TEST_F(PeakMeters, ChannelCountShowsTheFirstBars) {
    auto* meter = Place<NPeakMeter8::PeakMeter>(10, 200, 100);
    Show();
    for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(meter->bars[i]->GetFlag(NControlFlag::Visible)) << i;
    EXPECT_EQ(NStringTestSupport::Utf8(meter->bars[5]->id), "Channel5");
    // A count beyond the bars shows them all; a meter without channels shows none.
    const struct { int32_t count, shown; } counts[] = {{0, 0}, {12, 8}, {3, 3}};
    for (const auto& c : counts) {
        meter->SetChannelCount(c.count);
        meter->ShowChannels();
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(meter->bars[i]->GetFlag(NControlFlag::Visible), i < c.shown) << c.count << " " << i;
    }
    // Channels beyond the count are neither fed nor shown.
    meter->UpdateChannel(5, 0.5, 10);
    EXPECT_EQ(meter->ballistics.HeldPeak(5), 0.0);
}

// The channel menu lists every window of k channels when not all n fit; its choice becomes the group's.
TEST_F(PeakMeters, ChannelMenu) {
    struct Case {
        int32_t n, k, first;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {4, 2, 1, {"Show channels 1 & 2", "Show channels 2 & 3", "Show channels 3 & 4"}},
        {10,
         8,
         0,
         {"Show channels 1 & 2 & 3 & 4 & 5 & 6 & 7 & 8", "Show channels 2 & 3 & 4 & 5 & 6 & 7 & 8 & 9",
          "Show channels 3 & 4 & 5 & 6 & 7 & 8 & 9 & 10"}},
        {2, 2, 0, {}},
    };
    auto* meter = Place<NPeakMeter8::PeakMeter>(10, 200, 100);
    NPeakMeter8 group;
    group.meters[0] = meter;
    meter->group = &group;
    meter->OpenChannelMenu(meter);
    for (const Case& c : cases) {
        group.channelCount = c.n;
        group.channelsPerView = c.k;
        group.firstShownChannel = c.first;
        meter->OpenChannelMenu(meter);
        ASSERT_EQ(meter->channelMenu.Count(), int32_t(c.texts.size()));
        for (int32_t i = 0; i < meter->channelMenu.Count(); ++i) {
            EXPECT_EQ(NStringTestSupport::Utf8(meter->channelMenu[i].text), c.texts[i]);
            EXPECT_EQ(meter->channelMenu[i].id, i);
            EXPECT_EQ(meter->channelMenu[i].icon, i == c.first ? 48 : 47);
        }
    }
    meter->ChooseFirstChannel(1);
    EXPECT_EQ(group.firstShownChannel, 1);
    meter->ChooseFirstChannel(2);  // outside the two channels
    EXPECT_EQ(group.firstShownChannel, 1);
    meter->group = nullptr;
}

// A right-click on a bar opens the menu for the group; a chosen row becomes the first channel of every meter
// of the group, a dismissed menu keeps it, and a group that shows all its channels opens nothing.
TEST_F(PeakMeters, ChannelMenuFromARightClick) {
    NPeakMeter2 group;
    auto* first = Place<NPeakMeter2::PeakMeter>(10, 40, 120);
    auto* second = Place<NPeakMeter2::PeakMeter>(60, 40, 120);
    for (NPeakMeter2::Item* m : {static_cast<NPeakMeter2::Item*>(first), static_cast<NPeakMeter2::Item*>(second)})
        m->group = &group;
    group.meters[0] = first;
    group.meters[1] = second;
    group.channelsPerView = 2;
    group.channelCount = 4;
    Show();
    const auto rightClick = [&](NControl* bar) {
        NOnClickParams params;
        params.sender = bar;
        bar->rightClick.CallNow(params);
        ASSERT_TRUE(Drain(system));
    };
    rightClick(second->bars[1]);
    ASSERT_NE(second->menu, nullptr);
    ASSERT_EQ(second->menu->items->Count(), 3);
    second->menu->current = 2;
    second->menu->ActivateCurrentItem();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(group.firstShownChannel, 2);
    rightClick(first->bars[0]);
    EXPECT_EQ(first->channelMenu[2].icon, 48);
    first->menu->Cancel();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(group.firstShownChannel, 2);
    group.channelCount = 2;
    group.firstShownChannel = 0;
    rightClick(first->bars[0]);
    EXPECT_EQ(first->menu->items == nullptr ? 0 : first->menu->items->Count(), 0);
    EXPECT_FALSE(first->menu->GetFlag(NControlFlag::WindowShown));
    first->group = nullptr;
    second->group = nullptr;
}

// A click on the value button clears the maximum of every meter of the group.
TEST_F(PeakMeters, ValueButtonResetsTheGroup) {
    NPeakMeter8 group;
    for (int32_t i = 0; i < 3; ++i) {
        auto* meter = Place<NPeakMeter8::PeakMeter>(10 + 90 * i, 80, 100);
        meter->group = &group;
        group.meters[i] = meter;
        meter->UpdateChannel(0, 0.5, 10);
    }
    Show();
    group.meters[1]->valueButton->Click(0, 0);
    ASSERT_TRUE(Drain(system));
    for (NPeakMeter8::Item* meter : group.meters) {
        EXPECT_EQ(meter->ballistics.Maximum(), 0.0);
        EXPECT_EQ(meter->ballistics.HeldPeak(0), 0.5);  // only the maximum goes
        meter->group = nullptr;
    }
}

// The gain-reduction scale: a quarter of the range as the step when none is given (halves rounded up, a
// step of 0 counted as 1), a given step kept; the static axis "dB" fills the panel, draws the panel's own
// renderer with the flags given and takes its help from the panel.
TEST_F(PeakMeters, LogarithmicDecibelScales) {
    struct Case {
        double minimum, maximum;
        int32_t step;
        bool mirrored, tickMarks;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {-20, 0, 0, false, false, {"-20 dB", "-15 dB", "-10 dB", "-5 dB", "0 dB"}},
        {-60, 0, 0, true, false, {"-60 dB", "-45 dB", "-30 dB", "-15 dB", "0 dB"}},
        {-2, 0, 0, false, true, {"-2 dB", "-1 dB", "0 dB"}},
        {-1, 0, 0, true, true, {"-1 dB", "0 dB"}},
        {-20, 0, 7, false, false, {"-14 dB", "-7 dB", "0 dB"}},
    };
    NPeakMeter8 group;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum * 100 + c.step);
        auto* panel =
            group.CreateAxisdBLogarithmic(window.get(), c.mirrored, c.tickMarks, c.minimum, c.maximum, c.step);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->parent, window.get());
        std::vector<std::string> labels;
        for (int32_t i = 0; i < panel->renderer.Count(); ++i)
            labels.push_back(Utf8(panel->renderer[i].label->GetText()));
        EXPECT_EQ(labels, c.labels);
        NStaticAxis* axis = panel->axis;
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(panel->clientControl, axis);
        EXPECT_EQ(Utf8(axis->id), "dB");
        EXPECT_EQ(axis->parent, panel);
        EXPECT_EQ(axis->renderer, &panel->renderer);
        EXPECT_EQ(axis->settings.mirrored, c.mirrored);
        EXPECT_EQ(axis->settings.tickMarks, c.tickMarks);
        EXPECT_TRUE(axis->GetFlag(NControlFlag::UseParentHelp));
    }
}

TEST_F(PeakMeters, DecibelScalePanelsShowTheMeterScale) {
    for (bool mirrored : {false, true}) {
        auto* panel = new NPeakMeter2::AxisdB(window.get(), mirrored, false);
        ASSERT_EQ(panel->renderer.Count(), 22);
        EXPECT_EQ(Utf8(panel->renderer[0].label->GetText()), "silence");
        EXPECT_EQ(panel->clientControl, panel->axis);
        EXPECT_EQ(panel->axis->renderer, &panel->renderer);
        EXPECT_EQ(panel->axis->settings.mirrored, mirrored);
        EXPECT_FALSE(panel->axis->settings.tickMarks);
        EXPECT_TRUE(panel->axis->GetFlag(NControlFlag::UseParentHelp));
    }
    // Painting after the window showed them uses the scales.
    Show();
}

// A meter group's name label sits at the top of its panel and shows the text it was given.
TEST_F(PeakMeters, ANameLabelShowsAboveTheGroup) {
    auto* panel = NGuiTestSupport::AddChild(window.get(), "group", 10, 10, 120, 200);
    NStatic* label = AddMeterNameLabel(panel, NString(u"Input"));
    auto* group = NGuiTestSupport::AddChild(panel, "meters", 0, 0, 120, 100);
    (new NLayoutVertical(panel))->AddControl(group);
    Show();
    ASSERT_EQ(label->parent, panel);
    EXPECT_EQ(label->GetId(), NString(u"name"));
    EXPECT_EQ(Utf8(label->content.Get()->GetText()), "Input");
    EXPECT_EQ(label->content.Get()->textFlags, 24);
    EXPECT_EQ(label->y, panel->clientRect.top);
    EXPECT_GE(group->y, label->y + label->height);
}

// Meters and scale panels go with any order of deleting the tree: from the top, or from the leaves up as a window
// emptied of its children is (the sanitizer build sees a touch of a deleted axis).
TEST_F(PeakMeters, MetersAndScalesGoInEitherDeletionOrder) {
    for (bool leavesFirst : {false, true}) {
        auto* holder = new NContainer(window.get(), NString("scales"));
        new NPeakMeter2::AxisdB(holder, false, false);
        NPeakMeter8 group;
        group.CreateAxisdBLogarithmic(holder, false, false, -60, 0, 6);
        new NPeakMeter8::PeakMeter(holder, NString("meter"));
        if (leavesFirst)
            window->DeleteChildren(0);
        else
            delete holder;
    }
}

}  // namespace
