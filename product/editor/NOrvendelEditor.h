#pragma once
// The product's editor contents: what NOrvendelAudioEffectPlugin::BuildEditorContents builds around the
// multiband contents, and the work its header and main menu hand to other parts of the editor. Those parts
// install their functions here once, at the product's start-up (InstallProductSeams); an empty function
// leaves its command without effect.

#include <functional>
#include <memory>

#include "core/text/NString.h"
#include "editor/modulators/NModulatorEditorSlots.h"
#include "editor/multiband/NMultiBandEditor.h"
#include "editor/multiparameters/NActivePresetsPanel.h"
#include "editor/multiparameters/NMultiParameterControls.h"

class NControl;
class NOrvendelAudioEffectPlugin;

struct NOrvendelEditorSeams {
    using Action = std::function<void(NOrvendelAudioEffectPlugin& plugin)>;

    // Replaces the multiband contents (NOrvendelEditorParts) built into the editor window before the header;
    // empty: the real contents.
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
    Action sendPreset;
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

// Points the editor's parts at the product's: the ring modulator's shape editors in the band panels, the
// modulator editor's preset bar and editor mode, the adapter's modulator notices, and the editor frame's
// preset buttons, documentation, multiparameter and modulator rows and active presets. Replaces what was
// there. Start-up (InstallProductSeams).
void InstallOrvendelEditorFrameSeams();

// The maker's web site and its support address. The online preset exchange script's address is the
// web-form settings' (WebFormSettings().presetExchangeAddress), on the server of the other form scripts.
extern const char* const OrvendelWebSiteHost;
extern const char* const OrvendelSupportAddress;

// The parts of the product's editor the plug-in keeps: the multiband contents with the plug-in's side of
// them, the modulator row with the modulator editors it opens, the multiparameter row with its editors, the
// active presets panel and the modulators menu. Made at the first editor, kept while the plug-in lives (the
// modulator and multiparameter windows outlive an editor); the contents go with each editor
// (ForgetEditor). GUI thread only.
class NOrvendelEditorParts final : public NMultiBandEditorHost {
public:
    explicit NOrvendelEditorParts(NOrvendelAudioEffectPlugin& plugin);
    ~NOrvendelEditorParts() override;
    NOrvendelEditorParts(const NOrvendelEditorParts&) = delete;
    NOrvendelEditorParts& operator=(const NOrvendelEditorParts&) = delete;

    // The multiband contents into window (its title bar, rows and panels included).
    void Build(NControl* window);
    // The editor is going: the rows and the panel drop their controls, then the contents go (before the
    // window).
    void ForgetEditor() noexcept;

    // ---- NMultiBandEditorHost ----
    NAudioEffectPluginToAudioPluginAdapter* Plugin() override;
    int32_t EditorMode() override;
    int32_t* MinimalEditorWidth() override;
    int32_t* MinimalEditorHeight() override;
    NControl* CreateTitleBarButtons(NControl* window) override;
    void CreateMultiParameterButtons(NControl* parent) override;
    void CreateModulatorButtons(NControl* parent) override;
    void SetBandPanel(int32_t band, NParameterPanelView* panel) override;
    // The "Auto" button: the plug-in's OnAutoGain with the modifier keys held now.
    void AutomaticGainCompensation() override;
    void OnBandParameterEdited(int32_t band, int32_t index) override;
    void SendAutomation(NParameterInfo& record) override;
    void ReportUserChange(NParameterInfo& record) override;
    bool Confirm(const NString& question) override;
    void OnContentsBuilt(NControl* parent) override;
    void RefreshModulationTargets() override;

    NOrvendelAudioEffectPlugin& plugin;
    NModulatorEditorSlots modulatorSlots;
    NMultiParameterControls multiParameterControls;
    NActivePresetsPanel activePresetsPanel;
    std::unique_ptr<NMultiBandEditor> multiBand;
    NControl* window = nullptr;
};
