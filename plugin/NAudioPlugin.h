#pragma once
// NAudioPlugin: the host-facing audio plug-in that the host adapters drive.
// It owns the host parameter list, the channel configuration, the channel
// modes, upsampling and the block processing that cuts a host block into
// sub-blocks for the derived class's Process.
//
// Threads: ProcessAudio runs on the host's audio thread and holds the
// processing lock for the whole block (after the suspend test, which takes no
// lock). InitProcessing runs on a host or GUI thread and takes the
// initialisation lock, then the processing lock; both locks are re-entrant.
// The adapters raise the suspend counter around their reinitialisation, so
// blocks that arrive meanwhile come out silent without waiting. Once a block
// of a given length has run, later blocks no longer than it allocate nothing
// unless a setting changed in between.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/NArrayQueue.h"
#include "core/containers/NList.h"
#include "core/containers/NOwnerPointer.h"
#include "core/text/NString.h"
#include "core/text/NStringList.h"
#include "core/threads/NEvent.h"
#include "core/threads/NLock.h"
#include "plugin/NHostTimeInfo.h"
#include "plugin/NObservedLock.h"
#include "plugin/NMIDIProcessor.h"
#include "plugin/processing/NGainCompensator.h"
#include "plugin/processing/NResampler.h"
#include "streams/xml/NXMLItem.h"

class NAudioPluginEditorServices;
class NControl;
class NEventProcessor;
class NParameterIdentifierIndex;
class NResourceLibrary;
class NStream;
struct NStorage;

// What a host adapter offers the plug-in it owns.
class NAudioPluginAdapter {
public:
    // Sends a host parameter value (0..1) to the host.
    virtual int64_t SendAutomation(int32_t index, double value) = 0;
    // Also known as SendBypassAutomation (bypass): the state sent is the plug-in's bypass flag, which the
    // caller sets first.
    virtual void SendBypassAutomation() = 0;
    virtual void GenerateMIDIEvent(int32_t offset, const uint8_t message[4]) = 0;
    // The plug-in's latency changed (the adapter asks for it again).
    // Also known as UpdateLatency.
    virtual void LatencyChanged(int32_t value) = 0;
    // True when the host agreed to the new editor size.
    virtual bool ChangeEditorSize(int32_t width, int32_t height) = 0;

protected:
    NAudioPluginAdapter() = default;
    ~NAudioPluginAdapter() = default;
};

// Also known as NAudioPluginAutomation<NMIDIProcessor>, its automation part, one class here.
class NAudioPlugin : public NMIDIProcessor {
public:
    // Channel pointer arrays hold GroupStride entries per group: group g,
    // channel c is entry g * GroupStride + c.
    static constexpr int32_t GroupStride = 8;
    static constexpr int32_t MaxGroups = 16;
    static constexpr int32_t MaxPositions = GroupStride * MaxGroups;
    static constexpr int32_t ChannelModeCount = 8;
    static constexpr int32_t SurroundMode = 7;
    static constexpr int32_t MaxUpsamplingFactor = 16;
    static constexpr int32_t InterpolationBlock = 256;

    // Multiplies n samples in place: the vector routine from four samples on, a plain loop below. The
    // sub-block processor turns a channel's polarity with it.
    static void ScaleBlockInPlace(float* samples, int32_t n, float factor) noexcept;

    // One host parameter: one or more sub-values on a 0..1 scale; the host
    // index of sub-value k is FirstIndex() + k. The typed parameter classes
    // derive from it.
    class AutomationAdapter : public NEventTarget {
    public:
        AutomationAdapter() = default;
        ~AutomationAdapter() override = default;

