#include "product/editor/NOrvendelEditorLinks.h"
#include "product/editor/NOrvendelMorphCommands.h"

#include <memory>

#include "core/NException.h"
#include "controls/menus/NMenu.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NLock.h"
#include "editor/frame/NAdapterEditorFrame.h"
#include "editor/midi/NControllerEditor.h"
#include "editor/modulators/NLFOEditor.h"
#include "editor/modulators/NModulatorEditorSlots.h"
#include "editor/multiparameters/NActivePresetsPanel.h"
#include "editor/multiparameters/NMultiParameterControls.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "editor/presets/NPresetBar.h"
#include "editor/settings/NContactForm.h"
#include "editor/settings/NSettingsCommands.h"
#include "editor/settings/NSettingsWindow.h"
#include "editor/settings/NUpdateCheck.h"
#include "effect/gui/NSyncPanel.h"
#include "gui/windows/NWindows.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "plugin/modulation/controllers/AssignMultiParameterControllers.h"
#include "presets/NActivePresetsFile.h"
#include "presets/gui/NPresetWindow.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "product/editor/NOrvendelEditor.h"
#include "product/editor/NOrvendelMorphCommands.h"

namespace {

// The product behind an adapter the editor's hooks hand in; null for another adapter.
NOrvendelAudioEffectPlugin* NOrvendelEditorLinksProduct(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    return dynamic_cast<NOrvendelAudioEffectPlugin*>(&adapter);
}

// The product's style: the editor's own, else the GUI root's.
NStyle* NOrvendelEditorLinksStyle(NOrvendelAudioEffectPlugin& plugin) {
    if (NControl* editor = GetPluginEditor(plugin))
        if (NStyle* style = editor->GetStyle()) return style;
    NWindows* windows = NWindows::Root();
    return windows != nullptr ? windows->DefaultStyle() : nullptr;
}

void NOrvendelEditorLinksModulatorLearnMenu(NAudioEffectPluginToAudioPluginAdapter& adapter, int32_t index,
                                            NControl* control) {
    if (NOrvendelAudioEffectPlugin* plugin = NOrvendelEditorLinksProduct(adapter))
        plugin->EditorLinks().learnMenus.ShowModulatorMenu(index, control);
}

void NOrvendelEditorLinksModulatorsMenu(NAudioEffectPluginToAudioPluginAdapter& adapter, NControl*) {
    NOrvendelAudioEffectPlugin* plugin = NOrvendelEditorLinksProduct(adapter);
    if (plugin == nullptr) return;
    NModulatorsMenu& menu = plugin->EditorLinks().modulatorsMenu;
    menu.editorWindow = plugin->EditorLinks().settings.EditorWindow();
    menu.ShowModulatorsMenu(nullptr);
}

// The "MIDI settings" window's presets: the window keeps the manager and is its view.
void NOrvendelEditorLinksControllerPresetBar(NAudioEffectPluginToAudioPluginAdapter::ControllerEditor& window) {
    NOrvendelAudioEffectPlugin* plugin =
        window.adapter != nullptr ? NOrvendelEditorLinksProduct(*window.adapter) : nullptr;
    if (plugin == nullptr) return;
    window.presets = std::make_unique<NControllerPresets>(plugin->Presets(), *window.adapter, &window);
    CreatePresetBar(window.presets->Manager, &window);
}

void NOrvendelEditorLinksRefreshMultiParameterEditors(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    NOrvendelAudioEffectPlugin* plugin = NOrvendelEditorLinksProduct(adapter);
    if (plugin == nullptr) return;
    if (NMultiParameterControls* controls = plugin->EditorLinks().multiParameterControls)
        controls->ActualiseMultiParameterEditors();
}

void NOrvendelEditorLinksRefreshMultiParameter(NAudioEffectPluginToAudioPluginAdapter& adapter, int32_t index) {
    NOrvendelAudioEffectPlugin* plugin = NOrvendelEditorLinksProduct(adapter);
    if (plugin == nullptr) return;
    if (NMultiParameterControls* controls = plugin->EditorLinks().multiParameterControls)
        controls->SyncMultiParameterControls(index);
}

// The "Sync" panel of every open modulator editor is drawn again.
void NOrvendelEditorLinksRedrawSyncPanels(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    NOrvendelAudioEffectPlugin* plugin = NOrvendelEditorLinksProduct(adapter);
    NModulatorEditorSlots* slots = plugin != nullptr ? plugin->EditorLinks().modulatorSlots : nullptr;
    if (slots == nullptr) return;
    for (int32_t m = 0; m < NModulatorEditorSlots::Count; ++m)
        if (NAudioEffectPluginToAudioPluginAdapter::LFOEditor* editor = slots->OpenEditor(m))
            if (editor->syncPanel != nullptr) editor->syncPanel->Invalidate();
}

// The modulators menu's pop-up goes without telling its closed handler, which would meet it half destroyed.
template <class F>
void NOrvendelEditorLinksFill(F& seam, F function) {
    if (!seam) seam = std::move(function);
}

}  // namespace

