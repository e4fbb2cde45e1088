#include "effect/VelmoraAudioEffectPlugin.h"

#include <cmath>
#include <cstring>

#include "shapes/NEnvelope.h"
#include "plugin/parameters/NParameterTexts.h"
#include "streams/xml/NXMLItem.h"

namespace {

std::atomic<NRingModulatorEditorBuilder*> editorBuilder{nullptr};

const char* const GroupNames[2] = {"Oscillator 1", "Oscillator 2"};
const char* const ShapeNames[2] = {"Oscillator 1 shape", "Oscillator 2 shape"};
const char* const ShapeKeys[2] = {"Shape0", "Shape1"};

// The fractional part of a phase after a block. Within the 32-bit range the
// integer part is truncated to 32 bits; beyond it (a skip of billions of
// cycles) a 32-bit truncation would overflow, so the whole double is truncated.
double WrapPhase(double phase) noexcept {
    if (phase > -2147483648.0 && phase < 2147483648.0) return phase - static_cast<double>(static_cast<int32_t>(phase));
    return phase - std::trunc(phase);
}

void SetSwitch(NParameterInfo& p, const char* name, const char* id, const char* help, bool on) {
    p.type = NParameterInfo::TypeSwitch;
    p.name = NString(name);
    p.id = NString(id);
    p.help = NString(help);
    p.v.s.defaultValue = on ? 1 : 0;
    p.v.s.value = on ? 1 : 0;
}

}  // namespace

VelmoraAudioEffectPlugin::VelmoraAudioEffectPlugin() {
    SetSwitch(parameters_[ModulateIndex], "Modulate oscillators", "modulate",
              "When <name>Modulate checkbox</name> is enabled, source signal is modulated by signal compounding from "
              "all enabled oscillators. Otherwise each oscillator modifies the signal separately.",
              false);
    static const char* const enableIds[2] = {"enable0", "enable1"};
    static const char* const depthIds[2] = {"depth0", "depth1"};
    static const char* const frequencyIds[2] = {"frequency0", "frequency1"};
    static const char* const phaseIds[2] = {"phase0", "phase1"};
    for (int32_t k = 0; k < OscillatorCount; ++k) {
        NParameterInfo& group = parameters_[GroupIndex(k)];
        const NString groupName(GroupNames[k]);
        // No switch of its own: minimum, maximum and default stay 0.
        group.InitSwitch(groupName,
                         NString("<name>") + groupName +
                             NString(" panel</name> provides parameters of an oscillator used by ring modulator."),
                         k == 1, NString(), nullptr);

        NParameterInfo& enable = parameters_[EnableIndex(k)];
        SetSwitch(enable, "Enable", enableIds[k], "<name>Enable checkbox</name> enables or disables the oscillator.",
                  k == 0);
        // The effect's own caption button stands in for it.
        enable.flags |= NParameterInfo::FlagHidden;

        NParameterInfo& depth = parameters_[DepthIndex(k)];
        depth.SetNumber(NString("Depth"), NString(depthIds[k]),
                        NString("<name>Depth</name> defines how powerful the oscillator is, thus this is the ratio "
                                "between dry and wet signals."),
                        0.0, 1.0, 1.0, NString(), ConvertPercentText);
        depth.flags &= ~NParameterInfo::FlagNeedsApply;

        parameters_[FrequencyIndex(k)].SetNumber(
            NString("Frequency"), NString(frequencyIds[k]),
            NString("<name>Frequency</name> defines speed of the tremolo low frequency oscilltor."), std::log10(20.0),
            std::log10(20000.0), std::log10(50.0), NString(), ConvertLogFrequencyText);

        NParameterInfo& phase = parameters_[PhaseIndex(k)];
        phase.SetNumber(NString("Phase"), NString(phaseIds[k]),
                        NString("<name>Phase</name> defines phase difference between channels, so this is quite a "
                                "cool way to accomplish some kind of stereo expansion."),
                        0.0, 1.0, 0.1, NString(), ConvertDegreesText);
        phase.flags &= ~NParameterInfo::FlagNeedsApply;
        phase.flags |= NParameterInfo::FlagInterpolated;

        NSpecialParameterInfo& shape = shapes_[k];
        shape.kind = NSpecialParameterInfo::KindSignalShape;
        shape.name = NString(ShapeNames[k]);
        shape.model = &oscillators_[k];
        shape.slot = &editors_[k];
    }
    SetParameters(parameters_, ParameterCount);
    Description().specials = shapes_;
    Description().specialCount = OscillatorCount;
}

