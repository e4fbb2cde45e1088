#pragma once
// NAudioEffectPluginToAudioPluginAdapter: turns one effect (an NAudioEffectPlugin, which only
// processes blocks with its parameters) into the host-facing NAudioPlugin. It owns the effect's host
// object and publishes the effect's parameters, and adds four modulators, four multiparameters, 32
// MIDI controller and 32 note controller slots, a previous/next preset controller, two automatable
// preset triggers, the metering of the editor and the saved state.
//
// Threads. Process, PrepareForProcessing, UpdateOutputMeters, the sub-block limit, the after-block
// step, PrepareForProcessingOnce and the MIDI operations run on the host's audio thread inside
// NAudioPlugin::ProcessAudio, which holds the processing lock; they allocate nothing and never wait
// for the GUI. InitProcessing and Store run on a host thread; they take the editor lock (the plug-in's
// initialisation lock) and then the processing lock, both re-entrant; InitProcessing raises the
// suspend counter first, so blocks arriving meanwhile come out silent instead of waiting.
//
// The GUI does not live in this library. It installs what the model talks to: the meters
// (NAdapterMeter), the editor (NAdapterEditorView), the event dispatcher (NAdapterGUILink: learn
// events, preset steps, processing notices, all queued for the GUI thread) and the preset manager
// (NAdapterPresetStepper). Without them the audio path is complete: learn events are dropped and a
// requested preset step waits for the next host block.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/NException.h"
#include "core/containers/NOwnerPointer.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/NEffectHostingPlugin.h"
#include "plugin/parameters/NHostParameters.h"
#include "plugin/NHostTimeInfo.h"
#include "plugin/parameters/NParameterInfo.h"
#include "plugin/NPlugin.h"
#include "plugin/modulation/controllers/NControllerSlots.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/NModulationHost.h"
#include "plugin/modulation/controllers/NMultiParameter.h"
#include "streams/NStorage.h"

class NButton;
class NCaptionButton;
class NContainer;
class NControl;
class NTracker;

// What the adapter hands an effect's Process: the transport of the sub-block.
struct NProcessingContext {
    NHostTimeInfo time;
};

// One peak meter of the editor (input level, output level or gain reduction). Called on the audio
// thread: queue the values, never wait for the GUI.
class NAdapterMeter {
public:
    // A channel's level over n samples (input meter: the peak magnitude; gain-reduction meter: the
    // channel's gain factor, 1 = no reduction).
    virtual void AddLevel(int32_t channel, double level, int32_t n) = 0;
    // A channel's samples (output meter).
    virtual void AddSamples(int32_t channel, const float* samples, int32_t n) = 0;
    // Once after a host block: the meter takes its new values.
    virtual void TakeValues() = 0;

protected:
    ~NAdapterMeter() = default;
};

// A meter set of the editor as the model sees it: the meters of one panel (the multiband layer's, the
// active-presets panel's). Called on the GUI thread, or on a host thread under the plug-in's editor lock
// (processing initialisation); never on the audio thread.
class NAdapterMeterSet {
public:
    // The plug-in's channel count: every meter takes the channels it can show, the set is repainted.
    virtual void SetChannelCount(int32_t channels) = 0;
    // A new processing rate: every meter takes its level and hold times from it.
    virtual void SetSampleRate(double rate) = 0;
    // Every meter's levels, held peaks and maximum are cleared and the set is repainted whole.
    virtual void ResetMeters() = 0;
    // Every meter shows the channels it was given; the set takes its new minimal size and the control
    // around it is refreshed.
    virtual void ShowChannels() = 0;
    // Every meter moves the levels it was fed into its display; then the set is repainted.
    virtual void UpdateDisplay() = 0;

protected:
    ~NAdapterMeterSet() = default;
};

// The editor as the model sees it. Refresh and Invalidate run on the calling thread.
class NAdapterEditorView {
public:
    // Brings every control in line with the model (after a state was read).
    virtual void Refresh() = 0;
    // Marks the editor for repainting.
    virtual void Invalidate() = 0;
    // Whether Alt is held down now (GUI thread).
    virtual bool AltHeld() = 0;

protected:
    ~NAdapterEditorView() = default;
};

