#pragma once
// The multiband layer of the plug-in: splits the signal into up to six bands with one of the two
// crossovers, runs one effect instance per band (each behind its own NAudioEffectPluginHost) and
// mixes the bands back with per-band gain, panorama, mute and bypass, a dry/wet control and input and
// output gains; keeps the band layout consistent and saves it with the bands' effect settings.
//
// Threads. Settings (the public fields and the parameter records) are changed on the GUI thread, the
// state thread or the host's parameter thread, each change followed by OnGlobalChange, which designs
// the crossover and publishes a snapshot of the layout the audio path reads; those callers are
// serialised by the adapter's own settings lock, which the audio thread never takes.
//
// Lock order, for the whole plug-in: the processing-suspended counter (raised first, so that blocks
// arriving meanwhile come out silent instead of waiting), then the editor lock, then the processing
// lock, then this layer's settings lock; released in reverse. An operation may leave a lock out but
// never takes an earlier one while it holds a later one. The band effects' loads and saves take the
// processing lock (their state lock), so every operation that moves band effect settings (the band
// layout operations, reading a state) takes it before the settings lock. The levels
// (band gains and panoramas, dry/wet, input and output gain) travel apart from the snapshot, one
// atomic each, so that a host parameter change on any thread, the audio thread included, reaches the
// next block through OnParameterValueChange without a lock or a design; a band limit changed that way
// only marks a redesign, which ApplyPendingRedesign performs off the audio thread. The audio thread
// (Process, ProcessBypassed) picks the newest snapshot and levels up without waiting, allocates
// nothing and designs nothing. Prepare runs while processing is stopped (the plug-in's processing
// initialisation).
//
// The adapter reaches the plug-in object it belongs to only through NMultiBandPluginLink.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/containers/NOwnerPointer.h"
#include "core/text/NString.h"
#include "core/threads/NLock.h"
#include "effect/NCrossover.h"
#include "plugin/parameters/NParameterInfo.h"
#include "plugin/NPlugin.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

class NAdapterMeter;
class NAdapterMeterSet;
class NControl;
class NMultiBandEditor;
class NMultiBandEditorHost;

// The editor's band graph and band editor as the multiband layer sees them. GUI thread only.
class NMultiBandBandView {
public:
    // The band editor rebuilds its per-band value displays (called under the processing lock).
    virtual void UpdateBandParameterDisplay() = 0;
    // The edited band changed: the band editor shows the controls of the existing bands only.
    virtual void ShowSelectedBand() = 0;
    // The band graph asks to be redrawn.
    virtual void InvalidateBandGraph() = 0;

protected:
    ~NMultiBandBandView() = default;
};

// What the multiband layer needs of the plug-in object that owns it.
class NMultiBandPluginLink {
public:
    // The plug-in's editor and processing locks (re-entrant; either may be null).
    virtual NSynchronizer* EditorLock() = 0;
    virtual NSynchronizer* ProcessingLock() = 0;
    // Raises (true) or lowers (false) the plug-in's processing-suspended counter.
    virtual void SuspendProcessing(bool suspend) noexcept = 0;
    // The plug-in's own part of a settings store (modulators, controllers, active presets), run by
    // StoreSettings under both locks.
    virtual void StoreStandardSettings(const NStorage& storage) = 0;
    // Runs after StoreSettings released its locks: the plug-in's re-initialisation and its own store.
    virtual void AfterStoreSettings(const NStorage& storage) = 0;
    // The plug-in's next block takes the values as they are, without ramping from the old ones.
    virtual void RequestNoSmoothing() noexcept = 0;
    // A value of the plug-in's global configuration, the default when it is missing.
    virtual NString GlobalConfigurationValue(const NString& key, const NString& defaultValue) = 0;

protected:
    ~NMultiBandPluginLink() = default;
};

class NAudioEffectPluginToAudioPluginMultiBandAdapter {
public:
    static constexpr int32_t MaxBands = CrossoverMaxBands;
    static constexpr int32_t MaxChannels = 128;

