#pragma once
// NLFO: one of the plug-in's four modulators. It drives its targets from one
// of five sources (the drawn shape run as an LFO, an envelope follower, a
// triggered envelope, a randomizer, a pitch detector); this object keeps the
// settings of all five, their descriptions and defaults, the preparation of
// its detectors for a sample rate, switching on and off with the capture and
// restore of target values, the tempo-synchronised note length, its settings
// document and the per-block computation of the value (ProcessBlock, which
// the effect adapter calls).
//
// Threads: settings change on the GUI thread; Prepare runs under the plug-in's
// processing lock (PrepareModulators takes it); the target list is guarded by
// the modulator lock. Lock order: processing lock, then modulator lock.

#include <cmath>
#include <cstdint>
#include <array>
#include <memory>
#include <vector>

#include "audio/dynamics/NDynamicsProcessorFollower.h"
#include "audio/dynamics/NDynamicsSideChain.h"
#include "core/containers/NOwnerPointer.h"
#include "shapes/NADSR.h"
#include "shapes/NSignalGenerator.h"
#include "plugin/parameters/NAudioPluginHostSync.h"
#include "plugin/processing/NDetectorCurves.h"
#include "plugin/NHostTimeInfo.h"
#include "plugin/modulation/modulators/NAutoTuner.h"
#include "plugin/modulation/NParameterToEdit.h"

// The pitch detector a modulator listens through (the FFT pitch detector of
// the analysis layer implements it). Prepare runs under the processing lock.
// Prepare runs under the processing lock, the rest on the audio thread,
// where nothing may allocate or throw.
class NParameterEditorView;

class NModulatorPitchDetector : public NObject {
public:
    // Restarts the analysis for the sample rate and the recognised range (Hz).
    virtual void Prepare(double sampleRate, double lowestHz, double highestHz) = 0;
    // The block's settings: the spectral threshold, the recognised range in
    // Hz, the stabilization time (s) and the speed (1 or more: no smoothing).
    virtual void Configure(double, double, double, double, double) noexcept {}
    // A changed accuracy figure (0.7 .. 0.995: the share of an analysis
    // frame kept for the next one).
    virtual void SetAccuracy(double) noexcept {}
    // Takes count samples; the frequency detected so far in Hz (below 20
    // when none).
    virtual double Analyse(const float*, int32_t) noexcept { return 0.0; }
};

// Preset part: a modulator is kept by a preset manager, but the manager is not a member and the modulator
// has no preset base of its own (that base adds nothing to it): the plug-in library lies below the presets
// library, which serialises modulators. The manager of kind "NModulator" whose object is this modulator, with
// no view, is NAdapterPresets::Modulator[i] in the presets layer; NAdapterPresets's constructor sets it up
// once, so ResetToDefaults has no manager to set.
// Also known as NAudioEffectPluginToAudioPluginAdapter::NLFO.
class NLFO : public NParameterToEditContainer<NLFOParameter> {
public:
    static constexpr int32_t Channels = 8;
    // Phase-sync groups 1..MaxPhaseSyncGroup (0 = none): one per modulator.
    static constexpr int32_t MaxPhaseSyncGroup = 4;
    // Used for the detectors when the plug-in reports no usable sample rate.
    static constexpr double FallbackSampleRate = 44100.0;

    // The envelope follower's settings and detector.
    struct FollowerBlock {
        NParameterInfo lfoModulation, attack, release, hold, rmsLength;
        bool project = false;
        NParameterInfo phase, intervalSize;
        bool maximize = false;
        int32_t followerMode = 2;  // NLFOFollowerMode
        NParameterInfo levelMin, levelMax, threshold;
        NParameterInfo bandPassMin, bandPassMax, bandPassQ;  // log10 Hz, log10 Hz, Q
        int32_t detectorKind = 2;
        NDynamicsSideChain bandPass;
        NDynamicsSideChainChannel channels[Channels];
        NDynamicsSettings settings;
        NDynamicsProcessorFollower detector;
        // Its ring buffer is released with it (also known as the release of the modulator's follower buffer).
        NDynamicsFollowerState state;
        // The user-drawn attack and release curves, which the detector reads in its custom modes.
        NDetectorCurves curves;
        // BandPassMin, BandPassMax and BandPassQ of the last filter design.
        double designed[3] = {-1e300, -1e300, -1e300};
        // Whether the last preparation made every channel's filter states.
        bool statesReady = false;

