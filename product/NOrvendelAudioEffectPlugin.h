#pragma once
// NOrvendelAudioEffectPlugin: the multiband ring modulator as the one plug-in object the host adapters
// create. It is an effect adapter (modulators, multiparameters, controller slots, preset triggers,
// meters) without an effect of its own: it owns the multiband layer (six band effects behind a
// crossover), routes processing, latency and the settings store through it and answers its
// NMultiBandPluginLink calls (through a small member, so that the link stays near the object's start
// whatever the size of the adapter's arrays); it fixes the product's choices (editor mode, no song-position advance between
// sub-blocks, copies of in-place inputs, upsampling 1x to 16x), keeps the eight preset slots A to H,
// answers MIDI program changes and saves its own keys with the plug-in state.
//
// Threads: construction and Initialize run on the thread that creates the plug-in; Store on the
// thread that saves or restores the host state; ProcessAudio and ProcessProgramChange on the audio
// thread, which only records the requested slot. The switch itself (a settings store, which allocates
// and takes the plug-in's locks) runs in OnChangePreset, on the plug-in's own preset-switch thread
// (started by Initialize, a look every 50 ms) or on the GUI thread; one lock keeps it apart from
// Store. Host changes of the layout parameters come on any thread, the audio thread included (inside
// the block or between a block's parameter segments): levels reach the next block without a lock; a
// band limit is designed at once unless the caller is the thread that ran the last block, whose
// change the preset-switch thread designs at its next look.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/text/NString.h"
#include "core/threads/NLock.h"
#include "core/threads/NThread.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/parameters/NHostParameters.h"
#include "plugin/NPlugin.h"
#include "plugin/NPluginConfiguration.h"
#include "presets/NAdapterPresets.h"
#include "product/editor/NOrvendelEditorLinks.h"
#include "product/NPresetSlots.h"
#include "values/NValueNumber.h"

class NControl;
class NABCDEditor;
class NEditorHeader;
class NSettingsWindow;
class NOrvendelEditorParts;

class NOrvendelAudioEffectPlugin : public NAudioEffectPluginToAudioPluginAdapter {
public:
    static constexpr int32_t BandCount = NAudioEffectPluginToAudioPluginMultiBandAdapter::MaxBands;

    // The configuration of the library's module (named "Orvendel Quindrel" when there is none yet).
    NOrvendelAudioEffectPlugin();
    // The given configuration files (tests keep them in a folder of their own).
    explicit NOrvendelAudioEffectPlugin(const NPluginConfiguration& configuration);
    ~NOrvendelAudioEffectPlugin() override;
    NOrvendelAudioEffectPlugin(const NOrvendelAudioEffectPlugin&) = delete;
    NOrvendelAudioEffectPlugin& operator=(const NOrvendelAudioEffectPlugin&) = delete;

    // Builds the bands (six effects through the interface function), the host channel names, the
    // host parameters in their fixed order, applies the stored default settings and fills all eight
    // preset slots with the resulting settings. False when the plug-in could not be completed (no
    // band effects): the caller must not hand it to a host. Never throws.
    // Also known as NOrvendelAudioEffectPlugin::CreatePlugin.
    bool Initialize(const NString& productName, const NString& makerName, NPluginInterfaceFunction function,
                    int32_t editorMinimalWidth, int32_t editorMinimalHeight);

    // ---- NAudioPlugin ----
    // Passes the event to the band effects' MIDI receivers on its channel and requests the preset slot
    // program modulo 8. Audio thread: allocates nothing, waits for nothing.
    void ProcessProgramChange(int32_t offset, double time, uint8_t channel, uint8_t program) override;
    // "upsampling", "hqupsampling" (default 1), "AGC", "PresetIndex", "Preset0" .. "Preset7" but the
    // current slot, then the adapter's state (through StoreSettings). Never throws; a failed load keeps
    // what was read.
    void Store(const NStorage& storage) override;
    // One sub-block: the adapter's preparation (modulators, multiparameters, input meters), the bands,
    // the output meters. Never throws.
    void Process(float** inputs, float** outputs, int32_t count) override;
    void ProcessBypassed(float* samples, int32_t count, bool routed) override;
    // The parameter smoothing moved values: every band effect applies its parameters before its next
    // block.
    void ApplyParameterChanges() override;
    // Notes the block's thread (see OnBlockThread).
    void BeforeProcessAudio(float** inputs, float** outputs, int32_t count, bool replacing) override;
    // The adapter's meters, then the band meters take their values.
    void AfterHostBlock() override;
    // Switches to a requested preset slot (see OnChangePreset); while the editor exists, the selected
    // band's effect then refreshes its editor and, while the meters are shown, the meter set its
    // display.
    void ProcessUpdate() override;
    int32_t GetLatency() override { return multiBand_.GetLatency(); }
    int32_t GetTailSize() override { return multiBand_.GetTailSize(); }
    void ApplyParameters() override { multiBand_.ApplyEffectParameters(); }
    // Band parameters of bands beyond the band count are not in use.
    bool IsParameterAvailable(int32_t index) override;