        virtual int32_t Query() { return 0; }
        virtual void Hook() {}
        // Also known as NAudioPlugin::AutomationAdapter::SetNormalized (the flag: quiet).
        virtual void SetValue(int32_t, double, bool) {}
        // SetValue only when v differs from the current value by 1e-50 or more.
        void SetValueIfChanged(int32_t sub, double v, bool silent);
        virtual double GetValue(int32_t) { return 0.0; }
        virtual NString GetName(int32_t) { return NString(); }
        virtual NString GetNameWithoutSection(int32_t sub) { return GetName(sub); }
        virtual NString GetSection(int32_t) { return section; }
        // Section " " name, or the name alone without a section.
        virtual NString GetID(int32_t sub);
        virtual NString GetValueName(int32_t) { return NString(); }
        virtual NString GetValueNameFrom01(int32_t, double) { return NString(); }
        // The number the text starts with; NaN when it gives none, so that the host adapters refuse the
        // text: 0 would set the parameter to its bottom as if the text had named it and report success.
        virtual double ParseValueName(int32_t, const NString& text);
        NString GetUnitsName(int32_t) { return NString(); }
        virtual bool IsInterpolated(int32_t) { return false; }
        // Whether the sub-value has a ramp slot (SetRamping then redirects writes to it and readers
        // follow it); only such values are smoothed across a block.
        virtual bool HasRampSlot(int32_t) { return false; }
        // Also known as NAudioPlugin::AutomationAdapter::SetSmoothing.
        virtual void SetRamping(int32_t, bool) {}
        virtual int32_t GetType(int32_t) { return 1; }
        virtual double GetDefaultValue(int32_t) { return 0.5; }
        virtual void ConnectEditor() {}
        // Also known as NAudioPlugin::AutomationAdapter::UpdateControls.
        virtual void UpdateEditor() {}
        // Also known as NAudioPlugin::AutomationAdapter::CanRandomize.
        virtual bool IsRandomizable() { return true; }
        // Every sub-value moved by up to amount around its value (clamped to
        // 0..1), or drawn anew for an amount of 1 or more; one draw of the
        // shared generator per sub-value; silent.
        virtual void Randomize(double amount);
        // Sends every sub-value's current value to the host (through the
        // plug-in); nothing without a plug-in.
        // Also known as SendParameterRangeAutomation.
        void SendAllAutomation();

        int32_t subValueCount = 1;
        int32_t firstIndex = 0;
        bool owned = true;
        bool temporary = false;
        NAudioPlugin* plugin = nullptr;
        NString prefix;
        NString section;
        int32_t userValue = 0;
    };

    class AutomationUpdateRequestThread;
    // The editor root: a control of the GUI half (plugin/gui/NAudioPluginEditor.h).
    class NEditor;

    NAudioPlugin();
    // Stops the automation update thread and deletes the owned host parameters.
    ~NAudioPlugin() override;

    // ---- Factory presets ----
    // Loads the factory presets from the module's resource "npresets" (read
    // through zlib when marked compressed). A missing or unreadable resource
    // is no error: the plug-in then has no factory presets.
    void LoadFactoryPresets(NResourceLibrary& resources);
    // The same from a document stream: every sub-item named "preset"
    // (ignoring case), in document order.
    void LoadFactoryPresets(NStream& document);
    // Items of the plug-in's own factory preset document.
    const NList<NXMLItem*>& FactoryPresets() const noexcept { return factoryPresets_; }

    // ---- MIDI ----
    // Passes the message to the adapter's GenerateMIDIEvent when attached.
    void SendMIDIEvent(int32_t offset, const uint8_t message[4]) override;

