#include "effect/gui/NSyncPanel.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"
#include "plugin/modulation/ModulationTestSupport.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "values/NValueChoice.h"
#include "values/units/NValueUnits.h"

namespace {

using namespace NGuiTestSupport;

// Counts the panel's change calls and what the modulator held at each.
class NSyncPanelCounter : public NEventTarget {
public:
    explicit NSyncPanelCounter(NLFO& modulator) : modulator(modulator) {}
    void OnSync(NOnNotifyParams* params) {
        ++count;
        factorSeen = modulator.hostSync.NoteFactor;
        sender = params != nullptr ? params->sender : nullptr;
    }
    NLFO& modulator;
    int32_t count = 0;
    NObject* sender = nullptr;  // of the last call
    double factorSeen = 0.0;
};

int32_t NSyncPanelShown(NSwitcher* switcher) { return static_cast<NValueChoice*>(switcher->GetValue())->Get(); }

// The item text the switcher shows.
NString NSyncPanelShownText(NSwitcher* switcher) {
    auto* choice = static_cast<NValueChoice*>(switcher->GetValue());
    return choice->ItemText(choice->Get());
}

double NSyncPanelShownPhase(NTracker* tracker) { return static_cast<NValueDegreesFrom01*>(tracker->GetValue())->Get(); }

// A modulator on a host with a counting processing lock, and the panel on it in a shown window.
class NSyncPanelTest : public ::testing::Test {
protected:
    NSyncPanelTest() : host({"A"}), counter(modulator), session(new NTestStyle), system(session.System()) {
        modulator.owner = &host;
    }
    ~NSyncPanelTest() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }

    void Open() {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        counter.count = 0;
        window = MakeWindow(u"SyncWindow", 10, 10, 320, 200);
        panel = new NSyncPanel(window.get(), modulator);          // owned by the window
        (new NLayoutClient(window.get(), 1))->AddControl(panel);  // owned by the window
        NEventBase::ConnectMember(&panel->OnSyncChange, &counter, &NSyncPanelCounter::OnSync);
        window->Show(nullptr);
        Settle();
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    // A click of the caption switch as the caption bar makes it: the state first, then the click event.
    void ClickSwitch(bool on) {
        panel->enabledButton->SetSwitched(on);
        NOnItemParams<NCaptionButton*> record;
        record.sender = panel;
        record.item = panel->enabledButton;
        panel->enabledButton->OnCaptionButtonClick.CallNow(record);
        Settle();
    }
    bool ControlsEnabled() const {
        for (NControl* c : {static_cast<NControl*>(panel->lengthSwitcher), static_cast<NControl*>(panel->typeSwitcher),
                            static_cast<NControl*>(panel->phaseTracker)})
            if (!c->IsEnabledInTree()) return false;
        return true;
    }

    ModulationTestSupport::FakeHost host;
    NLFO modulator;
    NSyncPanelCounter counter;
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NSyncPanel* panel = nullptr;
};

// The controls show the modulator's settings; building the panel changes and announces nothing.
TEST_F(NSyncPanelTest, ControlsShowTheSettings) {
    struct Case {
        bool on;
        int32_t length, type;
        double phase;
        const char16_t* lengthText;
    };
    const Case cases[] = {
        {false, 9, 0, 0.25, u"1 / 4"},
        {true, 0, 2, 0.0, u"128"},
        {true, 14, 1, 1.0, u"1 / 128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << "/" << c.type);
        modulator.SetSyncSettings(c.on, c.length, c.type, c.phase);
        const int32_t taken = host.lock.acquisitions;
        Open();
        EXPECT_EQ(panel->enabledButton->IsSwitched(), c.on);
        EXPECT_EQ(NSyncPanelShown(panel->lengthSwitcher), c.length);
        EXPECT_EQ(NSyncPanelShownText(panel->lengthSwitcher), NString(c.lengthText));
        EXPECT_EQ(NSyncPanelShown(panel->typeSwitcher), c.type);
        EXPECT_DOUBLE_EQ(NSyncPanelShownPhase(panel->phaseTracker), c.phase);
        EXPECT_EQ(counter.count, 0);
        EXPECT_EQ(host.lock.acquisitions, taken);
    }
    EXPECT_EQ(panel->id, NString(u"Sync"));
    EXPECT_EQ(panel->GetCaption(), NString(u"Synchronization"));
    EXPECT_EQ(panel->enabledButton->id, NString(u"enabled"));
    EXPECT_EQ(panel->lengthSwitcher->id, NString(u"synclength"));
    EXPECT_EQ(panel->typeSwitcher->id, NString(u"synctype"));
    EXPECT_EQ(panel->phaseTracker->id, NString(u"syncphase"));
    EXPECT_EQ(NSyncPanelShownText(panel->typeSwitcher), NString(u"Triplets"));
    // Each setting knows the control that shows it, until the panel goes.
    EXPECT_EQ(modulator.syncLength.groupControl, static_cast<NControl*>(panel->lengthSwitcher));
    EXPECT_EQ(modulator.syncType.groupControl, static_cast<NControl*>(panel->typeSwitcher));
    EXPECT_EQ(modulator.syncPhase.groupControl, static_cast<NControl*>(panel->phaseTracker));
    window.reset();
    EXPECT_EQ(modulator.syncLength.groupControl, nullptr);
    EXPECT_EQ(modulator.syncType.groupControl, nullptr);
    EXPECT_EQ(modulator.syncPhase.groupControl, nullptr);
}

// Switched off, the three controls are disabled but the switch is not; a click enables them at once,
// switches synchronisation on under the processing lock and announces twice.
TEST_F(NSyncPanelTest, SwitchEnablesTheControls) {
    modulator.SetSyncSettings(false, 9, 0, 0.25);
    Open();
    EXPECT_FALSE(ControlsEnabled());
    EXPECT_TRUE(panel->enabledButton->flags & NCaptionButton::Enabled);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        const int32_t taken = host.lock.acquisitions;
        const int32_t calls = counter.count;
        ClickSwitch(on);
        EXPECT_EQ(ControlsEnabled(), on);
        EXPECT_EQ(modulator.hostSync.Enabled, on ? 1 : 0);
        EXPECT_GT(host.lock.acquisitions, taken);
        EXPECT_EQ(host.lock.depth, 0);
        EXPECT_EQ(counter.count, calls + 2);
    }
}

// Each control's edit writes its own setting (descriptions, sync record and note factor) under the
// processing lock before the change is announced.
TEST_F(NSyncPanelTest, EditsWriteTheSettings) {
    modulator.SetSyncSettings(true, 9, 0, 0.25);
    Open();
    struct Case {
        NSwitcher* NSyncPanel::*switcher;
        int32_t steps;  // up when positive
        int32_t length, type;
        double factor;
    };
    const Case cases[] = {
        {&NSyncPanel::typeSwitcher, 1, 9, 1, 6.0},
        {&NSyncPanel::typeSwitcher, 1, 9, 2, 4.0 * 1.3333333333333333},
        {&NSyncPanel::lengthSwitcher, -2, 7, 2, 1.3333333333333333},
        {&NSyncPanel::typeSwitcher, -2, 7, 0, 1.0},
        {&NSyncPanel::lengthSwitcher, 7, 14, 0, 128.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << "/" << c.type);
        const int32_t taken = host.lock.acquisitions;
        const int32_t calls = counter.count;
        NSwitcher* switcher = panel->*c.switcher;
        for (int32_t i = 0; i < (c.steps > 0 ? c.steps : -c.steps); ++i) {
            if (c.steps > 0)
                switcher->StepUp(nullptr);
            else
                switcher->StepDown(nullptr);
        }
        Settle();
        EXPECT_EQ(modulator.syncLength.v.e.index, c.length);
        EXPECT_EQ(modulator.syncType.v.e.index, c.type);
        EXPECT_EQ(modulator.hostSync.LengthIndex, c.length);
        EXPECT_EQ(modulator.hostSync.TypeIndex, c.type);
        EXPECT_DOUBLE_EQ(modulator.hostSync.NoteFactor, c.factor);
        EXPECT_DOUBLE_EQ(counter.factorSeen, c.factor);
        EXPECT_EQ(counter.sender, switcher);  // the change record of the edit is passed on
        EXPECT_GT(counter.count, calls);
        EXPECT_GT(host.lock.acquisitions, taken);
        EXPECT_EQ(host.lock.depth, 0);
    }

    const int32_t calls = counter.count;
    panel->phaseTracker->SetPosition(0.5, false);
    Settle();
    EXPECT_DOUBLE_EQ(modulator.syncPhase.v.f.value, 0.5);
    EXPECT_DOUBLE_EQ(modulator.hostSync.Phase, 0.5);
    EXPECT_EQ(counter.sender, panel->phaseTracker);
    EXPECT_GT(counter.count, calls);
    // The other settings stay.
    EXPECT_EQ(modulator.hostSync.LengthIndex, 14);
    EXPECT_EQ(modulator.hostSync.Enabled, 1);
}

// An edit writes only its own setting: a value a host changed after the panel was built stays.
TEST_F(NSyncPanelTest, AnEditKeepsTheOtherSettingsAsTheModulatorHoldsThem) {
    modulator.SetSyncSettings(true, 9, 0, 0.25);
    Open();
    modulator.SetSyncSettings(true, 9, 2, 0.75);  // as a host would
    panel->lengthSwitcher->StepUp(nullptr);
    Settle();
    EXPECT_EQ(modulator.hostSync.LengthIndex, 10);
    EXPECT_EQ(modulator.hostSync.TypeIndex, 2);
    EXPECT_DOUBLE_EQ(modulator.hostSync.Phase, 0.75);
    EXPECT_DOUBLE_EQ(modulator.hostSync.NoteFactor, 8.0 * 1.3333333333333333);
    ClickSwitch(false);
    EXPECT_EQ(modulator.hostSync.Enabled, 0);
    EXPECT_EQ(modulator.hostSync.TypeIndex, 2);
}

// A stored length or type outside its list shows clamped and is written back clamped, without an
// announcement; a phase outside 0..1 shows clamped.
TEST_F(NSyncPanelTest, OutOfRangeStoredValuesShowClamped) {
    struct Case {
        int32_t length, type;
        double phase;
        int32_t shownLength, shownType;
        double shownPhase;
        const char16_t* lengthText;
    };
    const Case cases[] = {
        {20, 1, 0.25, 14, 1, 0.25, u"1 / 128"},
        {-3, 7, 2.0, 0, 2, 1.0, u"128"},
        {9, -2147483647 - 1, -0.5, 9, 0, 0.0, u"1 / 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << "/" << c.type);
        modulator.hostSync.Enabled = 1;
        modulator.syncLength.v.e.index = c.length;
        modulator.syncType.v.e.index = c.type;
        modulator.syncPhase.v.f.value = c.phase;
        Open();
        EXPECT_EQ(NSyncPanelShown(panel->lengthSwitcher), c.shownLength);
        EXPECT_EQ(NSyncPanelShownText(panel->lengthSwitcher), NString(c.lengthText));
        EXPECT_EQ(NSyncPanelShown(panel->typeSwitcher), c.shownType);
        EXPECT_DOUBLE_EQ(NSyncPanelShownPhase(panel->phaseTracker), c.shownPhase);
        EXPECT_EQ(modulator.syncLength.v.e.index, c.shownLength);
        EXPECT_EQ(modulator.syncType.v.e.index, c.shownType);
        EXPECT_EQ(modulator.hostSync.LengthIndex, c.shownLength);
        EXPECT_EQ(counter.count, 0);
        EXPECT_EQ(host.lock.depth, 0);
    }
}

// The shown panel paints its caption and rows (off the window's background) and survives a repaint with
// its controls disabled.
TEST_F(NSyncPanelTest, PaintsInItsWindow) {
    for (bool on : {true, false}) {
        modulator.SetSyncSettings(on, 9, 1, 0.25);
        Open();
        ASSERT_NE(BackBufferOf(system, window.get()), nullptr);
        EXPECT_GT(panel->lengthSwitcher->width, 0);
        EXPECT_GT(panel->phaseTracker->height, 0);
        const NColor corner = Pixel(system, window.get(), 0, 0);
        bool differs = false;
        for (int32_t y = 0; y < 200 && !differs; y += 3)
            for (int32_t x = 0; x < 320 && !differs; x += 3) differs = Pixel(system, window.get(), x, y) != corner;
        EXPECT_TRUE(differs);
        window->Refresh();
        Settle();
    }
}

}  // namespace