    // Members with their defaults, the band descriptions, and the default layout of the global
    // configuration's "DefaultBandCount" (3 when missing or outside 1..6), without notification.
    explicit NAudioEffectPluginToAudioPluginMultiBandAdapter(NMultiBandPluginLink* link = nullptr);
    ~NAudioEffectPluginToAudioPluginMultiBandAdapter();
    NAudioEffectPluginToAudioPluginMultiBandAdapter(const NAudioEffectPluginToAudioPluginMultiBandAdapter&) = delete;
    NAudioEffectPluginToAudioPluginMultiBandAdapter& operator=(const NAudioEffectPluginToAudioPluginMultiBandAdapter&) =
        delete;

    // Creates the six band effects through the effect's interface function, each host named name (the
    // product's name), and keeps band 1's fresh settings as the settings of new bands. False (and no
    // effects) on failure.
    bool CreateBandEffects(NPluginInterfaceFunction function, const NString& name = NString());
    NAudioEffectPluginHost* BandEffectHost(int32_t band) const noexcept { return hosts_[band].Get(); }
    NAudioEffectPlugin* BandEffect(int32_t band) const noexcept { return effects_[band]; }

    // ---- Processing --------------------------------------------------------------------------------
    // Sets the channel count (1..128), the sample rate and the longest block, prepares every band
    // effect with them, designs and publishes, and clears every filter memory and ramp. Not while
    // Process runs. False when memory could not be had (Process then outputs silence).
    bool Prepare(int32_t channels, double sampleRate, int32_t maxBlock);
    // Audio thread: n samples of every prepared channel from inputs to outputs (separate buffers).
    // Longer blocks than prepared are processed in pieces.
    void Process(const float* const* inputs, float* const* outputs, int32_t n) noexcept;
    // Audio thread, for a channel the plug-in leaves unprocessed (bypass, or the other channel of a
    // single-channel mode): keeps the channel's samples phase-aligned with the summed bands (the analog
    // crossover's all-pass chains with two or more bands). Channels 0 and 1 always have states, however
    // many channels Process takes.
    void ProcessBypassed(float* samples, int32_t n, int32_t channel) noexcept;

    // The first band effect's latency, plus LinearPhaseLatency with the linear-phase crossover and two
    // or more bands.
    int32_t GetLatency();
    // The first band effect's tail (a negative one stays -1), plus 4096 with two or more bands (4098
    // with the linear-phase crossover).
    int32_t GetTailSize();
    // A parameter whose id holds "Band " and a decimal number d is in use only while d <= BandCount.
    bool IsParameterInUse(const NString& id) const;

    // ---- Editor side -------------------------------------------------------------------------------
    // GUI thread, after processing was initialised: every band effect's GUI-side initialisation.
    void InitBandEffectsGUI();
    // GUI thread, while the editor exists: the effect of the selected band (limited to the bands in
    // use) refreshes its editor; nothing while no band is selected (-1).
    void UpdateSelectedBandEditor();
    // Band b's meter (GUI thread; null removes). While meters are shown, every block feeds it with
    // the band's signal (what the band adds to the sum) of each metered channel, or with level 0 while
    // the band is muted; the meter channel is the channel position less the first metered channel.
    void SetBandMeter(int32_t band, NAdapterMeter* meter) noexcept;
    // The editor is going: every band meter and the meter set are dropped.
    void ClearBandMeters() noexcept;
    // The editor's meter set (GUI thread; null removes). A new set has been told no rate yet.
    void SetMeterSet(NAdapterMeterSet* set) noexcept {
        meterRate_.store(0.0, std::memory_order_relaxed);
        meterSet_.store(set, std::memory_order_release);
    }
    // Processing was initialised for channels at rate, under the editor and processing locks: the meter
    // set takes the channel count, a rate that differs from the one it was last told (by 1e-50 or
    // more), and is reset and repainted. Nothing without a meter set.
    void InitMeterSet(int32_t channels, double rate);
    // GUI thread: the meter set shows its channels with its new size (InitProcessingGUI).
    void ShowMeterChannels();
    // GUI thread: the meter set's display refresh (ProcessUpdate).
    void UpdateMeterDisplay();
    // Audio thread, before Process: whether meters are shown and the metered channels.
    void SetMetering(bool shown, int32_t first, int32_t count) noexcept;
    // Audio thread, after a host block: the band meters take their values.
    void BandMetersTakeValues() noexcept;