// ---- Settings link ----------------------------------------------------------------------------------------

NOrvendelSettingsLink::NOrvendelSettingsLink(NOrvendelAudioEffectPlugin& owner)
    : NSettingsPluginLink(owner, owner.MultiBand(), owner.Configuration()), product(owner) {}

NString NOrvendelSettingsLink::ExchangeAddress() { return product.Presets().Plugin.ExchangeId; }

void NOrvendelSettingsLink::SetExchangeAddress(const NString& address) {
    product.Presets().Plugin.ExchangeId = address;
}

void NOrvendelSettingsLink::ExchangeNow(const NString& address, NControl* parent) {
    const NSettingsDialogs& dialogs = SettingsDialogs();
    int32_t added = 0;
    try {
        added = product.Presets().Plugin.ExchangeOnline(address, parent);
    } catch (const NException& e) {
        dialogs.showError(e.Message(), parent);
        return;
    }
    if (added > 0) {
        NFormatter text(TranslateText(NString("{0} presets have been added.")));
        text.AddInteger(added);
        dialogs.showInformation(text.GetResult(), nullptr);
    } else {
        dialogs.showInformation(TranslateText(NString("There are no new presets available. Note that presets are "
                                                      "managed by our administrators and this is done usually "
                                                      "once a week.")),
                                parent);
    }
}

void NOrvendelSettingsLink::UpdateChannelModeButton() { product.UpdateChannelModeButton(); }

void NOrvendelSettingsLink::ChangePreset() { product.OnChangePreset(); }

NControl* NOrvendelSettingsLink::EditorWindow() { return GetPluginEditor(product); }

// ---- GUI link -----------------------------------------------------------------------------------------------

NOrvendelGUILink::NOrvendelGUILink(NOrvendelAudioEffectPlugin& owner) : product(owner), relay(&owner) {}

void NOrvendelGUILink::DeliverLearned() noexcept {
    NCatchAll("NOrvendelGUILink::Deliver", [&] { relay.Deliver(); });
}

void NOrvendelGUILink::Deliver() noexcept {
    DeliverLearned();
    if (initialised_.exchange(false, std::memory_order_acq_rel)) product.InitProcessingGUI();
    if (const int32_t step = pendingStep_.exchange(0, std::memory_order_acq_rel); step != 0)
        NCatchAll("NOrvendelGUILink::PresetStepRequested", [&] { product.Presets().StepNow(step); });
    if (metersInvalid_.exchange(false, std::memory_order_acq_rel) && product.MetersShown())
        NCatchAll("NOrvendelGUILink::InvalidateMeters", [&] { product.MultiBand().UpdateMeterDisplay(); });
}

// ---- The links ----------------------------------------------------------------------------------------------

