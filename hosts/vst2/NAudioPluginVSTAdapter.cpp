#include "hosts/vst2/NAudioPluginVSTAdapter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/NException.h"
#include "core/NRounding.h"
#include "core/text/NUnicode.h"
#include "core/threads/NPlatformSync.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/state/NHostStateChunk.h"
#include "hosts/vst2/NVst2HostWindows.h"
#include "plugin/editorlife/NAudioPluginEditorServices.h"

namespace Vst2 {

namespace {

// What the adapter asks of the host's clock before each block, and before passing MIDI on.
constexpr intptr_t BlockTimeFilter = 0x3EC7;
constexpr intptr_t EventTimeFilter = 0x2E00;

// The code units of the text's first `characters` characters (a surrogate pair is one character).
int32_t UnitsOfCharacters(const NString& text, int32_t characters) {
    int32_t units = 0;
    for (int32_t n = 0; n < characters && units < text.Length(); ++n) {
        const bool pair = NUnicode::IsHighSurrogate(text.CharAt(units)) && units + 1 < text.Length() &&
                          NUnicode::IsLowSurrogate(text.CharAt(units + 1));
        units += pair ? 2 : 1;
    }
    return units;
}

// The text as UTF-8 in a host buffer of size bytes, NUL included, cut at a character boundary; at
// most its first `characters` characters.
void CopyHostText(char* to, int32_t size, const NString& text, int32_t characters = INT32_MAX) {
    if (to == nullptr || size <= 0) return;
    const int32_t units = UnitsOfCharacters(text, characters);
    const NDataBlockHolder utf8 = (units < text.Length() ? text.Mid(0, units) : text).ToUTF8(false);
    const char* bytes = reinterpret_cast<const char*>(utf8->data);
    int32_t n = std::min(static_cast<int32_t>(utf8->size), size - 1);
    if (n < static_cast<int32_t>(utf8->size))
        while (n > 0 && (static_cast<uint8_t>(bytes[n]) & 0xC0) == 0x80) --n;  // a sequence's inner byte
    if (n > 0) std::memcpy(to, bytes, static_cast<size_t>(n));
    to[n] = 0;
}

// The operation an opcode reaches, as a failure inside it is reported; the editor's operations report
// under their own names inside.
const char* OperationName(int32_t opcode, intptr_t value) noexcept {
    switch (opcode) {
    case Vst2GetParamLabel: return "NAudioPluginVSTAdapter::getParameterLabel";
    case Vst2GetParamDisplay: return "NAudioPluginVSTAdapter::getParameterDisplay";
    case Vst2GetParamName: return "NAudioPluginVSTAdapter::getParameterName";
    case Vst2SetSampleRate: return "NAudioPluginVSTAdapter::setSampleRate";
    case Vst2SetBlockSize: return "NAudioPluginVSTAdapter::setBlockSize";
    case Vst2MainsChanged: return value != 0 ? "NAudioPluginVSTAdapter::resume" : "NAudioPluginVSTAdapter::suspend";
    case Vst2GetChunk: return "NAudioPluginVSTAdapter::getChunk";
    case Vst2SetChunk: return "NAudioPluginVSTAdapter::setChunk";
    case Vst2ProcessEvents: return "NAudioPluginVSTAdapter::processEvents";
    case Vst2GetInputProperties: return "NAudioPluginVSTAdapter::getInputProperties";
    case Vst2GetOutputProperties: return "NAudioPluginVSTAdapter::getOutputProperties";
    case Vst2SetSpeakerArrangement: return "NAudioPluginVSTAdapter::setSpeakerArrangement";
    case Vst2GetSpeakerArrangement: return "NAudioPluginVSTAdapter::getSpeakerArrangement";
    case Vst2GetEffectName: return "NAudioPluginVSTAdapter::getEffectName";
    case Vst2GetVendorString: return "NAudioPluginVSTAdapter::getVendorString";
    case Vst2GetProductString: return "NAudioPluginVSTAdapter::getProductString";
    case Vst2GetVendorVersion: return "NAudioPluginVSTAdapter::getVendorVersion";
    case Vst2CanDo: return "NAudioPluginVSTAdapter::canDo";
    default: return "NAudioPluginVSTAdapter::dispatcher";
    }
}

NAudioPluginVSTAdapter* Of(Vst2Effect* effect) noexcept {
    return effect != nullptr ? static_cast<NAudioPluginVSTAdapter*>(effect->object) : nullptr;
}

}  // namespace

// The plug-in's MIDI output between two blocks. Fixed storage: GenerateMIDIEvent may run on the audio
// thread, which must not allocate.
struct NAudioPluginVSTAdapter::MidiQueue {
    NLock lock;
    int32_t count = 0;
    Vst2MidiEvent queued[MidiQueueCapacity];
    // Owned by the audio thread: the events being handed to the host and the host's array of them
    // (count and reserved field, then one pointer per event, then two spare places).
    Vst2MidiEvent sending[MidiQueueCapacity];
    intptr_t block[2 + MidiQueueCapacity + 2];
};

// ---- Construction ---------------------------------------------------------------------------------

NAudioPluginVSTAdapter::NAudioPluginVSTAdapter(Vst2HostCallback host, std::unique_ptr<NAudioPlugin> plugin) noexcept
    : host_(host), plugin_(std::move(plugin)) {
    effect_.magic = Vst2Magic;
    effect_.dispatcher = &Dispatcher;
    effect_.process = &ProcessEntry;
    effect_.processReplacing = &ProcessReplacingEntry;
    effect_.processDoubleReplacing = nullptr;
    effect_.setParameter = &SetParameterEntry;
    effect_.getParameter = &GetParameterEntry;
    effect_.numPrograms = 0;
    effect_.ioRatio = 1.0f;
    effect_.object = this;
    effect_.version = 1;
    NCatchAll("NAudioPluginVSTAdapter::NAudioPluginVSTAdapter", [&] { Construct(); });
}

void NAudioPluginVSTAdapter::Construct() {
    midi_ = std::make_unique<MidiQueue>();
    if (!plugin_) return;
    effect_.numParams = std::max(plugin_->GetParameterCount(), 0);
    plugin_->hostFormatName = NString("VST");
    plugin_->SetAdapter(this);
    lastSongPosition_ = 0.0;
    if (host_ != nullptr) {
        int32_t in = plugin_->inputChannelNames.Count();
        int32_t out = plugin_->outputChannelNames.Count();
        intptr_t version = CallHost(Vst2HostVersion, 0, 0, nullptr, 0.0f);
        if (version == 0) version = 1;
        if (version < 2300 && in > 0) {
            // An older host takes at most two channels per input group and a stereo output.
            const int32_t k = std::clamp(plugin_->channelsPerGroup, 1, static_cast<int32_t>(NAudioPlugin::GroupStride));
            in = std::min(in, (in / k) * 2);
            out = std::min(out, 2);
            while (plugin_->inputChannelNames.Count() > in)
                plugin_->inputChannelNames.RemoveAt(plugin_->inputChannelNames.Count() - 1);
            while (plugin_->outputChannelNames.Count() > out)
                plugin_->outputChannelNames.RemoveAt(plugin_->outputChannelNames.Count() - 1);
            plugin_->channelsPerGroup = 2;
        }
        effect_.numInputs = version < 100 ? std::max(in, 2) : in;
        effect_.numOutputs = out;
        effect_.uniqueId = Vst2FourCC('V', 'l', 'q', 'r');
        effect_.flags |= Vst2FlagCanReplacing | Vst2FlagProgramChunks;
        if (plugin_->midiInput && plugin_->inputChannelNames.Count() == 0)
            effect_.flags |= Vst2FlagIsSynth;
        else
            effect_.flags &= ~Vst2FlagIsSynth;
        LatencyChanged(0);
        resume();
    }
    // An editor only where the product gave the plug-in its GUI half.
    if (plugin_->EditorServices() != nullptr) {
        editor_ = std::make_unique<NEditor>(*this);
        effect_.flags |= Vst2FlagHasEditor;
    }
    InitProcessing();
}

NAudioPluginVSTAdapter::~NAudioPluginVSTAdapter() {
    NCatchAll("NAudioPluginVSTAdapter::~NAudioPluginVSTAdapter", [&] {
        // The plug-in's own threads may call back into this adapter until its destructor has
        // stopped them: it stays reachable while it goes (a reset would empty the pointer first).
        delete plugin_.get();
        (void)plugin_.release();
    });
    NInstanceCount::Release();
}

// ---- Entry points -----------------------------------------------------------------------------------

intptr_t NAudioPluginVSTAdapter::Dispatcher(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                                            void* ptr, float opt) {
    NAudioPluginVSTAdapter* adapter = Of(effect);
    if (adapter == nullptr) return 0;
    if (opcode == Vst2Close) {
        delete adapter;  // the host lets go of the record here
        return 1;
    }
    return NCatchAll(OperationName(opcode, value), intptr_t{0},
                     [&] { return adapter->Dispatch(opcode, index, value, ptr, opt); });
}

void NAudioPluginVSTAdapter::ProcessReplacingEntry(Vst2Effect* effect, float** inputs, float** outputs, int32_t count) {
    if (NAudioPluginVSTAdapter* adapter = Of(effect))
        NCatchAll("NAudioPluginVSTAdapter::processReplacing",
                  [&] { adapter->processReplacing(inputs, outputs, count); });
}

void NAudioPluginVSTAdapter::ProcessEntry(Vst2Effect* effect, float** inputs, float** outputs, int32_t count) {
    if (NAudioPluginVSTAdapter* adapter = Of(effect))
        NCatchAll("NAudioPluginVSTAdapter::process", [&] { adapter->process(inputs, outputs, count); });
}

void NAudioPluginVSTAdapter::SetParameterEntry(Vst2Effect* effect, int32_t index, float value) {
    if (NAudioPluginVSTAdapter* adapter = Of(effect))
        NCatchAll("NAudioPluginVSTAdapter::setParameter", [&] { adapter->setParameter(index, value); });
}

float NAudioPluginVSTAdapter::GetParameterEntry(Vst2Effect* effect, int32_t index) {
    NAudioPluginVSTAdapter* adapter = Of(effect);
    if (adapter == nullptr) return 0.0f;
    return NCatchAll("NAudioPluginVSTAdapter::getParameter", 0.0f, [&] { return adapter->getParameter(index); });
}

intptr_t NAudioPluginVSTAdapter::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    if (!plugin_) return 0;  // the set-up failed before it had a plug-in
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case Vst2Open: return 0;
    case Vst2GetProgram: return 0;
    case Vst2GetProgramName:
        if (text != nullptr) text[0] = 0;
        return 0;
    case Vst2GetParamLabel: getParameterLabel(index, text); return 0;
    case Vst2GetParamDisplay: getParameterDisplay(index, text); return 0;
    case Vst2GetParamName: getParameterName(index, text); return 0;
    case Vst2SetSampleRate: setSampleRate(opt); return 0;
    case Vst2SetBlockSize: setBlockSize(static_cast<int32_t>(std::clamp<intptr_t>(value, 0, INT32_MAX))); return 0;
    case Vst2MainsChanged:
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case Vst2EditGetRect:
        if (editor_ == nullptr) {
            // No editor: no rectangle.
            if (ptr != nullptr) *static_cast<Vst2Rect**>(ptr) = nullptr;
            return 0;
        }
        return editor_->getRect(static_cast<Vst2Rect**>(ptr)) ? 1 : 0;
    case Vst2EditOpen: return editor_ != nullptr && editor_->open(ptr) ? 1 : 0;
    case Vst2EditClose:
        if (editor_ != nullptr) editor_->close();
        return 0;
    case Vst2EditIdle:
        if (editor_ != nullptr) editor_->idle();
        return 0;
    case Vst2EditKeyDown:
    case Vst2EditKeyUp: {
        // index: the character (0 for none), value: the virtual-key code.
        if (editor_ == nullptr || index < 0 || index > 0xFFFF) return 0;
        const auto character = static_cast<char16_t>(index);
        const auto key = static_cast<int32_t>(std::clamp<intptr_t>(value, INT32_MIN, INT32_MAX));
        const bool used =
            opcode == Vst2EditKeyDown ? editor_->onKeyDown(character, key) : editor_->onKeyUp(character, key);
        return used ? 1 : 0;
    }
    case Vst2GetChunk: return getChunk(static_cast<void**>(ptr));
    case Vst2SetChunk: return setChunk(ptr, value);
    case Vst2ProcessEvents: return processEvents(static_cast<const Vst2Events*>(ptr));
    case Vst2CanBeAutomated: return index >= 0 && index < effect_.numParams ? 1 : 0;
    case Vst2GetInputProperties: return getInputProperties(index, static_cast<Vst2PinProperties*>(ptr)) ? 1 : 0;
    case Vst2GetOutputProperties: return getOutputProperties(index, static_cast<Vst2PinProperties*>(ptr)) ? 1 : 0;
    case Vst2GetPlugCategory: return IsSynth() ? Vst2CategorySynth : Vst2CategoryEffect;
    case Vst2SetSpeakerArrangement:
        return setSpeakerArrangement(reinterpret_cast<const Vst2SpeakerArrangementHead*>(value),
                                     static_cast<const Vst2SpeakerArrangementHead*>(ptr))
                   ? 1
                   : 0;
    case Vst2GetSpeakerArrangement:
        return getSpeakerArrangement(reinterpret_cast<void**>(value), static_cast<void**>(ptr)) ? 1 : 0;
    case Vst2GetEffectName: return getEffectName(text) ? 1 : 0;
    case Vst2GetVendorString: return getVendorString(text) ? 1 : 0;
    case Vst2GetProductString: return getProductString(text) ? 1 : 0;
    case Vst2GetVendorVersion: return getVendorVersion();
    case Vst2CanDo: return canDo(static_cast<const char*>(ptr));
    case Vst2GetVstVersion: return Vst2Version;
    // Programs, offline work, typed parameter values (string2Parameter) and the rest: not supported.
    default: return 0;
    }
}