    // ---- Band switches (GUI thread) -----------------------------------------------------------------
    // Each change is made under the settings lock and published to the audio path like any other
    // layout change, not written as bare flags the blocks read: the preset thread's redesign publishes
    // these same flags under that lock alone, so an unlocked click would race with it and a
    // block could play a layout half old, half new. Solo is never set on its own: a band is soloed
    // exactly when it is the only band in use left unmuted (never with one band).
    enum BandSwitchKind : int32_t { BandSwitchMute = 0, BandSwitchSolo = 1, BandSwitchBypass = 2 };
    // The editor's band view (null removes).
    void SetBandView(NMultiBandBandView* view) noexcept { bandView_ = view; }
    // Recomputes every solo flag from the mutes, publishes, and refreshes the band display (after
    // the caller changed a mute).
    void UpdateSoloStates();
    // on: every band in use but band b is muted, b unmuted; off: every band in use unmuted. Then as
    // UpdateSoloStates.
    void SetSolo(int32_t band, bool on);
    // The band graph's mute, solo or bypass button of band b was clicked. Mute: toggles it (solo
    // follows). Solo: SetSolo(b, not soloed), and a band now soloed becomes the edited band. Bypass:
    // toggles it, nothing else. A band not in use or another kind changes nothing; the band graph is
    // redrawn in every case.
    void OnBandSwitch(int32_t band, int32_t kind);
    // Makes band b the edited band. Without an editor the value is only stored, as given (every reader
    // limits it to the bands in use); with one it is clamped to -1 (none) .. the last band in use, the
    // editor shows that band's controls and the band graph is redrawn.
    void SelectBand(int32_t band);
    // Under the processing lock, the band editor rebuilds its per-band value displays.
    void UpdateBandParameterDisplay();

    // ---- Layout ------------------------------------------------------------------------------------
    // Recomputes the solo flags (when asked), designs the crossover in use from the limits, rate and
    // slope, and publishes it with the band gains, pans, switches and mix values. Never on the audio
    // thread.
    void OnGlobalChange(bool updateSolo);
    // A host parameter over one of the records above was just changed by the calling thread. A level
    // reaches the audio path's next block; a band limit marks a redesign pending and answers true (the
    // caller runs ApplyPendingRedesign when it is not the audio thread). Any thread: takes no lock,
    // allocates nothing. False for a record of someone else.
    bool OnParameterValueChange(const NParameterInfo& record) noexcept;
    // Designs and publishes when a band limit changed since the last design, leaving the levels as
    // they are. Never on the audio thread. While the blocks hold the processing lock the limits are
    // not read and the redesign stays pending for the next call (the preset-switch thread's next look).
    void ApplyPendingRedesign();
    bool RedesignPending() const noexcept { return redesignPending_.load(std::memory_order_acquire); }
    // Adds a band next to band b at the limit x (log10 Hz), before or after it; nothing when six bands
    // exist. The new band takes band b's gain and pan, the default effect settings and the selection.
    // Blocks are suspended and the processing lock is held while the bands' effects move.
    void InsertBand(int32_t band, double limit, bool before);
    // Removes band b; nothing with one band left. Locks as InsertBand.
    void DeleteBand(int32_t band);
    // The default layout for count bands (1..6); notify runs OnGlobalChange. Locks as InsertBand.
    void CreateDefaultBands(int32_t count, bool notify);
    // Moves limit i (log10 Hz), kept strictly between its neighbours and inside 20 Hz .. 20 kHz.
    void MoveBandLimit(int32_t index, double limit);
    // After the plug-in's parameters were randomised: the band limits in use sorted ascending (kept
    // apart as every layout operation keeps them), every band gain and panorama in use back to 0, then
    // OnGlobalChange(false). The caller holds the processing lock.
    void TidyRandomizedLayout();
    // Writes "BandCount", the limits, mutes and bypasses in use into the item (clipboard document).
    void CopyBandLayout(NXMLItem& item);
    // Reads them back; NException "Invalid number of bands." for a count outside 1..6, before anything
    // changes.
    void PasteBandLayout(NXMLItem& item);