// The library's GUI event dispatcher as the adapter uses it. Every call may come from the audio
// thread: it queues the notice for the GUI thread and returns at once.
class NAdapterGUILink {
public:
    // A MIDI source was seen (MIDI channel 1..16, controller number or source 128, 129, 131).
    virtual void ControllerLearned(int32_t channel, int32_t number) = 0;
    // A note was seen (MIDI channel 1..16, note number).
    virtual void NoteLearned(int32_t channel, int32_t note) = 0;
    // The GUI thread steps the adapter's presets (-1 previous, +1 next) through its preset manager.
    virtual void PresetStepRequested(int32_t step) = 0;
    // Processing was initialised: the GUI thread runs the adapter's InitProcessingGUI.
    virtual void ProcessingInitialised() = 0;
    // The meter area is repainted in full.
    virtual void InvalidateMeters() = 0;

protected:
    ~NAdapterGUILink() = default;
};

// The adapter's preset manager as stepping and the saved state use it.
class NAdapterPresetStepper {
public:
    // Loads the previous (-1) or next (+1) preset. Without a GUI this runs on the audio thread
    // inside the block entry (the processing lock held): it must not wait for the editor lock.
    virtual void StepPreset(int32_t step) = 0;
    virtual int32_t CurrentPresetIndex() = 0;
    virtual void SetCurrentPresetIndex(int32_t index) = 0;
    // GUI thread: mixes the user's presets (the "Randomizer" folders, else the whole file) into the
    // whole plug-in (modulator -1) or into modulator 0..3 and answers the number of presets drawn from
    // (squared for the "Randomizer Multi" folder); 0 when nothing was mixed.
    virtual int32_t GenerateRandomSettingsFromPresets(int32_t /*modulator*/) { return 0; }
    // GUI thread, before the processing lock: reads the modulators' preset file now, so that mixing
    // them under the lock (which the audio thread waits on) reads no file while the answer lives.
    virtual std::shared_ptr<void> ReadModulatorPresetsAhead() { return nullptr; }

protected:
    ~NAdapterPresetStepper() = default;
};

class NAudioEffectPluginToAudioPluginAdapter : public NEffectHostingPlugin, public NModulationHost {
public:
    static constexpr int32_t ModulatorCount = 4;
    static constexpr int32_t MultiParameterCount = NMultiParameter::Count;
    static constexpr int32_t ParameterGroupCount = 8;
    // The version a new adapter writes into its state (7.6.0), and the one a state without
    // "Version" reads as (5.3.0).
    static constexpr int32_t CurrentVersion = 0x070600;
    static constexpr int32_t UnversionedState = 0x050300;
    static constexpr int32_t DefaultMaxLFOBlockSize = 32;
    // The MaxLFOBlockSize a state without the key reads as; it is not written.
    static constexpr int32_t StoredDefaultMaxLFOBlockSize = 256;
    static constexpr int32_t NoSubBlockLimit = 2147483647;
    // The three meters.
    static constexpr int32_t InputMeter = 0;
    static constexpr int32_t OutputMeter = 1;
    static constexpr int32_t GainReductionMeter = 2;

    // The previous/next preset controller: a MIDI source (0..131) that steps through the presets.
    struct PresetController {
        bool enabled = false;
        int32_t controller = 0;  // source number, as the controller slots count them
        int32_t channel = 0;     // 0 = any, else 1..16
        double last = 0.5;
    };
    // The editor window of one modulator; the editor library defines it (this library has no GUI).
    class LFOEditor;

    // Every member at its default. With an interface function the effect is created at once
    // (CreateEffect); without one the adapter runs without an effect until CreateEffect.
    explicit NAudioEffectPluginToAudioPluginAdapter(NPluginInterfaceFunction function = nullptr);
    // Destroys the effect host (and with it the effect) after clearing the host parameters.
    ~NAudioEffectPluginToAudioPluginAdapter() override;
    NAudioEffectPluginToAudioPluginAdapter(const NAudioEffectPluginToAudioPluginAdapter&) = delete;
    NAudioEffectPluginToAudioPluginAdapter& operator=(const NAudioEffectPluginToAudioPluginAdapter&) = delete;

