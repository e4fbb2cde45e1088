#include "hosts/vst3/NAudioPluginVST3Adapter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/NException.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/state/NHostStateChunk.h"
#include "plugin/editorlife/NAudioPluginEditorServices.h"
#include "plugin/parameters/NParameterInfo.h"

namespace {

// The plug-in's note velocity 0..127 as the host's 0..1 (1/127 in single precision).
constexpr double VelocityScale = 0.007874015718698502;

// A number per thread that is never 0.
uintptr_t ThisThread() noexcept {
    static thread_local char marker;
    return reinterpret_cast<uintptr_t>(&marker);
}

// The text into a host field of `size` units with its terminator; never cut between the two
// halves of a surrogate pair.
void CopyText(Vst3Char* to, int32_t size, const NString& text) {
    int32_t n = std::min(text.Length(), size - 1);
    if (n > 0 && n < text.Length()) {
        const char16_t last = text.CharAt(n - 1);
        if (last >= 0xD800 && last <= 0xDBFF) --n;
    }
    for (int32_t i = 0; i < n; ++i) to[i] = text.CharAt(i);
    to[n] = 0;
}

void CopyText(Vst3Char* to, int32_t size, const char16_t* text) {
    int32_t i = 0;
    for (; i < size - 1 && text[i] != 0; ++i) to[i] = text[i];
    to[i] = 0;
}

// A host's terminated text, read no further than 128 units (the largest field it has).
NString HostText(const Vst3Char* text) {
    int32_t n = 0;
    while (n < 128 && text[n] != 0) ++n;
    return NString(text, n);
}

int32_t ChannelsOf(Vst3Speakers arrangement) noexcept { return std::popcount(arrangement); }

double Normalised(double value) noexcept { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

}  // namespace

NAudioPluginVST3Adapter::NAudioPluginVST3Adapter(std::unique_ptr<NAudioPlugin> plugin)
    : plugin_(std::move(plugin)), outputEvents_(std::make_unique<Vst3Event[]>(OutputEventCapacity)) {
    if (!plugin_) NThrowInvalidArgument("No plug-in object.");
    // Counted here rather than in initialize: hosts create and release instances they never
    // initialise (a scan), and a destructor giving back a count initialize never took would destroy
    // the module object under the instances still alive.
    NInstanceCount::Acquire();
}

NAudioPluginVST3Adapter::~NAudioPluginVST3Adapter() {
    NCatchAll("NAudioPluginVST3Adapter::~NAudioPluginVST3Adapter", [&] {
        terminate();
        // The plug-in's own threads may call back into this adapter until its destructor has
        // stopped them: it stays reachable while it goes (a reset would empty the pointer first).
        delete plugin_.get();
        (void)plugin_.release();
    });
    // The module goes with the last plug-in instance of either interface.
    NInstanceCount::Release();
}

// ---- FUnknown ---------------------------------------------------------------------------------------

Vst3Result NAudioPluginVST3Adapter::queryInterface(const char* iid, void** object) {
    if (object == nullptr) return Vst3InvalidArgument;
    *object = nullptr;
    if (iid == nullptr) return Vst3InvalidArgument;
    if (Vst3Unknown::Iid.Matches(iid) || Vst3PluginBase::Iid.Matches(iid) || Vst3Component::Iid.Matches(iid))
        *object = static_cast<Vst3Component*>(this);
    else if (Vst3AudioProcessor::Iid.Matches(iid))
        *object = static_cast<Vst3AudioProcessor*>(this);
    else if (Vst3EditController::Iid.Matches(iid))
        *object = static_cast<Vst3EditController*>(this);
    else if (Vst3EditController2::Iid.Matches(iid))
        *object = static_cast<Vst3EditController2*>(this);
    else if (Vst3ConnectionPoint::Iid.Matches(iid))
        *object = static_cast<Vst3ConnectionPoint*>(this);
    else if (Vst3MidiMapping::Iid.Matches(iid))
        *object = static_cast<Vst3MidiMapping*>(this);
    else if (Vst3UnitInfoInterface::Iid.Matches(iid))
        *object = static_cast<Vst3UnitInfoInterface*>(this);
    if (*object == nullptr) return Vst3NoInterface;
    addRef();
    return Vst3ResultOk;
}

uint32_t NAudioPluginVST3Adapter::addRef() { return references_.Add(); }

uint32_t NAudioPluginVST3Adapter::release() {
    const uint32_t left = references_.Release();
    if (left == 0) delete this;
    return left;
}

// ---- Set-up -------------------------------------------------------------------------------------------

Vst3Result NAudioPluginVST3Adapter::initialize(Vst3Unknown* context) {
    // The list always holds the bypass once initialised. Asked of the list rather than of the host
    // context: a host that passes no context would otherwise be set up twice, with a second set of
    // event buses and parameters.
    if (!parameters_.empty()) return Vst3ResultOk;
    const Vst3Result result = NCatchAll("NAudioPluginVST3Adapter::initialize", Vst3InternalError, [&] {
        hostContext_ = Vst3Ptr<Vst3Unknown>::Share(context);
        plugin_->hostFormatName = NString("VST3");
        lastSongPosition_ = 0.0;
        sendingThread_.store(0);
        resizing_ = false;
        plugin_->SetAdapter(this);

        NSuspensionHolder hold(*plugin_);
        inputArrangement_ = Vst3ArrangementStereo;
        outputArrangement_ = Vst3ArrangementStereo;
        plugin_->SetRequestedChannels(2, 2);
        SetupBuses();
        eventInputs_.clear();
        eventOutputs_.clear();
        if (plugin_->midiInput)
            AddBus(eventInputs_, Vst3MediaEvent, Vst3DirectionInput, u"Midi In", Vst3BusMain, Vst3BusDefaultActive, 0,
                   1);
        if (plugin_->midiOutput)
            AddBus(eventOutputs_, Vst3MediaEvent, Vst3DirectionOutput, u"Midi Out", Vst3BusMain, Vst3BusDefaultActive,
                   0, 1);
        RegisterParameters();
        plugin_->SetSampleRate(44100);
        plugin_->InitProcessing();
        return Vst3ResultOk;
    });
    // A failed set-up is answered as one, not as ok: a host told ok would go on with an instance that
    // has no buses or parameters (a failure reported as success).
    if (result != Vst3ResultOk) terminate();
    return result;
}

Vst3Result NAudioPluginVST3Adapter::terminate() {
    return NCatchAll("NAudioPluginVST3Adapter::terminate", Vst3InternalError, [&] {
        audioInputs_.clear();
        audioOutputs_.clear();
        eventInputs_.clear();
        eventOutputs_.clear();
        parameters_.clear();
        controllerValues_.reset();
        pluginParameterCount_ = 0;
        setComponentHandler(nullptr);
        peer_.Reset();
        hostContext_.Reset();
        return Vst3ResultOk;
    });
}

std::vector<NAudioPluginVST3Adapter::Bus>& NAudioPluginVST3Adapter::BusList(int32_t mediaType,
                                                                            int32_t direction) noexcept {
    const bool input = direction == Vst3DirectionInput;
    if (mediaType == Vst3MediaAudio) return input ? audioInputs_ : audioOutputs_;
    return input ? eventInputs_ : eventOutputs_;
}

void NAudioPluginVST3Adapter::AddBus(std::vector<Bus>& list, int32_t mediaType, int32_t direction, const char16_t* name,
                                     int32_t busType, uint32_t flags, Vst3Speakers arrangement, int32_t channels) {
    Bus bus{};
    bus.info.mediaType = mediaType;
    bus.info.direction = direction;
    bus.info.channelCount = channels;
    CopyText(bus.info.name, 128, name);
    bus.info.busType = busType;
    bus.info.flags = flags;
    bus.arrangement = arrangement;
    bus.active = (flags & Vst3BusDefaultActive) != 0;
    list.push_back(bus);
}

void NAudioPluginVST3Adapter::SetupBuses() {
    audioInputs_.clear();
    audioOutputs_.clear();
    const int32_t inGroups = plugin_->GetInputGroupCount();
    const int32_t outGroups = plugin_->GetOutputGroupCount();
    const int32_t inChannels = ChannelsOf(inputArrangement_);
    const int32_t outChannels = ChannelsOf(outputArrangement_);
    if (inGroups == 1 || inGroups == 2)
        AddBus(audioInputs_, Vst3MediaAudio, Vst3DirectionInput, u"Stereo In", Vst3BusMain, Vst3BusDefaultActive,
               inputArrangement_, inChannels);
    if (inGroups == 2)
        AddBus(audioInputs_, Vst3MediaAudio, Vst3DirectionInput, u"Sidechain", Vst3BusAux, 0, inputArrangement_,
               inChannels);
    if (outGroups == 1) {
        AddBus(audioOutputs_, Vst3MediaAudio, Vst3DirectionOutput, u"Stereo Out", Vst3BusMain, Vst3BusDefaultActive,
               outputArrangement_, outChannels);
    } else {
        for (int32_t i = 1; i <= outGroups; ++i) {
            const NString name = NString::Printf("Stereo Out %d", static_cast<int>(i));
            Vst3Char text[128];
            CopyText(text, 128, name);
            AddBus(audioOutputs_, Vst3MediaAudio, Vst3DirectionOutput, text, Vst3BusMain, Vst3BusDefaultActive,
                   outputArrangement_, outChannels);
        }
    }
}

void NAudioPluginVST3Adapter::RegisterParameters() {
    // Identifiers from 10000 up belong to the controllers.
    const int32_t n = std::clamp(plugin_->GetParameterCount(), 0, static_cast<int32_t>(ControllerBase));
    parameters_.clear();
    controllerValues_ = std::make_unique<ControllerValue[]>(static_cast<size_t>(n + 1 + ControllerCount));
    parameters_.reserve(static_cast<size_t>(n + 1 + ControllerCount));
    for (int32_t i = 0; i < n; ++i) {
        Vst3ParameterInfo info{};
        info.id = static_cast<Vst3ParamId>(i);
        CopyText(info.title, 128, plugin_->GetParameterName(i));
        // Hosts show the short title where the title does not fit; left empty, they show nothing there.
        CopyText(info.shortTitle, 128, plugin_->GetParameterShortName(i));
        info.stepCount = plugin_->GetParameterType(i) == NParameterInfo::TypeSwitch ? 1 : 0;
        // The value a new instance holds, which is what this list is built from: the descriptions'
        // own defaults (0.5 for switches, shapes and envelope times, the band limits' lowest end)
        // differ from it for many parameters, and a host shows and resets to this default.
        const double initial = Normalised(plugin_->GetParameter(i));
        info.defaultNormalizedValue = static_cast<float>(initial);
        info.flags = Vst3ParamCanAutomate;
        controllerValues_[parameters_.size()].value.store(initial);
        parameters_.push_back(info);
    }
    Vst3ParameterInfo bypass{};
    bypass.id = BypassId;
    CopyText(bypass.title, 128, u"Bypass");
    // Filled, not empty: a host would show nothing where the title does not fit.
    CopyText(bypass.shortTitle, 128, u"Bypass");
    bypass.stepCount = 1;
    bypass.flags = Vst3ParamCanAutomate | Vst3ParamIsBypass;
    controllerValues_[parameters_.size()].value.store(plugin_->Bypass() ? 1.0 : 0.0);
    parameters_.push_back(bypass);
    for (int32_t k = 1; k <= ControllerCount; ++k) {
        Vst3ParameterInfo info{};
        info.id = ControllerBase + static_cast<Vst3ParamId>(k - 1);
        const NString title = NString::Printf("Controller %d", static_cast<int>(k));
        CopyText(info.title, 128, title);
        // Filled, not empty: a host would show nothing where the title does not fit.
        CopyText(info.shortTitle, 128, title);
        parameters_.push_back(info);
    }
    pluginParameterCount_ = n;
}

int32_t NAudioPluginVST3Adapter::ParameterPosition(Vst3ParamId id) const noexcept {
    if (parameters_.empty()) return -1;
    if (id < static_cast<Vst3ParamId>(pluginParameterCount_)) return static_cast<int32_t>(id);
    if (id == BypassId) return pluginParameterCount_;
    if (id >= ControllerBase && id < ControllerBase + ControllerCount)
        return pluginParameterCount_ + 1 + static_cast<int32_t>(id - ControllerBase);
    return -1;
}

void NAudioPluginVST3Adapter::Reinitialise() {
    NSuspensionHolder hold(*plugin_);
    plugin_->InitProcessing();
}

// ---- Component ---------------------------------------------------------------------------------------

Vst3Result NAudioPluginVST3Adapter::getControllerClassId(char*) {
    // One object is both sides: there is no controller class of its own.
    return Vst3ResultFalse;
}

Vst3Result NAudioPluginVST3Adapter::setIoMode(int32_t) { return Vst3NotImplemented; }

int32_t NAudioPluginVST3Adapter::getBusCount(int32_t mediaType, int32_t direction) {
    if ((mediaType != Vst3MediaAudio && mediaType != Vst3MediaEvent) ||
        (direction != Vst3DirectionInput && direction != Vst3DirectionOutput))
        return 0;
    return static_cast<int32_t>(BusList(mediaType, direction).size());
}

Vst3Result NAudioPluginVST3Adapter::getBusInfo(int32_t mediaType, int32_t direction, int32_t index, Vst3BusInfo& bus) {
    if (index < 0 || index >= getBusCount(mediaType, direction)) return Vst3InvalidArgument;
    bus = BusList(mediaType, direction)[static_cast<size_t>(index)].info;
    return Vst3ResultOk;
}

Vst3Result NAudioPluginVST3Adapter::getRoutingInfo(Vst3RoutingInfo&, Vst3RoutingInfo&) { return Vst3NotImplemented; }

Vst3Result NAudioPluginVST3Adapter::activateBus(int32_t mediaType, int32_t direction, int32_t index, Vst3Bool state) {
    if (index < 0 || index >= getBusCount(mediaType, direction)) return Vst3InvalidArgument;
    BusList(mediaType, direction)[static_cast<size_t>(index)].active = state != 0;
    return Vst3ResultOk;
}

Vst3Result NAudioPluginVST3Adapter::setActive(Vst3Bool state) {
    return NCatchAll("NAudioPluginVST3Adapter::setActive", Vst3InternalError, [&] {
        if (state != 0) Reinitialise();
        return Vst3ResultOk;
    });
}

Vst3Result NAudioPluginVST3Adapter::setState(Vst3BStream* state) {
    if (state == nullptr) return Vst3InvalidArgument;
    return NCatchAll("NAudioPluginVST3Adapter::setState", Vst3InternalError, [&] {
        std::vector<uint8_t> bytes;
        uint8_t piece[1024];
        for (;;) {
            int32_t got = 0;
            if (state->read(piece, static_cast<int32_t>(sizeof piece), &got) != Vst3ResultOk || got <= 0) break;
            // A state larger than any the plug-in reads is refused rather than read into memory.
            if (got > static_cast<int32_t>(sizeof piece) ||
                bytes.size() + static_cast<size_t>(got) > static_cast<size_t>(MaxHostStateDocumentBytes))
                return Vst3ResultFalse;
            bytes.insert(bytes.end(), piece, piece + got);
        }
        // Bytes that are no state answer false, not ok: a host told ok would believe the project's state
        // arrived (a failure reported as success).
        const bool loaded = LoadHostState(*plugin_, bytes.data(), bytes.size());
        // The loaded state holds the settings now: values set before it are not applied after it.
        if (loaded)
            for (int32_t at = 0; at <= pluginParameterCount_ && controllerValues_; ++at)
                controllerValues_[static_cast<size_t>(at)].unapplied.store(false);
        return loaded ? Vst3ResultOk : Vst3ResultFalse;
    });
}

void NAudioPluginVST3Adapter::ApplyUnappliedControllerValues() {
    // One object is both sides, and the saved project must hold what the host shows: a value the host
    // set on the controller whose block has not come yet goes to the plug-in before a state is taken
    // (a host may save between its set and the next block, and would restore the older value).
    // Only then, not in setParamNormalized, which hosts also call to
    // let the controller follow the processor and which would pull the sound back during automation.
    // The newest write wins: a parameter that another road (the editor, a preset, a MIDI controller)
    // has written since the host's set keeps that newer value.
    if (!controllerValues_) return;
    // A block may apply the host's automation meanwhile: the look at what the plug-in holds and the write
    // are one step under the lock the blocks write under, or a block's newer value could be overwritten by
    // the older one held here.
    NSynchronizerHolder hold(plugin_->ProcessingLock());
    // The blocks wait while this lock is held: what a write sets off that would take long (a filter design)
    // is left to the plug-in's next look on another thread.
    struct Marked {
        NAudioPlugin& plugin;
        explicit Marked(NAudioPlugin& p) noexcept : plugin(p) { plugin.SetHostValuesThread(true); }
        ~Marked() { plugin.SetHostValuesThread(false); }
    } marked(*plugin_);
    for (int32_t at = 0; at <= pluginParameterCount_; ++at) {
        ControllerValue& held = controllerValues_[static_cast<size_t>(at)];
        if (!held.unapplied.exchange(false, std::memory_order_acquire)) continue;
        if (PluginValueAt(at) != held.seen.load()) continue;
        const double value = held.value.load();
        if (at == pluginParameterCount_)
            plugin_->SetBypass(value > 0.5);
        else
            plugin_->SetParameterIfChanged(at, value, false);
    }
}

Vst3Result NAudioPluginVST3Adapter::getState(Vst3BStream* state) {
    if (state == nullptr) return Vst3InvalidArgument;
    return NCatchAll("NAudioPluginVST3Adapter::getState", Vst3InternalError, [&] {
        ApplyUnappliedControllerValues();
        // A state that could not be made answers an error, not ok: the host would save the project
        // without the plug-in's settings and say nothing (a failure reported as success).
        std::vector<uint8_t> bytes = SaveHostState(*plugin_);
        if (bytes.empty()) return Vst3InternalError;
        // A stream that takes less than it was given loses the project's state: say so.
        size_t done = 0;
        while (done < bytes.size()) {
            const int32_t piece = static_cast<int32_t>(std::min<size_t>(bytes.size() - done, INT32_MAX));
            int32_t put = 0;
            if (state->write(bytes.data() + done, piece, &put) != Vst3ResultOk || put <= 0 || put > piece)
                return Vst3ResultFalse;
            done += static_cast<size_t>(put);
        }
        return Vst3ResultOk;
    });
}

// ---- Audio processor ----------------------------------------------------------------------------------

Vst3Result NAudioPluginVST3Adapter::setBusArrangements(Vst3Speakers* inputs, int32_t numIns, Vst3Speakers* outputs,
                                                       int32_t numOuts) {
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return Vst3InvalidArgument;
    return NCatchAll("NAudioPluginVST3Adapter::setBusArrangements", Vst3ResultFalse, [&] {
        Vst3Speakers proposedIn = numIns > 0 ? inputs[0] : inputArrangement_;
        Vst3Speakers proposedOut = numOuts > 0 ? outputs[0] : outputArrangement_;
        // A direction the host gives no arrangement for keeps its bus, and the plug-in keeps processing
        // what that bus carries: counted as 0 channels, the plug-in would drop the input its bus still
        // brings.
        int32_t widestIn = numIns > 0 ? 0 : ChannelsOf(inputArrangement_);
        int32_t widestOut = numOuts > 0 ? 0 : ChannelsOf(outputArrangement_);
        for (int32_t i = 0; i < numIns; ++i) widestIn = std::max(widestIn, ChannelsOf(inputs[i]));
        for (int32_t i = 0; i < numOuts; ++i) widestOut = std::max(widestOut, ChannelsOf(outputs[i]));

        const int32_t perGroup = plugin_->channelsPerGroup;
        const Vst3Speakers own = perGroup == 2 ? Vst3ArrangementStereo : Vst3Speakers{0x737};
        const bool tooWide = widestIn > perGroup || widestOut > perGroup;
        if (widestIn > perGroup) {
            proposedIn = own;
            widestIn = ChannelsOf(own);
        }
        if (widestOut > perGroup) {
            proposedOut = own;
            widestOut = ChannelsOf(own);
        }

        if (proposedIn != inputArrangement_ || proposedOut != outputArrangement_) {
            NSuspensionHolder hold(*plugin_);
            inputArrangement_ = proposedIn;
            outputArrangement_ = proposedOut;
            SetupBuses();
            // The plug-in runs what the buses carry, the adapter's own choice included: left at its earlier
            // count, a plug-in set to one input channel would ignore the second channel of the stereo bus
            // it now has.
            plugin_->SetRequestedChannels(widestIn, widestOut);
        }
        // What the host asked for is not what the buses carry now, even where the buses already had the
        // adapter's choice: ok would tell the host its wider arrangement was taken, and it would feed and
        // expect channels the plug-in does not process (a failure reported as success). False makes it
        // read the buses back.
        return tooWide ? Vst3ResultFalse : Vst3ResultOk;
    });
}

Vst3Result NAudioPluginVST3Adapter::getBusArrangement(int32_t direction, int32_t index, Vst3Speakers& arrangement) {
    if (index < 0 || index >= getBusCount(Vst3MediaAudio, direction)) return Vst3InvalidArgument;
    arrangement = BusList(Vst3MediaAudio, direction)[static_cast<size_t>(index)].arrangement;
    return Vst3ResultOk;
}

Vst3Result NAudioPluginVST3Adapter::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == Vst3Sample32 ? Vst3ResultOk : Vst3ResultFalse;
}