    // ---- Parameters ----
    virtual int32_t GetParameterCount() { return nonTemporaryParameterCount; }
    // The effects take the parameters just written. Also known as NAudioPlugin::OnParametersChanged.
    virtual void ApplyParameters() {}
    // Also known as NAudioPlugin::IsParameterUsed.
    virtual bool IsParameterAvailable(int32_t) { return true; }
    // The randomizable flag of the host parameter holding the index; false for none.
    bool CanRandomizeParameter(int32_t index);
    // Appends a host parameter; the list owns it when its owned flag is set
    // (it is then deleted by ClearAutomationAdapters or the destructor), and
    // only refers to it otherwise (its creator keeps it alive longer).
    void AddAutomationAdapter(AutomationAdapter* adapter);
    const NList<AutomationAdapter*>& Parameters() const noexcept { return parameters_; }
    // Numbers the list (in user-value order when automationCompatibility is
    // set), counts all and the non-temporary host indices and rebuilds the
    // interpolation table.
    void UpdateParameterIndices();
    // Stops the automation update thread and waits for it, then removes every
    // host parameter from the last to the first, deleting the owned ones.
    void ClearAutomationAdapters();
    // Under the processing lock, removes every temporary host parameter (the
    // pointer-listed parameters of a band effect that is rebuilding its list)
    // from the last to the first, deleting the owned ones, and drops their
    // queued editor refreshes. Renumber afterwards. Never throws.
    void DestroyTemporaryAutomationAdapters();
    // Queues a host parameter for an editor refresh (once, however often it
    // is queued before the next refresh); any thread.
    void NeedUpdateEditor(AutomationAdapter* adapter);
    // Gives the automation update thread the GUI's event processor and starts
    // it at the lowest priority (nothing when it runs already); the editor
    // calls it when it is first created.
    void StartAutomationUpdates(NEventProcessor* gui);
    // Asks the automation update thread to stop and waits for its end, however long; failures are caught
    // here. Nothing when it never ran.
    void StopAutomationUpdates() noexcept;
    // Whether the automation update thread has been started (it has a system thread).
    bool AutomationUpdatesStarted();
    // The GUI-thread step of the update thread: empties the refresh queue
    // under its lock, then calls UpdateEditor on each entry outside it.
    void RunEditorUpdates();

    // Index-based access: the host parameter holding the index answers with
    // the sub-value index - its first host index. Exceptions are caught (an
    // NException silently, others reported); the value then is the one named.
    // SetParameter answers false when the write threw.
    virtual bool SetParameter(int32_t index, double value, bool silent);
    // Only when the value differs from the current one by more than 1e-7.
    virtual void SetParameterIfChanged(int32_t index, double value, bool silent);
    // The section (prefix - section) and the name, or the name alone.
    virtual NString GetParameterName(int32_t index);
    // The name where a host has little room (a VST3 host's short title): the name itself here.
    virtual NString GetParameterShortName(int32_t index) { return GetParameterName(index); }
    // The host group the parameter belongs to: none here (the empty text).
    virtual NString GetParameterGroupName(int32_t) { return NString(); }
    NString GetParameterSection(int32_t index);
    NString GetParameterNameWithoutSection(int32_t index);
    // prefix " " ID, or the ID alone without a prefix.
    virtual NString GetParameterID(int32_t index);
    virtual NString GetParameterValueName(int32_t index);
    // Also known as GetParameterText.
    virtual NString GetParameterValueNameFrom01(int32_t index, double value);
    // NaN when the text gives no value, and on failure. Also known as ParseParameterText.
    virtual double ParseParameterValueName(int32_t index, const NString& text);
    virtual NString GetParameterUnitsName(int32_t index);
    virtual int32_t GetParameterType(int32_t index);         // 1 on failure
    virtual double GetParameterDefaultValue(int32_t index);  // 0.5 on failure
    // The host index of an identifier (ignoring case), else of "Band 1 " +
    // the identifier, else -1; 0 for the empty text. The index is built on
    // first use and kept: call it only once the parameters are numbered.
    int32_t FindParameterByID(const NString& id);
    // FindParameterByID, else the index (from 1) whose identifier matches the
    // words of the text best, else 0.
    int32_t FindParameterByIDApproximate(const NString& text);
    // The host parameter holding a host index and the sub-value number there
    // (null for an empty list).
    AutomationAdapter* FindAutomationAdapter(int32_t index, int32_t& sub) const noexcept;

