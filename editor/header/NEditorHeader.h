#pragma once
// NEditorHeader: the header of a plug-in's editor window and the two menus it opens. Build puts the title,
// the editor's help, the caption buttons "random", "ChannelMode" and "settings" and the right-hand column
// (upsampling switcher, "AGC", the slot selector "presets" A to H, "AH", "Morph", "copy", "paste") into the
// window. The "settings" button opens the main menu (MixerModeMenu), "ChannelMode" the channel-mode menu;
// each choice runs when its menu closes.
//
// The header is attached to the editor window (AttachTo) and dies with it, taking its menus and the
// settings window along; the plug-in keeps only a pointer that it forgets when its editor goes. Work that
// other parts of the editor carry out arrives through the functions of NEditorHeaderBindings and
// NEditorMainMenuCommands: an empty one does nothing.
//
// GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"

class NAudioPlugin;
struct NOnClickParams;
class NButton;
class NCaptionButton;
class NControl;
class NMenu;
class NPanel;
class NSelector;
class NSwitcher;
class NValue;

// What the header's controls are bound to, and the handlers of its buttons.
struct NEditorHeaderBindings {
    NString productName;  // the title's name
    NString version;      // shown after the name in normal weight
    // The documentation text stored for a key ("FChannelMode", ...); empty: no help.
    std::function<NString(const NString& key)> documentation;
    // The rich-text description of channel mode 0..7 for the channel-mode menu.
    std::function<NString(int32_t mode)> channelModeDescription;
    // Whether the "Surround" mode may be chosen.
    std::function<bool()> surroundEnabled;
    NValue* upsampling = nullptr;  // the switcher's value; not owned
    bool* agc = nullptr;           // the "AGC" button's state
    std::function<void()> onUpsamplingChange;
    std::function<void()> onAGCChange;
    // The slot selector's choice (0 "A" .. 7 "H"), and the slot shown when the header is built.
    std::function<void(int32_t slot)> onChangePreset;
    int32_t activePresetSlot = 0;
    // The slot "A/B" returns to; below 0: none ("B" then).
    std::function<int32_t()> previousActivePresetSlot;
    std::function<void()> onRandom;
    std::function<void()> onMorph;
    std::function<void()> onCopySettings;
    std::function<void()> onPasteSettings;
};

// The commands of the main menu, by entry id; an empty one does nothing.
struct NEditorMainMenuCommands {
    NString webSiteHost;                                      // "Home" and "Audio tutorials" open pages there
    NString supportAddress;                                   // named in "Mail support"
    std::function<void()> openMIDISettings;                   // 0
    std::function<void()> editStyle;                          // 1
    std::function<void(const NString& address)> openWebPage;  // 10, 13
    std::function<void()> openContactForm;                    // 11
    std::function<void()> mailSupport;                        // 12
    std::function<void()> sendPreset;                         // 14
    std::function<void()> checkForUpdates;                    // 15
    std::function<std::unique_ptr<NControl>(NControl* editor)> createSettingsWindow;  // 20
    std::function<void()> onSettingsWindowClosed;
    std::function<void()> saveEditorSizeAsDefault;    // 21
    std::function<void()> setDefaultSettings;         // 22
    std::function<int32_t()> editorMode;              // marks 30..32
    std::function<void(int32_t mode)> setEditorMode;  // 30..32: store the mode
    std::function<void()> rebuildEditor;              // after the mode was stored
    // The boxes the commands show (tests replace them); empty: the message dialogs.
    std::function<void(const NString& text, NControl* parent)> showInformation;
    std::function<void(const NString& text, NControl* parent)> showError;
};

class NEditorHeader : public NEventTarget {
public:
    // One entry of the main menu as it was built.
    struct MenuEntry {
        NString caption;   // translated
        NString info;      // translated
        int32_t icon = 0;  // NStdIcon
        int64_t id = -1;   // -1: a separator
    };

