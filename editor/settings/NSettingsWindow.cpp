#include "editor/settings/NSettingsWindow.h"

#include <algorithm>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/tabs/NSelector.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NTracker.h"
#include "core/NException.h"
#include "core/NTabletMode.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NLock.h"
#include "dialogs/NDialogSizing.h"
#include "editor/settings/NChannelModeHelp.h"
#include "editor/settings/NSettingsCommands.h"
#include "editor/settings/NSettingsPluginLink.h"
#include "streams/net/NWebForm.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayout.h"
#include "gui/layout/NLayoutGrid.h"
#include "plugin/NAudioPlugin.h"
#include "gui/layout/NLayoutSide.h"
#include "plugin/NPluginConfiguration.h"
#include "values/NAlignment.h"
#include "values/NValueAccess.h"
#include "values/NValueNumber.h"

namespace {

const char* const NSettingsWindowProtection[5][2] = {
    {"Minimal protection", "Minimal quality, minimal CPU hit."},
    {"Normal protection", "Normal quality, average CPU hit, usually good enough."},
    {"High protection", "High quality, higher CPU hit."},
    {"Very high protection", "Very high quality, very high CPU hit, artifacts very rare."},
    {"Extreme protection", "Maximum quality, extreme CPU hit, artifacts caused only by digital audio limitations."},
};

// A rich-text face: the markup parsed as it is given.
NSharedContent NSettingsWindowFace(const NString& markup) {
    NSharedContent face = NSharedContent::Create();
    face.Edit().SetSTMLFromText(markup);
    return face;
}

// A check box in a new top row of panel, holding its own state.
NCheckBox* NSettingsWindowBox(NControl* panel, const NString& id, const NString& markup, bool checked) {
    auto* box = new NCheckBox(panel, id, NSettingsWindowFace(markup), NValueLink<int8_t>(int8_t(checked ? 1 : 0)));
    box->SetContentAlignment(NAlignment::Left);
    (new NLayoutTop(panel))->AddControl(box);  // owned by panel
    return box;
}

// A framed panel of window with its caption, placed in the window's grid.
NPanel* NSettingsWindowPanel(NControl* window, NLayoutGrid* grid, const char16_t* id, const char* caption) {
    auto* panel = new NPanel(window, NString(id), true);  // owned by window
    // Wide enough that a description wraps into a few lines rather than a column.
    panel->minimalClientWidth = 320;
    panel->SetCaption(TranslateText(NString(caption)), NCaptionType::Normal);
    grid->AddControl(panel);
    return panel;
}

bool NSettingsWindowChecked(NCheckBox* box) { return box != nullptr && box->GetState() == 1; }

// The index of the group's checked member, -1 when none is.
int32_t NSettingsWindowCheckedIndex(const NCheckBoxGroup& group) {
    for (int32_t i = 0; i < group.members.Count(); ++i)
        if (group.members[i] == group.checked) return i;
    return -1;
}

}  // namespace

