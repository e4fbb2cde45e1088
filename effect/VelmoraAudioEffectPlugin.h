#pragma once
// VelmoraAudioEffectPlugin: the ring modulator. Two oscillators read drawn wave
// tables (NSignalGenerator) and multiply the signal, each on its own one after
// the other, or summed into one modulator ("Modulate oscillators" with both
// enabled). Depth is ramped across a block from its previous value; every
// channel reads the table a Phase further on than the channel before it.
//
// Threads: Process, SkipSamples and ApplyParameters run on the audio thread
// and take no lock; the wave tables are read through the generators' table
// readers, which pin one complete table per block and never wait.
// ApplyParameters may also run on the GUI thread (editor handlers,
// randomisation): the increments it writes are atomic. The editor builder and
// the state loader hold the effect's state lock.
//
// The editor's controls are built by the GUI library through an
// NRingModulatorEditorBuilder it installs; the model knows them only as
// opaque pointers.

#include <atomic>
#include <cstdint>

#include "shapes/NSignalGenerator.h"
#include "plugin/NPlugin.h"

class VelmoraAudioEffectPlugin;

// The GUI half of the effect's editor.
class NRingModulatorEditorBuilder {
public:
    virtual ~NRingModulatorEditorBuilder() = default;
    // Builds oscillator k's (0, 1) shape editor "signaleditor{k}" and its
    // Enable caption button into parent, in the given editor mode, wiring them
    // to OnShapeEdited and OnEnableButton; answers the shape editor, which the
    // effect keeps until ForgetEditors. Runs on the GUI thread under the
    // effect's state lock.
    virtual void* BuildOscillatorEditor(VelmoraAudioEffectPlugin& effect, void* parent, int32_t oscillator,
                                        int32_t mode) = 0;
};

class VelmoraAudioEffectPlugin : public NAudioEffectPlugin {
public:
    // Positions in the parameter list.
    static constexpr int32_t ModulateIndex = 0;
    static constexpr int32_t ParameterCount = 11;
    static constexpr int32_t OscillatorCount = 2;
    // Oscillator k's (0, 1) group, Enable, Depth, Frequency and Phase.
    static constexpr int32_t GroupIndex(int32_t k) noexcept { return 1 + 5 * k; }
    static constexpr int32_t EnableIndex(int32_t k) noexcept { return 2 + 5 * k; }
    static constexpr int32_t DepthIndex(int32_t k) noexcept { return 3 + 5 * k; }
    static constexpr int32_t FrequencyIndex(int32_t k) noexcept { return 4 + 5 * k; }
    static constexpr int32_t PhaseIndex(int32_t k) noexcept { return 5 + 5 * k; }
    // Added to every sample before it is mixed (1e-15 in single precision,
    // widened): keeps denormals out of the products.
    static constexpr double DenormalGuard = 1.0000000036274937e-15;

    // The eleven parameters and two shapes at their defaults; phases and increments 0.
    VelmoraAudioEffectPlugin();
    ~VelmoraAudioEffectPlugin() override;
    VelmoraAudioEffectPlugin(const VelmoraAudioEffectPlugin&) = delete;
    VelmoraAudioEffectPlugin& operator=(const VelmoraAudioEffectPlugin&) = delete;

    // Increments from the Frequencies (nothing while the sample rate is not
    // positive); the Enabled flag of each oscillator's Depth, Frequency and
    // Phase follows its Enable switch, and a change is reported to the host
    // (callback opcode 2).
    void ApplyParameters() override;
    // Audio thread: count samples of each of Channels() channels from inputs to
    // outputs (the same buffers allowed). Nothing is allocated, nothing waits.
    void Process(NProcessingContext* context, float* const* inputs, float* const* outputs, int32_t count) override;
    // Audio thread: the phases as processing count samples would leave them.
    void SkipSamples(int32_t count) override;
    int32_t Query102() override { return 1; }

