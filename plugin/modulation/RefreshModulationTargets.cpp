#include "plugin/modulation/RefreshModulationTargets.h"

#include "core/threads/NLock.h"
#include "plugin/modulation/controllers/NControllerSlots.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/NModulationHost.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

void RefreshModulationTargets(NModulationHost& host, NLFO* modulators, int32_t modulatorCount,
                              NMultiParameter* multiparameters, int32_t multiparameterCount, NControllerSlots& slots) {
    if (!host.HasTemporaryParameters()) return;
    {
        NSynchronizerHolder processing(host.ProcessingLock());
        host.DestroyTemporaryAutomationAdapters();
        host.CreateTemporaryParameters();
        host.UpdateParameterIndices();
        for (int32_t i = 0; i < modulatorCount; ++i) modulators[i].ResolveTargets();
        for (int32_t i = 0; i < multiparameterCount; ++i) multiparameters[i].ResolveTargets();
        slots.RefreshTargets();
    }
    host.ConnectEditors();
}