NSettingsWindow::NSettingsWindow(NSettingsPluginLink& link) : NWindow(nullptr, NString("Settings")), link(link) {
    NWindow::InitializeWindow(this, nullptr, TranslateText(NString("Settings")), true, 0, 0, 1, 1, 0);
    // The options belong to the plug-in and its configuration files; a window state must not restore
    // stale check marks over them.
    SetFlag(NControlFlag::SaveSubControlState, false);
    NAudioEffectPluginToAudioPluginAdapter& plugin = link.plugin;
    NAudioEffectPluginToAudioPluginMultiBandAdapter& multiBand = link.multiBand;
    const NPluginConfiguration& configuration = link.configuration;

    auto hold = LockExclusive();
    // Rows keep the heights their panels need: shared out evenly, a row could get less than its content.
    auto* grid = new NLayoutGrid(this, 2, 0);  // owned by the window

    // ---- General settings ----
    NPanel* general = NSettingsWindowPanel(this, grid, u"general", "General settings");
    onlineExchangeBox = NSettingsWindowBox(
        general, NString("enableonlinepresetexchange"),
        TranslateText(NString("<p><b>Enable online preset exchange</b><p>This feature shares your presets and "
                              "receives presets from other users.")),
        !link.ExchangeAddress().IsEmpty());
    exchangeNowButton = new NButton(general, NString("onlinepresetexchangenow"),
                                    NContentData::CreateSharedFromString(NString("Exchange now!"), 24));
    exchangeNowButton->layoutRatioX = 0;
    general->layouts[general->layouts.Count() - 1]->AddControl(exchangeNowButton);
    showConfirmationsBox = NSettingsWindowBox(
        general, NString("showconfirmations"),
        TranslateText(NString("<p><b>Show confirmations for destructive actions</b><p>Should a confirmation window "
                              "be shown when reseting settings etc.?")),
        configuration.IsConfirmationEnabled());
    highQualityUpsamplingBox = NSettingsWindowBox(
        general, NString("hqupsampling"),
        TranslateText(NString("<p><b>High-quality upsampling</b><p>Provides maximum quality when upsampling, but "
                              "requires more CPU and induces latency.")),
        plugin.HighQualityUpsampling());
    dryWetGainBox = NSettingsWindowBox(
        general, NString("DryWetAffectsInputGain"),
        TranslateText(NString("<p><b>Dry/wet affects band gains</b><p>When enabled, input gain of all bands is "
                              "affected by the dry/wet setting.")),
        multiBand.DryWetAffectsInputGain);
    dryWetPanBox = NSettingsWindowBox(
        general, NString("DryWetAffectsInputPan"),
        TranslateText(NString("<p><b>Dry/wet affects band panorama</b><p>When enabled, input panorama of all bands "
                              "is affected by the dry/wet setting.")),
        multiBand.DryWetAffectsInputPan);
    automationCompatibilityBox = NSettingsWindowBox(
        general, NString("automationcompatibilitymode"),
        TranslateText(NString("<p><b>Automation compatibility mode</b><p>Fixes host automation assignments. Note "
                              "that it is a system global setting.")),
        plugin.automationCompatibility);
    tabletModeBox = NSettingsWindowBox(
        general, NString("TabletMode"),
        TranslateText(NString("<p><b>Tablet mode</b><p>Enables better support for tablets at the expense of worse "
                              "support for mouse.")),
        false);
    // Bound to the process-wide flag itself, so that the box shows a change made elsewhere (another
    // instance's window) and the user's click sets the flag every window reads.
    tabletModeBox->SetCheckAccess(
        NValueAccess<int8_t>{[](void*) noexcept { return int8_t(GetTabletModeFlag() ? 1 : 0); },
                             [](void*, int8_t on) noexcept { SetTabletModeFlag(on != 0); }});
    const bool surround = configuration.IsSurroundEnabled();
    surroundBox = NSettingsWindowBox(
        general, NString("SurroundActivated"),
        TranslateText(NString("<p><b>Activate surround</b><p>You may disable surround for some older hosts, which do "
                              "not support surround compliant plugins.")),
        surround);

    {
        NXMLItem global;
        configuration.LoadGlobalConfiguration(global);
        defaultBandCount = static_cast<int32_t>(std::clamp<int64_t>(
            global.GetAttributeOrDefault(NString("DefaultBandCount"), NString("3")).ToInteger(10), 1, 6));
    }
    new NLayoutGrid(general, 2, 0);  // owned by the panel; AddLabel fills its row
    defaultBandsTracker =
        new NTracker(general, NString("DefaultBands"),
                     NMakeOwned<NValueNumber<int, int, 1, 0>>(NValueLink<int>(&defaultBandCount), 1, 6));
    AddLabel(
        general,
        NContentData::CreateSharedFromString(TranslateText(NString("Default bands")), NControlValue::LabelTextFlags),
        defaultBandsTracker);

    // ---- Crossover ----
    NPanel* crossover = NSettingsWindowPanel(this, grid, u"Crossover", "Crossover");
    NCheckBox* analog = NSettingsWindowBox(
        crossover, NString("analogcrossover"),
        TranslateText(NString("<p><b>Analog crossover</b><p>Minimum phase, fast, provides natural results.")),
        !multiBand.LinearPhaseCrossover);
    {
        auto* row = new NLayoutTop(crossover);  // owned by the panel
        row->AddControl(new NSpacer(crossover, NString("Spacer"), 32, 1));
        crossoverSlope_ = std::clamp<int32_t>(multiBand.CrossoverMode, 0, 5);
        auto slope =
            NMakeOwned<NValueEnum<NAudioFilters::CrossoverGeneralizedType>>(NValueLink<int32_t>(&crossoverSlope_));
        crossoverSlopeValue = slope.Get();
        auto* selector = new NSelector(crossover, NString("CrossoverMode"), std::move(slope));
        selector->SetSelectorFlags(NSelector::GradientHighlight, true);
        row->AddControl(selector);
        NEventBase::ConnectMember(&selector->changed, this, &NSettingsWindow::OnCrossoverSlope);
    }
    NCheckBox* linear =
        NSettingsWindowBox(crossover, NString("lpcrossover"),
                           TranslateText(NString("<p><b>Linear-phase crossover</b><p>Slow, steep, induces latency.")),
                           multiBand.LinearPhaseCrossover && !multiBand.LinearPhaseCrossoverFixedQ);
    NCheckBox* hybrid = NSettingsWindowBox(
        crossover, NString("hybridcrossover"),
        TranslateText(
            NString("<p><b>Hybrid crossover</b><p>Slow, steepness similar to analog crossover, induces latency.")),
        multiBand.LinearPhaseCrossover && multiBand.LinearPhaseCrossoverFixedQ);
    for (NCheckBox* box : {analog, linear, hybrid}) {
        crossoverGroup.Add(box);
        NEventBase::ConnectMember(&box->changed, this, &NSettingsWindow::OnCrossoverKind);
    }

    // ---- Channel mode ----
    NPanel* channel = NSettingsWindowPanel(this, grid, u"Channel", "Channel mode");
    NCheckBox* lastMode = nullptr;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t channels = NAudioPlugin::GetChannelModeChannelCount(i);
        if (channels < 1 || channels > 8) continue;
        lastMode = NSettingsWindowBox(channel, NString(), GetChannelModeHelpText(i), plugin.ChannelMode() == i);
        lastMode->SetUserValue(i);
        channelModeGroup.Add(lastMode);
        NEventBase::ConnectMember(&lastMode->changed, this, &NSettingsWindow::OnChannelMode);
    }
    if (!surround) {
        if (lastMode != nullptr) lastMode->SetEnabled(false);
    } else {
        surroundSettingsButton = new NButton(channel, NString("SurroundSettings"),
                                             NContentData::CreateSharedFromString(NString("Surround settings"), 24));
        (new NLayoutTop(channel))->AddControl(surroundSettingsButton);
        NEventBase::ConnectMember(&surroundSettingsButton->clickEvent, this, &NSettingsWindow::OnSurroundSettings);
    }

    // ---- Modulator & automation protection ----
    NPanel* protection = NSettingsWindowPanel(this, grid, u"Modulator", "Modulator & automation protection");
    for (int32_t level = 0; level < 5; ++level) {
        NFormatter caption(NString("<p><b>{0}</b><p>{1}"));
        caption.AddText(NSettingsWindowProtection[level][0]).AddText(NSettingsWindowProtection[level][1]);
        NCheckBox* box = NSettingsWindowBox(protection, NString(), caption.GetResult(),
                                            plugin.MaxLFOBlockSize == ProtectionBlockSizes[level]);
        protectionGroup.Add(box);
        NEventBase::ConnectMember(&box->changed, this, &NSettingsWindow::OnProtectionLevel);
    }

    NEventBase::ConnectMember(&onlineExchangeBox->changed, this, &NSettingsWindow::OnOnlinePresetExchange);
    NEventBase::ConnectMember(&exchangeNowButton->clickEvent, this, &NSettingsWindow::OnExchangeNow);
    NEventBase::ConnectMember(&showConfirmationsBox->changed, this, &NSettingsWindow::OnShowConfirmations);
    NEventBase::ConnectMember(&highQualityUpsamplingBox->changed, this, &NSettingsWindow::OnHighQualityUpsampling);
    NEventBase::ConnectMember(&dryWetGainBox->changed, this, &NSettingsWindow::OnDryWetAffectsGain);
    NEventBase::ConnectMember(&dryWetPanBox->changed, this, &NSettingsWindow::OnDryWetAffectsPan);
    NEventBase::ConnectMember(&automationCompatibilityBox->changed, this,
                              &NSettingsWindow::OnAutomationCompatibilityMode);
    NEventBase::ConnectMember(&tabletModeBox->changed, this, &NSettingsWindow::OnTabletMode);
    NEventBase::ConnectMember(&surroundBox->changed, this, &NSettingsWindow::OnSurroundActivated);
    NEventBase::ConnectMember(&defaultBandsTracker->changed, this, &NSettingsWindow::OnDefaultBandCount);
    // Made at a token size: the window takes what its panels need.
    NDialogGrowToMinimalSize(this);
}