uint32_t NAudioPluginVST3Adapter::getLatencySamples() {
    return NCatchAll("NAudioPluginVST3Adapter::getLatencySamples", 0u,
                     [&] { return static_cast<uint32_t>(std::max(plugin_->GetTotalLatency(), 0)); });
}

uint32_t NAudioPluginVST3Adapter::getTailSamples() {
    return NCatchAll("NAudioPluginVST3Adapter::getTailSamples", 0u,
                     [&] { return static_cast<uint32_t>(std::max(plugin_->GetHostTailSamples(), 0)); });
}

Vst3Result NAudioPluginVST3Adapter::setupProcessing(Vst3ProcessSetup& setup) {
    return NCatchAll("NAudioPluginVST3Adapter::setupProcessing", Vst3InternalError, [&] {
        // The sample size is checked before the rate is taken: a refused set-up is one the host does
        // not run, so it must leave the plug-in at the rate of the set-up still in force rather than
        // re-initialised half way to one that never comes.
        if (canProcessSampleSize(setup.symbolicSampleSize) != Vst3ResultOk) return Vst3ResultFalse;
        const double rate = setup.sampleRate;
        if (std::isfinite(rate) && rate > 100.0 && rate < 2147483647.0) {
            plugin_->SetSampleRate(static_cast<int32_t>(std::floor(rate + 0.5)));
            Reinitialise();
        }
        setup_ = setup;
        return Vst3ResultOk;
    });
}