    // ---- Editor contents (defined by the editor library) ---------------------------------------------
    // A band's parameter panel.
    class PluginParametersExtMB;
    // Builds the multiband contents into the editor window (GUI thread): the band editor and meters,
    // the master controls, the modulator rows and the six band panels. The contents must be destroyed
    // before the window. NException from the class library passes through.
    std::unique_ptr<NMultiBandEditor> CreateEditor(NControl* window, NMultiBandEditorHost& host);
    // The settings a new band's effect starts with (a band panel's reset loads them).
    const NXMLItem& DefaultBandSettings() const noexcept { return defaultBandSettings_; }

    // ---- Settings ----------------------------------------------------------------------------------
    // Writes or reads every multiband setting and each band's effect settings (sub-items "band0" ..)
    // under the editor, processing and settings locks; reading suspends blocks first (a save does not:
    // a host saving while it plays would hear gaps). Never throws: an NException ends it silently,
    // keeping what was read; any other failure is reported to the debug hook as well. A failure of the
    // band effects ends only their step.
    void StoreSettings(const NStorage& storage);

    // The settings lock, innermost of the plug-in's locks: whoever holds it keeps every settings
    // change and design waiting, never the audio path.
    NSynchronizer* SettingsLock() noexcept { return &settingsLock_; }

    // Reads a preset through read (the plug-in's whole settings store; StoreSettings when empty),
    // keeping DryWet0 and DryWet100 as they were. True.
    bool LoadPresetSettings(NXMLItem& item, const std::function<void(const NStorage&)>& read = {});
    // Every band effect in use applies its parameters.
    void ApplyEffectParameters();

    // Band limit i (0..4) as log10 of Hz, band gain b in dB, band panorama b in -1..1.
    NParameterInfo& BandLimit(int32_t i) noexcept { return bandLimits_[i]; }
    NParameterInfo& BandGain(int32_t b) noexcept { return bandGains_[b]; }
    NParameterInfo& BandPanorama(int32_t b) noexcept { return bandPans_[b]; }
    // The three global values keep the host parameter made for them.
    NBoundParameterInfo& DryWet() noexcept { return dryWet_; }
    NBoundParameterInfo& InputGain() noexcept { return inputGain_; }
    NBoundParameterInfo& OutputGain() noexcept { return outputGain_; }

    // Settings; every change is followed by OnGlobalChange.
    int32_t BandCount = 1;
    int32_t CrossoverMode = NAudioFilters::Crossover24dB;
    bool LinearPhaseCrossover = false;
    bool LinearPhaseCrossoverFixedQ = false;
    bool DryWetAffectsInputGain = true;
    bool DryWetAffectsInputPan = true;
    bool DryWet0 = false;
    bool DryWet100 = false;
    bool Link = false;
    bool EditBandPanorama = false;
    bool Mute[MaxBands] = {};
    bool Bypass[MaxBands] = {};
    bool Solo[MaxBands] = {};  // derived by OnGlobalChange
    int32_t ExpandedBand = -1;
    double InputGainFactor = 1.0;
    double OutputGainFactor = 1.0;
    int32_t SelectedBand = 0;
    bool SelectedBandChanged = false;
    // The first channel the editor's meters show, kept across editor builds (GUI thread; not saved).
    int32_t FirstMeterChannel = 0;
    // The editor's multiband area is hidden (GUI thread; not saved): the editor's collapse button is bound
    // to it, and each build starts expanded.
    bool MultiBandCollapsed = false;