VelmoraAudioEffectPlugin::~VelmoraAudioEffectPlugin() = default;

void VelmoraAudioEffectPlugin::SetEditorBuilder(NRingModulatorEditorBuilder* builder) noexcept {
    editorBuilder.store(builder, std::memory_order_release);
}

int64_t VelmoraAudioEffectPlugin::CallHost(int32_t opcode, int64_t value, bool withValue) {
    NPluginHostCallback callback = HostCallback();
    if (callback == nullptr) return -1;
    NHostCallArgs args;
    if (withValue) args.SetValue(0, value);
    return callback(HostHandle(), opcode, args);
}

// ---- Processing ---------------------------------------------------------------------------------

void VelmoraAudioEffectPlugin::ApplyParameters() {
    const int32_t rate = SampleRate();
    if (rate <= 0) return;
    for (int32_t k = 0; k < OscillatorCount; ++k)
        increments_[k].store(std::pow(10.0, parameters_[FrequencyIndex(k)].ValueInForce()) / rate,
                             std::memory_order_relaxed);
    bool changed = false;
    for (int32_t k = 0; k < OscillatorCount; ++k) {
        const bool on = SwitchOn(EnableIndex(k));
        for (int32_t index : {DepthIndex(k), FrequencyIndex(k), PhaseIndex(k)}) {
            NParameterInfo& p = parameters_[index];
            if (((p.flags & NParameterInfo::FlagEnabled) != 0) != on) {
                p.flags ^= NParameterInfo::FlagEnabled;
                changed = true;
            }
        }
    }
    if (changed) CallHost(2, 0, false);
}

VelmoraAudioEffectPlugin::Ramp VelmoraAudioEffectPlugin::RampDepth(int32_t k, int32_t count) noexcept {
    NParameterInfo::FloatBlock& depth = parameters_[DepthIndex(k)].v.f;
    const double current = depth.value;
    const double previous = depth.syncedValue;
    if (std::fabs(current - previous) < 1e-50) return {current, 0.0};
    // The next block starts where this one ends.
    depth.syncedValue = current;
    return {previous, count > 0 ? (current - previous) / count : 0.0};
}

void VelmoraAudioEffectPlugin::Process(NProcessingContext*, float* const* inputs, float* const* outputs,
                                       int32_t count) {
    const int32_t channels = Channels();
    if (count > 0) {
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c] != inputs[c]) std::memmove(outputs[c], inputs[c], sizeof(float) * count);
    }
    const bool on1 = SwitchOn(EnableIndex(0));
    const bool on2 = SwitchOn(EnableIndex(1));
    if (on1 && on2 && SwitchOn(ModulateIndex)) {
        ProcessSummed(outputs, channels, count);
        return;
    }
    if (on1) ProcessOscillator(0, outputs, channels, count);
    if (on2) ProcessOscillator(1, outputs, channels, count);
}

void VelmoraAudioEffectPlugin::ProcessSummed(float* const* outputs, int32_t channels, int32_t count) noexcept {
    const NSignalGenerator::TableReader table1(oscillators_[0]);
    const NSignalGenerator::TableReader table2(oscillators_[1]);
    const Ramp ramp1 = RampDepth(0, count);
    const Ramp ramp2 = RampDepth(1, count);
    double mix = (ramp1.start + ramp2.start) / 2;
    const double mixStep = (ramp1.step + ramp2.step) / 2;
    const double offset1 = parameters_[PhaseIndex(0)].ValueInForce();
    const double offset2 = parameters_[PhaseIndex(1)].ValueInForce();
    const double increment1 = increments_[0].load(std::memory_order_relaxed);
    const double increment2 = increments_[1].load(std::memory_order_relaxed);
    double phase1 = phases_[0];
    double phase2 = phases_[1];
    for (int32_t i = 0; i < count; ++i) {
        double p1 = phase1;
        double p2 = phase2;
        phase1 += increment1;
        phase2 += increment2;
        const double dry = 1 - mix;
        for (int32_t c = 0; c < channels; ++c) {
            const double x = static_cast<double>(outputs[c][i]) + DenormalGuard;
            const double g = table2.Read(p2) + table1.Read(p1);
            outputs[c][i] = static_cast<float>(x * g * mix + dry * x);
            p1 += offset1;
            p2 += offset2;
        }
        mix += mixStep;
    }
    phases_[0] = WrapPhase(phase1);
    phases_[1] = WrapPhase(phase2);
}