    // ---- Effect adapter ----
    // The adapter's part, then the multiband layer and the editor's meter set prepared for the
    // processed channels and the processing rate.
    void InitProcessing_LockedPart() override;
    // The smallest block limit the effects of the bands in use declare, at least 1.
    bool TakeEffectBlockLimit() override;
    // Every multiband setting and each band's effect settings, with the adapter's standard settings
    // inside; reading re-initialises.
    void StoreSettings(const NStorage& storage) override;
    // Takes the bands' block limits again (an effect's host asks for it). Answers 1.
    int64_t UpdateProcessingLimit() override;
    // Reads a preset through StoreSettings and sends every parameter to the host, keeping DryWet0 and
    // DryWet100 as they were. True.
    bool LoadPresetSettings(NXMLItem& preset) override;
    // GUI thread: every band effect's GUI-side initialisation, the meter set's channels and size while
    // the meters are shown, then the adapter's.
    int32_t InitProcessingGUI() override;
    // GUI thread, after a state was read while the editor exists: the active presets panel applies the
    // edit flag and its selector shows the current index.
    void ActualiseActivePresetsAfterLoading() override;
    // The adapter's references into the editor, the band panels (each dropping its parameter controls
    // first), the band meters and the meter set are dropped.
    void BeforeEditorDeletion() noexcept override;

    // ---- Editor ----
    // The editor root of this plug-in (product/editor/NCustomEditor.h).
    class NCustomEditor;
    // The process's GUI root, made by the GUI start-up for the library's module.
    bool InitializeNWindows() override;
    // A new NCustomEditor for this plug-in.
    NEditor* CreateEditorRoot(NControl* parent, const NString& id) override;
    // The product's editor contents (BuildEditorContents) into the editor root. An NException ends it
    // silently, any other failure after a report ("Main CreateEditorContents"); 0 then, else 1.
    int32_t CreateEditorContents() override;
    // "TabletMode" and "DefaultSize" of the plug-in's configuration.
    void IsTabletMode() override { configuration_.IsTabletMode(); }
    void GetDefaultEditorSize(int32_t& width, int32_t& height) override {
        configuration_.GetDefaultEditorSize(productName, width, height);
    }

    // ---- Editor notices ----
    // A parameter the user changed in the editor (index, value 0..1): the host and the learning
    // modulators and multiparameters hear of it. With Link on, or Alt held in the editor, a parameter
    // of a band effect ("Band d ..." with d a band in use) takes every other band's parameter of that
    // identifier along (each reported the same way), and the band effects apply their parameters. GUI
    // thread; never throws.
    void ReportParameterChange(int32_t index, double value) override;
    // The editor's upsampling choice changed: the factor is applied (re-initialising processing when
    // it changes) and the editor repainted. Never throws.
    // Also known as NSpecialEventTarget::OnUpsamplingChange.
    void OnUpsamplingChange();
    // The editor's AGC switch changed: processing is re-initialised. Never throws.
    // Also known as NSpecialEventTarget::OnAGCChange.
    void OnAGCChange();

