#include "plugin/modulation/controllers/AssignMultiParameterControllers.h"

#include "plugin/modulation/controllers/NControllerSlots.h"
#include "plugin/modulation/NModulationHost.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

namespace {

constexpr int32_t AssignMultiParameterFirstController = 20;
constexpr int32_t AssignMultiParameterIntervalMode = 4;

// The slot drives the multiparameter's host parameter over its whole range; the ID is the plug-in's own
// spelling of the parameter found.
void AssignMultiParameterTarget(NController& slot, int32_t number) {
    slot.parameterID = NString("MultiParameter ") + NString::FormatInteger(number, 10);
    slot.value.v.f.value = 0.0;
    slot.maxValue.v.f.value = 1.0;
    slot.rangeMode = AssignMultiParameterIntervalMode;
    if (slot.plugin == nullptr) return;
    slot.parameterIndex = slot.plugin->FindParameterByIDApproximate(slot.parameterID);
    slot.parameterID = slot.plugin->GetParameterID(slot.parameterIndex);
}

}  // namespace

void AssignMultiParameterControllers(NControllerSlots& slots, const NMultiParameter* four) {
    // Each slot changes whole: blocks may be handling MIDI meanwhile.
    if (slots.controllers[0].enabled.v.s.value == 0)
        slots.EditController(0, [](NController& slot) { AssignMultiParameterTarget(slot, 1); });
    int32_t k = 1;
    for (int32_t j = 0; j < NMultiParameter::Count && k < NControllerSlots::Count; ++j) {
        if (four[j].name.IsEmpty()) continue;
        if (slots.controllers[k].enabled.v.s.value == 0)
            slots.EditController(k, [&](NController& slot) {
                AssignMultiParameterTarget(slot, j + 1);
                slot.controller = k + AssignMultiParameterFirstController;
            });
        ++k;
    }
}