void VelmoraAudioEffectPlugin::ProcessOscillator(int32_t k, float* const* outputs, int32_t channels,
                                                 int32_t count) noexcept {
    const NSignalGenerator::TableReader table(oscillators_[k]);
    const Ramp ramp = RampDepth(k, count);
    double depth = ramp.start;
    const double offset = parameters_[PhaseIndex(k)].ValueInForce();
    const double increment = increments_[k].load(std::memory_order_relaxed);
    double phase = phases_[k];
    for (int32_t i = 0; i < count; ++i) {
        double p = phase;
        phase += increment;
        const double dry = 1 - depth;
        for (int32_t c = 0; c < channels; ++c) {
            const double x = static_cast<double>(outputs[c][i]) + DenormalGuard;
            const double g = table.Read(p);
            outputs[c][i] = static_cast<float>(dry * x + x * (g * depth));
            p += offset;
        }
        depth += ramp.step;
    }
    phases_[k] = WrapPhase(phase);
}

void VelmoraAudioEffectPlugin::SkipSamples(int32_t count) {
    for (int32_t k = 0; k < OscillatorCount; ++k)
        phases_[k] = WrapPhase(count * increments_[k].load(std::memory_order_relaxed) + phases_[k]);
}

// ---- Editor -------------------------------------------------------------------------------------

void VelmoraAudioEffectPlugin::BuildEditor(void* parent) {
    NSynchronizerHolder hold(StateLock());
    NRingModulatorEditorBuilder* builder = editorBuilder.load(std::memory_order_acquire);
    if (builder == nullptr) return;
    // The shared processing state points at the plug-in's editor mode; sliders while it points nowhere.
    const NProcessingState* state = Description().processingState;
    const int32_t mode = state != nullptr && state->editorMode != nullptr ? *state->editorMode : 0;
    for (int32_t k = 0; k < OscillatorCount; ++k)
        editors_[k] = builder->BuildOscillatorEditor(*this, parent, k, mode >= 0 && mode <= 2 ? mode : 0);
}

void VelmoraAudioEffectPlugin::ForgetEditors() noexcept {
    editors_[0] = nullptr;
    editors_[1] = nullptr;
}

void VelmoraAudioEffectPlugin::OnShapeEdited() {
    CallHost(1, 0, false);
    ApplyParameters();
}

void VelmoraAudioEffectPlugin::NotifyParameterEdited(int32_t parameterIndex) { CallHost(3, parameterIndex, true); }

void VelmoraAudioEffectPlugin::OnEnableButton(int32_t parameterIndex) {
    NotifyParameterEdited(parameterIndex);
    OnShapeEdited();
}

// ---- State --------------------------------------------------------------------------------------

bool VelmoraAudioEffectPlugin::SaveState(NXMLItem& item) {
    const bool saved = NPlugin::SaveParameters(&item);
    for (int32_t k = 0; k < OscillatorCount; ++k)
        oscillators_[k].SaveToXML(*item.GetOrAddSubItem(NString(ShapeKeys[k])));
    return saved;
}

namespace {

// Generator k of the effect from its "Shape{n}" sub-item of item, or from the older form.
void LoadShape(NSignalGenerator& generator, NXMLItem& item, int32_t k) {
    const NString key(ShapeKeys[k]);
    if (NXMLItem* shape = item.FindSubItem(key)) {
        generator.LoadFromXML(*shape);
        return;
    }
    // The older form: the shape position alone, as an attribute.
    NSynchronizerHolder generatorHold(&generator.Lock);
    generator.EnvelopeDepth = 0.0;
    // Missing, the present position in six decimals stands in.
    const double position =
        ReadFiniteDouble(item.HasAttribute(key) ? item.GetAttribute() : NString::FormatDouble(generator.value, 6));
    // A stored text is outside input: the table is built for positions 0 to 15 only.
    generator.value = position < 0.0 ? 0.0 : position > 15.0 ? 15.0 : position;
    // The table follows the new settings.
    generator.ComputeWaveTable();
}

class VelmoraPreparedParameters final : public NPluginPreparedParameters {
public:
    explicit VelmoraPreparedParameters(NSignalGenerator* current) {
        for (int32_t k = 0; k < VelmoraAudioEffectPlugin::OscillatorCount; ++k) generators[k].StartLoadFrom(current[k]);
    }
    NSignalGenerator generators[VelmoraAudioEffectPlugin::OscillatorCount];
    bool shapes = false;   // whether the commit takes the generators
    bool special = false;  // the shapes and frequencies alone: the other records stay as they are
};

}  // namespace