intptr_t NAudioPluginVSTAdapter::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                          float opt) noexcept {
    return host_ != nullptr ? host_(&effect_, opcode, index, value, ptr, opt) : 0;
}

// ---- Set-up -----------------------------------------------------------------------------------------

void NAudioPluginVSTAdapter::InitProcessing() {
    if (!plugin_) return;
    NSuspensionHolder suspension(*plugin_);
    plugin_->InitProcessing();
    plugin_->MarkDirty();
}

void NAudioPluginVSTAdapter::setSampleRate(float rate) {
    if (!std::isfinite(rate)) return;
    sampleRate_ = rate;
    const double rounded = RoundHalfUp(rate);
    if (rounded <= 100.0 || rounded > INT32_MAX) return;
    plugin_->SetSampleRate(static_cast<int32_t>(rounded));
    InitProcessing();
}

void NAudioPluginVSTAdapter::resume() {
    if (IsSynth() || canDo("receiveVstMidiEvent") == 1) CallHost(Vst2HostWantMidi, 0, 1, nullptr, 0.0f);
    InitProcessing();
}

int32_t NAudioPluginVSTAdapter::canDo(const char* text) const {
    if (text == nullptr || !plugin_) return 0;
    const auto is = [text](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (std::strcmp(text, name) == 0) return true;
        return false;
    };
    if (is({"receiveVstEvents", "receiveVstEvent", "receiveVstMidiEvents", "receiveVstMidiEvent"}))
        return plugin_->midiInput ? 1 : -1;
    if (is({"sendVstEvents", "sendVstEvent", "sendVstMidiEvents", "sendVstMidiEvent"}))
        return plugin_->midiOutput ? 1 : -1;
    if (is({"plugAsChannelInsert", "canMono", "plugAsSend", "receiveVstTimeInfo"})) return 1;
    if (is({"bypass"})) return -1;
    return 0;
}