    // ---- What the multiband layer asks of the plug-in ----
    // The adapter's standard settings (modulators, controller slots, multiparameters, active presets)
    // inside the multiband store.
    void StoreStandardSettings(const NStorage& storage) {
        NAudioEffectPluginToAudioPluginAdapter::StoreStandardSettings(storage);
    }
    // Reading re-initialises processing; saving does not, since a host that saves during playback (every
    // autosave) would reset the crossover and band filters, an audible break.
    void AfterStoreSettings(const NStorage& storage);
    // A key of the global configuration, the default when it is missing or the file cannot be read.
    NString GlobalConfigurationValue(const NString& key, const NString& defaultValue);
    // Once, while the plug-in is made, right after the stored default settings: the product's active presets
    // file fills the list (a missing or damaged file leaves what was read). When no default settings were
    // applied, the edit flag is cleared and entry 0 becomes current and is loaded (nothing for an empty list;
    // a damaged entry keeps what it applied). Never throws.
    // Also known as NAudioEffectPluginToAudioPluginAdapter::LoadActivePresetsFile.
    void LoadActivePresetsFile(bool noDefaultSettings);

    // ---- Preset slots ----
    // Switches to the requested slot when it differs from the current one: the live settings go into
    // the current slot, the requested slot's settings become live and the host hears of every
    // parameter: at once when notifyNow is set (the GUI thread), else at the editor's next update on
    // the GUI thread (ProcessUpdate). True when it switched. Not on the audio thread; never throws.
    // The preset-switch thread calls it with notifyNow clear when a request is pending, with or
    // without an editor.
    bool OnChangePreset(bool notifyNow = true);
    // Asks for slot i (the editor's slot selector); any thread.
    void RequestPreset(int32_t i) noexcept { presetSlots_.Request(i); }
    NPresetSlots& PresetSlots() noexcept { return presetSlots_; }
    // The live settings into the current slot (the Morph command's start). Raises NException.
    void RefreshCurrentPresetSlot();
    // A copy of slot i's (0..7) settings.
    void CopyPresetSlot(int32_t i, NXMLItem& into);
    // Slot i (0..7) becomes current and requested without storing or loading a slot; the open
    // editor's slot selector shows it.
    void MovePresetSlot(int32_t i);
    // The open editor's slot selector shows the current slot (GUI thread; nothing without an editor).
    void ShowCurrentPresetSlot();
    // The header's Morph and random buttons (NOrvendelMorphCommands.cpp; GUI thread; never throw).
    void OnPresetMorph() noexcept;
    void OnRandomButton() noexcept;
    // The Morph command's window: the editor library's, which knows the plug-in only as an effect adapter.
    using ABCDEditor = NABCDEditor;
    // The settings before the last click of the header's random button, and whether a Shift-click may
    // still put them back.
    NXMLItem randomSnapshot{NString("Settings")};
    bool randomSnapshotSet = false;
    std::vector<double> randomParameterSnapshot;
    // The preset managers of the whole plug-in and of its modulators, for as long as the plug-in lives.
    NAdapterPresets& Presets() noexcept { return presets_; }

    // ---- Randomisation and automatic gain (NOrvendelRandom.cpp; GUI thread) ----
    // The multiband forms: the band layout stays usable (limits in order, neutral band gains and
    // panoramas) and random modulation may drive the band limits, gains or panoramas.
    // k = a draw modulo 6: 0 all modulators off, 1 RandomizeModulators, 2..5 a random band modulation
    // (a band-limit one in three cases out of four).
    void GenerateRandomModulators() override;
    // The crossover redesign of the preset thread reads the band layout's records under the settings
    // lock: randomising them holds it.
    NSynchronizer* RandomParametersLock() noexcept override { return multiBand_.SettingsLock(); }
    void GenerateRandomSettings(double amount) override;
    // Each band's effect mixes its band presets (a further special randomisation unless a draw modulo
    // their count is 0), or takes fully random parameters without them; then random modulators.
    // Answers 65536.
    int32_t GenerateRandomSettingsSmart() override;
    // Every modulator off, then modulators 1 to 4 take the band limits (type 0: each in its own interval;
    // 1: in wider, possibly overlapping ones), the band gains (2) or the band panoramas (3) as targets
    // until every candidate has a modulator. A type outside 0..3 changes nothing.
    void GenerateRandomBandModulation(int32_t type) override;
    // The "Auto" button with the click's modifier keys (NSystemEvent bits). Ctrl+Alt+Shift:
    // RunAutoGainOverPresets. Else with the automatic gain compensation on, the output gain is corrected
    // at once; with it off it is switched on for autoGainMeasureMs of measuring (the GUI's wait cursor shown
    // meanwhile), corrected and switched off again. The editor is refreshed. Failures end it silently (NException) or after a report.
    void OnAutoGain(uint8_t modifiers) noexcept;
    // Every preset of the whole plug-in's file in turn: loaded, measured for autoGainPresetMs, its output
    // gain corrected and written back, under a progress window ("Processing presets") whose Cancel stops
    // before the next preset. An NException ends the run with an error box; the presets done keep their
    // correction. The compensation stays on afterwards.
    void RunAutoGainOverPresets();
    // Adds 20 log10(the compensation's current gain) dB to the output gain, clamped to its range. A gain
    // that is not finite or not above 0 (nothing measured yet) changes nothing. Answers the output gain.
    double CorrectOutputGainFromAGC();
    // How the GUI thread waits while the audio thread measures (tests process blocks here instead).
    std::function<void(int32_t ms)> autoGainWait;
    int32_t autoGainMeasureMs = 4000;
    int32_t autoGainPresetMs = 5000;
    // The compensation's window while presets are processed, in seconds.
    double autoGainPresetWindow = 3.0;

