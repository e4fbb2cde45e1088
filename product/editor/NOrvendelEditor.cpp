#include "product/editor/NOrvendelEditor.h"

#include <algorithm>
#include <utility>

#include "core/NException.h"
#include "editor/frame/NAdapterEditorFrame.h"
#include "editor/header/NEditorHeader.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "gui/windows/NWindowSystem.h"
#include "editor/presets/NPresetBar.h"
#include "effect/gui/NRingModulatorEditor.h"
#include "gui/windows/NCaptionButton.h"
#include "controls/values/NSwitcher.h"
#include "gui/control/NControl.h"
#include "hosts/module/NModule.h"
#include "editor/settings/NChannelModeHelp.h"
#include "editor/settings/NSettingsCommands.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "streams/NStorage.h"
#include "streams/net/NWebForm.h"
#include "streams/xml/NXMLItem.h"

const char* const OrvendelWebSiteHost = "www.orvendel.example";
const char* const OrvendelSupportAddress = "support@orvendel.example";

namespace {

// The product's version as the title shows it.
const char* const orvendelEditorVersion = "7.06";

NString OrvendelEditorDocumentation(const NString& key) {
    const NOrvendelEditorSeams& seams = OrvendelEditorSeams();
    if (seams.documentation) return seams.documentation(key);
    NModule* module = GetModule();
    return module != nullptr ? module->LoadDocumentation(key) : NString();
}

// Binds a seam to the plug-in; empty stays empty.
std::function<void()> OrvendelEditorBind(const NOrvendelEditorSeams::Action& action,
                                         NOrvendelAudioEffectPlugin* plugin) {
    if (!action) return {};
    return [action, plugin] { action(*plugin); };
}

NOrvendelEditorParts* OrvendelEditorPartsOf(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    auto* plugin = dynamic_cast<NOrvendelAudioEffectPlugin*>(&adapter);
    return plugin != nullptr ? plugin->EditorParts() : nullptr;
}

// The modulator editor's preset bar is that modulator's preset manager's; a preset loaded there reaches
// the editor through the manager's (posted) notification, so that the editor refreshes on the GUI thread.
void OrvendelEditorModulatorPresetBar(NAudioEffectPluginToAudioPluginAdapter::LFOEditor& editor) {
    auto* plugin = dynamic_cast<NOrvendelAudioEffectPlugin*>(&editor.adapter);
    const int32_t i = editor.modulatorIndex;
    if (plugin == nullptr || i < 0 || i >= NAudioEffectPluginToAudioPluginAdapter::ModulatorCount) return;
    NPresetManagerT<NLFO>& manager = plugin->Presets().Modulator[i];
    CreatePresetBar(manager, &editor);
    NEventBase::ConnectMember(&manager.OnPresetChange, &editor,
                              &NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnModulatorPresetLoaded);
}

// The editor mode the main menu set, for the value controls of the modulator and multiparameter windows.
int32_t OrvendelEditorValueControlMode(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    auto* plugin = dynamic_cast<NOrvendelAudioEffectPlugin*>(&adapter);
    return plugin != nullptr ? plugin->editorMode : 0;
}

void OrvendelEditorModulatorTitles(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    if (NOrvendelEditorParts* parts = OrvendelEditorPartsOf(adapter)) parts->modulatorSlots.UpdateModulatorTitles();
}

void OrvendelEditorMultiParameterTitles(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    if (NOrvendelEditorParts* parts = OrvendelEditorPartsOf(adapter))
        parts->multiParameterControls.UpdateMultiParameterTitles();
}

void OrvendelEditorModulatorEditors(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    if (NOrvendelEditorParts* parts = OrvendelEditorPartsOf(adapter)) parts->modulatorSlots.ActualiseModulatorEditors();
}

}  // namespace