    // Creates the effect through its interface function, registers its parameters and takes its block
    // limit. False (and no effect) when the effect cannot be created; an effect created before is kept.
    bool CreateEffect(NPluginInterfaceFunction function);
    NAudioEffectPluginHost* EffectHost() const noexcept { return effectHost_.Get(); }
    NAudioEffectPlugin* Effect() const noexcept { return effect_; }

    // ---- Set-up (primary operations) ----------------------------------------------------------------
    // Host parameters for the effect's parameters (no group name); hands the effect the processing
    // state and switches the host-time refresh on.
    virtual void RegisterEffectParameters();
    // Called with the editor and processing locks held: the base's initialisation, the held notes,
    // the channel-mode flag, the effect's format and parameters, the modulators and multiparameters.
    virtual void InitProcessing_LockedPart();
    // Work after the locks are released; nothing here.
    virtual void InitProcessing_UnLockedPart() {}
    // GUI thread, after InitProcessing: the effect's GUI side, then InitProcessingActivePresetsGUI.
    virtual int32_t InitProcessingGUI();
    // The effect block limit from the effect's maximum block length, at least 1. True.
    virtual bool TakeEffectBlockLimit();
    // Audio thread, last step of Process: the output and gain-reduction meters.
    virtual void UpdateOutputMeters(float** outputs, int32_t n);
    // The active-presets panel's meters, under the locks of InitProcessing: the metered channels become
    // at most 8 from the first one kept (narrowed to the channels processed now), and the panel's meter
    // set takes their count, the plug-in's rate, and is reset and repainted. GUI thread after it, while
    // the meters are shown: the set shows its channels with its new size.
    virtual void InitProcessingActivePresets();
    virtual void InitProcessingActivePresetsGUI();
    // After a state was read, the active-preset selector follows it.
    virtual void ActualiseActivePresetsAfterLoading() {}

    // ---- NAudioPlugin operations --------------------------------------------------------------------
    // Suspend, editor lock, processing lock, InitProcessing_LockedPart and InitProcessingActivePresets,
    // release, resume, InitProcessing_UnLockedPart, then the processing notice to the GUI when an
    // editor exists. Never throws.
    void InitProcessing() override;
    // One sub-block: PrepareForProcessing, the effect's pending parameters, the effect, the output
    // meters. Never throws.
    void Process(float** inputs, float** outputs, int32_t n) override;
    // Nothing here (the multiband layer keeps bypassed channels aligned).
    void ProcessBypassed(float*, int32_t, bool) override {}
    // The parameter smoothing moved values: the effect applies its parameters before its next block.
    void ApplyParameterChanges() override;
    // While an editor exists, the effect's update operation (its host's opcode 106); then the
    // active-presets meters show what they were fed and the editor notices are delivered. Never throws.
    void ProcessUpdate() override;
    // Once per host block, before the first sub-block: the preset triggers, a pending preset step and
    // the restore of targets of modulators switched off. Never throws.
    void PrepareForProcessingOnce(float** inputs, float** outputs, int32_t n) override;
    // Before each host block: MaxLFOBlockSize while anything modulates, else no limit; never more than
    // the effect block limit. Sets the base's sub-block limit and smoothing block size.
    void UpdateSubBlockLimit() override;
    // After each host block: the meters take their values, the meter area is repainted and the gain
    // factors return to 1.
    void AfterHostBlock() override;
    void ApplyParameters() override;
    int32_t GetParameterCount() override { return NAudioPlugin::GetParameterCount(); }
    // A text handed in that the adapter has no use for: taken and dropped.
    void IgnoreText(const NString&) noexcept {}
    // Marks the editor for repainting when one exists.
    void RepaintEditor();
    // The base's channel counts, at least 1.
    int32_t GetModeInputChannels() override;
    int32_t GetModeProcessedChannels() override;
    int32_t GetInputChannels() override;
    int32_t GetOutputChannels() override;
    // The base's input groups, no more than the effect's description declares.
    int32_t GetInputGroupCount() override;
    int32_t GetLatency() override;
    int32_t GetTailSize() override;
    double GetOutputClipLevel() override { return -1.0; }
    // Writes or reads the adapter's keys, then StoreSettings.
    void Store(const NStorage& storage) override;