    // The upsampling factor value ("1x" .. "16x") applied to the plug-in; the editor's upsampling control
    // and channel-mode caption follow (on another thread than the editor's, at its next tick).
    void UpdateUpsamplingFactor();

    NAudioEffectPluginToAudioPluginMultiBandAdapter& MultiBand() noexcept { return multiBand_; }
    // The parameter panel of band b's effect, installed by the editor (GUI thread; null removes).
    void SetBandPanel(int32_t band, NParameterPanelView* panel) noexcept {
        if (band >= 0 && band < BandCount) bandPanels_[band] = panel;
    }
    const NPluginConfiguration& Configuration() const noexcept { return configuration_; }

    // ---- Editor (NOrvendelEditor.cpp; GUI thread) ----
    // Fills the new, empty editor window: the multiband contents, then the header (title, help, caption
    // buttons, the right-hand column); makes sure the plug-in configuration holds "OnlinePresetExchange"
    // and applies it. Raises NException; catches nothing.
    void BuildEditorContents(NControl* window);
    // The main menu of the "settings" button; its command runs when it closes. 0 after a failure.
    int32_t ShowMainMenu();
    void OnMainMenuCommand(int64_t id);
    // The channel-mode menu of the "ChannelMode" button and its choice (below 0: dismissed).
    int32_t ShowChannelModeMenu();
    void OnChannelModeMenuChoice(int64_t value);
    // The "ChannelMode" button shows the current mode's short name; nothing without an editor.
    void UpdateChannelModeButton();
    // The upsampling control is painted again and the "ChannelMode" button follows; nothing without an
    // editor.
    void UpdateUpsamplingDisplay();
    // The header of the open editor (owned by its window), or null.
    NEditorHeader* EditorHeader() const noexcept { return editorHeader_; }
    // The window of the open editor's header, or null (NOrvendelRandom.cpp).
    NControl* EditorHeaderWindow() const noexcept;
    // The editor's parts the plug-in keeps (product/editor/NOrvendelEditor.h), made by the first editor; null
    // before.
    NOrvendelEditorParts* EditorParts() const noexcept { return editorParts_.get(); }
    // The user edited effect parameter index of band b in its panel (-1: every parameter of the band): reported
    // as its host parameter (ReportParameterChange: the host, learning, Link). Unknown bands and parameters
    // are ignored.
    void OnBandParameterEdited(int32_t band, int32_t index);
    // The user changed the value behind host parameter (a band limit, gain or panorama in the band graph or
    // menu, a master value): every sub-value reported as OnBandParameterEdited does. Null: nothing.
    // Also known as SendParameterRangeAutomation (the range of the host parameter's sub-values).
    void ReportUserChange(NAudioPlugin::AutomationAdapter* parameter);

    // The value behind the editor's upsampling control: 1 to 16, format "{0}x", saved as "upsampling".
    NValueNumber<int, int, 1, 0> upsamplingValue;
    // Read once at initialisation for the editor builder.
    int32_t editorMode = 0;

