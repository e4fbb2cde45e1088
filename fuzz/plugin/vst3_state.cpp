// The plug-in's state as a VST3 host hands it back (IComponent::setState, then
// IEditController::setComponentState, from a stream that gives it in pieces of a size the input's
// first byte picks), through the module's own factory: bytes that are no state are refused and
// change nothing; after any state the controller's values are normalised and the processor plays a
// tone as finite samples without denormals; a state it accepted saves to bytes that a new instance
// loads and saves again to the same settings (shape points apart, see
// FuzzSupport::SameTreeApartFrom).
//
// The plug-in takes long to build, so the harness makes its two once and starts every input from the
// state a new plug-in gives (loaded again after an input it took).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "hosts/vst3/NVst3PluginFactory.h"

namespace {

// The host's byte stream: reads hand out at most `piece` bytes, writes keep everything.
class Stream final : public Vst3BStream {
public:
    Stream(const uint8_t* data, size_t size, int32_t piece) : data_(data), size_(size), piece_(piece) {}

    Vst3Result queryInterface(const char* iid, void** object) override {
        if (object == nullptr) return Vst3InvalidArgument;
        *object = Vst3Unknown::Iid.Matches(iid) || Vst3BStream::Iid.Matches(iid) ? this : nullptr;
        return *object != nullptr ? Vst3ResultOk : Vst3NoInterface;
    }
    // The stream lives on the harness's stack: counts are not kept.
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }
    Vst3Result read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override {
        const size_t n =
            std::min({static_cast<size_t>(std::max(numBytes, 0)), static_cast<size_t>(piece_), size_ - at_});
        if (n > 0) std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        if (numBytesRead != nullptr) *numBytesRead = static_cast<int32_t>(n);
        return Vst3ResultOk;
    }
    Vst3Result write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        written.insert(written.end(), bytes, bytes + std::max(numBytes, 0));
        if (numBytesWritten != nullptr) *numBytesWritten = numBytes;
        return Vst3ResultOk;
    }
    Vst3Result seek(int64_t, int32_t, int64_t*) override { return Vst3NotImplemented; }
    Vst3Result tell(int64_t*) override { return Vst3NotImplemented; }
    void Rewind() { at_ = 0; }

    std::vector<uint8_t> written;

private:
    const uint8_t* data_;
    size_t size_;
    int32_t piece_;
    size_t at_ = 0;
};

// One instance from the factory, initialised, stereo, active and processing at 48 kHz.
class Instance {
public:
    static constexpr int32_t Block = 256;

