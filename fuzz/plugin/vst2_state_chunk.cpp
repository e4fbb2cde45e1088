// The plug-in's state as a VST2 host hands it back (effSetChunk through the dispatcher of the module's
// own entry): bytes that are no state are refused and change nothing; after any chunk the plug-in
// plays a tone as finite samples without denormals; a state it accepted saves to a chunk that a new
// instance loads and saves again to the same settings (shape points apart, see
// FuzzSupport::SameTreeApartFrom).
//
// The plug-in takes long to build, so the harness opens its two once and starts every input from the
// chunk a new plug-in gives (loaded again after an input it took).

#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"

namespace {

intptr_t HostCallback(Vst2Effect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == Vst2HostVersion ? Vst2Version : 0;
}

// One plug-in as a host opens it: 48 kHz, blocks of 256, resumed; closed at the end.
class Instance {
public:
    static constexpr int32_t Block = 256;

    Instance() : effect_(VSTPluginMain(&HostCallback)) {
        FuzzSupport::Check(effect_ != nullptr, "the entry made no plug-in");
        Dispatch(Vst2Open);
        Dispatch(Vst2SetSampleRate, 0, 0, nullptr, 48000.0f);
        Dispatch(Vst2SetBlockSize, 0, Block);
        Dispatch(Vst2MainsChanged, 0, 1);
        fresh = Chunk();
    }
    ~Instance() { Dispatch(Vst2Close); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    bool SetChunk(const void* data, size_t size) {
        return Dispatch(Vst2SetChunk, 0, static_cast<intptr_t>(size), const_cast<void*>(data)) == 1;
    }
    std::vector<uint8_t> Chunk() {
        void* data = nullptr;
        const intptr_t size = Dispatch(Vst2GetChunk, 0, 0, &data);
        FuzzSupport::Check(size > 0 && data != nullptr, "the plug-in gives no chunk");
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    // Blocks of a tone through processReplacing; every output sample checked.
    void Play(int32_t blocks) {
        float inL[Block], inR[Block], outL[Block], outR[Block];
        FuzzSupport::FillTone(inL, inR, Block);
        float* inputs[2] = {inL, inR};
        float* outputs[2] = {outL, outR};
        for (int32_t b = 0; b < blocks; ++b) {
            effect_->processReplacing(effect_, inputs, outputs, Block);
            FuzzSupport::CheckAudio(outL, Block);
            FuzzSupport::CheckAudio(outR, Block);
        }
    }

    // Back to the state of a new plug-in, unless no chunk was taken since.
    void Reset() {
        if (changed) FuzzSupport::Check(SetChunk(fresh.data(), fresh.size()), "a new plug-in's chunk is refused");
        changed = false;
    }

    std::vector<uint8_t> fresh;
    bool changed = false;

private:
    Vst2Effect* effect_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 262144) return -1;
    static Instance instances[2];
    Instance& plugin = instances[0];
    plugin.Reset();
    const bool accepted = plugin.SetChunk(data, size);
    plugin.changed = accepted;
    plugin.Play(4);
    const std::vector<uint8_t> saved = plugin.Chunk();
    if (!accepted) {
        FuzzSupport::Check(saved == plugin.fresh, "a refused chunk changed the plug-in");
        return 0;
    }
    Instance& other = instances[1];
    other.Reset();
    other.changed = true;
    FuzzSupport::Check(other.SetChunk(saved.data(), saved.size()), "a saved chunk is refused");
    FuzzSupport::Check(FuzzSupport::SameStates(other.Chunk(), saved), "a saved chunk loads to another state");
    other.Play(1);
    return 0;
}