// ---- Parameters -------------------------------------------------------------------------------------

void NAudioPluginVSTAdapter::setParameter(int32_t index, float value) {
    if (index < 0 || index >= effect_.numParams || !std::isfinite(value) || IsSendingAutomation()) return;
    // The plug-in maps 0..1 onto the parameter's range: a host's value beyond it would set the parameter
    // outside the range its description allows.
    plugin_->SetParameter(index, std::clamp(static_cast<double>(value), 0.0, 1.0), false);
}

float NAudioPluginVSTAdapter::getParameter(int32_t index) {
    if (index < 0 || index >= effect_.numParams) return 0.0f;
    return static_cast<float>(plugin_->GetParameter(index));
}

void NAudioPluginVSTAdapter::getParameterName(int32_t index, char* text) {
    if (text == nullptr) return;
    text[0] = 0;
    if (index >= 0 && index < effect_.numParams)
        CopyHostText(text, HostTextBytes, plugin_->GetParameterID(index), ParameterNameCharacters);
}

void NAudioPluginVSTAdapter::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    text[0] = 0;
    if (index >= 0 && index < effect_.numParams)
        CopyHostText(text, HostTextBytes, plugin_->GetParameterValueName(index), ParameterTextCharacters);
}

void NAudioPluginVSTAdapter::getParameterLabel(int32_t index, char* text) {
    if (text == nullptr) return;
    text[0] = 0;
    if (index >= 0 && index < effect_.numParams)
        CopyHostText(text, HostTextBytes, plugin_->GetParameterUnitsName(index), ParameterTextCharacters);
}