        // The detector reads the curves.
        FollowerBlock() { detector.shapes = &curves; }
        // Frees the channels' filter states. DestroyFilterStatePairs is this: each channel's low-pass and
        // high-pass pair goes with the channel's other states, as the block owns the records.
        ~FollowerBlock();
        FollowerBlock(const FollowerBlock&) = delete;
        FollowerBlock& operator=(const FollowerBlock&) = delete;
    };
    // The triggered envelope (MIDI notes or the audio level).
    struct EnvelopeBlock {
        NParameterInfo lfoModulation;
        NADSR midiEnvelope;  // destroyed with the block: nothing else releases it
        // The value of the envelope host parameter's reserved sub-value, kept here (the parameter points at
        // it) so that it is saved with the modulator; nothing reads it.
        double midiEnvelopeReserved = 0.5;
        // The stepping state of midiEnvelope: position (samples) and hold count.
        double noteTimes[2] = {1e50, 1e50};
        bool running = false;
        int32_t heldNotes = 0;
        bool project = false;
        NParameterInfo phase, intervalSize;
        int32_t envelopeMode = 1;  // NLFOEnvelopeMode
        NParameterInfo thresholdOn, thresholdOff, rmsLength;
        double level = 0.0;
        // One-pole smoothing pair; the per-block processing recomputes it.
        double smoothing[2] = {1.0 - std::exp(-1.0 / 256.0), std::exp(-1.0 / 256.0)};
        // The audio trigger: smoothed energy and the gate (0 or 1).
        double energy = 0.0;
        int32_t gate = 0;
        // The open editor's view of the envelope, or null; the "Envelope" host parameter refreshes it and hears
        // of its edits.
        NParameterEditorView* editor = nullptr;
    };
    struct RandomizerBlock {
        NParameterInfo lfoModulation, speed, smoothness;
        bool project = false;
        NParameterInfo phase, intervalSize;
        double state = 0.0;  // the position counter without a song position
    };
    struct PitchBlock {
        NParameterInfo lfoModulation, minFrequency, maxFrequency, minRecognized, maxRecognized;
        NParameterInfo stabilization, speed, threshold, accuracy, autoTuneSpeed, autoTuneDepth;
        // ConstructParameterInfoTriple is these three records' own construction (empty descriptions),
        // and their destruction (also known as DestroyParameterInfoArray) is their own.
        NParameterInfo shiftOctaves, shiftSemitones, shiftCents;
        bool autoTuneEnabled = false;
        NOwnerPointer<NModulatorPitchDetector> detector;  // may be empty
        double smootherSampleRate = 0.0;
        // Pitch-tracking state.
        double tracking[2] = {0.5, 0.5};
        double lastDetected[2] = {-1.0, -1.0};
        double counters[3] = {0.0, 0.0, 0.0};
        uint8_t flags[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        // The accuracy figure last passed to the detector (-1: none yet).
        double accuracyFigure = -1.0;
        NAutoTuner autoTuner;
    };

    // Every field built, ResetToDefaults, one disabled target without restore
    // value, the synchronisation descriptions, the note length.
    NLFO();
    ~NLFO() override = default;

