#pragma once
// Drives a VST3 plug-in through `GetPluginFactory`: the first audio module class, its component,
// audio processor and edit controller (one object or two joined through their connection points).

#include <array>
#include <memory>
#include <mutex>

#include "core/text/NString.h"
#include "testhost/QdHostedPlugin.h"
#include "testhost/QdVst3HostObjects.h"

struct QdVst3ClassDescription {
    Vst3Tuid cid;
    std::string category;
    std::string name;
    std::string subCategories;  // empty without the second factory
    std::string version;
};

class QdVst3Plugin final : public QdHostedPlugin {
public:
    // Loads the library (the module file inside it when the path is a bundle folder), enters the module and creates and initialises the first audio module
    // class. Null with the reason in error on any failure.
    static std::unique_ptr<QdVst3Plugin> Load(const NString& path, std::string& error);
    // Takes the factory from an entry linked into this program (a module's entry source built into a test)
    // and creates the first audio module class the same way; the module's entry and exit are the program's.
    static std::unique_ptr<QdVst3Plugin> Enter(Vst3GetFactoryFunction getFactory, std::string& error);
    ~QdVst3Plugin() override;

    QdPluginDescription Describe() override;
    bool Start(double sampleRate, int32_t maxBlock) override;
    void Stop() override;
    bool Process(float* const* in, float* const* out, int32_t frames, const std::vector<QdMidiMessage>& midi,
                 const std::vector<QdParameterChange>& changes, const QdTransport& transport) override;
    bool ProcessDouble(double* const* in, double* const* out, int32_t frames,
                       const std::vector<QdParameterChange>& changes, const QdTransport& transport) override;
    double GetParameter(int32_t index) override;
    void SetParameter(int32_t index, double value) override;
    bool SaveState(std::vector<uint8_t>& state) override;
    bool LoadState(const std::vector<uint8_t>& state) override;
    bool EditorSize(int32_t& width, int32_t& height) override;
    bool OpenEditor(void* parent) override;
    void IdleEditor() override;
    void CloseEditor() override;

    const Vst3FactoryInfo& FactoryInfo() const noexcept { return factoryInfo_; }
    const std::vector<QdVst3ClassDescription>& Classes() const noexcept { return classes_; }
    Vst3Component* Component() const noexcept { return component_.Get(); }
    Vst3AudioProcessor* Processor() const noexcept { return processor_.Get(); }
    Vst3EditController* Controller() const noexcept { return controller_.Get(); }
    QdVst3ComponentHandler& Handler() noexcept { return handler_; }
    // The changes the processor reported in the last block.
    QdVst3ParameterChanges& OutputChanges() noexcept { return outChanges_; }

private:
    QdVst3Plugin() = default;
    bool Create(std::string& error);
    bool Create(Vst3GetFactoryFunction getFactory, std::string& error);
    int32_t MainChannels(int32_t direction);
    template <class T>
    bool Run(T* const* in, T* const* out, int32_t frames, const std::vector<QdMidiMessage>& midi,
             const std::vector<QdParameterChange>& changes, const QdTransport& transport, int32_t sampleSize);

    // The host's objects outlive every plug-in object (members are destroyed in reverse order).
    QdVst3HostApplication application_;
    QdVst3ComponentHandler handler_;
    QdVst3ParameterChanges inChanges_, outChanges_;
    QdVst3EventList inEvents_, outEvents_;
    std::vector<std::array<uint8_t, 3>> inBytes_;  // the bytes of this block's data events
    Vst3ProcessContext context_{};

    void* library_ = nullptr;
    bool entered_ = false;
    Vst3Ptr<Vst3PluginFactory> factory_;
    Vst3FactoryInfo factoryInfo_{};
    std::vector<QdVst3ClassDescription> classes_;
    Vst3Ptr<Vst3Component> component_;
    Vst3Ptr<Vst3AudioProcessor> processor_;
    Vst3Ptr<Vst3EditController> controller_;
    bool separateController_ = false;
    // The frame the host gives the editor's view (it outlives the view), and the view while one exists.
    QdVst3PlugFrame frame_;
    Vst3Ptr<Vst3PlugView> view_;
    Vst3Ptr<Vst3ConnectionPoint> componentPoint_, controllerPoint_;
    std::vector<Vst3ParamId> parameterIds_;
    // Values set between blocks, handed to the processor at the start of the next one. Hosts set
    // values on other threads than the one processing.
    std::mutex pendingLock_;
    std::vector<QdParameterChange> pending_;
    int32_t inputChannels_ = 0, outputChannels_ = 0;
    double sampleRate_ = 44100.0;
    bool active_ = false;
};