    // ---- Channel configuration ----
    virtual int32_t GetModeInputChannels();
    virtual int32_t GetModeProcessedChannels();
    virtual int32_t GetInputChannels();
    virtual int32_t GetOutputChannels();
    // Host channels / channels per group, at most MaxGroups: more groups would
    // index past the pointer arrays of MaxPositions entries.
    virtual int32_t GetInputGroupCount();
    virtual int32_t GetOutputGroupCount();
    // Names the host channels for inputGroups input groups (limited to
    // 1..MaxGroups) and sets the channels per group: with surround, "In 0" ..
    // "In 7", then "Sidechain c" for a second group or "Sidechain d c" for
    // each extra group d of more, and "Out 0" .. "Out 7", 8 per group; without,
    // "In L", "In R", then "Sidechain L", "Sidechain R" for a second group or
    // "Sidechain L d", "Sidechain R d" for each extra group d of more, and
    // "Out L", "Out R", 2 per group. Replaces the lists it had.
    void SetChannelNames(int32_t inputGroups, bool surround);
    // Stores the requested counts; when the larger of the two changes,
    // stores it and reinitialises.
    void SetRequestedChannels(int32_t inputs, int32_t outputs);
    // The channel-mode names; the empty text outside 0..7.
    static NString GetChannelModeName(int32_t index);
    // Case-insensitive; the empty text and unknown names give 0.
    static int32_t ParseChannelModeName(const NString& text);
    // The input channels channel mode 0..7 processes (2, 1, 1, 1, 1, 2, 2, 8); 0 outside.
    static int32_t GetChannelModeChannelCount(int32_t mode);
    // Sets the configured channel mode, limited to 0..7 (stored values are
    // outside input), and reinitialises.
    void SetChannelMode(int32_t mode);
    int32_t ChannelMode() const noexcept { return configuredChannelMode_; }

    // ---- Processing ----
    // Prepares channel counts, delay lines and resamplers for the current
    // settings (see the class comment for the locks).
    virtual void InitProcessing();
    // One host block: inputs and outputs are channel pointer arrays of at
    // least (group count) * GroupStride entries, which this call may fill in
    // where the host gave null; replacing false adds into the outputs.
    // The host's input buffers are never written.
    void ProcessAudio(float** inputs, float** outputs, int32_t count, bool replacing);
    // Longer host blocks are processed in chunks of this length.
    static constexpr int32_t MaxBlock = 65536;
    // Channel mode, sub-blocks and Process, on pointer arrays this call may
    // rearrange for the duration of the call.
    void ProcessSubBlocks(float** inputs, float** outputs, int32_t count);
    // Makes every pointer a group needs valid: null entries repeat the
    // previous channel, missing channels get the silence (inputs) or discard
    // (outputs) buffer.
    void FixAudioBuffers(float** pointers, int32_t hostChannels, int32_t groups, int32_t count, bool isInput);
    // Grows the channel buffers to count samples and points the internal
    // input pointers at them.
    void PrepareChannelBuffers(int32_t count);

    virtual int32_t GetLatency() { return 0; }
    virtual int32_t GetTailSize() { return -1; }
    // Passes the value to the adapter when attached.
    virtual void LatencyChanged(int32_t value);
    // The clip level of the upsampled path; negative for none.
    virtual double GetOutputClipLevel() { return -1.0; }
    virtual void ProcessBypassed(float*, int32_t, bool) {}
    virtual void Process(float**, float**, int32_t) {}
    virtual void ProcessUpdate() {}
    virtual void BeforeProcessAudio(float**, float**, int32_t, bool) {}
    virtual void AfterProcessAudio(float**, float**, int32_t, bool) {}
    virtual void PrepareForProcessingOnce(float**, float**, int32_t) {}
    // Asked before every host block, ahead of PrepareForProcessingOnce: a derived plug-in sets
    // maximumSubBlock and smoothingBlockSize for the block here.
    virtual void UpdateSubBlockLimit() {}
    // Once after every host block that reached Process.
    virtual void AfterHostBlock() {}
    // The next block takes every parameter value at once instead of ramping to it. Any thread.
    void RequestNoSmoothing() noexcept { noSmoothing_.store(true, std::memory_order_relaxed); }
    // Whether that request waits for the next block. Any thread.
    bool NoSmoothingRequested() const noexcept { return noSmoothing_.load(std::memory_order_relaxed); }
    // Marks the calling thread (on) as the one that writes a host's held values under the processing lock
    // outside a block, or clears the mark (off). Work that the blocks would wait for if it ran under that
    // lock (a filter design) is left to the plug-in's next look on another thread while its thread is marked.
    void SetHostValuesThread(bool on) noexcept;
    bool OnHostValuesThread() const noexcept;

