#include "testhost/QdVst3Plugin.h"

#include <cstring>

#include "core/files/NFileSystem.h"
#include "testhost/QdText.h"
#include "testhost/QdVst3Module.h"

std::unique_ptr<QdVst3Plugin> QdVst3Plugin::Load(const NString& path, std::string& error) {
    std::unique_ptr<QdVst3Plugin> plugin(new QdVst3Plugin());
    plugin->library_ = NFileSystem::OpenLibrary(QdVst3BundleBinary(path));
    if (plugin->library_ == nullptr) {
        error = "cannot load the library: " + QdUtf8(NFileSystem::LibraryErrorText());
        return nullptr;
    }
    if (!QdEnterVst3Module(plugin->library_)) {
        error = "the module's entry failed";
        return nullptr;
    }
    plugin->entered_ = true;
    auto getFactory =
        reinterpret_cast<Vst3GetFactoryFunction>(NFileSystem::LibrarySymbol(plugin->library_, "GetPluginFactory"));
    if (getFactory == nullptr) {
        error = "the library does not export GetPluginFactory";
        return nullptr;
    }
    return plugin->Create(getFactory, error) ? std::move(plugin) : nullptr;
}

std::unique_ptr<QdVst3Plugin> QdVst3Plugin::Enter(Vst3GetFactoryFunction getFactory, std::string& error) {
    std::unique_ptr<QdVst3Plugin> plugin(new QdVst3Plugin());
    return plugin->Create(getFactory, error) ? std::move(plugin) : nullptr;
}

bool QdVst3Plugin::Create(Vst3GetFactoryFunction getFactory, std::string& error) {
    factory_ = Vst3Ptr<Vst3PluginFactory>::Adopt(getFactory());
    if (!factory_) {
        error = "GetPluginFactory returned null";
        return false;
    }
    return Create(error);
}

bool QdVst3Plugin::Create(std::string& error) {
    if (factory_->getFactoryInfo(&factoryInfo_) != Vst3ResultOk) {
        error = "getFactoryInfo failed";
        return false;
    }
    if (auto factory3 = Vst3Query<Vst3PluginFactory3>(factory_.Get())) factory3->setHostContext(&application_);
    auto factory2 = Vst3Query<Vst3PluginFactory2>(factory_.Get());
    const int32_t count = factory_->countClasses();
    for (int32_t i = 0; i < count; ++i) {
        Vst3ClassInfo info{};
        if (factory_->getClassInfo(i, &info) != Vst3ResultOk) continue;
        QdVst3ClassDescription c{
            info.cid, QdTextFromBuffer(info.category, 32), QdTextFromBuffer(info.name, 64), {}, {}};
        Vst3ClassInfo2 info2{};
        if (factory2 && factory2->getClassInfo2(i, &info2) == Vst3ResultOk) {
            c.subCategories = QdTextFromBuffer(info2.subCategories, 128);
            c.version = QdTextFromBuffer(info2.version, 64);
        }
        classes_.push_back(std::move(c));
    }
    const QdVst3ClassDescription* audio = nullptr;
    for (const QdVst3ClassDescription& c : classes_)
        if (c.category == Vst3CategoryAudioModule && audio == nullptr) audio = &c;
    if (audio == nullptr) {
        error = "the factory has no audio module class";
        return false;
    }

    void* object = nullptr;
    if (factory_->createInstance(audio->cid.bytes, Vst3Component::Iid.bytes, &object) != Vst3ResultOk || !object) {
        error = "createInstance of the audio module failed";
        return false;
    }
    component_ = Vst3Ptr<Vst3Component>::Adopt(static_cast<Vst3Component*>(object));
    if (component_->initialize(&application_) != Vst3ResultOk) {
        error = "the component's initialize failed";
        component_.Reset();
        return false;
    }
    processor_ = Vst3Query<Vst3AudioProcessor>(component_.Get());
    if (!processor_) {
        error = "the component is no audio processor";
        return false;
    }

    controller_ = Vst3Query<Vst3EditController>(component_.Get());
    if (!controller_) {
        Vst3Tuid controllerId{};
        if (component_->getControllerClassId(controllerId.bytes) == Vst3ResultOk) {
            object = nullptr;
            if (factory_->createInstance(controllerId.bytes, Vst3EditController::Iid.bytes, &object) == Vst3ResultOk &&
                object != nullptr) {
                controller_ = Vst3Ptr<Vst3EditController>::Adopt(static_cast<Vst3EditController*>(object));
                if (controller_->initialize(&application_) != Vst3ResultOk) {
                    error = "the controller's initialize failed";
                    controller_.Reset();
                    return false;
                }
                separateController_ = true;
                componentPoint_ = Vst3Query<Vst3ConnectionPoint>(component_.Get());
                controllerPoint_ = Vst3Query<Vst3ConnectionPoint>(controller_.Get());
                if (componentPoint_ && controllerPoint_) {
                    componentPoint_->connect(controllerPoint_.Get());
                    controllerPoint_->connect(componentPoint_.Get());
                }
                QdVst3MemoryStream state;
                if (component_->getState(&state) == Vst3ResultOk) {
                    QdVst3MemoryStream copy(state.Bytes());
                    controller_->setComponentState(&copy);
                }
            }
        }
    }
    if (controller_) {
        controller_->setComponentHandler(&handler_);
        const int32_t n = controller_->getParameterCount();
        for (int32_t i = 0; i < n; ++i) {
            Vst3ParameterInfo info{};
            if (controller_->getParameterInfo(i, info) == Vst3ResultOk) parameterIds_.push_back(info.id);
        }
    }
    inputChannels_ = MainChannels(Vst3DirectionInput);
    outputChannels_ = MainChannels(Vst3DirectionOutput);
    return true;
}