    NEditorHeader(NAudioPlugin& plugin, NEditorHeaderBindings bindings, NEditorMainMenuCommands commands);
    // Deletes the menus and the settings window.
    ~NEditorHeader() override;
    NEditorHeader(const NEditorHeader&) = delete;
    NEditorHeader& operator=(const NEditorHeader&) = delete;

    // Makes the header window's: it is deleted with the window's data table. Answers the header.
    static NEditorHeader* AttachTo(NControl* window, std::unique_ptr<NEditorHeader> header);
    // The header attached to window, or null.
    static NEditorHeader* Of(const NControl* window);

    // Builds the header into the editor window (see the file comment) and shows the current channel mode.
    void Build(NControl* window);

    // ---- Main menu -------------------------------------------------------------------------------------
    // A new menu in place of the previous one, shown for the editor window; the command runs when it
    // closes. 0 after an NException (shown in an error box), else 1.
    int32_t ShowMainMenu();
    // Runs the command of the entry id (-1 and unknown ids: nothing). An NException is shown in an error
    // box.
    void RunMainMenuCommand(int64_t id);

    // ---- Channel-mode menu -----------------------------------------------------------------------------
    // A new menu ("ChannelModeMenu") in place of the previous one: one entry per channel mode whose
    // channel count lies in 1..8, "Surround" not selectable unless surround is enabled. 1 when shown.
    int32_t ShowChannelModeMenu();
    // v below 0: nothing; else the plug-in's channel mode becomes v (which re-initialises processing) and
    // the button follows.
    // Also known as OnChannelModeMenuChoice, OnChannelModeMenu and OnChannelModeSelector (v: the chosen item's
    // value, the selector's).
    void ChooseChannelMode(int64_t v);
    // The "ChannelMode" button shows the current mode's short name (replaced only when it differs other
    // than in case).
    // Also known as OnChannelModeCaption.
    void UpdateChannelModeButton();

    // ---- What was built (owned by the window's tree, or by the header for the menus) -------------------
    NControl* window = nullptr;
    NCaptionButton* channelModeButton = nullptr;
    NCaptionButton* settingsButton = nullptr;
    NCaptionButton* randomButton = nullptr;
    NPanel* container = nullptr;
    NSwitcher* upsamplingSwitcher = nullptr;
    NButton* agcButton = nullptr;
    NSelector* presetsSelector = nullptr;
    NButton* abButton = nullptr;
    NButton* morphButton = nullptr;
    NButton* copyButton = nullptr;
    NButton* pasteButton = nullptr;
    // The slot the selector is bound to.
    int32_t activePresetSlot = 0;
    std::unique_ptr<NMenu> mainMenu;
    NList<MenuEntry> mainMenuEntries;
    std::unique_ptr<NMenu> channelModeMenu;
    // The settings window of the last command 20; kept (hidden) after it closes until the next one.
    std::unique_ptr<NControl> settingsWindow;

private:
    // The menu's choice runs after the menu has finished closing: a command may delete the window, this
    // header and the menu with it (the editor-mode rebuild).
    void OnMainMenuClosed(NOnNotifyParams* params);
    void OnMainMenuChoice(NOnItemParams<int64_t>* params);
    void OnChannelModeMenuClosed(NOnNotifyParams* params);
    void OnSettingsWindowClosed(NOnNotifyParams* params);
    void OnCaptionButton(NOnItemParams<NCaptionButton*>* params);
    void OnButton(NOnClickParams* params);
    void OnValueChanged(NOnNotifyParams* params);
    // The A/B button: back to the slot used before (B when there was none). Also known as
    // NOrvendelAudioEffectPlugin::OnABButton.
    void OnAB();
    void ShowInformation(const NString& text);
    void ShowError(const NString& text);
    NString Documentation(const char* key) const;
    void AddMainMenuEntry(const char* caption, const NString& info, int32_t icon, int64_t id);

    NAudioPlugin& plugin_;
    NEditorHeaderBindings bindings_;
    NEditorMainMenuCommands commands_;
    NEvent<NOnItemParams<int64_t>> mainMenuChoice_;
};