    // ---- Upsampling and latency ----
    // Limited to 1..16 (a stored 0 would divide); a change reinitialises.
    void SetUpsamplingFactor(int32_t factor);
    int32_t UpsamplingFactor() const noexcept { return upsamplingFactor_; }
    // A change reinitialises.
    void SetHighQualityUpsampling(bool on);
    bool HighQualityUpsampling() const noexcept { return highQualityUpsampling_; }
    // The latency reported to hosts: GetLatency() / factor, plus the
    // resampler's delay in high quality.
    int32_t GetTotalLatency();
    int32_t TotalLatency() const noexcept { return totalLatency_; }
    // Stores the host rate and sets the processing rate to rate x factor; a
    // rate of 0 or less is ignored.
    void SetSampleRate(int32_t rate);
    int32_t HostSampleRate() const noexcept { return hostSampleRate_; }
    // The tail in host samples (divided by the factor when positive), plus
    // 16384 when upsampling.
    int32_t GetHostTailSamples();

    // ---- Editor ----
    // The plug-in owns at most one editor, created on the host's first request and kept until the
    // plug-in goes (or DestroyEditor); closing it in the host only hides it. The window work is done
    // by the installed editor services (the GUI half); without them there is no editor. GUI thread.
    void SetEditorServices(NAudioPluginEditorServices* services) noexcept { editorServices_ = services; }
    NAudioPluginEditorServices* EditorServices() const noexcept { return editorServices_; }
    // EnsureEditor; the show, hide, size and key steps run through the editor services.
    // Also known as NAudioPlugin::StartEditor.
    // Creates the editor when none exists (the tablet-mode setting first, then, under the
    // initialisation lock, the editor services' BuildEditor) and starts the automation update thread
    // the first time. True only when it created the editor now. Never throws: an NException gives
    // false silently, another failure false after a report.
    virtual bool CreateEditor();
    // First-time preparation of a new editor for embedding, under the initialisation lock: sets the
    // editor-prepared flag, then the services' PrepareEditor with the stored default size.
    // Exceptions pass to the caller.
    void OpenEditor();
    // Builds the editor's contents again (after the editor mode changed), under the initialisation lock:
    // without an editor, CreateEditor and its answer; otherwise BeforeEditorDeletion, the editor services'
    // RebuildEditorContents, then OpenEditor, and true. Exceptions pass to the caller.
    bool RebuildEditor();
    // BeforeEditorDeletion, then deletes the editor, under the initialisation lock; nothing without an
    // editor. The prepared flag stays. Never throws.
    void DestroyEditor() noexcept;
    // Asks the host first (the adapter's ChangeEditorSize); only when the host agreed does the editor
    // take the size. False without an adapter or when the host refused.
    virtual bool ResizeEditor(int32_t width, int32_t height);
    // Stored by the host adapters: true once the editor is embedded and shown, false when the host
    // closed it.
    virtual void SetEditorOpen(bool open) { editorOpen_.store(open, std::memory_order_relaxed); }
    bool IsEditorOpen() const noexcept { return editorOpen_.load(std::memory_order_relaxed); }
    bool IsEditorPrepared() const noexcept { return editorPrepared_; }
    // The editor root as the object the plug-in owns (null: none); the GUI half reads it as NEditor.
    NObject* EditorObject() const noexcept { return editor_.Get(); }
    // Takes ownership of the editor root (the editor services' BuildEditor).
    void SetEditor(NObject* editor) noexcept { editor_.Set(editor, true); }
    // Makes the process's GUI root; false on failure. None here: the base holds no GUI code, and the
    // product makes the window system.
    virtual bool InitializeNWindows() { return false; }
    // A new editor root for parent and id: here a plain NEditor made by the editor services.
    virtual NEditor* CreateEditorRoot(NControl* parent, const NString& id);
    // Fills the new editor root; the result is not used. Nothing here.
    virtual int32_t CreateEditorContents() { return 0; }
    // The editor is about to be deleted (it still exists). Nothing here.
    virtual void BeforeEditorDeletion() noexcept {}
    // The tablet-mode setting of the plug-in configuration into the process-wide flag. Nothing here:
    // the plug-in without a configuration.
    virtual void IsTabletMode() {}
    // The stored default editor size ("DefaultSize"), 0 and 0 when none. None here.
    virtual void GetDefaultEditorSize(int32_t& width, int32_t& height) { width = height = 0; }
    // The identifier of the editor root: maker and product name separated by a space (the module's
    // name).
    NString EditorIdentifier() const;
    // The editor's minimal client size; the editor contents may raise it.
    int32_t editorMinimalWidth = 0;
    int32_t editorMinimalHeight = 0;