void InstallOrvendelEditorFrameSeams() {
    // The band effects build their oscillators' shape editors into their band panels.
    InstallRingModulatorEditor();
    NModulatorEditorHooks& modulatorEditor = GetModulatorEditorHooks();
    modulatorEditor.addPresetBar = &OrvendelEditorModulatorPresetBar;
    modulatorEditor.editorMode = &OrvendelEditorValueControlMode;
    NAudioEffectPluginToAudioPluginAdapter::SetModulatorTitlesFunction(&OrvendelEditorModulatorTitles);
    NAudioEffectPluginToAudioPluginAdapter::SetMultiParameterTitlesFunction(&OrvendelEditorMultiParameterTitles);
    NAudioEffectPluginToAudioPluginAdapter::SetModulatorEditorsFunction(&OrvendelEditorModulatorEditors);

    NAdapterEditorSeams& frame = AdapterEditorSeams();
    frame.documentation = &OrvendelEditorDocumentation;
    // The multiparameter editor window and the active presets' "Edit" caption button read their help from
    // the same documentation files; left empty, both would show no help.
    NMultiParameterEditor::documentation = &OrvendelEditorDocumentation;
    // The multiparameter windows build their value controls in the mode the main menu set, as the modulator
    // windows do; left at the default, they would show knobs whichever mode the user chose.
    NMultiParameterEditor::editorModeSource = &OrvendelEditorValueControlMode;
    frame.addPresetCaptionButtons = [](NAudioEffectPluginToAudioPluginAdapter& adapter,
                                       NControl* window) -> NCaptionButton* {
        auto* plugin = dynamic_cast<NOrvendelAudioEffectPlugin*>(&adapter);
        return plugin != nullptr ? CreatePresetBar(plugin->Presets().Plugin, window) : nullptr;
    };
    // The adapter's generic editor takes the same rows.
    frame.createMultiParameterButtons = [](NAudioEffectPluginToAudioPluginAdapter& adapter, NControl* parent) {
        if (NOrvendelEditorParts* parts = OrvendelEditorPartsOf(adapter))
            parts->multiParameterControls.CreateMultiParameterButtons(parent);
    };
    frame.createModulatorButtons = [](NAudioEffectPluginToAudioPluginAdapter& adapter, NControl* parent) {
        if (NOrvendelEditorParts* parts = OrvendelEditorPartsOf(adapter))
            parts->modulatorSlots.CreateModulatorButtons(parent);
    };
    frame.createActivePresetsEditor = [](NAudioEffectPluginToAudioPluginAdapter& adapter,
                                         NControl* window) -> NControl* {
        NOrvendelEditorParts* parts = OrvendelEditorPartsOf(adapter);
        return parts != nullptr ? parts->activePresetsPanel.CreateActivePresetsPanel(window) : nullptr;
    };
}

// ---- The parts of the editor ------------------------------------------------------------------------------

NOrvendelEditorParts::NOrvendelEditorParts(NOrvendelAudioEffectPlugin& plugin)
    : plugin(plugin),
      modulatorSlots(plugin),
      multiParameterControls(plugin),
      activePresetsPanel(plugin, multiParameterControls) {}

NOrvendelEditorParts::~NOrvendelEditorParts() { ForgetEditor(); }

void NOrvendelEditorParts::Build(NControl* editorWindow) {
    window = editorWindow;
    multiBand = plugin.MultiBand().CreateEditor(editorWindow, *this);
}

void NOrvendelEditorParts::ForgetEditor() noexcept {
    modulatorSlots.ForgetModulatorButtons();
    multiParameterControls.ForgetControls();
    activePresetsPanel.ForgetControls();
    multiBand.reset();
    window = nullptr;
}

NAudioEffectPluginToAudioPluginAdapter* NOrvendelEditorParts::Plugin() { return &plugin; }
int32_t NOrvendelEditorParts::EditorMode() { return plugin.editorMode; }
int32_t* NOrvendelEditorParts::MinimalEditorWidth() { return &plugin.editorMinimalWidth; }
int32_t* NOrvendelEditorParts::MinimalEditorHeight() { return &plugin.editorMinimalHeight; }

NControl* NOrvendelEditorParts::CreateTitleBarButtons(NControl* editorWindow) {
    return plugin.CreateEditorFrame(editorWindow);
}

void NOrvendelEditorParts::CreateMultiParameterButtons(NControl* parent) {
    multiParameterControls.CreateMultiParameterButtons(parent);
}

void NOrvendelEditorParts::CreateModulatorButtons(NControl* parent) { modulatorSlots.CreateModulatorButtons(parent); }

void NOrvendelEditorParts::SetBandPanel(int32_t band, NParameterPanelView* panel) { plugin.SetBandPanel(band, panel); }

void NOrvendelEditorParts::AutomaticGainCompensation() {
    uint8_t modifiers = 0;
    if (plugin.EditorHeaderWindow() != nullptr) NControl::GetMouseAndModifierState(modifiers);
    plugin.OnAutoGain(modifiers);
}

void NOrvendelEditorParts::OnBandParameterEdited(int32_t band, int32_t index) {
    plugin.OnBandParameterEdited(band, index);
}

void NOrvendelEditorParts::SendAutomation(NParameterInfo& record) { plugin.SendAutomation(record.hostParameter); }