int32_t QdVst3Plugin::MainChannels(int32_t direction) {
    // The first audio bus of the direction is the one this host feeds.
    if (component_->getBusCount(Vst3MediaAudio, direction) <= 0) return 0;
    Vst3BusInfo bus{};
    if (component_->getBusInfo(Vst3MediaAudio, direction, 0, bus) != Vst3ResultOk) return 0;
    return bus.channelCount < 0 ? 0 : bus.channelCount;
}

QdVst3Plugin::~QdVst3Plugin() {
    // The view goes before the controller that made it.
    view_.Reset();
    if (component_) {
        Stop();
        if (controller_) controller_->setComponentHandler(nullptr);
        if (componentPoint_ && controllerPoint_) {
            componentPoint_->disconnect(controllerPoint_.Get());
            controllerPoint_->disconnect(componentPoint_.Get());
        }
        componentPoint_.Reset();
        controllerPoint_.Reset();
        if (controller_ && separateController_) controller_->terminate();
        controller_.Reset();
        processor_.Reset();
        component_->terminate();
        component_.Reset();
    }
    factory_.Reset();
    if (entered_) QdExitVst3Module(library_);
    NFileSystem::CloseLibrary(library_);
}

QdPluginDescription QdVst3Plugin::Describe() {
    QdPluginDescription d;
    d.interfaceName = "VST3";
    for (const QdVst3ClassDescription& c : classes_) {
        if (c.category == Vst3CategoryAudioModule) {
            d.name = c.name;
            d.category = c.subCategories;
            break;
        }
    }
    d.vendor = QdTextFromBuffer(factoryInfo_.vendor, 64);
    d.inputs = inputChannels_;
    d.outputs = outputChannels_;
    d.latency = static_cast<int32_t>(processor_->getLatencySamples());
    d.canDouble = processor_->canProcessSampleSize(Vst3Sample64) == Vst3ResultOk;
    if (controller_) {
        Vst3Unknown* view = controller_->createView("editor");
        d.hasEditor = view != nullptr;
        if (view != nullptr) view->release();
        const int32_t n = controller_->getParameterCount();
        for (int32_t i = 0; i < n; ++i) {
            Vst3ParameterInfo info{};
            if (controller_->getParameterInfo(i, info) != Vst3ResultOk) continue;
            QdParameterDescription p;
            p.name = QdUtf8(info.title, 128);
            p.label = QdUtf8(info.units, 128);
            p.id = info.id;
            p.defaultValue = info.defaultNormalizedValue;
            p.flags = info.flags;
            d.parameters.push_back(std::move(p));
        }
    }
    return d;
}

