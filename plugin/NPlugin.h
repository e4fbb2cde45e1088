#pragma once
// The effect side and the owner side of the plug-in dispatch: NPlugin (an
// effect driven by integer opcodes with an argument block), NAudioEffectPlugin
// (the audio opcodes 100 to 107), NPluginHost and NAudioEffectPluginHost (the
// owner's proxy that reaches an effect only through its interface function).
//
// Threads: opcodes 0 to 20 come from the owner's GUI or set-up thread; 101
// (Process) and 104 from the audio thread. Dispatch itself takes no lock;
// closing (opcode 1) waits on the effect's state lock, which the processing
// path holds, so an instance is never deleted while it processes.

#include <cstdint>
#include <memory>

#include "core/NException.h"
#include "core/containers/NArrayQueue.h"
#include "core/threads/NEvent.h"
#include "core/containers/NList.h"
#include "core/threads/NLock.h"
#include "core/containers/NOwnerPointer.h"
#include "core/text/NString.h"
#include "core/containers/NTag.h"
#include "plugin/parameters/NParameterInfo.h"
#include "streams/NStorage.h"

// The argument block of every dispatch: four tagged values. Destroying it
// resets them from the last to the first, deleting owned objects.
class NHostCallArgs {
public:
    NHostCallArgs() noexcept = default;
    ~NHostCallArgs() {
        for (int32_t k = 3; k >= 0; --k) args_[k].Reset();
    }
    NHostCallArgs(const NHostCallArgs&) = delete;
    NHostCallArgs& operator=(const NHostCallArgs&) = delete;

    // A plain value (kind 1) in variant k (0..3).
    void SetValue(int32_t k, int64_t value) noexcept {
        // The tag keeps a plain pointer it never dereferences or deletes.
        args_[k].SetNotOwned(static_cast<NObject*>(reinterpret_cast<void*>(static_cast<intptr_t>(value))));
    }
    void SetPointer(int32_t k, const void* pointer) noexcept {
        args_[k].SetNotOwned(static_cast<NObject*>(const_cast<void*>(pointer)));
    }
    // The value of variant k (0 when it is empty).
    int64_t Value(int32_t k) const noexcept {
        return args_[k].Kind() == NTag::Empty ? 0
                                              : static_cast<int64_t>(reinterpret_cast<intptr_t>(args_[k].Payload()));
    }
    int32_t Value32(int32_t k) const noexcept { return static_cast<int32_t>(Value(k)); }
    void* Pointer(int32_t k) const noexcept { return args_[k].Kind() == NTag::Empty ? nullptr : args_[k].Payload(); }
    NTag& Tag(int32_t k) noexcept { return args_[k]; }

private:
    NTag args_[4];
};

// Interface function of an effect: (instance handle, opcode, block). A null
// instance creates a new instance first.
using NPluginInterfaceFunction = int64_t (*)(void* instance, int32_t opcode, NHostCallArgs& args);
// Host callback: (host handle, opcode, block).
using NPluginHostCallback = int64_t (*)(void* host, int32_t opcode, NHostCallArgs& args);

// Counters, the modulators' phase-sync groups, per-channel factors and the
// block queue pairs of an effect's processing.
struct NProcessingState {
    static constexpr int32_t PhaseSyncGroups = 4;

    // One group of modulators that run with one phase and rate. The first
    // member of a block gives the group its phase; a member whose rate
    // differs while no leader is set leads the group for the block.
    struct PhaseSyncGroup {
        bool leader = false;
        int32_t members = 0;
        int32_t expected = 0;
        double increment = 0.0;
        double phase = 0.0;
        double endPhase = 0.0;
    };

    NProcessingState() {
        ResetCounters();
        ResetFactors();
    }
    // Closes a block of the phase-sync groups: each group starts the next
    // block where its phase ended, with no member seen yet.
    void ResetCounters() noexcept {
        for (int64_t& c : counters) c = 0;
        for (PhaseSyncGroup& g : phaseSync) {
            if (g.members < g.expected) g.leader = false;
            g.phase = g.endPhase;
            g.members = 0;
        }
    }
    void ResetFactors() noexcept {
        for (double& f : factors) f = 1.0;
    }
    // A modulator of group (0..3) aligns its phase and increment (cycles per
    // sample) for a block of n samples. Other groups change nothing.
    void SyncPhase(int32_t group, double& phase, double& increment, int32_t n) noexcept;

