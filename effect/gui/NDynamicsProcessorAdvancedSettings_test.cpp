#include "effect/gui/NDynamicsProcessorAdvancedSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

#include "audio/gui/NEqualizerEditor.h"
#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/values/NSwitcher.h"
#include "core/threads/NLock.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/processing/NDetectorCurves.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "shapes/gui/envelopes/NEnvelopeGraphMenu.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValueChoice.h"

namespace {

using namespace NGuiTestSupport;
using NDynamicsAdvancedMode = NDynamicsProcessorFollower::NAttackReleaseProcessor::Mode;

// Counts the change events of the window it is connected to.
class NDynamicsAdvancedCounter : public NEventTarget {
public:
    void OnChanged(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

// The control with the id in the tree under control, or null.
NControl* NDynamicsAdvancedFind(NControl* control, const char16_t* id) {
    if (control->id == NString(id)) return control;
    for (NControl* child : control->children)
        if (NControl* found = NDynamicsAdvancedFind(child, id)) return found;
    return nullptr;
}

int32_t NDynamicsAdvancedShownMode(NSwitcher* switcher) {
    return static_cast<NValueChoice*>(switcher->GetValue())->Get();
}

// A follower with a modulator's curves and a counting processing lock, and the window on it.
class NDynamicsAdvancedSettingsTest : public ::testing::Test {
protected:
    NDynamicsAdvancedSettingsTest() : session(new NTestStyle), system(session.System()) {
        follower.shapes = &curves;
        follower.processingLock = &lock;
    }
    ~NDynamicsAdvancedSettingsTest() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }

    void Open() {
        window = std::make_unique<NDynamicsProcessorAdvancedSettings>(
            &follower, &settings, &sideChain, u"Advanced settings", u"AdvancedDetectorSettings");
        NEventBase::ConnectMember(&window->changed, &counter, &NDynamicsAdvancedCounter::OnChanged);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }

    NDynamicsAdvancedCounter counter;
    ModulationTestSupport::CountingLock lock;
    NDetectorCurves curves;
    NDynamicsProcessorFollower follower;
    NDynamicsSettings settings;
    NDynamicsSideChain sideChain;
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NDynamicsProcessorAdvancedSettings> window;
};

TEST_F(NDynamicsAdvancedSettingsTest, ControlsShowTheSettings) {
    struct Case {
        bool trueRms, psycho, smoothing, eq;
        int32_t attack, release;
    };
    const Case cases[] = {
        {true, false, false, false, 3, 3},
        {false, true, true, true, 6, 1},
        {true, true, false, true, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attack << "/" << c.release);
        settings.TrueRMS = c.trueRms;
        sideChain.DynamicsPsychoAcousticPrefiltering = c.psycho;
        sideChain.ThreePhaseFiltering = c.smoothing;
        sideChain.SideChainEqEnabled = c.eq;
        settings.AttackMode = c.attack;
        settings.ReleaseMode = c.release;
        Open();
        EXPECT_EQ(window->trueRms->GetState(), c.trueRms ? 1 : 0);
        EXPECT_EQ(window->psychoAcoustic->GetState(), c.psycho ? 1 : 0);
        EXPECT_EQ(window->spectralSmoothing->GetState(), c.smoothing ? 1 : 0);
        EXPECT_EQ(NDynamicsAdvancedShownMode(window->attackMode), c.attack);
        EXPECT_EQ(NDynamicsAdvancedShownMode(window->releaseMode), c.release);
        EXPECT_EQ(window->sideChainEqButton->IsSwitched(), c.eq);
        EXPECT_EQ(window->sideChainEqPanel->GetFlag(NControlFlag::EnablesChildren), c.eq);
        EXPECT_TRUE(window->sideChainEqPanel->GetFlag(NControlFlag::Enabled)) << "its caption button stays live";
        // Opening changes nothing and announces nothing.
        EXPECT_EQ(counter.count, 0);
        EXPECT_EQ(settings.AttackMode, c.attack);
    }
    // The graphs edit the follower's own curves under its processing lock.
    EXPECT_EQ(window->attackShapeGraph.GetEnvelope(), &curves.attack);
    EXPECT_EQ(window->releaseShapeGraph.GetEnvelope(), &curves.release);
    EXPECT_EQ(window->attackShapeGraph.GetLock(), &lock);
    EXPECT_EQ(window->releaseShapeGraph.GetLock(), &lock);
    // The ids of the controls, one OK button and no cancel button.
    const char16_t* const ids[] = {u"RMS",
                                   u"TrueRMS",
                                   u"DynamicsPsychoAcousticPrefiltering",
                                   u"ThreePhaseFiltering",
                                   u"EnvelopeDetector",
                                   u"AttackMode",
                                   u"ReleaseMode",
                                   u"AttackShape",
                                   u"ReleaseShape",
                                   u"SideChainEq",
                                   u"okbutton",
                                   u"AttackModeLabel",
                                   u"ReleaseModeLabel"};
    for (int32_t i = 0; i < int32_t(std::size(ids)); ++i)
        EXPECT_NE(NDynamicsAdvancedFind(window.get(), ids[i]), nullptr) << "id " << i;
    EXPECT_EQ(NDynamicsAdvancedFind(window.get(), u"cancelbutton"), nullptr);
    EXPECT_EQ(window->attackMode->GetValue()->id, NString(u"value"));
}

// The side-chain panel holds the equalizer's editor as its client; a band dragged in it lands in the side
// chain's equalizer, whose sections are recomputed under the processing lock (the lock the audio thread
// filters under), not under a window lock. Closing hands the equalizer back as it was.
TEST_F(NDynamicsAdvancedSettingsTest, SideChainEqualizerEditorEditsTheSideChain) {
    sideChain.SideChainEqEnabled = true;
    sideChain.SetSampleRate(48000.0);
    Open();
    NEqualizerProcessor& equalizer = sideChain.SideChainEq;
    ASSERT_NE(window->sideChainEqEditor, nullptr);
    NGraphEditor* editor = window->sideChainEqGraphEditor;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->id, NString(u"EqEditor"));
    EXPECT_EQ(editor->parent, window->sideChainEqPanel);
    EXPECT_EQ(window->sideChainEqEditor->editor, editor);
    EXPECT_EQ(equalizer.view, window->sideChainEqEditor.get());
    EXPECT_EQ(equalizer.lock, &lock);
    EXPECT_EQ(editor->graphs.Count(), 5);
    EXPECT_GE(editor->width, 300);
    EXPECT_GE(editor->height, 300);
    EXPECT_GE(editor->x, 0);
    EXPECT_LE(editor->x + editor->width, window->sideChainEqPanel->width);