bool QdVst3Plugin::Start(double sampleRate, int32_t maxBlock) {
    Stop();
    sampleRate_ = sampleRate;
    const int32_t buses[2] = {component_->getBusCount(Vst3MediaAudio, Vst3DirectionInput),
                              component_->getBusCount(Vst3MediaAudio, Vst3DirectionOutput)};
    for (int32_t direction = 0; direction < 2; ++direction)
        for (int32_t i = 0; i < buses[direction]; ++i)
            component_->activateBus(Vst3MediaAudio, direction, i, i == 0 ? 1 : 0);
    if (component_->getBusCount(Vst3MediaEvent, Vst3DirectionInput) > 0)
        component_->activateBus(Vst3MediaEvent, Vst3DirectionInput, 0, 1);
    auto arrangement = [](int32_t channels) {
        return channels == 1 ? Vst3ArrangementMono : channels == 2 ? Vst3ArrangementStereo : Vst3ArrangementEmpty;
    };
    std::vector<Vst3Speakers> ins(static_cast<size_t>(buses[0] > 0 ? buses[0] : 0), Vst3ArrangementEmpty);
    std::vector<Vst3Speakers> outs(static_cast<size_t>(buses[1] > 0 ? buses[1] : 0), Vst3ArrangementEmpty);
    if (!ins.empty()) ins[0] = arrangement(inputChannels_);
    if (!outs.empty()) outs[0] = arrangement(outputChannels_);
    processor_->setBusArrangements(ins.data(), static_cast<int32_t>(ins.size()), outs.data(),
                                   static_cast<int32_t>(outs.size()));
    Vst3ProcessSetup setup{Vst3ModeOffline, Vst3Sample32, maxBlock, sampleRate};
    if (processor_->canProcessSampleSize(Vst3Sample64) == Vst3ResultOk) setup.symbolicSampleSize = Vst3Sample64;
    if (processor_->setupProcessing(setup) != Vst3ResultOk) return false;
    if (component_->setActive(1) != Vst3ResultOk) return false;
    active_ = true;
    processor_->setProcessing(1);
    return true;
}

void QdVst3Plugin::Stop() {
    if (!active_) return;
    processor_->setProcessing(0);
    component_->setActive(0);
    active_ = false;
}

