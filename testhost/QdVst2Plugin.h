#pragma once
// Drives a VST2 plug-in through its exported entry and the effect record it returns.

#include <memory>

#include "core/text/NString.h"
#include "hosts/vst2/Vst2Abi.h"
#include "testhost/QdHostedPlugin.h"

class QdVst2Plugin final : public QdHostedPlugin {
public:
    // Loads the library, calls its entry with this host's callback and opens the effect. Null with
    // the reason in error when the library, its entry or its effect record is missing or wrong.
    static std::unique_ptr<QdVst2Plugin> Load(const NString& path, std::string& error);
    // Calls an entry linked into this program (a module's entry source built into a test) the same way.
    static std::unique_ptr<QdVst2Plugin> Enter(Vst2EntryFunction entry, std::string& error);
    ~QdVst2Plugin() override;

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

    Vst2Effect* Effect() const noexcept { return effect_; }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // Whether the plug-in takes MIDI: it answers canDo "receiveVstMidiEvent" or asked for it through
    // the callback (wantEvents). Like a real host, this one sends MIDI only then.
    bool AcceptsMidi() const noexcept { return answersMidi_ || askedForMidi_; }
    bool AskedForMidi() const noexcept { return askedForMidi_; }
    // Automation the plug-in reported through the callback since the last call.
    std::vector<std::pair<int32_t, float>> TakeAutomation();

private:
    QdVst2Plugin() = default;
    // Calls the entry with this host's callback and opens the effect; false with the reason in error.
    bool Open(Vst2EntryFunction entry, std::string& error);
    static intptr_t HostCallback(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt);
    std::string Text(int32_t opcode, int32_t index);
    void SetTransport(const QdTransport& transport);
    // Splits the block at the changes' frames, applying each change before its part.
    template <class T, class F>
    void RunWithChanges(T* const* in, T* const* out, int32_t frames, const std::vector<QdParameterChange>& changes,
                        F process);

    void* library_ = nullptr;
    Vst2Effect* effect_ = nullptr;
    bool started_ = false;
    double sampleRate_ = 44100.0;
    int32_t maxBlock_ = 512;
    Vst2TimeInfo time_{};
    std::vector<std::pair<int32_t, float>> automation_;
    bool answersMidi_ = false;
    bool askedForMidi_ = false;
};