NSettingsWindow::~NSettingsWindow() {
    protectionGroup.Clear();
    channelModeGroup.Clear();
    crossoverGroup.Clear();
}

void NSettingsWindow::OnExchangeNow(NOnClickParams*) {
    link.ExchangeNow(WebFormSettings().presetExchangeAddress, this);
}

void NSettingsWindow::OnShowConfirmations(NOnNotifyParams*) {
    link.configuration.SetConfirmationEnabled(NSettingsWindowChecked(showConfirmationsBox));
}

void NSettingsWindow::OnHighQualityUpsampling(NOnNotifyParams*) {
    // Through the plug-in, which prepares processing again: the flag changes the latency, which the host
    // learns only from that step (else the audio thread would have to redesign the resamplers itself).
    link.plugin.SetHighQualityUpsampling(NSettingsWindowChecked(highQualityUpsamplingBox));
}

// The blocks see the multiband layer's flags only in the layout it publishes: each change is published.
void NSettingsWindow::OnDryWetAffectsGain(NOnNotifyParams*) {
    link.multiBand.DryWetAffectsInputGain = NSettingsWindowChecked(dryWetGainBox);
    link.GlobalChange();
}

void NSettingsWindow::OnDryWetAffectsPan(NOnNotifyParams*) {
    link.multiBand.DryWetAffectsInputPan = NSettingsWindowChecked(dryWetPanBox);
    link.GlobalChange();
}