    // ---- MIDI (audio thread; never throw) -----------------------------------------------------------
    void ProcessNote(int32_t offset, double time, uint8_t channel, uint8_t note, double velocity, bool on) override;
    void ProcessAftertouch(int32_t offset, double time, uint8_t channel, uint8_t note, double value) override;
    void ProcessPitchBend(int32_t offset, double time, uint8_t channel, double value) override;
    bool ProcessMIDIController(int32_t offset, double time, uint8_t channel, uint8_t controller, double value) override;
    // The controller slots for a message of channel ch (1..16), source and value 0..1.
    void ApplyMIDIControllerSlots(int32_t ch, int32_t source, double value);

    // ---- Processing steps ---------------------------------------------------------------------------
    // First step of every sub-block: host time, modulators, multiparameter switches, input meters.
    // An exception ends this step only.
    void PrepareForProcessing(float** inputs, int32_t n);
    // -1 previous, +1 next: queued for the GUI thread when a GUI link exists, otherwise kept as the
    // pending step (a later request replaces an earlier one) for the next host block. With the GUI link's
    // delivery of the step to the preset manager, also known as OnPresetTrigger.
    void RequestPresetStep(int32_t step);
    // Under the processing lock: every modulator off, its targets restored. Throws NException
    // "Could not acquire mutex." when the lock cannot be taken.
    void DisableModulators();
    // Multiplies n samples in place; the plug-in base's, whose sub-block processor calls it (the base lies
    // below this library).
    using NAudioPlugin::ScaleBlockInPlace;

    // ---- Randomisation (GUI thread) -----------------------------------------------------------------
    // Each raises the processing-suspended counter, takes the editor lock and then the processing lock
    // (NException "Could not acquire mutex." when one cannot be had) and gives everything back on every
    // exit. The counter keeps blocks silent instead of processing a half-randomised state.
    // The modulators only: with bit 0 of one draw RandomizeModulators, else all four off.
    virtual void GenerateRandomModulators();
    // Every host parameter that allows it randomised by amount (0..1; 1: drawn anew), the modulators
    // too at amount 1, then processing re-initialised without smoothing.
    virtual void GenerateRandomSettings(double amount);
    // Settings mixed from the user's presets; the effect's special parameters and the modulators follow
    // a successful mix. Answers the number of presets drawn from (squared for the multi folder), 0 when
    // nothing was mixed (or on failure).
    virtual int32_t GenerateRandomSettingsSmart();
    // The named multiparameters (those the simple view shows) randomised by amount and applied.
    virtual void GenerateRandomSettingsForMultiParameters(double amount);
    // Held, after the processing lock, while the host parameters are randomised: a plug-in whose other
    // threads read parameter records under a lock of their own names it here (none by default).
    virtual NSynchronizer* RandomParametersLock() noexcept { return nullptr; }
    // Random band modulation; only a multiband plug-in has bands (type 0..3).
    virtual void GenerateRandomBandModulation(int32_t /*type*/) {}
    // Under the processing lock: the modulated parameters restored, 0 to 3 modulators switched on with
    // random settings, the others off.
    void RandomizeModulators();
    // Also known as NLFO::Randomize (modulator m, the editor).
    // Under the processing lock: modulator m (0..3) starts from unmodulated values and takes random
    // targets and settings mixed from its presets; targets that name no modulatable parameter are
    // dropped; each target's restore value is its parameter's current value.
    // Also known as NAudioEffectPluginToAudioPluginAdapter::NLFO::Randomize.
    void RandomizeModulator(int32_t m);
    // Before the processing lock: the modulators' preset file read now, for the mixes made under the lock
    // while the answer lives (null when no presets are installed).
    std::shared_ptr<void> ReadModulatorPresetsAhead();

