// The module's whole life in a host, once per input: loaded (the library attach step the load hook
// runs), the plug-in made through the VST2 entry (with a VST3 instance from the factory beside it when
// the input asks), a short sequence of host actions the input chooses, then everything closed and the
// library detached as an unload does. Every input starts from a library as a host finds it after
// loading, so nothing one cycle leaves behind (a module, a leak, a flag) goes unnoticed.
//
// The input's first byte: bit 0, a VST3 instance lives beside the VST2 one for the whole cycle; bit 1,
// the module is made at load, before any entry (as a loading host's request makes it). Then up to
// MaxActions actions, each a byte (its value modulo 5 the action) with what it reads after it:
//   0  a chunk: two bytes of length (little-endian), then as many bytes (fewer where the input ends),
//      handed to the VST2 plug-in as a bank (even byte / 5) or a program (odd)
//   1  a block: a byte of frames (1 to 256), then stereo frames of 32-bit floats (NaN, infinities,
//      huge and denormal values among them; zero where the input ends), through every live instance
//   2  suspend, 3  resume (a suspended plug-in is handed no blocks, as hosts do)
//   4  the VST2 plug-in closed and a new one opened in its place (a host removing it and inserting it
//      again): the module goes with the last instance and comes back with the next one (MaxReopens
//      times at most; later ones are passed over)
// After the actions every instance resumes and plays a tone; every output sample of every block is
// finite and not denormal. Closing the last instance leaves no module behind.

#include <cstring>
#include <memory>

#include "core/files/NFileSystem.h"
#include "core/threads/NThread.h"
#include "fuzz/FuzzSupport.h"
#include "hosts/module/NLibraryEntry.h"
#include "hosts/module/NModule.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"
#include "hosts/vst3/NVst3PluginFactory.h"

