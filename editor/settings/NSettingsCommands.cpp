#include "editor/settings/NSettingsCommands.h"

#include "core/NException.h"
#include "core/files/NPath.h"
#include "editor/settings/NSettingsPluginLink.h"
#include "streams/net/NWebForm.h"
#include "editor/settings/NSettingsWindow.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/style/NStyle.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/NPluginConfiguration.h"
#include "streams/NStorage.h"
#include "editor/settings/NChannelModeHelp.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"

NStyleConfigurationSaver& StyleConfigurationSaver() {
    static NStyleConfigurationSaver saver = nullptr;
    return saver;
}

void OnEditStyle(NSettingsPluginLink& link, NStyle& style) {
    NCatchAll("NSpecialEventTarget::OnEditStyle", [&] {
        NControl* editor = link.EditorWindow();
        // Stored whatever the window answers: a cancelled window still leaves the style as it shows it.
        style.ShowConfiguration(editor);
        if (NStyleConfigurationSaver saver = StyleConfigurationSaver())
            saver(style, CombinePaths(link.configuration.GetOwnDataPath(), NString("Style.cfg")));
        // The new style may need another frame size; width and height stay the expanded size while the
        // window is collapsed.
        if (editor != nullptr && editor->width > 0 && editor->height > 0)
            if (NAudioPluginAdapter* host = link.plugin.Adapter())
                host->ChangeEditorSize(editor->width, editor->height);
    });
}

void OnCopySettings(NSettingsPluginLink& link) {
    NCatchAll("NOrvendelAudioEffectPlugin::OnCopySettings", [&] {
        NXMLItem settings{NString(SettingsClipboardName)};
        link.plugin.StoreSettings(NStorage{true, &settings});
        NXMLItem::SaveToClipboard(RegisterClipboardFormatName(NString(SettingsClipboardName)), settings);
    });
}

void OnPasteSettings(NSettingsPluginLink& link) {
    NCatchAll("NOrvendelAudioEffectPlugin::OnPasteSettings", [&] {
        // Unnamed until a document is read into it, so that data without markup is told apart.
        NXMLItem settings;
        NXMLItem::LoadFromClipboard(RegisterClipboardFormatName(NString(SettingsClipboardName)), settings);
        // Anything else under the format (no markup, another document) is no settings document: reading it
        // would put every setting back to its default.
        if (settings.name != NString(SettingsClipboardName)) return;
        link.plugin.StoreSettings(NStorage{false, &settings});
    });
}

void OnActivePresetSelect(NSettingsPluginLink& link) { link.ChangePreset(); }

// ---- The settings window's configuration writers -----------------------------------------------------------

void NSettingsWindow::OnOnlinePresetExchange(NOnNotifyParams*) {
    const bool on = onlineExchangeBox != nullptr && onlineExchangeBox->GetState() == 1;
    // A failed save leaves the address as it was and passes on to the event dispatch.
    link.configuration.SetOnlinePresetExchange(on);
    link.SetExchangeAddress(on ? WebFormSettings().presetExchangeAddress : NString());
}

void NSettingsWindow::OnAutomationCompatibilityMode(NOnNotifyParams*) {
    const bool on = automationCompatibilityBox != nullptr && automationCompatibilityBox->GetState() == 1;
    link.plugin.automationCompatibility = on;
    try {
        link.configuration.SetAutomationCompatibilityMode(on ? 1 : 0);
        SettingsDialogs().showInformation(
            TranslateText(NString(
                "The automation compatibility mode has been changed. You need to restart the plugin in order for "
                "the settings to change effect. Note that this setting should be disabled only if your host does "
                "not select correct parameters after updating the plugin.")),
            this);
    } catch (const NException& e) {
        SettingsDialogs().showError(e.Message(), this);
    }
}

void NSettingsWindow::OnSurroundActivated(NOnNotifyParams*) {
    link.configuration.SetSurroundEnabled(surroundBox != nullptr && surroundBox->GetState() == 1);
    SettingsDialogs().showInformation(
        TranslateText(NString("Please restart your host for the settings to take effect. You may also need to make "
                              "your host rescan the plugins.")),
        nullptr);
}

void NSettingsWindow::OnDefaultBandCount(NOnNotifyParams*) {
    try {
        link.configuration.SetDefaultBandCount(defaultBandCount);
    } catch (const NException& e) {
        SettingsDialogs().showError(e.Message(), this);
    }
}
