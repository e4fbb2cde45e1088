#pragma once
// NAudioPluginVST3Adapter: one plug-in object presented to a VST3 host as a single-component plug-in.
// The one object is the component, the audio processor and the edit controller at once; it owns the
// plug-in and talks back to it as its NAudioPluginAdapter.
//
// Threads: the host's main thread calls the set-up, bus, parameter and state operations; process runs
// on the host's audio thread and allocates nothing. Bus arrangements, the processing set-up and the
// parameter list change only while processing is off, as hosts must keep to. Every operation the host
// calls catches everything: no exception leaves the adapter.
//
// Parameter identifiers: 0..n-1 the plug-in's parameters (identifier = index), 10000 + c for MIDI
// controller c (0..127, 128 aftertouch, 129 pitch bend), 32767 the bypass.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/threads/NLock.h"
#include "hosts/vst3/Vst3Abi.h"
#include "plugin/NAudioPlugin.h"

class NAudioPluginVST3Adapter final : public Vst3Component,
                                      public Vst3AudioProcessor,
                                      public Vst3EditController,
                                      public Vst3EditController2,
                                      public Vst3ConnectionPoint,
                                      public Vst3MidiMapping,
                                      public Vst3UnitInfoInterface,
                                      public NAudioPluginAdapter {
public:
    static constexpr Vst3ParamId ControllerBase = 10000;
    static constexpr int32_t ControllerCount = 130;
    static constexpr Vst3ParamId PitchBendId = ControllerBase + 129;
    static constexpr Vst3ParamId BypassId = 32767;
    // Note events the plug-in may queue between two blocks that reach the host; later ones are dropped
    // (the queue never grows on the audio thread).
    static constexpr int32_t OutputEventCapacity = 2048;

    // Takes the plug-in (not null) and counts one more live instance, which keeps the module object
    // alive (NInstanceCount). The reference count starts at 1 for the creator; the last release
    // deletes the adapter and with it the plug-in.
    explicit NAudioPluginVST3Adapter(std::unique_ptr<NAudioPlugin> plugin);
    NAudioPluginVST3Adapter(const NAudioPluginVST3Adapter&) = delete;
    NAudioPluginVST3Adapter& operator=(const NAudioPluginVST3Adapter&) = delete;

    NAudioPlugin& Plugin() noexcept { return *plugin_; }

    // ---- FUnknown -------------------------------------------------------------------------------
    // The component, processor, both controller interfaces and the connection point; null iid or
    // out pointer give an invalid-argument answer.
    Vst3Result queryInterface(const char* iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // ---- Plug-in base (component and controller) -------------------------------------------------
    // Once per life (a second call, such as the controller's after the component's, changes nothing):
    // keeps the context, attaches to the plug-in, stereo buses and the MIDI buses the plug-in asks for,
    // the parameter list, 44100 Hz. A failure answers an internal error and leaves the adapter
    // uninitialised.
    Vst3Result initialize(Vst3Unknown* context) override;
    // Removes every bus and the parameter list, releases the host context and the peer.
    Vst3Result terminate() override;

    // ---- Component ------------------------------------------------------------------------------
    Vst3Result getControllerClassId(char* classId) override;
    Vst3Result setIoMode(int32_t mode) override;
    int32_t getBusCount(int32_t mediaType, int32_t direction) override;
    Vst3Result getBusInfo(int32_t mediaType, int32_t direction, int32_t index, Vst3BusInfo& bus) override;
    Vst3Result getRoutingInfo(Vst3RoutingInfo& input, Vst3RoutingInfo& output) override;
    Vst3Result activateBus(int32_t mediaType, int32_t direction, int32_t index, Vst3Bool state) override;
    // Activating prepares the plug-in's processing.
    Vst3Result setActive(Vst3Bool state) override;
    // The state document of NHostStateChunk, read in pieces until the stream ends. Bytes that are not
    // a state answer false and leave the plug-in unchanged.
    Vst3Result setState(Vst3BStream* state) override;
    // Writes the whole state document; a failure to make it or a stream that takes less answers false.
    Vst3Result getState(Vst3BStream* state) override;

    // ---- Audio processor --------------------------------------------------------------------------
    // Takes the first arrangement of each direction as the proposal. A direction wider than the
    // plug-in's channels per group gets the adapter's own choice (stereo for groups of 2, else 8.0)
    // and the answer is false: the host reads the buses back.
    Vst3Result setBusArrangements(Vst3Speakers* inputs, int32_t numIns, Vst3Speakers* outputs,
                                  int32_t numOuts) override;
    Vst3Result getBusArrangement(int32_t direction, int32_t index, Vst3Speakers& arrangement) override;
    // 32-bit samples only.
    Vst3Result canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override;
    // A sample rate above 100 Hz (rounded, halves up) is given to the plug-in; a sample size other
    // than 32-bit is refused before anything changes.
    Vst3Result setupProcessing(Vst3ProcessSetup& setup) override;
    Vst3Result setProcessing(Vst3Bool state) override;
    // One host block: each parameter queue's last value at the block's start, the transport, the
    // events at their sample offsets, the audio of each host bus in the plug-in's group of the same
    // number (the whole block at once), and the MIDI the plug-in queued to the host's output list.
    Vst3Result process(Vst3ProcessData& data) override;
    uint32_t getTailSamples() override;

    // ---- Edit controller --------------------------------------------------------------------------
    Vst3Result setComponentState(Vst3BStream* state) override;
    int32_t getParameterCount() override;
    Vst3Result getParameterInfo(int32_t index, Vst3ParameterInfo& info) override;
    // The plug-in's text of the value, cut to the host's 128 units (at a whole character).
    Vst3Result getParamStringByValue(Vst3ParamId id, Vst3ParamValue valueNormalized, Vst3Char* string128) override;
    Vst3Result getParamValueByString(Vst3ParamId id, Vst3Char* string, Vst3ParamValue& valueNormalized) override;
    Vst3ParamValue normalizedParamToPlain(Vst3ParamId id, Vst3ParamValue valueNormalized) override;
    Vst3ParamValue plainParamToNormalized(Vst3ParamId id, Vst3ParamValue plainValue) override;
    // The plug-in's value; the bypass flag for the bypass; 0 for the controllers.
    Vst3ParamValue getParamNormalized(Vst3ParamId id) override;
    // Changes the controller's copy of the value only: the plug-in changes through the processor's
    // parameter changes.
    Vst3Result setParamNormalized(Vst3ParamId id, Vst3ParamValue value) override;
    // Keeps a reference to the handler (null lets it go).
    Vst3Result setComponentHandler(Vst3ComponentHandler* handler) override;
    // For exactly "editor", when the plug-in has editor services: a new view (the caller's
    // reference), which the adapter also keeps for ChangeEditorSize. Otherwise null.
    Vst3Unknown* createView(const char* name) override;

    // ---- Edit controller 2 --------------------------------------------------------------------------
    Vst3Result setKnobMode(int32_t mode) override;
    Vst3Result openHelp(Vst3Bool onlyCheck) override;
    Vst3Result openAboutBox(Vst3Bool onlyCheck) override;

    // ---- Connection point ---------------------------------------------------------------------------
    Vst3Result connect(Vst3ConnectionPoint* other) override;
    Vst3Result disconnect(Vst3ConnectionPoint* other) override;
    Vst3Result notify(Vst3Unknown* message) override;

    // ---- MIDI controller mapping --------------------------------------------------------------------
    // The parameter of a MIDI controller (0..129) on any bus and channel; other controllers answer
    // false.
    Vst3Result getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t controller,
                                           Vst3ParamId& id) override;

    // ---- Units --------------------------------------------------------------------------------------
    // The plug-in is one root unit without program lists: no unit or list is described, programs have
    // no names, and the selection only remembers the unit a host chose.
    int32_t getUnitCount() override { return 0; }
    Vst3Result getUnitInfo(int32_t unitIndex, Vst3UnitInfo& info) override;
    int32_t getProgramListCount() override { return 0; }
    Vst3Result getProgramListInfo(int32_t listIndex, Vst3ProgramListInfo& info) override;
    Vst3Result getProgramName(int32_t listId, int32_t programIndex, Vst3String128 name) override;
    Vst3Result getProgramInfo(int32_t listId, int32_t programIndex, const char* attributeId,
                              Vst3String128 attributeValue) override;
    Vst3Result hasProgramPitchNames(int32_t listId, int32_t programIndex) override;
    Vst3Result getProgramPitchName(int32_t listId, int32_t programIndex, int16_t midiPitch,
                                   Vst3String128 name) override;
    int32_t getSelectedUnit() override { return selectedUnit_.load(std::memory_order_relaxed); }
    Vst3Result selectUnit(int32_t unitId) override;
    Vst3Result getUnitByBus(int32_t type, int32_t direction, int32_t busIndex, int32_t channel,
                            int32_t& unitId) override;
    Vst3Result setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, Vst3BStream* data) override;

    // ---- The plug-in's side (NAudioPluginAdapter) ----------------------------------------------------
    // performEdit to the component handler for a plug-in parameter; 1 when the handler took it. On the
    // thread of a running block, a point in that block's output parameter changes instead (1 when added).
    int64_t SendAutomation(int32_t index, double value) override;
    void SendBypassAutomation() override;
    // Queues a note-on (0x9n) or note-off (0x8n) for the host's output event list; other messages
    // have no note event and are not queued.
    void GenerateMIDIEvent(int32_t offset, const uint8_t message[4]) override;
    // The host is not told.
    void LatencyChanged(int32_t) override {}
    // Asks the host's frame to resize the view; true when the frame did, and also while a resize the
    // host started is running (its echo). False without an editor, a view or a frame.
    bool ChangeEditorSize(int32_t width, int32_t height) override;

    // The editor view: embeds, sizes and hides the plug-in's editor root, which lives as long as the
    // plug-in. It holds a reference to the adapter, so the adapter outlives every view.
    class NEditor final : public Vst3PlugView {
    public:
        explicit NEditor(NAudioPluginVST3Adapter& adapter) noexcept;

        Vst3Result queryInterface(const char* iid, void** object) override;
        uint32_t addRef() override;
        uint32_t release() override;
        // True for exactly "HWND".
        Vst3Result isPlatformTypeSupported(const char* type) override;
        // Makes the editor ready, embeds it into parent and shows it; ok when it could be shown.
        Vst3Result attached(void* parent, const char* type) override;
        // Hides the editor and takes it out of the host's window; always false.
        Vst3Result removed() override;
        Vst3Result onWheel(float) override;
        // Ok when the editor used the key; the modifiers are not used.
        Vst3Result onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) override;
        Vst3Result onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) override;
        // Makes the editor ready (built and prepared once) and gives its size; false when no editor
        // could be made.
        Vst3Result getSize(Vst3ViewRect* size) override;
        // The prepared editor takes the new size; always false.
        Vst3Result onSize(Vst3ViewRect* newSize) override;
        Vst3Result onFocus(Vst3Bool) override;
        // The adapter keeps the frame for ChangeEditorSize; false.
        Vst3Result setFrame(Vst3PlugFrame* frame) override;
        Vst3Result canResize() override;
        // Widens the rectangle to the editor's minimal size; false while the editor is not prepared.
        Vst3Result checkSizeConstraint(Vst3ViewRect* rect) override;

    private:
        // Reached through release() only; the adapter forgets the view.
        ~NEditor();
        bool Ready();

        NAudioPluginVST3Adapter& adapter_;
        Vst3RefCount references_;
    };
    NEditor* EditorView() const noexcept { return view_; }
    Vst3PlugFrame* EditorFrame() const noexcept { return frame_; }

    // One incoming parameter value (see the identifiers above), at once; unknown identifiers and
    // values that are not finite are ignored.
    void ApplyParameterChange(Vst3ParamId id, double value);
    // Each queue's last point.
    void ApplyLastPoints(Vst3ParameterChanges* changes);

    // Events the plug-in queued that have not reached a host yet.
    int32_t QueuedOutputEvents() const noexcept { return outputEventCount_; }