    // ---- Saved state ----
    // Writes the plug-in's settings into storage.item or reads them from it
    // (the host state chunk, presets). The base writes nothing; derived
    // plug-ins store their own keys and then call the base.
    virtual void Store(const NStorage& storage);

    // ---- State flags and host link ----
    // Both flags are written and read by different threads without a lock.
    void MarkDirty() noexcept { dirty_.store(true, std::memory_order_relaxed); }
    bool IsDirty() const noexcept { return dirty_.load(std::memory_order_relaxed); }
    void SetBypass(bool on) noexcept { bypass_.store(on, std::memory_order_relaxed); }
    bool Bypass() const noexcept { return bypass_.load(std::memory_order_relaxed); }
    // The adapters raise the counter around reinitialisation.
    void Suspend() noexcept { suspendCounter_.fetch_add(1); }
    void Resume() noexcept { suspendCounter_.fetch_sub(1); }
    void SetAdapter(NAudioPluginAdapter* adapter) noexcept { adapter_ = adapter; }
    NAudioPluginAdapter* Adapter() const noexcept { return adapter_; }
    // Tempo, song position, bar start and signature while playing; tempo and
    // -1 for the others while stopped.
    void GetHostTimeInfo(NHostTimeInfo& info) const noexcept;
    // Sends every parameter's value to the host; the last result.
    int64_t NotifyAllParameterValues();
    virtual void SendAutomation(int32_t index, double value);
    // The sub-value's value (0..1); 0 on failure.
    virtual double GetParameter(int32_t index);

    NSynchronizer* ProcessingLock() noexcept { return &processingLock_; }
    NSynchronizer* InitialisationLock() noexcept { return &initialisationLock_; }  // also known as the plug-in lock
    // The automatic gain compensation's gain at the end of the last block (any thread; 0 right after
    // processing was set up), and its window length in seconds, which the next InitProcessing takes
    // (set it under the processing lock).
    double GainCompensationGain() const noexcept { return gainCompensator_.PublishedGain(); }
    void SetGainCompensationWindow(double seconds) noexcept { gainCompensator_.windowSeconds = seconds; }

    // Configuration the adapters and the product set.
    NString productName;
    NString makerName;
    int32_t parameterCount = 0;
    int32_t nonTemporaryParameterCount = 0;
    NStringList inputChannelNames;   // one per host input channel
    NStringList outputChannelNames;  // one per host output channel
    int32_t channelsPerGroup = 2;
    bool midiInput = false;
    bool midiOutput = false;
    bool processAccumulates = false;
    bool copyInPlaceInputs = false;
    bool advanceSongPosition = true;
    bool automaticGainCompensation = false;
    bool playing = false;
    bool relocated = false;
    bool playStateChanged = false;
    bool timeInfoFlag0 = false;
    bool timeInfoFlag1 = true;
    // Sub-blocks are at most this long (0 or less: InterpolationBlock).
    int32_t maximumSubBlock = 2147483647;
    // While parameters ramp across a host block longer than this, sub-blocks are at most this long
    // (0 or less: InterpolationBlock).
    int32_t smoothingBlockSize = InterpolationBlock;
    NString hostFormatName;
    bool surroundEnables[GroupStride] = {true, true, true, true, true, true, true, true};
    int32_t defaultEditorMode = 0;
    // Host order by the parameters' user values instead of their creation.
    bool automationCompatibility = false;

