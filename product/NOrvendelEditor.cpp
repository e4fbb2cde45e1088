#include "product/NOrvendelEditor.h"

#include <algorithm>
#include <utility>

#include "core/NException.h"
#include "editor/header/NEditorHeader.h"
#include "gui/NControl.h"
#include "hosts/module/NModule.h"
#include "product/NChannelModeHelp.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

const char* const OrvendelWebSiteHost = "www.orvendel.example";
const char* const OrvendelSupportAddress = "support@orvendel.example";
const char* const OrvendelOnlineExchangeAddress = "http://www.orvendel.example/nonlinepresetexchange.php";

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

}  // namespace

NOrvendelEditorSeams& OrvendelEditorSeams() {
    static NOrvendelEditorSeams seams;
    return seams;
}

void NOrvendelAudioEffectPlugin::BuildEditorContents(NControl* window) {
    const NOrvendelEditorSeams& seams = OrvendelEditorSeams();
    // The header and the band area need this much width.
    editorMinimalWidth = std::max(editorMinimalWidth, 580);
    if (seams.buildMultiBandContents) seams.buildMultiBandContents(*this, window);

    // The online exchange stays off until the user switches it on; the key is written on first use.
    if (!configuration_.HasOnlinePresetExchange()) configuration_.SetOnlinePresetExchange(false);
    {
        NXMLItem document;
        configuration_.LoadPluginConfiguration(document);
        const int32_t exchange =
            document.HasAttribute("OnlinePresetExchange") ? NStorageValues::ReadInteger(document.GetAttribute()) : 0;
        if (exchange != 0 && seams.setOnlineExchangeAddress)
            seams.setOnlineExchangeAddress(*this, NString(OrvendelOnlineExchangeAddress));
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
    bindings.onAGCChange = [this] { InitProcessing(); };
    bindings.activePresetSlot = presetSlots_.Current();
    bindings.onChangePreset = [this](int32_t slot) {
        RequestPreset(slot);
        OnChangePreset();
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