void NOrvendelEditorParts::ReportUserChange(NParameterInfo& record) {
    plugin.ReportUserChange(static_cast<NAudioPlugin::AutomationAdapter*>(record.hostParameter));
}

bool NOrvendelEditorParts::Confirm(const NString& question) {
    return NMultiBandEditorConfirm(plugin.Configuration(), window, question);
}

void NOrvendelEditorParts::OnContentsBuilt(NControl*) {
    // The multiband area's collapse switch is shown only while the active presets are edited.
    if (window != nullptr)
        for (NCaptionButton* button : window->captionButtons)
            if (button != nullptr && button->id == NString("CollapseMultiband"))
                activePresetsPanel.collapseMultibandButton = button;
    for (NAudioPlugin::AutomationAdapter* parameter : plugin.Parameters())
        if (parameter != nullptr) parameter->ConnectEditor();
    activePresetsPanel.ActualiseActivePresetsAfterLoading();
}

void NOrvendelEditorParts::RefreshModulationTargets() { plugin.RefreshModulationTargets(); }

// ---- The plug-in's side ------------------------------------------------------------------------------------

void NOrvendelAudioEffectPlugin::ActualiseActivePresetsAfterLoading() {
    if (editorParts_) editorParts_->activePresetsPanel.ActualiseActivePresetsAfterLoading();
}

void NOrvendelAudioEffectPlugin::ReportUserChange(NAudioPlugin::AutomationAdapter* parameter) {
    if (parameter == nullptr) return;
    // Reported as the host parameter it is: the host, the learning modulators and Link hear of it.
    for (int32_t k = 0; k < parameter->subValueCount; ++k) {
        const int32_t hostIndex = parameter->firstIndex + k;
        ReportParameterChange(hostIndex, GetParameter(hostIndex));
    }
}

void NOrvendelAudioEffectPlugin::OnBandParameterEdited(int32_t band, int32_t index) {
    if (band < 0 || band >= BandCount) return;
    const NEffectParameterIndexMap& map = bandParameterMaps_[band];
    const auto report = [this](NAudioPlugin::AutomationAdapter* parameter) { ReportUserChange(parameter); };
    if (index >= 0) {
        if (NAudioPlugin::AutomationAdapter* parameter = map.Find(index)) report(parameter);
        return;
    }
    // The whole band changed (a preset, a reset, a paste): every parameter the map knows, found by
    // effect parameter index; the bound only guards against a map whose indices never end.
    int32_t found = 0;
    for (int32_t i = 0; found < map.Count() && i < 65536; ++i) {
        if (NAudioPlugin::AutomationAdapter* parameter = map.Find(i)) {
            ++found;
            report(parameter);
        }
    }
}

NOrvendelEditorSeams& OrvendelEditorSeams() {
    static NOrvendelEditorSeams seams;
    return seams;
}