namespace {

constexpr int32_t CycleBlock = 256;
constexpr int32_t MaxActions = 32;
// A new plug-in takes long to build: a few reopenings per cycle keep every input well inside the run's
// time limit.
constexpr int32_t MaxReopens = 3;

intptr_t CycleHostCallback(Vst2Effect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == Vst2HostVersion ? Vst2Version : 0;
}

// Reads the input front to back; past its end every read gives zeros.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Up to count bytes in place (fewer where the input ends).
    const uint8_t* Take(size_t count, size_t& taken) {
        taken = count < size_ - at_ ? count : size_ - at_;
        const uint8_t* start = data_ + at_;
        at_ += taken;
        return start;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A VST2 plug-in as a host opens it: 48 kHz, blocks of up to 256, resumed. Closed by its destructor.
class Vst2Instance {
public:
    Vst2Instance() : effect_(VSTPluginMain(&CycleHostCallback)) {
        FuzzSupport::Check(effect_ != nullptr, "the VST2 entry made no plug-in");
        Dispatch(Vst2Open);
        Dispatch(Vst2SetSampleRate, 0, 0, nullptr, 48000.0f);
        Dispatch(Vst2SetBlockSize, 0, CycleBlock);
        Dispatch(Vst2MainsChanged, 0, 1);
    }
    ~Vst2Instance() { Dispatch(Vst2Close); }
    Vst2Instance(const Vst2Instance&) = delete;
    Vst2Instance& operator=(const Vst2Instance&) = delete;

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    void SetChunk(int32_t index, const uint8_t* data, size_t size) {
        Dispatch(Vst2SetChunk, index, static_cast<intptr_t>(size), const_cast<uint8_t*>(data));
    }
    void Active(bool active) { Dispatch(Vst2MainsChanged, 0, active ? 1 : 0); }
    void Process(float* left, float* right, int32_t frames) {
        float outL[CycleBlock] = {}, outR[CycleBlock] = {};
        float* inputs[2] = {left, right};
        float* outputs[2] = {outL, outR};
        effect_->processReplacing(effect_, inputs, outputs, frames);
        FuzzSupport::CheckAudio(outL, frames);
        FuzzSupport::CheckAudio(outR, frames);
    }

private:
    Vst2Effect* effect_;
};

// A VST3 instance from the module's factory: initialised, stereo, active and processing at 48 kHz.
// Terminated and released by its destructor.
class Vst3Instance {
public:
    Vst3Instance() {
        void* object = nullptr;
        Vst3Ptr<Vst3PluginFactory> factory = Vst3Ptr<Vst3PluginFactory>::Adopt(GetPluginFactory());
        FuzzSupport::Check(
            factory->createInstance(NVst3PluginClassId.bytes, Vst3Component::Iid.bytes, &object) == Vst3ResultOk &&
                object != nullptr,
            "the VST3 factory made no plug-in");
        component_ = Vst3Ptr<Vst3Component>::Adopt(static_cast<Vst3Component*>(object));
        processor_ = Vst3Query<Vst3AudioProcessor>(component_.Get());
        FuzzSupport::Check(static_cast<bool>(processor_), "the VST3 plug-in has no processor");
        FuzzSupport::Check(component_->initialize(nullptr) == Vst3ResultOk, "the VST3 plug-in does not initialise");
        Vst3Speakers stereo[1] = {Vst3ArrangementStereo};
        processor_->setBusArrangements(stereo, 1, stereo, 1);
        Vst3ProcessSetup setup{Vst3ModeRealtime, Vst3Sample32, CycleBlock, 48000.0};
        FuzzSupport::Check(processor_->setupProcessing(setup) == Vst3ResultOk, "no VST3 processing set-up");
        Active(true);
    }
    ~Vst3Instance() {
        Active(false);
        component_->terminate();
    }
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    void Active(bool active) {
        if (!active) processor_->setProcessing(0);
        FuzzSupport::Check(component_->setActive(active ? 1 : 0) == Vst3ResultOk, "the VST3 plug-in refused a switch");
        if (active) processor_->setProcessing(1);
    }
    void Process(float* left, float* right, int32_t frames) {
        float outL[CycleBlock] = {}, outR[CycleBlock] = {};
        float* ins[2] = {left, right};
        float* outs[2] = {outL, outR};
        Vst3AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channels32 = ins;
        outBus.channels32 = outs;
        Vst3ProcessData data{};
        data.processMode = Vst3ModeRealtime;
        data.symbolicSampleSize = Vst3Sample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        FuzzSupport::Check(processor_->process(data) == Vst3ResultOk, "a VST3 block was not processed");
        FuzzSupport::CheckAudio(outL, frames);
        FuzzSupport::CheckAudio(outR, frames);
    }

private:
    Vst3Ptr<Vst3Component> component_;
    Vst3Ptr<Vst3AudioProcessor> processor_;
};

// The live instances of one cycle and whether the host has them resumed.
struct Instances {
    std::unique_ptr<Vst2Instance> vst2;
    std::unique_ptr<Vst3Instance> vst3;
    bool active = true;
    int32_t reopens = 0;

    void Active(bool on) {
        if (on == active) return;
        active = on;
        vst2->Active(on);
        if (vst3) vst3->Active(on);
    }
    void Process(float* left, float* right, int32_t frames) {
        if (!active) return;
        vst2->Process(left, right, frames);
        if (vst3) vst3->Process(left, right, frames);
    }
    // The VST2 plug-in goes and a new one comes: the module outlives the close only while the VST3
    // instance holds it.
    void Reopen() {
        if (++reopens > MaxReopens) return;
        NModule* before = GetModule();
        vst2.reset();
        FuzzSupport::Check(GetModule() == (vst3 ? before : nullptr), "the module outlived its last instance");
        vst2 = std::make_unique<Vst2Instance>();
        if (!active) vst2->Active(false);
    }
};

void ReadBlock(InputReader& input, float* left, float* right, int32_t& frames) {
    frames = 1 + input.Byte();
    size_t taken = 0;
    const uint8_t* bytes = input.Take(8 * static_cast<size_t>(frames), taken);
    for (int32_t i = 0; i < frames; ++i) {
        const size_t at = 8 * static_cast<size_t>(i);
        left[i] = right[i] = 0.0f;
        if (at + 4 <= taken) std::memcpy(&left[i], bytes + at, 4);
        if (at + 8 <= taken) std::memcpy(&right[i], bytes + at + 4, 4);
    }
}

void RunActions(InputReader& input, Instances& live) {
    float left[CycleBlock], right[CycleBlock];
    for (int32_t n = 0; n < MaxActions && !input.AtEnd(); ++n) {
        const uint8_t action = input.Byte();
        switch (action % 5) {
        case 0: {
            const size_t length = input.Byte() | static_cast<size_t>(input.Byte()) << 8;
            size_t taken = 0;
            const uint8_t* chunk = input.Take(length, taken);
            live.vst2->SetChunk((action / 5) & 1, chunk, taken);
            break;
        }
        case 1: {
            int32_t frames = 0;
            ReadBlock(input, left, right, frames);
            live.Process(left, right, frames);
            break;
        }
        case 2: live.Active(false); break;
        case 3: live.Active(true); break;
        default: live.Reopen(); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return -1;
    InputReader input(data, size);
    const uint8_t setup = input.Byte();

    // The load: the attach step records the handle of the file holding the code, as the hook does.
    void* handle = NFileSystem::ModuleOfAddress(reinterpret_cast<const void*>(&CycleHostCallback));
    NLibraryProcessAttach(handle);
    FuzzSupport::Check(GetModule() == nullptr, "a module was left from the last cycle");
    if ((setup & 2) != 0) EnsureModuleCreated();
    {
        Instances live;
        live.vst2 = std::make_unique<Vst2Instance>();
        if ((setup & 1) != 0) live.vst3 = std::make_unique<Vst3Instance>();
        FuzzSupport::Check(GetModule() != nullptr && GetModule()->instanceHandle == handle,
                           "the module does not know the loaded library");
        RunActions(input, live);

        // Nothing the host handed in stays in the filters' state.
        live.Active(true);
        float left[CycleBlock], right[CycleBlock];
        FuzzSupport::FillTone(left, right, CycleBlock);
        for (int32_t b = 0; b < 2; ++b) live.Process(left, right, CycleBlock);
    }
    FuzzSupport::Check(GetModule() == nullptr, "the module outlived its last instance");

    // The unload. The detaching flag stays set once the library goes (threads are then terminated, not
    // waited for); this process loads the library again for the next input, so it is cleared here the way
    // the module's own tests clear it.
    NLibraryProcessDetach();
    FuzzSupport::Check(IsLibraryDetaching() && GetModule() == nullptr, "the detach step left a module");
    SetLibraryDetaching(false);
    return 0;
}