NOrvendelEditorLinks::NOrvendelEditorLinks(NOrvendelAudioEffectPlugin& owner)
    : product(owner),
      settings(owner),
      gui(owner),
      notifications(&owner),
      globalValues(owner),
      learnMenus(&owner),
      modulatorsMenu(owner) {
    notifications.refreshSyncPanels = &NOrvendelEditorLinksRedrawSyncPanels;
    notifications.actualiseMultiParameterEditors = &NOrvendelEditorLinksRefreshMultiParameterEditors;
    notifications.refreshMultiParameterControls = &NOrvendelEditorLinksRefreshMultiParameter;
    modulatorsMenu.showModulatorPresets = [this](NControl* editorWindow) {
        product.Presets().Modulators.OpenPresetWindow(editorWindow);
    };
    product.SetLearnLink(&gui);
}

NOrvendelEditorLinks::~NOrvendelEditorLinks() {
    product.SetLearnLink(nullptr);
    ForgetEditor();
}

void NOrvendelGlobalValueNotices::OnGlobalParameterChange(NOnNotifyParams* params) {
    auto* parameter = dynamic_cast<ParameterBaseCustom*>(params != nullptr ? params->object : nullptr);
    NOrvendelEditorParts* parts = product.EditorParts();
    if (parameter == nullptr || parameter->description == nullptr || parts == nullptr || !parts->multiBand) return;
    parts->multiBand->ShowMasterValue(*parameter->description);
}

void NOrvendelGlobalValueNotices::InvalidateBandGraph(NOnNotifyParams*) {
    NOrvendelEditorParts* parts = product.EditorParts();
    if (parts != nullptr && parts->multiBand) parts->multiBand->InvalidateBandGraph();
}

void NOrvendelEditorLinks::Deliver() noexcept {
    gui.Deliver();
    // Loads on a host or the stepping thread left their editor refreshes for this tick.
    product.DeliverEditorNotices();
    // The switches the host, a state, a preset or a randomisation may have changed.
    NCatchAll("NOrvendelEditorLinks::Deliver", [&] {
        ShowAdapterBypass(product);
        if (modulatorSlots != nullptr) modulatorSlots->ShowModulatorSwitches();
    });
    if (!rebuildPending) return;
    rebuildPending = false;
    NCatchAll("NOrvendelEditorLinks::RebuildEditor", [&] {
        product.RebuildEditor();
        if (!product.IsEditorOpen()) return;
        product.SetGUILink(&gui);
        // The link sizes caption buttons the bars were made from: the style makes them again from the lists.
        if (NControl* root = GetPluginEditor(product)) {
            root->DetachStyleState();
            root->UpdateLayout();
            root->Refresh();
        }
    });
}

void NOrvendelEditorLinks::EditorOpened(bool open) noexcept {
    if (open) {
        product.SetGUILink(&gui);
        // Processing initialised while the editor was hidden had no GUI link to tell: the GUI part runs
        // at the next tick all the same.
        gui.ProcessingInitialised();
        return;
    }
    product.SetGUILink(nullptr);
    NCatchAll("NOrvendelEditorLinks::EditorOpened", [&] {
        if (NModulatorEditorSlots* slots = modulatorSlots)
            for (int32_t i = 0; i < NModulatorEditorSlots::Count; ++i)
                if (NControl* window = slots->OpenEditor(i)) NWindow::Close(window, 0);
        if (NMultiParameterControls* controls = multiParameterControls)
            for (int32_t i = 0; i < NMultiParameterControls::Count; ++i) {
                controls->openEditors[i] = nullptr;
                controls->ownedEditors[i].Reset();
            }
        modulatorsMenu.DropMenu();
        product.Presets().Modulators.SetWindow(nullptr, nullptr);
    });
}