    // ---- Saved state --------------------------------------------------------------------------------
    // Under the editor and processing locks: the effect's own settings and the standard settings;
    // reading also re-initialises. Then the base's Store and, reading, ActualiseAfterLoading.
    virtual void StoreSettings(const NStorage& storage);
    // Modulators, controller slots, multiparameters, active presets, current preset index.
    void StoreStandardSettings(const NStorage& storage);
    void StoreLFO(const NStorage& storage);
    void StoreMultiParameters(const NStorage& storage);
    void StoreActivePresets(const NStorage& storage);
    // "PresetTriggerPrevious" and "PresetTriggerNext": the two trigger parameters' values, always
    // written, read when present (part of Store: presets do not carry them).
    void StorePresetTriggers(const NStorage& storage);
    void ActualiseAfterLoading();
    // The numbered-item rule of the four modulators and the four multiparameters.
    void StoreLFOItems(const NStorage& storage, NLFO* modulators, const char* prefix, int32_t first);
    void StoreMultiParameterItems(const NStorage& storage, NMultiParameter* multiparameters, const char* prefix,
                                  int32_t first);
    // A preset: the settings through StoreSettings (writing), or read and sent to the host.
    bool CreatePresetFromSettings(NXMLItem& preset);
    virtual bool LoadPresetSettings(NXMLItem& preset);

    // ---- NModulationHost ----------------------------------------------------------------------------
    NString GetParameterID(int32_t index) override { return NAudioPlugin::GetParameterID(index); }
    int32_t FindParameterByID(const NString& id) override { return NAudioPlugin::FindParameterByID(id); }
    int32_t FindParameterByIDApproximate(const NString& id) override {
        return NAudioPlugin::FindParameterByIDApproximate(id);
    }
    double GetParameter(int32_t index) override { return NAudioPlugin::GetParameter(index); }
    bool SetParameter(int32_t index, double value, bool silent) override {
        return NAudioPlugin::SetParameter(index, value, silent);
    }
    bool IsParameterAvailable(int32_t index) override { return NAudioPlugin::IsParameterAvailable(index); }
    bool CanRandomizeParameter(int32_t index) override { return NAudioPlugin::CanRandomizeParameter(index); }
    NString GetParameterValueNameFrom01(int32_t index, double value) override {
        return NAudioPlugin::GetParameterValueNameFrom01(index, value);
    }
    double ParseParameterValueName(int32_t index, const NString& text) override {
        return NAudioPlugin::ParseParameterValueName(index, text);
    }
    NSynchronizer* ProcessingLock() override { return NAudioPlugin::ProcessingLock(); }
    double GetSampleRate() override { return sampleRate; }
    void RequestInterpolationReset() override { RequestNoSmoothing(); }
    NProcessingState* PhaseSyncState() override { return &processingState; }
    bool HasSideChainInputs() override { return GetInputGroupCount() >= 2; }
    using NAudioPlugin::SendAutomation;
    void SendAutomation(void* hostParameter) override;
    void ReportMIDIParameterChange(int32_t index, double value) override { NAudioPlugin::SendAutomation(index, value); }
    void UpdateParameterIndices() override { NAudioPlugin::UpdateParameterIndices(); }
    bool HasTemporaryParameters() override { return temporaryParameters; }
    void DestroyTemporaryAutomationAdapters() override { NAudioPlugin::DestroyTemporaryAutomationAdapters(); }
    void ConnectEditors() override { NEffectHostingPlugin::ConnectEditors(); }
    // A hosted effect's parameter list changed (its host's callback 5, and the band graph after each
    // rebuild): with effects whose host parameters are temporary, those are made again and every
    // modulator, multiparameter and controller slot finds its target anew by its ID, then the parameters
    // reconnect to the editor. Nothing while no hosted effect has temporary parameters. Not on the audio
    // thread; never throws.
    void RefreshModulationTargets() noexcept;