    Instance() {
        void* object = nullptr;
        Vst3Ptr<Vst3PluginFactory> factory = Vst3Ptr<Vst3PluginFactory>::Adopt(GetPluginFactory());
        FuzzSupport::Check(
            factory->createInstance(NVst3PluginClassId.bytes, Vst3Component::Iid.bytes, &object) == Vst3ResultOk &&
                object != nullptr,
            "the factory made no plug-in");
        component_ = Vst3Ptr<Vst3Component>::Adopt(static_cast<Vst3Component*>(object));
        processor_ = Vst3Query<Vst3AudioProcessor>(component_.Get());
        controller_ = Vst3Query<Vst3EditController>(component_.Get());
        FuzzSupport::Check(processor_ && controller_, "the plug-in lacks an interface");
        FuzzSupport::Check(component_->initialize(nullptr) == Vst3ResultOk, "the plug-in does not initialise");
        Vst3Speakers stereo[1] = {Vst3ArrangementStereo};
        processor_->setBusArrangements(stereo, 1, stereo, 1);
        Vst3ProcessSetup setup{Vst3ModeRealtime, Vst3Sample32, Block, 48000.0};
        FuzzSupport::Check(processor_->setupProcessing(setup) == Vst3ResultOk, "no processing set-up");
        FuzzSupport::Check(component_->setActive(1) == Vst3ResultOk, "the plug-in does not activate");
        processor_->setProcessing(1);
        fresh = State();
    }
    ~Instance() {
        processor_->setProcessing(0);
        component_->setActive(0);
        component_->terminate();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // The component reads the state, then the controller is given the same bytes.
    bool SetState(Stream& stream) {
        const bool accepted = component_->setState(&stream) == Vst3ResultOk;
        stream.Rewind();
        controller_->setComponentState(&stream);
        return accepted;
    }
    std::vector<uint8_t> State() {
        Stream out(nullptr, 0, 1);
        FuzzSupport::Check(component_->getState(&out) == Vst3ResultOk && !out.written.empty(),
                           "the plug-in gives no state");
        return out.written;
    }
    // Every value the controller shows is normalised and has a text.
    void CheckController() {
        const int32_t count = controller_->getParameterCount();
        for (int32_t i = 0; i < count; ++i) {
            Vst3ParameterInfo info{};
            FuzzSupport::Check(controller_->getParameterInfo(i, info) == Vst3ResultOk, "a parameter has no info");
            const double value = controller_->getParamNormalized(info.id);
            FuzzSupport::Check(std::isfinite(value) && value >= 0.0 && value <= 1.0, "a value is not normalised");
            Vst3String128 text;
            FuzzSupport::Check(controller_->getParamStringByValue(info.id, value, text) == Vst3ResultOk,
                               "a value has no text");
        }
    }
    // Blocks of a tone through process; every output sample checked.
    void Play(int32_t blocks) {
        float inL[Block], inR[Block], outL[Block], outR[Block];
        FuzzSupport::FillTone(inL, inR, Block);
        float* ins[2] = {inL, inR};
        float* outs[2] = {outL, outR};
        Vst3AudioBusBuffers inBus{}, outBus{};
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channels32 = ins;
        outBus.channels32 = outs;
        Vst3ProcessData data{};
        data.processMode = Vst3ModeRealtime;
        data.symbolicSampleSize = Vst3Sample32;
        data.numSamples = Block;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        for (int32_t b = 0; b < blocks; ++b) {
            FuzzSupport::Check(processor_->process(data) == Vst3ResultOk, "a block was not processed");
            FuzzSupport::CheckAudio(outL, Block);
            FuzzSupport::CheckAudio(outR, Block);
        }
    }

    // Back to the state of a new plug-in, unless no state was taken since.
    void Reset() {
        Stream stream(fresh.data(), fresh.size(), 1024);
        if (changed) FuzzSupport::Check(SetState(stream), "a new plug-in's state is refused");
        changed = false;
    }

    std::vector<uint8_t> fresh;
    bool changed = false;

private:
    Vst3Ptr<Vst3Component> component_;
    Vst3Ptr<Vst3AudioProcessor> processor_;
    Vst3Ptr<Vst3EditController> controller_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 262144) return -1;
    // Pieces of 1 to 2041 bytes: hosts hand states over in pieces of any size, some beyond the
    // plug-in's own reads.
    const int32_t piece = 1 + 8 * data[0];
    static Instance instances[2];
    Instance& plugin = instances[0];
    plugin.Reset();
    Stream in(data + 1, size - 1, piece);
    const bool accepted = plugin.SetState(in);
    plugin.changed = accepted;
    plugin.CheckController();
    plugin.Play(4);
    const std::vector<uint8_t> saved = plugin.State();
    if (!accepted) {
        FuzzSupport::Check(saved == plugin.fresh, "a refused state changed the plug-in");
        return 0;
    }
    Instance& other = instances[1];
    other.Reset();
    other.changed = true;
    Stream again(saved.data(), saved.size(), piece);
    FuzzSupport::Check(other.SetState(again), "a saved state is refused");
    FuzzSupport::Check(FuzzSupport::SameStates(other.State(), saved), "a saved state loads to another state");
    other.Play(1);
    return 0;
}