    // The modulator's own settings back to their defaults (the drawn shape,
    // the MIDI envelope and the sync settings stay): one disabled target.
    void ResetToDefaults();
    // Prepares the detectors for a sample rate; the caller holds the
    // processing lock (PrepareModulators). host may be null.
    void Prepare(double sampleRate, NModulationHost* host);
    // Takes a change of the follower's detector settings or custom curves
    // (the advanced settings window announces them): under the processing
    // lock the detector is set up again for the prepared sample rate with the
    // follower's attack, release, RMS length and hold, and the band limits are
    // redesigned. Nothing before the first Prepare. A refused lock throws
    // "Could not acquire mutex.".
    void FollowerSettingsChanged();
    // Under the modulator lock: when on, the enabled targets with a restore
    // value get it back; then off.
    void Disable();
    // Commits the editor switch (requestedOn) under the processing lock and
    // the modulator lock: switching on captures each target's value as its
    // restore value, switching off writes the restore values back.
    void CommitSwitch();
    // The audio thread's step for one sub-block of count samples: computes
    // the modulation value from the modulator's source and writes it into the
    // enabled targets. inputs holds channels channel pointers, and as many
    // more from the ninth on (the side chain) when the host has that group.
    // Called under the plug-in's processing lock.
    // Throws "Could not acquire mutex." when the modulator lock fails; the
    // targets written until then keep their values. Allocates only when a
    // block is longer than every block before it since Prepare.
    void ProcessBlock(NModulationHost& host, const NHostTimeInfo& time, const float* const* inputs, int32_t count,
                      int32_t channels);
    // Under the modulator lock: the three settings of targets 2 to 4 that
    // moved since last seen are copied into the targets.
    void SyncTargetRanges();
    // A MIDI note for the "MIDI" trigger source of the triggered envelope:
    // the first held note starts the envelope, the last released one
    // releases it. Audio thread, before the block.
    void TriggerNote(bool noteOn) noexcept;

    // The note factor (cycles per whole note): 2^(Length - 7), x1.5 for triplets, x4/3 for dotted notes;
    // stored in the sync record and returned.
    double UpdateNoteLength();
    // The editor's change of the synchronisation settings: under the processing lock the switch, the length
    // and type (clamped into their lists) and the phase (clamped into 0..1; not a number keeps the phase)
    // go into the descriptions and the sync record, and the note factor is recomputed, so that a running
    // block never sees a half-written set.
    void SetSyncSettings(bool on, int32_t lengthIndex, int32_t typeIndex, double phaseOffset);

    // The model half of the editor's target commands: the target at position
    // takes the new parameter (its old parameter gets its restore value back),
    // or a new target is inserted at position (clamped). Under the processing
    // lock and the modulator lock; the committed state is kept.
    void ChangeTarget(int32_t position, int32_t parameterIndex);
    void AddTarget(int32_t position, int32_t parameterIndex);
    // A target's Value or MaxValue from a text in the target parameter's units
    // (clamped to 0..1); the input comes back unchanged.
    // Also known as the end of LFOEditor::TargetValueText and LFOEditor::TargetMaxValueText.
    NString SetTargetValueFromText(int32_t position, bool maximum, const NString& text);

    // The parts of a settings document whose loading allocates (the target list, the MIDI envelope, the
    // signal shape, the detector settings and curves), read before the locks by PrepareLoad for Store to
    // put in place by exchange. What Store replaces is left here, to be freed after the locks.
    struct PreparedLoad {
        bool withTargets = false;
        ReadTargets targets;
        std::unique_ptr<NADSR> midiEnvelope;
        std::unique_ptr<NSignalGenerator> shape;
        NDynamicsSettings settings;
        NEnvelope attack, release;
        std::unique_ptr<NDynamicsSideChain> bandPass;  // null when the document has no detector settings
    };
    // Reads the allocating parts of a document for loading, starting from the modulator's current values
    // where the document omits them: the result of Store with it is the result of Store without it. The
    // storage's item gains the sub-items loading adds, so that Store finds them. A document the shape
    // refuses throws here, before anything changed.
    PreparedLoad PrepareLoad(const NStorage& storage, bool withTargets) const;