    // ---- What the GUI installs (GUI thread; null removes) -------------------------------------------
    void SetMeter(int32_t which, NAdapterMeter* meter) noexcept { meters_[which].store(meter); }
    // The active-presets panel's meter set and its three meters (input, output, gain reduction; each may
    // be null), fed beside the slots of SetMeter: the full editor and the simple view each show their own.
    void SetActivePresetsMeters(NAdapterMeterSet* set, NAdapterMeter* input, NAdapterMeter* output,
                                NAdapterMeter* reduction) noexcept;
    // GUI thread, the editor's tick: the active-presets meters show what they were fed.
    void UpdateActivePresetsMeters();
    void SetMetersVisible(bool visible) noexcept { metersVisible_.store(visible); }
    // The metered channels: first and count.
    void SetMeteredChannels(int32_t first, int32_t count) noexcept {
        meteredFirst_.store(first);
        meteredCount_.store(count);
    }
    int32_t MeteredFirst() const noexcept { return meteredFirst_.load(); }
    int32_t MeteredCount() const noexcept { return meteredCount_.load(); }
    // The editor registers its view once it is built and BeforeEditorDeletion drops it, both on the GUI
    // thread. Registering makes the calling thread the editor's before the view is published, so that a
    // notice raised on any other thread from then on waits for the editor's timer instead of reaching
    // the view there.
    void SetEditorView(NAdapterEditorView* editor) noexcept;
    NAdapterEditorView* EditorView() const noexcept { return editor_.load(std::memory_order_acquire); }
    void SetGUILink(NAdapterGUILink* link) noexcept { gui_.store(link); }
    // Where the learned sources go while no GUI link is installed (the host has the editor hidden): a
    // "MIDI settings" window stays open then and goes on learning. Only its two learn calls are used.
    void SetLearnLink(NAdapterGUILink* link) noexcept { learn_.store(link); }
    void SetPresetStepper(NAdapterPresetStepper* stepper) noexcept { presetStepper_.store(stepper); }
    // The editor is going: every reference into it is dropped, and the parameter panel first drops its
    // parameter controls.
    void BeforeEditorDeletion() noexcept override;
    // A parameter the user changed (index, value 0..1): the host hears of it, then every modulator and
    // multiparameter that is learning takes it as a target and widens its learned interval. GUI
    // thread; never throws. Also known as NAudioPlugin::NotifyParameterChange.
    virtual void ReportParameterChange(int32_t index, double value);
    // The effect's parameter panel changed the control of effect parameter index: the host parameter made
    // for it, when there is one, sends all its sub-values to the host. GUI thread.
    void OnParameterControlChanged(int32_t index);
    // The effect's parameter panel (defined by the editor library, editor/frame), made by CreateEditor.
    class PluginParametersExt;
    // The panel host parameters refresh (installed by the editor; null removes). GUI thread.
    void SetParameterPanel(NParameterPanelView* panel) noexcept { parameterPanel_ = panel; }
    NParameterPanelView* ParameterPanel() const noexcept { return parameterPanel_; }
    // Meters count as shown when a GUI link exists and their visible flag is set.
    bool MetersShown() const noexcept { return gui_.load() != nullptr && metersVisible_.load(); }

    // ---- Editor (defined by the editor library, editor/frame; GUI thread) ---------------------------
    // The frame of the editor window: caption, preset buttons, active-presets part, "Bypass". Answers the
    // control the editor's contents go into (the active-presets editor part, else the window).
    NControl* CreateEditorFrame(NControl* window);
    NControl* CreateTitleBarButtons(NControl* window) { return CreateEditorFrame(window); }
    // The generic editor of an effect: the frame, "UserControls", the parameter panel and the rows of
    // multiparameter and modulator buttons (built by the editor's row builders).
    void CreateEditor(NControl* window);
    // The plug-in's editor root, made on first demand (the framework's CreateEditor), stays reachable.
    using NAudioPlugin::CreateEditor;
    // The framework's creation; the calling thread (the host's GUI thread) becomes the editor's, so that a
    // load on another thread before the editor is first shown leaves its refresh to the editor's tick too.
    bool CreateEditor() override;
    // The modulator buttons' titles follow the modulators' recording through the function the editor
    // library installs (none: nothing happens).
    using EditorNotice = void (*)(NAudioEffectPluginToAudioPluginAdapter& adapter);
    static void SetModulatorTitlesFunction(EditorNotice function) noexcept;
    // On the editor's thread the titles follow at once; from any other thread at the editor's next tick.
    void UpdateModulatorTitles() override;
    // The multiparameter buttons' captions ("REC" while one learns) likewise, through the function the editor
    // library installs for them (none: nothing happens).
    static void SetMultiParameterTitlesFunction(EditorNotice function) noexcept;
    void UpdateMultiParameterTitles() override;
    // The open modulator editors rebind to their modulators' target entries (a load may have replaced them)
    // through the function the editor library installs (none: nothing happens); on the editor's thread at
    // once, from any other thread at the editor's next tick.
    static void SetModulatorEditorsFunction(EditorNotice function) noexcept;
    void ActualiseModulatorEditors() override;
    // The framework fills a new editor root with the generic editor of the effect (CreateEditor with the
    // root), through the function the editor library installs; none: the root stays empty. A plug-in with
    // an editor of its own replaces this. 1 when the function ran, else 0.
    int32_t CreateEditorContents() override;
    static void SetEditorContentsFunction(EditorNotice function) noexcept;