// The box has already set the flag; the configuration keeps it.
void NSettingsWindow::OnTabletMode(NOnNotifyParams*) { link.configuration.SetTabletMode(); }

void NSettingsWindow::OnCrossoverKind(NOnNotifyParams*) {
    const int32_t kind = NSettingsWindowCheckedIndex(crossoverGroup);
    if (kind < 0) return;
    NAudioEffectPluginToAudioPluginMultiBandAdapter& multiBand = link.multiBand;
    if (kind == 0) {
        if (multiBand.LinearPhaseCrossover) {
            multiBand.LinearPhaseCrossover = false;
            link.GlobalChange();
        }
    } else {
        if (!multiBand.LinearPhaseCrossover) {
            multiBand.LinearPhaseCrossover = true;
            link.GlobalChange();
        }
        const bool fixedQ = kind == 2;
        if (multiBand.LinearPhaseCrossoverFixedQ != fixedQ) {
            multiBand.LinearPhaseCrossoverFixedQ = fixedQ;
            link.GlobalChange();
        }
    }
    link.plugin.InitProcessing();
}

void NSettingsWindow::OnCrossoverSlope(NOnNotifyParams*) {
    const int32_t slope = std::clamp(crossoverSlope_, 0, 5);
    if (slope != link.multiBand.CrossoverMode) {
        link.multiBand.CrossoverMode = slope;
        link.GlobalChange();
    }
    link.plugin.InitProcessing();
}

void NSettingsWindow::OnChannelMode(NOnNotifyParams*) {
    const int32_t index = NSettingsWindowCheckedIndex(channelModeGroup);
    if (index < 0) return;
    const int32_t mode = channelModeGroup.members[index]->GetUserValue();
    if (mode < 0) return;
    // SetChannelMode re-initialises processing.
    link.plugin.SetChannelMode(mode);
    link.UpdateChannelModeButton();
}

void NSettingsWindow::OnProtectionLevel(NOnNotifyParams*) {
    const int32_t level = NSettingsWindowCheckedIndex(protectionGroup);
    if (level < 0) return;
    // The blocks read the size: written under the processing lock, as a state load writes it.
    NSynchronizerHolder processing(link.plugin.NAudioPlugin::ProcessingLock());
    link.plugin.MaxLFOBlockSize = ProtectionBlockSizes[level];
}