Vst3Result NAudioPluginVST3Adapter::setProcessing(Vst3Bool) { return Vst3NotImplemented; }

void NAudioPluginVST3Adapter::ReadProcessContext(const Vst3ProcessContext& context) {
    NAudioPlugin& p = *plugin_;
    const uint32_t state = context.state;
    if ((state & Vst3ContextProjectTimeMusicValid) != 0 && std::isfinite(context.projectTimeMusic))
        p.songPosition = context.projectTimeMusic;
    // A tempo of 0 or below is no tempo: the block's event positions would stand still or run backwards
    // from the song position. A signature of no beats is none either, and -1 is what readers of the host's
    // time take for no host at all. The previous values stay.
    if ((state & Vst3ContextTempoValid) != 0 && std::isfinite(context.tempo) && context.tempo > 0.0)
        p.tempo = context.tempo;
    if ((state & Vst3ContextTimeSigValid) != 0 && context.timeSigNumerator > 0 && context.timeSigDenominator > 0) {
        p.signatureNumerator = context.timeSigNumerator;
        p.signatureDenominator = context.timeSigDenominator;
    }
    if ((state & Vst3ContextBarPositionValid) != 0 && std::isfinite(context.barPositionMusic)) {
        // The grid comes from the signature in force: the context's denominator means nothing unless it
        // is marked valid, and a stale or zero one would put the bar start on the wrong grid.
        const double q = std::max(p.signatureDenominator / 4, 1);
        p.barStart = std::floor(q * context.barPositionMusic + 0.5) / q;
    }
    if ((state & Vst3ContextCycleActive) != 0 && std::isfinite(context.cycleStartMusic) &&
        std::isfinite(context.cycleEndMusic) && context.cycleEndMusic - 1e-20 > context.cycleStartMusic) {
        p.cycleStart = context.cycleStartMusic;
        p.cycleEnd = context.cycleEndMusic;
    } else {
        p.cycleStart = -1.0;
        p.cycleEnd = -1.0;
    }
    if ((state & Vst3ContextPlaying) != 0) {
        // A jump of more than two quarter notes is a relocation, not the play state: it stays.
        if (std::fabs(p.songPosition - lastSongPosition_) <= 2.0) p.playing = true;
        lastSongPosition_ = p.songPosition;
    } else {
        p.playing = false;
    }
}