    // One host index of the interpolation table.
    struct InterpolationEntry {
        int32_t listPosition;
        int32_t sub;
        bool interpolated;
        double value;
    };
    const std::vector<InterpolationEntry>& InterpolationTable() const noexcept { return interpolationTable_; }
    const std::vector<int32_t>& InterpolatedIndices() const noexcept { return interpolatedIndices_; }

protected:
    // Parameter smoothing across a block, on the audio thread under the processing lock. Every
    // interpolated sub-value with a ramp slot keeps the value it had at the end of the last block.
    // Prepare(n): a value that moved by more than 0.00001 since then ramps linearly from there to its
    // new value across the n samples; true when one does (and n > 1). Process(k): the ramps advance
    // by the k samples just processed. Finish: every value sits on its target, ramps or not (after a
    // block that took its values at once, too). Each step ends with ApplyParameterChanges.
    // Also known as NAudioPlugin::BeginParameterSmoothing, StepParameterSmoothing and EndParameterSmoothing;
    // the restart flag is the no-smoothing request (RequestNoSmoothing).
    virtual bool InterpolationPrepare(int32_t count);
    virtual void InterpolationProcess(int32_t done);
    virtual void InterpolationFinish();
    // After the smoothing moved values: the effect takes them over. Nothing here.
    virtual void ApplyParameterChanges() {}

    int32_t requestedChannels_ = -1;
    int32_t requestedInputs_ = -1;
    int32_t requestedOutputs_ = -1;

private:
    struct ChannelModeInfo {
        const char* name;
        int32_t inputs, outputs;
        bool needsTwo;
    };
    static const ChannelModeInfo ChannelModes[ChannelModeCount];

    // The requested channel count, or channels per group when not set.
    int32_t RequestedOrGroup() const noexcept;
    // Channels per group within 1..GroupStride: 0 would divide by zero, more
    // would reach into the next group's pointers.
    int32_t ClampedChannelsPerGroup() const noexcept;
    const ChannelModeInfo& ActiveMode() const noexcept;
    // Stores a changed upsampling setting under both locks and reinitialises.
    template <class T>
    void ChangeUpsampling(T& field, T value);
    NResampler& EnsureResampler(int32_t position);
    // Gives the resampler the plug-in's settings, redesigning on a change.
    void UpdateResampler(NResampler& resampler);
    void ProcessBlock(float** inputs, float** outputs, int32_t count, bool replacing);
    // The plug-in's output of one block, replacing what the outputs held (the pointers made valid).
    void RenderBlock(float** inputs, float** outputs, int32_t count, int32_t inGroups, int32_t outGroups);
    // Channels per group whose pointers must be valid: the group size or the
    // processing counts, whichever is larger, at most GroupStride.
    int32_t UsedChannels() const noexcept;
    // Copies the host inputs (plus the denormal guard, non-finite samples
    // silenced, GuardInputSamples) into the plug-in's own buffers and fills
    // guardedInputs_.
    void CopyGuardedInputs(float** inputs, int32_t inGroups, int32_t inCh, int32_t count);
    // Pass-through copy of silence the length of a block, for missing inputs.
    float* SilenceOf(int32_t count);
    void ZeroOutputs(float** outputs, int32_t firstGroup, int32_t groups, int32_t channels, int32_t count);
    // The automatic gain compensation: learns from the first input group
    // and applies its gain to the first output group.
    void FeedGainCompensation(float** inputs, int32_t count, int32_t channels) noexcept {
        gainCompensator_.MeasureInput(inputs, count, channels);
    }
    void ApplyGainCompensation(float** outputs, int32_t count, int32_t channels) noexcept {
        gainCompensator_.ApplyToOutput(outputs, count, channels);
    }