    // The layout the audio path reads, as published.
    struct Snapshot {
        int32_t bandCount = 1;
        bool linearPhase = false;
        int32_t expandedBand = -1;
        bool mute[MaxBands] = {};
        bool bypass[MaxBands] = {};
        bool dryWet0 = false, dryWet100 = false;
        bool affectsGain = true, affectsPan = true;
        double inputGainFactor = 1.0, outputGainFactor = 1.0;
        // Raised when the ramps must start at the new values (after loading or initialising).
        uint32_t jumpSerial = 0;
        NAnalogCrossover analog;
        NLinearPhaseCrossover linear;
    };

private:
    // Three snapshots: one the writer fills, one waiting, one the audio thread reads; the waiting one
    // is handed over by one atomic exchange in each direction, so neither side ever waits.
    class Mailbox {
    public:
        Snapshot& Back() noexcept { return slots_[back_]; }
        const Snapshot& LastPublished() const noexcept { return slots_[published_]; }
        void Publish() noexcept;
        // Audio thread: the newest published snapshot.
        const Snapshot& Front() noexcept;

    private:
        static constexpr int32_t Fresh = 4;
        Snapshot slots_[3];
        std::atomic<int32_t> pending_{1};
        int32_t back_ = 0;
        int32_t front_ = 2;
        int32_t published_ = 2;
    };

    struct ChannelBuffers {
        std::vector<float> bandInput, bandOutput, sum;
        std::vector<double> inputDouble;  // the input, for the analog crossover
        std::vector<double> bands;        // its bands, maxBlock samples each
        NCrossoverChannelState crossover;
    };

    // The levels one block uses, taken from the atomics at its start.
    struct Levels {
        double gainFactor[MaxBands] = {1, 1, 1, 1, 1, 1};
        double pan[MaxBands] = {};
        double dryWet = 1.0;
        double inputGainDb = 0.0, outputGainDb = 0.0;
    };

    // Audio thread: the levels for a layout of count bands (unused bands at unity and centre).
    Levels TakeLevels(int32_t count) const noexcept;
    // Settings side: every level from its record.
    void StoreLevels() noexcept;
    // The ramps of the next block start at these values.
    void StartRampsAt(const Levels& v, uint32_t jumpSerial) noexcept;
    // Where a piece of a block lies in it: the levels its ramps start at, its first sample and the
    // block's length. The ramps run from `from` to the block's levels across the whole block.
    struct BlockPiece {
        Levels from;
        int32_t offset = 0;
        int32_t total = 1;
    };
    // One piece of a block, within the prepared buffers; failures are caught and reported here, and false
    // tells the caller that one ended the piece.
    bool ProcessBlock(const Snapshot& s, const Levels& v, const BlockPiece& piece, const float* const* inputs,
                      float* const* outputs, int32_t n);
    void ProcessBlockGuarded(const Snapshot& s, const Levels& v, const BlockPiece& piece, const float* const* inputs,
                             float* const* outputs, int32_t n);
    void SaveBandEffect(int32_t band, NXMLItem& item);
    void LoadBandEffect(int32_t band, NXMLItem& item);
    void LoadDefaultEffectSettings(int32_t band);
    // Every limit in use finite, within range and above the one before it (moved up where not). The
    // band operations that place limits themselves (inserting a band, pasting a layout) end with it:
    // the band graph and the band menu work on bands of positive width in order, and a pasted
    // document is outside input. A host's values are not reordered: the design orders a copy.
    void KeepLimitsOrdered();
    // Every limit in use finite and within range (the lowest for a non-finite one), in its order.
    void KeepLimitsUsable();
    // The five limits of a settings document being read (the band count read already; countRead: the
    // document gave it).
    void ReadLimits(NXMLItem& item, bool countRead);
    // The count limits made finite, in range, ascending and apart, in place: what a design takes.
    static void OrderLimits(double* limits, int32_t count) noexcept;
    // levels: the level atomics take the records' values too (a settings-side change of them). limits
    // (when given): the band limits as read under the processing lock, in place of the records.
    void OnGlobalChangeLocked(bool updateSolo, bool jump, bool levels = true, const double* limits = nullptr);
    // Under the settings lock, after a switch changed: publishes the switches, leaving the levels.
    void PublishSwitchesLocked(bool updateSolo) noexcept;
    void SetSoloLocked(int32_t band, bool on) noexcept;