    int64_t counters[4];
    PhaseSyncGroup phaseSync[PhaseSyncGroups];
    double factors[8];
    // Two pairs of float queues with a work block, the second queue of each one block of silence behind.
    // Held, primed, for the framework's block processing; its FIR filtering keeps the same form in buffers
    // sized when its filter is set (NFirConvolver), since appending to these queues on the audio thread would
    // allocate there whenever a host's block outgrew their storage.
    NBlockQueuePair<512> blockQueues[2];
    NOwnerPointer<NObject> ownedCallback;  // deleted with the state
    uint8_t flag0 = 0;
    uint8_t flag1 = 1;
    // The editor mode the generic parameter panels are built in (0 sliders, 1 knobs, 2 value buttons);
    // null: sliders. Not owned.
    const int32_t* editorMode = nullptr;
};

// What an effect exposes through opcode 2.
struct NPluginDescription {
    static constexpr uint32_t FlagParametersChanged = 0x400;

    uint32_t flags = 0x22;
    NParameterInfo* parameters = nullptr;  // the effect's array
    int32_t parameterCount = 0;
    NSpecialParameterInfo* specials = nullptr;
    int32_t specialCount = 0;
    NList<int64_t> items0;
    NList<int64_t> items1;
    int32_t fields1[3] = {1, 1, 1};
    int64_t field64 = 0;
    NProcessingState processing;
    NProcessingState* processingState = &processing;
    int32_t fields2[3] = {-1, 0, 2147483647};
    double channelFactors[8] = {1, 1, 1, 1, 1, 1, 1, 1};
};

class NXMLItem;

// Randomises a drawn shape model from the presets its preset manager keeps.
// The preset library, which lies above this one, installs it at start-up;
// without one, shapes are left as they are.
using NShapeRandomizer = void (*)(void* shapeModel);
// Returns the randomizer it replaces.
NShapeRandomizer SetShapeRandomizer(NShapeRandomizer randomizer) noexcept;

// A load or a randomisation of an effect's settings worked out aside (NPlugin::PrepareLoadParameters,
// PrepareRandomizeParameters) and put in place by NPlugin::CommitParameters, for callers that hold the
// processing lock (which the audio thread waits on) only for the commit: the preparation reads the
// document, draws the random numbers and allocates; the commit stores without allocating and leaves the
// replaced parts here, to be freed after the lock. An effect adds its own parts in a derived class.
class NPluginPreparedParameters {
public:
    virtual ~NPluginPreparedParameters() = default;
    NXMLItem* item = nullptr;  // a load's document, read again by StoreExtra; null for a randomisation
    bool randomization = false;
    // Copies of the description's records holding the new values; a group's switch points into groupBytes.
    std::unique_ptr<NParameterInfo[]> records;
    std::unique_ptr<uint8_t[]> groupBytes;
};

class NPlugin : public NEventTarget {
public:
    NPlugin();
    ~NPlugin() override;

    // The opcode table; unknown opcodes give -1. Never throws.
    virtual int64_t Dispatch(int32_t opcode, NHostCallArgs& args);
    // Stores the host handle and callback; returns the plug-in itself.
    virtual void* AttachHost(void* host, NPluginHostCallback callback);
    virtual void Initialize() {}
    // Copies every float parameter's value into its last synchronised value.
    virtual void SyncParameterValues();
    virtual void OnParameterChange(int32_t) {}
    virtual void ApplyParameters() {}
    virtual void CreateEditorControls(void*) {}
    virtual void ReleaseEditorControls(void*) {}
    // Writes every parameter's value into the item; true on success.
    // The answers say whether the item was written or read (false only for a
    // null item), not a constant false: the band presets' save and load hooks
    // hand them on to the preset manager, which takes false for a preset not
    // stored or not applied, and opcodes 11 and 12 answer 1 or 0 from them.
    virtual bool SaveParameters(NXMLItem* item);
    // Reads them back under the state lock, clamped into their ranges; true
    // when the item could be read.
    virtual bool LoadParameters(NXMLItem* item);
    virtual void StoreExtra(const NStorage&) {}
    virtual void OnParametersLoaded() {}
    virtual void Command13() {}
    virtual int32_t Query(int64_t) { return -1; }
    // Randomises every parameter; a full randomisation (1.0) also the special
    // items. Then ApplyParameters. Returns 0.
    virtual int32_t RandomizeParameters(double amount);
    // Has every drawn shape among the special parameters (kind 0) randomised
    // from its stored presets through the installed shape randomizer.
    // Also known as virtual operation 16 (each kind-0 entry's preset manager
    // runs NPresetManagerT::StoreSettings, here GenerateRandomSettings).
    virtual void RandomizeSpecialItems();
    virtual int64_t Command(int64_t, int64_t) { return -1; }
    // LoadParameters and RandomizeParameters in two steps (NPluginPreparedParameters), with the same result
    // and the same random draws: the preparation on the GUI thread before the caller's lock, the commit
    // (of what this effect prepared) under it. Null where the effect offers no such form, and the caller
    // then takes the one step: here a full randomisation, whose special items are the effect's own. An
    // effect that overrides LoadParameters or RandomizeParameters overrides these too.
    virtual std::unique_ptr<NPluginPreparedParameters> PrepareLoadParameters(NXMLItem& item);
    virtual std::unique_ptr<NPluginPreparedParameters> PrepareRandomizeParameters(double amount);
    // RandomizeSpecialItems in the same two steps: the shapes' stored presets are read and the items drawn
    // before the caller's lock, the commit puts them in place and applies the parameters. Null where the
    // effect offers no such form: the caller then runs RandomizeSpecialItems and ApplyParameters.
    virtual std::unique_ptr<NPluginPreparedParameters> PrepareRandomizeSpecialItems();
    virtual void CommitParameters(NPluginPreparedParameters& prepared);