    // Reads or writes the settings document of the modulator; with targets
    // also "Enabled" and the target list (plug-in state, block presets,
    // clipboard), without them not (presets of one modulator). The target
    // list is copied or read before the modulator lock, which is held only
    // to exchange it; a caller that holds locks the blocks wait on prepares
    // the load before it takes them (PrepareLoad on the same storage, with
    // the same withTargets) and passes it as prepared.
    void Store(const NStorage& storage, bool withTargets, PreparedLoad* prepared = nullptr);
    // Writes the document Store writes, for an editor on the GUI thread: the values host automation
    // writes under the processing lock (the records, the drawn shape's and the note envelope's automated
    // settings, the first target's values) and those preparing and the blocks design from them there (the
    // follower's detector settings and band pass) are copied under it, with the targets under the
    // modulator lock inside it, into room made before them, and the document is written from the copies
    // after them, so that the locks the blocks wait on are held without allocating.
    void SaveAside(const NStorage& storage, bool withTargets);

    bool IsOn() const noexcept { return enabled.v.s.value != 0; }

    NParameterInfo enabled;  // "Enabled": the committed on/off state
    bool requestedOn = false;
    NSignalGenerator shape;
    // The open editor's view of the shape, or null; the "Shape" host parameter refreshes it and hears of its
    // edits.
    NParameterEditorView* shapeEditor = nullptr;
    NParameterInfo frequency;
    bool hiSpeed = false;
    NParameterInfo sideChain;
    bool midiResetEnabled = false;
    double minVelocity = 0.0, maxVelocity = 1.0, resetPhase = 0.0;
    int32_t resetChannel = 0;
    int32_t mode = 0;  // NLFOMode
    FollowerBlock follower;
    EnvelopeBlock envelope;
    RandomizerBlock randomizer;
    PitchBlock pitch;
    double lastPitchOutput = 0.0;
    bool restoreWhenDisabled = false;
    double phase = 0.0;
    double followerLevel = 0.0;
    double randomState = 0.0;
    double sampleRate = 0.0;
    int32_t phaseSyncGroup = 0;
    NAudioPluginHostSync hostSync;
    // "Synchronization", "Length", "Type", "Phase": the settings the host and
    // the editor change. The switch writes hostSync.Enabled itself; UpdateNoteLength
    // (and loading) copies the other three into hostSync. The record owns them.
    NParameterInfo& syncGroup = hostSync.SwitchDescription;
    NParameterInfo& syncLength = hostSync.LengthDescription;
    NParameterInfo& syncType = hostSync.TypeDescription;
    NParameterInfo& syncPhase = hostSync.PhaseDescription;
    // The current index of the modulator's preset manager, which the document stores as "CurrentPresetIndex":
    // the manager's own once the preset library has bound it (presetIndexHolder), so that every road a
    // document takes (state, block presets, single presets, clipboard) writes and sets that index.
    int32_t currentPresetIndex = -1;
    int32_t* presetIndexHolder = nullptr;
    int32_t& PresetIndex() noexcept { return presetIndexHolder != nullptr ? *presetIndexHolder : currentPresetIndex; }
    NParameterInfo automatedValue;
    void* automatedValueParameter = nullptr;  // the host parameter of automatedValue
    bool automationRead = false, automationWrite = false;

private:
    // The records host automation writes (under the processing lock) that the document holds, and their
    // values as copied under that lock for SaveAside, with the synchronisation they set, the drawn shape's
    // automated settings, the note envelope (its automated settings copied under the lock, its drawn
    // envelopes before it), copies of the targets, and the follower's detector settings and band pass,
    // which preparing and the blocks write from the records (its areas' items copied before the lock).
    static constexpr size_t HostValueCount = 54;
    std::array<NParameterInfo*, HostValueCount> HostRecords() noexcept;
    struct HostValues {
        std::array<NParameterInfo::ValueBlock, HostValueCount> blocks;
        NAudioPluginHostSync sync;
        NSignalGenerator::AutomatedSettings shape;
        NADSR midiEnvelope;
        TargetStorage targets;
        double midiEnvelopeReserved = 0.5;
        NDynamicsSettings followerSettings;
        std::unique_ptr<NDynamicsSideChain> bandPass = std::make_unique<NDynamicsSideChain>();  // large
    };
    // Store, writing from saved (when given) what host automation writes.
    void StoreWith(const NStorage& storage, bool withTargets, PreparedLoad* prepared, HostValues* saved);
    // A record's value for the document: its copy in saved, else the record's own.
    const NParameterInfo::ValueBlock& SavedValue(const HostValues* saved, NParameterInfo& record) noexcept;
    void StoreValue(const HostValues* saved, const NStorage& storage, const char* key, NParameterInfo& record,
                    double defaultValue);
    void StoreSwitch(const HostValues* saved, const NStorage& storage, const char* key, NParameterInfo& record,
                     bool defaultValue);
    void StoreWholeValue(const HostValues* saved, const NStorage& storage, const char* key, NParameterInfo& record,
                         int32_t defaultValue);