void NAudioPluginVST3Adapter::ProcessEvents(Vst3EventList* events, int32_t from, int32_t to, int32_t count,
                                            double position, double perSample) {
    if (events == nullptr) return;
    NAudioPlugin& p = *plugin_;
    const int32_t n = events->getEventCount();
    for (int32_t i = 0; i < n; ++i) {
        Vst3Event e{};
        if (events->getEvent(i, e) != Vst3ResultOk) continue;
        // An offset outside the block would place the event at a sample the block does not have.
        const int32_t at = std::clamp(e.sampleOffset, 0, count - 1);
        if (at < from || at >= to) continue;
        const int32_t offset = at - from;
        const double time = p.advanceSongPosition ? position + at * perSample : 0.0;
        switch (e.type) {
        case Vst3EventNoteOn:
        case Vst3EventNoteOff: {
            const bool on = e.type == Vst3EventNoteOn;
            const int16_t channel = on ? e.noteOn.channel : e.noteOff.channel;
            const int16_t pitch = on ? e.noteOn.pitch : e.noteOff.pitch;
            const float velocity = on ? e.noteOn.velocity : e.noteOff.velocity;
            // Not cut to their low bytes: a channel outside 0..15 or a pitch outside 0..127 is no MIDI
            // note, and its low byte would play another channel or note than the host sent (257 as 1).
            if (channel < 0 || channel > 15 || pitch < 0 || pitch > 127) break;
            // A velocity beyond 0..1, or none at all (NaN), would reach the velocity slots and note
            // controllers as a value outside their range: limited, and no number counts as 0.
            p.ProcessNotePerform(offset, time, static_cast<uint8_t>(channel), static_cast<uint8_t>(pitch),
                                 Normalised(velocity), on);
            break;
        }
        case Vst3EventData: {
            // Only the first three bytes of a block reach the plug-in, and never more than it holds.
            if (e.data.bytes == nullptr || e.data.size == 0) break;
            uint8_t bytes[3] = {0, 0, 0};
            std::memcpy(bytes, e.data.bytes, std::min<size_t>(e.data.size, 3));
            p.ProcessMIDIEvent(offset, bytes);
            break;
        }
        default: break;  // pressure, expression and the like carry no MIDI bytes
        }
    }
}