private:
    struct Bus {
        Vst3BusInfo info;
        Vst3Speakers arrangement;
        bool active;
    };
    // Reached through release() only.
    ~NAudioPluginVST3Adapter();

    std::vector<Bus>& BusList(int32_t mediaType, int32_t direction) noexcept;
    void AddBus(std::vector<Bus>& list, int32_t mediaType, int32_t direction, const char16_t* name, int32_t busType,
                uint32_t flags, Vst3Speakers arrangement, int32_t channels);
    // The audio buses from the plug-in's channel groups and the current arrangements.
    void SetupBuses();
    void RegisterParameters();
    // The position of an identifier in the parameter list, -1 when it has none.
    int32_t ParameterPosition(Vst3ParamId id) const noexcept;
    // InitProcessing with blocks held silent meanwhile.
    void Reinitialise();

    // process, step by step.
    void ReadProcessContext(const Vst3ProcessContext& context);
    // The events of samples from..to of a block of count samples; position and perSample give the
    // block's song position and its step per sample.
    void ProcessEvents(Vst3EventList* events, int32_t from, int32_t to, int32_t count, double position,
                       double perSample);
    void ProcessSegment(Vst3ProcessData& data, int32_t from, int32_t to);
    // Hands the queued events to the host's list of a block of count samples.
    void FlushOutputEvents(Vst3EventList* events, int32_t count);

    Vst3RefCount references_;
    std::unique_ptr<NAudioPlugin> plugin_;
    // The last view made and the frame the host last gave one (not counted: the view counts the
    // adapter, and the host keeps its frame alive while the view is attached).
    NEditor* view_ = nullptr;
    Vst3PlugFrame* frame_ = nullptr;
    bool resizing_ = false;
    Vst3Ptr<Vst3Unknown> hostContext_;
    Vst3Ptr<Vst3ConnectionPoint> peer_;
    // Taken briefly by setComponentHandler and the automation senders.
    NLock handlerLock_;
    Vst3Ptr<Vst3ComponentHandler> handler_;
    // The thread passing a change of the plug-in on to the host (0: none): a change the host hands
    // back on that thread meanwhile is the plug-in's own and is not applied again.
    std::atomic<uintptr_t> sendingThread_{0};
    // The thread running process (0: none) and that block's output parameter changes, which
    // SendAutomation fills on that thread.
    std::atomic<uintptr_t> blockThread_{0};
    Vst3ParameterChanges* blockOutputChanges_ = nullptr;

    Vst3Speakers inputArrangement_ = Vst3ArrangementStereo;
    Vst3Speakers outputArrangement_ = Vst3ArrangementStereo;
    std::vector<Bus> audioInputs_, audioOutputs_, eventInputs_, eventOutputs_;
    std::vector<Vst3ParameterInfo> parameters_;
    // setParamNormalized's copies, by list position, each marked while no block or state load has
    // applied it since and no other road has written the parameter (set on the host's threads, cleared
    // on the audio thread and by the plug-in's automation). seen: the plug-in's value at the host's set.
    struct ControllerValue {
        std::atomic<double> value{0.0};
        std::atomic<double> seen{0.0};
        std::atomic<bool> unapplied{false};
    };
    double PluginValueAt(int32_t at);
    std::unique_ptr<ControllerValue[]> controllerValues_;
    void ApplyUnappliedControllerValues();
    int32_t pluginParameterCount_ = 0;
    Vst3ProcessSetup setup_{Vst3ModeRealtime, Vst3Sample32, 1024, 44100.0};
    int32_t knobMode_ = 0;
    double lastSongPosition_ = 0.0;

    std::atomic<int32_t> selectedUnit_{0};  // the root unit until a host selects another
    NLock outputEventLock_;
    std::unique_ptr<Vst3Event[]> outputEvents_;
    int32_t outputEventCount_ = 0;
};