void NOrvendelEditorLinks::ForgetEditor() noexcept {
    product.SetGUILink(nullptr);
    modulatorSlots = nullptr;
    multiParameterControls = nullptr;
    modulatorsMenu.DropMenu();
    modulatorsMenu.editorWindow = nullptr;
    product.Presets().Modulators.SetWindow(nullptr, nullptr);
}

void NOrvendelEditorLinks::ConnectMultiParameterControls(NMultiParameterControls& controls) {
    multiParameterControls = &controls;
    controls.showLearnMenu = [this](int32_t index, NControl* sender) {
        learnMenus.ShowMultiParameterMenu(index, sender);
    };
}

void NOrvendelEditorLinks::ConnectActivePresetsPanel(NActivePresetsPanel& panel) {
    panel.assignMultiParameterControllers = [](NAudioEffectPluginToAudioPluginAdapter& adapter) {
        AssignMultiParameterControllers(adapter.controllerSlots, adapter.multiParameters);
    };
}

int32_t NOrvendelEditorLinks::ReadActivePresets() {
    product.activePresets.clear();
    return ReadActivePresetsFile(ActivePresetsFilePath(NString("Quindrel")),
                                 [this](const NString& name, const NString& text) {
                                     product.activePresets.push_back({name, text});
                                 });
}

// ---- Seams ----------------------------------------------------------------------------------------------------