void NOrvendelAudioEffectPlugin::BuildEditorContents(NControl* window) {
    const NOrvendelEditorSeams& seams = OrvendelEditorSeams();
    // The header and the band area need this much width.
    editorMinimalWidth = std::max(editorMinimalWidth, 580);
    if (!editorParts_) {
        editorParts_ = std::make_unique<NOrvendelEditorParts>(*this);
        // The menus and notices of the editor's links act on these rows and panel.
        editorLinks_.modulatorSlots = &editorParts_->modulatorSlots;
        editorLinks_.ConnectMultiParameterControls(editorParts_->multiParameterControls);
        NOrvendelEditorLinks::ConnectActivePresetsPanel(editorParts_->activePresetsPanel);
    }
    if (seams.buildMultiBandContents)
        seams.buildMultiBandContents(*this, window);
    else
        editorParts_->Build(window);

    // The online exchange stays off until the user switches it on; the key is written on first use.
    if (!configuration_.HasOnlinePresetExchange()) configuration_.SetOnlinePresetExchange(false);
    {
        NXMLItem document;
        configuration_.LoadPluginConfiguration(document);
        const int32_t exchange =
            document.HasAttribute("OnlinePresetExchange") ? NStorageValues::ReadInteger(document.GetAttribute()) : 0;
        if (exchange != 0 && seams.setOnlineExchangeAddress)
            seams.setOnlineExchangeAddress(*this, WebFormSettings().presetExchangeAddress);
    }

    NEditorHeaderBindings bindings;
    bindings.productName = NString("Quindrel");
    bindings.version = NString(orvendelEditorVersion);
    bindings.documentation = &OrvendelEditorDocumentation;
    bindings.channelModeDescription = &GetChannelModeHelpText;
    bindings.surroundEnabled = [this] { return configuration_.IsSurroundEnabled(); };
    bindings.upsampling = &upsamplingValue;
    bindings.agc = &automaticGainCompensation;
    bindings.onUpsamplingChange = [this] { OnUpsamplingChange(); };
    bindings.onAGCChange = [this] { OnAGCChange(); };
    bindings.activePresetSlot = presetSlots_.Current();
    bindings.onChangePreset = [this](int32_t slot) {
        RequestPreset(slot);
        OnActivePresetSelect(EditorLinks().settings);
    };
    bindings.previousActivePresetSlot = [this] { return presetSlots_.Previous(); };
    bindings.onRandom = OrvendelEditorBind(seams.onRandom, this);
    bindings.onMorph = OrvendelEditorBind(seams.onMorph, this);
    bindings.onCopySettings = OrvendelEditorBind(seams.onCopySettings, this);
    bindings.onPasteSettings = OrvendelEditorBind(seams.onPasteSettings, this);

    NEditorMainMenuCommands commands;
    commands.webSiteHost = NString(OrvendelWebSiteHost);
    commands.supportAddress = NString(OrvendelSupportAddress);
    commands.openMIDISettings = OrvendelEditorBind(seams.openMIDISettings, this);
    commands.editStyle = OrvendelEditorBind(seams.editStyle, this);
    commands.openWebPage = seams.openWebPage;
    commands.openContactForm = OrvendelEditorBind(seams.openContactForm, this);
    commands.mailSupport = OrvendelEditorBind(seams.mailSupport, this);
    commands.sendPreset = OrvendelEditorBind(seams.sendPreset, this);
    commands.checkForUpdates = OrvendelEditorBind(seams.checkForUpdates, this);
    if (seams.createSettingsWindow) {
        auto create = seams.createSettingsWindow;
        commands.createSettingsWindow = [create, this](NControl* editor) { return create(*this, editor); };
    }
    commands.saveEditorSizeAsDefault = OrvendelEditorBind(seams.saveEditorSizeAsDefault, this);
    commands.setDefaultSettings = [this] {
        // A failure must not be reported as done.
        if (!configuration_.SetDefaultSettingsToCurrent([this](const NStorage& storage) { Store(storage); }))
            throw NException(NString(), TranslateText(NString("Default settings could not be set.")));
    };
    commands.editorMode = [this] { return editorMode; };
    commands.setEditorMode = [this](int32_t mode) {
        editorMode = mode;
        configuration_.SetEditorMode(mode);
    };
    commands.rebuildEditor = OrvendelEditorBind(seams.rebuildEditor, this);
    commands.showInformation = seams.showInformation;
    commands.showError = seams.showError;

    editorHeader_ = NEditorHeader::AttachTo(
        window, std::make_unique<NEditorHeader>(*this, std::move(bindings), std::move(commands)));
    if (editorHeader_ == nullptr) throw NException(NString(), NString("The editor header could not be attached."));
    editorHeader_->Build(window);
    // The window has its style and its header now: the band area takes the heights its strips need.
    if (editorParts_->multiBand) editorParts_->multiBand->FitMultiBandArea();
}

int32_t NOrvendelAudioEffectPlugin::ShowMainMenu() {
    return editorHeader_ != nullptr ? editorHeader_->ShowMainMenu() : 0;
}

void NOrvendelAudioEffectPlugin::OnMainMenuCommand(int64_t id) {
    if (editorHeader_ != nullptr) editorHeader_->RunMainMenuCommand(id);
}

int32_t NOrvendelAudioEffectPlugin::ShowChannelModeMenu() {
    return editorHeader_ != nullptr ? editorHeader_->ShowChannelModeMenu() : 0;
}

void NOrvendelAudioEffectPlugin::OnChannelModeMenuChoice(int64_t value) {
    if (editorHeader_ != nullptr) {
        editorHeader_->ChooseChannelMode(value);
    } else if (value >= 0 && value < ChannelModeCount) {
        SetChannelMode(static_cast<int32_t>(value));
    }
}

void NOrvendelAudioEffectPlugin::UpdateChannelModeButton() {
    if (editorHeader_ != nullptr) editorHeader_->UpdateChannelModeButton();
}

void NOrvendelAudioEffectPlugin::UpdateUpsamplingDisplay() {
    if (editorHeader_ == nullptr) return;
    if (editorHeader_->upsamplingSwitcher != nullptr) editorHeader_->upsamplingSwitcher->Invalidate();
    editorHeader_->UpdateChannelModeButton();
}