    // Builds the two oscillators' controls into the parent control through the
    // installed builder (nothing without one), under the state lock; throws
    // NException "Could not acquire mutex." when it cannot be taken.
    void BuildEditor(void* parent);
    // The editor is going: both editor pointers become null.
    void ForgetEditors() noexcept;
    // The parameters, then each generator into the sub-item "Shape0" / "Shape1".
    bool SaveState(NXMLItem& item);
    // Under the state lock: each generator from its "Shape{n}" sub-item, or,
    // without one, its shape position from the attribute "Shape{n}" with the
    // envelope depth 0; then the parameters (which applies them). Throws
    // NException "Could not acquire mutex." when the lock cannot be taken.
    bool LoadState(NXMLItem& item);
    // The shapes' share of a full randomisation, then each Frequency drawn as
    // minimum + range r^2 (low frequencies more likely).
    void RandomizeSpecialParameters();

    // Editor handlers (GUI thread): a shape was edited (host callback 1, then
    // ApplyParameters); the Enable button of the parameter at index was
    // clicked (callback 3 with the index, callback 1, ApplyParameters).
    void OnShapeEdited();
    void OnEnableButton(int32_t parameterIndex);
    // Host callback 3 with the parameter index.
    void NotifyParameterEdited(int32_t parameterIndex);

    // The process-wide editor builder (null: no GUI). The builder must outlive every BuildEditor call.
    static void SetEditorBuilder(NRingModulatorEditorBuilder* builder) noexcept;

    NParameterInfo& Parameter(int32_t index) noexcept { return parameters_[index]; }
    NSignalGenerator& Oscillator(int32_t k) noexcept { return oscillators_[k]; }
    NSpecialParameterInfo& Shape(int32_t k) noexcept { return shapes_[k]; }
    void* Editor(int32_t k) const noexcept { return editors_[k]; }
    // Phase in cycles and increment in cycles per sample of oscillator k.
    double OscillatorPhase(int32_t k) const noexcept { return phases_[k]; }
    double OscillatorIncrement(int32_t k) const noexcept { return increments_[k].load(std::memory_order_relaxed); }

    // The framework's names of the operations above.
    void CreateEditorControls(void* parent) override { BuildEditor(parent); }
    void ReleaseEditorControls(void*) override { ForgetEditors(); }
    bool SaveParameters(NXMLItem* item) override { return item != nullptr && SaveState(*item); }
    bool LoadParameters(NXMLItem* item) override { return item != nullptr && LoadState(*item); }
    void RandomizeSpecialItems() override { RandomizeSpecialParameters(); }
    // LoadState and the randomisation in two steps: the shapes are loaded or randomised in copies and
    // exchanged by the commit. A prepared load changes nothing when a shape refuses its document.
    std::unique_ptr<NPluginPreparedParameters> PrepareLoadParameters(NXMLItem& item) override;
    std::unique_ptr<NPluginPreparedParameters> PrepareRandomizeParameters(double amount) override;
    // RandomizeSpecialParameters with the shapes randomised in copies and the frequencies drawn aside.
    std::unique_ptr<NPluginPreparedParameters> PrepareRandomizeSpecialItems() override;
    // Takes what this effect prepared, under the state lock.
    void CommitParameters(NPluginPreparedParameters& prepared) override;

private:
    struct Ramp {
        double start;
        double step;
    };
    // The depth of oscillator k over a block of count samples; moves its previous value on.
    Ramp RampDepth(int32_t k, int32_t count) noexcept;
    bool SwitchOn(int32_t index) const noexcept { return parameters_[index].v.s.value != 0; }
    void ProcessSummed(float* const* outputs, int32_t channels, int32_t count) noexcept;
    void ProcessOscillator(int32_t k, float* const* outputs, int32_t channels, int32_t count) noexcept;
    int64_t CallHost(int32_t opcode, int64_t value, bool withValue);
    // The frequency draws of a full randomisation, into records.
    void DrawFrequencies(NParameterInfo* records);

    NParameterInfo parameters_[ParameterCount];
    NSpecialParameterInfo shapes_[OscillatorCount];
    NSignalGenerator oscillators_[OscillatorCount];
    double phases_[OscillatorCount] = {0.0, 0.0};
    std::atomic<double> increments_[OscillatorCount] = {0.0, 0.0};
    void* editors_[OscillatorCount] = {nullptr, nullptr};
};

// The effect's interface function for hosts built on the class library: a null
// instance with opcode 0 (attach) or 7 (answer the instance) creates a new
// effect first; opcode 7 answers the instance, every other opcode its
// Dispatch. Never throws (-1 on failure).
extern "C" int64_t VelmoraAudioEffectPluginInterface(void* instance, int32_t opcode, NHostCallArgs& args) noexcept;