    NMultiBandPluginLink* link_;
    NMultiBandBandView* bandView_ = nullptr;
    // Released by each holder's destructor (also known as ClearOwnedObjectList).
    NOwnerPointer<NAudioEffectPluginHost> hosts_[MaxBands];
    NAudioEffectPlugin* effects_[MaxBands] = {};
    NXMLItem defaultBandSettings_;

    NParameterInfo bandLimits_[MaxBands - 1];
    NParameterInfo bandGains_[MaxBands];
    NParameterInfo bandPans_[MaxBands];
    NBoundParameterInfo dryWet_, inputGain_, outputGain_;

    // Written by any thread without a lock, read by the audio thread at each block's start. Stored
    // finite and inside their records' ranges.
    std::atomic<double> liveGainDb_[MaxBands] = {};
    std::atomic<double> livePan_[MaxBands] = {};
    std::atomic<double> liveDryWet_{1.0};
    std::atomic<double> liveInputDb_{0.0}, liveOutputDb_{0.0};
    // A band limit changed where no design could run.
    std::atomic<bool> redesignPending_{false};
    // Installed by the editor, read by the audio thread each block.
    std::atomic<NAdapterMeter*> bandMeters_[MaxBands] = {};
    std::atomic<NAdapterMeterSet*> meterSet_{nullptr};
    // The rate the meter set was last told; 0 before.
    std::atomic<double> meterRate_{0.0};

    // Settings side.
    NLock settingsLock_;
    Mailbox mailbox_;
    double sampleRate_ = 44100.0;
    uint32_t jumpSerial_ = 0;
    // The inputs of the last design, so that a change of gains alone designs nothing.
    struct DesignInputs {
        int32_t bandCount = -1, mode = -1;
        bool linear = false, fixedQ = false;
        double limits[MaxBands - 1] = {};
        double sampleRate = 0.0;
    } designed_;

    // Audio side.
    std::unique_ptr<ChannelBuffers[]> channels_;
    int32_t channelCount_ = 0;   // the channels Process takes
    int32_t askedChannels_ = 0;  // the channels Prepare was last asked for: silenced while unprepared
    int32_t stateCount_ = 0;     // the channels with states: at least two, for ProcessBypassed
    int32_t maxBlock_ = 0;
    bool prepared_ = false;
    uint32_t seenJump_ = 0;
    bool metersShown_ = false;
    int32_t meteredFirst_ = 0, meteredCount_ = 0;
    // The ramps' start values: the only smoothing state of the block path. Every smoothly changing value of
    // the effect ramps linearly from its previous value, which is the rule the engine's smoothing holds to,
    // so no averaging records (running values, a moving-average window, their flag) are kept or reset. They start at unity and centre here, and every preparation, a new rate's
    // included, sets them to the published levels (StartRampsAt).
    double previousGain_[MaxBands] = {1, 1, 1, 1, 1, 1};
    double previousPan_[MaxBands] = {};
    double previousDryWet_ = 1.0;
    double previousInputDb_ = 0.0, previousOutputDb_ = 0.0;
    float* bandInputsMutable_[MaxChannels] = {};
    float* bandOutputs_[MaxChannels] = {};
};
