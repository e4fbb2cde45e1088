#pragma once
// After the plug-in's set of host parameters changed (the band count), every
// modulation target and controller slot is looked up again by its ID.

#include <cstdint>

class NModulationHost;
class NLFO;
class NMultiParameter;
class NControllerSlots;

// Nothing unless the host has temporary (band-dependent) parameters. Then,
// under the processing lock, so that no block writes through an index of the
// old list: the temporary parameters are freed and created again and the
// list renumbered; the modulators' and multiparameters' targets are resolved
// and the controller slots re-bound; finally the editors are reconnected.
void RefreshModulationTargets(NModulationHost& host, NLFO* modulators, int32_t modulatorCount,
                              NMultiParameter* multiparameters, int32_t multiparameterCount, NControllerSlots& slots);