void NAudioPluginVST3Adapter::ProcessSegment(Vst3ProcessData& data, int32_t from, int32_t to) {
    constexpr int32_t Stride = NAudioPlugin::GroupStride;
    float* in[NAudioPlugin::MaxPositions] = {};
    float* out[NAudioPlugin::MaxPositions] = {};
    auto fill = [from](float** group, const Vst3AudioBusBuffers& bus) {
        if (bus.channels32 == nullptr) return;
        const int32_t channels = std::clamp(bus.numChannels, 0, static_cast<int32_t>(NAudioPlugin::GroupStride));
        for (int32_t c = 0; c < channels; ++c)
            group[c] = bus.channels32[c] != nullptr ? bus.channels32[c] + from : nullptr;
    };
    const int32_t inGroups = data.inputs != nullptr ? std::min(plugin_->GetInputGroupCount(), data.numInputs) : 0;
    const int32_t outGroups = data.outputs != nullptr ? std::min(plugin_->GetOutputGroupCount(), data.numOutputs) : 0;
    for (int32_t g = 0; g < inGroups; ++g) fill(in + g * Stride, data.inputs[g]);
    for (int32_t g = 0; g < outGroups; ++g) fill(out + g * Stride, data.outputs[g]);
    plugin_->ProcessAudio(in, out, to - from, true);
}

void NAudioPluginVST3Adapter::FlushOutputEvents(Vst3EventList* events, int32_t count) {
    // The audio thread never waits here: events another thread is adding wait for the next block.
    if (outputEventLock_.Lock(0) != NSynchronizer::Acquired) return;
    for (int32_t i = 0; i < outputEventCount_; ++i) {
        // Events queued between blocks, or late in the plug-in's own count, land inside this block.
        Vst3Event& e = outputEvents_[i];
        e.sampleOffset = std::min(e.sampleOffset, count - 1);
        events->addEvent(e);
    }
    outputEventCount_ = 0;
    outputEventLock_.Unlock();
}

Vst3Result NAudioPluginVST3Adapter::process(Vst3ProcessData& data) {
    // A block that failed answers an error rather than ok, so a host can tell that its outputs were not
    // made (ok would report the failure as success).
    return NCatchAll("NAudioPluginVST3Adapter::process", Vst3InternalError, [&] {
        // What the plug-in reports during the block (MIDI moving a parameter) goes to the block's output
        // changes: a host takes the audio thread's changes there. The component handler is for the host's GUI
        // thread: called from the audio thread, the change may be lost or race the host's own edits.
        struct BlockOutput {
            NAudioPluginVST3Adapter& adapter;
            BlockOutput(NAudioPluginVST3Adapter& a, Vst3ParameterChanges* changes) noexcept : adapter(a) {
                adapter.blockOutputChanges_ = changes;
                adapter.blockThread_.store(ThisThread(), std::memory_order_relaxed);
            }
            ~BlockOutput() {
                adapter.blockThread_.store(0, std::memory_order_relaxed);
                adapter.blockOutputChanges_ = nullptr;
            }
        } output(*this, data.outputParameterChanges);
        const int32_t count = data.numSamples;
        Vst3ParameterChanges* changes = data.inputParameterChanges;
        // A block of no samples still carries the host's parameter values: a host flushes the values
        // it set between blocks that way, and they would otherwise be lost.
        if (count <= 0) {
            ApplyLastPoints(changes);
            return Vst3ResultOk;
        }
        const bool audio =
            (data.numInputs > 0 && data.inputs != nullptr) || (data.numOutputs > 0 && data.outputs != nullptr);
        if (audio && data.symbolicSampleSize != Vst3Sample32) {
            // Refused by canProcessSampleSize: silence rather than samples read in the wrong size.
            for (int32_t b = 0; b < data.numOutputs && data.outputs != nullptr; ++b) {
                const Vst3AudioBusBuffers& bus = data.outputs[b];
                if (bus.channels64 == nullptr) continue;
                for (int32_t c = 0; c < bus.numChannels; ++c)
                    if (bus.channels64[c] != nullptr) std::fill_n(bus.channels64[c], count, 0.0);
            }
            return Vst3InvalidArgument;
        }

        // Every change applies at the start of the block, which is processed whole, before the block's
        // process context is read.
        ApplyLastPoints(changes);
        NAudioPlugin& p = *plugin_;
        if (data.processContext != nullptr && p.advanceSongPosition) ReadProcessContext(*data.processContext);
        const double blockPosition = p.songPosition;
        const double perSample =
            p.advanceSongPosition && p.HostSampleRate() > 0 ? p.tempo / (p.HostSampleRate() * 60.0) : 0.0;

        ProcessEvents(data.inputEvents, 0, count, count, blockPosition, perSample);
        if (audio) {
            p.songPosition = blockPosition;
            ProcessSegment(data, 0, count);
        }
        p.songPosition = blockPosition;
        // Also in a block without buses: a host that runs such blocks alone would otherwise never take the
        // queued events, and once the queue is full the plug-in's later notes would be lost.
        if (data.outputEvents != nullptr) FlushOutputEvents(data.outputEvents, count);
        return Vst3ResultOk;
    });
}

// ---- Parameters ----------------------------------------------------------------------------------------

void NAudioPluginVST3Adapter::ApplyLastPoints(Vst3ParameterChanges* changes) {
    // Earlier points and the sample offsets are not read.
    const int32_t queues = changes != nullptr ? std::max(changes->getParameterCount(), 0) : 0;
    for (int32_t q = 0; q < queues; ++q) {
        Vst3ParamValueQueue* queue = changes->getParameterData(q);
        int32_t offset = 0;
        double value = 0.0;
        if (queue != nullptr && queue->getPointCount() > 0 &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == Vst3ResultOk)
            ApplyParameterChange(queue->getParameterId(), value);
    }
}

void NAudioPluginVST3Adapter::ApplyParameterChange(Vst3ParamId id, double value) {
    if (!std::isfinite(value)) return;
    value = std::clamp(value, 0.0, 1.0);
    const int32_t at = ParameterPosition(id);
    if (at >= 0 && at <= pluginParameterCount_) controllerValues_[static_cast<size_t>(at)].unapplied.store(false);
    NAudioPlugin& p = *plugin_;
    if (id == BypassId) {
        p.SetBypass(value > 0.5);
    } else if (id == PitchBendId) {
        p.ProcessPitchBend(0, p.songPosition, 0, value * 2.0 - 1.0);
    } else if (id >= ControllerBase && id < PitchBendId) {
        // No debug report of the value here: making its text allocates, on the audio thread. Identifiers
        // past the pitch bend are no controller: as a byte, 10256 would move controller 0.
        p.ProcessMIDIController(0, p.songPosition, 0, static_cast<uint8_t>(id - ControllerBase), value);
    } else if (id < ControllerBase && static_cast<int32_t>(id) < p.GetParameterCount()) {
        // Only identifiers of the plug-in's parameters come here: it would take a larger one for its last
        // parameter and set that one.
        // The plug-in's own change, handed back while it is being passed on: applied already. Only on the
        // thread that passes it on: a flag seen by every thread would drop a host's change arriving on
        // the audio thread meanwhile, and the parameter would keep a value the host no longer shows.
        const uintptr_t sending = sendingThread_.load(std::memory_order_relaxed);
        if (sending != 0 && sending == ThisThread()) return;
        p.SetParameterIfChanged(static_cast<int32_t>(id), value, false);
    }
}