    // ---- Editor links (NOrvendelEditorLinks.cpp; GUI thread) ----
    // The settings windows of the main menu.
    using SettingsWindow = NSettingsWindow;
    // The settings link, the GUI link and the other connections of the editor, for the plug-in's life.
    NOrvendelEditorLinks& EditorLinks() noexcept { return editorLinks_; }
    // The GUI link goes in while the editor is shown; hidden, the editor drops its modulator and
    // multiparameter windows.
    void SetEditorOpen(bool open) override;

private:
    // The global values and the band gains, limits and panoramas as host parameters whose changes
    // reach the multiband layer (see OnLayoutParameterChange).
    ParameterBaseCustom* CreateBandParameter(NParameterInfo& description);
    ParameterBaseCustom* CreateGlobalValueParameter(NBoundParameterInfo& description);
    // Also known as ApplyBandParameterChange (for the band parameters).
    static void OnLayoutParameterChange(void* target, void* parameter, const NOnNotifyParams& params);
    // True on the thread that ran the last block: the host's audio thread, which also applies
    // parameter changes between and before its blocks.
    bool OnBlockThread() const noexcept;
    // The live settings into the item, or the item's into the live settings.
    void StoreLiveSettings(NXMLItem& item, bool saving);

    class MultiBandLink final : public NMultiBandPluginLink {
    public:
        explicit MultiBandLink(NOrvendelAudioEffectPlugin& plugin) : plugin_(plugin) {}
        NSynchronizer* EditorLock() override { return plugin_.InitialisationLock(); }
        NSynchronizer* ProcessingLock() override { return plugin_.NAudioPlugin::ProcessingLock(); }
        void SuspendProcessing(bool suspend) noexcept override {
            if (suspend)
                plugin_.Suspend();
            else
                plugin_.Resume();
        }
        void StoreStandardSettings(const NStorage& storage) override { plugin_.StoreStandardSettings(storage); }
        void AfterStoreSettings(const NStorage& storage) override { plugin_.AfterStoreSettings(storage); }
        void RequestNoSmoothing() noexcept override { plugin_.RequestNoSmoothing(); }
        NString GlobalConfigurationValue(const NString& key, const NString& defaultValue) override {
            return plugin_.GlobalConfigurationValue(key, defaultValue);
        }

    private:
        NOrvendelAudioEffectPlugin& plugin_;
    };

    // Applies pending slot requests off the audio thread.
    class PresetSwitchThread final : public NThread {
    public:
        explicit PresetSwitchThread(NOrvendelAudioEffectPlugin& plugin) : plugin_(plugin) {}
        ~PresetSwitchThread() override {
            RequestStop();
            WaitFor(-1);
        }

    protected:
        int32_t Thread() override;

    private:
        NOrvendelAudioEffectPlugin& plugin_;
    };

    NPluginConfiguration configuration_;
    MultiBandLink link_{*this};
    NAudioEffectPluginToAudioPluginMultiBandAdapter multiBand_;
    NPresetSlots presetSlots_;
    // Held by OnChangePreset and Store around the slots; never by the audio thread.
    NLock slotsLock_;
    // A switch made on the preset-switch thread whose parameter values the host has not heard of yet.
    std::atomic<bool> valuesToNotify_{false};
    PresetSwitchThread presetSwitchThread_{*this};
    // The thread of the last block (0 before the first).
    std::atomic<uint32_t> blockThread_{0};
    NEffectParameterIndexMap bandParameterMaps_[BandCount];
    NParameterPanelView* bandPanels_[BandCount] = {};
    NEditorHeader* editorHeader_ = nullptr;  // not owned: the editor window owns it
    // The editor's parts; released by the destructor right after the editor (their windows listen to the
    // preset managers below).
    std::unique_ptr<NOrvendelEditorParts> editorParts_;
    // Its stepping thread loads presets into everything above: the destructor stops it first.
    NAdapterPresets presets_{*this, NString("Quindrel")};
    NOrvendelEditorLinks editorLinks_{*this};
};

// CreatePluginObject (hosts/NPluginObjectFactory.h) is defined beside this class: a new object
// ("Quindrel" by "Orvendel", the ring-modulator effect in every band, editor at least 660 wide),
// initialised; throws NException "Error creating plugin." instead of handing a host a plug-in whose
// bands could not be created.
