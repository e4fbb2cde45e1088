#include "testhost/QdVst2Plugin.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/files/NFileSystem.h"
#include "testhost/QdText.h"

namespace {

// The host being created: the entry may call back before the effect record exists.
thread_local QdVst2Plugin* creating = nullptr;

// Text buffers far larger than the interface's limits: plug-ins that overrun them must not
// corrupt the host.
constexpr int32_t TextBufferSize = 512;

}  // namespace

std::unique_ptr<QdVst2Plugin> QdVst2Plugin::Load(const NString& path, std::string& error) {
    std::unique_ptr<QdVst2Plugin> plugin(new QdVst2Plugin());
    plugin->library_ = NFileSystem::OpenLibrary(path);
    if (plugin->library_ == nullptr) {
        error = "cannot load the library: " + QdUtf8(NFileSystem::LibraryErrorText());
        return nullptr;
    }
    auto entry = reinterpret_cast<Vst2EntryFunction>(NFileSystem::LibrarySymbol(plugin->library_, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<Vst2EntryFunction>(NFileSystem::LibrarySymbol(plugin->library_, "main"));
    if (entry == nullptr) {
        error = "the library exports neither VSTPluginMain nor main";
        return nullptr;
    }
    return plugin->Open(entry, error) ? std::move(plugin) : nullptr;
}

std::unique_ptr<QdVst2Plugin> QdVst2Plugin::Enter(Vst2EntryFunction entry, std::string& error) {
    std::unique_ptr<QdVst2Plugin> plugin(new QdVst2Plugin());
    return plugin->Open(entry, error) ? std::move(plugin) : nullptr;
}

bool QdVst2Plugin::Open(Vst2EntryFunction entry, std::string& error) {
    QdVst2Plugin* const plugin = this;
    creating = plugin;
    Vst2Effect* effect = entry(&QdVst2Plugin::HostCallback);
    creating = nullptr;
    if (effect == nullptr || effect->magic != Vst2Magic || effect->dispatcher == nullptr) {
        error = "the entry returned no valid effect record";
        return false;
    }
    if (effect->numInputs < 0 || effect->numOutputs < 0 || effect->numParams < 0 || effect->numInputs > 64 ||
        effect->numOutputs > 64) {
        error = "the effect record states impossible channel or parameter counts";
        return false;
    }
    effect->user = plugin;
    plugin->effect_ = effect;
    plugin->Dispatch(Vst2Open);
    char midi[] = "receiveVstMidiEvent";
    plugin->answersMidi_ = plugin->Dispatch(Vst2CanDo, 0, 0, midi) == 1;
    return true;
}

QdVst2Plugin::~QdVst2Plugin() {
    if (effect_ != nullptr) {
        Stop();
        Dispatch(Vst2Close);  // the plug-in deletes itself here
    }
    NFileSystem::CloseLibrary(library_);
}

intptr_t QdVst2Plugin::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

intptr_t QdVst2Plugin::HostCallback(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt) {
    QdVst2Plugin* host =
        effect != nullptr && effect->user != nullptr ? static_cast<QdVst2Plugin*>(effect->user) : creating;
    switch (opcode) {
    case Vst2HostVersion: return Vst2Version;
    case Vst2HostAutomate:
        if (host != nullptr) host->automation_.emplace_back(index, opt);
        return 0;
    case Vst2HostWantMidi:
        if (host != nullptr) host->askedForMidi_ = true;
        return 1;
    case Vst2HostGetTime: return host != nullptr ? reinterpret_cast<intptr_t>(&host->time_) : 0;
    case Vst2HostGetSampleRate: return host != nullptr ? static_cast<intptr_t>(host->sampleRate_) : 0;
    case Vst2HostGetBlockSize: return host != nullptr ? host->maxBlock_ : 0;
    case Vst2HostGetCurrentProcessLevel: return 4;  // offline: this host renders files
    case Vst2HostGetVendorString:
    case Vst2HostGetProductString:
        if (ptr != nullptr) std::strcpy(static_cast<char*>(ptr), "qd-host");
        return 1;
    case Vst2HostSizeWindow:
        return host != nullptr && host->editorResized && host->editorResized(index, static_cast<int32_t>(value)) ? 1
                                                                                                                 : 0;
    case Vst2HostCanDo: {
        const char* what = static_cast<const char*>(ptr);
        if (what == nullptr) return 0;
        for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                                "receiveVstMidiEvent", "sizeWindow"})
            if (std::strcmp(what, yes) == 0) return 1;
        return 0;
    }
    default: (void)value; return 0;
    }
}