    // ---- Editor notices -----------------------------------------------------------------------------
    // What a load or a recording changed for the editor. Controls are touched on the GUI thread only: a
    // notice raised on another thread (a host's state load, the preset stepping thread) is recorded and
    // acted on by DeliverEditorNotices from the editor's timer; on the editor's own thread, or before any
    // editor was shown, it is acted on at once.
    static constexpr uint32_t RefreshEditorNotice = 1;          // NAdapterEditorView::Refresh
    static constexpr uint32_t ActivePresetsNotice = 2;          // ActualiseActivePresetsAfterLoading
    static constexpr uint32_t ModulatorTitlesNotice = 4;        // the installed modulator titles function
    static constexpr uint32_t ModulatorEditorsNotice = 8;       // the installed modulator editors function
    static constexpr uint32_t MultiParameterTitlesNotice = 16;  // the installed multiparameter titles function
    // GUI thread (the editor's timer): acts on every recorded notice. The refresh and the active presets
    // need an editor: without one they are dropped (a new editor reads the state as it is built). Called
    // on another thread than the registered editor's, it leaves every notice for the editor's timer.
    // Never throws.
    void DeliverEditorNotices() noexcept;
    uint32_t PendingEditorNotices() const noexcept { return editorNotices_.load(std::memory_order_acquire); }
    // Records the calling thread as the editor's when the editor is shown (the host shows it on the GUI
    // thread).
    void SetEditorOpen(bool open) override;

    // The editor's controls (owned by the editor window; dropped by BeforeEditorDeletion).
    NCaptionButton* bypassButton = nullptr;
    NContainer* userControls = nullptr;

    // ---- State --------------------------------------------------------------------------------------
    // Also known as DestroyLFOs: this array's own destruction (modulator 4 first; on a failed construction
    // the ones already built, last first).
    NLFO modulators[ModulatorCount];
    bool modulatorsEnabled = true;  // master switch of the four modulators ("LFOs" "Enabled")
    int32_t MaxLFOBlockSize = DefaultMaxLFOBlockSize;
    // Also known as DestroyModulators and DestroyMultiParameters: this array's own destruction (last first).
    NMultiParameter multiParameters[MultiParameterCount];
    NControllerSlots controllerSlots;  // with ControllersEnabled and NoteControllersEnabled
    bool gainReductionMeterEnabled = false;
    PresetController previousNextPresetController;
    // "Preset trigger - previous" and "Preset trigger - next": automatable, 0..1; a rise through 2/3
    // steps once.
    NParameterInfo presetTriggerPrevious;
    NParameterInfo presetTriggerNext;
    // The version of the state, 0x070600 for a new adapter.
    int32_t version = CurrentVersion;
    // "ActivePreset": the full editor instead of the active-preset selector, and the selector's index.
    // Also known as Edit and CurrentActivePreset.
    bool activePresetEdit = true;
    int32_t currentActivePreset = 0;
    // The current preset's index when no preset manager is installed.
    int32_t currentPresetIndex = 0;
    // The active presets: a name and the plug-in's settings as the hexadecimal text of an XML document
    // (zlib-compressed or plain). Filled when the plug-in is created; the editor only reads them.
    struct ActivePresetEntry {
        NString name;
        NString settings;
    };
    std::vector<ActivePresetEntry> activePresets;
    // The window that edits one multiparameter; it lives with the editor (editor/multiparameters).
    class MultiParameterEditor;
    // processingState (NEffectHostingPlugin), shared with the effect: phase-sync groups, per-channel
    // gain factors, channel-mode flag (flag0: 1 for "Mono", "Stereo", "Mono + Stereo").
    NHostTimeInfo hostTime = {-1.0, -1.0, -1.0, -1, -1};
    bool hostTimeEnabled = false;