bool VelmoraAudioEffectPlugin::LoadState(NXMLItem& item) {
    NSynchronizerHolder hold(StateLock());
    for (int32_t k = 0; k < OscillatorCount; ++k) LoadShape(oscillators_[k], item, k);
    return NPlugin::LoadParameters(&item);
}

void VelmoraAudioEffectPlugin::DrawFrequencies(NParameterInfo* records) {
    for (int32_t k = 0; k < OscillatorCount; ++k) {
        NParameterInfo::FloatBlock& f = records[FrequencyIndex(k)].v.f;
        const double r = DrawUniform();
        f.value = f.minimum + (f.maximum - f.minimum) * r * r;
    }
}

void VelmoraAudioEffectPlugin::RandomizeSpecialParameters() {
    NPlugin::RandomizeSpecialItems();
    DrawFrequencies(parameters_);
}

std::unique_ptr<NPluginPreparedParameters> VelmoraAudioEffectPlugin::PrepareLoadParameters(NXMLItem& item) {
    auto prepared = std::make_unique<VelmoraPreparedParameters>(oscillators_);
    prepared->item = &item;
    prepared->shapes = true;
    for (int32_t k = 0; k < OscillatorCount; ++k) LoadShape(prepared->generators[k], item, k);
    PrepareRecords(*prepared);
    ReadRecords(prepared->records.get(), item);
    return prepared;
}

std::unique_ptr<NPluginPreparedParameters> VelmoraAudioEffectPlugin::PrepareRandomizeParameters(double amount) {
    auto prepared = std::make_unique<VelmoraPreparedParameters>(oscillators_);
    prepared->randomization = true;
    PrepareRecords(*prepared);
    // The draws in the order of RandomizeParameters: the records, then a full randomisation's shapes and
    // frequencies.
    RandomizeRecords(prepared->records.get(), amount);
    if (std::fabs(amount - 1.0) < 1e-50) {
        void* standIns[OscillatorCount];
        for (int32_t k = 0; k < OscillatorCount; ++k) standIns[k] = &prepared->generators[k];
        RandomizeSpecialItemsOf(standIns);
        DrawFrequencies(prepared->records.get());
        prepared->shapes = true;
    }
    return prepared;
}

std::unique_ptr<NPluginPreparedParameters> VelmoraAudioEffectPlugin::PrepareRandomizeSpecialItems() {
    auto prepared = std::make_unique<VelmoraPreparedParameters>(oscillators_);
    prepared->randomization = true;
    prepared->shapes = true;
    prepared->special = true;
    PrepareRecords(*prepared);
    // The draws in the order of RandomizeSpecialParameters: the shapes, then the frequencies.
    void* standIns[OscillatorCount];
    for (int32_t k = 0; k < OscillatorCount; ++k) standIns[k] = &prepared->generators[k];
    RandomizeSpecialItemsOf(standIns);
    DrawFrequencies(prepared->records.get());
    return prepared;
}

void VelmoraAudioEffectPlugin::CommitParameters(NPluginPreparedParameters& base) {
    auto& prepared = static_cast<VelmoraPreparedParameters&>(base);
    NSynchronizerHolder hold(StateLock());
    if (prepared.shapes)
        for (int32_t k = 0; k < OscillatorCount; ++k) oscillators_[k].TakeLoaded(prepared.generators[k]);
    // A full randomisation draws the frequencies whether or not their records are randomisable.
    if (prepared.randomization && prepared.shapes)
        for (int32_t k = 0; k < OscillatorCount; ++k)
            parameters_[FrequencyIndex(k)].v.f.value = prepared.records[FrequencyIndex(k)].v.f.value;
    // A record set since the preparation (a host's automation) keeps its value.
    if (prepared.special) {
        ApplyParameters();
        return;
    }
    CommitRecords(prepared);
}

// ---- Interface function -------------------------------------------------------------------------

extern "C" int64_t VelmoraAudioEffectPluginInterface(void* instance, int32_t opcode, NHostCallArgs& args) noexcept {
    if (instance == nullptr && opcode == 7) {
        // The answer is the new instance: the caller holds it from here on.
        return NCatchAll("VelmoraAudioEffectPluginInterface", int64_t{-1}, []() -> int64_t {
            return reinterpret_cast<intptr_t>(static_cast<NPlugin*>(new VelmoraAudioEffectPlugin()));
        });
    }
    return NPluginInterfaceEntry<VelmoraAudioEffectPlugin>(instance, opcode, args, "VelmoraAudioEffectPluginInterface");
}