template <class T>
bool QdVst3Plugin::Run(T* const* in, T* const* out, int32_t frames, const std::vector<QdMidiMessage>& midi,
                       const std::vector<QdParameterChange>& changes, const QdTransport& transport,
                       int32_t sampleSize) {
    if (!active_ || frames < 0) return false;
    inChanges_.Clear();
    outChanges_.Clear();
    std::vector<QdParameterChange> all;
    {
        std::lock_guard<std::mutex> lock(pendingLock_);
        all.swap(pending_);
    }
    all.insert(all.end(), changes.begin(), changes.end());
    for (const QdParameterChange& c : all) {
        if (c.index < 0 || c.index >= static_cast<int32_t>(parameterIds_.size())) continue;
        int32_t index = 0, point = 0;
        Vst3ParamValueQueue* queue = inChanges_.addParameterData(parameterIds_[c.index], index);
        queue->addPoint(c.frame, c.value, point);
    }
    inEvents_.events.clear();
    outEvents_.events.clear();
    inBytes_.clear();
    inBytes_.reserve(midi.size());
    // Like a real host, MIDI goes only to a component with an event input bus; controllers, channel
    // pressure and pitch bend travel as the parameters the controller's MIDI mapping names.
    const bool acceptsMidi = component_->getBusCount(Vst3MediaEvent, Vst3DirectionInput) > 0;
    const auto mapping = Vst3Query<Vst3MidiMapping>(controller_.Get());
    for (const QdMidiMessage& m : midi) {
        if (!acceptsMidi) break;
        const uint8_t status = m.bytes[0] & 0xF0;
        const int16_t controllerNumber = status == 0xB0 ? m.bytes[1] : status == 0xD0 ? 128 : status == 0xE0 ? 129 : -1;
        if (controllerNumber >= 0) {
            Vst3ParamId id = 0;
            if (!mapping || mapping->getMidiControllerAssignment(0, static_cast<int16_t>(m.bytes[0] & 15),
                                                                 controllerNumber, id) != Vst3ResultOk)
                continue;
            const double value = status == 0xB0   ? m.bytes[2] / 127.0
                                 : status == 0xD0 ? m.bytes[1] / 127.0
                                                  : ((m.bytes[2] << 7) | m.bytes[1]) / 16383.0;
            int32_t index = 0, point = 0;
            inChanges_.addParameterData(id, index)->addPoint(m.frame, value, point);
            continue;
        }
        Vst3Event e{};
        e.sampleOffset = m.frame;
        e.flags = Vst3EventIsLive;
        const uint8_t kind = m.bytes[0] & 0xF0;
        if (kind == 0x90 && m.bytes[2] > 0) {
            e.type = Vst3EventNoteOn;
            e.noteOn = Vst3NoteOnEvent{static_cast<int16_t>(m.bytes[0] & 15),
                                       static_cast<int16_t>(m.bytes[1]),
                                       0.0f,
                                       m.bytes[2] / 127.0f,
                                       0,
                                       -1};
        } else if (kind == 0x80 || kind == 0x90) {
            e.type = Vst3EventNoteOff;
            e.noteOff = Vst3NoteOffEvent{static_cast<int16_t>(m.bytes[0] & 15), static_cast<int16_t>(m.bytes[1]),
                                         m.bytes[2] / 127.0f, -1, 0.0f};
        } else {
            // Anything else (a program change among them) as the bytes of a data event.
            inBytes_.push_back({m.bytes[0], m.bytes[1], m.bytes[2]});
            e.type = Vst3EventData;
            e.data = Vst3DataEvent{3, 0, inBytes_.back().data()};
        }
        inEvents_.events.push_back(e);
    }
    context_ = Vst3ProcessContext{};
    context_.state = Vst3ContextTempoValid | Vst3ContextProjectTimeMusicValid | Vst3ContextTimeSigValid |
                     (transport.playing ? Vst3ContextPlaying : 0u);
    context_.sampleRate = sampleRate_;
    context_.projectTimeSamples = transport.samplePosition;
    context_.tempo = transport.tempo;
    context_.projectTimeMusic = static_cast<double>(transport.samplePosition) / sampleRate_ * transport.tempo / 60.0;
    context_.timeSigNumerator = 4;
    context_.timeSigDenominator = 4;

    Vst3AudioBusBuffers inBus{}, outBus{};
    inBus.numChannels = inputChannels_;
    outBus.numChannels = outputChannels_;
    if constexpr (sizeof(T) == 4) {
        inBus.channels32 = const_cast<float**>(reinterpret_cast<const float* const*>(in));
        outBus.channels32 = const_cast<float**>(reinterpret_cast<const float* const*>(out));
    } else {
        inBus.channels64 = const_cast<double**>(reinterpret_cast<const double* const*>(in));
        outBus.channels64 = const_cast<double**>(reinterpret_cast<const double* const*>(out));
    }
    Vst3ProcessData data{};
    data.processMode = Vst3ModeOffline;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = frames;
    data.numInputs = inputChannels_ > 0 ? 1 : 0;
    data.numOutputs = outputChannels_ > 0 ? 1 : 0;
    data.inputs = data.numInputs ? &inBus : nullptr;
    data.outputs = data.numOutputs ? &outBus : nullptr;
    data.inputParameterChanges = &inChanges_;
    data.outputParameterChanges = &outChanges_;
    data.inputEvents = &inEvents_;
    data.outputEvents = &outEvents_;
    data.processContext = &context_;
    if (processor_->process(data) != Vst3ResultOk) return false;
    // The controller follows the processor's last values, as a host's automation lane would.
    if (controller_) {
        for (const QdParameterChange& c : changes)
            if (c.index >= 0 && c.index < static_cast<int32_t>(parameterIds_.size()))
                controller_->setParamNormalized(parameterIds_[c.index], c.value);
    }
    return true;
}