    // Applies the parameters when the description marks them changed.
    void ApplyParametersIfChanged();

    NPluginDescription& Description() noexcept { return description_; }
    void* HostHandle() const noexcept { return host_; }
    NPluginHostCallback HostCallback() const noexcept { return callback_; }
    // The lock that guards the effect's state (its own object lock until an
    // owner points it at another).
    NSynchronizer* StateLock() const noexcept { return stateLock_; }
    void SetStateLock(NSynchronizer* lock) noexcept { stateLock_ = lock != nullptr ? lock : &objectLock_; }

protected:
    // Hands the effect's parameter array to the description.
    void SetParameters(NParameterInfo* parameters, int32_t count) noexcept {
        description_.parameters = parameters;
        description_.parameterCount = count;
    }
    // The parts of the two-step form that every effect shares. PrepareRecords copies the description's
    // records (with the present values, taken under the state lock) into prepared; ReadRecords and
    // RandomizeRecords are the per-record work of LoadParameters and RandomizeParameters on such records.
    void PrepareRecords(NPluginPreparedParameters& prepared);
    void ReadRecords(NParameterInfo* records, NXMLItem& item);
    void RandomizeRecords(NParameterInfo* records, double amount);
    // Stores the prepared values (text values exchanged), then ends as LoadParameters or RandomizeParameters
    // end. The caller holds the state lock.
    void CommitRecords(NPluginPreparedParameters& prepared);
    // RandomizeSpecialItems on stand-ins: standIns[k] (a copy made aside) is randomised for special k.
    void RandomizeSpecialItemsOf(void* const* standIns);

private:
    // The end of a load after the values: StoreExtra under the state lock, OnParametersLoaded,
    // ApplyParameters, SyncParameterValues.
    void EndLoad(NXMLItem* item);

    NPluginHostCallback callback_ = nullptr;
    void* host_ = nullptr;
    NLock objectLock_;
    NSynchronizer* stateLock_;
    NPluginDescription description_;
};

// Processing context handed to Process (the owner's; opaque to the framework).
struct NProcessingContext;

class NAudioEffectPlugin : public NPlugin {
public:
    // Handles opcodes 100 to 107, passes the others to NPlugin.
    int64_t Dispatch(int32_t opcode, NHostCallArgs& args) override;

    // Stores the format; returns 0.
    virtual int32_t SetProcessingFormat(int32_t channels, int32_t sampleRate) {
        channels_ = channels;
        sampleRate_ = sampleRate;
        return 0;
    }
    virtual void Notify107() {}
    // Audio thread: processes count samples of every channel.
    virtual void Process(NProcessingContext* context, float* const* inputs, float* const* outputs, int32_t count) = 0;
    virtual void Notify106() {}
    virtual int32_t Query102() { return 0; }
    virtual int32_t GetLatency() { return 0; }
    virtual int32_t GetTailSize() { return 0; }
    // Advances the effect's state by count samples without output.
    virtual void SkipSamples(int32_t) {}

    int32_t Channels() const noexcept { return channels_; }
    int32_t SampleRate() const noexcept { return sampleRate_; }

private:
    int32_t channels_ = 0;
    int32_t sampleRate_ = 0;
};

