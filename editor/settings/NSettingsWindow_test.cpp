// The settings window and the surround settings window on the off-screen window system, over a test adapter,
// a multiband layer and configuration files in a folder of their own: what the window shows when built, what
// each box and control writes (plug-in fields, configuration keys), the boxes each click shows, and that
// building and closing the window changes nothing.

#include "editor/settings/NSettingsWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/settings/NChannelModeHelp.h"
#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/tabs/NSelector.h"
#include "controls/values/NTracker.h"
#include "editor/settings/NSettingsTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutGrid.h"
#include "streams/NStdFileStream.h"
#include "streams/net/NWebForm.h"

namespace {

using namespace NSettingsTestSupport;

class NSettingsWindowTest : public ::testing::Test {
protected:
    NSettingsWindowTest()
        : session(new NTestStyle), system(session.System()), link(plugin, multiBand, files.configuration) {
        SetTabletModeFlag(false);
    }
    ~NSettingsWindowTest() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        SetTabletModeFlag(false);
    }

    void Open() {
        window = std::make_unique<NSettingsWindow>(link);
        plugin.inits = 0;
        link.calls.clear();
    }
    // Clicks a box as the user does, and lets the change notification run.
    void Click(NCheckBox* box) {
        box->Toggle();
        Settle();
    }
    void Settle() {
        EXPECT_TRUE(NGuiTestSupport::Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    static int32_t CheckedIndex(const NCheckBoxGroup& group) {
        for (int32_t i = 0; i < group.members.Count(); ++i)
            if (group.members[i] == group.checked) return i;
        return -1;
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    Files files;
    CountingAdapter plugin;
    NAudioEffectPluginToAudioPluginMultiBandAdapter multiBand;
    RecordingLink link;
    RecordedDialogs dialogs;
    std::unique_ptr<NSettingsWindow> window;
};

TEST_F(NSettingsWindowTest, ShowsThePluginAsItIsWhenBuilt) {
    plugin.SetHighQualityUpsampling(false);
    plugin.SetChannelMode(3);
    plugin.automationCompatibility = true;
    plugin.MaxLFOBlockSize = 32;
    multiBand.LinearPhaseCrossover = true;
    multiBand.LinearPhaseCrossoverFixedQ = true;
    multiBand.CrossoverMode = 4;
    multiBand.DryWetAffectsInputPan = false;
    files.configuration.SetConfirmationEnabled(false);
    files.configuration.SetSurroundEnabled(true);
    files.configuration.SetDefaultBandCount(9);
    link.SetExchangeAddress(NString("http://example.invalid/nonlinepresetexchange.php"));
    SetTabletModeFlag(true);
    Open();

    EXPECT_EQ(Utf8(window->GetId()), "Settings");
    EXPECT_EQ(Utf8(window->GetCaption()), "Settings");
    EXPECT_FALSE(window->GetFlag(NControlFlag::SaveSubControlState));
    auto* grid = dynamic_cast<NLayoutGrid*>(window->layouts[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ColumnCount(), 2);
    std::vector<std::string> panels;
    for (NControl* panel : grid->Controls()) panels.push_back(Utf8(panel->GetId()) + "/" + Utf8(panel->GetCaption()));
    EXPECT_EQ(panels,
              (std::vector<std::string>{"general/General settings", "Crossover/Crossover", "Channel/Channel mode",
                                        "Modulator/Modulator & automation protection"}));

    const struct {
        NCheckBox* box;
        const char* id;
        int8_t state;
    } boxes[] = {
        {window->onlineExchangeBox, "enableonlinepresetexchange", 1},
        {window->showConfirmationsBox, "showconfirmations", 0},
        {window->highQualityUpsamplingBox, "hqupsampling", 0},
        {window->dryWetGainBox, "DryWetAffectsInputGain", 1},
        {window->dryWetPanBox, "DryWetAffectsInputPan", 0},
        {window->automationCompatibilityBox, "automationcompatibilitymode", 1},
        {window->tabletModeBox, "TabletMode", 1},
        {window->surroundBox, "SurroundActivated", 1},
    };
    for (const auto& b : boxes) {
        ASSERT_NE(b.box, nullptr) << b.id;
        EXPECT_EQ(Utf8(b.box->GetId()), b.id);
        EXPECT_EQ(b.box->GetState(), b.state) << b.id;
    }
    // The caption is rich text: a bold title, then the description.
    ASSERT_NE(window->surroundBox->GetContent()->GetSTML(), nullptr);

    EXPECT_EQ(window->defaultBandCount, 6);  // "9" shows clamped; the file keeps it
    EXPECT_EQ(files.Global("DefaultBandCount"), "9");
    EXPECT_EQ(Utf8(window->defaultBandsTracker->GetId()), "DefaultBands");
    // The tracker's row: the label, then the tracker, in the panel's last layout.
    NControl* general = FindById(window.get(), "general");
    std::vector<std::string> row;
    for (NControl* control : general->layouts[general->layouts.Count() - 1]->Controls())
        row.push_back(Utf8(control->GetId()));
    EXPECT_EQ(row, (std::vector<std::string>{"DefaultBandsLabel", "DefaultBands"}));
    // Each box its own row, the exchange button beside the first.
    std::vector<std::string> first;
    for (NControl* control : general->layouts[0]->Controls()) first.push_back(Utf8(control->GetId()));
    EXPECT_EQ(first, (std::vector<std::string>{"enableonlinepresetexchange", "onlinepresetexchangenow"}));
    EXPECT_EQ(Utf8(window->exchangeNowButton->GetId()), "onlinepresetexchangenow");
    EXPECT_EQ(window->exchangeNowButton->layoutRatioX, 0);

    EXPECT_EQ(CheckedIndex(window->crossoverGroup), 2);
    EXPECT_EQ(window->crossoverSlopeValue->Get(), 4);
    EXPECT_EQ(Utf8(window->crossoverSlopeValue->ItemText(0)), "12dB/oct");
    ASSERT_EQ(window->channelModeGroup.members.Count(), 8);
    EXPECT_EQ(CheckedIndex(window->channelModeGroup), 3);
    EXPECT_TRUE(window->channelModeGroup.members[7]->GetFlag(NControlFlag::Enabled));
    ASSERT_NE(window->surroundSettingsButton, nullptr);
    EXPECT_EQ(Utf8(window->surroundSettingsButton->GetId()), "SurroundSettings");
    ASSERT_EQ(window->protectionGroup.members.Count(), 5);
    EXPECT_EQ(CheckedIndex(window->protectionGroup), 2);
}

// Without surround the "Surround" mode cannot be chosen and its settings are not offered; a block size of
// no level checks no protection box.
TEST_F(NSettingsWindowTest, WithoutSurroundAndWithAnOddBlockSize) {
    plugin.SetChannelMode(7);
    plugin.MaxLFOBlockSize = 1000;
    Open();
    EXPECT_FALSE(window->channelModeGroup.members[7]->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(CheckedIndex(window->channelModeGroup), 7);
    EXPECT_EQ(window->surroundSettingsButton, nullptr);
    EXPECT_EQ(FindById(window.get(), "SurroundSettings"), nullptr);
    EXPECT_EQ(CheckedIndex(window->protectionGroup), -1);
    EXPECT_EQ(window->defaultBandCount, 3);  // no global configuration yet

    Click(window->protectionGroup.members[3]);
    EXPECT_EQ(plugin.MaxLFOBlockSize, 8);
    Click(window->protectionGroup.members[0]);
    EXPECT_EQ(plugin.MaxLFOBlockSize, 2048);
}

// Building the window and closing it again writes nothing: no key, no plug-in field.
TEST_F(NSettingsWindowTest, BuildingAndClosingChangesNothing) {
    Open();
    window->Show(nullptr);
    Settle();
    // Grown from its token size to what its panels need, each panel inside it.
    EXPECT_GT(window->width, 100);
    EXPECT_GT(window->height, 100);
    for (const char* id : {"general", "Crossover", "Channel", "Modulator"}) {
        NControl* panel = FindById(window.get(), id);
        const NRect r = panel->GetRectInWindow();
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right < window->width && r.bottom < window->height &&
                    r.right > r.left && r.bottom > r.top)
            << id;
    }
    NWindow::Close(window.get(), 2);
    Settle();
    window.reset();
    Settle();
    for (const char* key : {"OnlinePresetExchange", "ConfirmationEnabled", "TabletMode", "Surround"})
        EXPECT_EQ(files.Plugin(key), "(none)") << key;
    for (const char* key : {"AutomationCompatibilityMode", "DefaultBandCount"})
        EXPECT_EQ(files.Global(key), "(none)") << key;
    EXPECT_EQ(plugin.inits, 0);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_TRUE(dialogs.log.entries.empty());
    EXPECT_EQ(plugin.ChannelMode(), 0);
    EXPECT_EQ(plugin.MaxLFOBlockSize, NAudioEffectPluginToAudioPluginAdapter::DefaultMaxLFOBlockSize);
}

TEST_F(NSettingsWindowTest, EachConfigurationBoxWritesItsKey) {
    Open();
    Click(window->onlineExchangeBox);
    EXPECT_EQ(files.Plugin("OnlinePresetExchange"), "1");
    EXPECT_EQ(Utf8(link.ExchangeAddress()), Utf8(WebFormSettings().presetExchangeAddress));
    Click(window->onlineExchangeBox);
    EXPECT_EQ(files.Plugin("OnlinePresetExchange"), "0");
    EXPECT_TRUE(link.ExchangeAddress().IsEmpty());

    Click(window->showConfirmationsBox);  // on by default
    EXPECT_EQ(files.Plugin("ConfirmationEnabled"), "0");
    EXPECT_FALSE(files.configuration.IsConfirmationEnabled());

    Click(window->tabletModeBox);
    EXPECT_TRUE(GetTabletModeFlag());
    EXPECT_EQ(files.Plugin("TabletMode"), "1");

    Click(window->surroundBox);
    EXPECT_EQ(files.Plugin("Surround"), "1");
    Click(window->surroundBox);
    EXPECT_EQ(files.Plugin("Surround"), "0");
    // The notice after each change, on and off alike, without an owner.
    const std::string restart =
        "info: Please restart your host for the settings to take effect. You may also need "
        "to make your host rescan the plugins.";
    EXPECT_EQ(dialogs.log.entries, (std::vector<std::string>{restart, restart}));
    EXPECT_EQ(dialogs.log.parents, (std::vector<NControl*>{nullptr, nullptr}));
    dialogs.log.entries.clear();
    dialogs.log.parents.clear();

    plugin.automationCompatibility = false;
    Click(window->automationCompatibilityBox);
    EXPECT_TRUE(plugin.automationCompatibility);
    EXPECT_EQ(files.Global("AutomationCompatibilityMode"), "1");
    ASSERT_EQ(dialogs.log.entries.size(), 1u);
    EXPECT_EQ(dialogs.log.entries[0].rfind("info: The automation compatibility mode has been changed.", 0), 0u);
    EXPECT_EQ(dialogs.log.parents[0], window.get());

    window->defaultBandsTracker->Step(-1, false);
    Settle();
    EXPECT_EQ(window->defaultBandCount, 2);
    EXPECT_EQ(files.Global("DefaultBandCount"), "2");
    // Only the boxes above wrote: the plug-in's own options stay.
    EXPECT_EQ(plugin.inits, 0);
}

// The tablet-mode box is the process-wide flag: a second window's box shows a click made in the first, and
// either shows a change made elsewhere.
TEST_F(NSettingsWindowTest, TheTabletModeBoxReadsAndWritesTheFlagItself) {
    Open();
    auto second = std::make_unique<NSettingsWindow>(link);
    for (NSettingsWindow* w : {window.get(), second.get()}) w->Show(nullptr);
    Settle();
    NCheckBox* box = window->tabletModeBox;
    ASSERT_TRUE(box->width > 0 && box->height > 0);
    const int32_t x = box->windowX + box->width / 2, y = box->windowY + box->height / 2;
    ASSERT_EQ(window->ControlAtPoint(x, y), box);
    NGuiTestSupport::Click(system, window.get(), x, y);
    Settle();
    EXPECT_TRUE(GetTabletModeFlag());
    EXPECT_EQ(files.Plugin("TabletMode"), "1");
    for (bool on : {true, false, true}) {
        SetTabletModeFlag(on);
        for (NSettingsWindow* w : {window.get(), second.get()}) EXPECT_EQ(w->tabletModeBox->GetState(), on ? 1 : 0);
    }
    system.AdvanceClock(1000);  // never read as a double click
    NGuiTestSupport::Click(system, window.get(), x, y);
    Settle();
    EXPECT_FALSE(GetTabletModeFlag());
    EXPECT_EQ(second->tabletModeBox->GetState(), 0);
    EXPECT_EQ(files.Plugin("TabletMode"), "0");
    second.reset();
    Settle();
}

// The plug-in-state boxes write their fields (the multiband layer publishes its flags) and no file.
TEST_F(NSettingsWindowTest, PluginStateBoxesWriteTheirFields) {
    Open();
    Click(window->dryWetGainBox);
    EXPECT_FALSE(multiBand.DryWetAffectsInputGain);
    Click(window->dryWetPanBox);
    EXPECT_FALSE(multiBand.DryWetAffectsInputPan);
    Click(window->highQualityUpsamplingBox);
    EXPECT_FALSE(plugin.HighQualityUpsampling());
    EXPECT_EQ(link.calls, (std::vector<std::string>{"global", "global"}));
    EXPECT_TRUE(dialogs.log.entries.empty());
    for (const char* key : {"OnlinePresetExchange", "ConfirmationEnabled", "TabletMode", "Surround"})
        EXPECT_EQ(files.Plugin(key), "(none)") << key;
}

// A global configuration that cannot be read is never written over: the error box over the window says
// so, and the flag the box changed stays.
TEST_F(NSettingsWindowTest, AConfigurationThatCannotBeWrittenShowsTheError) {
    Open();
    const NString path = files.configuration.GetGlobalConfigurationPath();
    {
        NStdFileStream f(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        f.Write("<Configuration <<", 17);
    }
    Click(window->automationCompatibilityBox);
    EXPECT_TRUE(plugin.automationCompatibility);  // set before the write failed, and kept
    ASSERT_EQ(dialogs.log.entries.size(), 1u);
    EXPECT_EQ(dialogs.log.entries[0].rfind("error: Configuration file", 0), 0u) << dialogs.log.entries[0];
    EXPECT_EQ(dialogs.log.parents[0], window.get());

    window->defaultBandsTracker->Step(1, false);
    Settle();
    ASSERT_EQ(dialogs.log.entries.size(), 2u);
    EXPECT_EQ(dialogs.log.entries[1].rfind("error: Configuration file", 0), 0u);
    EXPECT_EQ(window->defaultBandCount, 4);

    // The exchange switch lets the failure pass to the event dispatch: the address stays as it was.
    {
        NStdFileStream f(files.configuration.GetPluginConfigurationPath(),
                         NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        f.Write("<Configuration <<", 17);
    }
    Click(window->onlineExchangeBox);
    EXPECT_TRUE(link.ExchangeAddress().IsEmpty());
    EXPECT_EQ(dialogs.log.entries.size(), 2u);
}

TEST_F(NSettingsWindowTest, CrossoverKindsSetTheFlagsAndReinitialise) {
    const struct {
        bool linear, fixedQ;
        int32_t click;
        bool linearAfter, fixedQAfter;
        int32_t globalChanges;
    } cases[] = {
        {false, false, 1, true, false, 1},
        {false, false, 2, true, true, 2},
        {true, false, 0, false, false, 1},
        {true, true, 0, false, true, 1},
        {true, true, 1, true, false, 1},
        {true, false, 2, true, true, 1},
        // Clicking the checked member leaves it checked, changes no flag and still re-initialises.
        {false, false, 0, false, false, 0},
        {true, true, 2, true, true, 0},
    };
    for (const auto& c : cases) {
        multiBand.LinearPhaseCrossover = c.linear;
        multiBand.LinearPhaseCrossoverFixedQ = c.fixedQ;
        Open();
        NCheckBox* box = window->crossoverGroup.members[c.click];
        Click(box);
        EXPECT_EQ(window->crossoverGroup.checked, box);
        EXPECT_EQ(box->GetState(), 1);
        EXPECT_EQ(multiBand.LinearPhaseCrossover, c.linearAfter) << c.click;
        EXPECT_EQ(multiBand.LinearPhaseCrossoverFixedQ, c.fixedQAfter) << c.click;
        EXPECT_EQ(link.calls, std::vector<std::string>(static_cast<size_t>(c.globalChanges), "global")) << c.click;
        EXPECT_EQ(plugin.inits, 1);
    }
}

TEST_F(NSettingsWindowTest, TheSlopeSelectorStoresAChangedSlope) {
    Open();
    auto* selector = dynamic_cast<NSelector*>(FindById(window.get(), "CrossoverMode"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetCount(), 6);
    selector->SetValue(NValueLink<int32_t>(5), true);
    Settle();
    EXPECT_EQ(multiBand.CrossoverMode, 5);
    EXPECT_EQ(link.calls, std::vector<std::string>{"global"});
    EXPECT_EQ(plugin.inits, 1);
}

TEST_F(NSettingsWindowTest, ChannelModeBoxesSetTheModeAndTheButton) {
    Open();
    NCheckBox* midSide = window->channelModeGroup.members[5];
    Click(midSide);
    EXPECT_EQ(plugin.ChannelMode(), 5);
    EXPECT_GE(plugin.inits, 1);
    EXPECT_EQ(link.calls, std::vector<std::string>{"button"});
    // The checked member again: the same mode stored, the button refreshed again.
    Click(midSide);
    EXPECT_EQ(midSide->GetState(), 1);
    EXPECT_EQ(plugin.ChannelMode(), 5);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"button", "button"}));
    EXPECT_EQ(Utf8(GetChannelModeHelpText(5)), "<p><b>Mid + Side</b><p>Processes mono & stereo contents separately.");
    EXPECT_EQ(Utf8(GetChannelModeHelpText(8)), "");
}

TEST_F(NSettingsWindowTest, ExchangeNowRunsAnExchangeWithTheMakersAddress) {
    Open();  // exchange off: the address is empty, the button still exchanges
    NOnClickParams click;
    window->exchangeNowButton->clickEvent.CallNow(click);
    EXPECT_EQ(link.calls, std::vector<std::string>{"exchange " + Utf8(WebFormSettings().presetExchangeAddress)});
}

TEST_F(NSettingsWindowTest, SurroundSettingsListTheChannelsAndWriteTheSwitches) {
    files.configuration.SetSurroundEnabled(true);
    plugin.surroundEnables[6] = false;
    Open();
    std::vector<std::string> cells;
    int32_t toggled = 0;
    dialogs.log.modal = [&](NControl& shown) {
        auto* surround = dynamic_cast<NSettingsWindow::SurroundSettingsWindow*>(&shown);
        EXPECT_NE(surround, nullptr);
        if (surround == nullptr) return 2;
        EXPECT_EQ(Utf8(surround->GetCaption()), "Surround settings");
        auto* panel = FindById(surround, "EnabledChannels");
        auto* grid = dynamic_cast<NLayoutGrid*>(panel->layouts[0]);
        EXPECT_EQ(grid->ColumnCount(), 5);
        // Each row's five cells: the id of the control there, "-" for an empty cell.
        for (int32_t row = 0; row < grid->RowCount(); ++row) {
            std::string line;
            for (int32_t column = 0; column < 5; ++column) {
                NControl* control = grid->Cell(row, column);
                line += (column ? " " : "") + (control ? Utf8(control->GetId()) : std::string("-"));
            }
            cells.push_back(line);
        }
        for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(surround->channelBoxes[i]->GetState(), i == 6 ? 0 : 1);
        auto* name = dynamic_cast<NStatic*>(FindById(surround, "717"));
        EXPECT_EQ(Utf8(name->GetContent()->GetText()), "L center");
        plugin.surroundEnables[0] = false;  // a state loaded meanwhile
        EXPECT_EQ(surround->channelBoxes[0]->GetState(), 0) << "each box shows its switch";
        surround->channelBoxes[2]->Toggle();
        surround->channelBoxes[6]->Toggle();
        Settle();
        toggled = plugin.inits;
        return 2;
    };
    NOnClickParams click;
    window->surroundSettingsButton->clickEvent.CallNow(click);
    ASSERT_EQ(dialogs.log.entries, std::vector<std::string>{"modal SurroundSettings"});
    EXPECT_EQ(dialogs.log.parents[0], window.get());
    EXPECT_EQ(cells, (std::vector<std::string>{
                         "- Number 5.1 6.1 7.1",
                         "check1 index1 511 611 711",
                         "check2 index2 512 612 712",
                         "check3 index3 513 613 713",
                         "check4 index4 514 614 714",
                         "check5 index5 515 615 715",
                         "check6 index6 516 616 716",
                         "check7 index7 - 617 717",
                         "check8 index8 - - 718",
                     }));
    EXPECT_FALSE(plugin.surroundEnables[2]);
    EXPECT_TRUE(plugin.surroundEnables[6]);
    EXPECT_FALSE(plugin.surroundEnables[0]) << "a switch no box changed stays";
    EXPECT_EQ(toggled, 2);
}

}  // namespace
