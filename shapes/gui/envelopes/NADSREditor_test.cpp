// The ADSR editor on the off-screen window system: the trackers bound to the ADSR (a tracker change rebuilds
// it and redraws the graph, a model change shows in the trackers), one change notification per change,
// custom shape mode with its selector, clamping of settings out of range, painting and the saved state.

#include "shapes/gui/envelopes/NADSREditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/tabs/NSelector.h"
#include "controls/values/NTracker.h"
#include "core/threads/NLock.h"
#include "shapes/gui/envelopes/NEnvelopeGraphMenu.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/xml/NXMLItem.h"

using namespace NGuiTestSupport;

namespace {

struct ADSREditorChanges : NEventTarget {
    void On(NOnNotifyParams* p) { senders.push_back(p->sender); }
    std::vector<NObject*> senders;
};

// An editor filling an off-screen window, on an ADSR of the test's own.
class ADSREditorInWindow : public ::testing::Test {
protected:
    ADSREditorInWindow() : session(new NTestStyle), system(session.System()) { adsr.RebuildEnvelope(); }
    ~ADSREditorInWindow() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void Open(bool sideLayout = false, bool compact = false) {
        window = MakeWindow(u"window", 0, 0, 640, 480);
        NADSRHolder holder(&adsr);
        editor = new NADSREditor(window.get(), NString("Envelope.ADSR"), holder, sideLayout, compact);
        window->SetClientControl(editor);
        NEventBase::ConnectMember(&editor->changed, &changes, &ADSREditorChanges::On);
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    NTracker* Tracker(int32_t index) const { return editor->trackers[index]; }
    // Clicks the pencil button the way the caption bar does: its state switches, then its click event runs.
    void ClickPencil() {
        editor->modeButton->SetSwitched(!editor->modeButton->IsSwitched());
        NOnItemParams<NCaptionButton*> params;
        params.sender = editor;
        params.item = editor->modeButton;
        editor->modeButton->OnCaptionButtonClick.CallNow(params);
        ASSERT_TRUE(Drain(system));
    }
    void Select(int32_t part) {
        editor->selector->SetValue(NValueLink<int32_t>(part), true);
        ASSERT_TRUE(Drain(system));
    }
    // The points the graph shows, as (x, y, curvature).
    std::vector<std::tuple<double, double, double>> Shown() const {
        std::vector<std::tuple<double, double, double>> out;
        const NEnvelope& shown = *editor->graph.GetEnvelope();
        for (int32_t i = 0; i < shown.points.Count(); ++i)
            out.emplace_back(shown.points[i].x, shown.points[i].y, shown.points[i].c);
        return out;
    }

    NADSR adsr;
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NADSREditor* editor = nullptr;
    ADSREditorChanges changes;
};

TEST_F(ADSREditorInWindow, NewEditorShowsTheDefaultADSR) {
    Open();
    EXPECT_EQ(&editor->GetADSR(), &adsr);
    EXPECT_TRUE(editor->normalPanel->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(editor->customPanel->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(editor->modeButton->IsSwitched());
    EXPECT_EQ(editor->selector->GetSelected(), NADSREditor::PartPreview);
    EXPECT_EQ(editor->minimalClientWidth, 340);

    // Ten trackers in the normal panel, then the two of the custom panel, with their shown values.
    const char* const names[] = {"Delay",   "Attack",  "AttackShape",  "Hold",      "Decay",  "DecayShape",
                                 "Sustain", "Release", "ReleaseShape", "Smoothing", "Attack", "Release"};
    const double values[] = {0, 0.01, 0, 0, 0.01, 0, 0.5, 0.05, 0, 0, 0.01, 0.05};
    ASSERT_EQ(editor->trackers.Count(), 12);
    for (int32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Tracker(i)->GetId(), NString(names[i]));
        EXPECT_EQ(Tracker(i)->parent, i < 10 ? editor->normalPanel : editor->customPanel);
        EXPECT_DOUBLE_EQ(Tracker(i)->GetValue()->GetText().ToDouble(), values[i]);
    }
    // The times through the fourth-power scale: 0.01 s of 10 s sits at the fourth root of 0.001.
    EXPECT_NEAR(Tracker(1)->GetValue()->GetNormalized(), std::pow(0.001, 0.25), 1e-9);
    EXPECT_NEAR(Tracker(1)->GetValue()->GetNormalized(), 0.178, 0.001);

    // The resulting envelope on 0..1, read-only: five points, the release ending at 1.
    EXPECT_FALSE(editor->graph.HasFlags(NGraph::Active));
    EXPECT_EQ(editor->graph.lock, nullptr);
    EXPECT_NE(editor->graph.GetEnvelope(), &adsr.envelope);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_DOUBLE_EQ(std::get<0>(shown.front()), 0.0);
    EXPECT_NEAR(std::get<0>(shown[1]), 441.0 / 5292.0, 1e-12);
    EXPECT_DOUBLE_EQ(std::get<1>(shown[2]), 0.5);
    EXPECT_DOUBLE_EQ(std::get<0>(shown.back()), 1.0);
    EXPECT_DOUBLE_EQ(editor->graph.GetEnvelope()->MaxX, 1.0);
    // Both graph editors show the one graph, without zooming in the normal panel.
    ASSERT_EQ(editor->normalGraphEditor->graphs.Count(), 1);
    EXPECT_EQ(editor->normalGraphEditor->graphs[0], &editor->graph);
    EXPECT_EQ(editor->customGraphEditor->graphs[0], &editor->graph);
    EXPECT_FALSE(editor->normalGraphEditor->HasAnyOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY));
    EXPECT_TRUE(editor->customGraphEditor->HasOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY));
    EXPECT_TRUE(changes.senders.empty());
}

TEST_F(ADSREditorInWindow, TrackerChangeWritesTheADSRRebuildsAndNotifiesOnce) {
    Open();
    struct Case {
        int32_t tracker;
        double position;
        double NADSR::*field;
        double expected;
    };
    const Case cases[] = {
        {0, 0.5, &NADSR::delay, 10.0 * 0.0625},  // through the fourth-power scale
        {1, 1.0, &NADSR::attack, 10.0},         {6, 0.25, &NADSR::sustain, 0.25},
        {2, 0.75, &NADSR::attackShape, 0.5},    {9, 0.0, &NADSR::smoothing, 0.0},  // already there: no change
        {11, 0.5, &NADSR::release, 0.625},  // the custom panel's tracker edits the same field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracker);
        changes.senders.clear();
        const double before = adsr.*c.field;
        const std::vector<std::tuple<double, double, double>> shownBefore = Shown();
        Tracker(c.tracker)->SetPosition(c.position, false);
        ASSERT_TRUE(Drain(system));
        EXPECT_NEAR(adsr.*c.field, c.expected, 1e-12);
        if (before == c.expected) {
            EXPECT_TRUE(changes.senders.empty());
            continue;
        }
        // One notification from the editor, and the graph shows the rebuilt envelope.
        EXPECT_EQ(changes.senders, (std::vector<NObject*>{editor}));
        EXPECT_NE(Shown(), shownBefore);
        NADSR expected;
        expected.CopySettingsFrom(adsr);
        expected.RebuildEnvelope();
        ASSERT_EQ(adsr.envelope.points.Count(), expected.envelope.points.Count());
        for (int32_t i = 0; i < expected.envelope.points.Count(); ++i) {
            EXPECT_EQ(adsr.envelope.points[i].x, expected.envelope.points[i].x);
            EXPECT_EQ(adsr.envelope.points[i].y, expected.envelope.points[i].y);
        }
        EXPECT_DOUBLE_EQ(std::get<0>(Shown().back()), 1.0);
    }
}

TEST_F(ADSREditorInWindow, ModelChangeShowsInTheTrackersAndTheGraph) {
    Open();
    adsr.sustain = 0.25;
    adsr.attack = 2.5;
    adsr.RebuildEnvelope();
    editor->UpdateLayout();
    EXPECT_DOUBLE_EQ(Tracker(6)->GetValue()->GetText().ToDouble(), 0.25);
    EXPECT_NEAR(Tracker(1)->GetNormalizedValue(0), std::pow(0.25, 0.25), 1e-12);
    EXPECT_NEAR(Tracker(10)->GetNormalizedValue(0), std::pow(0.25, 0.25), 1e-12);
    EXPECT_DOUBLE_EQ(std::get<1>(Shown()[2]), 0.25);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(changes.senders.empty());
}

TEST(NADSREditor, SettingsOutOfRangeAreClampedAndRebuilt) {
    Session session(new NTestStyle);
    NADSR hostile;
    hostile.attack = 1e9;
    hostile.sustain = -3.0;
    hostile.attackShape = std::numeric_limits<double>::quiet_NaN();
    hostile.smoothing = 7.0;
    hostile.delay = -1.0;
    hostile.RebuildEnvelope();
    auto window = MakeWindow(u"window", 0, 0, 640, 480);
    NADSRHolder holder(&hostile);
    auto* editor = new NADSREditor(window.get(), NString("Envelope.ADSR"), holder);
    EXPECT_EQ(hostile.attack, 10.0);
    EXPECT_EQ(hostile.sustain, 0.0);
    EXPECT_EQ(hostile.attackShape, 0.0);
    EXPECT_EQ(hostile.smoothing, 1.0);
    EXPECT_EQ(hostile.delay, 0.0);
    // Rebuilt from the clamped settings: attack end at 10 s.
    EXPECT_DOUBLE_EQ(hostile.stagePositions[1], 10.0 * 44100.0);
    for (const auto& point : {editor->graph.GetEnvelope()->points[0], editor->graph.GetEnvelope()->points[1]})
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.c));
    // A time scale of 0 leaves the envelope without length: shown as it is, never divided by 0.
    hostile.timeScale = 0.0;
    hostile.RebuildEnvelope();
    editor->Refresh();
    for (int32_t i = 0; i < editor->graph.GetEnvelope()->points.Count(); ++i)
        EXPECT_EQ(editor->graph.GetEnvelope()->points[i].x, 0.0);
    window.reset();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
}