void InstallOrvendelEditorSeams() {
    // Tests call this again after replacing some of the seams; one call at a time.
    static NLock installing;
    NSynchronizerHolder hold(&installing);
    // The header's Morph and random buttons.
    InstallMorphCommands();
    // The modulator and MIDI windows choose parameters with the multiparameter editor's chooser.
    NModulatorEditorHooks& modulatorEditor = GetModulatorEditorHooks();
    if (modulatorEditor.selectParameter == nullptr)
        modulatorEditor.selectParameter = [](NAudioEffectPluginToAudioPluginAdapter& adapter, NControl* owner,
                                             int32_t preselected) {
            return NMultiParameterEditor::parameterChooser(owner, adapter, preselected);
        };
    if (NAudioEffectPluginToAudioPluginAdapter::ControllerEditor::parameterSelector == nullptr)
        NAudioEffectPluginToAudioPluginAdapter::ControllerEditor::parameterSelector =
            [](NControl* owner, NAudioPlugin& plugin, int32_t current) {
                auto* adapter = dynamic_cast<NAudioEffectPluginToAudioPluginAdapter*>(&plugin);
                return adapter != nullptr ? NMultiParameterEditor::parameterChooser(owner, *adapter, current) : -1;
            };
    NOrvendelEditorSeams& seams = OrvendelEditorSeams();
    using Plugin = NOrvendelAudioEffectPlugin;
    NOrvendelEditorLinksFill(seams.setOnlineExchangeAddress, {[](Plugin& plugin, const NString& address) {
                                 plugin.EditorLinks().settings.SetExchangeAddress(address);
                             }});
    NOrvendelEditorLinksFill(seams.onCopySettings,
                             {[](Plugin& plugin) { OnCopySettings(plugin.EditorLinks().settings); }});
    NOrvendelEditorLinksFill(seams.onPasteSettings,
                             {[](Plugin& plugin) { OnPasteSettings(plugin.EditorLinks().settings); }});
    NOrvendelEditorLinksFill(seams.openMIDISettings, {[](Plugin& plugin) { plugin.OpenMIDISettings(); }});
    NOrvendelEditorLinksFill(seams.editStyle, {[](Plugin& plugin) {
                                 if (NStyle* style = NOrvendelEditorLinksStyle(plugin))
                                     OnEditStyle(plugin.EditorLinks().settings, *style);
                             }});
    // The contact form, its boxes and the mail command go over the editor window: the menu has closed when
    // its command runs and is deleted when the next menu is built, so it cannot own a modal window.
    NOrvendelEditorLinksFill(seams.openContactForm, {[](Plugin& plugin) {
                                 NOrvendelSettingsLink& link = plugin.EditorLinks().settings;
                                 OnContactForm(link, link.EditorWindow());
                             }});
    NOrvendelEditorLinksFill(seams.mailSupport, {[](Plugin& plugin) {
                                 NOrvendelSettingsLink& link = plugin.EditorLinks().settings;
                                 OnContactByMail(link, link.EditorWindow());
                             }});
    // Over the editor window, as the contact form: the menu has closed when its command runs.
    NOrvendelEditorLinksFill(seams.sendPreset, {[](Plugin& plugin) {
                                 NOrvendelSettingsLink& link = plugin.EditorLinks().settings;
                                 SendPreset(link, link.EditorWindow());
                             }});
    NOrvendelEditorLinksFill(seams.checkForUpdates,
                             {[](Plugin& plugin) { RunUpdateCheck(plugin.EditorLinks().settings.EditorWindow()); }});
    NOrvendelEditorLinksFill(seams.createSettingsWindow, {[](Plugin& plugin, NControl*) -> std::unique_ptr<NControl> {
                                 return std::make_unique<NSettingsWindow>(plugin.EditorLinks().settings);
                             }});
    // Also known as NAudioPlugin::SaveEditorSizeAsDefault.
    NOrvendelEditorLinksFill(seams.saveEditorSizeAsDefault, {[](Plugin& plugin) {
                                 NControl* editor = GetPluginEditor(plugin);
                                 if (editor == nullptr) return;
                                 // The current size: the window system keeps no restored size of a
                                 // maximised window, and an editor in a host's window is never one.
                                 plugin.Configuration().SetDefaultEditorSize(plugin.productName, editor->width,
                                                                             editor->height);
                             }});
    // The rebuild deletes the contents the menu's header belongs to: it waits for the editor's next tick.
    NOrvendelEditorLinksFill(seams.rebuildEditor, {[](Plugin& plugin) { plugin.EditorLinks().rebuildPending = true; }});

    NModulatorButtonHooks& hooks = GetModulatorButtonHooks();
    if (hooks.showLearnMenu == nullptr) hooks.showLearnMenu = &NOrvendelEditorLinksModulatorLearnMenu;
    if (hooks.showModulatorsMenu == nullptr) hooks.showModulatorsMenu = &NOrvendelEditorLinksModulatorsMenu;
    using ControllerEditor = NAudioEffectPluginToAudioPluginAdapter::ControllerEditor;
    if (ControllerEditor::presetBarBuilder == nullptr)
        ControllerEditor::presetBarBuilder = &NOrvendelEditorLinksControllerPresetBar;
    if (ControllerEditor::learnDelivery == nullptr)
        ControllerEditor::learnDelivery = [](NAudioEffectPluginToAudioPluginAdapter& adapter) {
            if (auto* plugin = dynamic_cast<NOrvendelAudioEffectPlugin*>(&adapter))
                plugin->EditorLinks().gui.DeliverLearned();
        };
}

// ---- The plug-in's editor notices ------------------------------------------------------------------------------

void NOrvendelAudioEffectPlugin::SetEditorOpen(bool open) {
    NAudioEffectPluginToAudioPluginAdapter::SetEditorOpen(open);
    editorLinks_.EditorOpened(open);
}

void NOrvendelAudioEffectPlugin::LoadActivePresetsFile(bool noDefaultSettings) {
    // The multiparameter controls and the shown page are the editor's, which does not exist yet: the
    // editor made later applies the edit flag.
    if (noDefaultSettings) activePresetEdit = false;
    editorLinks_.ReadActivePresets();
    if (!noDefaultSettings) return;
    currentActivePreset = 0;
    NCatchAll("LoadActivePreset", [&] {
        LoadActivePresetSettings(*this, 0, [](NAudioEffectPluginToAudioPluginAdapter& adapter) {
            AssignMultiParameterControllers(adapter.controllerSlots, adapter.multiParameters);
        });
    });
}
