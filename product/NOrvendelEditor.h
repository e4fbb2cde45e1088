#pragma once
// The product's editor contents: what NOrvendelAudioEffectPlugin::BuildEditorContents builds around the
// multiband contents, and the work its header and main menu hand to other parts of the editor. Those parts
// install their functions here once, before the first editor opens (GUI thread); an empty function leaves
// its command without effect.

#include <functional>
#include <memory>

#include "core/text/NString.h"

class NControl;
class NOrvendelAudioEffectPlugin;

struct NOrvendelEditorSeams {
    using Action = std::function<void(NOrvendelAudioEffectPlugin& plugin)>;

    // The multiband contents, built into the editor window before the header.
    std::function<void(NOrvendelAudioEffectPlugin& plugin, NControl* window)> buildMultiBandContents;
    // The documentation text stored for a key; empty: the module's documentation files.
    std::function<NString(const NString& key)> documentation;
    // Gives the plug-in's preset manager the address of the online preset exchange.
    std::function<void(NOrvendelAudioEffectPlugin& plugin, const NString& address)> setOnlineExchangeAddress;

    // Header buttons.
    Action onRandom;
    Action onMorph;
    Action onCopySettings;
    Action onPasteSettings;

    // Main menu.
    Action openMIDISettings;
    Action editStyle;
    Action openContactForm;
    Action mailSupport;
    Action checkForUpdates;
    std::function<std::unique_ptr<NControl>(NOrvendelAudioEffectPlugin& plugin, NControl* editor)> createSettingsWindow;
    Action saveEditorSizeAsDefault;
    Action rebuildEditor;
    // Web pages; empty: the browser (NFile::ExecuteWWW).
    std::function<void(const NString& address)> openWebPage;
    // Message boxes of the menu's commands; empty: the message dialogs.
    std::function<void(const NString& text, NControl* parent)> showInformation;
    std::function<void(const NString& text, NControl* parent)> showError;
};

// The process's seams.
NOrvendelEditorSeams& OrvendelEditorSeams();

// The maker's web site, its support address and the online preset exchange script there.
extern const char* const OrvendelWebSiteHost;
extern const char* const OrvendelSupportAddress;
extern const char* const OrvendelOnlineExchangeAddress;