    NAudioPluginAdapter* adapter_ = nullptr;
    NGainCompensator gainCompensator_;
    // Host parameters in host order; see AddAutomationAdapter for ownership.
    NList<AutomationAdapter*> parameters_;
    std::vector<InterpolationEntry> interpolationTable_;
    std::vector<int32_t> interpolatedIndices_;
    // One smoothed sub-value: the value in force at the end of the last block (previous), where it
    // goes in this one (target), where the ramp is (current) and its step per sample.
    struct SmoothedValue {
        AutomationAdapter* adapter;
        int32_t sub;
        double previous, target, current, step;
        bool changed;
    };
    std::vector<SmoothedValue> smoothed_;  // rebuilt with the indices, under the processing lock
    bool smoothing_ = false;               // a ramp runs in this block
    // Every smoothed value's previous value becomes its value now (a block that took them at once).
    void TakeSmoothedValues();
    // Host parameters waiting for an editor refresh, guarded by editorUpdateLock_.
    NList<AutomationAdapter*> editorUpdateQueue_;
    NLock editorUpdateLock_;
    std::unique_ptr<NParameterIdentifierIndex> identifierIndex_;
    NLock identifierIndexLock_;
    std::unique_ptr<AutomationUpdateRequestThread> updateThread_;
    NAudioPluginEditorServices* editorServices_ = nullptr;
    // Owned; deleted through its virtual destructor, so that the audio road needs no GUI code.
    NOwnerPointer<NObject> editor_;
    bool editorPrepared_ = false;
    std::atomic<bool> editorOpen_{false};
    NXMLItem factoryPresetDocument_;
    NList<NXMLItem*> factoryPresets_;
    std::atomic<bool> dirty_{false};
    std::atomic<bool> bypass_{false};
    std::atomic<bool> noSmoothing_{false};
    std::atomic<uint32_t> hostValuesThread_{0};  // 0: none
    std::atomic<int32_t> suspendCounter_{0};
    // What a suspended block zeroes, published by InitProcessing for the
    // lock-free suspend path.
    std::atomic<int32_t> silentGroups_{0};
    std::atomic<int32_t> silentChannels_{0};
    int32_t upsamplingFactor_ = 1;
    bool highQualityUpsampling_ = true;
    int32_t hostSampleRate_;
    int32_t totalLatency_ = 0;
    bool gainCompensationActive_ = false;

    NObservedLock processingLock_;
    NLock initialisationLock_;

    int32_t configuredChannelMode_ = 0;
    int32_t activeChannelMode_ = 0;
    int32_t modeLatency_ = 0;
    bool activeSurround_[GroupStride] = {true, true, true, true, true, true, true, true};
    int32_t activeSurroundCount_ = GroupStride;
    int32_t modeInputs_ = 2;
    int32_t modeOutputs_ = 2;
    // Taken by InitProcessing: mode inputs, mode processed, inputs, outputs.
    int32_t modeInputChannels_ = 0;
    int32_t modeProcessedChannels_ = 0;
    int32_t inputChannels_ = 0;
    int32_t outputChannels_ = 0;

    NArrayQueue<float> bypassQueues_[MaxPositions];
    NArrayQueue<float> passThroughQueues_[MaxPositions];
    // The unprocessed channel of the single-channel modes, one per group.
    NArrayQueue<float> modeQueues_[MaxGroups];
    std::vector<float> channelBuffers_[MaxPositions];
    std::vector<float> guardBuffers_[MaxPositions];
    std::vector<float> silence_;
    std::vector<float> discard_;
    float* internalInputs_[MaxPositions] = {};
    float* internalOutputs_[MaxPositions] = {};
    float* guardedInputs_[MaxPositions] = {};
    float* compactInputs_[MaxPositions] = {};
    float* compactOutputs_[MaxPositions] = {};
    float* localInputs_[MaxPositions] = {};
    float* localOutputs_[MaxPositions] = {};
    std::unique_ptr<NResampler> resamplers_[MaxPositions];
};

// Keeps the plug-in's blocks silent from construction until Release or the
// end of the scope, however that ends: blocks that arrive while the plug-in
// is prepared again come out silent instead of waiting.
class NSuspensionHolder {
public:
    explicit NSuspensionHolder(NAudioPlugin& plugin) noexcept : plugin_(&plugin) { plugin.Suspend(); }
    ~NSuspensionHolder() { Release(); }
    NSuspensionHolder(const NSuspensionHolder&) = delete;
    NSuspensionHolder& operator=(const NSuspensionHolder&) = delete;
    // Lets the blocks play again now; the end of the scope then does nothing.
    void Release() noexcept {
        if (plugin_ != nullptr) plugin_->Resume();
        plugin_ = nullptr;
    }

private:
    NAudioPlugin* plugin_;
};

// What changing the plug-in's whole setting holds, in the plug-in's order:
// the blocks suspended, the editor lock, the processing lock; released in
// reverse.
class NReinitialisationHolder {
public:
    explicit NReinitialisationHolder(NAudioPlugin& plugin)
        : suspension_(plugin), editor_(plugin.InitialisationLock()), processing_(plugin.ProcessingLock()) {}

private:
    NSuspensionHolder suspension_;
    NSynchronizerHolder editor_;
    NSynchronizerHolder processing_;
};