    for (NGraph* graph : editor->graphs) graph->UpdateTransform(*editor);
    NEqualizerBandGraph& bands = window->sideChainEqEditor->bandGraph;
    const auto pixel = [&](double x, double y) {
        return std::pair<int32_t, int32_t>(static_cast<int32_t>(std::trunc(bands.transform.x.ToPixel(x))),
                                           static_cast<int32_t>(std::trunc(bands.transform.y.ToPixel(y))));
    };
    const NEqualizerBase::BandPoint& band = equalizer.bands[3];
    const auto from = pixel(band.x, band.y);
    const auto to = pixel(std::log10(2000.0), 6.0);
    const int32_t taken = lock.acquisitions;
    ASSERT_EQ(SendToControl(editor, NSystemEvent::LeftDown, from.first, from.second, NSystemEvent::LeftButton), 1);
    ASSERT_EQ(SendToControl(editor, NSystemEvent::MouseMove, to.first, to.second, NSystemEvent::LeftButton), 1);
    SendToControl(editor, NSystemEvent::LeftUp, to.first, to.second);
    Settle();
    EXPECT_NEAR(band.x, std::log10(2000.0), 0.05);
    EXPECT_NEAR(band.y, 6.0, 0.5);
    EXPECT_GT(lock.acquisitions, taken);
    EXPECT_EQ(lock.depth, 0);
    NEqualizerBase::ResponseSnapshot snapshot;
    equalizer.TakeSnapshot(snapshot);
    EXPECT_NEAR(snapshot.ResponseAt(band.x), band.y, 0.01);