std::string QdVst2Plugin::Text(int32_t opcode, int32_t index) {
    char buffer[TextBufferSize] = {};
    Dispatch(opcode, index, 0, buffer);
    buffer[TextBufferSize - 1] = 0;
    return buffer;
}

QdPluginDescription QdVst2Plugin::Describe() {
    QdPluginDescription d;
    d.interfaceName = "VST2";
    d.name = Text(Vst2GetEffectName, 0);
    if (d.name.empty()) d.name = Text(Vst2GetProductString, 0);
    d.vendor = Text(Vst2GetVendorString, 0);
    d.category = std::to_string(Dispatch(Vst2GetPlugCategory));
    d.uniqueId = effect_->uniqueId;
    d.inputs = effect_->numInputs;
    d.outputs = effect_->numOutputs;
    d.latency = effect_->initialDelay;
    d.hasEditor = (effect_->flags & Vst2FlagHasEditor) != 0;
    d.canDouble = (effect_->flags & Vst2FlagCanDoubleReplacing) != 0 && effect_->processDoubleReplacing != nullptr;
    for (int32_t i = 0; i < effect_->numParams; ++i) {
        QdParameterDescription p;
        p.name = Text(Vst2GetParamName, i);
        p.label = Text(Vst2GetParamLabel, i);
        p.id = static_cast<uint32_t>(i);
        p.defaultValue = effect_->getParameter(effect_, i);
        d.parameters.push_back(std::move(p));
    }
    return d;
}

bool QdVst2Plugin::Start(double sampleRate, int32_t maxBlock) {
    Stop();
    sampleRate_ = sampleRate;
    maxBlock_ = maxBlock;
    Dispatch(Vst2SetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(Vst2SetBlockSize, 0, maxBlock);
    Dispatch(Vst2MainsChanged, 0, 1);
    Dispatch(Vst2StartProcess);
    started_ = true;
    return true;
}

void QdVst2Plugin::Stop() {
    if (!started_) return;
    Dispatch(Vst2StopProcess);
    Dispatch(Vst2MainsChanged, 0, 0);
    started_ = false;
}

void QdVst2Plugin::SetTransport(const QdTransport& transport) {
    time_ = Vst2TimeInfo{};
    time_.samplePos = static_cast<double>(transport.samplePosition);
    time_.sampleRate = sampleRate_;
    time_.tempo = transport.tempo;
    time_.ppqPos = time_.samplePos / sampleRate_ * transport.tempo / 60.0;
    time_.timeSigNumerator = 4;
    time_.timeSigDenominator = 4;
    time_.flags = Vst2TimeTempoValid | Vst2TimePpqPosValid | Vst2TimeTimeSigValid |
                  (transport.playing ? Vst2TimeTransportPlaying : 0);
}

template <class T, class F>
void QdVst2Plugin::RunWithChanges(T* const* in, T* const* out, int32_t frames,
                                  const std::vector<QdParameterChange>& changes, F process) {
    std::vector<QdParameterChange> sorted(changes);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QdParameterChange& a, const QdParameterChange& b) { return a.frame < b.frame; });
    std::vector<T*> ins(in, in + effect_->numInputs), outs(out, out + effect_->numOutputs);
    int32_t done = 0;
    size_t next = 0;
    while (done < frames) {
        while (next < sorted.size() && sorted[next].frame <= done) {
            SetParameter(sorted[next].index, sorted[next].value);
            ++next;
        }
        const int32_t end = next < sorted.size() ? std::min(frames, sorted[next].frame) : frames;
        for (int32_t c = 0; c < effect_->numInputs; ++c) ins[c] = in[c] + done;
        for (int32_t c = 0; c < effect_->numOutputs; ++c) outs[c] = out[c] + done;
        process(ins.data(), outs.data(), end - done);
        done = end;
    }
}