Vst3Result NAudioPluginVST3Adapter::setComponentState(Vst3BStream*) {
    // The controller side has no state of its own: it reads the plug-in.
    return Vst3NotImplemented;
}

int32_t NAudioPluginVST3Adapter::getParameterCount() { return static_cast<int32_t>(parameters_.size()); }

Vst3Result NAudioPluginVST3Adapter::getParameterInfo(int32_t index, Vst3ParameterInfo& info) {
    if (index < 0 || index >= getParameterCount()) return Vst3InvalidArgument;
    info = parameters_[static_cast<size_t>(index)];
    return Vst3ResultOk;
}

Vst3Result NAudioPluginVST3Adapter::getParamStringByValue(Vst3ParamId id, Vst3ParamValue valueNormalized,
                                                          Vst3Char* string128) {
    // An identifier the list does not hold has no text: answered as such, not with another's.
    if (string128 == nullptr || ParameterPosition(id) < 0) return Vst3InvalidArgument;
    return NCatchAll("NAudioPluginVST3Adapter::getParamStringByValue", Vst3InternalError, [&] {
        const double value = Normalised(valueNormalized);
        NString text;
        // The bypass and the controllers are no parameters of the plug-in: asked for their text, it would
        // take them for its last parameter and answer that one's text. They get a switch's and a plain
        // number's text.
        if (id == BypassId)
            text = NString(value > 0.5 ? "On" : "Off");
        else if (id >= ControllerBase)
            text = NString::Printf("%.2f", value);
        else
            text = plugin_->GetParameterValueNameFrom01(static_cast<int32_t>(id), value);
        CopyText(string128, 128, text);
        return Vst3ResultOk;
    });
}

Vst3Result NAudioPluginVST3Adapter::getParamValueByString(Vst3ParamId id, Vst3Char* string,
                                                          Vst3ParamValue& valueNormalized) {
    if (string == nullptr || ParameterPosition(id) < 0) return Vst3InvalidArgument;
    return NCatchAll("NAudioPluginVST3Adapter::getParamValueByString", Vst3InternalError, [&] {
        const NString text = HostText(string);
        double value;
        // Read as their texts are made above: the plug-in has no parameter at these identifiers.
        if (id == BypassId)
            value = text.CompareNoCase(NString("On")) == 0    ? 1.0
                    : text.CompareNoCase(NString("Off")) == 0 ? 0.0
                                                              : text.ToDouble();
        else if (id >= ControllerBase)
            value = text.ToDouble();
        else
            value = plugin_->ParseParameterValueName(static_cast<int32_t>(id), text);
        // A text that gives no value answers false: ok would hand the host a value nobody typed (a
        // failure reported as success).
        if (!std::isfinite(value)) return Vst3ResultFalse;
        valueNormalized = std::clamp(value, 0.0, 1.0);
        return Vst3ResultOk;
    });
}

Vst3ParamValue NAudioPluginVST3Adapter::normalizedParamToPlain(Vst3ParamId id, Vst3ParamValue valueNormalized) {
    const int32_t at = ParameterPosition(id);
    const int32_t steps = at < 0 ? 0 : parameters_[static_cast<size_t>(at)].stepCount;
    if (steps <= 0) return valueNormalized;
    return std::min(static_cast<double>(steps), std::floor(Normalised(valueNormalized) * (steps + 1)));
}

Vst3ParamValue NAudioPluginVST3Adapter::plainParamToNormalized(Vst3ParamId id, Vst3ParamValue plainValue) {
    const int32_t at = ParameterPosition(id);
    const int32_t steps = at < 0 ? 0 : parameters_[static_cast<size_t>(at)].stepCount;
    if (steps <= 0) return plainValue;
    return std::isfinite(plainValue) ? std::clamp(plainValue / steps, 0.0, 1.0) : 0.0;
}

double NAudioPluginVST3Adapter::PluginValueAt(int32_t at) {
    if (at == pluginParameterCount_) return plugin_->Bypass() ? 1.0 : 0.0;
    return Normalised(plugin_->GetParameter(at));
}

Vst3ParamValue NAudioPluginVST3Adapter::getParamNormalized(Vst3ParamId id) {
    if (id == BypassId) return plugin_->Bypass() ? 1.0 : 0.0;
    // Not asked of the plug-in past its parameters: it would answer its last parameter's value.
    if (id >= ControllerBase || static_cast<int32_t>(id) >= plugin_->GetParameterCount()) return 0.0;
    return NCatchAll("NAudioPluginVST3Adapter::getParamNormalized", 0.0,
                     [&] { return Normalised(plugin_->GetParameter(static_cast<int32_t>(id))); });
}

Vst3Result NAudioPluginVST3Adapter::setParamNormalized(Vst3ParamId id, Vst3ParamValue value) {
    const int32_t at = ParameterPosition(id);
    if (at < 0 || !std::isfinite(value)) return Vst3InvalidArgument;
    ControllerValue& held = controllerValues_[static_cast<size_t>(at)];
    held.value.store(std::clamp(value, 0.0, 1.0));
    // The controllers (10000 up) are MIDI, not settings: no state holds them.
    if (at > pluginParameterCount_) return Vst3ResultOk;
    return NCatchAll("NAudioPluginVST3Adapter::setParamNormalized", Vst3InternalError, [&] {
        // What the plug-in holds now: a state taken later applies the host's value only while the
        // plug-in still holds this, that is while nothing else has written the parameter since.
        held.seen.store(PluginValueAt(at));
        held.unapplied.store(true, std::memory_order_release);
        return Vst3ResultOk;
    });
}

Vst3Result NAudioPluginVST3Adapter::setComponentHandler(Vst3ComponentHandler* handler) {
    // A reference is kept: the plug-in reports changes from its own threads, and a handler the host let
    // go meanwhile would be called after it was deleted.
    Vst3Ptr<Vst3ComponentHandler> other = Vst3Ptr<Vst3ComponentHandler>::Share(handler);
    {
        NSynchronizerHolder hold(&handlerLock_);
        std::swap(handler_, other);
    }
    // The previous handler is released outside the lock: its release is the host's code.
    return Vst3ResultOk;
}

Vst3Unknown* NAudioPluginVST3Adapter::createView(const char* name) {
    return NCatchAll("NAudioPluginVST3Adapter::createView", static_cast<Vst3Unknown*>(nullptr), [&]() -> Vst3Unknown* {
        if (name == nullptr || std::strcmp(name, "editor") != 0 || plugin_->EditorServices() == nullptr) return nullptr;
        view_ = new NEditor(*this);
        return view_;
    });
}

bool NAudioPluginVST3Adapter::ChangeEditorSize(int32_t width, int32_t height) {
    return NCatchAll("NAudioPluginVST3Adapter::ChangeEditorSize", false, [&] {
        if (resizing_) return true;
        if (plugin_->EditorObject() == nullptr || frame_ == nullptr || view_ == nullptr) return false;
        struct ResizingScope {
            bool& flag;
            explicit ResizingScope(bool& f) : flag(f) { flag = true; }
            ~ResizingScope() { flag = false; }
        } scope(resizing_);
        Vst3ViewRect rect{0, 0, width, height};
        // The host's answer: a frame that refused keeps its size, and the editor must keep its own.
        return frame_->resizeView(view_, &rect) == Vst3ResultOk;
    });
}