bool QdVst3Plugin::Process(float* const* in, float* const* out, int32_t frames, const std::vector<QdMidiMessage>& midi,
                           const std::vector<QdParameterChange>& changes, const QdTransport& transport) {
    return Run(in, out, frames, midi, changes, transport, Vst3Sample32);
}

bool QdVst3Plugin::ProcessDouble(double* const* in, double* const* out, int32_t frames,
                                 const std::vector<QdParameterChange>& changes, const QdTransport& transport) {
    if (processor_->canProcessSampleSize(Vst3Sample64) != Vst3ResultOk) return false;
    return Run(in, out, frames, {}, changes, transport, Vst3Sample64);
}

double QdVst3Plugin::GetParameter(int32_t index) {
    if (!controller_ || index < 0 || index >= static_cast<int32_t>(parameterIds_.size())) return 0.0;
    return controller_->getParamNormalized(parameterIds_[index]);
}

void QdVst3Plugin::SetParameter(int32_t index, double value) {
    if (!controller_ || index < 0 || index >= static_cast<int32_t>(parameterIds_.size())) return;
    controller_->setParamNormalized(parameterIds_[index], value);
    std::lock_guard<std::mutex> lock(pendingLock_);
    pending_.push_back(QdParameterChange{index, 0, value});
}

bool QdVst3Plugin::SaveState(std::vector<uint8_t>& state) {
    QdVst3MemoryStream stream;
    if (component_->getState(&stream) != Vst3ResultOk) return false;
    state = stream.Bytes();
    return true;
}

bool QdVst3Plugin::LoadState(const std::vector<uint8_t>& state) {
    QdVst3MemoryStream stream(state);
    if (component_->setState(&stream) != Vst3ResultOk) return false;
    if (controller_ && separateController_) {
        QdVst3MemoryStream copy(state);
        controller_->setComponentState(&copy);
    }
    return true;
}

// ---- Editor --------------------------------------------------------------------------------------

bool QdVst3Plugin::EditorSize(int32_t& width, int32_t& height) {
    width = height = 0;
    if (!controller_) return false;
    if (!view_) {
        const auto made = Vst3Ptr<Vst3Unknown>::Adopt(controller_->createView("editor"));
        view_ = Vst3Query<Vst3PlugView>(made.Get());
        if (!view_) return false;
    }
    Vst3ViewRect rect{};
    if (view_->getSize(&rect) != Vst3ResultOk) return false;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    return width > 0 && height > 0;
}

bool QdVst3Plugin::OpenEditor(void* parent) {
    int32_t width = 0, height = 0;
    if (!view_ && !EditorSize(width, height)) return false;
    // The one platform type of the plug-in's window system: its native window.
    if (view_->isPlatformTypeSupported(Vst3PlatformTypeHWND) != Vst3ResultOk) return false;
    frame_.resize = [this](int32_t w, int32_t h) { return editorResized && editorResized(w, h); };
    view_->setFrame(&frame_);
    return view_->attached(parent, Vst3PlatformTypeHWND) == Vst3ResultOk;
}

void QdVst3Plugin::IdleEditor() {}

void QdVst3Plugin::CloseEditor() {
    if (!view_) return;
    view_->removed();
    view_->setFrame(nullptr);
    view_.Reset();
}