bool QdVst2Plugin::Process(float* const* in, float* const* out, int32_t frames, const std::vector<QdMidiMessage>& midi,
                           const std::vector<QdParameterChange>& changes, const QdTransport& transport) {
    if (effect_->processReplacing == nullptr || frames < 0) return false;
    SetTransport(transport);
    if (!midi.empty() && AcceptsMidi()) {
        std::vector<Vst2MidiEvent> events(midi.size());
        // The array's header, then one pointer per event.
        std::vector<intptr_t> block(2 + midi.size(), 0);
        auto* list = reinterpret_cast<Vst2Events*>(block.data());
        list->count = static_cast<int32_t>(midi.size());
        for (size_t i = 0; i < midi.size(); ++i) {
            Vst2MidiEvent& e = events[i];
            e.type = Vst2EventMidi;
            e.byteSize = sizeof(Vst2MidiEvent);
            e.deltaFrames = midi[i].frame;
            e.flags = Vst2EventFlagRealtime;
            std::memcpy(e.midiData, midi[i].bytes, 3);
            list->events[i] = reinterpret_cast<Vst2Event*>(&e);
        }
        Dispatch(Vst2ProcessEvents, 0, 0, list);
    }
    RunWithChanges(in, out, frames, changes,
                   [this](float** i, float** o, int32_t n) { effect_->processReplacing(effect_, i, o, n); });
    return true;
}

bool QdVst2Plugin::ProcessDouble(double* const* in, double* const* out, int32_t frames,
                                 const std::vector<QdParameterChange>& changes, const QdTransport& transport) {
    if ((effect_->flags & Vst2FlagCanDoubleReplacing) == 0 || effect_->processDoubleReplacing == nullptr) return false;
    SetTransport(transport);
    RunWithChanges(in, out, frames, changes,
                   [this](double** i, double** o, int32_t n) { effect_->processDoubleReplacing(effect_, i, o, n); });
    return true;
}

double QdVst2Plugin::GetParameter(int32_t index) { return effect_->getParameter(effect_, index); }

void QdVst2Plugin::SetParameter(int32_t index, double value) {
    effect_->setParameter(effect_, index, static_cast<float>(value));
}

bool QdVst2Plugin::SaveState(std::vector<uint8_t>& state) {
    state.clear();
    if ((effect_->flags & Vst2FlagProgramChunks) == 0) {
        // Without chunks the state is the parameters' values, 32-bit patterns little-endian.
        for (int32_t i = 0; i < effect_->numParams; ++i) {
            const uint32_t v = std::bit_cast<uint32_t>(effect_->getParameter(effect_, i));
            for (int b = 0; b < 4; ++b) state.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
        return true;
    }
    void* data = nullptr;
    const intptr_t size = Dispatch(Vst2GetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr) return false;
    state.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
}

bool QdVst2Plugin::LoadState(const std::vector<uint8_t>& state) {
    if ((effect_->flags & Vst2FlagProgramChunks) == 0) {
        if (state.size() != static_cast<size_t>(effect_->numParams) * 4) return false;
        for (int32_t i = 0; i < effect_->numParams; ++i) {
            uint32_t v = 0;
            for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(state[4 * i + b]) << (8 * b);
            effect_->setParameter(effect_, i, std::bit_cast<float>(v));
        }
        return true;
    }
    std::vector<uint8_t> copy(state);
    return Dispatch(Vst2SetChunk, 0, static_cast<intptr_t>(copy.size()), copy.data()) != 0;
}

std::vector<std::pair<int32_t, float>> QdVst2Plugin::TakeAutomation() {
    std::vector<std::pair<int32_t, float>> taken;
    taken.swap(automation_);
    return taken;
}

// ---- Editor --------------------------------------------------------------------------------------

bool QdVst2Plugin::EditorSize(int32_t& width, int32_t& height) {
    width = height = 0;
    if ((effect_->flags & Vst2FlagHasEditor) == 0) return false;
    Vst2Rect* rect = nullptr;
    if (Dispatch(Vst2EditGetRect, 0, 0, &rect) == 0 || rect == nullptr) return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return width > 0 && height > 0;
}

bool QdVst2Plugin::OpenEditor(void* parent) { return Dispatch(Vst2EditOpen, 0, 0, parent) != 0; }

void QdVst2Plugin::IdleEditor() { Dispatch(Vst2EditIdle); }

void QdVst2Plugin::CloseEditor() { Dispatch(Vst2EditClose); }