bool NAudioPluginVSTAdapter::getEffectName(char* text) {
    CopyHostText(text, Vst2NameSize, plugin_->productName);
    return true;
}

bool NAudioPluginVSTAdapter::getProductString(char* text) {
    CopyHostText(text, Vst2NameSize, plugin_->productName);
    return true;
}

bool NAudioPluginVSTAdapter::getVendorString(char* text) {
    CopyHostText(text, Vst2NameSize, plugin_->makerName);
    return true;
}

int32_t NAudioPluginVSTAdapter::getAutomationState() { return plugin_->GetParameterCount() > 0 ? 4 : 0; }

int64_t NAudioPluginVSTAdapter::SendAutomation(int32_t index, double value) {
    if (!plugin_ || index < 0 || index >= plugin_->GetParameterCount() || !std::isfinite(value)) return 0;
    const uint32_t self = NPlatform::CurrentThreadId();
    int32_t claimed = -1;
    if (!IsSendingAutomation()) {
        for (int32_t i = 0; i < SendingSlots && claimed < 0; ++i) {
            uint32_t expected = 0;
            if (sendingThreads_[i].compare_exchange_strong(expected, self)) claimed = i;
        }
    }
    // Beyond 0..1 the host would record an automation value outside the parameter's range.
    const intptr_t answer =
        CallHost(Vst2HostAutomate, index, 0, nullptr, static_cast<float>(std::clamp(value, 0.0, 1.0)));
    if (claimed >= 0) sendingThreads_[claimed].store(0);
    return answer;
}