TEST(NADSREditor, OwnADSRTakesTheHoldersSettingsWhenSet) {
    Session session(new NTestStyle);
    for (bool set : {false, true}) {
        SCOPED_TRACE(set);
        auto window = MakeWindow(u"window", 0, 0, 640, 480);
        NADSRHolder holder;
        holder.value.attack = 0.5;
        holder.value.timeScale = 1000.0;
        holder.set = set;
        auto* editor = new NADSREditor(window.get(), NString("Envelope.ADSR"), holder);
        EXPECT_EQ(&editor->GetADSR(), &editor->ownADSR);
        EXPECT_EQ(editor->copyFlag, set);
        EXPECT_EQ(editor->ownADSR.attack, set ? 0.5 : 0.01);
        EXPECT_EQ(editor->ownADSR.timeScale, set ? 1000.0 : 44100.0);
        // Rebuilt either way, so that the graph has a curve to show.
        EXPECT_EQ(editor->ownADSR.envelope.points.Count(), 5);
        EXPECT_EQ(editor->graph.GetEnvelope()->points.Count(), 5);
        // The holder's own value is never edited.
        editor->trackers[1]->SetPosition(1.0, false);
        EXPECT_EQ(holder.value.attack, 0.5);
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
}

TEST_F(ADSREditorInWindow, PencilSwitchesCustomShapeModeAndBack) {
    NLock guard;
    NSynchronizer* lock = &guard;
    adsr.lock = lock;
    Open();
    const NEnvelope attackBefore = adsr.attackEnvelope;
    const NEnvelope releaseBefore = adsr.releaseEnvelope;
    for (int32_t part : {NADSREditor::PartPreview, NADSREditor::PartAttack, NADSREditor::PartRelease}) {
        SCOPED_TRACE(part);
        changes.senders.clear();
        ClickPencil();
        EXPECT_TRUE(adsr.customShape);
        EXPECT_TRUE(editor->customPanel->GetFlag(NControlFlag::Visible));
        EXPECT_FALSE(editor->normalPanel->GetFlag(NControlFlag::Visible));
        // Rebuilt from the drawn envelopes: attack 0.01 s and release 0.05 s at 44100 per second.
        ASSERT_EQ(adsr.envelope.points.Count(), 5);
        EXPECT_DOUBLE_EQ(adsr.envelope.points[1].x, 220.5);
        EXPECT_DOUBLE_EQ(adsr.envelope.MaxX, 4851.0);
        EXPECT_EQ(changes.senders, (std::vector<NObject*>{editor}));

        // A new selector item rebuilds and notifies once; the item already shown does nothing.
        const bool newItem = editor->selector->GetSelected() != part;
        changes.senders.clear();
        Select(part);
        EXPECT_EQ(changes.senders.size(), newItem ? 1u : 0u);
        if (part == NADSREditor::PartPreview) {
            EXPECT_FALSE(editor->graph.HasFlags(NGraph::Active));
            EXPECT_EQ(editor->graph.lock, nullptr);
            EXPECT_DOUBLE_EQ(std::get<0>(Shown().back()), 1.0);
        } else {
            // The drawn stage itself, edited under the ADSR's lock.
            EXPECT_TRUE(editor->graph.HasFlags(NGraph::Active));
            EXPECT_EQ(editor->graph.lock, lock);
            EXPECT_EQ(editor->graph.GetEnvelope(),
                      part == NADSREditor::PartAttack ? &adsr.attackEnvelope : &adsr.releaseEnvelope);
        }

        changes.senders.clear();
        ClickPencil();
        EXPECT_FALSE(adsr.customShape);
        EXPECT_TRUE(editor->normalPanel->GetFlag(NControlFlag::Visible));
        EXPECT_FALSE(editor->customPanel->GetFlag(NControlFlag::Visible));
        EXPECT_FALSE(editor->graph.HasFlags(NGraph::Active));
        ASSERT_EQ(adsr.envelope.points.Count(), 5);
        EXPECT_DOUBLE_EQ(adsr.envelope.MaxX, 5292.0);
        EXPECT_EQ(changes.senders, (std::vector<NObject*>{editor}));
        // The drawn envelopes come back unchanged.
        ASSERT_EQ(adsr.attackEnvelope.points.Count(), attackBefore.points.Count());
        for (int32_t i = 0; i < attackBefore.points.Count(); ++i)
            EXPECT_EQ(adsr.attackEnvelope.points[i].y, attackBefore.points[i].y);
        ASSERT_EQ(adsr.releaseEnvelope.points.Count(), releaseBefore.points.Count());
    }
    window.reset();
    adsr.lock = nullptr;
}

TEST_F(ADSREditorInWindow, DrawingAStageRebuildsTheResultingEnvelope) {
    Open();
    ClickPencil();
    Select(NADSREditor::PartAttack);
    changes.senders.clear();
    // A point added to the attack stage through the graph's own edit.
    NGraphEditor* graphEditor = editor->customGraphEditor;
    const NRect& plot = graphEditor->plotRect;
    ASSERT_GT(plot.right - plot.left, 20);
    editor->graph.InsertPointAt(*graphEditor, plot.left + (plot.right - plot.left) / 4, plot.top + 2, 0);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(adsr.attackEnvelope.points.Count(), 4);
    // The attack stage, three points before, now gives four points before the two of the release.
    EXPECT_EQ(adsr.envelope.points.Count(), 6);
    EXPECT_FALSE(changes.senders.empty());
}

// A right click on a drawn stage opens the envelope graph's context menu; its "Insert point" adds a point
// there, which rebuilds the ADSR as a drawn point does.
TEST_F(ADSREditorInWindow, TheStagesContextMenuInsertsAPoint) {
    Open();
    ClickPencil();
    Select(NADSREditor::PartAttack);
    changes.senders.clear();
    NGraphEditor* graphEditor = editor->customGraphEditor;
    const NRect& plot = graphEditor->plotRect;
    ASSERT_GT(plot.right - plot.left, 20);
    const int32_t x = graphEditor->windowX + plot.left + (plot.right - plot.left) / 4;
    const int32_t y = graphEditor->windowY + plot.top + 2;
    bool shown = false;
    system.AdvanceClock(1000);
    Script script(system, {[&] {
                      WakeOnExit wake{system};
                      const NList<NControl*>& windows = session.Root().topLevelWindows;
                      auto* menu = dynamic_cast<NEnvelopeGraphMenu*>(windows[windows.Count() - 1]);
                      ASSERT_NE(menu, nullptr);
                      shown = true;
                      for (NControl* child : menu->children)
                          if (child->GetId() == NString("Insert")) static_cast<NButton*>(child)->Click(0, 0);
                  }});
    Mouse(system, window.get(), NSystemEvent::RightDown, x, y, NSystemEvent::RightButton);
    Mouse(system, window.get(), NSystemEvent::RightUp, x, y);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(shown);
    EXPECT_EQ(adsr.attackEnvelope.points.Count(), 4);
    EXPECT_EQ(adsr.envelope.points.Count(), 6);
    EXPECT_FALSE(changes.senders.empty());
}

TEST_F(ADSREditorInWindow, PaintsTheCurveAndRepaintsItAfterAChange) {
    Open();
    NBitmap before;
    ASSERT_TRUE(system.CaptureWindowBitmap(window.get(), before));
    NGraphEditor* graphEditor = editor->normalGraphEditor;
    const NRect plot{
        graphEditor->windowX + graphEditor->plotRect.left, graphEditor->windowY + graphEditor->plotRect.top,
        graphEditor->windowX + graphEditor->plotRect.right, graphEditor->windowY + graphEditor->plotRect.bottom};
    ASSERT_GT(plot.right - plot.left, 50);
    ASSERT_GT(plot.bottom - plot.top, 30);
    // The plot shows more than one colour: a curve on a background.
    const NColor corner = before.PixelAt(plot.left + 1, plot.top + 1);
    int32_t others = 0;
    for (int32_t y = plot.top; y <= plot.bottom; ++y)
        for (int32_t x = plot.left; x <= plot.right; ++x)
            if (!(before.PixelAt(x, y) == corner)) ++others;
    EXPECT_GT(others, 0);

    Tracker(6)->SetPosition(1.0, false);  // sustain at full level: the decay disappears
    ASSERT_TRUE(Drain(system));
    NBitmap after;
    ASSERT_TRUE(system.CaptureWindowBitmap(window.get(), after));
    int32_t changed = 0;
    for (int32_t y = plot.top; y <= plot.bottom; ++y)
        for (int32_t x = plot.left; x <= plot.right; ++x)
            if (!(before.PixelAt(x, y) == after.PixelAt(x, y))) ++changed;
    EXPECT_GT(changed, 0);
}

TEST_F(ADSREditorInWindow, SavedStateRoundTripsThroughTheADSR) {
    Open();
    Tracker(1)->SetPosition(0.5, false);
    Tracker(6)->SetPosition(0.75, false);
    ASSERT_TRUE(Drain(system));
    const double attack = adsr.attack, sustain = adsr.sustain;
    NXMLItem saved;
    ASSERT_TRUE(editor->SaveState(&saved));

    Tracker(1)->SetPosition(0.1, false);
    Tracker(6)->SetPosition(0.1, false);
    ASSERT_TRUE(Drain(system));
    adsr.customShape = true;  // the ADSR's mode is the plug-in's, not the state file's
    changes.senders.clear();
    editor->LoadState(&saved);
    EXPECT_EQ(adsr.attack, attack);
    EXPECT_EQ(adsr.sustain, sustain);
    EXPECT_TRUE(adsr.customShape);
    EXPECT_TRUE(editor->modeButton->IsSwitched());
    // Rebuilt from the loaded settings, and announced once.
    EXPECT_DOUBLE_EQ(adsr.stagePositions[1], attack * 44100.0);
    EXPECT_EQ(changes.senders, (std::vector<NObject*>{editor}));
    EXPECT_DOUBLE_EQ(Tracker(6)->GetValue()->GetText().ToDouble(), sustain);
}

TEST_F(ADSREditorInWindow, CompactAndSideLayouts) {
    struct Case {
        bool side, compact;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.compact);
        Open(c.side, c.compact);
        EXPECT_EQ(editor->minimalClientWidth, c.compact ? 0 : 340);
        EXPECT_EQ(editor->normalPanel->clientControl, c.side ? nullptr : editor->normalGraphEditor);
        EXPECT_EQ(editor->trackers.Count(), 12);
        EXPECT_GT(editor->normalGraphEditor->width, 0);
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
}

}  // namespace
