#include "plugin/modulation/NModulationHostParameters.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "plugin/NAudioPlugin.h"
#include "plugin/parameters/NHostParameters.h"
#include "plugin/parameters/NSpecialHostParameters.h"
#include "plugin/modulation/controllers/NControllerSlots.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

namespace {

using Handler = NModulationParameterHandlers::Handler;

void Connect(NModulationParameterHandlers* handlers, NEvent<NOnNotifyParams>& event, Handler handler) {
    if (handlers != nullptr && handler != NModulationParameterHandlers::NoHandler)
        handlers->ConnectHandler(event, handler);
}

// The handler a plan entry names.
Handler HandlerOf(NHostParameterPlan::Handler planned) {
    switch (planned) {
    case NHostParameterPlan::MultiParameterValueChanged:
        return NModulationParameterHandlers::MultiParameterValueChanged;
    case NHostParameterPlan::ActualiseMultiParameterEditors:
        return NModulationParameterHandlers::ActualiseMultiParameterEditors;
    case NHostParameterPlan::RefreshMIDISettingsWindow: return NModulationParameterHandlers::RefreshMIDISettingsWindow;
    default: return NModulationParameterHandlers::NoHandler;
    }
}

// A special parameter over a model of the modulator whose open editor's view
// the modulator keeps in *editor, registered (the list owns it from then on).
template <class Parameter, class Model>
Parameter* AddSpecial(NAudioPlugin& plugin, Model& model, NParameterEditorView** editor, const char* name,
                      const NString& prefix, NModulationParameterHandlers* handlers) {
    auto created = std::make_unique<Parameter>();
    created->model = &model;
    created->editorHolder = editor;
    created->plugin = &plugin;
    created->name = NString(name);
    created->prefix = prefix;
    created->userValue = 5;
    plugin.AddAutomationAdapter(created.get());
    Parameter* registered = created.release();
    Connect(handlers, registered->changeEvent, NModulationParameterHandlers::ActualiseModulatorEditors);
    return registered;
}

void ApplyMultiParameter(void* target, void*, const NOnNotifyParams&) {
    static_cast<NMultiParameter*>(target)->OnHostValueChanged();
}

}  // namespace

void CreateModulatorParameters(NAudioPlugin& plugin, NLFO* modulators, int32_t count,
                               NModulationParameterHandlers* handlers) {
    constexpr Handler None = NModulationParameterHandlers::NoHandler;
    constexpr Handler Enable = NModulationParameterHandlers::ModulatorEnableChanged;
    constexpr Handler Actualise = NModulationParameterHandlers::ActualiseModulatorEditors;
    constexpr Handler Sync = NModulationParameterHandlers::ActualiseModulatorEditorsAndSync;
    constexpr Handler Prepare = NModulationParameterHandlers::PrepareModulators;

    for (int32_t i = 0; i < count; ++i) {
        NLFO& m = modulators[i];
        const NString prefix = NString("LFO ") + NString::FormatInteger(i + 1, 10);
        auto add = [&](NParameterInfo& description, int32_t userValue, Handler handler) {
            ParameterBaseCustom* created = CreateCustomParameter(plugin, description, prefix, userValue);
            Connect(handlers, created->changeEvent, handler);
            return created;
        };
        auto addAll = [&](std::initializer_list<NParameterInfo*> descriptions, int32_t userValue, Handler handler) {
            for (NParameterInfo* d : descriptions) add(*d, userValue, handler);
        };

        add(m.enabled, 0, Enable);
        // The first target entry object lives as long as the modulator.
        NLFOParameter& first = m.TargetAt(0);
        add(first.value, 0, Actualise);
        add(first.maxValue, 3, Actualise);
        add(first.range, 0, Actualise);
        for (int32_t k = 0; k < 3; ++k) addAll({&m.centres[k], &m.intervalEnds[k], &m.depths[k]}, 71, None);
        add(m.frequency, 0, Sync);
        addAll({&m.syncLength, &m.syncType, &m.syncPhase}, 75, Sync);
        AddSpecial<NCustomShapeParameter>(plugin, m.shape, &m.shapeEditor, "Shape", prefix, handlers);
        add(m.sideChain, 61, Actualise);
        m.automatedValueParameter = add(m.automatedValue, 76, None);

        NLFO::FollowerBlock& f = m.follower;
        add(f.lfoModulation, 10, Prepare);
        addAll({&f.attack, &f.release}, 5, Prepare);
        addAll({&f.hold, &f.rmsLength}, 62, Prepare);
        addAll({&f.phase, &f.intervalSize, &f.threshold}, 5, Prepare);
        addAll({&f.levelMin, &f.levelMax}, 9, Prepare);
        addAll({&f.bandPassMin, &f.bandPassMax, &f.bandPassQ}, 6, Prepare);

        NLFO::EnvelopeBlock& e = m.envelope;
        add(e.lfoModulation, 10, Actualise);
        addAll({&e.thresholdOn, &e.thresholdOff, &e.rmsLength, &e.phase, &e.intervalSize}, 5, Actualise);
        AddSpecial<NCustomADSRParameter>(plugin, e.midiEnvelope, &e.editor, "Envelope", prefix, handlers)
            ->reservedHolder = &e.midiEnvelopeReserved;

        NLFO::RandomizerBlock& r = m.randomizer;
        addAll({&r.lfoModulation, &r.speed, &r.smoothness, &r.phase, &r.intervalSize}, 10, Actualise);

        NLFO::PitchBlock& p = m.pitch;
        addAll({&p.lfoModulation, &p.shiftOctaves, &p.shiftSemitones, &p.shiftCents, &p.minFrequency, &p.maxFrequency},
               50, Actualise);
        addAll({&p.minRecognized, &p.maxRecognized}, 54, Actualise);
        add(p.stabilization, 55, Actualise);
        add(p.speed, 74, Actualise);
        addAll({&p.threshold, &p.accuracy}, 51, Actualise);
        addAll({&p.autoTuneSpeed, &p.autoTuneDepth}, 50, Actualise);
    }
}

void CreateMultiParameterParameters(NAudioPlugin& plugin, NMultiParameter* multiparameters, int32_t count,
                                    NModulationParameterHandlers* handlers) {
    std::vector<NHostParameterPlan> plan;
    NMultiParameters::PlanHostParameters(multiparameters, count, plan);
    for (const NHostParameterPlan& entry : plan) {
        ParameterBaseCustom* created = CreateCustomParameter(plugin, *entry.description, entry.prefix, entry.userValue);
        if (entry.callbackNumber >= 0) created->SetCallbackNumber(entry.callbackNumber);
        if (entry.handler == NHostParameterPlan::MultiParameterValueChanged && entry.callbackNumber >= 0 &&
            entry.callbackNumber < count) {
            NMultiParameter& m = multiparameters[entry.callbackNumber];
            m.hostParameter = created;
            // The host's value takes effect at once, with or without an editor.
            created->AddChangeCallback(&m, &ApplyMultiParameter);
        }
        Connect(handlers, created->changeEvent, HandlerOf(entry.handler));
    }
}

void CreateControllerParameters(NAudioPlugin& plugin, NControllerSlots& slots, NModulationParameterHandlers* handlers) {
    std::vector<NHostParameterPlan> plan;
    slots.PlanHostParameters(plan);
    for (const NHostParameterPlan& entry : plan) {
        ParameterBaseCustom* created = CreateCustomParameter(plugin, *entry.description, entry.prefix, entry.userValue);
        Connect(handlers, created->changeEvent, HandlerOf(entry.handler));
    }
}