bool NAudioPluginVSTAdapter::IsSendingAutomation() const noexcept {
    const uint32_t self = NPlatform::CurrentThreadId();
    for (const std::atomic<uint32_t>& slot : sendingThreads_)
        if (slot.load(std::memory_order_relaxed) == self) return true;
    return false;
}

void NAudioPluginVSTAdapter::LatencyChanged(int32_t) {
    const int32_t latency = plugin_->GetTotalLatency();
    LogDebugMessage(NString("Latency: ") + NString::FormatInteger(latency, 10));
    effect_.initialDelay = latency;
}

// ---- Channels ---------------------------------------------------------------------------------------

bool NAudioPluginVSTAdapter::PinProperties(int32_t index, bool input, Vst2PinProperties* properties) {
    const NStringList& names = input ? plugin_->inputChannelNames : plugin_->outputChannelNames;
    if (properties == nullptr || index < 0 || index >= names.Count()) return false;
    std::memset(properties, 0, sizeof(Vst2PinProperties));
    CopyHostText(properties->label, sizeof(properties->label), names[index]);
    switch (plugin_->channelsPerGroup) {
    case 1:
        properties->flags = Vst2PinIsActive;
        properties->arrangementType = Vst2ArrangementMono;
        break;
    case 2:
        properties->flags = Vst2PinIsActive | Vst2PinIsStereo;
        properties->arrangementType = Vst2ArrangementStereo;
        break;
    default:
        properties->flags = Vst2PinIsActive | Vst2PinUseSpeaker;
        properties->arrangementType = Vst2Arrangement80Music;
        break;
    }
    return true;
}

bool NAudioPluginVSTAdapter::getInputProperties(int32_t index, Vst2PinProperties* properties) {
    return PinProperties(index, true, properties);
}

bool NAudioPluginVSTAdapter::getOutputProperties(int32_t index, Vst2PinProperties* properties) {
    return PinProperties(index, false, properties);
}