// ---- Editor view ----------------------------------------------------------------------------------------

NAudioPluginVST3Adapter::NEditor::NEditor(NAudioPluginVST3Adapter& adapter) noexcept : adapter_(adapter) {
    adapter_.addRef();
}

NAudioPluginVST3Adapter::NEditor::~NEditor() {
    if (adapter_.view_ == this) {
        adapter_.view_ = nullptr;
        adapter_.frame_ = nullptr;
    }
    adapter_.release();
}

Vst3Result NAudioPluginVST3Adapter::NEditor::queryInterface(const char* iid, void** object) {
    if (object == nullptr) return Vst3InvalidArgument;
    *object = nullptr;
    if (iid == nullptr) return Vst3InvalidArgument;
    if (!Vst3Unknown::Iid.Matches(iid) && !Vst3PlugView::Iid.Matches(iid)) return Vst3NoInterface;
    *object = static_cast<Vst3PlugView*>(this);
    addRef();
    return Vst3ResultOk;
}

uint32_t NAudioPluginVST3Adapter::NEditor::addRef() { return references_.Add(); }

uint32_t NAudioPluginVST3Adapter::NEditor::release() {
    const uint32_t left = references_.Release();
    if (left == 0) delete this;
    return left;
}

Vst3Result NAudioPluginVST3Adapter::NEditor::isPlatformTypeSupported(const char* type) {
    return type != nullptr && std::strcmp(type, Vst3PlatformTypeHWND) == 0 ? Vst3ResultOk : Vst3ResultFalse;
}

bool NAudioPluginVST3Adapter::NEditor::Ready() {
    NAudioPlugin& plugin = *adapter_.plugin_;
    if (!plugin.IsEditorPrepared()) {
        if (!plugin.CreateEditor()) return false;
        plugin.OpenEditor();
    }
    return true;
}

Vst3Result NAudioPluginVST3Adapter::NEditor::attached(void* parent, const char* type) {
    // Only a window handle can be a parent here: anything else handed over as one would be used as one.
    if (isPlatformTypeSupported(type) != Vst3ResultOk) return Vst3ResultFalse;
    return NCatchAll("NAudioPluginVST3Adapter::NEditor::attached", Vst3ResultFalse, [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        if (plugin.CreateEditor()) plugin.OpenEditor();
        if (!plugin.IsEditorPrepared()) return Vst3ResultFalse;
        return plugin.EditorServices()->ShowEditor(plugin, parent) ? Vst3ResultOk : Vst3ResultFalse;
    });
}

Vst3Result NAudioPluginVST3Adapter::NEditor::removed() {
    NCatchAll("NAudioPluginVST3Adapter::NEditor::removed", [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        if (plugin.IsEditorPrepared()) plugin.EditorServices()->HideEditor(plugin);
    });
    return Vst3ResultFalse;
}

Vst3Result NAudioPluginVST3Adapter::NEditor::onWheel(float) { return Vst3ResultFalse; }

Vst3Result NAudioPluginVST3Adapter::NEditor::onKeyDown(char16_t key, int16_t keyCode, int16_t) {
    return NCatchAll("NAudioPluginVST3Adapter::NEditor::onKeyDown", Vst3ResultFalse, [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        return plugin.EditorServices()->EditorKey(plugin, key, keyCode, true) ? Vst3ResultOk : Vst3ResultFalse;
    });
}

Vst3Result NAudioPluginVST3Adapter::NEditor::onKeyUp(char16_t key, int16_t keyCode, int16_t) {
    return NCatchAll("NAudioPluginVST3Adapter::NEditor::onKeyUp", Vst3ResultFalse, [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        return plugin.EditorServices()->EditorKey(plugin, key, keyCode, false) ? Vst3ResultOk : Vst3ResultFalse;
    });
}

Vst3Result NAudioPluginVST3Adapter::NEditor::getSize(Vst3ViewRect* size) {
    if (size == nullptr) return Vst3InvalidArgument;
    return NCatchAll("NAudioPluginVST3Adapter::NEditor::getSize", Vst3ResultFalse, [&] {
        if (!Ready()) return Vst3ResultFalse;
        NAudioPlugin& plugin = *adapter_.plugin_;
        int32_t width = 0;
        int32_t height = 0;
        if (!plugin.EditorServices()->GetEditorSize(plugin, width, height)) return Vst3ResultFalse;
        *size = Vst3ViewRect{0, 0, width, height};
        return Vst3ResultOk;
    });
}

Vst3Result NAudioPluginVST3Adapter::NEditor::onSize(Vst3ViewRect* newSize) {
    NCatchAll("NAudioPluginVST3Adapter::NEditor::onSize", [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        if (newSize == nullptr || !plugin.IsEditorPrepared()) return;
        // A host's rectangle is taken as far as it is one: no negative sizes reach the window.
        const int64_t width = int64_t(newSize->right) - newSize->left;
        const int64_t height = int64_t(newSize->bottom) - newSize->top;
        if (width < 0 || height < 0 || width > 32767 || height > 32767) return;
        plugin.EditorServices()->SetEditorSize(plugin, static_cast<int32_t>(width), static_cast<int32_t>(height));
    });
    return Vst3ResultFalse;
}

Vst3Result NAudioPluginVST3Adapter::NEditor::onFocus(Vst3Bool) { return Vst3ResultFalse; }

Vst3Result NAudioPluginVST3Adapter::NEditor::setFrame(Vst3PlugFrame* frame) {
    adapter_.frame_ = frame;
    return Vst3ResultFalse;
}

Vst3Result NAudioPluginVST3Adapter::NEditor::canResize() { return Vst3ResultOk; }

Vst3Result NAudioPluginVST3Adapter::NEditor::checkSizeConstraint(Vst3ViewRect* rect) {
    if (rect == nullptr) return Vst3InvalidArgument;
    return NCatchAll("NAudioPluginVST3Adapter::NEditor::checkSizeConstraint", Vst3ResultFalse, [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        if (!plugin.IsEditorPrepared()) return Vst3ResultFalse;
        int32_t width = 0;
        int32_t height = 0;
        plugin.EditorServices()->GetEditorMinimalSize(plugin, width, height);
        rect->right = std::max(rect->right, rect->left + width);
        rect->bottom = std::max(rect->bottom, rect->top + height);
        return Vst3ResultOk;
    });
}

Vst3Result NAudioPluginVST3Adapter::setKnobMode(int32_t mode) {
    if (mode < 0 || mode > 2) return Vst3ResultFalse;
    knobMode_ = mode;
    return Vst3ResultOk;
}

Vst3Result NAudioPluginVST3Adapter::openHelp(Vst3Bool) { return Vst3ResultFalse; }

Vst3Result NAudioPluginVST3Adapter::openAboutBox(Vst3Bool) { return Vst3ResultFalse; }