void NSettingsWindow::OnSurroundSettings(NOnClickParams*) {
    SurroundSettingsWindow window(link);
    SettingsDialogs().runModal(window, this);
}

// ---- Surround settings -------------------------------------------------------------------------------------

namespace {

// The channel names of the 5.1, 6.1 and 7.1 layouts; null where a layout has no such channel.
const char* const NSettingsWindowSurroundNames[8][3] = {
    {"L", "L", "L"},
    {"R", "R", "R"},
    {"C", "C", "C"},
    {"LFe", "LFe", "LFe"},
    {"L surr", "L surr", "L surr"},
    {"R surr", "R surr", "R surr"},
    {nullptr, "C surround", "L center"},
    {nullptr, nullptr, "R center"},
};

NStatic* NSettingsWindowStatic(NControl* parent, const NString& id, const NString& text) {
    return new NStatic(parent, id, NContentData::CreateSharedFromString(text, 24));  // owned by parent
}

}  // namespace

NSettingsWindow::SurroundSettingsWindow::SurroundSettingsWindow(NSettingsPluginLink& link)
    : NWindow(nullptr, NString("SurroundSettings")), link(link) {
    NWindow::InitializeWindow(this, nullptr, TranslateText(NString("Surround settings")), true, 0, 0, 1, 1, 0);
    SetFlag(NControlFlag::SaveSubControlState, false);
    auto hold = LockExclusive();
    auto* panel = new NPanel(this, NString("EnabledChannels"), true);  // owned by the window
    (new NLayoutClient(this, 1))->AddControl(panel);
    auto* grid = new NLayoutGrid(panel, 5, 0);  // owned by the panel
    grid->NextCell();
    const char* const headers[4][2] = {{"Number", "Channel"}, {"5.1", "5.1"}, {"6.1", "6.1"}, {"7.1", "7.1"}};
    for (const auto& header : headers)
        grid->AddControl(NSettingsWindowStatic(panel, NString(header[0]), NString(header[1])));
    const char* const prefixes[3] = {"51", "61", "71"};
    for (int32_t n = 1; n <= 8; ++n) {
        const NString number = NString::FormatInteger(n, 10);
        channelBoxes[n - 1] = new NCheckBox(panel, NString("check") + number, NSharedContent());
        // Bound to the switch itself, through a reader and a writer: the switch is a boolean, and a box bound
        // to it as a byte could write its grayed state 2 there, which no boolean holds. Both hold the plug-in
        // lock, under which a state load on a host thread writes the switches and processing initialisation
        // reads them: the box reads its switch at every repaint, which would otherwise race with that load.
        switches[n - 1] = Switch{link.plugin.InitialisationLock(), &link.plugin.surroundEnables[n - 1]};
        channelBoxes[n - 1]->SetCheckAccess(NValueAccess<int8_t>{[](void* s) noexcept {
                                                                     const Switch& on = *static_cast<const Switch*>(s);
                                                                     NSynchronizerHolder hold(on.lock);
                                                                     return int8_t(*on.value ? 1 : 0);
                                                                 },
                                                                 [](void* s, int8_t state) noexcept {
                                                                     const Switch& on = *static_cast<const Switch*>(s);
                                                                     NSynchronizerHolder hold(on.lock);
                                                                     *on.value = state != 0;
                                                                 },
                                                                 &switches[n - 1]});
        grid->AddControl(channelBoxes[n - 1]);
        NEventBase::ConnectMember(&channelBoxes[n - 1]->changed, this, &SurroundSettingsWindow::OnChannelEnabled);
        grid->AddControl(NSettingsWindowStatic(panel, NString("index") + number, number));
        for (int32_t layout = 0; layout < 3; ++layout) {
            const char* name = NSettingsWindowSurroundNames[n - 1][layout];
            if (name == nullptr)
                grid->NextCell();
            else
                grid->AddControl(NSettingsWindowStatic(panel, NString(prefixes[layout]) + number, NString(name)));
        }
    }
    NDialogGrowToMinimalSize(this);
}

void NSettingsWindow::SurroundSettingsWindow::OnChannelEnabled(NOnNotifyParams*) {
    // The box has already written its switch.
    link.plugin.InitProcessing();
}