bool NAudioPluginVSTAdapter::setSpeakerArrangement(const Vst2SpeakerArrangementHead* input,
                                                   const Vst2SpeakerArrangementHead* output) {
    const int32_t inputs = plugin_->inputChannelNames.Count();
    const int32_t outputs = plugin_->outputChannelNames.Count();
    if (input != nullptr && (input->numChannels < 0 || input->numChannels > inputs)) return false;
    if (output != nullptr && (output->numChannels < 0 || output->numChannels > outputs)) return false;
    const int32_t k = std::clamp(plugin_->channelsPerGroup, 1, static_cast<int32_t>(NAudioPlugin::GroupStride));
    int32_t inPerGroup = 0;
    if (inputs / k > 0) inPerGroup = input == nullptr ? -1 : std::min(input->numChannels, k);
    const int32_t outPerGroup = output == nullptr ? 1 : std::max(std::min(output->numChannels, k), 1);
    NSuspensionHolder suspension(*plugin_);
    plugin_->SetRequestedChannels(inPerGroup, outPerGroup);
    return true;
}

bool NAudioPluginVSTAdapter::getSpeakerArrangement(void** input, void** output) {
    if (input != nullptr) *input = nullptr;
    if (output != nullptr) *output = nullptr;
    return false;
}

// ---- Blocks -----------------------------------------------------------------------------------------

void NAudioPluginVSTAdapter::processReplacing(float** inputs, float** outputs, int32_t count) {
    PerformProcessing(inputs, outputs, count, true);
}

void NAudioPluginVSTAdapter::process(float** inputs, float** outputs, int32_t count) {
    PerformProcessing(inputs, outputs, count, false);
}

void NAudioPluginVSTAdapter::PerformProcessing(float** inputs, float** outputs, int32_t count, bool replacing) {
    if (count <= 0 || outputs == nullptr || !plugin_) return;
    NCatchAll("NAudioPluginVSTAdapter::PrepareProcessing", [&] { PrepareProcessing(); });
    const int32_t k = std::clamp(plugin_->channelsPerGroup, 1, static_cast<int32_t>(NAudioPlugin::GroupStride));
    // Regrouped always, even for one group each way: ProcessAudio reads eight pointers a group, where the
    // host's array of one stereo group holds two.
    Regroup(inputs, effect_.numInputs, plugin_->inputChannelNames.Count() / k, groupedInputs_);
    Regroup(outputs, effect_.numOutputs, plugin_->outputChannelNames.Count() / k, groupedOutputs_);
    // An exception ends the block here: the outputs stay as the plug-in left them and the queued MIDI
    // waits for the next block.
    if (!NCatchAll("NAudioPluginVSTAdapter::PerformProcessing",
                   [&] { plugin_->ProcessAudio(groupedInputs_, groupedOutputs_, count, replacing); }))
        return;
    NCatchAll("NAudioPluginVSTAdapter::PerformProcessing", [&] { SendQueuedMIDIEvents(); });
}

void NAudioPluginVSTAdapter::Regroup(float** host, int32_t hostChannels, int32_t groups,
                                     float** grouped) const noexcept {
    constexpr int32_t stride = NAudioPlugin::GroupStride;
    std::fill(grouped, grouped + NAudioPlugin::MaxPositions, nullptr);
    if (host == nullptr) return;
    const int32_t k = std::clamp(plugin_->channelsPerGroup, 1, stride);
    groups = std::clamp(groups, 0, static_cast<int32_t>(NAudioPlugin::MaxGroups));
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t first = g * k;
        // A group whose first channel the host leaves out is absent as a whole.
        if (first >= hostChannels || host[first] == nullptr) continue;
        float** to = grouped + g * stride;
        for (int32_t c = 0; c < k; ++c) to[c] = first + c < hostChannels ? host[first + c] : nullptr;
        for (int32_t c = k; c < stride; ++c) to[c] = to[k - 1];
    }
}

void NAudioPluginVSTAdapter::TakeTimeInfo(const Vst2TimeInfo& time) {
    // A position or tempo that is not a number would reach every tempo-synchronised modulator and
    // stay there: the previous value is kept instead.
    if (std::isfinite(time.ppqPos)) plugin_->songPosition = time.ppqPos;
    if (std::isfinite(time.tempo)) plugin_->tempo = time.tempo;
    plugin_->signatureNumerator = time.timeSigNumerator;
    plugin_->signatureDenominator = time.timeSigDenominator;
    // The bar start on a grid of 1/q quarter notes: quarters for x/4, eighths for x/8.
    const int32_t q = std::max(time.timeSigDenominator / 4, 1);
    if (std::isfinite(time.barStartPos)) plugin_->barStart = RoundHalfUp(q * time.barStartPos) / q;
}