Vst3Result NAudioPluginVST3Adapter::connect(Vst3ConnectionPoint* other) {
    if (other == nullptr) return Vst3InvalidArgument;
    if (peer_) return Vst3ResultFalse;
    peer_ = Vst3Ptr<Vst3ConnectionPoint>::Share(other);
    return Vst3ResultOk;
}

Vst3Result NAudioPluginVST3Adapter::disconnect(Vst3ConnectionPoint* other) {
    if (other == nullptr || peer_.Get() != other) return Vst3ResultFalse;
    peer_.Reset();
    return Vst3ResultOk;
}

Vst3Result NAudioPluginVST3Adapter::notify(Vst3Unknown*) { return Vst3ResultFalse; }

Vst3Result NAudioPluginVST3Adapter::getMidiControllerAssignment(int32_t, int16_t, int16_t controller, Vst3ParamId& id) {
    // Only controllers with a parameter: 10000 + 130 and beyond would name identifiers the list does not
    // hold.
    if (controller < 0 || controller >= ControllerCount) return Vst3ResultFalse;
    id = ControllerBase + static_cast<Vst3ParamId>(controller);
    return Vst3ResultOk;
}

// ---- Units ---------------------------------------------------------------------------------------------

Vst3Result NAudioPluginVST3Adapter::getUnitInfo(int32_t, Vst3UnitInfo&) { return Vst3InvalidArgument; }

Vst3Result NAudioPluginVST3Adapter::getProgramListInfo(int32_t, Vst3ProgramListInfo&) { return Vst3InvalidArgument; }

Vst3Result NAudioPluginVST3Adapter::getProgramName(int32_t, int32_t, Vst3String128) { return Vst3ResultFalse; }

Vst3Result NAudioPluginVST3Adapter::getProgramInfo(int32_t, int32_t, const char*, Vst3String128) {
    return Vst3ResultFalse;
}

Vst3Result NAudioPluginVST3Adapter::hasProgramPitchNames(int32_t, int32_t) { return Vst3ResultFalse; }

Vst3Result NAudioPluginVST3Adapter::getProgramPitchName(int32_t, int32_t, int16_t, Vst3String128) {
    return Vst3ResultFalse;
}

Vst3Result NAudioPluginVST3Adapter::selectUnit(int32_t unitId) {
    selectedUnit_.store(unitId, std::memory_order_relaxed);
    return Vst3ResultOk;
}

Vst3Result NAudioPluginVST3Adapter::getUnitByBus(int32_t, int32_t, int32_t, int32_t, int32_t&) {
    return Vst3ResultFalse;
}

Vst3Result NAudioPluginVST3Adapter::setUnitProgramData(int32_t, int32_t, Vst3BStream*) { return Vst3ResultFalse; }

// ---- The plug-in's side --------------------------------------------------------------------------------

int64_t NAudioPluginVST3Adapter::SendAutomation(int32_t index, double value) {
    return NCatchAll("NAudioPluginVST3Adapter::SendAutomation", int64_t{0}, [&]() -> int64_t {
        if (index < 0 || index >= plugin_->GetParameterCount() || index >= static_cast<int32_t>(ControllerBase) ||
            !std::isfinite(value))
            return 0;
        // The plug-in wrote this parameter after any value the host set and no block has applied:
        // the newer write stands, even where it gives the parameter its old value again.
        if (controllerValues_ && index < pluginParameterCount_)
            controllerValues_[static_cast<size_t>(index)].unapplied.store(false);
        // Inside a block, on its thread: a point at the block's start in its output changes, without a
        // lock or an allocation of the plug-in's.
        const uintptr_t block = blockThread_.load(std::memory_order_relaxed);
        if (block != 0 && block == ThisThread()) {
            Vst3ParameterChanges* changes = blockOutputChanges_;
            int32_t queueIndex = 0, pointIndex = 0;
            Vst3ParamValueQueue* queue =
                changes != nullptr ? changes->addParameterData(static_cast<Vst3ParamId>(index), queueIndex) : nullptr;
            return queue != nullptr && queue->addPoint(0, std::clamp(value, 0.0, 1.0), pointIndex) == Vst3ResultOk ? 1
                                                                                                                   : 0;
        }
        Vst3Ptr<Vst3ComponentHandler> handler;
        {
            NSynchronizerHolder hold(&handlerLock_);
            handler = handler_;
        }
        if (!handler) return 0;
        sendingThread_.store(ThisThread(), std::memory_order_relaxed);
        const Vst3Result r = handler->performEdit(static_cast<Vst3ParamId>(index), std::clamp(value, 0.0, 1.0));
        sendingThread_.store(0, std::memory_order_relaxed);
        return r == Vst3ResultOk ? 1 : 0;
    });
}

void NAudioPluginVST3Adapter::SendBypassAutomation() {
    NCatchAll("NAudioPluginVST3Adapter::SendBypassAutomation", [&] {
        Vst3Ptr<Vst3ComponentHandler> handler;
        {
            NSynchronizerHolder hold(&handlerLock_);
            handler = handler_;
        }
        if (controllerValues_) controllerValues_[static_cast<size_t>(pluginParameterCount_)].unapplied.store(false);
        if (!handler) return;
        sendingThread_.store(ThisThread(), std::memory_order_relaxed);
        handler->performEdit(BypassId, plugin_->Bypass() ? 1.0 : 0.0);
        sendingThread_.store(0, std::memory_order_relaxed);
    });
}

void NAudioPluginVST3Adapter::GenerateMIDIEvent(int32_t offset, const uint8_t message[4]) {
    if (message == nullptr) return;
    // By the status's kind, not its two bits 7 and 4: those would send a controller, pressure or
    // pitch-bend message to the host as a note.
    const uint8_t kind = message[0] & 0xF0;
    if (kind != 0x90 && kind != 0x80) return;
    if (outputEventLock_.Lock(-1) != NSynchronizer::Acquired) NThrowGeneral("Could not acquire mutex.");
    if (outputEventCount_ < OutputEventCapacity) {
        Vst3Event& e = outputEvents_[outputEventCount_++];
        e = Vst3Event{};
        e.busIndex = 0;
        // An offset before the block is no sample of it.
        e.sampleOffset = std::max(offset, 0);
        e.ppqPosition = 0.0;
        e.flags = 0;
        // Data bytes are 7 bits: a byte above 127 would give the host a pitch outside the MIDI range or
        // a velocity above 1.
        const int16_t channel = message[0] & 0x0F;
        const int16_t pitch = message[1] & 0x7F;
        const float velocity = static_cast<float>((message[2] & 0x7F) * VelocityScale);
        if (kind == 0x90) {
            e.type = Vst3EventNoteOn;
            e.noteOn = Vst3NoteOnEvent{channel, pitch, 0.0f, velocity, 0, -1};
        } else {
            e.type = Vst3EventNoteOff;
            e.noteOff = Vst3NoteOffEvent{channel, pitch, velocity, -1, 0.0f};
        }
    }
    outputEventLock_.Unlock();
}