    window.reset();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(equalizer.view, nullptr);
    EXPECT_EQ(equalizer.lock, nullptr);
}

// An equalizer that has a lock of its own keeps it, also after the window closed.
TEST_F(NDynamicsAdvancedSettingsTest, SideChainEqualizerKeepsItsOwnLock) {
    NLock own;
    sideChain.SideChainEq.lock = &own;
    Open();
    EXPECT_EQ(sideChain.SideChainEq.lock, &own);
    window.reset();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(sideChain.SideChainEq.lock, &own);
}

// The OK button closes the modeless window; the edits made before stay, and closing announces nothing.
TEST_F(NDynamicsAdvancedSettingsTest, OkClosesTheWindow) {
    Open();
    window->trueRms->Toggle();
    Settle();
    ASSERT_EQ(counter.count, 1);
    auto* ok = dynamic_cast<NButton*>(NDynamicsAdvancedFind(window.get(), u"okbutton"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(window->GetFlag(NControlFlag::WindowShown));
    ok->Click(1, 1);
    Settle();
    EXPECT_FALSE(window->GetFlag(NControlFlag::WindowShown));
    EXPECT_FALSE(settings.TrueRMS);
    EXPECT_EQ(counter.count, 1);
}

// The laid-out window: the check boxes fit their panel, the curve editors and the equalizer's panel get at
// least their least sizes.
TEST_F(NDynamicsAdvancedSettingsTest, LayoutFitsTheControls) {
    Open();
    NControl* rms = NDynamicsAdvancedFind(window.get(), u"RMS");
    ASSERT_NE(rms, nullptr);
    for (NControl* box : {static_cast<NControl*>(window->trueRms), static_cast<NControl*>(window->psychoAcoustic),
                          static_cast<NControl*>(window->spectralSmoothing)}) {
        EXPECT_GT(box->height, 0);
        EXPECT_LE(box->y + box->height, rms->height);
    }
    for (NControl* editor : {window->attackShapeEditor, window->releaseShapeEditor}) {
        EXPECT_GE(editor->width, 200);
        EXPECT_GE(editor->height, 200);
    }
    EXPECT_GE(window->sideChainEqPanel->width, 300);
    EXPECT_GE(window->sideChainEqPanel->height, 300);
}

// Each curve editor is enabled exactly for the custom modes; hostile modes show as Fast and leave the
// settings alone until the user edits.
TEST_F(NDynamicsAdvancedSettingsTest, ModesEnableTheCurveEditors) {
    struct Case {
        int32_t attack, release;
        int32_t shownAttack, shownRelease;
        bool attackEnabled, releaseEnabled;
    };
    const Case cases[] = {
        {3, 3, 3, 3, false, false}, {6, 5, 6, 5, true, false},
        {7, 6, 7, 6, true, true},   {5, 7, 5, 7, false, true},
        {0, 2, 0, 2, false, false}, {8, -1, 3, 3, false, false},
        {99, 6, 3, 6, false, true}, {-2147483647 - 1, 2147483647, 3, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attack << "/" << c.release);
        settings.AttackMode = c.attack;
        settings.ReleaseMode = c.release;
        Open();
        EXPECT_EQ(NDynamicsAdvancedShownMode(window->attackMode), c.shownAttack);
        EXPECT_EQ(NDynamicsAdvancedShownMode(window->releaseMode), c.shownRelease);
        EXPECT_EQ(window->attackShapeEditor->GetFlag(NControlFlag::Enabled), c.attackEnabled);
        EXPECT_EQ(window->releaseShapeEditor->GetFlag(NControlFlag::Enabled), c.releaseEnabled);
        EXPECT_EQ(settings.AttackMode, c.attack);
        EXPECT_EQ(settings.ReleaseMode, c.release);
    }
}

// Switching a mode writes it under the processing lock, re-runs the enabling rule and announces the change.
TEST_F(NDynamicsAdvancedSettingsTest, SwitchingAModeEnablesItsEditor) {
    settings.AttackMode = NDynamicsAdvancedMode::Extreme;
    settings.ReleaseMode = NDynamicsAdvancedMode::CustomLogarithmic;
    Open();
    ASSERT_FALSE(window->attackShapeEditor->GetFlag(NControlFlag::Enabled));
    const int32_t taken = lock.acquisitions;

    window->attackMode->StepUp(nullptr);
    Settle();
    EXPECT_EQ(settings.AttackMode, NDynamicsAdvancedMode::Custom);
    EXPECT_TRUE(window->attackShapeEditor->GetFlag(NControlFlag::Enabled));
    EXPECT_GT(lock.acquisitions, taken);
    EXPECT_EQ(lock.depth, 0);
    EXPECT_EQ(counter.count, 1);

    window->releaseMode->StepDown(nullptr);
    window->releaseMode->StepDown(nullptr);
    Settle();
    EXPECT_EQ(settings.ReleaseMode, NDynamicsAdvancedMode::Extreme);
    EXPECT_FALSE(window->releaseShapeEditor->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(window->attackShapeEditor->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(counter.count, 3);
}

// Each check box writes its own field (and only that one changes), under the processing lock.
TEST_F(NDynamicsAdvancedSettingsTest, CheckBoxesWriteTheirFields) {
    struct Case {
        NCheckBoxWithInfo* NDynamicsProcessorAdvancedSettings::*box;
        bool* field;
    };
    const Case cases[] = {
        {&NDynamicsProcessorAdvancedSettings::trueRms, &settings.TrueRMS},
        {&NDynamicsProcessorAdvancedSettings::psychoAcoustic, &sideChain.DynamicsPsychoAcousticPrefiltering},
        {&NDynamicsProcessorAdvancedSettings::spectralSmoothing, &sideChain.ThreePhaseFiltering},
    };
    Open();
    bool* fields[3] = {&settings.TrueRMS, &sideChain.DynamicsPsychoAcousticPrefiltering,
                       &sideChain.ThreePhaseFiltering};
    int32_t events = 0;
    for (const Case& c : cases) {
        bool before[3];
        for (int32_t i = 0; i < 3; ++i) before[i] = *fields[i];
        const int32_t taken = lock.acquisitions;
        (window.get()->*c.box)->Toggle();
        Settle();
        ++events;
        EXPECT_EQ(*c.field, !before[&c - cases]);
        for (int32_t i = 0; i < 3; ++i) {
            if (fields[i] != c.field) {
                EXPECT_EQ(*fields[i], before[i]);
            }
        }
        EXPECT_GT(lock.acquisitions, taken);
        EXPECT_EQ(counter.count, events);
    }
}

// The caption button switches the side-chain equalizer and its panel's contents together.
TEST_F(NDynamicsAdvancedSettingsTest, EnabledButtonSwitchesTheEqualizer) {
    Open();
    ASSERT_FALSE(window->sideChainEqPanel->GetFlag(NControlFlag::EnablesChildren));
    for (bool on : {true, false}) {
        const int32_t taken = lock.acquisitions;
        window->sideChainEqButton->SetSwitched(on);
        NOnItemParams<NCaptionButton*> record;
        record.sender = window->sideChainEqPanel;
        record.item = window->sideChainEqButton;
        window->sideChainEqButton->OnCaptionButtonClick.CallNow(record);
        Settle();
        EXPECT_EQ(sideChain.SideChainEqEnabled, on);
        EXPECT_EQ(window->sideChainEqPanel->GetFlag(NControlFlag::EnablesChildren), on);
        EXPECT_TRUE(window->sideChainEqPanel->GetFlag(NControlFlag::Enabled));
        EXPECT_GT(lock.acquisitions, taken);
    }
    EXPECT_EQ(counter.count, 2);
}

// A point drawn in the attack graph lands in the follower's curve under the processing lock and is
// announced; closing the window leaves the curves to the follower.
TEST_F(NDynamicsAdvancedSettingsTest, CurveEditsReachTheFollower) {
    settings.AttackMode = NDynamicsAdvancedMode::Custom;
    Open();
    const int32_t points = curves.attack.points.Count();
    const int32_t taken = lock.acquisitions;
    NGraphEditor& editor = *window->attackShapeEditor;
    window->attackShapeGraph.InsertPointAt(editor, editor.width / 2, editor.height / 3, 0);
    Settle();
    EXPECT_EQ(curves.attack.points.Count(), points + 1);
    EXPECT_GT(lock.acquisitions, taken);
    EXPECT_EQ(lock.depth, 0);
    EXPECT_GE(counter.count, 1);

    window.reset();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(curves.attack.points.Count(), points + 1);
    curves.BuildShape(NDynamicsCustomShapes::AttackShape);
}

// A right click on the attack curve, through the window system, opens the curve's menu.
TEST_F(NDynamicsAdvancedSettingsTest, ARightClickOnACurveOpensItsMenu) {
    settings.AttackMode = NDynamicsAdvancedMode::Custom;
    Open();
    NGraphEditor& editor = *window->attackShapeEditor;
    ASSERT_TRUE(editor.IsVisibleOnScreen());
    const int32_t x = editor.windowX + editor.width / 2, y = editor.windowY + editor.height / 2;
    bool shown = false;
    {
        Script script(system, {[&] {
                          const NList<NControl*>& windows = session.Root().topLevelWindows;
                          auto* menu = windows.IsEmpty()
                                           ? nullptr
                                           : dynamic_cast<NEnvelopeGraphMenu*>(windows[windows.Count() - 1]);
                          ASSERT_NE(menu, nullptr);
                          shown = true;
                          NWindow::Close(menu, 2);
                      }});
        Mouse(system, window.get(), NSystemEvent::RightDown, x, y, NSystemEvent::RightButton);
        Mouse(system, window.get(), NSystemEvent::RightUp, x, y);
        Settle();
    }
    EXPECT_TRUE(shown);
}

// A saved window state keeps the placement only: restored over a window on changed settings, it leaves the
// controls, the curves and the settings as the owner has them.
TEST_F(NDynamicsAdvancedSettingsTest, SavedStateKeepsNoSettings) {
    settings.TrueRMS = true;
    settings.AttackMode = NDynamicsAdvancedMode::Custom;
    sideChain.SideChainEqEnabled = true;
    Open();
    NXMLItem saved(NString("AdvancedDetectorSettings"));
    window->SaveState(&saved);
    EXPECT_EQ(saved.FindSubItem(NString("left")), nullptr);
    EXPECT_EQ(saved.FindSubItem(NString("SideChainEq")), nullptr);

    settings.TrueRMS = false;
    settings.AttackMode = NDynamicsAdvancedMode::Slow;
    sideChain.SideChainEqEnabled = false;
    curves.attack.points.Clear();
    Open();
    window->LoadState(&saved);
    Settle();
    EXPECT_EQ(window->trueRms->GetState(), 0);
    EXPECT_EQ(NDynamicsAdvancedShownMode(window->attackMode), NDynamicsAdvancedMode::Slow);
    EXPECT_FALSE(window->sideChainEqButton->IsSwitched());
    EXPECT_EQ(curves.attack.points.Count(), 0);
    EXPECT_FALSE(settings.TrueRMS);
    EXPECT_EQ(counter.count, 0);
}

// A follower without curves or lock: the graphs show empty curves of their own and edits still land.
TEST(NDynamicsAdvancedSettingsBare, FollowerWithoutCurvesOrLock) {
    Session session(new NTestStyle);
    NDynamicsProcessorFollower follower;
    NDynamicsSettings settings;
    NDynamicsSideChain sideChain;
    settings.ReleaseMode = NDynamicsAdvancedMode::Custom;
    {
        NDynamicsProcessorAdvancedSettings window(&follower, &settings, &sideChain, u"t", u"w");
        window.Show(nullptr);
        EXPECT_TRUE(Drain(session.System()));
        EXPECT_NE(window.attackShapeGraph.GetEnvelope(), nullptr);
        EXPECT_EQ(window.attackShapeGraph.GetLock(), nullptr);
        EXPECT_TRUE(window.releaseShapeEditor->GetFlag(NControlFlag::Enabled));
        window.spectralSmoothing->Toggle();
        EXPECT_TRUE(Drain(session.System()));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        EXPECT_TRUE(sideChain.ThreePhaseFiltering);
    }
    ExecuteQueuedEvents(GetGlobalEventProcessor());
}

// The modulator's slot keeps one window, and every change it announces sets the follower up again.
TEST(NDynamicsAdvancedSettingsSlot, OneWindowThatSetsTheModulatorUp) {
    ModulationTestSupport::FakeHost host({"A"});
    NLFO lfo;
    lfo.owner = &host;
    lfo.Prepare(48000.0, &host);
    lfo.follower.settings.AttackMode = NDynamicsAdvancedMode::Extreme;
    lfo.FollowerSettingsChanged();
    ASSERT_EQ(lfo.follower.detector.attackMode, NDynamicsAdvancedMode::Extreme);
    // The plug-in's initialisation lock, held around the processing lock's use.
    struct InitialisationLock final : NSynchronizer {
        explicit InitialisationLock(ModulationTestSupport::FakeHost& h) : host(h) {}
        int32_t Lock(int32_t) override {
            if (depth++ == 0) processingAtLock = host.lock.acquisitions;
            ++locks;
            return Acquired;
        }
        void Unlock() override {
            if (--depth == 0) processingWhileHeld += host.lock.acquisitions - processingAtLock;
        }
        ModulationTestSupport::FakeHost& host;
        int32_t depth = 0, locks = 0, processingAtLock = 0, processingWhileHeld = 0;
    } initialisation(host);
    {
        Session session(new NTestStyle);
        NAdvancedDetectorSettingsSlot slot(lfo, &initialisation);
        const int32_t before = session.Root().topLevelWindows.Count();
        slot.Open(nullptr);
        EXPECT_EQ(session.Root().topLevelWindows.Count(), before + 1);
        NDynamicsProcessorAdvancedSettings* window = slot.Open(nullptr);
        EXPECT_EQ(session.Root().topLevelWindows.Count(), before + 1);
        EXPECT_EQ(slot.Window(), window);
        EXPECT_EQ(window->GetCaption(), NString(u"Advanced settings"));
        EXPECT_EQ(window->id, NString(u"AdvancedDetectorSettings"));
        EXPECT_TRUE(Drain(session.System()));

        const int32_t taken = host.lock.acquisitions;
        window->attackMode->StepUp(nullptr);
        EXPECT_TRUE(Drain(session.System()));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        EXPECT_EQ(lfo.follower.settings.AttackMode, NDynamicsAdvancedMode::Custom);
        EXPECT_EQ(lfo.follower.detector.attackMode, NDynamicsAdvancedMode::Custom);
        EXPECT_GT(host.lock.acquisitions, taken);
        EXPECT_EQ(host.lock.depth, 0);
        EXPECT_GT(initialisation.locks, 0);
        EXPECT_GE(initialisation.processingWhileHeld, 1)
            << "the follower's set-up takes the processing lock inside the initialisation lock";
        slot.Close();
        EXPECT_EQ(session.Root().topLevelWindows.Count(), before);
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
}

}  // namespace