void NAudioPluginVSTAdapter::PrepareProcessing() {
    if (!plugin_->advanceSongPosition) return;
    const auto* time =
        reinterpret_cast<const Vst2TimeInfo*>(CallHost(Vst2HostGetTime, 0, BlockTimeFilter, nullptr, 0.0f));
    if (time == nullptr) return;
    TakeTimeInfo(*time);
    if (std::isfinite(time->cycleStartPos) && std::isfinite(time->cycleEndPos) &&
        time->cycleEndPos - 1e-20 > time->cycleStartPos) {
        plugin_->cycleStart = time->cycleStartPos;
        plugin_->cycleEnd = time->cycleEndPos;
    } else {
        plugin_->cycleStart = -1.0;
        plugin_->cycleEnd = -1.0;
    }
    if ((time->flags & Vst2TimeTransportPlaying) != 0) {
        const double position = plugin_->songPosition;
        // A jump of the position keeps the playing state of the block before.
        if (std::fabs(position - lastSongPosition_) <= 2.0) plugin_->playing = true;
        lastSongPosition_ = position;
    } else {
        plugin_->playing = false;
    }
}

// No flag of the GUI root is raised here: the GUI runs its queue of pending events after each of its
// own messages and at the host's editor idle, so nothing needs waking, and this call (on the audio
// thread) touches nothing of the GUI: a GUI field written here would race the GUI thread's own use.
int32_t NAudioPluginVSTAdapter::processEvents(const Vst2Events* events) {
    if (events != nullptr && events->count > 0 && plugin_) {
        const auto* time =
            reinterpret_cast<const Vst2TimeInfo*>(CallHost(Vst2HostGetTime, 0, EventTimeFilter, nullptr, 0.0f));
        if (time != nullptr) TakeTimeInfo(*time);
        // The host's array holds count pointers, more than its declared two.
        Vst2Event* const* list = events->events;
        for (int32_t i = 0; i < events->count; ++i) {
            const Vst2Event* event = list[i];
            if (event == nullptr || event->type != Vst2EventMidi) continue;
            const auto* midi = reinterpret_cast<const Vst2MidiEvent*>(event);
            // An offset before the block would place the event at a sample the block does not have.
            NCatchAll("NAudioPluginVSTAdapter::processEvents",
                      [&] { plugin_->ProcessMIDIEvent(std::max(midi->deltaFrames, 0), midi->midiData); });
        }
        plugin_->MarkDirty();
    }
    return 1;
}

void NAudioPluginVSTAdapter::GenerateMIDIEvent(int32_t offset, const uint8_t message[4]) {
    if (!midi_ || message == nullptr) return;
    NSynchronizerHolder holder(&midi_->lock);
    if (midi_->count >= MidiQueueCapacity) return;
    Vst2MidiEvent& e = midi_->queued[midi_->count++];
    e = Vst2MidiEvent{};
    e.type = Vst2EventMidi;
    e.byteSize = sizeof(Vst2MidiEvent);
    e.deltaFrames = offset;
    std::memcpy(e.midiData, message, 4);
}

void NAudioPluginVSTAdapter::SendQueuedMIDIEvents() {
    if (!midi_) return;
    // The audio thread does not wait: while another thread appends, the events go with the next block.
    if (midi_->lock.Lock(0) != NSynchronizer::Acquired) return;
    const int32_t n = midi_->count;
    std::copy(midi_->queued, midi_->queued + n, midi_->sending);
    midi_->count = 0;
    midi_->lock.Unlock();
    if (n == 0) return;
    std::fill(std::begin(midi_->block), std::end(midi_->block), 0);
    auto* list = reinterpret_cast<Vst2Events*>(midi_->block);
    list->count = n;
    Vst2Event** pointers = list->events;
    for (int32_t i = 0; i < n; ++i) pointers[i] = reinterpret_cast<Vst2Event*>(&midi_->sending[i]);
    CallHost(Vst2HostProcessEvents, 0, 0, list, 0.0f);
}

// ---- State ------------------------------------------------------------------------------------------

