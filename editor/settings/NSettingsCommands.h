#pragma once
// The plug-in-level commands that keep settings outside the audio parameters: the style command (which
// stores the user's style configuration for every instance), copy and paste of the whole settings through
// the clipboard, the header preset selector's change, and the channel-mode button's text. The settings
// window's four configuration writers are NSettingsWindow members defined beside these. The commands are
// free functions over NSettingsPluginLink; UpdateChannelModeButton itself lives in NEditorHeader.
//
// GUI thread only.

#include <cstdint>

#include "core/text/NString.h"

class NControl;
class NSettingsPluginLink;
class NStyle;

// The clipboard format and root item name of copied settings.
inline constexpr const char* SettingsClipboardName = "NAudioPluginSettings";

// Saves a style's configuration to a file (SaveStyleConfigurationFile of the GUI start-up, which the product
// installs). Null: the style command stores nothing.
using NStyleConfigurationSaver = void (*)(NStyle& style, const NString& path);
NStyleConfigurationSaver& StyleConfigurationSaver();

// The style command: the style's configuration window runs modally over the editor window (its answer is
// not looked at), then its configuration is written to "Style.cfg" in the module's own data folder (also
// after a cancel), and the host is asked to give the editor frame the editor window's (expanded) size. An
// NException ends it silently; another failure is reported as "SYSTEM EXCEPTION!
// NSpecialEventTarget::OnEditStyle" through the debug-message hook.
// Also known as NSpecialEventTarget::OnEditStyle.
void OnEditStyle(NSettingsPluginLink& link, NStyle& style);

// The plug-in's settings (StoreSettings) as an "NAudioPluginSettings" document on the clipboard under the
// format of that name. An NException leaves the clipboard as it was, silently.
void OnCopySettings(NSettingsPluginLink& link);
// The clipboard's "NAudioPluginSettings" document read into the plug-in (StoreSettings). An NException (no
// such data, a damaged document) is dropped silently; the settings stay as far as they were loaded. Data
// whose root is not "NAudioPluginSettings" is left alone.
void OnPasteSettings(NSettingsPluginLink& link);

// The header preset selector's change: the plug-in switches to the requested slot.
// Also known as NOrvendelAudioEffectPlugin::OnActivePresetSelect.
void OnActivePresetSelect(NSettingsPluginLink& link);