    // The block's source value in -1..1 for mode, h being the shape's value.
    double FollowerOutput(const float* const* inputs, int32_t count, int32_t channels) noexcept;
    double EnvelopeOutput(const float* const* inputs, int32_t count, int32_t channels) noexcept;
    double RandomOutput(const NHostTimeInfo& time, int32_t count) noexcept;
    double PitchOutput(const float* const* inputs, int32_t count, int32_t channels) noexcept;
    double Project(bool project, double level, double phaseShift, double intervalSize) const noexcept;
    // Every scratch buffer at least count floats long (powers of two).
    void GrowScratch(int32_t count);

    std::vector<float> scratch_[Channels];
    std::vector<float> detection_;
    void SetupSyncDescriptions();
    void SyncDescriptionsToRecord() noexcept;
    void SyncRecordToDescriptions() noexcept;
    void StoreFollower(const NStorage& storage, PreparedLoad* prepared, HostValues* saved);
    void StoreAdvanced(NXMLItem& envelopeItem, bool saving, PreparedLoad* prepared, HostValues* saved);
    // The follower takes its settings and drawn curves and sizes its state for the sample rate; the band
    // limits are designed for it. Also known as binding the detector settings to the follower.
    void SetupFollowerDetector();
    // The detector settings the descriptions decide (times and hold), and the band pass switched on.
    void TakeFollowerDescriptions() noexcept;
    void StoreEnvelope(const NStorage& storage, const HostValues* saved);
    void StoreRandomizer(const NStorage& storage, const HostValues* saved);
    void StorePitch(const NStorage& storage, const HostValues* saved);
};

// The adapter's operations over its four modulators.
namespace NModulators {
// Refreshes the open editors, then prepares every modulator for the host's
// sample rate under the host's processing lock (editors and the automation
// re-prepare from the GUI thread while blocks run).
void PrepareModulators(NModulationHost& host, NLFO* modulators, int32_t count);
// Under the processing lock: every enabled target of a modulator that is on
// gets its restore value back; the modulators stay on.
void RestoreModulatedParameters(NModulationHost& host, NLFO* modulators, int32_t count);
// A preset of one modulator, read under the processing lock without its
// on/off state and targets; then the captions are refreshed. True.
bool ApplyModulatorPreset(NLFO& modulator, NXMLItem& preset);
// The block preset of all modulators: sub-items "LFO0" ... written with targets.
bool SaveModulatorsPreset(NLFO* modulators, int32_t count, NXMLItem& preset);
// Reads each "LFOn" sub-item with targets under the processing lock; a
// modulator without one is reset.
bool LoadModulatorsPreset(NModulationHost& host, NLFO* modulators, int32_t count, NXMLItem& preset);
}  // namespace NModulators