int32_t NAudioPluginVSTAdapter::getChunk(void** data) {
    if (data == nullptr) return 0;
    *data = nullptr;
    std::vector<uint8_t> state = SaveHostState(*plugin_);
    if (state.empty() || state.size() > static_cast<size_t>(INT32_MAX)) return 0;
    chunk_ = std::move(state);
    *data = chunk_.data();
    return static_cast<int32_t>(chunk_.size());
}

// 1 when the bytes were a state and loaded, 0 when they were refused (the plug-in is then unchanged):
// a host that checks the answer learns that the project's state did not arrive.
int32_t NAudioPluginVSTAdapter::setChunk(const void* data, intptr_t size) {
    if (data == nullptr || size <= 0) return 0;
    return LoadHostState(*plugin_, static_cast<const uint8_t*>(data), static_cast<size_t>(size)) ? 1 : 0;
}

// ---- Editor --------------------------------------------------------------------------------------

bool NAudioPluginVSTAdapter::NEditor::getRect(Vst2Rect** rect) {
    if (rect == nullptr) return false;
    *rect = nullptr;
    return NCatchAll("NAudioPluginVSTAdapter::NEditor::getRect", false, [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        if (!plugin.IsEditorPrepared()) {
            if (!plugin.CreateEditor()) return false;
            plugin.OpenEditor();
        }
        int32_t width = 0;
        int32_t height = 0;
        if (!plugin.EditorServices()->GetEditorSize(plugin, width, height)) return false;
        // The record holds 16-bit values.
        rect_.top = 0;
        rect_.left = 0;
        rect_.bottom = static_cast<int16_t>(std::min(height, 32767));
        rect_.right = static_cast<int16_t>(std::min(width, 32767));
        *rect = &rect_;
        return true;
    });
}

bool NAudioPluginVSTAdapter::NEditor::open(void* parent) {
    parent_ = parent;
    return NCatchAll("NAudioPluginVSTAdapter::NEditor::open", false, [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        if (plugin.CreateEditor()) plugin.OpenEditor();
        if (!plugin.IsEditorPrepared()) return false;
        return plugin.EditorServices()->ShowEditor(plugin, parent);
    });
}

void NAudioPluginVSTAdapter::NEditor::close() {
    NCatchAll("NAudioPluginVSTAdapter::NEditor::close", [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        if (plugin.IsEditorPrepared()) plugin.EditorServices()->HideEditor(plugin);
    });
}

void NAudioPluginVSTAdapter::NEditor::idle() {
    NCatchAll("NAudioPluginVSTAdapter::NEditor::idle", [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        plugin.ProcessUpdate();
        plugin.EditorServices()->RunQueuedEvents();
        update();
    });
}

bool NAudioPluginVSTAdapter::NEditor::onKeyDown(char16_t character, int32_t virtualKey) {
    return NCatchAll("NAudioPluginVSTAdapter::NEditor::onKeyDown", false, [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        return plugin.EditorServices()->EditorKey(plugin, character, virtualKey, true);
    });
}

bool NAudioPluginVSTAdapter::NEditor::onKeyUp(char16_t character, int32_t virtualKey) {
    return NCatchAll("NAudioPluginVSTAdapter::NEditor::onKeyUp", false, [&] {
        NAudioPlugin& plugin = *adapter_.plugin_;
        return plugin.EditorServices()->EditorKey(plugin, character, virtualKey, false);
    });
}

bool NAudioPluginVSTAdapter::ChangeEditorSize(int32_t width, int32_t height) {
    if (!plugin_ || plugin_->EditorObject() == nullptr || !plugin_->IsEditorOpen()) return false;
    if (CallHost(Vst2HostSizeWindow, width, height, nullptr, 0.0f) != 0) return true;
    NAudioPluginEditorServices* services = plugin_->EditorServices();
    struct Walk {
        void* window;
        int32_t width, height;
        bool resized;
    } walk{services->GetEditorNativeWindow(*plugin_), width, height, false};
    // The walk resizes windows as the window system's own operations do, so it holds the system's counter:
    // typed characters are not processed on another thread meanwhile.
    services->RunCountedWindowOperation(
        [](void* context) {
            auto& w = *static_cast<Walk*>(context);
            w.resized = ResizeHostWindows(w.window, w.width, w.height);
        },
        &walk);
    return walk.resized;
}

}  // namespace Vst2