// The body of an effect's exported interface function: a null instance is
// created first, for opcode 0 (attach) only: any other opcode without an
// instance gives -1, as an instance nobody holds would leak or, deleted,
// leave its answer (a description address) dangling. Opcode 7 returns the
// instance; every other opcode goes to its Dispatch. Exceptions never leave
// it (the result is then -1). A foreign exception is reported under
// qualifiedName, the name of the exported function this body serves.
template <class Effect>
int64_t NPluginInterfaceEntry(void* instance, int32_t opcode, NHostCallArgs& args,
                              const char* qualifiedName = "NPluginInterfaceEntry") noexcept {
    // An NException is dropped, any other is reported; either way the host gets -1.
    return NCatchAll(qualifiedName, int64_t{-1}, [&]() -> int64_t {
        NPlugin* plugin = static_cast<NPlugin*>(instance);
        std::unique_ptr<NPlugin> created;
        if (plugin == nullptr) {
            if (opcode != 0) return -1;
            created.reset(new Effect());
            plugin = created.get();
        }
        if (opcode == 7) return reinterpret_cast<intptr_t>(plugin);
        const int64_t result = plugin->Dispatch(opcode, args);
        // A new instance lives on only when the call attached it.
        if (created && result == reinterpret_cast<intptr_t>(plugin)) created.release();
        return result;
    });
}

// The owner side of one effect instance.
class NPluginHost : public NEventTarget {
public:
    using Callback = int64_t (*)(NPluginHost* host, int32_t opcode, NHostCallArgs& args);
    static constexpr int32_t UserSlots = 8;

    NPluginHost() = default;
    // Closes the instance (opcode 1) when creation had succeeded, frees the
    // user values. Creation, not an owner, decides: the adapters create their
    // hosts without an owner, and their instances would otherwise never be
    // closed and leak with everything they hold.
    ~NPluginHost() override;

    virtual bool Open() = 0;
    virtual void OnOpened() {}
    // Calls from the effect: 0 answers HostQuery, 1..7 the installed
    // callbacks (0 when set, 0 also when not), others -1.
    virtual int64_t HandlePluginCall(int32_t opcode, NHostCallArgs& args);
    virtual int32_t HostQuery(int64_t) { return -1; }

    // Calls the interface function with the instance; -1 without one.
    int64_t Dispatch(int32_t opcode, NHostCallArgs& args);
    int64_t Dispatch(int32_t opcode) {
        NHostCallArgs none;
        return Dispatch(opcode, none);
    }
    // Registers the listener with the effect: marks it attached, then sends opcode 5 with the listener
    // (borrowed) as the first argument. Without an interface function only the mark changes.
    void AttachListener(void* listener);
    // The same with the mark cleared and opcode 6.
    void DetachListener(void* listener);
    bool IsListenerAttached() const noexcept { return listenerAttached_; }
    // The callback handed to the effect at attach time.
    // Also known as NPluginHost::HostCallback.
    static int64_t HostCallbackEntry(void* host, int32_t opcode, NHostCallArgs& args) noexcept;

    void SetCallback(int32_t opcode, Callback callback) noexcept {
        if (opcode >= 1 && opcode <= 7) callbacks_[opcode - 1] = callback;
    }
    // Puts the pointer (kind 1) under the key: in the key's slot when it has
    // one, else in the first free user slot; false when all are taken.
    bool SetUserValue(int32_t key, void* pointer) noexcept;
    // The pointer under the key, or null.
    void* UserValue(int32_t key) const noexcept;

    NPluginDescription* Description() const noexcept { return description_; }
    void* Instance() const noexcept { return instance_; }
    const NString& Name() const noexcept { return name_; }
    NObject* Owner() const noexcept { return owner_; }

protected:
    NPluginInterfaceFunction interface_ = nullptr;
    void* instance_ = nullptr;
    NPluginDescription* description_ = nullptr;
    NString name_;
    NObject* owner_ = nullptr;
    bool created_ = false;

private:
    friend class NAudioEffectPluginHost;
    NString path_;
    bool listenerAttached_ = false;
    Callback callbacks_[7] = {};
    // A flag of the plug-in record no operation reads yet.
    [[maybe_unused]] bool flag1_ = true;
    struct UserSlot {
        int32_t key = -1;
        NTag tag;
    };
    UserSlot user_[UserSlots];
};

class NAudioEffectPluginHost : public NPluginHost {
public:
    static constexpr int32_t NoInterfaceFunction = 4;
    static constexpr int32_t OpenFailed = 5;
    static constexpr int32_t NoDescription = 6;

    // Creates, attaches, describes and initialises an instance through the
    // interface function. 0 and the new host in out, or 4 (no function),
    // 5 (no instance) or 6 (no description) with out empty.
    static int32_t Create(NObject* owner, const NString& name, NPluginInterfaceFunction function,
                          NOwnerPointer<NAudioEffectPluginHost>& out);

    // Attaches a new instance; true when that failed.
    bool Open() override;
    int32_t GetTailSize() { return static_cast<int32_t>(NPluginHost::Dispatch(105)); }
    void Notify106() { NPluginHost::Dispatch(106); }
    // The effect's GUI-side initialisation (opcode 107).
    void Notify107() { NPluginHost::Dispatch(107); }
};