    // Read-outs for the owner and tests.
    int32_t EffectBlockLimit() const noexcept { return effectBlockLimit_; }
    bool SmallBlocks() const noexcept { return smallBlocks_; }
    int32_t PendingPresetStep() const noexcept { return pendingPresetStep_; }
    int32_t ProcessedInputChannels() const noexcept { return processedInputChannels_; }

protected:
    // The below-half / switched-on test of a multiparameter with a mode: restarts its switch when the
    // knob and the switch disagree. True when a switch is running and the multiparameter is not
    // learning.
    static bool CheckMultiParameterSwitch(NMultiParameter& m);
    // The same catch-all as every entry point: NException silently, others reported as
    // "NAudioEffectPluginToAudioPluginAdapter::" + operation.
    template <class F>
    static bool Guard(const char* qualifiedName, F&& body) noexcept;
    // Note controllers of the Linear and Logarithmic modes from a note and the current pitch bend.
    void SetNoteControllerPosition(NNoteController& slot, int32_t note);
    // The previous/next preset controller for a value message.
    void ApplyPresetController(int32_t ch, int32_t source, double value);
    void RaiseControllerLearn(int32_t ch, int32_t number);
    // The GUI link, or the learn link while there is none.
    NAdapterGUILink* LearnLink() const noexcept;
    // A parameter panel drops its parameter controls (failures reported as the guard does) and is
    // forgotten.
    static void DropParameterControls(NParameterPanelView*& panel) noexcept;

    NOwnerPointer<NAudioEffectPluginHost> effectHost_;
    NAudioEffectPlugin* effect_ = nullptr;
    NEffectParameterIndexMap effectParameters_;
    NParameterPanelView* parameterPanel_ = nullptr;
    int32_t effectBlockLimit_ = 1;
    bool smallBlocks_ = false;
    int32_t pendingPresetStep_ = 0;
    double presetTriggerLast_[2] = {0.0, 0.0};
    bool modulatorWasOn_[ModulatorCount] = {};
    int32_t processedInputChannels_ = 1;

    std::atomic<NAdapterMeter*> meters_[3] = {nullptr, nullptr, nullptr};
    std::atomic<NAdapterMeter*> activePresetsMeters_[3] = {nullptr, nullptr, nullptr};
    std::atomic<NAdapterMeterSet*> activePresetsMeterSet_{nullptr};
    double activePresetsMeterRate_ = 0.0;  // the rate the set was last given; under the editor lock
    std::atomic<bool> metersVisible_{true};
    std::atomic<int32_t> meteredFirst_{0};
    std::atomic<int32_t> meteredCount_{8};
    std::atomic<NAdapterEditorView*> editor_{nullptr};
    std::atomic<NAdapterGUILink*> gui_{nullptr};
    std::atomic<NAdapterGUILink*> learn_{nullptr};
    std::atomic<NAdapterPresetStepper*> presetStepper_{nullptr};
    // Records the notices, then acts on them when the caller is on the editor's thread.
    void RaiseEditorNotice(uint32_t notices) noexcept;
    bool OnEditorThread() const noexcept;
    std::atomic<uint32_t> editorNotices_{0};
    std::atomic<uint32_t> editorThread_{0};  // 0: no editor made or shown yet

public:
    // ---- The "MIDI settings" window (defined by the editor library, editor/midi) ----------------------
    class ControllerEditor;
    struct NControllerListBoxItem;
    struct NNoteControllerListBoxItem;
    // Builds a new window, forgets (deletes) the previous one and shows the new one. GUI thread.
    ControllerEditor* OpenMIDISettings();
    // An open window repaints both lists and re-reads its value controls; nothing without one.
    void RefreshMIDISettingsWindow();
    // The open window (null once it was closed) and the holder owning the window opened last; declared
    // last so that the window goes before the slots it edits.
    ControllerEditor* openMIDISettings = nullptr;
    NOwnerPointer<NObject> midiSettingsHolder;
};

template <class F>
bool NAudioEffectPluginToAudioPluginAdapter::Guard(const char* qualifiedName, F&& body) noexcept {
    return NCatchAll(qualifiedName, static_cast<F&&>(body));
}
